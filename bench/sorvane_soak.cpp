// Sorvane as a whole on the offscreen backend: opening one view of each of
// the sixteen kinds with the default layout, and soaks in which the data road
// is fed at a rig's rate (50,000 records per second over 128 units; 200,000
// over 512) while the sixteen views follow the hints: from a replay, and live
// from the development server through the client library as the program
// runs.  The soaks report the UI thread's and the workers' share of one core
// side by side with the records written, kept and passed over.  Their length
// is the first argument (60 s), or QUILEX_SOAK_SECONDS when set.
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "qzd_writer.h"

#include <quilclient/ServerLayout.h>

#include <platform/backend.h>
#include <platform/mapping.h>
#include <platform/offscreen.h>
#include <platform/registry.h>
#include <platform/winuser.h>

#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/ring_buffer.h>

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>

extern char** environ;

using namespace quilex::sorvane;

namespace {

constexpr int kTicksPerSecond = 40000;
constexpr int kUnitsPerChannel = 4;

double ThreadSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A rig: its record rate and its units (4 on each spike channel).
struct Rig {
  int recordsPerSecond;
  int units;
  int Channels() const { return units / kUnitsPerChannel; }
};

// Spikes on the rig's channels of 4 units each, a stimulus code every
// 500 ms (20 codes), paced at the rig's rate on the file's clock.
std::string SoakFile(int seconds, const Rig& rig) {
  qzdtest::FileHeader h;
  h.spikeNames.assign(size_t(rig.Channels()), "sig");
  qzdtest::QzdWriter w(h);
  std::mt19937 rng(11);
  const int64_t records = int64_t(seconds) * rig.recordsPerSecond;
  const int64_t perCode = rig.recordsPerSecond / 2;
  for (int64_t k = 0; k < records; ++k) {
    const int64_t stamp = 1 + k * kTicksPerSecond / rig.recordsPerSecond;
    if (k % perCode == 0) w.Strobe(stamp, static_cast<int16_t>(1 + (k / perCode) % 20));
    else
      w.Spike(stamp, static_cast<int16_t>(1 + rng() % unsigned(rig.Channels())),
              static_cast<int16_t>(1 + rng() % kUnitsPerChannel), 1, 8);
  }
  std::string path =
      qzdtest::TempPath("bench-soak-" + std::to_string(seconds) + "-" + std::to_string(rig.recordsPerSecond) + ".qzd");
  w.Save(path);
  return path;
}

// The program started as it starts, its registry in a folder of its own,
// with 128 units defined and events added as their codes come.
struct Program {
  Program() {
    char dir[] = "/tmp/sorvane-soak-XXXXXX";
    if (mkdtemp(dir)) {
      setenv("QUILEX_SESSION", dir, 1);
      setenv("QUILEX_HOME", dir, 1);
    }
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    app = std::make_unique<CSorvaneApp>();
    const char* argv[] = {"Sorvane"};
    app->SetCommandLine(1, argv);
    app->InitApplication();
    app->InitInstance();
    Idle();
    CSorvaneDoc* doc = app->GetDocument();
    doc->SetAutoAddEvents(true);
    doc->m_bAutoAddUnits = false;
    doc->SetModifiedFlag(FALSE);
  }
  // The rig's units, in place of any defined before.
  void DefineUnits(int units) {
    CSorvaneDoc* doc = app->GetDocument();
    std::vector<UnitDef*> old;
    {
      std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
      for (int i = doc->GetUnitCount() - 1; i >= 0; --i) old.push_back(doc->GetUnitDef(i));
    }
    for (UnitDef* u : old) doc->DeleteUnit(u);
    for (int c = 1; c <= units / kUnitsPerChannel; ++c)
      for (int u = 1; u <= kUnitsPerChannel; ++u) doc->AddUnit(new UnitDef(c, u));
    doc->SetModifiedFlag(FALSE);
    Idle();
  }
  ~Program() {
    if (CSorvaneDoc* doc = app->GetDocument()) doc->SetModifiedFlag(FALSE);
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->SendMessage(WM_CLOSE);
    quilex::offscreen::Pump();
    app->ExitInstance();
  }
  void Idle() {
    for (LONG n = 0; app->m_pMainWnd && app->OnIdle(n); ++n) {}
    quilex::offscreen::Pump();
  }
  // One view of each kind but the control view (opened with the document)
  // and the default layout's nine frames.
  void OpenViews() {
    for (int kind = kViewControl + 1; kind < kViewKindCount; ++kind) app->OpenViewFrame(kind);
    app->GetDocument()->LayoutViews();
    Idle();
  }
  // Every frame but the control view's that came with the document.
  void CloseViews() {
    CSorvaneDoc* doc = app->GetDocument();
    std::vector<CFrameWnd*> frames;
    POSITION pos = doc->GetFirstViewPosition();
    if (pos) doc->GetNextView(pos);
    while (pos)
      if (CFrameWnd* f = doc->GetNextView(pos)->GetParentFrame()) frames.push_back(f);
    for (CFrameWnd* f : frames)
      if (::IsWindow(f->m_hWnd)) f->DestroyWindow();
    Idle();
  }

