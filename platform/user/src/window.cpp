// Window classes, window records, creation and destruction, geometry, text,
// properties, update rectangles, focus and capture, and DefWindowProc.
#include "internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>

#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <strings.h>

namespace quilex::user {
namespace {

// Handle value reserved for the desktop record. WndOf and FindWnd test for it before the table
// lookup and create the record on demand; WindowsOfThread leaves it out.
constexpr uint32_t kDesktopValue = 0x8000;
int g_screenCx = 1280, g_screenCy = 1024;

// Window table, classes and input owners of the process, reached through S() and to be used under
// Lock(). The map's shared_ptr keeps a record alive, while parent and child links are raw
// pointers, so ForgetWindow has to cut them before it erases the entry.
struct State {
  std::unordered_map<uint32_t, std::shared_ptr<Wnd>> wnds;
  std::map<std::string, std::shared_ptr<WndClass>> classes;  // lower-case names
  ATOM nextAtom = 0xC000;
  std::shared_ptr<Wnd> desktop;
  HWND focus = nullptr, capture = nullptr, active = nullptr;
  int cascade = 0;
};
// Held by pointer so that ResetAfterFork can put a new state in place without running destructors
// on the records inherited from the parent process.
State* g_state = new State;
State& S() { return *g_state; }
std::recursive_mutex* g_lock = new std::recursive_mutex;

std::string Lower(const char* p) {
  std::string s(p ? p : "");
  for (auto& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// A class or property name may be a small integer passed as a pointer, which must not be
// dereferenced. Null also passes this test, so code that needs a real string has to refuse atoms
// first, as RegisterClassEx does.
bool IsAtom(LPCSTR p) { return (uintptr_t)p < 0x10000; }

// Creates the desktop record on first use and enters it in the table. It is given no class, queue
// or parent, so code that reads those fields has to allow for null. Call it with the lock held.
Wnd* Desktop() {
  auto& s = S();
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
struct Insets {
  int l = 0, t = 0, r = 0, b = 0;
};
// Thickness of the non-client area on each side. One frame kind is chosen, in the order thick,
// dialog, border, and the edge styles add to it. WS_THICKFRAME with WS_CAPTION and a menu gives 4
// at the left, right and bottom and 4 + 19 + 19 = 42 at the top.
Insets NonClient(DWORD style, DWORD exStyle, bool menu) {
  Insets in;
  int frame = 0;
  if (style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    frame = GetSystemMetrics(SM_CXBORDER);
  int edge = 0;
  if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  in.l = in.r = in.t = in.b = frame + edge;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared. A plain bit
  // test would give a title bar to a window that has only a border.
  if ((style & WS_CAPTION) == WS_CAPTION)
    in.t += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                          : GetSystemMetrics(SM_CYCAPTION);
  if (menu) in.t += GetSystemMetrics(SM_CYMENU);
  if (style & WS_VSCROLL) in.r += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) in.b += GetSystemMetrics(SM_CYHSCROLL);
  return in;
}

// ScreenRect and ClientOrigin call each other up the parent chain. A child's rcWindow is relative
// to its parent's client area, and rcClient to the window's own corner: a child at x 10 in a
// top-level window at 100 with a client offset of 4 starts at 100 + 4 + 10 = 114.
RECT ScreenRect(const Wnd* w);
POINT ClientOrigin(const Wnd* w) {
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

// One hidden ancestor hides the window, whatever its own style says. The walk includes the
// desktop, which is created with WS_VISIBLE.
bool VisibleChain(const Wnd* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Changes to needPaint go through here because the queue's paintCount has to move with it. The
// early return keeps a window that is invalidated many times from being counted more than once.
void SetNeedPaint(Wnd* w, bool on) {
  if (w->needPaint == on) return;
  w->needPaint = on;
  if (w->queue) w->queue->paintCount += on ? 1 : -1;
  if (on && w->queue) w->queue->Wake();
}

// a minus b as up to four disjoint rectangles.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap, and a
  // passes through whole.
  if (b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top) {
    out.push_back(a);
    return;
  }
  // Full-width bands above and below come first, then the left and right pieces, limited to rows t
  // to bo so that nothing overlaps. {0,0,10,10} less {2,3,5,6} gives {0,0,10,3}, {0,6,10,10},
  // {0,3,2,6} and {5,3,10,6}.
  if (b.top > a.top) out.push_back(RECT{a.left, a.top, a.right, b.top});
  if (b.bottom < a.bottom) out.push_back(RECT{a.left, b.bottom, a.right, a.bottom});
  const LONG t = std::max(a.top, b.top), bo = std::min(a.bottom, b.bottom);
  if (b.left > a.left) out.push_back(RECT{a.left, t, b.left, bo});
  if (b.right < a.right) out.push_back(RECT{b.right, t, a.right, bo});
}

// w->update is the bounding box of updateRects and has to be refreshed whenever the list changes.
// An empty list gives a zero rectangle.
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

// Adds rc, clipped to the client area, to the pending region; null stands for the whole client
// area. A result that is empty after clipping adds nothing, yet the children are still visited if
// asked for, and they are marked in full whatever part rc named. The lock must be held.
void InvalidateLocked(Wnd* w, const RECT* rc, bool erase, bool children) {
  RECT client{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  RECT r = rc ? *rc : client;
  r.left = std::max(r.left, client.left);
  r.top = std::max(r.top, client.top);
  r.right = std::min(r.right, client.right);
  r.bottom = std::min(r.bottom, client.bottom);
  if (r.left < r.right && r.top < r.bottom && w != S().desktop.get()) {
    if (!w->needPaint) w->updateRects.clear();
    // Add only what is not already in the region, so the rectangles stay disjoint.
    std::vector<RECT> pieces{r};
    // The new rectangle is cut by each stored one in turn. With {0,0,10,10} stored, adding
    // {5,0,15,10} appends only {10,0,15,10}. An area that is already covered leaves no pieces and
    // ends the loop early.
    for (const RECT& e : w->updateRects) {
      std::vector<RECT> next;
      for (const RECT& p : pieces) SubtractInto(p, e, next);
      pieces.swap(next);
      if (pieces.empty()) break;
    }
    w->updateRects.insert(w->updateRects.end(), pieces.begin(), pieces.end());
    RecomputeBounds(w);
    // Each new rectangle is compared with each stored one, so past 256 the region collapses to its
    // bounding box. That may repaint more than was asked for, but not less.
    if (w->updateRects.size() > 256) w->updateRects.assign(1, w->update);  // keep it cheap
    // The erase request is sticky: a later invalidation without erase does not cancel an earlier
    // one. It is cleared when the region is taken or fully validated.
    w->eraseBackground |= erase;
    SetNeedPaint(w, true);
  }
  if (children)
    for (Wnd* c : w->children) InvalidateLocked(c, nullptr, erase, true);
}

// Cuts the link in both directions. The window's own children stay attached to it, which is how
// SetParent moves a whole subtree at once.
void DetachLocked(Wnd* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = nullptr;
}

// The children vector is the z-order, with the front window at index 0. An entry already in this
// parent's list is removed first, so the function reorders as well as inserts. A window that has
// another parent must be detached beforehand.
void InsertZ(Wnd* w, Wnd* parent, HWND after) {
  auto& v = parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  w->parent = parent;
  if (after == HWND_BOTTOM) {
    v.push_back(w);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !after) {
    // topmost windows stay above the others
    auto it = v.begin();
    // A window without WS_EX_TOPMOST goes behind the leading run of topmost siblings, so in a list
    // of two topmost windows and one normal one it lands at index 2. A topmost window goes to the
    // very front.
    if (!(w->exStyle & WS_EX_TOPMOST))
      while (it != v.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
    v.insert(it, w);
  } else {
    auto it = std::find_if(v.begin(), v.end(), [&](Wnd* x) { return x->hwnd == after; });
    // A known sibling gets the window directly behind it; an unknown one puts the window at the
    // front, even ahead of topmost siblings.
    if (it == v.end())
      v.insert(v.begin(), w);
    else
      v.insert(it + 1, w);
  }
}

}  // namespace

// The mutex is recursive because functions that hold it call others that take it again, such as
// SetWindowPos calling IsChild. Messages are sent with it released, since a window procedure can
// run any code and may wait for other threads.
std::recursive_mutex& Lock() { return *g_lock; }

void ResetQueuesAfterFork();  // queue.cpp
void ResetAfterFork() {
  // The parent's windows are not this process's: forget them without freeing
  // their handles, and start with fresh locks (another thread of the parent
  // may have held them at the fork).
  g_lock = new std::recursive_mutex;
  g_state = new State;
  ResetQueuesAfterFork();
}

// Lookup for code that already holds the lock. The raw pointer may be used only during that hold,
// and has to be fetched again after any message or hook. Records marked dead count as missing.
Wnd* WndOf(HWND h) {
  uint32_t v = HwndToValue(h);
  if (v == kDesktopValue) return Desktop();
  auto& m = S().wnds;
  auto it = m.find(v);
  if (it == m.end() || it->second->dead) return nullptr;
  return it->second.get();
}

// Takes the lock itself and returns a shared_ptr, so the record outlives the call even if another
// thread destroys the window. A null handle gives null.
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

// The table is walked without locking here, so the caller has to hold Lock(). The map is
// unordered, and so is the result.
std::vector<HWND> WindowsOfThread(DWORD tid) {
  std::vector<HWND> out;
  for (auto& [v, w] : S().wnds)
    if (w->tid == tid && !w->dead && v != kDesktopValue) out.push_back(w->hwnd);
  return out;
}

// Cuts each link to the record, frees the handle and erases the entry, without sending messages.
// Children are only unlinked and keep their records, so a caller that destroys a tree has to deal
// with them first, as SendNcDestroyTree does.
void ForgetWindow(HWND h) {
  ForgetObject(h);
  ForgetScrollState(h);
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(h);
  if (!w) return;
  w->dead = true;
  // Has to happen before the record goes; otherwise a window with a pending paint would leave the
  // queue's paintCount one too high for good.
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

bool FindPaint(Queue& q, HWND filter, MSG* out) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // parents before their children, top of the z-order first
  std::vector<Wnd*> stack{Desktop()};
  // Children are pushed in reverse so that the front one is popped first, and a hidden window
  // drops out with its whole subtree. The WM_PAINT is made up from needPaint and nothing is
  // consumed, so the same window is found again until its region is taken or validated.
  while (!stack.empty()) {
    Wnd* w = stack.back();
    stack.pop_back();
    if (!(w->style & WS_VISIBLE)) continue;
    if (w->needPaint && w->queue.get() == &q &&
        (!filter || w->hwnd == filter || IsChild(filter, w->hwnd))) {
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
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

bool TakeUpdate(HWND h, RECT* rc, bool* erase) { return TakeUpdateRegion(h, rc, nullptr, erase); }

// Copies the pending rectangles and leaves them pending, unlike TakeUpdateRegion. With nothing to
// paint, the list is cleared and the result is false.
bool UpdateRegion(HWND h, std::vector<RECT>* rects) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(h);
  if (!w || !w->needPaint) {
    if (rects) rects->clear();
    return false;
  }
  if (rects) *rects = w->updateRects;
  return true;
}

namespace {
// Set from outside through SetRegionReader and read by RedrawWindow before it takes the window
// lock, hence atomic.
std::atomic<RegionReader> g_regionReader{nullptr};
}
void SetRegionReader(RegionReader fn) { g_regionReader = fn; }

// Hands over the pending region and clears it in one hold of the lock, so an invalidation from
// another thread falls either into this paint or into the next one and is not lost between the
// two. Each output pointer may be null. With nothing pending, the outputs are empty and the result
// is false.
bool TakeUpdateRegion(HWND h, RECT* rc, std::vector<RECT>* rects, bool* erase) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(h);
  if (!w) return false;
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

// The desktop's rectangles follow the screen size because top-level geometry is measured against
// them. Existing windows keep their place and get no message.
void SetScreenSize(int cx, int cy) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  g_screenCx = cx;
  g_screenCy = cy;
  Wnd* d = Desktop();
  d->rcWindow = d->rcClient = RECT{0, 0, cx, cy};
}

}  // namespace quilex::user

using namespace quilex::user;

// ---- system metrics -----------------------------------------------------------------------------
int GetSystemMetrics(int nIndex) {
  // The screen sizes follow SetScreenSize; the other values are fixed. NonClient and HitTest both
  // take their frame and caption sizes from here, which keeps the measured frame and the hit zones
  // in step. An unknown index gives 0.
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED:
    case SM_CXMAXTRACK: return quilex::user::g_screenCx;
    case SM_CYSCREEN:
    case SM_CYMAXIMIZED:
    case SM_CYMAXTRACK: return quilex::user::g_screenCy;
    // Screen height less one caption, so this 19 has to agree with SM_CYCAPTION below: 1024 gives
    // 1005.
    case SM_CYFULLSCREEN: return quilex::user::g_screenCy - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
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
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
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
  // Scroll bar styles are masked out, so the result holds no room for them. A client of
  // {0,0,100,100} with WS_THICKFRAME and WS_CAPTION and no menu becomes {-4,-23,104,104}.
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

// ---- classes -------------------------------------------------------------------------------------
static std::shared_ptr<WndClass> FindClassLocked(LPCSTR name) {
  // A name is looked up by its lower-case key, an atom by a scan over the classes. A null name
  // takes the atom path and is not dereferenced. The lock must be held.
  auto& s = S();
  if (IsAtom(name)) {
    for (auto& [n, c] : s.classes)
      if (c->atom == (ATOM)(uintptr_t)name) return c;
    return nullptr;
  }
  auto it = s.classes.find(Lower(name));
  return it == s.classes.end() ? nullptr : it->second;
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc || !wc->lpszClassName || IsAtom(wc->lpszClassName) || !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto& s = S();
  std::string key = Lower(wc->lpszClassName);
  if (s.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  // Negative sizes become 0, because cbWndExtra later sizes each window's extra storage and bounds
  // the offsets in GetWindowLongPtr.
  c->cbClsExtra = std::max(0, wc->cbClsExtra);
  c->cbWndExtra = std::max(0, wc->cbWndExtra);
  c->hInstance = wc->hInstance;
  c->hIcon = wc->hIcon;
  c->hIconSm = wc->hIconSm;
  c->hCursor = wc->hCursor;
  c->hbrBackground = wc->hbrBackground;
  // Only a string is copied. An integer name leaves menuName empty, and GetClassInfoEx then
  // returns null for it.
  if (wc->lpszMenuName && !IsAtom(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
  c->atom = s.nextAtom++;
  s.classes[key] = c;
  return c->atom;
}

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEX x{sizeof(WNDCLASSEX), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
               wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName,
               wc->lpszClassName, nullptr};
  return RegisterClassEx(&x);
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto c = FindClassLocked(lpClassName);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class cannot go while the count is above zero. CreateWindowEx raises the count and
  // SendNcDestroyTree lowers it.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  S().classes.erase(Lower(c->name.c_str()));
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR lpClassName, LPWNDCLASSEX wc) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto c = FindClassLocked(lpClassName);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A null wc turns the call into a plain test for existence. The two name pointers written below
  // refer to the class record's own strings, so they last only as long as that record.
  if (wc) {
    wc->cbSize = sizeof(WNDCLASSEX);
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cbClsExtra;
    wc->cbWndExtra = c->cbWndExtra;
    wc->hInstance = c->hInstance;
    wc->hIcon = c->hIcon;
    wc->hCursor = c->hCursor;
    wc->hbrBackground = c->hbrBackground;
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    wc->hIconSm = c->hIconSm;
  }
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASS wc) {
  WNDCLASSEX x;
  if (!GetClassInfoEx(hInstance, lpClassName, &x)) return FALSE;
  if (wc)
    *wc = WNDCLASS{x.style, x.lpfnWndProc, x.cbClsExtra, x.cbWndExtra, x.hInstance,
                   x.hIcon, x.hCursor, x.hbrBackground, x.lpszMenuName, x.lpszClassName};
  return TRUE;
}

int GetClassName(HWND hWnd, LPSTR buf, int n) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !buf || n <= 0) {
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The desktop has no class record, so it gets a fixed name. The copy is cut to n - 1 bytes and
  // terminated: with n = 4, a class called Button yields "But" and a result of 3.
  std::string name = w->cls ? w->cls->name : "#32769";
  int len = std::min<int>(n - 1, (int)name.size());
  memcpy(buf, name.data(), len);
  buf[len] = 0;
  return len;
}

ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WndClass& c = *w->cls;
  switch (nIndex) {
    case GCL_HBRBACKGROUND: return (ULONG_PTR)c.hbrBackground;
    case GCL_HCURSOR: return (ULONG_PTR)c.hCursor;
    case GCL_HICON: return (ULONG_PTR)c.hIcon;
    case GCL_HICONSM: return (ULONG_PTR)c.hIconSm;
    case GCL_STYLE: return c.style;
    case GCL_WNDPROC: return (ULONG_PTR)c.proc;
    case GCL_CBWNDEXTRA: return c.cbWndExtra;
    case GCL_CBCLSEXTRA: return c.cbClsExtra;
    case GCL_HMODULE: return (ULONG_PTR)c.hInstance;
  }
  return 0;
}

// Writes to the shared class record, so the windows of the class see the change through it.
// GCL_WNDPROC is different: a window copies the procedure at creation, so only later windows pick
// up a new one. The extra-byte sizes cannot be set, as storage was sized from them.
ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR v) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WndClass& c = *w->cls;
  ULONG_PTR old = GetClassLongPtr(hWnd, nIndex);
  switch (nIndex) {
    case GCL_HBRBACKGROUND: c.hbrBackground = (HBRUSH)v; break;
    case GCL_HCURSOR: c.hCursor = (HCURSOR)v; break;
    case GCL_HICON: c.hIcon = (HICON)v; break;
    case GCL_HICONSM: c.hIconSm = (HICON)v; break;
    case GCL_STYLE: c.style = (UINT)v; break;
    case GCL_WNDPROC: c.proc = (WNDPROC)v; break;
    default: return 0;
  }
  return old;
}
DWORD GetClassLong(HWND hWnd, int nIndex) { return (DWORD)GetClassLongPtr(hWnd, nIndex); }
DWORD SetClassLong(HWND hWnd, int nIndex, LONG v) { return (DWORD)SetClassLongPtr(hWnd, nIndex, v); }

// ---- creation -----------------------------------------------------------------------------------
static void ParentNotify(HWND child, UINT event) {
  // each ancestor hears of it until a window that asks not to tell its parent
  HWND h = child;
  // Read once from the window where the event began. Every ancestor gets this same id and child
  // handle, however far up the message climbs.
  UINT cid;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* c = WndOf(child);
    cid = c ? (UINT)c->id : 0;
  }
  // The lock is taken afresh for each level because the handler below may move or destroy windows.
  // A window that has gone ends the climb, as does a top-level one.
  for (;;) {
    HWND parent;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(h);
      if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent ||
          w->parent == S().desktop.get())
        return;
      parent = w->parent->hwnd;
    }
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, cid), (LPARAM)child);
    h = parent;
  }
}

