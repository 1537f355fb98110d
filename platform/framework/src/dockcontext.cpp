// CDockContext: moving a bar with the mouse between the dock bars of its
// frame and floating frames, and the double-click toggle.
#include <platform/ctrlbar.h>
#include <platform/paint.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// Both ends count, so this relies on the frame's dock bar ids forming one unbroken range. An id of
// 0, which m_uMRUDockID holds until a dock bar is remembered, falls outside it, and so does
// AFX_IDW_DOCKBAR_FLOAT.
bool IsDockBarId(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }
}  // namespace

// The INT_MIN in m_ptMRUFloatPos.x means that the bar has no floating place yet; ToggleDocking
// tests for exactly this value. A null pBar is accepted here, and StartDrag, StartResize and
// ToggleDocking then return at once.
CDockContext::CDockContext(CControlBar* pBar)
    : m_ptLast(0, 0),
      m_rectLast(0, 0, 0, 0),
      m_sizeLast(0, 0),
      m_bDitherLast(FALSE),
      m_rectDragHorz(0, 0, 0, 0),
      m_rectDragVert(0, 0, 0, 0),
      m_rectFrameDragHorz(0, 0, 0, 0),
      m_rectFrameDragVert(0, 0, 0, 0),
      m_pBar(pBar),
      m_pDockSite(pBar ? pBar->m_pDockSite : nullptr),
      m_dwDockStyle(0),
      m_dwOverDockStyle(0),
      m_dwStyle(0),
      m_bFlip(FALSE),
      m_bForceFrame(FALSE),
      m_pDC(nullptr),
      m_bDragging(FALSE),
      m_nHitTest(HTCLIENT),
      m_uMRUDockID(0),
      m_rectMRUDockPos(0, 0, 0, 0),
      m_dwMRUFloatStyle(0),
      m_ptMRUFloatPos(INT_MIN, 0),
      m_ptStart(0, 0) {
  if (!m_pBar) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->GetDockingFrame();
  // A bar with dynamic size floats horizontally whatever side it is on; another bar keeps its
  // orientation, so one docked vertically gets CBRS_ALIGN_LEFT.
  if (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) m_dwMRUFloatStyle = CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC;
  else
    m_dwMRUFloatStyle = (m_pBar->m_dwStyle & CBRS_FLOAT_MULTI) |
                        ((m_pBar->m_dwStyle & CBRS_ORIENT_VERT) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP);
}

CDockContext::~CDockContext() {
  // A DC still held means that a drag loop was never ended; CancelLoop then erases the outline and
  // gives back the capture and the DC.
  if (m_pDC) CancelLoop();
}

