// Chart displays: the application's histogram shape beside plain Cairo
// drawing the same rectangles and text, a many-series line graph with and
// without thinning, three-dimensional bars for tuning curves of many units
// (drawing and a hit test on their faces), a labelled pie, crowded labels and
// a large scatter plot; the lines, bars and scatter each beside plain Cairo
// drawing the same shapes; a compound display far taller than its canvas.
#include <chart/wkgcompounddisplay.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgraph.h>
#include <platform/gdisurface.h>

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {
struct Surface {
  Surface(int w, int h) : w(w), h(h) {
    HDC mem = ::CreateCompatibleDC(nullptr);
    dc.Attach(mem);
    bm = ::CreateBitmap(w, h, 1, 32, nullptr);
    old = ::SelectObject(mem, bm);
  }
  ~Surface() {
    HDC mem = dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(bm);
  }
  void Draw(WKGraph& chart) {
    chart.m_rcFixed = RECT{0, 0, w, h};
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    chart.Draw(&dc, nullptr);
  }
  int w, h;
  CDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};

WKGraphDisplay* AddDisplay(WKGraph& chart, unsigned graph, unsigned axis, int w, int h) {
  auto* d = new WKGraphDisplay;
  d->SetGraphType(graph);
  d->SetAxisType(axis);
  d->SetRect(RECT{0, 0, w, h});
  chart.AddComponent(d);
  return d;
}
}  // namespace

// 32 series of 10,000 points on 1920 x 1080; argument 1 thins the series to
// about one point per pixel column.
static void BM_LineGraph32x10000(benchmark::State& state) {
  Surface s(1920, 1080);
  WKGraph chart;
  auto* d = AddDisplay(chart, WKG_GT_LINEONLY, WKG_AX_CLASSIC, 1920, 1080);
  if (state.range(0)) d->m_style.m_nFlags |= 0x10000000u;
  for (int g = 0; g < 32; ++g)
    for (int i = 0; i < 10000; ++i) chart.SetValue(i, g, std::sin(i * 0.01 + g) * 10 + g);
  chart.SetRecordHitAreas(0);
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_LineGraph32x10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {
// A white 1920 x 1080 image for the plain Cairo comparisons, drawn without
// antialiasing as the chart draws.
struct PlainCanvas {
  PlainCanvas(int w, int h) : w(w), h(h) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
  }
  ~PlainCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void Clear() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  int w, h;
  cairo_surface_t* surface;
  cairo_t* cr;
};
}  // namespace

// Plain Cairo drawing the same 32 lines of 10,000 points, one path each.
static void BM_LineGraphPlainCairo(benchmark::State& state) {
  PlainCanvas c(1920, 1080);
  for (auto _ : state) {
    c.Clear();
    for (int g = 0; g < 32; ++g) {
      for (int i = 0; i < 10000; ++i) {
        double x = 40 + i * (1860.0 / 9999), y = 1040 - (std::sin(i * 0.01 + g) * 10 + g + 10) * 20;
        if (i == 0) cairo_move_to(c.cr, std::floor(x) + 0.5, std::floor(y) + 0.5);
        else cairo_line_to(c.cr, std::floor(x) + 0.5, std::floor(y) + 0.5);
      }
      cairo_set_source_rgb(c.cr, (g & 1) * 0.8, (g & 2) * 0.4, (g & 4) * 0.2);
      cairo_stroke(c.cr);
    }
    cairo_surface_flush(c.surface);
  }
}
BENCHMARK(BM_LineGraphPlainCairo)->Unit(benchmark::kMillisecond);

