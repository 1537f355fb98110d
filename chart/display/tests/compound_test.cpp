// The compound display as the application builds its histograms: one bar
// display on the left axis, a decimal scale on the left, its own X scale
// pinned to the trial window at the bottom, grid lines and axis titles.
#include <chart/wkgcompounddisplay.h>
#include <chart/wkgfeedback.h>
#include <chart/wkglegend.h>

#include <functional>
#include <memory>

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

// The chart's factory builds the compound display in every program that
// links the displays, with its parts in place.
TEST(ChartCompoundDisplay, FactoryBuildsItWithItsParts) {
  WKGraph chart;
  RECT r{10, 20, 410, 320};
  WKGraphComponent* c =
      chart.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 1, 0, 0x100, WKG_GT_LINE << 16, 0x01 << 24);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(WKGCompoundDisplay)));
  EXPECT_EQ(chart.GetComponentList()->GetCount(), 1);
  EXPECT_EQ(c->m_style.m_nComponentStyle & 0xFFF, 0x101u);
  auto* cd = static_cast<WKGCompoundDisplay*>(c);
  WKGraphComponent* d = cd->GetLeftAxis()->GetDisplay();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsKindOf(RUNTIME_CLASS(WKGraphDisplay)));
  EXPECT_EQ(d->m_style.GetGraphType(), (unsigned)WKG_GT_LINE);
  EXPECT_EQ(d->m_style.GetAxisType(), 0x01u);
  WKGDecimalScale* bottom = cd->GetBottomAxis()->GetScale();
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetTypeId(), WKG_TYPE_INDEXSCALE);
  EXPECT_EQ(bottom->m_nAnchorKind, 2u);
  WKGDecimalScale* left = cd->GetLeftAxis()->GetScale();
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetTypeId(), WKG_TYPE_DECIMALSCALE);
  ASSERT_NE(cd->GetBottomAxis()->GetTickMarks(), nullptr);
  ASSERT_NE(cd->GetLeftAxis()->GetTickMarks(), nullptr);
  EXPECT_EQ(cd->GetBottomAxis()->GetTickMarks()->GetTickSide(), 0);
  EXPECT_EQ(cd->GetLeftAxis()->GetTickMarks()->GetTickSide(), 1);
  EXPECT_NE(cd->GetBottomAxis()->GetGridLines(), nullptr);
  EXPECT_NE(cd->GetLeftAxis()->GetGridLines(), nullptr);
  EXPECT_EQ(cd->GetTopAxis()->GetScale(), nullptr);
  EXPECT_EQ(cd->GetRightAxis()->GetDisplay(), nullptr);
  // the plain display is built by class as well
  WKGraphComponent* plain = chart.CreateComponent(WKG_TYPE_DISPLAY, 0, &r, 0, 0, 0, WKG_GT_VBAR << 16, 0x01 << 24);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->IsKindOf(RUNTIME_CLASS(WKGraphDisplay)));
  EXPECT_EQ(plain->m_style.GetGraphType(), (unsigned)WKG_GT_VBAR);
}

// A legend after a compound display describes the compound's first display:
// its entries and keys follow that display's graph type (boxes for bars,
// one entry per pair of indices for scatter plots by index).
TEST(ChartCompoundDisplay, ALegendAfterItDescribesItsFirstDisplay) {
  class CountingLegend : public WKGraphLegend {
   public:
    void DrawLine(int x1, int y1, int x2, int y2, WKGraphStyle* style, int colorIndex, int penKind,
                  WKGraphData* item) override {
      ++lines;
      WKGraphLegend::DrawLine(x1, y1, x2, y2, style, colorIndex, penKind, item);
    }
    void DrawDataShape(int left, int top, int right, int bottom, int group, int index, WKGraphStyle* style,
                       int shapeKind, WKGraphData* item) override {
      ++boxes;
      WKGraphLegend::DrawDataShape(left, top, right, bottom, group, index, style, shapeKind, item);
    }
    int lines = 0, boxes = 0;
  };
  struct Case {
    unsigned graphType;
    int keyStyle, entries, lines, boxes;
  } cases[] = {{WKG_GT_VBAR, 3, 2, 0, 2}, {WKG_GT_XYSCATTERI, 2, 3, -1, -1}};
  for (const Case& c : cases) {
    WKGraph chart;
    for (int g = 0; g < 2; ++g)
      for (int i = 0; i < 6; ++i) chart.SetValue(i, g, 1 + i + 6 * g);
    RECT r{0, 0, 300, 300};
    WKGraphComponent* cd = chart.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 0, 0, 0x100, c.graphType << 16, 0);
    ASSERT_NE(cd, nullptr);
    auto* legend = new CountingLegend;
    legend->SetRect(RECT{300, 0, 400, 300});
    chart.AddComponent(legend);
    ChartCanvas canvas(400, 300);
    canvas.Draw(chart);
    EXPECT_EQ(legend->GetDisplay(), static_cast<WKGCompoundDisplay*>(cd)->GetLeftAxis()->GetDisplay()) << c.graphType;
    EXPECT_EQ(legend->GetKeyStyle(), c.keyStyle) << c.graphType;
    EXPECT_EQ(legend->GetLabels()->GetLabelCount(), c.entries) << c.graphType;
    if (c.lines >= 0) {
      EXPECT_EQ(legend->lines, c.lines) << c.graphType;
    }
    if (c.boxes >= 0) {
      EXPECT_EQ(legend->boxes, c.boxes) << c.graphType;
    }
  }
}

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

