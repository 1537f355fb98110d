// Clipboard text from other programs reaching an edit cell: a block of
// 100 MB without a terminating zero, a read-only cell, and a copy of nothing
// that must leave the user's clipboard as it was.
#include "fixture.h"

#include <grid/gxcombownd.h>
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

// A cell type without clipboard commands of its own (the windowed combo)
// copies, cuts and pastes through the cell's selection while it is edited.
TEST_F(EditClipboardTest, AnEditedComboCopiesCutsAndPastesItsSelection) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(
      CGXCellRange(1, 2),
      &CGXStyle().SetChoiceList("Apple\nPear").SetControlId(GX_IDS_CTRL_CBS_DROPDOWN).SetValue("plum pie"));
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
  c->SetActive(TRUE);
  c->SetEditSel(5, 8);
  CtrlKey('C');
  EXPECT_EQ(ClipboardText(), "pie");
  c->SetEditSel(0, 5);
  CtrlKey('X');
  EXPECT_EQ(ClipboardText(), "plum ");
  CString text;
  c->GetCurrentText(text);
  EXPECT_EQ(text, "pie");
  c->SetEditSel(3, 3);
  CtrlKey('V');
  c->GetCurrentText(text);
  EXPECT_EQ(text, "pieplum ");
}

// A block of the grid's own cells on the clipboard is pasted as cells when
// the grid pastes whole cells, even while a cell is being edited; without
// that setting the block's text goes into the edited cell, without the
// line break that ends its last row.
TEST_F(EditClipboardTest, CellsOnTheClipboardArePastedAsCellsWhenTheGridPastesCells) {
  CGXGridWnd* g = Grid();
  g->SetValueRange(CGXCellRange(1, 1), "one");
  g->SetValueRange(CGXCellRange(1, 2), "two");
  g->SelectRange(CGXCellRange(1, 1, 1, 2));
  ASSERT_TRUE(g->Copy());
  g->SelectRange(CGXCellRange(1, 1, 1, 2), FALSE);
  ASSERT_TRUE(g->SetCurrentCell(3, 1));
  CGXControl* c = g->GetCurrentCellControl();
  c->SetActive(TRUE);
  ASSERT_TRUE(g->m_nClipboardFlags & 0x10);
  EXPECT_FALSE(c->CanPaste());
  EXPECT_FALSE(c->Paste());
  CtrlKey('V');
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "one");
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "two");
  g->m_nClipboardFlags &= ~0x10u;
  ASSERT_TRUE(g->SetCurrentCell(5, 1));
  c = g->GetCurrentCellControl();
  c->SetActive(TRUE);
  EXPECT_TRUE(c->CanPaste());
  CtrlKey('V');
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_STREQ(g->GetValueRowCol(5, 1), "one\ttwo");
  EXPECT_STREQ(g->GetValueRowCol(5, 2), "");
}

}  // namespace
