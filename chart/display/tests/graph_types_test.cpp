// The graph types beyond lines and bars: strata, stock and candles, Gantt
// bars, polar and web charts, bubbles and vectors, isometric ribbons, free
// style and the types that draw axes only. Each draws a fixed data set to a
// reference picture; their errors, their hit areas at known item centres and
// the pie's label texts are checked by value.
#include <chart/wkgfeedback.h>

#include <cmath>
#include <functional>
#include <string>

#include "display_fixture.h"

namespace {
void Bars3x4(Fixture& f) { f.Set({{3, 5, 2, 6}, {4, 1, 5, 3}, {2, 4, 3, 5}}); }

// Stock items remember the smallest and largest value they were set to.
void Stock(Fixture& f) {
  const double lo[] = {3, 4, 2, 5, 4}, hi[] = {8, 9, 6, 9, 7}, v[] = {5, 6, 4, 8, 5};
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 5; ++i) {
      f.chart.SetValue(i, g, lo[i] + g);
      f.chart.SetValue(i, g, hi[i] + g);
      f.chart.SetValue(i, g, v[i] + g);
      f.chart.SetDataAnnotation(i, 0, CString(char('A' + i)));
    }
}

// Candles: high, low, open and close groups.
void Candles(Fixture& f) {
  f.Set({{9, 8, 10, 12, 11, 9}, {4, 3, 6, 7, 5, 4}, {5, 7, 7, 11, 9, 5}, {7, 4, 9, 8, 6, 8}});
}

// Two Gantt rows of start and end groups; the second row's bar ends before it
// starts.
void Gantt(Fixture& f) { f.Set({{1, 6}, {4, 9}, {8}, {3}}); }

// Polar: phases in degrees and magnitudes, two series.
void Polar(Fixture& f) {
  f.Set({{0, 45, 90, 135, 180, 225, 270, 315}, {4, 6, 8, 6, 4, 7, 3, 5}, {20, 100, 200, 300}, {2, 3, 4, 2}});
}

// Bubbles of sizes 1 to 9, the largest 30 pixels in radius.
void Bubbles(Fixture& f) {
  f.Set({{1, 3, 5, 7}, {2, 6, 3, 5}, {1, 4, 9, 2}});
  f.display->m_style.m_nOptions |= WKG_OPT_SIZES_SET;
  f.display->m_style.m_dItemSize = 30;
}

// Vectors: x, y, direction in degrees and length in axis units (the lengths
// count for the ranges), with arrow heads.
void Arrows(Fixture& f) {
  f.display->m_style.m_nFlags |= 0x02000000u;
  for (int i = 0; i < 4; ++i) f.chart.GetDataItem(i, 0)->GetStyle()->m_strName = "|ARROWA";
}
void Vectors(Fixture& f) {
  f.Set({{2, 4, 6, 8}, {2, 6, 4, 8}, {0, 90, 45, 200}, {1, 2, 1.5, 1}});
  Arrows(f);
}
// Vectors given by point and offset.
void Offsets(Fixture& f) {
  f.Set({{2, 4, 6, 8}, {2, 6, 4, 8}, {1, -1, 0.5, 2}, {1, 1, -2, -1}});
  Arrows(f);
}

void Freestyle(Fixture& f) {
  Bars3x4(f);
  for (int i = 0; i < 4; ++i) {
    WKGraphStyle* points = f.chart.GetDataItem(i, 0)->GetStyle();
    points->m_nDataStyle = (points->m_nDataStyle & ~0xFF00u) | 0x0300u;
    WKGraphStyle* bars = f.chart.GetDataItem(i, 1)->GetStyle();
    bars->m_nDataStyle = (bars->m_nDataStyle & ~0xFF00u) | 0x0500u;
  }
}

void Pairs(Fixture& f) { f.Set({{1, 2, 3, 5, 4, 1, 6, 7}, {2, 6, 4, 3, 5, 5, 7, 2}}); }

}  // namespace

