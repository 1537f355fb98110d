// Menus built from a resource script, menu operations and handles, pop-up
// menus and keyboard accelerators.
#include <platform/menu.h>
#include <platform/resources.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_ids.h"

namespace {

// Adds nothing to the session set up by its base; it gives the tests below their suite name.
class MenuTest : public quilex::testing::SessionTest {};

// Null means that nothing is recorded. A test points this at a local vector and must set it back
// to null before the vector goes, because the window procedure writes through it whenever a
// message arrives.
std::vector<std::string>* g_events = nullptr;

// Notes three kinds of message and passes everything on to DefWindowProc, so recording does not
// change what the window does. For WM_COMMAND it writes id and high word: an accelerator puts 1 in
// the high word, so "201/1" is command 201 from the keyboard.
LRESULT CALLBACK RecordProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_events) {
    if (msg == WM_COMMAND)
      g_events->push_back("COMMAND " + std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp)));
    else if (msg == WM_INITMENUPOPUP)
      g_events->push_back("INITMENUPOPUP " + std::to_string(reinterpret_cast<uintptr_t>(wp)));
    else if (msg == WM_NCPAINT) g_events->push_back("NCPAINT");
  }
  return DefWindowProc(h, msg, wp, lp);
}

// The result of RegisterClass is not looked at, so a class that is already registered does no
// harm. The window starts hidden, as WS_VISIBLE is not in its style; a test that needs painting
// has to show it.
HWND MakeFrame() {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecordProc;
  wc.lpszClassName = "MenuHost";
  RegisterClass(&wc);
  return CreateWindowEx(0, "MenuHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
}

std::string Text(HMENU m, UINT item, UINT flags) {
  char buf[64];
  GetMenuString(m, item, buf, sizeof buf, flags);
  return buf;
}

TEST_F(MenuTest, MenuFromScriptHasItemsIdsStatesAndSubMenus) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MAIN));
  // A plain handle to the menu that the CMenu still owns: it must not be destroyed here, as the
  // CMenu does that when it goes out of scope.
  HMENU bar = menu.m_hMenu;
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&File");
  EXPECT_EQ(GetMenuItemID(bar, 0), (UINT)-1);  // a sub-menu
  EXPECT_EQ(GetMenuItemID(bar, 2), (UINT)ID_HELP_ABOUT);
  EXPECT_EQ(GetMenuState(bar, 2, MF_BYPOSITION), (UINT)MF_HELP);

  HMENU file = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(file), 4);
  // For a pop-up the state also carries the number of its items in the second byte: 4 << 8 is
  // 0x400, and with MF_POPUP 0x10 the result is 0x410.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (UINT)(MF_POPUP | 4 << 8));
  EXPECT_EQ(GetMenuItemID(file, 0), (UINT)ID_FILE_NEW);
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), (UINT)MF_SEPARATOR);
  // by command, the sub-menus of the bar are searched
  EXPECT_EQ(GetMenuState(bar, ID_FILE_SAVE, MF_BYCOMMAND), (UINT)MF_GRAYED);
  // The tab divides the caption from the shortcut text and belongs to the string; both parts come
  // back.
  EXPECT_EQ(Text(bar, ID_FILE_SAVE, MF_BYCOMMAND), "&Save\tCtrl+S");
  EXPECT_EQ(GetMenuState(bar, ID_VIEW_GRID, MF_BYCOMMAND), (UINT)MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, ID_VIEW_LARGE, MF_BYCOMMAND), (UINT)MF_ENABLED);
  // An unknown item gives -1, which has to be told apart from 0, the state of a plain enabled
  // item.
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), (UINT)-1);

  CMenu* view = menu.GetSubMenu(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, menu.GetSubMenu(1));  // the same temporary object
  CMenu* size = view->GetSubMenu(1);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetMenuItemCount(), 2);
  CString s;
  size->GetMenuString(1, s, MF_BYPOSITION);
  EXPECT_STREQ((LPCTSTR)s, "&Large");

  // a cut text stops at a character boundary and the length tells the full size
  char small[4];
  // "E&xit" has five characters. A buffer of 4 takes three and the NUL, and the result counts what
  // was copied; with no buffer the call gives the full 5.
  EXPECT_EQ(GetMenuString(bar, ID_FILE_EXIT, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "E&x");
  EXPECT_EQ(GetMenuString(bar, ID_FILE_EXIT, nullptr, 0, MF_BYCOMMAND), 5);

  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(4242)), nullptr);
}

