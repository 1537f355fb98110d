// The edit control driven by synthetic keys: a table of editing cases, then
// notifications, limits, styles and the look of its states.
#include "../src/edit_core_runs.h"
#include "fixture.h"

#include <platform/combobox.h>
#include <platform/gdisurface.h>
#include <platform/locale.h>
#include <platform/richedit.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <sstream>

namespace off = quilex::offscreen;
using qxtest::ControlsTest;
using qxtest::MatchesReference;

namespace {

std::string Text(HWND e) {
  char buf[256];
  GetWindowText(e, buf, sizeof buf);
  return buf;
}
std::pair<DWORD, DWORD> Sel(HWND e) {
  DWORD a = 0, b = 0;
  SendMessage(e, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
  return {a, b};
}

// Runs steps separated by blanks: a key with modifiers ("Shift+Left",
// "Ctrl+Shift+Right", "Ctrl+Z", "Back", "Del", "Home", "End"), or "'text'" typed
// (text without blanks; "_" stands for a blank).
void Keys(const std::string& script) {
  std::istringstream in(script);
  std::string step;
  while (in >> step) {
    if (step.front() == '\'') {
      std::string t = step.substr(1, step.size() - 2);
      for (char& c : t)
        if (c == '_') c = ' ';
      off::Type(t);
      continue;
    }
    bool shift = false, ctrl = false;
    for (;;) {
      if (step.rfind("Shift+", 0) == 0) {
        shift = true;
        step.erase(0, 6);
      } else if (step.rfind("Ctrl+", 0) == 0) {
        ctrl = true;
        step.erase(0, 5);
      } else {
        break;
      }
    }
    UINT vk = 0;
    if (step == "Left") vk = VK_LEFT;
    else if (step == "Right") vk = VK_RIGHT;
    else if (step == "Home") vk = VK_HOME;
    else if (step == "End") vk = VK_END;
    else if (step == "Back") vk = VK_BACK;
    else if (step == "Del") vk = VK_DELETE;
    else if (step == "Up") vk = VK_UP;
    else if (step == "Down") vk = VK_DOWN;
    else if (step == "Enter") vk = VK_RETURN;
    else if (step.size() == 1) vk = (UINT)step[0];
    ASSERT_NE(vk, 0u) << step;
    if (shift) off::Key(VK_SHIFT, true);
    if (ctrl) off::Key(VK_CONTROL, true);
    off::Press(vk);
    if (ctrl) off::Key(VK_CONTROL, false);
    if (shift) off::Key(VK_SHIFT, false);
  }
}

struct Case {
  const char* name;
  const char* start;  // text, the caret at its end
  const char* keys;
  const char* text;  // expected text
  DWORD selStart, selEnd;
  DWORD style = 0;  // added to ES_AUTOHSCROLL
};

// "é" is 2 bytes, "€" 3, "𝄞" 4.
const Case kCases[] = {
    {"typing appends", "", "'abc'", "abc", 3, 3},
    {"shift+left selects back", "hello", "Shift+Left Shift+Left", "hello", 3, 5},
    {"typing replaces the selection", "hello", "Shift+Left Shift+Left 'p'", "help", 4, 4},
    {"left without shift collapses to the start", "hello", "Shift+Left Shift+Left Left", "hello", 3, 3},
    {"backspace over a selection", "hello world", "Shift+Home Shift+Right Back", "h", 1, 1},
    {"backspace one char", "hello", "Back Back", "hel", 3, 3},
    {"delete at the caret", "hello", "Home Del Del", "llo", 0, 0},
    {"delete a selection", "hello", "Home Shift+Right Shift+Right Del", "llo", 0, 0},
    {"ctrl+left by words", "one two three", "Ctrl+Left Ctrl+Left", "one two three", 4, 4},
    {"ctrl+right by words", "one two three", "Home Ctrl+Right Ctrl+Right", "one two three", 8, 8},
    {"ctrl+shift+left selects a word", "one two", "Ctrl+Shift+Left 'x'", "one x", 5, 5},
    {"home and end", "abc", "Home 'x' End 'y'", "xabcy", 5, 5},
    {"shift+home then shift+end", "abc", "Left Shift+Home Shift+End", "abc", 2, 3},
    {"undo a typing run", "ab", "'cde' Ctrl+Z", "ab", 2, 2},
    {"undo twice redoes", "ab", "'cd' Ctrl+Z Ctrl+Z", "abcd", 4, 4},
    {"undo a delete", "abc", "Shift+Left Back Ctrl+Z", "abc", 2, 3},
    {"cut and paste", "hello", "Shift+Home Ctrl+X End Ctrl+V Ctrl+V", "hellohello", 10, 10},
    {"copy keeps the text", "ab", "Shift+Left Ctrl+C End Ctrl+V", "abb", 3, 3},
    {"arrows step over whole characters", "a\xC3\xA9\xE2\x82\xAC", "Left Left", "a\xC3\xA9\xE2\x82\xAC", 1, 1},
    {"backspace removes a whole character", "x\xF0\x9D\x84\x9E", "Back", "x", 1, 1},
    {"delete removes a whole character",
     "\xE2\x82\xAC"
     "b",
     "Home Del", "b", 0, 0},
    {"typed multi-byte characters", "", "'a\xC3\xA9'", "a\xC3\xA9", 3, 3},
    {"shift+right selects a whole character", "\xC3\xA9z", "Home Shift+Right", "\xC3\xA9z", 0, 2},
    {"enter does nothing in a single line", "ab", "Left Enter", "ab", 1, 1},
    // Multi-line: a break is "\r\n" and one character to the keys.
    {"enter breaks the line", "ab", "Left Enter", "a\r\nb", 3, 3, ES_MULTILINE},
    {"backspace at a line start joins", "a\r\nb", "Home Back", "ab", 1, 1, ES_MULTILINE},
    {"left steps over a break", "a\r\nb", "Home Left", "a\r\nb", 1, 1, ES_MULTILINE},
    {"up keeps the column", "abc\r\nabc", "Up", "abc\r\nabc", 3, 3, ES_MULTILINE},
    {"down on the last line stays", "ab\r\ncd", "Left Down", "ab\r\ncd", 5, 5, ES_MULTILINE},
    {"home and end stay on the line", "ab\r\ncd", "Home 'x' End 'y'", "ab\r\nxcdy", 8, 8, ES_MULTILINE},
    {"ctrl+home and shift+down select a line", "ab\r\ncd", "Ctrl+Home Shift+Down", "ab\r\ncd", 0, 4, ES_MULTILINE},
    {"undo a line break", "ab", "Enter Ctrl+Z", "ab", 2, 2, ES_MULTILINE},
};

class EditCases : public ControlsTest {};

TEST_F(EditCases, TableOfEditingCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HWND e = Make("Edit", c.start, ES_AUTOHSCROLL | WS_BORDER | c.style, 8, 8, 200, 60, 5);
    SetFocus(e);
    SendMessage(e, EM_SETSEL, strlen(c.start), -1);
    Keys(c.keys);
    EXPECT_EQ(Text(e), c.text);
    EXPECT_EQ(Sel(e), std::make_pair(c.selStart, c.selEnd));
    DestroyWindow(e);
  }
}

TEST_F(ControlsTest, EditNotifiesItsParent) {
  HWND e = Make("Edit", "", ES_AUTOHSCROLL, 8, 8, 200, 22, 9);
  SetFocus(e);
  off::Type("ab");
  SendMessage(e, EM_SETSEL, 0, -1);
  off::Press(VK_DELETE);
  HWND other = Make("Button", "x", BS_PUSHBUTTON, 8, 40, 50, 20, 10);
  SetFocus(other);
  std::vector<int> codes;
  for (const auto& c : commands)
    if (c.id == 9) codes.push_back(c.code);
  EXPECT_EQ(codes, (std::vector<int>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE,
                                     EN_KILLFOCUS}));
  commands.clear();
  SetWindowText(e, "set");
  EXPECT_EQ(commands.size(), 2u);  // EN_UPDATE, EN_CHANGE
  EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
}

