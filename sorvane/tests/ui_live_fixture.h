// For the program's live tests: the run script's output, and a fixture that
// starts the development server as a process of its own, in real time or in
// step mode (one poll for each step the test writes).
#pragma once

#include "ui_fixture.h"

#include <platform/registry.h>
#include <platform/sync.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sorvane_tests {

inline std::string RunScriptOutput(const std::string& argument) {
  std::string text;
  FILE* p = popen((std::string(QUILEX_SOURCE_DIR) + "/scripts/run " + argument).c_str(), "r");
  if (!p) return text;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  return pclose(p) == 0 ? text : std::string();
}

inline bool ServerPublished() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  char buf[64] = {};
  DWORD size = sizeof buf - 1, type = 0;
  const LSTATUS rc = RegQueryValueEx(key, "Handle", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && buf[0] && std::string(buf) != "0";
}

class SorvaneUiLive : public SorvaneUi {
 protected:
  void TearDown() override {
    Close();
    if (stepPipe_ >= 0) close(stepPipe_);
    stepPipe_ = -1;
    if (serverEvent_) CloseHandle(serverEvent_);
    serverEvent_ = nullptr;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    SorvaneUi::TearDown();
  }
  // With step, the server polls only when the test steps it (ServerPolls).
  void StartServer(std::vector<std::string> args, bool step = false) {
    args.insert(args.begin(), QUIL_DEVSERVER_PATH);
    if (step) args.push_back("--step");
    args.push_back("--exit-with-parent");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (step) {
      ASSERT_EQ(pipe(fds), 0);
      posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
      posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (step) {
      close(fds[0]);
      stepPipe_ = fds[1];
    }
    ASSERT_EQ(spawned, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ServerPublished() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another process starting: real time
    ASSERT_TRUE(ServerPublished());
    if (step) {
      serverEvent_ = OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent");
      ASSERT_NE(serverEvent_, nullptr);
    }
  }
  // Step mode: n polls of the server, each awaited through the event it sets
  // once the poll's records are in its ring (the time-out only ends a hang).
  void ServerPolls(int n) {
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(write(stepPipe_, "\n", 1), 1);
      ASSERT_EQ(WaitForSingleObject(serverEvent_, 60000), WAIT_OBJECT_0);
    }
  }
  pid_t pid_ = -1;
  int stepPipe_ = -1;
  HANDLE serverEvent_ = nullptr;
};

}  // namespace sorvane_tests
