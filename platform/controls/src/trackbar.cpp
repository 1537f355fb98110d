// Window procedure stub until the control is built.
#include <platform/smallctrls.h>

namespace {
LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(h, msg, wParam, lParam); }
}  // namespace

namespace quilex::controls {
WNDPROC TrackbarWindowProc() { return Proc; }
}  // namespace quilex::controls
