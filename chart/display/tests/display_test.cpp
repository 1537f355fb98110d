// Data displays: range fitting, graph-type errors and fall-backs, a gallery of
// graph types drawn offscreen against reference pictures, and hit tests at
// the centres of drawn items.
#include <chart/wkgdisplay.h>
#include <chart/wkgfeedback.h>
#include <chart/wkgwatcher.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "chart_test_util.h"
#include "display_fixture.h"

namespace {

struct Range {
  double min, max;
};

// The pixels of a canvas.
std::string Pixels(ChartCanvas& canvas) {
  cairo_surface_t* s = canvas.Surface();
  cairo_surface_flush(s);
  return std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(s)),
                     (size_t)cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
}

// Adds display d of the graph and axis types to chart, over w x h pixels.
WKGraphDisplay* AddDisplay(WKGraph& chart, WKGraphDisplay* d, unsigned graphType, unsigned axisType, int w, int h) {
  d->SetGraphType(graphType);
  d->SetAxisType(axisType);
  d->SetRect(RECT{0, 0, w, h});
  chart.AddComponent(d);
  return d;
}

// The pixels of a fixture's drawing.
std::string Picture(Fixture& f) {
  f.Draw();
  return Pixels(f.canvas);
}

}  // namespace

// Numbers a chart file stores, of the ends of their range, draw: values
// that the padding of the automatic range takes past the largest number, a
// compound display's depth far below or above any picture's (the
// conversions to coordinates are bounded; the sanitizers see no overflow).
TEST(ChartDisplay, StoredNumbersAtTheEndsOfTheirRangeDraw) {
  for (unsigned type : {WKG_GT_LINE, WKG_GT_XYSCATTERI, WKG_GT_XYSCATTERA})
    for (double v : {1.79e308, -1.79e308}) {
      Fixture f(type);
      f.Set({{v, 1.0, v, v}, {v, v, 1.0, -1.0}});
      f.Draw();
    }
  for (double depth : {-1e300, 1e300, -3e9, std::nan("")}) {
    ChartCanvas canvas(400, 300);
    WKGraph chart;
    RECT r{10, 20, 390, 280};
    WKGraphComponent* c =
        chart.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 1, 0, 0x100, WKG_GT_ISO_BAR << 16, 0x01 << 24);
    ASSERT_NE(c, nullptr);
    c->m_style.m_nOptions |= 0x40000000u;
    c->m_style.m_dDepth = depth;
    chart.SetValue(0, 0, 3);
    chart.SetValue(1, 0, 5);
    canvas.Draw(chart);
  }
}

TEST(ChartDisplay, LinearAxisFitting) {
  struct Case {
    const char* what;
    std::vector<double> values;
    unsigned options;
    Range expected;
  } cases[] = {
      {"zero forced, padded, rounded by the 3.5 step", {3.2, 9.7}, 0, {0, 10.5}},
      {"no zero: padded both ways", {3.2, 9.7}, WKG_OPT_NO_ZERO, {2.5, 10.5}},
      {"negative minimum", {-3, 7}, 0, {-4, 7.5}},
      {"all equal values widen by one percent", {5, 5}, WKG_OPT_FIXED_LIMITS, {5, 5.05}},
      {"all zero values widen to 0..1", {0, 0}, WKG_OPT_FIXED_LIMITS, {0, 1}},
  };
  for (const Case& c : cases) {
    Fixture f(WKG_GT_VBAR);
    f.display->m_style.m_nOptions |= c.options;
    int i = 0;
    for (double v : c.values) f.chart.SetValue(i++, 0, v);
    f.Prepare();
    EXPECT_NEAR(f.display->m_rangeY.m_dMin, c.expected.min, 1e-9) << c.what;
    EXPECT_NEAR(f.display->m_rangeY.m_dMax, c.expected.max, 1e-9) << c.what;
    EXPECT_NEAR(f.display->GetYExtent(), c.expected.max - c.expected.min, 1e-9) << c.what;
  }
}

TEST(ChartDisplay, LogAndDateRanges) {
  WKGraphDisplay d;
  struct Case {
    Range in;
    int whole;
    Range out;
  } cases[] = {
      {{0.5, 800}, 1, {0.1, 1000}}, {{2, 3}, 1, {2, 3}}, {{0, 0}, 1, {0.0001, 0.001}}, {{-5, -1}, 0, {0.0001, 0.001}}};
  for (const Case& c : cases) {
    CScale r;
    r.IncludeValue(c.in.min);
    r.IncludeValue(c.in.max);
    d.LogRange(&r, c.whole);
    EXPECT_NEAR(r.m_dMin, c.out.min, 1e-12) << c.in.min << ".." << c.in.max;
    EXPECT_NEAR(r.m_dMax, c.out.max, 1e-9) << c.in.min << ".." << c.in.max;
  }
  // Three hours from 10:17:42 on 1 March 2024 (OLE date 45352): the start is
  // rounded down to the minute, the end kept.
  double start = 45352 + (10 * 3600 + 17 * 60 + 42) / 86400.0, end = start + 3 / 24.0;
  CScale r;
  r.IncludeValue(start);
  r.IncludeValue(end);
  d.DateRange(&r, 1.0);
  EXPECT_NEAR(r.m_dMin, 45352 + (10 * 3600 + 17 * 60) / 86400.0, 1e-9);
  EXPECT_EQ(r.m_dMax, end);
}

TEST(ChartDisplay, ScopeAndLimits) {
  Fixture f(WKG_GT_VBAR);
  f.Set({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7}, {1, 2}});
  f.Prepare();
  EXPECT_EQ(f.display->m_nFirstGroupUsed, 0);
  EXPECT_EQ(f.display->m_nLastGroupUsed, 2);
  EXPECT_EQ(f.display->m_nFirstIndexUsed, 0);
  EXPECT_EQ(f.display->m_nLastIndexUsed, 6);

  // Fixed limits (bit 26 without bit 2) are the range of every type, the
  // data left unscanned; the two groups stack to 100 in strata.
  struct Case {
    unsigned type, options;
    Range expected;
  } cases[] = {{WKG_GT_VBAR, WKG_OPT_FIXED_LIMITS, {0, 10}},
               {WKG_GT_VBAR, WKG_OPT_FIXED_LIMITS | WKG_OPT_RANGE_MODE, {0, 50}},
               {WKG_GT_VBAR, WKG_OPT_RANGE_MODE, {0, 10}},
               {WKG_GT_STRATA, WKG_OPT_FIXED_LIMITS, {0, 10}},
               {WKG_GT_STRATA, WKG_OPT_FIXED_LIMITS | WKG_OPT_RANGE_MODE, {0, 100}},
               {WKG_GT_POLAR, WKG_OPT_FIXED_LIMITS, {0, 10}},
               {WKG_GT_POLAR, WKG_OPT_FIXED_LIMITS | WKG_OPT_RANGE_MODE, {0, 50}}};
  for (const Case& c : cases) {
    Fixture g(c.type);
    g.Set({{0, 25, 50}, {0, 25, 50}});
    g.display->m_style.m_nOptions |= c.options;
    g.display->SetYLowerLimit(0);
    g.display->SetYUpperLimit(10);
    g.Prepare();
    g.display->ComputeRanges();
    EXPECT_EQ(g.display->m_rangeY.m_dMin, c.expected.min) << c.type << " " << std::hex << c.options;
    EXPECT_EQ(g.display->m_rangeY.m_dMax, c.expected.max) << c.type << " " << std::hex << c.options;
  }

  Fixture stock(WKG_GT_STOCK);
  stock.Set({{5, 6}});
  stock.chart.GetDataItem(1, 0)->GetRangeRef()->IncludeValue(2.0);
  stock.chart.GetDataItem(1, 0)->GetRangeRef()->IncludeValue(9.0);
  stock.display->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
  stock.Prepare();
  EXPECT_EQ(stock.display->m_rangeY.m_dMin, 2);
  EXPECT_EQ(stock.display->m_rangeY.m_dMax, 9);
}

// A typed index or group scope never reaches past the data: a last index of
// millions once sized every renderer's loops and buffers.
TEST(ChartDisplay, TypedScopesAreBoundedByTheData) {
  struct Case {
    unsigned type;
    int firstIndex, lastIndex, firstGroup, lastGroup;
    int wantFirst, wantLast, wantCount, wantGroups;
  } cases[] = {
      {WKG_GT_VBAR, -1, 20000000, -1, -1, 0, 2, 3, 2},   {WKG_GT_STRATA, -1, 4000000, -1, -1, 0, 2, 3, 2},
      {WKG_GT_LINE, 1, INT_MAX, 0, INT_MAX, 1, 2, 2, 2}, {WKG_GT_AREA, INT_MIN, INT_MAX, INT_MIN, 1, 0, 2, 3, 2},
      {WKG_GT_ISO_BAR, 5, 7, -1, -1, 5, 2, 0, 2},        {WKG_GT_LINE, INT_MAX, -1248, -1, -1, INT_MAX, -1248, 0, 2},
  };
  for (const Case& c : cases) {
    Fixture f(c.type);
    f.Set({{1, 2, 3}, {3, 2, 1}});
    f.display->SetScope(c.firstIndex, c.lastIndex, c.firstGroup, c.lastGroup);
    f.Prepare();
    EXPECT_EQ(f.display->m_nFirstIndexUsed, c.wantFirst) << c.type;
    EXPECT_EQ(f.display->m_nLastIndexUsed, c.wantLast) << c.type;
    EXPECT_EQ(f.display->m_nIndexCount, c.wantCount) << c.type;
    EXPECT_EQ(f.display->m_nGroupCount, c.wantGroups) << c.type;
    f.Draw();  // finishes at once
  }
}

// Fixed limits give the value ranges of bubbles as of scatter plots, and a
// fixed axis keeps only the bubbles that reach into it from the other one.
TEST(ChartDisplay, BubbleRangesTakeFixedLimits) {
  for (unsigned type : {WKG_GT_XYSCATTERG, WKG_GT_BUBBLE}) {
    Fixture f(type);
    f.Set({{1}, {3}, {2}});
    f.display->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
    f.display->SetXLowerLimit(0), f.display->SetXUpperLimit(100);
    f.display->SetYLowerLimit(0), f.display->SetYUpperLimit(100);
    f.Prepare();
    f.display->ComputeRanges();
    EXPECT_EQ(f.display->m_rangeX.m_dMin, 0) << type;
    EXPECT_EQ(f.display->m_rangeX.m_dMax, 100) << type;
    EXPECT_EQ(f.display->m_rangeY.m_dMin, 0) << type;
    EXPECT_EQ(f.display->m_rangeY.m_dMax, 100) << type;
  }
  // Y fixed to 50..60: the bubble at y 3 lies outside and widens no X range
  Fixture f(WKG_GT_BUBBLE);
  f.Set({{1, 20}, {3, 55}, {2, 2}});
  f.display->m_style.m_nFlags &= ~0x02000000u;  // points, no radii
  f.display->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
  f.display->SetYLowerLimit(50), f.display->SetYUpperLimit(60);
  f.Prepare();
  f.display->ComputeRanges();
  EXPECT_EQ(f.display->m_rangeX.m_dMin, 20);
  EXPECT_EQ(f.display->m_rangeX.m_dMax, 20);
}

