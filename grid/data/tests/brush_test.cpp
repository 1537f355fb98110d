// Pens, brushes and packed colours: storage, text forms and archive forms.
#include <grid/gxbrush.h>
#include <grid/gxstyle.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the index into the red byte, so an expected RGB(5, 100, 200) shows that system colour 5 was
// looked up.
COLORREF FakeSysColor(int index) { return RGB(index, 100, 200); }

class PenBrush : public ::testing::Test {
 protected:
  void SetUp() override {
    GXColorSources().sysColor = FakeSysColor;
    EnableStyleSerialize();
  }
  // The colour sources are global; resetting them keeps the fake colours and the bitmap function
  // of one test out of the next.
  void TearDown() override { GXColorSources() = GX_COLOR_SOURCES(); }
};

}  // namespace

TEST_F(PenBrush, PackedColourRule) {
  // In the system range the expected index is 254 less the top byte: 0xF9 is 249 and gives 5, 0x41
  // is 65 and gives 189, and the low three bytes are dropped. Outside it the kind is the low two
  // bits of the top byte and the value the low three bytes, so 0x02123456 gives 2 and 0x123456.
  struct {
    COLORREF in;
    DWORD kind, value;
  } cases[] = {{0xF9000000 | RGB(1, 2, 3), 3, 5},
               {0x40000000, 0, 0},
               {0xFF000000, 3, 0},
               {0x41000000, 3, 189},
               {0x01000007, 1, 7},
               {0x02123456, 2, 0x123456},
               {0xFFFFFFFF, 3, 0xFFFFFF}};
  for (auto& c : cases) {
    DWORD k, v;
    GXPackColor(c.in, k, v);
    EXPECT_EQ(k, c.kind) << std::hex << c.in;
    EXPECT_EQ(v, c.value) << std::hex << c.in;
  }
  // 0xFF000000 is not in the system range: kind 3 from its top bits, index 0
  DWORD k, v;
  GXPackColor(0xFF000000, k, v);
  EXPECT_EQ(GXUnpackColor(k, v), RGB(0, 100, 200));
  GXPackColor(0xFFFFFFFF, k, v);
  EXPECT_EQ(GXUnpackColor(k, v), 0u);  // index 0xFFFFFF: 0, never read outside the colour table
  EXPECT_EQ(GXUnpackColor(3, 5), RGB(5, 100, 200));
  // This form keeps the system mark beside the resolved colour: 254 - 5 is 249, or 0xF9, in the
  // top byte.
  EXPECT_EQ(GXUnpackColorValue(3, 5), 0xF9000000 | RGB(5, 100, 200));
  EXPECT_EQ(GXUnpackColor(2, 0x123456), 0x02123456u);
}

TEST_F(PenBrush, PenBasics) {
  CGXPen p;
  EXPECT_FALSE(p.GetInclude());
  EXPECT_EQ(p.GetWidth(), 1u);
  p.SetWidth(3);
  EXPECT_EQ(p.GetStyle(), 0u);  // a pen that was not set becomes solid
  p.SetColor(0xF9000000 | RGB(1, 2, 3));
  EXPECT_EQ(p.GetColor(), RGB(5, 100, 200));
  LOGPEN lp;
  p.GetLogPen(lp);
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(5, 100, 200));
  CGXPen q = p;
  EXPECT_EQ(q, p);
  // Only the include flag differs now, so the flag must take part in the comparison.
  q.SetInclude(FALSE);
  EXPECT_NE(q, p);
}

TEST_F(PenBrush, PenText) {
  CGXPen p;
  // The numbers are style, width, red, green, blue and colour type. Type 249 means system index 5,
  // so the three zeros are ignored and the description comes back with the resolved 5 100 200.
  p.SetDescription("0 1 0 0 0 249");
  EXPECT_EQ(p.GetStyle(), 0u);
  EXPECT_EQ(p.GetWidth(), 1u);
  EXPECT_EQ(p.GetColor(), RGB(5, 100, 200));
  EXPECT_STREQ(p.GetDescription(), "0 1 5 100 200 249");
  CGXPen q;
  q.SetDescription("2 4 255 0 0");
  EXPECT_STREQ(q.GetDescription(), "2 4 255 0 0 0");
  CGXPen r;
  r.SetWidth(9);
  r.SetColor(RGB(1, 1, 1));
  // An empty text switches the pen off and clears its colour but leaves the width alone.
  r.SetDescription("");
  EXPECT_FALSE(r.GetInclude());
  EXPECT_EQ(r.GetWidth(), 9u);
  EXPECT_EQ(r.GetColor(), 0u);
  CGXPen s;
  s.SetDescription("15 70000 300 -1 x 5");  // masked; the fifth field is no number
  EXPECT_FALSE(s.GetInclude());
  s.SetDescription("15 70000 300 -1 256 -7");
  EXPECT_EQ(s.GetStyle(), 0u);  // 15 & 7 is "not set", and five numbers set the pen
  // The width keeps 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(s.GetWidth(), 70000u & 0xFFFF);
}

