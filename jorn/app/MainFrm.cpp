#include "MainFrm.h"

#include "JornView.h"
#include "resource.h"

#include <jorn/JornSettings.h>

#include <platform/menu.h>
#include <platform/messages.h>

#include <string>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_COPYDATA()
END_MESSAGE_MAP()

namespace {
constexpr uintptr_t kActiveChannelData = 4;
}  // namespace

CMainFrame::CMainFrame() : m_bFirstActivation(TRUE), m_bModified(FALSE), m_hJornAccel(nullptr) {}

CJornView* CMainFrame::GetJornView() const {
  if (m_pJornView) return m_pJornView;
  CView* v = GetActiveView();
  if (!v) {
    CWnd* w = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    v = w && w->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(w) : nullptr;
  }
  return v && v->IsKindOf(RUNTIME_CLASS(CJornView)) ? static_cast<CJornView*>(v) : nullptr;
}

namespace {
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndToolBar.CreateEx(
          this, TBSTYLE_FLAT,
          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  if (!m_wndStatusBar.Create(this) ||
      !m_wndStatusBar.SetIndicators(kIndicators, int(sizeof kIndicators / sizeof kIndicators[0])))
    return -1;
  // The menu bar and the keys of the frame's resource, when the frame did
  // not load them itself.
  if (!GetMenuHandle()) {
    HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    if (menu) ::SetMenu(m_hWnd, menu);
  }
  m_hJornAccel = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  return 0;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (m_hJornAccel && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      ::TranslateAccelerator(m_hWnd, m_hJornAccel, pMsg))
    return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

// The keys go to the view.
void CMainFrame::OnSetFocus(CWnd* pOldWnd) {
  if (CJornView* view = GetJornView(); view && view->m_hWnd) {
    view->SetFocus();
    return;
  }
  CFrameWnd::OnSetFocus(pOldWnd);
}

// The window goes where it was saved, on whichever monitor that is; the
// window system moves it only when it would be out of reach (off every
// monitor, its caption off the work areas).
void CMainFrame::ApplyPlacement(const RECT& normal) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  wp.flags = 0;
  wp.showCmd = SW_SHOWNORMAL;
  wp.ptMinPosition = POINT{0, 0};
  wp.ptMaxPosition = POINT{-GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER)};
  wp.rcNormalPosition = normal;
  SetWindowPlacement(&wp);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE || !m_bFirstActivation) return;
  m_bFirstActivation = FALSE;
  const CString text = AfxGetApp()->GetProfileString("Window Size", "Rect", "");
  bool unsaved = false;
  const quilex::jorn::JrnRect r = quilex::jorn::ParseWindowRect(std::string(static_cast<LPCTSTR>(text)), &unsaved);
  const RECT place{r.left, r.top, r.right, r.bottom};
  // without a saved place the program's own is on the primary monitor
  ApplyPlacement(unsaved ? quilex::user::OnThePrimaryMonitor(place, WS_OVERLAPPEDWINDOW) : place);
}

void CMainFrame::OnDestroy() {
  if (m_hJornAccel) ::DestroyAcceleratorTable(m_hJornAccel);
  m_hJornAccel = nullptr;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (GetWindowPlacement(&wp)) {
    const RECT& n = wp.rcNormalPosition;
    const std::string text = quilex::jorn::FormatWindowRect({int(n.left), int(n.top), int(n.right), int(n.bottom)});
    AfxGetApp()->WriteProfileString("Window Size", "Rect", text.c_str());
  }
  CFrameWnd::OnDestroy();
}

void CMainFrame::OnClose() {
  CJornView* view = GetJornView();
  if (view && view->IsStarted()) {
    // A Yes whose save is cancelled or fails keeps the program running.
    if (!view->Files().QuerySave()) return;
    m_bModified = FALSE;  // answered: the document does not ask again
    view->WriteSettings();
  }
  if (view) view->CloseClient();
  CFrameWnd::OnClose();
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  if (pCopyDataStruct && pCopyDataStruct->dwData == kActiveChannelData) {
    if (CJornView* view = GetJornView())
      view->ActiveChannelNotification(pCopyDataStruct->lpData, pCopyDataStruct->cbData);
    return TRUE;
  }
  return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}
