// Clipboard text from other programs reaching an edit cell: a block of
// 100 MB without a terminating zero, a read-only cell, and a copy of nothing
// that must leave the user's clipboard as it was.
#include "fixture.h"

#include <grid/gxctrl.h>
#include <platform/offscreen.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class EditClipboardTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(10, 5, 400, 240);
    g->SetFocus();
    return g;
  }
  static void CtrlKey(UINT vk) {
    quilex::offscreen::Key(VK_CONTROL, true);
    quilex::offscreen::Press(vk);
    quilex::offscreen::Key(VK_CONTROL, false);
  }
  // A CF_TEXT block of `size` bytes of 'x' with no zero after them.
  static void PutBigText(size_t size) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, size);
    ASSERT_NE(h, nullptr);
    std::memset(::GlobalLock(h), 'x', size);
    ::GlobalUnlock(h);
    ::SetClipboardData(CF_TEXT, h);
    ::CloseClipboard();
  }
};

TEST_F(EditClipboardTest, AHundredMegabytesOfTextAreCutToTheCellsLengthOrRefused) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetMaxLength(10));
  g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetValue("kept").SetReadOnly(TRUE));
  PutBigText(size_t(100) << 20);
  // pasted into the active cell: its maximum length holds
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  CtrlKey('V');
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(std::string(g->GetValueRowCol(1, 1)), std::string(10, 'x'));
  // a read-only cell keeps its value
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  CtrlKey('V');
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_STREQ(g->GetValueRowCol(2, 1), "kept");
  EXPECT_FALSE(g->GetControl(2, 1)->SetControlText(2, 1, "other"));
  EXPECT_STREQ(g->GetValueRowCol(2, 1), "kept");
}

TEST_F(EditClipboardTest, CopyingAnEmptySelectionLeavesTheClipboardAlone) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 1), "cell");
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 5);
  std::memcpy(::GlobalLock(h), "mine", 5);
  ::GlobalUnlock(h);
  ::SetClipboardData(CF_TEXT, h);
  ::CloseClipboard();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Type("a");  // the cell is edited, the caret after the text, nothing selected
  ASSERT_TRUE(g->GetCurrentCellControl()->IsActive());
  CtrlKey('C');
  CtrlKey('X');
  EXPECT_EQ(ClipboardText(), "mine");
  quilex::offscreen::Press(VK_ESCAPE);
}

}  // namespace
