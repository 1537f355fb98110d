// The desktop backend on GTK 3: each shown top-level window of the layer is
// an undecorated GTK window showing the layer's own image of it (client and
// non-client area alike); GTK's input becomes the layer's messages, and the
// layer's message waits run GLib's main context.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <platform/backend.h>
#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/gdisurface.h>
#include <platform/session.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>
#include <map>
#include <mutex>
#include <memory>
#include <string>

#include "input.h"

namespace quilex::backend {
namespace {

struct Shown {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  RECT rect{};  // what the window was last given
};

DWORD g_thread = 0;
std::map<HWND, Shown> g_shown;  // GTK thread only
int g_fromDesktop = 0;          // >0 while a change from the window manager is applied
double g_scrollCarry = 0;

// ---- keys ---------------------------------------------------------------------------------

UINT VkOfKeyval(guint kv) {
  if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return (UINT)('A' + (kv - GDK_KEY_a));
  if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return (UINT)kv;
  if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return (UINT)kv;
  if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F24) return VK_F1 + (UINT)(kv - GDK_KEY_F1);
  if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return VK_NUMPAD0 + (UINT)(kv - GDK_KEY_KP_0);
  switch (kv) {
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: return VK_TAB;
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return VK_DELETE;
    case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return VK_INSERT;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return VK_HOME;
    case GDK_KEY_End: case GDK_KEY_KP_End: return VK_END;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return VK_NEXT;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_Shift_L: return VK_LSHIFT;
    case GDK_KEY_Shift_R: return VK_RSHIFT;
    case GDK_KEY_Control_L: return VK_LCONTROL;
    case GDK_KEY_Control_R: return VK_RCONTROL;
    case GDK_KEY_Alt_L: case GDK_KEY_Meta_L: return VK_LMENU;
    case GDK_KEY_Alt_R: case GDK_KEY_Meta_R: case GDK_KEY_ISO_Level3_Shift: return VK_RMENU;
    case GDK_KEY_Caps_Lock: return VK_CAPITAL;
    case GDK_KEY_Num_Lock: return VK_NUMLOCK;
    case GDK_KEY_Scroll_Lock: return VK_SCROLL;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Print: return VK_SNAPSHOT;
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_space: case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    case GDK_KEY_KP_Multiply: return VK_MULTIPLY;
    case GDK_KEY_KP_Divide: return VK_DIVIDE;
    case GDK_KEY_KP_Decimal: return VK_DECIMAL;
    default: return 0;
  }
}

void PostUtf8Chars(guint32 ch) {
  char buf[8];
  int n = g_unichar_to_utf8(ch, buf);
  for (int i = 0; i < n; ++i) input::Char((unsigned char)buf[i]);
}

// The desktop's input method (dead keys, compose sequences, other scripts'
// input methods): key presses go through it first; what it composes arrives
// as characters.
GtkIMContext* g_im = nullptr;
bool g_inKey = false;
std::string g_committed;

void OnCommit(GtkIMContext*, const gchar* text, gpointer) {
  if (g_inKey) {
    g_committed += text;
    return;
  }
  for (const char* p = text; *p; ++p) input::Char((unsigned char)*p);  // an input method's own time
}

gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer) {
  const bool down = e->type == GDK_KEY_PRESS;
  const guint32 ch = gdk_keyval_to_unicode(e->keyval);
  if (g_im) {
    g_committed.clear();
    g_inKey = true;
    const bool filtered = gtk_im_context_filter_keypress(g_im, e);
    g_inKey = false;
    if (filtered) {
      char own[8] = {};
      if (ch) g_unichar_to_utf8(ch, own);
      // a dead key or a sequence still being composed: nothing yet
      if (g_committed.empty()) return TRUE;
      // a composed character, or one another input method made: characters
      if (g_committed != own) {
        for (char c : g_committed) input::Char((unsigned char)c);
        return TRUE;
      }
      // the key's own character: on as a key
    }
  }
  UINT vk = VkOfKeyval(e->keyval);
  const bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool ctrlOrAlt = (GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000);
  if (ch >= 0x20 && ch < 0x7F && ch != ' ') {
    // the key whose translation (US layout) gives this character, when the
    // Shift state agrees; else the character itself
    UINT usVk;
    bool needShift;
    if (input::KeyOfChar((char)ch, &usVk, &needShift) && (needShift == shiftDown || ctrlOrAlt)) {
      vk = usVk;
    } else {
      if (down) input::Char(ch);
      return TRUE;
    }
  } else if (!vk && ch >= 0x20 && ch != 0x7F) {
    // a character no key of the layer's layout makes
    if (down) PostUtf8Chars(ch);
    return TRUE;
  }
  if (vk) input::Key(vk, down);
  return TRUE;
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
  return TRUE;
}

