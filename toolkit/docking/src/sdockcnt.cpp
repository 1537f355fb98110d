// SECDockContext: dragging a toolkit bar between docked and floating,
// resizing a floating bar, and the double-click toggle; SECMiniDockFrameWnd.
#include <toolkit/sdockcnt.h>

#include <toolkit/secframe.h>
#include <toolkit/secmdi.h>

#include <platform/paint.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// The docking texts (resources/docking.rc): the drag prompt and the floating
// frame's "&Hide".
extern "C" bool quilex_resources_toolkit_docking_docking();

namespace {
constexpr UINT kPromptPreventDocking = 20535;
constexpr UINT kTextHide = 61457;
// The texts are there once the program links them in.
bool DockingTexts() { return quilex_resources_toolkit_docking_docking(); }
// Yields null for a bar outside the SECControlBar family, so callers test the result before they
// touch the saved width or the dock sizes.
SECControlBar* AsSEC(CControlBar* b) { return dynamic_cast<SECControlBar*>(b); }
// A range test: it holds only while the ids from SEC_IDW_DOCKBAR_TOP to SEC_IDW_DOCKBAR_BOTTOM are
// consecutive and no other bar has an id between them.
bool IsFrameDockBarId(UINT id) { return id >= SEC_IDW_DOCKBAR_TOP && id <= SEC_IDW_DOCKBAR_BOTTOM; }
bool IsToolBarClass(CControlBar* b) {
  // Walks up the runtime class chain and compares names, so a class derived from either toolbar
  // class counts as well.
  for (const CRuntimeClass* c = b->GetRuntimeClass(); c; c = c->m_pBaseClass)
    if (std::strcmp(c->m_lpszClassName, "SECCustomToolBar") == 0 || std::strcmp(c->m_lpszClassName, "CToolBar") == 0)
      return true;
  return false;
}
}  // namespace

SECDockContext::SECDockContext(CControlBar* pBar)
    : CDockContext(pBar),
      m_rectLastOutline(0, 0, 0, 0),
      m_ptDragStart(0, 0),
      m_ptLastOutline(0, 0),
      m_nLastOutlineRow(-1),
      m_bMDIFloatFromFloating(FALSE) {
  // Smallest floating size: both window edges plus one caption button. With a frame of 4, a border
  // of 1 and a button of 18 the width limit is 2 * (4 + 1) + 18 = 28. StretchTo refuses a step
  // that goes below it.
  m_cxMinFloat =
      2 * (::GetSystemMetrics(SM_CXFRAME) + ::GetSystemMetrics(SM_CXBORDER)) + ::GetSystemMetrics(SM_CXMENUSIZE);
  m_cyMinFloat =
      2 * (::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYBORDER)) + ::GetSystemMetrics(SM_CYSMCAPTION);
  // The upper limits are read once, when the context is made, so a later change of the display
  // size does not alter them.
  m_cxMaxFloat = ::GetSystemMetrics(SM_CXFULLSCREEN);
  m_cyMaxFloat = ::GetSystemMetrics(SM_CYFULLSCREEN);
}

SECDockContext::~SECDockContext() {
  // A DC still held means a drag or resize was not finished. Cancel erases the outline and gives
  // back the capture and the DC while the bar pointer is still there.
  if (m_pDC) Cancel();
  if (m_pBar && m_pBar->m_pDockBar) {
    // The dock bar's window may already be gone, in which case only the bar's pointer to it is
    // cleared.
    if (auto* dock = dynamic_cast<SECDockBar*>(m_pBar->m_pDockBar); dock && ::IsWindow(dock->m_hWnd))
      dock->RemoveControlBar(m_pBar, -1, 0);
    m_pBar->m_pDockBar = nullptr;
  }
}

// A bar leaving one of the frame's dock bars remembers where it was.
void SECDockContext::RememberDockPlace() {
  // The caller must have checked that the bar has a dock bar. A dock bar outside the frame's own
  // id range is ignored, so the place remembered earlier survives.
  const UINT id = UINT(m_pBar->m_pDockBar->GetDlgCtrlID());
  if (!IsFrameDockBarId(id)) return;
  m_uMRUDockID = id;
  CRect r;
  m_pBar->GetWindowRect(&r);
  // The place is kept in the dock bar's client coordinates, so it stays right when the main window
  // moves. ToggleDocking turns it back into screen coordinates.
  m_pBar->m_pDockBar->ScreenToClient(&r);
  m_rectMRUDockPos = r;
}

// A docked bar that lies wholly outside its dock bar's window (a column or
// row beyond the frame's edge) is not shown by the frame.
static BOOL ShownInDockBar(CControlBar* pBar) {
  CDockBar* dock = pBar->m_pDockBar;
  if (!dock || !dock->m_hWnd) return FALSE;
  CRect bar, area, both;
  pBar->GetWindowRect(&bar);
  dock->GetWindowRect(&area);
  // Rectangles that only touch along an edge do not intersect, so a bar lying exactly beside the
  // dock bar's window counts as not shown.
  return both.IntersectRect(&bar, &area);
}