TEST(ChartDisplay, ErrorsOfDataTheTypeCannotShow) {
  struct Case {
    const char* what;
    unsigned type;
    unsigned options;
    std::function<void(WKGraph&)> data;
    int error;
  } cases[] = {
      {"index pairs over an odd count", WKG_GT_XYSCATTERI, 0,
       [](WKGraph& c) {
         for (int i = 0; i < 5; ++i) c.SetValue(i, 0, i);
       },
       23},
      {"group pairs over an odd count", WKG_GT_XYSCATTERG, 0,
       [](WKGraph& c) {
         for (int g = 0; g < 3; ++g) c.SetValue(0, g, g);
       },
       23},
      {"pair with a null x", WKG_GT_XYSCATTERA, 0,
       [](WKGraph& c) {
         c.SetValue(0, 0, 1);
         c.SetValue(1, 0, 3);
         c.GetDataItem(0, 0)->SetNull(1);
       },
       7},
      {"bubbles from two groups", WKG_GT_BUBBLE, 0, [](WKGraph& c) { c.SetValue(0, 0, 1), c.SetValue(0, 1, 2); }, 21},
      {"bubbles on a log axis", WKG_GT_BUBBLE, WKG_OPT_LOG,
       [](WKGraph& c) {
         for (int g = 0; g < 3; ++g) c.SetValue(0, g, g + 1);
       },
       22},
      {"both of a pair null is skipped", WKG_GT_XYSCATTERA, 0,
       [](WKGraph& c) {
         c.SetValue(0, 0, 1);
         c.SetValue(1, 0, 3);
         c.SetValue(2, 0, 0);
         c.SetValue(3, 0, 0);
         c.GetDataItem(2, 0)->SetNull(1);
         c.GetDataItem(3, 0)->SetNull(1);
       },
       -1},
  };
  for (const Case& c : cases) {
    Fixture f(c.type);
    f.display->m_style.m_nOptions |= c.options;
    c.data(f.chart);
    EXPECT_EQ(ChartErrorOf([&] { f.Prepare(); }), c.error) << c.what;
  }
}

TEST(ChartDisplay, FallBacksToClassicBars) {
  // Strata bars with a negative value and iso bars over negative data turn
  // into classic vertical bars; the style records the change.
  Fixture strata(WKG_GT_STRATAVBAR);
  strata.Set({{1, 2}, {-1, 3}});
  strata.Prepare();
  EXPECT_EQ(strata.display->GraphType(), WKG_GT_VBAR);
  EXPECT_EQ(strata.display->AxisType(), WKG_AX_CLASSIC);
  EXPECT_TRUE(strata.display->m_style.m_bChanged);

  Fixture pct(WKG_GT_STRATAVBAR100);
  pct.Set({{1, 2}, {4, 3}});
  pct.Prepare();
  EXPECT_EQ(pct.display->m_rangeY.m_dMin, 0);
  EXPECT_EQ(pct.display->m_rangeY.m_dMax, 100);
  EXPECT_TRUE(pct.display->Options() & WKG_OPT_FIXED_LIMITS);

  Fixture iso(WKG_GT_ISO_BAR);
  iso.Set({{-1, 2}, {3, 4}});
  iso.Draw();
  EXPECT_EQ(iso.display->GraphType(), WKG_GT_VBAR);
  EXPECT_EQ(iso.display->AxisType(), WKG_AX_CLASSIC);
  iso.Draw();
  EXPECT_TRUE(MatchesChartReference(iso.canvas.Surface(), "iso_fallback", 2, 30));

  Fixture pie(WKG_GT_PIE);
  pie.Set({{3, -1, 2}});
  pie.Draw();
  EXPECT_EQ(pie.display->GraphType(), WKG_GT_VBAR);
  EXPECT_EQ(pie.display->AxisType(), WKG_AX_CLASSIC);
  EXPECT_EQ(pie.display->m_style.m_nFlags & 0xFFu, 1u);
}

TEST(ChartDisplay, NoDataPicture) {
  Fixture f(WKG_GT_NONE);
  f.display->m_style.m_nOptions |= WKG_OPT_NO_DATA_PICTURE;
  f.Draw();
  // The warning triangle sits at the plot centre.
  RECT p = f.display->GetPlotRect();
  int cx = p.left + (p.right - p.left) / 2, cy = p.top + (p.bottom - p.top) / 2;
  EXPECT_EQ(f.canvas.At(cx - 10, cy + 8), RGB(255, 0, 0));
  COLORREF c = f.canvas.At(cx + 10, cy + 6);
  EXPECT_EQ(c, RGB(255, 0, 0));
}

namespace {

void Bars3x4(Fixture& f) { f.Set({{3, 5, 2, 6}, {4, 1, 5, 3}, {2, 4, 3, 5}}); }
void Pairs(Fixture& f) { f.Set({{1, 2, 3, 5, 4, 1, 6, 7}, {2, 6, 4, 3, 5, 5, 7, 2}}); }
}  // namespace

TEST(ChartDisplay, GalleryOfGraphTypes) {
  const GalleryCase cases[] = {
      {"vbar", WKG_GT_VBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"vbar_negative", WKG_GT_VBAR, WKG_AX_AUTOMATIC,
       [](Fixture& f) {
         f.Set({{2, -3, 5}, {-1, 4, 2}});
       }},
      {"hbar", WKG_GT_HBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"ex_vbar", WKG_GT_EX_VBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"stack_vbar", WKG_GT_STACK_VBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"stack_hbar", WKG_GT_STACK_HBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"line", WKG_GT_LINE, WKG_AX_AUTOMATIC, Bars3x4},
      {"lineonly", WKG_GT_LINEONLY, WKG_AX_AUTOMATIC, Bars3x4},
      {"step", WKG_GT_STEP, WKG_AX_AUTOMATIC, Bars3x4},
      {"area", WKG_GT_AREA, WKG_AX_AUTOMATIC, Bars3x4},
      {"xyscattera", WKG_GT_XYSCATTERA, WKG_AX_AUTOMATIC, Pairs},
      {"iso_bar", WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, Bars3x4},
      {"iso_bar_se", WKG_GT_ISO_BAR, WKG_AX_STAGE_SE, Bars3x4},
      // Front faces darkened and top faces lightened by the face patterns.
      {"iso_bar_shaded", WKG_GT_ISO_BAR, WKG_AX_STAGE_SW,
       [](Fixture& f) {
         Bars3x4(f);
         f.display->m_style.m_nOptions |= WKG_OPT_PATTERN_FACES;
       }},
      {"pie", WKG_GT_PIE, WKG_AX_AUTOMATIC,
       [](Fixture& f) {
         f.Set({{3, 5, 2, 6}});
       }},
      {"iso_pie", WKG_GT_ISO_PIE, WKG_AX_AUTOMATIC,
       [](Fixture& f) {
         f.Set({{3, 5, 2, 6}});
       }},
      {"pie_one_item", WKG_GT_PIE, WKG_AX_AUTOMATIC, [](Fixture& f) { f.Set({{4}}); }},
  };
  DrawGallery(cases);
}

namespace {
// Centre of bar (index i, group j) of a vertical bar display, by the layout
// rule: bars of one index side by side, 1.1 times narrower than their share.
POINT VBarCentre(WKGraphDisplay* d, int i, int j, int G, int N, int valuePx) {
  RECT p = d->GetPlotRect();
  double W = p.right - p.left, w = W / (G * N) / 1.1, s = W / N, o = s / 2 - G * w / 2;
  return POINT{(int)(p.left + s * i + o + w * (j + 0.5)), p.bottom - valuePx};
}
}  // namespace

TEST(ChartDisplay, HitTestsAtItemCentres) {
  Fixture f(WKG_GT_VBAR);
  Bars3x4(f);
  f.Draw();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      POINT c = VBarCentre(f.display, i, j, 3, 4, 3);
      WKGraphFeedback* hit = f.chart.HitTest(c.x, c.y);
      ASSERT_NE(hit, nullptr) << i << "," << j;
      EXPECT_EQ(hit->GetGroup(), j);
      EXPECT_EQ(hit->GetIndex(), i);
    }
  // Between two index slots nothing is hit.
  RECT p = f.display->GetPlotRect();
  EXPECT_EQ(f.chart.HitTest(p.left + 1, p.bottom - 3), nullptr);

  // Line points are hit within their tolerance.
  Fixture line(WKG_GT_LINE);
  line.Set({{1, 3, 2}});
  line.Draw();
  RECT lp = line.display->GetPlotRect();
  double ext = line.display->GetYExtent(), mn = line.display->m_rangeY.m_dMin;
  int y1 = (int)(lp.bottom - (3 - mn) * (lp.bottom - lp.top) / ext + 0.5);
  WKGraphFeedback* hit = line.chart.HitTest((lp.left + lp.right) / 2 + 2, y1 - 2);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetIndex(), 1);

  // Every face of an iso bar answers with its bar.
  Fixture iso(WKG_GT_ISO_BAR, WKG_AX_STAGE_SW);
  iso.Set({{3, 5}, {4, 1}});
  iso.Draw();
  const auto& faces = iso.display->GetFacePolygons();
  ASSERT_EQ(faces.size(), 12u);
  for (const WKGFacePolygon& face : faces) {
    int cx = 0, cy = 0;
    for (const POINT& q : face.pts) cx += q.x, cy += q.y;
    const WKGFacePolygon* got = iso.display->HitTestFaces(cx / 4, cy / 4);
    ASSERT_NE(got, nullptr);
    // A face may be covered by a bar nearer the front: only then may another
    // bar answer.
    if (got->group != face.group || got->index != face.index) {
      EXPECT_GE(got - faces.data(), &face - faces.data());
    }
  }
}

TEST(ChartDisplay, PieSlicesAreHitAtTheirMiddles) {
  // Slices run clockwise from three o'clock: 1, 1 and 2 give a quarter, a
  // quarter and a half.
  Fixture f(WKG_GT_PIE, WKG_AX_NONE);
  f.Set({{1, 1, 2}});
  f.Draw();
  RECT p = f.display->GetPlotRect();
  double r = std::min(p.right - p.left, p.bottom - p.top) * 0.4;
  int cx = (p.right - p.left) / 2 + p.left, cy = (p.bottom - p.top) / 2 + p.top;
  const double middles[] = {45, 135, 270};
  for (int i = 0; i < 3; ++i) {
    double a = middles[i] / 180 * M_PI;
    WKGraphFeedback* hit = f.chart.HitTest((int)(cx + std::cos(a) * r / 2), (int)(cy + std::sin(a) * r / 2));
    ASSERT_NE(hit, nullptr) << i;
    EXPECT_EQ(hit->GetIndex(), i);
  }
  EXPECT_EQ(f.chart.HitTest(cx + (int)r + 5, cy), nullptr);
}