int ButtonIndex(guint b) { return b == 3 ? 1 : b == 2 ? 2 : 0; }

gboolean OnButton(GtkWidget* area, GdkEventButton* e, gpointer) {
  if (e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) return TRUE;  // the layer counts clicks
  if (e->button > 3) return TRUE;
  const bool down = e->type == GDK_BUTTON_PRESS;
  if (down && !gtk_widget_has_focus(area)) gtk_widget_grab_focus(area);
  input::Mouse(down ? 1 : 2, POINT{(LONG)std::lround(e->x_root), (LONG)std::lround(e->y_root)}, ButtonIndex(e->button));
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer) {
  input::Mouse(0, POINT{(LONG)std::lround(e->x_root), (LONG)std::lround(e->y_root)}, 0);
  return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer) {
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
  PostMessage(HwndOf(data), WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;  // the layer decides
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  HWND h = HwndOf(data);
  auto it = g_shown.find(h);
  if (it == g_shown.end()) return FALSE;
  RECT r;
  if (!GetWindowRect(h, &r)) return FALSE;
  // the window manager placed or sized the window: the layer follows
  if (e->x != r.left || e->y != r.top || e->width != r.right - r.left || e->height != r.bottom - r.top) {
    ++g_fromDesktop;
    SetWindowPos(h, nullptr, e->x, e->y, e->width, e->height, SWP_NOZORDER | SWP_NOACTIVATE);
    --g_fromDesktop;
    GetWindowRect(h, &it->second.rect);
  }
  return FALSE;
}

gboolean OnFocusIn(GtkWidget* widget, GdkEventFocus*, gpointer data) {
  HWND h = HwndOf(data);
  if (g_im) {
    gtk_im_context_set_client_window(g_im, gtk_widget_get_window(widget));
    gtk_im_context_focus_in(g_im);
  }
  if (IsWindow(h) && IsWindowEnabled(h) && GetActiveWindow() != h && !(GetWindowLong(h, GWL_STYLE) & WS_POPUP))
    SetActiveWindow(h);
  return FALSE;
}

bool IsPopupKind(HWND h) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
}

void Place(Shown& s, HWND h) {
  RECT r;
  if (!GetWindowRect(h, &r)) return;
  const int cx = std::max<LONG>(1, r.right - r.left), cy = std::max<LONG>(1, r.bottom - r.top);
  gtk_widget_set_size_request(s.area, cx, cy);
  gtk_window_resize(GTK_WINDOW(s.window), cx, cy);
  gtk_window_move(GTK_WINDOW(s.window), r.left, r.top);
  s.rect = r;
}

Shown& Make(HWND h) {
  auto it = g_shown.find(h);
  if (it != g_shown.end()) return it->second;
  Shown s;
  const bool popup = IsPopupKind(h);
  s.window = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(s.window), FALSE);
  char title[256] = "";
  GetWindowText(h, title, sizeof title);
  gtk_window_set_title(GTK_WINDOW(s.window), title);
  const DWORD ex = (DWORD)GetWindowLong(h, GWL_EXSTYLE);
  if (!popup && ((ex & WS_EX_DLGMODALFRAME) || (GetWindowLong(h, GWL_STYLE) & 0x80L /* DS_MODALFRAME */)))
    gtk_window_set_type_hint(GTK_WINDOW(s.window), GDK_WINDOW_TYPE_HINT_DIALOG);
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
  g_signal_connect(s.window, "focus-in-event", G_CALLBACK(OnFocusIn), data);
  auto& slot = g_shown[h] = s;
  Place(slot, h);
  return slot;
}

