// Jorn's model and commands against the development server's hardware model.
#include "OracleLink.h"

#include <functional>
#include <random>

namespace quilex::jorn::testing {
namespace {

// Two boxes: box 1 with 48 spike and 16 FP channels, box 2 with 64 spike
// channels (spike numbers 49..112, across both banks); boards in both banks.
class JornModelTest : public ::testing::Test {
 protected:
  // Members are built in the order of declaration and destroyed in reverse, so link and host exist
  // for the whole life of the model that is given them.
  OracleLink link;
  ScriptHost host;
  JornModel m{link, host};

  void SetUp() override {
    m.config.NumWQA = 2;
    m.config.wqa[0] = {64, 4, 16, 48, 16};
    m.config.wqa[1] = {64, 4, 16, 64, 0};
    m.settings = {2, 2, true, true};
    // 48 + 64 spike channels, the same as the configuration, so that StartUp has no mismatch to
    // report and the message list stays empty.
    link.spikeChannels = 112;
    link.boardCodes = {3, 2, 1, 3};
    m.StartUp();
  }
  const ChannelRecord& ch(int b, int c) { return m.channel(b, c); }
  // Only the first count entries of the members array belong to the reference, so the copy stops
  // there. The order is kept, and the steps below compare it too.
  std::vector<int> Members(int b, int r) {
    const auto& s = m.reference(b, r);
    return std::vector<int>(s.members.begin(), s.members.begin() + s.count);
  }
};

TEST_F(JornModelTest, NumberingAcrossBoxesAndBanks) {
  // The 48 spike channels of the first box come before it: 48 + 0 + 1 = 49. Channel indexes start
  // at 0, spike numbers at 1.
  EXPECT_EQ(m.SpikeNumber(1, 0), 49);
  EXPECT_EQ(m.SpikeNumber(0, 48), -1);  // an FP channel
  EXPECT_EQ(m.FpNumber(0, 48), 1);
  int b, c;
  ASSERT_TRUE(m.SpikeToChannel(65, b, c));
  EXPECT_EQ(b, 1);
  // The way back: 65 - 48 - 1 = 16. The same number is the first one of the upper bank, so a bank
  // border can fall inside a box.
  EXPECT_EQ(c, 16);
  EXPECT_EQ(JornModel::BankOf(65), 1);
  // The last spike number is 112, so 113 belongs to no box and the lookup reports failure.
  EXPECT_FALSE(m.SpikeToChannel(113, b, c));
  // A box without spike channels adds nothing to the spike numbering.
  m.config.wqa[0] = {16, 1, 16, 0, 16};
  // The first box now holds 16 FP channels and no spikes, so the second box's numbering starts at
  // 0 + 0 + 1.
  EXPECT_EQ(m.SpikeNumber(1, 0), 1);
  ASSERT_TRUE(m.FpToChannel(16, b, c));
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 15);
}

TEST_F(JornModelTest, StartUpLeavesHardwareAndModelEqual) {
  EXPECT_TRUE(Agrees(m, link.hw.state()));
  EXPECT_TRUE(Sound(m));
  // Start-up sends commands of its own, but they must not count as a user's edit that needs
  // saving.
  EXPECT_FALSE(host.modified);
  EXPECT_EQ(link.hw.state().activeChannel, 1);
  EXPECT_EQ(m.boards.boardsPerBank[0], 2);
  EXPECT_EQ(m.boards.boardsPerBank[1], 2);
  EXPECT_TRUE(host.messages.empty());
}

// Each step is an edit the mouse, a menu or a dialog makes; after each one the
// hardware holds what the model shows.
TEST_F(JornModelTest, TableOfOperationsKeepsHardwareAndModelEqual) {
  // run makes the edit and check looks at what is particular to it; the comparison with the
  // hardware is common to the steps and sits in the loop.
  struct Step {
    const char* name;
    std::function<void()> run;
    std::function<void()> check;
  };
  // The steps share one model and each starts from the state the one before it left, so adding,
  // removing or moving a step can change the expected members of later ones.
  const std::vector<Step> steps = {
      {"source of REF1", [&] { EXPECT_TRUE(m.SetReferenceSource(0, 0, 0)); },
       [&] { EXPECT_EQ(m.reference(0, 0).type, 1); }},
      {"reference a stereotrode", [&] { m.ApplyReferenceToChannel(0, 0, 3); },
       [&] {
         // With stereotrodes, channel 3 brings its partner 2 along, and the two are listed in
         // channel order.
         EXPECT_EQ(Members(0, 0), (std::vector<int>{2, 3}));
       }},
      {"source of REF2", [&] { m.SetReferenceSource(0, 10, 1); }, [] {}},
      {"move channel 2 to REF2", [&] { m.ReferenceChannel(0, 2, 1); },
       [&] {
         // A channel has one reference at a time, so joining REF2 takes channel 2 out of REF1's
         // members.
         EXPECT_EQ(Members(0, 0), (std::vector<int>{3}));
         EXPECT_EQ(Members(0, 1), (std::vector<int>{2}));
       }},
      {"reference again the same", [&] { m.ReferenceChannel(0, 2, 1); },
       [&] { EXPECT_EQ(Members(0, 1), (std::vector<int>{2})); }},
      {"trode of REF2", [&] { m.ApplyReferenceToChannel(0, 1, 5); },
       [&] {
         // The trode 4..5 is added behind channel 2, which joined earlier: members stand in the
         // order of joining.
         EXPECT_EQ(Members(0, 1), (std::vector<int>{2, 4, 5}));
       }},
      {"unreference", [&] { EXPECT_TRUE(m.UnreferenceChannel(0, 4)); }, [&] { EXPECT_EQ(ch(0, 4).reference, -1); }},
      {"unreference a source is refused", [&] { EXPECT_FALSE(m.UnreferenceChannel(0, 10)); },
       [&] {
         // Channel 10 is the source of REF2. A source is given up by clearing or merging its
         // reference, not by freeing the channel.
         EXPECT_EQ(host.messages.back(),
                   "If you really want to clear this entire REF chan, right-click on the colored box in the REF row");
       }},
      {"merge REF2 into REF1", [&] { EXPECT_TRUE(m.MergeReference(0, 1, 0)); },
       [&] {
         // REF2 held 2 and 5, as 4 was freed above. They go behind REF1's 3 in their own order,
         // and REF2 loses its source.
         EXPECT_EQ(Members(0, 0), (std::vector<int>{3, 2, 5}));
         EXPECT_EQ(m.reference(0, 1).source, -1);
         EXPECT_FALSE(ch(0, 10).isSource);
       }},
      {"FP source of REF3", [&] { m.SetReferenceSource(0, 48, 2); }, [&] { EXPECT_EQ(m.reference(0, 2).type, 2); }},
      {"FP group (ratio 2, stereotrodes: one channel)", [&] { m.ApplyReferenceToChannel(0, 2, 51); },
       [&] { EXPECT_EQ(Members(0, 2), (std::vector<int>{51})); }},
      {"a spike reference on an FP channel is refused", [&] { EXPECT_FALSE(m.ApplyReferenceToChannel(0, 0, 52)); },
       [&] { EXPECT_EQ(host.messages.back(), "Can't assign a spike ref to an fp channel!"); }},
      {"a spike source for an FP reference with members is refused",
       [&] { EXPECT_FALSE(m.SetReferenceSource(0, 20, 2)); }, [&] { EXPECT_EQ(m.reference(0, 2).source, 48); }},
      {"replace REF3's source", [&] { EXPECT_TRUE(m.SetReferenceSource(0, 60, 2)); },
       [&] {
         // Channel 60 is an FP channel like 48, so the kind stays the same and the member survives
         // the change of source.
         EXPECT_EQ(Members(0, 2), (std::vector<int>{51}));
         EXPECT_FALSE(ch(0, 48).isSource);
       }},
      {"clear REF1", [&] { m.ClearReference(0, 0); }, [&] { EXPECT_EQ(ch(0, 3).reference, -1); }},
      {"OUT 3 of board 1", [&] { EXPECT_TRUE(m.ConnectOut(0, 0, 2, 0, 1)); }, [] {}},
      {"OUT 3 moves to another channel", [&] { EXPECT_TRUE(m.ConnectOut(0, 0, 2, 0, 6)); },
       [&] {
         // An OUT carries one channel, so giving it to channel 6 has to clear the entry at channel
         // 1 as well.
         EXPECT_EQ(ch(0, 1).outIndex, -1);
         EXPECT_EQ(ch(0, 6).outIndex, 2);
       }},
      {"OUT of the upper bank", [&] { EXPECT_TRUE(m.ConnectOut(1, 1, 15, 1, 40)); }, [] {}},
      {"OUT across banks is refused", [&] { EXPECT_FALSE(m.ConnectOut(0, 1, 0, 1, 41)); },
       [&] {
         // Channel 41 of the second box is spike 48 + 41 + 1 = 90, in the upper bank, while the
         // board asked for is in the lower one.
         EXPECT_EQ(host.messages.back(), "OUTs can only be assigned to SIG channels within the same 64 channel bank!");
       }},
      {"BNC 3 of board 2", [&] { EXPECT_TRUE(m.ConnectBnc(0, 1, 2, 0, 7)); }, [] {}},
      {"a reserved monitor BNC is not taken", [&] { EXPECT_FALSE(m.ConnectBnc(0, 0, 1, 0, 8)); }, [] {}},
      {"BNC 4 of board 1", [&] { EXPECT_TRUE(m.ConnectBnc(0, 0, 3, 0, 8)); }, [] {}},
      {"BNC of board 4", [&] { EXPECT_TRUE(m.ConnectBnc(1, 1, 0, 1, 30)); }, [] {}},
      {"monitor follows a click", [&] { m.SelectCurrentChannel(0, 13); },
       [&] {
         // Index 13 is spike 14, the second half of the stereotrode 13..14. BNC1 and BNC2 show the
         // whole pair, while the active channel is the one clicked.
         EXPECT_EQ(m.boards.bncTable[0][0][0], 13);
         EXPECT_EQ(m.boards.bncTable[0][0][1], 14);
         EXPECT_EQ(link.hw.state().activeChannel, 14);
       }},
      {"disconnect an OUT cell", [&] { m.DisconnectOut(0, 0, 2); }, [&] { EXPECT_EQ(ch(0, 6).outIndex, -1); }},
      {"disconnect a channel's BNC", [&] { m.DisconnectChannelBnc(1, 30); }, [] {}},
      {"monitor BNC cells are left alone", [&] { m.DisconnectBnc(0, 0, 0); },
       [&] { EXPECT_EQ(m.boards.bncTable[0][0][0], 13); }},
      {"re-send all", [&] { m.ReSendAll(); }, [] {}},
      {"all BNCs off spares the monitor", [&] { m.AllBncsOff(); },
       [&] {
         // Index 1 is the monitor's BNC2 and keeps its channel; index 3 was connected by hand and
         // is cleared.
         EXPECT_EQ(m.boards.bncTable[0][0][1], 14);
         EXPECT_EQ(m.boards.bncTable[0][0][3], -1);
       }},
      {"monitor off", [&] { m.SetMonitor(false, true, 2); }, [&] { EXPECT_EQ(m.boards.bncTable[0][0][0], -1); }},
      {"BNC 1 by hand", [&] { EXPECT_TRUE(m.ConnectBnc(0, 0, 0, 0, 9)); }, [] {}},
      {"monitor on BNC1 alone takes it back and says so", [&] { m.SetMonitor(true, false, 2); },
       [&] {
         // The monitor drives BNC1 alone here, but the reserved range still follows the trodality
         // of 2, which is why the message names BNC1 to BNC2.
         EXPECT_EQ(ch(0, 9).bncIndex, -1);
         EXPECT_EQ(host.messages.back(),
                   "The BNC monitor reserves BNC1 to BNC2 of board 1: the assignment BNC1 = SIG10 was disconnected.");
       }},
      {"BNC 3 and 4 by hand",
       [&] {
         // With trodality 2 only the first two BNCs are reserved, so the third and fourth can
         // still be taken by hand while the monitor is on.
         EXPECT_TRUE(m.ConnectBnc(0, 0, 2, 0, 3));
         EXPECT_TRUE(m.ConnectBnc(0, 0, 3, 0, 4));
       },
       [] {}},
      {"a trodality that reserves them names both", [&] { m.SetMonitor(true, false, 4); },
       [&] {
         // Trodality 4 widens the reserved range to four BNCs, so both connections made in the
         // previous step have to go.
         EXPECT_EQ(ch(0, 3).bncIndex, -1);
         EXPECT_EQ(ch(0, 4).bncIndex, -1);
         EXPECT_EQ(host.messages.back(),
                   "The BNC monitor reserves BNC1 to BNC4 of board 1: the assignments BNC3 = SIG4 and BNC4 = SIG5 "
                   "were disconnected.");
       }},
      {"back to stereotrodes", [&] { m.SetMonitor(true, false, 2); }, [] {}},
      {"notification moves the monitor",
       [&] {
         // The first word carries the spike number, counted from 1, and the rest are zero. With
         // the trodal display off, BNC1 takes that very number.
         const int32_t words[8] = {20};
         EXPECT_TRUE(m.OnActiveChannelNotification(words, sizeof words));
       },
       [&] { EXPECT_EQ(m.boards.bncTable[0][0][0], 20); }},
      {"disconnect all BNCs", [&] { EXPECT_TRUE(m.DisconnectAllBncs()); }, [] {}},
      {"disconnect all OUTs", [&] { EXPECT_TRUE(m.DisconnectAllOuts()); }, [] {}},
      {"disconnect all REFs", [&] { EXPECT_TRUE(m.DisconnectAllRefs()); },
       [&] { EXPECT_EQ(m.reference(0, 2).source, -1); }},
      {"a new set",
       [&] {
         m.SetReferenceSource(1, 0, 6);
         m.ApplyReferenceToChannel(1, 6, 63);
         // Channel 1 of the second box is spike 50, still in the lower bank, so a board of bank 0
         // accepts it.
         m.ConnectOut(0, 0, 0, 1, 1);
       },
       [] {}},
      {"disconnect all", [&] { EXPECT_TRUE(m.DisconnectAll()); }, [] {}},
      {"reset referencing", [&] { m.ResetReferencing(); }, [] {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run();
    s.check();
    // A failed comparison ends the test, since later steps would start from a state that is
    // already wrong.
    ASSERT_TRUE(Agrees(m, link.hw.state()));
    ASSERT_TRUE(Sound(m));
  }
}

TEST_F(JornModelTest, DisconnectAllAnsweredNoSendsNothing) {
  m.SetReferenceSource(0, 0, 0);
  m.ApplyReferenceToChannel(0, 0, 2);
  m.ConnectOut(0, 0, 0, 0, 5);
  host.answer = false;
  // The log length is taken after the set is built, so a command sent in spite of the refusal
  // shows as a longer log.
  const size_t blocks = link.hw.log().size();
  EXPECT_FALSE(m.DisconnectAll());
  EXPECT_FALSE(m.DisconnectAllBncs());
  EXPECT_FALSE(m.DisconnectAllOuts());
  EXPECT_FALSE(m.DisconnectAllRefs());
  EXPECT_EQ(link.hw.log().size(), blocks);
  // Channel 2 brought its stereotrode partner 3, so both members must still be there.
  EXPECT_EQ(m.reference(0, 0).count, 2);
}

TEST_F(JornModelTest, ReferencingCommandTexts) {
  // Start-up has already sent texts of its own, and the comparison below is for the whole list.
  link.serial.clear();
  m.SetReferenceSource(1, 4, 2);
  m.ReferenceChannel(1, 5, 2);
  m.UnreferenceChannel(1, 5);
  // Each edit is two commands: 3 before 2 for a source, 5 before 4 for a member. Channels and
  // references are sent counted from 1, so channel 4 and reference 2 become 5 and 3, and 8 in the
  // last place means no reference.
  EXPECT_EQ(link.serial, (std::vector<std::string>{"#0240/3,5", "#0240/2,5,3", "#0240/5,6", "#0240/4,6,3", "#0240/5,6",
                                                   "#0240/4,6,8"}));
}

TEST(JornCommands, EachReferenceCommandText) {
  const std::pair<ReferenceCommand, const char*> cases[] = {
      {ReferenceCommand::Reset(), "#40/0"},
      {ReferenceCommand::Source(3, 63, 6), "#0440/2,64,7"},
      {ReferenceCommand::StopSource(0, 0), "#0140/3,1"},
      {ReferenceCommand::Reference(1, 9, 0), "#0240/4,10,1"},
      {ReferenceCommand::Reference(1, 9, -1), "#0240/4,10,8"},
      {ReferenceCommand::Release(2, 31), "#0340/5,32"},
  };
  // The text is checked twice, as the command builds it and as it arrives over the link, where it
  // must be the only one sent.
  for (const auto& [command, text] : cases) {
    EXPECT_STREQ(command.Text(), text);
    OracleLink sent;
    command.Send(sent);
    EXPECT_EQ(sent.serial, std::vector<std::string>{text});
  }
}

TEST(JornCommands, BncMonitorByItsSettings) {
  struct Case {
    bool use, trodal;
    int trodality;
    int bncs, firstFor7;
    bool followsActive;
  };
  // firstFor7 is the first channel shown when 7 is current. Tetrodes start at 1, 5, 9, so 7 falls
  // in the group that starts at 5. The first row gives 5 as well: the group is worked out even
  // when the monitor is off.
  const Case cases[] = {
      {false, true, 4, 0, 5, false},  // off
      {true, false, 4, 1, 7, true},   // BNC1 alone follows the channel itself
      {true, true, 1, 1, 7, true},    // single electrodes: BNC1 alone
      {true, true, 2, 2, 7, false},   // stereotrodes: the trode 7..8
      {true, true, 4, 4, 5, false},   // tetrodes: the trode 5..8
  };
  for (const Case& c : cases) {
    WorkingSettings s;
    s.useBNC1monitor = c.use;
    s.trodalBNC = c.trodal;
    s.trodality = c.trodality;
    const BncMonitor monitor(s);
    SCOPED_TRACE(::testing::Message() << c.use << c.trodal << c.trodality);
    EXPECT_EQ(monitor.IsOn(), c.use);
    EXPECT_EQ(monitor.Bncs(), c.bncs);
    EXPECT_EQ(monitor.FirstChannel(7), c.firstFor7);
    EXPECT_EQ(monitor.FollowsActiveChannel(), c.followsActive);
  }
}

TEST_F(JornModelTest, ReSendAllRebuildsTheHardwareFromNothing) {
  m.SetReferenceSource(0, 0, 0);
  m.ApplyReferenceToChannel(0, 0, 5);
  m.ConnectOut(1, 0, 4, 1, 20);
  m.ConnectBnc(0, 1, 0, 0, 3);
  m.SelectCurrentChannel(0, 7);
  // The same set in a model that talks to a server that knows nothing.
  OracleLink fresh;
  JornModel replay(fresh, host);
  replay.config = m.config;
  replay.settings = m.settings;
  replay.boards = m.boards;
  for (int b = 0; b < m.config.NumWQA; ++b)
    for (int r = 0; r < kReferences; ++r) {
      const auto& s = m.reference(b, r);
      // A negative source marks an unused reference, which has nothing to load.
      if (s.source < 0) continue;
      // The source goes in before its members, and the members in their stored order.
      replay.LoadSource(b, s.source, r, s.type);
      for (int i = 0; i < s.count; ++i) replay.LoadMember(b, s.members[size_t(i)], r);
    }
  // A new hardware model drops whatever loading may have sent, so the state compared below comes
  // from ReSendAll alone.
  fresh.hw = devserver::Hardware();
  replay.ReSendAll();
  EXPECT_TRUE(Agrees(m, fresh.hw.state()));
}

TEST_F(JornModelTest, BadActiveChannelNotificationsAreIgnored) {
  const auto before = link.hw.log().size();
  // Valid numbers are 1 to 112: 113 is one past the last channel, and 129 is past both banks of
  // 64.
  for (int32_t n : {0, -1, 113, 129}) {
    const int32_t words[8] = {n};
    EXPECT_FALSE(m.OnActiveChannelNotification(words, sizeof words)) << n;
  }
  const int32_t one = 5;
  // 5 would be a valid channel, but two bytes cannot hold the 32-bit number, so the size alone has
  // to rule the block out.
  EXPECT_FALSE(m.OnActiveChannelNotification(&one, 2));
  EXPECT_EQ(link.hw.log().size(), before);
  EXPECT_EQ(m.current.spike, 1);
}

TEST(JornStartUp, MessagesOfTheServerChecks) {
  OracleLink link;
  ScriptHost host;
  JornModel m(link, host);
  // The model keeps its default configuration of 64 spike channels, so 32 sets off the second
  // message.
  link.spikeChannels = 32;
  // The first two codes are the lower bank and the last two the upper one, so the only board sits
  // in the upper bank.
  link.boardCodes = {0, 0, 2, 0};
  m.StartUp(false);
  // Comparing the whole list fixes the order of the messages and shows that there are no others.
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{
                "Jorn could not connect to the acquisition server: changes will not reach the hardware until it is "
                "restarted with the server running.",
                "Warning: Jorn is configured for 64 spike channels, but ZAQ reports 32 channels.",
                "JORN does not support OUT boards in the upper bank only; please contact Quilex for more "
                "information."}));
  EXPECT_TRUE(Agrees(m, link.hw.state()));
}

TEST(JornStartUp, KlassorGivesTheCurrentChannelAndTheMonitorFollows) {
  OracleLink link;
  ScriptHost host;
  JornModel m(link, host);
  // Single electrodes with the trodal display off: BNC1 alone shows the current channel.
  m.settings = {1, 1, true, false};
  link.klassor = 1;
  link.active = 9;
  m.StartUp();
  EXPECT_EQ(m.current.spike, 9);
  EXPECT_EQ(m.boards.bncTable[0][0][0], 9);
  EXPECT_TRUE(Agrees(m, link.hw.state()));
  // The comparison above passes although the model's current channel is 9, so the active channel
  // needs a check of its own.
  EXPECT_EQ(link.hw.state().activeChannel, 1);  // not sent while the sorting client runs
}

// A seeded random run of edits keeps the model equal to the hardware and
// sound; a Re-send all every hundred edits changes nothing.
TEST(JornRandom, TenThousandOperations) {
  OracleLink link;
  ScriptHost host;
  JornModel m(link, host);
  // Three boxes with 48, 16 and 64 spike channels, so the numbers are 1..48, 49..64 and 65..128,
  // and the bank border falls between the second and third box.
  m.config.NumWQA = 3;
  m.config.wqa[0] = {64, 4, 16, 48, 16};
  m.config.wqa[1] = {32, 2, 16, 16, 16};
  m.config.wqa[2] = {64, 4, 16, 64, 0};
  m.settings = {4, 2, true, true};
  link.spikeChannels = 128;
  link.boardCodes = {3, 3, 3, 1};
  m.StartUp();
  // The fixed seed lets a failing step be met again when the same build is run once more.
  std::mt19937 rng(20261212);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  int done[16] = {};
  int mostMembers = 0, mostRoutes = 0;
  for (int step = 0; step < 10000; ++step) {
    const int box = pick(m.config.NumWQA);
    // The second box has only 32 channels, so the range for c depends on the box drawn just
    // before.
    const int chans = m.config.wqa[size_t(box)].NumChans;
    const int c = pick(chans), r = pick(kReferences), bank = pick(2), slot = pick(2);
    // Questions are answered yes three times out of four, so refusals are mixed in with the edits.
    host.answer = pick(4) != 0;
    const int op = pick(16);
    ++done[op];
    switch (op) {
      // Cases that share a call make it more frequent: two numbers in sixteen set a source and
      // three add members, so the sets grow faster than they are cleared.
      case 0:
      case 1: m.SetReferenceSource(box, c, r); break;
      case 2:
      case 3:
      case 4: m.ApplyReferenceToChannel(box, r, c); break;
      case 5: m.ReferenceChannel(box, c, r); break;
      case 6: m.UnreferenceChannel(box, c); break;
      case 7:
        // The second draw makes a clear rare, about one step in 64, which leaves references time
        // to collect members.
        if (pick(4) == 0) m.ClearReference(box, r);
        break;
      case 8: m.MergeReference(box, r, pick(kReferences)); break;
      // Bank and channel are drawn independently, so many attempts cross the banks. A refused one
      // must leave model and hardware equal too.
      case 9: m.ConnectOut(bank, slot, pick(kOuts), box, c); break;
      case 10: m.ConnectBnc(bank, slot, pick(kBncs), box, c); break;
      case 11:
        if (pick(2)) m.DisconnectOut(bank, slot, pick(kOuts));
        else m.DisconnectBnc(bank, slot, pick(kBncs));
        break;
      case 12: m.SelectCurrentChannel(box, c); break;
      case 13: {
        // Gives -4 to 135, so numbers below 1 and above 128 turn up among the valid ones.
        const int32_t words[8] = {int32_t(pick(140)) - 4};
        m.OnActiveChannelNotification(words, sizeof words);
        break;
      }
      case 14:
        if (pick(8) == 0) {
          const int t[] = {1, 2, 4};
          m.SetMonitor(pick(3) != 0, pick(2) != 0, t[pick(3)]);
        } else if (pick(2)) {
          m.DisconnectChannelOut(box, c);
        } else {
          m.DisconnectChannelBnc(box, c);
        }
        break;
      case 15:
        // Each call that empties a whole kind comes up about once in 768 steps, some 13 times in
        // the run; the other 42 draws of 48 send everything again.
        switch (pick(48)) {
          case 0: m.DisconnectAllBncs(); break;
          case 1: m.DisconnectAllOuts(); break;
          case 2: m.DisconnectAllRefs(); break;
          case 3: m.DisconnectAll(); break;
          case 4: m.AllBncsOff(); break;
          case 5: m.AllOutsOff(); break;
          default: m.ReSendAll(); break;
        }
        break;
    }
    if (step % 100 == 99) m.ReSendAll();
    ASSERT_TRUE(Agrees(m, link.hw.state())) << "step " << step << " op " << op;
    ASSERT_TRUE(Sound(m)) << "step " << step << " op " << op;
    int members = 0;
    for (int b = 0; b < m.config.NumWQA; ++b)
      for (int r = 0; r < kReferences; ++r)
        if (m.reference(b, r).source >= 0) members += m.reference(b, r).count;
    // The highest values are kept because a late disconnect can leave the final set almost empty.
    mostMembers = std::max(mostMembers, members);
    mostRoutes = std::max(mostRoutes, int(link.hw.state().routing.size()));
  }
  for (int op = 0; op < 16; ++op) EXPECT_GT(done[op], 0);
  // The run reached full sets, not only empty ones.
  EXPECT_GT(mostMembers, 60);
  EXPECT_GT(mostRoutes, 30);
}

}  // namespace
}  // namespace quilex::jorn::testing
