// Drawn menus on the offscreen backend: the menu bar in the frame, the menu
// loop driven by keys and mouse paths, pop-up placement, owner-drawn items,
// the system menu, and the look of a drop-down.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/menu.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/locales.h>
#include <platform/testing/monitors.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace off = quilex::offscreen;
using Event = off::Event;

enum : UINT {
  ID_NEW = 101,
  ID_OPEN,
  ID_SAVE,
  ID_EXIT,
  ID_GRID = 201,
  ID_SMALL = 211,
  ID_LARGE,
  ID_TOOLBAR = 203,
  ID_ABOUT = 301,
};

std::vector<std::string> g_trace;
std::map<HMENU, std::string> g_names;
LRESULT g_menuCharAnswer = 0;
std::vector<MEASUREITEMSTRUCT> g_measured;
std::vector<DRAWITEMSTRUCT> g_drawn;

std::string Name(HMENU m) {
  auto it = g_names.find(m);
  return it == g_names.end() ? "?" : it->second;
}

// The text of an item without its "&" and accelerator.
std::string Label(HMENU m, UINT item, UINT flags) {
  char buf[64] = "";
  GetMenuString(m, item, buf, sizeof buf, flags);
  std::string s;
  for (const char* p = buf; *p && *p != '\t'; ++p)
    if (*p != '&') s += *p;
  return s;
}

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_ENTERMENULOOP: g_trace.push_back("ENTER " + std::to_string(w)); break;
    case WM_EXITMENULOOP: g_trace.push_back("EXIT " + std::to_string(w)); break;
    case WM_INITMENU: g_trace.push_back("INIT " + Name((HMENU)w)); break;
    case WM_INITMENUPOPUP:
      g_trace.push_back("POPUP " + Name((HMENU)w) + " " + std::to_string(LOWORD(l)) + (HIWORD(l) ? " sys" : ""));
      break;
    case WM_MENUSELECT:
      if (HIWORD(w) == 0xFFFF && !l) g_trace.push_back("SEL none");
      else
        g_trace.push_back("SEL " + Label((HMENU)l, LOWORD(w), (HIWORD(w) & MF_POPUP) ? MF_BYPOSITION : MF_BYCOMMAND));
      break;
    case WM_MENUCHAR: g_trace.push_back(std::string("CHAR ") + (char)LOWORD(w)); return g_menuCharAnswer;
    case WM_COMMAND: g_trace.push_back("COMMAND " + std::to_string(LOWORD(w))); return 0;
    case WM_SYSCOMMAND:
      if ((w & 0xFFF0) != SC_MOUSEMENU && (w & 0xFFF0) != SC_KEYMENU)
        g_trace.push_back("SYSCOMMAND " + std::to_string(w & 0xFFF0));
      break;
    case WM_MEASUREITEM: {
      auto* mis = (MEASUREITEMSTRUCT*)l;
      g_measured.push_back(*mis);
      mis->itemWidth = 60;
      mis->itemHeight = 24;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = (DRAWITEMSTRUCT*)l;
      g_drawn.push_back(*dis);
      HBRUSH b = CreateSolidBrush((dis->itemState & 1) ? RGB(0, 0, 200) : RGB(0, 160, 0));
      FillRect(dis->hDC, &dis->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    case WM_CONTEXTMENU:
      g_trace.push_back("CONTEXTMENU " + std::string(w == (WPARAM)HwndToValue(h) ? "self" : "child") + " at " +
                        std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
      return 0;
    case WM_DESTROY: g_trace.push_back("DESTROY"); break;
  }
  return DefWindowProc(h, m, w, l);
}

Event Down(UINT vk) { return Event{Event::KeyDown, 0, 0, off::Button::Left, vk, {}}; }
Event Up(UINT vk) { return Event{Event::KeyUp, 0, 0, off::Button::Left, vk, {}}; }
Event Do(std::function<void()> f) { return Event{Event::Run, 0, 0, off::Button::Left, 0, std::move(f)}; }
Event Move(POINT p) { return Event{Event::Move, p.x, p.y, off::Button::Left, 0, {}}; }
Event Press(POINT p, off::Button b = off::Button::Left) { return Event{Event::Down, p.x, p.y, b, 0, {}}; }
Event Release(POINT p, off::Button b = off::Button::Left) { return Event{Event::Up, p.x, p.y, b, 0, {}}; }

// Keys written as text: "alt" taps Alt alone, "alt+f" and "shift+f10" chords,
// "esc", "enter", "up", "down", "left", "right", "f10", "apps" (the
// context-menu key), a single letter or a space a key tap.
std::vector<Event> Keys(const std::vector<std::string>& keys) {
  static const std::map<std::string, UINT> named = {
      {"esc", VK_ESCAPE},  {"enter", VK_RETURN}, {"up", VK_UP},    {"down", VK_DOWN},   {"left", VK_LEFT},
      {"right", VK_RIGHT}, {"f10", VK_F10},      {"f4", VK_F4},    {"space", VK_SPACE}, {"home", VK_HOME},
      {"end", VK_END},     {"-", 0xBD},          {"apps", VK_APPS}};
  auto vkOf = [&](const std::string& k) -> UINT {
    auto it = named.find(k);
    return it != named.end() ? it->second : (UINT)quilex::AsciiUpper((unsigned char)k[0]);
  };
  std::vector<Event> out;
  for (const std::string& k : keys) {
    if (k == "alt") {
      out.push_back(Down(VK_MENU));
      out.push_back(Up(VK_MENU));
    } else if (k.rfind("alt+", 0) == 0 || k.rfind("shift+", 0) == 0) {
      const UINT mod = k[0] == 'a' ? VK_MENU : VK_SHIFT;
      const UINT vk = vkOf(k.substr(k.find('+') + 1));
      out.insert(out.end(), {Down(mod), Down(vk), Up(vk), Up(mod)});
    } else {
      const UINT vk = vkOf(k);
      out.insert(out.end(), {Down(vk), Up(vk)});
    }
  }
  return out;
}

POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class MenuLoopTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::InstallVirtualClock();
    off::ForgetLastClick();
    g_trace.clear();
    g_names.clear();
    g_measured.clear();
    g_drawn.clear();
    g_menuCharAnswer = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "QxMenuFrame";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    file_ = CreatePopupMenu();
    AppendMenu(file_, MF_STRING, ID_NEW, "&New\tCtrl+N");
    AppendMenu(file_, MF_STRING, ID_OPEN, "&Open...");
    AppendMenu(file_, MF_STRING | MF_GRAYED, ID_SAVE, "&Save\tCtrl+S");
    AppendMenu(file_, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file_, MF_STRING, ID_EXIT, "E&xit");
    size_ = CreatePopupMenu();
    AppendMenu(size_, MF_STRING, ID_SMALL, "S&mall");
    AppendMenu(size_, MF_STRING, ID_LARGE, "&Large");
    view_ = CreatePopupMenu();
    AppendMenu(view_, MF_STRING | MF_CHECKED, ID_GRID, "&Grid");
    AppendMenu(view_, MF_POPUP, (UINT_PTR)size_, "&Size");
    AppendMenu(view_, MF_STRING, ID_TOOLBAR, "&Toolbar");
    help_ = CreatePopupMenu();
    AppendMenu(help_, MF_STRING, ID_ABOUT, "&About");
    bar_ = CreateMenu();
    AppendMenu(bar_, MF_POPUP, (UINT_PTR)file_, "&File");
    AppendMenu(bar_, MF_POPUP, (UINT_PTR)view_, "&View");
    AppendMenu(bar_, MF_POPUP | MF_HELP, (UINT_PTR)help_, "&Help");
    g_names = {{bar_, "bar"}, {file_, "file"}, {view_, "view"}, {size_, "size"}, {help_, "help"}};
    frame_ = CreateWindowEx(0, "QxMenuFrame", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                            bar_, nullptr, nullptr);
    off::Pump();
    g_trace.clear();
  }
  void TearDown() override {
    if (IsWindow(frame_)) DestroyWindow(frame_);
    UnregisterClass("QxMenuFrame", nullptr);
    quilex::UninstallVirtualClock();
    SessionTest::TearDown();
  }
  RECT BarItem(int i) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(frame_, bar_, (UINT)i, &r));
    return r;
  }
  // The screen rectangles of a pop-up's items while it is shown: a key
  // script opens it, the rectangles are read, and Esc closes everything.
  std::vector<RECT> PopupItems(const std::vector<std::string>& open, HMENU menu) {
    std::vector<RECT> out;
    std::vector<Event> s = Keys(open);
    s.push_back(Do([&] {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(frame_, menu, (UINT)i, &r));
        out.push_back(r);
      }
    }));
    for (auto& e : Keys({"esc", "esc", "esc", "esc"})) s.push_back(e);
    off::Play(s);
    g_trace.clear();
    return out;
  }
  // The trace from the start of the loop, commands included.
  static std::vector<std::string> Trace() { return g_trace; }

  HMENU bar_{}, file_{}, view_{}, size_{}, help_{};
  HWND frame_{};
};

