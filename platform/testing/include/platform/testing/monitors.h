// Desktops of several monitors for tests of where windows, bars and menus
// land: layouts made from a seeded generator, a monitor taken away, and the
// checks of what the user can reach; the desktop's events run until what a
// test waits for holds.
#pragma once

#include <platform/testing/xvfb.h>
#include <platform/winuser.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quilex::testing {

// Runs the calling thread's messages (and with them the desktop's events)
// until `done` holds or the time is up (a bound that only ends a hang: the
// desktop's answers are waited for, never expected within a time).
bool PumpUntil(const std::function<bool()>& done, int ms = 60000);

// The monitors as a desktop backend gives them: coordinates from (0, 0) on
// (a monitor left of or above the primary one puts the primary one further
// right or down), the screen their bounding box, the first the primary one.
struct Desktop {
  std::vector<quilex::user::MonitorArea> monitors;
  SIZE screen{};
};

// "1920x1080+0+0 (work 1920x1040+0+0), ..." for a failure's message.
std::string Describe(const Desktop& desktop);

// A desktop of one to four monitors of common sizes: the primary one and
// others left of, right of, above or below it, each side at most once, lined
// up at their top, bottom, centre or somewhere between; each work area is
// its monitor less a task bar on one of its edges or none.
Desktop GeneratedDesktop(std::mt19937& rng);

// The desktop with monitor `index` (not the primary one) gone.  keepScreen:
// the screen keeps its size (a monitor of a split display taken away);
// otherwise the screen is the bounding box of the monitors left, moved to
// (0, 0) as a desktop backend gives it after a restart.
Desktop WithoutMonitor(const Desktop& desktop, size_t index, bool keepScreen);

// A point on one of the desktop's monitors: at a monitor's edges or anywhere
// between.
POINT PointOnAMonitor(const Desktop& desktop, std::mt19937& rng);

// The desktop with one of its monitors other than the primary one gone (the
// desktop itself when it has one); see WithoutMonitor.
Desktop LessAMonitor(const Desktop& desktop, std::mt19937& rng, bool keepScreen);

// The window system's screen and monitors become the desktop's (as the
// desktop backend sets them); the windows hear of the change.
void UseDesktop(const Desktop& desktop);

// Over `rounds` desktops from the generator, each in use in its turn: the
// work area of every monitor and each of its four corners, at which
// something of `size` lies whole on that work area (`at`: its top-left
// point).  Stops at a failure of the test; afterwards the screen is
// 1280 x 1024 again, without monitors.
void AtEveryCorner(std::mt19937& rng, int rounds, SIZE size,
                   const std::function<void(const RECT& work, POINT at)>& check);

// Whether r lies whole on the work area (a failure names both).
::testing::AssertionResult WholeOn(const RECT& r, const RECT& work);

// The monitors of a seeded walk: a generated desktop of two monitors or more,
// in use from the start, of which a monitor goes and every one comes back as
// the walk goes on.  Each change is made at once and says what it was.
class ChangingDesktop {
 public:
  explicit ChangingDesktop(std::mt19937& rng);
  const Desktop& Full() const { return full_; }
  const Desktop& Now() const { return now_; }
  // While the program runs: a monitor goes (the screen keeps its size), or
  // every one comes back.
  std::string WhileRunning();
  // While the program is away: a monitor goes (the screen keeps its size or
  // shrinks to the monitors left), every one comes back, or nothing changes.
  std::string BetweenRestarts();

 private:
  std::mt19937& rng_;
  Desktop full_, now_;
};

// The layout for a virtual X server (each monitor a RandR monitor; the work
// areas are the window manager's).
ScreenLayout AsScreenLayout(const Desktop& desktop);

// The monitor of the desktop that holds a point, else -1.
int MonitorAt(const Desktop& desktop, POINT pt);

// Whether every pixel of r lies on some work area of the desktop (the top-
// left point of a rectangle without area).
bool OnTheWorkAreas(const RECT& r, const Desktop& desktop);

// What the user needs of a top-level window with a caption: its top edge
// over the whole width, frame and caption high, with the caption's buttons,
// on the work areas of the desktop's monitors.
::testing::AssertionResult CaptionWithinReach(HWND hWnd, const Desktop& desktop);

// What the user needs of a top-level window with a caption of any size, as
// its hit tests tell along the middle of its caption: every point of the
// caption's buttons (minimise, maximise, close) on the work areas of the
// desktop's monitors, and some point of the caption to drag it by.
::testing::AssertionResult CaptionButtonsWithinReach(HWND hWnd, const Desktop& desktop);

// What the user sees of a top-level window the user may size: the whole of
// it on the work areas, or a window no larger than the work area that holds
// its close button.
::testing::AssertionResult NoLargerThanItsWorkArea(HWND hWnd, const Desktop& desktop);

}  // namespace quilex::testing
