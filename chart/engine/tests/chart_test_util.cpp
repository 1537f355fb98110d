#include "chart_test_util.h"

#include <cstdlib>
#include <filesystem>

ChartCanvas::ChartCanvas(int w, int h) : width(w), height(h) {
  HDC mem = ::CreateCompatibleDC(nullptr);
  dc.Attach(mem);
  bitmap = ::CreateBitmap(w, h, 1, 32, nullptr);
  old = ::SelectObject(mem, bitmap);
  RECT r{0, 0, w, h};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(mem, &r, white);
  ::DeleteObject(white);
}

ChartCanvas::~ChartCanvas() {
  HDC mem = dc.Detach();
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(bitmap);
}

COLORREF ChartCanvas::At(int x, int y) const {
  cairo_surface_t* s = Surface();
  cairo_surface_flush(s);
  uint32_t p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void ChartCanvas::Draw(WKGraph& chart) {
  chart.m_rcFixed = RECT{0, 0, width, height};
  chart.m_bFixedRect = 1;
  chart.SetBuffered(0);
  chart.Draw(&dc, nullptr);
}

::testing::AssertionResult MatchesChartReference(cairo_surface_t* surface, const std::string& name, int tolerance,
                                                 int maxBadPixels) {
  namespace fs = std::filesystem;
  std::string ref = std::string(CHART_REF_DIR) + "/" + name + ".png";
  std::string outDir = CHART_OUT_DIR;
  fs::create_directories(outDir);
  std::string actualPath = outDir + "/" + name + ".png";
  cairo_surface_flush(surface);
  cairo_surface_write_to_png(surface, actualPath.c_str());
  if (!fs::exists(ref)) {
    const char* update = std::getenv("QUILEX_UPDATE_REFS");
    if (update && std::string(update) == "1") {
      cairo_surface_write_to_png(surface, ref.c_str());
      return ::testing::AssertionSuccess() << "created " << ref;
    }
    return ::testing::AssertionFailure() << "no reference " << ref << "; actual written to " << actualPath;
  }
  cairo_surface_t* exp = cairo_image_surface_create_from_png(ref.c_str());
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  bool sizeOk = cairo_surface_status(exp) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(exp) == w &&
                cairo_image_surface_get_height(exp) == h;
  int bad = 0, worst = 0;
  if (sizeOk) {
    for (int y = 0; y < h; ++y) {
      const uint32_t* a =
          reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + (size_t)y * cairo_image_surface_get_stride(surface));
      const uint32_t* e =
          reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(exp) + (size_t)y * cairo_image_surface_get_stride(exp));
      for (int x = 0; x < w; ++x) {
        int d = 0;
        for (int sh = 0; sh < 24; sh += 8) d = std::max(d, std::abs((int)((a[x] >> sh) & 0xFF) - (int)((e[x] >> sh) & 0xFF)));
        worst = std::max(worst, d);
        if (d > tolerance) ++bad;
      }
    }
  }
  cairo_surface_destroy(exp);
  if (sizeOk && bad <= maxBadPixels) return ::testing::AssertionSuccess();
  if (!sizeOk) return ::testing::AssertionFailure() << name << ": size differs; actual written to " << actualPath;
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ (worst " << worst << "); actual at "
                                       << actualPath;
}
