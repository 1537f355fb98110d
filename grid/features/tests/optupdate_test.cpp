// The optimised update: inserting and removing rows keeps the rows shown
// where the change lies above them and scrolls instead of repainting.
#include "fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Logs each invalidation and each scroll and then passes it on to the base class, so the grid
// still paints as usual. The tests can thus check both how a change was shown and what the picture
// looks like afterwards.
class PaintLogGrid : public LoggingGridWnd {
 public:
  std::vector<CRect> invalid;
  std::vector<CPoint> scrolls;
  void InvalidateRect(LPCRECT r, BOOL bErase) override {
    // A null rectangle means the whole window and cannot be copied; it is logged as four times -1
    // so that the call still counts.
    invalid.push_back(r ? CRect(*r) : CRect(-1, -1, -1, -1));
    LoggingGridWnd::InvalidateRect(r, bErase);
  }
  void ScrollGridWindow(int dx, int dy, LPCRECT s, LPCRECT c) override {
    scrolls.emplace_back(dx, dy);
    LoggingGridWnd::ScrollGridWindow(dx, dy, s, c);
  }
  // The pending paint has to run before the logs are cleared, so that anything it logs is dropped
  // too and the next operation starts from a fully painted window with empty logs.
  void Forget() {
    UpdateWindow();
    invalid.clear();
    scrolls.clear();
  }
};

// Stream buffer iterators copy every byte without skipping white space. A file that cannot be
// opened reads as an empty string, and two of those compare equal, which is why the caller first
// asserts that both pictures were written.
std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class OptimizedUpdateTest : public FeatureTest {
 protected:
  // The picture the partial repaint left equals a repaint of everything.
  void ExpectSameAsFullRepaint(PaintLogGrid* g, const char* name) {
    // Paints only what the tested operation left invalid, and that picture is saved before
    // everything is invalidated and painted again. Pixels the operation should have repainted or
    // scrolled still show old content in the first picture and differ from the second. The full
    // invalidation also lands in the logs, so check those first and call Forget before the next
    // operation.
    g->UpdateWindow();
    std::string partial = OutPath(std::string(name) + "_partial.png"), full = OutPath(std::string(name) + ".png");
    ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, partial));
    g->InvalidateGrid(TRUE);
    g->UpdateWindow();
    ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, full));
    // Compared inside EXPECT_TRUE so that a failure prints the two paths instead of the bytes of
    // both pictures.
    EXPECT_TRUE(FileBytes(partial) == FileBytes(full)) << name << ": " << partial << " differs from " << full;
  }
  PaintLogGrid* Make(DWORD rows) {
    // The cast relies on MakeGrid handing back the very grid passed to it.
    auto* g = static_cast<PaintLogGrid*>(GridTest::MakeGrid(rows, 4, 400, 300, new PaintLogGrid));
    for (DWORD r = 1; r <= rows; ++r) {
      CString v;
      v.Format("r%u", r);
      g->SetValueRange(CGXCellRange(r, 1), v, 0, 0);
    }
    // Row numbers in the headers would change for every row below an insertion and need
    // repainting, which would blur the checks on what was merely scrolled.
    g->GetParam()->m_bNumberedRowHeaders = FALSE;
    g->Forget();
    return g;
  }
};

TEST_F(OptimizedUpdateTest, ChangesAboveTheTopRowKeepTheRowsShown) {
  PaintLogGrid* g = Make(100);
  g->SetTopRow(20);
  g->Forget();
  // Three rows go in above top row 20, so the same content now starts at 20 + 3 = 23; removing
  // rows 2-4 further down takes it back to 20.
  ASSERT_TRUE(g->InsertRows(5, 3));
  EXPECT_EQ(g->GetTopRow(), 23u);
  EXPECT_STREQ(g->GetValueRowCol(g->GetTopRow(), 1), "r20");
  EXPECT_TRUE(g->invalid.empty()) << "nothing shown changed";
  g->Forget();
  ASSERT_TRUE(g->RemoveRows(2, 4));
  EXPECT_EQ(g->GetTopRow(), 20u);
  EXPECT_STREQ(g->GetValueRowCol(g->GetTopRow(), 1), "r20");
  EXPECT_TRUE(g->invalid.empty());
}

