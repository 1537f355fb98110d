// The combo box: messages, keys, mouse, the order of its notifications,
// owner drawing and its look.
#include "fixture.h"

#include <platform/locale.h>

#include <platform/clock.h>
#include <platform/combobox.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

const char* kFruit[] = {"cherry", "apple", "date", "banana", "elder", "fig", "grape", "kiwi"};

// The notifications of control `id` as names, blank-separated.
std::string Codes(int id) {
  static const char* names[] = {"?",          "SELCHANGE", "DBLCLK",  "SETFOCUS", "KILLFOCUS",   "EDITCHANGE",
                                "EDITUPDATE", "DROPDOWN",  "CLOSEUP", "SELENDOK", "SELENDCANCEL"};
  std::string s;
  for (const auto& c : ControlsTest::commands) {
    if (c.id != id) continue;
    if (!s.empty()) s += ' ';
    s += c.code >= 1 && c.code <= 10 ? names[c.code] : std::to_string(c.code);
  }
  return s;
}

std::string Text(HWND h) {
  char buf[128] = {};
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

std::string ItemText(HWND cb, int i) {
  char buf[128] = {};
  SendMessage(cb, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
  return buf;
}

HWND DroppedList() { return FindWindow("ComboLBox", nullptr); }

void AltDown() {
  off::Key(VK_MENU, true);
  off::Press(VK_DOWN);
  off::Key(VK_MENU, false);
}

class ComboTest : public ControlsTest {
 protected:
  HWND MakeCombo(DWORD style, int id = 5, bool fill = true) {
    HWND cb = Make("ComboBox", "", style | WS_VSCROLL | WS_TABSTOP, 10, 10, 120, 110, id);
    if (fill)
      for (const char* f : kFruit) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)f);
    return cb;
  }
};

// The combo box finds and sorts its items as the list box does: in the
// user's language.
TEST_F(ComboTest, ItemsFindAndSortInTheUsersLanguage) {
  quilex::LocaleScope scope(quilex::TurkishTestLocale());
  HWND cb = MakeCombo(CBS_DROPDOWN | CBS_SORT, 5, false);
  ASSERT_NE(cb, nullptr);
  for (const char* item : {"Zebra", "\xC4\xB0zmir", "\xC3\x84pfel", "Irmak", "Apfel"})
    SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)item);
  EXPECT_EQ(ItemText(cb, 0) + " " + ItemText(cb, 1), "Apfel \xC3\x84pfel");
  EXPECT_EQ(ItemText(cb, (int)SendMessage(cb, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "iz")), "\xC4\xB0zmir");
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "ir"), CB_ERR);  // Irmak: I is ı's capital
  EXPECT_EQ(ItemText(cb, (int)SendMessage(cb, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "\xC3\xA4PFEL")),
            "\xC3\x84pfel");
}

