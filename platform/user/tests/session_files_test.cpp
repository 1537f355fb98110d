// The session's window table on a shared machine: never written through a
// link, never in a folder another user made, and never faulting on a full
// file system; the program is told why it cannot have windows instead.
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>
#include <platform/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using quilex::testing::RunInChild;

class SessionFiles : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "SessionFiles";
    RegisterClass(&wc);
  }
};

HWND MakeWindow() {
  return CreateWindowEx(0, "SessionFiles", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

std::string Contents(const std::string& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

const std::string kNote = "a note of the user's own\n";

// A window table that is a link (to a file of the user's) is not opened: the
// linked file stays as it was, and the program is told why it has no window.
TEST_F(SessionFiles, TheWindowTableIsNeverWrittenThroughALink) {
  const std::string note = temp_dir() + "/note.txt";
  std::ofstream(note) << kNote;
  const std::string table = session_dir() + "/windows.tbl";
  ASSERT_EQ(symlink(note.c_str(), table.c_str()), 0);
  const quilex::testing::ChildStatus s = RunInChild([&] {
    const std::string why = quilex::user::OpenSessionWindows();
    const bool told = why == "The window table " + table + " cannot be opened: it is not a file of this user.";
    return told && MakeWindow() == nullptr ? 0 : 1;
  });
  EXPECT_TRUE(s.ok()) << ::testing::PrintToString(s);
  EXPECT_EQ(Contents(note), kNote);
}

// Without QUILEX_SESSION and XDG_RUNTIME_DIR, /tmp/quilex-<uid> made first
// by another user, with the window table a link to a file of the user's:
// the program's windows go to a folder of the user's own, and the file stays
// as it was.  (As root, in a /tmp of the test's own.)
TEST_F(SessionFiles, AFolderAnotherUserMadeFirstIsNeverUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder that is another user's";
  const quilex::testing::ChildStatus s = RunInChild([] {
    if (!quilex::testing::OwnMountNamespace() || mount("tmpfs", "/tmp", "tmpfs", 0, "size=8m") != 0) return 2;
    unsetenv("QUILEX_SESSION");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string taken = "/tmp/quilex-" + std::to_string((unsigned long)geteuid()), note = "/tmp/note.txt";
    std::ofstream(note) << kNote;
    if (mkdir(taken.c_str(), 0755) != 0 || symlink(note.c_str(), (taken + "/windows.tbl").c_str()) != 0 ||
        lchown((taken + "/windows.tbl").c_str(), 65534, 65534) != 0 || chown(taken.c_str(), 65534, 65534) != 0)
      return 3;
    HWND w = MakeWindow();
    struct stat st {};
    const bool own = lstat((taken + ".1/windows.tbl").c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const bool kept = Contents(note) == kNote;
    if (w) DestroyWindow(w);
    return w && own && kept ? 0 : 4;
  });
  EXPECT_TRUE(s.ok()) << ::testing::PrintToString(s);
}

// A full session folder: the window table's room is taken before it is
// written, so the program is told that there is no room instead of dying of
// a fault at its first window.  (As root, on a full tmpfs of the test's own.)
TEST_F(SessionFiles, AFullSessionFolderIsToldNotAFault) {
  bool passed = false;
  const bool ran = quilex::testing::RunOnFullTmpfs(
      session_dir(), [](const std::string& dir) { chmod(dir.c_str(), 0700); },  // a runtime folder's mode
      [](const std::string& dir) {
        quilex::testing::ExitOnFault();
        const std::string why = quilex::user::OpenSessionWindows();
        const bool told = why == "The window table " + dir +
                                     "/windows.tbl (1536 KB) cannot be made: there is no room "
                                     "for it in " +
                                     dir + ".";
        if (!told) std::fprintf(stderr, "told: %s\n", why.c_str());
        return told && MakeWindow() == nullptr;
      },
      &passed);
  if (!ran) GTEST_SKIP() << "a full session folder of the test's own needs root";
  EXPECT_TRUE(passed);
}

// Makes the calling process's file systems reserve room as file systems
// without a call for it do (the C library then writes into the file), and
// refuses every such write, so that a write into the table shows.
bool ReserveRoomByWritesThatFail() {
#if defined(__x86_64__)
  constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fallocate, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{(unsigned short)(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A window table that has all its room already is opened as it is: where the
// file system reserves room by writing zeros into the file, reserving it
// again would race with the windows other processes write into it.
TEST_F(SessionFiles, AWholeTableIsOpenedWithoutWritingIntoIt) {
  HWND first = MakeWindow();
  ASSERT_NE(first, nullptr);
  const quilex::testing::ChildStatus s = RunInChild([&] {
    if (!ReserveRoomByWritesThatFail()) return 2;
    const std::string why = quilex::user::OpenSessionWindows();
    if (!why.empty()) std::fprintf(stderr, "told: %s\n", why.c_str());
    const bool ok = why.empty() && IsWindow(first);  // the table is read as it is
    return ok ? 0 : 1;
  });
  DestroyWindow(first);
  if (s.exited && s.exit_code == 2) GTEST_SKIP() << "no system call filter can be set here";
  EXPECT_TRUE(s.ok()) << ::testing::PrintToString(s);
}

// The table's file: its slots (after the header), how many are taken.
size_t TakenSlots(const std::string& table) {
  constexpr size_t kHeader = 64, kSlot = 24;
  const std::string bytes = Contents(table);
  size_t taken = 0;
  for (size_t at = kHeader; at + kSlot <= bytes.size(); at += kSlot) {
    if (bytes.compare(at, kSlot, std::string(kSlot, '\0')) != 0) ++taken;
  }
  return taken;
}

// Whatever the session folder held as the table, the table starts empty: a
// window made then is the only slot taken.  A table made just now is written
// only where it is used, not page by page (every program's start, and every
// test, makes one).
TEST_F(SessionFiles, ATableStartsEmptyAndANewOneIsWrittenOnlyWhereUsed) {
  constexpr size_t kTableBytes = 64 + 24 * 65536;
  struct Case {
    const char* what;
    size_t bytes;  // the file there before, of bytes 0xA5 (none when 0)
  };
  const Case cases[] = {
      {"no table yet", 0}, {"a whole file that is not a table", kTableBytes}, {"a part of one", kTableBytes / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string table = session_dir() + "/windows.tbl";
    unlink(table.c_str());
    if (c.bytes) std::ofstream(table, std::ios::binary) << std::string(c.bytes, '\xA5');
    const quilex::testing::ChildStatus s = RunInChild([&] {
      rusage before{}, after{};
      getrusage(RUSAGE_THREAD, &before);
      const std::string why = quilex::user::OpenSessionWindows();
      getrusage(RUSAGE_THREAD, &after);
      if (!why.empty()) std::fprintf(stderr, "told: %s\n", why.c_str());
      // (a page is faulted in when it is first touched: a new table's pages
      // are a few hundred, its use touches its header; a forked child's own
      // first writes fault some dozens more)
      const long touched = after.ru_minflt - before.ru_minflt, pages = (long)(kTableBytes / 4096);
      if (c.bytes == 0 && touched >= pages / 2) {
        std::fprintf(stderr, "opening a new table touched %ld pages of its %ld\n", touched, pages);
        return 1;
      }
      WNDCLASS wc{};  // (a child starts with no classes where its parent made windows)
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "SessionFiles";
      RegisterClass(&wc);
      HWND w = MakeWindow();
      const size_t taken = TakenSlots(table);
      if (taken != 1) std::fprintf(stderr, "slots taken with one window: %zu\n", taken);
      return why.empty() && w && taken == 1 ? 0 : 1;
    });
    EXPECT_TRUE(s.ok()) << ::testing::PrintToString(s);
  }
}

}  // namespace
