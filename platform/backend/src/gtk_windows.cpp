// The desktop backend's windows: each shown top-level window of the layer is
// an undecorated GTK window showing the layer's image of it; GTK's mouse,
// focus and window-manager events go back to the layer.
#include "gtk_internal.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/session.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace quilex::backend::gtk {

DWORD g_thread = 0;
std::map<HWND, Shown> g_shown;  // GTK thread only
int g_fromDesktop = 0;          // >0 while a change from the window manager is applied
double g_scrollCarry = 0;

// ---- density --------------------------------------------------------------------------------

namespace {
// The screen's window scale and text resolution now; true when the scale
// changed.
bool ReadDensity() {
  GdkWindow* root = gdk_get_default_root_window();
  const int scale = std::max(1, root ? gdk_window_get_scale_factor(root) : 1);
  // GtkSettings gives the screen its resolution (Xft.dpi, times GDK_DPI_SCALE)
  gtk_settings_get_default();
  GdkScreen* screen = gdk_screen_get_default();
  const double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
  quilex::SetScreenDpi(dpi > 0 ? (int)std::lround(dpi) : 96);
  const bool changed = scale != quilex::paint::WindowScale();
  quilex::paint::SetWindowScale(scale);
  return changed;
}

void DensityChanged() {
  if (!ReadDensity()) return;
  // every window is drawn again at the new density
  for (auto& [h, shown] : g_shown)
    if (IsWindow(h)) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
}  // namespace

void FollowDensity() {
  ReadDensity();
  auto changed = +[](GObject*, GParamSpec*, gpointer) { DensityChanged(); };
  if (GtkSettings* settings = gtk_settings_get_default())
    g_signal_connect(settings, "notify::gtk-xft-dpi", G_CALLBACK(changed), nullptr);
  if (GdkScreen* screen = gdk_screen_get_default())
    g_signal_connect(screen, "notify::resolution", G_CALLBACK(changed), nullptr);
}

// ---- windows ------------------------------------------------------------------------------

HWND HwndOf(gpointer data) { return (HWND)data; }

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  HWND h = HwndOf(data);
  if (!IsWindow(h)) return TRUE;
  if (cairo_surface_t* s = quilex::paint::WindowSurface(h)) {
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
  }
  DrawComposition(cr, h);
  return TRUE;
}

int ButtonIndex(guint b) { return b == 3 ? 1 : b == 2 ? 2 : 0; }

gboolean OnButton(GtkWidget* area, GdkEventButton* e, gpointer data) {
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) return TRUE;  // the layer counts clicks
  if (e->button > 3) return TRUE;
  const bool down = e->type == GDK_BUTTON_PRESS;
  FollowModifiers(e->state);
  if (down && !gtk_widget_has_focus(area)) gtk_widget_grab_focus(area);
  input::Mouse(down ? 1 : 2, POINT{(LONG)std::lround(e->x_root), (LONG)std::lround(e->y_root)}, ButtonIndex(e->button),
               HwndOf(data));
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  FollowModifiers(e->state);
  input::Mouse(0, POINT{(LONG)std::lround(e->x_root), (LONG)std::lround(e->y_root)}, 0, HwndOf(data));
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer) {
  FollowModifiers(e->state);
  POINT pt{(LONG)std::lround(e->x_root), (LONG)std::lround(e->y_root)};
  double notches = 0;
  switch (e->direction) {
    case GDK_SCROLL_UP: notches = 1; break;
    case GDK_SCROLL_DOWN: notches = -1; break;
    case GDK_SCROLL_SMOOTH: notches = -e->delta_y; break;
    default: return TRUE;
  }
  // smooth scrolling is summed into whole wheel deltas
  g_scrollCarry += notches * WHEEL_DELTA;
  int delta = (int)g_scrollCarry;
  if (delta == 0) return TRUE;
  g_scrollCarry -= delta;
  input::Wheel(pt, delta);
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  // The desktop's close (its close button, Alt+F4) is the user's: a window
  // that takes no input (a modal window of it is up) is not closed by it.
  HWND h = HwndOf(data);
  if (quilex::user::TakesInput(h)) PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;  // the layer decides
}

void Place(Shown& s, HWND h);

