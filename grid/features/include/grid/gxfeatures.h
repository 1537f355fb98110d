// The grid's optional features as the implementation objects that the
// control factory creates for each grid (and once for the application).
// A grid whose pointer to one of them is null takes the feature's absent
// path in the core.
#pragma once

#include <grid/gxcommand.h>
#include <grid/gxcore.h>
#include <grid/gxfindstate.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// Creates every per-grid feature this library holds for the grid (those it
// has already are kept).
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
void GXEnableHideCells(CGXGridCore* pGrid);
void GXEnableSorting(CGXGridCore* pGrid);
void GXEnablePrinting(CGXGridCore* pGrid);

// ---- the selection ----
class CGXGridUserSelectRangeImp : public CGXAbstractGridUserSelectRangeImp {
 public:
  BOOL MoveCurrentCellEx(CGXGridCore* pGrid, int direction, DWORD nCell) override;
  void OnLButtonDown(CGXGridCore* pGrid, CPoint& pt, UINT& flags, int& ht, DWORD& nRow, DWORD& nCol) override;
  BOOL OnMouseMove(CGXGridCore* pGrid, CPoint& pt, UINT& flags, DWORD& nRow, DWORD& nCol) override;
  void OnLButtonUp(CGXGridCore* pGrid, CPoint& pt, UINT& flags) override;
  void SelectRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bSelect, BOOL bUpdate) override;
  BOOL StoreSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bSelect) override;
  void UpdateSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXRangeList* pOld, BOOL bHint) override;
  void SetSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight) override;
  void PrepareChangeSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                              BOOL bHint) override;
  void DoneChangeSelection(CGXGridCore* pGrid, BOOL bHint) override;
  BOOL OnLButtonClickedRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, UINT flags, CPoint pt) override;
};

// Draws text in lines through the drawing object's DrawTextLines (so that a
// program's own drawing object draws it), the clip rectangle being the
// rectangle when none is given.  Returns 0.
int DrawTextInLines(CDC* pDC, LPCTSTR pszText, int nCount, const CRect& rect, UINT nFormat, LPCRECT pClip = nullptr);

// ---- covered cells ----
// Every cell of a covered block maps to the list entry of its block.
class CGXCoveredCellPool : public CObject {
 public:
  POSITION GetCoveredCellsRowCol(DWORD nRow, DWORD nCol) const;
  // Records (pos) or clears (null) the block; 1 when anything changed.
  BOOL SetCoveredCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, POSITION pos);
  // Whether a cell of the block belongs to a block other than pos.
  BOOL Overlaps(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, POSITION pos) const;
  // Whether the pool can map every cell of the block (blocks too large for
  // memory are refused).
  static BOOL CanHold(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight);
  void Rebuild(const CGXRangeList& list);

 private:
  // only rows with covered cells have an entry: a block far down the grid
  // costs what its own rows cost
  std::map<DWORD, std::vector<POSITION>> m_rows;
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
  BOOL UpdateCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                BOOL bHint) override;
  void ExpandRangeByCoveredCells(CGXGridCore* pGrid, CGXCellRange& range) override;
  BOOL OnRemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd) override;
  BOOL OnRemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd) override;
};

// ---- clearing ----
class CGXGridClearCellsImp : public CGXAbstractGridClearCellsImp {
 public:
  BOOL CanClear(CGXGridCore* pGrid) override;
  BOOL Clear(CGXGridCore* pGrid, BOOL bStyleOnly) override;
  BOOL ClearCellsRangeList(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bStyleOnly) override;
  // The row (column) styles removed are those of the cleared rows (columns).
  BOOL ClearRangeContents(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bStyleOnly) override;
};

