// Keys, the wheel, clicks and header-border drags reaching a grid window
// through the window system.
#include "fixture.h"

#include <grid/gxfeatures.h>
#include <platform/msgbox.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using GridInputTest = GridTest;

DWORD CurrentRow(CGXGridCore* g) {
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  return r;
}

TEST_F(GridInputTest, ArrowAndPageKeysMoveTheCurrentCellAndTheTopRow) {
  CGXGridWnd* g = MakeGrid(1000000, 10, 800, 600);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  for (int i = 0; i < 3; ++i) g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(CurrentRow(g), 4u);
  DWORD last = g->GetLastVisibleRow();
  g->SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(g->GetTopRow(), last);  // a page: the last visible row becomes the top row
  EXPECT_GT(CurrentRow(g), last);
  g->SendMessage(WM_KEYDOWN, VK_PRIOR, 1);
  EXPECT_EQ(g->GetTopRow(), 1u);
  // Ctrl+End and Ctrl+Home
  quilex::user::SetKeyDown(VK_CONTROL, true);
  g->SendMessage(WM_KEYDOWN, VK_END, 1);
  quilex::user::SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(CurrentRow(g), 1000000u);
  EXPECT_EQ(g->GetTopRow(), g->CalcLastPageTopRow());
  // a repeat count of 65535 walks up that far, once
  g->SendMessage(WM_KEYDOWN, VK_UP, MAKELPARAM(65535, 0));
  EXPECT_EQ(CurrentRow(g), 1000000u - 65535);
  EXPECT_TRUE(g->CalcCellRect(CurrentRow(g), 1).top >= 0);
}

// The largest grid there is, the current cell in a column hidden after it
// was entered: up, down, page and end keys find no cell in that column, at
// once, and the current cell stays.
TEST_F(GridInputTest, KeysInAHiddenColumnOfTheLargestGridFindNoCellAtOnce) {
  CGXGridWnd* g = MakeGrid(2147483646u, 5, 400, 300);
  ASSERT_EQ(g->GetRowCount(), 2147483646u);
  auto* hide = new TestHideImp;
  g->m_pHideCellsImp = hide;
  g->AddImplementation(hide);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(10, 2));
  hide->cols.insert(2);
  for (int direction : {GX_DOWN, GX_UP, GX_PGDOWN, GX_PGUP, GX_BOTTOM, GX_TOP}) {
    hide->isRowHiddenCalls = 0;
    EXPECT_FALSE(g->MoveCurrentCell(direction)) << direction;
    EXPECT_EQ(CurrentRow(g), 10u) << direction;
    EXPECT_LT(hide->isRowHiddenCalls, 10000) << direction;
  }
}

TEST_F(GridInputTest, WheelScrollsByLinesAndExtremesStayBounded) {
  CGXGridWnd* g = MakeGrid(100000, 10);
  g->SetFocus();
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
  EXPECT_EQ(g->GetTopRow(), 1u) << "without the wheel plug-in the grid does not scroll";
  g->AttachWheelPlugin();
  CPoint center(100, 100);
  m_grid->ClientToScreen(&center);
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), MAKELPARAM(center.x, center.y));
  EXPECT_EQ(g->GetTopRow(), 4u);
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)120), MAKELPARAM(center.x, center.y));
  EXPECT_EQ(g->GetTopRow(), 1u);
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-32768), MAKELPARAM(center.x, center.y));
  EXPECT_EQ(g->GetTopRow(), 1u + 273 * 3);
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), MAKELPARAM(center.x, center.y));
  // a touchpad's small steps scroll rounded: 3 lines x 20/120 is 1 row
  g->SetTopRow(1, 0);
  for (const auto& c : {std::pair<short, DWORD>{-20, 2}, {-30, 3}, {-60, 5}, {-19, 5}, {20, 4}, {19, 4}}) {
    g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)c.first), MAKELPARAM(center.x, center.y));
    EXPECT_EQ(g->GetTopRow(), c.second) << c.first;
  }
  // Ctrl+wheel zooms in steps of 10 within its bounds
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)(short)-120), 0);
  EXPECT_EQ(g->GetZoom(), 110);
  g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)(short)120), 0);
  EXPECT_EQ(g->GetZoom(), 100);
}

