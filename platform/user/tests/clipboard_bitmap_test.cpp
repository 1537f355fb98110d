// A bitmap on the clipboard reaches another process of the session.
#include <platform/clipboard.h>
#include <platform/gdi.h>
#include <platform/paint.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

namespace {

class ClipboardBitmap : public quilex::testing::SessionTest {};

TEST_F(ClipboardBitmap, CrossesProcessesAsADeviceIndependentBitmap) {
  // The lambda's result becomes the child's exit code: 1 when the clipboard could not be opened or
  // emptied, 2 when the bitmap was refused.
  pid_t child = quilex::testing::StartChild([] {
    quilex::paint::Install();
    HDC screen = GetDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 3);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bm);
    // Red follows x and green follows y, so each pixel has its own colour and swapped axes or
    // flipped rows would show.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) SetPixel(dc, x, y, RGB(10 * x, 20 * y, 200));
    // The bitmap leaves the device context before it goes to the clipboard.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    if (!OpenClipboard(nullptr) || !EmptyClipboard()) return 1;
    if (!SetClipboardData(CF_BITMAP, bm)) return 2;
    CloseClipboard();
    DeleteObject(bm);
    return 0;
  });
  // Waiting fixes the order: the bitmap is read only after the process that put it there has
  // ended.
  ASSERT_EQ(quilex::testing::WaitChild(child).exit_code, 0);

  quilex::paint::Install();
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The child put only CF_BITMAP, so CF_DIB must be offered by conversion.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  HBITMAP got = (HBITMAP)GetClipboardData(CF_BITMAP);
  ASSERT_NE(got, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObject(got, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 3);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, got);
  // The last pixel, x = 3 and y = 2, was written as 10 * 3 and 20 * 2.
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(30, 40, 200));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 200));
  SelectObject(dc, old);
  DeleteDC(dc);
  CloseClipboard();
}

}  // namespace