// Fixed limits keep a pie from falling back to bars over values below zero,
// which then stay in the total: 1e300 against a total of 5 sweeps 1e300
// turns, and against a total just above the smallest the pie draws an
// infinite angle.  Such a slice is drawn as the whole pie, flat or
// isographic, and the drawing ends.
TEST(ChartDisplay, PieSlicesPastTheWholePieDrawAsTheWholePie) {
  struct Case {
    unsigned type;
    std::initializer_list<double> values;
  } cases[] = {
      {WKG_GT_PIE, {1e300, -1e300, 5}},
      {WKG_GT_ISO_PIE, {1e300, -1e300, 5}},
      {WKG_GT_PIE, {1e300, -1e300, 3e-16}},
      {WKG_GT_PIE, {12, -8}},
  };
  for (const Case& c : cases) {
    Fixture f(c.type, WKG_AX_NONE);
    f.Set({c.values});
    f.display->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
    f.display->SetYLowerLimit(0);
    f.display->SetYUpperLimit(10);
    f.Draw();
    EXPECT_EQ(f.display->GraphType(), c.type);
    RECT p = f.display->GetPlotRect();
    int cx = (p.right - p.left) / 2 + p.left, cy = (p.bottom - p.top) / 2 + p.top;
    WKGraphFeedback* hit = f.chart.HitTest(cx + 5, cy - 3);
    EXPECT_NE(hit, nullptr) << c.type << " " << *c.values.begin();
  }
}

namespace {
// The application's tuning-curve display: bars recoloured per bin and an
// error bar on each, drawn by its own vertical bar renderer.
class ErrorBarDisplay : public WKGraphDisplay {
 public:
  void DrawVBar() override {
    if (HasNothingToPlot()) {
      DrawNoData();
      return;
    }
    RECT p = m_rcPlot;
    double ppu = (p.bottom - p.top) / m_dYExtent, b = m_rangeY.m_dMin;
    int N = m_nIndexCount;
    double s = (double)(p.right - p.left) / N, w = s / 1.1;
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    for (int i = 0; i < N; ++i) {
      int index = m_nFirstIndexUsed + i;
      WKGraphData* item = m_pGraph->GetDataItem(index, 0);
      if (!item || item->IsNull()) continue;
      int left = (int)(p.left + s * i + (s - w) / 2), right = (int)(left + w);
      int top = (int)(p.bottom - ppu * (item->GetValue(0) - b) + 0.5);
      WKGraphStyle st = *ItemStyle(item, 0);
      st.m_crFill = i >= 2 && i <= 4 ? RGB(220, 60, 60) : RGB(90, 90, 200);
      m_nColorIndex = 0;
      DrawDataShape(left, top, right, p.bottom, 0, index, &st, 0, item);
      CScale r;
      item->GetRange(&r);
      if (r.IsEmpty()) continue;
      int x = (left + right) / 2, cap = std::min(5, (int)s);
      int y0 = (int)(p.bottom - ppu * (r.m_dMin - b) + 0.5), y1 = (int)(p.bottom - ppu * (r.m_dMax - b) + 0.5);
      CPen* old = m_pDC->SelectObject(&pen);
      m_pDC->MoveTo(x, y0);
      m_pDC->LineTo(x, y1);
      m_pDC->MoveTo(x - cap, y0);
      m_pDC->LineTo(x + cap, y0);
      m_pDC->MoveTo(x - cap, y1);
      m_pDC->LineTo(x + cap, y1);
      m_pDC->SelectObject(old);
    }
  }
};
}  // namespace

TEST(ChartDisplay, ApplicationBarRendererWithErrorBars) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  auto* d = new ErrorBarDisplay;
  d->SetGraphType(WKG_GT_VBAR);
  d->SetAxisType(WKG_AX_CLASSIC);
  d->SetRect(RECT{0, 0, 400, 300});
  d->m_bUseItemRange = 1;
  chart.AddComponent(d);
  // The application's bars: solid fill (kind 2) with a border (kind 4).
  WKGraphStyle* bars = chart.GetGroup(0, 1)->GetStyle();
  bars->m_nDataStyle = (bars->m_nDataStyle & ~0xFFu) | 0x24u;
  bars->m_crFill = RGB(90, 90, 200);
  const double mean[] = {4, 6, 12, 15, 11, 5, 4, 3};
  for (int i = 0; i < 8; ++i) {
    chart.SetValue(i, 0, mean[i]);
    chart.SetDataAnnotation(i, 0, CString(char('1' + i)));
    chart.GetDataItem(i, 0)->GetStyle()->m_nDataStyle &= ~0xFFu;  // the group's style draws the bins
    CScale* r = chart.GetDataItem(i, 0)->GetRangeRef();
    r->IncludeValue(mean[i] - 1.5);
    r->IncludeValue(mean[i] + 1.5);
  }
  canvas.Draw(chart);
  EXPECT_TRUE(MatchesChartReference(canvas.Surface(), "tuning_curve_error_bars", 2, 30));
  // The bins are hit as the base renderer's bars are.
  RECT p = d->GetPlotRect();
  double s = (p.right - p.left) / 8.0;
  for (int i = 0; i < 8; ++i) {
    WKGraphFeedback* hit = chart.HitTest((int)(p.left + s * i + s / 2), p.bottom - 4);
    ASSERT_NE(hit, nullptr) << i;
    EXPECT_EQ(hit->GetIndex(), i);
  }
}

// A series drawn point by point keeps its index pen's dash pattern running
// along the whole line (one polyline), so a dashed series of many short
// steps still shows its gaps; a solid series has none.
// The same in every map mode: a print preview draws in MM_ANISOTROPIC.
TEST(ChartDisplay, ManyPointSeriesKeepTheirDashPattern) {
  std::string pictures[2];
  for (int mode : {MM_TEXT, MM_ANISOTROPIC}) {
    SCOPED_TRACE(mode);
    Fixture f(WKG_GT_LINEONLY, WKG_AX_CLASSIC, 400, 300);
    for (int g = 0; g < 9; ++g)
      for (int i = 0; i < 300; ++i) f.chart.SetValue(i, g, 10.0 * (g + 1));
    f.chart.SetRecordHitAreas(0);
    if (mode == MM_ANISOTROPIC) {
      ::SetMapMode(f.canvas.dc.GetSafeHdc(), MM_ANISOTROPIC);
      ::SetWindowExtEx(f.canvas.dc.GetSafeHdc(), 1, 1, nullptr);
      ::SetViewportExtEx(f.canvas.dc.GetSafeHdc(), 1, 1, nullptr);
    }
    pictures[mode == MM_ANISOTROPIC] = Picture(f);
    auto runOf = [&](int g, int* on, int* off) {
      COLORREF c = g_wkgIndexPalette[g & 15];
      int best = -1, bestCount = 0;
      for (int y = 0; y < 300; ++y) {
        int n = 0;
        for (int x = 0; x < 400; ++x) n += f.canvas.At(x, y) == c;
        if (n > bestCount) best = y, bestCount = n;
      }
      ASSERT_GE(best, 0) << "group " << g;
      int first = 400, last = -1;
      for (int x = 0; x < 400; ++x)
        if (f.canvas.At(x, best) == g_wkgIndexPalette[g & 15]) first = std::min(first, x), last = std::max(last, x);
      *on = bestCount;
      *off = (last - first + 1) - bestCount;
    };
    int on = 0, off = 0;
    runOf(0, &on, &off);  // solid
    EXPECT_GT(on, 200);
    EXPECT_EQ(off, 0);
    runOf(8, &on, &off);  // dashed: 18 on, 6 off
    EXPECT_GT(on, 150);
    EXPECT_GT(off, on / 6);
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

namespace {
// An item whose value is read from elsewhere at every call, as an item class
// of an application may do.
struct OutsideItem : WKGraphData {
  explicit OutsideItem(const double* v) : source(v) {}
  double GetValue(int) override { return *source; }
  int IsNull() override { return 0; }
  const double* source;
};
}  // namespace

// The value range a drawing scans follows every change to the data between
// drawings (values and null marks written directly or through the calls,
// items replaced or removed, items whose values come from elsewhere): a
// drawing after the change shows the range a first drawing of the changed
// data shows.
TEST(ChartDisplay, ValueRangeFollowsEveryDataChange) {
  const struct {
    const char* name;
    std::function<void(WKGraph&)> change;
  } cases[] = {
      {"value written directly", [](WKGraph& c) { c.GetDataItem(1, 0)->m_dValue = 9; }},
      {"value raised in place", [](WKGraph& c) { c.GetDataItem(2, 1)->m_dValue += 2; }},
      {"null mark written directly", [](WKGraph& c) { c.GetDataItem(2, 1)->m_bNull = 1; }},
      {"value set", [](WKGraph& c) { c.SetValue(0, 0, 12); }},
      {"item replaced",
       [](WKGraph& c) {
         auto* item = new WKGraphData;
         item->SetValue(20);
         c.GetGroup(1, 0)->SetItem(item, 0);
       }},
      {"item removed", [](WKGraph& c) { delete c.GetGroup(1, 0)->RemoveTail(); }},
  };
  auto range = [](Fixture& f) {
    return std::vector<double>{f.display->m_rangeY.m_dMin, f.display->m_rangeY.m_dMax, f.display->m_rangeX.m_dMin,
                               f.display->m_rangeX.m_dMax};
  };
  // A scatter of group pairs ranges X and Y (a pair with one null item is an
  // error there, so those cases are left to the line graph).
  for (unsigned type : {WKG_GT_LINE, WKG_GT_XYSCATTERG})
    for (const auto& k : cases) {
      if (type == WKG_GT_XYSCATTERG &&
          (k.name == std::string("null mark written directly") || k.name == std::string("item removed")))
        continue;
      Fixture drawn(type), fresh(type);
      for (Fixture* f : {&drawn, &fresh}) f->Set({{1, 2, 3}, {4, 5, 6}});
      drawn.Draw();
      auto before = range(drawn);
      k.change(drawn.chart);
      drawn.Draw();
      k.change(fresh.chart);
      fresh.Draw();
      EXPECT_NE(range(fresh), before) << k.name << " " << type;  // the change shows in the range
      EXPECT_EQ(range(drawn), range(fresh)) << k.name << " " << type;
    }
  // Fixed limits set and taken off again between drawings of a scatter.
  Fixture scatter(WKG_GT_XYSCATTERG);
  scatter.Set({{1, 2, 3}, {4, 5, 6}});
  scatter.Draw();
  auto free = range(scatter);
  scatter.display->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
  scatter.display->SetXLowerLimit(0), scatter.display->SetXUpperLimit(50);
  scatter.Draw();
  EXPECT_EQ(scatter.display->m_rangeX.m_dMax, 50.0);
  scatter.display->m_style.m_nOptions &= ~WKG_OPT_FIXED_LIMITS;
  scatter.Draw();
  EXPECT_EQ(range(scatter), free);
  // An item of an application's class may change its value with no call at
  // all: its group is scanned at every drawing.
  Fixture f(WKG_GT_LINE);
  f.Set({{1, 2, 3}, {4, 5, 6}});
  double outside = 30;
  f.chart.GetGroup(0, 0)->SetItem(new OutsideItem(&outside), 0);
  f.Draw();
  auto at30 = range(f);
  outside = 60;
  f.Draw();
  EXPECT_GT(range(f)[1], at30[1]);
}

// Hit areas answer for the last drawing only, also where a later drawing
// reuses the areas of an earlier one (a polygon tested before, so with its
// region built, then a bar shrunk under it).
TEST(ChartDisplay, HitAreasFollowTheLastDrawing) {
  Fixture f(WKG_GT_VBAR);
  f.Set({{6, 2}});
  f.Draw();
  RECT p = f.display->GetPlotRect();
  POINT high = VBarCentre(f.display, 0, 0, 1, 2, (p.bottom - p.top) * 3 / 4);
  WKGraphFeedback* hit = f.chart.HitTest(high.x, high.y);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetIndex(), 0);
  f.chart.SetValue(0, 0, 1);
  f.chart.SetValue(1, 0, 6);
  f.Draw();
  EXPECT_EQ(f.chart.HitTest(high.x, high.y), nullptr);
  POINT other = VBarCentre(f.display, 1, 0, 1, 2, (p.bottom - p.top) * 3 / 4);
  hit = f.chart.HitTest(other.x, other.y);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetIndex(), 1);
}

