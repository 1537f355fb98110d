// Changing cells of a formula sheet by clearing, pasting, drag filling or
// replacing, and undoing and redoing that: the cells that depend on them
// show their new results at once, in every view of the grid, as a whole
// repaint shows them. And a changed cell inside a merged area: the area is
// repainted whole.
#include "hints_fixture.h"

#include <grid/gxformulasheet.h>
#include <platform/paint.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using RefreshEditTest = FeatureTest;

// The pixels of a window's client area.
std::vector<COLORREF> Screen(CWnd* w) {
  CClientDC dc(w);
  CRect rc;
  w->GetClientRect(&rc);
  std::vector<COLORREF> px;
  px.reserve(size_t(rc.Width()) * rc.Height());
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) px.push_back(dc.GetPixel(x, y));
  return px;
}

// What the screen shows now equals a whole repaint.
bool SameAsWholeRepaint(CGXGridView* v) {
  const auto shown = Screen(v);
  v->InvalidateGrid(FALSE);
  quilex::offscreen::Pump();
  return shown == Screen(v);
}

void DragFill(CGXGridView* v, DWORD toRow) {
  const CRect src = v->CalcCellRect(1, 1);
  const CPoint handle(src.right - 1, src.bottom - 1);
  ASSERT_EQ(v->HitTest(handle), GX_FILLHANDLEHIT);
  const CPoint to = v->CalcCellRect(toRow, 1).CenterPoint() + CSize(0, 4);
  v->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
  v->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  v->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

TEST_F(RefreshEditTest, DependantsFollowEveryEditAndItsUndoInEveryView) {
  struct Case {
    const char* name;
    std::function<void(CGXGridView*)> edit;
    const char *b1, *c1;  // B1 "=A1*10" and C1 "=A1+A2+A3" after the edit
  };
  const Case cases[] = {
      {"clear",
       [](CGXGridView* v) {
         CGXRangeList list;
         list.AddRange(CGXCellRange(1, 1));
         EXPECT_TRUE(v->ClearCellsRangeList(list, FALSE));
       },
       "0", "0"},
      {"paste", [](CGXGridView* v) { EXPECT_TRUE(v->PasteTextFromBuffer((const BYTE*)"5", 1, CGXCellRange(1, 1))); },
       "50", "5"},
      {"drag fill", [](CGXGridView* v) { DragFill(v, 3); }, "10", "3"},
      {"replace all", [](CGXGridView* v) { v->OnReplaceAll("1", "4", FALSE); }, "40", "4"},
      {"replace",
       [](CGXGridView* v) {
         v->OnReplaceSel("1", TRUE, FALSE, "6");
         EXPECT_TRUE(v->TransferCurrentCell());
       },
       "60", "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* app = new CWinApp("GridRefreshEdit");
    auto* doc = new CHintDoc;
    CHintSharedView* a = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
    CHintSharedView* b = OpenHintView(doc, RUNTIME_CLASS(CHintSharedView));
    ASSERT_TRUE(a && b && a->GetParam() == b->GetParam());
    auto* sheet = new CGXFormulaSheet;
    CGXGridParam* p = a->GetParam();
    p->SetData(sheet, TRUE);
    p->m_bExcelLikeCurrentCell = TRUE;
    p->m_bDragFill = 1;
    a->SetRowCount(10, 0);
    a->SetColCount(4, 0);
    sheet->SetExpressionRowCol(1, 1, "1");
    sheet->SetExpressionRowCol(1, 2, "=A1*10");
    sheet->SetBlankCellsAsZero(TRUE);
    sheet->SetExpressionRowCol(1, 3, "=A1+A2+A3");
    a->m_bHintFlag = b->m_bHintFlag = TRUE;
    a->RefreshViews(TRUE);
    ASSERT_TRUE(a->SetCurrentCell(1, 1));
    a->SelectRange(CGXCellRange(1, 1));
    for (CGXGridView* v : {static_cast<CGXGridView*>(a), static_cast<CGXGridView*>(b)}) v->InvalidateGrid(FALSE);
    quilex::offscreen::Pump();

    auto check = [&](const char* step, const char* b1, const char* c1) {
      SCOPED_TRACE(step);
      quilex::offscreen::Pump();
      for (CGXGridView* v : {static_cast<CGXGridView*>(a), static_cast<CGXGridView*>(b)}) {
        EXPECT_STREQ(v->GetComputedValueRowCol(1, 2), b1);
        EXPECT_STREQ(v->GetComputedValueRowCol(1, 3), c1);
        EXPECT_TRUE(SameAsWholeRepaint(v)) << (v == a ? "the edited view" : "the other view");
      }
    };
    c.edit(a);
    check("edit", c.b1, c.c1);
    EXPECT_TRUE(a->Undo());
    check("undo", "10", "1");
    EXPECT_TRUE(a->Redo());
    check("redo", c.b1, c.c1);
    doc->OnCloseDocument();
    delete app;
  }
}

// The window's pixels.
std::vector<unsigned char> Picture(HWND top) {
  cairo_surface_t* s = quilex::paint::WindowSurface(top);
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  return {d, d + size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s)};
}

// A recalculated cell joins the one above it into a merged area: the area's
// upper row is repainted with it, through the off-screen bitmap as directly.
TEST_F(RefreshEditTest, AChangedCellBelowTheTopRepaintsTheWholeMergedArea) {
  for (WORD mode : {1, 2})
    for (BOOL offScreen : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(offScreen ? "off-screen" : "direct") + (mode == 1 ? ", delayed" : ", immediate"));
      LoggingGridWnd* g = MakeGrid(10, 4, 400, 300);
      auto* data = new MarkingData;
      g->GetParam()->SetData(data, TRUE);
      g->SetRowCount(10, 0);
      g->SetColCount(4, 0);
      g->SetDoubleBuffering(offScreen);
      g->SetMergeCellsMode(mode, FALSE);
      g->SetStyleRange(CGXCellRange(1, 2, 10, 2), CGXStyle().SetMergeCell(2).SetVerticalAlignment(DT_VCENTER), 0);
      g->SetValueRange(CGXCellRange(3, 2), "seven", 0, 0);
      g->SetValueRange(CGXCellRange(4, 2), "three", 0, 0);
      g->InvalidateGrid(FALSE);
      quilex::offscreen::Pump();
      CGXCellRange r;
      ASSERT_EQ(g->GetMergedCellsRowCol(4, 2, r), nullptr);

      // as a recalculation leaves it: a new result stored and marked
      CGXStyle seven;
      seven.SetValue("seven");
      data->StoreStyleRowCol(4, 2, &seven, 0, 0);
      data->changed = {{4, 2}};
      EXPECT_TRUE(g->RefreshViews());
      ASSERT_NE(g->GetMergedCellsRowCol(4, 2, r), nullptr);
      EXPECT_EQ(r, CGXCellRange(3, 2, 4, 2));
      const auto refreshed = Picture(m_frame->m_hWnd);
      quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("refresh_merged.png"));
      g->InvalidateGrid(FALSE);
      quilex::offscreen::Pump();
      EXPECT_TRUE(refreshed == Picture(m_frame->m_hWnd));
      TearDown();
      SetUp();
    }
}

}  // namespace
