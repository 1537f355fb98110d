// Fitting rows and columns to their contents.
#include "fixture.h"

#include <gtest/gtest.h>

#include <string>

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

// A wrapped text in a block of two columns breaks at the block's width: its
// row gets the height the same text needs in one column as wide as both.
TEST_F(FitTest, AWrappedTextInABlockBreaksAtTheBlocksWidth) {
  LoggingGridWnd* g = MakeGrid(10, 4, 800, 400);
  g->SetColWidth(1, 2, 70);
  g->SetColWidth(3, 3, 140);
  CGXStyle wrap;
  wrap.SetValue("several words that wrap into a number of lines in a narrow cell").SetWrapText(TRUE);
  g->SetStyleRange(CGXCellRange(3, 1), wrap);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(3, 1, 3, 2));
  g->SetStyleRange(CGXCellRange(5, 3), wrap);
  ASSERT_TRUE(g->ResizeRowHeightsToFit(CGXCellRange().SetRows(3, 5)));
  EXPECT_GT(g->GetRowHeight(5), g->GetRowHeight(4));
  EXPECT_EQ(g->GetRowHeight(3), g->GetRowHeight(5));
}

}  // namespace

namespace {

// The active editor's window in the grid's client coordinates (empty when hidden).
CRect EditorRect(CGXGridCore* g) {
  auto* c = dynamic_cast<CGXEditControl*>(g->GetCurrentCellControl());
  CWnd* w = c ? c->GetEditWnd() : nullptr;
  if (!w || !w->m_hWnd || !w->IsWindowVisible()) return CRect();
  CRect r;
  w->GetWindowRect(&r);
  g->GridWnd()->ScreenToClient(&r);
  return r;
}

TEST_F(FitTest, TheEditorFollowsItsCellWhenRowHeightsChangeUnderIt) {
  LoggingGridWnd* g = MakeGrid(20, 4, 640, 400);
  g->SetFocus();
  const struct {
    const char* what;
    DWORD from, to;
    int height;
    UINT flags;
  } cases[] = {
      {"a row above grows", 2, 2, 60, GX_UPDATENOW}, {"its own row grows", 5, 5, 50, GX_UPDATENOW},
      {"rows above shrink", 1, 3, 8, GX_UPDATENOW},  {"a row above grows, drawn later", 2, 2, 45, GX_INVALIDATE},
      {"a row above grows, no redraw", 2, 2, 45, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(g->SetCurrentCell(5, 2));
    g->SendMessage(WM_CHAR, 'x', 1);
    g->UpdateWindow();
    ASSERT_FALSE(EditorRect(g).IsRectEmpty()) << c.what;
    g->SetRowHeight(c.from, c.to, c.height, nullptr, c.flags);
    g->UpdateWindow();
    CRect cell = g->CalcCellRect(5, 2);
    CRect ed = EditorRect(g);
    EXPECT_TRUE(cell.PtInRect(ed.TopLeft()) && ed.bottom <= cell.bottom + 1)
        << c.what << ": editor " << ed.top << "-" << ed.bottom << ", cell " << cell.top << "-" << cell.bottom;
    EXPECT_TRUE(g->GetCurrentCellControl()->IsActive()) << c.what;
    g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    g->SetRowHeight(1, 5, -1, nullptr, GX_UPDATENOW);
  }
  // hiding rows above, hiding its own row
  ASSERT_TRUE(g->SetCurrentCell(5, 2));
  g->SendMessage(WM_CHAR, 'x', 1);
  g->UpdateWindow();
  g->HideRows(2, 3, TRUE, GX_UPDATENOW);
  g->UpdateWindow();
  CRect cell = g->CalcCellRect(5, 2), ed = EditorRect(g);
  EXPECT_TRUE(cell.PtInRect(ed.TopLeft())) << "hidden above: editor " << ed.top << ", cell " << cell.top;
  g->HideRows(5, 5, TRUE, GX_UPDATENOW);
  g->UpdateWindow();
  EXPECT_TRUE(EditorRect(g).IsRectEmpty()) << "its row hidden";
  g->HideRows(5, 5, FALSE, GX_UPDATENOW);
  g->UpdateWindow();
  // a column left of it widens
  g->SetColWidth(1, 1, 150, nullptr, GX_UPDATENOW);
  g->UpdateWindow();
  cell = g->CalcCellRect(5, 2), ed = EditorRect(g);
  EXPECT_TRUE(cell.PtInRect(ed.TopLeft())) << "column widened: editor " << ed.left << ", cell " << cell.left;
  g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  // an auto-size cell that grows while typed into keeps its editor and the keys
  CGXStyle grow;
  grow.SetAutoSize(TRUE).SetWrapText(FALSE).SetFont(CGXFont().SetSize(20));
  g->SetStyleRange(CGXCellRange(6, 2), grow);
  ASSERT_TRUE(g->SetCurrentCell(6, 2));
  int before = g->GetRowHeight(6);
  for (char ch : std::string("abc")) {
    g->SendMessage(WM_CHAR, ch, 1);
    g->UpdateWindow();
  }
  auto* c = dynamic_cast<CGXEditControl*>(g->GetCurrentCellControl());
  ASSERT_TRUE(c && c->IsActive());
  EXPECT_GT(g->GetRowHeight(6), before);
  EXPECT_EQ(CWnd::GetFocus(), c->GetEditWnd());
  CString typed;
  c->GetCurrentText(typed);
  EXPECT_STREQ(typed, "abc");
}

}  // namespace
