// The whole data road on a replayed file whose spikes follow a script: the
// histogram counts and the tuning-curve statistics must equal what the
// script itself says.
#include "engine_fixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace quilex::sorvane {

namespace {

constexpr int64_t kTicks = 40000;      // ticks per second of the file
constexpr int kTriggers = 30;          // strobes 1, 2, 3, 1, 2, 3 ... one per second
constexpr int64_t kBinTicks = 400;     // 30 bins over -50..250 ms at 40 kHz
constexpr int kUnitA = 0, kUnitB = 1;  // units (1,1) and (2,1)

int64_t TriggerStamp(int k) { return kTicks * (1 + k); }
int StrobeValue(int k) { return k % 3 + 1; }
bool HasBackgroundTrigger(int k) { return k % 3 == 0; }
int64_t BackgroundStamp(int k) { return TriggerStamp(k) + kTicks / 2; }

// Spikes of each unit in the response bins 2..7 after trigger k, in the
// background bins 20..25, and after each background trigger.
int ResponseSpikes(int unit, int k) {
  return unit == kUnitA ? StrobeValue(k) + (k / 3) % 3 : 2 * StrobeValue(k) - k % 2;
}
int BackgroundBinSpikes(int unit, int k) { return unit == kUnitA ? k % 4 : 0; }
int BackgroundTriggerSpikes(int unit, int k) { return unit == kUnitA ? 1 + (k / 3) % 2 : (k / 3) % 3; }

struct Block {
  int64_t stamp;
  int kind;  // 0 spike, 1 strobe, 2 individual event, 3 continuous
  int channel;
  int unit;
};

std::string WriteScriptedFile(const std::string& name) {
  std::vector<Block> blocks;
  auto spikesInBins = [&](int unit, int64_t windowStart, int firstBin, int n, int lastBin) {
    for (int j = 0; j < n; ++j) {
      int bin = firstBin + j % (lastBin - firstBin + 1);
      blocks.push_back({windowStart + bin * kBinTicks + 100 + 7 * (j / 6), 0, unit + 1, 1});
    }
  };
  blocks.push_back({100, 0, 1, 1});  // the first block fixes the time base
  for (int k = 0; k < kTriggers; ++k) {
    int64_t t = TriggerStamp(k);
    blocks.push_back({t, 1, 257, StrobeValue(k)});
    for (int u : {kUnitA, kUnitB}) {
      spikesInBins(u, t - 2000, 2, ResponseSpikes(u, k), 7);
      spikesInBins(u, t - 2000, 20, BackgroundBinSpikes(u, k), 25);
      blocks.push_back({t - 2000 + 12 * kBinTicks + 50, 0, u + 1, 1});  // inside the window, outside both ranges
      blocks.push_back({t + kTicks * 9 / 10, 0, u + 1, 1});             // outside every window
    }
    blocks.push_back({t + 300, 3, 1, 0});  // continuous data never reaches the ring
    if (HasBackgroundTrigger(k)) {
      int64_t b = BackgroundStamp(k);
      blocks.push_back({b, 2, 5, 0});
      for (int u : {kUnitA, kUnitB}) spikesInBins(u, b - 2000, 2, BackgroundTriggerSpikes(u, k), 7);
    }
  }
  // One more trigger and a late spike let every scripted window finish.
  blocks.push_back({TriggerStamp(kTriggers), 1, 257, 1});
  blocks.push_back({TriggerStamp(kTriggers) + 2 * kTicks, 0, 1, 1});
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.stamp < b.stamp; });

  qzdtest::FileHeader header;
  header.ticksPerSecond = kTicks;
  qzdtest::QzdWriter w(header);
  for (const Block& b : blocks) {
    if (b.kind == 0) w.Spike(b.stamp, static_cast<int16_t>(b.channel), static_cast<int16_t>(b.unit), 1, 16);
    else if (b.kind == 1)
      w.Strobe(b.stamp, static_cast<int16_t>(b.unit | 0x8000));  // the top bit is not part of the value
    else if (b.kind == 2) w.Event(b.stamp, static_cast<int16_t>(b.channel));
    else w.Continuous(b.stamp, static_cast<int16_t>(b.channel), 120);
  }
  std::string path = qzdtest::TempPath(name);
  EXPECT_TRUE(w.Save(path));
  return path;
}

struct Stats {
  double mean = 0, sd = 0, sem = 0;
  int n = 0;
};

