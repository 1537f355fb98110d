// Repainting only what a recalculation changed: each row with a changed
// cell from that cell on, the rest of the window left as it is, the same
// picture as a whole repaint, directly and through the off-screen bitmap.
#include "fixture.h"

#include <grid/gxformulasheet.h>
#include <platform/paint.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <set>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<DWORD, DWORD>;

// Records the cells drawn through their controls.
class RecordingGrid : public CGXGridWnd {
 public:
  std::set<Cell> drawn;
  void DrawCellWithControl(CDC* pDC, CGXControl* c, const CRect& r, DWORD row, DWORD col, const CGXStyle& s) override {
    drawn.insert({row, col});
    CGXGridWnd::DrawCellWithControl(pDC, c, r, row, col, s);
  }
};

// The window's pixels.
std::vector<unsigned char> Picture(HWND top) {
  cairo_surface_t* s = quilex::paint::WindowSurface(top);
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  return {d, d + size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

constexpr COLORREF kMarker = RGB(255, 0, 255);

class ChangedCellsTest : public GridTest {
 protected:
  // 20 x 6 cells with texts, a frozen row, a covered block over (9,2)-(10,3),
  // a selection across row 6 and the current cell at (12,5).
  RecordingGrid* MakeDressedGrid() {
    auto* g = static_cast<RecordingGrid*>(MakeGrid(20, 6, 640, 480, new RecordingGrid));
    m_data = new MarkingData;
    g->GetParam()->SetData(m_data, TRUE);
    g->SetRowCount(20, 0);
    g->SetColCount(6, 0);
    auto* covered = new TestCoveredImp;
    g->m_pCoveredCellsImp = covered;
    g->AddImplementation(covered);
    g->SetFrozenRows(1, 0, 0);
    g->SetCoveredCellsRowCol(9, 2, 10, 3, 0);
    Fill(g, "old");
    g->GetParam()->m_SelRects.AddRange(CGXCellRange(6, 2, 7, 6));
    g->SetCurrentCell(12, 5, 0);
    return g;
  }
  // New texts in the cells, straight into the data object (as a
  // recalculation puts its results there).
  void Fill(CGXGridCore* g, const char* what, const std::set<Cell>* only = nullptr) {
    for (DWORD r = 1; r <= 20; ++r)
      for (DWORD c = 1; c <= 6; ++c) {
        if (only && !only->count({r, c})) continue;
        CString s;
        s.Format("%s %u.%u", what, r, c);
        CGXStyle style;
        style.SetValue(s);
        g->GetParam()->GetData()->StoreStyleRowCol(r, c, &style, 0, 0);
      }
  }
  void PaintWhole(CGXGridCore* g) {
    g->InvalidateGrid(FALSE);
    quilex::offscreen::Pump();
  }
  MarkingData* m_data = nullptr;
};

// Changed: two cells of row 3, one of the frozen row, the covered block
// (marked at its first cell), row 6 inside the selection and the current
// cell.  Drawn: each of those rows from its first changed cell on; the
// block once, through its first cell, over both its rows.
const std::set<Cell> kChanged = {{3, 2}, {3, 5}, {1, 6}, {9, 2}, {6, 4}, {12, 5}};

std::set<Cell> ExpectedDrawn() {
  std::set<Cell> want = {{9, 2}};
  const std::pair<DWORD, DWORD> from[] = {{1, 6}, {3, 2}, {6, 4}, {9, 4}, {10, 4}, {12, 5}};
  for (auto [r, c0] : from)
    for (DWORD c = c0; c <= 6; ++c) want.insert({r, c});
  return want;
}

TEST_F(ChangedCellsTest, OnlyTheChangedRowsArePaintedAndTheirPictureIsTheWholeRepaints) {
  for (BOOL offScreen : {FALSE, TRUE}) {
    SCOPED_TRACE(offScreen ? "off-screen" : "direct");
    RecordingGrid* g = MakeDressedGrid();
    g->SetDoubleBuffering(offScreen);
    PaintWhole(g);

    // Over a marker colour: the changed rows are painted from their first
    // changed cell on, everything else keeps the marker.
    {
      CClientDC dc(g);
      const CRect grid = g->GetGridRect();
      dc.FillSolidRect(&grid, kMarker);
    }
    Fill(g, "new", &kChanged);
    m_data->changed = kChanged;
    g->drawn.clear();
    EXPECT_TRUE(g->RefreshViews());
    EXPECT_EQ(g->drawn, ExpectedDrawn());
    EXPECT_TRUE(m_data->changed.empty()) << "the marks are cleared";
    EXPECT_TRUE(g->GetParam()->m_RedrawRanges.IsEmpty());
    EXPECT_TRUE(g->GetNoRepaintRects().empty());
    EXPECT_FALSE(g->IsChangedCellsOnly());
    {
      CClientDC dc(g);
      for (DWORD r = 0; r <= 20; ++r)
        for (DWORD c = 0; c <= 6; ++c) {
          CRect rc = g->CalcCellRectWithCovered(r, c);
          BOOL painted = FALSE;
          for (DWORD k = 1; k <= c; ++k) painted |= kChanged.count({r, k}) != 0;
          painted |= (r == 10 && c >= 2);  // after the covered block that changed
          const CPoint pts[] = {{rc.left + 1, rc.top + 1}, rc.CenterPoint(), {rc.right - 2, rc.bottom - 2}};
          for (CPoint p : pts) {
            const BOOL marker = (dc.GetPixel(p.x, p.y) & 0xFFFFFF) == kMarker;
            EXPECT_EQ(marker, !painted) << "cell " << r << "," << c << " at " << p.x << "," << p.y;
          }
        }
    }

    quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath(offScreen ? "changed_offscreen.png" : "changed_direct.png"));

    // From a whole picture: the refresh leaves what a whole repaint paints.
    PaintWhole(g);
    Fill(g, "newer", &kChanged);
    m_data->changed = kChanged;
    EXPECT_TRUE(g->RefreshViews());
    const auto refreshed = Picture(m_frame->m_hWnd);
    PaintWhole(g);
    EXPECT_TRUE(refreshed == Picture(m_frame->m_hWnd));
  }
}

// The selection frame is inverted over the cells: the refresh takes it down
// and sets it up again, and the paint it leaves waiting draws it whole.
TEST_F(ChangedCellsTest, TheSelectionFrameComesBackWhole) {
  for (BOOL offScreen : {FALSE, TRUE}) {
    SCOPED_TRACE(offScreen ? "off-screen" : "direct");
    RecordingGrid* g = MakeDressedGrid();
    g->SetDoubleBuffering(offScreen);
    g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
    g->UpdateExcelLikeFrame();
    PaintWhole(g);
    const auto framed = Picture(m_frame->m_hWnd);
    Fill(g, "new", &kChanged);
    m_data->changed = kChanged;
    EXPECT_TRUE(g->RefreshViews());
    quilex::offscreen::Pump();
    const auto refreshed = Picture(m_frame->m_hWnd);
    PaintWhole(g);
    EXPECT_TRUE(refreshed == Picture(m_frame->m_hWnd));
    EXPECT_FALSE(refreshed == framed);
    // and the frame is there
    g->GetParam()->m_bExcelLikeCurrentCell = FALSE;
    PaintWhole(g);
    EXPECT_FALSE(refreshed == Picture(m_frame->m_hWnd));
  }
}

// A formula cell's value is the expression stored; the cells compare with
// what it computes.
TEST_F(ChangedCellsTest, AFormulaCellsValueIsItsExpression) {
  CGXGridWnd* g = MakeGrid(10, 4, 400, 300);
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(10, 0);
  g->SetColCount(4, 0);
  sheet->SetExpressionRowCol(2, 2, "=1+2");
  sheet->SetExpressionRowCol(3, 2, "7");
  g->RefreshViews(TRUE);
  // (row, value, computed value)
  const struct {
    DWORD row;
    const char *value, *computed;
  } cases[] = {{2, "=1+2", "3"}, {3, "7", "7"}, {4, "", ""}};
  for (const auto& c : cases) {
    EXPECT_STREQ(g->GetValueRowCol(c.row, 2), c.value) << c.row;
    EXPECT_STREQ(g->GetComputedValueRowCol(c.row, 2), c.computed) << c.row;
  }
}

// A recalculation run by the refresh shows the formulas' new results.
TEST_F(ChangedCellsTest, RecalculatedFormulasAreShown) {
  auto* g = static_cast<RecordingGrid*>(MakeGrid(10, 4, 400, 300, new RecordingGrid));
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(10, 0);
  g->SetColCount(4, 0);
  sheet->SetExpressionRowCol(1, 1, "2");
  sheet->SetExpressionRowCol(5, 3, "=A1*10");
  g->RefreshViews(TRUE);
  PaintWhole(g);
  ASSERT_STREQ(g->GetComputedValueRowCol(5, 3), "20");
  CClientDC dc(g);
  const CRect rc = g->CalcCellRect(5, 3);
  auto cellPixels = [&] {
    std::vector<COLORREF> v;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) v.push_back(dc.GetPixel(x, y));
    return v;
  };
  const auto before = cellPixels();

  sheet->SetExpressionRowCol(1, 1, "7");
  g->drawn.clear();
  EXPECT_TRUE(g->RefreshViews(TRUE));
  EXPECT_STREQ(g->GetComputedValueRowCol(5, 3), "70");
  // the formula's row from the formula on
  EXPECT_EQ(g->drawn, (std::set<Cell>{{5, 3}, {5, 4}}));
  EXPECT_FALSE(sheet->GetUpdateFlag(5, 3));
  const auto after = cellPixels();
  EXPECT_NE(after, before);
  PaintWhole(g);
  EXPECT_EQ(cellPixels(), after);
}

