/*
 * Runs the actions of a test dialog against a KMB2 unit reached through a National Instruments
 * digital I/O board. Field handlers turn combo and edit input into a device number, board counts,
 * a module range and echo values, and Execute carries out the one action held in m_nAction.
 * Initialize, unconfigure and power-up work on the ports themselves, while the other actions need
 * ports that are already initialized. The Run methods send commands through CDaqCommandPort and
 * show the outcome in the indicators and the report log. A reset or detect reply can fill in the
 * board counts and module range that the memory tests use.
 */
#include <kmb2utility/basiccmds.h>

#include <platform/clock.h>

#include <cstdlib>

#include <kmb2utility/reportlog.h>

namespace fld = quilex::kmb2::field;

namespace {
const char kSeparator[] = "-------------------------------------------------------------";
// ResetFields walks this list to return the indicators to their plain look. An indicator left out
// of it would keep the colour of its last run after the dialog is reset.
const int kResultFields[] = {fld::kResultPowerUp,    fld::kResultInitialize, fld::kResultUnconfigure,
                             fld::kResultReset,      fld::kResultDetect,     fld::kResultDataBus,
                             fld::kResultAddressBus, fld::kResultDevices,    fld::kResultEcho};

// A decimal number as the edit shows it; text that is no number reads 0.
int ParseDecimal(LPCTSTR text) {
  if (!text) return 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // strtol stops at the first character that is not a digit, so "12abc" reads 12. A negative
  // number or one above 9999 reads 0, which the module checks then treat as out of range.
  if (v < 0 || v > 9999) return 0;
  return int(v);
}

// A hexadecimal number of at most 32 bits; text that is no number reads 0.
DWORD ParseHex(LPCTSTR text) {
  if (!text) return 0;
  while (*text == ' ') ++text;
  // strtoull accepts a minus sign and wraps the value round, so "-1" would come out as 0xFFFFFFFF.
  // Leading spaces are skipped first so that the sign cannot hide behind them.
  if (*text == '-') return 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 16);
  // Longer input keeps its low 32 bits: "123456789" becomes 0x23456789. Base 16 also takes a 0x
  // prefix, which matters because RunEcho writes the fields back in that form.
  return DWORD(v & 0xFFFFFFFFull);
}
}  // namespace

// Checks typed text against the items of a drop-down box in two passes. The first asks whether the
// text begins some item, ignoring case; the second looks for a whole item. With the items "One"
// and "Two", "x" is refused with a message, "Tw" is accepted as unfinished typing, "two" closes
// the list with result -2, and "Two" gives result and selection 1.
COMBO_CHOICE ValidateComboChoice(const std::vector<CString>& items, const CString& text) {
  COMBO_CHOICE choice;
  bool prefix = false;
  for (const CString& item : items)
    if (item.GetLength() >= text.GetLength() && item.Left(text.GetLength()).CompareNoCase(text) == 0) {
      prefix = true;
      break;
    }
  // Empty text is a prefix of everything, so it is singled out here and returns the default choice
  // without a message.
  if (!prefix || text.IsEmpty()) {
    if (!text.IsEmpty()) {
      ErrorBox("Only values listed in drop down box are allowed");
      choice.dropDown = true;
    }
    return choice;
  }
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].CompareNoCase(text) == 0) {
      choice.closeUp = true;
      // The whole item matched but its case differs. Result -2 marks this apart from a real index,
      // and no selection is set, so the caller can tell that the text is not yet the item as
      // listed.
      if (items[i].Compare(text) != 0) {
        choice.result = -2;
      } else {
        choice.result = int(i);
        choice.select = int(i);
      }
      return choice;
    }
  return choice;  // only a prefix of an item
}

// The scan runner keeps a raw pointer to the port, so the port has to be constructed first and
// outlive it. Members are built in the order of their declaration in the class, not in the order
// written here.
CBasicCmds::CBasicCmds()
    : m_pPort(std::make_unique<CDaqCommandPort>()), m_pScanRunner(std::make_unique<CScanRunner>(m_pPort.get())) {
  SetLinkPort(m_pPort.get());
  // The handler reads m_pUi when progress is reported, not when it is installed. The UI pointer
  // must therefore be set before anything that calls Progress.
  SetProgressHandler([this](UINT percent) { m_pUi->SetProgressPos(percent); });
}

CBasicCmds::~CBasicCmds() = default;

