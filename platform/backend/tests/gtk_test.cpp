// The desktop backend under a virtual X server: a window of the layer shows
// as an X window with the layer's image, and input sent by the X test
// extension (xdotool) reaches the layer's controls.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <pango/pangofc-fontmap.h>
#include <platform/backend.h>
#include <platform/combobox.h>
#include <platform/commdlg.h>
#include <platform/controls.h>
#include <platform/ctrlbar.h>
#include <platform/debug.h>
#include <platform/dialog.h>
#include <platform/framework.h>
#include <platform/gdisurface.h>
#include <platform/gtk_spool.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/printing.h>
#include <platform/propsheet.h>
#include <platform/richedit.h>
#include <platform/session.h>
#include <platform/testing/fonts.h>
#include <platform/testing/heldframe.h>
#include <platform/testing/monitors.h>
#include <platform/testing/offscreen.h>
#include <platform/testing/session.h>
#include <platform/testing/xvfb.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Above  // X's stacking word, a name of the tests'

#include "frame/frame_ids.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

using quilex::testing::VirtualDisplay;

using quilex::testing::PumpUntil;

int g_clicks = 0;
std::string g_frameKeys;  // the frame's own key downs and characters
LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 100 && HIWORD(wp) == BN_CLICKED) ++g_clicks;
  if (msg == WM_KEYDOWN) g_frameKeys += "down " + std::to_string(wp) + ";";
  if (msg == WM_CHAR) g_frameKeys += "char " + std::string(1, (char)wp) + ";";
  return DefWindowProc(h, msg, wp, lp);
}

// A key pressed and released on a desktop window, put into GTK's queue (for
// keys the virtual server's keyboard lacks: dead keys, accented letters).
void PutKey(GtkWindow* window, guint keyval) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    ev->key.keyval = keyval;
    ev->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(ev, gdk_seat_get_keyboard(seat));
    gdk_event_put(ev);
    gdk_event_free(ev);
  }
}

class GtkBackend : public quilex::testing::SessionTest {
 protected:
  void SetUp() override { SetUpScreen(quilex::testing::ScreenLayout{}); }
  void SetUpScreen(const quilex::testing::ScreenLayout& layout) {
    SessionTest::SetUp();
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import")) GTEST_SKIP() << "Xvfb, xdotool or import missing";
    if (!display_.Start(layout)) GTEST_SKIP() << "no virtual X server could start";
    setenv("DISPLAY", display_.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUILEX_BACKEND");
  }
  int Run(const std::string& cmd) {
    std::string full = "DISPLAY=" + display_.Name() + " " + cmd;
    return std::system(full.c_str());
  }
  VirtualDisplay display_;
};

TEST_F(GtkBackend, WindowShowsAndTakesClicksAndTyping) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  // the screen and its monitor are the display's
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{5, 5}, MONITOR_DEFAULTTONULL), &mi));
  EXPECT_EQ(mi.rcMonitor.bottom, 768);
  quilex::controls::RegisterClasses();
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "GtkTestFrame";
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  ASSERT_TRUE(RegisterClass(&wc));
  HWND frame = CreateWindowEx(0, "GtkTestFrame", "Backend test", WS_OVERLAPPEDWINDOW, 100, 80, 320, 200, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  HWND button = CreateWindowEx(0, "Button", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, frame,
                               (HMENU)100, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 70, 200, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  // mapped: xdotool finds it by its title
  ASSERT_TRUE(PumpUntil([&] { return Run("xdotool search --name 'Backend test' >/dev/null 2>&1") == 0; }));
  // its size is no least size for the window manager: the user may make it smaller
  if (OnPath("xprop")) {
    std::string hints = (fs::temp_directory_path() / ("quilex-gtk-hints-" + std::to_string(getpid()))).string();
    Run("xprop -id $(xdotool search --name 'Backend test' | head -1) WM_NORMAL_HINTS > " + hints);
    std::ifstream in(hints);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(hints);
    EXPECT_NE(all.find("WM_NORMAL_HINTS"), std::string::npos) << all;
    EXPECT_EQ(all.find("minimum size: 320 by 200"), std::string::npos) << all;
  }

  auto centre = [](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  POINT b = centre(button);
  Run("xdotool mousemove " + std::to_string(b.x) + " " + std::to_string(b.y) + " click 1");
  EXPECT_TRUE(PumpUntil([&] { return g_clicks == 1; })) << "the click did not reach the button";

  POINT e = centre(edit);
  Run("xdotool mousemove " + std::to_string(e.x) + " " + std::to_string(e.y) + " click 1");
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
  Run("xdotool type --delay 20 'Hi there'");
  char text[64] = "";
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowText(edit, text, sizeof text);
    return std::string(text) == "Hi there";
  })) << "edit holds '"
      << text << "'";
  // a dead key composes with the next letter through the desktop's input
  // method (key events put into GTK's queue: the virtual server's keyboard
  // has no dead keys)
  GtkWindow* shown = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next)
    if (gtk_window_get_title(GTK_WINDOW(t->data)) &&
        std::string(gtk_window_get_title(GTK_WINDOW(t->data))) == "Backend test")
      shown = GTK_WINDOW(t->data);
  g_list_free(tops);
  ASSERT_NE(shown, nullptr);
  for (guint keyval : {(guint)GDK_KEY_dead_acute, (guint)GDK_KEY_e}) PutKey(shown, keyval);
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowText(edit, text, sizeof text);
    return std::string(text) == "Hi there\xc3\xa9";
  })) << "edit holds '"
      << text << "'";

  // the number pad's keys arrive as themselves (accelerators name VK_ADD),
  // with their characters from the translation
  SetFocus(frame);
  g_frameKeys.clear();
  Run("xdotool key KP_Add KP_Subtract");
  const std::string pad = "down " + std::to_string(VK_ADD) + ";char +;down " + std::to_string(VK_SUBTRACT) + ";char -;";
  EXPECT_TRUE(PumpUntil([&] { return g_frameKeys == pad; })) << g_frameKeys;

  // the X server shows the layer's image of the window
  // the X server shows the layer's image of the window once the last paint
  // has reached it: look again until it does
  RECT r;
  GetWindowRect(frame, &r);
  std::string shot = (fs::temp_directory_path() / ("quilex-gtk-" + std::to_string(getpid()) + ".png")).string();
  char geometry[64];
  snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", (int)(r.right - r.left), (int)(r.bottom - r.top), (int)r.left,
           (int)r.top);
  cairo_surface_t* ours = quilex::paint::WindowSurface(frame);
  cairo_surface_flush(ours);
  const int w = cairo_image_surface_get_width(ours), h = cairo_image_surface_get_height(ours);
  std::string looked;  // what the last look found
  long differing = -1;
  auto look = [&] {
    differing = -1;
    if (Run(std::string("import -window root -crop ") + geometry + " +repage png24:" + shot) != 0) {
      looked = "import failed";
      return false;
    }
    cairo_surface_t* seen = cairo_image_surface_create_from_png(shot.c_str());
    fs::remove(shot);
    if (cairo_surface_status(seen) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(seen) != w ||
        cairo_image_surface_get_height(seen) != h) {
      looked = "no picture of " + std::to_string(w) + " x " + std::to_string(h);
      cairo_surface_destroy(seen);
      return false;
    }
    differing = 0;
    for (int y = 0; y < h; ++y) {
      const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(ours) +
                                                        y * cairo_image_surface_get_stride(ours));
      const auto* s = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(seen) +
                                                        y * cairo_image_surface_get_stride(seen));
      for (int x = 0; x < w; ++x) {
        uint32_t p = a[x], q = s[x];
        int d = std::abs(int(p & 0xFF) - int(q & 0xFF)) + std::abs(int((p >> 8) & 0xFF) - int((q >> 8) & 0xFF)) +
                std::abs(int((p >> 16) & 0xFF) - int((q >> 16) & 0xFF));
        if (d > 24) ++differing;
      }
    }
    cairo_surface_destroy(seen);
    looked = std::to_string(differing) + " of " + std::to_string(w * h) + " pixels differ";
    return differing < (long)w * h / 200;
  };
  EXPECT_TRUE(PumpUntil(look)) << looked;
  DestroyWindow(frame);
}

// A class of windows in the button-face colour (registered once a process).
const char* FaceClass(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  RegisterClass(&wc);
  return wc.lpszClassName;
}
// The class of plain windows.
const char* PlainClass() { return FaceClass("GtkTestPlain", DefWindowProc); }

// A top-level window made visible or hidden through its style alone (as
// the docking code does with a floating frame before showing it) is mapped
// or unmapped on the desktop as it is in the layer.
TEST_F(GtkBackend, TopLevelWindowShownOrHiddenThroughItsStyleFollowsOnTheDesktop) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  // A drop-down (a bordered popup) is the desktop's popup, outside its
  // stacking; a popup holding a framed window (a floating document frame
  // drawing its own caption) is a window the desktop stacks with dialogs.
  struct Kind {
    DWORD style;
    bool framedChild;
    GtkWindowType onDesktop;
  };
  for (const Kind& kind : {Kind{WS_POPUP | WS_CAPTION | WS_SYSMENU, false, GTK_WINDOW_TOPLEVEL},
                           Kind{WS_POPUP | WS_BORDER, false, GTK_WINDOW_POPUP},
                           Kind{WS_POPUP | WS_CLIPCHILDREN, true, GTK_WINDOW_TOPLEVEL}}) {
    SCOPED_TRACE(kind.style);
    HWND h = CreateWindowEx(0, PlainClass(), "Styled window", kind.style, 120, 90, 240, 160, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(h, nullptr);
    if (kind.framedChild)
      CreateWindowEx(0, PlainClass(), "Framed", WS_CHILD | WS_VISIBLE | WS_CAPTION, 0, 0, 240, 160, h, nullptr, nullptr,
                     nullptr);
    // the desktop names a holder of a framed window after that window's caption
    const std::string title = kind.framedChild ? "Framed" : "Styled window";
    auto mapped = [&] { return Run("xdotool search --onlyvisible --name '" + title + "' >/dev/null 2>&1") == 0; };
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | WS_VISIBLE);
    ShowWindow(h, SW_SHOWNA);  // already visible: nothing more to do
    UpdateWindow(h);
    EXPECT_TRUE(PumpUntil(mapped)) << "the window made visible through its style is not on the screen";
    GList* tops = gtk_window_list_toplevels();
    int types = 0;
    for (GList* t = tops; t; t = t->next) {
      const gchar* now = gtk_window_get_title(GTK_WINDOW(t->data));
      if (now && title == now && gtk_widget_get_visible(GTK_WIDGET(t->data))) {
        EXPECT_EQ(gtk_window_get_window_type(GTK_WINDOW(t->data)), kind.onDesktop);
        ++types;
      }
    }
    g_list_free(tops);
    EXPECT_EQ(types, 1);
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~WS_VISIBLE);
    EXPECT_TRUE(PumpUntil([&] { return !mapped(); })) << "the window hidden through its style stays on the screen";
    DestroyWindow(h);
  }
}

// A plain GTK program (another desktop program): offers "from gtk" on the
// clipboard, then waits for the suite to put "from quilex" there.
int PlainGtkProgram() {
  if (!gtk_init_check(nullptr, nullptr)) return 3;
  GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(cb, "from gtk", -1);
  for (int i = 0; i < 6000; ++i) {  // a bound that only ends a hang
    while (gtk_events_pending()) gtk_main_iteration();
    if (i % 10 == 9 && gtk_clipboard_get_owner(cb) == nullptr) {
      gchar* t = gtk_clipboard_wait_for_text(cb);
      bool done = t && std::string(t) == "from quilex";
      g_free(t);
      if (done) return 0;
    }
    g_usleep(10000);
  }
  return 4;
}

TEST_F(GtkBackend, ClipboardTextIsSharedWithOtherDesktopPrograms) {
  pid_t child = quilex::testing::StartChild(PlainGtkProgram);  // before this process joins the display
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string got;
  ASSERT_TRUE(PumpUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    if (HGLOBAL h = (HGLOBAL)GetClipboardData(CF_TEXT)) {
      got = static_cast<const char*>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return got == "from gtk";
  })) << "read '"
      << got << "'";

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const char text[] = "from quilex";
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  memcpy(GlobalLock(h), text, sizeof text);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  ASSERT_TRUE(CloseClipboard());
  // this process now serves the desktop's requests for the text
  int status = -1;
  EXPECT_TRUE(PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the GTK program did not read the text";
}

// The desktop window of a layer's top-level window with this title, when shown.
GtkWindow* ShownWithTitle(const std::string& title) {
  GtkWindow* found = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next) {
    const gchar* now = gtk_window_get_title(GTK_WINDOW(t->data));
    if (now && title == now && gtk_widget_get_visible(GTK_WIDGET(t->data))) found = GTK_WINDOW(t->data);
  }
  g_list_free(tops);
  return found;
}

// The colour of a pixel of a top-level window's image.
COLORREF PixelOf(HWND h, int x, int y) {
  cairo_surface_t* s = quilex::paint::WindowSurface(h);
  if (!s) return CLR_INVALID;
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// With the desktop's keys: a one-line field and a combo box's edit holding a
// text with a line break keep all of it while the user edits its end, and a
// drop-down list finds its item by a typed letter of two bytes (what the
// input method commits; key events put into GTK's queue, as the virtual
// server's keyboard has no "é").
TEST_F(GtkBackend, OneLineFieldsKeepTheTextTheUserEditsWhole) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  quilex::controls::RegisterClasses();
  const std::string two = "first line\r\nsecond line";
  HWND frame = CreateWindowEx(0, PlainClass(), "Whole texts", WS_OVERLAPPEDWINDOW, 100, 80, 360, 240, nullptr, nullptr,
                              nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", two.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 300,
                             26, frame, (HMENU)101, nullptr, nullptr);
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 20, 60, 300,
                              120, frame, (HMENU)102, nullptr, nullptr);
  SetWindowText(combo, two.c_str());
  HWND list = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 100, 300, 120, frame,
                             (HMENU)103, nullptr, nullptr);
  for (const char* item : {"\xC3\x84pfel",
                           "\xC3\xBC"
                           "ber",
                           "\xC3\xA9"
                           "cole"})
    SendMessage(list, CB_ADDSTRING, 0, (LPARAM)item);
  SendMessage(list, CB_SETCURSEL, 0, 0);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  GtkWindow* shown = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (shown = ShownWithTitle("Whole texts")) != nullptr; }));
  auto eacute = [&] { PutKey(shown, GDK_KEY_eacute); };
  auto text = [](HWND h) {
    char buf[128] = "";
    GetWindowText(h, buf, sizeof buf);
    return std::string(buf);
  };
  for (HWND field : {edit, combo}) {
    HWND focus = field == combo ? GetWindow(combo, GW_CHILD) : field;
    RECT r;
    GetWindowRect(focus, &r);
    Run("xdotool mousemove " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
        " click 1");
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == focus; }));
    Run("xdotool key End");
    Run("xdotool type --delay 30 Z");
    ASSERT_TRUE(PumpUntil([&] { return text(field) == two + "Z"; })) << "holds '" << text(field) << "'";
    eacute();
    EXPECT_TRUE(PumpUntil([&] { return text(field) == two + "Z\xC3\xA9"; })) << "holds '" << text(field) << "'";
  }
  SetFocus(list);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == list; }));
  eacute();
  EXPECT_TRUE(PumpUntil([&] { return SendMessage(list, CB_GETCURSEL, 0, 0) == 2; }))
      << "selected " << SendMessage(list, CB_GETCURSEL, 0, 0);
  DestroyWindow(frame);
}

std::vector<HWND> g_menuOwners;  // the windows whose pop-up menus were asked for
UINT g_menuChoice = 0;
UINT ChooseFromMenu(HMENU, UINT, POINT, HWND owner) {
  g_menuOwners.push_back(owner);
  return g_menuChoice;
}

// The desktop's right button, Shift+F10 and menu key open an edit field's
// own menu (the edit's and a combo box's), and the item chosen acts on it.
TEST_F(GtkBackend, EditFieldsOpenTheirMenuByTheDesktopsButtonAndKeys) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  quilex::controls::RegisterClasses();
  HWND frame = CreateWindowEx(0, PlainClass(), "Field menus", WS_OVERLAPPEDWINDOW, 100, 80, 360, 200, nullptr, nullptr,
                              nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "spike rate", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20,
                             300, 26, frame, (HMENU)101, nullptr, nullptr);
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 20, 60, 300,
                              120, frame, (HMENU)102, nullptr, nullptr);
  SetWindowText(combo, "unit");
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  ASSERT_TRUE(PumpUntil([&] { return ShownWithTitle("Field menus") != nullptr; }));
  const auto previous = quilex::user::SetPopupMenuHook(ChooseFromMenu);
  for (HWND field : {edit, GetWindow(combo, GW_CHILD)}) {
    RECT r;
    GetWindowRect(field, &r);
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    g_menuOwners.clear();
    Run("xdotool mousemove " + at + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == field; }));
    SendMessage(field, EM_SETSEL, 0, 0);
    Run("xdotool mousemove " + at + " click 3");
    ASSERT_TRUE(PumpUntil([&] { return g_menuOwners.size() == 1; })) << "the right button";
    Run("xdotool key shift+F10");
    ASSERT_TRUE(PumpUntil([&] { return g_menuOwners.size() == 2; })) << "Shift+F10";
    g_menuChoice = EM_SETSEL;  // Select All
    Run("xdotool key Menu");
    ASSERT_TRUE(PumpUntil([&] { return g_menuOwners.size() == 3; })) << "the menu key";
    g_menuChoice = 0;
    EXPECT_EQ(g_menuOwners, std::vector<HWND>(3, field));
    DWORD a = 0, b = 0;
    SendMessage(field, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, (DWORD)GetWindowTextLength(field)) << "Select All chosen";
  }
  quilex::user::SetPopupMenuHook(previous);
  DestroyWindow(frame);
}

// A top-level window of that title, shown and active, once the desktop shows
// it (null when it never does).
HWND ShownOwnerFrame(const char* title) {
  HWND owner = CreateWindowEx(0, PlainClass(), title, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  ShowWindow(owner, SW_SHOW);
  SetActiveWindow(owner);
  UpdateWindow(owner);
  return PumpUntil([title] { return ShownWithTitle(title) != nullptr; }) ? owner : nullptr;
}

struct BoxSeen {
  HWND owner = nullptr;
  GtkWindow* ownerWindow = nullptr;
  bool found = false, transient = false, ownerEnabled = true;
  COLORREF caption = CLR_INVALID;
};

// Looks at the box from inside its own loop, then answers No.
gboolean LookAtTheBox(gpointer p) {
  auto* seen = static_cast<BoxSeen*>(p);
  GtkWindow* box = ShownWithTitle("Owned box");
  if (!box) return G_SOURCE_CONTINUE;
  seen->found = true;
  seen->transient = gtk_window_get_transient_for(box) == seen->ownerWindow;
  seen->ownerEnabled = IsWindowEnabled(seen->owner);
  seen->caption = PixelOf(seen->owner, 200, 8);
  gtk_dialog_response(GTK_DIALOG(box), IDNO);
  return G_SOURCE_REMOVE;
}

// While a message box is up its owner is disabled and its caption inactive;
// the box stays with its owner on the desktop and carries its own title.
TEST_F(GtkBackend, MessageBoxIsTheActiveWindowAndStaysWithItsOwner) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HWND owner = ShownOwnerFrame("Owner frame");
  ASSERT_TRUE(owner);
  EXPECT_EQ(PixelOf(owner, 200, 8), GetSysColor(COLOR_ACTIVECAPTION));
  BoxSeen seen;
  seen.owner = owner;
  seen.ownerWindow = ShownWithTitle("Owner frame");
  g_timeout_add(50, LookAtTheBox, &seen);
  EXPECT_EQ(MessageBox(owner, "Save changes?", "Owned box", MB_YESNO), IDNO);
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.transient);
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_EQ(seen.caption, GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(PixelOf(owner, 200, 8), GetSysColor(COLOR_ACTIVECAPTION));
  DestroyWindow(owner);
}

// The owner goes away while its Yes/No box is up; if the box is still there
// the user presses Yes in it.
gboolean DestroyTheOwner(gpointer p) {
  GtkWindow* box = ShownWithTitle("Gone owner box");
  if (!box) return G_SOURCE_CONTINUE;
  DestroyWindow(*static_cast<HWND*>(p));
  if ((box = ShownWithTitle("Gone owner box"))) gtk_dialog_response(GTK_DIALOG(box), IDYES);
  return G_SOURCE_REMOVE;
}

// A box whose owner goes away answers No (it has no Cancel), never Yes.
TEST_F(GtkBackend, ABoxWhoseOwnerGoesAwayAnswersNo) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HWND owner = ShownOwnerFrame("Going frame");
  ASSERT_TRUE(owner);
  g_timeout_add(50, DestroyTheOwner, &owner);
  EXPECT_EQ(MessageBox(owner, "Save changes?", "Gone owner box", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_FALSE(IsWindow(owner));
}

// A floating document frame is a popup holding a framed window that draws
// its own caption: the desktop names the popup after that caption, and
// follows it when the document is saved under a new name.
TEST_F(GtkBackend, FloatingFrameIsNamedAfterTheFrameItHolds) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HWND holder = CreateWindowEx(WS_EX_TOOLWINDOW, PlainClass(), "Old name", WS_POPUP | WS_CLIPCHILDREN, 150, 120, 260,
                               180, nullptr, nullptr, nullptr, nullptr);
  HWND frame = CreateWindowEx(0, PlainClass(), "run1.sva", WS_CHILD | WS_VISIBLE | WS_CAPTION, 0, 0, 260, 180, holder,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(holder && frame);
  ShowWindow(holder, SW_SHOWNA);
  UpdateWindow(holder);
  EXPECT_TRUE(PumpUntil([] { return ShownWithTitle("run1.sva") != nullptr; }));
  SetWindowText(frame, "saved as.sva");
  EXPECT_TRUE(PumpUntil([] { return ShownWithTitle("saved as.sva") != nullptr; }))
      << "the desktop kept the old name of the floating frame";
  EXPECT_EQ(ShownWithTitle("run1.sva"), nullptr);
  DestroyWindow(holder);
}

// What a user does while a modal loop holds this thread: each step once the
// desktop shows what it waits for (looked at from the toolkit's own loop
// every 20 ms), never after a fixed time.
class UserSteps {
 public:
  static constexpr bool kAgain = true;
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
    bool again = false;  // acts each time it is ready, until the loop ends
  };
  explicit UserSteps(std::vector<Step> steps) : steps_(std::move(steps)) { source_ = g_timeout_add(20, &Tick, this); }
  ~UserSteps() {
    if (next_ < steps_.size()) g_source_remove(source_);
  }
  size_t done() const { return next_; }

 private:
  static gboolean Tick(gpointer p) {
    auto* self = static_cast<UserSteps*>(p);
    while (self->next_ < self->steps_.size() && self->steps_[self->next_].ready()) {
      self->steps_[self->next_].act();
      if (self->steps_[self->next_].again) break;
      ++self->next_;
    }
    return self->next_ < self->steps_.size() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  guint source_ = 0;
};

// A top-level GTK window of this process with that title that the X server
// shows (it told us so, and our requests to it are done), or null.
GtkWindow* OnScreenWithTitle(const std::string& title) {
  GtkWindow* w = ShownWithTitle(title);
  if (!w || !gtk_widget_get_mapped(GTK_WIDGET(w))) return nullptr;
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
  if (!g || (gdk_window_get_state(g) & GDK_WINDOW_STATE_WITHDRAWN)) return nullptr;
  gdk_display_sync(gdk_display_get_default());
  return w;
}

// The desktop's print dialog once it is on the screen, whatever the user's
// language calls it ("Print", "Drucken").
GtkWindow* PrintDialogOnScreen() {
  GtkWindow* found = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(t->data) && gtk_widget_get_mapped(GTK_WIDGET(t->data))) found = GTK_WINDOW(t->data);
  g_list_free(tops);
  if (found) gdk_display_sync(gdk_display_get_default());
  return found;
}

