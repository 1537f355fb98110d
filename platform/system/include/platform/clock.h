// Clocks.  Every reading of time in the layer (Sleep, tick counts, the
// high-resolution counter, local and system time, the time-outs of waits)
// goes through one switchable clock.  Tests install a virtual clock: it stands
// still until the test advances it, and advancing it wakes the sleepers and
// the waits whose time-outs have passed.
#pragma once

#include <platform/types.h>

#include <cstdint>

void Sleep(DWORD dwMilliseconds);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// The wall-clock time as Unix milliseconds (for CTime and the C time
// functions of the layer).  A plain C symbol, so that modules below this one
// may call it when it is linked in.
extern "C" int64_t quilex_clock_unix_ms(void);

namespace quilex {

// Monotonic nanoseconds of the current clock.
int64_t MonotonicNs();
// Wall-clock Unix milliseconds of the current clock.
int64_t WallClockUnixMs();

// The virtual clock.  Installing it starts monotonic time at one minute and
// the wall clock at `wall_unix_ms` (default 2023-11-14 22:13:20 UTC).
constexpr int64_t kVirtualWallStart = 1700000000000;
void InstallVirtualClock(int64_t wall_unix_ms = kVirtualWallStart);
void UninstallVirtualClock();
bool VirtualClockInstalled();
// Moves the virtual clock forward and wakes what is due.
void AdvanceVirtualClock(int64_t ms);
void AdvanceVirtualClockNs(int64_t ns);
// Sets the virtual wall clock (monotonic time is not changed).
void SetVirtualWallClock(int64_t unix_ms);
// With auto-advance on, Sleep on the virtual clock moves the clock forward by
// its own duration instead of blocking (single-threaded code under test).
void SetVirtualClockAutoAdvance(bool on);
// The number of threads blocked on the virtual clock (in Sleep or in a wait
// with a time-out).
int VirtualClockSleepers();
// Waits, in real time, until at least `n` threads are blocked on the virtual
// clock.  false when that does not happen within `real_timeout_ms`.
bool WaitForVirtualClockSleepers(int n, int real_timeout_ms = 10000);

// Installs the virtual clock for a scope.
class VirtualClockScope {
 public:
  explicit VirtualClockScope(int64_t wall_unix_ms = kVirtualWallStart) { InstallVirtualClock(wall_unix_ms); }
  ~VirtualClockScope() { UninstallVirtualClock(); }
  VirtualClockScope(const VirtualClockScope&) = delete;
  VirtualClockScope& operator=(const VirtualClockScope&) = delete;
};

}  // namespace quilex
