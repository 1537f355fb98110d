// The list box: its messages, keys and mouse in each selection mode, a long
// list, owner-drawn items and its look.
#include "fixture.h"

#include <platform/gdisurface.h>
#include <platform/locale.h>

#include <sstream>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

// Keys separated by blanks, with "Shift+" / "Ctrl+" ("Space", "Up", "Down",
// "PgUp", "PgDn", "Home", "End", or a letter typed).
void Keys(const std::string& script) {
  std::istringstream in(script);
  std::string step;
  while (in >> step) {
    bool shift = false, ctrl = false;
    // Prefixes are stripped one at a time until none is left, so Shift+ and Ctrl+ may be combined
    // in either order.
    for (;;) {
      if (step.rfind("Shift+", 0) == 0) shift = true, step.erase(0, 6);
      else if (step.rfind("Ctrl+", 0) == 0) ctrl = true, step.erase(0, 5);
      else break;
    }
    // Only a single lowercase letter is typed as text; a capital falls through and fails as an
    // unknown key.
    if (step.size() == 1 && std::islower((unsigned char)step[0])) {
      off::Type(step);
      continue;
    }
    UINT vk = 0;
    if (step == "Up") vk = VK_UP;
    else if (step == "Down") vk = VK_DOWN;
    else if (step == "PgUp") vk = VK_PRIOR;
    else if (step == "PgDn") vk = VK_NEXT;
    else if (step == "Home") vk = VK_HOME;
    else if (step == "End") vk = VK_END;
    else if (step == "Space") vk = VK_SPACE;
    // A misspelt key fails here instead of being skipped. ASSERT returns from Keys only, so the
    // calling test carries on.
    ASSERT_NE(vk, 0u) << step;
    // The modifiers are held down around the press and let go in reverse order, so none stays down
    // for the next step.
    if (shift) off::Key(VK_SHIFT, true);
    if (ctrl) off::Key(VK_CONTROL, true);
    off::Press(vk);
    if (ctrl) off::Key(VK_CONTROL, false);
    if (shift) off::Key(VK_SHIFT, false);
  }
}

// The selected items as "1,2,5" (single selection: the current one).
std::string Selected(HWND lb) {
  std::string s;
  const int n = (int)SendMessage(lb, LB_GETCOUNT, 0, 0);
  // Compared with > 0 because LB_GETSEL answers LB_ERR, a negative number, for a bad index.
  for (int i = 0; i < n; ++i)
    if (SendMessage(lb, LB_GETSEL, i, 0) > 0) s += (s.empty() ? "" : ",") + std::to_string(i);
  return s;
}

std::string TextOf(HWND lb, int i) {
  // LB_GETTEXT is not told the size of the buffer, so items read this way must be shorter than 64
  // bytes. The zero fill makes a failed read come back as an empty string.
  char buf[64] = {};
  SendMessage(lb, LB_GETTEXT, i, (LPARAM)buf);
  return buf;
}

// Sixteen names already in sorted order, so they have the same indexes with and without LBS_SORT.
// The tests count on these positions, such as "grape" at 6 and "guava" at 7.
const char* kNames[] = {"apple", "banana", "cherry", "date",  "elder", "fig",   "grape", "guava",
                        "kiwi",  "lemon",  "lime",   "mango", "melon", "olive", "peach", "pear"};

class ListBoxTest : public ControlsTest {
 protected:
  HWND MakeList(DWORD style, int h = 100, bool fill = true) {
    // LBS_NOINTEGRALHEIGHT keeps the height that was asked for, where the list would otherwise
    // shrink to whole rows. The id 7 is what the tests use to pick out this list's notifications.
    HWND lb = Make("ListBox", "", style | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 10, 10, 120, h, 7);
    if (fill)
      for (const char* n : kNames) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)n);
    return lb;
  }
  int SelChanges() const {
    int n = 0;
    for (const auto& c : commands) n += c.code == LBN_SELCHANGE;
    return n;
  }
};

}  // namespace

// ---- messages ----------------------------------------------------------------------

