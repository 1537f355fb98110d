// A value typed into one view of a formula sheet: every view of the grid
// shows the recalculated cells at once.
#include "hints_fixture.h"

#include <grid/gxformulasheet.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using FormulaViewsTest = FeatureTest;

// The screen's pixels of a cell.
std::vector<COLORREF> Pixels(CGXGridView* v, DWORD row, DWORD col) {
  CClientDC dc(v);
  std::vector<COLORREF> px;
  const CRect rc = v->CalcCellRect(row, col);
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) px.push_back(dc.GetPixel(x, y));
  return px;
}

TEST_F(FormulaViewsTest, ATypedValueIsRecalculatedInEveryView) {
  auto* app = new CWinApp("GridFormulaViews");
  auto* doc = new CHintDoc;
  CHintSharedView* a = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  CHintSharedView* b = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
  ASSERT_TRUE(a && b && a->GetParam() == b->GetParam());
  auto* sheet = new CGXFormulaSheet;
  a->GetParam()->SetData(sheet, TRUE);
  a->SetRowCount(10, 0);
  a->SetColCount(4, 0);
  sheet->SetExpressionRowCol(1, 1, "1");
  sheet->SetExpressionRowCol(1, 2, "=A1*10");
  a->m_bHintFlag = b->m_bHintFlag = TRUE;
  a->RefreshViews(TRUE);
  for (CGXGridCore* g : {static_cast<CGXGridCore*>(a), static_cast<CGXGridCore*>(b)}) g->InvalidateGrid(FALSE);
  quilex::offscreen::Pump();

  a->SetFocus();
  ASSERT_TRUE(a->SetCurrentCell(1, 1));
  quilex::offscreen::Type("7");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_STREQ(b->GetValueRowCol(1, 2), "70");
  for (CGXGridView* v : {static_cast<CGXGridView*>(a), static_cast<CGXGridView*>(b)}) {
    const auto shown = Pixels(v, 1, 2);
    v->InvalidateGrid(FALSE);
    quilex::offscreen::Pump();
    EXPECT_TRUE(shown == Pixels(v, 1, 2)) << (v == a ? "the view typed into" : "the other view");
  }
  doc->OnCloseDocument();
  delete app;
}

// Undoing a typed value puts back what the cell held, by its kind (a
// formula stays a formula).
TEST_F(FormulaViewsTest, UndoingATypedValueBringsBackTheFormula) {
  LoggingGridWnd* g = MakeGrid(6, 4);
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(6, 0);
  g->SetColCount(4, 0);
  sheet->SetExpressionRowCol(1, 1, "=2*3");
  sheet->SetExpressionRowCol(1, 2, "=A1*10");
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Type("abc");
  quilex::offscreen::Press(VK_RETURN);
  CString expression;
  sheet->GetExpressionRowCol(1, 1, expression);
  EXPECT_EQ(expression, "'abc");
  ASSERT_TRUE(g->Undo());
  sheet->GetExpressionRowCol(1, 1, expression);
  EXPECT_EQ(expression, "=2*3");
  g->RefreshViews(TRUE);
  EXPECT_STREQ(g->GetValueRowCol(1, 2), "60");
  ASSERT_TRUE(g->Redo());
  sheet->GetExpressionRowCol(1, 1, expression);
  EXPECT_EQ(expression, "'abc");
}

}  // namespace
