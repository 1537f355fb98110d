// The simpler way of painting the cell area: row by row, each cell through
// its control inside the row's clip, then the grid lines, the current cell's
// frame and the selection; chosen by the parameter object's old-drawing flag
// and kept for the grid's life once used.
#include <grid/gxfeatures.h>

#include <algorithm>
#include <vector>

namespace {

struct Line {
  DWORD index;
  int pos, size;
};

// The rows (columns) shown in [from, to) of the grid rectangle.
std::vector<Line> Shown(CGXGridCore* g, BOOL bRows, int start, int from, int to) {
  std::vector<Line> out;
  DWORD count = bRows ? g->GetRowCount() : g->GetColCount();
  LONGLONG at = start;
  for (DWORD p = 0;; ++p) {
    DWORD i = bRows ? g->GetRow(p) : g->GetCol(p);
    if (i > count || at >= to) break;
    int size = bRows ? g->GetRowHeight(i) : g->GetColWidth(i);
    if (size > 0 && at + size > from) out.push_back({i, (int)at, size});
    at += size;
  }
  return out;
}

CGXControl* ControlOf(CGXGridCore* g, const CGXStyle& s) {
  return g->GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
}

}  // namespace

void CGXGridOldDrawingImp::EraseBackground(CGXGridCore* g, CDC* pDC, const CRect& rectClip) {
  CGXGridParam* p = g->GetParam();
  // with the flag itself set only the cells paint
  if (!p || p->m_bOldDrawing) return;
  CRect area = rectClip;
  if (!g->IsPrinting()) {
    CGXProperties* props = p->GetProperties();
    COLORREF outside = props ? props->GetColor(4) : ::GetSysColor(COLOR_BTNFACE);
    BYTE top = BYTE(outside >> 24);
    if (top >= 0x41 && top <= 0xFE) outside = ::GetSysColor(254 - top);
    outside &= 0xFFFFFF;
    DWORD cols = g->GetColCount(), rows = g->GetRowCount();
    if (g->GetLastVisibleCol() >= cols) {
      CRect right = g->GetRectRightOfCol(cols);
      if (!right.IsRectEmpty()) {
        pDC->FillSolidRect(right.left + 1, right.top, right.Width() - 1, right.Height() + 5, outside);
        area.right = std::min(area.right, right.left);
      }
    }
    if (g->GetLastVisibleRow() >= rows) {
      CRect below = g->GetRectBelowRow(rows);
      if (!below.IsRectEmpty()) {
        pDC->FillSolidRect(below.left, below.top + 1, below.Width(), below.Height() - 1, outside);
        area.bottom = std::min(area.bottom, below.top);
      }
    }
  }
  g->DrawBrushRect(pDC, area, g->GetStandardStyle().GetInterior());
}

BOOL CGXGridOldDrawingImp::DrawGridArea(CGXGridCore* g, CDC* pDC, const CRect& rectClip) {
  CGXGridParam* p = g->GetParam();
  if (!p || !(g->m_bOldDrawingUsed || p->m_bOldDrawing)) return FALSE;
  g->m_bOldDrawingUsed = TRUE;
  CRect grid = g->GetGridRect(), clip;
  if (!clip.IntersectRect(&rectClip, &grid)) return TRUE;
  EraseBackground(g, pDC, clip);
  std::vector<Line> rows = Shown(g, TRUE, grid.top, clip.top, clip.bottom);
  std::vector<Line> cols = Shown(g, FALSE, grid.left, clip.left, clip.right);
  if (!rows.empty() && !cols.empty()) {
    // the floating and merged areas of what is shown are worked out first
    auto bounds = [](const std::vector<Line>& v) {
      auto [lo, hi] =
          std::minmax_element(v.begin(), v.end(), [](const Line& a, const Line& b) { return a.index < b.index; });
      return std::make_pair(lo->index, hi->index);
    };
    auto [r0, r1] = bounds(rows);
    auto [c0, c1] = bounds(cols);
    g->OnDrawSpannedCells(CGXCellRange(r0, c0, r1, c1), g->GetFrozenRows(), g->GetFrozenCols(), g->GetTopRow(),
                          g->GetLeftCol(), r1, c1, FALSE, nullptr, TRUE);
  }
  // cells paint their own background on this path
  BOOL oldInterior = g->m_bDrawInterior;
  g->m_bDrawInterior = TRUE;
  std::vector<CGXCellRange> blocks;
  for (const Line& r : rows) {
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(clip.left, r.pos, clip.right, r.pos + r.size);
    for (const Line& c : cols) {
      CGXCellRange span;
      if (g->GetSpannedCellsRowCol(r.index, c.index, span)) {
        if (std::find_if(blocks.begin(), blocks.end(), [&](const CGXCellRange& b) {
              return b.top == span.top && b.left == span.left;
            }) == blocks.end())
          blocks.push_back(span);
        continue;
      }
      const CGXStyle& s = g->LookupStyleRowCol(r.index, c.index);
      g->DrawCellWithControl(pDC, ControlOf(g, s), CRect(c.pos, r.pos, c.pos + c.size, r.pos + r.size), r.index,
                             c.index, s);
    }
    pDC->RestoreDC(saved);
  }
  // a block of spanned cells is drawn once, whole, through its first cell
  for (const CGXCellRange& b : blocks) {
    int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&clip);
    const CGXStyle& s = g->LookupStyleRowCol(b.top, b.left);
    g->DrawCellWithControl(pDC, ControlOf(g, s), g->CalcRectFromRowColRange(b.top, b.left, b.bottom, b.right, TRUE),
                           b.top, b.left, s);
    pDC->RestoreDC(saved);
  }
  g->m_bDrawInterior = oldInterior;
  // grid lines: the vertical ones, then the horizontal ones
  CGXProperties* props = p->GetProperties();
  BOOL bottomRight = p->m_bGridLinesBottomRight;
  int right = cols.empty() ? clip.left : cols.back().pos + cols.back().size;
  int bottom = rows.empty() ? clip.top : rows.back().pos + rows.back().size;
  if (!props || props->GetVertLines())
    for (const Line& c : cols) {
      int x = bottomRight ? c.pos + c.size - 1 : c.pos;
      g->DrawGridLine(pDC, x, clip.top, x, std::min<int>(bottom, clip.bottom), FALSE);
    }
  if (!props || props->GetHorzLines())
    for (const Line& r : rows) {
      int y = bottomRight ? r.pos + r.size - 1 : r.pos;
      g->DrawGridLine(pDC, clip.left, y, std::min<int>(right, clip.right), y, FALSE);
    }
  if (g->IsPrinting()) return TRUE;
  // the current cell's frame and the selection
  DWORD curRow = 0, curCol = 0;
  if (g->GetCurrentCell(curRow, curCol)) {
    CGXControl* c = g->GetCurrentCellControl();
    CRect rect = g->CalcCellRectWithCovered(curRow, curCol);
    if (c && !c->IsActive() && !rect.IsRectEmpty())
      c->DrawFrame(pDC, g->SubtractBorders(rect, g->LookupStyleRowCol(curRow, curCol)));
  }
  if (p->m_SelRects.GetCount() > 0)
    for (const Line& r : rows)
      for (const Line& c : cols) {
        if (r.index == 0 || c.index == 0 || g->IsCurrentCell(r.index, c.index)) continue;
        if (!g->IsSelected(r.index, c.index)) continue;
        CRect rc(c.pos, r.pos, c.pos + c.size, r.pos + r.size);
        g->DrawInvertCell(pDC, g->SubtractBorders(rc, g->LookupStyleRowCol(r.index, c.index), TRUE));
      }
  return TRUE;
}
