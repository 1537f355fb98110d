// One side of a cell's frame: patterned pens as a strip of their brush,
// wide or styled pens as a filled strip, thin solid pens as a line (on a
// printer a pen without width is one device pixel wide).
#include <grid/gxcore.h>
#include <grid/gxparam.h>

#include <algorithm>

namespace {
COLORREF PenColor(const CGXPen& pen, BOOL bBlackWhite) {
  if (bBlackWhite) return RGB(0, 0, 0);
  COLORREF c = pen.GetColor();
  BYTE top = BYTE(c >> 24);
  return (top >= 0x41 && top <= 0xFE) ? ::GetSysColor(254 - top) : c & 0xFFFFFF;
}
}  // namespace

void CGXGridCore::DrawBorderLine(const CGXPen& pen, const CRect& rect, int side, CDC* pDC, const CGXBrush* pInterior) {
  const UINT style = pen.GetStyle();
  if (style == PS_NULL || !pen.GetInclude() || side < 0 || side > 3) return;
  const int w = std::max<int>(1, (int)pen.GetWidth());
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  const BOOL printing = pDC->IsPrinting() || m_bPrinting;
  const BOOL bw = printing && props && props->GetBlackWhite();
  const COLORREF color = PenColor(pen, bw);
  const int x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
  if (!printing || pen.GetWidth() > 0 || style != PS_SOLID) {
    CRect strip = side == 0   ? CRect(x0, y0, x0 + w, y1)
                  : side == 1 ? CRect(x1 - w, y0, x1, y1)
                  : side == 2 ? CRect(x0, y0, x1, y0 + w)
                              : CRect(x0, y1 - w, x1, y1);
    CGXBrush pattern;
    if (pInterior && pen.GetPatternBrush(pattern, *pInterior, side >= 2, bw)) {
      DrawBrushRect(pDC, strip, pattern);
      return;
    }
    if (w != 1 || style != PS_SOLID) {
      pDC->FillSolidRect(&strip, color);
      return;
    }
    CPen* pOld =
        pDC->SelectObject(bw ? LookupPen(CGXPen().SetStyle(PS_SOLID).SetWidth(1).SetColor(0)) : LookupPen(pen));
    switch (side) {
      case 0: pDC->MoveTo(x0, y0), pDC->LineTo(x0, y1 - 1); break;
      case 1: pDC->MoveTo(x1 - 1, y0), pDC->LineTo(x1 - 1, y1 - 1); break;
      case 2: pDC->MoveTo(x0, y0), pDC->LineTo(x1 - 1, y0); break;
      default: pDC->MoveTo(x0, y1 - 1), pDC->LineTo(x1 - 1, y1 - 1); break;
    }
    pDC->SelectObject(pOld);
    return;
  }
  // a printer and a solid pen without width: one device pixel, to the end
  CPen thin(PS_SOLID, 0, color);
  CPen* pOld = pDC->SelectObject(&thin);
  switch (side) {
    case 0: pDC->MoveTo(x0, y0), pDC->LineTo(x0, y1); break;
    case 1: pDC->MoveTo(x1 - 1, y0), pDC->LineTo(x1 - 1, y1); break;
    case 2: pDC->MoveTo(x0, y0), pDC->LineTo(x1, y0); break;
    default: pDC->MoveTo(x0, y1 - 1), pDC->LineTo(x1, y1 - 1); break;
  }
  pDC->SelectObject(pOld);
}
