// The MDI frame's menu-bar option: the frame made with it carries a menu bar
// (made by toolkit/controls through SECFrameMenuPlugIn) instead of a window
// menu. The bar shows the menu of the active document frame's resource id,
// else the frame's own, and the MDI window list goes into that menu.
#include <toolkit/secdockfrm.h>
#include <toolkit/secmdi.h>

CControlBar* SECMDIFrameWnd::GetMenuBar() const {
  return m_menuPlugIn.m_pMenuBar ? m_menuPlugIn.m_pMenuBar->GetBar() : nullptr;
}

HMENU SECMDIFrameWnd::GetDefaultMenu() {
  if (HasMenuBar()) return m_menuPlugIn.m_hMenuBarMenu;
  return m_hMenuDefault;
}

void SECMDIFrameWnd::SetMenuBarMenu(UINT nID) {
  SECMenuBarLink* link = m_menuPlugIn.m_pMenuBar;
  if (link == nullptr) return;
  if (nID == UINT(-1) || nID == 0) nID = m_nIDHelp;
  HMENU menu = GetMenuForId(nID);
  if (menu != nullptr) link->ShowMenu(menu, nID);
  else if (!link->ShowMenuByID(nID) && nID != m_nIDHelp && m_menuPlugIn.m_hMenuBarMenu != nullptr)
    link->ShowMenu(m_menuPlugIn.m_hMenuBarMenu, m_nIDHelp);  // a frame without a menu: the frame's own
  UpdateMenuBarWindowMenu();
  if (CControlBar* bar = link->GetBar(); bar != nullptr && bar->m_hWnd != nullptr) {
    RecalcLayout(TRUE);
    bar->Invalidate(TRUE);
  }
}

void SECMDIFrameWnd::UpdateMenuBarButtons() {
  if (SECMenuBarLink* link = m_menuPlugIn.m_pMenuBar) link->UpdateButtons();
}

void SECMDIFrameWnd::UpdateMenuBarWindowMenu() {
  SECMenuBarLink* link = m_menuPlugIn.m_pMenuBar;
  if (link == nullptr || m_hWndMDIClient == nullptr) return;
  if (HMENU window = GetWindowMenuPopup(link->GetMenu()))
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, 0, LPARAM(window));
}

namespace sec_docking {
void DockMenuBar(CFrameWnd* pFrame, CControlBar* pBar) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr || pBar->m_pDockBar != nullptr ||
      DockBarByID(pFrame, AFX_IDW_DOCKBAR_TOP) == nullptr)
    return;
  DockControlBarEx(pFrame, pBar, SECDockPos{0, 0, SEC_DOCKPOS_NEW_ROW}, AFX_IDW_DOCKBAR_TOP, SECDockSize{1.0f, 0},
                   LM_HORZ | LM_HORZDOCK, false);
}

// The frame's window without a menu (the menu of the id goes to the bar when
// the frame's WM_CREATE has made it), with the title, keys and icon of the id.
BOOL LoadFrameWithoutMenu(CFrameWnd* pFrame, UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
  pFrame->m_nIDHelp = nIDResource;
  CString full, title;
  full.LoadString(nIDResource);
  AfxExtractSubString(title, full, 0);
  if (!pFrame->Create(nullptr, title, dwDefaultStyle, CFrameWnd::rectDefault, pParentWnd, nullptr, 0, pContext))
    return FALSE;
  pFrame->m_hMenuDefault = nullptr;
  if (!pFrame->m_hAccelTable) pFrame->LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource))) {
    pFrame->SetIcon(icon, TRUE);
    pFrame->SetIcon(icon, FALSE);
  }
  return TRUE;
}
}  // namespace sec_docking

BOOL SECMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!m_menuPlugIn.m_bMenuBar) return CMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
  if (!sec_docking::LoadFrameWithoutMenu(this, nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  UpdateMenuBarWindowMenu();
  return TRUE;
}

CControlBar* SECFrameWnd::GetMenuBar() const {
  return m_menuPlugIn.m_pMenuBar ? m_menuPlugIn.m_pMenuBar->GetBar() : nullptr;
}

BOOL SECFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!m_menuPlugIn.m_bMenuBar) return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
  return sec_docking::LoadFrameWithoutMenu(this, nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

BOOL SECMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (m_menuPlugIn.m_bMenuBar) return CreateClient(lpcs, nullptr);  // no window-list menu of its own
  return CMDIFrameWnd::OnCreateClient(lpcs, pContext);
}

BOOL SECMDIFrameWnd::NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder) {
  if (lpRectBorder != nullptr && lpRectBorder->left == 0 && lpRectBorder->top == 0 && lpRectBorder->right == 0 &&
      lpRectBorder->bottom == 0)
    if (SECMenuBarLink* link = m_menuPlugIn.m_pMenuBar) link->SetEmptyBorderSpace(TRUE);
  return CMDIFrameWnd::NegotiateBorderSpace(nBorderCmd, lpRectBorder);
}