// ---- text and style exchange, the clipboard ----
class CGXGridTextDataExchangeImp : public CGXAbstractGridTextDataExchangeImp {
 public:
  BOOL CopyTextRangeList(CGXGridCore* pGrid, CFile& file, const CGXRangeList& list) override;
  CString GetCellCopyText(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) override;
  // Pasted text is split whole before anything is stored; a paste that
  // fails (too large, a cell refusing its text) changes nothing.
  BOOL PasteTextFromBuffer(CGXGridCore* pGrid, const BYTE* psz, size_t size, const CGXCellRange& range) override;
  BOOL PasteTextRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, const CString& s, UINT flags,
                       const CGXStyle* pStyle) override;
  BOOL GetTextDimensions(CGXGridCore* pGrid, const BYTE* psz, size_t size, DWORD& nLines, DWORD& nFields) override;

 private:
  CGXStyle m_scratch;  // the cell being copied or pasted
};
class CGXGridStyleDataExchangeImp : public CGXAbstractGridStyleDataExchangeImp {
 public:
  BOOL CopyCellsToArchive(CGXGridCore* pGrid, CArchive& ar, const CGXRangeList& list, BOOL bComposed) override;
  BOOL GetCopyStyleRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXStyle& style, BOOL bComposed) override;
  // A block whose rows x columns disagree with its styles, or that holds
  // anything but styles, is refused before the grid changes.
  BOOL PasteCellsFromArchive(CGXGridCore* pGrid, CArchive& ar, const CGXCellRange& range, BOOL bNoConfirm) override;
};
class CGXGridCutPasteImp : public CGXAbstractGridCutPasteImp {
 public:
  BOOL CanCopy(CGXGridCore* pGrid) override;
  BOOL Copy(CGXGridCore* pGrid) override;
  BOOL CopyRangeList(CGXGridCore* pGrid, const CGXRangeList& list) override;
  BOOL CopyTextToClipboard(CGXGridCore* pGrid, const CGXRangeList& list) override;
  BOOL CopyCellsToClipboard(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bComposed) override;
  BOOL CanCut(CGXGridCore* pGrid) override;
  BOOL Cut(CGXGridCore* pGrid) override;
  BOOL CutRangeList(CGXGridCore* pGrid, const CGXRangeList& list, BOOL bStyleOnly) override;
  BOOL CanPaste(CGXGridCore* pGrid) override;
  BOOL HasClipboardStyles(CGXGridCore* pGrid) override;
  BOOL Paste(CGXGridCore* pGrid) override;
  BOOL PasteCutCells(CGXGridCore* pGrid, const CGXCellRange& range) override;
  BOOL PasteCellsFromClipboard(CGXGridCore* pGrid, const CGXCellRange& range) override;
  BOOL ConfirmPaste(CGXGridCore* pGrid) override;
};

// ---- hiding rows and columns ----
// The hidden bits live in the parameter object (CByteArray64 of gxcoll.h).
class CGXGridHideCellsImp : public CGXAbstractGridHideCellsImp {
 public:
  BOOL HideRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) override;
  BOOL HideCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, BOOL bHide, UINT flags, int ctCmd) override;
  BOOL HideRowsEach(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const BOOL* pHide, UINT flags, int ctCmd) override;
  BOOL HideColsEach(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const BOOL* pHide, UINT flags, int ctCmd) override;
  BOOL IsRowHidden(CGXGridCore* pGrid, DWORD nRow) override;
  BOOL IsColHidden(CGXGridCore* pGrid, DWORD nCol) override;
  BOOL StoreHideRow(CGXGridCore* pGrid, DWORD nRow, BOOL bHide) override;
  BOOL StoreHideCol(CGXGridCore* pGrid, DWORD nCol, BOOL bHide) override;
  DWORD GetHiddenRowCount(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) override;
  DWORD GetHiddenColCount(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) override;
  DWORD PastHidden(CGXGridCore* pGrid, BOOL bRows, DWORD n, DWORD nLimit) override;
  const std::vector<DWORD>* HiddenInOrder(CGXGridCore* pGrid, BOOL bRows) override {
    return pGrid->GetParam() ? &Sorted(pGrid, bRows) : nullptr;
  }
  void InsertRows(CGXGridCore* pGrid, DWORD nRow, DWORD nCount) override;
  void RemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) override;
  void InsertCols(CGXGridCore* pGrid, DWORD nCol, DWORD nCount) override;
  void RemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo) override;
  void MoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest) override;
  void MoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest) override;

 private:
  struct Cache {
    std::vector<DWORD> list;  // hidden rows (columns), ascending
    const CGXGridParam* pParam = nullptr;
    ULONGLONG nGeneration = 0;  // of the parameter object's bits it was made from
    INT_PTR nBytes = -1;
    DWORD nCount = 0;  // the rows (columns) of the grid it was made for
    BOOL bValid = FALSE;
  };
  BOOL Hide(CGXGridCore* pGrid, BOOL bRows, DWORD nFrom, DWORD nTo, BOOL bHide, const BOOL* pFlags, UINT flags,
            int ctCmd);
  const std::vector<DWORD>& Sorted(CGXGridCore* pGrid, BOOL bRows);
  BOOL StoreHide(CGXGridCore* pGrid, BOOL bRows, DWORD n, BOOL bHide);
  void Invalidate(CGXGridCore* pGrid, BOOL bRows);
  Cache m_rows, m_cols;
};