TEST_F(GtkBackend, MessageBoxesAreNativeDialogsAnsweredByTheUser) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  // the user presses a key once the box is up and has the keyboard: Enter
  // answers with its default button, Escape closes it (without a window
  // manager the keys go to the window under the pointer)
  auto answer = [this](const std::string& key) {
    auto box = std::make_shared<GtkWindow*>(nullptr);
    return std::make_unique<UserSteps>(std::vector<UserSteps::Step>{
        {[box] { return (*box = OnScreenWithTitle("Quilex box")) != nullptr; },
         [this] { Run("xdotool search --name 'Quilex box' mousemove --window %1 20 20"); }},
        {[box] { return gtk_window_has_toplevel_focus(*box); }, [this, key] { Run("xdotool key " + key); }},
    });
  };
  auto user = answer("Return");
  int r = MessageBox(nullptr, "Save changes?", "Quilex box", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(r, IDNO) << "steps done: " << user->done();
  user = answer("Escape");
  r = MessageBox(nullptr, "Really?", "Quilex box", MB_YESNOCANCEL);
  EXPECT_EQ(r, IDCANCEL) << "steps done: " << user->done();  // closing the box is Cancel
}

// A box quoting a long run of characters with no space in it (the first
// 300 characters of a damaged value, a path, a number) breaks it into lines
// at the box's usual width: the whole text and the buttons are on the
// screen, where one line as wide as the text would run far past it.
TEST_F(GtkBackend, ABoxQuotingALongWordKeepsItsUsualWidth) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string digits;
  for (int i = 0; i < 300; ++i) digits += char('0' + i % 10);
  auto box = std::make_shared<GtkWindow*>(nullptr);
  int width[2] = {};
  for (int k = 0; k < 2; ++k) {
    UserSteps user({
        {[box] { return (*box = OnScreenWithTitle("Quilex box")) != nullptr; },
         [this, box, &width, k] {
           gtk_window_get_size(*box, &width[k], nullptr);
           Run("xdotool search --name 'Quilex box' mousemove --window %1 20 20");
         }},
        {[box] { return gtk_window_has_toplevel_focus(*box); }, [this] { Run("xdotool key Return"); }},
    });
    const std::string text = k ? "Failed to open document: bad value m_dStatCalcEpoch = \"" + digits + "...\""
                               : std::string("Failed to open document: bad value m_dStatCalcEpoch = \"1e999\"");
    EXPECT_EQ(MessageBox(nullptr, text.c_str(), "Quilex box", MB_OK | MB_ICONHAND), IDOK)
        << "steps done: " << user.done();
  }
  ASSERT_GT(width[0], 0);
  EXPECT_LE(width[1], width[0] + 100) << "the usual box is " << width[0] << " pixels wide";
}

// A box of many lines (a damaged file's value quoted with its line breaks)
// or of a name of thousands of characters opens within the work area, no
// taller than it, the rest of the text scrolling inside the box; Return
// answers it as ever.
TEST_F(GtkBackend, ABoxOfManyLinesStaysWithinTheWorkArea) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string lines = "Failed to open document.\nBad value m_NHistoBins = \"99999999999";
  for (int i = 0; i < 150; ++i) lines += "\n" + std::to_string(i);
  std::string path = "Could not open \"";
  while (path.size() < 4200) path += "/a-folder-of-the-recordings";
  const std::string texts[] = {lines + "\"", path + "/report.txt\"."};
  GdkRectangle work{};
  gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &work);
  ASSERT_GT(work.height, 0);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    auto box = std::make_shared<GtkWindow*>(nullptr);
    int y = -1, cx = 0, cy = 0;
    UserSteps user({
        {[box] { return (*box = OnScreenWithTitle("Quilex box")) != nullptr; },
         [this, box, &y, &cx, &cy] {
           gtk_window_get_size(*box, &cx, &cy);
           gtk_window_get_position(*box, nullptr, &y);
           Run("xdotool search --name 'Quilex box' mousemove --window %1 20 20");
         }},
        {[box] { return gtk_window_has_toplevel_focus(*box); }, [this] { Run("xdotool key Return"); }},
    });
    EXPECT_EQ(MessageBox(nullptr, text.c_str(), "Quilex box", MB_OK | MB_ICONHAND), IDOK)
        << "steps done: " << user.done();
    ASSERT_GT(cy, 0);
    EXPECT_LE(cy, work.height) << cx << "x" << cy;
    EXPECT_GE(y, work.y);
    EXPECT_LE(y + cy, work.y + work.height);
  }
}

// A window that paints itself in a colour of its own each time, and counts
// presses and posted messages.
int g_behindPaints = 0, g_behindPresses = 0, g_behindPosted = 0;
COLORREF BehindColour(int paints) { return paints % 2 ? RGB(200, 40, 40) : RGB(40, 40, 200); }
LRESULT CALLBACK BehindProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      HBRUSH brush = CreateSolidBrush(BehindColour(++g_behindPaints));
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: ++g_behindPresses; break;
    case WM_APP: ++g_behindPosted; break;
    default: break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// While a native message box is up, the program's windows behind it go on
// painting (a window invalidated then shows its new picture, posted messages
// are handled), and a click on them reaches nothing.
TEST_F(GtkBackend, WindowsBehindAMessageBoxRepaintButTakeNoInput) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  WNDCLASS wc{};
  wc.lpfnWndProc = BehindProc;
  wc.lpszClassName = "QuilexBehindTheBox";
  RegisterClass(&wc);
  HWND behind = CreateWindowEx(0, "QuilexBehindTheBox", "Behind the box", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(behind);
  UpdateWindow(behind);
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Behind the box") != nullptr; }));
  const int before = g_behindPaints;
  int ticks = 0;  // of the user's steps: only ends a hang when nothing is repainted
  COLORREF during = CLR_INVALID;
  auto box = std::make_shared<GtkWindow*>(nullptr);
  UserSteps user({
      {[box] { return (*box = OnScreenWithTitle("Quilex box")) != nullptr; },
       [&] {
         InvalidateRect(behind, nullptr, TRUE);
         PostMessage(behind, WM_APP, 0, 0);
         Run("xdotool mousemove 390 290 click 1");  // on the window behind, away from the box
       }},
      {[&] { return (g_behindPaints > before && g_behindPosted == 1) || ++ticks > 500; },
       [&] {
         during = PixelOf(behind, 390, 290);
         Run("xdotool search --name 'Quilex box' mousemove --window %1 20 20");
       }},
      {[box] { return gtk_window_has_toplevel_focus(*box); }, [this] { Run("xdotool key Return"); }},
  });
  EXPECT_EQ(MessageBox(nullptr, "error in .jrn file!", "Quilex box", MB_OK | MB_ICONHAND), IDOK);
  EXPECT_EQ(user.done(), 3u);
  EXPECT_GT(g_behindPaints, before) << "nothing was painted while the box was up";
  EXPECT_EQ(g_behindPosted, 1);
  EXPECT_EQ(during, BehindColour(g_behindPaints));
  // the press on the window behind was taken before the box's key: nothing
  // of it is left to arrive
  PostMessage(behind, WM_APP, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return g_behindPosted == 2; }));
  EXPECT_EQ(g_behindPresses, 0);
  DestroyWindow(behind);
}

TEST_F(GtkBackend, SaveDialogIsTheDesktopsFileChooser) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string dir = fs::temp_directory_path() / ("quilex-chooser-" + std::to_string(getpid()));
  fs::create_directories(dir);
  char file[512] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "JORN files (*.jrn)\0*.jrn\0All Files\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.lpstrDefExt = "jrn";
  ofn.lpstrTitle = "Quilex chooser";
  ofn.Flags = OFN_OVERWRITEPROMPT;
  // The pointer on the chooser gives it the keyboard (no window manager);
  // the name is typed once it has the keyboard and its folder, and Return
  // pressed once the chooser holds the name, again while it stays up (the
  // chooser takes the name in on its own loop and lets a Return pass
  // meanwhile).
  auto chooser = [] { return OnScreenWithTitle("Quilex chooser"); };
  auto nameIs = [&](const char* want) {
    GtkWindow* c = chooser();
    gchar* name = c ? gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(c)) : nullptr;
    const bool is = name && std::string(name) == want;
    g_free(name);
    return is;
  };
  int looks = 0;
  UserSteps user({
      {[&] { return chooser() != nullptr; },
       [&] { Run("xdotool search --name 'Quilex chooser' mousemove --window %1 200 20"); }},
      {[&] {
         GtkWindow* c = chooser();
         gchar* folder = c ? gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(c)) : nullptr;
         const bool there = folder && dir == folder;
         g_free(folder);
         return there && gtk_window_has_toplevel_focus(c) && GTK_IS_ENTRY(gtk_window_get_focus(c));
       },
       [&] { Run("xdotool type --delay 30 report"); }},
      {[&] { return nameIs("report") && looks++ % 10 == 0; }, [&] { Run("xdotool key Return"); }, UserSteps::kAgain},
  });
  ASSERT_TRUE(GetSaveFileName(&ofn)) << "steps done: " << user.done();
  EXPECT_EQ(std::string(file), dir + "/report.jrn");
  fs::remove_all(dir);
}

// Save As of a .jrn set: the path in `file`, the chooser titled `title`.
OPENFILENAME JrnSaveRequest(char (&file)[512], const char* title) {
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "JORN files (*.jrn)\0*.jrn\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "jrn";
  ofn.lpstrTitle = title;
  return ofn;
}

// A font the user picks in the desktop's font chooser whose family name is
// longer than a face name holds comes back cut in whole characters.
TEST_F(GtkBackend, AFontPickedOnTheDesktopKeepsWholeCharactersOfItsName) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  // the desktop's fonts: one family, with a long Japanese name
  const std::string family =
      "Quilex Test \xE6\xBA\x90\xE3\x83\x8E\xE8\xA7\x92\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
  const std::string rename =
      "<?xml version=\"1.0\"?><fontconfig><match target=\"scan\"><edit name=\"family\" "
      "mode=\"assign\"><string>" +
      family + "</string></edit></match></fontconfig>";
  FcConfig* fonts = FcConfigCreate();
  ASSERT_TRUE(FcConfigParseAndLoadFromMemory(fonts, (const FcChar8*)rename.c_str(), FcTrue));
  ASSERT_TRUE(FcConfigAppFontAddFile(fonts, (const FcChar8*)"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  PangoFcFontMap* map = PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default());
  pango_fc_font_map_set_config(map, fonts);
  LOGFONT lf{};
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS;
  UserSteps user({{[] { return OnScreenWithTitle("Font") != nullptr; },
                   [&] {
                     GtkWindow* d = OnScreenWithTitle("Font");
                     gtk_font_chooser_set_font(GTK_FONT_CHOOSER(d), (family + " 12").c_str());
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
                   }}});
  const BOOL picked = ChooseFont(&cf);
  pango_fc_font_map_set_config(map, nullptr);
  FcConfigDestroy(fonts);
  ASSERT_TRUE(picked) << "steps done: " << user.done();
  EXPECT_EQ(std::string(lf.lfFaceName), family.substr(0, 30));
}

// Text in scripts the built-in faces lack (a Japanese desktop's date, Thai)
// shows with the desktop's fonts on the desktop backend too.
TEST_F(GtkBackend, EditsShowScriptsTheBuiltInFacesLackWithTheDesktopsFonts) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  quilex::controls::RegisterClasses();
  HWND frame = CreateWindowEx(0, PlainClass(), "Scripts", WS_OVERLAPPEDWINDOW, 100, 80, 320, 120, nullptr, nullptr,
                              nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 280, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  ASSERT_TRUE(PumpUntil([&] { return Run("xdotool search --name 'Scripts' >/dev/null 2>&1") == 0; }));
  const std::string missing = quilex::testing::ExpectSamplesDrawnWithGlyphs([&](const std::string& shown) {
    SetWindowText(edit, shown.c_str());
    return quilex::testing::ClientPixels(edit);
  });
  DestroyWindow(frame);
  if (!missing.empty()) GTEST_SKIP() << missing;
}

// Save As with the document's path opens in the document's folder with the
// document's name, so a name typed there lands beside the document.
TEST_F(GtkBackend, SaveAsOpensInTheDocumentsFolderWithItsName) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string dir = fs::temp_directory_path() / ("quilex-save-as-" + std::to_string(getpid()));
  fs::create_directories(dir);
  char file[512] = "";
  snprintf(file, sizeof file, "%s/old.jrn", dir.c_str());
  OPENFILENAME ofn = JrnSaveRequest(file, "Quilex save as");
  auto chooser = [] { return OnScreenWithTitle("Quilex save as"); };
  auto current = [&](gchar* (*get)(GtkFileChooser*)) {
    GtkWindow* c = chooser();
    gchar* got = c ? get(GTK_FILE_CHOOSER(c)) : nullptr;
    std::string s = got ? got : "";
    g_free(got);
    return s;
  };
  // What the chooser shows once it has its folder and the keyboard; then
  // the user types a new name over the old one and saves (the pointer on
  // the chooser gives it the keyboard without a window manager).
  std::string folder, name;
  int looks = 0;
  UserSteps user({
      {[&] { return chooser() != nullptr; },
       [&] { Run("xdotool search --name 'Quilex save as' mousemove --window %1 200 20"); }},
      {[&] {
         GtkWindow* c = chooser();
         return c && !current(gtk_file_chooser_get_current_folder).empty() && gtk_window_has_toplevel_focus(c) &&
                GTK_IS_ENTRY(gtk_window_get_focus(c));
       },
       [&] {
         folder = current(gtk_file_chooser_get_current_folder);
         name = current(gtk_file_chooser_get_current_name);
         gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser()), "new.jrn");
       }},
      {[&] { return current(gtk_file_chooser_get_current_name) == "new.jrn" && looks++ % 10 == 0; },
       [&] { Run("xdotool key Return"); }, UserSteps::kAgain},
  });
  ASSERT_TRUE(GetSaveFileName(&ofn)) << "steps done: " << user.done();
  EXPECT_EQ(folder, dir);
  EXPECT_EQ(name, "old.jrn");
  EXPECT_EQ(std::string(file), dir + "/new.jrn");
  fs::remove_all(dir);
}

// Save As of a document whose name is not UTF-8 (a Latin-1 "café"): the
// chooser shows the name converted, no widget is handed text that is not
// UTF-8, and saving without a change answers the file's own name.
TEST_F(GtkBackend, SaveAsOfANameInAnotherEncodingKeepsTheName) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string dir = fs::temp_directory_path() / ("quilex-latin1-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string own = dir + "/caf\xE9.jrn";
  { std::ofstream(own) << "set\r\n"; }
  int invalid = 0;
  const guint handler = g_log_set_handler(
      "Pango", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer n) { ++*(int*)n; },
      &invalid);
  char file[512] = "";
  snprintf(file, sizeof file, "%s", own.c_str());
  OPENFILENAME ofn = JrnSaveRequest(file, "Quilex latin1");
  auto chooser = [] { return OnScreenWithTitle("Quilex latin1"); };
  std::string shown;
  int looks = 0;
  UserSteps user({
      {[&] { return chooser() != nullptr; },
       [&] { Run("xdotool search --name 'Quilex latin1' mousemove --window %1 200 20"); }},
      {[&] {
         GtkWindow* c = chooser();
         if (!c || !gtk_window_has_toplevel_focus(c) || !GTK_IS_ENTRY(gtk_window_get_focus(c))) return false;
         gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(c));
         shown = name ? name : "";
         g_free(name);
         return !shown.empty() && looks++ % 10 == 0;
       },
       [&] { Run("xdotool key Return"); }, UserSteps::kAgain},
  });
  ASSERT_TRUE(GetSaveFileName(&ofn)) << "steps done: " << user.done();
  g_log_remove_handler("Pango", handler);
  EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr)) << shown;
  EXPECT_EQ(shown.rfind("caf", 0), 0u) << shown;
  EXPECT_EQ(std::string(file), own);
  EXPECT_EQ(invalid, 0);
  fs::remove_all(dir);
}

// A program's frame: a menu, a toolbar, a status bar and a dialog.
int g_red = 0;
INT_PTR g_asked = 0;
class CAskFrame : public CFrameWnd {
 public:
  CToolBar m_wndToolBar;
  CStatusBar m_wndStatusBar;
  int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
      return -1;
    static const UINT indicators[] = {ID_SEPARATOR};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 1)) return -1;
    return 0;
  }
  void OnRed() { ++g_red; }
  void OnAsk() {
    CDialog dlg(IDD_ASK, this);
    g_asked = dlg.DoModal();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CAskFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_TOOL_RED, OnRed)
ON_COMMAND(ID_FILE_ASK, OnAsk)
END_MESSAGE_MAP()

TEST_F(GtkBackend, FrameWithMenuToolbarAndDialog) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  CWinApp app("Frame");
  auto* frame = new CAskFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Quilex frame", WS_OVERLAPPEDWINDOW, CRect(60, 60, 460, 320)));
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
  frame->SetMenu(&menu);
  menu.Detach();
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  frame->UpdateWindow();
  ASSERT_TRUE(PumpUntil([&] { return Run("xdotool search --name 'Quilex frame' >/dev/null 2>&1") == 0; }));

  // a toolbar button
  CRect button;
  frame->m_wndToolBar.GetItemRect(0, &button);
  frame->m_wndToolBar.ClientToScreen(&button);
  CPoint b = button.CenterPoint();
  Run("xdotool mousemove " + std::to_string(b.x) + " " + std::to_string(b.y) + " click 1");
  EXPECT_TRUE(PumpUntil([] { return g_red == 1; })) << "the toolbar click did not reach the frame";

  // File on the drawn menu bar, then its first item, then the dialog's default button
  RECT bar;
  ASSERT_TRUE(GetMenuItemRect(frame->m_hWnd, ::GetMenu(frame->m_hWnd), 0, &bar));
  const int bx = (bar.left + bar.right) / 2, by = (bar.top + bar.bottom) / 2;
  const int ix = bar.left + 24, iy = bar.bottom + 10;
  auto menuShown = [] {
    HWND popup = FindWindow("#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return false;
    gdk_display_sync(gdk_display_get_default());
    return true;
  };
  GtkWindow* question = nullptr;
  UserSteps user({
      {[] { return true; },
       [&] { Run("xdotool mousemove " + std::to_string(bx) + " " + std::to_string(by) + " click 1"); }},
      {menuShown, [&] { Run("xdotool mousemove " + std::to_string(ix) + " " + std::to_string(iy) + " click 1"); }},
      {[&] { return (question = OnScreenWithTitle("Quilex question")) != nullptr; },
       [&] { Run("xdotool search --name 'Quilex question' mousemove --window %1 20 20"); }},
      {[&] { return gtk_window_has_toplevel_focus(question); }, [&] { Run("xdotool key Return"); }},
  });
  EXPECT_TRUE(PumpUntil([] { return g_asked == IDOK; }))
      << "the dialog ended with " << g_asked << " after " << user.done() << " steps";
  frame->DestroyWindow();
}

// DEVNAMES for a test: four WORD offsets, then driver, device and output names.
HGLOBAL TestDevNames(const std::string& device, const std::string& output) {
  std::string blob(8, '\0');
  WORD off[4] = {8, (WORD)(8 + 4), (WORD)(8 + 4 + device.size() + 1), 0};
  memcpy(blob.data(), off, 8);
  blob += std::string("pdf") + '\0' + device + '\0' + output + '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, blob.size());
  memcpy(GlobalLock(h), blob.data(), blob.size());
  GlobalUnlock(h);
  return h;
}

// The print dialog's structure for a document of nine pages, opening on the
// desktop's file printer (named in the user's language, "In Datei drucken")
// and `output`.
PRINTDLG NinePagesFor(const std::string& output) {
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hDevNames = TestDevNames(g_dgettext("gtk30", "Print to File"), output);
  pd.nMinPage = 1;
  pd.nMaxPage = 9;
  pd.nCopies = 1;
  return pd;
}

// A document printed into `output`: one page for each text, showing it.
void PrintDocument(const std::string& output, const std::vector<std::string>& pages) {
  quilex::PrinterSettings settings;
  settings.output = output;
  HDC dc = quilex::CreatePdfPrinterDC(settings);
  ASSERT_NE(dc, nullptr);
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = "Test";
  ASSERT_GT(StartDoc(dc, &di), 0);
  for (const std::string& text : pages) {
    StartPage(dc);
    TextOut(dc, 100, 100, text.c_str(), (int)text.size());
    EndPage(dc);
  }
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  while (g_main_context_iteration(nullptr, FALSE)) {}
}