// Iso bars leave out what bars drawn later paint over (their front faces,
// and their back faces within their front, side and top faces): parts of
// fills, and outlines and whole faces; the picture is the one of drawing
// every face whole (which an identity mapping other than MM_TEXT still
// does): hatched and solid index brushes with every pen style, see-through
// and opaque, solid item styles, a missing item and bars of equal height, in
// both families and with bars a few pixels deep as well as crowded ones,
// down to side faces one pixel wide, which their outline covers whole.
TEST(ChartDisplay, IsoBarsSkipOnlyWhatLaterFacesRepaint) {
  struct Case {
    unsigned axis;
    int groups, indices;
  } cases[] = {{WKG_AX_STAGE_SW, 20, 24},  {WKG_AX_STAGE_SE, 20, 24},  {WKG_AX_STAGE_SW, 12, 170},
               {WKG_AX_STAGE_SE, 7, 130},  {WKG_AX_STAGE_SW, 64, 90},  {WKG_AX_STAGE_SE, 64, 40},
               {WKG_AX_STAGE_SW, 30, 400}, {WKG_AX_STAGE_SW, 10, 250}, {WKG_AX_STAGE_SE, 9, 260}};
  for (const Case& c : cases)
    for (int mode : {0, 1, 2}) {
      bool shade = mode == 1, seeThrough = mode == 2;
      std::string pictures[2];
      for (int whole = 0; whole < 2; ++whole) {
        Fixture iso(WKG_GT_ISO_BAR, c.axis, 600, 400);
        if (seeThrough) iso.canvas.dc.SetBkMode(TRANSPARENT);
        iso.display->m_style.m_nOptions |= WKG_OPT_KEEP_ORDER;
        if (shade) iso.display->m_style.m_nOptions |= WKG_OPT_PATTERN_FACES;
        for (int g = 0; g < c.groups; ++g)
          for (int i = 0; i < c.indices; ++i)
            if (!(g == 5 && i == 7)) iso.chart.SetValue(i, g, 1 + ((i * 7 + g * 13) % 9));
        WKGraphStyle solid;
        solid.m_nDataStyle = 0x24;  // the style's fill colour and line colour
        solid.m_crFill = RGB(200, 120, 40);
        solid.m_crLine = RGB(0, 0, 120);
        iso.chart.SetDataStyle(5, 5, 3, 3, &solid, 0);
        iso.chart.SetDataStyle(6, 6, 18, 18, &solid, 0);
        iso.chart.SetDataStyle(9, 9, 19, 19, &solid, 0);
        if (whole) {
          ::SetMapMode(iso.canvas.dc.GetSafeHdc(), MM_ANISOTROPIC);
          ::SetWindowExtEx(iso.canvas.dc.GetSafeHdc(), 1, 1, nullptr);
          ::SetViewportExtEx(iso.canvas.dc.GetSafeHdc(), 1, 1, nullptr);
        }
        pictures[whole] = Picture(iso);
      }
      EXPECT_TRUE(pictures[0] == pictures[1])
          << "axis " << c.axis << " groups " << c.groups << " indices " << c.indices << " mode " << mode;
    }
}

// Bars of one group share a run of drawing objects while their styles draw
// alike; a style of another fill or line colour starts its own.
TEST(ChartDisplay, IsoBarsOfOneGroupKeepEachStylesColours) {
  Fixture iso(WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, 400, 300);
  for (int i = 0; i < 4; ++i) iso.chart.SetValue(i, 0, 3 + i);
  const COLORREF fills[4] = {RGB(250, 0, 0), RGB(0, 0, 250), RGB(250, 0, 0), RGB(250, 0, 0)};
  const COLORREF lines[4] = {RGB(0, 90, 0), RGB(0, 90, 0), RGB(0, 90, 0), RGB(90, 0, 90)};
  for (int i = 0; i < 4; ++i) {
    WKGraphStyle* st = iso.chart.GetDataItem(i, 0)->GetStyle();
    st->m_nDataStyle = (st->m_nDataStyle & ~0xFFu) | 0x24u;  // fill and line colours of the style
    st->m_crFill = fills[i];
    st->m_crLine = lines[i];
  }
  iso.Draw();
  std::map<COLORREF, int> seen;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) ++seen[iso.canvas.At(x, y)];
  EXPECT_GT(seen[RGB(250, 0, 0)], 100);
  EXPECT_GT(seen[RGB(0, 0, 250)], 100);
  EXPECT_GT(seen[RGB(0, 90, 0)], 20);
  EXPECT_GT(seen[RGB(90, 0, 90)], 20);
}

// GetIsoDepth gives the back rectangle of the isometric floor at the plot's
// left edge and returns the offset r0; the axes, bars and labels place it for
// the axis type themselves, so a program's display that replaces it draws
// what the library's own draws.
TEST(ChartDisplay, IsoDepthGivesTheBackRectangleUnplaced) {
  struct ProgramDisplay : WKGraphDisplay {
    int GetIsoDepth(RECT* back) override {
      const int r0 = WKGraphDisplay::GetIsoDepth(back);
      backs.push_back(*back);
      return r0;
    }
    void Layout(RECT plot, int indices, int groups) {
      m_rcPlot = plot;
      m_nIndexCount = indices;
      m_nGroupCount = groups;
    }
    std::vector<RECT> backs;
  };
  struct Case {
    RECT plot;
    unsigned options;
    double itemSize, depth;
    RECT back;
    int r0;
  } cases[] = {
      {{0, 0, 400, 300}, 0, 0, 0, {0, 0, 160, 150}, 0},  // default sizes, 4 indices and 2 groups
      {{30, 20, 430, 320}, 0, 0, 0, {30, 20, 190, 170}, 0},
      // explicit sizes: u = min(10 x 2, 400 - 20 x 4), r0 = 200 - (80 + 10)
      {{0, 0, 400, 300}, WKG_OPT_SIZES_SET, 20, 10, {0, 0, 20, 240}, 110},
  };
  for (const Case& c : cases) {
    ProgramDisplay d;
    d.m_style.m_nOptions |= c.options;
    d.m_style.m_dItemSize = c.itemSize;
    d.m_style.m_dIsoDepth = c.depth;
    d.Layout(c.plot, 4, 2);
    RECT back{-1, -1, -1, -1};
    EXPECT_EQ(d.GetIsoDepth(&back), c.r0);
    EXPECT_TRUE(::EqualRect(&back, &c.back)) << back.left << " " << back.top << " " << back.right << " " << back.bottom;
  }
  for (unsigned axis : {WKG_AX_STAGE_SW, WKG_AX_STAGE_SE}) {
    std::string pictures[2];
    for (int program = 0; program < 2; ++program) {
      ChartCanvas canvas(400, 300);
      WKGraph chart;
      WKGraphDisplay* d =
          AddDisplay(chart, program ? new ProgramDisplay : new WKGraphDisplay, WKG_GT_ISO_BAR, axis, 400, 300);
      const double values[2][4] = {{3, 5, 4, 6}, {2, 1, 4, 3}};
      for (int g = 0; g < 2; ++g)
        for (int i = 0; i < 4; ++i) chart.SetValue(i, g, values[g][i]);
      canvas.Draw(chart);
      pictures[program] = Pixels(canvas);
      if (!program) continue;
      auto* p = static_cast<ProgramDisplay*>(d);
      ASSERT_FALSE(p->backs.empty());
      const RECT plot = p->GetPlotRect();
      EXPECT_EQ(p->backs.back().left, plot.left) << axis;  // the renderer's, on the final plot
      EXPECT_EQ(p->backs.back().top, plot.top) << axis;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << axis;
  }
}

// A line graph keeps which items its drawing reaches, thinned or not; drawn
// again after its values changed (through the calls or written into an
// item), its items were replaced or more were added it shows the new data,
// as a chart drawn once with that data does.
TEST(ChartDisplay, KeptLineItemsRedrawChangedData) {
  for (bool thin : {true, false}) {
    SCOPED_TRACE(thin ? "thinned" : "every point");
    auto set = [thin](Fixture& f, int n, double phase) {
      if (thin) f.display->m_style.m_nFlags |= 0x10000000u;  // about a point per pixel column
      for (int g = 0; g < 2; ++g)
        for (int i = 0; i < n; ++i) f.chart.SetValue(i, g, std::sin(i * 0.02 + phase + g) * 10 + 12);
    };
    Fixture kept(WKG_GT_LINEONLY, WKG_AX_CLASSIC);
    set(kept, 3000, 0);
    std::string first = Picture(kept);
    set(kept, 3000, 1.5);  // new values
    Fixture changed(WKG_GT_LINEONLY, WKG_AX_CLASSIC);
    set(changed, 3000, 1.5);
    std::string drawnAgain = Picture(kept);
    EXPECT_TRUE(drawnAgain == Picture(changed));
    EXPECT_FALSE(drawnAgain == first);
    // a value and a null mark written into items
    kept.chart.GetDataItem(1500, 0)->m_dValue = 40;
    kept.chart.GetDataItem(1000, 1)->m_bNull = 1;
    changed.chart.SetValue(1500, 0, 40);
    changed.chart.GetDataItem(1000, 1)->SetNull(1);
    EXPECT_TRUE(Picture(kept) == Picture(changed));
    kept.chart.ClearData();  // new items, as many as before
    set(kept, 3000, 0);
    EXPECT_TRUE(Picture(kept) == first);
    // An item replaced in its list (every index is reached from 0 on).
    auto* replacement = new WKGraphData;
    replacement->SetValue(30);
    replacement->SetNull(0);
    kept.chart.GetGroup(0, 0)->SetItem(replacement, 0);
    EXPECT_FALSE(Picture(kept) == first);
    set(kept, 3600, 1.5);  // more items
    Fixture longer(WKG_GT_LINEONLY, WKG_AX_CLASSIC);
    set(longer, 3600, 1.5);
    EXPECT_TRUE(Picture(kept) == Picture(longer));
  }
}

namespace {
// An item of an application's class that holds its value as a plain item
// does: a list holding one is read through the items' calls.
struct OwnClassItem : WKGraphData {};
}  // namespace

// A line graph of plain items draws as one whose lists are read through the
// items' calls: nulls with and without line breaks, items with a style of
// their own (another pen, a dashed one, a label), a dashed group, points on
// one another and on the plot's edges.
TEST(ChartDisplay, PlainItemLinesDrawAsItemCalls) {
  auto fill = [](Fixture& f, bool ownClass, bool breaks) {
    if (breaks) f.display->m_style.m_nOptions |= WKG_OPT_NULL_BREAKS;
    f.chart.SetRecordHitAreas(1);
    for (int g = 0; g < 10; ++g)
      for (int i = 0; i < 120; ++i) {
        double v = i % 17 == 5 ? 0 : (i % 23 == 0 ? 60 : std::sin(i * 0.3 + g) * 20 + 30);
        if (i >= 40 && i < 44) v = 25;  // the same point again
        f.chart.SetValue(i, g, v);
      }
    for (int g = 0; g < 10; ++g) {
      if (ownClass) {
        auto* item = new OwnClassItem;
        item->SetValue(f.chart.GetDataItem(0, g)->GetValue(0));
        item->SetNull(0);
        f.chart.GetGroup(g, 0)->SetItem(item, 0);
      }
      f.chart.GetDataItem(7 + g, g)->SetNull(1);
      f.chart.GetDataItem(8 + g, g)->SetNull(1);
      WKGraphStyle* own = f.chart.GetDataItem(30 + g, g)->GetStyle();
      own->m_nDataStyle = (own->m_nDataStyle & ~0xFFu) | 0x14u;  // its own pen colour
      own->m_crLine = RGB(200, 0, 20 * g);
      WKGraphStyle* wide = f.chart.GetDataItem(60, g)->GetStyle();
      wide->m_nLineWidth = 3;
    }
    WKGraphStyle* labelled = f.chart.GetDataItem(90, 2)->GetStyle();
    labelled->m_nObjectStyle = (labelled->m_nObjectStyle & ~0xF0u) | 0x20u;
  };
  for (bool breaks : {false, true}) {
    Fixture plain(WKG_GT_LINEONLY, WKG_AX_CLASSIC, 300, 200), calls(WKG_GT_LINEONLY, WKG_AX_CLASSIC, 300, 200);
    fill(plain, false, breaks);
    fill(calls, true, breaks);
    ASSERT_TRUE(plain.chart.GetGroup(0, 0)->HoldsPlainItems());
    ASSERT_FALSE(calls.chart.GetGroup(0, 0)->HoldsPlainItems());
    std::string a = Picture(plain), b = Picture(calls);
    EXPECT_TRUE(a == b) << "null breaks " << breaks;
    int own = 0;  // the picture shows the items' own pens
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) own += plain.canvas.At(x, y) == RGB(200, 0, 20);
    EXPECT_GT(own, 0);
  }
}

