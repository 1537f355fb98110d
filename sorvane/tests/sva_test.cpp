// The configuration file: round trips, the value encodings, and bad files
// that must leave the document as it was.
#include "qzd_writer.h"

#include <sorvane/sorvane_doc.h>
#include <sorvane/xml_archive.h>

#include <gtest/gtest.h>
#include <platform/namedfile.h>
#include <platform/tempdir.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quilex::sorvane {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A document with every kind of value away from its default.
void FillDocument(SorvaneDocCore& doc) {
  doc.m_TCLimitMode = 2;
  doc.m_TCBackgrounding = 1;
  doc.m_NHistoBins = 40;
  doc.m_iPreEventTime = -100;
  doc.m_dStatRecalculationInterval = 2.346;  // written as 2.35
  doc.m_bAutoAddEvents = true;
  doc.m_barColorTC = RGB(1, 2, 3);
  doc.m_uiSourceBufferSize = 40000000;
  auto* a = new EventDef(1, 12, 0);
  a->m_strName = "Stim A ";  // trailing blank
  doc.AddEvent(a);
  auto* b = new EventDef(0, 3, 0);
  b->m_strName = "ends with _TRSP#@ marker";
  doc.AddEvent(b);
  auto* c = new EventDef(1, 13, 0);
  c->m_strName = "ends with the marker_TRSP#@";
  doc.AddEvent(c);
  doc.AddEvent(new EventDef(2, 7, 2));  // name made from the kind
  auto* u = new UnitDef(5, 2);
  u->m_strName = "caf\xC3\xA9 <&> unit";
  doc.AddUnit(u);
  doc.AddUnit(new UnitDef(1, 1));
  doc.ReorderUnits();
  doc.m_iBkgVar = 1;
}

TEST(SvaFile, SaveLoadSaveIsByteIdentical) {
  SorvaneDocCore doc;
  FillDocument(doc);
  std::string first = qzdtest::TempPath("round1.sva");
  std::string second = qzdtest::TempPath("round2.sva");
  std::string error;
  ASSERT_TRUE(doc.SaveConfiguration(first, error)) << error;

  SorvaneDocCore loaded;
  ASSERT_TRUE(loaded.LoadConfiguration(first, error)) << error;
  ASSERT_TRUE(loaded.SaveConfiguration(second, error)) << error;
  EXPECT_EQ(ReadAll(first), ReadAll(second));

  EXPECT_EQ(loaded.m_dStatRecalculationInterval, 2.35);
  EXPECT_EQ(loaded.m_eventDefs[0]->m_strName, "Stim A ");
  EXPECT_EQ(loaded.m_eventDefs[1]->m_strName, "ends with _TRSP#@ marker");
  EXPECT_EQ(loaded.m_eventDefs[2]->m_strName, "ends with the marker_TRSP#@");
  EXPECT_EQ(loaded.m_eventDefs[3]->m_strName, " 7");
  EXPECT_EQ(loaded.m_unitDefs[0]->m_strName, "caf\xC3\xA9 <&> unit");
  EXPECT_EQ(loaded.m_unitDefs[0]->m_iOrdinal, 1);
  ASSERT_EQ(loaded.m_varDefs.size(), 4u);
  EXPECT_EQ(loaded.m_varDefs[0]->m_pEventDef, loaded.m_eventDefs[0]);
  EXPECT_EQ(loaded.m_varDefs[3]->m_pEventDef, loaded.m_eventDefs[3]);
  EXPECT_EQ(loaded.m_iBkgVar, 1);
  EXPECT_EQ(loaded.m_barColorTC, RGB(1, 2, 3));
}

