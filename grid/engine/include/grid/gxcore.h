// The grid core: one grid's geometry, painting, style composition, row and
// column operations, scrolling, current cell, keyboard and mouse handling.
// It is the second base of a window class (CGXGridWnd, CGXGridView) and
// reaches its window through a small set of calls, so that it also runs
// against no window at all (explicit grid rectangle).
#pragma once

#include <grid/gxcommand.h>
#include <grid/gxctrl.h>
#include <grid/gxdragline.h>
#include <grid/gximpl.h>
#include <grid/gxplugin.h>
#include <grid/gxstate.h>
#include <grid/gxstylecache.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// Update flags of every change and redraw (the first three), and the further
// flags of SetCurrentCell: scroll the new cell into view, activate its
// control (editing), leave the focus where it is, do not tell other views,
// keep the selection as it is (no reselection of the new cell by a
// spreadsheet-style current cell).
enum : UINT {
  GX_INVALIDATE = 0x01,
  GX_UPDATENOW = 0x02,
  GX_SMART = 0x04,
  GX_SCROLLINVIEW = 0x08,
  GX_ACTIVATECELL = 0x10,
  GX_NOSETFOCUS = 0x20,
  GX_NOHINT = 0x40,
  GX_KEEPSELECTION = 0x80
};
// Hit-test codes.
enum : int {
  GX_NOHIT = 0,
  GX_VERTLINE = 1,
  GX_HORZLINE = 2,
  GX_CELLHIT = 3,
  GX_HEADERHIT = 4,
  GX_SELEDGEHIT = 5,
  GX_FILLHANDLEHIT = 6,
  GX_HIDDENCOL = 7,
  GX_HIDDENROW = 8
};
// Directions of MoveCurrentCell.
enum GXDirectionType {
  GX_UP = 1,
  GX_LEFT = 2,
  GX_DOWN = 3,
  GX_RIGHT = 4,
  GX_PGDOWN = 5,
  GX_PGUP = 6,
  GX_TOP = 7,
  GX_BOTTOM = 8,
  GX_MOSTLEFT = 9,
  GX_MOSTRIGHT = 10,
  GX_TOPLEFT = 11,
  GX_BOTTOMRIGHT = 12
};
// Scroll directions.
enum : int { GX_SCROLLUP = 1, GX_SCROLLLEFT = 2, GX_SCROLLDOWN = 3, GX_SCROLLRIGHT = 4 };
// ---- painting: the record of one paint pass ----
// Flags of a cell in one paint pass.
enum : WORD {
  GX_CF_LEFT = 0x0001,  // the style has a visible pen on that side
  GX_CF_RIGHT = 0x0002,
  GX_CF_TOP = 0x0004,
  GX_CF_BOTTOM = 0x0008,
  GX_CF_SELECTED = 0x0010,
  GX_CF_INTERIOR = 0x0020,  // the interior still has to be painted
  GX_CF_SPANNED = 0x0040,   // drawn by the spanned-cells drawing
  GX_CF_COVERED = 0x0080,   // ... as part of a covered block
  GX_CF_NOTANCHOR = 0x0100,
  GX_CF_HLINE = 0x0200,
  GX_CF_VLINE = 0x0400,
  GX_CF_FROZENCOL = 0x0800,  // the cell is in the last frozen column
  GX_CF_FROZENROW = 0x1000   // ... in the last frozen row
};

// The rows and columns of the block being painted, their sizes and places,
// the composed styles and the flags of its cells.  Display indices i and j
// count from the block's first display row and column; the arrays of
// styles and flags are row-major.
struct DrawStruct {
  DWORD nRows = 0, nCols = 0;
  DWORD nTopRow = 0, nLeftCol = 0;
  DWORD nFrozenCols = 0, nFrozenRows = 0, nHeaderCols = 0, nHeaderRows = 0;
  // the current cell's rectangle inside its frame (empty unless the current
  // cell is drawn here and its control is not active)
  CRect rectCurrentCell;
  CRect rectCell;  // the cell being drawn
  int xOrigin = 0, yOrigin = 0, x = 0, y = 0;
  std::vector<int> anHeights, anWidths, anTops, anLefts;
  // one extra entry each: the row (column) after the block, 0 past the end
  std::vector<DWORD> anRows, anCols;
  std::vector<const CGXStyle*> apStyles;
  std::vector<WORD> awFlags;
  CGXControl* pCurrentControl = nullptr;
  BOOL bDrawSelection = FALSE;
  BOOL bColor = TRUE;
  COLORREF rgbBackground = RGB(255, 255, 255);
  DWORD nFirstRow = 0, nFirstCol = 0, nLastRow = 0, nLastCol = 0;  // display positions
  CDC* pDC = nullptr;
  CRect rectClip;
  // scratch while drawing
  CGXBrush brush;
  CGXPen pen1, pen2;
  BOOL bFrameDrawn = FALSE;  // the current cell's frame is drawn in this pass

  size_t Index(DWORD i, DWORD j) const { return size_t(i) * nCols + j; }
  WORD& Flags(DWORD i, DWORD j) { return awFlags[Index(i, j)]; }
  const CGXStyle* Style(DWORD i, DWORD j) const { return apStyles[Index(i, j)]; }
};

// The DrawStructs of the passes that enclose the current one.
class CDrawStack {
 public:
  void AddHead(DrawStruct* p) { m_list.push_back(p); }
  DrawStruct* RemoveHead() {
    DrawStruct* p = m_list.empty() ? nullptr : m_list.back();
    if (!m_list.empty()) m_list.pop_back();
    return p;
  }
  BOOL IsEmpty() const { return m_list.empty(); }
  INT_PTR GetCount() const { return (INT_PTR)m_list.size(); }

 private:
  std::vector<DrawStruct*> m_list;
};

// The state of a header-border drag.
struct GX_RESIZE_STATE {
  BOOL bTracking = FALSE, bMoved = FALSE;
  BOOL bCols = FALSE;
  DWORD nRow = 0, nCol = 0;
  CRect rectStart, rectInitial, rectCurrent;
  BOOL bLive = FALSE, bPreview = FALSE, bLineWnd = FALSE, bInvert = FALSE, bMark = FALSE;
  int nStartSize = 0;
  BOOL bExplicit = FALSE, bHidden = FALSE;
  std::unique_ptr<CGXDragLineWnd> pLineWnd;
};

class CGXGridCore {
 public:
  explicit CGXGridCore(CWnd* pGridWnd = nullptr, CDocument* pDoc = nullptr, BOOL bIsViewContext = FALSE);
  virtual ~CGXGridCore();
  CGXGridCore(const CGXGridCore&) = delete;
  CGXGridCore& operator=(const CGXGridCore&) = delete;

