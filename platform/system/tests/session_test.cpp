#include <platform/debug.h>
#include <platform/session.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

using quilex::testing::RunInChild;
using quilex::testing::SessionTest;

TEST(SessionDirs, DefaultsFollowTheEnvironment) {
  struct Case {
    const char* session;
    const char* runtime;
    const char* home;
    const char* config;
    const char* user_home;
    std::string want_session, want_home;
  };
  std::string uid = std::to_string((unsigned long)getuid());
  const Case cases[] = {
      {"/s", "/run/u", "/h", "/cfg", "/home/u", "/s", "/h"},
      {nullptr, "/run/u", nullptr, "/cfg", "/home/u", "/run/u/quilex", "/cfg/quilex"},
      {"", "", "", "", "/home/u", "/tmp/quilex-" + uid, "/home/u/.config/quilex"},
  };
  auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
  for (const Case& c : cases) {
    set("QUILEX_SESSION", c.session);
    set("XDG_RUNTIME_DIR", c.runtime);
    set("QUILEX_HOME", c.home);
    set("XDG_CONFIG_HOME", c.config);
    set("HOME", c.user_home);
    EXPECT_EQ(quilex::SessionDir(), c.want_session);
    EXPECT_EQ(quilex::HomeDir(), c.want_home);
  }
}

class SessionFixture : public SessionTest {};

TEST_F(SessionFixture, GivesEachTestItsOwnFolders) {
  EXPECT_EQ(quilex::SessionDir(), session_dir());
  EXPECT_EQ(quilex::HomeDir(), home_dir());
  struct stat st;
  EXPECT_EQ(stat(session_dir().c_str(), &st), 0);
  EXPECT_NE(session_dir(), home_dir());
  // Child processes see the same session.
  std::string dir = session_dir();
  EXPECT_TRUE(RunInChild([&] { return quilex::SessionDir() == dir ? 0 : 1; }).ok());
}

// The session folder is used only when it is a folder of the user's alone;
// else the user is told which folder was refused and why, and nothing is
// made in it.  A missing one is made for the user alone.
TEST_F(SessionFixture, TheSessionFolderIsUsedOnlyWhenItIsTheUsersOwn) {
  const std::string own = temp_dir() + "/own";
  ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string why;  // "" when it is used
  };
  std::string other;
  if (const passwd* pw = getpwuid(65534)) other = pw->pw_name;
  const Case cases[] = {
      {"a missing folder", [](const std::string&) {}, ""},
      {"a folder of the user's", [](const std::string& d) { mkdir(d.c_str(), 0755); }, ""},
      {"a link to a folder of the user's", [&](const std::string& d) { (void)!symlink(own.c_str(), d.c_str()); },
       "it is a link (to " + own + ")"},
      {"a file", [](const std::string& d) { close(open(d.c_str(), O_WRONLY | O_CREAT, 0600)); }, "it is not a folder"},
      {"a folder others may write in",
       [](const std::string& d) {
         mkdir(d.c_str(), 0700);
         chmod(d.c_str(), 0777);
       },
       "other users may write in it"},
      {"another user's folder",
       [](const std::string& d) {
         mkdir(d.c_str(), 0755);
         (void)!chown(d.c_str(), 65534, 65534);
       },
       "it belongs to another user (" + (other.empty() ? std::string("uid 65534") : other) + ")"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = temp_dir() + "/case" + std::to_string(n++) + "/session";
    ASSERT_TRUE(quilex::MakeDirs(dir.substr(0, dir.rfind('/'))));
    c.make(dir);
    struct stat st {};
    if (std::string(c.what) == "another user's folder" && (lstat(dir.c_str(), &st) != 0 || st.st_uid != 65534)) {
      std::printf("[  NOTE    ] %s: left out, only root can give a folder to another user\n", c.what);
      continue;
    }
    setenv("QUILEX_SESSION", dir.c_str(), 1);
    const std::string refusal = quilex::SessionDirRefusal();
    if (c.why.empty()) {
      EXPECT_EQ(refusal, "") << c.what;
      ASSERT_EQ(lstat(dir.c_str(), &st), 0) << c.what;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
      if (std::string(c.what) == "a missing folder")
        EXPECT_EQ(st.st_mode & 077, 0u) << c.what << ": a folder made for the session is the user's alone";
    } else {
      EXPECT_EQ(refusal, "The session folder " + dir + " cannot be used: " + c.why + ".") << c.what;
    }
  }
  EXPECT_EQ(std::system(("test -z \"$(ls -A " + own + ")\"").c_str()), 0) << "something was made through the link";
  setenv("QUILEX_SESSION", session_dir().c_str(), 1);
}