TEST_F(GridInputTest, DraggingAHeaderBorderWidensTheColumnOnce) {
  CGXGridWnd* g = MakeGrid(20, 10);
  auto* resize = new TestResizeImp;
  g->m_pUserResizeImp = resize;
  g->AddImplementation(resize);
  int border = g->GetColWidth(0) + g->GetColWidth(1) + g->GetColWidth(2);  // right edge of column 2
  int before = g->GetColWidth(2);
  CPoint p(border, 5);
  m_grid->ClientToScreen(&p);
  using quilex::offscreen::Event;
  // while it is dragged, the grid tells a column width (2) and which
  int mode = 0;
  DWORD rowCol = 0;
  Event look{Event::Run};
  look.run = [&] { EXPECT_TRUE(g->IsTracking(&mode, &rowCol)); };
  quilex::offscreen::Play({{Event::Move, p.x, p.y},
                           {Event::Down, p.x, p.y},
                           {Event::Move, p.x + 20, p.y},
                           look,
                           {Event::Move, p.x + 40, p.y},
                           {Event::Up, p.x + 40, p.y}});
  EXPECT_EQ(std::make_pair(mode, rowCol), std::make_pair(2, 2u));
  EXPECT_FALSE(g->IsTracking(&mode, &rowCol));
  EXPECT_EQ(resize->starts, 1);
  EXPECT_EQ(resize->ends, 1);
  EXPECT_GE(resize->moves, 1);
  EXPECT_EQ(g->GetColWidth(2), before + 40);
  EXPECT_FALSE(g->IsMouseTracking());
}

TEST_F(GridInputTest, TypingEditsTheCurrentCellAndEnterStoresIt) {
  CGXGridWnd* g = MakeGrid(20, 5);
  g->SetFocus();
  CRect cell = g->CalcCellRect(3, 2);
  CPoint p = cell.CenterPoint();
  m_grid->ClientToScreen(&p);
  quilex::offscreen::Click(p.x, p.y);
  DWORD r = 0, c = 0;
  ASSERT_TRUE(g->GetCurrentCell(r, c));
  EXPECT_EQ(r, 3u);
  EXPECT_EQ(c, 2u);
  quilex::offscreen::Type("42");
  CGXControl* ctl = g->GetCurrentCellControl();
  ASSERT_NE(ctl, nullptr);
  EXPECT_TRUE(ctl->IsActive());
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "42");
  // Esc drops an edit that was not stored
  quilex::offscreen::Type("x");
  quilex::offscreen::Press(VK_ESCAPE);
  g->GetCurrentCell(r, c);
  EXPECT_STREQ(g->GetValueRowCol(r, c), "");
}

TEST_F(GridInputTest, PrivateMessagesWithAnyArgumentsAreSafe) {
  CGXGridWnd* g = MakeGrid(10, 5);
  for (WPARAM w : {WPARAM(0), WPARAM(1), WPARAM(2), WPARAM(3), WPARAM(4), WPARAM(0xFFFFFFFF)})
    for (LPARAM l : {LPARAM(0), LPARAM(-1), LPARAM(0x7FFFFFFF)}) {
      g->SendMessage(GXM_NAVIGATE, w, l);
      g->SendMessage(GXM_CHECKCURRENTCELL, w, l);
      g->SendMessage(GXM_SIZELOCK, w, l);
      g->SendMessage(GXM_GETPARAMFLAG, w, l);
    }
  DWORD r = 0, c = 0;
  ASSERT_TRUE(g->GetCurrentCell(r, c));
  EXPECT_LE(r, 10u);
  EXPECT_EQ(g->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS));
}

}  // namespace

