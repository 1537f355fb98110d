// The session's window table on a shared machine: never written through a
// link, never in a folder another user made, and never faulting on a full
// file system; the program is told why it cannot have windows instead.
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>
#include <platform/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
