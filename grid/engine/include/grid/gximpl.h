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

#include <vector>

class CGXGridCore;
class CGXControl;
struct DrawStruct;
class CGXLongOperation;
struct CGXFindReplaceState;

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
  // n moved past the hidden rows (columns, !bRows) towards nLimit (upwards
  // when nLimit is before n): the first row from n on that is not hidden,
  // nLimit when every row up to it is.  This one steps row by row; an
  // implementation that keeps its hidden rows in order passes them in blocks.
  virtual DWORD PastHidden(CGXGridCore* pGrid, BOOL bRows, DWORD n, DWORD nLimit);
  // The hidden rows (columns) in ascending order when the implementation
  // keeps them so, else null (then only PastHidden passes them).
  virtual const std::vector<DWORD>* HiddenInOrder(CGXGridCore*, BOOL) { return nullptr; }
  // Hidden rows (columns) in nFrom..nTo.
  virtual DWORD GetHiddenRowCount(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  virtual DWORD GetHiddenColCount(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  // Structure changes: nCount visible rows enter at nRow; nFrom..nTo leave.
  virtual void InsertRows(CGXGridCore* pGrid, DWORD nRow, DWORD nCount) = 0;
  virtual void RemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  virtual void InsertCols(CGXGridCore* pGrid, DWORD nCol, DWORD nCount) = 0;
  virtual void RemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) = 0;
  // Each row (column) of nFrom..nTo takes its own flag (what undo gives back).
  virtual BOOL HideRowsEach(CGXGridCore*, DWORD, DWORD, const BOOL*, UINT, int) { return FALSE; }
  virtual BOOL HideColsEach(CGXGridCore*, DWORD, DWORD, const BOOL*, UINT, int) { return FALSE; }
  // The flags of rows (columns) nFrom..nTo move with them to nDest.
  virtual void MoveRows(CGXGridCore*, DWORD, DWORD, DWORD) {}
  virtual void MoveCols(CGXGridCore*, DWORD, DWORD, DWORD) {}
};

// Resizing rows and columns by dragging a header border.
class CGXAbstractGridUserResizeCellsImp : public CGXImplementation {
 public:
  // The mouse: a press on a border (hit codes 1 and 7 a column's, 2 and 8 a
  // row's) starts a drag, TRUE when the press was taken; a move or the
  // release while a drag is tracked goes on with it (TRUE), else FALSE.
  virtual BOOL OnMouseMove(CGXGridCore*, CPoint, UINT) { return FALSE; }
  virtual BOOL OnLButtonDown(CGXGridCore*, CPoint, UINT, int&, DWORD&, DWORD&) { return FALSE; }
  virtual BOOL OnLButtonUp(CGXGridCore*, CPoint, UINT) { return FALSE; }
  // nMode: 1 a row, 2 a column; size: the new size measured from the
  // row's top (the column's left) edge, cy for a row, cx for a column.
  virtual BOOL OnStartTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nMode) = 0;
  virtual void OnMoveTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nMode, CSize& size) = 0;
  virtual void OnEndTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nMode, CSize& size) = 0;
  virtual void OnCancelTrackingResize(CGXGridCore* pGrid) = 0;
  // A double click on a border (nHitState 1 a column's, 2 a row's); TRUE when taken.
  virtual BOOL OnLButtonDblClk(CGXGridCore*, int, DWORD, DWORD) { return FALSE; }
};

// Covered cells: blocks of cells shown as their top-left cell.
class CGXAbstractGridCoveredCellsImp : public CGXImplementation {
 public:
  virtual BOOL SetCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, DWORD nToRow, DWORD nToCol, UINT flags,
                                     int ctCmd) = 0;
  // The block that contains the cell, or null.
  virtual CGXCellRange* GetCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range) = 0;
  // The store layer: 1 when the covered-range list changed.
  virtual BOOL StoreCoveredCellsRowCol(CGXGridCore*, DWORD, DWORD, DWORD, DWORD, BOOL) { return FALSE; }
  virtual BOOL UpdateCoveredCellsRowCol(CGXGridCore*, DWORD, DWORD, DWORD, DWORD, UINT, BOOL) { return FALSE; }
  // Widens the range by every covered block it touches.
  virtual void ExpandRangeByCoveredCells(CGXGridCore*, CGXCellRange&) {}
  // Before rows (columns) nFrom..nTo go: blocks that start inside are
  // uncovered and blocks that end inside are shortened (one undo step).
  virtual BOOL OnRemoveRows(CGXGridCore*, DWORD, DWORD, UINT*, int) { return FALSE; }
  virtual BOOL OnRemoveCols(CGXGridCore*, DWORD, DWORD, UINT*, int) { return FALSE; }
};

