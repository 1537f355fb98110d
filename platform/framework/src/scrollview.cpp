// CScrollView: a view larger than its window, scrolled by its bars, keys and
// the wheel (or, in a dynamic splitter, by the splitter's shared bars).
#include <platform/views.h>

#include <platform/paint.h>
#include <platform/controls.h>
#include <platform/scrollbar.h>

#include <algorithm>

#ifndef WHEEL_PAGESCROLL
// The wheel-lines setting that asks for a page per notch; OnMouseWheel tests for it.
#define WHEEL_PAGESCROLL 0xFFFFFFFFu
#endif

// Keeps a scroll position in device units, m_ptScroll, and shifts the drawing origin by it in
// OnPrepareDC. Bar messages and keys become a packed scroll code for OnScroll, while the wheel and
// the positioning calls go through ScrollToDevicePosition; both ways end in OnScrollBy, which
// clamps, stores and moves the window contents. When the parent splitter has shared bars, the
// request goes through the splitter first so that neighbouring panes move too. SetScrollSizes or
// SetScaleToFitSize has to set a mapping mode first: mode 0 means no sizes yet, and MM_ANISOTROPIC
// means scale to fit, with no scrolling.
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

CScrollView::CScrollView()
    : m_nMapMode(0),
      m_totalLog(0, 0),
      m_totalDev(0, 0),
      m_pageDev(0, 0),
      m_lineDev(0, 0),
      m_bCenter(FALSE),
      m_bInsideUpdate(FALSE),
      m_ptScroll(0, 0) {}

namespace {
// Logical size to device size in a mapping mode, on the screen.
CSize LogToDev(int mapMode, CSize s) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SetMapMode(dc, mapMode);
  // Two points are converted and subtracted, so an origin would cancel out.
  POINT p[2] = {{0, 0}, {s.cx, s.cy}};
  ::LPtoDP(dc, p, 2);
  ::DeleteDC(dc);
  // In the metric and English modes y grows upwards and the device difference is negative. In
  // MM_LOENGLISH at 96 dots an inch, a height of 100 converts to -96 and is returned as 96.
  return CSize(std::abs(p[1].x - p[0].x), std::abs(p[1].y - p[0].y));
}
}  // namespace

// Stores the sizes in device units for the given mapping mode. A page size of 0 stays 0 and stands
// for the client size at the time of use, as in OnScroll. With a window present, UpdateBars then
// brings the bars and the position into line.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine) {
  int oldMode = m_nMapMode;
  m_nMapMode = nMapMode;
  m_totalLog = sizeTotal;
  m_totalDev = LogToDev(nMapMode, CSize(sizeTotal));
  m_pageDev = LogToDev(nMapMode, CSize(sizePage));
  m_lineDev = LogToDev(nMapMode, CSize(sizeLine));
  if (m_pageDev.cx == 0) m_pageDev.cx = 0;  // the client width, taken when used
  // A line size not given becomes a hundredth of the total: 2500 gives 25. The minimum of 1 keeps
  // the line commands working for totals under 100.
  if (m_lineDev.cx == 0) m_lineDev.cx = std::max<LONG>(m_totalDev.cx / 100, 1);
  if (m_lineDev.cy == 0) m_lineDev.cy = std::max<LONG>(m_totalDev.cy / 100, 1);
  if (m_hWnd) {
    if (oldMode == MM_ANISOTROPIC && nMapMode != MM_ANISOTROPIC) m_ptScroll = CPoint(0, 0);
    UpdateBars();
    if (oldMode != nMapMode) Invalidate(TRUE);
  }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal) {
  m_nMapMode = MM_ANISOTROPIC;  // the "scale to fit" mode
  m_totalLog = sizeTotal;
  // A total of 0 makes ScrollLimit 0 in both directions, so scroll requests have nowhere to go in
  // this mode.
  m_totalDev = CSize(0, 0);
  m_ptScroll = CPoint(0, 0);
  if (m_hWnd) {
    ShowScrollBar(SB_BOTH, FALSE);
    Invalidate(TRUE);
  }
}

CSize CScrollView::ClientSize() const {
  CRect rc;
  GetClientRect(&rc);
  return CSize(rc.Width(), rc.Height());
}

// The largest scroll position in each direction: a total of 1000 in a client of 300 gives 700. A
// document smaller than the window gives 0 instead of a negative limit, which keeps the clamps
// valid.
CSize CScrollView::ScrollLimit() const {
  CSize client = ClientSize();
  return CSize(std::max<LONG>(0, m_totalDev.cx - client.cx), std::max<LONG>(0, m_totalDev.cy - client.cy));
}