TEST_F(OptimizedUpdateTest, ChangesInsideTheShownRowsScrollTheRestAndPaintOnlyTheStrip) {
  PaintLogGrid* g = Make(100);
  int h = g->GetRowHeight(3);
  CRect grid = g->GetGridRect();
  ASSERT_TRUE(g->InsertRows(3, 2));
  ASSERT_EQ(g->scrolls.size(), 1u);
  // A positive dy moves the picture down. With two new rows of the default height h the offset is
  // 2 * h, and removing them again must give exactly the negative.
  EXPECT_EQ(g->scrolls[0], CPoint(0, 2 * h)) << "the rows below move down by the inserted height";
  ASSERT_FALSE(g->invalid.empty());
  // Taken after the insertion: row 3 is now the first new row and begins where the old row 3 did.
  int top = g->CalcCellRect(3, 1).top;
  for (const CRect& r : g->invalid) {
    // One pixel above the new rows is allowed, which leaves room for the grid line there.
    EXPECT_GE(r.top, top - 1);
    EXPECT_LT(r.bottom, grid.bottom) << "only the new rows' strip is repainted";
  }
  ExpectSameAsFullRepaint(g, "opt_insert");
  g->Forget();
  ASSERT_TRUE(g->RemoveRows(3, 4));
  ASSERT_EQ(g->scrolls.size(), 1u);
  EXPECT_EQ(g->scrolls[0], CPoint(0, -2 * h));
  EXPECT_STREQ(g->GetValueRowCol(3, 1), "r3");
  ExpectSameAsFullRepaint(g, "opt_remove");
}

TEST_F(OptimizedUpdateTest, RemovingTheLastRowsErasesBelowAndFloatingCellsRedrawAll) {
  PaintLogGrid* g = Make(5);
  ASSERT_TRUE(g->RemoveRows(4, 5));
  ASSERT_FALSE(g->invalid.empty());
  // No rows are left below to scroll up, so the place of the removed rows must be erased;
  // otherwise their old picture would stay on the screen.
  EXPECT_EQ(g->invalid.back().top, g->CalcCellRect(3, 1).bottom) << "the area below the new last row";
  g->Forget();
  // Written straight into the parameters after Forget, so the logs hold only what InsertRows
  // itself causes.
  g->GetParam()->m_wFloatCellsMode = 1;
  ASSERT_TRUE(g->InsertRows(2, 1));
  EXPECT_TRUE(g->scrolls.empty());
  ASSERT_FALSE(g->invalid.empty());
  EXPECT_EQ(g->invalid.back(), g->GetGridRect()) << "the whole grid";
}

TEST_F(OptimizedUpdateTest, AGrowingRowPushesTheRowsBelowDownInsteadOfRepaintingThem) {
  PaintLogGrid* g = Make(100);
  int h = g->GetRowHeight(4);
  CRect grid = g->GetGridRect();
  ASSERT_TRUE(g->SetRowHeight(4, 4, h + 10));
  ASSERT_EQ(g->scrolls.size(), 1u);
  EXPECT_EQ(g->scrolls[0], CPoint(0, 10));
  for (const CRect& r : g->invalid) EXPECT_LT(r.bottom, grid.bottom) << "only the changed row is repainted";
  ExpectSameAsFullRepaint(g, "opt_height");
  g->Forget();
  // Measured from the original height h: the row goes from h + 10 to h - 4 and thus shrinks by 14
  // pixels, pulling up the rows below it.
  ASSERT_TRUE(g->SetRowHeight(4, 4, h - 4));
  ExpectSameAsFullRepaint(g, "opt_height_shrinks");
  g->Forget();
  g->SetTopRow(50);
  // Changing the top row has its own effect on the window, so the logs are emptied again before
  // the rows above it are resized.
  g->Forget();
  ASSERT_TRUE(g->SetRowHeight(10, 12, h + 5));
  EXPECT_TRUE(g->scrolls.empty());
  EXPECT_TRUE(g->invalid.empty()) << "rows scrolled out above change nothing shown";
}

TEST_F(OptimizedUpdateTest, RowsMovedFromAboveIntoTheShownRowsScrollTheRowsBelowTheirPlace) {
  PaintLogGrid* g = Make(100);
  g->SetTopRow(10);
  g->Forget();
  // Rows 2-3 leave from above top row 10, so the old row 10 becomes row 8 and stays on top. The
  // block lands at 15-16, inside the shown rows, and pushes the rows below it down by its two
  // heights.
  ASSERT_TRUE(g->MoveRows(2, 3, 15));
  EXPECT_EQ(g->GetTopRow(), 8u) << "the same rows stay shown";
  EXPECT_STREQ(g->GetValueRowCol(8, 1), "r10");
  ASSERT_EQ(g->scrolls.size(), 1u);
  EXPECT_EQ(g->scrolls[0], CPoint(0, 2 * g->GetRowHeight(15)));
  ExpectSameAsFullRepaint(g, "opt_move");
}

