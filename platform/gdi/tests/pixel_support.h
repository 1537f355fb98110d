// Test helpers: memory canvases, pixel reads and reference-image comparison.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include <platform/gdi.h>
#include <platform/testing/picture.h>

namespace gditest {

// A memory DC with a colour bitmap of w x h, cleared to `bg`.
struct Canvas {
  Canvas(int w, int h, COLORREF bg = RGB(255, 255, 255));
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width, height;
  COLORREF At(int x, int y) const;  // raw pixel, no clipping
  cairo_surface_t* Surface() const { return quilex::GetBitmapSurface(bitmap); }
  std::string Snapshot() const;  // all pixels as bytes
};

// Compares `surface` with tests/ref/<name>.png.  A channel may differ by
// `tolerance`; at most `maxBadPixels` pixels may exceed it (the rule, the
// pictures a failure leaves and QUILEX_UPDATE_REFS: <platform/testing/picture.h>).
::testing::AssertionResult MatchesReference(cairo_surface_t* surface, const std::string& name, int tolerance = 0,
                                            int maxBadPixels = 0);

}  // namespace gditest