// ---- resizing with the mouse ----
class CGXGridUserResizeCellsImp : public CGXAbstractGridUserResizeCellsImp {
 public:
  BOOL OnMouseMove(CGXGridCore* pGrid, CPoint pt, UINT flags) override;
  // The column (row) resize mode decides whether the border can be dragged.
  BOOL OnLButtonDown(CGXGridCore* pGrid, CPoint pt, UINT flags, int& ht, DWORD& nRow, DWORD& nCol) override;
  BOOL OnLButtonUp(CGXGridCore* pGrid, CPoint pt, UINT flags) override;
  BOOL OnStartTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nMode) override;
  void OnMoveTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nMode, CSize& size) override;
  void OnEndTrackingResize(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, int nMode, CSize& size) override;
  void OnCancelTrackingResize(CGXGridCore* pGrid) override;
  BOOL OnLButtonDblClk(CGXGridCore* pGrid, int nHitState, DWORD nRow, DWORD nCol) override;

 private:
  void MoveTo(CGXGridCore* pGrid, int size);
  void EndLine(CGXGridCore* pGrid);
  void Apply(CGXGridCore* pGrid, int n, UINT flags);
};

// ---- printing ----
class CGXPrintMeasures;
class CGXGridPrintImp : public CGXAbstractGridPrintImp {
 public:
  CGXGridPrintImp();
  ~CGXGridPrintImp() override;
  void OnBeginPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo) override;
  void PrintHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, CDocument* pDoc,
                         CGXGridParam* pParam) override;
  // the header's or footer's cells (1 to 10 down, 1 to 3 across), each
  // completed from its base style in the styles table (may be null)
  int CalcHeaderFooterHeight(CGXProperties* pProps, CDC* pDC, CGXData& data, CGXStylesMap* pStyles) override;
  void DrawHeaderFooter(CGXProperties* pProps, CDC* pDC, CPrintInfo* pInfo, const CRect& rect, CGXData& data,
                        CGXStylesMap* pStyles) override;
  // "$F" document, "$A" application, "$P" page, "$N" pages, "$D{format}"
  // today (known strftime conversions only), "$R" sheet; any case.
  CString SubstTokens(CGXProperties* pProps, const CString& text) override;
  CString GetTokenValue(CGXProperties* pProps, int nToken, CString& rest) override;
  CString GetTokenArgs(CGXProperties* pProps, CString& rest) override;

 private:
  // The page less its margins and less the room of header and footer lines
  // that need more than the margins leave.
  CRect PageRect(CGXGridCore* pGrid, CDC* pDC);
  // The page rectangle as page `page` of `pages` has it: its tokens set,
  // its header and footer taking their room (the last one worked out is
  // kept when every page's header and footer read alike).
  CRect PageRectOf(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo, UINT page, UINT pages);
  // The row breaks from `first` on, page row k (from k0) laid out with the
  // room of the shortest of its pages, numbered as `rowPages` page rows
  // and `pages` pages are.
  // With `worst` pages or more, every page row has the shortest room a
  // page numbered up to `worst` of `worst` pages can have.
  std::vector<DWORD> RowBreaks(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo, DWORD first, DWORD last, size_t k0,
                               UINT rowPages, UINT colPages, UINT pages, UINT worst, CGXLongOperation& op,
                               BOOL& stopped);
  // The row breaks of the page rows `kept` (the last entry the first row
  // to lay out) followed by those of the rows up to `last`, laid out until
  // the page numbers and count they show agree with the layout.
  std::vector<DWORD> LayRows(CGXGridCore* pGrid, CDC* pDC, CPrintInfo* pInfo, std::vector<DWORD> kept, DWORD last,
                             UINT colPages, CGXLongOperation& op, BOOL& stopped);
  // Page numbers.  Pages are numbered across then down or down then across;
  // when rows or columns are added while a job prints, the pages it has
  // passed keep their numbers (m_taken, page row and page column by number)
  // and every other page follows them in page order.
  UINT PageNumberOf(CGXProperties* pProps, UINT pr, UINT pc, UINT rowPages, UINT colPages) const;
  std::pair<UINT, UINT> PageAt(CGXProperties* pProps, UINT page, UINT rowPages, UINT colPages) const;
  void TakePages(CGXProperties* pProps, std::vector<std::pair<UINT, UINT>> taken);
  std::vector<std::pair<UINT, UINT>> m_taken;
  std::vector<std::pair<std::pair<UINT, UINT>, UINT>> m_takenInOrder;  // (order key, number), in page order
  // The token values of the page being printed.
  void SetPageTokens(CGXProperties* pProps, CPrintInfo* pInfo, CDocument* pDoc, CGXGridParam* pParam);
  void SetPageTokens(CGXProperties* pProps, CDocument* pDoc, CGXGridParam* pParam, UINT page, UINT pages, UINT minPage);
  CString m_tokens[6];        // the values of the page being printed
  BOOL m_bSelection = FALSE;  // the job prints the selection
  // The header's and footer's texts as page `page` of `pages` shows them.
  CString HeaderFooterTexts(CGXGridCore* pGrid, UINT page, UINT pages, UINT minPage);
  BOOL m_bSameRoom = FALSE;  // the header and footer take one room on every page
  BOOL m_bHaveRoom = FALSE;  // and that room is worked out:
  CRect m_room;
  // the header's and footer's cells measured from the pages' layout to the
  // job's end (m_pJobMeasures), used while the pages are laid out or a page
  // prints (m_pMeasures)
  class MeasuresScope;
  std::unique_ptr<CGXPrintMeasures> m_pJobMeasures;
  CGXPrintMeasures* m_pMeasures = nullptr;
};

