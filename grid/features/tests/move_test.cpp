// Moving rows and columns (with their sizes, styles, hidden flags, covered
// blocks and the current cell), direct copy and move of cells, the freeze
// commands, and undoing insertions and removals.
#include "fixture.h"

#include <grid/gxcopymove.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using MoveTest = FeatureTest;

// Rows 1..n hold "r<row>" in column 1 and the height 20 + row.
void Label(CGXGridCore* g, DWORD n, BOOL bRows) {
  // Index 0 is the header, so labelling starts at 1. Each line gets a size of its own next to its
  // text: row 3 holds "r3" at height 23, column 3 holds "c3" at width 43. A move that carried the
  // values but left the sizes behind would therefore show up in Order.
  for (DWORD i = 1; i <= n; ++i) {
    CString v;
    v.Format("%c%u", bRows ? 'r' : 'c', i);
    if (bRows) {
      g->SetValueRange(CGXCellRange(i, 1), v);
      g->SetRowHeight(i, i, 20 + int(i));
    } else {
      g->SetValueRange(CGXCellRange(1, i), v);
      g->SetColWidth(i, i, 40 + int(i));
    }
  }
}

std::string Order(CGXGridCore* g, DWORD n, BOOL bRows) {
  std::string s;
  for (DWORD i = 1; i <= n; ++i) {
    CString v = bRows ? g->GetValueRowCol(i, 1) : g->GetValueRowCol(1, i);
    int size = bRows ? g->GetRowHeight(i) : g->GetColWidth(i);
    s += std::string(v) + "/" + std::to_string(size) + " ";
  }
  return s;
}

// The block is from..to, and dest is the number its first line has after the move, not the line it
// is inserted before: {2, 3, 6} leaves old rows 2 and 3 at 6 and 7. The last line of the block,
// dest + (to - from), must still lie within the grid.
struct MoveCase {
  DWORD from, to, dest;
  const char* order;    // the labels of rows 1..8 after the move
  DWORD current[4][2];  // current row before -> after
};

// Each case runs on a new grid for every starting position of the current cell, first for rows and
// then for columns, so no undo history or earlier move leaks into the next check.
TEST_F(MoveTest, RowsAndColumnsMoveWithTheirDataSizesAndTheCurrentCell) {
  const MoveCase cases[] = {
      {2, 3, 6, "1 4 5 6 7 2 3 8", {{3, 7}, {5, 3}, {8, 8}, {1, 1}}},
      {6, 7, 2, "1 6 7 2 3 4 5 8", {{6, 2}, {2, 4}, {5, 7}, {8, 8}}},
      {1, 1, 8, "2 3 4 5 6 7 8 1", {{1, 8}, {8, 7}, {2, 1}, {5, 4}}},
      {3, 6, 4, "1 2 7 3 4 5 6 8", {{3, 4}, {7, 3}, {6, 7}, {2, 2}}},  // the block lands inside itself
  };
  for (BOOL bRows : {TRUE, FALSE}) {
    for (const MoveCase& c : cases) {
      for (const auto& cur : c.current) {
        LoggingGridWnd* g = MakeGrid(8, 8);
        Label(g, 8, bRows);
        std::string original = Order(g, 8, bRows);
        // Only the coordinate along the moved axis varies; the other stays at 2, so one table
        // serves rows and columns alike.
        g->SetCurrentCell(bRows ? cur[0] : 2, bRows ? 2 : cur[0]);
        ASSERT_TRUE(bRows ? g->MoveRows(c.from, c.to, c.dest) : g->MoveCols(c.from, c.to, c.dest));
        std::string expected, labels = c.order;
        // Steps by two because the labels are single digits with one space between them; a case
        // with ten or more lines would need another way of parsing. For rows the digit 4 becomes
        // "r4/24 ", for columns "c4/44 ".
        for (size_t i = 0; i < labels.size(); i += 2) {
          int n = labels[i] - '0';
          expected += std::string(1, bRows ? 'r' : 'c') + labels[i] + "/" + std::to_string((bRows ? 20 : 40) + n) + " ";
        }
        EXPECT_EQ(Order(g, 8, bRows), expected) << c.from << ".." << c.to << "->" << c.dest;
        DWORD row = 0, col = 0;
        ASSERT_TRUE(g->GetCurrentCell(row, col));
        EXPECT_EQ(bRows ? row : col, cur[1])
            << "current " << cur[0] << " after " << c.from << ".." << c.to << "->" << c.dest;
        // Undo has to restore sizes as well as values, since Order compares both, and Redo must
        // then reach the same moved state again.
        ASSERT_TRUE(g->Undo());
        EXPECT_EQ(Order(g, 8, bRows), original) << "one undo step moves the block back";
        ASSERT_TRUE(g->Redo());
        EXPECT_EQ(Order(g, 8, bRows), expected);
      }
    }
  }
}