namespace {
// A compound display with a bar display on one side, a decimal scale on every
// axis and a data watcher on the left one, drawn once after `setup`.
struct Layout {
  ChartCanvas canvas{400, 300};
  WKGraph chart;
  WKGCompoundDisplay* cd = new WKGCompoundDisplay;
  WKGraphDisplay* d = new WKGraphDisplay;
  WKGDataWatcher* watcher = new WKGDataWatcher;

  explicit Layout(const std::function<void(Layout&)>& setup, unsigned axisType = WKG_AX_CLASSIC) {
    cd->SetRect(RECT{0, 0, 400, 300});
    chart.AddComponent(cd);
    d->SetGraphType(WKG_GT_VBAR);
    d->SetAxisType(axisType);
    d->m_style.m_nOptions |= WKG_OPT_NO_AXES;
    cd->SetBottomScale(new WKGDecimalScale);
    cd->SetLeftScale(new WKGDecimalScale);
    cd->SetLeftDataWatcher(watcher);
    cd->SetLeftGridLines(new WKGGridLines);
    for (int i = 0; i < 10; ++i) chart.SetValue(i, 0, 5 * i + 5);
    setup(*this);
    if (!d->GetGraph()) cd->SetLeftDisplay(d);
    canvas.Draw(chart);
  }
  WKGDecimalScale* Scale(WKGAxisManager* a) { return a->GetScale(); }
  CScale Range(WKGAxisManager* a) {
    CScale r;
    r.IncludeValue(a->GetScale()->GetMinimum());
    r.IncludeValue(a->GetScale()->GetMaximum());
    return r;
  }
};
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
}  // namespace