TEST(ChartGraphTypes, Gallery) {
  const GalleryCase cases[] = {
      {"strata", WKG_GT_STRATA, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratavbar", WKG_GT_STRATAVBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratahbar", WKG_GT_STRATAHBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratavbarg", WKG_GT_STRATAVBARG, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratahbarg", WKG_GT_STRATAHBARG, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratavbar100", WKG_GT_STRATAVBAR100, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratahbarg100", WKG_GT_STRATAHBARG100, WKG_AX_AUTOMATIC, Bars3x4},
      {"stock", WKG_GT_STOCK, WKG_AX_AUTOMATIC, Stock},
      {"areastock", WKG_GT_AREASTOCK, WKG_AX_AUTOMATIC, Stock},
      {"candle", WKG_GT_CANDLE, WKG_AX_AUTOMATIC, Candles},
      {"hilo_openclose", WKG_GT_HILO_OPENCLOSE, WKG_AX_AUTOMATIC, Candles},
      {"shaded_candle", WKG_GT_SHADED_CANDLE, WKG_AX_AUTOMATIC, Candles},
      {"gantt", WKG_GT_GANTT, WKG_AX_AUTOMATIC, Gantt},
      {"web", WKG_GT_WEB, WKG_AX_AUTOMATIC, Bars3x4},
      {"areaweb", WKG_GT_AREAWEB, WKG_AX_AUTOMATIC, Bars3x4},
      {"polar", WKG_GT_POLAR, WKG_AX_AUTOMATIC, Polar},
      {"areapolar", WKG_GT_AREAPOLAR, WKG_AX_AUTOMATIC, Polar},
      {"bubble", WKG_GT_BUBBLE, WKG_AX_AUTOMATIC, Bubbles},
      {"bubble_area", WKG_GT_BUBBLE_AREA, WKG_AX_AUTOMATIC, Bubbles},
      {"vector_tail", WKG_GT_VECTOR_TAIL, WKG_AX_AUTOMATIC, Vectors},
      {"vector_centre", WKG_GT_VECTOR_CENTRE, WKG_AX_AUTOMATIC, Vectors},
      {"vector_offset", WKG_GT_VECTOR_OFFSET, WKG_AX_AUTOMATIC, Offsets},
      {"iso_area", WKG_GT_ISO_AREA, WKG_AX_STAGE_SW, Bars3x4},
      {"ribbon", WKG_GT_RIBBON, WKG_AX_STAGE_SE, Bars3x4},
      {"freestyle", WKG_GT_FREESTYLE, WKG_AX_AUTOMATIC, Freestyle},
      {"xyscatteri", WKG_GT_XYSCATTERI, WKG_AX_AUTOMATIC, Pairs},
      {"xyscatterg_ex", WKG_GT_XYSCATTERG_EX, WKG_AX_AUTOMATIC, Pairs},
      {"histogram_axes_only", WKG_GT_HISTOGRAM, WKG_AX_AUTOMATIC, Bars3x4},
      {"timespan_axes_only", WKG_GT_TIMESPAN, WKG_AX_AUTOMATIC, Bars3x4},
      {"ex_hbar", WKG_GT_EX_HBAR, WKG_AX_AUTOMATIC, Bars3x4},
      {"steplo", WKG_GT_STEPLO, WKG_AX_AUTOMATIC, Bars3x4},
      {"xyscatterg", WKG_GT_XYSCATTERG, WKG_AX_AUTOMATIC, Pairs},
      // The extended scatter types take a logarithmic X axis.
      {"xyscatteri_ex_logx", WKG_GT_XYSCATTERI_EX, WKG_AX_AUTOMATIC,
       [](Fixture& f) {
         Pairs(f);
         f.display->m_style.m_nFlags |= 0x80000000u;
       }},
      {"stratahbar100", WKG_GT_STRATAHBAR100, WKG_AX_AUTOMATIC, Bars3x4},
      {"stratavbarg100", WKG_GT_STRATAVBARG100, WKG_AX_AUTOMATIC, Bars3x4},
      {"none", WKG_GT_NONE, WKG_AX_AUTOMATIC, Bars3x4},
  };
  DrawGallery(cases);
}

