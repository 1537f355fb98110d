// The tab control: items, selection by mouse and keys with its
// notifications, the display rectangle, drawing.
#include "common_fixture.h"

#include <functional>

namespace off = quilex::offscreen;
using qxtest::CommonTest;
using qxtest::MatchesReference;

namespace {
// Leaves out TCN_KEYDOWN, so a change made by key and one made by mouse compare against the same
// list of codes.
std::vector<UINT> Codes() {
  std::vector<UINT> out;
  for (const auto& n : CommonTest::notes)
    if (n.code != TCN_KEYDOWN) out.push_back(n.code);
  return out;
}
// Gives screen coordinates, which off::Click takes; a hit test has to convert them back to client
// ones.
POINT Centre(HWND tab, int i) {
  RECT r{};
  SendMessage(tab, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tab, &p);
  return p;
}
}  // namespace

TEST_F(CommonTest, TabSelectionByMouseAndKeysNotifiesAndMayBeRefused) {
  HWND tab = MakeIn(WC_TABCONTROL, WS_TABSTOP, 5, 5, 220, 140);
  CTabCtrl ctl;
  ctl.Attach(tab);
  ASSERT_EQ(ctl.InsertItem(0, "Alpha"), 0);
  ASSERT_EQ(ctl.InsertItem(1, "Beta"), 1);
  ASSERT_EQ(ctl.InsertItem(1, "Gamma"), 1);  // before Beta
  EXPECT_EQ(ctl.GetItemCount(), 3);
  EXPECT_EQ(ctl.GetCurSel(), 0);  // the first item inserted is selected
  char buf[16];
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  ASSERT_TRUE(ctl.GetItem(2, &item));
  EXPECT_STREQ(buf, "Beta");

  // messages change the selection silently
  EXPECT_EQ(ctl.SetCurSel(2), 0);
  // Nothing has cleared the log since SetUp, so this covers the insertions as well as SetCurSel.
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(ctl.SetCurSel(7), -1);

  struct Step {
    const char* what;
    std::function<void()> act;
    int cur;
    std::vector<UINT> codes;
  };
  // The order matters: each step starts from the selection the last one left, here 2, then 0, 0,
  // 1, 2, 2, 0. The test never calls SetFocus, so the keys rely on the focus the clicks gave the
  // tab control.
  const std::vector<Step> steps = {
      {"click Alpha",
       [&] {
         POINT p = Centre(tab, 0);
         off::Click(p.x, p.y);
       },
       0,
       {TCN_SELCHANGING, TCN_SELCHANGE}},
      {"click Alpha again",
       [&] {
         POINT p = Centre(tab, 0);
         off::Click(p.x, p.y);
       },
       0,
       {}},
      {"Right", [] { off::Press(VK_RIGHT); }, 1, {TCN_SELCHANGING, TCN_SELCHANGE}},
      {"End", [] { off::Press(VK_END); }, 2, {TCN_SELCHANGING, TCN_SELCHANGE}},
      {"Right at the end", [] { off::Press(VK_RIGHT); }, 2, {}},
      {"Home", [] { off::Press(VK_HOME); }, 0, {TCN_SELCHANGING, TCN_SELCHANGE}},
  };
  for (const Step& s : steps) {
    notes.clear();
    s.act();
    EXPECT_EQ(ctl.GetCurSel(), s.cur) << s.what;
    EXPECT_EQ(Codes(), s.codes) << s.what;
  }
  EXPECT_EQ(GetFocus(), tab);

  // the parent refuses the change
  refuse = TCN_SELCHANGING;
  // The sink now returns TRUE to TCN_SELCHANGING, so the selection stays at 0, where Home left it,
  // and no TCN_SELCHANGE follows.
  answer = TRUE;
  notes.clear();
  POINT p = Centre(tab, 2);
  off::Click(p.x, p.y);
  EXPECT_EQ(ctl.GetCurSel(), 0);
  EXPECT_EQ(Codes(), std::vector<UINT>{TCN_SELCHANGING});

  // hit test, deletion moves the selection index along
  TCHITTESTINFO ht{};
  ht.pt = Centre(tab, 1);
  ScreenToClient(tab, &ht.pt);
  EXPECT_EQ(ctl.HitTest(&ht), 1);
  EXPECT_EQ(ht.flags, (UINT)TCHT_ONITEM);
  // A client point below the tabs but still inside the 220 x 140 control: no item is hit.
  ht.pt = POINT{200, 100};
  EXPECT_EQ(ctl.HitTest(&ht), -1);
  // The refusal is still set, but SetCurSel sends no notification and so is not stopped by it.
  // Deleting item 0 then shifts the selected index from 2 to 1, and deleting the selected item
  // itself leaves -1.
  ctl.SetCurSel(2);
  EXPECT_TRUE(ctl.DeleteItem(0));
  EXPECT_EQ(ctl.GetCurSel(), 1);
  EXPECT_TRUE(ctl.DeleteItem(1));
  EXPECT_EQ(ctl.GetCurSel(), -1);
  EXPECT_FALSE(ctl.DeleteItem(5));
  // The wrapper lives on the stack and the window belongs to the sink, so it lets go before its
  // destructor runs.
  ctl.Detach();
}

TEST_F(CommonTest, TabDisplayRectangleRoundTripsAndTabsMatchTheReference) {
  HWND tab = MakeIn(WC_TABCONTROL, 0, 5, 5, 220, 140);
  CTabCtrl ctl;
  ctl.Attach(tab);
  ctl.InsertItem(0, "General");
  ctl.InsertItem(1, "Fill Style");
  ctl.InsertItem(2, "Misc");
  ctl.SetCurSel(1);
  RECT r{0, 0, 220, 140};
  // FALSE turns the control's rectangle into the display area; TRUE below goes the other way and
  // must give back exactly 0, 0, 220, 140.
  ctl.AdjustRect(FALSE, &r);
  RECT tabRect{};
  ctl.GetItemRect(0, &tabRect);
  EXPECT_GE(r.top, tabRect.bottom);  // the display area lies below the tabs
  EXPECT_GT(r.left, 0);
  RECT back = r;
  ctl.AdjustRect(TRUE, &back);
  EXPECT_EQ(back.left, 0);
  EXPECT_EQ(back.top, 0);
  EXPECT_EQ(back.right, 220);
  EXPECT_EQ(back.bottom, 140);

  // several rows: the selected tab's row lies next to the panel
  HWND multi = MakeIn(WC_TABCONTROL, TCS_MULTILINE, 5, 5, 120, 140, 101);
  // Six tabs are too many for one row of a control 120 wide, which forces the wrapping tested
  // here.
  for (int i = 0; i < 6; ++i) {
    TCITEM t{};
    t.mask = TCIF_TEXT;
    t.pszText = const_cast<LPSTR>("Page");
    SendMessage(multi, TCM_INSERTITEM, (WPARAM)i, (LPARAM)&t);
  }
  EXPECT_GT(SendMessage(multi, TCM_GETROWCOUNT, 0, 0), 1);
  RECT first{}, last{};
  SendMessage(multi, TCM_GETITEMRECT, 0, (LPARAM)&first);
  SendMessage(multi, TCM_GETITEMRECT, 5, (LPARAM)&last);
  EXPECT_GT(first.top, last.top);  // item 0 is selected: its row is the lower one
  // It covers part of the first control at the same position, so it has to go before the picture
  // is compared.
  DestroyWindow(multi);

  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "tabs"));
  ctl.Detach();
}
