// The grid's message handlers: the hit operations of the three buttons,
// presses that cancel, focus and activation, the kept DC and repainting what
// a recalculation changed, and sizing that paints only the uncovered strips.
#include "fixture.h"

#include <grid/gxfeatures.h>

#include <grid/gxformulasheet.h>
#include <grid/gxmsg.h>
#include <grid/gxnumfmt.h>
#include <grid/gxplugin.h>
#include <grid/gxtabwnd.h>
#include <platform/clock.h>
#include <platform/framework.h>
#include <platform/locale.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using GridMessagesTest = GridTest;

// Records every hit operation and click hook; a press can be refused.
class HitGrid : public CGXGridWnd {
 public:
  struct Hit {
    char button;
    DWORD row, col;
    WORD state;
  };
  std::vector<Hit> hits;
  std::vector<std::string> clicks;
  BOOL refusePress = FALSE;
  BOOL OnLButtonHitRowCol(DWORD r, DWORD c, DWORD dr, DWORD dc, CPoint pt, UINT f, WORD state) override {
    hits.push_back({'L', r, c, state});
    if (refusePress && (state & 0x04)) return FALSE;
    return CGXGridWnd::OnLButtonHitRowCol(r, c, dr, dc, pt, f, state);
  }
  BOOL OnRButtonHitRowCol(DWORD r, DWORD c, DWORD dr, DWORD dc, CPoint pt, UINT f, WORD state) override {
    hits.push_back({'R', r, c, state});
    return CGXGridWnd::OnRButtonHitRowCol(r, c, dr, dc, pt, f, state);
  }
  BOOL OnMButtonHitRowCol(DWORD r, DWORD c, DWORD dr, DWORD dc, CPoint pt, UINT f, WORD state) override {
    hits.push_back({'M', r, c, state});
    return CGXGridWnd::OnMButtonHitRowCol(r, c, dr, dc, pt, f, state);
  }
  BOOL OnRButtonClickedRowCol(DWORD r, DWORD c, UINT, CPoint) override {
    clicks.push_back("R" + std::to_string(r) + "," + std::to_string(c));
    return TRUE;
  }
  BOOL OnMButtonClickedRowCol(DWORD r, DWORD c, UINT, CPoint) override {
    clicks.push_back("M" + std::to_string(r) + "," + std::to_string(c));
    return TRUE;
  }
};

CPoint ScreenPoint(CWnd* w, CPoint p) {
  w->ClientToScreen(&p);
  return p;
}

TEST_F(GridMessagesTest, ButtonsReportPressMoveAndReleaseWithTheirHitStates) {
  auto* g = static_cast<HitGrid*>(MakeGrid(20, 6, 640, 480, new HitGrid));
  g->SetFocus();
  CPoint a = ScreenPoint(g, g->CalcCellRect(2, 2).CenterPoint());
  CPoint b = ScreenPoint(g, g->CalcCellRect(4, 3).CenterPoint());
  quilex::offscreen::ButtonDown(a.x, a.y);
  quilex::offscreen::MoveMouse(b.x, b.y);
  quilex::offscreen::MoveMouse(a.x, a.y);
  quilex::offscreen::ButtonUp(a.x, a.y);
  ASSERT_EQ(g->hits.size(), 4u);
  // press over the press cell, moves (away, back over the press cell), release
  struct {
    DWORD row, col;
    WORD bits;
  } want[] = {{2, 2, 0x0045}, {4, 3, 0x0009}, {2, 2, 0x0049}, {2, 2, 0x0051}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g->hits[i].button, 'L');
    EXPECT_EQ(g->hits[i].row, want[i].row) << i;
    EXPECT_EQ(g->hits[i].col, want[i].col) << i;
    EXPECT_EQ(g->hits[i].state & 0x007D, want[i].bits) << i;
  }
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // the right and middle buttons make the pressed cell current; a release
  // over it is their click
  const struct {
    quilex::offscreen::Button button;
    const char* click;
    DWORD row;
  } others[] = {{quilex::offscreen::Button::Right, "R5,4", 5}, {quilex::offscreen::Button::Middle, "M6,4", 6}};
  for (const auto& o : others) {
    CPoint p = ScreenPoint(g, g->CalcCellRect(o.row, 4).CenterPoint());
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Click(p.x, p.y, o.button);
    DWORD r = 0, c = 0;
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, o.row);
    EXPECT_EQ(c, 4u);
    ASSERT_FALSE(g->clicks.empty());
    EXPECT_EQ(g->clicks.back(), o.click);
  }
  // a right release away from the press cell is no click
  size_t clicks = g->clicks.size();
  CPoint p = ScreenPoint(g, g->CalcCellRect(7, 1).CenterPoint());
  quilex::offscreen::ButtonDown(p.x, p.y, quilex::offscreen::Button::Right);
  quilex::offscreen::ButtonUp(b.x, b.y, quilex::offscreen::Button::Right);
  EXPECT_EQ(g->clicks.size(), clicks);
}

