// SECControlBar: sizes per docking state, relative width, child layout,
// caption buttons, context menu, focus tracking and its saved state.
#include <toolkit/sbarcore.h>

#include <toolkit/sbardock.h>
#include <toolkit/sbarinfo.h>
#include <toolkit/sdockcnt.h>
#include <toolkit/secframe.h>

#include <platform/mdi.h>

#include <algorithm>

// While TRUE, OnSize moves the children with SWP_NOREDRAW, so the move itself repaints nothing.
BOOL g_bSECSuppressRedraw = TRUE;

CFrameWnd* SECParentFrameOf(const CWnd* pWnd) { return pWnd ? pWnd->GetParentFrame() : nullptr; }

SECGripperInfo::SECGripperInfo()
    : m_strCloseTip("Hide docked window"),
      m_strExpandTip("Expand docked window"),
      m_strContractTip("Contract docked window") {}

// The gripper strip's full extent along a horizontally docked bar, where it stands at the left;
// GetHeight is its counterpart for a strip along the top. DrawGripper places the two lines by the
// same parts, so a changed part moves both the lines and the children.
int SECGripperInfo::GetWidth() const { return m_cxLeftMargin + m_cxGrip1 + m_cxGap + m_cxGrip2 + m_cxRightMargin; }
int SECGripperInfo::GetHeight() const { return m_cyTopMargin + m_cyGrip1 + m_cyGap + m_cyGrip2 + m_cyBottomMargin; }

IMPLEMENT_SERIAL(SECControlBar, CControlBar, 0)

BEGIN_MESSAGE_MAP(SECControlBar, CControlBar)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
ON_WM_NCCALCSIZE()
ON_COMMAND(ID_SEC_HIDE, OnHide)
ON_COMMAND(ID_SEC_ALLOWDOCKING, OnAllowDocking)
ON_COMMAND(ID_SEC_MDIFLOAT, OnMDIFloat)
END_MESSAGE_MAP()

SECControlBar::SECControlBar()
    : m_bNormalized(TRUE),
      m_szHorzDock(300, 180),
      m_szVertDock(300, 180),
      m_szFloat(300, 180),
      m_dwSavedDockStyle(0),
      m_fPctWidth(1.0f),
      m_fPctWidthSaved(1.0f),
      m_dwExStyle(0),
      m_rectBorder(10, 10, 10, 10),
      m_pManager(nullptr),
      m_rectClose(0, 0, 0, 0),
      m_bClosePressed(FALSE),
      m_rectExpand(0, 0, 0, 0),
      m_bExpandPressed(FALSE),
      m_bExpandEnabled(TRUE),
      m_bCanExpand(TRUE),
      m_bHorzButtons(TRUE),
      m_pChildRects(nullptr),
      m_hWndRedraw(nullptr),
      m_pParentWnd(nullptr),
      m_bHasFocus(FALSE),
      m_bActive(FALSE) {}

// The window goes first, because OnDestroy still uses the bar's members. The dock context belongs
// to the bar; its pointer is cleared so that the base destructor, which runs next, doesn't meet a
// freed object.
SECControlBar::~SECControlBar() {
  FreeChildRects();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pDockContext;
  m_pDockContext = nullptr;
}

BOOL SECControlBar::Create(CWnd* pParentWnd, LPCTSTR lpszWindowName, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                           CCreateContext* pContext) {
  // The null class name makes the full Create take the shared control bar class; the empty
  // rectangle leaves the size to a later layout.
  return Create(nullptr, lpszWindowName, nID, dwStyle, dwExStyle, CRect(0, 0, 0, 0), pParentWnd, pContext);
}

namespace quilex::framework {
LPCTSTR ControlBarClass();
}

BOOL SECControlBar::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, UINT nID, DWORD dwStyle, DWORD dwExStyle,
                           const RECT& rect, CWnd* pParentWnd, CCreateContext* pContext) {
  // Both styles are stored before the window exists, because creating it already sends messages
  // such as WM_NCCALCSIZE, whose handler reads them. The CBRS bits stay in m_dwStyle and are
  // masked out of the window style.
  m_dwStyle = dwStyle & CBRS_ALL;
  m_dwExStyle = dwExStyle;
  if (!lpszClassName) lpszClassName = quilex::framework::ControlBarClass();
  if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle & ~(DWORD)CBRS_ALL, rect, pParentWnd, nID, pContext))
    return FALSE;
  // Only children that exist by now are recorded; one added later isn't scaled by OnSize until the
  // rectangles are recorded again.
  if (m_dwExStyle & CBRS_EX_ALLOW_MDI_FLOAT_RESIZE_CHILDREN) RecordChildRects();
  // Sizes set before Create are overwritten here, so a caller has to set its own afterwards.
  m_szFloat = m_szHorzDock = m_szVertDock = CSize(300, 180);
  EnableToolTips(TRUE);
  m_pParentWnd = pParentWnd;
  return TRUE;
}

void SECControlBar::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle;
  // The context is made once and kept, so later calls, such as those of OnAllowDocking, change the
  // allowed sides without losing what the context remembers.
  if (!m_pDockContext) m_pDockContext = CreateDockContext();
  if (m_hWnd && !::GetWindow(m_hWnd, GW_OWNER) && GetParent()) SetOwner(GetParent());
}

CDockContext* SECControlBar::CreateDockContext() { return new SECDockContext(this); }

SECDockBar* SECControlBar::GetSECDockBar() const {
  // Null for a bar without a dock bar and for one in a plain CDockBar; the callers here test for
  // it and then skip what needs rows or expansion.
  return m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(SECDockBar)) ? static_cast<SECDockBar*>(m_pDockBar) : nullptr;
}

// ---- sizes ------------------------------------------------------------------------------------

CSize SECControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) { return bHorz ? m_szHorzDock : m_szVertDock; }

// A relative width read back from a saved layout (in millionths) may lie up
// to a millionth below the one saved: a part that falls short of a whole
// pixel by less than a two-hundredth (a millionth of rows up to 5000 pixels)
// counts as that pixel, so that the bar comes back as long as it was.
int SECControlBar::ShareLength(int nLength) const { return int(m_fPctWidth * float(nLength) + 0.005f); }

