// Mox's windows on the offscreen backend: one paint of the average grid with
// 64 averages of 3000 samples (mean and envelope, dense traces) at two
// dialog sizes, and one 120-sample block drawn into the strip chart.  The
// worker only posts repaints (they are merged), but a paint should still stay
// well inside a refresh period (20 ms) for the display to keep up.
#include <mox/MoxDlg.h>

#include <devserver/Simulation.h>
#include <platform/backend.h>
#include <platform/profile.h>
#include <platform/sync.h>

#include <benchmark/benchmark.h>

#include "mox_bench_link.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../resources/mox/resource.h"

namespace {

using namespace quilex::mox;

using quilex::mox::bench::BenchLink;

// A dialog with 64 averages of 3000 samples that have taken several sweeps
// of 16 channels around events 1, 3, 4 and the strobed word.
struct Fixture {
  Fixture() {
    const std::string root =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/mox-bench-" + std::to_string(getpid());
    setenv("QUILEX_SESSION", (root + "/session").c_str(), 1);
    setenv("QUILEX_HOME", (root + "/home").c_str(), 1);
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::ProfileWriteInt("Quilex Inc", "Mox", "General", "TPre", 1000);
    quilex::ProfileWriteInt("Quilex Inc", "Mox", "General", "TPost", 2000);
    quilex::ProfileWriteInt("Quilex Inc", "Mox", "General", "ShowMinMax", 1);
    quilex::ProfileWriteInt("Quilex Inc", "Mox", "General", "TrigType", 1);

    quilex::devserver::Scenario sc;
    sc.seed = 5;
    sc.spikeChannels = 1;
    sc.unitsPerChannel = 1;
    sc.recordSize = 256;
    sc.slowChannels = 16;
    sc.slowFrequency = 1000;
    sc.pollMs = 20;
    sc.trialMs = 500;
    sc.stimulusMs = 100;
    sc.gateEvents = true;
    sc.rate = 20;
    sim = std::make_unique<quilex::devserver::Simulation>(sc);
    event = CreateEvent(nullptr, FALSE, FALSE, kServerEventName);
    link = std::make_unique<BenchLink>(*sim, 1000);
    dlg = std::make_unique<MoxDlg>(*link);
    dlg->Create(IDD_MOX_DIALOG);
    MoxEngine& e = dlg->Engine();
    e.OnConnect();
    std::vector<int> chans(16);
    for (int i = 0; i < 16; ++i) chans[size_t(i)] = i;
    e.ChanDlgItems(false);
    e.OnChanDlgOk(false, chans);
    e.ChanDlgItems(true);
    e.OnChanDlgOk(true, {0, 2, 3, 16});
    e.OnConnect();  // start: the averages are built with the times of the edits
    e.OnConnect();  // stop: they keep their values; this thread is the worker now
    ok = e.Blocks() == 64;
    for (int p = 0; p < 400 && ok; ++p) {  // 8 s of data
      std::vector<uint8_t> bytes;
      const int n = sim->Poll(bytes);
      if (n > 0) std::memcpy(e.Records(), bytes.data(), bytes.size());
      EnterCriticalSection(&e.AverageLock());
      e.SplitRecords(n);
      e.CompleteTriggers();
      e.TrimQueues();
      e.TrimRings();
      e.PublishAverages();
      LeaveCriticalSection(&e.AverageLock());
    }
    AvgSnapshot a;
    ok = ok && e.CopyAverage(63, a) && a.window == 3000 && a.count > 0;
  }
  ~Fixture() {
    dlg->DestroyWindow();
    dlg.reset();
    CloseHandle(event);
  }
  std::unique_ptr<quilex::devserver::Simulation> sim;
  std::unique_ptr<BenchLink> link;
  std::unique_ptr<MoxDlg> dlg;
  HANDLE event = nullptr;
  bool ok = false;
};

// Made once and kept for the program's life (its windows belong to this thread).
Fixture& Shared() {
  static Fixture* f = new Fixture;
  return *f;
}

void BM_MoxGridPaint(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ok) return state.SkipWithError("the averages could not be made");
  SetWindowPos(f.dlg->m_hWnd, nullptr, 0, 0, int(state.range(0)), int(state.range(1)), SWP_NOMOVE | SWP_NOZORDER);
  for (auto _ : state) {
    f.dlg->m_grid.Invalidate(FALSE);
    f.dlg->m_grid.UpdateWindow();
  }
}
BENCHMARK(BM_MoxGridPaint)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_MoxStripBlock(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ok) return state.SkipWithError("the averages could not be made");
  f.dlg->m_strip.UpdateWindow();
  std::vector<int16_t> samples(120);
  for (int i = 0; i < 120; ++i) samples[size_t(i)] = int16_t((i * 37) % 800 - 400);
  uint32_t stamp = f.dlg->Engine().FirstStamp();
  for (auto _ : state) {
    f.dlg->m_strip.DrawBlock(stamp, samples.data(), 120);
    stamp += 120 * 40;
  }
}
BENCHMARK(BM_MoxStripBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