// The log is shared by the link functions, the port and the scan runner, so all three are given
// the same pointer here. ReportLine itself accepts a null log and then writes nothing.
void CBasicCmds::SetReportLog(CReportLog* log) {
  m_pReportLog = log;
  SetLinkReportLog(log);
  m_pPort->SetReportLog(log);
  m_pScanRunner->SetReportLog(log);
}

void CBasicCmds::ReportLine(LPCTSTR text, BOOL stamped) {
  if (m_pReportLog) m_pReportLog->Append(text, stamped);
}

void CBasicCmds::SetIndicator(int field, BOOL passed) {
  m_pUi->ShowResult(field, passed ? CBasicCmdsUi::LOOK_PASSED : CBasicCmdsUi::LOOK_FAILED);
}

// Puts the dialog state back to its start. Zeroing m_nLastModules has an effect beyond the
// display: RunInitialize takes 0 as "module count unknown" and then runs a reset to find it, and a
// device number of 0 lets DetectDevice search again.
void CBasicCmds::ResetFields() {
  m_nDevice = 0;
  m_nBoards = 0;
  m_nLastModules = 0;
  SetAbort(FALSE);
  m_nStartModule = 0;
  m_nEndModule = 0;
  m_pUi->SetProgressPos(0);
  m_pUi->EnableControl(fld::kAbort, FALSE);
  m_pUi->EnableControl(fld::kClose, TRUE);
  for (int field : kResultFields) m_pUi->ShowResult(field, CBasicCmdsUi::LOOK_PLAIN);
  m_pUi->SetVerboseCheck(FALSE);
  if (m_pReportLog) m_pReportLog->SetVerbose(FALSE);
}

// Looks for a supported board only while no device is chosen. Device numbers 1 to 6 are tried in
// order, each against the codes in m_deviceTypes, and the first match wins. If the driver
// libraries did not load, the search is skipped and the fatal message is shown instead.
void CBasicCmds::DetectDevice() {
  BOOL usable = m_pPort->IsUsable();
  if (m_nDevice == 0 && usable) {
    for (int16_t d = 1; d <= 6 && m_nDevice == 0; ++d)
      for (int32_t code : m_deviceTypes)
        if (m_pPort->IsDeviceType(d, code)) {
          m_nDevice = d;
          // This leaves only the loop over the type codes; the outer loop ends because its
          // condition sees that m_nDevice is no longer 0.
          break;
        }
    if (m_nDevice != 0) {
      CString text;
      text.Format("National Instrument Device ID for DAQ board has been set to Device %d. \n", m_nDevice);
      ReportLine(text);
    } else {
      const char* text =
          "Appears there is no PCI-DIO-32HS or PXI-6533 card in system! \nCheck with NI Measurement and Control "
          "program.";
      ErrorBox(text);
      ReportLine(CString(text) + "\n");
    }
    // List positions count from 0 and devices from 1, so device 3 selects item 2. When nothing was
    // found the index passed is -1.
    m_pUi->SelectComboItem(fld::kDevice, m_nDevice - 1);
  }
  if (!usable) {
    const char* text = " FATAL ERROR: National Instrument Libraries are NOT ready!! Close dialog and re-open";
    ErrorBox(text);
    ReportLine(CString(text) + "\n");
  }
}

// ---- field handlers ---------------------------------------------------------------------------

void CBasicCmds::OnDeviceSelected(int index) {
  // The new number is stored only after the driver confirms a supported type. On a mismatch
  // m_nDevice keeps its earlier value, although the list already shows the new choice.
  int16_t d = int16_t(index + 1);
  for (int32_t code : m_deviceTypes)
    if (m_pPort->IsDeviceType(d, code)) {
      m_nDevice = d;
      return;
    }
  CString text = "Device ID does not match a PCI-DIO-32HS nor a PXI-6533 NI card. ";
  text += "\n\t Try another Device ID or close KMB2 Test and re-enter to get auto assignment of device.";
  ErrorBox(text);
  ReportLine(text + "\n");
}

void CBasicCmds::OnDeviceEdited(int index) {
  // Typing is taken over without asking the driver for the board type, unlike a selection from the
  // list. A negative index means no item matched, and the earlier device stays.
  if (index >= 0) m_nDevice = int16_t(index + 1);
}

void CBasicCmds::OnBoardsSelected(int index) {
  // The position in this list is the board count itself, with item 0 for no boards. A negative
  // index leaves the count alone, and the port is still given the current pair so that its module
  // total agrees.
  if (index >= 0) m_nBoards = index;
  m_pPort->SetModules(m_nBoards, m_nLastModules);
}

