// The clipboard between the processes of a session.
#include <platform/clipboard.h>
#include <platform/core.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Clipboard : public quilex::testing::SessionTest {};

// Copies n bytes into a new movable block. The count is the caller's, so text must include its
// terminator. After a successful SetClipboardData the block is no longer the caller's to free.
HGLOBAL Block(const void* p, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), p, n);
  GlobalUnlock(h);
  return h;
}

std::string Text(UINT fmt) {
  HGLOBAL h = (HGLOBAL)GetClipboardData(fmt);
  if (!h) return "<none>";
  std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

TEST_F(Clipboard, FormatsCrossProcessesAndTextConverts) {
  const UINT styles = RegisterClipboardFormat("Grid Styles 0000beef");
  // Registered formats get ids from 0xC000 up, clear of the predefined ones.
  ASSERT_GE(styles, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("grid styles 0000BEEF"), styles);  // names compare without case
  pid_t child = quilex::testing::StartChild([] {
    // the child sees the same id, and puts text and its own format on the clipboard
    UINT id = RegisterClipboardFormat("Grid Styles 0000beef");
    if (!OpenClipboard(nullptr) || !EmptyClipboard()) return 1;
    // The text is seven bytes, since the accented letter takes two in UTF-8, and the terminator
    // makes eight.
    SetClipboardData(CF_TEXT, Block("caf\xc3\xa9\tx", 8));
    // The zero in the middle would cut the data short if it were handled as a string.
    const BYTE data[] = {1, 2, 0, 3};
    SetClipboardData(id, Block(data, sizeof data));
    return CloseClipboard() ? 0 : 2;
  });
  ASSERT_EQ(quilex::testing::WaitChild(child).exit_code, 0);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(styles));
  // The child did not put this format there; it must come from converting CF_TEXT. CF_DIB has no
  // source and stays unavailable.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(Text(CF_TEXT), std::string("caf\xc3\xa9\tx", 8));
  EXPECT_EQ(Text(styles), std::string("\1\2\0\3", 4));
  HGLOBAL wide = (HGLOBAL)GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), L"caf\u00e9\tx");
  GlobalUnlock(wide);
  // Passing 0 starts the enumeration and each result asks for the next. Only the two formats that
  // were put appear, in that order, and 0 ends the list.
  EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), styles);
  EXPECT_EQ(EnumClipboardFormats(styles), 0u);
  char name[64];
  // The length leaves out the terminator: 4 + 1 + 6 + 1 + 8 = 20. The spelling is that of the
  // first registration.
  EXPECT_EQ(GetClipboardFormatName(styles, name, sizeof name), 20);
  EXPECT_STREQ(name, "Grid Styles 0000beef");
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, OneOpenerAtATimeAndNothingWithoutOpening) {
  HGLOBAL mine = Block("x", 2);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mine), nullptr);  // not open: refused, the block stays ours
  GlobalFree(mine);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLIPBOARD_NOT_OPEN);
  ASSERT_TRUE(OpenClipboard(nullptr));
  DWORD seq = GetClipboardSequenceNumber();
  // Exit code 0 means that the child was refused, because this process still has the clipboard
  // open.
  pid_t child = quilex::testing::StartChild([] { return OpenClipboard(nullptr) ? 1 : 0; });
  EXPECT_EQ(quilex::testing::WaitChild(child).exit_code, 0);  // held here
  EXPECT_TRUE(EmptyClipboard());
  // Emptying counts as a change, so the sequence number must grow even though no data was put.
  EXPECT_GT(GetClipboardSequenceNumber(), seq);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_TRUE(CloseClipboard());
  // The first close gave up the clipboard, so a second one has nothing to close and fails.
  EXPECT_FALSE(CloseClipboard());
}

}  // namespace
