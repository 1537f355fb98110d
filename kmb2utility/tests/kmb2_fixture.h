// Shared fixture of the engine tests: the simulated driver modules mapped to
// the names the utility loads, a virtual clock fixed at 09:26:53, message
// boxes recorded instead of shown, and a report log that collects its text.
#pragma once

#include <platform/testing/session.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <kmb2utility/daqcommandport.h>
#include "nisim.h"
#include <kmb2utility/reportlog.h>

namespace kmb2test {

struct Box {
  bool error;
  std::string text;
};

class Kmb2Test : public quilex::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  quilex::nisim::Sim& sim() { return quilex::nisim::Sim::Instance(); }
  quilex::nisim::Config& cfg() { return sim().config(); }
  std::string report() const { return log_.GetText().str(); }
  // A port on device 1 with both groups configured; the log and boxes of the
  // set-up are cleared.
  std::unique_ptr<CDaqCommandPort> ReadyPort();
  void ClearRecords();
  void RestartClock();  // back to 09:26:53
  std::vector<std::string> HandlerNames() const;

  CReportLog log_;
  std::vector<Box> boxes_;
  DWORD SleptMs() const;  // virtual time since the last ClearRecords or RestartClock
  DWORD clockMark_ = 0;
  std::function<void()> onPump_;  // called at every message pump
};

}  // namespace kmb2test
