// Sorvane's data road: replay throughput beside a plain read of the same
// file, one histogram-builder step at a heavy rig's load, and one
// tuning-curve recalculation.
#include "qzd_writer.h"

#include <sorvane/calculator.h>
#include <sorvane/clock.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace quilex::sorvane;

namespace {

// Each replay pass counts this many blocks: 200 strobes (k = 0, 2000, 4000 and so on) and 399600
// spikes.
constexpr int kReplayBlocks = 400000;

// Spikes with 32-sample waveforms on 128 channels, a strobe every 50 ms.
const std::string& ReplayFile() {
  // The initialiser runs on the first call alone, so both replay benchmarks read one file and the
  // cost of writing it stays out of their loops. The fixed seed repeats the same sequence on each
  // run.
  static const std::string path = [] {
    qzdtest::FileHeader h;
    h.spikeNames.assign(128, "sig");
    qzdtest::QzdWriter w(h);
    std::mt19937 rng(7);
    int64_t stamp = 0;
    for (int k = 0; k < kReplayBlocks; ++k) {
      // The step is 1 to 3 ticks, so stamps strictly increase through the file.
      stamp += 1 + rng() % 3;
      // Strobe codes run 1 to 20 and wrap: k = 38000 gives 20, k = 40000 gives 1 again.
      if (k % 2000 == 0) w.Strobe(stamp, static_cast<int16_t>(1 + (k / 2000) % 20));
      else w.Spike(stamp, static_cast<int16_t>(1 + rng() % 128), static_cast<int16_t>(1 + rng() % 4), 1, 32);
    }
    std::string p = qzdtest::TempPath("bench-replay.qzd");
    w.Save(p);
    return p;
  }();
  return path;
}

void BM_ReplayUnlimitedRate(benchmark::State& state) {
  const std::string& path = ReplayFile();
  SorvaneDocCore doc;
  doc.m_uiSourceBufferSize = 1000000;
  SorvaneEngine engine;
  engine.SetDocument(&doc);
  engine.SetMessageSink([](const std::string&) {});
  // Capturing path by reference holds because it refers to the static string in ReplayFile, which
  // outlives the engine.
  engine.m_fnChooseReplayFile = [&](std::string& chosen) {
    chosen = path;
    return true;
  };
  int64_t blocks = 0;
  for (auto _ : state) {
    // Opening the road and setting the rate are left out of the time; only the ReplayStep calls
    // are measured.
    state.PauseTiming();
    engine.OpenDataRoad(1);
    DataSource& source = *engine.m_pDataSource;
    // The timed loop ends when progress reaches 1.0, so looping is turned off before it starts.
    source.SetLoop(false);
    source.SetPlaybackRate(1e15);
    engine.m_dRunStartTime.store(0.0);  // past the first batch: every block is due
    state.ResumeTiming();
    while (source.GetProgress() < 1.0) source.ReplayStep();
    blocks += kReplayBlocks;
  }
  state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
  // The engine is told while the document still exists. As doc is declared first, it is also
  // destroyed after the engine.
  engine.DocumentGoing(&doc);
}
BENCHMARK(BM_ReplayUnlimitedRate)->Unit(benchmark::kMillisecond);

void BM_PlainSequentialRead(benchmark::State& state) {
  const std::string& path = ReplayFile();
  const std::vector<uint8_t> buffer(16 << 20);
  int64_t blocks = 0;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    // Seeking to the end yields the file size. The offset it leaves behind does not matter, since
    // pread takes its own offset.
    std::vector<uint8_t> all(static_cast<size_t>(::lseek(fd, 0, SEEK_END)));
    size_t got = 0;
    ssize_t n;
    // Reads of at most 16 MiB continue from got: a 40 MiB file takes 16, 16 and 8. A result of 0
    // or -1 also ends the loop.
    while (got < all.size() &&
           (n = ::pread(fd, all.data() + got, std::min(buffer.size(), all.size() - got), static_cast<off_t>(got))) > 0)
      got += static_cast<size_t>(n);
    ::close(fd);
    // Blocks start after the file header and the channel headers. The 128 must match the number of
    // spike names given in ReplayFile, or the walk starts in the wrong place.
    size_t at = qzd::kHeaderSize + 128 * qzd::kSpikeChannelHeaderSize + 2 * qzd::kEventChannelHeaderSize;
    int64_t sum = 0;
    while (at + 16 <= all.size()) {
      qzd::BlockHeader h;
      // The header is copied out because a block can start at an address that does not suit the
      // struct's alignment.
      std::memcpy(&h, &all[at], 16);
      sum += h.stamp;
      // The waveform words are two bytes each, so a block with one 32-word waveform advances 16 +
      // 1 * 32 * 2 = 80 bytes.
      at += 16 + static_cast<size_t>(h.waveforms) * h.wordsPerWaveform * 2;
      ++blocks;
    }
    // Using the sum keeps the compiler from dropping the walk over the blocks.
    benchmark::DoNotOptimize(sum);
  }
  state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);

