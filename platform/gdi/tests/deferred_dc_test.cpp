// Deferred surface DCs: the surface is made ready only when pixels are drawn
// or read, never for measuring.
#include <gtest/gtest.h>

#include "pixel_support.h"

#include <functional>
#include <string>
#include <vector>

using gditest::Canvas;

namespace {

struct Deferred {
  explicit Deferred(COLORREF fill) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
    dc = quilex::CreateDeferredDCForSurface(surface, POINT{0, 0}, SIZE{40, 30}, nullptr, [this, fill] {
      ++prepared;
      // what the owner puts on the surface when it is needed
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, GetRValue(fill) / 255.0, GetGValue(fill) / 255.0, GetBValue(fill) / 255.0);
      cairo_paint(cr);
      cairo_destroy(cr);
    });
  }
  ~Deferred() {
    DeleteDC(dc);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  HDC dc = nullptr;
  int prepared = 0;
};

TEST(GdiDeferredDc, MeasuringLeavesTheSurfaceAloneAndPixelsMakeItReadyOnce) {
  struct Case {
    const char* what;
    std::function<void(HDC)> use;
    bool needsPixels;
  };
  const Case cases[] = {
      {"text extent and metrics",
       [](HDC dc) {
         SIZE s{};
         TEXTMETRIC tm{};
         GetTextExtentPoint32(dc, "Sorvane", 7, &s);
         GetTextMetrics(dc, &tm);
         RECT r{0, 0, 100, 0};
         DrawText(dc, "two\nlines", -1, &r, DT_CALCRECT);
       },
       false},
      {"attributes, objects and device caps",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
         SetTextColor(dc, RGB(1, 2, 3));
         SetMapMode(dc, MM_LOMETRIC);
         GetDeviceCaps(dc, LOGPIXELSX);
         IntersectClipRect(dc, 0, 0, 10, 10);
         HDC mem = CreateCompatibleDC(dc);
         HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
         DeleteObject(bm);
         DeleteDC(mem);
       },
       false},
      {"GetPixel", [](HDC dc) { GetPixel(dc, 1, 1); }, true},
      {"FillRect",
       [](HDC dc) {
         RECT r{0, 0, 3, 3};
         FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
       },
       true},
      {"PatBlt", [](HDC dc) { PatBlt(dc, 0, 0, 5, 5, DSTINVERT); }, true},
      {"TextOut", [](HDC dc) { TextOut(dc, 0, 0, "x", 1); }, true},
      {"LineTo", [](HDC dc) { LineTo(dc, 9, 9); }, true},
      {"GetDCSurface", [](HDC dc) { quilex::GetDCSurface(dc); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Deferred d(RGB(0, 128, 255));
    ASSERT_NE(d.dc, nullptr);
    c.use(d.dc);
    EXPECT_EQ(d.prepared, c.needsPixels ? 1 : 0);
    c.use(d.dc);
    quilex::GetDCSurface(d.dc);
    EXPECT_EQ(d.prepared, 1);  // once, whatever comes after
  }
}

TEST(GdiDeferredDc, ABlitFromItReadsThePreparedPixels) {
  Deferred d(RGB(0, 128, 255));
  Canvas c(10, 10);
  ASSERT_TRUE(BitBlt(c.dc, 0, 0, 10, 10, d.dc, 5, 5, SRCCOPY));
  EXPECT_EQ(d.prepared, 1);
  EXPECT_EQ(c.At(9, 9), RGB(0, 128, 255));
  // drawing after the preparation lands on top of it
  Deferred e(RGB(255, 255, 255));
  RECT r{2, 2, 4, 4};
  FillRect(e.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(GetPixel(e.dc, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(e.dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(e.prepared, 1);
}

TEST(GdiDeferredDc, MeasuresAsAMemoryDcDoes) {
  Deferred d(RGB(0, 0, 0));
  HDC mem = CreateCompatibleDC(nullptr);
  HFONT font = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  for (HDC dc : {d.dc, mem}) SelectObject(dc, font);
  for (const std::string& s : {std::string("Tuning curve"), std::string("\xc2\xb5V peak"), std::string("")}) {
    SIZE a{}, b{};
    GetTextExtentPoint32(d.dc, s.c_str(), (int)s.size(), &a);
    GetTextExtentPoint32(mem, s.c_str(), (int)s.size(), &b);
    EXPECT_EQ(a.cx, b.cx) << s;
    EXPECT_EQ(a.cy, b.cy) << s;
  }
  TEXTMETRIC ta{}, tb{};
  GetTextMetrics(d.dc, &ta);
  GetTextMetrics(mem, &tb);
  EXPECT_EQ(ta.tmHeight, tb.tmHeight);
  EXPECT_EQ(ta.tmAveCharWidth, tb.tmAveCharWidth);
  EXPECT_EQ(d.prepared, 0);
  DeleteDC(mem);
  DeleteObject(font);
}

}  // namespace

namespace {
// A synced DC on a 40 x 30 surface with its origin at (5, 4) and a visible
// region; it counts its syncs and records what it reports drawn.
struct Synced {
  Synced() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
    HRGN visible = CreateRectRgn(0, 0, 20, 20);
    dc = quilex::CreateSyncedDCForSurface(
        surface, POINT{5, 4}, SIZE{30, 24}, visible, [this] { ++syncs; },
        [this](const RECT& r) { drawn.push_back(r); });
    DeleteObject(visible);
  }
  ~Synced() {
    DeleteDC(dc);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  HDC dc = nullptr;
  int syncs = 0;
  std::vector<RECT> drawn;
  bool Drawn(size_t i, RECT r) const { return i < drawn.size() && EqualRect(&drawn[i], &r); }
};
}  // namespace

// Each read and each drawing syncs first, measuring never; each drawing
// reports the surface rectangle it may have changed, inside the clip.
TEST(GdiSyncedDc, EachPixelAccessSyncsAndEachDrawingReportsItsRectangle) {
  Synced s;
  SIZE size{};
  GetTextExtentPoint32(s.dc, "Sorvane", 7, &size);
  EXPECT_EQ(s.syncs, 0);
  GetPixel(s.dc, 2, 2);
  EXPECT_EQ(s.syncs, 1);
  EXPECT_TRUE(s.drawn.empty());  // reading draws nothing
  PatBlt(s.dc, 3, 2, 6, 4, DSTINVERT);
  EXPECT_EQ(s.syncs, 2);
  EXPECT_EQ(s.drawn.size(), 1u);
  EXPECT_TRUE(s.Drawn(0, RECT{8, 6, 14, 10}));  // device (3,2)-(9,6) on the surface
  PatBlt(s.dc, 15, 15, 30, 30, DSTINVERT);      // cut by the visible region
  EXPECT_TRUE(s.Drawn(1, RECT{20, 19, 25, 24}));
  RECT all{0, 0, 30, 24};
  FillRect(s.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));  // the whole clip
  EXPECT_TRUE(s.Drawn(2, RECT{5, 4, 25, 24}));
  EXPECT_GE(s.syncs, 3);
  // Other drawing reports the box it may have changed, not the whole clip:
  // a fill, a line, an outlined rectangle and a shape of the general path.
  RECT small{2, 3, 6, 5};
  FillRect(s.dc, &small, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(s.Drawn(3, RECT{7, 7, 11, 9}));
  MoveToEx(s.dc, 2, 2, nullptr);
  LineTo(s.dc, 9, 2);
  EXPECT_TRUE(s.Drawn(4, RECT{7, 6, 15, 7}));
  Rectangle(s.dc, 3, 4, 8, 9);
  EXPECT_TRUE(s.Drawn(5, RECT{8, 8, 13, 13}));
  Ellipse(s.dc, 1, 1, 8, 6);
  ASSERT_EQ(s.drawn.size(), 7u);
  RECT shape = s.drawn[6], inside{6, 5, 12, 10}, merged;
  UnionRect(&merged, &shape, &inside);
  EXPECT_TRUE(EqualRect(&merged, &shape));  // it holds the ellipse
  EXPECT_LT(shape.right - shape.left, 20);  // and is no wider than the ellipse with the pen's margin
  // a blit from it reads: synced, nothing reported
  Canvas c(10, 10);
  const size_t before = s.drawn.size();
  BitBlt(c.dc, 0, 0, 10, 10, s.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(s.drawn.size(), before);
}
