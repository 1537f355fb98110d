// Cell tips: need flags, kind and the filling of tip windows.
#include <grid/gxcelltip.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxdib.h>
#include <grid/gxuserattr.h>

#include <algorithm>
#include <vector>

namespace {
// Works out whether a cell cuts off its content and fills a tip window that can show all of it.
// Measure is the common first step: it gathers text, kind, rectangles and extent in a Geometry,
// and the three public steps each call it anew, so no geometry is kept between calls.
// NeedShowCellTip turns the geometry into GX_TIP_ flags, with separate rules for pictures and
// text. InitializeCellTipWnd goes by the kind the window itself reports, then sets the window's
// place and the rectangle for its content, clamping to the monitor's work area.
constexpr WORD kEllipsisAttribute = 52792;

// Left and top add no bits, so 0 means top left, also for a style without alignment, and Measure
// then skips its placement step.
int AlignFlags(const CGXStyle& s) {
  int f = 0;
  if (s.Has(CGXStyle::incHorzAlign)) f |= (int)(s.GetHorizontalAlignment() & (DT_CENTER | DT_RIGHT));
  if (s.Has(CGXStyle::incVertAlign)) f |= (int)(s.GetVerticalAlignment() & (DT_VCENTER | DT_BOTTOM));
  return f;
}

// Without a live window the rectangle comes back unchanged, so the callers can go on calculating
// without a test of their own.
CRect ToScreen(CWnd* pWnd, CRect r) {
  if (pWnd && pWnd->m_hWnd) pWnd->ClientToScreen(&r);
  return r;
}

// The size test makes sure that a whole header can be read. A top-down height of -20 gives 20. On
// FALSE w and hgt are left as they were, so callers must check the result.
BOOL PictureSize(HGLOBAL h, int& w, int& hgt) {
  if (!h || ::GlobalSize(h) < sizeof(BITMAPINFOHEADER)) return FALSE;
  auto* bi = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(h));
  if (!bi) return FALSE;
  w = bi->biWidth;
  hgt = bi->biHeight < 0 ? -bi->biHeight : bi->biHeight;
  ::GlobalUnlock(h);
  return TRUE;
}

// In a direction where the picture doesn't fit, it stays at the left or top edge whatever the
// alignment. Right and bottom keep one pixel free: a picture 20 wide in a cell from 0 to 50 starts
// at 50 - 20 - 1 = 29.
CPoint PicturePos(const CRect& in, int align, int w, int h) {
  int x = in.left, y = in.top;
  if ((align & DT_CENTER) && w < in.Width()) x = in.left + (in.Width() - w) / 2;
  else if ((align & DT_RIGHT) && w < in.Width()) x = in.right - w - 1;
  if ((align & DT_VCENTER) && h < in.Height()) y = in.top + (in.Height() - h) / 2;
  else if ((align & DT_BOTTOM) && h < in.Height()) y = in.bottom - h - 1;
  return CPoint(x, y);
}
}  // namespace

// The result of one Measure call. inner is the spanned cell less its borders, outer is the
// rectangle the control gives for its content, and start is where the aligned text begins; with a
// live grid window all are in screen coordinates.
struct CGXCellTipStatic::Geometry {
  CString text;
  BOOL bPicture = FALSE;
  CRect inner, outer;
  int align = 0;
  CSize extent;
  CPoint start;
};

// The font is fetched at 100 percent and scaled here by the grid's zoom: a height of -20 at zoom
// 150 becomes -30. Without a font in the style, or when it can't be created, the size is 0 by 0,
// which TextNeed counts as neither wider nor taller.
CSize CGXCellTipStatic::TextExtent(const CString& text, const CGXStyle& style) {
  if (!style.Has(CGXStyle::incFont)) return CSize(0, 0);
  CGXGridCore* g = m_pControl->Grid();
  CGXFont font(style.GetFont());
  LOGFONT lf;
  font.GetLogFontZoomed(lf, 100);
  int zoom = g->GetZoom();
  lf.lfHeight = lf.lfHeight * zoom / 100;
  lf.lfWidth = lf.lfWidth * zoom / 100;
  CFont f;
  if (!f.CreateFontIndirect(&lf)) return CSize(0, 0);
  CWnd* w = g->GridWnd();
  CClientDC dc(w && w->m_hWnd ? w : nullptr);
  CFont* old = dc.SelectObject(&f);
  CSize sz = dc.GetTextExtent(text);
  dc.SelectObject(old);
  return sz;
}

