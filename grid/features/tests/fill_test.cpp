// The selection frame and drag fill: the fill repeated cyclically, shrinking
// clears, one undo step, and pictures of the frame and of a fill drag.
#include "fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FillTest = FeatureTest;

TEST_F(FillTest, FillRepeatsTheSourceAndShrinkingClears) {
  struct Case {
    CGXCellRange target;
    const char* expected;  // rows 1..6, columns 1..4
    WORD mode = 1;         // 1 values, 2 or 3 whole styles
  };
  const Case cases[] = {
      {CGXCellRange(2, 2, 6, 3), ",,,;,a,b,;,c,d,;,a,b,;,c,d,;,a,b,;"},  // down: the rows repeat
      {CGXCellRange(2, 2, 3, 4), ",,,;,a,b,a;,c,d,c;,,,;,,,;,,,;"},      // right
      {CGXCellRange(1, 2, 3, 3), ",a,b,;,a,b,;,c,d,;,,,;,,,;,,,;"},      // up starts with the first row
      {CGXCellRange(2, 1, 3, 3), ",,,;a,a,b,;c,c,d,;,,,;,,,;,,,;"},      // left starts with the first column
      {CGXCellRange(2, 2, 2, 3), ",,,;,a,b,;,,,;,,,;,,,;,,,;"},          // shrink: the row given up is cleared
      {CGXCellRange(2, 2, 4, 3), ",,,;,a,b,;,c,d,;,a,b,;,,,;,,,;", 3},   // both bits: whole styles
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(10, 6);
    g->GetParam()->m_bDragFill = c.mode;
    g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetInteriorColor(RGB(255, 230, 200)));
    g->SetValueRange(CGXCellRange(2, 2), "a", 0, 0);
    g->SetValueRange(CGXCellRange(2, 3), "b", 0, 0);
    g->SetValueRange(CGXCellRange(3, 2), "c", 0, 0);
    g->SetValueRange(CGXCellRange(3, 3), "d", 0, 0);
    INT_PTR before = g->GetParam()->m_UndoList.GetCount();
    g->ExcelLikeFillCells(c.target, CGXCellRange(2, 2, 3, 3));
    EXPECT_EQ(Values(g, CGXCellRange(1, 1, 6, 4)), c.expected);
    CGXStyle s;
    g->GetStyleRowCol(4, 2, s, 0, 0);
    EXPECT_EQ(s.Has(CGXStyle::incInterior), c.mode != 1) << "whole styles with bit 2 only";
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

// The dotted frame follows the mouse: beside the source it grows toward the
// side the mouse is farther out on, to the cell under it when the mouse is
// past that cell's middle, else to the cell before.  A whole-rows selection
// starts no drag.
TEST_F(FillTest, TheTargetFollowsTheMouseInEachDirection) {
  struct Case {
    const char* what;
    double dx, dy;  // from the source's top-left (left, top) or bottom-right (right, bottom) corner, in cells
    BOOL fromBottomRight;
    CGXCellRange target;
  };
  const Case cases[] = {
      {"left, past the middle of column 1", -1.75, 0.1, FALSE, CGXCellRange(4, 1, 5, 3)},
      {"left, before the middle of column 1", -1.25, 0.1, FALSE, CGXCellRange(4, 2, 5, 3)},
      {"up-left, farther up", -0.1, -2.25, FALSE, CGXCellRange(2, 3, 5, 3)},
      {"up-left, farther left", -1.75, -0.1, FALSE, CGXCellRange(4, 1, 5, 3)},
      {"down-left, farther down", -0.1, 3.75, FALSE, CGXCellRange(4, 3, 7, 3)},
      {"down-right, farther right", 1.75, 0.1, TRUE, CGXCellRange(4, 3, 5, 5)},
      {"inside, on its first row: the rows shrink", -0.5, -1.5, TRUE, CGXCellRange(4, 3, 4, 3)},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(12, 6, 480, 260);
    g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
    g->GetParam()->m_bDragFill = 1;
    g->SelectRange(CGXCellRange(4, 3, 5, 3));
    g->UpdateWindow();
    const CRect block = g->CalcRectFromRowColRange(4, 3, 5, 3);
    const int w = g->GetColWidth(3), h = g->GetRowHeight(4);
    const CPoint corner = c.fromBottomRight ? block.BottomRight() : block.TopLeft();
    const CPoint to(corner.x + int(c.dx * w), corner.y + int(c.dy * h));
    const CPoint handle(block.right - 1, block.bottom - 1);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
    g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    EXPECT_EQ(g->m_rangeFillTarget, c.target) << c.what;
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(handle.x, handle.y));
    TearDown();
    SetUp();
  }
  LoggingGridWnd* g = MakeGrid(12, 6, 480, 260);
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->GetParam()->m_bDragFill = 1;
  g->SelectRange(CGXCellRange().SetRows(4, 5));
  g->UpdateWindow();
  const CRect block = g->CalcRectFromRowColRange(4, 1, 5, 1);
  const CPoint handle(block.left, block.bottom - 1);  // whole rows: the handle is at the bottom left
  ASSERT_EQ(g->HitTest(handle), GX_FILLHANDLEHIT);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
  const CPoint to = g->CalcCellRect(8, 1).CenterPoint();
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  EXPECT_FALSE(g->m_rangeFillTarget.IsValid()) << "whole rows";
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// The handle reaches over the cells beside the range: a press on it there,
// in a cell no selected range holds, starts no drag and selects nothing.
TEST_F(FillTest, APressOnTheHandleOutsideTheRangeStartsNothing) {
  LoggingGridWnd* g = MakeGrid(12, 6, 480, 260);
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->GetParam()->m_bDragFill = 1;
  g->SetValueRange(CGXCellRange(2, 2), "1", 0, 0);
  g->SelectRange(CGXCellRange(2, 2, 3, 2));
  CRect block = g->CalcRectFromRowColRange(2, 2, 3, 2);
  CPoint outside(block.right + 1, block.bottom + 1);
  DWORD row = 0, col = 0;
  ASSERT_EQ(g->HitTest(outside, &row, &col), GX_FILLHANDLEHIT);
  ASSERT_EQ(CGXCellRange(row, col), CGXCellRange(4, 3));
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(outside.x, outside.y));
  CPoint to = g->CalcCellRect(7, 2).CenterPoint();
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_FALSE(g->m_rangeFillTarget.IsValid());
  EXPECT_EQ(Values(g, CGXCellRange(4, 2, 7, 2)), ";;;;");
  EXPECT_TRUE(g->IsSelected(2, 2) && g->IsSelected(3, 2)) << "the selection stays";
  EXPECT_FALSE(g->IsSelected(4, 3));
  EXPECT_FALSE(g->IsSelected(7, 2));
}

