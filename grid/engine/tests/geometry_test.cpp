// Geometry, hit testing and scrolling arithmetic.
#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using GridGeometryTest = GridTest;

TEST_F(GridGeometryTest, HitTestAroundHeaderBordersAndHiddenColumns) {
  CGXGridWnd* g = MakeGrid(50, 20);
  auto* hide = new TestHideImp;
  g->m_pHideCellsImp = hide;
  g->AddImplementation(hide);
  hide->cols.insert(3);
  g->Redraw(0);
  // column 1 spans [w0, w0 + w1); column 3 is hidden, so 4 follows 2
  int w0 = g->GetColWidth(0), w1 = g->GetColWidth(1), w2 = g->GetColWidth(2);
  int border1 = w0 + w1;       // right edge of column 1
  int border2 = border1 + w2;  // right edge of column 2, behind it hidden column 3
  int y = 5;                   // inside the column-header row
  struct Case {
    int x, y;
    int code;
    DWORD row, col;
  } cases[] = {
      {border1 + 3, y, GX_VERTLINE, 0, 1},   // within the border zone: resize column 1
      {border1 + 5, y, GX_HEADERHIT, 0, 2},  // beyond it: the next header
      {border1 - 3, y, GX_VERTLINE, 0, 1},
      {border2 + 3, y, GX_HIDDENCOL, 0, 3},  // right of a border with a hidden column behind
      {border2 + 1, y, GX_VERTLINE, 0, 2},   // close to it: the visible column to the left
      {border1 + 20, 100, GX_CELLHIT, 0, 2},
  };
  for (const Case& c : cases) {
    DWORD row = 99, col = 99;
    int code = g->HitTest(CPoint(c.x, c.y), &row, &col);
    EXPECT_EQ(code, c.code) << c.x << "," << c.y;
    if (c.code != GX_CELLHIT) {
      EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    }
  }
  // below the last row: no hit, the row past the count, the column under it
  CGXGridWnd* small = g;
  small->SetRowCount(3, 0);
  DWORD row = 0, col = 0;
  EXPECT_EQ(small->HitTest(CPoint(border1 + 20, 400), &row, &col), GX_NOHIT);
  EXPECT_EQ(row, 4u);
  EXPECT_EQ(col, 2u);
  EXPECT_EQ(small->HitTest(CPoint(-5, 10)), GX_NOHIT);
}

TEST_F(GridGeometryTest, RectanglesOfRangesOutsideTheViewAreEmpty) {
  CGXGridWnd* g = MakeGrid(1000, 20);
  g->SetTopRow(100, 0);
  EXPECT_TRUE(g->CalcRectFromRowColRange(10, 1, 20, 2).IsRectNull());
  EXPECT_FALSE(g->CalcRectFromRowColRange(10, 1, 100, 2).IsRectEmpty());
  EXPECT_TRUE(g->CalcRectFromRowColRange(900, 1, 901, 1).IsRectNull());  // below the last visible row
  CRect inverted(10, 10, 5, 20);
  g->SetGridRect(TRUE, &inverted);
  EXPECT_TRUE(g->GetGridRect().IsRectNull());
  g->SetGridRect(FALSE);
  // the cached walk gives the resetting walk's answer, also backwards
  CRect a = g->CalcCellRectResetCache(7, 3);
  g->CalcCellRectCached(12, 5);
  EXPECT_EQ(g->CalcCellRectCached(7, 3), a);
}

