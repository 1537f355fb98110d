// The *.jrn file: written and read back, every bad file refused with the
// hardware and the model agreeing afterwards, and saving that never loses
// the old file.
#include "OracleLink.h"

#include <jorn/JornFile.h>
#include <platform/testing/savefaults.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace quilex::jorn::testing {
namespace {

// Checks the .jrn format from both sides: the text WriteJrn makes, and what LoadJrn does to a
// model with good, old, cut short and damaged text. Rig builds a started model of two boxes over
// its own hardware model, Fill gives it a set, and many of the tests work on the text written from
// that set. Since a load changes the model and the hardware together, the tests compare the two
// afterwards with Agrees. The last tests leave the model out and cover saving, reading and path
// handling. The time is fixed so that written texts can be compared whole.
const char* kTime = "Thu Dec 10 04:15:16 2026";

// The last line gets its CR LF too, so an empty string at the end of the list makes the blank line
// that follows the end marker.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Members are built in order of declaration, so link and host must stay above m, which is
// constructed from both. The configuration, the settings and the link's answers are filled in
// before StartUp, so that the model starts with them.
struct Rig {
  OracleLink link;
  ScriptHost host;
  JornModel m{link, host};
  explicit Rig(bool monitor = true) {
    m.config.NumWQA = 2;
    // The values follow the order of a wqa line in the file: chans, boards, cpb, spkchans,
    // fpchans. The first box has 48 spike and 16 FP channels, the second 64 spike channels.
    m.config.wqa[0] = {64, 4, 16, 48, 16};
    m.config.wqa[1] = {64, 4, 16, 64, 0};
    m.settings = {4, 2, monitor, true};
    // The spike channels of both boxes, 48 + 64 = 112. Sig numbers run over this total, which
    // makes sig113 in the bad files the first one out of range.
    link.spikeChannels = 112;
    link.boardCodes = {3, 3, 3, 0};
    m.StartUp();
  }
};

// The set the round trip and the bad files start from.
void Fill(JornModel& m) {
  m.SetReferenceSource(0, 0, 0);
  // With trodality 4 a call takes the whole group of four around the channel. Channel 5 brings in
  // 4..7 and channel 1 brings in 0..3 without the source 0, which gives the seven members that
  // later tests count on.
  m.ApplyReferenceToChannel(0, 0, 5);  // channels 4..7
  m.ApplyReferenceToChannel(0, 0, 1);  // 1..3
  m.SetReferenceSource(0, 50, 3);      // an FP reference
  m.ApplyReferenceToChannel(0, 3, 49);
  // Arguments count from 0 and the file from 1: box 1, channel 63, REF 6 is written as
  // ref2:7=ch64.
  m.SetReferenceSource(1, 63, 6);
  m.ReferenceChannel(1, 2, 6);
  m.SetReferenceSource(1, 10, 1);  // a source without members: not stored
  m.ConnectOut(0, 1, 4, 0, 1);
  // The sig number of a channel in the second box counts on from the 48 spike channels of the
  // first: 48 + 40 + 1 = 89.
  m.ConnectOut(1, 0, 15, 1, 40);
  m.ConnectBnc(0, 0, 3, 0, 9);  // BNC4 of board 1: not the monitor's with trodality 4
  // Board 2 is outside the monitor's reach, so this BNC is in the file whether the monitor is on
  // or off.
  m.ConnectBnc(0, 1, 0, 0, 10);
  m.SelectCurrentChannel(0, 20);  // the monitor on BNC1..4 of board 1
}

TEST(JornFile, TheExampleSetIsWrittenByteForByte) {
  OracleLink link;
  ScriptHost host;
  JornModel m(link, host);
  // With the monitor off and no BNC connected by hand, the file must say NumBNCs=0.
  m.settings = {1, 1, false, true};
  link.boardCodes = {3, 0, 0, 0};
  m.StartUp();
  m.SetReferenceSource(0, 0, 0);
  m.ReferenceChannel(0, 1, 0);
  m.ReferenceChannel(0, 2, 0);
  m.ConnectOut(0, 0, 4, 0, 1);
  const std::string wqa = "chans=64,boards=4,cpb=16,spkchans=64,fpchans=0";
  // JrnRect holds left, top, right, bottom, but the file has left, right, top, bottom, so {10, 10,
  // 890, 542} becomes 10,890,10,542. All four wqa lines are written although nwqa is 1.
  EXPECT_EQ(WriteJrn(m, {10, 10, 890, 542}, kTime),
            Crlf({kJrnHeader131, kTime, "WindowRect=10,890,10,542", "nwqa=1", "wqa1:" + wqa, "wqa2:" + wqa,
                  "wqa3:" + wqa, "wqa4:" + wqa, "nref=1", "ref1:1=ch1,type=1 (2)", "ch2", "ch3", "NumOUTs=1",
                  "out1:1:5=sig2", "NumBNCs=0", "<end>", ""}));
}

TEST(JornFile, WrittenAndReadBackGivesTheSameModel) {
  for (bool monitor : {true, false}) {
    SCOPED_TRACE(monitor ? "monitor on" : "monitor off");
    Rig a(monitor);
    Fill(a.m);
    const std::string text = WriteJrn(a.m, {5, 6, 700, 500}, kTime);

    Rig b(monitor);
    b.m.config.wqa[0] = {64, 4, 16, 64, 0};  // another configuration: the file's wins
    // Brings the model in line with the configuration just changed, before a connection is made on
    // it.
    b.m.ResetAll();
    b.m.ConnectOut(0, 0, 0, 0, 30);  // connections of the old set go
    JrnRect rect;
    ASSERT_EQ(LoadJrn(
                  b.m, text, [] { return BoxConfig{}; }, rect),
              JrnLoad::Loaded);
    EXPECT_EQ(rect, (JrnRect{5, 6, 700, 500}));
    EXPECT_FALSE(b.host.modified);
    EXPECT_EQ(b.m.config, a.m.config);
    for (int box = 0; box < 2; ++box)
      for (int r = 0; r < kReferences; ++r) {
        const auto& x = a.m.reference(box, r);
        const auto& y = b.m.reference(box, r);
        // WriteJrn leaves out a source without members, here channel 10 of the second box, so the
        // loaded model has no source in that place.
        if (x.source >= 0 && x.count == 0) {
          EXPECT_EQ(y.source, -1);  // not stored
          continue;
        }
        EXPECT_EQ(x.source, y.source);
        EXPECT_EQ(x.type, y.type);
        if (x.source >= 0) {
          // Entries past count are not part of the set. The counts must match before the first
          // count members can be compared.
          ASSERT_EQ(x.count, y.count);
          EXPECT_TRUE(std::equal(x.members.begin(), x.members.begin() + x.count, y.members.begin()));
        }
      }
    for (int bank = 0; bank < 2; ++bank)
      for (int slot = 0; slot < 2; ++slot) {
        for (int o = 0; o < kOuts; ++o)
          EXPECT_EQ(a.m.boards.outTable[bank][slot][o], b.m.boards.outTable[bank][slot][o]);
        // With the monitor on, BNC1 to BNC4 of the first board follow the current channel. That
        // was chosen in a and not in b, so these four may differ.
        for (int i = monitor && bank == 0 && slot == 0 ? 4 : 0; i < kBncs; ++i)
          EXPECT_EQ(a.m.boards.bncTable[bank][slot][i], b.m.boards.bncTable[bank][slot][i]);
      }
    // Before the load, b had channel 30 on this output. Since a has nothing here, the comparison
    // above also shows that the old connection went.
    EXPECT_EQ(a.m.boards.outTable[0][0][0], -1);
    EXPECT_TRUE(Agrees(b.m, b.link.hw.state()));
    EXPECT_TRUE(Sound(b.m));
    // Written again, the same text.
    EXPECT_EQ(WriteJrn(b.m, rect, kTime), text);
  }
}

TEST(JornFile, OldVersionCountsFromZero) {
  const std::string wqa = "chans=64,boards=4,cpb=16,spkchans=64,fpchans=0";
  // Builds one small set whose box, REF, channel and output numbers all start from the given
  // number, so the same content can be written counted from 0 or from 1.
  auto file = [&](const char* header, int box) {
    return Crlf({header, kTime, "WindowRect=0,880,0,532", "nwqa=1", "wqa" + std::to_string(box) + ":" + wqa,
                 "wqa" + std::to_string(box + 1) + ":" + wqa, "wqa" + std::to_string(box + 2) + ":" + wqa,
                 "wqa" + std::to_string(box + 3) + ":" + wqa, "nref=1",
                 "ref" + std::to_string(box) + ":" + std::to_string(box) + "=ch" + std::to_string(box) + ",type=1 (1)",
                 "ch" + std::to_string(box + 1), "NumOUTs=1",
                 "out" + std::to_string(box) + ":" + std::to_string(box) + ":" + std::to_string(box) + "=sig3",
                 "NumBNCs=0", "<end>", ""});
  };
  Rig r(false);
  JrnRect rect;
  ASSERT_EQ(LoadJrn(
                r.m, file(kJrnHeader110, 0), [] { return BoxConfig{}; }, rect),
            JrnLoad::Loaded);
  EXPECT_EQ(r.m.reference(0, 0).source, 0);
  EXPECT_EQ(r.m.reference(0, 0).members[0], 1);
  // Only the output's place is counted from 0 in the old version: out0:0:0 is the first output,
  // while sig3 is still 3 in the table.
  EXPECT_EQ(r.m.boards.outTable[0][0][0], 3);
  EXPECT_TRUE(Agrees(r.m, r.link.hw.state()));
  // The same numbers in a V1.3.1 file name box 0: a bad file.
  EXPECT_EQ(LoadJrn(
                r.m, file(kJrnHeader131, 0), [] { return BoxConfig{}; }, rect),
            JrnLoad::Bad);
}

TEST(JornFile, MissingEndMarkerLoadsWithAWarning) {
  Rig a;
  Fill(a.m);
  std::string text = WriteJrn(a.m, {0, 0, 880, 532}, kTime);
  // Cuts the marker and the blank line after it but keeps the CR LF of the line before, so the
  // missing marker is the one thing wrong.
  text.resize(text.size() - strlen("<end>\r\n\r\n"));
  Rig b;
  JrnRect rect;
  EXPECT_EQ(LoadJrn(
                b.m, text, [] { return BoxConfig{}; }, rect),
            JrnLoad::LoadedWithoutEnd);
  EXPECT_EQ(b.host.messages.back(), "Missing end marker in .jrn file, bad file?");
  EXPECT_EQ(b.m.reference(0, 0).count, 7);
}

// Each bad file is refused; afterwards the model is the registry's empty set
// and the hardware holds exactly that (no connection of the file stays on).
TEST(JornFile, BadFilesAreRefusedAndLeaveHardwareAndModelEqual) {
  Rig a;
  Fill(a.m);
  const std::string good = WriteJrn(a.m, {0, 0, 880, 532}, kTime);
  std::vector<std::string> lines;
  {
    // getline splits at LF and substr takes off the CR. The blank last line is dropped below, so a
    // text rebuilt with Crlf ends right after the end marker's line.
    std::istringstream in(good);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l.substr(0, l.size() - 1));
    ASSERT_EQ(lines.back(), "");
    lines.pop_back();
  }
  // Finds the first line with the prefix. If there is none, the test is marked as failed and index
  // 0 lets it run on.
  auto find = [&](const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return i;
    ADD_FAILURE() << prefix;
    return size_t(0);
  };
  // Replaces one line, the first that matches, and leaves the counts in the other lines as they
  // were.
  auto with = [&](const std::string& prefix, const std::string& line) {
    auto l = lines;
    l[find(prefix)] = line;
    return Crlf(l);
  };
  auto inserted = [&](const std::string& before, std::vector<std::string> extra) {
    auto l = lines;
    l.insert(l.begin() + long(find(before)), extra.begin(), extra.end());
    return Crlf(l);
  };
  // Many cases are copies of this line with one field changed. If Fill changes, this stops the
  // test before those cases fail for another reason than the one they name.
  ASSERT_EQ(lines[find("ref1:1=")], "ref1:1=ch1,type=1 (7)");
  std::string lf = good;
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.replace(p, 2, "\n");
  struct Case {
    const char* name;
    std::string data;
  };
  // Several values sit just past a limit: nref 29 is one more than four boxes of seven references.
  // The number 4294967299 is 2^32 + 3, so a parser that wrapped at 32 bits would read the correct
  // 3. The NUL case gives its length, 7, because the string would otherwise end before the NUL.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"wrong version", with("JORN", "JORN Referencing Client V1.3.2" + std::string(kJrnHeader131 + 30))},
      {"trailing blank on the header", with("JORN", std::string(kJrnHeader131) + " ")},
      {"LF line ends", lf},
      {"a lone CR", with("nwqa=", "nwqa=2\rx")},
      {"no final CR LF", good.substr(0, good.size() - 4)},
      {"a final lone CR", good.substr(0, good.size() - 1)},
      {"a NUL byte", with("nwqa=", std::string("nwqa=2\0", 7))},
      {"a long line", inserted("nwqa=", {std::string(1024, 'x')})},
      {"too large", good + std::string(70000, 'x') + "\r\n"},
      {"WindowRect left >= right", with("WindowRect", "WindowRect=10,10,0,532")},
      {"WindowRect top >= bottom", with("WindowRect", "WindowRect=0,880,600,532")},
      {"WindowRect overflow", with("WindowRect", "WindowRect=0,99999999999,0,532")},
      {"WindowRect three numbers", with("WindowRect", "WindowRect=0,880,0")},
      {"nwqa 0", with("nwqa=", "nwqa=0")},
      {"nwqa 5", with("nwqa=", "nwqa=5")},
      {"nwqa 2abc", with("nwqa=", "nwqa=2abc")},
      {"chans 100", with("wqa1:", "wqa1:chans=100,boards=4,cpb=16,spkchans=48,fpchans=16")},
      {"spike + FP != chans", with("wqa1:", "wqa1:chans=64,boards=4,cpb=16,spkchans=32,fpchans=16")},
      {"spike 80", with("wqa1:", "wqa1:chans=64,boards=4,cpb=16,spkchans=80,fpchans=16")},
      {"boards != chans/16", with("wqa1:", "wqa1:chans=64,boards=3,cpb=16,spkchans=48,fpchans=16")},
      {"cpb 0", with("wqa1:", "wqa1:chans=64,boards=4,cpb=0,spkchans=48,fpchans=16")},
      {"missing field", with("wqa1:", "wqa1:chans=64,boards=4,cpb=16,spkchans=48")},
      {"box in use without channels", with("wqa2:", "wqa2:chans=0,boards=0,cpb=16,spkchans=0,fpchans=0")},
      {"nref -1", with("nref=", "nref=-1")},
      {"nref 29", with("nref=", "nref=29")},
      {"nref more than the blocks", with("nref=", "nref=4")},
      {"box 0 in V1.3.1", with("ref1:1=", "ref0:1=ch1,type=1 (7)")},
      {"box beyond nwqa", with("ref2:7=", "ref3:7=ch64,type=1 (1)")},
      {"REF 8", with("ref1:1=", "ref1:8=ch1,type=1 (7)")},
      {"source 65", with("ref1:1=", "ref1:1=ch65,type=1 (7)")},
      {"type 3", with("ref1:1=", "ref1:1=ch1,type=3 (7)")},
      {"type of the other kind", with("ref1:1=", "ref1:1=ch1,type=2 (7)")},
      {"count 0", with("ref1:1=", "ref1:1=ch1,type=1 (0)")},
      {"count 65", with("ref1:1=", "ref1:1=ch1,type=1 (65)")},
      {"fewer channel lines", with("ref1:1=", "ref1:1=ch1,type=1 (8)")},
      {"member is the source", with("ch2", "ch1")},
      {"duplicate member", with("ch2", "ch3")},
      {"member of another REF",
       [&] {
         // The count goes up with the added block, so the case turns on ch5, which is already a
         // member of REF1 as channel 4 counted from 0.
         auto l = lines;
         l[find("nref=")] = "nref=4";
         const std::vector<std::string> block = {"ref1:2=ch10,type=1 (1)", "ch5"};
         l.insert(l.begin() + long(find("NumOUTs=")), block.begin(), block.end());
         return Crlf(l);
       }()},
      {"member of the wrong kind", with("ch2", "ch50")},
      {"the same REF twice", with("ref2:7=", "ref1:1=ch40,type=1 (1)")},
      {"NumOUTs -1", with("NumOUTs=", "NumOUTs=-1")},
      {"NumOUTs 10^9", with("NumOUTs=", "NumOUTs=1000000000")},
      {"bank 3", with("out", "out3:2:5=sig2")},
      {"slot of no board", with("out", "out2:2:16=sig89")},
      {"OUT 17", with("out", "out1:2:17=sig2")},
      {"sig 0", with("out", "out1:2:5=sig0")},
      {"sig beyond the total", with("out", "out1:2:5=sig113")},
      {"sig of the other bank", with("out", "out1:2:5=sig70")},
      {"duplicate output", inserted("NumBNCs=", {"out1:2:5=sig3"})},
      {"one channel on two OUTs", inserted("NumBNCs=", {"out1:2:6=sig2"})},
      {"BNC 5", with("bnc", "bnc1:1:5=sig10")},
      {"overflowing number", with("nref=", "nref=4294967299")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = c.data;
    // Both cases insert a third output line. NumOUTs has to follow, or the file would be refused
    // for its count and the rule under test would not be reached.
    if (std::string(c.name) == "duplicate output" || std::string(c.name) == "one channel on two OUTs") {
      const auto pos = data.find("NumOUTs=2");
      ASSERT_NE(pos, std::string::npos);
      data.replace(pos, 9, "NumOUTs=3");
    }
    Rig b;
    Fill(b.m);  // a set that the bad file must not leave half in place
    JrnSet set;
    std::string why;
    // The parser must refuse the text by itself, so the refusal does not depend on a later step of
    // LoadJrn.
    EXPECT_FALSE(ParseJrn(data, b.m.boards, b.m.settings, set, why));
    JrnRect rect;
    EXPECT_EQ(LoadJrn(
                  b.m, data, [] { return BoxConfig{}; }, rect),
              JrnLoad::Bad);
    EXPECT_EQ(b.host.messages.back(), "error in .jrn file!");
    EXPECT_TRUE(Agrees(b.m, b.link.hw.state()));
    EXPECT_TRUE(Sound(b.m));
    // After a refusal the configuration is the one the callback returns, not the two boxes of Rig
    // and not those of the file.
    EXPECT_EQ(b.m.config, BoxConfig{});
    for (int box = 0; box < kMaxBoxes; ++box)
      for (int r = 0; r < kReferences; ++r) EXPECT_EQ(b.m.reference(box, r).source, -1);
    // Only the monitor's BNCs stay connected.
    for (const auto& [k, v] : b.link.hw.state().routing) EXPECT_TRUE(k.first == 1 && k.second >= 17) << k.first;
  }
  // The header case names the file as not a .jrn file first.
  Rig b;
  JrnRect rect;
  LoadJrn(
      b.m, with("JORN", "something else"), [] { return BoxConfig{}; }, rect);
  // The general error message comes last, so the one about the header is the last but one.
  ASSERT_GE(b.host.messages.size(), 2u);
  EXPECT_EQ(b.host.messages[b.host.messages.size() - 2], "not a valid .jrn file!");
}

