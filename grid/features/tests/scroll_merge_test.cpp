// Scrolling the window's pixels over merged areas that cross the edge of the
// scrolled part: the picture after the scroll equals a repaint of the whole
// grid at the same position.
#include "fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ScrollMergeTest : public FeatureTest {
 protected:
  // 40 x 20 cells of 60 x 24 pixels in a 400 x 300 window with one frozen
  // row and column; row 3 merged across columns 2 to 12, column 3 merged
  // down rows 4 to 12, each with its text in the middle of the area.
  LoggingGridWnd* Make(WORD mergeMode) {
    LoggingGridWnd* g = MakeGrid(40, 20, 400, 300);
    g->SetFrozenRows(1);
    g->SetFrozenCols(1);
    g->SetColWidth(1, 20, 60);
    g->SetRowHeight(1, 40, 24);
    g->GetParam()->m_wMergeCellsMode = mergeMode;
    CGXStyle merge;
    merge.SetMergeCell(1 | 2 | 4)
        .SetHorizontalAlignment(DT_CENTER)
        .SetVerticalAlignment(DT_VCENTER)
        .SetInteriorColor(RGB(230, 240, 255));
    g->SetStyleRange(CGXCellRange(2, 2, 40, 20), merge, 0);
    g->SetValueRange(CGXCellRange(3, 2, 3, 12), "across", 0, 0);
    g->SetValueRange(CGXCellRange(4, 3, 12, 3), "down", 0, 0);
    g->Redraw(GX_UPDATENOW);
    return g;
  }
  // Scrolls by the window's pixels (the smart flag) and compares the result
  // with a repaint of everything.
  void ExpectSameAsFullRepaint(LoggingGridWnd* g, const std::string& name) {
    g->UpdateWindow();
    std::string scrolled = OutPath(name + "_scrolled.png"), full = OutPath(name + ".png");
    ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, scrolled));
    g->InvalidateGrid(TRUE);
    g->UpdateWindow();
    ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, full));
    EXPECT_TRUE(FileBytes(scrolled) == FileBytes(full)) << name << ": " << scrolled << " differs from " << full;
  }
};

TEST_F(ScrollMergeTest, ScrollingByOneColumnOrRowRepaintsTheMergedAreasCrossingTheEdge) {
  // each step scrolls one column or row from where the one before left the
  // grid; the areas cross the far edge, then the start of the scrolled part
  struct Step {
    const char* name;
    BOOL rows;
    DWORD to;
  } const steps[] = {
      {"right", FALSE, 3},   {"left", FALSE, 2},    {"down", TRUE, 3},     {"up", TRUE, 2},
      {"right_a", FALSE, 3}, {"right_b", FALSE, 4}, {"right_c", FALSE, 5}, {"left_c", FALSE, 4},
      {"left_b", FALSE, 3},  {"left_a", FALSE, 2},  {"down_a", TRUE, 3},   {"down_b", TRUE, 4},
      {"down_c", TRUE, 5},   {"down_d", TRUE, 6},   {"up_d", TRUE, 5},     {"up_c", TRUE, 4},
  };
  for (WORD mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "worked out at once" : "worked out when shown");
    LoggingGridWnd* g = Make(mode);
    CGXCellRange area;
    ASSERT_NE(g->GetMergedCellsRowCol(3, 4, area), nullptr);
    ASSERT_GT(area.right, g->GetLastVisibleCol()) << "the area reaches beyond the right edge";
    for (const Step& s : steps) {
      ASSERT_TRUE(s.rows ? g->SetTopRow(s.to, GX_SMART) : g->SetLeftCol(s.to, GX_SMART)) << s.name;
      ExpectSameAsFullRepaint(g, std::string("merge_") + s.name + "_" + std::to_string(mode));
    }
    DropGrid();
  }
}

}  // namespace