// Update hints between the views of one parameter object.  The sending
// half packs an Update-layer operation's arguments into a hint record for
// the other views; the receiving half runs the same operation there without
// sending anything back.
class CGXAbstractGridUpdateHintImp : public CGXImplementation {
 public:
  // the receiving half: the hint record of another view's grid
  virtual int OnGridUpdate(CGXGridCore* pGrid, CObject* pHint) = 0;
  virtual void HintUpdateReadOnly(CGXGridCore* pGrid, BOOL bOldReadOnly) = 0;
  virtual void HintSetCurrentCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, UINT flags) = 0;
  // TRUE when every other view's transfer succeeded
  virtual BOOL HintTransferCurrentCell(CGXGridCore* pGrid, BOOL bStore, UINT flags) = 0;
  // the count of rows (columns) changed from nRow (nCol) on
  virtual void HintUpdateChangedRowCount(CGXGridCore* pGrid, DWORD nRow, UINT flags) = 0;
  virtual void HintUpdateChangedColCount(CGXGridCore* pGrid, DWORD nCol, UINT flags) = 0;
  // the frozen and header counts before the change
  virtual void HintUpdateFrozenCols(CGXGridCore* pGrid, DWORD nOldFrozen, DWORD nOldHeader, UINT flags) = 0;
  virtual void HintUpdateFrozenRows(CGXGridCore* pGrid, DWORD nOldFrozen, DWORD nOldHeader, UINT flags) = 0;
  virtual void HintSetTopRow(CGXGridCore* pGrid, DWORD nRow, UINT flags) = 0;
  virtual void HintSetLeftCol(CGXGridCore* pGrid, DWORD nCol, UINT flags) = 0;
  virtual void HintUpdateInsertRows(CGXGridCore* pGrid, DWORD nRow, DWORD nCount, UINT flags) = 0;
  virtual void HintUpdateInsertCols(CGXGridCore* pGrid, DWORD nCol, DWORD nCount, UINT flags) = 0;
  virtual void HintRedrawRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                UINT flags) = 0;
  virtual void HintRedraw(CGXGridCore* pGrid, UINT flags) = 0;
  virtual void HintRefreshViews(CGXGridCore* pGrid, CString* pErrorStr) = 0;
  // the new name is in the shared parameter object already
  virtual void HintSheetNameChanged(CGXGridCore* pGrid, int nTab) = 0;
  // after the sender scrolled: the pane sharing its rows (columns) follows
  virtual void HintDoScroll(CGXGridCore* pGrid, int direction, DWORD nCount) = 0;
  virtual void HintUpdateSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXRangeList* pOld) = 0;
  virtual void HintLockExcelLikeFrame(CGXGridCore* pGrid, BOOL bLock) = 0;
  virtual void HintPrepareChangeSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom,
                                          DWORD nRight) = 0;
  virtual void HintDoneChangeSelection(CGXGridCore* pGrid) = 0;
  // pOld: the sizes shown before, or null; valid only during the call
  virtual void HintUpdateChangedRowHeights(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) = 0;
  virtual void HintUpdateChangedColWidths(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) = 0;
  virtual void HintStoreZoom(CGXGridCore* pGrid, int nZoom) = 0;
  virtual void HintUpdateZoom(CGXGridCore* pGrid, int nOldZoom, UINT flags) = 0;
  virtual void HintUpdateStyleRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXStyle* pStyle, int mt,
                                    int nType, UINT flags) = 0;
  virtual void HintUpdateStylesMap(CGXGridCore* pGrid, UINT flags) = 0;
  virtual void HintUpdateProperties(CGXGridCore* pGrid, UINT flags) = 0;
  virtual void HintUpdateBaseStyle(CGXGridCore* pGrid, WORD nId, UINT flags) = 0;
  virtual void HintUpdateCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                            UINT flags) = 0;
  virtual void HintUpdateFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                      UINT flags) = 0;
  virtual void HintUpdateMergedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                     UINT flags) = 0;
  virtual void HintUpdateMoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags) = 0;
  virtual void HintUpdateMoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags) = 0;
  // pOld: the sizes the removed rows (columns) had, or null
  virtual void HintUpdateRemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) = 0;
  virtual void HintUpdateRemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) = 0;
  virtual void HintUpdateMoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) = 0;
  virtual void HintUpdateMoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) = 0;
};