namespace {

TEST_F(GridInputTest, DraggingBelowTheGridScrollsOnTheTimerUntilRelease) {
  CGXGridWnd* g = MakeGrid(1000, 5, 400, 300);
  CRect cell = g->CalcCellRect(3, 2);
  CPoint down = cell.CenterPoint(), below(cell.CenterPoint().x, 350);
  m_grid->ClientToScreen(&down);
  m_grid->ClientToScreen(&below);
  using quilex::offscreen::Event;
  // the frame is 300 high: the pointer leaves it below, three timer steps
  // run while it stays there
  quilex::offscreen::Play({{Event::Move, down.x, down.y},
                           {Event::Down, down.x, down.y},
                           {Event::Move, below.x, below.y},
                           {Event::Run, 0, 0, quilex::offscreen::Button::Left, 0,
                            [g] {
                              for (int i = 0; i < 3; ++i) g->SendMessage(WM_TIMER, GX_TIMER_AUTOSCROLL);
                            }},
                           {Event::Up, below.x, below.y}});
  // the first step is made at once (the pace of the later ones is the
  // virtual-clock tests' below)
  EXPECT_GE(g->GetTopRow(), 2u);
  DWORD top = g->GetTopRow();
  g->SendMessage(WM_TIMER, GX_TIMER_AUTOSCROLL);  // after the release: nothing
  EXPECT_EQ(g->GetTopRow(), top);
}

}  // namespace

namespace {

TEST_F(GridInputTest, NavigationAndTheCellCheckAnswerTheCellsAndTheSheetTabs) {
  CGXGridWnd* g = MakeGrid(10, 5);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(5, 3));
  // (type, value, row, column after)
  const struct {
    WPARAM type;
    LPARAM value;
    DWORD row, col;
  } cases[] = {{1, 0, 4, 3}, {2, 0, 5, 3}, {0, 0, 1, 3}, {3, 0, 10, 3}, {4, 6, 6, 1}, {4, 99, 10, 1}};
  for (const auto& c : cases) {
    g->SendMessage(GXM_NAVIGATE, c.type, c.value);
    DWORD r = 0, col = 0;
    ASSERT_TRUE(g->GetCurrentCell(r, col));
    EXPECT_EQ(r, c.row) << c.type << "," << c.value;
    EXPECT_EQ(col, c.col) << c.type << "," << c.value;
  }
  EXPECT_EQ(g->OnNavigate(7, 0), 3);
  // a typed text that fails its validation refuses the check, once with its
  // warning; an entering sheet (skip) is not checked; nothing is stored
  quilex::dialogs::MessageBoxAnswerer user;
  CGXStyle ranged;
  ranged.SetUserAttribute(GX_IDS_UA_VALID_MIN, "10").SetUserAttribute(GX_IDS_UA_VALID_MAX, "20");
  ranged.SetUserAttribute(GX_IDS_UA_VALID_MSG, "Enter 10 to 20");
  g->SetStyleRange(CGXCellRange(2, 2), &ranged);
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  g->SendMessage(WM_CHAR, '5', 1);
  g->UpdateWindow();
  EXPECT_EQ(g->SendMessage(GXM_CHECKCURRENTCELL, 1), 0);
  EXPECT_EQ(user.Count(), 0u);
  EXPECT_EQ(g->SendMessage(GXM_CHECKCURRENTCELL, 0), 1);
  EXPECT_EQ(user.Count(), 1u);
  g->GetCurrentCellControl()->SetCurrentText("15");
  EXPECT_EQ(g->SendMessage(GXM_CHECKCURRENTCELL, 0), 0);
  EXPECT_EQ(user.Count(), 1u);
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "") << "a check stores nothing";
  EXPECT_TRUE(g->GetCurrentCellControl()->IsActive());
}

