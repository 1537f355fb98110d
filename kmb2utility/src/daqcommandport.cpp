/*
 * Talks to the KMB2 unit through the NI-DAQ driver libraries, which are loaded at run time. The
 * constructor checks the driver entries, InitializePorts configures an output group for commands
 * and an input port for replies, and Unconfigure releases them again; m_nState records how far
 * this has got. A command is built in m_words, sent by SendWords, and answered through
 * WaitForReply, which lets CResponseMessage match the words against a template and keep the data.
 * Later calls such as DetectBoards read that stored reply, so they must come before the next
 * command. CScanRunner instead logs raw input words until it is stopped.
 */
#include <kmb2utility/daqcommandport.h>

#include <platform/clock.h>
#include <platform/debug.h>
#include <platform/process.h>

#include <cstring>

#include <kmb2utility/reportlog.h>

namespace {
// InitCommandPort looks up several of these functions again and calls them without testing for
// null. That holds only because the constructor has checked the names listed here, so a newly used
// driver function must be added to its list.
const char* const kNidaqFunctions[] = {
    "Init_DA_Brds", "Get_DAQ_Device_Info", "Set_DAQ_Device_Info", "DIG_Grp_Config", "DIG_Grp_Mode", "DIG_Block_Out",
    "DIG_Block_In", "DIG_Block_Check",     "DIG_Block_Clear",     "DIG_DB_Config",  "DIG_In_Line",  "DIG_Line_Config"};
const char* const kNidexFunctions[] = {"NIDAQMakeBuffer", "NIDAQYield", "NIDAQErrorHandler"};
}  // namespace

// ============================================================================================
// Loading and the ports
// ============================================================================================

CDaqCommandPort::CDaqCommandPort() {
  std::memset(m_words, 0, sizeof m_words);
  m_hNidaq = LoadLibraryA("nidaq32.dll");
  if (!m_hNidaq) Fail("NI Board will not be useable - Cannot load nidaq32.dll");
  else m_nState = STATE_LOADED;
  m_hNidex = LoadLibraryA("nidex32.dll");
  if (!m_hNidex) Fail("NI Board will not be useable - Cannot load nidex32.dll");
  // Fail may have set the state to unusable for either library, even after the first one loaded.
  // Going on would look up names through a null handle.
  if (m_nState != STATE_LOADED) return;

  // A driver that lacks one of the functions the utility calls is as unusable
  // as a missing one: every entry is checked here, once.
  for (const char* name : kNidaqFunctions)
    if (!GetProcAddress(m_hNidaq, name)) {
      Fail(CString("NI Board will not be useable - Cannot find ") + name + " in nidaq32.dll");
      return;
    }
  for (const char* name : kNidexFunctions)
    if (!GetProcAddress(m_hNidex, name)) {
      Fail(CString("NI Board will not be useable - Cannot find ") + name + " in nidex32.dll");
      return;
    }
  // Only the entries needed before the ports are configured are fetched here. The others are
  // fetched by InitCommandPort, so m_pfnBlockOut is set only there.
  m_pfnInitBoards = (PFN_Init_DA_Brds)GetProcAddress(m_hNidaq, "Init_DA_Brds");
  m_pfnGetDeviceInfo = (PFN_Get_DAQ_Device_Info)GetProcAddress(m_hNidaq, "Get_DAQ_Device_Info");
  m_pfnBlockCheck = (PFN_DIG_Block_Check)GetProcAddress(m_hNidaq, "DIG_Block_Check");
  m_pfnErrorHandler = (PFN_NIDAQErrorHandler)GetProcAddress(m_hNidex, "NIDAQErrorHandler");
}

// Frees the libraries without releasing any configured groups. Unconfigure has to run earlier, as
// CBasicCmds::CloseTests does, while the driver functions can still be called.
CDaqCommandPort::~CDaqCommandPort() {
  if (m_hNidex) FreeLibrary(m_hNidex);
  if (m_hNidaq) FreeLibrary(m_hNidaq);
}