// Interfaces of the further per-grid features.  The engine keeps their
// pointers; their operations belong to the features.
class CGXAbstractGridPrintImp : public CGXImplementation {
 public:
  virtual void OnBeginPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) = 0;
  virtual void OnPrint(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) = 0;
  virtual void OnEndPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) = 0;
  // the header and footer of the page (CGXGridCore::OnPrintHeaderAndFooter):
  // the tokens take the document's title (none without a document) and the
  // parameter object's sheet name; its styles table completes the cells
  virtual void PrintHeaderFooter(CGXProperties*, CDC*, CPrintInfo*, CDocument*, CGXGridParam*) {}
  // the height of the header's or footer's lines, the lines drawn into a
  // rectangle, and the "$" tokens of one line replaced by their values
  virtual int CalcHeaderFooterHeight(CGXProperties*, CDC*, CGXData&, CGXStylesMap*) { return 0; }
  virtual void DrawHeaderFooter(CGXProperties*, CDC*, CPrintInfo*, const CRect&, CGXData&, CGXStylesMap*) {}
  virtual CString SubstTokens(CGXProperties*, const CString&) { return CString(); }
  // the value of token nToken; a token's "{...}" argument is taken off rest
  virtual CString GetTokenValue(CGXProperties*, int nToken, CString& rest) { return CString(); }
  virtual CString GetTokenArgs(CGXProperties*, CString& rest) { return CString(); }
};
// The rows (columns) being sorted: item i's key texts, and its numbers for
// the keys compared as numbers or dates, at i * nKeys; sorting puts the
// items' starting positions (0: the range's first) into their new order.
// While it sorts, the sort looks for the user's abort through the long
// operation (when there is one); an abort ends it with bAborted set and the
// order left unspecified.
struct CGXSortKeyItems {
  size_t nKeys = 0;
  const CGXSortInfoArray* pKeys = nullptr;
  std::vector<int> types;  // per key: 0 numbers, 1 texts, 2 dates
  std::vector<CString> texts;
  std::vector<double> values;
  std::vector<DWORD> order;
  CGXLongOperation* pOperation = nullptr;
  BOOL bAborted = FALSE;
};
class CGXAbstractGridSortImp : public CGXImplementation {
 public:
  // the key texts of one row (column): one per key into pTexts
  virtual BOOL GetSortKeysRows(CGXGridCore* pGrid, DWORD nRow, CGXSortInfoArray& keys, CString* pTexts) = 0;
  virtual BOOL GetSortKeysCols(CGXGridCore* pGrid, DWORD nCol, CGXSortInfoArray& keys, CString* pTexts) = 0;
  // orders the items stably by their keys
  virtual void SortKeyArray(CGXGridCore* pGrid, CGXSortKeyItems& items) = 0;
  virtual BOOL SortRows(CGXGridCore* pGrid, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) = 0;
  // the data object puts the range's rows (columns) in the new order (for
  // each new position the old one); FALSE without a data object
  virtual BOOL StoreMoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order);
  virtual BOOL StoreMoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order);
  // After the data moved: the current cell reloaded, the grid redrawn with
  // the flags (unless redrawing is locked) and, with bCreateHint, the other
  // views told.
  virtual void UpdateMoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags, BOOL bCreateHint) = 0;
  virtual void UpdateMoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags, BOOL bCreateHint) = 0;
  virtual BOOL SortCols(CGXGridCore* pGrid, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) = 0;
  // order[i]: the row (column, from the range's first) that goes to place i
  virtual BOOL MoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                            int ctCmd) = 0;
  virtual BOOL MoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                            int ctCmd) = 0;
  // A double click on a header sorts by it (when the parameter object allows).
  virtual BOOL OnLButtonDblClkRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) = 0;
};
// The simpler way of painting the cell area (the parameter object's
// old-drawing flag chooses it; FALSE: the core paints itself), and the
// background around and behind the cells.
class CGXAbstractGridOldDrawingImp : public CGXImplementation {
 public:
  virtual BOOL DrawGridArea(CGXGridCore* pGrid, CDC* pDC, DrawStruct& ds) = 0;
  virtual void EraseBackground(CGXGridCore* pGrid, DrawStruct& ds) = 0;
};
// Spanned cells (covered, merged, floating): the painting hands every cell
// to it first; it claims the cells of a block and draws the block once in
// the rectangle of the whole block.  Before a part of the grid is painted
// or redrawn, the merged and then the floating areas of its frozen and
// scrolling panes are worked out.
class CGXAbstractDrawSpannedCellsImp : public CGXImplementation {
 public:
  // 1 when the cell (display indices i, j of the pass) belongs to a block
  virtual BOOL ComputeCellFlags(CGXGridCore* pGrid, DrawStruct& ds, DWORD i, DWORD j) = 0;
  // 1 when the cell was handled here (drawn, or not to be drawn at all)
  virtual BOOL DrawCell(CGXGridCore* pGrid, DrawStruct& ds, DWORD i, DWORD j) = 0;
  // 1 when any merged or floated area changed; pWiden (may be null) grows
  // by the changed areas
  virtual BOOL OnDrawSpannedCells(CGXGridCore* pGrid, const CGXCellRange& range, DWORD nFrozenRows, DWORD nFrozenCols,
                                  DWORD nTopRow, DWORD nLeftCol, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock,
                                  CGXCellRange* pWiden, BOOL bUseLookup) = 0;
};
class CGXDrawSpannedCellsImp : public CGXAbstractDrawSpannedCellsImp {
 public:
  BOOL ComputeCellFlags(CGXGridCore* pGrid, DrawStruct& ds, DWORD i, DWORD j) override;
  BOOL DrawCell(CGXGridCore* pGrid, DrawStruct& ds, DWORD i, DWORD j) override;
  BOOL OnDrawSpannedCells(CGXGridCore* pGrid, const CGXCellRange& range, DWORD nFrozenRows, DWORD nFrozenCols,
                          DWORD nTopRow, DWORD nLeftCol, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock,
                          CGXCellRange* pWiden, BOOL bUseLookup) override;
};
// Floating cells: a text too wide for its cell runs on over the cells to its
// right, which then form a floated area (one row high) starting at it.
// Areas live in the parameter object's float span-cell pool (the print pool
// while printing); mode 1 works them out when needed (the delayed-range pool
// says which cells are pending), mode 2 whenever a part is drawn.
class CGXAbstractGridFloatCellsImp : public CGXImplementation {
 public:
  // a new mode drops the pools (mode 1 starts with every cell pending)
  virtual void SetFloatCellsMode(CGXGridCore* pGrid, WORD wMode, BOOL bRedraw) = 0;
  // the cells of the range are pending (mode 1); nMaxCol: clamp every pending
  // range's columns (GX_INVALID: no limit)
  virtual void DelayFloatCells(CGXGridCore* pGrid, const CGXCellRange& range, DWORD nMaxCol) = 0;
  // works out the areas of the range; 1 when any changed (pWiden, may be
  // null, grows by them); bNoLock: leave redrawing unlocked meanwhile;
  // bUseLookup: styles from the core's composed-style cache
  virtual BOOL EvalFloatCells(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                              BOOL bUseLookup) = 0;
  // the area the cell lies in, or null
  virtual CGXCellRange* GetFloatedCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range) = 0;
  // the static cell's answer: bFloating 1 does its text float (not rotated,
  // not empty), 0 may a text flow into it (empty)
  virtual BOOL CanFloatText(CGXGridCore* pGrid, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style,
                            BOOL bFloating) = 0;
  // bFloating 1: does the cell's text float; 0: may a text flow into it
  virtual BOOL CanFloatCell(CGXGridCore* pGrid, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style,
                            BOOL bFloating) = 0;
  // records the area (the single cell removes it) and redraws it
  virtual BOOL SetFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                               UINT flags) = 0;
  virtual BOOL UpdateFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                  BOOL bCreateHint) = 0;
  // the range grown by every floated area it touches
  virtual void ExpandRangeByFloatedCells(CGXGridCore* pGrid, CGXCellRange& range) = 0;
};
// Merged cells: neighbours that show the same drawn as one area, along a row
// or down a column.  Areas live in two span-cell pools of the parameter
// object (horizontal, vertical); the mode word's bits 0-1 choose lazy (1,
// through the delayed-range pool) or immediate (2) evaluation.
class CGXAbstractGridMergeCellsImp : public CGXImplementation {
 public:
  virtual void SetMergeCellsMode(CGXGridCore* pGrid, WORD wMode, BOOL bRedraw) = 0;
  // nMaxRow, nMaxCol: clamp the pending ranges (GX_INVALID: no limit)
  virtual void DelayMergeCells(CGXGridCore* pGrid, const CGXCellRange& range, DWORD nMaxRow, DWORD nMaxCol) = 0;
  virtual BOOL EvalMergeCells(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                              BOOL bUseLookup) = 0;
  // The merged area of the cell (direction 0 along the row, 1 down the
  // column, -1 either), or null.
  virtual CGXCellRange* GetMergedCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range,
                                             int nDirection) = 0;
  virtual BOOL CanMergeCell(CGXGridCore* pGrid, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style,
                            int nDirection) = 0;
  // the two cells show the same
  virtual BOOL CanMergeCells(CGXGridCore* pGrid, const CGXStyle& a, const CGXStyle& b) = 0;
  virtual BOOL SetMergedCells(CGXGridCore* pGrid, int nDirection, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                              UINT flags) = 0;
  virtual BOOL UpdateMergedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                 BOOL bCreateHint) = 0;
  virtual void ExpandRangeByMergedCells(CGXGridCore* pGrid, CGXCellRange& range) = 0;
};
class CGXAbstractCalcSizeImp : public CGXImplementation {
 public:
  virtual CSize CalcSize(CGXGridCore* pGrid, CGXControl* pControl, CDC* pDC, DWORD nRow, DWORD nCol,
                         const CGXStyle& style, const CGXStyle* pStandardStyle, BOOL bVert) = 0;
};
// Fitting rows and columns to what their cells need.
class CGXAbstractGridResizeToFitImp : public CGXImplementation {
 public:
  // bBlocks: covered, merged and floating blocks count (at their last row
  // or column); flags 0x8: only enlarge.
  virtual BOOL ResizeRowHeightsToFit(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bBlocks, UINT flags) = 0;
  virtual BOOL ResizeColWidthsToFit(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bBlocks, UINT flags) = 0;
};
class CFindReplaceDialog;
class CGXAbstractGridFindReplaceImp : public CGXImplementation {
 public:
  virtual void OnShowFindReplaceDialog(CGXGridCore* pGrid, BOOL bFindOnly) = 0;
  // a notification of the find/replace dialog
  virtual void OnFindReplace(CGXGridCore* pGrid, CFindReplaceDialog* pDialog) = 0;
  virtual BOOL OnFindNext(CGXGridCore* pGrid, LPCTSTR pszText, BOOL bNext, BOOL bCase) = 0;
  virtual void OnReplaceSel(CGXGridCore* pGrid, LPCTSTR pszText, BOOL bNext, BOOL bCase, LPCTSTR pszReplace) = 0;
  virtual void OnReplaceAll(CGXGridCore* pGrid, LPCTSTR pszText, LPCTSTR pszReplace, BOOL bCase) = 0;
  // What a cell's control asks for its cell (its own text as the control
  // shows it): whether the text holds the search text (the current cell
  // only with bCurrent; with bSelect the cell becomes current), and every
  // occurrence replaced and stored.
  virtual BOOL FindTextInCell(CGXGridCore*, CGXControl*, const CGXFindReplaceState&, DWORD, DWORD, BOOL, BOOL) {
    return FALSE;
  }
  virtual BOOL ReplaceAllInCell(CGXGridCore*, CGXControl*, const CGXFindReplaceState&, DWORD, DWORD) { return FALSE; }
  virtual BOOL FindNextText(CGXGridCore* pGrid, BOOL bSelect) = 0;
  virtual BOOL FindTextFrom(CGXGridCore* pGrid, DWORD& nRow, DWORD nCol, BOOL bSelect) = 0;
};
// The selection frame: a thick frame around the last selected range with
// the fill handle at a corner (when the parameter object's spreadsheet-style
// option is on).
class CGXAbstractGridExcelLikeFrameImp : public CGXImplementation {
 public:
  // Repaints the old frame away (erase) and shows the frame of the range
  // (none: no frame); the paint passes draw it (pDC may be null).
  virtual void UpdateExcelLikeFrame(CGXGridCore* pGrid, CDC* pDC, BOOL bErase, const CGXCellRange* pRange) = 0;
  // Takes the handle of a shown frame of whole rows or columns off the
  // screen; any other frame stays as it is.
  virtual void HideExcelLikeFrame(CGXGridCore* pGrid) = 0;
  virtual BOOL LockExcelLikeFrame(CGXGridCore* pGrid, BOOL bLock) = 0;
  // Draws the frame of a range (inverted strips) in every pane it reaches,
  // the handle at the corner nHandle names (or the handle alone).
  virtual void DrawExcelLikeFrame(CGXGridCore* pGrid, CDC* pDC, const CGXCellRange& range, int nHandle,
                                  BOOL bHandleOnly) = 0;
  // GX_FILLHANDLEHIT when the point lies on the fill handle, else 0.
  virtual int HitTestFrame(CGXGridCore* pGrid, CPoint pt) = 0;
  // The frame's strips in one pane (rectFrame measured in it, bTop and
  // bLeft whether its top and left edges lie in it, nHandle the handle's
  // corner); the result of the last inversion.  Nothing here.
  virtual BOOL DrawFramePiece(CGXGridCore*, CDC*, const CRect& /*rectPane*/, const CRect& /*rectFrame*/, BOOL /*bTop*/,
                              BOOL /*bLeft*/, int /*nHandle*/, BOOL /*bHandleOnly*/) {
    return FALSE;
  }
};
// Drag fill: the fill handle dragged repeats the source cells.
class CGXAbstractGridExcelLikeFillImp : public CGXImplementation {
 public:
  // nHitState: what the press hit (the fill handle).
  virtual BOOL OnLButtonDown(CGXGridCore* pGrid, CPoint pt, UINT flags, int nHitState, DWORD nRow, DWORD nCol) = 0;
  virtual void OnMouseMove(CGXGridCore* pGrid, CPoint pt, UINT flags, DWORD nRow, DWORD nCol) = 0;
  virtual void OnLButtonUp(CGXGridCore* pGrid, CPoint pt, UINT flags) = 0;
  // Takes the dotted frame off the screen and forgets its range (the next
  // mouse move shows it again).
  virtual void HideFillFrame(CGXGridCore* pGrid) = 0;
  // Takes the old frame off the screen (bErase) and/or shows the frame of
  // the range (bDraw).
  virtual void DrawFillFrame(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bErase, BOOL bDraw) = 0;
  virtual void FillCells(CGXGridCore* pGrid, const CGXCellRange& source, const CGXCellRange& target) = 0;
  // Selects the range a fill has filled.  Nothing here.
  virtual void SelectFilledRange(CGXGridCore*, const CGXCellRange&) {}
  // Draws the dotted frame of the fill target in a paint pass.
  virtual void PaintFillFrame(CGXGridCore* pGrid, CDC* pDC) = 0;
};
// Dragging selected whole rows (columns) by their headers to another place.
class CGXAbstractGridUserDragSelectRangeImp : public CGXImplementation {
 public:
  // TRUE when the press starts a drag (then the moves and the release come here)
  virtual BOOL OnLButtonDown(CGXGridCore* pGrid, CPoint pt, UINT flags, int ht, DWORD nRow, DWORD nCol) = 0;
  virtual BOOL OnMouseMove(CGXGridCore* pGrid, CPoint pt, UINT flags) = 0;
  virtual BOOL OnLButtonUp(CGXGridCore* pGrid, CPoint pt, UINT flags) = 0;
  virtual BOOL BeginSelectionDrag(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) = 0;
  virtual BOOL MoveSelectionDrag(CGXGridCore* pGrid, DWORD nPrevRow, DWORD nPrevCol, DWORD nRow, DWORD nCol) = 0;
  virtual BOOL DropSelectionDrag(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nRow, DWORD nCol) = 0;
  virtual BOOL CancelSelectionDrag(CGXGridCore* pGrid) = 0;
};
// Moving a block of whole rows (columns) nFrom..nTo so that it starts at
// nDest: the undoable operation, the store layer and the screen update.
class CGXAbstractGridMoveRowsColsImp : public CGXImplementation {
 public:
  virtual BOOL StoreMoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed) = 0;
  virtual void UpdateMoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags,
                              BOOL bCreateHint) = 0;
  virtual BOOL StoreMoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed) = 0;
  virtual void UpdateMoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags,
                              BOOL bCreateHint) = 0;
  virtual BOOL MoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd) = 0;
  virtual BOOL MoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd) = 0;
};
// The repaint after rows (columns) were inserted or removed: the rows shown
// stay where the change lies above them, the rest scrolls where it can and
// only the strips that changed are repainted.
class CGXAbstractGridOptimizedUpdateImp : public CGXImplementation {
 public:
  virtual void OnInsertRows(CGXGridCore* pGrid, DWORD& nRow, DWORD& nCount, UINT& flags) = 0;
  virtual void OnInsertCols(CGXGridCore* pGrid, DWORD& nCol, DWORD& nCount, UINT& flags) = 0;
  // pOld: the removed rows' former heights (nFrom..nTo), or null
  virtual void OnRemoveRows(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT flags) = 0;
  virtual void OnRemoveCols(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT flags) = 0;
  // pOld: the rows' former heights (nFrom..nTo), or null; nTo 0 means nFrom
  virtual void OnChangedRowHeights(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT& flags) = 0;
  virtual void OnChangedColWidths(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT& flags) = 0;
};
class CGXAbstractGridMarkEditHeaderImp : public CGXImplementation {
 public:
  // redraws the headers of a cell: which 0 both, 1 the column header, 2 the row header
  virtual void MarkEditHeader(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int which, UINT flags) = 0;
  // whether a header cell (its style) is drawn marked
  virtual BOOL GetMarkHeaderState(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CGXStyle& style) = 0;
  // the same asked by a header cell of its grid
  BOOL IsHeaderMarked(CGXControl* pHeader, DWORD nRow, DWORD nCol, const CGXStyle& style);
};
// Freezing the selected whole columns (rows): moved to the front and frozen,
// and moved back when unfrozen.
class CGXAbstractGridFreezeMenuHelperImp : public CGXImplementation {
 public:
  virtual BOOL CanFreezeCols(CGXGridCore* pGrid) = 0;
  virtual BOOL CanUnfreezeCols(CGXGridCore* pGrid) = 0;
  virtual void FreezeCols(CGXGridCore* pGrid) = 0;
  virtual void UnfreezeCols(CGXGridCore* pGrid) = 0;
  virtual BOOL CanFreezeRows(CGXGridCore* pGrid) = 0;
  virtual BOOL CanUnfreezeRows(CGXGridCore* pGrid) = 0;
  virtual void FreezeRows(CGXGridCore* pGrid) = 0;
  virtual void UnfreezeRows(CGXGridCore* pGrid) = 0;
};
// Copying and moving a block of cells inside the grid (styles and values).
class CGXAbstractGridDirectCopyMoveCellsImp : public CGXImplementation {
 public:
  virtual BOOL CopyCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol, UINT flags) = 0;
  virtual BOOL StoreCopyCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol) = 0;
  virtual BOOL MoveCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol,
                               CObject* pUndoInfo, UINT flags, int ctCmd) = 0;
  virtual BOOL StoreMoveCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol,
                                    CObject** ppUndoInfo, BOOL bCreateUndo, int ctCmd) = 0;
};
class CGXAbstractGridRangeNameImp : public CGXImplementation {};
class CGXAbstractGridExtensionAImp : public CGXImplementation {};
class CGXAbstractGridExtensionBImp : public CGXImplementation {};