// A quit message while the desktop asks "replace it?" over one of its
// dialogs, on a loop of its own (the chooser's question before Save As
// replaces a file, the print dialog's before Print to File does): the
// layer's timers run meanwhile (a program's end-signal timer posts the
// quit), and the question and the dialog end as cancelled, with the quit
// left for the loop outside, as with every other dialog.
TEST_F(GtkBackend, AQuitWhileTheDesktopAsksToReplaceAFileCancelsItsDialog) {
  for (const std::string road : {"Save As", "Print to File"}) {
    const std::string dir = temp_dir() + "/replace-" + std::to_string(road.size());
    fs::create_directories(dir);
    const std::string existing = dir + "/old.jrn";
    std::ofstream(existing) << "kept";
    static bool asked;
    asked = false;
    const quilex::testing::ChildStatus s = quilex::testing::RunInChild(
        [&] {
          if (std::string(quilex::backend::Start().Name()) != "gtk") return 2;
          // the desktop's question: a message box of GTK's own over its dialog
          auto question = [] {
            GList* tops = gtk_window_list_toplevels();
            bool up = false;
            for (GList* t = tops; t; t = t->next)
              up = up || (GTK_IS_MESSAGE_DIALOG(t->data) && gtk_widget_get_mapped(GTK_WIDGET(t->data)));
            g_list_free(tops);
            return up;
          };
          SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
            if (asked) PostQuitMessage(3);
          });
          GtkWindow* (*dialog)() = road == "Save As" ? +[] { return OnScreenWithTitle("Quilex replace"); }
                                                     : +[] { return PrintDialogOnScreen(); };
          int looks = 0;
          UserSteps user({
              {[&] { return dialog() != nullptr; },
               [&] {
                 Run("xdotool search --name '^" + std::string(gtk_window_get_title(dialog())) +
                     "$' mousemove --window %1 200 20");
               }},
              {[&] {
                 GtkWindow* d = dialog();
                 GtkWidget* ok = d ? gtk_window_get_default_widget(d) : nullptr;
                 return (question() ||
                         (ok && gtk_widget_is_sensitive(ok) && gtk_window_has_toplevel_focus(d) && looks++ % 10 == 0));
               },
               [&] {
                 if (question()) asked = true;
                 else Run("xdotool key Return");
               },
               UserSteps::kAgain},
          });
          BOOL chosen;
          if (road == "Save As") {
            char file[512] = "";
            snprintf(file, sizeof file, "%s", existing.c_str());
            OPENFILENAME ofn = JrnSaveRequest(file, "Quilex replace");
            ofn.Flags = OFN_OVERWRITEPROMPT;
            chosen = GetSaveFileName(&ofn);
          } else {
            PRINTDLG pd = NinePagesFor(existing);
            chosen = PrintDlg(&pd);
          }
          MSG m;
          const bool quit = PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && m.wParam == 3;
          return !chosen && asked && quit ? 0 : 1;
        },
        60000);
    EXPECT_TRUE(s.ok()) << road << ": " << ::testing::PrintToString(s);
    std::string kept;
    std::getline(std::ifstream(existing), kept);
    EXPECT_EQ(kept, "kept") << road;
  }
}

TEST_F(GtkBackend, PrintDialogIsTheDesktopsAndPrintsToTheChosenFile) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string file = fs::temp_directory_path() / ("quilex-print-" + std::to_string(getpid()) + ".pdf");
  PRINTDLG pd = NinePagesFor(file);
  HGLOBAL given = pd.hDevNames;
  // the printers are listed a while after the dialog shows: Print once its
  // Print button can be pressed, again while the dialog stays up
  auto dialog = [] { return PrintDialogOnScreen(); };
  int looks = 0;
  UserSteps user({
      {[&] { return dialog() != nullptr; },
       [&] {
         Run("xdotool search --name '^" + std::string(gtk_window_get_title(dialog())) +
             "$' mousemove --window %1 100 100");
       }},
      {[&] {
         GtkWindow* d = dialog();
         GtkWidget* print = d ? gtk_window_get_default_widget(d) : nullptr;
         return print && gtk_widget_is_sensitive(print) && gtk_window_has_toplevel_focus(d) && looks++ % 10 == 0;
       },
       [&] { Run("xdotool key Return"); }, UserSteps::kAgain},
  });
  ASSERT_TRUE(PrintDlg(&pd)) << "steps done: " << user.done();
  ASSERT_NE(pd.hDevNames, nullptr);
  // the output the dialog gives is the file chosen there
  const auto* p = static_cast<const char*>(GlobalLock(pd.hDevNames));
  WORD off[4];
  memcpy(off, p, 8);
  std::string output = p + off[2];
  GlobalUnlock(pd.hDevNames);
  EXPECT_EQ(output, file);
  if (pd.hDevNames != given) GlobalFree(pd.hDevNames);
  GlobalFree(given);

  PrintDocument(output, {"Test"});
  EXPECT_TRUE(fs::exists(file) && fs::file_size(file) > 0);
  fs::remove(file);
}

// The user's side of the desktop's print dialog, opening after opening: each
// time the dialog is up with its printers listed, what it opened on is kept
// and the opening's step is done (a range typed, then a key); each message
// box is answered with Enter.  Without a window manager a dialog over a
// window of the program does not take the keyboard: a test of one starts a
// window manager.
class PrintDialogUser {
 public:
  struct Opening {
    std::string printer;
    int from = 0, to = 0;  // the range it shows, 0: all pages
    gint copies = 0;
    std::string output;  // the file "Print to File" offers
  };
  struct Step {
    int from = 0, to = 0;    // a range typed first (0: none)
    std::string key;         // then this key
    int from2 = 0, to2 = 0;  // a second range typed with the first (0: none)
  };
  PrintDialogUser(std::function<int(const std::string&)> run, std::vector<Step> steps)
      : run_(std::move(run)), steps_(std::move(steps)) {
    source_ = g_timeout_add(20, &Tick, this);
  }
  ~PrintDialogUser() { g_source_remove(source_); }
  std::vector<Opening> openings;
  int boxes = 0;

 private:
  static gboolean Tick(gpointer p) {
    auto* self = static_cast<PrintDialogUser*>(p);
    if (self->ticks_++ % 10) return G_SOURCE_CONTINUE;  // keys a while apart
    GList* tops = gtk_window_list_toplevels();
    GtkWindow *dialog = nullptr, *box = nullptr;
    for (GList* t = tops; t; t = t->next) {
      if (!gtk_widget_get_mapped(GTK_WIDGET(t->data))) continue;
      if (GTK_IS_PRINT_UNIX_DIALOG(t->data)) dialog = GTK_WINDOW(t->data);
      if (GTK_IS_MESSAGE_DIALOG(t->data)) box = GTK_WINDOW(t->data);
    }
    g_list_free(tops);
    gdk_display_sync(gdk_display_get_default());
    if (box) {
      if (!g_object_get_data(G_OBJECT(box), "answered")) {
        g_object_set_data(G_OBJECT(box), "answered", box);
        ++self->boxes;
        self->nextKey_ = 0;
      }
      if (!gtk_window_has_toplevel_focus(box)) {
        self->run_("xdotool search --name '^" + std::string(gtk_window_get_title(box)) +
                   "$' mousemove --window %1 20 20");
      } else {
        self->Press("Return");
      }
      return G_SOURCE_CONTINUE;
    }
    if (!dialog) return G_SOURCE_CONTINUE;
    auto* u = GTK_PRINT_UNIX_DIALOG(dialog);
    GtkWidget* print = gtk_window_get_default_widget(dialog);
    if (!print || !gtk_widget_is_sensitive(print) || !gtk_print_unix_dialog_get_selected_printer(u))
      return G_SOURCE_CONTINUE;
    // an opening: a dialog shown, or one still up after a box was answered
    if (g_object_get_data(G_OBJECT(dialog), "opening") != GINT_TO_POINTER(self->boxes + 1)) {
      g_object_set_data(G_OBJECT(dialog), "opening", GINT_TO_POINTER(self->boxes + 1));
      self->nextKey_ = 0;
      GtkPrintSettings* s = gtk_print_unix_dialog_get_settings(u);
      Opening o;
      o.printer = gtk_printer_get_name(gtk_print_unix_dialog_get_selected_printer(u));
      o.copies = gtk_print_settings_get_n_copies(s);
      if (const char* uri = gtk_print_settings_get(s, GTK_PRINT_SETTINGS_OUTPUT_URI)) o.output = uri;
      if (gtk_print_settings_get_print_pages(s) == GTK_PRINT_PAGES_RANGES) {
        gint n = 0;
        GtkPageRange* r = gtk_print_settings_get_page_ranges(s, &n);
        if (n > 0) o.from = r[0].start + 1, o.to = r[n - 1].end + 1;
        g_free(r);
      }
      g_object_unref(s);
      self->openings.push_back(o);
      const size_t i = self->openings.size() - 1;
      if (i < self->steps_.size() && self->steps_[i].from) {
        GtkPrintSettings* typed = gtk_print_unix_dialog_get_settings(u);
        const Step& step = self->steps_[i];
        GtkPageRange ranges[2] = {{step.from - 1, step.to - 1}, {step.from2 - 1, step.to2 - 1}};
        gtk_print_settings_set_print_pages(typed, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(typed, ranges, step.from2 ? 2 : 1);
        gtk_print_unix_dialog_set_settings(u, typed);
        g_object_unref(typed);
      }
      return G_SOURCE_CONTINUE;
    }
    const size_t i = self->openings.size() - 1;
    const std::string key = i < self->steps_.size() ? self->steps_[i].key : std::string("Escape");
    if (!gtk_window_has_toplevel_focus(dialog)) {
      self->run_("xdotool search --name '^" + std::string(gtk_window_get_title(dialog)) +
                 "$' mousemove --window %1 100 100");
      return G_SOURCE_CONTINUE;
    }
    self->Press(key);
    return G_SOURCE_CONTINUE;
  }
  // A key for the window up now; again only if it is still up a second
  // later (the key was lost), never for the window that comes next.
  void Press(const std::string& key) {
    if (ticks_ < nextKey_) return;
    nextKey_ = ticks_ + 50;
    run_("xdotool key " + key);
  }
  std::function<int(const std::string&)> run_;
  std::vector<Step> steps_;
  guint source_ = 0;
  int ticks_ = 0, nextKey_ = 0;
};

// A document printed for a printer of the desktop is spooled in the session
// folder; the program's printer then names that spool file.  The dialog opened
// again (a range refused, the next print) offers the user's own file for
// "Print to File", never the spool file, which goes with the session.
TEST_F(GtkBackend, PrintToFileNeverOffersTheSpoolOfAPrintersJob) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  const std::string spool = quilex::SessionDir() + "/spool/job-" + std::to_string(getpid()) + "-1.pdf";
  {
    // the printer is one of this desktop: its file printer
    PRINTDLG pd = NinePagesFor(spool);
    auto run = [this](const std::string& c) { return Run(c); };
    PrintDialogUser user(run, {{0, 0, "Escape"}});
    EXPECT_FALSE(PrintDlg(&pd));
    ASSERT_EQ(user.openings.size(), 1u);
    EXPECT_EQ(user.openings[0].output.find(quilex::SessionDir() + "/spool/"), std::string::npos)
        << user.openings[0].output;
    GlobalFree(pd.hDevNames);
  }
}

// The pages' texts of a PDF document, one line for each page.
std::string PagesOf(const std::string& pdf) {
  const std::string file = fs::temp_directory_path() / ("quilex-spooled-" + std::to_string(getpid()) + ".pdf");
  std::ofstream(file, std::ios::binary) << pdf;
  std::string text = quilex::testing::CommandOutput("pdftotext -layout '" + file + "' - 2>/dev/null");
  fs::remove(file);
  std::replace(text.begin(), text.end(), '\f', '\n');
  std::istringstream in(text);
  std::string lines;
  for (std::string line; std::getline(in, line);) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines += line + "\n";
  }
  return lines;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What goes to the desktop's printers, recorded instead of sent.
class SpooledJobs {
 public:
  struct Job {
    std::string printer, pdf;
  };
  SpooledJobs() {
    quilex::backend::gtk::SetSpoolSenderForTests([this](const std::string& file, const std::string& printer) {
      jobs.push_back({printer, FileBytes(file)});
    });
  }
  ~SpooledJobs() { quilex::backend::gtk::SetSpoolSenderForTests(nullptr); }
  std::vector<Job> jobs;
};

// The program's printer names one spool file for a printer the user chose; a
// document ended there goes to that printer as a job of its own, so every
// later document printed there (Print direct, the next print) is sent too,
// each with its own pages, and none stays in the session folder.
TEST_F(GtkBackend, EveryDocumentSpooledForAPrinterIsSent) {
  if (quilex::testing::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  SpooledJobs sent;
  GtkPrinter* printer = GTK_PRINTER(g_object_new(GTK_TYPE_PRINTER, "name", "Office", nullptr));
  GtkPrintSettings* settings = gtk_print_settings_new();
  GtkPageSetup* setup = gtk_page_setup_new();
  const std::string spool = quilex::backend::gtk::SpoolFor(printer, settings, setup);
  // the same choice again (an answer the program refused, Print Setup) names
  // the same file; another choice its own
  EXPECT_EQ(quilex::backend::gtk::SpoolFor(printer, settings, setup), spool);
  gtk_print_settings_set_n_copies(settings, 2);
  EXPECT_NE(quilex::backend::gtk::SpoolFor(printer, settings, setup), spool);
  g_object_unref(printer);
  g_object_unref(settings);
  g_object_unref(setup);

  PrintDocument(spool, {"first 1", "first 2"});
  PrintDocument(spool, {"second 1", "second 2", "second 3"});
  ASSERT_EQ(sent.jobs.size(), 2u);
  EXPECT_EQ(sent.jobs[0].printer, "Office");
  EXPECT_EQ(sent.jobs[1].printer, "Office");
  EXPECT_EQ(PagesOf(sent.jobs[0].pdf), "first 1\nfirst 2\n");
  EXPECT_EQ(PagesOf(sent.jobs[1].pdf), "second 1\nsecond 2\nsecond 3\n");
  EXPECT_TRUE(fs::is_empty(fs::path(spool).parent_path())) << fs::path(spool).parent_path();
}

// A session folder another user made (everyone may write in it, and that user
// has put a link named "spool" there to a folder of ours): a document for a
// printer waits in a private folder instead, is sent whole, and nothing is
// written in that folder or through its link.
TEST_F(GtkBackend, APrintersDocumentNeverWaitsInAnotherUsersFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  if (quilex::testing::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext missing";
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  const std::string theirs = temp_dir() + "/theirs", ours = home_dir() + "/documents";
  ASSERT_EQ(mkdir(theirs.c_str(), 0777), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 0777), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(mkdir(ours.c_str(), 0700), 0);
  ASSERT_EQ(symlink(ours.c_str(), (theirs + "/spool").c_str()), 0);
  ASSERT_EQ(lchown((theirs + "/spool").c_str(), 65534, 65534), 0);
  setenv("QUILEX_SESSION", theirs.c_str(), 1);
  SpooledJobs sent;
  GtkPrinter* printer = GTK_PRINTER(g_object_new(GTK_TYPE_PRINTER, "name", "Office", nullptr));
  GtkPrintSettings* settings = gtk_print_settings_new();
  GtkPageSetup* setup = gtk_page_setup_new();
  const std::string spool = quilex::backend::gtk::SpoolFor(printer, settings, setup);
  g_object_unref(printer);
  g_object_unref(settings);
  g_object_unref(setup);
  EXPECT_NE(spool.rfind(theirs + "/", 0), 0u) << spool;
  struct stat st {};
  ASSERT_EQ(stat(fs::path(spool).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 077, 0u);
  PrintDocument(spool, {"private 1", "private 2"});
  ASSERT_EQ(sent.jobs.size(), 1u);
  EXPECT_EQ(PagesOf(sent.jobs[0].pdf), "private 1\nprivate 2\n");
  EXPECT_TRUE(fs::is_empty(ours)) << ours;
  std::vector<std::string> inTheirs;
  for (const auto& e : fs::directory_iterator(theirs)) inTheirs.push_back(e.path().filename());
  EXPECT_EQ(inTheirs, std::vector<std::string>{"spool"});
  fs::remove(fs::path(spool).parent_path());
}

// A document ended on a spool file that names no printer is told and kept for
// the user outside the session folder, never sent nowhere in silence.
TEST_F(GtkBackend, ADocumentSpooledForNoPrinterIsToldAndKept) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  SpooledJobs sent;
  const std::string spool = quilex::SessionDir() + "/spool/job-" + std::to_string(getpid()) + "-999.pdf";
  quilex::MakeDirs(fs::path(spool).parent_path());
  quilex::ClearDebugOutput();
  PrintDocument(spool, {"lost 1"});
  EXPECT_TRUE(sent.jobs.empty());
  std::string told;
  for (const std::string& line : quilex::DebugOutput())
    if (line.rfind("printing: ", 0) == 0) told += line;
  EXPECT_NE(told.find(spool), std::string::npos) << told;
  // kept where the session's end leaves it, and named where told
  std::vector<std::string> kept;
  for (const auto& e : fs::recursive_directory_iterator(quilex::HomeDir()))
    if (e.is_regular_file() && e.path().extension() == ".pdf") kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u) << told;
  EXPECT_NE(told.find(kept[0]), std::string::npos) << told;
  EXPECT_NE(FileBytes(kept[0]).find("%PDF"), std::string::npos);
}

// Pages 2 and 7 are not pages 2 to 7: ranges apart are refused with a box and
// the dialog stays up on the user's choice; ranges that overlap or touch are
// one range.
TEST_F(GtkBackend, PrintDialogTakesOneRangeOfPages) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  const std::string file = fs::temp_directory_path() / ("quilex-print-ranges-" + std::to_string(getpid()) + ".pdf");
  PRINTDLG pd = NinePagesFor(file);
  HGLOBAL given = pd.hDevNames;
  auto run = [this](const std::string& c) { return Run(c); };
  PrintDialogUser user(run, {{2, 2, "Return", 7, 7}, {3, 5, "Return", 5, 6}});
  ASSERT_TRUE(PrintDlg(&pd));
  EXPECT_EQ(user.boxes, 1);
  ASSERT_EQ(user.openings.size(), 2u);
  EXPECT_EQ(user.openings[1].from, 2);  // opened again on what the user typed
  EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
  EXPECT_EQ(pd.nFromPage, 3);
  EXPECT_EQ(pd.nToPage, 6);
  if (pd.hDevNames != given) GlobalFree(pd.hDevNames);
  GlobalFree(given);
}

// A range outside the document is refused with a box and the dialog opens
// again on the user's printer, copies and range, as often as the user wants;
// Cancel then leaves the program's printer as it was, and a fixed range is
// taken and printed to the file of the user's printer.
TEST_F(GtkBackend, PrintDialogRefusedForItsRangeOpensAgainOnTheUsersChoice) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  CWinApp app("Printing");
  const std::string file = fs::temp_directory_path() / ("quilex-print-again-" + std::to_string(getpid()) + ".pdf");
  const std::string toFile = g_dgettext("gtk30", "Print to File");
  HGLOBAL current = TestDevNames(toFile, file);
  app.SelectPrinter(current, nullptr);
  auto run = [this](const std::string& c) { return Run(c); };
  using Step = PrintDialogUser::Step;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    INT_PTR answer;
  } cases[] = {
      {"refused, then cancelled", {{5, 40, "Return"}, {0, 0, "Escape"}}, IDCANCEL},
      {"refused three times, then fixed",
       {{5, 40, "Return"}, {0, 0, "Return"}, {9, 12, "Return"}, {2, 3, "Return"}},
       IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPrintDialog dlg(FALSE, PD_ALLPAGES);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 9;
    dlg.m_pd.nCopies = 2;
    HGLOBAL before = app.m_hDevNames;
    PrintDialogUser user(run, c.steps);
    const INT_PTR answer = app.DoPrintDialog(&dlg);
    ASSERT_EQ(answer, c.answer);
    ASSERT_EQ(user.openings.size(), c.steps.size());
    EXPECT_EQ(user.boxes, int(c.steps.size()) - 1);
    for (size_t i = 0; i < user.openings.size(); ++i) {
      SCOPED_TRACE("opening " + std::to_string(i));
      EXPECT_EQ(user.openings[i].printer, toFile);
      EXPECT_EQ(user.openings[i].copies, 2);
      if (i > 0) {
        EXPECT_EQ(user.openings[i].from, c.steps[i - 1].from ? c.steps[i - 1].from : user.openings[i - 1].from);
      }
    }
    if (answer != IDOK) {
      EXPECT_EQ(app.m_hDevNames, before);
      continue;
    }
    EXPECT_EQ(dlg.m_pd.nFromPage, 2);
    EXPECT_EQ(dlg.m_pd.nToPage, 3);
    ASSERT_NE(dlg.m_pd.hDC, nullptr);
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "Again";
    ASSERT_GT(StartDoc(dlg.m_pd.hDC, &di), 0);
    StartPage(dlg.m_pd.hDC);
    TextOut(dlg.m_pd.hDC, 100, 100, "Page two", 8);
    EndPage(dlg.m_pd.hDC);
    EXPECT_GT(EndDoc(dlg.m_pd.hDC), 0);
    DeleteDC(dlg.m_pd.hDC);
    EXPECT_TRUE(fs::exists(file) && fs::file_size(file) > 0);
  }
  fs::remove(file);
}

// A view of three pages, each with a line of text.
class CTextPagesView : public CView {
 public:
  void OnDraw(CDC* pDC) override { pDC->TextOut(100, 100, "Readings of the day"); }
  void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override { pInfo->SetMaxPage(3); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTextPagesView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
END_MESSAGE_MAP()

// A view prints its pages through the desktop's print dialog on a desktop
// with a window manager: the user types a range and presses Enter.
TEST_F(GtkBackend, AViewPrintsThroughTheDesktopsPrintDialog) {
  quilex::testing::WindowManager wm;
  ASSERT_TRUE(wm.Start(display_.Name(), quilex::testing::WindowManager::Openbox));
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  CWinApp app("Printing");
  const std::string file = fs::temp_directory_path() / ("quilex-print-view-" + std::to_string(getpid()) + ".pdf");
  app.SelectPrinter(TestDevNames(g_dgettext("gtk30", "Print to File"), file), nullptr);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Quilex printing", WS_OVERLAPPEDWINDOW, CRect(60, 60, 460, 320)));
  auto* view = new CTextPagesView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, AFX_IDW_PANE_FIRST));
  frame->ShowWindow(SW_SHOW);
  frame->UpdateWindow();
  ASSERT_TRUE(PumpUntil([&] { return OnScreenWithTitle("Quilex printing") != nullptr; }));
  auto run = [this](const std::string& c) { return Run(c); };
  PrintDialogUser user(run, {{2, 3, "Return"}});
  view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_EQ(user.openings.size(), 1u);
  // pages 2 and 3 of the three
  const std::string info = quilex::testing::CommandOutput("pdfinfo '" + file + "' 2>/dev/null");
  const size_t pages = info.find("Pages:");
  EXPECT_EQ(pages == std::string::npos ? -1 : std::atoi(info.c_str() + pages + 6), 2) << info;
  frame->DestroyWindow();
  fs::remove(file);
}

// A plain GTK program that offers a 3 x 2 picture on the clipboard until it is killed.
int PictureOfferingProgram() {
  if (!gtk_init_check(nullptr, nullptr)) return 3;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
  gdk_pixbuf_fill(pb, 0x10C08000);  // r 0x10, g 0xC0, b 0x80
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pb);
  for (int i = 0; i < 6000; ++i) {  // a bound that only ends a hang
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  return 0;
}

TEST_F(GtkBackend, PicturesOfOtherDesktopProgramsArriveAsDeviceIndependentBitmaps) {
  pid_t child = quilex::testing::StartChild(PictureOfferingProgram);
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  std::string dib;
  EXPECT_TRUE(PumpUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    if (HGLOBAL h = (HGLOBAL)GetClipboardData(CF_DIB)) {
      dib.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return !dib.empty();
  }));
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  ASSERT_GE(dib.size(), 40u + 3 * 4 * 2);
  int32_t w, h;
  memcpy(&w, dib.data() + 4, 4);
  memcpy(&h, dib.data() + 8, 4);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  const auto* px = reinterpret_cast<const unsigned char*>(dib.data()) + 40;  // blue, green, red
  EXPECT_EQ(px[0], 0x80);
  EXPECT_EQ(px[1], 0xC0);
  EXPECT_EQ(px[2], 0x10);
}

