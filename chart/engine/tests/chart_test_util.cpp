/*
 * Gives chart tests an off-screen 32-bit bitmap to draw into, reads single pixels back from it,
 * and compares a finished surface with a stored picture. The bitmap stays selected in the memory
 * context from constructor to destructor, so drawing and pixel reads work on the same pixels.
 */
#include "chart_test_util.h"

#include <platform/testing/language.h>
#include <platform/testing/picture.h>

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
  // Detaching first leaves this destructor as the one that deletes the context. The old object
  // goes back in because a bitmap still selected in a context cannot be deleted.
  HDC mem = dc.Detach();
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::DeleteObject(bitmap);
}

COLORREF ChartCanvas::At(int x, int y) const {
  cairo_surface_t* s = Surface();
  cairo_surface_flush(s);
  // The stride counts bytes, so the row is added before the cast to pixels.
  uint32_t p =
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s))[x];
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
  // The picture is also left in the build tree for a look, match or not.
  const std::string dir = quilex::testing::OutputDir(CHART_OUT_DIR);
  std::filesystem::create_directories(dir);
  cairo_surface_flush(surface);
  cairo_surface_write_to_png(surface, (dir + "/" + name + ".png").c_str());
  return quilex::testing::MatchesReference(surface, std::string(CHART_REF_DIR) + "/" + name + ".png",
                                           quilex::testing::Tolerance{tolerance, maxBadPixels});
}
