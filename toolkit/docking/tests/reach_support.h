// What the tests of floating windows sized past their monitor share: the
// desktops they are sized across, and what the user must reach afterwards.
#pragma once

#include <platform/testing/monitors.h>

#include <gtest/gtest.h>

#include <vector>

namespace toolkit_tests {

// A floating window at `at` on desktop `both`, its border `hit` dragged to
// `to` across the other monitor, which then goes (`one`).
struct SizedPastItsMonitor {
  const char* name;
  quilex::testing::Desktop both, one;
  POINT at;
  int hit;
  POINT to;
};

inline std::vector<SizedPastItsMonitor> SizedPastItsMonitorCases() {
  using quilex::user::MonitorArea;
  // the primary monitor with its task bar at its top, a wider one above it
  const MonitorArea lower{{0, 900, 1280, 1924}, {0, 930, 1280, 1924}}, upper{{0, 0, 1600, 900}, {0, 0, 1600, 900}};
  // the primary monitor and a larger one on its right
  const MonitorArea left{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, right{{1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}};
  return {
      {"sized down across the monitor below",
       {{lower, upper}, {1600, 1924}},
       {{lower}, {1600, 1924}},
       {200, 100},
       HTBOTTOM,
       {350, 1800}},
      {"sized right across the monitor beside",
       {{left, right}, {3200, 1080}},
       {{left}, {3200, 1080}},
       {1400, 200},
       HTRIGHT,
       {3100, 300}},
  };
}

// The floating window `outer` is no larger than the work area of its
// caption's buttons, and the caption of `captioned` (the window that draws
// it) is within reach there.
inline testing::AssertionResult LandsWithinReach(HWND outer, HWND captioned, const quilex::testing::Desktop& d) {
  RECT r;
  ::GetWindowRect(outer, &r);
  const POINT buttons{r.right - 8, r.top + 8};
  for (const quilex::user::MonitorArea& m : d.monitors)
    if (::PtInRect(&m.work, buttons) && r.right - r.left <= m.work.right - m.work.left &&
        r.bottom - r.top <= m.work.bottom - m.work.top)
      return quilex::testing::CaptionButtonsWithinReach(captioned, d);
  return testing::AssertionFailure() << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                     << " is larger than the work area of its caption on "
                                     << quilex::testing::Describe(d);
}

}  // namespace toolkit_tests
