/*
 * Serves tick counts, the performance counter, wall time and Sleep from one of two sources: the
 * kernel's clocks, or a virtual clock that moves only when told to. Virtual time is the nanosecond
 * count g_vns, and virtual wall time is an anchor plus what g_vns has gained since the anchor was
 * set. A virtual Sleep blocks on the condition shared through kernel.h until g_vns reaches its
 * target or the clock is swapped. Code that moves or swaps the clock therefore does so under
 * WaitMutex() and then wakes the waiters.
 */
#include <platform/clock.h>

#include <platform/datetime.h>

#include <sched.h>
#include <unistd.h>
#include <time.h>

#include <atomic>
#include <chrono>

#include "kernel.h"

namespace quilex {
namespace {

std::atomic<bool> g_virtual{false};
std::atomic<bool> g_auto_advance{false};
std::atomic<int64_t> g_vns{0};       // virtual monotonic nanoseconds
std::atomic<int64_t> g_vwall_ms{0};  // virtual wall clock at g_vwall_at_ns
std::atomic<int64_t> g_vwall_at_ns{0};
// Goes up with every install and uninstall, so a waiter that noted the old value can tell its
// clock was replaced.
std::atomic<uint64_t> g_generation{0};
int g_sleepers = 0;  // guarded by WaitMutex()

// Virtual time starts at 60 s, so GetTickCount gives 60000 right after an install.
constexpr int64_t kVirtualStartNs = 60LL * 1000 * 1000 * 1000;

int64_t RealMonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int64_t RealWallMs() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void ToSystemTime(int64_t unix_ms, bool local, SYSTEMTIME* st) {
  // Rounds down, also before 1970: -1 ms becomes second -1 plus 999 ms, where plain division would
  // leave -1 ms to wrap in a WORD.
  time_t secs = (time_t)(unix_ms >= 0 ? unix_ms / 1000 : (unix_ms - 999) / 1000);
  int ms = (int)(unix_ms - (int64_t)secs * 1000);
  tm t{};
  if (local) {
    localtime_r(&secs, &t);
  } else {
    gmtime_r(&secs, &t);
  }
  st->wYear = (WORD)(t.tm_year + 1900);
  st->wMonth = (WORD)(t.tm_mon + 1);
  st->wDayOfWeek = (WORD)t.tm_wday;
  st->wDay = (WORD)t.tm_mday;
  st->wHour = (WORD)t.tm_hour;
  st->wMinute = (WORD)t.tm_min;
  st->wSecond = (WORD)t.tm_sec;
  st->wMilliseconds = (WORD)ms;
}

// CTime and COleDateTime (platform/core) read the local time through this.
void CoreLocalTime(SYSTEMTIME* st, int64_t* unix_seconds) {
  int64_t ms = WallClockUnixMs();
  if (unix_seconds) *unix_seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  if (st) ToSystemTime(ms, true, st);
}

// Installed when this file is linked in, and again with every virtual clock.
const bool g_hooked = (SetLocalTimeHook(CoreLocalTime), true);

}  // namespace

namespace detail {

ClockState CurrentClock() { return ClockState{g_virtual.load(), g_generation.load()}; }

void AddSleeper(int delta) {
  // Called with WaitMutex() held.
  g_sleepers += delta;
  // WaitForVirtualClockSleepers waits on this same condition and must recheck the count.
  WaitCond().notify_all();
}

}  // namespace detail

int64_t MonotonicNs() { return g_virtual.load() ? g_vns.load() : RealMonotonicNs(); }

int64_t WallClockUnixMs() {
  if (!g_virtual.load()) return RealWallMs();
  // The remainder below a millisecond stays in g_vns, so many small advances add up without loss.
  return g_vwall_ms.load() + (g_vns.load() - g_vwall_at_ns.load()) / 1000000;
}

void InstallVirtualClock(int64_t wall_unix_ms) {
  {
    std::lock_guard<std::mutex> lk(detail::WaitMutex());
    g_vns = kVirtualStartNs;
    g_vwall_ms = wall_unix_ms;
    g_vwall_at_ns = kVirtualStartNs;
    g_auto_advance = false;
    g_virtual = true;
    // Ends the sleeps begun earlier: their targets mean nothing once g_vns is reset.
    ++g_generation;
  }
  SetLocalTimeHook(CoreLocalTime);
  detail::WakeWaiters();
}

void UninstallVirtualClock() {
  {
    std::lock_guard<std::mutex> lk(detail::WaitMutex());
    g_virtual = false;
    g_auto_advance = false;
    ++g_generation;
  }
  detail::WakeWaiters();
}

bool VirtualClockInstalled() { return g_virtual.load(); }

void AdvanceVirtualClockNs(int64_t ns) {
  // Refusing negative steps keeps virtual time from running backwards under waiters.
  if (ns <= 0) return;
  {
    std::lock_guard<std::mutex> lk(detail::WaitMutex());
    if (!g_virtual.load()) return;
    g_vns += ns;
  }
  detail::WakeWaiters();
}

void AdvanceVirtualClock(int64_t ms) { AdvanceVirtualClockNs(ms * 1000000); }

void SetVirtualWallClock(int64_t unix_ms) {
  std::lock_guard<std::mutex> lk(detail::WaitMutex());
  g_vwall_ms = unix_ms;
  // Moving the anchor to the present g_vns changes wall time alone; ticks and pending sleeps are
  // untouched.
  g_vwall_at_ns = g_vns.load();
}

void SetVirtualClockAutoAdvance(bool on) { g_auto_advance = on; }

int VirtualClockSleepers() {
  std::lock_guard<std::mutex> lk(detail::WaitMutex());
  return g_sleepers;
}

bool WaitForVirtualClockSleepers(int n, int real_timeout_ms) {
  std::unique_lock<std::mutex> lk(detail::WaitMutex());
  // The time-out runs in real time, so a stopped virtual clock cannot hold the caller; false means
  // fewer than n were asleep.
  return detail::WaitCond().wait_for(lk, std::chrono::milliseconds(real_timeout_ms), [n] { return g_sleepers >= n; });
}

}  // namespace quilex

