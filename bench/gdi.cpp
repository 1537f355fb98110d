// Full repaint of a 1920x1080 window: 1,000 rectangles, 1,000 text runs,
// 1,000 lines and 1,000 polylines of 8 points, 500 blits of a 64x48 image,
// through the drawing layer (CDC on a window surface) and, as the limit, the
// same drawing in plain Cairo and Pango.  Argument: 0 = everything, 1 =
// rectangles, 2 = text, 3 = lines and polylines, 4 = blits (each family
// side by side with its plain Cairo counterpart).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <platform/gdi.h>

namespace {

// Builds one pseudo-random scene and times painting it by two routes, so that the two figures can
// be compared family by family. Both benchmarks read the same shared Scene, prepare fonts and the
// blit image before the timed loop, and then paint a white background, rectangles, text, lines and
// blits in that order on an RGB24 image surface. Does turns the benchmark's argument into one
// switch per family. The background is painted for every argument, so its cost is part of each
// figure.
constexpr int kW = 1920, kH = 1080, kRects = 1000, kTexts = 1000, kLines = 1000, kBlits = 500;
constexpr int kPolyPoints = 8, kBlitW = 64, kBlitH = 48;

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
  struct Line {
    POINT a, b;
    POINT poly[kPolyPoints];
    COLORREF color;
  };
  std::vector<Rect> rects;
  std::vector<Text> texts;
  std::vector<Line> lines;
  std::vector<POINT> blits;
  Scene() {
    // The fixed seed gives every run of the same build the same scene. All the loops below share
    // this generator, so an extra draw in one of them changes everything generated after it.
    std::mt19937 rng(42);
    // Blits always fit the surface: 1820 + 64 and 1020 + 48 stay inside 1920 x 1080. A rectangle
    // can be 160 wide, so one starting at 1820 reaches 1980 and is clipped at the right edge.
    std::uniform_int_distribution<int> x(0, kW - 100), y(0, kH - 60), w(4, 160), c(0, 255);
    for (int i = 0; i < kRects; ++i) {
      int l = x(rng), t = y(rng);
      rects.push_back({l, t, l + w(rng), t + w(rng) / 3 + 2, RGB(c(rng), c(rng), c(rng)), RGB(c(rng), c(rng), c(rng))});
    }
    for (int i = 0; i < kTexts; ++i) {
      // Halving keeps each channel at 127 or less, so the text is dark on the white background.
      Text tx{x(rng), y(rng), {}, RGB(c(rng) / 2, c(rng) / 2, c(rng) / 2)};
      std::snprintf(tx.s, sizeof tx.s, "Channel %d: %.2f Hz", i % 96, 0.37 * i);
      texts.push_back(tx);
    }
    std::uniform_int_distribution<int> step(-40, 40);
    for (int i = 0; i < kLines; ++i) {
      Line ln{{x(rng), y(rng)}, {x(rng), y(rng)}, {}, RGB(c(rng), c(rng), c(rng))};
      POINT p{x(rng), y(rng)};
      // Each point is stored before the walk moves on, so the polyline starts at the random p;
      // clamping keeps later points on the surface.
      for (POINT& q : ln.poly) {
        q = p;
        p.x = std::clamp<int>(p.x + step(rng), 0, kW - 1);
        p.y = std::clamp<int>(p.y + step(rng), 0, kH - 1);
      }
      lines.push_back(ln);
    }
    for (int i = 0; i < kBlits; ++i) blits.push_back({x(rng), y(rng)});
  }
};

// Argument 0 selects every family; argument 2, for example, is true for family 2 alone.
bool Does(const benchmark::State& state, int family) { return state.range(0) == 0 || state.range(0) == family; }

