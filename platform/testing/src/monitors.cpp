// Desktops of several monitors, made from a seeded generator, and the checks
// of what the user can reach on them.
#include <platform/testing/monitors.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

namespace quilex::testing {

namespace {

using quilex::user::MonitorArea;

// The edges are half-open: monitors at 0..800 and 800..1824 share the edge 800 but do not overlap,
// since 800 < 800 is false. GeneratedDesktop relies on that to set neighbours flush against the
// first monitor.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the edge between
// two touching monitors is held by one of them alone. An empty rectangle holds no point.
bool Holds(const RECT& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Size first, then the signed offset: {-800, 0, 0, 600} reads "800x600-800+0".
std::string Text(const RECT& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%ldx%ld%+ld%+ld", (long)(r.right - r.left), (long)(r.bottom - r.top), (long)r.left,
                (long)r.top);
  return buf;
}

// The monitors moved so that their bounding box starts at (0, 0); the screen
// that box.
Desktop FromOrigin(std::vector<MonitorArea> monitors) {
  // Inverted extremes, so that the first monitor sets all four. The list must hold at least one
  // monitor, or these values would reach the subtractions below.
  LONG left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const MonitorArea& m : monitors) {
    left = std::min(left, m.monitor.left);
    top = std::min(top, m.monitor.top);
    right = std::max(right, m.monitor.right);
    bottom = std::max(bottom, m.monitor.bottom);
  }
  // Monitor and work area move by the same offset, which keeps the task bar's margin. With a
  // neighbour at -800..0 and the first monitor at 0..1024, left is -800: they become 0..800 and
  // 800..1824, and the screen is 1824 wide.
  for (MonitorArea& m : monitors) {
    OffsetRect(&m.monitor, -left, -top);
    OffsetRect(&m.work, -left, -top);
  }
  return Desktop{std::move(monitors), SIZE{right - left, bottom - top}};
}

}  // namespace

std::string Describe(const Desktop& desktop) {
  std::string out = "screen " + std::to_string(desktop.screen.cx) + "x" + std::to_string(desktop.screen.cy) + ":";
  for (const MonitorArea& m : desktop.monitors) out += " " + Text(m.monitor) + " (work " + Text(m.work) + ")";
  return out;
}

