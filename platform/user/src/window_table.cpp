// The window table: the records of this process's windows, their lookup and
// forgetting, their update regions, the top-level observer and the size of
// the screen.
#include "window_internal.h"
#include <platform/mbstring.h>

#include <algorithm>
#include <atomic>

namespace quilex::user {
namespace {
// Keeps one table of window records behind a recursive lock and answers lookups, paint bookkeeping
// and removal from it. Invalidation adds rectangles to a record and raises its queue's paint
// count; FindPaint then picks the window to paint, and TakeUpdateRegion empties the region and
// lowers the count. Parents and children point at each other with raw pointers, so removal must
// unlink both sides before the table drops its reference. Callbacks to outside code run after the
// lock taken here is released.
WindowTable* g_state = new WindowTable;
// Both are held by pointer so that ResetAfterFork can put new ones in place without destroying a
// mutex that may be locked.
std::recursive_mutex* g_lock = new std::recursive_mutex;
}  // namespace

int g_screenCx = 1280, g_screenCy = 1024;
WindowTable& S() { return *g_state; }

std::string Lower(const char* p) {
  std::string s(p ? p : "");
  for (auto& c : s) c = (char)quilex::AsciiLower((unsigned char)c);
  return s;
}

Wnd* Desktop() {
  auto& s = S();
  // The desktop also gets an entry in wnds, so walks over that map must skip kDesktopValue when
  // they mean ordinary windows.
  if (!s.desktop) {
    s.desktop = std::make_shared<Wnd>();
    s.desktop->hwnd = HwndFromValue(kDesktopValue);
    s.desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
    s.desktop->rcWindow = {0, 0, g_screenCx, g_screenCy};
    s.desktop->rcClient = s.desktop->rcWindow;
    s.wnds[kDesktopValue] = s.desktop;
  }
  return s.desktop.get();
}

// ---- non-client metrics ----------------------------------------------------------------------
Insets NonClient(DWORD style, DWORD exStyle, bool menu) {
  Insets in;
  int frame = 0;
  // Just one frame width applies, the first match in this order; the client and static edges below
  // add to it.
  if (style & WS_THICKFRAME) frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) frame = GetSystemMetrics(SM_CXBORDER);
  int edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  in.l = in.r = in.t = in.b = frame + edge;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so a plain non-zero test would also
  // match a window with only a border. If frame and edge came to 6 and caption and menu to 19
  // each, the top inset would be 6 + 19 + 19 = 44.
  if ((style & WS_CAPTION) == WS_CAPTION)
    in.t += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
  if (menu) in.t += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) in.r += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.b += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

POINT ClientOrigin(const Wnd* w) {
  // rcClient is relative to the window's own corner, and a child's rcWindow to its parent's client
  // origin, so this and ScreenRect call each other up the parent chain. With a top-level window at
  // (100, 100) whose client starts at (4, 23), a child at (10, 10) lands at (114, 133) on the
  // screen.
  RECT r = ScreenRect(w);
  return POINT{r.left + w->rcClient.left, r.top + w->rcClient.top};
}
RECT ScreenRect(const Wnd* w) {
  RECT r = w->rcWindow;
  if (w->parent && w->parent != S().desktop.get()) {
    POINT o = ClientOrigin(w->parent);
    r.left += o.x;
    r.right += o.x;
    r.top += o.y;
    r.bottom += o.y;
  }
  return r;
}