TEST_F(ComboTest, MessagesAnswerAsTheTableSays) {
  // English words ("LIME", "spikes"): their i and I are a pair in English, not in Turkish
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  HWND cb = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT);
  ASSERT_NE(cb, nullptr);
  // Sorted: apple banana cherry date elder fig grape kiwi.
  struct Case {
    UINT msg;
    WPARAM w;
    const char* text;
    LRESULT want;
  };
  const Case cases[] = {
      {CB_GETCOUNT, 0, nullptr, 8},
      {CB_FINDSTRING, (WPARAM)-1, "CH", 2},  // prefix, any case
      {CB_FINDSTRING, 2, "ch", 2},           // after 2, wrapping round
      {CB_FINDSTRING, (WPARAM)-1, "zz", CB_ERR},
      {CB_FINDSTRINGEXACT, (WPARAM)-1, "FIG", 5},
      {CB_FINDSTRINGEXACT, (WPARAM)-1, "fi", CB_ERR},
      {CB_GETLBTEXTLEN, 1, nullptr, 6},
      {CB_GETLBTEXTLEN, 8, nullptr, CB_ERR},
      {CB_SETCURSEL, 3, nullptr, 3},
      {CB_GETCURSEL, 0, nullptr, 3},
      {CB_SETCURSEL, 9, nullptr, CB_ERR},  // out of range clears the selection
      {CB_GETCURSEL, 0, nullptr, CB_ERR},
      {CB_SELECTSTRING, (WPARAM)-1, "gr", 6},
      {CB_SELECTSTRING, (WPARAM)-1, "nothing", CB_ERR},  // keeps the selection
      {CB_GETCURSEL, 0, nullptr, 6},
      {CB_LIMITTEXT, 5, nullptr, CB_ERR},  // a drop-down list has no edit
      {CB_SETEDITSEL, 0, nullptr, CB_ERR},
      {CB_GETDROPPEDSTATE, 0, nullptr, FALSE},
      {CB_ADDSTRING, 0, "Avocado", 1},
      {CB_INSERTSTRING, 0, "zucchini", 0},  // never sorted
      {CB_DELETESTRING, 20, nullptr, CB_ERR},
      {CB_DELETESTRING, 0, nullptr, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(cb, c.msg, c.w, (LPARAM)c.text), c.want) << std::hex << c.msg << " " << std::dec << c.w;
  // The selection followed the inserts and the delete: grape is still selected.
  EXPECT_EQ(ItemText(cb, (int)SendMessage(cb, CB_GETCURSEL, 0, 0)), "grape");
  EXPECT_EQ(Text(cb), "grape");
  EXPECT_TRUE(SendMessage(cb, WM_SETTEXT, 0, (LPARAM) "KIWI"));  // the exact item is selected
  EXPECT_EQ(Text(cb), "kiwi");
  EXPECT_EQ(SendMessage(cb, WM_SETTEXT, 0, (LPARAM) "ki"), CB_ERR);
  EXPECT_EQ(SendMessage(cb, CB_SETITEMDATA, 2, 77), TRUE);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 2, 0), 77);
  SendMessage(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Text(cb), "");
  // Messages never notify.
  EXPECT_EQ(Codes(5), "");
}

TEST_F(ComboTest, WindowIsAsHighAsItsFieldAndTheRestIsTheList) {
  HWND cb = MakeCombo(CBS_DROPDOWN);
  const int field = (int)SendMessage(cb, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
  RECT wr;
  GetWindowRect(cb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, field + 6);
  RECT dr;
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dr);
  EXPECT_EQ(dr.top, wr.top);
  EXPECT_EQ(dr.bottom - dr.top, 110);
  // A new field height resizes the window; moving it sets the list's height.
  EXPECT_EQ(SendMessage(cb, CB_SETITEMHEIGHT, (WPARAM)-1, 20), 0);
  EXPECT_EQ(SendMessage(cb, CB_SETITEMHEIGHT, (WPARAM)-1, 0), CB_ERR);
  GetWindowRect(cb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 26);
  MoveWindow(cb, 10, 10, 120, 200, TRUE);
  GetWindowRect(cb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 26);
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dr);
  EXPECT_EQ(dr.bottom - dr.top, 200);
  // The edit is the first child, id 1001.
  HWND edit = GetWindow(cb, GW_CHILD);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetDlgCtrlID(edit), 1001);
  char cls[32] = {};
  GetClassName(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
}

TEST_F(ComboTest, EditComboTypesNotifiesAndKeepsItsLimit) {
  HWND cb = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  HWND edit = GetWindow(cb, GW_CHILD);
  SetFocus(cb);
  EXPECT_EQ(GetFocus(), edit);  // the focus goes on to the edit
  EXPECT_EQ(Codes(5), "SETFOCUS");
  commands.clear();
  off::Type("ab");
  EXPECT_EQ(Text(cb), "ab");
  EXPECT_EQ(Codes(5), "EDITUPDATE EDITCHANGE EDITUPDATE EDITCHANGE");
  // A selection shows its text in the edit, selected, without EDITCHANGE.
  commands.clear();
  SendMessage(cb, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(Text(cb), "date");
  DWORD s = 0, e = 0;
  SendMessage(cb, CB_GETEDITSEL, (WPARAM)&s, (LPARAM)&e);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(e, 4u);
  EXPECT_EQ(Codes(5), "");
  EXPECT_TRUE(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)));
  EXPECT_EQ(SendMessage(cb, CB_GETEDITSEL, 0, 0), MAKELONG(1, 3));
  // The window text is the edit's.
  EXPECT_TRUE(SetWindowText(cb, "77"));
  EXPECT_EQ(Text(edit), "77");
  EXPECT_EQ(Text(cb), "77");
  // The limit cuts what is typed.
  SetWindowText(cb, "");
  EXPECT_TRUE(SendMessage(cb, CB_LIMITTEXT, 3, 0));
  off::Type("grapes");
  EXPECT_EQ(Text(cb), "gra");
  // Up and Down step through the items, the edit following.
  commands.clear();
  SendMessage(cb, CB_SETCURSEL, 0, 0);
  off::Press(VK_DOWN);
  EXPECT_EQ(Text(cb), "apple");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(5), "SELCHANGE");
  // Leaving the combo tells the parent once.
  commands.clear();
  HWND other = Make("Edit", "", WS_BORDER, 10, 100, 60, 20, 9);
  SetFocus(other);
  EXPECT_EQ(Codes(5), "KILLFOCUS");
}