// The pop-up menus shown, as the window system's chooser sees them.
struct ShownMenu {
  std::vector<std::string> items;  // texts, "" for a separator
  std::string enabled;             // '1' or '0' for each item with a text
  HWND owner = nullptr;
};
std::vector<ShownMenu> g_menus;
UINT g_choose = 0;  // the command the user picks (0: none)

UINT ChooseFromMenu(HMENU menu, UINT, POINT, HWND owner) {
  ShownMenu m;
  m.owner = owner;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = "";
    GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    m.items.push_back(text);
    if (*text) m.enabled += (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_GRAYED) ? '0' : '1';
  }
  g_menus.push_back(m);
  return g_choose;
}

void SetClipboard(const char* text) {
  if (*text) {
    quilex::controls::ClipboardSetText(text);
    return;
  }
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
}

// Every edit field (the edit, a combo box's edit, the rich edit) has the
// desktop's menu, by the right button, Shift+F10 and the menu key: Undo,
// Cut, Copy, Paste, Delete and Select All, each enabled as the field
// allows, and the item chosen acts on the field.
TEST_F(ControlsTest, EditFieldsHaveTheDesktopsContextMenu) {
  const auto previous = quilex::user::SetPopupMenuHook(ChooseFromMenu);
  HWND combo = Make("ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 8, 40, 160, 120, 2);
  const struct {
    const char* name;
    HWND field;
  } kinds[] = {
      {"edit", Make("Edit", "", ES_AUTOHSCROLL, 8, 8, 160, 22, 1)},
      {"combo box", GetDlgItem(combo, 1001)},
      {"rich edit", Make(RICHEDIT_CLASS, "", ES_MULTILINE, 8, 80, 160, 60, 3)},
  };
  const std::vector<std::string> items = {"&Undo", "", "Cu&t", "&Copy", "&Paste", "&Delete", "", "Select &All"};
  const struct {
    const char* text;
    int from, to;  // the selection
    bool readOnly;
    const char* clip;
    const char* typed;    // typed before the menu is asked for (a change to undo)
    const char* enabled;  // Undo, Cut, Copy, Paste, Delete, Select All
  } states[] = {
      {"abc", 3, 3, false, "", "", "000001"},  {"abc", 0, -1, false, "x", "", "011111"},
      {"abc", 0, -1, true, "x", "", "001001"}, {"", 0, 0, false, "x", "", "000100"},
      {"abc", 3, 3, false, "", "z", "100001"}, {"abc", 1, 2, true, "", "", "001001"},
  };
  enum Road { kRightButton, kShiftF10, kMenuKey };
  for (const auto& kind : kinds) {
    ASSERT_NE(kind.field, nullptr) << kind.name;
    int road = 0;
    for (const auto& st : states) {
      SCOPED_TRACE(::testing::Message() << kind.name << ", \"" << st.text << "\" " << st.from << ".." << st.to
                                        << (st.readOnly ? ", read-only" : "") << ", road " << road);
      SetWindowText(kind.field, st.text);
      SendMessage(kind.field, EM_SETREADONLY, st.readOnly, 0);
      SetFocus(kind.field);
      SendMessage(kind.field, EM_SETSEL, (WPARAM)st.from, (LPARAM)st.to);
      off::Type(st.typed);
      SetClipboard(st.clip);
      g_menus.clear();
      switch ((Road)(road++ % 3)) {
        case kRightButton: {
          const POINT p = At(kind.field, 20, 8);
          off::Click(p.x, p.y, off::Button::Right);
          break;
        }
        case kShiftF10:
          off::Key(VK_SHIFT, true);
          off::Press(VK_F10);
          off::Key(VK_SHIFT, false);
          break;
        case kMenuKey: off::Press(VK_APPS); break;
      }
      ASSERT_EQ(g_menus.size(), 1u);
      EXPECT_EQ(g_menus[0].items, items);
      EXPECT_EQ(g_menus[0].enabled, st.enabled);
      EXPECT_EQ(g_menus[0].owner, kind.field);
    }
    // what the items do
    SendMessage(kind.field, EM_SETREADONLY, FALSE, 0);
    SetWindowText(kind.field, "abc");
    SendMessage(kind.field, EM_SETSEL, 3, 3);
    SetClipboard("xy");
    const struct {
      UINT command;
      const char* text;
      DWORD from, to;
    } choices[] = {{WM_PASTE, "abcxy", 5, 5}, {EM_SETSEL, "abcxy", 0, 5}, {WM_CUT, "", 0, 0}, {WM_UNDO, "abcxy", 0, 5}};
    for (const auto& c : choices) {
      g_choose = c.command;
      SendMessage(kind.field, WM_CONTEXTMENU, (WPARAM)kind.field, MAKELPARAM(-1, -1));
      g_choose = 0;
      EXPECT_EQ(Text(kind.field), c.text) << kind.name << ", command " << c.command;
      EXPECT_EQ(Sel(kind.field), std::make_pair(c.from, c.to)) << kind.name << ", command " << c.command;
    }
  }
  // a right click on a field without the focus gives it the focus
  SetFocus(host_);
  const POINT p = At(kinds[0].field, 20, 8);
  off::Click(p.x, p.y, off::Button::Right);
  EXPECT_EQ(GetFocus(), kinds[0].field);
  // a password is never cut or copied
  HWND secret = Make("Edit", "abc", ES_PASSWORD, 8, 150, 160, 22, 4);
  SendMessage(secret, EM_SETSEL, 0, -1);
  g_menus.clear();
  SendMessage(secret, WM_CONTEXTMENU, (WPARAM)secret, MAKELPARAM(-1, -1));
  ASSERT_EQ(g_menus.size(), 1u);
  EXPECT_EQ(g_menus[0].enabled, "000111");
  quilex::user::SetPopupMenuHook(previous);
}

TEST_F(ControlsTest, EditStylesAndLimits) {
  HWND num = Make("Edit", "", ES_NUMBER, 8, 8, 100, 22, 1);
  SetFocus(num);
  off::Type("1a2-3");
  EXPECT_EQ(Text(num), "123");

  // upper and lower case of every alphabet
  HWND upper = Make("Edit", "", ES_UPPERCASE, 8, 8, 100, 22, 11);
  SetFocus(upper);
  off::Type("m\xC3\xBCller \xD0\xBC\xD0\xB8\xD1\x80");
  EXPECT_EQ(Text(upper), "M\xC3\x9CLLER \xD0\x9C\xD0\x98\xD0\xA0");
  HWND lower = Make("Edit", "", ES_LOWERCASE, 8, 8, 100, 22, 12);
  SetFocus(lower);
  off::Type("\xC3\x84PFEL");
  EXPECT_EQ(Text(lower), "\xC3\xA4pfel");
  DestroyWindow(upper);
  DestroyWindow(lower);
  {
    // Turkish: i and ı have the capitals İ and I (another number of bytes)
    quilex::LocaleScope turkish(quilex::TurkishTestLocale());
    HWND tr = Make("Edit", "", ES_UPPERCASE, 8, 8, 100, 22, 13);
    SetFocus(tr);
    off::Type("izmir \xC4\xB1l\xC4\xB1k");
    EXPECT_EQ(Text(tr), "\xC4\xB0ZM\xC4\xB0R ILIK");
    DestroyWindow(tr);
  }

  HWND ro = Make("Edit", "fixed", ES_READONLY, 8, 36, 100, 22, 2);
  SetFocus(ro);
  off::Type("x");
  Keys("End Back Shift+Home Ctrl+X");
  EXPECT_EQ(Text(ro), "fixed");
  Keys("Ctrl+C");  // copying is allowed
  EXPECT_EQ(Sel(ro), std::make_pair(DWORD{0}, DWORD{5}));
  SetFocus(num);
  SendMessage(num, EM_SETSEL, 0, -1);
  Keys("Ctrl+V");
  EXPECT_EQ(Text(num), "123");  // "fixed" is not a number: refused whole

  HWND pw = Make("Edit", "", ES_PASSWORD, 8, 64, 100, 22, 3);
  EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  SetFocus(pw);
  off::Type("secret");
  EXPECT_EQ(Text(pw), "secret");
  Keys("Shift+Home Ctrl+C");  // never copied out
  HWND plain = Make("Edit", "", 0, 8, 92, 100, 22, 4);
  SetFocus(plain);
  Keys("Ctrl+V");
  EXPECT_EQ(Text(plain), "fixed");

  // The limit counts bytes and never splits a character.
  SendMessage(plain, EM_LIMITTEXT, 7, 0);
  SendMessage(plain, EM_SETSEL, 0, -1);
  SendMessage(plain, EM_REPLACESEL, TRUE, (LPARAM) "abcde\xE2\x82\xAC");
  EXPECT_EQ(Text(plain), "abcde");
  bool maxText = false;
  for (const auto& c : commands) maxText |= c.id == 4 && c.code == EN_MAXTEXT;
  EXPECT_TRUE(maxText);
  off::Type("fgh");
  EXPECT_EQ(Text(plain), "abcdefg");
  EXPECT_EQ(SendMessage(plain, EM_GETLIMITTEXT, 0, 0), 7);

  // WM_GETTEXT with a short buffer stops before a split character.
  SetWindowText(plain, "a\xE2\x82\xAC");
  char buf[3];
  EXPECT_EQ(GetWindowText(plain, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "a");
}

// A single-line edit holds a text with line breaks whole, on every road the
// program puts a text into it, and shows it on its one line: the keys reach
// the end of the last part, and what is typed there keeps the rest.  A
// paste (the user's) takes the text up to its first line break.
TEST_F(ControlsTest, SingleLineEditHoldsLineBreaksWhole) {
  const std::string two = "first line\r\nsecond line";
  struct Road {
    const char* name;
    void (*put)(HWND e, const std::string& text);
    std::string held;
  };
  const Road roads[] = {
      {"set", [](HWND e, const std::string& t) { SetWindowText(e, t.c_str()); }, two},
      {"replaced",
       [](HWND e, const std::string& t) {
         SendMessage(e, EM_SETSEL, 0, -1);
         SendMessage(e, EM_REPLACESEL, TRUE, (LPARAM)t.c_str());
       },
       two},
      {"pasted",
       [](HWND e, const std::string& t) {
         quilex::controls::ClipboardSetText(t);
         SetFocus(e);
         SendMessage(e, EM_SETSEL, 0, -1);
         Keys("Ctrl+V");
       },
       "first line"},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    HWND e = Make("Edit", "", ES_AUTOHSCROLL | WS_BORDER, 8, 8, 200, 60, 1);
    r.put(e, two);
    EXPECT_EQ(Text(e), r.held);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
    SetFocus(e);
    Keys("Home");
    POINT home{}, end{};
    GetCaretPos(&home);
    Keys("End 'Z'");
    GetCaretPos(&end);
    EXPECT_EQ(Text(e), r.held + "Z");
    EXPECT_EQ(end.y, home.y);  // on the one line
    EXPECT_GT(end.x, home.x);
    Keys("Ctrl+Z");
    EXPECT_EQ(Text(e), r.held);
    DestroyWindow(e);
  }
  // made with it; the limit cuts before a line break it would split
  HWND made = Make("Edit", two.c_str(), ES_AUTOHSCROLL, 8, 8, 200, 22, 2);
  EXPECT_EQ(Text(made), two);
  SetWindowText(made, "");
  SendMessage(made, EM_LIMITTEXT, 11, 0);
  SendMessage(made, EM_REPLACESEL, TRUE, (LPARAM)two.c_str());
  EXPECT_EQ(Text(made), "first line");
  // a combo box's edit is such an edit
  HWND combo = Make("ComboBox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 8, 40, 200, 100, 3);
  SetWindowText(combo, two.c_str());
  EXPECT_EQ(Text(combo), two);
}

TEST_F(ControlsTest, EditScrollsToKeepTheCaretInViewAndSelectsWithTheMouse) {
  HWND e = Make("Edit", "", ES_AUTOHSCROLL, 8, 8, 60, 20, 1);
  SetFocus(e);
  off::Type("the quick brown fox jumps");
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_GE(caret.x, 0);
  EXPECT_LT(caret.x, 60);
  const int scrolledX = (short)LOWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0));
  EXPECT_LT(scrolledX, 0);  // the start is scrolled out on the left
  Keys("Home");
  EXPECT_EQ((short)LOWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0)), 1);

  // A drag from the start selects what it passes.
  SetWindowText(e, "abcdef");
  const int x3 = (short)LOWORD(SendMessage(e, EM_POSFROMCHAR, 3, 0));
  const POINT from = ControlsTest::At(e, 1, 5), to = ControlsTest::At(e, x3, 5);
  off::ButtonDown(from.x, from.y);
  off::MoveMouse(to.x, to.y);
  off::ButtonUp(to.x, to.y);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{3}));
}

