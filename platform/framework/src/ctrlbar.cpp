// CControlBar: the base of every bar a frame lays out along its edges, and
// the framework's tool-tip filter (tips and fly-by help for windows with
// WF_TOOLTIPS, asked through OnToolHitTest).
#include <platform/ctrlbar.h>
#include <platform/paint.h>

#include <algorithm>

namespace {

// Lets a bar take its strip from a frame's free area, draws its borders and gripper, and shows
// tips and status help for the tool under the mouse. Layout runs through OnSizeParent, which
// settles a pending show or hide, asks CalcDynamicLayout for a size and cuts it out of the shared
// rectangle, so the order in which bars get the message decides their places. Mouse messages go
// through ToolTipFilter, which compares the tool hit with the thread's t_tip and acts on a change.
// CalcInsideRect gives the insets both for sizes and for the non-client area. Notifications from
// child controls go on to the bar's owner.
constexpr int kGripper = 8;  // room of a gripper at the bar's leading edge
constexpr UINT_PTR kFlyByTimer = 0xE000;
constexpr UINT kFlyByCheck = 200;  // ms between checks that the mouse is still on the bar

// ---- the thread's tool tip ---------------------------------------------------------------
struct TipThreadState {
  CToolTipCtrl* tip = nullptr;
  // Window whose tools are tracked, kept as a handle because its object may be gone when Leave
  // looks it up.
  HWND owner = nullptr;
  // The tool last hit, -1 for none. Together with owner it tells whether the mouse has reached
  // another tool.
  INT_PTR hit = -1;
  // Copy of the tool as it was added: DropTool needs the same hwnd and uId to delete it, and the
  // relay finds the target window in it.
  TOOLINFO ti{};
  bool toolAdded = false;
};
thread_local TipThreadState t_tip;

// The thread's tool-tip control, owned by the top-level window of the
// window whose tools it shows (so it goes with that window).
CToolTipCtrl* ThreadTip(CWnd* owner) {
  HWND top = owner ? ::GetAncestor(owner->m_hWnd, GA_ROOT) : nullptr;
  CToolTipCtrl* tip = t_tip.tip;
  // A tip window is reused only while it lives and has the same top-level owner. When the mouse
  // goes to another frame, the old window is destroyed and the same C++ object gets a new one.
  if (tip && tip->m_hWnd && ::IsWindow(tip->m_hWnd) && ::GetWindow(tip->m_hWnd, GW_OWNER) == top) return tip;
  if (tip && tip->m_hWnd) {
    if (::IsWindow(tip->m_hWnd)) tip->DestroyWindow();
    // A handle that is still here belongs to a dead window and must be let go before Create can
    // attach a new one.
    if (tip->m_hWnd) tip->Detach();
  }
  if (!tip) t_tip.tip = tip = new CToolTipCtrl;
  // A new tip window knows no tools, so the old registration must not be deleted from it later.
  t_tip.toolAdded = false;
  if (!tip->Create(CWnd::FromHandle(top), TTS_ALWAYSTIP)) return nullptr;
  return tip;
}

// The tip may have been destroyed along with its owner. Its tools went with it, so the flag is
// cleared even when no message can be sent.
void DropTool() {
  if (t_tip.toolAdded && t_tip.tip && t_tip.tip->m_hWnd && ::IsWindow(t_tip.tip->m_hWnd))
    ::SendMessage(t_tip.tip->m_hWnd, TTM_DELTOOL, 0, (LPARAM)&t_tip.ti);
  t_tip.toolAdded = false;
}

// Looks in the permanent map, so no temporary object is made. Gives null for a dead window and for
// one that is not a control bar.
CControlBar* BarOf(HWND h) {
  CWnd* w = h && ::IsWindow(h) ? CWnd::FromHandlePermanent(h) : nullptr;
  return w && w->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(w) : nullptr;
}

// Ends the tracking. The owner is cleared last because its bar must first take its fly-by text off
// the status line.
void Leave() {
  DropTool();
  if (CControlBar* bar = BarOf(t_tip.owner))
    if (bar->m_dwStyle & CBRS_FLYBY) bar->SetStatusText(-1);
  t_tip.owner = nullptr;
  t_tip.hit = -1;
}

bool IsMouse(UINT m) {
  return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP ||
         m == WM_MBUTTONDOWN || m == WM_MBUTTONUP || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK;
}

// The last message seen: the same message may come by the message loop's
// pre-translation and by a bar's own window procedure.
thread_local MSG t_lastMsg{};

// Finds the nearest window up the parent chain with WF_TOOLTIPS, hit-tests it, and swaps the
// registered tool only when the owner or the hit has changed. While a tool is registered the
// message is then relayed to the tip control, which does its own timing.
void ToolTipFilter(CWnd* pWnd, MSG* pMsg) {
  const UINT m = pMsg->message;
  if (pMsg->hwnd == t_lastMsg.hwnd && m == t_lastMsg.message && pMsg->wParam == t_lastMsg.wParam &&
      pMsg->lParam == t_lastMsg.lParam && pMsg->time == t_lastMsg.time)
    return;
  t_lastMsg = *pMsg;
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
    CWnd::CancelToolTips(TRUE);
    return;
  }
  if (!IsMouse(m) || !pMsg->hwnd) return;
  // once per message: by the first window object on the way up
  CWnd* first = nullptr;
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
    if ((first = CWnd::FromHandlePermanent(h)) != nullptr) break;
  if (first != pWnd) return;
  CWnd* owner = nullptr;
  for (CWnd* w = pWnd; w && w->m_hWnd; w = w->GetParent()) {
    if (w->m_nFlags & WF_TOOLTIPS) {
      owner = w;
      break;
    }
    // A window without WS_CHILD ends the walk, so a popup does not use the tools of the window
    // that owns it.
    if (!(w->GetStyle() & WS_CHILD)) break;
  }
  if (!owner) {
    if (t_tip.owner) Leave();
    return;
  }
  POINT pt{GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam)};
  ::ClientToScreen(pMsg->hwnd, &pt);
  POINT inOwner = pt;
  ::ScreenToClient(owner->m_hWnd, &inOwner);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  INT_PTR hit = owner->OnToolHitTest(CPoint(inOwner), &ti);
  CControlBar* bar = owner->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(owner) : nullptr;
  // Moving inside one button gives the same hit and skips this block. Going from tool 101 to 102
  // in the same bar drops the first tool, changes the fly-by text and adds the second.
  if (hit != t_tip.hit || owner->m_hWnd != t_tip.owner) {
    if (t_tip.owner && t_tip.owner != owner->m_hWnd) Leave();
    DropTool();
    if (bar && (bar->m_dwStyle & CBRS_FLYBY)) bar->SetStatusText((int)hit);
    t_tip.owner = owner->m_hWnd;
    t_tip.hit = hit;
    // A bar with CBRS_FLYBY alone changes the status text but gets no tip. A window that is not a
    // bar has no such style and gets a tip for any hit.
    if (hit != -1 && (!bar || (bar->m_dwStyle & CBRS_TOOLTIPS))) {
      if (!ti.hwnd) ti.hwnd = owner->m_hWnd;
      if (!ti.lpszText) ti.lpszText = LPSTR_TEXTCALLBACK;
      if (CToolTipCtrl* tip = ThreadTip(owner)) {
        t_tip.ti = ti;
        t_tip.toolAdded = ::SendMessage(tip->m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti) != 0;
      }
    }
  }
  if (t_tip.toolAdded && t_tip.tip) {
    // The tip control matches a relayed message against the tool's own window, so the point is
    // converted to that window: the child itself for TTF_IDISHWND, otherwise the window the tool
    // lies in.
    HWND tool = (t_tip.ti.uFlags & TTF_IDISHWND) ? (HWND)t_tip.ti.uId : t_tip.ti.hwnd;
    POINT c = pt;
    ::ScreenToClient(tool, &c);
    MSG relay{tool, m, pMsg->wParam, MAKELPARAM(c.x, c.y), pMsg->time, pt};
    ::SendMessage(t_tip.tip->m_hWnd, TTM_RELAYEVENT, 0, (LPARAM)&relay);
  }
}