// The first monitor is laid at the origin, up to three more are set against different sides of it,
// and FromOrigin then shifts the whole to start at (0, 0). The first monitor stays at index 0 of
// the list. A draw added or moved here changes the desktops that a known seed gives.
Desktop GeneratedDesktop(std::mt19937& rng) {
  static const SIZE sizes[] = {{800, 600},  {1024, 768},  {1280, 1024}, {1366, 768},
                               {1600, 900}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // Both ends are included: between(24, 48) has 25 possible results. b must not be below a; b - a
  // + 1 equal to zero would divide by zero.
  auto between = [&](LONG a, LONG b) { return a + LONG(rng() % unsigned(b - a + 1)); };
  auto withTaskBar = [&](const RECT& m) {
    RECT w = m;
    const LONG bar = between(24, 48);
    switch (pick(6)) {
      case 0: w.top += bar; break;
      case 1: w.left += bar; break;
      case 2: w.right -= bar; break;
      case 3: break;  // none
      // Both 4 and 5 land here, so a bar at the bottom comes in 2 of 6 draws, and each other side,
      // or no bar, in 1 of 6.
      default: w.bottom -= bar; break;
    }
    return MonitorArea{m, w};
  };
  const SIZE p = sizes[pick(8)];
  std::vector<MonitorArea> monitors{withTaskBar(RECT{0, 0, p.cx, p.cy})};
  // The repeats are weights: two and three monitors come in 2 of 6 draws each, one and four in 1
  // of 6 each.
  static const int counts[] = {1, 2, 2, 3, 3, 4};
  const int n = counts[pick(6)];
  int sides[] = {0, 1, 2, 3};  // left, right, above, below
  std::shuffle(std::begin(sides), std::end(sides), rng);
  // At most three rounds, each with a side of its own, so sides[k] stays within its four entries
  // and no two neighbours compete for the same edge of the first monitor.
  for (int k = 0; k + 1 < n; ++k) {
    const SIZE s = sizes[pick(8)];
    // Neighbours on adjoining sides can collide where both reach past a corner of the first
    // monitor. Each attempt draws a new place along the same side for the same size; after eight
    // collisions the monitor is left out, so the desktop may have fewer than n.
    for (int attempt = 0; attempt < 8; ++attempt) {
      RECT m{};
      const int side = sides[k];
      if (side < 2) {
        // lined up at the top, the bottom, the centre or between
        const LONG lo = std::min<LONG>(0, p.cy - s.cy), hi = std::max<LONG>(0, p.cy - s.cy);
        // The four placements are equally likely: 1/4 centred, then 3/4 * 1/3 = 1/4 anywhere
        // between, and the remaining half split between top and bottom. For heights 1080 and 768
        // that is 156, 0..312, 0 or 312. A taller neighbour, 1440 against 1080, gives -360..0,
        // which is why lo and hi are sorted.
        const LONG y = pick(4) == 0 ? (p.cy - s.cy) / 2 : pick(3) == 0 ? between(lo, hi) : pick(2) ? 0 : p.cy - s.cy;
        const LONG x = side == 0 ? -s.cx : p.cx;
        m = RECT{x, y, x + s.cx, y + s.cy};
      } else {
        const LONG lo = std::min<LONG>(0, p.cx - s.cx), hi = std::max<LONG>(0, p.cx - s.cx);
        // The same four chances along x. Keeping x within lo..hi makes the narrower of the two
        // monitors lie wholly against the wider one, so they share a real stretch of edge and not
        // just a corner.
        const LONG x = pick(4) == 0 ? (p.cx - s.cx) / 2 : pick(3) == 0 ? between(lo, hi) : pick(2) ? 0 : p.cx - s.cx;
        const LONG y = side == 2 ? -s.cy : p.cy;
        m = RECT{x, y, x + s.cx, y + s.cy};
      }
      if (std::none_of(monitors.begin(), monitors.end(), [&](const MonitorArea& a) { return Overlap(a.monitor, m); })) {
        monitors.push_back(withTaskBar(m));
        break;
      }
    }
  }
  return FromOrigin(std::move(monitors));
}

// Index 0 and an index past the end remove nothing, so the first monitor stays. With keepScreen
// the others keep their coordinates and a hole is left where the monitor was; without it the
// bounding box is taken anew and the others may shift.
Desktop WithoutMonitor(const Desktop& desktop, size_t index, bool keepScreen) {
  std::vector<MonitorArea> left = desktop.monitors;
  if (index > 0 && index < left.size()) left.erase(left.begin() + long(index));
  if (keepScreen) return Desktop{left, desktop.screen};
  return FromOrigin(std::move(left));
}

// Edges are favoured: on each axis a quarter of the draws give the first pixel, a quarter the last
// one (hi - 1, as hi is outside), and the rest any pixel. For 0..800 that is 0, 799 or 0..799. The
// monitor's whole area counts, task bar included.
POINT PointOnAMonitor(const Desktop& desktop, std::mt19937& rng) {
  const RECT m = desktop.monitors[rng() % desktop.monitors.size()].monitor;
  auto along = [&](LONG lo, LONG hi) {
    const unsigned k = rng() % 4;
    return k == 0 ? lo : k == 1 ? hi - 1 : lo + LONG(rng() % unsigned(hi - lo));
  };
  const LONG x = along(m.left, m.right);
  return POINT{x, along(m.top, m.bottom)};
}

Desktop LessAMonitor(const Desktop& desktop, std::mt19937& rng, bool keepScreen) {
  if (desktop.monitors.size() < 2) return desktop;
  // With three monitors this draws index 1 or 2. The test above also guards the modulo, which
  // would be by zero for a single monitor.
  return WithoutMonitor(desktop, 1 + rng() % (desktop.monitors.size() - 1), keepScreen);
}

void UseDesktop(const Desktop& desktop) {
  quilex::user::SetScreenSize(desktop.screen.cx, desktop.screen.cy);
  quilex::user::SetMonitors(desktop.monitors);
}

// Calls check with the top left point that puts a rectangle of the given size into each corner of
// each work area. Bit 0 of corner selects the right edge, bit 1 the bottom: for a work area
// 0..1024 by 0..728 and a size of 300x200, corner 3 gives (724, 528).
void AtEveryCorner(std::mt19937& rng, int rounds, SIZE size,
                   const std::function<void(const RECT& work, POINT at)>& check) {
  // HasFailure looks at the whole test, so a failure before the call means no round at all.
  // Stopping at the first failure keeps the report to one desktop.
  for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
    const Desktop d = GeneratedDesktop(rng);
    UseDesktop(d);
    SCOPED_TRACE(Describe(d));
    for (const MonitorArea& m : d.monitors) {
      const RECT& w = m.work;
      for (int corner = 0; corner < 4 && !::testing::Test::HasFailure(); ++corner)
        check(w, POINT{(corner & 1) ? w.right - size.cx : w.left, (corner & 2) ? w.bottom - size.cy : w.top});
    }
  }
  // The generated desktop would otherwise stay in force for whatever runs next.
  quilex::user::SetMonitors({});
  quilex::user::SetScreenSize(1280, 1024);
}

