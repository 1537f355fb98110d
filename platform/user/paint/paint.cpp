// Painting windows on their top-level window's image: window DCs, the paint
// cycle, the default painting messages and the classic non-client area.
#include <platform/paint.h>
#include <platform/gdisurface.h>
#include <platform/idletemps.h>

#include "menudraw.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct Surface {
  cairo_surface_t* s = nullptr;
  int w = 0, h = 0;
  int scale = 1;
};
std::atomic<int> g_windowScale{1};
std::mutex g_m;
std::map<HWND, Surface> g_surfaces;
std::atomic<void (*)(HWND)> g_present{nullptr};

// Bumped whenever a window's image may have changed (see ComposeScreen).
std::atomic<unsigned> g_imagesChanged{0};

void Present(HWND h) {
  ++g_imagesChanged;
  auto hook = g_present.load();
  if (hook && h && IsWindow(h)) hook(GetAncestor(h, GA_ROOT));
}
cairo_surface_t* g_screen = nullptr;
// Bumped whenever the screen's image is made anew (a new size).
std::atomic<unsigned> g_screenGeneration{0};

DWORD Style(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }
DWORD ExStyle(HWND h) { return (DWORD)GetWindowLong(h, GWL_EXSTYLE); }

RECT ScreenWindowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}
RECT ScreenClientRect(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  POINT p{0, 0};
  ClientToScreen(h, &p);
  OffsetRect(&r, p.x, p.y);
  return r;
}

void Subtract(HRGN rgn, const RECT& r) {
  HRGN t = CreateRectRgnIndirect(&r);
  CombineRgn(rgn, rgn, t, RGN_DIFF);
  DeleteObject(t);
}
void Intersect(HRGN rgn, const RECT& r) {
  HRGN t = CreateRectRgnIndirect(&r);
  CombineRgn(rgn, rgn, t, RGN_AND);
  DeleteObject(t);
}

// What of a window (or its client area) can be seen, in screen coordinates.
HRGN VisibleRegion(HWND h, bool window, bool clipChildren) {
  const RECT area = window ? ScreenWindowRect(h) : ScreenClientRect(h);
  HRGN rgn = CreateRectRgnIndirect(&area);
  if (!IsWindowVisible(h)) {
    SetRectRgn(rgn, 0, 0, 0, 0);
    return rgn;
  }
  for (HWND c = h; c && (Style(c) & WS_CHILD); c = GetParent(c)) {
    HWND p = GetParent(c);
    if (!p) break;
    Intersect(rgn, ScreenClientRect(p));
    if (Style(c) & WS_CLIPSIBLINGS)
      for (HWND s = GetWindow(c, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
        if (Style(s) & WS_VISIBLE) Subtract(rgn, ScreenWindowRect(s));
  }
  if (clipChildren)
    for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
      if (Style(k) & WS_VISIBLE) Subtract(rgn, ScreenWindowRect(k));
  return rgn;
}

cairo_surface_t* ScreenSurface() {
  std::lock_guard<std::mutex> g(g_m);
  const int w = std::max(1, GetSystemMetrics(SM_CXSCREEN)), h = std::max(1, GetSystemMetrics(SM_CYSCREEN));
  if (g_screen && (cairo_image_surface_get_width(g_screen) != w || cairo_image_surface_get_height(g_screen) != h)) {
    cairo_surface_destroy(g_screen);  // the screen changed size
    g_screen = nullptr;
  }
  if (!g_screen) {
    g_screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    ++g_screenGeneration;
  }
  return g_screen;
}

// The visible top-level windows of the calling thread, topmost first (the
// images of other threads' windows are theirs to paint: a screen DC on a
// worker thread, which only measures, neither reads nor writes them).
std::vector<HWND> OwnTopLevels() {
  std::vector<HWND> out;
  const DWORD self = GetCurrentProcessId(), thread = GetCurrentThreadId();
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(h, &pid) == thread && pid == self && IsWindowVisible(h)) out.push_back(h);
  }
  return out;
}
// One composition or write-back at a time.
std::mutex g_screenLock;

// The screen's image as the windows show it (the top one where they
// overlap); what is not a window keeps what was drawn there (black at first).
// It is made again only when a window's image, place or stacking changed
// since it was made or last drawn into the windows.
struct ScreenImage {
  unsigned generation = ~0u;
  unsigned imagesChanged = ~0u;
  std::vector<std::pair<HWND, RECT>> windows;  // topmost first
} g_screenImage;

bool RegionRects(HRGN rgn, std::vector<RECT>* out);