  std::unique_ptr<CSorvaneApp> app;
};

Program& TheProgram() {
  static Program program;
  return program;
}

void BM_OpenSixteenViewsAndLayout(benchmark::State& state) {
  Program& p = TheProgram();
  p.DefineUnits(128);
  for (auto _ : state) {
    p.OpenViews();
    state.PauseTiming();
    p.CloseViews();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSixteenViewsAndLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

// The records the histogram builder has taken, and how far it is behind the
// source (read under the ring's consumer lock, as the builder writes them).
uint64_t Taken(CSorvaneApp& app) {
  RingBuffer<SourceRecord>* ring = app.m_pSourceRing;
  if (!ring || !app.m_pHistoizer) return 0;
  std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
  return app.m_pHistoizer->SourcePosition();
}
uint64_t Lag(CSorvaneApp& app) {
  RingBuffer<SourceRecord>* ring = app.m_pSourceRing;
  if (!ring || !app.m_pHistoizer) return 0;
  std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
  const uint64_t written = ring->WrittenCount(), position = app.m_pHistoizer->SourcePosition();
  return written > position ? written - position : 0;
}

int SoakSeconds(benchmark::State& state) {
  const char* env = std::getenv("QUILEX_SOAK_SECONDS");
  const int seconds = env ? std::atoi(env) : 0;
  return seconds > 0 ? seconds : int(state.range(0));
}

// The program's loop for a while, with the data road running: messages (the
// hints among them), then idle time.  The UI thread's and the workers' share
// of one core, and the builder's largest lag behind the source.
struct LoopFigures {
  double uiShare = 0, workerShare = 0, turns = 0, maxLag = 0;
};
LoopFigures RunLoop(CSorvaneApp& app, int seconds) {
  LoopFigures f;
  const double ui0 = ThreadSeconds(CLOCK_THREAD_CPUTIME_ID), all0 = ThreadSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    quilex::offscreen::Pump();
    for (LONG n = 0; app.OnIdle(n); ++n) {}
    ++f.turns;
    f.maxLag = std::max(f.maxLag, double(Lag(app)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double ui = ThreadSeconds(CLOCK_THREAD_CPUTIME_ID) - ui0;
  const double all = ThreadSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0;
  f.uiShare = ui / wall;
  f.workerShare = (all - ui) / wall;
  return f;
}

void ReportLoop(benchmark::State& state, const Rig& rig, const LoopFigures& f) {
  state.counters["records_per_s"] = rig.recordsPerSecond;
  state.counters["units"] = rig.units;
  state.counters["ui_core_share"] = f.uiShare;
  state.counters["worker_core_share"] = f.workerShare;
  state.counters["builder_max_lag"] = f.maxLag;
  state.counters["loop_turns"] = f.turns;
}

uint64_t SourceWritten(CSorvaneApp& app) {
  if (!app.m_pSourceRing) return 0;
  std::lock_guard<std::recursive_mutex> lock(app.m_pSourceRing->m_csConsumer);
  return app.m_pSourceRing->WrittenCount();
}

// The arguments: the soak's length in seconds, the rig's records per second
// and its units.
void BM_SoakSixteenViews(benchmark::State& state) {
  const int seconds = SoakSeconds(state);
  const Rig rig{int(state.range(1)), int(state.range(2))};
  const std::string file = SoakFile(seconds, rig);
  Program& p = TheProgram();
  p.DefineUnits(rig.units);
  p.OpenViews();
  CSorvaneApp& app = *p.app;
  app.m_fnChooseReplayFile = [&](std::string& chosen) {
    chosen = file;
    return true;
  };
  LoopFigures f;
  double taken = 0, capacity = 0, written = 0;
  for (auto _ : state) {
    app.ConnectDataSource(1);
    if (!app.IsSourceOpen()) {
      state.SkipWithError("the replay did not open");
      break;
    }
    app.m_pDataSource->SetLoop(false);
    app.m_pDataSource->SetPlaybackRate(1.0);
    f = RunLoop(app, seconds);
    capacity = app.m_pSourceRing ? double(app.m_pSourceRing->Capacity()) : 0;
    taken = double(Taken(app));
    written = double(SourceWritten(app));
    app.StopAllThreads();
    quilex::offscreen::Pump();
  }
  ReportLoop(state, rig, f);
  // Records are passed over only when the builder falls a whole ring behind.
  state.counters["records_written"] = written;
  state.counters["records_taken"] = taken;
  state.counters["passed_over"] = f.maxLag > capacity ? f.maxLag - capacity : 0;
  state.counters["source_ring"] = capacity;
  p.CloseViews();
}
BENCHMARK(BM_SoakSixteenViews)
    ->Args({60, 50000, 128})
    ->Args({60, 200000, 512})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

#ifdef QUIL_DEVSERVER_PATH
// The development server in the program's session, writing a rig's spikes
// and events (128-byte records) in real time, and the records-written word
// of its data ring read through a view of our own.
struct LiveServer {
  explicit LiveServer(const Rig& rig) {
    std::vector<std::string> args = {QUIL_DEVSERVER_PATH,
                                     "--rate",
                                     std::to_string(rig.recordsPerSecond),
                                     "--spike-channels",
                                     std::to_string(rig.Channels()),
                                     "--units",
                                     std::to_string(kUnitsPerChannel),
                                     "--record-size",
                                     "128",
                                     "--exit-with-parent"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid = -1;
      return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!view && std::chrono::steady_clock::now() < until) {
      if (Published()) {
        mapping = OpenFileMapping(FILE_MAP_READ, FALSE, quilex::server::kDataMappingName);
        if (mapping) view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
      }
      if (!view) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~LiveServer() {
    Stop();
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
  }
  static bool Published() {
    HKEY key = nullptr;
    const std::string path = std::string(quilex::server::kRegistryKey) + "\\" + quilex::server::kRegistrySection;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buf[64] = {};
    DWORD size = sizeof buf - 1, type = 0;
    const LSTATUS rc =
        RegQueryValueEx(key, quilex::server::kHandleValue, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    const unsigned long value = rc == ERROR_SUCCESS ? std::strtoul(buf, nullptr, 10) : 0;
    return value != 0 && IsWindow(HwndFromValue(uint32_t(value)));
  }
  int64_t Written() const {
    return view ? __atomic_load_n(reinterpret_cast<const int32_t*>(
                                      view + offsetof(quilex::server::DataMappingHeader, recordsWritten)),
                                  __ATOMIC_ACQUIRE)
                : 0;
  }
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  pid_t pid = -1;
  HANDLE mapping = nullptr;
  const uint8_t* view = nullptr;
};

// The live soak: the program connects to the server as its Connect command
// does and runs with the sixteen views open.  At the end the server stops
// first, the data road takes what is left, and the records the server wrote
// from the connection on are set beside those the data road kept and those
// it counted as passed over.  The records written while the connection was
// being made (open_window) may precede the client's read cursor, so only
// what is missing beyond them (lost_unseen) is lost without notice.
void BM_LiveSoakSixteenViews(benchmark::State& state) {
  const int seconds = SoakSeconds(state);
  const Rig rig{int(state.range(1)), int(state.range(2))};
  Program& p = TheProgram();
  p.DefineUnits(rig.units);
  p.OpenViews();
  CSorvaneApp& app = *p.app;
  LoopFigures f;
  double written = 0, kept = 0, passedOver = 0, openWindow = 0;
  for (auto _ : state) {
    LiveServer server(rig);
    if (!server.view) {
      state.SkipWithError("quil-devserver did not publish its data ring");
      break;
    }
    const int64_t before = server.Written();
    const bool opened = app.OpenDataRoad(2);
    const int64_t after = server.Written();
    if (!opened) {
      state.SkipWithError("the live source did not open");
      break;
    }
    app.StartDataRoad();
    f = RunLoop(app, seconds);
    server.Stop();
    RunLoop(app, 1);  // the data road takes the server's last records
    written = double(server.Written() - before);
    openWindow = double(after - before);
    kept = double(SourceWritten(app));
    passedOver = double(app.RecordsPassedOver());
    app.StopAllThreads();
    quilex::offscreen::Pump();
  }
  ReportLoop(state, rig, f);
  state.counters["records_written"] = written;
  state.counters["records_kept"] = kept;
  state.counters["passed_over"] = passedOver;
  state.counters["uncounted"] = written - kept - passedOver;
  state.counters["open_window"] = openWindow;
  state.counters["lost_unseen"] = std::max(0.0, written - kept - passedOver - openWindow);
  state.counters["kept_share"] = written > 0 ? kept / written : 0;
  p.CloseViews();
}
BENCHMARK(BM_LiveSoakSixteenViews)
    ->Args({60, 50000, 128})
    ->Args({60, 200000, 512})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
#endif

}  // namespace

BENCHMARK_MAIN();