// The selection messages carry positions in 16-bit words: 0xFFFF is -1,
// every other word is a position up to 65534; beyond that the object's
// call sets the edit's selection whole, and the pointer form of
// CB_GETEDITSEL reads it whole.
TEST_F(ComboTest, EditSelectionReachesEveryPositionOfALongText) {
  HWND cb = MakeCombo(CBS_DROPDOWN | CBS_AUTOHSCROLL, 5, false);
  const std::string text(100000, 'a');
  SetWindowText(cb, text.c_str());
  auto sel = [&] {
    DWORD s = 0, e = 0;
    SendMessage(cb, CB_GETEDITSEL, (WPARAM)&s, (LPARAM)&e);
    return std::make_pair(s, e);
  };
  EXPECT_TRUE(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(40000, 40000)));
  EXPECT_EQ(sel(), std::make_pair(DWORD(40000), DWORD(40000)));
  EXPECT_TRUE(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(32768, 0xFFFF)));
  EXPECT_EQ(sel(), std::make_pair(DWORD(32768), DWORD(100000))) << "to the end";
  CComboBox combo;
  combo.Attach(cb);
  EXPECT_TRUE(combo.SetEditSel(100000, 100000));
  EXPECT_EQ(sel(), std::make_pair(DWORD(100000), DWORD(100000)));
  EXPECT_TRUE(combo.SetEditSel(70000, -1));
  EXPECT_EQ(sel(), std::make_pair(DWORD(70000), DWORD(100000)));
  combo.Detach();
  // End puts the caret behind the last character, and a key typed there
  // (with no limit on the text) goes behind it
  SetFocus(cb);
  SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(0xFFFE, 0xFFFE));
  off::Press(VK_END);
  EXPECT_EQ(sel(), std::make_pair(DWORD(100000), DWORD(100000)));
  SendMessage(cb, CB_LIMITTEXT, 0, 0);
  off::Type("b");
  const int n = GetWindowTextLength(cb);
  EXPECT_EQ(n, 100001);
  std::string back(size_t(n) + 1, '\0');
  GetWindowText(cb, back.data(), n + 1);
  back.resize(size_t(n));
  EXPECT_TRUE(back == text + "b") << "ends with " << back.substr(back.size() - 3);
}

TEST_F(ComboTest, UpperCaseComboConvertsItemsAndTyping) {
  // English words ("LIME", "spikes"): their i and I are a pair in English, not in Turkish
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  HWND cb = MakeCombo(CBS_DROPDOWN | CBS_UPPERCASE, 5, false);
  SendMessage(cb, CB_ADDSTRING, 0, (LPARAM) "Mixed");
  EXPECT_EQ(ItemText(cb, 0), "MIXED");
  SetFocus(cb);
  off::Type("ab");
  EXPECT_EQ(Text(cb), "AB");
}