TEST_F(MoveTest, RefusedMovesChangeNothing) {
  LoggingGridWnd* g = MakeGrid(8, 8);
  Label(g, 8, TRUE);
  std::string before = Order(g, 8, TRUE);
  // Counted after Label, so that only a step added by one of the refused moves could change it.
  INT_PTR undo = g->GetParam()->m_UndoList.GetCount();
  EXPECT_FALSE(g->MoveRows(3, 4, 3)) << "onto itself";
  EXPECT_FALSE(g->MoveRows(0, 2, 4)) << "the header row";
  EXPECT_FALSE(g->MoveRows(5, 4, 1)) << "reversed";
  EXPECT_FALSE(g->MoveRows(7, 9, 1)) << "beyond the rows";
  EXPECT_FALSE(g->MoveRows(2, 3, 8)) << "the block would end beyond the rows";
  // Row numbers are 32-bit and unsigned: dest + (to - from) is 0xFFFFFFFF + 1 here, which wraps to
  // 0 and would pass a plain comparison with the row count. The column call below wraps in the
  // same way through its end, as 2 + 0xFFFFFFFE.
  EXPECT_FALSE(g->MoveRows(2, 3, 0xFFFFFFFF));
  EXPECT_FALSE(g->MoveCols(1, 0xFFFFFFFF, 2));
  g->SetReadOnly(TRUE);
  EXPECT_FALSE(g->MoveRows(2, 3, 5)) << "read-only";
  g->SetReadOnly(FALSE);
  EXPECT_EQ(Order(g, 8, TRUE), before);
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), undo) << "a refused move leaves no undo step";
}

TEST_F(MoveTest, HiddenFlagsCoveredBlocksAndSelectionMoveAlong) {
  LoggingGridWnd* g = MakeGrid(10, 6);
  g->HideRows(3, 3);
  g->SetCoveredCellsRowCol(2, 2, 3, 4);
  g->SelectRange(CGXCellRange(2, 5, 2, 6));
  // Rows 2-3 become rows 7-8, so whatever belonged to row 2 is now expected at 7 and whatever
  // belonged to row 3 at 8: the hidden flag at 8, the covered block over 7-8, the selection at 7.
  ASSERT_TRUE(g->MoveRows(2, 3, 7));
  EXPECT_FALSE(g->IsRowHidden(3));
  EXPECT_TRUE(g->IsRowHidden(8));
  CGXCellRange r;
  // Asked through a cell inside the block rather than its top left one; the lookup must return the
  // whole range either way.
  ASSERT_TRUE(g->GetCoveredCellsRowCol(8, 3, r));
  EXPECT_EQ(r, CGXCellRange(7, 2, 8, 4));
  EXPECT_FALSE(g->GetCoveredCellsRowCol(2, 2, r));
  EXPECT_TRUE(g->IsSelected(7, 5));
  ASSERT_TRUE(g->Undo());
  EXPECT_TRUE(g->IsRowHidden(3));
  ASSERT_TRUE(g->GetCoveredCellsRowCol(3, 4, r));
  EXPECT_EQ(r, CGXCellRange(2, 2, 3, 4));
  // a block the move would tear apart is uncovered, and comes back on undo
  g->SetCoveredCellsRowCol(1, 6, 3, 6);
  // Row 3 is the last row of the block over rows 1-3 in column 6. Taking it alone to row 9 would
  // split the block, so neither the rows left behind nor the row at its new place may report a
  // covered range.
  ASSERT_TRUE(g->MoveRows(3, 3, 9));
  EXPECT_FALSE(g->GetCoveredCellsRowCol(1, 6, r));
  EXPECT_FALSE(g->GetCoveredCellsRowCol(9, 6, r));
  ASSERT_TRUE(g->Undo());
  ASSERT_TRUE(g->GetCoveredCellsRowCol(3, 6, r));
  EXPECT_EQ(r, CGXCellRange(1, 6, 3, 6));
  // a hidden column far beyond the moved ones keeps its place
  g->HideCols(6, 6);
  // Columns 1-2 swap places with 3-4, and column 6 lies outside that span. The check of column 4
  // catches a hidden flag wrongly shifted left by the two moved columns, 6 - 2 = 4.
  ASSERT_TRUE(g->MoveCols(1, 2, 3));
  EXPECT_TRUE(g->IsColHidden(6));
  EXPECT_FALSE(g->IsColHidden(4));
}