TEST_F(GridMessagesTest, PressesThatCancelCaptureNothing) {
  auto* g = static_cast<HitGrid*>(MakeGrid(20, 6, 640, 480, new HitGrid));
  g->SetFocus();
  CPoint cell = g->CalcCellRect(3, 3).CenterPoint();
  // a left press with the right button held cancels instead of selecting
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(cell.x, cell.y));
  EXPECT_TRUE(g->hits.empty());
  EXPECT_FALSE(g->IsMouseTracking());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // a press the hit operation refuses captures nothing and tracks nothing
  g->refusePress = TRUE;
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
  ASSERT_EQ(g->hits.size(), 1u);
  EXPECT_FALSE(g->IsMouseTracking());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // before initialisation the grid leaves the messages to the window
  HitGrid fresh;
  EXPECT_FALSE(fresh.OnGridLButtonDown(MK_LBUTTON, cell));
  EXPECT_FALSE(fresh.OnGridMouseMove(0, cell));
  EXPECT_FALSE(fresh.OnGridRButtonDown(MK_RBUTTON, cell));
}

TEST_F(GridMessagesTest, LosingTheFocusToAnotherWindowStoresTheEditButNotToTheCellsOwnWindow) {
  CGXGridWnd* g = MakeGrid(20, 5);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(2, 2));
  g->SendMessage(WM_CHAR, '7', 1);
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c && c->IsActive());
  // the cell's own editor (a child of the grid) taking the focus changes nothing
  CWnd child;
  child.Create(AfxRegisterWndClass(0), "child", WS_CHILD, CRect(0, 0, 10, 10), g, 7);
  g->SendMessage(WM_KILLFOCUS, (WPARAM)child.m_hWnd);
  EXPECT_TRUE(c->IsActive());
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "");
  EXPECT_TRUE(g->IsGridActive());
  // another window taking it: the typed text is stored and editing ends
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  g->SendMessage(WM_KILLFOCUS, (WPARAM)other.m_hWnd);
  EXPECT_FALSE(c->IsActive());
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "7");
  EXPECT_FALSE(g->IsGridActive());
  g->SendMessage(WM_SETFOCUS, (WPARAM)other.m_hWnd);
  EXPECT_TRUE(g->IsGridActive());
  other.DestroyWindow();
  // the dialog code and the read-only colours of the current cell
  EXPECT_EQ(g->SendMessage(WM_GETDLGCODE) & 0x83, 0x83);
  g->SetStyleRange(CGXCellRange(2, 2), CGXStyle().SetTextColor(RGB(200, 0, 0)).SetInteriorColor(RGB(0, 0, 90)));
  CClientDC dc(g);
  HBRUSH brush = g->OnGridCtlColor(&dc, &child, CTLCOLOR_EDIT);
  EXPECT_NE(brush, nullptr);
  EXPECT_EQ(dc.GetTextColor() & 0xFFFFFF, RGB(200, 0, 0));
  EXPECT_EQ(dc.GetBkColor() & 0xFFFFFF, RGB(0, 0, 90));
  child.DestroyWindow();
}