// Keys on a drop-down list and the notifications they cause, in order.
TEST_F(ComboTest, KeysSelectOpenAndCloseTheList) {
  HWND cb = MakeCombo(CBS_DROPDOWNLIST);  // unsorted: cherry apple date banana ...
  struct Step {
    std::function<void()> keys;
    int sel;
    bool dropped;
    const char* codes;
  };
  const Step steps[] = {
      {[&] { SetFocus(cb); }, -1, false, "SETFOCUS"},
      {[] { off::Press(VK_DOWN); }, 0, false, "SELCHANGE"},
      {[] { off::Press(VK_END); }, 7, false, "SELCHANGE"},
      {[] { off::Press(VK_DOWN); }, 7, false, ""},  // at the end
      {[] { off::Type("d"); }, 2, false, "SELCHANGE"},
      {[] { off::Type("d"); }, 2, false, ""},  // the only item starting with d
      {[] { off::Press(VK_F4); }, 2, true, "DROPDOWN"},
      {[] { off::Press(VK_DOWN); }, 3, true, "SELCHANGE"},
      {[] { off::Press(VK_RETURN); }, 3, false, "SELENDOK CLOSEUP"},
      {[] { AltDown(); }, 3, true, "DROPDOWN"},
      {[] { off::Press(VK_UP); }, 2, true, "SELCHANGE"},
      {[] { off::Press(VK_ESCAPE); }, 2, false, "SELENDCANCEL CLOSEUP"},
      {[] { off::Press(VK_F4); }, 2, true, "DROPDOWN"},
      {[] { off::Press(VK_F4); }, 2, false, "SELENDOK CLOSEUP"},
  };
  int n = 0;
  for (const Step& s : steps) {
    commands.clear();
    s.keys();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), s.sel) << "step " << n;
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0) != 0, s.dropped) << "step " << n;
    EXPECT_EQ(Codes(5), s.codes) << "step " << n;
    ++n;
  }
  // With the extended interface F4 does nothing and Down opens the list.
  SendMessage(cb, CB_SETEXTENDEDUI, TRUE, 0);
  EXPECT_TRUE(SendMessage(cb, CB_GETEXTENDEDUI, 0, 0));
  off::Press(VK_F4);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  off::Press(VK_DOWN);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Losing the focus closes the list as a cancel.
  commands.clear();
  HWND other = Make("Edit", "", WS_BORDER, 10, 100, 60, 20, 9);
  SetFocus(other);
  EXPECT_FALSE(IsWindowVisible(DroppedList()));
  EXPECT_EQ(Codes(5), "SELENDCANCEL CLOSEUP KILLFOCUS");
}

TEST_F(ComboTest, TypingInADropDownListSelectsByPrefix) {
  quilex::InstallVirtualClock();
  HWND cb = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT, 5, false);
  for (const char* s : {"car", "cart", "cat", "cow", "dog"}) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)s);
  SetFocus(cb);
  struct Step {
    int waitMs;
    const char* typed;
    const char* selected;
  };
  const Step steps[] = {
      {0, "cat", "cat"},     // a quick prefix
      {2000, "c", "cow"},    // later: the next item starting with c
      {2000, "cc", "cart"},  // the same letter again steps on: car, then cart
      {0, "o", "cart"},      // "cco" starts no item, nor does "o": the selection stays
      {2000, "d", "dog"},
  };
  int n = 0;
  for (const Step& st : steps) {
    quilex::AdvanceVirtualClock(st.waitMs);
    off::Type(st.typed);
    EXPECT_EQ(Text(cb), st.selected) << "step " << n++;
  }
  quilex::UninstallVirtualClock();
}

TEST_F(ComboTest, MouseOpensSelectsAndClosesTheList) {
  HWND cb = MakeCombo(CBS_DROPDOWNLIST);
  RECT wr;
  GetWindowRect(cb, &wr);
  // A click on the field opens the list below the combo.
  off::Click(wr.left + 20, wr.top + 5);
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  EXPECT_EQ(Codes(5), "SETFOCUS DROPDOWN");
  RECT lr;
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.top, wr.bottom);
  EXPECT_EQ(lr.left, wr.left);
  // A click on the third row selects it and closes the list.
  commands.clear();
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 2, (LPARAM)&ir);
  POINT p{ir.left + 10, ir.top + 2};
  ClientToScreen(list, &p);
  off::Click(p.x, p.y);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(5), "SELCHANGE SELENDOK CLOSEUP");
  // Opened again, a click elsewhere cancels; the press is spent.
  off::Click(wr.left + 20, wr.top + 5);
  ASSERT_TRUE(IsWindowVisible(list));
  commands.clear();
  off::Click(wr.left + 200, wr.top + 130);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(5), "SELENDCANCEL CLOSEUP");
  // Press on the field, drag onto an item and release there: that item.
  commands.clear();
  SendMessage(list, LB_GETITEMRECT, 4, (LPARAM)&ir);
  p = POINT{ir.left + 10, ir.top + 2};
  off::Play({off::Event{off::Event::Down, wr.left + 20, wr.top + 5}});
  ClientToScreen(list, &p);
  off::Play({off::Event{off::Event::Move, p.x, p.y}, off::Event{off::Event::Up, p.x, p.y}});
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(Codes(5), "DROPDOWN SELCHANGE SELENDOK CLOSEUP");
}