void CancelTips(BOOL) {
  if (t_tip.tip && t_tip.tip->m_hWnd && ::IsWindow(t_tip.tip->m_hWnd)) ::SendMessage(t_tip.tip->m_hWnd, TTM_POP, 0, 0);
}

// A static object whose constructor hands both functions to the window layer at program start; no
// call from the bars is needed.
struct InstallFilter {
  InstallFilter() { quilex::user::SetToolTipFilter(ToolTipFilter, CancelTips); }
} g_installFilter;

}  // namespace

namespace quilex::framework {
// Built-in English texts for the idle prompt and the indicators. An unknown number gives an empty
// string, which LoadFrameworkString reports as a failure.
CString DefaultString(UINT nID) {
  switch (nID) {
    case AFX_IDS_IDLEMESSAGE: return "Ready";
    case ID_INDICATOR_EXT: return "EXT";
    case ID_INDICATOR_CAPS: return "CAP";
    case ID_INDICATOR_NUM: return "NUM";
    case ID_INDICATOR_SCRL: return "SCRL";
    case ID_INDICATOR_OVR: return "OVR";
    case ID_INDICATOR_REC: return "REC";
    default: return CString();
  }
}
BOOL LoadFrameworkString(CString& out, UINT nID) {
  // The program's own string wins over the built-in one, so a program can replace or translate it.
  // Number 0 is not looked up in the resources.
  if (nID != 0 && out.LoadString(nID)) return TRUE;
  out = DefaultString(nID);
  return !out.IsEmpty();
}
}  // namespace quilex::framework

