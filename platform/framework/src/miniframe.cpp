// CMiniFrameWnd (a frame with a small caption) and CMiniDockFrameWnd (the
// floating frame around a dock bar that holds floating control bars).
#include <platform/ctrlbar.h>

#include <algorithm>

namespace {
// The mini-frame bits of a frame style; the window gets a thick frame for MFS_THICKFRAME.
constexpr DWORD kMiniBits =
    MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_THICKFRAME | MFS_MOVEFRAME | MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
}  // namespace

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
ON_WM_NCACTIVATE()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() : m_bSysTracking(FALSE), m_bInSys(FALSE), m_bActive(FALSE) {}
CMiniFrameWnd::~CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                           UINT nID, void*) {
  return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  m_strCaption = lpWindowName ? lpWindowName : "";
  m_strTitle = m_strCaption;
  m_dwMiniStyle = dwStyle & kMiniBits;
  DWORD window = dwStyle & ~kMiniBits;
  if (dwStyle & (MFS_THICKFRAME | MFS_4THICKFRAME)) window |= WS_THICKFRAME;
  if (!lpClassName) lpClassName = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(COLOR_BTNFACE + 1));
  (void)nID;
  return CWnd::CreateEx(dwExStyle | WS_EX_TOOLWINDOW, lpClassName, lpWindowName, window, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top,
                        pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr, lpParam);
}

void CMiniFrameWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
  CFrameWnd::CalcWindowRect(lpClientRect, nAdjustType);
}

// ---- CMiniDockFrameWnd -------------------------------------------------------------------
static CControlBar* FirstBar(CDockBar& dock) {
  for (const CDockBar::Entry& e : dock.m_arrBars)
    if (e.pBar && e.pBar->m_hWnd) return e.pBar;
  return nullptr;
}

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
ON_WM_CLOSE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_ENTERSIZEMOVE()
ON_WM_EXITSIZEMOVE()
ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}
CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  DWORD style =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
  if (!(dwBarStyle & CBRS_SIZE_DYNAMIC)) style |= MFS_MOVEFRAME;
  m_bInRecalcLayout = TRUE;  // no layout while the frame and its dock bar are made
  CRect rect(0, 0, 0, 0);
  if (!CMiniFrameWnd::CreateEx(0, nullptr, "", style, rect, pParent, 0)) {
    m_bInRecalcLayout = FALSE;
    return FALSE;
  }
  const DWORD dock = ((dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) |
                     (dwBarStyle & CBRS_FLOAT_MULTI);
  if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | dock, AFX_IDW_DOCKBAR_FLOAT)) {
    m_bInRecalcLayout = FALSE;
    DestroyWindow();
    return FALSE;
  }
  // the dock bar belongs to the docking frame: its commands and its saved state go there
  RemoveControlBar(&m_wndDockBar);
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    m_wndDockBar.m_pDockSite = static_cast<CFrameWnd*>(pParent);
    m_wndDockBar.m_pDockSite->AddControlBar(&m_wndDockBar);
  }
  m_wndDockBar.SetOwner(pParent);
  m_bInRecalcLayout = FALSE;
  return TRUE;
}

// The frame fits its bars: their size asked with a query, the window made
// that big around it, then the bars placed; the first visible bar's title is
// the frame's.
void CMiniDockFrameWnd::RecalcLayout(BOOL bNotify) {
  (void)bNotify;
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  CRect query(0, 0, 0, 0);
  CRect area(0, 0, 0x7FFF, 0x7FFF);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query, &area, FALSE);
  CRect window(0, 0, query.Width(), query.Height());
  ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
  CRect now;
  GetWindowRect(&now);
  if (now.Width() != window.Width() || now.Height() != window.Height())
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, nullptr, TRUE);
  CString title;
  for (const CDockBar::Entry& e : m_wndDockBar.m_arrBars)
    if (e.pBar && e.pBar->m_hWnd && e.pBar->IsVisible()) {
      e.pBar->GetWindowText(title);
      break;
    }
  CString current;
  GetWindowText(current);
  if (current != title) SetWindowText(title);
  m_bInRecalcLayout = FALSE;
}

void CMiniDockFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  CWnd* owner = GetParent();
  if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    static_cast<CFrameWnd*>(owner)->GetMessageString(nID, rMessage);
  else CFrameWnd::GetMessageString(nID, rMessage);
}

void CMiniDockFrameWnd::OnSize(UINT nType, int cx, int cy) { CFrameWnd::OnSize(nType, cx, cy); }

// The frame lands wherever it shows, floats or grows (Landing): its caption
// with the caption's buttons comes onto a monitor's work area (a place saved
// or remembered on a monitor that has gone, a frame grown past the edge by
// larger buttons or by being laid out when it is shown), and a frame larger
// than that work area shrinks to it as far as its bar can.  Whatever the
// order in which a frame is placed, laid out and shown, the last of them
// sees its final size.  While the user moves or sizes it, it lands at the
// end.
void CMiniDockFrameWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CMiniFrameWnd::OnWindowPosChanged(lpwndpos);
  if (!lpwndpos || m_bMovingOrSizing) return;
  const bool shown = (lpwndpos->flags & SWP_SHOWWINDOW) != 0;
  const bool placed = (lpwndpos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE);
  if (shown || placed) LandWithinReach();
}