// Unusable is a final state: none of the methods here leads out of it. The text is kept so that
// IsUsable can log the reason again later, and when both libraries are absent the second message
// replaces the first.
void CDaqCommandPort::Fail(LPCTSTR text) {
  m_nState = STATE_UNUSABLE;
  m_strLoadError = text;
  ErrorBox(text);
}

void CDaqCommandPort::Report(LPCTSTR text, BOOL stamped) {
  if (m_pReportLog) m_pReportLog->Append(text, stamped);
}

// Asking has a side effect: each call on an unusable port writes the stored load error to the log.
BOOL CDaqCommandPort::IsUsable() {
  if (m_nState != STATE_UNUSABLE) return TRUE;
  Report(m_strLoadError + "\n", TRUE);
  return FALSE;
}

// Codes 1 to 5 come from InitCommandPort, 6 to 8 from SendWords and 9 from SendCommand.
// InitializePorts also uses 2 when the input port cannot be configured. Success is 0 and has no
// text of its own, so it must not be passed in.
CString CDaqCommandPort::GetErrorText(int code) {
  switch (code) {
    case 1:
      return "Cannot sense +5V from KMB2. NI DAQ board port for sensing +5V was initialized correctly. \n\tCheck the "
             "KMB2 Cable connection and that power is on for ZAQ.";
    case 2: return "NI Board input port could not be configured.";
    case 3: return "NI Board initalization failed. Could not assign groups for ports.";
    case 4: return "NI Board initalization failed. The Device Number for the PCI-DIO-32HS DAQ board may be incorrect";
    case 5: return "Could not configure output port on NI Board for Burst Mode";
    case 6:
      return "DMA channel not available for NI Board. Must power down and reboot computer to release DMA channel.";
    case 7:
      return "DMA channel is in use for another transfer. Try to place NI Board in Unconfigure or Powerup State and "
             "then re-initialize.\n If that fails, must power down and reboot computer.";
    case 8: return "Could not output command to KMB2, check cable and power.";
    case 9: return "Could not find valid output command to send to KMB2, KMB2 Utility program error.";
    default: return "Illegal error code detected (?]";
  }
}

int CDaqCommandPort::InitCommandPort(HMODULE hNidaq, HMODULE hNidex, int16_t device,
                                     PFN_NIDAQErrorHandler pfnErrorHandler, PFN_DIG_Block_Check pfnBlockCheck) {
  // Records the device that is really being configured. Transfers and the release use m_nDevice,
  // while m_nRequestedDevice may already hold a newer choice from the dialog.
  m_nDevice = device;
  m_pfnErrorHandler = pfnErrorHandler;
  m_pfnBlockCheck = pfnBlockCheck;
  auto pfnMakeBuffer = (PFN_NIDAQMakeBuffer)GetProcAddress(hNidex, "NIDAQMakeBuffer");
  m_pfnYield = (PFN_NIDAQYield)GetProcAddress(hNidex, "NIDAQYield");
  m_pfnGrpConfig = (PFN_DIG_Grp_Config)GetProcAddress(hNidaq, "DIG_Grp_Config");
  auto pfnGrpMode = (PFN_DIG_Grp_Mode)GetProcAddress(hNidaq, "DIG_Grp_Mode");
  m_pfnBlockOut = (PFN_DIG_Block_Out)GetProcAddress(hNidaq, "DIG_Block_Out");
  m_pfnInLine = (PFN_DIG_In_Line)GetProcAddress(hNidaq, "DIG_In_Line");
  m_pfnLineConfig = (PFN_DIG_Line_Config)GetProcAddress(hNidaq, "DIG_Line_Config");

  // The link's +5 V shows that the cable is in and the rack powered.
  int16_t status = m_pfnLineConfig(device, 4, 0, 0);
  m_pfnErrorHandler(status, "DIGLineConfig", 0);
  int16_t state = 0;
  if (status == 0) {
    status = m_pfnInLine(device, 4, 0, &state);
    m_pfnErrorHandler(status, "DIGInLine", 0);
  }
  // Codes 1 and 2 are returned before the output group is touched, codes 3 and up only after that
  // stage has begun. InitializePorts uses this boundary to decide what to release, so a new code
  // must respect it.
  if (status != 0) return 2;
  if ((state & 0xFF) == 0) return 1;

  // m_words is registered with the driver as the transfer buffer, so commands have to be built in
  // this array and not in a temporary one.
  status = pfnMakeBuffer(m_words, 10, 2);
  m_pfnErrorHandler(status, "NIDAQMakeBuffer", 0);
  if (status == 0) {
    status = m_pfnGrpConfig(device, 1, 2, 2, 1);
    m_pfnErrorHandler(status, "DIG_Grp_Config", 0);
  }
  // A group that cannot be assigned gets its own code, because its message differs from that of a
  // wrong device number.
  if (status == kDaqStatusGroupAssign) return 3;
  if (status != 0) return 4;

  status = pfnGrpMode(device, 1, 0, 0, 1, 1, 0);
  m_pfnErrorHandler(status, "DIG_Grp_Mode", 0);
  return status != 0 ? 5 : 0;
}

