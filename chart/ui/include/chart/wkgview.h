// The chart view: a document view that shows one chart, with data tips,
// zooming by band, rectangle, wedge and ring with an undo stack, dragging of
// data points, printing with page layouts, copying to the clipboard, saving
// as BMP or JPEG, and the Chart Explorer and the chart wizard.  The
// application's chart views derive from it.
#pragma once

#include <chart/wkgraph.h>
#include <chart/wkgtip.h>
#include <chart/wkgviewids.h>
#include <platform/framework.h>
#include <platform/printing.h>

class WKGDisplayBase;

// A document that holds a chart for the base views' GetGraph.
class WKGraphHolder {
 public:
  virtual ~WKGraphHolder() = default;
  virtual WKGraph* GetHeldGraph() = 0;
};

class WKGraphView : public CView {
  DECLARE_DYNCREATE(WKGraphView)
 public:
  WKGraphView();
  ~WKGraphView() override;

  // Overrides of the framework view.
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  // The view's own operations.
  virtual int SetDragTipEnabled(int on) { return m_bDragTip = on; }
  virtual int IsDragTipEnabled() { return m_bDragTip; }
  virtual int SetDataDragEnabled(int on) { return m_bDataDragEnabled = on; }
  virtual int IsDataDragEnabled() { return m_bDataDragEnabled; }
  virtual int SetZoomEnabled(int on) { return m_bZoomEnabled = on; }
  virtual int IsZoomEnabled() { return m_bZoomEnabled; }
  virtual int DrawZoomFeedback(int x, int y);
  virtual int DrawCustomZoomFeedback(int x, int y) { return 0; }
  virtual int DragDataPoint(int flags, int x, int y);
  virtual int SetDocNotifyEnabled(int on) { return m_bNotifyDocument = on; }
  virtual int IsDocNotifyEnabled() { return m_bNotifyDocument; }
  virtual int DrawToBitmap(CDC* reference, CBitmap* target);
  virtual WKGraphPosition* CreatePosition(WKGraph* graph, int x, int y);
  virtual WKGraph* GetGraph();
  virtual int ShowDataTip(WKGraphFeedback* hit);
  virtual int SaveAsDib(const char* path);
  virtual int SaveAsJpeg(const char* path);
  virtual int ZoomOut(int all);

  // The scroll position added to client points (none: the view does not scroll).
  POINT ScrollOffset() const { return POINT{0, 0}; }

  // Names the application's views use.
  void EnableDataDrag(int on) { SetDataDragEnabled(on); }
  void EnableZoomRect(int on) { SetZoomEnabled(on); }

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
  WKGraphTip m_tip;
  WKGDisplayBase* m_pZoomDisplay = nullptr;
  POINT m_ptZoomStart{0, 0};
  POINT m_ptZoomLast{0, 0};
  int m_bZooming = 0;
  int m_bDragArmed = 0;
  int m_nDragIndex = -1, m_nDragGroup = -1;
  int m_bDragging = 0;
  POINT m_ptLastMouse{0, 0};
  int m_bTipTimer = 0;
  int m_bZoomEnabled = 1;
  int m_bDataDragEnabled = 1;
  int m_bNotifyDocument = 1;
  WKGraphComponent* m_pDragDisplay = nullptr;
  int m_bDragTip = 0;
  CObStack m_zoomStack;
  CPalette m_palette;
  unsigned m_nSavedAlign = 0;
  RECT m_rcSavedDraw{0, 0, 0, 0};
  int m_bSavedUseRect = 0;

  DECLARE_MESSAGE_MAP()
};

// 1 when the user's locale measures in inches (the US system), else 0.
int WKGLocaleUsesInches();
