// FillRect of 1,000 solid rectangles (a view's backgrounds, cells and bars)
// on a 1920x1080 window image through the drawing layer, beside plain Cairo
// filling the same rectangles.  Argument 1 fills through a rectangular clip
// smaller than the window.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <random>
#include <vector>

#include <platform/gdi.h>
#include <platform/gdisurface.h>

namespace {

constexpr int kW = 1920, kH = 1080, kRects = 1000;

struct Fill {
  RECT r;
  COLORREF color;
};

// Built on the first call from a fixed seed, then shared, so both benchmarks fill the same
// rectangles in the same order.
const std::vector<Fill>& Fills() {
  static std::vector<Fill> fills = [] {
    std::vector<Fill> v;
    std::mt19937 rng(7);
    // The left edge reaches 1820 and the width 160, so a rectangle may end at 1980, past the right
    // edge; the lowest bottom is 1020 + 160 / 3 + 2 = 1075, inside the image.
    std::uniform_int_distribution<int> x(0, kW - 100), y(0, kH - 60), w(4, 160), c(0, 255);
    for (int i = 0; i < kRects; ++i) {
      int l = x(rng), t = y(rng);
      v.push_back({RECT{l, t, l + w(rng), t + w(rng) / 3 + 2}, RGB(c(rng), c(rng), c(rng))});
    }
    return v;
  }();
  return fills;
}

void BM_FillRectThroughDC(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  HDC dc = quilex::CreateDCForSurface(surface, POINT{0, 0}, SIZE{kW, kH}, nullptr);
  if (state.range(0)) IntersectClipRect(dc, 100, 50, kW - 100, kH - 50);
  std::vector<HBRUSH> brushes;
  // One brush per rectangle, at the same index, made before the loop so that its creation is not
  // timed.
  for (const Fill& f : Fills()) brushes.push_back(CreateSolidBrush(f.color));
  for (auto _ : state)
    for (size_t i = 0; i < Fills().size(); ++i) FillRect(dc, &Fills()[i].r, brushes[i]);
  for (HBRUSH b : brushes) DeleteObject(b);
  DeleteDC(dc);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_FillRectThroughDC)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FillRectPlainCairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (state.range(0)) {
    // Cairo takes a width and height, not edges: 100 + 1720 = 1820 and 50 + 980 = 1030, the same
    // clip as IntersectClipRect gets above.
    cairo_rectangle(cr, 100, 50, kW - 200, kH - 100);
    cairo_clip(cr);
  }
  for (auto _ : state)
    for (const Fill& f : Fills()) {
      // Scales each channel from 0..255 to Cairo's 0..1; unlike the brushes, this is timed.
      cairo_set_source_rgb(cr, GetRValue(f.color) / 255.0, GetGValue(f.color) / 255.0, GetBValue(f.color) / 255.0);
      cairo_rectangle(cr, f.r.left, f.r.top, f.r.right - f.r.left, f.r.bottom - f.r.top);
      // Filling also clears the path, so the next rectangle starts a new one.
      cairo_fill(cr);
    }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_FillRectPlainCairo)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