// ---- sorting ----
class CGXGridSortImp : public CGXAbstractGridSortImp {
 public:
  BOOL SortRows(CGXGridCore* pGrid, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) override;
  BOOL SortCols(CGXGridCore* pGrid, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags) override;
  BOOL MoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                    int ctCmd) override;
  BOOL MoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                    int ctCmd) override;
  void UpdateMoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags, BOOL bCreateHint) override {
    UpdateMoveData(pGrid, TRUE, range, flags, bCreateHint);
  }
  void UpdateMoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags, BOOL bCreateHint) override {
    UpdateMoveData(pGrid, FALSE, range, flags, bCreateHint);
  }
  BOOL OnLButtonDblClkRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) override;
  BOOL GetSortKeysRows(CGXGridCore* pGrid, DWORD nRow, CGXSortInfoArray& keys, CString* pTexts) override;
  BOOL GetSortKeysCols(CGXGridCore* pGrid, DWORD nCol, CGXSortInfoArray& keys, CString* pTexts) override;
  void SortKeyArray(CGXGridCore* pGrid, CGXSortKeyItems& items) override;

 private:
  BOOL GetSortKeys(CGXGridCore* pGrid, BOOL bRows, DWORD nPos, CGXSortInfoArray& keys, CString* pTexts);
  BOOL Sort(CGXGridCore* pGrid, BOOL bRows, const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags);
  BOOL SortItems(CGXGridCore* pGrid, BOOL bRows, const CGXCellRange& moved, CGXSortInfoArray& keys, UINT flags,
                 CGXLongOperation& op, BOOL& bAborted);
  BOOL MoveData(CGXGridCore* pGrid, BOOL bRows, const CGXCellRange& range, const CDWordArray& order, UINT flags,
                int ctCmd);
  void UpdateMoveData(CGXGridCore* pGrid, BOOL bRows, const CGXCellRange& range, UINT flags, BOOL bCreateHint);
};

// ---- long operations ----
class CGXLongOperationImp : public CGXAbstractLongOperationImp {
 public:
  void Start(CGXLongOperation* pOp) override;
  void End(CGXLongOperation* pOp) override;
  void FreeStatusText() override;
  // The level keeps the text as its own (a copy) either way; bCopy says
  // whether FreeStatusText releases it.
  void SetStatusText(CGXLongOperation* pOp, LPCTSTR pszText, BOOL bCopy) override;
  BOOL DoMessages(CGXLongOperation* pOp) override;
  BOOL DoMessagesCheckAbort(CGXLongOperation* pOp, BOOL& bAbort) override;
  void PumpMessages(CGXLongOperation* pOp) override;
};

// ---- find and replace ----
class CGXGridFindReplaceImp : public CGXAbstractGridFindReplaceImp {
 public:
  ~CGXGridFindReplaceImp() override;
  void OnShowFindReplaceDialog(CGXGridCore* pGrid, BOOL bFindOnly) override;
  void OnFindReplace(CGXGridCore* pGrid, CFindReplaceDialog* pDialog) override;
  BOOL OnFindNext(CGXGridCore* pGrid, LPCTSTR pszText, BOOL bNext, BOOL bCase) override;
  void OnReplaceSel(CGXGridCore* pGrid, LPCTSTR pszText, BOOL bNext, BOOL bCase, LPCTSTR pszReplace) override;
  void OnReplaceAll(CGXGridCore* pGrid, LPCTSTR pszText, LPCTSTR pszReplace, BOOL bCase) override;
  BOOL FindNextText(CGXGridCore* pGrid, BOOL bSelect) override;
  BOOL FindTextFrom(CGXGridCore* pGrid, DWORD& nRow, DWORD nCol, BOOL bSelect) override;
  BOOL FindTextInCell(CGXGridCore* pGrid, CGXControl* pControl, const CGXFindReplaceState& state, DWORD nRow,
                      DWORD nCol, BOOL bCurrent, BOOL bSelect) override;
  // Every occurrence in the cell replaced; 1 when there was one.
  BOOL ReplaceAllInCell(CGXGridCore* pGrid, CGXControl* pControl, const CGXFindReplaceState& state, DWORD nRow,
                        DWORD nCol) override;

 private:
  CGXGridCore* m_pLastGrid = nullptr;
};
void GXEnableFindReplace(CGXGridCore* pGrid);
// The row and column headers of the current cell (and of a row or column
// being resized) drawn marked by the header cells.
void GXEnableMarkEditHeader(CGXGridCore* pGrid);

