// The graph views on a replayed script: the selected histogram's bars are
// the builder's counts with the response window coloured, the tuning curve
// shows the script's means with their trial counts, the three-dimensional
// view every unit's means.
#include "views_fixture.h"

#include "ChartViews.h"
#include "views_resource.h"

#include <chart/wkgcompounddisplay.h>
#include <chart/wkgdata.h>
#include <chart/wkglabel.h>
#include <chart/wkgscale.h>

#include <algorithm>
#include <climits>

namespace quilex::sorvane::views::testing {
namespace {

class Charts : public ViewsTest {
 protected:
  // The histogram view of event 0 and unit 3 of six, before any spike.
  CPEHView* OpenSelectedHistogram() {
    Define(6);
    m_engine.SetSelectedEvent(0);
    m_engine.SetSelectedUnit(3);
    auto* view = Open<CPEHView>(RUNTIME_CLASS(CPEHView), 420, 400);
    Hint(9);
    Hint(8);
    return view;
  }
  static WKGCompoundDisplay* Compound(WKGraph* chart) {
    for (POSITION pos = chart->GetComponentList()->GetHeadPosition(); pos;) {
      CObject* part = chart->GetComponentList()->GetNext(pos);
      if (part->IsKindOf(RUNTIME_CLASS(WKGCompoundDisplay))) return static_cast<WKGCompoundDisplay*>(part);
    }
    return nullptr;
  }
  // The text an axis title draws ("" without a title).
  static std::string AxisTitle(WKGAxisManager* axis) {
    WKGraphLabel* title = axis ? axis->GetTitle() : nullptr;
    return title ? std::string((LPCTSTR)title->GetLabelText()) : std::string();
  }
};

TEST_F(Charts, SelectedHistogramShowsTheCountsAndColoursTheResponseBins) {
  auto* view = OpenSelectedHistogram();
  // Selected before any spike: zeros, and the title names the pair.
  ASSERT_EQ(view->Counts().size(), 30u);
  EXPECT_EQ(view->Counts()[PeakBin(3)], 0);
  EXPECT_STREQ(view->m_strTitle, "Peri-Event Histogram for Strobe 1, sig004a");
  // The builder's counts arrive with the next "histograms updated".
  ClearHints();
  StartReplay();
  Hint(2);
  std::vector<uint16_t> counts;
  ASSERT_TRUE(m_engine.m_pHistoizer->CopyCounts(0, 3, counts));
  EXPECT_EQ(view->Counts(), counts);
  EXPECT_EQ(counts[PeakBin(3)], (kTriggers / 3) * PeakSpikes(3, 1));

  // The response window (bins 2..7) is drawn in its colour, left of the
  // plain bar of bin 15.
  auto pic = Draw(view);
  int redLeft = pic->w, redRight = -1, barLeft = pic->w;
  // Above the floor, where bars of no height are drawn.
  for (int y = 0; y < pic->h * 3 / 4; ++y)
    for (int x = 0; x < pic->w; ++x) {
      COLORREF c = pic->At(x, y);
      if (c == m_doc->m_crResponseRangeColor) {
        redLeft = std::min(redLeft, x);
        redRight = std::max(redRight, x);
      } else if (c == m_doc->m_barColorPEH) {
        barLeft = std::min(barLeft, x);
      }
    }
  EXPECT_LE(redLeft, redRight) << "no bar in the response colour";
  EXPECT_LT(barLeft, pic->w) << "no bar in the bar colour";
  EXPECT_LT(redRight, barLeft);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("peh_view"), {8, 40}));
  // The level time labels under the bars stand on one row, each readable:
  // a gap between every two neighbours.
  WKGCompoundDisplay* compound = Compound(view->m_pChart);
  ASSERT_NE(compound, nullptr);
  WKGDecimalScale* times = compound->GetXAxis()->GetScale();
  ASSERT_NE(times, nullptr);
  std::vector<CRect> boxes;
  for (int i = 0; i < times->GetLabelCount(); ++i) {
    WKGraphLabel* label = times->GetLabel(i);
    if (label->GetLabelText().IsEmpty() || label->GetShapePointCount() < 4) continue;
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int k = 0; k < label->GetShapePointCount(); ++k) {
      POINT pt = label->GetShapePoints()[k];
      box.SetRect(std::min<int>(box.left, pt.x), std::min<int>(box.top, pt.y), std::max<int>(box.right, pt.x),
                  std::max<int>(box.bottom, pt.y));
    }
    boxes.push_back(box);
  }
  ASSERT_GE(boxes.size(), 3u);
  for (size_t i = 1; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].top, boxes[0].top) << i;
    EXPECT_LT(boxes[i - 1].right, boxes[i].left) << i;
  }

  // The builder starts afresh (a reset): the view shows its own zeros, and
  // a new binning reaches the view at the next update without a stale copy.
  m_engine.m_pHistoizer->Reset();
  Hint(15);
  EXPECT_EQ(view->Counts()[PeakBin(3)], 0);
  m_doc->m_NHistoBins = 40;
  Hint(2);
  EXPECT_EQ(view->Counts().size(), 40u);
  Draw(view);
  // Printing and shutting down freeze the bars.
  Hint(13);
  EXPECT_TRUE(view->m_bFrozen);
}