TEST_F(ControlsTest, EditsInTheirStatesMatchTheReference) {
  HWND a = Make("Edit", "Plain text", ES_AUTOHSCROLL | WS_BORDER, 8, 8, 150, 20, 1);
  HWND b = Make("Edit", "Selected part", ES_AUTOHSCROLL | ES_NOHIDESEL | WS_BORDER, 8, 34, 150, 20, 2);
  SendMessage(b, EM_SETSEL, 0, 8);
  Make("Edit", "pass", ES_PASSWORD | WS_BORDER, 8, 60, 150, 20, 3);
  Make("Edit", "Read only", ES_READONLY | WS_BORDER, 8, 86, 150, 20, 4);
  HWND d = Make("Edit", "Disabled", WS_BORDER, 8, 112, 150, 20, 5);
  EnableWindow(d, FALSE);
  SetFocus(a);
  SendMessage(a, EM_SETSEL, 5, 5);
  EXPECT_TRUE(MatchesReference(host_, "edits"));
}

TEST_F(ControlsTest, EditWrapperReachesItsWindow) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{8, 8, 150, 28}, CWnd::FromHandle(host_), 3));
  ::SetWindowText(edit.m_hWnd, "hello");
  edit.SetSel(1, 3);
  int s = 0, e = 0;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 3);
  edit.ReplaceSel("EL", TRUE);
  EXPECT_EQ(Text(edit.m_hWnd), "hELlo");
  EXPECT_TRUE(edit.GetModify());
  EXPECT_TRUE(edit.CanUndo());
  edit.Undo();
  EXPECT_EQ(Text(edit.m_hWnd), "hello");
  edit.SetSel(0, -1);
  edit.Cut();
  EXPECT_EQ(Text(edit.m_hWnd), "");
  edit.Paste();
  EXPECT_EQ(Text(edit.m_hWnd), "hello");
  edit.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(ControlsTest, MultiLineEditAnswersLineQueriesAndScrollsDown) {
  HWND e =
      Make("Edit", "first\r\nsecond line\r\n\r\nlast", ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER, 8, 8, 150, 48, 1);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 4, 0), -1);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 9, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 7, 0), 11);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 20, 0), 0);
  char buf[8];
  *reinterpret_cast<WORD*>(buf) = sizeof buf;
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, (LPARAM)buf), 8);  // cut to the buffer
  EXPECT_EQ(std::string(buf, 8), "second l");
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);

  // Typing lines below the last visible one scrolls down to the caret.
  SetFocus(e);
  Keys("Ctrl+End Enter 'five' Enter 'six'");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 6);
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_GT(caret.y, 0);
  EXPECT_LT(caret.y, 48);
  Keys("Ctrl+Home");
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // A click on the second visible line puts the caret there.
  const int y1 = HIWORD(SendMessage(e, EM_POSFROMCHAR, 7, 0));
  const POINT p = ControlsTest::At(e, 2, y1 + 3);
  off::Click(p.x, p.y);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{7}, DWORD{7}));
  SendMessage(e, EM_SETSEL, 2, 9);
  EXPECT_TRUE(MatchesReference(host_, "multiline"));
}

}  // namespace