TEST_F(GridInputTest, AWarningBoxTakingTheFocusIsNoLossOfTheGridsFocus) {
  CGXGridWnd* g = MakeGrid(10, 5);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  g->SendMessage(WM_CHAR, 'x', 1);
  g->UpdateWindow();
  HWND editor = ::GetFocus();
  ASSERT_NE(editor, g->m_hWnd) << "the cell's editor has the focus";
  ASSERT_TRUE(g->IsGridActive());
  CWnd box;
  ASSERT_TRUE(box.CreateEx(0, AfxRegisterWndClass(0), "box", WS_POPUP, 300, 300, 80, 40, nullptr, nullptr));
  BOOL activeDuring = FALSE;
  auto previous = quilex::dialogs::SetMessageBoxHook([&](const quilex::dialogs::MessageBoxCall&) {
    box.ShowWindow(SW_SHOW);
    box.SetFocus();  // the box takes the focus while it is shown
    activeDuring = g->IsGridActive();
    return IDOK;
  });
  g->SetWarningText("Enter a number");
  g->DisplayWarningText();
  quilex::dialogs::SetMessageBoxHook(previous);
  EXPECT_TRUE(activeDuring);
  EXPECT_TRUE(g->IsGridActive());
  EXPECT_TRUE(g->GetCurrentCellControl()->IsActive()) << "the cell still edits";
  EXPECT_EQ(::GetFocus(), editor) << "the focus goes back";
  box.DestroyWindow();
}

}  // namespace

namespace {

// Records the current cells told to other views.
class RecordingHintImp : public CGXGridUpdateHintImp {
 public:
  std::vector<UINT> sent;
  void HintSetCurrentCell(CGXGridCore*, DWORD, DWORD, UINT flags) override { sent.push_back(flags); }
};

BOOL FocusInGrid(CWnd* g) {
  HWND f = ::GetFocus();
  return f && (f == g->m_hWnd || ::IsChild(g->m_hWnd, f));
}

TEST_F(GridInputTest, EachFlagOfSetCurrentCellDoesItsPartAndNoMore) {
  const struct {
    UINT flags;
    bool scrolls, active, focus, hint, keepsSelection;
  } cases[] = {
      {0, false, false, true, true, false},
      {GX_SCROLLINVIEW | GX_UPDATENOW, true, false, true, true, false},
      {GX_ACTIVATECELL, false, true, true, true, false},
      {GX_NOSETFOCUS, false, false, false, true, false},
      {GX_NOHINT, false, false, true, false, false},
      {GX_KEEPSELECTION, false, false, true, true, true},
      {GX_SCROLLINVIEW | GX_ACTIVATECELL | GX_NOSETFOCUS | GX_NOHINT | GX_KEEPSELECTION, true, true, false, false,
       true},
  };
  CWnd other;
  ASSERT_TRUE(
      other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 400, 0, 80, 40, nullptr, nullptr));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    CGXGridWnd* g = MakeGrid(40, 12, 300, 200);
    RecordingHintImp hints;
    CGXAbstractGridUpdateHintImp* oldHints = g->m_pUpdateHintImp;
    g->m_pUpdateHintImp = &hints;
    g->m_bHintFlag = TRUE;
    g->GetParam()->m_bSyncCurrentCell = TRUE;
    g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
    ASSERT_TRUE(g->SetCurrentCell(1, 1, GX_NOHINT));
    g->SelectRange(CGXCellRange(1, 1, 2, 2), TRUE, TRUE);
    other.SetFocus();
    ASSERT_FALSE(FocusInGrid(g));
    const DWORD top = g->GetTopRow();

    ASSERT_TRUE(g->SetCurrentCell(30, 10, c.flags));
    EXPECT_TRUE(g->IsCurrentCell(30, 10));
    EXPECT_EQ(g->GetTopRow() != top, c.scrolls);
    EXPECT_EQ(g->GetCurrentCellControl()->IsActive() != FALSE, c.active);
    EXPECT_EQ(FocusInGrid(g) != FALSE, c.focus);
    ASSERT_EQ(hints.sent.size(), c.hint ? 1u : 0u);
    if (c.hint) {
      // the other views neither scroll, take the focus, tell further views
      // nor change the selection
      EXPECT_EQ(hints.sent[0] & GX_SCROLLINVIEW, 0u);
      EXPECT_EQ(hints.sent[0] & 0xE0u, GX_NOSETFOCUS | GX_NOHINT | GX_KEEPSELECTION);
    }
    EXPECT_EQ(g->IsSelected(1, 1) != FALSE, c.keepsSelection);
    EXPECT_EQ(g->IsSelected(30, 10) != FALSE, !c.keepsSelection) << "the spreadsheet-style cell is the selection";
    g->m_pUpdateHintImp = oldHints;
    DropGrid();
  }
  other.DestroyWindow();
}

