// Hiding rows and columns, resizing by dragging header borders, sorting.
#include "fixture.h"

#include "../fuzz/grid_file.h"

#include <grid/gxctrl.h>
#include <grid/gxformulasheet.h>

#include <gtest/gtest.h>
#include <platform/locale.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using HideTest = FeatureTest;
using ResizeTest = FeatureTest;
using SortTest = FeatureTest;

std::string Bits(const CByteArray& a) {
  std::string s;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) s += std::to_string(a[i]) + ".";
  return s;
}

TEST_F(HideTest, BitSetsFollowInsertsRemovesAndHiding) {
  CByteArray64 a;
  EXPECT_TRUE(a.SetHiddenBit(20, TRUE));
  EXPECT_EQ(Bits(a), "0.0.16.");
  EXPECT_TRUE(a.GetHiddenBit(20));
  EXPECT_FALSE(a.GetHiddenBit(19));
  EXPECT_FALSE(a.GetHiddenBit(800)) << "beyond the array: visible";
  CByteArray64 b;
  b.SetHiddenBit(3, TRUE);
  b.SetHiddenBit(4, TRUE);
  CByteArray64 c;
  c.Copy(b);
  c.InsertHiddenBits(2, 2);  // rows 3, 4 become 5, 6
  EXPECT_EQ(Bits(c), std::to_string((1 << 5) | (1 << 6)) + ".0.");
  c.Copy(b);
  c.RemoveHiddenBits(1, 2);  // rows 3, 4 become 1, 2
  EXPECT_EQ(Bits(c).substr(0, 2), "6.");
  c.Copy(b);
  c.RemoveHiddenBits(3, 4);
  EXPECT_EQ(Bits(c), "0.");
}

TEST_F(HideTest, MovedBitsLandAtTheDestination) {
  struct Case {
    std::vector<DWORD> hidden;
    DWORD from, to, dest;
    std::vector<DWORD> after;
  };
  const Case cases[] = {
      {{11}, 10, 12, 2, {3}},           // up: the block lands at 2..4
      {{2, 4, 9}, 2, 3, 8, {2, 7, 8}},  // down: rows 4..9 close up to 2..7
      {{13, 15}, 12, 15, 0, {1, 3}},    // hidden rows in the last byte
      {{5}, 5, 5, 5, {5}},              // no move
  };
  for (const Case& k : cases) {
    CByteArray64 a;
    for (DWORD n : k.hidden) a.SetHiddenBit(n, TRUE);
    a.MoveHiddenBits(k.from, k.to, k.dest);
    std::vector<DWORD> got;
    for (DWORD n = 0; n < 64; ++n)
      if (a.GetHiddenBit(n)) got.push_back(n);
    EXPECT_EQ(got, k.after) << k.from << ".." << k.to << " to " << k.dest;
  }
}

TEST_F(HideTest, HiddenRowsHaveNoHeightAndUndoGivesThemBack) {
  LoggingGridWnd* g = MakeGrid(20, 5);
  g->SetRowHeight(5, 5, 30);
  ASSERT_TRUE(g->HideRows(5, 0, TRUE));
  EXPECT_TRUE(g->IsRowHidden(5));
  EXPECT_EQ(g->GetRowHeight(5), 0);
  ASSERT_TRUE(g->HideRows(5, 0, FALSE));
  EXPECT_EQ(g->GetRowHeight(5), 30);
  g->HideRows(5, 5, TRUE);
  g->HideRows(4, 6, TRUE);
  ASSERT_TRUE(g->Undo());  // rows 4 and 6 visible again, 5 stays hidden
  EXPECT_FALSE(g->IsRowHidden(4));
  EXPECT_TRUE(g->IsRowHidden(5));
  EXPECT_FALSE(g->IsRowHidden(6));
  ASSERT_TRUE(g->Redo());
  EXPECT_TRUE(g->IsRowHidden(6));
  // the counts the scroll arithmetic asks follow inserts and removals
  EXPECT_EQ(g->m_pHideCellsImp->GetHiddenRowCount(g, 1, 20), 3u);
  ASSERT_TRUE(g->RemoveRows(1, 4));
  EXPECT_EQ(g->m_pHideCellsImp->GetHiddenRowCount(g, 1, 20), 2u);
  EXPECT_TRUE(g->IsRowHidden(1));
  EXPECT_TRUE(g->IsRowHidden(2));
  ASSERT_TRUE(g->HideCols(2, 3, TRUE));
  EXPECT_EQ(g->GetColWidth(3), 0);
  EXPECT_EQ(g->m_pHideCellsImp->GetHiddenColCount(g, 1, 5), 2u);
}

// The first cell made current, the grid painted (its measures counted from
// there on), Ctrl+End pressed: the cell it lands on.
std::pair<DWORD, DWORD> PaintedCtrlEnd(MeasuringGridWnd* g) {
  g->SetFocus();
  g->SetCurrentCell(1, 1);
  g->measured = 0;
  g->Redraw(GX_UPDATENOW);
  PressKeys("Ctrl+End");
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  return {r, c};
}

