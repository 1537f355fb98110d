// Runs of masked stamps with lines drawn in one call give the pixels and the
// state of the MoveToEx, LineTo and MaskBlt calls they stand for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel_support.h"

using gditest::Canvas;

namespace {

// A 7 x 6 picture of two colours and a mask with holes, a gap row and a
// lone pixel.
struct Stamp {
  Stamp() : picture(9, 8, RGB(0, 0, 0)) {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 9; ++x) ::SetPixel(picture.dc, x, y, (x + y) % 3 ? RGB(200, 30, 30) : RGB(20, 20, 220));
    static const char* rows[6] = {"..###..", ".#####.", "##.#.##", ".......", "#######", "...#..."};
    std::vector<BYTE> bits(2 * 6, 0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x)
        if (rows[y][x] == '#') bits[(size_t)y * 2 + x / 8] |= (BYTE)(0x80 >> (x % 8));
    mask = ::CreateBitmap(7, 6, 1, 1, bits.data());
  }
  ~Stamp() { ::DeleteObject(mask); }
  Canvas picture;
  HBITMAP mask;
  RECT box{-3, -2, 4, 4};
  int sx = 1, sy = 2;  // the box's corner in the picture
};

struct Case {
  const char* name;
  int penStyle, penWidth;  // -1: no lines
  int clip;                // 0 none, 1 one rectangle, 2 two rectangles
  POINT viewport;
};

void Draw(HDC dc, const Stamp& s, const Case& c, bool run) {
  // places inside, overlapping, across every edge of the canvas and the
  // clip, and one far outside
  std::vector<POINT> at = {{10, 10}, {12, 11}, {12, 11}, {30, 5},  {1, 1},   {-2, 20}, {58, 38},
                           {40, 41}, {25, 20}, {26, 22}, {500, 9}, {33, -1}, {20, 30}, {21, 30}};
  std::vector<POINT> from(at.size());
  from[0] = at[0];
  for (size_t i = 1; i < at.size(); ++i) from[i] = at[i - 1];
  from[9] = at[9];  // a new line starts
  HRGN rgn = nullptr;
  if (c.clip == 1) rgn = ::CreateRectRgn(4, 3, 50, 35);
  if (c.clip == 2) {
    rgn = ::CreateRectRgn(4, 3, 30, 35);
    HRGN more = ::CreateRectRgn(35, 0, 60, 20);
    ::CombineRgn(rgn, rgn, more, RGN_OR);
    ::DeleteObject(more);
  }
  if (rgn) ::SelectClipRgn(dc, rgn);
  ::SetViewportOrgEx(dc, c.viewport.x, c.viewport.y, nullptr);
  HPEN pen = ::CreatePen(c.penStyle < 0 ? PS_SOLID : c.penStyle, c.penWidth, RGB(0, 128, 0));
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, 7, 7, nullptr);
  const POINT* lines = c.penStyle < 0 ? nullptr : from.data();
  if (run) {
    ASSERT_TRUE(::MaskedStampRun(dc, at.data(), lines, (int)at.size(), &s.box, s.picture.dc, s.sx, s.sy, s.mask));
  } else {
    for (size_t i = 0; i < at.size(); ++i) {
      if (lines) {
        ::MoveToEx(dc, from[i].x, from[i].y, nullptr);
        ::LineTo(dc, at[i].x, at[i].y);
      }
      ::MaskBlt(dc, at[i].x + s.box.left, at[i].y + s.box.top, 7, 6, s.picture.dc, s.sx, s.sy, s.mask, 0, 0,
                MAKEROP4(SRCCOPY, 0x00AA0029u));
    }
  }
  // the current position goes on from the run
  HPEN dashes = ::CreatePen(PS_DASHDOT, 1, RGB(90, 0, 90));
  ::SelectObject(dc, dashes);
  ::LineTo(dc, 3, 36);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::DeleteObject(dashes);
  ::SelectClipRgn(dc, nullptr);
  if (rgn) ::DeleteObject(rgn);
}

TEST(MaskedStampRun, DrawsAsTheCallsItStandsFor) {
  const Case cases[] = {
      {"solid lines", PS_SOLID, 0, 0, {0, 0}},
      {"solid lines, clipped", PS_SOLID, 1, 1, {0, 0}},
      {"moved viewport, clipped", PS_SOLID, 1, 1, {3, -2}},
      {"two clip rectangles", PS_SOLID, 0, 2, {0, 0}},
      {"dashed lines", PS_DASH, 0, 1, {0, 0}},
      {"wide lines", PS_SOLID, 3, 0, {0, 0}},
      {"null pen", PS_NULL, 0, 1, {0, 0}},
      {"stamps alone", -1, 0, 1, {0, 0}},
  };
  Stamp s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas run(60, 40), calls(60, 40);
    Draw(run.dc, s, c, true);
    Draw(calls.dc, s, c, false);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) differing += run.At(x, y) != calls.At(x, y);
    EXPECT_EQ(differing, 0);
    POINT a{}, b{};
    ::GetCurrentPositionEx(run.dc, &a);
    ::GetCurrentPositionEx(calls.dc, &b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    int painted = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) painted += run.At(x, y) == RGB(200, 30, 30);
    EXPECT_GT(painted, 20);
  }
}

}  // namespace
