// The acquisition worker and the averaging engine against the development
// server's simulation in step mode.
#include "MoxFixture.h"

#include <platform/clock.h>

#include <cmath>
#include <map>
#include <thread>

namespace quilex::mox::testing {
namespace {

constexpr int kPreSamples = 100;       // the default 100 ms at 1 kHz
constexpr int kWindow = 350;           // 100 + 250 ms
constexpr double kNoiseSigma = 11.55;  // uniform in +-20, rounded

// The triggers on event channel 1 among the delivered records from index
// `from` to `to` (exclusive) whose whole window lies in the continuous data
// the run received.
int CoveredTriggers(const std::vector<LongWaveFormStructure>& recs, size_t from, size_t to, uint32_t ringEnd) {
  int64_t firstSample = -1;
  for (const auto& r : recs)
    if (r.Head.Type == server::kRecordTypeContinuous && r.Head.Channel == 0) {
      firstSample = r.Head.TimeStamp / 40;
      break;
    }
  int n = 0;
  for (size_t i = from; i < std::min(to, recs.size()); ++i) {
    const auto& h = recs[i].Head;
    if (h.Type != server::kRecordTypeEvent || h.Channel != 1) continue;
    const int64_t j0 = (int64_t(h.TimeStamp) + 39) / 40;
    if (j0 - kPreSamples >= firstSample && int64_t(h.TimeStamp) + 10000 <= int64_t(ringEnd)) ++n;
  }
  return n;
}

// Every sample of the average lies within the noise bound of the evoked response.
void ExpectEvoked(const AvgSnapshot& a, const std::vector<int16_t>& evoked) {
  ASSERT_EQ(a.window, kWindow);
  ASSERT_GT(a.count, 0);
  const double bound = 5 * kNoiseSigma / std::sqrt(double(a.count)) + 0.5;
  for (int i = 0; i < a.window; ++i) {
    const int k = i - kPreSamples;
    const double expected = k >= 0 && k < int(evoked.size()) ? evoked[size_t(k)] : 0.0;
    ASSERT_NEAR(a.mean[size_t(i)], expected, bound) << "sample " << i << " after " << a.count << " sweeps";
  }
}

class MoxEngineTest : public MoxTest {
 protected:
  // Connected and event-triggered on the quiet scenario, with the given options.
  void ConnectEventTriggered(const MoxSettings& options, Scenario sc = EvokedScenario()) {
    Make(sc);
    engine->OnConnect();
    ASSERT_EQ(engine->State(), 2);
    engine->OnEventTriggered();
    engine->ApplyOptions(options);
  }
  AvgSnapshot Block0() {
    AvgSnapshot a;
    EXPECT_TRUE(engine->CopyAverage(0, a));
    return a;
  }
};

// ---- averaging modes ----------------------------------------------------------------------

struct ModeCase {
  const char* name;
  int mode, count;
};

TEST_F(MoxEngineTest, EachAveragingModeGivesTheEvokedResponseWithItsSweepCount) {
  const ModeCase cases[] = {{"until reset", 0, 100}, {"N and stop", 1, 5}, {"N and reset", 2, 7}, {"no limit", 1, -1}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MoxSettings o;
    o.AveragingMode = c.mode;
    o.AveragingCount = c.count;
    o.ShowMinMax = 1;
    ConnectEventTriggered(o);
    engine->OnConnect();  // start
    ASSERT_EQ(engine->State(), 3);
    Run(1000);            // 20 s of data
    engine->OnConnect();  // stop
    ASSERT_EQ(engine->State(), 2);
    ASSERT_FALSE(engine->WorkerAlive());

    const int total = CoveredTriggers(link->Delivered(), 0, SIZE_MAX, engine->Ring(0).m_dwEnd);
    ASSERT_GT(total, 30);
    const AvgSnapshot a = Block0();
    int expected = total;
    if (c.mode == 1 && c.count > 0) expected = std::min(total, c.count);
    if (c.mode == 2) expected = (total - 1) % c.count + 1;
    EXPECT_EQ(a.count, expected);
    ExpectEvoked(a, link->sim.EvokedResponse());
    // The envelope holds the running mean's extremes, never a single sweep's.
    for (int i = 0; i < a.window; ++i) {
      EXPECT_LE(a.min[size_t(i)], std::min(0.0, a.mean[size_t(i)]) + 1e-9);
      EXPECT_GE(a.max[size_t(i)], std::max(0.0, a.mean[size_t(i)]) - 1e-9);
    }
    // Both continuous channels carry the response.
    AvgSnapshot other;
    ASSERT_TRUE(engine->CopyAverage(4, other));  // channel 1, event 1
    EXPECT_EQ(other.chan, 1);
    EXPECT_EQ(other.count, expected);
    engine.reset();
    view.reset();
    link.reset();
  }
}

// ---- gating -------------------------------------------------------------------------------

struct GateCase {
  const char* name;
  int gating;
  bool strobed;
  bool openGate;  // the on record is sent at all
};

TEST_F(MoxEngineTest, OnlyTriggersInsideTheGateAreAveraged) {
  const GateCase cases[] = {{"on/off events", 2, false, true},
                            {"on/off strobed words", 2, true, true},
                            {"gate never opened", 2, false, false}};
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MoxSettings o;
    o.Gating = c.gating;
    o.GateOnEvent2 = 3;
    o.GateOffEvent = 4;
    o.StrobedGate2 = c.strobed;
    o.ResetOnGateOpen = 0;
    Scenario sc = EvokedScenario();
    sc.directions = 1;  // the simulation strobes 0 only
    ConnectEventTriggered(o, sc);
    EXPECT_FALSE(engine->m_bGateOpen);  // switching gating on closes the gate
    engine->OnConnect();
    Run(60);
    const size_t onAt = link->Delivered().size();
    if (c.openGate) {
      if (c.strobed) link->Inject(server::kRecordTypeEvent, link->NowTicks(), server::kStrobeChannel, 3);
      else link->Inject(server::kRecordTypeEvent, link->NowTicks(), 3, 0);
    }
    // An event of the other kind changes nothing.
    link->Inject(server::kRecordTypeEvent, link->NowTicks() + 40, c.strobed ? 4 : server::kStrobeChannel, 4);
    Run(100);
    const size_t offAt = link->Delivered().size();
    if (c.strobed) link->Inject(server::kRecordTypeEvent, link->NowTicks(), server::kStrobeChannel, 4);
    else link->Inject(server::kRecordTypeEvent, link->NowTicks(), 4, 0);
    Run(100);
    engine->OnConnect();

    const int expected = c.openGate ? CoveredTriggers(link->Delivered(), onAt, offAt, engine->Ring(0).m_dwEnd) : 0;
    const AvgSnapshot a = Block0();
    EXPECT_EQ(a.count, expected);
    if (c.openGate) {
      EXPECT_GE(expected, 3);
      ExpectEvoked(a, link->sim.EvokedResponse());
    } else {
      for (double m : a.mean) EXPECT_EQ(m, 0.0);
    }
    engine.reset();
    view.reset();
    link.reset();
  }
}

TEST_F(MoxEngineTest, TimedGateClosesAfterItsTimeOnTheLayerClock) {
  VirtualClockScope clock;
  MoxSettings o;
  o.Gating = 1;
  o.GateOnEvent = 3;
  o.GateTime = 1000;
  o.ResetOnGateOpen = 1;
  ConnectEventTriggered(o);
  engine->OnConnect();
  Run(60);
  const size_t onAt = link->Delivered().size();
  link->Inject(server::kRecordTypeEvent, link->NowTicks(), 3, 0);
  Run(100);
  AdvanceVirtualClock(1000);  // the worker's 2 s wait for data is not over
  const size_t offAt = link->Delivered().size();
  Run(100);
  engine->OnConnect();
  const int expected = CoveredTriggers(link->Delivered(), onAt, offAt, engine->Ring(0).m_dwEnd);
  EXPECT_GE(expected, 3);
  const AvgSnapshot a = Block0();
  EXPECT_EQ(a.count, expected);
  ExpectEvoked(a, link->sim.EvokedResponse());
}

// Reset Defaults switches gating off: a gate that gating had shut opens
// again, so that the next run averages.
TEST_F(MoxEngineTest, ResetDefaultsOpensAGateThatGatingShut) {
  MoxSettings o;
  o.Gating = 2;
  o.GateOnEvent2 = 3;
  o.GateOffEvent = 4;
  ConnectEventTriggered(o);
  ASSERT_FALSE(engine->m_bGateOpen);
  engine->OnResetDefaults();
  engine->OnEventTriggered();
  EXPECT_TRUE(engine->m_bGateOpen);
  engine->OnConnect();
  Run(100);
  engine->OnConnect();
  EXPECT_GE(Block0().count, 3);
  // Reset zeroes every average and repaints the grid at once.
  const int repaints = view->repaints.load();
  engine->ResetAverages();
  EXPECT_GT(view->repaints.load(), repaints);
  AvgSnapshot a;
  int blocks = 0;
  for (; engine->CopyAverage(blocks, a); ++blocks) {
    EXPECT_EQ(a.count, 0) << blocks;
    for (double v : a.mean) EXPECT_EQ(v, 0.0) << blocks;
  }
  EXPECT_GT(blocks, 0);
  // The defaults alone, without the dialog's controls: no gating, the gate open.
  engine->OnGlobalAvg();
  engine->ApplyOptions(o);
  ASSERT_FALSE(engine->m_bGateOpen);
  engine->DefaultSettings();
  EXPECT_EQ(engine->Settings(), MoxSettings());
  EXPECT_TRUE(engine->m_bGateOpen);
  EXPECT_FALSE(engine->m_bGlobalAvg);
}

// ---- spike triggers -----------------------------------------------------------------------

TEST_F(MoxEngineTest, SpikeTriggeredAverageIsTheUnitsTemplate) {
  Scenario sc;
  sc.seed = 11;
  sc.spikeChannels = 1;
  sc.unitsPerChannel = 2;
  sc.recordSize = 256;
  sc.slowChannels = 1;
  sc.pollMs = 20;
  sc.trialMs = 1000000;  // one trial at the start, then background firing only
  sc.rate = 13;          // 8.3 blocks and about 4.7 spikes per second
  Make(sc);
  for (int i = 0; i < 100; ++i) link->Step();  // past the first trial's response
  link->Discard();
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 2);
  ASSERT_EQ(engine->m_nSelTrigCount, 2);
  engine->OnConnect();  // start
  Run(6000);            // two minutes
  engine->OnConnect();