void CBasicCmds::OnModulesSelected(int index) {
  // Items 0 and 1 stand for 2 and 4 modules. ApplyDetectedBoards uses the inverse, m_nLastModules
  // / 2 - 1, so the two formulas must change together.
  if (index >= 0) m_nLastModules = 2 * index + 2;
  m_pPort->SetModules(m_nBoards, m_nLastModules);
}

void CBasicCmds::OnEchoAddressChanged(LPCTSTR text) { m_nEchoAddress = ParseHex(text); }

// Echo data is one 16-bit word, so higher bits are dropped: 0x12345 is kept as 0x2345. RunEcho
// compares the reply with this masked value.
void CBasicCmds::OnEchoDataChanged(LPCTSTR text) { m_nEchoData = ParseHex(text) & 0xFFFF; }

// Checks a start module against the port's module total and repairs the field when it does not
// fit. Without modules the start becomes 0 and the field is emptied; an entry of 0 or one above
// the total becomes 1. FALSE means the value was replaced, not that the start module is unusable
// afterwards. OnEndModuleChanged relies on this repair as well.
BOOL CBasicCmds::ValidateStartModule(int entered) {
  int total = m_pPort->GetTotalModules();
  m_nStartModule = entered;
  if (total == 0) {
    ErrorBox("There are no modules yet. Must specify the number of DSP Modules and number Last modules first.\n");
    m_nStartModule = 0;
    m_pUi->SetFieldText(fld::kStartModule, "");
    return FALSE;
  }
  if (entered == 0 || entered > total) {
    m_nStartModule = 1;
    CString text;
    text.Format("Start Module %d entered is outside the range based upon the current values of \n", entered);
    text += "the 'DSP Board Present' and 'Last DSP Modules Present on Last DSP Board'\n";
    text += "The value is being set to 1\n";
    ErrorBox(text);
    m_pUi->SetFieldText(fld::kStartModule, "1");
    return FALSE;
  }
  return TRUE;
}

void CBasicCmds::OnStartModuleChanged(LPCTSTR text) { ValidateStartModule(ParseDecimal(text)); }

void CBasicCmds::OnEndModuleChanged(LPCTSTR textIn) {
  int end = ParseDecimal(textIn);
  m_nEndModule = end;
  int total = m_pPort->GetTotalModules();
  if (total == 0) {
    ErrorBox("There are no modules yet. Must specify the number of DSP Modules and number Last modules first.\n");
    m_nEndModule = 0;
    m_pUi->SetFieldText(fld::kEndModule, "");
    return;
  }
  int start = m_nStartModule;
  // An end module is accepted as entered when it is not 0, not below the start module and not
  // above the total. A start of 0 does not prevent this.
  if (end != 0 && end >= start && end <= total) return;
  CString text;
  if (end >= start && start > 0) {
    text.Format("%d is ouside the range for End Module based upon the current values of \n", end);
    text += "the 'DSP Board Present' and 'Last DSP Modules Present on Last DSP Board'\n";
  } else {
    text.Format("%d entered for End Module is smaller than current Start Module\n", end);
  }
  if (end != start) {
    // The start module may itself be out of date, for example 6 after the total has shrunk to 4.
    // It is repaired first, which may show a message of its own, and the end module then takes its
    // value. With start 3, end 2 and a total of 8, the start stands and the end becomes 3.
    ValidateStartModule(m_nStartModule);
    m_nEndModule = m_nStartModule;
    CString value;
    value.Format("%d", m_nStartModule);
    text += "The value is being set to " + value + "\n";
    ErrorBox(text);
    m_pUi->SetFieldText(fld::kEndModule, value);
  } else if (start != 0) {
    // Start and end are equal here and both lie above the total, so copying the start would not
    // help. The end is cleared instead and has to be entered again.
    m_nEndModule = 0;
    text += "Must specify the number of DSP Modules and number Last modules first.\n";
    ErrorBox(text);
    m_pUi->SetFieldText(fld::kEndModule, "");
  }
}

// Two signals are needed. The abort flag is what IsAborted reports to the actions, while the loop
// in CScanRunner::Run watches only its own stop flag and would go on listening without the second
// call.
void CBasicCmds::Abort() {
  SetAbort(TRUE);
  if (m_pScanRunner->IsRunning()) m_pScanRunner->Stop();
}

void CBasicCmds::SetVerbose(BOOL verbose) {
  if (m_pReportLog) m_pReportLog->SetVerbose(verbose);
}

