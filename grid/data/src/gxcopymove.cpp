// Copying and moving blocks of cell styles inside a data store.
//
// Both operations work on the stored styles only (the cells that hold one),
// so a block of whole rows costs what its stored cells cost.  Every slot a
// style will land in is reserved before anything changes: a refused block
// (coordinates beyond the limit, no memory) leaves the store as it was.
#include <grid/gxcopymove.h>

#include <algorithm>
#include <memory>
#include <vector>

IMPLEMENT_DYNAMIC(CGXDataUndoMoveCellsInfo, CObject)

void CGXDataUndoMoveCellsInfo::Empty() {
  while (m_pHead) {
    Record* r = m_pHead;
    m_pHead = r->pNext;
    delete r->pStyle;
    delete r;
  }
}

namespace {

struct Placed {
  DWORD nRow, nCol;
  CGXStyle* pStyle;
};

// The stored cells of the block, clipped to what the store's arrays hold.
template <class F>
void ForStoredCells(CGXData* d, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, F f) {
  const CGXStylePtrArrayPtrArray& rows = d->CellStyles();
  if (nTop > nBottom || nLeft > nRight || INT_PTR(nTop) >= rows.GetSize()) return;
  INT_PTR lastRow = std::min<INT_PTR>(INT_PTR(nBottom), rows.GetSize() - 1);
  for (INT_PTR r = INT_PTR(nTop); r <= lastRow; ++r) {
    CGXStylePtrArray* row = rows.GetRow(r);
    if (!row || INT_PTR(nLeft) >= row->GetSize()) continue;
    INT_PTR lastCol = std::min<INT_PTR>(INT_PTR(nRight), row->GetSize() - 1);
    for (INT_PTR c = INT_PTR(nLeft); c <= lastCol; ++c)
      if (CGXStyle* s = row->GetStyle(c)) f(DWORD(r), DWORD(c), s);
  }
}

// The block (nRow, nCol) of the source's size, or false when it would reach
// beyond the coordinates a store may hold.
bool Destination(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, DWORD nRow, DWORD nCol, DWORD& nToBottom,
                 DWORD& nToRight) {
  if (nTop > nBottom || nLeft > nRight) return false;
  ULONGLONG b = ULONGLONG(nRow) + (nBottom - nTop), r = ULONGLONG(nCol) + (nRight - nLeft);
  if (b >= GX_MAX_COORD || r >= GX_MAX_COORD) return false;
  nToBottom = DWORD(b);
  nToRight = DWORD(r);
  return true;
}

void DeleteAll(std::vector<Placed>& v) {
  for (Placed& p : v) delete p.pStyle;
  v.clear();
}

}  // namespace

bool GXBlockFits(const CGXCellRange& range, DWORD nRow, DWORD nCol, DWORD nRows, DWORD nCols) {
  if (range.top > range.bottom || range.left > range.right) return false;
  const ULONGLONG bottom = ULONGLONG(nRow) + (range.bottom - range.top);
  const ULONGLONG right = ULONGLONG(nCol) + (range.right - range.left);
  return range.bottom <= nRows && range.right <= nCols && bottom <= nRows && right <= nCols;
}

BOOL CGXDataCopyMoveCellsImp::CopyCells(CGXData* d, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, DWORD,
                                        DWORD nRow, DWORD nCol) {
  DWORD nToBottom, nToRight;
  if (!d || !Destination(nTop, nLeft, nBottom, nRight, nRow, nCol, nToBottom, nToRight)) return FALSE;
  // copies of the source first, so that an overlapping destination never
  // reads a cell it has already written
  // cells that would land beyond the rows and columns there are stay uncopied
  std::vector<Placed> copies;
  try {
    ForStoredCells(d, nTop, nLeft, nBottom, nRight, [&](DWORD r, DWORD c, CGXStyle* s) {
      DWORD toRow = r - nTop + nRow, toCol = c - nLeft + nCol;
      if (toRow > d->GetRowCount() || toCol > d->GetColCount()) return;
      copies.push_back({toRow, toCol, nullptr});
      copies.back().pStyle = s->Clone();
    });
  } catch (...) {
    DeleteAll(copies);
    throw;
  }
  for (const Placed& p : copies)
    if (!d->ReserveCell(p.nRow, p.nCol)) {
      DeleteAll(copies);
      return FALSE;
    }
  std::vector<Placed> cleared;
  ForStoredCells(d, nRow, nCol, nToBottom, nToRight, [&](DWORD r, DWORD c, CGXStyle*) {
    cleared.push_back({r, c, nullptr});
  });
  for (const Placed& p : cleared) delete d->DetachCellStyle(p.nRow, p.nCol);
  for (Placed& p : copies) d->AttachCellStyle(p.nRow, p.nCol, p.pStyle);
  return TRUE;
}