// The X window of a GDK window (gdk/gdkx.h, whose X11 names clash with the
// test framework's).
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

// A window minimised by its own caption button is minimised on the desktop
// (the window manager iconifies it), and one the desktop minimises (the
// window manager's button, a task bar) is minimised in the window system;
// either comes back restored when the user brings it back from the desktop.
TEST_F(GtkBackend, MinimisedWindowIsIconifiedAndComesBackFromTheDesktop) {
  if (!OnPath("twm")) GTEST_SKIP() << "no window manager (twm) to iconify windows";
  quilex::testing::WindowManager wm;
  ASSERT_TRUE(wm.Start(display_.Name(), quilex::testing::WindowManager::Twm));
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HWND h = CreateWindowEx(0, PlainClass(), "Minimised window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 90, 240, 160,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  UpdateWindow(h);
  auto shown = [] { return OnScreenWithTitle("Minimised window"); };
  ASSERT_TRUE(PumpUntil([&] { return shown() != nullptr; }));
  GtkWindow* w = shown();
  auto iconified = [w] {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  };
  const std::string xid = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(w))));
  for (bool byTheDesktop : {true, false}) {
    SCOPED_TRACE(byTheDesktop ? "minimised by the desktop" : "minimised by its caption button");
    if (byTheDesktop) {
      Run("xdotool windowminimize " + xid);
      EXPECT_TRUE(PumpUntil([&] { return IsIconic(h) && iconified(); })) << "the window system does not know";
    } else {
      SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // what the caption's button sends
      EXPECT_TRUE(IsIconic(h));
      EXPECT_TRUE(PumpUntil(iconified)) << "the desktop does not know the window is minimised";
    }
    // the user brings it back from its icon: the window manager maps it again
    Run("xdotool windowmap " + xid);
    EXPECT_TRUE(PumpUntil([&] { return !IsIconic(h) && !iconified(); })) << "the window stays minimised";
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_GE(r.left, 0) << "the window came back off the screen";
    EXPECT_GE(r.top, 0);
    EXPECT_EQ(r.right - r.left, 240);
  }
  DestroyWindow(h);
}

// ---- places on the desktop, with and without a window manager's frame ----

using quilex::testing::ScreenLayout;
using quilex::testing::WindowManager;

// Where the desktop shows the window itself (its frame, if a window manager
// adds one, not counted).
RECT OnDesktop(GtkWindow* w) {
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
  gint x = 0, y = 0;
  gdk_window_get_origin(g, &x, &y);
  return RECT{x, y, x + gdk_window_get_width(g), y + gdk_window_get_height(g)};
}
std::vector<LONG> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT LayerRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

struct DesktopCase {
  WindowManager::Kind manager;
  bool twoMonitors;
};
std::string DesktopCaseName(const ::testing::TestParamInfo<DesktopCase>& info) {
  return std::string(WindowManager::Program(info.param.manager)) + (info.param.twoMonitors ? "TwoMonitors" : "");
}

// A screen of 2304 x 1024: a primary monitor of 1280 x 1024 right of one of
// 1024 x 768, or only the left one (the right one unplugged while the screen
// kept its size).
class GtkPlacement : public GtkBackend, public ::testing::WithParamInterface<DesktopCase> {
 protected:
  void SetUp() override {
    ScreenLayout layout;
    layout.width = 2304;
    layout.height = 1024;
    layout.monitors = {{0, 0, 1024, 768}};
    if (GetParam().twoMonitors) layout.monitors.insert(layout.monitors.begin(), {1024, 0, 1280, 1024});
    SetUpScreen(layout);
    if (IsSkipped()) return;
    if (!wm_.Start(display_.Name(), GetParam().manager))
      GTEST_SKIP() << "no window manager " << WindowManager::Program(GetParam().manager);
    ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  }
  // Runs the desktop's events until it shows the window (the window manager
  // has mapped it) where the layer has it; the layer's rectangle then.
  RECT Settled(HWND h, const std::string& title) {
    RECT layer{};
    PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle(title);
      layer = LayerRect(h);
      return w && Run("xdotool search --onlyvisible --name '" + title + "' >/dev/null 2>&1") == 0 &&
             Sides(OnDesktop(w)) == Sides(layer);
    });
    GtkWindow* w = OnScreenWithTitle(title);
    EXPECT_NE(w, nullptr) << title << " is not shown";
    if (w) {
      EXPECT_EQ(Sides(OnDesktop(w)), Sides(layer)) << "the desktop shows " << title << " elsewhere";
    }
    return layer;
  }
  WindowManager wm_;
};

// Minimised and restored, maximised and restored again and again, a window
// stays where it was: no window manager's frame is added at a restore.
TEST_P(GtkPlacement, RestoringNeverMovesTheWindow) {
  HWND h = CreateWindowEx(0, PlainClass(), "Restored window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 120, 90, 320, 240,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  UpdateWindow(h);
  const RECT normal{120, 90, 440, 330};
  EXPECT_EQ(Sides(Settled(h, "Restored window")), Sides(normal));
  // the desktop has done a minimise or a restore: the window is iconified
  // and out of view, or in view again
  auto minimised = [&](bool is) {
    return PumpUntil([&] {
      GtkWindow* w = ShownWithTitle("Restored window");
      GdkWindow* g = w ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
      return g && ((gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED) != 0) == is &&
             (Run("xdotool search --onlyvisible --name 'Restored window' >/dev/null 2>&1") != 0) == is;
    });
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsIconic(h));
    EXPECT_TRUE(minimised(true)) << "the desktop does not show the window minimised";
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(minimised(false)) << "the desktop does not show the window again";
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(Sides(Settled(h, "Restored window")), Sides(normal));
    SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(Sides(Settled(h, "Restored window")), Sides(RECT{0, 0, 1024, 768}));
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(Sides(Settled(h, "Restored window")), Sides(normal));
  }
  DestroyWindow(h);
}

// A window placed from saved values on the right of the screen stays
// there while a monitor shows it, and comes onto the monitor there is when
// none does; maximised it fills its own monitor, and a dialog centred on it
// near the monitor's corner stays whole on that monitor.
TEST_P(GtkPlacement, WindowsStayOnTheirMonitor) {
  const bool two = GetParam().twoMonitors;
  HMONITOR left = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
  HMONITOR right = MonitorFromPoint(POINT{1500, 300}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(right != nullptr, two) << "the layer does not see the desktop's monitors";
  EXPECT_NE(left, right);
  const RECT work = two ? RECT{1024, 0, 2304, 1024} : RECT{0, 0, 1024, 768};

  HWND h = CreateWindowEx(0, PlainClass(), "Placed window", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{1150, 100, 1750, 500};
  ASSERT_TRUE(SetWindowPlacement(h, &wp));
  UpdateWindow(h);
  const RECT normal = two ? RECT{1150, 100, 1750, 500} : RECT{424, 100, 1024, 500};
  EXPECT_EQ(Sides(Settled(h, "Placed window")), Sides(normal));
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_EQ(Sides(Settled(h, "Placed window")), Sides(work));
  ShowWindow(h, SW_RESTORE);
  EXPECT_EQ(Sides(Settled(h, "Placed window")), Sides(normal));

  // the owner in the corner of its monitor, the dialog centred on it
  SetWindowPos(h, nullptr, work.right - 200, work.bottom - 150, 200, 150, SWP_NOZORDER);
  Settled(h, "Placed window");
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, PlainClass(), "Centred dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               0, 0, 400, 300, h, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  CWnd::FromHandle(dialog)->CenterWindow();
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  EXPECT_EQ(Sides(Settled(dialog, "Centred dialog")),
            Sides(RECT{work.right - 400, work.bottom - 300, work.right, work.bottom}));
  DestroyWindow(dialog);
  DestroyWindow(h);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GtkPlacement,
                         ::testing::Values(DesktopCase{WindowManager::Twm, false},
                                           DesktopCase{WindowManager::Twm, true},
                                           DesktopCase{WindowManager::Openbox, false},
                                           DesktopCase{WindowManager::Openbox, true}),
                         DesktopCaseName);

// A screen of 3200 x 1080: a monitor of 1920 x 1080 right of one of
// 1280 x 1024; the right one has the screen's output.
class GtkPrimary : public GtkBackend {
 protected:
  static ScreenLayout Layout(size_t primary) {
    ScreenLayout layout;
    layout.width = 3200;
    layout.height = 1080;
    layout.monitors = {{1280, 0, 1920, 1080}, {0, 0, 1280, 1024}};
    layout.primary = primary;
    return layout;
  }
  void SetUp() override { SetUpScreen(Layout(0)); }
};

// The primary monitor is the layer's first, whichever it is and whether or
// not it has an output of its own (a display split into monitors, which GDK
// does not see): a window at the default place (a program's first start)
// opens on it, and the desktop shows it there.
TEST_F(GtkPrimary, TheDefaultPlaceIsOnThePrimaryMonitor) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  for (size_t primary : {size_t(0), size_t(1), size_t(0)}) {
    const ScreenLayout layout = Layout(primary);
    const ScreenLayout::Monitor& m = layout.monitors[primary];
    const RECT want{m.x, m.y, m.x + m.width, m.y + m.height};
    SCOPED_TRACE("the primary monitor at " + std::to_string(m.x) + "," + std::to_string(m.y));
    ASSERT_TRUE(display_.SetLayout(layout));
    EXPECT_TRUE(PumpUntil([&] {
      MONITORINFO mi{};
      mi.cbSize = sizeof mi;
      return GetMonitorInfo(MonitorFromPoint(POINT{m.x + 10, m.y + 10}, MONITOR_DEFAULTTONULL), &mi) &&
             (mi.dwFlags & MONITORINFOF_PRIMARY) && EqualRect(&mi.rcMonitor, &want);
    })) << "the layer does not take it for the primary one";
    HWND h = CreateWindowEx(0, PlainClass(), "First start", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    UpdateWindow(h);
    RECT desktop{};
    EXPECT_TRUE(PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle("First start");
      if (w) desktop = OnDesktop(w);
      return w && Sides(desktop) == Sides(LayerRect(h));
    })) << "the desktop shows it elsewhere";
    EXPECT_TRUE(quilex::testing::WholeOn(LayerRect(h), want));
    DestroyWindow(h);
    PumpUntil([] { return OnScreenWithTitle("First start") == nullptr; });
  }
}

// On a dense screen GDK counts two of the screen's pixels as one: the
// monitors GDK leaves out are counted as GDK counts, so the layer's monitors
// are the desktop's, none twice nor twice its size.  The screen is that of
// GtkPlacement with two monitors.
class GtkDenseScreen : public GtkBackend {
 protected:
  void SetUp() override {
    ScreenLayout layout;
    layout.width = 2304;
    layout.height = 1024;
    layout.monitors = {{1024, 0, 1280, 1024}, {0, 0, 1024, 768}};
    SetUpScreen(layout);
    setenv("GDK_SCALE", "2", 1);
  }
  void TearDown() override {
    unsetenv("GDK_SCALE");
    GtkBackend::TearDown();
  }
};

TEST_F(GtkDenseScreen, MonitorsAreCountedInGdksPixels) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  struct Case {
    POINT at;
    RECT monitor;  // empty: none there
  } cases[] = {
      {{800, 300}, {512, 0, 1152, 512}},  // the primary monitor, which GDK sees
      {{100, 100}, {0, 0, 512, 384}},     // the one GDK leaves out
      {{300, 450}, {}},                   // below it: the screen's pixels only
      {{1500, 700}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    HMONITOR m = MonitorFromPoint(c.at, MONITOR_DEFAULTTONULL);
    EXPECT_EQ(m != nullptr, c.monitor.right > 0);
    if (m && GetMonitorInfo(m, &mi)) {
      EXPECT_EQ(Sides(mi.rcMonitor), Sides(c.monitor));
    }
  }
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1152);
}

// The pixels the X server shows in a rectangle of its screen (0x00RRGGBB,
// row by row); empty when they cannot be read.
std::vector<uint32_t> ShownPixels(const std::string& display, RECT r) {
  std::vector<uint32_t> out;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return out;
  XImage* image = XGetImage(x, DefaultRootWindow(x), r.left, r.top, (unsigned)(r.right - r.left),
                            (unsigned)(r.bottom - r.top), AllPlanes, ZPixmap);
  for (int py = 0; image && py < r.bottom - r.top; ++py)
    for (int px = 0; px < r.right - r.left; ++px) out.push_back((uint32_t)XGetPixel(image, px, py) & 0xFFFFFF);
  if (image) XDestroyImage(image);
  XCloseDisplay(x);
  return out;
}

// On a dense screen (GDK_SCALE 2 or 3) every window's text is drawn at the
// screen's pixels, while the layer's coordinates stay GDK's: a window
// stands where the layer has it (the screen's pixels are that many times
// its units), a click lands on the control under it, typing reaches the
// field clicked.
class GtkDenseWindows : public GtkBackend, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    quilex::testing::ScreenLayout layout;
    layout.width = 1500;
    layout.height = 1200;
    SetUpScreen(layout);
    setenv("GDK_SCALE", std::to_string(GetParam()).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("GDK_SCALE");
    GtkBackend::TearDown();
  }
};

// A view that paints through a picture of its own (a memory DC holding a
// bitmap compatible with its window DC), copied to the window at the end,
// or (its id 2) the same straight onto its window DC; a click on it is
// counted.
int g_viewClicks = 0;
LRESULT CALLBACK BufferedViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) ++g_viewClicks;
  if (msg != WM_PAINT) return DefWindowProc(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  const bool direct = GetWindowLong(h, GWL_ID) == 2;
  HDC mem = direct ? dc : CreateCompatibleDC(dc);
  HBITMAP picture = direct ? nullptr : CreateCompatibleBitmap(dc, r.right, r.bottom);
  HGDIOBJ oldBitmap = direct ? nullptr : SelectObject(mem, picture);
  FillRect(mem, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  HFONT font = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(mem, font);
  TextOut(mem, 2, 2, "Buffered: Wag 0.5 mV", 20);
  SelectObject(mem, oldFont);
  DeleteObject(font);
  if (!direct) {
    BitBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBitmap);
    DeleteObject(picture);
    DeleteDC(mem);
  }
  EndPaint(h, &ps);
  return 0;
}

TEST_P(GtkDenseWindows, TextIsDrawnAtTheScreensPixelsAndClicksLandOnTheirControls) {
  const int k = GetParam();
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  EXPECT_EQ(quilex::paint::WindowScale(), k);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1500 / k);
  quilex::controls::RegisterClasses();
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = "GtkDenseFrame";
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  ASSERT_TRUE(RegisterClass(&wc));
  g_clicks = 0;
  HWND frame = CreateWindowEx(0, "GtkDenseFrame", "Dense test", WS_OVERLAPPEDWINDOW, 40, 30, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  HWND button = CreateWindowEx(0, "Button", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, frame,
                               (HMENU)100, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 70, 200, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  HWND label = CreateWindowEx(0, "Static", "Sharp text: Wag 0.5 mV", WS_CHILD | WS_VISIBLE, 20, 110, 260, 24, frame,
                              nullptr, nullptr, nullptr);
  SendMessage(label, WM_SETFONT,
              (WPARAM)CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial"), TRUE);
  WNDCLASS vc{};
  vc.lpfnWndProc = BufferedViewProc;
  vc.lpszClassName = "GtkDenseBufferedView";
  RegisterClass(&vc);
  g_viewClicks = 0;
  HWND view = CreateWindowEx(0, "GtkDenseBufferedView", "", WS_CHILD | WS_VISIBLE, 20, 136, 260, 24, frame, (HMENU)1,
                             nullptr, nullptr);
  HWND twin = CreateWindowEx(0, "GtkDenseBufferedView", "", WS_CHILD | WS_VISIBLE, 20, 162, 260, 24, frame, (HMENU)2,
                             nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Dense test") != nullptr; }));

  auto centre = [&](HWND h) {  // in the screen's pixels
    RECT r;
    GetWindowRect(h, &r);
    return std::to_string((r.left + r.right) / 2 * k) + " " + std::to_string((r.top + r.bottom) / 2 * k);
  };
  Run("xdotool mousemove " + centre(button) + " click 1");
  EXPECT_TRUE(PumpUntil([&] { return g_clicks == 1; })) << "the click did not reach the button";
  Run("xdotool mousemove " + centre(view) + " click 1");
  EXPECT_TRUE(PumpUntil([&] { return g_viewClicks == 1; })) << "the click did not reach the buffered view";
  Run("xdotool mousemove " + centre(edit) + " click 1");
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
  Run("xdotool type --delay 20 'ok'");
  char text[64] = "";
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowText(edit, text, sizeof text);
    return std::string(text) == "ok";
  })) << "edit holds '"
      << text << "'";

  // What the X server shows of the label, and of the view painted through a
  // picture of its own: units of k x k pixels, most of the inked ones with
  // soft edges inside them (a scaled picture has none).
  std::vector<uint32_t> viewPixels;
  for (HWND shownWindow : {label, view, twin}) {
    SCOPED_TRACE(shownWindow == label ? "the label" : shownWindow == view ? "the buffered view" : "its twin");
    RECT units;
    GetWindowRect(shownWindow, &units);
    const RECT shown{units.left * k, units.top * k, units.right * k, units.bottom * k};
    const int w = (int)(shown.right - shown.left), h = (int)(shown.bottom - shown.top);
    int inked = 0, mixed = 0;
    std::vector<uint32_t> pixels;
    auto look = [&] {
      pixels = ShownPixels(display_.Name(), shown);
      inked = mixed = 0;
      if (pixels.size() != (size_t)w * h) return false;
      const uint32_t face = pixels[0];
      for (int uy = 0; uy + 1 < h / k; ++uy)
        for (int ux = 0; ux + 1 < w / k; ++ux) {
          const uint32_t first = pixels[(size_t)uy * k * w + ux * k];
          bool one = true, ink = false;
          for (int sy = 0; sy < k; ++sy)
            for (int sx = 0; sx < k; ++sx) {
              const uint32_t p = pixels[(size_t)(uy * k + sy) * w + ux * k + sx];
              one = one && p == first;
              ink = ink || p != face;
            }
          inked += ink;
          mixed += ink && !one;
        }
      return inked > 40;
    };
    EXPECT_TRUE(PumpUntil(look)) << "the text never showed";
    EXPECT_GT(mixed * 2, inked) << mixed << " of " << inked << " inked units have edges inside them";
    // the view painted through its own picture shows what its twin drawn
    // straight onto the window shows, pixel for pixel
    if (shownWindow == view) viewPixels = pixels;
    if (shownWindow == twin) EXPECT_TRUE(pixels == viewPixels) << "the buffered view differs from the one drawn direct";
    // the picture, to look at: on a failure, or into QUILEX_DENSE_PICTURES
    const char* keep = std::getenv("QUILEX_DENSE_PICTURES");
    if ((HasFailure() || keep) && pixels.size() == (size_t)w * h) {
      cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      cairo_surface_flush(img);
      for (int y = 0; y < h; ++y)
        std::copy_n(pixels.begin() + (ptrdiff_t)y * w, w,
                    reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img) +
                                                (size_t)y * cairo_image_surface_get_stride(img)));
      cairo_surface_mark_dirty(img);
      const std::string path = ((keep ? fs::path(keep) : fs::temp_directory_path()) /
                                ("quilex-dense-" +
                                 std::string(shownWindow == label  ? "label-"
                                             : shownWindow == view ? "view-"
                                                                   : "twin-") +
                                 std::to_string(k) + "-" + std::to_string(getpid()) + ".png"))
                                   .string();
      cairo_surface_write_to_png(img, path.c_str());
      cairo_surface_destroy(img);
      if (HasFailure()) ADD_FAILURE() << "what the screen showed: " << path;
    }
  }
  DestroyWindow(frame);
}

INSTANTIATE_TEST_SUITE_P(Scales, GtkDenseWindows, ::testing::Values(2, 3));

// The desktop's text size (Xft.dpi of the X resources, GDK_DPI_SCALE) is
// the layer's logical resolution, as it is GTK's: fonts in points grow with
// it.  96 when the desktop sets none.
struct TextSize {
  int xftDpi;            // 0: no Xft.dpi
  const char* dpiScale;  // GDK_DPI_SCALE, or null
  int dpi;               // the resolution the layer takes
};

void PrintTo(const TextSize& c, std::ostream* out) {
  *out << "Xft.dpi " << c.xftDpi << ", GDK_DPI_SCALE " << (c.dpiScale ? c.dpiScale : "unset");
}

class GtkTextSize : public GtkBackend, public ::testing::WithParamInterface<TextSize> {
 protected:
  void SetUp() override {
    GtkBackend::SetUp();
    if (IsSkipped()) return;
    // the resources stay while a client holds the server
    held_ = XOpenDisplay(display_.Name().c_str());
    ASSERT_NE(held_, nullptr);
    if (GetParam().xftDpi) {
      const std::string resources = "Xft.dpi:\t" + std::to_string(GetParam().xftDpi) + "\n";
      XChangeProperty(held_, DefaultRootWindow(held_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(resources.c_str()), (int)resources.size());
      XSync(held_, False);
    }
    if (GetParam().dpiScale) setenv("GDK_DPI_SCALE", GetParam().dpiScale, 1);
  }
  void TearDown() override {
    unsetenv("GDK_DPI_SCALE");
    if (held_) XCloseDisplay(held_);
    GtkBackend::TearDown();
  }
  Display* held_ = nullptr;
};

TEST_P(GtkTextSize, TheDesktopsTextSizeIsTheLogicalResolution) {
  const int dpi = GetParam().dpi;
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  EXPECT_EQ(quilex::GetScreenDpi(), dpi);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), dpi);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  for (int points : {8, 9, 12}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(points * 10, "Arial"));
    HGDIOBJ old = SelectObject(dc, (HFONT)font.m_hObject);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, MulDiv(points, dpi, 72));
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  // the layer's own fonts (the GUI font and the menu font, 8 points) and the
  // caption and menu rows grow with the text size
  LOGFONT gui{};
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  EXPECT_EQ(gui.lfHeight, -std::lround(8 * dpi / 72.0));
  NONCLIENTMETRICS n{};
  n.cbSize = sizeof n;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof n, &n, 0));
  EXPECT_EQ(n.lfMenuFont.lfHeight, -std::lround(8 * dpi / 72.0));
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), std::lround(19 * dpi / 96.0));
  EXPECT_EQ(GetSystemMetrics(SM_CYMENU), std::lround(19 * dpi / 96.0));
}