// Every stored setting, set away from its default, comes back from the file
// as it was set: a setting that the file left out would keep its default.
TEST(SvaFile, EverySettingComesBackAsItWasSet) {
  SorvaneDocCore doc;
  FillDocument(doc);  // the lists; every setting is set below
  struct Vary {
    void operator()(int& v) const { v += 1; }
    void operator()(double& v) const { v += 0.25; }
    void operator()(bool& v) const { v = !v; }
    void operator()(uint32_t& v) const { v += 1; }
  };
  SorvaneDocCore defaults;
#define VARY(kind, member, value) \
  doc.member = defaults.member;   \
  Vary()(doc.member);
  SORVANE_SETTINGS_BEFORE_LISTS(VARY)
  SORVANE_SETTINGS_AFTER_LISTS(VARY)
#undef VARY
  std::string path = qzdtest::TempPath("every.sva");
  std::string error;
  ASSERT_TRUE(doc.SaveConfiguration(path, error)) << error;
  SorvaneDocCore loaded;
  ASSERT_TRUE(loaded.LoadConfiguration(path, error)) << error;
#define SAME(kind, member, value)                    \
  EXPECT_NE(doc.member, defaults.member) << #member; \
  EXPECT_EQ(loaded.member, doc.member) << #member;
  SORVANE_SETTINGS_BEFORE_LISTS(SAME)
  SORVANE_SETTINGS_AFTER_LISTS(SAME)
#undef SAME
  ASSERT_EQ(loaded.m_eventDefs.size(), doc.m_eventDefs.size());
  ASSERT_EQ(loaded.m_unitDefs.size(), doc.m_unitDefs.size());
  EXPECT_EQ(loaded.m_unitDefs[1]->m_chan, doc.m_unitDefs[1]->m_chan);
}

// A number of any size a file held (up to the largest double) is written
// whole: it reads back as the same number and writes the same text again.
TEST(SvaFile, NumbersOfEverySizeWriteBackWhole) {
  for (double v : {9.87654321e75, 1e200, 1.7976931348623157e308, 123456.75}) {
    SCOPED_TRACE(v);
    SorvaneDocCore doc;
    doc.m_dStatCalcEpoch = v;
    const std::string saved = doc.SaveConfigurationText();
    SorvaneDocCore loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadConfigurationText(saved, error)) << error;
    EXPECT_EQ(loaded.m_dStatCalcEpoch, v);
    EXPECT_TRUE(loaded.SaveConfigurationText() == saved);
  }
}

// A file written by an earlier version reads, and writes back unchanged.
TEST(SvaFile, EarlierFilesReadAndWriteBackUnchanged) {
  std::string path = std::string(SORVANE_SVA_SAMPLES) + "/full.sva";
  std::string text = ReadAll(path);
  ASSERT_FALSE(text.empty()) << path;
  SorvaneDocCore doc;
  std::string error;
  ASSERT_TRUE(doc.LoadConfigurationText(text, error)) << error;
  EXPECT_EQ(doc.SaveConfigurationText(), text);
}

TEST(SvaFile, WrittenTextFollowsTheFileFormat) {
  SorvaneDocCore doc;
  FillDocument(doc);
  doc.m_uiHistoBufferSize = 5000000;
  std::string text = doc.SaveConfigurationText();
  EXPECT_EQ(text.rfind("<CSorvaneDoc>", 0), 0u) << "no declaration, the document's class node first";
  EXPECT_NE(text.find("<m_dStatRecalculationInterval>2.35</m_dStatRecalculationInterval>"), std::string::npos);
  EXPECT_NE(text.find("<m_strName>Stim A _TRSP#@</m_strName>"), std::string::npos);
  EXPECT_NE(text.find("<m_bAutoAddEvents>true</m_bAutoAddEvents>"), std::string::npos);
  EXPECT_NE(text.find("<m_barColorTC>197121</m_barColorTC>"), std::string::npos);
  // The element order is the member order.
  const char* order[] = {"m_TCLimitMode",
                         "m_iBkgResponseRangeMaxBin",
                         "m_eventDefs",
                         "EventDef",
                         "m_unitDefs",
                         "UnitDef",
                         "m_varDefs",
                         "ResponseDef",
                         "m_crResponseRangeColor",
                         "m_iLabelOrientPEH",
                         "m_uiSourceBufferSize",
                         "m_uiMaxToAutoAdd"};
  size_t at = 0;
  for (const char* name : order) {
    size_t next = text.find(std::string("<") + name + ">", at);
    ASSERT_NE(next, std::string::npos) << name;
    at = next;
  }
  // An unsigned value above 2^31 is written as the same 32 bits, signed, and read back.
  SorvaneDocCore big;
  big.m_uiSecsToWait = 4294967295u;
  CXMLArchive ar(CXMLArchive::store);
  big.Serialize(ar);
  EXPECT_NE(ar.SaveToString().find("<m_uiSecsToWait>-1</m_uiSecsToWait>"), std::string::npos);
}

