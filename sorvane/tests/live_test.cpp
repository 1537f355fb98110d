// Sorvane's live source against the development server (a separate process
// in step mode, in the test's own session): the tuning curve of every unit
// peaks at the stimulus code the simulated rig tuned it to.
#include "DevServerProcess.h"
#include "engine_fixture.h"

#include <devserver/Options.h>
#include <devserver/Simulation.h>

#include <platform/testing/session.h>

#include <sorvane/logger.h>

#include <platform/debug.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <memory>
#include <tuple>

namespace quilex::sorvane {

namespace {

class SorvaneLive : public quilex::testing::SessionTest {
 protected:
  void TearDown() override {
    m_server.Stop();
    SessionTest::TearDown();
  }

  quilex::devserver::testing::DevServerProcess m_server;
};

// The spikes and events of a rig of 4 units on each channel with 128-byte
// records, as the server writes them (the same simulation, run here), and
// the data road reading them from the server in step mode.
class LiveRig {
 public:
  LiveRig(quilex::devserver::testing::DevServerProcess& server, int rate, int channels, int capacity = 65536,
          std::vector<std::string> extra = {})
      : m_server(server) {
    m_args = {"--seed",        "3",   "--spike-channels", std::to_string(channels),
              "--units",       "4",   "--rate",           std::to_string(rate),
              "--record-size", "128", "--capacity",       std::to_string(capacity)};
    m_args.insert(m_args.end(), extra.begin(), extra.end());
    quilex::devserver::ServerOptions options;
    bool help = false;
    std::string error;
    EXPECT_TRUE(quilex::devserver::ParseOptions(m_args, options, help, error)) << error;
    m_model = std::make_unique<quilex::devserver::Simulation>(options.scenario);
    m_engine.m_bInlineHelpers = true;
    m_engine.SetDocument(&m_doc);
    m_engine.SetMessageSink([](const std::string& text) { ADD_FAILURE() << text; });
  }
  ~LiveRig() { m_engine.DocumentGoing(&m_doc); }

  void Open() {
    ASSERT_NO_FATAL_FAILURE(m_server.Start(m_args, true));
    BindQuilClient();
    ASSERT_TRUE(m_engine.OpenDataRoad(2));
  }
  // n polls of the server (10 ms of the rig each), then one step of the data
  // source; the records that reached the source ring are added to m_kept.
  void Step(int polls) {
    ASSERT_NO_FATAL_FAILURE(m_server.Polls(polls));
    std::vector<uint8_t> written;
    for (int k = 0; k < polls; ++k) m_model->Poll(written);
    for (size_t at = 0; at + 128 <= written.size(); at += 128)
      if (written[at] == 1 || written[at] == 4) m_written.push_back(Record(&written[at]));
    m_engine.m_pDataSource->Step();
    RingBuffer<SourceRecord>* ring = m_engine.m_pSourceRing;
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    uint32_t count = 0;
    uint64_t lost = 0;
    while (SourceRecord* r = ring->RecordsFrom(m_position, count, &lost)) {
      ASSERT_EQ(lost, 0u) << "the test read the source ring too late";
      for (uint32_t k = 0; k < count; ++k) m_kept.push_back(Record(r[k]));
      m_position += count;
    }
  }

  // type, channel, unit, 40-bit stamp
  using Key = std::tuple<int, int, int, int64_t>;
  static Key Record(const uint8_t* w) {
    int16_t channel, unit;
    uint32_t low;
    std::memcpy(&channel, w + 8, 2);
    std::memcpy(&unit, w + 10, 2);
    std::memcpy(&low, w + 4, 4);
    return {w[0], channel, unit, int64_t(w[3]) << 32 | low};
  }
  static Key Record(const SourceRecord& r) {
    return {r.type, r.channel, r.unit, int64_t(r.stampHigh) << 32 | r.stampLow};
  }