using namespace quilex;

void Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (g_virtual.load()) {
    if (g_auto_advance.load() && dwMilliseconds != INFINITE) {
      // The sleep moves the clock for everyone instead of blocking.
      AdvanceVirtualClock(dwMilliseconds);
      return;
    }
    std::unique_lock<std::mutex> lk(detail::WaitMutex());
    uint64_t gen = g_generation.load();
    // The clock may have been uninstalled before the lock was taken; the sleep then falls through
    // to real time, with the lock released.
    if (g_virtual.load() && gen == g_generation.load()) {
      // At g_vns = 60 s, Sleep(250) aims for 60.25 s; INFINITE ends only when the clock is
      // swapped.
      int64_t target = dwMilliseconds == INFINITE ? INT64_MAX : g_vns.load() + (int64_t)dwMilliseconds * 1000000;
      detail::AddSleeper(+1);
      detail::WaitCond().wait(lk, [&] { return g_generation.load() != gen || g_vns.load() >= target; });
      detail::AddSleeper(-1);
      return;
    }
  }
  if (dwMilliseconds == INFINITE) {
    for (;;) ::sleep(1000000);
  }
  timespec ts{(time_t)(dwMilliseconds / 1000), (long)(dwMilliseconds % 1000) * 1000000};
  // A signal interrupts nanosleep, which leaves the remaining time in ts for the next round.
  while (nanosleep(&ts, &ts) != 0) {}
}

// The cast wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return (DWORD)(MonotonicNs() / 1000000); }
ULONGLONG GetTickCount64() { return (ULONGLONG)(MonotonicNs() / 1000000); }
DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  // Counts are 100 ns steps, matching the 10000000 per second reported by
  // QueryPerformanceFrequency.
  lpPerformanceCount->QuadPart = MonotonicNs() / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 10000000;
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) ToSystemTime(WallClockUnixMs(), true, lpSystemTime);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) ToSystemTime(WallClockUnixMs(), false, lpSystemTime);
}

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (!ft) return;
  // FILETIME counts 100 ns steps from 1601, hence the factor and the shift from the 1970 epoch.
  uint64_t v = (uint64_t)(WallClockUnixMs() * 10000 + 116444736000000000LL);
  ft->dwLowDateTime = (DWORD)v;
  ft->dwHighDateTime = (DWORD)(v >> 32);
}

extern "C" int64_t quilex_clock_unix_ms(void) { return WallClockUnixMs(); }