namespace {

TEST_F(ControlsTest, EditLayoutWrapsAlignsAndKeepsMargins) {
  // Word wrap: a multi-line edit without ES_AUTOHSCROLL breaks after blanks.
  HWND wrap = Make("Edit", "alpha beta gamma delta epsilon", ES_MULTILINE | WS_BORDER, 8, 8, 70, 70, 1);
  const int lines = (int)SendMessage(wrap, EM_GETLINECOUNT, 0, 0);
  EXPECT_GE(lines, 3);
  const std::string text = "alpha beta gamma delta epsilon";
  for (int i = 1; i < lines; ++i) {
    const int start = (int)SendMessage(wrap, EM_LINEINDEX, i, 0);
    ASSERT_GT(start, 0);
    EXPECT_EQ(text[start - 1], ' ') << "line " << i << " starts inside a word";
  }
  // Keys move along the wrapped lines; the text itself has no breaks.
  SetFocus(wrap);
  Keys("Ctrl+Home Down");
  EXPECT_EQ(Sel(wrap).first, (DWORD)SendMessage(wrap, EM_LINEINDEX, 1, 0));
  EXPECT_EQ(Text(wrap), text);
  // A word wider than the edit breaks between characters.
  SetWindowText(wrap, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_GE(SendMessage(wrap, EM_GETLINECOUNT, 0, 0), 2);

  // Alignment: a short line sits at the right or in the middle.
  HWND right = Make("Edit", "ab", ES_RIGHT | WS_BORDER, 90, 8, 100, 20, 2);
  HWND centre = Make("Edit", "ab", ES_CENTER | WS_BORDER, 90, 32, 100, 20, 3);
  const int xr = (short)LOWORD(SendMessage(right, EM_POSFROMCHAR, 2, 0));
  const int xc = (short)LOWORD(SendMessage(centre, EM_POSFROMCHAR, 0, 0));
  EXPECT_GE(xr, 90);
  EXPECT_LE(xr, 98);
  EXPECT_GT(xc, 30);
  EXPECT_LT(xc, 50);

  // Margins and the formatting rectangle.
  HWND m = Make("Edit", "margins", WS_BORDER, 90, 56, 100, 20, 4);
  SendMessage(m, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(10, 5));
  EXPECT_EQ(SendMessage(m, EM_GETMARGINS, 0, 0), MAKELONG(10, 5));
  EXPECT_EQ((short)LOWORD(SendMessage(m, EM_POSFROMCHAR, 0, 0)), 11);
  RECT r{20, 3, 80, 15}, got{};
  SendMessage(m, EM_SETRECTNP, 0, (LPARAM)&r);
  SendMessage(m, EM_GETRECT, 0, (LPARAM)&got);
  EXPECT_TRUE(EqualRect(&r, &got));
  EXPECT_EQ(SendMessage(m, EM_POSFROMCHAR, 0, 0), MAKELONG(20, 3));

  SetWindowText(wrap, "alpha beta gamma delta epsilon");
  SetFocus(right);
  EXPECT_TRUE(MatchesReference(host_, "edit_layout"));
}

}  // namespace

namespace {

TEST_F(ControlsTest, MultiLineEditScrollBarsAndWheelScrollWithoutMovingTheCaret) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
  HWND e = Make("Edit", text.c_str(), ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 8, 8, 120, 3 * 13 + 4, 1);
  const int visible = (int)SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_EQ(visible, 0);
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 2, 2);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 9);
  const int page = (int)si.nPage;
  EXPECT_GE(page, 2);
  EXPECT_EQ(si.nPos, 0);

  commands.clear();
  SendMessage(e, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().code, EN_VSCROLL);
  SendMessage(e, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 10 - page);
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 10 - page);
  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  const POINT p = ControlsTest::At(e, 5, 5);
  off::Wheel(p.x, p.y, -120);  // one notch down: three lines
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), std::min(3, 10 - page));
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{2}, DWORD{2}));  // the caret stayed
  // Typing brings the caret back into view; Tab types a tab.
  Keys("Ctrl+Home");
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  off::Press(VK_TAB);
  EXPECT_EQ(Text(e).substr(0, 5), "\tline");
}

}  // namespace

