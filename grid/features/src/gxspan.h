// What working out merged and floating areas shares: the pools of the
// parameter object, one direction's span of a cell, the style a cell is
// judged by, the redraw lock held meanwhile and ranges grown by areas.
#pragma once

#include <grid/gxfeatures.h>
#include <grid/gxpools.h>

namespace gxspan {

constexpr DWORD kNoSpan = CGXSpanCellPool::kNoSpan;

// The pool in the slot, made (empty) when missing.
CGXSpanCellPool* SpanPool(CObject*& slot);
// The delayed-range pool in the slot; one made here has every cell from
// (nFirst, nFirst) on pending (nothing is known of them yet).
CGXDelayedRangePool* DelayedPool(CGXGridCore* pGrid, CObject*& slot, DWORD nFirst);
// Marks the cells pending; a pool of many scattered ranges marks the whole
// table from (nFirst, nFirst) instead, so that marking stays cheap.
void AddPending(CGXGridCore* pGrid, CGXDelayedRangePool* pPool, const CGXCellRange& cells, DWORD nFirst);
// The horizontal (bVert: vertical) span of a cell; FALSE when it has none
// (a span of one cell is none).
BOOL SpanOf(CGXSpanCellPool* pPool, DWORD nRow, DWORD nCol, BOOL bVert, DWORD& first, DWORD& last);
// The same within the grid's rows and columns (a cell beyond them has none).
BOOL SpanWithin(CGXGridCore* pGrid, CGXSpanCellPool* pPool, DWORD nRow, DWORD nCol, BOOL bVert, DWORD& first,
                DWORD& last);
// A range as cells from (nTop, nLeft) within the counts; FALSE when empty.
BOOL CellsWithin(CGXGridCore* pGrid, const CGXCellRange& in, DWORD nTop, DWORD nLeft, CGXCellRange& out);
// Calls fn(row, first, last) for the pending cells of each row of the range
// (marking them worked out); FALSE when none are pending.
template <class Fn>
BOOL ForPending(CGXDelayedRangePool* pPool, const CGXCellRange& range, Fn fn) {
  if (ULONGLONG(range.bottom) - range.top > 0x100000) return FALSE;  // more than any drawing shows
  CDWordArray first, last;
  if (!pPool->GetPendingColSpans(range, first, last)) return FALSE;
  for (INT_PTR i = 0; i < first.GetSize(); ++i)
    if (first[i] != kNoSpan && last[i] >= first[i]) fn(range.top + DWORD(i), first[i], last[i]);
  return TRUE;
}

// Works out the cells of the range row by row (pPending: only the cells
// that pool holds pending), hidden rows and columns skipped unless bAll;
// the row's cached styles go back after each row.  1 when fn(row, col)
// reported a change.
template <class Fn>
BOOL EvalCells(CGXGridCore* pGrid, const CGXCellRange& cells, CGXDelayedRangePool* pPending, GridStyleCache& cache,
               BOOL bAll, Fn fn) {
  cache.SetFirstCol(cells.left);
  BOOL result = FALSE;
  auto row = [&](DWORD r, DWORD first, DWORD last) {
    if (!bAll && pGrid->IsRowHidden(r)) return;
    for (ULONGLONG c = first; c <= last; ++c)
      if (bAll || !pGrid->IsColHidden(DWORD(c))) result |= fn(r, DWORD(c));
    cache.FreeStyles(pGrid);
  };
  if (pPending) {
    ForPending(pPending, cells, row);
  } else {
    cache.Reserve(cells.right - cache.GetFirstCol() + 1);
    for (ULONGLONG r = cells.top; r <= cells.bottom; ++r) row(DWORD(r), cells.left, cells.right);
  }
  return result;
}

// Redrawing is locked in the parameter object while areas are worked out
// (unless bNoLock): the areas changed are drawn by whoever asked.
class RedrawLock {
 public:
  RedrawLock(CGXGridParam* pParam, BOOL bNoLock) : m_p(bNoLock ? nullptr : pParam) {
    if (m_p) m_old = m_p->m_bLockRedraw, m_p->m_bLockRedraw = TRUE;
  }
  ~RedrawLock() {
    if (m_p) m_p->m_bLockRedraw = m_old;
  }
  RedrawLock(const RedrawLock&) = delete;
  RedrawLock& operator=(const RedrawLock&) = delete;

 private:
  CGXGridParam* m_p;
  BOOL m_old = FALSE;
};

// The composed style of a cell as an evaluation judges it: from the row's
// style cache, from the core's composed-style lookup, or composed anew and
// kept in the cache (bCompose); a column the cache does not keep gets a
// style of its own, handed back to the grid when this goes.
class CellStyle {
 public:
  CellStyle(CGXGridCore* pGrid, GridStyleCache& cache, DWORD nRow, DWORD nCol, BOOL bCompose);
  ~CellStyle();
  CellStyle(const CellStyle&) = delete;
  CellStyle& operator=(const CellStyle&) = delete;
  const CGXStyle& Get() const { return *m_p; }
  CGXControl* Control() const;

 private:
  CGXGridCore* m_pGrid;
  const CGXStyle* m_p = nullptr;
  CGXStyle* m_pOwn = nullptr;
};

// Grows a cell range by the areas (lookup(row, col, range) unions them in)
// until none reaches out of it.  An area that reaches out holds a cell on
// the range's edge, so only the edges are looked at.
template <class Lookup>
void WidenByAreas(CGXCellRange& range, Lookup lookup) {
  constexpr ULONGLONG kMaxEdge = 1 << 20;
  if (!range.IsValid() || !range.IsCells() || range.top > range.bottom || range.left > range.right) return;
  for (int pass = 0; pass < 64; ++pass) {
    const CGXCellRange before = range;
    if (ULONGLONG(before.bottom - before.top) + (before.right - before.left) > kMaxEdge) return;
    for (ULONGLONG r = before.top; r <= before.bottom; ++r) {
      lookup(DWORD(r), before.left, range);
      if (before.right != before.left) lookup(DWORD(r), before.right, range);
    }
    for (ULONGLONG c = ULONGLONG(before.left) + 1; c < before.right; ++c) {
      lookup(before.top, DWORD(c), range);
      if (before.bottom != before.top) lookup(before.bottom, DWORD(c), range);
    }
    if (range == before) return;
  }
}

// The range to widen grows by (nTop, nLeft)..(nBottom, nRight); one not
// yet valid starts as the cell (nRow, nCol).
void Widen(CGXCellRange* pWiden, DWORD nRow, DWORD nCol, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight);

}  // namespace gxspan
