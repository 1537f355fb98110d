// What a paint, a key and a scroll cost beside long structures: rows of no
// height, hidden rows and merged areas are passed as runs, so that ten
// times the structure costs about what the window shows, counted in the
// rows measured and the cells judged.
#include <platform/clock.h>
#include <platform/gdisurface.h>
#include <platform/mbstring.h>
#include <platform/testing/property.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../engine/fuzz/print_page.h"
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

// ---- merged columns ----

// Columns 1 and 2 hold one value in the column's style, merged (what a grid
// file keeps in a few bytes at any row count), up to the 2 million rows
// users reached (20 million are in the benchmark): a paint, Ctrl+End, Up, a
// scroll to the middle and Ctrl+Home each judge about what the window
// shows, at most about the logarithm of the rows more for ten times the
// rows, and the column stays one whole area.
TEST_F(ShownCostTest, AMergedColumnOfOneValueCostsWhatTheWindowShows) {
  const struct {
    WORD mode;
    BOOL everyOtherHidden;
    DWORD rows[2];
  } cases[] = {
      {1, FALSE, {200000, 2000000}},
      {2, FALSE, {200000, 2000000}},
      {0x11, TRUE, {100000, 1000000}},
  };
  const char* const steps[] = {"paint", "Ctrl+End", "Up", "the middle", "Ctrl+Home"};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.everyOtherHidden ? ", every other row hidden" : ""));
    long cost[2][5] = {};
    long shown = 0;
    for (int k = 0; k < 2; ++k) {
      const DWORD n = c.rows[k];
      SCOPED_TRACE(n);
      auto* g = new JudgingGrid;  // (counts the cells judged)
      GridTest::MakeGrid(n, 4, 640, 480, g);
      g->GetParam()->m_bUndoEnabled = FALSE;
      if (c.everyOtherHidden) {
        for (DWORD r = 2; r <= n; r += 2) g->StoreHideRow(r, TRUE);
        g->ResetVisibleCaches();
      }
      g->SetMergeCellsMode(c.mode, FALSE);
      g->SetStyleRange(CGXCellRange().SetCols(1, 2), CGXStyle().SetValue("same").SetMergeCell(1 | 2 | 4), 0);
      g->SetFocus();
      g->SetCurrentCell(1, 3);
      for (int step = 0; step < 5; ++step) {
        g->judged = 0;
        if (step == 0) g->Redraw(GX_UPDATENOW);
        else if (step == 3) g->SetTopRow(n / 2 + 1, GX_UPDATENOW);
        else PressKeys(steps[step]);
        g->UpdateWindow();
        cost[k][step] = g->judged;
        if (step == 1) {
          DWORD row = 0, col = 0;
          g->GetCurrentCell(row, col);
          EXPECT_EQ(row, c.everyOtherHidden && n % 2 == 0 ? n - 1 : n) << "Ctrl+End reaches the last row shown";
          CGXCellRange area;
          ASSERT_NE(g->GetMergedCellsRowCol(n, 1, area, 1), nullptr);
          EXPECT_EQ(area.top, 1u) << "one whole area";
          EXPECT_EQ(area.bottom, n);
        }
      }
      shown = long(g->GetLastVisibleRow() - g->GetTopRow() + 1) * 5;
      DropGrid();
    }
    const double logRows = std::log2(double(c.rows[1]));
    for (int step = 0; step < 5; ++step) {
      SCOPED_TRACE(steps[step]);
      EXPECT_LE(cost[1][step], long(4 * shown * logRows)) << "judged beside " << shown << " cells shown";
      EXPECT_LE(cost[1][step], cost[0][step] + cost[0][step] / 4 + 64) << "ten times the rows";
    }
  }
}

// ---- printing ----

// The most layouts of the header's and footer's cells a job of so many
// pages needs: a cell that shows the page number or count once a page, any
// other once, each also once or twice for the room of the first page
// before the page count is known; and each at two widths where the
// columns of its header (footer) share the width (first at the whole
// width, to see whether they keep apart).
unsigned long long MostLayouts(CGXProperties* props, UINT pages) {
  unsigned long long most = 0;
  for (CGXData* d : {&props->GetDataHeader(), &props->GetDataFooter()}) {
    unsigned long long cells = 0;
    std::set<DWORD> columns;
    for (DWORD r = 1; r <= 10; ++r)
      for (DWORD c = 1; c <= 3; ++c) {
        CGXStyle s;
        if (!d->GetStyleRowCol(r, c, s, 0, 0) || !s.Has(CGXStyle::incValue)) continue;
        std::string text = (const char*)s.GetValue();
        for (char& ch : text) ch = char(quilex::AsciiLower((unsigned char)ch));
        const bool numbered = text.find("$p") != std::string::npos || text.find("$n") != std::string::npos;
        cells += numbered ? pages + 2ull : 2ull;
        columns.insert(c);
      }
    most += cells * (columns.size() > 1 ? 2 : 1);
  }
  return most;
}

