// The list view in report mode: columns, items and sub-items, selection by
// mouse and keys with its notifications, scrolling, the header, drawing.
#include "common_fixture.h"

#include <platform/locale.h>

#include <functional>
#include <set>

namespace off = quilex::offscreen;
using qxtest::CommonTest;
using qxtest::MatchesReference;

namespace {

// Returns one entry per recorded notification with this code, so the size of the result is the
// number of times it was sent since `notes` was last cleared.
std::vector<UINT> Codes(UINT only) {
  std::vector<UINT> out;
  for (const auto& n : CommonTest::notes)
    if (n.code == only) out.push_back(n.code);
  return out;
}

// The search goes on from the row after the one given, so starting at -1 takes in row 0, and the
// -1 returned when no selected row is left ends the loop.
std::set<int> Selected(CListCtrl& l) {
  std::set<int> out;
  for (int i = l.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = l.GetNextItem(i, LVNI_SELECTED)) out.insert(i);
  return out;
}

// A report list of `n` rows "row <i>" with a "Value" column holding i * 10.
HWND Fill(CListCtrl& l, HWND h, int n) {
  // The list stays attached when this returns, and each caller detaches it before its `CListCtrl`
  // goes away.
  l.Attach(h);
  // Later tests count on these widths: "Name" covers x 0 to 90 and "Value" x 90 to 150, which puts
  // the first divider at 90.
  EXPECT_EQ(l.InsertColumn(0, "Name", LVCFMT_LEFT, 90), 0);
  EXPECT_EQ(l.InsertColumn(1, "Value", LVCFMT_RIGHT, 60), 1);
  for (int i = 0; i < n; ++i) {
    std::string name = "row " + std::to_string(i);
    EXPECT_EQ(l.InsertItem(i, name.c_str()), i);
    EXPECT_TRUE(l.SetItemText(i, 1, std::to_string(i * 10).c_str()));
  }
  // Drops whatever filling the list sent, so a test counts only the notifications its own steps
  // cause.
  CommonTest::notes.clear();
  return h;
}

// Gives the middle of row `i` in screen coordinates, as the simulated mouse takes them. It reads
// the row's present place, so call it again after a scroll. The default x of 20 falls in the
// "Name" column.
POINT RowPoint(CListCtrl& l, int i, int x = 20) {
  RECT r{};
  l.GetItemRect(i, &r, LVIR_BOUNDS);
  POINT p{x, (r.top + r.bottom) / 2};
  l.ClientToScreen(&p);
  return p;
}

}  // namespace

