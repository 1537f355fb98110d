/*
 * Brings a test to one known starting state and undoes it afterwards. SetUp maps the two driver
 * names to the simulated modules, sets a virtual clock and routes message boxes and log pumps into
 * the fixture, so tests check boxes_ and report() instead of a screen. ReadyPort builds on that
 * state and drops the traces of its own set-up.
 */
#include "kmb2_fixture.h"

#include <platform/clock.h>
#include <platform/process.h>

#include <cstdlib>
#include <ctime>

namespace kmb2test {

void Kmb2Test::SetUp() {
  SessionTest::SetUp();
  setenv("TZ", "UTC", 1);  // report stamps in local time
  tzset();
  sim().Reset();
  quilex::ClearModulePaths();
  quilex::SetModulePath("nidaq32.dll", KMB2_NIDAQ32_PATH);
  quilex::SetModulePath("nidex32.dll", KMB2_NIDEX32_PATH);
  RestartClock();
  quilex::kmb2::SetMessageBoxHandler([this](quilex::kmb2::BoxKind kind, const CString& text) {
    boxes_.push_back(Box{kind == quilex::kmb2::BoxKind::Error, text.str()});
  });
  log_.SetPump([this] {
    if (onPump_) onPump_();
  });
}

void Kmb2Test::RestartClock() {
  // Sleeps advance the virtual clock at once: the protocol's waits take no time.
  quilex::InstallVirtualClock(1773480413000LL /* 2026-03-14 09:26:53 UTC */);
  quilex::SetVirtualClockAutoAdvance(true);
  clockMark_ = GetTickCount();
}

DWORD Kmb2Test::SleptMs() const { return GetTickCount() - clockMark_; }

void Kmb2Test::TearDown() {
  // The handler holds this, so it has to go before the fixture is destroyed.
  quilex::kmb2::SetMessageBoxHandler(nullptr);
  quilex::UninstallVirtualClock();
  quilex::ClearModulePaths();
  SessionTest::TearDown();
}

std::unique_ptr<CDaqCommandPort> Kmb2Test::ReadyPort() {
  auto port = std::make_unique<CDaqCommandPort>();
  port->SetReportLog(&log_);
  port->SetDeviceNumber(1);
  EXPECT_TRUE(port->InitializePorts());
  ClearRecords();
  return port;
}

// Leaves the clock as it stands and only moves the mark, so SleptMs counts from here.
void Kmb2Test::ClearRecords() {
  log_.ClearText();
  boxes_.clear();
  sim().ClearLog();
  clockMark_ = GetTickCount();
}

std::vector<std::string> Kmb2Test::HandlerNames() const {
  std::vector<std::string> names;
  for (auto& [status, name] : quilex::nisim::Sim::Instance().errorHandlerCalls()) names.push_back(name);
  return names;
}

}  // namespace kmb2test