CSplitterWnd* CScrollView::SharedBarSplitter() const {
  CSplitterWnd* s = GetParentSplitter(this, TRUE);
  return s && (s->m_bHasHScroll || s->m_bHasVScroll) ? s : nullptr;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  if (m_nMapMode == MM_ANISOTROPIC) {
    // scale to fit: the whole logical size fills the window
    CSize client = ClientSize();
    // The mode comes before the extents, because GDI ignores extent changes in the fixed-scale
    // modes. The extents are kept at 1 or more, as a zero extent cannot be mapped.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(std::max<LONG>(m_totalLog.cx, 1), std::max<LONG>(m_totalLog.cy, 1));
    pDC->SetViewportExt(std::max<LONG>(client.cx, 1), std::max<LONG>(client.cy, 1));
  } else if (m_nMapMode) {
    pDC->SetMapMode(m_nMapMode);
  }
  // The scroll position and centring belong to the window; a printed page keeps the origin it was
  // given.
  if (!pDC->IsPrinting()) {
    CPoint org(-m_ptScroll.x, -m_ptScroll.y);
    if (m_bCenter && m_nMapMode != MM_ANISOTROPIC) {
      CSize client = ClientSize();
      // A direction with room to spare is centred: a client of 500 and a total of 300 put the
      // origin at 100.
      if (client.cx > m_totalDev.cx) org.x = (client.cx - m_totalDev.cx) / 2;
      if (client.cy > m_totalDev.cy) org.y = (client.cy - m_totalDev.cy) / 2;
    }
    pDC->SetViewportOrg(org.x, org.y);
  }
  CView::OnPrepareDC(pDC, pInfo);
}

CPoint CScrollView::GetDeviceScrollPosition() const { return m_ptScroll; }