// Configures the output group, then the input port, then empties the input. A port that is already
// initialized is not configured again but still has its input cleared. Failure at either
// configuring stage releases what was begun. The return value is the final state and not ok,
// because a failed clearing shuts the port down after ok was set.
BOOL CDaqCommandPort::InitializePorts() {
  BOOL ok = FALSE;
  int attempted = STATE_LOADED;  // how far the configuring got, for the release on failure
  if (m_nState == STATE_READY) {
    const char* text =
        "NI DAQ Board is already Initialized, must Unconfigure or Set to Powerup State before re-initialization "
        "allowed.";
    InfoBox(text);
    Report(CString(text) + "\n", TRUE);
    ok = TRUE;
  } else if (m_nState != STATE_UNUSABLE) {
    int code = InitCommandPort(m_hNidaq, m_hNidex, m_nRequestedDevice, m_pfnErrorHandler, m_pfnBlockCheck);
    if (code >= 3) attempted = STATE_COMMAND;
    if (code == 0) {
      // Set before the input port is tried. If that fails, the state is only at command level, and
      // the cleanup raises it to ready so that Unconfigure also clears the half-configured input
      // port.
      attempted = STATE_READY;
      m_nState = STATE_COMMAND;
      Report("\tInput command ports are initialized for KMB2 operation.\n", FALSE);
      if (m_inputPort.InitializePort(m_hNidaq, m_hNidex, m_nDevice, m_pfnErrorHandler, m_pfnBlockCheck)) {
        m_nState = STATE_READY;
        Report("\tOutput sample data ports are initialized for KMB2 operation.\n", FALSE);
        ok = TRUE;
      } else {
        code = 2;  // the input group could not be configured
      }
    }
    if (!ok) {
      CString text = GetErrorText(code);
      Report(text + "\n", TRUE);
      ErrorBox(text);
    }
  }
  if (ok) {
    Report("NI DAQ Board ports should now be Initialized for KMB2 operation. Reset will now be run.\n", TRUE);
  } else {
    // Release every group whose configuring was started, also the one whose
    // configuring failed half way, so the board never stays half configured.
    if (m_nState != STATE_UNUSABLE && attempted > m_nState) m_nState = attempted;
    // Unconfigure decides by m_nState what to release, which is why the state was raised to the
    // attempted level just before. With code 4 it goes from loaded to command, so output group 1
    // is freed.
    Unconfigure(TRUE);
  }
  if (ok) {
    // Words left in the buffer would be taken for the reply to the first command, so a port that
    // cannot be emptied is shut down again.
    if (!ClearInputBuffer()) {
      const char* text =
          "Encountered interface errors that preclude using NI DAQ ports so NI DAQ board is being shutdown.";
      InfoBox(text);
      Report(CString(text) + "\n", TRUE);
      Unconfigure(TRUE);
    } else {
      Report("\tInput Port buffer is now empty.\n", FALSE);
    }
  }
  return m_nState == STATE_READY;
}