// A header cell of 100 KB and of 1 MB of "Kopfzeile $P von $N" printed
// over 60 rows (and the same in a footer cell beside a short header): the
// whole text is read for the layout (does it read alike on every page),
// each page then costs what it shows of it, counted in the text whose
// tokens are replaced and in the text laid out.
TEST_F(ShownCostTest, APrintHeaderCostsWhatAPageShows) {
  quilex::VirtualClockScope clock;  // (the footer's date)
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
      const unsigned long long cellLayouts = GXPrintCellLayouts();
      pages[k] = PrintToPdf(g, OutPath(std::string(footer ? "footer_" : "header_") + std::to_string(k) + ".pdf"), 100);
      laid[k] = quilex::TextBytesLaidOut() - before;
      replaced[k] = GXPrintTokenBytesReplaced() - tokens;
      ASSERT_GT(pages[k], 3u);
      // each cell once a page, and for the first page's room before the
      // page count is known
      EXPECT_LE(GXPrintCellLayouts() - cellLayouts, MostLayouts(props, pages[k]));
      EXPECT_LE(replaced[k], 2 * text.size() + pages[k] * 262144ull) << pages[k] << " pages";
    }
    EXPECT_EQ(pages[0], pages[1]) << "the text takes the same room on every page";
    // ten times the text costs about the same beyond the one reading
    EXPECT_LE(replaced[1] - 2000000, replaced[0] - 200000 + (replaced[0] - 200000) / 5);
    EXPECT_LE(laid[1], laid[0] + laid[0] / 5) << laid[0];
  }
}

// The pages of grids of 2,000 and 20,000 columns (of one and of three
// page rows) with the properties' own header and footer (the sheet's name,
// the date, the page number and count): the layout for a print and the
// first page printed cost the pages, counted in the rows and columns
// measured and the header's and footer's cells laid out.
TEST_F(ShownCostTest, WideGridsLayTheirPagesOutAtTheCostOfThePages) {
  quilex::VirtualClockScope clock;
  for (DWORD rows : {3u, 100u}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    long measured[2] = {0, 0};
    unsigned long long layouts[2] = {0, 0};
    UINT pages[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const DWORD cols = k == 0 ? 2000 : 20000;
      SCOPED_TRACE(std::to_string(cols) + " columns");
      auto* g = new MeasuringGridWnd;
      GridTest::MakeGrid(rows, cols, 640, 480, g);
      g->measured = 0;
      const unsigned long long before = GXPrintCellLayouts();
      gxfuzz::PrintFirstPage(*g, 72);
      pages[k] = UINT((g->m_aPrintRowBreaks.size() - 1) * (g->m_aPrintColBreaks.size() - 1));
      measured[k] = g->measured;
      layouts[k] = GXPrintCellLayouts() - before;
      ASSERT_GT(pages[k], 100u);
      EXPECT_LE(layouts[k], MostLayouts(g->GetParam()->GetProperties(), pages[k]));
    }
    EXPECT_GE(pages[1], 9 * pages[0]);
    EXPECT_LE(pages[1], 11 * pages[0]);
    // ten times the pages cost about ten times as much
    EXPECT_LE(measured[1], 11 * measured[0]) << measured[0];
    EXPECT_LE(layouts[1], 11 * layouts[0]) << layouts[0];
  }
}

// Headers and footers of generated cells (short texts of tokens that keep
// to one line, and texts of 8 to 32 kilobytes that fill their room) over
// generated grids, page orders and first page numbers: a job lays each
// cell out once for every page's values of the tokens it shows (the
// pages' layout and their print share it).
TEST_F(ShownCostTest, HeaderAndFooterCellsAreLaidOutOnceAPage) {
  quilex::VirtualClockScope clock;
  const char* const pieces[] = {"Seite", "$P", "von", "$N", "$R", "Messung", "$F", "$A", "/", "$D{%Y}"};
  for (unsigned seed : quilex::testing::PropertySeeds(12)) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rnd(seed);
    auto below = [&](unsigned n) { return unsigned(rnd() % n); };
    const DWORD rows = 20 + below(100), cols = 1 + below(3);
    LoggingGridWnd* g = MakeGrid(rows, cols);
    g->SetColWidth(1, cols, 200 + int(below(150)));
    CGXProperties* props = g->GetParam()->GetProperties();
    props->m_nPageOrder = int(below(2));
    props->m_nFirstPage = below(2) ? -1 : int(below(200));
    for (CGXData* d : {&props->GetDataHeader(), &props->GetDataFooter()}) {
      d->SetRowCount(0);
      d->SetRowCount(10);
      d->SetColCount(3);
    }
    std::string what;
    std::set<std::pair<int, int>> used;
    const unsigned cells = 1 + below(4);
    for (unsigned i = 0; i < cells; ++i) {
      const int store = int(below(2)), r = 1 + int(below(3)), c = 1 + int(below(3));
      if (!used.insert({store, r * 3 + c}).second) continue;
      std::string text;
      for (unsigned n = 1 + below(5); n > 0; --n) text += std::string(pieces[below(10)]) + " ";
      if (below(3) == 0)
        while (text.size() < 8000 + below(8000)) text += text;
      (store ? props->GetDataFooter() : props->GetDataHeader())
          .StoreStyleRowCol(DWORD(r), DWORD(c), &CGXStyle().SetValue(text.c_str()).SetWrapText(TRUE), 0, 0);
      what += std::to_string(store) + "/" + std::to_string(r) + "/" + std::to_string(c) + ": " + text.substr(0, 60) +
              " (" + std::to_string(text.size()) + "); ";
    }
    SCOPED_TRACE(what);
    const unsigned long long before = GXPrintCellLayouts();
    const UINT pages = PrintToPdf(g, OutPath("laid_out_once.pdf"), 100);
    const unsigned long long layouts = GXPrintCellLayouts() - before;
    ASSERT_GE(pages, 1u);
    EXPECT_LE(layouts, MostLayouts(props, pages)) << pages << " pages";
    DropGrid();
  }
}

}  // namespace
