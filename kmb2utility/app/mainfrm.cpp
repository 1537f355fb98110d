// KMB2_Utility's main frame.
#include "mainfrm.h"

#include <platform/debug.h>
#include <platform/menu.h>

#include "kmb2_utility.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
#ifndef KMB2_WITH_FRAME_BARS
ON_WM_SIZE()
#endif
END_MESSAGE_MAP()

#ifdef KMB2_WITH_FRAME_BARS
static const UINT indicators[] = {
    ID_SEPARATOR,  // the message pane
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};
#endif

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() {
  if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The frame's menu and keys (resource 128) when the frame came without them.
  if (!::GetMenu(m_hWnd))
    if (HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME))) ::SetMenu(m_hWnd, menu);
  m_hAccel = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME));
#ifdef KMB2_WITH_FRAME_BARS
  if (!m_wndToolBar.CreateEx(
          this, TBSTYLE_FLAT,
          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
    OutputDebugString("Failed to create toolbar\n");
    return -1;
  }
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, sizeof indicators / sizeof(UINT))) {
    OutputDebugString("Failed to create status bar\n");
    return -1;
  }
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
#endif
  return 0;
}

#ifndef KMB2_WITH_FRAME_BARS
// Without control bars the view fills the client area.
void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  if (CWnd* view = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE)) view->MoveWindow(0, 0, cx, cy);
}
#endif

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // While a test runs, the report, the dialogs and the port stay as they are:
  // no command of the frame's menus, keys or toolbar runs.
  if (quilex::kmb2::IsActionRunning() && !pHandlerInfo) {
    if (nCode == CN_COMMAND) return TRUE;
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(FALSE);
      return TRUE;
    }
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
  if (m_hAccel && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST &&
      ::TranslateAccelerator(m_hWnd, m_hAccel, pMsg))
    return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMainFrame::OnClose() {
  if (quilex::kmb2::IsActionRunning()) return;
  CFrameWnd::OnClose();
}