// Makes the screen's image show the calling thread's windows, unless it
// already does.  Before each drawing on or read of the screen.
void SyncScreen(cairo_surface_t* screen, unsigned generation) {
  std::lock_guard<std::mutex> lock(g_screenLock);
  std::vector<std::pair<HWND, RECT>> windows;
  for (HWND h : OwnTopLevels()) windows.emplace_back(h, ScreenWindowRect(h));
  auto same = [](const auto& a, const auto& b) { return a.first == b.first && EqualRect(&a.second, &b.second); };
  const unsigned changed = g_imagesChanged.load();
  if (g_screenImage.generation == generation && g_screenImage.imagesChanged == changed &&
      std::equal(windows.begin(), windows.end(), g_screenImage.windows.begin(), g_screenImage.windows.end(), same))
    return;
  cairo_t* cr = cairo_create(screen);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // black where windows were and are no more (everywhere on a new image)
  HRGN gone = CreateRectRgn(0, 0, 0, 0);
  if (g_screenImage.generation != generation)
    SetRectRgn(gone, 0, 0, cairo_image_surface_get_width(screen), cairo_image_surface_get_height(screen));
  else
    for (const auto& w : g_screenImage.windows) {
      HRGN t = CreateRectRgnIndirect(&w.second);
      CombineRgn(gone, gone, t, RGN_OR);
      DeleteObject(t);
    }
  for (const auto& w : windows) Subtract(gone, w.second);
  std::vector<RECT> rects;
  if (RegionRects(gone, &rects) && !rects.empty()) {
    for (const RECT& r : rects) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
  }
  DeleteObject(gone);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {  // bottom first
    cairo_surface_t* s = quilex::paint::WindowSurface(it->first);
    if (!s) continue;
    cairo_surface_flush(s);
    const RECT& r = it->second;
    cairo_set_source_surface(cr, s, r.left, r.top);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  g_screenImage.generation = generation;
  g_screenImage.imagesChanged = changed;
  g_screenImage.windows = std::move(windows);
}

// What was drawn in `box` of the screen goes into the windows at once, each
// where it can be seen (nothing into the parts that windows above it cover).
void DrawnOnScreen(cairo_surface_t* screen, unsigned generation, const RECT& box) {
  std::lock_guard<std::mutex> lock(g_screenLock);
  if (g_screenImage.generation != generation) return;  // the screen has a new image
  cairo_surface_flush(screen);
  const unsigned before = g_imagesChanged.load();
  unsigned presented = 0;
  HRGN covered = CreateRectRgn(0, 0, 0, 0);
  std::vector<RECT> rects;
  for (HWND top : OwnTopLevels()) {
    const RECT r = ScreenWindowRect(top);
    RECT hit;
    if (IntersectRect(&hit, &r, &box)) {
      HRGN seen = CreateRectRgnIndirect(&hit);
      CombineRgn(seen, seen, covered, RGN_DIFF);
      cairo_surface_t* s = quilex::paint::WindowSurface(top);
      if (s && RegionRects(seen, &rects) && !rects.empty()) {
        cairo_t* cr = cairo_create(s);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        for (const RECT& v : rects)
          cairo_rectangle(cr, v.left - r.left, v.top - r.top, v.right - v.left, v.bottom - v.top);
        cairo_clip(cr);
        cairo_set_source_surface(cr, screen, -r.left, -r.top);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(s);
        Present(top);
        ++presented;
      }
      DeleteObject(seen);
    }
    HRGN t = CreateRectRgnIndirect(&r);
    CombineRgn(covered, covered, t, RGN_OR);
    DeleteObject(t);
  }
  DeleteObject(covered);
  // the windows now show what the image shows: it stays in step unless
  // something else changed a window meanwhile
  if (g_screenImage.imagesChanged == before && g_imagesChanged.load() == before + presented)
    g_screenImage.imagesChanged = before + presented;
}

// The window each window DC draws on (screen DCs: null), for WindowFromDC
// and for ReleaseDC of a screen DC.
std::mutex g_dcLock;
std::map<HDC, HWND> g_dcWindows;
HDC Remember(HDC dc, HWND h) {
  if (dc) {
    std::lock_guard<std::mutex> g(g_dcLock);
    g_dcWindows[dc] = h;
  }
  return dc;
}
// Forgets a DC; true when it was a screen DC.
bool Forget(HDC dc) {
  std::lock_guard<std::mutex> g(g_dcLock);
  auto it = g_dcWindows.find(dc);
  if (it == g_dcWindows.end()) return false;
  const bool screen = it->second == nullptr;
  g_dcWindows.erase(it);
  return screen;
}

// A DC on the screen.  Its image (what the windows show) is brought up to
// date only when the DC draws or reads pixels, so a screen DC that only
// measures text copies nothing; each drawing goes into the windows under it
// at once (a drag outline shows while the DC is held), and nothing is
// written back on release.
HDC MakeScreenDC(HRGN extra) {
  cairo_surface_t* s = ScreenSurface();
  const unsigned generation = g_screenGeneration.load();
  HDC dc = quilex::CreateSyncedDCForSurface(
      s, POINT{0, 0}, SIZE{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)}, extra,
      [s, generation] { SyncScreen(s, generation); },
      [s, generation](const RECT& box) { DrawnOnScreen(s, generation, box); });
  return Remember(dc, nullptr);
}

// A DC on a window's part (`window`: the whole window, else the client
// area), clipped to what can be seen and to `extra` (screen coordinates).
HDC MakeWindowDC(HWND h, bool window, bool clipChildren, HRGN extra, bool throughLock = false) {
  quilex::paint::Install();
  if (!h) return MakeScreenDC(extra);  // what the windows show, drawn over on release
  if (!IsWindow(h)) return nullptr;
  HWND top = GetAncestor(h, GA_ROOT);
  cairo_surface_t* surface = quilex::paint::WindowSurface(top);
  if (!surface) return nullptr;
  const RECT topRect = ScreenWindowRect(top);
  const RECT area = window ? ScreenWindowRect(h) : ScreenClientRect(h);
  HRGN rgn = VisibleRegion(h, window, clipChildren);
  if (extra) CombineRgn(rgn, rgn, extra, RGN_AND);
  if (HWND locked = GetLockedWindow(); locked && !throughLock && (locked == h || IsChild(locked, h)))
    SetRectRgn(rgn, 0, 0, 0, 0);
  OffsetRgn(rgn, -area.left, -area.top);
  HDC dc = quilex::CreateDCForSurface(surface, POINT{area.left - topRect.left, area.top - topRect.top},
                                      SIZE{area.right - area.left, area.bottom - area.top}, rgn);
  DeleteObject(rgn);
  return Remember(dc, h);
}

// The rectangles of a region.
bool RegionRects(HRGN rgn, std::vector<RECT>* out) {
  out->clear();
  const DWORD size = GetRegionData(rgn, 0, nullptr);
  if (!size) return false;
  std::vector<unsigned char> buf(size);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  if (GetRegionData(rgn, size, data) != size) return false;
  const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
  out->assign(r, r + data->rdh.nCount);
  return true;
}

HRGN RegionOf(const std::vector<RECT>& rects, POINT offset) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  for (RECT r : rects) {
    OffsetRect(&r, offset.x, offset.y);
    HRGN t = CreateRectRgnIndirect(&r);
    CombineRgn(rgn, rgn, t, RGN_OR);
    DeleteObject(t);
  }
  return rgn;
}

bool HasNonClient(HWND h) {
  RECT w = ScreenWindowRect(h), c = ScreenClientRect(h);
  return !EqualRect(&w, &c);
}

// ---- the classic non-client area -------------------------------------------------------------
struct Layout {
  RECT window;    // window coordinates (0,0 at the top-left corner)
  RECT client;    // window coordinates
  int frame = 0;  // thick or dialog frame or border
  int edge = 0;   // client or static edge
  RECT caption{};
  bool hasCaption = false;
  bool tool = false;
  RECT vscroll{}, hscroll{}, sizeBox{};
};