// A press into the cell being edited leaves the focus with its editor; a
// press of any button from elsewhere brings the focus to the grid.
TEST_F(GridMessagesTest, APressTakesTheFocusUnlessTheGridOrItsEditorHasIt) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(2, 2, GX_UPDATENOW | GX_ACTIVATECELL));
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_TRUE(c && c->IsActive());
  CWnd* editor = CWnd::GetFocus();
  ASSERT_TRUE(editor && editor != g && g->IsChild(editor));
  const CPoint cell = g->CalcCellRect(2, 2).CenterPoint();
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
  g->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.x, cell.y));
  EXPECT_EQ(CWnd::GetFocus(), editor);
  EXPECT_TRUE(c->IsActive());
  // (button down, its release)
  const struct {
    UINT down, up;
    WPARAM keys;
  } presses[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                 {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
                 {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON}};
  const CPoint other = g->CalcCellRect(5, 4).CenterPoint();
  for (const auto& p : presses) {
    m_frame->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), m_frame.get());
    g->SendMessage(p.down, p.keys, MAKELPARAM(other.x, other.y));
    g->SendMessage(p.up, 0, MAKELPARAM(other.x, other.y));
    CWnd* f = CWnd::GetFocus();
    EXPECT_TRUE(f == g || g->IsChild(f)) << p.down;
  }
}

// The dialog code is the window's default code with the keys the grid wants.
TEST_F(GridMessagesTest, TheDialogCodeAddsTheGridsKeysToTheDefault) {
  class AllKeysGrid : public CGXGridWnd {
   public:
    LRESULT DefWindowProc(UINT m, WPARAM w, LPARAM l) override {
      return m == WM_GETDLGCODE ? DLGC_WANTALLKEYS : CGXGridWnd::DefWindowProc(m, w, l);
    }
  };
  CGXGridWnd* g = MakeGrid(5, 5, 400, 300, new AllKeysGrid);
  EXPECT_EQ(g->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS));
}

// A changed setting reads the locale's separators again only when the
// library uses them; then a current cell that is not being edited is let
// go.
TEST_F(GridMessagesTest, AChangedSettingRereadsTheSeparatorsOnlyWhenTheLibraryUsesThem) {
  CGXGridWnd* g = MakeGrid(10, 5, 400, 300);
  GX_NUMBER_SEPARATORS users;  // the user writes English
  {
    quilex::LocaleScope english(quilex::EnglishUSLocale());
    GXReadNumberSeparators();
    users = GXNumberSeparators();
  }
  ASSERT_STREQ(users.decimal, ".");
  {
    quilex::LocaleScope german(quilex::GermanTestLocale());
    // (use-locale flag, the cell is edited, decimal separator after, a current cell after)
    const struct {
      BOOL useLocale, edit;
      const char* decimal;
      bool current;
    } cases[] = {{FALSE, FALSE, ".", true}, {TRUE, TRUE, ",", true}, {TRUE, FALSE, ",", false}};
    for (const auto& c : cases) {
      GXNumberSeparators() = users;
      GXGetAppData()->m_bUseLocaleSeparators = c.useLocale;
      ASSERT_TRUE(g->SetCurrentCell(2, 2, GX_UPDATENOW | (c.edit ? UINT(GX_ACTIVATECELL) : 0u)));
      CGXControl* ctl = g->GetCurrentCellControl();
      ASSERT_TRUE(ctl);
      ASSERT_EQ(!!ctl->IsActive(), c.edit);
      g->SendMessage(WM_SETTINGCHANGE, 0, (LPARAM) "intl");
      EXPECT_STREQ(GXNumberSeparators().decimal, c.decimal) << c.useLocale << c.edit;
      EXPECT_EQ(!!g->GetCurrentCell(nullptr, nullptr), c.current) << c.useLocale << c.edit;
      g->ResetCurrentCell(FALSE);
    }
  }
  GXGetAppData()->m_bUseLocaleSeparators = FALSE;
  GXReadNumberSeparators();
}

// Counts the cells drawn.
class CountingGrid : public CGXGridWnd {
 public:
  std::vector<std::pair<DWORD, DWORD>> drawn;
  void DrawCellWithControl(CDC* pDC, CGXControl* c, const CRect& r, DWORD row, DWORD col, const CGXStyle& s) override {
    drawn.emplace_back(row, col);
    CGXGridWnd::DrawCellWithControl(pDC, c, r, row, col, s);
  }
};