TEST_F(ComboTest, EditComboOpensOnlyFromItsButton) {
  HWND cb = MakeCombo(CBS_DROPDOWN);
  RECT wr;
  GetWindowRect(cb, &wr);
  off::Click(wr.left + 20, wr.top + 8);  // the edit
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  off::Click(wr.right - 8, wr.top + 8);  // the button
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Typing while open shows the first item the text starts; Enter takes it.
  commands.clear();
  SetWindowText(cb, "");
  off::Type("gr");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 6);
  off::Press(VK_RETURN);
  EXPECT_EQ(Text(cb), "grape");
  EXPECT_EQ(Codes(5), "EDITUPDATE EDITCHANGE EDITUPDATE EDITCHANGE SELCHANGE SELENDOK CLOSEUP");
  // Posted button messages at the button open it as a click does.
  PostMessage(cb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(wr.right - wr.left - 8, 5));
  PostMessage(cb, WM_LBUTTONUP, 0, MAKELPARAM(wr.right - wr.left - 8, 5));
  off::Pump();
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboTest, SimpleComboShowsItsListAlways) {
  HWND cb = Make("ComboBox", "", CBS_SIMPLE, 10, 10, 120, 100, 5);
  for (const char* f : kFruit) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)f);
  RECT wr;
  GetWindowRect(cb, &wr);
  EXPECT_EQ(wr.bottom - wr.top, 100);
  HWND list = GetWindow(GetWindow(cb, GW_CHILD), GW_HWNDNEXT);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 1, (LPARAM)&ir);
  POINT p{ir.left + 10, ir.top + 2};
  ClientToScreen(list, &p);
  off::ForgetLastClick();
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  EXPECT_EQ(Text(cb), "apple");
  EXPECT_EQ(GetFocus(), GetWindow(cb, GW_CHILD));
  EXPECT_EQ(Codes(5), "SETFOCUS SELCHANGE DBLCLK");
}

TEST_F(ComboTest, AListWindowMadeByOthersIsAPlainListBox) {
  // Class names are found in any case.
  HWND lb = Make("COMBOLBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 10, 100, 80, 9);
  ASSERT_NE(lb, nullptr);
  for (const char* f : kFruit) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)f);
  RECT ir;
  SendMessage(lb, LB_GETITEMRECT, 2, (LPARAM)&ir);
  POINT p{ir.left + 5, ir.top + 2};
  ClientToScreen(lb, &p);
  off::Click(p.x, p.y);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  std::vector<int> codes;
  for (const auto& c : commands)
    if (c.id == 9) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
}

// ---- owner drawing ------------------------------------------------------------------------

struct OwnerLog {
  std::vector<std::string> lines;
};
OwnerLog g_owner;

LRESULT CALLBACK OwnerHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      g_owner.lines.push_back("measure " + std::to_string(mis->CtlType) + " " + std::to_string((int)mis->itemID));
      mis->itemHeight = (int)mis->itemID == -1 ? 18 : 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      g_owner.lines.push_back("draw " + std::to_string(dis->CtlType) + " " + std::to_string((int)dis->itemID) +
                              ((dis->itemState & ODS_COMBOBOXEDIT) ? " field" : "") + " data " +
                              std::to_string(dis->itemData));
      FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(COLOR_WINDOW));
      return TRUE;
    }
    case WM_COMPAREITEM: {
      auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      g_owner.lines.push_back("compare " + std::to_string(cis->CtlType));
      return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
    }
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(l);
      g_owner.lines.push_back("delete " + std::to_string(d->CtlType) + " data " + std::to_string(d->itemData));
      return TRUE;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}