// A grid that refuses drags on some ranges and fills of some targets.
class HookedFillGrid : public LoggingGridWnd {
 public:
  BOOL startAllowed = TRUE;
  DWORD lastFillRow = 0;  // targets reaching beyond it are refused (0: none)
  BOOL CanStartExcelLikeFill(const CGXCellRange&, UINT, CPoint) override { return startAllowed; }
  BOOL CanExcelLikeFillRange(const CGXCellRange& target, const CGXCellRange&) override {
    return !lastFillRow || target.bottom <= lastFillRow;
  }
};

// The drag's steps as the implementation offers them: a press on the handle
// starts it, DrawFillFrame shows the frame of a range (the same range again
// changes nothing, one the grid refuses only erases), HideFillFrame takes it
// away until the next mouse move, and a scroll during the drag hides it.
TEST_F(FillTest, TheFillFrameIsShownHiddenAndRedrawnByItsOperations) {
  auto* g = static_cast<HookedFillGrid*>(GridTest::MakeGrid(30, 6, 480, 260, new HookedFillGrid));
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->GetParam()->m_bDragFill = 1;
  g->SelectRange(CGXCellRange(2, 2, 3, 2));
  g->UpdateWindow();
  CGXAbstractGridExcelLikeFillImp* imp = g->m_pExcelLikeFillImp;
  ASSERT_NE(imp, nullptr);
  const CRect block = g->CalcRectFromRowColRange(2, 2, 3, 2);
  const CPoint handle(block.right - 1, block.bottom - 1);
  g->m_wMouseActionFlags = 0x0001;
  ASSERT_TRUE(imp->OnLButtonDown(g, handle, MK_LBUTTON, GX_FILLHANDLEHIT, 3, 2));
  EXPECT_TRUE(g->m_wMouseActionFlags & 0x0200);
  EXPECT_EQ(g->m_rangeFillSource, CGXCellRange(2, 2, 3, 2));
  // the pixels around the frame's left edge beside rows 5 to 7
  auto strip = [&] {
    CClientDC dc(g);
    std::vector<COLORREF> px;
    const CRect rows = g->CalcRectFromRowColRange(5, 2, 7, 2);
    for (int y = rows.top; y < rows.bottom; ++y)
      for (int x = rows.left - 1; x <= rows.left + 2; ++x) px.push_back(dc.GetPixel(x, y));
    return px;
  };
  const auto plain = strip();
  imp->DrawFillFrame(g, CGXCellRange(2, 2, 7, 2), TRUE, TRUE);
  EXPECT_EQ(g->m_rangeFillTarget, CGXCellRange(2, 2, 7, 2));
  EXPECT_NE(strip(), plain) << "the dotted frame is on the screen";
  imp->HideFillFrame(g);
  EXPECT_FALSE(g->m_rangeFillTarget.IsValid());
  g->UpdateWindow();
  EXPECT_EQ(strip(), plain) << "and gone";
  g->lastFillRow = 5;
  imp->DrawFillFrame(g, CGXCellRange(2, 2, 7, 2), TRUE, TRUE);
  EXPECT_FALSE(g->m_rangeFillTarget.IsValid()) << "a target the grid refuses shows nothing";
  imp->DrawFillFrame(g, CGXCellRange(2, 2, 5, 2), TRUE, TRUE);
  EXPECT_EQ(g->m_rangeFillTarget, CGXCellRange(2, 2, 5, 2));
  ASSERT_TRUE(g->SetTopRow(2, GX_SMART));
  EXPECT_FALSE(g->m_rangeFillTarget.IsValid()) << "scrolling during the drag hides the frame";
  imp->OnLButtonUp(g, handle, 0);
  EXPECT_FALSE(g->m_wMouseActionFlags & 0x0200);
  EXPECT_EQ(Values(g, CGXCellRange(4, 2, 5, 2)), ";;") << "nothing shown, nothing filled";
}