BOOL CGXCellTipStatic::Measure(DWORD nRow, DWORD nCol, const CGXStyle& style, Geometry& m) {
  if (!m_pControl) return FALSE;
  CGXGridCore* g = m_pControl->Grid();
  CWnd* wnd = g->GridWnd();
  m_pControl->GetControlText(m.text, nRow, nCol, nullptr, style);
  // an edit-based cell always shows text (with or without its window)
  BOOL editBased = m_pControl->IsWndKindOf(RUNTIME_CLASS(CEdit));
  // The whole text, prefix included, is later the key for the lookup in the DIB pool.
  m.bPicture = !editBased && m.text.GetLength() >= 4 && m.text.Left(4) == "#BMP";
  // the cell with the neighbours its text floats over or it is merged with
  CRect cell = g->CalcCellRectWithSpans(nRow, nCol);
  m.inner = ToScreen(wnd, cell);
  // Top and left lose the full pen width, bottom and right one pixel less: a pen of 3 moves the
  // top by 3 and the bottom by 2, a pen of 1 leaves the bottom alone.
  for (int side = 0; side < 4; ++side) {
    if (!style.GetIncludeBorder(side)) continue;
    CGXPen pen = style.GetBorder(side);
    if (!pen.GetInclude()) continue;
    int w = (int)pen.GetWidth();
    switch (side) {
      case 0: m.inner.top += w; break;
      case 1: m.inner.left += w; break;
      case 2: m.inner.bottom -= std::max(w - 1, 0); break;
      case 3: m.inner.right -= std::max(w - 1, 0); break;
    }
  }
  m.outer = ToScreen(wnd, m_pControl->GetCellRect(nRow, nCol, &cell, &style));
  m.align = AlignFlags(style);
  m.extent = TextExtent(m.text, style);
  m.start = m.outer.TopLeft();
  if (m.align) {
    CSize sz = m.extent;
    // The right edge counts as a usable pixel, as in TextNeed: from 10 to 59 there is room for 50.
    int width = m.outer.right - m.outer.left + 1;
    // Text that is too wide is placed by the part that fits. With its full extent the limits below
    // would pin start.x to the left edge, though a shortened text may begin further right.
    if ((m.align & (DT_CENTER | DT_RIGHT)) && sz.cx > width && m.text.GetLength() >= 2) {
      BOOL dots = style.GetIncludeUserAttribute(kEllipsisAttribute) &&
                  style.GetUserAttribute(kEllipsisAttribute).GetDWordValue() == 1;
      // the longest start of the text, in whole characters, that fits (with
      // its dots): looked for by halves, so that a long text costs a few
      // measurements (the text's starts down to the first shorter than two
      // bytes are the candidates)
      const auto* s = reinterpret_cast<const unsigned char*>((LPCTSTR)m.text);
      std::vector<int> ends;
      // Holds the byte offset at which each character starts: 0, 1, 2 for "abc". The full length
      // isn't among them, as it is already known to be too wide.
      for (const unsigned char* p = s; *p; p = _mbsinc(p)) ends.push_back((int)(p - s));
      // Ends at the last offset below two: index 1 for "abcd", but 0 when the text opens with a
      // double-byte character.
      size_t first = 0;
      while (first + 1 < ends.size() && ends[first + 1] < 2) ++first;
      auto measure = [&](size_t i) {
        const CString cut = m.text.Left(ends[i]);
        return TextExtent(dots ? cut + "..." : cut, style);
      };
      size_t lo = first, hi = ends.size();  // the answer lies in [lo, hi)
      // lo moves only to a start that fits and hi only to one that doesn't. If none fits, lo stays
      // at first, which is then used unmeasured by the loop.
      while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (measure(mid).cx <= width) lo = mid;
        else hi = mid;
      }
      // Only the placement uses the cut width; m.extent keeps the full size, so TextNeed still
      // sees that the text is too wide.
      if (lo < ends.size()) sz = measure(lo);
    }
    // With outer from 10 to 59 and a cut 46 wide, right alignment gives 59 - 46 + 1 = 14.
    if (m.align & DT_RIGHT) m.start.x = std::max<LONG>(m.outer.right - sz.cx + 1, m.outer.left);
    else if (m.align & DT_CENTER) m.start.x = m.outer.left + std::max<LONG>((width - sz.cx) / 2, 0);
    if (m.align & DT_BOTTOM) m.start.y = std::max<LONG>(m.outer.bottom - sz.cy, m.outer.top);
    else if (m.align & DT_VCENTER)
      m.start.y = m.outer.top + std::max<LONG>((m.outer.bottom - sz.cy - m.outer.top) / 2, 0);
  }
  return TRUE;
}