// The selection: presses, drags and releases, Shift and Ctrl, the keyboard
// extension and the program's select/deselect.  The extension state (anchor,
// range being extended) lives in the core.
class CGXAbstractGridUserSelectRangeImp : public CGXImplementation {
 public:
  virtual BOOL MoveCurrentCellEx(CGXGridCore* pGrid, int direction, DWORD nCell) = 0;
  virtual void OnLButtonDown(CGXGridCore* pGrid, CPoint& pt, UINT& flags, int& ht, DWORD& nRow, DWORD& nCol) = 0;
  virtual BOOL OnMouseMove(CGXGridCore* pGrid, CPoint& pt, UINT& flags, DWORD& nRow, DWORD& nCol) = 0;
  virtual void OnLButtonUp(CGXGridCore* pGrid, CPoint& pt, UINT& flags) = 0;
  virtual void SelectRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bSelect, BOOL bUpdate) = 0;
  virtual BOOL StoreSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bSelect) = 0;
  virtual void UpdateSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXRangeList* pOld,
                                 BOOL bHint) = 0;
  virtual void SetSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) = 0;
  virtual void PrepareChangeSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom,
                                      DWORD nRight, BOOL bHint) = 0;
  virtual void DoneChangeSelection(CGXGridCore* pGrid, BOOL bHint) = 0;
  virtual BOOL OnLButtonClickedRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, UINT flags, CPoint pt) = 0;
};