TEST_F(GridMessagesTest, RefreshViewsPaintsOnlyTheChangedCellsAndClearsTheirMarks) {
  auto* g = static_cast<CountingGrid*>(MakeGrid(30, 8, 640, 480, new CountingGrid));
  auto* data = new MarkingData;
  data->SetRowCount(30);
  data->SetColCount(8);
  g->GetParam()->SetData(data, TRUE);
  g->UpdateWindow();
  data->SetUpdateFlag(3, 5, TRUE);
  data->SetUpdateFlag(9, 2, TRUE);
  g->drawn.clear();
  EXPECT_TRUE(g->RefreshViews());
  // rows 3 and 9 from their first changed cell to the right edge, nothing else
  ASSERT_FALSE(g->drawn.empty());
  for (auto [r, c] : g->drawn) {
    EXPECT_TRUE((r == 3 && c >= 5) || (r == 9 && c >= 2)) << r << "," << c;
  }
  EXPECT_TRUE(data->changed.empty());
  EXPECT_FALSE(g->IsChangedCellsOnly());
  // an empty grid paints nothing
  g->SetRowCount(0);
  EXPECT_FALSE(g->RefreshViews());
  // the kept DC holds the standard font and is let go
  g->SetRowCount(5);
  CDC* dc = g->GetGridDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(g->GetGridDC(), dc);
  g->FreeObjectCache();
  EXPECT_NE(g->GetGridDC(), nullptr);
  g->ReleaseGridDC();
}

TEST_F(GridMessagesTest, WideningARestoredWindowPaintsOnlyTheUncoveredStrip) {
  CFrameWnd* frame = new CFrameWnd;
  frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 500));
  auto* g = new CountingGrid;
  g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, 1);
  g->Initialize();
  g->SetRowCount(100, 0);
  g->SetColCount(20, 0);
  g->UpdateWindow();
  g->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));  // remembered size
  g->UpdateWindow();
  DWORD oldLastCol = g->GetLastVisibleCol();
  g->drawn.clear();
  g->MoveWindow(0, 0, 600, 300);
  g->UpdateWindow();
  ASSERT_FALSE(g->drawn.empty());
  for (auto [r, c] : g->drawn) EXPECT_GE(c, oldLastCol - 1) << r << "," << c;
  // without the optimised resize everything is painted
  g->GetParam()->m_bOptimizedResize = FALSE;
  g->drawn.clear();
  g->MoveWindow(0, 0, 620, 300);
  g->UpdateWindow();
  BOOL sawFirst = FALSE;
  for (auto [r, c] : g->drawn) sawFirst |= c == 1;
  EXPECT_TRUE(sawFirst);
  g->DestroyWindow();
  delete g;
  frame->DestroyWindow();
}

// The origin mark is its bitmap with the cells showing through around it.
TEST_F(GridMessagesTest, TheOriginMarkShowsTheCellsAroundIt) {
  CGXGridWnd* g = MakeGrid(100, 20, 640, 480);
  g->SetStyleRange(CGXCellRange(1, 1, 40, 12), CGXStyle().SetInteriorColor(RGB(200, 230, 255)));
  g->AttachWheelPlugin();
  auto* pan = static_cast<CGXIntelliMousePlugin*>(g->GetWheelPlugin());
  quilex::offscreen::Pump();
  CPoint press = ScreenPoint(g, CPoint(300, 200));
  ::SetCursorPos(press.x, press.y);
  const CPoint origin(285, 185);
  std::vector<COLORREF> before;
  {
    CClientDC dc(g);
    for (int i = 0; i < 30; ++i) before.push_back(dc.GetPixel(origin.x + i, origin.y + i) & 0xFFFFFF);
  }
  g->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(300, 200));
  ASSERT_TRUE(pan->IsPanning());
  ASSERT_EQ(pan->GetOrigin(), origin);
  quilex::offscreen::Pump();
  ASSERT_TRUE(quilex::offscreen::WritePng(m_frame->m_hWnd, OutPath("panning_origin.png")));
  CClientDC dc(pan->GetOriginWnd());
  // the 24-pixel mark sits 3 pixels in: the corners are the cells'
  for (int i : {0, 1, 2, 27, 28, 29}) EXPECT_EQ(dc.GetPixel(i, i) & 0xFFFFFF, before[i]) << i;
  // the tip of the upper arrow, the ring on the diagonal
  EXPECT_EQ(dc.GetPixel(3 + 11, 3 + 1) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(3 + 11, 3 + 2) & 0xFFFFFF, RGB(0, 0, 0));
  g->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(300, 200));
  EXPECT_FALSE(pan->IsPanning());
}

