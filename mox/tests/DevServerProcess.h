// quil-devserver as a process of its own in step mode: each Step writes one
// poll and sets "QuilexServerEvent".
#pragma once

#include <platform/registry.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quilex::mox::testing {

class DevServerProcess {
 public:
  ~DevServerProcess() { Stop(); }

  // By default two continuous channels, one spike channel with one unit, a
  // trial each second, 20 ms polls; the command blocks go to `commandLog`.
  void Start(const std::string& commandLog,
             std::vector<std::string> rig = {"--record-size", "256", "--slow-channels", "2", "--spike-channels", "1",
                                             "--units", "1", "--rate", "60", "--poll", "20"}) {
    std::vector<std::string> args = {QUIL_DEVSERVER_PATH, "--step"};
    args.insert(args.end(), rig.begin(), rig.end());
    for (const char* a : {"--exit-with-parent", "--command-log"}) args.push_back(a);
    args.push_back(commandLog);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    stepPipe_ = fds[1];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Published() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another process starting: the bound ends a hang
    ASSERT_TRUE(Published());
  }

  // One poll of the server.
  bool Step() { return write(stepPipe_, "\n", 1) == 1; }

  void Stop() {
    if (stepPipe_ >= 0) close(stepPipe_);
    stepPipe_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static bool Published() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    char buf[64] = {};
    DWORD size = sizeof buf - 1, type = 0;
    const LSTATUS rc = RegQueryValueEx(key, "Handle", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && buf[0] && std::string(buf) != "0";
  }

  pid_t pid_ = -1;
  int stepPipe_ = -1;
};

}  // namespace quilex::mox::testing
