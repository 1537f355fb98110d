// What the window system's own sources share about the window table: the
// table itself, the desktop window, the non-client metrics and the helpers
// that change records under the table's lock.  Every function here that takes
// a Wnd* expects the caller to hold Lock() (a LockedWnd).
#pragma once

#include "internal.h"

// SetWindowPos's own flags for WM_WINDOWPOSCHANGED: the client area kept its
// size, or its place.
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000

namespace quilex::user {

constexpr uint32_t kDesktopValue = 0x8000;
// The size of the screen (the desktop window); under Lock().
extern int g_screenCx, g_screenCy;

struct WindowTable {
  std::unordered_map<uint32_t, std::shared_ptr<Wnd>> wnds;
  std::map<std::string, std::shared_ptr<WndClass>> classes;  // lower-case names
  ATOM nextAtom = 0xC000;
  std::shared_ptr<Wnd> desktop;
  HWND focus = nullptr, capture = nullptr, active = nullptr;
  int cascade = 0;
  uint32_t epoch = 0;  // the handle table's epoch that the windows belong to
};
// The table (under Lock()).
WindowTable& S();
// The desktop window's record, made on first use (under Lock()).
Wnd* Desktop();
// After a change of session, forgets the windows made under the earlier
// session's handle table (their handles are not this session's; a new window
// may get the same value), without touching that table.  Takes Lock() and
// then, with Lock() released, the queues' locks for the forgotten windows'
// timers and posted messages (a queue's lock is never taken under Lock()
// here: a filtered PeekMessage takes them in the other order).  Call it
// without holding Lock().
void ForgetWindowsOfEarlierSession();

std::string Lower(const char* p);
inline bool IsAtom(LPCSTR p) { return (uintptr_t)p < 0x10000; }
inline bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The widths of the non-client area of a window of these styles.
struct Insets {
  int l = 0, t = 0, r = 0, b = 0;
};
Insets NonClient(DWORD style, DWORD exStyle, bool menu);
// A window's rectangle and its client area's origin in screen coordinates.
RECT ScreenRect(const Wnd* w);
POINT ClientOrigin(const Wnd* w);
// The window and all its ancestors are visible.
bool VisibleChain(const Wnd* w);
// The parent that hears of h by WM_PARENTNOTIFY: none when h is not a child,
// has WS_EX_NOPARENTNOTIFY or sits on the desktop (takes the lock itself).
HWND NotifiedParent(HWND h);
void SetNeedPaint(Wnd* w, bool on);
// a minus b as up to four disjoint rectangles, added to out.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>& out);
// The update region's bounding box after its rectangles changed.
void RecomputeBounds(Wnd* w);
// Adds rc (null: the client area) to the update region, and the children's
// whole areas when `children`.
void InvalidateLocked(Wnd* w, const RECT* rc, bool erase, bool children);
// Takes the window out of its parent's children / puts it after `after`
// (HWND_TOP, HWND_BOTTOM ...) among the children of `parent`.
void DetachLocked(Wnd* w);
void InsertZ(Wnd* w, Wnd* parent, HWND after);
// The class of a name or atom (under Lock()).
std::shared_ptr<WndClass> FindClassLocked(LPCSTR name);
// The monitors with their work areas (the screen when none were set).
std::vector<MonitorArea> MonitorList();
// The monitors before their last change (what WM_DISPLAYCHANGE tells of).
std::vector<MonitorArea> MonitorsBeforeTheChange();
// The work area of the monitor of `monitors` that holds most of r, else of
// the nearest one.
RECT WorkAreaIn(const RECT& r, const std::vector<MonitorArea>& monitors);
// The top-level windows of this process hear WM_DISPLAYCHANGE when the
// monitors are no longer `before`.
void TellOfMonitors(const std::vector<MonitorArea>& before);
// The default WM_DISPLAYCHANGE: a top-level window with a caption that the
// change took out of reach lands on a monitor there is now, a maximised one
// fills its monitor again; a minimised one lands when restored.
void OntoTheMonitors(HWND hWnd);
// Tells the backend of a change of a top-level window of this process.
void NotifyTopLevel(HWND hWnd, TopLevelChange change);

}  // namespace quilex::user
