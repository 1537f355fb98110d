// The simulated rig: repeatable, shaped like a tuned recording, and written
// into the ring by the clients' rules.
#include <devserver/Options.h>
#include <devserver/RingWriter.h>
#include <devserver/Simulation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

using namespace quilex::devserver;
using namespace quilex::server;

namespace {

// `bytes` points into the buffer given to Records, so it is only valid as long as that buffer is
// neither changed nor destroyed. The other fields are copies.
struct Rec {
  int type, channel, unit, count;
  uint64_t stamp;
  const uint8_t* bytes;
};

// Steps through the buffer in whole records and leaves out a shorter rest at the end. The fields
// are read with memcpy because the byte buffer promises no alignment.
std::vector<Rec> Records(const std::vector<uint8_t>& out, int recordSize) {
  std::vector<Rec> r;
  for (size_t off = 0; off + size_t(recordSize) <= out.size(); off += size_t(recordSize)) {
    const uint8_t* b = out.data() + off;
    uint32_t low;
    int16_t ch, unit;
    std::memcpy(&low, b + 4, 4);
    std::memcpy(&ch, b + 8, 2);
    std::memcpy(&unit, b + 10, 2);
    // Byte 3 holds the upper 8 bits of the 40-bit stamp and bytes 4 to 7 the lower 32. A 1 in byte
    // 3 with a low part of 5 gives 2^32 + 5. The type is read as a signed byte.
    r.push_back({int(int8_t(b[0])), ch, unit, b[15], uint64_t(b[3]) << 32 | low, b});
  }
  return r;
}

// Each call builds a new Simulation, so two calls with the same scenario start from the same state
// and share nothing.
std::vector<uint8_t> RunPolls(const Scenario& sc, int polls) {
  Simulation sim(sc);
  std::vector<uint8_t> out;
  for (int i = 0; i < polls; ++i) sim.Poll(out);
  return out;
}

}  // namespace

TEST(DevServerSimulation, SameSeedSameRecordsOtherSeedOthers) {
  Scenario sc;
  sc.recordSize = 256;
  sc.rate = 5000;
  const auto a = RunPolls(sc, 60), b = RunPolls(sc, 60);
  EXPECT_EQ(a, b);
  // Only the seed changes, so a difference in the records can come from nothing else.
  sc.seed = 2;
  EXPECT_NE(RunPolls(sc, 60), a);
}

TEST(DevServerSimulation, TrialsAreStrobeWordThenTrigger) {
  Scenario sc;
  sc.rate = 3000;
  Simulation sim(sc);
  std::vector<uint8_t> out;
  for (int i = 0; i < 350; ++i) sim.Poll(out);  // 3.5 s
  std::vector<Rec> events;
  uint64_t last = 0;
  for (const Rec& r : Records(out, sc.recordSize)) {
    ASSERT_GE(r.stamp, last) << "time order";
    last = r.stamp;
    if (r.type == kRecordTypeEvent) events.push_back(r);
  }
  // Trials start at 0, 1, 2 and 3 s within the 3.5 s, and each gives a strobe word and a trigger:
  // 4 * 2 = 8 events, with the strobe at the even index.
  ASSERT_EQ(events.size(), 8u);
  ASSERT_EQ(sim.StrobedCodes().size(), 4u);
  for (size_t t = 0; t < 4; ++t) {
    const Rec& strobe = events[2 * t];
    const Rec& trigger = events[2 * t + 1];
    EXPECT_EQ(strobe.channel, kStrobeChannel);
    EXPECT_EQ(strobe.unit, sim.StrobedCodes()[t]);
    // A trial lasts 1 s by default, or 40000 ticks of 25 us. The trigger follows 10 ms later,
    // which is 400 ticks.
    EXPECT_EQ(strobe.stamp, t * 40000);
    EXPECT_EQ(trigger.channel, kTriggerEventChannel);
    EXPECT_EQ(trigger.stamp, t * 40000 + 400);
  }
}