// Undo and redo: creates the inverse commands and runs the two lists of the
// parameter object (newest command at the head).
class CGXCommand;
class CGXAbstractCommandFactory : public CGXImplementation {
 public:
  virtual CGXCommand* CreateBlockCmd(LPCTSTR pszDescription) = 0;
  // heights and widths in pixels; -1: the row had no height of its own
  virtual CGXCommand* CreateSetRowHeightCmd(DWORD nFrom, DWORD nTo, const int* pHeights) = 0;
  virtual CGXCommand* CreateSetColWidthCmd(DWORD nFrom, DWORD nTo, const int* pWidths) = 0;
  virtual CGXCommand* CreateHideRowsCmd(DWORD nFrom, DWORD nTo, const BOOL* pHidden) = 0;
  virtual CGXCommand* CreateHideColsCmd(DWORD nFrom, DWORD nTo, const BOOL* pHidden) = 0;
  virtual CGXCommand* CreateSetDefaultRowHeightCmd(int nHeight) = 0;
  virtual CGXCommand* CreateSetDefaultColWidthCmd(int nWidth) = 0;
  virtual CGXCommand* CreateSetCoveredCellsCmd(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) = 0;
  // takes the array and its styles (row by row, null where none was stored)
  virtual CGXCommand* CreateSetStyleRangeCmd(const CGXCellRange& range, int nType, CObArray* pStyles) = 0;
  virtual CGXCommand* CreateSetFrozenRowsCmd(DWORD nFrozen, DWORD nHeader) = 0;
  virtual CGXCommand* CreateSetFrozenColsCmd(DWORD nFrozen, DWORD nHeader) = 0;
  // the order that puts the moved rows (columns) back, and the command type
  // of the move that is being recorded
  virtual CGXCommand* CreateMoveDataRowsCmd(const CGXCellRange& range, const CDWordArray& order, int nType = 0) = 0;
  virtual CGXCommand* CreateMoveDataColsCmd(const CGXCellRange& range, const CDWordArray& order, int nType = 0) = 0;
  virtual CGXCommand* CreateMoveRowsCmd(DWORD nFrom, DWORD nTo, DWORD nDest) = 0;
  virtual CGXCommand* CreateMoveColsCmd(DWORD nFrom, DWORD nTo, DWORD nDest) = 0;
  virtual CGXCommand* CreateRemoveRowsCmd(DWORD nFrom, DWORD nTo) = 0;
  virtual CGXCommand* CreateRemoveColsCmd(DWORD nFrom, DWORD nTo) = 0;
  // takes the arrays (heights in pixels; cell styles count x columns, row by
  // row, null where none; one more element may follow: the formula engine's
  // undo information); the hidden flags (copied, may be null) come back too
  virtual CGXCommand* CreateInsertRowsCmd(DWORD nRow, DWORD nCount, DWORD* pHeights, CObArray* pCellStyles,
                                          CObArray* pRowStyles, DWORD nColCount, const BOOL* pHidden = nullptr) = 0;
  virtual CGXCommand* CreateInsertColsCmd(DWORD nCol, DWORD nCount, DWORD* pWidths, CObArray* pCellStyles,
                                          CObArray* pColStyles, DWORD nRowCount, const BOOL* pHidden = nullptr) = 0;
  // takes the undo information of the move
  virtual CGXCommand* CreateMoveCellsCmd(const CGXCellRange& range, DWORD nRow, DWORD nCol, CObject* pUndoInfo) = 0;
  // copies of the former styles table, properties or base style
  virtual CGXCommand* CreateChangeStylesMapCmd(const CGXStylesMap& former) = 0;
  virtual CGXCommand* CreateChangePropertiesCmd(const CGXProperties& former) = 0;
  virtual CGXCommand* CreateChangeBaseStyleCmd(WORD nId, const CGXStyle& former, const CString& name) = 0;
  // a range name defined (bSet) or deleted, and a deleted one with what it
  // held (none here: no factory records range names)
  virtual CGXCommand* CreateSetRangeNameCmd(LPCTSTR, BOOL, const CGXCellRange&) { return nullptr; }
  virtual CGXCommand* CreateDeleteRangeNameCmd(LPCTSTR, const CGXCellRange&, CObject* pObject) {
    delete pObject;
    return nullptr;
  }
  // The stored styles of the rows nFrom.. (nCount of them, nColCount columns
  // from column 0) and their row styles, before they are removed; FALSE
  // cancels the removal.  Too much to keep asks whether to go on without.
  virtual BOOL CollectRemoveRowsData(CGXGridCore* pGrid, DWORD nFrom, DWORD nCount, DWORD nColCount,
                                     CObArray*& pCellStyles, CObArray*& pRowStyles, CGXLongOperation* pOp) = 0;
  virtual BOOL CollectRemoveColsData(CGXGridCore* pGrid, DWORD nFrom, DWORD nCount, DWORD nRowCount,
                                     CObArray*& pCellStyles, CObArray*& pColStyles, CGXLongOperation* pOp) = 0;
  // The data object's own undo information (a formula engine's): recording
  // on or off (the previous mode), the information collected so far taken
  // away, information given back, and what was collected thrown away.
  // Without a data object: 0 and nothing.
  virtual BOOL SetEngineUndoMode(CGXGridCore* pGrid, BOOL bRecord) = 0;
  virtual CObject* TakeEngineUndoInfo(CGXGridCore* pGrid) = 0;
  virtual BOOL ApplyEngineUndoInfo(CGXGridCore* pGrid, CObject* pInfo, BOOL bCreateUndo, BOOL bOnlyRecalc) = 0;
  virtual void DiscardEngineUndoInfo(CGXGridCore* pGrid) = 0;
  virtual BOOL ExecuteCommand(CGXCommand* pCmd, CGXGridCore* pGrid, int ctCmd) = 0;
  virtual void AddCommand(CGXGridCore* pGrid, CGXCommand* pCmd, int ctCmd) = 0;
  virtual void RemoveCommand(CGXGridCore* pGrid, int ctCmd) = 0;
  virtual BOOL Undo(CGXGridCore* pGrid) = 0;
  virtual BOOL Redo(CGXGridCore* pGrid) = 0;
  virtual void BeginTrans(CGXGridCore* pGrid, LPCTSTR pszDescription) = 0;
  virtual void CommitTrans(CGXGridCore* pGrid) = 0;
  virtual void Rollback(CGXGridCore* pGrid) = 0;
  virtual BOOL SetCurrentCellAfterCommand(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, BOOL bSet) = 0;
  virtual BOOL OnUpdateEditUndo(CGXGridCore* pGrid, CCmdUI* pCmdUI) = 0;
  virtual BOOL OnUpdateEditRedo(CGXGridCore* pGrid, CCmdUI* pCmdUI) = 0;
};

