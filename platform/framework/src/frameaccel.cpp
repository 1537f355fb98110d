// The keys of a frame: its accelerator table is matched against the key
// messages meant for the frame and its children before they are dispatched.
#include <platform/framework.h>
#include <platform/mdi.h>
#include <platform/menu.h>
#include <platform/resources.h>

namespace {
bool IsKeyMessage(const MSG* m) { return m && m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST; }
}  // namespace

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszAccelName) {
  HACCEL table = ::LoadAccelerators(nullptr, lpszAccelName);
  if (!table) return FALSE;
  if (m_bOwnAccelTable && m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = table;
  m_bOwnAccelTable = TRUE;
  return TRUE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (IsKeyMessage(pMsg) && m_hWnd) {
    if (HACCEL table = GetDefaultAccelerator()) {
      // an MDI child's commands go to its MDI frame, whose route passes them
      // to the active child after the frame's own handlers had their turn
      HWND target = m_hWnd;
      if (GetExStyle() & WS_EX_MDICHILD)
        for (HWND up = ::GetParent(m_hWnd); up; up = ::GetParent(up))
          if (dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(up))) {
            target = up;
            break;
          }
      if (::TranslateAccelerator(target, table, pMsg)) return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // A key inside the active child met the child's table on its way up; one
  // from elsewhere (the frame, a bar) meets it here, before the frame's.
  if (IsKeyMessage(pMsg) && m_hWnd) {
    CMDIChildWnd* child = MDIGetActive();
    HWND c = child ? child->m_hWnd : nullptr;
    if (c && pMsg->hwnd != c && !::IsChild(c, pMsg->hwnd)) {
      if (HACCEL table = child->GetDefaultAccelerator())
        if (::TranslateAccelerator(m_hWnd, table, pMsg)) return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}