TEST(DevServerSimulation, GateEventsFrameTheStimulus) {
  Scenario sc;
  sc.gateEvents = true;
  sc.rate = 500;
  Simulation sim(sc);
  std::vector<uint8_t> out;
  for (int i = 0; i < 200; ++i) sim.Poll(out);  // 2 s
  std::vector<std::pair<int, uint64_t>> events;
  for (const Rec& r : Records(out, sc.recordSize))
    if (r.type == kRecordTypeEvent) events.push_back({r.channel, r.stamp});
  // The gate opens with the trigger at tick 400 and closes after the default 500 ms of stimulus:
  // 400 + 20000 = 20400. The second trial repeats this 40000 ticks later.
  const std::vector<std::pair<int, uint64_t>> expected = {{kStrobeChannel, 0},          {kTriggerEventChannel, 400},
                                                          {kGateOnEventChannel, 400},   {kGateOffEventChannel, 20400},
                                                          {kStrobeChannel, 40000},      {kTriggerEventChannel, 40400},
                                                          {kGateOnEventChannel, 40400}, {kGateOffEventChannel, 60400}};
  EXPECT_EQ(events, expected);
}

// Clients gate by the order of records: a gate-off must follow every record
// stamped before it, and each record comes in the poll that covers its stamp
// (a trigger later than the poll, a gate-off long after its trial's start).
TEST(DevServerSimulation, EveryRecordComesInThePollOfItsStampAndInStampOrder) {
  struct Case {
    const char* name;
    int trialMs, triggerDelayMs, stimulusMs, pollMs, recordSize;
  };
  // Each case puts an event where a poll-by-poll generator could misplace it. A delay of 35 ms
  // falls into the fourth 10 ms poll of its trial. A stimulus of 100 ms in a 100 ms trial ends on
  // the very tick at which the next trial starts. Trials of 7 ms put two or three starts into one
  // 20 ms poll.
  const Case cases[] = {
      {"trigger later than its poll", 300, 35, 200, 10, 128},
      {"stimulus to the next trial", 100, 0, 100, 10, 16},
      {"several trials a poll", 7, 3, 4, 20, 128},
      {"long-wave mode", 250, 25, 120, 10, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario sc;
    sc.gateEvents = true;
    sc.rate = 3000;
    sc.trialMs = c.trialMs;
    sc.triggerDelayMs = c.triggerDelayMs;
    sc.stimulusMs = c.stimulusMs;
    sc.pollMs = c.pollMs;
    sc.recordSize = c.recordSize;
    sc.slowChannels = 2;
    ASSERT_EQ(sc.Check(), "");
    Simulation sim(sc);
    // Only the decoded fields may be used from here: `out` is local to each pass, so the `bytes`
    // pointers are dead once the pass ends.
    std::vector<Rec> ring;  // spikes and events of all polls, in the order written
    // One millisecond is 40 ticks, so a 10 ms poll covers 400 of them and poll p runs from p * 400
    // up to, but not including, (p + 1) * 400.
    const uint64_t pollTicks = uint64_t(c.pollMs) * 40;
    for (int p = 0; p < 150; ++p) {
      std::vector<uint8_t> out;
      sim.Poll(out);
      for (const Rec& r : Records(out, sc.recordSize)) {
        if (r.type == kRecordTypeContinuous) continue;  // stamped at their first sample, come once complete
        ASSERT_GE(r.stamp, p * pollTicks) << "poll " << p;
        ASSERT_LT(r.stamp, (p + 1) * pollTicks) << "poll " << p << " channel " << r.channel;
        ring.push_back(r);
      }
    }
    int gateOffs = 0, open = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
      if (i) {
        ASSERT_GE(ring[i].stamp, ring[i - 1].stamp) << "record " << i;
      }
      if (ring[i].type != kRecordTypeEvent) continue;
      if (ring[i].channel == kGateOnEventChannel) ++open;
      if (ring[i].channel != kGateOffEventChannel) continue;
      // With a stimulus that lasts to the next trial, the gate-off and the next gate-on share a
      // stamp. The gate-off must be written first; otherwise `open` would already be 2 here.
      ASSERT_EQ(open, 1) << "a gate-off closes the gate its own trial opened";
      --open;
      ++gateOffs;
      for (size_t k = i + 1; k < ring.size(); ++k)
        ASSERT_GE(ring[k].stamp, ring[i].stamp) << "a record stamped before the gate-off comes after it";
    }
    const int64_t trialTicks = int64_t(c.trialMs) * 40;
    // Trial k closes its gate at k * trialTicks + (delay + stimulus) * 40, and the run ends just
    // before 150 * pollTicks. In the first case that gives (59999 - 9400) / 12000 = 4, plus one
    // for trial 0, so five gate-offs, the last at tick 57400.
    const int64_t lastOff = (150 * int64_t(pollTicks) - 1 - (c.triggerDelayMs + c.stimulusMs) * 40) / trialTicks + 1;
    EXPECT_EQ(gateOffs, lastOff) << "every gate-off due within the run, none later";
  }
}

