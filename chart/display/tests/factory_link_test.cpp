// A program that links the displays but names no display class: it reaches
// them only through the chart's factory and a template, and gets them all the
// same. This file must include no display header.
#include <chart/wkgcompound.h>
#include <chart/wkgraph.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(ChartDisplayLinking, FactoryAndTemplatesBuildDisplaysInEveryProgram) {
  WKGraph chart;
  RECT r{0, 0, 100, 100};
  WKGraphComponent* display = chart.CreateComponent(WKG_TYPE_DISPLAY, 0, &r, 0, 0, 0x100, 0x03u << 16, 0x01u << 24);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->GetTypeId(), WKG_TYPE_DISPLAY);
  EXPECT_STREQ(display->GetRuntimeClass()->m_lpszClassName, "WKGraphDisplay");
  WKGraphComponent* compound = chart.CreateComponent(WKG_TYPE_COMPOUNDDISPLAY, 0, &r, 0, 0, 0x100, 0x03u << 16, 0);
  ASSERT_NE(compound, nullptr);
  EXPECT_TRUE(compound->IsCompound());
  int counter = 0;
  EXPECT_NE(static_cast<WKGCompoundComponent*>(compound)->FindPart(0, WKG_TYPE_DISPLAY, counter), nullptr);
  EXPECT_EQ(chart.GetComponentList()->GetCount(), 2);

  WKGraph fromTemplate;
  const char* text = "data 0 0 100 100 0 0 1 0 255 255 255 0 0 0 \"Arial\" 10 0 2 1 3 0 0\n";
  fromTemplate.LoadTemplateText(text, std::strlen(text));
  ASSERT_EQ(fromTemplate.GetComponentList()->GetCount(), 1);
  auto* data = static_cast<WKGraphComponent*>(fromTemplate.GetComponentList()->GetHead());
  EXPECT_STREQ(data->GetRuntimeClass()->m_lpszClassName, "WKGraphDisplay");
}