// The layer follows the window's place and size as the desktop has them.
void FollowDesktop(GtkWidget* widget, HWND h) {
  auto it = g_shown.find(h);
  if (it == g_shown.end() || IsIconic(h)) return;
  RECT r;
  GdkWindow* g = gtk_widget_get_window(widget);
  if (!g || !GetWindowRect(h, &r)) return;
  // The event may tell of an earlier state (a window manager answers the
  // requests one by one, a move before the size) or give the place within
  // the window manager's frame: the layer follows the window's place and
  // size as the X server has them now, so that after the last event it
  // agrees with the desktop.
  gint x = 0, y = 0, cx = 0, cy = 0;
  gdk_window_get_origin(g, &x, &y);
  gdk_window_get_geometry(g, nullptr, nullptr, &cx, &cy);
  // the window manager placed or sized the window: the layer follows
  if (x != r.left || y != r.top || cx != r.right - r.left || cy != r.bottom - r.top) {
    const RECT asked = r;
    ++g_fromDesktop;
    SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    --g_fromDesktop;
    // A Wayland desktop's X window manager places each window where it
    // likes as it shows it: the place the window was given stays the one to
    // keep (a program saves it), until the window is moved.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool ownAccord = !it->second.placed && wayland && *wayland;
    quilex::user::KeepPlaceToSave(h, ownAccord ? &asked : nullptr);
    // the window itself may have gone elsewhere meanwhile (a floating frame
    // placed out of reach comes back within it): the desktop follows
    if (GetWindowRect(h, &r) && (x != r.left || y != r.top || cx != r.right - r.left || cy != r.bottom - r.top))
      Place(it->second, h);
    else it->second.rect = r;
  }
}

gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  FollowDesktop(widget, HwndOf(data));
  return FALSE;
}

// A window manager may place a window as it maps it, in a frame of its own,
// without telling the window (XWayland's under weston): the layer asks where
// the window is once it shows and whenever it gets the keyboard.
gboolean OnMap(GtkWidget* widget, GdkEvent*, gpointer data) {
  HWND h = HwndOf(data);
  FollowDesktop(widget, h);
  auto it = g_shown.find(h);
  if (it != g_shown.end()) it->second.placed = true;
  return FALSE;
}

gboolean OnFocusIn(GtkWidget* widget, GdkEventFocus*, gpointer data) {
  HWND h = HwndOf(data);
  FollowKeyboard();
  FollowDesktop(widget, h);
  if (g_im) {
    gtk_im_context_set_client_window(g_im, gtk_widget_get_window(widget));
    gtk_im_context_focus_in(g_im);
  }
  auto it = g_shown.find(h);
  if (IsWindow(h) && IsIconic(h)) {
    // the desktop brought it back; not the focus it gave before the window
    // went, when the desktop has not minimised it yet
    if (it == g_shown.end() || it->second.asked != Shown::Asked::Iconify) quilex::user::ActivateFromDesktop(h);
  } else if (IsWindow(h) && IsWindowEnabled(h) && GetActiveWindow() != h && !(GetWindowLong(h, GWL_STYLE) & WS_POPUP))
    SetActiveWindow(h);
  return FALSE;
}

// The keyboard goes to another window: what is released there is not seen.
gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer) {
  FollowKeyboard();
  if (g_im) gtk_im_context_focus_out(g_im);
  return FALSE;
}

// The desktop minimised the window (its own button, a task bar) or brought
// it back: the layer follows.
gboolean OnWindowState(GtkWidget*, GdkEventWindowState* e, gpointer data) {
  HWND h = HwndOf(data);
  auto it = g_shown.find(h);
  if (!(e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) || !IsWindow(h) || it == g_shown.end()) return FALSE;
  const bool iconified = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  // The desktop's late answer to an earlier request of the layer (a
  // minimise the layer has undone since, or the other way round) is no
  // change of the user's: the layer waits for the answer to its last one.
  using Asked = Shown::Asked;
  Asked& asked = it->second.asked;
  if ((iconified && asked == Asked::Deiconify) || (!iconified && asked == Asked::Iconify)) return FALSE;
  asked = Asked::Nothing;

  if (iconified && !IsIconic(h)) PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (!iconified && IsIconic(h)) quilex::user::ActivateFromDesktop(h);
  return FALSE;
}