  const Simulation& sim = link->sim;
  // Every other spike adds its template at random: a constant offset and
  // shot noise on top of the channel's noise.
  double offset = 0, shotVar = 0;
  for (int u = 1; u <= 2; ++u)
    for (int16_t v : sim.ContinuousTemplate(1, u)) {
      offset += sim.BaseRateHz() / 1000.0 * v;
      shotVar += sim.BaseRateHz() / 1000.0 * double(v) * v;
    }
  const double sigma = std::sqrt(kNoiseSigma * kNoiseSigma + shotVar);
  for (int unit = 1; unit <= 2; ++unit) {
    SCOPED_TRACE(unit);
    AvgSnapshot a;
    ASSERT_TRUE(engine->CopyAverage(unit - 1, a));
    EXPECT_EQ(a.trig, unit - 1);
    // The sweeps are the unit's spikes whose windows the data covers.
    int expected = 0;
    int64_t firstSample = -1;
    for (const auto& r : link->Delivered()) {
      const auto& h = r.Head;
      if (h.Type == server::kRecordTypeContinuous && firstSample < 0) firstSample = h.TimeStamp / 40;
      if (h.Type == server::kRecordTypeSpike && h.Unit == unit && firstSample >= 0 &&
          (int64_t(h.TimeStamp) + 39) / 40 - kPreSamples >= firstSample &&
          int64_t(h.TimeStamp) + 10000 <= int64_t(engine->Ring(0).m_dwEnd))
        ++expected;
    }
    EXPECT_EQ(a.count, expected);
    ASSERT_GT(a.count, 200);
    const auto& tpl = sim.ContinuousTemplate(1, unit);
    const double bound = 5 * sigma / std::sqrt(double(a.count)) + 0.5;
    for (int i = 0; i < a.window; ++i) {
      const int k = i - kPreSamples;
      const double expectedMean = offset + (k >= 0 && k < int(tpl.size()) ? tpl[size_t(k)] : 0);
      ASSERT_NEAR(a.mean[size_t(i)], expectedMean, bound) << "sample " << i;
    }
  }
}

