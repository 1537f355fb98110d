// Mox's worker at 64 continuous channels of 1 kHz with 100 spike triggers per
// second: the cost of one second of server data (50 batches of 20 ms: the
// copy out of the client library, split, completion, trimming and publishing
// the averages), reported as the worker's share of one core.
#include <mox/MoxEngine.h>

#include <devserver/Simulation.h>
#include <platform/sync.h>

#include <benchmark/benchmark.h>

#include "mox_bench_link.h"

#include <cstring>
#include <vector>

namespace {

using namespace quilex::mox;

using quilex::mox::bench::BenchLink;

class BenchView : public MoxView {
 public:
  void ShowMessage(const CString&) override {}
  void PostClose() override {}
  void EnableItem(int, bool) override {}
  void SetItemText(int, const CString&) override {}
  CString GetItemText(int) override { return CString(); }
  void CheckItem(int, bool) override {}
  void RequestGridRepaint() override {}
  void WorkerEnded() override {}
};

void BM_MoxWorkerSecond(benchmark::State& state) {
  quilex::devserver::Scenario sc;
  sc.seed = 3;
  sc.spikeChannels = 1;
  sc.unitsPerChannel = 1;
  sc.recordSize = 256;
  sc.slowChannels = 64;
  sc.slowFrequency = 1000;
  sc.pollMs = 20;
  sc.trialMs = 1000000;
  sc.rate = 64 * 1000 / 120 + 100;  // blocks plus 100 spikes per second
  quilex::devserver::Simulation sim(sc);
  constexpr int kPolls = 500;  // ten seconds of data
  std::vector<std::vector<LongWaveFormStructure>> polls(kPolls);
  for (auto& p : polls) {
    std::vector<uint8_t> bytes;
    const int n = sim.Poll(bytes);
    p.resize(size_t(n));
    std::memcpy(p.data(), bytes.data(), bytes.size());
  }

  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, kServerEventName);
  BenchLink link(sim, 1);
  BenchView view;
  MoxEngine engine(link, view);
  engine.InitSettings("Quilex Inc Bench", "Mox");
  engine.OpenServerEvent();
  engine.OnConnect();
  std::vector<int> all(64);
  for (int i = 0; i < 64; ++i) all[size_t(i)] = i;
  engine.ChanDlgItems(false);
  engine.OnChanDlgOk(false, all);
  MoxSettings options = engine.Settings();
  options.ShowMinMax = int(state.range(0));
  engine.ApplyOptions(options);
  engine.BuildAverages();
  if (engine.Blocks() != 64) state.SkipWithError("expected 64 averages");

  size_t next = 0;
  int64_t sweeps = 0;
  for (auto _ : state) {
    for (int b = 0; b < 50; ++b) {  // one second
      const auto& p = polls[next];
      next = (next + 1) % polls.size();
      std::memcpy(engine.Records(), p.data(), p.size() * sizeof(LongWaveFormStructure));
      EnterCriticalSection(&engine.AverageLock());
      engine.SplitRecords(int(p.size()));
      engine.CompleteTriggers();
      engine.TrimQueues();
      engine.TrimRings();
      engine.PublishAverages();
      LeaveCriticalSection(&engine.AverageLock());
    }
  }
  AvgSnapshot a;
  if (engine.CopyAverage(0, a)) sweeps = a.count;
  // The time per iteration is the worker's time per second of data: its
  // share of one core.
  state.counters["core_share"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["sweeps_block0"] = double(sweeps);
  CloseHandle(event);
}
BENCHMARK(BM_MoxWorkerSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