// ---- CControlBar ------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
ON_WM_NCCALCSIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEACTIVATE()
ON_WM_WINDOWPOSCHANGING()
ON_WM_TIMER()
ON_WM_CANCELMODE()
ON_WM_NCHITTEST()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMsg)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_cxLeftBorder(6),
      m_cxRightBorder(6),
      m_cyTopBorder(2),
      m_cyBottomBorder(2),
      m_cxDefaultGap(2),
      m_nMRUWidth(32767),
      m_bAutoDelete(FALSE),
      m_nCount(0),
      m_pData(nullptr),
      m_dwStyle(0),
      m_dwDockStyle(0),
      m_pDockSite(nullptr),
      m_pDockBar(nullptr),
      m_pDockContext(nullptr),
      m_nStateFlags(0),
      m_bIsDockBar(FALSE) {}

CControlBar::~CControlBar() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  // OnDestroy clears m_pDockSite, so this matters for a bar still in the frame's list without
  // having gone through OnDestroy.
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  delete m_pDockContext;
  m_pDockContext = nullptr;
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  // the bar style lives in m_dwStyle (set by the Create of the kind of bar)
  cs.style |= WS_CLIPSIBLINGS;
  return TRUE;
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // m_dwStyle must be set before the window is created, since tips are switched on from it here.
  if (m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY)) EnableToolTips(TRUE);
  // a bar made directly in a frame belongs to its list
  CWnd* parent = GetParent();
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    m_pDockSite = static_cast<CFrameWnd*>(parent);
    m_pDockSite->AddControlBar(this);
  }
  return 0;
}

// Undoes the registrations while the window still exists: the tip tracking and timer need its
// handle, and the dock bar and frame must not keep a pointer to a bar that is going away.
void CControlBar::OnDestroy() {
  if (t_tip.owner == m_hWnd) Leave();
  KillTimer(kFlyByTimer);
  if (m_pDockBar && ::IsWindow(m_pDockBar->m_hWnd)) m_pDockBar->RemoveControlBar(this);
  m_pDockBar = nullptr;
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy() {
  // With m_bAutoDelete the bar must have been made with new, and nothing may touch the object
  // after this call.
  if (m_bAutoDelete) delete this;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
  if (m_dwStyle == dwStyle) return;
  const DWORD old = m_dwStyle;
  // Only the CBRS_ALL bits are kept, and OnBarStyleChange gets the masked value as the new style.
  m_dwStyle = dwStyle & CBRS_ALL;
  EnableToolTips((m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY)) != 0);
  OnBarStyleChange(old, m_dwStyle);
}

// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so a changed border or gripper style
// gets its new insets though position and size stay. A bar without a window picks the style up
// when it is created.
void CControlBar::OnBarStyleChange(DWORD, DWORD) {
  if (m_hWnd)
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Only stores the widths. They show at the next layout or frame change, so a caller with a visible
// bar has to start one.
void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = cxLeft;
  m_cyTopBorder = cyTop;
  m_cxRightBorder = cxRight;
  m_cyBottomBorder = cyBottom;
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle;
  // The context is made once and kept over later calls, which then change only the allowed sides.
  if (!m_pDockContext) m_pDockContext = new CDockContext(this);
  // An explicit owner keeps commands and notifications going to the original parent when docking
  // gives the bar another parent window. An owner set earlier is left alone.
  if (!m_hWndOwner) {
    CWnd* parent = GetParent();
    if (parent) SetOwner(parent);
  }
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  CWnd* p = GetParent();
  while (p && !p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) p = p->GetParent();
  return static_cast<CFrameWnd*>(p);
}

BOOL CControlBar::IsFloating() const {
  if (IsDockBar()) return static_cast<const CDockBar*>(this)->m_bFloating;
  return m_pDockBar && m_pDockBar->m_bFloating;
}

// A pending change counts as done, so callers see the state the next layout will produce and not
// the one on the screen.
BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  if (m_nStateFlags & delayShow) return TRUE;
  return m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
}

// Records the wish only when it differs from the window's state. Hiding a visible bar and showing
// it again before the layout leaves no flag, so the bar does not flicker.
void CControlBar::DelayShow(BOOL bShow) {
  m_nStateFlags &= ~(delayHide | delayShow);
  const bool visible = m_hWnd && (GetStyle() & WS_VISIBLE) != 0;
  if (bShow && !visible) m_nStateFlags |= delayShow;
  else if (!bShow && visible) m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
  DWORD dwStyle = (m_dwStyle & CBRS_ALL) | (GetStyle() & WS_VISIBLE);
  if (m_nStateFlags & (delayHide | delayShow)) {
    const bool show = (m_nStateFlags & delayShow) != 0;
    dwStyle = show ? (dwStyle | WS_VISIBLE) : (dwStyle & ~(DWORD)WS_VISIBLE);
    // Without hDWP the pass only measures: the wished state is used for the size, but the window
    // and the flags stay as they are for the real pass.
    if (lpLayout->hDWP) {
      ShowWindow(show ? SW_SHOWNA : SW_HIDE);
      m_nStateFlags &= ~(delayHide | delayShow);
    }
  }
  return dwStyle;
}

// The insets: the border lines of the CBRS_BORDER_ sides (two pixels with
// CBRS_BORDER_3D), the gripper (docked bars with CBRS_GRIPPER) at the leading
// edge, then the border widths (top/bottom ones lead in a vertical bar).
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
  const int line = (m_dwStyle & CBRS_BORDER_3D) ? 2 : 1;
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += line;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += line;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= line;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= line;
  const bool gripper = (m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING);
  // With the default borders and a gripper, a horizontal bar loses 6 + 8 = 14 pixels at the left
  // and 2 at the top; a vertical one loses 2 at the left and 14 at the top. Edge lines come on top
  // of that.
  if (bHorz) {
    rect.left += m_cxLeftBorder + (gripper ? kGripper : 0);
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder + (gripper ? kGripper : 0);
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size(0, 0);
  CRect inside(0, 0, 0, 0);
  // Insetting an empty rectangle turns it inside out, and its negated width is the room the
  // borders need. Default borders without lines or gripper give right - left = -6 - 6, so cx is
  // 12, and cy is 4.
  CalcInsideRect(inside, bHorz);
  // a bar alone is as thick as its borders; stretched it takes the whole length
  size.cx = bHorz && bStretch ? 32767 : -inside.Width();
  size.cy = !bHorz && bStretch ? 32767 : -inside.Height();
  return size;
}

