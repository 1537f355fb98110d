// Seeded walks over a grid window: keys, typing, clicks, scrolling, frozen
// rows and columns, hiding and showing, resizing and zooming.  After every
// step the picture the window holds must equal a repaint of the whole
// window: whatever a step repaints only in part (scrolled pixels, the
// current cell's frame, the caret, the optimised update after a size
// change) may leave nothing behind.
//
// QUILEX_GRID_PICTURE_WALK="seeds steps" runs a longer walk (default 3 seeds
// of 120 steps on each grid).
#include "fixture.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <platform/paint.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pixels of a top-level window as it stands.
std::vector<uint32_t> Pixels(HWND top, int* pWidth) {
  quilex::offscreen::Pump();
  cairo_surface_t* s = quilex::paint::WindowSurface(top);
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  std::vector<uint32_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y) std::memcpy(&out[size_t(y) * w], data + size_t(y) * stride, size_t(w) * 4);
  *pWidth = w;
  return out;
}

// Writes pixels taken by Pixels as a PNG file.
void WritePixels(const std::vector<uint32_t>& px, int width, const std::string& path) {
  const int height = int(px.size() / size_t(width));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(s);
  for (int y = 0; y < height; ++y)
    std::memcpy(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s), &px[size_t(y) * width],
                size_t(width) * 4);
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// The first pixel where two pictures differ, as "x,y", and how many differ.
std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
  size_t n = 0, first = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) && n++ == 0) first = i;
  if (n == 0) return "";
  return std::to_string(n) + " pixels, the first at " + std::to_string(first % width) + "," +
         std::to_string(first / width);
}