// A data object that answers the refresh's first question (the update flag
// of cell 1,1) with a value in its working style keeps the grid from
// recalculating and painting; the cells it marked wait for the next refresh.
TEST_F(ChangedCellsTest, ADataObjectCanRefuseTheRefresh) {
  class BusyData : public MarkingData {
   public:
    bool busy = true;
    int recalcs = 0;
    BOOL GetUpdateFlag(DWORD r, DWORD c) override {
      if (busy) GetScratchStyle().SetValue("busy");
      return MarkingData::GetUpdateFlag(r, c);
    }
    void Recalc(BOOL) override { ++recalcs; }
  };
  auto* g = static_cast<RecordingGrid*>(MakeGrid(10, 4, 400, 300, new RecordingGrid));
  auto* data = new BusyData;
  g->GetParam()->SetData(data, TRUE);
  g->SetRowCount(10, 0);
  g->SetColCount(4, 0);
  PaintWhole(g);
  data->changed = {{2, 2}};
  g->drawn.clear();
  EXPECT_FALSE(g->RefreshViews(TRUE));
  quilex::offscreen::Pump();
  EXPECT_EQ(data->recalcs, 0);
  EXPECT_TRUE(g->drawn.empty());
  EXPECT_EQ(data->changed.size(), 1u);
  data->busy = false;
  EXPECT_TRUE(g->RefreshViews(TRUE));
  EXPECT_EQ(data->recalcs, 1);
  EXPECT_EQ(g->drawn, (std::set<Cell>{{2, 2}, {2, 3}, {2, 4}}));
  EXPECT_TRUE(data->changed.empty());
}

}  // namespace