// Converts the device position to logical units, so y is zero or negative in modes where y grows
// upwards: 96 pixels down in MM_LOENGLISH at 96 dots an inch is -100.
CPoint CScrollView::GetScrollPosition() const {
  if (m_nMapMode == MM_ANISOTROPIC || m_nMapMode == 0) return CPoint(0, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SetMapMode(dc, m_nMapMode);
  POINT p = m_ptScroll;
  ::DPtoLP(dc, &p, 1);
  ::DeleteDC(dc);
  return p;
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  CSize client = ClientSize();
  sizePage = CSize(m_pageDev.cx ? m_pageDev.cx : client.cx, m_pageDev.cy ? m_pageDev.cy : client.cy);
  sizeLine = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT pt) {
  if (m_nMapMode == MM_ANISOTROPIC || m_nMapMode == 0) return;
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SetMapMode(dc, m_nMapMode);
  ::LPtoDP(dc, &pt, 1);
  ::DeleteDC(dc);
  ScrollToDevicePosition(pt);
}

// Clamps the target before taking the difference, so the splitter receives a distance this pane
// can really move. DoScrollBy then applies it to this pane as well as to those sharing its row or
// column.
void CScrollView::ScrollToDevicePosition(POINT ptDev) {
  CPoint target(ptDev);
  CSize limit = ScrollLimit();
  target.x = std::clamp<LONG>(target.x, 0, limit.cx);
  target.y = std::clamp<LONG>(target.y, 0, limit.cy);
  CSize delta(target.x - m_ptScroll.x, target.y - m_ptScroll.y);
  if (CSplitterWnd* s = SharedBarSplitter()) {
    s->DoScrollBy(this, delta, TRUE);
    return;
  }
  OnScrollBy(delta, TRUE);
}

void CScrollView::CenterOnPoint(CPoint ptCenter) {
  // ptCenter is in client coordinates of the current position
  CSize client = ClientSize();
  // Puts the point in the middle of the client area: at scroll position 100, a point at 400 in a
  // client 300 wide gives 100 + 400 - 150 = 350.
  CPoint target(m_ptScroll.x + ptCenter.x - client.cx / 2, m_ptScroll.y + ptCenter.y - client.cy / 2);
  ScrollToDevicePosition(target);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush) {
  CRect client;
  GetClientRect(&client);
  // in device units: the document ends at total - scroll
  int right = m_totalDev.cx - m_ptScroll.x, bottom = m_totalDev.cy - m_ptScroll.y;
  int saved = pDC->SaveDC();
  pDC->SetMapMode(MM_TEXT);
  pDC->SetViewportOrg(0, 0);
  pDC->SetWindowOrg(0, 0);
  if (right < client.right) {
    CRect r(right, client.top, client.right, client.bottom);
    pDC->FillRect(&r, pBrush);
  }
  if (bottom < client.bottom) {
    // Stops at the document's right edge, since the first strip has already covered the corner
    // over its full height.
    CRect r(client.left, bottom, std::min<LONG>(right, client.right), client.bottom);
    pDC->FillRect(&r, pBrush);
  }
  pDC->RestoreDC(saved);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || m_nMapMode == MM_ANISOTROPIC) return;
  CRect rcView, rcFrame;
  GetClientRect(&rcView);
  frame->GetWindowRect(&rcFrame);
  // The frame changes by as much as the view lacks or has to spare. A total of 300 in a view 400
  // wide takes 100 off the frame; a total of 600 adds 200, or nothing with bShrinkOnly.
  CSize grow(m_totalDev.cx - rcView.Width(), m_totalDev.cy - rcView.Height());
  if (bShrinkOnly) grow = CSize(std::min<LONG>(grow.cx, 0), std::min<LONG>(grow.cy, 0));
  frame->SetWindowPos(nullptr, 0, 0, rcFrame.Width() + grow.cx, rcFrame.Height() + grow.cy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CScrollView::CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const {
  bHasHorzBar = (GetStyle() & WS_HSCROLL) != 0 || GetScrollBarCtrl(SB_HORZ) != nullptr;
  bHasVertBar = (GetStyle() & WS_VSCROLL) != 0 || GetScrollBarCtrl(SB_VERT) != nullptr;
}

void CScrollView::UpdateBars() {
  if (m_bInsideUpdate || !m_hWnd || m_nMapMode == MM_ANISOTROPIC || m_nMapMode == 0) return;
  // Showing or hiding a bar resizes the client area and leads back here through OnSize; the flag
  // stops that nested call.
  m_bInsideUpdate = TRUE;
  BOOL shared = SharedBarSplitter() != nullptr;
  // The client area without bars decides which bars are needed; a bar that
  // appears takes room from the other direction.
  CRect rc;
  GetClientRect(&rc);
  CSize client(rc.Width(), rc.Height());
  if (!shared) {
    if (GetStyle() & WS_VSCROLL) client.cx += ::GetSystemMetrics(SM_CXVSCROLL);
    if (GetStyle() & WS_HSCROLL) client.cy += ::GetSystemMetrics(SM_CYHSCROLL);
    bool needH = m_totalDev.cx > client.cx, needV = m_totalDev.cy > client.cy;
    // Example with bars 17 thick: a total of 310 by 190 in a client of 300 by 200 needs the
    // horizontal bar, which leaves a height of 183, so the vertical one is needed too.
    if (needH && !needV) needV = m_totalDev.cy > client.cy - ::GetSystemMetrics(SM_CYHSCROLL);
    if (needV && !needH) needH = m_totalDev.cx > client.cx - ::GetSystemMetrics(SM_CXVSCROLL);
    ShowScrollBar(SB_HORZ, needH);
    ShowScrollBar(SB_VERT, needV);
  }
  // Taken after the bars were switched, as the client area may have changed. A larger window
  // lowers the limit, and the old position can then lie beyond it.
  CSize limit = ScrollLimit();
  m_ptScroll.x = std::clamp<LONG>(m_ptScroll.x, 0, limit.cx);
  m_ptScroll.y = std::clamp<LONG>(m_ptScroll.y, 0, limit.cy);
  CSize now = ClientSize();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  // nMax is inclusive. With a total of 1000 and a page of 300 the bar's last position is 999 - 300
  // + 1 = 700, the same as ScrollLimit.
  si.nMax = std::max<LONG>(m_totalDev.cx - 1, 0);
  si.nPage = (UINT)std::max<LONG>(now.cx, 0);
  si.nPos = m_ptScroll.x;
  SetScrollInfo(SB_HORZ, &si, TRUE);
  si.nMax = std::max<LONG>(m_totalDev.cy - 1, 0);
  si.nPage = (UINT)std::max<LONG>(now.cy, 0);
  si.nPos = m_ptScroll.y;
  SetScrollInfo(SB_VERT, &si, TRUE);
  m_bInsideUpdate = FALSE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_nMapMode == MM_ANISOTROPIC) Invalidate(TRUE);
  else UpdateBars();
}

// The low byte of nScrollCode is the horizontal command and the high byte the vertical one. 0xFF
// means no movement, because 0 is already SB_LINEUP. nPos counts for the thumb codes alone.
BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  CSize client = ClientSize();
  CSize page(m_pageDev.cx ? m_pageDev.cx : client.cx, m_pageDev.cy ? m_pageDev.cy : client.cy);
  auto step = [&](UINT code, LONG cur, LONG line, LONG pg, LONG limit) -> LONG {
    switch (code) {
      case SB_LINEUP: return cur - line;
      case SB_LINEDOWN: return cur + line;
      case SB_PAGEUP: return cur - pg;
      case SB_PAGEDOWN: return cur + pg;
      case SB_TOP: return 0;
      case SB_BOTTOM: return limit;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: return (LONG)nPos;
      default: return cur;
    }
  };
  CSize limit = ScrollLimit();
  CPoint target = m_ptScroll;
  UINT hCode = LOBYTE(nScrollCode), vCode = HIBYTE(nScrollCode);
  if (hCode != 0xFF) target.x = step(hCode, m_ptScroll.x, m_lineDev.cx, page.cx, limit.cx);
  if (vCode != 0xFF) target.y = step(vCode, m_ptScroll.y, m_lineDev.cy, page.cy, limit.cy);
  target.x = std::clamp<LONG>(target.x, 0, limit.cx);
  target.y = std::clamp<LONG>(target.y, 0, limit.cy);
  return OnScrollBy(CSize(target.x - m_ptScroll.x, target.y - m_ptScroll.y), bDoScroll);
}

