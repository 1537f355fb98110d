// The Jorn program as its own process beside the development server as
// another: it starts headless, registers with the server and resets the
// hardware, and a close request from outside ends it cleanly (settings
// written, client unregistered).
#include "LiveFixture.h"

#include <jorn/JornSettings.h>

#include "../../resources/run_rig.h"

#include <platform/messages.h>

#include <fcntl.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// The Jorn program as its own process (headless, its debug output into
// `stderrPath` when given) and its main window, once it has registered with
// the server and the start-up has reset the hardware.
class JornProgram : public DevServerLive {
 protected:
  void Launch(const std::string& stderrPath = "") {
    setenv("QUILEX_BACKEND", "offscreen", 1);
    char* argv[] = {const_cast<char*>(JORN_PROGRAM_PATH), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrPath.empty()) {
      setenv("QUILEX_DEBUG", "1", 1);
      posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("QUILEX_DEBUG");
    ASSERT_EQ(rc, 0);
    // Its main window is the one it registers with.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!main && std::chrono::steady_clock::now() < until) {
      for (const LoggedBlock& b : Log()) {
        int32_t w[3] = {};
        if (b.dwData == 1 && b.bytes.size() >= sizeof w) std::memcpy(w, b.bytes.data(), sizeof w);
        if (w[0] == kCmdRegister && w[2] != 0) main = HwndFromValue(uint32_t(w[2]));
      }
      if (!main) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(main, nullptr);
    // The start-up reaches the server: reset, active channel 1, the monitor on BNC1.
    bool reset = false;
    while (!reset && std::chrono::steady_clock::now() < until) {
      quilex::devserver::Hardware hw;
      for (const LoggedBlock& b : Log()) hw.Apply(b.dwData, b.bytes.data(), b.bytes.size());
      reset =
          !hw.state().serialTexts.empty() && hw.state().routing.count({1, 17}) == 1 && hw.state().activeChannel == 1;
      if (!reset) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(reset);
    // Its UI thread answers a message: the start-up has come to a message
    // loop (the time-out only ends a hang).
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeout(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer), 0);
  }
  // A close request from outside; the program must end by itself.
  void CloseAndWait() {
    ASSERT_TRUE(PostMessage(main, WM_CLOSE, 0, 0));
    int status = 0;
    pid_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (done == 0 && std::chrono::steady_clock::now() < until) {
      done = waitpid(pid, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "Jorn did not end after the close request";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  pid_t pid = -1;
  HWND main = nullptr;
};

TEST_F(JornProgram, StartsBesideTheServerAndEndsOnACloseRequest) {
  StartServer({"--spike-channels", "64", "--word", "18=3"});
  Launch();
  CloseAndWait();
  quilex::devserver::Hardware hw;
  for (const LoggedBlock& b : Log()) hw.Apply(b.dwData, b.bytes.data(), b.bytes.size());
  EXPECT_TRUE(hw.state().clients.empty());
  EXPECT_EQ(hw.state().serialTexts.front(), "#40/0");
  auto profile = quilex::jorn::MakeRegistryProfile();
  EXPECT_EQ(profile->GetString("Window Size", "Rect", ""), "0000 0000 0880 0532");
  EXPECT_EQ(profile->GetInt("displayoptions", "fontsize", 0), 9);
}

// The server as scripts/run starts it is a rig Jorn's defaults fit: a first
// start shows no message at all.
TEST_F(JornProgram, AFirstRunAgainstTheRigOfScriptsRunShowsNoMessage) {
  const std::vector<std::string> args = ScriptsRunServerArgs(QUILEX_SOURCE_DIR);
  ASSERT_FALSE(args.empty());
  StartServer(args);
  const std::string debug = temp_dir() + "/jorn-debug.txt";
  Launch(debug);
  CloseAndWait();
  std::ifstream in(debug);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("MessageBox"), std::string::npos) << text;
}

}  // namespace
