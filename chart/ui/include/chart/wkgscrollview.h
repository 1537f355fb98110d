// Chart views on a scrolling base, for charts larger than their window: the
// document's chart (WKGScrollView), a chart given to the view with a direct
// print routine and a search for the component under a point
// (WKEScrollView), and a rectangle tracker that tells its owner of changes.
#pragma once

#include <chart/wkgview.h>
#include <platform/tracker.h>
#include <platform/views.h>

class WKGScrollView : public CScrollView {
  DECLARE_DYNCREATE(WKGScrollView)
 public:
  WKGScrollView();
  ~WKGScrollView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CView::PreCreateWindow(cs); }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  virtual int DragDataPoint(int flags, int x, int y);
  virtual int DrawZoomFeedback(int x, int y);
  virtual int ZoomOut(int all);
  virtual int DrawToBitmap(CDC* reference, CBitmap* target);
  virtual int SetDocNotifyEnabled(int on) { return m_bNotifyDocument = on; }
  virtual int IsDocNotifyEnabled() { return m_bNotifyDocument; }
  virtual int SetDragTipEnabled(int on) { return m_bDragTip = on; }
  virtual int IsDragTipEnabled() { return m_bDragTip; }
  virtual int SetDataDragEnabled(int on) { return m_bDataDragEnabled = on; }
  virtual int IsDataDragEnabled() { return m_bDataDragEnabled; }
  virtual int SetZoomEnabled(int on) { return m_bZoomEnabled = on; }
  virtual int IsZoomEnabled() { return m_bZoomEnabled; }
  virtual int DrawCustomZoomFeedback(int x, int y) { return 0; }
  virtual int ShowDataTip(WKGraphFeedback* hit);
  virtual WKGraphPosition* CreatePosition(WKGraph* graph, int x, int y);
  virtual WKGraph* GetGraph();

  // The scroll position added to client points.
  POINT ScrollOffset() const { return POINT{GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)}; }

  afx_msg BOOL OnEraseBkgnd(CDC* pDC) { return TRUE; }
  afx_msg void OnMouseMove(UINT flags, POINT pt);
  afx_msg void OnLButtonDown(UINT flags, POINT pt);
  afx_msg void OnLButtonUp(UINT flags, POINT pt);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg LRESULT OnQueryNewPalette(WPARAM, LPARAM);
  afx_msg LRESULT OnPaletteChanged(WPARAM, LPARAM);
  afx_msg void OnPageSetup();
  afx_msg void OnPrintSetup();
  afx_msg void OnZoomOutAll() { ZoomOut(1); }
  afx_msg void OnZoomOut() { ZoomOut(0); }
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
  afx_msg void OnChartExplorer();
  afx_msg void OnEditCopy();
  afx_msg void OnChartWizard();
  afx_msg void OnSaveAsDib();
  afx_msg void OnSaveAsJpeg();

  int m_bDataDragEnabled = 1;
  CObStack m_zoomStack;
  int m_bZoomEnabled = 1;
  WKGraphTip m_tip;
  int m_bZooming = 0;
  int m_bDragging = 0;
  int m_bDragArmed = 0;
  WKGDisplayBase* m_pZoomDisplay = nullptr;
  int m_bTipTimer = 0;
  int m_bPageLayout = 0;
  int m_nVertAlign = 1;
  int m_nHorzAlign = 1;
  int m_nPageSize = 0;
  int m_bInches = 0;
  double m_dHorzMargin = 1.0;
  double m_dVertMargin = 1.0;
  double m_dCustomWidth = 6.0;
  double m_dCustomHeight = 9.0;
  int m_nPagesAcross = 1, m_nPagesDown = 1;
  // Unset before the first drag: -1, which no scope holds.
  int m_nDragGroup = -1;
  int m_nDragIndex = -1;
  POINT m_ptZoomStart{0, 0};
  POINT m_ptZoomLast{0, 0};
  POINT m_ptLastMouse{0, 0};
  WKGraphComponent* m_pDragDisplay = nullptr;
  int m_bNotifyDocument = 1;
  int m_bDragTip = 0;
  CPalette m_palette;
  unsigned m_nSavedAlign = 0;
  RECT m_rcSavedDraw{0, 0, 0, 0};
  int m_bSavedUseRect = 0;

  DECLARE_MESSAGE_MAP()
};

class WKEScrollView : public WKGScrollView {
  DECLARE_DYNCREATE(WKEScrollView)
 public:
  WKEScrollView();
  ~WKEScrollView() override;
  void PostNcDestroy() override;
  void OnDraw(CDC* pDC) override;
  int ZoomOut(int all) override;
  WKGraph* GetGraph() override { return m_pGraph; }

  virtual void PrintDirect();
  virtual void OnUpdateZoomOut(CCmdUI* pCmdUI);
  virtual void PrintSetupAndPrint();
  virtual WKGraphComponent* FindComponentAt(int x, int y);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);

  WKGraph* m_pGraph = nullptr;
  int m_bAutoDelete = 0;

  DECLARE_MESSAGE_MAP()
};

// Sends WM_WIZ_TRACKERADJUST (handle, rectangle) and WM_WIZ_TRACKERCHANGED
// to its owner as the user moves or sizes the rectangle.
class WKGRectTracker : public CRectTracker {
 public:
  explicit WKGRectTracker(CWnd* owner) : m_pOwner(owner) {}
  void AdjustRect(int nHandle, LPRECT lpRect) override;
  void OnChangedRect(const CRect& rectOld) override;
  CWnd* m_pOwner;
};

// The print job's message pump: FALSE when the application is ending.
BOOL CALLBACK ChartPrintAbortProc(HDC hdc, int code);
