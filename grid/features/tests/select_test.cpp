// Selecting with the mouse, the keys and the program: the ranges stored and
// the cells whose display flips.
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

using SelectTest = FeatureTest;
using Cells = std::set<std::pair<DWORD, DWORD>>;

// Returns the grid's own list by reference, so each call sees the ranges as they stand at that
// moment.
CGXRangeList& Sel(CGXGridCore* g) { return g->GetParam()->m_SelRects; }

TEST_F(SelectTest, WithoutTheFeatureNothingIsSelected) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  // Without this object both ways in have to do nothing: the program's calls and a whole mouse
  // drag.
  g->m_pUserSelectRangeImp = nullptr;
  g->SelectRange(CGXCellRange(1, 1, 2, 2));
  EXPECT_FALSE(g->StoreSelectRange(CGXCellRange(1, 1, 2, 2)));
  Press(2, 2);
  MoveTo(4, 4);
  Release(4, 4);
  EXPECT_EQ(Sel(g).GetCount(), 0);
}

TEST_F(SelectTest, PressDragReleaseSequences) {
  struct Case {
    const char* name;
    std::pair<DWORD, DWORD> press;
    UINT flags;
    std::vector<std::pair<DWORD, DWORD>> moves;
    const char* expected;
  };
  // Ranges are written with the smaller row and column first, whichever way the drag went: from
  // 4,4 back to 2,2 gives 2,2-4,4. A move into header row 0 during a drag over cells ends at row
  // 1, so 4,3 to 0,3 gives 1,3-4,3. Empty text means that no range is left.
  const Case cases[] = {
      {"corner selects the table", {0, 0}, 0, {}, "table"},
      {"plain click leaves nothing", {3, 3}, 0, {}, ""},
      {"drag over cells", {2, 2}, 0, {{3, 3}, {4, 5}}, "cells 2,2-4,5"},
      {"drag back over the anchor", {4, 4}, 0, {{2, 2}}, "cells 2,2-4,4"},
      {"column headers 3 to 6", {0, 3}, 0, {{0, 4}, {0, 6}}, "cols 3-6"},
      {"row headers 2 to 5", {2, 0}, 0, {{5, 0}}, "rows 2-5"},
      {"from a cell into the header row", {4, 3}, 0, {{0, 3}}, "cells 1,3-4,3"},
      {"ctrl click adds the current cell and the cell", {3, 3}, MK_CONTROL, {}, "cells 1,1-1,1; cells 3,3-3,3"},
  };
  for (const Case& c : cases) {
    MakeGrid(20, 10);
    // The ctrl case depends on this current cell: it becomes the first range, 1,1-1,1, ahead of
    // the clicked cell.
    Grid()->SetCurrentCell(1, 1);
    Press(c.press.first, c.press.second, c.flags);
    std::pair<DWORD, DWORD> last = c.press;
    for (auto m : c.moves) {
      MoveTo(m.first, m.second);
      last = m;
    }
    Release(last.first, last.second, c.flags);
    EXPECT_EQ(Ranges(Sel(Grid())), c.expected) << c.name;
    // The fixture is taken down and set up by hand so that no selection passes into the next case;
    // the last SetUp is matched by the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(SelectTest, CornerPressTogglesTheTable) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  Press(0, 0);
  Release(0, 0);
  EXPECT_EQ(Ranges(Sel(g)), "table");
  EXPECT_TRUE(g->IsSelected(5, 5));
  Press(0, 0);
  Release(0, 0);
  EXPECT_FALSE(g->IsSelected(5, 5));
}

TEST_F(SelectTest, ShiftClickExtendsFromTheCurrentCellOrTheFirstCell) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  g->SetCurrentCell(2, 2);
  Press(4, 5, MK_SHIFT);
  Release(4, 5, MK_SHIFT);
  EXPECT_EQ(Ranges(Sel(g)), "cells 2,2-4,5");
  // a further shift-click extends the same range from the same anchor
  Press(3, 3, MK_SHIFT);
  Release(3, 3, MK_SHIFT);
  EXPECT_EQ(Ranges(Sel(g)), "cells 2,2-3,3");
  // With neither a current cell nor a range left to extend, the click at 3,3 selects from cell
  // 1,1.
  g->ResetCurrentCell();
  g->SetSelection(nullptr);
  Press(3, 3, MK_SHIFT);
  Release(3, 3, MK_SHIFT);
  EXPECT_EQ(Ranges(Sel(g)), "cells 1,1-3,3");
}