TEST_F(MoveTest, ATypeOneMoveRecordsNothingAndWithTheRedrawLockNothingIsPainted) {
  LoggingGridWnd* g = MakeGrid(8, 4);
  Label(g, 8, TRUE);
  // Labelling comes first and the list is emptied afterwards, so a count of 0 after the move can
  // only mean that the move itself recorded nothing.
  g->GetParam()->EmptyUndoList();
  ASSERT_TRUE(g->MoveRows(1, 2, 5, GX_UPDATENOW, 1));
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), 0);
  g->SetCurrentCell(5, 2);
  // Paints whatever is still pending; otherwise the update rectangle checked below could stem from
  // the labelling or from setting the current cell.
  g->UpdateWindow();
  g->GetParam()->m_bLockRedraw = TRUE;
  ASSERT_TRUE(g->MoveRows(5, 5, 1));
  DWORD row = 0, col = 0;
  g->GetCurrentCell(row, col);
  EXPECT_EQ(row, 1u) << "renumbered under the lock";
  CRect dirty;
  // GetUpdateRect returns FALSE when no part of the window waits for painting; its last argument
  // keeps the query from erasing the background.
  EXPECT_FALSE(::GetUpdateRect(g->GetSafeHwnd(), &dirty, FALSE)) << "nothing painted under the lock";
  g->GetParam()->m_bLockRedraw = FALSE;
}

TEST_F(MoveTest, RemovingAndInsertingRowsUndoesExactly) {
  LoggingGridWnd* g = MakeGrid(8, 4);
  Label(g, 8, TRUE);
  // Row 4 sits in the middle of the removed rows 3-5. Its row style and the value of its header
  // cell are both read back through (4, 0) after the undo, so neither may overwrite the other when
  // they are restored.
  g->SetStyleRange(CGXCellRange().SetRows(4, 4), CGXStyle().SetTextColor(RGB(200, 0, 0)), 0);
  g->SetStyleRange(CGXCellRange(4, 0), CGXStyle().SetValue("hdr"), 0);
  std::string before = Order(g, 8, TRUE);
  ASSERT_TRUE(g->RemoveRows(3, 5));
  EXPECT_EQ(g->GetRowCount(), 5u);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Order(g, 8, TRUE), before) << "values and heights come back";
  CGXStyle s;
  ASSERT_TRUE(g->GetStyleRowCol(4, 0, s, 0, -1));
  EXPECT_EQ(s.GetTextColor(), RGB(200, 0, 0)) << "the row style comes back";
  EXPECT_STREQ(g->GetValueRowCol(4, 0), "hdr");
  ASSERT_TRUE(g->Redo());
  EXPECT_EQ(g->GetRowCount(), 5u);
  // With rows 3-5 gone again, the old row 6 has moved up to row 3.
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "r6");
  ASSERT_TRUE(g->Undo());
  ASSERT_TRUE(g->InsertCols(2, 2));
  EXPECT_EQ(g->GetColCount(), 6u);
  ASSERT_TRUE(g->Undo()) << "undoing an insertion removes the columns again";
  EXPECT_EQ(g->GetColCount(), 4u);
  EXPECT_EQ(Order(g, 8, TRUE), before);
}

TEST_F(MoveTest, ARefusedRemovalOfAReadOnlyGridRecordsNothing) {
  LoggingGridWnd* g = MakeGrid(8, 4);
  INT_PTR undo = g->GetParam()->m_UndoList.GetCount();
  g->SetReadOnly(TRUE);
  EXPECT_FALSE(g->RemoveRows(2, 3));
  EXPECT_FALSE(g->RemoveCols(1, 1));
  EXPECT_EQ(g->GetRowCount(), 8u);
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), undo);
}