// The outlines the bar would have: docked horizontally and vertically, and
// as a floating frame in either orientation, each placed so that the press
// keeps its place on the bar.
void CDockContext::StartDrag(CPoint pt) {
  // The call returns only when the drag is over, because Track runs its own message loop. pt is in
  // screen coordinates, like the window rectangles it is compared with.
  if (!m_pBar || !m_pBar->m_hWnd) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  if (!m_pDockSite) return;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
  m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
  m_bFlip = FALSE;
  m_ptStart = m_ptLast = pt;
  CRect rect;
  m_pBar->GetWindowRect(&rect);
  const bool horz = (m_pBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  const bool floating = m_pBar->IsFloating();
  CSize sizeHorz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
  CSize sizeVert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
  CSize sizeFloat = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
  m_rectDragHorz = CRect(rect.TopLeft(), sizeHorz);
  m_rectDragVert = CRect(rect.TopLeft(), sizeVert);
  // the floating frame around the bar
  CRect frame(rect.TopLeft(), sizeFloat);
  ::AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
  // A bar that already floats has a real frame, whose rectangle replaces the computed one, so the
  // outline starts exactly on the window.
  if (floating) {
    CWnd* f = m_pBar->GetParentOwner();
    if (f) f->GetWindowRect(&frame);
  }
  m_rectFrameDragHorz = frame;
  m_rectFrameDragVert = frame;
  // keep the press at its relative place in the rectangles of the other orientation
  auto keep = [&](CRect& r) {
    // A rectangle that misses the press is centred on it. With a bar at (100,100), a press at
    // (250,110) and a vertical size of 24 x 200, the centre (112,200) moves by (138,-90), which
    // gives left 238 and top 10.
    if (!r.PtInRect(pt)) r.OffsetRect(pt.x - (r.left + r.Width() / 2), pt.y - (r.top + r.Height() / 2));
  };
  if (horz) keep(m_rectDragVert);
  else keep(m_rectDragHorz);
  if (!floating) {
    keep(m_rectFrameDragHorz);
    keep(m_rectFrameDragVert);
  }
  // The order matters: InitLoop provides the DC and an empty last outline, CanDock sets the style
  // by which DrawFocusRect picks its rectangle, and Track runs only while the capture taken in
  // InitLoop lasts.
  InitLoop();
  m_dwOverDockStyle = CanDock();
  DrawFocusRect(FALSE);
  Track();
}

void CDockContext::InitLoop() {
  m_bDragging = TRUE;
  // With an empty last rectangle the first DrawFocusRect has nothing to erase and only draws.
  m_rectLast.SetRectEmpty();
  m_sizeLast = CSize(0, 0);
  m_bDitherLast = FALSE;
  ::LockWindowUpdate(nullptr);
  // This is a DC for the whole screen, since the outline may leave the frame. It stays held for
  // the whole drag, and CancelLoop must release it.
  m_pDC = CDC::FromHandle(::GetDCEx(nullptr, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE));
  // The capture brings in mouse messages from outside the bar and is also the condition on which
  // both message loops keep running.
  m_pBar->SetCapture();
}

// The drag rectangles, m_dwOverDockStyle and the mouse points are left as they are, because
// EndDrag and EndResize read them after calling this.
void CDockContext::CancelLoop() {
  // Erasing needs the DC, so it comes before the release.
  DrawFocusRect(TRUE);
  // If another window has taken the capture meanwhile, it keeps it.
  if (CWnd::GetCapture() == m_pBar) ::ReleaseCapture();
  if (m_pDC) {
    ::ReleaseDC(nullptr, m_pDC->m_hDC);
    m_pDC = nullptr;
  }
  m_bDragging = FALSE;
}

// Over which dock bar is the outline?  None with Ctrl held (m_bForceFrame).
DWORD CDockContext::CanDock() {
  if (m_bForceFrame || !m_pDockSite) return 0;
  // The horizontal outline is tried first, so it wins where both would fit, as near a corner. The
  // mask leaves only the sides of that orientation which the bar allows; a result of 0 means that
  // the bar would float.
  DWORD style = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & CBRS_ORIENT_HORZ);
  if (style == 0) style = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & CBRS_ORIENT_VERT);
  return style;
}

CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle) {
  if (!m_pDockSite) return nullptr;
  // Each map entry pairs a dock bar id with its alignment style, and the first entry that shares
  // an alignment bit and has a dock bar in the frame is taken.
  for (const auto& m : CFrameWnd::dwDockBarMap)
    if (dwOverDockStyle & m[1] & CBRS_ALIGN_ANY) {
      CControlBar* b = m_pDockSite->GetControlBar((UINT)m[0]);
      if (b && b->IsDockBar()) return static_cast<CDockBar*>(b);
    }
  return nullptr;
}

void CDockContext::Move(CPoint pt) {
  // All four rectangles move by the same step, including those not shown, so the outline stays
  // with the mouse when it changes between docked and floating. From (300,200) to (310,195), each
  // shifts by (10,-5).
  const CSize d = pt - m_ptLast;
  m_rectDragHorz.OffsetRect(d);
  m_rectDragVert.OffsetRect(d);
  m_rectFrameDragHorz.OffsetRect(d);
  m_rectFrameDragVert.OffsetRect(d);
  m_ptLast = pt;
  m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
  m_dwOverDockStyle = CanDock();
  DrawFocusRect(FALSE);
}

void CDockContext::UpdateState(BOOL* pFlag, BOOL bNewValue) {
  // A held key repeats its WM_KEYDOWN; without a change of state there is nothing to test or draw
  // again.
  if (*pFlag == bNewValue) return;
  *pFlag = bNewValue;
  m_dwOverDockStyle = CanDock();
  DrawFocusRect(FALSE);
}

void CDockContext::OnKey(int nChar, BOOL bDown) {
  if (nChar == VK_CONTROL) UpdateState(&m_bForceFrame, bDown);
  if (nChar == VK_SHIFT) UpdateState(&m_bFlip, bDown);
}