TEST_F(GridInputTest, ASpreadsheetStyleCurrentCellTakesOverTheSelectionOnlyWhenItLeavesIt) {
  CGXGridWnd* g = MakeGrid(20, 8);
  g->GetParam()->m_bExcelLikeCurrentCell = TRUE;
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  g->SelectRange(CGXCellRange(1, 1, 3, 3), TRUE, TRUE);
  g->SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_TRUE(g->IsCurrentCell(2, 1));
  EXPECT_TRUE(g->IsSelected(3, 3)) << "a move inside the selection keeps it";
  g->SendMessage(WM_KEYDOWN, VK_DOWN, MAKELPARAM(3, 0));
  EXPECT_TRUE(g->IsCurrentCell(5, 1));
  EXPECT_FALSE(g->IsSelected(3, 3));
  EXPECT_TRUE(g->IsSelected(5, 1));
  // a move that extends the selection leaves it to the caller
  ASSERT_TRUE(g->MoveCurrentCell(GX_RIGHT, 1, FALSE));
  EXPECT_TRUE(g->IsSelected(5, 1));
  EXPECT_FALSE(g->IsSelected(5, 2));
}

}  // namespace

namespace {

// Up (left) from the top row (left column) of a scrolled grid with frozen
// rows (columns) goes to the row above, scrolled into view, or, without
// scrolling through the frozen rows, to the last frozen row.
TEST_F(GridInputTest, UpFromTheTopRowScrollsThroughTheFrozenRowsOrJumpsToThem) {
  CGXGridWnd* g = MakeGrid(200, 60);
  g->SetFrozenRows(2, 0, 0);
  g->SetFrozenCols(2, 0, 0);
  DWORD r = 0, c = 0;
  for (BOOL through : {TRUE, FALSE}) {
    g->GetParam()->m_bScrollLikeExcel = through;
    g->SetTopRow(40, 0);
    g->SetLeftCol(30, 0);
    ASSERT_TRUE(g->SetCurrentCell(40, 30, 0));
    ASSERT_TRUE(g->MoveCurrentCell(GX_UP, 1));
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, through ? 39u : 2u) << through;
    EXPECT_EQ(g->GetTopRow(), through ? 39u : 40u) << through;
    ASSERT_TRUE(g->SetCurrentCell(41, 30, 0));
    ASSERT_TRUE(g->MoveCurrentCell(GX_LEFT, 1));
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(c, through ? 29u : 2u) << through;
    EXPECT_EQ(g->GetLeftCol(), through ? 29u : 30u) << through;
    // below the top row it is one row up either way
    ASSERT_TRUE(g->SetCurrentCell(45, 31, 0));
    ASSERT_TRUE(g->MoveCurrentCell(GX_UP, 1));
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, 44u);
  }
}

// A key for a current cell whose control was let go binds the control to
// the cell again before the control sees the key.
TEST_F(GridInputTest, AKeyBindsTheCurrentCellsControlAgain) {
  CGXGridWnd* g = MakeGrid(10, 6);
  ASSERT_TRUE(g->SetCurrentCell(3, 2, 0));
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_NE(c, nullptr);
  c->Reset();
  ASSERT_FALSE(c->IsInitAt(3, 2));
  g->ProcessKeys(g, WM_KEYDOWN, VK_SHIFT, 1, 0);
  EXPECT_TRUE(c->IsInitAt(3, 2));
}