CSize SECControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // Without LM_COMMIT the call is a mere query and no stored size changes. With LM_STRETCH a share
  // of 0.5 turns a length of 400 into 200, while a share of 0.02 would give 8 and is raised to 18.
  if (nMode & LM_COMMIT) {
    // a bar's share of a row, never shorter than 18 pixels
    if (nMode & LM_STRETCH) nLength = std::max(ShareLength(nLength), 18);
    // LM_LENGTHY says that nLength is a height; otherwise it is a width. Only one dimension of one
    // of the three sizes is written per call.
    if (nMode & LM_HORZDOCK) {
      (nMode & LM_LENGTHY ? m_szHorzDock.cy : m_szHorzDock.cx) = nLength;
    } else if (nMode & LM_VERTDOCK) {
      (nMode & LM_LENGTHY ? m_szVertDock.cy : m_szVertDock.cx) = nLength;
    } else if (nMode & LM_LENGTHY) {
      m_szFloat.cy = nLength;
    } else {
      m_szFloat.cx = nLength;
      m_nMRUWidth = UINT(std::max(0, nLength));
    }
  }
  // The two dock flags only tell that the bar is docked; which of the docked sizes comes back
  // depends on LM_HORZ.
  if (nMode & (LM_HORZDOCK | LM_VERTDOCK)) return CalcFixedLayout(nMode & LM_STRETCH, nMode & LM_HORZ);
  return m_szFloat;
}

void SECControlBar::CalcInsideRect(CRect& rect, BOOL bHorz, BOOL bVertGripper) const {
  // Only the cool look does its own sums; the others leave them to the base class, which isn't
  // told of bVertGripper.
  if (!(m_dwExStyle & CBRS_EX_COOL)) {
    CControlBar::CalcInsideRect(rect, bHorz);
    return;
  }
  const DWORD s = m_dwStyle;
  if (s & CBRS_BORDER_LEFT) rect.left += 1;
  if (s & CBRS_BORDER_TOP) rect.top += 1;
  if (s & CBRS_BORDER_RIGHT) rect.right -= 1;
  if (s & CBRS_BORDER_BOTTOM) rect.bottom -= 1;
  const bool gripper = ShowsGripper();
  if (bHorz) {
    // The gripper takes the place of the left border and isn't added to it.
    rect.left += gripper ? m_gripper.GetWidth() : m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    // The border members are named for a horizontal bar and turn with it: on a vertical bar the
    // top border applies to the left edge, the left border to the top, the bottom border to the
    // right edge and the right border to the bottom.
    rect.left += m_cyTopBorder;
    rect.top += (bVertGripper && gripper) ? m_gripper.GetHeight() : m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder;
  }
}

void SECControlBar::GetInsideRect(CRect& rectInside) const {
  GetClientRect(&rectInside);
  // The gripper side gives up the whole strip and the other three sides just the button margin.
  // The border space counts only for a bar without a gripper.
  const int m = m_gripper.m_nButtonMargin;
  if (ShowsGripper()) {
    if (IsHorzDocked()) {
      rectInside.left += m_gripper.GetWidth();
      rectInside.top += m;
      rectInside.right -= m;
      rectInside.bottom -= m;
    } else {
      rectInside.top += m_gripper.GetHeight();
      rectInside.left += m;
      rectInside.right -= m;
      rectInside.bottom -= m;
    }
  } else if (m_dwExStyle & CBRS_EX_BORDERSPACE) {
    rectInside.DeflateRect(m_rectBorder.left, m_rectBorder.top, m_rectBorder.right, m_rectBorder.bottom);
  }
}

void SECControlBar::AdjustRectForGripper(CRect& rect, BOOL bHorz) {
  if (bHorz) rect.left += m_gripper.GetWidth();
  else rect.top += m_gripper.GetHeight();
}

// ---- extended style ---------------------------------------------------------------------------

void SECControlBar::SetExBarStyle(DWORD dwExStyle, BOOL bRedraw) {
  const DWORD old = m_dwExStyle;
  // The floating window's frame follows a change of the fit-to-size bit
  // only: a saved layout giving the bar the style it has keeps the frame
  // that floating the bar gave it.
  if (IsFloating() && ((old ^ dwExStyle) & CBRS_EX_SIZE_TO_FIT_FIXED)) {
    // The resizable frame bits and MFS_4THICKFRAME replace each other, so the frame never gets
    // both from here. A bar whose owner isn't a mini frame keeps its frame as it is.
    if (CWnd* frame = GetParentOwner(); frame && frame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
      if (dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED) frame->ModifyStyle(WS_THICKFRAME | MFS_THICKFRAME, MFS_4THICKFRAME, 0);
      else frame->ModifyStyle(MFS_4THICKFRAME, WS_THICKFRAME | MFS_THICKFRAME, 0);
    }
  }
  // The rectangles are recorded only when the bit really changes. Setting the same style again
  // therefore keeps the proportions first taken, instead of taking the current sizes as the new
  // base.
  const DWORD kChildren = CBRS_EX_ALLOW_MDI_FLOAT_RESIZE_CHILDREN;
  if ((old & kChildren) != (dwExStyle & kChildren)) {
    if (dwExStyle & kChildren) RecordChildRects();
    else FreeChildRects();
  }
  // The themed-gripper bit can't be changed through this method: the caller's value is masked out
  // and the bar's present one put back.
  const DWORD now = (dwExStyle & ~(DWORD)CBRS_EX_THEMED_GRIPPER) | (old & CBRS_EX_THEMED_GRIPPER);
  if (now != old && bRedraw && m_hWnd) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOACTIVATE);
  m_dwExStyle = now;
}

void SECControlBar::ModifyExBarStyle(DWORD dwRemove, DWORD dwAdd, BOOL bRedraw) {
  // Bits are removed first and added after, so a bit named in both arguments ends up set.
  SetExBarStyle((m_dwExStyle & ~dwRemove) | dwAdd, bRedraw);
}

void SECControlBar::RecordChildRects() {
  FreeChildRects();
  // With no window the list stays null, which OnSize takes as having nothing to scale.
  if (!m_hWnd) return;
  m_pChildRects = new std::vector<ChildRect>;
  CRect client;
  GetClientRect(&client);
  // Entry 0 has no window: it holds the client area at the time of recording, the base against
  // which OnSize scales the entries after it.
  m_pChildRects->push_back({nullptr, client});
  // This walks the direct children only; windows nested inside them are left to their own parents.
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CRect r;
    ::GetWindowRect(h, &r);
    // The rectangles are kept in client coordinates, so they stay valid when the bar itself moves.
    ScreenToClient(&r);
    m_pChildRects->push_back({h, r});
  }
}

