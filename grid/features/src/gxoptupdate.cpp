// The optimised update after rows or columns are inserted or removed: the
// rows shown stay the rows shown where the change lies above them, and only
// what really moved is scrolled or repainted.
//
// Rows and columns share one path: bRows picks the side of every call.
#include <grid/gxfeatures.h>

#include <algorithm>

namespace {

struct Axis {
  CGXGridCore* g;
  BOOL bRows;
  CRect R;
  DWORD Top() const { return bRows ? g->GetTopRow() : g->GetLeftCol(); }
  void SetTop(DWORD n) const { bRows ? g->StoreTopRow(n) : g->StoreLeftCol(n); }
  DWORD Count() const { return bRows ? g->GetRowCount() : g->GetColCount(); }
  DWORD Frozen() const { return bRows ? g->GetFrozenRows() : g->GetFrozenCols(); }
  DWORD Last() const { return bRows ? g->CalcBottomRowFromRect(R) : g->CalcRightColFromRect(R); }
  LONG Start() const { return bRows ? R.top : R.left; }
  LONG End() const { return bRows ? R.bottom : R.right; }
  // the position where row (column) n is shown
  LONG Edge(DWORD n) const {
    DWORD client = bRows ? g->GetClientRow(n) : g->GetClientCol(n);
    LONGLONG before = client == 0 ? 0
                      : bRows     ? g->CalcSumOfClientRowHeights(0, client - 1, End() - Start())
                                  : g->CalcSumOfClientColWidths(0, client - 1, End() - Start());
    return LONG(std::min<LONGLONG>(Start() + before, End()));
  }
  LONGLONG Sum(DWORD a, DWORD b, LONGLONG max) const {
    return bRows ? g->CalcSumOfRowHeights(a, b, max) : g->CalcSumOfColWidths(a, b, max);
  }
  // the part of the grid from position a to position b across
  CRect Band(LONG a, LONG b) const { return bRows ? CRect(R.left, a, R.right, b) : CRect(a, R.top, b, R.bottom); }
  void Scroll(int d, const CRect& area) const {
    if (bRows) g->ScrollGridWindow(0, d, area, R);
    else g->ScrollGridWindow(d, 0, area, R);
  }
  void RedrawNumbers(DWORD from, UINT flags) const {
    CGXGridParam* p = g->GetParam();
    if (!(bRows ? p->m_bNumberedRowHeaders : p->m_bNumberedColHeaders) || from > Count()) return;
    if (bRows) g->RedrawRowCol(CGXCellRange(from, 0, Count(), 0), flags, FALSE);
    else g->RedrawRowCol(CGXCellRange(0, from, 0, Count()), flags, FALSE);
  }
};

BOOL FullRedraw(CGXGridCore* g, BOOL bRows, DWORD n, UINT flags) {
  CGXGridParam* p = g->GetParam();
  if (!(bRows ? g->IsFrozenRow(n) : g->IsFrozenCol(n)) && !p->m_wFloatCellsMode && !p->m_wMergeCellsMode) return FALSE;
  g->Redraw(flags, FALSE);
  return TRUE;
}

// Whether a covered block shown on the screen reaches over the changed rows
// (columns) into others: its picture then moves in a way no scroll gives.
BOOL TouchesSpannedCells(const Axis& a, DWORD nFrom, DWORD nTo) {
  CGXGridCore* g = a.g;
  if (!g->GetParam() || g->GetParam()->m_CoveredCellsList.IsEmpty()) return FALSE;
  const DWORD last = std::min(nTo, a.Last());
  const DWORD otherFrozen = a.bRows ? g->GetFrozenCols() : g->GetFrozenRows();
  const DWORD otherFirst = a.bRows ? g->GetLeftCol() : g->GetTopRow();
  const DWORD otherLast = a.bRows ? g->CalcRightColFromRect(a.R) : g->CalcBottomRowFromRect(a.R);
  const DWORD otherCount = a.bRows ? g->GetColCount() : g->GetRowCount();
  if (ULONGLONG(last) + 1 - std::min(nFrom, last + 1) > 1024) return TRUE;  // too many to look at: all of it
  auto spans = [&](DWORD n, DWORD m) {
    CGXCellRange r;
    if (!(a.bRows ? g->GetCoveredCellsRowCol(n, m, r) : g->GetCoveredCellsRowCol(m, n, r))) return false;
    return a.bRows ? r.top != r.bottom : r.left != r.right;
  };
  for (ULONGLONG n = nFrom; n <= last; ++n) {
    for (ULONGLONG m = 0; m <= std::min(otherFrozen, otherCount); ++m)
      if (spans(DWORD(n), DWORD(m))) return TRUE;
    for (ULONGLONG m = std::max(otherFirst, otherFrozen + 1); m <= std::min(otherLast, otherCount); ++m)
      if (spans(DWORD(n), DWORD(m))) return TRUE;
  }
  return FALSE;
}

}  // namespace