TEST_F(MenuLoopTest, BarTakesItsRowsFromTheClientAreaAndAnswersHitTests) {
  RECT wr, cr;
  GetWindowRect(frame_, &wr);
  GetClientRect(frame_, &cr);
  POINT origin{0, 0};
  ClientToScreen(frame_, &origin);
  EXPECT_EQ(origin.y - wr.top, 4 + 19 + GetSystemMetrics(SM_CYMENU));  // frame, caption, one row
  const RECT file = BarItem(0), view = BarItem(1), help = BarItem(2);
  EXPECT_EQ(file.top, wr.top + 23);
  EXPECT_EQ(file.bottom - file.top, GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(file.left, wr.left + 4);
  EXPECT_EQ(view.left, file.right);
  EXPECT_EQ(help.right, wr.right - 4);  // right-justified
  struct Case {
    POINT at;
    LRESULT hit;
  } cases[] = {
      {Center(file), HTMENU},
      {POINT{(view.right + help.left) / 2, file.top + 2}, HTMENU},  // the empty part of the bar
      {POINT{file.left + 3, file.top - 5}, HTSYSMENU},
      {POINT{file.left + 3, file.bottom + 2}, HTCLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(frame_, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit) << c.at.x << "," << c.at.y;

  // narrow: the items wrap to a second row and the client area shrinks again
  SetWindowPos(frame_, nullptr, 0, 0, 100, 300, SWP_NOMOVE | SWP_NOZORDER);
  POINT o2{0, 0};
  ClientToScreen(frame_, &o2);
  GetWindowRect(frame_, &wr);
  EXPECT_EQ(o2.y - wr.top, 4 + 19 + 2 * GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(BarItem(2).top, BarItem(0).bottom);
  EXPECT_EQ(SendMessage(frame_, WM_NCHITTEST, 0, MAKELPARAM(Center(BarItem(2)).x, Center(BarItem(2)).y)), HTMENU);

  // a changed menu is laid out again, and DrawMenuBar gives the client area its new top
  SetWindowPos(frame_, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  ModifyMenu(bar_, 1, MF_BYPOSITION | MF_POPUP, (UINT_PTR)view_,
             "&View, a name long enough to wrap the bar of this window four hundred pixels wide");
  DrawMenuBar(frame_);
  EXPECT_GT(BarItem(1).right - BarItem(1).left, view.right - view.left + 50);
  POINT o3{0, 0};
  ClientToScreen(frame_, &o3);
  EXPECT_GT(BarItem(2).top, BarItem(0).top);
  EXPECT_EQ(o3.y, BarItem(2).bottom);
}

// Key sequences: the messages of the loop in order and the command.
TEST_F(MenuLoopTest, KeySequencesGiveTheirMessagesAndCommand) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::string> trace;
  } cases[] = {
      {{"alt", "down", "enter"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "SEL none", "EXIT 0", "COMMAND 101"}},
      {{"f10", "right", "enter", "down", "right", "down", "enter"},
       {"ENTER 0", "INIT bar", "SEL File", "SEL View", "POPUP view 1", "SEL Grid", "SEL Size", "POPUP size 1",
        "SEL Small", "SEL Large", "SEL none", "EXIT 0", "COMMAND 212"}},
      {{"alt+f", "x"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "SEL Exit", "SEL none", "EXIT 0", "COMMAND 104"}},
      // a grayed item is highlighted but not chosen; Esc closes one level at a time
      {{"alt+f", "s", "enter"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "SEL Save", "SEL none", "EXIT 0"}},
      {{"alt+v", "esc", "left", "esc"},
       {"ENTER 0", "INIT bar", "SEL View", "POPUP view 1", "SEL Grid", "SEL File", "SEL none", "EXIT 0"}},
      // arrows wrap around the separator and the ends
      {{"alt+f", "up", "up", "enter"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "SEL Exit", "SEL Save", "SEL none", "EXIT 0"}},
      // left and right move along the bar with the pop-up open, through the
      // window's system menu between the ends
      {{"alt+f", "left", "left", "esc", "esc"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "POPUP ? 0 sys", "SEL Restore", "SEL Help",
        "POPUP help 2", "SEL About", "SEL none", "EXIT 0"}},
      {{"alt+h", "right", "right", "enter"},
       {"ENTER 0", "INIT bar", "SEL Help", "POPUP help 2", "SEL About", "POPUP ? 0 sys", "SEL Restore", "SEL File",
        "POPUP file 0", "SEL New", "SEL none", "EXIT 0", "COMMAND 101"}},
      // Home and End go to the ends of a pop-up and of the bar
      {{"alt+f", "end", "home", "enter"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "SEL Exit", "SEL New", "SEL none", "EXIT 0",
        "COMMAND 101"}},
      {{"f10", "end", "home", "esc"},
       {"ENTER 0", "INIT bar", "SEL File", "SEL Help", "SEL File", "SEL none", "EXIT 0"}},
      // Alt with a letter no bar item has: the owner is asked, then nothing opens
      {{"alt+q"}, {"ENTER 0", "INIT bar", "CHAR q", "SEL none", "EXIT 0"}},
      // Shift+F10 and the context-menu key ask for the context menu from the
      // keyboard (no point); neither opens the bar
      {{"shift+f10", "apps"}, {"CONTEXTMENU self at -1,-1", "CONTEXTMENU self at -1,-1"}},
      // an unknown letter asks the owner (who ignores it here)
      {{"alt+f", "q", "esc", "esc"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "CHAR q", "SEL none", "EXIT 0"}},
      // a choice in the system menu reached from the bar is a system command (last: it closes the window)
      {{"alt+f", "left", "up", "enter"},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "POPUP ? 0 sys", "SEL Restore", "SEL Close",
        "SEL none", "EXIT 0", "SYSCOMMAND 61536", "DESTROY"}},
  };
  for (const Case& c : cases) {
    g_trace.clear();
    off::Play(Keys(c.keys));
    EXPECT_EQ(Trace(), c.trace) << c.keys.front() << " ... " << c.keys.back();
  }
}

TEST_F(MenuLoopTest, MenuCharAnswersAreObeyed) {
  struct Case {
    LRESULT answer;
    std::vector<std::string> tail;  // after "CHAR q"
  } cases[] = {
      {MAKELRESULT(1, MNC_EXECUTE), {"SEL Open...", "SEL none", "EXIT 0", "COMMAND 102"}},
      {MAKELRESULT(4, MNC_SELECT), {"SEL Exit", "SEL none", "EXIT 0", "COMMAND 104"}},  // then Enter
      {MAKELRESULT(0, MNC_CLOSE), {"SEL none", "EXIT 0"}},
  };
  for (const Case& c : cases) {
    g_trace.clear();
    g_menuCharAnswer = c.answer;
    off::Play(Keys({"alt+f", "q", "enter", "esc"}));
    std::vector<std::string> t = Trace();
    auto at = std::find(t.begin(), t.end(), "CHAR q");
    ASSERT_NE(at, t.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, t.end()), c.tail) << HIWORD(c.answer);
  }
}

// The shared radio dot can be replaced and given back.
TEST_F(MenuLoopTest, SharedRadioDotCanBeReplaced) {
  HBITMAP mine = CreateBitmap(16, 15, 1, 1, nullptr);
  HBITMAP before = quilex::menus::SetRadioDotBitmap(mine);
  ASSERT_NE(before, nullptr);  // the painting layer's own, made first
  EXPECT_EQ(quilex::menus::RadioDotBitmap(), mine);
  EXPECT_EQ(quilex::menus::SetRadioDotBitmap(before), mine);
  EXPECT_EQ(quilex::menus::RadioDotBitmap(), before);
  DeleteObject(mine);
}

// The hot item carries MF_HILITE while it is hot (a mnemonic answer reads
// it to cycle through items that share a letter); none is left afterwards.
TEST_F(MenuLoopTest, HotItemIsHilitedWhileHot) {
  auto hilited = [](HMENU m) {
    std::vector<int> out;
    for (int i = 0; i < GetMenuItemCount(m); ++i)
      if (GetMenuState(m, (UINT)i, MF_BYPOSITION) & MF_HILITE) out.push_back(i);
    return out;
  };
  std::vector<int> first, second;
  std::vector<Event> s = Keys({"alt+f", "down"});
  s.push_back(Do([&] { first = hilited(file_); }));
  for (auto& e : Keys({"down"})) s.push_back(e);
  s.push_back(Do([&] { second = hilited(file_); }));
  for (auto& e : Keys({"esc", "esc"})) s.push_back(e);
  off::Play(s);
  EXPECT_EQ(first, std::vector<int>{1});  // Alt+F opened it with the first hot
  EXPECT_EQ(second, std::vector<int>{2});
  EXPECT_TRUE(hilited(file_).empty());
  EXPECT_TRUE(hilited(bar_).empty());
}

TEST_F(MenuLoopTest, MousePathsOpenSwitchAndChoose) {
  const RECT file = BarItem(0), view = BarItem(1);
  const std::vector<RECT> fileItems = PopupItems({"alt+f"}, file_);
  const std::vector<RECT> viewItems = PopupItems({"alt+v"}, view_);
  ASSERT_EQ(fileItems.size(), 5u);
  ASSERT_EQ(viewItems.size(), 3u);
  // the drop-down opens below its bar item
  EXPECT_EQ(fileItems[0].left, file.left + 3);
  EXPECT_EQ(fileItems[0].top, file.bottom + 3);
  const POINT outside{file.left + 200, file.bottom + 200};
  struct Case {
    const char* what;
    std::vector<Event> path;
    std::vector<std::string> trace;
  } cases[] = {
      {"click the bar, click an item",
       {Press(Center(file)), Release(Center(file)), Move(Center(fileItems[1])), Press(Center(fileItems[1])),
        Release(Center(fileItems[1]))},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL Open...", "SEL none", "EXIT 0", "COMMAND 102"}},
      {"press on the bar, drag to an item, release",
       {Press(Center(file)), Move(Center(fileItems[0])), Move(Center(fileItems[4])), Release(Center(fileItems[4]))},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL New", "SEL Exit", "SEL none", "EXIT 0", "COMMAND 104"}},
      {"moving along the bar switches the drop-down; a click outside cancels",
       {Press(Center(file)), Release(Center(file)), Move(Center(view)), Press(outside), Release(outside)},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL View", "POPUP view 1", "SEL none", "EXIT 0"}},
      {"a release on a grayed item or a separator chooses nothing; a second click on the bar item closes",
       {Press(Center(file)), Release(Center(file)), Press(Center(fileItems[2])), Release(Center(fileItems[2])),
        Press(Center(fileItems[3])), Release(Center(fileItems[3])), Press(Center(file)), Release(Center(file))},
       {"ENTER 0", "INIT bar", "SEL File", "POPUP file 0", "SEL Save", "SEL none", "EXIT 0"}},
      {"resting on a sub-menu item opens it after the delay",
       {Press(Center(view)), Release(Center(view)), Move(Center(viewItems[1])),
        Do([] { quilex::AdvanceVirtualClock(500); }), Move(POINT{viewItems[1].right + 20, viewItems[1].top + 6}),
        Press(POINT{viewItems[1].right + 20, viewItems[1].top + 6}),
        Release(POINT{viewItems[1].right + 20, viewItems[1].top + 6})},
       {"ENTER 0", "INIT bar", "SEL View", "POPUP view 1", "SEL Size", "POPUP size 1", "SEL Small", "SEL none",
        "EXIT 0", "COMMAND 211"}},
  };
  for (const Case& c : cases) {
    g_trace.clear();
    off::ForgetLastClick();
    off::Play(c.path);
    EXPECT_EQ(Trace(), c.trace) << c.what;
    EXPECT_EQ(FindWindow("#32768", nullptr), nullptr) << c.what;
  }
}

TEST_F(MenuLoopTest, TrackPopupMenuPlacesAlignsAndReturnsTheChoice) {
  // the pop-up's rectangle for each alignment, read while it is shown
  // The loop runs inside TrackPopupMenuEx, called by the script's first
  // event; the next events reach it as the user's input.
  auto shown = [&](UINT flags, POINT at, const RECT* exclude, UINT* chosen = nullptr,
                   std::vector<Event> then = Keys({"esc"})) {
    RECT r{};
    UINT cmd = 0;
    std::vector<Event> s{Do([&, flags, at, exclude] {
                           TPMPARAMS tpm{sizeof(TPMPARAMS), exclude ? *exclude : RECT{}};
                           cmd = (UINT)TrackPopupMenuEx(file_, flags | TPM_RETURNCMD, at.x, at.y, frame_,
                                                        exclude ? &tpm : nullptr);
                         }),
                         Do([&] { GetWindowRect(FindWindow("#32768", nullptr), &r); })};
    s.insert(s.end(), then.begin(), then.end());
    off::Play(s);
    if (chosen) *chosen = cmd;
    return r;
  };
  const RECT plain = shown(0, POINT{300, 300}, nullptr);
  const int w = plain.right - plain.left, h = plain.bottom - plain.top;
  EXPECT_EQ(plain.left, 300);
  EXPECT_EQ(plain.top, 300);
  struct Case {
    UINT flags;
    POINT at;
    POINT expect;
  } cases[] = {
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, {300, 300}, {300 - w / 2, 300 - h / 2}},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {300, 300}, {300 - w, 300 - h}},
      {0, {1280 - 10, 1024 - 10}, {1280 - 10 - w, 1024 - 10 - h}},  // flipped at the screen's edges
      {TPM_RIGHTALIGN, {5, 5}, {0, 5}},                             // kept on the screen
  };
  for (const Case& c : cases) {
    const RECT r = shown(c.flags, c.at, nullptr);
    EXPECT_EQ(r.left, c.expect.x) << c.flags;
    EXPECT_EQ(r.top, c.expect.y) << c.flags;
  }
  // an excluded rectangle is kept clear (below it, or above when there is no room)
  const RECT button{280, 280, 340, 320};
  const RECT below = shown(TPM_VERTICAL, POINT{280, 290}, &button);
  EXPECT_EQ(below.top, 320);
  const RECT low{280, 1000, 340, 1020};
  const RECT above = shown(TPM_VERTICAL, POINT{280, 1010}, &low);
  EXPECT_EQ(above.bottom, 1000);
  // near the right edge it stays under the rectangle, moved left only as far
  // as the edge needs
  const RECT edge{1250, 280, 1275, 300};
  const RECT under = shown(TPM_VERTICAL, POINT{1250, 300}, &edge);
  EXPECT_EQ(under.top, 300);
  EXPECT_EQ(under.right, 1280);

  // the choice comes back with TPM_RETURNCMD, with the loop's messages
  g_trace.clear();
  UINT cmd = 0;
  shown(0, POINT{300, 300}, nullptr, &cmd, Keys({"down", "down", "enter"}));
  EXPECT_EQ(cmd, (UINT)ID_OPEN);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ENTER 1", "INIT file", "POPUP file 0", "SEL New", "SEL Open...",
                                               "SEL none", "EXIT 1"}));
  // TPM_NONOTIFY: no messages at all
  g_trace.clear();
  shown(TPM_NONOTIFY, POINT{300, 300}, nullptr, &cmd, Keys({"n"}));
  EXPECT_EQ(cmd, (UINT)ID_NEW);
  EXPECT_TRUE(Trace().empty());
}