TEST_F(MoveTest, DirectCopyAndMoveOfCellsInOneUndoStep) {
  LoggingGridWnd* g = MakeGrid(8, 8);
  // Empty cells add nothing to the joined strings below, so "abc" from four cells means that one
  // of them is empty.
  auto cell = [g](DWORD r, DWORD c) { return std::string(g->GetValueRowCol(r, c)); };
  g->SetValueRange(CGXCellRange(1, 1), "a");
  g->SetValueRange(CGXCellRange(1, 2), "b");
  g->SetValueRange(CGXCellRange(2, 1), "c");
  g->SetValueRange(CGXCellRange(3, 3), "x");
  // an overlapping copy gives what a copy to a separate place gives
  ASSERT_TRUE(g->CopyCellsDirect(CGXCellRange(1, 1, 2, 2), 2, 2));
  // Source and target share cell (2, 2). The empty source cell (2, 2) must land on (3, 3) and
  // blank out its "x"; a copy that read cells after writing them would find the new "a" there and
  // give "abca".
  EXPECT_EQ(cell(2, 2) + cell(2, 3) + cell(3, 2) + cell(3, 3), "abc");
  EXPECT_EQ(cell(1, 1), "a");
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(cell(2, 2) + cell(2, 3) + cell(3, 2) + cell(3, 3), "x");
  // a move keeps what it overwrites for its undo
  ASSERT_TRUE(g->MoveCellsDirect(CGXCellRange(1, 1, 2, 2), 2, 2));
  // The source cell (2, 2) is left out because it is also the first target cell and now holds "a".
  EXPECT_EQ(cell(1, 1) + cell(1, 2) + cell(2, 1), "");
  EXPECT_EQ(cell(2, 2) + cell(2, 3) + cell(3, 2) + cell(3, 3), "abc");
  ASSERT_TRUE(g->Undo());
  // The overwritten "x" is back along with the three source values.
  EXPECT_EQ(cell(1, 1) + cell(1, 2) + cell(2, 1) + cell(3, 3), "abcx");
  EXPECT_EQ(cell(2, 2) + cell(2, 3) + cell(3, 2), "");
  ASSERT_TRUE(g->Redo());
  EXPECT_EQ(cell(2, 2) + cell(2, 3) + cell(3, 3) + cell(1, 1), "ab");
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(cell(3, 3), "x");
  EXPECT_FALSE(g->CopyCellsDirect(CGXCellRange(1, 1, 2, 2), 0x7FFFFFFE, 1)) << "beyond the coordinates";
  g->SetReadOnly(TRUE);
  EXPECT_FALSE(g->MoveCellsDirect(CGXCellRange(1, 1), 5, 5));
  EXPECT_EQ(cell(1, 1), "a");
}

TEST_F(MoveTest, FreezingMovesTheSelectedColumnsToTheFrontAndBack) {
  LoggingGridWnd* g = MakeGrid(6, 8);
  Label(g, 8, FALSE);
  EXPECT_FALSE(g->CanFreezeCols()) << "nothing selected";
  g->SelectRange(CGXCellRange(2, 2, 3, 3));
  EXPECT_FALSE(g->CanFreezeCols()) << "cells, not whole columns";
  // Clears the earlier ranges first, since a further SelectRange adds to the selection, as the two
  // spans below rely on.
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetCols(2, 2));
  g->SelectRange(CGXCellRange().SetCols(5, 6));
  EXPECT_FALSE(g->CanFreezeCols()) << "two spans";
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetCols(5, 6));
  ASSERT_TRUE(g->CanFreezeCols());
  g->FreezeCols();
  EXPECT_EQ(g->GetFrozenCols(), 2u);
  // The selected columns 5-6 come to the front with their widths, and the old column 1 follows
  // them.
  EXPECT_EQ(Order(g, 3, FALSE), "c5/45 c6/46 c1/41 ");
  EXPECT_FALSE(g->CanFreezeCols()) << "already frozen";
  // The move and the frozen count must go back together: a single Undo restores both.
  ASSERT_TRUE(g->Undo()) << "one step";
  EXPECT_EQ(g->GetFrozenCols(), 0u);
  EXPECT_EQ(Order(g, 3, FALSE), "c1/41 c2/42 c3/43 ");
  ASSERT_TRUE(g->Redo());
  ASSERT_TRUE(g->CanUnfreezeCols());
  // Unfreezing also returns columns 5-6 to their old places, unlike setting the count to 0, which
  // would leave them in front.
  g->UnfreezeCols();
  EXPECT_EQ(g->GetFrozenCols(), 0u);
  EXPECT_EQ(Order(g, 6, FALSE), "c1/41 c2/42 c3/43 c4/44 c5/45 c6/46 ");
  // rows freeze the same way; counts the application set only unfreeze
  g->SetFrozenRows(1, 0);
  g->GetParam()->m_FreezeRows = {};
  g->UnfreezeRows();
  EXPECT_EQ(g->GetFrozenRows(), 0u);
}