// Moves the outline only across the dock bar and keeps its place along it. For a horizontal dock
// bar, an outline from y 100 to 130 with the pointer at y 200 moves by 200 - 115 = 85, to 185 to
// 215.
CRect SECDockContext::OutlineAtPointer(CDockBar* pDockBar, CRect rect) const {
  const CPoint mid = rect.CenterPoint();
  if (pDockBar->m_dwStyle & CBRS_ORIENT_HORZ) rect.OffsetRect(0, m_ptLast.y - mid.y);
  else rect.OffsetRect(m_ptLast.x - mid.x, 0);
  return rect;
}

// The distance is the sum of both axes: 2 across and 2 down is still a click, 3 across and 2 down
// is a drag.
BOOL SECDockContext::MovedBeyondThreshold() const {
  return std::abs(m_ptLast.x - m_ptDragStart.x) + std::abs(m_ptLast.y - m_ptDragStart.y) > 4;
}

// Runs the whole drag: it prepares four outlines (docked and floating, each horizontal and
// vertical), then stays in TrackLoop until the drop or a cancel. The outlines must be complete
// before CanDockHere and DrawFocusRect use them.
void SECDockContext::StartDrag(CPoint pt) {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  // If some window already holds the capture, the drag does not start, since TrackLoop depends on
  // the bar holding it.
  if (!m_pDockSite || CWnd::GetCapture()) return;
  m_nLastOutlineRow = -1;
  m_rectLastOutline.SetRectEmpty();
  m_ptDragStart = m_ptLast = m_ptLastOutline = pt;
  // INT_MIN marks a drag that did not start from a floating window. FloatAtOutline tests for it
  // before it places the window by pointer movement.
  m_ptFloatDragStart = CPoint(INT_MIN, INT_MIN);
  if (m_pBar->IsFloating())
    if (CWnd* floating = m_pBar->GetParentOwner()) {
      CRect w;
      floating->GetWindowRect(&w);
      m_ptFloatDragStart = w.TopLeft();
    }
  if (CWnd* main = AfxGetMainWnd(); main && DockingTexts())
    main->SendMessage(WM_SETMESSAGESTRING, kPromptPreventDocking);
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
  m_bFlip = FALSE;
  // TrackLoop only sees Ctrl going down or up, so a key already held when the drag starts has to
  // be read here.
  m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  const bool horz = (m_pBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  auto grow = [](CRect& r) { ::AdjustWindowRectEx(&r, WS_CAPTION | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW); };
  if (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
    m_rectDragHorz = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK));
    m_rectDragVert = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(0, LM_VERTDOCK));
    // A dynamic bar floats at its most recently used width whichever way it was docked, so one
    // floating outline serves both orientations.
    CRect f(rect.TopLeft(), m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH));
    f.OffsetRect(-1, -1);
    grow(f);
    m_rectFrameDragHorz = m_rectFrameDragVert = f;
  } else if (m_pBar->m_dwStyle & CBRS_SIZE_FIXED) {
    m_rectDragHorz = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK));
    m_rectDragVert = CRect(rect.TopLeft(), m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK));
    m_rectFrameDragHorz = m_rectDragHorz;
    m_rectFrameDragVert = m_rectDragVert;
    grow(m_rectFrameDragHorz);
    grow(m_rectFrameDragVert);
  } else {
    const CSize h = m_pBar->CalcFixedLayout(FALSE, TRUE), v = m_pBar->CalcFixedLayout(FALSE, FALSE);
    // The bar's present rectangle serves as the outline for its own orientation; the other one is
    // centred on the pointer across its thickness. A horizontal bar 30 high, grabbed at x 150,
    // gets a vertical outline starting at 150 - 15 = 135.
    if (horz) {
      m_rectDragHorz = rect;
      m_rectDragVert = CRect(CPoint(pt.x - rect.Height() / 2, rect.top), v);
    } else {
      m_rectDragVert = rect;
      m_rectDragHorz = CRect(CPoint(rect.left, pt.y - rect.Width() / 2), h);
    }
    m_rectFrameDragHorz = m_rectDragHorz;
    m_rectFrameDragVert = m_rectDragVert;
    grow(m_rectFrameDragHorz);
    grow(m_rectFrameDragVert);
  }
  const int b = secData.cxBorder2;
  m_rectFrameDragHorz.DeflateRect(b, b);
  m_rectFrameDragVert.DeflateRect(b, b);
  // each outline holds the pointer
  for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert}) {
    // Shifts an outline until the pointer is b inside its edge. With b = 2, a left edge at 100 and
    // the pointer at 90, the shift is 90 - 100 - 2 = -12: the edge lands on 88.
    if (pt.x < r->left + b) r->OffsetRect(pt.x - r->left - b, 0);
    if (pt.x > r->right - b) r->OffsetRect(pt.x - r->right + b, 0);
    if (pt.y < r->top + b) r->OffsetRect(0, pt.y - r->top - b);
    if (pt.y > r->bottom - b) r->OffsetRect(0, pt.y - r->bottom + b);
  }
  m_nHitTest = HTCLIENT;
  InitLoop();
  m_dwOverDockStyle = CanDockHere();
  DrawFocusRect(FALSE);
  TrackLoop();
}

