#include <platform/mapping.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/testing/session.h>

#include <string.h>
#include <unistd.h>

namespace {

using quilex::testing::kFaultExit;
using quilex::testing::RunInChild;
using quilex::testing::SessionTest;
using quilex::testing::StartChild;
using quilex::testing::WaitChild;

class Named : public SessionTest {};

int64_t RealMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

TEST_F(Named, AutoResetEventWakesExactlyOneWaiterAcrossProcesses) {
  HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, "QuilexServerEvent");
  ASSERT_NE(ev, nullptr);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  constexpr DWORD kTimeout = 400;
  auto waiter = [&]() -> int {
    HANDLE h = OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent");
    if (!h) return 10;
    (void)!write(ready[1], "r", 1);
    int64_t start = RealMs();
    DWORD rc = WaitForSingleObject(h, kTimeout);
    int64_t took = RealMs() - start;
    if (rc == WAIT_OBJECT_0) return 0;
    if (rc == WAIT_TIMEOUT) return took >= kTimeout && took < kTimeout + 20000 ? 1 : 11;
    return 12;
  };
  pid_t a = StartChild(waiter);
  pid_t b = StartChild(waiter);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_TRUE(SetEvent(ev));
  auto sa = WaitChild(a), sb = WaitChild(b);
  ASSERT_TRUE(sa.exited && sb.exited);
  // One waiter took the signal, the other timed out after its full time.
  EXPECT_EQ(sa.exit_code + sb.exit_code, 1) << sa.exit_code << " " << sb.exit_code;
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  close(ready[0]);
  close(ready[1]);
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
