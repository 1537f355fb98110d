// The list-box relatives: check list boxes, drag lists, horizontal
// scrolling and tab stops.
#include "fixture.h"

#include <platform/combobox.h>

#include <algorithm>
#include <string>
#include <vector>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

// A parent window object that notes the commands it gets.
class LogParent : public CWnd {
 public:
  // Holds the high word of each command's WPARAM, which for a control is its notification code, in
  // the order the commands came. Nothing clears it within a test; each test gets its own fixture
  // object and so an empty list.
  std::vector<int> codes;
  // Notes the code first and then hands the command on, so the base class's own handling still
  // runs.
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    codes.push_back(HIWORD(w));
    return CWnd::OnCommand(w, l);
  }
};

class ListFamilyTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "QxListParent";
    wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
    RegisterClass(&wc);
    // A fatal assertion in SetUp keeps the test body from running without a parent window.
    ASSERT_TRUE(parent_.CreateEx(0, "QxListParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, host_, nullptr));
  }
  void TearDown() override {
    // TearDown runs even when SetUp's assertion failed, hence the handle check. The window goes
    // before its class, since a class with live windows can't be unregistered, and before the base
    // class clears up the host it sits in.
    if (parent_.m_hWnd) parent_.DestroyWindow();
    UnregisterClass("QxListParent", nullptr);
    ControlsTest::TearDown();
  }
  // Screen point at (dx, middle) of item i.
  static POINT ItemPoint(HWND lb, int i, int dx) {
    // The list gives the rectangle in its own client coordinates; the mouse functions used here
    // take screen points, so it is converted before use.
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
    POINT p{r.left + dx, (r.top + r.bottom) / 2};
    ClientToScreen(lb, &p);
    return p;
  }
  static void ClickAt(POINT p) {
    // Keeps this press from pairing with an earlier one as a double click, which matters where a
    // test clicks the same point again.
    off::ForgetLastClick();
    off::Click(p.x, p.y);
  }
  LogParent parent_;
};

TEST_F(ListFamilyTest, CheckListBoxKeepsChecksWithTheirItems) {
  CCheckListBox clb;
  ASSERT_TRUE(
      clb.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, CRect(10, 10, 150, 120), &parent_, 7));
  EXPECT_GE(clb.GetItemHeight(0), clb.CalcMinimumItemHeight());
  for (const char* s : {"alpha", "beta", "gamma", "delta"}) clb.AddString(s);
  clb.SetCheck(1, 1);
  clb.InsertString(0, "zero");  // the check moves with "beta"
  // "alpha" has slid from 0 to 1 and was never checked; "beta" has slid from 1 to 2 with its
  // check.
  EXPECT_EQ(clb.GetCheck(1), 0);
  EXPECT_EQ(clb.GetCheck(2), 1);
  clb.SetCheck(0, 2);  // no third state in a two-state list
  EXPECT_EQ(clb.GetCheck(0), 0);
  // A click on an item's box changes it and tells the parent; on its text only selects.
  ClickAt(ItemPoint(clb.m_hWnd, 1, 5));
  EXPECT_EQ(clb.GetCheck(1), 1);
  EXPECT_EQ(clb.GetCurSel(), 1);
  // The list also sends selection codes because of LBS_NOTIFY, so this code is counted instead of
  // comparing the whole log. One means that the SetCheck calls above told the parent nothing.
  EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), CLBN_CHKCHANGE), 1);
  // 60 pixels in is past the box, over the text; the 5 used above is on the box.
  ClickAt(ItemPoint(clb.m_hWnd, 2, 60));
  EXPECT_EQ(clb.GetCheck(2), 1);
  EXPECT_EQ(clb.GetCurSel(), 2);
  // Space changes the selected item's box; a disabled item keeps its check.
  off::Press(VK_SPACE);
  // Space acts on item 2 because the click just before selected it; its check goes from 1 to 0.
  EXPECT_EQ(clb.GetCheck(2), 0);
  clb.Enable(3, FALSE);
  EXPECT_FALSE(clb.IsEnabled(3));
  ClickAt(ItemPoint(clb.m_hWnd, 3, 5));
  // The item was unchecked before the click, so a 0 here shows that the click on its box did
  // nothing.
  EXPECT_EQ(clb.GetCheck(3), 0);
  // Three states cycle.
  clb.SetCheckStyle(BS_AUTO3STATE);
  std::vector<int> seen;
  for (int k = 0; k < 3; ++k) {
    // Item 4 starts unchecked, so three clicks give checked (1), third state (2) and unchecked (0)
    // again.
    ClickAt(ItemPoint(clb.m_hWnd, 4, 5));
    seen.push_back(clb.GetCheck(4));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  // A row is never lower than a box.
  clb.SetItemHeight(0, 0);
  // The height of 0 asked for is raised to the minimum, not stored as given.
  EXPECT_EQ(clb.GetItemHeight(0), clb.CalcMinimumItemHeight());
  // Sets up the rows for the picture: a checked one, one in the third state, and item 3 still
  // disabled from above.
  clb.SetCheck(0, 1);
  clb.SetCheck(4, 2);
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "checklist"));
}

