// What a window holds: window longs, text, properties and the menu of a
// top-level window.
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

// ---- window longs ---------------------------------------------------------------------------------
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
  // The handle is looked up once, and the result stays in use for the whole read. An unknown
  // handle gives 0 with ERROR_INVALID_WINDOW_HANDLE, while a stored value of 0 comes back without
  // an error being set here.
  LockedWnd w(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWL_WNDPROC: return (LONG_PTR)w->proc.load();
    case GWL_HINSTANCE: return (LONG_PTR)w->hInstance;
    // A child answers with its parent. Any other window, and a child that has no parent, answers
    // with its owner.
    case GWL_HWNDPARENT: return (LONG_PTR)((w->style & WS_CHILD) && w->parent ? w->parent->hwnd : w->owner);
    case GWL_ID: return (LONG_PTR)w->id;
    // The cast through LONG extends the sign, so with a 32-bit LONG a style of 0x80000000 comes
    // back as a negative LONG_PTR. Compare it after a cast to DWORD.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
    case GWL_USERDATA: return w->userData;
  }
  // An index from 0 up addresses the class's extra bytes, and at least one LONG must fit behind
  // it. With cbWndExtra 12 and a 4-byte LONG, index 8 passes (8 + 4 = 12) and index 9 fails. There
  // n is 4, and the rest of v stays zero.
  if (nIndex >= 0 && w->cls && nIndex + (int)sizeof(LONG) <= w->cls->cbWndExtra) {
    LONG_PTR v = 0;
    size_t n = std::min<size_t>(sizeof v, w->cls->cbWndExtra - nIndex);
    memcpy(&v, (char*)w->extra.data() + nIndex, n);
    return v;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

// Returns the previous value. A style change runs through two messages around the write; every
// other index is a plain swap under one lookup.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR v) {
  LONG_PTR old;
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      // This scope ends before the message is sent, because the window procedure may do anything,
      // including destroying the window.
      LockedWnd w(hWnd);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      ss.styleOld = nIndex == GWL_STYLE ? w->style : w->exStyle;
      ss.styleNew = (DWORD)v;
    }
    // The handler gets a pointer to ss and may change styleNew; what it leaves there is what gets
    // stored.
    SendMessage(hWnd, WM_STYLECHANGING, (WPARAM)nIndex, (LPARAM)&ss);
    {
      // The window is looked up a second time because the handler may have destroyed it. In that
      // case nothing is written and the result is 0.
      LockedWnd w(hWnd);
      if (!w) return 0;
      (nIndex == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
    }
    SendMessage(hWnd, WM_STYLECHANGED, (WPARAM)nIndex, (LPARAM)&ss);
    // WS_VISIBLE is the window's visibility: a top-level window shown or
    // hidden through its style is shown or hidden on the desktop too
    if (nIndex == GWL_STYLE && ((ss.styleOld ^ ss.styleNew) & WS_VISIBLE))
      NotifyTopLevel(hWnd, (ss.styleNew & WS_VISIBLE) ? quilex::user::TopLevelChange::Shown
                                                      : quilex::user::TopLevelChange::Hidden);
    return (LONG_PTR)(LONG)ss.styleOld;
  }
  LockedWnd w(hWnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWL_WNDPROC: old = (LONG_PTR)w->proc.exchange((WNDPROC)v); return old;
    case GWL_HINSTANCE:
      old = (LONG_PTR)w->hInstance;
      w->hInstance = (HINSTANCE)v;
      return old;
    case GWL_HWNDPARENT:
      old = (LONG_PTR)w->owner;
      // Only a window without WS_CHILD takes a new owner here; SetParent is what moves a child.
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
    memcpy((char*)w->extra.data() + nIndex, &v, n);
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}
LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
// Styles are widened without a sign and other values with it: -1 as user data stays -1 in the
// wider type, while a style of 0x80000000 keeps its upper half zero.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG v) {
  LONG_PTR x = v;
  if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) x = (LONG_PTR)(DWORD)v;
  return (LONG)SetWindowLongPtr(hWnd, nIndex, x);
}

// ---- text and properties ------------------------------------------------------------------------
int GetWindowTextLength(HWND hWnd) {
  if (!FindWnd(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0);
}
int GetWindowText(HWND hWnd, LPSTR buf, int n) {
  if (!buf || n <= 0) return 0;
  // The buffer becomes an empty string first, so a caller that ignores the result still finds
  // terminated text after a bad handle.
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
  // A null text is sent as an empty string, so handlers of WM_SETTEXT get a valid pointer from
  // here. If the handler answers 0, the desktop is not told of a change.
  BOOL ok = (BOOL)SendMessage(hWnd, WM_SETTEXT, 0, (LPARAM)(s ? s : ""));
  if (!ok) return ok;
  // a framed child (a floating document frame) may name its top-level window on the desktop
  const DWORD style = (DWORD)GetWindowLong(hWnd, GWL_STYLE);
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared. A child
  // with just a border must not count as framed.
  if ((style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION) {
    if (HWND root = GetAncestor(hWnd, GA_ROOT)) NotifyTopLevel(root, quilex::user::TopLevelChange::Text);
  } else {
    NotifyTopLevel(hWnd, quilex::user::TopLevelChange::Text);
  }
  return ok;
}

BOOL SetProp(HWND hWnd, LPCSTR name, HANDLE data) {
  LockedWnd w(hWnd);
  if (!w || !name) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // An atom is a number in a pointer's place and must not be read as a string, so its key is "#"
  // and the number: atom 49152 is stored as "#49152", the same entry as that text. Setting a name
  // again replaces the handle. GetProp and RemoveProp must build the key in the same way.
  w->props[IsAtom(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name)] = data;
  return TRUE;
}
// Null can mean a bad window, a missing name or a stored null; no error is set to tell them apart.
HANDLE GetProp(HWND hWnd, LPCSTR name) {
  LockedWnd w(hWnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IsAtom(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
  return it == w->props.end() ? nullptr : it->second;
}
HANDLE RemoveProp(HWND hWnd, LPCSTR name) {
  LockedWnd w(hWnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(IsAtom(name) ? "#" + std::to_string((uintptr_t)name) : std::string(name));
  if (it == w->props.end()) return nullptr;
  // The handle is saved before the entry is erased and goes back to the caller; nothing here frees
  // it.
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

HMENU GetMenu(HWND hWnd) {
  LockedWnd w(hWnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  // The id field has two uses: a control id in a child, a menu handle in any other window. Hence
  // the WS_CHILD test before the cast.
  return (HMENU)w->id;
}

BOOL SetMenu(HWND hWnd, HMENU hMenu) {
  {
    LockedWnd w(hWnd);
    if (!w || (w->style & WS_CHILD)) {
      SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // A null menu is accepted and takes the bar away. The menu that was set before is not
    // destroyed here.
    if (hMenu && !IsMenu(hMenu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    w->id = (UINT_PTR)hMenu;
  }
  // the menu bar appears or goes: the client area changes
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hWnd) {
  // GetMenu also gives null for a child or an unknown handle, so those end here too.
  if (!GetMenu(hWnd)) return FALSE;
  // the bar may have gained or lost rows: measure the frame again, then
  // repaint the non-client area
  SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return RedrawWindow(hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}