// Every pop-up opened from a window on any monitor lies whole on the work
// area of the monitor of its anchor, next to the anchor: a bar's drop-down
// under (or over) its item, a cascade beside its parent's item, a context
// menu with a corner at the pointer, a menu taller than that work area
// scrolling within it.  Over generated desktops (monitors left of, right of,
// above and below the primary one, task bars on any edge), the window
// anywhere on each monitor, near its edges too.
TEST_F(MenuLoopTest, MenusOpenOnTheMonitorOfTheirAnchorNextToIt) {
  using quilex::testing::Desktop;
  HMENU tall = CreatePopupMenu();
  for (int i = 0; i < 1440 / (GetSystemMetrics(SM_CYMENU) - 2) + 10; ++i)
    AppendMenu(tall, MF_STRING, (UINT_PTR)(1000 + i), ("Item " + std::to_string(i)).c_str());
  // the window of a shown pop-up, found through its first item
  auto popupOf = [&](HMENU menu) {
    RECT item{}, r{};
    EXPECT_TRUE(GetMenuItemRect(frame_, menu, 0, &item));
    GetWindowRect(WindowFromPoint(Center(item)), &r);
    return r;
  };
  auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  auto within = [&](const RECT& r, const RECT& work) {
    return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
  };
  std::mt19937 rng{4110};
  for (int round = 0; round < 12 && !HasFailure(); ++round) {
    const Desktop d = quilex::testing::GeneratedDesktop(rng);
    quilex::testing::UseDesktop(d);
    for (size_t m = 0; m < d.monitors.size() && !HasFailure(); ++m) {
      const RECT work = d.monitors[m].work;
      const LONG cx = 250 + LONG(rng() % unsigned(std::min<LONG>(600, work.right - work.left - 250)));
      const LONG cy = 150 + LONG(rng() % unsigned(std::min<LONG>(450, work.bottom - work.top - 150)));
      // at an edge of the work area or anywhere between
      auto place = [&](LONG lo, LONG hi) {
        const unsigned k = rng() % 4;
        return k == 0 ? lo : k == 1 ? hi : lo + LONG(rng() % unsigned(hi - lo + 1));
      };
      // now and then the window reaches past the work area's right edge, its
      // bar's items close to that edge
      const LONG x = rng() % 5 == 0 ? work.right - 80 : place(work.left, work.right - cx);
      const LONG y = place(work.top, work.bottom - cy);
      SetWindowPos(frame_, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
      off::Pump();
      const std::string where = quilex::testing::Describe(d) + ", the window at " + text(RECT{x, y, x + cx, y + cy});
      SCOPED_TRACE(where);
      auto workOf = [&](POINT anchor) {
        const int k = quilex::testing::MonitorAt(d, anchor);
        EXPECT_GE(k, 0) << "the anchor is on no monitor";
        return k >= 0 ? d.monitors[size_t(k)].work : RECT{};
      };

      // the drop-down of a bar item, and the cascade of its item "Size"
      const RECT view = BarItem(1);
      RECT drop{}, parentItem{}, cascade{};
      off::ForgetLastClick();
      std::vector<Event> s{Press(Center(view)), Release(Center(view))};
      for (auto& e : Keys({"down", "down", "right"})) s.push_back(e);
      s.push_back(Do([&] {
        drop = popupOf(view_);
        GetMenuItemRect(frame_, view_, 1, &parentItem);
        cascade = popupOf(size_);
      }));
      for (auto& e : Keys({"esc", "esc", "esc"})) s.push_back(e);
      off::Play(s);
      EXPECT_TRUE(within(drop, workOf(Center(view)))) << "drop-down " << text(drop) << " of " << text(view);
      // under its item (over it without room), moved left only as far as the
      // work area's right edge needs
      const RECT dropWork = workOf(Center(view));
      EXPECT_TRUE((drop.top == view.bottom || drop.bottom == view.top) &&
                  drop.left == std::max(dropWork.left, std::min(view.left, dropWork.right - (drop.right - drop.left))))
          << "drop-down " << text(drop) << " of " << text(view);
      EXPECT_TRUE(within(cascade, workOf(Center(parentItem)))) << "cascade " << text(cascade);
      EXPECT_TRUE((cascade.left == drop.right - 3 || cascade.right == drop.left + 3) &&
                  cascade.top < parentItem.bottom && cascade.bottom > parentItem.top)
          << "cascade " << text(cascade) << " of " << text(parentItem) << " in " << text(drop);

      // context menus at the pointer, anywhere in the window on the work area
      RECT client;
      GetClientRect(frame_, &client);
      MapWindowPoints(frame_, nullptr, (POINT*)&client, 2);
      IntersectRect(&client, &client, &work);
      for (HMENU menu : {file_, tall}) {
        const POINT at{place(client.left, client.right - 1), place(client.top, client.bottom - 1)};
        RECT shown{};
        std::vector<Event> open{
            Do([&] { TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, frame_, nullptr); }),
            Do([&] { shown = popupOf(menu); })};
        for (auto& e : Keys({"esc"})) open.push_back(e);
        off::Play(open);
        const RECT aw = workOf(at);
        EXPECT_TRUE(within(shown, aw)) << "context menu " << text(shown) << " at " << at.x << "," << at.y;
        EXPECT_TRUE(shown.left == at.x || shown.right == at.x)
            << "context menu " << text(shown) << " at " << at.x << "," << at.y;
        if (menu == tall) {
          EXPECT_EQ(shown.bottom - shown.top, aw.bottom - aw.top) << "a tall menu scrolls in its monitor's work area";
        } else {
          EXPECT_TRUE(shown.top == at.y || shown.bottom == at.y)
              << "context menu " << text(shown) << " at " << at.x << "," << at.y;
        }
      }
    }
  }
  DestroyMenu(tall);
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

// A mnemonic is a whole character of any alphabet, in either case, however
// its bytes arrive (one a message, as a desktop brings a character no key
// makes): in a pop-up's keyboard loop, and on the bar with Alt.  A label
// whose mnemonic shares its first byte with another's answers only for its
// own character.
TEST_F(MenuLoopTest, MnemonicsAreWholeCharactersOfAnyAlphabetAndCase) {
  const std::vector<const char*> german = {
      "&\xC3\x96"
      "ffnen",
      "&\xC3\x84"
      "ndern",
      "&Datei"};
  const std::vector<const char*> russian = {"&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB",
                                            "&\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0"};
  const std::vector<const char*> greek = {"&\xCE\x91\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF",
                                          "&\xCE\xA3\xCF\x8D\xCE\xBD\xCE\xBF\xCF\x88\xCE\xB7"};
  const std::vector<const char*> turkish = {"&Insert", "&\xC4\xB0ptal"};  // I and İ
  const std::vector<const char*> english = {"&Edit", "&Insert"};
  const std::vector<const char*> mixed = {"&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "&File"};  // Файл, File
  const std::vector<const char*> latin = {"&File", "&Edit"};
  // A Russian layout beside a US one: the keys of ф, а and у have A, F and E
  // in the other group.
  auto russianBesideUs = [](UINT ch) -> UINT {
    switch (ch) {
      case 0x444:
      case 0x424: return 'A';
      case 0x430:
      case 0x410: return 'F';
      case 0x443:
      case 0x423: return 'E';
      default: return 0;
    }
  };
  struct Case {
    const std::vector<const char*>* labels;
    const char* typed;
    int chosen;                      // the item, -1 for none
    const char* language = nullptr;  // the user's, when not the test's
    bool twoGroups = false;          // typed on the Russian layout beside the US one
  } cases[] = {
      {&german, "\xC3\xA4", 1},
      {&german, "\xC3\x84", 1},
      {&german, "\xC3\xB6", 0},
      {&german, "\xC3\x96", 0},
      {&german, "d", 2},
      {&german, "D", 2},
      {&german, "x", -1},
      {&russian, "\xD1\x84", 0},   // ф
      {&russian, "\xD0\xA4", 0},   // Ф
      {&russian, "\xD0\xBF", 1},   // п (its first byte is that of Ф and П)
      {&russian, "\xD0\x9F", 1},   // П
      {&russian, "\xD0\x96", -1},  // Ж: the same first byte, another character
      {&greek, "\xCE\xB1", 0},     // α
      {&greek, "\xCF\x83", 1},     // σ
      {&greek, "\xCF\x82", 1},     // ς, the final form: upper case Σ as well
      // in Turkish ı and I, i and İ are the case pairs
      {&turkish, "\xC4\xB1", 0, "tr_TR.UTF-8"},  // ı
      {&turkish, "i", 1, "tr_TR.UTF-8"},
      {&turkish, "\xC4\xB0", 1, "tr_TR.UTF-8"},  // İ
      // the key of "i" also reaches an English "&I" where no "&İ" is
      {&english, "i", 1, "tr_TR.UTF-8"},
      {&english, "I", 1, "tr_TR.UTF-8"},
      {&english, "\xC4\xB1", 1, "tr_TR.UTF-8"},  // ı
      // the key's own character first, then the Latin letter on its key
      {&mixed, "\xD1\x84", 0, nullptr, true},   // ф
      {&mixed, "\xD0\xB0", 1, nullptr, true},   // а, on the key of F
      {&latin, "\xD1\x83", 1, nullptr, true},   // у, on the key of E
      {&latin, "\xD0\x90", 0, nullptr, true},   // А
      {&latin, "\xD0\xB6", -1, nullptr, true},  // ж: nothing on its key
      {&latin, "\xD1\x83", -1},                 // у without the US group
  };
  auto chars = [](const char* text) {
    std::vector<Event> out;
    for (const char* p = text; *p; ++p) {
      const auto b = (unsigned char)*p;
      if (b < 0x80) out.insert(out.end(), {Down((UINT)quilex::AsciiUpper(b)), Up((UINT)quilex::AsciiUpper(b))});
      else out.push_back(Event{Event::Char, 0, 0, off::Button::Left, b, {}});
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " among " + (*c.labels)[0]);
    quilex::LocaleTable language;
    if (c.language) {
      ASSERT_TRUE(quilex::testing::EnsureLocale(c.language) && quilex::LocaleTableFromName(c.language, language));
    }
    std::optional<quilex::LocaleScope> scope;
    if (c.language) scope.emplace(language);
    quilex::user::SetOtherGroupLetter(c.twoGroups ? +russianBesideUs : nullptr);
    HMENU popup = CreatePopupMenu();
    HMENU bar = CreateMenu();
    for (size_t i = 0; i < c.labels->size(); ++i) {
      AppendMenu(popup, MF_STRING, 501 + i, (*c.labels)[i]);
      AppendMenu(bar, MF_STRING, 501 + i, (*c.labels)[i]);
    }
    const UINT wanted = c.chosen < 0 ? 0 : 501 + (UINT)c.chosen;
    // typed in a pop-up's loop
    UINT cmd = 0;
    std::vector<Event> s{Do([&] { cmd = (UINT)TrackPopupMenu(popup, TPM_RETURNCMD, 300, 300, 0, frame_, nullptr); })};
    for (Event& e : chars(c.typed)) s.push_back(e);
    for (Event& e : Keys({"esc"})) s.push_back(e);
    off::Play(s);
    EXPECT_EQ(cmd, wanted) << "in the pop-up";
    // with Alt on the bar
    SetMenu(frame_, bar);
    g_trace.clear();
    s = {Down(VK_MENU)};
    for (Event& e : chars(c.typed)) s.push_back(e);
    for (Event& e : std::vector<Event>{Up(VK_MENU)}) s.push_back(e);
    for (Event& e : Keys({"esc"})) s.push_back(e);
    off::Play(s);
    const std::vector<std::string> t = Trace();
    const std::string command = "COMMAND " + std::to_string(wanted);
    EXPECT_EQ(std::count(t.begin(), t.end(), command), wanted ? 1 : 0) << "on the bar";
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& l) { return l.rfind("COMMAND", 0) == 0; }),
              wanted ? 1 : 0);
    SetMenu(frame_, bar_);
    DestroyMenu(bar);
    DestroyMenu(popup);
    quilex::user::SetOtherGroupLetter(nullptr);
  }
}