// What a parent hears from a drag list.
std::vector<UINT> g_drags;
LRESULT CALLBACK DragParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The message number comes from a call, not a constant, so it can't be a case label and is
  // compared here.
  if (m == quilex::controls::DragListMessage()) {
    auto* info = reinterpret_cast<DRAGLISTINFO*>(l);
    g_drags.push_back(info->uNotification);
    // TRUE for DL_BEGINDRAG lets the drag go on; FALSE would end it there. For the other
    // notifications the answer names the cursor to show.
    return info->uNotification == DL_BEGINDRAG ? TRUE : DL_MOVECURSOR;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(ListFamilyTest, DragListTellsItsParentTheDrag) {
  g_drags.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = DragParent;
  wc.lpszClassName = "QxDragParent";
  wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
  RegisterClass(&wc);
  HWND p = CreateWindowEx(0, "QxDragParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, parent_.m_hWnd, nullptr,
                          nullptr, nullptr);
  HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, 10, 10, 120, 100,
                           p, (HMENU)8, nullptr, nullptr);
  for (const char* s : {"a", "b", "c", "d", "e"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)s);
  // From here on the plain list box reports drags to its parent, so this must come before the
  // mouse events below.
  ASSERT_TRUE(MakeDragList(lb));
  EXPECT_EQ(LBItemFromPt(lb, ItemPoint(lb, 3, 10), FALSE), 3);
  POINT outside{0, 0};
  EXPECT_EQ(LBItemFromPt(lb, outside, FALSE), -1);
  const POINT a = ItemPoint(lb, 1, 10), b = ItemPoint(lb, 3, 10), c = ItemPoint(lb, 4, 10);
  // The one-pixel move is too small to count as a drag. The move to item 3 begins it, the move to
  // item 4 is reported as dragging, and the release drops: three notifications from five events.
  off::Play({off::Event{off::Event::Down, a.x, a.y}, off::Event{off::Event::Move, a.x, a.y + 1},
             off::Event{off::Event::Move, b.x, b.y}, off::Event{off::Event::Move, c.x, c.y},
             off::Event{off::Event::Up, c.x, c.y}});
  EXPECT_EQ(g_drags, (std::vector<UINT>{DL_BEGINDRAG, DL_DRAGGING, DL_DROPPED}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Esc during a drag cancels it.
  g_drags.clear();
  off::ForgetLastClick();
  // Here the one move only begins the drag, so no DL_DRAGGING comes before the cancel. The release
  // after Esc adds nothing, as the drag is already over.
  off::Play({off::Event{off::Event::Down, a.x, a.y}, off::Event{off::Event::Move, b.x, b.y},
             off::Event{off::Event::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE},
             off::Event{off::Event::KeyUp, 0, 0, off::Button::Left, VK_ESCAPE}, off::Event{off::Event::Up, b.x, b.y}});
  EXPECT_EQ(g_drags, (std::vector<UINT>{DL_BEGINDRAG, DL_CANCELDRAG}));
  // The insertion arrow is drawn in the parent, left of the list, at the
  // item's top edge, and taken away again.
  off::Pump();
  RECT ir;
  SendMessage(lb, LB_GETITEMRECT, 2, (LPARAM)&ir);
  // Only the y is used later: the top edge of item 2, moved from the list's coordinates to the
  // parent's.
  POINT at{0, ir.top};
  MapWindowPoints(lb, p, &at, 1);
  // Counts dark pixels in a 9 by 9 square at the parent's left edge, centred on the item's top
  // edge. The list starts at x = 10, so its border and text stay out of the count.
  auto arrowInk = [&] {
    HDC dc = GetDC(p);
    int dark = 0;
    for (int x = 0; x < 9; ++x)
      for (int y = at.y - 4; y <= at.y + 4; ++y) dark += GetRValue(GetPixel(dc, x, y)) < 64;
    ReleaseDC(p, dc);
    return dark;
  };
  // A zero before drawing shows that the background itself has no dark pixels, so the later count
  // comes from the arrow alone.
  EXPECT_EQ(arrowInk(), 0);
  DrawInsert(p, lb, 2);
  EXPECT_GT(arrowInk(), 10);
  DrawInsert(p, lb, -1);
  EXPECT_EQ(arrowInk(), 0);
  // The window must go here, not with the fixture's parent, or its class could not be unregistered
  // on the next line.
  DestroyWindow(p);
  UnregisterClass("QxDragParent", nullptr);
}

TEST_F(ListFamilyTest, DragListBoxMovesTheDroppedItem) {
  CDragListBox dl;
  ASSERT_TRUE(
      dl.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, CRect(10, 10, 130, 110), &parent_, 9));
  for (const char* s : {"a", "b", "c", "d"}) dl.AddString(s);
  // Marks "a", so the test can tell that the item's data travels with its text.
  dl.SetItemData(0, 42);
  const POINT from = ItemPoint(dl.m_hWnd, 0, 10), to = ItemPoint(dl.m_hWnd, 3, 10);
  off::Play({off::Event{off::Event::Down, from.x, from.y}, off::Event{off::Event::Move, to.x, to.y},
             off::Event{off::Event::Up, to.x, to.y}});
  std::string order;
  for (int i = 0; i < dl.GetCount(); ++i) {
    CString s;
    dl.GetText(i, s);
    order += (LPCTSTR)s;
  }
  // "a" is dropped on "d" at index 3. Taking "a" out of index 0 shifts "d" down to 2, so "a" goes
  // in at 2, where the selection follows it.
  EXPECT_EQ(order, "bcad");  // before "d"
  EXPECT_EQ(dl.GetCurSel(), 2);
  EXPECT_EQ(dl.GetItemData(2), 42u);
}

TEST_F(ListFamilyTest, HorizontalExtentScrollsAndTabStopsPlaceText) {
  HWND lb = Make("ListBox", "", WS_BORDER | WS_HSCROLL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 80, 3);
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "\tW");
  SendMessage(lb, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETHORIZONTALEXTENT, 0, 0), 400);
  RECT cr;
  GetClientRect(lb, &cr);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(lb, SB_HORZ, &si));
  // The scroll range counts pixels and nMax is inclusive: 400 pixels run from 0 to 399.
  EXPECT_EQ(si.nMax, 399);
  EXPECT_EQ((int)si.nPage, cr.right);
  SendMessage(lb, WM_HSCROLL, SB_LINERIGHT, 0);
  si.fMask = SIF_POS;
  GetScrollInfo(lb, SB_HORZ, &si);
  EXPECT_EQ(si.nPos, 8);
  SendMessage(lb, WM_HSCROLL, SB_RIGHT, 0);
  GetScrollInfo(lb, SB_HORZ, &si);
  // With a page of cr.right pixels the last position is nMax - nPage + 1, which is 400 - cr.right.
  EXPECT_EQ(si.nPos, 400 - cr.right);
  // Back to the left edge, so that the pixel columns read below match unscrolled text.
  SendMessage(lb, WM_HSCROLL, SB_LEFT, 0);
  // Tab stops in dialog units: the W starts at the stop.
  const int stops[] = {40};
  EXPECT_TRUE(SendMessage(lb, LB_SETTABSTOPS, 1, (LPARAM)stops));
  HWND plain = Make("ListBox", "", 0, 10, 100, 50, 20, 4);
  // Without LBS_USETABSTOPS the list refuses tab stops.
  EXPECT_FALSE(SendMessage(plain, LB_SETTABSTOPS, 1, (LPARAM)stops));
  off::Pump();
  HDC dc = GetDC(lb);
  // A fresh DC holds the system font, so the GUI font is selected before measuring; otherwise the
  // expected stop would be worked out from the wrong widths.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  // Four horizontal dialog units make one average character. With an average width of 5, 40 units
  // are 50 pixels and the W is expected at 52. Multiplying before dividing matters: 5 / 4 first
  // would round to 1 and give 42.
  const int at = 2 + 40 * tm.tmAveCharWidth / 4;
  // Looks for a dark pixel in columns x0 up to but not including x1, within the height of the
  // first row.
  auto inkIn = [&](int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < tm.tmHeight; ++y)
        if (GetRValue(GetPixel(dc, x, y)) < 128) return true;
    return false;
  };
  EXPECT_FALSE(inkIn(0, at - 1));
  EXPECT_TRUE(inkIn(at, at + 12));
  ReleaseDC(lb, dc);
}