Layout LayoutOf(HWND h) {
  Layout l;
  const DWORD style = Style(h), ex = ExStyle(h);
  const RECT wr = ScreenWindowRect(h), cr = ScreenClientRect(h);
  l.window = RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  l.client = cr;
  OffsetRect(&l.client, -wr.left, -wr.top);
  if (style & WS_THICKFRAME) l.frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) l.frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) l.frame = GetSystemMetrics(SM_CXBORDER);
  if (ex & WS_EX_CLIENTEDGE) l.edge += GetSystemMetrics(SM_CXEDGE);
  if (ex & WS_EX_STATICEDGE) l.edge += GetSystemMetrics(SM_CXBORDER);
  l.tool = (ex & WS_EX_TOOLWINDOW) != 0;
  l.hasCaption = (style & WS_CAPTION) == WS_CAPTION;
  if (l.hasCaption) {
    const int cap = GetSystemMetrics(l.tool ? SM_CYSMCAPTION : SM_CYCAPTION);
    l.caption = RECT{l.frame, l.frame, l.window.right - l.frame, l.frame + cap - 1};
  }
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_VSCROLL) l.vscroll = RECT{l.client.right, l.client.top, l.client.right + sb, l.client.bottom};
  if (style & WS_HSCROLL) l.hscroll = RECT{l.client.left, l.client.bottom, l.client.right, l.client.bottom + sb};
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL))
    l.sizeBox = RECT{l.client.right, l.client.bottom, l.client.right + sb, l.client.bottom + sb};
  return l;
}

void Fill(HDC dc, RECT r, int color) { FillRect(dc, &r, (HBRUSH)(INT_PTR)(color + 1)); }

// The parts of a scroll bar laid out in `r`: arrows, track and thumb.
struct BarParts {
  SCROLLINFO si{};
  UINT disabled = 0;
  bool vert = false;
  bool active = false;  // has a thumb
  RECT up{}, down{}, track{}, thumb{};
  int trackLen = 0, thumbLen = 0, span = 0;
};

// The same for a bar in a given state (window bars and the scroll-bar control).
BarParts PartsFrom(const SCROLLINFO& state, UINT disabled, bool vert, RECT r) {
  BarParts b;
  b.si = state;
  b.disabled = disabled;
  b.vert = vert;
  const SCROLLINFO& si = b.si;
  const int len = b.vert ? r.bottom - r.top : r.right - r.left;
  const int thick = b.vert ? r.right - r.left : r.bottom - r.top;
  const int arrow = std::min(thick, len / 2);
  const int range = si.nMax - si.nMin;
  b.up = b.down = r;
  if (b.vert) b.up.bottom = r.top + arrow, b.down.top = r.bottom - arrow;
  else b.up.right = r.left + arrow, b.down.left = r.right - arrow;
  b.track = r;
  if (b.vert) b.track.top = b.up.bottom, b.track.bottom = b.down.top;
  else b.track.left = b.up.right, b.track.right = b.down.left;
  b.trackLen = b.vert ? b.track.bottom - b.track.top : b.track.right - b.track.left;
  b.active = range > 0 && (int)si.nPage <= range && b.disabled != ESB_DISABLE_BOTH && b.trackLen > 0;
  if (!b.active) return b;
  int thumb = si.nPage ? (int)((long long)si.nPage * b.trackLen / (range + 1)) : thick;
  b.thumbLen = std::clamp(thumb, std::min(8, b.trackLen), b.trackLen);
  b.span = range + 1 - std::max<int>((int)si.nPage, 1);
  const int at = b.span > 0 ? (int)((long long)(si.nPos - si.nMin) * (b.trackLen - b.thumbLen) / b.span) : 0;
  b.thumb = b.track;
  if (b.vert) b.thumb.top += at, b.thumb.bottom = b.thumb.top + b.thumbLen;
  else b.thumb.left += at, b.thumb.right = b.thumb.left + b.thumbLen;
  return b;
}

BarParts PartsOf(HWND h, int bar, RECT r) {
  SCROLLINFO si{};
  UINT disabled = 0;
  quilex::user::ScrollState(h, bar, &si, &disabled);
  return PartsFrom(si, disabled, bar == SB_VERT, r);
}