void Apply(HWND h, quilex::user::TopLevelChange change) {
  using C = quilex::user::TopLevelChange;
  auto it = g_shown.find(h);
  switch (change) {
    case C::Shown: {
      Shown& s = Make(h);
      gtk_widget_show_all(s.window);
      if (!IsPopupKind(h)) gtk_window_present(GTK_WINDOW(s.window));
      break;
    }
    case C::Hidden:
      if (it != g_shown.end()) gtk_widget_hide(it->second.window);
      break;
    case C::Moved:
      if (it != g_shown.end() && !g_fromDesktop) Place(it->second, h);
      break;
    case C::Text:
      if (it != g_shown.end()) {
        char title[256] = "";
        GetWindowText(h, title, sizeof title);
        gtk_window_set_title(GTK_WINDOW(it->second.window), title);
      }
      break;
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

// ---- the wait ------------------------------------------------------------------------------

// One turn of GLib's main context that also wakes for the layer's queue.
void Wait(int fd, int timeoutMs) {
  GMainContext* ctx = g_main_context_default();
  if (!g_main_context_acquire(ctx)) {
    GPollFD q{fd, G_IO_IN, 0};
    g_poll(&q, 1, timeoutMs);
    return;
  }
  gint priority = 0;
  g_main_context_prepare(ctx, &priority);
  std::vector<GPollFD> fds(16);
  gint glibTimeout = -1;
  gint n;
  while ((n = g_main_context_query(ctx, priority, &glibTimeout, fds.data(), (gint)fds.size())) > (gint)fds.size())
    fds.resize((size_t)n);
  fds.resize((size_t)n);
  fds.push_back(GPollFD{fd, G_IO_IN, 0});
  int t = timeoutMs;
  if (glibTimeout >= 0 && (t < 0 || glibTimeout < t)) t = glibTimeout;
  g_poll(fds.data(), (guint)fds.size(), t);
  fds.pop_back();
  if (g_main_context_check(ctx, priority, fds.data(), n)) g_main_context_dispatch(ctx);
  g_main_context_release(ctx);
}

// ---- pictures on the clipboard -------------------------------------------------------------

// A packed 24- or 32-bit uncompressed DIB as a pixbuf (null for anything else).
GdkPixbuf* PixbufOfDib(const std::string& dib) {
  if (dib.size() < 40) return nullptr;
  int32_t headerSize, width, height;
  uint16_t bits;
  uint32_t compression;
  memcpy(&headerSize, dib.data(), 4);
  memcpy(&width, dib.data() + 4, 4);
  memcpy(&height, dib.data() + 8, 4);
  memcpy(&bits, dib.data() + 14, 2);
  memcpy(&compression, dib.data() + 16, 4);
  if (headerSize < 40 || width <= 0 || height == 0 || width > 16384 || std::abs(height) > 16384) return nullptr;
  if ((bits != 24 && bits != 32) || compression != 0) return nullptr;
  const bool bottomUp = height > 0;
  const int h = std::abs(height);
  const size_t stride = ((size_t)width * bits / 8 + 3) & ~(size_t)3;
  if ((size_t)headerSize + stride * (size_t)h > dib.size()) return nullptr;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, h);
  if (!pb) return nullptr;
  guchar* out = gdk_pixbuf_get_pixels(pb);
  const int outStride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(dib.data()) + headerSize +
                      stride * (size_t)(bottomUp ? h - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* px = row + (size_t)x * (bits / 8);
      out[y * outStride + x * 3 + 0] = px[2];
      out[y * outStride + x * 3 + 1] = px[1];
      out[y * outStride + x * 3 + 2] = px[0];
    }
  }
  return pb;
}

// A pixbuf as a packed bottom-up 32-bit DIB.
std::string DibOfPixbuf(GdkPixbuf* pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  if (w <= 0 || h <= 0 || n < 3 || gdk_pixbuf_get_bits_per_sample(pb) != 8) return {};
  std::string dib(40 + (size_t)w * 4 * (size_t)h, '\0');
  int32_t header[3] = {40, w, h};
  memcpy(dib.data(), header, sizeof header);
  uint16_t planesBits[2] = {1, 32};
  memcpy(dib.data() + 12, planesBits, sizeof planesBits);
  const guchar* in = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < h; ++y) {
    unsigned char* row = reinterpret_cast<unsigned char*>(dib.data()) + 40 + (size_t)w * 4 * (size_t)(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const guchar* px = in + y * stride + x * n;
      row[x * 4 + 0] = px[2];
      row[x * 4 + 1] = px[1];
      row[x * 4 + 2] = px[0];
      row[x * 4 + 3] = 0;
    }
  }
  return dib;
}

// ---- cursors ------------------------------------------------------------------------------