// Builds the record under the lock, then sends the creation messages without it: WM_GETMINMAXINFO
// for top-level windows with a caption or sizing frame, then WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE, WM_SIZE and WM_MOVE, and finally ShowWindow. A handler may destroy the window on the
// way, so the handle is looked up again between steps.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                    LPVOID lpParam) {
  auto queue = CurrentQueue();
  std::shared_ptr<Wnd> w;
  HWND h;
  bool messageOnly = hWndParent == HWND_MESSAGE;
  if (messageOnly) hWndParent = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto cls = FindClassLocked(lpClassName);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Wnd* parent = Desktop();
    HWND owner = nullptr;
    // hWndParent has two meanings. With WS_CHILD it is the parent and must be valid. Otherwise it
    // names the owner, which is raised to its top-level ancestor, and the window itself hangs
    // under the desktop.
    if (dwStyle & WS_CHILD) {
      parent = hWndParent ? WndOf(hWndParent) : nullptr;
      if (!parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    } else if (hWndParent) {
      Wnd* o = WndOf(hWndParent);
      if (!o) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      while (o->parent && o->parent != S().desktop.get()) o = o->parent;  // owners are top-level
      owner = o->hwnd;
    }
    // The class and parent checks come before this, so their early returns have no handle to give
    // back.
    uint32_t value = AllocHandle();
    if (!value) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    StartListener();
    h = HwndFromValue(value);
    w = std::make_shared<Wnd>();
    w->hwnd = h;
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until ShowWindow sets it at the end. Until then FindPaint and
    // UpdateWindow pass the window over, so a half-built window is not painted.
    w->style = dwStyle & ~WS_VISIBLE;
    // With neither WS_CHILD nor WS_POPUP the window is an overlapped one, which gets a caption
    // even if the caller did not ask for it.
    if ((dwStyle & (WS_CHILD | WS_POPUP)) == 0) w->style |= WS_CAPTION | WS_CLIPSIBLINGS;
    w->exStyle = dwExStyle;
    if ((w->style & WS_CAPTION) == WS_CAPTION || (w->style & WS_THICKFRAME) ||
        (dwExStyle & WS_EX_DLGMODALFRAME))
      w->exStyle |= WS_EX_WINDOWEDGE;
    // For a child this is the control id, for other windows the menu handle. Code that reads id as
    // one or the other has to test WS_CHILD first, as GetDlgCtrlID and GetMenu do.
    w->id = (UINT_PTR)hMenu;
    w->hInstance = hInstance;
    w->owner = owner;
    w->queue = queue;
    w->tid = queue->tid;
    // Rounded up to whole LONG_PTR slots, plus one so the vector is not empty even without extra
    // bytes. With 8-byte slots, 12 bytes give (12 + 7) / 8 + 1 = 3 slots.
    w->extra.assign((cls->cbWndExtra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR) + 1, 0);
    if (lpWindowName) w->text = lpWindowName;
    // default positions
    if (!(dwStyle & WS_CHILD)) {
      if (x == CW_USEDEFAULT) {
        // Default positions step by 26 and start over after ten windows: 0, 26, up to 234, then 0
        // again. Both coordinates are replaced, so a y passed along with a default x is dropped.
        int step = 26 * (S().cascade++ % 10);
        x = step;
        y = step;
      }
      if (nWidth == CW_USEDEFAULT) {
        // Three quarters of the screen, 960 by 768 on a screen of 1280 by 1024. As with the
        // position, a default width also replaces the height.
        nWidth = g_screenCx * 3 / 4;
        nHeight = g_screenCy * 3 / 4;
      }
    } else {
      if (x == CW_USEDEFAULT) x = y = 0;
      if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
    }
    w->messageOnly = messageOnly;
    w->rcWindow = RECT{x, y, x + std::max(0, nWidth), y + std::max(0, nHeight)};
    w->rcClient = RECT{0, 0, std::max(0, nWidth), std::max(0, nHeight)};
    S().wnds[value] = w;
    cls->windows++;
    // A child joins at the back, so siblings stand in the order they were created, which
    // GetDlgItem and the enumerations follow. A top-level window goes to the front, behind topmost
    // ones unless it is topmost itself.
    InsertZ(w.get(), parent, (dwStyle & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  }

  CREATESTRUCT cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, y, x,
                  (LONG)dwStyle, lpWindowName, IsAtom(lpClassName) ? nullptr : lpClassName, dwExStyle};
  {
    // A CBT hook may refuse the window; its nonzero answer counts only if any was set too. This
    // function has sent the window no message yet, so none announces its end.
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    bool any = false;
    if (CallHooks(WH_CBT, HCBT_CREATEWND, (WPARAM)h, (LPARAM)&cbt, &any) != 0 && any) {
      ForgetWindow(h);
      return nullptr;
    }
  }
  AttachCreating(h);

  if (!(dwStyle & WS_CHILD)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{g_screenCx, g_screenCy};
    mmi.ptMaxTrackSize = POINT{g_screenCx + 8, g_screenCy + 8};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    if ((dwStyle & WS_THICKFRAME) || (dwStyle & WS_CAPTION) == WS_CAPTION) {
      // The handler may change mmi, and its ptMaxTrackSize then caps the window. If it leaves the
      // values alone, a 1280 wide screen allows 1288.
      SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
      std::lock_guard<std::recursive_mutex> g(Lock());
      if (Wnd* p = WndOf(h)) {
        RECT& r = p->rcWindow;
        int cx = std::min<int>(r.right - r.left, mmi.ptMaxTrackSize.x);
        int cy = std::min<int>(r.bottom - r.top, mmi.ptMaxTrackSize.y);
        r.right = r.left + cx;
        r.bottom = r.top + cy;
      }
    }
  }

  // A result of 0 abandons the creation. The handler may already have destroyed the window, hence
  // the IsWindow test before the clean-up.
  if (!SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
    if (IsWindow(h)) {
      SendMessage(h, WM_NCDESTROY, 0, 0);
      ForgetWindow(h);
    }
    return nullptr;
  }
  {
    // WM_NCCALCSIZE receives the window rectangle and turns it into the client rectangle in the
    // same coordinates. It is stored relative to the window's corner: window {100,100,300,200}
    // with client {104,123,296,196} gives {4,23,196,96}. A negative size is clamped to zero.
    NCCALCSIZE_PARAMS p{};
    RECT wr;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* p2 = WndOf(h);
      if (!p2) return nullptr;
      wr = p2->rcWindow;
    }
    p.rgrc[0] = wr;
    SendMessage(h, WM_NCCALCSIZE, FALSE, (LPARAM)&p.rgrc[0]);
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* p2 = WndOf(h)) {
      RECT c = p.rgrc[0];
      c.right = std::max(c.right, c.left);
      c.bottom = std::max(c.bottom, c.top);
      p2->rcClient = RECT{c.left - wr.left, c.top - wr.top, c.right - wr.left, c.bottom - wr.top};
    }
  }
  // By now the window has accepted WM_NCCREATE, so a refusal goes through DestroyWindow, and its
  // procedure gets WM_DESTROY and WM_NCDESTROY to release what it set up.
  if (SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    DestroyWindow(h);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!IsWindow(h)) return nullptr;
  {
    RECT cr;
    POINT org;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* p2 = WndOf(h);
      cr = p2->rcClient;
      org = POINT{p2->rcWindow.left + cr.left, p2->rcWindow.top + cr.top};
    }
    // Sent directly because creation did not go through SetWindowPos, whose WM_WINDOWPOSCHANGED
    // normally leads to these two.
    SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
  }
  if (dwStyle & WS_CHILD) ParentNotify(h, WM_CREATE);
  if (!IsWindow(h)) return nullptr;
  if ((dwStyle & WS_VISIBLE) && !messageOnly) {
    int cmd = (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
              : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                        : SW_SHOW;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      // The state bits are removed so that ShowWindow meets a normal window. It then saves the
      // normal position, works out the target rectangle and sets the bit itself; with the bit
      // already set it would skip all of that.
      if (Wnd* p2 = WndOf(h)) p2->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    }
    ShowWindow(h, cmd);
  }
  return IsWindow(h) ? h : nullptr;
}

