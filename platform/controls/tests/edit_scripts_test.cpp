// Edits showing scripts the built-in faces lack (a Japanese desktop's date,
// Thai): drawn with the desktop's fonts, measured and hit as drawn.
#include <platform/testing/fonts.h>

#include <algorithm>
#include <string>

#include "fixture.h"

namespace {

using quilex::testing::DesktopFontFor;
using qxtest::ControlsTest;

const std::string kDay = "\xE6\x97\xA5";  // one CJK character

int PosX(HWND e, size_t at) { return (short)LOWORD(SendMessage(e, EM_POSFROMCHAR, at, 0)); }

// The right end of what an edit shows beyond the picture of an empty one.
int InkRight(const quilex::testing::Pixels& p, const quilex::testing::Pixels& empty) {
  int right = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.argb[(size_t)y * p.width + x] != empty.argb[(size_t)y * p.width + x]) right = std::max(right, x + 1);
  return right;
}

TEST_F(ControlsTest, EditsShowScriptsTheBuiltInFacesLackWithTheDesktopsFonts) {
  HWND e = Make("Edit", "", ES_AUTOHSCROLL | WS_BORDER, 8, 8, 220, 24, 1);
  auto shot = [&](const std::string& t) {
    SetWindowText(e, t.c_str());
    return quilex::testing::ClientPixels(e);
  };
  const std::string missing = quilex::testing::ExpectSamplesDrawnWithGlyphs(shot);
  if (DesktopFontFor(kDay).empty()) GTEST_SKIP() << "the desktop has no font for CJK characters; " << missing;
  // A CJK character is as wide in the edit's positions as its glyph's advance
  // drawn: one after another, each starts where the last one's position ends.
  const quilex::testing::Pixels empty = shot("");
  const int one = InkRight(shot(kDay), empty), two = InkRight(shot(kDay + kDay), empty);
  SetWindowText(e, (kDay + kDay + kDay).c_str());
  const int advance = PosX(e, 3) - PosX(e, 0);
  EXPECT_EQ(two - one, advance);
  EXPECT_EQ(PosX(e, 6) - PosX(e, 3), advance);
  // a click on the left or right half of the second one puts the caret before or after it
  const int top = (short)HIWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0)) + 3;
  for (const auto& [x, want] : {std::pair{PosX(e, 3) + advance / 4, 3}, std::pair{PosX(e, 6) - advance / 4, 6}}) {
    const POINT p = ControlsTest::At(e, x, top);
    quilex::offscreen::Click(p.x, p.y);
    quilex::offscreen::ForgetLastClick();
    DWORD from = 0, to = 0;
    SendMessage(e, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    EXPECT_EQ(from, (DWORD)want) << "click at " << x;
    EXPECT_EQ(to, (DWORD)want) << "click at " << x;
  }
  if (!missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
