// Showing, hiding, minimising and maximising windows, and owned pop-ups.
#include "window_internal.h"
#include <platform/menu.h>
#include <platform/menumarks.h>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace quilex::user;

// ---- show, minimise, maximise ------------------------------------------------------------------------
RECT quilex::user::WorkAreaOf(const RECT& r) { return WorkAreaIn(r, MonitorList()); }

namespace {

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Whether the work areas together cover the whole of r (a rectangle without
// area: its top-left point).
bool Covered(const RECT& r, const std::vector<MonitorArea>& monitors) {
  std::vector<RECT> left{r}, next;  // the parts of r no work area holds yet
  if (IsEmpty(r)) {
    for (const MonitorArea& m : monitors)
      if (Contains(m.work, POINT{r.left, r.top})) return true;
    return false;
  }
  for (const MonitorArea& m : monitors) {
    next.clear();
    for (const RECT& p : left) SubtractInto(p, m.work, next);
    left.swap(next);
  }
  return left.empty();
}

// The caption of a window at r with the caption's buttons: its top edge,
// frame and caption high, over its whole width.
RECT CaptionOf(const RECT& r) {
  const long long bottom = (long long)r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
  return RECT{r.left, r.top, r.right, (LONG)std::min<long long>(r.bottom, bottom)};
}

// The work area that holds the caption's buttons of a window at r, if any.
const RECT* WorkOfButtons(const RECT& r, const std::vector<MonitorArea>& monitors) {
  const RECT caption = CaptionOf(r);
  const POINT buttons{(LONG)std::max<long long>((long long)r.right - GetSystemMetrics(SM_CXFRAME) - 1, LONG_MIN),
                      (LONG)(((long long)caption.top + caption.bottom) / 2)};
  for (const MonitorArea& m : monitors)
    if (Contains(m.work, buttons)) return &m.work;
  return nullptr;
}

// Whether the work areas hold the caption of a window at r with the
// caption's buttons: the whole caption (across monitors too), or, where the
// window is wider than the work area of its caption's buttons, as much of
// the caption as that work area is wide, ending with the buttons.
bool CaptionOn(const RECT& r, const std::vector<MonitorArea>& monitors) {
  RECT caption = CaptionOf(r);
  if (Covered(caption, monitors)) return true;
  const RECT* work = WorkOfButtons(r, monitors);
  if (!work || (long long)r.right - r.left <= (long long)work->right - work->left) return false;
  caption.left = r.right - (work->right - work->left);
  return Covered(caption, monitors);
}

// Whether the user reaches a window at r on these monitors: the work areas
// hold it whole, or its caption with the caption's buttons.
bool Reachable(const RECT& r, const std::vector<MonitorArea>& monitors) {
  return Covered(r, monitors) || CaptionOn(r, monitors);
}

// A window with a caption at least as large as its caption with the
// caption's buttons and the frame around them, so that they show (a damaged
// saved value may leave it one pixel tall, or with its sides the wrong way
// round); one the user may size at least as wide as the desktop lets the
// user make it, which leaves a part of the caption beside the buttons to
// drag it by.
RECT AtLeastItsCaption(const RECT& r, DWORD style) {
  if ((style & WS_CAPTION) != WS_CAPTION) return r;
  RECT out = r;
  LONG cx = 3 * GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXFRAME);
  if (style & WS_THICKFRAME) cx = std::max<LONG>(cx, GetSystemMetrics(SM_CXMINTRACK));
  const LONG cy = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  if ((long long)r.right - r.left < cx) {
    out.left = std::min(r.left, std::numeric_limits<LONG>::max() - cx);
    out.right = out.left + cx;
  }
  if ((long long)r.bottom - r.top < cy) {
    out.top = std::min(r.top, std::numeric_limits<LONG>::max() - cy);
    out.bottom = out.top + cy;
  }
  return out;
}

// See quilex::user::Landing, on the monitors given.
RECT LandingOn(const RECT& r, DWORD style, const std::vector<MonitorArea>& monitors) {
  if (Covered(r, monitors)) return r;
  if (CaptionOn(r, monitors)) {
    // its monitor is the one of its caption's buttons
    const RECT* work = WorkOfButtons(r, monitors);
    if (!(style & WS_THICKFRAME) || !work) return r;
    if ((long long)r.right - r.left <= work->right - work->left &&
        (long long)r.bottom - r.top <= work->bottom - work->top)
      return r;
    return quilex::user::LandIn(r, *work, style);
  }
  return quilex::user::LandIn(r, WorkAreaIn(r, monitors), style);
}

// Whether every monitor of `was` that a window at r lay on is in `now` as it
// was, with its work area: the change took nothing from under the window.
bool ItsMonitorsStay(const RECT& r, const std::vector<MonitorArea>& was, const std::vector<MonitorArea>& now) {
  return std::all_of(was.begin(), was.end(), [&](const MonitorArea& b) {
    RECT common;
    if (!IntersectRect(&common, &b.monitor, &r)) return true;
    return std::any_of(now.begin(), now.end(), [&](const MonitorArea& a) {
      return EqualRect(&a.monitor, &b.monitor) && EqualRect(&a.work, &b.work);
    });
  });
}

// Whether the change of the monitors from `was` to `now` took a window at r
// out of reach: its caption with the caption's buttons lies on no work area
// now and a monitor it lay on went or changed (a window the user dragged
// past the desktop's edge included), or it lay where the rule puts it and
// no longer does.
bool OutOfReachAfter(const RECT& r, DWORD style, const std::vector<MonitorArea>& was,
                     const std::vector<MonitorArea>& now) {
  if (!Reachable(r, now) && !ItsMonitorsStay(r, was, now)) return true;
  // one the user may size, now larger than the work area of its caption
  const RECT before = LandingOn(r, style, was), after = LandingOn(r, style, now);
  return EqualRect(&before, &r) && !EqualRect(&after, &r);
}

}  // namespace