// 512 units x 64 responses as iso bars (about 33,000 bars, 100,000 faces).
static void BM_IsoBars512x64(benchmark::State& state) {
  Surface s(1600, 1000);
  WKGraph chart;
  AddDisplay(chart, WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, 1600, 1000);
  for (int g = 0; g < 64; ++g)
    for (int i = 0; i < 512; ++i) chart.SetValue(i, g, 1 + ((i * 7 + g * 13) % 50));
  chart.SetRecordHitAreas((int)state.range(0));
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_IsoBars512x64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Plain Cairo drawing 512 x 64 bars of three faces each (front, top and side),
// every face filled and outlined, back to front.
static void BM_IsoBarsPlainCairo(benchmark::State& state) {
  PlainCanvas c(1600, 1000);
  const double cw = 1300.0 / 512, depth = 400.0 / 64, dx = depth * 0.7, dy = depth * 0.5;
  for (auto _ : state) {
    c.Clear();
    for (int g = 63; g >= 0; --g)
      for (int i = 0; i < 512; ++i) {
        double x0 = std::floor(60 + i * cw + g * dx), x1 = x0 + std::max(1.0, std::floor(cw * 0.8));
        double base = std::floor(900 - g * dy), top = base - (1 + ((i * 7 + g * 13) % 50)) * 10;
        double face[3][4][2] = {{{x0, base}, {x1, base}, {x1, top}, {x0, top}},
                                {{x0, top}, {x1, top}, {x1 + dx, top - dy}, {x0 + dx, top - dy}},
                                {{x1, base}, {x1 + dx, base - dy}, {x1 + dx, top - dy}, {x1, top}}};
        for (int f = 0; f < 3; ++f) {
          cairo_move_to(c.cr, face[f][0][0], face[f][0][1]);
          for (int k = 1; k < 4; ++k) cairo_line_to(c.cr, face[f][k][0], face[f][k][1]);
          cairo_close_path(c.cr);
          cairo_set_source_rgb(c.cr, 0.2 + 0.2 * f, (g % 16) / 16.0, 0.5);
          cairo_fill_preserve(c.cr);
          cairo_set_source_rgb(c.cr, 0, 0, 0);
          cairo_stroke(c.cr);
        }
      }
    cairo_surface_flush(c.surface);
  }
}
BENCHMARK(BM_IsoBarsPlainCairo)->Unit(benchmark::kMillisecond);

static void BM_IsoBarFaceHitTest(benchmark::State& state) {
  Surface s(1600, 1000);
  WKGraph chart;
  auto* d = AddDisplay(chart, WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, 1600, 1000);
  for (int g = 0; g < 64; ++g)
    for (int i = 0; i < 512; ++i) chart.SetValue(i, g, 1 + ((i * 7 + g * 13) % 50));
  chart.SetRecordHitAreas(0);
  s.Draw(chart);
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d->HitTestFaces(200 + (k * 37) % 1200, 300 + (k * 11) % 600));
    ++k;
  }
}
BENCHMARK(BM_IsoBarFaceHitTest)->Unit(benchmark::kMicrosecond);
// The application's histogram X scale: the trial window from 50 ms before to
// 200 ms after the event, whatever range the layout hands it.
class HistogramXScale : public WKGDecimalScale {
 public:
  void SetMinimum(double) override { WKGDecimalScale::SetMinimum(-50); }
  void SetMaximum(double) override { WKGDecimalScale::SetMaximum(200); }
};

// The histogram as the application builds it: a compound display with a bar
// display on the left axis, a decimal scale on the left, a histogram X scale
// at the bottom, grid lines on both, a chart title and two axis titles.
struct Histogram {
  Histogram(int w, int h, int bins) : surface(w, h) {
    auto* title = new WKGraphTitle;
    title->SetText("Unit 3, channel 12", 0);
    title->SetRect(RECT{0, 0, w, 24});
    chart.AddComponent(title);
    cd = new WKGCompoundDisplay;
    cd->SetRect(RECT{0, 24, w, h});
    chart.AddComponent(cd);
    auto* d = new WKGraphDisplay;
    d->SetGraphType(WKG_GT_VBAR);
    d->SetAxisType(WKG_AX_CLASSIC);
    d->m_style.m_nOptions |= WKG_OPT_NO_AXES;
    cd->SetLeftDisplay(d);
    cd->SetLeftScale(new WKGDecimalScale);
    cd->SetBottomScale(new HistogramXScale);
    cd->SetBottomGridLines(new WKGGridLines);
    cd->SetLeftGridLines(new WKGGridLines);
    auto label = [](const char* text) {
      auto* l = new WKGraphLabel;
      l->SetText(text);
      return l;
    };
    cd->GetLeftAxis()->SetTitle(label("Spikes"));
    cd->GetBottomAxis()->SetTitle(label("Time (ms)"));
    for (int i = 0; i < bins; ++i) chart.SetValue(i, 0, 5 + (i * 7919 % 23) + (i > bins / 4 && i < bins / 2 ? 20 : 0));
  }
  Surface surface;
  WKGraph chart;
  WKGCompoundDisplay* cd;
};