// The desktop's cursor for a stock cursor of the layer, by CSS name.
const char* StockCursorName(HCURSOR h) {
  static const struct {
    LPCTSTR id;
    const char* name;
  } kStock[] = {{IDC_ARROW, "default"},   {IDC_IBEAM, "text"},           {IDC_WAIT, "wait"},
                {IDC_CROSS, "crosshair"}, {IDC_UPARROW, "default"},      {IDC_SIZENWSE, "nwse-resize"},
                {IDC_SIZENESW, "nesw-resize"}, {IDC_SIZEWE, "ew-resize"}, {IDC_SIZENS, "ns-resize"},
                {IDC_SIZEALL, "move"},    {IDC_NO, "not-allowed"},       {IDC_HAND, "pointer"},
                {IDC_APPSTARTING, "progress"}, {IDC_HELP, "help"}};
  for (const auto& s : kStock)
    if (LoadCursor(nullptr, s.id) == h) return s.name;
  return nullptr;
}

// A cursor of the program's own (colour and mask bitmaps) as an image.
GdkCursor* ImageCursor(GdkDisplay* display, HCURSOR h) {
  ICONINFO ii{};
  if (!GetIconInfo(h, &ii)) return nullptr;
  BITMAP bm{};
  HBITMAP shape = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
  GdkCursor* cursor = nullptr;
  if (shape && GetObject(shape, sizeof bm, &bm)) {
    const int w = bm.bmWidth, hgt = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;  // a mask-only cursor: AND over XOR
    HDC dc = CreateCompatibleDC(nullptr);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hgt);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img));
    const int stride = cairo_image_surface_get_stride(img) / 4;
    HGDIOBJ old = SelectObject(dc, ii.hbmMask);
    for (int y = 0; y < hgt; ++y)
      for (int x = 0; x < w; ++x) {
        SelectObject(dc, ii.hbmMask);
        bool transparent = GetPixel(dc, x, y) != 0;
        COLORREF c;
        if (ii.hbmColor) {
          SelectObject(dc, ii.hbmColor);
          c = GetPixel(dc, x, y);
        } else {
          c = GetPixel(dc, x, y + hgt) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
        px[y * stride + x] = transparent ? 0 : (0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
      }
    SelectObject(dc, old);
    DeleteDC(dc);
    cairo_surface_mark_dirty(img);
    cursor = gdk_cursor_new_from_surface(display, img, ii.xHotspot, ii.yHotspot);
    cairo_surface_destroy(img);
  }
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  return cursor;
}

std::map<HCURSOR, GdkCursor*> g_cursors;  // GTK thread only

gboolean ApplyCursor(gpointer p) {
  HCURSOR h = (HCURSOR)p;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return G_SOURCE_REMOVE;
  GdkCursor* cursor = nullptr;
  if (h) {
    auto it = g_cursors.find(h);
    if (it != g_cursors.end()) {
      cursor = it->second;
    } else {
      const char* stock = StockCursorName(h);
      cursor = stock ? gdk_cursor_new_from_name(display, stock) : ImageCursor(display, h);
      if (!cursor) cursor = gdk_cursor_new_from_name(display, "default");
      g_cursors[h] = cursor;
    }
  } else {
    static GdkCursor* none = gdk_cursor_new_for_display(display, GDK_BLANK_CURSOR);
    cursor = none;
  }
  for (auto& [hwnd, shown] : g_shown)
    if (GdkWindow* w = gtk_widget_get_window(shown.area)) gdk_window_set_cursor(w, cursor);
  return G_SOURCE_REMOVE;
}

void OnCursor(HCURSOR h) {
  if (GetCurrentThreadId() == g_thread)
    ApplyCursor((gpointer)h);
  else
    g_main_context_invoke(nullptr, ApplyCursor, (gpointer)h);
}

// ---- native dialogs -----------------------------------------------------------------------

GtkWindow* ParentOf(HWND owner) {
  HWND top = owner ? GetAncestor(owner, GA_ROOT) : GetActiveWindow();
  auto it = g_shown.find(top);
  return it != g_shown.end() ? GTK_WINDOW(it->second.window) : nullptr;
}

const char* ButtonLabel(int id) {
  switch (id) {
    case IDOK: return "_OK";
    case IDCANCEL: return "_Cancel";
    case IDYES: return "_Yes";
    case IDNO: return "_No";
    case IDABORT: return "_Abort";
    case IDRETRY: return "_Retry";
    case IDIGNORE: return "_Ignore";
    default: return "_OK";
  }
}