// Hidden rows and columns cost nothing: a paint, the moves over them and to
// the ends and back cost what the window shows, counted in the rows and
// columns measured, whether the hidden ones lie between shown ones or make
// up the whole grid; the cells found are those a row-by-row walk finds.
TEST_F(HideTest, HiddenRowsAndColumnsArePassedInBlocks) {
  const DWORD rows = 1000000, cols = 100000;
  const struct {
    const char* what;
    DWORD hideRowsFrom, hideRowsTo, hideColsFrom, hideColsTo;
    DWORD endRow, endCol;  // the current cell after Ctrl+End
    DWORD downRow;         // after Ctrl+Home, Down
  } cases[] = {
      {"rows between the first and the last", 2, rows - 1, 0, 0, rows, cols, rows},
      {"columns between the first and the last", 0, 0, 2, cols - 1, rows, cols, 2},
      {"both", 2, rows - 1, 2, cols - 1, rows, cols, rows},
      {"every row but the first", 2, rows, 0, 0, 1, cols, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* g = static_cast<MeasuringGridWnd*>(GridTest::MakeGrid(rows, cols, 640, 480, new MeasuringGridWnd));
    if (c.hideRowsFrom) ASSERT_TRUE(g->HideRows(c.hideRowsFrom, c.hideRowsTo, TRUE, nullptr, 0, 0));
    if (c.hideColsFrom) ASSERT_TRUE(g->HideCols(c.hideColsFrom, c.hideColsTo, TRUE, nullptr, 0, 0));
    EXPECT_EQ(PaintedCtrlEnd(g), std::make_pair(c.endRow, c.endCol));
    PressKeys("Ctrl+Home Down Right");
    DWORD r = 0, col = 0;
    g->GetCurrentCell(r, col);
    EXPECT_EQ(r, c.downRow);
    PressKeys("Up Left");
    g->Redraw(GX_UPDATENOW);
    EXPECT_LT(g->measured, 100000);
  }
}

// Hidden marks past the last row or column: the program's calls hide what
// the grid has of a range; a file's marks are read as the file holds them
// (they hide the rows a program's grid may bring later), and a grid with
// marks past its end, from a file or set by hand, paints, goes to its end
// with Ctrl+End and comes back at the cost of what it shows, landing on the
// last row and column shown, and counts no hidden row it does not have.
TEST_F(HideTest, HiddenMarksPastTheLastRowOrColumnHideNothingTheGridHas) {
  EnableGridDocSerialize();
  const DWORD rows = 1000, cols = 10;
  enum Road { api, file, set };
  const struct {
    const char* what;
    Road road;
    DWORD rowFrom, rowTo, colFrom, colTo;  // marks set (0: none)
    DWORD endRow, endCol;                  // the current cell after Ctrl+End
  } cases[] = {
      {"HideRows past the end", api, 990, 1001, 0, 0, 989, cols},
      {"HideCols past the end", api, 0, 0, 8, 11, rows, 7},
      {"HideRows wholly past the end", api, 1001, 1005, 0, 0, rows, cols},
      {"the last rows and the last columns", api, 990, 1000, 9, 10, 989, 8},
      {"a file's marks on the last row and one past it", file, 1000, 1001, 0, 0, 999, cols},
      {"a file's marks from row 990 on", file, 990, 1001, 0, 0, 989, cols},
      {"a file's marks on columns past the end", file, 0, 0, 8, 40, rows, 7},
      {"a file of 2^27 marks", file, 990, (1u << 27) - 1, 0, 0, 989, cols},
      {"marks past the end set in the parameter object", set, 990, 5000, 9, 12, 989, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* g = static_cast<MeasuringGridWnd*>(GridTest::MakeGrid(rows, cols, 640, 480, new MeasuringGridWnd));
    auto mark = [&](CByteArray64& bits, DWORD from, DWORD to) {
      if (!from) return;
      bits.SetHiddenBit(to, TRUE);  // grown once; whole bytes at once
      for (ULONGLONG n = from; n <= to; ++n)
        if (n % 8 == 0 && n + 7 <= to) bits[INT_PTR(n / 8)] = 0xFF, n += 7;
        else bits.SetHiddenBit(DWORD(n), TRUE);
    };
    if (c.road == api) {
      if (c.rowFrom) EXPECT_EQ(g->HideRows(c.rowFrom, c.rowTo, TRUE), c.rowFrom <= rows);
      if (c.colFrom) EXPECT_TRUE(g->HideCols(c.colFrom, c.colTo, TRUE));
    } else if (c.road == file) {
      CGXGridParam* p = g->GetParam();
      mark(p->m_abHiddenRows, c.rowFrom, c.rowTo);
      mark(p->m_abHiddenCols, c.colFrom, c.colTo);
      CGXGridParam* read = gridfile::Read(gridfile::Store(p));
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->m_abHiddenRows.GetSize(), p->m_abHiddenRows.GetSize()) << "read as the file holds them";
      g->SetParam(read, TRUE);
      g->Initialize();
    } else {
      CGXGridParam* p = g->GetParam();
      mark(p->m_abHiddenRows, c.rowFrom, c.rowTo);
      mark(p->m_abHiddenCols, c.colFrom, c.colTo);
      p->HiddenBitsChanged();
    }
    for (DWORD n : {c.rowFrom, c.rowTo})
      if (n && n <= rows) EXPECT_TRUE(g->IsRowHidden(n)) << n;
    for (DWORD n : {c.colFrom, c.colTo})
      if (n && n <= cols) EXPECT_TRUE(g->IsColHidden(n)) << n;
    if (c.road == api) {
      EXPECT_FALSE(g->IsRowHidden(rows + 1));
      EXPECT_FALSE(g->IsColHidden(cols + 1));
    }
    auto within = [](DWORD from, DWORD to, DWORD count) {
      return from && from <= count ? std::min(to, count) - from + 1 : 0;
    };
    EXPECT_EQ(g->m_pHideCellsImp->GetHiddenRowCount(g, 0, 0xFFFFFFFE), within(c.rowFrom, c.rowTo, rows));
    EXPECT_EQ(g->m_pHideCellsImp->GetHiddenColCount(g, 0, 0xFFFFFFFE), within(c.colFrom, c.colTo, cols));
    EXPECT_EQ(PaintedCtrlEnd(g), std::make_pair(c.endRow, c.endCol));
    PressKeys("Up Left Ctrl+Home");
    g->Redraw(GX_UPDATENOW);
    EXPECT_LT(g->measured, 100000);
  }
}

// Hidden rows that come with a copied or read parameter object replace
// what the views knew: the counts follow them, and a removed hidden row
// comes back hidden.  Hiding a hidden row again is one (empty) undo step.
TEST_F(HideTest, HiddenRowsOfACopiedOrReadParameterObjectReplaceTheOldOnes) {
  for (bool archive : {false, true}) {
    LoggingGridWnd* g = MakeGrid(30, 3);
    ASSERT_TRUE(g->HideRows(3, 3, TRUE));
    ASSERT_EQ(g->m_pHideCellsImp->GetHiddenRowCount(g, 1, 30), 1u);
    // the same number of bytes, another row hidden
    CGXGridParam other;
    other = *g->GetParam();
    other.m_abHiddenRows.RemoveAll();
    other.m_abHiddenRows.SetHiddenBit(5, TRUE);
    if (archive) {
      CMemFile mem;
      {
        CArchive ar(&mem, CArchive::store);
        other.Serialize(ar);
      }
      mem.SeekToBegin();
      CArchive ar(&mem, CArchive::load);
      g->GetParam()->Serialize(ar);
    } else {
      *g->GetParam() = other;
    }
    EXPECT_FALSE(g->IsRowHidden(3)) << archive;
    EXPECT_EQ(g->m_pHideCellsImp->GetHiddenRowCount(g, 3, 3), 0u) << archive;
    EXPECT_EQ(g->m_pHideCellsImp->GetHiddenRowCount(g, 5, 5), 1u) << archive;
    ASSERT_TRUE(g->RemoveRows(5, 5)) << archive;
    ASSERT_TRUE(g->Undo()) << archive;
    EXPECT_TRUE(g->IsRowHidden(5)) << archive;
    EXPECT_EQ(g->GetRowHeight(5), 0) << archive;
    TearDown();
    SetUp();
  }
  LoggingGridWnd* g = MakeGrid(30, 3);
  ASSERT_TRUE(g->HideRows(5, 5, TRUE));
  g->GetParam()->EmptyUndoList();
  EXPECT_TRUE(g->HideRows(5, 5, TRUE)) << "already hidden";
  ASSERT_TRUE(g->Undo());
  EXPECT_TRUE(g->IsRowHidden(5));
}

// Drags the border of a column header from its right edge by dx pixels.
void DragColumnBorder(FeatureTest* t, CGXGridCore* g, DWORD col, int dx, UINT flags = 0) {
  CRect r = g->CalcCellRect(0, col);
  CWnd* w = g->GridWnd();
  int x = r.right, y = r.CenterPoint().y;
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(x, y));
  w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | flags, MAKELPARAM(x + dx / 2, y));
  w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | flags, MAKELPARAM(x + dx, y));
  w->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(x + dx, y));
  (void)t;
}