INSTANTIATE_TEST_SUITE_P(Desktops, GtkTextSize,
                         ::testing::Values(TextSize{0, nullptr, 96}, TextSize{120, nullptr, 120},
                                           TextSize{144, nullptr, 144}, TextSize{192, nullptr, 192},
                                           TextSize{0, "1.5", 144}, TextSize{120, "1.5", 180}),
                         [](const ::testing::TestParamInfo<TextSize>& info) {
                           std::string name = info.param.xftDpi ? "Xft" + std::to_string(info.param.xftDpi) : "NoXft";
                           if (info.param.dpiScale) name += "TimesOneAndAHalf";
                           return name;
                         });

// A dense screen with the desktop's larger text (GDK_SCALE 2, Xft.dpi 144):
// a click between two characters of an edit field puts the caret there, a
// drag selects the characters passed over, and a menu opens under its item
// of the menu bar.
class GtkDenseLargeText : public GtkBackend {
 protected:
  void SetUp() override {
    quilex::testing::ScreenLayout layout;
    layout.width = 1600;
    layout.height = 1200;
    SetUpScreen(layout);
    if (IsSkipped()) return;
    held_ = XOpenDisplay(display_.Name().c_str());
    ASSERT_NE(held_, nullptr);
    const std::string resources = "Xft.dpi:\t144\n";
    XChangeProperty(held_, DefaultRootWindow(held_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), (int)resources.size());
    XSync(held_, False);
    setenv("GDK_SCALE", "2", 1);
  }
  void TearDown() override {
    unsetenv("GDK_SCALE");
    if (held_) XCloseDisplay(held_);
    GtkBackend::TearDown();
  }
  Display* held_ = nullptr;
};

TEST_F(GtkDenseLargeText, ClicksAndDragsInAFieldLandOnTheCharactersUnderThePointer) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  ASSERT_EQ(quilex::paint::WindowScale(), 2);
  EXPECT_EQ(quilex::GetScreenDpi(), 144);
  quilex::controls::RegisterClasses();
  HWND frame = CreateWindowEx(0, PlainClass(), "Dense text", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 420, 200,
                              nullptr, nullptr, nullptr, nullptr);
  const std::string text = "Wag 0.5 mV, iii WWW m";
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20,
                             380, 40, frame, (HMENU)101, nullptr, nullptr);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(100, "DejaVu Sans"));
  SendMessage(edit, WM_SETFONT, (WPARAM)(HFONT)font.m_hObject, TRUE);
  HWND rich = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20,
                             80, 380, 40, frame, (HMENU)102, nullptr, nullptr);
  SendMessage(rich, WM_SETFONT, (WPARAM)(HFONT)font.m_hObject, TRUE);
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Dense text") != nullptr; }));
  auto screenOf = [&](HWND h, int index) {  // the screen's pixels of the place before a character
    const LRESULT p = SendMessage(h, EM_POSFROMCHAR, (WPARAM)index, 0);
    POINT pt{(short)LOWORD(p), (short)HIWORD(p) + 8};
    ClientToScreen(h, &pt);
    return std::to_string(pt.x * 2 + 1) + " " + std::to_string(pt.y * 2);
  };
  for (HWND field : {edit, rich}) {
    for (int i : {1, 4, 8, 12, 16, 19}) {
      SCOPED_TRACE(std::to_string(i));
      Run("xdotool mousemove " + screenOf(field, i) + " click 1");
      DWORD a = 0, b = 0;
      EXPECT_TRUE(PumpUntil([&] {
        SendMessage(field, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
        return GetFocus() == field && a == (DWORD)i && b == (DWORD)i;
      })) << "the caret at "
          << a << "," << b;
    }
    Run("xdotool mousemove " + screenOf(field, 4) + " mousedown 1 mousemove " + screenOf(field, 10) + " mousemove " +
        screenOf(field, 15) + " mouseup 1");
    DWORD a = 0, b = 0;
    EXPECT_TRUE(PumpUntil([&] {
      SendMessage(field, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
      return a == 4 && b == 15;
    })) << "selected "
        << a << "," << b;
  }
  DestroyWindow(frame);
}

// Under a window manager, with real X input: while a dialog, a message box,
// a common dialog or a property sheet of a frame is up, the frame's toolbar
// button, gripper, push button, menu bar, accelerator and edit take nothing,
// and the desktop's close (Alt+F4) does not close it, nor does the
// program's other window take a click; the modal window takes its input.
// Under either window manager, on one monitor and on the left one of two
// (the primary monitor right of it); a window manager that gives the
// keyboard to the window under the pointer (twm) gives it to the desktop's
// dialog once the pointer is on it.
class GtkModal : public GtkPlacement {};

TEST_P(GtkModal, AFrameBehindEachKindOfModalWindowTakesNoInput) {
  const bool twm = GetParam().manager == WindowManager::Twm;
  CWinApp app("Held");
  enum Kind { Dialog, Box, Chooser, Sheet };
  struct Modal {
    Kind kind;
    const char* title;   // of the modal window
    const char* answer;  // the key that ends a desktop dialog
  };
  for (const Modal& modal : {Modal{Dialog, "Quilex question", nullptr}, Modal{Box, "Held box", "Return"},
                             Modal{Chooser, "Held chooser", "Escape"}, Modal{Sheet, "Held sheet", nullptr}}) {
    SCOPED_TRACE(modal.title);
    auto* frame = new quilex::testing::HeldFrame(IDR_MAINFRAME, ID_PUSH);
    ASSERT_TRUE(frame->Make(CRect(0, 0, 700, 740), "Held frame"));
    const HWND frameWnd = frame->m_hWnd;
    quilex::testing::FreeWindow other(CRect(720, 20, 1000, 140), "Not held");
    ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Held frame") && OnScreenWithTitle("Not held"); }));

    auto at = [](POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    using quilex::testing::CentreOf;
    CRect button;
    frame->toolbar.GetItemRect(0, &button);
    frame->toolbar.ClientToScreen(&button);
    CRect bar;
    frame->toolbar.GetWindowRect(&bar);
    RECT file;
    ASSERT_TRUE(GetMenuItemRect(frameWnd, ::GetMenu(frameWnd), 0, &file));
    const POINT grip{bar.left + 4, bar.top + bar.Height() / 2};
    const POINT edit = CentreOf(frame->edit.m_hWnd);
    // what the user does to the frame: toolbar button, gripper (a double
    // click), push button, the menu bar's File; once its drop-down shows (or
    // the five presses were refused: each beeps) the drop-down's first item,
    // the edit (a click, a key) and an accelerator
    const std::string first = "xdotool mousemove " + at(button.CenterPoint()) + " click 1 mousemove " + at(grip) +
                              " click --repeat 2 --delay 80 1 mousemove " + at(CentreOf(frame->push.m_hWnd)) +
                              " click 1 mousemove " +
                              at(POINT{(file.left + file.right) / 2, (file.top + file.bottom) / 2}) + " click 1";
    const std::string then = "xdotool mousemove " + at(POINT{file.left + 24, file.bottom + 10}) +
                             " click 1 mousemove " + at(edit) + " click 1 key x key ctrl+r";
    const bool desktops = modal.answer != nullptr;
    GtkWindow* shown = nullptr;
    int ticks = 0;
    const unsigned beeps = quilex::user::BeepCount();
    auto menuShown = [] {
      HWND popup = FindWindow("#32768", nullptr);
      if (!popup || !IsWindowVisible(popup)) return false;
      gdk_display_sync(gdk_display_get_default());
      return true;
    };
    std::vector<UserSteps::Step> steps = {{[&] { return (shown = OnScreenWithTitle(modal.title)) != nullptr; },
                                           [&] {
                                             // the desktop's dialog out of the way of the frame's controls;
                                             // it holds every window of the program (nothing reaches the
                                             // layer to wait for)
                                             if (desktops) gtk_window_move(shown, 720, 160);
                                             Run(first);
                                             if (desktops) Run(then);
                                           }}};
    // the desktop's close (Alt+F4) once the window manager has given the
    // frame the keyboard (the clicks on it do), then a click on the window
    // no modal window holds
    GtkWindow* frameShown = ShownWithTitle("Held frame");
    int focusTicks = 0;
    unsigned otherBeeps = 0;
    if (!desktops) {
      steps.push_back({[&] { return menuShown() || quilex::user::BeepCount() >= beeps + 5; }, [&] { Run(then); }});
      steps.push_back({[&] { return gtk_window_has_toplevel_focus(frameShown) || ++focusTicks > 1500; },
                       [&] {
                         Run("xdotool key alt+F4");
                         otherBeeps = quilex::user::BeepCount();
                         Run("xdotool mousemove " + at(CentreOf(other.button)) + " click 1");
                       }});
    }
    // the modal window takes its input: its OK button, or the desktop's
    // dialog its key once it has the keyboard (again while it stays up: a
    // chooser busy reading its folder lets a key pass)
    steps.push_back({[&] {
                       ++ticks;  // (a bound that only ends a hang when the click never arrives)
                       // (the other window refuses its click with a beep)
                       return desktops ? gtk_window_has_toplevel_focus(shown) && ticks % 25 == 0
                                       : (other.presses > 0 || quilex::user::BeepCount() > otherBeeps || ticks > 1500);
                     },
                     [&] {
                       if (desktops) {
                         Run(std::string("xdotool key ") + modal.answer);
                         return;
                       }
                       HWND top = FindWindow(nullptr, modal.title);
                       Run("xdotool mousemove " + at(CentreOf(GetDlgItem(top, IDOK))) + " click 1");
                     },
                     desktops});
    UserSteps user(std::move(steps));
    // the desktop's dialog gets the keyboard from the window manager
    UserSteps focus({{[&] { return shown && desktops && !gtk_window_has_toplevel_focus(shown) && ticks % 25 == 0; },
                      [&] {
                        Run(std::string("xdotool search --name '") + modal.title +
                            (twm ? "' mousemove --window %1 20 20 windowfocus %1" : "' windowactivate"));
                      },
                      UserSteps::kAgain}});
    INT_PTR result = -2;
    switch (modal.kind) {
      case Dialog: {
        CDialog dlg(IDD_ASK, frame);
        result = dlg.DoModal();
        break;
      }
      case Box: result = MessageBox(frameWnd, "Held?", modal.title, MB_OK); break;
      case Chooser: {
        char name[512] = "";
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = frameWnd;
        ofn.lpstrFile = name;
        ofn.nMaxFile = sizeof name;
        ofn.lpstrTitle = modal.title;
        result = GetOpenFileName(&ofn) ? IDOK : IDCANCEL;
        break;
      }
      case Sheet: {
        CPropertyPage page(IDD_PAGE);
        CPropertySheet sheet(modal.title, frame);
        sheet.AddPage(&page);
        result = sheet.DoModal();
        break;
      }
    }
    EXPECT_EQ(user.done(), desktops ? 1u : 4u);
    ASSERT_TRUE(IsWindow(frameWnd)) << "the desktop's close reached the frame";
    EXPECT_EQ(result, modal.kind == Chooser ? IDCANCEL : IDOK);
    // what the frame was sent has arrived by the time a command posted now does
    constexpr UINT kFence = 0xDFFF;
    frame->PostMessage(WM_COMMAND, kFence, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->Ran(kFence); }));
    std::string ran;
    for (UINT id : frame->commands)
      if (id != kFence) ran += " " + std::to_string(id);
    EXPECT_EQ(ran, "") << "the frame ran commands";
    EXPECT_FALSE(frame->toolbar.IsFloating()) << "a double click on the gripper floated the toolbar";
    EXPECT_EQ(frame->edit.inputs, 0) << "the frame's edit took input";
    EXPECT_EQ(other.presses, 0) << "the program's other window took a click";
    frame->DestroyWindow();
  }
}

// A modal dialog of the test, titled `title`, that opens the next modal
// window of a chain when it is sent WM_APP, and notes whether it ended
// while that one was up.
class ChainDialog : public CDialog {
 public:
  ChainDialog(CWnd* parent, std::string title) : CDialog(IDD_ASK, parent), title_(std::move(title)) {}
  std::function<void()> opensNext;
  bool nextUp = false, endedBehind = false;

 protected:
  BOOL OnInitDialog() override {
    SetWindowText(title_.c_str());
    return CDialog::OnInitDialog();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP && opensNext) {
      nextUp = true;
      opensNext();
      nextUp = false;
      return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  void OnOK() override {
    endedBehind |= nextUp;
    CDialog::OnOK();
  }
  void OnCancel() override {
    endedBehind |= nextUp;
    CDialog::OnCancel();
  }

 private:
  std::string title_;
};

// Under a window manager, with real X input: a modal window opened from a
// modal dialog of the frame (a dialog with and without a parent, a message
// box asked for the frame, the desktop's file chooser without an owner, a
// property sheet without a parent, and a dialog two levels deep) holds that
// dialog: its OK and close buttons take no click, nor does the frame's push
// button; the modal window takes its input, and then each dialog below it
// takes its OK again.
TEST_P(GtkModal, AModalWindowOpenedFromAModalDialogHoldsIt) {
  const bool twm = GetParam().manager == WindowManager::Twm;
  CWinApp app("Held");
  enum Kind { Dialog, DialogOfOuter, Box, Chooser, Sheet, TwoDeep };
  const Kind kinds[] = {Dialog, DialogOfOuter, Box, Chooser, Sheet, TwoDeep};
  const char* const names[] = {"dialog", "dialog of the outer one", "box of the frame", "file chooser",
                               "sheet",  "dialog two levels deep"};
  for (Kind kind : kinds) {
    SCOPED_TRACE(names[kind]);
    auto* frame = new quilex::testing::HeldFrame(IDR_MAINFRAME, ID_PUSH);
    ASSERT_TRUE(frame->Make(CRect(0, 0, 700, 740), "Held frame"));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Held frame") != nullptr; }));
    auto at = [](POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    const bool desktops = kind == Box || kind == Chooser;
    const char* const innerTitle = desktops ? (kind == Box ? "Inner box" : "Inner chooser") : "Inner question";
    // the chain: the outer dialog of the frame, a middle one (two levels
    // deep), the inner modal window
    ChainDialog outer(frame, "Outer question");
    ChainDialog middle(nullptr, "Middle question");
    std::vector<ChainDialog*> chain = {&outer};
    if (kind == TwoDeep) chain.push_back(&middle);
    INT_PTR innerResult = -2, middleResult = -2;
    auto openInner = [&] {
      switch (kind) {
        case Dialog:
        case TwoDeep: {
          ChainDialog inner(nullptr, innerTitle);
          innerResult = inner.DoModal();
          break;
        }
        case DialogOfOuter: {
          ChainDialog inner(&outer, innerTitle);
          innerResult = inner.DoModal();
          break;
        }
        case Box: innerResult = MessageBox(frame->m_hWnd, "Held?", innerTitle, MB_OK); break;
        case Chooser: {
          char name[512] = "";
          OPENFILENAME ofn{};
          ofn.lStructSize = sizeof ofn;
          ofn.lpstrFile = name;
          ofn.nMaxFile = sizeof name;
          ofn.lpstrTitle = innerTitle;
          innerResult = GetOpenFileName(&ofn) ? IDOK : IDCANCEL;
          break;
        }
        case Sheet: {
          CPropertyPage page(IDD_PAGE);
          CPropertySheet sheet(innerTitle);
          sheet.AddPage(&page);
          innerResult = sheet.DoModal();
          break;
        }
      }
    };
    if (kind == TwoDeep) {
      outer.opensNext = [&] { middleResult = middle.DoModal(); };
      middle.opensNext = openInner;
    } else {
      outer.opensNext = openInner;
    }
    // each dialog of the chain, once shown, goes to its place beside the
    // frame and opens the next one
    std::vector<UserSteps::Step> steps;
    for (size_t i = 0; i < chain.size(); ++i) {
      ChainDialog* d = chain[i];
      steps.push_back({[d, i] { return d->m_hWnd && OnScreenWithTitle(i ? "Middle question" : "Outer question"); },
                       [d, i] {
                         d->SetWindowPos(nullptr, 740, 20 + 170 * (int)i, 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                         d->PostMessage(WM_APP);
                       }});
    }
    // once the inner one shows (in its place, below them): a click on each
    // dialog's OK and close button and on the frame's push button; then the
    // inner one's OK (the desktop's dialog its key once it has the keyboard)
    GtkWindow* shown = nullptr;
    int ticks = 0;
    steps.push_back({[&] { return (shown = OnScreenWithTitle(innerTitle)) != nullptr; },
                     [&] {
                       if (desktops) gtk_window_move(shown, 740, 360);
                       else if (HWND w = FindWindow(nullptr, innerTitle))
                         SetWindowPos(w, nullptr, 740, 360, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                     }});
    steps.push_back({[&] {
                       // every window of the chain where it was put, on the desktop too
                       auto placed = [](HWND w, const char* title) {
                         GtkWindow* g = w ? OnScreenWithTitle(title) : nullptr;
                         return g && Sides(OnDesktop(g)) == Sides(LayerRect(w));
                       };
                       for (size_t i = 0; i < chain.size(); ++i)
                         if (!placed(chain[i]->m_hWnd, i ? "Middle question" : "Outer question")) return false;
                       HWND w = FindWindow(nullptr, innerTitle);
                       return desktops || (w && LayerRect(w).top == 360 && placed(w, innerTitle));
                     },
                     [&] {
                       std::string clicks = "xdotool";
                       for (ChainDialog* d : chain)
                         for (POINT p : {quilex::testing::CentreOf(d->GetDlgItem(IDOK)->m_hWnd),
                                         quilex::testing::WhereHit(d->m_hWnd, HTCLOSE)})
                           clicks += " mousemove " + at(p) + " click 1";
                       clicks += " mousemove " + at(quilex::testing::CentreOf(frame->push.m_hWnd)) + " click 1";
                       if (!desktops) {
                         HWND w = FindWindow(nullptr, innerTitle);
                         clicks += " mousemove " + at(quilex::testing::CentreOf(GetDlgItem(w, IDOK))) + " click 1";
                       }
                       Run(clicks);
                     }});
    // (the pointer on it: under twm the key goes to the window under the pointer)
    if (desktops)
      // (ticks counts every tick, with the keyboard or without: the focus
      // step below asks for it again each 25th, also when the clicks above
      // took it away after this step first saw it)
      steps.push_back({[&] { return ++ticks % 25 == 0 && gtk_window_has_toplevel_focus(shown); },
                       [&] {
                         Run(std::string("xdotool search --name '") + innerTitle + "' mousemove --window %1 20 20");
                         Run(std::string("xdotool key ") + (kind == Box ? "Return" : "Escape"));
                       },
                       UserSteps::kAgain});
    UserSteps user(std::move(steps));
    // the desktop's dialog gets the keyboard from the window manager
    UserSteps focus({{[&] { return shown && desktops && !gtk_window_has_toplevel_focus(shown) && ticks % 25 == 0; },
                      [&] {
                        Run(std::string("xdotool search --name '") + innerTitle +
                            (twm ? "' mousemove --window %1 20 20 windowfocus %1" : "' windowactivate"));
                      },
                      UserSteps::kAgain}});
    // then each dialog below it takes its OK, from the innermost out
    std::vector<std::unique_ptr<UserSteps>> after;
    for (size_t i = chain.size(); i-- > 0;) {
      ChainDialog* d = chain[i];
      after.push_back(std::make_unique<UserSteps>(std::vector<UserSteps::Step>{
          {[d, &innerResult, &middleResult, i, &chain] {
             // the modal window above it has gone
             return d->m_hWnd && (i + 1 < chain.size() ? middleResult != -2 : innerResult != -2) &&
                    IsWindowEnabled(d->m_hWnd);
           },
           [this, d, at] {
             Run("xdotool mousemove " + at(quilex::testing::CentreOf(d->GetDlgItem(IDOK)->m_hWnd)) + " click 1");
           }}}));
    }
    const INT_PTR outerResult = outer.DoModal();
    EXPECT_EQ(innerResult, kind == Chooser ? IDCANCEL : IDOK);
    EXPECT_EQ(outerResult, IDOK);
    if (kind == TwoDeep) {
      EXPECT_EQ(middleResult, IDOK);
    }
    for (ChainDialog* d : chain) EXPECT_FALSE(d->endedBehind) << "a dialog took a click behind the inner modal window";
    // what the frame was sent has arrived by the time a command posted now does
    constexpr UINT kFence = 0xDFFF;
    frame->PostMessage(WM_COMMAND, kFence, 0);
    EXPECT_TRUE(PumpUntil([&] { return frame->Ran(kFence); }));
    EXPECT_FALSE(frame->Ran(ID_PUSH)) << "the frame's push button took a click";
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GtkModal,
                         ::testing::Values(DesktopCase{WindowManager::Twm, false},
                                           DesktopCase{WindowManager::Twm, true},
                                           DesktopCase{WindowManager::Openbox, false},
                                           DesktopCase{WindowManager::Openbox, true}),
                         DesktopCaseName);

// A window with a menu bar: it notes the pop-up menu that opens, and a
// right click opens g_contextMenu (when there is one) at the pointer.
HMENU g_openedPopup = nullptr;
HMENU g_contextMenu = nullptr;
LRESULT CALLBACK MenuFrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITMENUPOPUP && !HIWORD(lp)) g_openedPopup = (HMENU)wp;
  if (msg == WM_CONTEXTMENU && g_contextMenu) {
    TrackPopupMenu(g_contextMenu, TPM_RIGHTBUTTON, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), 0, h, nullptr);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}
const char* MenuFrameClass() { return FaceClass("QuilexMenuFrame", MenuFrameProc); }

// Alt with a letter of another alphabet (a key the desktop's layout gives
// that character) opens the menu whose mnemonic it is, in either case.
TEST_F(GtkBackend, AltWithALetterOfAnotherAlphabetOpensItsMenu) {
  if (!OnPath("setxkbmap")) GTEST_SKIP() << "no setxkbmap to give the keyboard a layout of those letters";
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu(), edit = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 1, "Item");
  AppendMenu(edit, MF_STRING, 2, "Item");
  AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB");  // Файл
  AppendMenu(bar, MF_POPUP, (UINT_PTR)edit, "&\xC3\x84ndern");                     // Ändern
  HWND frame = CreateWindowEx(0, MenuFrameClass(), "Menu frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, bar, nullptr, nullptr);
  ASSERT_TRUE(frame);
  UpdateWindow(frame);
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Menu frame") != nullptr; }));
  struct Case {
    const char* layout;
    const char* keys;  // as xdotool names them
    HMENU opened;
  } cases[] = {{"ru", "alt+Cyrillic_ef", file}, {"ru", "alt+Cyrillic_EF", file}, {"de", "alt+adiaeresis", edit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    g_openedPopup = nullptr;
    ASSERT_EQ(Run(std::string("setxkbmap ") + c.layout), 0);
    // the pointer on the window gives it the keyboard (no window manager)
    UserSteps user({{[] { return gtk_window_has_toplevel_focus(OnScreenWithTitle("Menu frame")) == TRUE; },
                     [&] { Run(std::string("xdotool key ") + c.keys); }},
                    {[] { return g_openedPopup != nullptr; }, [&] { Run("xdotool key Escape Escape"); }}});
    Run("xdotool search --name 'Menu frame' mousemove --window %1 150 120");
    EXPECT_TRUE(PumpUntil([&] { return user.done() == 2 && !FindWindow("#32768", nullptr); }));
    EXPECT_EQ(g_openedPopup, c.opened);
  }
  DestroyWindow(frame);
}

// ---- where menus and bars land on two monitors ----

// A primary monitor of 1024 x 768 and one of 1280 x 1024 right of it, left
// of it or above it, as RandR monitors; the window manager's work areas.
enum class Side { Right, Left, Above };
struct ReachCase {
  WindowManager::Kind manager;
  Side side;
};
std::string ReachCaseName(const ::testing::TestParamInfo<ReachCase>& info) {
  static const char* const sides[] = {"Right", "Left", "Above"};
  return std::string(WindowManager::Program(info.param.manager)) + sides[int(info.param.side)];
}

// A frame with a docking toolbar, as a program's main frame.
class CReachFrame : public CFrameWnd {
 public:
  CToolBar m_wndToolBar;
  int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
      return -1;
    m_wndToolBar.SetWindowText("Reach toolbar");
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReachFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

class GtkReach : public GtkBackend, public ::testing::WithParamInterface<ReachCase> {
 protected:
  void SetUp() override {
    const ReachCase c = GetParam();
    const RECT primary{0, 0, 1024, 768}, second{0, 0, 1280, 1024};
    RECT p = primary, o = second;
    if (c.side == Side::Right) OffsetRect(&o, 1024, 0);
    if (c.side == Side::Left) OffsetRect(&p, 1280, 0);
    if (c.side == Side::Above) OffsetRect(&p, 0, 1024);
    full_.monitors = {{p, p}, {o, o}};
    full_.screen = c.side == Side::Above ? SIZE{1280, 1792} : SIZE{2304, 1024};
    one_ = quilex::testing::WithoutMonitor(full_, 1, true);
    SetUpScreen(quilex::testing::AsScreenLayout(full_));
    if (IsSkipped()) return;
    if (!wm_.Start(display_.Name(), c.manager))
      GTEST_SKIP() << "no window manager " << WindowManager::Program(c.manager);
  }
  // The desktop as the layer has it now (the window manager's work areas).
  static quilex::testing::Desktop Seen() {
    quilex::testing::Desktop d;
    for (POINT at : {POINT{10, 10}, POINT{1500, 10}, POINT{10, 1500}, POINT{1290, 1030}}) {
      HMONITOR m = MonitorFromPoint(at, MONITOR_DEFAULTTONULL);
      MONITORINFO mi{};
      mi.cbSize = sizeof mi;
      if (!m || !GetMonitorInfo(m, &mi)) continue;
      if (std::any_of(d.monitors.begin(), d.monitors.end(),
                      [&](const quilex::user::MonitorArea& a) { return EqualRect(&a.monitor, &mi.rcMonitor); }))
        continue;
      // the primary one first
      d.monitors.insert((mi.dwFlags & MONITORINFOF_PRIMARY) ? d.monitors.begin() : d.monitors.end(),
                        {mi.rcMonitor, mi.rcWork});
    }
    d.screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return d;
  }
  // Whether the layer sees this many monitors (the desktop told it of a change).
  static bool SeesMonitors(size_t n) {
    return PumpUntil([&] { return Seen().monitors.size() == n; });
  }
  // The shown floating frame of the toolbar: within reach, where the
  // desktop shows it too.
  ::testing::AssertionResult LandedWithinReach(CReachFrame* f) {
    if (!f->m_wndToolBar.IsFloating() || !f->m_wndToolBar.IsVisible())
      return ::testing::AssertionFailure() << "the toolbar does not float";
    HWND mini = ::GetAncestor(f->m_wndToolBar.m_hWnd, GA_ROOT);
    RECT layer{}, desktop{};
    const bool agree = PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle("Reach toolbar");
      layer = LayerRect(mini);
      if (w) desktop = OnDesktop(w);
      return w && Sides(desktop) == Sides(layer);
    });
    if (!agree)
      return ::testing::AssertionFailure()
             << "the desktop shows the toolbar at " << desktop.left << "," << desktop.top << "-" << desktop.right << ","
             << desktop.bottom << ", the layer at " << layer.left << "," << layer.top << "-" << layer.right << ","
             << layer.bottom;
    return quilex::testing::CaptionWithinReach(mini, Seen());
  }
  // Whether the desktop shows the top-level window of this title where the
  // layer has it.
  static bool ShownWhereTheLayerHasIt(HWND h, const char* title) {
    return PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle(title);
      return w && Sides(OnDesktop(w)) == Sides(LayerRect(h));
    });
  }
  // Whether a click on the window's close button closes it.
  bool ClosesAtAClickOnItsCloseButton(HWND h) {
    const POINT close = quilex::testing::WhereHit(h, HTCLOSE);
    Run("xdotool mousemove " + std::to_string(close.x) + " " + std::to_string(close.y) + " click 1");
    return PumpUntil([&] { return !IsWindow(h); });
  }
  CReachFrame* MakeFrame() {
    auto* f = new CReachFrame;
    EXPECT_TRUE(f->Create(nullptr, "Reach frame", WS_OVERLAPPEDWINDOW,
                          CRect(full_.monitors[0].monitor.left + 40, full_.monitors[0].monitor.top + 40,
                                full_.monitors[0].monitor.left + 640, full_.monitors[0].monitor.top + 440)));
    f->ShowWindow(SW_SHOW);
    f->RecalcLayout();
    PumpUntil([] { return OnScreenWithTitle("Reach frame") != nullptr; });
    return f;
  }
  quilex::testing::Desktop full_, one_;
  WindowManager wm_;
};

// Menus of a window on the monitor that is not the primary one open there,
// next to their anchor: the bar's drop-down under its item (moved left only
// as far as the work area's edge needs), the context menu at the pointer,
// both whole on that monitor's work area, also with the window at that
// monitor's other edge and reaching past its right edge.
TEST_P(GtkReach, MenusOpenOnTheMonitorOfTheirWindow) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  const quilex::testing::Desktop seen = Seen();
  ASSERT_EQ(seen.monitors.size(), 2u) << "the layer does not see the desktop's monitors";
  const RECT work = seen.monitors[1].work;
  HMENU file = CreatePopupMenu();
  for (const char* item : {"&New", "&Open...", "&Save", "Save &As...", "E&xit"}) AppendMenu(file, MF_STRING, 100, item);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
  g_contextMenu = CreatePopupMenu();
  for (const char* item : {"Copy", "Paste", "Properties"}) AppendMenu(g_contextMenu, MF_STRING, 200, item);
  // the window in either corner of the second monitor's work area (toward
  // the primary monitor and away from it), and reaching past its right edge,
  // its bar's item close to that edge
  const int cx = 360, cy = 200;
  for (POINT corner : {POINT{work.left + 10, work.top + 10}, POINT{work.right - cx - 10, work.bottom - cy - 10},
                       POINT{work.right - 50, work.top + 10}}) {
    SCOPED_TRACE("the window at " + std::to_string(corner.x) + "," + std::to_string(corner.y));
    HWND h = CreateWindowEx(0, MenuFrameClass(), "Menu frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, corner.x, corner.y, cx,
                            cy, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    UpdateWindow(h);
    ASSERT_TRUE(PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle("Menu frame");
      return w && Sides(OnDesktop(w)) == Sides(LayerRect(h));
    }));
    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(h, bar, 0, &item));
    RECT client{};
    GetClientRect(h, &client);
    MapWindowPoints(h, nullptr, (POINT*)&client, 2);
    const bool nearCorner = corner.x != work.right - cx - 10;
    const POINT context{nearCorner ? client.left + 5 : client.right - 5,
                        nearCorner ? client.top + 5 : client.bottom - 5};
    struct Opened {
      const char* what;
      std::string click;
      RECT layer{}, desktop{};
    } opened[] = {
        {"the drop-down", "mousemove " + std::to_string((item.left + item.right) / 2) + " " +
                              std::to_string((item.top + item.bottom) / 2) + " click 1"},
        {"the context menu", "mousemove " + std::to_string(context.x) + " " + std::to_string(context.y) + " click 3"}};
    for (Opened& o : opened) {
      GtkWindow* popup = nullptr;
      auto shown = [&] {
        HWND m = FindWindow("#32768", nullptr);
        if (!m || !IsWindowVisible(m)) return false;
        popup = nullptr;
        GList* tops = gtk_window_list_toplevels();
        for (GList* t = tops; t; t = t->next)
          if (gtk_window_get_window_type(GTK_WINDOW(t->data)) == GTK_WINDOW_POPUP &&
              gtk_widget_get_mapped(GTK_WIDGET(t->data)))
            popup = GTK_WINDOW(t->data);
        g_list_free(tops);
        if (!popup) return false;
        gdk_display_sync(gdk_display_get_default());
        o.layer = LayerRect(m);
        o.desktop = OnDesktop(popup);
        return true;
      };
      UserSteps user({{[] { return true; }, [&] { Run("xdotool " + o.click); }},
                      {shown, [&] { Run("xdotool key Escape Escape"); }}});
      EXPECT_TRUE(PumpUntil([&] { return user.done() == 2 && !FindWindow("#32768", nullptr); })) << o.what;
      SCOPED_TRACE(o.what);
      EXPECT_EQ(Sides(o.desktop), Sides(o.layer)) << "the desktop shows it elsewhere";
      EXPECT_TRUE(o.layer.left >= work.left && o.layer.top >= work.top && o.layer.right <= work.right &&
                  o.layer.bottom <= work.bottom)
          << o.layer.left << "," << o.layer.top << " is not on the work area of its window's monitor";
    }
    // under its item (over it without room), moved left only as far as the
    // work area's right edge needs
    const RECT& drop = opened[0].layer;
    EXPECT_TRUE((drop.top == item.bottom || drop.bottom == item.top) &&
                drop.left == std::max(work.left, std::min(item.left, work.right - (drop.right - drop.left))))
        << "the drop-down at " << drop.left << "," << drop.top << "-" << drop.right << "," << drop.bottom
        << " is not under its item at " << item.left << "," << item.top << "-" << item.right << "," << item.bottom;
    EXPECT_TRUE((opened[1].layer.right == context.x || opened[1].layer.left == context.x) &&
                (opened[1].layer.bottom == context.y || opened[1].layer.top == context.y))
        << "not at the pointer";
    SetMenu(h, nullptr);  // the menu bar serves the next window
    DestroyWindow(h);
  }
  DestroyMenu(bar);
  DestroyMenu(g_contextMenu);
  g_contextMenu = nullptr;
}