TEST_F(ComboTest, OwnerDrawnComboAsksItsParent) {
  g_owner.lines.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerHost;
  wc.lpszClassName = "QxOwnerHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "QxOwnerHost", "", WS_POPUP | WS_VISIBLE, 300, 20, 200, 160, nullptr, nullptr, nullptr,
                             nullptr);
  HWND cb = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT,
                           10, 10, 120, 100, host, (HMENU)6, nullptr, nullptr);
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, (WPARAM)-1, 0), 18);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), 16);
  // Items are their data, ordered by the parent.
  SendMessage(cb, CB_ADDSTRING, 0, 30);
  SendMessage(cb, CB_ADDSTRING, 0, 10);
  SendMessage(cb, CB_ADDSTRING, 0, 20);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 2, 0), 30);
  EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "x"), CB_ERR);
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  UpdateWindow(cb);
  SendMessage(cb, CB_DELETESTRING, 0, 0);
  DestroyWindow(host);
  UnregisterClass("QxOwnerHost", nullptr);
  const std::vector<std::string> want = {"measure 3 -1",     "measure 3 0",      "compare 3",
                                         "compare 3",        "compare 3",        "draw 3 1 field data 20",
                                         "delete 3 data 10", "delete 3 data 20", "delete 3 data 30"};
  std::vector<std::string> got;
  for (const auto& s : g_owner.lines)
    if (s.rfind("compare", 0) == 0 || s.rfind("measure", 0) == 0 || s.find("field") != std::string::npos ||
        s.rfind("delete", 0) == 0)
      got.push_back(s);
  EXPECT_EQ(got, want);
}

// The dropped list asks the combo's parent for its colours with its own
// window, and the parent may move it from there.
int g_listColours = 0;
LRESULT CALLBACK ColourHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CTLCOLORLISTBOX) {
    HWND from = HwndFromValue((uint32_t)l);
    char cls[32] = {};
    GetClassName(from, cls, sizeof cls);
    if (std::string(cls) == "ComboLBox") {
      ++g_listColours;
      RECT r;
      GetWindowRect(from, &r);
      if (r.right - r.left != 200)
        SetWindowPos(from, nullptr, r.left, r.top, 200, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return (LRESULT)GetSysColorBrush(COLOR_INFOBK);
    }
  }
  return DefWindowProc(h, m, w, l);
}