TEST_F(ResizeTest, DraggingABorderResizesHidesOrLeavesAlone) {
  LoggingGridWnd* g = MakeGrid(20, 8, 800, 400);
  int w = g->GetColWidth(2);
  DragColumnBorder(this, g, 2, 30);
  EXPECT_EQ(g->GetColWidth(2), w + 30);
  EXPECT_EQ(g->GetColWidth(3), w);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(g->GetColWidth(2), w);
  DragColumnBorder(this, g, 2, 1);
  EXPECT_EQ(g->GetColWidth(2), w) << "one pixel changes nothing";
  DragColumnBorder(this, g, 2, -w - 5);
  EXPECT_TRUE(g->IsColHidden(2)) << "below one pixel hides";
  // a double click on the border next to the hidden column shows it again
  CRect r = g->CalcCellRect(0, 1);
  g->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.right - 1, r.CenterPoint().y));
  EXPECT_FALSE(g->IsColHidden(2));
}

// The resize feature's own mouse steps and the core's tracking operations
// as a program calls them: mode 2 a column, 1 a row, the size measured from
// the column's left (the row's top) edge; a border the resize mode keeps
// fixed takes no press.
TEST_F(ResizeTest, TheTrackingStepsTakeTheModeAndTheSize) {
  LoggingGridWnd* g = MakeGrid(20, 8, 800, 400);
  CGXAbstractGridUserResizeCellsImp* imp = g->m_pUserResizeImp;
  ASSERT_NE(imp, nullptr);
  const int w = g->GetColWidth(3), h = g->GetRowHeight(4);
  const CRect col3 = g->CalcCellRect(0, 3);
  int ht = GX_VERTLINE;
  DWORD row = 0, col = 3;
  ASSERT_TRUE(imp->OnLButtonDown(g, CPoint(col3.right, col3.CenterPoint().y), MK_LBUTTON, ht, row, col));
  EXPECT_TRUE(g->m_resize.bTracking && g->m_resize.bCols);
  EXPECT_TRUE(imp->OnMouseMove(g, CPoint(col3.left + w + 25, 5), MK_LBUTTON));
  EXPECT_TRUE(imp->OnLButtonUp(g, CPoint(col3.left + w + 25, 5), 0));
  EXPECT_EQ(g->GetColWidth(3), w + 25);
  EXPECT_FALSE(imp->OnMouseMove(g, CPoint(0, 0), 0)) << "no drag tracked";
  EXPECT_FALSE(imp->OnLButtonUp(g, CPoint(0, 0), 0));
  // the core's tracking, a row: the size's cy from the row's top
  ASSERT_TRUE(g->OnStartTrackingResize(4, 0, 1));
  EXPECT_FALSE(g->m_resize.bCols);
  CSize size(0, h + 12);
  g->OnMoveTrackingResize(4, 0, 1, size);
  g->OnEndTrackingResize(4, 0, 1, size);
  EXPECT_EQ(g->GetRowHeight(4), h + 12);
  // column borders fixed by the resize mode: the press is not taken
  g->GetParam()->m_wAllowTrackColWidth = 0;
  ht = GX_VERTLINE;
  EXPECT_FALSE(imp->OnLButtonDown(g, CPoint(col3.right, 5), MK_LBUTTON, ht, row, col));
  EXPECT_FALSE(g->m_resize.bTracking);
}

