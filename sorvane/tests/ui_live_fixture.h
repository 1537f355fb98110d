// For the program's live tests: the run script's output, and a fixture that
// starts the development server as a process of its own, in real time or in
// step mode (one poll for each step the test writes).
#pragma once

#include "DevServerProcess.h"
#include "ui_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sorvane_tests {

inline std::string RunScriptOutput(const std::string& argument) {
  std::string text;
  FILE* p = popen((std::string(QUILEX_SOURCE_DIR) + "/scripts/run " + argument).c_str(), "r");
  if (!p) return text;
  char buffer[512];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  return pclose(p) == 0 ? text : std::string();
}

class SorvaneUiLive : public SorvaneUi {
 protected:
  void TearDown() override {
    Close();
    server_.Stop();
    SorvaneUi::TearDown();
  }
  void StartServer(std::vector<std::string> args, bool step = false) { server_.Start(std::move(args), step); }
  void ServerPolls(int n) { server_.Polls(n); }

  quilex::devserver::testing::DevServerProcess server_;
};

}  // namespace sorvane_tests