// ---- merged and floating cells ----
class CGXGridMergeCellsImp : public CGXAbstractGridMergeCellsImp {
 public:
  void SetMergeCellsMode(CGXGridCore* pGrid, WORD wMode, BOOL bRedraw) override;
  void DelayMergeCells(CGXGridCore* pGrid, const CGXCellRange& range, DWORD nMaxRow, DWORD nMaxCol) override;
  // mode bits 0-1: 1 the pending cells of the range, 2 every cell of it;
  // nothing while the core's merge evaluation lock is set
  BOOL EvalMergeCells(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                      BOOL bUseLookup) override;
  CGXCellRange* GetMergedCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range,
                                     int nDirection) override;
  BOOL CanMergeCell(CGXGridCore* pGrid, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style,
                    int nDirection) override;
  // The same value (both styles compare values only), else the same style
  // both ways.
  BOOL CanMergeCells(CGXGridCore* pGrid, const CGXStyle& a, const CGXStyle& b) override;
  BOOL SetMergedCells(CGXGridCore* pGrid, int nDirection, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                      UINT flags) override;
  BOOL UpdateMergedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                         BOOL bCreateHint) override;
  void ExpandRangeByMergedCells(CGXGridCore* pGrid, CGXCellRange& range) override;

  // records (bSet) or removes the area in the direction's pool; 0 when
  // merging is off
  BOOL StoreMergedCells(CGXGridCore* pGrid, int nDirection, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                        BOOL bSet);
  // the cell against its four neighbours (chains followed left, right and
  // up); 1 when an area changed
  BOOL EvalMergeCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange* pWiden, BOOL bUseLookup);
  // cells (row, a) and (row, b): merged when both may merge and show the
  // same, else split apart
  BOOL EvalHorzPair(CGXGridCore* pGrid, DWORD nRow, DWORD a, DWORD b, CGXCellRange* pWiden, BOOL bUseLookup);
  BOOL EvalVertPair(CGXGridCore* pGrid, DWORD nCol, DWORD a, DWORD b, CGXCellRange* pWiden);
  // the pairs beyond the area merged last, left or up from it (right with
  // bForward), while they change something
  void FollowChain(CGXGridCore* pGrid, int nDirection, DWORD nLine, BOOL bForward, DWORD nCount, CGXCellRange* pWiden,
                   BOOL bUseLookup);
  BOOL EvalMergeCellsImmediate(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                               BOOL bUseLookup);
  BOOL EvalMergeCellsDelayed(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                             BOOL bUseLookup);
};
class CGXGridFloatCellsImp : public CGXAbstractGridFloatCellsImp {
 public:
  void SetFloatCellsMode(CGXGridCore* pGrid, WORD wMode, BOOL bRedraw) override;
  void DelayFloatCells(CGXGridCore* pGrid, const CGXCellRange& range, DWORD nMaxCol) override;
  // mode 1: the pending cells of the range, 2: every cell of it; nothing
  // while the core's float evaluation lock is set
  BOOL EvalFloatCells(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                      BOOL bUseLookup) override;
  CGXCellRange* GetFloatedCellsRowCol(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange& range) override;
  BOOL CanFloatText(CGXGridCore* pGrid, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style,
                    BOOL bFloating) override;
  BOOL CanFloatCell(CGXGridCore* pGrid, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style,
                    BOOL bFloating) override;
  BOOL SetFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) override;
  BOOL UpdateFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                          BOOL bCreateHint) override;
  void ExpandRangeByFloatedCells(CGXGridCore* pGrid, CGXCellRange& range) override;

  virtual BOOL EvalFloatCellsImmediate(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock,
                                       CGXCellRange* pWiden, BOOL bUseLookup);
  virtual BOOL EvalFloatCellsDelayed(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                                     BOOL bUseLookup);
  // the area of the text floating over the cell's left neighbour and the
  // cell's own; 1 when either changed
  virtual BOOL EvalFloatCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange* pWiden, BOOL bUseLookup);
  // the area of the text that starts at (or floats over) the cell, worked
  // out from its width and the columns to its right; 1 when it changed
  virtual BOOL CalcFloatedCells(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, CGXCellRange* pWiden, BOOL bUseLookup);
  // the float pool's recording; 0 when floating is off
  virtual BOOL StoreFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, BOOL bSet);
};
void GXEnableMergeCells(CGXGridCore* pGrid);
void GXEnableFloatCells(CGXGridCore* pGrid);

