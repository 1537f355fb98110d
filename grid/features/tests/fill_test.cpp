// The selection frame and drag fill: the fill repeated cyclically, shrinking
// clears, one undo step, and pictures of the frame and of a fill drag.
#include "fixture.h"

#include <gtest/gtest.h>

namespace {

using FillTest = FeatureTest;

TEST_F(FillTest, FillRepeatsTheSourceAndShrinkingClears) {
  struct Case {
    CGXCellRange target;
    const char* expected;  // rows 1..6, columns 1..4
  };
  const Case cases[] = {
      {CGXCellRange(2, 2, 6, 3), ",,,;,a,b,;,c,d,;,a,b,;,c,d,;,a,b,;"},  // down: the rows repeat
      {CGXCellRange(2, 2, 3, 4), ",,,;,a,b,a;,c,d,c;,,,;,,,;,,,;"},      // right
      {CGXCellRange(1, 2, 3, 3), ",a,b,;,a,b,;,c,d,;,,,;,,,;,,,;"},      // up starts with the first row
      {CGXCellRange(2, 2, 2, 3), ",,,;,a,b,;,,,;,,,;,,,;,,,;"},          // shrink: the row given up is cleared
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(10, 6);
    g->GetParam()->m_bDragFill = 1;
    g->SetValueRange(CGXCellRange(2, 2), "a", 0, 0);
    g->SetValueRange(CGXCellRange(2, 3), "b", 0, 0);
    g->SetValueRange(CGXCellRange(3, 2), "c", 0, 0);
    g->SetValueRange(CGXCellRange(3, 3), "d", 0, 0);
    INT_PTR before = g->GetParam()->m_UndoList.GetCount();
    g->ExcelLikeFillCells(c.target, CGXCellRange(2, 2, 3, 3));
    EXPECT_EQ(Values(g, CGXCellRange(1, 1, 6, 4)), c.expected);
    EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), before + 1) << "one undo step";
    ASSERT_TRUE(g->Undo());
    EXPECT_EQ(Values(g, CGXCellRange(2, 2, 3, 3)), "a,b;c,d;");
    TearDown();
    SetUp();
  }
}

TEST_F(FillTest, DraggingTheHandleFillsAndSelectsTheResult) {
  LoggingGridWnd* g = MakeGrid(12, 6, 480, 260);
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->GetParam()->m_bDragFill = 2;  // whole styles
  g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetValue("1").SetInteriorColor(RGB(255, 230, 200)));
  g->SetStyleRange(CGXCellRange(3, 2), CGXStyle().SetValue("2").SetInteriorColor(RGB(200, 230, 255)));
  g->SelectRange(CGXCellRange(2, 2, 3, 2));
  ASSERT_TRUE(g->m_rangeFrame.IsValid());
  g->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("selection_frame.png")));
  CRect block = g->CalcRectFromRowColRange(2, 2, 3, 2);
  CPoint handle(block.right - 1, block.bottom - 1);
  EXPECT_EQ(g->HitTest(handle), GX_FILLHANDLEHIT);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
  CPoint to = g->CalcCellRect(7, 2).CenterPoint();
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y + 4));
  EXPECT_EQ(g->m_rangeFillTarget, CGXCellRange(2, 2, 7, 2));
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("drag_fill.png")));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y + 4));
  EXPECT_EQ(Values(g, CGXCellRange(2, 2, 7, 2)), "1;2;1;2;1;2;");
  CGXStyle s;
  ASSERT_TRUE(g->GetStyleRowCol(5, 2, s, 0, 0));
  EXPECT_TRUE(s.Has(CGXStyle::incInterior)) << "whole styles are repeated";
  EXPECT_TRUE(g->IsSelected(7, 2)) << "the filled range is selected";
  EXPECT_EQ(g->m_rangeFrame, CGXCellRange(2, 2, 7, 2));
  // without the drag-fill switch the handle is no handle
  g->GetParam()->m_bDragFill = 0;
  EXPECT_NE(g->HitTest(g->CalcRectFromRowColRange(2, 2, 7, 2).BottomRight() - CSize(1, 1)), GX_FILLHANDLEHIT);
}

}  // namespace