void SECControlBar::FreeChildRects() {
  delete m_pChildRects;
  // The cleared pointer makes repeated calls harmless; the destructor, OnDestroy and SetExBarStyle
  // can each get here for the same bar.
  m_pChildRects = nullptr;
}

// ---- child layout ---------------------------------------------------------------------------

void SECControlBar::InnerArea(int cx, int cy, CRect& area) const {
  // With a gripper 10 wide, a horizontal bar of 200 by 60 gets an area from (10, 3) that is 187 by
  // 54, which leaves 3 pixels at the top, right and bottom.
  const int gw = m_gripper.GetWidth(), gh = m_gripper.GetHeight();
  if (ShowsGripper()) {
    if (IsHorzDocked()) area = CRect(CPoint(gw, 3), CSize(cx - 3 - gw, cy - 6));
    else area = CRect(CPoint(3, gh), CSize(cx - 6, cy - 3 - gh));
  } else if (m_dwExStyle & CBRS_EX_BORDERSPACE) {
    area = CRect(m_rectBorder.left, m_rectBorder.top, cx - m_rectBorder.right, cy - m_rectBorder.bottom);
  } else {
    area = CRect(0, 0, cx, cy);
  }
  // A bar smaller than its gripper and margins would give a negative size; the area collapses to
  // nothing instead. A height of 4 less 6 becomes 0, not -2.
  if (area.Width() < 0) area.right = area.left;
  if (area.Height() < 0) area.bottom = area.top;
}

void SECControlBar::OnSize(UINT nType, int cx, int cy) {
  // A minimized or empty bar leaves its children where they are, so they aren't squeezed to
  // nothing in between.
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) {
    CRect area;
    InnerArea(cx, cy, area);
    const UINT redraw = g_bSECSuppressRedraw ? SWP_NOREDRAW : 0;
    // More than one entry is needed, since the first is only the base rectangle.
    if ((m_dwExStyle & CBRS_EX_ALLOW_MDI_FLOAT_RESIZE_CHILDREN) && m_pChildRects && m_pChildRects->size() > 1) {
      const CRect& r0 = (*m_pChildRects)[0].rect;
      // A base recorded while the bar was still empty would have no width or height; at least 1
      // keeps the divisions below valid.
      const int W0 = std::max(1, r0.Width()), H0 = std::max(1, r0.Height());
      HDWP dwp = ::BeginDeferWindowPos(int(m_pChildRects->size()));
      for (size_t i = 1; i < m_pChildRects->size(); ++i) {
        const ChildRect& c = (*m_pChildRects)[i];
        // A child may have been destroyed since it was recorded, and its entry stays in the list.
        if (!::IsWindow(c.hWnd)) continue;
        // The edges are scaled, not the sizes, so children that shared an edge still do. With a
        // base width of 300 and an area 600 wide starting at 0, a child from 30 to 130 comes to
        // lie from 60 to 260.
        CRect r(area.Width() * c.rect.left / W0 + area.left, area.Height() * c.rect.top / H0 + area.top,
                area.Width() * c.rect.right / W0 + area.left, area.Height() * c.rect.bottom / H0 + area.top);
        if (m_dwExStyle & CBRS_EX_BORDERSPACE) r.OffsetRect(m_rectBorder.left, m_rectBorder.top);
        // DeferWindowPos may return another handle than it was given, so the new one has to be
        // carried into the next round.
        dwp = ::DeferWindowPos(dwp, c.hWnd, nullptr, r.left, r.top, r.Width(), r.Height(),
                               SWP_NOACTIVATE | SWP_NOZORDER | redraw);
      }
      ::EndDeferWindowPos(dwp);
      if (IsFloating()) Invalidate();
    } else if (m_dwExStyle & CBRS_EX_SIZE_TO_FIT) {
      // Only the first child in z-order is fitted; any others keep their places. In a floating bar
      // it gets the whole client area, with no room kept for a gripper or border space.
      if (HWND child = ::GetWindow(m_hWnd, GW_CHILD)) {
        if (IsFloating()) area = CRect(0, 0, cx, cy);
        ::SetWindowPos(child, nullptr, area.left, area.top, area.Width(), area.Height(),
                       SWP_NOACTIVATE | SWP_NOZORDER | redraw);
      }
    }
  }
  Default();
}

// ---- mouse ---------------------------------------------------------------------------------

void SECControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // The hits are tested in a fixed order, pin, close, expand, and only a click that misses them
  // can start a drag. The button rectangles are those of the last painting.
  if (m_bAutoHidden && m_rectPin.PtInRect(point)) {
    EnableAutoHide(FALSE);  // pinned again
    return;
  }
  if ((m_dwExStyle & CBRS_EX_GRIPPER_CLOSE) && m_rectClose.PtInRect(point)) {
    // An auto-hidden bar sits in a hidden or slid-out floating frame, yet it draws its gripper, so
    // its close button works. For other floating bars DrawGripper places no buttons, and a hit
    // here is only used up.
    if (IsFloating() && !m_bAutoHidden) {
      m_bClosePressed = FALSE;
    } else if (!m_bClosePressed && CanHide()) {
      // The mark is set before drawing, since DrawCloseButton picks the pressed picture by it. The
      // capture brings the release to OnLButtonUp even when the pointer has left the bar.
      m_bClosePressed = TRUE;
      CWindowDC dc(this);
      DrawCloseButton(&dc);
      SetCapture();
    }
    return;
  }
  if ((m_dwExStyle & CBRS_EX_GRIPPER_EXPAND) && m_bExpandEnabled && m_rectExpand.PtInRect(point)) {
    if (!m_bExpandPressed && CanExpand()) {
      m_bExpandPressed = TRUE;
      CWindowDC dc(this);
      DrawExpandButton(&dc);
      SetCapture();
    }
    return;
  }
  // A press still marked from earlier is dropped when the next click lands elsewhere; otherwise
  // the release of this click would be handled as the button's.
  if (m_bClosePressed || m_bExpandPressed) {
    m_bClosePressed = m_bExpandPressed = FALSE;
    Invalidate();
  }
  CWnd* parentFrame = GetParentOwner();
  const bool inMiniFrame = parentFrame && parentFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd));
  // A drag needs a dock bar and a context, and a floating bar must also stand in a mini frame.
  // Anything else gets the base class's handling.
  if (m_pDockContext && (!IsFloating() || inMiniFrame) && m_pDockBar) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_pDockContext->StartDrag(screen);
    return;
  }
  CControlBar::OnLButtonDown(nFlags, point);
}

void SECControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  // The capture is given up before the button acts, because hiding or expanding changes windows
  // and layout.
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  if (m_bClosePressed) {
    m_bClosePressed = FALSE;
    Invalidate();
    // The button acts only if the release is still on it; moving off before letting go cancels the
    // click.
    if (m_rectClose.PtInRect(point)) {
      // The command comes back to WindowProc with lParam 0 and runs OnHide before SendMessage
      // returns, so the layout below already sees the outcome.
      SendMessage(WM_COMMAND, ID_SEC_HIDE);
      SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      if (m_pDockSite) m_pDockSite->RecalcLayout();
    }
  } else if (m_bExpandPressed) {
    m_bExpandPressed = FALSE;
    Invalidate();
    // ExpandBar gets 1 while the bar can still expand and 2 once it is expanded, by the state
    // UpdateExpandButton found at the last painting.
    if (m_rectExpand.PtInRect(point))
      if (SECDockBar* dock = GetSECDockBar()) dock->ExpandBar(this, m_bCanExpand ? 1 : 2);
  }
  Default();
}

void SECControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // The second press of two quick clicks arrives as a double click; without this test it would
  // dock or float the bar. Buttons never laid out have empty rectangles, which contain no point.
  if (m_rectClose.PtInRect(point) || m_rectExpand.PtInRect(point)) return;
  CWnd* parentFrame = GetParentOwner();
  const bool inMiniFrame = parentFrame && parentFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd));
  if (m_pDockContext && (!IsFloating() || inMiniFrame)) {
    m_pDockContext->ToggleDocking();
    return;
  }
  CControlBar::OnLButtonDblClk(nFlags, point);
}

// ---- commands and the context menu ---------------------------------------------------------------

// The bar's own commands (its buttons and context menu) stay with the bar;
// every other command goes to the owner as for any control bar.
LRESULT SECControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // A zero lParam marks a menu command or one the bar sent itself. A notification from a child
  // control carries its window there and passes on, even if its ID equals one of these.
  if (nMsg == WM_COMMAND && lParam == 0) {
    switch (LOWORD(wParam)) {
      case ID_SEC_HIDE: OnHide(); return 0;
      case ID_SEC_ALLOWDOCKING: OnAllowDocking(); return 0;
      case ID_SEC_MDIFLOAT: OnMDIFloat(); return 0;
      default: break;
    }
  }
  return CControlBar::WindowProc(nMsg, wParam, lParam);
}

void SECControlBar::OnHide() {
  // an auto-hidden bar docks again first, then hides
  if (m_bAutoHidden) EnableAutoHide(FALSE);
  // The frame is looked up only after the bar has left auto-hide, since docking again takes it out
  // of the mini frame.
  CFrameWnd* parent = SECParentFrameOf(this);
  // A maximized MDI child is restored by its parent, the MDI client window, which is why the
  // message goes there and not to the child.
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) && parent->IsZoomed())
    if (CWnd* client = parent->GetParent()) client->SendMessage(WM_MDIRESTORE, (WPARAM)parent->m_hWnd);
  if (m_pDockSite) sec_docking::ShowControlBar(m_pDockSite, this, FALSE, FALSE);
  // The focus moves to the active frame, so that it doesn't stay inside a bar that was just
  // hidden.
  if (parent)
    if (CFrameWnd* active = parent->GetActiveFrame()) active->SetFocus();
}

void SECControlBar::OnAllowDocking() {
  if (m_dwDockStyle & CBRS_ALIGN_ANY) {
    m_dwSavedDockStyle = m_dwDockStyle & CBRS_ALIGN_ANY;
    // A docked bar has to float before its sides are cleared, as it may not stay docked once
    // docking is off. The sides were saved above, and the next call of this command puts them
    // back.
    if (!IsFloating() && m_pDockContext) m_pDockContext->ToggleDocking();
    EnableDocking(0);
  } else {
    EnableDocking(m_dwSavedDockStyle);
  }
}

void SECControlBar::OnMDIFloat() {
  // A context of another type can't float a bar in the main window, and the command then does
  // nothing.
  if (auto* ctx = dynamic_cast<SECDockContext*>(m_pDockContext)) ctx->ToggleFloatInMainWindow();
}

void SECControlBar::OnContextMenu(CWnd* pWnd, CPoint point) {
  if (!(m_dwExStyle & CBRS_EX_STDCONTEXTMENU)) {
    Default();
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | ((m_dwDockStyle & CBRS_ALIGN_ANY) ? MF_CHECKED : 0), ID_SEC_ALLOWDOCKING,
                  "Allow Docking");
  menu.AppendMenu(MF_STRING, ID_SEC_HIDE, "Hide");
  // The bar's own hook adds its items first, then the dock site gets the bar and the menu in one
  // message. The menu is a local object, so a receiver must not keep the pointer.
  OnExtendContextMenu(&menu);
  if (m_pDockContext && m_pDockContext->m_pDockSite)
    m_pDockContext->m_pDockSite->SendMessage(WM_SEC_EXTENDCONTEXTMENU, (WPARAM)this, (LPARAM)&menu);
  // Both coordinates are -1 when the menu was called up from the keyboard; it then opens a quarter
  // of the way across the bar and 10 pixels down, at x 100 for a client width of 400.
  if (point.x == -1 && point.y == -1) {
    CRect client;
    GetClientRect(&client);
    point = CPoint(client.Width() / 4, 10);
    ClientToScreen(&point);
  }
  // The bar is the menu's owner, so the chosen command arrives in its WindowProc.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---- destruction and painting -------------------------------------------------------------------

void SECControlBar::OnDestroy() {
  // The dock bar keeps plain pointers to moved bars, so this one is taken out of the list before
  // it goes. It happens ahead of the base handler, while m_pDockBar can still be relied on.
  if (SECDockBar* dock = GetSECDockBar()) {
    auto& moved = dock->m_arrMovedBars;
    moved.erase(std::remove(moved.begin(), moved.end(), this), moved.end());
  }
  FreeChildRects();
  CControlBar::OnDestroy();
  // The frame is only marked for layout and notification and does both when idle, so several bars
  // destroyed in a row cost one layout.
  if (CFrameWnd* f = SECParentFrameOf(this)) f->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
}

BOOL SECControlBar::OnEraseBkgnd(CDC* pDC) {
  if (!(m_dwExStyle & CBRS_EX_BORDERSPACE)) return CControlBar::OnEraseBkgnd(pDC);
  CRect client, inside, clip;
  GetClientRect(&client);
  GetInsideRect(inside);
  pDC->GetClipBox(&clip);
  const int saved = pDC->SaveDC();
  // The area inside the border is clipped out, so erasing doesn't paint over the children and make
  // them flicker.
  pDC->ExcludeClipRect(&inside);
  CRect fill;
  fill.IntersectRect(&client, &clip);
  pDC->FillSolidRect(&fill, secData.clrBtnFace);
  pDC->RestoreDC(saved);
  // FALSE tells the system that the background wasn't fully erased.
  return FALSE;
}

// The non-client area holds only the border lines; the gripper and its
// buttons lie in the client area (client coordinates throughout).
void SECControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  const DWORD s = m_dwStyle;
  const bool cool = (m_dwExStyle & CBRS_EX_COOL) != 0;
  const int cx = cool ? 1 : secData.cxBorder2, cy = cool ? 1 : secData.cyBorder2;
  // On entry the first rectangle is the proposed window rectangle, and what is left in it on
  // return becomes the client area. A cool bar of 200 by 100 with all four borders gets a client
  // area of 198 by 98.
  RECT& r = lpncsp->rgrc[0];
  if (s & CBRS_BORDER_LEFT) r.left += cx;
  if (s & CBRS_BORDER_TOP) r.top += cy;
  if (s & CBRS_BORDER_RIGHT) r.right -= cx;
  if (s & CBRS_BORDER_BOTTOM) r.bottom -= cy;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
}

