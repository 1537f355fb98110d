// The windowed combo-box cell: the list opened with the keys stores its
// pick, typing steps a drop-down list or starts an editable text, a
// read-only cell keeps its value.
#include "fixture.h"

#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

class ComboWndCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(6, 3, 330, 160);
    g->SetColWidth(1, 3, 100);
    g->SetRowHeight(1, 6, 22);
    CGXStyle list;
    list.SetChoiceList("Apple\nPear\nPlum");
    g->SetStyleRange(CGXCellRange(1, 1, 3, 1), &CGXStyle(list).SetControl(GX_IDS_CTRL_CBS_DROPDOWNLIST));
    g->SetStyleRange(CGXCellRange(1, 2, 3, 2), &CGXStyle(list).SetControl(GX_IDS_CTRL_CBS_DROPDOWN));
    g->SetValueRange(CGXCellRange(1, 1), "Apple");
    g->SetValueRange(CGXCellRange(2, 1), "Pear");
    g->SetFocus();
    return g;
  }
  static void AltDown() {
    quilex::offscreen::Key(VK_MENU, true);
    quilex::offscreen::Press(VK_DOWN);
    quilex::offscreen::Key(VK_MENU, false);
  }
};

TEST_F(ComboWndCellTest, TheOpenedListStoresItsPick) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXComboBoxWnd)));
  AltDown();
  quilex::offscreen::Pump();
  ASSERT_TRUE(c->IsActive());
  EXPECT_TRUE(c->GetComboWnd()->GetDroppedState());
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_FALSE(c->GetComboWnd()->GetDroppedState());
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Pear");
  DWORD r = 0, col = 0;
  g->GetCurrentCell(r, col);
  EXPECT_EQ(col, 2u) << "Tab moved on";
}

TEST_F(ComboWndCellTest, TypingStepsAListOrStartsAText) {
  CGXGridWnd* g = Grid();
  // a letter steps to the next item with it, round to the first
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::Type("P");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Plum");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  quilex::offscreen::Type("P");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Pear");
  // an editable combo takes any text
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  quilex::offscreen::Type("Kiwi");
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(3, 2), "Kiwi");
  // entering and leaving changes nothing
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_F4);
  quilex::offscreen::Press(VK_ESCAPE);
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Apple");
}

TEST_F(ComboWndCellTest, AReadOnlyCellKeepsItsValue) {
  CGXGridWnd* g = Grid();
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetReadOnly(TRUE));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  AltDown();
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Apple");
}

TEST_F(ComboWndCellTest, TheButtonOfTheCurrentCellOpensTheList) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  auto* c = static_cast<CGXComboBoxWnd*>(g->GetCurrentCellControl());
  c->OnInitChildren(2, 1, g->CalcCellRect(2, 1));
  CPoint p = c->m_pButton->GetRect().CenterPoint();
  g->ClientToScreen(&p);
  quilex::offscreen::Click(p.x, p.y);
  ASSERT_TRUE(c->IsActive());
  EXPECT_TRUE(c->GetComboWnd()->GetDroppedState());
  quilex::offscreen::Press(VK_UP);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Apple");
}

TEST_F(ComboWndCellTest, AnIndexComboStoresTheIndexAndShowsTheItem) {
  CGXGridWnd* g = Grid();
  constexpr WORD kIndexCombo = 30001;
  auto* c = new CGXComboBoxWnd(g, kIndexCombo, WS_VSCROLL | CBS_DROPDOWNLIST);
  c->m_nIndexBase = 1;
  c->m_bDisplayChoice = TRUE;
  g->RegisterControl(kIndexCombo, c);
  g->SetStyleRange(CGXCellRange(1, 3, 4, 3), &CGXStyle().SetControl(kIndexCombo).SetChoiceList("Apple\nPear\nPlum"));
  struct Case {
    const char* value;
    const char* shown;
  } cases[] = {{"2", "Pear"}, {"1", "Apple"}, {"0", ""}, {"4", ""}, {"65536", ""}, {"-1", ""}, {"abc", ""}};
  for (const Case& k : cases) {
    CString shown;
    c->GetControlText(shown, 1, 3, k.value, g->LookupStyleRowCol(1, 3));
    EXPECT_EQ(shown, k.shown) << k.value;
  }
  CString text = "pl";
  EXPECT_TRUE(c->ConvertControlTextToValue(text, 1, 3, nullptr));
  EXPECT_EQ(text, "3");
  g->SetValueRange(CGXCellRange(1, 3), "2");
  ASSERT_TRUE(g->SetCurrentCell(1, 3));
  EXPECT_EQ(c->GetComboWnd()->GetCurSel(), 1);
  AltDown();
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_RETURN);
  ASSERT_TRUE(g->SetCurrentCell(2, 3));
  EXPECT_EQ(g->GetValueRowCol(1, 3), "3");
}

TEST_F(ComboWndCellTest, PictureOfTheCurrentCellsButton) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/combownd_cells.png"));
}

}  // namespace
