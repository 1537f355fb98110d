// A value typed into one view of a formula sheet: every view of the grid
// shows the recalculated cells at once.
#include "hints_fixture.h"

#include <grid/gxformulasheet.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FormulaViewsTest : public FeatureTest {
 protected:
  // A grid of 6 x 4 cells on a formula sheet, and the sheet.
  CGXFormulaSheet* MakeSheetGrid(LoggingGridWnd*& g) {
    g = MakeGrid(6, 4);
    auto* sheet = new CGXFormulaSheet;
    g->GetParam()->SetData(sheet, TRUE);
    g->SetRowCount(6, 0);
    g->SetColCount(4, 0);
    g->GetParam()->EmptyUndoList();
    return sheet;
  }
};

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
  EXPECT_STREQ(b->GetComputedValueRowCol(1, 2), "70");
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
  LoggingGridWnd* g = nullptr;
  CGXFormulaSheet* sheet = MakeSheetGrid(g);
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
  EXPECT_STREQ(g->GetComputedValueRowCol(1, 2), "60");
  ASSERT_TRUE(g->Redo());
  sheet->GetExpressionRowCol(1, 1, expression);
  EXPECT_EQ(expression, "'abc");
}

// An edit of the application's own that stores into a formula sheet while
// the engine keeps what it replaces, and records a command of its own:
// undo puts the engine's cells back, redo brings the edit back.
TEST_F(FormulaViewsTest, AnOwnCommandUndoesTheEngineCellsItsEditChanged) {
  class CNoteCmd : public CGXCommand {
   public:
    BOOL Execute(CGXGridCore* g, int ct) override {
      g->AddCommand(new CNoteCmd, ct);
      return TRUE;
    }
    CString GetDescription() const override { return "note"; }
  };
  LoggingGridWnd* g = nullptr;
  CGXFormulaSheet* sheet = MakeSheetGrid(g);
  sheet->SetExpressionRowCol(1, 1, "=2*3");
  sheet->SetExpressionRowCol(1, 2, "=A1*10");
  g->RefreshViews(TRUE);
  const BOOL mode = g->SetEngineUndoMode(TRUE);
  CGXStyle nine;
  nine.SetValue("=3*3");
  ASSERT_TRUE(g->StoreStyleRowCol(1, 1, &nine, 0, g->m_nDefaultStyleType));
  g->SetEngineUndoMode(mode);
  g->AddCommand(new CNoteCmd, 0);
  g->RefreshViews(TRUE);
  ASSERT_STREQ(g->GetComputedValueRowCol(1, 2), "90");
  const struct {
    BOOL undo;
    const char *formula, *result;
  } steps[] = {{TRUE, "=2*3", "60"}, {FALSE, "=3*3", "90"}, {TRUE, "=2*3", "60"}};
  for (const auto& step : steps) {
    ASSERT_TRUE(step.undo ? g->Undo() : g->Redo());
    g->RefreshViews(TRUE);
    CString expression;
    sheet->GetExpressionRowCol(1, 1, expression);
    EXPECT_EQ(expression, step.formula) << step.undo;
    EXPECT_STREQ(g->GetComputedValueRowCol(1, 2), step.result) << step.undo;
  }
}

// The formulas of a formula sheet, "A1=...;..." for the cells that hold one.
std::string Expressions(CGXFormulaSheet* sheet, DWORD rows, DWORD cols) {
  std::string s;
  for (DWORD r = 1; r <= rows; ++r)
    for (DWORD c = 1; c <= cols; ++c) {
      CString e;
      sheet->GetExpressionRowCol(r, c, e);
      if (!e.IsEmpty()) s += std::string(1, char('A' + c - 1)) + std::to_string(r) + "=" + (LPCTSTR)e + ";";
    }
  return s;
}

// The formulas and the values of a formula sheet.
std::string State(CGXGridCore* g, CGXFormulaSheet* sheet) {
  std::string s = Expressions(sheet, 6, 4) + "|";
  for (DWORD r = 1; r <= 6; ++r)
    for (DWORD c = 1; c <= 4; ++c) s += std::string(g->GetComputedValueRowCol(r, c)) + ",";
  return s;
}

