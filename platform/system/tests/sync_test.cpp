/*
 * Runs real threads against the Win32-style thread, event, wait and critical section calls, then
 * checks the virtual and coarse clocks. Results come back as thread exit codes and through locals
 * captured by reference, so a test waits for its threads before it reads them. Waits with INFINITE
 * stand where an end must come, and waits of 0 where the present state is looked at. The sleeper
 * tests first wait until the other thread counts as a sleeper and only then move the clock.
 */
#include <platform/coarse_clock.h>
#include <platform/datetime.h>
#include <platform/syncobjects.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <vector>

namespace {

using quilex::AdvanceVirtualClock;
using quilex::StartThread;
using quilex::VirtualClockScope;
using quilex::VirtualClockSleepers;
using quilex::WaitForVirtualClockSleepers;

TEST(Threads, RunReportAndEnd) {
  std::atomic<DWORD> seen_id{0};
  DWORD id = 0;
  HANDLE t = StartThread(
      [&]() -> DWORD {
        seen_id = GetCurrentThreadId();
        return 42;
      },
      THREAD_PRIORITY_BELOW_NORMAL, false, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(seen_id.load(), id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_TRUE(CloseHandle(t));
  // The first close ended the handle, so a second close and a wait on it must both fail.
  // GetLastError is read before the next call can replace it.
  EXPECT_FALSE(CloseHandle(t));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);

  // A suspended thread does nothing until it is resumed; ExitThread unwinds.
  std::atomic<bool> ran{false};
  // The destructor sets the flag, so the flag shows that ExitThread destroyed the locals of the
  // thread's function on its way out.
  struct Flag {
    std::atomic<bool>* f;
    ~Flag() { *f = true; }
  };
  std::atomic<bool> unwound{false};
  HANDLE s = StartThread(
      [&]() -> DWORD {
        Flag f{&unwound};
        ran = true;
        ExitThread(7);
      },
      THREAD_PRIORITY_TIME_CRITICAL, true);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(GetExitCodeThread(s, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_FALSE(ran.load());
  // ResumeThread returns the suspend count from before the call: 1 means that this call set the
  // thread going.
  EXPECT_EQ(ResumeThread(s), 1u);
  EXPECT_EQ(WaitForSingleObject(s, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(s, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(unwound.load());
  CloseHandle(s);
}

TEST(Events, AutoResetReleasesOneWaiterPerSignalManualReleasesAll) {
  for (BOOL manual : {FALSE, TRUE}) {
    HANDLE ev = CreateEvent(nullptr, manual, FALSE, nullptr);
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 3; ++i) {
      threads.push_back(StartThread([&]() -> DWORD {
        if (WaitForSingleObject(ev, INFINITE) != WAIT_OBJECT_0) return 1;
        ++woken;
        return 0;
      }));
    }
    // The threads may not be waiting yet. The event stays set until a wait takes it, so the signal
    // is not lost.
    SetEvent(ev);
    if (manual) {
      EXPECT_EQ(WaitForMultipleObjects(3, threads.data(), TRUE, INFINITE), WAIT_OBJECT_0);
      EXPECT_EQ(woken.load(), 3);
      EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);  // stays set
    } else {
      // WAIT_OBJECT_0 is 0, so the result is itself the index of the ended thread, and a value
      // below 3 rules out a failure.
      DWORD first = WaitForMultipleObjects(3, threads.data(), FALSE, INFINITE);
      ASSERT_LT(first, 3u);
      EXPECT_EQ(woken.load(), 1);
      EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);  // the signal was taken
      // Each further signal releases exactly one more waiter.
      std::vector<HANDLE> rest = threads;
      // An ended thread's handle stays signalled and would satisfy the next wait at once, so it
      // leaves the list. The copy keeps `threads` whole for the closing loop.
      rest.erase(rest.begin() + first);
      for (int left = 2; left > 0; --left) {
        SetEvent(ev);
        DWORD i = WaitForMultipleObjects((DWORD)rest.size(), rest.data(), FALSE, INFINITE);
        ASSERT_LT(i, rest.size());
        rest.erase(rest.begin() + i);
        // With left = 2 the second waiter has gone, 4 - 2 = 2; with left = 1 the third, 4 - 1 = 3.
        EXPECT_EQ(woken.load(), 4 - left);
      }
    }
    for (HANDLE t : threads) {
      EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
      CloseHandle(t);
    }
    CloseHandle(ev);
    CloseHandle(go);
  }
}

TEST(Events, WaitForMultipleObjectsAnyAndAll) {
  HANDLE a = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE b = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);  // the lowest index wins
  // The wait before took the auto-reset signal of a, so it is set again; b is manual-reset and
  // still set.
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);  // taken by the wait for all
  HANDLE bad[] = {a, (HANDLE)0x1234};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  CloseHandle(a);
  CloseHandle(b);
}

TEST(CriticalSections, AreRecursiveAndExclusive) {
  CCriticalSection cs;
  cs.Lock();
  cs.Lock();  // the same thread again
  // The try must come from another thread, since the owner would simply enter once more.
  HANDLE t = StartThread([&]() -> DWORD { return TryEnterCriticalSection(cs) ? 1 : 0; });
  WaitForSingleObject(t, INFINITE);
  DWORD code = 9;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(t);
  // Two locks need two unlocks before another thread can enter.
  cs.Unlock();
  cs.Unlock();
  t = StartThread([&]() -> DWORD {
    if (!TryEnterCriticalSection(cs)) return 0;
    LeaveCriticalSection(cs);
    return 1;
  });
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 1u);
  CloseHandle(t);
}

TEST(VirtualClock, DrivesSleepTicksAndTimeOuts) {
  // GetLocalTime depends on the time zone; the hour expected below, 22, is the UTC one.
  setenv("TZ", "UTC", 1);
  tzset();
  VirtualClockScope clock;
  SYSTEMTIME st;
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 2023);
  EXPECT_EQ(st.wMonth, 11);
  EXPECT_EQ(st.wDay, 14);
  EXPECT_EQ(st.wHour, 22);
  EXPECT_EQ(st.wMinute, 13);
  EXPECT_EQ(st.wSecond, 20);
  DWORD t0 = GetTickCount();
  LARGE_INTEGER q0, q1, f;
  QueryPerformanceCounter(&q0);
  QueryPerformanceFrequency(&f);

