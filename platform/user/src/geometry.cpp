// Positions and sizes: SetWindowPos and deferred positions, window and
// client rectangles, coordinate mapping, windows under a point, placement.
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

// ---- geometry ---------------------------------------------------------------------------------------

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  // The two NOCLIENT flags are results that are worked out below, so a caller's own are dropped.
  WINDOWPOS wp{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags & 0x67FF & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE)};
  RECT oldWindow, oldClient;
  bool wasVisible;
  {
    LockedWnd w(hWnd);
    if (!w || w == S().desktop.get()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The old state is copied out, since the sends below run without the lock and the comparisons
    // need the values from before.
    oldWindow = w->rcWindow;
    oldClient = w->rcClient;
    wasVisible = (w->style & WS_VISIBLE) != 0;
  }
  // Ignored positions and sizes are filled with the current ones, so handlers and the code below
  // always see a complete rectangle.
  if (wp.flags & SWP_NOMOVE) {
    wp.x = oldWindow.left;
    wp.y = oldWindow.top;
  }
  if (wp.flags & SWP_NOSIZE) {
    wp.cx = oldWindow.right - oldWindow.left;
    wp.cy = oldWindow.bottom - oldWindow.top;
  }
  // Showing a visible window or hiding a hidden one is no change, and dropping the flag avoids
  // needless painting and notices.
  if (wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
  if (!wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
  // The handler may edit wp in place. From here on only wp counts, not the parameters.
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hWnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  RECT nw{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  // Compared after the handler has run, so that the flags describe what really happens and not
  // what was asked for.
  bool moved = nw.left != oldWindow.left || nw.top != oldWindow.top;
  bool sized = (nw.right - nw.left) != (oldWindow.right - oldWindow.left) ||
               (nw.bottom - nw.top) != (oldWindow.bottom - oldWindow.top);
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  // The client area carried over with the change in window size added. If the size is unchanged it
  // equals the old one: left 4, widths 200 and 200, client width 192 give right 196.
  RECT client{
      oldClient.left, oldClient.top,
      oldClient.left + (nw.right - nw.left) - (oldWindow.right - oldWindow.left) + (oldClient.right - oldClient.left),
      0};
  client.bottom =
      oldClient.top + (nw.bottom - nw.top) - (oldWindow.bottom - oldWindow.top) + (oldClient.bottom - oldClient.top);
  if (sized || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    // On the way in these are the new window, the old window and the old client rectangle, in the
    // parent's coordinates. The handler overwrites the first with the new client rectangle.
    p.rgrc[0] = nw;
    p.rgrc[1] = oldWindow;
    p.rgrc[2] = RECT{oldWindow.left + oldClient.left, oldWindow.top + oldClient.top, oldWindow.left + oldClient.right,
                     oldWindow.top + oldClient.bottom};
    p.lppos = &wp;
    SendMessage(hWnd, WM_NCCALCSIZE, TRUE, (LPARAM)&p);
    RECT c = p.rgrc[0];
    // A window's own handler may return an inverted rectangle; it is made empty instead.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    // Back to coordinates relative to the window: a client left of 54 in a window at 50 is stored
    // as 4.
    client = RECT{c.left - nw.left, c.top - nw.top, c.right - nw.left, c.bottom - nw.top};
  }
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  {
    // Looked up again because the handlers may have destroyed the window meanwhile.
    LockedWnd w(hWnd);
    if (!w) return FALSE;
    Wnd* parent = w->parent;
    // the parent's area the window covered before
    if (parent && wasVisible && !(wp.flags & SWP_NOREDRAW) && ((wp.flags & SWP_HIDEWINDOW) || moved || sized)) {
      InvalidateLocked(parent, &oldWindow, true, false);
    }
    // Both rectangles change under one lock, as each client position is computed from the pair.
    w->rcWindow = nw;
    w->rcClient = client;
    // These flags tell DefWindowProc whether to send WM_SIZE and WM_MOVE.
    if ((client.right - client.left) == (oldClient.right - oldClient.left) &&
        (client.bottom - client.top) == (oldClient.bottom - oldClient.top))
      wp.flags |= SWP_NOCLIENTSIZE;
    // The corners are compared in the parent's coordinates. A window going from 50 to 48 while its
    // client left goes from 4 to 6 keeps its client area at 54, so that does not count as a move.
    if (nw.left + client.left == oldWindow.left + oldClient.left &&
        nw.top + client.top == oldWindow.top + oldClient.top)
      wp.flags |= SWP_NOCLIENTMOVE;
    if (!(wp.flags & SWP_NOZORDER) && parent) {
      // The topmost bit is settled before InsertZ places the window.
      if (wp.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      // A window named as its own predecessor keeps its place.
      if (wp.hwndInsertAfter != hWnd) InsertZ(w, parent, wp.hwndInsertAfter);
    }
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) {
      w->style &= ~WS_VISIBLE;
      auto& s = S();
      // A hidden window must not keep the focus, nor may a child inside it. The focus is cleared
      // directly, without WM_KILLFOCUS.
      if (s.focus && (s.focus == hWnd || IsChild(hWnd, s.focus))) s.focus = nullptr;
    }
    if (!(wp.flags & SWP_NOREDRAW)) {
      // a new size or frame, or a child's new place in its top-level window's image
      if (sized || (wp.flags & SWP_FRAMECHANGED) || (moved && (w->style & WS_CHILD))) w->frameInvalid = true;
      // A newly shown window is repainted whole, children included.
      if (wp.flags & SWP_SHOWWINDOW) InvalidateLocked(w, nullptr, true, true);
      else if ((w->style & WS_VISIBLE) && (!(wp.flags & SWP_NOCLIENTSIZE) || (wp.flags & SWP_FRAMECHANGED)))
        // a window that does not clip its children erases beneath them: they are painted again after it
        InvalidateLocked(w, nullptr, true, !(w->style & WS_CLIPCHILDREN));
      if (parent && (w->style & WS_VISIBLE) && (moved || sized) && !(wp.flags & SWP_SHOWWINDOW))
        InvalidateLocked(parent, &nw, true, false);
    }
  }
  // Sent even when nothing changed, with the flags saying so. A procedure that does not pass it on
  // to DefWindowProc gets no WM_MOVE or WM_SIZE from there.
  SendMessage(hWnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  if (wp.flags & SWP_SHOWWINDOW) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Shown);
  if (wp.flags & SWP_HIDEWINDOW) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Hidden);
  // One call can give two notices, for example Shown and then Moved.
  if (moved || sized) NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Moved);
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // SWP_NOZORDER matters here, because a null insert-after is HWND_TOP and would raise the window.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// A batch of pending positions. It belongs to the handle until EndDeferWindowPos or a failed
// DeferWindowPos deletes it.
struct HDWP__impl {
  std::vector<WINDOWPOS> list;
};

HDWP BeginDeferWindowPos(int n) {
  auto* d = new HDWP__impl;
  // n is only a hint for the room to reserve; the list grows past it.
  d->list.reserve(n > 0 ? n : 1);
  return (HDWP)d;
}

HDWP DeferWindowPos(HDWP hdwp, HWND hWnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto* d = (HDWP__impl*)hdwp;
  if (!d) return nullptr;
  // A bad window discards the whole batch, so the caller must go on with the returned null and not
  // with the old handle. Null then passes through later calls, and EndDeferWindowPos returns
  // FALSE.
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    delete d;
    return nullptr;
  }
  for (auto& p : d->list) {
    if (p.hwnd == hWnd) {  // a later entry for the same window merges into the first
      // Only the parts the later call really sets replace the earlier ones. A move with SWP_NOSIZE
      // followed by a resize with SWP_NOMOVE becomes one entry that does both.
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
      // These three add up; other flags stay as the first entry had them.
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
  // Entries are applied one by one in list order. A window destroyed since is skipped without
  // counting as a failure, and a failure does not stop the rest.
  for (auto& p : d->list)
    if (IsWindow(p.hwnd) && !SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
  delete d;
  return ok;
}

BOOL GetWindowRect(HWND hWnd, LPRECT r) {
  LockedWnd w(hWnd);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *r = ScreenRect(w);
  return TRUE;
}

// The corner is always 0,0 and only the size comes from rcClient: 4,23,196,146 is reported as
// 0,0,192,123.
BOOL GetClientRect(HWND hWnd, LPRECT r) {
  LockedWnd w(hWnd);
  if (!w || !r) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *r = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT p) {
  LockedWnd w(hWnd);
  if (!w || !p) return FALSE;
  POINT o = ClientOrigin(w);
  p->x += o.x;
  p->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT p) {
  LockedWnd w(hWnd);
  if (!w || !p) return FALSE;
  POINT o = ClientOrigin(w);
  p->x -= o.x;
  p->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // A null window stands for the screen, so its origin stays 0,0.
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Wnd* w = WndOf(from);
    // A bad handle returns before any point is touched.
    if (!w) return 0;
    a = ClientOrigin(w);
  }
  if (to) {
    Wnd* w = WndOf(to);
    if (!w) return 0;
    b = ClientOrigin(w);
  }
  // One offset serves all points. From an origin of 100,50 to one of 30,20 it is 70,30, so the
  // point 5,5 becomes 75,35.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
  // The offset is returned with dx in the low word and dy in the high word, each cut to 16 bits.
  return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
  LockedWnd p(hwnd);
  if (!p) return nullptr;
  RECT cr{0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
  // The desktop is exempt from the bounds test.
  if (p != S().desktop.get() && !Contains(cr, pt)) return nullptr;
  // Looks one level deep only. The first match wins, so the order of the children decides where
  // they overlap.
  for (Wnd* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (Contains(c->rcWindow, pt)) return c->hwnd;
  }
  return hwnd;
}
HWND ChildWindowFromPoint(HWND hWndParent, POINT pt) { return ChildWindowFromPointEx(hWndParent, pt, CWP_ALL); }

namespace {
// The innermost visible window of `found` (a top-level window) that holds pt.
HWND Innermost(Wnd* found, POINT pt) {
  // descend while a visible child holds the point
  for (;;) {
    // A child's rcWindow is relative to its parent's client area, so the point is converted afresh
    // at each level.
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
}  // namespace

HWND WindowFromPoint(POINT pt) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Top-level rectangles are compared with the screen point directly, and the first visible one
  // that holds it is searched.
  for (Wnd* t : Desktop()->children)
    if ((t->style & WS_VISIBLE) && Contains(t->rcWindow, pt)) return Innermost(t, pt);
  return nullptr;
}

HWND quilex::user::WindowFromPointIn(HWND top, POINT pt) {
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    LockedWnd w(top);
    // The given window is preferred even where another covers it; the general search is the
    // fallback.
    if (w && (w->style & WS_VISIBLE) && Contains(w->rcWindow, pt)) return Innermost(w, pt);
  }
  return WindowFromPoint(pt);
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* wp) {
  LockedWnd w(hWnd);
  if (!w || !wp) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = 0;
  if (w->style & WS_MINIMIZE) wp->showCmd = SW_SHOWMINIMIZED;
  else if (w->style & WS_MAXIMIZE) wp->showCmd = SW_SHOWMAXIMIZED;
  else wp->showCmd = SW_SHOWNORMAL;
  // Without a recorded placement both positions are -1,-1, meaning none is set.
  if (w->placementValid) {
    wp->ptMinPosition = w->placement.ptMinPosition;
    wp->ptMaxPosition = w->placement.ptMaxPosition;
    if (w->placement.flags & WPF_RESTORETOMAXIMIZED) wp->flags |= WPF_RESTORETOMAXIMIZED;
  } else {
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
  }
  // A minimized or maximized window's rcWindow is not its normal place, so the recorded one is
  // used. Otherwise a place given to KeepPlaceToSave goes before the current rectangle.
  if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->placementValid)
    wp->rcNormalPosition = w->placement.rcNormalPosition;
  else if (w->keepsPlace) wp->rcNormalPosition = w->placeToSave;
  else wp->rcNormalPosition = w->rcWindow;
  return TRUE;
}

void quilex::user::KeepPlaceToSave(HWND hWnd, const RECT* place) {
  LockedWnd w(hWnd);
  if (!w) return;
  // Null ends the override, and GetWindowPlacement reports the real rectangle again.
  w->keepsPlace = place != nullptr;
  if (place) w->placeToSave = *place;
}