TEST_F(ListBoxTest, TableOfListBoxMessages) {
  // English words ("LIME", "spikes"): their i and I are a pair in English, not in Turkish
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  struct Case {
    const char* what;
    DWORD style;
    UINT msg;
    WPARAM w;
    LPARAM l;
    LRESULT result;
  };
  // Valid indexes are 0 to 15, so 16 is the first one past the end. A search starts after the
  // index in w and wraps: from 7, "g" passes the end and comes back to "grape" at 6, while -1
  // starts at the top. "Dog" sorts after "date" at 3 and so lands at 4.
  const Case cases[] = {
      {"count", 0, LB_GETCOUNT, 0, 0, 16},
      {"text length", 0, LB_GETTEXTLEN, 1, 0, 6},
      {"text length past the end", 0, LB_GETTEXTLEN, 16, 0, LB_ERR},
      {"insert at an index", 0, LB_INSERTSTRING, 2, (LPARAM) "zz", 2},
      {"insert -1 appends", 0, LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "zz", 16},
      {"insert past the end", 0, LB_INSERTSTRING, 40, (LPARAM) "zz", LB_ERR},
      {"sorted add finds its place", LBS_SORT, LB_ADDSTRING, 0, (LPARAM) "Dog", 4},
      {"unsorted add appends", 0, LB_ADDSTRING, 0, (LPARAM) "Dog", 16},
      {"delete answers the count left", 0, LB_DELETESTRING, 3, 0, 15},
      {"delete past the end", 0, LB_DELETESTRING, 16, 0, LB_ERR},
      {"find a prefix, any case", 0, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "GU", 7},
      {"find starts after the index", 0, LB_FINDSTRING, 7, (LPARAM) "g", 6},
      {"find nothing", 0, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "x", LB_ERR},
      {"exact needs the whole text", 0, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "lim", LB_ERR},
      {"exact ignores case", 0, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "LIME", 10},
      {"select a string", 0, LB_SELECTSTRING, (WPARAM)-1, (LPARAM) "me", 12},
      {"set current", 0, LB_SETCURSEL, 5, 0, 5},
      {"set current -1 clears (and says LB_ERR)", 0, LB_SETCURSEL, (WPARAM)-1, 0, LB_ERR},
      {"set current past the end", 0, LB_SETCURSEL, 16, 0, LB_ERR},
      {"no current at first", 0, LB_GETCURSEL, 0, 0, LB_ERR},
      {"set current in a multiple list", LBS_MULTIPLESEL, LB_SETCURSEL, 1, 0, LB_ERR},
      {"setsel in a single list", 0, LB_SETSEL, TRUE, 1, LB_ERR},
      {"setsel past the end", LBS_EXTENDEDSEL, LB_SETSEL, TRUE, 16, LB_ERR},
      {"setsel -1 selects all", LBS_MULTIPLESEL, LB_SETSEL, TRUE, -1, 0},
      {"selcount in a single list", 0, LB_GETSELCOUNT, 0, 0, LB_ERR},
      {"selcount none", LBS_EXTENDEDSEL, LB_GETSELCOUNT, 0, 0, 0},
      {"getsel past the end", 0, LB_GETSEL, 16, 0, LB_ERR},
      {"item data past the end", 0, LB_GETITEMDATA, 16, 0, LB_ERR},
      {"top index past the end", 0, LB_SETTOPINDEX, 16, 0, LB_ERR},
      {"caret past the end", 0, LB_SETCARETINDEX, 16, 0, LB_ERR},
      {"too tall an item", 0, LB_SETITEMHEIGHT, 0, 256, LB_ERR},
      {"item rect past the end", 0, LB_GETITEMRECT, 16, 0, LB_ERR},
  };
  for (const Case& c : cases) {
    HWND lb = MakeList(c.style);
    RECT r{};
    // LB_GETITEMRECT writes through its last parameter, so it gets the address of a real RECT in
    // place of the value from the table.
    const LPARAM l = c.msg == LB_GETITEMRECT ? (LPARAM)&r : c.l;
    EXPECT_EQ(SendMessage(lb, c.msg, c.w, l), c.result) << c.what;
    // Each case has a fresh list, so an insertion or a selection cannot affect the next one.
    DestroyWindow(lb);
  }
}

// Items are the user's texts: finding them without case and the sorted
// insert follow the user's language (every alphabet, the Turkish pairs).
TEST_F(ListBoxTest, FindAndSortFollowTheUsersLanguage) {
  const quilex::LocaleTable* C = &quilex::EnglishUSLocale();
  const quilex::LocaleTable* de = &quilex::GermanTestLocale();
  const quilex::LocaleTable* tr = &quilex::TurkishTestLocale();
  // UTF-8 texts in the order they are added to an unsorted list; the table below refers to them by
  // index.
  const char* items[] = {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",  // Москва
                         "\xCF\x89mega",
                         "\xC3\x84rzte",
                         "\xC4\xB0stanbul",
                         "\xC4\xB1l\xC4\xB1k su",
                         "Isparta"};
  const struct {
    const quilex::LocaleTable* table;
    UINT msg;
    const char* text;
    const char* found;  // null: LB_ERR
  } finds[] = {
      {C, LB_FINDSTRING, "\xD0\xBC\xD0\xBE\xD1\x81", items[0]},
      {C, LB_FINDSTRINGEXACT, "\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", items[0]},
      {C, LB_FINDSTRINGEXACT, "\xCE\xA9MEGA", items[1]},
      {de, LB_FINDSTRING, "\xC3\xA4rz", items[2]},
      {C, LB_FINDSTRING, "isp", "Isparta"},
      {tr, LB_FINDSTRING, "ist", items[3]},
      {tr, LB_FINDSTRING, "ILIK", items[4]},
      {tr, LB_FINDSTRING, "isp", nullptr},  // Isparta starts with the capital of ı
      {tr, LB_SELECTSTRING, "\xC4\xB1sp", "Isparta"},
  };
  HWND lb = MakeList(0, 100, false);
  for (const char* item : items) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)item);
  for (const auto& f : finds) {
    // The list was filled before any scope was set, so these cases show that a search uses the
    // locale in force when the message arrives.
    quilex::LocaleScope scope(*f.table);
    const LRESULT i = SendMessage(lb, f.msg, (WPARAM)-1, (LPARAM)f.text);
    // Texts are compared instead of indexes, so a failure names the item that was found.
    EXPECT_EQ(i == LB_ERR ? std::string("<none>") : TextOf(lb, (int)i), f.found ? f.found : "<none>")
        << f.table->Get(LOCALE_SLANGUAGE) << ": " << f.text;
  }
  for (const quilex::LocaleTable* table : {C, de}) {
    quilex::LocaleScope scope(*table);
    // Made and filled inside the scope, since each sorted add picks its place by the current
    // locale.
    HWND sorted = MakeList(LBS_SORT, 100, false);
    // One literal is split after its escape because a hex escape takes in all the hex digits that
    // follow, and the c of "clair" is one.
    for (const char* item : {"Zebra",
                             "\xC3\xA9"
                             "clair",
                             "\xC3\x84pfel", "Birne", "Apfel", "Eber"})
      SendMessage(sorted, LB_ADDSTRING, 0, (LPARAM)item);
    std::string order;
    for (int i = 0; i < 6; ++i) order += TextOf(sorted, i) + " ";
    // An accented letter sorts beside its plain form and not after z, and both tables must give
    // this same order.
    EXPECT_EQ(order,
              "Apfel \xC3\x84pfel Birne Eber \xC3\xA9"
              "clair Zebra ")
        << table->Get(LOCALE_SLANGUAGE);
    DestroyWindow(sorted);
  }
}