TEST_F(GridInputTest, KeyMovesEnterACoveredBlockFromEveryCellOfItsEdge) {
  CGXGridWnd* g = MakeGrid(10, 6);
  ASSERT_TRUE(g->SetCoveredCellsRowCol(2, 2, 3, 4, 0));
  g->SetStyleRange(CGXCellRange(6, 3), CGXStyle().SetEnabled(FALSE));
  // (start, key, current cell after)
  const struct {
    DWORD row, col;
    int dir;
    DWORD toRow, toCol;
  } cases[] = {
      {1, 3, GX_DOWN, 2, 2}, {1, 4, GX_DOWN, 2, 2},  {4, 3, GX_UP, 2, 2},
      {2, 5, GX_LEFT, 2, 2}, {3, 5, GX_LEFT, 2, 2},  {3, 1, GX_RIGHT, 2, 2},
      {2, 2, GX_DOWN, 4, 2}, {2, 2, GX_RIGHT, 2, 5}, {5, 3, GX_DOWN, 7, 3},  // a disabled cell is passed over
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(g->SetCurrentCell(c.row, c.col, 0));
    EXPECT_TRUE(g->MoveCurrentCell(c.dir, 1)) << c.row << "," << c.col << " " << c.dir;
    DWORD r = 0, col = 0;
    ASSERT_TRUE(g->GetCurrentCell(r, col));
    EXPECT_EQ(r, c.toRow) << c.row << "," << c.col << " " << c.dir;
    EXPECT_EQ(col, c.toCol) << c.row << "," << c.col << " " << c.dir;
  }
}

}  // namespace

namespace {

class GridAutoScrollTest : public GridTest {
 protected:
  CGXGridWnd* g = nullptr;
  void SetUp() override {
    GridTest::SetUp();
    g = MakeGrid(1000, 30, 400, 300);
    g->SetFocus();
  }
  // the pointer at a client point of the grid
  void PointerAt(CPoint p) {
    g->ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
  }
  void Press(DWORD row, DWORD col) {
    CPoint p = g->CalcCellRect(row, col).CenterPoint();
    PointerAt(p);
    g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  }
  void DragTo(CPoint p) {
    PointerAt(p);
    g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y));
  }
  // one timer tick of 10 ms
  void Tick() {
    quilex::AdvanceVirtualClock(10);
    g->SendMessage(WM_TIMER, GX_TIMER_AUTOSCROLL);
  }
};

TEST_F(GridAutoScrollTest, TheSelectionFollowsTheRowsScrolledIntoViewAndTheStepsSpeedUp) {
  quilex::VirtualClockScope clock;
  Press(3, 2);
  DragTo(CPoint(g->CalcCellRect(3, 2).CenterPoint().x, 350));  // 50 pixels below the window
  ASSERT_TRUE(g->IsAutoScrolling());
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_GT(g->GetTopRow(), 1u);
  // the selection reaches the last row shown, before the release
  DWORD last = g->GetLastVisibleRow();
  EXPECT_TRUE(g->IsSelected(last - 1, 2)) << last;
  // the pointer staying as far away, the steps come faster and grow
  DWORD before = 0, step = 0;
  for (int i = 0; i < 300; ++i) {
    before = g->GetTopRow();
    Tick();
    step = std::max(step, g->GetTopRow() - before);
  }
  EXPECT_GT(step, 1u) << "rows per step";
  EXPECT_LE(step, 8u);
  last = g->GetLastVisibleRow();
  EXPECT_TRUE(g->IsSelected(last - 1, 2));
  // the release ends it and keeps the selection
  CPoint up(g->CalcCellRect(3, 2).CenterPoint().x, 350);
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  EXPECT_FALSE(g->IsAutoScrolling());
  EXPECT_TRUE(g->IsSelected(3, 2));
  EXPECT_TRUE(g->IsSelected(last - 1, 2));
}

TEST_F(GridAutoScrollTest, DraggingOverTheHeaderRowScrollsUpAndLosingTheFocusStops) {
  quilex::VirtualClockScope clock;
  g->SetTopRow(50, 0);
  Press(55, 2);
  CRect header = g->CalcCellRect(0, 2);
  DragTo(header.CenterPoint());  // inside the window, over the column header
  ASSERT_TRUE(g->IsAutoScrolling());
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_LT(g->GetTopRow(), 50u);
  EXPECT_TRUE(g->IsSelected(g->GetTopRow(), 2));
  // another window takes the focus: no more steps
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 500, 0, 50, 50, nullptr, nullptr);
  other.SetFocus();
  EXPECT_FALSE(g->IsAutoScrolling());
  DWORD top = g->GetTopRow();
  Tick();
  EXPECT_EQ(g->GetTopRow(), top);
  other.DestroyWindow();
}