// The grid's hooks and the frozen rows decide whether a drag starts and
// which targets it may fill.
TEST_F(FillTest, TheGridsHooksAndTheFrozenRowsRefuseADrag) {
  struct Case {
    const char* what;
    BOOL start;
    DWORD lastFillRow, frozen;
    const char* expected;  // column 2, rows 2..7, after dragging to row 7
  };
  const Case cases[] = {
      {"allowed", TRUE, 0, 0, "1;2;1;2;1;2;"},
      {"start refused", FALSE, 0, 0, "1;2;;;;;"},
      {"target refused", TRUE, 5, 0, "1;2;;;;;"},
      {"handle in the frozen rows", TRUE, 0, 3, "1;2;;;;;"},
  };
  for (const Case& c : cases) {
    auto* g = static_cast<HookedFillGrid*>(GridTest::MakeGrid(12, 6, 480, 260, new HookedFillGrid));
    g->startAllowed = c.start;
    g->lastFillRow = c.lastFillRow;
    g->SetFrozenRows(c.frozen);
    g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
    g->GetParam()->m_bDragFill = 1;
    g->SetValueRange(CGXCellRange(2, 2), "1", 0, 0);
    g->SetValueRange(CGXCellRange(3, 2), "2", 0, 0);
    g->SelectRange(CGXCellRange(2, 2, 3, 2));
    g->UpdateWindow();
    CRect block = g->CalcRectFromRowColRange(2, 2, 3, 2);
    CPoint handle(block.right - 1, block.bottom - 1);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
    CPoint to = g->CalcCellRect(7, 2).CenterPoint();
    g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y + 4));
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y + 4));
    EXPECT_EQ(Values(g, CGXCellRange(2, 2, 7, 2)), c.expected) << c.what;
    TearDown();
    SetUp();
  }
}

