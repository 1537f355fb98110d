// Feature implementations of a grid: each optional behaviour is an object
// behind one of these interfaces, installed into a pointer of the grid core
// (per grid) or of the library state (application-wide).  A null pointer is
// an absent feature: the core's delegating operation does nothing and
// answers its fixed default.  Implementations keep no state of their own;
// what they change lives in the core and the parameter object.
#pragma once

#include <grid/gxparam.h>
#include <platform/framework.h>
#include <platform/printing.h>

class CGXGridCore;
class CGXControl;
class CGXLongOperation;

// Common base: the owner deletes its implementations through this.
class CGXImplementation {
 public:
  virtual ~CGXImplementation() = default;
};

// Hiding rows and columns.  The counts let scrolling subtract hidden rows
// from a page without visiting every row.
class CGXAbstractGridHideCellsImp : public CGXImplementation {
 public:
  virtual BOOL HideRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) = 0;
  virtual BOOL HideCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) = 0;
  virtual BOOL IsRowHidden(CGXGridCore* pGrid, DWORD nRow) = 0;
  virtual BOOL IsColHidden(CGXGridCore* pGrid, DWORD nCol) = 0;
  virtual BOOL StoreHideRow(CGXGridCore* pGrid, DWORD nRow, BOOL bHide) = 0;
  virtual BOOL StoreHideCol(CGXGridCore* pGrid, DWORD nCol, BOOL bHide) = 0;
  // Hidden rows (columns) in nFrom..nTo.
  virtual DWORD GetHiddenRowCount(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  virtual DWORD GetHiddenColCount(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  // Structure changes: nCount visible rows enter at nRow; nFrom..nTo leave.
  virtual void InsertRows(CGXGridCore* pGrid, DWORD nRow, DWORD nCount) = 0;
  virtual void RemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  virtual void InsertCols(CGXGridCore* pGrid, DWORD nCol, DWORD nCount) = 0;
  virtual void RemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
};

// Resizing rows and columns by dragging a header border.
class CGXAbstractGridUserResizeCellsImp : public CGXImplementation {
 public:
  // nHitState: 1 column border, 2 row border; the row or column to resize.
  virtual BOOL OnStartTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nHitState, CPoint pt) = 0;
  virtual void OnMoveTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nHitState, CPoint pt) = 0;
  virtual void OnEndTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nHitState, CPoint pt) = 0;
  virtual void OnCancelTrackingResize(CGXGridCore* pGrid) = 0;
};

// Covered cells: blocks of cells shown as their top-left cell.
class CGXAbstractGridCoveredCellsImp : public CGXImplementation {
 public:
  virtual BOOL SetCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, DWORD nToRow, DWORD nToCol,
                                     UINT flags, int ctCmd) = 0;
  // The block that contains the cell, or null.
  virtual CGXCellRange* GetCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range) = 0;
};

// Update hints between the views of one parameter object.
class CGXAbstractGridUpdateHintImp : public CGXImplementation {
 public:
  virtual void HintScroll(CGXGridCore* pGrid, int direction, DWORD nCount) = 0;
};

// Interfaces of the further per-grid features.  The engine keeps their
// pointers; their operations belong to the features.
class CGXAbstractGridPrintImp : public CGXImplementation {
 public:
  virtual void OnBeginPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) = 0;
  virtual void OnPrint(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) = 0;
  virtual void OnEndPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) = 0;
};
class CGXAbstractGridSortImp : public CGXImplementation {};
class CGXAbstractGridOldDrawingImp : public CGXImplementation {};
class CGXAbstractDrawSpannedCellsImp : public CGXImplementation {};
class CGXAbstractGridFloatCellsImp : public CGXImplementation {};
class CGXAbstractGridMergeCellsImp : public CGXImplementation {};
class CGXAbstractCommandFactory : public CGXImplementation {};
class CGXAbstractCalcSizeImp : public CGXImplementation {
 public:
  virtual CSize CalcSize(CGXGridCore* pGrid, CGXControl* pControl, CDC* pDC, DWORD nRow, DWORD nCol,
                         const CGXStyle& style, const CGXStyle* pStandardStyle, BOOL bVert) = 0;
};
class CGXAbstractGridResizeToFitImp : public CGXImplementation {};
class CGXAbstractGridFindReplaceImp : public CGXImplementation {};
class CGXAbstractGridUserSelectRangeImp : public CGXImplementation {};
class CGXAbstractGridExcelLikeFrameImp : public CGXImplementation {};
class CGXAbstractGridExcelLikeFillImp : public CGXImplementation {};
class CGXAbstractGridUserDragSelectRangeImp : public CGXImplementation {};
class CGXAbstractGridMoveRowsColsImp : public CGXImplementation {};
class CGXAbstractGridOptimizedUpdateImp : public CGXImplementation {};
class CGXAbstractGridMarkEditHeaderImp : public CGXImplementation {};
class CGXAbstractGridFreezeMenuHelperImp : public CGXImplementation {};
class CGXAbstractGridDirectCopyMoveCellsImp : public CGXImplementation {};
class CGXAbstractGridTextDataExchangeImp : public CGXImplementation {};
class CGXAbstractGridStyleDataExchangeImp : public CGXImplementation {};
class CGXAbstractGridCutPasteImp : public CGXImplementation {};
class CGXAbstractGridClearCellsImp : public CGXImplementation {};
class CGXAbstractGridRangeNameImp : public CGXImplementation {};
class CGXAbstractGridExtensionAImp : public CGXImplementation {};
class CGXAbstractGridExtensionBImp : public CGXImplementation {};

// The long-operation front end's implementation (status line, pump, abort).
class CGXAbstractLongOperationImp : public CGXImplementation {
 public:
  virtual void Start(CGXLongOperation* pOp) = 0;
  virtual void Stop(CGXLongOperation* pOp) = 0;
  virtual BOOL DoMessages(CGXLongOperation* pOp, BOOL& bCanceled) = 0;
};