// Returns whether the clamped position differs from the present one. With bDoScroll FALSE that is
// all it does, so a caller can ask without moving anything.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  CSize limit = ScrollLimit();
  CPoint target(std::clamp<LONG>(m_ptScroll.x + sizeScroll.cx, 0, limit.cx),
                std::clamp<LONG>(m_ptScroll.y + sizeScroll.cy, 0, limit.cy));
  if (target == m_ptScroll) return FALSE;
  if (bDoScroll) {
    CSize d(m_ptScroll.x - target.x, m_ptScroll.y - target.y);
    // Stored before ScrollWindow, so that painting of the uncovered strip uses the new origin in
    // OnPrepareDC. The contents move against the scroll direction, hence old minus new in d.
    m_ptScroll = target;
    ScrollWindow(d.cx, d.cy);
    if (d.cx) SetScrollPos(SB_HORZ, m_ptScroll.x, TRUE);
    if (d.cy) SetScrollPos(SB_VERT, m_ptScroll.y, TRUE);
  }
  return TRUE;
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  (void)pScrollBar;
  if (CSplitterWnd* s = SharedBarSplitter()) s->DoScroll(this, MAKEWORD(nSBCode, 0xFF), TRUE);
  else OnScroll(MAKEWORD(nSBCode, 0xFF), nPos, TRUE);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  (void)pScrollBar;
  if (CSplitterWnd* s = SharedBarSplitter()) s->DoScroll(this, MAKEWORD(0xFF, nSBCode), TRUE);
  else OnScroll(MAKEWORD(0xFF, nSBCode), nPos, TRUE);
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint) {
  // the wheel scrolls the vertical bar when there is a range, else the horizontal one
  if (nFlags & (MK_CONTROL | MK_SHIFT)) return FALSE;
  UINT lines = 3;
  ::SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  bool vert = ScrollLimit().cy > 0;
  LONG line = vert ? m_lineDev.cy : m_lineDev.cx;
  // Multiplying before dividing keeps part of a notch: with 3 lines of 25 pixels, a delta of 120
  // gives -75 and a delta of 60 gives -37. Positive deltas scroll towards the start.
  LONG amount = -(LONG)zDelta * (LONG)lines * line / WHEEL_DELTA;
  if (lines == WHEEL_PAGESCROLL) {
    CSize client = ClientSize();
    amount = zDelta > 0 ? -(vert ? client.cy : client.cx) : (vert ? client.cy : client.cx);
  }
  CSize d = vert ? CSize(0, amount) : CSize(amount, 0);
  CPoint target(m_ptScroll.x + d.cx, m_ptScroll.y + d.cy);
  ScrollToDevicePosition(target);
  return TRUE;
}

void CScrollView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Both bytes 0xFF, so neither direction moves; still unchanged after the switch, it marks a key
  // that goes to the base class.
  UINT code = 0xFFFF;
  switch (nChar) {
    case VK_UP: code = MAKEWORD(0xFF, SB_LINEUP); break;
    case VK_DOWN: code = MAKEWORD(0xFF, SB_LINEDOWN); break;
    case VK_PRIOR: code = MAKEWORD(0xFF, SB_PAGEUP); break;
    case VK_NEXT: code = MAKEWORD(0xFF, SB_PAGEDOWN); break;
    case VK_LEFT: code = MAKEWORD(SB_LINEUP, 0xFF); break;
    case VK_RIGHT: code = MAKEWORD(SB_LINEDOWN, 0xFF); break;
    case VK_HOME:
      // Home and End alone act horizontally; with Ctrl they act in both directions and reach a
      // corner of the document.
      code = (::GetKeyState(VK_CONTROL) & 0x8000) ? MAKEWORD(SB_TOP, SB_TOP) : MAKEWORD(SB_TOP, 0xFF);
      break;
    case VK_END:
      code = (::GetKeyState(VK_CONTROL) & 0x8000) ? MAKEWORD(SB_BOTTOM, SB_BOTTOM) : MAKEWORD(SB_BOTTOM, 0xFF);
      break;
    default: break;
  }
  if (code == 0xFFFF) {
    CView::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  if (CSplitterWnd* s = SharedBarSplitter()) s->DoScroll(this, code, TRUE);
  else OnScroll(code, 0, TRUE);
}
