// CWinThread, AfxBeginThread and the message loop with idle processing.
#include <platform/idletemps.h>
#include <platform/winthread.h>

#include "internal.h"

#include <atomic>

namespace quilex::user {
// Runs threads that own a message queue and the loop that pumps messages and does idle work.
// CreateThread starts the thread behind a gate, attaches its queue through this record and opens
// the gate; ThreadEntry adopts the queue, then runs either the thread procedure or InitInstance
// and Run. Each pumped message goes through pre-translation before dispatch, and an empty queue
// leads to OnIdle. A started thread finds its object in a thread-local pointer, the main thread by
// its id, so AfxSetMainThread must be called on the main thread itself.
struct ThreadStart {
  std::shared_ptr<Queue> queue;  // made before the thread runs
};

namespace {
// Atomic because OnIdle may read it on one thread while another sets it; null means there is
// nothing extra to free.
std::atomic<TempObjectsFree> g_tempObjectsFree{nullptr};
}  // namespace

void SetTempObjectsFree(TempObjectsFree fn) { g_tempObjectsFree = fn; }
}  // namespace quilex::user

using namespace quilex::user;

namespace {
thread_local CWinThread* t_thread = nullptr;
CWinThread* g_mainThread = nullptr;
// One hook per thread; the handle doubles as the mark that it is already installed.
thread_local HHOOK t_filterHook = nullptr;
thread_local int t_quitCode = 0;  // of the last WM_QUIT a pump took
thread_local POINT t_lastMousePos{-1, -1};
thread_local UINT t_lastMouseMsg = 0;

LRESULT CALLBACK MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  CWinThread* t = AfxGetThread();
  // A negative code must be passed on unexamined, by the rules of Windows hooks. A result of 1
  // tells the modal loop that the message was handled.
  if (code < 0 || !t) return CallNextHookEx(t_filterHook, code, wParam, lParam);
  if (t->ProcessMessageFilter(code, (LPMSG)lParam)) return 1;
  return CallNextHookEx(t_filterHook, code, wParam, lParam);
}

void InstallFilterHook() {
  if (!t_filterHook) t_filterHook = SetWindowsHookEx(WH_MSGFILTER, &MsgFilterHook, nullptr, ::GetCurrentThreadId());
}