// A set saved with the monitor off, or at a lower trodality, assigns BNCs
// that the monitor reserves when it is loaded: the rest of the set loads, and
// one message names what was left out.
TEST(JornFile, BncsTheMonitorNowReservesAreLeftOutWithAMessage) {
  struct Case {
    const char* name;
    WorkingSettings saved;
    std::vector<int> handBncs;  // BNC indices of board 1 given to channels 24, 27, ... of box 1
    const char* message;
  };
  // The set of Fill holds BNC4 of board 1 (SIG10) as well.
  const Case cases[] = {
      {"saved with the monitor off",
       {4, 2, false, true},
       {0, 2},
       "The BNC monitor reserves BNC1 to BNC4 of board 1: the assignments BNC1 = SIG25, BNC3 = SIG28 and "
       "BNC4 = SIG10 were left out of the file."},
      {"saved at trodality 2",
       {2, 2, true, true},
       {2},
       "The BNC monitor reserves BNC1 to BNC4 of board 1: the assignments BNC3 = SIG25 and BNC4 = SIG10 were "
       "left out of the file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig a;
    // Set before Fill, so its connections are made under the saved settings. At trodality 2 the
    // monitor takes only BNC1 and BNC2, which leaves BNC3 and BNC4 free to assign.
    a.m.settings = c.saved;
    Fill(a.m);
    // Makes sure that Fill's BNC4 was accepted; otherwise the file would hold no SIG10 for the
    // load to leave out.
    ASSERT_EQ(a.m.boards.bncTable[0][0][3], 10);
    // The first entry gets channel 24 and the second channel 27, which the message names as SIG25
    // and SIG28.
    for (size_t k = 0; k < c.handBncs.size(); ++k) ASSERT_TRUE(a.m.ConnectBnc(0, 0, c.handBncs[k], 0, 24 + 3 * int(k)));
    const std::string text = WriteJrn(a.m, {5, 6, 700, 500}, kTime);

    Rig b;  // the monitor on BNC1..BNC4 of board 1
    JrnRect rect;
    // Leaving out BNCs still counts as Loaded; the caller learns of it through the message alone.
    ASSERT_EQ(LoadJrn(
                  b.m, text, [] { return BoxConfig{}; }, rect),
              JrnLoad::Loaded);
    ASSERT_FALSE(b.host.messages.empty());
    EXPECT_EQ(b.host.messages.back(), c.message);
    EXPECT_EQ(b.m.config, a.m.config);
    EXPECT_EQ(b.m.boards.bncTable[0][1][0], 11);  // the other BNCs and the OUTs are loaded
    EXPECT_EQ(b.m.boards.outTable[0][1][4], 2);
    EXPECT_EQ(b.m.reference(0, 0).source, a.m.reference(0, 0).source);
    // Here c is a channel and hides the case of the outer loop. Channels 9, 24 and 27 are SIG10,
    // SIG25 and SIG28; in the second case 27 was not connected at all.
    for (int c : {9, 24, 27}) EXPECT_EQ(b.m.channel(0, c).bncIndex, -1);
    EXPECT_TRUE(Agrees(b.m, b.link.hw.state()));
    EXPECT_TRUE(Sound(b.m));
  }
}

class JornFileSave : public ::testing::Test {
 protected:
  std::string dir;
  // A failed ASSERT here keeps the test body from running, so no test writes to paths built from
  // an empty folder name.
  void SetUp() override {
    dir = MakeTempFolder("jorn-save");
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(JornFileSave, ReplacesTheFileWhole) {
  const std::string path = dir + "/set.jrn";
  std::string error;
  ASSERT_TRUE(SaveJrnFile(path, "old\r\n", error));
  ASSERT_TRUE(SaveJrnFile(path, "new\r\n", error)) << error;
  EXPECT_EQ(Read(path), "new\r\n");
  // The shell's test gives 0 only when the folder lists exactly one entry, which is then set.jrn
  // itself.
  EXPECT_EQ(system(("test $(ls '" + dir + "' | wc -l) -eq 1").c_str()), 0);  // no temporary file left
}

// A save that cannot be made leaves the old file intact and names its cause;
// the longest name a folder takes is saved.
TEST_F(JornFileSave, AFailedSaveLeavesTheOldFileIntact) {
  using quilex::testing::SaveFault;
  for (const auto& c : quilex::testing::MakeSaveCases(dir, ".jrn", "old\r\n")) {
    std::string error;
    const std::string text = "JORN Referencing Client V1.3.1 and a set longer than the old one\r\n";
    EXPECT_EQ(quilex::testing::RunSaveCase(c, [&] { return SaveJrnFile(c.path, text, error); }), c.saves()) << c.what;
    // The error string is new in each round, so a save that works must leave it empty.
    EXPECT_EQ(error, c.fault == SaveFault::FullDisk ? "Disk full" : c.saves() ? "" : "Access denied") << c.what;
    if (c.saves()) {
      EXPECT_EQ(Read(c.path), text);
    }
  }
  // A folder that does not exist: "File not found" or "Bad path", nothing made.
  std::string error;
  EXPECT_FALSE(SaveJrnFile(dir + "/none/set.jrn", "x", error));
  EXPECT_TRUE(error == "Bad path" || error == "File not found") << error;
}

TEST_F(JornFileSave, ReadingAMissingOrOversizedFile) {
  std::string data, error;
  bool tooLarge;
  EXPECT_FALSE(ReadJrnFile(dir + "/none.jrn", data, error, tooLarge));
  EXPECT_EQ(error, "File not found");
  const std::string big = dir + "/big.jrn";
  { std::ofstream(big) << std::string(70000, 'x'); }
  // Too large is not a read error: the call returns true and tells it through tooLarge, which has
  // no value until ReadJrnFile sets it.
  ASSERT_TRUE(ReadJrnFile(big, data, error, tooLarge));
  EXPECT_TRUE(tooLarge);
  // These are the function's own cause codes, not errno values, where 13 means permission denied
  // on Linux. A code without a text of its own is shown by its number.
  EXPECT_EQ(FileCauseText(13), "Disk full");
  EXPECT_EQ(FileCauseText(15), "file error 15");
}

// The cut has to be made at the last separator. Searching the path for the file's name would stop
// at the folder x and give /data.
TEST(JornFile, DefaultDirectoryIsTheFoldersOfThePath) {
  // A folder named like the file: the directory is still the file's own folder.
  EXPECT_EQ(DirectoryOf("/data/x/x"), "/data/x");
  EXPECT_EQ(DirectoryOf("/data/sets/a.jrn"), "/data/sets");
}

}  // namespace
}  // namespace quilex::jorn::testing