// The length asked for is ignored here; a bar that can wrap its items overrides this.
CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) {
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

CRect CControlBar::GripperRect(const CRect& rect) const {
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || (m_dwStyle & CBRS_ORIENT_ANY) == 0;
  CRect g = rect;
  // With default borders the gripper covers x from 4 to 7, inside the 14 pixels CalcInsideRect
  // keeps free, and stays 3 pixels off the top and bottom. rect must already be without the border
  // lines.
  if (horz) {
    g.left += m_cxLeftBorder / 2 + 1;
    g.right = g.left + 3;
    g.top += m_cyTopBorder + 1;
    g.bottom -= m_cyBottomBorder + 1;
  } else {
    g.top += m_cxLeftBorder / 2 + 1;
    g.bottom = g.top + 3;
    g.left += m_cyTopBorder + 1;
    g.right -= m_cyBottomBorder + 1;
  }
  return g;
}

// Draws the edge lines and shrinks rect by them, so OnNcPaint can pass what is left to
// DrawGripper. The widths must match those in CalcInsideRect, or the lines would run into the
// client area or leave a gap.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), sh = ::GetSysColor(COLOR_BTNSHADOW);
  const bool three = (m_dwStyle & CBRS_BORDER_3D) != 0;
  // outer line: shadow on the left/top, highlight on the right/bottom; inner line the other way
  if (m_dwStyle & CBRS_BORDER_LEFT) {
    pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), three ? sh : sh);
    if (three) pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), hi);
  }
  if (m_dwStyle & CBRS_BORDER_TOP) {
    pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, sh);
    if (three) pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, hi);
  }
  if (m_dwStyle & CBRS_BORDER_RIGHT) {
    pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), three ? hi : sh);
    if (three) pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), sh);
  }
  if (m_dwStyle & CBRS_BORDER_BOTTOM) {
    pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, three ? hi : sh);
    if (three) pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, sh);
  }
  const int line = three ? 2 : 1;
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += line;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += line;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= line;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= line;
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect) {
  // The same condition as in CalcInsideRect: a floating bar has no room set aside for a gripper.
  if (!(m_dwStyle & CBRS_GRIPPER) || (m_dwStyle & CBRS_FLOATING)) return;
  CRect g = GripperRect(rect);
  pDC->Draw3dRect(&g, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CControlBar::DoPaint(CDC* pDC) {
  (void)pDC;  // the bar's face is the erased background
}

void CControlBar::OnPaint() {
  if (m_pfnSuper) {
    Default();  // a control paints itself
    return;
  }
  CPaintDC dc(this);
  DoPaint(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) {
  if (m_pfnSuper) return (BOOL)Default();
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  // Starting from an empty rectangle, the result is a set of signed offsets, for example left 6
  // and right -6, that can simply be added to the proposed window rectangle.
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || (m_dwStyle & CBRS_ORIENT_ANY) == 0);
  RECT& r = lpncsp->rgrc[0];
  r.left += inside.left;
  r.top += inside.top;
  r.right += inside.right;
  r.bottom += inside.bottom;
  // A bar smaller than its borders gets an empty client area instead of one with negative size.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
}

void CControlBar::OnNcPaint() {
  CWindowDC dc(this);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  ClientToScreen(&client);
  // A window DC starts at the window's corner, so both rectangles are moved there. client goes
  // first because moving window sets its own left and top to 0.
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  // The client area is cut out so that filling the whole window does not wipe what OnPaint drew.
  dc.ExcludeClipRect(&client);
  dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
  CRect rect = window;
  DrawBorders(&dc, rect);
  DrawGripper(&dc, rect);
}

void CControlBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  CWnd::OnWindowPosChanging(lpWndPos);
  // a resized bar draws its borders again
  if (!(lpWndPos->flags & SWP_NOSIZE)) Invalidate(TRUE);
}

int CControlBar::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT nMsg) {
  // a click on a bar leaves the activation where it is
  (void)pDesktopWnd;
  (void)nHitTest;
  (void)nMsg;
  return MA_NOACTIVATE;
}