// The frame's strips in one pane: two pixels outside the range's bottom and
// right, one outside its top and left (when they lie in the pane), an inner
// line three pixels in, the handle at the corner; nothing outside the pane;
// drawing twice leaves what was there.
TEST_F(FillTest, AFramePieceIsItsStripsClippedToThePane) {
  LoggingGridWnd* g = MakeGrid(5, 5);
  g->GetParam()->m_bGridLinesBottomRight = FALSE;
  auto* imp = dynamic_cast<CGXGridExcelLikeFrameImp*>(g->m_pExcelLikeFrameImp);
  ASSERT_NE(imp, nullptr);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(100, 100, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&bmp);
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  auto px = [&](int x, int y) { return (dc.GetPixel(x, y) & 0xFFFFFF) == black ? 'x' : '.'; };
  auto row = [&](int y, int from, int to) {
    std::string s;
    for (int x = from; x <= to; ++x) s += px(x, y);
    return s;
  };
  auto col = [&](int x, int from, int to) {
    std::string s;
    for (int y = from; y <= to; ++y) s += px(x, y);
    return s;
  };
  const CRect frame(10, 10, 50, 40);
  dc.FillSolidRect(0, 0, 100, 100, white);
  imp->DrawFramePiece(g, &dc, CRect(0, 0, 100, 100), frame, TRUE, TRUE, 0, FALSE);
  EXPECT_EQ(col(9, 8, 43), "." + std::string(33, 'x') + "..") << "outer left, from the top line to the bottom";
  EXPECT_EQ(row(9, 8, 12), ".xxxx") << "outer top";
  EXPECT_EQ(row(40, 44, 53), "xxxx.xxxx.") << "two pixels below, the handle over the corner";
  EXPECT_EQ(col(12, 11, 16), ".xxxxx") << "the inner lines three pixels in";
  EXPECT_EQ(px(30, 25), '.') << "inside stays";
  EXPECT_EQ(px(52, 42), 'x') << "the handle at the bottom-right corner";
  // the same frame seen from a pane below its top: nothing above the pane
  dc.FillSolidRect(0, 0, 100, 100, white);
  imp->DrawFramePiece(g, &dc, CRect(0, 20, 100, 100), frame, FALSE, TRUE, 0, FALSE);
  EXPECT_EQ(col(9, 17, 22), "...xxx");
  EXPECT_EQ(row(19, 0, 99), std::string(100, '.'));
  // twice: gone
  imp->DrawFramePiece(g, &dc, CRect(0, 20, 100, 100), frame, FALSE, TRUE, 0, FALSE);
  for (int y = 0; y < 100; y += 3) EXPECT_EQ(row(y, 0, 99), std::string(100, '.')) << y;
  dc.SelectObject(old);
}

// A program's grid draws the frame's pieces and selects what a fill filled
// its own way.
class OwnFrameGrid : public LoggingGridWnd {
 public:
  int pieces = 0;
  std::vector<CGXCellRange> filled;
  BOOL DrawFramePiece(CDC*, const CRect&, const CRect&, BOOL, BOOL, int, BOOL) override {
    ++pieces;
    return TRUE;
  }
  void SelectExcelLikeFillRange(const CGXCellRange& range) override { filled.push_back(range); }
  // fills its own way: here, not at all
  int fills = 0;
  void ExcelLikeFillCells(const CGXCellRange&, const CGXCellRange&) override { ++fills; }
};

TEST_F(FillTest, AProgramsGridDrawsTheFramePiecesAndSelectsTheFilledRange) {
  auto* g = static_cast<OwnFrameGrid*>(GridTest::MakeGrid(12, 6, 480, 260, new OwnFrameGrid));
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->GetParam()->m_bDragFill = 1;
  g->SetValueRange(CGXCellRange(2, 2), "1", 0, 0);
  g->SelectRange(CGXCellRange(2, 2, 3, 2));
  g->Invalidate();
  quilex::offscreen::Pump();
  EXPECT_GT(g->pieces, 0) << "the frame is drawn through the grid";
  CRect block = g->CalcRectFromRowColRange(2, 2, 3, 2);
  CPoint handle(block.right - 1, block.bottom - 1);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
  CPoint to = g->CalcCellRect(5, 2).CenterPoint();
  to.y += 4;  // the lower half of row 5
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  ASSERT_EQ(g->filled.size(), 1u);
  EXPECT_EQ(g->filled[0], CGXCellRange(2, 2, 5, 2));
  EXPECT_FALSE(g->IsSelected(5, 2)) << "the grid chose to select nothing";
  EXPECT_EQ(g->fills, 1) << "the release fills through the grid";
  EXPECT_EQ(Values(g, CGXCellRange(2, 2, 5, 2)), "1;;;;");
}