BOOL CDaqCommandPort::ClearInputBuffer() {
  // The result of this first call is ignored; the second call, with TRUE, decides whether the
  // input counts as cleared.
  m_inputPort.SyncMark(FALSE);
  if (m_inputPort.SyncMark(TRUE)) return TRUE;
  const char* text =
      "Cannot clear NI-DAQ Input Circular buffer for KMB2 operation. Yellow LED lights on KMB2 should be off. \nKMB2 "
      "may be not be in startup state causing output to NI DAq buffer. ";
  Report(CString(text) + "\n", TRUE);
  ErrorBox(text);
  return FALSE;
}

// Releases what m_nState says is configured and returns the port to the loaded state. With nothing
// configured it changes little and still returns TRUE; an unusable port gives FALSE. The quiet
// flag suppresses the message box and the success line, but the refusal is logged in either case.
BOOL CDaqCommandPort::Unconfigure(BOOL quiet) {
  if (m_hNidaq && m_hNidex && m_nState != STATE_UNUSABLE) {
    if (m_nState == STATE_COMMAND || m_nState == STATE_READY) {
      // The pending block transfer on group 1 is cleared before the group is dissolved by the
      // configuration call with zeros.
      if (auto pfnBlockClear = (PFN_DIG_Block_Clear)GetProcAddress(m_hNidaq, "DIG_Block_Clear"))
        pfnBlockClear(m_nDevice, 1);
      if (m_pfnGrpConfig) m_pfnGrpConfig(m_nDevice, 1, 0, 0, 0);
    }
    // The input port is cleared only from the ready state, since in the command state it has not
    // been configured.
    if (m_nState == STATE_READY) m_inputPort.ClearPort(m_hNidaq, m_hNidex);
    m_nState = STATE_LOADED;
    if (!quiet) Report("NI DAQ Board should now be shutdown and DMA released.\n", TRUE);
  } else {
    const char* text = "Cannot shutdown as ports and/or DMA for NI DAQ board are not presently initialzed.";
    Report(CString(text) + "\n", TRUE);
    if (!quiet) ErrorBox(text);
  }
  return m_nState == STATE_LOADED;
}

// Initializes the requested board through the driver and returns TRUE if the port ends in the
// power-up state, also when it was there already and no driver call was needed. A driver failure
// leaves the earlier state in place. InitializePorts can be called directly from the power-up
// state.
BOOL CDaqCommandPort::SetPowerUpState() {
  CString text;
  if (!m_hNidaq || !m_hNidex || m_nState == STATE_UNUSABLE) {
    text = "Natonal Instrument Board must be initialized before placing it into its default power-up state";
  } else if (m_nState == STATE_POWERUP) {
    text = "NI DAQ Board already in default power-up state!";
  } else {
    int16_t deviceCode = 0;
    int16_t status = m_pfnInitBoards(m_nRequestedDevice, &deviceCode);
    m_pfnErrorHandler(status, "Init_DA_Brds", 0);
    if (status != 0) {
      text = "NI DAQ Board could not be placed into its default power-up state!";
      ErrorBox(text);
    } else {
      m_nState = STATE_POWERUP;
      text = "Natonal Instrument Board has been placed into its default power-up state";
    }
  }
  Report(text + "\n", TRUE);
  return m_nState == STATE_POWERUP;
}

BOOL CDaqCommandPort::IsDeviceType(int16_t device, int32_t typeCode) {
  // The pointer is not fetched when the libraries failed to load, and the query then simply
  // matches no type.
  if (!m_pfnGetDeviceInfo) return FALSE;
  uint32_t value = 0;
  int16_t status = m_pfnGetDeviceInfo(device, kDaqInfoDeviceType, &value);
  return status == 0 && value == uint32_t(typeCode);  // a failed query matches nothing
}

