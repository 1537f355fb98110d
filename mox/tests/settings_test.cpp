// Settings in the registry, the connection checks with their messages, the
// start-time rules, the selections and paging.
#include "MoxFixture.h"

#include <platform/profile.h>

namespace quilex::mox::testing {
namespace {

// Tests on this fixture use MoxSettings and the registry directly, with no engine, link or view.
class MoxSettingsTest : public quilex::testing::SessionTest {};

TEST_F(MoxSettingsTest, NineteenSettingsRoundTripThroughTheRegistryInOrder) {
  MoxSettings s;
  // Numbering the entries from 1 gives each one a different value, so two settings that swap
  // places between Save and Load show up as a mismatch. TPre, the fourth entry, is stored as 4.
  int v = 1;
  for (const auto& e : MoxSettings::kEntries) s.*e.member = v++;
  // These seven settings have a restricted range, and Load would replace an out-of-range running
  // number; Gating, for example, would have got 12. They get valid values that differ from what
  // Load falls back to wherever the range leaves room.
  s.TrigType = 1;
  s.GlobalAvg = 1;
  s.RefreshSpeed = 0;
  s.AveragingMode = 2;
  s.Gating = 1;
  s.StrobedGate = 0;
  s.StrobedGate2 = 1;
  s.Save();
  MoxSettings back;
  back.Load();
  EXPECT_EQ(back, s);
  // The names are spelled out here instead of being taken from kEntries, so renaming or reordering
  // an entry fails the test. Values already stored under an old name would no longer be found by
  // Load.
  const char* names[] = {"TrigType",     "GlobalAvg",    "RefreshSpeed",    "TPre",           "TPost",
                         "StrobeMax",    "StrobeMin",    "AveragingMode",   "AveragingCount", "ShowMinMax",
                         "ShowVGrid",    "Gating",       "ResetOnGateOpen", "GateOnEvent",    "GateTime",
                         "GateOnEvent2", "GateOffEvent", "StrobedGate",     "StrobedGate2"};
  for (int i = 0; i < 19; ++i) {
    EXPECT_STREQ(MoxSettings::kEntries[i].name, names[i]);
    // The fallback -12345 matches no value saved above, so an entry that Save skipped cannot pass
    // by accident.
    EXPECT_EQ(int(ProfileGetInt("Quilex Inc", "Mox", "General", names[i], -12345)), s.*MoxSettings::kEntries[i].member);
  }
  // Defaults when nothing is stored.
  ProfileDeleteSection("Quilex Inc", "Mox", "General");
  // With the section deleted, Load has to leave or supply the same values that a newly constructed
  // MoxSettings has.
  MoxSettings d;
  d.Load();
  EXPECT_EQ(d, MoxSettings());
}

// Load treats bad values by kind. An out-of-range choice falls back to a fixed one (RefreshSpeed 7
// reads as 2, Gating 3 as 0), and a nonzero flag reads as 1, even when negative. AveragingCount
// turns 0 and -7 into 100 but keeps -1 as a value of its own. StrobeMin, TPre and GateTime come
// back unchanged, so a negative TPre gets past Load.
TEST_F(MoxSettingsTest, BadStoredValuesReadAsSafeOnes) {
  struct Case {
    const char* name;
    int stored, read;
  } cases[] = {{"TrigType", 2, 0},         {"TrigType", -1, 0},        {"RefreshSpeed", 7, 2},
               {"AveragingMode", 5, 0},    {"AveragingCount", 0, 100}, {"AveragingCount", -7, 100},
               {"AveragingCount", -1, -1}, {"Gating", 3, 0},           {"GlobalAvg", 5, 1},
               {"StrobedGate", 2, 1},      {"StrobedGate2", -3, 1},    {"StrobeMin", 20000, 20000},
               {"TPre", -5, -5},           {"GateTime", -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
    // Clearing the section first leaves one stored value per case, so an earlier case cannot
    // influence a later one.
    ProfileDeleteSection("Quilex Inc", "Mox", "General");
    ProfileWriteInt("Quilex Inc", "Mox", "General", c.name, c.stored);
    MoxSettings s;
    s.Load();
    // The member is looked up by its registry name, so the name in a case must match a kEntries
    // name exactly for the comparison to run.
    for (const auto& e : MoxSettings::kEntries)
      if (std::string(e.name) == c.name) {
        EXPECT_EQ(s.*e.member, c.read);
      }
  }
}

// ---- the dialog's life through the engine -----------------------------------------------

class MoxDialogTest : public MoxTest {};

// The registry is filled before Make because the engine has already loaded its settings when Make
// returns. The 5 becomes 1 in memory, and OnDestroy then writes that 1 over the stored 5, while
// the valid TPre of 321 survives the round trip.
TEST_F(MoxDialogTest, GlobalAverageOfFiveIsReadAsOneAndWrittenBackAsOne) {
  ProfileWriteInt("Quilex Inc", "Mox", "General", "GlobalAvg", 5);
  ProfileWriteInt("Quilex Inc", "Mox", "General", "TPre", 321);
  Make(EvokedScenario());
  EXPECT_TRUE(engine->m_bGlobalAvg);
  EXPECT_EQ(view->texts[ids::kPreTime], "321");
  EXPECT_TRUE(view->checked[ids::kGlobalAvg]);
  engine->OnDestroy();
  EXPECT_EQ(int(ProfileGetInt("Quilex Inc", "Mox", "General", "GlobalAvg", -1)), 1);
  EXPECT_EQ(int(ProfileGetInt("Quilex Inc", "Mox", "General", "TPre", -1)), 321);
}

TEST_F(MoxDialogTest, NoServerEventShowsTheMessageAndCloses) {
  view = std::make_unique<FakeView>();
  Scenario sc = EvokedScenario();
  // A link without the named event: the server is not running.
  link = std::make_unique<SimLink>(sc);
  // A named event exists until its last handle is closed, so closing this one makes the name
  // impossible to open. The unnamed replacement leaves the link with a valid handle of its own.
  CloseHandle(link->event);
  link->event = CreateEvent(nullptr, FALSE, FALSE, nullptr);  // the named one is gone
  // The engine is built by hand, not through Make, because the event must be swapped after the
  // link exists and before OpenServerEvent looks for it.
  engine = std::make_unique<MoxEngine>(*link, *view);
  engine->InitSettings();
  EXPECT_FALSE(engine->OpenServerEvent());
  EXPECT_TRUE(view->closeRequested);
  ASSERT_EQ(view->Messages().size(), 1u);
  EXPECT_EQ(view->Messages()[0], "Server isn't running -- please start Server and restart MOX");
}

// One broken or unusual server parameter and its expected outcome. State 0 means the connection
// was refused and 2 that it was accepted; closes is separate, because some refusals leave the
// program open for another try.
struct CheckCase {
  const char* name;
  int byteOffset;  // the parameter word changed (-1: the units)
  int value;
  int state;            // after Connect
  bool closes;          // the program ends
  const char* message;  // the first message shown
};

// Every case starts from a fresh working scenario and changes a single thing, so the outcome can
// be put down to that change.
TEST_F(MoxDialogTest, EachConnectionCheckShowsItsMessage) {
  const CheckCase cases[] = {
      {"no Klassor", 36, 0, 0, false, "Start the Klassor and retry"},
      {"50 us tick", 20, 50, 0, false, "Only 40 kHz ZAQ clock supported - can't continue!"},
      {"two cards", 88, 2, 2, false, "Multiple NIDAQ cards detected - only channels from the first card will be used"},
      {"2 kHz", 48, 2000, 0, true, "Fatal error: continuous channel sampling rates greater than 1 kHz not supported!"},
      {"rate 0", 48, 0, 0, true,
       "Fatal error: continuous channel sampling rate of 0 samples per second not supported!"},
      {"no cards", 88, 0, 0, true, "Fatal error: no NIDAQ cards detected!"},
      {"no channels", 92, 0, 0, true, "Fatal error: no enabled continuous channels found, can't continue!"},
      {"no units", -1, 0, 0, true, "Fatal error: no sorted units available as triggers!"},
      {"poll 150", 84, 150, 2, false,
       "Warning: the Server poll time is 150 msec; poll times greater than 50 msec may cause MOX to operate "
       "erratically."},
      {"poll 60", 84, 60, 2, false, "A total of 2 continuous channels"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make(EvokedScenario());
    // The parameter is changed before OnConnect, which is where the checks run.
    if (c.byteOffset >= 0) link->Word(c.byteOffset) = c.value;
    else
      for (auto& s : link->pars.spike) s.numUnits = 0;
    engine->OnConnect();
    EXPECT_EQ(engine->State(), c.state);
    EXPECT_EQ(view->closeRequested.load(), c.closes);
    const auto messages = view->Messages();
    ASSERT_FALSE(messages.empty());
    bool found = false;
    // The expected text has to be the beginning of some message, not necessarily the first,
    // because a successful connection can show more than one. It also lets a case give just the
    // constant start of a longer text.
    for (const auto& m : messages) found = found || m.rfind(c.message, 0) == 0;
    EXPECT_TRUE(found) << messages[0];
    // A refused connection must close the link exactly once, whether or not the program ends too.
    if (c.state == 0) {
      EXPECT_EQ(link->closes, 1);
    }
    if (c.state == 2) {
      EXPECT_EQ(view->texts[ids::kConnect], "Start");
      EXPECT_TRUE(view->enabled[ids::kTriggerChans]);
    }
    // The engine was built on this pass's link and view, so it is destroyed before the next Make
    // sets up new ones.
    engine.reset();
  }
}

// The divider says how many server polls go into one refresh. At speed 0 it is 100 divided by the
// poll time: 10 ms gives 10, while 1000 ms would give 0 and is raised to 1. Poll times of 0 and -1
// also give 1, so they must never be used as a divisor.
TEST_F(MoxDialogTest, RefreshDividerFromTheServersPollTime) {
  struct Case {
    int poll, speed, everyN;
  } cases[] = {{30, 2, 1}, {10, 0, 10}, {10, 2, 2}, {0, 2, 1}, {-1, 1, 1}, {1000, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.poll) + " ms, speed " + std::to_string(c.speed));
    Make(EvokedScenario());
    // The word at offset 84 is the poll time, the same one the connection checks change for their
    // poll cases.
    link->Word(84) = c.poll;
    engine->OnConnect();
    ASSERT_EQ(engine->State(), 2);
    MoxSettings o = engine->Settings();
    o.RefreshSpeed = c.speed;
    // The speed is changed after connecting, so ApplyOptions itself has to work the divider out
    // again.
    engine->ApplyOptions(o);
    EXPECT_EQ(engine->m_nEveryN, c.everyN);
    engine.reset();
  }
}

// The cases fit a minimum of 25 for each time and a maximum of 3000 for their sum; beyond that
// both are replaced by 700 and 2100 with a warning. The minimum comes first: 0 and 3000 add up to
// just 3000, but 25 and 3000 exceed it. Raising a value to 25 gives no warning.
TEST(MoxTimes, StartRulesForPreAndPost) {
  struct Case {
    const char *pre, *post;
    int wantPre, wantPost;
    bool warns;
  } cases[] = {{"1000", "2000", 1000, 2000, false},
               {"1000", "2001", 700, 2100, true},
               {"10", "0", 25, 25, false},
               {"0", "3000", 700, 2100, true},
               {"", "250", 25, 250, false},
               {"abc", "-7", 25, 25, false},
               {"99999999999999999999", "5", 700, 2100, true},
               {"2147483647", "2147483647", 700, 2100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pre) + "/" + c.post);
    // Empty or non-numeric text must end up at the minimum, while a number too long for an int
    // must stay large instead of wrapping to a small or negative one. Two times of 2147483647
    // would overflow an int sum, so the limit has to hold there as well.
    int pre = ParseTimeText(CString(c.pre)), post = ParseTimeText(CString(c.post));
    // LimitTimes corrects both variables in place, so it has to run before they are compared.
    EXPECT_EQ(LimitTimes(pre, post), c.warns);
    EXPECT_EQ(pre, c.wantPre);
    EXPECT_EQ(post, c.wantPost);
  }
}

// ---- selections and paging ----------------------------------------------------------------

TEST_F(MoxDialogTest, TriggerListsAndChannelSelections) {
  Scenario sc = EvokedScenario();
  sc.slowChannels = 20;
  // The rate grows with the channel count. In integer arithmetic 20 * 1000 / 120 is 166, which
  // makes 171 here.
  sc.rate = 4 + 20 * 1000 / 120 + 1;
  Make(sc);
  for (auto& s : link->pars.spike) s.numUnits = 0;
  link->pars.spike[0].numUnits = 2;
  link->pars.spike[2].numUnits = 1;
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 2);
  // Spike channels with 2, 0 and 1 units.
  const auto items = engine->ChanDlgItems(true);
  // A wrong count stops the test here, before the items are indexed. Labels use the channel index
  // plus one and a letter per unit, so index 2 gives DSP3a and the channel without units gives
  // nothing.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(items[0].GetString(), "DSP1a");
  EXPECT_STREQ(items[1].GetString(), "DSP1b");
  EXPECT_STREQ(items[2].GetString(), "DSP3a");
  // The third available trigger is DSP3a. Its stored value 8 fits channel index 2 times four plus
  // unit 0, so it is not a position in the list.
  EXPECT_EQ(engine->m_nAvail[2], 8);
  // Event-triggered with 20 channels: both cut to 4.
  engine->OnEventTriggered();
  EXPECT_EQ(engine->m_nSelTrigCount, 4);
  EXPECT_EQ(engine->m_nSelContCount, 4);
  EXPECT_EQ(view->Messages().back(),
            "A total of 20 continuous channels and 17 triggers are available; using first 4 continuous and first 4 "
            "trigger channels.  Click 'Continuous chans' or 'Trigger chans' buttons to change selections.");
  EXPECT_EQ(view->texts[ids::kTrigLabel], "4 event trigger chans selected");
  // Ten channels with all 17 triggers: 6 triggers with the warning.
  engine->ChanDlgItems(true);
  std::vector<int> all(17);
  // The dialog hands back positions in the list it was given, so 0 to 16 selects all 17 triggers.
  for (int i = 0; i < 17; ++i) all[size_t(i)] = i;
  engine->OnChanDlgOk(true, all);
  engine->ChanDlgItems(false);
  engine->OnChanDlgOk(false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // The limit of 64 averages applies to channels times triggers. With ten channels, 64 / 10 leaves
  // 6 triggers and 60 averages; a seventh would make 70. The triggers are cut, not the channels
  // just chosen.
  EXPECT_EQ(engine->m_nSelTrigCount, 6);
  EXPECT_EQ(view->Messages().back(),
            "Warning: a maximum of 64 triggered averages are supported - using first 6 triggers");
  EXPECT_EQ(view->texts[ids::kContLabel], "10 continuous chans selected");
  // Nothing selected counts as the first item.
  engine->OnChanDlgOk(false, {});
  EXPECT_EQ(engine->m_nSelContCount, 1);
  EXPECT_EQ(engine->m_nSelCont[0], 0);
  // One spike unit and 20 channels: 16 channels.
  for (auto& s : link->pars.spike) s.numUnits = 0;
  // The units change while connected, and OnSpikeTriggered has to build its list from the new
  // counts without another connect.
  link->pars.spike[5].numUnits = 1;
  engine->OnSpikeTriggered();
  EXPECT_EQ(engine->m_nSelTrigCount, 1);
  EXPECT_EQ(engine->m_nSelContCount, 16);
  EXPECT_TRUE(view->enabled[ids::kGlobalAvg]);
  // No unit at all: the message, and the selection stays.
  link->pars.spike[5].numUnits = 0;
  // A failed rebuild returns false and must leave both the available list and the selection from
  // the previous successful one.
  EXPECT_FALSE(engine->BuildTriggerList());
  EXPECT_EQ(engine->m_nSelTrigCount, 1);
  EXPECT_EQ(engine->m_nAvailCount, 1);
}

// The units vanish while events trigger: switching to spike triggers (the
// button, or Reset Defaults) is refused with its message and leaves the kind,
// the selection, the buttons and the labels as they were, so that a run
// averages over events and labels them so.
TEST_F(MoxDialogTest, ARefusedSwitchToSpikeTriggersKeepsTheEventSelection) {
  struct Case {
    const char* name;
    // A pointer to the engine method lets both ways of switching go through identical checks.
    void (MoxEngine::*act)();
  };
  const Case cases[] = {{"spike-triggered button", &MoxEngine::OnSpikeTriggered},
                        {"reset defaults", &MoxEngine::OnResetDefaults}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(EvokedScenario());
    engine->OnConnect();
    ASSERT_EQ(engine->State(), 2);
    engine->OnEventTriggered();
    // The selection and label are copied before the switch, since the engine and view would change
    // their own in place.
    const std::vector<int> selection(engine->m_nSelTrig, engine->m_nSelTrig + engine->m_nSelTrigCount);
    const std::string label = view->texts[ids::kTrigLabel];
    for (auto& u : link->pars.spike) u.numUnits = 0;
    ((*engine).*c.act)();
    EXPECT_EQ(view->Messages().back(), "Fatal error: no sorted units available as triggers!");
    EXPECT_EQ(engine->Settings().TrigType, 1);
    EXPECT_TRUE(view->checked[ids::kEventTriggered]);
    EXPECT_FALSE(view->checked[ids::kSpikeTriggered]);
    EXPECT_EQ(std::vector<int>(engine->m_nSelTrig, engine->m_nSelTrig + engine->m_nSelTrigCount), selection);
    EXPECT_EQ(view->texts[ids::kTrigLabel], label);
    // Comparing with the literal text too makes sure the label was right before the switch, not
    // merely unchanged.
    EXPECT_EQ(label, "4 event trigger chans selected");
    // Pressing the button in state 2 starts a run and builds the averages, so the snapshot shows
    // which trigger kind a run really uses. The second press below stops it.
    engine->OnConnect();
    AvgSnapshot a;
    ASSERT_TRUE(engine->CopyAverage(0, a));
    EXPECT_EQ(a.trigKind, 1);
    engine->OnConnect();
    // The engine goes first because it was built on the view and the link.
    engine.reset();
    view.reset();
    link.reset();
  }
}

TEST_F(MoxDialogTest, PagingAndGridClicks) {
  Scenario sc = EvokedScenario();
  sc.slowChannels = 4;
  sc.rate = 4 + 4 * 1000 / 120 + 1;
  Make(sc);
  engine->OnConnect();
  engine->OnEventTriggered();
  // 3 channels and 2 triggers, one row shown from average 2.
  engine->ChanDlgItems(true);
  engine->OnChanDlgOk(true, {0, 1});
  engine->ChanDlgItems(false);
  engine->OnChanDlgOk(false, {0, 1, 2});
  engine->OnConnect();  // start: the averages are built
  ASSERT_EQ(engine->State(), 3);
  // Three channels as rows and two triggers as columns make six averages, numbered row by row:
  // average = channel * 2 + trigger.
  ASSERT_EQ(engine->Blocks(), 6);
  engine->OnFewerRows();
  engine->OnFewerRows();
  EXPECT_EQ(engine->m_nRowsShown, 1);
  EXPECT_FALSE(view->enabled[ids::kLessChans]);
  engine->OnPageDown();
  // One visible row holds two averages, so a page down moves the first one from 0 to 2.
  EXPECT_EQ(engine->m_nFirstBlock, 2);
  EXPECT_TRUE(engine->CommandEnabled(ids::kCmdPrevChans));
  engine->OnMoreRows();
  EXPECT_EQ(engine->m_nRowsShown, 2);
  // Two rows starting at average 2 cover 2 to 5, which just fits, so the position stays.
  EXPECT_EQ(engine->m_nFirstBlock, 2);
  engine->OnMoreRows();
  EXPECT_EQ(engine->m_nRowsShown, 3);
  // Three rows need all six averages, so the first one is pulled back to 0; starting at 2 would
  // run past the end.
  EXPECT_EQ(engine->m_nFirstBlock, 0);
  EXPECT_FALSE(view->enabled[ids::kMoreChans]);
  EXPECT_FALSE(engine->CommandEnabled(ids::kCmdNextChans));
  EXPECT_FALSE(engine->CommandEnabled(ids::kCmdOptions));
  // A click in row 1, column 0 selects average 2 (channel 1, first trigger).
  engine->OnGridClick(10, 150, 400, 300);
  EXPECT_EQ(engine->m_nZoomBlock, 2);
  EXPECT_EQ(engine->StripChan(), 1);
  EXPECT_EQ(engine->StripTrig(), 0);
  // The single-average view disables paging; leaving it on the first page leaves "up" disabled.
  engine->OnGridDblClick();
  for (int id : {ids::kUp, ids::kDown, ids::kMoreChans, ids::kLessChans}) EXPECT_FALSE(view->enabled[id]);
  // In the grid this point would be row 2, column 1, which is average 5. In the single-average
  // view it must not change the selection.
  engine->OnGridClick(390, 290, 400, 300);  // only passed on
  EXPECT_EQ(engine->m_nZoomBlock, 2);
  engine->OnGridDblClick();
  EXPECT_FALSE(view->enabled[ids::kUp]);
  EXPECT_TRUE(view->enabled[ids::kLessChans]);
  // A zero-sized grid selects nothing.
  engine->OnGridClick(0, 0, 0, 0);
  EXPECT_EQ(engine->m_nZoomBlock, 2);
  engine->OnConnect();
}

TEST_F(MoxDialogTest, OptionsMoveTheGateAndResetDefaultsRebuildsSpikeTriggers) {
  Make(EvokedScenario());
  engine->OnConnect();
  MoxSettings o = engine->Settings();
  o.Gating = 2;
  engine->ApplyOptions(o);
  // Gating modes 2 and 1 both leave the gate closed until something opens it; mode 0 opens it at
  // once.
  EXPECT_FALSE(engine->m_bGateOpen);
  o.Gating = 1;
  engine->ApplyOptions(o);
  EXPECT_FALSE(engine->m_bGateOpen);
  o.Gating = 0;
  o.RefreshSpeed = 0;
  engine->ApplyOptions(o);
  EXPECT_TRUE(engine->m_bGateOpen);
  // This scenario polls every 20 ms, so speed 0 gives a divider of 5.
  EXPECT_EQ(engine->m_nEveryN, 100 / 20);
  engine->OnEventTriggered();
  EXPECT_EQ(engine->m_nAvailCount, 17);
  // Going from 17 event triggers to one sorted unit shows that the trigger list is rebuilt along
  // with the settings. The time field and the refresh divider, 5 until now, have to follow too.
  engine->OnResetDefaults();
  EXPECT_EQ(engine->Settings(), MoxSettings());
  EXPECT_EQ(engine->m_nAvailCount, 1);  // the one sorted unit
  EXPECT_EQ(view->texts[ids::kPreTime], "100");
  EXPECT_EQ(engine->m_nEveryN, 1);
}

}  // namespace
}  // namespace quilex::mox::testing
