// Refilling a shown grid cell by cell without the update lock, as the numeric
// views do on every hint: the window ends with the pixels a full repaint
// gives, a fill is painted once rather than once per cell, a single change
// still shows at once, and a change off the screen repaints a covered block
// that reaches onto it.
#include "fixture.h"

#include <platform/paint.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A grid window that counts its paints.
class CountingGrid : public CGXGridWnd {
 public:
  int paints = 0;
  void OnGridDraw(CDC* pDC) override {
    ++paints;
    CGXGridWnd::OnGridDraw(pDC);
  }
};

// Covered blocks that also widen a range by the blocks it meets (one pass:
// the core repeats it until nothing grows).
class WideningCoveredImp : public TestCoveredImp {
 public:
  void ExpandRangeByCoveredCells(CGXGridCore* g, CGXCellRange& range) override {
    const CGXRangeList& blocks = g->GetParam()->m_CoveredCellsList;
    CGXCellRange common;
    for (POSITION pos = blocks.GetHeadPosition(); pos; blocks.GetNext(pos))
      if (common.IntersectRange(range, *blocks.GetRange(pos))) range.UnionRange(range, *blocks.GetRange(pos));
  }
};

class GridRefillTest : public GridTest {
 protected:
  CountingGrid* MakeCountingGrid(DWORD rows, DWORD cols) {
    auto* g = new CountingGrid;
    MakeGrid(rows, cols, 420, 300, g);
    g->GetParam()->m_bUndoEnabled = FALSE;
    return g;
  }
  // The window's pixels as they are now.
  std::vector<unsigned char> Pixels() {
    cairo_surface_t* s = quilex::paint::WindowSurface(m_frame->m_hWnd);
    cairo_surface_flush(s);
    const unsigned char* p = cairo_image_surface_get_data(s);
    return std::vector<unsigned char>(p, p + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  }
  // The pixels of a repaint of the whole grid.
  std::vector<unsigned char> FullRepaint() {
    m_grid->Redraw(GX_INVALIDATE);
    quilex::offscreen::Pump();
    return Pixels();
  }
  // One value-only store per cell, repainted at once as the views ask.
  static void Refill(CGXGridCore* g, const CGXCellRange& range, unsigned pass) {
    for (DWORD r = range.top; r <= range.bottom; ++r)
      for (DWORD c = range.left; c <= range.right; ++c) {
        CString text;
        text.Format("%u", (r * 7 + c * 3 + pass) % 1000);
        CGXStyle style;
        style.SetValue(text);
        g->SetStyleRange(CGXCellRange(r, c), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
      }
  }
};

TEST_F(GridRefillTest, ARefillWithoutTheLockLeavesThePixelsOfAFullRepaint) {
  struct Case {
    const char* what;
    BOOL doubleBuffer;
    DWORD topRow, leftCol;
    bool covered;  // a covered header block and a covered body block
  } cases[] = {
      {"direct", FALSE, 1, 1, false},
      {"double-buffered", TRUE, 1, 1, false},
      {"scrolled down and right, covered blocks", FALSE, 40, 3, true},
      {"double-buffered, scrolled, covered blocks", TRUE, 40, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingGrid* g = MakeCountingGrid(120, 30);
    g->SetDoubleBuffering(c.doubleBuffer);
    g->SetFrozenRows(1, 0, 0);
    if (c.covered) {
      auto* covered = new WideningCoveredImp;
      g->m_pCoveredCellsImp = covered;
      g->AddImplementation(covered);
      g->SetCoveredCellsRowCol(0, 2, 0, 9);
      g->SetCoveredCellsRowCol(41, 1, 42, 4);  // its top-left cell is left of the window
    }
    g->SetCurrentCell(45, 5, 0);
    g->SetTopRow(c.topRow, 0);
    g->SetLeftCol(c.leftCol, 0);
    Refill(g, CGXCellRange(1, 1, 120, 30), 0);
    quilex::offscreen::Pump();
    for (unsigned pass = 1; pass <= 2; ++pass) {
      const std::vector<unsigned char> before = Pixels();
      Refill(g, CGXCellRange(1, 1, 120, 30), pass);
      quilex::offscreen::Pump();
      const std::vector<unsigned char> refilled = Pixels();
      EXPECT_NE(refilled, before) << "pass " << pass;
      EXPECT_EQ(refilled, FullRepaint()) << "pass " << pass;
    }
    if (c.covered) {
      // only the covered block's top-left cell, which lies left of the
      // window: the part of the block on the screen takes its new colour
      const std::vector<unsigned char> before = Pixels();
      CGXStyle yellow;
      yellow.SetInteriorColor(RGB(255, 255, 0));
      g->SetStyleRange(CGXCellRange(41, 1), &yellow, 0, 0, nullptr, GX_UPDATENOW, 0);
      quilex::offscreen::Pump();
      const std::vector<unsigned char> changed = Pixels();
      EXPECT_NE(changed, before);
      EXPECT_EQ(changed, FullRepaint());
    }
  }
}

TEST_F(GridRefillTest, AFillIsPaintedOnceAndASingleChangeAtOnce) {
  CountingGrid* g = MakeCountingGrid(200, 12);
  quilex::offscreen::Pump();
  const std::vector<unsigned char> empty = Pixels();

  // one change shows before the queue is looked at
  g->paints = 0;
  Refill(g, CGXCellRange(2, 2, 2, 2), 0);
  EXPECT_EQ(g->paints, 1);
  EXPECT_NE(Pixels(), empty);
  quilex::offscreen::Pump();
  EXPECT_EQ(g->paints, 1);

  // a fill of every cell, shown ones and hidden ones: the first cell at
  // once, the rest together once the loop is over and the queue is idle
  g->paints = 0;
  Refill(g, CGXCellRange(1, 1, 200, 12), 1);
  EXPECT_EQ(g->paints, 1);
  quilex::offscreen::Pump();
  EXPECT_EQ(g->paints, 2);
  EXPECT_EQ(Pixels(), FullRepaint());

  // the current cell is painted at once, with what waits
  g->SetCurrentCell(3, 3, GX_UPDATENOW);
  quilex::offscreen::Pump();
  g->paints = 0;
  Refill(g, CGXCellRange(1, 1, 1, 1), 2);  // at once
  Refill(g, CGXCellRange(2, 1, 2, 1), 2);  // waits
  EXPECT_EQ(g->paints, 1);
  Refill(g, CGXCellRange(3, 3, 3, 3), 2);  // the current cell
  EXPECT_EQ(g->paints, 2);
  const std::vector<unsigned char> shown = Pixels();
  quilex::offscreen::Pump();
  EXPECT_EQ(g->paints, 2);  // nothing was left to paint
  EXPECT_EQ(shown, FullRepaint());
}

}  // namespace
