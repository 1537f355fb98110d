// Floating and merged areas as the drawing works them out (each float mode,
// the evaluation lock of a mouse drag), merges that follow their chain, the
// evaluation's style cache, and redraws that take in the whole block a
// change touches.
#include "fixture.h"

#include <platform/testing/picture.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Area(CGXCellRange* r) {
  if (!r) return "none";
  return std::to_string(r->top) + "," + std::to_string(r->left) + "-" + std::to_string(r->bottom) + "," +
         std::to_string(r->right);
}

// A grid that counts the floating tests its areas are worked out with.
class FloatCountingGrid : public LoggingGridWnd {
 public:
  int tests = 0;
  BOOL CanFloatCell(CGXControl* ctl, DWORD r, DWORD c, const CGXStyle& s, BOOL bFloating) override {
    ++tests;
    return LoggingGridWnd::CanFloatCell(ctl, r, c, s, bFloating);
  }
};

class SpannedTest : public FeatureTest {
 protected:
  FloatCountingGrid* MakeCountingGrid(DWORD rows, DWORD cols, int w = 640, int h = 480) {
    return static_cast<FloatCountingGrid*>(GridTest::MakeGrid(rows, cols, w, h, new FloatCountingGrid));
  }
  static CGXStyle LongText(const char* text = "a text far wider than one column of the grid") {
    CGXStyle s;
    s.SetValue(text).SetFloatCell(TRUE).SetWrapText(FALSE);
    return s;
  }
  // stores a style with the given redraw flags
  static void Put(CGXGridCore* g, const CGXCellRange& r, const CGXStyle& s, UINT flags) {
    g->SetStyleRange(r, &s, 0, 0, nullptr, flags);
  }
  // paints the whole grid into a memory bitmap of its client size
  void PaintInto(CGXGridCore* g, CDC& mem, CBitmap& bmp) {
    CClientDC screen(g->GridWnd());
    CRect client;
    g->GetClientRect(&client);
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, client.Width(), client.Height()));
    mem.SelectObject(&bmp);
    g->OnGridDraw(&mem);
  }
  // paints everything due now
  void Paint(CGXGridCore* g) {
    g->Redraw(GX_INVALIDATE);
    quilex::offscreen::Pump();
  }
};

TEST_F(SpannedTest, FloatedAreasInEachModeAsTheDrawingWorksThemOut) {
  struct Case {
    const char* name;
    WORD mode;
    BOOL locked;            // a selection drag holds the evaluation lock
    const char* long_text;  // the area of (2,1) after the first paint
    const char* stopped;    // (3,1): a value in column 3 stops the text
    const char* after;      // (2,1) after a value lands in (2,3) and the grid is drawn
  };
  const Case cases[] = {
      {"immediate", 2, FALSE, "2,1-2,", "3,1-3,2", "2,1-2,2"},
      {"delayed", 1, FALSE, "2,1-2,", "3,1-3,2", "2,1-2,2"},
      {"delayed, lock held", 1, TRUE, "none", "none", "none"},
      {"immediate, lock held", 2, TRUE, "none", "none", "none"},
      {"off", 0, FALSE, "none", "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloatCountingGrid* g = MakeCountingGrid(10, 6);
    CGXCellRange r;
    g->SetStyleRange(CGXCellRange(2, 1), LongText());
    g->SetStyleRange(CGXCellRange(3, 1), LongText());
    g->SetValueRange(CGXCellRange(3, 3), "stop", 0, 0);
    g->SetFloatCellsMode(c.mode, FALSE);
    EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), "none") << "nothing is worked out before it is drawn";
    g->m_bLockEvalFloat = c.locked;
    Paint(g);
    EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)).substr(0, 6), std::string(c.long_text).substr(0, 6));
    if (g->GetFloatedCellsRowCol(2, 1, r)) {
      EXPECT_GE(r.right, 3u) << "the long text floats past column 2";
    }
    EXPECT_EQ(Area(g->GetFloatedCellsRowCol(3, 2, r)), c.stopped) << "a cell under the text knows its area";
    g->SetValueRange(CGXCellRange(2, 3), "in the way", 0, GX_INVALIDATE);
    Paint(g);
    EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), c.after);
    if (c.mode == 1 && !c.locked) {
      // worked out once: drawing the same cells again tests nothing
      g->tests = 0;
      Paint(g);
      EXPECT_EQ(g->tests, 0);
      EXPECT_FALSE(g->EvalFloatCells(CGXCellRange(1, 1, 10, 6)));
    }
    if (c.mode == 2 && !c.locked) {
      // worked out whenever drawn
      g->tests = 0;
      Paint(g);
      EXPECT_GT(g->tests, 0);
    }
    if (c.locked) {
      g->m_bLockEvalFloat = FALSE;
      Paint(g);
      EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), "2,1-2,2") << "worked out once the drag ends";
    }
    g->DestroyWindow();
  }
}

