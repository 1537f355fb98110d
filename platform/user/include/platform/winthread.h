// CWinThread: worker threads (a function and its parameter) and user-interface
// threads (InitInstance, a message loop with idle processing, ExitInstance).
#pragma once

#include <platform/cwnd.h>
#include <platform/sync.h>

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

namespace quilex::user {
struct ThreadStart;
}

class CException;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  // Starts the thread (suspended with CREATE_SUSPENDED until ResumeThread).
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

  CWnd* m_pMainWnd;
  CWnd* m_pActiveWnd;
  BOOL m_bAutoDelete;  // delete the object when the thread ends
  HANDLE m_hThread;    // waitable until the thread has ended
  DWORD m_nThreadID;
  operator HANDLE() const { return m_hThread; }

  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  DWORD SuspendThread();
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual CWnd* GetMainWnd();
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
  virtual void Delete();
  // An exception that escaped a message handler of this thread's windows
  // (caught where the message is dispatched).  The default: a failed
  // WM_CREATE makes the window fail (-1), a failed WM_PAINT leaves the
  // window validated, and the user is told through the exception's report
  // (a message box; none for a CUserException, whose handler told the user
  // already).  Returns the message's result (0 otherwise).
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);

  MSG m_msgCur;  // the message being handled by the loop
  LPVOID m_pThreadParams;
  AFX_THREADPROC m_pfnThreadProc;

  // Internal: the thread's start gate and priority.
  quilex::user::ThreadStart* m_pStart;
  int m_nPriority;

  DECLARE_MESSAGE_MAP()
};

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The CWinThread object of the calling thread (the application object on the
// main thread once the framework has made one), or null.
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
// The framework's application object registers itself as the main thread's
// CWinThread with this.
void AFXAPI AfxSetMainThread(CWinThread* pThread);
// A modal loop's message pump: one message, through PreTranslateMessage.
BOOL AFXAPI AfxPumpMessage();
BOOL AFXAPI AfxInternalPreTranslateMessage(MSG* pMsg);
