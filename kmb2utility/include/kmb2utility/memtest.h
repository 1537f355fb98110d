// Memory tests of the DSP boards' word-addressed memory, written against four
// operations (read a word, write a word, report a line, report progress), so
// that they know nothing of the link: a data-bus test with a walking one, an
// address-bus test over power-of-two offsets, and a device test that writes,
// checks and rewrites every word.
#pragma once

#include <platform/core.h>

#include <functional>

class CDaqCommandPort;
class CReportLog;

class CMemTest {
 public:
  CMemTest();
  virtual ~CMemTest() = default;

  virtual BOOL Read(DWORD& address, WORD& value) = 0;
  virtual BOOL Write(DWORD& address, WORD value) = 0;
  virtual BOOL Report(LPCTSTR text, BOOL stamped) = 0;  // FALSE: the user aborted
  virtual BOOL Progress(UINT percent) = 0;              // FALSE: the user aborted

  WORD DataBusTest(DWORD address);              // 0 = passed, else the failing pattern
  BOOL AddressBusTest(DWORD base, DWORD size);  // size in bytes
  BOOL DeviceTest(DWORD base, DWORD size);      // size in bytes

  CString m_strDataBusInfo;
  CString m_strAddressBusInfo;
  CString m_strDeviceInfo;
  CString m_strMessage;
};

// The memory tester over the KMB2 link: Read and Write are the link's memory
// read and write commands; Report goes to the report log; Progress hands the
// percentage to the owner (the tests dialog sets its progress bar) and
// dispatches pending window messages so that Abort is seen.  Both answer
// FALSE once the abort flag is set.
class CLinkMemTest : public CMemTest {
 public:
  CLinkMemTest() = default;

  BOOL Read(DWORD& address, WORD& value) override;
  BOOL Write(DWORD& address, WORD value) override;
  BOOL Report(LPCTSTR text, BOOL stamped) override;
  BOOL Progress(UINT percent) override;

  void SetLinkPort(CDaqCommandPort* port) { m_pLinkPort = port; }
  void SetLinkReportLog(CReportLog* log) { m_pLinkLog = log; }
  // Called when the shown percentage changes (the dialog's progress bar).
  void SetProgressHandler(std::function<void(UINT)> handler) { m_onProgress = std::move(handler); }
  void SetAbort(BOOL abort) { m_bAbortFlag = abort; }
  BOOL IsAborted() const { return m_bAbortFlag; }

 protected:
  CDaqCommandPort* m_pLinkPort = nullptr;
  CReportLog* m_pLinkLog = nullptr;
  std::function<void(UINT)> m_onProgress;
  UINT m_nLastPercent = 0;
  BOOL m_bAbortFlag = FALSE;
};
