// The compound display as the application builds its histograms: one bar
// display on the left axis, a decimal scale on the left, its own X scale
// pinned to the trial window at the bottom, grid lines and axis titles.
#include <chart/wkgcompounddisplay.h>
#include <chart/wkgfeedback.h>

#include "chart_test_util.h"

namespace {
// An X scale that keeps the window from 50 before to 200 after the event,
// whatever range the layout hands it.
class PinnedXScale : public WKGDecimalScale {
 public:
  void SetMinimum(double) override { WKGDecimalScale::SetMinimum(-50); }
  void SetMaximum(double) override { WKGDecimalScale::SetMaximum(200); }
};

WKGraphLabel* Title(const char* text) {
  auto* l = new WKGraphLabel;
  l->SetText(text);
  return l;
}
}  // namespace

TEST(ChartCompoundDisplay, HistogramWithPinnedXScale) {
  ChartCanvas canvas(500, 300);
  WKGraph chart;
  auto* cd = new WKGCompoundDisplay;
  cd->SetRect(RECT{0, 0, 500, 300});
  chart.AddComponent(cd);
  auto* d = new WKGraphDisplay;
  d->SetGraphType(WKG_GT_VBAR);
  d->SetAxisType(WKG_AX_CLASSIC);
  d->m_style.m_nOptions |= WKG_OPT_NO_AXES;
  cd->SetLeftDisplay(d);
  cd->SetLeftScale(new WKGDecimalScale);
  cd->SetBottomScale(new PinnedXScale);
  cd->SetBottomGridLines(new WKGGridLines);
  cd->SetLeftGridLines(new WKGGridLines);
  cd->GetLeftAxis()->SetTitle(Title("Spikes"));
  cd->GetBottomAxis()->SetTitle(Title("Time (ms)"));
  for (int i = 0; i < 100; ++i) chart.SetValue(i, 0, (i >= 20 && i < 40) ? 30 + i % 7 : 5 + i % 4);
  canvas.Draw(chart);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "compound_histogram", 2, 40));

  // The plot lies inside the component, shrunk for both scales.
  RECT p = cd->GetPlotRect();
  EXPECT_GT(p.left, 0);
  EXPECT_LT(p.bottom, 300);
  EXPECT_EQ(d->GetPlotRect().left, p.left);
  EXPECT_EQ(cd->GetBottomAxis()->GetScale()->GetMinimum(), -50);
  EXPECT_EQ(cd->GetBottomAxis()->GetScale()->GetMaximum(), 200);
  // Bin 30 (a tall one) is hit in the middle of its slot.
  double s = (p.right - p.left) / 100.0;
  WKGraphFeedback* hit = chart.HitTest((int)(p.left + s * 30.5), p.bottom - 20);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetIndex(), 30);
}

TEST(ChartCompoundDisplay, ForcesTypesTheAxesCannotServe) {
  struct Case {
    unsigned type, wantType, wantAxis;
  } cases[] = {{WKG_GT_ISO_BAR, WKG_GT_EX_VBAR, WKG_AX_ISO_CLASSIC},
               {WKG_GT_PIE, WKG_GT_VBAR, WKG_AX_CLASSIC},
               {WKG_GT_POLAR, WKG_GT_VBAR, WKG_AX_CLASSIC},
               {WKG_GT_LINE, WKG_GT_LINE, WKG_AX_AUTOMATIC}};
  for (const Case& c : cases) {
    ChartCanvas canvas(200, 150);
    WKGraph chart;
    auto* cd = new WKGCompoundDisplay;
    cd->SetRect(RECT{0, 0, 200, 150});
    chart.AddComponent(cd);
    auto* d = new WKGraphDisplay;
    d->SetGraphType(c.type);
    d->SetAxisType(WKG_AX_AUTOMATIC);
    cd->SetLeftDisplay(d);
    cd->SetLeftScale(new WKGDecimalScale);
    chart.SetValue(0, 0, 1);
    chart.SetValue(1, 0, 2);
    canvas.Draw(chart);
    EXPECT_EQ(d->GraphType(), c.wantType) << c.type;
    EXPECT_EQ(d->AxisType(), c.wantAxis) << c.type;
  }
}