// Items whose styles hold the same pen draw one line; an item whose pen
// colour or width alone differs from its neighbours' draws its segment with
// its own pen.
TEST(ChartDisplay, LineItemsOfAnotherPenColourOrWidthDrawTheirOwn) {
  const COLORREF blue = RGB(0, 0, 200), red = RGB(200, 0, 40);
  enum Change { kNone, kColour, kWidth };
  auto count = [&](Change change, COLORREF c) {
    Fixture f(WKG_GT_LINEONLY, WKG_AX_CLASSIC, 300, 200);
    for (int i = 0; i < 60; ++i) f.chart.SetValue(i, 0, 5 + (i % 7));
    f.chart.SetRecordHitAreas(0);
    for (int i = 0; i < 60; ++i) {
      WKGraphStyle* own = f.chart.GetDataItem(i, 0)->GetStyle();
      own->m_nDataStyle = (own->m_nDataStyle & ~0xFFu) | 0x14u;  // its own pen colour
      bool odd = i >= 20 && i < 25;
      own->m_crLine = odd && change == kColour ? red : blue;
      if (odd && change == kWidth) own->m_nLineWidth = 3;
    }
    f.Draw();
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) n += f.canvas.At(x, y) == c;
    return n;
  };
  int plain = count(kNone, blue);
  EXPECT_GT(plain, 100);
  EXPECT_EQ(count(kNone, red), 0);
  EXPECT_GT(count(kColour, red), 10);
  EXPECT_LT(count(kColour, blue), plain);
  EXPECT_GT(count(kWidth, blue), plain + 20);
}

namespace {
// A bar display that records the boxes its renderers hand to DrawDataShape.
struct BoxRecorder : WKGraphDisplay {
  struct Box {
    int left, top, right, bottom, group, index;
  };
  std::vector<Box> boxes;
  void DrawDataShape(int left, int top, int right, int bottom, int group, int index, WKGraphStyle* style, int shape,
                     WKGraphData* item) override {
    boxes.push_back({left, top, right, bottom, group, index});
  }
};

// The boxes of one index drawn on a plot from (20, 20) to (380, 280) with the
// value axis fixed to lo..hi (26 pixels a unit for a span of 10).
std::vector<BoxRecorder::Box> BarBoxes(unsigned type, std::initializer_list<double> groups, double lo, double hi,
                                       unsigned options = 0, double itemSize = 0) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  auto* d = new BoxRecorder;
  d->SetGraphType(type);
  d->SetAxisType(WKG_AX_CLASSIC);
  d->SetRect(RECT{0, 0, 400, 300});
  chart.AddComponent(d);
  chart.PrepareDrawContext(&canvas.dc, nullptr);
  int g = 0;
  for (double v : groups) chart.SetValue(0, g++, v);
  d->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS | options;
  d->m_style.m_dItemSize = itemSize;
  d->SetYLowerLimit(lo);
  d->SetYUpperLimit(hi);
  d->SetDrawContext(&canvas.dc, nullptr);
  d->m_rcPlot = RECT{20, 20, 380, 280};
  d->m_bPrepared = 0;
  d->Prepare();
  d->DispatchData(d->GraphType());
  return d->boxes;
}
}  // namespace

// Bar boxes by the renderers' rules: side by side from the zero line, hanging
// from the top when every value is negative, the natural share as the widest
// width, and overlapping stacks whose segments belong to the value above them.
TEST(ChartDisplay, BarBoxesStandOnTheZeroLine) {
  struct Case {
    const char* what;
    unsigned type;
    std::initializer_list<double> values;
    double lo, hi;
    unsigned options;
    double itemSize;
    std::vector<BoxRecorder::Box> expected;
  } cases[] = {
      {"up and down from zero",
       WKG_GT_VBAR,
       {2, -3, 5},
       -5,
       5,
       0,
       0,
       {{36, 98, 145, 150, 0, 0}, {145, 228, 254, 150, 1, 0}, {254, 20, 363, 150, 2, 0}}},
      {"all negative: hanging from the top",
       WKG_GT_VBAR,
       {-2, -4},
       -10,
       0,
       0,
       0,
       {{36, 72, 199, 20, 0, 0}, {200, 124, 363, 20, 1, 0}}},
      {"a fixed width wider than the share takes the share",
       WKG_GT_VBAR,
       {2, 3, 4},
       0,
       10,
       WKG_OPT_SIZES_SET,
       1000,
       {{20, 228, 140, 280, 0, 0}, {140, 202, 260, 280, 1, 0}, {260, 176, 380, 280, 2, 0}}},
      {"stacked: each segment to the value above it",
       WKG_GT_STACK_VBAR,
       {5, 3, 8},
       0,
       10,
       0,
       0,
       {{36, 202, 363, 280, 1, 0}, {36, 150, 363, 202, 0, 0}, {36, 72, 363, 150, 2, 0}}},
  };
  for (const Case& c : cases) {
    auto boxes = BarBoxes(c.type, c.values, c.lo, c.hi, c.options, c.itemSize);
    ASSERT_EQ(boxes.size(), c.expected.size()) << c.what;
    for (size_t k = 0; k < boxes.size(); ++k) {
      const auto &b = boxes[k], &e = c.expected[k];
      EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom, b.group, b.index}),
                std::vector<int>({e.left, e.top, e.right, e.bottom, e.group, e.index}))
          << c.what << " box " << k;
    }
  }
}

