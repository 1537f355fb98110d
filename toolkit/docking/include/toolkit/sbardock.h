// SECDockBar: a frame edge's dock bar whose rows several sizing bars share
// by relative width, with splitters between bars and rows, client edges, a
// list of bars to repaint, and docking by point or by row and column.
#pragma once

#include <toolkit/sbarcore.h>

#include <list>
#include <memory>
#include <vector>

// Where DockControlBarAt puts a bar: a row and column with flags 1 (row
// counted back from the last row), 2 (column counted back from the row's
// end) and 4 (a new row at that row).
struct SECDockPos {
  int nRow = 0;
  int nCol = 0;
  int nFlags = 0;
};
#define SEC_DOCKPOS_ROW_FROM_END 1
#define SEC_DOCKPOS_COL_FROM_END 2
#define SEC_DOCKPOS_NEW_ROW 4

// The size a bar gets: its relative width and its size across the dock bar.
struct SECDockSize {
  float fPctWidth = 1.0f;
  int nSize = 150;
};

class SECDockBar : public CDockBar {
  DECLARE_DYNCREATE(SECDockBar)
 public:
  class Splitter : public CObject {
   public:
    virtual void Paint(CDC* pDC);
    BOOL m_bRowSplitter = FALSE;  // between bars of a row (else between rows)
    BOOL m_bVertical = FALSE;     // a vertical line moved left and right
    int m_nIndex = 0;             // the bar before it, or the row's first entry
    CRect m_rect;
    BOOL m_bUsed = FALSE;
    int m_nMin = 0, m_nMax = 0;
    CRect m_rectTrack;
    CSize m_sizeTrack;
    BOOL m_bDrawn = FALSE, m_bDither = FALSE;
  };
  class ClientEdge : public CObject {
   public:
    virtual void Paint(CDC* pDC);
    BOOL m_bVertical = FALSE;
    CRect m_rect;
    BOOL m_bUsed = FALSE;
  };

  explicit SECDockBar(BOOL bFloating = FALSE, BOOL bMDIHost = FALSE);
  ~SECDockBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void DoPaint(CDC* pDC) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int GetDockedVisibleCount() const override;
  // Rows from a saved record (the dock bar's rule, with each bar going to the
  // first dock bar of a restore that names it).
  void SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;
  void GetBarInfo(CControlBarInfo* pInfo) override;

  virtual BOOL IsBarExpanded(SECControlBar* pBar);
  virtual BOOL IsOnlyBarInRow(CControlBar* pBar);
  virtual void DockControlBarAt(CControlBar* pBar, const SECDockPos& pos);
  virtual void DockControlBarAt(CControlBar* pBar, int nCol, int nRow);
  virtual BOOL GetRowBars(std::list<CControlBar*>& bars, CControlBar* pBar);
  virtual void ExpandBar(SECControlBar* pBar, int nMode);
  virtual void BeginBarMove(CControlBar* pBar);
  virtual void RedrawAll();
  virtual int OnSplitterDrag(Splitter* pSplitter, CPoint point);
  virtual Splitter* AddSplitter(BOOL bRowSplitter, BOOL bVertical, int nIndex, const CRect& rect);
  virtual void SetSplitterLimits(Splitter* pSplitter);
  virtual ClientEdge* AddClientEdge(BOOL bVertical, const CRect& rect);
  virtual void MarkRowToolBarsMoved(int nIndex);
  virtual void GetDragRect(CRect& rectOut, CControlBar* pBar, const CRect& rectDrag, int x, int y, int& nLastRow,
                           CRect& rectLast, CPoint& ptLast);
  virtual void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  virtual void ReDockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  virtual BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
  virtual void ApplySplitterDrag(Splitter* pSplitter, int nDelta);
  virtual void NormalizeRow(int nFirst, CControlBar* pFavoured, int& nSizing, int& nFixed);
  virtual void UpdateMinShare();
  virtual float AddShare(float fDelta, SECControlBar* pBar);
  virtual int InsertBarByPoint(CControlBar* pBar, const CRect& rect, CPoint ptMid);
  virtual int InsertBarAtRowColumn(CControlBar* pBar, const SECDockPos& pos);
  virtual int InsertBarAtRowColumn(CControlBar* pBar, int nCol, int nRow);
  virtual int InsertBarAsFirstRow(CControlBar* pBar);
  virtual int InsertBarAt(CControlBar* pBar, int nIndex);

  // Moved bars are repainted at the next paint.
  void MarkMoved(CControlBar* pBar);
  Splitter* HitTestSplitter(CPoint point) const;
  // The index range [first, end) of the row that holds entry nIndex.
  void RowRange(int nIndex, int& nFirst, int& nEnd) const;
  BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
  // The length of the dock bar along its rows.
  int GetLength() const;
  void Compact();

  std::vector<CControlBar*> m_arrMovedBars;
  std::vector<std::unique_ptr<ClientEdge>> m_arrEdges;
  std::vector<std::unique_ptr<Splitter>> m_arrSplitters;
  BOOL m_bMDIHost;
  DWORD m_dwCreateValue;
  AFX_SIZEPARENTPARAMS* m_pLayoutParams;
  CControlBar* m_pMovingBar;
  BOOL m_bRedrawAll;
  BOOL m_bRowsChanged;
  float m_fMinShare;
  int m_nLayoutLength = 0;  // while the rows are laid out: the length they get, else 0

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 protected:
  CFrameWnd* GetParentFrame() const;
  void AskDelayedLayout();
  // The shift of the left dock bar's row splitter after the row that ends at nRowEnd.
  int LeftRowSplitterGap(int nRowEnd) const;
  int m_nRowSplitterGap = 0;
};