// The rectangle the grid draws into, asked for as the caller's out
// argument and as a result: the print rectangle while printing, else the
// explicit rectangle when one is set, else the client area; an inverted
// rectangle comes back as (0, 0, 0, 0).
TEST_F(GridGeometryTest, TheGridRectangleIsThePrintTheExplicitOrTheClientArea) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  CRect client;
  g->GetClientRect(&client);
  ASSERT_FALSE(client.IsRectEmpty());
  const CRect print(30, 40, 330, 240), own(10, 20, 200, 120);
  const struct {
    BOOL printing;
    BOOL bExplicit;
    CRect printRect, explicitRect, expected;
  } cases[] = {
      {FALSE, FALSE, print, own, client},
      {FALSE, TRUE, print, own, own},
      {TRUE, TRUE, print, own, print},
      {TRUE, FALSE, print, own, print},
      {FALSE, TRUE, print, CRect(10, 10, 5, 20), CRect(0, 0, 0, 0)},
      {FALSE, TRUE, print, CRect(10, 30, 50, 20), CRect(0, 0, 0, 0)},
      {TRUE, FALSE, CRect(300, 40, 30, 240), own, CRect(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    g->SetGridRect(c.bExplicit, &c.explicitRect);
    g->SetPrintRect(c.printRect);
    g->SetPrinting(c.printing);
    CRect out(1, 2, 3, 4);
    g->GetGridRect(&out);
    EXPECT_EQ(out, c.expected) << c.printing << c.bExplicit;
    EXPECT_EQ(g->GetGridRect(), c.expected) << c.printing << c.bExplicit;
    g->SetPrinting(FALSE);
  }
  g->SetGridRect(FALSE);
}

TEST_F(GridGeometryTest, MillionsOfRowsScrollWithExactPositions) {
  CGXGridWnd* g = MakeGrid(3000000, 10);
  DWORD last = g->CalcLastPageTopRow();
  EXPECT_GT(last, 2999900u);
  EXPECT_EQ(g->GetScrollFactor(SB_VERT), 3000000u / 32767 + 1);
  // the thumb at its end reaches the last page, exactly
  LONGLONG mn = 0, mx = 0;
  g->GetScrollRange(SB_VERT, &mn, &mx);
  g->OnGridVScroll(SB_THUMBTRACK, (UINT)(mx / g->GetScrollFactor(SB_VERT)), nullptr);
  EXPECT_EQ(g->GetTopRow(), last);
  g->OnGridVScroll(SB_THUMBTRACK, 0xFFFF, nullptr);  // beyond the range
  EXPECT_EQ(g->GetTopRow(), last);
  EXPECT_TRUE(g->SetCurrentCell(2999999, 5));
  CRect r = g->CalcCellRect(2999999, 5);
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, 480);
  // and scrolling up by more than there is stops at the first row
  EXPECT_TRUE(g->ScrollBy(GX_SCROLLUP, 0xFFFFFFFF));
  EXPECT_EQ(g->GetTopRow(), 1u);
}

TEST_F(GridGeometryTest, ScrollBarsCountHiddenRowsWithoutVisitingEveryRow) {
  CGXGridWnd* g = MakeGrid(1000000, 5);
  auto* hide = new TestHideImp;
  g->m_pHideCellsImp = hide;
  g->AddImplementation(hide);
  for (DWORD r = 10; r < 20; ++r) hide->rows.insert(r);
  DWORD before = g->CalcLastPageTopRow();
  hide->isRowHiddenCalls = 0;
  g->UpdateScrollbars(TRUE, FALSE);
  EXPECT_LT(hide->isRowHiddenCalls, 10000);
  LONGLONG mn = 0, mx = 0;
  g->GetScrollRange(SB_VERT, &mn, &mx);
  LONGLONG f = g->GetScrollFactor(SB_VERT);
  EXPECT_EQ(mx / f, (LONGLONG)(before - 10) / f);
  // a scroll step over hidden rows takes them along
  g->SetTopRow(9, 0);
  hide->isRowHiddenCalls = 0;
  EXPECT_TRUE(g->ScrollBy(GX_SCROLLDOWN, 1));
  EXPECT_EQ(g->GetTopRow(), 10u);  // row 9 scrolled away; 10..19 take no room
  EXPECT_TRUE(g->ScrollBy(GX_SCROLLDOWN, 1));
  EXPECT_EQ(g->GetTopRow(), 21u);  // row 20 scrolled away, the hidden rows with it
  EXPECT_LT(hide->isRowHiddenCalls, 10000);
}