TEST_F(ListBoxTest, ContentsSelectionAndGeometryHoldTogether) {
  HWND lb = MakeList(LBS_SORT);
  // Sorted inserts keep the order; the current item follows inserts before it.
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 3, 0), 3);  // "date"
  // "Apricot" goes between "apple" and "banana" despite its capital, which pushes "date" from 3 to
  // 4.
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, (LPARAM) "Apricot"), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
  EXPECT_EQ(TextOf(lb, 4), "date");
  // Deleting the current item leaves none; deleting before it moves it.
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  // With item 0 gone, "date" is back at 3, and that is the index deleted next.
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
  SendMessage(lb, LB_DELETESTRING, 3, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // Item data rides with its item.
  SendMessage(lb, LB_SETITEMDATA, 5, 0xBEEF);
  // LB_INSERTSTRING puts the text at the given index even in a sorted list, so the item at 5 moves
  // to 6.
  SendMessage(lb, LB_INSERTSTRING, 0, (LPARAM) "first");
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 6, 0), 0xBEEF);
  // Rows, top index, and the item under a point.
  const int hgt = (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
  // The height is used as a divisor below, so the test stops here if it is zero.
  ASSERT_GT(hgt, 0);
  EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 4, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 4);
  RECT r{};
  SendMessage(lb, LB_GETITEMRECT, 6, (LPARAM)&r);
  // With item 4 at the top, item 6 is two rows down.
  EXPECT_EQ(r.top, 2 * hgt);
  EXPECT_EQ(r.bottom - r.top, hgt);
  // The low word is the item; a high word of 0 says that the point lies inside the client area.
  EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 2 * hgt + 1)), MAKELONG(6, 0));
  // The top index never leaves rows empty below the last item.
  SendMessage(lb, LB_SETTOPINDEX, 15, 0);
  const int top = (int)SendMessage(lb, LB_GETTOPINDEX, 0, 0);
  RECT cr;
  GetClientRect(lb, &cr);
  // The list holds 16 items again by now. The highest top index leaves just the full rows below
  // it: if 7 rows fit, it is 16 - 7 = 9.
  EXPECT_EQ(top, 16 - cr.bottom / hgt);
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
  // Integral height: without LBS_NOINTEGRALHEIGHT the list shrinks to whole rows.
  HWND whole = Make("ListBox", "", 0, 10, 10, 100, 3 * hgt + hgt / 2, 8);
  GetClientRect(whole, &cr);
  EXPECT_EQ(cr.bottom % hgt, 0);
}

// ---- keys --------------------------------------------------------------------------