int NativeMessageBox(const quilex::dialogs::MessageBoxCall& call) {
  if (GetCurrentThreadId() != g_thread) return quilex::dialogs::MessageBoxDefault(call.type);
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (call.type & MB_ICONMASK) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONASTERISK: kind = GTK_MESSAGE_INFO; break;
    default: break;
  }
  GtkWidget* d = gtk_message_dialog_new(ParentOf(call.owner), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                        call.text.c_str());
  gtk_window_set_title(GTK_WINDOW(d), call.caption.c_str());
  for (int id : quilex::dialogs::MessageBoxButtons(call.type)) gtk_dialog_add_button(GTK_DIALOG(d), ButtonLabel(id), id);
  gtk_dialog_set_default_response(GTK_DIALOG(d), quilex::dialogs::MessageBoxDefault(call.type));
  int r = gtk_dialog_run(GTK_DIALOG(d));
  gtk_widget_destroy(d);
  if (r == GTK_RESPONSE_DELETE_EVENT || r < 0) {
    // closing the box answers Cancel where there is one, else its default
    std::vector<int> buttons = quilex::dialogs::MessageBoxButtons(call.type);
    bool cancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
    r = cancel ? IDCANCEL : quilex::dialogs::MessageBoxDefault(call.type);
  }
  return r;
}

std::optional<quilex::dialogs::FileDialogChoice> NativeFileDialog(const quilex::dialogs::FileDialogRequest& rq) {
  if (GetCurrentThreadId() != g_thread) return std::nullopt;
  GtkFileChooserAction action = rq.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = rq.title.empty() ? (rq.save ? "Save As" : "Open") : rq.title;
  GtkWidget* d = gtk_file_chooser_dialog_new(title.c_str(), ParentOf(rq.owner), action, "_Cancel",
                                             GTK_RESPONSE_CANCEL, rq.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT,
                                             nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
  gtk_file_chooser_set_select_multiple(fc, !rq.save && (rq.flags & OFN_ALLOWMULTISELECT));
  gtk_file_chooser_set_do_overwrite_confirmation(fc, rq.save && (rq.flags & OFN_OVERWRITEPROMPT));
  if (!rq.initialDir.empty()) gtk_file_chooser_set_current_folder(fc, rq.initialDir.c_str());
  if (!rq.initialName.empty()) {
    if (rq.save)
      gtk_file_chooser_set_current_name(fc, rq.initialName.c_str());
    else
      gtk_file_chooser_set_filename(fc, rq.initialName.c_str());
  }
  std::vector<GtkFileFilter*> filters;
  for (const auto& f : rq.filters) {
    GtkFileFilter* ff = gtk_file_filter_new();
    gtk_file_filter_set_name(ff, f.description.c_str());
    for (const std::string& pat : f.patterns) {
      // the layer's patterns ignore case
      std::string p;
      for (char c : pat) {
        if (std::isalpha((unsigned char)c)) {
          p += '[';
          p += (char)std::tolower((unsigned char)c);
          p += (char)std::toupper((unsigned char)c);
          p += ']';
        } else {
          p += c;
        }
      }
      gtk_file_filter_add_pattern(ff, p == "*.*" ? "*" : p.c_str());
    }
    gtk_file_chooser_add_filter(fc, ff);
    filters.push_back(ff);
  }
  if (rq.filterIndex >= 1 && rq.filterIndex <= (int)filters.size())
    gtk_file_chooser_set_filter(fc, filters[(size_t)rq.filterIndex - 1]);
  std::optional<quilex::dialogs::FileDialogChoice> out;
  if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    quilex::dialogs::FileDialogChoice c;
    GSList* names = gtk_file_chooser_get_filenames(fc);
    for (GSList* n = names; n; n = n->next) {
      c.paths.emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(fc);
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i] == chosen) c.filterIndex = (int)i + 1;
    // a save without an extension takes the default one
    if (rq.save && !rq.defaultExt.empty())
      for (std::string& p : c.paths)
        if (p.find('.', p.find_last_of('/') + 1) == std::string::npos) p += "." + rq.defaultExt;
    if (!c.paths.empty()) out = c;
  }
  gtk_widget_destroy(d);
  return out;
}