TEST_F(MoxEngineTest, UnitsAboveFourTriggerNothing) {
  Make(EvokedScenario());
  link->pars.spike[0].numUnits = 6;  // more than a channel may have
  link->pars.spike[1].numUnits = 1;
  engine->OnConnect();
  ASSERT_EQ(engine->State(), 2);
  EXPECT_EQ(engine->m_nAvailCount, 5);  // DSP1a..DSP1d, DSP2a
  const auto items = engine->ChanDlgItems(true);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_STREQ(items[4].GetString(), "DSP2a");
  engine->OnChanDlgOk(true, {0, 4});  // DSP1a and DSP2a
  ASSERT_EQ(engine->m_nSelTrigCount, 2);
  engine->OnConnect();
  Run(20);
  int controls = 0;
  for (int k = 0; k < 10; ++k) {
    const uint32_t t = link->NowTicks();
    link->Inject(server::kRecordTypeSpike, t, 1, 5);  // would be DSP2a's slot
    link->Inject(server::kRecordTypeSpike, t, 1, 0);
    link->Inject(server::kRecordTypeSpike, t, 1, 200);
    link->Inject(server::kRecordTypeSpike, t, 1, -1);
    link->Inject(server::kRecordTypeSpike, t, 0, 1);
    link->Inject(server::kRecordTypeSpike, t, 129, 1);
    if (k % 2 == 0) {
      link->Inject(server::kRecordTypeSpike, t + 400, 2, 1);  // DSP2a itself
      ++controls;
    }
    Run(25);
  }
  Run(20);
  engine->OnConnect();
  AvgSnapshot dsp1a, dsp2a;
  ASSERT_TRUE(engine->CopyAverage(0, dsp1a));
  ASSERT_TRUE(engine->CopyAverage(1, dsp2a));
  EXPECT_EQ(dsp2a.trig, 4);
  EXPECT_EQ(dsp2a.count, controls);
  EXPECT_EQ(dsp1a.count, 0);
}