// The same for columns: inserted, removed, moved and resized columns
// inside the shown ones scroll the columns right of them, and the picture
// equals a full repaint; changes left of the left column keep the columns
// shown.
TEST_F(OptimizedUpdateTest, ColumnOperationsRepaintLikeAFullRepaint) {
  // Builds a grid with many columns, labelled in row 1, with the column numbers off for the same
  // reason as the row numbers in Make.
  auto make = [&] {
    auto* g = static_cast<PaintLogGrid*>(GridTest::MakeGrid(8, 30, 400, 200, new PaintLogGrid));
    for (DWORD c = 1; c <= 30; ++c) {
      CString v;
      v.Format("c%u", c);
      g->SetValueRange(CGXCellRange(1, c), v, 0, 0);
    }
    g->GetParam()->m_bNumberedColHeaders = FALSE;
    g->Forget();
    return g;
  };
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    BOOL (*op)(CGXGridCore*);
    // When false, as for the move, the number of scrolls is left unchecked and only the picture
    // counts.
    bool scrolls;
  };
  const Case cases[] = {
      {"opt_col_insert", [](CGXGridCore* g) { return g->InsertCols(2, 2); }, true},
      {"opt_col_remove", [](CGXGridCore* g) { return g->RemoveCols(2, 3); }, true},
      {"opt_col_move", [](CGXGridCore* g) { return g->MoveCols(1, 2, 4); }, false},
      {"opt_col_width", [](CGXGridCore* g) { return g->SetColWidth(2, 2, g->GetColWidth(2) + 25); }, true},
      {"opt_col_narrower", [](CGXGridCore* g) { return g->SetColWidth(2, 2, g->GetColWidth(2) - 20); }, true},
  };
  for (const Case& c : cases) {
    PaintLogGrid* g = make();
    ASSERT_TRUE(c.op(g)) << c.name;
    if (c.scrolls) {
      ASSERT_EQ(g->scrolls.size(), 1u) << c.name;
      EXPECT_EQ(g->scrolls[0].y, 0) << c.name;
    }
    ExpectSameAsFullRepaint(g, c.name);
    // Gives the next case a fresh window. Calling TearDown before SetUp keeps the pair balanced
    // with the calls the test framework makes around the whole test, and g must not be used after
    // this. The last round leaves the fixture set up for the grid made below the loop.
    TearDown();
    SetUp();
  }
  PaintLogGrid* g = make();
  g->SetLeftCol(10);
  g->Forget();
  ASSERT_TRUE(g->InsertCols(3, 2));
  EXPECT_EQ(g->GetLeftCol(), 12u);
  EXPECT_STREQ(g->GetValueRowCol(1, g->GetLeftCol()), "c10");
  EXPECT_TRUE(g->invalid.empty()) << "nothing shown changed";
  ExpectSameAsFullRepaint(g, "opt_col_insert_left");
}

// Spans x resize x repaint: a row or column changed under a covered,
// merged or floating block repaints the block whole (its text is laid out
// over all its cells); the partial repaint equals a full one.
TEST_F(OptimizedUpdateTest, ASizeChangeUnderACoveredBlockRepaintsLikeAFullRepaint) {
  enum Kind { kCovered, kMerged, kFloating };
  struct Case {
    const char* name;
    CGXCellRange block;
    BOOL rows;
    DWORD changed;
    // The default lets the covered cases leave the kind out.
    Kind kind = kCovered;
  };
  const Case cases[] = {
      {"opt_covered_col_inside", CGXCellRange(2, 1, 2, 3), FALSE, 2},
      {"opt_covered_col_first", CGXCellRange(2, 2, 2, 4), FALSE, 2},
      {"opt_covered_col_last", CGXCellRange(2, 1, 2, 2), FALSE, 2},
      {"opt_covered_row_inside", CGXCellRange(2, 2, 6, 2), TRUE, 4},
      {"opt_covered_row_first", CGXCellRange(4, 2, 6, 2), TRUE, 4},
      {"opt_none", CGXCellRange(9, 1, 9, 1), FALSE, 2},
      {"opt_merged_col", CGXCellRange(2, 1, 2, 3), FALSE, 2, kMerged},
      {"opt_merged_row", CGXCellRange(2, 2, 6, 2), TRUE, 4, kMerged},
      {"opt_floating_col", CGXCellRange(2, 1, 2, 1), FALSE, 2, kFloating},
  };
  for (const Case& c : cases) {
    PaintLogGrid* g = Make(20);
    CGXStyle look;
    look.SetHorizontalAlignment(DT_CENTER).SetVerticalAlignment(DT_VCENTER);
    if (c.kind == kMerged) {
      // equal texts in every cell of the block merge into one
      g->SetMergeCellsMode(1);
      g->SetStyleRange(c.block, &CGXStyle(look).SetValue("merged").SetMergeCell(1 | 2 | 4));
    } else if (c.kind == kFloating) {
      // a text wider than its cell floats over the empty cells on its right
      g->SetFloatCellsMode(1);
      g->SetStyleRange(c.block, &CGXStyle().SetValue("a floating text over three columns").SetFloatCell(TRUE));
    } else {
      g->SetStyleRange(c.block, &CGXStyle(look).SetValue("covered block text"));
    }
    // The one-cell block of "opt_none" is not covered at all, which makes it the plain case to
    // compare with.
    if (c.kind == kCovered && (c.block.bottom != c.block.top || c.block.right != c.block.left)) {
      ASSERT_TRUE(g->SetCoveredCellsRowCol(c.block.top, c.block.left, c.block.bottom, c.block.right)) << c.name;
    }
    g->UpdateWindow();
    CGXCellRange spanned;
    if (c.kind != kCovered) {
      // Ensures that the merged or floating block really spans cells; if it did not, the case
      // would pass while testing only ordinary ones.
      ASSERT_TRUE(g->GetSpannedCellsRowCol(c.block.top, c.block.left, spanned)) << c.name;
    }
    g->Forget();
    if (c.rows) ASSERT_TRUE(g->SetRowHeight(c.changed, c.changed, g->GetRowHeight(c.changed) + 30)) << c.name;
    else ASSERT_TRUE(g->SetColWidth(c.changed, c.changed, g->GetColWidth(c.changed) + 40)) << c.name;
    ExpectSameAsFullRepaint(g, c.name);
    g->Forget();
    // Takes off more than was added before, so the line ends 10 pixels below its starting size:
    // +30 - 40 for rows, +40 - 50 for columns.
    if (c.rows) ASSERT_TRUE(g->SetRowHeight(c.changed, c.changed, g->GetRowHeight(c.changed) - 40)) << c.name;
    else ASSERT_TRUE(g->SetColWidth(c.changed, c.changed, g->GetColWidth(c.changed) - 50)) << c.name;
    // A name of its own keeps these pictures from overwriting those of the growing step.
    ExpectSameAsFullRepaint(g, (std::string(c.name) + "_shrinks").c_str());
    TearDown();
    SetUp();
  }
}

}  // namespace