TEST_F(MenuLoopTest, ColumnsTrackingButtonsAndCancelling) {
  HMENU cols = CreatePopupMenu();
  AppendMenu(cols, MF_STRING, 1, "&One");
  AppendMenu(cols, MF_STRING, 2, "&Two");
  AppendMenu(cols, MF_STRING | MF_MENUBARBREAK, 3, "T&hree");
  AppendMenu(cols, MF_STRING | MF_MENUBREAK, 4, "&Four");
  std::vector<RECT> r(4);
  // the pop-up runs inside TrackPopupMenu, called by the script's first event
  auto track = [&](UINT flags, std::vector<Event> then) {
    UINT cmd = 0;
    std::vector<Event> s{
        Do([&, flags] { cmd = (UINT)TrackPopupMenu(cols, flags | TPM_RETURNCMD, 300, 300, 0, frame_, nullptr); }),
        Do([&] {
          for (UINT i = 0; i < 4; ++i) GetMenuItemRect(frame_, cols, i, &r[i]);
        })};
    s.insert(s.end(), then.begin(), then.end());
    off::ForgetLastClick();
    off::Play(s);
    return cmd;
  };
  EXPECT_EQ(track(0, Keys({"esc"})), 0u);
  // a new column at each break, side by side, the bar break with room for its line
  EXPECT_EQ(r[1].top, r[0].bottom);
  EXPECT_EQ(r[2].top, r[0].top);
  EXPECT_GE(r[2].left, r[1].right + 4);
  EXPECT_EQ(r[3].top, r[0].top);
  EXPECT_EQ(r[3].left, r[2].right);

  // the right button chooses only with TPM_RIGHTBUTTON
  const POINT two = Center(r[1]);
  const std::vector<Event> rightClick{Press(two, off::Button::Right), Release(two, off::Button::Right)};
  std::vector<Event> thenEsc = rightClick;
  for (auto& e : Keys({"esc"})) thenEsc.push_back(e);
  EXPECT_EQ(track(TPM_RIGHTBUTTON, rightClick), 2u);
  EXPECT_EQ(track(TPM_LEFTBUTTON, thenEsc), 0u);

  // Left and Right move between the columns, to the item nearest the row;
  // Home and End to the first and the last item
  struct KeyCase {
    std::vector<std::string> keys;
    UINT chosen;
  } keyCases[] = {
      {{"down", "right", "right", "enter"}, 4},
      {{"down", "down", "right", "left", "enter"}, 1},
      {{"end", "enter"}, 4},
      {{"end", "home", "enter"}, 1},
  };
  for (const KeyCase& k : keyCases) EXPECT_EQ(track(0, Keys(k.keys)), k.chosen) << k.keys.size();

  // WM_CANCELMODE to the owner (and EndMenu) end the loop without a choice
  BOOL inside = FALSE;
  EXPECT_EQ(track(0, {Do([&] { SendMessage(frame_, WM_CANCELMODE, 0, 0); })}), 0u);
  EXPECT_EQ(track(0, {Do([&] { inside = EndMenu(); })}), 0u);
  EXPECT_TRUE(inside);
  EXPECT_FALSE(EndMenu());
  DestroyMenu(cols);
}

