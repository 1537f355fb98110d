// The board's command side and the KMB2 link protocol.
//
// CDaqCommandPort loads the driver's two modules, configures the command
// group (16-bit words to the link) and, through its CDaqSampleDataPort, the
// input group; it sends the link's commands and waits for their replies,
// which CResponseMessage matches against the reply templates.  CScanRunner
// streams the link's output while a scan runs.  Every step reports into the
// report log; failures also raise message boxes.
#pragma once

#include <platform/core.h>

#include <kmb2utility/daqsampledataport.h>
#include <kmb2utility/nidaq.h>

class CReportLog;

// Operands of the memory, echo and scan commands.
struct KMB2_OPERANDS {
  WORD first;   // address bits 31..16 (scan: boards - 1)
  WORD second;  // address bits 15..0 (scan: modules on the last board - 1)
  WORD third;   // data
};

// Link command codes.
enum : WORD {
  KMB2_SCAN_START = 0xA0,
  KMB2_RESET = 0xA2,
  KMB2_ECHO = 0xA3,
  KMB2_MODULE_COUNT = 0xA5,
  KMB2_MEMORY_READ = 0xA6,
  KMB2_MEMORY_WRITE = 0xA7,
  KMB2_VERSION = 0xA9,
  KMB2_IDLE = 0xFF,
};

class CResponseMessage {
 public:
  enum { MAX_DATA = 10000, MARKER = 0x7986, DATA = 0xF001 };

  CResponseMessage();

  int Parse(const WORD* words, int type, int state);  // number of components, 0 on mismatch
  int GetData(int type, const DWORD** data) const;    // entries when `type` was matched last
  CString GetMismatchText();
  int GetTotalModules() const { return m_nTotalModules; }
  void SetTotalModules(int total) { m_nTotalModules = total; }
  int GetLastType() const { return m_nLastType; }
  // The number of words the template of `type` checks (0 for an unknown type).
  static int TemplateLength(int type);

 private:
  int32_t m_nFailComponent = 0;
  int32_t m_nFailType = 0;
  int32_t m_nFailWord = 0;
  int32_t m_nTotalModules = 0;
  DWORD m_data[MAX_DATA];
  int32_t m_nLastType = -1;
  int32_t m_nData = 0;
};

class CDaqCommandPort {
 public:
  enum State { STATE_UNUSABLE = 0, STATE_LOADED = 1, STATE_COMMAND = 2, STATE_READY = 3, STATE_POWERUP = 4 };

  CDaqCommandPort();
  ~CDaqCommandPort();
  CDaqCommandPort(const CDaqCommandPort&) = delete;
  CDaqCommandPort& operator=(const CDaqCommandPort&) = delete;

  void SetDeviceNumber(int16_t device) { m_nRequestedDevice = device; }
  void SetReportLog(CReportLog* log) { m_pReportLog = log; }
  BOOL IsUsable();
  BOOL IsInitialized() const { return m_nState == STATE_READY; }
  BOOL InitializePorts();
  BOOL ClearInputBuffer();
  BOOL Unconfigure(BOOL quiet);
  BOOL SetPowerUpState();
  BOOL IsDeviceType(int16_t device, int32_t typeCode);
  int SendWords(int count);
  BOOL ReadWord(WORD* word);
  BOOL DrainInput();
  static CString GetErrorText(int code);
  const CString& GetLoadError() const { return m_strLoadError; }
  int GetState() const { return m_nState; }

  // ---- link protocol ----
  int SendCommand(WORD code, const KMB2_OPERANDS* operands = nullptr);
  BOOL RunSimpleCommand(int kind);
  BOOL RunMemoryCommand(int kind, const KMB2_OPERANDS& operands);
  BOOL WaitForReply(int type, int state, int count, BOOL dump, DWORD stepMs);
  void SendResetNoWait();
  CString GetVersionString(int kind);
  int GetReplyData(int kind, const DWORD** data) const;
  BOOL DetectBoards(int& boards, int& lastModules);
  void SetModules(int boards, int lastModules);
  int GetTotalModules() const { return m_response.GetTotalModules(); }

 private:
  int InitCommandPort(HMODULE hNidaq, HMODULE hNidex, int16_t device, PFN_NIDAQErrorHandler pfnErrorHandler,
                      PFN_DIG_Block_Check pfnBlockCheck);
  void Report(LPCTSTR text, BOOL stamped);
  void Fail(LPCTSTR text);  // the driver cannot be used

  int16_t m_nDevice = 0;
  WORD m_words[10];
  int32_t m_nWords = 0;
  PFN_DIG_Grp_Config m_pfnGrpConfig = nullptr;
  PFN_DIG_Block_Out m_pfnBlockOut = nullptr;
  PFN_NIDAQErrorHandler m_pfnErrorHandler = nullptr;
  PFN_DIG_Block_Check m_pfnBlockCheck = nullptr;
  PFN_NIDAQYield m_pfnYield = nullptr;
  PFN_DIG_In_Line m_pfnInLine = nullptr;
  PFN_DIG_Line_Config m_pfnLineConfig = nullptr;
  CDaqSampleDataPort m_inputPort;
  CResponseMessage m_response;
  HMODULE m_hNidaq = nullptr;
  HMODULE m_hNidex = nullptr;
  int32_t m_nState = STATE_UNUSABLE;
  PFN_Init_DA_Brds m_pfnInitBoards = nullptr;
  PFN_Get_DAQ_Device_Info m_pfnGetDeviceInfo = nullptr;
  CReportLog* m_pReportLog = nullptr;
  CString m_strLoadError;
  int16_t m_nRequestedDevice = 0;
};

class CScanRunner {
 public:
  explicit CScanRunner(CDaqCommandPort* port) : m_pPort(port) {}
  void Run(int boards, int lastModules);
  void Stop() { m_bStop = 1; }
  BOOL IsRunning() const { return m_bStop == 0; }
  void SetReportLog(CReportLog* log) { m_pReportLog = log; }

 private:
  CDaqCommandPort* m_pPort;
  int32_t m_bStop = 0;
  CReportLog* m_pReportLog = nullptr;
};
