// The grid's optional features as the implementation objects that the
// control factory creates for each grid (and once for the application).
// A grid whose pointer to one of them is null takes the feature's absent
// path in the core.
#pragma once

#include <grid/gxcommand.h>
#include <grid/gxcore.h>

// Creates every per-grid feature this library holds for the grid (those it
// has already are kept).
void GXEnableGridFeatures(CGXGridCore* pGrid);
// The application-wide implementations (the covered-cell pool).
void GXEnableAppGridFeatures();

// One at a time, as the core's Enable operations do.
void GXEnableUserSelectRange(CGXGridCore* pGrid);
void GXEnableCoveredCells(CGXGridCore* pGrid);
void GXEnableUndoRedo(CGXGridCore* pGrid);
void GXEnableClearCells(CGXGridCore* pGrid);
void GXEnableCutPaste(CGXGridCore* pGrid);
void GXEnableTextDataExchange(CGXGridCore* pGrid);
void GXEnableStyleDataExchange(CGXGridCore* pGrid);
void GXEnableUserResize(CGXGridCore* pGrid);

// ---- the selection ----
class CGXGridUserSelectRangeImp : public CGXAbstractGridUserSelectRangeImp {
 public:
  BOOL MoveCurrentCellEx(CGXGridCore* pGrid, int direction, DWORD nCell) override;
  void OnLButtonDown(CGXGridCore* pGrid, CPoint& pt, UINT& flags, int& ht, DWORD& nRow, DWORD& nCol) override;
  BOOL OnMouseMove(CGXGridCore* pGrid, CPoint& pt, UINT& flags, DWORD& nRow, DWORD& nCol) override;
  void OnLButtonUp(CGXGridCore* pGrid, CPoint& pt, UINT& flags) override;
  void SelectRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bSelect, BOOL bUpdate) override;
  BOOL StoreSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bSelect) override;
  void UpdateSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXRangeList* pOld,
                         BOOL bHint) override;
  void SetSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) override;
  void PrepareChangeSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom,
                              DWORD nRight, BOOL bHint) override;
  void DoneChangeSelection(CGXGridCore* pGrid, BOOL bHint) override;
  BOOL OnLButtonClickedRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, UINT flags, CPoint pt) override;
};

// ---- covered cells ----
// Every cell of a covered block maps to the list entry of its block.
class CGXCoveredCellPool : public CObject {
 public:
  POSITION GetCoveredCellsRowCol(DWORD nRow, DWORD nCol) const;
  // Records (pos) or clears (null) the block; 1 when anything changed.
  BOOL SetCoveredCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, POSITION pos);
  // Whether a cell of the block belongs to a block other than pos.
  BOOL Overlaps(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, POSITION pos) const;
  void Rebuild(const CGXRangeList& list);

 private:
  std::vector<std::vector<POSITION>> m_rows;
};
class CGXCoveredCellPoolImp : public CGXAbstractCoveredCellPoolImp {
 public:
  CObject* CreateCoveredCellPool() override { return new CGXCoveredCellPool; }
  void RebuildCoveredCellPool(CObject* pPool, const CGXRangeList& covered) override;
};
class CGXGridCoveredCellsImp : public CGXAbstractGridCoveredCellsImp {
 public:
  BOOL SetCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, DWORD nToRow, DWORD nToCol, UINT flags,
                             int ctCmd) override;
  CGXCellRange* GetCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range) override;
  BOOL StoreCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                               BOOL bSet) override;
  BOOL UpdateCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                UINT flags, BOOL bHint) override;
  void ExpandRangeByCoveredCells(CGXGridCore* pGrid, CGXCellRange& range) override;
  BOOL OnRemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd) override;
  BOOL OnRemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd) override;
};