namespace {

// Long lines: every position lies where the glyphs of the whole line put
// it, however the line is measured and whatever changed before.
std::string LongLine() {
  const char* words[] = {"spike",
                         "rate\t",
                         "caf\xC3\xA9",
                         "e\xCC\x81t\xC3\xA9",
                         "\xE2\x82\xAC",
                         "unit",
                         "\xF0\x9D\x84\x9E",
                         "channel",
                         "42.5",
                         "\xE6\xB3\xA2\xE5\xBD\xA2"};
  std::string t;
  for (int i = 0; t.size() < 1800; ++i) t += std::string(words[i * 7 % 10]) + (i % 4 ? " " : "");
  return t;
}

// Boundaries of a text ("\r\n" one character).
std::vector<size_t> Boundaries(const std::string& t) {
  std::vector<size_t> out;
  for (size_t p = 0; p < t.size();) {
    out.push_back(p);
    if (t[p] == '\r' && p + 1 < t.size() && t[p + 1] == '\n') p += 2;
    else
      for (++p; p < t.size() && ((unsigned char)t[p] & 0xC0) == 0x80; ++p) {}
  }
  out.push_back(t.size());
  return out;
}

// Where EM_POSFROMCHAR puts every third boundary, the caret at the start,
// and the boundary EM_CHARFROMPOS finds at some of those places (and one
// pixel right of them).  The first place asked about is asked again at the
// end (the next call asks first where this one asked last).
std::vector<int> Positions(HWND e, const std::string& t) {
  SendMessage(e, EM_SETSEL, 0, 0);
  std::vector<int> out;
  const std::vector<size_t> all = Boundaries(t);
  std::vector<size_t> asked;
  for (size_t i = 3; i < all.size(); i += 3) asked.push_back(all[i]);
  asked.push_back(all[3]);
  for (size_t i = 0; i < asked.size(); ++i) {
    const size_t p = asked[i];
    const LRESULT at = SendMessage(e, EM_POSFROMCHAR, p, 0);
    out.push_back((short)LOWORD(at));
    out.push_back((short)HIWORD(at));
    if (i % 4) continue;
    out.push_back((int)SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(at), HIWORD(at) + 2)));
    out.push_back((int)SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(at) + 1, HIWORD(at) + 2)));
  }
  return out;
}

// Words of one or more alphabets, with a number after every fifth, up to `bytes`.
std::string WordsOf(std::initializer_list<const char*> words, size_t bytes) {
  std::string t;
  for (size_t i = 0; t.size() < bytes; ++i)
    t += std::string(words.begin()[i % words.size()]) + (i % 5 == 4 ? " " + std::to_string(i) : "") + " ";
  return t;
}

TEST_F(ControlsTest, PositionsOnALongLineAreThoseOfItsGlyphs) {
  const char* hebrew[] = {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", "\xD7\x96\xD7\x94",
                          "\xD7\xA2\xD7\xA8\xD7\x95\xD7\xA5"};
  const char* arabic[] = {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85",
                          "\xD9\x82\xD9\x86\xD8\xA7\xD8\xA9"};
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"words, accents, marks, tabs", LongLine()},
      // a layout shows a stretch of right-to-left text reordered as a whole
      {"right-to-left words", WordsOf({hebrew[0], hebrew[1], hebrew[2], hebrew[3]}, 1800)},
      {"joined right-to-left letters", WordsOf({arabic[0], arabic[1], arabic[2]}, 1800)},
      {"words of both directions", WordsOf({"spike", hebrew[0], hebrew[1], "caf\xC3\xA9", hebrew[2], "unit"}, 1800)},
      // longer than the longest run of right-to-left text: its runs stand
      // in the line's order, the last one leftmost
      {"a long right-to-left line", WordsOf({hebrew[0], hebrew[1], hebrew[2], hebrew[3]}, 6000)},
  };
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (const Case& c : cases) {
    const std::string& t = c.text;
    for (DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)}) {
      SCOPED_TRACE(std::string(c.what) + ", style " + std::to_string(style));
      HWND e = Make("Edit", "", style | WS_BORDER, 8, 8, 300, 24, 1);
      SendMessage(e, EM_LIMITTEXT, 0, 0);
      SendMessage(e, WM_SETFONT, (WPARAM)font, FALSE);
      SetWindowText(e, t.c_str());
      // where one layout of the whole line puts the caret at each boundary
      // (and the boundary's other edge, where the direction changes)
      HDC dc = GetDC(e);
      HGDIOBJ old = SelectObject(dc, font);
      std::vector<int> caret(t.size() + 1), other(t.size() + 1);
      quilex::GetTextCaretEdges(dc, t.data(), (int)t.size(), caret.data(), other.data());
      SelectObject(dc, old);
      ReleaseDC(e, dc);
      SendMessage(e, EM_SETSEL, 0, 0);
      // (the view scrolled to where the caret at 0 is: on the right of a
      // right-to-left line)
      const int left = (short)LOWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0)) - caret[0];
      for (size_t p : Boundaries(t)) {
        const LRESULT at = SendMessage(e, EM_POSFROMCHAR, p, 0);
        ASSERT_EQ((short)LOWORD(at), left + caret[p]) << "at byte " << p;
        // a click there finds a boundary with an edge at that x (the one of
        // the character whose glyph starts or ends there)
        const size_t hit = (size_t)SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(at), HIWORD(at) + 2));
        ASSERT_TRUE(caret[hit] == caret[p] || other[hit] == caret[p]) << "at byte " << p << ": " << hit;
      }
      DestroyWindow(e);
    }
  }
}

// WS_EX_RTLREADING makes each line a paragraph read right to left: its
// positions are those of one such layout of the whole line ("abc שלום!"
// shows the word and the "!" left of "abc"), also for a line longer than a
// run and when the style changes after the edit was made.
TEST_F(ControlsTest, RightToLeftReadingLaysEachLineOutFromTheRight) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  const std::string shortLine = "abc " + hebrew + "!";
  const std::string longLine = WordsOf({"spike", hebrew.c_str(), "rate", "caf\xC3\xA9", hebrew.c_str()}, 1200) + "!";
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (const std::string* t : {&shortLine, &longLine}) {
    for (bool later : {false, true}) {
      SCOPED_TRACE(std::to_string(t->size()) + " bytes" + (later ? ", the style set later" : ""));
      HWND e = CreateWindowEx(later ? 0 : WS_EX_RTLREADING, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 8, 8,
                              300, 24, host_, (HMENU)1, nullptr, nullptr);
      SendMessage(e, EM_LIMITTEXT, 0, 0);
      SendMessage(e, WM_SETFONT, (WPARAM)font, FALSE);
      SetWindowText(e, t->c_str());
      auto x = [&](size_t p) { return (short)LOWORD(SendMessage(e, EM_POSFROMCHAR, p, 0)); };
      if (later) {
        EXPECT_LT(x(1), x(6)) << "read left to right first";
        SetWindowLong(e, GWL_EXSTYLE, WS_EX_RTLREADING);
      }
      HDC dc = GetDC(e);
      HGDIOBJ old = SelectObject(dc, font);
      SetTextAlign(dc, TA_LEFT | TA_TOP | TA_RTLREADING);
      std::vector<int> caret(t->size() + 1), other(t->size() + 1);
      quilex::GetTextCaretEdges(dc, t->data(), (int)t->size(), caret.data(), other.data());
      SelectObject(dc, old);
      ReleaseDC(e, dc);
      SendMessage(e, EM_SETSEL, 0, 0);
      EXPECT_GT(x(1), x(6)) << "\"a\" right of the word";
      const int left = x(0) - caret[0];
      for (size_t p : Boundaries(*t)) ASSERT_EQ(x(p), left + caret[p]) << "at byte " << p;
      DestroyWindow(e);
    }
  }
}