TEST_F(GridMessagesTest, PanningScrollsByTheDistanceFromTheOriginOnTheTimer) {
  quilex::VirtualClockScope clock;
  CGXGridWnd* g = MakeGrid(10000, 50, 640, 480);
  g->AttachWheelPlugin();
  auto* pan = static_cast<CGXIntelliMousePlugin*>(g->GetWheelPlugin());
  ASSERT_NE(pan, nullptr);
  CPoint press = ScreenPoint(g, CPoint(300, 200));
  ::SetCursorPos(press.x, press.y);
  // a press with Shift is the grid's own
  g->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, MAKELPARAM(300, 200));
  EXPECT_FALSE(pan->IsPanning());
  g->SendMessage(WM_MBUTTONUP, 0, MAKELPARAM(300, 200));
  g->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(300, 200));
  ASSERT_TRUE(pan->IsPanning());
  EXPECT_EQ(CWnd::GetCapture(), g);
  ASSERT_NE(pan->GetOriginWnd(), nullptr);
  EXPECT_TRUE(pan->GetOriginWnd()->IsWindowVisible());
  CPoint origin = pan->GetOrigin();
  EXPECT_EQ(origin, CPoint(285, 185));
  auto pointerAt = [&](int dx, int dy) {
    CPoint p = ScreenPoint(g, CPoint(origin.x + dx, origin.y + dy));
    ::SetCursorPos(p.x, p.y);
  };
  auto tick = [&](int ms) {
    quilex::AdvanceVirtualClock(ms);
    g->SendMessage(WM_TIMER, GX_TIMER_PANNING);
  };
  // (distance below the origin, rows per step, step interval in ms)
  const struct {
    int d;
    DWORD rows;
    int interval;
  } cases[] = {{5, 0, 0}, {8, 1, 600}, {60, 11, 24}};
  for (const auto& c : cases) {
    pointerAt(0, c.d);
    DWORD top = g->GetTopRow();
    tick(700);  // the first tick after a long pause steps at once
    EXPECT_EQ(g->GetTopRow() - top, c.rows) << c.d;
    if (c.rows == 0) {
      EXPECT_EQ(pan->GetDirection(), -1);
      continue;
    }
    EXPECT_EQ(pan->GetDirection(), 3);
    top = g->GetTopRow();
    tick(c.interval);  // not more than the interval: no step yet
    EXPECT_EQ(g->GetTopRow(), top) << c.d;
    tick(1);
    EXPECT_EQ(g->GetTopRow() - top, c.rows) << c.d;
  }
  // sideways and up
  pointerAt(-30, 2);
  DWORD left = g->GetLeftCol();
  g->SetLeftCol(10);
  left = g->GetLeftCol();
  tick(700);
  EXPECT_EQ(pan->GetDirection(), 2);
  EXPECT_EQ(left - g->GetLeftCol(), 1u);
  // a release after the pointer left the dead zone ends panning
  g->SendMessage(WM_MBUTTONUP, 0, 0);
  EXPECT_FALSE(pan->IsPanning());
  EXPECT_EQ(pan->GetOriginWnd(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  // a long press that stays in the dead zone pans on until the next click
  pointerAt(0, 0);
  g->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, 0);
  ASSERT_TRUE(pan->IsPanning());
  quilex::AdvanceVirtualClock(500);
  g->SendMessage(WM_MBUTTONUP, 0, 0);
  EXPECT_TRUE(pan->IsPanning());
  g->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  EXPECT_FALSE(pan->IsPanning());
  EXPECT_FALSE(g->IsMouseTracking()) << "the click that ends panning does nothing else";
}

}  // namespace

namespace {

// A parent window that counts the wheel messages it receives.
class WheelCountingParent : public CWnd {
 public:
  int wheels = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEWHEEL) ++wheels;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(GridMessagesTest, AWheelNotchIsTheGridsAndNeverReachesTheParent) {
  WheelCountingParent parent;
  ASSERT_TRUE(
      parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
  auto* g = new CGXGridWnd;
  ASSERT_TRUE(g->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 640, 480), &parent, 1));
  g->Initialize();
  g->SetRowCount(100, 0);
  g->SetColCount(5, 0);
  g->AttachWheelPlugin();
  g->UpdateWindow();
  // (delta, result, top row after)
  const struct {
    short delta;
    LRESULT result;
    DWORD top;
  } cases[] = {{-120, 1, 4}, {-10, 0, 4}, {120, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)c.delta), MAKELPARAM(100, 100)), c.result) << c.delta;
    EXPECT_EQ(g->GetTopRow(), c.top) << c.delta;
    EXPECT_EQ(parent.wheels, 0) << c.delta;
  }
  g->DestroyWindow();
  delete g;
  parent.DestroyWindow();
}