// The list opens under the combo box, left edges lined up, whole on the
// work area of the combo box's monitor: moved along only as far as that
// work area's edge needs (the combo box partly past it or across two
// monitors), above it where there is no room below, and where there is room
// on neither side on the side with more, as tall as that room holds rows.
TEST_F(ComboTest, TheListOpensUnderTheComboBoxWholeOnTheWorkAreaOfItsMonitor) {
  // a primary monitor with its task bar at the bottom, a smaller one on its
  // right, lined up at their bottom
  const quilex::user::MonitorArea primary{RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 994}};
  const quilex::user::MonitorArea right{RECT{1280, 256, 2304, 1024}, RECT{1280, 256, 2304, 1024}};
  quilex::user::SetScreenSize(2304, 1024);
  quilex::user::SetMonitors({primary, right});
  enum Side { Below, Above };
  struct Case {
    const char* name;
    POINT at;  // the combo box's top-left corner on the screen
    int listHeight;
    RECT work;
    Side side;
    bool whole;  // every row the list asks for shows
  } cases[] = {
      {"in the middle", {400, 300}, 110, primary.work, Below, true},
      {"at the bottom of the work area", {400, 960}, 110, primary.work, Above, true},
      {"across the right edge of the work area", {1200, 300}, 110, primary.work, Below, true},
      {"partly past the left edge of the work area", {-40, 300}, 110, primary.work, Below, true},
      {"across two monitors, mostly on the right one", {1250, 600}, 110, right.work, Below, true},
      {"taller than the room below and above it", {1500, 560}, 600, right.work, Below, false},
      {"taller than the room below and above it, more room above", {1500, 700}, 600, right.work, Above, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND cb = Make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 120, c.listHeight, 5);
    for (int i = 0; i < 60; ++i) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)std::to_string(i).c_str());
    RECT combo, list;
    auto dropAt = [&](POINT at) {
      RECT host;
      GetWindowRect(cb, &combo);
      GetWindowRect(host_, &host);
      SetWindowPos(host_, nullptr, host.left + at.x - combo.left, host.top + at.y - combo.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      GetWindowRect(cb, &combo);
      SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
      GetWindowRect(DroppedList(), &list);
    };
    dropAt(POINT{400, 100});  // with room below it: as tall as it asks
    const LONG asked = list.bottom - list.top;
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    dropAt(c.at);
    ASSERT_EQ(combo.left, c.at.x);
    const LONG width = list.right - list.left;
    EXPECT_TRUE(list.left >= c.work.left && list.top >= c.work.top && list.right <= c.work.right &&
                list.bottom <= c.work.bottom)
        << "the list at " << list.left << "," << list.top << " " << width << "x" << list.bottom - list.top;
    EXPECT_EQ(list.left, std::clamp(combo.left, c.work.left, c.work.right - width));
    if (c.side == Below) EXPECT_EQ(list.top, combo.bottom);
    else EXPECT_EQ(list.bottom, combo.top);
    const int rows = (int)SendMessage(DroppedList(), LB_GETITEMHEIGHT, 0, 0);
    RECT inside;
    GetClientRect(DroppedList(), &inside);
    EXPECT_EQ(inside.bottom % rows, 0) << "a row shows in part";
    if (c.whole) EXPECT_EQ(list.bottom - list.top, asked);
    else EXPECT_LT(list.bottom - list.top, asked);
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(cb);
  }
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

TEST_F(ComboTest, ListWindowAsksTheParentForItsColours) {
  g_listColours = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = ColourHost;
  wc.lpszClassName = "QxColourHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "QxColourHost", "", WS_POPUP | WS_VISIBLE, 300, 20, 200, 160, nullptr, nullptr, nullptr,
                             nullptr);
  HWND cb = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 10, 10, 120, 100, host,
                           (HMENU)6, nullptr, nullptr);
  for (const char* f : kFruit) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)f);
  SetFocus(cb);
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  off::Pump();
  HWND list = DroppedList();
  ASSERT_TRUE(IsWindowVisible(list));
  EXPECT_GT(g_listColours, 0);
  RECT r;
  GetWindowRect(list, &r);
  EXPECT_EQ(r.right - r.left, 200);
  // Destroyed while open: the list goes with it and lets the capture go.
  DestroyWindow(cb);
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(host);
  UnregisterClass("QxColourHost", nullptr);
}

// A parent that, like a program checking typed values, opens the list on a
// text no item starts and selects the item the text names whole, from
// inside CBN_EDITCHANGE.
LRESULT CALLBACK CheckingHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && HIWORD(w) == CBN_EDITCHANGE) {
    HWND cb = HwndFromValue((uint32_t)l);
    char text[64] = {};
    GetWindowText(cb, text, sizeof text);
    if (SendMessage(cb, CB_FINDSTRING, (WPARAM)-1, (LPARAM)text) == CB_ERR) {
      SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    } else {
      const LRESULT i = SendMessage(cb, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
      if (i >= 0) {
        SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
        SendMessage(cb, CB_SETCURSEL, (WPARAM)i, 0);
      }
    }
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(ComboTest, ParentMaySelectAndOpenFromInsideEditChange) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CheckingHost;
  wc.lpszClassName = "QxCheckingHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "QxCheckingHost", "", WS_POPUP | WS_VISIBLE, 300, 20, 200, 160, nullptr, nullptr,
                             nullptr, nullptr);
  HWND cb = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, 10, 10, 120, 100, host,
                           (HMENU)6, nullptr, nullptr);
  for (const char* f : {"2", "4", "16"}) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)f);
  SetFocus(cb);
  off::Type("x");
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  off::Press(VK_BACK);
  off::Type("4");
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(cb), "4");
  off::Type("7");  // replaces the selected text
  EXPECT_EQ(Text(cb), "7");
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  DestroyWindow(host);
  UnregisterClass("QxCheckingHost", nullptr);
}

