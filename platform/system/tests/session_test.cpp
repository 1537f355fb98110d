#include <platform/debug.h>
#include <platform/session.h>
#include <platform/testing/session.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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