TEST_F(MenuLoopTest, PopupTallerThanTheWorkAreaScrollsBetweenArrowRows) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  HMENU tall = CreatePopupMenu();
  const int n = (work.bottom - work.top) / (GetSystemMetrics(SM_CYMENU) - 2) + 10;
  for (int i = 0; i < n; ++i) AppendMenu(tall, MF_STRING, (UINT_PTR)(1000 + i), ("Item " + std::to_string(i)).c_str());
  RECT first{}, last{}, window{};
  COLORREF upArrow = 0, downArrow = 0;  // the widest row of each arrow
  auto read = [&] {
    GetMenuItemRect(frame_, tall, 0, &first);
    GetMenuItemRect(frame_, tall, (UINT)(n - 1), &last);
    HWND popup = FindWindow("#32768", nullptr);
    GetWindowRect(popup, &window);
    HDC dc = GetDC(popup);
    const int mid = (window.right - window.left) / 2, h = window.bottom - window.top;
    upArrow = GetPixel(dc, mid - 3, 12);
    downArrow = GetPixel(dc, mid - 3, h - 13);
    ReleaseDC(popup, dc);
  };
  auto track = [&](std::vector<Event> then) {
    UINT cmd = 0;
    std::vector<Event> s{Do([&] { cmd = (UINT)TrackPopupMenu(tall, TPM_RETURNCMD, 300, 0, 0, frame_, nullptr); }),
                         Do(read)};
    s.insert(s.end(), then.begin(), then.end());
    off::Play(s);
    return cmd;
  };
  // the window fits the work area; the first item sits under the upper arrow
  // row, whose arrow is gray at the top of the items
  std::vector<Event> look = Keys({"down"});
  look.push_back(Do(read));
  for (auto& e : Keys({"esc"})) look.push_back(e);
  EXPECT_EQ(track(look), 0u);
  EXPECT_EQ(window.bottom - window.top, work.bottom - work.top);
  EXPECT_EQ(first.top, window.top + 3 + 16);
  EXPECT_EQ(upArrow, GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(downArrow, GetSysColor(COLOR_MENUTEXT));
  const int step = GetSystemMetrics(SM_CYMENU) - 2;

  // End scrolls the last item into the band above the lower arrow row; Home back
  std::vector<Event> endThenRead = Keys({"end"});
  endThenRead.push_back(Do(read));
  for (auto& e : Keys({"enter"})) endThenRead.push_back(e);
  EXPECT_EQ(track(endThenRead), (UINT)(1000 + n - 1));
  EXPECT_EQ(last.bottom, window.bottom - 3 - 16);
  EXPECT_LT(first.top, window.top);
  EXPECT_EQ(upArrow, GetSysColor(COLOR_MENUTEXT));
  EXPECT_EQ(downArrow, GetSysColor(COLOR_GRAYTEXT));
  std::vector<Event> homeAgain = Keys({"end", "home"});
  homeAgain.push_back(Do(read));
  for (auto& e : Keys({"esc"})) homeAgain.push_back(e);
  track(homeAgain);
  EXPECT_EQ(first.top, window.top + 3 + 16);

  // resting on the lower arrow row scrolls by an item now and again on the
  // timer; a click there chooses nothing; the upper row scrolls back
  std::vector<Event> mouse;
  RECT before{};
  mouse.push_back(Do([&] {
    read();
    before = first;
  }));
  mouse.push_back(Move(POINT{window.left + 20, window.bottom - 3 - 8}));
  mouse.push_back(Do(read));
  mouse.push_back(Do([&] { EXPECT_EQ(first.top, before.top - step); }));
  mouse.push_back(Do([&] { quilex::AdvanceVirtualClock(100); }));
  mouse.push_back(Do(read));
  mouse.push_back(Do([&] { EXPECT_EQ(first.top, before.top - 2 * step); }));
  mouse.push_back(Press(POINT{window.left + 20, window.bottom - 3 - 8}));
  mouse.push_back(Release(POINT{window.left + 20, window.bottom - 3 - 8}));
  mouse.push_back(Move(POINT{window.left + 20, window.top + 3 + 8}));
  mouse.push_back(Do(read));
  mouse.push_back(Do([&] { EXPECT_EQ(first.top, before.top - step); }));
  for (auto& e : Keys({"esc"})) mouse.push_back(e);
  EXPECT_EQ(track(mouse), 0u);
  DestroyMenu(tall);
}

