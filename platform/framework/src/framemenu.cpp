// A frame's menus: command-UI updates of a pop-up about to open, and the
// prompt of the hot menu item.
#include <platform/framework.h>
#include <platform/menu.h>

#include <algorithm>

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  (void)nIndex;
  Default();
  if (bSysMenu || !pPopupMenu || !pPopupMenu->m_hMenu) return;
  CCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = (UINT)std::max(pPopupMenu->GetMenuItemCount(), 0);
  // an update handler may put items in or take them out: it moves m_nIndex
  // past what it put in and keeps m_nIndexMax the item count
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const int i = (int)state.m_nIndex;
    state.m_pSubMenu = nullptr;
    state.m_nID = pPopupMenu->GetMenuItemID(i);
    if (state.m_nID == 0) continue;  // a separator
    if (state.m_nID == (UINT)-1) {
      // an item that opens a sub-menu follows that sub-menu's first item
      CMenu* sub = pPopupMenu->GetSubMenu(i);
      if (!sub) continue;
      state.m_nID = sub->GetMenuItemID(0);
      if (state.m_nID == 0 || state.m_nID == (UINT)-1) continue;
      state.m_pSubMenu = sub;
      state.DoUpdate(this, FALSE);
    } else {
      // system commands are left alone
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // a handler that took items out without saying so ends the walk
    const int now = pPopupMenu->GetMenuItemCount();
    if (now < (int)state.m_nIndexMax) return;
  }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  UINT id;
  if (nFlags == 0xFFFF && !hSysMenu) id = AFX_IDS_IDLEMESSAGE;  // the menu closed
  else if (nFlags & (MF_POPUP | MF_SEPARATOR)) id = 0;
  else id = nItemID;
  SendMessage(WM_SETMESSAGESTRING, (WPARAM)id);
}