TEST_F(MenuTest, ExtendedMenuKeepsTypesStatesDefaultAndItemData) {
  HMENU top = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_POPUPS));
  ASSERT_NE(top, nullptr);
  HMENU ctx = GetSubMenu(top, 0);
  ASSERT_EQ(GetMenuItemCount(ctx), 4);
  EXPECT_EQ(GetMenuDefaultItem(ctx, FALSE, 0), (UINT)ID_CTX_COPY);
  // TRUE asks for a position instead of an id. The 0 is the first item, not a failure; a menu
  // without a default gives -1.
  EXPECT_EQ(GetMenuDefaultItem(ctx, TRUE, 0), 0u);

  MENUITEMINFO mii{};
  // cbSize tells the call which layout the structure has, and fMask which fields to fill. Both
  // must be set before the first call.
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
  ASSERT_TRUE(GetMenuItemInfo(ctx, 2, TRUE, &mii));
  EXPECT_EQ(mii.fType, (UINT)MFT_RADIOCHECK);
  // Type and state are separate here: the radio mark is in fType, the check and the grey in
  // fState.
  EXPECT_EQ(mii.fState, (UINT)(MFS_CHECKED | MFS_GRAYED));
  EXPECT_EQ(mii.wID, (UINT)ID_CTX_PASTE);
  EXPECT_EQ(mii.hSubMenu, nullptr);
  ASSERT_TRUE(GetMenuItemInfo(ctx, 1, TRUE, &mii));
  EXPECT_EQ(mii.fType, (UINT)MFT_SEPARATOR);
  ASSERT_TRUE(GetMenuItemInfo(ctx, 3, TRUE, &mii));
  // The same structure serves several calls, so hSubMenu, null for item 2, is written anew for the
  // pop-up because MIIM_SUBMENU is in the mask.
  EXPECT_NE(mii.hSubMenu, nullptr);
  EXPECT_EQ(GetMenuItemID(mii.hSubMenu, 0), (UINT)ID_CTX_DEEP);

  // the text: first its length with no buffer, then the copy
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = nullptr;
  mii.cch = 0;
  ASSERT_TRUE(GetMenuItemInfo(ctx, ID_CTX_COPY, FALSE, &mii));
  EXPECT_EQ(mii.cch, 5u);
  char buf[8];
  mii.dwTypeData = buf;
  // cch works both ways: the first call left the text length 5 in it. It must be set back to the
  // buffer size, 8, or the copy would have room for too little.
  mii.cch = sizeof buf;
  ASSERT_TRUE(GetMenuItemInfo(ctx, ID_CTX_COPY, FALSE, &mii));
  EXPECT_STREQ(buf, "&Copy");

  // owner-drawn items keep their item data
  MENUITEMINFO set{};
  set.cbSize = sizeof set;
  // The id is not in the mask, so the item keeps it; the wID check below depends on that.
  set.fMask = MIIM_FTYPE | MIIM_DATA;
  set.fType = MFT_OWNERDRAW;
  set.dwItemData = 0xC0FFEE;
  ASSERT_TRUE(SetMenuItemInfo(ctx, ID_CTX_COPY, FALSE, &set));
  MENUITEMINFO get{};
  get.cbSize = sizeof get;
  get.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfo(ctx, 0, TRUE, &get));
  EXPECT_EQ(get.fType, (UINT)MFT_OWNERDRAW);
  EXPECT_EQ(get.dwItemData, (ULONG_PTR)0xC0FFEE);
  EXPECT_EQ(get.wID, (UINT)ID_CTX_COPY);
  // With MF_OWNERDRAW the last argument is the item's data and not a text. 0x1234 is no valid
  // address, so reading it as a string would crash.
  ASSERT_TRUE(AppendMenu(ctx, MF_OWNERDRAW, 77, reinterpret_cast<LPCTSTR>(0x1234)));
  get.fMask = MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfo(ctx, 77, FALSE, &get));
  EXPECT_EQ(get.dwItemData, (ULONG_PTR)0x1234);
  // The pop-up goes with its parent, so ctx needs no destroy of its own.
  EXPECT_TRUE(DestroyMenu(top));
}

