// A development server as a separate process, in the test's own session.
#pragma once

#include "CommandTable.h"

#include <devserver/Hardware.h>
#include <devserver/Simulation.h>
#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <platform/clock.h>
#include <platform/registry.h>
#include <platform/sync.h>
#include <platform/testing/session.h>
#include <platform/winuser.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

using namespace quilex::server;
using quilex::devserver::LoggedBlock;

namespace {

std::string ReadValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "";
  char buf[1100] = {};
  DWORD size = sizeof buf - 1, type = 0;
  const LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(buf) : std::string();
}

[[maybe_unused]] void WriteValue(const char* name, const std::string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
  RegCloseKey(key);
}

HWND PublishedWindow() {
  const std::string h = ReadValue(kHandleValue);
  if (h.empty() || h == "0") return nullptr;
  return HwndFromValue(uint32_t(std::stoul(h)));
}

class DevServerLive : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    logPath = temp_dir() + "/commands.log";
  }
  void TearDown() override {
    QZ_CloseClient();
    StopServer();
    unsetenv("QUILEX_DEVSERVER_OPTIONS");
    SessionTest::TearDown();
  }

  // Starts quil-devserver with `args` and waits until it has published a live window.
  void StartServer(std::vector<std::string> args, bool stepInput = false) {
    args.insert(args.begin(), QUIL_DEVSERVER_PATH);
    args.push_back("--command-log");
    args.push_back(logPath);
    args.push_back("--exit-with-parent");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (stepInput) {
      ASSERT_EQ(pipe(fds), 0);
      posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
      posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    ASSERT_EQ(posix_spawn(&serverPid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    if (stepInput) {
      close(fds[0]);
      stepPipe = fds[1];
    }
    // Another process starting (slow in a sanitizer build on a loaded
    // machine): the bound only ends a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      HWND w = PublishedWindow();
      if (w && IsWindow(w)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FAIL() << "the server did not publish its window";
  }

  // SIGTERM, then the exit code.
  int StopServer() {
    if (stepPipe >= 0) close(stepPipe);
    stepPipe = -1;
    if (serverPid <= 0) return -1;
    kill(serverPid, SIGTERM);
    int status = 0;
    waitpid(serverPid, &status, 0);
    serverPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::vector<LoggedBlock> Log() {
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<LoggedBlock> blocks;
    std::string error;
    EXPECT_TRUE(quilex::devserver::ParseCommandLog(text.str(), blocks, error)) << error;
    return blocks;
  }

  // Step mode: one poll, then wait until the server has set its event (the
  // time-out only ends a hang).
  void Step(HANDLE event) {
    ASSERT_EQ(write(stepPipe, "\n", 1), 1);
    ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
  }

  std::string logPath;
  pid_t serverPid = -1;
  int stepPipe = -1;
};

}  // namespace