// After each change the positions are those of a new edit made with the
// text, font, width and password character as they now stand.
TEST_F(ControlsTest, PositionsFollowEveryChangeOfTextFontWidthAndPasswordCharacter) {
  LOGFONT lf{};
  lf.lfHeight = -17;
  std::strcpy(lf.lfFaceName, "Times New Roman");
  HFONT big = CreateFontIndirect(&lf);
  HFONT gui = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  struct Setting {
    DWORD style;
    HFONT font;
    int width;
    char password;
  };
  auto make = [&](const Setting& s, const std::string& t, int id) {
    HWND e = Make("Edit", "", s.style | WS_BORDER, 8, 8 + 40 * (id - 1), s.width, 30, id);
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    SendMessage(e, WM_SETFONT, (WPARAM)s.font, FALSE);
    SendMessage(e, EM_SETPASSWORDCHAR, (WPARAM)(unsigned char)s.password, 0);
    SetWindowText(e, t.c_str());
    return e;
  };
  for (DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(ES_MULTILINE | ES_AUTOHSCROLL), DWORD(ES_RIGHT),
                      DWORD(ES_CENTER | ES_MULTILINE), DWORD(ES_MULTILINE)}) {
    SCOPED_TRACE(style);
    Setting s{style, gui, 300, 0};
    std::string t = LongLine();
    HWND e = make(s, t, 1);
    Positions(e, t);  // every run measured
    auto same = [&](const char* what) {
      HWND fresh = make(s, t, 2);
      EXPECT_EQ(Positions(e, t), Positions(fresh, t)) << what;
      DestroyWindow(fresh);
    };
    // text: replaced in the middle, typed, undone, set whole
    SendMessage(e, EM_SETSEL, 700, 705);
    SendMessage(e, EM_REPLACESEL, TRUE, (LPARAM) "\xC3\xA9t\xC3\xA9\tX");
    t.replace(700, 5, "\xC3\xA9t\xC3\xA9\tX");
    same("replaced in the middle");
    SendMessage(e, EM_SETSEL, 3, 3);
    SendMessage(e, WM_CHAR, 'W', 0);
    t.insert(3, "W");
    same("a key typed");
    SendMessage(e, EM_UNDO, 0, 0);
    t.erase(3, 1);
    same("undone");
    t = t.substr(0, 120);  // a short line
    SetWindowText(e, t.c_str());
    same("a short text set");
    t = LongLine() + LongLine();
    SetWindowText(e, t.c_str());
    same("a long text set");
    // font, width and password character
    s.font = big;
    SendMessage(e, WM_SETFONT, (WPARAM)big, FALSE);
    same("another font");
    s.width = 200;
    SetWindowPos(e, nullptr, 0, 0, s.width, 30, SWP_NOMOVE | SWP_NOZORDER);
    same("narrower");
    if (!(style & ES_MULTILINE)) {
      t.erase(std::remove(t.begin(), t.end(), '\t'), t.end());  // runs cut alike with and without the mask
      SetWindowText(e, t.c_str());
      same("a text without tabs");
      s.password = '#';
      SendMessage(e, EM_SETPASSWORDCHAR, '#', 0);
      same("a password character");
      s.password = 0;
      SendMessage(e, EM_SETPASSWORDCHAR, 0, 0);
      same("no password character");
    }
    DestroyWindow(e);
  }
  DeleteObject(big);
}

// A wrapped line's selected part is highlighted up to the line's end where
// the selection goes on past its soft break.
TEST_F(ControlsTest, SelectionOverASoftBreakIsHighlightedToTheLinesEnd) {
  HWND e = Make("Edit", "alpha beta gamma delta epsilon", ES_MULTILINE | ES_NOHIDESEL | WS_BORDER, 8, 8, 80, 60, 1);
  ASSERT_GE(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  const int second = (int)SendMessage(e, EM_LINEINDEX, 1, 0);
  SendMessage(e, EM_SETSEL, 1, second + 2);
  off::Pump();
  // the cell of the first line's last letter
  const LRESULT a = SendMessage(e, EM_POSFROMCHAR, second - 2, 0), b = SendMessage(e, EM_POSFROMCHAR, second - 1, 0);
  POINT from{(short)LOWORD(a), (short)HIWORD(a)}, to{(short)LOWORD(b), (short)HIWORD(a) + 8};
  MapWindowPoints(e, host_, &from, 1);
  MapWindowPoints(e, host_, &to, 1);
  HDC dc = GetDC(host_);
  int highlighted = 0;
  for (int y = from.y; y < to.y; ++y)
    for (int x = from.x; x < to.x; ++x) highlighted += GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHT);
  ReleaseDC(host_, dc);
  EXPECT_GT(highlighted, 4);
}

}  // namespace