Stats StatsOf(const std::vector<double>& v) {
  Stats s;
  s.n = static_cast<int>(v.size());
  if (s.n == 0) return s;
  for (double x : v) s.mean += x;
  s.mean /= s.n;
  if (s.n >= 2) {
    double q = 0;
    for (double x : v) q += (x - s.mean) * (x - s.mean);
    s.sd = std::sqrt(q / (s.n - 1));
    s.sem = s.sd / std::sqrt(static_cast<double>(s.n));
  }
  return s;
}

class ScriptedReplay : public RoadTest {
 protected:
  virtual double PlaybackRate() const { return 1.0; }

  void SetUp() override {
    m_doc.m_bAutoAddUnits = false;
    m_doc.m_uiSourceBufferSize = 200000;
    m_doc.m_dStatRecalculationInterval = 2.0;
    for (int v = 1; v <= 3; ++v) m_doc.AddEvent(new EventDef(1, v, 0));
    m_doc.AddEvent(new EventDef(0, 5, 0));  // the background trigger, index 3
    m_doc.AddUnit(new UnitDef(1, 1));
    m_doc.AddUnit(new UnitDef(2, 1));
    ASSERT_TRUE(OpenReplay(WriteScriptedFile("scripted.qzd")));
    DataSource& source = *m_engine.m_pDataSource;
    source.SetLoop(false);
    source.SetPlaybackRate(PlaybackRate());
    int rounds = 0;
    while (HintCount(12) == 0 && rounds++ < 5000) {
      source.Step();
      m_engine.m_pHistoizer->Step();
    }
    ASSERT_EQ(HintCount(12), 1);
    while (m_engine.m_pHistoizer->ProcessAvailable()) {}
  }

  // Trial values of a unit for the trigger occurrences that the calculator
  // may use (oldest first); the oldest record is only the reference.
  std::vector<double> Trials(int eventIndex, int unit, int backgroundMode, int64_t cutoff = INT64_MIN) {
    std::vector<double> trials;
    bool reference = true;
    for (int k = 0; k < kTriggers; ++k) {
      bool background = eventIndex == 3;
      if (background ? !HasBackgroundTrigger(k) : StrobeValue(k) != eventIndex + 1) continue;
      int64_t stamp = background ? BackgroundStamp(k) : TriggerStamp(k);
      if (stamp < cutoff) continue;
      if (reference) {
        reference = false;
        continue;
      }
      double r = background ? BackgroundTriggerSpikes(unit, k) : ResponseSpikes(unit, k);
      if (backgroundMode == 2 && !background) r -= BackgroundBinSpikes(unit, k);
      trials.push_back(r);
    }
    return trials;
  }

  const double* Values(int responseIndex) {
    int32_t slot = m_engine.FindResponseRecord(m_doc.GetResponseDef(responseIndex));
    EXPECT_GE(slot, 0);
    return slot < 0 ? nullptr : m_engine.m_pResponseRing->Slot(slot)->Values();
  }

  void Recalculate() {
    m_clock.Advance(5.0);
    ASSERT_GT(m_engine.m_pCalculator->Recalculate(), 0);
  }

  struct TuningCase {
    int limitMode;
    double epoch;
    int errBars;
    int yAxis;
  };

  // Recalculates with the case's options; mean, spread and trials of every
  // unit for every strobe are those of the script's trials.
  void ExpectTuningCurve(const TuningCase& c) {
    m_doc.SetStatOptions(c.limitMode, 2.0, c.epoch);
    m_doc.m_TCErrBars = c.errBars;
    m_doc.m_TCYAxis = c.yAxis;
    Recalculate();
    int64_t cutoff = INT64_MIN;
    if (c.limitMode == 1) cutoff = 100 + m_engine.SecondsToTicks(m_engine.m_dElapsedRunTime.load() - c.epoch);
    double divisor = c.yAxis == 1 ? 0.3 : 1.0;
    for (int e = 0; e < 3; ++e) {
      const double* values = Values(e);
      ASSERT_NE(values, nullptr);
      for (int u : {kUnitA, kUnitB}) {
        std::vector<double> trials = Trials(e, u, 0, cutoff);
        if (c.limitMode == 2 && trials.size() > static_cast<size_t>(c.epoch))
          trials.erase(trials.begin(), trials.end() - static_cast<long>(c.epoch));
        Stats s = StatsOf(trials);
        SCOPED_TRACE(testing::Message() << "mode " << c.limitMode << " err " << c.errBars << " y " << c.yAxis
                                        << " event " << e << " unit " << u);
        ASSERT_GE(s.n, 2);
        EXPECT_NEAR(values[3 * u], s.mean / divisor, 1e-9);
        EXPECT_NEAR(values[3 * u + 1], (c.errBars == 1 ? s.sem : s.sd) / divisor, 1e-9);
        EXPECT_EQ(values[3 * u + 2], s.n);
      }
    }
  }
};

