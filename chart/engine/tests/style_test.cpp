/*
 * Checks how a chart style's setters alter packed bit fields and the changed mark, then what
 * survives a copy and an archive round trip.
 */
#include <chart/wkgstyle.h>

#include "chart_test_util.h"

TEST(ChartStyle, SettersChangeOnlyTheirBitsAndMarkChanged) {
  WKGraphStyle s;
  s.SetGraphType(0x0A0000);
  // The low bits 0x0112 come from the constructor and must survive; the axis type below then fills
  // only the top byte.
  EXPECT_EQ(s.m_nDataStyle, 0x0A0112u);
  EXPECT_EQ(s.m_bChanged, 1);
  s.SetAxisType(0x0B000000);
  EXPECT_EQ(s.m_nDataStyle, 0x0B0A0112u);

  WKGraphStyle log;
  log.SetLogScale(1);
  EXPECT_EQ(log.m_bChanged, 1);
  // Cleared by hand so that a repeated call with the same value can be seen not to mark the style
  // again.
  log.m_bChanged = 0;
  log.SetLogScale(1);
  EXPECT_EQ(log.m_bChanged, 0);  // bit 27 already set
  EXPECT_TRUE(log.m_nOptions & 0x08000000u);

  WKGraphStyle img;
  img.SetImageName("a.bmp");
  // Set by hand: the same name must leave this bit alone, a different name must clear it.
  img.m_nFlags |= 0x01000000u;
  img.SetImageName("a.bmp");
  EXPECT_TRUE(img.m_nFlags & 0x01000000u);
  img.SetImageName("b.bmp");
  EXPECT_FALSE(img.m_nFlags & 0x01000000u);

  WKGraphStyle open;
  open.SetOpenFlag(0);
  EXPECT_TRUE(open.m_nFlags & 0x40000000u);
  EXPECT_EQ(open.m_bChanged, 0);
}

TEST(ChartStyle, CopyKeepsOwnerKindAndArchiveKeepsPatternAndChanged) {
  WKGraphStyle component, item;
  component.m_nObjectStyle = 0x1011;
  component.m_strName = "Title";
  component.m_strPattern = "PAT";
  component.m_bChanged = 1;
  item.CopyFrom(component);
  EXPECT_EQ(item.m_nObjectStyle, 0x1011u);
  EXPECT_EQ(item.m_strPattern, "PAT");
  EXPECT_EQ(item.m_bChanged, 0);

  WKGraphStyle src;
  src.m_nDataStyle = 0x12345678;
  src.m_dLabelAngle = 45.0;
  src.m_strImage = "x.bmp";
  src.m_crLabelFill = 0x123456;
  Bytes bytes = Store(src);
  WKGraphStyle back;
  // Values that differ from the source, so their survival shows that loading leaves both members
  // untouched.
  back.m_strPattern = "KEEP";
  back.m_bChanged = 1;
  Load(back, bytes);
  EXPECT_EQ(back.m_nDataStyle, 0x12345678u);
  EXPECT_EQ(back.m_dLabelAngle, 45.0);
  EXPECT_EQ(back.m_strImage, "x.bmp");
  EXPECT_EQ(back.m_crLabelFill, 0x123456u);
  EXPECT_EQ(back.m_strPattern, "KEEP");
  EXPECT_EQ(back.m_bChanged, 1);
  EXPECT_EQ(Store(back), bytes);
}