TEST_F(MenuTest, ItemOperations) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 1, "One");
  AppendMenu(m, MF_STRING, 2, "Two");
  AppendMenu(m, MF_STRING, 3, "Three");
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 10, "Ten");
  // With MF_POPUP the id argument carries the handle. From here on m owns the sub-menu, and the
  // DestroyMenu at the end covers both.
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");

  // Lists the items by position. A sub-menu shows as -1 and a separator as 0, so the string tells
  // places and kinds at once.
  auto ids = [&] {
    std::string s;
    for (int i = 0; i < GetMenuItemCount(m); ++i) s += std::to_string((int)GetMenuItemID(m, i)) + " ";
    return s;
  };
  struct Case {
    const char* what;
    // Runs when the loop gets to the row, not when the table is built.
    std::function<long()> op;
    long result;
    UINT item;          // queried by command afterwards
    UINT state;         // its GetMenuState
    const char* order;  // GetMenuItemID of each position
  };
  // The rows share one menu and build on each other, so their order counts. CheckMenuItem and
  // EnableMenuItem return the state before the call, or -1 for a missing item; the others return
  // TRUE or FALSE. In "radio moves" the check goes to position 0, and item 3 loses its check but
  // keeps the radio mark. Inserting 5 before command 2 turns "1 2 3" into "1 5 2 3".
  const Case cases[] = {
      {"check", [&] { return (long)CheckMenuItem(m, 2, MF_CHECKED); }, MF_UNCHECKED, 2, MF_CHECKED, "1 2 3 -1 "},
      {"check again gives the old state", [&] { return (long)CheckMenuItem(m, 2, MF_UNCHECKED); }, MF_CHECKED, 2, 0,
       "1 2 3 -1 "},
      {"check in a sub-menu by command", [&] { return (long)CheckMenuItem(m, 10, MF_CHECKED); }, MF_UNCHECKED, 10,
       MF_CHECKED, "1 2 3 -1 "},
      {"grey by position", [&] { return (long)EnableMenuItem(m, 0, MF_BYPOSITION | MF_GRAYED); }, MF_ENABLED, 1,
       MF_GRAYED, "1 2 3 -1 "},
      {"enable", [&] { return (long)EnableMenuItem(m, 1, MF_ENABLED); }, MF_GRAYED, 1, 0, "1 2 3 -1 "},
      {"missing item", [&] { return (long)EnableMenuItem(m, 99, MF_GRAYED); }, -1, 1, 0, "1 2 3 -1 "},
      {"radio", [&] { return (long)CheckMenuRadioItem(m, 1, 3, 3, MF_BYCOMMAND); }, TRUE, 3,
       MF_CHECKED | MFT_RADIOCHECK, "1 2 3 -1 "},
      {"radio moves", [&] { return (long)CheckMenuRadioItem(m, 0, 2, 0, MF_BYPOSITION); }, TRUE, 3, MFT_RADIOCHECK,
       "1 2 3 -1 "},
      {"insert before a command", [&] { return (long)InsertMenu(m, 2, MF_BYCOMMAND | MF_STRING, 5, "Five"); }, TRUE, 5,
       0, "1 5 2 3 -1 "},
      {"insert by position", [&] { return (long)InsertMenu(m, 0, MF_BYPOSITION | MF_GRAYED, 6, "Six"); }, TRUE, 6,
       MF_GRAYED, "6 1 5 2 3 -1 "},
      {"insert at -1 appends", [&] { return (long)InsertMenu(m, (UINT)-1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr); },
       TRUE, 6, MF_GRAYED, "6 1 5 2 3 -1 0 "},
      {"modify", [&] { return (long)ModifyMenu(m, 5, MF_BYCOMMAND | MF_CHECKED, 7, "Seven"); }, TRUE, 7, MF_CHECKED,
       "6 1 7 2 3 -1 0 "},
      {"remove", [&] { return (long)RemoveMenu(m, 0, MF_BYPOSITION); }, TRUE, 6, (UINT)-1, "1 7 2 3 -1 0 "},
      {"delete", [&] { return (long)DeleteMenu(m, 2, MF_BYCOMMAND); }, TRUE, 2, (UINT)-1, "1 7 3 -1 0 "},
      {"delete missing", [&] { return (long)DeleteMenu(m, 2, MF_BYCOMMAND); }, FALSE, 3, MFT_RADIOCHECK, "1 7 3 -1 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The operation has to run before the two lookups below, which see its effect. After a remove
    // or delete the queried item is gone and its state is -1.
    EXPECT_EQ(c.op(), c.result);
    EXPECT_EQ(GetMenuState(m, c.item, MF_BYCOMMAND), c.state);
    EXPECT_EQ(ids(), c.order);
  }
  EXPECT_EQ(Text(m, 7, MF_BYCOMMAND), "Seven");
  EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), (UINT)-1);
  EXPECT_TRUE(SetMenuDefaultItem(m, 3, FALSE));
  // The order is now "1 7 3 -1 0", so command 3 is at position 2, counted from 0.
  EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 2u);
  DestroyMenu(m);
}