TEST_F(SpannedTest, FloatingStopsAtHeadersFrozenColumnsAndRotatedText) {
  LoggingGridWnd* g = MakeGrid(10, 6);
  CGXCellRange r;
  g->SetFloatCellsMode(2, FALSE);
  g->SetStyleRange(CGXCellRange(2, 1), LongText());
  g->SetStyleRange(CGXCellRange(0, 2), LongText("a header text far wider than its column"));
  CGXStyle rotated = LongText();
  rotated.SetFont(CGXFont().SetOrientation(900));
  g->SetStyleRange(CGXCellRange(4, 1), rotated);
  g->SetFrozenCols(2, 0);
  Paint(g);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), "2,1-2,2") << "not into the first scrolling column";
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(0, 2, r)), "none") << "header texts do not float";
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(4, 1, r)), "none") << "rotated text does not float";
  // the text fits a wide column: its area goes
  g->SetFrozenCols(0, 0);
  g->SetColWidth(1, 1, 600);
  Paint(g);
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(2, 1, r)), "none");
}

TEST_F(SpannedTest, MergesFollowTheirChainAndSplitWhenAValueChanges) {
  LoggingGridWnd* g = MakeGrid(10, 8);
  CGXCellRange r;
  g->SetMergeCellsMode(1, FALSE);
  g->SetStyleRange(CGXCellRange(1, 1, 8, 8), CGXStyle().SetMergeCell(1 | 2 | 4), 0);
  g->SetValueRange(CGXCellRange(2, 1, 2, 4), "A", 0, 0);
  g->SetValueRange(CGXCellRange(2, 5), "B", 0, 0);
  Paint(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 3, r)), "2,1-2,4");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 5, r)), "none");
  // a change at the right end joins the whole chain to its left
  g->SetValueRange(CGXCellRange(2, 5), "A", 0, GX_INVALIDATE);
  Paint(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 2, r)), "2,1-2,5");
  // the middle changes: left part, middle cell, right part
  g->SetValueRange(CGXCellRange(2, 3), "C", 0, GX_INVALIDATE);
  Paint(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 1, r)), "2,1-2,2");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 3, r)), "none");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(2, 5, r)), "2,4-2,5");
  // down a column; values only on both styles: colours may differ
  g->SetValueRange(CGXCellRange(4, 7, 6, 7), "v", 0, 0);
  g->SetStyleRange(CGXCellRange(5, 7), CGXStyle().SetInteriorColor(RGB(255, 0, 0)), 0);
  Paint(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(5, 7, r, 1)), "4,7-6,7");
  Put(g, CGXCellRange(5, 7), CGXStyle().SetMergeCell(1 | 2), GX_INVALIDATE);
  Paint(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(5, 7, r, 1)), "none") << "without values-only the colour counts";
  // a covered cell never merges
  g->SetValueRange(CGXCellRange(8, 1, 8, 3), "c", 0, 0);
  g->SetCoveredCellsRowCol(8, 2, 9, 2, 0);
  Paint(g);
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(8, 1, r)), "none");
}