void CControlBar::OnLButtonDown(UINT nFlags, CPoint pt) {
  // a press on the bar itself (not on an item) starts the dock context's drag
  if (m_pDockContext && m_pDockBar && OnToolHitTest(pt, nullptr) == -1) {
    ClientToScreen(&pt);
    m_pDockContext->StartDrag(pt);
    return;
  }
  (void)nFlags;
  Default();
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint pt) {
  if (m_pDockContext && m_pDockBar && OnToolHitTest(pt, nullptr) == -1) {
    m_pDockContext->ToggleDocking();
    return;
  }
  (void)nFlags;
  Default();
}

void CControlBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kFlyByTimer) {
    Default();
    return;
  }
  // The position is polled because a mouse that leaves the bar quickly sends it no further
  // message. SetStatusText(-1) also stops the timer.
  POINT p;
  ::GetCursorPos(&p);
  CRect r;
  GetWindowRect(&r);
  if (!r.PtInRect(p)) SetStatusText(-1);
}

// The whole bar, borders and gripper too, is client for the mouse.
LRESULT CControlBar::OnNcHitTest(CPoint point) {
  // Without this the borders and gripper would send non-client messages, and OnLButtonDown could
  // not start a drag from the gripper.
  CRect r;
  GetWindowRect(&r);
  return r.PtInRect(point) ? HTCLIENT : HTNOWHERE;
}

void CControlBar::OnCancelMode() {
  if (m_pDockContext && m_pDockContext->m_bDragging) m_pDockContext->CancelLoop();
  Default();
}

// Takes this bar's strip from lpLayout->rect and leaves the rest for the next window. In an area
// 400 wide and 300 high, a stretched top bar 30 high gets 0,0-400,30 and moves the top to 30; a
// bottom bar would get 0,270-400,300. A hidden or unaligned bar takes nothing.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* lpLayout = (AFX_SIZEPARENTPARAMS*)lParam;
  const DWORD dwStyle = RecalcDelayShow(lpLayout);
  if ((dwStyle & WS_VISIBLE) && (dwStyle & CBRS_ALIGN_ANY)) {
    CRect rect(lpLayout->rect);
    const CSize avail(rect.Width(), rect.Height());
    DWORD dwMode = lpLayout->bStretch ? LM_STRETCH : 0;
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING)) dwMode |= LM_HORZ | LM_MRUWIDTH;
    else if (dwStyle & CBRS_ORIENT_HORZ) dwMode |= LM_HORZ | LM_HORZDOCK;
    else dwMode |= LM_VERTDOCK;
    CSize size = CalcDynamicLayout(-1, dwMode);
    // Brings the 32767 of a stretched bar down to the length that is there, and keeps the size
    // from going below 0 when earlier bars used up the area.
    size.cx = std::max(0, std::min<int>(size.cx, avail.cx));
    size.cy = std::max(0, std::min<int>(size.cy, avail.cy));
    if (dwStyle & CBRS_ORIENT_HORZ) {
      lpLayout->sizeTotal.cy += size.cy;
      lpLayout->sizeTotal.cx = std::max<int>(lpLayout->sizeTotal.cx, size.cx);
      if (dwStyle & CBRS_ALIGN_TOP) {
        lpLayout->rect.top += size.cy;
      } else if (dwStyle & CBRS_ALIGN_BOTTOM) {
        rect.top = rect.bottom - size.cy;
        lpLayout->rect.bottom -= size.cy;
      }
    } else if (dwStyle & CBRS_ORIENT_VERT) {
      lpLayout->sizeTotal.cx += size.cx;
      lpLayout->sizeTotal.cy = std::max<int>(lpLayout->sizeTotal.cy, size.cy);
      if (dwStyle & CBRS_ALIGN_LEFT) {
        lpLayout->rect.left += size.cx;
      } else if (dwStyle & CBRS_ALIGN_RIGHT) {
        rect.left = rect.right - size.cx;
        lpLayout->rect.right -= size.cx;
      }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    if (lpLayout->hDWP) {
      CRect old;
      GetWindowRect(&old);
      GetParent()->ScreenToClient(&old);
      // A bar that is already in place is left out of the batch, which spares it a move and a
      // repaint.
      if (old != rect)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(),
                                          rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    }
  }
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM) {
  // only bars that show (docked, or in a floating frame that shows)
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CFrameWnd* target = static_cast<CFrameWnd*>(GetOwner());
  if (!target || !target->IsKindOf(RUNTIME_CLASS(CFrameWnd))) target = GetDockingFrame();
  // Commands of a bar in a floating frame are answered by the frame that owns the floating one.
  if (target && target->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
    CWnd* p = target->GetParent();
    if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) target = static_cast<CFrameWnd*>(p);
  }
  if (target) OnUpdateCmdUI(target, (BOOL)wParam);
  return 0;
}