class PictureWalkTest : public FeatureTest {
 protected:
  // A grid with texts, colours and a few wrapped and right-aligned cells.
  LoggingGridWnd* MakeWalkGrid(DWORD rows, DWORD cols) {
    LoggingGridWnd* g = MakeGrid(rows, cols, 420, 300);
    FillLetters(g, 40, 12);
    g->SetStyleRange(CGXCellRange(3, 2, 6, 3), CGXStyle().SetInteriorColor(RGB(255, 240, 200)));
    g->SetStyleRange(CGXCellRange(8, 4), CGXStyle().SetValue("a text that wraps in its cell").SetWrapText(TRUE));
    g->SetStyleRange(CGXCellRange(10, 1, 12, 1), CGXStyle().SetHorizontalAlignment(DT_RIGHT));
    g->SetStyleRange(CGXCellRange(5, 5), CGXStyle().SetTextColor(RGB(200, 0, 0)).SetValue("red"));
    g->SetFocus();
    quilex::offscreen::Pump();
    return g;
  }
  // Runs `steps` random steps; false (with a failure naming the steps) at
  // the first picture that differs from a full repaint.
  bool Walk(LoggingGridWnd* g, unsigned seed, int steps, const std::string& name) {
    std::mt19937 rng{seed};
    auto pick = [&](long lo, long hi) { return long(std::uniform_int_distribution<long>(lo, hi)(rng)); };
    std::vector<std::string> log;
    const DWORD rows = g->GetRowCount(), cols = g->GetColCount();
    for (int step = 0; step < steps; ++step) {
      std::ostringstream what;
      // a row and a column near what is shown, so that most steps change the picture
      const DWORD top = g->GetTopRow(), left = g->GetLeftCol();
      const DWORD row = DWORD(std::min<ULONGLONG>(rows, ULONGLONG(top) + pick(0, 14))),
                  col = DWORD(std::min<ULONGLONG>(cols, ULONGLONG(left) + pick(0, 6)));
      const DWORD row2 = DWORD(std::min<ULONGLONG>(rows, ULONGLONG(row) + pick(0, 2))),
                  col2 = DWORD(std::min<ULONGLONG>(cols, ULONGLONG(col) + pick(0, 2)));
      switch (pick(0, 12)) {
        case 0:
        case 1:
        case 2: {
          static const UINT keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_TAB};
          const UINT vk = keys[pick(0, long(std::size(keys)) - 1)];
          what << "key " << vk;
          quilex::offscreen::Press(vk);
          break;
        }
        case 3: {
          const char c = char('a' + pick(0, 25));
          what << "type " << c;
          quilex::offscreen::Type(std::string(1, c));
          break;
        }
        case 4: {
          const UINT vk = pick(0, 1) ? VK_ESCAPE : VK_RETURN;
          what << "key " << vk;
          quilex::offscreen::Press(vk);
          break;
        }
        case 5: {
          CRect r = g->GetGridRect();
          CPoint pt(LONG(pick(r.left, r.right - 1)), LONG(pick(r.top, r.bottom - 1)));
          g->ClientToScreen(&pt);
          what << "click " << pt.x << "," << pt.y;
          quilex::offscreen::Click(pt.x, pt.y);
          break;
        }
        case 6:
          if (pick(0, 1)) {
            const DWORD to = DWORD(pick(1, std::min<long>(long(std::min<DWORD>(rows, 0x7FFFFFFF)), 60)));
            what << "top row " << to;
            g->SetTopRow(to, pick(0, 1) ? GX_UPDATENOW : GX_SMART);
          } else {
            const DWORD to = DWORD(pick(1, std::min<long>(long(cols), 20)));
            what << "left column " << to;
            g->SetLeftCol(to, pick(0, 1) ? GX_UPDATENOW : GX_SMART);
          }
          break;
        case 7: {
          const int dir = int(pick(GX_UP, GX_RIGHT));
          const DWORD n = DWORD(pick(1, 4));
          what << "scroll " << dir << " by " << n;
          g->DoScroll(dir, n);
          break;
        }
        case 8:
          if (pick(0, 1)) {
            const DWORD n = DWORD(pick(0, 3));
            what << "frozen rows " << n;
            g->SetFrozenRows(n);
          } else {
            const DWORD n = DWORD(pick(0, 2));
            what << "frozen columns " << n;
            g->SetFrozenCols(n);
          }
          break;
        case 9: {
          const BOOL hide = pick(0, 2) != 0;
          if (pick(0, 1)) {
            what << (hide ? "hide" : "show") << " rows " << row << "-" << row2;
            g->HideRows(row, row2, hide);
          } else {
            what << (hide ? "hide" : "show") << " columns " << col << "-" << col2;
            g->HideCols(col, col2, hide);
          }
          break;
        }
        case 10:
        case 11:
          if (pick(0, 1)) {
            const int h = int(pick(0, 45));
            what << "rows " << row << "-" << row2 << " height " << h;
            g->SetRowHeight(row, row2, h);
          } else {
            const int w = int(pick(0, 120));
            what << "columns " << col << "-" << col2 << " width " << w;
            g->SetColWidth(col, col2, w);
          }
          break;
        default: {
          static const int zooms[] = {50, 75, 100, 100, 125, 150, 200};
          const int z = zooms[pick(0, long(std::size(zooms)) - 1)];
          what << "zoom " << z;
          g->SetZoom(z);
          break;
        }
      }
      log.push_back(what.str());
      int width = 0;
      const std::vector<uint32_t> shown = Pixels(m_frame->m_hWnd, &width);
      m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      const std::vector<uint32_t> full = Pixels(m_frame->m_hWnd, &width);
      const std::string diff = FirstDifference(shown, full, width);
      if (diff.empty()) continue;
      // the picture after the step, and the full repaint, for a look
      const std::string stem = OutPath(name + "_seed" + std::to_string(seed));
      std::ostringstream steps;
      for (size_t i = 0; i < log.size(); ++i) steps << "\n  " << i << ": " << log[i];
      ADD_FAILURE() << name << " seed " << seed << ", step " << step << " (" << log.back() << "): " << diff
                    << " differ from a full repaint (" << stem << "_step.png, " << stem
                    << "_full.png); the steps:" << steps.str();
      WritePixels(shown, width, stem + "_step.png");
      WritePixels(full, width, stem + "_full.png");
      return false;
    }
    return true;
  }
};