TEST_F(CommonTest, ListHoldsColumnsItemsAndSubItems) {
  CListCtrl l;
  Fill(l, MakeIn(WC_LISTVIEW, LVS_REPORT, 5, 5, 220, 150), 4);
  EXPECT_EQ(l.GetItemCount(), 4);
  EXPECT_STREQ((LPCTSTR)l.GetItemText(2, 0), "row 2");
  EXPECT_STREQ((LPCTSTR)l.GetItemText(2, 1), "20");
  EXPECT_STREQ((LPCTSTR)l.GetItemText(2, 5), "");  // no such sub-item
  char small[4];
  // Four bytes hold three characters and the terminator, so "row 3" is cut to "row".
  l.GetItemText(3, 0, small, sizeof small);
  EXPECT_STREQ(small, "row");
  EXPECT_EQ(l.GetColumnWidth(1), 60);
  ASSERT_NE(l.GetHeaderCtrl(), nullptr);
  EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 2);

  // a column put between keeps the texts with their columns; deleting it brings them back
  EXPECT_EQ(l.InsertColumn(1, "Unit", LVCFMT_LEFT, 40), 1);
  EXPECT_STREQ((LPCTSTR)l.GetItemText(2, 1), "");
  EXPECT_STREQ((LPCTSTR)l.GetItemText(2, 2), "20");
  EXPECT_TRUE(l.DeleteColumn(1));
  EXPECT_STREQ((LPCTSTR)l.GetItemText(2, 1), "20");

  l.SetItemData(1, 77);
  EXPECT_EQ(l.GetItemData(1), 77u);
  EXPECT_TRUE(l.DeleteItem(0));
  EXPECT_FALSE(l.DeleteItem(9));
  // The only notification since `Fill` comes from deleting row 0: the column changes, the item
  // data and the failed delete of row 9 send none.
  EXPECT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, LVN_DELETEITEM);
  // Item data moves with its item: 77 was set on row 1, which became row 0 when the row above it
  // went.
  EXPECT_EQ(l.GetItemData(0), 77u);
  EXPECT_FALSE(l.SetItemText(7, 0, "x"));

  // states and the search for the next item
  l.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  l.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // `from` is not itself a candidate. With rows 0 and 2 selected, searching above 2 passes over
  // row 1 and gives 0; a start beyond the last row gives -1.
  struct Next {
    int from, flags, want;
  };
  const Next nexts[] = {{-1, LVNI_SELECTED, 0},
                        {0, LVNI_SELECTED, 2},
                        {2, LVNI_SELECTED, -1},
                        {-1, LVNI_FOCUSED, 2},
                        {-1, LVNI_ALL, 0},
                        {0, LVNI_ALL, 1},
                        {2, LVNI_ABOVE | LVNI_SELECTED, 0},
                        {9, LVNI_ALL, -1}};
  for (const Next& n : nexts) EXPECT_EQ(l.GetNextItem(n.from, n.flags), n.want) << n.from << " " << n.flags;
  EXPECT_EQ(l.GetSelectedCount(), 2u);

  // the parent refuses a change
  refuse = LVN_ITEMCHANGING;
  answer = TRUE;
  EXPECT_FALSE(l.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(l.GetItemState(1, LVIS_SELECTED), 0u);
  // Without this reset the parent would refuse the next state change too, and the two selected
  // rows would stay selected.
  refuse = 0;
  l.SetItemState(-1, 0, LVIS_SELECTED);  // every item
  EXPECT_EQ(l.GetSelectedCount(), 0u);

  notes.clear();
  EXPECT_TRUE(l.DeleteAllItems());
  EXPECT_EQ(l.GetItemCount(), 0);
  EXPECT_EQ(Codes(LVN_DELETEALLITEMS).size(), 1u);
  // One per row still there: four were filled in and one was deleted above.
  EXPECT_EQ(Codes(LVN_DELETEITEM).size(), 3u);
  l.Detach();

  // sorted lists place each item by its text, whatever index is asked
  CListCtrl sorted;
  sorted.Attach(MakeIn(WC_LISTVIEW, LVS_REPORT | LVS_SORTASCENDING, 5, 5, 220, 150, 101));
  sorted.InsertColumn(0, "Name");
  // Each insert asks for index 0, which in an unsorted list would leave "fig", "Apple", "pear".
  for (const char* s : {"pear", "Apple", "fig"}) sorted.InsertItem(0, s);
  EXPECT_STREQ((LPCTSTR)sorted.GetItemText(0, 0), "Apple");
  EXPECT_STREQ((LPCTSTR)sorted.GetItemText(1, 0), "fig");
  EXPECT_STREQ((LPCTSTR)sorted.GetItemText(2, 0), "pear");
  sorted.Detach();
}

// A sorted list places its items in the user's order: an accented letter
// beside its base letter, not after "Z".
TEST_F(CommonTest, SortedListFollowsTheUsersOrder) {
  for (const quilex::LocaleTable* table : {&quilex::EnglishUSLocale(), &quilex::GermanTestLocale()}) {
    // The locale has to be in force before the inserts, since each item gets its place as it is
    // inserted.
    quilex::LocaleScope scope(*table);
    CListCtrl sorted;
    sorted.Attach(MakeIn(WC_LISTVIEW, LVS_REPORT | LVS_SORTASCENDING, 5, 5, 220, 150, 102));
    sorted.InsertColumn(0, "Name");
    // Compared byte by byte as UTF-8, these would come out as Apfel, Birne, Zebra, Äpfel, éclair.
    for (const char* s : {"Zebra", "éclair", "Äpfel", "Birne", "Apfel"}) sorted.InsertItem(0, s);
    std::string order;
    for (int i = 0; i < sorted.GetItemCount(); ++i) order += std::string((LPCTSTR)sorted.GetItemText(i, 0)) + " ";
    EXPECT_EQ(order, "Apfel Äpfel Birne éclair Zebra ") << table->Get(LOCALE_SLANGUAGE);
    DestroyWindow(sorted.Detach());
  }
}