TEST_F(GridGeometryTest, SmallWindowsNeverMakeRowsVanish) {
  CGXGridWnd* g = MakeGrid(100, 10, 200, 30);
  g->SetFrozenRows(3, 0, 0);  // the frozen rows alone are taller than the window
  for (DWORD r : {1u, 4u, 50u}) EXPECT_GE(g->GetRowHeight(r), 1) << r;
  g->SetCurrentCell(4, 1, 0);
  EXPECT_TRUE(g->MoveCurrentCell(GX_DOWN, 2));
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_EQ(r, 6u);
  // sizes of zero never crash
  m_grid->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  m_grid->MoveWindow(0, 0, 0, 0);
  EXPECT_NO_FATAL_FAILURE(g->Redraw(GX_UPDATENOW));
}

TEST_F(GridGeometryTest, CellInsetsFollowBordersAndGridLinePlacement) {
  CGXGridWnd* g = MakeGrid(5, 5);
  CRect cell(10, 10, 50, 30);
  CGXStyle plain;
  EXPECT_EQ(g->SubtractBorders(cell, plain), CRect(11, 11, 50, 30));
  g->GetParam()->m_bGridLinesBottomRight = TRUE;
  EXPECT_EQ(g->SubtractBorders(cell, plain), CRect(10, 10, 49, 29));
  CGXStyle bordered;
  CGXPen thick;
  thick.SetStyle(PS_SOLID).SetWidth(3);
  CGXPen zero;
  zero.SetStyle(PS_SOLID).SetWidth(0);
  CGXPen none;
  none.SetStyle(PS_NULL).SetWidth(4);
  bordered.SetBorder(0, thick).SetBorder(1, zero).SetBorder(3, none);
  EXPECT_EQ(g->SubtractBorders(cell, bordered), CRect(11, 13, 49, 29));
  EXPECT_EQ(g->AddBorders(CSize(10, 10), bordered), CSize(12, 14));
}

TEST_F(GridGeometryTest, TheLastRowsBottomAndTheLastColumnsRightEdgeBelongToThem) {
  CGXGridWnd* g = MakeGrid(5, 3);
  g->SetRowHeight(0, 0, 21, nullptr, 0);
  g->SetRowHeight(1, 5, 18, nullptr, 0);
  g->SetColWidth(1, 3, 50, nullptr, 0);
  CRect last = g->CalcCellRect(5, 3);
  ASSERT_FALSE(last.IsRectEmpty());
  const int x = g->CalcCellRect(5, 1).CenterPoint().x, y = last.CenterPoint().y;
  // (point, row or column it lies in; -1 beyond)
  EXPECT_EQ(g->CalcClientRowFromPt(CPoint(x, last.bottom - 1)), 5);
  EXPECT_EQ(g->CalcClientRowFromPt(CPoint(x, last.bottom)), 5);
  EXPECT_EQ(g->CalcClientRowFromPt(CPoint(x, last.bottom + 1)), -1);
  EXPECT_EQ(g->CalcClientColFromPt(CPoint(last.right, y)), 3);
  EXPECT_EQ(g->CalcClientColFromPt(CPoint(last.right + 1, y)), -1);
  DWORD row = 0, col = 0;
  EXPECT_EQ(g->HitTest(CPoint(x, last.bottom), &row, &col), GX_CELLHIT);
  EXPECT_EQ(row, 5u);
  EXPECT_EQ(col, 1u);
  EXPECT_EQ(g->HitTest(CPoint(x, last.bottom + 3), &row, &col), GX_NOHIT);
  EXPECT_EQ(row, 6u);
}