// The per-row flags of the hide operation: each row (column) takes its own
// (what undo hands back); without them all take the one flag.
TEST_F(HideTest, HidingWithAFlagForEachRowOrColumn) {
  LoggingGridWnd* g = MakeGrid(10, 6);
  const BOOL flags[3] = {TRUE, FALSE, TRUE};
  ASSERT_TRUE(g->HideRows(2, 4, FALSE, flags, GX_UPDATENOW, 0));
  EXPECT_TRUE(g->IsRowHidden(2) && !g->IsRowHidden(3) && g->IsRowHidden(4));
  ASSERT_TRUE(g->HideCols(5, 5, TRUE, nullptr, GX_UPDATENOW, 0));
  EXPECT_TRUE(g->IsColHidden(5));
  ASSERT_TRUE(g->HideCols(1, 3, FALSE, flags, GX_UPDATENOW, 0));
  EXPECT_TRUE(g->IsColHidden(1) && !g->IsColHidden(2) && g->IsColHidden(3));
  ASSERT_TRUE(g->Undo());
  EXPECT_FALSE(g->IsColHidden(1) || g->IsColHidden(3)) << "one undo step";
}

// A hidden column (row) dragged open is shown at size 0 first, so that
// undoing the resize puts it out of sight again; columns with and without
// merged cells, and rows.
TEST_F(ResizeTest, UndoingTheResizeOfAHiddenColumnOrRowHidesItAgain) {
  struct Case {
    BOOL rows;
    WORD merge;
  } cases[] = {{FALSE, 0}, {FALSE, 1}, {TRUE, 0}};
  for (const Case& k : cases) {
    const std::string what = std::string(k.rows ? "row" : "column") + (k.merge ? ", merged cells" : "");
    LoggingGridWnd* g = MakeGrid(20, 8, 800, 400);
    g->SetMergeCellsMode(k.merge);
    auto size = [&](DWORD n) { return k.rows ? g->GetRowHeight(n) : g->GetColWidth(n); };
    ASSERT_TRUE(k.rows ? g->HideRows(2, 2, TRUE) : g->HideCols(2, 2, TRUE));
    ASSERT_EQ(size(2), 0);
    // pressed just past the border behind the hidden one, in the header
    CRect r = k.rows ? g->CalcCellRect(1, 0) : g->CalcCellRect(0, 1);
    CPoint at = k.rows ? CPoint(r.CenterPoint().x, r.bottom + 3) : CPoint(r.right + 3, r.CenterPoint().y);
    CSize step = k.rows ? CSize(0, 20) : CSize(20, 0);
    CWnd* wnd = g->GridWnd();
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    for (int i = 1; i <= 2; ++i)
      wnd->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + i * step.cx, at.y + i * step.cy));
    wnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + 2 * step.cx, at.y + 2 * step.cy));
    ASSERT_FALSE(k.rows ? g->IsRowHidden(2) : g->IsColHidden(2)) << what;
    EXPECT_NEAR(size(2), 40, 3) << what;
    ASSERT_TRUE(g->Undo());
    EXPECT_EQ(size(2), 0) << "out of sight again: " << what;
    EXPECT_NE(size(3), 0) << what;
    TearDown();
    SetUp();
  }
}