  HANDLE sleeper = StartThread([]() -> DWORD {
    Sleep(100);
    return 0;
  });
  // The sleep must have begun before the clock moves. Were it to begin after the step of 99, it
  // would end at 199, and the step of 1 would not wake it.
  ASSERT_TRUE(WaitForVirtualClockSleepers(1, 60000));
  AdvanceVirtualClock(99);
  EXPECT_EQ(VirtualClockSleepers(), 1);
  EXPECT_EQ(WaitForSingleObject(sleeper, 0), WAIT_TIMEOUT);
  AdvanceVirtualClock(1);
  EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
  CloseHandle(sleeper);

  // A wait's time-out runs on the same clock.
  CEvent never;
  // The thread's exit code is the result of its own wait, which is how the time-out is seen from
  // here.
  HANDLE waiter = StartThread([&]() -> DWORD { return WaitForSingleObject(never, 2000); });
  ASSERT_TRUE(WaitForVirtualClockSleepers(1, 60000));
  AdvanceVirtualClock(1999);
  EXPECT_EQ(WaitForSingleObject(waiter, 0), WAIT_TIMEOUT);
  AdvanceVirtualClock(1);
  EXPECT_EQ(WaitForSingleObject(waiter, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(waiter, &code);
  EXPECT_EQ(code, WAIT_TIMEOUT);
  CloseHandle(waiter);

  // The steps so far add up: 99 + 1 + 1999 + 1 = 2100 ms. The performance counter and the wall
  // clock must have moved by the same amount, from second 20 to 22.100.
  EXPECT_EQ(GetTickCount() - t0, 2100u);
  QueryPerformanceCounter(&q1);
  EXPECT_EQ((q1.QuadPart - q0.QuadPart) * 1000 / f.QuadPart, 2100);
  GetSystemTime(&st);
  EXPECT_EQ(st.wSecond, 22);
  EXPECT_EQ(st.wMilliseconds, 100);
  EXPECT_EQ(quilex_clock_unix_ms(), quilex::kVirtualWallStart + 2100);
  CTime now = CTime::GetCurrentTime();
  EXPECT_EQ(now.GetTime(), quilex::kVirtualWallStart / 1000 + 2);
  EXPECT_EQ(now.GetMinute(), 13);

  // Single-threaded code: Sleep moves the clock itself.
  quilex::SetVirtualClockAutoAdvance(true);
  // No other thread is there to move the clock, so without auto-advance this sleep would not end.
  // 2100 + 500 gives 2600.
  Sleep(500);
  EXPECT_EQ(GetTickCount() - t0, 2600u);
}

// The coarse tick runs on GetTickCount's timeline, never ahead of it and at
// most a scheduler tick behind; on the virtual clock it is the same tick.
// Each coarse reading lies between two precise ones, so a thread descheduled
// between the readings cannot make the tick look late.
TEST(VirtualClock, CoarseTickFollowsTheTickCount) {
  for (int i = 0; i < 1000; ++i) {
    // Declarators are initialised from left to right, which keeps the three readings in order.
    const DWORD before = GetTickCount(), coarse = quilex::CoarseTickCount(), after = GetTickCount();
    // The signed difference stays right when the tick wraps: coarse 0xFFFFFFFE and after 3 give
    // -5, not a huge number.
    ASSERT_LE(int32_t(coarse - after), 0) << "ahead: coarse " << coarse << " precise " << after;
    ASSERT_LE(int32_t(before - coarse), 50) << "behind: coarse " << coarse << " precise " << before;
  }
  VirtualClockScope clock;
  DWORD t0 = quilex::CoarseTickCount();
  EXPECT_EQ(t0, GetTickCount());
  AdvanceVirtualClock(750);
  EXPECT_EQ(quilex::CoarseTickCount() - t0, 750u);
}

}  // namespace
