// System metrics, monitors and their work areas, system parameters and the
// system's colours.
#include "window_internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>
#include <platform/gdidefs.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

// ---- system metrics -----------------------------------------------------------------------------
namespace {
// Null until a source is set, which stands for 96 dpi. It is atomic so that one thread may set it
// while another is measuring.
std::atomic<quilex::user::TextDpiSource> g_textDpi{nullptr};
int TextDpi() {
  // Loaded once, so that the pointer tested is also the one called, even if it is replaced in
  // between.
  const quilex::user::TextDpiSource source = g_textDpi.load();
  return source ? source() : 96;
}
// A size of the caption and menu rows, which hold text of the non-client
// fonts: given at 96 dpi, as large as the screen's logical resolution makes it.
int AtScreenDpi(int size) { return (int)std::lround(size * TextDpi() / 96.0); }
}  // namespace

void quilex::user::SetTextDpiSource(TextDpiSource fn) { g_textDpi = fn; }

// An index that isn't listed gives 0 and leaves the last error alone. Sizes that go through
// AtScreenDpi follow the text resolution on each call, while the others are fixed pixel counts.
int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXMAXTRACK: return quilex::user::g_screenCx;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYMAXTRACK: return quilex::user::g_screenCy;
    case SM_CYFULLSCREEN: return quilex::user::g_screenCy - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    // At 96 dpi this is 19; at 120 dpi, 19 * 120 / 96 = 23.75 rounds to 24.
    case SM_CYCAPTION: return AtScreenDpi(19);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return AtScreenDpi(19);
    case SM_CXSIZE:
    case SM_CYSIZE: return AtScreenDpi(18);
    case SM_CYSMCAPTION: return AtScreenDpi(15);
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return AtScreenDpi(12);
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return AtScreenDpi(18);
    case SM_CXMIN: return 112;
    // Built from the caption and both frame edges, so it grows with the caption: 19 + 2 * 4 = 27
    // at 96 dpi.
    case SM_CYMIN: return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return GetSystemMetrics(SM_CYMIN);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMONITORS: return 1;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVIRTUALSCREEN: return quilex::user::g_screenCx;
    case SM_CYVIRTUALSCREEN: return quilex::user::g_screenCy;
    case SM_DBCSENABLED: return TRUE;  // multi-byte text (UTF-8): the lead-byte paths step over whole characters
  }
  return 0;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  // The scroll bar styles are masked out, so a window that has them gets no extra room for the
  // bars here. The insets then push each edge outwards from the client rectangle.
  Insets in = NonClient(dwStyle & ~(WS_VSCROLL | WS_HSCROLL), dwExStyle, bMenu);
  lpRect->left -= in.l;
  lpRect->top -= in.t;
  lpRect->right += in.r;
  lpRect->bottom += in.b;
  return TRUE;
}
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
  return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

// ---- monitors and parameters -------------------------------------------------------------------------------
// Monitor handles are 1-based indexes into the list, tagged.
static std::vector<quilex::user::MonitorArea> g_monitors;        // empty: one, the screen
static std::vector<quilex::user::MonitorArea> g_monitorsBefore;  // before the last change
// Guards both monitor lists. It is not recursive, so Monitors() must not be called while it is
// held.
static std::mutex g_monitorLock;

// Returns a copy, so callers can walk it without the lock while the list is replaced. The result
// is never empty: with no list set it holds one monitor whose work area is the whole screen, and
// callers that take the front element rely on this.
static std::vector<quilex::user::MonitorArea> Monitors() {
  std::lock_guard<std::mutex> g(g_monitorLock);
  if (!g_monitors.empty()) return g_monitors;
  RECT screen{0, 0, g_screenCx, g_screenCy};
  return {{screen, screen}};
}
// Counting from 1 above the tag: index 0 becomes 0x4D4F4E01, so the bare tag is never a valid
// handle.
static HMONITOR MonitorHandle(size_t index) { return (HMONITOR)(uintptr_t)(0x4D4F4E00u + index + 1); }
static bool MonitorIndex(HMONITOR m, size_t* index) {
  uintptr_t v = (uintptr_t)m;
  // Accepts indexes 0 to 254 only. Whether the index still lies within the current list is for the
  // caller to check.
  if (v <= 0x4D4F4E00u || v > 0x4D4F4EFFu) return false;
  *index = v - 0x4D4F4E01u;
  return true;
}

