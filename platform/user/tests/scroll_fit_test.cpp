// A window's own scroll bars come and go with their content: SetScrollInfo
// hides a bar whose range fits in its page (or keeps it disabled with
// SIF_DISABLENOSCROLL), shows a needed one, and the client area follows.
#include <platform/scrollbar.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

namespace {

class ScrollFitTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FitPlain";
    RegisterClass(&wc);
  }
  static SIZE Client(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  }
  static bool Shown(HWND h, int bar) {
    return (GetWindowLong(h, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
  }
  static UINT Disabled(HWND h, int bar) {
    UINT d = 0;
    quilex::user::ScrollState(h, bar, nullptr, &d);
    return d;
  }
  static void Set(HWND h, int bar, int mn, int mx, UINT page, UINT extra = 0) {
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | extra, mn, mx, page, 0, 0};
    SetScrollInfo(h, bar, &si, TRUE);
  }
};

TEST_F(ScrollFitTest, BarHidesWhenTheRangeFitsAndTheClientAreaGrows) {
  HWND h = CreateWindowEx(0, "FitPlain", "", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  const SIZE both = Client(h);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  struct Case {
    int min, max;
    UINT page;
    bool shown;
  };
  // range 100: a page of 100 or more fits, min == max never needs a bar
  for (const Case& c : {Case{0, 99, 100, false}, Case{0, 99, 99, true}, Case{0, 99, 200, false}, Case{0, 99, 0, true},
                        Case{5, 5, 0, false}, Case{0, 1, 1, true}, Case{0, 0, 0, false}}) {
    Set(h, SB_VERT, c.min, c.max, c.page);
    EXPECT_EQ(Shown(h, SB_VERT), c.shown) << c.min << ".." << c.max << " page " << c.page;
    EXPECT_EQ(Client(h).cx, both.cx + (c.shown ? 0 : cx)) << c.min << ".." << c.max << " page " << c.page;
    // the state stays readable while the bar is hidden, and the window keeps the bar
    SCROLLINFO got{sizeof(got), SIF_RANGE, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nMax, c.max);
    EXPECT_TRUE(quilex::user::HasScrollBar(h, SB_VERT));
  }
  Set(h, SB_HORZ, 0, 10, 20);
  EXPECT_FALSE(Shown(h, SB_HORZ));
  EXPECT_EQ(Client(h).cy, both.cy + cy);
  // a position alone neither shows nor hides; a range that needs the bar shows it
  SetScrollPos(h, SB_HORZ, 3, TRUE);
  EXPECT_FALSE(Shown(h, SB_HORZ));
  SetScrollRange(h, SB_HORZ, 0, 500, TRUE);
  EXPECT_TRUE(Shown(h, SB_HORZ));
  EXPECT_EQ(Client(h).cy, both.cy);
  // hidden on purpose, a bar is no longer the window's own
  Set(h, SB_VERT, 0, 9, 10);
  ShowScrollBar(h, SB_VERT, FALSE);
  EXPECT_FALSE(quilex::user::HasScrollBar(h, SB_VERT));
  Set(h, SB_VERT, 0, 99, 10);
  EXPECT_FALSE(Shown(h, SB_VERT));
  // a window made without bars keeps the state alone, shown by no range
  HWND plain = CreateWindowEx(0, "FitPlain", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (UINT extra : {0u, (UINT)SIF_DISABLENOSCROLL}) {
    Set(plain, SB_VERT, 0, 99, 10, extra);
    EXPECT_FALSE(Shown(plain, SB_VERT));
    EXPECT_FALSE(quilex::user::HasScrollBar(plain, SB_VERT));
    SCROLLINFO got{sizeof(got), SIF_RANGE, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(plain, SB_VERT, &got));
    EXPECT_EQ(got.nMax, 99);
  }
  DestroyWindow(plain);
  DestroyWindow(h);
}

TEST_F(ScrollFitTest, DisableNoScrollKeepsTheBarDisabledUntilItIsNeeded) {
  HWND h = CreateWindowEx(0, "FitPlain", "", WS_POPUP | WS_VSCROLL, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  const SIZE with = Client(h);
  Set(h, SB_VERT, 0, 9, 10, SIF_DISABLENOSCROLL);
  EXPECT_TRUE(Shown(h, SB_VERT));
  EXPECT_EQ(Disabled(h, SB_VERT), (UINT)ESB_DISABLE_BOTH);
  EXPECT_EQ(Client(h).cx, with.cx);
  Set(h, SB_VERT, 0, 99, 10, SIF_DISABLENOSCROLL);
  EXPECT_EQ(Disabled(h, SB_VERT), (UINT)ESB_ENABLE_BOTH);
  // disabled that way, it enables when needed even without the flag
  Set(h, SB_VERT, 0, 9, 10, SIF_DISABLENOSCROLL);
  Set(h, SB_VERT, 0, 99, 10);
  EXPECT_EQ(Disabled(h, SB_VERT), (UINT)ESB_ENABLE_BOTH);
  // disabled by the window itself, it stays so
  EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH);
  Set(h, SB_VERT, 0, 99, 20);
  EXPECT_EQ(Disabled(h, SB_VERT), (UINT)ESB_DISABLE_BOTH);
  // a bar hidden for fitting comes back when told to stay
  EnableScrollBar(h, SB_VERT, ESB_ENABLE_BOTH);
  Set(h, SB_VERT, 0, 9, 10);
  EXPECT_FALSE(Shown(h, SB_VERT));
  Set(h, SB_VERT, 0, 9, 10, SIF_DISABLENOSCROLL);
  EXPECT_TRUE(Shown(h, SB_VERT));
  EXPECT_EQ(Disabled(h, SB_VERT), (UINT)ESB_DISABLE_BOTH);
  DestroyWindow(h);
}

// A window that sets its bars from WM_SIZE, and whose content needs a bar
// only while the bar is hidden (its page shrinks less than its content).
int g_sizes = 0;
LRESULT CALLBACK SwingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    ++g_sizes;
    RECT rc;
    GetClientRect(h, &rc);
    const bool hasBar = (GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) != 0;
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, hasBar ? 10 : 1000, (UINT)(rc.right - rc.left), 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(ScrollFitTest, AWindowWhoseNeedSwingsWithItsBarDoesNotRecurseWithoutEnd) {
  WNDCLASS wc{};
  wc.lpfnWndProc = SwingProc;
  wc.lpszClassName = "FitSwing";
  RegisterClass(&wc);
  g_sizes = 0;
  HWND h = CreateWindowEx(0, "FitSwing", "", WS_POPUP | WS_VSCROLL, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  SetWindowPos(h, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_LT(g_sizes, 10);
  DestroyWindow(h);
}

}  // namespace