TEST_F(ListBoxTest, KeysMoveAndSelectInEachMode) {
  struct Case {
    const char* what;
    DWORD style;
    const char* keys;
    const char* selected;
    // -1 means that the caret is not compared for this case.
    int caret;
  };
  // In the single mode the first Down selects item 0, but in the other modes the caret already
  // stands at 0 and Down moves it to 1. In the toggling case item 0 is set, item 2 is set and
  // cleared again, and item 3 is set, which gives "0,3". Shift+Up at item 0 has nowhere to go, so
  // the third one changes nothing.
  const Case cases[] = {
      {"single: down twice", 0, "Down Down", "1", 1},  // the first Down selects item 0
      {"single: end then up", 0, "End Up", "14", 14},
      {"single: home", 0, "End Home", "0", 0},
      {"single: page down moves a page less one", 0, "Down PgDn", "", -1},
      {"single: type-ahead by letter", 0, "g g", "7", 7},
      {"single: type-ahead wraps", 0, "g g g", "6", 6},
      {"multiple: keys move only the caret", LBS_MULTIPLESEL, "Down Down", "", 2},
      {"multiple: space toggles", LBS_MULTIPLESEL, "Space Down Down Space Space Down Space", "0,3", 3},
      {"extended: plain keys select one", LBS_EXTENDEDSEL, "Down Down", "2", 2},
      {"extended: shift extends from the anchor", LBS_EXTENDEDSEL, "Down Shift+Down Shift+Down", "1,2,3", 3},
      {"extended: shift back over the anchor", LBS_EXTENDEDSEL, "Down Down Shift+Up Shift+Up Shift+Up", "0,1,2", 0},
      {"extended: ctrl moves without selecting", LBS_EXTENDEDSEL, "Down Ctrl+Down Ctrl+Down", "1", 3},
      {"extended: ctrl+space adds", LBS_EXTENDEDSEL, "Down Ctrl+Down Ctrl+Down Ctrl+Space", "1,3", 3},
      {"extended: shift+end", LBS_EXTENDEDSEL,
       "Down Down Down Down Down Down Down Down Down Down Down Down Down "
       "Shift+End",
       "13,14,15", 15},
  };
  for (const Case& c : cases) {
    HWND lb = MakeList(c.style | LBS_NOTIFY);
    SetFocus(lb);
    // Taking the focus may have logged notifications already.
    commands.clear();
    Keys(c.keys);
    std::string want = c.selected;
    // The case is recognised by the words in its description, so changing that text also removes
    // this computed expectation.
    if (std::string(c.what).find("page down") != std::string::npos) {
      // The page is the visible rows less one.
      RECT cr;
      GetClientRect(lb, &cr);
      const int page = cr.bottom / (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
      // Down selects item 0 and PgDn then moves page - 1 rows; with 7 full rows the result is item
      // 6.
      want = std::to_string(page - 1);
    }
    EXPECT_EQ(Selected(lb), want) << c.what;
    if (c.caret >= 0) {
      EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), c.caret) << c.what;
    }
    // The caret stays in view.
    const int caret = (int)SendMessage(lb, LB_GETCARETINDEX, 0, 0);
    RECT r{};
    SendMessage(lb, LB_GETITEMRECT, caret, (LPARAM)&r);
    RECT cr;
    GetClientRect(lb, &cr);
    EXPECT_GE(r.top, 0) << c.what;
    // The bottom edge is checked too, so a caret row that is only partly visible fails.
    EXPECT_LE(r.bottom, cr.bottom) << c.what;
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxTest, NotificationsReachTheParent) {
  HWND lb = MakeList(LBS_NOTIFY);
  // A second list whose only job is to take the focus away later.
  HWND other = Make("ListBox", "", 0, 150, 10, 60, 60, 9);
  SetFocus(lb);
  Keys("Down Down Down");
  // Messages from the program itself do not notify.
  SendMessage(lb, LB_SETCURSEL, 5, 0);
  // A key that changes nothing does not either.
  Keys("Home Home");
  std::vector<int> codes;
  for (const auto& c : commands)
    if (c.id == 7) codes.push_back(c.code);
  // The three Down keys select 0, 1 and 2. LB_SETCURSEL to 5 is silent, the first Home goes to 0
  // and gives the fourth change, and the second Home finds nothing to change.
  EXPECT_EQ(codes, (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
  commands.clear();
  SetFocus(other);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0].code, LBN_KILLFOCUS);
  EXPECT_EQ(commands[0].from, lb);
  // Double click on an item.
  commands.clear();
  // Starts the click count afresh, so the two clicks below form the double click by themselves.
  off::ForgetLastClick();
  const int hgt = (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
  // The middle of the second row, which is item 1 because Home left the list scrolled to the top.
  POINT p = At(lb, 20, hgt + hgt / 2);
  off::Click(p.x, p.y);
  off::Click(p.x, p.y);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  bool dbl = false;
  for (const auto& c : commands) dbl |= c.id == 7 && c.code == LBN_DBLCLK;
  EXPECT_TRUE(dbl);
}

// ---- mouse -------------------------------------------------------------------------

TEST_F(ListBoxTest, MouseSelectsDragsAndScrolls) {
  HWND lb = MakeList(LBS_EXTENDEDSEL | LBS_NOTIFY);
  const int hgt = (int)SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
  // Gives the middle of a visible row; row and item number agree only while the top index is 0.
  auto row = [&](int i) { return At(lb, 20, i * hgt + hgt / 2); };
  // Click 1, drag to 3: a range.
  POINT a = row(1), b = row(3);
  off::ButtonDown(a.x, a.y);
  off::MoveMouse(b.x, b.y);
  off::ButtonUp(b.x, b.y);
  EXPECT_EQ(Selected(lb), "1,2,3");
  // The drag has to give the mouse back, or later input would still go to this list.
  EXPECT_EQ(GetCapture(), nullptr);
  // Ctrl+click adds, shift+click ranges from the anchor.
  off::ForgetLastClick();
  POINT c = row(5);
  off::Key(VK_CONTROL, true);
  off::Click(c.x, c.y);
  off::Key(VK_CONTROL, false);
  EXPECT_EQ(Selected(lb), "1,2,3,5");
  off::ForgetLastClick();
  POINT d = row(0);
  off::Key(VK_SHIFT, true);
  off::Click(d.x, d.y);
  off::Key(VK_SHIFT, false);
  // The Ctrl+click moved the anchor to 5, so the range runs from 5 to 0 and takes in item 4, which
  // was not selected before.
  EXPECT_EQ(Selected(lb), "0,1,2,3,4,5");
  // The wheel scrolls three rows a notch.
  off::Wheel(a.x, a.y, -WHEEL_DELTA);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 3);
  // The scroll bar follows.
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), 3);

  // Multiple selection: each click toggles.
  HWND multi = Make("ListBox", "", LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, 140, 10, 80, 100, 8);
  for (const char* n : kNames) SendMessage(multi, LB_ADDSTRING, 0, (LPARAM)n);
  auto mrow = [&](int i) { return At(multi, 20, i * hgt + hgt / 2); };
  for (int i : {2, 4, 2}) {
    // Without this, quick clicks could be paired as double clicks and not count as separate
    // toggles.
    off::ForgetLastClick();
    POINT p = mrow(i);
    off::Click(p.x, p.y);
  }
  // Item 2 is switched on and off again, so only item 4 stays selected.
  EXPECT_EQ(Selected(multi), "4");
}