TEST_F(MenuTest, StaleAndForeignHandlesAreRefused) {
  HMENU m = CreateMenu();
  HMENU sub = CreatePopupMenu();
  HMENU kept = CreatePopupMenu();
  HMENU deleted = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub"));
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), "Kept"));
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(deleted), "Deleted"));
  // a menu cannot hold itself, its parent, or a sub-menu that already has a parent
  EXPECT_FALSE(AppendMenu(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(m), "Loop"));
  // A menu inside itself would make walks over the tree endless, and one with two parents would be
  // destroyed twice. Both are refused when the item is added.
  EXPECT_FALSE(AppendMenu(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Self"));
  EXPECT_FALSE(AppendMenu(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), "Twice"));
  // A number that was not handed out as a menu handle must be refused, not followed as a pointer.
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, 0x1234, "Not a menu"));

  // Removing detaches "Kept" but leaves the menu alive. The items behind it move up, so position 1
  // is now "Deleted", and DeleteMenu destroys the menu together with its item.
  EXPECT_TRUE(RemoveMenu(m, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(kept));
  EXPECT_TRUE(DeleteMenu(m, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(deleted));

  ASSERT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(sub));  // went with its parent
  // Cleared first, so that the error read below is known to come from GetMenuItemCount.
  SetLastError(0);
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_MENU_HANDLE);
  EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
  EXPECT_EQ(CheckMenuItem(sub, 0, MF_BYPOSITION | MF_CHECKED), (DWORD)-1);
  EXPECT_FALSE(DestroyMenu(m));
  EXPECT_EQ(CMenu::FromHandle(m), nullptr);
  HMENU fresh = CreateMenu();
  // A new menu must not get the value of a destroyed one, or a stale handle would reach a live
  // menu.
  EXPECT_NE(fresh, m);
  EXPECT_NE(fresh, sub);

  HWND w = MakeFrame();
  EXPECT_FALSE(SetMenu(w, m));
  EXPECT_EQ(GetMenu(w), nullptr);

  // a CMenu that wraps a menu destroyed elsewhere lets go of it
  {
    CMenu wrap;
    // This menu is still alive because RemoveMenu only detached it above. Once it is destroyed
    // through the handle, the wrapper holds null, so its destructor has nothing left to destroy a
    // second time.
    ASSERT_TRUE(wrap.Attach(kept));
    DestroyMenu(kept);
    EXPECT_EQ(wrap.m_hMenu, nullptr);
  }
  DestroyMenu(fresh);
  DestroyWindow(w);
}

