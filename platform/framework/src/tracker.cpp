// CRectTracker: drawing, hit testing, cursors and the tracking loop.
#include <platform/tracker.h>

#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int kDefaultHandle = 4;
}  // namespace

CRectTracker::CRectTracker()
    : m_nStyle(0),
      m_rect(0, 0, 0, 0),
      m_sizeMin(4, 4),
      m_nHandleSize(kDefaultHandle),
      m_bAllowInvert(FALSE),
      m_rectLast(0, 0, 0, 0),
      m_sizeLast(0, 0),
      m_bErase(FALSE),
      m_bFinalErase(FALSE) {}

// A null lpSrcRect leaves the empty rectangle from the default constructor.
CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : CRectTracker() {
  if (lpSrcRect) m_rect = *lpSrcRect;
  m_nStyle = nStyle;
}

int CRectTracker::GetHandleSize(LPCRECT lpRect) const {
  (void)lpRect;
  // At least 1, so the handle rectangles are not empty and the band width worked out from this is
  // not negative.
  return std::max(1, m_nHandleSize);
}

// Bit n of the result stands for handle number n. Draw and HitTestHandles share this mask, so a
// handle that is not drawn cannot be hit either.
UINT CRectTracker::GetHandleMask() const {
  UINT mask = 0x0F;  // corners
  CRect r = m_rect;
  r.NormalizeRect();
  // A middle handle needs room for three handles on its side. With a handle size of 4, a width of
  // 12 shows the top and bottom handles and a width of 11 does not.
  const int size = 3 * GetHandleSize();
  if (r.Width() >= size) mask |= (1u << hitTop) | (1u << hitBottom);
  if (r.Height() >= size) mask |= (1u << hitLeft) | (1u << hitRight);
  return mask;
}

void CRectTracker::GetHandleRect(int nHandle, CRect* out) const {
  CRect r = m_rect;
  r.NormalizeRect();
  const int s = GetHandleSize();
  // For a rectangle from 0,0 to 100,50 and size 4, the bottom right handle covers 96,46 to 100,50.
  // With resizeOutside it covers 100,50 to 104,54, starting just where the rectangle ends.
  if (m_nStyle & resizeOutside) r.InflateRect(s, s);  // handles outside: their outer edge on this rectangle
  // the handle lies inside `r` at the corner or in the middle of the side
  const int xl = r.left, xr = r.right - s, xm = r.left + (r.Width() - s) / 2;
  const int yt = r.top, yb = r.bottom - s, ym = r.top + (r.Height() - s) / 2;
  int x = xl, y = yt;
  switch (nHandle) {
    case hitTopLeft:
      x = xl;
      y = yt;
      break;
    case hitTopRight:
      x = xr;
      y = yt;
      break;
    case hitBottomRight:
      x = xr;
      y = yb;
      break;
    case hitBottomLeft:
      x = xl;
      y = yb;
      break;
    case hitTop:
      x = xm;
      y = yt;
      break;
    case hitRight:
      x = xr;
      y = ym;
      break;
    case hitBottom:
      x = xm;
      y = yb;
      break;
    case hitLeft:
      x = xl;
      y = ym;
      break;
    default: break;
  }
  *out = CRect(x, y, x + s, y + s);
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const {
  CRect r = m_rect;
  r.NormalizeRect();
  const int s = GetHandleSize();
  // With size 4, handles outside add 4 on each side and a hatched border alone adds 3, the width
  // of the band in Draw. HitTestHandles uses this rectangle as its outer limit.
  if (m_nStyle & (resizeOutside | hatchedBorder))
    r.InflateRect(s - 1 + ((m_nStyle & resizeOutside) ? 1 : 0), s - 1 + ((m_nStyle & resizeOutside) ? 1 : 0));
  *lpTrueRect = r;
}

void CRectTracker::Draw(CDC* pDC) const {
  if (!pDC) return;
  CRect r = m_rect;
  r.NormalizeRect();
  const int s = GetHandleSize();
  // SaveDC and RestoreDC bracket the drawing, so the caller's device context comes back with its
  // own settings.
  const int saved = pDC->SaveDC();
  pDC->SetBkMode(TRANSPARENT);
  if (m_nStyle & (solidLine | dottedLine)) {
    CPen pen(m_nStyle & solidLine ? PS_SOLID : PS_DOT, 1, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&pen);
    // The null brush keeps Rectangle from filling the inside.
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(r);
    // The pen must be out of the device context before it is destroyed at the end of this block.
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
  }
  if (m_nStyle & (hatchedBorder | hatchInside)) {
    CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
    if (m_nStyle & hatchInside) {
      CRgn inside;
      inside.CreateRectRgnIndirect(&r);
      pDC->FillRgn(&inside, &hatch);
    }
    if (m_nStyle & hatchedBorder) {
      // a band of handle size - 1 around the rectangle
      CRect outer = r;
      outer.InflateRect(s - 1, s - 1);
      CRgn band, hole;
      band.CreateRectRgnIndirect(&outer);
      hole.CreateRectRgnIndirect(&r);
      // Cutting the rectangle out of the larger one leaves just the band, so the hatch does not
      // cover the inside.
      band.CombineRgn(&band, &hole, RGN_DIFF);
      pDC->FillRgn(&band, &hatch);
    }
  }
  // Handles are drawn last, on top of the hatch.
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      CRect h;
      GetHandleRect(i, &h);
      pDC->FillSolidRect(&h, RGB(0, 0, 0));
    }
  }
  pDC->RestoreDC(saved);
}