void CBasicCmds::CloseTests() {
  // The ports are released before the board is put into its power-up state. Unconfigure frees the
  // groups only while the port state says they are configured, and it ends by setting the state to
  // loaded, so running it second would undo the power-up state.
  m_pPort->Unconfigure(TRUE);
  m_pPort->SetPowerUpState();
  ResetFields();
}

// ---- Execute ----------------------------------------------------------------------------------

void CBasicCmds::ModuleRange(DWORD& base, int& count) const {
  // Modules lie 0x2000 addresses apart and are numbered from 1. Start 3 and end 5 give base 0x4000
  // and count 3. A start of 0 means that no range was set, and then the first module alone is
  // used, whatever the end says.
  if (m_nStartModule > 0) {
    base = DWORD(m_nStartModule - 1) * 0x2000;
    count = m_nEndModule - m_nStartModule + 1;
  } else {
    base = 0;
    count = 1;
  }
}

BOOL CBasicCmds::Execute(int deviceIndex) {
  // The report's message pumping can deliver a second Execute while one
  // runs; it is refused, never run inside the first.
  if (m_bRunning) return FALSE;
  // From here on the flag has to be cleared on the way out, so the function has no further early
  // return. Errors set failed and fall through to the common ending, which also enables the
  // buttons again.
  m_bRunning = TRUE;
  m_pUi->ActionRunning(TRUE);
  m_pUi->EnableControl(fld::kExecute, FALSE);
  m_pUi->EnableControl(fld::kClose, FALSE);
  m_pPort->SetModules(m_nBoards, m_nLastModules);

  BOOL failed = FALSE, result = FALSE;
  if (deviceIndex < 0) {
    m_nDevice = 0;
    const char* text = "Error: Device ID is not valid. Please re-enter Device ID";
    ErrorBox(text);
    ReportLine(CString(text) + "\n");
    failed = TRUE;
  } else {
    m_nDevice = int16_t(deviceIndex + 1);
  }
  m_pPort->SetDeviceNumber(m_nDevice);

  BOOL usable = FALSE;
  if (!failed) {
    if (!m_pPort->IsUsable()) {
      const char* text = "National Instrument Board DLL loading failed. Close dailog window and re-open.";
      ErrorBox(text);
      ReportLine(CString(text) + "\n");
      failed = TRUE;
    } else {
      usable = TRUE;
      // This first switch completes the three actions that change the port state. For the
      // remaining ones it only checks the preconditions; the second switch below runs them.
      switch (m_nAction) {
        case ACTION_INITIALIZE: result = RunInitialize(); break;
        case ACTION_UNCONFIGURE:
          m_pUi->ShowResult(fld::kResultUnconfigure, CBasicCmdsUi::LOOK_RUNNING);
          ReportLine("Shut down of NI Board ports (unconfigure ports) started\n");
          result = m_pPort->Unconfigure(FALSE);
          SetIndicator(fld::kResultUnconfigure, result);
          if (result) {
            m_pUi->ShowResult(fld::kResultInitialize, CBasicCmdsUi::LOOK_PLAIN);
            m_pUi->ShowResult(fld::kResultPowerUp, CBasicCmdsUi::LOOK_PLAIN);
            const char* text =
                "After shutdown, should run Set Board to Power-Up State before running any other selection!";
            InfoBox(text);
            ReportLine(CString(text) + "\n");
          }
          break;
        case ACTION_POWERUP:
          m_pUi->ShowResult(fld::kResultPowerUp, CBasicCmdsUi::LOOK_RUNNING);
          ReportLine("Setting to NI Powerup State started\n");
          result = m_pPort->SetPowerUpState();
          SetIndicator(fld::kResultPowerUp, result);
          if (result) {
            m_pUi->ShowResult(fld::kResultInitialize, CBasicCmdsUi::LOOK_PLAIN);
            m_pUi->ShowResult(fld::kResultUnconfigure, CBasicCmdsUi::LOOK_PLAIN);
          }
          break;
        case ACTION_RESET:
        case ACTION_ECHO:
        case ACTION_DATA_BUS:
        case ACTION_ADDRESS_BUS:
        case ACTION_DEVICES:
        case ACTION_DETECT:
        case ACTION_VERSION:
        case ACTION_SCAN: {
          // Later checks still run after this one fails, so a single request can bring up more
          // than one message. The action is refused as soon as one of them sets failed.
          if (!m_pPort->IsInitialized()) {
            const char* text =
                "National Instrument Board ports for KMB2 operation are not presently initialized. Request cannot be "
                "performed.";
            InfoBox(text);
            ReportLine(CString(text) + "\n");
            failed = TRUE;
          }
          bool valuesOk = m_nBoards >= 1 && m_nBoards <= 4 && (m_nLastModules == 2 || m_nLastModules == 4);
          // Detect and version are exempt from the count check: detect exists to find the counts,
          // and version does not use them.
          if (!valuesOk && m_nAction != ACTION_DETECT && m_nAction != ACTION_VERSION) {
            const char* text =
                "Number DSP Boards present or DSP Modules Present on Last DSP Board has incorrect value. Test cannot "
                "and will not be performed.";
            InfoBox(text);
            ReportLine(CString(text) + "\n");
            failed = TRUE;
          }
          // The memory actions need a module range inside the modules present:
          // an empty or reversed range would pass having tested nothing.
          int total = m_pPort->GetTotalModules();
          if (!failed && (m_nAction == ACTION_ADDRESS_BUS || m_nAction == ACTION_DEVICES) && m_nStartModule != 0 &&
              !(m_nStartModule >= 1 && m_nStartModule <= m_nEndModule && m_nEndModule <= total)) {
            CString text;
            text.Format(
                "Start Module %d and End Module %d must lie within the %d modules present, the Start Module "
                "not above the End Module. Test cannot and will not be performed.",
                m_nStartModule, m_nEndModule, total);
            // A start module of 0 passes this check because ModuleRange turns it into the first
            // module. With 8 modules present, start 3 and end 2 is refused, and so is start 7 and
            // end 9.
            InfoBox(text);
            ReportLine(text + "\n");
            failed = TRUE;
          }
          break;
        }
        default: {
          const char* text = "No actions specified";
          ReportLine(CString(text) + "\n");
          ErrorBox(text);
          failed = TRUE;
          break;
        }
      }
    }
  }

  // IsInitialized is asked again because the first switch may have changed it. After a successful
  // initialize this block is entered too, but its switch then reaches the default branch and the
  // earlier result stands.
  if (usable && m_pPort->IsInitialized() && !failed) {
    switch (m_nAction) {
      case ACTION_RESET: result = RunReset(); break;
      case ACTION_ECHO: result = RunEcho(); break;
      case ACTION_DATA_BUS: result = RunDataBus(); break;
      case ACTION_ADDRESS_BUS: result = RunAddressBus(); break;
      case ACTION_DEVICES: result = RunMemoryDevices(); break;
      case ACTION_DETECT: result = RunDetect(); break;
      case ACTION_VERSION: result = RunVersion(); break;
      case ACTION_SCAN:
        m_pUi->EnableControl(fld::kAbort, TRUE);
        RunScan();
        m_pUi->EnableControl(fld::kAbort, FALSE);
        // A scan has no verdict of its own and runs until the user stops it, so aborting it is its
        // normal end and counts as success.
        result = TRUE;
        break;
      default: m_pUi->EnableControl(fld::kAbort, FALSE); break;
    }
  }

  BOOL success = result && !failed;
  // The text is picked while the abort flag is still set. Clearing the flag earlier would report a
  // cancelled test as an ordinary failure, and leaving it set would carry the cancellation into
  // the next action.
  const char* summary = success       ? "Requested action completed successfully"
                        : IsAborted() ? "Failure due to cancellation of test by user."
                                      : "Requested action was NOT successful";
  if (!success) ErrorBox(summary);
  SetAbort(FALSE);
  m_pUi->EnableControl(fld::kClose, TRUE);
  m_pUi->EnableControl(fld::kExecute, TRUE);
  Progress(0);
  ReportLine(CString(summary) + "\n");
  ReportLine(CString(kSeparator) + "\n");
  // Released only after the last report lines, since writing them can pump messages and deliver
  // another Execute, which must still be refused at that point.
  m_bRunning = FALSE;
  m_pUi->ActionRunning(FALSE);
  return success;
}