namespace {

// A step of a user or a caller, named.
struct LayoutStep {
  const char* what;
  std::function<void()> run;
};

// Runs each step with its repaint ("a double click" after a first click at
// `at`) and checks that it lays out fewer than `most` bytes.
template <size_t N>
void ExpectEachStepLaysOutLess(const LayoutStep (&steps)[N], POINT at, size_t most) {
  for (const LayoutStep& s : steps) {
    off::ForgetLastClick();
    if (std::string(s.what) == "a double click") off::Click(at.x, at.y);
    off::Pump();
    const size_t before = quilex::controls::editcore::EditBytesLaidOut();
    s.run();
    off::Pump();
    EXPECT_LT(quilex::controls::editcore::EditBytesLaidOut() - before, most) << s.what;
  }
}

// A step on a long line lays out the runs it shows and the one it works
// in, whatever the line's length: clicks, keys, queries and repaints.
TEST_F(ControlsTest, AStepOnALongLineLaysOutWhatItShows) {
  std::string words;
  for (int i = 0; words.size() < 48 * 1024; ++i)
    words += "unit " + std::to_string(i) + (i % 9 ? " " : "\t") + "caf\xC3\xA9 ";
  // a stretch of right-to-left text is laid out whole, up to a bound
  const std::string reversed = WordsOf({"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\x96\xD7\x94"}, 160 * 1024);
  struct Case {
    const char* what;
    const std::string& text;
    size_t most;  // bytes a step lays out at the most
  } cases[] = {
      {"words", words, 8000},
      // (the caret between two runs of it: both in view, and a drag's
      // repaints show both selected)
      {"right-to-left words", reversed, 10 * quilex::controls::editcore::LineRuns::kReversed},
  };
  for (const Case& c : cases) {
    const std::string& t = c.text;
    for (DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)}) {
      SCOPED_TRACE(std::string(c.what) + ", style " + std::to_string(style));
      HWND e = Make("Edit", "", style | WS_BORDER, 8, 8, 300, 24, 1);
      SendMessage(e, EM_LIMITTEXT, 0, 0);
      SetWindowText(e, t.c_str());
      SetFocus(e);
      Keys("End Home");  // every run measured once
      const size_t mid = t.find(' ', t.size() / 2);
      SendMessage(e, EM_SETSEL, mid, mid);
      off::Pump();
      const POINT at = ControlsTest::At(e, 150, 8);
      const LayoutStep steps[] = {
          {"a click", [&] { off::Click(at.x, at.y); }},
          {"a double click", [&] { off::Click(at.x, at.y); }},
          {"a key", [&] { Keys("'x'"); }},
          {"Backspace", [&] { Keys("Back"); }},
          {"Shift+Left", [&] { Keys("Shift+Left"); }},
          {"Right", [&] { Keys("Right"); }},
          {"Up", [&] { Keys("Up"); }},
          {"a drag",
           [&] {
             off::ButtonDown(at.x, at.y);
             off::MoveMouse(at.x + 60, at.y);
             off::ButtonUp(at.x + 60, at.y);
           }},
          {"EM_CHARFROMPOS", [&] { SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(200, 8)); }},
          {"EM_POSFROMCHAR", [&] { SendMessage(e, EM_POSFROMCHAR, mid + 40, 0); }},
          {"a repaint", [&] { InvalidateRect(e, nullptr, TRUE); }},
      };
      ExpectEachStepLaysOutLess(steps, at, c.most);
      DestroyWindow(e);
    }
  }
}

// The same in a word-wrapped edit holding 48 KB (words in one paragraph, or
// many short lines): a step lays out the lines it shows and those it
// changes, also with a horizontal scroll bar (whose range is the widest
// line's width, kept per line) and with centred lines; the range stays
// that of a fresh edit with the same text.
TEST_F(ControlsTest, AStepInALongWrappedTextLaysOutWhatItShows) {
  // words of several lengths in no order (so that a key moves the breaks
  // of a line or two), tabs and runs of blanks
  const char* some[] = {"spike", "train", "of", "unit", "seven", "fires", "caf\xC3\xA9", "preferred", "in", "bin"};
  std::string words, lines;
  unsigned r = 1;
  for (int i = 0; words.size() < 48 * 1024; ++i) {
    r = r * 1103515245u + 12345u;
    words += std::string(some[(r >> 16) % 10]) + (i % 9 ? " " : "\t") + std::to_string(i % 1000) + " " +
             (i % 31 ? "" : "          ");
  }
  for (int i = 0; lines.size() < 48 * 1024; ++i) lines += "rate " + std::to_string(i) + " caf\xC3\xA9\r\n";
  auto range = [](HWND e) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    GetScrollInfo(e, SB_HORZ, &si);
    return si.nMax;
  };
  for (const std::string* t : {&words, &lines})
    for (DWORD style : {DWORD(WS_VSCROLL), DWORD(WS_VSCROLL | WS_HSCROLL), DWORD(WS_HSCROLL | ES_CENTER)}) {
      SCOPED_TRACE(std::string(t == &words ? "words" : "lines") + ", style " + std::to_string(style));
      HWND e = Make("Edit", "", style | ES_MULTILINE | WS_BORDER, 8, 8, 200, 120, 1);
      SendMessage(e, EM_LIMITTEXT, 0, 0);
      SetWindowText(e, t->c_str());
      SetFocus(e);
      const size_t mid = t->find(' ', t->size() / 2);
      SendMessage(e, EM_SETSEL, mid, mid);
      off::Pump();
      const POINT at = ControlsTest::At(e, 100, 40);
      const LayoutStep steps[] = {
          {"a click", [&] { off::Click(at.x, at.y); }},
          {"a double click", [&] { off::Click(at.x, at.y); }},
          {"a key", [&] { Keys("'x'"); }},
          {"Backspace", [&] { Keys("Back"); }},
          {"a blank", [&] { Keys("'_'"); }},
          {"Shift+Left", [&] { Keys("Shift+Left"); }},
          {"Right", [&] { Keys("Right"); }},
          {"Down", [&] { Keys("Down"); }},
          {"Up", [&] { Keys("Up"); }},
          {"End", [&] { Keys("End"); }},
          {"Page Down", [&] { off::Press(VK_NEXT); }},
          {"the wheel", [&] { off::Wheel(at.x, at.y, -120); }},
          {"a drag",
           [&] {
             off::ButtonDown(at.x, at.y);
             off::MoveMouse(at.x + 60, at.y + 30);
             off::ButtonUp(at.x + 60, at.y + 30);
           }},
          {"EM_CHARFROMPOS", [&] { SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(150, 30)); }},
          {"EM_POSFROMCHAR", [&] { SendMessage(e, EM_POSFROMCHAR, mid + 40, 0); }},
          {"a repaint", [&] { InvalidateRect(e, nullptr, TRUE); }},
      };
      ExpectEachStepLaysOutLess(steps, at, 8000);
      if (style & WS_HSCROLL) {
        std::string now(GetWindowTextLength(e) + 1, '\0');
        GetWindowText(e, now.data(), (int)now.size());
        HWND fresh = Make("Edit", now.c_str(), style | ES_MULTILINE | WS_BORDER, 220, 8, 200, 120, 2);
        EXPECT_EQ(range(e), range(fresh));
        EXPECT_GT(range(e), 0);
        DestroyWindow(fresh);
      }
      DestroyWindow(e);
    }
}

