// Fitting rows and columns to their contents.
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

using FitTest = FeatureTest;

TEST_F(FitTest, ColumnsTakeTheWidthOfTheirWidestTextInOneStep) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  g->SetValueRange(CGXCellRange(2, 2), "a rather long text for column B", 0, 0);
  g->SetValueRange(CGXCellRange(3, 3), "x", 0, 0);
  int w = g->GetColWidth(2);
  INT_PTR before = g->GetParam()->m_UndoList.GetCount();
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3)));
  EXPECT_GT(g->GetColWidth(2), w);
  EXPECT_LT(g->GetColWidth(3), w) << "a short text narrows its column";
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), before + 1);
  int wide = g->GetColWidth(2);
  // only enlarging: the narrow column stays
  ASSERT_TRUE(g->Undo());
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3), TRUE, GX_UPDATENOW | 0x8));
  EXPECT_EQ(g->GetColWidth(2), wide);
  EXPECT_EQ(g->GetColWidth(3), w);
  // never wider than the window
  g->SetValueRange(CGXCellRange(4, 4), CString('x', 400), 0, 0);
  ASSERT_TRUE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(4, 4)));
  EXPECT_LE(g->GetColWidth(4), 800);
  g->m_pResizeToFitImp = nullptr;
  EXPECT_FALSE(g->ResizeColWidthsToFit(CGXCellRange().SetCols(2, 3)));
}

TEST_F(FitTest, RowsGrowForWrappedTextAndACoveredBlockOnItsBottomRow) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  CGXStyle wrap;
  wrap.SetValue("several words that wrap into a number of lines in a narrow cell").SetWrapText(TRUE);
  g->SetStyleRange(CGXCellRange(2, 2), wrap);
  int h = g->GetRowHeight(2);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(2, 2)));
  EXPECT_GT(g->GetRowHeight(2), h);
  g->SetStyleRange(CGXCellRange(5, 3), wrap);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(5, 3, 7, 3));
  int h5 = g->GetRowHeight(5), h7 = g->GetRowHeight(7);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(5, 7), TRUE, GX_UPDATENOW | 0x8));
  EXPECT_EQ(g->GetRowHeight(5), h5);
  EXPECT_GT(g->GetRowHeight(7), h7);
}

}  // namespace