static void BM_HistogramShape(benchmark::State& state) {
  int w = (int)state.range(0), h = (int)state.range(1), bins = (int)state.range(2);
  Histogram hist(w, h, bins);
  for (auto _ : state) hist.surface.Draw(hist.chart);
  state.counters["labels"] =
      hist.cd->GetLeftAxis()->GetScale()->GetLabelCount() + hist.cd->GetBottomAxis()->GetScale()->GetLabelCount();
}

// Plain Cairo and Pango drawing what the histogram shows: a white page, one
// filled and outlined rectangle per bin, the grid lines, the frame, the tick
// labels and the three titles.
static void BM_HistogramPlainCairo(benchmark::State& state) {
  int w = (int)state.range(0), h = (int)state.range(1), bins = (int)state.range(2);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Arial 10");
  pango_layout_set_font_description(layout, font);
  double L = 40, T = 30, R = w - 10, B = h - 40;
  int ticks = std::max(2, (int)((B - T) / 40)), xticks = std::max(2, (int)((R - L) / 40));
  std::vector<std::string> texts;
  for (int i = 0; i <= ticks + xticks; ++i) texts.push_back(std::to_string(i * 5));
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    double bw = (R - L) / bins;
    for (int i = 0; i < bins; ++i) {
      double v = 5 + (i * 7919 % 23) + (i > bins / 4 && i < bins / 2 ? 20 : 0);
      double top = B - v / 50 * (B - T);
      cairo_rectangle(cr, std::floor(L + i * bw) + 0.5, std::floor(top) + 0.5, std::max(1.0, std::floor(bw / 1.1)),
                      std::floor(B - top));
      cairo_set_source_rgb(cr, 1, 0, 0);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0, 0.5, 0.5);
    for (int k = 0; k <= ticks; ++k) {
      double y = std::floor(B - k * (B - T) / ticks) + 0.5;
      cairo_move_to(cr, L, y);
      cairo_line_to(cr, R, y);
    }
    for (int k = 0; k <= xticks; ++k) {
      double x = std::floor(L + k * (R - L) / xticks) + 0.5;
      cairo_move_to(cr, x, T);
      cairo_line_to(cr, x, B);
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, L + 0.5, T + 0.5, R - L, B - T);
    cairo_stroke(cr);
    for (int k = 0; k < (int)texts.size(); ++k) {
      pango_layout_set_text(layout, texts[k].c_str(), -1);
      if (k <= ticks) cairo_move_to(cr, 4, B - k * (B - T) / ticks - 7);
      else cairo_move_to(cr, L + (k - ticks - 1) * (R - L) / xticks, B + 4);
      pango_cairo_show_layout(cr, layout);
    }
    for (const char* t : {"Unit 3, channel 12", "Time (ms)"}) {
      pango_layout_set_text(layout, t, -1);
      cairo_move_to(cr, w / 2 - 40, t[0] == 'U' ? 4 : h - 18);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_save(cr);
    cairo_move_to(cr, 2, h / 2 + 20);
    cairo_rotate(cr, -M_PI / 2);
    pango_layout_set_text(layout, "Spikes", -1);
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    pango_cairo_update_layout(cr, layout);
    cairo_surface_flush(s);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

#define HISTOGRAM_SIZES           \
  ->Args({400, 400, 50})          \
      ->Args({400, 400, 500})     \
      ->Args({400, 400, 2000})    \
      ->Args({400, 400, 10000})   \
      ->Args({1920, 1080, 50})    \
      ->Args({1920, 1080, 500})   \
      ->Args({1920, 1080, 2000})  \
      ->Args({1920, 1080, 10000}) \
      ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_HistogramShape) HISTOGRAM_SIZES;
BENCHMARK(BM_HistogramPlainCairo) HISTOGRAM_SIZES;

// A pie of 500 slices, each labelled with its value and percentage.
static void BM_Pie500WithLabels(benchmark::State& state) {
  Surface s(1200, 900);
  WKGraph chart;
  AddDisplay(chart, WKG_GT_PIE, WKG_AX_AUTOMATIC, 1200, 900);
  for (int i = 0; i < 500; ++i) chart.SetValue(i, 0, 1 + (i * 37 % 19));
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_Pie500WithLabels)->Unit(benchmark::kMillisecond);

// 2,000 category labels along the X axis of a bar display (placed with
// overlap avoidance) and 2,000 labels pushed aside in a label block.
static void BM_Labels2000(benchmark::State& state) {
  Surface s(1920, 1080);
  WKGraph chart;
  auto* d = AddDisplay(chart, WKG_GT_VBAR, WKG_AX_CLASSIC, 1920, 1080);
  d->m_style.m_nOptions |= WKG_OPT_PUSH_H;
  for (int i = 0; i < 2000; ++i) {
    chart.SetValue(i, 0, 1 + i % 13);
    CString t;
    t.Format("bin %d", i);
    chart.SetDataAnnotation(i, 0, t);
  }
  chart.SetRecordHitAreas(0);
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_Labels2000)->Unit(benchmark::kMillisecond);

// 100,000 (x, y) pairs as an XY scatter plot, with and without hit areas.
static void BM_Scatter100000(benchmark::State& state) {
  Surface s(1920, 1080);
  WKGraph chart;
  AddDisplay(chart, WKG_GT_XYSCATTERG, WKG_AX_AUTOMATIC, 1920, 1080);
  for (int i = 0; i < 100000; ++i) {
    chart.SetValue(i, 0, std::sin(i * 0.001) * 100 + (i % 97));
    chart.SetValue(i, 1, std::cos(i * 0.0013) * 50 + (i % 89));
  }
  chart.SetRecordHitAreas((int)state.range(0));
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_Scatter100000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A compound line display of seven values whose rectangle is 1e8 pixels
// tall (a program's rectangle or a damaged archive), drawn on a 400 x 300
// canvas: labels, ticks and grid lines only where its axes cross the
// canvas.  The target is under 50 ms.
static void BM_CompoundDisplayFarTallerThanTheCanvas(benchmark::State& state) {
  Surface s(400, 300);
  WKGraph chart;
  RECT r{0, 0, 300, 100000000};
  chart.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 1, 0, 0x100, WKG_GT_LINE << 16, 0x01 << 24);
  for (int i = 0; i < 7; ++i) chart.SetValue(i, 0, 3 + i * i);
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_CompoundDisplayFarTallerThanTheCanvas)->Unit(benchmark::kMillisecond);

// Plain Cairo drawing what the scatter shows: each point joined to the last
// by a line, then its star filled and outlined over it.
static void BM_ScatterPlainCairo(benchmark::State& state) {
  PlainCanvas c(1920, 1080);
  static const int star[11][2] = {{0, -8}, {3, -3}, {8, -2},  {4, 1},   {3, 8}, {0, 4},
                                  {-3, 8}, {-4, 1}, {-8, -2}, {-3, -3}, {0, -8}};
  std::vector<std::pair<double, double>> pts;
  for (int i = 0; i < 100000; ++i) {
    double x = std::sin(i * 0.001) * 100 + (i % 97), y = std::cos(i * 0.0013) * 50 + (i % 89);
    pts.push_back({std::floor(40 + (x + 100) * 1860 / 300), std::floor(1040 - (y + 50) * 1000 / 190)});
  }
  for (auto _ : state) {
    c.Clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      auto [x, y] = pts[i];
      if (i) {
        cairo_move_to(c.cr, pts[i - 1].first + 0.5, pts[i - 1].second + 0.5);
        cairo_line_to(c.cr, x + 0.5, y + 0.5);
        cairo_set_source_rgb(c.cr, 1, 0, 0);
        cairo_stroke(c.cr);
      }
      cairo_move_to(c.cr, x + star[0][0], y + star[0][1]);
      for (int k = 1; k < 11; ++k) cairo_line_to(c.cr, x + star[k][0], y + star[k][1]);
      cairo_set_source_rgb(c.cr, 1, 0, 0);
      cairo_fill_preserve(c.cr);
      cairo_set_source_rgb(c.cr, 0, 0, 0);
      cairo_stroke(c.cr);
    }
    cairo_surface_flush(c.surface);
  }
}
BENCHMARK(BM_ScatterPlainCairo)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