// Rows and columns that reach past the grid's edge, hidden or made smaller:
// what shows from their top (left) to the edge is new and is repainted.
TEST_F(OptimizedUpdateTest, LinesReachingPastTheEdgeRepaintToTheEdgeWhenHiddenOrShrunk) {
  struct Case {
    const char* name;
    BOOL (*op)(CGXGridCore* g, DWORD cut);  // cut: the row (column) cut by the edge
    BOOL rows;
  };
  const Case cases[] = {
      {"opt_hide_rows_at_edge", [](CGXGridCore* g, DWORD cut) { return g->HideRows(cut - 1, cut); }, TRUE},
      {"opt_hide_row_at_edge", [](CGXGridCore* g, DWORD cut) { return g->HideRows(cut, cut); }, TRUE},
      {"opt_shrink_rows_at_edge",
       [](CGXGridCore* g, DWORD cut) { return g->SetRowHeight(cut - 1, cut, g->GetRowHeight(cut) / 2); }, TRUE},
      {"opt_hide_cols_at_edge", [](CGXGridCore* g, DWORD cut) { return g->HideCols(cut - 1, cut); }, FALSE},
      {"opt_shrink_col_at_edge", [](CGXGridCore* g, DWORD cut) { return g->SetColWidth(cut, cut, 10); }, FALSE},
  };
  for (const Case& c : cases) {
    PaintLogGrid* g = Make(100);
    // Fills the other columns as well, so that every cell in the lines at the edge draws something
    // and leftovers of an old picture become visible.
    for (DWORD r = 1; r <= 100; ++r)
      for (DWORD col = 2; col <= 4; ++col) g->SetValueRange(CGXCellRange(r, col), "x", 0, 0);
    // Together with the row header, four columns of 100 pixels need more than 400, so one of them
    // is cut by the right edge.
    g->SetColWidth(1, 4, 100);
    g->Forget();
    const CRect grid = g->GetGridRect();
    // The last row or column that still shows, even if only in part; the operations work on it and
    // some also on the one before it.
    const DWORD cut = c.rows ? g->CalcBottomRowFromRect(grid) : g->CalcRightColFromRect(grid);
    const CRect cell = g->CalcCellRect(c.rows ? cut : 1, c.rows ? 1 : cut);
    // Guards the premise of the case: if the line ended exactly at the edge or before it, nothing
    // would reach past the edge and the comparison would prove nothing.
    ASSERT_GT(c.rows ? cell.bottom : cell.right, c.rows ? grid.bottom : grid.right) << c.name << ": cut by the edge";
    ASSERT_TRUE(c.op(g, cut)) << c.name;
    ExpectSameAsFullRepaint(g, c.name);
    TearDown();
    SetUp();
  }
}
