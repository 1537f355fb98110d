// The simpler way of painting the cell area: the background first (beyond
// the cells, then equal interiors in blocks), then row by row each cell
// through the core inside the row's clip, the grid lines, the current
// cell's frame and the selection.  The parameter object's old-drawing flag
// chooses it; once used it stays chosen for the grid's life.
#include <grid/gxfeatures.h>
#include <platform/metafile.h>

#include <algorithm>

namespace {

// The brush in black and white: a solid one white, any other black on white.
CGXBrush BlackWhite(CGXBrush brush) {
  if (brush.GetStyle() == BS_SOLID) brush.SetColor(RGB(255, 255, 255)).SetBkColor(RGB(0, 0, 0));
  else brush.SetColor(RGB(0, 0, 0)).SetBkColor(RGB(255, 255, 255));
  return brush;
}

}  // namespace

void CGXGridOldDrawingImp::EraseBackground(CGXGridCore* g, DrawStruct& ds) {
  CGXGridParam* p = g->GetParam();
  CDC* pDC = ds.pDC;
  CGXBrush brush = g->GetStandardStyle().GetInterior();
  if (!ds.bColor) brush = BlackWhite(brush);
  // with the flag itself set only the cells paint
  if (!p || p->m_bOldDrawing || ds.nRows == 0 || ds.nCols == 0) return;
  CRect area = ds.rectClip;
  if (!g->IsPrinting()) {
    CGXProperties* props = p->GetProperties();
    COLORREF outside = props ? props->GetColor(4) : ::GetSysColor(COLOR_BTNFACE);
    BYTE top = BYTE(outside >> 24);
    if (top >= 0x41 && top <= 0xFE) outside = ::GetSysColor(254 - top);
    outside &= 0xFFFFFF;
    const DWORD lastCol = ds.anCols[ds.nCols - 1], lastRow = ds.anRows[ds.nRows - 1];
    if (lastCol >= g->GetColCount()) {
      const int x = ds.anLefts[ds.nCols - 1] + ds.anWidths[ds.nCols - 1];
      CRect right = g->GetGridRect();
      right.left = x;
      if (!right.IsRectEmpty()) {
        pDC->FillSolidRect(right.left + 1, right.top, right.Width() - 1, right.Height() + 5, outside);
        g->DrawDropLine(pDC, 1, lastCol + 1, 0);
        area.right = std::min(area.right, right.left);
      }
    }
    if (lastRow >= g->GetRowCount()) {
      const int y = ds.anTops[ds.nRows - 1] + ds.anHeights[ds.nRows - 1];
      CRect below = g->GetGridRect();
      below.top = y;
      if (!below.IsRectEmpty()) {
        pDC->FillSolidRect(below.left, below.top + 1, below.Width(), below.Height() - 1, outside);
        g->DrawDropLine(pDC, 2, lastRow + 1, 0);
        area.bottom = std::min(area.bottom, below.top);
      }
    }
  }
  g->DrawBrushRect(pDC, area, brush);
  // blocks of cells with equal interiors in one go
  auto qualifies = [&](DWORD i, DWORD j, const CGXBrush& b) -> BOOL {
    const WORD f = ds.Flags(i, j);
    if (f & GX_CF_SPANNED) return FALSE;
    const CGXStyle* s = ds.Style(i, j);
    return !s || ((f & GX_CF_INTERIOR) && s->GetInterior() == b);
  };
  for (DWORD i = 0; i < ds.nRows; ++i)
    for (DWORD j = 0; j < ds.nCols; ++j) {
      WORD& start = ds.Flags(i, j);
      const CGXStyle* s = ds.Style(i, j);
      if (!s || !(start & GX_CF_INTERIOR) || (start & GX_CF_SPANNED)) continue;
      const CGXBrush b = s->GetInterior();
      DWORD e = j + 1;
      while (e < ds.nCols && qualifies(i, e, b)) ds.Flags(i, e++) &= ~GX_CF_INTERIOR;
      DWORD last = i;
      for (DWORD i2 = i + 1; i2 < ds.nRows; ++i2) {
        BOOL all = TRUE;
        for (DWORD j2 = j; j2 < e && all; ++j2) all = qualifies(i2, j2, b);
        if (!all) break;
        for (DWORD j2 = j; j2 < e; ++j2) ds.Flags(i2, j2) &= ~GX_CF_INTERIOR;
        last = i2;
      }
      if (e - j > 1 || last > i) {
        start &= ~GX_CF_INTERIOR;
        CRect block(ds.anLefts[j], ds.anTops[i], ds.anLefts[e - 1] + ds.anWidths[e - 1],
                    ds.anTops[last] + ds.anHeights[last]);
        g->DrawBrushRect(pDC, block, ds.bColor ? b : BlackWhite(b));
      }
    }
}

BOOL CGXGridOldDrawingImp::DrawGridArea(CGXGridCore* g, CDC* pDC, DrawStruct& ds) {
  CGXGridParam* p = g->GetParam();
  if (!p || !(g->m_bOldDrawingUsed || p->m_bOldDrawing)) return FALSE;
  // a metafile that is not printed is drawn without clipping per row
  const BOOL bClip = !(pDC->IsKindOf(RUNTIME_CLASS(CMetaFileDC)) && !pDC->IsPrinting());
  g->m_bOldDrawingUsed = TRUE;
  g->EraseBackgroundOutsideCells(ds);
  ds.y = ds.yOrigin;
  for (DWORD i = 0; i < ds.nRows; ++i) {
    if (ds.anHeights[i] > 0) {
      if (bClip)
        pDC->IntersectClipRect(ds.rectClip.left, ds.anTops[i], ds.rectClip.right, ds.anTops[i] + ds.anHeights[i]);
      ds.x = ds.xOrigin;
      for (DWORD j = 0; j < ds.nCols; ++j) {
        ds.rectCell.SetRect(ds.x, ds.anTops[i], ds.x + ds.anWidths[j], ds.anTops[i] + ds.anHeights[i]);
        g->DrawCell(ds, i, j);
        ds.x += ds.anWidths[j];
      }
      if (bClip) {
        pDC->SelectClipRgn(nullptr);
        pDC->IntersectClipRect(&ds.rectClip);
      }
    }
    ds.y += ds.anHeights[i];
  }
  for (DWORD j = 0; j < ds.nCols; ++j) g->DrawVertGridLines(ds, j);
  for (DWORD i = 0; i < ds.nRows; ++i) g->DrawHorzGridLines(ds, i);
  if (ds.pCurrentControl && !ds.rectCurrentCell.IsRectEmpty() && !ds.bFrameDrawn) {
    ds.bFrameDrawn = TRUE;
    ds.pCurrentControl->DrawFrame(pDC, ds.rectCurrentCell);
  }
  if (ds.bDrawSelection) g->DrawInvertCells(ds);
  return TRUE;
}