void SECControlBar::OnNcPaint() {
  CWindowDC dc(this);
  CRect client, window;
  GetClientRect(&client);
  ClientToScreen(&client);
  GetWindowRect(&window);
  // Both rectangles are turned from screen to window coordinates, where a window DC has its
  // origin. The client one has to go first, because the next line sets the window's corner, used
  // as the offset, to zero.
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  // Only the ring around the client area is filled; the client area paints itself.
  dc.ExcludeClipRect(&client);
  dc.FillSolidRect(&window, secData.clrBtnFace);
  if (!(m_dwExStyle & CBRS_EX_COOL)) DrawBorders(&dc, window);
}

void SECControlBar::DoPaint(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  // the toolkit look draws its gripper here; the platform look's lines are
  // non-client unless the bar keeps no non-client area (a toolbar)
  CRect window;
  GetWindowRect(&window);
  if ((m_dwExStyle & CBRS_EX_COOL) || window.Size() == rect.Size()) DrawBorders(pDC, rect);
  // The window may have been destroyed since its handle was stored. RDW_UPDATENOW repaints it
  // before this call returns, thus over what was just drawn.
  if (m_hWndRedraw && ::IsWindow(m_hWndRedraw))
    ::RedrawWindow(m_hWndRedraw, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void SECControlBar::DrawBorders(CDC* pDC, CRect& rect) {
  const DWORD s = m_dwStyle;
  // rect goes in as the whole bar and comes out as what is left inside the borders. Without any
  // border bit nothing is drawn, not even the gripper of a cool bar.
  if (!(s & CBRS_BORDER_ANY)) return;
  if (m_dwExStyle & CBRS_EX_COOL) {
    if (s & CBRS_BORDER_LEFT) rect.left += 1;
    if (s & CBRS_BORDER_TOP) rect.top += 1;
    if (s & CBRS_BORDER_RIGHT) rect.right -= 1;
    if (s & CBRS_BORDER_BOTTOM) rect.bottom -= 1;
    if (HasGripper()) DrawGripper(pDC, rect);
    return;
  }
  const bool shadow = (m_dwExStyle & CBRS_EX_BORDER_SHADOW) != 0;
  // Without the shadow style both lines take the face colour, so the border keeps its room but
  // doesn't show.
  const COLORREF line = shadow ? (secData.bWin4 ? secData.clrBtnShadow : secData.clrWindowFrame) : secData.clrBtnFace;
  const COLORREF second = shadow ? secData.clrBtnHilite : secData.clrBtnFace;
  const int cx = secData.cxBorder2, cy = secData.cyBorder2;
  const bool b3d = (s & CBRS_BORDER_3D) != 0;
  CRect r = rect;
  // The side lines run between the top and bottom borders: for a bar 100 high with both borders 2
  // thick, t is 2 and h is 96.
  const int t = r.top + ((s & CBRS_BORDER_TOP) ? cy : 0);
  const int h = r.bottom - ((s & CBRS_BORDER_BOTTOM) ? cy : 0) - t;
  // The 3D look moves the right and bottom lines in by a pixel to make room for the second one:
  // with r.right at 200 the first lies at x 198 and the second at 199.
  const int right = r.right - (b3d ? 1 : 0), bottom = r.bottom - (b3d ? 1 : 0);
  const bool horz = (s & CBRS_ORIENT_HORZ) != 0;
  auto fill = [&](int x, int y, int w, int hh, COLORREF c) { pDC->FillSolidRect(x, y, w, hh, c); };
  if (horz) {
    if (s & CBRS_BORDER_LEFT) fill(r.left, t, 1, h, line);
    if (s & CBRS_BORDER_TOP) fill(r.left, r.top, r.Width(), 1, line);
    if (s & CBRS_BORDER_RIGHT) fill(right - 1, t, 1, h, line);
    if (s & CBRS_BORDER_BOTTOM) fill(r.left, bottom - 1, r.Width(), 1, line);
  } else {
    if (s & CBRS_BORDER_LEFT) fill(r.left, t - 2, 1, h + 6, line);
    if (s & CBRS_BORDER_TOP) fill(r.left + 2, r.top, r.right - 3 - r.left, 1, line);
    if (s & CBRS_BORDER_RIGHT) fill(right - 1, t, 1, h, line);
    if (s & CBRS_BORDER_BOTTOM) fill(r.left + 2, bottom - 1, r.right - 3 - r.left, 1, line);
  }
  if (b3d) {
    if (horz) {
      if (s & CBRS_BORDER_LEFT) fill(r.left + 1, t, 1, h, second);
      if (s & CBRS_BORDER_TOP) fill(r.left, r.top + 1, r.Width(), 1, second);
      if (s & CBRS_BORDER_RIGHT) fill(r.right - 1, t, 1, h, second);
      if (s & CBRS_BORDER_BOTTOM) fill(r.left, r.bottom - 1, r.Width(), 1, second);
    } else {
      if (s & CBRS_BORDER_LEFT) fill(r.left + 1, t - 2, 1, h + 3, second);
      if (s & CBRS_BORDER_TOP) fill(r.left + 1, r.top + 1, r.Width(), 1, second);
      if (s & CBRS_BORDER_RIGHT) fill(r.right - 1, t, 1, h + 1, second);
      if (s & CBRS_BORDER_BOTTOM) fill(r.left + 1, r.bottom - 1, r.Width(), 1, second);
    }
  }
  // The full border thickness comes off even where just one line was drawn, in step with
  // OnNcCalcSize for bars without the cool look.
  if (s & CBRS_BORDER_LEFT) rect.left += cx;
  if (s & CBRS_BORDER_RIGHT) rect.right -= cx;
  if (s & CBRS_BORDER_TOP) rect.top += cy;
  if (s & CBRS_BORDER_BOTTOM) rect.bottom -= cy;
}

// A square button at the head of the gripper strip; the strip shrinks past it.
static CRect PlaceGripperButton(CRect& g, BOOL bHorz) {
  // g shrinks with each button, so the order of the calls is the order on the strip: downwards on
  // a horizontal bar, from right to left otherwise. With g from (0, 3) to (12, 80) on a horizontal
  // bar, the button spans (2, 3) to (8, 9) and g then starts at 11.
  CRect r;
  if (bHorz) {
    r.left = std::max(0, g.left + 2);
    r.right = std::min(g.right, g.right - 4);
    r.top = g.top;
    r.bottom = r.top + r.Width();
    g.top = r.bottom + 2;
  } else {
    r.top = std::max(0, g.top + 2);
    r.bottom = std::min(g.bottom, g.bottom - 4);
    r.right = g.right;
    r.left = r.right - r.Height();
    g.right = r.left - 2;
  }
  return r;
}

void SECControlBar::DrawGripper(CDC* pDC, const CRect& rect) {
  // Leaving here keeps the button rectangles of the last full drawing, which is why OnLButtonDown
  // asks separately whether the bar floats.
  if ((IsFloating() && !m_bAutoHidden) || !(m_dwStyle & CBRS_ALIGN_ANY)) return;
  const bool horz = IsHorzDocked();
  CRect g = rect;
  g.DeflateRect(1, 1);
  const int m = m_gripper.m_nButtonMargin;
  if (horz) {
    g.right = g.left + m_gripper.GetWidth();
    g.top += m;
    g.bottom -= m;
  } else {
    g.bottom = g.top + m_gripper.GetHeight();
    g.left += m;
    g.right -= m;
  }
  // The caption strip is drawn first, as it fills its whole area and would cover the buttons and
  // title. What the buttons leave of g goes to the title or the raised lines.
  if (m_dwExStyle & CBRS_EX_FLATSTYLE) DrawCaptionStrip(pDC, rect, horz);
  if (m_dwExStyle & CBRS_EX_GRIPPER_CLOSE) LayoutCloseButton(pDC, g, horz);
  if (m_dwExStyle & CBRS_EX_GRIPPER_EXPAND) LayoutExpandButton(pDC, g, horz);
  // The pin's place is emptied at each drawing, so a bar pinned again has no spot left that reacts
  // to a click.
  m_rectPin.SetRectEmpty();
  if (m_bAutoHidden) {
    m_rectPin = PlaceGripperButton(g, horz);
    DrawPinButton(pDC);
  }
  if (m_dwExStyle & CBRS_EX_FLATSTYLE) {
    DrawCaptionTitle(pDC, g, horz);
    return;
  }
  // Two raised lines where the gripper's parts put them (the themed gripper
  // falls back to them); a line of no thickness is left out.
  const SECGripperInfo& gi = m_gripper;
  const int margin = horz ? gi.m_cxLeftMargin : gi.m_cyTopMargin, gap = horz ? gi.m_cxGap : gi.m_cyGap;
  const int thick[2] = {horz ? gi.m_cxGrip1 : gi.m_cyGrip1, horz ? gi.m_cxGrip2 : gi.m_cyGrip2};
  const int at[2] = {margin, margin + thick[0] + gap};
  for (int i = 0; i < 2; ++i) {
    if (thick[i] <= 0) continue;
    if (horz) pDC->Draw3dRect(g.left + at[i], g.top, thick[i], g.Height(), secData.clrBtnHilite, secData.clrBtnShadow);
    else pDC->Draw3dRect(g.left, g.top + at[i], g.Width(), thick[i], secData.clrBtnHilite, secData.clrBtnShadow);
  }
}

void SECControlBar::LayoutCloseButton(CDC* pDC, CRect& g, BOOL bHorz) {
  // Painting also sets the rectangle that the mouse handlers and the tooltip test use, so a change
  // of the layout takes effect for clicks only once the bar is painted.
  m_rectClose = PlaceGripperButton(g, bHorz);
  DrawCloseButton(pDC);
}

void SECControlBar::LayoutExpandButton(CDC* pDC, CRect& g, BOOL bHorz) {
  m_rectExpand = PlaceGripperButton(g, bHorz);
  // The state has to be fresh before drawing, because the arrow's direction and its greyed look
  // both come from it.
  UpdateExpandButton(bHorz);
  DrawExpandButton(pDC);
}

// The released picture, or the pressed one while the button is held.
void SECControlBar::DrawCloseButton(CDC* pDC) {
  if (m_bClosePressed) DrawCloseButtonPressed(pDC);
  else PaintCloseButton(pDC, FALSE);
}

void SECControlBar::DrawCloseButtonPressed(CDC* pDC) { PaintCloseButton(pDC, TRUE); }

void SECControlBar::PaintCloseButton(CDC* pDC, BOOL bPressed) {
  CRect r = m_rectClose;
  if (m_dwExStyle & CBRS_EX_FLATSTYLE) {
    pDC->FillSolidRect(&r, secData.clrBtnFace);
    // A pressed button swaps light and shadow to look sunken, and its glyph moves one pixel down
    // and to the right; a released flat button has no edge at all.
    if (bPressed) pDC->Draw3dRect(&r, secData.clrBtnShadow, secData.clrBtnHilite);
    DrawGlyph(pDC, r, 'r', bPressed ? 3 : 2, ::GetSysColor(COLOR_BTNTEXT));
    return;
  }
  pDC->DrawFrameControl(&r, DFC_CAPTION, DFCS_CAPTIONCLOSE | (bPressed ? DFCS_PUSHED : 0));
}

void SECControlBar::DrawExpandButton(CDC* pDC) {
  if (m_bExpandEnabled && m_bExpandPressed) DrawExpandButtonPressed(pDC);
  else PaintExpandButton(pDC, FALSE);
}

void SECControlBar::DrawExpandButtonPressed(CDC* pDC) { PaintExpandButton(pDC, TRUE); }

void SECControlBar::PaintExpandButton(CDC* pDC, BOOL bPressed) {
  if (m_dwExStyle & CBRS_EX_FLATSTYLE) {
    const BOOL pressed = m_bExpandEnabled && bPressed;
    pDC->FillSolidRect(&m_rectExpand, secData.clrBtnFace);
    if (pressed) pDC->Draw3dRect(&m_rectExpand, secData.clrBtnShadow, secData.clrBtnHilite);
    DrawGlyph(pDC, m_rectExpand, ExpandGlyph(), pressed ? 3 : 2,
              m_bExpandEnabled ? ::GetSysColor(COLOR_BTNTEXT) : ::GetSysColor(COLOR_GRAYTEXT));
    return;
  }
  CRect r = m_rectExpand;
  // The system's button is drawn one pixel beyond the clickable rectangle at the left and top.
  r.left -= 1;
  r.top -= 1;
  UINT state = m_bHorzButtons ? (m_bCanExpand ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT)
                              : (m_bCanExpand ? DFCS_SCROLLUP : DFCS_SCROLLDOWN);
  // A disabled button never shows as pressed.
  if (!m_bExpandEnabled) state |= DFCS_INACTIVE;
  else if (bPressed) state |= DFCS_PUSHED;
  pDC->DrawFrameControl(&r, DFC_SCROLL, state);
}

void SECControlBar::UpdateExpandButton(BOOL bHorz) {
  m_bHorzButtons = bHorz;
  SECDockBar* dock = GetSECDockBar();
  // Without a SECDockBar the bar counts as not expanded and the button as enabled. A bar alone in
  // its row has nobody to take room from, so its button is disabled.
  m_bCanExpand = !(dock && dock->IsBarExpanded(this));
  m_bExpandEnabled = !(dock && dock->IsOnlyBarInRow(this));
}

INT_PTR SECControlBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  INT_PTR hit = CControlBar::OnToolHitTest(point, pTI);
  // A child control's own tip comes before those of the gripper buttons.
  if (hit != -1) return hit;
  if (!(m_dwStyle & CBRS_TOOLTIPS) || IsFloating()) return -1;
  const CString* text = nullptr;
  CRect rect;
  if ((m_dwExStyle & CBRS_EX_GRIPPER_CLOSE) && m_rectClose.PtInRect(point)) {
    // The two buttons need different hit codes, as the tooltip tells its tools apart by them and
    // changes its text when the code changes.
    hit = 1024;
    text = &m_gripper.m_strCloseTip;
    rect = m_rectClose;
  } else if ((m_dwExStyle & CBRS_EX_GRIPPER_EXPAND) && m_rectExpand.PtInRect(point)) {
    hit = 2048;
    text = m_bCanExpand ? &m_gripper.m_strExpandTip : &m_gripper.m_strContractTip;
    rect = m_rectExpand;
  } else {
    return -1;
  }
  // The caller may pass no TOOLINFO when it just wants to know whether something was hit.
  if (pTI) {
    pTI->hwnd = m_hWnd;
    pTI->uId = UINT_PTR(hit);
    pTI->rect = rect;
    pTI->lpszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(*text));
  }
  return hit;
}