namespace {
// The chart error a renderer raises for the data, drawn as the chart would
// after preparing the display; -1 when it raises none.
int DrawingError(unsigned type, unsigned options, const std::function<void(Fixture&)>& data) {
  Fixture f(type);
  f.display->m_style.m_nOptions |= options;
  data(f);
  f.display->SetDrawContext(&f.canvas.dc, nullptr);
  f.display->m_rcPlot = RECT{20, 20, 380, 280};
  return ChartErrorOf([&] {
    f.Prepare();
    f.display->DispatchData(f.display->GraphType());
  });
}
}  // namespace

TEST(ChartGraphTypes, ErrorsOfDataTheTypeCannotShow) {
  struct Case {
    const char* what;
    unsigned type, options;
    std::function<void(Fixture&)> data;
    int error;
  } cases[] = {
      {"candles from seven groups", WKG_GT_CANDLE, 0,
       [](Fixture& f) {
         f.Set({{1}, {2}, {3}, {4}, {5}, {6}, {7}});
       },
       21},
      {"polar over three groups", WKG_GT_POLAR, 0,
       [](Fixture& f) {
         f.Set({{0, 90}, {1, 2}, {3, 4}});
       },
       21},
      {"web of two spokes", WKG_GT_WEB, 0,
       [](Fixture& f) {
         f.Set({{1, 2}});
       },
       21},
      {"Gantt with a lone group", WKG_GT_GANTT, 0,
       [](Fixture& f) {
         f.Set({{1, 2}});
       },
       21},
      {"Gantt with an odd group", WKG_GT_GANTT, 0,
       [](Fixture& f) {
         f.Set({{1}, {2}, {3}});
       },
       21},
      {"vectors from three groups", WKG_GT_VECTOR_TAIL, 0,
       [](Fixture& f) {
         f.Set({{1}, {2}, {3}});
       },
       21},
      {"vectors on a log axis", WKG_GT_VECTOR_OFFSET, WKG_OPT_LOG,
       [](Fixture& f) {
         f.Set({{1}, {2}, {3}, {4}});
       },
       22},
      {"candles from eight groups draw", WKG_GT_CANDLE, 0,
       [](Fixture& f) {
         f.Set({{9}, {4}, {5}, {7}, {8}, {3}, {7}, {4}});
       },
       -1},
      {"area stock of one index draws nothing", WKG_GT_AREASTOCK, 0, [](Fixture& f) { f.Set({{3}}); }, -1},
      {"log stock over zero and negatives", WKG_GT_STOCK, WKG_OPT_LOG,
       [](Fixture& f) {
         f.Set({{0, -2, 5}});
       },
       -1},
      {"strata with NaN and infinity", WKG_GT_STRATA, 0,
       [](Fixture& f) {
         f.Set({{1, NAN, 3}, {INFINITY, 2, 1}});
       },
       -1},
      {"web with an empty group", WKG_GT_WEB, 0,
       [](Fixture& f) {
         f.Set({{1, 2, 3, 4}});
         f.chart.GetGroup(1, 1);
       },
       -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawingError(c.type, c.options, c.data), c.error) << c.what;
}

TEST(ChartGraphTypes, FallBacksToClassicBars) {
  // Isometric ribbons need two indices and data above the floor.
  for (auto data : {std::function<void(Fixture&)>([](Fixture& f) {
                      f.Set({{-1, 2, 3}});
                    }),
                    std::function<void(Fixture&)>([](Fixture& f) { f.Set({{4}}); })}) {
    Fixture f(WKG_GT_ISO_AREA, WKG_AX_STAGE_SW);
    data(f);
    f.Draw();
    EXPECT_EQ(f.display->GraphType(), WKG_GT_VBAR);
    EXPECT_EQ(f.display->AxisType(), WKG_AX_CLASSIC);
  }
}

namespace {
WKGraphFeedback* HitAt(Fixture& f, int x, int y) { return f.chart.HitTest(x, y); }
void ExpectHit(Fixture& f, int x, int y, int group, int index, const char* what) {
  WKGraphFeedback* hit = HitAt(f, x, y);
  ASSERT_NE(hit, nullptr) << what << " at " << x << "," << y;
  EXPECT_EQ(hit->GetGroup(), group) << what;
  EXPECT_EQ(hit->GetIndex(), index) << what;
}
}  // namespace

TEST(ChartGraphTypes, HitTestsAtItemCentres) {
  {
    // Gantt: the left half of a bar answers with its start group, the right
    // half with its end group; a bar ending before it starts the other way.
    Fixture f(WKG_GT_GANTT);
    Gantt(f);
    f.Draw();
    RECT p = f.display->GetPlotRect();
    double mn = f.display->m_rangeY.m_dMin, ppu = (p.right - p.left) / f.display->GetYExtent();
    double h = (p.bottom - p.top) / 2.0;
    auto x = [&](double v) { return (int)(p.left + ppu * (v - mn) + 0.5); };
    int row0 = (int)(p.bottom - h / 2), row1 = (int)(p.bottom - h * 1.5);
    ExpectHit(f, x(1) + 3, row0, 0, 0, "Gantt row 0 left half");
    ExpectHit(f, x(4) - 3, row0, 1, 0, "Gantt row 0 right half");
    ExpectHit(f, x(3) + 3, row1, 3, 0, "Gantt reversed bar, left half");
    ExpectHit(f, x(8) - 3, row1, 2, 0, "Gantt reversed bar, right half");
  }
  {
    // Strata bars per index: segment j of bar i is (group j, index i).
    Fixture f(WKG_GT_STRATAVBAR);
    f.Set({{2, 2}, {3, 1}});
    f.Draw();
    RECT p = f.display->GetPlotRect();
    double mn = f.display->m_rangeY.m_dMin, ppu = (p.bottom - p.top) / f.display->GetYExtent();
    double s = (p.right - p.left) / 2.0;
    auto y = [&](double v) { return (int)(p.bottom - ppu * (v - mn)); };
    ExpectHit(f, (int)(p.left + s / 2), y(1), 0, 0, "strata bar 0 lower segment");
    ExpectHit(f, (int)(p.left + s / 2), y(3.5), 1, 0, "strata bar 0 upper segment");
    ExpectHit(f, (int)(p.left + s * 1.5), y(2.5), 1, 1, "strata bar 1 upper segment");
  }
  {
    // Polar: phase 0 straight up, 90 to the right, 180 down, 270 left.
    Fixture f(WKG_GT_POLAR);
    f.Set({{0, 90, 180, 270}, {5, 5, 5, 5}});
    f.Draw();
    RECT p = f.display->GetPlotRect();
    int cx = p.left + (p.right - p.left) / 2, cy = p.top + (p.bottom - p.top) / 2;
    double rho =
        0.4 * std::min(p.right - p.left, p.bottom - p.top) * (5 - f.display->m_yAxis.m_dMin) / f.display->GetYExtent();
    int d = (int)(rho + 0.5);
    ExpectHit(f, cx, cy - d, 0, 0, "phase 0");
    ExpectHit(f, cx + d, cy, 0, 1, "phase 90");
    ExpectHit(f, cx, cy + d, 0, 2, "phase 180");
    ExpectHit(f, cx - d, cy, 0, 3, "phase 270");
  }
  {
    // Bubbles answer at their centres with the x group of their set.
    Fixture f(WKG_GT_BUBBLE);
    f.Set({{1, 3, 5, 7}, {2, 6, 3, 5}, {0.3, 0.5, 0.8, 0.4}});
    f.Draw();
    RECT p = f.display->GetPlotRect();
    CScale xa = f.display->GetDrawnXRange(), ya = f.display->GetDrawnYRange();
    auto at = [&](double x, double y) {
      return POINT{(int)(p.left + (x - xa.m_dMin) * (p.right - p.left) / xa.GetRange() + 0.5),
                   (int)(p.bottom - (y - ya.m_dMin) * (p.bottom - p.top) / ya.GetRange() + 0.5)};
    };
    const double xs[] = {1, 3, 5, 7}, ys[] = {2, 6, 3, 5};
    for (int i = 0; i < 4; ++i) {
      POINT c = at(xs[i], ys[i]);
      ExpectHit(f, c.x, c.y, 0, i, "bubble centre");
    }
  }
  {
    // Candles: the high, low, open and close points of each candle.
    Fixture f(WKG_GT_CANDLE);
    Candles(f);
    f.Draw();
    RECT p = f.display->GetPlotRect();
    double mn = f.display->m_rangeY.m_dMin, ppy = (p.bottom - p.top) / f.display->GetYExtent();
    double step = (p.right - p.left) / 6.0, w = step / 1.1;
    int xm = (int)((int)(p.left + 2 * step + step * 0.5 - w * 0.5) + w * 0.5);
    auto y = [&](double v) { return (int)(p.bottom - (v - mn) * ppy + 0.5); };
    ExpectHit(f, xm, y(10), 0, 2, "candle high");
    ExpectHit(f, xm, y(6), 1, 2, "candle low");
  }
}

TEST(ChartGraphTypes, PieLabelTextsByKind) {
  struct Case {
    int kind;
    const char* format;
    const char* text;
  } cases[] = {
      {3, "", "25.00%"},         {2, "", "25"},
      {2, "%.1f", "25.0"},       {5, "", "North"},
      {6, "", "North (25)"},     {7, "", "North=25 (25.00%)"},
      {8, "", "North (25.00%)"}, {1, "", "25 (25.00%)"},
      {2, "%s%n", "25"},  // a format that would read other arguments falls back to %g
  };
  for (const Case& c : cases) {
    Fixture f(WKG_GT_PIE);
    f.Set({{25, 75}});
    f.chart.SetDataAnnotation(0, 0, "North");
    f.display->GetXLabelFormat() = c.format;
    for (int i = 0; i < 2; ++i) {
      WKGraphStyle* st = f.chart.GetDataItem(i, 0)->GetStyle();
      st->m_nObjectStyle = (st->m_nObjectStyle & ~0xF0u) | (unsigned)(c.kind << 4);
    }
    f.Draw();
    WKGraphLabelBlock* block = f.display->GetLabelBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetLabelCount(), 2);
    EXPECT_STREQ((const char*)block->GetLabel(0)->GetLabelText(), c.text) << c.kind << " " << c.format;
  }
  // A threshold of 30% of the total labels only the larger slice.
  Fixture f(WKG_GT_PIE);
  f.Set({{25, 75}});
  f.display->m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
  f.display->SetXLowerLimit(-30);
  f.Draw();
  ASSERT_EQ(f.display->GetLabelBlock()->GetLabelCount(), 1);
  EXPECT_STREQ((const char*)f.display->GetLabelBlock()->GetLabel(0)->GetLabelText(), "75 (75.00%)");
  // Each label takes the display's font attributes again at every drawing.
  f.display->m_nFontStyle = 0x3;
  f.display->SetTextColor(RGB(0, 0, 200));
  f.Draw();
  WKGraphLabel* l = f.display->GetLabelBlock()->GetLabel(0);
  EXPECT_EQ(l->m_nFontStyle, 0x3u);
  EXPECT_EQ(l->m_crText, RGB(0, 0, 200));
  // Values far larger than their small total put a label's angle beyond
  // where adding whole turns changes it: the drawing still ends, each label
  // anchored to one of the eight sides.
  Fixture huge(WKG_GT_PIE);
  huge.Set({{5, 1e300, -1e300, 1e-300}});
  huge.Draw();
  WKGraphLabelBlock* block = huge.display->GetLabelBlock();
  ASSERT_NE(block, nullptr);
  ASSERT_GT(block->GetLabelCount(), 0);
  for (int i = 0; i < block->GetLabelCount(); ++i) EXPECT_LT(block->GetLabel(i)->m_nAnchorKind, 8u) << i;
}