void CGXGridOptimizedUpdateImp::OnInsert(CGXGridCore* g, BOOL bRows, DWORD& nAt, DWORD& nCount, UINT& flags) {
  flags &= GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
  if (FullRedraw(g, bRows, nAt, flags)) return;
  Axis a{g, bRows, g->GetGridRect()};
  DWORD top = a.Top();
  if (nAt < top) {
    a.SetTop(top + nCount);  // the rows shown stay in their place
    return;
  }
  if (nAt > a.Last()) return;
  LONG y = a.Edge(nAt);
  LONGLONG h = a.Sum(nAt, nAt + nCount - 1, a.End() - y);
  if ((flags & GX_INVALIDATE) || y + h > a.End() || ULONGLONG(nAt) + nCount >= a.Count()) {
    if (flags) g->InvalidateRect(a.Band(y, a.End() + 1), TRUE);
  } else if ((flags & (GX_UPDATENOW | GX_SMART)) && !g->CanScrollGridWindow()) {
    g->InvalidateRect(a.Band(y, a.End() + 1), TRUE);
  } else if (flags & (GX_UPDATENOW | GX_SMART)) {
    a.Scroll(int(h), a.Band(y, a.End()));
    LONGLONG below = a.Sum(nAt + nCount, nAt + nCount, a.End() - y - h);
    g->InvalidateRect(a.Band(y, LONG(std::min<LONGLONG>(y + h + below, a.End()))), TRUE);
  }
  if (flags & GX_UPDATENOW) g->UpdateWindow();
  if (flags) a.RedrawNumbers(nAt + nCount, flags);
}

void CGXGridOptimizedUpdateImp::OnRemove(CGXGridCore* g, BOOL bRows, DWORD& nFrom, DWORD& nTo, const int* pOld,
                                         UINT flags) {
  flags &= GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
  if (flags == GX_INVALIDATE || FullRedraw(g, bRows, nFrom, flags)) {
    if (flags == GX_INVALIDATE) g->Redraw(flags, FALSE);
    return;
  }
  Axis a{g, bRows, g->GetGridRect()};
  DWORD n = nTo - nFrom + 1, count = a.Count(), top = a.Top(), frozen = a.Frozen();
  if (count == 0 || top > count) {
    a.SetTop(std::max<DWORD>(std::min(count, top), std::max<DWORD>(frozen + 1, 1)));
    if (flags) g->InvalidateRect(a.R, TRUE);
    return;
  }
  if (nTo < top) {
    // removed above what is shown: the same rows stay shown
    a.SetTop(std::max<DWORD>(top - n, frozen + 1));
    return;
  }
  DWORD last = a.Last();
  if (nFrom > last) {
    if (last == count && flags) {
      CRect below = bRows ? g->GetRectBelowRow(count) : g->GetRectRightOfCol(count);
      g->InvalidateRect(below, TRUE);
    }
    return;
  }
  LONG y;
  DWORD firstShown = nFrom;
  if (nFrom < top) {
    y = a.Edge(frozen + 1);
    firstShown = top;
    a.SetTop(std::max<DWORD>(nFrom, frozen + 1));
  } else {
    y = a.Edge(nFrom);
  }
  LONGLONG remaining = a.End() - y;
  if ((flags & GX_INVALIDATE) || !pOld) {
    if (flags) g->InvalidateRect(a.Band(y, a.End() + 1), TRUE);
  } else {
    LONGLONG s = 0;
    for (DWORD r = firstShown; r <= nTo && s < remaining; ++r) s += std::max(pOld[r - nFrom], 0);
    if (s >= remaining || !g->CanScrollGridWindow()) {
      if (flags) g->InvalidateRect(a.Band(y, a.End() + 1), TRUE);
    } else if (flags & (GX_UPDATENOW | GX_SMART)) {
      // what was below moves up by the removed size; the strip uncovered at
      // the end is painted now
      a.Scroll(-int(s), a.Band(y, a.End()));
      CPoint pt = bRows ? CPoint(a.R.left, LONG(a.End() - s)) : CPoint(LONG(a.End() - s), a.R.top);
      int client = bRows ? g->CalcClientRowFromPt(pt) : g->CalcClientColFromPt(pt);
      LONG from = client > 0 ? (bRows ? g->CalcClientRowTop(client) : g->CalcClientColLeft(client)) : LONG(a.End() - s);
      g->InvalidateRect(a.Band(std::min<LONG>(from, LONG(a.End() - s)), a.End() + 1), TRUE);
      g->UpdateWindow();
    }
  }
  // a selected range reaching into the removed rows shows a new extent
  CGXRangeList& sel = g->GetParam()->m_SelRects;
  for (POSITION pos = sel.GetHeadPosition(); pos && flags;) {
    const CGXCellRange* r = sel.GetRange(pos);
    sel.GetNext(pos);
    DWORD a0 = bRows ? r->top : r->left, b0 = bRows ? r->bottom : r->right;
    if (a0 < nFrom && b0 >= nFrom) g->InvalidateRect(g->CalcRectFromRowColRange(*r), TRUE);
  }
  if (flags & GX_UPDATENOW) g->UpdateWindow();
  if (flags) a.RedrawNumbers(nFrom, flags);
}