TEST_F(CommonTest, ListSelectionFollowsMouseAndKeys) {
  // The expected selection and focus after one action. The steps run in order on one list, each
  // from the state the last one left, so adding or moving a step changes what the later ones
  // should expect.
  struct Step {
    const char* what;
    std::function<void(CListCtrl&)> act;
    std::set<int> selected;
    int focused;
  };
  auto click = [](int i, UINT modifier = 0) {
    return [i, modifier](CListCtrl& l) {
      if (modifier) off::Key(modifier, true);
      POINT p = RowPoint(l, i);
      // Keeps two clicks in quick succession from being taken as a double click.
      off::ForgetLastClick();
      off::Click(p.x, p.y);
      if (modifier) off::Key(modifier, false);
    };
  };
  // Keys go to the window with the focus, not to a list passed in, so these steps rely on the
  // first click having focused the list.
  auto key = [](UINT vk, UINT modifier = 0) {
    return [vk, modifier](CListCtrl&) {
      if (modifier) off::Key(modifier, true);
      off::Press(vk);
      if (modifier) off::Key(modifier, false);
    };
  };
  // Shift extends from the last anchor, so a click on 1 and a shift click on 3 select 1 to 3. Ctrl
  // toggles one row, and the focus moves there even when the row is switched off. A plain Down
  // then moves from the focused row 0 to 1 and drops the rest.
  const std::vector<Step> multi = {
      {"click", click(1), {1}, 1},
      {"shift click", click(3, VK_SHIFT), {1, 2, 3}, 3},
      {"ctrl click off", click(2, VK_CONTROL), {1, 3}, 2},
      {"ctrl click on", click(0, VK_CONTROL), {0, 1, 3}, 0},
      {"Down", key(VK_DOWN), {1}, 1},
      {"Shift+Down", key(VK_DOWN, VK_SHIFT), {1, 2}, 2},
      {"Ctrl+Down moves the focus only", key(VK_DOWN, VK_CONTROL), {1, 2}, 3},
      {"Ctrl+Space adds it", key(VK_SPACE, VK_CONTROL), {1, 2, 3}, 3},
      {"End", key(VK_END), {4}, 4},
      {"Home", key(VK_HOME), {0}, 0},
      {"click below the items clears",
       [](CListCtrl& l) {
         // Row 4 is the last, so 40 pixels lower is empty space; the focus stays on row 0, where
         // Home put it.
         POINT p = RowPoint(l, 4);
         off::Click(p.x, p.y + 40);
       },
       {},
       0},
  };
  // With single selection the modifiers extend nothing: each step leaves just the row it reached.
  const std::vector<Step> single = {
      {"click", click(1), {1}, 1},
      {"shift click", click(3, VK_SHIFT), {3}, 3},
      {"ctrl click", click(0, VK_CONTROL), {0}, 0},
      {"Shift+Down", key(VK_DOWN, VK_SHIFT), {1}, 1},
  };
  for (DWORD style : {0u, (DWORD)LVS_SINGLESEL}) {
    CListCtrl l;
    HWND h = Fill(l, MakeIn(WC_LISTVIEW, LVS_REPORT | WS_TABSTOP | style, 5, 5, 220, 150), 5);
    for (const Step& s : style ? single : multi) {
      notes.clear();
      s.act(l);
      EXPECT_EQ(Selected(l), s.selected) << s.what;
      EXPECT_EQ(l.GetNextItem(-1, LVNI_FOCUSED), s.focused) << s.what;
      EXPECT_FALSE(Codes(LVN_ITEMCHANGED).empty()) << s.what;
    }
    EXPECT_EQ(GetFocus(), h);
    l.Detach();
    // The next style's list is made at the same place and must receive the clicks itself.
    DestroyWindow(h);
  }
}