// ---- the selection frame and drag fill ----
class CGXGridExcelLikeFrameImp : public CGXAbstractGridExcelLikeFrameImp {
 public:
  void UpdateExcelLikeFrame(CGXGridCore* pGrid, CDC* pDC, BOOL bErase, const CGXCellRange* pRange) override;
  void HideExcelLikeFrame(CGXGridCore* pGrid) override;
  BOOL LockExcelLikeFrame(CGXGridCore* pGrid, BOOL bLock) override;
  void DrawExcelLikeFrame(CGXGridCore* pGrid, CDC* pDC, const CGXCellRange& range, int nHandle,
                          BOOL bHandleOnly) override;
  int HitTestFrame(CGXGridCore* pGrid, CPoint pt) override;
  // The frame's strips in one pane (each inverted, clipped to the pane):
  // rectFrame is the range's rectangle measured in the pane, bTop and bLeft
  // whether its top and left edges lie in it, nHandle the handle's corner
  // (0 bottom right, 2 bottom left, 7 top right); bHandleOnly draws the
  // handle alone.  The result of the last inversion.
  BOOL DrawFramePiece(CGXGridCore* pGrid, CDC* pDC, const CRect& rectPane, const CRect& rectFrame, BOOL bTop,
                      BOOL bLeft, int nHandle, BOOL bHandleOnly) override;
};
class CGXGridExcelLikeFillImp : public CGXAbstractGridExcelLikeFillImp {
 public:
  BOOL OnLButtonDown(CGXGridCore* pGrid, CPoint pt, UINT flags, int nHitState, DWORD nRow, DWORD nCol) override;
  void OnMouseMove(CGXGridCore* pGrid, CPoint pt, UINT flags, DWORD nRow, DWORD nCol) override;
  void OnLButtonUp(CGXGridCore* pGrid, CPoint pt, UINT flags) override;
  // The frame is drawn by the paint passes: erasing and drawing repaint its
  // old and new places (DrawFillFrame at once, HideFillFrame with the next
  // paint).
  void HideFillFrame(CGXGridCore* pGrid) override;
  // A range the grid refuses (CanExcelLikeFillRange) only erases.
  void DrawFillFrame(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bErase, BOOL bDraw) override;
  // Repeats the source's values (fill mode 1) or whole styles (mode 2)
  // cyclically into the target, or clears what a smaller target gives up.
  void FillCells(CGXGridCore* pGrid, const CGXCellRange& source, const CGXCellRange& target) override;
  void SelectFilledRange(CGXGridCore* pGrid, const CGXCellRange& range) override;
  void PaintFillFrame(CGXGridCore* pGrid, CDC* pDC) override;
};
void GXEnableExcelLikeFrame(CGXGridCore* pGrid);
void GXEnableExcelLikeFill(CGXGridCore* pGrid);

// ---- fitting to the contents ----
class CGXGridResizeToFitImp : public CGXAbstractGridResizeToFitImp {
 public:
  BOOL ResizeRowHeightsToFit(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bBlocks, UINT flags) override {
    return Fit(pGrid, TRUE, range, bBlocks, flags);
  }
  BOOL ResizeColWidthsToFit(CGXGridCore* pGrid, const CGXCellRange& range, BOOL bBlocks, UINT flags) override {
    return Fit(pGrid, FALSE, range, bBlocks, flags);
  }

 private:
  BOOL Fit(CGXGridCore* pGrid, BOOL bRows, const CGXCellRange& range, BOOL bBlocks, UINT flags);
};
void GXEnableResizeToFit(CGXGridCore* pGrid);

// ---- moving rows and columns, freezing ----
class CGXGridMoveRowsColsImp : public CGXAbstractGridMoveRowsColsImp {
 public:
  BOOL StoreMoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed) override {
    return StoreMove(pGrid, TRUE, nFrom, nTo, nDest, bProcessed);
  }
  void UpdateMoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, BOOL bHint) override {
    UpdateMove(pGrid, TRUE, nFrom, nTo, nDest, flags, bHint);
  }
  BOOL StoreMoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed) override {
    return StoreMove(pGrid, FALSE, nFrom, nTo, nDest, bProcessed);
  }
  void UpdateMoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, BOOL bHint) override {
    UpdateMove(pGrid, FALSE, nFrom, nTo, nDest, flags, bHint);
  }
  // Refused (0) for a block or a destination outside the rows (columns)
  // there are, for header row 0, and when the current cell keeps its edit.
  BOOL MoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd) override {
    return Move(pGrid, TRUE, nFrom, nTo, nDest, flags, ctCmd);
  }
  BOOL MoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd) override {
    return Move(pGrid, FALSE, nFrom, nTo, nDest, flags, ctCmd);
  }

 private:
  BOOL Move(CGXGridCore* pGrid, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ctCmd);
  BOOL StoreMove(CGXGridCore* pGrid, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed);
  void UpdateMove(CGXGridCore* pGrid, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, BOOL bHint);
};
class CGXGridFreezeMenuHelperImp : public CGXAbstractGridFreezeMenuHelperImp {
 public:
  BOOL CanFreezeCols(CGXGridCore* pGrid) override { return CanFreeze(pGrid, FALSE); }
  BOOL CanUnfreezeCols(CGXGridCore* pGrid) override { return CanUnfreeze(pGrid, FALSE); }
  void FreezeCols(CGXGridCore* pGrid) override { Freeze(pGrid, FALSE); }
  void UnfreezeCols(CGXGridCore* pGrid) override { Unfreeze(pGrid, FALSE); }
  BOOL CanFreezeRows(CGXGridCore* pGrid) override { return CanFreeze(pGrid, TRUE); }
  BOOL CanUnfreezeRows(CGXGridCore* pGrid) override { return CanUnfreeze(pGrid, TRUE); }
  void FreezeRows(CGXGridCore* pGrid) override { Freeze(pGrid, TRUE); }
  void UnfreezeRows(CGXGridCore* pGrid) override { Unfreeze(pGrid, TRUE); }