// ---- destruction --------------------------------------------------------------------------------
static void SendDestroyTree(HWND h) {
  // WM_DESTROY goes to the parent first, the reverse of WM_NCDESTROY. The child list is read after
  // the handler has run, so children it destroyed itself are not visited.
  SendMessage(h, WM_DESTROY, 0, 0);
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(h))
      for (Wnd* c : w->children) kids.push_back(c->hwnd);
  }
  for (HWND c : kids) {
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* cw = WndOf(c);
      // A child already marked is being taken down by another call, which sends the message
      // itself. Marking the others also makes a DestroyWindow from within their handlers return at
      // once.
      if (!cw || cw->destroying) continue;
      cw->destroying = true;
    }
    SendDestroyTree(c);
  }
}

// Finishes the children before their parent, since ForgetWindow on the parent would leave them
// unlinked. For each window the input ownership and timers go first, then WM_NCDESTROY is sent
// while the record still exists, and then the record is removed.
static void SendNcDestroyTree(HWND h) {
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(h))
      for (Wnd* c : w->children) kids.push_back(c->hwnd);
  }
  for (HWND c : kids) SendNcDestroyTree(c);
  std::shared_ptr<Queue> q;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(h);
    if (!w) return;
    q = w->queue;
    auto& s = S();
    if (s.capture == h) s.capture = nullptr;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
  }
  if (q) KillWindowTimers(*q, h);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  HMENU bar = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(h)) {
      // The class count and the menu handle have to be read before the record is gone. A child's
      // id is a control number, not a menu, so bar stays null for it.
      if (w->cls) w->cls->windows--;
      if (!(w->style & WS_CHILD)) bar = (HMENU)w->id;
    }
    ForgetWindow(h);
  }
  // the menu bar and the system menu go with the window
  if (bar && IsMenu(bar)) DestroyMenu(bar);
  quilex::user::ForgetSystemMenu(h);
}

namespace quilex::user {
namespace {
std::atomic<TopLevelObserver> g_topLevelObserver{nullptr};
}
void SetTopLevelObserver(TopLevelObserver fn) { g_topLevelObserver = fn; }
}  // namespace quilex::user

// Tells the backend of a change of a top-level window of this process.
static void NotifyTopLevel(HWND hWnd, quilex::user::TopLevelChange change) {
  // Children and the desktop are filtered out under the lock. The observer is then called with the
  // lock released, as it is code from outside this layer.
  quilex::user::TopLevelObserver fn = quilex::user::g_topLevelObserver;
  if (!fn) return;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w || (w->style & WS_CHILD) || w == S().desktop.get()) return;
  }
  fn(hWnd, change);
}

// Runs in a fixed order: hook, notice to the parent, hiding, owned windows, observer, WM_DESTROY
// down the tree and WM_NCDESTROY back up. Only the thread that created the window may destroy it.
BOOL DestroyWindow(HWND hWnd) {
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w || w == S().desktop.get()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->tid != ::GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return FALSE;
  }
  bool any = false;
  if (CallHooks(WH_CBT, HCBT_DESTROYWND, (WPARAM)hWnd, 0, &any) != 0 && any) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    // The hook ran without the lock and may have destroyed the window, so the checks are repeated.
    // The flag is set only after the hook has agreed; set earlier, a refusal would leave a window
    // that can no longer be destroyed.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
  }
  ParentNotify(hWnd, WM_DESTROY);
  // Hiding through SetWindowPos has the area beneath repainted and takes the focus away while the
  // window still exists. The style test also takes in a window that has WS_VISIBLE but sits under
  // a hidden ancestor.
  if (IsWindowVisible(hWnd) || (GetWindowLong(hWnd, GWL_STYLE) & WS_VISIBLE))
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // owned windows go first
  std::vector<HWND> owned;
  {
    // Owned windows are siblings under the desktop, not children, so the tree walk below would
    // miss them. Their handles are copied first because each DestroyWindow changes this list.
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children)
      if (t->owner == hWnd) owned.push_back(t->hwnd);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (!IsWindow(hWnd)) return TRUE;
  NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Destroyed);
  SendDestroyTree(hWnd);
  SendNcDestroyTree(hWnd);
  return TRUE;
}

// ---- queries ------------------------------------------------------------------------------------
BOOL IsWindow(HWND hWnd) {
  if (!hWnd) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (WndOf(hWnd)) return TRUE;
  }
  // With no record here, the handle's owner decides. Another process as owner means a window that
  // exists there; this process as owner means a handle without a usable record, which does not
  // count.
  int pid = OwnerOf(HwndToValue(hWnd));
  return pid != 0 && pid != getpid();
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  Wnd* p = WndOf(hWndParent);
  if (!w || !p) return FALSE;
  // The climb goes on only while WS_CHILD is set, so an owned popup is not a child of its owner.
  // The step up comes before the comparison, so a window is not its own child.
  while (w && (w->style & WS_CHILD)) {
    w = w->parent;
    if (w == p) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  return w && VisibleChain(w);
}