// A session folder of the user's own inside a folder where another user may
// put something else in its place (after it was looked at, a link to
// anywhere) is refused as well, naming that folder, and nothing is made.
// Sticky folders (as /tmp) keep each name to its owner.
TEST_F(SessionFixture, TheSessionFolderIsRefusedWhereAnotherUserCouldReplaceIt) {
  std::string other;
  if (const passwd* pw = getpwuid(65534)) other = pw->pw_name;
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> make;  // makes the case's folders in `top`, gives the session's
    std::string why;                                      // with "@" for `top`; "" when it is used
  };
  const Case cases[] = {
      {"a folder others may write in",
       [](const std::string& top) {
         chmod(top.c_str(), 0777);
         return top + "/session";
       },
       "other users may write in the folder it lies in, @"},
      {"a sticky folder others may write in",
       [](const std::string& top) {
         chmod(top.c_str(), 01777);
         return top + "/session";
       },
       ""},
      {"a folder of the user's in one others may write in",
       [](const std::string& top) {
         mkdir((top + "/mine").c_str(), 0700);
         chmod(top.c_str(), 0777);
         return top + "/mine/session";
       },
       "other users may write in the folder it lies in, @"},
      {"a link of the user's to a folder others may write in",
       [](const std::string& top) {
         mkdir((top + "/open").c_str(), 0777);
         chmod((top + "/open").c_str(), 0777);
         (void)!symlink((top + "/open").c_str(), (top + "/link").c_str());
         return top + "/link/session";
       },
       "other users may write in the folder it lies in, @/open"},
      {"a folder of another user",
       [](const std::string& top) {
         mkdir((top + "/theirs").c_str(), 0755);
         (void)!chown((top + "/theirs").c_str(), 65534, 65534);
         return top + "/theirs/session";
       },
       "the folder it lies in, @/theirs, belongs to another user (" +
           (other.empty() ? std::string("uid 65534") : other) + ")"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string top = temp_dir() + "/above" + std::to_string(n++);
    ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
    const std::string dir = c.make(top);
    if (std::string(c.what) == "a folder of another user" && geteuid() != 0) {
      std::printf("[  NOTE    ] %s: left out, only root can give a folder to another user\n", c.what);
      continue;
    }
    std::string why = c.why;
    if (const size_t at = why.find('@'); at != std::string::npos) why.replace(at, 1, top);
    setenv("QUILEX_SESSION", dir.c_str(), 1);
    struct stat st {};
    if (why.empty()) {
      EXPECT_EQ(quilex::SessionDirRefusal(), "") << c.what;
      EXPECT_EQ(lstat(dir.c_str(), &st), 0) << c.what;
    } else {
      EXPECT_EQ(quilex::SessionDirRefusal(), "The session folder " + dir + " cannot be used: " + why + ".") << c.what;
      EXPECT_NE(lstat(dir.c_str(), &st), 0) << c.what << ": made where it is refused";
    }
  }
  setenv("QUILEX_SESSION", session_dir().c_str(), 1);
}

// Without QUILEX_SESSION and XDG_RUNTIME_DIR the session lies in /tmp, where
// another user may have made /tmp/quilex-<uid> first: the user is told, and
// the session is a folder of the user's own beside it, the same for every
// process of the user.  (As root, in a /tmp of the test's own.)
TEST(SessionDirs, ATmpFolderTakenByAnotherUserIsLeftForOneOfTheUsersOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder that is another user's";
  const quilex::testing::ChildStatus s = RunInChild([] {
    if (!quilex::testing::OwnMountNamespace() || mount("tmpfs", "/tmp", "tmpfs", 0, "size=1m") != 0) return 2;
    unsetenv("QUILEX_SESSION");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string taken = "/tmp/quilex-" + std::to_string((unsigned long)geteuid());
    if (mkdir(taken.c_str(), 0755) != 0 || chown(taken.c_str(), 65534, 65534) != 0) return 3;
    quilex::ClearDebugOutput();
    const std::string dir = quilex::SessionDir();
    struct stat st {};
    if (dir != taken + ".1" || quilex::SessionDirRefusal() != "" || lstat(dir.c_str(), &st) != 0 ||
        st.st_uid != geteuid() || (st.st_mode & 077) != 0)
      return 4;
    // told once, naming the folder refused and why
    int told = 0;
    for (const std::string& line : quilex::DebugOutput())
      told += line.find("The session folder " + taken + " cannot be used: it belongs to another user") !=
                  std::string::npos &&
              line.find("kept in " + dir) != std::string::npos;
    return told == 1 && quilex::SessionDir() == dir ? 0 : 5;
  });
  EXPECT_TRUE(s.ok()) << ::testing::PrintToString(s);
}

TEST(DebugSink, RecordsEveryTextAndCallsTheHook) {
  quilex::ClearDebugOutput();
  std::vector<std::string> hooked;
  quilex::SetDebugHook([&](const std::string& s) { hooked.push_back(s); });
  OutputDebugString("**** QuilClient error ****\n");
  CString name("vkb.exe");
  TRACE("%s has %d units\n", name, 4);
  quilex::SetDebugHook(nullptr);
  OutputDebugString(nullptr);
  std::vector<std::string> want = {"**** QuilClient error ****\n", "vkb.exe has 4 units\n"};
  EXPECT_EQ(hooked, want);
  want.push_back("");
  EXPECT_EQ(quilex::DebugOutput(), want);
}

TEST(ChildProcess, ReportsExitCodesSignalsAndTimeouts) {
  auto a = RunInChild([] { return 7; });
  EXPECT_TRUE(a.exited);
  EXPECT_EQ(a.exit_code, 7);
  auto b = RunInChild([]() -> int {
    raise(SIGKILL);
    return 0;
  });
  EXPECT_FALSE(b.exited);
  EXPECT_EQ(b.signal, SIGKILL);
  auto f = RunInChild([]() -> int {
    quilex::testing::ExitOnFault();
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *(volatile int*)page = 1;
    return 0;
  });
  EXPECT_EQ(f.exit_code, quilex::testing::kFaultExit);
  auto c = RunInChild(
      [] {
        pause();
        return 0;
      },
      50);
  EXPECT_TRUE(c.timed_out);
  // one that still works when its time is up is slow, not stuck: a loaded
  // machine gives it the processor late
  auto slow = RunInChild(
      [] {
        timespec t{};
        do clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        while (t.tv_sec == 0 && t.tv_nsec < 600000000);
        return 5;
      },
      50);
  EXPECT_FALSE(slow.timed_out);
  EXPECT_EQ(slow.exit_code, 5);
}

}  // namespace
