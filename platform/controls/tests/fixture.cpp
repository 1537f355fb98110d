/*
 * Gives each control test a visible host window and records what its controls report to it. Make
 * creates controls as children of that host, so their notifications reach HostProc, which stores
 * them in static members because a window procedure has no fixture object. SetUp empties those
 * records before the host exists, so a test sees only its own messages.
 */
#include "fixture.h"

#include <cstdlib>

namespace qxtest {

std::vector<Command> ControlsTest::commands;
std::vector<UINT> ControlsTest::drawItems;
std::vector<Scroll> ControlsTest::scrolls;
HBRUSH ControlsTest::staticBrush = nullptr;

namespace {
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND: ControlsTest::commands.push_back({LOWORD(w), HIWORD(w), HwndFromValue((uint32_t)l)}); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The cast to short keeps the sign of the high word: 0xFFF6 is recorded as -10, not 65526.
      ControlsTest::scrolls.push_back(
          {m, LOWORD(w), (short)HIWORD(w), HwndFromValue((uint32_t)l), quilex::user::ScrollMessagePos(h, m, w, l)});
      return 0;
    case WM_CTLCOLORSTATIC:
      // The brush stays the test's to delete; SetUp only resets the pointer. While it is null,
      // static controls get the default colours.
      if (ControlsTest::staticBrush) {
        SetTextColor((HDC)w, RGB(0, 0, 200));
        return (LRESULT)ControlsTest::staticBrush;
      }
      return DefWindowProc(h, m, w, l);
    case WM_DRAWITEM: {
      // Owner-drawn items: a red face, darker while selected.
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      ControlsTest::drawItems.push_back(dis->itemState);
      HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(120, 0, 0) : RGB(220, 0, 0));
      FillRect(dis->hDC, &dis->rcItem, b);
      DeleteObject(b);
      return TRUE;
    }
    default: return DefWindowProc(h, m, w, l);
  }
}
}  // namespace

void ControlsTest::SetUp() {
  SessionTest::SetUp();
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  quilex::controls::RegisterClasses();
  quilex::offscreen::ForgetLastClick();
  commands.clear();
  drawItems.clear();
  scrolls.clear();
  staticBrush = nullptr;
  WNDCLASS wc{};
  wc.lpfnWndProc = HostProc;
  wc.lpszClassName = "QxHost";
  // A class background given as a system colour is its index plus one, so that index 0 differs
  // from no brush.
  wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
  RegisterClass(&wc);
  host_ = CreateWindowEx(0, "QxHost", "", WS_POPUP | WS_VISIBLE, 20, 20, 240, 160, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host_, nullptr);
}

void ControlsTest::TearDown() {
  // The window goes first, since a class with a live window cannot be unregistered. The test may
  // already have destroyed it.
  if (IsWindow(host_)) DestroyWindow(host_);
  UnregisterClass("QxHost", nullptr);
  SessionTest::TearDown();
}

HWND ControlsTest::Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
  return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host_, (HMENU)(INT_PTR)id, nullptr,
                        nullptr);
}

POINT ControlsTest::At(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

::testing::AssertionResult MatchesReference(HWND top, const std::string& name, int tol) {
  return quilex::testing::WindowMatchesReference(top, std::string(QUILEX_CONTROLS_REF_DIR) + "/" + name + ".png",
                                                 quilex::testing::Tolerance{tol, 0});
}

}  // namespace qxtest
