// Frames: the frame of a window, activation kept in step between a frame and
// its floating frames, the delayed menu update, and the thread's routing frame.
#include <platform/ctrlbar.h>
#include <platform/framework.h>

// ---- the frame of a window -------------------------------------------------------------------
CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                                                        : GetParentFrame();
  while (frame)
    if (CFrameWnd* outer = frame->GetParentFrame()) frame = outer;
    else break;
  return frame;
}

// ---- the routing frame ---------------------------------------------------------------------------
namespace {
thread_local CFrameWnd* t_routingFrame = nullptr;
}
CFrameWnd* AFXAPI AfxGetRoutingFrame() { return t_routingFrame; }
CFrameWnd* PASCAL CFrameWnd::GetRoutingFrame() { return t_routingFrame; }
CPushRoutingFrame::CPushRoutingFrame(CFrameWnd* pNewRoutingFrame) : m_pOldRoutingFrame(t_routingFrame) {
  t_routingFrame = pNewRoutingFrame;
}
CPushRoutingFrame::~CPushRoutingFrame() { t_routingFrame = m_pOldRoutingFrame; }

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  CPushRoutingFrame push(this);
  return CWnd::OnCommand(wParam, lParam);
}

// ---- activation ----------------------------------------------------------------------------------
namespace {
// Whether `other` is `frame` or a window it owns that keeps its activation in
// step with it (answers FS_SYNCACTIVE).
bool InFamily(HWND frame, HWND other) {
  if (!frame || !other) return false;
  if (other == frame) return true;
  for (HWND o = ::GetWindow(other, GW_OWNER); o; o = ::GetWindow(o, GW_OWNER))
    if (o == frame) return ::SendMessage(other, WM_FLOATSTATUS, FS_SYNCACTIVE, 0) != 0;
  return false;
}
}  // namespace

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (!m_hWnd) return;
  if (nCmdShow == -1) nCmdShow = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? SW_SHOWNORMAL : SW_SHOW);
  if (nCmdShow == SW_SHOWNORMAL && !IsIconic() && IsZoomed()) nCmdShow = SW_SHOW;  // a zoomed frame stays zoomed
  ShowWindow(nCmdShow);
  BringWindowToTop();
  if (!(GetStyle() & WS_CHILD)) SetActiveWindow();
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags) {
  if (!m_hWnd) return;
  // the pop-ups this frame owns, directly or through one another
  for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h == m_hWnd) continue;
    bool owned = false;
    for (HWND o = ::GetWindow(h, GW_OWNER); o && !owned; o = ::GetWindow(o, GW_OWNER)) owned = o == m_hWnd;
    if (owned) ::SendMessage(h, WM_FLOATSTATUS, (WPARAM)dwFlags, 0);
  }
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  Default();
  CFrameWnd* top = GetTopLevelFrame();
  if (!top || (GetStyle() & WS_CHILD)) return;
  // activation moving to one of this frame's floating frames keeps the frame looking active
  const bool stay = nState == WA_INACTIVE && pWndOther && InFamily(top->m_hWnd, pWndOther->m_hWnd);
  if (stay) top->m_nFlags |= WF_STAYACTIVE;
  else top->m_nFlags &= ~WF_STAYACTIVE;
  if (stay) {
    // the caption is drawn again as the stay-active flag has it (a frame may drop the flag meanwhile)
    top->SendMessage(WM_NCACTIVATE, FALSE);
  } else {
    top->NotifyFloatingWindows(nState == WA_INACTIVE ? FS_DEACTIVATE : FS_ACTIVATE);
  }
  if (nState != WA_INACTIVE && !bMinimized)
    if (CView* view = GetActiveView()) view->OnActivateFrame(nState, this);
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive) {
  if (m_nFlags & WF_STAYACTIVE) bActive = TRUE;
  if (!IsWindowEnabled()) bActive = FALSE;  // a disabled frame (a modal dialog is up) never looks active
  return (BOOL)DefWindowProc(WM_NCACTIVATE, (WPARAM)bActive, 0);
}

void CFrameWnd::OnEnable(BOOL bEnable) {
  Default();
  if (!(GetStyle() & WS_CHILD)) NotifyFloatingWindows(bEnable ? FS_ENABLE : FS_DISABLE);
}

// ---- floating (mini) frames --------------------------------------------------------------------------
LRESULT CMiniFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM) {
  const DWORD flags = (DWORD)wParam;
  const bool sync = (m_dwMiniStyle & MFS_SYNCACTIVE) != 0;
  if (flags & FS_SYNCACTIVE) return sync ? TRUE : FALSE;
  if (sync && (flags & (FS_ACTIVATE | FS_DEACTIVATE)))
    SendMessage(WM_NCACTIVATE, (flags & FS_ACTIVATE) != 0 ? TRUE : FALSE);
  if (flags & (FS_SHOW | FS_HIDE))
    SetWindowPos(
        nullptr, 0, 0, 0, 0,
        (flags & FS_SHOW ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (flags & (FS_ENABLE | FS_DISABLE)) EnableWindow((flags & FS_ENABLE) != 0);
  return TRUE;
}

BOOL CMiniFrameWnd::OnNcActivate(BOOL bActive) {
  m_bActive = bActive;
  return (BOOL)DefWindowProc(WM_NCACTIVATE, (WPARAM)bActive, 0);
}

void CMiniFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL) {
  Default();
  if (!(m_dwMiniStyle & MFS_SYNCACTIVE)) return;
  CWnd* owner = CWnd::FromHandle(::GetWindow(m_hWnd, GW_OWNER));
  auto* frame = owner ? dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(owner->m_hWnd)) : nullptr;
  if (!frame) return;
  const bool family = pWndOther && InFamily(frame->m_hWnd, pWndOther->m_hWnd);
  if (nState != WA_INACTIVE) {
    // the owner and the other floating frames look active with this one
    frame->m_nFlags |= WF_STAYACTIVE;
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    frame->NotifyFloatingWindows(FS_ACTIVATE);
  } else if (family) {
    SendMessage(WM_NCACTIVATE, TRUE);  // activation stays in the family
  } else {
    frame->m_nFlags &= ~WF_STAYACTIVE;
    frame->SendMessage(WM_NCACTIVATE, FALSE);
    frame->NotifyFloatingWindows(FS_DEACTIVATE);
  }
}

// ---- menus -----------------------------------------------------------------------------------------
void CFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt) {
  m_hMenuAlt = hMenuAlt;
  m_nIdleFlags |= idleMenu;
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (!m_hWnd || (GetStyle() & WS_CHILD)) return;
  HMENU menu = hMenuAlt ? hMenuAlt : m_hMenuDefault;
  if (menu && ::GetMenu(m_hWnd) != menu) ::SetMenu(m_hWnd, menu);
}