// The outline: thin over a dock bar, thick (dithered) as a floating frame;
// drawn by inverting, so drawing it again removes it.
void CDockContext::DrawFocusRect(BOOL bRemoveRect) {
  CRect rect;
  BOOL dither = FALSE;
  if (m_dwOverDockStyle & CBRS_ORIENT_HORZ) rect = m_rectDragHorz;
  else if (m_dwOverDockStyle & CBRS_ORIENT_VERT) rect = m_rectDragVert;
  else {
    rect = (m_dwStyle & CBRS_ORIENT_VERT) ? m_rectFrameDragVert : m_rectFrameDragHorz;
    dither = TRUE;
  }
  if (bRemoveRect) rect.SetRectEmpty();
  const CSize size = dither ? CSize(3, 3) : CSize(1, 1);
  if (m_pDC && m_pDC->m_hDC) {
    // The side strips leave out the corners, which would otherwise be inverted twice and vanish.
    // For 100 x 50 at thickness 3, the top and bottom are 100 x 3 and the sides 3 x 44.
    auto frame = [&](const CRect& r, CSize s) {
      if (r.IsRectEmpty()) return;
      ::PatBlt(m_pDC->m_hDC, r.left, r.top, r.Width(), s.cy, DSTINVERT);
      ::PatBlt(m_pDC->m_hDC, r.left, r.bottom - s.cy, r.Width(), s.cy, DSTINVERT);
      ::PatBlt(m_pDC->m_hDC, r.left, r.top + s.cy, s.cx, r.Height() - 2 * s.cy, DSTINVERT);
      ::PatBlt(m_pDC->m_hDC, r.right - s.cx, r.top + s.cy, s.cx, r.Height() - 2 * s.cy, DSTINVERT);
    };
    // An unchanged outline must not be drawn again, as that would erase it. When it has changed,
    // the old one is inverted first, with its own thickness, to restore the screen.
    if (rect != m_rectLast || size != m_sizeLast) {
      frame(m_rectLast, m_sizeLast);
      frame(rect, size);
    }
  }
  m_rectLast = rect;
  m_sizeLast = size;
  m_bDitherLast = dither;
}

// Resizing: the outline is the floating frame the bar would have at the
// length the mouse offers (the border's opposite side stays); the release
// commits that length to the bar.
void CDockContext::StartResize(int nHitTest, CPoint pt) {
  if (!m_pBar || !m_pBar->m_hWnd || !m_pBar->IsFloating()) return;
  CWnd* frame = m_pBar->GetParentOwner();
  if (!frame) return;
  m_nHitTest = nHitTest;
  m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
  // With no dock style set, DrawFocusRect takes the floating frame's rectangle throughout the
  // resize.
  m_dwOverDockStyle = 0;
  m_bForceFrame = TRUE;
  // Until Stretch stores a length of at least 1, the -1 makes EndResize leave the bar alone.
  m_nResizeLength = -1;
  const bool vertical = nHitTest == HTTOP || nHitTest == HTBOTTOM;
  // For the top and bottom borders the length is a height; for the sides and the corners it is a
  // width.
  m_dwResizeMode = LM_HORZ | (vertical ? LM_LENGTHY : 0);
  m_ptStart = m_ptLast = pt;
  frame->GetWindowRect(&m_rectFrameDragHorz);
  m_rectFrameDragVert = m_rectFrameDragHorz;
  InitLoop();
  DrawFocusRect(FALSE);
  CWnd* bar = m_pBar;
  quilex::user::WorkHold drag;  // no close takes the bar away under the drag
  while (CWnd::GetCapture() == bar) {
    MSG msg;
    // GetMessage returns 0 for WM_QUIT, which is posted again so that the outer message loop sees
    // it too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    switch (msg.message) {
      case WM_MOUSEMOVE:
        ::ClientToScreen(msg.hwnd, &p);
        Stretch(CPoint(p));
        break;
      case WM_LBUTTONUP:
        ::ClientToScreen(msg.hwnd, &p);
        Stretch(CPoint(p));
        EndResize();
        return;
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          CancelLoop();
          return;
        }
        break;
      case WM_RBUTTONDOWN: CancelLoop(); return;
      default: ::DispatchMessage(&msg); break;
    }
  }
  // Reached when the capture was lost or the program is quitting; the outline and the DC still
  // have to go.
  if (m_bDragging) CancelLoop();
}