// Built on the first call and then shared, so both benchmarks draw identical data and repeated
// runs don't generate it again.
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
  // Parallel to sc.rects, like pens: entry i belongs to rectangle i, and linePens pairs with
  // sc.lines the same way.
  std::vector<CBrush*> brushes;
  for (const auto& r : sc.rects) {
    pens.push_back(new CPen(PS_SOLID, 1, r.line));
    brushes.push_back(new CBrush(r.fill));
  }
  CFont font;
  font.CreatePointFont(90, "Arial", &dc);
  std::vector<CPen*> linePens;
  for (const auto& ln : sc.lines) linePens.push_back(new CPen(PS_SOLID, 1, ln.color));
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap image;
  image.CreateCompatibleBitmap(&dc, kBlitW, kBlitH);
  CBitmap* oldImage = mem.SelectObject(&image);
  // Six bands of 11 pixels make 66, so the last one, starting at 55, is cut to 9 by the 64-pixel
  // bitmap.
  for (int i = 0; i < 6; ++i) mem.FillSolidRect(i * 11, 0, 11, kBlitH, RGB(40 * i, 255 - 40 * i, 128));
  const bool rects = Does(state, 1), texts = Does(state, 2), lines = Does(state, 3), blits = Does(state, 4);
  for (auto _ : state) {
    RECT all{0, 0, kW, kH};
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    // The switch sits in the loop condition, so a family that is off makes no iterations.
    for (size_t i = 0; rects && i < sc.rects.size(); ++i) {
      const auto& r = sc.rects[i];
      CPen* op = dc.SelectObject(pens[i]);
      CBrush* ob = dc.SelectObject(brushes[i]);
      dc.Rectangle(r.l, r.t, r.r, r.b);
      // Putting the old pen and brush back leaves none of the scene's own selected when they are
      // deleted after the loop.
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
    for (size_t i = 0; lines && i < sc.lines.size(); ++i) {
      const auto& ln = sc.lines[i];
      CPen* op = dc.SelectObject(linePens[i]);
      dc.MoveTo(ln.a);
      dc.LineTo(ln.b);
      dc.Polyline(ln.poly, kPolyPoints);
      dc.SelectObject(op);
    }
    for (size_t i = 0; blits && i < sc.blits.size(); ++i)
      dc.BitBlt(sc.blits[i].x, sc.blits[i].y, kBlitW, kBlitH, &mem, 0, 0, SRCCOPY);
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  // The bitmap has to leave the memory DC before either is destroyed, since GDI doesn't delete a
  // bitmap that is still selected.
  mem.SelectObject(oldImage);
  mem.DeleteDC();
  dc.DeleteDC();
  for (auto* p : linePens) delete p;
  for (auto* p : pens) delete p;
  for (auto* b : brushes) delete b;
  quilex::DeleteTempGdiObjects();
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RepaintThroughCDC)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_RepaintPlainCairo(benchmark::State& state) {
  const Scene& sc = TheScene();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(surface);
  // This applies to shapes; Cairo takes text antialiasing from the font options.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // The px suffix makes the size absolute. It matches the 90 tenths of a point in the CDC version
  // at 96 dpi: 9 * 96 / 72 = 12.
  PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans 12px");
  pango_layout_set_font_description(layout, desc);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kBlitW, kBlitH);
  {
    cairo_t* ic = cairo_create(image);
    for (int i = 0; i < 6; ++i) {
      cairo_set_source_rgb(ic, 40 * i / 255.0, (255 - 40 * i) / 255.0, 128 / 255.0);
      cairo_rectangle(ic, i * 11, 0, 11, kBlitH);
      cairo_fill(ic);
    }
    cairo_destroy(ic);
  }
  const bool rects = Does(state, 1), texts = Does(state, 2), lines = Does(state, 3), blits = Does(state, 4);
  auto rgb = [&](COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
  };
  for (auto _ : state) {
    // The source has to be set again because the previous pass leaves its last colour or the blit
    // image in place.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    for (size_t i = 0; rects && i < sc.rects.size(); ++i) {
      const auto& r = sc.rects[i];
      rgb(r.fill);
      // GDI's Rectangle leaves out the right and bottom edges. With l = 10 and r = 50 the fill
      // covers columns 10 to 48, and the outline, running from 10.5 to 49.5, covers columns 10 and
      // 49.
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
    for (size_t i = 0; lines && i < sc.lines.size(); ++i) {
      const auto& ln = sc.lines[i];
      rgb(ln.color);
      // The half-pixel offset puts a line of width 1 on pixel centres instead of on the border
      // between two pixels.
      cairo_move_to(cr, ln.a.x + 0.5, ln.a.y + 0.5);
      cairo_line_to(cr, ln.b.x + 0.5, ln.b.y + 0.5);
      cairo_stroke(cr);
      cairo_move_to(cr, ln.poly[0].x + 0.5, ln.poly[0].y + 0.5);
      for (int k = 1; k < kPolyPoints; ++k) cairo_line_to(cr, ln.poly[k].x + 0.5, ln.poly[k].y + 0.5);
      cairo_stroke(cr);
    }
    for (size_t i = 0; blits && i < sc.blits.size(); ++i) {
      // The offset places the image's top left corner at the blit position; without it the
      // rectangle would sample the image as if it lay at the surface's origin.
      cairo_set_source_surface(cr, image, sc.blits[i].x, sc.blits[i].y);
      cairo_rectangle(cr, sc.blits[i].x, sc.blits[i].y, kBlitW, kBlitH);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::ClobberMemory();
  }
  cairo_surface_destroy(image);
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RepaintPlainCairo)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