TEST_F(SelectTest, OnlyTheCellsThatFlipAreRepainted) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  Press(2, 2);
  MoveTo(3, 3);
  EXPECT_EQ(g->inverted, (Cells{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
  g->inverted.clear();
  // The drag shrinks from 2,2-3,3 to 2,2-2,3, so only the two cells of row 3 flip back; row 2
  // stays selected and must not be touched.
  MoveTo(2, 3);
  EXPECT_EQ(g->inverted, (Cells{{3, 2}, {3, 3}}));
  g->inverted.clear();
  Release(2, 3);
  EXPECT_TRUE(g->inverted.empty());
  // clearing flips every selected visible cell once
  g->SetSelection(nullptr);
  EXPECT_EQ(g->inverted, (Cells{{2, 2}, {2, 3}}));
  // clearing an empty selection flips nothing
  g->inverted.clear();
  g->SetSelection(nullptr);
  EXPECT_TRUE(g->inverted.empty());
  // a program's selection of a block partly off screen flips the visible part
  g->SelectRange(CGXCellRange(1, 1, 1000, 1));
  EXPECT_EQ(g->inverted.size(), g->GetLastVisibleRow());
}

TEST_F(SelectTest, DeselectingSplitsTheRanges) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  g->SelectRange(CGXCellRange(1, 2, 10, 5));
  // FALSE takes the range away instead of adding it. Rows 3 to 4 cut out of rows 1 to 10 leave 1
  // to 2 and 5 to 10, each still limited to columns 2 to 5.
  g->SelectRange(CGXCellRange().SetRows(3, 4), FALSE);
  EXPECT_EQ(Ranges(Sel(g)), "cells 1,2-2,5; cells 5,2-10,5");
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetTable());
  g->SelectRange(CGXCellRange().SetCols(3, 3), FALSE);
  EXPECT_EQ(Ranges(Sel(g)), "cols 1-2; cols 4-10");
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange(2, 2, 6, 6));
  g->SelectRange(CGXCellRange(4, 4, 4, 4), FALSE);
  // A hole in the middle leaves four pieces: the rows above and below it at full width, and the
  // columns left and right of it at full height. They overlap, as 2,2-3,6 and 2,2-6,3 share
  // 2,2-3,3, so the pieces cannot be added up to count cells.
  EXPECT_EQ(Ranges(Sel(g)), "cells 2,2-3,6; cells 5,2-6,6; cells 2,2-6,3; cells 2,5-6,6");
  EXPECT_FALSE(g->IsSelected(4, 4));
  EXPECT_TRUE(g->IsSelected(4, 3));
  EXPECT_TRUE(g->IsSelected(3, 4));
}

TEST_F(SelectTest, CtrlClickOnASelectedRowHeaderRemovesTheRow) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  g->SelectRange(CGXCellRange().SetRows(2, 6));
  // Ctrl is given both as key state and as a flag of the mouse message, as with a real keyboard
  // and mouse.
  quilex::user::SetKeyDown(VK_CONTROL, true);
  Press(4, 0, MK_CONTROL);
  Release(4, 0, MK_CONTROL);
  quilex::user::SetKeyDown(VK_CONTROL, false);
  EXPECT_FALSE(g->IsSelected(4, 3));
  EXPECT_TRUE(g->IsSelected(3, 3));
  EXPECT_TRUE(g->IsSelected(5, 3));
}

TEST_F(SelectTest, ShiftWithTheCursorKeysExtendsAndPlainKeysEndTheExtension) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  g->SetFocus();
  g->SetCurrentCell(2, 2);
  quilex::user::SetKeyDown(VK_SHIFT, true);
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  g->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
  // Shift has to be up before the next key, which must arrive as a plain cursor key and end the
  // extension.
  quilex::user::SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(Ranges(Sel(g)), "cells 2,2-3,3");
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(g->m_posSelExtend, nullptr);
  EXPECT_EQ(Ranges(Sel(g)), "cells 2,2-3,3");  // the ranges stay
}