RECT quilex::user::LandIn(const RECT& r, const RECT& work, DWORD style) {
  // No window is larger than a window of the desktop can be (16 bits a side).
  constexpr long long kLargest = 65535;
  const bool caption = (style & WS_CAPTION) == WS_CAPTION, shrinks = (style & WS_THICKFRAME) != 0;
  const long long aw = (long long)work.right - work.left, ah = (long long)work.bottom - work.top;
  long long cx = std::clamp<long long>((long long)r.right - r.left, 0, kLargest);
  long long cy = std::clamp<long long>((long long)r.bottom - r.top, 0, kLargest);
  if (shrinks) cx = std::min(cx, aw), cy = std::min(cy, ah);
  // larger than the work area: the caption's buttons (at its right end) stay
  // on it, or the top-left corner of what has no caption
  const long long x = cx <= aw  ? std::clamp<long long>(r.left, work.left, work.right - cx)
                      : caption ? work.right - cx
                                : work.left;
  const long long y = cy <= ah ? std::clamp<long long>(r.top, work.top, work.bottom - cy) : work.top;
  return RECT{(LONG)x, (LONG)y, (LONG)(x + cx), (LONG)(y + cy)};
}

RECT quilex::user::Landing(const RECT& r, DWORD style) { return LandingOn(r, style, MonitorList()); }

RECT quilex::user::OnThePrimaryMonitor(const RECT& r, DWORD style) {
  const RECT work = MonitorList().front().work;
  const long long dx = work.left, dy = work.top;
  auto at = [](long long v) { return (LONG)std::clamp<long long>(v, LONG_MIN, LONG_MAX); };
  return LandIn(RECT{at(r.left + dx), at(r.top + dy), at(r.right + dx), at(r.bottom + dy)}, work, style);
}

RECT quilex::user::CentredOver(HWND over, SIZE size, DWORD style) {
  RECT area;
  if (!over || !GetWindowRect(over, &area)) {
    // without an owner: the work area of the monitor where the user is, the
    // one that holds the pointer
    POINT at{};
    GetCursorPos(&at);
    area = WorkAreaOf(RECT{at.x, at.y, at.x, at.y});
  }
  const LONG x = (LONG)(((long long)area.left + area.right - size.cx) / 2);
  const LONG y = (LONG)(((long long)area.top + area.bottom - size.cy) / 2);
  const RECT centred{x, y, x + size.cx, y + size.cy};
  return LandIn(centred, WorkAreaOf(centred), style);
}

RECT quilex::user::DropDownFrom(const RECT& item, SIZE size) {
  const RECT work = WorkAreaOf(item);
  const long long cx = std::clamp<long long>(size.cx, 0, (long long)work.right - work.left);
  const long long below = (long long)work.bottom - item.bottom, above = (long long)item.top - work.top;
  long long cy = std::max<long long>(size.cy, 0), y = item.bottom;
  if (cy > below) {
    if (cy <= above) y = (long long)item.top - cy;
    else if (below >= above) cy = std::max<long long>(below, 0);
    else cy = above, y = work.top;
  }
  // an item off the work area: the drop-down still lies on it
  cy = std::min<long long>(cy, (long long)work.bottom - work.top);
  y = std::clamp<long long>(y, work.top, work.bottom - cy);
  const long long x = std::clamp<long long>(item.left, work.left, work.right - cx);
  return RECT{(LONG)x, (LONG)y, (LONG)(x + cx), (LONG)(y + cy)};
}