// Expects screen coordinates. The flags for the client area and for the monitor are independent,
// and without a grid window only the latter can be set.
int CGXCellTipStatic::BoundsFlags(const CRect& r) {
  int f = 0;
  CWnd* wnd = m_pControl->Grid()->GridWnd();
  if (wnd && wnd->m_hWnd) {
    CRect client;
    wnd->GetClientRect(&client);
    client = ToScreen(wnd, client);
    if (r.left < client.left || r.right > client.right) f |= GX_TIP_OUTSIDE_X;
    if (r.top < client.top || r.bottom > client.bottom) f |= GX_TIP_OUTSIDE_Y;
  }
  // past the work area of the monitor that shows the text
  const RECT area = quilex::user::WorkAreaOf(r);
  if (r.left < area.left || r.right > area.right) f |= GX_TIP_OFFSCREEN_X;
  if (r.top < area.top || r.bottom > area.bottom) f |= GX_TIP_OFFSCREEN_Y;
  return f;
}

// The bounds are tested for the part of the text inside outer, not for its full extent. Text
// starting at 10 in a cell that ends at 59 may be 50 wide; 51 sets GX_TIP_WIDER.
int CGXCellTipStatic::TextNeed(const Geometry& m) {
  CRect vis(m.start.x, m.start.y, std::min<LONG>(m.start.x + m.extent.cx, m.outer.right),
            std::min<LONG>(m.start.y + m.extent.cy, m.outer.bottom));
  int f = 0;
  if (m.extent.cx > vis.right - m.start.x + 1) f |= GX_TIP_WIDER;
  if (m.extent.cy > vis.bottom - m.start.y) f |= GX_TIP_TALLER;
  return f | BoundsFlags(vis);
}

int CGXCellTipStatic::NeedShowCellTip(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  Geometry m;
  if (!Measure(nRow, nCol, style, m)) return 0;
  if (m.bPicture) {
    int w = 0, h = 0;
    if (!PictureSize(GXGetDIBPool()->LookupBitmap(m.text), w, h)) return 0;
    int f = 0;
    if (m.inner.Width() < w) f |= GX_TIP_WIDER;
    if (m.inner.Height() < h) f |= GX_TIP_TALLER;
    CPoint p = PicturePos(m.inner, m.align, w, h);
    // Unlike text, a picture is tested with its full rectangle, also where it runs past the cell.
    return f | BoundsFlags(CRect(p.x, p.y, p.x + w, p.y + h));
  }
  // The extent was taken for one straight, unwrapped line, so it says nothing about wrapped or
  // rotated text.
  if (style.Has(CGXStyle::incWrapText) && style.GetWrapText()) return 0;
  if (style.Has(CGXStyle::incFont) && style.GetFont().GetOrientation() > 0) return 0;
  return TextNeed(m);
}

// Goes by the text alone: a picture name that the pool can't resolve still gives GX_TIP_BITMAP.
int CGXCellTipStatic::GetCellTipType(DWORD nRow, DWORD nCol, const CGXStyle& style) {
  Geometry m;
  if (!Measure(nRow, nCol, style, m)) return GX_TIP_TEXT;
  return m.bPicture ? GX_TIP_BITMAP : GX_TIP_TEXT;
}

