// Hiding rows and columns: one bit per row (column) in the parameter object
// (bit n of byte n / 8, what archives keep), and for the scroll arithmetic a
// sorted list of the hidden rows, so that counting the hidden rows of an
// interval costs two binary searches.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>

#include <algorithm>

// ---- the sorted list of hidden rows (columns) ----

const std::vector<DWORD>& CGXGridHideCellsImp::Sorted(CGXGridCore* g, BOOL bRows) {
  Cache& c = bRows ? m_rows : m_cols;
  CGXGridParam* p = g->GetParam();
  const CByteArray& a = bRows ? p->m_abHiddenRows : p->m_abHiddenCols;
  // rebuilt when the bits changed behind the list: another view of the same
  // parameter object hid, inserted, removed or moved rows, the object was
  // copied or read from an archive, or it is a new parameter object
  const ULONGLONG gen = p->m_nHiddenGeneration;
  // marks past the last row (a damaged file's, kept in a parameter object
  // whose cells the program attached) are no rows of the grid
  const DWORD count = bRows ? g->GetRowCount() : g->GetColCount();
  if (!c.bValid || c.pParam != p || c.nGeneration != gen || c.nBytes != a.GetSize() || c.nCount != count) {
    c.list.clear();
    const INT_PTR bytes = std::min<INT_PTR>(a.GetSize(), INT_PTR(count / 8) + 1);
    for (INT_PTR i = 0; i < bytes; ++i)
      if (a[i])
        for (int b = 0; b < 8; ++b)
          if ((a[i] & (1 << b)) && ULONGLONG(i) * 8 + b <= count) c.list.push_back(DWORD(i * 8 + b));
    c.pParam = p;
    c.nGeneration = gen;
    c.nBytes = a.GetSize();
    c.nCount = count;
    c.bValid = TRUE;
  }
  return c.list;
}

void CGXGridHideCellsImp::Invalidate(CGXGridCore* g, BOOL bRows) {
  (bRows ? m_rows : m_cols).bValid = FALSE;
  if (g->GetParam()) g->GetParam()->HiddenBitsChanged();
}

DWORD CGXGridHideCellsImp::GetHiddenRowCount(CGXGridCore* g, DWORD nFrom, DWORD nTo) {
  if (!g->GetParam() || nFrom > nTo) return 0;
  const std::vector<DWORD>& v = Sorted(g, TRUE);
  return DWORD(std::upper_bound(v.begin(), v.end(), nTo) - std::lower_bound(v.begin(), v.end(), nFrom));
}

DWORD CGXGridHideCellsImp::GetHiddenColCount(CGXGridCore* g, DWORD nFrom, DWORD nTo) {
  if (!g->GetParam() || nFrom > nTo) return 0;
  const std::vector<DWORD>& v = Sorted(g, FALSE);
  return DWORD(std::upper_bound(v.begin(), v.end(), nTo) - std::lower_bound(v.begin(), v.end(), nFrom));
}

// A run of hidden rows is passed at once: from the list, the run of rows
// in a row after n (before it upwards) ends where the list's entries stop
// following each other, found by halving.  Rows hidden for another reason
// (the header rows of a pane, row 0 in a printout) are few and passed one
// by one.
DWORD CGXGridHideCellsImp::PastHidden(CGXGridCore* g, BOOL bRows, DWORD n, DWORD nLimit) {
  if (!g->GetParam()) return n;
  const BOOL bUp = nLimit < n;
  const std::vector<DWORD>& v = Sorted(g, bRows);
  while (n != nLimit && (bRows ? IsRowHidden(g, n) : IsColHidden(g, n))) {
    const auto at = std::lower_bound(v.begin(), v.end(), n);
    if (at == v.end() || *at != n) {
      n = bUp ? n - 1 : n + 1;
      continue;
    }
    // the entries k of the run from `at` on hold n + k (n - k upwards)
    const size_t i = size_t(at - v.begin());
    size_t lo = 0, hi = bUp ? i : v.size() - 1 - i;  // the run reaches lo; is it longer?
    while (lo < hi) {
      const size_t mid = lo + (hi - lo + 1) / 2;
      if (bUp ? v[i - mid] == n - mid : v[i + mid] == n + mid) lo = mid;
      else hi = mid - 1;
    }
    // past the run, not past the limit
    const ULONGLONG room = bUp ? ULONGLONG(n) - nLimit : ULONGLONG(nLimit) - n;
    const ULONGLONG step = std::min<ULONGLONG>(ULONGLONG(lo) + 1, room);
    n = bUp ? DWORD(n - step) : DWORD(n + step);
  }
  return n;
}