TEST(DevServerSimulation, DeliversTheAskedRateAndFortyBitStamps) {
  Scenario sc;
  sc.rate = 100000;
  sc.spikeChannels = 128;
  sc.unitsPerChannel = 4;
  Simulation sim(sc);
  std::vector<uint8_t> out;
  int64_t total = 0;
  for (int i = 0; i < 200; ++i) {  // 2 s
    // The buffer is emptied each time because only the counts that Poll returns are needed.
    out.clear();
    total += sim.Poll(out);
  }
  // The total covers 2 s, so half of it is the rate. The spikes are random, hence the margin of 5
  // percent.
  EXPECT_NEAR(double(total) / 2.0, 100000.0, 5000.0);

  // Past 2^32 ticks the upper byte carries on.
  Scenario longRun;
  longRun.rate = 1000;
  // The run starts 200 ticks before the 32-bit limit and the poll covers 400, so the limit falls
  // in its middle and the last record should lie beyond it.
  longRun.startTicks = (uint64_t(1) << 32) - 200;  // 107374 s into the run
  Simulation slow(longRun);
  out.clear();
  slow.Poll(out);
  const auto recs = Records(out, longRun.recordSize);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().stamp >> 32, 1u);
  EXPECT_EQ(recs.back().bytes[3], 1);
}

TEST(DevServerSimulation, UnitsFireMostForTheirPreferredCode) {
  Scenario sc;
  sc.spikeChannels = 2;
  sc.unitsPerChannel = 2;
  sc.rate = 400;
  Simulation sim(sc);
  std::vector<uint8_t> out;
  for (int i = 0; i < 30000; ++i) sim.Poll(out);           // 300 trials
  std::map<std::pair<int, int>, std::vector<int>> counts;  // (channel, unit) -> per code
  // The codes are looked up after the polls because each trial adds its own as it is simulated.
  const auto& codes = sim.StrobedCodes();
  for (const Rec& r : Records(out, sc.recordSize)) {
    if (r.type != kRecordTypeSpike) continue;
    const uint64_t trial = r.stamp / 40000, inTrial = r.stamp % 40000;
    // Only spikes within the stimulus count: it starts with the trigger at tick 400 and lasts 500
    // ms, or 20000 ticks. Outside this window the code need not affect the rate.
    if (inTrial < 400 || inTrial >= 400 + 20000) continue;  // stimulus window
    auto& v = counts[{r.channel, r.unit}];
    // The resize fills a new entry with zeros and changes nothing on later passes.
    v.resize(size_t(sc.directions));
    ++v[size_t(codes[trial])];
  }
  ASSERT_EQ(counts.size(), 4u);
  // The codes need not come up equally often, so the counts are divided by the number of trials
  // each code really had.
  std::vector<int> trialsPerCode(size_t(sc.directions));
  for (size_t t = 0; t < 300; ++t) ++trialsPerCode[size_t(codes[t])];
  for (auto& [key, v] : counts) {
    const int pref = sim.PreferredCode(key.first, key.second);
    // The code half a turn away, with wrap-around: with 8 directions and a preferred code of 6 it
    // is (6 + 4) % 8 = 2.
    const int anti = (pref + sc.directions / 2) % sc.directions;
    const double atPref = double(v[size_t(pref)]) / trialsPerCode[size_t(pref)];
    const double atAnti = double(v[size_t(anti)]) / trialsPerCode[size_t(anti)];
    // expected 3.0 vs 0.2 times the base rate
    EXPECT_GT(atPref, 5 * atAnti) << key.first << "/" << key.second;
    // The rate is in spikes a second and the stimulus lasts half a second, so a rate of 30 Hz
    // would mean 15 spikes a trial.
    const double expected = sim.RateHz(key.first, key.second, pref, true) * 0.5;
    EXPECT_NEAR(atPref, expected, expected * 0.25);
  }
}