BOOL IsWindowEnabled(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hWnd) { return (GetWindowLong(hWnd, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hWnd) { return (GetWindowLong(hWnd, GWL_STYLE) & WS_MAXIMIZE) != 0; }

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  BOOL wasDisabled;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // The return value is the previous state, not success. Asking for the state the window already
    // has changes nothing and sends no WM_ENABLE.
    if (wasDisabled == !bEnable) return wasDisabled;
    if (bEnable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!bEnable) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    auto& s = S();
    // A disabled window may not keep the capture, nor the focus, even when a descendant holds it.
    // Both are dropped before WM_ENABLE is sent.
    if (s.capture == hWnd) s.capture = nullptr;
    if (s.focus && (s.focus == hWnd || IsChild(hWnd, s.focus))) s.focus = nullptr;
  }
  SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

HWND GetDesktopWindow() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Desktop()->hwnd;
}

HWND GetParent(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A child reports its parent, or null directly under the desktop, and a popup its owner. An
  // overlapped window reports null even when it has an owner, which GetWindow with GW_OWNER still
  // returns.
  if (w->style & WS_CHILD) return w->parent && w->parent != S().desktop.get() ? w->parent->hwnd : nullptr;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hWnd, UINT flags) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || w == S().desktop.get()) return nullptr;
  // Unlike GetParent, this can return the desktop. Other flags climb to the top-level window, and
  // GA_ROOTOWNER goes on from there along the owners until one is absent or gone.
  if (flags == GA_PARENT) return w->parent ? w->parent->hwnd : nullptr;
  while (w->parent && w->parent != S().desktop.get()) w = w->parent;
  if (flags == GA_ROOTOWNER)
    while (w->owner && WndOf(w->owner)) w = WndOf(w->owner);
  return w->hwnd;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWndChild);
    Wnd* p = hWndNewParent ? WndOf(hWndNewParent) : Desktop();
    if (!w || !p) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // A window must not end up beneath itself or one of its descendants: the parent links would
    // form a ring, and walks such as VisibleChain would not end.
    for (Wnd* a = p; a; a = a->parent)
      if (a == w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = w->parent ? w->parent->hwnd : nullptr;
    // the window keeps its coordinates, now relative to the new parent's client area
    DetachLocked(w);
    InsertZ(w, p, HWND_TOP);
    if (w->style & WS_VISIBLE) InvalidateLocked(w, nullptr, true, true);
  }
  return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Siblings are read from the z-order, so next means one further back. There is no wrapping: past
  // either end the result is null, with no error set.
  auto sib = [&](int which) -> HWND {
    if (!w->parent) return nullptr;
    auto& v = w->parent->children;
    auto it = std::find(v.begin(), v.end(), w);
    if (it == v.end()) return nullptr;
    switch (which) {
      case GW_HWNDFIRST: return v.front()->hwnd;
      case GW_HWNDLAST: return v.back()->hwnd;
      case GW_HWNDNEXT: return it + 1 == v.end() ? nullptr : (*(it + 1))->hwnd;
      case GW_HWNDPREV: return it == v.begin() ? nullptr : (*(it - 1))->hwnd;
    }
    return nullptr;
  };
  switch (uCmd) {
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: return sib(uCmd);
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
    // The frontmost visible and enabled window that hWnd owns directly, or null if it has none.
    case GW_ENABLEDPOPUP:
      for (Wnd* t : Desktop()->children)
        if (t->owner == hWnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->hwnd;
      return nullptr;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd ? hWnd : GetDesktopWindow(), GW_CHILD); }

HWND GetDlgItem(HWND hDlg, int nID) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hDlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Only direct children are searched, not deeper ones. If an id occurs twice, the child nearer
  // the front of the z-order wins.
  for (Wnd* c : w->children)
    if ((int)c->id == nID && (c->style & WS_CHILD)) return c->hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return (int)w->id;
}

// A null criterion matches any window. Class names are compared without regard to case and titles
// exactly; a window without a class record fails any class test.
static bool NameMatches(const Wnd* w, LPCSTR cls, LPCSTR title) {
  if (cls) {
    if (IsAtom(cls)) {
      if (!w->cls || w->cls->atom != (ATOM)(uintptr_t)cls) return false;
    } else if (!w->cls || strcasecmp(w->cls->name.c_str(), cls) != 0) {
      return false;
    }
  }
  if (title && w->text != title) return false;
  return true;
}

HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* p = hWndParent ? WndOf(hWndParent) : Desktop();
  if (!p) return nullptr;
  // The search begins just behind hWndChildAfter, so passing in the last result finds the next
  // match. A handle that is not among these children never starts the search, and the result is
  // null.
  bool started = hWndChildAfter == nullptr;
  for (Wnd* c : p->children) {
    if (!started) {
      started = c->hwnd == hWndChildAfter;
      continue;
    }
    if (c->messageOnly) continue;
    if (NameMatches(c, lpszClass, lpszWindow)) return c->hwnd;
  }
  return nullptr;
}
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return FindWindowEx(nullptr, nullptr, lpClassName, lpWindowName);
}

static void CollectChildren(Wnd* w, std::vector<HWND>& out) {
  for (Wnd* c : w->children) {
    out.push_back(c->hwnd);
    CollectChildren(c, out);
  }
}
// Works from a copied list, so the callback runs without the lock and may create or destroy
// windows. Those gone by their turn are skipped and new ones are not visited. A callback that
// returns false ends the walk and makes the result FALSE.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* p = hWndParent ? WndOf(hWndParent) : Desktop();
    if (!p) return FALSE;
    CollectChildren(p, list);
  }
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}
// Copies the handles first, as EnumChildWindows does, but covers only top-level windows and leaves
// out message-only ones.
BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* c : Desktop()->children)
      if (!c->messageOnly) list.push_back(c->hwnd);
  }
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD pid) {
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(hWnd)) {
      if (pid) *pid = (DWORD)getpid();
      return w->tid;
    }
  }
  // For a window of another process only the owning process is known here. The 1 is not a thread
  // id, merely a nonzero value to show success.
  int owner = OwnerOf(HwndToValue(hWnd));
  if (pid) *pid = (DWORD)owner;
  if (!owner) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return owner ? 1 : 0;
}

// ---- window longs ---------------------------------------------------------------------------------
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWL_WNDPROC: return (LONG_PTR)w->proc.load();
    case GWL_HINSTANCE: return (LONG_PTR)w->hInstance;
    case GWL_HWNDPARENT:
      return (LONG_PTR)((w->style & WS_CHILD) && w->parent ? w->parent->hwnd : w->owner);
    case GWL_ID: return (LONG_PTR)w->id;
    // The cast through LONG extends the sign of the 32-bit style, so a window with WS_POPUP, the
    // top bit, reports a negative value.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
    case GWL_USERDATA: return w->userData;
  }
  // Indexes from 0 up are byte offsets into the extra bytes, and a whole LONG has to fit. The copy
  // is clipped at the end: with a 4-byte LONG, an 8-byte LONG_PTR and 12 extra bytes, offset 8
  // reads 4 bytes, and the rest of v stays zero.
  if (nIndex >= 0 && w->cls && nIndex + (int)sizeof(LONG) <= w->cls->cbWndExtra) {
    LONG_PTR v = 0;
    size_t n = std::min<size_t>(sizeof v, w->cls->cbWndExtra - nIndex);
    memcpy(&v, (char*)w->extra.data() + nIndex, n);
    return v;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR v) {
  LONG_PTR old;
  // A style change takes three steps: the WM_STYLECHANGING handler may edit ss.styleNew, the
  // edited value is stored, and WM_STYLECHANGED reports it. The lock is released for both
  // messages, so the window is looked up again. The frame is not measured anew here; that takes
  // SetWindowPos with SWP_FRAMECHANGED.
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      ss.styleOld = nIndex == GWL_STYLE ? w->style : w->exStyle;
      ss.styleNew = (DWORD)v;
    }
    SendMessage(hWnd, WM_STYLECHANGING, (WPARAM)nIndex, (LPARAM)&ss);
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      if (!w) return 0;
      (nIndex == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
    }
    SendMessage(hWnd, WM_STYLECHANGED, (WPARAM)nIndex, (LPARAM)&ss);
    return (LONG_PTR)(LONG)ss.styleOld;
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWL_WNDPROC:
      // Swapped in one atomic step, so the caller gets exactly the procedure it replaced and can
      // pass messages on to it.
      old = (LONG_PTR)w->proc.exchange((WNDPROC)v);
      return old;
    case GWL_HINSTANCE:
      old = (LONG_PTR)w->hInstance;
      w->hInstance = (HINSTANCE)v;
      return old;
    case GWL_HWNDPARENT:
      old = (LONG_PTR)w->owner;
      if (!(w->style & WS_CHILD)) w->owner = (HWND)v;
      return old;
    case GWL_ID:
      old = (LONG_PTR)w->id;
      w->id = (UINT_PTR)v;
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = v;
      return old;
  }
  if (nIndex >= 0 && w->cls && nIndex + (int)sizeof(LONG) <= w->cls->cbWndExtra) {
    old = 0;
    size_t n = std::min<size_t>(sizeof v, w->cls->cbWndExtra - nIndex);
    memcpy(&old, (char*)w->extra.data() + nIndex, n);
    // The offset need not be a multiple of the slot size, so bytes are copied instead of indexing
    // the vector. The old value is read over the same n bytes just before.
    memcpy((char*)w->extra.data() + nIndex, &v, n);
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG v) {
  LONG_PTR x = v;
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) x = (LONG_PTR)(DWORD)v;
  return (LONG)SetWindowLongPtr(hWnd, nIndex, x);
}

// ---- text and properties ------------------------------------------------------------------------
int GetWindowTextLength(HWND hWnd) {
  // The length is asked for by message, so a control that keeps its own text can answer.
  // DefWindowProc answers from the window record.
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0);
}
int GetWindowText(HWND hWnd, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  // Terminated before anything can fail, so the caller finds an empty string even when the window
  // is unknown or its procedure writes nothing.
  buf[0] = 0;
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessage(hWnd, WM_GETTEXT, (WPARAM)n, (LPARAM)buf);
}
BOOL SetWindowText(HWND hWnd, LPCSTR s) {
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  BOOL ok = (BOOL)SendMessage(hWnd, WM_SETTEXT, 0, (LPARAM)(s ? s : ""));
  if (ok) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Text);
  return ok;
}