LRESULT CControlBar::OnHelpHitTest(WPARAM, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  INT_PTR hit = OnToolHitTest(pt, nullptr);
  return hit == -1 ? 0 : (LRESULT)hit;
}

// A child window with an id under the point is the tool (TTF_IDISHWND).
INT_PTR CControlBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  POINT sp = point;
  ::ClientToScreen(m_hWnd, &sp);
  // The first visible child under the point decides. One without a usable id gives -1 at once, and
  // children below it are not tried.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    RECT r;
    ::GetWindowRect(c, &r);
    if (!::PtInRect(&r, sp)) continue;
    const int id = ::GetDlgCtrlID(c);
    if (id == 0 || id == -1) return -1;
    if (pTI) {
      pTI->hwnd = m_hWnd;
      pTI->uId = (UINT_PTR)c;
      pTI->uFlags |= TTF_IDISHWND;
      pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
  }
  return -1;
}

// Shows the help text for a tool, or takes it away for -1. statusSet marks that this bar put up
// the text, so it does not pop a message set by someone else; the result tells whether anything
// was sent.
BOOL CControlBar::SetStatusText(int nHit) {
  CWnd* owner = GetOwner();
  if (!owner) return FALSE;
  if (nHit == -1) {
    KillTimer(kFlyByTimer);
    if (m_nStateFlags & statusSet) {
      m_nStateFlags &= ~statusSet;
      owner->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
      return TRUE;
    }
    return FALSE;
  }
  owner->SendMessage(WM_SETMESSAGESTRING, (WPARAM)nHit, 0);
  m_nStateFlags |= statusSet;
  SetTimer(kFlyByTimer, kFlyByCheck, nullptr);
  return TRUE;
}

BOOL CControlBar::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // the bar's tips and fly-by help see its mouse messages however they came
  if ((m_nFlags & WF_TOOLTIPS) && IsMouse(nMsg)) {
    const MSG* cur = AfxGetCurrentMessage();
    // The queued message is taken whole when it is the one being handled: its time lets
    // ToolTipFilter see that pre-translation already had it. A sent message gets a made-up MSG
    // with time 0.
    MSG m = cur && cur->hwnd == m_hWnd && cur->message == nMsg ? *cur : MSG{m_hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    ToolTipFilter(this, &m);
  }
  switch (nMsg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
      // what children tell their parent goes to the bar's owner (the frame),
      // after the child had its reflection
      LRESULT r = 0;
      // lParam is 0 for commands from menus and accelerators, which have no child to reflect to.
      if (nMsg == WM_COMMAND && lParam) {
        CWnd* c = FromHandlePermanent((HWND)lParam);
        if (c && c != this && c->OnChildNotify(nMsg, wParam, lParam, &r)) return r;
      } else if (nMsg == WM_NOTIFY && lParam) {
        CWnd* c = FromHandlePermanent(((NMHDR*)lParam)->hwndFrom);
        if (c && c != this && c->OnChildNotify(nMsg, wParam, lParam, &r)) return r;
      }
      CWnd* owner = GetOwner();
      // The owner's result is the final one and the bar's own message map does not see the
      // message. The test against this keeps the bar from sending to itself without end.
      if (owner && owner != this && owner->m_hWnd) return owner->SendMessage(nMsg, wParam, lParam);
      break;
    }
    default: break;
  }
  return CWnd::WindowProc(nMsg, wParam, lParam);
}
