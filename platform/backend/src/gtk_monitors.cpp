// The desktop's monitors: GDK's, and on X the RandR monitors GDK 3 leaves
// out.
#include "gtk_internal.h"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <optional>

namespace quilex::backend::gtk {
namespace {

// The desktop's work area (_NET_WORKAREA of the first desktop), or none.
bool DesktopWorkArea(Display* x, RECT* out) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom workarea = XInternAtom(x, "_NET_WORKAREA", True);
  if (workarea == 0 || XGetWindowProperty(x, DefaultRootWindow(x), workarea, 0, 4, False, XA_CARDINAL, &type, &format,
                                          &count, &after, &data) != Success)
    return false;
  const bool ok = data && type == XA_CARDINAL && format == 32 && count == 4;
  if (ok) {
    const long* v = reinterpret_cast<const long*>(data);  // 32-bit values are longs to Xlib
    *out = RECT{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
  }
  if (data) XFree(data);
  return ok;
}

// The monitor of that area goes first: it is the primary one.  RandR's
// primary monitor may have no output of its own, and GDK, which sees only
// monitors with an output, then takes another for the primary one.
void PutFirst(std::vector<user::MonitorArea>& areas, const RECT& primary) {
  const auto it = std::find_if(areas.begin(), areas.end(), [&](const user::MonitorArea& a) {
    return a.monitor.left == primary.left && a.monitor.top == primary.top && a.monitor.right == primary.right &&
           a.monitor.bottom == primary.bottom;
  });
  if (it != areas.end()) std::rotate(areas.begin(), it, it + 1);
}

// RandR 1.5 monitors without an output of their own (a display split with
// `xrandr --setmonitor`) are monitors to the window manager, which sees them
// through Xinerama, but not to GDK 3: the layer takes them as well, so that
// it maximises and places windows as the window manager does.  Their work
// area is the desktop's within them.
void AddMonitorsGdkLeftOut(GdkDisplay* d, std::vector<user::MonitorArea>& areas) {
  if (!GDK_IS_X11_DISPLAY(d)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(d);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(x, &event, &error) || !XRRQueryVersion(x, &major, &minor) || (major == 1 && minor < 5) ||
      major < 1)
    return;
  gdk_x11_display_error_trap_push(d);
  int n = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(x, DefaultRootWindow(x), True, &n);
  RECT work{};
  const bool haveWork = DesktopWorkArea(x, &work);
  gdk_x11_display_error_trap_pop_ignored(d);
  // RandR and the work area count the screen's pixels, GDK (and the layer)
  // its own, each the window scale (2 on a dense screen) of those
  GdkWindow* root = gdk_get_default_root_window();
  const int scale = std::max(1, root ? gdk_window_get_scale_factor(root) : 1);
  work = RECT{work.left / scale, work.top / scale, work.right / scale, work.bottom / scale};
  std::optional<RECT> primary;
  for (int i = 0; monitors && i < n; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    const RECT g{m.x / scale, m.y / scale, (m.x + m.width) / scale, (m.y + m.height) / scale};
    if (m.primary) primary = g;
    const bool known = std::any_of(areas.begin(), areas.end(), [&](const user::MonitorArea& a) {
      return a.monitor.left == g.left && a.monitor.top == g.top && a.monitor.right == g.right &&
             a.monitor.bottom == g.bottom;
    });
    if (known || g.right <= g.left || g.bottom <= g.top) continue;
    RECT w = g;
    if (haveWork) {
      const RECT in{std::max(g.left, work.left), std::max(g.top, work.top), std::min(g.right, work.right),
                    std::min(g.bottom, work.bottom)};
      if (in.right > in.left && in.bottom > in.top) w = in;
    }
    areas.push_back(user::MonitorArea{g, w});
  }
  if (monitors) XRRFreeMonitors(monitors);
  if (primary) PutFirst(areas, *primary);
}

// Whether the desktop is X without a work area of its window manager's (twm
// sets none).
bool XWithoutWorkArea(GdkDisplay* d) {
  if (!GDK_IS_X11_DISPLAY(d)) return false;
  RECT work{};
  gdk_x11_display_error_trap_push(d);
  const bool have = DesktopWorkArea(GDK_DISPLAY_XDISPLAY(d), &work);
  gdk_x11_display_error_trap_pop_ignored(d);
  return !have;
}

}  // namespace

std::vector<user::MonitorArea> Monitors() {
  // every monitor with its work area, the primary one first
  std::vector<user::MonitorArea> areas;
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return areas;
  GdkMonitor* primary = gdk_display_get_primary_monitor(d);
  // Without the window manager's work area a monitor's work area is the
  // whole monitor: GDK would cut its primary monitor's to the size GDK
  // takes for the screen, which leaves out the monitors it does not see.
  const bool wholeMonitors = XWithoutWorkArea(d);
  for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    if (wholeMonitors) w = g;
    else gdk_monitor_get_workarea(m, &w);
    user::MonitorArea a{RECT{g.x, g.y, g.x + g.width, g.y + g.height}, RECT{w.x, w.y, w.x + w.width, w.y + w.height}};
    if (m == primary) areas.insert(areas.begin(), a);
    else areas.push_back(a);
  }
  AddMonitorsGdkLeftOut(d, areas);
  return areas;
}

void WatchMonitorsGdkLeftOut(void (*changed)()) {
  GdkDisplay* d = gdk_display_get_default();
  GdkWindow* root = gdk_get_default_root_window();
  if (!d || !root || !GDK_IS_X11_DISPLAY(d)) return;
  // A RandR monitor set or taken away, or the window manager's work area
  // changed, tells the root window only: GDK, which hears of monitors with
  // an output alone, says nothing.
  static void (*s_changed)() = nullptr;
  s_changed = changed;
  static Atom workarea = XInternAtom(GDK_DISPLAY_XDISPLAY(d), "_NET_WORKAREA", False);
  gdk_window_set_events(root,
                        GdkEventMask(gdk_window_get_events(root) | GDK_STRUCTURE_MASK | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(
      root,
      [](GdkXEvent* xevent, GdkEvent*, gpointer) {
        const XEvent* e = static_cast<const XEvent*>(xevent);
        static bool pending = false;
        // read once the events of the change have passed, outside GDK's event handling
        if ((e->type == ConfigureNotify || (e->type == PropertyNotify && e->xproperty.atom == workarea)) && !pending) {
          pending = true;
          g_idle_add(
              [](gpointer) {
                pending = false;
                if (s_changed) s_changed();
                return G_SOURCE_REMOVE;
              },
              nullptr);
        }
        return GDK_FILTER_CONTINUE;
      },
      nullptr);
}

}  // namespace quilex::backend::gtk