// ---- the actions --------------------------------------------------------------------------------

BOOL CBasicCmds::RunInitialize() {
  m_pUi->ShowResult(fld::kResultInitialize, CBasicCmdsUi::LOOK_RUNNING);
  ReportLine("NI Initialization execution started\n");
  BOOL result = m_pPort->InitializePorts();
  SetIndicator(fld::kResultInitialize, result);
  if (result) {
    m_pUi->ShowResult(fld::kResultPowerUp, CBasicCmdsUi::LOOK_PLAIN);
    m_pUi->ShowResult(fld::kResultUnconfigure, CBasicCmdsUi::LOOK_PLAIN);
    // An idle command is the first real transfer over the new port. It brings out DMA problems
    // that configuring alone does not show, as codes 6 and 7 from SendWords.
    int code = m_pPort->SendCommand(KMB2_IDLE);
    if (code != 0) {
      CString text = CDaqCommandPort::GetErrorText(code);
      ReportLine(text + "\n");
      ErrorBox(text);
      result = FALSE;
    } else {
      ReportLine("\tDMA channel is ready for KMB2 operation.\n", FALSE);
    }
  }
  // The reset runs only while the module count is unknown, so counts chosen by hand are not
  // overwritten. A reset that fails is logged but does not fail the initialization, because the
  // ports themselves are ready.
  if (result && m_nLastModules == 0 && m_nDevice != 0) {
    if (RunReset()) {
      ReportLine("\tReset of KMB2 is successful.\n", FALSE);
      ApplyDetectedBoards();  // the reset reply carries the module count
    } else {
      ReportLine("Reset of KMB2 failed, but NI Port is initialized. Try running Reset test.\n");
    }
  }
  return result;
}