// A column merged down 1,000 rows, shown at its end so that its area is
// whole, with hidden rows inside it: a value changed in the middle, out of
// sight, leaves no area over it at either end; stored back, and with more
// rows hidden inside the area, the area is whole again.
TEST_F(SpannedTest, AChangeOutOfSightEndsTheMergedAreaThereAndHiddenRowsKeepItWhole) {
  const struct {
    WORD mode;
    BOOL hidden;  // rows 300-350 and 700 hidden first
  } cases[] = {{1, FALSE}, {2, FALSE}, {1, TRUE}, {2, TRUE}, {0x11, TRUE}, {0x12, TRUE}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.hidden ? " with hidden rows" : ""));
    LoggingGridWnd* g = MakeGrid(1000, 3);
    if (c.hidden) {
      g->HideRows(300, 350, TRUE, 0);
      g->HideRows(700, 700, TRUE, 0);
    }
    g->SetMergeCellsMode(c.mode, FALSE);
    g->SetStyleRange(CGXCellRange().SetCols(1, 1), CGXStyle().SetValue("same").SetMergeCell(1 | 2 | 4), 0);
    g->SetFocus();
    g->SetCurrentCell(1, 2);
    Paint(g);
    PressKeys("Ctrl+End");
    Paint(g);
    CGXCellRange r;
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(1, 1, r, 1)), "1,1-1000,1");
    PressKeys("Ctrl+Home");
    g->SetValueRange(CGXCellRange(500, 1), "other", 0, 0);
    Paint(g);
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(1, 1, r, 1)), "1,1-499,1");
    PressKeys("Ctrl+End");
    Paint(g);
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(1000, 1, r, 1)), "501,1-1000,1");
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(500, 1, r, 1)), "none");
    // the same value again, and rows hidden inside the area: whole again
    // once the cells beside them have been shown
    g->SetValueRange(CGXCellRange(500, 1), "same", 0, 0);
    g->HideRows(600, 620, TRUE, 0);
    for (DWORD top : {490u, 590u}) {
      g->SetTopRow(top, 0);
      Paint(g);
    }
    PressKeys("Ctrl+End");
    Paint(g);
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(1000, 1, r, 1)), "1,1-1000,1");
    PressKeys("Ctrl+Home");
    Paint(g);
    EXPECT_EQ(Area(g->GetMergedCellsRowCol(1, 1, r, 1)), "1,1-1000,1");
    DropGrid();
  }
}

// Without flag 0x10 hidden cells merge as shown ones do: rows hidden and
// shown again inside a merged column, out of sight and in sight, leave its
// area whole.
TEST_F(SpannedTest, RowsHiddenAndShownInsideAMergedColumnLeaveItWhole) {
  for (WORD mode : {1, 2}) {
    SCOPED_TRACE(mode);
    LoggingGridWnd* g = MakeGrid(300, 3);
    g->SetMergeCellsMode(mode, FALSE);
    g->SetStyleRange(CGXCellRange().SetCols(1, 1), CGXStyle().SetValue("a").SetMergeCell(1 | 2 | 4), 0);
    g->SetFocus();
    g->SetCurrentCell(1, 2);
    Paint(g);
    PressKeys("Ctrl+End");
    Paint(g);
    for (BOOL hide : {TRUE, FALSE}) {
      g->HideRows(141, 151, hide, 0);
      for (DWORD top : {1u, 130u}) {
        g->SetTopRow(top, 0);
        Paint(g);
        CGXCellRange r;
        EXPECT_EQ(Area(g->GetMergedCellsRowCol(top + 15, 1, r, 1)), "1,1-300,1") << hide << ", at " << top;
      }
    }
    DropGrid();
  }
}