BOOL SetProp(HWND hWnd, LPCSTR name, HANDLE data) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !name) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // An atom is stored as # and its decimal number, so atom 5 and the string "#5" name the same
  // entry. GetProp and RemoveProp have to build the key in the same way.
  w->props[IsAtom(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name)] = data;
  return TRUE;
}
HANDLE GetProp(HWND hWnd, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IsAtom(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
  return it == w->props.end() ? nullptr : it->second;
}
HANDLE RemoveProp(HWND hWnd, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IsAtom(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

// ---- geometry ---------------------------------------------------------------------------------------
#define SWP_NOCLIENTSIZE 0x0800
// These two are results, not requests. SetWindowPos strips them from the caller's flags and sets
// them itself when the client area keeps its size or place, so that DefWindowProc can tell whether
// to send WM_SIZE and WM_MOVE.
#define SWP_NOCLIENTMOVE 0x1000

// Common path for moving, sizing, reordering, showing and hiding. It reads the old state, lets
// WM_WINDOWPOSCHANGING edit wp, works out the new client rectangle, commits everything in one hold
// of the lock and then sends WM_WINDOWPOSCHANGED. After the first line wp, not the parameters,
// carries the request.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  WINDOWPOS wp{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags & 0x67FF & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE)};
  RECT oldWindow, oldClient;
  bool wasVisible;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w || w == S().desktop.get()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    oldWindow = w->rcWindow;
    oldClient = w->rcClient;
    wasVisible = (w->style & WS_VISIBLE) != 0;
  }
  if (wp.flags & SWP_NOMOVE) {
    wp.x = oldWindow.left;
    wp.y = oldWindow.top;
  }
  if (wp.flags & SWP_NOSIZE) {
    wp.cx = oldWindow.right - oldWindow.left;
    wp.cy = oldWindow.bottom - oldWindow.top;
  }
  // Showing a visible window or hiding a hidden one is dropped here, so the steps further down can
  // take either flag as a real change.
  if (wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
  if (!wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  RECT nw{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved = nw.left != oldWindow.left || nw.top != oldWindow.top;
  bool sized = (nw.right - nw.left) != (oldWindow.right - oldWindow.left) ||
               (nw.bottom - nw.top) != (oldWindow.bottom - oldWindow.top);
  // The flags are adjusted to what really changes, after the handler's edits, because the
  // WM_WINDOWPOSCHANGED handler reads them.
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  // Starting value: the old client offset, and the old client size plus the window's growth. It
  // stands when no WM_NCCALCSIZE is sent, as in a plain move, where the growth is 0.
  RECT client{oldClient.left, oldClient.top, oldClient.left + (nw.right - nw.left) - (oldWindow.right - oldWindow.left) + (oldClient.right - oldClient.left),
              0};
  client.bottom = oldClient.top + (nw.bottom - nw.top) - (oldWindow.bottom - oldWindow.top) + (oldClient.bottom - oldClient.top);
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    // The first rectangle goes in as the new window and comes back as the new client. The stored
    // client is relative to the window's corner, so the old window position is added for the
    // message, and the new one is taken off the answer again.
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = nw;
    p.rgrc[1] = oldWindow;
    p.rgrc[2] = RECT{oldWindow.left + oldClient.left, oldWindow.top + oldClient.top,
                     oldWindow.left + oldClient.right, oldWindow.top + oldClient.bottom};
    p.lppos = &wp;
    SendMessage(hWnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
    RECT c = p.rgrc[0];
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    client = RECT{c.left - nw.left, c.top - nw.top, c.right - nw.left, c.bottom - nw.top};
  }
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w) return FALSE;
    Wnd* parent = w->parent;
    // the parent's area the window covered before
    if (parent && wasVisible && !(wp.flags & SWP_NOREDRAW) &&
        ((wp.flags & SWP_HIDEWINDOW) || moved || sized)) {
      // oldWindow is already in the parent's client coordinates, which InvalidateLocked expects.
      // For a top-level window the parent is the desktop, which takes no region, so nothing is
      // marked.
      InvalidateLocked(parent, &oldWindow, true, false);
    }
    w->rcWindow = nw;
    w->rcClient = client;
    if ((client.right - client.left) == (oldClient.right - oldClient.left) &&
        (client.bottom - client.top) == (oldClient.bottom - oldClient.top))
      wp.flags |= SWP_NOCLIENTSIZE;
    if (nw.left + client.left == oldWindow.left + oldClient.left &&
        nw.top + client.top == oldWindow.top + oldClient.top)
      wp.flags |= SWP_NOCLIENTMOVE;
    if (!(wp.flags & SWP_NOZORDER) && parent) {
      // The topmost bit has to change before InsertZ, which reads it to decide how far forward the
      // window may go.
      if (wp.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      if (wp.hwndInsertAfter != hWnd) InsertZ(w, parent, wp.hwndInsertAfter);
    }
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) {
      w->style &= ~WS_VISIBLE;
      auto& s = S();
      if (s.focus && (s.focus == hWnd || IsChild(hWnd, s.focus))) s.focus = nullptr;
    }
    if (!(wp.flags & SWP_NOREDRAW)) {
      // A window being shown is repainted with all its descendants. One that is already visible is
      // repainted only if its client size or its frame changed; a plain move marks just the
      // parent's area.
      if (wp.flags & SWP_SHOWWINDOW)
        InvalidateLocked(w, nullptr, true, true);
      else if ((w->style & WS_VISIBLE) && (!(wp.flags & SWP_NOCLIENTSIZE) || (wp.flags & SWP_FRAMECHANGED)))
        InvalidateLocked(w, nullptr, true, false);
      if (parent && (w->style & WS_VISIBLE) && (moved || sized) && !(wp.flags & SWP_SHOWWINDOW))
        InvalidateLocked(parent, &nw, true, false);
    }
  }
  // Sent once the new state is stored and the lock released. DefWindowProc turns it into WM_MOVE
  // and WM_SIZE, so a procedure that keeps this message to itself gets neither.
  SendMessage(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  if (wp.flags & SWP_SHOWWINDOW) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Shown);
  if (wp.flags & SWP_HIDEWINDOW) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Hidden);
  if (moved || sized) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Moved);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd) {
  return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The batch behind an HDWP. BeginDeferWindowPos allocates it and EndDeferWindowPos deletes it.
// DeferWindowPos also deletes it when given an unknown window and returns null, after which the
// old handle must not be used.
struct HDWP__impl {
  std::vector<WINDOWPOS> list;
};

HDWP BeginDeferWindowPos(int n) {
  auto* d = new HDWP__impl;
  d->list.reserve(n > 0 ? n : 1);
  return (HDWP)d;
}

HDWP DeferWindowPos(HDWP hdwp, HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto* d = (HDWP__impl*)hdwp;
  if (!d) return nullptr;
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    delete d;
    return nullptr;
  }
  for (auto& p : d->list) {
    if (p.hwnd == hWnd) {  // a later entry for the same window merges into the first
      if (!(flags & SWP_NOMOVE)) {
        p.x = x;
        p.y = y;
        p.flags &= ~SWP_NOMOVE;
      }
      if (!(flags & SWP_NOSIZE)) {
        p.cx = cx;
        p.cy = cy;
        p.flags &= ~SWP_NOSIZE;
      }
      if (!(flags & SWP_NOZORDER)) {
        p.hwndInsertAfter = after;
        p.flags &= ~SWP_NOZORDER;
      }
      // Show, hide and frame-changed requests accumulate over the calls for one window. Other
      // flags of the later call are not carried over, apart from the three handled above.
      p.flags |= flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED);
      return hdwp;
    }
  }
  d->list.push_back(WINDOWPOS{hWnd, after, x, y, cx, cy, flags});
  return hdwp;
}

BOOL EndDeferWindowPos(HDWP hdwp) {
  auto* d = (HDWP__impl*)hdwp;
  if (!d) return FALSE;
  BOOL ok = TRUE;
  // Entries are applied one after another in the order their windows were first named. A window
  // that has gone is skipped without counting as a failure, and a failure does not stop the rest.
  for (auto& p : d->list)
    if (IsWindow(p.hwnd) && !SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
      ok = FALSE;
  delete d;
  return ok;
}

BOOL GetWindowRect(HWND hWnd, LPRECT r) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *r = ScreenRect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT r) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *r = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT p) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !p) return FALSE;
  POINT o = ClientOrigin(w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT p) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !p) return FALSE;
  POINT o = ClientOrigin(w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Wnd* w = WndOf(from);
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    Wnd* w = WndOf(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  // A null handle stands for the screen, with its origin at 0,0. Points move by the difference of
  // the two client origins: from x 100 to x 30 adds 70. The result packs both offsets into 16 bits
  // each.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

// Right and bottom are exclusive, so a point on the line between two adjoining windows belongs to
// one of them only.
static bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* p = WndOf(hwnd);
  if (!p) return nullptr;
  // pt is in client coordinates, the same ones the children's rcWindow uses, so nothing is
  // converted. A point outside gives null, and one inside that hits no child gives hwnd itself.
  // The desktop is exempt from the bounds test.
  RECT cr{0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
  if (p != S().desktop.get() && !Contains(cr, pt)) return nullptr;
  for (Wnd* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (Contains(c->rcWindow, pt)) return c->hwnd;
  }
  return hwnd;
}
HWND ChildWindowFromPoint(HWND hWndParent, POINT pt) {
  return ChildWindowFromPointEx(hWndParent, pt, CWP_ALL);
}

HWND WindowFromPoint(POINT pt) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* found = nullptr;
  for (Wnd* t : Desktop()->children) {
    if (!(t->style & WS_VISIBLE) || !Contains(t->rcWindow, pt)) continue;
    found = t;
    break;
  }
  if (!found) return nullptr;
  // descend while a visible child holds the point
  for (;;) {
    // The point is converted afresh at each level, because children are placed relative to the
    // client area of the window found so far. They stand in z-order, so the first hit is the one
    // in front.
    POINT o = ClientOrigin(found);
    POINT local{pt.x - o.x, pt.y - o.y};
    Wnd* next = nullptr;
    for (Wnd* c : found->children) {
      if (!(c->style & WS_VISIBLE) || !Contains(c->rcWindow, local)) continue;
      if (c->style & WS_DISABLED) break;  // a disabled child answers for its parent
      next = c;
      break;
    }
    if (!next) break;
    found = next;
  }
  return found->hwnd;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* wp) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || !wp) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = 0;
  if (w->style & WS_MINIMIZE)
    wp->showCmd = SW_SHOWMINIMIZED;
  else if (w->style & WS_MAXIMIZE)
    wp->showCmd = SW_SHOWMAXIMIZED;
  else
    wp->showCmd = SW_SHOWNORMAL;
  if (w->placementValid) {
    wp->ptMinPosition = w->placement.ptMinPosition;
    wp->ptMaxPosition = w->placement.ptMaxPosition;
    if (w->placement.flags & WPF_RESTORETOMAXIMIZED) wp->flags |= WPF_RESTORETOMAXIMIZED;
  } else {
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
  }
  // While minimised or maximised, rcWindow holds that state's rectangle, so the remembered normal
  // one is reported if there is one.
  if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->placementValid)
    wp->rcNormalPosition = w->placement.rcNormalPosition;
  else
    wp->rcNormalPosition = w->rcWindow;
  return TRUE;
}