// Returns the alignment of the dock bar that would take the bar at its present outline, or 0 when
// it would float. It first tries the bar's current orientation, then looks for a side on which
// both outlines agree.
DWORD SECDockContext::CanDockHere() {
  if (m_bForceFrame || !m_pDockSite) return 0;
  // Shift swaps the orientation: a horizontal bar with m_bFlip set is tried as a vertical one.
  const bool horz = ((m_dwStyle & CBRS_ORIENT_HORZ) != 0) != (m_bFlip != FALSE);
  DWORD style = 0;
  if (horz && (m_dwDockStyle & CBRS_ORIENT_HORZ)) {
    style = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & CBRS_ORIENT_HORZ);
  } else if (m_dwDockStyle & CBRS_ORIENT_VERT) {
    CDockBar* dock = nullptr;
    style = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & CBRS_ORIENT_VERT, &dock);
    // A vertical place also needs the pointer itself inside the dock bar's window; an outline that
    // merely reaches it is not enough.
    if (style && dock) {
      CRect r;
      dock->GetWindowRect(&r);
      if (!r.PtInRect(m_ptLast)) style = 0;
    }
  }
  // With Shift held the user has chosen the orientation, so the fallback below, which could pick
  // the other one, is skipped.
  if (m_bFlip || style) return style;
  if (m_dwDockStyle & CBRS_ORIENT_HORZ) {
    // Both outlines must find the same side. A bar near a corner, where only one of its two shapes
    // would fit, therefore does not change orientation by accident.
    const DWORD a = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & CBRS_ORIENT_HORZ);
    const DWORD c = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & CBRS_ORIENT_HORZ);
    if (a && a == c) return a;
  }
  if (m_dwDockStyle & CBRS_ORIENT_VERT) {
    const DWORD a = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & CBRS_ORIENT_VERT);
    const DWORD c = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & CBRS_ORIENT_VERT);
    if (a && a == c) return a;
  }
  return 0;
}

// Draws the outline for the current state and erases the previous one in the same DrawDragRect
// call. Over a dock bar it is a thin rectangle where the bar would land, elsewhere a thick one the
// size of the floating frame.
void SECDockContext::DrawFocusRect(BOOL bRemoveRect) {
  CRect rect;
  CSize size(1, 1);
  BOOL dither = FALSE;
  // A floating bar shows no docked outline until the pointer has passed the threshold. EndSECDrag
  // applies the same test, so the outline and the drop agree.
  const bool overDock = (m_dwOverDockStyle & CBRS_ALIGN_ANY) && (!m_pBar->IsFloating() || MovedBeyondThreshold());
  if (overDock) {
    const bool vert = (m_dwOverDockStyle & CBRS_ORIENT_VERT) != 0;
    rect = vert ? m_rectDragVert : m_rectDragHorz;
    // GetDragRect turns the free outline into the place the dock bar offers, and takes the last
    // row, outline and pointer along from call to call. Without a SECDockBar the free outline is
    // drawn as it is.
    if (auto* dock = dynamic_cast<SECDockBar*>(GetDockBar(m_dwOverDockStyle))) {
      const CRect drag = rect;
      dock->GetDragRect(rect, m_pBar, drag, m_ptLast.x, m_ptLast.y, m_nLastOutlineRow, m_rectLastOutline,
                        m_ptLastOutline);
      // an outline the frame would not show: the drop goes where the pointer is
      CRect area, both;
      dock->GetWindowRect(&area);
      if (!both.IntersectRect(&rect, &area))
        dock->GetDragRect(rect, m_pBar, OutlineAtPointer(dock, drag), m_ptLast.x, m_ptLast.y, m_nLastOutlineRow,
                          m_rectLastOutline, m_ptLastOutline);
    }
    if (secData.bWin4) rect.DeflateRect(1, 1);
  } else {
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    rect = (horz != (m_bFlip != FALSE)) ? m_rectFrameDragHorz : m_rectFrameDragVert;
    size = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
    dither = TRUE;
    // Off the dock bars the remembered row no longer applies; the next dock bar starts afresh.
    m_nLastOutlineRow = -1;
  }
  // A zero thickness draws nothing new, so the call only erases the last outline.
  if (bRemoveRect) size = CSize(0, 0);
  // the thin outline is solid white, the thick one halftone; the last one goes with its own brush
  auto brushOf = [](BOOL bDither) {
    return bDither ? CDC::GetHalftoneBrush() : CBrush::FromHandle((HBRUSH)::GetStockObject(WHITE_BRUSH));
  };
  if (m_pDC && m_pDC->m_hDC)
    m_pDC->DrawDragRect(&rect, size, &m_rectLast, m_sizeLast, brushOf(dither), brushOf(m_bDitherLast));
  // The next call erases with exactly these values. If one of them differed from what was drawn,
  // traces of the outline would stay on the screen.
  m_rectLast = rect;
  m_sizeLast = size;
  m_bDitherLast = dither;
}

void SECDockContext::MoveTo(CPoint pt) {
  // All four outlines move by the same step, so each keeps its position relative to the pointer.
  // m_ptLast is updated before CanDockHere, which tests it against vertical dock bars.
  const CSize d = pt - m_ptLast;
  m_rectDragHorz.OffsetRect(d);
  m_rectDragVert.OffsetRect(d);
  m_rectFrameDragHorz.OffsetRect(d);
  m_rectFrameDragVert.OffsetRect(d);
  m_ptLast = pt;
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDockHere();
  DrawFocusRect(FALSE);
}