TEST(ChartGraphTypes, ScatterEqualScaling) {
  // X and Y both span 10 in a plot wider than high: the Y axis has more units
  // per inch. Fixed limits narrow the plot to a square, centred; otherwise the
  // X axis grows until both have the same units per inch.
  for (bool fixedLimits : {true, false}) {
    Fixture f(WKG_GT_XYSCATTERA, WKG_AX_AUTOMATIC, 400, 200);
    f.display->m_style.m_nOptions |= WKG_OPT_EQUAL_SCALING | WKG_OPT_NO_CATEGORY_LABELS | WKG_OPT_NO_VALUE_LABELS |
                                     (fixedLimits ? WKG_OPT_FIXED_LIMITS : 0u);
    f.display->SetXLowerLimit(0), f.display->SetXUpperLimit(10);
    f.display->SetYLowerLimit(0), f.display->SetYUpperLimit(10);
    CScale axis;
    axis.IncludeValue(0.0);
    axis.IncludeValue(10.0);
    f.display->SetXAxisRange(axis);
    f.display->SetYAxisRange(axis);
    f.Set({{1, 2, 5, 8, 9, 9}});
    f.Draw();
    RECT p = f.display->GetPlotRect();
    RECT inner = f.display->GetInnerRect(RECT{0, 0, 400, 200});
    int W = inner.right - inner.left, H = inner.bottom - inner.top;
    if (fixedLimits) {
      EXPECT_EQ(p.right - p.left, H);
      EXPECT_EQ(p.left - inner.left, inner.right - p.right);
    } else {
      EXPECT_EQ(p.right - p.left, W);
      EXPECT_NEAR(f.display->GetDrawnXRange().m_dMax, 10.0 * W / H, 1e-9);
    }
  }
}