BOOL NativeColorDialog(CHOOSECOLOR& cc) {
  if (GetCurrentThreadId() != g_thread) return FALSE;
  GtkWidget* d = gtk_color_chooser_dialog_new("Color", ParentOf(cc.hwndOwner));
  GdkRGBA c{GetRValue(cc.rgbResult) / 255.0, GetGValue(cc.rgbResult) / 255.0, GetBValue(cc.rgbResult) / 255.0, 1.0};
  if (cc.Flags & CC_RGBINIT) gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &c);
  BOOL ok = gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_OK;
  if (ok) {
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &c);
    cc.rgbResult = RGB((BYTE)std::lround(c.red * 255), (BYTE)std::lround(c.green * 255), (BYTE)std::lround(c.blue * 255));
  }
  gtk_widget_destroy(d);
  return ok;
}

BOOL NativeFontDialog(CHOOSEFONT& cf) {
  if (GetCurrentThreadId() != g_thread || !cf.lpLogFont) return FALSE;
  GtkWidget* d = gtk_font_chooser_dialog_new("Font", ParentOf(cf.hwndOwner));
  LOGFONT& lf = *cf.lpLogFont;
  if (lf.lfFaceName[0]) {
    int tenths = quilex::dialogs::PointSizeOfHeight(lf.lfHeight);
    std::string desc = std::string(lf.lfFaceName) + (lf.lfWeight >= 700 ? " Bold" : "") + (lf.lfItalic ? " Italic" : "") +
                       " " + std::to_string(std::max(1, tenths / 10));
    gtk_font_chooser_set_font(GTK_FONT_CHOOSER(d), desc.c_str());
  }
  BOOL ok = gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_OK;
  if (ok) {
    PangoFontDescription* fd = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(d));
    if (fd) {
      const char* family = pango_font_description_get_family(fd);
      snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", family ? family : "");
      double points = pango_font_description_get_size(fd) / (double)PANGO_SCALE;
      lf.lfHeight = -(LONG)std::lround(points * 96.0 / 72.0);
      lf.lfWeight = pango_font_description_get_weight(fd) >= PANGO_WEIGHT_BOLD ? FW_BOLD : FW_NORMAL;
      lf.lfItalic = pango_font_description_get_style(fd) != PANGO_STYLE_NORMAL;
      cf.iPointSize = (INT)std::lround(points * 10);
      pango_font_description_free(fd);
    }
  }
  gtk_widget_destroy(d);
  return ok;
}

// ---- printing -----------------------------------------------------------------------------
// The layer prints into PDF files.  A file printed for a printer of the
// desktop is spooled in the session folder and sent to that printer when the
// document ends; "Print to File" writes the file the user named.

struct Spooled {
  GtkPrinter* printer = nullptr;
  GtkPrintSettings* settings = nullptr;
  GtkPageSetup* setup = nullptr;
};
std::mutex g_spoolLock;
std::map<std::string, Spooled> g_spool;
int g_spoolCount = 0;

// DEVNAMES: four WORDs (offsets of the driver, device and output names, and
// the default flag) followed by the three names.
HGLOBAL DevNamesBlock(const std::string& driver, const std::string& device, const std::string& output) {
  const size_t size = 8 + driver.size() + 1 + device.size() + 1 + output.size() + 1;
  if (size > 0xFFFF) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  const WORD offsets[4] = {8, (WORD)(8 + driver.size() + 1), (WORD)(8 + driver.size() + 1 + device.size() + 1), 0};
  memcpy(p, offsets, sizeof offsets);
  memcpy(p + offsets[0], driver.c_str(), driver.size() + 1);
  memcpy(p + offsets[1], device.c_str(), device.size() + 1);
  memcpy(p + offsets[2], output.c_str(), output.size() + 1);
  GlobalUnlock(h);
  return h;
}

void JobDone(GtkPrintJob* job, gpointer data, const GError* error) {
  auto* path = static_cast<std::string*>(data);
  if (error) OutputDebugString((std::string("printing: the printer refused the job: ") + error->message + "\n").c_str());
  std::remove(path->c_str());
  g_object_unref(job);
}

gboolean SendJob(gpointer p) {
  std::unique_ptr<std::pair<std::string, Spooled>> job(static_cast<std::pair<std::string, Spooled>*>(p));
  Spooled& s = job->second;
  GtkPrintJob* pj = gtk_print_job_new("Quilex", s.printer, s.settings, s.setup);
  GError* err = nullptr;
  if (gtk_print_job_set_source_file(pj, job->first.c_str(), &err)) {
    gtk_print_job_send(pj, JobDone, new std::string(job->first), [](gpointer d) { delete static_cast<std::string*>(d); });
  } else {
    OutputDebugString((std::string("printing: cannot send ") + job->first + ": " + (err ? err->message : "") + "\n").c_str());
    if (err) g_error_free(err);
    std::remove(job->first.c_str());
    g_object_unref(pj);
  }
  g_object_unref(s.printer);
  g_object_unref(s.settings);
  g_object_unref(s.setup);
  return G_SOURCE_REMOVE;
}

