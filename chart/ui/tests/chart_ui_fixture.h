// A frame on the offscreen backend holding a chart view with a chart of its
// own (as the application's views have), and the helpers the view tests share.
#pragma once

#include <chart/wkgdisplay.h>
#include <chart/wkgscrollview.h>
#include <chart/wkgview.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A chart view that shows its own chart.
class TestChartView : public WKGraphView {
  DECLARE_DYNCREATE(TestChartView)
 public:
  WKGraph* GetGraph() override { return &m_chart; }
  void OnDraw(CDC* pDC) override {
    if (m_onDraw) m_onDraw(pDC);
    if (!m_bNoDraw) WKGraphView::OnDraw(pDC);
  }
  std::function<void(CDC*)> m_onDraw;  // a test's look at every drawing
  WKGraph m_chart;
  int m_bNoDraw = 0;
};

class ChartViewTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The view's document (a plain document unless a test needs another).
  virtual CDocument* MakeDocument();
  // The view's class (the test chart view unless a test needs another).
  virtual CRuntimeClass* ViewClass() { return RUNTIME_CLASS(TestChartView); }
  // A display of the graph type filling the chart, with the values by group.
  WKGraphDisplay* AddDisplay(unsigned graphType, std::initializer_list<std::initializer_list<double>> groups,
                             unsigned axisType = WKG_AX_AUTOMATIC);
  // Gives items 0-2 of group 0 a caption and sets the chart's tag mode (2:
  // a label component per caption, 3: one label block of them): each drawing
  // then appends components to `g` that the next drawing deletes.
  static void CaptionItems(WKGraph* g, unsigned tagMode);
  // Whether `c` is one of the chart's components.
  static bool InChart(WKGraph* g, const void* c);
  // Paints what is due.
  void Paint();
  // The screen point of a client point of the view.
  POINT Screen(POINT client) const;
  // The centre of the hit area of item (index, group) as last drawn.
  POINT ItemCentre(int index, int group);
  // The picture of the frame with the tip window drawn over it where it
  // shows on the screen (the caller destroys the surface).
  cairo_surface_t* FrameWithTip();
  // A scrolling view made by code over the frame's client area in place of
  // the test view (deleting itself with its window), showing its chart.
  WKEScrollView* MakeScrollView();
  static std::string Ref(const std::string& name) { return std::string(CHART_UI_REF_DIR) + "/" + name + ".png"; }

  CWinApp* app_ = nullptr;
  CDocument* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  TestChartView* view_ = nullptr;
  WKGraph* chart_ = nullptr;
  WKGraph ownChart_;  // the chart of views that have none of their own
};