// The parameter object's minimum width (height): a border dragged further
// stops there, and the column (row) is not hidden.
TEST_F(ResizeTest, ASizeStopsAtTheMinimum) {
  for (BOOL rows : {FALSE, TRUE}) {
    LoggingGridWnd* g = MakeGrid(20, 8, 800, 400);
    (rows ? g->GetParam()->m_nResizeSetting2 : g->GetParam()->m_nResizeSetting1) = 9;
    const CRect r = rows ? g->CalcCellRect(3, 0) : g->CalcCellRect(0, 3);
    const CPoint from = rows ? CPoint(r.CenterPoint().x, r.bottom - 1) : CPoint(r.right, r.CenterPoint().y);
    const CSize beyond = rows ? CSize(0, -r.Height() - 5) : CSize(-r.Width() - 5, 0);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + beyond.cx / 2, from.y + beyond.cy / 2));
    g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + beyond.cx, from.y + beyond.cy));
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(from.x + beyond.cx, from.y + beyond.cy));
    EXPECT_FALSE(rows ? g->IsRowHidden(3) : g->IsColHidden(3)) << rows;
    EXPECT_NEAR(rows ? g->GetRowHeight(3) : g->GetColWidth(3), 9, 1) << rows;
    TearDown();
    SetUp();
  }
}

TEST_F(ResizeTest, SelectedColumnsAndTheDefaultWidth) {
  LoggingGridWnd* g = MakeGrid(20, 8, 800, 400);
  int w = g->GetColWidth(2);
  g->SelectRange(CGXCellRange().SetCols(2, 4));
  DragColumnBorder(this, g, 3, 20);
  EXPECT_EQ(g->GetColWidth(2), w + 20);
  EXPECT_EQ(g->GetColWidth(4), w + 20);
  EXPECT_EQ(g->GetColWidth(5), w);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(g->GetColWidth(4), w) << "one undo step";
  g->SetSelection(nullptr);
  g->GetParam()->m_wAllowTrackColWidth = 0xB3;
  DragColumnBorder(this, g, 5, 10);
  EXPECT_EQ(g->GetColWidth(7), w + 10) << "every column takes the new default";
  // a double click on a normal border gives the default back
  g->GetParam()->m_wAllowTrackColWidth = 0xB2;
  g->SetColWidth(6, 6, 99);
  CRect r = g->CalcCellRect(0, 6);
  g->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.right - 1, r.CenterPoint().y));
  EXPECT_EQ(g->GetColWidth(6), g->GetDefaultColWidth());
}

TEST_F(ResizeTest, LiveLineWindowAndCancel) {
  LoggingGridWnd* g = MakeGrid(20, 8, 800, 400);
  int w = g->GetColWidth(2);
  // the drag-line window follows the mouse (mode without bit 0x20)
  g->GetParam()->m_wAllowTrackColWidth = 0x02;
  g->GetParam()->GetProperties()->SetColor(2, RGB(200, 0, 0));
  CRect r = g->CalcCellRect(0, 2);
  int x = r.right, y = r.CenterPoint().y;
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 25, y));
  ASSERT_NE(g->m_resize.pLineWnd, nullptr);
  CRect line;
  g->m_resize.pLineWnd->GetWindowRect(&line);
  g->ScreenToClient(&line);
  EXPECT_EQ(line.left, x + 25);
  {
    CClientDC dc(g->m_resize.pLineWnd.get());
    EXPECT_EQ(dc.GetPixel(0, line.Height() / 2) & 0xFFFFFF, RGB(200, 0, 0)) << "in the resize-marker colour";
  }
  g->SendMessage(WM_CANCELMODE, 0, 0);
  // it stands for a grid line: none without vertical grid lines
  g->GetParam()->GetProperties()->m_bDisplayVertLines = FALSE;
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 25, y));
  EXPECT_EQ(g->m_resize.pLineWnd, nullptr);
  g->SendMessage(WM_CANCELMODE, 0, 0);
  g->GetParam()->GetProperties()->m_bDisplayVertLines = TRUE;
  EXPECT_EQ(g->m_resize.pLineWnd, nullptr);
  EXPECT_EQ(g->GetColWidth(2), w) << "a cancelled drag changes nothing";
  // live: the width follows every move; the release leaves one undo step
  g->GetParam()->m_wAllowTrackColWidth = 0x102;
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 15, y));
  EXPECT_EQ(g->GetColWidth(2), w + 15);
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y));
  EXPECT_EQ(g->GetColWidth(2), w + 40);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(g->GetColWidth(2), w);
  // rows cannot be resized when the row mode is 0
  g->GetParam()->m_wAllowTrackRowHeight = 0;
  int h = g->GetRowHeight(3);
  CRect rr = g->CalcCellRect(3, 0);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rr.CenterPoint().x, rr.bottom - 1));
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(rr.CenterPoint().x, rr.bottom + 20));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rr.CenterPoint().x, rr.bottom + 20));
  EXPECT_EQ(g->GetRowHeight(3), h);
}