// Handles are tried before the middle, so the part of a handle that lies inside the rectangle
// still resizes. In a small rectangle where handles overlap, the lower number wins.
int CRectTracker::HitTestHandles(CPoint point) const {
  CRect truth;
  GetTrueRect(&truth);
  if (!truth.PtInRect(point)) return hitNothing;
  if (m_nStyle & (resizeInside | resizeOutside)) {
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      CRect h;
      GetHandleRect(i, &h);
      if (h.PtInRect(point)) return i;
    }
  }
  return hitMiddle;  // inside, or on the border
}

int CRectTracker::HitTest(CPoint point) const {
  CRect r = m_rect;
  r.NormalizeRect();
  int hit = HitTestHandles(point);
  return hit;
}

// Names the logical handle for one seen on the screen when m_rect is inverted. With right less
// than left, hitLeft becomes hitRight; with both directions inverted, hitTopLeft becomes
// hitTopRight and then hitBottomRight. The tables are indexed by handle number, so their order
// must follow the constants.
int CRectTracker::NormalizeHit(int nHandle) const {
  if (nHandle < 0 || nHandle == hitMiddle) return nHandle;
  static const int swapX[8] = {hitTopRight, hitTopLeft, hitBottomLeft, hitBottomRight,
                               hitTop,      hitLeft,    hitBottom,     hitRight};
  static const int swapY[8] = {hitBottomLeft, hitBottomRight, hitTopRight, hitTopLeft,
                               hitBottom,     hitRight,       hitTop,      hitLeft};
  if (m_rect.right < m_rect.left) nHandle = swapX[nHandle];
  if (m_rect.bottom < m_rect.top) nHandle = swapY[nHandle];
  return nHandle;
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const {
  // FALSE tells the caller that no cursor was set. That also happens below when the mouse is
  // outside the tracker.
  if (!pWnd || nHitTest != HTCLIENT) return FALSE;
  CPoint p;
  ::GetCursorPos(&p);
  pWnd->ScreenToClient(&p);
  // the hit on the screen: HitTestHandles works on the normalised rectangle
  int hit = HitTestHandles(p);
  if (hit < 0) return FALSE;
  // Stays in use for hitMiddle, where a drag moves the whole rectangle.
  LPCTSTR id = IDC_SIZEALL;
  switch (hit) {
    case hitTopLeft:
    case hitBottomRight: id = IDC_SIZENWSE; break;
    case hitTopRight:
    case hitBottomLeft: id = IDC_SIZENESW; break;
    case hitTop:
    case hitBottom: id = IDC_SIZENS; break;
    case hitLeft:
    case hitRight: id = IDC_SIZEWE; break;
    default: break;
  }
  ::SetCursor(::LoadCursor(nullptr, id));
  return TRUE;
}

void CRectTracker::AdjustRect(int nHandle, LPRECT lpRect) {
  if (nHandle == hitMiddle || !lpRect) return;
  // keep the least size; the side being dragged gives way
  auto keep = [](LONG& moving, LONG fixed, int least) {
    const LONG d = moving - fixed;
    // The sign of the distance is kept, so an inverted rectangle stays inverted. With the right
    // side fixed at 50 and a least width of 4, a left side dragged to 48 is put at 46, and one
    // dragged to 52 at 54.
    if (std::abs(d) < least) moving = fixed + (d < 0 ? -least : least);
  };
  const bool left = nHandle == hitLeft || nHandle == hitTopLeft || nHandle == hitBottomLeft;
  const bool right = nHandle == hitRight || nHandle == hitTopRight || nHandle == hitBottomRight;
  const bool top = nHandle == hitTop || nHandle == hitTopLeft || nHandle == hitTopRight;
  const bool bottom = nHandle == hitBottom || nHandle == hitBottomLeft || nHandle == hitBottomRight;
  if (left) keep(lpRect->left, lpRect->right, m_sizeMin.cx);
  if (right) keep(lpRect->right, lpRect->left, m_sizeMin.cx);
  if (top) keep(lpRect->top, lpRect->bottom, m_sizeMin.cy);
  if (bottom) keep(lpRect->bottom, lpRect->top, m_sizeMin.cy);
}

// Called during a drag after the feedback is redrawn, when m_rect already holds the new rectangle.
// The default does nothing.
void CRectTracker::OnChangedRect(const CRect& rectOld) { (void)rectOld; }

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd) {
  CRect rect = *lpRect;
  rect.NormalizeRect();
  // The tracker works in pWnd's coordinates but the frame is drawn in the clip window, so the
  // rectangle is converted through the screen.
  if (pWndClipTo && pWnd && pWndClipTo != pWnd) {
    pWnd->ClientToScreen(&rect);
    pWndClipTo->ScreenToClient(&rect);
  }
  CSize size(0, 0);
  if (!m_bFinalErase) {
    // The frame is as thick as the hatched band, 3 for a handle size of 4, or else 1.
    const int w = (m_nStyle & hatchedBorder) ? std::max(1, GetHandleSize() - 1) : 1;
    size = CSize(w, w);
    rect.InflateRect(size);  // the frame lies around the rectangle
  }
  // m_bErase still set at the final erase means that no frame was ever drawn, so there is none to
  // remove.
  if (!pDC || !pDC->GetSafeHdc() || (m_bFinalErase && m_bErase)) return;  // nowhere to draw, or nothing drawn
  // The first call passes no old rectangle. Later calls remove the frame kept in m_rectLast and
  // m_sizeLast, and at the final erase the new size is 0, so just the removal remains.
  pDC->DrawDragRect(&rect, size, m_bErase ? nullptr : (LPCRECT)&m_rectLast, m_sizeLast);
  m_bErase = FALSE;
  m_rectLast = rect;
  m_sizeLast = size;
}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo) {
  const int hit = HitTestHandles(point);
  if (hit < 0) return FALSE;
  m_bAllowInvert = bAllowInvert;
  return TrackHandle(hit, pWnd, point, pWndClipTo);
}

