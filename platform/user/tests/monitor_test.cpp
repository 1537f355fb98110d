// Monitors and their work areas.
#include <platform/user.h>

#include <gtest/gtest.h>

namespace {

TEST(Monitors, WindowsAndPointsFindTheirMonitor) {
  // primary 1920x1080 with a task bar at the bottom; a second one on its right
  quilex::user::SetMonitors(
      {{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}}, {RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}}});
  HMONITOR first = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
  HMONITOR second = MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfo(first, &mi));
  EXPECT_EQ(mi.rcWork.bottom, 1040);
  EXPECT_TRUE(mi.dwFlags & MONITORINFOF_PRIMARY);
  ASSERT_TRUE(GetMonitorInfo(second, &mi));
  EXPECT_EQ(mi.rcMonitor.left, 1920);
  EXPECT_FALSE(mi.dwFlags & MONITORINFOF_PRIMARY);

  RECT mostlyRight{1800, 100, 2400, 400};  // more of it on the second monitor
  EXPECT_EQ(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL), second);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 500}, MONITOR_DEFAULTTONEAREST), second);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 500}, MONITOR_DEFAULTTOPRIMARY), first);
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, 1040);
}

}  // namespace
