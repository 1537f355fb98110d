// Regions on rectangle lists, scan conversion, and clipping with SaveDC/RestoreDC.
#include <gtest/gtest.h>

#include <vector>

#include "pixel_support.h"

using gditest::Canvas;

namespace {
std::vector<RECT> Rects(HRGN rgn) {
  DWORD n = GetRegionData(rgn, 0, nullptr);
  std::vector<char> buf(n);
  RGNDATA* d = reinterpret_cast<RGNDATA*>(buf.data());
  GetRegionData(rgn, n, d);
  const RECT* r = reinterpret_cast<const RECT*>(d->Buffer);
  return std::vector<RECT>(r, r + d->rdh.nCount);
}
bool Same(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
      return false;
  return true;
}
}  // namespace

TEST(GdiRegion, CombineOperationsGiveBandedRectangleLists) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int type;
    std::vector<RECT> rects;
  };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
      {RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_XOR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
      {RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
      {RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.type) << c.mode;
    EXPECT_TRUE(Same(Rects(r), c.rects)) << "mode " << c.mode;
  }
  // disjoint AND is empty; offset, box and hit test
  HRGN distant = CreateRectRgn(20, 20, 30, 30);
  EXPECT_EQ(CombineRgn(r, a, distant, RGN_AND), NULLREGION);
  CombineRgn(r, a, b, RGN_OR);
  EXPECT_EQ(OffsetRgn(r, 100, 50), COMPLEXREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.bottom, 65);
  EXPECT_TRUE(PtInRegion(r, 100, 50));
  EXPECT_FALSE(PtInRegion(r, 110, 50));  // right edge is outside
  EXPECT_FALSE(PtInRegion(r, 101, 63));  // in the box, not in the region
  EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);
  for (HRGN h : {a, b, r, distant}) DeleteObject(h);
}

TEST(GdiRegion, PolygonsAndEllipsesAreScanConvertedAtPixelCentres) {
  POINT sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  HRGN square = CreatePolygonRgn(sq, 4, ALTERNATE);
  EXPECT_TRUE(Same(Rects(square), {{0, 0, 10, 10}}));
  // a self-overlapping star: the centre is a hole only under ALTERNATE
  POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), win = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 20, 20));
  EXPECT_TRUE(PtInRegion(win, 20, 20));
  EXPECT_TRUE(PtInRegion(alt, 20, 5));
  // an ellipse is symmetric and inside its box
  HRGN e = CreateEllipticRgn(0, 0, 21, 11);
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 21);
  EXPECT_EQ(box.bottom, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 21; ++x) EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, 20 - x, 10 - y)) << x << "," << y;
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  for (HRGN h : {square, alt, win, e}) DeleteObject(h);
}

TEST(GdiRegion, FillFrameAndInvertRegionsOnACanvas) {
  Canvas c(20, 20);
  HRGN r = CreateRectRgn(2, 2, 12, 12);
  FrameRgn(c.dc, r, (HBRUSH)GetStockObject(BLACK_BRUSH), 2, 1);
  EXPECT_EQ(c.At(2, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(3, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 2), RGB(0, 0, 0));
  EXPECT_EQ(c.At(5, 3), RGB(255, 255, 255));
  InvertRgn(c.dc, r);
  EXPECT_EQ(c.At(2, 5), RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
  // FillRgn takes logical coordinates
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HRGN small = CreateRectRgn(10, 10, 12, 12);
  FillRgn(c.dc, small, red);
  EXPECT_EQ(c.At(15, 15), RGB(255, 0, 0));
  DeleteObject(red);
  DeleteObject(small);
  DeleteObject(r);
}

TEST(GdiClip, SaveAndRestoreNestClipRegions) {
  Canvas c(100, 100);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 100);
  IntersectClipRect(c.dc, 10, 10, 90, 90);
  int level1 = SaveDC(c.dc);
  EXPECT_EQ(level1, 1);
  ExcludeClipRect(c.dc, 40, 40, 60, 60);
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(c.dc, 50, 50));
  RECT hole{45, 45, 55, 55}, edge{85, 85, 95, 95};
  EXPECT_FALSE(RectVisible(c.dc, &hole));
  EXPECT_TRUE(RectVisible(c.dc, &edge));
  int level2 = SaveDC(c.dc);
  EXPECT_EQ(level2, 2);
  HRGN only = CreateRectRgn(0, 0, 20, 20);
  SelectClipRgn(c.dc, only);  // replaces the clip: device coordinates
  DeleteObject(only);
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box.right, 20);
  EXPECT_TRUE(PtVisible(c.dc, 5, 5));
  // drawing honours the innermost clip
  RECT all{0, 0, 100, 100};
  FillRect(c.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(30, 30), RGB(255, 255, 255));
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_FALSE(PtVisible(c.dc, 50, 50));
  EXPECT_FALSE(PtVisible(c.dc, 5, 5));
  FillRect(c.dc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
  EXPECT_EQ(c.At(30, 30), RGB(128, 128, 128));
  EXPECT_EQ(c.At(50, 50), RGB(255, 255, 255));
  // back to level 1 state in one step, from two levels deep
  SaveDC(c.dc);
  SelectClipRgn(c.dc, nullptr);
  SaveDC(c.dc);
  EXPECT_TRUE(RestoreDC(c.dc, level1));
  EXPECT_TRUE(PtVisible(c.dc, 50, 50));
  EXPECT_FALSE(PtVisible(c.dc, 5, 5));
  EXPECT_FALSE(RestoreDC(c.dc, 1));  // that level is gone
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  // GetClipRgn reports "no clip" after SelectClipRgn(NULL)
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.dc, got), 1);
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetClipRgn(c.dc, got), 0);
  DeleteObject(got);
}