TEST_F(Charts, TuningCurveShowsTheMeansOfTheSelectedUnit) {
  Replay(4);
  auto* view = Open<CTuningCurveView>(RUNTIME_CLASS(CTuningCurveView), 420, 400);
  Hint(3);  // no unit yet: nothing
  WKGraphData* none = view->m_pChart->GetData(0, 0);
  EXPECT_TRUE(!none || none->IsNull());
  m_engine.SetSelectedUnit(1);
  Hint(8);
  EXPECT_STREQ(view->m_strTitle, "Tuning Curve for sig002a");
  Hint(3);
  for (int v = 1; v <= 3; ++v) {
    WKGraphData* item = view->m_pChart->GetData(v - 1, 0);
    ASSERT_NE(item, nullptr) << v;
    EXPECT_DOUBLE_EQ(item->GetValue(0), PeakSpikes(1, v)) << v;
    EXPECT_STREQ(view->m_pChart->GetAnnotationText(0, v - 1, 1), ("Strobe " + std::to_string(v)).c_str());
    EXPECT_STREQ(view->m_pChart->GetAnnotationText(0, v - 1, 2), ("N=" + std::to_string(kTriggers / 3 - 1)).c_str());
  }
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("tuning_curve_view"), {8, 40}));
}

// The axes name what they show: counts against time in the document's unit
// for the histogram; counts per event (or per event per second) for the
// tuning curve, following the document's choice at the next options hint.
TEST_F(Charts, AxisTitlesNameTheQuantitiesShown) {
  Define(2);
  m_doc->m_timeUnits = 1;
  auto* peh = Open<CPEHView>(RUNTIME_CLASS(CPEHView), 420, 400);
  WKGCompoundDisplay* histogram = Compound(peh->m_pChart);
  ASSERT_NE(histogram, nullptr);
  EXPECT_EQ(AxisTitle(histogram->GetYAxis()), "Counts");
  EXPECT_EQ(AxisTitle(histogram->GetXAxis()), "Time (mSecs)");
  // The unit follows the document at the next build.
  m_doc->m_timeUnits = 0;
  peh->BuildChart();
  EXPECT_EQ(AxisTitle(Compound(peh->m_pChart)->GetXAxis()), "Time (\xC2\xB5Secs)");

  m_doc->m_TCYAxis = 0;
  auto* tc = Open<CTuningCurveView>(RUNTIME_CLASS(CTuningCurveView), 420, 400);
  WKGCompoundDisplay* curve = Compound(tc->m_pChart);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(AxisTitle(curve->GetYAxis()), "Counts per Event");
  EXPECT_EQ(AxisTitle(curve->GetXAxis()), "");
  const struct {
    int axis;
    const char* title;
  } cases[] = {{1, "Counts per Event per Second"}, {2, ""}, {0, "Counts per Event"}};
  for (const auto& c : cases) {
    m_doc->m_TCYAxis = c.axis;
    Hint(16);
    EXPECT_EQ(AxisTitle(curve->GetYAxis()), c.title) << c.axis;
  }
}