TEST(ChartGraphTypes, ScatterScaleKinds) {
  // The X scale follows the axis: logarithmic for an extended scatter type
  // with a log X axis, dates for the date-X axis type, else decimal; the Y
  // scale gives dates for the date-Y axis type.
  struct Case {
    unsigned type, axis, options, flags;
    const CRuntimeClass *x, *y;
  } cases[] = {
      {WKG_GT_XYSCATTERA, WKG_AX_AUTOMATIC, 0, 0, RUNTIME_CLASS(WKGDecimalScale), RUNTIME_CLASS(WKGDecimalScale)},
      {WKG_GT_XYSCATTERA_EX, WKG_AX_AUTOMATIC, 0, 0x80000000u, RUNTIME_CLASS(WKGLogScale),
       RUNTIME_CLASS(WKGDecimalScale)},
      {WKG_GT_XYSCATTERA, WKG_AX_SCATTER_DATE_X, 0, 0, RUNTIME_CLASS(WKGDateScale), RUNTIME_CLASS(WKGDecimalScale)},
      {WKG_GT_XYSCATTERA, WKG_AX_SCATTER_DATE_Y, 0, 0, RUNTIME_CLASS(WKGDecimalScale), RUNTIME_CLASS(WKGDateScale)},
  };
  for (const Case& c : cases) {
    Fixture f(c.type, c.axis);
    f.display->m_style.m_nOptions |= c.options;
    f.display->m_style.m_nFlags |= c.flags;
    f.Set({{1, 40000, 2, 40010, 5, 40030, 9, 40050}});
    f.Draw();
    ASSERT_NE(f.display->GetXScale(), nullptr);
    ASSERT_NE(f.display->GetYScale(), nullptr);
    EXPECT_EQ(f.display->GetXScale()->GetRuntimeClass(), c.x) << std::hex << c.type << " " << c.axis;
    EXPECT_EQ(f.display->GetYScale()->GetRuntimeClass(), c.y) << std::hex << c.type << " " << c.axis;
  }
}

