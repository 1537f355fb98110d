// A press on a child window told to its ancestors (WM_PARENTNOTIFY), the
// way the input layers deliver button presses.
#include "window_internal.h"

using namespace quilex::user;

namespace quilex::user {

HWND NotifiedParent(HWND h) {
  LockedWnd w(h);
  if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent ||
      w->parent == S().desktop.get())
    return nullptr;
  return w->parent->hwnd;
}

void NotifyParentsOfPress(HWND child, UINT message, POINT screen) {
  for (HWND h = child, parent; (parent = NotifiedParent(h)) != nullptr; h = parent) {
    POINT at = screen;
    ScreenToClient(parent, &at);
    SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(message, 0), MAKELPARAM((WORD)(SHORT)at.x, (WORD)(SHORT)at.y));
  }
}

}  // namespace quilex::user