std::string Column(CGXGridCore* g, DWORD col) {
  std::string s;
  for (DWORD r = 1; r <= g->GetRowCount(); ++r)
    s += std::string(r > 1 ? "," : "") + (const char*)g->GetValueRowCol(r, col);
  return s;
}

TEST_F(SortTest, KeyTypesStableOrderAndUndo) {
  UserLanguageScope english(quilex::EnglishUSLocale());  // texts sort as English lists them
  struct Case {
    std::vector<const char*> values;
    int type;
    BOOL descending;
    const char* expected;
  };
  const Case cases[] = {
      {{"10", "9", "-3"}, CGXSortInfo::autodetect, FALSE, "-3,9,10"},
      {{"10", "9", "-3"}, CGXSortInfo::autodetect, TRUE, "10,9,-3"},
      {{"10", "1-2", "9"}, CGXSortInfo::autodetect, FALSE, "1-2,10,9"},
      {{"5", " -5", "1"}, CGXSortInfo::autodetect, FALSE, " -5,1,5"},
      {{"1E3", "20", "3"}, CGXSortInfo::autodetect, FALSE, "1E3,20,3"},
      {{"3", "", "-1"}, CGXSortInfo::autodetect, FALSE, "-1,,3"},
      {{"b", "A", "a", "B"}, CGXSortInfo::alphanumeric, FALSE, "A,a,b,B"},
  };
  for (const Case& c : cases) {
    LoggingGridWnd* g = MakeGrid(DWORD(c.values.size()), 2);
    for (DWORD r = 1; r <= c.values.size(); ++r) {
      g->SetValueRange(CGXCellRange(r, 1), c.values[r - 1], 0, 0);
      CString tag;
      tag.Format("r%u", r);
      g->SetValueRange(CGXCellRange(r, 2), tag, 0, 0);
    }
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    keys[0].sortType = c.type;
    keys[0].bDescending = c.descending;
    std::string before = Column(g, 1);
    ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
    EXPECT_EQ(Column(g, 1), c.expected);
    ASSERT_TRUE(g->Undo());
    EXPECT_EQ(Column(g, 1), before);
    std::string tags;
    for (DWORD r = 1; r <= c.values.size(); ++r) tags += (r > 1 ? ",r" : "r") + std::to_string(r);
    EXPECT_EQ(Column(g, 2), tags) << "the rows move whole and come back whole";
    TearDown();
    SetUp();
  }
}

// Numbers typed in the user's notation sort by their values, and so do
// stored numbers (a formula sheet's, one stored through a number format),
// whose value texts keep C notation, in every language.
TEST_F(SortTest, NumbersSortByTheirValuesInTheUsersNotation) {
  const struct {
    const char* language;
    quilex::LocaleTable table;
    std::vector<const char*> typed;
    const char* sorted;
  } cases[] = {
      {"English", quilex::EnglishUSLocale(), {"10", "9", "1.5", "-3", "2.25"}, "-3,1.5,2.25,9,10"},
      {"German", quilex::GermanTestLocale(), {"10", "9", "1,5", "-3", "2,25"}, "-3,1,5,2,25,9,10"},
      {"French", FrenchTestLocale(), {"10", "9", "1,5", "-3", "2,25"}, "-3,1,5,2,25,9,10"},
  };
  const double numbers[] = {10, 1234.5, -1.25, 2.5, 9.75};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    UserLanguageScope language(c.table);
    LoggingGridWnd* g = MakeGrid(DWORD(c.typed.size()), 3);
    for (DWORD r = 1; r <= c.typed.size(); ++r) g->SetValueRange(CGXCellRange(r, 1), c.typed[r - 1], 0, 0);
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
    EXPECT_EQ(Column(g, 1), c.sorted) << "typed texts";
    // numbers stored as numbers: through a number format, and on a sheet
    for (bool sheet : {false, true}) {
      LoggingGridWnd* n = MakeGrid(5, 2);
      if (sheet) {
        n->GetParam()->SetData(new CGXFormulaSheet, TRUE);
        n->SetRowCount(5, 0);
        n->SetColCount(2, 0);
      }
      for (DWORD r = 1; r <= 5; ++r) {
        CGXStyle number;
        number.SetValue(GXNumberText(numbers[r - 1]).c_str()).SetValueType(CGXStyle::valueNumber);
        if (!sheet) number.SetFormat(2).SetPlaces(2);
        n->SetStyleRange(CGXCellRange(r, 1), &number);
      }
      ASSERT_TRUE(n->SortRows(CGXCellRange().SetTable(), keys));
      std::string order;
      for (DWORD r = 1; r <= 5; ++r) {
        CString v = n->GetValueRowCol(r, 1);
        order += std::string(r > 1 ? "," : "") + (const char*)v;
      }
      EXPECT_EQ(order, "-1.25,2.5,9.75,10,1234.5") << (sheet ? "a formula sheet" : "a number format");
    }
    TearDown();
    SetUp();
  }
}