void CDockContext::Stretch(CPoint pt) {
  CWnd* frame = m_pBar->GetParentOwner();
  if (!frame) return;
  CRect fr, bar;
  frame->GetWindowRect(&fr);
  m_pBar->GetWindowRect(&bar);
  // The distance counts from the press, not from the last move, because the bar and its frame keep
  // their size until the release. At width 200, pulling the left border 30 to the left gives dx =
  // -30 and length 230.
  const int dx = pt.x - m_ptStart.x, dy = pt.y - m_ptStart.y;
  int length;
  if (m_dwResizeMode & LM_LENGTHY) length = bar.Height() + (m_nHitTest == HTTOP ? -dy : dy);
  else
    length = bar.Width() + ((m_nHitTest == HTLEFT || m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT) ? -dx : dx);
  // Dragging past the opposite side would make the length zero or negative.
  length = std::max(1, length);
  m_ptLast = pt;
  m_nResizeLength = length;
  // Without LM_COMMIT this only asks for the size; the bar may answer with another width or height
  // than the length offered.
  const CSize size = m_pBar->CalcDynamicLayout(length, m_dwResizeMode);
  // the frame around that size, its opposite side kept
  const CSize extra(fr.Width() - bar.Width(), fr.Height() - bar.Height());
  CRect out(fr.TopLeft(), CSize(size.cx + extra.cx, size.cy + extra.cy));
  // The right edge stays put when the left one is dragged. For a frame from 100 to 310 whose new
  // width is 250, the outline first ends at 350 and is moved by -40, to 60 through 310.
  if (m_nHitTest == HTLEFT || m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT)
    out.OffsetRect(fr.right - out.right, 0);
  if (m_nHitTest == HTTOP || m_nHitTest == HTTOPLEFT || m_nHitTest == HTTOPRIGHT)
    out.OffsetRect(0, fr.bottom - out.bottom);
  m_rectFrameDragHorz = m_rectFrameDragVert = out;
  DrawFocusRect(FALSE);
}

