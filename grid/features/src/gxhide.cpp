// Hiding rows and columns: one bit per row (column) in the parameter object
// (bit n of byte n / 8, what archives keep), and for the scroll arithmetic a
// sorted list of the hidden rows, so that counting the hidden rows of an
// interval costs two binary searches.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>

#include <algorithm>

BOOL GetHiddenBit(const CByteArray& a, DWORD n) {
  INT_PTR byte = INT_PTR(n / 8);
  return byte < a.GetSize() && (a[byte] & (1 << (n % 8))) != 0;
}

void SetHiddenBit(CByteArray& a, DWORD n, BOOL bHide) {
  INT_PTR byte = INT_PTR(n / 8);
  if (byte >= a.GetSize()) {
    if (!bHide) return;
    INT_PTR old = a.GetSize();
    a.SetSize(byte + 1);
    for (INT_PTR i = old; i <= byte; ++i) a[i] = 0;
  }
  if (bHide) a[byte] = BYTE(a[byte] | (1 << (n % 8)));
  else a[byte] = BYTE(a[byte] & ~(1 << (n % 8)));
}

void RemoveHiddenBits(CByteArray& a, DWORD from, DWORD to) {
  ULONGLONG bits = ULONGLONG(a.GetSize()) * 8;
  if (from / 8 >= ULONGLONG(a.GetSize()) || from > to) return;
  ULONGLONG n = ULONGLONG(to) - from + 1;
  for (ULONGLONG i = from; i < bits; ++i) {
    BOOL b = i + n < bits && GetHiddenBit(a, DWORD(i + n));
    SetHiddenBit(a, DWORD(i), b);
  }
  ULONGLONG keep = bits > n ? (bits - n + 7) / 8 : 0;
  keep = std::max<ULONGLONG>(keep, (from + 7) / 8);
  if (keep < ULONGLONG(a.GetSize())) a.SetSize(INT_PTR(keep));
}

void InsertHiddenBits(CByteArray& a, DWORD at, DWORD count) {
  if (count == 0 || at / 8 >= DWORD(a.GetSize())) return;
  ULONGLONG bits = ULONGLONG(a.GetSize()) * 8;
  INT_PTR old = a.GetSize();
  a.SetSize(old + INT_PTR((count - 1) / 8 + 1));
  for (INT_PTR i = old; i < a.GetSize(); ++i) a[i] = 0;
  for (ULONGLONG i = bits; i-- > at;) SetHiddenBit(a, DWORD(i + count), GetHiddenBit(a, DWORD(i)));
  for (ULONGLONG i = at; i < ULONGLONG(at) + count; ++i) SetHiddenBit(a, DWORD(i), FALSE);
}

void MoveHiddenBits(CByteArray& a, DWORD from, DWORD to, DWORD dest) {
  if (from > to || from == dest) return;
  ULONGLONG n = ULONGLONG(to) - from + 1;
  ULONGLONG first = std::min<ULONGLONG>(from, dest);
  ULONGLONG last = dest > from ? dest + n - 1 : to;  // the rows whose number changes
  ULONGLONG bits = ULONGLONG(a.GetSize()) * 8;
  if (first >= bits) return;
  // the flags of first..last in their new order: the block, and what it
  // passes over closing up behind it
  std::vector<bool> old;
  for (ULONGLONG i = first; i <= last; ++i) old.push_back(GetHiddenBit(a, DWORD(i)));
  auto at = [&](ULONGLONG i) { return old[size_t(i - first)]; };
  for (ULONGLONG i = first; i <= last; ++i) {
    ULONGLONG src;
    if (dest > from) src = i >= dest ? i - dest + from : i + n;
    else src = i < ULONGLONG(dest) + n ? i - dest + from : i - n;
    SetHiddenBit(a, DWORD(i), at(src));
  }
}

// ---- the sorted list of hidden rows (columns) ----

const std::vector<DWORD>& CGXGridHideCellsImp::Sorted(CGXGridCore* g, BOOL bRows) {
  Cache& c = bRows ? m_rows : m_cols;
  CGXGridParam* p = g->GetParam();
  const CByteArray& a = bRows ? p->m_abHiddenRows : p->m_abHiddenCols;
  // rebuilt when the bits changed behind the list: another view of the same
  // parameter object hid, inserted, removed or moved rows, the object was
  // copied or read from an archive, or it is a new parameter object
  const ULONGLONG gen = p->m_nHiddenGeneration;
  if (!c.bValid || c.pParam != p || c.nGeneration != gen || c.nBytes != a.GetSize()) {
    c.list.clear();
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
      if (a[i])
        for (int b = 0; b < 8; ++b)
          if (a[i] & (1 << b)) c.list.push_back(DWORD(i * 8 + b));
    c.pParam = p;
    c.nGeneration = gen;
    c.nBytes = a.GetSize();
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

BOOL CGXGridHideCellsImp::IsRowHidden(CGXGridCore* g, DWORD nRow) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (nRow == 0 && g->IsPrinting() && p->GetProperties() && !p->GetProperties()->GetColHeaders()) return TRUE;
  if (g->m_pSplitterWnd && !g->IsPrinting() && !g->m_bShowColHeaders && nRow <= g->GetHeaderRows()) return TRUE;
  return GetHiddenBit(p->m_abHiddenRows, nRow);
}

BOOL CGXGridHideCellsImp::IsColHidden(CGXGridCore* g, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (nCol == 0 && g->IsPrinting() && p->GetProperties() && !p->GetProperties()->GetRowHeaders()) return TRUE;
  if (g->m_pSplitterWnd && !g->IsPrinting() && !g->m_bShowRowHeaders && nCol <= g->GetHeaderCols()) return TRUE;
  return GetHiddenBit(p->m_abHiddenCols, nCol);
}

BOOL CGXGridHideCellsImp::StoreHide(CGXGridCore* g, BOOL bRows, DWORD n, BOOL bHide) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CByteArray& a = bRows ? p->m_abHiddenRows : p->m_abHiddenCols;
  if (!GetHiddenBit(a, n) == !bHide) return TRUE;
  SetHiddenBit(a, n, bHide);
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
  g->DelayMergeCells(band, CGXGridCore::GX_INVALID, CGXGridCore::GX_INVALID);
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
  InsertHiddenBits(g->GetParam()->m_abHiddenRows, nRow, nCount);
  Invalidate(g, TRUE);
}
void CGXGridHideCellsImp::RemoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo) {
  if (!g->GetParam()) return;
  RemoveHiddenBits(g->GetParam()->m_abHiddenRows, nFrom, nTo);
  Invalidate(g, TRUE);
}
void CGXGridHideCellsImp::MoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (!g->GetParam()) return;
  MoveHiddenBits(g->GetParam()->m_abHiddenRows, nFrom, nTo, nDest);
  Invalidate(g, TRUE);
}
void CGXGridHideCellsImp::MoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (!g->GetParam()) return;
  MoveHiddenBits(g->GetParam()->m_abHiddenCols, nFrom, nTo, nDest);
  Invalidate(g, FALSE);
}
void CGXGridHideCellsImp::InsertCols(CGXGridCore* g, DWORD nCol, DWORD nCount) {
  if (!g->GetParam()) return;
  InsertHiddenBits(g->GetParam()->m_abHiddenCols, nCol, nCount);
  Invalidate(g, FALSE);
}
void CGXGridHideCellsImp::RemoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo) {
  if (!g->GetParam()) return;
  RemoveHiddenBits(g->GetParam()->m_abHiddenCols, nFrom, nTo);
  Invalidate(g, FALSE);
}