static RECT MaximizedRect(Wnd* w) {
  // A top-level window fills the work area of its own monitor, the one its
  // normal position lies on (a minimised window lies on none), frame and
  // all: nothing of it reaches a neighbouring monitor or lies above the
  // screen, where a window manager would not leave it.
  if (!w->parent || w->parent == S().desktop.get())
    return WorkAreaOf(w->placementValid ? w->placement.rcNormalPosition : w->rcWindow);
  RECT area{0, 0, w->parent->rcClient.right - w->parent->rcClient.left,
            w->parent->rcClient.bottom - w->parent->rcClient.top};
  // a child keeps its caption in the parent's client area; an MDI child's
  // caption goes with its frame outside it (its buttons are on the menu bar)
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
      w->normalOn = MonitorList();
    }
    bool restoreToMax = !setState && (w->style & WS_MINIMIZE) && (w->placement.flags & WPF_RESTORETOMAXIMIZED) &&
                        nCmdShow == SW_RESTORE;
    if (setState == WS_MINIMIZE && (w->style & WS_MAXIMIZE)) w->placement.flags |= WPF_RESTORETOMAXIMIZED;
    else if (setState == WS_MAXIMIZE || (clearState && !setState)) w->placement.flags &= ~WPF_RESTORETOMAXIMIZED;
    w->style = (w->style & ~clearState) | setState;
    if (restoreToMax) w->style |= WS_MAXIMIZE;
    if (w->style & WS_MAXIMIZE) target = MaximizedRect(w);
    else if (w->style & WS_MINIMIZE) target = MinimizedRect(w);
    else {
      // restored where it was, landing as a monitor change lands a window
      // when the changes since it left took it out of reach (its monitor may
      // have gone while it was minimised or maximised)
      RECT& normal = w->placement.rcNormalPosition;
      if (!(w->style & WS_CHILD) && (!w->parent || w->parent == S().desktop.get()) &&
          (w->normalOn.empty() || OutOfReachAfter(normal, w->style, w->normalOn, MonitorList())))
        normal = LandingOn(normal, w->style, MonitorList());
      target = w->placement.rcNormalPosition;
    }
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

namespace {
// Lands a top-level window where the rule puts it; `style` tells whether it
// may shrink.
void PutWithinReach(HWND hWnd, DWORD style) {
  RECT r;
  if ((GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) || IsIconic(hWnd) || IsZoomed(hWnd) || !GetWindowRect(hWnd, &r))
    return;
  const RECT to = Landing(r, style);
  if (EqualRect(&to, &r)) return;
  const bool sameSize = to.right - to.left == r.right - r.left && to.bottom - to.top == r.bottom - r.top;
  SetWindowPos(hWnd, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (sameSize ? SWP_NOSIZE : 0));
}
}  // namespace

void quilex::user::MoveOntoAMonitor(HWND hWnd) {
  PutWithinReach(hWnd, (DWORD)GetWindowLong(hWnd, GWL_STYLE) & ~(DWORD)WS_THICKFRAME);
}

void quilex::user::BringWithinReach(HWND hWnd) { PutWithinReach(hWnd, (DWORD)GetWindowLong(hWnd, GWL_STYLE)); }

bool quilex::user::TakenOutOfReach(HWND hWnd) { return TakenOutOfReach(hWnd, (DWORD)GetWindowLong(hWnd, GWL_STYLE)); }

bool quilex::user::TakenOutOfReach(HWND hWnd, DWORD style) {
  RECT r;
  if (!GetWindowRect(hWnd, &r)) return false;
  return OutOfReachAfter(r, style, MonitorsBeforeTheChange(), MonitorList());
}

void quilex::user::OntoTheMonitors(HWND hWnd) {
  const DWORD style = (DWORD)GetWindowLong(hWnd, GWL_STYLE);
  if ((style & WS_CAPTION) != WS_CAPTION || IsIconic(hWnd)) return;
  if (!IsZoomed(hWnd)) {
    // Only what the change took out of reach lands: a window the program
    // put past a monitor's edge stays while its monitors stay.
    if (TakenOutOfReach(hWnd)) PutWithinReach(hWnd, style);
    return;
  }
  RECT r;
  {
    LockedWnd w(hWnd);
    if (!w || (w->style & WS_CHILD)) return;
    r = MaximizedRect(w);
  }
  SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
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
    if (!(w->style & WS_CHILD))
      w->placement.rcNormalPosition =
          LandingOn(AtLeastItsCaption(wp->rcNormalPosition, w->style), w->style, MonitorList());
    w->placementValid = true;
    w->normalOn = MonitorList();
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