// "Properties..." of the two chart views: OK writes the dialog's look into
// the document and rebuilds the chart in it; Cancel leaves everything as it
// was, a colour picked on the way included.
TEST_F(Charts, PropertiesWriteTheLookBackAndRebuildTheChart) {
  auto* peh = OpenSelectedHistogram();
  auto display = [&](WKGraph* chart) {
    return dynamic_cast<WKGDisplayBase*>(Compound(chart)->GetYAxis()->GetDisplay());
  };
  const bool look = m_doc->m_b3DLookPEH, fade = m_doc->m_bFadeBackgroundPEH;
  const COLORREF bars = m_doc->m_barColorPEH;
  COLORREF picked = 0;
  Script cancel;
  Check(cancel, [&] {
    const EndsDialog end{::GetActiveWindow(), IDCANCEL};
    ClickControl(IDC_3D_LOOK);
    picked = PickWellCell(IDC_WELL_BAR, 1, 1);
  });
  RunProperties(peh, cancel);
  ASSERT_NE(picked, 0xFFFFFFFFu);
  ASSERT_NE(picked, bars);
  EXPECT_EQ(m_doc->m_b3DLookPEH, look);
  EXPECT_EQ(m_doc->m_barColorPEH, bars);
  Script ok;
  Check(ok, [&] {
    const EndsDialog end{::GetActiveWindow(), IDOK};
    ClickControl(IDC_3D_LOOK);
    ClickControl(IDC_FADE_BACKGROUND);
    picked = PickWellCell(IDC_WELL_BAR, 1, 1);
  });
  RunProperties(peh, ok);
  EXPECT_EQ(m_doc->m_b3DLookPEH, !look);
  EXPECT_EQ(m_doc->m_bFadeBackgroundPEH, !fade);
  EXPECT_EQ(m_doc->m_barColorPEH, picked);
  ASSERT_NE(display(peh->m_pChart), nullptr);
  EXPECT_EQ(display(peh->m_pChart)->GraphType(), look ? unsigned(WKG_GT_VBAR) : unsigned(WKG_GT_ISO_BAR));
  EXPECT_EQ(peh->m_pChart->GetGroup(0, 0)->GetStyle()->m_crFill, picked);

  // The tuning curve: error bars off, and their colour.
  auto* tc = Open<CTuningCurveView>(RUNTIME_CLASS(CTuningCurveView), 420, 400);
  const bool errorBars = m_doc->m_bShowErrorBarsTC;
  Script curve;
  Check(curve, [&] {
    const EndsDialog end{::GetActiveWindow(), IDOK};
    ClickControl(IDC_SHOW_ERROR_BARS);
    picked = PickWellCell(IDC_WELL_LINE, 2, 1);
  });
  RunProperties(tc, curve);
  EXPECT_EQ(m_doc->m_bShowErrorBarsTC, !errorBars);
  EXPECT_EQ(m_doc->m_lineColorTC, picked);
  auto* bars3 = dynamic_cast<ZylErrorBarGraphDisplay*>(display(tc->m_pChart));
  ASSERT_NE(bars3, nullptr);
  EXPECT_EQ(bars3->m_bShowErrorBars, !errorBars);
  EXPECT_EQ(tc->m_pChart->GetGroup(0, 0)->GetStyle()->m_crLine, picked);
}

// Level code labels under a narrow tuning curve push each other aside
// instead of vanishing: every code keeps its label, and no two overlap.
TEST_F(Charts, CrowdedCodeLabelsOfTheTuningCurvePushAside) {
  Replay(4);
  auto* view = Open<CTuningCurveView>(RUNTIME_CLASS(CTuningCurveView), 150, 300);
  m_engine.SetSelectedUnit(1);
  Hint(8);
  Hint(3);
  Draw(view);
  WKGCompoundDisplay* compound = Compound(view->m_pChart);
  ASSERT_NE(compound, nullptr);
  WKGDecimalScale* x = compound->GetXAxis()->GetScale();
  ASSERT_EQ(x->GetLabelCount(), 3);
  std::vector<RECT> boxes;
  for (int i = 0; i < x->GetLabelCount(); ++i) {
    WKGraphLabel* label = x->GetLabel(i);
    ASSERT_GE(label->GetShapePointCount(), 3) << i;
    const POINT* p = label->GetShapePoints();
    RECT b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int k = 1; k < label->GetShapePointCount(); ++k) {
      b.left = std::min(b.left, p[k].x);
      b.right = std::max(b.right, p[k].x);
      b.top = std::min(b.top, p[k].y);
      b.bottom = std::max(b.bottom, p[k].y);
    }
    for (const RECT& other : boxes) {
      RECT both;
      EXPECT_FALSE(::IntersectRect(&both, &b, &other)) << "label " << i << " lies over another";
    }
    boxes.push_back(b);
  }
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("tc_crowded_labels"), {8, 40}));
}

TEST_F(Charts, ThreeDimensionalViewHoldsEveryUnitsMeans) {
  Replay(4);
  auto* view = Open<CTuningCurves3DView>(RUNTIME_CLASS(CTuningCurves3DView), 420, 400);
  Hint(3);
  for (int u = 0; u < 4; ++u)
    for (int v = 1; v <= 3; ++v) {
      WKGraphData* item = view->m_chart.GetData(v - 1, u);
      ASSERT_NE(item, nullptr);
      EXPECT_DOUBLE_EQ(item->GetValue(0), PeakSpikes(u, v)) << u << " " << v;
    }
  EXPECT_STREQ(view->m_chart.GetAnnotationText(0, 2, 1), "Strobe 3");
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(view->GetParentFrame()->m_hWnd, Ref("tc_3d_view"), {8, 40}));
  // Unit-list changes rebuild the chart with exactly one display.
  Hint(5);
  Hint(5);
  EXPECT_EQ(view->m_chart.GetComponentList()->GetCount(), 1);
  Hint(13);
  Hint(3);
  WKGraphData* none = view->m_chart.GetData(0, 0);
  EXPECT_TRUE(!none || none->IsNull());  // frozen: not refilled
}

