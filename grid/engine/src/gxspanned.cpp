// Spanned cells from the core's side: the delegating operations of floating
// and merged cells, the working out of the areas in the panes about to be
// painted or redrawn, and ranges widened by the blocks they touch.
#include <grid/gxcore.h>

#include <algorithm>

// ---- floating cells ----

CGXCellRange* CGXGridCore::GetFloatedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->GetFloatedCellsRowCol(this, nRow, nCol, range) : nullptr;
}
void CGXGridCore::DelayFloatCells(const CGXCellRange& range, DWORD nMaxCol) {
  if (m_pFloatCellsImp) m_pFloatCellsImp->DelayFloatCells(this, range, nMaxCol);
}
BOOL CGXGridCore::EvalFloatCells(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->EvalFloatCells(this, range, bNoLock, pWiden, bUseLookup) : FALSE;
}
BOOL CGXGridCore::CanFloatCell(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style, BOOL bFloating) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->CanFloatCell(this, pControl, nRow, nCol, style, bFloating) : FALSE;
}
BOOL CGXGridCore::SetFloatedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->SetFloatedCells(this, nTop, nLeft, nBottom, nRight, flags) : FALSE;
}
BOOL CGXGridCore::UpdateFloatedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                     BOOL bCreateHint) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->UpdateFloatedCells(this, nTop, nLeft, nBottom, nRight, flags, bCreateHint)
                          : FALSE;
}
CObject* CGXGridCore::GetFloatCellsPool() {
  if (!m_pParam || !GetFloatCellsMode()) return nullptr;
  if (m_bPrinting && m_pParam->m_pSpanPrintFloatPool) return m_pParam->m_pSpanPrintFloatPool;
  return m_pParam->m_pSpanFloatPool;
}
void CGXGridCore::ExpandRangeByFloatedCells(CGXCellRange& range) {
  if (m_pFloatCellsImp) m_pFloatCellsImp->ExpandRangeByFloatedCells(this, range);
}

// ---- merged cells ----

CGXCellRange* CGXGridCore::GetMergedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range, int nDirection) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->GetMergedCellsRowCol(this, nRow, nCol, range, nDirection) : nullptr;
}
void CGXGridCore::DelayMergeCells(const CGXCellRange& range, DWORD nMaxRow, DWORD nMaxCol) {
  if (m_pMergeCellsImp) m_pMergeCellsImp->DelayMergeCells(this, range, nMaxRow, nMaxCol);
}
BOOL CGXGridCore::EvalMergeCells(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->EvalMergeCells(this, range, bNoLock, pWiden, bUseLookup) : FALSE;
}
BOOL CGXGridCore::CanMergeCell(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style, int nDirection) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->CanMergeCell(this, pControl, nRow, nCol, style, nDirection) : FALSE;
}
BOOL CGXGridCore::CanMergeCells(const CGXStyle& a, const CGXStyle& b) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->CanMergeCells(this, a, b) : FALSE;
}
BOOL CGXGridCore::SetMergedCells(int nDirection, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->SetMergedCells(this, nDirection, nTop, nLeft, nBottom, nRight, flags)
                          : FALSE;
}
BOOL CGXGridCore::UpdateMergedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                    BOOL bCreateHint) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->UpdateMergedCells(this, nTop, nLeft, nBottom, nRight, flags, bCreateHint)
                          : FALSE;
}
void CGXGridCore::ExpandRangeByMergedCells(CGXCellRange& range) {
  if (m_pMergeCellsImp) m_pMergeCellsImp->ExpandRangeByMergedCells(this, range);
}

// ---- both, and covered cells ----

void CGXGridCore::DelaySpannedCells(const CGXCellRange* pRange) {
  CGXCellRange range = pRange ? *pRange : CGXCellRange().SetTable();
  DelayFloatCells(range);
  DelayMergeCells(range);
}

BOOL CGXGridCore::UpdateCoveredCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                           BOOL bCreateHint) {
  return m_pCoveredCellsImp
             ? m_pCoveredCellsImp->UpdateCoveredCellsRowCol(this, nTop, nLeft, nBottom, nRight, flags, bCreateHint)
             : FALSE;
}

void CGXGridCore::ExpandRangeByCoveredCells(CGXCellRange& range) {
  if (m_pCoveredCellsImp) m_pCoveredCellsImp->ExpandRangeByCoveredCells(this, range);
}

CGXCellRange* CGXGridCore::GetSpannedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
  if (GetCoveredCellsRowCol(nRow, nCol, range)) return &range;
  if (GetMergedCellsRowCol(nRow, nCol, range, -1)) return &range;
  return GetFloatedCellsRowCol(nRow, nCol, range);
}