// The axis lines, ranges and sides the layout gives each axis manager, case by
// case as the display, the pairing and the secondary axes ask.
TEST(ChartCompoundDisplay, AxesFollowTheirDisplaysPairingAndSecondaryAxes) {
  {  // One left display: left and bottom axes along the plot edges, the others empty.
    Layout l([](Layout&) {});
    RECT p = l.cd->GetPlotRect();
    EXPECT_TRUE(Same(l.cd->GetLeftAxis()->GetAxisStart(), POINT{p.left, p.bottom}));
    EXPECT_TRUE(Same(l.cd->GetLeftAxis()->GetAxisEnd(), POINT{p.left, p.top}));
    EXPECT_TRUE(Same(l.cd->GetBottomAxis()->GetAxisEnd(), POINT{p.right, p.bottom}));
    // The data watcher of the left axis takes the display's types and the
    // vertical range; the grid lines the types.
    EXPECT_EQ(l.watcher->m_rangeY.m_dMax, l.Range(l.cd->GetLeftAxis()).m_dMax);
    EXPECT_EQ((l.watcher->m_style.m_nDataStyle >> 16) & 0xFF, (unsigned)WKG_GT_VBAR);
    EXPECT_EQ((l.cd->GetLeftAxis()->GetGridLines()->m_style.m_nDataStyle >> 24) & 0xFF, (unsigned)WKG_AX_CLASSIC);
    // The empty top axis takes no room.
    EXPECT_EQ(p.top, l.cd->GetInnerRect(RECT{0, 0, 400, 300}).top);
    EXPECT_GT(l.Range(l.cd->GetLeftAxis()).m_dMax, 49.0);
  }
  {  // Isometric classic axes: the left axis stops 10 pixels short of the top,
     // the bottom one 10 short of the right; a top mirror starts 10 in.
    Layout l([](Layout& l) { l.cd->SetSecondaryXAxis(1); }, WKG_AX_ISO_CLASSIC);
    RECT p = l.cd->GetPlotRect();
    EXPECT_EQ(l.cd->GetLeftAxis()->GetAxisEnd().y, p.top + 10);
    EXPECT_EQ(l.cd->GetBottomAxis()->GetAxisEnd().x, p.right - 10);
    EXPECT_EQ(l.cd->GetTopAxis()->GetAxisStart().x, p.left + 10);
  }
  {  // EX_VBAR on automatic axes is isometric too
    Layout l([](Layout& l) { l.d->SetGraphType(WKG_GT_EX_VBAR); }, WKG_AX_AUTOMATIC);
    RECT p = l.cd->GetPlotRect();
    EXPECT_EQ(l.cd->GetLeftAxis()->GetAxisEnd().y, p.top + 10);
    EXPECT_EQ(l.cd->GetBottomAxis()->GetAxisEnd().x, p.right - 10);
  }
  {  // A bottom isometric display with crossed pairing: the left axis line
     // set first stays, lowered for axis type 0x15
    Layout l(
        [](Layout& l) {
          l.cd->SetAxisPairing(0);
          l.cd->SetRightScale(new WKGDecimalScale);
          l.cd->SetBottomDisplay(l.d);
        },
        0x15);
    RECT p = l.cd->GetPlotRect();
    EXPECT_TRUE(Same(l.cd->GetLeftAxis()->GetAxisStart(), POINT{p.left, p.bottom - 10}));
    EXPECT_TRUE(Same(l.cd->GetLeftAxis()->GetAxisEnd(), POINT{p.left, p.top}));
  }
  {  // Exchanged axes: the left axis shows the X range, the bottom the Y range.
    Layout plain([](Layout&) {});
    Layout l([](Layout& l) { l.cd->m_style.m_nFlags |= 0x20000000u; });
    EXPECT_EQ(l.Range(l.cd->GetLeftAxis()).m_dMax, plain.Range(plain.cd->GetBottomAxis()).m_dMax);
    EXPECT_EQ(l.Range(l.cd->GetBottomAxis()).m_dMax, plain.Range(plain.cd->GetLeftAxis()).m_dMax);
  }
  {  // A secondary vertical axis on the right repeats the left range times
     // its factor, or as MapSecondaryY gives it; on the wrong side nothing.
    Layout twice([](Layout& l) {
      l.cd->SetRightScale(new WKGDecimalScale);
      l.cd->SetSecondaryYAxis(1);
      l.cd->SetSecondaryYFactor(2.0);
    });
    CScale left = twice.Range(twice.cd->GetLeftAxis()), right = twice.Range(twice.cd->GetRightAxis());
    EXPECT_EQ(right.m_dMax, 2 * left.m_dMax);
    EXPECT_EQ(right.m_dMin, 2 * left.m_dMin);
    // A mirror hands nothing to the data watcher of its axis.
    auto* rightWatcher = new WKGDataWatcher;
    Layout same([&](Layout& l) {
      l.cd->SetRightScale(new WKGDecimalScale);
      l.cd->SetSecondaryYAxis(1);
      l.cd->SetRightDataWatcher(rightWatcher);
    });
    EXPECT_EQ(same.Range(same.cd->GetRightAxis()).m_dMax, same.Range(same.cd->GetLeftAxis()).m_dMax);
    EXPECT_TRUE(rightWatcher->m_rangeY.IsEmpty());
    Layout wrongSide([](Layout& l) {
      l.cd->SetRightScale(new WKGDecimalScale);
      l.cd->SetSecondaryYAxis(1);
      l.cd->SetSecondaryYOnRight(0);
    });
    EXPECT_EQ(wrongSide.Scale(wrongSide.cd->GetRightAxis())->GetMaximum(), 0.0);
  }
  {  // Crossed pairing: the left display's X range goes to the top axis.
    Layout l([](Layout& l) {
      l.cd->SetTopScale(new WKGDecimalScale);
      l.cd->SetAxisPairing(0);
    });
    EXPECT_GT(l.Scale(l.cd->GetTopAxis())->GetMaximum(), 0.0);
    EXPECT_EQ(l.Scale(l.cd->GetBottomAxis())->GetMaximum(), 0.0);
  }
  {  // A fixed plot rectangle stays as it was set.
    Layout l([](Layout& l) { l.cd->SetPlotRect(60, 20, 380, 250, 1); });
    RECT p = l.cd->GetPlotRect();
    EXPECT_EQ(p.left, 60);
    EXPECT_EQ(p.top, 20);
    EXPECT_EQ(p.right, 380);
    EXPECT_EQ(p.bottom, 250);
  }
}