TEST(DevServerSimulation, ContinuousChannelsCarryEachUnitsTemplate) {
  // One unit on one channel keeps the average below clear of other waveforms. The continuous
  // samples around all spikes are added up, so that whatever is not tied to the spike averages out
  // and the template remains.
  Scenario sc;
  sc.recordSize = 256;
  sc.spikeChannels = 1;
  sc.unitsPerChannel = 1;
  sc.slowChannels = 2;
  sc.stimulusMs = 0;  // spikes independent of the triggers
  sc.rate = 60;
  Simulation sim(sc);
  std::vector<uint8_t> out;
  for (int i = 0; i < 6000; ++i) sim.Poll(out);  // 60 s
  std::map<int64_t, int16_t> slow0;              // sample index -> value
  std::vector<uint64_t> spikes;
  uint64_t lastBlock = 0;
  for (const Rec& r : Records(out, 256)) {
    if (r.type == kRecordTypeSpike) spikes.push_back(r.stamp);
    if (r.type != kRecordTypeContinuous) continue;
    ASSERT_EQ(r.count, 120);
    if (r.channel != 0) continue;
    if (lastBlock) {
      EXPECT_EQ(r.stamp - lastBlock, 120u * 40) << "block stamps advance by 40 ticks a sample";
    }
    lastBlock = r.stamp;
    for (int i = 0; i < 120; ++i) {
      int16_t v;
      std::memcpy(&v, r.bytes + 16 + 2 * i, 2);
      // One sample at 1 kHz spans 40 ticks, so stamp / 40 is the index of the first sample in the
      // block. A block stamped 4800 starts at sample 120.
      slow0[int64_t(r.stamp / 40) + i] = v;
    }
  }
  ASSERT_GT(spikes.size(), 1000u);
  const auto& tpl = sim.ContinuousTemplate(1, 1);
  // Eight samples before the spike are kept in front of the template, so index k + 8 belongs to
  // sample k.
  std::vector<double> sum(kContinuousTemplateLength + 8, 0);
  int used = 0;
  for (uint64_t s : spikes) {
    // Rounds up to the first sample at or after the spike: a stamp of 40 gives sample 1 and a
    // stamp of 41 gives sample 2.
    const int64_t j0 = int64_t((s + 39) / 40);
    // Leaves out spikes near the start or the end of the run whose samples were not all delivered.
    // Testing the two ends is enough because the blocks follow each other without gaps, as checked
    // above.
    if (!slow0.count(j0 - 8) || !slow0.count(j0 + kContinuousTemplateLength - 1)) continue;
    for (int k = -8; k < kContinuousTemplateLength; ++k) sum[size_t(k + 8)] += slow0[j0 + k];
    ++used;
  }
  // The mean of the eight samples before the spike is taken as the level to subtract, so that a
  // constant offset does not count as a difference from the template.
  double base = 0;
  for (int k = 0; k < 8; ++k) base += sum[size_t(k)] / used / 8;
  for (int k = 0; k < kContinuousTemplateLength; ++k)
    EXPECT_NEAR(sum[size_t(k + 8)] / used - base, tpl[size_t(k)], 12.0) << "sample " << k;
}