// Starts an output transfer from m_words and waits until the driver reports it empty. The driver
// reads the array while the transfer runs, so returning early would let the next command overwrite
// words not yet sent. Returns 0 on success, 6 or 7 for DMA trouble and 8 for other failures; only
// a failed transfer with code 8 shows its own message box.
int CDaqCommandPort::SendWords(int count) {
  if (!m_pfnBlockOut || !m_pfnBlockCheck || m_nState == STATE_UNUSABLE) return 8;
  int16_t status = m_pfnBlockOut(m_nDevice, 1, reinterpret_cast<int16_t*>(m_words), uint32_t(count));
  m_pfnErrorHandler(status, "DIG_Block_Out", 0);
  // Starting previous one above count makes the first check count as progress even if nothing has
  // moved. With 3 words, previous is 4, the first reading of 3 is accepted, and a second reading
  // of 3 is the first stall.
  uint32_t remaining = uint32_t(count), previous = uint32_t(count) + 1;
  int stalls = 0;
  while (remaining != 0 && status == 0 && stalls <= 10) {
    status = m_pfnBlockCheck(m_nDevice, 1, &remaining);
    if (m_pfnYield) m_pfnYield(1);
    if (remaining == previous) {
      // Eleven checks in a row without movement end the wait, which is about 110 ms of pauses. Any
      // word that goes out resets the count, so a slow but moving transfer is not cut off.
      ++stalls;
      Sleep(10);
    } else {
      previous = remaining;
      stalls = 0;
    }
  }
  if (status == 0 && stalls <= 10) {
    OutputDebugString(" Digital handshake buffered output has been emptied and sent.\n");
    return 0;
  }
  if (status == kDaqStatusNoDmaChannel) return 6;
  if (status == kDaqStatusDmaInUse) return 7;
  // A stalled handshake and any other driver failure: the words did not go out.
  ErrorBox("Could not output command to KMB2, check cable and power.");
  return 8;
}

BOOL CDaqCommandPort::ReadWord(WORD* word) { return m_inputPort.ReadWords(word, 1) == 1; }

// Discards up to 100 waiting words and returns TRUE only if there were none. A call that removed
// something returns FALSE, so callers repeat it until one call finds the input empty.
BOOL CDaqCommandPort::DrainInput() {
  WORD scratch[100];
  return m_inputPort.ReadWords(scratch, 100) == 0;
}

// ============================================================================================
// Link protocol
// ============================================================================================

int CDaqCommandPort::SendCommand(WORD code, const KMB2_OPERANDS* operands) {
  // Builds the words for each command. The codes for scan, read, echo and write come first and are
  // followed by two or three operands; the others are preceded by one or two words of 0xFF. An
  // unknown code or a missing operand block gives 9, and nothing is sent.
  switch (code) {
    case KMB2_SCAN_START:
    case KMB2_MEMORY_READ:
      if (!operands) return 9;
      m_words[0] = code;
      m_words[1] = operands->first;
      m_words[2] = operands->second;
      // The length stays in m_nWords after sending, because WaitForReply uses it to list the
      // message in the log.
      m_nWords = 3;
      break;
    case KMB2_ECHO:
    case KMB2_MEMORY_WRITE:
      if (!operands) return 9;
      m_words[0] = code;
      m_words[1] = operands->first;
      m_words[2] = operands->second;
      m_words[3] = operands->third;
      m_nWords = 4;
      break;
    case KMB2_RESET:
    case KMB2_VERSION:
    case KMB2_IDLE:
      m_words[0] = 0xFF;
      m_words[1] = 0xFF;
      m_words[2] = code;
      m_nWords = 3;
      if (code == KMB2_RESET) OutputDebugString(" The Reset Test is being sent with \n ");
      else if (code == KMB2_VERSION) OutputDebugString(" The Version Test message is being sent with \n ");
      if (code != KMB2_IDLE) quilex::DebugPrintf("0x%X, 0x%X, 0x%X \n", m_words[0], m_words[1], m_words[2]);
      break;
    case KMB2_MODULE_COUNT:
      m_words[0] = 0xFF;
      m_words[1] = code;
      m_nWords = 2;
      break;
    default: return 9;
  }
  return SendWords(m_nWords);
}