DWORD ThreadEntry(CWinThread* t) {
  t_thread = t;
  if (t->m_pStart) {
    // This must come before the delete, because m_pStart holds a reference to the prepared queue.
    CurrentQueue();  // adopts the queue made for this thread
    delete t->m_pStart;
    t->m_pStart = nullptr;
  }
  InstallFilterHook();
  UINT code;
  if (t->m_pfnThreadProc) {
    // A thread procedure gives the exit code directly, without InitInstance, Run or ExitInstance.
    // Otherwise Run calls ExitInstance itself on WM_QUIT, and the last branch covers an
    // InitInstance that returned FALSE.
    code = t->m_pfnThreadProc(t->m_pThreadParams);
  } else if (t->InitInstance()) {
    code = (UINT)t->Run();
  } else {
    code = (UINT)t->ExitInstance();
  }
  // Cleared before the object may be deleted, so AfxGetThread cannot hand out a dangling pointer
  // through it. After Delete, t must not be touched, which is why the code sits in a local.
  t_thread = nullptr;
  CWnd::DeleteTempMap();
  if (t->m_bAutoDelete) t->Delete();
  return code;
}
}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread()
    : m_pMainWnd(nullptr),
      m_pActiveWnd(nullptr),
      m_bAutoDelete(TRUE),
      m_hThread(nullptr),
      m_nThreadID(0),
      m_msgCur{},
      m_pThreadParams(nullptr),
      m_pfnThreadProc(nullptr),
      m_pStart(nullptr),
      m_nPriority(THREAD_PRIORITY_NORMAL) {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread() {
  m_pfnThreadProc = pfnThreadProc;
  m_pThreadParams = pParam;
}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
  // Still set only when the thread never got as far as ThreadEntry's cleanup.
  delete m_pStart;
  if (g_mainThread == this) g_mainThread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, LPSECURITY_ATTRIBUTES) {
  if (m_hThread) return FALSE;
  // The thread waits at a gate until its queue exists, so that messages
  // posted right after CreateThread returns reach it.
  auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  // The flag makes the wait independent of timing: a thread that reaches the gate late, such as
  // one created suspended, sees it already open and does not miss the notification. Both objects
  // are shared because the thread may still use them after this function has returned.
  auto open = std::make_shared<bool>(false);
  m_pStart = new ThreadStart;
  DWORD id = 0;
  m_hThread = quilex::StartThread(
      [this, gate, open]() -> DWORD {
        {
          std::unique_lock<std::mutex> lk(gate->first);
          gate->second.wait(lk, [&] { return *open; });
        }
        return ThreadEntry(this);
      },
      m_nPriority, (dwCreateFlags & CREATE_SUSPENDED) != 0, &id);
  if (!m_hThread) {
    delete m_pStart;
    m_pStart = nullptr;
    return FALSE;
  }
  // The id and the queue must be stored before the gate opens. From then on the thread may finish
  // and delete this object, so the lines after it use only locals.
  m_nThreadID = id;
  m_pStart->queue = PrepareQueue(id);
  {
    std::lock_guard<std::mutex> lk(gate->first);
    *open = true;
  }
  gate->second.notify_all();
  return TRUE;
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int n) {
  m_nPriority = n;
  return ::SetThreadPriority(m_hThread, n);
}
DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() {
  // A running thread cannot be stopped from outside on this system.
  SetLastError(ERROR_NOT_SUPPORTED);
  return (DWORD)-1;
}
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

CWnd* CWinThread::GetMainWnd() {
  // The active window, when set, stands in for the main window.
  if (m_pActiveWnd) return m_pActiveWnd;
  return m_pMainWnd;
}

BOOL CWinThread::InitInstance() { return FALSE; }

// The quit message's code, when the thread's loop ended on one; 0 for a
// thread that ended otherwise (a dialog program whose loop never ran).
int CWinThread::ExitInstance() { return m_msgCur.message == WM_QUIT ? (int)m_msgCur.wParam : 0; }

int CWinThread::Run() {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  for (;;) {
    // With the base OnIdle, the first call (count 0) returns TRUE and the second (count 1) returns
    // FALSE, which ends the idle phase; PumpMessage then blocks until a message comes. A message
    // that arrives in between ends this loop at once.
    while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // Such a message may have changed something, so the idle work starts over from count 0 once
      // the queue is empty.
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) {
    t_quitCode = (int)m_msgCur.wParam;
    return FALSE;
  }
  // WM_KICKIDLE is taken but not dispatched; Run still counts it as an idle message, so it
  // restarts the idle work.
  if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) { return AfxInternalPreTranslateMessage(pMsg); }

BOOL AFXAPI AfxInternalPreTranslateMessage(MSG* pMsg) {
  CWinThread* t = AfxGetThread();
  // Messages posted to the thread have no window, so the thread's own handlers get the first
  // chance at them.
  if (t && !pMsg->hwnd && t->DispatchThreadMessage(pMsg)) return TRUE;
  CWnd* main = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // A repeated mouse message at an unchanged position must not restart idle work: the first
    // WM_MOUSEMOVE at (10, 10) returns TRUE, an identical second one FALSE.
    if (pMsg->message == t_lastMouseMsg && pMsg->pt.x == t_lastMousePos.x && pMsg->pt.y == t_lastMousePos.y)
      return FALSE;
    t_lastMousePos = pMsg->pt;
    t_lastMouseMsg = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* caret blink */;
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // first idle call: command-UI updates for the main window and its descendants
    CWnd* main = m_pMainWnd;
    // A hidden or minimised main window skips the updates, yet TRUE is still returned so that the
    // cleanup call follows.
    if (main && main->m_hWnd && main->IsWindowVisible() && !main->IsIconic()) {
      AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    return TRUE;
  }
  // later idle calls: temporary window objects go, and the drawing layer's;
  // not while work is under way (a long operation pumping from inside a
  // handler): the work may hold some
  if (quilex::user::WorkUnderWay()) return FALSE;
  CWnd::DeleteTempMap();
  if (quilex::user::TempObjectsFree f = g_tempObjectsFree.load()) f();
  return FALSE;
}

