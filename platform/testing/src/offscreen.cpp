// Pictures of windows and the dialog fixture on the offscreen backend.
#include <platform/backend.h>
#include <platform/paint.h>
#include <platform/testing/offscreen.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quilex::testing {

bool DragByCaption(HWND top, POINT to, bool ctrl) {
  using quilex::offscreen::Event;
  RECT r{};
  if (!GetWindowRect(top, &r)) return false;
  POINT from{(r.left + r.right) / 2, r.top};
  while (from.y < r.bottom && SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(from.x, from.y)) != HTCAPTION) ++from.y;
  if (from.y == r.bottom) return false;
  std::vector<Event> s{{Event::Down, from.x, from.y}};
  if (ctrl) s.push_back({Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL});
  s.push_back({Event::Move, (from.x + to.x) / 2, (from.y + to.y) / 2});
  s.push_back({Event::Move, to.x, to.y});
  s.push_back({Event::Up, to.x, to.y});
  if (ctrl) s.push_back({Event::KeyUp, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL});
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Play(s);
  return true;
}

::testing::AssertionResult WindowMatchesReference(HWND top, const std::string& reference, Tolerance tolerance,
                                                  bool paintFirst) {
  namespace fs = std::filesystem;
  // The picture goes through a PNG of this process's own: test programs that
  // run side by side (a suite and its run in another locale) compare with the
  // same reference.  A failure leaves its picture beside the reference.
  static std::atomic<unsigned> count{0};
  const std::string png = (fs::temp_directory_path() /
                           ("quilex-picture-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + ".png"))
                              .string();
  const bool written = paintFirst ? quilex::offscreen::WritePng(top, png) : quilex::paint::WriteWindowPng(top, png);
  if (!written) return ::testing::AssertionFailure() << "no picture of the window for " << reference;
  ::testing::AssertionResult result = PngMatchesReference(png, reference, tolerance);
  std::error_code ec;
  fs::remove(png, ec);
  return result;
}

void DialogTest::SetUp() {
  SessionTest::SetUp();
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  owner_ = CreateWindowEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, owner_width_,
                          owner_height_, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner_, nullptr);
}

void DialogTest::TearDown() {
  if (IsWindow(owner_)) DestroyWindow(owner_);
  SessionTest::TearDown();
}

INT_PTR DialogTest::RunModal(const std::function<INT_PTR()>& doModal, Script script) {
  INT_PTR result = -2;
  Script all;
  all.push_back(Ev{Ev::Run, 0, 0, quilex::offscreen::Button::Left, 0, [&] { result = doModal(); }});
  for (auto& e : script) all.push_back(std::move(e));
  quilex::offscreen::Play(std::move(all));
  return result;
}

void DialogTest::Key(Script& s, UINT vk) {
  s.push_back(Ev{Ev::KeyDown, 0, 0, quilex::offscreen::Button::Left, vk, {}});
  s.push_back(Ev{Ev::KeyUp, 0, 0, quilex::offscreen::Button::Left, vk, {}});
}

void DialogTest::With(Script& s, UINT modifier, UINT vk) {
  s.push_back(Ev{Ev::KeyDown, 0, 0, quilex::offscreen::Button::Left, modifier, {}});
  Key(s, vk);
  s.push_back(Ev{Ev::KeyUp, 0, 0, quilex::offscreen::Button::Left, modifier, {}});
}

void DialogTest::Type(Script& s, const std::string& text) {
  for (char c : text) Key(s, (UINT)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
}

void DialogTest::Check(Script& s, std::function<void()> f) {
  s.push_back(Ev{Ev::Run, 0, 0, quilex::offscreen::Button::Left, 0, std::move(f)});
}

void DialogTest::ClickAt(Script& s, POINT p) {
  s.push_back(Ev{Ev::Down, (int)p.x, (int)p.y, quilex::offscreen::Button::Left, 0, {}});
  s.push_back(Ev{Ev::Up, (int)p.x, (int)p.y, quilex::offscreen::Button::Left, 0, {}});
}

}  // namespace quilex::testing