// ---- bad server data ------------------------------------------------------------------------

TEST_F(MoxEngineTest, BadBlocksAreIgnoredAndRingsStayBounded) {
  Make(EvokedScenario());
  engine->OnConnect();
  MoxEngine& e = *engine;
  // Unit-level: a ring at a low rate keeps a bounded, non-negative count.
  ChanRing ring;
  ring.m_nRate = 200;
  ring.m_nCapacity = 1000;
  ring.m_pSamples.assign(1000, 0);
  int16_t samples[120] = {};
  for (int i = 0; i < 40; ++i) e.AppendSamples(ring, 120, samples);
  EXPECT_EQ(ring.m_nCount, 999);
  // Whole batches: sample counts above 120 or negative, channels out of range.
  LongWaveFormStructure* rec = e.Records();
  const int counts[] = {121, 127, 0x80, 0xFF};
  int n = 0;
  for (int c : counts) {
    rec[n] = LongWaveFormStructure{};
    rec[n].Head.Type = server::kRecordTypeContinuous;
    rec[n].Head.TimeStamp = 1000;
    rec[n].Head.Channel = 0;
    rec[n].Head.NumSamples = uint8_t(c);
    ++n;
  }
  for (int ch : {-1, 300, 4000}) {
    rec[n] = LongWaveFormStructure{};
    rec[n].Head.Type = server::kRecordTypeContinuous;
    rec[n].Head.Channel = int16_t(ch);
    rec[n].Head.NumSamples = 10;
    ++n;
  }
  EnterCriticalSection(&e.AverageLock());
  e.SplitRecords(n);
  e.CompleteTriggers();
  e.TrimQueues();
  e.TrimRings();
  LeaveCriticalSection(&e.AverageLock());
  EXPECT_EQ(e.Ring(0).m_nCount, 0);

  // A block that does not continue the ring (records lost between reads)
  // starts it again, so that no sample sits at a wrong time.
  auto block = [&](uint32_t stamp) {
    rec[0] = LongWaveFormStructure{};
    rec[0].Head.Type = server::kRecordTypeContinuous;
    rec[0].Head.TimeStamp = stamp;
    rec[0].Head.Channel = 0;
    rec[0].Head.NumSamples = 120;
    EnterCriticalSection(&e.AverageLock());
    e.SplitRecords(1);
    LeaveCriticalSection(&e.AverageLock());
  };
  block(40000);
  block(40000 + 4800);
  EXPECT_EQ(e.Ring(0).m_nCount, 240);
  block(40000 + 3 * 4800);  // one block missing
  EXPECT_EQ(e.Ring(0).m_nCount, 120);
  EXPECT_EQ(e.Ring(0).m_dwEnd, uint32_t(40000 + 4 * 4800));
}