// The steps the walks found leaving pixels behind: the current cell's frame
// drawn over the line below the frozen rows (or right of the frozen
// columns), also inside a selection, and the caret of the cell being edited
// when the grid zooms.
TEST_F(PictureWalkTest, TheCurrentCellsFrameAndTheCaretLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(CGXGridCore*)> setUp;
    std::vector<std::function<void(CGXGridCore*)>> steps;
  };
  auto key = [](UINT vk) { return [vk](CGXGridCore*) { quilex::offscreen::Press(vk); }; };
  auto zoom = [](int z) { return [z](CGXGridCore* g) { g->SetZoom(z); }; };
  // a step taken while a repaint of the whole window is still to come
  auto waiting = [](std::function<void(CGXGridCore*)> step) {
    return [step](CGXGridCore* g) {
      g->GridWnd()->Invalidate();
      step(g);
    };
  };
  // a click on the cell below the current one
  auto clickBelow = [](CGXGridCore* g) {
    DWORD row = 0, col = 0;
    g->GetCurrentCell(row, col);
    CPoint pt = g->CalcCellRect(row + 1, col).CenterPoint();
    g->GridWnd()->ClientToScreen(&pt);
    quilex::offscreen::Click(pt.x, pt.y);
  };
  const Case cases[] = {
      {"frozen rows",
       [](CGXGridCore* g) { g->SetFrozenRows(2), g->SetCurrentCell(1, 3); },
       {key(VK_DOWN), key(VK_RIGHT), key(VK_DOWN), key(VK_UP)}},
      {"frozen columns",
       [](CGXGridCore* g) { g->SetFrozenCols(2), g->SetCurrentCell(3, 1); },
       {key(VK_RIGHT), key(VK_DOWN), key(VK_RIGHT), key(VK_LEFT)}},
      {"frozen rows in a selection",
       [](CGXGridCore* g) {
         g->SetFrozenRows(2);
         g->SetCurrentCell(2, 1);
         g->SelectRange(CGXCellRange(1, 1, 4, 5));
       },
       {key(VK_TAB), key(VK_TAB)}},
      {"a move along a column or a row while a paint waits",
       [](CGXGridCore* g) { g->SetCurrentCell(3, 2); },
       {waiting(key(VK_DOWN)), waiting(key(VK_RIGHT)), waiting(clickBelow)}},
      {"zoom while editing",
       [](CGXGridCore* g) { g->SetCurrentCell(4, 3), quilex::offscreen::Type("edited"); },
       {zoom(200), zoom(50), zoom(150), zoom(100)}},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeWalkGrid(30, 14);
    c.setUp(g);
    int width = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      quilex::offscreen::Pump();
      c.steps[i](g);
      const std::vector<uint32_t> shown = Pixels(m_frame->m_hWnd, &width);
      m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      const std::vector<uint32_t> full = Pixels(m_frame->m_hWnd, &width);
      EXPECT_EQ(FirstDifference(shown, full, width), "") << c.name << ", step " << i;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(PictureWalkTest, EveryStepLeavesThePictureOfAFullRepaint) {
  int seeds = 3, steps = 120;
  if (const char* more = std::getenv("QUILEX_GRID_PICTURE_WALK")) std::sscanf(more, "%d %d", &seeds, &steps);
  struct Grid {
    const char* name;
    DWORD rows, cols;
  };
  // a small grid whose ends show, and the largest row count the grid takes
  const Grid grids[] = {{"walk_small", 30, 14}, {"walk_huge", 2147483646u, 40}};
  for (const Grid& grid : grids)
    for (int seed = 1; seed <= seeds; ++seed) {
      LoggingGridWnd* g = MakeWalkGrid(grid.rows, grid.cols);
      ASSERT_EQ(g->GetRowCount(), grid.rows) << grid.name;
      ASSERT_EQ(g->GetColCount(), grid.cols) << grid.name;
      Walk(g, unsigned(seed), steps, grid.name);
      TearDown();
      SetUp();
    }
}

}  // namespace
