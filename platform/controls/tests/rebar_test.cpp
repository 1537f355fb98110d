// The rebar control: bands inserted, read and changed through their records,
// one row per band with its child across it.
#include <platform/rebar.h>

#include "fixture.h"

#include <cstddef>

using qxtest::ControlsTest;

namespace {

class ReBarTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    quilex::controls::RegisterReBarClass();
  }
  static REBARBANDINFO Record(UINT mask) {
    REBARBANDINFO r{};
    r.cbSize = sizeof r;
    r.fMask = mask;
    return r;
  }
};

TEST_F(ReBarTest, BandsHoldTheirChildrenOneRowEach) {
  HWND bar = Make(REBARCLASSNAME, "", 0, 0, 0, 300, 120, 7);
  ASSERT_NE(bar, nullptr);
  HWND a = Make("Static", "a", 0, 0, 0, 10, 10);
  HWND b = Make("Static", "b", 0, 0, 0, 10, 10);
  REBARBANDINFO r = Record(RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID);
  r.hwndChild = a;
  r.cyMinChild = 24;
  r.cxMinChild = 50;
  r.wID = 1;
  ASSERT_TRUE(SendMessage(bar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&r));
  r.hwndChild = b;
  r.cyMinChild = 30;
  r.wID = 2;
  ASSERT_TRUE(SendMessage(bar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&r));
  EXPECT_EQ(SendMessage(bar, RB_GETBANDCOUNT, 0, 0), 2);
  EXPECT_EQ(GetParent(a), bar);  // the band takes its child
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  MapWindowPoints(nullptr, bar, (POINT*)&ra, 2);
  MapWindowPoints(nullptr, bar, (POINT*)&rb, 2);
  EXPECT_EQ(ra.top, 0);
  EXPECT_EQ(ra.bottom, 24);
  EXPECT_EQ(ra.right - ra.left, 300);
  EXPECT_EQ(rb.top, 24);
  EXPECT_EQ(rb.bottom, 54);

  // read back only what the mask asks for
  REBARBANDINFO got = Record(RBBIM_CHILD | RBBIM_CHILDSIZE);
  got.wID = 99;
  ASSERT_TRUE(SendMessage(bar, RB_GETBANDINFO, 1, (LPARAM)&got));
  EXPECT_EQ(got.hwndChild, b);
  EXPECT_EQ(got.cyMinChild, 30u);
  EXPECT_EQ(got.cxMinChild, 50u);
  EXPECT_EQ(got.wID, 99u);
  // a new minimum height moves the rows below
  REBARBANDINFO size = Record(RBBIM_CHILDSIZE);
  size.cyMinChild = 40;
  size.cxMinChild = 60;
  ASSERT_TRUE(SendMessage(bar, RB_SETBANDINFO, 0, (LPARAM)&size));
  GetWindowRect(b, &rb);
  MapWindowPoints(nullptr, bar, (POINT*)&rb, 2);
  EXPECT_EQ(rb.top, 40);

  // bad requests: no band there, a record too short, none at all
  EXPECT_FALSE(SendMessage(bar, RB_GETBANDINFO, 2, (LPARAM)&got));
  REBARBANDINFO shortRecord = Record(RBBIM_CHILDSIZE);
  shortRecord.cbSize = offsetof(REBARBANDINFO, cxMinChild);
  EXPECT_FALSE(SendMessage(bar, RB_SETBANDINFO, 0, (LPARAM)&shortRecord));
  EXPECT_FALSE(SendMessage(bar, RB_INSERTBAND, 0, 0));
  EXPECT_TRUE(SendMessage(bar, RB_DELETEBAND, 0, 0));
  EXPECT_FALSE(SendMessage(bar, RB_DELETEBAND, 5, 0));
  EXPECT_EQ(SendMessage(bar, RB_GETBANDCOUNT, 0, 0), 1);
  GetWindowRect(b, &rb);
  MapWindowPoints(nullptr, bar, (POINT*)&rb, 2);
  EXPECT_EQ(rb.top, 0);
}

}  // namespace
