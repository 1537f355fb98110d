/*
 * Centres a window, and turns saved text into a window rectangle, with a default when the text is
 * unusable.
 */
#include <sorvane/placement.h>

#include <platform/winuser.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quilex::sorvane {

void CenterOnScreen(HWND hwnd) {
  RECT r{};
  if (!::GetWindowRect(hwnd, &r)) return;
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  // The screen is taken as 1280 by 1024, so an 800 by 600 window lands at 240, 212.
  POINT p{1280 / 2 - width / 2, 1024 / 2 - height / 2};
  if (HWND parent = ::GetParent(hwnd)) ::ScreenToClient(parent, &p);
  ::MoveWindow(hwnd, p.x, p.y, width, height, TRUE);
  ::ShowWindow(hwnd, SW_SHOW);
}

RECT SavedWindowRect(const std::string& text) {
  // no saved place: the program's own, on the primary monitor
  const RECT fallback = quilex::user::OnThePrimaryMonitor(RECT{10, 10, 790, 590}, WS_OVERLAPPEDWINDOW);
  long v[4];
  const char* p = text.c_str();
  for (long& x : v) {
    char* end;
    errno = 0;
    x = std::strtol(p, &end, 10);
    // Rejects a missing number and one too large for a RECT field, since long may be wider.
    if (end == p || errno != 0 || x < INT_MIN || x > INT_MAX) return fallback;
    p = end;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Trailing text or an empty or inverted rectangle also gives the default.
  if (*p || v[0] >= v[2] || v[1] >= v[3]) return fallback;
  return RECT{LONG(v[0]), LONG(v[1]), LONG(v[2]), LONG(v[3])};
}

}  // namespace quilex::sorvane