BOOL CBasicCmds::RunReset() {
  m_pUi->ShowResult(fld::kResultReset, CBasicCmdsUi::LOOK_RUNNING);
  BOOL empty = m_pPort->DrainInput();
  // DrainInput returns TRUE once it finds nothing waiting. Up to 7999 further tries with 5 ms
  // pauses allow about 40 seconds, during which n / 100 moves the progress bar from 0 to 80.
  for (int n = 2; !empty && n <= 8000; ++n) {
    Progress(UINT(n / 100));
    Sleep(5);
    empty = m_pPort->DrainInput();
  }
  // Leftover words would be read as the start of the reset reply and spoil the match. The user is
  // warned, and the reset is still attempted.
  if (!empty) {
    const char* text =
        " ERROR: Cannot clear NI DAq input command buffer, probably due to garbage.  Set NI_DAQ to Power Up State and "
        "retry. ";
    ReportLine(CString(text) + "\n");
    ErrorBox(text);
  }
  ReportLine("Reset Command started\n");
  Progress(90);
  BOOL result = m_pPort->RunSimpleCommand(0);
  Progress(100);
  SetIndicator(fld::kResultReset, result);
  Progress(0);
  return result;
}

// Works on the reply that the port stored last, so it must directly follow a successful reset or
// module count command. A count of 6 gives 2 boards with 2 modules on the last one. It then
// updates the lists, the port total and the module range, which becomes 1 to 6. If the count
// cannot be decoded, the earlier values stay and the detect indicator shows a failure.
BOOL CBasicCmds::ApplyDetectedBoards() {
  int boards = 0, last = 0;
  BOOL ok = m_pPort->DetectBoards(boards, last);
  if (ok) {
    m_nBoards = boards;
    m_nLastModules = last;
    m_pUi->SelectComboItem(fld::kBoards, m_nBoards);
    m_pUi->SelectComboItem(fld::kModules, m_nLastModules / 2 - 1);
    m_pPort->SetModules(m_nBoards, m_nLastModules);
    CString text;
    text.Format(" The detected number of DSP Boards present is %d with %d modules on last board\n", boards, last);
    ReportLine(text);
    int total = m_pPort->GetTotalModules();
    if (total != 0) {
      m_nStartModule = 1;
      m_nEndModule = total;
      CString value;
      value.Format("%d", m_nStartModule);
      m_pUi->SetFieldText(fld::kStartModule, value);
      value.Format("%d", m_nEndModule);
      m_pUi->SetFieldText(fld::kEndModule, value);
    }
  } else {
    const char* text =
        " Cannot detect the correct number of DSP modules, set manually in dialog. Probable memory error.";
    ErrorBox(text);
    ReportLine(CString(text) + "\n");
  }
  SetIndicator(fld::kResultDetect, ok);
  return ok;
}

BOOL CBasicCmds::RunDetect() {
  // A count that cannot be decoded fails the action as well.
  return m_pPort->RunSimpleCommand(1) && ApplyDetectedBoards();
}

BOOL CBasicCmds::RunVersion() {
  ReportLine("Get KMB2 Version\n");
  // The kind is both the command row in RunSimpleCommand and the format selector for
  // GetVersionString. The three-number reply of row 2 is tried first, and the two-number reply of
  // row 3 only if that fails.
  int kind = 2;
  BOOL result = m_pPort->RunSimpleCommand(2);
  if (!result) {
    kind = 3;
    result = m_pPort->RunSimpleCommand(3);
  }
  if (result) {
    CString version = m_pPort->GetVersionString(kind);
    CString text;
    text.Format("KMB2 Firmware Version is: %s\n", version.GetString());
    ReportLine(text);
    m_pUi->SetFieldText(fld::kVersion, version);
  } else {
    const char* text = "No reported Version. KMB2 firmware Version 1.0 does not report its version.\n";
    ReportLine(text);
    ErrorBox(text);
  }
  return result;
}

