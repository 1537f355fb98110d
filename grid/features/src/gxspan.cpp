// Merged and floating cells, worked out when they are looked up: neighbours
// that show the same merge into one area drawn as a single cell (along a row,
// else down a column), and a text too wide for its cell floats over the
// empty cells to its right.
#include <grid/gxfeatures.h>
#include <grid/gxstate.h>
#include <platform/gdi.h>

#include <algorithm>

namespace {

// How far a merged area or a floating text reaches at the most, so that a
// lookup stays cheap in a grid of any size.
constexpr DWORD kMaxReach = 256;

BOOL Mergeable(CGXGridCore* g, DWORD r, DWORD c, const CGXStyle& s, UINT dirFlag, int dir) {
  if (!s.Has(CGXStyle::incMergeCell) || !(s.GetMergeCell() & dirFlag)) return FALSE;
  return g->CanMergeCell(r, c, s, dir);
}

}  // namespace

BOOL CGXGridMergeCellsImp::CanMergeCells(CGXGridCore*, const CGXStyle& a, const CGXStyle& b) {
  if ((a.GetMergeCell() & 4) || (b.GetMergeCell() & 4)) return a.GetValue() == b.GetValue();
  return a.IsSubSet(b) && b.IsSubSet(a);
}

CGXCellRange* CGXGridMergeCellsImp::GetMergedCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& range,
                                                         int nDirection) {
  CGXGridParam* p = g->GetParam();
  if (!p || (p->m_wMergeCellsMode & 3) == 0) return nullptr;
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  if (nRow > rows || nCol > cols) return nullptr;
  CGXStyle self(g->LookupStyleRowCol(nRow, nCol));
  auto same = [&](DWORD r, DWORD c, UINT flag, int dir) {
    CGXStyle other(g->LookupStyleRowCol(r, c));
    return Mergeable(g, r, c, other, flag, dir) && CanMergeCells(g, self, other);
  };
  if (nDirection != 1 && !(p->m_wMergeCellsMode & 0x8) && Mergeable(g, nRow, nCol, self, 1, 0)) {
    DWORD l = nCol, r = nCol;
    while (l > 0 && nCol - l < kMaxReach && same(nRow, l - 1, 1, 0)) --l;
    while (r < cols && r - nCol < kMaxReach && same(nRow, r + 1, 1, 0)) ++r;
    if (l != r) {
      range.SetCells(nRow, l, nRow, r);
      return &range;
    }
  }
  if (nDirection != 0 && !(p->m_wMergeCellsMode & 0x4) && Mergeable(g, nRow, nCol, self, 2, 1)) {
    DWORD t = nRow, b = nRow;
    while (t > 0 && nRow - t < kMaxReach && same(t - 1, nCol, 2, 1)) --t;
    while (b < rows && b - nRow < kMaxReach && same(b + 1, nCol, 2, 1)) ++b;
    if (t != b) {
      range.SetCells(t, nCol, b, nCol);
      return &range;
    }
  }
  return nullptr;
}

// ---- floating ----

int CGXGridFloatCellsImp::TextWidth(CGXGridCore* g, DWORD nRow, DWORD nCol, const CGXStyle& style) {
  CGXControl* c = g->GetRegisteredControl(style.GetControl());
  if (!c) return 0;
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return 0;
  CSize size = c->CalcSize(&dc, nRow, nCol, style, &g->GetStandardStyle(), FALSE);
  return size.cx;
}

BOOL CGXGridFloatCellsImp::CanFloatText(CGXGridCore*, const CGXStyle& style) {
  return style.Has(CGXStyle::incFloatCell) && style.GetFloatCell() && !style.GetValue().IsEmpty() &&
         !(style.Has(CGXStyle::incWrapText) && style.GetWrapText());
}

BOOL CGXGridFloatCellsImp::CanFloatInto(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  // a neighbour that shows something of its own stops the text
  CGXCellRange cov;
  if (g->GetCoveredCellsRowCol(nRow, nCol, cov)) return FALSE;
  return g->LookupStyleRowCol(nRow, nCol).GetValue().IsEmpty();
}

CGXCellRange* CGXGridFloatCellsImp::GetFloatedCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  if (!p || (p->m_wFloatCellsMode & 3) == 0 || nRow == 0) return nullptr;
  DWORD cols = g->GetColCount();
  if (nCol == 0 || nCol > cols || nRow > g->GetRowCount()) return nullptr;
  // the text that floats over this cell starts here or to its left
  DWORD start = nCol;
  while (start > 1 && nCol - start < kMaxReach && CanFloatInto(g, nRow, start)) {
    if (CanFloatText(g, g->LookupStyleRowCol(nRow, start))) break;
    --start;
  }
  const CGXStyle& s = g->LookupStyleRowCol(nRow, start);
  if (!CanFloatText(g, s)) return nullptr;
  // a covered or merged cell keeps its text in its own block
  CGXCellRange block;
  if (g->GetCoveredCellsRowCol(nRow, start, block) || g->GetMergedCellsRowCol(nRow, start, block)) return nullptr;
  CGXStyle style(s);
  int need = TextWidth(g, nRow, start, style), have = g->GetColWidth(start);
  DWORD end = start;
  while (have < need && end < cols && end - start < kMaxReach && CanFloatInto(g, nRow, end + 1)) {
    ++end;
    have += g->GetColWidth(end);
  }
  if (end == start || nCol > end) return nullptr;
  range.SetCells(nRow, start, nRow, end);
  return &range;
}
