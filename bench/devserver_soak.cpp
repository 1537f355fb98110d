// The development server at the rig's heaviest rate (100,000 records/s, 128
// channels of 4 units) in its own process, read for ten seconds the way the
// tuning-curve client reads: after each event, calls of 8000 records until
// one comes back short.  Whether the reader keeps up is a figure of this
// machine and its load, so it is reported, not judged:
//   records_passed_over  records the reader's calls reported as skipped
//   worst_gap_ms         the longest time between two of its calls
//   records_written      what the server wrote meanwhile (about 1,000,000)
//   records_per_s        records delivered per second of the run
// Order and loss reporting are checked in devserver/tests/stream_test.cpp.
#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <platform/registry.h>
#include <platform/session.h>
#include <platform/sync.h>
#include <platform/winuser.h>

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadServerValue(const char* name) {
  HKEY key = nullptr;
  const std::string path = std::string(quilex::server::kRegistryKey) + "\\" + quilex::server::kRegistrySection;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char buf[256] = {};
  DWORD size = sizeof buf - 1, type = 0;
  const LSTATUS rc = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::string(buf) : std::string();
}

// quil-devserver in a session of its own, stopped and cleaned away at the end.
struct ServerProcess {
  std::string root;
  pid_t pid = -1;
  bool published = false;

  ServerProcess() {
    char dir[] = "/tmp/quilex-devserver-soak-XXXXXX";
    if (!mkdtemp(dir)) return;
    root = dir;
    std::filesystem::create_directories(root + "/session");
    std::filesystem::create_directories(root + "/home");
    setenv("QUILEX_SESSION", (root + "/session").c_str(), 1);
    setenv("QUILEX_HOME", (root + "/home").c_str(), 1);
    std::vector<std::string> args = {QUIL_DEVSERVER_PATH, "--rate", "100000", "--spike-channels", "128", "--units", "4",
                                     "--exit-with-parent"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid = -1;
      return;
    }
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!published && Clock::now() < until) {
      const std::string h = ReadServerValue(quilex::server::kHandleValue);
      published = !h.empty() && h != "0" && IsWindow(HwndFromValue(uint32_t(std::stoul(h))));
      if (!published) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (root.empty()) return;
    quilex::CloseRegistryStore();
    quilex::RemoveSessionObjects(root + "/session");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void BM_DevServerSoakAt100kRecordsPerSecond(benchmark::State& state) {
  const auto seconds = std::chrono::seconds(state.range(0));
  int64_t passedOver = 0, worstGapUs = 0, read = 0, written = 0;
  double runSeconds = 0;
  for (auto _ : state) {
    ServerProcess server;
    if (!server.published) {
      state.SkipWithError("quil-devserver did not publish its window");
      return;
    }
    HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, quilex::server::kServerEventName);
    if (!event || QZ_InitClient(0, 0) != 1) {
      state.SkipWithError("the client could not open the server");
      if (event) CloseHandle(event);
      return;
    }
    QZ_InitDataTransfer();
    std::vector<WaveFormStructure> buf(8000);
    const auto start = Clock::now(), until = start + seconds;
    auto lastCall = start;
    while (Clock::now() < until) {
      WaitForSingleObject(event, 1000);
      int n = 0;
      do {
        const auto t = Clock::now();
        worstGapUs =
            std::max<int64_t>(worstGapUs, std::chrono::duration_cast<std::chrono::microseconds>(t - lastCall).count());
        lastCall = t;
        n = 8000;
        int extra = 0, skipped = 0;
        QZ_GetWaveFormStructuresEx(&n, buf.data(), &extra, &skipped);
        passedOver += skipped;
        read += n;
        written += n + skipped;
      } while (n == 8000);
    }
    runSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    QZ_CloseClient();
    CloseHandle(event);
  }
  state.counters["records_passed_over"] = double(passedOver);
  state.counters["worst_gap_ms"] = double(worstGapUs) / 1000;
  state.counters["records_written"] = double(written);
  state.counters["records_per_s"] = runSeconds > 0 ? double(read) / runSeconds : 0;
}
BENCHMARK(BM_DevServerSoakAt100kRecordsPerSecond)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