TEST_F(MenuTest, MenuBarAndSystemMenuOfAWindow) {
  HWND w = MakeFrame();
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(IDR_MAIN));
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar.m_hMenu);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  std::vector<std::string> events;
  // Recording starts after the window has been shown and updated, so the first paints stay out of
  // the list and the one NCPAINT comes from DrawMenuBar.
  g_events = &events;
  EXPECT_TRUE(DrawMenuBar(w));
  g_events = nullptr;
  EXPECT_EQ(events, std::vector<std::string>{"NCPAINT"});

  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  // Asking with FALSE gives the window's own copy, the same handle each time, so the changes below
  // stay with it.
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), (UINT)MF_ENABLED);
  EXPECT_TRUE(RemoveMenu(sys, SC_SIZE, MF_BYCOMMAND));
  EXPECT_TRUE(ModifyMenu(sys, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, "&Hide"));
  EXPECT_EQ(Text(sys, SC_CLOSE, MF_BYCOMMAND), "&Hide");
  // TRUE throws the changed copy away and returns null. The old handle is dead from then on and
  // has to be fetched again, which brings back SC_SIZE and the first text of SC_CLOSE.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(w, FALSE);
  EXPECT_EQ(GetMenuState(fresh, SC_SIZE, MF_BYCOMMAND), (UINT)MF_ENABLED);
  EXPECT_EQ(Text(fresh, SC_CLOSE, MF_BYCOMMAND), "&Close\tAlt+F4");

  // the CWnd side gives the same menus
  CWnd wnd;
  wnd.Attach(w);
  // The very object that loaded the menu is found by its handle, not a temporary wrapper.
  EXPECT_EQ(wnd.GetMenu(), &bar);
  EXPECT_EQ(wnd.GetSystemMenu(FALSE)->m_hMenu, fresh);
  // Takes the bar off the window without destroying it; the CMenu still owns that menu.
  EXPECT_TRUE(wnd.SetMenu(nullptr));
  EXPECT_EQ(wnd.GetMenu(), nullptr);
  // The CWnd must let go of the handle before it goes out of scope, as its destructor would
  // destroy a window that it still holds.
  wnd.Detach();
  // a window's menu bar and system menu are destroyed with it
  HMENU again = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  // Once set, this menu belongs to the window. No CMenu owns it, and nothing here destroys it but
  // DestroyWindow.
  ASSERT_TRUE(SetMenu(w, again));
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(again));
  EXPECT_FALSE(IsMenu(fresh));
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommands) {
  HWND w = MakeFrame();
  HACCEL acc = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDR_MAIN));
  ASSERT_NE(acc, nullptr);
  struct Case {
    const char* what;
    std::vector<int> down;  // keys held
    UINT message;
    WPARAM key;
    int translated;
    const char* command;
    // Rows that leave this out get null and send 0 as the message's lParam.
    const char* typed = nullptr;  // what the desktop's layout types by the key (Russian beside US)
  };
  // Modifiers must match exactly: Shift held beside Ctrl spoils Ctrl+S. Character entries tell
  // case apart and answer to WM_CHAR, so 'a' as a key code, or with Alt as WM_SYSCHAR, finds
  // nothing.
  const Case cases[] = {
      {"Ctrl+S", {VK_CONTROL}, WM_KEYDOWN, 'S', 1, "COMMAND 201/1"},
      {"S alone", {}, WM_KEYDOWN, 'S', 0, nullptr},
      {"Ctrl+Shift+S", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'S', 0, nullptr},
      {"Ctrl+S released", {VK_CONTROL}, WM_KEYUP, 'S', 0, nullptr},
      {"Ctrl+Shift+N", {VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'N', 1, "COMMAND 200/1"},
      {"Escape", {}, WM_KEYDOWN, VK_ESCAPE, 1, "COMMAND 400/1"},
      {"a typed", {}, WM_CHAR, 'a', 1, "COMMAND 401/1"},
      {"A typed", {}, WM_CHAR, 'A', 0, nullptr},
      {"a as a key", {}, WM_KEYDOWN, 'a', 0, nullptr},
      {"Alt+a typed", {}, WM_SYSCHAR, 'a', 0, nullptr},
      {"Ctrl+Alt+S", {VK_CONTROL, VK_MENU}, WM_SYSKEYDOWN, 'S', 0, nullptr},
      // the key of a character of another group has the Latin letter of the
      // same key in the US group: its character entry
      {"the key of \xD1\x84 (a)", {}, WM_KEYDOWN, 'A', 1, "COMMAND 401/1", "\xD1\x84"},
      {"the key of \xD0\xA4 (A)", {VK_SHIFT}, WM_KEYDOWN, 'A', 0, nullptr, "\xD0\xA4"},
      {"the key of \xD0\xB6 (;)", {}, WM_KEYDOWN, 0xBA, 0, nullptr, "\xD0\xB6"},
      {"the key of a", {}, WM_KEYDOWN, 'A', 0, nullptr, "a"},
  };
  // 0x444 and 0x424 are the small and capital letter whose UTF-8 bytes, D1 84 and D0 A4, stand in
  // the table. Both sit on the key 'A'. With Shift the key stands for the capital, which has no
  // entry. For the third letter the function returns 0, meaning that there is no Latin letter.
  quilex::user::SetOtherGroupLetter([](UINT ch) -> UINT { return ch == 0x444 || ch == 0x424 ? 'A' : 0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k : c.down) quilex::user::SetKeyDown(k, true);
    std::vector<std::string> events;
    g_events = &events;
    MSG msg{w, c.message, c.key, c.typed ? quilex::user::KeyTypingBits(c.typed) : 0};
    // The command is sent and not posted, so it is already in events when the call returns.
    EXPECT_EQ(TranslateAccelerator(w, acc, &msg), c.translated);
    g_events = nullptr;
    // Releases what the row pressed; a key left down would change the modifiers of the next row.
    for (int k : c.down) quilex::user::SetKeyDown(k, false);
    // Comparing the whole list also catches a command that is sent twice.
    if (c.command) EXPECT_EQ(events, std::vector<std::string>{c.command});
    else EXPECT_TRUE(events.empty());
  }
  // The letter function is global, so it is taken out again before other tests run.
  quilex::user::SetOtherGroupLetter(nullptr);
  DestroyAcceleratorTable(acc);
  MSG msg{w, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_EQ(TranslateAccelerator(w, acc, &msg), 0);  // a destroyed table
  DestroyWindow(w);
}

UINT g_choice = 0;
std::vector<std::string>* g_hookSeen = nullptr;
// Stands in for the user at the open menu: returns the id a test put in g_choice and notes where
// the menu was to appear. It can write to the same list as the window procedure, which makes the
// order of the two visible.
UINT ChooseHook(HMENU menu, UINT, POINT pt, HWND) {
  if (g_hookSeen)
    g_hookSeen->push_back("HOOK " + std::to_string(reinterpret_cast<uintptr_t>(menu)) + " " + std::to_string(pt.x) +
                          "," + std::to_string(pt.y));
  return g_choice;
}

TEST_F(MenuTest, TrackPopupMenuAsksTheOwnerFirstThenReportsTheChoice) {
  HWND w = MakeFrame();
  HMENU top = LoadMenu(nullptr, MAKEINTRESOURCE(IDR_POPUPS));
  HMENU ctx = GetSubMenu(top, 0);
  std::string id = std::to_string(reinterpret_cast<uintptr_t>(ctx));
  // The previous hook is kept and put back at the end, because the setting is global.
  auto prev = quilex::user::SetPopupMenuHook(ChooseHook);
  std::vector<std::string> events;
  g_events = &events;
  g_hookSeen = &events;

  g_choice = ID_CTX_DEEP;  // in a sub-menu
  // The chosen id lies in a sub-menu, so the check of the choice has to look through the whole
  // tree under ctx.
  EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD | TPM_RIGHTBUTTON, 40, 50, 0, w, nullptr), ID_CTX_DEEP);
  EXPECT_EQ(events, (std::vector<std::string>{"INITMENUPOPUP " + id, "HOOK " + id + " 40,50"}));

  // without TPM_RETURNCMD the command is posted, not sent
  events.clear();
  g_choice = ID_CTX_COPY;
  EXPECT_TRUE(TrackPopupMenu(ctx, TPM_LEFTBUTTON, 1, 2, 0, w, nullptr));
  // Two entries, the opening message and the hook. A command that was sent would have been a
  // third.
  EXPECT_EQ(events.size(), 2u);
  MSG msg;
  // Takes the message from the queue without dispatching it, so the window procedure does not
  // record it and the later checks start from an empty queue.
  ASSERT_TRUE(PeekMessage(&msg, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, (WPARAM)ID_CTX_COPY);

  // a greyed item or an unknown id is no choice
  for (UINT bad : {(UINT)ID_CTX_PASTE, 4242u}) {
    g_choice = bad;
    // With TPM_RETURNCMD a refused choice is 0, the same answer as choosing nothing.
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0);
  }
  g_choice = ID_CTX_COPY;
  EXPECT_TRUE(TrackPopupMenu(ctx, 0, 0, 0, 0, w, nullptr));
  g_choice = ID_CTX_PASTE;
  // Without TPM_RETURNCMD the result is TRUE even though the greyed choice is dropped. The queue
  // tells the difference: the two calls leave one command, from the first.
  EXPECT_TRUE(TrackPopupMenu(ctx, 0, 0, 0, 0, w, nullptr));
  ASSERT_TRUE(PeekMessage(&msg, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, (WPARAM)ID_CTX_COPY);
  EXPECT_FALSE(PeekMessage(&msg, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));

  // TPM_NONOTIFY: no WM_INITMENUPOPUP
  events.clear();
  g_choice = ID_CTX_COPY;
  EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, w, nullptr), ID_CTX_COPY);
  EXPECT_EQ(events, (std::vector<std::string>{"HOOK " + id + " 0,0"}));

  // no hook: nothing is chosen
  quilex::user::SetPopupMenuHook(nullptr);
  EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0);
  DestroyMenu(top);
  // The pop-up went with its parent, so its handle is stale and the call fails before anything is
  // shown.
  EXPECT_FALSE(TrackPopupMenu(ctx, TPM_RETURNCMD, 0, 0, 0, w, nullptr));

  // Both pointers lead to a local vector. They are cleared before DestroyWindow sends its messages
  // and before the vector goes out of scope.
  g_events = nullptr;
  g_hookSeen = nullptr;
  quilex::user::SetPopupMenuHook(prev);
  DestroyWindow(w);
}

}  // namespace