// ---- focus tracking ----------------------------------------------------------------------------

void SECControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  HWND focus = ::GetFocus();
  const BOOL had = m_bHasFocus;
  m_bHasFocus = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
  // Only the moment the focus enters the bar goes on from here. Later updates stop early, so the
  // bars aren't repainted at each one.
  if (!m_bHasFocus || had || m_bActive || !m_pDockSite) return;
  const BOOL wasActive = m_bActive;
  for (UINT id : {SEC_IDW_DOCKBAR_TOP, SEC_IDW_DOCKBAR_LEFT, SEC_IDW_DOCKBAR_RIGHT, SEC_IDW_DOCKBAR_BOTTOM}) {
    auto* dock = dynamic_cast<CDockBar*>(m_pDockSite->GetControlBar(id));
    if (!dock) continue;
    // Entries without a bar, such as row breaks, fall out at the cast, which gives null for a null
    // pointer.
    for (const CDockBar::Entry& e : dock->m_arrBars) {
      auto* bar = dynamic_cast<SECControlBar*>(e.pBar);
      if (!bar || !bar->m_hWnd || !bar->IsVisible()) continue;
      if (bar == this) {
        bar->m_bActive = TRUE;
        // wasActive is FALSE here, because an active bar returned above. The bar is thus repainted
        // as active but without focus, and the focus mark is set again after the loop.
        bar->m_bHasFocus = wasActive;
      } else {
        bar->m_bActive = bar->m_bHasFocus = FALSE;
      }
      // Sent, not posted: each bar repaints at once with the marks it has just been given.
      bar->SendMessage(WM_NCPAINT);
    }
  }
  m_bHasFocus = TRUE;
}