// The casts below rest on GetTipKind alone, so the window's class must match the kind it reports.
void CGXCellTipStatic::InitializeCellTipWnd(DWORD nRow, DWORD nCol, const CGXStyle& style, CGXCellTipWnd* pWnd) {
  if (!m_pControl || !pWnd) return;
  int kind = pWnd->GetTipKind();
  if (kind != GX_TIP_TEXT && kind != GX_TIP_BITMAP) return;
  Geometry m;
  if (!Measure(nRow, nCol, style, m)) return;
  // the tip lies whole on the work area of the monitor that holds the cell
  const CRect area(quilex::user::WorkAreaOf(m.inner));
  const UINT pos = SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER;
  if (kind == GX_TIP_BITMAP) {
    HGLOBAL h = GXGetDIBPool()->LookupBitmap(m.text);
    int w = 0, hgt = 0;
    if (!PictureSize(h, w, hgt)) return;
    auto* tip = static_cast<CGXBitmapTipWnd*>(pWnd);
    tip->m_hDib = h;
    int cx = std::max<int>(m.inner.right - m.outer.left + 1, w + 1);
    int cy = std::max<int>(m.inner.bottom - m.outer.top - 1, hgt + 1);
    int x = m.inner.left, y = m.inner.top;
    // The right and bottom limits come first, so that a tip larger than the work area ends up with
    // its top left corner visible.
    if (x >= area.right - cx) x = area.right - cx;
    if (y >= area.bottom - cy) y = area.bottom - cy;
    x = std::max<int>(x, area.left);
    y = std::max<int>(y, area.top);
    if ((m.align & DT_BOTTOM) && hgt >= m.inner.Height()) y = m.inner.bottom - cy;
    if (tip->m_hWnd) tip->SetWindowPos(nullptr, x, y, cx, cy, pos);
    CRect r(0, 0, cx, cy);
    if ((m.align & DT_CENTER) && w < m.inner.Width()) r.left += (r.Width() - w) / 2;
    else if ((m.align & DT_RIGHT) && w < m.inner.Width()) r.left = r.right - w;
    if ((m.align & DT_VCENTER) && hgt < m.inner.Height()) r.top += (r.Height() - hgt) / 2;
    else if ((m.align & DT_BOTTOM) && hgt < m.inner.Height()) r.top = r.bottom - hgt;
    tip->m_rectBitmap = r;
    return;
  }
  auto* tip = static_cast<CGXTextTipWnd*>(pWnd);
  tip->m_strText = m.text;
  if (tip->m_hWnd) tip->SetWindowText(m.text);
  tip->m_pGrid = m_pControl->Grid();
  if (style.Has(CGXStyle::incFont)) {
    CGXFont f(style.GetFont());
    LOGFONT lf;
    f.GetLogFontZoomed(lf, 100);
    int zoom = tip->m_pGrid->GetZoom();
    lf.lfHeight = lf.lfHeight * zoom / 100;
    lf.lfWidth = lf.lfWidth * zoom / 100;
    tip->m_font.SetLogFont(lf);
  }
  int need = style.Has(CGXStyle::incFont) && style.GetFont().GetOrientation() > 0 ? 0 : TextNeed(m);
  const int cx = m.extent.cx + 6, cy = m.extent.cy + 2;
  const BOOL centred = (m.align & DT_CENTER) != 0, middle = (m.align & DT_VCENTER) != 0;
  int w, h;
  if (need & GX_TIP_OFFSCREEN_X) {
    w = cx;
  } else {
    // Reaches from the cell's left edge to the end of the text with its 6 extra pixels: inner.left
    // 10, start 14 and extent 80 give 14 + 86 - 10 = 90. The next step widens it to cover the
    // cell, as far as the work area allows.
    w = m.start.x + cx - m.inner.left;
    if (!((need & GX_TIP_OUTSIDE_X) && !centred))
      w = std::max<int>(w, std::min<int>(area.right - m.inner.left + 1, m.inner.right - m.inner.left + 1));
  }
  if (need & GX_TIP_OFFSCREEN_Y) {
    h = cy;
  } else {
    h = m.start.y + cy - m.inner.top;
    if (!((need & GX_TIP_OUTSIDE_Y) && !middle))
      h = std::max<int>(h, std::min<int>(area.bottom - m.inner.top, m.inner.bottom - m.inner.top));
  }
  int x = m.inner.left, y = m.inner.top;
  // area.right only marks the side here; the clamp below turns it into area.right - w. The
  // vertical case works alike.
  if (need & GX_TIP_OFFSCREEN_X) x = x + w > area.right ? area.right : area.left;
  if (need & GX_TIP_OFFSCREEN_Y) y = y + h > area.bottom ? area.bottom : area.top;
  x = std::max<int>(area.left, std::min<int>(x, area.right - w));
  y = std::max<int>(area.top, std::min<int>(y, area.bottom - h));
  if (tip->m_hWnd) tip->SetWindowPos(nullptr, x, y, w, h, pos);
  CPoint s(std::min<int>(m.start.x, area.right - cx + 2), std::min<int>(m.start.y, area.bottom - cy + 2));
  // Turns the screen position of the text into one relative to the tip window, which is what
  // m_rectText holds.
  s.Offset(-x, -y);
  CRect r(0, 0, w, h);
  if (need & GX_TIP_OFFSCREEN_X) r.left += 2;
  else r.left = s.x;
  if (!(need & GX_TIP_OFFSCREEN_Y)) r.top = s.y;
  if (m.align & DT_BOTTOM) r.top = std::max<LONG>(r.top - 1, 0);
  tip->m_rectText = r;
}