void DrawBar(HDC dc, BarParts b) {
  const UINT off = b.active ? 0 : DFCS_INACTIVE;
  DrawFrameControl(
      dc, &b.up, DFC_SCROLL,
      (b.vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off | ((b.disabled & ESB_DISABLE_UP) ? DFCS_INACTIVE : 0));
  DrawFrameControl(
      dc, &b.down, DFC_SCROLL,
      (b.vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off | ((b.disabled & ESB_DISABLE_DOWN) ? DFCS_INACTIVE : 0));
  Fill(dc, b.track, COLOR_SCROLLBAR);
  if (!b.active) return;
  Fill(dc, b.thumb, COLOR_BTNFACE);
  DrawEdge(dc, &b.thumb, EDGE_RAISED, BF_RECT);
}

void DrawScrollBar(HDC dc, HWND h, int bar, RECT r) { DrawBar(dc, PartsOf(h, bar, r)); }

// Runs the calling thread's messages with the capture on `h` until the left
// button goes up or the capture goes; `move` sees every cursor position
// (screen coordinates).  Returns whether the button went up (and where).
void PaintPendingNow() { quilex::paint::PaintPending(); }

constexpr UINT_PTR kRepeatTimer = 0xFFF7;  // auto-repeat of scroll-bar arrows and track

// What a loop's keys do: passed on to the windows, taken, or the loop ended.
enum class LoopKey { Pass, Taken, End };

template <class Move, class Tick, class Key>
bool TrackWithCapture(HWND h, Move move, POINT* upAt, Tick tick, Key key) {
  SetCapture(h);
  MSG msg;
  bool up = false;
  while (GetCapture() == h && GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.hwnd == h && msg.message == WM_TIMER && msg.wParam == kRepeatTimer) {
      tick();
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      const LoopKey k = key((UINT)msg.wParam);
      if (k == LoopKey::End) break;
      if (k == LoopKey::Taken) continue;
    }
    if (msg.hwnd == h && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ClientToScreen(h, &p);
      if (msg.message == WM_LBUTTONUP) {
        if (upAt) *upAt = p;
        up = true;
        break;
      }
      move(p);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (GetCapture() == h) ReleaseCapture();
  return up;
}

template <class Move, class Tick>
bool TrackWithCapture(HWND h, Move move, POINT* upAt, Tick tick) {
  return TrackWithCapture(h, move, upAt, tick, [](UINT) { return LoopKey::Pass; });
}

template <class Move>
bool TrackWithCapture(HWND h, Move move, POINT* upAt) {
  return TrackWithCapture(h, move, upAt, [] {});
}

// A press on a window's scroll bar: arrows scroll by lines, the track by
// pages, the thumb follows the cursor (SB_THUMBTRACK, then SB_THUMBPOSITION).
// `r` is the bar's screen rectangle, `parts` lays it out in its current state.
template <class Parts, class Send>
void TrackBarPress(HWND h, RECT r, POINT at, Parts parts, Send send) {
  BarParts b = parts(r);
  if (!b.active) return;
  const int c = b.vert ? at.y : at.x;
  if (PtInRect(&b.thumb, at)) {
    const int grab = c - (b.vert ? b.thumb.top : b.thumb.left);
    const int base = b.vert ? b.track.top : b.track.left;
    int pos = b.si.nPos;
    auto posAt = [&](POINT p) {
      const int off = std::clamp((b.vert ? p.y : p.x) - grab - base, 0, b.trackLen - b.thumbLen);
      const int room = b.trackLen - b.thumbLen;
      return b.si.nMin + (room > 0 ? (int)(((long long)off * b.span + room / 2) / room) : 0);
    };
    TrackWithCapture(
        h,
        [&](POINT p) {
          pos = posAt(p);
          send(SB_THUMBTRACK, pos);
        },
        nullptr);
    send(SB_THUMBPOSITION, pos);
    send(SB_ENDSCROLL, 0);
    return;
  }
  int code;
  if (PtInRect(&b.up, at)) code = SB_LINEUP;
  else if (PtInRect(&b.down, at)) code = SB_LINEDOWN;
  else code = c < (b.vert ? b.thumb.top : b.thumb.left) ? SB_PAGEUP : SB_PAGEDOWN;
  send(code, 0);
  // Held down, the press repeats after the keyboard delay, then every 50 ms,
  // while the cursor stays on the part it pressed (the track: on its side of
  // the thumb).
  POINT cursor = at;
  SetTimer(h, kRepeatTimer, 400, nullptr);
  TrackWithCapture(
      h, [&](POINT p) { cursor = p; }, nullptr,
      [&] {
        SetTimer(h, kRepeatTimer, 50, nullptr);
        b = parts(r);
        const int cc = b.vert ? cursor.y : cursor.x;
        bool still;
        if (code == SB_LINEUP) still = PtInRect(&b.up, cursor);
        else if (code == SB_LINEDOWN) still = PtInRect(&b.down, cursor);
        else
          still = PtInRect(&b.track, cursor) && !PtInRect(&b.thumb, cursor) &&
                  (code == SB_PAGEUP) == (cc < (b.vert ? b.thumb.top : b.thumb.left));
        if (still) send(code, 0);
      });
  KillTimer(h, kRepeatTimer);
  send(SB_ENDSCROLL, 0);
}

void ScrollBarPress(HWND h, int bar, POINT at) {
  const Layout l = LayoutOf(h);
  RECT r = bar == SB_VERT ? l.vscroll : l.hscroll;
  const RECT wr = ScreenWindowRect(h);
  OffsetRect(&r, wr.left, wr.top);
  const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  TrackBarPress(
      h, r, at, [&](RECT rr) { return PartsOf(h, bar, rr); },
      [&](int code, int pos) {
        // the message has room for 16 bits of the position: the whole of it
        // is the bar's track position
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) quilex::user::SetScrollTrackPos(h, bar, pos);
        SendMessage(h, msg, MAKEWPARAM(code, (WORD)pos), 0);
      });
}

// Moving (SC_MOVE) or sizing (SC_SIZE + WMSZ edge) a window: it follows the
// cursor until the button goes up or the capture goes.  The arrow keys move
// it (or its edges) too, by steps; sized from the keyboard, the first arrow
// of each direction picks the edge it moves.  Enter ends the loop where the
// window is, Escape puts the window back where it was.
void MoveSizeLoop(HWND h, bool sizing, int edge, POINT start) {
  if (IsZoomed(h) || IsIconic(h)) return;
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  const RECT first = ScreenWindowRect(h);
  HWND parent = (Style(h) & WS_CHILD) ? GetParent(h) : nullptr;
  bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
  bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
  // the sizes the window may take, asked of it once as the loop begins: no
  // smaller than the desktop lets a window be, nor larger than the screen
  // with its frame
  MINMAXINFO limits{};
  if (sizing) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    limits.ptMaxSize = POINT{cx, cy};
    limits.ptMaxTrackSize = POINT{cx + 8, cy + 8};
    limits.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&limits);
  }
  auto place = [&](const RECT& r, bool size) {
    POINT o{r.left, r.top};
    if (parent) ScreenToClient(parent, &o);
    SetWindowPos(h, nullptr, o.x, o.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (size ? 0 : SWP_NOSIZE));
    PaintPendingNow();
  };
  auto follow = [&](POINT p) {
    const int dx = p.x - start.x, dy = p.y - start.y;
    RECT r = first;
    if (!sizing) {
      OffsetRect(&r, dx, dy);
    } else {
      // the edges the user moves, as far as the window's smallest and
      // largest size let them go (the other edges stay)
      auto bound = [](LONG& moved, LONG fixed, int dir, long long want, LONG least, LONG most) {
        const long long size = std::clamp<long long>(dir * (want - fixed), least, std::max(least, most));
        moved = (LONG)(fixed + dir * size);
      };
      if (left) bound(r.left, r.right, -1, (long long)r.left + dx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
      if (right) bound(r.right, r.left, 1, (long long)r.right + dx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
      if (top) bound(r.top, r.bottom, -1, (long long)r.top + dy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
      if (bottom) bound(r.bottom, r.top, 1, (long long)r.bottom + dy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
    }
    SendMessage(h, sizing ? WM_SIZING : WM_MOVING, sizing ? (WPARAM)edge : 0, (LPARAM)&r);
    place(r, sizing);
  };
  constexpr int kStep = 8;  // pixels an arrow key moves
  POINT at = start;         // where the window follows: the cursor, or where the keys took it
  bool cancelled = false;
  TrackWithCapture(
      h,
      [&](POINT p) {
        at = p;
        follow(p);
      },
      nullptr, [] {},
      [&](UINT vk) {
        switch (vk) {
          case VK_RETURN: return LoopKey::End;
          case VK_ESCAPE: cancelled = true; return LoopKey::End;
          case VK_LEFT:
          case VK_RIGHT:
          case VK_UP:
          case VK_DOWN: {
            const int dx = vk == VK_LEFT ? -kStep : vk == VK_RIGHT ? kStep : 0;
            const int dy = vk == VK_UP ? -kStep : vk == VK_DOWN ? kStep : 0;
            if (sizing && dx && !left && !right) (dx < 0 ? left : right) = true;
            if (sizing && dy && !top && !bottom) (dy < 0 ? top : bottom) = true;
            at.x += dx;
            at.y += dy;
            SetCursorPos(at.x, at.y);
            follow(at);
            return LoopKey::Taken;
          }
          default: return LoopKey::Pass;
        }
      });
  if (cancelled) place(first, true);
  SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// A press on a caption button: the command when the button is released over it.
void CaptionButtonPress(HWND h, LRESULT hit) {
  POINT up{};
  if (!TrackWithCapture(
          h, [](POINT) {}, &up))
    return;
  if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(up.x, up.y)) != hit) return;
  WPARAM cmd = hit == HTCLOSE ? SC_CLOSE : hit == HTMINBUTTON ? SC_MINIMIZE : IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE;
  SendMessage(h, WM_SYSCOMMAND, cmd, MAKELPARAM(up.x, up.y));
}

void DrawCaption(HDC dc, HWND h, const Layout& l, bool active) {
  const DWORD style = Style(h);
  RECT cap = l.caption;
  Fill(dc, RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, COLOR_BTNFACE);
  Fill(dc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const int capH = cap.bottom - cap.top + 1;
  const int bw = GetSystemMetrics(l.tool ? SM_CXSMSIZE : SM_CXSIZE);
  int x = cap.right;
  int textRight = cap.right;
  if (style & WS_SYSMENU) {
    RECT b{x - 2 - bw, cap.top + 2, x - 2, cap.top + capH - 3};
    DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    x -= bw + 2;
    textRight = b.left;
    if (!l.tool && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
      RECT m{x - bw, cap.top + 2, x, cap.top + capH - 3};
      DrawFrameControl(
          dc, &m, DFC_CAPTION,
          (IsZoomed(h) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) | ((style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
      RECT n{x - 2 * bw, cap.top + 2, x - bw, cap.top + capH - 3};
      DrawFrameControl(
          dc, &n, DFC_CAPTION,
          (IsIconic(h) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) | ((style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
      textRight = n.left;
    }
  }
  char text[256];
  const int n = GetWindowText(h, text, sizeof(text));
  if (n <= 0) return;
  // The system's caption font: Tahoma bold, 8 points at the screen's logical
  // resolution (small captions the same).
  NONCLIENTMETRICS metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirect(&metrics.lfCaptionFont);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT tr{cap.left + 2, cap.top, textRight - 2, cap.bottom};
  DrawText(dc, text, n, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  DeleteObject(font);
}

std::map<HWND, bool>& ActiveFlags() {
  static std::map<HWND, bool> m;
  return m;
}

void DrawNonClient(HWND h) {
  if (!HasNonClient(h)) return;
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  const Layout l = LayoutOf(h);
  const DWORD style = Style(h), ex = ExStyle(h);
  bool active;
  {
    std::lock_guard<std::mutex> g(g_m);
    auto it = ActiveFlags().find(h);
    active = it != ActiveFlags().end() ? it->second : GetActiveWindow() == h;
  }
  if (style & WS_CHILD) active = active || GetActiveWindow() == h;
  ExcludeClipRect(dc, l.client.left, l.client.top, l.client.right, l.client.bottom);
  RECT r = l.window;
  if (style & WS_THICKFRAME) {
    Fill(dc, r, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    Fill(dc, r, COLOR_BTNFACE);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, (HBRUSH)(INT_PTR)(COLOR_WINDOWFRAME + 1));
  }
  InflateRect(&r, -l.frame, -l.frame);
  if (l.hasCaption) {
    DrawCaption(dc, h, l, active);
    r.top = l.caption.bottom + 1;
  }
  if (!(style & WS_CHILD) && GetMenu(h)) {
    const quilex::menus::BarLayout bar = quilex::menus::BarOf(h);
    if (bar.rows > 0) {
      quilex::menus::DrawBar(dc, h, bar);
      r.top = bar.bar.bottom;
    }
  }
  if (ex & WS_EX_CLIENTEDGE) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  }
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  if (style & WS_VSCROLL) DrawScrollBar(dc, h, SB_VERT, l.vscroll);
  if (style & WS_HSCROLL) DrawScrollBar(dc, h, SB_HORZ, l.hscroll);
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) Fill(dc, l.sizeBox, COLOR_BTNFACE);
  ReleaseDC(h, dc);
}

struct Caret {
  HWND hwnd = nullptr;
  int w = 0, h = 0;
  POINT pos{};
  int hidden = 1;
  bool drawn = false;
  UINT blink = 530;
  int id = 0;  // which CreateCaret made it (a paint shows again only the caret it hid)
};
std::recursive_mutex g_caretLock;
Caret g_caret;
int g_caretIds = 0;

void FlipCaret() {
  HDC dc = GetDC(g_caret.hwnd);
  if (dc) {
    PatBlt(dc, g_caret.pos.x, g_caret.pos.y, g_caret.w, g_caret.h, DSTINVERT);
    ReleaseDC(g_caret.hwnd, dc);
  }
  g_caret.drawn = !g_caret.drawn;
}

// Hides the caret when it belongs to `h` or a window inside it; the caret's
// id for ShowHiddenCaret, 0 when none was hidden.
int HideCaretWithin(HWND h) {
  std::lock_guard<std::recursive_mutex> c(g_caretLock);
  if (!g_caret.hwnd || !(g_caret.hwnd == h || IsChild(h, g_caret.hwnd)) || !HideCaret(g_caret.hwnd)) return 0;
  return g_caret.id;
}
// Shows the caret HideCaretWithin hid, unless another has been made since.
void ShowHiddenCaret(int id) {
  std::lock_guard<std::recursive_mutex> c(g_caretLock);
  if (id && g_caret.id == id) ShowCaret(g_caret.hwnd);
}

bool DefaultPainting(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (quilex::menus::DefaultMessage(h, msg, wParam, lParam, result)) return true;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      *result = 0;
      return true;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = (HBRUSH)GetClassLongPtr(h, GCL_HBRBACKGROUND);
      if (!brush) return (*result = 0), true;
      RECT rc;
      GetClientRect(h, &rc);
      FillRect((HDC)wParam, &rc, brush);
      *result = 1;
      return true;
    }
    case WM_NCPAINT:
      DrawNonClient(h);
      *result = 0;
      return true;
    case WM_NCACTIVATE: {
      std::lock_guard<std::mutex> g(g_m);
      ActiveFlags()[h] = wParam != 0;
    }
      if (IsWindowVisible(h)) DrawNonClient(h);
      *result = TRUE;
      return true;
    case WM_NCLBUTTONDBLCLK:
      // A second press on a scroll bar soon after the first is a press of
      // its own: the thumb follows it, the arrows and the track scroll again.
      if (wParam != HTVSCROLL && wParam != HTHSCROLL) return false;
      [[fallthrough]];
    case WM_NCLBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) ScrollBarPress(h, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, at);
      else if (wParam == HTCLOSE || wParam == HTMINBUTTON || wParam == HTMAXBUTTON)
        CaptionButtonPress(h, (LRESULT)wParam);
      else if (wParam == HTCAPTION) SendMessage(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      else if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT && (Style(h) & WS_THICKFRAME))
        SendMessage(h, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
      else return false;
      *result = 0;
      return true;
    }
    case WM_SYSCOMMAND: {
      const UINT cmd = (UINT)(wParam & 0xFFF0);
      if (cmd != SC_MOVE && cmd != SC_SIZE) return false;
      // A press on the caption or a border starts the loop with the button
      // down; when it is already up (a handler's own capture loop took the
      // release) there is nothing to follow and no release would end it.
      const bool byMouse = (wParam & 0x0F) != 0;
      if (byMouse && !(GetKeyState(VK_LBUTTON) & 0x8000)) return (*result = 0), true;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!lParam) GetCursorPos(&at);
      MoveSizeLoop(h, cmd == SC_SIZE, (int)(wParam & 0x0F), at);
      *result = 0;
      return true;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Window-coloured edits and list boxes, the rest on the button face.
      const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      const int back = msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : window ? COLOR_WINDOW : COLOR_3DFACE;
      SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor((HDC)wParam, GetSysColor(back));
      *result = (LRESULT)GetSysColorBrush(back);
      return true;
    }
    case WM_NCDESTROY: {
      {
        std::lock_guard<std::recursive_mutex> c(g_caretLock);
        if (g_caret.hwnd == h) g_caret = Caret{};
      }
      std::lock_guard<std::mutex> g(g_m);
      ActiveFlags().erase(h);
      auto it = g_surfaces.find(h);
      if (it != g_surfaces.end()) {
        cairo_surface_destroy(it->second.s);  // DCs still on it hold their own reference
        g_surfaces.erase(it);
      }
      return false;
    }
    default: return false;
  }
}

}  // namespace

// ---- device contexts ---------------------------------------------------------------------------
HDC GetDC(HWND hWnd) { return MakeWindowDC(hWnd, false, hWnd && (Style(hWnd) & WS_CLIPCHILDREN), nullptr); }
HDC GetWindowDC(HWND hWnd) {
  return MakeWindowDC(hWnd, hWnd != nullptr, hWnd && (Style(hWnd) & WS_CLIPCHILDREN), nullptr);
}
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags) {
  HRGN extra = nullptr;
  if (hrgnClip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    if (flags & DCX_INTERSECTRGN) {
      extra = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(extra, hrgnClip, nullptr, RGN_COPY);
    } else {
      extra = CreateRectRgn(-4000000, -4000000, 4000000, 4000000);
      CombineRgn(extra, extra, hrgnClip, RGN_DIFF);
    }
  }
  const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (hWnd && (Style(hWnd) & WS_CLIPCHILDREN));
  HDC dc = MakeWindowDC(hWnd, hWnd && (flags & DCX_WINDOW), clipChildren, extra, (flags & DCX_LOCKWINDOWUPDATE) != 0);
  if (extra) DeleteObject(extra);
  return dc;
}
int ReleaseDC(HWND hWnd, HDC hDC) {
  const bool screen = hDC && Forget(hDC);
  const int done = hDC && DeleteDC(hDC) ? 1 : 0;
  if (done && !screen) Present(hWnd);  // a screen DC's drawing went into the windows as it was drawn
  return done;
}

HWND WindowFromDC(HDC hDC) {
  std::lock_guard<std::mutex> g(g_dcLock);
  auto it = g_dcWindows.find(hDC);
  return it == g_dcWindows.end() ? nullptr : it->second;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
  if (!ps || !IsWindow(hWnd)) return nullptr;
  *ps = PAINTSTRUCT{};
  // the caret of the window or of a window inside it (whose place the
  // paint may change) is hidden until EndPaint
  ps->fRestore = HideCaretWithin(hWnd);
  // the frame and scroll bars only when something invalidated them
  if (HasNonClient(hWnd) && IsWindowVisible(hWnd) && quilex::user::TakeFrameInvalid(hWnd))
    SendMessage(hWnd, WM_NCPAINT, 1, 0);
  RECT rc{};
  bool erase = false;
  std::vector<RECT> rects;
  if (!quilex::user::TakeUpdateRegion(hWnd, &rc, &rects, &erase)) SetRectEmpty(&rc);
  POINT o{0, 0};
  ClientToScreen(hWnd, &o);
  HRGN clip = RegionOf(rects, o);
  HDC dc = MakeWindowDC(hWnd, false, Style(hWnd) & WS_CLIPCHILDREN, clip);
  DeleteObject(clip);
  ps->hdc = dc;
  ps->rcPaint = rc;
  ps->fErase = FALSE;
  if (erase && dc && !IsRectEmpty(&rc)) ps->fErase = SendMessage(hWnd, WM_ERASEBKGND, (WPARAM)dc, 0) == 0;
  return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) {
    Forget(ps->hdc);
    DeleteDC(ps->hdc);
  }
  if (ps) ShowHiddenCaret(ps->fRestore);
  Present(hWnd);
  return TRUE;
}

// ---- caret ---------------------------------------------------------------------------------------------
BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
  if (!IsWindow(hWnd)) return FALSE;
  DestroyCaret();
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  g_caret = Caret{hWnd,
                  nWidth ? nWidth : GetSystemMetrics(SM_CXBORDER),
                  nHeight ? nHeight : GetSystemMetrics(SM_CYBORDER),
                  POINT{0, 0},
                  1,
                  false,
                  g_caret.blink,
                  ++g_caretIds};
  return TRUE;
}
BOOL DestroyCaret() {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  if (!g_caret.hwnd) return FALSE;
  if (g_caret.drawn && IsWindow(g_caret.hwnd)) FlipCaret();
  const UINT blink = g_caret.blink;
  g_caret = Caret{};
  g_caret.blink = blink;
  return TRUE;
}
BOOL ShowCaret(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  if (!g_caret.hwnd || (hWnd && hWnd != g_caret.hwnd) || g_caret.hidden == 0) return FALSE;
  if (--g_caret.hidden == 0 && !g_caret.drawn) FlipCaret();
  return TRUE;
}
BOOL HideCaret(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  if (!g_caret.hwnd || (hWnd && hWnd != g_caret.hwnd)) return FALSE;
  ++g_caret.hidden;
  if (g_caret.drawn) FlipCaret();
  return TRUE;
}
BOOL SetCaretPos(int X, int Y) {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  if (!g_caret.hwnd) return FALSE;
  if (g_caret.drawn) FlipCaret();
  g_caret.pos = POINT{X, Y};
  if (g_caret.hidden == 0) FlipCaret();
  return TRUE;
}
BOOL GetCaretPos(LPPOINT p) {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  if (!p || !g_caret.hwnd) return FALSE;
  *p = g_caret.pos;
  return TRUE;
}
HWND quilex::paint::CaretWindow(RECT* clientRect) {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  if (!g_caret.hwnd || !IsWindow(g_caret.hwnd)) return nullptr;
  if (clientRect)
    *clientRect = RECT{g_caret.pos.x, g_caret.pos.y, g_caret.pos.x + g_caret.w, g_caret.pos.y + g_caret.h};
  return g_caret.hwnd;
}

UINT GetCaretBlinkTime() {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  return g_caret.blink;
}
BOOL SetCaretBlinkTime(UINT ms) {
  std::lock_guard<std::recursive_mutex> g(g_caretLock);
  g_caret.blink = ms;
  return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
  std::vector<RECT> rects;
  if (!hRgn) return InvalidateRect(hWnd, nullptr, bErase);
  if (!RegionRects(hRgn, &rects)) return FALSE;
  for (const RECT& r : rects) InvalidateRect(hWnd, &r, bErase);
  return IsWindow(hWnd);
}
BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
  std::vector<RECT> rects;
  if (!hRgn) return ValidateRect(hWnd, nullptr);
  if (!RegionRects(hRgn, &rects)) return FALSE;
  for (const RECT& r : rects) ValidateRect(hWnd, &r);
  return IsWindow(hWnd);
}
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL) {
  std::vector<RECT> rects;
  quilex::user::UpdateRegion(hWnd, &rects);
  HRGN u = RegionOf(rects, POINT{0, 0});
  CombineRgn(hRgn, u, nullptr, RGN_COPY);
  DeleteObject(u);
  RECT box;
  return GetRgnBox(hRgn, &box);
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags) {
  if (!IsWindow(hWnd)) return ERROR;
  RECT client;
  GetClientRect(hWnd, &client);
  std::vector<RECT> pending;
  const bool hadUpdate = quilex::user::UpdateRegion(hWnd, &pending);
  HDC dc = GetDC(hWnd);
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  RECT box{};
  ScrollDC(dc, dx, dy, prcScroll ? prcScroll : &client, prcClip ? prcClip : &client, uncovered, &box);
  ReleaseDC(hWnd, dc);
  if (hadUpdate) {
    // What was waiting to be painted inside the scrolled area moved with the
    // pixels (as far as the clip lets them go); what lies outside it stays.
    RECT bounds;
    GetUpdateRect(hWnd, &bounds, FALSE);
    ValidateRect(hWnd, &bounds);
    const RECT area = prcScroll ? *prcScroll : client, clip = prcClip ? *prcClip : client;
    for (const RECT& r : pending) {
      RECT in;
      if (IntersectRect(&in, &r, &area)) {
        OffsetRect(&in, dx, dy);
        if (IntersectRect(&in, &in, &clip)) InvalidateRect(hWnd, &in, FALSE);
      }
      const RECT outside[] = {
          {r.left, r.top, r.right, std::min(r.bottom, area.top)},
          {r.left, std::max(r.top, area.bottom), r.right, r.bottom},
          {r.left, std::max(r.top, area.top), std::min(r.right, area.left), std::min(r.bottom, area.bottom)},
          {std::max(r.left, area.right), std::max(r.top, area.top), r.right, std::min(r.bottom, area.bottom)}};
      for (const RECT& o : outside)
        if (o.left < o.right && o.top < o.bottom) InvalidateRect(hWnd, &o, FALSE);
    }
  }
  if (flags & SW_SCROLLCHILDREN) {
    for (HWND k = GetWindow(hWnd, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
      RECT wr = ScreenWindowRect(k);
      POINT p{wr.left, wr.top};
      ScreenToClient(hWnd, &p);
      SetWindowPos(k, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (flags & SW_INVALIDATE) InvalidateRgn(hWnd, uncovered, (flags & SW_ERASE) != 0);
  if (hrgnUpdate) CombineRgn(hrgnUpdate, uncovered, nullptr, RGN_COPY);
  if (prcUpdate) *prcUpdate = box;
  int kind = GetRgnBox(uncovered, &box);
  DeleteObject(uncovered);
  return kind;
}
BOOL ScrollWindow(HWND hWnd, int dx, int dy, const RECT* lpRect, const RECT* lpClipRect) {
  return ScrollWindowEx(hWnd, dx, dy, lpRect, lpClipRect, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

HBRUSH GetSysColorBrush(int nIndex) {
  static std::mutex m;
  static std::map<std::pair<int, COLORREF>, HBRUSH> brushes;
  std::lock_guard<std::mutex> g(m);
  const COLORREF c = GetSysColor(nIndex);
  HBRUSH& b = brushes[{nIndex, c}];
  if (!b) b = CreateSolidBrush(c);
  return b;
}

// ---- class wrappers ----------------------------------------------------------------------------------
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  Detach();
  ::EndPaint(m_hWnd, &m_ps);
}

// ---- CWnd's painting members --------------------------------------------------------------------------
static HRGN RgnOf(CRgn* r) { return r ? (HRGN)r->GetSafeHandle() : nullptr; }
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags) { return CDC::FromHandle(::GetDCEx(m_hWnd, RgnOf(prgnClip), flags)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
void CWnd::EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase) { ::InvalidateRgn(m_hWnd, RgnOf(pRgn), bErase); }
void CWnd::ValidateRgn(CRgn* pRgn) { ::ValidateRgn(m_hWnd, RgnOf(pRgn)); }
int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase) { return ::GetUpdateRgn(m_hWnd, RgnOf(pRgn), bErase); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, RgnOf(prgnUpdate), flags);
}
void CWnd::ScrollWindow(int x, int y, LPCRECT lpRect, LPCRECT lpClipRect) {
  ::ScrollWindow(m_hWnd, x, y, lpRect, lpClipRect);
}
int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT s, LPCRECT c, CRgn* u, LPRECT ur, UINT flags) {
  return ::ScrollWindowEx(m_hWnd, dx, dy, s, c, RgnOf(u), ur, flags);
}
void CWnd::CreateCaret(CBitmap* pBitmap) {
  ::CreateCaret(m_hWnd, pBitmap ? (HBITMAP)pBitmap->GetSafeHandle() : nullptr, 0, 0);
}
void CWnd::CreateSolidCaret(int w, int h) { ::CreateCaret(m_hWnd, nullptr, w, h); }
void CWnd::CreateGrayCaret(int w, int h) { ::CreateCaret(m_hWnd, (HBITMAP)1, w, h); }
void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }
void CWnd::HideCaret() { ::HideCaret(m_hWnd); }
void PASCAL CWnd::SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }
CPoint PASCAL CWnd::GetCaretPos() {
  CPoint p;
  ::GetCaretPos(&p);
  return p;
}