// The desktop's own dialogs of a window on the monitor that is not the
// primary one (a monitor the desktop toolkit does not know) open over that
// window on its monitor, as the layer's own dialogs do: a message box and a
// file chooser, with the window toward the primary monitor and away from it.
TEST_P(GtkReach, TheDesktopsDialogsOpenOverTheirWindowOnItsMonitor) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  const quilex::testing::Desktop seen = Seen();
  ASSERT_EQ(seen.monitors.size(), 2u) << "the layer does not see the desktop's monitors";
  const RECT work = seen.monitors[1].work;
  const int cx = 360, cy = 200;
  for (POINT corner : {POINT{work.left + 10, work.top + 10}, POINT{work.right - cx - 10, work.bottom - cy - 10}}) {
    SCOPED_TRACE("the window at " + std::to_string(corner.x) + "," + std::to_string(corner.y));
    HWND h = CreateWindowEx(0, MenuFrameClass(), "Dialog owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, corner.x, corner.y,
                            cx, cy, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    UpdateWindow(h);
    ASSERT_TRUE(PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle("Dialog owner");
      return w && Sides(OnDesktop(w)) == Sides(LayerRect(h));
    }));
    // the user closes the dialog with Escape once it is up, has the keyboard
    // and has stayed where it is for a few of the steps' looks
    auto closed = [this](const char* title, RECT* shown) {
      auto dialog = std::make_shared<GtkWindow*>(nullptr);
      auto still = std::make_shared<int>(0);
      return std::make_unique<UserSteps>(std::vector<UserSteps::Step>{
          {[dialog, title] { return (*dialog = OnScreenWithTitle(title)) != nullptr; },
           [this, title] { Run(std::string("xdotool search --name '") + title + "' mousemove --window %1 20 20"); }},
          {[dialog, shown, still] {
             gdk_display_sync(gdk_display_get_default());
             const RECT now = OnDesktop(*dialog);
             *still = EqualRect(&now, shown) ? *still + 1 : 0;
             *shown = now;
             return gtk_window_has_toplevel_focus(*dialog) && *still >= 3;
           },
           [this] { Run("xdotool key Escape"); }},
      });
    };
    RECT box{}, chooser{};
    auto user = closed("Quilex box", &box);
    MessageBox(h, "Over its window?", "Quilex box", MB_OK);
    EXPECT_EQ(user->done(), 2u);
    char file[512] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = h;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Quilex chooser";
    user = closed("Quilex chooser", &chooser);
    GetOpenFileName(&ofn);
    EXPECT_EQ(user->done(), 2u);
    const RECT owner = LayerRect(h);
    for (const auto& [what, r] :
         {std::pair<const char*, RECT>{"the message box", box}, {"the file chooser", chooser}}) {
      // whole on the work area of the window's monitor, over the window
      RECT common{};
      EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom &&
                  IntersectRect(&common, &r, &owner))
          << what << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
          << " is not over its window on that window's monitor";
    }
    DestroyWindow(h);
  }
}

// A window the user may size that lies across both monitors, larger than
// the primary one, with its caption's buttons on the primary one: when the
// other monitor goes while the program runs it comes within the primary
// one's work area, the desktop shows it there, and a click on its close
// button closes it.  (Only a monitor left of the primary one leaves room
// for such a window.)
TEST_P(GtkReach, AWindowAcrossAMonitorThatGoesComesWithinTheWorkAreaOfItsCaption) {
  if (GetParam().side != Side::Left) GTEST_SKIP() << "no room for a window across the monitors";
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  ASSERT_EQ(Seen().monitors.size(), 2u) << "the layer does not see the desktop's monitors";
  const RECT primary = full_.monitors[0].work;
  const RECT placed{primary.left - 300, primary.top + 100, primary.right - 20, primary.top + 400};
  HWND h = CreateWindowEx(0, MenuFrameClass(), "Across", WS_OVERLAPPEDWINDOW | WS_VISIBLE, placed.left, placed.top,
                          placed.right - placed.left, placed.bottom - placed.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  UpdateWindow(h);
  ASSERT_TRUE(ShownWhereTheLayerHasIt(h, "Across"));
  ASSERT_EQ(Sides(LayerRect(h)), Sides(placed)) << "the window was not left where it was put";
  ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(one_)));
  ASSERT_TRUE(SeesMonitors(1)) << "the layer did not hear that the monitor went";
  EXPECT_TRUE(ShownWhereTheLayerHasIt(h, "Across")) << "the desktop does not show the window where the layer has it";
  EXPECT_TRUE(quilex::testing::NoLargerThanItsWorkArea(h, Seen()));
  EXPECT_TRUE(quilex::testing::CaptionButtonsWithinReach(h, Seen()));
  EXPECT_TRUE(ClosesAtAClickOnItsCloseButton(h)) << "its close button took no click";
  if (IsWindow(h)) DestroyWindow(h);
  ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(full_)));
  ASSERT_TRUE(SeesMonitors(2));
}

// A window on the monitor above whose caption the user dragged past the
// desktop's left edge, its lower part reaching down onto the primary
// monitor: when the monitor above goes while the program runs, the window
// comes with its caption and the caption's buttons onto the primary
// monitor's work area, where its close button takes a click.
TEST_P(GtkReach, AWindowDraggedPastTheDesktopsEdgeComesWithinReachWhenTheMonitorOfItsCaptionGoes) {
  if (GetParam().side != Side::Above) GTEST_SKIP() << "no monitor above";
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  ASSERT_EQ(Seen().monitors.size(), 2u) << "the layer does not see the desktop's monitors";
  const RECT above = full_.monitors[1].monitor, primary = full_.monitors[0].monitor;
  HWND h = CreateWindowEx(0, MenuFrameClass(), "Dragged", WS_OVERLAPPEDWINDOW | WS_VISIBLE, above.left + 100,
                          above.top + 100, 800, primary.top - above.top + 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  UpdateWindow(h);
  ASSERT_TRUE(ShownWhereTheLayerHasIt(h, "Dragged"));
  // the user drags it by its caption 300 pixels to the left
  RECT r = LayerRect(h);
  const int y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2, x = r.left + 300;
  ASSERT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTCAPTION);
  Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mousemove " +
      std::to_string(x - 150) + " " + std::to_string(y) + " mousemove " + std::to_string(x - 300) + " " +
      std::to_string(y) + " mouseup 1");
  ASSERT_TRUE(PumpUntil([&] { return LayerRect(h).left == r.left - 300; }))
      << "the drag left the window at " << LayerRect(h).left;
  ASSERT_TRUE(ShownWhereTheLayerHasIt(h, "Dragged"));
  ASSERT_LT(LayerRect(h).left, above.left) << "the window is not past the desktop's edge";
  ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(one_)));
  ASSERT_TRUE(SeesMonitors(1)) << "the layer did not hear that the monitor went";
  EXPECT_TRUE(ShownWhereTheLayerHasIt(h, "Dragged")) << "the desktop does not show the window where the layer has it";
  EXPECT_TRUE(quilex::testing::CaptionButtonsWithinReach(h, Seen()));
  EXPECT_TRUE(ClosesAtAClickOnItsCloseButton(h)) << "its close button took no click";
  if (IsWindow(h)) DestroyWindow(h);
  ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(full_)));
  ASSERT_TRUE(SeesMonitors(2));
}

// A toolbar floating on the second monitor when that monitor goes while the
// program runs comes onto the monitor there is; one hidden there shows on
// it when the user shows it again; one docked whose floating place was
// there floats on it at a double click.
TEST_P(GtkReach, BarsComeWithinReachWhenTheirMonitorGoesWhileTheProgramRuns) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  ASSERT_EQ(Seen().monitors.size(), 2u) << "the layer does not see the desktop's monitors";
  CWinApp app("Reach");
  CReachFrame* f = MakeFrame();
  const RECT other = full_.monitors[1].monitor;
  const CPoint there(other.right - 200, other.top + 300);
  enum How { Shown, Hidden, Docked };
  for (How how : {Shown, Hidden, Docked}) {
    SCOPED_TRACE(how == Shown ? "shown" : how == Hidden ? "hidden" : "docked");
    f->FloatControlBar(&f->m_wndToolBar, there);
    ASSERT_TRUE(LandedWithinReach(f));
    if (how == Hidden) f->ShowControlBar(&f->m_wndToolBar, FALSE, FALSE);
    if (how == Docked) f->m_wndToolBar.m_pDockContext->ToggleDocking();
    ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(one_)));
    ASSERT_TRUE(SeesMonitors(1)) << "the layer did not hear that the monitor went";
    if (how == Hidden) f->ShowControlBar(&f->m_wndToolBar, TRUE, FALSE);
    if (how == Docked) f->m_wndToolBar.m_pDockContext->ToggleDocking();
    EXPECT_TRUE(LandedWithinReach(f));
    ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(full_)));
    ASSERT_TRUE(SeesMonitors(2));
  }
  f->DestroyWindow();
}

// A toolbar floated on the second monitor, shown or hidden, saved there;
// the monitor goes before the next start: the toolbar comes back onto the
// monitor there is, at once or when the user shows it again.
TEST_P(GtkReach, BarsComeWithinReachWhenTheirMonitorGoesBetweenRestarts) {
  const RECT other = full_.monitors[1].monitor;
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden" : "shown");
    ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(full_)));
    auto program = [&](bool first) {
      return [&, first] {
        if (std::string(quilex::backend::Start().Name()) != "gtk") return 2;
        CWinApp app("Reach");
        app.SetRegistryKey("Quilex Tests");
        CReachFrame* f = MakeFrame();
        int result = 0;
        if (first) {
          f->FloatControlBar(&f->m_wndToolBar, CPoint(other.right - 200, other.top + 300));
          if (!LandedWithinReach(f)) result = 3;
          if (hidden) f->ShowControlBar(&f->m_wndToolBar, FALSE, FALSE);
          f->SaveBarState("Reach");
        } else {
          f->LoadBarState("Reach");
          if (hidden) f->ShowControlBar(&f->m_wndToolBar, TRUE, FALSE);
          const ::testing::AssertionResult landed = LandedWithinReach(f);
          if (!landed) {
            std::fprintf(stderr, "%s\n", landed.message());
            result = 4;
          }
        }
        f->DestroyWindow();
        return result;
      };
    };
    EXPECT_EQ(quilex::testing::RunInChild(program(true), 90000).exit_code, 0);
    ASSERT_TRUE(display_.SetLayout(quilex::testing::AsScreenLayout(one_)));
    EXPECT_EQ(quilex::testing::RunInChild(program(false), 90000).exit_code, 0);
  }
}

// The desktop's file chooser of a window, with no window manager, twm or
// openbox: on a monitor smaller than the chooser (1024 x 768, left of a
// primary one of 1280 x 1024), and with the desktop's larger text (the
// desktop's text one and a half times as large) on a screen of 1600 x 1000.
// And on a monitor of 640 x 480 beside one of 1280 x 1024, with the larger
// text: smaller than the least size the chooser takes.
struct ChooserCase {
  int manager;  // -1: none, else a WindowManager::Kind
  bool largerText;
  bool tooSmall = false;
};
std::string ChooserCaseName(const ::testing::TestParamInfo<ChooserCase>& info) {
  return std::string(info.param.manager < 0 ? "none"
                                            : WindowManager::Program(WindowManager::Kind(info.param.manager))) +
         (info.param.tooSmall     ? "TooSmallMonitor"
          : info.param.largerText ? "LargerText"
                                  : "SmallMonitor");
}

