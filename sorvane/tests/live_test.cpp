// Sorvane's live source against the development server (a separate process
// in step mode, in the test's own session): the tuning curve of every unit
// peaks at the stimulus code the simulated rig tuned it to.
#include "engine_fixture.h"

#include <devserver/Options.h>
#include <devserver/Simulation.h>

#include <platform/registry.h>
#include <platform/sync.h>
#include <platform/testing/session.h>
#include <platform/winuser.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace quilex::sorvane {

namespace {

HWND PublishedServerWindow() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return nullptr;
  char buf[64] = {};
  DWORD size = sizeof buf - 1, type = 0;
  LSTATUS rc = RegQueryValueEx(key, "Handle", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || !buf[0] || std::string(buf) == "0") return nullptr;
  return HwndFromValue(static_cast<uint32_t>(std::stoul(buf)));
}

class SorvaneLive : public quilex::testing::SessionTest {
 protected:
  void TearDown() override {
    if (m_stepPipe >= 0) close(m_stepPipe);
    if (m_serverPid > 0) {
      kill(m_serverPid, SIGTERM);
      int status = 0;
      waitpid(m_serverPid, &status, 0);
    }
    SessionTest::TearDown();
  }

  void StartServer(std::vector<std::string> args) {
    args.insert(args.begin(), QUIL_DEVSERVER_PATH);
    args.push_back("--step");
    args.push_back("--exit-with-parent");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    ASSERT_EQ(posix_spawn(&m_serverPid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    m_stepPipe = fds[1];
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      HWND w = PublishedServerWindow();
      if (w && IsWindow(w)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FAIL() << "the development server did not start";
  }

  // Polls of the server in step mode; each is awaited through its event.
  void ServerPolls(HANDLE event, int n) {
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(write(m_stepPipe, "\n", 1), 1);
      ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
    }
  }

  pid_t m_serverPid = -1;
  int m_stepPipe = -1;
};

TEST_F(SorvaneLive, TuningCurvesPeakAtThePreferredCodes) {
  const std::vector<std::string> args = {"--seed", "3", "--spike-channels", "4", "--units", "2", "--rate", "4000"};
  quilex::devserver::ServerOptions options;
  bool help = false;
  std::string error;
  ASSERT_TRUE(quilex::devserver::ParseOptions(args, options, help, error)) << error;
  const quilex::devserver::Simulation model(options.scenario);
  StartServer(args);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, "QuilexServerEvent");
  ASSERT_NE(event, nullptr);

  BindQuilClient();
  quilex::sorvane::VirtualClock clock;
  quilex::sorvane::ScopedClock scoped(&clock);
  SorvaneDocCore doc;
  SorvaneEngine engine;
  engine.m_bInlineHelpers = true;
  engine.SetDocument(&doc);
  engine.SetMessageSink([](const std::string& text) { ADD_FAILURE() << text; });
  doc.m_bAutoAddUnits = false;
  doc.SetStatOptions(0, 0.0, 30);
  doc.SetDefaultResponseRange(8, 29);  // 30..250 ms after the strobe word
  const int codes = options.scenario.directions;
  for (int code = 0; code < codes; ++code) doc.AddEvent(new EventDef(1, code, 0));
  for (int c = 1; c <= 4; ++c)
    for (int u = 1; u <= 2; ++u) doc.AddUnit(new UnitDef(c, u));

  ASSERT_TRUE(engine.OpenDataRoad(2));
  EXPECT_EQ(engine.m_dTicksPerSecond.load(), 40000.0);
  EXPECT_EQ(engine.m_iSpikeChannels.load(), 4);
  EXPECT_EQ(engine.m_pDataSource->GetEventName(0), "Trigger");
  // 45 s of the rig, read in steps of 100 ms.
  for (int step = 0; step < 450; ++step) {
    ServerPolls(event, 10);
    engine.m_pDataSource->Step();
    engine.m_pHistoizer->ProcessAvailable();
  }
  ASSERT_GT(engine.m_pCalculator->Recalculate(), 0);
  for (int u = 0; u < 8; ++u) {
    int channel = u / 2 + 1, unit = u % 2 + 1;
    int best = -1;
    double bestMean = -1;
    int trials = 0;
    for (int code = 0; code < codes; ++code) {
      int32_t slot = engine.FindResponseRecord(doc.GetResponseDef(code));
      ASSERT_GE(slot, 0);
      const double* v = engine.m_pResponseRing->Slot(slot)->Values();
      if (v[3 * u] > bestMean) {
        bestMean = v[3 * u];
        best = code;
      }
      trials += static_cast<int>(v[3 * u + 2]);
    }
    EXPECT_GE(trials, 30) << "unit " << channel << "/" << unit;
    EXPECT_EQ(best, model.PreferredCode(channel, unit)) << "unit " << channel << "/" << unit;
  }
  engine.DocumentGoing(&doc);
  CloseHandle(event);
}

}  // namespace

}  // namespace quilex::sorvane
