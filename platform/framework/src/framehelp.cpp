// Help: the program's manual opened through the desktop, the F1 and
// Shift+F1 (context help) commands of frames and the application, the
// application's icons and cursors, and error reports in message boxes.
#include <platform/framework.h>
#include <platform/debug.h>
#include <platform/exceptions.h>
#include <platform/msgbox.h>
#include <platform/process.h>
#include <platform/resources.h>

#include <unistd.h>

#include <climits>
#include <string>

// ---- icons and cursors ----------------------------------------------------------------------------
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
HICON CWinApp::LoadOEMIcon(UINT nIDIcon) const { return ::LoadIcon(nullptr, MAKEINTRESOURCE(nIDIcon)); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const { return ::LoadCursor(nullptr, MAKEINTRESOURCE(nIDCursor)); }

// ---- the manual ---------------------------------------------------------------------------------------
namespace {
// "<folder of the program>/<program>.html".
CString DefaultManual(const CWinApp* app) {
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = ".";
  if (n > 0) {
    exe[n] = 0;
    dir = exe;
    dir = dir.substr(0, dir.rfind('/'));
  }
  CString name = app->m_pszExeName ? app->m_pszExeName : (app->m_pszAppName ? app->m_pszAppName : "help");
  return CString(dir.c_str()) + "/" + name + ".html";
}

void RunWinHelp(CWnd*, DWORD_PTR dwData, UINT nCmd) {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(dwData, nCmd);
}
// Exceptions reported by the windows' dispatch (and any CException::ReportError)
// are shown in a message box.
int ReportInMessageBox(const CString& message, UINT nType) { return AfxMessageBox(message, nType | MB_OK); }

struct InstallHooks {
  InstallHooks() {
    quilex::user::SetWinHelpHandler(&RunWinHelp);
    quilex::SetReportErrorHook(&ReportInMessageBox);
  }
} g_installHooks;
}  // namespace

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (nCmd == HELP_QUIT) return;  // no viewer is held open
  CString file = m_pszHelpFilePath ? CString(m_pszHelpFilePath) : DefaultManual(this);
  CString target = file;
  if (nCmd == HELP_CONTEXT && dwData) {
    // a place in the manual: an anchor named by the context id
    CString anchor;
    anchor.Format("#%lu", (unsigned long)dwData);
    target = (file.Left(1) == "/" ? CString("file://") : CString("")) + file + anchor;
  }
  m_strLastHelp = target;
  HINSTANCE r = ::ShellExecute(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, "open", target, nullptr, nullptr, SW_SHOW);
  if ((INT_PTR)r <= 32) TRACE("The manual %s could not be opened.\n", (LPCTSTR)file);
}

void CWinApp::OnHelp() {
  // the frame (and through it the window with the focus) says which help
  if (CWnd* main = m_pMainWnd)
    if (main->SendMessage(WM_COMMANDHELP, 0, 0)) return;
  WinHelp(0, HELP_FINDER);
}
void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }
void CWinApp::OnHelpUsing() { WinHelp(0, HELP_HELPONHELP); }
void CWinApp::OnContextHelp() {
  if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd)) frame->OnContextHelp();
}

// ---- F1 and context help in frames --------------------------------------------------------------
LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam) {
  // the window with the focus may know better
  DWORD context = (DWORD)lParam;
  if (!context) {
    for (HWND h = ::GetFocus(); h && h != m_hWnd && !context; h = ::GetParent(h))
      if (::IsChild(m_hWnd, h)) context = (DWORD)::SendMessage(h, WM_HELPHITTEST, 0, 0);
  }
  if (!context && m_nIDHelp) context = HID_BASE_RESOURCE + m_nIDHelp;
  if (!context) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->WinHelp(context, HELP_CONTEXT);
  return TRUE;
}

void CFrameWnd::OnHelp() {
  if (!SendMessage(WM_COMMANDHELP, 0, 0))
    if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_FINDER);
}

DWORD CFrameWnd::MapClientArea(HWND hWndHit, POINT point) {
  // the window under the point, then its parents, may name a help id
  for (HWND h = hWndHit; h; h = ::GetParent(h)) {
    POINT p = point;
    ::ScreenToClient(h, &p);
    if (DWORD id = (DWORD)::SendMessage(h, WM_HELPHITTEST, 0, MAKELPARAM(p.x, p.y))) return id;
    if (h == m_hWnd) break;
  }
  return m_nIDHelp ? HID_BASE_RESOURCE + m_nIDHelp : 0;
}

BOOL CFrameWnd::ProcessHelpMsg(MSG& msg, DWORD* pContext) {
  *pContext = 0;
  switch (msg.message) {
    case WM_KEYDOWN:
      if (msg.wParam == VK_ESCAPE) return FALSE;
      break;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_CANCELMODE: return FALSE;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
      POINT pt = msg.pt;
      if (msg.message == WM_LBUTTONDOWN) {
        pt = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ::ClientToScreen(msg.hwnd, &pt);
      }
      HWND hit = ::WindowFromPoint(pt);
      if (hit == m_hWnd || ::IsChild(m_hWnd, hit)) *pContext = MapClientArea(hit, pt);
      return FALSE;  // a click anywhere ends the mode
    }
    case WM_COMMAND:
      // a command chosen from a menu or a bar: its help
      if (HIWORD(msg.wParam) == 0 || HIWORD(msg.wParam) == 1) *pContext = HID_BASE_COMMAND + LOWORD(msg.wParam);
      return FALSE;
    default: break;
  }
  ::TranslateMessage(&msg);
  ::DispatchMessage(&msg);
  return TRUE;
}

void CFrameWnd::ExitHelpMode() {
  if (!m_bHelpMode) return;
  m_bHelpMode = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CFrameWnd::OnContextHelp() {
  if (m_bHelpMode || !m_hWnd) return;
  quilex::user::WorkHold mode;  // a close waits until the mode has ended
  m_bHelpMode = TRUE;
  SetCapture();
  ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
  DWORD context = 0;
  MSG msg;
  while (m_bHelpMode && m_hWnd) {
    if (::GetCapture() != m_hWnd) break;  // the capture went elsewhere: the mode ends
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);  // the program ends: the main loop sees it
      break;
    }
    if (msg.message == WM_EXITHELPMODE) break;
    if (!ProcessHelpMsg(msg, &context)) break;
  }
  ExitHelpMode();
  if (context)
    if (CWinApp* app = AfxGetApp()) app->WinHelp(context, HELP_CONTEXT);
}
