// Merged and floating cells: which areas form, where they stop, and how
// they look.
#include "fixture.h"

#include <grid/gxpools.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using SpanTest = FeatureTest;

// The drawing works out the areas of what it shows.
void Shown(CGXGridCore* g) {
  g->Redraw(GX_INVALIDATE);
  quilex::offscreen::Pump();
}

std::string Area(CGXCellRange* r) {
  if (!r) return "none";
  return std::to_string(r->top) + "," + std::to_string(r->left) + "-" + std::to_string(r->bottom) + "," +
         std::to_string(r->right);
}

TEST_F(SpanTest, EqualNeighboursMergeAndSplitWhenAValueChanges) {
  LoggingGridWnd* g = MakeGrid(10, 6);
  CGXCellRange r;
  g->SetValueRange(CGXCellRange(2, 1, 2, 3), "same", 0, 0);
  g->SetStyleRange(CGXCellRange(2, 1, 6, 6), CGXStyle().SetMergeCell(1 | 2 | 4), 0);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 2, r)), "none") << "merging is off in the parameter object";
  g->GetParam()->m_wMergeCellsMode = 2;
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 2, r)), "2,1-2,3");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 4, r)), "none") << "an empty cell merges with nothing";
  g->SetValueRange(CGXCellRange(2, 2), "other", 0, 0);
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 1, r)), "none") << "the middle value split the area";
  // down a column
  g->SetValueRange(CGXCellRange(4, 5, 6, 5), "v", 0, 0);
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(5, 5, r)), "4,5-6,5");
  g->GetParam()->m_wMergeCellsMode = 2 | 0x4;
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(5, 5, r)), "none") << "no vertical merging";
  // styles that differ beyond the value do not merge without mode 4
  g->GetParam()->m_wMergeCellsMode = 2;
  g->SetValueRange(CGXCellRange(3, 1, 3, 2), "x", 0, 0);
  g->SetStyleRange(CGXCellRange(3, 1, 3, 2), CGXStyle().SetMergeCell(1), 0);
  g->SetStyleRange(CGXCellRange(3, 2), CGXStyle().SetInteriorColor(RGB(255, 0, 0)), 0);
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(3, 1, r)), "none");
}

TEST_F(SpanTest, LongTextFloatsOverEmptyNeighboursOnly) {
  LoggingGridWnd* g = MakeGrid(10, 6);
  CGXCellRange r;
  g->GetParam()->m_wFloatCellsMode = 2;
  CGXStyle text;
  text.SetValue("a text much wider than one column of the grid").SetFloatCell(TRUE).SetWrapText(FALSE);
  g->SetStyleRange(CGXCellRange(2, 1), text);
  g->SetStyleRange(CGXCellRange(3, 1), text);
  g->SetValueRange(CGXCellRange(3, 3), "stop", 0, 0);
  Shown(g);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)).substr(0, 6), "2,1-2,");
  EXPECT_GE(r.right, 3u);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 2, r)).substr(0, 4), "2,1-") << "a cell under the text knows";
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(3, 1, r)), "3,1-3,2") << "a neighbour with a value stops it";
  g->GetParam()->m_wFloatCellsMode = 0;
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), "none");
}

TEST_F(SpanTest, ANewModeDropsTheAreasWorkedOutAndRedraws) {
  LoggingGridWnd* g = MakeGrid(10, 6);
  CGXGridParam* p = g->GetParam();
  CGXCellRange r;
  CGXStyle text;
  text.SetValue("a text much wider than one column of the grid").SetFloatCell(TRUE).SetWrapText(FALSE);
  g->SetStyleRange(CGXCellRange(2, 1), text);
  g->SetValueRange(CGXCellRange(4, 1, 4, 2), "same", 0, 0);
  g->SetStyleRange(CGXCellRange(4, 1, 4, 2), CGXStyle().SetMergeCell(1), 0);
  g->SetFloatCellsMode(1);
  g->SetMergeCellsMode(1);
  EXPECT_EQ(g->GetFloatCellsMode(), 1);
  Shown(g);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)).substr(0, 6), "2,1-2,");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(4, 2, r)), "4,1-4,2");
  ASSERT_NE(p->m_pSpanFloatPool, nullptr);
  // a range grows by the areas that reach out of it
  CGXCellRange grown(2, 2, 4, 2);
  g->ExpandRangeByMergedCells(grown);
  EXPECT_EQ(Area(&grown), "2,1-4,2");
  g->ExpandRangeByFloatedCells(grown);
  EXPECT_EQ(Area(&grown).substr(0, 6), "2,1-4,");
  EXPECT_GE(grown.right, 3u);
  EXPECT_EQ(g->CalcSpannedRectFromRange(CGXCellRange(4, 2)), g->CalcRectFromRowColRange(4, 1, 4, 2));
  g->UpdateWindow();
  g->SetFloatCellsMode(0);
  g->SetMergeCellsMode(0, FALSE);
  EXPECT_EQ(p->m_pSpanFloatPool, nullptr);
  EXPECT_EQ(p->m_pHorzMergePool, nullptr);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), "none");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(4, 2, r)), "none");
  std::vector<RECT> update;
  EXPECT_TRUE(quilex::user::UpdateRegion(g->m_hWnd, &update)) << "the grid shows the change";
  g->SetMergeCellsMode(2);
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(4, 2, r)), "4,1-4,2") << "worked out afresh";
}