TEST(DevServerRingWriter, CountsOnlyCompleteRecordsAndInjectsFaults) {
  const int size = 128, capacity = 4;
  std::vector<uint8_t> map(DataMappingSize(size, capacity), 0);
  RingWriter w(map.data(), map.size(), size, capacity, 120);
  const DataMappingHeader& h = *reinterpret_cast<const DataMappingHeader*>(map.data());
  EXPECT_EQ(h.recordSize, 128);
  EXPECT_EQ(h.capacity, 4);
  EXPECT_EQ(h.firstSlotOffset, kFirstSlotOffset);
  EXPECT_EQ(size_t(h.size), map.size());
  std::vector<uint8_t> recs(size_t(size) * 6);
  // Each record is filled with its own number from 1, so any byte in a slot tells which record was
  // written there.
  for (size_t i = 0; i < recs.size(); ++i) recs[i] = uint8_t(i / size + 1);
  w.Append(recs.data(), 6);
  // The count goes on past the capacity and does not wrap; only the slot does. Record 5, counted
  // from 0, goes to slot 5 % 4 = 1 and carries the value 6.
  EXPECT_EQ(h.recordsWritten, 6);
  EXPECT_EQ(map[kFirstSlotOffset + 1 * size], 6) << "record 5 in slot 1";

  // The next record, number 6, goes to slot 2. The count already includes it, its first byte is
  // right, and byte 100 still shows the filler, as a reader would see a record that is half
  // written.
  w.TearNextRecord();
  w.Append(recs.data(), 1);
  EXPECT_EQ(h.recordsWritten, 7);
  const uint8_t* slot2 = map.data() + kFirstSlotOffset + 2 * size;
  EXPECT_EQ(slot2[0], 1);
  EXPECT_EQ(slot2[100], 0xA5) << "counted before complete";
  // An append of no records still finishes the torn one, so a fault does not need new data to end.
  w.Append(recs.data(), 0);
  EXPECT_EQ(slot2[100], 1) << "completed by the next write";

  w.ShowNegativeCount();
  EXPECT_EQ(h.recordsWritten, -1);
  // The negative count is only shown and not remembered: the writer keeps its own count of 7, and
  // the next append publishes 8.
  w.Append(recs.data(), 1);
  EXPECT_EQ(h.recordsWritten, 8);
  w.ResetCount();
  EXPECT_EQ(h.recordsWritten, 0);
  w.SetHeaderWord(offsetof(DataMappingHeader, capacity), 0);
  EXPECT_EQ(h.capacity, 0);
}