TEST_F(MoxEngineTest, ContinuousChannelsAbove64AreAveraged) {
  Scenario sc = EvokedScenario();
  sc.slowChannels = 70;
  sc.rate = 4 + 70 * 1000 / 120 + 1;
  Make(sc);
  engine->OnConnect();
  engine->OnEventTriggered();
  engine->ChanDlgItems(false);
  engine->OnChanDlgOk(false, {66});  // AD67
  ASSERT_EQ(engine->m_nSelCont[0], 66);
  engine->OnConnect();
  Run(300);
  engine->OnConnect();
  AvgSnapshot a;
  ASSERT_TRUE(engine->CopyAverage(0, a));
  EXPECT_EQ(a.chan, 66);
  EXPECT_GT(a.count, 3);
}

TEST_F(MoxEngineTest, ChannelsAt200SamplesPerSecondStillAverage) {
  Scenario sc = EvokedScenario();
  sc.slowFrequency = 200;  // a ring of 1000 samples
  sc.rate = 8;
  Make(sc);
  engine->OnConnect();
  engine->OnEventTriggered();
  engine->OnConnect();
  Run(500);  // 10 s: about 20 triggers
  engine->OnConnect();
  EXPECT_LE(engine->Ring(0).m_nCount, 999);
  AvgSnapshot a;
  ASSERT_TRUE(engine->CopyAverage(0, a));
  EXPECT_EQ(a.window, 70);
  EXPECT_GE(a.count, 15);
  // The evoked response at 200 samples per second, 20 samples before the trigger.
  const auto& evoked = link->sim.EvokedResponse();
  const double bound = 5 * kNoiseSigma / std::sqrt(double(a.count)) + 0.5;
  for (int i = 0; i < a.window; ++i) {
    const int k = i - 20;
    ASSERT_NEAR(a.mean[size_t(i)], k >= 0 && k < int(evoked.size()) ? evoked[size_t(k)] : 0.0, bound) << i;
  }
}

// A window that is a whole number of samples only after rounding (55 ms at
// 250 samples per second is 13.75 samples): the one sweep of an average is
// exactly the run of samples that ends at the trigger's post time, never one
// sample further (which may not have arrived yet).
TEST_F(MoxEngineTest, ASweepIsTheSamplesUpToThePostTimeWhateverTheRounding) {
  Scenario sc = EvokedScenario();
  sc.slowFrequency = 250;  // 160 ticks per sample
  sc.rate = 9;             // 4 events and 4.2 blocks per second
  MoxSettings o;
  o.AveragingMode = 1;  // the first sweep alone
  o.AveragingCount = 1;
  ConnectEventTriggered(o, sc);
  view->texts[ids::kPreTime] = "25";
  view->texts[ids::kPostTime] = "30";
  engine->OnConnect();
  Run(150);
  engine->OnConnect();
  const AvgSnapshot a = Block0();
  ASSERT_EQ(a.count, 1);
  ASSERT_EQ(a.window, 14);

  // The samples of continuous channel 0 by time stamp, and the triggers.
  std::map<uint32_t, int16_t> samples;
  std::vector<uint32_t> triggers;
  for (const auto& r : link->Delivered()) {
    if (r.Head.Type == server::kRecordTypeContinuous && r.Head.Channel == 0)
      for (int j = 0; j < int(int8_t(r.Head.NumSamples)); ++j)
        samples[r.Head.TimeStamp + 160u * uint32_t(j)] = r.Samples[j];
    if (r.Head.Type == server::kRecordTypeEvent && r.Head.Channel == 1) triggers.push_back(r.Head.TimeStamp);
  }
  // Each trigger's sweep: the window's samples before its end (post time after the trigger).
  int matches = 0;
  for (uint32_t t : triggers) {
    const uint32_t from = t + 30 * 40 - 14 * 160;
    auto it = samples.lower_bound(from);
    std::vector<double> sweep;
    for (; it != samples.end() && sweep.size() < 14; ++it) sweep.push_back(it->second);
    if (sweep.size() == 14 && sweep == a.mean) ++matches;
  }
  EXPECT_EQ(matches, 1);
}

