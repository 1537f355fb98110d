// The started backend outlives the program's own statics: a global
// application object built before the backend's file (as a program's may be)
// still runs the thread's messages, and with them the desktop's wait, when it
// is destroyed at exit.
#include <platform/backend.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A desktop that does nothing but wait on the layer's queue.
class QuietDesktop : public quilex::backend::Backend, public quilex::backend::DesktopServices {
 public:
  const char* Name() const override { return "quiet"; }
  DesktopServices* Desktop() override { return this; }
  std::vector<quilex::user::MonitorArea> Monitors() override { return {{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560}}}; }
  void TopLevelChanged(HWND, quilex::user::TopLevelChange) override {}
  void ShowCursor(HCURSOR) override {}
  quilex::user::DesktopClipboard Clipboard() override { return {}; }
  quilex::dialogs::MessageBoxHook MessageBoxes() override { return nullptr; }
  quilex::dialogs::CommonDialogHooks CommonDialogs() override { return {}; }
  void DocumentDone(const std::string&) override {}
  DWORD WaitThread() const override { return thread_; }
  void Wait(int fd, int timeoutMs) override {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  }

 private:
  DWORD thread_ = GetCurrentThreadId();
};

// Built before any other static of the program, so destroyed after them all.
struct ApplicationAtExit {
  bool armed = false;
  ~ApplicationAtExit() {
    if (!armed) return;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {}
  }
};
ApplicationAtExit g_application __attribute__((init_priority(101)));

TEST(BackendLifetime, ApplicationObjectDestroyedAfterTheBackendsFileStillRunsMessages) {
  quilex::backend::Register("quiet", [] { return std::unique_ptr<quilex::backend::Backend>(new QuietDesktop); });
  quilex::testing::ChildStatus s = quilex::testing::RunInChild(
      [] {
        setenv("QUILEX_BACKEND", "quiet", 1);
        setenv("DISPLAY", ":0", 1);
        if (std::string(quilex::backend::Start().Name()) != "quiet") return 3;
        g_application.armed = true;
        std::exit(0);  // the statics end as at a program's end
      },
      20000);
  EXPECT_TRUE(s.exited && s.exit_code == 0) << ::testing::PrintToString(s);
}

// A display that is named and cannot be opened (a stale DISPLAY in a
// terminal, a Wayland desktop without its X server) ends the program at
// start with a message and a status that says so, instead of a program
// running unseen.
TEST(BackendLifetime, ADisplayThatCannotBeOpenedEndsTheProgramAndSaysSo) {
  struct Case {
    const char* display;  // nullptr: unset
    const char* wayland;
    const char* told;
  } cases[] = {
      {":4093", nullptr, "cannot open display: :4093"},
      {nullptr, "quilex-no-such-compositor", "cannot open display"},
      {":4093", "quilex-no-such-compositor", "cannot open display: :4093"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : c.wayland);
    char path[] = "/tmp/quilex-display-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    quilex::testing::ChildStatus s = quilex::testing::RunInChild(
        [&] {
          dup2(fd, 2);
          unsetenv("QUILEX_BACKEND");
          c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
          c.wayland ? setenv("WAYLAND_DISPLAY", c.wayland, 1) : unsetenv("WAYLAND_DISPLAY");
          quilex::backend::Start();
          return 0;  // it ran on
        },
        60000);
    close(fd);
    std::ifstream in(path);
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    EXPECT_TRUE(s.exited && s.exit_code == 1) << ::testing::PrintToString(s);
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
  }
}

}  // namespace