TEST_F(ScriptedReplay, HistogramCountsEqualTheScript) {
  for (int v = 1; v <= 3; ++v) {
    for (int u : {kUnitA, kUnitB}) {
      std::vector<int> expected(30, 0);
      for (int k = 0; k < kTriggers; ++k) {
        if (StrobeValue(k) != v) continue;
        for (int j = 0; j < ResponseSpikes(u, k); ++j) ++expected[2 + j % 6];
        for (int j = 0; j < BackgroundBinSpikes(u, k); ++j) ++expected[20 + j % 6];
        ++expected[12];
      }
      std::vector<uint16_t> counts;
      ASSERT_TRUE(m_engine.m_pHistoizer->CopyCounts(v - 1, u, counts)) << v << " " << u;
      // The extra strobe 1 at the end is binned too: it carries no spikes.
      EXPECT_EQ(std::vector<int>(counts.begin(), counts.end()), expected) << "strobe " << v << " unit " << u;
    }
  }
  EXPECT_EQ(m_engine.m_pHistoizer->EventActivity(0), 11);  // ten scripted strobes 1 and the extra one
  EXPECT_EQ(m_engine.m_pHistoizer->EventActivity(3), 10);
}

TEST_F(ScriptedReplay, TuningCurveForEachLimitMode) {
  const TuningCase cases[] = {{0, 30, 0, 0}, {0, 30, 1, 0}, {0, 30, 0, 1}, {2, 4, 0, 0}, {2, 4, 1, 1}, {1, 12, 0, 0}};
  for (const TuningCase& c : cases) ExpectTuningCurve(c);
}

// The file in a few large batches of five seconds: the batch that ends a
// trial's window also holds the event's next trial, and still every statistic
// follows the trials.
class FastScriptedReplay : public ScriptedReplay {
 protected:
  double PlaybackRate() const override { return 50.0; }
  void SetUp() override {
    ScriptedReplay::SetUp();
    // Data long after the end let the windows of the last batch finish too.
    Feed(1, 1, 1, TriggerStamp(kTriggers) + 100 * kTicks);
    m_engine.m_pHistoizer->ProcessAvailable();
  }
};

TEST_F(FastScriptedReplay, TuningCurveFollowsEveryTrial) {
  const TuningCase cases[] = {{0, 30, 0, 0}, {0, 30, 1, 0}, {2, 4, 0, 0}, {2, 4, 1, 1}};
  for (const TuningCase& c : cases) ExpectTuningCurve(c);
}

TEST_F(ScriptedReplay, TuningCurveWithBackground) {
  m_doc.SetStatOptions(0, 2.0, 30);
  // Mode 1: the background trigger's mean is subtracted.
  m_doc.m_TCBackgrounding = 1;
  m_doc.m_iBkgVar = 3;
  Recalculate();
  for (int e = 0; e < 3; ++e)
    for (int u : {kUnitA, kUnitB}) {
      double expected = StatsOf(Trials(e, u, 0)).mean - StatsOf(Trials(3, u, 0)).mean;
      EXPECT_NEAR(Values(e)[3 * u], expected, 1e-9) << e << " " << u;
      EXPECT_NEAR(Values(e)[3 * u + 1], StatsOf(Trials(e, u, 0)).sd, 1e-9);
    }
  // Without a background definition nothing is subtracted.
  m_doc.m_iBkgVar = -1;
  Recalculate();
  EXPECT_NEAR(Values(0)[0], StatsOf(Trials(0, kUnitA, 0)).mean, 1e-9);
  // Mode 2: the raw counts of the background bins 20..25 are subtracted per trial.
  m_doc.m_TCBackgrounding = 2;
  m_doc.SetBkgResponseRange(20, 25);
  Recalculate();
  for (int e = 0; e < 3; ++e)
    for (int u : {kUnitA, kUnitB}) {
      Stats s = StatsOf(Trials(e, u, 2));
      EXPECT_NEAR(Values(e)[3 * u], s.mean, 1e-9) << e << " " << u;
      EXPECT_NEAR(Values(e)[3 * u + 1], s.sd, 1e-9) << e << " " << u;
    }
}