TEST_F(MenuLoopTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  AppendMenu(file_, MF_OWNERDRAW, 105, (LPCTSTR)(ULONG_PTR)0x5150);
  RECT item{};
  off::Play([&] {
    std::vector<Event> s = Keys({"alt+f", "up"});
    s.push_back(Do([&] { GetMenuItemRect(frame_, file_, 5, &item); }));
    for (auto& e : Keys({"esc", "esc"})) s.push_back(e);
    return s;
  }());
  ASSERT_FALSE(g_measured.empty());
  EXPECT_EQ(g_measured.back().CtlType, 1u);  // ODT_MENU
  EXPECT_EQ(g_measured.back().itemID, 105u);
  EXPECT_EQ(g_measured.back().itemData, 0x5150u);
  EXPECT_EQ(item.bottom - item.top, 24);
  ASSERT_FALSE(g_drawn.empty());
  const DRAWITEMSTRUCT& last = g_drawn.back();
  EXPECT_EQ(last.CtlType, 1u);
  EXPECT_EQ(last.itemID, 105u);
  EXPECT_EQ(last.itemData, 0x5150u);
  EXPECT_EQ((HMENU)last.hwndItem, file_);
  EXPECT_EQ(last.itemState & 1u, 1u);  // selected by the Up key
  EXPECT_EQ(last.rcItem.bottom - last.rcItem.top, 24);

  // an owner-drawn bar item takes the width it is given and is drawn by the window
  g_measured.clear();
  g_drawn.clear();
  AppendMenu(bar_, MF_OWNERDRAW, 401, (LPCTSTR)(ULONG_PTR)0x4242);
  DrawMenuBar(frame_);
  off::Pump();
  const RECT own = BarItem(3);
  EXPECT_EQ(own.right - own.left, 60);
  ASSERT_FALSE(g_measured.empty());
  EXPECT_EQ(g_measured.back().itemID, 401u);
  ASSERT_FALSE(g_drawn.empty());
  EXPECT_EQ(g_drawn.back().itemData, 0x4242u);
  EXPECT_EQ(g_drawn.back().rcItem.right - g_drawn.back().rcItem.left, 60);
}