TEST_F(GridGeometryTest, PageUpKeepsTheOldTopRowInView) {
  CGXGridWnd* g = MakeGrid(1000, 5, 400, 300);
  g->SetRowHeight(1, 1000, 14, nullptr, 0);
  // the scrollable room is 268 pixels: 19 rows of 14 fit
  g->SetRowHeight(0, 0, g->GetGridRect().Height() - 268, nullptr, 0);
  // (top row before, after)
  const struct { DWORD top, after; } cases[] = {{100, 82}, {10, 1}, {2, 1}, {1, 1}};
  for (const auto& c : cases) {
    g->SetTopRow(c.top, 0);
    g->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0));
    EXPECT_EQ(g->GetTopRow(), c.after) << c.top;
  }
  g->SetTopRow(100, 0);
  g->OnGridVScroll(SB_PAGEUP, 0, nullptr);
  CRect old = g->CalcCellRect(100, 1);
  EXPECT_FALSE(old.IsRectEmpty());
  EXPECT_LE(old.bottom, g->GetGridRect().bottom);
  // the wheel's page steps count the same way
  g->AttachWheelPlugin();
  g->SetTopRow(100, 0);
  static_cast<CGXMouseWheelPlugin*>(g->GetWheelPlugin())->ScrollVert(2, 1);
  EXPECT_EQ(g->GetTopRow(), 82u);
}

// The wheel's page down (right) goes on to the last row (column) shown,
// even in part; a row taller than the grid, or the next one cut, moves by one.
TEST_F(GridGeometryTest, TheWheelsPageDownGoesToTheLastRowOrColumnShownInPart) {
  CGXGridWnd* g = MakeGrid(1000, 1000, 400, 300);
  g->AttachWheelPlugin();
  auto* wheel = static_cast<CGXMouseWheelPlugin*>(g->GetWheelPlugin());
  g->SetRowHeight(1, 1000, 20, nullptr, 0);
  g->SetColWidth(1, 1000, 30, nullptr, 0);
  const CRect grid = g->GetGridRect();
  struct Case {
    const char* name;
    BOOL rows;
    int room;            // below (right of) the header
    DWORD big, bigSize;  // one row (column) of another size, or 0
    DWORD from, to;
  } cases[] = {
      {"rows, the last one cut", TRUE, 270, 0, 0, 1, 14},
      {"rows, the last one whole", TRUE, 260, 0, 0, 1, 13},
      {"a row taller than the grid", TRUE, 270, 50, 1000, 50, 51},
      {"columns, the last one cut", FALSE, 370, 0, 0, 1, 13},
      {"a column with the next one cut", FALSE, 370, 20, 360, 20, 21},
  };
  for (const Case& c : cases) {
    auto setSize = [&](DWORD i, int v) {
      if (c.rows) g->SetRowHeight(i, i, v, nullptr, 0);
      else g->SetColWidth(i, i, v, nullptr, 0);
    };
    setSize(0, (c.rows ? grid.Height() : grid.Width()) - c.room);
    if (c.big) setSize(c.big, (int)c.bigSize);
    if (c.rows) g->SetTopRow(c.from, 0);
    else g->SetLeftCol(c.from, 0);
    if (c.rows) wheel->ScrollVert(3, 1);
    else wheel->ScrollHorz(3, 1);
    EXPECT_EQ(c.rows ? g->GetTopRow() : g->GetLeftCol(), c.to) << c.name;
    if (c.big) setSize(c.big, c.rows ? 20 : 30);
  }
  // page left walks the column widths as page up walks the row heights
  g->SetColWidth(0, 0, grid.Width() - 370, nullptr, 0);
  g->SetLeftCol(100, 0);
  wheel->ScrollHorz(2, 1);
  EXPECT_EQ(g->GetLeftCol(), 89u);
}

// Page down (right) makes the last row (column) shown whole the new top
// row (left column): the one cut off at the edge is then seen whole.
TEST_F(GridGeometryTest, PageDownStartsAtTheLastWholeRowOrColumn) {
  CGXGridWnd* g = MakeGrid(1000, 1000, 400, 300);
  const CRect grid = g->GetGridRect(), first = g->CalcCellRect(1, 1);
  for (BOOL rows : {TRUE, FALSE}) {
    // the last whole one and the cut one after it
    const LONG limit = rows ? grid.bottom : grid.right;
    LONG edge = rows ? first.top : first.left;
    DWORD whole = 0;
    for (DWORD k = 1;; ++k) {
      const int size = rows ? g->GetRowHeight(k) : g->GetColWidth(k);
      if (edge + size > limit) {
        ASSERT_LT(edge, limit) << "a cut row (column) is shown";
        break;
      }
      edge += size;
      whole = k;
    }
    if (rows) g->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
    else g->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
    EXPECT_EQ(rows ? g->GetTopRow() : g->GetLeftCol(), whole) << rows;
  }
  // a row higher than the grid still moves on by one
  g->SetTopRow(5, 0);
  g->SetRowHeight(5, 5, grid.Height() + 20, nullptr, 0);
  g->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
  EXPECT_EQ(g->GetTopRow(), 6u);
}