// The two scales along the plot edges: hide or push by the option bits, index
// labels on the ticks for line-like types, value labels on the right for the
// right-hand axis types, pseudo-3D axes short by the depth, percentage
// scales, a fixed plot and labels switched off.
TEST(ChartDisplay, EdgeLabelsFollowTheAxisTypeAndOptions) {
  auto draw = [](unsigned type, unsigned axis, unsigned options, const std::function<void(Fixture&)>& more = {}) {
    auto f = std::make_unique<Fixture>(type, axis);
    f->Set({{3, 5, 2, 6}, {4, 1, 5, 3}});
    f->display->m_style.m_nOptions |= options;
    if (more) more(*f);
    f->Draw();
    return f;
  };
  auto onTicks = [](const std::unique_ptr<Fixture>& f) {
    auto* s = dynamic_cast<WKGIndexScale*>(f->display->GetXScale());
    return s ? s->GetOnTicks() : -1;
  };
  auto overlap = [](WKGDecimalScale* s) { return (s->GetEffectiveStyle()->m_nObjectStyle >> 4) & 0xF; };
  {
    auto f = draw(WKG_GT_VBAR, WKG_AX_CLASSIC, 0);
    EXPECT_EQ(overlap(f->display->GetXScale()), 0x9u);
    EXPECT_EQ(overlap(f->display->GetYScale()), 0x9u);
    EXPECT_EQ(onTicks(f), 0);
    // Left value labels: the axis runs up the plot's left edge.
    RECT p = f->display->GetPlotRect();
    EXPECT_EQ(f->display->GetYScale()->GetStartPoint().x, p.left);
    EXPECT_EQ(f->display->GetYScale()->GetLabelSide(), 0);
    EXPECT_GT(p.left, 0);
  }
  {
    auto f = draw(WKG_GT_VBAR, WKG_AX_CLASSIC, WKG_OPT_PUSH_H);
    EXPECT_EQ(overlap(f->display->GetXScale()), 0xAu);
    EXPECT_EQ(overlap(f->display->GetYScale()), 0x9u);
  }
  EXPECT_EQ(onTicks(draw(WKG_GT_LINE, WKG_AX_CLASSIC, 0)), 1);
  {  // Value labels on the right edge.
    auto f = draw(WKG_GT_VBAR, WKG_AX_CLASSIC_RIGHT, 0);
    RECT p = f->display->GetPlotRect();
    EXPECT_EQ(f->display->GetYScale()->GetStartPoint().x, p.right);
    EXPECT_EQ(f->display->GetYScale()->GetLabelSide(), 1);
    RECT b = f->display->GetYScale()->GetLabelBounds();
    EXPECT_GE(b.left, p.right);
    EXPECT_LE(b.right, 400);
    EXPECT_GT(b.right - b.left, 0);
  }
  {  // Pseudo-3D bars: both axes stop 10 pixels short.
    auto f = draw(WKG_GT_EX_VBAR, WKG_AX_AUTOMATIC, 0);
    RECT p = f->display->GetPlotRect();
    EXPECT_EQ(f->display->GetXScale()->GetEndPoint().x, p.right - 10);
    EXPECT_EQ(f->display->GetYScale()->GetEndPoint().y, p.top + 10);
  }
  {  // Percentage strata bars: 0 to 100 by 5.
    auto f = draw(WKG_GT_STRATAVBAR100, WKG_AX_AUTOMATIC, 0);
    WKGDecimalScale* y = f->display->GetYScale();
    EXPECT_EQ(y->GetMinimum(), 0);
    EXPECT_EQ(y->GetMaximum(), 100);
    EXPECT_EQ(y->GetStep(), 5);
  }
  {  // A fixed plot keeps its rectangle.
    auto f = draw(WKG_GT_VBAR, WKG_AX_CLASSIC, 0, [](Fixture& f) { f.display->SetPlotRect(50, 30, 350, 250, 1); });
    RECT p = f->display->GetPlotRect();
    EXPECT_EQ(p.left, 50);
    EXPECT_EQ(p.bottom, 250);
    EXPECT_EQ(f->display->GetYScale()->GetStartPoint().x, 50);
  }
  {  // No category and no value labels: the scales are there, empty.
    auto f = draw(WKG_GT_VBAR, WKG_AX_CLASSIC, WKG_OPT_NO_CATEGORY_LABELS | WKG_OPT_NO_VALUE_LABELS);
    ASSERT_NE(f->display->GetXScale(), nullptr);
    ASSERT_NE(f->display->GetYScale(), nullptr);
    EXPECT_EQ(f->display->GetXScale()->GetLabelCount(), 0);
    EXPECT_EQ(f->display->GetYScale()->GetLabelCount(), 0);
  }
}

// The axis scales take the display's font style bits (never the automatic
// size bit), and the Gantt date axis 0x19 is labelled with dates.
// The labels along a horizontal axis are centred under their ticks, the
// scatter plots' X labels as the category labels.
TEST(ChartDisplay, HorizontalAxisLabelsAreCentredUnderTheirTicks) {
  for (unsigned type : {WKG_GT_VBAR, WKG_GT_XYSCATTERG}) {
    Fixture f(type, WKG_AX_AUTOMATIC, 400, 300);
    f.Set({{110, 130, 150, 170, 190, 210}, {3, 9, 4, 8, 5, 7}});
    for (int pass = 0; pass < 2; ++pass) f.Draw();  // the labels the first drawing made, drawn again
    WKGDecimalScale* x = f.display->GetXScale();
    ASSERT_NE(x, nullptr) << type;
    ASSERT_GT(x->GetLabelCount(), 2) << type;
    for (int i = 0; i < x->GetLabelCount(); ++i) {
      WKGraphLabel* l = x->GetLabel(i);
      POINT at{};
      l->GetAnchorPixel(&at);
      RECT r = l->GetLayoutDeviceRect();
      EXPECT_EQ(l->m_nAnchorKind, 2u) << type << " label " << i;
      EXPECT_LE(std::abs((r.left + r.right) / 2 - at.x), 1) << type << " label " << i;
    }
  }
}

TEST(ChartDisplay, ScalesTakeFontStyleAndGanttDates) {
  struct Case {
    unsigned type, axis;
    int xType, yType;
  } cases[] = {
      {WKG_GT_VBAR, WKG_AX_AUTOMATIC, WKG_TYPE_INDEXSCALE, WKG_TYPE_DECIMALSCALE},
      {WKG_GT_GANTT, 0x19, WKG_TYPE_GROUPSCALE, WKG_TYPE_DATESCALE},
      {WKG_GT_GANTT, 0x18, WKG_TYPE_GROUPSCALE, WKG_TYPE_DECIMALSCALE},
  };
  for (const Case& c : cases) {
    Fixture f(c.type, c.axis);
    f.Set({{37622, 37630}, {37625, 37640}});
    f.display->m_nFontStyle = 0x13;  // bold, italic and automatic size
    f.Draw();
    ASSERT_NE(f.display->GetXScale(), nullptr) << c.type;
    ASSERT_NE(f.display->GetYScale(), nullptr) << c.type;
    EXPECT_EQ(f.display->GetXScale()->GetTypeId(), c.xType) << c.type;
    EXPECT_EQ(f.display->GetYScale()->GetTypeId(), c.yType) << c.type;
    EXPECT_EQ(f.display->GetXScale()->m_nFontStyle, 0x3u) << c.type;
    EXPECT_EQ(f.display->GetYScale()->m_nFontStyle, 0x3u) << c.type;
  }
}

// Classic axes draw their ticks as tick marks on the recorded positions: the
// direction follows the positions (value ticks bottom to top point left, on a
// right-hand value axis too; index ticks left to right point down) and the
// length is the rotated, rounded one (4 pixels to the left, 5 down).
TEST(ChartDisplay, ClassicTicksFollowTheirPositions) {
  for (unsigned axis : {(unsigned)WKG_AX_AUTOMATIC, 0x13u}) {
    Fixture f(WKG_GT_LINE, axis);
    f.Set({{1, 2, 3}});
    f.display->m_style.m_nOptions |= WKG_OPT_NO_Y_GRID | WKG_OPT_NO_X_GRID;
    f.Draw();
    const COLORREF white = RGB(255, 255, 255);
    CPtrList* ys = f.display->GetYTickPositions();
    ASSERT_GT(ys->GetCount(), 2) << axis;
    POINT y = *static_cast<POINT*>(ys->GetAt(ys->FindIndex(1)));
    EXPECT_NE(f.canvas.At(y.x - 3, y.y), white) << axis;
    EXPECT_EQ(f.canvas.At(y.x - 4, y.y), white) << axis;
    EXPECT_EQ(f.canvas.At(y.x + 2, y.y), white) << axis;
    CPtrList* xs = f.display->GetXTickPositions();
    ASSERT_GT(xs->GetCount(), 1) << axis;
    POINT x = *static_cast<POINT*>(xs->GetAt(xs->FindIndex(1)));
    EXPECT_NE(f.canvas.At(x.x, x.y + 4), white) << axis;
    EXPECT_EQ(f.canvas.At(x.x, x.y + 5), white) << axis;
    EXPECT_EQ(f.canvas.At(x.x, x.y - 2), white) << axis;
  }
}

// Isometric labels draw with the display's font selected in the chart's
// context, and the context's font is put back afterwards.
TEST(ChartDisplay, IsometricLabelsDrawWithTheDisplaysFont) {
  struct Recorder : WKGDecimalScale {
    HGDIOBJ seen = nullptr;
    void GenerateLabels() override {
      if (m_pGraph && m_pGraph->m_pDC) seen = ::GetCurrentObject(m_pGraph->m_pDC->GetSafeHdc(), OBJ_FONT);
      WKGDecimalScale::GenerateLabels();
    }
  };
  Fixture f(WKG_GT_ISO_BAR, WKG_AX_STAGE_SW);
  f.Set({{1, 2, 3}, {2, 3, 4}});
  f.Draw();  // a changed style gives up its scales at the next drawing: this one
  auto* scale = new Recorder;
  f.display->SetYScale(scale);
  HGDIOBJ before = ::GetCurrentObject(f.canvas.dc.GetSafeHdc(), OBJ_FONT);
  f.Draw();
  ASSERT_NE(f.display->m_font.GetSafeHandle(), nullptr);
  EXPECT_EQ(scale->seen, f.display->m_font.GetSafeHandle());
  EXPECT_EQ(::GetCurrentObject(f.canvas.dc.GetSafeHdc(), OBJ_FONT), before);
}

// Data watchers placed directly before a display draw their limit lines in
// the display's plot with its ranges.
TEST(ChartDisplay, AdoptsTheDataWatchersBeforeIt) {
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  auto* earlier = new WKGDataWatcher;  // not directly before the display: left alone
  chart.AddComponent(earlier);
  chart.AddComponent(new WKGraphTitle);
  auto* w = new WKGDataWatcher;
  w->SetUpperLimit(4);
  w->SetMajorColor(RGB(255, 0, 0));
  chart.AddComponent(w);
  auto* d = new WKGraphDisplay;
  d->SetGraphType(WKG_GT_LINE);
  d->SetAxisType(WKG_AX_AUTOMATIC);
  d->SetRect(RECT{0, 0, 400, 300});
  chart.AddComponent(d);
  for (int i = 0; i < 3; ++i) chart.SetValue(i, 0, 1 + 2 * i);
  canvas.Draw(chart);
  RECT p = d->GetPlotRect();
  EXPECT_EQ(w->m_rangeY.m_dMax, d->m_rangeY.m_dMax);
  EXPECT_EQ(w->m_style.GetGraphType(), (unsigned)WKG_GT_LINE);
  ASSERT_EQ(w->GetTickPositionsCount(), 1);
  double range = d->m_rangeY.m_dMax - d->m_rangeY.m_dMin;
  int y = p.bottom - (int)std::trunc((p.bottom - p.top) / range * (4 - d->m_rangeY.m_dMin) + 0.5);
  EXPECT_EQ(canvas.At(p.left + 3, y), RGB(255, 0, 0));
  EXPECT_TRUE(earlier->m_rangeY.IsEmpty());
}

// Labels that leave no room for the plot end the drawing before the axis
// ranges are recorded and emptied; a drawing with a plot empties the
// automatic ones.
TEST(ChartDisplay, APlotTheLabelsFillKeepsItsAxisRanges) {
  Fixture normal(WKG_GT_XYSCATTERG);
  normal.Set({{1, 2, 3}, {3, 5, 2}});
  normal.Draw();
  EXPECT_TRUE(normal.display->GetYAxisRange().IsEmpty());
  EXPECT_FALSE(normal.display->GetDrawnYRange().IsEmpty());

  // labels (here a stand-in) that take the whole plot
  struct Crowded : WKGraphDisplay {
    void DrawAxisLabels() override { m_rcPlot.right = m_rcPlot.left + 1; }
  };
  ChartCanvas canvas(400, 300);
  WKGraph chart;
  auto* d = new Crowded;
  d->SetGraphType(WKG_GT_XYSCATTERG);
  d->SetAxisType(WKG_AX_AUTOMATIC);
  d->SetRect(RECT{0, 0, 400, 300});
  chart.AddComponent(d);
  chart.SetValue(0, 0, 1), chart.SetValue(1, 0, 2), chart.SetValue(0, 1, 3), chart.SetValue(1, 1, 5);
  canvas.Draw(chart);
  EXPECT_FALSE(d->GetYAxisRange().IsEmpty());
  EXPECT_TRUE(d->GetDrawnYRange().IsEmpty());
}