  quilex::devserver::testing::DevServerProcess& m_server;
  std::vector<std::string> m_args;
  std::unique_ptr<quilex::devserver::Simulation> m_model;
  quilex::sorvane::VirtualClock m_clock;
  quilex::sorvane::ScopedClock m_scoped{&m_clock};
  SorvaneDocCore m_doc;
  SorvaneEngine m_engine;
  uint64_t m_position = 0;
  std::vector<Key> m_written, m_kept;
};

// A step that finds more new records than any one read used to take (20,000
// at 200,000 records/s) keeps every one of them, in the server's order.
TEST_F(SorvaneLive, EverySpikeAndEventOfABurstReachesTheSourceRingInOrder) {
  const struct { int rate, channels; } rigs[] = {{50000, 32}, {100000, 64}, {200000, 128}};
  for (const auto& r : rigs) {
    SCOPED_TRACE(r.rate);
    LiveRig rig(m_server, r.rate, r.channels);
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    for (int step = 0; step < 20; ++step) ASSERT_NO_FATAL_FAILURE(rig.Step(10));  // 2 s of the rig
    EXPECT_GT(rig.m_written.size(), size_t(r.rate) * 19 / 10);
    EXPECT_EQ(rig.m_kept.size(), rig.m_written.size());
    EXPECT_TRUE(rig.m_kept == rig.m_written);
    EXPECT_EQ(rig.m_engine.RecordsPassedOver(), 0u);
    m_server.Stop();
  }
}

// The server restarts its record count (at poll 25, between two steps of
// the data source): the records written before the restart that the source
// had not yet taken and those written since all reach the source ring, in
// the server's order; none is passed over, silently or not.
TEST_F(SorvaneLive, ARestartOfTheServersCountLosesNoRecord) {
  LiveRig rig(m_server, 200000, 128, 65536, {"--inject", "reset@25"});
  ASSERT_NO_FATAL_FAILURE(rig.Open());
  for (int step = 0; step < 6; ++step) ASSERT_NO_FATAL_FAILURE(rig.Step(10));
  EXPECT_GT(rig.m_written.size(), 100000u);
  EXPECT_EQ(rig.m_kept.size() + rig.m_engine.RecordsPassedOver(), rig.m_written.size());
  EXPECT_EQ(rig.m_engine.RecordsPassedOver(), 0u);
  EXPECT_TRUE(rig.m_kept == rig.m_written);
}

// A server ring far larger than the default read: a source one second behind
// (200,000 records) takes every record the ring still holds.
TEST_F(SorvaneLive, AReaderBehindByLessThanALargeRingLosesNothing) {
  LiveRig rig(m_server, 200000, 128, 1000000);
  rig.m_doc.m_uiSourceBufferSize = 1000000;
  ASSERT_NO_FATAL_FAILURE(rig.Open());
  EXPECT_EQ(rig.m_engine.m_pDataSource->LiveBufferRecords(), 999999);
  ASSERT_NO_FATAL_FAILURE(rig.Step(10));
  ASSERT_NO_FATAL_FAILURE(rig.Step(100));  // a stall of 1 s
  ASSERT_NO_FATAL_FAILURE(rig.Step(10));
  EXPECT_GT(rig.m_written.size(), 200000u);
  EXPECT_EQ(rig.m_engine.RecordsPassedOver(), 0u);
  EXPECT_TRUE(rig.m_kept == rig.m_written);
}

// A reader the server's ring wraps past keeps the newest records in order,
// and counts every one it passed over; with the logger off, as in the
// running program, each loss goes to the debug output with its time.
TEST_F(SorvaneLive, RecordsTheServersRingNoLongerHeldAreCountedAndReported) {
  struct Lines : ZylLogSubscriber {
    void Write(int32_t, const char*, int32_t, const std::tm&, const char* message) override { text.push_back(message); }
    std::vector<std::string> text;
  } lines;
  g_logger.Subscribe(&lines);
  std::vector<std::string> debug;
  std::mutex csDebug;
  quilex::SetDebugHook([&](const std::string& text) {
    std::lock_guard<std::mutex> lock(csDebug);
    debug.push_back(text);
  });
  uint64_t passed = 0;
  for (bool logging : {true, false}) {
    SCOPED_TRACE(logging ? "logger on" : "logger off");
    g_logger.SetEnabled(logging);
    lines.text.clear();
    debug.clear();
    LiveRig rig(m_server, 100000, 16, 4096);
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    for (int step = 0; step < 5; ++step) ASSERT_NO_FATAL_FAILURE(rig.Step(10));  // 10,000 records a step
    passed = rig.m_engine.RecordsPassedOver();
    EXPECT_GT(passed, 5u * (10000 - 4096) * 9 / 10);
    EXPECT_EQ(rig.m_kept.size() + passed, rig.m_written.size());
    size_t at = 0;  // the kept records come in the server's order
    for (const auto& k : rig.m_kept) {
      while (at < rig.m_written.size() && rig.m_written[at] != k) ++at;
      ASSERT_LT(at, rig.m_written.size());
      ++at;
    }
    if (logging) {
      ASSERT_FALSE(lines.text.empty());
      EXPECT_NE(lines.text.front().find("passed over by the live data source"), std::string::npos)
          << lines.text.front();
    } else {
      EXPECT_TRUE(lines.text.empty());
    }
    // One debug line for each loss: "Sorvane: YYYY-MM-DD HH:MM:SS: N records
    // passed over by the live data source (total since connecting)".
    std::lock_guard<std::mutex> lock(csDebug);
    uint64_t sum = 0, total = 0;
    for (const std::string& line : debug) {
      unsigned long long n = 0, since = 0;
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
      char where[40] = {};
      if (std::sscanf(line.c_str(), "Sorvane: %d-%d-%d %d:%d:%d: %llu records passed over by the %39[a-z ] (%llu", &y,
                      &mo, &d, &h, &mi, &sec, &n, where, &since) != 9)
        continue;
      EXPECT_GE(y, 2000) << line;
      std::string source = where;
      while (!source.empty() && source.back() == ' ') source.pop_back();
      EXPECT_EQ(source, "live data source") << line;
      sum += n;
      total = since;
    }
    EXPECT_EQ(sum, passed);
    EXPECT_EQ(total, passed);
    m_server.Stop();
  }
  quilex::SetDebugHook(nullptr);
  g_logger.SetEnabled(true);
  g_logger.Unsubscribe(&lines);
}

TEST_F(SorvaneLive, TuningCurvesPeakAtThePreferredCodes) {
  const std::vector<std::string> args = {"--seed", "3", "--spike-channels", "4", "--units", "2", "--rate", "4000"};
  quilex::devserver::ServerOptions options;
  bool help = false;
  std::string error;
  ASSERT_TRUE(quilex::devserver::ParseOptions(args, options, help, error)) << error;
  const quilex::devserver::Simulation model(options.scenario);
  ASSERT_NO_FATAL_FAILURE(m_server.Start(args, true));

  BindQuilClient();
  quilex::sorvane::VirtualClock clock;
  quilex::sorvane::ScopedClock scoped(&clock);
  SorvaneDocCore doc;
  SorvaneEngine engine;
  engine.m_bInlineHelpers = true;
  engine.SetDocument(&doc);
  engine.SetMessageSink([](const std::string& text) { ADD_FAILURE() << text; });
  doc.m_bAutoAddUnits = false;
  doc.SetStatOptions(0, 0.0, 30);
  doc.SetDefaultResponseRange(8, 29);  // 30..250 ms after the strobe word
  const int codes = options.scenario.directions;
  for (int code = 0; code < codes; ++code) doc.AddEvent(new EventDef(1, code, 0));
  for (int c = 1; c <= 4; ++c)
    for (int u = 1; u <= 2; ++u) doc.AddUnit(new UnitDef(c, u));

  ASSERT_TRUE(engine.OpenDataRoad(2));
  EXPECT_EQ(engine.m_dTicksPerSecond.load(), 40000.0);
  EXPECT_EQ(engine.m_iSpikeChannels.load(), 4);
  EXPECT_EQ(engine.m_pDataSource->GetEventName(0), "Trigger");
  // 45 s of the rig, read in steps of 100 ms.
  for (int step = 0; step < 450; ++step) {
    ASSERT_NO_FATAL_FAILURE(m_server.Polls(10));
    engine.m_pDataSource->Step();
    engine.m_pHistoizer->ProcessAvailable();
  }
  ASSERT_GT(engine.m_pCalculator->Recalculate(), 0);
  for (int u = 0; u < 8; ++u) {
    int channel = u / 2 + 1, unit = u % 2 + 1;
    int best = -1;
    double bestMean = -1;
    int trials = 0;
    for (int code = 0; code < codes; ++code) {
      int32_t slot = engine.FindResponseRecord(doc.GetResponseDef(code));
      ASSERT_GE(slot, 0);
      const double* v = engine.m_pResponseRing->Slot(slot)->Values();
      if (v[3 * u] > bestMean) {
        bestMean = v[3 * u];
        best = code;
      }
      trials += static_cast<int>(v[3 * u + 2]);
    }
    EXPECT_GE(trials, 30) << "unit " << channel << "/" << unit;
    EXPECT_EQ(best, model.PreferredCode(channel, unit)) << "unit " << channel << "/" << unit;
  }
  engine.DocumentGoing(&doc);
}

}  // namespace

}  // namespace quilex::sorvane
