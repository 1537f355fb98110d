#include <platform/clock.h>
#include <platform/mapping.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/debug.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

using quilex::testing::kFaultExit;
using quilex::testing::RunInChild;
using quilex::testing::SessionTest;
using quilex::testing::StartChild;
using quilex::testing::WaitChild;

class Named : public SessionTest {};

// Reads one byte from a pipe a child writes to; false when none comes (the
// bound only ends a hang).
bool ReadByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c;
  return poll(&p, 1, 60000) == 1 && read(fd, &c, 1) == 1;
}

// Two waiters in other processes and two signals, the second only after one
// waiter has taken the first: each signal wakes exactly one waiter, so both
// end and nothing is left set.  Had a signal woken both, the second would
// stay set.
TEST_F(Named, AutoResetEventWakesExactlyOneWaiterAcrossProcesses) {
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, "QuilexServerEvent");
  ASSERT_NE(ev, nullptr);
  int ready[2], woke[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(woke), 0);
  auto waiter = [&]() -> int {
    HANDLE h = OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent");
    if (!h) return 10;
    (void)!write(ready[1], "r", 1);
    const DWORD rc = WaitForSingleObject(h, INFINITE);  // WaitChild ends a hang
    (void)!write(woke[1], "w", 1);
    return rc == WAIT_OBJECT_0 ? 0 : 12;
  };
  pid_t a = StartChild(waiter);
  pid_t b = StartChild(waiter);
  ASSERT_TRUE(ReadByte(ready[0]));
  ASSERT_TRUE(ReadByte(ready[0]));
  ASSERT_TRUE(SetEvent(ev));
  EXPECT_TRUE(ReadByte(woke[0])) << "no waiter woke";
  ASSERT_TRUE(SetEvent(ev));
  auto sa = WaitChild(a), sb = WaitChild(b);
  EXPECT_TRUE(sa.ok()) << ::testing::PrintToString(sa);
  EXPECT_TRUE(sb.ok()) << ::testing::PrintToString(sb);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT) << "a signal woke both waiters";
  for (int fd : {ready[0], ready[1], woke[0], woke[1]}) close(fd);
  CloseHandle(ev);
}

// A wait on a shared event times out after its full time on the layer's
// clock (the virtual clock here: the machine's speed plays no part).
TEST_F(Named, AWaitOnASharedEventTimesOutAfterItsFullTime) {
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, "QuilexServerEvent");
  ASSERT_NE(ev, nullptr);
  quilex::VirtualClockScope clock;
  std::atomic<DWORD> rc{0xFFFF};
  std::thread waiter([&] {
    HANDLE h = OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent");
    rc = WaitForSingleObject(h, 400);
    CloseHandle(h);
  });
  ASSERT_TRUE(quilex::WaitForVirtualClockSleepers(1, 60000));
  quilex::AdvanceVirtualClock(399);
  EXPECT_EQ(quilex::VirtualClockSleepers(), 1);
  EXPECT_EQ(rc.load(), 0xFFFFu) << "ended before its time";
  quilex::AdvanceVirtualClock(1);
  waiter.join();
  EXPECT_EQ(rc.load(), (DWORD)WAIT_TIMEOUT);
  CloseHandle(ev);
}

TEST_F(Named, EventsAreFoundByNameWithinTheSessionOnly) {
  SetLastError(0);
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, "Manual");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE again = CreateEvent(nullptr, FALSE, FALSE, "Manual");  // opens the same, keeps manual reset
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // A manual-reset event set in another process releases every waiter.
  EXPECT_TRUE(RunInChild([] {
                HANDLE h = OpenEvent(EVENT_MODIFY_STATE, FALSE, "Manual");
                return h && SetEvent(h) ? 0 : 1;
              }).ok());
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
  ResetEvent(again);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  // Another session does not see it.
  std::string other = temp_dir() + "/other-session";
  setenv("QUILEX_SESSION", other.c_str(), 1);
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "Manual"), nullptr);
  setenv("QUILEX_SESSION", session_dir().c_str(), 1);
  CloseHandle(manual);
  CloseHandle(again);
  // The last handle gone, the name is gone.
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "Manual"), nullptr);
}