// The pointer resting on the tallest bar shows its count in a tip.
TEST_F(Charts, PointerRestingOnABarShowsItsCount) {
  auto* view = OpenSelectedHistogram();
  StartReplay();
  Hint(2);
  const int peak = view->Counts()[PeakBin(3)];
  ASSERT_GT(peak, 0);
  // The tallest bar's top in the response colour.
  auto pic = Draw(view);
  int top = pic->h, x = -1;
  for (int yy = 0; yy < pic->h && x < 0; ++yy)
    for (int xx = 0; xx < pic->w; ++xx)
      if (pic->At(xx, yy) == m_doc->m_crResponseRangeColor) {
        top = yy;
        x = xx + 2;
        break;
      }
  ASSERT_GE(x, 0) << "no bar in the response colour";
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, top + 4));
  view->SendMessage(WM_TIMER, WKG_TIP_DELAY_TIMER, 0);
  EXPECT_TRUE(view->m_tip.IsShowing());
  EXPECT_EQ(std::string(view->m_tip.m_strText), "Counts=" + std::to_string(peak) + " ");
  view->m_tip.HideTip();
}

// Each view's chart wizard carries the view's own caption, and its OK
// leaves the chart with the same values: the view draws as before (the
// histogram's response window in its colour), and follows its settings as
// before (the tuning curve's axis title).
TEST_F(Charts, ChartWizardsCarryTheViewsCaptionAndOkKeepsTheValues) {
  Replay(4);
  m_engine.SetSelectedEvent(0);
  m_engine.SetSelectedUnit(1);
  const struct {
    CRuntimeClass* cls;
    UINT command;
    const char* caption;
  } cases[] = {{RUNTIME_CLASS(CPEHView), ID_ADVANCED_GRAPH_PROPS, "Perievent Histograms"},
               {RUNTIME_CLASS(CTuningCurveView), ID_ADVANCED_GRAPH_PROPS, "Tuning Curve"},
               {RUNTIME_CLASS(CTuningCurves3DView), ID_VIEW_PROPERTIES, "3D Turning Curves"}};
  auto sum = [](WKGraph* chart) {
    double total = 0;
    for (int index = 0; index < 40; ++index)
      for (int group = 0; group < 8; ++group)
        if (WKGraphData* item = chart->GetData(index, group)) total += item->GetValue(0);
    return total;
  };
  auto pixels = [&](CView* view) {
    auto picture = Draw(view);
    std::vector<COLORREF> all;
    for (int y = 0; y < picture->h; ++y)
      for (int x = 0; x < picture->w; ++x) all.push_back(picture->At(x, y));
    return all;
  };
  namespace off = quilex::offscreen;
  CTuningCurveView* curve = nullptr;
  for (const auto& c : cases) {
    auto* view = Open<WKGraphView>(c.cls, 420, 400);
    for (int hint : {9, 8, 2, 3}) Hint(hint);
    WKGraph* chart = view->GetGraph();
    ASSERT_NE(chart, nullptr) << c.caption;
    const double before = sum(chart);
    EXPECT_GT(before, 0) << c.caption;
    const std::vector<COLORREF> drawn = pixels(view);
    if (c.cls == RUNTIME_CLASS(CPEHView)) {
      EXPECT_NE(std::count(drawn.begin(), drawn.end(), m_doc->m_crResponseRangeColor), 0) << c.caption;
    }
    if (c.cls == RUNTIME_CLASS(CTuningCurveView)) curve = static_cast<CTuningCurveView*>(view);
    std::string caption;
    off::Play({{off::Event::Run, 0, 0, off::Button::Left, 0, [&] { view->SendMessage(WM_COMMAND, c.command); }},
               {off::Event::Run, 0, 0, off::Button::Left, 0, [&] {
                  HWND sheet = ::GetActiveWindow();
                  char text[128] = {};
                  ::GetWindowText(sheet, text, sizeof text);
                  caption = text;
                  ::SendMessage(sheet, WM_COMMAND, IDOK, 0);
                }}});
    off::Pump();
    EXPECT_EQ(caption, c.caption);
    EXPECT_DOUBLE_EQ(sum(view->GetGraph()), before) << c.caption;
    EXPECT_TRUE(pixels(view) == drawn) << c.caption;
  }
  ASSERT_NE(curve, nullptr);
  m_doc->m_TCYAxis = 1;
  Hint(16);
  EXPECT_EQ(AxisTitle(Compound(curve->m_pChart)->GetYAxis()), "Counts per Event per Second");
}

}  // namespace
}  // namespace quilex::sorvane::views::testing