BOOL CDaqCommandPort::RunSimpleCommand(int kind) {
  // Each row holds the command, the reply type and state to match, the number of words to wait for
  // and the pause between reads in ms. Callers pick rows by number: 0 resets, 1 asks for the
  // module count, 2 and 3 ask for the version in its two reply forms.
  static const struct {
    WORD code;
    int type, state, count;
    DWORD step;
  } rows[] = {{KMB2_RESET, 0, 2, 6, 500},
              {KMB2_MODULE_COUNT, 0, 0, 4, 50},
              {KMB2_VERSION, 3, 0, 6, 50},
              {KMB2_VERSION, 4, 0, 4, 50}};
  if (kind < 0 || kind > 3) return FALSE;
  const auto& r = rows[kind];
  if (SendCommand(r.code) != 0) return FALSE;
  // WaitForReply pauses up to eleven times, so the reset row waits about 5.5 seconds and the
  // others about 0.55 seconds. The reset also waits for six words, although its template checks
  // only the first four.
  return WaitForReply(r.type, r.state, r.count, TRUE, r.step);
}

BOOL CDaqCommandPort::RunMemoryCommand(int kind, const KMB2_OPERANDS& operands) {
  // Rows are picked by number: 0 echo, 1 read, 2 write, 3 scan start. Read and write do not log
  // their messages, so a mismatch there shows only in the return value.
  static const struct {
    WORD code;
    int type, state;
    BOOL dump;
  } rows[] = {{KMB2_ECHO, 2, 0, TRUE},
              {KMB2_MEMORY_READ, 2, 0, FALSE},
              {KMB2_MEMORY_WRITE, 2, 0, FALSE},
              {KMB2_SCAN_START, 1, 1, TRUE}};
  if (kind < 0 || kind > 3) return FALSE;
  const auto& r = rows[kind];
  if (SendCommand(r.code, &operands) != 0) return FALSE;
  return WaitForReply(r.type, r.state, 4, r.dump, 50);
}

// Collects count words, matches them against the template of the given type and returns whether
// they fit. The reply can arrive in pieces, so each read appends to what is already there. When
// dump is set, the words sent and received are logged as well.
BOOL CDaqCommandPort::WaitForReply(int type, int state, int count, BOOL dump, DWORD stepMs) {
  CString line;
  if (dump) {
    WORD sent[10];
    int nSent = m_nWords;
    // The words are copied before anything is logged, so the listing shows the command as it was
    // sent even if m_words changes meanwhile.
    std::memcpy(sent, m_words, sizeof sent);
    if (type == 4) Report("Trying to obtain older format version\n", TRUE);
    Report("Sent message as follows (in hex):\n", TRUE);
    for (int i = 0; i < nSent; ++i) {
      line.Format("\t\tBuffer[%d] = 0x%04X\n", i, sent[i]);
      Report(line, TRUE);
    }
  }
  enum { REPLY_WORDS = 100 };
  WORD buffer[REPLY_WORDS];
  // The filler lets the code below tell silence from a short reply: if the first word is still
  // 0x0BAD, nothing has arrived.
  for (auto& w : buffer) w = 0x0BAD;
  // Leaves room for the extra read of up to ten words below. With count at most 90, that read ends
  // within the 100-word buffer.
  if (count > REPLY_WORDS - 10) count = REPLY_WORDS - 10;

  int received = 0, sleeps = 0, shown = 0;
  BOOL success = FALSE;
  while (received < count) {
    received += int(m_inputPort.ReadWords(buffer + received, UINT(count - received)));
    if (received >= count) {
      int matched = m_response.Parse(buffer, type, state);
      if (matched) {
        success = TRUE;
        shown = matched;
      }
      // The words are judged once. A mismatch ends the wait too, since a complete reply of the
      // wrong kind would not improve with time.
      break;
    }
    Sleep(stepMs);
    if (++sleeps >= 11) break;
  }

  if (dump) {
    if (success) {
      Report("Got expected response as follows (in hex):\n", TRUE);
    } else {
      if (buffer[0] == 0x0BAD) Report("No Response at all from KMB2.\n", TRUE);
      else if (received >= count) Report(m_response.GetMismatchText(), TRUE);
      else Report("Response from KMB2 had too few words.\n", TRUE);
      // Picks up words that came late or exceed the expected count, so that the log shows as much
      // of the unexpected reply as possible.
      received += int(m_inputPort.ReadWords(buffer + received, 10));
      if (buffer[0] != 0x0BAD) Report("Got UNEXPECTED response as follows:\n", TRUE);
      shown = received;
    }
    for (int i = 0; i < shown; ++i) {
      line.Format("\t\tBuffer[%d] = 0x%04X\n", i, buffer[i]);
      Report(line, TRUE);
    }
  }
  return success;
}