// ---- a long list -------------------------------------------------------------------

TEST_F(ListBoxTest, HundredThousandItemsScrollAndSelectWithKeys) {
  HWND lb = MakeList(LBS_EXTENDEDSEL, 100, false);
  char buf[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(buf, sizeof buf, "Item %06d", i);
    // An unsorted add answers the new index, which is i. ASSERT ends the test at the first wrong
    // answer instead of reporting up to 100000 of them.
    ASSERT_EQ(SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf), i);
  }
  SetFocus(lb);
  Keys("End");
  EXPECT_EQ(Selected(lb), "99999");
  Keys("Shift+PgUp Shift+Up");
  const int page = (int)SendMessage(lb, LB_GETSELCOUNT, 0, 0);
  EXPECT_GT(page, 2);
  const int caret = (int)SendMessage(lb, LB_GETCARETINDEX, 0, 0);
  // The caret has moved up past the rows in view, so the list scrolls just far enough to make it
  // the top row.
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), caret);
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(lb, SB_VERT, &si);
  // 99999 does not fit in 16 bits, so the range and position must be kept as full integers.
  EXPECT_EQ(si.nMax, 99999);
  EXPECT_EQ(si.nPos, caret);
  Keys("Home Down");
  // Plain keys drop the extended range: Home selects 0 alone, then Down selects 1 alone.
  EXPECT_EQ(Selected(lb), "1");
  // Type-ahead finds nothing new among same-letter items past the caret... and wraps.
  std::vector<int> items(4);
  // The answer is the number of indexes written, here one, although the buffer has room for four.
  EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 4, (LPARAM)items.data()), 1);
  EXPECT_EQ(items[0], 1);
}

TEST_F(ListBoxTest, SortedFillInNoOrderKeepsOrderAcrossInsertsAndDeletes) {
  HWND lb = MakeList(LBS_SORT, 100, false);
  char buf[32];
  // A fixed seed makes each run use the same sequence; the unsigned arithmetic wraps on overflow,
  // as the generator needs.
  unsigned x = 7;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1103515245u + 12345u;
    // Five digits padded with zeros make the text order equal to the number order. Duplicates can
    // occur, so the order is checked below with <= and not <.
    std::snprintf(buf, sizeof buf, "k%05u", (x >> 8) % 100000);
    ASSERT_GE(SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf), 0);
  }
  SendMessage(lb, LB_SETCURSEL, 2990, 0);  // beyond every delete below
  const std::string current = TextOf(lb, 2990);
  // The indexes stay below 1400 while the count falls from 3000 to 2000, so each one is valid. The
  // current item slides down from 2990 to 1990 and is never the one deleted.
  for (int i = 0; i < 1000; ++i) SendMessage(lb, LB_DELETESTRING, (i * 7) % 1400, 0);
  for (int i = 0; i < 500; ++i) {
    x = x * 1103515245u + 12345u;
    std::snprintf(buf, sizeof buf, "k%05u", (x >> 8) % 100000);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf);
  }
  ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2500);
  // An insert at an index lands there, across block boundaries too.
  SendMessage(lb, LB_INSERTSTRING, 1023, (LPARAM) "here");
  EXPECT_EQ(TextOf(lb, 1023), "here");
  // The text was put in at an index regardless of order, so it has to go before the order is
  // checked.
  SendMessage(lb, LB_DELETESTRING, 1023, 0);
  std::string prev;
  for (int i = 0; i < 2500; ++i) {
    const std::string t = TextOf(lb, i);
    // Compares bytes, which agrees with the list's own order because each text is a "k" followed
    // by digits.
    ASSERT_LE(prev, t) << i;
    prev = t;
  }
  // The current index has shifted with the inserts and deletes, so the item is recognised by its
  // text.
  EXPECT_EQ(TextOf(lb, (int)SendMessage(lb, LB_GETCURSEL, 0, 0)), current);
}

// ---- owner draw ----------------------------------------------------------------------