BOOL CALLBACK FindCaptioned(HWND c, LPARAM found) {
  if ((GetWindowLong(c, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// Menus, drop-down lists and tips: popups the desktop neither decorates nor
// stacks.  A popup the user sizes or that holds a framed window (a floating
// document or bar frame drawing its own caption) is a window of the desktop,
// stacked with the program's dialogs.
bool IsPopupKind(HWND h) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  if (!(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION) return false;
  if (style & (WS_THICKFRAME | WS_SYSMENU)) return false;
  bool framed = false;
  EnumChildWindows(h, FindCaptioned, reinterpret_cast<LPARAM>(&framed));
  return !framed;
}

BOOL CALLBACK FindCaptionText(HWND c, LPARAM out) {
  if ((GetWindowLong(c, GWL_STYLE) & (WS_CAPTION | WS_VISIBLE)) != (WS_CAPTION | WS_VISIBLE)) return TRUE;
  char text[256] = "";
  GetWindowText(c, text, sizeof text);
  *reinterpret_cast<std::string*>(out) = text;
  return FALSE;
}

// The title the desktop shows: the window's text, or for a window without a
// caption of its own that holds a framed window (a floating document frame),
// that frame's caption, which is what the user reads on it.
std::string DesktopTitle(HWND h) {
  char text[256] = "";
  GetWindowText(h, text, sizeof text);
  if ((GetWindowLong(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) return text;
  std::string inner;
  bool found = false;
  EnumChildWindows(h, FindCaptioned, reinterpret_cast<LPARAM>(&found));
  if (!found) return text;
  EnumChildWindows(h, FindCaptionText, reinterpret_cast<LPARAM>(&inner));
  return inner.empty() ? std::string(text) : inner;
}

void SetTitle(Shown& s, HWND h) {
  const std::string title = Displayable(DesktopTitle(h));
  const gchar* now = gtk_window_get_title(GTK_WINDOW(s.window));
  if (!now || title != now) gtk_window_set_title(GTK_WINDOW(s.window), title.c_str());
}

void Place(Shown& s, HWND h) {
  RECT r;
  if (!GetWindowRect(h, &r)) return;
  const int cx = std::max<LONG>(1, r.right - r.left), cy = std::max<LONG>(1, r.bottom - r.top);
  // The window's size, not its least one: the desktop may size it down
  // again.  A shown window moves and sizes in one request of its own:
  // through GTK it would move at once and size at GTK's next layout, and the
  // window manager would answer the move with the old size first.
  GdkWindow* g = gtk_widget_get_window(s.window);
  if (g && gtk_widget_get_mapped(s.window)) {
    gdk_window_move_resize(g, r.left, r.top, cx, cy);
  } else {
    gtk_window_resize(GTK_WINDOW(s.window), cx, cy);
    gtk_window_move(GTK_WINDOW(s.window), r.left, r.top);
  }
  s.rect = r;
}

Shown& Make(HWND h) {
  auto it = g_shown.find(h);
  if (it != g_shown.end()) return it->second;
  Shown s;
  const bool popup = IsPopupKind(h);
  s.window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(s.window), FALSE);
  // The layer's rectangle is the window's own, without a frame (the layer
  // follows where the window itself is): it is placed by its own top-left
  // corner, so that a window manager that frames it anyway (twm) puts its
  // frame around that place, and a restore adds no frame.  The place is the
  // program's, not one the window manager picks or asks the user for.
  gtk_window_set_gravity(GTK_WINDOW(s.window), GDK_GRAVITY_STATIC);
  if (!popup) {
    GdkGeometry none{};
    gtk_window_set_geometry_hints(GTK_WINDOW(s.window), nullptr, &none, GDK_HINT_USER_POS);
  }
  SetTitle(s, h);
  const DWORD ex = (DWORD)GetWindowLong(h, GWL_EXSTYLE);
  if (!popup && ((ex & WS_EX_DLGMODALFRAME) || (GetWindowLong(h, GWL_STYLE) & 0x80L /* DS_MODALFRAME */)))
    gtk_window_set_type_hint(GTK_WINDOW(s.window), GDK_WINDOW_TYPE_HINT_DIALOG);
  else if (!popup && (ex & WS_EX_TOOLWINDOW))
    gtk_window_set_type_hint(GTK_WINDOW(s.window), GDK_WINDOW_TYPE_HINT_UTILITY);
  if (HWND owner = GetWindow(h, GW_OWNER)) {
    auto o = g_shown.find(owner);
    if (o != g_shown.end() && !popup) gtk_window_set_transient_for(GTK_WINDOW(s.window), GTK_WINDOW(o->second.window));
  }
  s.area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(s.area, TRUE);
  gtk_widget_add_events(s.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                    GDK_KEY_RELEASE_MASK);
  gtk_container_add(GTK_CONTAINER(s.window), s.area);
  gpointer data = (gpointer)h;
  g_signal_connect(s.area, "draw", G_CALLBACK(OnDraw), data);
  g_signal_connect(s.area, "button-press-event", G_CALLBACK(OnButton), data);
  g_signal_connect(s.area, "button-release-event", G_CALLBACK(OnButton), data);
  g_signal_connect(s.area, "motion-notify-event", G_CALLBACK(OnMotion), data);
  g_signal_connect(s.area, "scroll-event", G_CALLBACK(OnScroll), data);
  g_signal_connect(s.window, "key-press-event", G_CALLBACK(OnKey), data);
  g_signal_connect(s.window, "key-release-event", G_CALLBACK(OnKey), data);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(OnDelete), data);
  g_signal_connect(s.window, "configure-event", G_CALLBACK(OnConfigure), data);
  g_signal_connect(s.window, "map-event", G_CALLBACK(OnMap), data);
  g_signal_connect(s.window, "focus-in-event", G_CALLBACK(OnFocusIn), data);
  g_signal_connect(s.window, "focus-out-event", G_CALLBACK(OnFocusOut), data);
  g_signal_connect(s.window, "window-state-event", G_CALLBACK(OnWindowState), data);
  auto rescaled = +[](GObject*, GParamSpec*, gpointer) { DensityChanged(); };
  g_signal_connect(s.area, "notify::scale-factor", G_CALLBACK(rescaled), nullptr);
  auto& slot = g_shown[h] = s;
  Place(slot, h);
  return slot;
}

void Apply(HWND h, quilex::user::TopLevelChange change) {
  using C = quilex::user::TopLevelChange;
  auto it = g_shown.find(h);
  switch (change) {
    case C::Shown: {
      const bool before = it != g_shown.end();
      Shown& s = Make(h);
      SetTitle(s, h);  // the framed window inside may have come since
      gtk_widget_show_all(s.window);
      if (!IsPopupKind(h)) gtk_window_present(GTK_WINDOW(s.window));
      // shown again where the layer has it now: a window manager (twm) maps
      // a window again where it was, not where it was moved while hidden
      if (before) Place(s, h);
      break;
    }
    case C::Hidden:
      if (it != g_shown.end()) gtk_widget_hide(it->second.window);
      break;
    case C::Moved:
      // a minimised window is the desktop's to show (iconified where it was)
      if (it != g_shown.end() && !g_fromDesktop && !IsIconic(h)) {
        Place(it->second, h);
        quilex::user::KeepPlaceToSave(h, nullptr);  // moved by the program or the user
      }
      break;
    case C::Text:
      if (it != g_shown.end()) SetTitle(it->second, h);
      break;
    case C::Minimized:
    case C::Restored: {
      if (it == g_shown.end()) break;
      Shown& s = it->second;
      using Asked = Shown::Asked;
      const bool iconify = change == C::Minimized;
      GdkWindow* g = gtk_widget_get_window(s.window);
      const bool iconified = g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED) != 0;
      // The layer following the desktop (its window manager minimised or
      // brought back the window) asks for what is done already: no answer
      // will come, and none is waited for.
      if (iconified == iconify && s.asked != (iconify ? Asked::Deiconify : Asked::Iconify)) {
        s.asked = Asked::Nothing;
        break;
      }
      s.asked = iconify ? Asked::Iconify : Asked::Deiconify;
      if (iconify) gtk_window_iconify(GTK_WINDOW(s.window));
      else gtk_window_deiconify(GTK_WINDOW(s.window));
      break;
    }
    case C::Destroyed:
      if (it != g_shown.end()) {
        gtk_widget_destroy(it->second.window);
        g_shown.erase(it);
      }
      break;
  }
}

// Changes made on other threads run on the GTK thread.
struct Pending {
  HWND h;
  quilex::user::TopLevelChange change;
};
gboolean RunPending(gpointer p) {
  std::unique_ptr<Pending> job(static_cast<Pending*>(p));
  Apply(job->h, job->change);
  return G_SOURCE_REMOVE;
}

void Observe(HWND h, quilex::user::TopLevelChange change) {
  if (GetCurrentThreadId() == g_thread) {
    Apply(h, change);
    return;
  }
  g_main_context_invoke(nullptr, RunPending, new Pending{h, change});
}

gboolean RunPresent(gpointer p) {
  HWND h = (HWND)p;
  auto it = g_shown.find(h);
  if (it != g_shown.end()) gtk_widget_queue_draw(it->second.area);
  return G_SOURCE_REMOVE;
}

// The window a dialog of `owner` stays with: the owner's top-level window,
// else the nearest shown window owning it, else the active window.
HWND ShownOwnerOf(HWND owner) {
  for (HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr; top; top = GetWindow(top, GW_OWNER)) {
    auto it = g_shown.find(top);
    if (it != g_shown.end() && gtk_widget_get_visible(it->second.window)) return top;
  }
  return g_shown.count(GetActiveWindow()) ? GetActiveWindow() : nullptr;
}

GtkWindow* ParentOf(HWND owner) {
  auto it = g_shown.find(ShownOwnerOf(owner));
  return it != g_shown.end() ? GTK_WINDOW(it->second.window) : nullptr;
}

}  // namespace quilex::backend::gtk
