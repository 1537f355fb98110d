// Chart labels in scripts the built-in faces lack (a Japanese desktop's
// date, Thai) are drawn with the desktop's fonts.
#include <chart/wkglabel.h>
#include <platform/testing/fonts.h>

#include <string>

#include "chart_test_util.h"

namespace {

// A chart of one label showing `text`.
quilex::testing::Pixels Label(const std::string& text) {
  ChartCanvas canvas(260, 60);
  WKGraph chart;
  auto* block = new WKGraphLabelBlock;
  chart.AddComponent(block);
  block->m_bDrawEnabled = 1;
  block->AddLabel(text.c_str());
  block->SpreadLabels(130, 30, 130, 30);
  canvas.Draw(chart);
  return quilex::testing::PixelsOf(canvas.Surface());
}

TEST(ChartLabel, ScriptsTheBuiltInFacesLackAreDrawnWithTheDesktopsFonts) {
  const std::string texts[] = {
      "1999\xE5\xB9\xB4"
      "11\xE6\x9C\x88"
      "28\xE6\x97\xA5",                                                                         // a Japanese date
      "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"};  // Thai
  std::string missing;
  for (const std::string& t : texts) {
    if (quilex::testing::DesktopFontFor(t).empty()) {
      missing += " " + t;
      continue;
    }
    EXPECT_TRUE(quilex::testing::DrawnWithGlyphs(Label, t));
  }
  if (!missing.empty()) GTEST_SKIP() << "the desktop has no font for" << missing;
}

}  // namespace
