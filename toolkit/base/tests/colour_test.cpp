// Colour arithmetic, HLS/HSL, the derived colour tables, the visual-style
// wrappers without a style library, and the glyph effects on memory bitmaps.
#include <toolkit/secaux.h>

#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks colour conversion and blending, the derived colour tables, the theme wrappers' failure
// results and the bitmap effects against fixed expected values. The arithmetic tests call the
// functions directly, while the table test first runs the update functions that fill shared state
// and then reads it back. The effect tests share a fixture that paints a small keyed glyph into
// one memory DC and a plain background into another, so each test can draw and compare single
// pixels. Most expectations are exact, with tolerances where rounding to whole channels matters.
struct HlsCase {
  COLORREF rgb;
  WORD h, l, s;
  COLORREF back;
};

TEST(ToolkitColour, RgbToHlsAndBack) {
  // Hue, lightness and saturation run from 0 to 240, so red, green and blue sit at hues 0, 80 and
  // 160. Greys have no hue of their own and report 160. Lightness 120 maps back to 120 * 255 / 240
  // = 127.5, cut to 127, which is why the first case does not return 128.
  const HlsCase cases[] = {
      {RGB(128, 128, 128), 160, 120, 0, RGB(127, 127, 127)},  // grey path truncates
      {RGB(255, 0, 0), 0, 120, 240, RGB(255, 0, 0)},         {RGB(0, 255, 0), 80, 120, 240, RGB(0, 255, 0)},
      {RGB(0, 0, 255), 160, 120, 240, RGB(0, 0, 255)},       {RGB(255, 0, 128), 220, 120, 240, RGB(255, 0, 128)},
      {RGB(255, 255, 255), 160, 240, 0, RGB(255, 255, 255)}, {RGB(0, 0, 0), 160, 0, 0, RGB(0, 0, 0)},
  };
  for (const auto& c : cases) {
    WORD h = 0, l = 0, s = 0;
    SECRGBToHLS(c.rgb, &h, &l, &s);
    EXPECT_EQ(h, c.h) << std::hex << c.rgb;
    EXPECT_EQ(l, c.l) << std::hex << c.rgb;
    EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    // The way back starts from the table's values, not the computed ones, so an error in one
    // direction does not hide or cause one in the other.
    EXPECT_EQ(SECHLSToRGB(c.h, c.l, c.s), c.back) << std::hex << c.rgb;
  }
  // A hue below zero (blue's step for a hue under 80) takes the low value.
  EXPECT_EQ(SECHueToRGB(10, 200, -40), 10);
}

TEST(ToolkitColour, BlendWeighsPerCentBelowHundredAndPerMilleAbove) {
  // Weights are the share of the first colour. At 50, red gives 127.5, rounded to 128; at 100 the
  // scale is per mille, so red gives 25.5, rounded to 26, and blue 229.5, rounded to 230.
  struct {
    COLORREF a, b;
    UINT w;
    COLORREF expect;
  } cases[] = {
      {RGB(255, 0, 0), RGB(0, 0, 255), 50, RGB(128, 0, 128)},
      {RGB(255, 0, 0), RGB(0, 0, 255), 100, RGB(26, 0, 230)},          // 10 %, not 100 %
      {RGB(255, 0, 0), RGB(0, 0, 255), 0x100 + 50, RGB(128, 0, 128)},  // only the low byte counts
      {RGB(10, 20, 30), RGB(10, 20, 30), 165, RGB(10, 20, 30)},
  };
  for (const auto& c : cases) EXPECT_EQ(BlendColors(c.a, c.b, c.w), c.expect) << c.w;
  // Each channel is raised by 10 on its own and stops at 255, so 250 does not wrap round.
  EXPECT_EQ(LightenColor(RGB(250, 10, 128), 10), RGB(255, 20, 138));
}