// Every row and column operation of a formula sheet undoes to what the
// cells held and redoes to what it made, formulas and results alike, also
// when a value is changed between them.
TEST_F(FormulaViewsTest, RowAndColumnOperationsUndoAndRedoOnAFormulaSheet) {
  enum { kInsert, kRemove, kMoveRows, kMoveCols, kSort, kCopy, kMoveCells };
  for (int op : {kInsert, kRemove, kMoveRows, kMoveCols, kSort, kCopy, kMoveCells}) {
    LoggingGridWnd* g = nullptr;
    CGXFormulaSheet* sheet = MakeSheetGrid(g);
    sheet->SetExpressionRowCol(1, 1, "3");
    sheet->SetExpressionRowCol(2, 1, "5");
    sheet->SetExpressionRowCol(3, 1, "1");
    sheet->SetExpressionRowCol(1, 2, "=A2+A1");
    sheet->SetExpressionRowCol(4, 3, "=B1*2+A3");
    g->RefreshViews(TRUE);
    const std::string before = State(g, sheet);
    BOOL ok = FALSE;
    switch (op) {
      case kInsert: ok = g->InsertRows(2, 1); break;
      case kRemove: ok = g->RemoveRows(2, 2); break;
      case kMoveRows: ok = g->MoveRows(1, 2, 5); break;
      case kMoveCols: ok = g->MoveCols(1, 1, 3); break;
      case kSort: {
        CGXSortInfoArray keys;
        keys.SetSize(1);
        keys[0].nRC = 1;
        ok = g->SortRows(CGXCellRange().SetRows(1, 3), keys);
        break;
      }
      case kCopy: ok = g->CopyCellsDirect(CGXCellRange(1, 1, 2, 2), 5, 3); break;
      case kMoveCells: ok = g->MoveCellsDirect(CGXCellRange(1, 1, 2, 2), 5, 3); break;
    }
    ASSERT_TRUE(ok) << op;
    g->RefreshViews(TRUE);
    const std::string after = State(g, sheet);
    EXPECT_NE(after, before) << op;
    ASSERT_TRUE(g->SetValueRange(CGXCellRange(1, 4), "x"));
    // undo the change, undo the operation, redo it, undo it again
    const struct {
      BOOL undo;
      const std::string& state;
    } steps[] = {{TRUE, after}, {TRUE, before}, {FALSE, after}, {TRUE, before}};
    for (const auto& step : steps) {
      ASSERT_TRUE(step.undo ? g->Undo() : g->Redo()) << op;
      g->RefreshViews(TRUE);
      EXPECT_EQ(State(g, sheet), step.state) << op;
    }
    TearDown();
    SetUp();
  }
}

// Sorting a block of cells of a formula sheet moves the block's cells only:
// the cells beside it stay, formulas follow the moved cells; a plain data
// store moves its whole rows (columns). Undo puts the block back.
TEST_F(FormulaViewsTest, SortingABlockOfASheetMovesOnlyTheBlock) {
  const struct {
    bool sheet, rows;
    const char* sorted;
  } cases[] = {
      {true, true, "1,b1,10,d1;2,b2,20,d2;3,b3,30,d3;4,b4,40,d4;"},
      {true, false, "1,b1,10,d1;2,b2,20,d2;3,b3,30,d3;4,b4,40,d4;"},
      {false, true, "1,b1,20,d2;2,b2,40,d4;3,b3,10,d1;4,b4,30,d3;"},
      {false, false, "1,b1,20,d2;2,b2,40,d4;3,b3,10,d1;4,b4,30,d3;"},
  };
  for (const auto& c : cases) {
    LoggingGridWnd* g = nullptr;
    CGXFormulaSheet* sheet = c.sheet ? MakeSheetGrid(g) : nullptr;
    if (!sheet) g = MakeGrid(6, 4);
    // item i, field j of the block sits at (i, j) for rows, (j, i) for columns
    auto at = [&](DWORD i, DWORD j) { return c.rows ? CGXCellRange(i, j) : CGXCellRange(j, i); };
    const char* keys[] = {"3", "1", "4", "2"};
    for (DWORD i = 1; i <= 4; ++i) {
      g->SetValueRange(at(i, 1), keys[i - 1]);
      g->SetValueRange(at(i, 2), CString("b") + keys[i - 1]);
      g->SetValueRange(at(i, 3), std::to_string(i * 10).c_str());
      g->SetValueRange(at(i, 4), ("d" + std::to_string(i)).c_str());
    }
    // the headers of the items name them
    for (DWORD i = 1; i <= 4; ++i)
      g->SetValueRange(c.rows ? CGXCellRange(i, 0) : CGXCellRange(0, i), ("h" + std::to_string(i)).c_str());
    if (sheet) {
      // one formula reads a cell of the block, one a cell beside it
      sheet->SetExpressionRowCol(6, 1, "=A1");
      sheet->SetExpressionRowCol(6, 2, c.rows ? "=C1" : "=A3");
    }
    g->RefreshViews(TRUE);
    // the block's items as rows, whatever way it was sorted
    auto items = [&] {
      std::string s;
      for (DWORD i = 1; i <= 4; ++i) {
        for (DWORD j = 1; j <= 4; ++j)
          s += std::string(j > 1 ? "," : "") + (const char*)g->GetComputedValueRowCol(at(i, j).top, at(i, j).left);
        s += ";";
      }
      return s;
    };
    const std::string before = items();
    CGXSortInfoArray sortKeys;
    sortKeys.SetSize(1);
    sortKeys[0].nRC = 1;
    ASSERT_TRUE(c.rows ? g->SortRows(CGXCellRange(1, 1, 4, 2), sortKeys)
                       : g->SortCols(CGXCellRange(1, 1, 2, 4), sortKeys));
    g->RefreshViews(TRUE);
    EXPECT_EQ(items(), c.sorted) << c.sheet << c.rows;
    auto headers = [&] {
      std::string h;
      for (DWORD i = 1; i <= 4; ++i) h += std::string(g->GetComputedValueRowCol(c.rows ? i : 0, c.rows ? 0 : i)) + ",";
      return h;
    };
    EXPECT_EQ(headers(), c.sheet ? "h1,h2,h3,h4," : "h2,h4,h1,h3,") << c.sheet << c.rows;
    if (sheet) {
      EXPECT_STREQ(g->GetComputedValueRowCol(6, 1), "3") << "the formula follows the moved cell " << c.rows;
      EXPECT_STREQ(g->GetComputedValueRowCol(6, 2), "10") << "the cell beside the block stays " << c.rows;
    }
    ASSERT_TRUE(g->Undo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(items(), before) << c.sheet << c.rows;
    TearDown();
    SetUp();
  }
}

}  // namespace
