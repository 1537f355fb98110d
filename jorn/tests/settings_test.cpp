// Jorn's settings in the registry, and the checks of the options and range
// dialogs on the model.
#include "OracleLink.h"

#include <cctype>

#include <jorn/JornSettings.h>

#include <platform/testing/session.h>

namespace quilex::jorn::testing {
namespace {

class JornSettingsTest : public quilex::testing::SessionTest {
 protected:
  std::unique_ptr<JornProfile> p;
  ScriptHost host;
  void SetUp() override {
    SessionTest::SetUp();
    p = MakeRegistryProfile();
  }
  JornSettings Load() {
    JornSettings s;
    ReadGrouping(*p, s.work);
    s.config = ReadBoxConfig(*p, host);
    ReadDisplay(*p, s);
    return s;
  }
};

TEST_F(JornSettingsTest, DefaultsAndTheirRoundTrip) {
  JornSettings s = Load();
  EXPECT_EQ(s.work.trodality, 1);
  EXPECT_EQ(s.work.spfpratio, 1);
  EXPECT_TRUE(s.work.useBNC1monitor);
  EXPECT_TRUE(s.work.trodalBNC);
  EXPECT_EQ(s.display.fontsize, 9);
  EXPECT_EQ(s.config, BoxConfig{});
  EXPECT_TRUE(host.messages.empty());
  s.work.trodality = 4;
  s.display.showrawfp = 0;
  s.config.NumWQA = 2;
  s.config.wqa[1] = {32, 2, 16, 16, 16};
  s.defaultdirectory = "/data/sets";
  WriteSettings(*p, s);
  const JornSettings t = Load();
  EXPECT_EQ(t.work.trodality, 4);
  EXPECT_EQ(t.display.showrawfp, 0);
  EXPECT_EQ(t.config, s.config);
  EXPECT_EQ(t.defaultdirectory, "/data/sets");
  EXPECT_EQ(p->GetInt("WQAConfig", "NumSpikeChans1", -1), 16);
}

// Values that would break the program are replaced when read; the written
// values are the ones in use.
TEST_F(JornSettingsTest, BadValuesAreReplaced) {
  struct Case {
    const char* section;
    const char* entry;
    int value;
    std::function<void(const JornSettings&)> check;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"displayoptions", "fontsize", 20, [](auto& s) { EXPECT_EQ(s.display.fontsize, 12); }, nullptr},
      {"displayoptions", "fontsize", -5, [](auto& s) { EXPECT_EQ(s.display.fontsize, 6); }, nullptr},
      {"displayoptions", "trodality", 3, [](auto& s) { EXPECT_EQ(s.work.trodality, 1); }, nullptr},
      {"displayoptions", "trodality", 0, [](auto& s) { EXPECT_EQ(s.work.trodality, 1); }, nullptr},
      {"displayoptions", "spfpratio", 0, [](auto& s) { EXPECT_EQ(s.work.spfpratio, 1); }, nullptr},
      {"displayoptions", "spfpratio", 5, [](auto& s) { EXPECT_EQ(s.work.spfpratio, 1); }, nullptr},
      {"WQAConfig", "NumWQA", 6, [](auto& s) { EXPECT_EQ(s.config.NumWQA, 4); },
       "Error - more than 4 WQA not supported!"},
      {"WQAConfig", "NumWQA", 0, [](auto& s) { EXPECT_EQ(s.config.NumWQA, 1); },
       "Error - the number of WQAs in the settings is not 1 to 4; using 1."},
      {"WQAConfig", "NumChans0", 17, [](auto& s) { EXPECT_EQ(s.config.wqa[0], WqaConfig{}); },
       "Error - the channel configuration of WQA 1 in the settings is not valid; using 64 spike channels."},
      {"WQAConfig", "NumSpikeChans2", 80, [](auto& s) { EXPECT_EQ(s.config.wqa[2], WqaConfig{}); },
       "Error - the channel configuration of WQA 3 in the settings is not valid; using 64 spike channels."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + "=" + std::to_string(c.value));
    p->WriteInt(c.section, c.entry, c.value);
    host.messages.clear();
    const JornSettings s = Load();
    c.check(s);
    if (c.message) EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    else EXPECT_TRUE(host.messages.empty());
    WriteSettings(*p, s);  // the value in use goes back
    host.messages.clear();
    Load();
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST(JornWindowRect, ReadAndWritten) {
  EXPECT_EQ(ParseWindowRect("0010 0010 0890 0542"), (JrnRect{10, 10, 890, 542}));
  EXPECT_EQ(FormatWindowRect({10, 10, 890, 542}), "0010 0010 0890 0542");
  for (const char* bad : {"", "abc", "1 2 3", "0010 0010 0005 0542", "1 2 3 4 5", "0 0 99999999999 5"}) {
    bool unsaved = false;
    EXPECT_EQ(ParseWindowRect(bad, &unsaved), (JrnRect{0, 0, 880, 532})) << bad;
    EXPECT_TRUE(unsaved) << bad;
  }
  // a saved place that is the program's own is the saved one
  bool unsaved = true;
  EXPECT_EQ(ParseWindowRect("0000 0000 0880 0532", &unsaved), (JrnRect{0, 0, 880, 532}));
  EXPECT_FALSE(unsaved);
  EXPECT_EQ(ParseWindowRect(std::string(1000, '7')), (JrnRect{0, 0, 880, 532}));
  // Read as saved, on any monitor: where it then goes is the window system's rule.
  EXPECT_EQ(ParseWindowRect("-100 -100 5000 5000"), (JrnRect{-100, -100, 5000, 5000}));
  EXPECT_EQ(ParseWindowRect("1512 0150 2392 0682"), (JrnRect{1512, 150, 2392, 682}));
}

class JornDialogs : public ::testing::Test {
 protected:
  OracleLink link;
  ScriptHost host;
  JornModel m{link, host};
  DisplayOptions d;
  void SetUp() override {
    m.config.NumWQA = 2;
    m.settings = {4, 1, true, true};
    link.spikeChannels = 128;
    link.boardCodes = {3, 0, 3, 0};
    m.StartUp();
  }
};

TEST_F(JornDialogs, OptionsChecksAndApplies) {
  OptionsValues v = FillOptions(m, d);
  EXPECT_EQ(v.boxCountIndex, 1);
  EXPECT_EQ(v.spikeIndex[0], 4);
  EXPECT_EQ(v.monitorIndex, 2);
  // Box 2 with too many channels.
  OptionsValues w = v;
  w.spikeIndex[1] = 3;
  w.fpIndex[1] = 2;
  EXPECT_EQ(ApplyOptions(w, m, d, false, nullptr), OptionsResult::Refused);
  EXPECT_EQ(host.messages.back(), "WQA2: too many channels specified! (48 spike, 32 fp) - ignoring changes");
  // A box in use without channels.
  w = v;
  w.spikeIndex[1] = 0;
  EXPECT_EQ(ApplyOptions(w, m, d, false, nullptr), OptionsResult::Refused);
  EXPECT_EQ(host.messages.back(), "No channels specified for WQA 2! - ignoring changes");
  // Only the ratio: applied without a question.
  w = v;
  w.ratioIndex = 1;
  host.questions.clear();
  EXPECT_EQ(ApplyOptions(w, m, d, false, nullptr), OptionsResult::Applied);
  EXPECT_EQ(m.settings.spfpratio, 2);
  EXPECT_TRUE(host.questions.empty());
  // Both numbering styles of a kind off: raw numbers come back.
  w.showrawspike = w.showtrodalspike = false;
  ApplyOptions(w, m, d, false, nullptr);
  EXPECT_EQ(d.showrawspike, 1);
}

TEST_F(JornDialogs, OptionsRestartAsksToSaveAModifiedSetFirst) {
  m.SetReferenceSource(0, 0, 0);
  m.ApplyReferenceToChannel(0, 0, 2);
  OptionsValues v = FillOptions(m, d);
  v.spikeIndex[1] = 2;
  v.fpIndex[1] = 2;
  // The save is cancelled: nothing changes.
  EXPECT_EQ(ApplyOptions(v, m, d, true, [] { return false; }), OptionsResult::RestartDeclined);
  EXPECT_EQ(host.questions.back(), "You must restart JORN for WQA config changes to take effect.");
  EXPECT_EQ(m.config.wqa[1].NumSpikeChans, 64);
  EXPECT_EQ(m.reference(0, 0).count, 3);  // the tetrode without its source
  // Saved: the new configuration, an empty set, the hardware told.
  bool saved = false;
  EXPECT_EQ(ApplyOptions(v, m, d, true, [&] { return saved = true; }), OptionsResult::Restart);
  EXPECT_TRUE(saved);
  EXPECT_EQ(m.config.wqa[1], (WqaConfig{64, 4, 16, 32, 32}));
  EXPECT_EQ(m.reference(0, 0).source, -1);
  EXPECT_TRUE(Agrees(m, link.hw.state()));
  EXPECT_TRUE(Sound(m));
}

TEST_F(JornDialogs, RangeReferencesAndFrees) {
  RangeState s;
  EXPECT_FALSE(OpenRange(m, host, s));
  EXPECT_EQ(host.messages.back(), "Error - you must define at least one reference first!");
  m.SetReferenceSource(0, 63, 2);
  ASSERT_TRUE(OpenRange(m, host, s));
  EXPECT_TRUE(s.trodal);
  EXPECT_EQ(s.entries, (std::vector<std::string>{"- none -", "WQA1 REF3"}));
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.last, 16);
  // Trodes 1..8 with tetrodes are spike channels 1..32.
  ASSERT_TRUE(ApplyRange(m, s, "1", "8", 1));
  EXPECT_EQ(m.reference(0, 2).count, 32);
  EXPECT_TRUE(Agrees(m, link.hw.state()));
  // Across two boxes.
  s.trodal = false;
  EXPECT_FALSE(ApplyRange(m, s, "60", "70", 1));
  EXPECT_EQ(host.messages.back(), "Error - channel range can't span > 1 WQA!");
  EXPECT_FALSE(ApplyRange(m, s, "x", "70", 1));
  EXPECT_EQ(host.messages.back(), "Error - bad channel number!");
  EXPECT_FALSE(ApplyRange(m, s, "9", "8", 1));
  EXPECT_EQ(host.messages.back(), "Error - bad channel range!");
  EXPECT_FALSE(ApplyRange(m, s, "70", "80", 1));
  EXPECT_EQ(host.messages.back(), "Unknown error - ref not assigned.");
  // "- none -" frees every non-source channel of the range.
  ASSERT_TRUE(ApplyRange(m, s, "1", "64", 0));
  EXPECT_EQ(m.reference(0, 2).count, 0);
  EXPECT_TRUE(m.channel(0, 63).isSource);
  EXPECT_TRUE(Agrees(m, link.hw.state()));
  EXPECT_TRUE(Sound(m));
}

}  // namespace
}  // namespace quilex::jorn::testing

#include <jorn/JornStartUp.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quilex::jorn::testing {
namespace {

// The front-end program is found by its exact file name only.  The test looks
// for a name of its own, so that programs started by other tests meanwhile
// never see a front-end program.
TEST(JornStartUpCheck, FrontEndProgramByExactName) {
  const std::string dir = MakeTempFolder("jorn-vkb");
  ASSERT_FALSE(dir.empty());
  const std::string wanted = "vkb" + std::to_string(getpid() % 100000) + ".exe";
  std::string upper = wanted;
  for (char& c : upper) c = (char)std::toupper((unsigned char)c);
  EXPECT_FALSE(IsProgramRunning(upper.c_str()));
  for (const std::string& name : {wanted, upper}) {
    const std::string exe = dir + "/" + name;
    ASSERT_EQ(system(("cp /bin/sleep '" + exe + "'").c_str()), 0);
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    // posix_spawn returns once the new program image is in place.
    const bool seen = IsProgramRunning(wanted.c_str());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(seen, name == wanted) << name;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace quilex::jorn::testing