// Runs its own message loop until the left button is released or the drag is cancelled. It returns
// TRUE only if the release was reached and the rectangle changed on the way; otherwise m_rect goes
// back to its normalised starting value.
BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  // work on the normalised rectangle; the handle names its side on the screen
  m_rect.NormalizeRect();
  const CRect rectSave = m_rect;
  quilex::user::WorkHold drag;  // no close takes the window away under the drag
  // With the capture, mouse messages keep coming when the pointer leaves the window.
  pWnd->SetCapture();
  // Pending painting is done before the first frame is drawn, or it could paint over part of the
  // frame and spoil the later erase.
  pWnd->UpdateWindow();
  if (pWndClipTo) pWndClipTo->UpdateWindow();
  // the feedback is drawn in the clip window (the screen for the desktop)
  HWND drawIn = (pWndClipTo ? pWndClipTo : pWnd)->GetSafeHwnd();
  // DCX_LOCKWINDOWUPDATE allows drawing even while the window is locked against updates.
  HDC hdc = ::GetDCEx(drawIn, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  if (!hdc) {
    // Cleared so that ReleaseDC below gets the same null window as GetDC.
    drawIn = nullptr;
    hdc = ::GetDC(nullptr);
  }
  CDC* pDC = CDC::FromHandle(hdc);
  m_bErase = TRUE;
  m_bFinalErase = FALSE;
  m_rectLast.SetRectEmpty();
  m_sizeLast = CSize(0, 0);

  const bool moveL = nHandle == hitLeft || nHandle == hitTopLeft || nHandle == hitBottomLeft;
  const bool moveR = nHandle == hitRight || nHandle == hitTopRight || nHandle == hitBottomRight;
  const bool moveT = nHandle == hitTop || nHandle == hitTopLeft || nHandle == hitTopRight;
  const bool moveB = nHandle == hitBottom || nHandle == hitBottomLeft || nHandle == hitBottomRight;
  const bool whole = nHandle == hitMiddle;
  const CSize size = rectSave.Size();
  // offsets from the pressed point to the sides being dragged
  const int dx = moveR ? point.x - rectSave.right : point.x - rectSave.left;
  const int dy = moveB ? point.y - rectSave.bottom : point.y - rectSave.top;

  bool moved = false, accepted = false;
  for (;;) {
    // capture lost (also before the next message comes): cancelled
    if (CWnd::GetCapture() != pWnd) break;
    MSG msg;
    // GetMessage returned 0 for WM_QUIT. It is posted again so that the outer message loop sees it
    // too, and the drag counts as cancelled.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    if (CWnd::GetCapture() != pWnd) break;
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      // The casts to short keep the sign, since coordinates are negative left of or above the
      // window.
      CPoint p((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
      if (msg.hwnd != pWnd->GetSafeHwnd()) {
        ::ClientToScreen(msg.hwnd, &p);
        pWnd->ScreenToClient(&p);
      }
      const CRect before = m_rect;
      CRect r = m_rect;
      if (whole) {
        r.left = p.x - dx;
        r.top = p.y - dy;
        r.right = r.left + size.cx;
        r.bottom = r.top + size.cy;
      } else {
        if (moveL) r.left = p.x - dx;
        if (moveR) r.right = p.x - dx;
        if (moveT) r.top = p.y - dy;
        if (moveB) r.bottom = p.y - dy;
      }
      AdjustRect(nHandle, &r);
      if (whole) {  // a move keeps the size whatever AdjustRect did to the corner
        r.right = r.left + size.cx;
        r.bottom = r.top + size.cy;
      }
      // Compared after the adjustment, so a pointer that moves while the rectangle is held at its
      // least size causes no redraw.
      const bool changed = !::EqualRect(&r, &before);
      if (changed) {
        m_rect = r;
        moved = true;
      }
      // The release point still goes into m_rect, but no new frame is drawn for it because the
      // feedback is about to be erased.
      if (msg.message == WM_LBUTTONUP) {
        accepted = true;
        break;
      }
      if (changed) {
        DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
        OnChangedRect(before);
      }
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_RBUTTONDOWN) break;
    // Other keys are swallowed so that they do not act on a window in the middle of a drag.
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) continue;
    ::DispatchMessage(&msg);
  }
  // erase the feedback
  m_bFinalErase = TRUE;
  DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
  if (hdc) ::ReleaseDC(drawIn, hdc);
  // Another window may have taken the capture, and then it must not be released here.
  if (CWnd::GetCapture() == pWnd) ::ReleaseCapture();

  // A click without movement also ends here. Once set, moved stays set, so dragging away and back
  // to the start still returns TRUE.
  if (!accepted || !moved) {
    m_rect = rectSave;
    return FALSE;
  }
  // Sides may cross during the drag in either mode; without bAllowInvert the result is turned
  // upright again here.
  if (!m_bAllowInvert) m_rect.NormalizeRect();
  return TRUE;
}
