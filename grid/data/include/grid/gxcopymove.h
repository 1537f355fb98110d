// Copying and moving blocks of cell styles inside a data store, and the
// styles a move overwrote (kept so that the move back restores them).
#pragma once

#include <grid/gxdata.h>
#include <grid/gximps.h>

// The styles a move overwrote, each with its cell; the move back puts them
// back and empties the list.
class CGXDataUndoMoveCellsInfo : public CObject {
  DECLARE_DYNAMIC(CGXDataUndoMoveCellsInfo)
 public:
  struct Record {
    Record* pNext = nullptr;
    DWORD nRow = 0, nCol = 0;
    CGXStyle* pStyle = nullptr;  // owned
  };
  CGXDataUndoMoveCellsInfo() = default;
  CGXDataUndoMoveCellsInfo(const CGXDataUndoMoveCellsInfo&) = delete;
  CGXDataUndoMoveCellsInfo& operator=(const CGXDataUndoMoveCellsInfo&) = delete;
  ~CGXDataUndoMoveCellsInfo() override { Empty(); }
  void Empty();
  Record* m_pHead = nullptr;  // the newest record first
};

// Whether a block of cells (its corners in order) and the block of its size
// at (nRow, nCol) both lie within nRows x nCols.  Only such a move can be
// moved back whole, and only such a copy lands whole: a cell beyond the
// counts is one no user sees and no undo brings back.
bool GXBlockFits(const CGXCellRange& range, DWORD nRow, DWORD nCol, DWORD nRows, DWORD nCols);

class CGXDataCopyMoveCellsImp : public CGXAbstractDataCopyMoveCellsImp {
 public:
  // The destination block (nRow, nCol) of the source's size takes copies of
  // the source's styles; cells without one are cleared.  Overlapping blocks
  // give what a copy to a separate place would give; cells that would land
  // beyond the store's rows or columns are left out.
  BOOL CopyCells(CGXData* pData, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, DWORD nUnused, DWORD nRow,
                 DWORD nCol) override;
  // The source's styles go to the block at (nRow, nCol); what stood there is
  // kept in the undo information with bKeep (else deleted), and the records
  // of undo information passed in are put back.  Refused (FALSE, nothing
  // changed) when the block or its destination reaches beyond the rows or
  // columns (GXBlockFits).
  BOOL MoveCells(CGXData* pData, const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo,
                 BOOL bKeep) override;
};