void CMiniDockFrameWnd::OnEnterSizeMove() {
  m_bMovingOrSizing = true;
  Default();
}

void CMiniDockFrameWnd::OnExitSizeMove() {
  m_bMovingOrSizing = false;
  Default();
  LandWithinReach();
}

// The frame styles the frame lands by: its own, or where it has no caption
// of its own and holds a framed window (a floating document frame drawing
// its caption and sizing frame over the whole frame), that window's caption,
// system menu and sizing frame, which are what the user reaches.
static BOOL CALLBACK FindFramed(HWND child, LPARAM out) {
  if (((DWORD)::GetWindowLong(child, GWL_STYLE) & (WS_CAPTION | WS_VISIBLE)) != (WS_CAPTION | WS_VISIBLE)) return TRUE;
  *reinterpret_cast<HWND*>(out) = child;
  return FALSE;
}

HWND CMiniDockFrameWnd::FramedWindow() const {
  HWND framed = nullptr;
  if ((GetStyle() & WS_CAPTION) != WS_CAPTION)
    ::EnumChildWindows(m_hWnd, FindFramed, reinterpret_cast<LPARAM>(&framed));
  return framed;
}

DWORD CMiniDockFrameWnd::LandingStyle() const {
  const HWND framed = FramedWindow();
  return GetStyle() |
         (framed ? (DWORD)::GetWindowLong(framed, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME) : 0);
}

// A frame the change of the monitors took out of reach lands on a monitor
// there is; a hidden one lands when it shows.
LRESULT CMiniDockFrameWnd::OnDisplayChange(WPARAM, LPARAM) {
  if (quilex::user::TakenOutOfReach(m_hWnd, LandingStyle())) LandWithinReach();
  return 0;
}

// The frame's only visible bar, of the dock bar it holds (null when it holds
// several).
static CControlBar* OnlyBar(CWnd* frame) {
  CControlBar* only = nullptr;
  for (CWnd* child = frame->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    auto* dock = dynamic_cast<CDockBar*>(child);
    if (!dock) continue;
    for (const CDockBar::Entry& e : dock->m_arrBars) {
      if (!e.pBar || !e.pBar->m_hWnd || !e.pBar->IsVisible()) continue;
      if (only) return nullptr;
      only = e.pBar;
    }
  }
  return only;
}

void CMiniDockFrameWnd::LandWithinReach() {
  if (m_bLanding || !m_hWnd || !IsWindowVisible()) return;
  CRect now;
  GetWindowRect(&now);
  const DWORD style = LandingStyle();
  const CRect to(quilex::user::Landing(now, style));
  if (to == now) return;
  m_bLanding = true;
  CControlBar* bar = to.Size() != now.Size() ? OnlyBar(this) : nullptr;
  if (bar) {
    // the bar takes the size a user's sizing of the frame to that size would
    // give it (its width first; its height where it is still too tall)
    // (what the bar takes, which the frame snaps to: its window may not have
    // followed yet while it floats again in a new size)
    const CSize inside = bar->CalcDynamicLayout(-1, LM_HORZ);
    const CSize margin(now.Width() - inside.cx, now.Height() - inside.cy);
    if (to.Width() < now.Width()) bar->CalcDynamicLayout(std::max(0, to.Width() - margin.cx), LM_HORZ | LM_COMMIT);
    if (bar->CalcDynamicLayout(-1, LM_HORZ).cy + margin.cy > to.Height())
      bar->CalcDynamicLayout(std::max(0, to.Height() - margin.cy), LM_HORZ | LM_LENGTHY | LM_COMMIT);
    SetWindowPos(nullptr, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
  }
  // then moved with the size its bars take
  GetWindowRect(&now);
  const CRect at(quilex::user::LandIn(now, quilex::user::WorkAreaOf(to), style & ~(DWORD)WS_THICKFRAME));
  if (at != now) SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // a framed window drawing the frame's caption covers the frame again
  if (const HWND framed = FramedWindow(); framed && bar) {
    CRect over;
    GetWindowRect(&over);
    ::MapWindowPoints(nullptr, ::GetParent(framed), reinterpret_cast<POINT*>(&over), 2);
    ::SetWindowPos(framed, nullptr, over.left, over.top, over.Width(), over.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  m_bLanding = false;
}

// Closing hides the bars; the frame hides with its last visible bar.
void CMiniDockFrameWnd::OnClose() { m_wndDockBar.ShowAll(FALSE); }

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) {
    // a dynamic bar is sized through its dock context
    CControlBar* bar = FirstBar(m_wndDockBar);
    if (bar && bar->m_pDockContext && (bar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
      bar->m_pDockContext->StartResize((int)nHitTest, point);
      return;
    }
  }
  if (nHitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
    CControlBar* bar = FirstBar(m_wndDockBar);
    if (bar && bar->m_pDockContext) {
      BringWindowToTop();
      bar->m_pDockContext->StartDrag(point);
      return;
    }
  }
  Default();
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
  (void)point;
  if (nHitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
    CControlBar* bar = FirstBar(m_wndDockBar);
    if (bar && bar->m_pDockContext) {
      bar->m_pDockContext->ToggleDocking();
      return;
    }
  }
  Default();
}
