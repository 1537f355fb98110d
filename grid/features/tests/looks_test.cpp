// How cells and headers look: which headers are marked (the current cell's,
// and a row's or column's while its size is dragged) and which repaint when
// the current cell moves; a splitter pane without column headers paints
// nothing for a change of its hidden header rows; the old drawing path
// paints only the cells and stays chosen.
#include "fixture.h"

#include <platform/framework.h>
#include <platform/views.h>

#include <gtest/gtest.h>

namespace {

using LooksTest = FeatureTest;

TEST_F(LooksTest, TheCurrentCellsHeadersAreDrawnPressedIn) {
  LoggingGridWnd* g = MakeGrid(20, 8);
  EXPECT_NE(g->m_pMarkEditHeaderImp, nullptr) << "one of the factory's features";
  g->SetCurrentCell(3, 3);
  // (row, col, marked)
  const struct {
    DWORD row, col;
    BOOL marked;
  } cases[] = {{3, 0, TRUE}, {0, 3, TRUE}, {2, 0, FALSE}, {0, 2, FALSE}, {3, 3, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(g->IsHeaderMarked(c.row, c.col), c.marked) << c.row << "," << c.col;
  // whole-row selection marks no row header; the switches turn marks off
  g->GetParam()->m_nRowSelectMode = 3;
  EXPECT_FALSE(g->IsHeaderMarked(3, 0));
  g->GetParam()->m_nRowSelectMode = 0;
  g->GetParam()->GetProperties()->m_bMarkColHeader = FALSE;
  EXPECT_FALSE(g->IsHeaderMarked(0, 3));
  g->GetParam()->GetProperties()->m_bMarkColHeader = TRUE;
  // a move along the row repaints the column headers, not the row headers
  g->UpdateWindow();
  g->SetCurrentCell(3, 5, 0);
  std::vector<RECT> update;
  ASSERT_TRUE(quilex::user::UpdateRegion(g->m_hWnd, &update));
  CRect rowHeaders = g->CalcRectFromRowColRange(1, 0, 20, 0);
  for (const RECT& r : update) {
    CRect hit;
    EXPECT_FALSE(hit.IntersectRect(&r, &rowHeaders)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // the header of a column whose width is being dragged
  g->UpdateWindow();
  g->ResetCurrentCell();
  CRect border = g->CalcCellRect(0, 2);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border.right - 1, border.CenterPoint().y));
  ASSERT_TRUE(g->m_resize.bTracking);
  g->GetParam()->m_wAllowTrackColWidth &= ~0x10;
  g->m_resize.bMark = TRUE;
  EXPECT_TRUE(g->IsHeaderMarked(0, 2));
  EXPECT_FALSE(g->IsHeaderMarked(0, 3));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(border.right - 1, border.CenterPoint().y));
  EXPECT_FALSE(g->IsHeaderMarked(0, 2));
}

// Marking the headers at once repaints while the current-cell code may hold
// the cached DC and the fonts selected into it: a repaint that frees the
// caches halfway (a style changed while drawing) must leave them alone.
TEST_F(LooksTest, MarkingHeadersAtOnceLeavesTheCachedDrawingObjectsAlone) {
  LoggingGridWnd* g = MakeGrid(20, 8);
  g->SetCurrentCell(3, 3);
  g->UpdateWindow();
  int paints = 0;
  g->onDraw = [&](CDC*) {
    ++paints;
    g->FreeObjectCache();
  };
  CDC* dc = g->GetGridDC();
  ASSERT_NE(dc, nullptr);
  CFont* font = g->LookupFont(g->GetStandardStyle().GetFont());
  HGDIOBJ held = font->m_hObject;
  ASSERT_EQ(dc->GetCurrentFont()->m_hObject, held);
  g->MarkEditHeader(5, 5, 0, GX_UPDATENOW);
  EXPECT_GT(paints, 0) << "the headers were repainted at once";
  ASSERT_EQ(g->LookupFont(g->GetStandardStyle().GetFont()), font) << "the font a caller holds lives on";
  EXPECT_EQ(font->m_hObject, held);
  EXPECT_EQ(g->GetGridDC(), dc);
  EXPECT_EQ(dc->GetCurrentFont()->m_hObject, held) << "the cached DC keeps the standard font";
  // an ordinary repaint frees them
  g->Invalidate();
  g->UpdateWindow();
  EXPECT_NE(dc->GetCurrentFont()->m_hObject, held);
  g->onDraw = nullptr;
}

TEST_F(LooksTest, ASplitterPaneWithoutColumnHeadersPaintsNothingForTheirHeights) {
  LoggingGridWnd* g = MakeGrid(40, 6);
  CSplitterWnd split;  // only its presence counts here
  g->m_pSplitterWnd = &split;
  g->m_bShowColHeaders = FALSE;
  g->UpdateWindow();
  g->SetRowHeight(0, 0, 40, nullptr, GX_SMART);
  std::vector<RECT> update;
  EXPECT_FALSE(quilex::user::UpdateRegion(g->m_hWnd, &update)) << "the hidden header row paints nothing";
  g->SetRowHeight(2, 2, 40, nullptr, GX_SMART);
  EXPECT_TRUE(quilex::user::UpdateRegion(g->m_hWnd, &update)) << "a shown row does";
  g->m_pSplitterWnd = nullptr;
}

TEST_F(LooksTest, TheOldDrawingPathPaintsOnlyTheCellsAndStaysChosen) {
  LoggingGridWnd* g = MakeGrid(4, 3);
  const COLORREF magenta = RGB(255, 0, 255);
  CRect cell = g->CalcCellRect(2, 2);
  CRect right = g->GetRectRightOfCol(3);
  ASSERT_FALSE(right.IsRectEmpty());
  CPoint inCell(cell.left + 3, cell.bottom - 3), outside(right.CenterPoint());
  auto paint = [&](CDC& mem) {
    mem.FillSolidRect(0, 0, 640, 480, magenta);
    g->OnGridDraw(&mem);
  };
  CClientDC screen(g);
  CDC mem;
  CBitmap bmp;
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 640, 480));
  mem.SelectObject(&bmp);
  // the core's own path fills the cells and the area outside them
  paint(mem);
  EXPECT_NE(mem.GetPixel(outside.x, outside.y) & 0xFFFFFF, magenta);
  EXPECT_FALSE(g->m_bOldDrawingUsed);
  // the flag set: no background at all, only what the cells draw
  g->GetParam()->m_bOldDrawing = TRUE;
  paint(mem);
  EXPECT_TRUE(g->m_bOldDrawingUsed);
  EXPECT_EQ(mem.GetPixel(outside.x, outside.y) & 0xFFFFFF, magenta);
  EXPECT_EQ(mem.GetPixel(inCell.x, inCell.y) & 0xFFFFFF, magenta);
  // the flag cleared again: the path stays, and now paints cells and the outside
  g->GetParam()->m_bOldDrawing = FALSE;
  paint(mem);
  EXPECT_TRUE(g->m_bOldDrawingUsed);
  EXPECT_EQ(mem.GetPixel(inCell.x, inCell.y) & 0xFFFFFF, RGB(255, 255, 255));
  COLORREF outsideColour = g->GetParam()->GetProperties()->GetColor(4);
  if (BYTE(outsideColour >> 24) >= 0x41) outsideColour = ::GetSysColor(254 - BYTE(outsideColour >> 24));
  EXPECT_EQ(mem.GetPixel(outside.x, outside.y) & 0xFFFFFF, outsideColour & 0xFFFFFF);
}

}  // namespace