TEST_F(ListBoxTest, OwnerDrawnItemsReachTheParent) {
  HWND lb = Make("ListBox", "", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, 10, 10, 120,
                 100, 7);
  for (const char* n : {"one", "two", "three"}) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)n);
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  // Forgets drawing requests made while the list was being filled, so the count below covers one
  // full repaint.
  drawItems.clear();
  InvalidateRect(lb, nullptr, TRUE);
  off::Pump();
  // One request for each item; the test stops on another count, as the entries are indexed next.
  ASSERT_EQ(drawItems.size(), 3u);
  EXPECT_EQ(drawItems[0] & ODS_SELECTED, 0u);
  EXPECT_EQ(drawItems[1] & ODS_SELECTED, (UINT)ODS_SELECTED);
  // Variable rows keep their own heights.
  SendMessage(lb, LB_SETITEMHEIGHT, 0, 30);
  RECT r{};
  SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&r);
  // Row 0 is now 30 high, so row 1 starts at 30.
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 30);
  char buf[16];
  SendMessage(lb, LB_GETTEXT, 2, (LPARAM)buf);
  // LBS_HASSTRINGS makes the list keep the texts even though the parent draws them.
  EXPECT_STREQ(buf, "three");
  // Without LBS_HASSTRINGS an item is its data.
  HWND data = Make("ListBox", "", LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 140, 10, 80, 60, 8);
  // In this list the last parameter is stored as the item's value and is not a pointer to text.
  SendMessage(data, LB_ADDSTRING, 0, (LPARAM)0x1234);
  EXPECT_EQ(SendMessage(data, LB_GETITEMDATA, 0, 0), 0x1234);
  // There is no text to search, so the answer is LB_ERR.
  EXPECT_EQ(SendMessage(data, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "x"), LB_ERR);
}

// ---- look ----------------------------------------------------------------------------

TEST_F(ListBoxTest, ListBoxesMatchTheReference) {
  HWND single = MakeList(0, 90);
  SendMessage(single, LB_SETCURSEL, 2, 0);
  HWND ext = Make("ListBox", "", LBS_EXTENDEDSEL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 140, 10, 90, 90, 8);
  for (const char* n : kNames) SendMessage(ext, LB_ADDSTRING, 0, (LPARAM)n);
  SendMessage(ext, LB_SETSEL, TRUE, 1);
  SendMessage(ext, LB_SETSEL, TRUE, 2);
  // Item 3 is left out, so the image shows both adjacent selected rows and a gap.
  SendMessage(ext, LB_SETSEL, TRUE, 4);
  // The focus goes to the second list, so the image holds one list with the focus and one without.
  SetFocus(ext);
  SendMessage(ext, LB_SETCARETINDEX, 4, 0);
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "listboxes"));
}

// An item of a megabyte of text (a name a damaged or hostile file holds)
// shows its start as an item of the same start does, and painting it lays
// out no more of it than its row shows.
TEST_F(ListBoxTest, AnItemOfAMegabyteShowsItsStart) {
  std::string name;
  while (name.size() < 1000000) name += "Stim name ";
  // The first 400 characters of the same text, used as the picture that the long item has to
  // match.
  const std::string start = name.substr(0, 400);
  HWND lb = Make("ListBox", "", WS_BORDER | LBS_NOINTEGRALHEIGHT, 10, 10, 220, 80, 7);
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)name.c_str());
  SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)start.c_str());
  off::Pump();
  // The counter only ever grows, so the cost of one repaint is the difference between two
  // readings. The Pump above gets the first painting out of the way.
  const unsigned long long before = quilex::TextBytesLaidOut();
  InvalidateRect(lb, nullptr, TRUE);
  // Paints at once, so the work is done before the counter is read again.
  UpdateWindow(lb);
  // The long text alone has a million bytes, so laying it out in full would go far over this
  // limit.
  EXPECT_LT(quilex::TextBytesLaidOut() - before, 20000u);
  RECT first{}, second{};
  SendMessage(lb, LB_GETITEMRECT, 0, (LPARAM)&first);
  SendMessage(lb, LB_GETITEMRECT, 1, (LPARAM)&second);
  // Makes sure the loops below have rows to compare; with none, differ would be 0 without proof.
  ASSERT_GT(first.bottom - first.top, 4);
  HDC dc = GetDC(lb);
  int differ = 0, ink = 0;
  for (int y = 0; y < first.bottom - first.top; ++y)
    for (int x = first.left; x < first.right; ++x) {
      // Compares the two rows pixel by pixel at the same offset from their tops.
      const COLORREF a = GetPixel(dc, x, first.top + y), b = GetPixel(dc, x, second.top + y);
      differ += a != b;
      // Counts pixels that are not white in the short item, because two blank rows would match as
      // well.
      ink += b != RGB(255, 255, 255);
    }
  ReleaseDC(lb, dc);
  EXPECT_GT(ink, 50) << "the short item shows its text";
  EXPECT_EQ(differ, 0);
}