// Right-to-left and mixed text, in one-line and multi-line edits: the caret
// of each boundary stands where the layout of the line shows it, a click on
// either edge of a character puts the caret at the boundary that edge
// belongs to (at the left of a right-to-left word its logical end), so
// Backspace and Delete take the characters on either side of it there, and a
// drag highlights the characters it selects where they are shown.
TEST_F(ControlsTest, ClicksInRightToLeftTextGoWhereItsGlyphsAre) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  const std::string texts[] = {hebrew, arabic, "abc " + hebrew + " 123 def", hebrew + " abc 12 \xD7\x96\xD7\x94",
                               "12 " + arabic + " x"};
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
  for (DWORD style : {DWORD(ES_AUTOHSCROLL), DWORD(ES_MULTILINE), DWORD(ES_MULTILINE | ES_AUTOHSCROLL)}) {
    for (const std::string& t : texts) {
      SCOPED_TRACE(t + ", style " + std::to_string(style));
      HWND e = Make("Edit", t.c_str(), style | WS_BORDER, 8, 8, 220, 24, 1);
      SetFocus(e);
      RECT fr{};
      SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
      // where one layout of the line shows the boundaries
      std::vector<int> caret(t.size() + 1), other(t.size() + 1), lead(t.size() + 1), trail(t.size() + 1);
      HDC dc = GetDC(e);
      HGDIOBJ old = SelectObject(dc, font);
      quilex::GetTextCaretEdges(dc, t.data(), (int)t.size(), caret.data(), other.data(), lead.data(), trail.data());
      SelectObject(dc, old);
      ReleaseDC(e, dc);
      const std::vector<size_t> bounds = Boundaries(t);
      // the boundary a click at x lands on, by the text layer's rule
      auto landing = [&](int x) {
        return (size_t)quilex::TextPosAtX(t.data(), (int)t.size(), caret.data(), other.data(), lead.data(),
                                          trail.data(), x);
      };
      const int y = fr.top + 3;
      auto click = [&](int x) {
        off::ForgetLastClick();
        const POINT at = ControlsTest::At(e, fr.left + x, y);
        off::Click(at.x, at.y);
      };
      std::vector<size_t> tried;
      for (size_t p : bounds) {
        EXPECT_EQ((short)LOWORD(SendMessage(e, EM_POSFROMCHAR, p, 0)), fr.left + caret[p]) << "at byte " << p;
        for (int x : {caret[p], other[p]}) {
          const size_t q = landing(x);
          EXPECT_EQ((size_t)SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(fr.left + x, y)), q) << "x " << x;
          click(x);
          EXPECT_EQ(Sel(e), std::make_pair(DWORD(q), DWORD(q))) << "a click at x " << x;
          POINT shown{};
          GetCaretPos(&shown);
          EXPECT_EQ(shown.x, fr.left + caret[q]) << "the caret of byte " << q;
          if (std::find(tried.begin(), tried.end(), q) != tried.end()) continue;
          tried.push_back(q);
          // Backspace and Delete at the boundary the click found
          const size_t before = q == 0 ? 0 : *(std::find(bounds.begin(), bounds.end(), q) - 1);
          const size_t after = q == t.size() ? q : *(std::find(bounds.begin(), bounds.end(), q) + 1);
          Keys("Back");
          EXPECT_EQ(Text(e), t.substr(0, before) + t.substr(q)) << "Backspace at byte " << q;
          SetWindowText(e, t.c_str());
          click(x);
          Keys("Del");
          EXPECT_EQ(Text(e), t.substr(0, q) + t.substr(after)) << "Delete at byte " << q;
          SetWindowText(e, t.c_str());
        }
      }
      // a drag from the line's left end to each boundary's place selects
      // from where the press landed, and the highlight covers the selected
      // characters where they are shown (along a row of the line no glyph
      // reaches)
      click(0);
      HideCaret(e);
      int row = -1;
      {
        HDC rdc = GetDC(e);
        HGDIOBJ rold = SelectObject(rdc, font);
        TEXTMETRIC tm{};
        GetTextMetrics(rdc, &tm);
        SelectObject(rdc, rold);
        const COLORREF window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
        for (int yy = fr.top; yy < fr.top + tm.tmHeight && row < 0; ++yy) {
          bool empty = true;
          for (int x = fr.left; x < fr.right && empty; ++x) empty = (GetPixel(rdc, x, yy) & 0xFFFFFF) == window;
          if (empty) row = yy;
        }
        ReleaseDC(e, rdc);
      }
      ASSERT_GE(row, 0);
      const size_t from = landing(0);
      for (size_t p : bounds) {
        const POINT a = ControlsTest::At(e, fr.left, y), b = ControlsTest::At(e, fr.left + caret[p], y);
        off::ForgetLastClick();
        off::Play({{off::Event::Down, a.x, a.y}, {off::Event::Move, b.x, b.y}, {off::Event::Up, b.x, b.y}});
        const size_t to = landing(caret[p]);
        EXPECT_EQ(Sel(e), std::make_pair(DWORD(std::min(from, to)), DWORD(std::max(from, to)))) << "to byte " << p;
        HDC sdc = GetDC(e);
        HGDIOBJ sold = SelectObject(sdc, font);
        const auto ranges =
            quilex::GetTextRanges(sdc, t.data(), (int)t.size(), (int)std::min(from, to), (int)std::max(from, to));
        SelectObject(sdc, sold);
        for (int x = 0; x < (int)(fr.right - fr.left); ++x) {
          bool in = false;
          for (const auto& [l, r] : ranges) in = in || (x >= l && x < r);
          ASSERT_EQ((GetPixel(sdc, fr.left + x, row) & 0xFFFFFF) == highlight, in)
              << "pixel " << x << " with bytes " << std::min(from, to) << " to " << std::max(from, to) << " selected";
        }
        ReleaseDC(e, sdc);
      }
      DestroyWindow(e);
    }
  }
}

}  // namespace

namespace {
// A click inside a character's glyph lands on one of that character's own
// boundaries, the one on the clicked half's side as the character is
// written (in a right-to-left letter its left half is its logical end), also
// beside a change of direction, where the edges of other boundaries meet.
TEST_F(ControlsTest, AClickOnAGlyphLandsBesideItsCharacter) {
  const std::string he = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", ar = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  const std::string texts[] = {"abc " + he + " 123 def",
                               he + " abc 12 \xD7\x96\xD7\x94",
                               "12 " + ar + " x",
                               "x " + he,
                               he + " x",
                               "ab" + he + "cd",
                               he + "12" + he};
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (const std::string& t : texts) {
    HWND e = Make("Edit", t.c_str(), ES_AUTOHSCROLL | WS_BORDER, 8, 8, 260, 24, 1);
    RECT fr{};
    SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
    const int left = (short)LOWORD(SendMessage(e, EM_POSFROMCHAR, 0, 0));
    HDC dc = GetDC(e);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<int> caret(t.size() + 1);
    quilex::GetTextCaretEdges(dc, t.data(), (int)t.size(), caret.data(), nullptr);
    const int x0 = left - caret[0];
    const auto bounds = Boundaries(t);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
      const size_t a = bounds[i], b = bounds[i + 1];
      const unsigned char lead = (unsigned char)t[a];
      const bool rtl = lead == 0xD7 || lead == 0xD8 || lead == 0xD9;
      const bool ltr = std::isalnum(lead);
      if (!rtl && !ltr) continue;
      const auto r = quilex::GetTextRanges(dc, t.data(), (int)t.size(), (int)a, (int)b);
      if (r.size() != 1 || r[0].second - r[0].first < 4) continue;
      const int w = r[0].second - r[0].first;
      const int lx = x0 + r[0].first + w / 4, rx = x0 + r[0].second - 1 - w / 4;
      const size_t wantL = rtl ? b : a, wantR = rtl ? a : b;
      EXPECT_EQ((size_t)SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(lx, fr.top + 3)), wantL)
          << t << ": left half of the character at byte " << a;
      EXPECT_EQ((size_t)SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(rx, fr.top + 3)), wantR)
          << t << ": right half of the character at byte " << a;
    }
    SelectObject(dc, old);
    ReleaseDC(e, dc);
    DestroyWindow(e);
  }
}
}  // namespace