TEST(ChartCompoundDisplay, LoadingKeepsOnlyTheStoredAxisManagers) {
  Layout l([](Layout& l) { l.cd->SetAxisPairing(0); });
  Bytes bytes = Store(*l.cd);
  auto back = std::make_unique<WKGCompoundDisplay>();
  Load(*back, bytes);
  WKGCompoundDisplay* cd = back.get();
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->m_parts.GetCount(), 4);
  EXPECT_EQ(cd->GetAxisPairing(), 0);
  EXPECT_NE(cd->GetLeftAxis()->GetDisplay(), nullptr);
  EXPECT_NE(cd->GetLeftAxis()->GetDataWatcher(), nullptr);
}

// A stored compound display whose part list lacks axes gets them back; one
// with another kind of part where an axis belongs is refused.
TEST(ChartCompoundDisplay, LoadingCompletesMissingAxesAndRefusesOtherParts) {
  WKGCompoundDisplay shortOne;
  delete static_cast<CObject*>(shortOne.m_parts.RemoveTail());
  delete static_cast<CObject*>(shortOne.m_parts.RemoveTail());
  WKGCompoundDisplay back;
  Load(back, Store(shortOne));
  ASSERT_EQ(back.m_parts.GetCount(), 4);
  ASSERT_NE(back.GetRightAxis(), nullptr);
  back.SetRightScale(new WKGDecimalScale);
  EXPECT_NE(back.GetRightAxis()->GetScale(), nullptr);

  WKGCompoundDisplay mixed;
  POSITION second = mixed.m_parts.FindIndex(1);
  delete static_cast<CObject*>(mixed.m_parts.GetAt(second));
  mixed.m_parts.SetAt(second, new WKGraphLabel);
  Bytes bytes = Store(mixed);
  WKGCompoundDisplay refused;
  try {
    Load(refused, bytes);
    ADD_FAILURE() << "a label in place of an axis was loaded";
  } catch (CArchiveException* e) {
    e->Delete();
  }
}

// A compound line display far taller than the 400 x 300 drawing (a
// program's rectangle or a damaged archive), and a chart laid out far taller
// than the window that shows 300 pixels of it (a scrolling view's chart):
// the drawing makes the labels, ticks and grid lines of the part it shows,
// and ends.
TEST(ChartCompoundDisplay, ADisplayFarTallerThanTheDrawingLabelsWhatItShows) {
  for (bool tallChart : {false, true})
    for (int height : {1000000, 100000000}) {
      SCOPED_TRACE((tallChart ? "a chart " : "a display ") + std::to_string(height) + " pixels tall");
      ChartCanvas canvas(400, 300);
      WKGraph chart;
      RECT r{0, 0, 300, height};
      auto* cd = static_cast<WKGCompoundDisplay*>(
          chart.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 1, 0, 0x100, WKG_GT_LINE << 16, 0x01 << 24));
      ASSERT_NE(cd, nullptr);
      for (int i = 0; i < 7; ++i) chart.SetValue(i, 0, 3 + i * i);
      if (tallChart) {
        chart.m_rcFixed = RECT{0, 0, 400, height};
        chart.m_bFixedRect = 1;
        chart.SetBuffered(0);
        chart.Draw(&canvas.dc, nullptr);
      } else {
        canvas.Draw(chart);
      }
      WKGDecimalScale* left = cd->GetLeftAxis()->GetScale();
      ASSERT_NE(left, nullptr);
      ASSERT_GT(left->GetLabelCount(), 0);
      ASSERT_LE(left->GetLabelCount(), 60);
      ASSERT_NE(cd->GetLeftAxis()->GetTickMarks()->GetTickPositions(), nullptr);
      EXPECT_LE(cd->GetLeftAxis()->GetTickMarks()->GetTickPositions()->GetCount(), 60);
    }
}