// A parent object that draws items itself, and a combo class that draws its own.
class DrawingParent : public CWnd {
 public:
  int draws = 0;
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { ++draws; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DrawingParent, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class OwnCombo : public CComboBox {
 public:
  int draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
  void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 20; }
};

TEST_F(ComboTest, ComboObjectsDrawTheirOwnItemsAndPlainOnesLeaveThemToTheParent) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "QxDrawingParent";
  RegisterClass(&wc);
  DrawingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, "QxDrawingParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 160, host_, nullptr));
  OwnCombo own;
  CComboBox plain;
  const DWORD style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
  ASSERT_TRUE(own.Create(style, CRect(10, 10, 130, 110), &parent, 11));
  ASSERT_TRUE(plain.Create(style, CRect(10, 50, 130, 150), &parent, 12));
  EXPECT_EQ(own.GetItemHeight(-1), 20);
  own.AddString("x");
  plain.AddString("y");
  own.SetCurSel(0);
  plain.SetCurSel(0);
  off::Pump();
  EXPECT_GT(own.draws, 0);
  EXPECT_GT(parent.draws, 0);
  const int before = parent.draws;
  own.Invalidate();
  off::Pump();
  EXPECT_EQ(parent.draws, before);  // the combo object drew its own
  parent.DestroyWindow();
  UnregisterClass("QxDrawingParent", nullptr);
}

// A parent that ends everything when a choice is made.
LRESULT CALLBACK EndingHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND && (HIWORD(w) == CBN_SELENDOK || HIWORD(w) == CBN_SELCHANGE)) {
    DestroyWindow(HwndFromValue((uint32_t)l));
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST_F(ComboTest, ParentMayDestroyTheComboInsideItsNotifications) {
  WNDCLASS wc{};
  wc.lpfnWndProc = EndingHost;
  wc.lpszClassName = "QxEndingHost";
  RegisterClass(&wc);
  HWND host = CreateWindowEx(0, "QxEndingHost", "", WS_POPUP | WS_VISIBLE, 300, 20, 200, 160, nullptr, nullptr, nullptr,
                             nullptr);
  for (DWORD kind : {(DWORD)CBS_DROPDOWNLIST, (DWORD)CBS_DROPDOWN}) {
    HWND cb = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | kind, 10, 10, 120, 100, host, (HMENU)6, nullptr,
                             nullptr);
    for (const char* f : kFruit) SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)f);
    SetFocus(cb);
    off::Press(VK_F4);
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    off::Press(VK_DOWN);  // CBN_SELCHANGE: the combo goes
    EXPECT_FALSE(IsWindow(cb));
    EXPECT_EQ(DroppedList(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
  }
  DestroyWindow(host);
  UnregisterClass("QxEndingHost", nullptr);
}

// ---- the look ------------------------------------------------------------------------------

TEST_F(ComboTest, CombosMatchTheReference) {
  HWND list = MakeCombo(CBS_DROPDOWNLIST, 5);
  SendMessage(list, CB_SETCURSEL, 1, 0);
  HWND edit = Make("ComboBox", "typed", CBS_DROPDOWN | WS_VSCROLL, 10, 40, 120, 100, 6);
  HWND off1 = Make("ComboBox", "", CBS_DROPDOWNLIST | WS_DISABLED, 10, 70, 120, 100, 7);
  SendMessage(off1, CB_ADDSTRING, 0, (LPARAM) "disabled");
  SendMessage(off1, CB_SETCURSEL, 0, 0);
  HWND simple = Make("ComboBox", "", CBS_SIMPLE, 140, 10, 90, 80, 8);
  for (const char* f : kFruit) SendMessage(simple, CB_ADDSTRING, 0, (LPARAM)f);
  SetFocus(list);
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "combos"));
  (void)edit;
  // The dropped list is a window of its own.
  off::Press(VK_F4);
  HWND dropped = DroppedList();
  ASSERT_TRUE(IsWindowVisible(dropped));
  EXPECT_TRUE(MatchesReference(dropped, "combo_dropped"));
}

}  // namespace