// Clearing cells: values through the cells' controls, or whole styles.
class CGXAbstractGridClearCellsImp : public CGXImplementation {
 public:
  virtual BOOL CanClear(CGXGridCore* pGrid) = 0;
  virtual BOOL Clear(CGXGridCore* pGrid, BOOL bStyleOnly) = 0;
  virtual BOOL ClearCellsRangeList(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bStyleOnly) = 0;
  // As clearing the range; clearing whole styles of whole rows (columns,
  // the table) also removes the styles of those rows (columns, the table).
  virtual BOOL ClearRangeContents(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bStyleOnly) = 0;
};

// Cells as separated text and as an archive of styles.
class CGXAbstractGridTextDataExchangeImp : public CGXImplementation {
 public:
  virtual BOOL CopyTextRangeList(CGXGridCore* pGrid, CFile& file, const CGXRangeList& list) = 0;
  virtual CString GetCellCopyText(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) = 0;
  virtual BOOL PasteTextFromBuffer(CGXGridCore* pGrid, const BYTE* psz, size_t size, const CGXCellRange& range) = 0;
  virtual BOOL PasteTextRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CString& s, UINT flags,
                               const CGXStyle* pStyle) = 0;
  virtual BOOL GetTextDimensions(CGXGridCore* pGrid, const BYTE* psz, size_t size, DWORD& nLines, DWORD& nFields) = 0;
};
class CGXAbstractGridStyleDataExchangeImp : public CGXImplementation {
 public:
  virtual BOOL CopyCellsToArchive(CGXGridCore* pGrid, CArchive& ar, const CGXRangeList& list, BOOL bComposed) = 0;
  virtual BOOL GetCopyStyleRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXStyle& style, BOOL bComposed) = 0;
  virtual BOOL PasteCellsFromArchive(CGXGridCore* pGrid, CArchive& ar, const CGXCellRange& range, BOOL bNoConfirm) = 0;
};

