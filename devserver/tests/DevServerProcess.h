// quil-devserver as a process of its own for the live tests of the client
// library and the programs, in real time or in step mode (one poll for each
// step the test writes).  Needs QUIL_DEVSERVER_PATH.
#pragma once

#include <platform/registry.h>
#include <platform/sync.h>
#include <platform/winuser.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quilex::devserver::testing {

class DevServerProcess {
 public:
  DevServerProcess() = default;
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;
  ~DevServerProcess() { Stop(); }

  // Starts the server with `args` (its options) and waits until it has
  // published its window.  With step, it polls only when the test steps it.
  void Start(std::vector<std::string> args, bool step) {
    args.insert(args.begin(), QUIL_DEVSERVER_PATH);
    if (step && std::find(args.begin(), args.end(), "--step") == args.end()) args.push_back("--step");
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
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (step) {
      close(fds[0]);
      m_stepPipe = fds[1];
    }
    ASSERT_EQ(spawned, 0);
    // Another process starting (slow in a sanitizer build on a loaded
    // machine): the bound only ends a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Published() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Published()) << "the development server did not publish its window";
    if (step) {
      m_event = OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent");
      ASSERT_NE(m_event, nullptr);
    }
  }

  // A server started by someone else (the client library), stopped by this one.
  void Adopt(pid_t pid) { m_pid = pid; }

  // Step mode: one poll asked for, not awaited.
  bool Step() { return m_stepPipe >= 0 && write(m_stepPipe, "\n", 1) == 1; }

  // Step mode: n polls, each awaited through the event the server sets once
  // the poll's records are in its ring (the time-out only ends a hang).
  void Polls(int n) {
    for (int k = 0; k < n; ++k) {
      ASSERT_TRUE(Step());
      ASSERT_EQ(WaitForSingleObject(m_event, 60000), WAIT_OBJECT_0);
    }
  }

  // SIGTERM, then the exit code (128 + the signal if one ended it; -1 when
  // no server runs).
  int Stop() { return End(SIGTERM); }
  // SIGKILL: no clean exit.
  void Kill() { End(SIGKILL); }

  // Whether a server has published the handle of a live window under the
  // session (a killed server leaves its handle behind).
  static bool Published() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    char buf[64] = {};
    DWORD size = sizeof buf - 1, type = 0;
    const LSTATUS rc = RegQueryValueEx(key, "Handle", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return false;
    const unsigned long value = std::strtoul(buf, nullptr, 10);
    return value != 0 && IsWindow(HwndFromValue(uint32_t(value)));
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  int End(int signal) {
    if (m_stepPipe >= 0) close(m_stepPipe);
    m_stepPipe = -1;
    if (m_event) CloseHandle(m_event);
    m_event = nullptr;
    if (m_pid <= 0) return -1;
    kill(m_pid, signal);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t m_pid = -1;
  int m_stepPipe = -1;
  HANDLE m_event = nullptr;
};

}  // namespace quilex::devserver::testing