namespace {
// The pixel position of value v at index offset j of a display drawn with
// n indices, as the line renderers place it.
POINT PointOf(Fixture& f, int j, double v, bool log = false) {
  RECT p = f.display->GetPlotRect();
  double mn = f.display->m_rangeY.m_dMin;
  double b = log ? std::log10(mn) : mn;
  double ppu = (p.bottom - p.top) / f.display->GetYExtent();
  int n = f.display->m_nIndexCount;
  double dx = n < 2 ? p.right - p.left : (double)(p.right - p.left) / (n - 1);
  double level = log ? std::log10(v) : v;
  return POINT{(int)(j * dx + 0.5) + p.left, (int)(p.bottom - (level - b) * ppu + 0.5)};
}
}  // namespace

// AREA fills with the group's style, leaves null items out of the outline
// and takes the logarithm on a log axis.
TEST(ChartGraphTypes, AreaFollowsGroupStyleNullsAndLogAxes) {
  const COLORREF green = RGB(0, 160, 0);
  auto styled = [&](Fixture& f) {
    WKGraphStyle* st = f.chart.GetGroup(0, 1)->GetStyle();
    st->m_nDataStyle = 0x120;  // solid fill, no outline
    st->m_crFill = green;
  };
  {
    Fixture f(WKG_GT_AREA);
    f.Set({{5, 5, 5, 5, 5}, {1, 1, 1, 1, 1}});
    f.chart.GetDataItem(2, 0)->SetNull(1);
    styled(f);
    f.Draw();
    POINT at = PointOf(f, 2, 5);
    EXPECT_EQ(f.canvas.At(at.x, at.y + 6), green);  // the outline runs straight over the null item
    POINT mid = PointOf(f, 1, 3);
    EXPECT_EQ(f.canvas.At(mid.x, mid.y), green);
  }
  {
    Fixture f(WKG_GT_AREA);
    f.Set({{1, 10, 100}});
    f.display->m_style.m_nOptions |= WKG_OPT_LOG;
    styled(f);
    f.Draw();
    POINT at = PointOf(f, 1, 10, true);
    EXPECT_EQ(f.canvas.At(at.x, at.y + 4), green);
    EXPECT_NE(f.canvas.At(at.x, at.y - 4), green);
  }
}