TEST(SvaFile, LenientReadingAsTheFormatSays) {
  // Wrapped root, missing members keep their defaults, "TRUE" is false, a
  // marker at the end is removed, an unknown class and a class of another
  // list are skipped, a response whose event name matches nothing is rebuilt.
  const char* text =
      "<Wrapper><CSorvaneDoc>"
      "<m_NHistoBins>12</m_NHistoBins>"
      "<m_bAutoAddUnits>TRUE</m_bAutoAddUnits>"
      "<m_iPreEventTime>  -20xyz</m_iPreEventTime>"
      "<m_eventDefs>"
      "  <EventDef><m_type>0</m_type><m_value>4</m_value><m_strName>Go_TRSP#@</m_strName></EventDef>"
      "  <UnitDef><m_chan>9</m_chan></UnitDef>"
      "  <Mystery/>"
      "  <EventDef><m_type>1</m_type><m_value>2</m_value></EventDef>"
      "</m_eventDefs>"
      "<m_varDefs><ResponseDef><m_iMinBin>3</m_iMinBin><m_iMaxBin>4</m_iMaxBin>"
      "<m_strEventDefName>Go</m_strEventDefName></ResponseDef>"
      "<ResponseDef><m_strEventDefName>nobody</m_strEventDefName></ResponseDef></m_varDefs>"
      "</CSorvaneDoc></Wrapper>";
  SorvaneDocCore doc;
  std::string error;
  ASSERT_TRUE(doc.LoadConfigurationText(text, error)) << error;
  EXPECT_EQ(doc.m_NHistoBins, 12);
  EXPECT_EQ(doc.m_iPreEventTime, -20);
  EXPECT_EQ(doc.m_iPostEventTime, 250);
  EXPECT_FALSE(doc.m_bAutoAddUnits);
  ASSERT_EQ(doc.m_eventDefs.size(), 2u);
  EXPECT_EQ(doc.m_eventDefs[0]->m_strName, "Go");
  EXPECT_TRUE(doc.m_unitDefs.empty());
  ASSERT_EQ(doc.m_varDefs.size(), 2u);  // one per event, in event order
  EXPECT_EQ(doc.m_varDefs[0]->m_iMinBin, 3);
  EXPECT_EQ(doc.m_varDefs[1]->m_pEventDef, doc.m_eventDefs[1]);
  EXPECT_EQ(doc.m_varDefs[1]->m_iMinBin, 2);
  EXPECT_EQ(doc.m_varDefs[1]->m_iOrdinal, 1);
}

namespace {
// Short lines, each after a line break.
std::string ManyLines(int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "\n" + std::to_string(i);
  return lines;
}
}  // namespace

