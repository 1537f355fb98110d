#include <gtest/gtest.h>

#include "pixel_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gditest {

Canvas::Canvas(int w, int h, COLORREF bg) : width(w), height(h) {
  dc = CreateCompatibleDC(nullptr);
  bitmap = CreateBitmap(w, h, 1, 32, nullptr);
  old = SelectObject(dc, bitmap);
  HBRUSH b = CreateSolidBrush(bg);
  RECT r{0, 0, w, h};
  FillRect(dc, &r, b);
  DeleteObject(b);
}

Canvas::~Canvas() {
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

COLORREF Canvas::At(int x, int y) const {
  cairo_surface_t* s = Surface();
  uint32_t p = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s))[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::string Canvas::Snapshot() const {
  cairo_surface_t* s = Surface();
  std::string out;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x] & 0xFFFFFF;
      out.append(reinterpret_cast<const char*>(&p), 3);
    }
  }
  return out;
}

::testing::AssertionResult MatchesReference(cairo_surface_t* surface, const std::string& name, int tolerance,
                                            int maxBadPixels) {
  namespace fs = std::filesystem;
  std::string ref = std::string(QUILEX_GDI_REF_DIR) + "/" + name + ".png";
  std::string outDir = QUILEX_GDI_OUT_DIR;
  fs::create_directories(outDir);
  std::string actualPath = outDir + "/" + name + ".png";
  cairo_surface_flush(surface);
  if (!fs::exists(ref)) {
    const char* update = std::getenv("QUILEX_UPDATE_REFS");
    if (update && std::string(update) == "1") {
      cairo_surface_write_to_png(surface, ref.c_str());
      return ::testing::AssertionSuccess() << "created " << ref;
    }
    cairo_surface_write_to_png(surface, actualPath.c_str());
    return ::testing::AssertionFailure() << "no reference " << ref << "; actual written to " << actualPath;
  }
  cairo_surface_t* exp = cairo_image_surface_create_from_png(ref.c_str());
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  bool sizeOk = cairo_surface_status(exp) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(exp) == w &&
                cairo_image_surface_get_height(exp) == h;
  int bad = 0, worst = 0, firstX = -1, firstY = -1;
  if (sizeOk) {
    cairo_surface_flush(exp);
    for (int y = 0; y < h; ++y) {
      const uint32_t* a = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + (size_t)y * cairo_image_surface_get_stride(surface));
      const uint32_t* e = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(exp) + (size_t)y * cairo_image_surface_get_stride(exp));
      for (int x = 0; x < w; ++x) {
        int d = 0;
        for (int sh = 0; sh < 24; sh += 8) d = std::max(d, std::abs((int)((a[x] >> sh) & 0xFF) - (int)((e[x] >> sh) & 0xFF)));
        worst = std::max(worst, d);
        if (d > tolerance) {
          if (bad == 0) firstX = x, firstY = y;
          ++bad;
        }
      }
    }
  }
  if (sizeOk && bad <= maxBadPixels) {
    cairo_surface_destroy(exp);
    return ::testing::AssertionSuccess();
  }
  cairo_surface_write_to_png(surface, actualPath.c_str());
  std::error_code ec;
  fs::copy_file(ref, outDir + "/" + name + ".expected.png", fs::copy_options::overwrite_existing, ec);
  cairo_surface_destroy(exp);
  if (!sizeOk) return ::testing::AssertionFailure() << name << ": size differs; actual written to " << actualPath;
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ (worst channel difference " << worst
                                       << ", first at " << firstX << "," << firstY << "); actual written to "
                                       << actualPath;
}

}  // namespace gditest