void CBasicCmds::RunScan() {
  const char* text =
      "Start Scan Command started. Observe RD LED on KMB2 turn on during scan.\n Use Abort to stop scan.";
  ReportLine(CString(text) + "\n" + "KMB2 output follows:" + "\n");
  ErrorBox(text);
  // Returns only after Stop has been called, normally through Abort. What follows takes the unit
  // out of scan mode.
  m_pScanRunner->Run(m_nBoards, m_nLastModules);
  ReportLine("Halting scan mode with reset command. Any lighted red LEDS on KMB2 should turn off.\n");
  // No reply is awaited because scan words may still be arriving ahead of it. The two timed loops
  // wait 3 and then 5 seconds, and the drain discards whatever came in meanwhile, including the
  // answer to the reset.
  m_pPort->SendResetNoWait();
  for (UINT i = 0; i < 10; ++i) {
    Progress(i);
    Sleep(300);
  }
  for (UINT i = 10; i < 20; ++i) {
    Progress(i);
    Sleep(500);
  }
  BOOL empty = m_pPort->DrainInput();
  for (int n = 2; !empty && n <= 8000; ++n) {
    // Continues the bar where the waiting loops stopped: n / 100 + 20 runs from 20 to 100 at the
    // last try.
    Progress(UINT(n / 100 + 20));
    Sleep(5);
    empty = m_pPort->DrainInput();
  }
  if (!empty) {
    const char* error =
        " ERROR: Cannot clear NI DAq input command buffer, probably due to scan not stopping after reset!! ";
    ReportLine(CString(error) + "\n");
    ErrorBox(error);
  }
  Progress(0);
}

BOOL CBasicCmds::RunEcho() {
  m_pUi->ShowResult(fld::kResultEcho, CBasicCmdsUi::LOOK_RUNNING);
  ReportLine("Echo test started\n");
  CString value;
  // The fields are rewritten with the values that will really be sent, so text that was cut or
  // could not be read becomes visible to the user.
  value.Format("0x%05X", m_nEchoAddress);
  m_pUi->SetFieldText(fld::kEchoAddress, value);
  value.Format("0x%04X", m_nEchoData);
  m_pUi->SetFieldText(fld::kEchoData, value);
  // The address travels as two words, high half first: 0x12345 is sent as 0x0001 and 0x2345,
  // followed by the data word.
  KMB2_OPERANDS operands{HIWORD(m_nEchoAddress), LOWORD(m_nEchoAddress), WORD(m_nEchoData)};
  BOOL result = m_pPort->RunMemoryCommand(0, operands);
  if (result) {
    const DWORD* data = nullptr;
    // The pointer is filled only when the stored reply is of the echo type, so the count has to be
    // tested before data[0] is read.
    if (m_pPort->GetReplyData(0, &data) < 1) {
      result = FALSE;
    } else if (data[0] != m_nEchoData) {
      CString text;
      text.Format("Expected = 0x%x but read 0x%x \n from address 0x%04x%04x", m_nEchoData, data[0],
                  HIWORD(m_nEchoAddress), LOWORD(m_nEchoAddress));
      ErrorBox(text);
      ReportLine(text + "\n");
      result = FALSE;
    }
  }
  SetIndicator(fld::kResultEcho, result);
  return result;
}

BOOL CBasicCmds::RunDataBus() {
  m_pUi->ShowResult(fld::kResultDataBus, CBasicCmdsUi::LOOK_RUNNING);
  ReportLine("Start of Data Bus Test: " + m_strDataBusInfo + "\n" +
             "Test for open data lines will be tested on all DSP boards shown as present\n");
  BOOL failed = FALSE;
  // Boards lie 0x8000 addresses apart, which is four modules of 0x2000. The first failing board
  // ends the loop.
  for (int b = 0; b < m_nBoards && !failed; ++b) {
    CString text;
    text.Format("Start of DSP Data Bus Test for open data lines to DSP Board %d\n", b + 1);
    ReportLine(text);
    if (DataBusTest(DWORD(b) * 0x8000) != 0) failed = TRUE;
  }
  // With no boards the loop does nothing and failed stays FALSE, so the board count is needed to
  // keep an empty test from passing.
  BOOL result = !failed && m_nBoards > 0;
  if (result) ReportLine("Data Bus Test completed successfully\n");
  SetIndicator(fld::kResultDataBus, result);
  return result;
}