  // ---- initialisation and parameter object ----
  virtual void OnGridInitialUpdate();
  void Initialize() { OnGridInitialUpdate(); }
  BOOL IsInitialized() const { return m_bInitDone; }
  void SetParam(CGXGridParam* pParam, BOOL bMustDelete = TRUE);
  CGXGridParam* GetParam() const { return m_pParam; }
  void DetachParam();
  CWnd* GridWnd() const { return m_pGridWnd; }
  void SetGridWnd(CWnd* pWnd) { m_pGridWnd = pWnd; }
  void AddImplementation(CGXImplementation* pImp);
  virtual BOOL IsReadOnly();
  // the read-only state in its three layers (the update layer makes an
  // active current cell take up the new state)
  virtual void SetReadOnly(BOOL b);
  virtual BOOL StoreReadOnly(BOOL b);
  virtual void UpdateReadOnly(BOOL bOldReadOnly, BOOL bCreateHint = TRUE);
  virtual void SetModifiedFlag(BOOL b = TRUE) { m_bModified = b; }
  // ---- update hints between views (sent only with the hint flag set) ----
  BOOL m_bHintFlag = FALSE;
  int m_nHintId = 0;
  CDocument* m_pGridDocument = nullptr;
  // the document tells its other views (with the hint flag and a document)
  virtual void UpdateAllViews(CWnd* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
  // a view's update notification: the hint goes to the hint feature
  virtual int OnGridUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  BOOL SendsHints(BOOL bCreateHint) const { return bCreateHint && m_bHintFlag && m_pUpdateHintImp; }
  BOOL IsModified() const { return m_bModified; }

  // ---- window seams (the calls the core makes on its window) ----
  virtual void GetClientRect(LPRECT rect);
  virtual void InvalidateRect(LPCRECT rect, BOOL bErase = TRUE);
  void InvalidateGrid(BOOL bErase = TRUE);
  virtual void UpdateWindow();
  virtual void ScrollGridWindow(int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);
  // Whether the window's picture is complete, so that moving its pixels
  // (ScrollGridWindow) shows the right thing; else the area is repainted.
  virtual BOOL CanScrollGridWindow();
  virtual void ShowScrollBar(UINT nBar, BOOL bShow);

  // ---- geometry ----
  // the print rectangle while printing, else the explicit rectangle when
  // set, else the client area; an inverted rectangle comes back empty
  virtual void GetGridRect(LPRECT rect);
  CRect GetGridRect() {
    CRect r;
    GetGridRect(&r);
    return r;
  }
  void SetGridRect(BOOL bSet, LPCRECT rect = nullptr);
  DWORD GetTopRow() const { return m_bPrinting ? m_nPrintTopRow : m_nTopRow; }
  DWORD GetLeftCol() const { return m_bPrinting ? m_nPrintLeftCol : m_nLeftCol; }
  virtual void SetPrinting(BOOL bPrint, BOOL bClientToRect = FALSE);
  BOOL IsPrinting() const { return m_bPrinting; }
  CRect CalcCellRectResetCache(DWORD nClientRow, DWORD nClientCol);
  CRect CalcCellRectCached(DWORD nClientRow, DWORD nClientCol);
  DWORD GetLastVisibleRow(BOOL* pbPast = nullptr);
  DWORD GetLastVisibleCol(BOOL* pbPast = nullptr);
  void ResetVisibleCaches() { m_nLastVisibleRow = m_nLastVisibleCol = GX_INVALID; }
  BOOL CalcClientCellFromPt(CPoint pt, DWORD* pRow, DWORD* pCol, LPRECT rect = nullptr);
  virtual CRect SubtractBorders(const CRect& rect, const CGXStyle& style, BOOL bCell = TRUE);
  virtual CSize AddBorders(CSize size, const CGXStyle& style);

  // ---- hit testing and cell rectangles ----
  virtual int HitTest(CPoint pt, DWORD* pRow = nullptr, DWORD* pCol = nullptr, LPRECT rect = nullptr);
  virtual int HitTestSelectionEdge(DWORD nRow, DWORD nCol, CPoint pt, const CRect& rect);
  int CalcClientColFromPt(CPoint pt, int* pLeft = nullptr);
  int CalcClientRowFromPt(CPoint pt, int* pTop = nullptr);
  LONGLONG CalcSumOfRowHeights(DWORD nFrom, DWORD nTo, LONGLONG nMax = 0);
  LONGLONG CalcSumOfColWidths(DWORD nFrom, DWORD nTo, LONGLONG nMax = 0);
  // The height (width, !bRows) of the headers and frozen rows (columns),
  // counted no further than past nRoom, the room of the window or page it is
  // taken from: a grid whose rows are all frozen costs what the room shows.
  LONGLONG CalcFrozenSize(BOOL bRows, LONGLONG nRoom);
  LONGLONG CalcSumOfClientRowHeights(DWORD nFrom, DWORD nTo, LONGLONG nMax = 0);
  LONGLONG CalcSumOfClientColWidths(DWORD nFrom, DWORD nTo, LONGLONG nMax = 0);
  int CalcClientRowTop(DWORD nClientRow);
  int CalcClientColLeft(DWORD nClientCol);
  CRect CalcRectFromRowColRange(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, BOOL bAllowOutside = FALSE);
  CRect CalcRectFromRowColRange(const CGXCellRange& r, BOOL bAllowOutside = FALSE) {
    return CalcRectFromRowColRange(r.top, r.left, r.bottom, r.right, bAllowOutside);
  }
  CRect CalcCellRect(DWORD nRow, DWORD nCol) { return CalcRectFromRowColRange(nRow, nCol, nRow, nCol); }
  CRect CalcCellRectWithCovered(DWORD nRow, DWORD nCol);
  // the rectangle of the range widened by the covered blocks it touches
  CRect CalcCoveredRectFromRange(const CGXCellRange& range);
  // the rectangle of the cell's covered, merged or floated block (the cell
  // alone when it spans nothing)
  CRect CalcCellRectWithSpans(DWORD nRow, DWORD nCol);
  // the row and column under the rectangle's bottom-right corner (their
  // counts beyond the last); the column
  DWORD CalcBottomRightFromRect(const CRect& rect, DWORD& nRow, DWORD& nCol);
  DWORD CalcRightColFromRectEx(const CRect& rect, BOOL& bPast) { return CalcRightColFromRect(rect, &bPast); }
  DWORD CalcBottomRowFromRectEx(const CRect& rect, BOOL& bPast) { return CalcBottomRowFromRect(rect, &bPast); }
  // CalcClientCellFromPt without the rectangle; a point beyond the last row
  // (column) gives the last row's (column's) display position
  BOOL CalcClientCellFromPtClamped(CPoint pt, DWORD* pRow, DWORD* pCol);
  DWORD CalcRightColFromRect(const CRect& rect, BOOL* pbPast = nullptr);
  DWORD CalcBottomRowFromRect(const CRect& rect, BOOL* pbPast = nullptr);
  CRect GetRectRightOfCol(DWORD nCol);
  CRect GetRectBelowRow(DWORD nRow);
  int GetHitTolerance() const { return m_nHitTolerance; }
  virtual BOOL UpdateCursor(CPoint pt);
  // Shows the cursor resource id (0: the grid's default cursor), the system
  // cursor pszSystem when the resource is missing; the handle of the last
  // id is kept for the next request of the same id.
  virtual HCURSOR SetGridCursor(WORD nID, LPCTSTR pszSystem = IDC_ARROW);
  WORD GetLastCursorId() const { return m_nCursorId; }

  // ---- row and column counts, display positions ----
  virtual DWORD GetRowCount();
  virtual DWORD GetColCount();
  virtual BOOL SetRowCount(DWORD nRows, UINT flags = GX_UPDATENOW);
  virtual BOOL SetColCount(DWORD nCols, UINT flags = GX_UPDATENOW);
  virtual BOOL StoreRowCount(DWORD nRows);
  virtual BOOL StoreColCount(DWORD nCols);
  virtual BOOL InsertRows(DWORD nRow, DWORD nCount, const DWORD* pHeights = nullptr, DWORD nHeights = 0,
                          const CObArray* pCellStyles = nullptr, const CObArray* pRowStyles = nullptr,
                          DWORD nColCount = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL InsertCols(DWORD nCol, DWORD nCount, const DWORD* pWidths = nullptr, DWORD nWidths = 0,
                          const CObArray* pCellStyles = nullptr, const CObArray* pColStyles = nullptr,
                          DWORD nRowCount = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL StoreInsertRows(DWORD nRow, DWORD nCount, BOOL bProcessed = FALSE);
  virtual BOOL StoreInsertCols(DWORD nCol, DWORD nCount, BOOL bProcessed = FALSE);
  virtual void UpdateInsertRows(DWORD nRow, DWORD nCount, UINT flags, BOOL bCreateHint = TRUE);
  virtual void UpdateInsertCols(DWORD nCol, DWORD nCount, UINT flags, BOOL bCreateHint = TRUE);
  virtual BOOL RemoveRows(DWORD nFrom, DWORD nTo, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL RemoveCols(DWORD nFrom, DWORD nTo, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL StoreRemoveRows(DWORD nFrom, DWORD nTo, BOOL bProcessed = FALSE);
  virtual BOOL StoreRemoveCols(DWORD nFrom, DWORD nTo, BOOL bProcessed = FALSE);
  virtual void UpdateRemoveRows(DWORD nFrom, DWORD nTo, const int* pOldHeights, UINT flags, BOOL bCreateHint = TRUE);
  virtual void UpdateRemoveCols(DWORD nFrom, DWORD nTo, const int* pOldWidths, UINT flags, BOOL bCreateHint = TRUE);
  virtual BOOL SetFrozenRows(DWORD nFrozen, DWORD nHeader = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // the counts written into the parameter object (TRUE: stored)
  virtual BOOL StoreFrozenRows(DWORD nFrozen, DWORD nHeader);
  virtual BOOL StoreFrozenCols(DWORD nFrozen, DWORD nHeader);
  virtual BOOL SetFrozenCols(DWORD nFrozen, DWORD nHeader = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // the update layer of frozen and header counts (the counts before the change)
  virtual void UpdateFrozenRows(DWORD nOldFrozen, DWORD nOldHeader, UINT flags, BOOL bCreateHint = TRUE);
  virtual void UpdateFrozenCols(DWORD nOldFrozen, DWORD nOldHeader, UINT flags, BOOL bCreateHint = TRUE);
  // the row (column) count changed from nFirst on without an insert or a
  // removal (a data object that grew or shrank by itself)
  virtual void UpdateChangedRowCount(DWORD nFirst, UINT flags, BOOL bCreateHint = TRUE);
  virtual void UpdateChangedColCount(DWORD nFirst, UINT flags, BOOL bCreateHint = TRUE);
  // The parameter object's counts within the grid, whatever a file, a copy
  // or a program stored, as SetFrozenRows and SetFrozenCols bound them: no
  // more frozen or header rows than the grid has (counts beyond it would
  // make its walks visit billions of rows).
  virtual DWORD GetFrozenRows() { return m_pParam ? std::min(m_pParam->m_nFrozenRows, GetRowCount()) : 0; }
  virtual DWORD GetFrozenCols() { return m_pParam ? std::min(m_pParam->m_nFrozenCols, GetColCount()) : 0; }
  virtual DWORD GetHeaderRows() { return m_pParam ? std::min(m_pParam->m_nHeaderRows, GetRowCount()) : 0; }
  virtual DWORD GetHeaderCols() { return m_pParam ? std::min(m_pParam->m_nHeaderCols, GetColCount()) : 0; }
  BOOL IsFrozenRow(DWORD nRow) { return nRow > 0 && nRow <= GetFrozenRows(); }
  BOOL IsFrozenCol(DWORD nCol) { return nCol > 0 && nCol <= GetFrozenCols(); }
  DWORD GetClientRow(DWORD nRow);
  DWORD GetRow(DWORD nClientRow);
  DWORD GetClientCol(DWORD nCol);
  DWORD GetCol(DWORD nClientCol);
  virtual BOOL SetTopRow(DWORD nRow, UINT flags = GX_INVALIDATE, BOOL bCreateHint = TRUE);
  virtual BOOL SetLeftCol(DWORD nCol, UINT flags = GX_INVALIDATE, BOOL bCreateHint = TRUE);

  // ---- sizes (pixels; stored in units of the standard font) ----
  virtual BOOL SetRowHeight(DWORD nFrom, DWORD nTo, int nHeight, const int* pHeights = nullptr,
                            UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL SetColWidth(DWORD nFrom, DWORD nTo, int nWidth, const int* pWidths = nullptr, UINT flags = GX_UPDATENOW,
                           int ctCmd = 0);
  virtual BOOL StoreRowHeight(DWORD nRow, int nHeight);
  virtual BOOL StoreColWidth(DWORD nCol, int nWidth);
  virtual int GetRowHeight(DWORD nRow);
  virtual int GetColWidth(DWORD nCol);
  // the sizes of rows (columns) nFrom..nTo, one entry each
  void GetRowHeights(DWORD nFrom, DWORD nTo, int* pHeights);
  void GetColWidths(DWORD nFrom, DWORD nTo, int* pWidths);
  // the update layer of size changes (pOld: the sizes shown before, or null)
  virtual void UpdateChangedRowHeights(DWORD nFrom, DWORD nTo, const int* pOld, UINT flags, BOOL bCreateHint = TRUE);
  virtual void UpdateChangedColWidths(DWORD nFrom, DWORD nTo, const int* pOld, UINT flags, BOOL bCreateHint = TRUE);
  virtual BOOL SetDefaultRowHeight(int nHeight, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // the default size written into the parameter object (TRUE: stored)
  virtual BOOL StoreDefaultRowHeight(int nHeight);
  virtual BOOL StoreDefaultColWidth(int nWidth);
  virtual BOOL SetDefaultColWidth(int nWidth, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual int GetDefaultRowHeight();
  virtual int GetDefaultColWidth();
  int HeightToUnits(int nHeight);
  int UnitsToHeight(int nUnits);
  int WidthToUnits(int nWidth);
  int UnitsToWidth(int nUnits);
  virtual int GetFontHeight() { return m_bPrinting ? m_dyPrintFont : m_dyFont; }
  virtual int GetFontWidth() { return m_bPrinting ? m_dxPrintFont : m_dxFont; }
  void CalcFontMetrics(int& dxWidth, int& dyHeight);
  void UpdateFontMetrics() { CalcFontMetrics(m_dxFont, m_dyFont); }
  virtual void GetFontMetrics(CDC* pDC, int& dxWidth, int& dyHeight);
  // the limit switches: scrollable rows and columns never exceed the area
  BOOL m_bLimitRowHeight = TRUE;
  BOOL m_bLimitColWidth = TRUE;

  // ---- hidden rows and columns, covered cells (delegating) ----
  virtual BOOL HideRows(DWORD nFrom, DWORD nTo, BOOL bHide = TRUE, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL HideCols(DWORD nFrom, DWORD nTo, BOOL bHide = TRUE, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // pHide (may be null: bHide for all): each row's (column's) own flag
  BOOL HideRows(DWORD nFrom, DWORD nTo, BOOL bHide, const BOOL* pHide, UINT flags, int ctCmd) {
    return pHide ? HideRowsEach(nFrom, nTo, pHide, flags, ctCmd) : HideRows(nFrom, nTo, bHide, flags, ctCmd);
  }
  BOOL HideCols(DWORD nFrom, DWORD nTo, BOOL bHide, const BOOL* pHide, UINT flags, int ctCmd) {
    return pHide ? HideColsEach(nFrom, nTo, pHide, flags, ctCmd) : HideCols(nFrom, nTo, bHide, flags, ctCmd);
  }
  virtual BOOL IsRowHidden(DWORD nRow) { return m_pHideCellsImp ? m_pHideCellsImp->IsRowHidden(this, nRow) : FALSE; }
  virtual BOOL IsColHidden(DWORD nCol) { return m_pHideCellsImp ? m_pHideCellsImp->IsColHidden(this, nCol) : FALSE; }
  // n moved past the hidden rows (columns, !bRows) towards nLimit: the
  // first one from n on that is not hidden, nLimit when all up to it are.
  // Walks over rows go through this, so that hidden rows cost nothing.
  DWORD PastHidden(BOOL bRows, DWORD n, DWORD nLimit) {
    return m_pHideCellsImp ? m_pHideCellsImp->PastHidden(this, bRows, n, nLimit) : n;
  }
  // n moved past the rows (columns) that take no room towards nLimit: the
  // hidden ones and those of no height (width) of their own, in runs (as
  // PastHidden passes the hidden ones).  Walks that add sizes go through
  // this, so that rows of no height cost nothing either.
  DWORD PastEmpty(BOOL bRows, DWORD n, DWORD nLimit);
  // the same over display positions (frozen rows, then from the top row)
  DWORD PastEmptyPositions(BOOL bRows, DWORD p, DWORD pLast);
  std::vector<std::pair<DWORD, DWORD>> ShownRuns(BOOL bRows, DWORD first, DWORD last);
  virtual CGXCellRange* GetCoveredCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range);
  // merged and floating cells (absent: null); the block a cell is drawn in
  // (covered, else merged, else floating)
  CGXCellRange* GetMergedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range, int nDirection = -1);
  CGXCellRange* GetFloatedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range);
  CGXCellRange* GetSpannedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range);
  // the grid window's parent when it is of a registered parent window class
  // (a sheet-tab window), else null
  CWnd* FindRegisteredParent() const { return GXGetAppData()->FindRegisteredParent(m_pGridWnd); }
  // the block a cell is drawn and measured in (null: the cell alone)
  virtual CGXCellRange* GetCellRangeRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
    return GetSpannedCellsRowCol(nRow, nCol, range);
  }
  // Floating and merged areas are kept in the parameter object's span-cell
  // pools.  A change marks the cells whose areas must be worked out again
  // (lazy modes only); painting and redrawing work out the part they show.
  // Both features at once, the whole table without a range:
  void DelaySpannedCells(const CGXCellRange* pRange = nullptr);
  // The float-cells and merge-cells modes of the parameter object: setting
  // one drops the areas worked out so far and redraws when asked (absent
  // features: nothing, and the modes read 0).
  void SetFloatCellsMode(WORD wMode, BOOL bRedraw = TRUE) {
    if (m_pFloatCellsImp) m_pFloatCellsImp->SetFloatCellsMode(this, wMode, bRedraw);
  }
  WORD GetFloatCellsMode() const { return m_pFloatCellsImp && m_pParam ? m_pParam->m_wFloatCellsMode : 0; }
  void SetMergeCellsMode(WORD wMode, BOOL bRedraw = TRUE) {
    if (m_pMergeCellsImp) m_pMergeCellsImp->SetMergeCellsMode(this, wMode, bRedraw);
  }
  WORD GetMergeCellsMode() const { return m_pMergeCellsImp && m_pParam ? m_pParam->m_wMergeCellsMode : 0; }
  virtual void DelayFloatCells(const CGXCellRange& range, DWORD nMaxCol = GX_INVALID);
  // 1 when a floated area changed; pWiden (may be null) grows by the changed
  // areas; bNoLock leaves redrawing unlocked while the areas are worked out
  virtual BOOL EvalFloatCells(const CGXCellRange& range, BOOL bNoLock = FALSE, CGXCellRange* pWiden = nullptr,
                              BOOL bUseLookup = TRUE);
  // bFloating 1: does the cell's text float; 0: may a text flow into it
  virtual BOOL CanFloatCell(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style, BOOL bFloating);
  virtual BOOL SetFloatedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags = GX_INVALIDATE);
  // the float span-cell pool in use (the print pool while printing), or null
  CObject* GetFloatCellsPool();
  virtual void DelayMergeCells(const CGXCellRange& range, DWORD nMaxRow = GX_INVALID, DWORD nMaxCol = GX_INVALID);
  virtual BOOL EvalMergeCells(const CGXCellRange& range, BOOL bNoLock = FALSE, CGXCellRange* pWiden = nullptr,
                              BOOL bUseLookup = TRUE);
  // whether the cell takes part in merging in the direction (0 along the
  // row, 1 down the column)
  virtual BOOL CanMergeCell(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style, int nDirection);
  virtual BOOL CanMergeCells(const CGXStyle& a, const CGXStyle& b);
  virtual BOOL SetMergedCells(int nDirection, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                              UINT flags = GX_INVALIDATE);
  // the last merged area recorded (the evaluation follows chains of merges
  // from it); not valid between the steps that look for one
  CGXCellRange m_rangeLastMerged;
  // A cell range grown until no merged, floated (or covered) area reaches
  // out of it (absent features: unchanged); the rectangle of a range so grown.
  void ExpandRangeByMergedCells(CGXCellRange& range);
  void ExpandRangeByFloatedCells(CGXCellRange& range);
  virtual void ExpandRangeByCoveredCells(CGXCellRange& range);
  // by every covered, merged and floated block it touches (and those they touch)
  void ExpandRangeBySpannedCells(CGXCellRange& range);
  CRect CalcSpannedRectFromRange(const CGXCellRange& range);
  // Works out the merged, then the floating areas of the range's frozen and
  // scrolling panes (the spanned-cells drawing; absent: 0); 1 when any changed.
  virtual BOOL OnDrawSpannedCells(const CGXCellRange& range, DWORD nFrozenRows, DWORD nFrozenCols, DWORD nTopRow,
                                  DWORD nLeftCol, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock, CGXCellRange* pWiden,
                                  BOOL bUseLookup);
  // the same for a range about to be redrawn, with the grid's panes
  BOOL PrepareSpannedRedraw(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup);
  // the styles composed while floating and merged areas are worked out
  GridStyleCache m_FloatStyleCache, m_MergeStyleCache;
  // A blank style from the free list (or a new one); a style handed back is
  // emptied and kept for reuse (at most 500; more are deleted).
  virtual CGXStyle* CreateStyle();
  virtual void RecycleStyle(CGXStyle* p);
  // the redraw of a changed covered, floated or merged area (absent feature: 0)
  virtual BOOL UpdateCoveredCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                        BOOL bCreateHint = TRUE);
  virtual BOOL UpdateFloatedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                  BOOL bCreateHint = TRUE);
  virtual BOOL UpdateMergedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                 BOOL bCreateHint = TRUE);
  virtual BOOL SetCoveredCellsRowCol(DWORD nRow, DWORD nCol, DWORD nToRow, DWORD nToCol, UINT flags = GX_UPDATENOW,
                                     int ctCmd = 0);
  // the store layer of covering: the block (top, left)..(bottom, right)
  // covered (bSet) or uncovered in the shared list (absent: 0)
  virtual BOOL StoreCoveredCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, BOOL bSet) {
    return m_pCoveredCellsImp ? m_pCoveredCellsImp->StoreCoveredCellsRowCol(this, nTop, nLeft, nBottom, nRight, bSet)
                              : FALSE;
  }
  virtual BOOL CanUserResize() { return m_pUserResizeImp != nullptr; }
  // Resizing rows and columns with the mouse, passed to the resizing
  // feature (absent: nothing starts); a program may take over any step,
  // OnEndTrackingResize to act on the size the user chose.
  // nMode: 1 a row, 2 a column; size: the row's (cy) or column's (cx) new
  // size as the mouse gives it.
  virtual BOOL OnStartTrackingResize(DWORD nRow, DWORD nCol, int nMode) {
    return m_pUserResizeImp ? m_pUserResizeImp->OnStartTrackingResize(this, nRow, nCol, nMode) : FALSE;
  }
  virtual void OnMoveTrackingResize(DWORD nRow, DWORD nCol, int nMode, CSize& size) {
    if (m_pUserResizeImp) m_pUserResizeImp->OnMoveTrackingResize(this, nRow, nCol, nMode, size);
  }
  virtual void OnEndTrackingResize(DWORD nRow, DWORD nCol, int nMode, CSize& size) {
    if (m_pUserResizeImp) m_pUserResizeImp->OnEndTrackingResize(this, nRow, nCol, nMode, size);
  }
  // the grid window takes (holds) the mouse
  void CaptureMouse();
  BOOL HoldsCapture() const;
  virtual void OnCancelTrackingResize() {
    if (m_pUserResizeImp) m_pUserResizeImp->OnCancelTrackingResize(this);
  }
  // fitting to the contents (the fit feature; absent: 0)
  virtual BOOL ResizeRowHeightsToFit(const CGXCellRange& range, BOOL bBlocks = TRUE, UINT flags = GX_UPDATENOW) {
    return m_pResizeToFitImp ? m_pResizeToFitImp->ResizeRowHeightsToFit(this, range, bBlocks, flags) : FALSE;
  }
  virtual BOOL ResizeColWidthsToFit(const CGXCellRange& range, BOOL bBlocks = TRUE, UINT flags = GX_UPDATENOW) {
    return m_pResizeToFitImp ? m_pResizeToFitImp->ResizeColWidthsToFit(this, range, bBlocks, flags) : FALSE;
  }
  virtual BOOL StoreHideRow(DWORD nRow, BOOL bHide) {
    return m_pHideCellsImp ? m_pHideCellsImp->StoreHideRow(this, nRow, bHide) : FALSE;
  }
  virtual BOOL StoreHideCol(DWORD nCol, BOOL bHide) {
    return m_pHideCellsImp ? m_pHideCellsImp->StoreHideCol(this, nCol, bHide) : FALSE;
  }
  // Rows (columns) nFrom..nTo take the hidden flags given one by one.
  BOOL HideRowsEach(DWORD nFrom, DWORD nTo, const BOOL* pHide, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  BOOL HideColsEach(DWORD nFrom, DWORD nTo, const BOOL* pHide, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // where an application refuses resizing (TRUE in the grid)
  virtual BOOL CanStartResizeCol(DWORD) { return TRUE; }
  virtual BOOL CanStartResizeRow(DWORD) { return TRUE; }
  virtual BOOL CanChangeColWidth(DWORD, int) { return TRUE; }
  virtual BOOL CanChangeRowHeight(DWORD, int) { return TRUE; }
  virtual BOOL CanApplyColWidth(DWORD, int) { return TRUE; }
  virtual BOOL CanApplyRowHeight(DWORD, int) { return TRUE; }
  // the state of a border drag (the resize feature's)
  GX_RESIZE_STATE m_resize;

  // ---- a pane of a dynamic splitter (set by the view) ----
  // A pane below the first pane row shows no column headers, one right of
  // the first pane column no row headers: their header rows (columns) are
  // hidden on the screen.
  CSplitterWnd* m_pSplitterWnd = nullptr;
  int m_nSplitRow = 0, m_nSplitCol = 0;
  BOOL m_bShowColHeaders = TRUE, m_bShowRowHeaders = TRUE;
  // the next size message repaints the whole window
  void ForgetClientSize() { m_sizeLastClient = CSize(0, 0); }

  // ---- dragging selected rows and columns (the drag feature; absent: 0) ----
  virtual BOOL BeginSelectionDrag(DWORD nRow, DWORD nCol);
  virtual BOOL MoveSelectionDrag(DWORD nPrevRow, DWORD nPrevCol, DWORD nRow, DWORD nCol);
  virtual BOOL DropSelectionDrag(DWORD nTop, DWORD nLeft, DWORD nRow, DWORD nCol);
  virtual BOOL CancelSelectionDrag();
  // where an application refuses a drag or a drop (TRUE in the grid; a drag
  // does not start while Ctrl or Shift is down)
  virtual BOOL CanDragSelection(DWORD, DWORD);
  virtual BOOL CanDropRows(DWORD, DWORD, DWORD) { return TRUE; }
  virtual BOOL CanDropCols(DWORD, DWORD, DWORD) { return TRUE; }
  virtual BOOL CanMoveRowsTo(DWORD, DWORD, DWORD) { return TRUE; }
  virtual BOOL CanMoveColsTo(DWORD, DWORD, DWORD) { return TRUE; }
  // the drag's state: mode 2 rows, 1 columns, 0 idle; the drop row and
  // column; the dragged range's place in the selection
  struct GX_SELDRAG_STATE {
    BOOL bDragging = FALSE;
    int nMode = 0;
    DWORD nDropRow = 1, nDropCol = 1;
    POSITION pos = nullptr;
    CGXCellRange range;  // the dragged rows (columns)
    std::unique_ptr<CGXDragLineWnd> pLineWnd;
  } m_selDrag;
  // a cursor shown whatever lies under the mouse (0: none)
  virtual void SetCursorOverride(WORD nId) { m_nCursorOverride = nId; }
  WORD m_nCursorOverride = 0;

  // ---- sorting (the sort feature; absent: 0) ----
  virtual BOOL SortRows(const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags = GX_UPDATENOW);
  virtual BOOL SortCols(const CGXCellRange& range, CGXSortInfoArray& keys, UINT flags = GX_UPDATENOW);
  virtual BOOL MoveDataRows(const CGXCellRange& range, const CDWordArray& order, UINT flags = GX_UPDATENOW,
                            int ctCmd = 0);
  virtual BOOL MoveDataCols(const CGXCellRange& range, const CDWordArray& order, UINT flags = GX_UPDATENOW,
                            int ctCmd = 0);
  // the steps of a sort: one row's (column's) key texts, then the items
  // ordered by them
  virtual BOOL GetSortKeysRows(DWORD nRow, CGXSortInfoArray& keys, CString* pTexts);
  virtual BOOL GetSortKeysCols(DWORD nCol, CGXSortInfoArray& keys, CString* pTexts);
  virtual void SortKeyArray(CGXSortKeyItems& items);
  // the text a cell sorts by under the key: its control's sort key
  virtual BOOL GetControlText(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXSortInfo& key,
                              const CGXStyle& style, CString& text);
  // the store layer of a sort's move: the data object reorders its cells
  virtual BOOL StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order);
  virtual BOOL StoreMoveDataCols(const CGXCellRange& range, const CDWordArray& order);
  // after the data of the range's rows (columns) moved: the current cell
  // reloaded and the grid redrawn
  virtual void UpdateMoveDataRows(const CGXCellRange& range, UINT flags, BOOL bCreateHint = TRUE);
  virtual void UpdateMoveDataCols(const CGXCellRange& range, UINT flags, BOOL bCreateHint = TRUE);

  // ---- zoom ----
  virtual BOOL SetZoom(int nZoom, UINT flags = GX_UPDATENOW);
  virtual BOOL StoreZoom(int nZoom, BOOL bCreateHint = TRUE);
  virtual void UpdateZoom(int nOldZoom, UINT flags, BOOL bCreateHint = TRUE);
  virtual int GetZoom();
  static constexpr int GX_MINZOOM = 10;
  static constexpr int GX_MAXZOOM = 1000;

  // ---- styles ----
  virtual BOOL GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mt = 1, int nType = 0);
  // The nearest cell from nFrom towards nTo (both included) along column
  // nLine (bRows) or row nLine whose style may differ from the cells'
  // between: the cells before it hold the same style (the data store's
  // CGXData::FindOwnStyle), so merged areas pass them at once.  FALSE when
  // there is none.  The store answers for the library's own grid windows
  // and views; a grid class of a program's own may give its cells styles
  // or merge rules of its own (GetStyleRowCol, ComposeStyleRowCol,
  // LookupStyleRowCol, CanMergeCell), so for it every cell may differ
  // (nFrom) unless it answers here itself, e.g. from the store when its
  // cells are the store's.
  virtual BOOL FindOwnStyle(BOOL bRows, DWORD nLine, DWORD nFrom, DWORD nTo, DWORD& nFound);
  virtual BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt = 0, int nType = 0);
  virtual void ComposeStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle* pStyle, BOOL bApplyStandard = TRUE);
  virtual const CGXStyle& LookupStyleRowCol(DWORD nRow, DWORD nCol);
  virtual BOOL SetStyleRange(const CGXCellRange& range, const CGXStyle* pStyle, int mt = 0, int nType = 0,
                             const CObArray* pCellsArray = nullptr, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  BOOL SetStyleRange(const CGXCellRange& range, const CGXStyle& style, int mt = 0) {
    return SetStyleRange(range, &style, mt, 0, nullptr, GX_UPDATENOW, 0);
  }
  // The value stored in the range's cells with the style type nType
  // (SetStyleRange's); the short form stores with type 0.
  virtual BOOL SetValueRange(const CGXCellRange& range, LPCTSTR pszValue, int mt, int nType, UINT flags);
  BOOL SetValueRange(const CGXCellRange& range, LPCTSTR pszValue, int mt = 0, UINT flags = GX_UPDATENOW) {
    return SetValueRange(range, pszValue, mt, 0, flags);
  }
  // a whole number stored as a number value
  virtual BOOL SetValueRangeLong(const CGXCellRange& range, LONG nValue, int mt = 0, int nType = 0,
                                 UINT flags = GX_UPDATENOW);
  // a text stored as the value of one cell, as a change the user can undo
  BOOL SetValueRowCol(DWORD nRow, DWORD nCol, const CString& s, UINT nFlags = GX_UPDATENOW) {
    return SetValueRange(CGXCellRange(nRow, nCol), s, 0, nFlags);
  }
  // a style stored for one cell straight into the data, as the cells store
  // the styles the grid hands them
  BOOL StoreValueRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt = 0, int nType = 0) {
    return StoreStyleRowCol(nRow, nCol, pStyle, mt, nType);
  }
  // the same with a text that may be null (an empty value)
  virtual BOOL SetValueRangeText(const CGXCellRange& range, LPCTSTR pszText, int mt = 0, int nType = 0,
                                 UINT flags = GX_UPDATENOW);
  // the value as it was stored, read with the default style type: a formula
  // sheet gives a formula's expression, a text with its leading "'" and a
  // number with all its digits; the raw-value display draws and measures it
  CString GetValueRowCol(DWORD nRow, DWORD nCol);
  // the same (the name the raw-value display has used)
  CString GetRawValueRowCol(DWORD nRow, DWORD nCol);
  // the value the cell holds as it shows it (a formula sheet's computed
  // value), which the cells' choices, checks and masks compare with
  CString GetComputedValueRowCol(DWORD nRow, DWORD nCol);
  CString GetComposedValueRowCol(DWORD nRow, DWORD nCol);
  const CGXStyle& GetStandardStyle();
  // a base style of the styles table; CNotSupportedException when the table
  // has no style of that id
  const CGXStyle& GetBaseStyle(WORD nId);
  virtual BOOL ChangeBaseStyle(WORD nId, const CGXStyle& style, int mt = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // The whole styles table or properties replaced by a copy of the given
  // ones (recorded for undo); FALSE when the grid honours its read-only state
  // and is read-only.
  virtual BOOL ChangeStylesMap(const CGXStylesMap& map, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL ChangeProperties(const CGXProperties& props, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  BOOL ChangeRowHeaderStyle(const CGXStyle& style, int mt = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  BOOL ChangeColHeaderStyle(const CGXStyle& style, int mt = 0, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  // the update layers of style changes: the changed part redrawn (and told
  // to the other views)
  virtual void UpdateStyleRange(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType, UINT flags,
                                BOOL bCreateHint = TRUE);
  virtual void UpdateBaseStyle(WORD nId, UINT flags, BOOL bCreateHint = TRUE);
  // after the shared properties (styles table) were changed in place
  virtual void UpdateProperties(UINT flags = GX_UPDATENOW, BOOL bCreateHint = TRUE);
  virtual void UpdateStylesMap(UINT flags = GX_UPDATENOW, BOOL bCreateHint = TRUE);
  virtual void FreeObjectCache() {
    if (m_bLockObjectCache) return;
    // nothing kept since the last time (a table refilled cell by cell): only
    // the current cell's composed style goes
    if (m_nDrawNesting == 0 && m_mapStyles.empty() && !m_bControlStyleLoaded &&
        (m_bKeepGDIObjects || (!m_hOldGridFont && m_mapFonts.empty() && m_mapBrushes.empty() && m_mapPens.empty()))) {
      m_bCurrentStyleValid = FALSE;
      m_bStyleCachePending = FALSE;
      return;
    }
    FreeKeptObjects();
  }
  static CString GetColumnLetters(DWORD nCol);

  // ---- controls ----
  void RegisterControl(WORD nId, CGXControl* pControl, BOOL bDefault = FALSE, BOOL bAddToStylesMap = TRUE);
  virtual CGXControl* GetRegisteredControl(WORD nId);
  virtual CGXControl* GetControl(DWORD nRow, DWORD nCol);

  // ---- drawing objects ----
  CFont* LookupFont(const CGXFont& font);
  CBrush* LookupBrush(const CGXBrush& brush);
  CPen* LookupPen(const CGXPen& pen);
  CFont* SelectZoomedFont(CDC* pDC, const CGXFont& font);
  virtual CFont* LoadFont(CDC* pDC, const CGXStyle& style, const CGXStyle* pOther = nullptr);

  // ---- painting ----
  virtual void OnGridDraw(CDC* pDC);
  // Paints the part of the grid inside the rectangle (the block of rows and
  // columns under it, the area beyond the cells, the selection frame).
  virtual void DrawGridArea(CDC* pDC, const CRect& rectClip);
  // Paints a block of display rows and columns in one pass.
  virtual void DrawGridArea(DWORD nFirstRow, DWORD nFirstCol, DWORD nLastRow, DWORD nLastCol, CDC* pDC);
  // The steps of a pass, for the spanned-cells and old drawings.
  void PrepareSpannedDrawStruct(DrawStruct& ds);
  virtual void ComputeCellFlags(DrawStruct& ds, DWORD i, DWORD j);
  virtual void DrawCell(DrawStruct& ds, DWORD i, DWORD j);
  void DrawInvertCells(DrawStruct& ds);
  void EraseBackgroundOutsideCells(DrawStruct& ds);
  // the lines and borders of one column (row) of the block, joined into runs
  void DrawVertGridLines(DrawStruct& ds, DWORD j);
  void DrawHorzGridLines(DrawStruct& ds, DWORD i);
  // the bordered sides of a cell: top, bottom, left, right
  void DrawCellBorders(CDC* pDC, const CRect& rect, const CGXStyle& style);
  // marker lines and frames (flags 8 and 4 invert, 2 dashed, 1 in the
  // marker colour, 0 in the grid-line colour); type 1 a column, 2 a row
  virtual void DrawInvertLine(CDC* pDC, int x, int y, int width, int height, int type, DWORD nRowCol, UINT flags);
  CRect CalcDropLineRect(int type, DWORD nRowCol);
  void DrawDropLine(CDC* pDC, int type, DWORD nRowCol, UINT flags);
  // the pass being painted (null outside one) and the nesting of passes
  DrawStruct* GetDrawStruct() const { return m_pDrawStruct; }
  int GetDrawNesting() const { return m_nDrawNesting; }
  // set when a paint message arrived while printing
  BOOL m_bPrinted = FALSE;
  virtual void DrawBrushRect(CDC* pDC, const CRect& rect, const CGXBrush& brush);
  virtual void DrawInvertCell(CDC* pDC, const CRect& rect);
  // one side of a cell's frame in the pen (sides 0 left, 1 right, 2 top,
  // 3 bottom); a patterned pen over the given interior fills the side's strip
  virtual void DrawBorderLine(const CGXPen& pen, const CRect& rect, int side, CDC* pDC,
                              const CGXBrush* pInterior = nullptr);
  // the cell's control draws it; the current cell's control is bound to it first
  virtual void DrawCellWithControl(CDC* pDC, CGXControl* pControl, const CRect& rect, DWORD nRow, DWORD nCol,
                                   const CGXStyle& style);
  // the same with the control registered for the style's control id
  void DrawCellWithControl(CDC* pDC, DWORD nRow, DWORD nCol, const CRect& rect, const CGXStyle& style) {
    DrawCellWithControl(pDC, GetRegisteredControl(style.Has(CGXStyle::incControl) ? style.GetControl() : 0), rect, nRow,
                        nCol, style);
  }
  void SetDoubleBuffering(BOOL b) { m_bDoubleBuffer = b; }
  BOOL IsDoubleBuffering() const { return m_bDoubleBuffer; }
  virtual void Redraw(UINT flags = GX_INVALIDATE, BOOL bCreateHint = FALSE);
  virtual void RedrawRowCol(DWORD nRow, DWORD nCol, UINT flags = GX_INVALIDATE, BOOL bCreateHint = FALSE);
  virtual void RedrawRowCol(const CGXCellRange& range, UINT flags = GX_INVALIDATE, BOOL bCreateHint = FALSE);
  void RedrawRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags, BOOL bCreateHint = FALSE) {
    RedrawRowCol(CGXCellRange(nTop, nLeft, nBottom, nRight), flags, bCreateHint);
  }
  // a range whole (rows, columns or the table as far as the counts go) and one cell
  void RedrawRange(const CGXCellRange& range, UINT flags = GX_INVALIDATE, BOOL bCreateHint = FALSE) {
    RedrawRowCol(range, flags, bCreateHint);
  }
  void RedrawCell(DWORD nRow, DWORD nCol, UINT flags = GX_INVALIDATE, BOOL bCreateHint = FALSE) {
    RedrawRowCol(CGXCellRange(nRow, nCol), flags, bCreateHint);
  }
  // A changed range redrawn with the flags of the change.  Asked to paint at
  // once, the first change of a message paints at once; later ones (a refill
  // of many cells, one call each) wait, as one range, until the message is
  // over (GXM_PAINTPOSTED, posted to the grid window), are then invalidated
  // and painted with the window's next paint, in its turn after its parents'
  // (or sooner, when a paint of the window comes first).  A range holding the
  // current cell always paints at once, with what waits (its control follows
  // the new style).
  void RedrawChangedRange(const CGXCellRange& range, UINT flags);
  // the message is over: what changes left waiting is invalidated
  void OnPaintPosted();
  // what changes left waiting added to the window's update region (every
  // paint of the window takes them along)
  void InvalidateWaitingCells();
  BOOL LockUpdate(BOOL bLock = TRUE);
  // Paints at once only the cells whose data object marks them changed (a
  // recalculation's results; each row from its first changed cell on), then
  // clears their marks; 0 on an empty grid or when a recalculation reports
  // an error (its text goes to pErrorStr, else to a message box).
  virtual BOOL RefreshViews(BOOL bRecalc = FALSE, CString* pErrorStr = nullptr, BOOL bCreateHint = TRUE);
  BOOL IsChangedCellsOnly() const { return m_bChangedCellsOnly; }
  // The cells a changed-cells-only pass left alone (the screen keeps them):
  // taken out of the dc's clip region, for copying a picture painted
  // off-screen onto the window (0, or the SaveDC level to restore), and
  // forgotten.
  int ExcludeNoRepaintRects(CDC* pDC);
  // Adds a copy of rect to the rectangles the current paint leaves out of
  // its final copy to the screen (a cell window placed there, cells left
  // alone); neighbours join into one.  The list is dropped after the paint.
  void ExcludeRect(const CRect& rect);
  void FreeNoRepaintRects() { m_aRectNoRepaint.clear(); }
  const std::vector<CRect>& GetNoRepaintRects() const { return m_aRectNoRepaint; }
  // the data object's mark of a cell whose value a recalculation changed
  virtual BOOL GetUpdateFlag(DWORD nRow, DWORD nCol);
  virtual BOOL SetUpdateFlag(DWORD nRow, DWORD nCol, BOOL bUpdate);
  // The grid window's DC, kept between uses (the printer's DC while
  // printing), prepared and with the standard font selected; released by
  // ReleaseGridDC (kept while a long operation runs).
  CDC* GetGridDC();
  void ReleaseGridDC();
  BOOL HasGridDC() const { return m_pGridDC != nullptr; }
  // Set around a repaint made at once while a caller may still hold the
  // cached DC, fonts, brushes or pens: freeing the caches then leaves them
  // alone (the composed styles still go).
  BOOL m_bKeepGDIObjects = FALSE;
  // While set, freeing the caches does nothing at all.
  BOOL m_bLockObjectCache = FALSE;
  // set when a cell control takes its own copy of a cell's style: the next
  // FreeObjectCache tells the controls to drop theirs
  BOOL m_bControlStyleLoaded = FALSE;
  BOOL IsLockUpdate() const { return m_bLockUpdate; }
  // the draw-interior flag read by the controls (set for cells outside runs)
  BOOL m_bDrawInterior = FALSE;
  BOOL m_bDrawSpanned = FALSE;
  // once the old drawing path painted, it stays chosen for the grid's life
  BOOL m_bOldDrawingUsed = FALSE;

  // ---- scrolling ----
  virtual BOOL ScrollBy(int direction, DWORD nCount);
  virtual BOOL DoScroll(int direction, DWORD nCount);
  // the scroll of the page and home moves of the current cell (DoScroll)
  virtual BOOL ScrollForMove(int direction, DWORD nCount) { return DoScroll(direction, nCount); }
  // rows (columns) a page up (left) scrolls: those above the top row that
  // fit into the scrollable room together with the top row, at least 1; 0
  // at the first scrollable row
  DWORD CalcPageUpCount(BOOL bRows);
  // the current cell's control learns of a scroll (CGXControl::OnGridScroll)
  void TellControlOfScroll(UINT message, UINT nSBCode, UINT nPos);
  virtual BOOL ScrollCellInView(DWORD nRow, DWORD nCol, UINT flags = GX_UPDATENOW, BOOL bFloated = FALSE);
  virtual void UpdateScrollbars(BOOL bNoRepaint = TRUE, BOOL bOnlyIfCountChanged = FALSE);
  virtual void SetScrollBarMode(int nBar, WORD wMode, BOOL bApply = TRUE);
  WORD GetScrollBarMode(int nBar) const;
  virtual int SetScrollPos(int nBar, LONGLONG nPos, BOOL bRedraw = TRUE);
  virtual LONGLONG GetScrollPos(int nBar);
  virtual void SetScrollRange(int nBar, LONGLONG nMin, LONGLONG nMax, BOOL bRedraw = TRUE);
  virtual void GetScrollRange(int nBar, LONGLONG* pMin, LONGLONG* pMax);
  DWORD GetScrollFactor(int nBar) const { return nBar == SB_VERT ? m_nVScrollFactor : m_nHScrollFactor; }
  BOOL LockScrollbars(BOOL bLock);
  BOOL StartAutoScroll(BOOL bCapture, BOOL bVert, BOOL bHorz);
  void StopAutoScroll();
  BOOL IsAutoScrolling() const { return m_bAutoScroll; }
  // each StartAutoScroll is a new request (the plug-in starts its stepping
  // afresh); the axes it allows
  DWORD GetAutoScrollRequest() const { return m_nAutoScrollRequest; }
  BOOL IsAutoScrollAllowed(BOOL bVert) const { return bVert ? m_bAutoScrollVert : m_bAutoScrollHorz; }
  // the area auto scrolling keeps the pointer in: the grid less the header
  // and frozen rows (top) and columns (left)
  CRect GetAutoScrollArea();

  // ---- plug-ins: they see the window's messages before the core ----
  void AddPlugin(CGXPluginComponent* pPlugin);
  void AttachWheelPlugin();
  void EnableAutoScroll();

  // ---- features: each creates its implementation once (a second call keeps
  // the first); the control factory calls them for every new grid.  Most are
  // defined beside their implementations in the features library.
  void EnableFindReplace();
  void EnableHideCells();
  void EnableResizeToFit();
  void EnableUpdateHints();
  void EnableUndoRedo();
  void EnableSorting();
  void EnableOldDrawing();
  void EnableCoveredCells();
  void EnableMergeCells();
  void EnableFloatCells();
  void EnablePrinting();
  void EnableUserSelectRange();
  void EnableExcelLikeFrame();
  void EnableUserDragSelectRange();
  void EnableUserResizeCells();
  void EnableOptimizedUpdate();
  void EnableMarkEditHeader();
  void EnableFreezeMenuHelper();
  void EnableDirectCopyMoveCells();
  void EnableTextDataExchange();
  void EnableStyleDataExchange();
  void EnableCutPaste();
  void EnableClearCells();
  void EnableExcelLikeFill();
  void EnableDrawSpannedCells();
  void EnableCalcSize();
  BOOL HasAutoScrollPlugin() const { return m_pAutoScrollPlugin != nullptr; }
  CGXPluginComponent* GetWheelPlugin() const { return m_pWheelPlugin; }
  // TRUE when a plug-in consumed the message
  BOOL DispatchToPlugins(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual void SetSkipScrollInView(BOOL b) { m_bSkipScrollInView = b; }
  virtual BOOL GetSkipScrollInView() const { return m_bSkipScrollInView; }
  // the same one-shot lock: sets it and answers the setting before
  BOOL LockScrollCellInView(BOOL bLock) {
    const BOOL was = GetSkipScrollInView();
    SetSkipScrollInView(bLock);
    return was;
  }
  BOOL IsScrollCellInViewLocked() const { return GetSkipScrollInView(); }
  virtual BOOL CanChangeTopRow(DWORD) { return TRUE; }
  virtual BOOL CanChangeLeftCol(DWORD) { return TRUE; }
  virtual void OnTopRowChanged() {}
  virtual void OnLeftColChanged() {}
  virtual void OnBeforeRowColAccess(DWORD, DWORD) {}
  // last page's first scrollable row / column
  DWORD CalcLastPageTopRow();
  DWORD CalcLastPageLeftCol();

  // ---- current cell ----
  // The current cell: none while the grid prints, unless bIgnorePrinting.
  BOOL GetCurrentCell(DWORD& nRow, DWORD& nCol, BOOL bIgnorePrinting = FALSE);
  BOOL GetCurrentCell(DWORD* pRow, DWORD* pCol, BOOL bIgnorePrinting = FALSE);
  // whether (nRow, nCol) is the current cell (GX_INVALID matches any row or
  // column); never while the grid prints, unless bIgnorePrinting
  BOOL IsCurrentCell(DWORD nRow, DWORD nCol, BOOL bIgnorePrinting = FALSE) {
    if (!m_bCurrentCell || (m_bPrinting && !bIgnorePrinting)) return FALSE;
    if ((nRow != m_nCurRow && nRow != GX_INVALID) || (nCol != m_nCurCol && nCol != GX_INVALID)) return FALSE;
    return CurrentCellInside();
  }
  // the current cell's position lies within the row and column counts
  BOOL CurrentCellInside();
  BOOL IsCurrentCell() const { return m_bCurrentCell; }
  CGXControl* GetCurrentCellControl();
  // the current cell's control while it is bound to the current cell, else null
  CGXControl* BoundCurrentCellControl();
  // drops the composed style kept for the current cell and, with
  // bControl, the control found for it: both are looked up again
  void FreeCurrentCellStyle(BOOL bControl) {
    m_bCurrentStyleValid = FALSE;
    if (bControl) m_pCurrentControl = nullptr;
  }
  // the current cell moved with inserted, removed or moved rows or
  // columns: its control binds to the new place and keeps what was typed
  void RebindCurrentCell();
  // stores the current cell's place (bValid) or marks that there is none;
  // its control and composed style are looked up anew
  void SetCurrentCellPosition(BOOL bValid, DWORD nRow, DWORD nCol);
  virtual BOOL SetCurrentCell(DWORD nRow, DWORD nCol, UINT flags = GX_UPDATENOW | GX_SCROLLINVIEW);
  virtual BOOL MoveCurrentCell(int direction, DWORD nCell = 1, BOOL bCanSelectRange = FALSE);
  virtual BOOL FindNextCell(int direction, DWORD& nRow, DWORD& nCol);
  // A control was set up for a cell (the controls call it): a cell other
  // than the last one set up is a new current cell (OnCurrentCellChanged).
  virtual void OnInitCurrentCell(DWORD nRow, DWORD nCol);
  virtual void OnCurrentCellChanged(DWORD, DWORD) {}
  // the current cell's control is active (editing), not while printing
  BOOL IsActiveCurrentCell();
  // the current cell's text as its control shows it; empty without one
  void GetCurrentCellText(CString& strText);
  // a mouse move over a cell while no press is tracked that the cell's
  // control left alone (TRUE: taken, the grid sets no cursor)
  virtual BOOL OnMouseMoveRowCol(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  virtual BOOL CanSelectCurrentCell(BOOL bSelect, DWORD dwSelectRow, DWORD dwSelectCol, DWORD dwOldRow, DWORD dwOldCol);
  virtual BOOL TransferCurrentCell(BOOL bSaveAndValidate = TRUE, UINT flags = GX_UPDATENOW, BOOL bCreateHint = TRUE);
  virtual void ResetCurrentCell(BOOL bStore = FALSE);
  virtual void HideCurrentCell();
  virtual BOOL OnValidateCell(DWORD, DWORD) { return TRUE; }
  virtual BOOL OnStartEditing(DWORD, DWORD) { return TRUE; }
  virtual BOOL OnEndEditing(DWORD, DWORD) { return TRUE; }
  virtual BOOL OnLeftCell(DWORD, DWORD, DWORD, DWORD) { return TRUE; }
  virtual BOOL OnDeleteCell(DWORD, DWORD) { return TRUE; }
  virtual BOOL OnCancelEditing(DWORD, DWORD) { return TRUE; }
  virtual void OnCanceledEditing(DWORD, DWORD) {}
  virtual void OnModifyCell(DWORD, DWORD) {}
  virtual void SetWarningText(LPCTSTR psz) { m_sWarningText = psz ? psz : ""; }
  virtual void DisplayWarningText();
  // The cell controls' and sheet tabs' requests (private messages): a move
  // of the current cell (types 0..3: first row, up, down, last row; 4: the
  // row value below the headers; other types answer type - 4), and whether
  // the current cell's text passes its validation (1; a refusal shows the
  // warning and answers 0; nothing is checked with bSkip).
  virtual LRESULT OnNavigate(WPARAM nType, LPARAM nValue);
  virtual BOOL OnCheckCurrentCell(BOOL bSkip);

  // ---- keyboard and mouse ----
  virtual BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0);
  virtual BOOL OnGridKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual BOOL OnGridChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual BOOL OnGridLButtonDown(UINT nFlags, CPoint pt);
  virtual BOOL OnGridLButtonUp(UINT nFlags, CPoint pt);
  virtual BOOL OnGridLButtonDblClk(UINT nFlags, CPoint pt);
  virtual BOOL OnGridMouseMove(UINT nFlags, CPoint pt);
  virtual BOOL OnGridRButtonDown(UINT nFlags, CPoint pt);
  virtual BOOL OnGridRButtonUp(UINT nFlags, CPoint pt);
  virtual BOOL OnGridRButtonDblClk(UINT nFlags, CPoint pt);
  virtual BOOL OnGridMButtonDown(UINT nFlags, CPoint pt);
  virtual BOOL OnGridMButtonUp(UINT nFlags, CPoint pt);
  virtual BOOL OnGridMButtonDblClk(UINT nFlags, CPoint pt);
  virtual BOOL OnGridMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  virtual void OnGridVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  virtual void OnGridHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  virtual void OnGridSize(UINT nType, int cx, int cy);
  virtual void OnGridCancelMode();
  virtual BOOL OnGridSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  virtual BOOL OnGridSetFocus(CWnd* pOldWnd = nullptr);
  virtual BOOL OnGridKillFocus(CWnd* pNewWnd = nullptr);
  virtual void OnGridTimer(UINT_PTR nIDEvent);
  virtual LRESULT OnGridPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // In a window of a registered parent class (the sheet tabs): that parent's
  // shared bar 0xEA00 (SB_HORZ) or 0xEA10 (SB_VERT), unless the grid window
  // has its own bar; else null.
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const;
  // A sheet tab's label changed: the parameter object's sheet name takes
  // the label of tab nTab.
  virtual void OnSheetNameChanged(int nTab);
  // At initialisation: a sheet name is written onto the grid window's tab,
  // an empty one takes the tab's label.
  void ExchangeSheetName();
  // Held while the sheet-tab window resizes; releasing it repaints.
  void SetSizeLock(BOOL bLock);
  BOOL GetSizeLock() const { return m_bSizeLock; }
  virtual BOOL OnGridShowWindow(BOOL bShow, UINT nStatus);
  // The brush (and the dc's colours) of the current cell's window: null when
  // there is no current cell or its control colours the window itself.
  virtual HBRUSH OnGridCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  virtual BOOL OnGridDestroy();
  virtual BOOL OnGridMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message, LRESULT* pResult);
  virtual BOOL OnGridCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnGridWinIniChange(LPCTSTR pszSection);
  virtual BOOL OnGridSysColorChange();
  virtual UINT OnGridGetDlgCode(UINT nCode) { return nCode | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }
  virtual BOOL OnGridPreTranslateMessage(MSG* pMsg);
  // offers the message to the plug-ins (TRUE: one took it)
  virtual BOOL OnGridWndProc(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return DispatchToPlugins(message, wParam, lParam, pResult);
  }
  // activation changes of the grid (focus, the host's activation): leaving
  // stores and ends the current cell's editing (0: refused)
  virtual BOOL OnActivateGrid(BOOL bActivate);
  BOOL IsGridActive() const { return m_bActive; }
  // tells the library's grid hooks of this grid
  virtual void NotifyGridHooks();
  // a cell control moving the focus itself sets this so that the grid does
  // not take the focus change for an activation change
  BOOL m_bIgnoreFocus = FALSE;
  // The common start of a press: FALSE cancels (the grid holds the capture,
  // or a button of the conflict mask is down); else the hit of the point.
  BOOL PrepareMouseAction(UINT nFlags, CPoint pt, UINT nConflict, int& ht, DWORD& nRow, DWORD& nCol);
  // A tracked press of a button over cells: hit state 0x04 pressed, 0x08
  // moved, 0x10 released, 0x20 over the last-move cell, 0x40 over the press
  // cell, with the mouse-action flags; FALSE ends the tracking.
  virtual BOOL OnLButtonHitRowCol(DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt, UINT nFlags,
                                  WORD nHitState);
  virtual BOOL OnMButtonHitRowCol(DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt, UINT nFlags,
                                  WORD nHitState);
  virtual BOOL OnRButtonHitRowCol(DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt, UINT nFlags,
                                  WORD nHitState);
  // cell-level hooks (the selection feature takes left clicks, the sort
  // feature double clicks on headers; the others answer 0)
  virtual BOOL OnLButtonClickedRowCol(DWORD nRow, DWORD nCol, UINT nFlags, CPoint pt);
  virtual BOOL OnMButtonClickedRowCol(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  virtual BOOL OnRButtonClickedRowCol(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  virtual BOOL OnLButtonDblClkRowCol(DWORD nRow, DWORD nCol, UINT nFlags, CPoint pt);
  virtual BOOL OnMButtonDblClkRowCol(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  virtual BOOL OnRButtonDblClkRowCol(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  // the mouse moves over a cell without a button held (the cell's control
  // asks its children first and this in any case)
  virtual BOOL OnMouseMoveOver(DWORD, DWORD, UINT, CPoint) { return FALSE; }
  // a cell's button (check box, push button, radio button) was clicked
  virtual void OnClickedButtonRowCol(DWORD, DWORD) {}
  // a click landed inside the selected text of the cell being edited (the
  // cell keeps its selection); TRUE when the grid did something with it
  virtual BOOL OnClickInSelection(DWORD, DWORD) { return FALSE; }
  // keys the grid itself does not use (0: not handled)
  virtual BOOL OnGridKeyUp(UINT, UINT, UINT) { return FALSE; }
  // a character of a double-byte character set (never assembled here)
  virtual BOOL OnGridDoubleByteChar(const CString&, UINT, UINT) { return FALSE; }
  virtual BOOL OnGridDeadChar(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnGridSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual BOOL OnGridSysKeyUp(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnGridSysChar(UINT, UINT, UINT) { return FALSE; }
  virtual BOOL OnGridSysDeadChar(UINT, UINT, UINT) { return FALSE; }
  BOOL IsMouseTracking() const { return m_nTrackingMode != 0; }
  // the mouse tracking mode (1 column resize, 2 row resize, ...) with the
  // row and column it acts on; FALSE while the mouse tracks nothing
  // whether a row height (mode 1) or a column width (mode 2) is being
  // dragged, and the row or column
  BOOL IsTracking(int* pMode, DWORD* pRowCol) const {
    if (m_nTrackingMode != 1 && m_nTrackingMode != 2) return FALSE;
    const bool col = m_nTrackingMode == 1;
    if (pMode) *pMode = col ? 2 : 1;
    if (pRowCol) *pRowCol = col ? m_nTrackCol : m_nTrackRow;
    return TRUE;
  }
  BOOL IsTracking(int* pMode, DWORD* pRow, DWORD* pCol) const {
    if (pMode) *pMode = m_nTrackingMode;
    if (pRow) *pRow = m_nTrackRow;
    if (pCol) *pCol = m_nTrackCol;
    return m_nTrackingMode != 0;
  }
  // wheel lines per notch (3 unless set); -1 scrolls pages
  int m_nWheelLines = 3;

  // ---- selection (the parameter object's range list) ----
  virtual BOOL IsSelected(DWORD nRow, DWORD nCol, const CGXRangeList* pList = nullptr);
  virtual BOOL CopySelectedRanges(CGXRangeList& list, BOOL bCanUseCurrentCell = TRUE);
  virtual int GetSelectedRowIntervals(CDWordArray& awStart, CDWordArray& awEnd, BOOL bRangeRowsOnly = FALSE,
                                      BOOL bCanUseCurrentCell = TRUE);
  virtual int GetSelectedRows(CDWordArray& awRows, BOOL bRangeRowsOnly = FALSE, BOOL bCanUseCurrentCell = TRUE);
  virtual BOOL NotifySelectionChanged(const CGXCellRange* pRange = nullptr, BOOL bIsDragging = FALSE,
                                      BOOL bKey = FALSE);
  virtual void OnSelectionChanged(const CGXCellRange*, BOOL, BOOL) {}
  // asked before a press (its button flags and point) or a keyboard
  // extension (0, 0, 0) starts a selection at the cell; FALSE refuses
  virtual BOOL CanChangeSelection(DWORD, DWORD, UINT, int, int) { return TRUE; }
  virtual void RedrawSelectionHeaders(const CGXCellRange* pRange = nullptr, BOOL = FALSE, BOOL = FALSE);
  virtual void OnTextNotFound(LPCTSTR) { ::MessageBeep(0); }
  // forwarders to the selection, frame, fill and find features (absent: nothing or 0)
  virtual void SelectRange(const CGXCellRange& range, BOOL bSelect = TRUE, BOOL bUpdate = TRUE);
  virtual BOOL StoreSelectRange(const CGXCellRange& range, BOOL bSelect = TRUE);
  virtual void SetSelection(POSITION pos, DWORD nTop = 0, DWORD nLeft = 0, DWORD nBottom = 0, DWORD nRight = 0);
  virtual void UpdateSelectRange(const CGXCellRange& range, const CGXRangeList* pOld = nullptr, BOOL bHint = TRUE);
  virtual void PrepareChangeSelection(POSITION pos, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                      BOOL bHint = TRUE);
  virtual void DoneChangeSelection(BOOL bHint = TRUE);
  // Moves the current cell; Shift extends the selection (with the feature).
  virtual BOOL MoveCurrentCellEx(int direction, DWORD nCell = 1);
  // Inverts a selected cell in the rectangle: the current cell only with
  // the forced-invert flag or highlight mode 1, and with the spreadsheet-style
  // current cell an inverted frame inside it; clears the forced-invert flag.
  // Without a device context (a cell whose selected state flips) the
  // rectangle is repainted instead.
  virtual void DrawInvertCell(CDC* pDC, DWORD nRow, DWORD nCol, const CRect& rect);
  BOOL m_bForceInvert = FALSE;
  // the selection's extension state (anchor, range being extended, last
  // cell the mouse reached) and the mouse-action flags: 0x0002 a mouse
  // selection is in progress, 0x0080 Ctrl was down at the press
  POSITION m_posSelExtend = nullptr;
  DWORD m_nSelAnchorRow = 0, m_nSelAnchorCol = 0;
  DWORD m_nLastMoveRow = 0, m_nLastMoveCol = 0;
  WORD m_wMouseActionFlags = 0;
  BOOL m_bLockEvalFloat = FALSE, m_bLockEvalMerge = FALSE;
  virtual BOOL LockExcelLikeFrame(BOOL bLock, BOOL bCreateHint = TRUE);
  // the selection frame in a paint pass: only while a window of the program
  // has the focus (an inactive program shows no frame)
  void DrawExcelLikeFrame(CDC* pDC, const CGXCellRange& range, int nHandle, BOOL bHandleOnly) {
    if (m_pExcelLikeFrameImp && ::GetFocus())
      m_pExcelLikeFrameImp->DrawExcelLikeFrame(this, pDC, range, nHandle, bHandleOnly);
  }
  void HideExcelLikeFrame() {
    if (m_pExcelLikeFrameImp) m_pExcelLikeFrameImp->HideExcelLikeFrame(this);
  }
  void UpdateExcelLikeFrame(CDC* pDC, BOOL bErase, const CGXCellRange* pRange) {
    if (m_pExcelLikeFrameImp) m_pExcelLikeFrameImp->UpdateExcelLikeFrame(this, pDC, bErase, pRange);
  }
  // the frame of the last selected range
  void UpdateExcelLikeFrame() {
    CGXRangeList& l = m_pParam->m_SelRects;
    UpdateExcelLikeFrame(nullptr, TRUE, l.IsEmpty() ? nullptr : l.GetRange(l.GetTailPosition()));
  }
  // the frame's state (the frame feature's): the range framed, its handle
  // corner (0 bottom-right, 2 bottom-left, 7 top-right), the lock
  CGXCellRange m_rangeFrame;
  int m_nFrameHandle = 0;
  BOOL m_bFrameLocked = FALSE;
  // the drag fill's state: the source and the target the dotted frame shows
  CGXCellRange m_rangeFillSource, m_rangeFillTarget;
  // Repeats the source cells into the target (the fill feature; absent: nothing).
  virtual void ExcelLikeFillCells(const CGXCellRange& target, const CGXCellRange& source) {
    if (m_pExcelLikeFillImp) m_pExcelLikeFillImp->FillCells(this, source, target);
  }
  // Selects the range a fill has filled (the fill feature; absent: nothing).
  virtual void SelectExcelLikeFillRange(const CGXCellRange& range) {
    if (m_pExcelLikeFillImp) m_pExcelLikeFillImp->SelectFilledRange(this, range);
  }
  // One pane's piece of the selection frame (the frame feature; absent:
  // nothing, FALSE): a grid draws its frame its own way here.
  virtual BOOL DrawFramePiece(CDC* pDC, const CRect& rectPane, const CRect& rectFrame, BOOL bTop, BOOL bLeft,
                              int nHandle, BOOL bHandleOnly) {
    return m_pExcelLikeFrameImp
               ? m_pExcelLikeFrameImp->DrawFramePiece(this, pDC, rectPane, rectFrame, bTop, bLeft, nHandle, bHandleOnly)
               : FALSE;
  }
  // hooks of the drag fill: whether a drag may start on the selected range,
  // whether the target may be filled from the source (both TRUE here)
  virtual BOOL CanStartExcelLikeFill(const CGXCellRange&, UINT, CPoint) { return TRUE; }
  virtual BOOL CanExcelLikeFillRange(const CGXCellRange&, const CGXCellRange&) { return TRUE; }
  // find and replace (the find feature; absent: nothing, 0); a text given
  // to FindNextText becomes the search text
  BOOL FindNextText(LPCTSTR pszText = nullptr, BOOL bSelect = TRUE);
  // the search from a cell on (the row of a hit comes back in nRow)
  BOOL FindTextFrom(DWORD& nRow, DWORD nCol, BOOL bSelect = TRUE) {
    return m_pFindReplaceImp ? m_pFindReplaceImp->FindTextFrom(this, nRow, nCol, bSelect) : FALSE;
  }
  virtual void OnShowFindReplaceDialog(BOOL bFindOnly);
  virtual void OnFindReplace(CFindReplaceDialog* pDialog);
  virtual BOOL OnFindNext(LPCTSTR pszText, BOOL bNext = TRUE, BOOL bCase = FALSE);
  virtual void OnReplaceSel(LPCTSTR pszText, BOOL bNext, BOOL bCase, LPCTSTR pszReplace);
  virtual void OnReplaceAll(LPCTSTR pszText, LPCTSTR pszReplace, BOOL bCase);

  // ---- moving rows and columns (the move feature; absent: 0) ----
  // The block nFrom..nTo ends up starting at nDest (numbered as after the move).
  virtual BOOL MoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL MoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL StoreMoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed = FALSE);
  virtual BOOL StoreMoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bProcessed = FALSE);
  virtual void UpdateMoveRows(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags = GX_UPDATENOW, BOOL bCreateHint = TRUE);
  virtual void UpdateMoveCols(DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags = GX_UPDATENOW, BOOL bCreateHint = TRUE);
  // After a move of rows (columns): the cached last visible row (column)
  // and composed styles are dropped, the stored current cell is renumbered
  // and its control set up again for the cell when it was.
  void RenumberAfterMove(DWORD nFrom, DWORD nTo, DWORD nDest, BOOL bRows);
  // The top row (left column) set without scrolling: the same rows stay shown
  // after rows above them moved.
  void StoreTopRow(DWORD nRow) {
    m_nTopRow = nRow;
    ResetVisibleCaches();
  }
  void StoreLeftCol(DWORD nCol) {
    m_nLeftCol = nCol;
    ResetVisibleCaches();
  }

  // ---- direct copy and move of cells (the direct copy feature; absent: 0) ----
  virtual BOOL CopyCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol, UINT flags = GX_UPDATENOW);
  virtual BOOL StoreCopyCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol);
  virtual BOOL MoveCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol, CObject* pUndoInfo = nullptr,
                               UINT flags = GX_UPDATENOW, int ctCmd = 0);
  virtual BOOL StoreMoveCellsDirect(CGXCellRange range, DWORD nRow, DWORD nCol, CObject*& pUndoInfo, BOOL bCreateUndo,
                                    int ctCmd);

  // ---- marked headers (the mark feature; absent: nothing, FALSE) ----
  virtual void MarkEditHeader(DWORD nRow, DWORD nCol, int nWhich = 0, UINT flags = GX_INVALIDATE) {
    if (m_pMarkEditHeaderImp) m_pMarkEditHeaderImp->MarkEditHeader(this, nRow, nCol, nWhich, flags);
  }
  // read by the header cells while they draw
  BOOL IsHeaderMarked(DWORD nRow, DWORD nCol) {
    return m_pMarkEditHeaderImp
               ? m_pMarkEditHeaderImp->GetMarkHeaderState(this, nRow, nCol, LookupStyleRowCol(nRow, nCol))
               : FALSE;
  }

  // ---- freeze commands (the freeze feature; absent: 0, nothing) ----
  virtual BOOL CanFreezeCols();
  virtual BOOL CanUnfreezeCols();
  virtual void FreezeCols();
  virtual void UnfreezeCols();
  virtual BOOL CanFreezeRows();
  virtual BOOL CanUnfreezeRows();
  virtual void FreezeRows();
  virtual void UnfreezeRows();

  // ---- the formula engine's undo information (the data object's) ----
  virtual BOOL SetEngineUndoMode(BOOL bRecord);
  virtual CObject* TakeEngineUndoInfo();
  virtual BOOL ApplyEngineUndoInfo(CObject* pInfo, BOOL bCreateUndo, BOOL bOnlyRecalc);
  virtual void DiscardEngineUndoInfo();
  virtual void Recalc(BOOL bForce = FALSE);
  // The data object's hooks: a range is about to change (skipped while a
  // batch runs), the error of the last recalculation and its reset
  virtual void NotifyRangeChanging(const CGXCellRange& range);
  // The batch flag: set while a change that told the data object runs
  BOOL GetBatchFlag() const { return m_bBatch; }
  BOOL SetBatchFlag(BOOL bBatch) {
    const BOOL old = m_bBatch;
    m_bBatch = bBatch;
    return old;
  }
  virtual void ResetError();
  virtual BOOL GetError(CString& strError);
  // the parameter object's flag the cell controls ask for (message 0x790)
  virtual BOOL GetParamFlag() { return m_pParam ? m_pParam->m_bControlFlag : FALSE; }
  // Open extension points: nothing in this system uses them; 0 (A6 and A10
  // have no result)
  virtual int ExtensionA2(int) { return 0; }
  virtual int ExtensionA3(int, int, int) { return 0; }
  virtual int ExtensionA4(int, int, int, int) { return 0; }
  virtual int ExtensionA5(int, int, int, int) { return 0; }
  virtual void ExtensionA6() {}
  virtual int ExtensionA7(int, int, int, int) { return 0; }
  virtual int ExtensionA8(int, int, int, int, int) { return 0; }
  virtual int ExtensionA9(int, int, int) { return 0; }
  virtual int ExtensionB2(int, int, int, int) { return 0; }

  // ---- single-range clipboard and clearing (the cut/paste and clear features) ----
  virtual BOOL CopyRangeList(const CGXRangeList& list, BOOL = TRUE);
  // the cells' name for the copy of whole cells
  BOOL CopyCellsRange(const CGXRangeList& list, BOOL bWholeCells) { return CopyRangeList(list, bWholeCells); }
  virtual BOOL CutRangeList(const CGXRangeList& list, BOOL bStyleOnly = TRUE);
  virtual BOOL ClearCellsRangeList(const CGXRangeList& list, BOOL bStyleOnly = TRUE);
  virtual BOOL ClearRangeContents(const CGXCellRange& range, BOOL bStyleOnly = TRUE) {
    return m_pClearCellsImp ? m_pClearCellsImp->ClearRangeContents(this, range, bStyleOnly) : FALSE;
  }
  virtual BOOL CanCopy();
  virtual BOOL Copy();
  virtual BOOL CanCut();
  virtual BOOL Cut();
  virtual BOOL CanPaste();
  virtual BOOL Paste();
  virtual BOOL CanClear();
  virtual BOOL Clear(BOOL bStyleOnly = TRUE);
  virtual BOOL HasClipboardStyles();
  BOOL CopyTextToClipboard(const CGXRangeList& list);
  BOOL CopyCellsToClipboard(const CGXRangeList& list, BOOL bComposed);
  // Copies or moves the cells of the last direct copy or cut to the target.
  virtual BOOL PasteCutCells(const CGXCellRange& range);
  virtual BOOL PasteCellsFromClipboard(const CGXCellRange& range);
  // Asked when a pasted block differs in size from the target; 1 pastes.
  virtual BOOL ConfirmPaste();
  // text and style exchange (the data-exchange features; absent: 0)
  virtual BOOL CopyTextRangeList(CFile& file, const CGXRangeList& list);
  virtual CString GetCellCopyText(DWORD nRow, DWORD nCol);
  virtual BOOL PasteTextFromBuffer(const BYTE* psz, size_t size, const CGXCellRange& range);
  virtual BOOL PasteTextRowCol(DWORD nRow, DWORD nCol, const CString& s, UINT flags, const CGXStyle* pStyle);
  // The lines and the most fields of a line a text paste would fill
  virtual BOOL ParseTextLine(const BYTE* psz, size_t size, DWORD& nLines, DWORD& nFields);
  virtual BOOL CopyCellsToArchive(CArchive& ar, const CGXRangeList& list, BOOL bComposed = FALSE);
  virtual BOOL GetCopyStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, BOOL bComposed);
  virtual BOOL PasteCellsFromArchive(CArchive& ar, const CGXCellRange& range, BOOL bNoConfirm = TRUE);
  // Stores a text into a cell through its control (the cell's own rules).
  virtual BOOL SetControlTextRowCol(DWORD nRow, DWORD nCol, const CString& s, UINT flags = GX_UPDATENOW,
                                    const CGXStyle* pStyle = nullptr);
  // clipboard flags: 0x01/0x02 header rows/columns too, 0x08 text, 0x10
  // styles, 0x20 composed styles, 0x100 confirm size, 0x200/0x400 cut off at
  // the last row/column, 0x800 default style type, 0x1000 escapes
  UINT m_nClipboardFlags = 0x38;
  CString m_sCopySep, m_sPasteSep;
  // The style type of the cells kept for undo, copied with flag 0x800 and
  // given back to inserted rows (the library's, taken at construction).
  int m_nDefaultStyleType;

  // ---- undo and redo (the command factory; absent: nothing recorded) ----
  virtual BOOL Undo();
  virtual BOOL Redo();
  virtual void BeginTrans(LPCTSTR pszDescription);
  virtual void CommitTrans();
  virtual void Rollback();
  virtual void AddCommand(CGXCommand* pCmd, int ctCmd);
  virtual void RemoveCommand(int ctCmd);
  virtual BOOL ExecuteCommand(CGXCommand* pCmd, int ctCmd);
  virtual BOOL SetCurrentCellAfterCommand(DWORD nRow, DWORD nCol, BOOL bSet = TRUE);
  virtual BOOL OnUpdateEditUndo(CCmdUI* pCmdUI);
  virtual BOOL OnUpdateEditRedo(CCmdUI* pCmdUI);
  // whether an operation with this command type records its inverse
  BOOL IsRecording(int ctCmd) const { return m_pCommandFactory && ctCmd != 1 && m_pParam && m_pParam->m_bUndoEnabled; }
  // The stored styles of the range's cells (row by row, null where none), or
  // of its rows/columns for type -1; null when the range is too large to keep.
  // A caller's long operation shows the progress and lets the user stop
  // (null then).
  virtual CObArray* CollectRangeStyles(const CGXCellRange& range, int nType, CGXLongOperation* pLongOp = nullptr);
  // One cell of SetStyleRange stored (through the cell's control where it
  // takes the style), and SetStyleRange of a range of one cell.
  BOOL StoreCellStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType);
  // Set by a control whose StoreStyle turns formats into its value (rich
  // text): from then on every cell's style is stored through its control.
  BOOL m_bStoreStylesThroughControls = FALSE;
  // Set while SetStyleRange gives cells back the styles they had (an undo,
  // a redo, a change taken back): a control stores them as they stand,
  // without adjusting a value as it adjusts one set anew.
  BOOL m_bRestoringStyles = FALSE;
  BOOL SetStyleCell(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType, UINT flags, int ctCmd);
  BOOL StoreOneCell(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType);
  BOOL SetStyleCellRecorded(const CGXCellRange& range, const CGXStyle* pStyle, int mt, int nType, UINT flags, int ctCmd,
                            bool bSaving);
  BOOL m_bBlockCmd = FALSE;  // a command block is executing
  BOOL m_bPendingCurrentCell = FALSE;
  DWORD m_nPendingRow = 0, m_nPendingCol = 0;
  BOOL m_bPendingSet = FALSE;
  CString m_sLastTransText;
  virtual BOOL CopyRange(const CGXCellRange& range);
  BOOL CutRange(const CGXCellRange& range, BOOL bStyleOnly = FALSE);
  BOOL ClearCellsRange(const CGXCellRange& range, BOOL bStyleOnly = FALSE);
  // open extension points
  virtual int ExtensionA1(int, int, int) { return 0; }
  // called with (0, 0, 1, 0) when the grid starts painting and when it
  // scrolls
  virtual void ExtensionA10(int, int, int, int) {}
  // called with a clicked cell (the top-left one of its covered block); not
  // 0 skips the click's own handling
  virtual int ExtensionB1(int, int) { return 0; }

  // ---- range names and single-range operations (extension points) ----
  // (name, range, the value kept with the name, mode, command type); undo
  // and redo restore a name with mode 2
  virtual BOOL SetRangeName(LPCTSTR, const CGXCellRange*, CObject* = nullptr, int = 0, int = 0) { return FALSE; }
  virtual BOOL GetRangeName(LPCTSTR, CGXCellRange&) { return FALSE; }
  // (name, value, command type)
  virtual BOOL DeleteRangeName(LPCTSTR, CObject* = nullptr, int = 0) { return FALSE; }

  // ---- printing ----
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
  // called at the end of OnPrepareDC (and for the grid's own client DCs):
  // empty here, for a program that changes the DC
  virtual void OnGridPrepareDC(CDC*, CPrintInfo* = nullptr) {}
  // the header and footer of a page: the printing feature's (absent: nothing)
  virtual void OnPrintHeaderAndFooter(CDC* pDC, CPrintInfo* pInfo);
  // a printed page (OnGridPrint)
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) { OnGridPrint(pDC, pInfo); }
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnGridPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  // moves the edges of the page's drawing rectangle (pInfo->m_rectDraw) in
  // by the margins of the properties (the printing feature defines it)
  virtual void OnAdjustPrintRectangle(CDC* pDC, CPrintInfo* pInfo);
  // the pages of a print job (rows per page at the printer's resolution)
  UINT GetPrintPageCount() const { return m_nPrintPages ? m_nPrintPages : (UINT)m_aPrintPageRows.size(); }
  // for the print feature: the page's first scrollable row and column, the
  // printed rectangle, the page breaks (entry k the first row or column of
  // page k, the last one past the area) and the page count
  void SetPrintTopLeft(DWORD nRow, DWORD nCol) {
    m_nPrintTopRow = nRow;
    m_nPrintLeftCol = nCol;
  }
  void SetPrintRect(const CRect& rect) { m_rectPrint = rect; }
  // the printer's line height and character width: the standard font as
  // the printer DC measures it
  void UpdatePrintFontMetrics(CDC* pDC);
  std::vector<DWORD> m_aPrintRowBreaks, m_aPrintColBreaks;
  UINT m_nPrintPages = 0;

  // ---- feature implementations (null: absent) ----
  CGXAbstractGridPrintImp* m_pPrintImp = nullptr;
  CGXAbstractGridSortImp* m_pSortImp = nullptr;
  CGXAbstractGridOldDrawingImp* m_pOldDrawingImp = nullptr;
  CGXAbstractGridCoveredCellsImp* m_pCoveredCellsImp = nullptr;
  CGXAbstractDrawSpannedCellsImp* m_pDrawSpannedCellsImp = nullptr;
  CGXAbstractGridFloatCellsImp* m_pFloatCellsImp = nullptr;
  CGXAbstractGridMergeCellsImp* m_pMergeCellsImp = nullptr;
  CGXAbstractCommandFactory* m_pCommandFactory = nullptr;
  CGXAbstractCalcSizeImp* m_pCalcSizeImp = nullptr;
  CGXAbstractGridUpdateHintImp* m_pUpdateHintImp = nullptr;
  CGXAbstractGridResizeToFitImp* m_pResizeToFitImp = nullptr;
  CGXAbstractGridHideCellsImp* m_pHideCellsImp = nullptr;
  CGXAbstractGridFindReplaceImp* m_pFindReplaceImp = nullptr;
  CGXAbstractGridUserSelectRangeImp* m_pUserSelectRangeImp = nullptr;
  CGXAbstractGridExcelLikeFrameImp* m_pExcelLikeFrameImp = nullptr;
  CGXAbstractGridExcelLikeFillImp* m_pExcelLikeFillImp = nullptr;
  CGXAbstractGridUserDragSelectRangeImp* m_pUserDragSelectRangeImp = nullptr;
  CGXAbstractGridMoveRowsColsImp* m_pMoveRowsColsImp = nullptr;
  CGXAbstractGridUserResizeCellsImp* m_pUserResizeImp = nullptr;
  CGXAbstractGridOptimizedUpdateImp* m_pOptimizedUpdateImp = nullptr;
  CGXAbstractGridMarkEditHeaderImp* m_pMarkEditHeaderImp = nullptr;
  CGXAbstractGridFreezeMenuHelperImp* m_pFreezeMenuHelperImp = nullptr;
  CGXAbstractGridDirectCopyMoveCellsImp* m_pDirectCopyMoveImp = nullptr;
  CGXAbstractGridTextDataExchangeImp* m_pTextDataExchangeImp = nullptr;
  CGXAbstractGridStyleDataExchangeImp* m_pStyleDataExchangeImp = nullptr;
  CGXAbstractGridCutPasteImp* m_pCutPasteImp = nullptr;
  CGXAbstractGridClearCellsImp* m_pClearCellsImp = nullptr;
  CGXAbstractGridRangeNameImp* m_pRangeNameImp = nullptr;  // never set
  CGXAbstractGridExtensionAImp* m_pExtensionAImp = nullptr;
  CGXAbstractGridExtensionBImp* m_pExtensionBImp = nullptr;
  void SetExcelLikeFillImp(CGXAbstractGridExcelLikeFillImp* pImp, BOOL bOwned);

  static constexpr DWORD GX_INVALID = 0xFFFFFFFF;

 protected:
  // the row and column twins of inserting and removing
  BOOL InsertRowsCols(BOOL bRows, DWORD nAt, DWORD nCount, const DWORD* pSizes, DWORD nSizes,
                      const CObArray* pCellStyles, const CObArray* pOwnStyles, DWORD nOther, UINT flags, int ctCmd);
  BOOL RemoveRowsCols(BOOL bRows, DWORD nFrom, DWORD nTo, UINT flags, int ctCmd);
  static CString LoadText(UINT nID);
  // the walk of the last page from the end; shared by scrolling and the bars
  DWORD LastPageStart(BOOL bRows, LONGLONG nArea);
  void InvalidateCell(DWORD nRow, DWORD nCol);
  BOOL DrawPrinterPattern(CDC* pDC, const CRect& rect, const CGXBrush& brush, CBrush* pBrush);
  // a packed system colour (top byte 0x41..0xFE) as the colour it names
  static COLORREF ResolveSysColor(COLORREF c);
  // the bodies of the operations that also tell other views
  BOOL ShowTopRow(DWORD nRow, UINT flags);
  BOOL ShowLeftCol(DWORD nCol, UINT flags);
  BOOL TransferOwnCurrentCell(BOOL bSaveAndValidate, UINT flags);
  BOOL SetOwnCurrentCell(DWORD nRow, DWORD nCol, UINT flags);
  BOOL LeaveCurrentCell(CGXControl* pControl, DWORD nRow, DWORD nCol, UINT flags, int nHeaderMove, BOOL& bStored);
  // after a typed value was stored: the recalculation and the painting of
  // the cells it changed (the focus leaving the grid: in any data object,
  // and a formula's error is no warning)
  void RecalcTypedValue(BOOL bFocusLost = FALSE);
  void TakeFormulaError();
  BOOL EnterCurrentCell(DWORD nRow, DWORD nCol, UINT flags, BOOL bSame, CGXControl* pOld, DWORD nOldRow, DWORD nOldCol);
  // the frame (or the refreshed cell) of a cell that has just become current
  void ShowNewCurrentCell(CGXControl* pControl);
  void FreeControls();
  void ClearStyleCache();
  void FreeKeptObjects();
  BOOL StoreCurrentCellForChange();
  void KeepEditorOverItsCell(BOOL bRows, DWORD nFrom, DWORD nTo);
  void UpdateChangedCount(BOOL bRows, DWORD nFirst, UINT flags, BOOL bCreateHint);
  void UpdateFrozen(BOOL bRows, DWORD nOldFrozen, DWORD nOldHeader, UINT flags, BOOL bCreateHint);
  // The first row (column, !bRows) that scrolls brought below the frozen
  // ones and no further than the last: after the frozen count or the count
  // of rows changed (the frozen rows a grid keeps beyond its rows come back
  // with them, also rows a program brings as it shows them); whether it moved.
  BOOL KeepFirstBelowFrozen(BOOL bRows);
  void ShowFocusCell(DWORD nRow, DWORD nCol, BOOL bDrawNow);
  // the mouse's shared steps
  void SendCancelMode();
  WORD PressActionFlags(UINT nFlags, DWORD nRow, DWORD nCol);
  void ActingCell(DWORD& nRow, DWORD& nCol);
  BOOL ControlTakesPress(UINT nFlags, CPoint pt, DWORD nRow, DWORD nCol, WORD nHitState);
  BOOL OtherButtonDown(UINT nButton, UINT nFlags, CPoint pt);
  BOOL OtherButtonUp(UINT nButton, UINT nFlags, CPoint pt);
  BOOL OtherButtonHit(UINT nButton, DWORD nHitRow, DWORD nHitCol, DWORD nDownRow, DWORD nDownCol, CPoint pt,
                      UINT nFlags, WORD nHitState);
  BOOL ButtonDblClk(UINT nButton, UINT nFlags, CPoint pt);
  void ClampedCellAt(CPoint pt, DWORD& nRow, DWORD& nCol);

  CWnd* m_pGridWnd;
  CGXGridParam* m_pParam = nullptr;
  BOOL m_bOwnParam = FALSE;
  BOOL m_bInitDone = FALSE;
  BOOL m_bSizeLock = FALSE;
  BOOL m_bModified = FALSE;
  std::vector<std::unique_ptr<CGXImplementation>> m_ownedImps;

  // geometry
  DWORD m_nTopRow = 1, m_nLeftCol = 1;
  DWORD m_nPrintTopRow = 1, m_nPrintLeftCol = 1;
  BOOL m_bPrinting = FALSE;
  CRect m_rectPrint;
  BOOL m_bExplicitRect = FALSE;
  CRect m_rectExplicit;
  DWORD m_nCacheRow = 0, m_nCacheCol = 0;
  LONGLONG m_nCacheY = 0, m_nCacheX = 0;
  // The rows (columns) that take no room, as sorted disjoint runs (first,
  // last): the hidden ones and those whose own size is none.  Made again
  // when the sizes, the hidden marks or the unit of the sizes change.
  struct EmptyRuns {
    const void* pParam = nullptr;
    const void* pHidden = nullptr;
    size_t nHidden = 0;
    ULONGLONG nSizesStamp = 0, nHiddenGeneration = 0;
    int nUnit = 0;
    BOOL bValid = FALSE;
    std::vector<std::pair<DWORD, DWORD>> runs;
  } m_emptyRuns[2];
  const std::vector<std::pair<DWORD, DWORD>>& EmptyRunsOf(BOOL bRows);
  DWORD m_nLastVisibleRow = GX_INVALID, m_nLastVisibleCol = GX_INVALID;
  BOOL m_bLastVisibleRowPast = FALSE, m_bLastVisibleColPast = FALSE;
  int m_nHitTolerance = 8;
  int m_dxFont = 10, m_dyFont = 15;
  int m_dxPrintFont = 10, m_dyPrintFont = 15;
  int m_nZoom = 100;

  // styles
  std::unordered_map<ULONGLONG, CGXStyle*> m_mapStyles;
  std::vector<CGXStyle*> m_freeStyles;
  CGXStyle m_styleCurrent;
  BOOL m_bCurrentStyleValid = FALSE;
  BOOL m_bBatch = FALSE;

  // controls
  std::map<WORD, CGXControl*> m_mapControls;
  CGXControl* m_pDefaultControl = nullptr;
  std::unique_ptr<CGXControl> m_pFallbackControl;
  WORD m_nLastControlId = 0;
  CGXControl* m_pLastControl = nullptr;

  // drawing objects
  std::unordered_map<ULONGLONG, std::unique_ptr<CFont>> m_mapFonts;
  std::unordered_map<ULONGLONG, std::unique_ptr<CBrush>> m_mapBrushes;
  std::unordered_map<ULONGLONG, std::unique_ptr<CPen>> m_mapPens;
  BOOL m_bDoubleBuffer = FALSE;
  // the off-screen picture of double-buffered paints, kept between them
  std::unique_ptr<CBitmap> m_pPaintBuffer;
  CSize m_sizePaintBuffer;
  BOOL PaintBuffer(CDC* pDC, CSize size);
  // a GXM_PAINTPOSTED is on its way: changes meanwhile wait for it in one range
  BOOL m_bPaintPosted = FALSE;
  // set while a paint that a pass asked for (its floating or merged areas
  // changed beyond what it painted) is due: that paint asks for no other
  BOOL m_bSpannedRepaintDue = FALSE;
  CGXCellRange m_rangeWaiting;
  BOOL m_bLockUpdate = FALSE;
  int m_nDrawNesting = 0;
  CDrawStack m_DrawStack;
  DrawStruct* m_pDrawStruct = nullptr;
  // a clear of the composed styles asked for during a pass (done after it)
  BOOL m_bStyleCachePending = FALSE;
  // the painted height (width) of a row (column): headers that are not
  // shown have none
  int DrawnRowHeight(DWORD nRow);
  int DrawnColWidth(DWORD nCol);
  void PaintGridDC(CDC* pDC, const CRect& rectClip);
  BOOL CalcDrawBlock(const CRect& rect, DWORD& nFirstRow, DWORD& nFirstCol, DWORD& nLastRow, DWORD& nLastCol);
  void DrawInteriors(DrawStruct& ds, DWORD i);
  void DrawLineRuns(DrawStruct& ds, BOOL bVert, DWORD n);
  void FillOutsideCells(DrawStruct& ds);
  COLORREF GridColor(int nIndex);
  BOOL m_bChangedCellsOnly = FALSE;
  std::vector<CRect> m_aRectNoRepaint;
  void AddNoRepaintRect(const DrawStruct& ds, DWORD i, DWORD j);
  void QueueChangedCells(const DrawStruct& ds, DWORD i);
  void DropGridDC();
  std::unique_ptr<CDC> m_pGridDC;
  HGDIOBJ m_hOldGridFont = nullptr;
  CDC* m_pPrintDC = nullptr;

  // scrolling
  WORD m_wVScrollMode = 2, m_wHScrollMode = 2;
  DWORD m_nVScrollFactor = 1, m_nHScrollFactor = 1;
  DWORD m_nLastSBRowCount = 0, m_nLastSBColCount = 0;
  BOOL m_bScrollbarsLocked = FALSE;
  BOOL m_bUpdatingScrollbars = FALSE;
  BOOL m_bSkipScrollInView = FALSE;
  BOOL m_bAutoScroll = FALSE;
  BOOL m_bAutoScrollVert = FALSE, m_bAutoScrollHorz = FALSE;
  DWORD m_nAutoScrollRequest = 0;
  // the cell last set up by a control (OnInitCurrentCell)
  DWORD m_nLastInitRow = (DWORD)-1, m_nLastInitCol = (DWORD)-1;
  // the cursor cache of SetGridCursor
  WORD m_nGridCursorId = 0;
  HCURSOR m_hGridCursor = nullptr;
  int m_nScrollInProgress = 0;
  DWORD m_nPrevTopRow = 0, m_nPrevLeftCol = 0;
  CSize m_sizeLastClient;

  // current cell
  BOOL m_bCurrentCell = FALSE;
  DWORD m_nCurRow = 0, m_nCurCol = 0;
  CGXControl* m_pCurrentControl = nullptr;
  CString m_sWarningText;
  BOOL m_bLockCurrentCell = FALSE;

  // mouse
  int m_nTrackingMode = 0;  // 0 none, 1 column resize, 2 row resize, 3 selecting cells, 4 a cell control, 5 drag fill,
                            // 6 dragging selected rows or columns
  DWORD m_nTrackRow = 0, m_nTrackCol = 0;
  WORD m_nCursorId = 0;
  // a press of the middle or right button tracked over cells (its button
  // MK_MBUTTON or MK_RBUTTON; 0 none) and whether it left the press cell
  UINT m_nHitButton = 0;
  BOOL m_bMovedToOtherCell = FALSE;
  BOOL m_bButtonReleased = FALSE;
  // activation and focus
  BOOL m_bActive = FALSE;
  BOOL m_bInActivation = FALSE, m_bInsideActivation = FALSE;
  BOOL m_bRefreshOnFocus = FALSE, m_bFocusLost = FALSE;
  BOOL m_bShowingWarning = FALSE;
  HWND m_hPrevFocus = nullptr;
  // sizing: the remembered window place and zoomed state
  BOOL m_bZoomed = FALSE;
  CRect m_rectLastWindow;

  // plug-ins (owned)
  std::vector<std::unique_ptr<CGXPluginComponent>> m_plugins;
  CGXPluginComponent* m_pWheelPlugin = nullptr;
  CGXPluginComponent* m_pAutoScrollPlugin = nullptr;

  // printing
  std::vector<std::pair<DWORD, DWORD>> m_aPrintPageRows;
  DWORD m_nPrintColLast = 0;

  friend class CGXGridCoreTestPeer;
};

// Locks the spreadsheet-style selection frame for a scope.
class CGXExcelLikeFrameLock {
 public:
  explicit CGXExcelLikeFrameLock(CGXGridCore* pGrid);
  ~CGXExcelLikeFrameLock();
  CGXExcelLikeFrameLock(const CGXExcelLikeFrameLock&) = delete;
  CGXExcelLikeFrameLock& operator=(const CGXExcelLikeFrameLock&) = delete;

 private:
  BOOL m_bPrevious;
  CGXGridCore* m_pGrid;
};