// Grids that give their cells styles of their own, the data store holding
// nothing for those rows: values by blocks of seven rows from
// GetStyleRowCol, a merge refused at every tenth row by CanMergeCell, a
// colour by blocks of five rows from ComposeStyleRowCol (the colour counts
// where not only values merge).  A merged column shows the areas their
// cells make, not one area down every row the store holds nothing for.
class BlockValuesGrid : public CGXGridWnd {
 public:
  BOOL GetStyleRowCol(DWORD r, DWORD c, CGXStyle& s, int mt, int type) override {
    const BOOL stored = CGXGridWnd::GetStyleRowCol(r, c, s, mt, type);
    if (type < 0 || r == 0 || c != 1) return stored;
    CString v;
    v.Format("v%u", (r - 1) / 7);
    s.SetValue(v);
    return TRUE;
  }
};
class RefusingMergeGrid : public CGXGridWnd {
 public:
  BOOL CanMergeCell(CGXControl* ctl, DWORD r, DWORD c, const CGXStyle& s, int dir) override {
    return r % 10 != 0 && CGXGridWnd::CanMergeCell(ctl, r, c, s, dir);
  }
};
class BlockColoursGrid : public CGXGridWnd {
 public:
  void ComposeStyleRowCol(DWORD r, DWORD c, CGXStyle* s, BOOL bApplyStandard) override {
    CGXGridWnd::ComposeStyleRowCol(r, c, s, bApplyStandard);
    if (r > 0 && c > 0) s->SetInteriorColor((r - 1) / 5 % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  }
};

TEST_F(SpannedTest, GridsThatGiveTheirCellsStylesOfTheirOwnMergeWhatTheirCellsShow) {
  const struct {
    const char* name;
    std::function<CGXGridWnd*()> make;
    UINT flags;
    DWORD block;  // rows 1..block, block+1..2*block, ... are the areas
    BOOL gap;     // the row after each block stands alone
  } cases[] = {
      {"values of its own", [] { return new BlockValuesGrid; }, 1 | 2 | 4, 7, FALSE},
      {"merges refused", [] { return new RefusingMergeGrid; }, 1 | 2 | 4, 9, TRUE},
      {"colours of its own", [] { return new BlockColoursGrid; }, 1 | 2, 5, FALSE},
  };
  for (const auto& c : cases)
    for (WORD mode : {1, 2, 0x11}) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      CGXGridWnd* g = GridTest::MakeGrid(100, 3, 640, 480, c.make());
      g->SetMergeCellsMode(mode, FALSE);
      g->SetStyleRange(CGXCellRange().SetCols(1, 1), CGXStyle().SetValue("same").SetMergeCell(c.flags), 0);
      g->SetFocus();
      g->SetCurrentCell(1, 2);
      Paint(g);
      const DWORD step = c.block + (c.gap ? 1 : 0);
      auto expected = [&](DWORD row) -> std::string {
        const DWORD first = (row - 1) / step * step + 1, last = std::min(first + c.block - 1, 100u);
        if ((c.gap && row % step == 0) || first == last) return "none";
        return std::to_string(first) + ",1-" + std::to_string(last) + ",1";
      };
      // every row shown, at the start, in the middle and at the end
      for (const char* keys : {"", "Next", "Ctrl+End"}) {
        PressKeys(keys);
        Paint(g);
        const DWORD bottom = std::min(100u, g->GetLastVisibleRow());
        ASSERT_GT(bottom, g->GetTopRow() + 10);
        for (DWORD row = g->GetTopRow(); row <= bottom; ++row) {
          // (an area across the window's edge is worked out as it shows)
          const DWORD first = (row - 1) / step * step + 1;
          if (first < g->GetTopRow() || std::min(first + c.block - 1, 100u) > bottom) continue;
          CGXCellRange r;
          EXPECT_EQ(Area(g->GetMergedCellsRowCol(row, 1, r, 1)), expected(row)) << keys << ", row " << row;
        }
      }
      DropGrid();
    }
}