// Items that fit hide the bar and give its room to the items; with
// LBS_DISABLENOSCROLL the bar stays, disabled.  More items bring it back.
TEST_F(ListBoxTest, BarHidesWhileTheItemsFitUnlessItIsKept) {
  HWND plain = MakeList(0, 90, false);
  HWND kept =
      Make("ListBox", "", LBS_DISABLENOSCROLL | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 140, 10, 90, 90, 8);
  // The list hides its bar by clearing the WS_VSCROLL style, so the style bit tells whether it is
  // there.
  auto shown = [](HWND lb) { return (GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL) != 0; };
  auto disabled = [](HWND lb) {
    UINT d = 0;
    quilex::user::ScrollState(lb, SB_VERT, nullptr, &d);
    return d == ESB_DISABLE_BOTH;
  };
  // Goes from fitting to overflowing and back, so the bar has to appear and then disappear in the
  // same list.
  for (int n : {3, 16, 2}) {
    for (HWND lb : {plain, kept}) {
      SendMessage(lb, LB_RESETCONTENT, 0, 0);
      for (int i = 0; i < n; ++i) SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)kNames[i]);
    }
    // The counts tried are 3, 16 and 2, so any limit between 3 and 16 would do here.
    const bool fits = n < 6;
    EXPECT_EQ(shown(plain), !fits) << n << " items";
    EXPECT_TRUE(shown(kept)) << n << " items";
    EXPECT_EQ(disabled(kept), fits) << n << " items";
    RECT rc;
    GetClientRect(plain, &rc);
    // The list is 120 wide and its border takes a pixel on each side, which leaves 118, less the
    // width of the bar while it is shown.
    EXPECT_EQ(rc.right, 118 - (fits ? 0 : GetSystemMetrics(SM_CXVSCROLL))) << n << " items";
  }
  SendMessage(plain, LB_SETCURSEL, 1, 0);
  SendMessage(kept, LB_SETCURSEL, 1, 0);
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "listbox_fit"));
}

// ---- scroll-bar control -----------------------------------------------------------------

TEST_F(ControlsTest, ScrollBarAnswersItsMessages) {
  HWND sb = Make("ScrollBar", "", SBS_HORZ, 10, 10, 150, 16, 5);
  // Started at -1 so that a result of 0 shows the control wrote to them.
  int lo = -1, hi = -1;
  SendMessage(sb, SBM_GETRANGE, (WPARAM)&lo, (LPARAM)&hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  SendMessage(sb, SBM_SETRANGE, 10, 110);
  EXPECT_EQ(SendMessage(sb, SBM_SETPOS, 500, TRUE), 10);  // the old position
  EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 110);      // clamped to the range
  // A page keeps the position at most max - (page - 1); a page past the range shrinks.
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 20, 0, 0};
  // The position 110 is cut to 110 - (20 - 1) = 91.
  EXPECT_EQ(SendMessage(sb, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si), 91);
  si = {sizeof si, SIF_ALL};
  ASSERT_TRUE(SendMessage(sb, SBM_GETSCROLLINFO, 0, (LPARAM)&si));
  EXPECT_EQ(si.nMin, 10);
  EXPECT_EQ(si.nMax, 110);
  EXPECT_EQ(si.nPage, 20u);
  EXPECT_EQ(si.nPos, 91);
  // The range 0 to 5 has six positions, so a page of 50 is cut to 6 and the highest position
  // becomes 5 - (6 - 1) = 0.
  si = {sizeof si, SIF_RANGE | SIF_PAGE, 0, 5, 50, 0, 0};
  SendMessage(sb, SBM_SETSCROLLINFO, FALSE, (LPARAM)&si);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);  // the window-bar calls reach the control
  si = {sizeof si, SIF_PAGE};
  GetScrollInfo(sb, SB_CTL, &si);
  EXPECT_EQ(si.nPage, 6u);
  // The answer tells whether the state changed: the same request made twice succeeds and then
  // fails.
  EXPECT_TRUE(SendMessage(sb, SBM_ENABLE_ARROWS, ESB_DISABLE_LEFT, 0));
  EXPECT_FALSE(SendMessage(sb, SBM_ENABLE_ARROWS, ESB_DISABLE_LEFT, 0));

  // A CWnd whose GetScrollBarCtrl names a shared bar scrolls that bar.
  struct Owner : CWnd {
    CScrollBar* bar = nullptr;
    CScrollBar* GetScrollBarCtrl(int nBar) const override { return nBar == SB_VERT ? bar : nullptr; }
  };
  CScrollBar shared;
  ASSERT_TRUE(shared.Create(SBS_VERT | WS_CHILD | WS_VISIBLE, CRect(180, 10, 196, 120), CWnd::FromHandle(host_), 6));
  Owner owner;
  owner.bar = &shared;
  // The handle is borrowed without Attach, and it is cleared again below so that the destructor of
  // owner does not act on the host window.
  owner.m_hWnd = host_;
  owner.SetScrollRange(SB_VERT, 0, 40, FALSE);
  owner.SetScrollPos(SB_VERT, 25);
  owner.m_hWnd = nullptr;
  EXPECT_EQ(shared.GetScrollPos(), 25);
  // No page was set on this bar, so the limit is the top of the range.
  EXPECT_EQ(shared.GetScrollLimit(), 40);
}