TEST_F(GridGeometryTest, TheScrollFactorDividesTheRangesMaximumOnly) {
  CGXGridWnd* g = MakeGrid(100, 5);
  g->SetScrollBarMode(SB_VERT, 1, FALSE);
  CWnd* wnd = g;
  // (maximum given, factor, window range)
  const struct {
    LONGLONG max;
    DWORD factor;
    int wmin, wmax;
  } cases[] = {{99986, 4, 1, 24996}, {32767, 2, 1, 16383}, {500, 1, 1, 500}};
  for (const auto& c : cases) {
    g->SetScrollRange(SB_VERT, 1, c.max, FALSE);
    EXPECT_EQ(g->GetScrollFactor(SB_VERT), c.factor) << c.max;
    int mn = -1, mx = -1;
    wnd->GetScrollRange(SB_VERT, &mn, &mx);
    EXPECT_EQ(mn, c.wmin) << c.max;
    EXPECT_EQ(mx, c.wmax) << c.max;
  }
  // with a large factor the thumb at the start of the bar is the first row
  CGXGridWnd* big = MakeGrid(1000000, 5);
  big->SetTopRow(5000, 0);
  int mn = -1, mx = -1;
  static_cast<CWnd*>(big)->GetScrollRange(SB_VERT, &mn, &mx);
  big->OnGridVScroll(SB_THUMBTRACK, (UINT)mn, nullptr);
  EXPECT_EQ(big->GetTopRow(), 1u);
}

// Headers of selected whole columns (rows) that can be dragged elsewhere
// keep the default cursor; other headers show the selecting cursor.
TEST_F(GridGeometryTest, HeadersOfSelectedMovableColumnsAndRowsKeepTheDefaultCursor) {
  CGXGridWnd* g = MakeGrid(20, 6);
  CGXGridParam* p = g->GetParam();
  const CPoint colHeader = g->CalcCellRect(0, 3).CenterPoint(), rowHeader = g->CalcCellRect(4, 0).CenterPoint();
  auto cursorAt = [&](CPoint pt) {
    g->UpdateCursor(pt);
    return g->GetLastCursorId();
  };
  EXPECT_EQ(cursorAt(colHeader), 20195);
  EXPECT_EQ(cursorAt(rowHeader), 20196);
  p->m_SelRects.AddTail(new CGXCellRange(CGXCellRange().SetCols(2, 3)));
  p->m_SelRects.AddTail(new CGXCellRange(CGXCellRange().SetRows(4, 4)));
  EXPECT_EQ(cursorAt(colHeader), 0);
  EXPECT_EQ(cursorAt(rowHeader), 0);
  EXPECT_EQ(cursorAt(g->CalcCellRect(0, 4).CenterPoint()), 20195) << "a column not selected";
  p->SetColDragMove(FALSE);
  p->SetRowDragMove(FALSE);
  EXPECT_EQ(cursorAt(colHeader), 20195);
  EXPECT_EQ(cursorAt(rowHeader), 20196);
}