TEST_F(GridAutoScrollTest, EscWhileDraggingDropsTheSelectionBeingMadeButNotAFinishedOne) {
  Press(3, 2);
  DragTo(g->CalcCellRect(6, 4).CenterPoint());
  ASSERT_TRUE(g->IsSelected(5, 3));
  ASSERT_EQ(::GetCapture(), g->m_hWnd);
  // other keys are taken and do nothing in the middle of the drag
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  EXPECT_TRUE(g->ProcessKeys(g, WM_KEYDOWN, VK_DOWN, 1, 0));
  EXPECT_TRUE(g->ProcessKeys(g, WM_SYSKEYDOWN, VK_MENU, 1, 0));
  EXPECT_EQ(CurrentRow(g), r);
  EXPECT_EQ(::GetCapture(), g->m_hWnd);
  g->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_NE(::GetCapture(), g->m_hWnd);
  EXPECT_FALSE(g->IsSelected(5, 3));
  EXPECT_EQ(g->GetParam()->m_SelRects.GetCount(), 0);
  // a selection made and released stays through a later cancel
  Press(3, 2);
  DragTo(g->CalcCellRect(6, 4).CenterPoint());
  CPoint up = g->CalcCellRect(6, 4).CenterPoint();
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  g->SendMessage(WM_CANCELMODE);
  EXPECT_TRUE(g->IsSelected(5, 3));
}

}  // namespace

namespace {

// A program's grid that takes over the end of a resize and watches the
// current cell move.
class HookGrid : public CGXGridWnd {
 public:
  std::vector<std::pair<DWORD, DWORD>> changes;
  int ends = 0;
  void OnEndTrackingResize(DWORD nRow, DWORD nCol, int nMode, CSize& size) override {
    ++ends;
    CGXGridWnd::OnEndTrackingResize(nRow, nCol, nMode, size);
  }
  void OnCurrentCellChanged(DWORD nRow, DWORD nCol) override { changes.push_back({nRow, nCol}); }
};

TEST_F(GridInputTest, AProgramsGridOverridesTheResizeEndAndHearsOfNewCurrentCells) {
  auto* g = static_cast<HookGrid*>(MakeGrid(20, 10, 640, 480, new HookGrid));
  int border = g->GetColWidth(0) + g->GetColWidth(1) + g->GetColWidth(2);
  const int before = g->GetColWidth(2);
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(border, 5));
  g->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(border + 30, 5));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(border + 30, 5));
  EXPECT_EQ(g->ends, 1);
  EXPECT_EQ(g->GetColWidth(2), before + 30) << "the override passed the end on to the resizing feature";
  g->changes.clear();
  g->SetCurrentCell(3, 3);
  g->SetCurrentCell(3, 3);  // the same cell again is no change
  g->MoveCurrentCell(GX_DOWN);
  EXPECT_EQ(g->changes, (std::vector<std::pair<DWORD, DWORD>>{{3, 3}, {4, 3}}));
}

}  // namespace

namespace {

// A program's grid that may refuse to give up an edit and counts the edits
// given up.
class CancelGrid : public CGXGridWnd {
 public:
  BOOL refuse = FALSE;
  int canceled = 0;
  BOOL OnCancelEditing(DWORD, DWORD) override { return !refuse; }
  void OnCanceledEditing(DWORD, DWORD) override { ++canceled; }
};

// Reloading the current cell without storing it asks the cell first: a
// refusal keeps the typed text and is reported; an agreement throws the edit
// away, tells the grid and loads the control the cell's style now names.
TEST_F(GridInputTest, ReloadingTheCurrentCellAsksWhetherTheEditMayGo) {
  auto* g = new CancelGrid;
  MakeGrid(20, 5, 640, 480, g);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  g->SendMessage(WM_CHAR, '7', 1);
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c && c->IsActive());
  g->refuse = TRUE;
  EXPECT_FALSE(g->TransferCurrentCell(FALSE));
  EXPECT_TRUE(c->IsActive());
  CString text;
  c->GetCurrentText(text);
  EXPECT_STREQ(text, "7");
  EXPECT_EQ(g->canceled, 0);
  g->refuse = FALSE;
  EXPECT_TRUE(g->TransferCurrentCell(FALSE));
  EXPECT_FALSE(c->IsActive());
  c->GetCurrentText(text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(g->canceled, 1);
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "");
  // the cell turned into a static cell behind the grid's back
  CGXStyle statics;
  statics.SetControlId(GX_IDS_CTRL_STATIC);
  g->GetParam()->GetData()->StoreStyleRowCol(3, 2, &statics, 0, 0);
  EXPECT_TRUE(g->TransferCurrentCell(FALSE));
  ASSERT_NE(g->GetCurrentCellControl(), nullptr);
  EXPECT_TRUE(g->GetCurrentCellControl()->IsKindOf(RUNTIME_CLASS(CGXStatic)));
  EXPECT_FALSE(c->IsInit());
}

}  // namespace

