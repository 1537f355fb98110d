// Exceptions that escape message handlers, help and OLE-control requests of
// windows, and the beeps the process has made.
#include <platform/exceptions.h>
#include <platform/mbstring.h>
#include <platform/winthread.h>

#include "internal.h"

#include <atomic>
#include <string>

// ---- exceptions at the dispatch boundary ---------------------------------------------------
namespace {
class TextException : public CException {
 public:
  explicit TextException(const char* text) : m_text(text && *text ? text : "An unexpected error occurred.") {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0) return FALSE;
    quilex::CopyWholeChars(lpszError, nMaxError, m_text);
    return TRUE;
  }

 private:
  std::string m_text;
};

LRESULT DefaultFailure(CException* e, const MSG* pMsg) {
  LRESULT result = 0;
  if (pMsg && pMsg->message == WM_CREATE) result = -1;  // the window is not made
  // a paint that failed is not asked for again and again
  if (pMsg && pMsg->message == WM_PAINT && ::IsWindow(pMsg->hwnd)) ::ValidateRect(pMsg->hwnd, nullptr);
  if (e && !e->IsKindOf(RUNTIME_CLASS(CUserException))) e->ReportError(0x30 /* MB_ICONEXCLAMATION */);
  return result;
}
}  // namespace

CException* quilex::user::ExceptionFromText(const char* text) { return new TextException(text); }

LRESULT quilex::user::HandlerFailed(CException* e, CWnd* pWnd, const MSG& msg) {
  (void)pWnd;
  LRESULT result = 0;
  CWinThread* t = AfxGetThread();
  try {
    result = t ? t->ProcessWndProcException(e, &msg) : DefaultFailure(e, &msg);
  } catch (...) {
    result = 0;  // a report that fails itself ends here
  }
  if (e) e->Delete();
  return result;
}

LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg) { return DefaultFailure(e, pMsg); }

// ---- help and OLE controls ------------------------------------------------------------------
namespace {
std::atomic<quilex::user::WinHelpHandler> g_winHelp{nullptr};
}
void quilex::user::SetWinHelpHandler(WinHelpHandler handler) { g_winHelp = handler; }

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (quilex::user::WinHelpHandler h = g_winHelp.load()) h(this, dwData, nCmd);
}

BOOL CWnd::CreateControl(LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT, CFile*, BOOL, void*) {
  ::SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// ---- beeps ---------------------------------------------------------------------------------------
namespace {
std::atomic<unsigned> g_beeps{0};
std::atomic<UINT> g_lastBeep{0};
}  // namespace

BOOL MessageBeep(UINT uType) {
  g_lastBeep = uType;
  ++g_beeps;
  return TRUE;
}
unsigned quilex::user::BeepCount() { return g_beeps.load(); }
UINT quilex::user::LastBeepType() { return g_lastBeep.load(); }