TEST_F(MoveTest, DraggingSelectedRowsByTheirHeaderDropsThemBeforeTheDropRow) {
  LoggingGridWnd* g = MakeGrid(10, 4);
  Label(g, 10, TRUE);
  // A colour set for this test, so that the pixel read from the marker line can be told from the
  // grid's other colours.
  g->GetParam()->GetProperties()->SetColor(3, RGB(0, 128, 0));
  g->SelectRange(CGXCellRange().SetRows(3, 4));
  Press(3, 0);
  ASSERT_TRUE(g->m_selDrag.bDragging);
  MoveTo(6, 0);
  ASSERT_NE(g->m_selDrag.pLineWnd, nullptr) << "the marker line shows the drop place";
  CRect line;
  g->m_selDrag.pLineWnd->GetWindowRect(&line);
  // GetWindowRect gives screen coordinates, while CalcCellRect works in the grid's client area.
  g->ScreenToClient(&line);
  EXPECT_EQ(line.top, g->CalcCellRect(6, 1).top) << "on the grid line at the top of the drop row";
  {
    // The inner scope releases this DC before the drop, which destroys the marker window it
    // belongs to.
    CClientDC dc(g->m_selDrag.pLineWnd.get());
    EXPECT_EQ(dc.GetPixel(line.Width() / 2, 0) & 0xFFFFFF, RGB(0, 128, 0)) << "in the drop-marker colour";
  }
  EXPECT_EQ(g->m_nCursorOverride, 20194) << "the drag cursor";
  MoveTo(8, 0);
  // The drop inserts before row 8 as numbered during the drag. The two dragged rows leave from
  // above it, so the block starts at 8 - 2 = 6.
  Release(8, 0);
  EXPECT_FALSE(g->m_selDrag.bDragging);
  EXPECT_EQ(g->m_selDrag.pLineWnd, nullptr);
  EXPECT_STREQ(g->GetValueRowCol(6, 1), "r3") << "rows 3-4 dropped at row 8 become rows 6-7";
  EXPECT_STREQ(g->GetValueRowCol(7, 1), "r4");
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "r5");
  EXPECT_EQ(Ranges(g->GetParam()->m_SelRects), "rows 6-7") << "the selection moves with them";
  ASSERT_TRUE(g->Undo());
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "r3");
  // onto itself or right behind itself nothing moves
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetRows(3, 4));
  // Rows 3 and 4 are the block itself, and before row 5 is where it already ends, so none of these
  // drops may change the order.
  for (DWORD drop : {3u, 4u, 5u}) {
    Press(3, 0);
    Release(drop, 0);
    EXPECT_STREQ(g->GetValueRowCol(3, 1), "r3") << drop;
  }
  // columns the same way, dropped before a column on the left
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetCols(3, 3));
  Press(0, 3);
  MoveTo(0, 1);
  Release(0, 1);
  EXPECT_EQ(Ranges(g->GetParam()->m_SelRects), "cols 1-1");
}

TEST_F(MoveTest, NoDragWithTheTableSelectedOrWithCtrl) {
  LoggingGridWnd* g = MakeGrid(10, 4);
  Label(g, 10, TRUE);
  g->SelectRange(CGXCellRange().SetTable());
  Press(3, 0);
  EXPECT_FALSE(g->m_selDrag.bDragging);
  Release(3, 0);
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetRows(3, 4));
  // MK_CONTROL only goes with the mouse message; this sets the key state as well. It must be
  // released again below, or later input would still see Ctrl held down.
  quilex::offscreen::Key(VK_CONTROL, true);
  Press(3, 0, MK_CONTROL);
  EXPECT_FALSE(g->m_selDrag.bDragging) << "Ctrl selects instead";
  // Released on another row on purpose: had a drag started, rows 3-4 would have moved and the
  // value check below would fail.
  Release(8, 0, MK_CONTROL);
  quilex::offscreen::Key(VK_CONTROL, false);
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "r3");
  // a cell that is no header of a whole selected row starts no drag
  g->SetSelection(nullptr);
  g->SelectRange(CGXCellRange().SetRows(3, 4));
  Press(3, 2);
  EXPECT_FALSE(g->m_selDrag.bDragging);
  Release(3, 2);
}

}  // namespace
