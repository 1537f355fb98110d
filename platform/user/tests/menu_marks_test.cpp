// The system's menu marks: the bitmaps a null instance gets for the menu
// ids, and the check-mark size.
#include <platform/gdi.h>
#include <platform/menumarks.h>
#include <platform/resources.h>
#include <platform/winuser.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MenuMarksTest, SystemBitmapsAreMonochromeMarksOfTheCheckSize) {
  EXPECT_EQ(GetSystemMetrics(SM_CXMENUCHECK), 13);
  EXPECT_EQ(GetSystemMetrics(SM_CYMENUCHECK), 13);
  EXPECT_EQ(GetMenuCheckMarkDimensions(), MAKELONG(13, 13));
  struct Case {
    UINT id;
    int inked;                // black pixels
    std::vector<POINT> some;  // a few of them
  } cases[] = {
      {OBM_CHECK, 21, {{3, 5}, {9, 4}, {5, 9}, {6, 9}}},  // a tick, its stem at the bottom
      {OBM_MNARROW, 16, {{4, 3}, {4, 9}, {7, 6}}},        // a right-pointing triangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(c.id));
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObject(b, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 13);
    EXPECT_EQ(bm.bmHeight, 13);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    int inked = 0;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) inked += GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_EQ(inked, c.inked);
    for (POINT p : c.some) EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    // each call makes the caller's own bitmap
    HBITMAP again = LoadBitmap(nullptr, MAKEINTRESOURCE(c.id));
    EXPECT_NE(again, b);
    EXPECT_TRUE(DeleteObject(again));
    EXPECT_TRUE(DeleteObject(b));
  }
  // other ids of the system's range without a program resource: none
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(32000)), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, "OBM_CHECK"), nullptr);
}

}  // namespace