TEST(DevServerOptions, ParsesTheDocumentedOptionsAndRefusesBadValues) {
  ServerOptions o;
  bool help = false;
  std::string error;
  ASSERT_TRUE(ParseOptions({"--seed",   "7",        "--spike-channels", "64",     "--units",          "4",
                            "--rate",   "100000",   "--record-size",    "256",    "--capacity",       "131072",
                            "--tick",   "40",       "--duration",       "2.5",    "--step",           "/Automation",
                            "--inject", "reset@30", "--command-log",    "/tmp/x", "--word",           "9=0",
                            "--word",   "18=-1",    "--version",        "115",    "--slow-frequency", "500"},
                           o, help, error))
      << error;
  EXPECT_EQ(o.scenario.seed, 7u);
  EXPECT_EQ(o.scenario.spikeChannels, 64);
  EXPECT_EQ(o.scenario.unitsPerChannel, 4);
  EXPECT_EQ(o.scenario.rate, 100000);
  EXPECT_TRUE(o.scenario.longWave());
  EXPECT_EQ(o.scenario.capacity, 131072);
  EXPECT_EQ(o.scenario.tick, 40);
  EXPECT_DOUBLE_EQ(o.durationSeconds, 2.5);
  EXPECT_TRUE(o.step && o.automation);
  EXPECT_EQ(o.scenario.version, 115);
  EXPECT_EQ(o.scenario.slowFrequency, 500);
  // The option can be repeated; the pairs stay in the order given, and negative values are
  // accepted.
  EXPECT_EQ(o.words, (std::vector<std::pair<int, int32_t>>{{9, 0}, {18, -1}}));
  // "reset@30" is split at the @ into the fault and the number of the poll at which it strikes.
  ASSERT_EQ(o.injections.size(), 1u);
  EXPECT_EQ(o.injections[0].fault, Fault::CounterReset);
  EXPECT_EQ(o.injections[0].atPoll, 30);
  ASSERT_TRUE(ParseOptions({"--help"}, o, help, error));
  EXPECT_TRUE(help);
  EXPECT_NE(std::string(UsageText()).find("--record-size"), std::string::npos);

  // Besides values out of range, these cover an option without its value, text after a number, an
  // unknown fault or option, a word index past the end, and numbers that do not fit in 32 bits.
  const std::vector<std::vector<std::string>> bad = {
      {"--tick", "33"},          {"--record-size", "200"},
      {"--units", "5"},          {"--spike-channels", "0"},
      {"--rate", "-1"},          {"--rate", "12abc"},
      {"--capacity", "1"},       {"--duration", "0"},
      {"--duration", "abc"},     {"--seed"},
      {"--inject", "melt"},      {"--inject", "torn@x"},
      {"--frobnicate"},          {"--capacity", "99999999999"},
      {"--word", "85=1"},        {"--word", "9"},
      {"--word", "x=1"},         {"--word", "3=99999999999"},
      {"--slow-frequency", "0"},
  };
  for (const auto& args : bad) {
    // Each case gets new options, so nothing that an earlier refused call had already set can
    // affect the next.
    ServerOptions fresh;
    EXPECT_FALSE(ParseOptions(args, fresh, help, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
  // Tabs separate like blanks, and blanks at either end or in a row produce no empty arguments.
  EXPECT_EQ(SplitOptionText("  --seed 3\t--step "), (std::vector<std::string>{"--seed", "3", "--step"}));
}

TEST(DevServerOptions, TrialTimingOptions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    int trialMs, triggerDelayMs, stimulusMs;  // when ok
    const char* inError;                      // when not
  };
  // The cases sit on the limits. A delay of 100 and a stimulus of 200 exactly fill a trial of 300
  // and are accepted. With the default delay of 10, a stimulus of 491 needs 501 ms and does not
  // fit in 500. The delay alone must stay below the trial, so 100 in 100 is refused, and 1500
  // fails against the default trial of 1000.
  const Case cases[] = {
      {{}, true, 1000, 10, 500, ""},
      {{"--trial-ms", "250", "--trigger-delay-ms", "0", "--stimulus-ms", "0"}, true, 250, 0, 0, ""},
      {{"--trial-ms", "300", "--trigger-delay-ms", "100", "--stimulus-ms", "200"}, true, 300, 100, 200, ""},
      {{"--trial-ms", "86400000", "--stimulus-ms", "3600000"}, true, 86400000, 10, 3600000, ""},
      {{"--trial-ms", "0"}, false, 0, 0, 0, "--trial-ms"},
      {{"--trial-ms", "-5"}, false, 0, 0, 0, "--trial-ms"},
      {{"--trial-ms", "86400001"}, false, 0, 0, 0, "--trial-ms"},
      {{"--trial-ms", "1.5"}, false, 0, 0, 0, "--trial-ms"},
      {{"--trial-ms"}, false, 0, 0, 0, "needs a value"},
      {{"--trigger-delay-ms", "-1"}, false, 0, 0, 0, "--trigger-delay-ms"},
      {{"--trial-ms", "100", "--trigger-delay-ms", "100"}, false, 0, 0, 0, "--trigger-delay-ms 100"},
      {{"--trigger-delay-ms", "1500"}, false, 0, 0, 0, "shorter than the trial"},
      {{"--stimulus-ms", "-1"}, false, 0, 0, 0, "--stimulus-ms"},
      {{"--stimulus-ms", "x"}, false, 0, 0, 0, "--stimulus-ms"},
      {{"--trial-ms", "500", "--stimulus-ms", "491"}, false, 0, 0, 0, "--stimulus-ms 491"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ServerOptions o;
    bool help = false;
    std::string error;
    ASSERT_EQ(ParseOptions(c.args, o, help, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(o.scenario.trialMs, c.trialMs);
      EXPECT_EQ(o.scenario.triggerDelayMs, c.triggerDelayMs);
      EXPECT_EQ(o.scenario.stimulusMs, c.stimulusMs);
    } else {
      // The message has to name the option at fault, so that a user who gave several knows which
      // one to change.
      EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
  }
  for (const char* name : {"--trial-ms", "--trigger-delay-ms", "--stimulus-ms"})
    EXPECT_NE(std::string(UsageText()).find(name), std::string::npos) << name;
}
