// Views that scroll (CScrollView), views made from a dialog template
// (CFormView), views around a control (CCtrlView), splitter windows, and the
// small services the programs call at start (wait cursor, OLE initialisation,
// dropped files).  See platform/framework/RULES.md (Views and splitters).
#pragma once

#include <platform/framework.h>
#include <platform/gdi.h>

#include <vector>

// ---- CScrollView -----------------------------------------------------------------------------
// The scroll position is kept in device units; OnPrepareDC sets the mapping
// mode and moves the viewport origin by the position (not while printing).
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  CScrollView();
  static const SIZE sizeDefault;  // {0, 0}: a tenth (line) or the window (page)

  // sizeTotal, sizePage and sizeLine are logical units of nMapMode (not
  // MM_ISOTROPIC or MM_ANISOTROPIC).
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  // No scroll bars: the whole logical size is scaled into the window.
  void SetScaleToFitSize(SIZE sizeTotal);
  void ScrollToPosition(POINT pt);   // logical units
  CPoint GetScrollPosition() const;  // logical units
  CPoint GetDeviceScrollPosition() const;
  CSize GetTotalSize() const { return m_totalLog; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  // Fills what lies beyond the scrolled area (right and below it).
  void FillOutsideRect(CDC* pDC, CBrush* pBrush);
  // Brings the logical point into the middle of the window (as far as the
  // scroll range allows).
  void CenterOnPoint(CPoint ptCenter);
  void ResizeParentToFit(BOOL bShrinkOnly = TRUE);
  void CheckScrollBars(BOOL& bHasHorzBar, BOOL& bHasVertBar) const;

  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  // A scroll-bar code as from a bar: LOBYTE horizontal, HIBYTE vertical
  // (0xFF: none).  Returns whether it scrolled.
  virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);
  virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
  void UpdateBars();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  int m_nMapMode;
  CSize m_totalLog;  // logical size of the document
  CSize m_totalDev;  // in device units
  CSize m_pageDev;   // one page (0: the client size)
  CSize m_lineDev;   // one line (0: a tenth of the total)
  BOOL m_bCenter;    // a document smaller than the window is centred
  BOOL m_bInsideUpdate;
  CPoint m_ptScroll;  // device units

 protected:
  void ScrollToDevicePosition(POINT ptDev);
  CSize ClientSize() const;
  CSize ScrollLimit() const;
  // The splitter that shares this view's bars (a dynamic one), else null.
  CSplitterWnd* SharedBarSplitter() const;

  DECLARE_MESSAGE_MAP()
};

// ---- CFormView ---------------------------------------------------------------------------------
// A view whose controls come from a dialog template; it scrolls when the
// window is smaller than the template, and Tab, arrows, Enter and mnemonics
// move among its controls as in a dialog.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 protected:
  explicit CFormView(UINT nIDTemplate);
  explicit CFormView(LPCTSTR lpszTemplateName);

 public:
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnDraw(CDC* pDC) override { (void)pDC; }
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE) { return CWnd::UpdateData(bSaveAndValidate); }
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

  LPCTSTR m_lpszTemplateName;
  UINT m_nIDHelp;
  HWND m_hWndFocus;

  DECLARE_MESSAGE_MAP()
};

// ---- CCtrlView ---------------------------------------------------------------------------------
// A view that is itself a control of a window class (e.g. "Edit").
class CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)
 public:
  CCtrlView(LPCTSTR lpszClass, DWORD dwStyle);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* pDC) override { (void)pDC; }
  afx_msg void OnPaint() { Default(); }
  CString m_strClass;
  DWORD m_dwDefaultStyle;
  DECLARE_MESSAGE_MAP()
};

// ---- CSplitterWnd ------------------------------------------------------------------------------
#define SPLS_DYNAMIC_SPLIT 0x0001
#define SPLS_INVERT_TRACKER 0x0002
#define AFX_IDW_HSCROLL_FIRST 0xEA00
#define AFX_IDW_VSCROLL_FIRST 0xEA10
#define AFX_IDW_SIZE_BOX 0xEA20
#define ID_WINDOW_SPLIT 0xE135