// The end of each bar's range shows the last row (column) whole above
// (beside) the other bar: the last page is worked out in the room the
// bars leave, not in the room the grid would have without them.
TEST_F(GridGeometryTest, TheEndOfTheBarsShowsTheLastRowAndColumnWholeBesideTheBars) {
  CGXGridWnd* g = MakeGrid(200, 40, 400, 300);
  g->SetScrollBarMode(SB_BOTH, 1, TRUE);
  g->UpdateScrollbars(TRUE, FALSE);
  ASSERT_TRUE(g->GetStyle() & WS_HSCROLL);
  LONGLONG mn = 0, maxRow = 0, maxCol = 0;
  g->GetScrollRange(SB_VERT, &mn, &maxRow);
  g->GetScrollRange(SB_HORZ, &mn, &maxCol);
  g->SetTopRow((DWORD)maxRow, 0);
  g->SetLeftCol((DWORD)maxCol, 0);
  CRect client;
  g->GetClientRect(&client);
  const CRect last = g->CalcRectFromRowColRange(200, 40, 200, 40);
  EXPECT_LE(last.bottom, client.bottom) << "the last row is not under the horizontal bar";
  EXPECT_LE(last.right, client.right) << "the last column is not under the vertical bar";
  EXPECT_FALSE(last.IsRectEmpty());
}

TEST_F(GridGeometryTest, AProportionalBarKeepsTheLastPageReachableOverHiddenRows) {
  CGXGridWnd* g = MakeGrid(300, 5);
  g->SetScrollBarMode(SB_BOTH, 12, FALSE);
  g->HideRows(1, 100, TRUE, 0);
  const DWORD last = g->CalcLastPageTopRow();
  ASSERT_GT(last, 250u);
  g->SetTopRow(last, 0);
  g->UpdateScrollbars(TRUE, FALSE);
  EXPECT_EQ(g->GetTopRow(), last);
  g->UpdateScrollbars(TRUE, FALSE);
  EXPECT_EQ(g->GetTopRow(), last);
  // a top row beyond the last page is still pulled back to it
  g->StoreTopRow(last + 10);
  g->UpdateScrollbars(TRUE, FALSE);
  EXPECT_EQ(g->GetTopRow(), last);
}