// A source partly scrolled out under frozen rows counts from where its top
// would be: the mouse just right of it, over the frozen rows, fills to the
// right (nothing here), not up into the rows scrolled out.  The drag shows
// in the mouse-action flags until the release.
TEST_F(FillTest, ASourceScrolledOutUnderFrozenRowsKeepsItsTop) {
  LoggingGridWnd* g = MakeGrid(40, 6, 480, 300);
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->GetParam()->m_bDragFill = 1;
  g->SetFrozenRows(2);
  for (DWORD r = 6; r <= 9; ++r) g->SetValueRange(CGXCellRange(r, 2), std::to_string(r).c_str(), 0, 0);
  g->SelectRange(CGXCellRange(6, 2, 9, 2));
  g->SetTopRow(8);
  g->UpdateWindow();
  const CRect shown = g->CalcRectFromRowColRange(8, 2, 9, 2);
  const CPoint handle(shown.right - 1, shown.bottom - 1);
  ASSERT_EQ(g->HitTest(handle), GX_FILLHANDLEHIT);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(handle.x, handle.y));
  EXPECT_EQ(g->m_wMouseActionFlags & 0x0200, 0x0200);
  const CPoint to(shown.right + 1, g->CalcCellRect(2, 2).bottom - 1);
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  EXPECT_NE(g->m_rangeFillTarget, CGXCellRange(3, 2, 9, 2)) << "not up";
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_EQ(g->m_wMouseActionFlags, 0);
  EXPECT_EQ(Values(g, CGXCellRange(3, 2, 9, 3)), ",;,;,;6,;7,;8,;9,;");
}

// Hiding the frame takes only the handle of a frame of whole rows off the
// screen (the frame stays, a repaint brings the handle back); the frame of
// a block of cells stays as it is.
TEST_F(FillTest, HidingTheFrameTakesOnlyTheHandleOfWholeRows) {
  for (BOOL rows : {FALSE, TRUE}) {
    LoggingGridWnd* g = MakeGrid(12, 6, 480, 260);
    g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
    g->SetFocus();
    const CGXCellRange range = rows ? CGXCellRange().SetRows(2, 3) : CGXCellRange(2, 2, 3, 3);
    g->SelectRange(range);
    g->Invalidate();
    quilex::offscreen::Pump();
    const CGXCellRange framed = g->m_rangeFrame;
    ASSERT_TRUE(framed.IsValid());
    const CRect block = g->CalcRectFromRowColRange(framed.top, framed.left, framed.bottom, framed.right);
    const CPoint handle = rows ? CPoint(block.left + 3, block.bottom) : CPoint(block.right, block.bottom);
    auto pixels = [&] {
      CClientDC dc(g);
      std::vector<COLORREF> px;
      for (int y = handle.y - 4; y <= handle.y + 4; ++y)
        for (int x = handle.x - 4; x <= handle.x + 4; ++x) px.push_back(dc.GetPixel(x, y) & 0xFFFFFF);
      return px;
    };
    const auto shown = pixels();
    g->HideExcelLikeFrame();
    EXPECT_EQ(g->m_rangeFrame, framed) << rows;
    EXPECT_EQ(pixels() != shown, bool(rows)) << rows;
    g->Invalidate();
    quilex::offscreen::Pump();
    EXPECT_TRUE(pixels() == shown) << rows;
    TearDown();
    SetUp();
  }
}

// A frame across frozen rows is drawn in both panes, joined at the split.
TEST_F(FillTest, TheFrameCrossesFrozenRows) {
  LoggingGridWnd* g = MakeGrid(30, 6, 480, 300);
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->SetFrozenRows(2);
  g->SetFrozenCols(1);
  g->SetTopRow(5);
  g->SelectRange(CGXCellRange(1, 2, 7, 3));
  g->Invalidate();
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("frame_frozen.png")));
  CClientDC dc(g);
  const int x = g->CalcCellRect(1, 2).left - 1;
  const int yFrozen = g->CalcCellRect(2, 2).CenterPoint().y, yScroll = g->CalcCellRect(6, 2).CenterPoint().y;
  EXPECT_EQ(dc.GetPixel(x, yFrozen) & 0xFFFFFF, dc.GetPixel(x, yScroll) & 0xFFFFFF) << "the left edge in both panes";
  // inside the range below the split: the selection's colour all the way,
  // no edge drawn there
  const int split = g->CalcCellRect(5, 2).top;
  const int xMid = g->CalcCellRect(5, 2).CenterPoint().x;
  for (int y = split + 1; y <= split + 4; ++y)
    EXPECT_EQ(dc.GetPixel(xMid, y) & 0xFFFFFF, dc.GetPixel(xMid, split + 8) & 0xFFFFFF)
        << "no top edge at the split, " << y;
}

}  // namespace