TEST_F(SpanTest, PictureOfMergedAndFloatingCells) {
  LoggingGridWnd* g = MakeGrid(10, 6, 480, 220);
  g->GetParam()->m_wMergeCellsMode = 2;
  g->GetParam()->m_wFloatCellsMode = 2;
  g->SetValueRange(CGXCellRange(2, 1, 2, 3), "merged across", 0, 0);
  g->SetValueRange(CGXCellRange(3, 5, 6, 5), "down", 0, 0);
  g->SetStyleRange(CGXCellRange(2, 1, 6, 6), CGXStyle().SetMergeCell(1 | 2 | 4).SetInteriorColor(RGB(230, 240, 255)),
                   0);
  CGXStyle text;
  text.SetValue("this text floats over the empty cells").SetFloatCell(TRUE).SetWrapText(FALSE);
  g->SetStyleRange(CGXCellRange(8, 1), text);
  g->SetValueRange(CGXCellRange(8, 4), "stop", 0, 0);
  g->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("merged_floating.png")));
  EXPECT_EQ(g->CalcCellRectWithCovered(2, 2), g->CalcCellRect(2, 2)) << "merging does not change hit areas";
  CGXCellRange rr;
  EXPECT_EQ(Area(g->GetSpannedCellsRowCol(2, 4, rr)), "none");
  EXPECT_EQ(Area(g->GetSpannedCellsRowCol(2, 2, rr)), "2,1-2,3");
  CClientDC dc(g);
  // no grid line inside the merged row area or under the floating text;
  // lines between the cells next to them
  const COLORREF blue = RGB(230, 240, 255);
  auto lineAt = [&](int x0, int y, COLORREF interior) {
    for (int x = x0 - 2; x <= x0 + 1; ++x)
      if ((dc.GetPixel(x, y) & 0xFFFFFF) != interior) return true;
    return false;
  };
  int y2 = g->CalcCellRect(2, 2).bottom - 2, y4 = g->CalcCellRect(4, 2).bottom - 2;
  EXPECT_FALSE(lineAt(g->CalcCellRect(2, 3).left, y2, blue));
  EXPECT_TRUE(lineAt(g->CalcCellRect(2, 4).left, y2, blue)) << "the merged area's text does not float on";
  EXPECT_TRUE(lineAt(g->CalcCellRect(4, 3).left, y4, blue));
  int y8 = g->CalcCellRect(8, 2).bottom - 2;
  EXPECT_FALSE(lineAt(g->CalcCellRect(8, 2).left, y8, RGB(255, 255, 255)));
  EXPECT_TRUE(lineAt(g->CalcCellRect(8, 4).left, y8, RGB(255, 255, 255))) << "the text stops before a value";
}

}  // namespace

namespace {

TEST_F(SpanTest, AreasAreKeptInThePoolsAndWorkedOutAgainOnlyAfterAChange) {
  auto* g = static_cast<JudgingGrid*>(GridTest::MakeGrid(30, 6, 480, 300, new JudgingGrid));
  CGXCellRange r;
  g->GetParam()->m_wMergeCellsMode = 1;
  g->SetStyleRange(CGXCellRange(1, 1, 30, 6), CGXStyle().SetMergeCell(1 | 2 | 4), 0);
  g->SetValueRange(CGXCellRange(4, 2, 7, 2), "v", 0, 0);
  g->Redraw(GX_UPDATENOW);
  EXPECT_GT(g->judged, 0) << "the drawing works the shown areas out";
  ASSERT_NE(g->GetParam()->m_pVertMergePool, nullptr);
  g->judged = 0;
  g->Redraw(GX_UPDATENOW);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(5, 2, r)), "4,2-7,2");
  EXPECT_EQ(g->judged, 0) << "drawn and looked up again from the pools";
  // a changed value splits the area; an inserted row moves it
  g->SetValueRange(CGXCellRange(5, 2), "w", 0, 0);
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(4, 2, r)), "none");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(6, 2, r)), "6,2-7,2");
  g->InsertRows(2, 2);
  Shown(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(8, 2, r)), "8,2-9,2");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(6, 2, r)), "none");
  // a float area follows its column's width
  g->GetParam()->m_wFloatCellsMode = 1;
  g->SetStyleRange(CGXCellRange(20, 3),
                   CGXStyle().SetValue("a text wider than one column").SetFloatCell(TRUE).SetWrapText(FALSE));
  // out of sight: worked out when asked for
  const CGXCellRange row20(20, 1, 20, 6);
  g->EvalFloatCells(row20);
  ASSERT_NE(g->GetFloatedCellsRowCol(20, 3, r), nullptr);
  DWORD right = r.right;
  g->SetColWidth(3, 3, 400);
  g->EvalFloatCells(row20);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(20, 3, r)), "none") << "the text fits its wider column";
  g->SetColWidth(3, 3, 20);
  g->EvalFloatCells(row20);
  ASSERT_NE(g->GetFloatedCellsRowCol(20, 3, r), nullptr);
  EXPECT_GE(r.right, right);
}