// A grid file holding frozen and header counts beyond its cells and default
// sizes of no or negative height: the grid takes them as its setters would,
// and setting it up, a paint and a few keys cost what the window shows,
// counted in the rows and columns measured.  So whether the file brings the
// cells, the program attaches them after reading it, or the program gives
// the rows itself (a grid of rows it fetches, whose file keeps its frozen
// rows).
TEST_F(GridGeometryTest, AGridFilesCountsAndSizesCostWhatIsShown) {
  enum Road { kFileCells, kProgramCells, kProgramRows };
  struct CountingGrid : CGXGridWnd {
    DWORD rowsOfTheProgram = 0;
    DWORD GetRowCount() override { return rowsOfTheProgram ? rowsOfTheProgram : CGXGridWnd::GetRowCount(); }
    long measured = 0;
    int GetRowHeight(DWORD r) override {
      ++measured;
      return CGXGridWnd::GetRowHeight(r);
    }
    int GetColWidth(DWORD c) override {
      ++measured;
      return CGXGridWnd::GetColWidth(c);
    }
  };
  const struct {
    const char* what;
    Road road;
    DWORD rows;
    DWORD frozenRows, frozenCols, headerRows, headerCols;
    int defaultHeight, defaultWidth;  // in the parameter object's units
  } cases[] = {
      {"frozen counts far beyond the grid", kFileCells, 50, 0xFFFFFFF0u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0x7FFFFFFFu, 1200,
       10000},
      {"frozen columns beyond, rows within", kFileCells, 50, 3, 0x7FFFFFFFu, 1, 0, 1200, 10000},
      {"frozen counts beyond, the cells attached after reading", kProgramCells, 50, 0xFFFFFFF0u, 0x7FFFFFFFu,
       0xFFFFFFF0u, 0x7FFFFFFFu, 1200, 10000},
      {"frozen rows of a grid of the program's rows", kProgramRows, 1000000, 2, 1, 1, 0, 1200, 10000},
      {"every one of a million rows frozen", kFileCells, 1000000, 1000000, 6, 1, 1, 1200, 10000},
      {"default sizes of none", kFileCells, 1000000, 0, 0, 0, 0, 0, 0},
      {"default sizes of -1", kFileCells, 1000000, 0, 0, 0, 0, -1, -1},
      {"default sizes of -1200", kFileCells, 1000000, 1, 1, 0, 0, -1200, -10000},
      {"default sizes of INT_MIN", kFileCells, 1000000, 0, 0, 0, 0, INT_MIN, INT_MIN},
      {"default sizes below one pixel", kFileCells, 1000000, 0, 0, 0, 0, 1, 1},
  };
  EnableGridDocSerialize();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* g = new CountingGrid;
    MakeGrid(c.road == kProgramRows ? 0 : c.rows, 6, 640, 480, g);
    g->rowsOfTheProgram = c.road == kProgramRows ? c.rows : 0;
    // the grid's parameter object as a file holds it, read back
    CMemFile file;
    {
      CGXGridParam* p = g->GetParam();
      p->m_nFrozenRows = c.frozenRows, p->m_nFrozenCols = c.frozenCols;
      p->m_nHeaderRows = c.headerRows, p->m_nHeaderCols = c.headerCols;
      p->m_nDefaultHeight = c.defaultHeight, p->m_nDefaultWidth = c.defaultWidth;
      p->m_bOwnData = c.road != kProgramCells;
      CArchive ar(&file, CArchive::store);
      ar.WriteObject(p);
      p->m_bOwnData = TRUE;
    }
    file.SeekToBegin();
    CObject* read = nullptr;
    {
      CArchive ar(&file, CArchive::load);
      read = ar.ReadObject(RUNTIME_CLASS(CGXGridParam));
    }
    auto* param = dynamic_cast<CGXGridParam*>(read);
    ASSERT_NE(param, nullptr);
    if (c.road == kProgramCells) {
      ASSERT_EQ(param->GetData(), nullptr);
      auto* cells = new CGXData;
      cells->SetRowCount(c.rows);
      cells->SetColCount(6);
      param->SetData(cells, TRUE);
    }
    g->measured = 0;
    g->SetParam(param, TRUE);
    g->Initialize();
    ASSERT_EQ(g->GetRowCount(), c.rows);
    EXPECT_EQ(g->GetFrozenRows(), std::min(c.frozenRows, c.rows));
    EXPECT_EQ(g->GetFrozenCols(), std::min(c.frozenCols, 6u));
    EXPECT_EQ(g->GetHeaderRows(), std::min(c.headerRows, c.rows));
    EXPECT_EQ(g->GetHeaderCols(), std::min(c.headerCols, 6u));
    EXPECT_GE(g->GetDefaultRowHeight(), 1);
    EXPECT_GE(g->GetDefaultColWidth(), 1);
    g->Redraw(GX_UPDATENOW);
    g->SetFocus();
    g->SetCurrentCell(std::min(g->GetFrozenRows() + 1, c.rows), std::min<DWORD>(g->GetFrozenCols() + 1, 6));
    PressKeys("Down Right Ctrl+End Up Ctrl+Home");
    g->Redraw(GX_UPDATENOW);
    EXPECT_LT(g->measured, 200000);
  }
}

}  // namespace

// A grid of the program's own rows and columns, whose file keeps frozen
// ones, gets its rows only after it is set up (as it shows them): once they
// are there the frozen ones are back, and the first row that scrolls lies
// below them, so that no row shows twice.
TEST_F(GridGeometryTest, RowsAProgramBringsLaterBringTheFrozenOnesBack) {
  struct ProgramCells : CGXGridWnd {
    DWORD rows = 0, cols = 0;
    DWORD GetRowCount() override { return rows; }
    DWORD GetColCount() override { return cols; }
  };
  auto* g = new ProgramCells;
  MakeGrid(0, 0, 640, 480, g);
  g->GetParam()->m_nFrozenRows = 2, g->GetParam()->m_nFrozenCols = 1;
  g->Initialize();
  g->rows = 1000, g->cols = 30;
  g->Redraw(GX_UPDATENOW);
  EXPECT_EQ(g->GetFrozenRows(), 2u);
  EXPECT_EQ(g->GetFrozenCols(), 1u);
  EXPECT_EQ(g->GetTopRow(), 3u);
  EXPECT_EQ(g->GetLeftCol(), 2u);
  EXPECT_EQ(g->GetClientRow(3), 3u) << "the first row below the frozen ones";
}
