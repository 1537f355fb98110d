// Update rectangles and redrawing, and the window held by LockWindowUpdate.
#include "window_internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

namespace quilex::user {
namespace {
// RedrawWindow reads this before it takes the window lock, so it is atomic. While it is null, a
// region passed to RedrawWindow counts as the whole client area.
std::atomic<RegionReader> g_regionReader{nullptr};
}
void SetRegionReader(RegionReader fn) { g_regionReader = fn; }
}  // namespace quilex::user

// ---- update rectangles --------------------------------------------------------------------------------
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Wnd* w = hWnd ? WndOf(hWnd) : Desktop();
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w == S().desktop.get()) {
    // The desktop keeps no update region of its own, so marking it marks each top-level window and
    // its descendants in full, and lpRect is ignored on this path.
    for (Wnd* t : w->children) InvalidateLocked(t, nullptr, bErase, true);
    return TRUE;
  }
  InvalidateLocked(w, lpRect, bErase != 0, false);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* r) {
  LockedWnd w(hWnd);
  if (!w) return FALSE;
  if (!w->needPaint) return TRUE;
  if (r) {
    std::vector<RECT> left;
    // Each pending rectangle is cut by r: {0,0,10,10} less {0,0,10,4} leaves {0,4,10,10}. The
    // bounds are recomputed after the swap because GetUpdateRect reports them rather than the
    // list.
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
  LockedWnd w(hWnd);
  if (!w) return FALSE;
  if (r) *r = w->needPaint ? w->update : RECT{0, 0, 0, 0};
  return w->needPaint;
}

BOOL UpdateWindow(HWND hWnd) {
  bool need;
  {
    LockedWnd w(hWnd);
    if (!w) return FALSE;
    // The decision is made under the lock, but WM_PAINT goes out after the scope ends. A window
    // with a hidden ancestor keeps its region for later.
    need = w->needPaint && VisibleChain(w);
  }
  if (need) SendMessage(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

// ---- redraw, lock, owned popups, menus --------------------------------------------------------------------
static HWND g_locked = nullptr;

static void CollectTree(HWND h, bool children, std::vector<HWND>& out) {
  out.push_back(h);
  if (!children) return;
  LockedWnd w(h);
  if (!w) return;
  // Child handles are copied before recursing. The result lists a parent ahead of its children, an
  // order the update pass in RedrawWindow relies on.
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
    // The tree was gathered before this hold of the lock, so each handle is looked up again. Only
    // hWnd is limited to the given area; its descendants are taken whole.
    for (HWND h : tree) {
      Wnd* w = WndOf(h);
      if (!w || w == S().desktop.get()) continue;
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
      if ((flags & RDW_FRAME) && (flags & RDW_INVALIDATE)) w->frameInvalid = true;
      if (flags & RDW_NOERASE) w->eraseBackground = false;
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // parents first, each frame after its parent's client (which may paint
    // beneath it): BeginPaint draws an invalid frame; one whose client had
    // nothing to paint is drawn here
    for (HWND h : tree) {
      UpdateWindow(h);
      // Without RDW_INVALIDATE no frame was marked above, so a visible window gets WM_NCPAINT
      // whatever TakeFrameInvalid answers.
      if ((flags & RDW_FRAME) && IsWindowVisible(h) && (TakeFrameInvalid(h) || !(flags & RDW_INVALIDATE)))
        SendMessage(h, WM_NCPAINT, 1, 0);
    }
  }
  return TRUE;
}

BOOL LockWindowUpdate(HWND hWndLock) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // One window holds the lock at a time. Another one is refused until a null handle releases it,
  // while locking the same window again succeeds.
  if (hWndLock && g_locked && g_locked != hWndLock) return FALSE;
  HWND old = g_locked;
  g_locked = hWndLock;
  if (!hWndLock && old)
    if (Wnd* w = WndOf(old)) InvalidateLocked(w, nullptr, true, true);  // what was held back is painted now
  return TRUE;
}
HWND GetLockedWindow() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (g_locked && !WndOf(g_locked)) g_locked = nullptr;
  return g_locked;
}
