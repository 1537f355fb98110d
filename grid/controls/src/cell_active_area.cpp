// Where a cell edited in a window of its own may paint: inside the grid
// lines round it, which the grid draws before the cells.
#include <grid/gxcore.h>
#include <grid/gxctrl.h>

CRect CGXControl::InsideGridLines(const CRect& rect) const {
  // an empty style: only the grid lines, not the cell's own borders
  return m_pGrid->SubtractBorders(rect, CGXStyle(), TRUE);
}

void CGXControl::DrawActiveBackground(CDC* pDC, const CRect& rect, const CGXStyle& style) {
  const int saved = pDC->SaveDC();
  CRect inside = InsideGridLines(rect);
  pDC->IntersectClipRect(&inside);
  DrawBackground(pDC, rect, style, TRUE);
  pDC->RestoreDC(saved);
}