TEST_F(ControlsTest, ScrollBarPressesTellTheParent) {
  HWND sb = Make("ScrollBar", "", SBS_VERT, 10, 10, 16, 120, 5);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SendMessage(sb, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
  // Returns the codes logged so far and empties the log, so each check sees only the latest
  // gesture.
  auto codes = [&] {
    std::vector<int> c;
    for (const auto& s : scrolls) {
      EXPECT_EQ(s.msg, (UINT)WM_VSCROLL);
      EXPECT_EQ(s.from, sb);
      c.push_back(s.code);
    }
    scrolls.clear();
    return c;
  };
  // The bar is 120 high: 112 falls on the arrow at its lower end, and 80 on the track below the
  // thumb, which sits near the top at position 0.
  POINT down = At(sb, 8, 112), track = At(sb, 8, 80);
  off::Click(down.x, down.y);
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  off::ForgetLastClick();
  off::Click(track.x, track.y);
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
  // The thumb (just below the up arrow) follows a drag.
  off::ForgetLastClick();
  POINT thumb = At(sb, 8, 18), to = At(sb, 8, 60);
  off::Play({{off::Event::Down, thumb.x, thumb.y}, {off::Event::Move, to.x, to.y}, {off::Event::Up, to.x, to.y}});
  // Copied first because codes() empties the log, and the positions are still needed.
  const auto got = scrolls;
  EXPECT_EQ(codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  // The entries are indexed next, so a wrong count has to stop the test.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_GT(got[0].pos, 20);
  // The final position must be the last one tracked, with no jump on release.
  EXPECT_EQ(got[0].pos, got[1].pos);
  si = {sizeof si, SIF_TRACKPOS};
  GetScrollInfo(sb, SB_CTL, &si);
  // The last tracked position can still be read from the control after the drag has ended.
  EXPECT_EQ(si.nTrackPos, got[0].pos);
}

TEST_F(ControlsTest, ScrollBarsMatchTheReference) {
  HWND h = Make("ScrollBar", "", SBS_HORZ, 10, 10, 150, 16, 1);
  HWND v = Make("ScrollBar", "", SBS_VERT, 180, 10, 16, 120, 2);
  HWND off = Make("ScrollBar", "", SBS_HORZ, 10, 40, 150, 16, 3);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 50, 0};
  SendMessage(h, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
  // The same block is reused, now with the thumb at the start, for the vertical and the disabled
  // bar.
  si.nPos = 0;
  SendMessage(v, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
  // Disables one arrow only, while EnableWindow below greys a whole control, so the image covers
  // both looks.
  SendMessage(v, SBM_ENABLE_ARROWS, ESB_DISABLE_UP, 0);
  SendMessage(off, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
  EnableWindow(off, FALSE);
  // The local variable off does not hide the namespace here, because a name before :: is looked up
  // only among namespaces and types.
  off::Pump();
  EXPECT_TRUE(MatchesReference(host_, "scrollbars"));
}

TEST_F(ControlsTest, SizeBoxSizesItsTopLevelWindowByTheCorner) {
  HWND top = CreateWindowEx(0, "QxHost", "sizable", WS_OVERLAPPED | WS_THICKFRAME | WS_CAPTION | WS_VISIBLE, 300, 100,
                            200, 150, nullptr, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(top, &client);
  // aligned to the bottom-right corner of the rectangle given, at the scroll-bar size
  HWND box = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 0,
                            0, client.right, client.bottom, top, nullptr, nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  RECT br;
  GetWindowRect(box, &br);
  POINT corner{client.right, client.bottom};
  // The corner is turned into screen coordinates, since GetWindowRect reports the box in those.
  ClientToScreen(top, &corner);
  EXPECT_EQ(br.right, corner.x);
  EXPECT_EQ(br.bottom, corner.y);
  EXPECT_EQ(br.right - br.left, GetSystemMetrics(SM_CXVSCROLL));
  const POINT in{br.left + 5, br.top + 5};
  // This answer makes a press on the box count as a press on the window's bottom-right sizing
  // corner.
  EXPECT_EQ(SendMessage(box, WM_NCHITTEST, 0, MAKELPARAM(in.x, in.y)), HTBOTTOMRIGHT);
  // a drag from the box sizes the window; the bar messages do not apply
  RECT before;
  GetWindowRect(top, &before);
  off::Play({{off::Event::Down, in.x, in.y},
             {off::Event::Move, in.x + 30, in.y + 20},
             {off::Event::Up, in.x + 30, in.y + 20}});
  RECT after;
  GetWindowRect(top, &after);
  // The size grows by just the distance the mouse moved, 30 across and 20 down, while the left
  // edge stays where it was.
  EXPECT_EQ(after.right - after.left, before.right - before.left + 30);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);
  EXPECT_EQ(after.left, before.left);
  // The box is of the scroll-bar class, yet its drag must not send scroll messages.
  EXPECT_TRUE(scrolls.empty());
  // a zoomed window is not sized from its box
  ShowWindow(top, SW_MAXIMIZE);
  EXPECT_EQ(SendMessage(box, WM_NCHITTEST, 0, MAKELPARAM(in.x, in.y)), HTCLIENT);
  // This window has no parent or owner, so destroying the host would not remove it.
  DestroyWindow(top);
}