// A program's grid that refuses selections starting in column 3 and hears
// what each start was asked with.
class RefusingGrid : public LoggingGridWnd {
 public:
  struct Ask {
    DWORD row, col;
    UINT flags;
    int x, y;
  };
  std::vector<Ask> asked;
  // Each question is recorded before it is answered, so refused starts can be examined too. The
  // answer depends on the column alone.
  BOOL CanChangeSelection(DWORD nRow, DWORD nCol, UINT flags, int x, int y) override {
    asked.push_back({nRow, nCol, flags, x, y});
    return nCol != 3;
  }
};

TEST_F(SelectTest, TheGridIsAskedWithTheCellButtonsAndPointBeforeASelectionStarts) {
  auto* g = static_cast<RefusingGrid*>(GridTest::MakeGrid(20, 10, 640, 480, new RefusingGrid));
  // The drag goes on into column 5, which would be allowed, but the refusal at the press holds
  // until the button is released.
  Press(4, 3);
  MoveTo(6, 5);
  Release(6, 5);
  EXPECT_EQ(Sel(g).GetCount(), 0) << "refused";
  ASSERT_FALSE(g->asked.empty());
  const CPoint at = Center(4, 3);
  EXPECT_EQ(g->asked.front().row, 4u);
  EXPECT_EQ(g->asked.front().col, 3u);
  EXPECT_TRUE(g->asked.front().flags & MK_LBUTTON);
  EXPECT_EQ(CPoint(g->asked.front().x, g->asked.front().y), at);
  Press(4, 2);
  MoveTo(6, 2);
  Release(6, 2);
  EXPECT_EQ(Ranges(Sel(g)), "cells 4,2-6,2");
  // the keyboard's extension asks with no buttons and no point
  g->asked.clear();
  g->SetFocus();
  g->SetCurrentCell(2, 4);
  // The ranges and the extension left by the mouse drag are dropped, so the key starts a new
  // selection and the grid is asked again.
  g->GetParam()->m_SelRects.DeleteAll();
  g->m_posSelExtend = nullptr;
  quilex::user::SetKeyDown(VK_SHIFT, true);
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  quilex::user::SetKeyDown(VK_SHIFT, false);
  ASSERT_FALSE(g->asked.empty());
  // The question names 2,4, the cell the extension starts from, not 3,4 below it.
  EXPECT_EQ(g->asked.back().row, 2u);
  EXPECT_EQ(g->asked.back().col, 4u);
  EXPECT_EQ(g->asked.back().flags, 0u);
  EXPECT_EQ(g->asked.back().x, 0);
}

TEST_F(SelectTest, RowSelectModes) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  g->SetFocus();
  g->GetParam()->m_nRowSelectMode = 1;
  g->SetCurrentCell(3, 2);
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  // In mode 1 the selected row follows the current cell and replaces the row before it: from row 3
  // one step down leaves only row 4, the next only row 5.
  EXPECT_EQ(Ranges(Sel(g)), "rows 4-4");
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(Ranges(Sel(g)), "rows 5-5");
  g->GetParam()->m_nRowSelectMode = 2;
  // The current cell is still in row 5, so two steps with shift held extend from there to row 7.
  g->SetSelection(nullptr);
  quilex::user::SetKeyDown(VK_SHIFT, true);
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  quilex::user::SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(Ranges(Sel(g)), "rows 5-7");
  // exactly 2: a press in the column headers stores a column nobody has
  g->SetSelection(nullptr);
  Press(0, 4);
  Release(0, 4);
  // Both ends are the largest DWORD, far beyond the 10 columns, so the list holds a range while
  // the cells under the pressed header stay unselected.
  EXPECT_EQ(Ranges(Sel(g)), "cols 4294967295-4294967295");
  EXPECT_FALSE(g->IsSelected(3, 4));
}

}  // namespace
