// Floating and merged areas as the drawing works them out (each float mode,
// the evaluation lock of a mouse drag), merges that follow their chain, the
// evaluation's style cache, and redraws that take in the whole block a
// change touches.
#include "fixture.h"

#include <platform/testing/picture.h>

#include <gtest/gtest.h>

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
    if (g->GetFloatedCellsRowCol(2, 1, r)) EXPECT_GE(r.right, 3u) << "the long text floats past column 2";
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

}  // namespace
