/*
 * Starts the flash download batch file and the help viewer as separate processes, and drives a
 * JTAG chain by toggling parallel port bits. LoadKmb2 checks files and command line before it
 * launches anything, then blocks until the process ends. In the JTAG part, pin levels are staged
 * in m_data and reach the port with Write or Pulse; ResetChain leaves the chain in the state from
 * which ShiftInstruction starts and to which it returns.
 */
#include <kmb2utility/loader.h>

#include <platform/debug.h>
#include <platform/process.h>
#include <platform/sync.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include <kmb2utility/reportlog.h>

// The trailing blank separates the name from the first argument when the command line is joined.
const char* const CLoader::kBatchFile = "flash_over_jtag.bat ";

namespace {
// Windows ignores trailing blanks of a file name; so does this test.
bool FileExists(const CString& name) {
  CString trimmed(name);
  trimmed.TrimRight(' ');
  struct stat st;
  return !trimmed.IsEmpty() && stat(trimmed, &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

CLoader::CLoader() : m_pSRecord(std::make_unique<CSRecord>()), m_pJtagPort(std::make_unique<CJtagPort>()) {}
CLoader::~CLoader() = default;

BOOL CLoader::LoadKmb2(const CString& sFile, const CString& cfgFile, int port) {
  CString portText;
  // The port goes out in hexadecimal: 888 becomes "378" and then -p0x378.
  portText.Format("%x", port);
  for (const CString& name : {sFile, cfgFile, CString(kBatchFile)}) {
    if (!FileExists(name)) {
      CString text;
      text.Format("FAILURE: File does not exist: %s", name.GetString());
      ErrorBox(text);
      return FALSE;
    }
  }
  CString cmdLine = CString(kBatchFile) + cfgFile + " " + sFile + " -p0x" + portText;
  quilex::DebugPrintf("\nparm_cmdline = %s\n", cmdLine.GetString());
  InfoBox("Will now create Command Window and then run the Motorola Download Program");

  // The batch file is started without any shell: the layer splits the
  // command line into words and hands them to the script as its arguments.
  // A name that would not come through as one word of its own is refused.
  std::vector<std::string> expected = {"flash_over_jtag.bat", cfgFile.str(), sFile.str(), "-p0x" + portText.str()};
  // A file name with a blank inside, for example, would split into two words and shift the
  // arguments after it.
  if (quilex::SplitCommandLine(cmdLine.str()) != expected) {
    CString text;
    text.Format("FAILURE: Cannot hand these file names to the download program: %s", cmdLine.GetString());
    ErrorBox(text);
    return FALSE;
  }
  STARTUPINFO si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcess may write to its command line, so it gets a mutable copy, including the
  // terminating null.
  std::vector<char> line(cmdLine.GetString(), cmdLine.GetString() + cmdLine.GetLength() + 1);
  if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    OutputDebugString("CreateProcess failed.");
    ErrorBox("FAILURE: Could not create DOS Window!! Check tht location of all files and programs are correct.");
    return FALSE;
  }
  // This blocks the calling thread for the whole download. The exit code is not read, so TRUE
  // means that the process ran, not that flashing succeeded.
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  quilex::DebugPrintf("In LoadKmb2 where , %s, %s, %d \n", sFile.GetString(), cfgFile.GetString(), port);
  return TRUE;
}

BOOL StartHelpViewer() {
  char cmdLine[] = "hh.exe Kmb2Utility.chm ";
  STARTUPINFO si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcess(nullptr, cmdLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    OutputDebugString("CreateProcess failed.");
    return FALSE;
  }
  // Closing the handles does not end the viewer, which runs on by itself.
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return TRUE;
}

// ============================================================================================
// JTAG over the parallel port
// ============================================================================================

void CJtagPort::Write(int repeat) {
  for (int i = 0; i < repeat; ++i)
    if (m_pIo) m_pIo->Out(m_nBase, m_data);
}

BYTE CJtagPort::Status() { return m_pIo ? m_pIo->In(WORD(m_nBase + 1)) : 0; }

// Levels staged before the call go out while bit 2 is low, so they are settled when it rises. That
// rising edge is the clock step of the chain.
void CJtagPort::Pulse() {
  Clear(2);
  Write();
  Set(2);
  Write();
}

int CJtagPort::ResetChain() {
  Set(7);
  Write();
  Set(2);
  Write();
  Set(1);
  Set(4);
  Write();
  Clear(0);
  Write();
  // The cable loops data bit 6 back to status bit 3: both levels must arrive.
  Clear(3);
  Set(6);
  // Repeating the write gives the level time to come back before Status is read. Without a port
  // object Status gives 0, so the first test fails and the result is -1.
  Write(5);
  if (!(Status() & 0x08)) return -1;
  Clear(6);
  Write(5);
  if (Status() & 0x08) return -1;
  Clear(4);
  Write();
  Set(0);
  Write();
  Set(4);
  Write();
  Clear(0);
  Write();
  // Bit 1 is the mode select. Five clocks with it high are enough to reach Test-Logic-Reset from
  // any state; the low and high clocks after that lead through Run-Test/Idle to Select-DR-Scan.
  for (int i = 0; i < 10; ++i) Pulse();
  Clear(1);
  Pulse();
  Set(1);
  Pulse();
  return 0;
}

// Expects Select-DR-Scan. The first three pulses lead to Shift-IR, the last two through Update-IR
// back to Select-DR-Scan, so calls can follow one another.
BYTE CJtagPort::ShiftInstruction(BYTE code) {
  Set(1);
  Pulse();
  Clear(1);
  Pulse();
  Pulse();
  Set(3);
  // Ones around the code fill the instruction registers of the other devices, and an instruction
  // of all ones is BYPASS.
  for (int i = 0; i < m_nAfter; ++i) Pulse();
  BYTE result = 0;
  for (int bit = 0; bit < 4; ++bit) {
    if (code & (1u << bit)) Set(3);
    else Clear(3);
    // Mode select must rise with the last bit shifted, which is the fourth code bit only if no
    // filler follows. Code 2 goes out low bit first as 0, 1, 0, 0.
    if (bit == 3 && m_nBefore == 0) Set(1);
    Write();
    // Bit 7 of the status register is the inverted pin level, so a 0 here counts as a 1.
    if (!(Status() & 0x80)) result = BYTE(result | (1u << bit));
    Pulse();
  }
  Set(3);
  for (int i = 0; i < m_nBefore; ++i) {
    if (i == m_nBefore - 1) Set(1);
    Pulse();
  }
  Pulse();
  Pulse();
  return result;
}

void CJtagPort::SelectInstruction() {
  ShiftInstruction(2);
  Clear(1);
  Clear(2);
  Clear(3);
  Clear(4);
  Write();
  Set(0);
  Write(3);
  Set(4);
  Write();
  Clear(0);
  Write();
}