// Ends the tracking on a drop as well as on a cancel: EndSECDrag and EndSECResize call it before
// they move windows. It leaves m_dwOverDockStyle and the outlines alone, because EndSECDrag still
// needs them.
void SECDockContext::Cancel() {
  // Has to come before the DC is released, as erasing the outline draws through it.
  DrawFocusRect(TRUE);
  if (m_pBar && CWnd::GetCapture() == m_pBar) ::ReleaseCapture();
  if (m_pDC) {
    ::ReleaseDC(nullptr, m_pDC->m_hDC);
    m_pDC = nullptr;
  }
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

// A message loop of its own that runs while the bar holds the capture. It returns TRUE after a
// button release, whatever the drop did, and FALSE when the drag was cancelled or the capture
// lost.
BOOL SECDockContext::TrackLoop() {
  quilex::user::WorkHold drag;  // no close takes the bar away under the drag
  CWnd* bar = m_pBar;
  bar->UpdateWindow();
  while (CWnd::GetCapture() == bar) {
    MSG msg;
    // WM_QUIT ends this loop, but the outer loop has to see it too, so it is posted again with its
    // exit code.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    // Only meaningful for the mouse messages. The signed macros matter: with the capture held, the
    // pointer can be left of or above the window, which gives negative coordinates.
    CPoint p(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    switch (msg.message) {
      case WM_MOUSEMOVE:
        ::ClientToScreen(msg.hwnd, &p);
        if (m_bDragging) MoveTo(p);
        else StretchTo(p);
        break;
      case WM_LBUTTONUP:
        ::ClientToScreen(msg.hwnd, &p);
        if (m_bDragging) {
          // The button may come up at a point no mouse move reported, so the outline is brought
          // there before the drop uses it.
          if (p != m_ptLast) MoveTo(p);
          EndSECDrag();
        } else {
          if (p != m_ptLast) StretchTo(p);
          EndSECResize();
        }
        return TRUE;
      case WM_KEYDOWN:
      case WM_KEYUP:
        // Only the press cancels. The release of an Escape pressed before the drag is swallowed
        // here.
        if (msg.wParam == VK_ESCAPE) {
          if (msg.message == WM_KEYDOWN) {
            Cancel();
            m_bDragging = FALSE;
            return FALSE;
          }
          break;
        }
        if (m_bDragging) {
          // Ctrl down forces the floating outline, and letting go makes docking possible again,
          // both without waiting for the mouse to move.
          if (msg.wParam == VK_CONTROL) {
            m_bForceFrame = msg.message == WM_KEYDOWN;
            m_dwOverDockStyle = m_bForceFrame ? 0 : CanDockHere();
            DrawFocusRect(FALSE);
          } else if (msg.wParam == VK_SHIFT && (m_dwDockStyle & CBRS_ORIENT_HORZ) &&
                     (m_dwDockStyle & CBRS_ORIENT_VERT)) {
            // Shift turns the outline only for a bar that may dock both horizontally and
            // vertically.
            m_bFlip = msg.message == WM_KEYDOWN;
            m_dwOverDockStyle = m_bForceFrame ? 0 : CanDockHere();
            DrawFocusRect(FALSE);
          }
        }
        break;
      case WM_RBUTTONDOWN:
        Cancel();
        m_bDragging = FALSE;
        return FALSE;
      // Other messages go on to their windows, so painting and timers continue during the drag. A
      // handler that takes the capture away ends the loop through its condition.
      default: ::DispatchMessage(&msg);
    }
  }
  // the capture went elsewhere: nothing moves
  if (m_pDC) Cancel();
  m_bDragging = FALSE;
  return FALSE;
}

// Docks the bar and reports whether it ended up in that dock bar and at least partly visible. On
// FALSE the bar has already been moved and the remembered place overwritten; EndSECDrag puts back
// what it saved.
BOOL SECDockContext::DockAtOutline(CDockBar* pDockBar, const CRect& rect) {
  const UINT id = UINT(pDockBar->GetDlgCtrlID());
  if (IsFrameDockBarId(id)) {
    m_uMRUDockID = id;
    CRect r = rect;
    pDockBar->ScreenToClient(&r);
    m_rectMRUDockPos = r;
  }
  if (auto* sec = dynamic_cast<SECDockBar*>(pDockBar); sec && m_pBar->IsFloating()) sec->m_pMovingBar = m_pBar;
  sec_docking::DockControlBar(m_pDockSite, m_pBar, pDockBar, &rect);
  // The layout has to run before the test below, which compares the real window rectangles.
  m_pDockSite->RecalcLayout();
  return m_pBar->m_pDockBar == pDockBar && ShownInDockBar(m_pBar);
}

void SECDockContext::FloatAtOutline(BOOL bRememberDockPlace) {
  const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  const bool dynamic = (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
  CPoint at;
  // Picks the horizontal outline for a dynamic bar, a horizontal one, or a vertical one turned
  // with Shift. A fixed horizontal bar turned with Shift floats upright from the vertical outline,
  // with left alignment.
  if (dynamic || (horz && !m_bFlip) || (!horz && m_bFlip)) {
    m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI);
    at = m_rectFrameDragHorz.TopLeft();
    if (!IsToolBarClass(m_pBar)) at.Offset(-(secData.cxBorder2 - 1), -(secData.cyBorder2 - 1));
    // a floating window that stays floating follows the pointer exactly,
    // whatever borders its own frame has (a floating document frame has none)
    if (m_ptFloatDragStart.x != INT_MIN && m_pBar->IsFloating() && !m_bFlip)
      at = m_ptFloatDragStart + (m_ptLast - m_ptDragStart);
  } else {
    m_dwMRUFloatStyle = CBRS_ALIGN_LEFT | (m_dwDockStyle & CBRS_FLOAT_MULTI);
    at = m_rectFrameDragVert.TopLeft();
  }
  // Only a bar coming straight from a dock bar has a new place to remember. A floating one keeps
  // the place from before it floated.
  if (bRememberDockPlace && !m_pBar->IsFloating() && m_pBar->m_pDockBar) {
    RememberDockPlace();
    if (SECControlBar* s = AsSEC(m_pBar)) s->m_fPctWidthSaved = s->m_fPctWidth;
  }
  m_ptMRUFloatPos = at;
  sec_docking::FloatControlBar(m_pDockSite, m_pBar, at.x, at.y, m_dwMRUFloatStyle, false);
}

// A drop over a dock bar docks the bar where the outline showed it; where
// that place is one the frame cuts off, at the pointer; where the frame
// shows the bar in neither, it floats: a dropped bar is never lost.
void SECDockContext::EndSECDrag() {
  // The outline must be gone before windows move, because it is erased by drawing the same
  // rectangle over it again.
  Cancel();
  if (!m_pDockSite) {
    m_bDragging = FALSE;
    return;
  }
  // A click on a docked bar's caption, without moving, is not a drag: the
  // bar stays where it is (Ctrl held still floats it).
  if (!m_pBar->IsFloating() && !MovedBeyondThreshold() && !m_bForceFrame) {
    m_bDragging = FALSE;
    return;
  }
  // A docked bar that gets this far was either moved or dropped with Ctrl. A floating one still
  // has to pass the threshold, so a click on its caption leaves it alone.
  const bool moved = !m_pBar->IsFloating() || MovedBeyondThreshold();
  if ((m_dwOverDockStyle & CBRS_ALIGN_ANY) && moved) {
    const UINT mruID = m_uMRUDockID;
    const CRect mruPos = m_rectMRUDockPos;
    SECControlBar* s = AsSEC(m_pBar);
    // For a docked bar the share to restore is its current one; for a floating bar it is the one
    // saved when it left its dock bar. Both are read before docking can change them.
    const float pctSaved = s ? (m_pBar->IsFloating() ? s->m_fPctWidthSaved : s->m_fPctWidth) : 1.0f;
    const CSize horz = s ? s->m_szHorzDock : CSize(), vert = s ? s->m_szVertDock : CSize();
    // a place the frame cut off has sized the bar to its row: its own sizes again
    auto sizesBack = [&] {
      if (s) s->m_szHorzDock = horz, s->m_szVertDock = vert;
    };
    if (CDockBar* dock = GetDockBar(m_dwOverDockStyle)) {
      const CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
      if (DockAtOutline(dock, rect)) {
        m_bDragging = FALSE;
        return;
      }
      sizesBack();
      // Second try: same dock bar, but with the outline centred on the pointer, which
      // DrawFocusRect also falls back to when the first place would not show.
      if (DockAtOutline(dock, OutlineAtPointer(dock, rect))) {
        m_bDragging = FALSE;
        return;
      }
      sizesBack();
    }
    // floating after all: the docked place to go back to is the one from before the drop
    m_uMRUDockID = mruID;
    m_rectMRUDockPos = mruPos;
    if (s) s->m_fPctWidthSaved = pctSaved;
    FloatAtOutline(FALSE);
  } else if (moved) {
    FloatAtOutline(TRUE);
  }
  m_bDragging = FALSE;
}

// Starts only for a floating bar while no window holds the capture. Like StartDrag it returns only
// when the tracking is over.
void SECDockContext::StartResize(int nHitTest, CPoint pt) {
  if (!m_pBar || !m_pBar->m_hWnd || !m_pBar->IsFloating() || CWnd::GetCapture()) return;
  CWnd* frame = m_pBar->GetParentOwner();
  if (!frame) return;
  m_nHitTest = nHitTest;
  m_dwOverDockStyle = 0;
  m_bForceFrame = TRUE;
  m_ptDragStart = m_ptLast = pt;
  CRect bar, fr;
  m_pBar->GetWindowRect(&bar);
  frame->GetWindowRect(&fr);
  m_rectDragHorz = m_rectDragVert = bar;
  // Resizing reuses the drag rectangles: m_rectFrameDragHorz is the window outline, and the size
  // of m_rectFrameDragVert is what the frame adds around the bar. A 210 x 60 window around a 200 x
  // 30 bar gives a margin of 10 x 30.
  m_rectFrameDragHorz = fr;
  m_rectFrameDragVert = CRect(0, 0, fr.Width() - bar.Width(), fr.Height() - bar.Height());
  InitLoop();
  // Tells TrackLoop that this is a resize, so moves go to StretchTo and the release to
  // EndSECResize.
  m_bDragging = FALSE;
  DrawFocusRect(FALSE);
  TrackLoop();
}

void SECDockContext::StretchTo(CPoint pt) {
  CWnd* frame = m_pBar->GetParentOwner();
  if (!frame) return;
  const CSize margin = m_rectFrameDragVert.Size();
  CRect& out = m_rectFrameDragHorz;
  const int hit = m_nHitTest;
  // A corner sets two of these flags, so both axes are handled in one step.
  const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
  const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
  SECControlBar* s = AsSEC(m_pBar);
  // A freely sized bar takes each step at once: the wanted size is committed, the bar is asked
  // what it settled on, and the outline is built from that answer.
  if (s && !(s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED)) {
    CRect next = out;
    if (left) next.left += pt.x - m_ptLast.x;
    if (right) next.right += pt.x - m_ptLast.x;
    int px = pt.x;
    // A refused step keeps the old pointer coordinate, so the edge waits for the pointer. With a
    // minimum of 28 and a width of 40, moving the right edge from 500 to 480 is refused (20);
    // moving on to 490 counts from 500 and gives 30.
    if ((left || right) && (next.Width() < m_cxMinFloat || next.Width() > m_cxMaxFloat)) {
      next.left = out.left;
      next.right = out.right;
      px = m_ptLast.x;
    }
    if (top) next.top += pt.y - m_ptLast.y;
    if (bottom) next.bottom += pt.y - m_ptLast.y;
    int py = pt.y;
    if ((top || bottom) && (next.Height() < m_cyMinFloat || next.Height() > m_cyMaxFloat)) {
      next.top = out.top;
      next.bottom = out.bottom;
      py = m_ptLast.y;
    }
    // The bar's layout works without the frame, so the margin comes off first, and a width smaller
    // than the margin becomes 0.
    if (left || right) m_pBar->CalcDynamicLayout(std::max(0, next.Width() - margin.cx), LM_HORZ | LM_COMMIT);
    if (top || bottom)
      m_pBar->CalcDynamicLayout(std::max(0, next.Height() - margin.cy), LM_HORZ | LM_LENGTHY | LM_COMMIT);
    const CSize size = m_pBar->CalcDynamicLayout(-1, LM_HORZ);
    // The edge opposite the dragged one stays put. With the right edge at 500, a bar 180 wide and
    // a margin of 10, the left edge becomes 310.
    if (left) next.left = next.right - size.cx - margin.cx;
    else next.right = next.left + size.cx + margin.cx;
    if (top) next.top = next.bottom - size.cy - margin.cy;
    else next.bottom = next.top + size.cy + margin.cy;
    out = next;
    m_ptLast = CPoint(px, py);
  } else {
    CRect bar;
    m_pBar->GetWindowRect(&bar);
    CSize size;
    if (hit == HTLEFT || hit == HTRIGHT)
      size = m_pBar->CalcDynamicLayout(bar.Width() + (left ? m_ptLast.x - pt.x : pt.x - m_ptLast.x), LM_HORZ);
    else
      size =
          m_pBar->CalcDynamicLayout(bar.Height() + (top ? m_ptLast.y - pt.y : pt.y - m_ptLast.y), LM_HORZ | LM_LENGTHY);
    CRect next(out.TopLeft(), CSize(size.cx + margin.cx, size.cy + margin.cy));
    // The new rectangle was built from the top left corner; this shift keeps the right or bottom
    // edge in place when the left or top one is dragged.
    if (hit == HTLEFT) next.OffsetRect(out.right - next.right, 0);
    if (hit == HTTOP) next.OffsetRect(0, out.bottom - next.bottom);
    out = next;
    m_ptLast = pt;
  }
  // Holds the bar's share of the outline; EndSECResize commits its width and height.
  m_rectDragVert = CRect(out.TopLeft(), CSize(out.Width() - margin.cx, out.Height() - margin.cy));
  DrawFocusRect(FALSE);
}

void SECDockContext::EndSECResize() {
  Cancel();
  CFrameWnd* site = m_pDockSite;
  const CRect out = m_rectFrameDragHorz;
  SECControlBar* s = AsSEC(m_pBar);
  m_pBar->CalcDynamicLayout(m_rectDragVert.Width(), LM_HORZ | LM_COMMIT);
  if (s && !(s->m_dwExStyle & CBRS_EX_SIZE_TO_FIT_FIXED))
    m_pBar->CalcDynamicLayout(m_rectDragVert.Height(), LM_HORZ | LM_LENGTHY | LM_COMMIT);
  // Floating a bar that already floats moves its window to the outline. Without a dock site only
  // the new size is committed.
  if (site)
    sec_docking::FloatControlBar(site, m_pBar, out.left, out.top,
                                 CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC | (m_dwDockStyle & CBRS_FLOAT_MULTI), false);
}

// Switches between the last docked place and the last floating position. Each direction saves or
// restores the bar's share of its row, so that going back gives the width it had.
void SECDockContext::ToggleDocking() {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  CFrameWnd* site = m_pDockSite;
  if (!site) return;
  SECControlBar* s = AsSEC(m_pBar);
  if (m_pBar->IsFloating()) {
    // A bar that may not dock on a side stays floating.
    if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return;
    if (s) s->m_fPctWidth = s->m_fPctWidthSaved;
    CDockBar* dock = nullptr;
    // Only one of the frame's own dock bars counts as a remembered place.
    if (IsFrameDockBarId(m_uMRUDockID)) dock = sec_docking::DockBarByID(site, m_uMRUDockID);
    if (dock) {
      CRect r = m_rectMRUDockPos;
      dock->ClientToScreen(&r);
      if (m_pBar->m_dwStyle & CBRS_BORDER_TOP) r.right += 1;
      sec_docking::ReDockControlBar(site, m_pBar, dock, &r);
    } else {
      // No usable place is remembered, so the choice is left to ReDockControlBar.
      sec_docking::ReDockControlBar(site, m_pBar, nullptr, nullptr);
    }
    site->RecalcLayout();
    return;
  }
  if (!m_pBar->m_pDockBar) return;
  if (s) s->m_fPctWidthSaved = s->m_fPctWidth;
  // Must come before FloatControlBar, while the bar's window still lies in its dock bar.
  RememberDockPlace();
  CPoint at = m_ptMRUFloatPos;
  // INT_MIN means the bar has no floating position yet. A negative coordinate is treated alike: a
  // remembered (-500, 100) is dropped, and the bar floats over its docked place instead.
  if (at.x == INT_MIN || at.x < 0 || at.y < 0) {
    CRect r = m_rectMRUDockPos;
    m_pBar->GetParent()->ClientToScreen(&r);
    at = r.TopLeft();
  }
  sec_docking::FloatControlBar(site, m_pBar, at.x, at.y, m_dwMRUFloatStyle, false);
}

// Floating in the main window needs the toolkit's MDI frame; elsewhere the
// toggle docks or floats as usual.
void SECDockContext::ToggleFloatInMainWindow() {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  auto* mdi = dynamic_cast<SECMDIFrameWnd*>(m_pDockSite);
  SECControlBar* s = AsSEC(m_pBar);
  if (!mdi || !s) {
    ToggleDocking();
    return;
  }
  if (!s->IsFloatingInMainWindow()) {
    s->m_fPctWidthSaved = s->m_fPctWidth;
    // Decides the way back: a bar that was floating returns to its floating position, one that was
    // docked goes through ToggleDocking.
    m_bMDIFloatFromFloating = m_pBar->IsFloating();
    if (!m_bMDIFloatFromFloating && m_pBar->m_pDockBar) RememberDockPlace();
    const CPoint at = m_ptMRUFloatPos.x == INT_MIN ? CPoint(-1, -1) : m_ptMRUFloatPos;
    mdi->FloatControlBarInMDIChild(m_pBar, at.x, at.y, m_dwMRUFloatStyle ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP);
    m_bFloatInMainWindow = TRUE;
    return;
  }
  m_bFloatInMainWindow = FALSE;
  if (m_bMDIFloatFromFloating) {
    s->m_fPctWidth = s->m_fPctWidthSaved;
    const CPoint at = m_ptMRUFloatPos.x == INT_MIN ? CPoint(30, 30) : m_ptMRUFloatPos;
    sec_docking::FloatControlBar(m_pDockSite, m_pBar, at.x, at.y,
                                 m_dwMRUFloatStyle ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP, false);
    return;
  }
  if (m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY) ToggleDocking();  // back to the remembered place
}

// ---- SECMiniDockFrameWnd ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(SECMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(SECMiniDockFrameWnd, CMiniDockFrameWnd)
ON_WM_CLOSE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_PARENTNOTIFY()
END_MESSAGE_MAP()

SECMiniDockFrameWnd::SECMiniDockFrameWnd() : m_wndSECDockBar(TRUE, FALSE), m_bInRecalc(FALSE), m_bCreating(FALSE) {}

SECMiniDockFrameWnd::~SECMiniDockFrameWnd() = default;

// Makes the window with zero size; RecalcLayoutAt sizes it later around its bars. m_bCreating
// keeps RecalcLayout out meanwhile, so each exit has to clear it.
BOOL SECMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  DWORD style =
      WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
  if (!(dwBarStyle & CBRS_SIZE_DYNAMIC)) style |= MFS_MOVEFRAME;
  m_bCreating = TRUE;
  m_bInRecalcLayout = TRUE;
  if (!CMiniFrameWnd::CreateEx(0, nullptr, "", style, CRect(0, 0, 0, 0), pParent, 0)) {
    m_bCreating = m_bInRecalcLayout = FALSE;
    return FALSE;
  }
  // The system menu loses the commands a snapping frame has no use for. Close is renamed because
  // OnClose hides the bars; if the text cannot be loaded, the standard wording stays.
  if (CMenu* sys = GetSystemMenu(FALSE)) {
    sys->DeleteMenu(SC_SIZE, MF_BYCOMMAND);
    sys->DeleteMenu(SC_MINIMIZE, MF_BYCOMMAND);
    sys->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND);
    sys->DeleteMenu(SC_RESTORE, MF_BYCOMMAND);
    CString hide;
    if (DockingTexts() && hide.LoadString(kTextHide))
      sys->ModifyMenu(SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, hide);
  }
  // A frame is either upright or flat: left and right both become left, everything else becomes
  // top.
  const DWORD dock = ((dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) |
                     (dwBarStyle & CBRS_FLOAT_MULTI);
  if (!m_wndSECDockBar.Create(this, WS_CHILD | WS_VISIBLE | dock, SEC_IDW_DOCKBAR_FLOAT)) {
    // The flags are cleared before DestroyWindow, since an MFC frame deletes its own object when
    // its window goes.
    m_bCreating = m_bInRecalcLayout = FALSE;
    DestroyWindow();
    return FALSE;
  }
  // The dock bar lives in this window but is listed with the main frame, which is its dock site.
  RemoveControlBar(&m_wndSECDockBar);
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    m_wndSECDockBar.m_pDockSite = static_cast<CFrameWnd*>(pParent);
    m_wndSECDockBar.m_pDockSite->AddControlBar(&m_wndSECDockBar);
  }
  m_wndSECDockBar.SetOwner(pParent);
  m_bCreating = m_bInRecalcLayout = FALSE;
  return TRUE;
}