TEST(SvaFile, BadFilesAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const std::string head = "<CSorvaneDoc>";
  const std::string tail = "</CSorvaneDoc>";
  const Case cases[] = {
      {"empty", "", "empty"},
      {"not xml", "this is no configuration", "Failed to open document"},
      {"unclosed", "<CSorvaneDoc><m_NHistoBins>3</m_NHistoBins>", "Failed to open document"},
      {"other root", "<Settings><x>1</x></Settings>", "not a Sorvane configuration file"},
      {"bins 0", head + "<m_NHistoBins>0</m_NHistoBins>" + tail, "number of bins"},
      {"bins 70000", head + "<m_NHistoBins>70000</m_NHistoBins>" + tail, "number of bins"},
      {"pre after post", head + "<m_iPreEventTime>300</m_iPreEventTime>" + tail, "pre-event time"},
      {"time unit 3", head + "<m_timeUnits>3</m_timeUnits>" + tail, "time unit"},
      {"buffer 0", head + "<m_uiHistoBufferSize>0</m_uiHistoBufferSize>" + tail, "buffer sizes"},
      {"buffer -1", head + "<m_uiSourceBufferSize>-1</m_uiSourceBufferSize>" + tail, "buffer sizes"},
      {"int overflow", head + "<m_iLayoutXTCGrid>99999999999</m_iLayoutXTCGrid>" + tail, "m_iLayoutXTCGrid"},
      {"double inf", head + "<m_dStatCalcEpoch>1e309</m_dStatCalcEpoch>" + tail, "m_dStatCalcEpoch"},
      {"double nan", head + "<m_dStatCalcEpoch>nan</m_dStatCalcEpoch>" + tail, "m_dStatCalcEpoch"},
      {"limit mode 7", head + "<m_TCLimitMode>7</m_TCLimitMode>" + tail, "m_TCLimitMode"},
      // a value of megabytes is quoted by its start (the message stays short)
      {"two million digits", head + "<m_dStatCalcEpoch>" + std::string(2000000, '9') + "</m_dStatCalcEpoch>" + tail,
       "m_dStatCalcEpoch = \"9999"},
      {"an int of a million digits",
       head + "<m_iLayoutXTCGrid>" + std::string(1000000, '7') + "</m_iLayoutXTCGrid>" + tail, "77...\""},
      // a value of many short lines is quoted as far as a few lines of the box
      {"a value of 150 lines", head + "<m_NHistoBins>99999999999" + ManyLines(150) + "</m_NHistoBins>" + tail,
       "m_NHistoBins = \"99999999999\n"},
      // what the XML reader quotes of a long name is cut the same way
      {"a long element closed by another", head + "<m_" + std::string(40000, 'n') + ">1</m_x>" + tail, "nnn..."},
      {"an entity of a long name", head + "<m_strName>&" + std::string(40000, 'e') + ";</m_strName>" + tail, "eee..."},
      {"doctype with entities",
       "<!DOCTYPE CSorvaneDoc [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>" + head +
           "<m_uiMaxToAutoAdd>&b;</m_uiMaxToAutoAdd>" + tail,
       "document type declaration"},
      {"external entity",
       "<!DOCTYPE CSorvaneDoc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + head + "<m_strName>&x;</m_strName>" +
           tail,
       "document type declaration"},
  };
  SorvaneDocCore doc;
  FillDocument(doc);
  const std::string before = doc.SaveConfigurationText();
  for (const Case& c : cases) {
    std::string path = qzdtest::TempPath(std::string("bad-") + c.name + ".sva");
    WriteAll(path, c.text);
    std::string error;
    EXPECT_FALSE(doc.LoadConfiguration(path, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error.substr(0, 400);
    EXPECT_LT(error.size(), 500u) << c.name;
    EXPECT_LE(std::count(error.begin(), error.end(), '\n'), 8) << c.name;
    EXPECT_EQ(error.rfind("Failed to open document", 0), 0u) << error.substr(0, 400);
    EXPECT_EQ(doc.SaveConfigurationText(), before) << c.name;
  }
  // A file that cannot be read says why: a missing name, a folder, a file the
  // user may not read (as a plain user: root's override dropped).
  std::string error;
  EXPECT_FALSE(doc.LoadConfiguration(qzdtest::TempPath("no-such-file.sva"), error));
  EXPECT_NE(error.find("no-such-file.sva does not exist."), std::string::npos) << error;
  // a name of thousands of characters is quoted by its start and its own name
  std::string deep = qzdtest::TempPath("");
  while (deep.size() < 4200) deep += "/a-folder-of-the-recordings";
  EXPECT_FALSE(doc.LoadConfiguration(deep + "/missing.sva", error));
  EXPECT_EQ(error.rfind("Failed to open document: cannot open " + deep.substr(0, 40), 0), 0u) << error;
  EXPECT_NE(error.find("..."), std::string::npos) << error;
  EXPECT_TRUE(error.ends_with("-recordings/missing.sva.")) << error;
  EXPECT_LT(error.size(), 300u);
  EXPECT_FALSE(doc.LoadConfiguration(qzdtest::TempPath(""), error));  // a folder
  EXPECT_NE(error.find(" is a folder."), std::string::npos) << error;
  const std::string unreadable = qzdtest::TempPath("private.sva");
  WriteAll(unreadable, doc.SaveConfigurationText());
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  {
    quilex::testing::AsPlainUser plain;
    EXPECT_FALSE(doc.LoadConfiguration(unreadable, error));
  }
  EXPECT_NE(error.find("private.sva: access denied."), std::string::npos) << error;
  EXPECT_EQ(doc.SaveConfigurationText(), before);
}

// A configuration name that is not a regular file within the bound (a FIFO
// nobody writes to, a device, a folder, a file past the bound) fails to open
// at once and changes nothing; a saved file opens.
TEST(SvaFile, NamesThatAreNoRegularFilesAreRefusedAtOnce) {
  using quilex::testing::NamedFileKind;
  SorvaneDocCore doc;
  FillDocument(doc);
  const std::string dir = quilex::MakeTempFolder("sva-names");
  ASSERT_FALSE(dir.empty());
  std::string error;
  ASSERT_TRUE(doc.SaveConfiguration(dir + "/saved.sva", error)) << error;
  const std::string text = doc.SaveConfigurationText();
  const auto cases =
      quilex::testing::MakeNamedFileCases(dir, quilex::kMaxNamedFileBytes, ReadAll(dir + "/saved.sva"), ".sva");
  quilex::testing::ExpectEachNamedFile(cases, [&](const quilex::testing::NamedFileCase& c) {
    SorvaneDocCore loaded;
    const std::string before = loaded.SaveConfigurationText();
    std::string why, archiveWhy;
    const bool read = loaded.LoadConfiguration(c.path, why);
    CXMLArchive archive(CXMLArchive::load);
    const bool parsed = archive.LoadFile(c.path, archiveWhy);
    if (c.kind == NamedFileKind::Good) return read && parsed && loaded.SaveConfigurationText() == text;
    return !read && !parsed && why.rfind("Failed to open document", 0) == 0 && !archiveWhy.empty() &&
           loaded.SaveConfigurationText() == before;
  });
  std::system(("rm -rf " + dir).c_str());
}

TEST(SvaFile, RepairsWhatItCan) {
  // Ordinals that are no permutation are renumbered, a background index
  // outside the event list is dropped.
  const char* text =
      "<CSorvaneDoc><m_iBkgVar>9999</m_iBkgVar><m_unitDefs>"
      "<UnitDef><m_chan>1</m_chan><m_iOrdinal>5</m_iOrdinal></UnitDef>"
      "<UnitDef><m_chan>2</m_chan><m_iOrdinal>5</m_iOrdinal></UnitDef>"
      "</m_unitDefs></CSorvaneDoc>";
  SorvaneDocCore doc;
  std::string error;
  ASSERT_TRUE(doc.LoadConfigurationText(text, error)) << error;
  EXPECT_EQ(doc.m_iBkgVar, -1);
  EXPECT_EQ(doc.m_unitDefs[0]->m_iOrdinal, 0);
  EXPECT_EQ(doc.m_unitDefs[1]->m_iOrdinal, 1);
}

TEST(SvaFile, FailedSaveIsReportedAndKeepsTheOldFile) {
  SorvaneDocCore doc;
  doc.m_bModified = true;
  std::string error;
  EXPECT_FALSE(doc.SaveConfiguration(qzdtest::TempPath("missing-folder/x.sva"), error));
  EXPECT_EQ(error.rfind("Failed to save document", 0), 0u) << error;
  EXPECT_TRUE(doc.m_bModified);

  std::string path = qzdtest::TempPath("kept.sva");
  ASSERT_TRUE(doc.SaveConfiguration(path, error)) << error;
  EXPECT_FALSE(doc.m_bModified);
  std::string old = ReadAll(path);
  std::string dir = qzdtest::TempPath("readonly");
  ::mkdir(dir.c_str(), 0700);
  std::string inside = dir + "/x.sva";
  ASSERT_TRUE(doc.SaveConfiguration(inside, error));
  ::chmod(dir.c_str(), 0500);
  doc.m_NHistoBins = 17;
  bool saved = doc.SaveConfiguration(inside, error);
  ::chmod(dir.c_str(), 0700);
  if (::geteuid() != 0) {
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(inside), old);
  }
}

// A configuration is saved whole or not at all: a full disk, a read-only
// folder and a file its owner made read-only keep the file and the modified
// flag and say why; the longest name a folder takes is saved and read back.
TEST(SvaFile, SaveKeepsTheFileOrReplacesItWhole) {
  using quilex::testing::SaveFault;
  const std::string root = qzdtest::TempPath("savecases");
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  for (const auto& c : quilex::testing::MakeSaveCases(root, ".sva", "<CSorvaneDoc/>\n")) {
    SorvaneDocCore doc;
    doc.m_NHistoBins = 17;
    doc.m_bModified = true;
    std::string error;
    EXPECT_EQ(quilex::testing::RunSaveCase(c, [&] { return doc.SaveConfiguration(c.path, error); }), c.saves())
        << c.what;
    EXPECT_EQ(doc.m_bModified, !c.saves()) << c.what;
    if (c.saves()) {
      SorvaneDocCore loaded;
      EXPECT_TRUE(loaded.LoadConfiguration(c.path, error)) << error;
      EXPECT_EQ(loaded.m_NHistoBins, 17);
    } else {
      EXPECT_EQ(error, "Failed to save document: Cannot write " + c.path + ": " +
                           (c.fault == SaveFault::FullDisk ? "the disk is full." : "access denied."))
          << c.what;
    }
  }
}

}  // namespace

}  // namespace quilex::sorvane