namespace {

// A covered header block over many columns with its text in the middle (the
// peri-event table's "Counts"): each scroll step leaves the same picture as a
// repaint of everything, wherever the text lies.
TEST_F(ScrollMergeTest, ScrollingAlongACoveredHeaderBlockKeepsItsText) {
  LoggingGridWnd* g = MakeGrid(20, 31, 300, 200);
  g->SetColWidth(2, 31, 30);
  g->SetCoveredCellsRowCol(0, 2, 0, 31);
  g->SetValueRange(CGXCellRange(0, 2), "Counts", 0, 0);
  g->Redraw(GX_UPDATENOW);
  for (DWORD left = 2; left <= 24; left += 2) {
    ASSERT_TRUE(g->SetLeftCol(left, GX_SMART)) << left;
    ExpectSameAsFullRepaint(g, "covered_header_" + std::to_string(left));
  }
  for (DWORD left : {23u, 18u, 13u, 8u, 3u}) {
    ASSERT_TRUE(g->SetLeftCol(left, GX_SMART)) << left;
    ExpectSameAsFullRepaint(g, "covered_header_back_" + std::to_string(left));
  }
}

// Selection frame x scrolling: the frame of whole columns (its handle at
// the top right), of whole rows (bottom left) and of a block, with and
// without frozen rows and columns, scrolled by the window's pixels looks as
// a repaint of the whole grid: the scrolled pixels carry the frame and its
// handle with their cells, and the strips painted anew draw their parts.
TEST_F(ScrollMergeTest, TheSelectionFrameScrollsWithItsCells) {
  struct Case {
    const char* name;
    CGXCellRange range;
    DWORD frozen;
  } const cases[] = {
      {"cols", CGXCellRange().SetCols(3, 4), 0},        {"rows", CGXCellRange().SetRows(3, 4), 0},
      {"block", CGXCellRange(3, 3, 6, 5), 0},           {"cols_frozen", CGXCellRange().SetCols(1, 3), 1},
      {"rows_frozen", CGXCellRange().SetRows(1, 3), 1}, {"block_frozen", CGXCellRange(1, 1, 6, 5), 1},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(40, 20, 400, 300);
    g->SetFrozenRows(c.frozen);
    g->SetFrozenCols(c.frozen);
    g->SetColWidth(1, 20, 60);
    g->SetRowHeight(1, 40, 24);
    g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
    g->SelectRange(c.range);
    ASSERT_TRUE(g->m_rangeFrame.IsValid()) << c.name;
    g->Redraw(GX_UPDATENOW);
    const DWORD first = c.frozen + 1;
    struct Step {
      const char* name;
      BOOL rows;
      DWORD to;
    } const steps[] = {{"down", TRUE, first + 1},    {"down2", TRUE, first + 2},   {"down3", TRUE, first + 3},
                       {"down5", TRUE, first + 5},   {"up", TRUE, first},          {"right", FALSE, first + 1},
                       {"right2", FALSE, first + 2}, {"right3", FALSE, first + 3}, {"right5", FALSE, first + 5},
                       {"left", FALSE, first}};
    for (const Step& s : steps) {
      ASSERT_TRUE(s.rows ? g->SetTopRow(s.to, GX_SMART) : g->SetLeftCol(s.to, GX_SMART)) << c.name << s.name;
      ExpectSameAsFullRepaint(g, std::string("frame_") + c.name + "_" + s.name);
    }
    // the dotted frame of a drag fill in progress scrolls alike
    g->m_rangeFillTarget = g->m_rangeFrame;
    g->m_rangeFillTarget.bottom += 2;
    g->Redraw(GX_UPDATENOW);
    for (const Step& s : steps) {
      ASSERT_TRUE(s.rows ? g->SetTopRow(s.to, GX_SMART) : g->SetLeftCol(s.to, GX_SMART)) << c.name << s.name;
      ExpectSameAsFullRepaint(g, std::string("fill_") + c.name + "_" + s.name);
    }
    DropGrid();
  }
}

}  // namespace
