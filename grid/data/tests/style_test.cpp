// Cell styles: include bits, copies and the four merge modes.
#include <grid/gxstylesmap.h>

#include <gtest/gtest.h>

namespace {

CGXStyle Bold() {
  CGXStyle s;
  CGXFont f;
  f.SetBold(TRUE);
  s.SetFont(f);
  return s;
}

}  // namespace

TEST(Style, IncludeBitsExternalNumbering) {
  CGXStyle s;
  s.SetIncludeBits(0x200000);
  EXPECT_TRUE(s.Has(CGXStyle::incFloatCell));  // stored bit 22
  EXPECT_EQ(s.GetIncludeBits(), 0x200000u);
  s.SetFloodCell(TRUE);
  EXPECT_EQ(s.GetIncludeBits(), 0x600000u);
  s.SetIncludeBits(0xFC000001);  // bits 26-31 are not carried
  EXPECT_EQ(s.GetIncludeBits(), 1u);
  s.SetIncludeBits(0);
  EXPECT_EQ(s.GetStoredIncludeBits(), 0u);
}

TEST(Style, SettersAndGetters) {
  CGXStyle s;
  s.SetHorizontalAlignment(2).SetVerticalAlignment(4).SetMergeCell(9).SetDraw3dFrame(2);
  EXPECT_EQ(s.GetHorizontalAlignment(), 2u);
  EXPECT_EQ(s.GetVerticalAlignment(), 4u);
  EXPECT_EQ(s.GetMergeCell(), 1u);  // 3 bits
  EXPECT_EQ(s.GetDraw3dFrame(), 2u);
  s.SetHorizontalAlignment(7);
  EXPECT_EQ(s.GetHorizontalAlignment(), 0u);
  s.SetValueNumber(42);
  EXPECT_STREQ(s.GetValue(), "42");
  EXPECT_EQ(s.GetValueType(), 1u);
  s.SetIncludeValue(FALSE);
  EXPECT_STREQ(s.GetValue(), "");
  s.SetFormat(33).SetPlaces(17);
  EXPECT_EQ(s.GetFormat(), 1u);
  EXPECT_EQ(s.GetPlaces(), 1u);
  s.SetTextColor(0xF6000000);
  EXPECT_EQ(s.GetTextColorValue() >> 24, 0xF6u);
}

TEST(Style, Borders) {
  CGXStyle s;
  CGXPen pen;
  pen.SetWidth(2);
  s.SetBorder(1, pen);
  EXPECT_TRUE(s.GetIncludeBorder(1));
  EXPECT_FALSE(s.GetIncludeBorder(0));
  s.SetIncludeBorder(1, FALSE);
  EXPECT_FALSE(s.Has(CGXStyle::incBorders));
  CGXStyle t;
  t.SetIncludeBorder(-1, TRUE);
  EXPECT_TRUE(t.Has(CGXStyle::incBorders));
  EXPECT_EQ(t.GetBorder(2).GetStyle(), 0u);  // the pens become solid
}

TEST(Style, CopyAndChangeStyleModes) {
  CGXStyle other;
  other.SetValue("x").SetHorizontalAlignment(1).SetTextColor(RGB(1, 2, 3));
  CGXStyle empty;
  empty.ChangeStyle(other, 1);
  EXPECT_TRUE(empty.IsSubSet(other));
  EXPECT_TRUE(other.IsSubSet(empty));

  CGXStyle mine;
  mine.SetHorizontalAlignment(2).SetReadOnly(TRUE);
  CGXStyle fill = mine;
  fill.ChangeStyle(other, 1);
  EXPECT_EQ(fill.GetHorizontalAlignment(), 2u);  // kept
  EXPECT_STREQ(fill.GetValue(), "x");            // gap filled
  CGXStyle over = mine;
  over.ChangeStyle(other, 0);
  EXPECT_EQ(over.GetHorizontalAlignment(), 1u);
  EXPECT_TRUE(over.GetReadOnly());
  CGXStyle repl = mine;
  repl.ChangeStyle(other, 2);
  EXPECT_FALSE(repl.Has(CGXStyle::incReadOnly));

  CGXStyle ex = over;
  ex.ChangeStyle(other, 3);
  EXPECT_FALSE(ex.Has(CGXStyle::incValue));
  EXPECT_STREQ(ex.GetValue(), "");
  EXPECT_FALSE(ex.Has(CGXStyle::incHorzAlign));
  EXPECT_TRUE(ex.Has(CGXStyle::incReadOnly));

  CGXStyle nothing;
  nothing.ChangeStyle(other, 3);  // excluding from an empty style leaves it empty
  EXPECT_EQ(nothing.GetStoredIncludeBits(), 0u);
}

