/*
 * Gives millisecond ticks from the kernel's cheaper coarse clock, or GetTickCount's while a
 * virtual clock is installed.
 */
#include <platform/clock.h>
#include <platform/coarse_clock.h>

#include <time.h>

namespace quilex {

DWORD CoarseTickCount() {
  if (VirtualClockInstalled()) return ::GetTickCount();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return (DWORD)((int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace quilex
