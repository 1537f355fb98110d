// The graph views: the selected unit's peri-event histogram for the selected
// event (CPEHView), its tuning curve with error bars (CTuningCurveView) and
// every unit's tuning curve in one isometric chart (CTuningCurves3DView),
// each a chart view owning its chart.  The histogram view's bars read a
// copy of the builder's counts that the view owns and refreshes on every
// "histograms updated" hint, so the chart never points into storage that the
// builder frees or re-shapes.
#pragma once

#include "ZylView.h"

#include <chart/wkgcompounddisplay.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgview.h>

#include <cstdint>
#include <string>
#include <vector>

// A series of unsigned 16-bit counts read in place from memory its owner keeps.
class WKGUShortStructData : public WKGStructureData {
 public:
  double GetValue(int logTransform) override;
  void SetValue(double v) override;
};

// The chart pieces below are stored under classes of their own, so that a
// copy of the chart (the chart wizard's) keeps them; the view links a copy
// to itself again (CZylChartView::RelinkChart).

// An x scale pinned to the document's pre- and post-event times.
class HistoXScale : public WKGDecimalScale {
  DECLARE_SERIAL(HistoXScale)
 public:
  HistoXScale() = default;
  explicit HistoXScale(CView* view) : m_pView(view) {}
  void SetMaximum(double v) override;
  void SetMinimum(double v) override;
  CView* m_pView = nullptr;
};

// Bars coloured by the response and background windows of the document.
class ZylHistoViewGraphDisplay : public WKGraphDisplay {
  DECLARE_SERIAL(ZylHistoViewGraphDisplay)
 public:
  ZylHistoViewGraphDisplay() = default;
  explicit ZylHistoViewGraphDisplay(CView* view) : m_pView(view) {}
  void DrawVBar() override;
  void DrawDataShape(int left, int top, int right, int bottom, int group, int index, WKGraphStyle* style, int shapeKind,
                     WKGraphData* item) override;
  // The colour bin i is drawn in: the response window's, the background
  // window's, or `own`.
  COLORREF BinColour(int bin, COLORREF own) const;
  CView* m_pView = nullptr;
  bool m_bInBars = false;
};

// Bars with error bars from each item's lower and upper value.
class ZylErrorBarGraphDisplay : public WKGraphDisplay {
  DECLARE_SERIAL(ZylErrorBarGraphDisplay)
 public:
  void DrawVBar() override;
  void DrawDataShape(int left, int top, int right, int bottom, int group, int index, WKGraphStyle* style, int shapeKind,
                     WKGraphData* item) override;
  bool m_bShowErrorBars = true;

 private:
  bool m_bInBars = false;
  double m_dPpu = 0, m_dBase = 0;
  int m_nPlotBottom = 0;
  int m_nCap = 5;
  int ValueY(double v) const;
};

// What the two single-unit chart views share: the chart they own, the frozen
// and initialised flags, the 100 ms data tips and the pop-up menu.
class CZylChartView : public WKGraphView, public CZylView {
  DECLARE_DYNAMIC(CZylChartView)
 public:
  CZylChartView();
  ~CZylChartView() override;
  WKGraph* GetGraph() override { return m_pChart; }
  void OnDraw(CDC* pDC) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  WKGraph* m_pChart = nullptr;
  bool m_bFrozen = false;
  bool m_bInitialised = false;
  CString m_strTitle;
  // The caption of the chart wizard that "Advanced Graph Properties..." opens.
  const char* m_pszWizardCaption = "";
  // After the chart wizard gave the chart copies of its components: the
  // view's pointers to them, and their links to the view and its settings.
  virtual void RelinkChart() {}

 protected:
  // Steps 1-3 and 8 of building: a new chart with its compound display,
  // title and grid lines in the given look.
  WKGCompoundDisplay* NewChart(bool title, bool fade, COLORREF background, COLORREF background2);
  // The data group's look: fill and line colours.
  void StyleGroup(COLORREF fill, COLORREF line);
  // Orientation of the x-axis labels (0 horizontal, 1 slanted, 2 vertical).
  void OrientLabels(WKGraphDisplay* display, WKGDecimalScale* x, int orientation, bool pushOnScale = false);
  void InitialUpdate();
  virtual void BuildChart() = 0;

  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnMouseMove(UINT flags, POINT pt);
  afx_msg void OnAdvancedProperties();
  DECLARE_MESSAGE_MAP()
};

// The chart wizard on a view's chart under the given caption; OK applies
// its settings to the chart and repaints the view.
void RunChartWizard(CView* view, WKGraph* chart, const char* caption);

// The chart's first compound display (null when it has none).
WKGCompoundDisplay* CompoundDisplayOf(WKGraph* chart);

class CPEHView : public CZylChartView {
  DECLARE_DYNCREATE(CPEHView)
 public:
  CPEHView();
  ~CPEHView() override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  int ShowDataTip(WKGraphFeedback* hit) override;

  void BuildChart() override;
  void RelinkChart() override;
  // Frees the data, takes a fresh copy of the pair's counts (zeros when the
  // builder has none) and binds the chart's bars to it.
  void Rebind();
  // A fresh copy of the counts into the bound storage (a new binding when
  // the number of bins changed).
  void TakeCounts();
  const std::vector<uint16_t>& Counts() const { return m_counts; }

  int m_iEventIndex = -1;
  int m_iUnitIndex = -1;
  WKGraphLabel* m_pXLabel = nullptr;

 private:
  bool CopyPairCounts(std::vector<uint16_t>& out) const;
  std::vector<uint16_t> m_counts;

  afx_msg void OnProperties();
  DECLARE_MESSAGE_MAP()
};

class CTuningCurveView : public CZylChartView {
  DECLARE_DYNCREATE(CTuningCurveView)
 public:
  CTuningCurveView();
  ~CTuningCurveView() override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  int ShowDataTip(WKGraphFeedback* hit) override;

  void BuildChart() override;
  void RelinkChart() override;
  void FillFromResponses();
  void SelectUnit();
  void SetYAxisText();

  int m_iUnitIndex = -1;
  std::vector<double> m_mean, m_spread;
  std::vector<int> m_count;
  WKGraphLabel* m_pYLabel = nullptr;

 private:
  afx_msg void OnProperties();
  DECLARE_MESSAGE_MAP()
};

class CTuningCurves3DView : public WKGraphView, public CZylView {
  DECLARE_DYNCREATE(CTuningCurves3DView)
 public:
  CTuningCurves3DView();
  ~CTuningCurves3DView() override;
  WKGraph* GetGraph() override { return &m_chart; }
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;

  void BuildChart();
  void Fill();
  double Mean(int unit, int ordinal) const;

  WKGraph m_chart;
  WKGraphDisplay* m_pDisplay = nullptr;
  bool m_bFrozen = false;
  bool m_bInitialised = false;

 private:
  int m_nUnits = 0, m_nOrdinals = 0;
  std::vector<double> m_mean;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnProperties();
  DECLARE_MESSAGE_MAP()
};
