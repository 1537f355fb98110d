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
#include <platform/testing/xvfb.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The program as its own process, with the test's environment less the
// entries named in `drop`, plus those in `add`.
pid_t SpawnProgram(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> args = {SORVANE_PROGRAM_PATH}, env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(drop.begin(), drop.end(), name) == drop.end()) env.push_back(entry);
  }
  env.insert(env.end(), add.begin(), add.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Waits until `ready` holds or the program has ended (60 s only bound a hang).
bool WaitUntil(pid_t pid, const std::function<bool()>& ready) {
  const auto up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready() && std::chrono::steady_clock::now() < up && waitpid(pid, nullptr, WNOHANG) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ready();
}

// SIGTERM, then the program's end (60 s only bound a hang; then it is
// killed): its wait status, or -1 when it did not end.
int TerminateAndWait(pid_t pid) {
  if (kill(pid, SIGTERM) != 0) return -1;
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return done == pid ? status : -1;
}

// The program as its own process without a display: SIGTERM ends it as its
// Exit does, with its settings and window placement written.
TEST_F(SorvaneUiLive, EndsOnSigtermAsOnExit) {
  // The main window's first picture tells that the program is up: the end
  // signal comes then, however long a loaded machine took to start it.
  const std::string shots = quilex::sorvane::qzdtest::TempPath("shots");
  std::filesystem::create_directories(shots);
  const pid_t pid = SpawnProgram({"QUILEX_SNAPSHOT_DIR"}, {"QUILEX_SNAPSHOT_DIR=" + shots});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil(pid, [&] { return std::filesystem::exists(shots + "/Sorvane.png"); }))
      << "Sorvane showed no main window";
  const int status = TerminateAndWait(pid);
  ASSERT_NE(status, -1) << "Sorvane did not end on SIGTERM";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  DWORD ran = 0;
  ASSERT_TRUE(ReadProfileInt("General", "HasRunBefore", ran));
  EXPECT_EQ(ran, 1u);
  std::string rect;
  EXPECT_TRUE(ReadProfileString("Window Size", "Rect", rect));
  EXPECT_EQ(rect.size(), 19u);
}

// On the desktop, a session's end does not wait for a user who is gone:
// SIGTERM while the first run's question waits for an answer ends the
// program as its Exit does (the question as cancelled), with its window
// placement written.
TEST_F(SorvaneUiLive, EndsOnSigtermWhileAQuestionWaitsForTheUser) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xdotool missing";
  quilex::testing::VirtualDisplay display;
  if (!display.Start()) GTEST_SKIP() << "no virtual X server could start";
  quilex::testing::WindowManager wm;
  wm.Start(display.Name(), quilex::testing::WindowManager::Openbox);  // without one the question shows all the same
  const pid_t pid = SpawnProgram({"DISPLAY", "WAYLAND_DISPLAY", "QUILEX_BACKEND"}, {"DISPLAY=" + display.Name()});
  ASSERT_GT(pid, 0);
  const std::string asked = "DISPLAY=" + display.Name() +
                            " xdotool search --onlyvisible --name 'Sorvane Initial Configuration' >/dev/null 2>&1";
  ASSERT_TRUE(WaitUntil(pid, [&] { return std::system(asked.c_str()) == 0; })) << "the first run asked nothing";
  const int status = TerminateAndWait(pid);
  ASSERT_NE(status, -1) << "Sorvane did not end on SIGTERM while its question was up";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string rect;
  EXPECT_TRUE(ReadProfileString("Window Size", "Rect", rect));
  EXPECT_EQ(rect.size(), 19u);
}

// SIGTERM while the desktop asks whether Save As may replace a file (GTK's
// own question over its chooser, on a loop of GTK's): Sorvane ends as its
// Exit does, the question and the chooser as cancelled, the file untouched.
TEST_F(SorvaneUiLive, EndsOnSigtermWhileTheDesktopAsksToReplaceAFile) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb or xdotool missing";
  quilex::testing::VirtualDisplay display;
  if (!display.Start()) GTEST_SKIP() << "no virtual X server could start";
  quilex::testing::WindowManager wm;
  if (!wm.Start(display.Name(), quilex::testing::WindowManager::Openbox)) GTEST_SKIP() << "openbox missing";
  WriteProfileInt("General", "HasRunBefore", 1);  // no first-run question
  const std::string existing = quilex::sorvane::qzdtest::TempPath("existing.sva");
  std::ofstream(existing) << "kept";
  const pid_t pid = SpawnProgram({"DISPLAY", "WAYLAND_DISPLAY", "QUILEX_BACKEND"}, {"DISPLAY=" + display.Name()});
  ASSERT_GT(pid, 0);
  auto x = [&](const std::string& cmd) { return std::system(("DISPLAY=" + display.Name() + " " + cmd).c_str()); };
  // GTK's question: a window of the program without a title (the chooser's
  // completion pop-up has one)
  auto questionUp = [&] {
    const std::string each = "export DISPLAY=" + display.Name() +
                             "; for w in $(xdotool search --onlyvisible --class '^Sorvane$'); do "
                             "[ -z \"$(xdotool getwindowname $w)\" ] && exit 0; done; exit 1";
    return std::system(each.c_str()) == 0;
  };
  auto chooserUp = [&] { return x("xdotool search --onlyvisible --name '^Save As$' >/dev/null 2>&1") == 0; };
  // Save of the untitled configuration asks for its name (again every second
  // or so until the chooser shows: a key the window did not take yet)
  int looks = 0;
  ASSERT_TRUE(WaitUntil(pid, [&] {
    if (chooserUp()) return true;
    if (looks++ % 20 == 0 &&
        x("xdotool search --onlyvisible --name 'Sorvane' windowactivate --sync >/dev/null 2>&1") == 0)
      x("xdotool key --clearmodifiers ctrl+s");
    return false;
  })) << "no Save As chooser";
  x("xdotool search --onlyvisible --name '^Save As$' windowactivate --sync >/dev/null 2>&1");
  x("xdotool key --clearmodifiers ctrl+a");
  x("xdotool type --delay 20 '" + existing + "'");
  looks = 0;
  ASSERT_TRUE(WaitUntil(pid, [&] {
    if (questionUp()) return true;
    if (looks++ % 20 == 0) x("xdotool key --clearmodifiers Return");
    return false;
  })) << "the desktop did not ask to replace the file";
  const int status = TerminateAndWait(pid);
  ASSERT_NE(status, -1) << "Sorvane did not end on SIGTERM while the desktop's question was up";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string rect;
  EXPECT_TRUE(ReadProfileString("Window Size", "Rect", rect));
  std::string kept;
  std::getline(std::ifstream(existing), kept);
  EXPECT_EQ(kept, "kept");
}

}  // namespace
}  // namespace sorvane_tests
