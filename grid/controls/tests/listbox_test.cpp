// The list-box cell: picking a line with the keys stores it, entering and
// leaving without a pick keeps the value, the inactive cell shows the
// value's line inverted and in view.
#include "fixture.h"

#include <grid/gxcore.h>
#include <grid/gxlistbox.h>
#include <platform/offscreen.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

class ListBoxCellTest : public GridTest {
 protected:
  CGXGridWnd* Grid() {
    CGXGridWnd* g = MakeGrid(6, 3, 330, 200);
    g->SetColWidth(1, 3, 100);
    g->SetRowHeight(1, 6, 50);
    CGXStyle list;
    list.SetControlId(GX_IDS_CTRL_LISTBOX).SetChoiceList("Apple\nPear\nPlum\nQuince\nSloe");
    g->SetStyleRange(CGXCellRange(1, 1, 3, 1), &list);
    g->SetValueRange(CGXCellRange(1, 1), "Pear");
    g->SetValueRange(CGXCellRange(2, 1), "Kiwi");
    g->SetValueRange(CGXCellRange(3, 1), "Sloe");
    g->SetFocus();
    return g;
  }
};

TEST_F(ListBoxCellTest, APickedLineIsStoredAndAnUntouchedCellKeepsItsValue) {
  CGXGridWnd* g = Grid();
  // entering and leaving, the list shown in between: nothing changes
  for (DWORD row : {1u, 2u}) {
    ASSERT_TRUE(g->SetCurrentCell(row, 1));
    quilex::offscreen::Press(VK_HOME);
    quilex::offscreen::Pump();
    CGXControl* c = g->GetCurrentCellControl();
    ASSERT_TRUE(c->IsKindOf(RUNTIME_CLASS(CGXListBox)));
    EXPECT_TRUE(c->IsActive());
    EXPECT_TRUE(c->GetWndPtr()->IsWindowVisible());
    EXPECT_FALSE(c->GetModify()) << row;
    quilex::offscreen::Press(VK_TAB);
  }
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Pear");
  EXPECT_EQ(g->GetValueRowCol(2, 1), "Kiwi");
  // Down in the shown list picks the next line
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Press(VK_HOME);
  quilex::offscreen::Pump();
  EXPECT_EQ(::GetFocus(), g->GetCurrentCellControl()->GetWndPtr()->m_hWnd);
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Press(VK_DOWN);
  EXPECT_TRUE(g->GetCurrentCellControl()->GetModify());
  quilex::offscreen::Press(VK_TAB);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "Quince");
  DWORD r = 0, col = 0;
  g->GetCurrentCell(r, col);
  EXPECT_EQ(col, 2u);
}

TEST_F(ListBoxCellTest, PictureOfListCellsWithTheValueInView) {
  CGXGridWnd* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(1, 2));
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(m_frame->m_hWnd,
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/listbox_cells.png"));
}

}  // namespace