TEST_F(MoxEngineTest, StrobedWordsTriggerOnlyInsideTheirRangeAndTheEnvelopeFollowsTheMean) {
  Make(EvokedScenario());
  engine->OnConnect();
  engine->OnEventTriggered();
  engine->OnConnect();
  engine->OnConnect();  // started once (times set), the worker is gone
  MoxEngine& e = *engine;
  LongWaveFormStructure* rec = e.Records();
  const int values[] = {16383, 16384, 0, -1, 5};
  for (int i = 0; i < 5; ++i) {
    rec[i] = LongWaveFormStructure{};
    rec[i].Head.Type = server::kRecordTypeEvent;
    rec[i].Head.TimeStamp = uint32_t(1000 + i);
    rec[i].Head.Channel = server::kStrobeChannel;
    rec[i].Head.Unit = int16_t(values[i]);
  }
  rec[5] = LongWaveFormStructure{};
  rec[5].Head.Type = server::kRecordTypeEvent;
  rec[5].Head.Channel = 17;  // no event channel
  EnterCriticalSection(&e.AverageLock());
  e.SplitRecords(6);
  LeaveCriticalSection(&e.AverageLock());
  EXPECT_EQ(e.EventQueue(16).m_nPending, 3);  // 16383, 0 and 5

  // Sweeps of constant 100 then -100 with the envelope on: mean 0, min 0, max 100.
  MoxSettings o = e.Settings();
  o.ShowMinMax = 1;
  e.ApplyOptions(o);
  ChanRing ring;
  ring.m_nCapacity = 100;
  ring.m_pSamples.assign(100, 100);
  AvgBlock block;
  block.m_nWindow = 10;
  block.m_dMean.assign(kMaxWindow, 0);
  block.m_dMin.assign(kMaxWindow, 0);
  block.m_dMax.assign(kMaxWindow, 0);
  e.AddSweep(block, ring, 95);  // wraps round the ring's end
  std::fill(ring.m_pSamples.begin(), ring.m_pSamples.end(), int16_t(-100));
  e.AddSweep(block, ring, 0);
  EXPECT_EQ(block.m_nCount, 2);
  for (int i = 0; i < 10; ++i) {
    EXPECT_DOUBLE_EQ(block.m_dMean[size_t(i)], 0.0);
    EXPECT_DOUBLE_EQ(block.m_dMin[size_t(i)], 0.0);
    EXPECT_DOUBLE_EQ(block.m_dMax[size_t(i)], 100.0);
  }
}

