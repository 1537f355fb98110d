// Mox's engine through the client library against quil-devserver as its own
// process in step mode.
#include "MoxFixture.h"

#include <devserver/Hardware.h>
#include <platform/registry.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quilex::mox::testing {
namespace {

class MoxLive : public quilex::testing::SessionTest {
 protected:
  void TearDown() override {
    engine.reset();
    QZ_CloseClient();
    if (stepPipe >= 0) close(stepPipe);
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    SessionTest::TearDown();
  }

  bool Published() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    char buf[64] = {};
    DWORD size = sizeof buf - 1, type = 0;
    const LSTATUS rc = RegQueryValueEx(key, "Handle", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && buf[0] && std::string(buf) != "0";
  }

  void StartServer() {
    logPath = temp_dir() + "/commands.log";
    std::vector<std::string> args = {QUIL_DEVSERVER_PATH, "--step",        "--record-size", "256",
                                     "--slow-channels",   "2",             "--spike-channels", "1",
                                     "--units",           "1",             "--rate",        "60",
                                     "--poll",            "20",            "--exit-with-parent",
                                     "--command-log",     logPath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    stepPipe = fds[1];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Published() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another process starting: real time
    ASSERT_TRUE(Published());
  }

  // One poll of the server; waits until the worker has taken its signal.
  void Step() {
    const int before = view.Signals();
    ASSERT_EQ(write(stepPipe, "\n", 1), 1);
    ASSERT_TRUE(view.WaitSignals(before + 1));
  }

  QuilClientLink link;
  FakeView view;
  std::unique_ptr<MoxEngine> engine;
  std::string logPath;
  pid_t pid = -1;
  int stepPipe = -1;
};

TEST_F(MoxLive, ConnectsAveragesAndClosesTheClientAfterTheWorker) {
  StartServer();
  engine = std::make_unique<MoxEngine>(link, view);
  engine->InitSettings();
  ASSERT_TRUE(engine->OpenServerEvent());
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 2) << (view.Messages().empty() ? "" : view.Messages()[0]);
  EXPECT_EQ(engine->m_nEnabledCount, 2);
  engine->OnEventTriggered();
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 3);
  for (int i = 0; i < 400; ++i) Step();  // 8 s, a trigger each second
  engine->OnConnect();
  AvgSnapshot a;
  ASSERT_TRUE(engine->CopyAverage(0, a));
  EXPECT_GE(a.count, 5);
  engine->OnDestroy();
  // The client said goodbye (command 43) after everything else it sent.
  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<devserver::LoggedBlock> blocks;
  std::string error;
  ASSERT_TRUE(devserver::ParseCommandLog(text.str(), blocks, error)) << error;
  ASSERT_FALSE(blocks.empty());
  int32_t last = 0;
  std::memcpy(&last, blocks.back().bytes.data(), 4);
  EXPECT_EQ(last, 43);
}

}  // namespace
}  // namespace quilex::mox::testing