// A STRATA layer of a group shorter than the scope ends at its last item.
TEST(ChartGraphTypes, StrataLayerOfAShortGroupEndsAtItsLastItem) {
  const COLORREF green = RGB(0, 160, 0);
  Fixture f(WKG_GT_STRATA);
  f.Set({{2, 2, 2, 2}, {2, 2}});
  WKGraphStyle* st = f.chart.GetGroup(1, 1)->GetStyle();
  st->m_nDataStyle = 0x120;
  st->m_crFill = green;
  f.Draw();
  POINT inside = PointOf(f, 0, 3), beyond = PointOf(f, 3, 3);
  POINT between = PointOf(f, 1, 3), last = PointOf(f, 2, 3);
  EXPECT_EQ(f.canvas.At((inside.x + between.x) / 2, inside.y), green);
  EXPECT_NE(f.canvas.At((last.x + beyond.x) / 2, beyond.y), green);
  EXPECT_NE(f.canvas.At((between.x + last.x) / 2 + 3, last.y), green);
  EXPECT_NE(f.canvas.At((last.x + beyond.x) / 2, PointOf(f, 3, 1).y), green);  // the first layer shows there
}

// STEP lines take the pen of the item's style and draw nothing for object
// kind 0; kind 0x02 draws markers only.
TEST(ChartGraphTypes, StepLinesFollowTheStyle) {
  const COLORREF magenta = RGB(200, 0, 200);
  struct Case {
    unsigned dataStyle;
    bool line;
    COLORREF colour;
  } cases[] = {
      {0x304, true, magenta},               // pen kind 4: the style's own line
      {0x302, true, g_wkgIndexPalette[0]},  // pen kind 2: the index pen
      {0x300, false, 0},                    // pen kind 0: no line
      {0x002, false, 0},                    // object kind 0: nothing
  };
  for (const Case& c : cases) {
    Fixture f(WKG_GT_STEP);
    f.Set({{1.37, 3.71, 2.23}});  // levels off the grid lines
    // the items name no object of their own: the group's style draws them
    for (int j = 0; j < 3; ++j) f.chart.GetDataItem(j, 0)->GetStyle()->m_nDataStyle = 0;
    WKGraphStyle* st = f.chart.GetGroup(0, 1)->GetStyle();
    st->m_nDataStyle = c.dataStyle;
    st->m_crLine = magenta;
    f.Draw();
    POINT a = PointOf(f, 0, 1.37), b = PointOf(f, 1, 3.71);
    COLORREF seen = f.canvas.At((a.x + b.x) / 2, a.y);
    if (c.line) EXPECT_EQ(seen, c.colour) << std::hex << c.dataStyle;
    else EXPECT_EQ(seen, RGB(255, 255, 255)) << std::hex << c.dataStyle;
  }
}