TEST(GdiClip, ClipPathsAndTheVisibleRegionOfASurfaceDc) {
  // a DC on a caller's surface with a client offset and a visible region
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 50);
  HRGN vis = CreateRectRgn(0, 0, 20, 40);
  HDC dc = quilex::CreateDCForSurface(s, POINT{10, 5}, SIZE{30, 40}, vis);
  DeleteObject(vis);
  RECT all{-10, -10, 100, 100};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  auto px = [&](int x, int y) {
    cairo_surface_flush(s);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] &
           0xFFFFFF;
  };
  EXPECT_EQ(px(10, 5), 0xFFFFFFu);   // device (0,0)
  EXPECT_EQ(px(29, 44), 0xFFFFFFu);  // device (19,39)
  EXPECT_EQ(px(30, 5), 0u);          // outside the visible region
  EXPECT_EQ(px(9, 5), 0u);           // outside the client area
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  // a triangular clip path
  BeginPath(dc);
  POINT tri[3] = {{0, 0}, {20, 0}, {0, 20}};
  Polygon(dc, tri, 3);
  EndPath(dc);
  EXPECT_TRUE(SelectClipPath(dc, RGN_AND));
  FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(px(25, 20), 0xFFFFFFu);  // device (15,15): outside the path
  EXPECT_EQ(GetPixel(dc, 15, 15), CLR_INVALID);
  DeleteDC(dc);
  cairo_surface_destroy(s);
}

TEST(GdiRegion, PathsBecomeRegionsAndReadBack) {
  Canvas c(40, 40);
  BeginPath(c.dc);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 20, 0);
  LineTo(c.dc, 20, 10);
  LineTo(c.dc, 0, 10);
  CloseFigure(c.dc);
  EndPath(c.dc);
  POINT pts[8];
  BYTE types[8];
  EXPECT_EQ(GetPath(c.dc, nullptr, nullptr, 0), 4);
  EXPECT_EQ(GetPath(c.dc, pts, types, 8), 4);
  EXPECT_EQ(pts[2].x, 20);
  EXPECT_EQ(types[3] & 1, 1);  // closes the figure
  HRGN r = PathToRegion(c.dc);
  ASSERT_NE(r, nullptr);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(PathToRegion(c.dc), nullptr);  // the path was used up
  DeleteObject(r);
  // a round-rectangle region keeps its corners out
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 10));
  EXPECT_TRUE(PtInRegion(rr, 10, 10));
  DeleteObject(rr);
  // a null path is refused
  EXPECT_FALSE(StrokePath(c.dc));
  EXPECT_FALSE(SelectClipPath(c.dc, RGN_AND));
}

TEST(GdiClip, SurfaceDcsWithAnOriginMixAndCopyInPlace) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
  HDC dc = quilex::CreateDCForSurface(s, POINT{7, 3}, SIZE{20, 20}, nullptr);
  auto px = [&](int x, int y) {
    cairo_surface_flush(s);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x] &
           0xFFFFFF;
  };
  // XOR (pixel path) lands at the origin and stays inside the device extent
  SetROP2(dc, R2_XORPEN);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, -5, 0, nullptr);
  LineTo(dc, 30, 0);
  EXPECT_EQ(px(7, 3), 0xFFFFFFu);
  EXPECT_EQ(px(26, 3), 0xFFFFFFu);
  EXPECT_EQ(px(6, 3), 0u);
  EXPECT_EQ(px(27, 3), 0u);
  SetROP2(dc, R2_COPYPEN);
  // a ternary blit from a memory DC into the surface DC, then back out of it
  Canvas m(4, 4, RGB(0, 255, 0));
  BitBlt(dc, 2, 2, 4, 4, m.dc, 0, 0, SRCPAINT);
  EXPECT_EQ(px(9, 5), 0x00FF00u);
  Canvas back(4, 4);
  BitBlt(back.dc, 0, 0, 4, 4, dc, 1, -1, SRCCOPY);  // device (1,-1): row -1 is off the surface's DC
  EXPECT_EQ(back.At(1, 3), RGB(0, 255, 0));
  EXPECT_EQ(back.At(0, 1), RGB(255, 255, 255));  // the XOR line at device row 0
  DeleteDC(dc);
  cairo_surface_destroy(s);
}