// Tests in three widening steps of detail: the whole selected module range at once, then each
// board, then each selected module alone. Every step is skipped once an earlier one has failed.
// The board step covers all boards shown as present, not just the chosen range.
BOOL CBasicCmds::RunAddressBus() {
  DWORD base = 0;
  int count = 0;
  ModuleRange(base, count);
  m_pUi->EnableControl(fld::kAbort, TRUE);
  m_pUi->ShowResult(fld::kResultAddressBus, CBasicCmdsUi::LOOK_RUNNING);
  ReportLine("Start of Address Bus Test: " + m_strAddressBusInfo + "\n");
  ReportLine("Start of Backplane Bus Test: \n");
  // Sizes advance by 0x4000 for each module while addresses advance by 0x2000. Three modules give
  // 0xC000 - 2 = 0xBFFE.
  BOOL result = AddressBusTest(base, DWORD(count) * 0x4000 - 2);
  ReportLine("Start of DSP Address Bus Test - all DSP boards shown as present will be tested here\n");
  CString text;
  for (int b = 0; b < m_nBoards && result; ++b) {
    text.Format("Start of DSP Address Bus Test for DSP Board %d\n", b + 1);
    ReportLine(text);
    // A board with four modules has size 0x10000. Only the last board may be half filled, and with
    // two modules its size is 0x8000, so that absent modules are not tested.
    DWORD size = (b < m_nBoards - 1 || m_nLastModules == 4) ? 0x10000 : DWORD(m_nLastModules) * 0x4000;
    result = AddressBusTest(DWORD(b) * 0x8000, size);
  }
  result = result && m_nBoards > 0;
  if (result) {
    ReportLine("Start of Independent Modules Address Bus Test from Start Module to End Module\n");
    for (int i = 0; i < count && result; ++i) {
      text.Format("Start of independent Modules Address Bus Test for module %d\n", i + 1);
      ReportLine(text);
      result = AddressBusTest(base + DWORD(i) * 0x2000, 0x4000);
    }
  }
  // An aborted test keeps its running look instead of turning to failed, because it gave no
  // verdict on the hardware.
  if (result) m_pUi->ShowResult(fld::kResultAddressBus, CBasicCmdsUi::LOOK_PASSED);
  else m_pUi->ShowResult(fld::kResultAddressBus, IsAborted() ? CBasicCmdsUi::LOOK_RUNNING : CBasicCmdsUi::LOOK_FAILED);
  if (result) ReportLine("Address Bus Test completed successfully\n");
  m_pUi->EnableControl(fld::kAbort, FALSE);
  return result;
}

BOOL CBasicCmds::RunMemoryDevices() {
  DWORD base = 0;
  int count = 0;
  ModuleRange(base, count);
  m_pUi->EnableControl(fld::kAbort, TRUE);
  m_pUi->ShowResult(fld::kResultDevices, CBasicCmdsUi::LOOK_RUNNING);
  ReportLine("Start of Memory Devices Test: " + m_strDeviceInfo + "\n");
  CString text;
  text.Format("Number of modules to be tested is %d beginning with module %d\n", count, m_nStartModule);
  ReportLine(text);
  BOOL result = TRUE;
  // Each module is tested on its own, and the first failure ends the run, so the last module named
  // in the log is the one that failed or was interrupted.
  for (int i = 0; i < count && result; ++i) {
    int module = i + m_nStartModule;
    text.Format("Progress bar reflects testing for  module %d.\n", module);
    ReportLine(text);
    result = DeviceTest(base + DWORD(i) * 0x2000, 0x4000);
    text.Format(result ? "Successfully completed testing of module %d.\n" : "FAILURE: module %d.\n", module);
    ReportLine(text);
  }
  // Abort is checked even when the result is good, so a cancelled run is not marked as passed.
  if (result && !IsAborted()) m_pUi->ShowResult(fld::kResultDevices, CBasicCmdsUi::LOOK_PASSED);
  else m_pUi->ShowResult(fld::kResultDevices, IsAborted() ? CBasicCmdsUi::LOOK_RUNNING : CBasicCmdsUi::LOOK_FAILED);
  if (result) ReportLine("Memory Devices Test completed successfully\n");
  m_pUi->EnableControl(fld::kAbort, FALSE);
  return result;
}