CControlBar* SECMiniDockFrameWnd::GetFirstBar() {
  // Entries can be empty or have no window yet. A hidden bar still counts, and null means there is
  // none, which the mouse handlers check.
  for (const CDockBar::Entry& e : m_wndSECDockBar.m_arrBars)
    if (e.pBar && e.pBar->m_hWnd) return e.pBar;
  return nullptr;
}

void SECMiniDockFrameWnd::RecalcLayoutAt(int x, int y) {
  // SetWindowPos and RepositionBars can lead back into RecalcLayout; the flag stops that nested
  // call.
  if (m_bInRecalc || !m_hWnd) return;
  m_bInRecalc = TRUE;
  m_bInRecalcLayout = TRUE;
  // The frame snaps to its bars: their total size, the window around it.
  auto snapped = [&] {
    CRect query(0, 0, 0, 0), area(0, 0, 0x7FFF, 0x7FFF);
    // reposQuery only measures. The large area lets the bars take the size they want, and query
    // returns the space they used.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query, &area, FALSE);
    CRect window(0, 0, query.Width(), query.Height());
    ::AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    return window.Size();
  };
  const CSize size = snapped();
  // Keeps the top edge from going above 0, so the caption stays within reach: y = -20 becomes 0. x
  // is taken as given.
  SetWindowPos(nullptr, x, std::max(y, 0), size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, nullptr, TRUE);
  // Placed, a bar may take another size than it told (a toolbar floated from
  // its docked place wraps at its own floating width): the frame fits what
  // its bars took, so that it is the size a restart gives it.
  const CSize taken = snapped();
  if (taken != size) {
    SetWindowPos(nullptr, 0, 0, taken.cx, taken.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault, nullptr, nullptr, TRUE);
  }
  CString title;
  m_wndSECDockBar.GetWindowText(title);
  // The title is that of the first visible bar; the dock bar's own text stands in when none is
  // visible.
  for (const CDockBar::Entry& e : m_wndSECDockBar.m_arrBars)
    if (e.pBar && e.pBar->m_hWnd && e.pBar->IsVisible()) {
      e.pBar->GetWindowText(title);
      break;
    }
  SetWindowText(title);
  // The layout has just been done, so the idle pass need not repeat it.
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  m_bInRecalcLayout = FALSE;
  m_bInRecalc = FALSE;
}