// ---- show, minimise, maximise ------------------------------------------------------------------------
static RECT MaximizedRect(Wnd* w) {
  RECT area;
  if (w->parent && w->parent != S().desktop.get())
    area = RECT{0, 0, w->parent->rcClient.right - w->parent->rcClient.left,
                w->parent->rcClient.bottom - w->parent->rcClient.top};
  else
    area = RECT{0, 0, g_screenCx, g_screenCy};
  // The frame is pushed out beyond the area so that it does not show. WS_CAPTION is masked out,
  // which keeps the title bar inside: with WS_THICKFRAME on a screen of 1280 by 1024 the result is
  // {-4,-4,1284,1028}.
  Insets in = NonClient(w->style & ~(WS_VSCROLL | WS_HSCROLL | WS_CAPTION), w->exStyle, false);
  area.left -= in.l;
  area.top -= in.t;
  area.right += in.r;
  area.bottom += in.b;
  return area;
}
static RECT MinimizedRect(Wnd* w) {
  // The height is one caption and two frames, 19 + 2 * 4 = 27. A stored position wins if the
  // placement asks for it; otherwise a child sits at its parent's lower left corner, and a
  // top-level window is parked far off the screen.
  int cx = 160, cy = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  if (w->placementValid && (w->placement.flags & WPF_SETMINPOSITION) &&
      w->placement.ptMinPosition.x != -1)
    return RECT{w->placement.ptMinPosition.x, w->placement.ptMinPosition.y,
                w->placement.ptMinPosition.x + cx, w->placement.ptMinPosition.y + cy};
  if (w->parent && w->parent != S().desktop.get()) {
    int h = w->parent->rcClient.bottom - w->parent->rcClient.top;
    return RECT{0, h - cy, cx, h};
  }
  return RECT{-32000, -32000, -32000 + cx, -32000 + cy};
}

// Translates the command into a change of the state bits and one SetWindowPos. The result tells
// whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  bool wasVisible;
  DWORD style;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->messageOnly) return FALSE;  // never on the screen
    wasVisible = (w->style & WS_VISIBLE) != 0;
    style = w->style;
  }
  UINT flags = SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  RECT target{};
  bool reposition = false;
  bool show = true;
  DWORD setState = 0, clearState = 0;
  switch (nCmdShow) {
    case SW_HIDE:
      show = false;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      // If the window is already minimised, reposition stays false and at most its visibility
      // changes. The maximised and normal cases below work the same way.
      if (!(style & WS_MINIMIZE)) {
        setState = WS_MINIMIZE;
        clearState = WS_MAXIMIZE;
        reposition = true;
      }
      flags |= SWP_NOACTIVATE;
      break;
    case SW_SHOWMAXIMIZED:
      if (!(style & WS_MAXIMIZE)) {
        setState = WS_MAXIMIZE;
        clearState = WS_MINIMIZE;
        reposition = true;
      }
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        clearState = WS_MINIMIZE | WS_MAXIMIZE;
        reposition = true;
      }
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      flags |= SWP_NOACTIVATE;
      break;
    default:
      break;
  }
  if (!show) {
    if (!wasVisible) return FALSE;
    SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return TRUE;
  }
  if (reposition) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w) return FALSE;
    // The normal rectangle is saved only when the window leaves the normal state. Going from
    // minimised to maximised must not overwrite it with the minimised rectangle.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
      // remember the normal position
      if (!w->placementValid) {
        w->placement = WINDOWPLACEMENT{};
        w->placement.ptMinPosition = POINT{-1, -1};
        w->placement.ptMaxPosition = POINT{-1, -1};
      }
      w->placement.rcNormalPosition = w->rcWindow;
      w->placementValid = true;
    }
    // Minimising a maximised window sets WPF_RESTORETOMAXIMIZED, and SW_RESTORE then brings it
    // back maximised rather than normal. This has to be worked out first, because the lines below
    // clear that flag and the WS_MINIMIZE bit.
    bool restoreToMax = !setState && (w->style & WS_MINIMIZE) &&
                        (w->placement.flags & WPF_RESTORETOMAXIMIZED) && nCmdShow == SW_RESTORE;
    if (setState == WS_MINIMIZE && (w->style & WS_MAXIMIZE))
      w->placement.flags |= WPF_RESTORETOMAXIMIZED;
    else if (setState == WS_MAXIMIZE || (clearState && !setState))
      w->placement.flags &= ~WPF_RESTORETOMAXIMIZED;
    w->style = (w->style & ~clearState) | setState;
    if (restoreToMax) w->style |= WS_MAXIMIZE;
    if (w->style & WS_MAXIMIZE)
      target = MaximizedRect(w);
    else if (w->style & WS_MINIMIZE)
      target = MinimizedRect(w);
    else
      target = w->placement.rcNormalPosition;
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_FRAMECHANGED;
  }
  if (!wasVisible) {
    SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    flags |= SWP_SHOWWINDOW;
  }
  if (!IsWindow(hWnd)) return wasVisible;
  SetWindowPos(hWnd, nullptr, target.left, target.top, target.right - target.left,
               target.bottom - target.top, flags);
  // Only a top-level window that was hidden is activated, and only if the command did not ask for
  // the activation to stay where it is.
  if (!(flags & SWP_NOACTIVATE) && !(style & WS_CHILD) && !wasVisible) SetActiveWindow(hWnd);
  return wasVisible;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* wp) {
  if (!wp) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Stored before the other steps, so that ShowWindow finds the new positions. A normal window
    // moves at once, while a minimised or maximised one keeps its rectangle and uses the new one
    // when it is restored.
    w->placement = *wp;
    w->placementValid = true;
  }
  const RECT& r = wp->rcNormalPosition;
  if (!IsIconic(hWnd) && !IsZoomed(hWnd))
    SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  else {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(hWnd)) w->placement.rcNormalPosition = r;
  }
  ShowWindow(hWnd, (int)wp->showCmd);
  return TRUE;
}

// ---- update rectangles --------------------------------------------------------------------------------
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = hWnd ? WndOf(hWnd) : Desktop();
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A null handle was turned into the desktop above. It has no region to mark, so each top-level
  // window is invalidated with its whole subtree instead.
  if (w == S().desktop.get()) {
    for (Wnd* t : w->children) InvalidateLocked(t, nullptr, bErase, true);
    return TRUE;
  }
  InvalidateLocked(w, lpRect, bErase != 0, false);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* r) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) return FALSE;
  if (!w->needPaint) return TRUE;
  if (r) {
    std::vector<RECT> left;
    // The part of each pending rectangle outside r survives. If nothing is left, the window stops
    // needing paint and its erase request is dropped as well.
    for (const RECT& e : w->updateRects) SubtractInto(e, *r, left);
    w->updateRects.swap(left);
    RecomputeBounds(w);
  }
  if (!r || w->updateRects.empty()) {
    w->update = RECT{};
    w->updateRects.clear();
    w->eraseBackground = false;
    SetNeedPaint(w, false);
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT r, BOOL) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) return FALSE;
  if (r) *r = w->needPaint ? w->update : RECT{0, 0, 0, 0};
  return w->needPaint;
}

BOOL UpdateWindow(HWND hWnd) {
  bool need;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w) return FALSE;
    // WM_PAINT is sent directly instead of being left for the queue, so the painting is done when
    // this returns. It is sent only if there is a region and the window can be seen.
    need = w->needPaint && VisibleChain(w);
  }
  if (need) SendMessage(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

// ---- focus, capture, activation -------------------------------------------------------------------------
HWND GetFocus() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return S().focus;
}

HWND SetFocus(HWND hWnd) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    old = S().focus;
    if (hWnd) {
      Wnd* w = WndOf(hWnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // A disabled window cannot take the focus. A null handle skips these checks and clears the
      // focus.
      if (w->style & WS_DISABLED) return nullptr;
    }
    if (old == hWnd) return old;
  }
  bool any = false;
  if (CallHooks(WH_CBT, HCBT_SETFOCUS, (WPARAM)hWnd, (LPARAM)old, &any) != 0 && any) return nullptr;
  // The old window gets WM_KILLFOCUS before the focus is changed and the new one WM_SETFOCUS after
  // it. The hook and the first handler may have destroyed the new window, so it is checked again
  // before it is stored.
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    S().focus = hWnd && WndOf(hWnd) ? hWnd : nullptr;
  }
  if (hWnd && IsWindow(hWnd)) SendMessage(hWnd, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetCapture() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return S().capture;
}

HWND SetCapture(HWND hWnd) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    old = S().capture;
    // An unknown handle clears the capture. The new owner is stored before the old one is told, so
    // GetCapture in the WM_CAPTURECHANGED handler already returns it.
    S().capture = hWnd && WndOf(hWnd) ? hWnd : nullptr;
  }
  if (old && old != hWnd && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)hWnd);
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    old = S().capture;
    S().capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetActiveWindow() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return S().active;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
// SetActiveWindow returns the previous window, which is null both on failure and when none was
// active. The second test tells those two cases apart.
BOOL SetForegroundWindow(HWND hWnd) { return SetActiveWindow(hWnd) != nullptr || GetActiveWindow() == hWnd; }

HWND SetActiveWindow(HWND hWnd) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = hWnd ? WndOf(hWnd) : nullptr;
    if (hWnd && !w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Activation belongs to top-level windows, so a child stands for the one that contains it.
    // Replacing hWnd before the comparison makes activating a sibling control a no-op.
    if (w && (w->style & WS_CHILD)) {
      while (w->parent && w->parent != S().desktop.get()) w = w->parent;
      hWnd = w->hwnd;
    }
    old = S().active;
    if (old == hWnd) return old;
  }
  bool any = false;
  if (hWnd && CallHooks(WH_CBT, HCBT_ACTIVATE, (WPARAM)hWnd, 0, &any) != 0 && any) return nullptr;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), (LPARAM)hWnd);
  }
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    S().active = hWnd && WndOf(hWnd) ? hWnd : nullptr;
  }
  // True when exactly one of the two handles is null. Passing the activation between two windows
  // of the process sends no WM_ATIVATEAPP; within a gain or loss, only the calling thread's
  // top-level windows are told.
  if (!old != !hWnd) {
    // The process gains or loses the activation: its top-level windows hear of it.
    std::vector<HWND> tops;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      for (Wnd* t : S().desktop->children)
        if (!t->dead && !t->messageOnly && t->tid == GetCurrentThreadId()) tops.push_back(t->hwnd);
    }
    for (HWND t : tops)
      if (IsWindow(t)) SendMessage(t, WM_ACTIVATEAPP, hWnd != nullptr, 0);
  }
  if (hWnd && IsWindow(hWnd)) {
    SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hWnd)), (LPARAM)old);
  }
  return old;
}

