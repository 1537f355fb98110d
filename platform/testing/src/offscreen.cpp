// Pictures of windows and the dialog fixture on the offscreen backend.
#include <platform/backend.h>
#include <platform/gdisurface.h>
#include <platform/paint.h>
#include <platform/testing/offscreen.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quilex::testing {

bool DragByCaption(HWND top, POINT to, bool ctrl) { return DragByPart(top, HTCAPTION, to, ctrl); }

// Asks the window itself, by WM_NCHITTEST, for a pixel that answers hit, then plays a press there,
// two moves and a release. Returns false with nothing played when there is no window or no pixel
// on the lines searched answers.
bool DragByPart(HWND top, LRESULT hit, POINT to, bool ctrl) {
  using quilex::offscreen::Event;
  RECT r{};
  if (!GetWindowRect(top, &r)) return false;
  auto hits = [&](POINT p) { return SendMessage(top, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == hit; };
  // the middle column from the top and from the bottom, the middle row from
  // the left and from the right
  const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A negative x means not found yet. The loops below test it, so the first hit ends the search.
  POINT from{-1, -1};
  for (LONG y = r.top; y < r.bottom && from.x < 0; ++y)
    if (hits(POINT{cx, y})) from = POINT{cx, y};
  for (LONG y = r.bottom - 1; y >= r.top && from.x < 0; --y)
    if (hits(POINT{cx, y})) from = POINT{cx, y};
  for (LONG x = r.left; x < r.right && from.x < 0; ++x)
    if (hits(POINT{x, cy})) from = POINT{x, cy};
  for (LONG x = r.right - 1; x >= r.left && from.x < 0; --x)
    if (hits(POINT{x, cy})) from = POINT{x, cy};
  if (from.x < 0) return false;
  std::vector<Event> s{{Event::Down, from.x, from.y}};
  // Ctrl goes down after the button and comes up after its release, so it is held during the moves
  // and at the drop.
  if (ctrl) s.push_back({Event::KeyDown, 0, 0, quilex::offscreen::Button::Left, VK_CONTROL});
  // A stop halfway gives the window more than one move to follow: from (100, 20) to (300, 220) it
  // is (200, 120).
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
  // The process id separates programs that run at once, the counter the pictures within one
  // program.
  const std::string png = (fs::temp_directory_path() /
                           ("quilex-picture-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + ".png"))
                              .string();
  const bool written = paintFirst ? quilex::offscreen::WritePng(top, png) : quilex::paint::WriteWindowPng(top, png);
  if (!written) return ::testing::AssertionFailure() << "no picture of the window for " << reference;
  ::testing::AssertionResult result = PngMatchesReference(png, reference, tolerance);
  std::error_code ec;
  // Removed after a mismatch too: MatchesReference has by then written its own copy. With the
  // error code a failed removal does not throw or change the result.
  fs::remove(png, ec);
  return result;
}

Pixels ClientPixels(HWND w) {
  // Lets a pending paint happen first, so that the copy shows the window's current state.
  UpdateWindow(w);
  RECT r{};
  GetClientRect(w, &r);
  HDC from = GetDC(w);
  HDC mem = CreateCompatibleDC(from);
  // At least 1x1, so that an empty client area still has a bitmap to read; BitBlt then copies
  // nothing into it.
  HBITMAP bitmap = CreateBitmap(std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1), 1, 32, nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, r.right, r.bottom, from, 0, 0, SRCCOPY);
  Pixels out = PixelsOf(quilex::GetBitmapSurface(bitmap));
  // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(w, from);
  return out;
}

// Works out where the thumb is from the scroll info, drags its middle to the given fraction of its
// way, and returns the position that this drop stands for. The result is calculated, not read
// back, so a caller can compare it with what the bar reports.
int DragScrollThumb(HWND w, int bar, double fraction, bool control) {
  // the bar's rectangle on the screen: the control's client area, or beside
  // the window's (right of it, or below it)
  RECT c{};
  GetClientRect(w, &c);
  const bool vert = bar == SB_VERT;
  RECT r = c;
  if (!control) {
    if (vert) r = RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    else r = RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  }
  POINT tl{r.left, r.top};
  ClientToScreen(w, &tl);
  OffsetRect(&r, tl.x - r.left, tl.y - r.top);
  // its parts, as the bar lays them out: arrows as long as the bar is thick,
  // the thumb over the track between them
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(w, control ? SB_CTL : bar, &si);
  const int len = vert ? r.bottom - r.top : r.right - r.left, thick = vert ? r.right - r.left : r.bottom - r.top;
  // On a bar too short for two full arrows they share its length: thickness 16 and length 20 give
  // arrows of 10 and a track of 0.
  const int arrow = std::min(thick, len / 2), track = len - 2 * arrow;
  const long long range = (long long)si.nMax - si.nMin;
  // The thumb is to the track as the page is to the range. For 0..99, a page of 10 and a track of
  // 200 it is 10 * 200 / 100 = 20. It is kept to 8 pixels or more; min(8, track) stops the lower
  // limit from passing the upper one, which std::clamp does not allow.
  const int thumb =
      std::clamp(si.nPage ? (int)((long long)si.nPage * track / (range + 1)) : thick, std::min(8, track), track);
  // The number of steps the position can take: 90 in that example, as the last page starts at 90.
  // A page of 0 counts as 1.
  const long long span = range + 1 - std::max<long long>(si.nPage, 1);
  const int room = track - thumb;
  // With room 200 - 20 = 180, position 45 lies 45 * 180 / 90 = 90 pixels along the track.
  const int at = span > 0 ? (int)((long long)(si.nPos - si.nMin) * room / span) : 0;
  const int off = (int)std::lround(std::clamp(fraction, 0.0, 1.0) * room);
  // The thumb's middle when it is at the start of the track; at and off are added to it.
  const int start = (vert ? r.top : r.left) + arrow + thumb / 2,
            across = vert ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
  auto point = [&](int along) { return vert ? POINT{across, along} : POINT{along, across}; };
  const POINT from = point(start + at), to = point(start + off);
  using Ev = quilex::offscreen::Event;
  quilex::offscreen::Play(
      {{Ev::Move, from.x, from.y}, {Ev::Down, from.x, from.y}, {Ev::Move, to.x, to.y}, {Ev::Up, to.x, to.y}});
  // The inverse of the sum for at, with room / 2 added to round to the nearest step. A thumb that
  // fills the track has no room, and nMin is returned.
  return si.nMin + (room > 0 ? (int)(((long long)off * span + room / 2) / room) : 0);
}

void DialogTest::SetUp() {
  SessionTest::SetUp();
  // Named before Start, and the owner window is created after it, so that the window opens on the
  // offscreen backend.
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  owner_ = CreateWindowEx(0, AfxRegisterWndClass(0), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, owner_width_,
                          owner_height_, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner_, nullptr);
}

void DialogTest::TearDown() {
  // A test may have destroyed the owner itself. The window goes before the session is taken down.
  if (IsWindow(owner_)) DestroyWindow(owner_);
  SessionTest::TearDown();
}

INT_PTR DialogTest::RunModal(const std::function<INT_PTR()>& doModal, Script script) {
  // Stays -2 if doModal does not return. The lambda below writes it by reference, so it has to run
  // before this method ends.
  INT_PTR result = -2;
  Script all;
  // Opening the dialog is the script's first event, so the caller's events come behind it and can
  // be played while doModal is still running.
  all.push_back(Ev{Ev::Run, 0, 0, quilex::offscreen::Button::Left, 0, [&] { result = doModal(); }});
  for (auto& e : script) all.push_back(std::move(e));
  quilex::offscreen::Play(std::move(all));
  return result;
}

void DialogTest::Key(Script& s, UINT vk) {
  s.push_back(Ev{Ev::KeyDown, 0, 0, quilex::offscreen::Button::Left, vk, {}});
  s.push_back(Ev{Ev::KeyUp, 0, 0, quilex::offscreen::Button::Left, vk, {}});
}

// The modifier encloses the key's own press and release: four events in all.
void DialogTest::With(Script& s, UINT modifier, UINT vk) {
  s.push_back(Ev{Ev::KeyDown, 0, 0, quilex::offscreen::Button::Left, modifier, {}});
  Key(s, vk);
  s.push_back(Ev{Ev::KeyUp, 0, 0, quilex::offscreen::Button::Left, modifier, {}});
}

void DialogTest::Type(Script& s, const std::string& text) {
  // Virtual key codes of letters are their upper case ASCII codes, so 'q' is sent as 'Q'; digits
  // and the space are their own codes. No Shift is sent, so "a" and "A" play the same keys.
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
