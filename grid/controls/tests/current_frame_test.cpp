// A cell that becomes current shows its frame at once, drawn straight into
// the window; the old cell loses its frame with the paint the caller's
// update flags ask for (else the next one).
#include "fixture.h"

#include <grid/gxcombo.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Records every area the grid leaves to be painted.
class PaintLogGrid : public CGXGridWnd {
 public:
  std::vector<CRect> invalid;
  void InvalidateRect(LPCRECT r, BOOL bErase) override {
    invalid.push_back(r ? CRect(*r) : GetGridRect());
    CGXGridWnd::InvalidateRect(r, bErase);
  }
  bool InvalidatedOver(const CRect& r) const {
    for (const CRect& p : invalid) {
      CRect both;
      if (both.IntersectRect(&p, &r)) return true;
    }
    return false;
  }
};

// The window's pixels as they are now (nothing due is painted first).
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> bits;
  uint32_t At(int x, int y) const { return bits[(size_t)y * width + x] & 0xFFFFFF; }
};

Pixels Grab(CWnd* w) {
  CRect client;
  w->GetClientRect(&client);
  CClientDC dc(w);
  CDC mem;
  CBitmap bmp;
  Pixels p;
  if (!mem.CreateCompatibleDC(&dc) || !bmp.CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr)) return p;
  CBitmap* old = mem.SelectObject(&bmp);
  mem.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
  mem.SelectObject(old);
  p.width = client.Width();
  p.height = client.Height();
  p.bits.resize((size_t)p.width * p.height);
  bmp.GetBitmapBits((DWORD)(p.bits.size() * 4), p.bits.data());
  return p;
}

// The number of pixels inside r that differ.
int Differ(const Pixels& a, const Pixels& b, const CRect& r) {
  if (a.width != b.width || a.height != b.height || a.bits.empty()) return -1;
  int n = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, a.height); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, a.width); ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

class CurrentFrameTest : public GridTest {
 protected:
  PaintLogGrid* Grid() {
    auto* g = static_cast<PaintLogGrid*>(MakeGrid(5, 5, 380, 170, new PaintLogGrid));
    g->SetColWidth(1, 5, 60);
    g->SetRowHeight(1, 5, 24);
    g->SetStyleRange(CGXCellRange(1, 1, 5, 5), &CGXStyle().SetInteriorColor(RGB(255, 255, 0)));
    g->SetStyleRange(CGXCellRange(5, 5),
                     &CGXStyle().SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST_EX).SetChoiceList("a\nb"));
    g->SetValueRange(CGXCellRange(2, 2, 4, 4), "12");
    g->SetFocus();
    return g;
  }
  // What a paint of everything shows (the window is painted anew).
  Pixels Repainted(CGXGridCore* g) {
    g->InvalidateGrid(TRUE);
    g->UpdateWindow();
    return Grab(m_grid);
  }
};

