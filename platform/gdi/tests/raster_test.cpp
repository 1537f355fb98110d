// Raster operations: mixes (SetROP2), ternary codes, inversion, monochrome
// conversion, blits and DIB transfers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "pixel_support.h"

namespace quilex {
// Takes no DC, so the setting is not tied to one canvas: a test that turns it off has to turn it
// on again before it ends.
void SetDirectDrawing(bool on);
}

using gditest::Canvas;

namespace {

// A busy picture to draw feedback over.
void Scene(HDC dc) {
  // Each rectangle is 40 x 30 and starts 12 right and 7 below the last, so they overlap. For i = 7
  // the channels are 210, 45 and 539 & 0xFF = 27, all within a byte.
  for (int i = 0; i < 8; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(30 * i, 255 - 30 * i, (i * 77) & 0xFF));
    RECT r{i * 12, i * 7, i * 12 + 40, i * 7 + 30};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
}

// Writes px along row y from x = 0. The canvas must be at least px.size() wide for all of them to
// land.
void FillPixels(HDC dc, const std::vector<COLORREF>& px, int y) {
  for (size_t i = 0; i < px.size(); ++i) SetPixel(dc, (int)i, y, px[i]);
}

// Keeps the three colour channels, so that a pixel can be compared with the masked result of a
// bitwise formula.
uint32_t Bits(COLORREF c) { return c & 0xFFFFFF; }

}  // namespace

// Each case is its own inverse, such as (d ^ p) ^ p = d, so it is run twice on one canvas. Pixels
// hit more than once in a single run, where lines cross, come back as well because the order of
// the inversions does not matter.
TEST(GdiRaster, XorDrawingTwiceRestoresThePicture) {
  Canvas c(120, 90);
  Scene(c.dc);
  const std::string before = c.Snapshot();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN dashed = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  // Without a brush, Rectangle and Ellipse in the first case touch just their outlines.
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  RECT inv{5, 5, 70, 40};
  std::vector<std::function<void()>> draws = {
      [&] {
        SetROP2(c.dc, R2_XORPEN);
        SelectObject(c.dc, pen);
        MoveToEx(c.dc, 0, 0, nullptr);
        LineTo(c.dc, 119, 89);
        Rectangle(c.dc, 10, 10, 100, 70);
        Ellipse(c.dc, 20, 5, 90, 80);
      },
      [&] {
        // This mix gives ~(p ^ d). A white pen yields ~(0xFF ^ d) = d and leaves the picture
        // alone, while black yields ~d. The black brush of the polygon is therefore what makes the
        // visible change that the loop below expects.
        SetROP2(c.dc, R2_NOTXORPEN);
        SelectObject(c.dc, dashed);
        SetBkMode(c.dc, TRANSPARENT);
        MoveToEx(c.dc, 3, 80, nullptr);
        LineTo(c.dc, 110, 3);
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        POINT tri[3] = {{60, 10}, {110, 80}, {10, 80}};
        Polygon(c.dc, tri, 3);
        SelectObject(c.dc, GetStockObject(NULL_BRUSH));
      },
      [&] { InvertRect(c.dc, &inv); },
      [&] { DrawFocusRect(c.dc, &inv); },
      [&] {
        SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
        // The two areas overlap from (30, 20) to (60, 60). There a pixel becomes ~(d ^ p), and the
        // second run turns it back into d, since both steps are plain XORs with a constant.
        PatBlt(c.dc, 30, 20, 50, 40, PATINVERT);
        PatBlt(c.dc, 0, 0, 60, 60, DSTINVERT);
      },
  };
  // The first run must change the picture, or a case that draws nothing would pass as restored.
  // The canvas is shared, so a case that fails to restore also upsets the ones after it.
  for (size_t i = 0; i < draws.size(); ++i) {
    draws[i]();
    EXPECT_NE(c.Snapshot(), before) << "case " << i << " drew nothing";
    draws[i]();
    EXPECT_EQ(c.Snapshot(), before) << "case " << i << " did not restore";
  }
  SetROP2(c.dc, R2_COPYPEN);
  // A stock pen takes the place of the dashed one before both pens are deleted.
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  DeleteObject(dashed);
}