// A full /dev/shm refuses a new named event or mapping with ERROR_DISK_FULL
// and a debug line naming it: its room is taken before it is written, so
// nothing faults and nothing is left.  (As root, on a full /dev/shm of the
// test's own.)
TEST_F(Named, AFullSharedMemoryFolderRefusesNewObjectsWithoutAFault) {
  bool passed = false;
  const bool ran = quilex::testing::RunOnFullTmpfs(
      quilex::SharedMemoryFolder(), [](const std::string&) {},
      [](const std::string& shm) {
        quilex::testing::ExitOnFault();
        struct Case {
          const char* what;
          std::function<HANDLE()> make;
        };
        const Case cases[] = {
            {"an event", [] { return CreateEvent(nullptr, FALSE, FALSE, "QuilexServerEvent"); }},
            {"a mapping of a page",
             [] { return CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Quilex.MMF"); }},
            {"a mapping of 16 MB",
             [] { return CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16 << 20, "Big"); }},
        };
        bool ok = true;
        for (const Case& c : cases) {
          quilex::ClearDebugOutput();
          SetLastError(0);
          const HANDLE h = c.make();
          const DWORD err = GetLastError();
          bool told = false;
          for (const std::string& line : quilex::DebugOutput())
            told = told || line.find("no room in " + shm) != std::string::npos;
          if (h || err != ERROR_DISK_FULL || !told) {
            std::fprintf(stderr, "%s: handle %p, error %u, told %d\n", c.what, h, (unsigned)err, told);
            ok = false;
          }
        }
        // nothing of the session's is left there
        return ok && std::system(("ls " + shm + " | grep -q '^quilex\\.'").c_str()) != 0;
      },
      &passed);
  if (!ran) GTEST_SKIP() << "a full /dev/shm of the test's own needs root";
  EXPECT_TRUE(passed);
}

// An object of another user under the session's name (made in /dev/shm,
// which every user writes in) is never taken for the session's own.
TEST_F(Named, AnObjectOfAnotherUserUnderTheSessionsNameIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give an object to another user";
  HANDLE mine = CreateEvent(nullptr, FALSE, FALSE, "Planted");
  ASSERT_NE(mine, nullptr);
  const std::string name = std::string(quilex::SharedMemoryFolder()) + "/quilex." + quilex::SessionTag() + ".e.Planted";
  ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0) << name;
  SetLastError(0);
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, "Planted"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateEvent(nullptr, FALSE, FALSE, "Planted"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  CloseHandle(mine);
}

TEST_F(Named, ReadOnlyViewInAnotherProcessCannotBeWritten) {
  constexpr DWORD kSize = 3 * 4096 + 100;
  HANDLE m = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, "Quilex.MMF");
  ASSERT_NE(m, nullptr);
  auto* p = (char*)MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(quilex::ViewSize(p), kSize);
  strcpy(p + kSize - 6, "tail");

  // A reader sees the data and the whole size; a write through its view faults.
  auto reader = [](bool try_write) {
    return [try_write]() -> int {
      quilex::testing::ExitOnFault();
      HANDLE h = OpenFileMapping(FILE_MAP_READ, FALSE, "Quilex.MMF");
      if (!h) return 10;
      if (MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0) != nullptr || GetLastError() != ERROR_ACCESS_DENIED) return 11;
      auto* v = (volatile char*)MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0);
      if (!v || quilex::ViewSize((void*)v) != kSize) return 12;
      if (strcmp((const char*)v + kSize - 6, "tail") != 0) return 13;
      if (try_write) v[0] = 'x';
      return 0;
    };
  };
  EXPECT_TRUE(RunInChild(reader(false)).ok());
  auto st = RunInChild(reader(true));
  EXPECT_EQ(st.exit_code, kFaultExit);
  EXPECT_NE(p[0], 'x');

  // A writer in another process writes through.
  EXPECT_TRUE(RunInChild([] {
                HANDLE h = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, "Quilex.MMF");
                auto* v = h ? (char*)MapViewOfFile(h, FILE_MAP_WRITE, 0, 4096, 4096) : nullptr;
                if (!v) return 1;
                v[0] = 'w';
                return UnmapViewOfFile(v) && CloseHandle(h) ? 0 : 2;
              }).ok());
  EXPECT_EQ(p[4096], 'w');

  // Bad offsets and sizes are refused.
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 100, 0), nullptr);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, kSize + 1), nullptr);
  EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "Zero"), nullptr);

  // The view keeps the mapping after its handle is closed; then it is gone.
  CloseHandle(m);
  HANDLE still = OpenFileMapping(FILE_MAP_READ, FALSE, "Quilex.MMF");
  EXPECT_NE(still, nullptr);
  CloseHandle(still);
  EXPECT_TRUE(UnmapViewOfFile(p));
  EXPECT_FALSE(UnmapViewOfFile(p));
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "Quilex.MMF"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(Named, ObjectsOfAnEndedProcessGoAwayLikeClosedHandles) {
  EXPECT_TRUE(RunInChild([] {
                HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "Left");
                _exit(h ? 0 : 1);  // ends without closing
                return 0;
              }).ok());
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "Left"), nullptr);
  // A name taken again starts afresh, with the new size.
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, "Left");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  EXPECT_EQ(quilex::FileMappingSize(h), 8192u);
  // The session's cleanup removes the names of objects still held.
  quilex::RemoveSessionObjects(session_dir());
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "Left"), nullptr);
  CloseHandle(h);
}

}  // namespace