BOOL CGXDataCopyMoveCellsImp::MoveCells(CGXData* d, const CGXCellRange& range, DWORD nRow, DWORD nCol,
                                        CObject*& pUndoInfo, BOOL bKeep) {
  DWORD nToBottom, nToRight;
  if (!d || !Destination(range.top, range.left, range.bottom, range.right, nRow, nCol, nToBottom, nToRight))
    return FALSE;
  // a move never drops cells beyond the rows and columns there are
  if (!GXBlockFits(range, nRow, nCol, d->GetRowCount(), d->GetColCount())) return FALSE;
  auto* info = DYNAMIC_DOWNCAST(CGXDataUndoMoveCellsInfo, pUndoInfo);
  std::vector<Placed> moved;
  ForStoredCells(d, range.top, range.left, range.bottom, range.right, [&](DWORD r, DWORD c, CGXStyle*) {
    moved.push_back({r - range.top + nRow, c - range.left + nCol, nullptr});
  });
  for (const Placed& p : moved)
    if (!d->ReserveCell(p.nRow, p.nCol)) return FALSE;
  for (auto* rec = info ? info->m_pHead : nullptr; rec; rec = rec->pNext)
    if (!d->ReserveCell(rec->nRow, rec->nCol)) return FALSE;

  // 1. the source's styles leave their cells
  size_t i = 0;
  ForStoredCells(d, range.top, range.left, range.bottom, range.right,
                 [&](DWORD r, DWORD c, CGXStyle*) { moved[i++].pStyle = d->DetachCellStyle(r, c); });
  // 2. what stands in the destination is kept or deleted
  auto keep = std::make_unique<CGXDataUndoMoveCellsInfo>();
  std::vector<Placed> overwritten;
  ForStoredCells(d, nRow, nCol, nToBottom, nToRight, [&](DWORD r, DWORD c, CGXStyle*) {
    overwritten.push_back({r, c, nullptr});
  });
  for (const Placed& p : overwritten) {
    CGXStyle* s = d->DetachCellStyle(p.nRow, p.nCol);
    if (!bKeep) {
      delete s;
      continue;
    }
    auto* rec = new CGXDataUndoMoveCellsInfo::Record;
    rec->nRow = p.nRow;
    rec->nCol = p.nCol;
    rec->pStyle = s;
    rec->pNext = keep->m_pHead;
    keep->m_pHead = rec;
  }
  // 3. the source's styles take their new cells
  for (Placed& p : moved) d->AttachCellStyle(p.nRow, p.nCol, p.pStyle);
  // 4. what an earlier move overwrote comes back
  if (info) {
    for (auto* rec = info->m_pHead; rec; rec = rec->pNext) {
      d->AttachCellStyle(rec->nRow, rec->nCol, rec->pStyle);
      rec->pStyle = nullptr;
    }
    info->Empty();
  }
  // 5. the overwritten styles go back to the caller
  if (bKeep) {
    if (!info) {
      delete pUndoInfo;  // information of another kind is replaced, not leaked
      info = new CGXDataUndoMoveCellsInfo;
      pUndoInfo = info;
    }
    info->m_pHead = keep->m_pHead;
    keep->m_pHead = nullptr;
  }
  return TRUE;
}

CGXAbstractDataCopyMoveCellsImp* GXNewDataCopyMoveCellsImp() { return new CGXDataCopyMoveCellsImp; }