// The send result is ignored and the reply is left in the input. The caller has to wait and drain
// the input before the next command, as RunScan does.
void CDaqCommandPort::SendResetNoWait() {
  SendCommand(KMB2_RESET);
  Report("Sending Reset Command, please wait.\n", TRUE);
}

CString CDaqCommandPort::GetVersionString(int kind) {
  const DWORD* d = nullptr;
  CString text;
  if (kind == 2) {
    // Without a matching reply of three data words the text stays empty.
    if (m_response.GetData(3, &d) == 3) text.Format("%d.%d.%d", int(d[0]), int(d[1]), int(d[2]));
    return text;
  }
  if (kind == 3) {
    if (m_response.GetData(4, &d) == 2) {
      // The second number counts thousandths: 1 and 250 give 1.25. This prints as "1.250000", and
      // the loop below strips the trailing zeros to leave "1.25".
      float version = float(d[0]) + float(d[1]) / 1000.0f;
      text.Format("%f", double(version));
      int point = text.Find('.');
      while (point >= 0 && text.GetLength() > point + 1 && text[text.GetLength() - 1] == '0')
        text = text.Left(text.GetLength() - 1);
    }
    return text;
  }
  return "unknown";
}

int CDaqCommandPort::GetReplyData(int kind, const DWORD** data) const {
  (void)kind;
  // Only replies of type 2, used by echo, read and write, are handed out. The pointer leads into
  // the stored response, so its contents change when the next reply is parsed.
  if (m_response.GetLastType() != 2) return 0;
  return m_response.GetData(2, data);
}

BOOL CDaqCommandPort::DetectBoards(int& boards, int& lastModules) {
  const DWORD* d = nullptr;
  if (m_response.GetData(0, &d) != 1) return FALSE;
  int w = int(d[0]);
  m_response.SetTotalModules(w);
  // Rounds up to whole boards of four modules; what is left belongs to the last board. A count of
  // 10 gives 3 boards with 2 on the last. A count of 5 gives 2 boards with 1 on the last and is
  // refused, and 0 gives no boards. The output arguments are written only on success.
  int b = (w + 3) / 4;
  int last = w - 4 * (b - 1);
  // At most six DSP boards are accepted: the dialog offers no other values.
  if (b < 1 || b > 6 || (last != 2 && last != 4)) return FALSE;
  boards = b;
  lastModules = last;
  return TRUE;
}

void CDaqCommandPort::SetModules(int boards, int lastModules) {
  // The inverse of the split in DetectBoards, since every board but the last is full: 3 boards
  // with 2 on the last give 2 + 12 - 4 = 10. No boards means a total of 0, whatever the second
  // value says.
  m_response.SetTotalModules(boards == 0 ? 0 : lastModules + 4 * boards - 4);
}

// ============================================================================================
// Reply matching
// ============================================================================================

namespace {
// One row for each reply type, read word by word by Parse. MARKER must match itself, DATA accepts
// a word and stores it, 0 demands a zero word and 1 accepts any word. Other numbers are combined
// with the expected state in the top two bits.
const int kTemplates[5][6] = {
    {CResponseMessage::MARKER, 1, CResponseMessage::DATA, 0},
    {CResponseMessage::MARKER, 3},
    {CResponseMessage::MARKER, 2, CResponseMessage::DATA, 0},
    {CResponseMessage::MARKER, 6, CResponseMessage::DATA, CResponseMessage::DATA, CResponseMessage::DATA, 0},
    {CResponseMessage::MARKER, 2, CResponseMessage::DATA, CResponseMessage::DATA},
};
// The lengths are kept apart because a 0 in a template is a word to check, so the end of a row
// cannot be found by looking for zeros.
const int kTemplateLength[5] = {4, 2, 4, 6, 4};
}  // namespace