namespace quilex::user {
std::vector<MonitorArea> MonitorList() { return Monitors(); }
std::vector<MonitorArea> MonitorsBeforeTheChange() {
  std::lock_guard<std::mutex> g(g_monitorLock);
  return g_monitorsBefore;
}
// An empty list brings back the single monitor made from the screen size.
void SetMonitors(const std::vector<MonitorArea>& monitors) {
  // Taken before the lock below, since Monitors() locks the same mutex; for the same reason the
  // lock is released again before TellOfMonitors runs.
  const std::vector<MonitorArea> before = Monitors();
  {
    std::lock_guard<std::mutex> g(g_monitorLock);
    g_monitors = monitors;
  }
  TellOfMonitors(before);
}
// Compares the given list with the current one and does nothing if they match, so setting the same
// layout again sends no messages.
void TellOfMonitors(const std::vector<MonitorArea>& before) {
  const std::vector<MonitorArea> now = Monitors();
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // The form with both end iterators also compares the lengths, so a monitor added or removed
  // counts as a change.
  if (std::equal(before.begin(), before.end(), now.begin(), now.end(), [&](const MonitorArea& a, const MonitorArea& b) {
        return same(a.monitor, b.monitor) && same(a.work, b.work);
      }))
    return;
  {
    // Stored before any message goes out, so that a window handling WM_DISPLAYCHANGE can already
    // ask for the previous layout.
    std::lock_guard<std::mutex> g(g_monitorLock);
    g_monitorsBefore = before;
  }
  std::vector<HWND> tops;
  {
    // Only the handles are gathered under the window lock. The messages go out after it is
    // released, because a handler may create or destroy windows and so alter the list of children.
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children) tops.push_back(t->hwnd);
  }
  // A window may have gone since the handles were gathered, hence the check for each. The 32 is
  // the colour depth in bits per pixel, and the screen's width and height travel in lParam.
  for (HWND h : tops)
    if (IsWindow(h)) SendNotifyMessage(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(g_screenCx, g_screenCy));
}
}  // namespace quilex::user