TEST_F(PenBrush, BrushText) {
  CGXBrush b;
  // Nine numbers: style, hatch, three for the colour, three for the background and the colour
  // type. A default brush is black on white.
  EXPECT_STREQ(b.GetDescription(), "0 0 0 0 0 255 255 255 0");
  CGXBrush red;
  red.SetDescription("0 0 255 0 0");
  EXPECT_EQ(red.GetStyle(), 0u);
  EXPECT_EQ(red.GetColor(), RGB(255, 0, 0));
  // The text stops after five numbers, and the missing background becomes 0, not the white of a
  // default brush.
  EXPECT_EQ(red.GetBkColor(), 0u);
  CGXBrush sys;
  sys.SetColor(0xF9000000);
  // Unlike a pen, a brush writes the system index itself, 5 0 0 with type 249, so reading the text
  // back gives an equal brush.
  EXPECT_STREQ(sys.GetDescription(), "0 0 5 0 0 255 255 255 249");
  CGXBrush back;
  back.SetDescription(sys.GetDescription());
  EXPECT_EQ(back, sys);
  CGXBrush pal;
  pal.SetDescription("2 3 7 8 9 1 2 3 1");
  EXPECT_EQ(pal.GetStyle(), 2u);
  EXPECT_EQ(pal.GetHatch(), 3u);
  // The index is built from the first two colour numbers: 7 + 8 * 256 = 0x0807, under the palette
  // mark 0x01.
  EXPECT_EQ(pal.GetColor(), 0x01000807u);  // palette index: the fifth number is dropped
  EXPECT_EQ(pal.GetBkColor(), RGB(1, 2, 3));
  CGXBrush keep(2, RGB(9, 9, 9), 4);
  // Two numbers are too few: style 2 and hatch 4 stay as constructed, and only the colour is
  // cleared.
  keep.SetDescription("1 2");
  EXPECT_EQ(keep.GetStyle(), 2u);
  EXPECT_EQ(keep.GetHatch(), 4u);
  EXPECT_EQ(keep.GetColor(), 0u);
}

TEST_F(PenBrush, PatternsAndLogBrush) {
  CGXBrush b;
  b.SetPattern(63);
  LOGBRUSH lb;
  b.GetLogBrush(lb);
  EXPECT_EQ(lb.lbStyle, 1u);  // pattern 41 or more: a null brush
  b.SetPattern(5);
  b.GetLogBrush(lb);
  EXPECT_EQ(lb.lbStyle, 3u);
  EXPECT_EQ(lb.lbHatch, 0u);  // no bitmap installed
  // Returns a made-up handle that contains the pattern number, so 0x1005 below proves that pattern
  // 5 was asked for.
  GXColorSources().patternBitmap = [](int n) { return reinterpret_cast<HBITMAP>(uintptr_t(0x1000 + n)); };
  b.SetPattern(5);
  EXPECT_EQ(b.GetHatch(), 5u);
  b.GetLogBrush(lb);
  EXPECT_EQ(lb.lbHatch, 0x1005u);

  CGXPen dash;
  dash.SetStyle(1);
  dash.SetColor(RGB(1, 2, 3));
  CGXBrush interior(0, RGB(7, 7, 7), 0), out;
  // A dashed pen is drawn as a pattern brush with the pen's colour on the interior's colour. The
  // two flags select the pattern, 33 here and 37 below, where the colour is 0 instead of the
  // pen's.
  ASSERT_TRUE(dash.GetPatternBrush(out, interior, TRUE, FALSE));
  EXPECT_EQ(out.GetPattern(), 33u);
  EXPECT_EQ(out.GetColor(), RGB(1, 2, 3));
  EXPECT_EQ(out.GetBkColor(), RGB(7, 7, 7));
  ASSERT_TRUE(dash.GetPatternBrush(out, interior, FALSE, TRUE));
  EXPECT_EQ(out.GetPattern(), 37u);
  EXPECT_EQ(out.GetColor(), 0u);
  CGXPen none;
  none.SetStyle(5);
  // Pen style 5 succeeds by handing back the interior unchanged, while a solid pen returns FALSE.
  ASSERT_TRUE(none.GetPatternBrush(out, interior, TRUE, FALSE));
  EXPECT_EQ(out, interior);
  CGXPen solid;
  solid.SetStyle(0);
  EXPECT_FALSE(solid.GetPatternBrush(out, interior, TRUE, FALSE));
}

TEST_F(PenBrush, ArchiveForms) {
  CGXBrush b(2, 0xF9000000, 3);
  b.SetBkColor(RGB(4, 5, 6));
  CGXPen p;
  p.SetStyle(2);
  p.SetWidth(4);
  p.SetColor(RGB(9, 8, 7));
  CGXPen unset;
  CGXBrush pattern;
  pattern.SetPattern(63);
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    GXSerializeBrushForm(ar, b);
    GXSerializePenForm(ar, p);
    GXSerializePenForm(ar, unset);
    GXSerializeBrushForm(ar, pattern);
    ar.Close();
  }
  // A brush takes 20 bytes and a pen 12, even one that was never set. The forms are read back
  // below in the order they were written.
  EXPECT_EQ(f.GetLength(), 20u + 12u + 12u + 20u);
  f.SeekToBegin();
  CArchive ar(&f, CArchive::load);
  CGXBrush b2, pattern2;
  CGXPen p2, unset2;
  GXSerializeBrushForm(ar, b2);
  GXSerializePenForm(ar, p2);
  GXSerializePenForm(ar, unset2);
  GXSerializeBrushForm(ar, pattern2);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(p2, p);
  EXPECT_EQ(unset2, unset);
  EXPECT_EQ(pattern2.GetStyle(), 1u);  // pattern 63 does not exist
}