// A road with 512 units (128 channels x 4) and 20 strobed trigger events.
struct HeavyRoad {
  // Declared ahead of scoped and the engine, so the clock is destroyed after both.
  quilex::sorvane::VirtualClock clock;
  quilex::sorvane::ScopedClock scoped{&clock};
  SorvaneDocCore doc;
  SorvaneEngine engine;

  HeavyRoad() {
    doc.m_bAutoAddUnits = false;
    doc.m_TCLimitMode = 0;
    doc.m_dStatRecalculationInterval = 0;
    for (int v = 1; v <= 20; ++v) doc.AddEvent(new EventDef(1, v, 0));
    for (int c = 1; c <= 128; ++c)
      for (int u = 1; u <= 4; ++u) doc.AddUnit(new UnitDef(c, u));
    engine.m_bInlineHelpers = true;
    engine.SetDocument(&doc);
    engine.m_dTicksPerSecond.store(40000.0);
    engine.m_pSourceRing = new RingBuffer<SourceRecord>(doc.m_uiSourceBufferSize, 0);
    // Two bytes per bin, as bins are stored as uint16_t.
    engine.m_pHistoRing = new RingBuffer<HistogramRecord>(doc.m_uiHistoBufferSize, doc.m_NHistoBins * 2);
    engine.m_pResponseRing = new RingBuffer<ResponseRecord>(doc.m_uiResponseBufferSize, 24 * 512);
  }
  ~HeavyRoad() { engine.DocumentGoing(&doc); }

  void Feed(int type, int channel, int unit, int64_t stamp) {
    RingBuffer<SourceRecord>& ring = *engine.m_pSourceRing;
    // The lock is held from claiming the slot until its last field is set, so a reader under the
    // same lock does not meet a half-filled record.
    std::lock_guard<std::recursive_mutex> lock(ring.m_csConsumer);
    SourceRecord* r = ring.NextWriteSlot();
    r->channel = static_cast<int16_t>(channel);
    r->type = static_cast<int8_t>(type);
    // The stamp is split into 8 high and 32 low bits: 2^32 + 5 becomes high 1, low 5.
    r->stampHigh = static_cast<uint8_t>(stamp >> 32);
    r->stampLow = static_cast<uint32_t>(stamp);
    r->unit = static_cast<int16_t>(unit);
  }

  // 100 ms of a rig at 50,000 spikes/s over 512 units and 20 triggers/s.
  void FeedStep(int64_t step, std::mt19937& rng) {
    // At 40000 ticks per second, 100 ms is 4000 ticks; step 3 covers 12000 to 15999.
    const int64_t base = step * 4000;
    std::vector<int64_t> stamps(5000);
    for (int64_t& s : stamps) s = base + rng() % 4000;
    // The random stamps are sorted because the records go into the ring in time order.
    std::sort(stamps.begin(), stamps.end());
    int trigger = 0;
    for (size_t k = 0; k < stamps.size(); ++k) {
      // Each trigger goes in just ahead of the first spike at or after its time, which keeps the
      // merged stream in order.
      if (trigger < 2 && stamps[k] >= base + trigger * 2000) {
        // Codes go round the 20 events: step 0 feeds 1 and 2, step 9 feeds 19 and 20, step 10
        // starts at 1 again.
        Feed(4, 257, static_cast<int>(1 + (step * 2 + trigger) % 20), base + trigger * 2000);
        ++trigger;
      }
      uint32_t id = rng() % 512;
      // This matches the units defined in the constructor: id 5 is channel 2, unit 2.
      Feed(1, 1 + id / 4, 1 + id % 4, stamps[k]);
    }
  }
};