TEST(ToolkitColour, ContrastKeepsFarColoursAndMovesNearOnesToTheDistance) {
  // Black to white gives the full weight of each channel: 195 for red, 390 for green and 65 for
  // blue, about 440.9 in all. Green therefore counts twice as much as red and six times as much as
  // blue.
  EXPECT_NEAR(ColorDistance(RGB(255, 255, 255), 0), std::sqrt(195.0 * 195 + 390.0 * 390 + 65.0 * 65), 0.05);
  // Far enough: fg itself.
  EXPECT_EQ(EnsureContrast(RGB(0, 0, 0), RGB(255, 255, 255), 100), RGB(0, 0, 0));
  // Near on a bright background: moved to the asked distance (within rounding).
  const COLORREF bg = RGB(240, 240, 240);
  const COLORREF moved = EnsureContrast(RGB(230, 230, 230), bg, 100);
  EXPECT_NE(moved, RGB(230, 230, 230));
  // Channels are whole numbers, so the distance can only come close to 100.
  EXPECT_NEAR(ColorDistance(moved, bg), 100, 2.5);
  // The same colour as its background with a negative distance stays a valid colour.
  const COLORREF same = AdjustForContrast(RGB(120, 140, 160), RGB(120, 140, 160), -0.45);
  EXPECT_LE(ColorDistance(same, RGB(120, 140, 160)), 3.0);
}

TEST(ToolkitColour, HslRoundTripsAndAdjusts) {
  float h, s, l;
  RGBToHSL(RGB(255, 0, 0), &h, &s, &l);
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_FLOAT_EQ(s, 1);
  EXPECT_FLOAT_EQ(l, 0.5f);
  EXPECT_EQ(HSLToRGB(h, s, l), RGB(255, 0, 0));
  RGBToHSL(RGB(0, 0, 255), &h, &s, &l);
  // Here hue runs from 0 to 1, not to 240, so blue is two thirds of the way round.
  EXPECT_NEAR(h, 2.0f / 3.0f, 1e-6);
  EXPECT_EQ(HSLToRGB(h, s, l), RGB(0, 0, 255));
  // Lightness +0.5 moves 0.5 halfway to 1; -0.5 halves it.
  RGBToHSL(AdjustColorHSL(RGB(128, 128, 128), 0, 0, 0.5f), &h, &s, &l);
  // Grey 128 has lightness of about 0.502; half of the remaining 0.498 brings it to about 0.751.
  // The tolerance covers rounding to 8-bit channels.
  EXPECT_NEAR(l, 0.75f, 0.01f);
  RGBToHSL(AdjustColorHSL(RGB(128, 128, 128), 0, 0, -0.5f), &h, &s, &l);
  EXPECT_NEAR(l, 0.25f, 0.01f);
}

TEST(ToolkitColour, DerivedTablesFromTheClassicColours) {
  // The tables must be filled before they are read. The expected values depend on the session's
  // system colours, such as the button face checked further down.
  UpdateDerivedColors();
  const struct {
    UINT i;
    COLORREF c;
  } sys[] = {{0, RGB(219, 216, 209)},  {3, RGB(219, 216, 209)},  {7, RGB(133, 146, 181)},  {8, RGB(10, 36, 106)},
             {12, RGB(10, 36, 106)},   {15, RGB(249, 248, 247)}, {22, RGB(249, 248, 247)}, {28, RGB(212, 208, 200)},
             {31, RGB(141, 141, 141)}, {33, 0xFFFFFF},           {1000, 0xFFFFFF}};
  for (const auto& e : sys) EXPECT_EQ(GetSysDerivedColor(e.i), e.c) << e.i;
  EXPECT_EQ(GetSysDerivedColor(19), GetSysDerivedColor(5));
  EXPECT_EQ(GetSysDerivedColor(27), GetSysDerivedColor(1));
  // Every contrast-guarded entry lies far enough from its background.
  EXPECT_GT(ColorDistance(GetSysDerivedColor(2), GetSysDerivedColor(0)), 100);
  UpdateThemeColors(nullptr);
  // COLORREF keeps red in the low byte, so 0xEF8A42 is red 0x42, green 0x8A and blue 0xEF.
  const COLORREF fallback[8] = {0xEF8A42, 0xDEE7E7, 0xE7B694, 0xB6BEFF, 0x089AF7, 0xBDF0FF, 0xC66931, 0x000000};
  for (UINT i = 0; i < 8; ++i) EXPECT_EQ(GetThemeDerivedColor(i), fallback[i]) << i;
  EXPECT_EQ(GetThemeDerivedColor(8), 0u);
  EXPECT_EQ(GetThemeDerivedColor(33), 0xFFFFFFu);
  EXPECT_EQ(secData.clrBtnFace, RGB(212, 208, 200));
  EXPECT_EQ(secData.cxBorder2, 2);
  EXPECT_FALSE(SECIsBlendedLook() || SECIsFlatLook());
}