// In a workbook the sheet's bars are the tab window's: Shift and the wheel
// scroll the columns there as in a grid with bars of its own.
TEST_F(GridMessagesTest, ShiftAndTheWheelScrollASheetsColumns) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "book", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
  CGXTabWnd tabs;
  ASSERT_TRUE(tabs.Create(&top, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 5));
  tabs.MoveWindow(0, 0, 500, 400);
  auto sheet = std::make_unique<CGXGridWnd>();
  CGXGridWnd* g = sheet.get();
  ASSERT_TRUE(g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &tabs, 101));
  tabs.InsertSheet(g, "S1");
  g->Initialize();
  g->SetRowCount(500, 0);
  g->SetColCount(60, 0);
  g->UpdateScrollbars(TRUE, FALSE);
  g->AttachWheelPlugin();
  CScrollBar* horz = g->GetScrollBarCtrl(SB_HORZ);
  ASSERT_TRUE(horz && horz->IsWindowEnabled());
  ASSERT_FALSE(g->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  // (keys, top row and left column after one notch down)
  const struct {
    WORD keys;
    DWORD top, left;
  } cases[] = {{MK_SHIFT, 1, 4}, {0, 4, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(g->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(c.keys, (WORD)(short)-120), MAKELPARAM(100, 100)), 1);
    EXPECT_EQ(g->GetTopRow(), c.top) << c.keys;
    EXPECT_EQ(g->GetLeftCol(), c.left) << c.keys;
  }
  tabs.DestroyWindow();
  top.DestroyWindow();
}

// The border switch (or style bit 0x200) frames the grid window in 3-D on
// its parent from two pixels out at the top and left, three at the right
// and bottom: a flat ring in the face colour, then a sunken edge.
TEST_F(GridMessagesTest, TheBorderSwitchFramesTheWindowOnItsParent) {
  CGXGridWnd* g = MakeGrid(10, 4, 400, 300);
  g->MoveWindow(20, 20, 180, 100);
  CClientDC parent(m_frame.get());
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF, shadow = ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF,
                 light = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF, none = RGB(1, 2, 3);
  // (point, colour with the border)
  const struct {
    int x, y;
    COLORREF c;
  } cases[] = {{100, 18, face},   {18, 60, face},   {202, 60, face},  {100, 122, face},
               {100, 19, shadow}, {19, 60, shadow}, {201, 60, light}, {100, 121, light}};
  for (BOOL border : {FALSE, TRUE}) {
    parent.FillSolidRect(0, 0, 400, 300, none);
    g->m_bDisplayBorder = border;
    g->SendMessage(WM_NCPAINT, 1);
    for (const auto& c : cases)
      EXPECT_EQ(parent.GetPixel(c.x, c.y) & 0xFFFFFF, border ? c.c : none) << c.x << "," << c.y << " " << border;
  }
}