TEST_F(MenuLoopTest, SystemMenuFollowsTheStyleAndClosesTheWindow) {
  HMENU sys = GetSystemMenu(frame_, FALSE);
  g_names[sys] = "sys";
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING, 16, "&About Mox...");
  // Alt+Space opens it; a letter chooses; the choice arrives as WM_SYSCOMMAND
  off::Play(Keys({"alt+space", "a"}));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"ENTER 0", "INIT sys", "POPUP sys 0 sys", "SEL Restore",
                                               "SEL About Mox...", "SEL none", "EXIT 0", "SYSCOMMAND 16"}));
  // a click on the caption icon opens it too; Close closes the window
  g_trace.clear();
  RECT wr;
  GetWindowRect(frame_, &wr);
  const POINT icon{wr.left + 10, wr.top + 12};
  off::Play({Press(icon), Release(icon), Do([&] {}), Down('C'), Up('C')});
  EXPECT_FALSE(IsWindow(frame_));
  EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "SYSCOMMAND " + std::to_string(SC_CLOSE)), g_trace.end());

  // a dialog frame gets the short menu; Alt+F4 closes it
  HWND dlg = CreateWindowEx(0, "QxMenuFrame", "Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 50, 200,
                            100, nullptr, nullptr, nullptr, nullptr);
  HMENU small = GetSystemMenu(dlg, FALSE);
  EXPECT_EQ(GetMenuItemCount(small), 3);
  EXPECT_EQ(GetMenuItemID(small, 0), (UINT)SC_MOVE);
  EXPECT_EQ(GetMenuItemID(small, 2), (UINT)SC_CLOSE);
  off::Play(Keys({"alt+f4"}));
  EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(MenuLoopTest, CheckBitmapsReplaceTheMarks) {
  // a red 8 x 8 bitmap for checked, a blue one for unchecked
  auto solid = [](COLORREF c) {
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, 8, 8);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, b);
    HBRUSH br = CreateSolidBrush(c);
    RECT r{0, 0, 8, 8};
    FillRect(mem, &r, br);
    DeleteObject(br);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return b;
  };
  HBITMAP red = solid(RGB(255, 0, 0)), blue = solid(RGB(0, 0, 255));
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_CHECKMARKS;
  mii.hbmpChecked = red;
  mii.hbmpUnchecked = blue;
  SetMenuItemInfo(view_, ID_GRID, FALSE, &mii);     // checked
  SetMenuItemInfo(view_, ID_TOOLBAR, FALSE, &mii);  // unchecked
  COLORREF grid = 0, toolbar = 0;
  std::vector<Event> s = Keys({"alt+v"});
  s.push_back(Do([&] {
    HWND popup = FindWindow("#32768", nullptr);
    RECT g{}, t{}, pr{};
    GetMenuItemRect(frame_, view_, 0, &g);
    GetMenuItemRect(frame_, view_, 2, &t);
    GetWindowRect(popup, &pr);
    HDC dc = GetDC(popup);
    // the middle of the check column
    grid = GetPixel(dc, g.left - pr.left + 9, (g.top + g.bottom) / 2 - pr.top);
    toolbar = GetPixel(dc, t.left - pr.left + 9, (t.top + t.bottom) / 2 - pr.top);
    ReleaseDC(popup, dc);
  }));
  for (auto& e : Keys({"esc", "esc"})) s.push_back(e);
  off::Play(s);
  EXPECT_EQ(grid, RGB(255, 0, 0));
  EXPECT_EQ(toolbar, RGB(0, 0, 255));
  DeleteObject(red);
  DeleteObject(blue);
}