TEST_F(CommonTest, ListScrollsAndItsHeaderReportsColumns) {
  CListCtrl l;
  HWND h = Fill(l, MakeIn(WC_LISTVIEW, LVS_REPORT | WS_TABSTOP, 5, 5, 220, 120), 30);
  const int page = l.GetCountPerPage();
  // The wheel step points at row 3 while row 1 is at the top, so at least three rows must fit.
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 30);
  EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(h, SB_VERT, &si);
  // The range is counted in rows, 0 to 29, so the furthest top row is 30 - page.
  EXPECT_EQ(si.nMax, 29);
  EXPECT_EQ((int)si.nPage, page);

  // Each `top` follows from the step before: the wheel notch moves three rows, from 1 to 4, and a
  // page down adds `page`. `EnsureVisible` comes from the bottom and scrolls up only until row 2
  // is the top one.
  struct Step {
    const char* what;
    std::function<void()> act;
    int top;
  };
  const std::vector<Step> steps = {
      {"End shows the last row",
       [&] {
         SetFocus(h);
         off::Press(VK_END);
       },
       30 - page},
      {"Home", [] { off::Press(VK_HOME); }, 0},
      {"line down", [&] { SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0); }, 1},
      {"wheel down a notch",
       [&] {
         POINT p = RowPoint(l, 3);
         off::Wheel(p.x, p.y, -120);
       },
       4},
      {"page down", [&] { SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0); }, 4 + page},
      {"bottom stops at the last page", [&] { SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0); }, 30 - page},
      {"EnsureVisible", [&] { l.EnsureVisible(2, FALSE); }, 2},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(l.GetTopIndex(), s.top) << s.what;
  }
  // hit testing follows the scrolled rows
  UINT flags = 0;
  RECT r{};
  l.GetItemRect(5, &r, LVIR_BOUNDS);
  // x = 120 lies in the "Value" column, so a hit beside the first column still finds the row.
  EXPECT_EQ(l.HitTest(CPoint(120, (r.top + r.bottom) / 2), &flags), 5);
  EXPECT_EQ(flags, (UINT)LVHT_ONITEMLABEL);

  // a click on a column title, a drag of its divider
  CHeaderCtrl* hdr = l.GetHeaderCtrl();
  RECT cr{};
  hdr->GetItemRect(1, &cr);
  POINT p{(cr.left + cr.right) / 2, (cr.top + cr.bottom) / 2};
  hdr->ClientToScreen(&p);
  notes.clear();
  off::Click(p.x, p.y);
  EXPECT_EQ(Codes(LVN_COLUMNCLICK).size(), 1u);
  // The divider sits at the right edge of column 0, x = 90; dragging it 25 pixels makes the width
  // 115.
  POINT d{90, (cr.top + cr.bottom) / 2};
  hdr->ClientToScreen(&d);
  off::ButtonDown(d.x, d.y);
  off::MoveMouse(d.x + 25, d.y);
  off::ButtonUp(d.x + 25, d.y);
  EXPECT_EQ(l.GetColumnWidth(0), 115);
  EXPECT_EQ(Codes(HDN_ENDTRACK).size(), 1u);  // the header's own notifications reach the parent too
  // the parent may forbid the drag through the list
  refuse = HDN_BEGINTRACK;
  answer = TRUE;
  // The divider is now at 115. Were the drag allowed, the width would become 145.
  POINT d2{115, (cr.top + cr.bottom) / 2};
  hdr->ClientToScreen(&d2);
  off::ButtonDown(d2.x, d2.y);
  off::MoveMouse(d2.x + 30, d2.y);
  off::ButtonUp(d2.x + 30, d2.y);
  EXPECT_EQ(l.GetColumnWidth(0), 115);
  l.Detach();
}

TEST_F(CommonTest, ListMatchesTheReference) {
  CListCtrl l;
  HWND h = Fill(l, MakeIn(WC_LISTVIEW, LVS_REPORT | WS_TABSTOP | WS_BORDER, 5, 5, 200, 100), 8);
  // The picture is of a list with the keyboard focus, showing one row selected and focused beside
  // one only selected.
  SetFocus(h);
  l.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  // Lets pending painting finish before the picture is compared.
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "listview"));
  l.Detach();
}