namespace {
// The pixels, row by row, a chart built by `build` shows on a w x h picture
// in memory or on a window's context (where each symbol is drawn itself),
// its logical point `corner` at the top left.
std::vector<COLORREF> DrawnPixels(const std::function<void(WKGraph&)>& build, int w, int h, bool inMemory,
                                  POINT corner = POINT{0, 0}) {
  cairo_surface_t* surface = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  HDC hdc;
  if (inMemory) {
    hdc = ::CreateCompatibleDC(nullptr);
    bitmap = ::CreateBitmap(w, h, 1, 32, nullptr);
    old = ::SelectObject(hdc, bitmap);
  } else {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    hdc = quilex::CreateDCForSurface(surface, POINT{0, 0}, SIZE{w, h}, nullptr);
  }
  EXPECT_EQ(::GetObjectType(hdc) == (DWORD)OBJ_MEMDC, inMemory);
  RECT all{0, 0, w, h};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(hdc, &all, white);
  ::DeleteObject(white);
  ::SetWindowOrgEx(hdc, corner.x, corner.y, nullptr);
  CDC dc;
  dc.Attach(hdc);
  WKGraph drawn;
  build(drawn);
  drawn.m_rcFixed = RECT{corner.x, corner.y, corner.x + w, corner.y + h};
  drawn.m_bFixedRect = 1;
  drawn.SetBuffered(0);
  drawn.Draw(&dc, nullptr);
  dc.Detach();
  cairo_surface_t* pixels = inMemory ? quilex::GetBitmapSurface(bitmap) : surface;
  cairo_surface_flush(pixels);
  const uint8_t* data = cairo_image_surface_get_data(pixels);
  int stride = cairo_image_surface_get_stride(pixels);
  std::vector<COLORREF> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride)[x] & 0xFFFFFF;
      out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  if (inMemory) {
    ::SelectObject(hdc, old);
    ::DeleteObject(bitmap);
  } else {
    cairo_surface_destroy(surface);
  }
  ::DeleteDC(hdc);
  return out;
}
}  // namespace

// Scatter symbols drawn into a picture in memory are copied from one drawing
// of each symbol; a window's context draws every symbol itself.  Both give
// the same pixels: symbols overlapping each other and the lines, cut by the
// plot's edge, in index colours (the hatched ones past sixteen included),
// in the style's own fill and line colours, a named polygon, and no outline.
TEST(ChartDisplay, StampedScatterSymbolsDrawLikeEachSymbolDrawn) {
  const int w = 360, h = 260;
  auto build = [](WKGraph& chart) {
    auto* d = new WKGraphDisplay;
    d->SetGraphType(WKG_GT_XYSCATTERA);
    d->SetAxisType(WKG_AX_AUTOMATIC);
    d->SetRect(RECT{0, 0, w, h});
    chart.AddComponent(d);
    for (int g = 0; g < 20; ++g)
      for (int k = 0; k < 40; k += 2) {
        chart.SetValue(k, g, std::fmod(k * 7.3 + g * 3.1, 50.0));
        chart.SetValue(k + 1, g, std::fmod(k * 4.1 + g * 9.7, 40.0) - (k == 0 ? 60 : 0));
      }
    for (int k = 0; k < 40; k += 2) {
      WKGraphStyle* own = chart.GetDataItem(k, 3)->GetStyle();
      own->m_nDataStyle = 0x0124;  // a symbol in the fill colour, outlined in the line colour
      own->m_crFill = RGB(250, 200, 0);
      own->m_crLine = RGB(0, 120, 0);
      WKGraphStyle* named = chart.GetDataItem(k, 4)->GetStyle();
      named->m_nDataStyle = 0x0310;  // the named polygon, index fill, no outline
      named->m_strName = "HEX";
    }
  };
  ChartCanvas memory(w, h);
  WKGraph stamped;
  build(stamped);
  memory.Draw(stamped);
  memory.Draw(stamped);  // again, from the kept pictures

  std::vector<COLORREF> window = DrawnPixels(build, w, h, false);
  int differing = 0, symbols = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = window[(size_t)y * w + x];
      if (c != memory.At(x, y)) ++differing;
      if (c == RGB(250, 200, 0)) ++symbols;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(symbols, 100);  // the style-coloured symbols were drawn
  EXPECT_TRUE(MatchesChartReference(memory.Surface(), "scatter_stamped_symbols"));
}

// Runs of copied symbols break where a point draws otherwise and go on
// after it: null pairs (with and without breaking the line), a captioned
// point, a point in a style of its own, symbols only, dashed index pens,
// points on the plot's edges and on top of each other.  A picture in memory
// shows what a window's context shows.
TEST(ChartDisplay, ScatterRunsBreakWhereAPointDrawsOtherwise) {
  const int w = 300, h = 220;
  for (bool breaks : {false, true}) {
    SCOPED_TRACE(breaks ? "nulls break lines" : "nulls joined over");
    auto build = [&](WKGraph& chart) {
      auto* d = new WKGraphDisplay;
      d->SetGraphType(WKG_GT_XYSCATTERG);
      d->SetAxisType(WKG_AX_AUTOMATIC);
      d->SetRect(RECT{0, 0, w, h});
      if (breaks) d->m_style.m_nOptions |= WKG_OPT_NULL_BREAKS;
      chart.AddComponent(d);
      for (int g = 0; g < 12; g += 2)
        for (int k = 0; k < 30; ++k) {
          // the first and last points at the extremes, two points repeated
          double x = k == 0 ? 0 : k == 29 ? 100 : std::fmod(k * 13.7 + g, 100.0);
          double y = k == 0 ? 0 : k == 29 ? 60 : std::fmod(k * 7.9 + g * 5, 60.0);
          if (k == 11 || k == 12) x = 40, y = 30;
          chart.SetValue(k, g, x);
          chart.SetValue(k, g + 1, y);
        }
      for (int g : {0, 1}) chart.GetDataItem(5, g)->SetNull(1);
      WKGraphStyle* captioned = chart.GetDataItem(9, 2)->GetStyle();
      captioned->m_nObjectStyle = (captioned->m_nObjectStyle & ~0xF0u) | 0x20u;  // a caption of its value
      WKGraphStyle* own = chart.GetDataItem(14, 2)->GetStyle();
      own->m_nDataStyle = 0x0124;
      own->m_crFill = RGB(250, 200, 0);
      own->m_crLine = RGB(0, 120, 0);
      for (int k = 0; k < 30; ++k) chart.GetDataItem(k, 4)->GetStyle()->m_nDataStyle = 0x0211;  // symbols only
    };
    // also with the plot over the logical origin, where the symbols' points
    // round differently on either side of it
    for (POINT corner : {POINT{0, 0}, POINT{-w / 2, -h / 2}}) {
      std::vector<COLORREF> memory = DrawnPixels(build, w, h, true, corner);
      std::vector<COLORREF> window = DrawnPixels(build, w, h, false, corner);
      int differing = 0;
      for (size_t k = 0; k < memory.size(); ++k) differing += memory[k] != window[k];
      EXPECT_EQ(differing, 0) << corner.x;
    }
  }
}

// A display class of a program's own sees every point through its drawing
// hooks, also on a picture in memory where the plain display copies its
// symbols in runs.
TEST(ChartDisplay, ScatterPointsReachADerivedDisplaysHooks) {
  struct CountingDisplay : WKGraphDisplay {
    int symbols = 0;
    void DrawWiget(int x, int y, WKGraphStyle* style, WKGraphData* item) override {
      ++symbols;
      WKGraphDisplay::DrawWiget(x, y, style, item);
    }
  };
  ChartCanvas memory(200, 150);
  WKGraph chart;
  auto* d = new CountingDisplay;
  d->SetGraphType(WKG_GT_XYSCATTERG);
  d->SetAxisType(WKG_AX_AUTOMATIC);
  d->SetRect(RECT{0, 0, 200, 150});
  chart.AddComponent(d);
  for (int k = 0; k < 20; ++k) {
    chart.SetValue(k, 0, k * 5.0);
    chart.SetValue(k, 1, (k * 7) % 13);
  }
  memory.Draw(chart);
  EXPECT_EQ(d->symbols, 20);
}