TEST_F(MoxEngineTest, PendingTriggersBeyondTheQueueDropTheOldest) {
  Make(EvokedScenario());
  engine->OnConnect();
  engine->OnConnect();  // start
  engine->OnConnect();  // stop: the worker is gone, the test plays it
  MoxEngine& e = *engine;
  LongWaveFormStructure* rec = e.Records();
  // 385 spikes of one slot over several batches without completion (no
  // continuous data): the queue keeps the newest 384.
  int sent = 0;
  for (int batch = 0; batch < 5; ++batch) {
    const int n = batch < 4 ? 90 : 25;
    for (int i = 0; i < n; ++i) {
      rec[i] = LongWaveFormStructure{};
      rec[i].Head.Type = server::kRecordTypeSpike;
      rec[i].Head.TimeStamp = uint32_t(4000000 + 40 * sent++);
      rec[i].Head.Channel = 1;
      rec[i].Head.Unit = 1;
    }
    EnterCriticalSection(&e.AverageLock());
    e.SplitRecords(n);
    e.TrimQueues();
    LeaveCriticalSection(&e.AverageLock());
  }
  ASSERT_EQ(sent, 385);
  const TrigQueue& q = e.SpikeQueue(0);
  EXPECT_EQ(q.m_nPending, 384);
  EXPECT_EQ(q.m_pStamps[size_t(q.m_nRead)], uint32_t(4000000 + 40 + 10000));
  // A single batch beyond the whole capacity keeps the newest 512, then 384.
  for (int i = 0; i < 600; ++i) {
    rec[i] = LongWaveFormStructure{};
    rec[i].Head.Type = server::kRecordTypeSpike;
    rec[i].Head.TimeStamp = uint32_t(5000000 + 40 * i);
    rec[i].Head.Channel = 1;
    rec[i].Head.Unit = 1;
  }
  EnterCriticalSection(&e.AverageLock());
  e.SplitRecords(600);
  EXPECT_EQ(q.m_nPending, 512);
  EXPECT_EQ(q.m_pStamps[size_t(q.m_nRead)], uint32_t(5000000 + 40 * 88 + 10000));
  e.TrimQueues();
  LeaveCriticalSection(&e.AverageLock());
  EXPECT_EQ(q.m_nPending, 384);
}

// ---- the worker's life ------------------------------------------------------------------------

TEST_F(MoxEngineTest, StopAndStartAHundredTimesWhileDataFlowsAlwaysJoinTheWorker) {
  Make(EvokedScenario());
  engine->OnConnect();
  engine->OnEventTriggered();
  std::atomic<bool> pumping{true};
  std::thread pump([&] {
    while (pumping.load()) link->Step();
  });
  for (int i = 0; i < 100; ++i) {
    engine->OnConnect();
    ASSERT_EQ(engine->State(), 3);
    ASSERT_TRUE(engine->WorkerAlive());
    if (i % 10 == 0) {
      engine->ResetAverages();  // from this thread while the worker averages
      engine->OnFreeze();
      engine->OnFreeze();
    }
    engine->OnConnect();
    ASSERT_EQ(engine->State(), 2);
    ASSERT_FALSE(engine->WorkerAlive());
    ASSERT_EQ(MoxEngine::WorkersAlive(), 0);
  }
  EXPECT_EQ(MoxEngine::MostWorkersAlive(), 1);
  // Closing while running joins the worker before anything goes.
  engine->OnConnect();
  ASSERT_TRUE(engine->WorkerAlive());
  engine->OnDestroy();
  EXPECT_FALSE(engine->WorkerAlive());
  EXPECT_EQ(link->closes, 1);  // the client is closed after the join
  engine->OnConnect();         // state 2 again: start once more, then destroy running
  engine.reset();
  EXPECT_EQ(MoxEngine::WorkersAlive(), 0);
  pumping = false;
  pump.join();
}

TEST_F(MoxEngineTest, SilentServerEndsTheWorkerAndTheDialogReturnsToConnected) {
  VirtualClockScope clock;
  Make(EvokedScenario());
  engine->OnConnect();
  engine->OnConnect();
  Run(5);
  ASSERT_TRUE(WaitForVirtualClockSleepers(1, 60000));
  AdvanceVirtualClock(2000);
  ASSERT_TRUE(view->WaitWorkerEnded());
  engine->OnWorkerEnded();  // the dialog's handler of the posted notice
  EXPECT_EQ(engine->State(), 2);
  EXPECT_FALSE(engine->WorkerAlive());
  EXPECT_EQ(view->texts[ids::kConnect], "Start");
  EXPECT_EQ(view->Messages().back(), "The Server sent no data for 2 seconds - averaging stopped.");
  engine->OnConnect();  // starts again
  EXPECT_EQ(engine->State(), 3);
  Run(3);
}

}  // namespace
}  // namespace quilex::mox::testing
