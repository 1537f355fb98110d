// Showing, hiding, minimising and maximising windows, and owned pop-ups.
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

// ---- show, minimise, maximise ------------------------------------------------------------------------
static RECT MaximizedRect(Wnd* w) {
  RECT area;
  if (w->parent && w->parent != S().desktop.get())
    area = RECT{0, 0, w->parent->rcClient.right - w->parent->rcClient.left,
                w->parent->rcClient.bottom - w->parent->rcClient.top};
  else area = RECT{0, 0, g_screenCx, g_screenCy};
  // a top-level window keeps its caption on the screen; an MDI child's caption
  // goes with its frame outside the client area (its buttons are on the menu bar)
  DWORD kept = (w->exStyle & WS_EX_MDICHILD) ? ~(DWORD)(WS_VSCROLL | WS_HSCROLL)
                                             : ~(DWORD)(WS_VSCROLL | WS_HSCROLL | WS_CAPTION);
  Insets in = NonClient(w->style & kept, w->exStyle, false);
  area.left -= in.l;
  area.top -= in.t;
  area.right += in.r;
  area.bottom += in.b;
  return area;
}
static RECT MinimizedRect(Wnd* w) {
  int cx = 160, cy = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  if (w->placementValid && (w->placement.flags & WPF_SETMINPOSITION) && w->placement.ptMinPosition.x != -1)
    return RECT{w->placement.ptMinPosition.x, w->placement.ptMinPosition.y, w->placement.ptMinPosition.x + cx,
                w->placement.ptMinPosition.y + cy};
  if (w->parent && w->parent != S().desktop.get()) {
    int h = w->parent->rcClient.bottom - w->parent->rcClient.top;
    return RECT{0, h - cy, cx, h};
  }
  return RECT{-32000, -32000, -32000 + cx, -32000 + cy};
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  bool wasVisible;
  DWORD style;
  {
    LockedWnd w(hWnd);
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
    case SW_HIDE: show = false; break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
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
    case SW_SHOWNA: flags |= SWP_NOACTIVATE; break;
    default: break;
  }
  if (!show) {
    if (!wasVisible) return FALSE;
    SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return TRUE;
  }
  if (reposition) {
    LockedWnd w(hWnd);
    if (!w) return FALSE;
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
    bool restoreToMax = !setState && (w->style & WS_MINIMIZE) && (w->placement.flags & WPF_RESTORETOMAXIMIZED) &&
                        nCmdShow == SW_RESTORE;
    if (setState == WS_MINIMIZE && (w->style & WS_MAXIMIZE)) w->placement.flags |= WPF_RESTORETOMAXIMIZED;
    else if (setState == WS_MAXIMIZE || (clearState && !setState)) w->placement.flags &= ~WPF_RESTORETOMAXIMIZED;
    w->style = (w->style & ~clearState) | setState;
    if (restoreToMax) w->style |= WS_MAXIMIZE;
    if (w->style & WS_MAXIMIZE) target = MaximizedRect(w);
    else if (w->style & WS_MINIMIZE) target = MinimizedRect(w);
    else target = w->placement.rcNormalPosition;
    flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    flags |= SWP_FRAMECHANGED;
  }
  if (!wasVisible) {
    SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    flags |= SWP_SHOWWINDOW;
  }
  if (!IsWindow(hWnd)) return wasVisible;
  SetWindowPos(hWnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top, flags);
  // the desktop shows a top-level window minimised (iconified) or back again
  if (!(style & WS_CHILD) && reposition && ((setState | clearState) & WS_MINIMIZE))
    NotifyTopLevel(hWnd, setState == WS_MINIMIZE ? TopLevelChange::Minimized : TopLevelChange::Restored);
  if (!(flags & SWP_NOACTIVATE) && !(style & WS_CHILD) && !wasVisible) SetActiveWindow(hWnd);
  return wasVisible;
}

// A top-level window's rectangle that lies off every monitor (one that is
// gone, a smaller screen) moved into the work area of the nearest monitor,
// its size kept where it fits.
static RECT OntoAMonitor(const RECT& r) {
  if (MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) return r;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfo(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return r;
  const RECT& a = mi.rcWork;
  const LONG cx = std::min(r.right - r.left, a.right - a.left), cy = std::min(r.bottom - r.top, a.bottom - a.top);
  const LONG x = std::clamp(r.left, a.left, a.right - cx), y = std::clamp(r.top, a.top, a.bottom - cy);
  return RECT{x, y, x + cx, y + cy};
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* wp) {
  if (!wp) return FALSE;
  RECT r;
  {
    LockedWnd w(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    w->placement = *wp;
    if (!(w->style & WS_CHILD)) w->placement.rcNormalPosition = OntoAMonitor(wp->rcNormalPosition);
    w->placementValid = true;
    r = w->placement.rcNormalPosition;
  }
  if (!IsIconic(hWnd) && !IsZoomed(hWnd))
    SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  else {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (Wnd* w = WndOf(hWnd)) w->placement.rcNormalPosition = r;
  }
  ShowWindow(hWnd, (int)wp->showCmd);
  return TRUE;
}

void quilex::user::ActivateFromDesktop(HWND hWnd) {
  if (!IsWindow(hWnd)) return;
  if (IsIconic(hWnd)) SendMessage(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  if (IsWindow(hWnd) && IsWindowEnabled(hWnd)) SetActiveWindow(hWnd);
}

BOOL ShowOwnedPopups(HWND hWnd, BOOL fShow) {
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    for (Wnd* t : Desktop()->children)
      if (t->owner == hWnd && (t->style & WS_POPUP)) owned.push_back(t->hwnd);
  }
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