bool VisibleChain(const Wnd* w) {
  // A hidden ancestor hides the window whatever its own style says; a null w counts as visible.
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

void SetNeedPaint(Wnd* w, bool on) {
  // The count must move once per change of state: a second call with the same value would
  // otherwise leave paintCount out of step with the windows that need painting.
  if (w->needPaint == on) return;
  w->needPaint = on;
  if (w->queue) w->queue->paintCount += on ? 1 : -1;
  if (on && w->queue) w->queue->Wake();
}

// a minus b as up to four disjoint rectangles.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  // Rectangles that only touch do not overlap, because right and bottom are exclusive; a then
  // stays whole.
  if (b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top) {
    out.push_back(a);
    return;
  }
  if (b.top > a.top) out.push_back(RECT{a.left, a.top, a.right, b.top});
  if (b.bottom < a.bottom) out.push_back(RECT{a.left, b.bottom, a.right, a.bottom});
  // The bands above and below b take a's full width, so the side pieces are limited to the rows
  // shared with b, which keeps the four disjoint. Taking {2,3,6,7} from {0,0,10,10} gives
  // {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {6,3,10,7}.
  const LONG t = std::max(a.top, b.top), bo = std::min(a.bottom, b.bottom);
  if (b.left > a.left) out.push_back(RECT{a.left, t, b.left, bo});
  if (b.right < a.right) out.push_back(RECT{b.right, t, a.right, bo});
}