TEST(Style, FontsMergeAttributeByAttribute) {
  CGXStyle a = Bold();
  CGXStyle b;
  CGXFont f;
  f.SetItalic(TRUE);
  f.SetSize(12);
  b.SetFont(f);
  a.ChangeStyle(b, 1);
  EXPECT_STREQ(a.GetFont().GetDescription(), ",12,700,1,,,");
  CGXStyle c = a;
  c.ChangeStyle(b, 3);
  EXPECT_TRUE(c.Has(CGXStyle::incFont));
  EXPECT_STREQ(c.GetFont().GetDescription(), ",,700,,,,");
}

TEST(Style, UserAttributesMerge) {
  CGXStyle a, b;
  a.SetUserAttribute(2, "mine");
  b.SetUserAttribute(2, "theirs").SetUserAttribute(7, "seven");
  a.ChangeStyle(b, 1);
  EXPECT_STREQ(a.GetUserAttribute(2).GetValue(), "mine");
  EXPECT_TRUE(a.GetIncludeUserAttribute(7));
  EXPECT_STREQ(a.GetUserAttribute(99).GetValue(), "");
  a.ChangeStyle(b, 3);
  EXPECT_FALSE(a.GetIncludeUserAttribute(7));
}

TEST(Style, BaseStyleChain) {
  CGXStylesMap map;
  CGXStyle c;
  c.SetWrapText(TRUE).SetReadOnly(TRUE).SetMaxLength(9);
  WORD idC = map.RegisterStyle("C", c, FALSE);
  CGXStyle b;
  b.SetReadOnly(FALSE).SetBaseStyle(idC).SetMaxLength(5);
  WORD idB = map.RegisterStyle("B", b, FALSE);
  CGXStyle a;
  a.SetMaxLength(1).SetBaseStyle(idB);
  a.LoadBaseStyle(map);
  EXPECT_EQ(a.GetMaxLength(), 1u);
  EXPECT_FALSE(a.GetReadOnly());  // B's, before C's
  EXPECT_TRUE(a.GetWrapText());   // from C
  CGXStyle loop;
  loop.SetBaseStyle(idB);
  c.SetBaseStyle(idB);  // C -> B -> C
  map.SetStyle(idC, c, "C", 0, FALSE);
  loop.LoadBaseStyle(map);  // ends
  EXPECT_TRUE(loop.GetWrapText());
}

TEST(Style, StandardStyle) {
  CGXStyle s;
  s.SetDefault();
  EXPECT_EQ(s.GetControl(), GX_IDS_CTRL_EDIT);
  EXPECT_EQ(s.GetPlaces(), 13u);
  EXPECT_FALSE(s.Has(CGXStyle::incBorders));
  EXPECT_FALSE(s.Has(CGXStyle::incBaseStyle));
  EXPECT_TRUE(s.Has(CGXStyle::incFloatCell));
  EXPECT_STREQ(s.GetFont().GetDescription(), "Arial,8,400,0,0,0,0");
  EXPECT_EQ(s.GetInterior().GetColorValue() >> 24, 254u - 5u);
  std::unique_ptr<CGXStyle> c(s.Clone());
  EXPECT_TRUE(c->IsSubSet(s));
  EXPECT_TRUE(s.IsSubSet(*c));
}
