// Covered cells: storing, looking up, refusing, trimming before removals,
// undo, and how a covered block looks.
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

using CoveredTest = FeatureTest;

std::string Covered(CGXGridCore* g, DWORD r, DWORD c) {
  CGXCellRange range;
  if (!g->GetCoveredCellsRowCol(r, c, range)) return "none";
  return std::to_string(range.top) + "," + std::to_string(range.left) + "-" + std::to_string(range.bottom) + "," +
         std::to_string(range.right);
}

TEST_F(CoveredTest, LookupsStoresAndRefusals) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 4, 5));
  EXPECT_EQ(Covered(g, 3, 4), "2,2-4,5");
  EXPECT_EQ(Covered(g, 5, 5), "none");
  EXPECT_EQ(Covered(g, 0xFFFFFFFF, 2), "none");
  // the same block again, or a change from a cell that is not its top-left
  EXPECT_FALSE(g->SetCoveredCellsRowCol(2, 2, 4, 5));
  EXPECT_FALSE(g->SetCoveredCellsRowCol(3, 3, 6, 6));
  // overlapping another block is refused and changes nothing
  EXPECT_FALSE(g->SetCoveredCellsRowCol(3, 1, 3, 3));
  EXPECT_EQ(Covered(g, 3, 1), "none");
  EXPECT_EQ(g->GetParam()->m_CoveredCellsList.GetCount(), 1);
  // a single cell is never covered; covering the top-left cell alone uncovers
  EXPECT_FALSE(g->SetCoveredCellsRowCol(8, 8, 8, 8));
  EXPECT_TRUE(g->SetCoveredCellsRowCol(2, 2, 2, 2));
  EXPECT_EQ(Covered(g, 3, 4), "none");
  // shrinking frees the columns and rows it gives up
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 4, 5));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 3, 3));
  EXPECT_EQ(Covered(g, 2, 4), "none");
  EXPECT_EQ(Covered(g, 4, 2), "none");
  EXPECT_EQ(Covered(g, 3, 3), "2,2-3,3");
  // huge coordinates are refused, and so is a block whose cells could not
  // all be mapped; a block far down a large grid costs only its own rows
  EXPECT_FALSE(g->SetCoveredCellsRowCol(1, 1, 0x7FFFFFFF, 2));
  g->SetRowCount(2000000000);
  g->SetColCount(5000);
  EXPECT_FALSE(g->SetCoveredCellsRowCol(10, 1, 100000, 4000));
  EXPECT_EQ(Covered(g, 50, 50), "none");
  ASSERT_TRUE(g->SetCoveredCellsRowCol(1999999990, 4990, 1999999991, 4999));
  EXPECT_EQ(Covered(g, 1999999991, 4999), "1999999990,4990-1999999991,4999");
  EXPECT_TRUE(g->SetCoveredCellsRowCol(1999999990, 4990, 1999999990, 4990));
  EXPECT_EQ(Covered(g, 1999999991, 4999), "none");
  EXPECT_EQ(g->GetParam()->m_CoveredCellsList.GetCount(), 1);
  // a read-only grid refuses
  g->SetReadOnly(TRUE);
  EXPECT_FALSE(g->SetCoveredCellsRowCol(10, 1, 11, 2));
}

TEST_F(CoveredTest, RemovingRowsTrimsAndUncoversBlocks) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(3, 1, 6, 2));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(6, 4, 9, 5));
  ASSERT_TRUE(g->RemoveRows(5, 7));
  EXPECT_EQ(Covered(g, 3, 1), "3,1-4,2");
  EXPECT_EQ(Covered(g, 5, 4), "none");
  EXPECT_EQ(g->GetParam()->m_CoveredCellsList.GetCount(), 1);
}

TEST_F(CoveredTest, UndoRestoresTheExtentAndMovesTheCurrentCell) {
  LoggingGridWnd* g = MakeGrid(20, 10);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 3, 3));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 5, 6));
  g->SetCurrentCell(9, 9);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Covered(g, 2, 2), "2,2-3,3");
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_EQ(r, 2u);
  EXPECT_EQ(c, 2u);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Covered(g, 2, 2), "none");
  ASSERT_TRUE(g->Redo());
  ASSERT_TRUE(g->Redo());
  EXPECT_EQ(Covered(g, 4, 6), "2,2-5,6");
}

TEST_F(CoveredTest, ACoveredBlockShowsAsOneCell) {
  LoggingGridWnd* g = MakeGrid(12, 6, 420, 240);
  g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetValue("covered block"));
  g->SetStyleRange(CGXCellRange(2, 3), CGXStyle().SetValue("hidden"));
  g->SetStyleRange(CGXCellRange(6, 1), CGXStyle().SetValue("beside"));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 4, 4));
  ASSERT_TRUE(g->SetCoveredCellsRowCol(6, 2, 7, 3));
  g->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("covered.png")));
  // the block is one cell: no grid line inside it, its text not cut at the
  // first column's border, and the covered cell's own text not drawn
  CRect block = g->CalcCellRectWithCovered(3, 3);
  EXPECT_EQ(block, g->CalcRectFromRowColRange(2, 2, 4, 4));
  CClientDC dc(g);
  int lineX = g->CalcCellRect(2, 3).left;
  auto lineAt = [&](int y) {
    for (int x = lineX - 2; x <= lineX + 1; ++x)
      if ((dc.GetPixel(x, y) & 0xFFFFFF) != RGB(255, 255, 255)) return true;
    return false;
  };
  EXPECT_FALSE(lineAt(block.CenterPoint().y + 4));
  EXPECT_TRUE(lineAt(g->CalcCellRect(5, 3).CenterPoint().y));
}

}  // namespace
