#include "fixture.h"

#include <cairo.h>

#include <cstdlib>
#include <filesystem>

namespace qxtest {

std::vector<Command> ControlsTest::commands;
std::vector<UINT> ControlsTest::drawItems;
std::vector<Scroll> ControlsTest::scrolls;
HBRUSH ControlsTest::staticBrush = nullptr;

namespace {
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      ControlsTest::commands.push_back({LOWORD(w), HIWORD(w), HwndFromValue((uint32_t)l)});
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      ControlsTest::scrolls.push_back({m, LOWORD(w), (short)HIWORD(w), HwndFromValue((uint32_t)l)});
      return 0;
    case WM_CTLCOLORSTATIC:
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
    default:
      return DefWindowProc(h, m, w, l);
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
  wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
  RegisterClass(&wc);
  host_ = CreateWindowEx(0, "QxHost", "", WS_POPUP | WS_VISIBLE, 20, 20, 240, 160, nullptr, nullptr, nullptr,
                         nullptr);
  ASSERT_NE(host_, nullptr);
}

void ControlsTest::TearDown() {
  if (IsWindow(host_)) DestroyWindow(host_);
  UnregisterClass("QxHost", nullptr);
  SessionTest::TearDown();
}

HWND ControlsTest::Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
  return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host_, (HMENU)(INT_PTR)id,
                        nullptr, nullptr);
}

POINT ControlsTest::At(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

namespace {
COLORREF PixelAt(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
}  // namespace

::testing::AssertionResult MatchesReference(HWND top, const std::string& name, int tol) {
  std::filesystem::create_directories(QUILEX_CONTROLS_OUT_DIR);
  const std::string out = std::string(QUILEX_CONTROLS_OUT_DIR) + "/" + name + ".png";
  const std::string ref = std::string(QUILEX_CONTROLS_REF_DIR) + "/" + name + ".png";
  if (!quilex::offscreen::WritePng(top, out)) return ::testing::AssertionFailure() << "cannot write " << out;
  cairo_surface_t* actual = cairo_image_surface_create_from_png(out.c_str());
  cairo_surface_t* expected = cairo_image_surface_create_from_png(ref.c_str());
  auto done = [&](::testing::AssertionResult r, bool keep) {
    cairo_surface_destroy(actual);
    cairo_surface_destroy(expected);
    if (!keep) std::filesystem::remove(out);
    return r;
  };
  if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS)
    return done(::testing::AssertionFailure() << "no reference " << ref << " (image written to " << out << ")", true);
  const int w = cairo_image_surface_get_width(actual), h = cairo_image_surface_get_height(actual);
  if (cairo_image_surface_get_width(expected) != w || cairo_image_surface_get_height(expected) != h)
    return done(::testing::AssertionFailure() << "size differs from " << ref << " (image written to " << out << ")",
                true);
  int bad = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF a = PixelAt(actual, x, y), e = PixelAt(expected, x, y);
      if (std::abs(GetRValue(a) - GetRValue(e)) > tol || std::abs(GetGValue(a) - GetGValue(e)) > tol ||
          std::abs(GetBValue(a) - GetBValue(e)) > tol)
        ++bad;
    }
  if (bad > 0)
    return done(::testing::AssertionFailure() << bad << " pixels differ from " << ref << " (image written to " << out
                                              << ")",
                true);
  return done(::testing::AssertionSuccess(), false);
}

}  // namespace qxtest
