// The self-painting progress control: percentages, the bar's place in each
// direction, the inverse text, and the auto-step timer.
#include <toolkit/secprog.h>

#include "controls_support.h"

#include <platform/clock.h>

#include <climits>

namespace {

// An empty range must give 0 % and not a division by zero, and positions outside the range are
// pinned to its ends, so 250 in 0..100 reads 100 %. Reversed bounds count as if swapped: 25 in
// 100..0 is 25 %, not 75 %. The text rounds to the nearest whole number, so 99.5 shows as 100 %.
// INT_MIN..INT_MAX spans more than an int can hold.
TEST(ProgressPercent, BoundsAndRounding) {
  struct Case {
    int lower, upper, pos;
    float percent;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, 0.0f, "0 %"},
      {0, 100, 250, 100.0f, "100 %"},
      {0, 1000, 995, 99.5f, "100 %"},
      {0, 1000, 994, 99.4f, "99 %"},
      {100, 0, 25, 25.0f, "25 %"},
      {-50, 50, -100, 0.0f, "0 %"},
      // the widest bounds
      {INT_MIN, INT_MAX, 0, 50.0f, "50 %"},
      {INT_MIN, INT_MAX, INT_MAX, 100.0f, "100 %"},
      {INT_MAX, INT_MIN, INT_MIN, 0.0f, "0 %"},
  };
  for (const Case& c : cases) {
    SECProgressCtrl p;
    p.SetRange(c.lower, c.upper);
    p.SetPos(c.pos);
    EXPECT_FLOAT_EQ(p.GetPercent(), c.percent) << c.lower << ".." << c.upper << " at " << c.pos;
    EXPECT_EQ(std::string(p.BarText(p.GetPercent())), c.text) << c.lower << ".." << c.upper << " at " << c.pos;
  }
}

TEST(ProgressPercent, BarFillsFromEachSide) {
  struct Case {
    DWORD style;
    CRect bar, empty;
  };
  const Case cases[] = {
      {0, CRect(0, 0, 50, 20), CRect(50, 0, 200, 20)},
      {SEC_PROG_FROM_RIGHT, CRect(150, 0, 200, 20), CRect(0, 0, 150, 20)},
      {SEC_PROG_VERTICAL, CRect(0, 15, 200, 20), CRect(0, 0, 200, 15)},
      {SEC_PROG_VERTICAL | SEC_PROG_FROM_TOP, CRect(0, 0, 200, 5), CRect(0, 5, 200, 20)},
  };
  for (const Case& c : cases) {
    SECProgressCtrl p;
    // No window is created here, so the client area is set by hand. At 25 % the bar takes 50 of
    // the 200 across, or 5 of the 20 down, and the empty part is the exact remainder.
    p.m_rectClient = CRect(0, 0, 200, 20);
    p.SetStyle(c.style);
    CRect bar, empty;
    p.ComputeRects(25.0f, bar, empty);
    EXPECT_EQ(bar, c.bar) << c.style;
    EXPECT_EQ(empty, c.empty) << c.style;
  }
}

class ProgressWindow : public toolkit_tests::GuiTest {};

TEST_F(ProgressWindow, TextIsInverseOverTheBarAndTheTimerStops) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Progress", WS_OVERLAPPEDWINDOW, CRect(20, 20, 300, 120)));
  Adopt(frame);
  SECProgressCtrl p;
  ASSERT_TRUE(p.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), frame, 100));
  // A new ID does not help: an object that already has its window must refuse a second Create.
  EXPECT_FALSE(p.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 30), frame, 101));
  p.SetPos(50);
  frame->ShowWindow(SW_SHOW);
  quilex::offscreen::Pump();
  CheckPicture(frame->m_hWnd, "progress_half.png");
  CClientDC dc(&p);
  EXPECT_EQ(dc.GetPixel(5, 10), RGB(0, 0, 128));        // the bar
  EXPECT_EQ(dc.GetPixel(195, 10), RGB(255, 255, 255));  // the empty part

  p.SetStep(40);
  p.ResetPos();
  EXPECT_TRUE(p.StartAutoStep(100));
  // Steps of 40 from 0 pass 100 on the third tick, so five intervals are enough. Pumping after
  // each advance lets that tick be handled before the next.
  for (int i = 0; i < 5; ++i) {
    quilex::AdvanceVirtualClock(100);
    quilex::offscreen::Pump();
  }
  EXPECT_GE(p.GetPos(), 100);
  const int stopped = p.GetPos();
  // Five more intervals would move the position if the timer were still running.
  quilex::AdvanceVirtualClock(500);
  quilex::offscreen::Pump();
  EXPECT_EQ(p.GetPos(), stopped);
  // With the position already at the end, a restart is refused.
  EXPECT_FALSE(p.StartAutoStep(100));
  p.DestroyWindow();
}

}  // namespace