namespace {

// An edit cell that notes the scroll messages it is told of.
class ScrollWatchEdit : public CGXEditControl {
 public:
  using CGXEditControl::CGXEditControl;
  std::vector<UINT> told;
  void OnGridScroll(const MSG* pMsg) override {
    told.push_back(pMsg->message);
    CGXEditControl::OnGridScroll(pMsg);
  }
};

class TipGrid : public CGXGridWnd {
 public:
  int tipsRemoved = 0;
  void ExtensionA10(int a, int b, int c, int d) override {
    // the arguments the program is told: (0, 0, 1, 0)
    if (a == 0 && b == 0 && c == 1 && d == 0) ++tipsRemoved;
  }
};

// Bringing the current cell into view tells its control first, for each
// direction that scrolls (an open list closes, a cell across the frozen
// part stores); every scroll lets a program take down its tips.
TEST_F(GridInputTest, ScrollingACellIntoViewTellsItsControlAndTheProgram) {
  auto* g = new TipGrid;
  MakeGrid(200, 60, 400, 300, g);
  constexpr WORD kWatch = 31002;
  auto* watch = new ScrollWatchEdit(g, kWatch);
  g->RegisterControl(kWatch, watch);
  g->SetStyleRange(CGXCellRange().SetTable(), CGXStyle().SetControlId(kWatch), 0);
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  watch->told.clear();
  // already in view: nothing
  EXPECT_FALSE(g->ScrollCellInView(2, 2));
  EXPECT_TRUE(watch->told.empty());
  int removed = g->tipsRemoved;
  EXPECT_TRUE(g->ScrollCellInView(120, 2));
  EXPECT_EQ(watch->told, std::vector<UINT>{WM_VSCROLL});
  EXPECT_GT(g->tipsRemoved, removed);
  watch->told.clear();
  EXPECT_TRUE(g->ScrollCellInView(5, 50));
  EXPECT_EQ(watch->told, (std::vector<UINT>{WM_VSCROLL, WM_HSCROLL}));
}

}  // namespace

namespace {

// A current cell beyond the counts (rows taken away through the data object,
// as another view of the same grid does) is no current cell; its position
// stays to seed the next move.
TEST_F(GridInputTest, ACurrentCellTheRowsLeftBehindIsNoCurrentCell) {
  CGXGridWnd* g = MakeGrid(20, 5);
  ASSERT_TRUE(g->SetCurrentCell(12, 3));
  g->GetParam()->GetData()->SetRowCount(8);
  DWORD r = 0, c = 0;
  EXPECT_FALSE(g->GetCurrentCell(r, c));
  EXPECT_EQ(r, 12u);
  EXPECT_EQ(c, 3u);
  EXPECT_FALSE(g->GetCurrentCell(nullptr, nullptr));
  g->GetParam()->GetData()->SetRowCount(20);
  EXPECT_FALSE(g->GetCurrentCell(r, c)) << "it stays gone";
  ASSERT_TRUE(g->SetCurrentCell(4, 3));
  EXPECT_TRUE(g->GetCurrentCell(r, c));
}

}  // namespace