// Compares a window's image, as the loop has painted it, with tests/ref/<name>.png.
::testing::AssertionResult MatchesReference(HWND top, const std::string& name) {
  return quilex::testing::WindowMatchesReference(top, std::string(QUILEX_MENU_REF_DIR) + "/" + name + ".png", {},
                                                 /*paintFirst=*/false);
}

TEST_F(MenuLoopTest, DropDownLooksClassic) {
  CheckMenuRadioItem(view_, ID_GRID, ID_TOOLBAR, ID_TOOLBAR, MF_BYCOMMAND);
  SetMenuDefaultItem(file_, ID_NEW, FALSE);
  CheckMenuItem(file_, ID_OPEN, MF_CHECKED);
  ::testing::AssertionResult popup = ::testing::AssertionFailure(), frame = ::testing::AssertionFailure();
  std::vector<Event> s = Keys({"alt+f", "down"});
  s.push_back(Do([&] {
    popup = MatchesReference(FindWindow("#32768", nullptr), "file_dropdown");
    frame = MatchesReference(frame_, "frame_with_open_bar_item");
  }));
  for (auto& e : Keys({"esc", "esc"})) s.push_back(e);
  off::Play(s);
  EXPECT_TRUE(popup);
  EXPECT_TRUE(frame);
}

}  // namespace
