// Full repaint of a 1920x1080 window: 1,000 rectangles and 1,000 text runs,
// through the drawing layer (CDC on a window surface) and, as the limit, the
// same drawing in plain Cairo and Pango.  Argument: 0 = both, 1 = rectangles
// only, 2 = text only (to see where the time goes).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <platform/gdi.h>

namespace {

constexpr int kW = 1920, kH = 1080, kRects = 1000, kTexts = 1000;

struct Scene {
  struct Rect {
    int l, t, r, b;
    COLORREF fill, line;
  };
  struct Text {
    int x, y;
    char s[32];
    COLORREF color;
  };
  std::vector<Rect> rects;
  std::vector<Text> texts;
  Scene() {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> x(0, kW - 100), y(0, kH - 60), w(4, 160), c(0, 255);
    for (int i = 0; i < kRects; ++i) {
      int l = x(rng), t = y(rng);
      rects.push_back({l, t, l + w(rng), t + w(rng) / 3 + 2, RGB(c(rng), c(rng), c(rng)), RGB(c(rng), c(rng), c(rng))});
    }
    for (int i = 0; i < kTexts; ++i) {
      Text tx{x(rng), y(rng), {}, RGB(c(rng) / 2, c(rng) / 2, c(rng) / 2)};
      std::snprintf(tx.s, sizeof tx.s, "Channel %d: %.2f Hz", i % 96, 0.37 * i);
      texts.push_back(tx);
    }
  }
};

const Scene& TheScene() {
  static Scene s;
  return s;
}

void BM_RepaintThroughCDC(benchmark::State& state) {
  const Scene& sc = TheScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  CDC dc;
  dc.Attach(quilex::CreateDCForSurface(surface, POINT{0, 0}, SIZE{kW, kH}, nullptr));
  // the pens and brushes a view would keep: one per colour of the scene
  std::vector<CPen*> pens;
  std::vector<CBrush*> brushes;
  for (const auto& r : sc.rects) {
    pens.push_back(new CPen(PS_SOLID, 1, r.line));
    brushes.push_back(new CBrush(r.fill));
  }
  CFont font;
  font.CreatePointFont(90, "Arial", &dc);
  const bool rects = state.range(0) != 2, texts = state.range(0) != 1;
  for (auto _ : state) {
    RECT all{0, 0, kW, kH};
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    for (size_t i = 0; rects && i < sc.rects.size(); ++i) {
      const auto& r = sc.rects[i];
      CPen* op = dc.SelectObject(pens[i]);
      CBrush* ob = dc.SelectObject(brushes[i]);
      dc.Rectangle(r.l, r.t, r.r, r.b);
      dc.SelectObject(op);
      dc.SelectObject(ob);
    }
    CFont* of = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    for (size_t i = 0; texts && i < sc.texts.size(); ++i) {
      const auto& t = sc.texts[i];
      dc.SetTextColor(t.color);
      dc.TextOut(t.x, t.y, t.s, (int)std::strlen(t.s));
    }
    dc.SelectObject(of);
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  dc.DeleteDC();
  for (auto* p : pens) delete p;
  for (auto* b : brushes) delete b;
  quilex::DeleteTempGdiObjects();
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RepaintThroughCDC)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RepaintPlainCairo(benchmark::State& state) {
  const Scene& sc = TheScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans 12px");
  pango_layout_set_font_description(layout, desc);
  const bool rects = state.range(0) != 2, texts = state.range(0) != 1;
  auto rgb = [&](COLORREF c) { cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0); };
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    for (size_t i = 0; rects && i < sc.rects.size(); ++i) {
      const auto& r = sc.rects[i];
      rgb(r.fill);
      cairo_rectangle(cr, r.l, r.t, r.r - r.l - 1, r.b - r.t - 1);
      cairo_fill(cr);
      rgb(r.line);
      cairo_rectangle(cr, r.l + 0.5, r.t + 0.5, r.r - r.l - 1, r.b - r.t - 1);
      cairo_stroke(cr);
    }
    for (size_t i = 0; texts && i < sc.texts.size(); ++i) {
      const auto& t = sc.texts[i];
      rgb(t.color);
      pango_layout_set_text(layout, t.s, -1);
      cairo_move_to(cr, t.x, t.y);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RepaintPlainCairo)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
