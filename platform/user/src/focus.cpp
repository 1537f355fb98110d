// Focus, capture and the active window.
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
    // A null hWnd skips these checks and simply takes the focus away.
    if (hWnd) {
      Wnd* w = WndOf(hWnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      if (w->style & WS_DISABLED) return nullptr;
    }
    if (old == hWnd) return old;
  }
  bool any = false;
  // The hook runs outside the lock and before any state changes, so its veto leaves the focus
  // untouched.
  if (CallHooks(WH_CBT, HCBT_SETFOCUS, (WPARAM)hWnd, (LPARAM)old, &any) != 0 && any) return nullptr;
  // The focus still names the old window while it handles WM_KILLFOCUS.
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, (WPARAM)hWnd, 0);
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // The handlers just called may have destroyed hWnd, so it is looked up again before it is
    // stored.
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
    // An invalid handle is not refused here: it ends the capture, as null does.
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
    // Cleared before the message goes out, so a GetCapture in the WM_CAPTURECHANGED handler no
    // longer finds the old window.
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
// SetActiveWindow returns the previous window, which is null on success too if none was active;
// the second test settles that case.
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
    // A child cannot be active itself: the climb ends at its ancestor directly below the desktop,
    // and that one is used.
    if (w && (w->style & WS_CHILD)) {
      while (w->parent && w->parent != S().desktop.get()) w = w->parent;
      hWnd = w->hwnd;
    }
    old = S().active;
    if (old == hWnd) return old;
  }
  bool any = false;
  // Hooks are asked only when a window is to be activated, not when hWnd is null.
  if (hWnd && CallHooks(WH_CBT, HCBT_ACTIVATE, (WPARAM)hWnd, 0, &any) != 0 && any) return nullptr;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), (LPARAM)hWnd);
  }
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    S().active = hWnd && WndOf(hWnd) ? hWnd : nullptr;
  }
  // True only when exactly one of the two is null; a switch between two windows sends no
  // WM_ACTIVATEAPP.
  if (!old != !hWnd) {
    // The process gains or loses the activation: its top-level windows hear of it.
    std::vector<HWND> tops;
    {
      // The handles are collected under the lock and messaged after it, because a handler may
      // create or destroy windows and change the list.
      std::lock_guard<std::recursive_mutex> g(Lock());
      for (Wnd* t : S().desktop->children)
        if (!t->dead && !t->messageOnly && t->tid == GetCurrentThreadId()) tops.push_back(t->hwnd);
    }
    for (HWND t : tops)
      if (IsWindow(t)) SendMessage(t, WM_ACTIVATEAPP, hWnd != nullptr, 0);
  }
  if (hWnd && IsWindow(hWnd)) {
    SendMessage(hWnd, WM_NCACTIVATE, TRUE, 0);
    // DefWindowProc answers this by moving the focus into the window, so the active window must
    // already be stored.
    SendMessage(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hWnd)), (LPARAM)old);
  }
  return old;
}
