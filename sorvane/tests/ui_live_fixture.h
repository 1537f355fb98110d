// For the program's live tests: the run script's output, and a fixture that
// starts the development server as a process of its own in real time.
#pragma once

#include "ui_fixture.h"

#include <platform/registry.h>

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
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    SorvaneUi::TearDown();
  }
  void StartServer(std::vector<std::string> args) {
    args.insert(args.begin(), QUIL_DEVSERVER_PATH);
    args.push_back("--exit-with-parent");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ServerPublished() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another process starting: real time
    ASSERT_TRUE(ServerPublished());
  }
  pid_t pid_ = -1;
};

}  // namespace sorvane_tests