TEST(ToolkitColour, WrappersFailWithoutAStyleLibrary) {
  UxLoadThemeLibrary();
  EXPECT_EQ(UxOpenThemeData(nullptr, L"Button"), nullptr);
  RECT r{0, 0, 4, 4};
  EXPECT_EQ(UxDrawThemeBackground(nullptr, nullptr, 1, 1, &r, nullptr), E_FAIL);
  EXPECT_EQ(UxCloseThemeData(nullptr), E_FAIL);
  // A recognisable starting value shows that a failed call leaves the output colour untouched.
  COLORREF c = 0x123456;
  EXPECT_EQ(UxGetThemeColor(nullptr, 2, 0, 3821, &c), E_FAIL);
  EXPECT_EQ(c, 0x123456u);
  EXPECT_FALSE(UxIsThemeActive());
  EXPECT_FALSE(UxIsAppThemed());
  EXPECT_EQ(DrawThemedPartWithBitmap(nullptr, nullptr, nullptr, L"Toolbar", 1, 1, 0, 0, 4, 4, 0, 0, 4, 4, 0), E_FAIL);
  EXPECT_EQ(UxGetComCtl6Flag(), 0);
}

// ---- glyph effects ----
class ToolkitEffects : public quilex::testing::SessionTest {
 protected:
  static constexpr COLORREF kKey = RGB(255, 0, 255);
  // The base session is set up before any GDI call, and TearDown ends it last, after the DC work
  // is undone.
  void SetUp() override {
    SessionTest::SetUp();
    screen = ::GetDC(nullptr);
    ASSERT_TRUE(dest.CreateCompatibleDC(CDC::FromHandle(screen)));
    ASSERT_TRUE(src.CreateCompatibleDC(CDC::FromHandle(screen)));
    // The bitmaps are made from the screen DC because a new memory DC holds a 1 x 1 monochrome
    // bitmap, and one made compatible with it would be monochrome too.
    ASSERT_TRUE(destBmp.CreateCompatibleBitmap(CDC::FromHandle(screen), 8, 8));
    ASSERT_TRUE(srcBmp.CreateCompatibleBitmap(CDC::FromHandle(screen), 4, 4));
    oldDest = dest.SelectObject(&destBmp);
    oldSrc = src.SelectObject(&srcBmp);
    dest.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 200));
    // The glyph: key background, a dark pixel, a light pixel and a mid-red one.
    src.FillSolidRect(0, 0, 4, 4, kKey);
    src.SetPixel(1, 1, RGB(10, 10, 10));
    src.SetPixel(2, 1, RGB(255, 255, 255));
    src.SetPixel(1, 2, RGB(200, 0, 0));
  }
  void TearDown() override {
    // Members are destroyed in reverse order, the bitmaps before the DCs, so they must be
    // deselected here while both still exist.
    dest.SelectObject(oldDest);
    src.SelectObject(oldSrc);
    ::ReleaseDC(nullptr, screen);
    SessionTest::TearDown();
  }
  HDC screen = nullptr;
  CDC dest, src;
  CBitmap destBmp, srcBmp;
  CBitmap *oldDest = nullptr, *oldSrc = nullptr;
};