void BM_HistogramBuilderStep(benchmark::State& state) {
  HeavyRoad road;
  std::mt19937 rng(11);
  int64_t step = 0;
  for (; step < 50; ++step) {  // warm up: windows, unit slots and counts in place
    road.FeedStep(step, rng);
    road.engine.m_pHistoizer->ProcessAvailable();
  }
  for (auto _ : state) {
    state.PauseTiming();
    // The step number carries on from the warm-up, so stamps keep rising across iterations.
    road.FeedStep(step++, rng);
    state.ResumeTiming();
    road.engine.m_pHistoizer->ProcessAvailable();
  }
  state.SetLabel("512 units, 20 triggers/s, 50k spikes/s, one 100 ms step");
}
BENCHMARK(BM_HistogramBuilderStep)->Unit(benchmark::kMillisecond);

void BM_CalculatorRecalculation(benchmark::State& state) {
  HeavyRoad road;
  // A full histogram ring: windows of the 20 events in turn, one record per unit.
  RingBuffer<HistogramRecord>& ring = *road.engine.m_pHistoRing;
  std::mt19937 rng(5);
  for (uint32_t k = 0; k < ring.Capacity(); ++k) {
    HistogramRecord* r = ring.NextWriteSlot();
    // Runs of 512 records share one window and one event, so record 1000 belongs to window 1.
    uint32_t window = k / 512;
    r->pEvent = road.doc.GetEventDef(static_cast<int>(window % 20));
    r->pUnit = road.doc.GetUnitDef(static_cast<int>(k % 512));
    r->stampLow = window * 2000;
    r->stampHigh = 0;
    // Counts grow by 3 with each round of the 20 events: window 45 gets 2 * 3 plus 0 to 2, so 6 to
    // 8. The ring's records need room for at least 30 bins.
    for (int b = 0; b < 30; ++b) r->Bins()[b] = static_cast<uint16_t>(window / 20 * 3 + rng() % 3);
  }
  for (auto _ : state) {
    // Moving the virtual clock makes each recalculation see a later time than the one before.
    road.clock.Advance(1.0);
    benchmark::DoNotOptimize(road.engine.m_pCalculator->Recalculate());
  }
  state.SetLabel("20 definitions, 512 units, 100000 histogram records");
}
BENCHMARK(BM_CalculatorRecalculation)->Unit(benchmark::kMillisecond);

// The configuration file of a large rig: 1000 events with their responses and 512 units.
std::string LargeConfiguration() {
  SorvaneDocCore doc;
  for (int v = 0; v < 1000; ++v) doc.AddEvent(new EventDef(v % 2, v, 0));
  for (int c = 1; c <= 128; ++c)
    for (int u = 1; u <= 4; ++u) doc.AddUnit(new UnitDef(c, u));
  return doc.SaveConfigurationText();
}

void BM_ConfigurationLoad(benchmark::State& state) {
  const std::string text = LargeConfiguration();
  for (auto _ : state) {
    // A fresh document per iteration means its construction and destruction are timed along with
    // the parsing.
    SorvaneDocCore doc;
    std::string error;
    benchmark::DoNotOptimize(doc.LoadConfigurationText(text, error));
  }
}
BENCHMARK(BM_ConfigurationLoad)->Unit(benchmark::kMillisecond);

void BM_ConfigurationSave(benchmark::State& state) {
  SorvaneDocCore doc;
  std::string error;
  doc.LoadConfigurationText(LargeConfiguration(), error);
  for (auto _ : state) benchmark::DoNotOptimize(doc.SaveConfigurationText());
}
BENCHMARK(BM_ConfigurationSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