::testing::AssertionResult WholeOn(const RECT& r, const RECT& work) {
  // Equal edges pass on all four sides: a right edge is exclusive in both rectangles, so a window
  // may end exactly where the work area ends.
  if (r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Text(r) << " is not whole on the work area " << Text(work);
}

ChangingDesktop::ChangingDesktop(std::mt19937& rng) : rng_(rng) {
  // Drawn again until there are two monitors, so that at least one can be taken away.
  do full_ = GeneratedDesktop(rng_);
  while (full_.monitors.size() < 2);
  now_ = full_;
  UseDesktop(now_);
}

std::string ChangingDesktop::WhileRunning() {
  const bool goes = rng_() % 2 != 0;
  // Losses add up, as the monitor is taken from now_ and not from full_; going back to full_
  // restores all of them at once. The screen size is kept, so the remaining monitors hold their
  // coordinates while windows are open.
  now_ = goes ? LessAMonitor(now_, rng_, true) : full_;
  UseDesktop(now_);
  return goes ? "a monitor goes" : "the monitors come back";
}

std::string ChangingDesktop::BetweenRestarts() {
  const unsigned change = rng_() % 3;
  // Drawn whatever change is, though only a lost monitor uses it. Moving the draw into that branch
  // would change the later steps of a known seed.
  const bool keepScreen = rng_() % 2 != 0;
  if (change == 0) now_ = LessAMonitor(now_, rng_, keepScreen);
  if (change == 1) now_ = full_;
  // For change 2 now_ is as before and is simply set again.
  UseDesktop(now_);
  return change == 0 ? "restart with a monitor gone" : change == 1 ? "restart with every monitor" : "restart";
}

// Turns edges into position and size; the work areas are not carried over.
ScreenLayout AsScreenLayout(const Desktop& desktop) {
  ScreenLayout layout;
  layout.width = desktop.screen.cx;
  layout.height = desktop.screen.cy;
  for (const MonitorArea& m : desktop.monitors)
    layout.monitors.push_back(
        {m.monitor.left, m.monitor.top, m.monitor.right - m.monitor.left, m.monitor.bottom - m.monitor.top});
  return layout;
}

// Gives -1 for a point in a gap, such as beside a shorter monitor inside the screen's bounding
// box.
int MonitorAt(const Desktop& desktop, POINT pt) {
  for (size_t i = 0; i < desktop.monitors.size(); ++i)
    if (Holds(desktop.monitors[i].monitor, pt.x, pt.y)) return int(i);
  return -1;
}

// True when the work areas together cover r, so a rectangle that spans two monitors can pass.
bool OnTheWorkAreas(const RECT& r, const Desktop& desktop) {
  auto on = [&](LONG x, LONG y) {
    return std::any_of(desktop.monitors.begin(), desktop.monitors.end(),
                       [&](const MonitorArea& m) { return Holds(m.work, x, y); });
  };
  // An empty rectangle has no cells to test; its top left point stands for it.
  if (r.right <= r.left || r.bottom <= r.top) return on(r.left, r.top);
  // the work areas' edges cut r into cells each wholly on or off them: one
  // point of each cell tells
  std::vector<LONG> xs{r.left}, ys{r.top};
  // Only edges strictly inside r cut it. With work areas 0..800 and 840..1824 and r at 700..900,
  // xs becomes 700, 800, 840; the point at 800 is on neither, so the gap is found. An edge shared
  // by two work areas is entered twice, which only repeats a test.
  for (const MonitorArea& m : desktop.monitors) {
    for (LONG x : {m.work.left, m.work.right})
      if (x > r.left && x < r.right) xs.push_back(x);
    for (LONG y : {m.work.top, m.work.bottom})
      if (y > r.top && y < r.bottom) ys.push_back(y);
  }
  for (LONG y : ys)
    for (LONG x : xs)
      if (!on(x, y)) return false;
  return true;
}

::testing::AssertionResult CaptionWithinReach(HWND hWnd, const Desktop& desktop) {
  RECT r{};
  if (!GetWindowRect(hWnd, &r)) return ::testing::AssertionFailure() << "no window";
  // The top frame and the caption together, cut at the window's bottom for a window shorter than
  // that.
  const RECT caption{r.left, r.top, r.right,
                     std::min<LONG>(r.bottom, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION))};
  char title[128] = "";
  GetWindowText(hWnd, title, sizeof title);
  if (OnTheWorkAreas(caption, desktop)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the caption of \"" << title << "\" at " << Text(r) << " is out of reach on "
                                       << Describe(desktop);
}

::testing::AssertionResult CaptionButtonsWithinReach(HWND hWnd, const Desktop& desktop) {
  RECT r{};
  if (!GetWindowRect(hWnd, &r)) return ::testing::AssertionFailure() << "no window";
  char title[128] = "";
  GetWindowText(hWnd, title, sizeof title);
  // The middle row of the caption: with a frame of 4 and a caption of 18 it is r.top + 13.
  const LONG y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  bool grip = false;
  for (LONG x = r.left; x < r.right; ++x) {
    const LRESULT hit = SendMessage(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    const bool on = OnTheWorkAreas(RECT{x, y, x + 1, y + 1}, desktop);
    // The two demands differ: one reachable caption pixel is enough to drag the window by, while
    // each button pixel on this row must be reachable, so a single one outside fails at once.
    if (hit == HTCAPTION && on) grip = true;
    if ((hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) && !on)
      return ::testing::AssertionFailure() << "a caption button of \"" << title << "\" at " << Text(r) << " lies at "
                                           << x << "," << y << ", out of reach on " << Describe(desktop);
  }
  if (grip) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no part of the caption of \"" << title << "\" at " << Text(r)
                                       << " is within reach on " << Describe(desktop);
}

::testing::AssertionResult NoLargerThanItsWorkArea(HWND hWnd, const Desktop& desktop) {
  RECT r{};
  if (!GetWindowRect(hWnd, &r)) return ::testing::AssertionFailure() << "no window";
  // A window wholly on the work areas passes here without a size comparison, even when it spans
  // two monitors.
  if (OnTheWorkAreas(r, desktop)) return ::testing::AssertionSuccess();
  char title[128] = "";
  GetWindowText(hWnd, title, sizeof title);
  const LONG y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  // From the right, where the close button usually is. The first pixel that answers HTCLOSE
  // decides, and the work area that holds it is the one the window is measured against.
  for (LONG x = r.right - 1; x >= r.left; --x) {
    if (SendMessage(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
    for (const quilex::user::MonitorArea& m : desktop.monitors) {
      const RECT& w = m.work;
      if (x < w.left || x >= w.right || y < w.top || y >= w.bottom) continue;
      // Only the size is compared, not the position: a window that hangs over an edge still passes
      // if it would fit.
      if (r.right - r.left <= w.right - w.left && r.bottom - r.top <= w.bottom - w.top)
        return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "\"" << title << "\" at " << Text(r) << " is larger than the work area "
                                           << Text(w) << " of its close button, on " << Describe(desktop);
    }
    // The close button's pixel lies on no work area. The failure below also serves a window where
    // no pixel of the row answers HTCLOSE.
    break;
  }
  return ::testing::AssertionFailure() << "the close button of \"" << title << "\" at " << Text(r)
                                       << " lies on no work area of " << Describe(desktop);
}

}  // namespace quilex::testing

bool quilex::testing::PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MSG m;
    // The queue is emptied before done is asked, so that done sees the effect of the messages
    // already posted.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more, as the condition may have come true during the last sleep. With ms at zero or
  // below this is the only question, and no message is pumped.
  return done();
}
