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
  const std::string missing = quilex::testing::ExpectSamplesDrawnWithGlyphs(Label);
  if (!missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