void OnDocumentDone(const std::string& path) {
  Spooled s;
  {
    std::lock_guard<std::mutex> g(g_spoolLock);
    auto it = g_spool.find(path);
    if (it == g_spool.end()) return;  // a file the user named
    s = it->second;
    g_spool.erase(it);
  }
  g_main_context_invoke(nullptr, SendJob, new std::pair<std::string, Spooled>(path, s));
}

BOOL NativePrintDialog(PRINTDLG& pd) {
  if (GetCurrentThreadId() != g_thread) return FALSE;
  GtkWidget* d = gtk_print_unix_dialog_new("Print", ParentOf(pd.hwndOwner));
  GtkPrintUnixDialog* u = GTK_PRINT_UNIX_DIALOG(d);
  gtk_print_unix_dialog_set_manual_capabilities(
      u, (GtkPrintCapabilities)(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES |
                                GTK_PRINT_CAPABILITY_COLLATE | GTK_PRINT_CAPABILITY_GENERATE_PDF));
  GtkPrintSettings* start = gtk_print_settings_new();
  gtk_print_settings_set_n_copies(start, std::max<int>(1, pd.nCopies));
  gtk_print_settings_set(start, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  // the dialog opens on the program's current printer and file
  if (pd.hDevNames && GlobalSize(pd.hDevNames) >= 8) {
    const auto* p = static_cast<const char*>(GlobalLock(pd.hDevNames));
    const size_t size = GlobalSize(pd.hDevNames);
    WORD off[4];
    memcpy(off, p, sizeof off);
    auto name = [&](WORD o) -> std::string {
      if (o < 8 || o >= size) return {};
      const void* end = memchr(p + o, 0, size - o);
      return end ? std::string(p + o, static_cast<const char*>(end) - (p + o)) : std::string();
    };
    std::string device = name(off[1]), output = name(off[2]);
    GlobalUnlock(pd.hDevNames);
    if (!device.empty()) gtk_print_settings_set_printer(start, device.c_str());
    if (!output.empty() && output != "FILE:" && output[0] == '/') {
      gchar* uri = g_filename_to_uri(output.c_str(), nullptr, nullptr);
      if (uri) gtk_print_settings_set(start, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
      g_free(uri);
    }
  }
  if (pd.Flags & PD_PAGENUMS) {
    GtkPageRange range{pd.nFromPage - 1, pd.nToPage - 1};
    gtk_print_settings_set_print_pages(start, GTK_PRINT_PAGES_RANGES);
    gtk_print_settings_set_page_ranges(start, &range, 1);
  }
  gtk_print_unix_dialog_set_settings(u, start);
  g_object_unref(start);
  BOOL ok = FALSE;
  if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_OK) {
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(u);
    GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(u);
    GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(u);
    std::string output;
    if (printer && gtk_printer_is_virtual(printer)) {
      const char* uri = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI);
      if (gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr) {
        output = path;
        g_free(path);
      }
    } else if (printer) {
      std::string dir = quilex::SessionDir() + "/spool";
      quilex::MakeDirs(dir);
      std::lock_guard<std::mutex> g(g_spoolLock);
      output = dir + "/job-" + std::to_string(getpid()) + "-" + std::to_string(++g_spoolCount) + ".pdf";
      g_spool[output] = Spooled{GTK_PRINTER(g_object_ref(printer)), GTK_PRINT_SETTINGS(g_object_ref(chosen)),
                                GTK_PAGE_SETUP(g_object_ref(setup))};
    }
    if (!output.empty()) {
      if (HGLOBAL names = DevNamesBlock("pdf", printer ? gtk_printer_get_name(printer) : "PDF", output))
        pd.hDevNames = names;
      pd.nCopies = (WORD)std::max(1, gtk_print_settings_get_n_copies(chosen));
      pd.Flags &= ~(DWORD)(PD_PAGENUMS | PD_SELECTION);
      if (gtk_print_settings_get_print_pages(chosen) == GTK_PRINT_PAGES_RANGES) {
        gint n = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(chosen, &n);
        if (n > 0) {
          pd.Flags |= PD_PAGENUMS;
          pd.nFromPage = (WORD)(ranges[0].start + 1);
          pd.nToPage = (WORD)(ranges[n - 1].end + 1);
        }
        g_free(ranges);
      }
      ok = TRUE;
    }
    g_object_unref(chosen);
  }
  gtk_widget_destroy(d);
  return ok;
}