 private:
  BOOL CanFreeze(CGXGridCore* pGrid, BOOL bRows);
  BOOL CanUnfreeze(CGXGridCore* pGrid, BOOL bRows);
  void Freeze(CGXGridCore* pGrid, BOOL bRows);
  void Unfreeze(CGXGridCore* pGrid, BOOL bRows);
};
// Creates the move implementation with the drag selection's.
void GXEnableMoveRowsCols(CGXGridCore* pGrid);

// ---- dragging selected rows and columns ----
class CGXGridUserDragSelectRangeImp : public CGXAbstractGridUserDragSelectRangeImp {
 public:
  BOOL OnLButtonDown(CGXGridCore* pGrid, CPoint pt, UINT flags, int ht, DWORD nRow, DWORD nCol) override;
  BOOL OnMouseMove(CGXGridCore* pGrid, CPoint pt, UINT flags) override;
  BOOL OnLButtonUp(CGXGridCore* pGrid, CPoint pt, UINT flags) override;
  BOOL BeginSelectionDrag(CGXGridCore* pGrid, DWORD nRow, DWORD nCol) override;
  BOOL MoveSelectionDrag(CGXGridCore* pGrid, DWORD nPrevRow, DWORD nPrevCol, DWORD nRow, DWORD nCol) override;
  // A block dropped onto or right behind itself stays; dropped below
  // (right of) itself it ends just before the drop row (column).
  BOOL DropSelectionDrag(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nRow, DWORD nCol) override;
  BOOL CancelSelectionDrag(CGXGridCore* pGrid) override;

 private:
  // The drop row (rows) or column (columns) under the point; the other is 0.
  static void DropPosition(CGXGridCore* pGrid, CPoint pt, DWORD& nRow, DWORD& nCol);
};
// Also enables the selection and the moving of rows and columns.
void GXEnableUserDragSelectRange(CGXGridCore* pGrid);
void GXEnableFreezeMenuHelper(CGXGridCore* pGrid);

// ---- the optimised update ----
class CGXGridOptimizedUpdateImp : public CGXAbstractGridOptimizedUpdateImp {
 public:
  void OnInsertRows(CGXGridCore* pGrid, DWORD& nRow, DWORD& nCount, UINT& flags) override {
    OnInsert(pGrid, TRUE, nRow, nCount, flags);
  }
  void OnInsertCols(CGXGridCore* pGrid, DWORD& nCol, DWORD& nCount, UINT& flags) override {
    OnInsert(pGrid, FALSE, nCol, nCount, flags);
  }
  void OnRemoveRows(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT flags) override {
    OnRemove(pGrid, TRUE, nFrom, nTo, pOld, flags);
  }
  void OnRemoveCols(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT flags) override {
    OnRemove(pGrid, FALSE, nFrom, nTo, pOld, flags);
  }
  void OnChangedRowHeights(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT& flags) override {
    OnChanged(pGrid, TRUE, nFrom, nTo, pOld, flags);
  }
  void OnChangedColWidths(CGXGridCore* pGrid, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT& flags) override {
    OnChanged(pGrid, FALSE, nFrom, nTo, pOld, flags);
  }

 private:
  void OnInsert(CGXGridCore* pGrid, BOOL bRows, DWORD& nAt, DWORD& nCount, UINT& flags);
  void OnRemove(CGXGridCore* pGrid, BOOL bRows, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT flags);
  void OnChanged(CGXGridCore* pGrid, BOOL bRows, DWORD& nFrom, DWORD& nTo, const int* pOld, UINT& flags);
};
void GXEnableOptimizedUpdate(CGXGridCore* pGrid);