TEST_F(ListFamilyTest, MultiColumnListFlowsDownThenAcross) {
  HWND lb = CreateWindowEx(0, "ListBox", "",
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT, 10,
                           10, 152, 84, parent_.m_hWnd, (HMENU)3, nullptr, nullptr);
  for (int i = 0; i < 40; ++i) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)("item " + std::to_string(100 + i)).c_str());
  EXPECT_EQ(SendMessage(lb, LB_SETCOLUMNWIDTH, 50, 0), 0);
  RECT cr;
  GetClientRect(lb, &cr);
  // Whole rows that fit in a column; a partly visible row is not counted.
  const int ih = (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), rows = cr.bottom / ih;
  // Rounds up, so a part-filled last column counts. With 6 rows, 40 items need (40 + 5) / 6 = 7
  // columns.
  const int cols = (40 + rows - 1) / rows;
  RECT r;
  // Item rows + 1 is the second item of the second column: one column width across and one item
  // height down.
  SendMessage(lb, LB_GETITEMRECT, (WPARAM)(rows + 1), (LPARAM)&r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, ih);
  // x = 110 falls in column 110 / 50 = 2 and y in row 1, hence two full columns plus one.
  EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(110, ih + 2)), 2 * rows + 1);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(lb, SB_HORZ, &si));
  // A multi-column list scrolls by columns, not pixels: positions run from 0 to cols - 1 and the
  // page is the number of whole columns in view.
  EXPECT_EQ(si.nMax, cols - 1);
  EXPECT_EQ((int)si.nPage, cr.right / 50);
  // A click in the third column, then a column to the right with the key.
  ClickAt(ItemPoint(lb, 2 * rows + 1, 10));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2 * rows + 1);
  off::Press(VK_RIGHT);
  // Right keeps the row and moves one column on, which adds rows to the index.
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3 * rows + 1);
  // The view moved by whole columns to show it.
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), rows);
  off::Press(VK_END);
  // End puts the last column at the right edge. With 7 columns and 3 in view, column 4 comes
  // first, and its top item is 4 * rows.
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), (cols - cr.right / 50) * rows);
  SendMessage(lb, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(lb, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), rows);
}

}  // namespace