CResponseMessage::CResponseMessage() { std::memset(m_data, 0, sizeof m_data); }

int CResponseMessage::TemplateLength(int type) { return type < 0 || type > 4 ? 0 : kTemplateLength[type]; }

// Returns the number of words matched, or 0 at the first word that does not fit. The caller must
// supply at least as many words as the template is long. Data of the previous reply is dropped at
// the start, and the new type is recorded only after a full match.
int CResponseMessage::Parse(const WORD* words, int type, int state) {
  if (type < 0 || type > 4) return 0;
  m_nData = 0;
  for (int i = 0; i < kTemplateLength[type]; ++i) {
    int component = kTemplates[type][i];
    WORD w = words[i];
    bool ok;
    switch (component) {
      case MARKER: ok = w == MARKER; break;
      case DATA:
        ok = true;
        if (m_nData < MAX_DATA) m_data[m_nData++] = w;
        break;
      case 0: ok = w == 0; break;
      case 1: ok = true; break;
      // For a scan start the state is 1 and the component 3, so the word must be 0x4003. With
      // state 0 the component itself is expected.
      default: ok = w == WORD((state << 14) | component); break;
    }
    if (!ok) {
      // Kept for GetMismatchText, which WaitForReply may call after the match has failed.
      m_nFailComponent = component;
      m_nFailType = type;
      m_nFailWord = w;
      return 0;
    }
  }
  m_nLastType = type;
  return kTemplateLength[type];
}

int CResponseMessage::GetData(int type, const DWORD** data) const {
  // Asking for a type other than the last one matched gives 0 and leaves the pointer untouched, so
  // an old reply is not mistaken for a different kind.
  if (type != m_nLastType) return 0;
  if (data) *data = m_data;
  return m_nData;
}

CString CResponseMessage::GetMismatchText() {
  CString text;
  text.Format("Response Msg type 0x%X - Expected word  0x%X - Received Value was 0x%X\n", m_nFailType, m_nFailComponent,
              m_nFailWord);
  // Building the text also shows it in a message box, so it should be called once for each
  // mismatch.
  ErrorBox(text);
  return text;
}

// ============================================================================================
// Scans
// ============================================================================================

void CScanRunner::Run(int boards, int lastModules) {
  // Cleared at the start, so a stop request left from an earlier scan does not end this one at
  // once.
  m_bStop = 0;
  BOOL success = FALSE;
  // The unit is sent both counts less one: 2 boards with 4 modules go out as 1 and 3. Counts of 0
  // are kept out because they would wrap to 0xFFFF.
  if (boards > 0 && lastModules > 0)
    success = m_pPort->RunMemoryCommand(3, KMB2_OPERANDS{WORD(boards - 1), WORD(lastModules - 1), 0});
  CString line;
  // Listening goes on even if the start reply did not match, because the scan may be running all
  // the same. The stop flag is the only way out of the loop, and it is set while messages are
  // being handled.
  while (!m_bStop) {
    WORD word;
    if (m_pPort->ReadWord(&word)) {
      line.Format("\t0x%04X\n", word);
      if (m_pReportLog) m_pReportLog->Append(line, TRUE);
    } else {
      // A silent link writes nothing; the windows must still be serviced so
      // that Abort can end the scan.
      if (m_pReportLog) m_pReportLog->PumpMessages();
      // Gives up the processor briefly while the link is silent. When words are waiting there is
      // no pause, so the input is read as fast as the log accepts it.
      Sleep(2);
    }
  }
  // The failed start is reported only now, after the scan has ended, so that the message does not
  // hold up the reading of the words.
  if (!success) {
    const char* text =
        "Unexpected Output at start of test can be due to undefined data in the DSP Board memories at power "
        "up.\n\tRed LED result is the sole criteria for successful test.";
    if (m_pReportLog) m_pReportLog->Append(CString(text) + "\n", TRUE);
    ErrorBox(text);
  }
}