// The road with its own threads: connect, change the configuration while data
// flow, reset, shut down.  Run under ThreadSanitizer as well.
TEST_F(RoadTest, ThreadedRoadSurvivesChangesWhileDataFlow) {
  m_engine.m_bInlineHelpers = false;
  m_doc.m_bAutoAddEvents = true;
  m_doc.SetStatOptions(0, 0.0, 30);
  std::string path = WriteScriptedFile("threaded.qzd");
  ChooseReplayFile(path);
  m_engine.m_pDataSource->SetPlaybackRate(50.0);
  m_engine.ConnectDataSource(1);
  ASSERT_TRUE(m_engine.IsSourceOpen());
  auto waitFor = [&](auto condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return condition();
  };
  EXPECT_TRUE(waitFor([&] { return HintCount(3) > 0; }));
  m_doc.AddUnit(new UnitDef(9, 3));
  std::string why;
  EXPECT_TRUE(m_doc.SetBinning(1, 20, -100, 400, &why)) << why;
  m_engine.PauseSource(true);
  m_engine.PauseSource(false);
  m_engine.Reset();
  m_engine.WaitForHelpers();
  EXPECT_TRUE(m_engine.m_pHistoizer->IsRunning());
  EXPECT_EQ(m_engine.m_pHistoRing->PayloadSize(), 40);
  EXPECT_EQ(m_engine.m_pResponseRing->PayloadSize(), 24 * m_doc.GetUnitCount());
  int before = HintCount(2);
  EXPECT_TRUE(waitFor([&] { return HintCount(2) > before; }));
  m_engine.Shutdown();
  EXPECT_EQ(HintCount(13), 1);
  m_engine.DocumentGoing(&m_doc);
  EXPECT_FALSE(m_engine.m_pDataSource->IsRunning());
  EXPECT_EQ(m_engine.m_pSourceRing, nullptr);
}

