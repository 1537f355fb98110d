// The driver-facing layer: loading, configuring and releasing the board's
// groups, sending command words and reading the circular input buffer.
#include <gtest/gtest.h>

#include <platform/process.h>

#include "kmb2_fixture.h"

using namespace kmb2test;
using quilex::nisim::Config;

namespace {

// Runs CDaqCommandPort against a simulated driver and compares return values, port state, report
// text, message boxes and the recorded driver calls. GetState gives 0 when a module could not be
// loaded, 1 when the modules are loaded but the groups are not configured, and 3 once both groups
// are set up. A test either builds a port, gives it a log and device number and calls
// InitializePorts, or takes an initialized one from ReadyPort. Faults go in through cfg(); those
// aimed at a later step are set after ReadyPort, so that initialization does not meet them. Group
// 1 sends commands and group 2 receives input.
class Kmb2Ports : public Kmb2Test {};

TEST_F(Kmb2Ports, InitializeConfiguresBothGroupsAndReportsEachStep) {
  log_.SetVerbose(TRUE);
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  EXPECT_EQ(port.GetState(), 1);
  EXPECT_TRUE(port.InitializePorts());
  EXPECT_EQ(port.GetState(), 3);
  EXPECT_TRUE(port.IsInitialized());
  EXPECT_EQ(sim().groupConfigured(1), 2);
  EXPECT_EQ(sim().groupConfigured(2), 2);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(report(),
            "\tInput command ports are initialized for KMB2 operation.\n"
            "\tOutput sample data ports are initialized for KMB2 operation.\n"
            " 09:26:53 - NI DAQ Board ports should now be Initialized for KMB2 operation. Reset will now be run.\n"
            "\tInput Port buffer is now empty.\n");
  // The order is part of the contract: the line check comes first, then the command group, then
  // the input group with its device info and double buffering, and last the two checks that clear
  // the input. The blanks around Set_DAQ_Device_Info are compared literally; the release path
  // passes the same name without them, which tells the two apart.
  std::vector<std::string> expected = {
      "DIGLineConfig",   "DIGInLine",       "NIDAQMakeBuffer", "DIG_Grp_Config",        "DIG_Grp_Mode",
      "NIDAQMakeBuffer", "DIG_Grp_Config",  "DIG_Grp_Mode",    " Set_DAQ_Device_Info ", " Set_DAQ_Device_Info ",
      "DIG_DB_Config",   "DIG_Block_Check", "DIG_Block_Check"};
  EXPECT_EQ(HandlerNames(), expected);
}

TEST_F(Kmb2Ports, VerboseLinesAreLeftOutWhenVerboseIsOff) {
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  ASSERT_TRUE(port.InitializePorts());
  // The three tabbed lines of the verbose run carry no time stamp and are dropped here; the
  // stamped line stays whatever the verbose setting.
  EXPECT_EQ(report(),
            " 09:26:53 - NI DAQ Board ports should now be Initialized for KMB2 operation. Reset will now be run.\n");
}

// Every configuration failure reports its text once, shows it once and
// leaves the board released (state 1), never half configured.
TEST_F(Kmb2Ports, ConfigurationFailuresReportTheirCodeAndReleaseTheBoard) {
  // The code is not returned by InitializePorts, which only fails; it selects the expected text
  // through GetErrorText. The same call can lead to different codes: -10413 from configuring group
  // 1 gives 3, while -10001 gives 4. A failure to configure group 2 is not in this table because
  // it shows two boxes, and the loop requires exactly one.
  struct Case {
    const char* name;
    std::function<void(Config&)> fault;
    int code;
  } cases[] = {
      {"no +5V", [](Config& c) { c.fiveVolt = false; }, 1},
      {"line config", [](Config& c) { c.lineConfigStatus = -10001; }, 2},
      {"line read", [](Config& c) { c.inLineStatus = -10001; }, 2},
      {"command buffer, groups", [](Config& c) { c.makeCommandBufferStatus = -10413; }, 3},
      {"command group, groups", [](Config& c) { c.grpConfigStatus[1] = -10413; }, 3},
      {"command group, other", [](Config& c) { c.grpConfigStatus[1] = -10001; }, 4},
      {"command mode", [](Config& c) { c.grpModeStatus[1] = -10001; }, 5},
      {"input mode", [](Config& c) { c.grpModeStatus[2] = -10001; }, 2},
      {"input info", [](Config& c) { c.setInfoStatus = -10001; }, 2},
      {"input double buffer", [](Config& c) { c.dbConfigStatus = -10001; }, 2},
      {"input block", [](Config& c) { c.blockInStatus = -10001; }, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting before the fault is set keeps a fault from leaking into the next case: with +5V
    // still missing, the line config case would stop at code 1 instead of 2.
    sim().Reset();
    c.fault(cfg());
    // The log and the box list belong to the fixture and outlive the port of one case, so without
    // this the second case would find two report lines and two boxes.
    ClearRecords();
    CDaqCommandPort port;
    port.SetReportLog(&log_);
    port.SetDeviceNumber(1);
    EXPECT_FALSE(port.InitializePorts());
    EXPECT_EQ(port.GetState(), 1);
    std::string text = CDaqCommandPort::GetErrorText(c.code).str();
    EXPECT_EQ(report(), " 09:26:53 - " + text + "\n");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, text);
    // Both groups must be released even when the fault comes late: in the input block case the
    // command group was already configured.
    EXPECT_EQ(sim().groupConfigured(1), 0);
    EXPECT_EQ(sim().groupConfigured(2), 0);
  }
}

TEST_F(Kmb2Ports, InputGroupThatCannotBeSetUpNamesTheDeviceNumber) {
  cfg().grpConfigStatus[2] = -10001;
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  EXPECT_FALSE(port.InitializePorts());
  ASSERT_EQ(boxes_.size(), 2u);
  // The device number hint comes before the general input port text, so the order of the two boxes
  // matters.
  EXPECT_EQ(boxes_[0].text, "The Device Number for the PCI-DIO-32HS DAQ board may be incorrect");
  EXPECT_EQ(boxes_[1].text, "NI Board input port could not be configured.");
}

TEST_F(Kmb2Ports, FailedInputSetUpIsReportedOnceMoreAsBlockIn) {
  cfg().dbConfigStatus = -10001;
  CDaqCommandPort port;
  port.SetDeviceNumber(1);
  port.InitializePorts();
  // Each entry pairs the status handed to the error handler with the name it was reported under.
  auto& calls = sim().errorHandlerCalls();
  auto it = std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.second == "DIG_DB_Config"; });
  ASSERT_NE(it, calls.end());
  // Guards the reads of the entry after DIG_DB_Config, which would otherwise run past the end if
  // the failure were the last thing reported.
  ASSERT_NE(it + 1, calls.end());
  EXPECT_EQ((it + 1)->second, "DIG_Block_In");
  EXPECT_EQ((it + 1)->first, -10001);
  EXPECT_EQ(calls.back().second, "Set_DAQ_Device_Info");  // the input group is released again
}