BOOL CGXGridHideCellsImp::IsRowHidden(CGXGridCore* g, DWORD nRow) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (nRow == 0 && g->IsPrinting() && p->GetProperties() && !p->GetProperties()->GetColHeaders()) return TRUE;
  if (g->m_pSplitterWnd && !g->IsPrinting() && !g->m_bShowColHeaders && nRow <= g->GetHeaderRows()) return TRUE;
  return p->m_abHiddenRows.GetHiddenBit(nRow);
}

BOOL CGXGridHideCellsImp::IsColHidden(CGXGridCore* g, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (nCol == 0 && g->IsPrinting() && p->GetProperties() && !p->GetProperties()->GetRowHeaders()) return TRUE;
  if (g->m_pSplitterWnd && !g->IsPrinting() && !g->m_bShowRowHeaders && nCol <= g->GetHeaderCols()) return TRUE;
  return p->m_abHiddenCols.GetHiddenBit(nCol);
}

BOOL CGXGridHideCellsImp::StoreHide(CGXGridCore* g, BOOL bRows, DWORD n, BOOL bHide) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CByteArray64& a = bRows ? p->m_abHiddenRows : p->m_abHiddenCols;
  if (!a.GetHiddenBit(n) == !bHide) return TRUE;
  a.SetHiddenBit(n, bHide);
  Invalidate(g, bRows);
  return TRUE;
}

BOOL CGXGridHideCellsImp::StoreHideRow(CGXGridCore* g, DWORD nRow, BOOL bHide) {
  return StoreHide(g, TRUE, nRow, bHide);
}
BOOL CGXGridHideCellsImp::StoreHideCol(CGXGridCore* g, DWORD nCol, BOOL bHide) {
  return StoreHide(g, FALSE, nCol, bHide);
}

BOOL CGXGridHideCellsImp::Hide(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, BOOL bHide, const BOOL* pFlags,
                               UINT flags, int ctCmd) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (nTo == 0) nTo = nFrom;
  // only the grid's own rows (columns) are hidden: a range past the last one
  // ends there (a mark beyond it would hide nothing and mislead every walk)
  nTo = std::min(nTo, bRows ? g->GetRowCount() : g->GetColCount());
  if (nFrom > nTo || ULONGLONG(nTo) - nFrom >= 0x1000000) return FALSE;
  CGXLongOperation theOp;
  std::vector<BOOL> old;
  old.reserve(size_t(nTo - nFrom) + 1);
  // the sizes shown before, for the repaint of the change (in every view)
  std::vector<int> sizes;
  if (ULONGLONG(nTo) - nFrom < 0x10000)
    for (ULONGLONG i = nFrom; i <= nTo; ++i)
      sizes.push_back(bRows ? g->GetRowHeight(DWORD(i)) : g->GetColWidth(DWORD(i)));
  BOOL changed = FALSE;
  for (ULONGLONG i = nFrom; i <= nTo; ++i) {
    DWORD n = DWORD(i);
    old.push_back(bRows ? IsRowHidden(g, n) : IsColHidden(g, n));
    BOOL h = pFlags ? pFlags[i - nFrom] : bHide;
    changed |= bRows ? StoreHideRow(g, n, h) : StoreHideCol(g, n, h);
  }
  if (!changed) return FALSE;
  g->ResetVisibleCaches();
  if (g->IsCurrentCell()) {
    DWORD r = 0, c = 0;
    g->GetCurrentCell(r, c);
    if ((bRows && r >= nFrom && r <= nTo && IsRowHidden(g, r)) ||
        (!bRows && c >= nFrom && c <= nTo && IsColHidden(g, c)))
      g->HideCurrentCell();
  }
  CGXCellRange band;
  if (bRows) band.SetRows(nFrom, nTo);
  else band.SetCols(nFrom, nTo);
  // hidden cells merge as shown ones do, unless the mode passes over them
  if (g->GetMergeCellsMode() & 0x10) g->DelayMergeCells(band, CGXGridCore::GX_INVALID, CGXGridCore::GX_INVALID);
  g->DelayFloatCells(band, CGXGridCore::GX_INVALID);
  const int* pOld = sizes.empty() ? nullptr : sizes.data();
  if (bRows) g->UpdateChangedRowHeights(nFrom, nTo, pOld, flags, TRUE);
  else g->UpdateChangedColWidths(nFrom, nTo, pOld, flags, TRUE);
  if (g->IsRecording(ctCmd)) {
    CGXAbstractCommandFactory* f = g->m_pCommandFactory;
    g->AddCommand(bRows ? f->CreateHideRowsCmd(nFrom, nTo, old.data()) : f->CreateHideColsCmd(nFrom, nTo, old.data()),
                  ctCmd);
    if (ctCmd == 2 || ctCmd == 3)
      g->SetCurrentCellAfterCommand(bRows ? nFrom : g->GetTopRow(), bRows ? g->GetLeftCol() : nFrom, FALSE);
  }
  return TRUE;
}