// A column merged over a few values, some from the column's style and some
// of the cells' own, through seeded walks of changes (values stored and
// cleared, the column's value, rows inserted, removed and moved, a sort,
// Undo and Redo), each followed by a scroll, a paint and now
// and then a key: every area the grid reports lies over alike cells, and the
// alike cells the window shows are one area.
TEST_F(SpannedTest, MergedAreasStayOverAlikeCellsThroughWalksOfChanges) {
  const char* const values[] = {"a", "b", ""};
  for (WORD mode : {1, 2, 0x11, 0x12})
    for (unsigned seed : quilex::testing::PropertySeeds(12)) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", seed " + std::to_string(seed));
      std::mt19937 rnd(seed);
      LoggingGridWnd* g = MakeGrid(160, 3);
      g->SetMergeCellsMode(mode, FALSE);
      // (the set-up is not undone)
      g->GetParam()->m_bUndoEnabled = FALSE;
      g->SetStyleRange(CGXCellRange().SetCols(1, 1), CGXStyle().SetValue("a").SetMergeCell(1 | 2 | 4), 0);
      g->GetParam()->m_bUndoEnabled = TRUE;
      g->SetFocus();
      g->SetCurrentCell(1, 2);
      Paint(g);
      std::string log;
      for (int step = 0; step < 30 && !HasFailure(); ++step) {
        const DWORD rows = g->GetRowCount();
        const DWORD a = 1 + DWORD(rnd() % rows), b = std::min(rows, a + DWORD(rnd() % 24));
        const int op = int(rnd() % 9);
        log += " " + std::to_string(op) + ":" + std::to_string(a) + "-" + std::to_string(b);
        switch (op) {
          case 0:
          case 1: g->SetValueRange(CGXCellRange(a, 1, b, 1), values[rnd() % 3], 0, 0); break;
          case 2: g->SetStyleRange(CGXCellRange().SetCols(1, 1), CGXStyle().SetValue(values[rnd() % 2]), 0); break;
          case 3: g->InsertRows(a, 1 + DWORD(rnd() % 6), nullptr, 0, nullptr, nullptr, 0, 0); break;
          case 4:
            if (rows > 60) g->RemoveRows(a, b, 0);
            break;
          case 5: {
            const DWORD dest = 1 + DWORD(rnd() % (rows - (b - a)));
            g->MoveRows(a, b, dest, 0);
            break;
          }
          case 6: {
            CGXSortInfoArray keys;
            keys.SetSize(1);
            keys[0].nRC = 1;
            keys[0].sortType = CGXSortInfo::alphanumeric;
            keys[0].bDescending = rnd() % 2;
            g->SortRows(CGXCellRange().SetTable(), keys, 0);
            break;
          }
          case 7: g->Undo(); break;
          case 8: g->Redo(); break;
        }
        const DWORD n = g->GetRowCount();
        g->SetTopRow(1 + DWORD(rnd() % n), 0);
        Paint(g);
        if (rnd() % 4 == 0) {
          PressKeys(rnd() % 2 ? "Ctrl+End" : "Next");
          Paint(g);
        }
        SCOPED_TRACE("after" + log);
        // what the cells show, and the runs of alike cells they make (with
        // flag 0x10 the hidden ones between are passed)
        const BOOL passHidden = mode & 0x10;
        std::vector<std::string> shows(n + 2);
        std::vector<bool> hidden(n + 2);
        for (DWORD r = 1; r <= n; ++r) {
          shows[r] = static_cast<const char*>(g->GetComposedValueRowCol(r, 1));
          hidden[r] = g->IsRowHidden(r);
        }
        auto judged = [&](DWORD r) { return !(passHidden && hidden[r]); };
        auto runOf = [&](DWORD r, DWORD& first, DWORD& last) {
          first = last = r;
          for (DWORD k = r; k-- > 1;)
            if (judged(k)) {
              if (shows[k] != shows[r]) break;
              first = k;
            }
          for (DWORD k = r + 1; k <= n; ++k)
            if (judged(k)) {
              if (shows[k] != shows[r]) break;
              last = k;
            }
        };
        const DWORD top = g->GetTopRow(), bottom = std::min(n, g->GetLastVisibleRow());
        for (DWORD r = 1; r <= n; ++r) {
          CGXCellRange area;
          const BOOL has = g->GetMergedCellsRowCol(r, 1, area, 1) != nullptr;
          if (has) {
            ASSERT_TRUE(area.top <= r && r <= area.bottom && area.bottom <= n) << r << ": " << Area(&area);
            DWORD shown = 0;
            for (DWORD k = area.top; k <= area.bottom; ++k)
              if (judged(k)) {
                if (!shown) shown = k;
                ASSERT_FALSE(shows[k].empty()) << "an empty cell merged at " << k << " in " << Area(&area);
                ASSERT_EQ(shows[k], shows[shown]) << "unlike cells " << shown << " and " << k << " in " << Area(&area)
                                                  << ", shown " << top << "-" << bottom;
              }
          }
          if (r < top || r > bottom || !judged(r) || shows[r].empty()) continue;
          DWORD first = 0, last = 0;
          runOf(r, first, last);
          if (first == last) {
            ASSERT_FALSE(has) << "a cell of its own shown at " << r << " in " << Area(&area);
            continue;
          }
          // as far as the window shows them, the alike cells are one area
          // (a change out of sight is worked out when it is shown)
          // (hidden rows at its ends show nothing)
          DWORD from = std::max(first, top), to = std::min(last, bottom);
          while (from < to && hidden[from]) ++from;
          while (to > from && hidden[to]) --to;
          if (from == to) continue;
          ASSERT_TRUE(has) << "no area over the shown cell " << r << ", alike " << first << "-" << last;
          ASSERT_TRUE(area.top <= from && area.bottom >= to)
              << r << ": " << Area(&area) << ", alike " << first << "-" << last << ", shown " << top << "-" << bottom;
        }
      }
      DropGrid();
    }
}