// The rectangle of a cell range grown by every covered, merged and floated
// block it touches (and the blocks those touch).  A range larger than the
// grid can show is widened only where it meets the frozen and scrolling
// panes.
CRect CGXGridCore::CalcSpannedRectFromRange(const CGXCellRange& rangeIn) {
  CGXCellRange range = rangeIn;
  DWORD rows = GetRowCount(), cols = GetColCount();
  range.ExpandToCells(0, 0, rows, cols);
  if (!range.IsValid()) return CRect(0, 0, 0, 0);
  range.bottom = std::min(range.bottom, rows), range.right = std::min(range.right, cols);
  if (range.top > range.bottom || range.left > range.right) return CRect(0, 0, 0, 0);
  auto widened = [this](CGXCellRange r) {
    if (m_pCoveredCellsImp || m_pMergeCellsImp || m_pFloatCellsImp)
      for (int pass = 0; pass < 16; ++pass) {
        const CGXCellRange before = r;
        ExpandRangeByCoveredCells(r);
        ExpandRangeByMergedCells(r);
        ExpandRangeByFloatedCells(r);
        if (r == before) break;
      }
    return CalcRectFromRowColRange(r.top, r.left, r.bottom, r.right);
  };
  constexpr ULONGLONG kMaxEdge = 2048;
  if (ULONGLONG(range.bottom - range.top) + (range.right - range.left) <= kMaxEdge) return widened(range);
  DWORD fr = GetFrozenRows(), fc = GetFrozenCols(), lr = GetLastVisibleRow(), lc = GetLastVisibleCol();
  DWORD tr = GetTopRow(), lcol = GetLeftCol();
  const CGXCellRange panes[4] = {CGXCellRange(0, 0, fr, fc), CGXCellRange(0, lcol, fr, std::max(lcol, lc)),
                                 CGXCellRange(tr, 0, std::max(tr, lr), fc),
                                 CGXCellRange(tr, lcol, std::max(tr, lr), std::max(lcol, lc))};
  CRect all(0, 0, 0, 0);
  for (const CGXCellRange& pane : panes) {
    CGXCellRange part;
    if (!part.IntersectRange(range, pane)) continue;
    CRect r = widened(part);
    if (r.IsRectEmpty()) continue;
    if (all.IsRectEmpty()) all = r;
    else all.UnionRect(&all, &r);
  }
  return all;
}

// ---- working out the areas of what is drawn ----

BOOL CGXGridCore::OnDrawSpannedCells(const CGXCellRange& range, DWORD nFrozenRows, DWORD nFrozenCols, DWORD nTopRow,
                                     DWORD nLeftCol, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock, CGXCellRange* pWiden,
                                     BOOL bUseLookup) {
  return m_pDrawSpannedCellsImp
             ? m_pDrawSpannedCellsImp->OnDrawSpannedCells(this, range, nFrozenRows, nFrozenCols, nTopRow, nLeftCol,
                                                          nLastRow, nLastCol, bNoLock, pWiden, bUseLookup)
             : FALSE;
}

BOOL CGXGridCore::PrepareSpannedRedraw(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup) {
  if (!m_pDrawSpannedCellsImp || !(GetMergeCellsMode() || GetFloatCellsMode())) return FALSE;
  return OnDrawSpannedCells(range, GetFrozenRows(), GetFrozenCols(), GetTopRow(), GetLeftCol(), GetLastVisibleRow(),
                            GetLastVisibleCol(), bNoLock, pWiden, bUseLookup);
}

BOOL CGXDrawSpannedCellsImp::OnDrawSpannedCells(CGXGridCore* g, const CGXCellRange& rangeIn, DWORD fr, DWORD fc,
                                                DWORD nTop, DWORD nLeft, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock,
                                                CGXCellRange* pWiden, BOOL bUseLookup) {
  if (!g->GetMergeCellsMode() && !g->GetFloatCellsMode()) return FALSE;
  CGXCellRange range = rangeIn;
  if (!range.IsCells()) range.ExpandToCells(0, 0, g->GetRowCount(), g->GetColCount());
  const CGXCellRange panes[4] = {CGXCellRange(0, 0, fr, fc), CGXCellRange(0, nLeft, fr, nLastCol),
                                 CGXCellRange(nTop, 0, nLastRow, fc), CGXCellRange(nTop, nLeft, nLastRow, nLastCol)};
  CGXCellRange parts[4];
  BOOL has[4];
  for (int i = 0; i < 4; ++i)
    // a pane whose last row (column) lies before its first is empty
    has[i] = panes[i].top <= nLastRow && panes[i].left <= nLastCol && parts[i].IntersectRange(range, panes[i]);
  BOOL changed = FALSE;
  for (int i = 0; i < 4; ++i)
    if (has[i]) changed |= g->EvalMergeCells(parts[i], bNoLock, pWiden, bUseLookup);
  for (int i = 0; i < 4; ++i)
    if (has[i]) changed |= g->EvalFloatCells(parts[i], bNoLock, pWiden, bUseLookup);
  return changed;
}