void RecomputeBounds(Wnd* w) {
  if (w->updateRects.empty()) {
    w->update = RECT{};
    return;
  }
  RECT b = w->updateRects[0];
  for (const RECT& r : w->updateRects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  w->update = b;
}

namespace {
void MarkFramesInvalid(Wnd* w) {
  w->frameInvalid = true;
  for (Wnd* c : w->children) MarkFramesInvalid(c);
}
}  // namespace

void InvalidateLocked(Wnd* w, const RECT* rc, bool erase, bool children) {
  // The region is kept in client coordinates, with the client area's corner at (0, 0), and rc is
  // clipped to it.
  RECT client{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  RECT r = rc ? *rc : client;
  r.left = std::max(r.left, client.left);
  r.top = std::max(r.top, client.top);
  r.right = std::min(r.right, client.right);
  r.bottom = std::min(r.bottom, client.bottom);
  if (r.left < r.right && r.top < r.bottom && w != S().desktop.get()) {
    // Without a pending paint, rectangles still in the list are leftovers and must not hide parts
    // of the new area.
    if (!w->needPaint) w->updateRects.clear();
    // Add only what is not already in the region, so the rectangles stay disjoint.
    std::vector<RECT> pieces{r};
    for (const RECT& e : w->updateRects) {
      std::vector<RECT> next;
      for (const RECT& p : pieces) SubtractInto(p, e, next);
      pieces.swap(next);
      if (pieces.empty()) break;
    }
    w->updateRects.insert(w->updateRects.end(), pieces.begin(), pieces.end());
    RecomputeBounds(w);
    // One bounding box replaces the list: it may repaint more than was asked, but it covers
    // everything and is trivially disjoint.
    if (w->updateRects.size() > 256) w->updateRects.assign(1, w->update);  // keep it cheap
    // The erase request accumulates until the region is taken, so a later call without erase does
    // not cancel it.
    w->eraseBackground |= erase;
    SetNeedPaint(w, true);
    // a window that does not clip its children paints over them: their
    // frames and the parts of their client areas it covers are painted
    // again after it (unless the whole tree is invalidated below)
    if (!(w->style & WS_CLIPCHILDREN))
      for (Wnd* c : w->children)
        if ((c->style & WS_VISIBLE) && c->rcWindow.left < r.right && r.left < c->rcWindow.right &&
            c->rcWindow.top < r.bottom && r.top < c->rcWindow.bottom) {
          MarkFramesInvalid(c);
          if (children) continue;
          // The area moves from this window's client coordinates to the child's: with the child at
          // 20 and its client area 2 further in, a left edge of 50 becomes 28. The recursive call
          // clips whatever falls outside the child.
          const LONG dx = c->rcWindow.left + c->rcClient.left, dy = c->rcWindow.top + c->rcClient.top;
          const RECT part{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
          InvalidateLocked(c, &part, erase, false);
        }
  }
  // This runs even when the clipped area was empty or w is the desktop, so invalidating the
  // desktop with its children still reaches the top-level windows.
  if (children) {
    // the whole tree is painted again, frames included
    w->frameInvalid = true;
    for (Wnd* c : w->children) InvalidateLocked(c, nullptr, erase, true);
  }
}

void DetachLocked(Wnd* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = nullptr;
}

void InsertZ(Wnd* w, Wnd* parent, HWND after) {
  auto& v = parent->children;
  // Removing w first lets the same call reorder an existing child without listing it twice. Only
  // this parent's list is searched, so a window moving from another parent needs DetachLocked
  // beforehand.
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = parent;
  if (after == HWND_BOTTOM) {
    v.push_back(w);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !after) {
    // topmost windows stay above the others
    auto it = v.begin();
    // The front of the list is the top of the z-order. A topmost window goes to the very front,
    // another one just behind the leading run of topmost siblings.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (it != v.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
    v.insert(it, w);
  } else {
    auto it = std::find_if(v.begin(), v.end(), [&](Wnd* x) { return x->hwnd == after; });
    // When `after` is not among the siblings, the window goes to the front.
    if (it == v.end()) v.insert(v.begin(), w);
    else v.insert(it + 1, w);
  }
}

std::recursive_mutex& Lock() { return *g_lock; }

void ResetQueuesAfterFork();  // queue.cpp
void ResetAfterFork() {
  // The parent's windows are not this process's: forget them without freeing
  // their handles, and start with fresh locks (another thread of the parent
  // may have held them at the fork).
  g_lock = new std::recursive_mutex;
  // The screen size lives outside the table, so the desktop made on next use still gets the
  // current size.
  g_state = new WindowTable;
  ResetQueuesAfterFork();
}

// Takes no lock and returns a raw pointer, so the caller must hold Lock() for as long as it uses
// the result.
Wnd* WndOf(HWND h) {
  uint32_t v = HwndToValue(h);
  if (v == kDesktopValue) return Desktop();
  auto& m = S().wnds;
  auto it = m.find(v);
  if (it == m.end() || it->second->dead) return nullptr;
  return it->second.get();
}

// The shared pointer keeps the record's memory alive after the lock is released, but the window
// may be marked dead by then.
std::shared_ptr<Wnd> FindWnd(HWND h) {
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> g(Lock());
  uint32_t v = HwndToValue(h);
  if (v == kDesktopValue) {
    Desktop();
    return S().desktop;
  }
  auto it = S().wnds.find(v);
  if (it == S().wnds.end() || it->second->dead) return nullptr;
  return it->second;
}

std::vector<HWND> WindowsOfThread(DWORD tid) {
  std::vector<HWND> out;
  for (auto& [v, w] : S().wnds)
    if (w->tid == tid && !w->dead && v != kDesktopValue) out.push_back(w->hwnd);
  return out;
}

void ForgetWindow(HWND h) {
  ForgetObject(h);
  ForgetScrollState(h);
  LockedWnd w(h);
  if (!w) return;
  // Marking it dead makes lookups fail from here on. The pending paint is then withdrawn so that
  // the queue's count drops with it, and the links to children and parent are cut, since they are
  // raw pointers that would dangle.
  w->dead = true;
  SetNeedPaint(w, false);
  w->updateRects.clear();
  for (Wnd* c : w->children) c->parent = nullptr;
  w->children.clear();
  DetachLocked(w);
  FreeHandle(HwndToValue(h));
  auto& s = S();
  if (s.focus == h) s.focus = nullptr;
  if (s.capture == h) s.capture = nullptr;
  if (s.active == h) s.active = nullptr;
  s.wnds.erase(HwndToValue(h));
}

void ForgetWindowsOfEarlierSession() {
  std::vector<std::pair<std::shared_ptr<Queue>, HWND>> queued;  // timers and posted messages to drop
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto& s = S();
    const uint32_t epoch = HandleTableEpoch();
    if (s.epoch == epoch) return;
    s.epoch = epoch;
    // The records are collected first because erasing from the map while walking it would
    // invalidate the iterator; the copies also keep each one alive through its own removal.
    std::vector<std::shared_ptr<Wnd>> stale;
    for (auto& [v, w] : s.wnds)
      if (v != kDesktopValue) stale.push_back(w);
    for (auto& w : stale) {
      ForgetObject(w->hwnd);
      ForgetScrollState(w->hwnd);
      if (w->queue) queued.emplace_back(w->queue, w->hwnd);
      if (w->cls) w->cls->windows--;
      w->dead = true;
      SetNeedPaint(w.get(), false);
      w->updateRects.clear();
      w->children.clear();
      w->parent = nullptr;
      s.wnds.erase(HwndToValue(w->hwnd));
    }
    if (s.desktop) s.desktop->children.clear();
    s.focus = s.capture = s.active = nullptr;
  }
  for (auto& [q, h] : queued) KillWindowTimers(*q, h);
}

bool FindPaint(Queue& q, HWND filter, MSG* out) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // parents before their children, top of the z-order first
  std::vector<Wnd*> stack{Desktop()};
  while (!stack.empty()) {
    Wnd* w = stack.back();
    stack.pop_back();
    if (!(w->style & WS_VISIBLE)) continue;
    if (w->needPaint && w->queue.get() == &q && (!filter || w->hwnd == filter || IsChild(filter, w->hwnd))) {
      *out = MSG{};
      out->hwnd = w->hwnd;
      out->message = WM_PAINT;
      return true;
    }
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return false;
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WorkHold work;  // the message's handling is work under way for the loops it runs
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

bool TakeUpdate(HWND h, RECT* rc, bool* erase) { return TakeUpdateRegion(h, rc, nullptr, erase); }

bool UpdateRegion(HWND h, std::vector<RECT>* rects) {
  LockedWnd w(h);
  if (!w || !w->needPaint) {
    if (rects) rects->clear();
    return false;
  }
  if (rects) *rects = w->updateRects;
  return true;
}

bool TakeFrameInvalid(HWND h) {
  LockedWnd w(h);
  if (!w || !w->frameInvalid) return false;
  w->frameInvalid = false;
  return true;
}

bool TakeUpdateRegion(HWND h, RECT* rc, std::vector<RECT>* rects, bool* erase) {
  LockedWnd w(h);
  if (!w) return false;
  // Read before the reset below, since SetNeedPaint clears it. For a window without a pending
  // paint the outputs are still written, as empty; for an unknown handle they are untouched.
  bool had = w->needPaint;
  if (rc) *rc = had ? w->update : RECT{0, 0, 0, 0};
  if (rects) *rects = had ? w->updateRects : std::vector<RECT>{};
  if (erase) *erase = had && w->eraseBackground;
  w->update = RECT{};
  w->updateRects.clear();
  w->eraseBackground = false;
  SetNeedPaint(w, false);
  return had;
}

void SetScreenSize(int cx, int cy) {
  // The old monitors must be read before the size changes, as TellOfMonitors compares against
  // them.
  const std::vector<MonitorArea> before = MonitorList();
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    g_screenCx = cx;
    g_screenCy = cy;
    Wnd* d = Desktop();
    d->rcWindow = d->rcClient = RECT{0, 0, cx, cy};
  }
  TellOfMonitors(before);
}

}  // namespace quilex::user

namespace quilex::user {
namespace {
std::atomic<TopLevelObserver> g_topLevelObserver{nullptr};
}
void SetTopLevelObserver(TopLevelObserver fn) { g_topLevelObserver = fn; }
}  // namespace quilex::user

void quilex::user::NotifyTopLevel(HWND hWnd, TopLevelChange change) {
  // Loaded once, so a change of observer between the test and the call cannot turn fn null.
  TopLevelObserver fn = g_topLevelObserver;
  if (!fn) return;
  {
    LockedWnd w(hWnd);
    if (!w || (w->style & WS_CHILD) || w == S().desktop.get()) return;
  }
  fn(hWnd, change);
}
