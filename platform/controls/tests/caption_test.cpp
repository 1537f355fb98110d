// Captions of controls: buttons whose captions wrap (BS_MULTILINE), and a
// window's font (CWnd::SetFont) shown at once.
#include "fixture.h"

#include <vector>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {
// One line of ink in a control: the rows it covers and its left and right ends
// (client coordinates of the control).
struct InkLine {
  int top, bottom, left, right;
};

// The lines of dark (text) pixels inside `inner` of a control, top to bottom.
std::vector<InkLine> InkLines(HWND host, HWND ctl, RECT inner) {
  off::Pump();
  RECT wr;
  GetWindowRect(ctl, &wr);
  POINT org{wr.left, wr.top};
  ScreenToClient(host, &org);
  HDC dc = GetDC(host);
  std::vector<InkLine> lines;
  bool inLine = false;
  for (int y = inner.top; y < inner.bottom; ++y) {
    int left = -1, right = -1;
    for (int x = inner.left; x < inner.right; ++x) {
      const COLORREF c = GetPixel(dc, org.x + x, org.y + y);
      if (GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back({y, y, left, right});
    InkLine& l = lines.back();
    l.bottom = y;
    l.left = std::min(l.left, left);
    l.right = std::max(l.right, right);
    inLine = true;
  }
  ReleaseDC(host, dc);
  return lines;
}

TEST_F(ControlsTest, MultiLineCaptionsWrapAndStayCentred) {
  // The narrow paging buttons of a dialog: 25 x 19 dialog units.
  const int w = 38, h = 31;
  struct Case {
    const char* text;
    DWORD style;
    size_t lines;
  };
  const Case cases[] = {
      {" more chans", BS_PUSHBUTTON | BS_MULTILINE, 2},
      {" less chans", BS_PUSHBUTTON | BS_MULTILINE, 2},
      {"up", BS_PUSHBUTTON | BS_MULTILINE, 1},  // one short word stays one line
      {" more chans", BS_PUSHBUTTON, 1},        // without the style: one clipped line
  };
  int x = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND b = Make("Button", c.text, c.style, x, 4, w, h);
    x += w + 4;
    const RECT inner{2, 2, w - 2, h - 2};  // inside the raised frame
    const std::vector<InkLine> lines = InkLines(host_, b, inner);
    ASSERT_EQ(lines.size(), c.lines);
    // The block of lines sits in the middle (glyphs are not symmetric about
    // their line: a few pixels of slack).
    EXPECT_LE(std::abs(lines.front().top - (h - 1 - lines.back().bottom)), 4);
    for (const InkLine& l : lines) {
      if (!(c.style & BS_MULTILINE)) {
        EXPECT_TRUE(l.left == inner.left || l.right == inner.right - 1) << "the one line is cut at the edges";
        continue;
      }
      EXPECT_GT(l.left, inner.left) << "ink clipped on the left";
      EXPECT_LT(l.right, inner.right - 1) << "ink clipped on the right";
    }
    if (c.lines == 2) {
      // The second line ("chans") has no leading blank: centred to the pixel.
      const InkLine& l = lines[1];
      EXPECT_LE(std::abs(l.left - (w - 1 - l.right)), 1);
    }
  }
}

TEST_F(ControlsTest, MultiLineCheckBoxWrapsBesideItsBox) {
  HWND c = Make("Button", "Show the global average", BS_AUTOCHECKBOX | BS_MULTILINE, 8, 8, 90, 34);
  HWND l = Make("Button", "Show the global average", BS_AUTOCHECKBOX | BS_MULTILINE | BS_LEFTTEXT, 110, 8, 90, 34);
  // Text only: right of the box, or left of it.
  const std::vector<InkLine> right = InkLines(host_, c, RECT{17, 0, 90, 34});
  const std::vector<InkLine> left = InkLines(host_, l, RECT{0, 0, 90 - 17, 34});
  ASSERT_EQ(right.size(), 2u);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_LE(right[0].left, 19);           // left-aligned after the box
  EXPECT_GE(left[0].right, 90 - 17 - 4);  // right-aligned before it
  EXPECT_LE(std::abs(right.front().top - (34 - 1 - right.back().bottom)), 4);
}

TEST_F(ControlsTest, MultiLineButtonsMatchTheReference) {
  Make("Button", " more chans", BS_PUSHBUTTON | BS_MULTILINE, 8, 8, 38, 31);
  HWND pressed = Make("Button", " less chans", BS_PUSHBUTTON | BS_MULTILINE, 50, 8, 38, 31);
  SendMessage(pressed, BM_SETSTATE, TRUE, 0);
  HWND off = Make("Button", " more chans", BS_PUSHBUTTON | BS_MULTILINE, 92, 8, 38, 31);
  EnableWindow(off, FALSE);
  HWND focus = Make("Button", "Show the global average", BS_AUTOCHECKBOX | BS_MULTILINE, 8, 50, 90, 34);
  Make("Button", "Spike triggered on the left", BS_AUTORADIOBUTTON | BS_MULTILINE | BS_LEFTTEXT, 110, 50, 90, 34);
  SetFocus(focus);
  EXPECT_TRUE(MatchesReference(host_, "buttons_multiline"));
}

// ---- CWnd's font ----------------------------------------------------------------------

TEST_F(ControlsTest, WindowFontIsTheControlsFontAndShowsAtOnce) {
  HWND b = Make("Button", "Wide", BS_PUSHBUTTON, 8, 8, 120, 40);
  CWnd* w = CWnd::FromHandle(b);
  EXPECT_EQ(w->GetFont(), nullptr);  // none set: the control draws its default
  const RECT inner{2, 2, 118, 38};
  const std::vector<InkLine> before = InkLines(host_, b, inner);
  ASSERT_EQ(before.size(), 1u);

  CFont big;
  ASSERT_TRUE(big.CreatePointFont(160, "Arial"));
  w->SetFont(&big);  // repaints
  ASSERT_NE(w->GetFont(), nullptr);
  EXPECT_EQ((HFONT)*w->GetFont(), (HFONT)big);
  const std::vector<InkLine> after = InkLines(host_, b, inner);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_GT(after[0].right - after[0].left, before[0].right - before[0].left + 8);
  EXPECT_GT(after[0].bottom - after[0].top, before[0].bottom - before[0].top);

  w->SetFont(nullptr, FALSE);
  EXPECT_EQ(w->GetFont(), nullptr);
  InvalidateRect(b, nullptr, TRUE);
  const std::vector<InkLine> back = InkLines(host_, b, inner);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].right - back[0].left, before[0].right - before[0].left);
}

}  // namespace