class GtkBackend : public Backend {
 public:
  const char* Name() const override { return "gtk"; }
  void Present(HWND top) override {
    if (GetCurrentThreadId() == g_thread)
      RunPresent((gpointer)top);
    else
      g_main_context_invoke(nullptr, RunPresent, (gpointer)top);
  }
};

}  // namespace

std::unique_ptr<Backend> MakeGtkBackend() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  g_thread = GetCurrentThreadId();
  if (GdkDisplay* d = gdk_display_get_default()) {
    // every monitor with its work area, the primary one first
    std::vector<quilex::user::MonitorArea> areas;
    GdkMonitor* primary = gdk_display_get_primary_monitor(d);
    int right = 0, bottom = 0;
    for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) {
      GdkMonitor* m = gdk_display_get_monitor(d, i);
      GdkRectangle g, w;
      gdk_monitor_get_geometry(m, &g);
      gdk_monitor_get_workarea(m, &w);
      quilex::user::MonitorArea a{RECT{g.x, g.y, g.x + g.width, g.y + g.height}, RECT{w.x, w.y, w.x + w.width, w.y + w.height}};
      if (m == primary)
        areas.insert(areas.begin(), a);
      else
        areas.push_back(a);
      right = std::max(right, g.x + g.width);
      bottom = std::max(bottom, g.y + g.height);
    }
    if (!areas.empty()) {
      quilex::user::SetScreenSize(right, bottom);
      quilex::user::SetMonitors(areas);
    }
  }
  quilex::user::SetCursorHook(&OnCursor);
  g_im = gtk_im_multicontext_new();
  g_signal_connect(g_im, "commit", G_CALLBACK(OnCommit), nullptr);
  // Text on the clipboard is shared with the desktop's other programs.
  quilex::user::DesktopClipboard desktop;
  desktop.setText = [](const std::string& text) {
    auto* copy = new std::string(text);
    g_main_context_invoke(
        nullptr,
        [](gpointer p) -> gboolean {
          std::unique_ptr<std::string> t(static_cast<std::string*>(p));
          gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), t->c_str(), (gint)t->size());
          return G_SOURCE_REMOVE;
        },
        copy);
  };
  desktop.getText = [](std::string* text) -> bool {
    if (GetCurrentThreadId() != g_thread) return false;
    gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!t) return false;
    *text = t;
    g_free(t);
    return true;
  };
  desktop.setDib = [](const std::string& dib) {
    auto* copy = new std::string(dib);
    g_main_context_invoke(
        nullptr,
        [](gpointer p) -> gboolean {
          std::unique_ptr<std::string> d(static_cast<std::string*>(p));
          if (GdkPixbuf* pb = PixbufOfDib(*d)) {
            gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pb);
            g_object_unref(pb);
          }
          return G_SOURCE_REMOVE;
        },
        copy);
  };
  desktop.getDib = [](std::string* dib) -> bool {
    if (GetCurrentThreadId() != g_thread) return false;
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!gtk_clipboard_wait_is_image_available(cb)) return false;
    GdkPixbuf* pb = gtk_clipboard_wait_for_image(cb);
    if (!pb) return false;
    *dib = DibOfPixbuf(pb);
    g_object_unref(pb);
    return !dib->empty();
  };
  quilex::user::SetDesktopClipboard(std::move(desktop));
  // native boxes and dialogs where no test hook answers
  quilex::dialogs::SetMessageBoxPresenter(NativeMessageBox);
  quilex::dialogs::CommonDialogHooks native;
  native.file = NativeFileDialog;
  native.color = NativeColorDialog;
  native.font = NativeFontDialog;
  native.print = NativePrintDialog;
  quilex::SetDocumentDoneHook(&OnDocumentDone);
  quilex::dialogs::SetCommonDialogProvider(std::move(native));
  quilex::user::SetTopLevelObserver(&Observe);
  quilex::user::SetWaitHook(g_thread, &Wait);
  return std::make_unique<GtkBackend>();
}

}  // namespace quilex::backend