// ---- registered messages -----------------------------------------------------------------------------
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // the same name gives the same number in every process: a stable hash into
  // the registered range, probed linearly on a clash within this process
  static std::mutex m;
  static std::map<std::string, UINT>* byName = new std::map<std::string, UINT>;
  static std::map<UINT, std::string>* byId = new std::map<UINT, std::string>;
  std::lock_guard<std::mutex> g(m);
  // Names that differ only in case share one number. byName answers repeated calls, while byId
  // shows which numbers are taken, so the two must be filled together.
  std::string key = Lower(name);
  auto it = byName->find(key);
  if (it != byName->end()) return it->second;
  uint32_t h = 2166136261u;
  // The unsigned 32-bit product wraps, which is well defined, so the number depends on nothing but
  // the bytes of the name.
  for (unsigned char c : key) h = (h ^ c) * 16777619u;
  // The remainder runs from 0 to 0x3FFE, so numbers lie between 0xC000 and 0xFFFE. The probe below
  // wraps at the same upper end to stay in that range.
  UINT id = 0xC000 + h % 0x3FFF;
  while (byId->count(id)) id = id == 0xFFFE ? 0xC000 : id + 1;
  (*byName)[key] = id;
  (*byId)[id] = key;
  return id;
}

// ---- the default window procedure ------------------------------------------------------------------------
static LRESULT HitTest(HWND hWnd, POINT pt) {
  // Tests the client area first, then the sizing frame, the caption with its buttons, the menu and
  // the scroll bars; what is left is border. The order settles overlaps: a point in the top corner
  // of a sizable window sizes it rather than hitting the caption.
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w) return HTNOWHERE;
  RECT wr = ScreenRect(w);
  if (!Contains(wr, pt)) return HTNOWHERE;
  POINT o = ClientOrigin(w);
  RECT cr{o.x, o.y, o.x + w->rcClient.right - w->rcClient.left, o.y + w->rcClient.bottom - w->rcClient.top};
  if (Contains(cr, pt)) return HTCLIENT;
  if (w->style & WS_THICKFRAME) {
    int f = GetSystemMetrics(SM_CXFRAME);
    bool l = pt.x < wr.left + f, r = pt.x >= wr.right - f, t = pt.y < wr.top + f, b = pt.y >= wr.bottom - f;
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y < cr.top) {
    int cap = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // Insets without caption and menu, so in.t is just the frame above the title bar. The caption
    // then covers cap rows, starting at wr.top + in.t.
    Insets in = NonClient(w->style & ~(WS_CAPTION | WS_VSCROLL | WS_HSCROLL), w->exStyle, false);
    if (pt.y >= wr.top + in.t && pt.y < wr.top + in.t + cap) {
      int bw = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE);
      // x moves left from the inner right edge past each button that exists. With 18 wide buttons
      // and that edge at 300, close takes 280 and up, maximise 262 and up, and minimise 244 and
      // up.
      int x = wr.right - in.r;
      if ((w->style & WS_SYSMENU) && pt.x >= x - bw - 2) return HTCLOSE;
      if (w->style & WS_SYSMENU) x -= bw + 2;
      if ((w->style & WS_MAXIMIZEBOX) && pt.x >= x - bw) return HTMAXBUTTON;
      if (w->style & WS_MAXIMIZEBOX) x -= bw;
      if ((w->style & WS_MINIMIZEBOX) && pt.x >= x - bw) return HTMINBUTTON;
      if ((w->style & WS_SYSMENU) && !(w->exStyle & WS_EX_TOOLWINDOW) && pt.x < wr.left + in.l + cap)
        return HTSYSMENU;
      return HTCAPTION;
    }
    // Below the caption but above the client area lies the menu bar. For a window without WS_CHILD
    // a nonzero id is its menu handle, so it tells whether there is one.
    if (!(w->style & WS_CHILD) && w->id && pt.y >= wr.top + in.t + cap) return HTMENU;
  }
  // The bars lie just outside the client rectangle, which WM_NCCALCSIZE made smaller for them. The
  // corner where both would meet belongs to neither and falls through to the border.
  if ((w->style & WS_VSCROLL) && pt.x >= cr.right && pt.y >= cr.top && pt.y < cr.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && pt.y >= cr.bottom && pt.x >= cr.left && pt.x < cr.right) return HTHSCROLL;
  return HTBORDER;
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The extension is asked first. If it takes the message, its result stands and nothing below
  // runs.
  if (LRESULT r = 0; CallDefProcExtension(hWnd, Msg, wParam, lParam, &r)) return r;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCT*)lParam;
      std::lock_guard<std::recursive_mutex> g(Lock());
      if (Wnd* w = WndOf(hWnd))
        if (cs && cs->lpszName) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = (RECT*)lParam;  // rgrc[0] in both forms
      if (!r) return 0;
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      if (!w) return 0;
      // Uses the same insets as AdjustWindowRectEx, but with the scroll bars included, since they
      // take space from inside the window. A window smaller than its frame gets an empty client
      // area, not a negative one.
      bool menu = !(w->style & WS_CHILD) && w->id != 0;
      Insets in = NonClient(w->style, w->exStyle, menu);
      r->left += in.l;
      r->top += in.t;
      r->right -= in.r;
      r->bottom -= in.b;
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = (WINDOWPOS*)lParam;
      if (!wp) return 0;
      RECT cr;
      POINT org;
      DWORD style;
      {
        std::lock_guard<std::recursive_mutex> g(Lock());
        Wnd* w = WndOf(hWnd);
        if (!w) return 0;
        cr = w->rcClient;
        org = POINT{w->rcWindow.left + cr.left, w->rcWindow.top + cr.top};
        style = w->style;
      }
      // The geometry was copied under the lock, because the handlers called here may move the
      // window again. The position sent is the client corner in the parent's coordinates.
      if (!(wp->flags & SWP_NOCLIENTMOVE)) SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
      if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_FRAMECHANGED && !(wp->flags & SWP_NOSIZE))) {
        WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hWnd, WM_SIZE, type, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
      }
      return 0;
    }
    case WM_SETTEXT: {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      if (!w) return FALSE;
      w->text = lParam ? (const char*)lParam : "";
      return TRUE;
    }
    case WM_GETTEXT: {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      char* buf = (char*)lParam;
      if (!w || !buf || wParam == 0) return 0;
      // One byte is kept for the terminator, so a buffer of 4 takes at most 3 bytes of text. The
      // result is the number copied, not the full length.
      size_t n = std::min<size_t>(wParam - 1, w->text.size());
      memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      return w ? (LRESULT)w->text.size() : 0;
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT:
      // A window that does not paint itself still has to give up its region; otherwise FindPaint
      // would report it again without end.
      ValidateRect(hWnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return GetClassLongPtr(hWnd, GCL_HBRBACKGROUND) != 0;
    case WM_NCHITTEST:
      return HitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR:
    case WM_MOUSEACTIVATE:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_HELP: {
      // children let their parent decide first
      HWND parent = nullptr;
      if (GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) parent = GetParent(hWnd);
      if (parent) {
        LRESULT r = SendMessage(parent, Msg, wParam, lParam);
        if (r) return r;
      }
      if (Msg == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && (HWND)wParam == hWnd) {
        // The class cursor over the client area.
        if (HCURSOR c = (HCURSOR)GetClassLongPtr(hWnd, GCL_HCURSOR)) {
          SetCursor(c);
          return TRUE;
        }
      }
      return Msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    }
    case WM_ACTIVATE:
      // If the focus is already on this window or a descendant, it stays there, so a control keeps
      // it through activation. A minimised window does not take it.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hWnd)) {
        HWND f = GetFocus();
        if (!f || (f != hWnd && !IsChild(hWnd, f))) SetFocus(hWnd);
      }
      return 0;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_SETREDRAW: {
      // redrawing off: the window counts as hidden for painting, without messages
      std::lock_guard<std::recursive_mutex> g(Lock());
      Wnd* w = WndOf(hWnd);
      if (!w) return 0;
      // Only the style bit changes, and no repaint is requested either way. While it is off,
      // FindPaint and UpdateWindow skip the window and its descendants, but their regions go on
      // collecting.
      if (wParam)
        w->style |= WS_VISIBLE;
      else
        w->style &= ~WS_VISIBLE;
      return 0;
    }
    case WM_CANCELMODE:
      if (GetCapture() == hWnd) ReleaseCapture();
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command for itself, so they are masked off before
      // the comparison.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hWnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); break;
      }
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_NOTIFYFORMAT:
      return 1;  // NFR_ANSI
    case WM_GETICON:
      // The icons live in the window's property list under two fixed names, which WM_SETICON has
      // to share. No icon set gives null.
      return (LRESULT)GetProp(hWnd, wParam == ICON_BIG ? "#icon-big" : "#icon-small");
    case WM_SETICON: {
      const char* k = wParam == ICON_BIG ? "#icon-big" : "#icon-small";
      HANDLE old = GetProp(hWnd, k);
      SetProp(hWnd, k, (HANDLE)lParam);
      return (LRESULT)old;
    }
  }
  return 0;
}

// ---- dialog items ----------------------------------------------------------------------------------------
static constexpr UINT kGetCheck = 0x00F0, kSetCheck = 0x00F1;

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? SendMessage(h, Msg, wParam, lParam) : 0;
}
BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR s) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? SetWindowText(h, s) : FALSE;
}
UINT GetDlgItemText(HWND hDlg, int id, LPSTR buf, int n) {
  // Cleared before the lookup, so a missing control leaves an empty string and not old buffer
  // contents.
  if (buf && n > 0) buf[0] = 0;
  HWND h = GetDlgItem(hDlg, id);
  return h ? (UINT)GetWindowText(h, buf, n) : 0;
}
BOOL SetDlgItemInt(HWND hDlg, int id, UINT v, BOOL bSigned) {
  char buf[32];
  if (bSigned)
    snprintf(buf, sizeof buf, "%d", (int)v);
  else
    snprintf(buf, sizeof buf, "%u", v);
  return SetDlgItemText(hDlg, id, buf);
}
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* lpTrans, BOOL bSigned) {
  char buf[64];
  // A result of 0 can be a real value or a failure, and only lpTrans tells them apart. It is set
  // to TRUE at the very end, once the whole text has been accepted.
  if (lpTrans) *lpTrans = FALSE;
  HWND h = GetDlgItem(hDlg, id);
  if (!h) return 0;
  int n = GetWindowText(h, buf, sizeof buf);
  // Text that reaches 63 characters may have been cut to fit the buffer, so it is refused instead
  // of being read as a shorter number.
  if (n <= 0 || n >= (int)sizeof buf - 1) return 0;
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (bSigned && *p == '-') {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (unsigned)(*p++ - '0');
    // Tested after each digit, so v stays far below the 64-bit limit however many digits follow.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  // The negative range reaches one further than the positive: -2147483648 is accepted, while
  // 2147483648 is refused.
  if (bSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull)) return 0;
  if (lpTrans) *lpTrans = TRUE;
  // Negated in 64 bits, where the lowest value fits. The result is the bit pattern, so -5 comes
  // back as 0xFFFFFFFB and the caller casts it to int.
  return neg ? (UINT)(-(long long)v) : (UINT)v;
}
BOOL CheckDlgButton(HWND hDlg, int id, UINT check) {
  HWND h = GetDlgItem(hDlg, id);
  if (!h) return FALSE;
  SendMessage(h, kSetCheck, check, 0);
  return TRUE;
}
UINT IsDlgButtonChecked(HWND hDlg, int id) {
  HWND h = GetDlgItem(hDlg, id);
  return h ? (UINT)SendMessage(h, kGetCheck, 0, 0) : 0;
}
BOOL CheckRadioButton(HWND hDlg, int first, int last, int check) {
  // Each button in the range gets a message, the others to clear them, so only the chosen one
  // stays checked. Ids without a control are passed over.
  for (int id = first; id <= last; ++id) CheckDlgButton(hDlg, id, id == check ? 1 : 0);
  return TRUE;
}

