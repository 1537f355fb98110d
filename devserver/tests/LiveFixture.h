// A development server as a separate process, in the test's own session.
#pragma once

#include "CommandTable.h"
#include "DevServerProcess.h"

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
    args.push_back("--command-log");
    args.push_back(logPath);
    ASSERT_NO_FATAL_FAILURE(serverProcess.Start(args, stepInput));
    HWND w = PublishedWindow();
    ASSERT_TRUE(w && IsWindow(w)) << "the server did not publish a live window";
  }

  // SIGTERM, then the exit code.
  int StopServer() { return serverProcess.Stop(); }

  // The blocks logged so far.  The server may be writing while this reads:
  // a last line without its line break is still being written and is left
  // for the next read.
  std::vector<LoggedBlock> Log() {
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    std::string whole = text.str();
    whole.erase(whole.rfind('\n') == std::string::npos ? 0 : whole.rfind('\n') + 1);
    std::vector<LoggedBlock> blocks;
    std::string error;
    EXPECT_TRUE(quilex::devserver::ParseCommandLog(whole, blocks, error)) << error;
    return blocks;
  }

  // Step mode: one poll, then wait until the server has set its event (the
  // time-out only ends a hang).
  void Step(HANDLE event) {
    ASSERT_TRUE(serverProcess.Step());
    ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
  }

  std::string logPath;
  quilex::devserver::testing::DevServerProcess serverProcess;
};

}  // namespace
