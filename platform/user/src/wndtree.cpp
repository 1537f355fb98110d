// Queries of the window tree: windows, parents, owners, children, z-order
// neighbours, enumeration, enabling, and finding windows by name.
#include "window_internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>
#include <platform/mbstring.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

// ---- queries ------------------------------------------------------------------------------------
BOOL IsWindow(HWND hWnd) {
  if (!hWnd) return FALSE;
  {
    // The lock covers just the search among this process's windows and is released before the
    // owner is asked for.
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (WndOf(hWnd)) return TRUE;
  }
  // A handle that names this process as owner but has no window here is not a window, so only
  // another process's id counts.
  int pid = OwnerOf(HwndToValue(hWnd));
  return pid != 0 && pid != getpid();
}

// Climbs from hWnd while the current window has WS_CHILD, stepping up before comparing. A window
// is therefore not its own child, and an owned popup is not a child of its owner. For a button in
// a panel in a dialog, the dialog is found on the second step.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
  LockedWnd child(hWnd);
  Wnd* w = child;
  Wnd* p = WndOf(hWndParent);
  if (!w || !p) return FALSE;
  while (w && (w->style & WS_CHILD)) {
    w = w->parent;
    if (w == p) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
  LockedWnd w(hWnd);
  return w && VisibleChain(w);
}

BOOL IsWindowEnabled(HWND hWnd) {
  LockedWnd w(hWnd);
  return w && !(w->style & WS_DISABLED);
}