void CGXGridOptimizedUpdateImp::OnChanged(CGXGridCore* g, BOOL bRows, DWORD& nFrom, DWORD& nTo, const int* pOld,
                                          UINT& flags) {
  flags &= GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
  if (nTo == 0) nTo = nFrom;
  // a splitter pane without column (row) headers does not show its header
  // rows (columns): a change there only moves the bars
  DWORD headers = bRows ? g->GetHeaderRows() : g->GetHeaderCols();
  if (g->m_pSplitterWnd && !g->IsPrinting() && !(bRows ? g->m_bShowColHeaders : g->m_bShowRowHeaders) &&
      nFrom <= headers) {
    if (nTo <= headers) {
      if (flags & GX_UPDATENOW) {
        g->UpdateWindow();
        g->UpdateScrollbars(TRUE, FALSE);
      }
      return;
    }
    pOld = nullptr;  // the old sizes of hidden rows say nothing about the picture
  }
  if (FullRedraw(g, bRows, nFrom, flags)) return;
  Axis a{g, bRows, g->GetGridRect()};
  DWORD top = a.Top(), frozen = a.Frozen();
  // sizes of rows not shown change nothing on the screen but the bars
  if (nFrom > a.Last() || (nFrom > frozen && nTo < top)) {
    if (flags & GX_UPDATENOW) g->UpdateScrollbars(TRUE, FALSE);
    return;
  }
  DWORD firstShown = nFrom > frozen && nFrom < top ? top : nFrom;
  if (TouchesSpannedCells(a, firstShown, nTo)) {
    g->Redraw(flags, FALSE);
    return;
  }
  LONG y = a.Edge(firstShown);
  LONGLONG remaining = a.End() - y;
  if ((flags & GX_INVALIDATE) || !pOld || !g->CanScrollGridWindow()) {
    if (flags) g->InvalidateRect(a.Band(y, a.End() + 1), TRUE);
  } else if (flags) {
    LONGLONG before = 0;
    for (DWORD r = firstShown; r <= nTo && before < remaining; ++r) before += std::max(pOld[r - nFrom], 0);
    LONGLONG now = a.Sum(firstShown, nTo, remaining);
    if (before >= remaining) {
      // the block reached past the edge: what shows from its top to the
      // edge now was not on the screen
      g->InvalidateRect(a.Band(y, a.End() + 1), TRUE);
    } else if (before != now) {
      // what lies below (right of) the block moves by the change
      // (the area scrolled holds where the pixels come from and go to)
      a.Scroll(int(now - before), a.Band(LONG(y + std::min(before, now)), a.End()));
      if (now < before && (flags & (GX_UPDATENOW | GX_SMART))) {
        g->InvalidateRect(a.Band(LONG(a.End() - (before - now)), a.End() + 1), TRUE);
        g->UpdateWindow();
      }
    }
    g->InvalidateRect(a.Band(y, LONG(std::min<LONGLONG>(y + now + 1, a.End() + 1))), TRUE);
  }
  if (flags & GX_UPDATENOW) {
    g->UpdateWindow();
    g->UpdateScrollbars(TRUE, FALSE);
  }
}