// ---- monitors and parameters -------------------------------------------------------------------------------
// Monitor handles are 1-based indexes into the list, tagged.
static std::vector<quilex::user::MonitorArea> g_monitors;  // empty: one, the screen
static std::mutex g_monitorLock;

// Returns a copy, so callers work without holding g_monitorLock. The list is never empty: without
// configured monitors it holds one with the size of the screen, which lets callers take the first
// entry unchecked.
static std::vector<quilex::user::MonitorArea> Monitors() {
  std::lock_guard<std::mutex> g(g_monitorLock);
  if (!g_monitors.empty()) return g_monitors;
  RECT screen{0, 0, g_screenCx, g_screenCy};
  return {{screen, screen}};
}
static HMONITOR MonitorHandle(size_t index) { return (HMONITOR)(uintptr_t)(0x4D4F4E00u + index + 1); }
// Reverse of MonitorHandle: accepts the tag plus 1 to 255 and gives index 0 to 254. The caller
// still has to compare it with the list, which may be shorter.
static bool MonitorIndex(HMONITOR m, size_t* index) {
  uintptr_t v = (uintptr_t)m;
  if (v <= 0x4D4F4E00u || v > 0x4D4F4EFFu) return false;
  *index = v - 0x4D4F4E01u;
  return true;
}

namespace quilex::user {
void SetMonitors(const std::vector<MonitorArea>& monitors) {
  std::lock_guard<std::mutex> g(g_monitorLock);
  g_monitors = monitors;
}
}  // namespace quilex::user

// The monitor that holds most of r; else, by the flags, the nearest or the primary one.
static HMONITOR MonitorFor(const RECT& r, DWORD flags) {
  std::vector<quilex::user::MonitorArea> ms = Monitors();
  long best = -1;
  size_t bestIndex = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    const RECT& m = ms[i].monitor;
    long w = std::min(r.right, m.right) - std::max(r.left, m.left);
    long h = std::min(r.bottom, m.bottom) - std::max(r.top, m.top);
    // an empty rectangle (a point) counts when it lies inside
    bool pointInside = r.left >= m.left && r.left < m.right && r.top >= m.top && r.top < m.bottom;
    // A real overlap scores its area, a rectangle without area that starts inside scores 0, and
    // the rest -1. For {1200,0,1400,100} across screens that meet at x 1280, the left one scores
    // 80 * 100 = 8000 and the right one 120 * 100 = 12000.
    long area = (w > 0 && h > 0) ? w * h : (pointInside ? 0 : -1);
    // Strictly greater, so with equal areas the monitor listed first wins.
    if (area > best) best = area, bestIndex = i;
  }
  if (best >= 0) return MonitorHandle(bestIndex);
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    long nearest = LONG_MAX;
    for (size_t i = 0; i < ms.size(); ++i) {
      const RECT& m = ms[i].monitor;
      // Gap along one axis, 0 where the spans meet. The monitor's right edge is exclusive, so a
      // point exactly on it is 1 away. Squared distances are enough for the comparison.
      long dx = r.right < m.left ? m.left - r.right : r.left >= m.right ? r.left - m.right + 1 : 0;
      long dy = r.bottom < m.top ? m.top - r.bottom : r.top >= m.bottom ? r.top - m.bottom + 1 : 0;
      long d = dx * dx + dy * dy;
      if (d < nearest) nearest = d, bestIndex = i;
    }
    return MonitorHandle(bestIndex);
  }
  // The primary monitor is the first in the list, the same rule GetMonitorInfo uses for its flag.
  return MonitorHandle(0);
}
HMONITOR MonitorFromPoint(POINT pt, DWORD flags) { return MonitorFor(RECT{pt.x, pt.y, pt.x, pt.y}, flags); }
HMONITOR MonitorFromRect(LPCRECT r, DWORD flags) { return r ? MonitorFor(*r, flags) : nullptr; }
HMONITOR MonitorFromWindow(HWND h, DWORD flags) {
  RECT r;
  if (!GetWindowRect(h, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  return MonitorFor(r, flags);
}
BOOL GetMonitorInfo(HMONITOR m, LPMONITORINFO mi) {
  size_t i;
  std::vector<quilex::user::MonitorArea> ms = Monitors();
  if (!mi || !MonitorIndex(m, &i) || i >= ms.size()) return FALSE;
  mi->rcMonitor = ms[i].monitor;
  mi->rcWork = ms[i].work;
  mi->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT, PVOID pv, UINT) {
  // Only the queries listed here are answered, and each needs a buffer. Any other action fails
  // with ERROR_INVALID_PARAMETER.
  switch (action) {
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

// ---- redraw, lock, owned popups, menus --------------------------------------------------------------------
static HWND g_locked = nullptr;

static void CollectTree(HWND h, bool children, std::vector<HWND>& out) {
  // A parent is listed before its children, and siblings from front to back. Handles are stored
  // instead of pointers, as the list is used after the lock has been released.
  out.push_back(h);
  if (!children) return;
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(h);
  if (!w) return;
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND c : kids) CollectTree(c, true, out);
}

BOOL RedrawWindow(HWND hWnd, const RECT* rc, HRGN rgn, UINT flags) {
  if (!hWnd) hWnd = GetDesktopWindow();
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const RECT* area = rgn ? nullptr : rc;
  // A region is read as rectangles by the drawing layer's reader; without
  // one it counts as the whole client area.
  std::vector<RECT> parts;
  const bool byParts = rgn && g_regionReader.load() && g_regionReader.load()(rgn, &parts);
  bool children = (flags & RDW_ALLCHILDREN) != 0;
  std::vector<HWND> tree;
  CollectTree(hWnd, children, tree);
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (HWND h : tree) {
      Wnd* w = WndOf(h);
      if (!w || w == S().desktop.get()) continue;
      // The caller's area is in hWnd's own client coordinates, so it applies to that window alone.
      // Descendants are taken whole.
      const RECT* r = h == hWnd ? area : nullptr;
      if (h == hWnd && byParts) {
        for (const RECT& p : parts) {
          if (flags & RDW_INVALIDATE) InvalidateLocked(w, &p, (flags & RDW_ERASE) != 0, false);
          else if (flags & RDW_VALIDATE) ValidateRect(h, &p);
        }
      } else if (flags & RDW_INVALIDATE) {
        InvalidateLocked(w, r, (flags & RDW_ERASE) != 0, false);
      } else if (flags & RDW_VALIDATE) {
        ValidateRect(h, r);
      }
      if (flags & RDW_NOERASE) w->eraseBackground = false;
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // Frames are drawn for the whole tree first and client areas after them. Both loops run
    // without the lock, and hidden windows are passed over.
    if (flags & RDW_FRAME)
      for (HWND h : tree)
        if (IsWindowVisible(h)) SendMessage(h, WM_NCPAINT, 1, 0);
    for (HWND h : tree) UpdateWindow(h);
  }
  return TRUE;
}

BOOL LockWindowUpdate(HWND hWndLock) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Only one window can be locked at a time. Another is refused until a null handle releases it,
  // while naming the same window again succeeds.
  if (hWndLock && g_locked && g_locked != hWndLock) return FALSE;
  HWND old = g_locked;
  g_locked = hWndLock;
  if (!hWndLock && old)
    if (Wnd* w = WndOf(old)) InvalidateLocked(w, nullptr, true, true);  // what was held back is painted now
  return TRUE;
}
HWND GetLockedWindow() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // A window destroyed while it held the lock does not release it itself, so the stale handle is
  // dropped here.
  if (g_locked && !WndOf(g_locked)) g_locked = nullptr;
  return g_locked;
}

BOOL ShowOwnedPopups(HWND hWnd, BOOL fShow) {
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children)
      if (t->owner == hWnd && (t->style & WS_POPUP)) owned.push_back(t->hwnd);
  }
  // Works on copied handles because the messages may change the list. Only popups whose visibility
  // really differs are told and changed, so repeating the call has no further effect.
  for (HWND o : owned) {
    bool visible = IsWindowVisible(o);
    if (fShow && !visible) {
      SendMessage(o, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
      SetWindowPos(o, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (!fShow && visible) {
      SendMessage(o, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
      SetWindowPos(o, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

BOOL FlashWindow(HWND hWnd, BOOL) { return FindWnd(hWnd) != nullptr; }

HMENU GetMenu(HWND hWnd) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = WndOf(hWnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return (HMENU)w->id;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* w = WndOf(hWnd);
    if (!w || (w->style & WS_CHILD)) {
      SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (hMenu && !IsMenu(hMenu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    // The menu that was there before is not destroyed and stays with the caller. The one attached
    // at the end is destroyed along with the window in SendNcDestroyTree.
    w->id = (UINT_PTR)hMenu;
  }
  // the menu bar appears or goes: the client area changes
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
  if (!GetMenu(hWnd)) return FALSE;
  // the bar may have gained or lost rows: measure the frame again, then
  // repaint the non-client area
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- system colours -------------------------------------------------------------------------------------------
static std::mutex g_colorLock;
// Indexed by colour number. GetSysColor and SetSysColors both check against 31, so the three have
// to change together.
static COLORREF g_colors[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216)};

DWORD GetSysColor(int i) {
  std::lock_guard<std::mutex> g(g_colorLock);
  return (i >= 0 && i < 31) ? g_colors[i] : 0;
}

BOOL SetSysColors(int n, const INT* which, const COLORREF* values) {
  if (n < 0 || (n && (!which || !values))) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_colorLock);
    for (int k = 0; k < n; ++k)
      if (which[k] >= 0 && which[k] < 31) g_colors[which[k]] = values[k] & 0xFFFFFF;
  }
  // The colour lock is released before the window lock is taken, so the two do not nest here. The
  // notices go out with neither held, and a handler may call GetSysColor at once.
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children) tops.push_back(t->hwnd);
  }
  for (HWND h : tops)
    if (IsWindow(h)) SendNotifyMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}