// Each option of the isometric axes and ribbons shows: the depth grid on
// both stage types, the Y ticks and X grid of the left-receding stage, and
// the roof and end-cap shading of ribbons and areas.
TEST(ChartGraphTypes, IsometricOptionsEachChangeThePicture) {
  struct Case {
    unsigned type, axis, option;
    const char* what;
  } cases[] = {
      {WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, WKG_OPT_NO_DEPTH_GRID, "depth grid, right-receding"},
      {WKG_GT_ISO_BAR, WKG_AX_STAGE_SE, WKG_OPT_NO_DEPTH_GRID, "depth grid, left-receding"},
      {WKG_GT_ISO_BAR, WKG_AX_STAGE_SE, WKG_OPT_NO_X_GRID, "X grid, left-receding"},
      {WKG_GT_ISO_BAR, WKG_AX_STAGE_SE, WKG_OPT_NO_Y_TICKS, "Y ticks, left-receding"},
      {WKG_GT_ISO_AREA, WKG_AX_STAGE_SW, WKG_OPT_PATTERN_FACES, "area shading"},
      {WKG_GT_RIBBON, WKG_AX_STAGE_SW, WKG_OPT_PATTERN_FACES, "ribbon shading"},
  };
  for (const Case& c : cases) {
    Fixture plain(c.type, c.axis), other(c.type, c.axis);
    for (Fixture* f : {&plain, &other}) {
      f->Set({{3, 5, 2, 6}, {4, 1, 5, 3}});
      if (f == &other) f->display->m_style.m_nOptions |= c.option;
      f->Draw();
    }
    int differ = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) differ += plain.canvas.At(x, y) != other.canvas.At(x, y);
    EXPECT_GT(differ, 20) << c.what;
  }
}

// A polar series is closed: its line returns from the last point to the first.
TEST(ChartGraphTypes, PolarLinesCloseOnTheirFirstPoint) {
  Fixture f(WKG_GT_POLAR);
  f.Set({{0, 90, 135}, {5, 5, 5}});
  f.Draw();
  RECT p = f.display->GetPlotRect();
  double cx = p.left + (p.right - p.left) / 2, cy = p.top + (p.bottom - p.top) / 2;
  double d =
      0.4 * std::min(p.right - p.left, p.bottom - p.top) * (5 - f.display->m_yAxis.m_dMin) / f.display->GetYExtent();
  // from the last point (135 degrees) back to the first (straight up)
  double x0 = cx + d * std::cos(3.1415926 / 4), y0 = cy + d * std::sin(3.1415926 / 4), x1 = cx, y1 = cy - d;
  int onLine = 0;
  for (double t : {0.3, 0.4, 0.5, 0.6, 0.7})
    onLine += f.canvas.At((int)(x0 + t * (x1 - x0) + 0.5), (int)(y0 + t * (y1 - y0) + 0.5)) == g_wkgIndexPalette[0];
  EXPECT_GE(onLine, 3);
}
