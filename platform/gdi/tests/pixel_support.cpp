/*
 * Draws into a 32-bit bitmap held by a memory DC and reads the result back through the bitmap's
 * cairo surface, one pixel or the whole picture, so tests can compare exact colours.
 */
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
  // The first bitmap goes back in before the deletes, as GDI does not delete a bitmap still
  // selected into a DC.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

COLORREF Canvas::At(int x, int y) const {
  cairo_surface_t* s = Surface();
  uint32_t p =
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s))[x];
  // The surface holds red in bits 16 to 23, COLORREF in bits 0 to 7, so the channels are repacked.
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::string Canvas::Snapshot() const {
  cairo_surface_t* s = Surface();
  std::string out;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < width; ++x) {
      // Dropping the top byte keeps it from making equal colours differ.
      uint32_t p = row[x] & 0xFFFFFF;
      out.append(reinterpret_cast<const char*>(&p), 3);
    }
  }
  return out;
}

::testing::AssertionResult MatchesReference(cairo_surface_t* surface, const std::string& name, int tolerance,
                                            int maxBadPixels) {
  return quilex::testing::MatchesReference(surface, std::string(QUILEX_GDI_REF_DIR) + "/" + name + ".png",
                                           quilex::testing::Tolerance{tolerance, maxBadPixels});
}

}  // namespace gditest