// Cut, copy and paste through the clipboard.
class CGXAbstractGridCutPasteImp : public CGXImplementation {
 public:
  virtual BOOL CanCopy(CGXGridCore* pGrid) = 0;
  virtual BOOL Copy(CGXGridCore* pGrid) = 0;
  virtual BOOL CopyRangeList(CGXGridCore* pGrid, const CGXRangeList& list) = 0;
  virtual BOOL CopyTextToClipboard(CGXGridCore* pGrid, const CGXRangeList& list) = 0;
  virtual BOOL CopyCellsToClipboard(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bComposed) = 0;
  virtual BOOL CanCut(CGXGridCore* pGrid) = 0;
  virtual BOOL Cut(CGXGridCore* pGrid) = 0;
  virtual BOOL CutRangeList(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bStyleOnly) = 0;
  virtual BOOL CanPaste(CGXGridCore* pGrid) = 0;
  virtual BOOL HasClipboardStyles(CGXGridCore* pGrid) = 0;
  virtual BOOL Paste(CGXGridCore* pGrid) = 0;
  virtual BOOL PasteCutCells(CGXGridCore* pGrid, const CGXCellRange& range) = 0;
  virtual BOOL PasteCellsFromClipboard(CGXGridCore* pGrid, const CGXCellRange& range) = 0;
  virtual BOOL ConfirmPaste(CGXGridCore* pGrid) = 0;
};

// The long-operation front end's implementation (status line, pump, abort).
class CGXAbstractLongOperationImp : public CGXImplementation {
 public:
  virtual void Start(CGXLongOperation* pOp) = 0;
  virtual void End(CGXLongOperation* pOp) = 0;
  // Releases the current level's text when the level owns a copy of it.
  virtual void FreeStatusText() = 0;
  // The operation's and its level's status text (nothing while the status is
  // frozen); bCopy: the level owns a copy of it.
  virtual void SetStatusText(CGXLongOperation* pOp, LPCTSTR pszText, BOOL bCopy) = 0;
  // As DoMessages, and Esc asks whether to abort.
  virtual BOOL DoMessagesCheckAbort(CGXLongOperation* pOp, BOOL& bAbort) = 0;
  // The periodic update once the wait delay has passed; 1 when one was made.
  virtual BOOL DoMessages(CGXLongOperation* pOp) = 0;
  virtual void PumpMessages(CGXLongOperation*) {}
};