TEST_F(SpannedTest, StyleCacheStartsLeftOfTheRangeAndHandsItsStylesBack) {
  LoggingGridWnd* g = MakeGrid(4, 4);
  GridStyleCache cache;
  cache.SetFirstCol(300);
  EXPECT_EQ(cache.GetFirstCol(), 44u);
  CGXStyle* s = g->CreateStyle();
  s->SetValue("x");
  EXPECT_TRUE(cache.Add(50, s));
  EXPECT_EQ(cache.Lookup(50), s);
  cache.SetFirstCol(10);
  EXPECT_EQ(cache.GetFirstCol(), 44u) << "kept while it holds styles";
  CGXStyle other;
  EXPECT_FALSE(cache.Add(43, &other)) << "columns left of the first are not cached";
  EXPECT_EQ(cache.Lookup(43), nullptr);
  cache.FreeStyles(g);
  EXPECT_TRUE(cache.IsEmpty());
  EXPECT_EQ(g->CreateStyle(), s) << "the style went back to the grid's free styles";
  EXPECT_FALSE(s->Has(CGXStyle::incValue)) << "emptied";
  g->RecycleStyle(s);
  cache.SetFirstCol(100);
  EXPECT_EQ(cache.GetFirstCol(), 0u);
}

// A change drawn at once must leave the window as a full repaint draws it:
// no half of a block, a float or a merged area left as it was.
TEST_F(SpannedTest, ARedrawTakesInTheWholeBlockAChangeTouches) {
  LoggingGridWnd* g = MakeGrid(12, 6, 480, 300);
  g->SetFloatCellsMode(2, FALSE);
  g->SetMergeCellsMode(2, FALSE);
  g->SetCoveredCellsRowCol(2, 1, 3, 4, 0);
  Put(g, CGXCellRange(2, 1), CGXStyle().SetValue("covered block").SetHorizontalAlignment(DT_CENTER), 0);
  Put(g, CGXCellRange(6, 1), LongText("this text is so long that it floats over four columns of the grid"), 0);
  Put(g, CGXCellRange(9, 1, 9, 4), CGXStyle().SetValue("merged").SetMergeCell(1), 0);
  Paint(g);
  CGXCellRange r;
  ASSERT_NE(g->GetFloatedCellsRowCol(6, 1, r), nullptr);
  ASSERT_GE(r.right, 3u);
  ASSERT_EQ(Area(g->GetMergedCellsRowCol(9, 2, r)), "9,1-9,4");
  // the block's top-left cell, the float's source and a merged cell change
  g->SetStyleRange(CGXCellRange(2, 1), CGXStyle().SetInteriorColor(RGB(255, 220, 150)), 0);
  g->SetStyleRange(CGXCellRange(6, 1), CGXStyle().SetValue("short"), 0);
  g->SetStyleRange(CGXCellRange(9, 3), CGXStyle().SetValue("split"), 0);
  quilex::offscreen::Pump();
  EXPECT_EQ(Area(g->GetFloatedCellsRowCol(6, 1, r)), "none");
  EXPECT_EQ(Area(g->GetMergedCellsRowCol(9, 1, r)), "9,1-9,2");
  std::string partial = OutPath("spanned_redraw_partial.png"), full = OutPath("spanned_redraw_full.png");
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, partial));
  g->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, full));
  EXPECT_TRUE(quilex::testing::PngMatchesReference(partial, full, {0, 0}));
}

// What one paint pass makes of covered, merged and floated blocks: the
// flags of their cells, how often each block is drawn and how many
// current-cell frames are drawn.
class PassFlagsGrid : public LoggingGridWnd {
 public:
  std::map<std::pair<DWORD, DWORD>, WORD> flags;
  std::map<std::pair<DWORD, DWORD>, int> draws;
  int frameStrips = 0;
  void DrawCell(DrawStruct& ds, DWORD i, DWORD j) override {
    flags[{ds.anRows[i], ds.anCols[j]}] = ds.Flags(i, j);
    LoggingGridWnd::DrawCell(ds, i, j);
  }
  void DrawCellWithControl(CDC* pDC, CGXControl* c, const CRect& r, DWORD row, DWORD col, const CGXStyle& s) override {
    ++draws[{row, col}];
    LoggingGridWnd::DrawCellWithControl(pDC, c, r, row, col, s);
  }
  using LoggingGridWnd::DrawInvertCell;
  void DrawInvertCell(CDC* pDC, const CRect& rect) override {
    ++frameStrips;  // nothing is selected: the strips of current-cell frames
    CGXGridWnd::DrawInvertCell(pDC, rect);
  }
};