TEST_F(CurrentFrameTest, TheNewCellShowsItsFrameAtOnceAndTheOldLosesItWithThePaintAskedFor) {
  struct Case {
    UINT flags;
    bool oldPaintedNow;
  } const cases[] = {
      {0, false}, {GX_INVALIDATE, false}, {GX_SMART, true}, {GX_UPDATENOW, true}, {GX_SMART | GX_UPDATENOW, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    PaintLogGrid* g = Grid();
    ASSERT_TRUE(g->SetCurrentCell(2, 2, GX_UPDATENOW));
    quilex::offscreen::Pump();
    g->invalid.clear();
    ASSERT_TRUE(g->SetCurrentCell(4, 4, c.flags));
    const CRect oldCell = g->CalcCellRect(2, 2), newCell = g->CalcCellRect(4, 4);
    EXPECT_FALSE(g->InvalidatedOver(newCell)) << "the frame is drawn, not left to a paint";
    EXPECT_TRUE(g->InvalidatedOver(oldCell));
    Pixels now = Grab(g);
    std::vector<RECT> due;
    quilex::user::UpdateRegion(g->m_hWnd, &due);
    Pixels full = Repainted(g);
    EXPECT_EQ(Differ(now, full, newCell), 0) << "the new cell looks as a paint of everything shows it";
    if (c.oldPaintedNow) {
      EXPECT_EQ(Differ(now, full, g->GetGridRect()), 0);
    } else {
      EXPECT_GT(Differ(now, full, oldCell), 0) << "the old cell keeps its frame until the next paint";
      bool oldDue = false;
      for (const RECT& r : due) oldDue |= CRect(r).PtInRect(oldCell.CenterPoint()) != FALSE;
      EXPECT_TRUE(oldDue) << "and that paint is due";
    }
  }
}

// Highlight mode 2 (the default) shows the current cell unselected; mode 1
// keeps it inverted with the rest of the selection.
TEST_F(CurrentFrameTest, ASelectedCellThatBecomesCurrentIsShownAsItsHighlightModeSays) {
  for (WORD mode : {2, 1}) {
    SCOPED_TRACE(mode);
    PaintLogGrid* g = Grid();
    g->GetParam()->m_nHighlightMode = mode;
    ASSERT_TRUE(g->SetCurrentCell(1, 1, GX_UPDATENOW));
    g->SelectRange(CGXCellRange(2, 2, 4, 4), TRUE, TRUE);
    g->UpdateWindow();
    quilex::offscreen::Pump();
    g->invalid.clear();
    ASSERT_TRUE(g->SetCurrentCell(3, 3, GX_UPDATENOW));
    EXPECT_FALSE(g->InvalidatedOver(g->CalcCellRect(3, 3)));
    Pixels now = Grab(g);
    EXPECT_EQ(Differ(now, Repainted(g), g->GetGridRect()), 0);
    DropGrid();
  }
}

TEST_F(CurrentFrameTest, ACoveredBlockGetsOneFrameAroundItWhole) {
  PaintLogGrid* g = Grid();
  ASSERT_TRUE(g->SetCoveredCellsRowCol(1, 4, 2, 5));
  ASSERT_TRUE(g->SetCurrentCell(4, 2, GX_UPDATENOW));
  g->UpdateWindow();
  g->invalid.clear();
  ASSERT_TRUE(g->SetCurrentCell(2, 5, GX_UPDATENOW));
  EXPECT_TRUE(g->IsCurrentCell(1, 4)) << "the block's first cell";
  EXPECT_FALSE(g->InvalidatedOver(g->CalcCellRectWithCovered(1, 4)));
  Pixels now = Grab(g);
  EXPECT_EQ(Differ(now, Repainted(g), g->GetGridRect()), 0);
}

TEST_F(CurrentFrameTest, ACellWithButtonsIsPaintedAgainAndNothingIsDrawnWhileTheGridIsLocked) {
  PaintLogGrid* g = Grid();
  ASSERT_TRUE(g->SetCurrentCell(2, 2, GX_UPDATENOW));
  g->invalid.clear();
  // the drop-down cell shows its button as the current cell
  ASSERT_TRUE(g->SetCurrentCell(5, 5, GX_UPDATENOW));
  EXPECT_TRUE(g->InvalidatedOver(g->CalcCellRect(5, 5)));
  Pixels now = Grab(g);
  EXPECT_EQ(Differ(now, Repainted(g), g->GetGridRect()), 0);
  // with the drawing locked the window is left as it is
  Pixels before = Grab(g);
  BOOL old = g->LockUpdate(TRUE);
  ASSERT_TRUE(g->SetCurrentCell(3, 3, 0));
  EXPECT_EQ(Differ(before, Grab(g), g->GetGridRect()), 0);
  g->LockUpdate(old);
  g->Redraw(GX_UPDATENOW);
  now = Grab(g);
  EXPECT_EQ(Differ(now, Repainted(g), g->GetGridRect()), 0);
}

}  // namespace