TEST_F(Kmb2Ports, MissingModuleLeavesThePortUnusableWithoutCallingTheDriver) {
  // Only nidex32.dll is made unloadable; one missing module is enough to leave the port in state
  // 0.
  quilex::SetModulePath("nidex32.dll", "/nonexistent/libnidex32.so");
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  EXPECT_EQ(port.GetState(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "NI Board will not be useable - Cannot load nidex32.dll");
  EXPECT_FALSE(port.IsUsable());
  EXPECT_FALSE(port.IsUsable());
  EXPECT_EQ(report(),
            " 09:26:53 - NI Board will not be useable - Cannot load nidex32.dll\n"
            " 09:26:53 - NI Board will not be useable - Cannot load nidex32.dll\n");
  EXPECT_FALSE(port.InitializePorts());
  EXPECT_FALSE(port.SetPowerUpState());
  // Sending on an unloaded port gives 8, the same code as a general driver failure, but without
  // reaching the driver, as the empty call list shows.
  EXPECT_EQ(port.SendCommand(KMB2_RESET), 8);
  EXPECT_TRUE(sim().calls().empty());
}

TEST_F(Kmb2Ports, DriverLackingAnEntryPointIsRefusedAtLoading) {
  quilex::SetModulePath("nidaq32.dll", KMB2_NIDAQ32_PARTIAL_PATH);
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  EXPECT_EQ(port.GetState(), 0);
  // The load error names both the entry point and the module, so a driver that loads but is
  // incomplete can be told from one that is absent.
  EXPECT_EQ(port.GetLoadError().str(), "NI Board will not be useable - Cannot find DIG_Block_Out in nidaq32.dll");
  EXPECT_FALSE(port.InitializePorts());
  EXPECT_EQ(port.SendCommand(KMB2_IDLE), 8);
  EXPECT_TRUE(sim().calls().empty());
}

TEST_F(Kmb2Ports, SendWordsErrorCodes) {
  // Codes 6 and 7 come back without a box, while 8 shows one. A stalled transfer is given up after
  // 110 ms of waiting; a failing status ends the send at once, with no sleep.
  struct Case {
    const char* name;
    std::function<void(Config&)> fault;
    int code;
    DWORD sleptMs;
    size_t boxes;
  } cases[] = {
      {"sent", [](Config&) {}, 0, 0, 0},
      {"sent in steps", [](Config& c) { c.outStep = 1; }, 0, 0, 0},
      {"stalled", [](Config& c) { c.stalledOutput = true; }, 8, 110, 1},
      {"no DMA channel", [](Config& c) { c.blockOutStatus = -10455; }, 6, 0, 0},
      {"DMA in use", [](Config& c) { c.outCheckStatus = -10609; }, 7, 0, 0},
      {"other driver failure", [](Config& c) { c.outCheckStatus = -10001; }, 8, 0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim().Reset();
    // The port is made ready before the fault is set, because initialization also uses
    // DIG_Block_Check and would otherwise fail before SendCommand is tried.
    auto port = ReadyPort();
    c.fault(cfg());
    EXPECT_EQ(port->SendCommand(KMB2_IDLE), c.code);
    EXPECT_EQ(SleptMs(), c.sleptMs);
    ASSERT_EQ(boxes_.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes_[0].text, "Could not output command to KMB2, check cable and power.");
    }
  }
}

TEST_F(Kmb2Ports, ReadsTheCircularBufferInArrivalOrderAcrossItsEnd) {
  auto port = ReadyPort();
  std::vector<uint16_t> words;
  // Fill to just before the end of the buffer and read it all.
  for (int i = 0; i < 10235; ++i) words.push_back(uint16_t(i));
  sim().QueueInput(words);
  WORD w;
  for (int i = 0; i < 10235; ++i) {
    // ASSERT stops at the first missing word instead of reporting thousands of follow-on failures.
    // The counter stays below 65536, so each value is unique and a skipped or repeated word shows
    // up.
    ASSERT_TRUE(port->ReadWord(&w));
    ASSERT_EQ(w, uint16_t(i));
  }
  // Once the reader has caught up with the driver, ReadWord returns FALSE rather than handing out
  // old buffer contents.
  EXPECT_FALSE(port->ReadWord(&w));
  // Ten more words cross index 10239 -> 0: three are read, then the other seven.
  sim().QueueInput({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(port->ReadWord(&w));
    EXPECT_EQ(w, i);
  }
  EXPECT_TRUE(port->DrainInput());
}

TEST_F(Kmb2Ports, ReadWordsGivesAtMostTheRequestedCount) {
  // Straight on the input group: ten words waiting, three asked for, then seven.
  auto input = std::make_unique<CDaqSampleDataPort>();
  HMODULE daq = LoadLibraryA("nidaq32.dll");
  HMODULE dex = LoadLibraryA("nidex32.dll");
  // The error handler lives in nidex32.dll and the block check in nidaq32.dll, so the input group
  // needs both modules loaded and both pointers resolved before InitializePort.
  auto handler = (PFN_NIDAQErrorHandler)GetProcAddress(dex, "NIDAQErrorHandler");
  auto check = (PFN_DIG_Block_Check)GetProcAddress(daq, "DIG_Block_Check");
  ASSERT_TRUE(input->InitializePort(daq, dex, 1, handler, check));
  input->SyncMark(FALSE);
  sim().QueueInput({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  WORD out[16] = {};
  // Three of the ten words are taken, 10 to 12, which leaves seven; the next read therefore starts
  // at 13. Asking for 16 then returns just the seven that are there, ending at 19.
  ASSERT_EQ(input->ReadWords(out, 3), 3u);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[2], 12);
  EXPECT_EQ(input->GetAvailable(), 7u);
  ASSERT_EQ(input->ReadWords(out, 16), 7u);
  EXPECT_EQ(out[0], 13);
  EXPECT_EQ(out[6], 19);
  // ClearPort is handed both module handles, so it has to run before they are freed.
  input->ClearPort(daq, dex);
  FreeLibrary(dex);
  FreeLibrary(daq);
}

TEST_F(Kmb2Ports, InitializeWhenReadyConfiguresNothingAndClearsInputAgain) {
  auto port = ReadyPort();
  EXPECT_TRUE(port->InitializePorts());
  // ReadyPort leaves the records empty, so these counts cover only the second InitializePorts: no
  // group is configured again, and the two block checks come from clearing the input.
  EXPECT_EQ(sim().CountCalls("DIG_Grp_Config"), 0);
  EXPECT_EQ(sim().CountCalls("DIG_Block_Check"), 2);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(boxes_[0].error);
  EXPECT_NE(report().find("NI DAQ Board is already Initialized, must Unconfigure or Set to Powerup State before "
                          "re-initialization allowed.\n"),
            std::string::npos);
}

TEST_F(Kmb2Ports, WordsArrivingWhileClearingShutTheBoardDown) {
  // The groups themselves configure without error here; it is the input that will not stay empty.
  // That is why the report first announces the initialized ports, and InitializePorts still fails
  // and goes back to state 1.
  cfg().garbageWords = 3;
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  EXPECT_FALSE(port.InitializePorts());
  EXPECT_EQ(port.GetState(), 1);
  EXPECT_EQ(report(),
            " 09:26:53 - NI DAQ Board ports should now be Initialized for KMB2 operation. Reset will now be run.\n"
            " 09:26:53 - Cannot clear NI-DAQ Input Circular buffer for KMB2 operation. Yellow LED lights on KMB2 "
            "should be off. \nKMB2 may be not be in startup state causing output to NI DAq buffer. \n"
            " 09:26:53 - Encountered interface errors that preclude using NI DAQ ports so NI DAQ board is being "
            "shutdown.\n");
  ASSERT_EQ(boxes_.size(), 2u);
  // The failure to clear is shown as an error, the shutdown that follows as plain information.
  EXPECT_TRUE(boxes_[0].error);
  EXPECT_FALSE(boxes_[1].error);
}

TEST_F(Kmb2Ports, UnconfigureReleasesWhatIsConfigured) {
  auto port = ReadyPort();
  EXPECT_TRUE(port->Unconfigure(FALSE));
  EXPECT_EQ(port->GetState(), 1);
  EXPECT_EQ(sim().groupConfigured(1), 0);
  EXPECT_EQ(sim().groupConfigured(2), 0);
  // One clear for each group. Only the Set_DAQ_Device_Info status reaches the error handler on
  // release, so the handler list has a single entry.
  EXPECT_EQ(sim().CountCalls("DIG_Block_Clear"), 2);
  EXPECT_EQ(HandlerNames(), std::vector<std::string>{"Set_DAQ_Device_Info"});
  EXPECT_EQ(report(), " 09:26:53 - NI DAQ Board should now be shutdown and DMA released.\n");

  // From the power-up state nothing is released.
  ASSERT_TRUE(port->SetPowerUpState());
  // Drops the calls and report lines made by SetPowerUpState, so that the empty lists below speak
  // for Unconfigure alone.
  ClearRecords();
  EXPECT_TRUE(port->Unconfigure(TRUE));
  EXPECT_EQ(port->GetState(), 1);
  EXPECT_TRUE(sim().calls().empty());
  EXPECT_EQ(report(), "");
}

TEST_F(Kmb2Ports, PowerUpState) {
  CDaqCommandPort port;
  port.SetReportLog(&log_);
  port.SetDeviceNumber(1);
  EXPECT_TRUE(port.SetPowerUpState());
  // Asking again when the board is already in this state still succeeds; only the report line
  // differs.
  EXPECT_TRUE(port.SetPowerUpState());
  EXPECT_EQ(report(),
            " 09:26:53 - Natonal Instrument Board has been placed into its default power-up state\n"
            " 09:26:53 - NI DAQ Board already in default power-up state!\n");
  EXPECT_TRUE(boxes_.empty());

  // Initializing takes the board out of the power-up state, so the next SetPowerUpState has to go
  // to the driver again and can meet the fault.
  ASSERT_TRUE(port.InitializePorts());
  cfg().initBoardsStatus = -10001;
  ClearRecords();
  EXPECT_FALSE(port.SetPowerUpState());
  // A failed attempt leaves the port as it was, configured and in state 3.
  EXPECT_EQ(port.GetState(), 3);
  EXPECT_EQ(report(), " 09:26:53 - NI DAQ Board could not be placed into its default power-up state!\n");
  ASSERT_EQ(boxes_.size(), 1u);
}

TEST_F(Kmb2Ports, DeviceTypeQuery) {
  // typeCode is indexed by device number. Device 1 answers 211 without being set here, and the
  // query needs neither a device number on the port nor InitializePorts.
  cfg().typeCode[3] = 215;
  CDaqCommandPort port;
  EXPECT_TRUE(port.IsDeviceType(1, 211));
  EXPECT_FALSE(port.IsDeviceType(1, 215));
  EXPECT_TRUE(port.IsDeviceType(3, 215));
  EXPECT_FALSE(port.IsDeviceType(2, 0));  // a failed query matches nothing
}

TEST_F(Kmb2Ports, ErrorTextsOutsideTheTable) {
  // Valid codes run from 1 to 9; 0 and 10 are the nearest values outside and share one text.
  EXPECT_EQ(CDaqCommandPort::GetErrorText(0).str(), "Illegal error code detected (?]");
  EXPECT_EQ(CDaqCommandPort::GetErrorText(10).str(), "Illegal error code detected (?]");
  EXPECT_EQ(CDaqCommandPort::GetErrorText(9).str(),
            "Could not find valid output command to send to KMB2, KMB2 Utility program error.");
}

}  // namespace