TEST_F(SpannedTest, APassDrawsEachBlockOnceWithItsFlagsAndTheCurrentCellsFrame) {
  struct Probe {
    DWORD row, col;
    WORD flags;  // of GX_CF_SPANNED | GX_CF_COVERED | GX_CF_NOTANCHOR
  };
  struct Case {
    const char* name;
    BOOL straddle;  // frozen rows 1..3, scrolled to row 5
    DWORD curRow, curCol;
    BOOL active;
    std::vector<Probe> probes;
    DWORD anchorRow, anchorCol;
    int anchorDraws;
    std::vector<std::pair<DWORD, DWORD>> notDrawn;
    int frames;
  };
  const WORD S = GX_CF_SPANNED, C = GX_CF_COVERED, N = GX_CF_NOTANCHOR;
  const Case cases[] = {
      {"covered, current cell elsewhere",
       FALSE,
       1,
       1,
       FALSE,
       {{2, 1, WORD(S | C)}, {2, 2, WORD(S | C | N)}, {3, 2, WORD(S | C | N)}},
       2,
       1,
       1,
       {{2, 2}, {3, 1}, {3, 2}},
       1},
      {"covered, current cell inside",
       FALSE,
       3,
       2,
       FALSE,
       {{2, 1, WORD(S | C)}, {3, 2, WORD(S | C | N)}},
       2,
       1,
       1,
       {{3, 2}},
       1},
      {"merged, current cell elsewhere",
       FALSE,
       1,
       1,
       FALSE,
       {{5, 1, S}, {5, 2, WORD(S | N)}, {5, 3, WORD(S | N)}},
       5,
       1,
       1,
       {{5, 2}, {5, 3}},
       1},
      {"merged, current cell inside", FALSE, 5, 2, FALSE, {{5, 1, S}, {5, 2, WORD(S | N)}}, 5, 1, 1, {{5, 2}}, 1},
      {"merged, current cell inside and active",
       FALSE,
       5,
       2,
       TRUE,
       {{5, 1, S}, {5, 2, 0}, {5, 3, WORD(S | N)}},
       5,
       1,
       1,
       {{5, 3}},
       0},
      {"floated text", FALSE, 1, 1, FALSE, {{7, 1, S}, {7, 2, WORD(S | N)}}, 7, 1, 1, {{7, 2}}, 1},
      {"covered over frozen and scrolled rows",
       TRUE,
       2,
       4,
       FALSE,
       {{2, 4, WORD(S | C)}, {3, 4, WORD(S | C | N)}, {5, 4, WORD(S | C | N)}},
       2,
       4,
       2,
       {{3, 4}, {5, 4}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* g = static_cast<PassFlagsGrid*>(GridTest::MakeGrid(12, 6, 480, 300, new PassFlagsGrid));
    g->SetFloatCellsMode(2, FALSE);
    g->SetMergeCellsMode(2, FALSE);
    if (c.straddle) {
      g->SetFrozenRows(3, 0, 0);
      g->SetCoveredCellsRowCol(2, 4, 5, 4, 0);
      g->SetTopRow(5, 0);
    } else {
      g->SetCoveredCellsRowCol(2, 1, 3, 2, 0);
      Put(g, CGXCellRange(5, 1, 5, 3), CGXStyle().SetValue("same").SetMergeCell(1), 0);
      Put(g, CGXCellRange(7, 1), LongText(), 0);
    }
    ASSERT_TRUE(g->SetCurrentCell(c.curRow, c.curCol, 0));
    if (c.active) g->GetControl(c.curRow, c.curCol)->SetActive(TRUE);
    CDC mem;
    CBitmap bmp;
    PaintInto(g, mem, bmp);  // works out the merged and floated areas
    g->flags.clear(), g->draws.clear(), g->frameStrips = 0;
    g->OnGridDraw(&mem);
    for (const Probe& p : c.probes)
      EXPECT_EQ((g->flags[{p.row, p.col}] & (S | C | N)), p.flags) << p.row << "," << p.col;
    EXPECT_EQ((g->draws[{c.anchorRow, c.anchorCol}]), c.anchorDraws) << "the block is drawn through its first cell";
    for (const auto& [r, col] : c.notDrawn) EXPECT_EQ((g->draws[{r, col}]), 0) << r << "," << col;
    EXPECT_EQ(g->frameStrips, 4 * c.frames) << "current-cell frames";
  }
}

// Areas worked out while a paint runs are stored without asking for another
// paint of the area painted: after a change of the rows or columns under
// floating texts (removed, moved, an insertion undone), whatever the cells
// hold, the next paint ends after one pass.
TEST_F(SpannedTest, APaintAfterRowsChangeUnderFloatingTextsEndsAtOnce) {
  struct Case {
    const char* name;
    int width;  // of the window
    WORD mode;
    bool both;  // the two long texts, else the first alone
    void (*change)(CGXGridCore*);
  };
  const Case cases[] = {
      {"a row removed above", 800, 2, true, [](CGXGridCore* g) { g->RemoveRows(1, 1); }},
      {"an insertion undone", 800, 2, true,
       [](CGXGridCore* g) {
         g->InsertRows(1, 1);
         quilex::offscreen::Pump();
         g->Undo();
       }},
      {"the first row moved below the texts", 800, 2, true, [](CGXGridCore* g) { g->MoveRows(1, 1, 4); }},
      {"a column removed", 640, 2, true, [](CGXGridCore* g) { g->RemoveCols(1, 1); }},
      {"a row inserted", 800, 2, true, [](CGXGridCore* g) { g->InsertRows(1, 1); }},
      {"the first row hidden", 800, 2, true, [](CGXGridCore* g) { g->HideRows(1, 1, TRUE); }},
      {"lazy evaluation", 800, 1, true, [](CGXGridCore* g) { g->RemoveRows(1, 1); }},
      {"one text", 800, 2, false, [](CGXGridCore* g) { g->RemoveRows(1, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingGridWnd* g = MakeGrid(5, 13, c.width, 480);
    g->SetFloatCellsMode(c.mode, FALSE);
    g->SetValueRange(CGXCellRange(3, 7), std::string(122, 'v').c_str(), 0, 0);
    if (c.both) g->SetValueRange(CGXCellRange(4, 3), std::string(140, 'f').c_str(), 0, 0);
    g->GetParam()->EmptyUndoList();
    g->paintLimit = 200;  // (a paint that never ends stops there)
    Paint(g);
    c.change(g);
    g->paints = 0;
    quilex::offscreen::Pump();
    EXPECT_LE(g->paints, 2) << "paints after the change";
    g->paints = 0;
    Paint(g);
    EXPECT_EQ(g->paints, 1) << "paints of a redraw";
    g->DestroyWindow();
  }
}

// A floating text whose cell says at every other pass that it floats (the
// areas worked out change at every paint, whatever the cells hold, reaching
// past the window's edge): a paint of its cell asks for one more paint at
// most.
class FlippingGrid : public LoggingGridWnd {
 public:
  BOOL CanFloatCell(CGXControl* ctl, DWORD r, DWORD c, const CGXStyle& s, BOOL bFloating) override {
    if (bFloating && r == 2 && c == 1 && paints % 2 == 0) return FALSE;
    return LoggingGridWnd::CanFloatCell(ctl, r, c, s, bFloating);
  }
};

TEST_F(SpannedTest, AreasThatChangeAtEveryPaintEndAfterOneMore) {
  auto* g = static_cast<FlippingGrid*>(GridTest::MakeGrid(5, 13, 400, 300, new FlippingGrid));
  g->SetFloatCellsMode(2, FALSE);
  g->SetValueRange(CGXCellRange(2, 1), std::string(200, 'x').c_str(), 0, 0);
  g->paintLimit = 200;
  Paint(g);
  for (int i = 0; i < 2; ++i) {
    g->paints = i;  // (from a pass whose text floats, then from one whose text does not)
    const long first = g->paints;
    CRect cell = g->CalcCellRect(2, 1);
    g->InvalidateRect(&cell, FALSE);
    quilex::offscreen::Pump();
    EXPECT_LE(g->paints - first, 2) << i;
  }
}

}  // namespace