class GtkChooser : public GtkBackend, public ::testing::WithParamInterface<ChooserCase> {
 protected:
  void SetUp() override {
    ScreenLayout layout;
    if (GetParam().largerText) setenv("GDK_DPI_SCALE", "1.5", 1);
    if (GetParam().tooSmall) {
      layout.width = 1920;
      layout.height = 1024;
      layout.monitors = {{640, 0, 1280, 1024}, {0, 0, 640, 480}};
    } else if (GetParam().largerText) {
      layout.width = 1600;
      layout.height = 1000;
    } else {
      layout.width = 2304;
      layout.height = 1024;
      layout.monitors = {{1024, 0, 1280, 1024}, {0, 0, 1024, 768}};
    }
    SetUpScreen(layout);
    layout_ = layout;
    if (IsSkipped()) return;
    if (GetParam().manager >= 0 && !wm_.Start(display_.Name(), WindowManager::Kind(GetParam().manager)))
      GTEST_SKIP() << "no window manager " << WindowManager::Program(WindowManager::Kind(GetParam().manager));
  }
  void TearDown() override {
    unsetenv("GDK_DPI_SCALE");
    GtkBackend::TearDown();
  }
  // The chooser's window at (x, y), 360 x 200, once the desktop shows it there.
  static HWND MakeOwner(int x, int y) {
    HWND h = CreateWindowEx(0, MenuFrameClass(), "Chooser owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 360, 200,
                            nullptr, nullptr, nullptr, nullptr);
    if (!h) return nullptr;
    UpdateWindow(h);
    EXPECT_TRUE(PumpUntil([&] {
      GtkWindow* w = OnScreenWithTitle("Chooser owner");
      return w && Sides(OnDesktop(w)) == Sides(LayerRect(h));
    }));
    return h;
  }
  // File > Open over `h`, titled "Quilex chooser".
  static BOOL OpenChooser(HWND h) {
    char file[512] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = h;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Quilex chooser";
    return GetOpenFileName(&ofn);
  }
  WindowManager wm_;
  ScreenLayout layout_;
};

// The chooser lands whole on the work area of its window's monitor with the
// window manager's frame, no larger than it (the user may size the
// chooser), with its buttons on it.  And there it stands: the desktop's
// answers to the layer's requests come to an end, also where no place makes
// it whole (each request is answered with configure events; were each of
// them to ask again, the chooser would be asked to move for as long as it is
// up).
TEST_P(GtkChooser, TheFileChooserLandsWholeOnTheWorkAreaOfItsWindowsMonitor) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HWND h = MakeOwner(100, 100);
  ASSERT_NE(h, nullptr);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi));
  // far more configure events than the answers to a few requests, far fewer
  // than a chooser asked again at each of them gets
  constexpr int kMostConfigures = 60;
  // once the chooser has stood still for a few of the steps' looks, and no
  // configure event has come for a good many of them (each look is a round
  // trip with the X server), where it is is noted and it is cancelled
  GtkWindow* chooser = nullptr;
  RECT shown{}, last{};
  int still = 0, configures = 0, seen = -1, quiet = 0;
  gulong counting = 0;
  UserSteps user({{[&] {
                     chooser = OnScreenWithTitle("Quilex chooser");
                     if (!chooser) return false;
                     if (!counting)
                       counting = g_signal_connect(chooser, "configure-event",
                                                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer n) {
                                                     ++*static_cast<int*>(n);
                                                     return gboolean(FALSE);
                                                   }),
                                                   &configures);
                     quiet = configures == seen ? quiet + 1 : 0;
                     seen = configures;
                     // with the window manager's frame
                     GdkRectangle f{};
                     gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(chooser)), &f);
                     const RECT now{f.x, f.y, f.x + f.width, f.y + f.height};
                     still = EqualRect(&now, &last) ? still + 1 : 0;
                     last = now;
                     return (still >= 5 && quiet >= 25) || configures > kMostConfigures;
                   },
                   [&] {
                     shown = last;
                     g_signal_handler_disconnect(chooser, counting);
                     gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
                   }}});
  EXPECT_FALSE(OpenChooser(h));
  ASSERT_EQ(user.done(), 1u);
  EXPECT_LE(configures, kMostConfigures) << "the chooser at " << shown.left << "," << shown.top << "-" << shown.right
                                         << "," << shown.bottom << " was asked to move again and again";
  if (!GetParam().tooSmall) {
    EXPECT_TRUE(quilex::testing::WholeOn(shown, mi.rcWork)) << "the chooser is not whole on its window's monitor";
  } else {
    // its top left corner on the work area, and whole across where it fits
    const RECT& work = mi.rcWork;
    EXPECT_TRUE(shown.left >= work.left && shown.top >= work.top)
        << "the chooser at " << shown.left << "," << shown.top << " past its monitor's top left corner";
    if (shown.right - shown.left <= work.right - work.left) EXPECT_LE(shown.right, work.right);
    if (shown.bottom - shown.top <= work.bottom - work.top) EXPECT_LE(shown.bottom, work.bottom);
  }
  DestroyWindow(h);
}

// A chooser takes another size of its own after it is shown (GTK gives it
// the size it was left at last time): it lands again over its window, whole
// on that window's monitor, however its window manager's answers come.
// Once the user has moved it, it stays where the user put it, also when it
// takes another size then.
TEST_P(GtkChooser, AChooserTakingAnotherSizeLandsAgainUnlessTheUserMovedIt) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  if (GetParam().tooSmall) GTEST_SKIP() << "no size of the chooser is whole on that monitor";
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST), &mi));
  // toward the bottom right of the work area: a small chooser at its top
  // left corner lies beside the window, not over it
  const RECT work = mi.rcWork;
  HWND h = MakeOwner(work.right - 420, work.bottom - 260);
  ASSERT_NE(h, nullptr);
  const RECT owner = LayerRect(h);
  GtkWindow* chooser = nullptr;
  // the chooser with the window manager's frame, once it has stood still
  // for a few of the steps' looks in a size other than `before`
  RECT last{};
  SIZE size{}, before{-1, -1};
  int still = 0;
  auto standsStill = [&] {
    chooser = OnScreenWithTitle("Quilex chooser");
    if (!chooser) return false;
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(chooser));
    GdkRectangle f{};
    gdk_window_get_frame_extents(g, &f);
    const RECT now{f.x, f.y, f.x + f.width, f.y + f.height};
    still = EqualRect(&now, &last) ? still + 1 : 0;
    last = now;
    size = SIZE{gdk_window_get_width(g), gdk_window_get_height(g)};
    return still >= 5 && (size.cx != before.cx || size.cy != before.cy);
  };
  // the chooser takes another size: its least one, then a little larger
  auto takesAnotherSize = [&](int more) {
    before = size;
    GtkRequisition least{};
    gtk_widget_get_preferred_size(GTK_WIDGET(chooser), &least, nullptr);
    gtk_window_resize(chooser, least.width + more, least.height + more);
  };
  RECT resized{}, moved{}, movedResized{};
  UserSteps user({{standsStill, [&] { takesAnotherSize(0); }},
                  {standsStill,
                   [&] {
                     resized = last;
                     before = size;
                     // the user drags it to the work area's top left corner
                     const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(chooser)));
                     Run("xdotool windowmove " + std::to_string(xid) + " " + std::to_string(work.left + 30) + " " +
                         std::to_string(work.top + 30));
                   }},
                  {[&] {
                     before = SIZE{-1, -1};
                     return standsStill() && last.left != resized.left;
                   },
                   [&] {
                     moved = last;
                     takesAnotherSize(40);
                   }},
                  {standsStill, [&] {
                     movedResized = last;
                     gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
                   }}});
  EXPECT_FALSE(OpenChooser(h));
  ASSERT_EQ(user.done(), 4u);
  auto text = [](const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  };
  RECT common{};
  EXPECT_TRUE(quilex::testing::WholeOn(resized, work) && IntersectRect(&common, &resized, &owner))
      << "the chooser in its other size at " << text(resized) << " is not over its window " << text(owner)
      << " on the work area " << text(work);
  EXPECT_TRUE(moved.left == movedResized.left && moved.top == movedResized.top)
      << "the chooser the user moved to " << text(moved) << " went to " << text(movedResized);
  DestroyWindow(h);
}

// The user sizes the chooser by its frame's bottom-right corner (openbox
// sizes a window by its frame's corners; twm only from its title bar, and
// without a window manager no one sizes it), a little and then past the
// work area's edge onto the monitor beside: while they size it, and after,
// its top-left corner stays where the user has it and it keeps the size
// the user gave it.
TEST_P(GtkChooser, AChooserTheUserSizesByItsCornerStaysInTheUsersHands) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  if (GetParam().manager != WindowManager::Openbox) GTEST_SKIP() << "only openbox sizes a window by its frame's corner";
  HWND h = MakeOwner(100, 100);
  ASSERT_NE(h, nullptr);
  GtkWindow* chooser = nullptr;
  GdkRectangle frame{};
  POINT at{}, start{};
  int still = 0;
  RECT last{};
  // the chooser stands still for a few of the steps' looks
  auto standsStill = [&] {
    chooser = OnScreenWithTitle("Quilex chooser");
    if (!chooser) return false;
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(chooser));
    gdk_window_get_frame_extents(g, &frame);
    int x = 0, y = 0;
    gdk_window_get_origin(g, &x, &y);
    at = POINT{x, y};
    const RECT now{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
    still = EqualRect(&now, &last) ? still + 1 : 0;
    last = now;
    return still >= 8;
  };
  std::vector<POINT> seen;     // the chooser's top-left corner at each step
  std::vector<SIZE> sizes;     // its frame's size then
  std::vector<POINT> corners;  // and its frame's bottom-right corner
  POINT grip{}, to{};
  auto pointer = [&](int dx, int dy) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    to = POINT{std::clamp<LONG>(grip.x + dx, 0, cx - 1), std::clamp<LONG>(grip.y + dy, 0, cy - 1)};
    Run("xdotool mousemove " + std::to_string(to.x) + " " + std::to_string(to.y));
  };
  // the frame's corner has followed the pointer and stands still there, or
  // has stood still for long (each look is a round trip with the X server)
  auto followed = [&] {
    if (!standsStill()) return false;
    const bool there =
        std::abs(frame.x + frame.width - 2 - to.x) <= 4 && std::abs(frame.y + frame.height - 2 - to.y) <= 4;
    return there || still >= 60;
  };
  auto note = [&] {
    seen.push_back(at);
    sizes.push_back(SIZE{frame.width, frame.height});
    corners.push_back(POINT{frame.x + frame.width - 2, frame.y + frame.height - 2});
  };
  SIZE before{};
  // the user takes the corner, sizes the chooser a little smaller, then
  // past the work area's edge (onto the monitor beside, or to the screen's
  // edge) and lets go there at once; each step notes where the chooser
  // stands
  UserSteps user({{standsStill,
                   [&] {
                     start = at;
                     before = SIZE{frame.width, frame.height};
                     grip = POINT{frame.x + frame.width - 2, frame.y + frame.height - 2};
                     pointer(0, 0);
                     Run("xdotool mousedown 1");
                     pointer(-10, -10);
                     pointer(-40, -30);
                   }},
                  {followed,
                   [&] {
                     note();
                     pointer(800, 600);
                     Run("xdotool mouseup 1");
                   }},
                  {followed, [&] {
                     note();
                     gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
                   }}});
  EXPECT_FALSE(OpenChooser(h));
  ASSERT_EQ(user.done(), 3u);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_TRUE(sizes[0].cx != before.cx || sizes[0].cy != before.cy) << "the drag did not size the chooser";
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(seen[i].x == start.x && seen[i].y == start.y)
        << "step " << i << ": the chooser the user sizes went from " << start.x << "," << start.y << " to " << seen[i].x
        << "," << seen[i].y << " (" << sizes[i].cx << " x " << sizes[i].cy << ")";
  // and it keeps the size the user gave it: its frame's corner where they let go
  EXPECT_TRUE(std::abs(corners.back().x - to.x) <= 4 && std::abs(corners.back().y - to.y) <= 4)
      << "let go at " << to.x << "," << to.y << ", the chooser's corner went to " << corners.back().x << ","
      << corners.back().y;
  DestroyWindow(h);
}

// The monitor of the chooser's window goes while the chooser is up: the
// chooser comes onto the monitor there is, whole on its work area.
TEST_P(GtkChooser, AChooserWhoseMonitorGoesComesOntoTheMonitorThereIs) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  if (layout_.monitors.size() < 2) GTEST_SKIP() << "one monitor";
  HWND h = MakeOwner(100, 100);
  ASSERT_NE(h, nullptr);
  ScreenLayout one = layout_;
  one.monitors = {layout_.monitors[0]};
  GtkWindow* chooser = nullptr;
  RECT last{};
  int still = 0;
  auto standsStill = [&](int looks) {
    chooser = OnScreenWithTitle("Quilex chooser");
    if (!chooser) return false;
    GdkRectangle f{};
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(chooser)), &f);
    const RECT now{f.x, f.y, f.x + f.width, f.y + f.height};
    still = EqualRect(&now, &last) ? still + 1 : 0;
    last = now;
    return still >= looks;
  };
  bool changed = false;
  UserSteps user({{[&] { return standsStill(8); }, [&] { changed = display_.SetLayout(one); }},
                  {[&] { return GetSystemMetrics(SM_CMONITORS) == 1 && standsStill(25); },
                   [&] { gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL); }}});
  EXPECT_FALSE(OpenChooser(h));
  ASSERT_EQ(user.done(), 2u);
  ASSERT_TRUE(changed);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfo(
      MonitorFromPoint(POINT{one.monitors[0].x + 10, one.monitors[0].y + 10}, MONITOR_DEFAULTTONULL), &mi));
  EXPECT_TRUE(quilex::testing::WholeOn(last, mi.rcWork))
      << "the chooser stays at " << last.left << "," << last.top << "-" << last.right << "," << last.bottom
      << ", its monitor gone";
  DestroyWindow(h);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, GtkChooser,
                         ::testing::Values(ChooserCase{-1, false}, ChooserCase{WindowManager::Twm, false},
                                           ChooserCase{WindowManager::Openbox, false}, ChooserCase{-1, true},
                                           ChooserCase{WindowManager::Twm, true},
                                           ChooserCase{WindowManager::Openbox, true}, ChooserCase{-1, true, true},
                                           ChooserCase{WindowManager::Twm, true, true},
                                           ChooserCase{WindowManager::Openbox, true, true}),
                         ChooserCaseName);

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, GtkReach,
    ::testing::Values(ReachCase{WindowManager::Twm, Side::Right}, ReachCase{WindowManager::Twm, Side::Left},
                      ReachCase{WindowManager::Twm, Side::Above}, ReachCase{WindowManager::Openbox, Side::Right},
                      ReachCase{WindowManager::Openbox, Side::Left}, ReachCase{WindowManager::Openbox, Side::Above}),
    ReachCaseName);

}  // namespace

// ---- the keys of the desktop's layouts ----

// Keys sent as the keyboard's own (the X test extension), by key code.
class Keyboard {
 public:
  explicit Keyboard(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}
  ~Keyboard() {
    if (x_) XCloseDisplay(x_);
  }
  bool ok() const { return x_ != nullptr; }
  KeyCode Of(KeySym sym) const { return XKeysymToKeycode(x_, sym); }
  // the key pressed with `held` held, then everything released
  void Press(KeyCode key, const std::vector<KeyCode>& held) {
    for (KeyCode k : held) XTestFakeKeyEvent(x_, k, True, CurrentTime);
    XTestFakeKeyEvent(x_, key, True, CurrentTime);
    XTestFakeKeyEvent(x_, key, False, CurrentTime);
    for (auto k = held.rbegin(); k != held.rend(); ++k) XTestFakeKeyEvent(x_, *k, False, CurrentTime);
    XSync(x_, False);
  }
  void Down(KeyCode key, bool down) {
    XTestFakeKeyEvent(x_, key, down, CurrentTime);
    XSync(x_, False);
  }
  // gives the keyboard to a window of the desktop (as a window manager would)
  void Focus(GtkWindow* w) {
    XSetInputFocus(x_, gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(w))), RevertToParent, CurrentTime);
    XSync(x_, False);
  }

 private:
  Display* x_;
};

// The reference: a GTK entry in a window with accelerators Ctrl+A to Ctrl+Z
// and Alt+A to Alt+Z, as the desktop's own programs have them.
std::string g_refCommand;
int g_refSentinels = 0;
gboolean OnRefAccelerator(GtkAccelGroup*, GObject*, guint keyval, GdkModifierType mods, gpointer) {
  g_refCommand = std::string((mods & GDK_CONTROL_MASK) ? "Ctrl+" : "Alt+") + (char)gdk_keyval_to_upper(keyval);
  return TRUE;
}
gboolean OnRefRelease(GtkWidget*, GdkEventKey* e, gpointer) {
  if (e->keyval == GDK_KEY_F12) ++g_refSentinels;
  return FALSE;
}

// The layer: an edit field in a frame with the same accelerators.
std::string g_layerCommand;
int g_layerSentinels = 0;
LRESULT CALLBACK KeyFrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && lp == 0 && LOWORD(wp) >= 1000) {
    const int id = LOWORD(wp);
    g_layerCommand = std::string(id >= 2000 ? "Alt+" : "Ctrl+") + (char)('A' + id % 1000);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

HACCEL LetterAccelerators() {
  std::vector<ACCEL> table;
  for (WORD i = 0; i < 26; ++i) {
    table.push_back(ACCEL{FVIRTKEY | FCONTROL, (WORD)('A' + i), (WORD)(1000 + i)});
    table.push_back(ACCEL{FVIRTKEY | FALT, (WORD)('A' + i), (WORD)(2000 + i)});
  }
  return CreateAcceleratorTable(table.data(), (int)table.size());
}

// Runs the layer's messages through its accelerators, and GTK's events,
// until `done` holds (a bound that only ends a hang).
bool PumpKeysUntil(HWND frame, HACCEL accelerators, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if ((m.message == WM_KEYUP || m.message == WM_SYSKEYUP) && m.wParam == VK_F12) ++g_layerSentinels;
      if (TranslateAccelerator(frame, accelerators, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (done()) return true;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

struct LayoutCase {
  const char* name;
  const char* setxkbmap;
  guint keycode, keyval;  // what GTK's keymap has once the layout is on
};
std::string LayoutCaseName(const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; }
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.setxkbmap; }

class GtkKeys : public GtkBackend, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  void SetUp() override {
    GtkBackend::SetUp();
    if (IsSkipped()) return;
    if (!OnPath("setxkbmap")) GTEST_SKIP() << "no setxkbmap to give the keyboard its layout";
    // the desktop's plain input method for the reference and the layer alike
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  }
  void TearDown() override {
    unsetenv("GTK_IM_MODULE");
    GtkBackend::TearDown();
  }
  // The keyboard given the case's layout, the backend started, and GTK's
  // keymap showing the layout.
  void StartWithTheLayout() {
    const LayoutCase& layout = GetParam();
    ASSERT_EQ(Run(std::string("setxkbmap ") + layout.setxkbmap), 0);
    ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
    quilex::controls::RegisterClasses();
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    ASSERT_TRUE(PumpUntil([&] {
      guint kv = 0;
      return gdk_keymap_translate_keyboard_state(keymap, layout.keycode, (GdkModifierType)0, 0, &kv, nullptr, nullptr,
                                                 nullptr) &&
             kv == layout.keyval;
    })) << "GTK never saw the layout";
  }
};

// Every key of the main block, alone, with Shift, with AltGr and with both,
// typed into the layer's edit field gives what GTK's entry gets from it; every
// letter key with Ctrl and with Alt runs the command GTK's accelerators run
// (in a Cyrillic layout the command of the Latin letter on the key).
TEST_P(GtkKeys, EveryKeyMeansWhatItMeansToTheDesktop) {
  const LayoutCase& layout = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWithTheLayout());
  Keyboard keys(display_.Name());
  ASSERT_TRUE(keys.ok());

  GtkWidget* ref = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ref), "Key reference");
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(ref), entry);
  GtkAccelGroup* group = gtk_accel_group_new();
  for (guint i = 0; i < 26; ++i)
    for (GdkModifierType mod : {GDK_CONTROL_MASK, GDK_MOD1_MASK})
      gtk_accel_group_connect(group, GDK_KEY_a + i, mod, (GtkAccelFlags)0,
                              g_cclosure_new(G_CALLBACK(OnRefAccelerator), nullptr, nullptr));
  gtk_window_add_accel_group(GTK_WINDOW(ref), group);
  g_signal_connect(ref, "key-release-event", G_CALLBACK(OnRefRelease), nullptr);
  gtk_window_move(GTK_WINDOW(ref), 520, 100);
  gtk_widget_show_all(ref);

  HWND frame = CreateWindowEx(0, FaceClass("GtkKeyFrame", KeyFrameProc), "Key layer", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              60, 100, 400, 160, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 340, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  ASSERT_TRUE(edit);
  HACCEL accelerators = LetterAccelerators();
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Key layer") && OnScreenWithTitle("Key reference"); }));

  const KeyCode shift = keys.Of(XK_Shift_L), control = keys.Of(XK_Control_L), alt = keys.Of(XK_Alt_L),
                altGr = keys.Of(XK_ISO_Level3_Shift), f12 = keys.Of(XK_F12);
  ASSERT_TRUE(shift && control && alt && f12);
  std::vector<KeyCode> all, letters;
  for (KeyCode k = 10; k <= 61; ++k)
    if (k != 22 && k != 23 && k != 36 && k != 37 && k != 50)
      all.push_back(k);  // not BackSpace, Tab, Return, Ctrl, Shift
  all.push_back(94);     // the key beside the left Shift
  for (KeyCode k : all)
    if ((k >= 24 && k <= 33) || (k >= 38 && k <= 46) || (k >= 52 && k <= 58)) letters.push_back(k);
  struct Held {
    const char* name;
    std::vector<KeyCode> keys;
    bool command;  // what counts is the command it runs
  };
  std::vector<Held> helds = {
      {"", {}, false}, {"Shift+", {shift}, false}, {"Ctrl+", {control}, true}, {"Alt+", {alt}, true}};
  if (altGr) {
    helds.push_back({"AltGr+", {altGr}, false});
    helds.push_back({"AltGr+Shift+", {altGr, shift}, false});
  }
  // what each key does in the reference, then in the layer
  auto outcome = [](const std::string& text, const std::string& command) { return text + "|" + command; };
  std::map<std::string, std::string> expected, seen;
  keys.Focus(GTK_WINDOW(ref));
  ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(ref)); }));
  for (const Held& held : helds)
    for (KeyCode k : held.command ? letters : all) {
      gtk_entry_set_text(GTK_ENTRY(entry), "");
      g_refCommand.clear();
      const int sentinels = g_refSentinels;
      keys.Press(k, held.keys);
      keys.Press(f12, {});
      ASSERT_TRUE(PumpKeysUntil(frame, accelerators, [&] { return g_refSentinels > sentinels; }));
      expected[held.name + std::to_string(k)] = outcome(gtk_entry_get_text(GTK_ENTRY(entry)), g_refCommand);
    }
  keys.Focus(OnScreenWithTitle("Key layer"));
  ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(OnScreenWithTitle("Key layer")); }));
  SetFocus(edit);
  for (const Held& held : helds)
    for (KeyCode k : held.command ? letters : all) {
      SetWindowText(edit, "");
      g_layerCommand.clear();
      const int sentinels = g_layerSentinels;
      keys.Press(k, held.keys);
      keys.Press(f12, {});
      ASSERT_TRUE(PumpKeysUntil(frame, accelerators, [&] { return g_layerSentinels > sentinels; }));
      char text[64] = "";
      GetWindowText(edit, text, sizeof text);
      seen[held.name + std::to_string(k)] = outcome(text, g_layerCommand);
    }
  int differ = 0;
  for (const auto& [key, want] : expected)
    if (seen[key] != want && ++differ <= 20)
      ADD_FAILURE() << layout.name << " key " << key << ": GTK " << want << ", the layer " << seen[key];
  EXPECT_EQ(differ, 0);
  int typed = 0;
  for (const auto& [key, want] : expected) typed += want != "|";
  EXPECT_GT(typed, (int)all.size()) << "the keys typed nothing: no test";
  EXPECT_GE(std::count_if(expected.begin(), expected.end(), [](const auto& e) { return e.second.back() != '|'; }),
            (long)letters.size())
      << "the reference's accelerators ran no command: no test";
  DestroyAcceleratorTable(accelerators);
  DestroyWindow(frame);
  gtk_widget_destroy(ref);
  Run("setxkbmap us");
}