BOOL CWinThread::ProcessMessageFilter(int code, LPMSG lpMsg) {
  if (!lpMsg) return FALSE;
  if (code == MSGF_DIALOGBOX || code == MSGF_MENU) {
    // a modal loop's message gets the same pre-translation as the main loop's
    CWnd* main = AfxGetMainWnd();
    if (main && lpMsg->hwnd && (lpMsg->hwnd == main->m_hWnd || ::IsChild(main->m_hWnd, lpMsg->hwnd))) return FALSE;
  }
  return FALSE;
}

void CWinThread::Delete() {
  // Does nothing for an object whose owner cleared m_bAutoDelete; that owner must delete it.
  if (m_bAutoDelete) delete this;
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfn, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES sa) {
  auto* t = new CWinThread(pfn, pParam);
  t->m_nPriority = nPriority;
  // On success the new thread may already be running, and with m_bAutoDelete left TRUE it deletes
  // the object when it ends. A caller that keeps the pointer must allow for that.
  if (!t->CreateThread(dwCreateFlags, nStackSize, sa)) {
    t->Delete();
    return nullptr;
  }
  return t;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES sa) {
  if (!pThreadClass) return nullptr;
  CObject* o = pThreadClass->CreateObject();
  // CreateObject may give null or an object of another class; the cast yields null for both, and
  // deleting a null o is harmless.
  auto* t = dynamic_cast<CWinThread*>(o);
  if (!t) {
    delete o;
    return nullptr;
  }
  t->m_nPriority = nPriority;
  if (!t->CreateThread(dwCreateFlags, nStackSize, sa)) {
    t->Delete();
    return nullptr;
  }
  return t;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) {
  // Read directly rather than through AfxGetThread, so the main thread's object, known only
  // through g_mainThread, is not deleted here.
  CWinThread* t = t_thread;
  t_thread = nullptr;
  CWnd::DeleteTempMap();
  if (t && bDelete && t->m_bAutoDelete) t->Delete();
  ::ExitThread(nExitCode);
}

CWinThread* AFXAPI AfxGetThread() {
  if (t_thread) return t_thread;
  if (g_mainThread && g_mainThread->m_nThreadID == ::GetCurrentThreadId()) return g_mainThread;
  return nullptr;
}

void AFXAPI AfxSetMainThread(CWinThread* pThread) {
  g_mainThread = pThread;
  if (pThread) {
    pThread->m_nThreadID = ::GetCurrentThreadId();
    InstallFilterHook();
  }
}

CWnd* AFXAPI AfxGetMainWnd() {
  CWinThread* t = AfxGetThread();
  // A thread without a window of its own, or without a thread object, falls back to the main
  // thread's window.
  if (t && t->GetMainWnd()) return t->GetMainWnd();
  return g_mainThread ? g_mainThread->GetMainWnd() : nullptr;
}

BOOL AFXAPI AfxPumpMessage() {
  CWinThread* t = AfxGetThread();
  if (t) return t->PumpMessage();
  // A thread without a CWinThread has no m_msgCur, so it pumps through a message buffer of its
  // own, by the same steps as PumpMessage.
  static thread_local MSG msg;
  if (!::GetMessage(&msg, nullptr, 0, 0)) {
    t_quitCode = (int)msg.wParam;
    return FALSE;
  }
  if (msg.message != WM_KICKIDLE && !AfxInternalPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return TRUE;
}

int quilex::user::LastQuitCode() { return t_quitCode; }