BOOL CGXGridHideCellsImp::HideRows(CGXGridCore* g, DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) {
  return Hide(g, TRUE, nFrom, nTo, bHide, nullptr, flags, ctCmd);
}
BOOL CGXGridHideCellsImp::HideCols(CGXGridCore* g, DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) {
  return Hide(g, FALSE, nFrom, nTo, bHide, nullptr, flags, ctCmd);
}
BOOL CGXGridHideCellsImp::HideRowsEach(CGXGridCore* g, DWORD nFrom, DWORD nTo, const BOOL* pFlags, UINT flags,
                                       int ctCmd) {
  return Hide(g, TRUE, nFrom, nTo, FALSE, pFlags, flags, ctCmd);
}
BOOL CGXGridHideCellsImp::HideColsEach(CGXGridCore* g, DWORD nFrom, DWORD nTo, const BOOL* pFlags, UINT flags,
                                       int ctCmd) {
  return Hide(g, FALSE, nFrom, nTo, FALSE, pFlags, flags, ctCmd);
}

void CGXGridHideCellsImp::InsertRows(CGXGridCore* g, DWORD nRow, DWORD nCount) {
  if (!g->GetParam()) return;
  g->GetParam()->m_abHiddenRows.InsertHiddenBits(nRow, nCount);
  Invalidate(g, TRUE);
}
void CGXGridHideCellsImp::RemoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo) {
  if (!g->GetParam()) return;
  g->GetParam()->m_abHiddenRows.RemoveHiddenBits(nFrom, nTo);
  Invalidate(g, TRUE);
}
void CGXGridHideCellsImp::MoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (!g->GetParam()) return;
  g->GetParam()->m_abHiddenRows.MoveHiddenBits(nFrom, nTo, nDest);
  Invalidate(g, TRUE);
}
void CGXGridHideCellsImp::MoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (!g->GetParam()) return;
  g->GetParam()->m_abHiddenCols.MoveHiddenBits(nFrom, nTo, nDest);
  Invalidate(g, FALSE);
}
void CGXGridHideCellsImp::InsertCols(CGXGridCore* g, DWORD nCol, DWORD nCount) {
  if (!g->GetParam()) return;
  g->GetParam()->m_abHiddenCols.InsertHiddenBits(nCol, nCount);
  Invalidate(g, FALSE);
}
void CGXGridHideCellsImp::RemoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo) {
  if (!g->GetParam()) return;
  g->GetParam()->m_abHiddenCols.RemoveHiddenBits(nFrom, nTo);
  Invalidate(g, FALSE);
}