// A focus rectangle inverts every other pixel of its border, the pattern
// counted from its top-left corner, whatever its size: of one reaching far
// outside the drawing only the dots the drawing shows are made (one
// millions of pixels wide costs what 60 x 40 pixels do), inside the clip.
TEST(GdiRaster, FocusRectanglesOfAnySizeInvertTheDotsTheDrawingShows) {
  // The second and third rectangles are one pixel wide and one pixel high, where opposite sides
  // fall together. Those with corners in the millions overrun the 60 x 40 canvas on one or more
  // sides.
  struct Case {
    RECT r;
    RECT clip;  // empty: none
  } cases[] = {
      {{5, 5, 40, 30}, {}},
      {{7, 6, 8, 30}, {}},
      {{3, 9, 50, 10}, {}},
      {{-3, -2, 45, 33}, {}},
      {{-4000001, 11, 4000002, 28}, {}},
      {{13, -3000000, 31, 3000001}, {}},
      {{-2000000, -2000001, 2000003, 2000000}, {}},
      {{-2000001, 4, 37, 2000000}, {10, 3, 50, 20}},
      {{6, 6, 40000000, 30}, {12, 0, 33, 40}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.r.left << "," << k.r.top << " - " << k.r.right << "," << k.r.bottom);
    Canvas c(60, 40);
    if (k.clip.right > k.clip.left) IntersectClipRect(c.dc, k.clip.left, k.clip.top, k.clip.right, k.clip.bottom);
    EXPECT_TRUE(DrawFocusRect(c.dc, &k.r));
    const long long w = (long long)k.r.right - k.r.left, h = (long long)k.r.bottom - k.r.top;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const long long dx = x - (long long)k.r.left, dy = y - (long long)k.r.top;
        bool dot = false;
        if (dx >= 0 && dx < w && dy >= 0 && dy < h) {
          // All four branches mean that dx + dy is even, with dy = h - 1 on the bottom row and dx
          // = w - 1 in the right column. For the rectangle from -4000001, x = 0 has dx = 4000001,
          // which is odd, so the first dot seen on its top row is at x = 1.
          if (dy == 0) dot = dx % 2 == 0;
          else if (dy == h - 1) dot = (dx + h - 1) % 2 == 0;
          else if (dx == 0) dot = dy % 2 == 0;
          else if (dx == w - 1) dot = (dy + w - 1) % 2 == 0;
        }
        if (k.clip.right > k.clip.left && !PtInRect(&k.clip, POINT{x, y})) dot = false;
        // The canvas starts white, so an inverted dot reads as 0 and an untouched pixel as
        // 0xFFFFFF.
        ASSERT_EQ(Bits(c.At(x, y)), dot ? 0u : 0xFFFFFFu) << "at " << x << "," << y;
      }
  }
}

// A dashed wide pen along a figure reaching millions of pixels outside the
// drawing shows the dashes where the whole figure has them: the same pixels
// as a short figure whose dashes fall alike there.
TEST(GdiRaster, DashedOutlinesFarOutsideTheDrawingShowTheirDashesInPlace) {
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  for (DWORD style : {DWORD(PS_DASH), DWORD(PS_DOT), DWORD(PS_DASHDOTDOT)}) {
    // the dash lists of a 3-pixel pen repeat every 12, 6 and 24 pixels:
    // both figures start a multiple of 120 pixels left of the drawing
    auto draw = [&](int reach) {
      auto c = std::make_unique<Canvas>(60, 40);
      HPEN pen = ExtCreatePen(PS_GEOMETRIC | style | PS_ENDCAP_FLAT, 3, &lb, 0, nullptr);
      HGDIOBJ old = SelectObject(c->dc, pen);
      // The line enters on row 10, returns on row 30 and ends on the left at row 13. On row 30 the
      // distance run so far is 3 * reach + 20 - x. The two values of reach differ by 2999880, a
      // multiple of 24, so the dashes there fall alike too.
      POINT pts[] = {{-reach, 10}, {reach, 10}, {reach, 30}, {-reach, 30}, {-reach, 13}};
      Polyline(c->dc, pts, 5);
      // A second line runs down column 31 from -reach, so the dash pattern reaches y = 0 after a
      // whole number of repeats for either reach.
      MoveToEx(c->dc, 31, -reach, nullptr);
      LineTo(c->dc, 31, reach);
      SelectObject(c->dc, old);
      DeleteObject(pen);
      return c->Snapshot();
    };
    // 120 * 25000 is 3000000, against a short figure that starts 120 pixels away: 125000 repeats
    // of the 24-pixel pattern before the left edge, or 5.
    EXPECT_EQ(draw(120 * 25000), draw(120)) << "style " << style;
  }
}

// The outline is drawn by inversion, so every rectangle has to be drawn exactly twice for the
// scene to come back: once as the new one and once as the last one.
TEST(GdiRaster, DragRectangleMovesAndErasesItsOutline) {
  Canvas c(100, 80);
  Scene(c.dc);
  const std::string before = c.Snapshot();
  CDC dc;
  dc.Attach(c.dc);
  RECT a{10, 10, 60, 50}, b{20, 15, 70, 60};
  SIZE s{3, 3};
  // With no last rectangle this call just draws a. The next one takes a away and draws b, and the
  // third takes b away.
  dc.DrawDragRect(&a, s, nullptr, s);
  dc.DrawDragRect(&b, s, &a, s);       // move
  dc.DrawDragRect(nullptr, s, &b, s);  // erase
  // The canvas still owns its DC. Without Detach the CDC would delete it on leaving the test,
  // before the destructor of Canvas uses it.
  dc.Detach();
  EXPECT_EQ(c.Snapshot(), before);
}

