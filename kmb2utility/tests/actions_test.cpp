// The eleven actions of the tests dialog, driven as the dialog drives them:
// each passes on a healthy simulated link and fails with its message against
// the matching fault; and a scripted session's report equals the golden text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <kmb2utility/basiccmds.h>
#include <platform/testing/language.h>
#include "kmb2_fixture.h"

using namespace kmb2test;
using quilex::nisim::Config;
namespace fld = quilex::kmb2::field;

namespace {

// The folder the test leaves its pictures and reports in (one per language run).
std::string OutDir() {
  // create_directories accepts a folder that already exists, so a caller may ask for the path at
  // any time.
  const std::string dir = quilex::testing::OutputDir(KMB2_ACTUAL_DIR);
  std::filesystem::create_directories(dir);
  return dir;
}

// Takes the dialog's place and keeps the last value sent to each control, so a test sees the final
// state; only runningCalls keeps the whole sequence. Reading an id that was never set adds a zero
// or empty entry to the map instead of failing.
class RecordingUi : public CBasicCmdsUi {
 public:
  void ShowResult(int field, Look look) override { looks[field] = look; }
  void SetFieldText(int id, const CString& text) override { texts[id] = text.str(); }
  void EnableControl(int id, BOOL enable) override { enabled[id] = enable != FALSE; }
  void SelectComboItem(int id, int index) override { combos[id] = index; }
  void SetProgressPos(UINT percent) override { progress = percent; }
  void ActionRunning(BOOL running) override { runningCalls.push_back(running != FALSE); }
  std::map<int, Look> looks;
  std::map<int, std::string> texts;
  std::map<int, bool> enabled;
  std::map<int, int> combos;
  UINT progress = 0;
  std::vector<bool> runningCalls;
};

// Drives CBasicCmds against the simulated link of the base fixture. Results are read from three
// sides: the controls in ui_, the report text and message boxes, and the commands that reached the
// simulator.
class Kmb2Actions : public Kmb2Test {
 protected:
  void SetUp() override {
    Kmb2Test::SetUp();
    Fresh();
  }
  void Fresh() {
    tests_ = std::make_unique<CBasicCmds>();
    // Cleared by assignment, so the object keeps its address for the pointer given to SetUi next.
    // ResetFields comes last, when both the controls and the log are attached.
    ui_ = RecordingUi();
    tests_->SetUi(&ui_);
    tests_->SetReportLog(&log_);
    tests_->ResetFields();
  }
  // Selects and executes in two steps, as the dialog does. The selection stays in the object
  // afterwards, which matters to a test that starts an action from inside another.
  BOOL Run(int action, int device = 0) {
    tests_->SelectAction(action);
    return tests_->Execute(device);
  }
  // Device found, board in its power-up state, ports initialised (which
  // resets the link and takes over its boards and modules); records cleared.
  void Ready() {
    tests_->DetectDevice();
    // A failed ASSERT returns from Ready alone; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(Run(CBasicCmds::ACTION_POWERUP));
    ASSERT_TRUE(Run(CBasicCmds::ACTION_INITIALIZE));
    // Cleared after the setup actions, so that lines, boxes and commands found later come from the
    // test's own action. Expectations such as an empty command list depend on this, since
    // initializing sends a command itself.
    ClearRecords();
    RestartClock();
  }
  bool ReportHas(const std::string& text) const { return report().find(text) != std::string::npos; }
  bool BoxSaid(const std::string& text) const {
    for (auto& b : boxes_)
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<CBasicCmds> tests_;
  RecordingUi ui_;
};

TEST_F(Kmb2Actions, InitializeFindsTheBoardsThroughTheReset) {
  tests_->DetectDevice();
  EXPECT_EQ(tests_->m_nDevice, 1);
  EXPECT_EQ(ui_.combos[fld::kDevice], 0);
  EXPECT_TRUE(Run(CBasicCmds::ACTION_INITIALIZE));
  EXPECT_EQ(tests_->m_nBoards, 2);
  EXPECT_EQ(tests_->m_nLastModules, 2);
  // The boards combo starts at 0 boards, so its index equals the count. The modules combo holds
  // "2" and "4", so 2 modules are index 0.
  EXPECT_EQ(ui_.combos[fld::kBoards], 2);
  EXPECT_EQ(ui_.combos[fld::kModules], 0);
  EXPECT_EQ(ui_.texts[fld::kStartModule], "1");
  // The first board counts four modules and the last one two, so the range ends at 4 + 2 = 6.
  EXPECT_EQ(ui_.texts[fld::kEndModule], "6");
  EXPECT_EQ(ui_.looks[fld::kResultInitialize], CBasicCmdsUi::LOOK_PASSED);
  EXPECT_EQ(ui_.looks[fld::kResultReset], CBasicCmdsUi::LOOK_PASSED);
  EXPECT_EQ(ui_.looks[fld::kResultDetect], CBasicCmdsUi::LOOK_PASSED);
  // One command word is all the link sees, although initialize, reset and detect are each marked
  // as passed: the board count needs no command of its own.
  EXPECT_EQ(sim().commands(), (std::vector<std::vector<uint16_t>>{{0xA2}}));
  EXPECT_TRUE(ui_.enabled[fld::kExecute]);
  EXPECT_TRUE(ui_.enabled[fld::kClose]);
  // Exactly one start and one end are signalled, in this order, so the dialog is not left in its
  // running state.
  EXPECT_EQ(ui_.runningCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Kmb2Actions, DeviceSearchFindsTheSecondBoardKind) {
  // typeCode is indexed by device number. With device 1 gone the search must go on to device 3,
  // which is combo index 2, one less than its number.
  cfg().typeCode[1] = 0;
  cfg().typeCode[3] = 215;
  tests_->DetectDevice();
  EXPECT_EQ(tests_->m_nDevice, 3);
  EXPECT_EQ(ui_.combos[fld::kDevice], 2);
  // Compares the entire report, not a part of it, so any additional line fails here too.
  EXPECT_EQ(report(), " 09:26:53 - National Instrument Device ID for DAQ board has been set to Device 3. \n");

  // A new object forgets device 3; with its type code cleared as well, the search ends with device
  // 0 and combo index -1, which stands for no selection.
  Fresh();
  cfg().typeCode[3] = 0;
  ClearRecords();
  tests_->DetectDevice();
  EXPECT_EQ(tests_->m_nDevice, 0);
  EXPECT_EQ(ui_.combos[fld::kDevice], -1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(ReportHas("Appears there is no PCI-DIO-32HS or PXI-6533 card in system! \n"));
}

// One row of the table below. The return value and the look are separate expectations, because
// they can differ: with the DMA channel taken, Initialize returns FALSE while its field shows
// LOOK_PASSED.
struct ActionCase {
  const char* name;
  int action;
  std::function<void(Config&, CBasicCmds&)> fault;  // nullptr: the healthy link
  bool passes;
  // Zero means that the action has no result field, as for the version rows, and the look is then
  // not checked.
  int field;
  CBasicCmdsUi::Look look;
  std::string reportText;  // a line the report must hold
};

// Every action on the healthy link and against the faults it can meet.
TEST_F(Kmb2Actions, EachActionPassesOrFailsWithItsMessage) {
  // The loop calls fault without testing it, so healthy rows need this lambda that does nothing;
  // an empty std::function would throw when called.
  auto none = [](Config&, CBasicCmds&) {};
  const ActionCase cases[] = {
      {"power-up", 3, none, true, fld::kResultPowerUp, CBasicCmdsUi::LOOK_PASSED,
       "Natonal Instrument Board has been placed into its default power-up state\n"},
      {"power-up refused", 3, [](Config& c, CBasicCmds&) { c.initBoardsStatus = -10001; }, false, fld::kResultPowerUp,
       CBasicCmdsUi::LOOK_FAILED, "NI DAQ Board could not be placed into its default power-up state!\n"},
      {"initialize, no +5V", 1, [](Config& c, CBasicCmds& t) { t.GetPort()->Unconfigure(TRUE), c.fiveVolt = false; },
       false, fld::kResultInitialize, CBasicCmdsUi::LOOK_FAILED,
       "Cannot sense +5V from KMB2. NI DAQ board port for sensing +5V was initialized correctly. \n\tCheck the KMB2 "
       "Cable connection and that power is on for ZAQ.\n"},
      {"initialize, DMA channel taken", 1,
       [](Config& c, CBasicCmds& t) { t.GetPort()->Unconfigure(TRUE), c.blockOutStatus = -10455; }, false,
       fld::kResultInitialize, CBasicCmdsUi::LOOK_PASSED,
       "DMA channel not available for NI Board. Must power down and reboot computer to release DMA channel.\n"},
      {"initialize, link already talking", 1,
       [](Config& c, CBasicCmds& t) { t.GetPort()->Unconfigure(TRUE), c.garbageWords = 3; }, false,
       fld::kResultInitialize, CBasicCmdsUi::LOOK_FAILED,
       "Encountered interface errors that preclude using NI DAQ ports so NI DAQ board is being shutdown.\n"},
      {"initialize again", 1, none, true, fld::kResultInitialize, CBasicCmdsUi::LOOK_PASSED,
       "NI DAQ Board is already Initialized"},
      {"unconfigure", 2, none, true, fld::kResultUnconfigure, CBasicCmdsUi::LOOK_PASSED,
       "After shutdown, should run Set Board to Power-Up State before running any other selection!\n"},
      {"reset", 4, none, true, fld::kResultReset, CBasicCmdsUi::LOOK_PASSED, "Reset Command started\n"},
      {"reset, no reply", 4, [](Config& c, CBasicCmds&) { c.noReply = true; }, false, fld::kResultReset,
       CBasicCmdsUi::LOOK_FAILED, "No Response at all from KMB2.\n"},
      // Words that keep coming are reported, and the reset is sent all the same.
      {"reset, garbage", 4, [](Config& c, CBasicCmds&) { c.garbagePerCheck = 1; }, true, fld::kResultReset,
       CBasicCmdsUi::LOOK_PASSED,
       " ERROR: Cannot clear NI DAq input command buffer, probably due to garbage.  Set NI_DAQ to Power Up State and "
       "retry. \n"},
      {"echo", 5, [](Config&, CBasicCmds& t) { t.OnEchoAddressChanged("1A2B3"), t.OnEchoDataChanged("BEEF"); }, true,
       fld::kResultEcho, CBasicCmdsUi::LOOK_PASSED, "Echo test started\n"},
      {"echo, corrupted", 5,
       [](Config& c, CBasicCmds& t) {
         // The simulator flips bit 8 of the echoed word: 0xBEEF ^ 0x0100 = 0xBFEF, the value the
         // expected message quotes as read.
         c.echoXor = 0x0100, t.OnEchoAddressChanged("1A2B3"), t.OnEchoDataChanged("BEEF");
       },
       false, fld::kResultEcho, CBasicCmdsUi::LOOK_FAILED,
       "Expected = 0xbeef but read 0xbfef \n from address 0x0001a2b3\n"},
      {"echo, wrong marker", 5, [](Config& c, CBasicCmds&) { c.marker = 0x7987; }, false, fld::kResultEcho,
       CBasicCmdsUi::LOOK_FAILED, "Response Msg type 0x2 - Expected word  0x7986 - Received Value was 0x7987\n"},
      {"data bus", 6, none, true, fld::kResultDataBus, CBasicCmdsUi::LOOK_PASSED,
       "Data Bus Test completed successfully\n"},
      {"data bus, open line", 6, [](Config& c, CBasicCmds&) { c.openDataLine = 3; }, false, fld::kResultDataBus,
       CBasicCmdsUi::LOOK_FAILED, "Data Bus Failure: Wrote 0x0008 and read 0x0000 at fixed address 0x0000.\n"},
      {"address bus", 7, [](Config&, CBasicCmds& t) { t.m_nEndModule = 2; }, true, fld::kResultAddressBus,
       CBasicCmdsUi::LOOK_PASSED, "Address Bus Test completed successfully\n"},
      {"address bus, stuck high", 7, [](Config& c, CBasicCmds&) { c.stuckHighAddressLine = 3; }, false,
       fld::kResultAddressBus, CBasicCmdsUi::LOOK_FAILED,
       "Address Bus Failure: Failure - Check for address bits stuck active high\n"},
      {"address bus, shorted", 7,
       [](Config& c, CBasicCmds&) { c.shortedAddressLines[0] = 1, c.shortedAddressLines[1] = 9; }, false,
       fld::kResultAddressBus, CBasicCmdsUi::LOOK_FAILED,
       "Address Bus Failure: Failure - Check for address bits shorted \n"},
      {"address bus, dead link", 7, [](Config& c, CBasicCmds&) { c.deadAfterCommands = 40; }, false,
       fld::kResultAddressBus, CBasicCmdsUi::LOOK_FAILED,
       "Address Bus Failure: Could not complete a write or read operation!\n"},
      {"memory devices", 8, [](Config&, CBasicCmds& t) { t.m_nStartModule = 2, t.m_nEndModule = 2; }, true,
       fld::kResultDevices, CBasicCmdsUi::LOOK_PASSED, "Successfully completed testing of module 2.\n"},
      {"memory devices, bad cell", 8,
       [](Config& c, CBasicCmds& t) { c.badCells = {0x2345}, t.m_nStartModule = 2, t.m_nEndModule = 2; }, false,
       fld::kResultDevices, CBasicCmdsUi::LOOK_FAILED, "FAILURE: module 2.\n"},
      {"detect", 9, none, true, fld::kResultDetect, CBasicCmdsUi::LOOK_PASSED,
       " The detected number of DSP Boards present is 2 with 2 modules on last board\n"},
      {"detect, odd count", 9, [](Config& c, CBasicCmds&) { c.countOverride = 5; }, false, fld::kResultDetect,
       CBasicCmdsUi::LOOK_FAILED,
       " Cannot detect the correct number of DSP modules, set manually in dialog. Probable memory error.\n"},
      {"version, older firmware", 10,
       [](Config& c, CBasicCmds&) { c.firmware = quilex::nisim::Firmware::Older, c.version[0] = 1, c.version[1] = 5; },
       true, 0, CBasicCmdsUi::LOOK_PLAIN, "KMB2 Firmware Version is: 1.005\n"},
      {"version, none reported", 10, [](Config& c, CBasicCmds&) { c.firmware = quilex::nisim::Firmware::Silent; },
       false, 0, CBasicCmdsUi::LOOK_PLAIN,
       "No reported Version. KMB2 firmware Version 1.0 does not report its version.\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: the simulator is reset first, because Ready must succeed and would meet
    // the previous row's fault. The row's own fault comes after Ready, so that it hits only the
    // action under test.
    sim().Reset();
    Fresh();
    Ready();
    c.fault(cfg(), *tests_);
    EXPECT_EQ(Run(c.action) != FALSE, c.passes);
    if (c.field) {
      EXPECT_EQ(ui_.looks[c.field], c.look);
    }
    EXPECT_TRUE(ReportHas(c.reportText)) << report();
    std::string summary =
        c.passes ? "Requested action completed successfully\n" : "Requested action was NOT successful\n";
    // The leading " - " is the end of the time stamp, so this matches the summary only as a
    // stamped line.
    EXPECT_TRUE(ReportHas(" - " + summary)) << report();
    // Holds in both directions: a failure must raise the box and a success must not.
    EXPECT_EQ(BoxSaid("Requested action was NOT successful"), !c.passes);
  }
}

TEST_F(Kmb2Actions, VersionIsShownInItsField) {
  Ready();
  EXPECT_TRUE(Run(CBasicCmds::ACTION_VERSION));
  // This version has three parts, while the older firmware row above turns the words 1 and 5 into
  // the two-part 1.005.
  EXPECT_EQ(ui_.texts[fld::kVersion], "1.2.10");
}

TEST_F(Kmb2Actions, ActionsRefuseUnconfiguredPortsAndBadValues) {
  // Unconfigured ports: the Unconfigure action itself still succeeds.
  tests_->DetectDevice();
  EXPECT_TRUE(Run(CBasicCmds::ACTION_UNCONFIGURE));
  EXPECT_EQ(ui_.looks[fld::kResultUnconfigure], CBasicCmdsUi::LOOK_PASSED);
  // Shutting the ports down takes back the earlier Initialize result, so its field returns to
  // plain.
  EXPECT_EQ(ui_.looks[fld::kResultInitialize], CBasicCmdsUi::LOOK_PLAIN);
  EXPECT_FALSE(Run(CBasicCmds::ACTION_RESET));
  EXPECT_TRUE(
      ReportHas("National Instrument Board ports for KMB2 operation are not presently initialized. Request "
                "cannot be performed.\n"));

  Ready();
  // Five boards is out of range. The data bus test must notice this before it sends anything,
  // hence the empty command list below.
  tests_->OnBoardsSelected(5);
  EXPECT_FALSE(Run(CBasicCmds::ACTION_DATA_BUS));
  EXPECT_TRUE(ReportHas("Number DSP Boards present or DSP Modules Present on Last DSP Board has incorrect value."));
  EXPECT_TRUE(sim().commands().empty());
  EXPECT_TRUE(Run(CBasicCmds::ACTION_DETECT));  // needs no values

  ClearRecords();
  EXPECT_FALSE(Run(CBasicCmds::ACTION_NONE));
  EXPECT_TRUE(ReportHas("No actions specified\n"));
  // -2 is also what ValidateComboChoice returns for text that differs from an item only in case,
  // so Execute has to refuse it.
  EXPECT_FALSE(Run(CBasicCmds::ACTION_DETECT, -2));
  EXPECT_TRUE(ReportHas("Error: Device ID is not valid. Please re-enter Device ID\n"));
}

// A loop over an empty range would test nothing and find no error, so such a range must count as a
// failure. The pairs cover an end of 0, an end before the start, and an end past the six modules
// that Ready finds.
TEST_F(Kmb2Actions, EmptyModuleRangeIsRefusedNotPassed) {
  Ready();
  struct Range {
    int start, end;
  } ranges[] = {{2, 0}, {3, 2}, {1, 7}};
  for (auto r : ranges) {
    // Labels the range by its two digits: start 3 and end 2 show as 32.
    SCOPED_TRACE(r.start * 10 + r.end);
    // The members are set directly because OnStartModuleChanged and OnEndModuleChanged would
    // correct such values.
    tests_->m_nStartModule = r.start;
    tests_->m_nEndModule = r.end;
    for (int action : {CBasicCmds::ACTION_ADDRESS_BUS, CBasicCmds::ACTION_DEVICES}) {
      // Cleared for each action, otherwise the message of the previous round would satisfy the
      // check.
      ClearRecords();
      EXPECT_FALSE(Run(action));
      EXPECT_TRUE(sim().commands().empty());
      EXPECT_TRUE(ReportHas("Test cannot and will not be performed.\n"));
    }
  }
}

TEST_F(Kmb2Actions, AbortDuringTheMemoryDevicesTest) {
  Ready();
  int pumps = 0;
  onPump_ = [&] {
    // Abort arrives from inside the running action, through the pump, as a click would. The
    // equality makes it happen once, at the 3000th pump.
    if (++pumps == 3000) tests_->Abort();
  };
  EXPECT_FALSE(Run(CBasicCmds::ACTION_DEVICES));
  // An aborted test has neither passed nor failed, so its field keeps the running look although
  // Execute returns FALSE.
  EXPECT_EQ(ui_.looks[fld::kResultDevices], CBasicCmdsUi::LOOK_RUNNING);
  EXPECT_TRUE(ReportHas("Memory Device Failure: Test aborted by user.\n"));
  // The last digit of the seconds is left open, since the test uses up some time before the abort.
  EXPECT_TRUE(ReportHas(" 09:26:5"));
  EXPECT_TRUE(ReportHas("Failure due to cancellation of test by user.\n"));
  EXPECT_FALSE(tests_->IsAborted());  // cleared at the end of Execute
  EXPECT_FALSE(ui_.enabled[fld::kAbort]);
}

TEST_F(Kmb2Actions, NoSecondActionStartsWhileOneRuns) {
  Ready();
  // -1 means that no nested attempt has returned yet. It differs from FALSE, so the check below
  // also proves that the pump really ran.
  int inner = -1;
  onPump_ = [&] {
    if (inner < 0) {
      tests_->SelectAction(CBasicCmds::ACTION_UNCONFIGURE);
      inner = tests_->Execute(0);
      // Both calls share one selection. It is put back so that the outer action, still running,
      // finds its own number there.
      tests_->SelectAction(CBasicCmds::ACTION_DATA_BUS);
    }
  };
  EXPECT_TRUE(Run(CBasicCmds::ACTION_DATA_BUS));
  EXPECT_EQ(inner, FALSE);
  // Had the nested Unconfigure run, the ports would be shut down by now, in the middle of the data
  // bus test.
  EXPECT_TRUE(tests_->GetPort()->IsInitialized());
  EXPECT_FALSE(ReportHas("Shut down of NI Board ports"));
  EXPECT_FALSE(tests_->IsActionRunning());
}

TEST_F(Kmb2Actions, ScanRunsUntilAbortThenHaltsTheLink) {
  Ready();
  onPump_ = [&] {
    // Waits until this scanned word is in the log, so the abort meets a scan that is truly under
    // way.
    if (log_.GetText().Find("\t0x5008\n") >= 0) tests_->Abort();
  };
  // Abort is the normal way to end a scan, so the action returns TRUE here, unlike the aborted
  // memory devices test.
  EXPECT_TRUE(Run(CBasicCmds::ACTION_SCAN));
  EXPECT_FALSE(sim().scanning());
  EXPECT_TRUE(ReportHas("Halting scan mode with reset command. Any lighted red LEDS on KMB2 should turn off.\n"));
  EXPECT_FALSE(ReportHas("Cannot clear NI DAq input command buffer"));
  EXPECT_GE(SleptMs(), 8000u);
  ASSERT_EQ(boxes_.size(), 1u);  // the box that starts the scan
  EXPECT_EQ(boxes_[0].text,
            "Start Scan Command started. Observe RD LED on KMB2 turn on during scan.\n Use Abort to stop scan.");

  ClearRecords();
  // Now the scan goes on in spite of the reset. The action still returns TRUE, and only the
  // message box tells the user that the input could not be cleared.
  cfg().scanIgnoresReset = true;
  onPump_ = [&] {
    if (log_.GetText().Find("\t0x5018\n") >= 0) tests_->Abort();
  };
  EXPECT_TRUE(Run(CBasicCmds::ACTION_SCAN));
  EXPECT_TRUE(
      BoxSaid(" ERROR: Cannot clear NI DAq input command buffer, probably due to scan not stopping after "
              "reset!! "));
}

TEST_F(Kmb2Actions, ModuleFields) {
  Ready();  // 2 boards, 2 modules on the last: 6 modules
  // Nine lies beyond the six modules, so the field and the member both go back to 1.
  tests_->OnStartModuleChanged("9");
  EXPECT_EQ(tests_->m_nStartModule, 1);
  EXPECT_EQ(ui_.texts[fld::kStartModule], "1");
  EXPECT_EQ(boxes_.back().text,
            "Start Module 9 entered is outside the range based upon the current values of \nthe 'DSP Board Present' "
            "and 'Last DSP Modules Present on Last DSP Board'\nThe value is being set to 1\n");
  tests_->OnStartModuleChanged("3");
  // An end below the start is raised to the start: 2 becomes 3.
  tests_->OnEndModuleChanged("2");
  EXPECT_EQ(tests_->m_nEndModule, 3);
  EXPECT_EQ(ui_.texts[fld::kEndModule], "3");
  EXPECT_EQ(boxes_.back().text,
            "2 entered for End Module is smaller than current Start Module\nThe value is being set to 3\n");
  // Seven is one past the last module and leaves the end at 3; six, the last module itself, is
  // accepted.
  tests_->OnEndModuleChanged("7");
  EXPECT_EQ(tests_->m_nEndModule, 3);
  tests_->OnEndModuleChanged("6");
  EXPECT_EQ(tests_->m_nEndModule, 6);

  tests_->OnModulesSelected(1);  // "4"
  EXPECT_EQ(tests_->m_nLastModules, 4);
  // The last board now has four modules, so the total is 4 + 4 = 8.
  EXPECT_EQ(tests_->GetPort()->GetTotalModules(), 8);
  // With no boards there is no valid range at all, so even "1" brings up a box, with a text of its
  // own.
  tests_->OnBoardsSelected(0);
  size_t before = boxes_.size();
  tests_->OnStartModuleChanged("1");
  EXPECT_EQ(boxes_.size(), before + 1);
  EXPECT_EQ(boxes_.back().text,
            "There are no modules yet. Must specify the number of DSP Modules and number Last modules first.\n");
}

TEST_F(Kmb2Actions, TypedComboText) {
  std::vector<CString> devices;
  for (const char* d : {"Device 1", "Device 2", "Device 3", "Device 4", "Device 5", "Device 6"}) devices.push_back(d);
  std::vector<CString> modules = {"2", "4"};
  struct Case {
    const char* text;
    const std::vector<CString>* items;
    // result is what the selection handlers receive: the item's index for an exact match, -2 for a
    // match apart from case, -1 for none. select is the index the combo should show.
    int result, select;
    bool dropDown, box;
  } cases[] = {
      {"Device 3", &devices, 2, 2, false, false}, {"device 3", &devices, -2, -1, false, false},
      {"Dev", &devices, -1, -1, false, false},    {"7", &devices, -1, -1, true, true},
      {"", &devices, -1, -1, false, false},       {"4", &modules, 1, 1, false, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Emptied for each case, because the size is compared with 0 or 1. Only "7" earns a box and an
    // opened list; "Dev", the beginning of an item, stays silent.
    boxes_.clear();
    COMBO_CHOICE choice = ValidateComboChoice(*c.items, c.text);
    EXPECT_EQ(choice.result, c.result);
    EXPECT_EQ(choice.select, c.select);
    EXPECT_EQ(choice.dropDown, c.dropDown);
    EXPECT_EQ(boxes_.size(), c.box ? 1u : 0u);
  }
  // Typing "4" into the modules combo sets 4 modules, as selecting it does.
  tests_->OnModulesSelected(ValidateComboChoice(modules, "4").result);
  EXPECT_EQ(tests_->m_nLastModules, 4);
  tests_->OnDeviceEdited(ValidateComboChoice(devices, "device 3").result);
  // The -2 of "device 3" selects nothing, so the device remains 0.
  EXPECT_EQ(tests_->m_nDevice, 0);
}

TEST_F(Kmb2Actions, TypedNumbers) {
  struct Case {
    const char* text;
    DWORD address, data;
  } cases[] = {
      {"1A2B3", 0x1A2B3, 0xA2B3}, {"0x00010", 0x10, 0x10}, {"ZZZ", 0, 0}, {"FFFFFFF", 0xFFFFFFF, 0xFFFF}, {"-1", 0, 0},
      {"10000", 0x10000, 0}};
  // Each text goes to both handlers. The address keeps all its bits while the data keep the low
  // 16: 1A2B3 gives 0x1A2B3 and 0xA2B3, and 10000 gives data 0. Text that is no hex number, and
  // "-1", give 0.
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    tests_->OnEchoAddressChanged(c.text);
    tests_->OnEchoDataChanged(c.text);
    EXPECT_EQ(tests_->m_nEchoAddress, c.address);
    EXPECT_EQ(tests_->m_nEchoData, c.data);  // 16 bits, as the echo sends it
  }
  // Needed only from here on: a start module is checked against the number of modules, which is
  // known after initializing.
  Ready();
  for (const char* text : {"0", "99", "-3", "abc"}) {
    SCOPED_TRACE(text);
    tests_->OnStartModuleChanged(text);
    EXPECT_EQ(tests_->m_nStartModule, 1);
  }
}

TEST_F(Kmb2Actions, CloseLeavesTheBoardInItsPowerUpState) {
  Ready();
  tests_->CloseTests();
  EXPECT_TRUE(sim().powerUpState());
  EXPECT_EQ(tests_->GetPort()->GetState(), 4);
  // What Initialize found is dropped on closing, so the count returns to 0 and its field to plain.
  EXPECT_EQ(tests_->m_nBoards, 0);
  EXPECT_EQ(ui_.looks[fld::kResultInitialize], CBasicCmdsUi::LOOK_PLAIN);
}

// A scripted session under the virtual clock; the report is compared with
// the golden text beside this test.
TEST_F(Kmb2Actions, SessionReportMatchesTheGoldenText) {
  // Ready is not used here, because it clears the records and the golden text begins with the
  // device search.
  tests_->DetectDevice();
  tests_->SetVerbose(TRUE);
  Run(CBasicCmds::ACTION_POWERUP);
  Run(CBasicCmds::ACTION_INITIALIZE);
  // Verbose covers only the first two actions, so the golden text holds both the long and the
  // short form of the report.
  tests_->SetVerbose(FALSE);
  Run(CBasicCmds::ACTION_VERSION);
  Run(CBasicCmds::ACTION_DETECT);
  tests_->OnEchoAddressChanged("12345");
  tests_->OnEchoDataChanged("A5A5");
  Run(CBasicCmds::ACTION_ECHO);
  Run(CBasicCmds::ACTION_DATA_BUS);
  tests_->OnStartModuleChanged("2");
  tests_->OnEndModuleChanged("2");
  Run(CBasicCmds::ACTION_ADDRESS_BUS);
  Run(CBasicCmds::ACTION_DEVICES);
  // The same action passed a few steps earlier, so the report shows it once healthy and once with
  // the top data line open.
  cfg().openDataLine = 15;
  Run(CBasicCmds::ACTION_DATA_BUS);
  cfg().firmware = quilex::nisim::Firmware::Silent;  // two replies waited for in vain: 1.1 s
  Run(CBasicCmds::ACTION_VERSION);
  Run(CBasicCmds::ACTION_UNCONFIGURE);

  // Read as binary, so that line ends are compared byte for byte. A file that cannot be opened
  // leaves the golden text empty, and the comparison then fails.
  std::ifstream f(KMB2_GOLDEN_DIR "/session_report.txt", std::ios::binary);
  std::stringstream golden;
  golden << f.rdbuf();
  // The report is saved before the expectation, so a mismatch leaves a file that can be compared
  // with the golden one.
  if (report() != golden.str()) {
    std::ofstream actual(OutDir() + "/session_report.actual.txt", std::ios::binary);
    actual << report();
  }
  EXPECT_EQ(report(), golden.str());
}

}  // namespace