// ---- surfaces ------------------------------------------------------------------------------------------
namespace quilex::paint {

// A bitmap as a packed 32-bit DIB (header and bottom-up rows), for the clipboard.
HGLOBAL PackedDibOf(HANDLE hBitmap) {
  BITMAP bm{};
  if (!GetObject((HGDIOBJ)hBitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  const size_t bits = (size_t)bm.bmWidth * 4 * (size_t)bm.bmHeight;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + bits);
  if (!h) return nullptr;
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  memcpy(p, &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
  HDC dc = CreateCompatibleDC(nullptr);
  int lines = GetDIBits(dc, (HBITMAP)hBitmap, 0, (UINT)bm.bmHeight, p + sizeof(BITMAPINFOHEADER), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  GlobalUnlock(h);
  if (lines != bm.bmHeight) {
    GlobalFree(h);
    return nullptr;
  }
  return h;
}

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    quilex::user::SetDefProcExtension(&DefaultPainting);
    quilex::user::SetRegionReader(&RegionRects);
    quilex::user::SetTempObjectsFree(&quilex::DeleteTempGdiObjects);
    quilex::SetSysColorSource([](int i) -> COLORREF { return GetSysColor(i); });
    quilex::SetScreenSizeSource([] { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; });
    quilex::user::SetTextDpiSource(&quilex::GetScreenDpi);
    quilex::menus::Install();
    quilex::user::BitmapConverters bitmaps;
    bitmaps.toDib = &PackedDibOf;
    bitmaps.fromDib = [](const void* dib, size_t size) -> HANDLE {
      return quilex::CreateBitmapFromPackedDib(dib, size);
    };
    bitmaps.destroy = [](HANDLE b) { DeleteObject((HGDIOBJ)b); };
    quilex::user::SetBitmapConverters(bitmaps);
  });
}

cairo_surface_t* WindowSurface(HWND top) {
  if (!IsWindow(top)) return nullptr;
  const RECT r = ScreenWindowRect(top);
  const int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
  std::lock_guard<std::mutex> g(g_m);
  for (auto it = g_surfaces.begin(); it != g_surfaces.end();) {
    if (!IsWindow(it->first)) {
      cairo_surface_destroy(it->second.s);
      it = g_surfaces.erase(it);
    } else {
      ++it;
    }
  }
  Surface& s = g_surfaces[top];
  const int scale = g_windowScale.load();
  if (s.s && s.w == w && s.h == h && s.scale == scale) return s.s;
  // a dense screen's image: `scale` pixels each way per unit of the window
  cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w * scale, h * scale);
  cairo_surface_set_device_scale(fresh, scale, scale);
  cairo_t* cr = cairo_create(fresh);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  if (s.s) {
    cairo_set_source_surface(cr, s.s, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(s.s);
  }
  cairo_destroy(cr);
  s = Surface{fresh, w, h, scale};
  return fresh;
}

void SetWindowScale(int scale) { g_windowScale = std::clamp(scale, 1, 8); }
int WindowScale() { return g_windowScale.load(); }

void SetPresentHook(void (*hook)(HWND)) { g_present = hook; }

void PaintPending() {
  MSG msg;
  for (int guard = 0; guard < 10000 && PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++guard)
    DispatchMessage(&msg);
}

bool WriteWindowPng(HWND top, const std::string& path) {
  cairo_surface_t* s = WindowSurface(top);
  if (!s) return false;
  cairo_surface_flush(s);
  return quilex::WriteSurfacePng(s, path);
}

}  // namespace quilex::paint

namespace quilex::paint {
void DrawScrollBarIn(HDC dc, RECT r, bool vert, const SCROLLINFO& si, UINT disabled) {
  DrawBar(dc, PartsFrom(si, disabled, vert, r));
}
void TrackScrollBarPress(HWND h, RECT r, bool vert, POINT at, const std::function<void(SCROLLINFO*, UINT*)>& state,
                         const std::function<void(int, int)>& send) {
  TrackBarPress(
      h, r, at,
      [&](RECT rr) {
        SCROLLINFO si{};
        UINT disabled = 0;
        state(&si, &disabled);
        return PartsFrom(si, disabled, vert, rr);
      },
      send);
}
}  // namespace quilex::paint