// Panes in rows and columns with split bars between them.  A static splitter
// has fixed panes (CreateStatic + CreateView); a dynamic one (Create) starts
// with one pane and splits when a split box or split bar is dragged into the
// window (new panes show the same document in a view of the first pane's
// class), and unsplits when a bar is dragged past the minimum pane size.
// Panes of a dynamic splitter share its scroll bars: one vertical bar per
// row, one horizontal bar per column.
class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
              UINT nID = AFX_IDW_PANE_FIRST);
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetMaxRowCount() const { return m_nMaxRows; }
  int GetMaxColumnCount() const { return m_nMaxCols; }
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  DWORD GetScrollStyle() const;
  void SetScrollStyle(DWORD dwStyle);

  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  virtual void RecalcLayout();

  virtual BOOL SplitRow(int cyBefore);
  virtual BOOL SplitColumn(int cxBefore);
  virtual void DeleteRow(int rowDelete);
  virtual void DeleteColumn(int colDelete);
  virtual void DeleteView(int row, int col);
  virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
  virtual void ActivateNext(BOOL bPrev = FALSE);

  // Scrolls every pane that shares the bar(s) with pViewFrom: a bar code as
  // for CScrollView::OnScroll, or a distance in device units.
  virtual BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll);
  virtual BOOL DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll);
  // The shared bar of a pane (none in a splitter without that bar).
  CScrollBar* GetPaneScrollBar(int nBar, int row, int col) const;

  // Hit codes of the parts a press can start a drag on.
  enum HitTestValue {
    noHit = 0,
    vSplitterBox = 1,
    hSplitterBox = 2,
    bothSplitterBox = 3,
    vSplitterBar1 = 101,
    hSplitterBar1 = 201,
    splitterIntersection1 = 301
  };
  int HitTest(CPoint pt) const;
  // The tracking line while a drag runs (client coordinates), empty otherwise.
  CRect GetTrackRect() const { return m_bTracking ? m_rectTracker : CRect(0, 0, 0, 0); }

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
    (void)pDC;
    return TRUE;
  }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnCancelMode();
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  struct CRowColInfo {
    int nMinSize;
    int nIdealSize;
    int nCurSize;
  };
  int m_nMaxRows, m_nMaxCols;
  int m_nRows, m_nCols;
  BOOL m_bHasHScroll, m_bHasVScroll;
  CRuntimeClass* m_pDynamicViewClass;
  std::vector<CRowColInfo> m_pRowInfo;
  std::vector<CRowColInfo> m_pColInfo;
  // metrics
  int m_cxSplitter, m_cySplitter;  // split bar thickness
  int m_cxBorder, m_cyBorder;      // pane border
  int m_cxSplitterGap, m_cySplitterGap;
  int m_cxVScroll, m_cyHScroll;
  int m_cySplitBox, m_cxSplitBox;  // the split boxes on the scroll bars

 protected:
  BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
  BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
  void SyncBars();
  CRect PaneArea() const;  // client area without the shared bars
  CRect VSplitBoxRect() const;
  CRect HSplitBoxRect() const;
  void StartTracking(int ht, CPoint pt);
  void StopTracking(BOOL bAccept);
  void DrawTracker(const CRect& rect);
  CCreateContext ContextFromPane(int row, int col);

  BOOL m_bTracking;
  int m_htTrack;
  CRect m_rectTracker;
  CRect m_rectLimit;
  CPoint m_ptTrackOffset;
  CSize m_sizeMin;
  DECLARE_MESSAGE_MAP()
};

// ---- small services ----------------------------------------------------------------------------
// Shows the wait cursor for its life.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
};

// No OLE runtime exists here: initialisation succeeds and changes nothing.
BOOL AFXAPI AfxOleInit();
void AFXAPI AfxOleTerm(BOOL bJustRevoke = FALSE);
void AFXAPI AfxEnableControlContainer();
// WM_DROPFILES carries a dropped-files handle (HDROP, <platform/framework.h>);
// the drop target's handler reads the names and frees it.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
namespace quilex::framework {
// What a drop source (the desktop backend, a test) does: when the window
// accepts files, sends it WM_DROPFILES with the names at `pt` (client
// coordinates) and returns TRUE.
BOOL DropFiles(HWND hWnd, const std::vector<std::string>& paths, POINT pt);
BOOL AcceptsFiles(HWND hWnd);
}  // namespace quilex::framework