// An unknown handle reads as style 0 and so gives FALSE, here and in IsZoomed.
BOOL IsIconic(HWND hWnd) { return (GetWindowLong(hWnd, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hWnd) { return (GetWindowLong(hWnd, GWL_STYLE) & WS_MAXIMIZE) != 0; }

// The result tells whether the window was disabled before the call, not whether the call
// succeeded.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  BOOL wasDisabled;
  {
    LockedWnd w(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Both values written below are non-zero, so the hold itself stays in force: 1 records that
    // the window is to be enabled afterwards, 2 that it is to be disabled.
    if (w->modalHeld) {
      // held by a modal window: nothing enables it while that is up; the
      // state it goes back to afterwards is what changes
      w->modalHeld = bEnable ? 1 : 2;
      return TRUE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // No change means no WM_ENABLE. Disabling a disabled window compares true with !0 and returns
    // here; the ! also turns any non-zero bEnable into a plain bool.
    if (wasDisabled == !bEnable) return wasDisabled;
    if (bEnable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
  }
  if (!bEnable) {
    // A press begun in the window or one of its children (a button, a
    // toolbar, a drag) ends here: its release comes to a window that takes
    // no input, so nothing the press began runs behind a modal window.
    HWND lost = nullptr;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      auto& s = S();
      // The capture is swapped out under the lock and its window told after this scope, when the
      // state is already clear. IsChild takes the lock again, which the recursive mutex allows.
      if (s.capture && (s.capture == hWnd || IsChild(hWnd, s.capture))) std::swap(lost, s.capture);
      if (s.focus && (s.focus == hWnd || IsChild(hWnd, s.focus))) s.focus = nullptr;
    }
    if (lost && IsWindow(lost)) SendMessage(lost, WM_CAPTURECHANGED, 0, 0);
  }
  SendMessage(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

bool quilex::user::TakesInput(HWND hWnd) {
  LockedWnd locked(hWnd);
  Wnd* w = locked;
  if (!w) return IsWindow(hWnd) != FALSE;  // a window of another process answers for itself
  // One disabled ancestor is enough to block input. The climb follows parents, not owners, and
  // stops below the desktop, whose own style is not looked at.
  for (; w && w != S().desktop.get(); w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

HWND GetDesktopWindow() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return Desktop()->hwnd;
}

HWND GetParent(HWND hWnd) {
  LockedWnd w(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A child placed directly on the desktop reports no parent, whereas GetAncestor with GA_PARENT
  // returns the desktop's handle.
  if (w->style & WS_CHILD) return w->parent && w->parent != S().desktop.get() ? w->parent->hwnd : nullptr;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hWnd, UINT flags) {
  LockedWnd locked(hWnd);
  Wnd* w = locked;
  // The desktop has no ancestor. Below, a flag other than GA_PARENT or GA_ROOTOWNER gives the
  // window just under the desktop, as GA_ROOT does.
  if (!w || w == S().desktop.get()) return nullptr;
  if (flags == GA_PARENT) return w->parent ? w->parent->hwnd : nullptr;
  while (w->parent && w->parent != S().desktop.get()) w = w->parent;
  // From the root the climb goes on through owners: a message box owned by a dialog that a frame
  // owns ends at the frame. An owner that WndOf does not find ends it early.
  if (flags == GA_ROOTOWNER)
    while (w->owner && WndOf(w->owner)) w = WndOf(w->owner);
  return w->hwnd;
}

// Returns the previous parent, which may be the desktop's handle. The WS_CHILD and WS_POPUP bits
// are left as they are, so a caller changing the kind of window must set them too.
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  HWND old;
  {
    LockedWnd w(hWndChild);
    Wnd* p = hWndNewParent ? WndOf(hWndNewParent) : Desktop();
    if (!w || !p) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Walks up from the new parent. If it meets the window itself, the move would close a loop in
    // the tree, and the climbs through parents in this file would not end.
    for (Wnd* a = p; a; a = a->parent)
      if (a == w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    old = w->parent ? w->parent->hwnd : nullptr;
    // a visible window leaves its area of the old parent to be painted again
    if ((w->style & WS_VISIBLE) && w->parent && w->parent != Desktop()) {
      // This must come before the detach, while w->parent is still the old parent.
      const RECT was = w->rcWindow;
      InvalidateLocked(w->parent, &was, true, false);
    }
    // the window keeps its coordinates, now relative to the new parent's client area
    DetachLocked(w);
    InsertZ(w, p, HWND_TOP);
    if (w->style & WS_VISIBLE) InvalidateLocked(w, nullptr, true, true);
  }
  return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  LockedWnd w(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Finds the window in its parent's list, which runs from the top of the z-order to the bottom.
  // With children A, B, C, next of B is C, previous is A, and next of C is null. The desktop has
  // no parent and so no neighbours.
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
    case GW_ENABLEDPOPUP:
      // Takes the first match from the top of the z-order; null means that no owned window is
      // visible and enabled.
      for (Wnd* t : Desktop()->children)
        if (t->owner == hWnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->hwnd;
      return nullptr;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetTopWindow(HWND hWnd) { return GetWindow(hWnd ? hWnd : GetDesktopWindow(), GW_CHILD); }

HWND GetDlgItem(HWND hDlg, int nID) {
  LockedWnd w(hDlg);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (Wnd* c : w->children)
    if ((int)c->id == nID && (c->style & WS_CHILD)) return c->hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  LockedWnd w(hWnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return (int)w->id;
}

// A null class or title matches everything. Class names compare without case, but titles must be
// equal, so an empty title finds only windows without text. The stored text is read directly and
// no message is sent.
static bool NameMatches(const Wnd* w, LPCSTR cls, LPCSTR title) {
  if (cls) {
    if (IsAtom(cls)) {
      if (!w->cls || w->cls->atom != (ATOM)(uintptr_t)cls) return false;
    } else if (!w->cls || _stricmp(w->cls->name.c_str(), cls) != 0) {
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
  // The search begins behind hWndChildAfter. After B in A, B, C only C is tested; a handle that is
  // not among the children leaves started false and the result null.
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

// Puts each window before its own children: A with A1 and A2, then B, gives A, A1, A2, B.
static void CollectChildren(Wnd* w, std::vector<HWND>& out) {
  for (Wnd* c : w->children) {
    out.push_back(c->hwnd);
    CollectChildren(c, out);
  }
}
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Wnd* p = hWndParent ? WndOf(hWndParent) : Desktop();
    if (!p) return FALSE;
    // The handles are copied under the lock and the callbacks run after it is released, so they
    // may create or destroy windows. Those gone by their turn are skipped, new ones are not
    // visited, and a callback returning FALSE ends the walk.
    CollectChildren(p, list);
  }
  for (HWND h : list)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}
BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    // Unlike EnumChildWindows, this lists only the direct children of the desktop and leaves out
    // message-only windows.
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
  int owner = OwnerOf(HwndToValue(hWnd));
  if (pid) *pid = (DWORD)owner;
  if (!owner) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  // For a window of another process the result is just 1, not its thread's id; an unknown handle
  // gives 0 and a pid of 0.
  return owner ? 1 : 0;
}