// Texts sort by the user's locale: letters with accents beside their base
// letters, not after "Z", and with case ignored "äpfel" and "Äpfel" are
// equal (their rows keep their order) - in the "C" locale as in a German one.
TEST_F(SortTest, TextsSortByTheLocaleInEveryAlphabet) {
  for (const quilex::LocaleTable* table : {&quilex::EnglishUSLocale(), &quilex::GermanTestLocale()}) {
    SCOPED_TRACE(table->Get(LOCALE_SLANGUAGE));
    quilex::LocaleScope scope(*table);
    const std::vector<const char*> values = {"Zebra",
                                             "\xC3\xA4pfel",
                                             "\xC3\xA9"
                                             "clair",
                                             "Eber",
                                             "\xC3\x84pfel",
                                             "Birne"};
    LoggingGridWnd* g = MakeGrid(DWORD(values.size()), 2);
    for (DWORD r = 1; r <= values.size(); ++r) g->SetValueRange(CGXCellRange(r, 1), values[r - 1], 0, 0);
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    keys[0].sortType = CGXSortInfo::alphanumeric;
    ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
    EXPECT_EQ(Column(g, 1),
              "\xC3\xA4pfel,\xC3\x84pfel,Birne,Eber,\xC3\xA9"
              "clair,Zebra");
    TearDown();
    SetUp();
  }
}

// A sort of rows first moves the current cell to the top row; a sort of
// columns moves it one column left.
TEST_F(SortTest, TheCurrentCellMovesBeforeTheSort) {
  for (BOOL rows : {TRUE, FALSE}) {
    LoggingGridWnd* g = MakeGrid(5, 5);
    for (DWORD i = 1; i <= 5; ++i) {
      CString v;
      v.Format("%u", 6 - i);
      g->SetValueRange(rows ? CGXCellRange(i, 1) : CGXCellRange(1, i), v, 0, 0);
    }
    ASSERT_TRUE(g->SetCurrentCell(4, 3));
    CGXSortInfoArray keys;
    keys.SetSize(1);
    keys[0].nRC = 1;
    ASSERT_TRUE(rows ? g->SortRows(CGXCellRange().SetTable(), keys) : g->SortCols(CGXCellRange().SetTable(), keys));
    DWORD r = 0, c = 0;
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(std::make_pair(r, c), rows ? std::make_pair(1u, 3u) : std::make_pair(4u, 2u))
        << (rows ? "rows" : "columns");
    EXPECT_STREQ(g->GetValueRowCol(1, 1), "1");
    TearDown();
    SetUp();
  }
}

TEST_F(SortTest, TheDataMovesThroughTheApplicationsSortMoveAndUndoMovesItBack) {
  LoggingGridWnd* g = MakeGrid(3, 2);
  const char* v[] = {"b", "c", "a"};
  for (DWORD r = 1; r <= 3; ++r) {
    g->SetValueRange(CGXCellRange(r, 1), v[r - 1], 0, 0);
    g->SetStyleRange(CGXCellRange(r, 2), CGXStyle().SetValue(v[r - 1]).SetInteriorColor(RGB(0, 0, 80 * r)));
  }
  g->GetParam()->EmptyUndoList();
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::alphanumeric;
  // without the implementation the data cannot move: nothing changes and
  // nothing is recorded
  GXDropAppImp(GXGetDataImps().pSortMoveDataImp);
  EXPECT_FALSE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(Column(g, 1), "b,c,a");
  EXPECT_FALSE(g->Undo());
  // enabling sorting brings it back
  g->EnableSorting();
  ASSERT_NE(GXGetDataImps().pSortMoveDataImp, nullptr);
  ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(Column(g, 1), "a,b,c");
  EXPECT_EQ(Column(g, 2), "a,b,c") << "the whole row moves";
  EXPECT_EQ(g->LookupStyleRowCol(1, 2).GetInterior().GetColor(), RGB(0, 0, 240)) << "with its stored style";
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Column(g, 1), "b,c,a");
  EXPECT_EQ(g->LookupStyleRowCol(1, 2).GetInterior().GetColor(), RGB(0, 0, 80));
  ASSERT_TRUE(g->Redo());
  EXPECT_EQ(Column(g, 2), "a,b,c");
}

// After the data moved under it, the sort implementation's update reloads
// the current cell's control from the moved data (rows and columns alike);
// a grid without sorting leaves it as it was.
TEST_F(SortTest, TheUpdateAfterMovedDataReloadsTheCurrentCell) {
  LoggingGridWnd* g = MakeGrid(3, 3);
  for (DWORD r = 1; r <= 3; ++r)
    for (DWORD c = 1; c <= 3; ++c) g->SetValueRange(CGXCellRange(r, c), std::to_string(r * 10 + c).c_str(), 0, 0);
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  auto shown = [&] {
    CString text;
    g->GetCurrentCellControl()->GetCurrentText(text);
    return std::string(text);
  };
  ASSERT_EQ(shown(), "11");
  CDWordArray order;
  order.Add(2);
  order.Add(0);
  order.Add(1);
  ASSERT_TRUE(g->StoreMoveDataRows(CGXCellRange().SetRows(1, 3), order));
  CGXAbstractGridSortImp* imp = g->m_pSortImp;
  ASSERT_NE(imp, nullptr);
  g->m_pSortImp = nullptr;
  g->UpdateMoveDataRows(CGXCellRange().SetRows(1, 3), GX_INVALIDATE, FALSE);
  EXPECT_EQ(shown(), "11") << "no sorting: the core's update does nothing";
  g->m_pSortImp = imp;
  imp->UpdateMoveDataRows(g, CGXCellRange().SetRows(1, 3), GX_INVALIDATE, TRUE);
  EXPECT_EQ(shown(), "31") << "the row now at 1";
  ASSERT_TRUE(g->StoreMoveDataCols(CGXCellRange().SetCols(1, 3), order));
  imp->UpdateMoveDataCols(g, CGXCellRange().SetCols(1, 3), GX_INVALIDATE, TRUE);
  EXPECT_EQ(shown(), "33") << "the column now at 1";
}