// A display class of a program's own sees iso bar faces through its
// FillPolygon and FramePolyline and line-only segments through its DrawLine,
// as the plain display draws them; it draws the plain display's picture.
TEST(ChartDisplay, IsoBarsAndLineOnlyReachADerivedDisplaysHooks) {
  struct CountingDisplay : WKGraphDisplay {
    int fills = 0, frames = 0, lines = 0;
    void FillPolygon(POINT* points, int count, WKGraphStyle* style, int kind) override {
      ++fills;
      WKGraphDisplay::FillPolygon(points, count, style, kind);
    }
    void FramePolyline(POINT* points, int count, WKGraphStyle* style, int kind) override {
      ++frames;
      WKGraphDisplay::FramePolyline(points, count, style, kind);
    }
    void DrawLine(int x1, int y1, int x2, int y2, WKGraphStyle* style, int colorIndex, int penKind,
                  WKGraphData* item) override {
      ++lines;
      WKGraphDisplay::DrawLine(x1, y1, x2, y2, style, colorIndex, penKind, item);
    }
  };
  struct Case {
    unsigned type;
    int groups, items, fills, frames, lines;
  } cases[] = {{WKG_GT_ISO_BAR, 8, 12, 289, 288, 0}, {WKG_GT_LINEONLY, 4, 50, 1, 0, 196}};
  for (const Case& c : cases) {
    std::string pictures[2];
    for (int derived = 0; derived < 2; ++derived) {
      ChartCanvas canvas(420, 300);
      WKGraph chart;
      WKGraphDisplay* d = derived ? new CountingDisplay : new WKGraphDisplay;
      d->SetGraphType(c.type);
      d->SetAxisType(WKG_AX_AUTOMATIC);
      d->m_style.m_nComponentStyle = 0x100;
      d->SetRect(RECT{0, 0, 420, 300});
      chart.AddComponent(d);
      for (int g = 0; g < c.groups; ++g)
        for (int i = 0; i < c.items; ++i) chart.SetValue(i, g, 5 + std::fmod(i * 7.7 + g * 3.3, 40));
      canvas.Draw(chart);
      pictures[derived] = Pixels(canvas);
      if (!derived) continue;
      auto* counting = static_cast<CountingDisplay*>(d);
      EXPECT_EQ(counting->fills, c.fills) << c.type;
      EXPECT_EQ(counting->frames, c.frames) << c.type;
      EXPECT_EQ(counting->lines, c.lines) << c.type;
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << c.type;
  }
}

// Bars under a pixel wide crowd into the same columns: the plain display
// leaves out those that later bars repaint whole, and draws the picture and
// hit areas of a display that draws every bar, for every style of bar:
// dashed, captioned, coloured, wide-pen, hollow, shadowed and hatched bars,
// negative values and a second group among them.
TEST(ChartDisplay, CrowdedBarsDrawAsEveryBarDrawn) {
  struct EveryBar : WKGraphDisplay {};  // a program's own class: no bar left out
  using Styler = std::function<void(WKGraphStyle*, int index)>;
  auto hollow = [](WKGraphStyle* st) { st->m_nDataStyle &= ~0xF0u; };
  struct Case {
    const char* name;
    int groups, firstGroup, every;  // every `every`-th item of each group gets the style
    Styler style;
  };
  const Case cases[] = {
      {"mixed", 1, 0, 0, nullptr},
      {"mixed, two groups", 2, 0, 0, nullptr},
      {"2-px pens", 1, 0, 11, [](WKGraphStyle* st, int) { st->m_nLineWidth = 2; }},
      {"pen widths 0 to 5", 2, 0, 1, [](WKGraphStyle* st, int i) { st->m_nLineWidth = i % 6; }},
      {"hollow, wide pens", 2, 0, 2,
       [&](WKGraphStyle* st, int i) {
         hollow(st);
         st->m_nLineWidth = 1 + i % 3;
       }},
      {"hollow, one-pixel pens", 2, 0, 3, [&](WKGraphStyle* st, int) { hollow(st); }},
      {"shadowed", 1, 0, 5,
       [](WKGraphStyle* st, int i) { st->m_nComponentStyle = (st->m_nComponentStyle & ~0xF0u) | (0x10u << (i % 3)); }},
      {"hatched", 2, 16, 0, nullptr},
      {"hatched, wide pens", 2, 16, 7, [](WKGraphStyle* st, int) { st->m_nLineWidth = 3; }},
  };
  for (const Case& c : cases) {
    std::string pictures[2];
    std::vector<std::pair<int, int>> hits[2];
    for (int derived = 0; derived < 2; ++derived) {
      ChartCanvas canvas(300, 200);
      WKGraph chart;
      WKGraphDisplay* d =
          AddDisplay(chart, derived ? new EveryBar : new WKGraphDisplay, WKG_GT_VBAR, WKG_AX_CLASSIC, 300, 200);
      const int items = c.style ? 1200 : 1500, last = c.firstGroup + c.groups - 1;
      if (c.firstGroup) d->SetScope(-1, -1, c.firstGroup, last);
      for (int g = c.firstGroup; g <= last; ++g)
        for (int i = 0; i < items; ++i) chart.SetValue(i, g, (i * 7919 + g * 31) % 23 - 4.0);
      if (!c.style) {
        WKGraphStyle* dashed = chart.GetDataItem(100, c.firstGroup)->GetStyle();
        dashed->m_nDataStyle = (dashed->m_nDataStyle & ~0xFu) | 5;
        WKGraphStyle* caption = chart.GetDataItem(101, c.firstGroup)->GetStyle();
        caption->m_nObjectStyle = (caption->m_nObjectStyle & ~0xF0u) | 0x20;
        WKGraphStyle* colour = chart.GetDataItem(102, c.firstGroup)->GetStyle();
        colour->m_nDataStyle = (colour->m_nDataStyle & ~0xFFu) | 0x24;
        colour->m_crFill = RGB(200, 120, 40);
        colour->m_crLine = RGB(0, 0, 120);
      } else {
        for (int g = c.firstGroup; g <= last; ++g)
          for (int i = 0; i < items; i += c.every) c.style(chart.GetDataItem(i, g)->GetStyle(), i);
      }
      canvas.Draw(chart);
      pictures[derived] = Pixels(canvas);
      CObList* list = chart.GetHitAreaList();
      for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* f = static_cast<WKGraphFeedback*>(list->GetNext(pos));
        hits[derived].push_back({f->GetGroup(), f->GetIndex()});
      }
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << c.name;
    EXPECT_EQ(hits[0], hits[1]) << c.name;
    EXPECT_GE(hits[0].size(), c.style ? 1200u : 1500u) << c.name;
  }
}

// Item captions by the chart's tag mode (bits 28-29 of its object style): 0
// draws each at once, 2 adds one label component per caption, 3 collects
// them in one label block; both kinds are removed before the next drawing
// unless the mode is 1, which keeps them.
TEST(ChartDisplay, CaptionsFollowTheChartsTagMode) {
  Fixture f(WKG_GT_LINE);
  f.Set({{3, 5, 4}});
  for (int i = 0; i < 3; ++i) {
    WKGraphStyle* st = f.chart.GetDataItem(i, 0)->GetStyle();
    st->m_nObjectStyle = (st->m_nObjectStyle & ~0xF000F0u) | 0x20u;  // the value, left of the point
  }
  auto named = [&](const char* name) {
    std::vector<WKGraphComponent*> out;
    CObList* list = f.chart.GetComponentList();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
      auto* c = static_cast<WKGraphComponent*>(list->GetNext(pos));
      if (c->m_style.m_strName == name) out.push_back(c);
    }
    return out;
  };
  auto mode = [&](unsigned m) { f.chart.m_style.m_nObjectStyle = (f.chart.m_style.m_nObjectStyle & ~0x30000000u) | m; };
  mode(0);
  f.Draw();
  EXPECT_EQ(f.chart.GetComponentList()->GetCount(), 1);
  mode(0x20000000u);
  for (int pass = 0; pass < 2; ++pass) {
    f.Draw();
    auto tags = named(WKG_TEMPORARY_TAG_OBJECT);
    ASSERT_EQ(tags.size(), 3u) << pass;
    EXPECT_STREQ((const char*)static_cast<WKGraphLabel*>(tags[1])->GetLabelText(), "5");
  }
  mode(0x10000000u);  // kept, and nothing added
  f.Draw();
  EXPECT_EQ(named(WKG_TEMPORARY_TAG_OBJECT).size(), 3u);
  mode(0x30000000u);
  for (int pass = 0; pass < 2; ++pass) {
    f.Draw();
    EXPECT_TRUE(named(WKG_TEMPORARY_TAG_OBJECT).empty()) << pass;
    auto blocks = named(WKG_TAG_BLOCK);
    ASSERT_EQ(blocks.size(), 1u) << pass;
    auto* block = static_cast<WKGraphLabelBlock*>(blocks[0]);
    ASSERT_EQ(block->GetLabelCount(), 3) << pass;
    EXPECT_STREQ((const char*)block->GetLabel(2)->GetLabelText(), "4");
  }
  mode(0);
  f.Draw();
  EXPECT_EQ(f.chart.GetComponentList()->GetCount(), 1);
}

// A null item in a line: with the null-breaks option the line stops at the
// point before it and starts again at the point after; without it those two
// points are joined.
TEST(ChartDisplay, NullItemsBreakLinesOnlyWithTheOption) {
  for (bool breaks : {false, true}) {
    Fixture f(WKG_GT_LINE, WKG_AX_CLASSIC);
    f.Set({{1, 4.3, 7, 4.3, 9}});
    f.chart.GetDataItem(2, 0)->SetNull(1);
    if (breaks) f.display->m_style.m_nOptions |= WKG_OPT_NULL_BREAKS;
    f.Draw();
    RECT p = f.display->GetPlotRect();
    double ppu = (p.bottom - p.top) / f.display->GetYExtent(), dx = (p.right - p.left) / 4.0;
    int y = (int)(p.bottom - (4.3 - f.display->m_rangeY.m_dMin) * ppu + 0.5);
    // a quarter of the way from the second point to the fourth, off the markers
    int x = (int)(1 * dx + 0.5) + p.left + (int)(dx / 2);
    EXPECT_EQ(f.canvas.At(x, y) == g_wkgIndexPalette[0], !breaks) << "breaks " << breaks;
  }
}

// A display keeps its limits and fixed plot through the archive, and its axis
// and graph types, label push bits, bar-end bit and log axis through its
// template line; a line with too few of those numbers is refused.
TEST(ChartDisplay, StoredFormsKeepTheDisplaysOwnSettings) {
  WKGraphDisplay d;
  d.SetAxisType(0x0d);
  d.SetGraphType(WKG_GT_LINE);
  d.SetYUpperLimit(9.5);
  d.SetYLowerLimit(-2);
  d.SetXUpperLimit(4);
  d.SetXLowerLimit(1);
  d.SetPlotRect(10, 20, 300, 200, 1);
  Bytes bytes = Store(d);
  WKGraphDisplay back;
  Load(back, bytes);
  EXPECT_EQ(back.GetYUpperLimit(), 9.5);
  EXPECT_EQ(back.GetYLowerLimit(), -2);
  EXPECT_EQ(back.GetXUpperLimit(), 4);
  EXPECT_EQ(back.GetXLowerLimit(), 1);
  RECT p = back.GetPlotRect();
  EXPECT_TRUE(::EqualRect(&p, &d.m_rcPlot));
  EXPECT_EQ(back.AxisType(), 0x0du);
  EXPECT_EQ(back.GraphType(), (unsigned)WKG_GT_LINE);
  EXPECT_EQ(Store(back), bytes);

  struct Case {
    unsigned options, flags;
  } cases[] = {{0x10, 0x40000000u}, {0x20 | WKG_OPT_LOG, 0}, {0x30, 0x40000000u}};
  for (const Case& c : cases) {
    WKGraph chart;
    auto* t = new WKGraphDisplay;
    t->SetAxisType(0x13);
    t->SetGraphType(WKG_GT_HBAR);
    t->m_style.m_nOptions = c.options;
    t->m_style.m_nFlags = c.flags;
    chart.AddComponent(t);
    CString text = chart.SaveTemplateText();
    WKGraph again;
    again.LoadTemplateText(text, (size_t)text.GetLength());
    auto* r = static_cast<WKGraphDisplay*>(again.FindComponent(0, WKG_TYPE_DISPLAY));
    ASSERT_NE(r, nullptr) << text;
    EXPECT_EQ(r->AxisType(), 0x13u) << text;
    EXPECT_EQ(r->GraphType(), (unsigned)WKG_GT_HBAR) << text;
    EXPECT_EQ(r->Options() & (0x30u | WKG_OPT_LOG), c.options) << text;
    EXPECT_EQ(r->m_style.m_nFlags & 0x40000000u, c.flags) << text;
  }
  WKGraphDisplay shortLine;
  EXPECT_EQ(ChartErrorOf([&] { shortLine.ReadClassRecord("0 0 0 \"Arial\" 10 0 2 19 3 4"); }), 12);
}