// The index in `ms` of the monitor that holds most of r; else, by the flags,
// of the nearest or the primary one (-1: none).
static long MonitorIndexFor(const RECT& r, DWORD flags, const std::vector<quilex::user::MonitorArea>& ms) {
  // Starts below the 0 that a point inside a monitor scores, so such a point is still a hit while
  // any real overlap beats it.
  long best = -1;
  size_t bestIndex = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    const RECT& m = ms[i].monitor;
    // Zero or negative when the two don't overlap in this direction.
    long w = (long)std::min(r.right, m.right) - std::max(r.left, m.left);
    long h = (long)std::min(r.bottom, m.bottom) - std::max(r.top, m.top);
    // an empty rectangle (a point) counts when it lies inside
    bool pointInside = r.left >= m.left && r.left < m.right && r.top >= m.top && r.top < m.bottom;
    // With monitors at x 0 to 1920 and 1920 to 3840, a rectangle from 1800 to 2100, 100 high and
    // within both, scores 120 * 100 = 12000 and 180 * 100 = 18000, so the second wins. On a tie
    // the earlier monitor stays.
    long area = (w > 0 && h > 0) ? w * h : (pointInside ? 0 : -1);
    if (area > best) best = area, bestIndex = i;
  }
  // A hit is returned whatever the flags are; they matter only when nothing was touched.
  if (best >= 0) return (long)bestIndex;
  if (flags == MONITOR_DEFAULTTONULL || ms.empty()) return -1;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    double nearest = 1e300;
    for (size_t i = 0; i < ms.size(); ++i) {
      const RECT& m = ms[i].monitor;
      // The right edge is exclusive, so the distance runs to the last pixel inside: from x = 1925
      // to a monitor ending at 1920 it is 6. It is 0 when the spans meet in this direction.
      long dx = r.right < m.left ? (long)m.left - r.right : r.left >= m.right ? (long)r.left - m.right + 1 : 0;
      long dy = r.bottom < m.top ? (long)m.top - r.bottom : r.top >= m.bottom ? (long)r.top - m.bottom + 1 : 0;
      // Squared distance is enough for comparing, and doubles keep large coordinates from
      // overflowing.
      const double d = double(dx) * double(dx) + double(dy) * double(dy);
      if (d < nearest) nearest = d, bestIndex = i;
    }
    return (long)bestIndex;
  }
  // Flags other than the two handled above fall back to the first monitor, which counts as the
  // primary one.
  return 0;
}
static HMONITOR MonitorFor(const RECT& r, DWORD flags) {
  const long i = MonitorIndexFor(r, flags, Monitors());
  return i < 0 ? nullptr : MonitorHandle((size_t)i);
}
namespace quilex::user {
// The list is passed in, so a caller can ask about an earlier layout as well as the current one.
// Only an empty list has no nearest monitor, and then the whole screen is the answer.
RECT WorkAreaIn(const RECT& r, const std::vector<MonitorArea>& monitors) {
  const long i = MonitorIndexFor(r, MONITOR_DEFAULTTONEAREST, monitors);
  return i < 0 ? RECT{0, 0, g_screenCx, g_screenCy} : monitors[(size_t)i].work;
}
}  // namespace quilex::user
// The point becomes an empty rectangle, which MonitorIndexFor matches by position instead of by
// area.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags) { return MonitorFor(RECT{pt.x, pt.y, pt.x, pt.y}, flags); }
HMONITOR MonitorFromRect(LPCRECT r, DWORD flags) { return r ? MonitorFor(*r, flags) : nullptr; }
HMONITOR MonitorFromWindow(HWND h, DWORD flags) {
  RECT r;
  // Without a rectangle there is nothing to measure from, so even the nearest flag gives the
  // primary monitor.
  if (!GetWindowRect(h, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  return MonitorFor(r, flags);
}
BOOL GetMonitorInfo(HMONITOR m, LPMONITORINFO mi) {
  size_t i;
  std::vector<quilex::user::MonitorArea> ms = Monitors();
  // The order matters: i is set only once MonitorIndex succeeds. A handle kept from a longer list
  // fails here after the list shrinks.
  if (!mi || !MonitorIndex(m, &i) || i >= ms.size()) return FALSE;
  mi->rcMonitor = ms[i].monitor;
  mi->rcWork = ms[i].work;
  mi->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

namespace {
// The classic profile's non-client fonts: Tahoma 8 points (bold captions),
// the faces the frames, menus and status bars draw with, at the screen's
// logical resolution.
LOGFONT ClassicFont(LONG weight) {
  LOGFONT lf{};
  // Points to pixels, 72 points to the inch: at 96 dpi 8 * 96 / 72 = 10.67, giving -11. A negative
  // height asks for the character height, without the internal leading.
  lf.lfHeight = -(LONG)std::lround(8 * TextDpi() / 72.0);
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  std::strcpy(lf.lfFaceName, "Tahoma");
  return lf;
}

BOOL NonClientMetrics(UINT size, NONCLIENTMETRICS* m) {
  // a shorter record is never written beyond its size
  if (!m || size < sizeof(NONCLIENTMETRICS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Filled in locally and copied out whole, so a caller with a larger record gets just this many
  // bytes, and cbSize comes back as this size.
  NONCLIENTMETRICS n{};
  n.cbSize = sizeof n;
  n.iBorderWidth = GetSystemMetrics(SM_CXBORDER);
  n.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  n.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  n.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
  n.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
  n.lfCaptionFont = ClassicFont(FW_BOLD);
  n.iSmCaptionWidth = GetSystemMetrics(SM_CXSMSIZE);
  n.iSmCaptionHeight = GetSystemMetrics(SM_CYSMSIZE);
  n.lfSmCaptionFont = ClassicFont(FW_BOLD);
  n.iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
  n.iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
  n.lfMenuFont = ClassicFont(FW_NORMAL);
  n.lfStatusFont = ClassicFont(FW_NORMAL);
  n.lfMessageFont = ClassicFont(FW_NORMAL);
  *m = n;
  return TRUE;
}
}  // namespace

// The last parameter is ignored. An action that isn't listed sets ERROR_INVALID_PARAMETER, while a
// null pointer in the simple queries just returns FALSE.
BOOL SystemParametersInfo(UINT action, UINT param, PVOID pv, UINT) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      // uiParam is the record's size, or 0 with cbSize set
      auto* m = static_cast<NONCLIENTMETRICS*>(pv);
      // A nonzero param wins over cbSize. A null record yields size 0 or is caught by
      // NonClientMetrics, which sets the last error.
      return NonClientMetrics(param ? param : (m ? m->cbSize : 0), m);
    }
    case SPI_GETWORKAREA:
      if (!pv) return FALSE;
      *(RECT*)pv = Monitors().front().work;  // the primary monitor's
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pv) return FALSE;
      *(UINT*)pv = 3;
      return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFLATMENU:
      if (!pv) return FALSE;
      *(BOOL*)pv = FALSE;
      return TRUE;
    case SPI_GETKEYBOARDCUES:
      if (!pv) return FALSE;
      *(BOOL*)pv = TRUE;
      return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---- system colours -------------------------------------------------------------------------------------------
static std::mutex g_colorLock;
// Indexed by the COLOR_ constants, so the order must not change, and the 31 is repeated in the
// bounds checks of GetSysColor and SetSysColors.
static COLORREF g_colors[31] = {RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                                RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                                RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                                RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                                RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                                RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                                RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};

DWORD GetSysColor(int i) {
  std::lock_guard<std::mutex> g(g_colorLock);
  // An index out of range gives 0, which is also black, so callers can't tell the two apart.
  return (i >= 0 && i < 31) ? g_colors[i] : 0;
}

// Recolours a palette in place. Only exact matches change, and the system colours are read at the
// time of the call, so a table mapped earlier doesn't follow a later SetSysColors. With the
// initial colours, 192, 192, 192 becomes 212, 208, 200.
void quilex::user::MapButtonColors(RGBQUAD* table, size_t entries) {
  static const struct {
    COLORREF from;
    int sysColor;
  } map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
             {RGB(128, 128, 128), COLOR_BTNSHADOW},
             {RGB(192, 192, 192), COLOR_BTNFACE},
             {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  for (size_t i = 0; i < entries; ++i) {
    RGBQUAD& q = table[i];
    // Taken before the entry is overwritten, so a replacement that equals another source colour
    // isn't mapped again.
    const COLORREF c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    for (const auto& m : map)
      if (c == m.from) {
        const COLORREF to = GetSysColor(m.sysColor);
        q.rgbRed = GetRValue(to);
        q.rgbGreen = GetGValue(to);
        q.rgbBlue = GetBValue(to);
        break;
      }
  }
}

// A count of 0 needs no arrays and still notifies the windows. Indexes out of range are skipped
// without failing the call, and the top byte of each value is dropped.
BOOL SetSysColors(int n, const INT* which, const COLORREF* values) {
  if (n < 0 || (n && (!which || !values))) return FALSE;
  {
    // Released before the windows are told: a handler that calls GetSysColor on this thread would
    // otherwise lock the same non-recursive mutex twice.
    std::lock_guard<std::mutex> g(g_colorLock);
    for (int k = 0; k < n; ++k)
      if (which[k] >= 0 && which[k] < 31) g_colors[which[k]] = values[k] & 0xFFFFFF;
  }
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children) tops.push_back(t->hwnd);
  }
  for (HWND h : tops)
    if (IsWindow(h)) SendNotifyMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}