void SECMiniDockFrameWnd::RecalcLayout(BOOL bNotify) {
  // Does nothing until Create has finished. After that the window keeps its corner and only its
  // size follows the bars.
  if (m_bCreating || m_bInRecalc || !m_hWnd) return;
  CRect r;
  GetWindowRect(&r);
  RecalcLayoutAt(r.left, r.top);
}

// Closing hides the bars and leaves the frame and its dock bar in existence, so they can be shown
// again.
void SECMiniDockFrameWnd::OnClose() { m_wndSECDockBar.ShowAll(FALSE); }

void SECMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CControlBar* bar = GetFirstBar();
  // A frame that may hold several bars is moved by the default handling; only a single-bar frame
  // drags its bar. The handler returns straight after StartDrag, because the drop may have docked
  // the bar elsewhere.
  if (nHitTest == HTCAPTION && bar && bar->m_pDockContext && !(m_wndSECDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
    if (CWnd* top = GetParent() ? GetParent()->GetTopLevelParent() : nullptr) top->SetActiveWindow();
    bar->m_pDockContext->StartDrag(point);
    return;
  }
  // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive and cover the four edges and four
  // corners.
  if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT && bar && bar->m_pDockContext) {
    if (CWnd* top = GetParent() ? GetParent()->GetTopLevelParent() : nullptr) top->SetActiveWindow();
    bar->m_pDockContext->StartResize(int(nHitTest), point);
    return;
  }
  Default();
}

void SECMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
  CControlBar* bar = GetFirstBar();
  // Same condition as for dragging: in a frame for several bars a double-click on the caption does
  // not dock the first one.
  if (nHitTest == HTCAPTION && bar && bar->m_pDockContext && !(m_wndSECDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
    bar->m_pDockContext->ToggleDocking();
    return;
  }
  Default();
}

void SECMiniDockFrameWnd::OnParentNotify(UINT message, LPARAM lParam) {
  // Clicks inside a bar go to the child window, so this notification is where the frame learns of
  // them and comes to the front.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Default();
}
