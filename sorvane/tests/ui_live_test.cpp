// Sorvane as scripts/run starts it: the development server as a process of
// its own in real time with the run script's rig, the program with the run
// script's configuration and "/Connect".  It connects, and the engine
// receives records, defines units and stimulus events and bins histograms.
#include "ui_live_fixture.h"

#include "qzd_writer.h"
#include "run_rig.h"

#include <sorvane/data_source.h>
#include <sorvane/ring_buffer.h>

#include <platform/offscreen.h>
#include <platform/registry.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace sorvane_tests {
namespace {

namespace off = quilex::offscreen;

TEST_F(SorvaneUiLive, ConnectsAsTheRunScriptStartsItAndTheEngineReceivesData) {
  const std::vector<std::string> rig = ScriptsRunServerArgs(QUILEX_SOURCE_DIR);
  ASSERT_FALSE(rig.empty());
  const std::string config = RunScriptOutput("--sorvane-config");
  ASSERT_NE(config.find("<CSorvaneDoc>"), std::string::npos);
  const std::string sva = quilex::sorvane::qzdtest::TempPath("run.sva");
  std::ofstream(sva) << config;
  ASSERT_NO_FATAL_FAILURE(StartServer(rig));
  Launch({"/Connect", sva});
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Doc()->m_bAutoAddEvents);
  EXPECT_EQ(Doc()->m_iDefaultResponseRangeMinBin, 6);

  // Real time: the workers step ten times a second.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto histograms = [&] {
    std::lock_guard<std::recursive_mutex> lock(app->m_csBuffers);
    return app->m_pHistoRing ? app->m_pHistoRing->WriteIndex() : 0u;
  };
  while (std::chrono::steady_clock::now() < until &&
         !(Doc()->GetUnitCount() > 0 && Doc()->GetEventCount() > 0 && histograms() > 0)) {
    off::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  off::Pump();
  EXPECT_TRUE(app->IsSourceOpen());
  EXPECT_TRUE(app->m_pDataSource->m_bFirstBatchDelivered.load());
  EXPECT_EQ(app->m_iSpikeChannels.load(), 64);
  EXPECT_DOUBLE_EQ(app->m_dTicksPerSecond.load(), 40000.0);
  EXPECT_GT(Doc()->GetUnitCount(), 0);
  EXPECT_GT(Doc()->GetEventCount(), 0);
  EXPECT_GT(histograms(), 0u);
}

// The program as its own process without a display: SIGTERM ends it as its
// Exit does, with its settings and window placement written.
TEST_F(SorvaneUiLive, EndsOnSigtermAsOnExit) {
  std::vector<std::string> args = {SORVANE_PROGRAM_PATH};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The main window's first picture tells that the program is up: the end
  // signal comes then, however long a loaded machine took to start it.
  const std::string shots = quilex::sorvane::qzdtest::TempPath("shots");
  std::filesystem::create_directories(shots);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "QUILEX_SNAPSHOT_DIR=", 20) != 0) env.push_back(*e);
  env.push_back("QUILEX_SNAPSHOT_DIR=" + shots);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
  const auto up = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // only bounds a hang
  while (!std::filesystem::exists(shots + "/Sorvane.png") && std::chrono::steady_clock::now() < up &&
         waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(shots + "/Sorvane.png")) << "Sorvane showed no main window";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done == 0) kill(pid, SIGKILL);
  ASSERT_EQ(done, pid) << "Sorvane did not end on SIGTERM";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  DWORD ran = 0;
  ASSERT_TRUE(ReadProfileInt("General", "HasRunBefore", ran));
  EXPECT_EQ(ran, 1u);
  std::string rect;
  EXPECT_TRUE(ReadProfileString("Window Size", "Rect", rect));
  EXPECT_EQ(rect.size(), 19u);
}

}  // namespace
}  // namespace sorvane_tests