TEST_F(SortTest, HeaderDoubleClickSortsUpThenDownAndOneRowIsNotSorted) {
  LoggingGridWnd* g = MakeGrid(3, 2);
  const char* v[] = {"2", "3", "1"};
  for (DWORD r = 1; r <= 3; ++r) g->SetValueRange(CGXCellRange(r, 1), v[r - 1], 0, 0);
  CRect h = g->CalcCellRect(0, 1);
  // a double click ends with its release, as the mouse sends it
  auto doubleClick = [&] {
    g->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(h.CenterPoint().x, h.CenterPoint().y));
    g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(h.CenterPoint().x, h.CenterPoint().y));
  };
  doubleClick();
  EXPECT_EQ(Column(g, 1), "2,3,1") << "not allowed by default";
  g->GetParam()->m_bSortRowsByColHeader = TRUE;
  doubleClick();
  EXPECT_EQ(Column(g, 1), "1,2,3");
  doubleClick();
  EXPECT_EQ(Column(g, 1), "3,2,1");
  g->SetRowCount(1);
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  EXPECT_FALSE(g->SortRows(CGXCellRange().SetTable(), keys));
}

}  // namespace

namespace {

// A cell that sorts by the number its word names.
class NumberWordCell : public CGXEditControl {
 public:
  explicit NumberWordCell(CGXGridCore* g) : CGXEditControl(g, 50001) {}
  BOOL GetSortKey(DWORD, DWORD, const CGXSortInfo*, const CGXStyle& style, CString& key) override {
    static const char* words[] = {"zero", "one", "two", "three", "four"};
    key = style.GetValue();
    for (int i = 0; i < 5; ++i)
      if (key == words[i]) key.Format("%d", i);
    return TRUE;
  }
};

TEST_F(SortTest, SortingTakesEachCellsKeyFromItsControl) {
  LoggingGridWnd* g = MakeGrid(4, 2);
  g->RegisterControl(50001, new NumberWordCell(g));
  const char* values[] = {"three", "one", "four", "two"};
  for (DWORD r = 1; r <= 4; ++r) {
    g->SetStyleRange(CGXCellRange(r, 1), CGXStyle().SetControlId(50001).SetValue(values[r - 1]));
    g->SetValueRange(CGXCellRange(r, 2), values[r - 1]);
  }
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::autodetect;
  ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
  std::string order;
  for (DWORD r = 1; r <= 4; ++r) order += std::string(g->GetValueRowCol(r, 1)) + " ";
  EXPECT_EQ(order, "one two three four ") << "by the cells' keys, as numbers";
  // a plain column sorts by its texts
  keys[0].nRC = 2;
  ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
  order.clear();
  for (DWORD r = 1; r <= 4; ++r) order += std::string(g->GetValueRowCol(r, 2)) + " ";
  EXPECT_EQ(order, "four one three two ");
}

}  // namespace

namespace {

// A grid that watches the sort's steps and may rework the sorted items.
class SortStepsGrid : public LoggingGridWnd {
 public:
  std::vector<DWORD> keyed;
  std::function<void(CGXSortKeyItems&)> rework;
  BOOL GetSortKeysRows(DWORD nRow, CGXSortInfoArray& keys, CString* pTexts) override {
    keyed.push_back(nRow);
    return LoggingGridWnd::GetSortKeysRows(nRow, keys, pTexts);
  }
  void SortKeyArray(CGXSortKeyItems& items) override {
    LoggingGridWnd::SortKeyArray(items);
    if (rework) rework(items);
  }
};

TEST_F(SortTest, TheSortsStepsCanBeReworkedButNotLoseRows) {
  auto* g = static_cast<SortStepsGrid*>(GridTest::MakeGrid(3, 1, 640, 480, new SortStepsGrid));
  const char* values[] = {"c", "a", "b"};
  for (DWORD r = 1; r <= 3; ++r) g->SetValueRange(CGXCellRange(r, 1), values[r - 1], 0, 0);
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::alphanumeric;
  g->rework = [](CGXSortKeyItems& items) { std::reverse(items.order.begin(), items.order.end()); };
  ASSERT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(g->keyed, (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(Column(g, 1), "c,b,a");
  // an order that repeats a row would lose another: nothing moves
  g->rework = [](CGXSortKeyItems& items) { items.order[0] = items.order[1]; };
  EXPECT_FALSE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(Column(g, 1), "c,b,a");
}

}  // namespace
