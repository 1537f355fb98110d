// Window classes and registered messages.
#include "window_internal.h"
#include <platform/mbstring.h>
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

// ---- classes -------------------------------------------------------------------------------------
std::shared_ptr<WndClass> quilex::user::FindClassLocked(LPCSTR name) {
  // The map is keyed by lower-case name, so a name is a direct lookup whatever its case, while an
  // atom needs a walk over the classes.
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
  // An atom is refused as the name of a new class, and the test comes before the dereference
  // because an atom is a small number, not a readable address.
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
  // Negative sizes count as 0, so -5 extra bytes become 0.
  c->cbClsExtra = std::max(0, wc->cbClsExtra);
  c->cbWndExtra = std::max(0, wc->cbWndExtra);
  c->hInstance = wc->hInstance;
  c->hIcon = wc->hIcon;
  c->hIconSm = wc->hIconSm;
  c->hCursor = wc->hCursor;
  c->hbrBackground = wc->hbrBackground;
  // Only a real string can be copied; an integer resource id passed in its place must not be read
  // as text.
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
  // The fields are given by position: the size goes first, and the small icon, which WNDCLASS
  // lacks, is null at the end.
  WNDCLASSEX x{sizeof(WNDCLASSEX), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
               wc->hIcon,          wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassEx(&x);
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto c = FindClassLocked(lpClassName);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class stays registered while windows are counted on it.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The key comes from the record because lpClassName may have been an atom.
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
    // Both names point into the class record's own strings, so they stay valid only while that
    // record exists; a caller that needs them longer must copy them.
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    wc->hIconSm = c->hIconSm;
  }
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASS wc) {
  // Left uninitialised because it is read only after GetClassInfoEx has succeeded and filled it.
  WNDCLASSEX x;
  if (!GetClassInfoEx(hInstance, lpClassName, &x)) return FALSE;
  if (wc)
    *wc = WNDCLASS{x.style, x.lpfnWndProc, x.cbClsExtra,    x.cbWndExtra,   x.hInstance,
                   x.hIcon, x.hCursor,     x.hbrBackground, x.lpszMenuName, x.lpszClassName};
  return TRUE;
}

int GetClassName(HWND hWnd, LPSTR buf, int n) {
  LockedWnd w(hWnd);
  if (!w || !buf || n <= 0) {
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The desktop record has no class, so this fixed name stands in for it. The result is cut to fit
  // the caller's buffer.
  std::string name = w->cls ? w->cls->name : "#32769";
  return (int)quilex::CopyWholeChars(buf, (size_t)n, name);
}

ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex) {
  LockedWnd w(hWnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // This record is shared by the windows of the class, not copied per window, so a change made
  // through SetClassLongPtr shows for all of them.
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

ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR v) {
  LockedWnd w(hWnd);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WndClass& c = *w->cls;
  // The nested call locks again on the same thread, which works because the lock is recursive. The
  // old value must be read before the switch overwrites it.
  ULONG_PTR old = GetClassLongPtr(hWnd, nIndex);
  switch (nIndex) {
    case GCL_HBRBACKGROUND: c.hbrBackground = (HBRUSH)v; break;
    case GCL_HCURSOR: c.hCursor = (HCURSOR)v; break;
    case GCL_HICON: c.hIcon = (HICON)v; break;
    case GCL_HICONSM: c.hIconSm = (HICON)v; break;
    case GCL_STYLE: c.style = (UINT)v; break;
    case GCL_WNDPROC: c.proc = (WNDPROC)v; break;
    // The extra-byte counts and the module can be read but not set; for these and unknown indexes
    // nothing changes.
    default: return 0;
  }
  return old;
}
// Only the low 32 bits are returned, so pointers and handles that may be wider need the Ptr form.
DWORD GetClassLong(HWND hWnd, int nIndex) { return (DWORD)GetClassLongPtr(hWnd, nIndex); }
DWORD SetClassLong(HWND hWnd, int nIndex, LONG v) { return (DWORD)SetClassLongPtr(hWnd, nIndex, v); }

// ---- registered messages -----------------------------------------------------------------------------
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // the same name gives the same number in every process: a stable hash into
  // the registered range, probed linearly on a clash within this process
  static std::mutex m;
  // The maps are never freed, so they remain usable while other static objects are being
  // destroyed. They have their own mutex and do not need Lock().
  static std::map<std::string, UINT>* byName = new std::map<std::string, UINT>;
  static std::map<UINT, std::string>* byId = new std::map<UINT, std::string>;
  std::lock_guard<std::mutex> g(m);
  // Names that differ only in case share one number.
  std::string key = Lower(name);
  auto it = byName->find(key);
  if (it != byName->end()) return it->second;
  uint32_t h = 2166136261u;
  // The unsigned product wraps modulo 2^32, which the hash relies on.
  for (unsigned char c : key) h = (h ^ c) * 16777619u;
  // The remainder runs from 0 to 0x3FFE, so ids span 0xC000 to 0xFFFE: a hash of 0x3FFE gives
  // 0xFFFE and 0x3FFF gives 0xC000 again. Probing past the end wraps to 0xC000 in the same way.
  UINT id = 0xC000 + h % 0x3FFF;
  while (byId->count(id)) id = id == 0xFFFE ? 0xC000 : id + 1;
  (*byName)[key] = id;
  (*byId)[id] = key;
  return id;
}