// A frame whose Ctrl+O, Ctrl+S and Ctrl+P open the desktop's Open, Save As
// and Print dialogs and whose close asks "Save changes?"; its other
// Ctrl+letter and Alt+letter commands are noted.
LRESULT CALLBACK DialogKeysProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && lp == 0 && (LOWORD(wp) == 'O' || LOWORD(wp) == 'S')) {
    char file[512] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = h;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    LOWORD(wp) == 'O' ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    return 0;
  }
  if (msg == WM_COMMAND && lp == 0 && LOWORD(wp) == 'P') {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = h;
    PrintDlg(&pd);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    return 0;
  }
  if (msg == WM_CLOSE) {
    MessageBox(h, "Save changes?", "Key box", MB_YESNOCANCEL | MB_ICONQUESTION);
    return 0;
  }
  return KeyFrameProc(h, msg, wp, lp);
}

// The desktop's dialog of this process on the screen, or null.
GtkWindow* DesktopDialogOnScreen() {
  GtkWindow* found = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next)
    if (GTK_IS_DIALOG(t->data) && gtk_widget_get_mapped(GTK_WIDGET(t->data))) found = GTK_WINDOW(t->data);
  g_list_free(tops);
  return found;
}

// Keys typed after the keyboard was elsewhere are what the user types: a
// Control or Alt released while another window had the keyboard (Alt+Tab,
// the desktop's Open, Save As and Print dialogs opened by their Ctrl key and
// cancelled, the close question opened by Alt+F4 and cancelled) is not held
// on, so "ax" and "h" are typed, not run as Ctrl+A, Ctrl+X or Alt+H.
TEST_F(GtkBackend, KeysTypedAfterTheKeyboardComesBackAreTyped) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  quilex::controls::RegisterClasses();
  Keyboard keys(display_.Name());
  ASSERT_TRUE(keys.ok());
  const KeyCode control = keys.Of(XK_Control_L), alt = keys.Of(XK_Alt_L), f12 = keys.Of(XK_F12);
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // another program's window
  gtk_window_set_title(GTK_WINDOW(other), "Another program");
  gtk_window_move(GTK_WINDOW(other), 600, 100);
  gtk_widget_show_all(other);
  HWND frame = CreateWindowEx(0, FaceClass("GtkDialogKeys", DialogKeysProc), "Key frame",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 100, 400, 160, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 340, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  ASSERT_TRUE(edit);
  std::vector<ACCEL> table;
  for (WORD i = 0; i < 26; ++i) {
    const WORD letter = (WORD)('A' + i);
    const bool dialog = letter == 'O' || letter == 'S' || letter == 'P';
    table.push_back(ACCEL{FVIRTKEY | FCONTROL, letter, (WORD)(dialog ? letter : 1000 + i)});
    table.push_back(ACCEL{FVIRTKEY | FALT, letter, (WORD)(2000 + i)});
  }
  HACCEL accelerators = CreateAcceleratorTable(table.data(), (int)table.size());
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Key frame") && OnScreenWithTitle("Another program"); }));
  struct Case {
    const char* what;
    KeyCode held, key;  // the chord that opens the dialog (key 0: Alt+Tab)
    const char* typed;  // what is typed after
  } cases[] = {
      {"Alt+Tab", alt, 0, "h"},
      {"Ctrl+O, Escape", control, keys.Of(XK_o), "ax"},
      {"Ctrl+S, Escape", control, keys.Of(XK_s), "ax"},
      {"Ctrl+P, Escape", control, keys.Of(XK_p), "ax"},
      {"Alt+F4, Escape", alt, keys.Of(XK_F4), "h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.Focus(OnScreenWithTitle("Key frame"));
    ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(OnScreenWithTitle("Key frame")); }));
    SetFocus(edit);
    SetWindowText(edit, "ok");
    SendMessage(edit, EM_SETSEL, 2, 2);
    g_layerCommand.clear();
    keys.Down(c.held, true);
    ASSERT_TRUE(
        PumpKeysUntil(frame, accelerators, [&] { return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0; }));
    if (!c.key) {
      // the desktop's window switcher takes the keyboard, and the release with it
      keys.Focus(GTK_WINDOW(other));
      ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(other)); }));
      keys.Down(c.held, false);
    } else {
      // the dialog takes the keyboard, the release, and Escape
      // (the keyboard given to the dialog once the desktop shows it, again
      // until it has it)
      UserSteps user({{[&] {
                         GtkWindow* d = DesktopDialogOnScreen();
                         if (!d || !gtk_widget_get_mapped(GTK_WIDGET(d))) return false;
                         gdk_display_sync(gdk_display_get_default());
                         if (gtk_window_has_toplevel_focus(d)) return true;
                         keys.Focus(d);
                         return false;
                       },
                       [&] {
                         keys.Down(c.held, false);
                         keys.Press(keys.Of(XK_Escape), {});
                       }}});
      keys.Down(c.key, true);
      keys.Down(c.key, false);
      ASSERT_TRUE(PumpKeysUntil(frame, accelerators, [&] { return user.done() == 1 && !DesktopDialogOnScreen(); }));
    }
    keys.Focus(OnScreenWithTitle("Key frame"));
    ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(OnScreenWithTitle("Key frame")); }));
    const int sentinels = g_layerSentinels;
    for (const char* t = c.typed; *t; ++t) keys.Press(keys.Of((KeySym)*t), {});
    keys.Press(f12, {});
    ASSERT_TRUE(PumpKeysUntil(frame, accelerators, [&] { return g_layerSentinels > sentinels; }));
    char text[64] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string("ok") + c.typed);
    EXPECT_EQ(g_layerCommand, "");
    EXPECT_TRUE(IsWindow(frame));
  }
  DestroyAcceleratorTable(accelerators);
  DestroyWindow(frame);
  gtk_widget_destroy(other);
}

// Dead keys and the keys of every layout compose in every kind of text field
// as they do in GTK's entry: an edit field, a combo box's edit and the rich
// edit get what the entry gets from the same keys (a dead key with a letter,
// a dead key with the space bar, a dead key with a key it does not compose
// with).
TEST_P(GtkKeys, DeadKeysAndLayoutKeysTypeTheSameInEveryKindOfField) {
  const LayoutCase& layout = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWithTheLayout());
  Keyboard keys(display_.Name());
  ASSERT_TRUE(keys.ok());
  const KeyCode shift = keys.Of(XK_Shift_L), f12 = keys.Of(XK_F12);
  struct Stroke {
    KeyCode key;
    bool shifted;
  };
  // the keys of the layout's dead keys (by place), each followed by a
  // letter, the space bar and a key it does not compose with
  std::vector<std::vector<Stroke>> sequences;
  const std::string name = layout.name;
  std::vector<Stroke> deads;
  if (name == "de") deads = {{21, false}, {21, true}, {49, false}};
  else if (name == "fr") deads = {{34, false}, {34, true}};
  else if (name == "us_intl") deads = {{48, false}, {48, true}, {49, false}, {15, true}};
  for (const Stroke& d : deads)
    for (KeyCode after : {(KeyCode)26, (KeyCode)38, (KeyCode)65, (KeyCode)29, (KeyCode)45}) {
      sequences.push_back({d, {after, false}});
      sequences.push_back({d, {after, true}});
    }
  // and letters of the layout typed one after another
  sequences.push_back({{38, false}, {26, true}, {31, false}, {48, false}, {51, true}});

  GtkWidget* ref = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ref), "Key reference");
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(ref), entry);
  g_signal_connect(ref, "key-release-event", G_CALLBACK(OnRefRelease), nullptr);
  gtk_window_move(GTK_WINDOW(ref), 520, 100);
  gtk_widget_show_all(ref);
  HWND frame = CreateWindowEx(0, FaceClass("GtkKeyFrame", KeyFrameProc), "Key layer", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              60, 100, 400, 220, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 340, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 20, 60, 340,
                              120, frame, (HMENU)102, nullptr, nullptr);
  HWND rich = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 100, 340,
                             26, frame, (HMENU)103, nullptr, nullptr);
  ASSERT_TRUE(edit && combo && rich);
  HWND comboEdit = GetWindow(combo, GW_CHILD);  // the combo box's edit
  ASSERT_TRUE(comboEdit);
  HACCEL accelerators = LetterAccelerators();
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Key layer") && OnScreenWithTitle("Key reference"); }));

  auto type = [&](const std::vector<Stroke>& seq, int* sentinels, const std::function<bool(int)>& past) {
    const int before = *sentinels;
    for (const Stroke& s : seq) keys.Press(s.key, s.shifted ? std::vector<KeyCode>{shift} : std::vector<KeyCode>{});
    keys.Press(f12, {});
    return PumpKeysUntil(frame, accelerators, [&] { return past(before); });
  };
  std::vector<std::string> expected;
  keys.Focus(GTK_WINDOW(ref));
  ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(ref)); }));
  for (const auto& seq : sequences) {
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    ASSERT_TRUE(type(seq, &g_refSentinels, [](int b) { return g_refSentinels > b; }));
    expected.push_back(gtk_entry_get_text(GTK_ENTRY(entry)));
  }
  keys.Focus(OnScreenWithTitle("Key layer"));
  ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(OnScreenWithTitle("Key layer")); }));
  int differ = 0, composed = 0;
  for (HWND field : {edit, comboEdit, rich}) {
    SetFocus(field);
    for (size_t i = 0; i < sequences.size(); ++i) {
      SetWindowText(field, "");
      g_layerCommand.clear();
      ASSERT_TRUE(type(sequences[i], &g_layerSentinels, [](int b) { return g_layerSentinels > b; }));
      char text[64] = "";
      GetWindowText(field, text, sizeof text);
      composed += expected[i].size() == 2;
      if (expected[i] != text && ++differ <= 20) {
        char cls[32] = "";
        GetClassName(field, cls, sizeof cls);
        std::string seq;
        for (const Stroke& s : sequences[i]) seq += (s.shifted ? "Shift+" : "") + std::to_string(s.key) + " ";
        ADD_FAILURE() << layout.name << " " << cls << " keys " << seq << ": GTK \"" << expected[i] << "\", the layer \""
                      << text << "\"";
      }
    }
  }
  EXPECT_EQ(differ, 0);
  if (!deads.empty()) EXPECT_GT(composed, 0) << "no dead key composed: no test";
  DestroyAcceleratorTable(accelerators);
  DestroyWindow(frame);
  gtk_widget_destroy(ref);
  Run("setxkbmap us");
}

// The darkest pixel the X server shows in a rectangle of the screen (255:
// none darker than white).
int DarkestShown(const std::string& display, RECT r) {
  return quilex::testing::DarkestShown(display, r.left, r.top, r.right, r.bottom);
}

// The input method's composition (the desktop's own: Ctrl+Shift+U and a
// character's number) is drawn at the caret of the field while it is
// composed, nothing is typed until the input method commits, and the commit
// is stored whole.
TEST_F(GtkBackend, TheInputMethodsCompositionIsDrawnAtTheCaret) {
  setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  quilex::controls::RegisterClasses();
  Keyboard keys(display_.Name());
  ASSERT_TRUE(keys.ok());
  HWND frame = CreateWindowEx(0, PlainClass(), "Composing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 100, 400, 200,
                              nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", "ab", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 20, 340, 26,
                             frame, (HMENU)101, nullptr, nullptr);
  HWND combo = CreateWindowEx(0, "ComboBox", "ab", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, 20, 60, 340,
                              120, frame, (HMENU)102, nullptr, nullptr);
  HWND rich = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, "ab", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 110,
                             340, 26, frame, (HMENU)103, nullptr, nullptr);
  ASSERT_TRUE(edit && combo && rich && GetWindow(combo, GW_CHILD));
  ASSERT_TRUE(PumpUntil([] { return OnScreenWithTitle("Composing"); }));
  keys.Focus(OnScreenWithTitle("Composing"));
  ASSERT_TRUE(PumpUntil([&] { return gtk_window_has_toplevel_focus(OnScreenWithTitle("Composing")); }));
  // an edit field, a combo box's edit and the rich edit
  for (HWND field : {edit, GetWindow(combo, GW_CHILD), rich}) {
    char cls[32] = "";
    GetClassName(field, cls, sizeof cls);
    SCOPED_TRACE(cls);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 2, 2);
    POINT caret{};
    ASSERT_TRUE(PumpUntil([&] { return GetCaretPos(&caret) && caret.x > 0; }));
    ClientToScreen(field, &caret);
    // right of the caret: the field's white until the composition is drawn there
    const RECT composed{caret.x + 2, caret.y + 2, caret.x + 24, caret.y + 14};
    ASSERT_TRUE(PumpUntil([&] { return DarkestShown(display_.Name(), composed) > 200; }));
    keys.Press(keys.Of(XK_u), {keys.Of(XK_Control_L), keys.Of(XK_Shift_L)});
    for (KeySym digit : {XK_4, XK_2}) keys.Press(keys.Of(digit), {});
    EXPECT_TRUE(PumpUntil([&] { return DarkestShown(display_.Name(), composed) < 100; }))
        << "no composition drawn at the caret";
    char text[32] = "";
    GetWindowText(field, text, sizeof text);
    EXPECT_STREQ(text, "ab") << "typed before the commit";
    keys.Press(keys.Of(XK_space), {});
    EXPECT_TRUE(PumpUntil([&] {
      GetWindowText(field, text, sizeof text);
      return std::string(text) == "abB";
    })) << text;
    // the composition gone with the commit
    EXPECT_TRUE(PumpUntil([&] {
      RECT after = composed;
      OffsetRect(&after, 12, 0);
      return DarkestShown(display_.Name(), after) > 200;
    })) << "the composition stays drawn after the commit";
  }
  DestroyWindow(frame);
  unsetenv("GTK_IM_MODULE");
}

INSTANTIATE_TEST_SUITE_P(Layouts, GtkKeys,
                         ::testing::Values(LayoutCase{"de", "-layout de", 29, GDK_KEY_z},
                                           LayoutCase{"fr", "-layout fr", 24, GDK_KEY_a},
                                           LayoutCase{"us_intl", "-layout us -variant intl", 48, GDK_KEY_dead_acute},
                                           LayoutCase{"ru_us", "-layout ru,us", 38, GDK_KEY_Cyrillic_ef},
                                           LayoutCase{"tr", "-layout tr", 31, GDK_KEY_idotless}),
                         LayoutCaseName);

// ---- a Wayland desktop ----

// On a Wayland desktop (weston without a screen here) the program runs
// through the desktop's X server, whatever GDK_BACKEND asks: the layer has
// each window where the desktop shows it, also where the desktop's window
// manager puts a window of its own accord (so that the pointer's place is
// the window's under it), and a drop-down list opens under its combo box.
// (The X server of weston 10 takes no synthetic clicks: the places are
// checked instead.)
class GtkWayland : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (!desktop_.Start()) GTEST_SKIP() << "no headless Wayland desktop with its X server (weston, Xwayland)";
    setenv("WAYLAND_DISPLAY", desktop_.WaylandName().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", desktop_.RuntimeDir().c_str(), 1);
    setenv("DISPLAY", desktop_.XName().c_str(), 1);
    setenv("GDK_BACKEND", "wayland", 1);
    unsetenv("QUILEX_BACKEND");
  }
  void TearDown() override {
    unsetenv("GDK_BACKEND");
    unsetenv("WAYLAND_DISPLAY");
    SessionTest::TearDown();
  }
  quilex::testing::WaylandDesktop desktop_;
};

// A press the desktop delivers to a window, as GTK has it (the desktop's
// own input, put into GTK's queue).
void PressOn(GtkWindow* window, POINT screen) {
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(window));
  GdkWindow* g = gtk_widget_get_window(area);
  gint ox = 0, oy = 0;
  gdk_window_get_origin(g, &ox, &oy);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    ev->button.window = GDK_WINDOW(g_object_ref(g));
    ev->button.button = 1;
    ev->button.x_root = screen.x;
    ev->button.y_root = screen.y;
    ev->button.x = screen.x - ox;
    ev->button.y = screen.y - oy;
    ev->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(ev, gdk_seat_get_pointer(seat));
    gdk_event_put(ev);
    gdk_event_free(ev);
  }
}

int g_toolClicks = 0;
LRESULT CALLBACK ToolProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == 200 && HIWORD(wp) == BN_CLICKED) ++g_toolClicks;
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(GtkWayland, WindowsAreWhereTheDesktopShowsThemAndListsOpenUnderTheirBox) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  EXPECT_STREQ(G_OBJECT_TYPE_NAME(gdk_display_get_default()), "GdkX11Display");
  EXPECT_STREQ(std::getenv("GDK_BACKEND"), "wayland") << "kept for the programs this one starts";
  quilex::controls::RegisterClasses();
  HWND frame = CreateWindowEx(0, FaceClass("GtkTestFrame", FrameProc), "Wayland frame", WS_OVERLAPPEDWINDOW, 60, 60,
                              340, 240, nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowEx(0, "Button", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, frame,
                               (HMENU)100, nullptr, nullptr);
  HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 80, 200, 160, frame,
                              (HMENU)101, nullptr, nullptr);
  for (const char* item : {"one", "two", "three"}) SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)item);
  HWND tool = CreateWindowEx(WS_EX_TOOLWINDOW, FaceClass("GtkTestTool", ToolProc), "Wayland tool",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU, 450, 60, 200, 150, frame, nullptr, nullptr, nullptr);
  HWND toolButton = CreateWindowEx(0, "Button", "Tool", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, tool,
                                   (HMENU)200, nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  ShowWindow(tool, SW_SHOWNOACTIVATE);
  auto agrees = [](HWND h, const char* title) {
    GtkWindow* w = OnScreenWithTitle(title);
    return w && LayerRect(h).left == OnDesktop(w).left && LayerRect(h).top == OnDesktop(w).top;
  };
  auto where = [](HWND h, const char* title) {
    GtkWindow* w = OnScreenWithTitle(title);
    const RECT d = w ? OnDesktop(w) : RECT{};
    return std::string(title) + ": the layer " + std::to_string(LayerRect(h).left) + "," +
           std::to_string(LayerRect(h).top) + ", the desktop " + std::to_string(d.left) + "," + std::to_string(d.top);
  };
  EXPECT_TRUE(PumpUntil([&] { return agrees(frame, "Wayland frame") && agrees(tool, "Wayland tool"); }))
      << where(frame, "Wayland frame") << "; " << where(tool, "Wayland tool");
  // the places the program gave stay the ones to keep, wherever the desktop
  // shows the windows of its own accord
  for (auto [h, left] : {std::pair{frame, 60}, {tool, 450}}) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.rcNormalPosition.left, left);
    EXPECT_EQ(wp.rcNormalPosition.top, 60);
  }
  // a press the desktop gives a window reaches that window, also where
  // another window of the program lies at the same place (the X server of
  // weston has them all at one place)
  g_clicks = g_toolClicks = 0;
  for (auto [h, title] : {std::pair{button, "Wayland frame"}, {toolButton, "Wayland tool"}}) {
    RECT r;
    GetWindowRect(h, &r);
    PressOn(OnScreenWithTitle(title), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  EXPECT_TRUE(PumpUntil([&] { return g_clicks == 1 && g_toolClicks == 1; }))
      << g_clicks << " clicks on the frame's button, " << g_toolClicks << " on the tool window's";
  // the combo box's list opens under it, and the desktop shows it there
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    list = FindWindow("ComboLBox", nullptr);
    return list && IsWindowVisible(list);
  }));
  RECT box, dropped;
  GetWindowRect(combo, &box);
  GetWindowRect(GetAncestor(list, GA_ROOT), &dropped);
  EXPECT_EQ(dropped.left, box.left);
  EXPECT_NEAR(dropped.top, box.bottom, 2);
  RECT shown{};
  EXPECT_TRUE(PumpUntil([&] {
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(t->data)) &&
          gtk_window_get_window_type(GTK_WINDOW(t->data)) == GTK_WINDOW_POPUP)
        shown = OnDesktop(GTK_WINDOW(t->data));
    g_list_free(tops);
    return shown.left == dropped.left && shown.top == dropped.top;
  })) << "the list is shown at "
      << shown.left << "," << shown.top;
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  // moved by the program, the window's place is its own again
  SetWindowPos(frame, nullptr, 100, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(frame, &wp));
  EXPECT_EQ(wp.rcNormalPosition.left, LayerRect(frame).left);
  DestroyWindow(tool);
  DestroyWindow(frame);
}

// Maximised and restored by the user (the layer's system menu), a window
// fills the screen and comes back where it was, where the desktop shows it.
TEST_F(GtkWayland, AMaximisedWindowComesBackWhereItWasWhereTheDesktopShowsIt) {
  ASSERT_STREQ(quilex::backend::Start().Name(), "gtk");
  HWND frame = CreateWindowEx(0, PlainClass(), "Maximised frame", WS_OVERLAPPEDWINDOW, 60, 60, 340, 240, nullptr,
                              nullptr, nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  auto agrees = [&] {
    GtkWindow* w = OnScreenWithTitle("Maximised frame");
    const RECT d = w ? OnDesktop(w) : RECT{}, l = LayerRect(frame);
    return w && l.left == d.left && l.top == d.top && l.right == d.right && l.bottom == d.bottom;
  };
  auto where = [&] {
    GtkWindow* w = OnScreenWithTitle("Maximised frame");
    const RECT d = w ? OnDesktop(w) : RECT{}, l = LayerRect(frame);
    std::ostringstream out;
    out << "the layer " << l.left << "," << l.top << "-" << l.right << "," << l.bottom << ", the desktop " << d.left
        << "," << d.top << "-" << d.right << "," << d.bottom;
    return out.str();
  };
  ASSERT_TRUE(PumpUntil(agrees)) << where();
  const RECT normal = LayerRect(frame);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    SendMessage(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(PumpUntil([&] { return agrees() && LayerRect(frame).right - LayerRect(frame).left >= 1000; }))
        << where();
    EXPECT_TRUE(IsZoomed(frame));
    SendMessage(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(PumpUntil([&] { return agrees() && LayerRect(frame).left == normal.left; })) << where();
    EXPECT_EQ(LayerRect(frame).top, normal.top);
    EXPECT_EQ(LayerRect(frame).right - LayerRect(frame).left, normal.right - normal.left);
  }
  DestroyWindow(frame);
}