// ---- update hints between views ----
class CGXGridUpdateHintImp : public CGXAbstractGridUpdateHintImp {
 public:
  int OnGridUpdate(CGXGridCore* pGrid, CObject* pHint) override;
  void HintUpdateReadOnly(CGXGridCore* pGrid, BOOL bOldReadOnly) override;
  void HintSetCurrentCell(CGXGridCore* pGrid, DWORD nRow, DWORD nCol, UINT flags) override;
  BOOL HintTransferCurrentCell(CGXGridCore* pGrid, BOOL bStore, UINT flags) override;
  void HintUpdateChangedRowCount(CGXGridCore* pGrid, DWORD nRow, UINT flags) override;
  void HintUpdateChangedColCount(CGXGridCore* pGrid, DWORD nCol, UINT flags) override;
  void HintUpdateFrozenCols(CGXGridCore* pGrid, DWORD nOldFrozen, DWORD nOldHeader, UINT flags) override;
  void HintUpdateFrozenRows(CGXGridCore* pGrid, DWORD nOldFrozen, DWORD nOldHeader, UINT flags) override;
  void HintSetTopRow(CGXGridCore* pGrid, DWORD nRow, UINT flags) override;
  void HintSetLeftCol(CGXGridCore* pGrid, DWORD nCol, UINT flags) override;
  void HintUpdateInsertRows(CGXGridCore* pGrid, DWORD nRow, DWORD nCount, UINT flags) override;
  void HintUpdateInsertCols(CGXGridCore* pGrid, DWORD nCol, DWORD nCount, UINT flags) override;
  void HintRedrawRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) override;
  void HintRedraw(CGXGridCore* pGrid, UINT flags) override;
  void HintRefreshViews(CGXGridCore* pGrid, CString* pErrorStr) override;
  void HintSheetNameChanged(CGXGridCore* pGrid, int nTab) override;
  void HintDoScroll(CGXGridCore* pGrid, int direction, DWORD nCount) override;
  void HintUpdateSelectRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXRangeList* pOld) override;
  void HintLockExcelLikeFrame(CGXGridCore* pGrid, BOOL bLock) override;
  void HintPrepareChangeSelection(CGXGridCore* pGrid, POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom,
                                  DWORD nRight) override;
  void HintDoneChangeSelection(CGXGridCore* pGrid) override;
  void HintUpdateChangedRowHeights(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) override;
  void HintUpdateChangedColWidths(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) override;
  void HintStoreZoom(CGXGridCore* pGrid, int nZoom) override;
  void HintUpdateZoom(CGXGridCore* pGrid, int nOldZoom, UINT flags) override;
  void HintUpdateStyleRange(CGXGridCore* pGrid, const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType,
                            UINT flags) override;
  void HintUpdateStylesMap(CGXGridCore* pGrid, UINT flags) override;
  void HintUpdateProperties(CGXGridCore* pGrid, UINT flags) override;
  void HintUpdateBaseStyle(CGXGridCore* pGrid, WORD nId, UINT flags) override;
  void HintUpdateCoveredCellsRowCol(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                    UINT flags) override;
  void HintUpdateFloatedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                              UINT flags) override;
  void HintUpdateMergedCells(CGXGridCore* pGrid, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                             UINT flags) override;
  void HintUpdateMoveDataRows(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags) override;
  void HintUpdateMoveDataCols(CGXGridCore* pGrid, const CGXCellRange& range, UINT flags) override;
  void HintUpdateRemoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) override;
  void HintUpdateRemoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) override;
  void HintUpdateMoveRows(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) override;
  void HintUpdateMoveCols(CGXGridCore* pGrid, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) override;
};
void GXEnableUpdateHints(CGXGridCore* pGrid);

// ---- the old drawing path ----
class CGXGridOldDrawingImp : public CGXAbstractGridOldDrawingImp {
 public:
  BOOL DrawGridArea(CGXGridCore* pGrid, CDC* pDC, DrawStruct& ds) override;
  void EraseBackground(CGXGridCore* pGrid, DrawStruct& ds) override;
};
void GXEnableOldDrawing(CGXGridCore* pGrid);

// ---- direct copy and move of cells ----
class CGXGridDirectCopyMoveCellsImp : public CGXAbstractGridDirectCopyMoveCellsImp {
 public:
  BOOL CopyCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol, UINT flags) override;
  BOOL StoreCopyCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol) override;
  BOOL MoveCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol, CObject* pUndoInfo,
                       UINT flags, int ctCmd) override;
  BOOL StoreMoveCellsDirect(CGXGridCore* pGrid, const CGXCellRange* pRange, DWORD nRow, DWORD nCol,
                            CObject** ppUndoInfo, BOOL bCreateUndo, int ctCmd) override;
};
// Also enables the data stores' copy and move of cells.
void GXEnableDirectCopyMoveCells(CGXGridCore* pGrid);