// ---- where the bar is -------------------------------------------------------------------------------

BOOL SECControlBar::GetDockPosition(int& nRow, int& nPos, UINT& nDockBarID, float& fPctWidth, int& nThickness) const {
  CDockBar* dock = m_pDockBar;
  if (!dock || !IsVisible()) return FALSE;
  const int at = dock->FindBar(const_cast<SECControlBar*>(this));
  if (at < 0) return FALSE;
  const auto& arr = dock->m_arrBars;
  // The search for the first bar starts at 1, so the breaks in front of it don't count as rows.
  int first = -1;
  for (int i = 1; i < int(arr.size()); ++i)
    if (arr[i].pBar) {
      first = i;
      break;
    }
  // For the entries break, A, B, break, C, the bar C gets row 1 and position 0, and B gets row 0
  // and position 1.
  nRow = 0;
  for (int i = first; i >= 0 && i < at; ++i)
    if (arr[i].IsBreak()) ++nRow;
  int rowStart = at;
  while (rowStart > 0 && !arr[rowStart - 1].IsBreak()) --rowStart;
  // Only entries with a live bar are counted; one that merely keeps a place doesn't move the
  // position on.
  nPos = 0;
  for (int i = rowStart; i < at; ++i)
    if (arr[i].pBar) ++nPos;
  const bool horz = (dock->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  nThickness = 0;
  // Measured from this bar to the next break, across the row: heights in a horizontal dock bar,
  // widths in a vertical one.
  for (int i = at; i < int(arr.size()) && !arr[i].IsBreak(); ++i)
    if (CControlBar* b = arr[i].pBar; b && b->m_hWnd) {
      CRect r;
      b->GetWindowRect(&r);
      nThickness = std::max<int>(nThickness, horz ? r.Height() : r.Width());
    }
  nDockBarID = UINT(dock->GetDlgCtrlID());
  fPctWidth = m_fPctWidth;
  return TRUE;
}

BOOL SECControlBar::IsFloatingInMainWindow() const {
  SECDockBar* dock = GetSECDockBar();
  return dock && dock->m_bMDIHost;
}

BOOL SECIsBarIDFree(CFrameWnd* pFrame, UINT nID) {
  // 0 is never free, which lets SECGetNextFreeBarID return it for failure.
  if (!pFrame || nID == 0) return FALSE;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    // Dock bars are passed over, and so are bars without a window, which have no control ID to
    // compare.
    if (bar && !bar->IsDockBar() && bar->m_hWnd && UINT(bar->GetDlgCtrlID()) == nID) return FALSE;
  }
  return TRUE;
}