void CDockContext::EndResize() {
  CancelLoop();
  const CRect out = m_rectFrameDragHorz;
  // A release within the system's drag distance in both directions counts as a click and changes
  // nothing.
  if (m_nResizeLength <= 0 || (std::abs(m_ptLast.x - m_ptStart.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
                               std::abs(m_ptLast.y - m_ptStart.y) <= ::GetSystemMetrics(SM_CYDRAG)))
    return;
  m_pBar->CalcDynamicLayout(m_nResizeLength, m_dwResizeMode | LM_COMMIT);
  CWnd* frame = m_pBar->GetParentOwner();
  if (!frame) return;
  // Only the corner is set here, which matters when the left or top border was dragged; the size
  // of the outline is not applied.
  frame->SetWindowPos(nullptr, out.left, out.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (frame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(frame)->RecalcLayout();
}

BOOL CDockContext::Track() {
  quilex::user::WorkHold drag;  // no close takes the bar away under the drag
  m_pBar->UpdateWindow();
  CWnd* bar = m_pBar;
  while (CWnd::GetCapture() == bar) {
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    switch (msg.message) {
      case WM_LBUTTONUP: {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ::ClientToScreen(msg.hwnd, &p);
        // The button may come up at a point for which no move was seen; moving there first lets
        // EndDrag decide by the final position.
        if (CPoint(p) != m_ptLast) Move(CPoint(p));
        EndDrag();
        return TRUE;
      }
      case WM_MOUSEMOVE: {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ::ClientToScreen(msg.hwnd, &p);
        Move(CPoint(p));
        break;
      }
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (msg.wParam == VK_ESCAPE && msg.message == WM_KEYDOWN) {
          CancelLoop();
          return FALSE;
        }
        // Key messages are used up here and not dispatched, so the focus window sees no keys
        // during a drag.
        OnKey((int)msg.wParam, msg.message == WM_KEYDOWN);
        break;
      case WM_RBUTTONDOWN: CancelLoop(); return FALSE;
      default: ::DispatchMessage(&msg); break;
    }
  }
  // the capture went elsewhere: nothing moves
  if (m_bDragging) CancelLoop();
  return FALSE;
}

void CDockContext::EndDrag() {
  // The outline is erased and the capture given up before any window moves; otherwise the second
  // inversion would hit changed pixels.
  CancelLoop();
  if (!m_pDockSite) return;
  // a press that did not move the mouse beyond the drag distance moves nothing
  if (std::abs(m_ptLast.x - m_ptStart.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
      std::abs(m_ptLast.y - m_ptStart.y) <= ::GetSystemMetrics(SM_CYDRAG))
    return;
  if (m_dwOverDockStyle & CBRS_ALIGN_ANY) {
    CDockBar* dock = GetDockBar(m_dwOverDockStyle);
    if (!dock) return;
    // The rectangle stays in screen coordinates; CDockBar::DockControlBar converts it to its own
    // and finds the row from its centre.
    CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
    m_pDockSite->DockControlBar(m_pBar, dock, &rect);
    m_pDockSite->RecalcLayout();
  } else {
    // floating where the outline was
    const CRect frame = (m_dwStyle & CBRS_ORIENT_VERT) ? m_rectFrameDragVert : m_rectFrameDragHorz;
    // Only a docked bar updates the remembered dock place, so dragging a floating bar about keeps
    // the place that ToggleDocking returns it to. The rectangle is stored relative to the dock bar
    // and so remains right when the frame moves.
    if (!m_pBar->IsFloating() && m_pBar->m_pDockBar) {
      m_uMRUDockID = (UINT)m_pBar->m_pDockBar->GetDlgCtrlID();
      CRect r;
      m_pBar->GetWindowRect(&r);
      m_pBar->m_pDockBar->ScreenToClient(&r);
      m_rectMRUDockPos = r;
    }
    m_ptMRUFloatPos = frame.TopLeft();
    m_dwMRUFloatStyle = (m_pBar->m_dwStyle & CBRS_ORIENT_VERT) && !(m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)
                            ? CBRS_ALIGN_LEFT
                            : CBRS_ALIGN_TOP;
    m_dwMRUFloatStyle |= m_dwDockStyle & CBRS_FLOAT_MULTI;
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
  }
}

// Docked: float at the last floating place (first time: where the bar is);
// floating: back to the dock bar it came from (only one of the frame's four
// dock bars is accepted as that), into its kept place.
void CDockContext::ToggleDocking() {
  if (!m_pBar || !m_pBar->m_hWnd) return;
  if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite ? m_pBar->m_pDockSite : m_pBar->GetDockingFrame();
  if (!m_pDockSite) return;
  if (m_pBar->IsFloating()) {
    CDockBar* dock = nullptr;
    // Without a valid remembered id, dock stays null and the choice is left to the frame's
    // ReDockControlBar.
    if (IsDockBarId(m_uMRUDockID)) {
      CControlBar* b = m_pDockSite->GetControlBar(m_uMRUDockID);
      if (b && b->IsDockBar()) dock = static_cast<CDockBar*>(b);
    }
    // The floating place is read before docking, because a floating frame is destroyed when its
    // last bar leaves.
    CWnd* frame = m_pBar->GetParentOwner();
    if (frame) {
      CRect fr;
      frame->GetWindowRect(&fr);
      m_ptMRUFloatPos = fr.TopLeft();
    }
    if (dock) {
      // A copy is converted, so that the remembered rectangle stays in dock bar coordinates. An
      // empty one is passed as null, meaning no particular place.
      CRect r = m_rectMRUDockPos;
      dock->ClientToScreen(&r);
      m_pDockSite->ReDockControlBar(m_pBar, dock, r.IsRectEmpty() ? nullptr : &r);
    } else {
      m_pDockSite->ReDockControlBar(m_pBar, nullptr, nullptr);
    }
    m_pDockSite->RecalcLayout();
  } else if (m_pBar->m_pDockBar) {
    m_uMRUDockID = (UINT)m_pBar->m_pDockBar->GetDlgCtrlID();
    CRect r;
    m_pBar->GetWindowRect(&r);
    m_pBar->m_pDockBar->ScreenToClient(&r);
    m_rectMRUDockPos = r;
    CPoint at = m_ptMRUFloatPos;
    // The bar has never floated, so it starts at its present top-left corner on the screen.
    if (at.x == INT_MIN) {
      CRect br;
      m_pBar->GetWindowRect(&br);
      at = br.TopLeft();
    }
    // the last floating place may be on a monitor that has gone since: the
    // floating frame lands within reach
    m_pDockSite->FloatControlBar(m_pBar, at, m_dwMRUFloatStyle);
  }
}
