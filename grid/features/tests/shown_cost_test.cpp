// What a paint, a key and a scroll cost beside long structures: rows of no
// height, hidden rows and merged areas are passed as runs, so that ten
// times the structure costs about what the window shows, counted in the
// rows measured and the cells judged.
#include <platform/gdisurface.h>
#include <platform/testing/property.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../src/gxprintwork.h"
#include "fixture.h"

namespace {

class ShownCostTest : public FeatureTest {};

// ---- rows of no height ----

TEST_F(ShownCostTest, RowsOfNoHeightCostWhatTheWindowShows) {
  const struct {
    const char* what;
    BOOL rows;    // rows, else columns
    int first;    // the first row of no size (from the end when negative)
    int last;     // the last one (from the end when negative)
    BOOL frozen;  // every row (column) frozen
    const char* keys;
  } cases[] = {
      {"rows 2 to n-1 of no height", TRUE, 2, -1, FALSE, "Down Next Ctrl+End Up Ctrl+Home"},
      {"every row of no height", TRUE, 1, 0, FALSE, "Down Ctrl+End Up Ctrl+Home"},
      {"every row frozen, rows 2 to n-1 of no height", TRUE, 2, -1, TRUE, "Down Ctrl+End Up Ctrl+Home"},
      {"columns 2 to n-1 of no width", FALSE, 2, -1, FALSE, "Right Ctrl+End Left Ctrl+Home"},
      {"every column frozen, columns 2 to n-1 of no width", FALSE, 2, -1, TRUE, "Right Ctrl+End Left Ctrl+Home"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long cost[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const DWORD n = k == 0 ? 100000 : 1000000;
      SCOPED_TRACE(n);
      auto* g = new MeasuringGridWnd;
      GridTest::MakeGrid(c.rows ? n : 5, c.rows ? 5 : n, 640, 480, g);
      const DWORD first = c.first < 0 ? n + 1 + c.first : DWORD(c.first);
      const DWORD last = c.last <= 0 ? n + c.last : DWORD(c.last);
      if (c.frozen) {
        if (c.rows) g->SetFrozenRows(n, 0, 0);
        else g->SetFrozenCols(n, 0, 0);
      }
      g->measured = 0;
      if (c.rows) g->SetRowHeight(first, last, 0, nullptr, 0);
      else g->SetColWidth(first, last, 0, nullptr, 0);
      g->Redraw(GX_UPDATENOW);
      g->SetFocus();
      g->SetCurrentCell(1, 1);
      PressKeys(c.keys);
      g->Redraw(GX_UPDATENOW);
      DWORD r = 0, col = 0;
      g->HitTest(CPoint(300, 200), &r, &col);
      g->HitTest(CPoint(600, 450), &r, &col);
      cost[k] = g->measured;
      if (last == n) continue;
      // the keys went to the last row (column) and back; Down (Right) from
      // the first one passes the rows of no height at once
      DWORD row = 0, column = 0;
      g->GetCurrentCell(row, column);
      EXPECT_EQ(c.rows ? row : column, 1u);
      PressKeys(c.rows ? "Down" : "Right");
      g->GetCurrentCell(row, column);
      EXPECT_EQ(c.rows ? row : column, n);
    }
    // ten times the rows cost what the window shows: about the same
    EXPECT_LT(cost[1], 20000) << cost[0];
    EXPECT_LE(cost[1], cost[0] + cost[0] / 5 + 200);
  }
}

// ---- merged areas ----

// A column (row) of one value, merged, as a file keeps it in a few bytes at
// any length: the value and the merge flag in the column's style.  Keys to
// its end and back and a scroll to its middle cost a merge block at most
// beside what the window shows, at 2 and at 20 million rows, and the area
// in the window is the part of its block worked out so far.
TEST_F(ShownCostTest, AColumnOfOneValueMergesBlockByBlock) {
  constexpr DWORD kBlock = CGXGridMergeCellsImp::kMergeBlock;
  const struct {
    const char* what;
    BOOL column;  // merged down a column, else along a row
    WORD mode;
    DWORD sizes[2];
  } cases[] = {
      {"a column, worked out as drawn", TRUE, 1, {2000000, 20000000}},
      {"a column, worked out at once", TRUE, 2, {2000000, 20000000}},
      {"a column over every other row hidden", TRUE, 0x11, {200000, 2000000}},
      {"a row, worked out as drawn", FALSE, 1, {100000, 1000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long cost[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const DWORD n = c.sizes[k];
      SCOPED_TRACE(n);
      auto* g = new JudgingGrid;
      GridTest::MakeGrid(c.column ? n : 4, c.column ? 4 : n, 640, 480, g);
      if (c.mode & 0x10)
        for (DWORD r = 2; r <= n; r += 2) g->StoreHideRow(r, TRUE);
      g->SetMergeCellsMode(c.mode, FALSE);
      const CGXStyle same = CGXStyle().SetValue("same").SetMergeCell(1 | 2 | 4);
      g->SetStyleRange(c.column ? CGXCellRange().SetCols(1, 2) : CGXCellRange().SetRows(1, 2), same, 0);
      g->SetCurrentCell(c.column ? 1 : 3, c.column ? 3 : 1);
      g->SetFocus();
      g->judged = 0;
      g->Redraw(GX_UPDATENOW);
      PressKeys(c.column ? "Ctrl+End Up" : "Ctrl+End Left");
      if (c.column) g->SetTopRow(n / 2, GX_UPDATENOW);
      else g->SetLeftCol(n / 2, GX_UPDATENOW);
      PressKeys("Ctrl+Home Down");
      g->Redraw(GX_UPDATENOW);
      cost[k] = g->judged;
      // the area at the top: from the first cell on as far as worked out
      CGXCellRange area;
      ASSERT_NE(g->GetMergedCellsRowCol(c.column ? 5 : 1, c.column ? 1 : 5, area, c.column ? 1 : 0), nullptr);
      EXPECT_EQ(c.column ? area.top : area.left, 1u);
      EXPECT_LT(c.column ? area.bottom : area.right, kBlock);
      EXPECT_GE(c.column ? area.bottom : area.right, c.column ? g->GetLastVisibleRow() : g->GetLastVisibleCol());
      // the middle's area begins with its block
      const DWORD mid = n / 2 + 3;
      ASSERT_NE(g->GetMergedCellsRowCol(c.column ? mid : 1, c.column ? 1 : mid, area, c.column ? 1 : 0), nullptr);
      EXPECT_EQ(c.column ? area.top : area.left, std::max<DWORD>(mid / kBlock * kBlock, 1));
      EXPECT_LT(c.column ? area.bottom : area.right, (mid / kBlock + 1) * kBlock);
    }
    EXPECT_LT(cost[1], 40L * kBlock) << cost[0];
    EXPECT_LE(cost[1], cost[0] + cost[0] / 5 + 1000);
  }
}

// ---- printing ----

// A header cell of 100 KB and of 1 MB of "Kopfzeile $P von $N" printed
// over 60 rows (and the same in a footer cell beside a short header): the
// whole text is read for the layout (does it read alike on every page),
// each page then costs what it shows of it, counted in the text whose
// tokens are replaced and in the text laid out.
TEST_F(ShownCostTest, APrintHeaderCostsWhatAPageShows) {
  for (BOOL footer : {FALSE, TRUE}) {
    SCOPED_TRACE(footer ? "footer" : "header");
    unsigned long long laid[2] = {0, 0}, replaced[2] = {0, 0};
    UINT pages[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const size_t bytes = k == 0 ? 100000 : 1000000;
      SCOPED_TRACE(bytes);
      LoggingGridWnd* g = MakeGrid(60, 4);
      std::string text;
      while (text.size() < bytes) text += "Kopfzeile $P von $N ";
      CGXProperties* props = g->GetParam()->GetProperties();
      (footer ? props->GetDataFooter() : props->GetDataHeader())
          .StoreStyleRowCol(1, 1, &CGXStyle().SetValue(text.c_str()).SetWrapText(TRUE), 0, 0);
      if (footer) props->GetDataHeader().StoreStyleRowCol(1, 2, &CGXStyle().SetValue("Seite $P"), 0, 0);
      const unsigned long long before = quilex::TextBytesLaidOut(), tokens = GXPrintTokenBytesReplaced();
      pages[k] = PrintToPdf(g, OutPath(std::string(footer ? "footer_" : "header_") + std::to_string(k) + ".pdf"), 100);
      laid[k] = quilex::TextBytesLaidOut() - before;
      replaced[k] = GXPrintTokenBytesReplaced() - tokens;
      ASSERT_GT(pages[k], 3u);
      EXPECT_LE(replaced[k], 2 * text.size() + pages[k] * 262144ull) << pages[k] << " pages";
    }
    EXPECT_EQ(pages[0], pages[1]) << "the text takes the same room on every page";
    // ten times the text costs about the same beyond the one reading
    EXPECT_LE(replaced[1] - 2000000, replaced[0] - 200000 + (replaced[0] - 200000) / 5);
    EXPECT_LE(laid[1], laid[0] + laid[0] / 5) << laid[0];
  }
}

}  // namespace