TEST_F(GridMessagesTest, AWindowMadeFromTheClassNameIsAGridAndGoesWithIt) {
  CWnd parent;
  ASSERT_TRUE(
      parent.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  HWND h = ::CreateWindowEx(0, "CGXGridWnd", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, parent.m_hWnd, (HMENU)7,
                            AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(h, nullptr);
  auto* g = dynamic_cast<CGXGridWnd*>(CWnd::FromHandlePermanent(h));
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->IsAutoDelete());
  g->OnInitialUpdate();
  g->SetRowCount(20, 0);
  g->SetColCount(3, 0);
  g->SetValueRange(CGXCellRange(1, 1), "made by name");
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "made by name");
  ::UpdateWindow(h);
  EXPECT_EQ(g->SendMessage(WM_GETDLGCODE), LRESULT(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS));
  // a grid the program made keeps its object
  CGXGridWnd own;
  ASSERT_TRUE(own.Create(WS_CHILD, CRect(0, 0, 50, 50), &parent, 8));
  EXPECT_FALSE(own.IsAutoDelete());
  own.DestroyWindow();
  // closing the window deletes the object (the leak check would tell)
  ::DestroyWindow(h);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  parent.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(GridMessagesTest, TheFindDialogClosesWithItsGrid) {
  CGXGridWnd* g = MakeGrid(10, 3);
  g->SetValueRange(CGXCellRange(2, 2), "needle");
  g->OnShowFindReplaceDialog(TRUE);
  CFindReplaceDialog* dlg = GXGetFindReplaceState().Dialog();
  ASSERT_NE(dlg, nullptr);
  HWND h = dlg->m_hWnd;
  ASSERT_TRUE(::IsWindow(h));
  DropGrid();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(GXGetFindReplaceState().Dialog(), nullptr);
}

// Activation: the find dialog follows the grid the user works in (and never
// keeps a grid that is gone), and a grid whose cells are active as soon as
// they are current shows its current cell active again when it comes back.
TEST_F(GridMessagesTest, ActivationTakesTheFindDialogAlongAndActivatesTheCurrentCell) {
  CGXGridWnd* g = MakeGrid(10, 3, 300, 200);
  g->SetValueRange(CGXCellRange(2, 2), "needle");
  g->OnShowFindReplaceDialog(TRUE);
  ASSERT_EQ(GXGetFindReplaceState().m_pGrid, g);
  auto second = std::make_unique<CGXGridWnd>();
  second->Create(WS_CHILD | WS_VISIBLE, CRect(300, 0, 600, 200), m_frame.get(), 2);
  second->Initialize();
  second->SetRowCount(5, 0);
  second->SetColCount(5, 0);
  second->SendMessage(WM_SETFOCUS, (WPARAM)g->m_hWnd);
  EXPECT_EQ(GXGetFindReplaceState().m_pGrid, second.get());
  second->DestroyWindow();
  second.reset();
  EXPECT_EQ(GXGetFindReplaceState().m_pGrid, nullptr);
  g->SendMessage(WM_SETFOCUS, 0);
  EXPECT_EQ(GXGetFindReplaceState().m_pGrid, g);

  g->GetParam()->SetActivateCellFlags(GX_ACTIVATE_AT_INIT);
  ASSERT_TRUE(g->SetCurrentCell(3, 2));
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_NE(c, nullptr);
  c->SetActive(TRUE);
  CWnd other;
  other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  g->SendMessage(WM_KILLFOCUS, (WPARAM)other.m_hWnd);
  EXPECT_FALSE(c->IsActive());
  g->SendMessage(WM_SETFOCUS, (WPARAM)other.m_hWnd);
  EXPECT_TRUE(c->IsActive());
  // without the setting the cell comes back inactive
  g->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  g->SendMessage(WM_KILLFOCUS, (WPARAM)other.m_hWnd);
  g->SendMessage(WM_SETFOCUS, (WPARAM)other.m_hWnd);
  EXPECT_FALSE(c->IsActive());
  other.DestroyWindow();
}

// The lines of a wheel notch come from a running wheel driver when there is
// one (its window answers the registered message), else from the system.
LRESULT CALLBACK WheelDriverProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == ::RegisterWindowMessage("MSH_SCROLL_LINES_MSG")) return 7;
  return ::DefWindowProc(h, msg, w, l);
}

TEST_F(GridMessagesTest, AWheelDriversWindowSaysHowManyLinesANotchScrolls) {
  const int system = GetMouseWheelScrollLines(TRUE);
  WNDCLASS wc{};
  wc.lpfnWndProc = &WheelDriverProc;
  wc.lpszClassName = "MouseZ";
  ::RegisterClass(&wc);
  HWND driver =
      ::CreateWindowEx(0, "MouseZ", "Magellan MSWHEEL", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(GetMouseWheelScrollLines(TRUE), 7);
  EXPECT_EQ(GetMouseWheelScrollLines(), 7) << "kept until asked to refresh";
  ::DestroyWindow(driver);
  EXPECT_EQ(GetMouseWheelScrollLines(), 7);
  EXPECT_EQ(GetMouseWheelScrollLines(TRUE), system);
}

}  // namespace
