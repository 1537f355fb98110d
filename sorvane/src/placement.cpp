#include <sorvane/placement.h>

#include <platform/winuser.h>

namespace quilex::sorvane {

void CenterOnScreen(HWND hwnd) {
  RECT r{};
  if (!::GetWindowRect(hwnd, &r)) return;
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  POINT p{1280 / 2 - width / 2, 1024 / 2 - height / 2};
  if (HWND parent = ::GetParent(hwnd)) ::ScreenToClient(parent, &p);
  ::MoveWindow(hwnd, p.x, p.y, width, height, TRUE);
  ::ShowWindow(hwnd, SW_SHOW);
}

}  // namespace quilex::sorvane