TEST_F(RoadTest, DocumentGoingWhileDataFlowStopsTheRoadFirst) {
  // The workers hold pointers to the definitions: a document that goes
  // while they run stops them and empties the rings before it deletes anything.
  m_engine.m_bInlineHelpers = false;
  std::string path = WriteScriptedFile("going.qzd");
  ChooseReplayFile(path);
  auto* doc = new SorvaneDocCore;
  doc->m_bAutoAddEvents = true;
  doc->SetStatOptions(0, 0.0, 30);
  m_engine.SetDocument(doc);
  m_engine.m_pDataSource->SetPlaybackRate(50.0);
  m_engine.ConnectDataSource(1);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (HintCount(2) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_GT(HintCount(2), 0);
  delete doc;
  EXPECT_EQ(m_engine.GetDocument(), nullptr);
  EXPECT_FALSE(m_engine.m_pHistoizer->IsRunning());
  EXPECT_FALSE(m_engine.m_pCalculator->IsRunning());
  EXPECT_EQ(m_engine.m_pHistoRing, nullptr);
  m_engine.SetDocument(&m_doc);
}

// An endless live stream: strobes 1..3 every 40 ticks, three units firing in
// between.  The calls come from the data source's thread.
std::atomic<int64_t> g_liveStamp{0};

LiveClientCalls EndlessLiveCalls() {
  LiveClientCalls c;
  c.InitClientEx3 = [](int, int, void*) { return 1; };
  c.GetGlobalPars = [](int* spikeChannels, int* pointsPerWave, int* a, int* b) {
    *spikeChannels = 4;
    *pointsPerWave = 32;
    *a = *b = 0;
  };
  c.GetTimeStampTick = [] { return 25; };
  c.GetName = [](int channel, char* name) { std::snprintf(name, 32, "sig%03d", channel); };
  c.GetEventName = [](int event, char* name) { std::snprintf(name, 32, "Event%03d", event); };
  c.GetWaveFormStructuresEx = [](int* n, void* buffer, int* extra, int* skipped) {
    *extra = *skipped = 0;
    *n = std::min(*n, 400);
    auto* p = static_cast<uint8_t*>(buffer);
    for (int k = 0; k < *n; ++k, p += kWaveFormStructureSize) {
      int64_t stamp = g_liveStamp.fetch_add(10) + 10;
      bool strobe = stamp % 40 == 0;
      std::memset(p, 0, kWaveFormStructureSize);
      p[0] = strobe ? 4 : 1;
      std::memcpy(p + 4, &stamp, 4);
      int16_t channel = strobe ? 257 : static_cast<int16_t>(1 + stamp / 10 % 3);
      int16_t unit = strobe ? static_cast<int16_t>(1 + stamp / 40 % 3) : 1;
      std::memcpy(p + 8, &channel, 2);
      std::memcpy(p + 10, &unit, 2);
    }
  };
  c.CloseClient = [] {};
  return c;
}

// A replay of dense trials: a strobe every millisecond, so that with a long
// window more windows are open at once than the builder's table holds; two
// units fire every 20 ms.
std::string WriteDenseFile(const std::string& name) {
  qzdtest::FileHeader header;
  header.ticksPerSecond = kTicks;
  qzdtest::QzdWriter w(header);
  for (int64_t t = 100; t < 4 * kTicks; t += kTicks / 1000) {
    w.Strobe(t, static_cast<int16_t>(1 + t / 40 % 3));
    if (t / 40 % 20 == 0) {
      w.Spike(t + 7, 1, 1, 1, 4);
      w.Spike(t + 19, 2, 1, 1, 4);
    }
  }
  std::string path = qzdtest::TempPath(name);
  EXPECT_TRUE(w.Save(path));
  return path;
}

// Connecting again and again to a replay and to a live source while another
// thread changes the binning, resets and re-shapes, the builder adds units
// and events, and a reader copies the counts.  Run under ThreadSanitizer too.
TEST_F(RoadTest, ReconnectsResetsAndReshapesWhileDataFlowAndCountsAreRead) {
  m_engine.m_bInlineHelpers = false;
  m_engine.m_uiFirstBatchWaitMs = 300;
  m_doc.m_bAutoAddEvents = true;  // units are added automatically by default
  m_doc.m_uiMaxToAutoAdd = 40;
  m_doc.SetStatOptions(0, 0.0, 30);
  std::string path = WriteDenseFile("dense.qzd");
  ChooseReplayFile(path);
  m_engine.m_pDataSource->SetPlaybackRate(20.0);
  SetLiveClientCalls(EndlessLiveCalls());

  std::atomic<bool> stop{false};
  std::atomic<int> copies{0};
  std::thread reader([&] {
    std::vector<uint16_t> counts;
    while (!stop.load()) {
      for (int e = 0; e < 3; ++e)
        for (int u = 0; u < 3; ++u)
          if (m_engine.m_pHistoizer->CopyCounts(e, u, counts)) ++copies;
      m_engine.m_pHistoizer->UnitActivity(0);
      std::this_thread::yield();
    }
  });
  std::thread changer([&] {
    std::string why;
    for (int k = 0; k < 300 && !stop.load(); ++k) {
      switch (k % 5) {
        case 0: m_doc.SetBinning(1, 30, -100, 2000, &why); break;  // > 1024 windows open
        case 1: m_engine.Reset(); break;
        case 2: m_doc.SetBinning(1, 20, -50, 250, &why); break;
        case 3: m_engine.RequestResponseReshape(); break;
        case 4: m_doc.SetStatOptions(0, 0.0, 10 + k % 7); break;
      }
      for (int spin = 0; spin < 200; ++spin) std::this_thread::yield();
    }
  });
  for (int round = 0; round < 12; ++round) {
    int before = HintCount(2);
    m_engine.ConnectDataSource(round % 2 == 0 ? 1 : 2);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (HintCount(2) < before + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }
  stop.store(true);
  changer.join();
  reader.join();
  m_engine.WaitForHelpers();

  // After all that the road is whole: connected, running, the rings shaped
  // for the document's binning and units, the counts readable.
  EXPECT_TRUE(m_engine.IsSourceOpen());
  EXPECT_TRUE(m_engine.m_pHistoizer->IsRunning());
  EXPECT_TRUE(m_engine.m_pCalculator->IsRunning());
  ASSERT_NE(m_engine.m_pHistoRing, nullptr);
  EXPECT_EQ(m_engine.m_pHistoRing->PayloadSize(), 2 * m_doc.m_NHistoBins);
  EXPECT_EQ(m_engine.m_pResponseRing->PayloadSize(), 24 * m_doc.GetUnitCount());
  EXPECT_GE(m_doc.GetUnitCount(), 3);
  EXPECT_GT(copies.load(), 0);
  m_engine.DocumentGoing(&m_doc);
  SetLiveClientCalls(LiveClientCalls());
  EXPECT_EQ(m_engine.m_pSourceRing, nullptr);
}

}  // namespace

}  // namespace quilex::sorvane