// Draws a line over four known pixels with each mix and compares every pixel with the same formula
// worked out on plain integers.
TEST(GdiRaster, BinaryMixesOnAPixelTable) {
  const COLORREF pen = RGB(0xF0, 0x3C, 0xA5);
  // Black and white show what a mix does to all-0 and all-1 bits. The third colour is the exact
  // complement of the pen, so XORPEN must give white there and MASKPEN black. The fourth has mixed
  // bits: MASKPEN gives RGB(0x10, 0x34, 0x04).
  const std::vector<COLORREF> dst = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x0F, 0xC3, 0x5A), RGB(0x12, 0x34, 0x56)};
  struct Case {
    int rop;
    uint32_t (*f)(uint32_t p, uint32_t d);
  };
  const Case cases[] = {
      {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
      {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
      {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return d & ~p; }},
      {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
      {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
      {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
      {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
      {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
      {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
      {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
      {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
      {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return d | ~p; }},
      {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
      {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
      {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
      {R2_WHITE, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
  };
  for (const Case& k : cases) {
    Canvas c(4, 1);
    FillPixels(c.dc, dst, 0);
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    HGDIOBJ old = SelectObject(c.dc, p);
    SetROP2(c.dc, k.rop);
    MoveToEx(c.dc, 0, 0, nullptr);
    // LineTo leaves out its end point, so ending at x = 4 covers pixels 0 to 3.
    LineTo(c.dc, 4, 0);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Bits(c.At(i, 0)), k.f(pen, dst[i]) & 0xFFFFFF) << "R2 code " << k.rop << " pixel " << i;
    SelectObject(c.dc, old);
    DeleteObject(p);
  }
}

// The same method as for the binary mixes, with three operands: the selected brush gives p, the
// source canvas s and the destination d.
TEST(GdiRaster, TernaryCodesOnAPixelTable) {
  const COLORREF pat = RGB(0xCC, 0x0F, 0x55);
  const std::vector<COLORREF> src = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0xF0, 0x33, 0x99), RGB(0x0F, 0xAA, 0x66)};
  const std::vector<COLORREF> dst = {RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(0, 0, 0), RGB(0x5A, 0xA5, 0x3C)};
  struct Case {
    DWORD rop;
    uint32_t (*f)(uint32_t p, uint32_t s, uint32_t d);
  };
  // Bits 16 to 23 of a code are its truth table, read at bit 4p + 2s + d. The last entry has 0xE2
  // = 11100010, with bits 1, 5, 6 and 7 set: the result is d where s is 0 and p where s is 1,
  // which is what ((p ^ d) & s) ^ d yields. A new entry can be checked in the same way.
  const Case cases[] = {
      {SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
      {SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
      {SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
      {SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
      {SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
      {NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
      {NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
      {MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
      {MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
      {PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
      {PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
      {PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
      {DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
      {BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
      {WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
      {0x00220326, [](uint32_t, uint32_t s, uint32_t d) { return d & ~s; }},               // DSna
      {0x00B8074A, [](uint32_t p, uint32_t s, uint32_t d) { return ((d ^ p) & s) ^ p; }},  // PSDPxax
      {0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return ((p ^ d) & s) ^ d; }},  // DSPDxax
  };
  // One source serves all codes, as the blits just read it. The destination is made afresh for
  // each code.
  Canvas source(4, 1);
  FillPixels(source.dc, src, 0);
  for (const Case& k : cases) {
    Canvas c(4, 1);
    FillPixels(c.dc, dst, 0);
    HBRUSH b = CreateSolidBrush(pat);
    // The brush must be in the destination DC before the blit, since the codes that use p take it
    // from there.
    HGDIOBJ old = SelectObject(c.dc, b);
    BitBlt(c.dc, 0, 0, 4, 1, source.dc, 0, 0, k.rop);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Bits(c.At(i, 0)), k.f(pat, src[i], dst[i]) & 0xFFFFFF) << std::hex << "rop " << k.rop << " pixel " << i;
    SelectObject(c.dc, old);
    DeleteObject(b);
  }
}

TEST(GdiRaster, ColourToMonochromeGoesByTheSourceBackgroundColour) {
  const COLORREF key = RGB(255, 0, 255);
  Canvas c(4, 1);
  FillPixels(c.dc, {key, RGB(0, 0, 0), key, RGB(255, 255, 255)}, 0);
  HDC mono = CreateCompatibleDC(c.dc);
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, mask);
  // The key belongs to the source DC and has to be set before the blit. Brightness plays no part:
  // the white pixel 3 becomes 0 because it is not the key colour.
  SetBkColor(c.dc, key);
  BitBlt(mono, 0, 0, 4, 1, c.dc, 0, 0, SRCCOPY);
  // pixels of the background colour become 1 (white), all others 0
  EXPECT_EQ(Bits(GetPixel(mono, 0, 0)), 0xFFFFFFu);
  EXPECT_EQ(Bits(GetPixel(mono, 1, 0)), 0u);
  EXPECT_EQ(Bits(GetPixel(mono, 2, 0)), 0xFFFFFFu);
  EXPECT_EQ(Bits(GetPixel(mono, 3, 0)), 0u);
  // monochrome to colour: 0 takes the text colour, 1 the background colour
  Canvas out(4, 1);
  SetTextColor(out.dc, RGB(10, 20, 30));
  SetBkColor(out.dc, RGB(200, 100, 50));
  // Here the colours come from the destination DC. The mask reads 1, 0, 1, 0, so pixel 0 gets
  // RGB(200, 100, 50) and pixel 1 gets RGB(10, 20, 30).
  BitBlt(out.dc, 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(out.At(1, 0), RGB(10, 20, 30));
  // a compatible bitmap of a memory DC with its mono default bitmap is monochrome
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP compat = CreateCompatibleBitmap(fresh, 8, 8);
  BITMAP bm{};
  GetObject(compat, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteObject(compat);
  DeleteDC(fresh);
  // The mask leaves its DC before it is deleted.
  SelectObject(mono, old);
  DeleteObject(mask);
  DeleteDC(mono);
}

// Builds a mask from the key colour, blacks out the key in the sprite, cuts a hole in the target
// and ORs the sprite in. The steps depend on each other: the mask must be made while the sprite
// still has its key pixels.
TEST(GdiRaster, TransparentBlitWithAMaskKeepsTheBackground) {
  // the sprite: magenta key around a blue square
  const COLORREF key = RGB(255, 0, 255), blue = RGB(0, 0, 255), back = RGB(0, 160, 0);
  Canvas sprite(6, 6, key);
  RECT sq{2, 2, 4, 4};
  HBRUSH b = CreateSolidBrush(blue);
  FillRect(sprite.dc, &sq, b);
  DeleteObject(b);
  HDC maskDc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(6, 6, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  SetBkColor(sprite.dc, key);
  // The mask gets 1 at the magenta pixels and 0 in the square from (2, 2) to (3, 3).
  BitBlt(maskDc, 0, 0, 6, 6, sprite.dc, 0, 0, SRCCOPY);
  // key pixels of the sprite to black, then the classic AND / OR pair
  SetBkColor(sprite.dc, RGB(0, 0, 0));
  SetTextColor(sprite.dc, RGB(255, 255, 255));
  // Mask bits 1 turn into black and 0 into white through the two colours just set. The AND thus
  // clears the key pixels and leaves the blue square as it is.
  BitBlt(sprite.dc, 0, 0, 6, 6, maskDc, 0, 0, SRCAND);
  Canvas target(6, 6, back);
  SetBkColor(target.dc, RGB(255, 255, 255));
  SetTextColor(target.dc, RGB(0, 0, 0));
  // With the colours the other way round, the AND keeps the target where the mask is 1 and
  // blackens the square.
  BitBlt(target.dc, 0, 0, 6, 6, maskDc, 0, 0, SRCAND);
  // At (0, 0) this is back | black = back, and at (2, 2) black | blue = blue. If either side were
  // not black, the OR would blend the two colours.
  BitBlt(target.dc, 0, 0, 6, 6, sprite.dc, 0, 0, SRCPAINT);
  EXPECT_EQ(target.At(0, 0), back);
  EXPECT_EQ(target.At(5, 5), back);
  EXPECT_EQ(target.At(2, 2), blue);
  EXPECT_EQ(target.At(3, 3), blue);
  // MaskBlt does the same in one call: sprite where the mask is 0, destination where 1
  Canvas t2(6, 6, back);
  // A new sprite is needed because the key pixels of the first one are black by now. This one
  // still has them, so a wrongly copied pixel would show as magenta.
  Canvas sprite2(6, 6, key);
  b = CreateSolidBrush(blue);
  FillRect(sprite2.dc, &sq, b);
  DeleteObject(b);
  // The first code given to MAKEROP4 applies where the mask is 1, the second where it is 0.
  // Swapping them would copy the magenta border and keep the target inside the square.
  MaskBlt(t2.dc, 0, 0, 6, 6, sprite2.dc, 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029u /* D */, SRCCOPY));
  EXPECT_EQ(t2.At(0, 0), back);
  EXPECT_EQ(t2.At(2, 3), blue);
  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
}

// Sprites stamped through a mask (the source copied on one side of the mask,
// the destination kept on the other) are written straight into the image:
// the same pixels as the general path, inside a clip of two pieces, partly
// off the canvas, from an offset in the source and in the mask, either way
// round of the mask.
TEST(GdiRaster, MaskedSpritesDrawnStraightGiveTheGeneralPixels) {
  const int W = 9, H = 7;
  // The blits below read W x H pixels from (2, 1), up to column 10 and row 7, so the sprite's 12 x
  // 9 pixels cover them. The 10 x 10 mask is read from (1, 2) and also reaches far enough.
  Canvas sprite(W + 3, H + 2);
  for (int y = 0; y < H + 2; ++y)
    for (int x = 0; x < W + 3; ++x) SetPixel(sprite.dc, x, y, RGB(x * 20, y * 30, (x * y) % 256));
  std::vector<uint8_t> bits((size_t)2 * (H + 3), 0);  // rows of 16 bits, word aligned
  // The first byte of a row holds mask pixels 0 to 7 and changes from row to row. 0xC0 sets pixels
  // 8 and 9, the last two of the ten.
  for (int y = 0; y < H + 3; ++y) bits[(size_t)2 * y] = (uint8_t)(0xA5 ^ (y * 37)), bits[(size_t)2 * y + 1] = 0xC0;
  HBITMAP mask = CreateBitmap(W + 1, H + 3, 1, 1, bits.data());
  // Draws the whole scene on a new canvas with the direct path on or off and returns its pixels.
  auto scene = [&](bool direct) {
    quilex::SetDirectDrawing(direct);
    Canvas c(40, 30, RGB(10, 200, 30));
    HRGN clip = CreateRectRgn(0, 0, 25, 30);
    HRGN more = CreateRectRgn(28, 3, 40, 20);
    CombineRgn(clip, clip, more, RGN_OR);
    // The DC takes a copy of the region, so both handles can be deleted right after. The clip is
    // in device units, and the origin set below does not move it.
    SelectClipRgn(c.dc, clip);
    DeleteObject(more);
    DeleteObject(clip);
    SetViewportOrgEx(c.dc, 2, 1, nullptr);
    // With the origin added, the blits start at (-3, -3), (5, 4), (22, 10), (35, 25) and (28, 6).
    // The first hangs off the top left corner, the third spans the gap between the clip pieces at
    // columns 25 to 27, and the fourth lies wholly outside the clip.
    for (DWORD rop : {MAKEROP4(SRCCOPY, 0x00AA0029u), MAKEROP4(0x00AA0029u, SRCCOPY)})
      for (POINT at : {POINT{-5, -4}, POINT{3, 3}, POINT{20, 9}, POINT{33, 24}, POINT{26, 5}})
        MaskBlt(c.dc, at.x, at.y, W, H, sprite.dc, 2, 1, mask, 1, 2, rop);
    // Turned on again whatever was asked for, so later tests do not inherit the general path.
    quilex::SetDirectDrawing(true);
    return c.Snapshot();
  };
  std::string general = scene(false), direct = scene(true);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 40 * 30 * 3 = 3600
  // raw bytes.
  EXPECT_TRUE(general == direct);
  // Guards against both paths drawing nothing, which would make them equal as well.
  EXPECT_FALSE(general == Canvas(40, 30, RGB(10, 200, 30)).Snapshot());
  DeleteObject(mask);
}

TEST(GdiRaster, StretchBltTakesNearestPixelsAndMirrors) {
  Canvas src(2, 2);
  FillPixels(src.dc, {RGB(255, 0, 0), RGB(0, 255, 0)}, 0);
  FillPixels(src.dc, {RGB(0, 0, 255), RGB(0, 0, 0)}, 1);
  Canvas dst(8, 8);
  // Each source pixel fills a 4 x 4 block. Columns 0 to 3 come from source column 0 and 4 to 7
  // from column 1, so (3, 3) and (4, 3) check both sides of a block edge.
  StretchBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(4, 3), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(7, 7), RGB(0, 0, 0));
  Canvas mir(4, 4);
  // A start of 4 with width -4 covers columns 3 down to 0, so the red source column 0 lands on the
  // right.
  StretchBlt(mir.dc, 4, 0, -4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);  // mirrored horizontally
  EXPECT_EQ(mir.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(mir.At(3, 0), RGB(255, 0, 0));
  // a source rectangle away from the origin, and one partly outside the source
  Canvas part(4, 4);
  BitBlt(part.dc, 0, 0, 2, 2, src.dc, 1, 1, SRCCOPY);
  EXPECT_EQ(part.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(part.At(1, 0), RGB(255, 255, 255));  // outside the source: left alone
  // Just source column 1 exists for this blit: its green and black pixels land at (2, 2) and (2,
  // 3).
  BitBlt(part.dc, 2, 2, 2, 2, src.dc, 1, 0, SRCCOPY);
  EXPECT_EQ(part.At(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(part.At(2, 3), RGB(0, 0, 0));
  // overlapping copy inside one surface (scrolling)
  Canvas s(6, 1);
  FillPixels(s.dc, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5), RGB(6, 6, 6)}, 0);
  // The row becomes 1 1 2 3 4 5. A plain left-to-right copy in place would read pixels it had
  // already overwritten and spread the 1 to the end, which the check of pixel 5 would catch.
  BitBlt(s.dc, 1, 0, 5, 1, s.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(s.At(1, 0), RGB(1, 1, 1));
  EXPECT_EQ(s.At(5, 0), RGB(5, 5, 5));
  // Four pixels from x = 2 move to 0, giving 2 3 4 5 4 5.
  BitBlt(s.dc, 0, 0, 4, 1, s.dc, 2, 0, SRCCOPY);  // and back the other way
  EXPECT_EQ(s.At(0, 0), RGB(2, 2, 2));
  EXPECT_EQ(s.At(3, 0), RGB(5, 5, 5));
}

TEST(GdiRaster, DibsRoundTripThroughBitmapsAndSections) {
  // a 3x2 bottom-up 24-bit DIB: rows are padded to 4 bytes
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  // Each pixel is stored as blue, green, red, so 0, 0, 255 is red. Three pixels take 9 bytes, and
  // 3 bytes of padding bring the row to 12.
  uint8_t bits[2][12] = {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0},         // bottom row: red green blue
                         {0, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0}};  // top row: black white grey
  Canvas c(3, 2);
  // The result is the number of scan lines, here 2. The DIB is bottom-up, so its first row shows
  // up at y = 1.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(c.At(1, 0), RGB(255, 255, 255));
  uint8_t back[2][12] = {};
  EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, back, &bi, DIB_RGB_COLORS), 2);
  // The comparison includes the padding bytes, which are 0 in bits and start as 0 in back.
  EXPECT_EQ(std::memcmp(back, bits, sizeof bits), 0);
  // an 8-bit top-down DIB section: the caller's bits and drawing stay in step
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 4;
  // A negative height makes the section top-down. With 4 bytes to a row, pixel (x, y) is then byte
  // y * 4 + x.
  info.h.biHeight = -2;
  info.h.biPlanes = 1;
  info.h.biBitCount = 8;
  info.h.biClrUsed = 2;
  info.colors[0] = {0, 0, 0, 0};
  info.colors[1] = {0, 255, 0, 0};  // green
  void* pv = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pv, nullptr, 0);
  ASSERT_TRUE(dib && pv);
  // Written through the pointer before the bitmap is in any DC; the GetPixel below must see it as
  // green.
  static_cast<uint8_t*>(pv)[1] = 1;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
  // RGB(0, 250, 0) is not in the two-entry table. Green is far nearer than black, so the byte for
  // (3, 1) must become index 1.
  SetPixel(dc, 3, 1, RGB(0, 250, 0));  // nearest table colour
  EXPECT_EQ(static_cast<uint8_t*>(pv)[4 + 3], 1);
  DIBSECTION ds{};
  EXPECT_EQ(GetObject(dib, sizeof ds, &ds), (int)sizeof ds);
  EXPECT_EQ(ds.dsBm.bmBits, pv);
  EXPECT_EQ(ds.dsBmih.biBitCount, 8);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  // malformed headers are refused
  BITMAPINFO badInfo = bi;
  badInfo.bmiHeader.biBitCount = 7;
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, bits, &badInfo, DIB_RGB_COLORS, SRCCOPY), 0);
  badInfo = bi;
  // At 24 bits this asks for 3145728 bytes in each of 1048576 rows, over 3 * 10^12 bytes, which
  // must be refused.
  badInfo.bmiHeader.biWidth = 1 << 20;
  badInfo.bmiHeader.biHeight = 1 << 20;
  EXPECT_EQ(CreateDIBSection(nullptr, &badInfo, DIB_RGB_COLORS, &pv, nullptr, 0), nullptr);
}

TEST(GdiRaster, PackedDibsAndBmpFilesAreCheckedBeforeUse) {
  // 3x1 8-bit top-down DIB with a 3-entry table
  std::vector<uint8_t> dib(40);
  BITMAPINFOHEADER h{40, 3, -1, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
  std::memcpy(dib.data(), &h, 40);
  // Entries are blue, green, red, reserved: index 1 is red and index 2 green.
  const uint8_t table[12] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};
  dib.insert(dib.end(), table, table + 12);
  const uint8_t row[4] = {0, 1, 2, 0};
  dib.insert(dib.end(), row, row + 4);
  HBITMAP ok = quilex::CreateBitmapFromPackedDib(dib.data(), dib.size());
  ASSERT_NE(ok, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ok);
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteObject(ok);
  // the same as a .bmp file, bits placed by bfOffBits
  std::vector<uint8_t> file(14);
  // 0x4D42 is "BM" in little-endian order. The pixels start after both headers and the table, at
  // 14 + 40 + 12 = 66, and the whole file is 70 bytes.
  BITMAPFILEHEADER fh{0x4D42, (DWORD)(14 + dib.size()), 0, 0, 14 + 40 + 12};
  std::memcpy(file.data(), &fh, 14);
  file.insert(file.end(), dib.begin(), dib.end());
  HBITMAP fromFile = quilex::CreateBitmapFromBmpFile(file.data(), file.size());
  ASSERT_NE(fromFile, nullptr);
  DeleteObject(fromFile);
  // as a DIB section: the caller sees the file's own bits
  HBITMAP section = quilex::CreateBitmapFromPackedDib(dib.data(), dib.size(), true);
  ASSERT_NE(section, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(section, sizeof ds, &ds), (int)sizeof ds);
  EXPECT_EQ(ds.dsBmih.biBitCount, 8);
  // The section keeps the 8-bit index 2 for the third pixel and does not turn it into a colour.
  EXPECT_EQ(static_cast<uint8_t*>(ds.dsBm.bmBits)[2], 2);
  old = SelectObject(dc, section);
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 255, 0));
  SelectObject(dc, old);
  DeleteObject(section);
  // bad inputs: short bits, too many colours, unknown header size, RLE, no "BM"
  EXPECT_EQ(quilex::CreateBitmapFromPackedDib(dib.data(), dib.size() - 1), nullptr);
  // Changes one header field in a copy of the good DIB, so a refusal is due to that field alone.
  // The buffer keeps its size of 56 bytes.
  auto patched = [&](auto f) {
    std::vector<uint8_t> d = dib;
    BITMAPINFOHEADER hh;
    std::memcpy(&hh, d.data(), 40);
    f(hh);
    std::memcpy(d.data(), &hh, 40);
    return quilex::CreateBitmapFromPackedDib(d.data(), d.size());
  };
  EXPECT_EQ(patched([](BITMAPINFOHEADER& x) { x.biClrUsed = 100000; }), nullptr);
  EXPECT_EQ(patched([](BITMAPINFOHEADER& x) { x.biSize = 64; }), nullptr);
  EXPECT_EQ(patched([](BITMAPINFOHEADER& x) { x.biCompression = BI_RLE8; }), nullptr);
  // 100000 rows of 4 bytes would need 400000 bytes of pixels where the buffer holds 4.
  EXPECT_EQ(patched([](BITMAPINFOHEADER& x) { x.biHeight = -100000; }), nullptr);
  // The rest of the file stays valid, so the signature is what gets it refused.
  file[0] = 'X';
  EXPECT_EQ(quilex::CreateBitmapFromBmpFile(file.data(), file.size()), nullptr);
  DeleteDC(dc);
}

// Every pixel carries its own position as a colour, so a value read after the scroll tells where
// it came from: (180, 200, 0) at (6, 5) was at (9, 5).
TEST(GdiRaster, ScrollDcMovesPixelsAndReportsTheUncoveredStrip) {
  Canvas c(10, 6);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 6; ++y) SetPixel(c.dc, x, y, RGB(x * 20, y * 40, 0));
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  RECT rc;
  RECT all{0, 0, 10, 6};
  // Moving by -3 brings columns 3 to 9 to 0 to 6. Columns 7 to 9 have nothing to fill them, and
  // both the region and the rectangle must report that strip. The region has to exist before the
  // call, which replaces its contents.
  ASSERT_TRUE(ScrollDC(c.dc, -3, 0, &all, &all, upd, &rc));
  EXPECT_EQ(c.At(0, 2), RGB(60, 80, 0));  // column 3 moved to 0
  EXPECT_EQ(c.At(6, 5), RGB(180, 200, 0));
  EXPECT_EQ(rc.left, 7);
  EXPECT_EQ(rc.right, 10);
  EXPECT_EQ(rc.bottom, 6);
  RECT box;
  EXPECT_EQ(GetRgnBox(upd, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 7);
  DeleteObject(upd);
}

TEST(GdiRaster, DrawingIntoAMonochromeBitmapKeepsOnlyBlackAndWhite) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(40, 20, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  // The light brush must come out white and the dark one black, as the bitmap has no shades
  // between.
  HBRUSH light = CreateSolidBrush(RGB(200, 200, 200)), dark = CreateSolidBrush(RGB(90, 0, 90));
  RECT l{0, 0, 20, 20}, d{20, 0, 40, 20};
  FillRect(dc, &l, light);
  FillRect(dc, &d, dark);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 25, 5), RGB(0, 0, 0));
  SetTextColor(dc, RGB(0, 0, 0));
  // Transparent mode leaves the white around the glyphs unpainted, so black pixels in the left
  // half come from the text.
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 1, 1, "Wx", 2);
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      COLORREF p = GetPixel(dc, x, y);
      EXPECT_TRUE(p == RGB(0, 0, 0) || p == RGB(255, 255, 255)) << x << "," << y;
      // Counts just the left half, since the right half is black from the dark brush already.
      black += x < 20 && p == RGB(0, 0, 0);
    }
  EXPECT_GT(black, 5);  // the glyphs reached the bitmap
  EXPECT_EQ(GetNearestColor(dc, RGB(250, 240, 230)), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteObject(light);
  DeleteObject(dark);
  DeleteDC(dc);
}

TEST(GdiRaster, DibFormatsRoundTripThroughABitmap) {
  struct Case {
    int bpp;
    bool bottomUp;
  };
  // The depths alternate between bottom-up and top-down, so both row orders are used with indexed
  // and with direct colour formats.
  const Case cases[] = {{1, true}, {4, false}, {8, true}, {16, false}, {24, true}, {32, false}};
  const int W = 5, H = 3;
  for (const Case& k : cases) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = W;
    info.h.biHeight = k.bottomUp ? H : -H;
    info.h.biPlanes = 1;
    info.h.biBitCount = (WORD)k.bpp;
    BITMAPINFO* bi = reinterpret_cast<BITMAPINFO*>(&info);
    HBITMAP bm = CreateBitmap(W, H, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a buffer for the bits no pixels are copied. This has to come before SetDIBits, which
    // looks up indices in the same table that GetDIBits later uses to find them again.
    ASSERT_EQ(GetDIBits(dc, bm, 0, H, nullptr, bi, DIB_RGB_COLORS), H);  // fills the colour table
    // Rounds a row up to whole 32-bit words. Five pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    int stride = ((W * k.bpp + 31) / 32) * 4;
    // The two buffers start out different, 0 against 0xEE, so padding that GetDIBits leaves
    // unwritten would fail the comparison.
    std::vector<uint8_t> bits((size_t)stride * H), back((size_t)stride * H, 0xEE);
    // any pixel values that the format and its table can hold exactly
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint8_t* row = bits.data() + (size_t)y * stride;
        int v = x * 7 + y * 3;
        switch (k.bpp) {
          // The leftmost pixel is the highest bit of the byte: x = 0 goes to bit 7 and x = 4 to
          // bit 3.
          case 1: row[x / 8] |= (uint8_t)((v & 1) << (7 - x % 8)); break;
          // Even columns go into the high half of the byte, odd ones into the low half.
          case 4: row[x / 2] |= (uint8_t)((v % 16) << (x % 2 ? 0 : 4)); break;
          case 8: row[x] = (uint8_t)(v * 5 % 216); break;
          // The format has 5 bits for each channel, so the top bit of the second byte is kept 0;
          // it could not come back from the bitmap.
          case 16: row[2 * x] = (uint8_t)(v * 37), row[2 * x + 1] = (uint8_t)(v & 0x7F); break;
          case 24:
            row[3 * x] = (uint8_t)v, row[3 * x + 1] = (uint8_t)(v * 9), row[3 * x + 2] = (uint8_t)(v * 31);
            break;
          case 32:
            // The fourth byte carries no colour and stays 0, which is also what must come back.
            row[4 * x] = (uint8_t)v, row[4 * x + 1] = (uint8_t)(v * 9), row[4 * x + 2] = (uint8_t)(v * 31);
            break;
        }
      }
    // The bitmap is not selected into dc, as SetDIBits and GetDIBits require.
    ASSERT_EQ(SetDIBits(dc, bm, 0, H, bits.data(), bi, DIB_RGB_COLORS), H) << k.bpp;
    ASSERT_EQ(GetDIBits(dc, bm, 0, H, back.data(), bi, DIB_RGB_COLORS), H) << k.bpp;
    EXPECT_EQ(back, bits) << k.bpp << " bits per pixel";
    DeleteDC(dc);
    DeleteObject(bm);
  }
}

// Focus rectangles and dotted or dashed outlines with corners near the ends
// of the coordinate range, moved by an origin past them: a focus rectangle
// drawn twice leaves the picture as it was, and every outline is drawn.
TEST(GdiRaster, OutlinesNearTheEndsOfTheCoordinateRangeDraw) {
  // From INT_MIN to INT_MAX is 4294967295, which does not fit in an int, so these rectangles test
  // the width arithmetic as well as the corners.
  const int hi = INT_MAX, lo = INT_MIN;
  const RECT rects[] = {
      {lo, lo, hi, hi}, {lo, 5, hi, 30}, {5, lo, 30, hi}, {hi - 10, 5, hi, 30}, {lo, lo + 3, lo + 5, hi}};
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  // An origin of 2000000000 moves a corner at INT_MAX to 4147483647, past the range of int; the
  // negative one does the same at the low end.
  for (int org : {0, 1, -1, 2000000000, -2000000000}) {
    for (const RECT& r : rects) {
      SCOPED_TRACE(testing::Message() << org << ": " << r.left << "," << r.top << " - " << r.right << "," << r.bottom);
      Canvas c(60, 40);
      SetViewportOrgEx(c.dc, org, org, nullptr);
      const auto before = c.Snapshot();
      // Two calls invert the same dots, so the canvas must end as it began, whether or not a
      // border is in view.
      DrawFocusRect(c.dc, &r);
      DrawFocusRect(c.dc, &r);
      EXPECT_EQ(c.Snapshot(), before);
      // The outlines stay on the canvas after this loop, which is why the snapshot is compared
      // before it. The next rectangle gets a new canvas.
      for (HPEN pen : {CreatePen(PS_DOT, 1, 0), ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr),
                       ExtCreatePen(PS_GEOMETRIC | PS_DASHDOTDOT, 3, &lb, 0, nullptr)}) {
        HGDIOBJ old = SelectObject(c.dc, pen);
        SelectObject(c.dc, GetStockObject(NULL_BRUSH));
        // These checks are about the calls succeeding; the pixels drawn are not looked at.
        EXPECT_TRUE(Rectangle(c.dc, r.left, r.top, r.right, r.bottom));
        EXPECT_TRUE(Ellipse(c.dc, r.left, r.top, r.right, r.bottom));
        // The pen must leave the DC before it is deleted. The brush is a stock object and can stay
        // selected.
        SelectObject(c.dc, old);
        DeleteObject(pen);
      }
    }
  }
}