TEST_F(ToolkitEffects, TransparentBlitKeepsTheDestinationUnderTheKey) {
  EXPECT_TRUE(DrawTransparentBitmap(&dest, 2, 2, 4, 4, &src, 0, 0, 4, 4, kKey));
  EXPECT_EQ(dest.GetPixel(2, 2), RGB(0, 0, 200));
  // Target pixels are the glyph's shifted by the (2, 2) offset: source (1, 1) lands on (3, 3).
  // Target (2, 2) lies under a key pixel and (0, 0) outside the blit, so both keep the background.
  EXPECT_EQ(dest.GetPixel(3, 3), RGB(10, 10, 10));
  EXPECT_EQ(dest.GetPixel(4, 3), RGB(255, 255, 255));
  EXPECT_EQ(dest.GetPixel(3, 4), RGB(200, 0, 0));
  EXPECT_EQ(dest.GetPixel(0, 0), RGB(0, 0, 200));
}

TEST_F(ToolkitEffects, SilhouettesPaintDarkOrAllNonKeyPixels) {
  const COLORREF paint = RGB(0, 160, 0), blue = RGB(0, 0, 200);
  DrawBitmapMonochrome(&dest, 0, 0, 4, 4, &src, 0, 0, kKey, paint);
  EXPECT_EQ(dest.GetPixel(1, 1), paint);  // dark
  EXPECT_EQ(dest.GetPixel(2, 1), blue);   // light stays
  EXPECT_EQ(dest.GetPixel(1, 2), paint);  // red counts as dark
  EXPECT_EQ(dest.GetPixel(0, 0), blue);   // key
  // The background is repainted so that pixels left by the first silhouette cannot satisfy the
  // checks on the second.
  dest.FillSolidRect(0, 0, 8, 8, blue);
  DrawBitmapShape(&dest, 0, 0, 4, 4, &src, 0, 0, kKey, paint);
  EXPECT_EQ(dest.GetPixel(1, 1), paint);
  // This pixel tells the two effects apart: the white one is skipped by the monochrome version but
  // painted by the shape version.
  EXPECT_EQ(dest.GetPixel(2, 1), paint);
  EXPECT_EQ(dest.GetPixel(0, 0), blue);
}

TEST_F(ToolkitEffects, LightenedAndTintedChangeOnlyNonKeyPixels) {
  DrawBitmapLightened(&dest, 0, 0, 4, 4, &src, 0, 0, kKey, TRUE);
  EXPECT_EQ(dest.GetPixel(1, 1), RGB(255, 255, 255));  // dark becomes white, then lightened
  EXPECT_EQ(dest.GetPixel(2, 1), RGB(32, 32, 32));     // light becomes black, then lightened
  EXPECT_EQ(dest.GetPixel(0, 0), RGB(0, 0, 200));
  DrawBitmapTinted(&dest, 0, 0, 4, 4, &src, 0, 0, kKey, RGB(0, 0, 255), 128);
  // The source weighs 128 and the tint 127, each product shifted down by 8: red 200 gives 100 and
  // blue 255 gives 126. The target's old colour plays no part, so drawing over the earlier result
  // is harmless.
  EXPECT_EQ(dest.GetPixel(1, 2), RGB((200 * 128) >> 8, 0, (255 * 127) >> 8));
  EXPECT_EQ(dest.GetPixel(3, 3), RGB(0, 0, 200));
}

TEST_F(ToolkitEffects, GradientRunsFromStartToNearlyEnd) {
  CBitmap wide;
  // At 510 pixels each of 255 steps covers two pixels, so the expected level is x / 2 cut down:
  // 255 gives 127 and 509 gives 254. The second colour is at the left edge, and the first is
  // approached but not reached at the right.
  ASSERT_TRUE(wide.CreateCompatibleBitmap(CDC::FromHandle(screen), 510, 4));
  CBitmap* old = dest.SelectObject(&wide);
  EXPECT_TRUE(DrawGradientRect(&dest, 0, 0, 510, 4, RGB(255, 255, 255), RGB(0, 0, 0), TRUE));
  EXPECT_EQ(dest.GetPixel(0, 1), RGB(0, 0, 0));
  EXPECT_EQ(dest.GetPixel(509, 1), RGB(254, 254, 254));
  EXPECT_EQ(dest.GetPixel(255, 1), RGB(127, 127, 127));
  // The wide bitmap is destroyed when the test body ends, before TearDown, so the fixture's bitmap
  // has to be selected again here.
  dest.SelectObject(old);
}

}  // namespace