// A column of one value (a unit, a date, a channel name) merged down its
// rows: moving to its end and back works the area out at a cost that grows
// with its length, not with its length squared, counted in the cells the
// pools record.
TEST_F(SpanTest, AColumnOfOneValueMergesAtTheCostOfItsLength) {
  struct CountingPool : CGXSpanCellPool {
    ULONGLONG* cells = nullptr;
    BOOL SetSpanCellsRowCol(DWORD t, DWORD l, DWORD b, DWORD r, BOOL bSet) override {
      if (t <= b && l <= r) *cells += ULONGLONG(b - t + 1) * (r - l + 1);
      return CGXSpanCellPool::SetSpanCellsRowCol(t, l, b, r, bSet);
    }
  };
  const DWORD rows = 20000;
  for (WORD mode : {1, 2}) {
    SCOPED_TRACE(mode);
    LoggingGridWnd* g = MakeGrid(rows, 3);
    CGXGridParam* p = g->GetParam();
    ULONGLONG cells = 0;
    for (CObject** slot : {&p->m_pHorzMergePool, &p->m_pVertMergePool}) {
      auto* pool = new CountingPool;
      pool->cells = &cells;
      delete *slot;
      *slot = pool;
    }
    p->m_wMergeCellsMode = mode;
    g->SetValueRange(CGXCellRange(1, 1, rows, 2), "same", 0, 0);
    g->SetStyleRange(CGXCellRange(1, 1, rows, 2), CGXStyle().SetMergeCell(1 | 2 | 4), 0);
    g->SetCurrentCell(1, 3);
    g->SetFocus();
    g->Redraw(GX_UPDATENOW);
    PressKeys("Down Ctrl+End Ctrl+Home Left Left");
    g->Redraw(GX_UPDATENOW);
    CGXCellRange r;
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(rows - 1, 1, r, 1)), "1,1-" + std::to_string(rows) + ",1");
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 2, r, 1)), "1,2-" + std::to_string(rows) + ",2");
    EXPECT_LT(cells, 200ull * rows);
  }
}

// Keys that step beside, into and out of long merged areas, a column merged
// down 100,000 rows and a row merged along 100,000 columns, end at once: the
// area a redrawn cell belongs to is looked up along its whole edge, and each
// lookup costs no more than the cells that changed.
TEST_F(SpanTest, KeysAtLongMergedAreasEndAtOnce) {
  const DWORD n = 100000;
  const struct {
    const char* what;
    bool column;  // merged down a column, else along a row
    const char* keys;
    DWORD row, col;  // the current cell after them
  } cases[] = {
      {"a column", true, "Ctrl+End Ctrl+Home Left Right Right Down", 2, 3},
      {"a row", false, "Ctrl+End Ctrl+Home Up Down Down Right", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoggingGridWnd* g = c.column ? MakeGrid(n, 3) : MakeGrid(3, n);
    g->GetParam()->m_wMergeCellsMode = 1;
    const CGXCellRange merged = c.column ? CGXCellRange(1, 1, n, 2) : CGXCellRange(1, 1, 2, n);
    g->SetValueRange(merged, "same", 0, 0);
    g->SetStyleRange(merged, CGXStyle().SetMergeCell(1 | 2 | 4), 0);
    g->SetCurrentCell(c.column ? 1 : 3, c.column ? 3 : 1);
    g->SetFocus();
    g->Redraw(GX_UPDATENOW);
    PressKeys(c.keys);
    g->Redraw(GX_UPDATENOW);
    DWORD row = 0, col = 0;
    g->GetCurrentCell(row, col);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    CGXCellRange r;
    if (c.column) EXPECT_EQ(Area(g->GetMergedCellsRowCol(7, 2, r, 1)), "1,2-" + std::to_string(n) + ",2");
    else EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 7, r, 0)), "2,1-2," + std::to_string(n));
  }
}

}  // namespace