UINT SECGetNextFreeBarID(CFrameWnd* pFrame, UINT nFirst) {
  if (!pFrame) return 0;
  // At most 1000 IDs are tried: with 500 and 501 taken, a search from 500 gives 502. A caller has
  // to check for 0, which means that none was found.
  for (UINT i = 0; i < 1000; ++i)
    if (SECIsBarIDFree(pFrame, nFirst + i)) return nFirst + i;
  return 0;
}

// ---- saved state ------------------------------------------------------------------------------

void SECControlBar::GetBarInfo(CControlBarInfo* pInfo) {
  // The record's real type decides: a SECControlBarInfo goes to the overload below, a plain record
  // gets the base class's data only.
  if (auto* info = dynamic_cast<SECControlBarInfo*>(pInfo)) {
    GetBarInfo(info);
    return;
  }
  CControlBar::GetBarInfo(pInfo);
}

void SECControlBar::GetBarInfo(SECControlBarInfo* pInfo) {
  // The class is named in the call, so it doesn't come back to the override above.
  CControlBar::GetBarInfo(pInfo);
  pInfo->m_bFloating = IsFloating();
  pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  pInfo->m_szFloat = m_szFloat;
  pInfo->m_szHorzDock = m_szHorzDock;
  pInfo->m_szVertDock = m_szVertDock;
  // The sides saved by OnAllowDocking travel in m_dwMRUDockingState, and SetBarInfo reads them
  // back from there.
  pInfo->m_dwMRUDockingState = m_dwSavedDockStyle;
  pInfo->m_dwDockStyle = m_dwDockStyle;
  pInfo->m_fPctWidth = m_fPctWidth;
  pInfo->m_dwStyle = m_dwStyle;
  pInfo->m_dwExStyle = m_dwExStyle;
  if (auto* ctx = dynamic_cast<SECDockContext*>(m_pDockContext)) pInfo->m_bPrevFloating = ctx->m_bFloatInMainWindow;
  pInfo->m_strClassName = GetRuntimeClass()->m_lpszClassName;
  GetWindowText(pInfo->m_strWindowName);
  // The hook runs last, so a derived class finds the record filled and may change it.
  OnGetBarInfo(pInfo);
}

void SECControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {
  auto* info = dynamic_cast<SECControlBarInfo*>(pInfo);
  if (!info) {
    CControlBar::SetBarInfo(pInfo, pFrameWnd);
    return;
  }
  m_nMRUWidth = info->m_nMRUWidth;
  // A size is taken only if both parts are positive; an empty one in the record leaves the bar's
  // present size.
  if (info->m_szFloat.cx > 0 && info->m_szFloat.cy > 0) m_szFloat = info->m_szFloat;
  if (info->m_szHorzDock.cx > 0 && info->m_szHorzDock.cy > 0) m_szHorzDock = info->m_szHorzDock;
  if (info->m_szVertDock.cx > 0 && info->m_szVertDock.cy > 0) m_szVertDock = info->m_szVertDock;
  // A record without docking sides leaves the bar's own, unless the bar
  // itself had switched docking off (then the saved sides say so).
  m_dwSavedDockStyle = info->m_dwMRUDockingState & CBRS_ALIGN_ANY;
  // With no sides in the record but some saved ones, the allowed sides become none and docking
  // stays switched off, ready for OnAllowDocking to bring the saved ones back.
  if ((info->m_dwDockStyle & CBRS_ALIGN_ANY) || m_dwSavedDockStyle)
    m_dwDockStyle = info->m_dwDockStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  // The share stays above 0 and at most 1: a stored 1.5 becomes 1, while 0 or less keeps the
  // present one.
  m_fPctWidth = info->m_fPctWidth > 0 ? std::min(info->m_fPctWidth, 1.0f) : m_fPctWidth;
  // A zero style means that the record has none; applying it would strip the bar of its borders
  // and alignment.
  if (info->m_dwStyle) SetBarStyle(info->m_dwStyle & CBRS_ALL);
  // The last docked and floating places live in the context, so they are restored only if the
  // record has them and EnableDocking has already made one.
  if (info->m_bDocking && m_pDockContext) {
    m_pDockContext->m_uMRUDockID = info->m_uMRUDockID;
    m_pDockContext->m_rectMRUDockPos = info->m_rectMRUDockPos;
    m_pDockContext->m_dwMRUFloatStyle = info->m_dwMRUFloatStyle;
    m_pDockContext->m_ptMRUFloatPos = info->m_ptMRUFloatPos;
  }
  // the record's float-in-main-window mark goes back to the dock context, so
  // that the next save writes it again
  if (auto* ctx = dynamic_cast<SECDockContext*>(m_pDockContext)) ctx->m_bFloatInMainWindow = info->m_bPrevFloating;
  if (info->m_pExtension) OnSetBarInfo(info, pFrameWnd);
  // Visibility follows the record in any case, but the size is left to the layout, which works
  // from the sizes restored above.
  UINT flags = SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER | (info->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  // The stored point applies inside a dock bar, so a bar that has none isn't moved.
  if (!m_pDockBar) flags |= SWP_NOMOVE;
  SetWindowPos(nullptr, info->m_pointPos.x, info->m_pointPos.y, 0, 0, flags);
}
