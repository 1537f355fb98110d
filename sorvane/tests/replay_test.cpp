// Replay of recorded data files: header, names, pacing, looping, and files
// that are bad in every way the format allows.
#include "engine_fixture.h"

#include <platform/namedfile.h>
#include <platform/tempdir.h>
#include <platform/testing/namedfiles.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quilex::sorvane {

namespace {

class Replay : public RoadTest {
 protected:
  // Looks the source up on each call, since a test may open another file; valid only while the
  // engine has a source.
  DataSource& Source() { return *m_engine.m_pDataSource; }

  // Starts at position 0 on each call, so the result holds all records still in the ring, not just
  // new ones. RecordsFrom hands out runs that end at the wrap, hence the loop. Once the ring has
  // wrapped, overwritten records are missing from the result.
  std::vector<SourceRecord> Delivered() {
    std::vector<SourceRecord> out;
    RingBuffer<SourceRecord>* ring = m_engine.m_pSourceRing;
    uint64_t position = 0;
    uint32_t count = 0;
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    while (SourceRecord* r = ring->RecordsFrom(position, count)) {
      out.insert(out.end(), r, r + count);
      position += count;
    }
    return out;
  }

  // Steps until the end is reported (loop off); false if it never comes.
  bool RunToEnd(int maxSteps = 2000) {
    Source().SetLoop(false);
    // An end hint left from an earlier replay would stop this loop before its first step. The
    // check after it also fails if the end was reported twice.
    for (int k = 0; k < maxSteps && HintCount(12) == 0; ++k) Source().Step();
    return HintCount(12) == 1;
  }
};

TEST_F(Replay, HeaderNamesAndTimeBase) {
  qzdtest::FileHeader h;
  h.ticksPerSecond = 25000;
  h.spikeNames = {"sig001a", "sig\xE9"};  // a Latin-1 name
  h.eventNames = {"Start", "Stop", "Strobe"};
  h.slowChannels = 2;
  qzdtest::QzdWriter w(h);
  w.Spike(10, 1, 1);
  std::string path = qzdtest::TempPath("names.qzd");
  ASSERT_TRUE(w.Save(path));
  ASSERT_TRUE(OpenReplay(path));
  EXPECT_EQ(m_engine.m_dTicksPerSecond.load(), 25000.0);
  EXPECT_EQ(m_engine.m_iSpikeChannels.load(), 2);
  EXPECT_EQ(m_engine.m_iChannelGrouping.load(), 2);
  EXPECT_EQ(Source().m_iDataChannelGrouping, 3);
  EXPECT_EQ(Source().GetChannelName(1), "sig\xC3\xA9");
  EXPECT_EQ(Source().GetEventName(2), "Strobe");
  // Indexes start at 0 and the file names three events, so 300 gets a name made from the index.
  EXPECT_EQ(Source().GetEventName(300), "Event 300");
  EXPECT_EQ(Source().ReadBufferSize(), 1u << 20);
  EXPECT_EQ(HintCount(7), 1);

  // Names of an earlier opening never stay behind.
  qzdtest::FileHeader old;
  old.version = 102;  // groupings are not read before version 103
  old.spikeNames = {"only"};
  old.eventNames = {};
  qzdtest::QzdWriter w2(old);
  std::string path2 = qzdtest::TempPath("names2.qzd");
  ASSERT_TRUE(w2.Save(path2));
  ASSERT_TRUE(OpenReplay(path2));
  // Channel 1 had a name in the first file; this file has one name only, so the old one must not
  // show through.
  EXPECT_EQ(Source().GetChannelName(1), "");
  EXPECT_EQ(Source().GetEventName(0), "Event 0");
  // The header still holds the default groupings 2 and 3, so 1 shows that they were ignored for
  // this version.
  EXPECT_EQ(m_engine.m_iChannelGrouping.load(), 1);
  EXPECT_EQ(Source().m_iDataChannelGrouping, 1);
}

TEST_F(Replay, LargeFileGetsTheLargestReadBuffer) {
  qzdtest::QzdWriter w;
  std::string path = qzdtest::TempPath("large.qzd");
  ASSERT_TRUE(w.Save(path));
  // The buffer size depends on the file's length: 16 MiB for these 100 MiB, against 1 MiB for the
  // small file in the test above.
  ASSERT_EQ(::truncate(path.c_str(), 100 << 20), 0);  // sparse: zero blocks to the end
  ASSERT_TRUE(OpenReplay(path));
  EXPECT_EQ(Source().ReadBufferSize(), 16u << 20);
}

TEST_F(Replay, OnlySpikesAndEventsReachTheRingAndDataIsSkipped) {
  qzdtest::QzdWriter w;
  // 2 waveforms of 40 words put 160 bytes behind this header; a reader that skipped a wrong amount
  // would take pattern bytes for the next header.
  w.Spike(0, 1, 1, 2, 40);
  w.Continuous(5, 3, 500);
  // 0x8005 is negative as an int16_t. A strobe may carry it in its unit field, whereas a negative
  // unit on a spike ends the replay.
  w.Strobe(10, static_cast<int16_t>(0x8005));
  w.Continuous(15, 3, 1);
  w.Event(20, 2);
  w.Spike(25, 2, 3, 0, 0);
  qzd::BlockHeader other{9, 0, 30, 1, 0, 3, 5};
  // 3 * 5 * 2 = 30 bytes: a block of a type that is not delivered must still be skipped by its own
  // counts.
  w.Block(other, 30);
  w.Spike(35, 1, 0);
  std::string path = qzdtest::TempPath("kinds.qzd");
  ASSERT_TRUE(w.Save(path));
  ASSERT_TRUE(OpenReplay(path));
  Source().SetPlaybackRate(1000);
  ASSERT_TRUE(RunToEnd());
  std::vector<SourceRecord> got = Delivered();
  ASSERT_EQ(got.size(), 5u);
  const int types[] = {1, 4, 4, 1, 1};
  const int64_t stamps[] = {0, 10, 20, 25, 35};
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].type, types[k]);
    EXPECT_EQ(got[k].Stamp(), stamps[k]);
  }
  EXPECT_EQ(got[1].channel, 257);
  EXPECT_EQ(static_cast<uint16_t>(got[1].unit), 0x8005);
  EXPECT_EQ(Source().GetProgress(), 1.0);
  EXPECT_TRUE(Messages().empty());
  // Later steps deliver nothing and report nothing more.
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(Source().ReplayStep());
  EXPECT_EQ(HintCount(12), 1);
}

TEST_F(Replay, PacingFollowsThePlaybackRate) {
  qzdtest::QzdWriter w;
  w.Spike(0, 1, 1);
  w.Spike(400000, 1, 1);  // 10 s later at 40 kHz
  std::string path = qzdtest::TempPath("pacing.qzd");
  ASSERT_TRUE(w.Save(path));
  struct Case {
    double rate;
    double lo, hi;  // wall seconds until the second block
  };
  // At rate 2.0 the 10 s gap takes 5 s, at 1.0 it takes 10 s; the bands leave room for the waits
  // between steps. If the block never comes, at stays -1 and fails the lower bound.
  for (Case c : {Case{2.0, 4.9, 5.3}, Case{1.0, 9.9, 10.3}}) {
    ASSERT_TRUE(OpenReplay(path));
    Source().SetPlaybackRate(c.rate);
    ASSERT_TRUE(Source().Step());
    double start = m_engine.m_dRunStartTime.load();
    size_t before = Delivered().size();
    double at = -1;
    for (int k = 0; k < 500 && at < 0; ++k) {
      Source().Step();
      if (Delivered().size() > before) at = m_clock.Now() - start;
    }
    EXPECT_GT(at, c.lo) << c.rate;
    EXPECT_LT(at, c.hi) << c.rate;
  }
}

TEST_F(Replay, ZeroOrNegativeRateWaitsAtMostASecondPerStep) {
  qzdtest::QzdWriter w;
  w.Spike(0, 1, 1);
  w.Spike(40, 1, 1);
  std::string path = qzdtest::TempPath("rate0.qzd");
  ASSERT_TRUE(w.Save(path));
  for (double rate : {0.0, -1.0}) {
    ASSERT_TRUE(OpenReplay(path));
    Source().SetPlaybackRate(rate);
    EXPECT_EQ(Source().GetPlaybackRate(), 0.0);
    Source().Step();
    for (int k = 0; k < 5; ++k) {
      double t0 = m_clock.Now();
      EXPECT_FALSE(Source().ReplayStep());
      EXPECT_LE(m_clock.Now() - t0, 1.0 + 1e-9);
    }
    EXPECT_EQ(Delivered().size(), 1u);
  }
}

TEST_F(Replay, LoopContinuesTheStamps) {
  qzdtest::QzdWriter w;
  w.Spike(0, 1, 1);
  w.Spike(100, 1, 1);
  w.Spike(200, 1, 1);
  std::string path = qzdtest::TempPath("loop.qzd");
  ASSERT_TRUE(w.Save(path));
  ASSERT_TRUE(OpenReplay(path));
  Source().SetPlaybackRate(1000);
  for (int k = 0; k < 20 && Delivered().size() < 9; ++k) Source().Step();
  std::vector<SourceRecord> got = Delivered();
  ASSERT_GE(got.size(), 9u);
  // Each pass starts at the last stamp of the one before: 200 + 0, 200 + 100, 200 + 200, then 400
  // onwards. So 200 and 400 occur twice, and stamps never run backwards.
  const int64_t expected[] = {0, 100, 200, 200, 300, 400, 400, 500, 600};
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(got[k].Stamp(), expected[k]) << k;
  EXPECT_EQ(HintCount(12), 0);
}

// Paced steps of about 1,300 blocks each go through a ring of 1,500 in runs
// that end at the step's due time and straddle the ring's wrap: a reader
// draining the ring after every step gets each block once, in file order.
TEST_F(Replay, PacedStepsDeliverEveryBlockOnceInOrder) {
  qzdtest::QzdWriter w;
  // Stamps 3 ticks apart span 15,000 ticks, 0.375 s at 40 kHz. Each k adds exactly one delivered
  // block, a strobe or a spike; the continuous blocks are skipped, so this is also the expected
  // record count.
  constexpr int kBlocks = 5000;
  for (int k = 0; k < kBlocks; ++k) {
    if (k % 100 == 0) w.Continuous(k * 3, 2, 16);
    if (k % 50 == 0) w.Strobe(k * 3, static_cast<int16_t>(k / 50));
    else w.Spike(k * 3, static_cast<int16_t>(1 + k % 4), 1, 1, 8);
  }
  std::string path = qzdtest::TempPath("paced-runs.qzd");
  ASSERT_TRUE(w.Save(path));
  // The ring takes its capacity when the file is opened, so the size must be set before that.
  m_doc.m_uiSourceBufferSize = 1500;
  ASSERT_TRUE(OpenReplay(path));
  Source().SetLoop(false);
  Source().SetPlaybackRate(1.0);
  RingBuffer<SourceRecord>* ring = m_engine.m_pSourceRing;
  ASSERT_EQ(ring->Capacity(), 1500u);
  std::vector<SourceRecord> got;
  // position lives across the steps, unlike in Delivered, so each reading goes on where the last
  // one stopped. lostAll would rise if a step wrote more than 1,500 records before the ring was
  // drained.
  uint64_t position = 0, lostAll = 0;
  int steps = 0;
  for (; steps < 100 && HintCount(12) == 0; ++steps) {
    Source().Step();
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    uint32_t count = 0;
    uint64_t lost = 0;
    while (SourceRecord* r = ring->RecordsFrom(position, count, &lost)) {
      lostAll += lost;
      got.insert(got.end(), r, r + count);
      position += count;
    }
  }
  EXPECT_GT(steps, 4);  // the blocks came in several paced steps
  EXPECT_EQ(lostAll, 0u);
  ASSERT_EQ(got.size(), static_cast<size_t>(kBlocks));
  for (int k = 0; k < kBlocks; ++k) {
    ASSERT_EQ(got[k].Stamp(), k * 3) << k;
    EXPECT_EQ(got[k].type, k % 50 == 0 ? 4 : 1) << k;
  }
}

TEST_F(Replay, BadFilesAreRefused) {
  // Gives a copy of the bytes of a file that is valid except for what change alters, so each case
  // tests one fault.
  auto header = [](auto change) {
    qzdtest::FileHeader h;
    change(h);
    qzdtest::QzdWriter w(h);
    w.Spike(0, 1, 1);
    return w.Bytes();
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // The two cut cases take their bytes from this: 7,000 of them, and 7504 + 1020 + 100 = 8,624,
  // which is short of the 10,136 bytes that all the headers take.
  std::string full = header([](auto&) {});
  const Case cases[] = {
      {"empty", "", "is not a valid Quilex Data File"},
      {"short header", full.substr(0, 7000), "is not a valid Quilex Data File"},
      {"magic", header([](auto& h) { h.magic = "QUIX"; }), "is not a valid Quilex Data File"},
      {"version 100", header([](auto& h) { h.version = 100; }), "File version is too old"},
      {"ticks 0", header([](auto& h) { h.ticksPerSecond = 0; }), "ticks per second"},
      {"ticks negative", header([](auto& h) { h.ticksPerSecond = -40000; }), "ticks per second"},
      {"channels negative", header([](auto& h) { h.spikeChannelsField = -1; }), "channel counts"},
      {"channels huge", header([](auto& h) { h.eventChannelsField = 1 << 30; }), "channel counts"},
      {"headers past the end", full.substr(0, 7504 + 1020 + 100), "ends inside its channel headers"},
  };
  for (const Case& c : cases) {
    std::string path = qzdtest::TempPath(std::string("bad-") + c.name + ".qzd");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    size_t before = Messages().size();
    EXPECT_FALSE(OpenReplay(path)) << c.name;
    std::vector<std::string> messages = Messages();
    // A refusal adds two messages, the cause and then the general one. They pile up over the
    // cases, so each case counts from its own start.
    ASSERT_EQ(messages.size(), before + 2) << c.name;
    EXPECT_NE(messages[before].find(c.message), std::string::npos) << c.name << ": " << messages[before];
    EXPECT_EQ(messages[before + 1], "Unable to connect to data source! ");
    EXPECT_FALSE(m_engine.IsSourceOpen());
    EXPECT_EQ(m_engine.m_pSourceRing, nullptr);
  }
  EXPECT_FALSE(OpenReplay(qzdtest::TempPath("missing.qzd")));
  EXPECT_EQ(Messages()[Messages().size() - 2], "Cannot open data file!");
  m_engine.m_fnChooseReplayFile = [](std::string&) { return false; };  // cancelled
  size_t before = Messages().size();
  EXPECT_FALSE(m_engine.OpenDataRoad(1));
  // Cancelling adds one message, not the two of a file that fails to open.
  EXPECT_EQ(Messages().size(), before + 1);
}

// A replay file name that is not a regular file (a FIFO nobody writes to, a
// device, a folder) says "Cannot open data file!" at once; a regular file of
// any size is read piece by piece, and one of zeros is no data file.
TEST_F(Replay, NamesThatAreNoRegularFilesAreRefusedAtOnce) {
  using quilex::testing::NamedFileKind;
  qzdtest::QzdWriter w(qzdtest::FileHeader{});
  w.Spike(0, 1, 1);
  const std::string dir = quilex::MakeTempFolder("replay-names");
  ASSERT_FALSE(dir.empty());
  const auto cases = quilex::testing::MakeNamedFileCases(dir, quilex::kAnyFileSize, w.Bytes(), ".qzd");
  // The lambda returns true where the outcome is right: a good file opens, while another must fail
  // and add a message, without which messages[before] would be out of range.
  quilex::testing::ExpectEachNamedFile(cases, [&](const quilex::testing::NamedFileCase& c) {
    const size_t before = Messages().size();
    const bool opened = OpenReplay(c.path);
    const std::vector<std::string> messages = Messages();
    if (c.kind == NamedFileKind::Good) return opened;
    if (opened || messages.size() <= before) return false;
    // These kinds can be opened and read, so they are refused for their content; the remaining
    // kinds are refused before that.
    if (c.regular() || c.kind == NamedFileKind::PastBound)
      return messages[before].find("is not a valid Quilex Data File") != std::string::npos;
    return messages[before] == "Cannot open data file!";
  });
  std::system(("rm -rf " + dir).c_str());
}

TEST_F(Replay, BadBlocksEndTheReplayAtItsLastGoodBlock) {
  struct Case {
    const char* name;
    // Fields in order: type, upper and lower stamp, channel, unit, waveforms, words. Stamp 50 lies
    // between the good event at 20 and the spike at 60, which must not be delivered.
    qzd::BlockHeader bad;
    size_t dataBytes;
    bool message;  // an invalid block is reported; a cut one simply ends the data
  };
  // The cut case claims 100 * 100 * 2 = 20,000 bytes but writes 10; the huge one claims 32767 *
  // 32767 * 2 = 2,147,352,578, just under the int32_t limit. Both reach past the end of the file.
  const Case cases[] = {
      {"negative waveforms", {1, 0, 50, 1, 1, -1, 32}, 0, true},
      {"negative words", {1, 0, 50, 1, 1, 1, -32}, 0, true},
      {"negative channel", {4, 0, 50, -3, 0, 0, 0}, 0, true},
      {"negative unit of a spike", {2, 0, 50, 1, -1, 0, 0}, 0, true},
      {"waveform data cut", {1, 0, 50, 1, 1, 100, 100}, 10, false},
      {"huge skip", {5, 0, 50, 1, 0, 32767, 32767}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qzdtest::QzdWriter w;
    w.Spike(0, 1, 1);
    w.Event(20, 1);
    w.Block(c.bad, c.dataBytes);
    w.Spike(60, 1, 1);
    std::string path = qzdtest::TempPath(std::string("block-") + c.name + ".qzd");
    ASSERT_TRUE(w.Save(path));
    ASSERT_TRUE(OpenReplay(path));
    // Without this, the end hint of the previous case would let RunToEnd succeed without a single
    // step.
    m_hints.clear();
    size_t before = Messages().size();
    Source().SetPlaybackRate(1000);
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(Delivered().size(), 2u);
    std::vector<std::string> messages = Messages();
    if (c.message) {
      ASSERT_EQ(messages.size(), before + 1);
      // 10,136 bytes of headers, 80 for the spike (16 + 32 * 2), 16 for the event and 16 for the
      // bad header make 10,248.
      EXPECT_EQ(messages.back(), "Invalid data at file position 10248");  // just after the bad header
    } else {
      EXPECT_EQ(messages.size(), before);
    }
  }
  // A header cut by the end of the file: the data end there.
  qzdtest::QzdWriter w;
  w.Spike(0, 1, 1);
  // Nine bytes are fewer than the 16 of a block header, so they yield no record.
  w.Bytes() += std::string(9, '\1');
  std::string path = qzdtest::TempPath("cut-header.qzd");
  ASSERT_TRUE(w.Save(path));
  ASSERT_TRUE(OpenReplay(path));
  m_hints.clear();
  ASSERT_TRUE(RunToEnd(50));
  EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(Replay, LoopingOverABadTailNeitherHangsNorRepeatsTheMessage) {
  qzdtest::QzdWriter w;
  w.Spike(0, 1, 1);
  w.Spike(10, 1, 1);
  w.Block({1, 0, 50, 1, 1, -1, 0}, 0);
  std::string path = qzdtest::TempPath("loop-bad.qzd");
  ASSERT_TRUE(w.Save(path));
  ASSERT_TRUE(OpenReplay(path));
  Source().SetPlaybackRate(1000);
  // Each pass delivers two spikes before the bad block, so 20 records mean ten passes, yet the
  // block is reported once and not once a pass.
  for (int k = 0; k < 30; ++k) Source().Step();
  EXPECT_GE(Delivered().size(), 20u);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(Replay, StopWithoutWaitLeavesTheFileToTheWorker) {
  qzdtest::QzdWriter w;
  for (int k = 0; k < 2000; ++k) w.Spike(k * 10, 1, 1);
  std::string path = qzdtest::TempPath("stop.qzd");
  ASSERT_TRUE(w.Save(path));
  ASSERT_TRUE(OpenReplay(path));
  Source().SetPlaybackRate(1e6);
  Source().Start();
  Source().Stop(false);  // the worker may still be inside its step
  // Waits for the worker, so the checks below cannot race with its step. Progress and start time
  // are then back at their idle values, 0.0 and -1.0.
  Source().Stop(true);
  EXPECT_FALSE(Source().IsRunning());
  EXPECT_EQ(Source().GetProgress(), 0.0);
  EXPECT_EQ(m_engine.m_dRunStartTime.load(), -1.0);
}

}  // namespace

namespace {

// A scripted client library for the live source.
struct FakeServer {
  int tick = 25;
  int channels = 3;
  std::vector<int> batches;  // records returned by successive calls
  std::vector<int> skips;    // records each call reports passed over
  // Index into batches and skips. A test that sets new lists must put it back to 0, or they are
  // read from the middle; past the end of a list a call reports 0.
  int calls = 0;
  int64_t next = 0;
};
// The lambdas in FakeCalls capture nothing and reach their script through this global; SetUp
// resets it before each test.
FakeServer g_fake;

LiveClientCalls FakeCalls() {
  LiveClientCalls c;
  c.InitClientEx3 = [](int, int, void*) { return 1; };
  c.GetGlobalPars = [](int* a, int* b, int* cc, int* d) {
    *a = g_fake.channels;
    *b = 32;
    *cc = *d = 0;
  };
  c.GetTimeStampTick = [] { return g_fake.tick; };
  c.GetName = [](int channel, char* name) {
    std::string s = channel == 2 ? std::string(40, 'x') : "sig" + std::to_string(channel);
    // No terminator is written, not even for short names, so the caller must pass a cleared
    // buffer.
    std::memcpy(name, s.data(), std::min<size_t>(s.size(), 31));  // at most 31, maybe unterminated
  };
  c.GetEventName = [](int event, char* name) { std::snprintf(name, 32, "E%d", event); };
  // On entry n holds the buffer's capacity in records, on return the number filled; a larger
  // scripted batch is cut to the capacity.
  c.GetWaveFormStructuresEx = [](int* n, void* buffer, int* extra, int* skipped) {
    int want = g_fake.calls < static_cast<int>(g_fake.batches.size()) ? g_fake.batches[g_fake.calls] : 0;
    *extra = 0;
    *skipped = g_fake.calls < static_cast<int>(g_fake.skips.size()) ? g_fake.skips[g_fake.calls] : 0;
    ++g_fake.calls;
    *n = std::min(want, *n);
    auto* p = static_cast<uint8_t*>(buffer);
    for (int k = 0; k < *n; ++k, p += kWaveFormStructureSize) {
      std::memset(p, 0, kWaveFormStructureSize);
      p[0] = static_cast<uint8_t>(k % 3 == 2 ? 5 : k % 3 == 1 ? 4 : 1);  // spike, event, continuous
      int64_t stamp = ++g_fake.next;
      std::memcpy(p + 4, &stamp, 4);
      int16_t channel = 7, unit = 2;
      std::memcpy(p + 8, &channel, 2);
      std::memcpy(p + 10, &unit, 2);
    }
  };
  c.CloseClient = [] {};
  return c;
}

class LiveSource : public Replay {
 protected:
  void SetUp() override {
    g_fake = FakeServer();
    SetLiveClientCalls(FakeCalls());
  }
  // Takes the fake away again, so that later tests do not run against its script.
  void TearDown() override { SetLiveClientCalls(LiveClientCalls()); }
};

TEST_F(LiveSource, OpeningReadsTheServersTimeBaseAndNames) {
  // The tick is in microseconds: 1,000,000 / 25 = 40,000 ticks per second.
  const std::pair<int, double> ticks[] = {{25, 40000}, {40, 25000}, {50, 20000}};
  for (auto [tick, perSecond] : ticks) {
    g_fake.tick = tick;
    ASSERT_TRUE(m_engine.OpenDataRoad(2)) << tick;
    EXPECT_EQ(m_engine.m_dTicksPerSecond.load(), perSecond);
  }
  // Index 1 is the client's channel 2, whose 40 letters were cut to 31.
  EXPECT_EQ(Source().GetChannelName(1), std::string(31, 'x'));
  // Index 259 is the client's event 260, the last one with a name from the server; the next index
  // gets a made-up name.
  EXPECT_EQ(Source().GetEventName(259), "E260");
  EXPECT_EQ(Source().GetEventName(260), "Event 260");
  EXPECT_EQ(m_engine.m_iChannelGrouping.load(), 1);
  g_fake.tick = 33;
  EXPECT_FALSE(m_engine.OpenDataRoad(2));
  EXPECT_EQ(Messages().back(), "Unable to connect to data source! ");
  SetLiveClientCalls(LiveClientCalls());  // no client library: no source
  EXPECT_FALSE(m_engine.OpenDataRoad(2));
}

TEST_F(LiveSource, PollDrainsFullCallsAndKeepsSpikesAndEvents) {
  ASSERT_TRUE(m_engine.OpenDataRoad(2));
  const int full = kLiveRecordsPerCall;
  g_fake.batches = {full, full, full - 1, 5};
  EXPECT_TRUE(Source().Step());
  EXPECT_EQ(g_fake.calls, 3);  // a full call is followed at once by another; one less ends the poll
  // Every third record is continuous and dropped, so a call of n records keeps n - n / 3: 10
  // records would keep 7.
  EXPECT_EQ(m_engine.m_pSourceRing->WrittenCount(), 2u * (full - full / 3) + (full - 1 - (full - 1) / 3));
  std::vector<SourceRecord> got = Delivered();
  ASSERT_FALSE(got.empty());
  for (const SourceRecord& r : got) {
    EXPECT_TRUE(r.type == 1 || r.type == 4);
    EXPECT_EQ(r.channel, 7);
  }
  // The first batch fixes the time base at the newest record of that batch.
  EXPECT_EQ(m_engine.m_llFirstTimeStamp.load(), got.back().Stamp());
  EXPECT_EQ(HintCount(1), 1);
  g_fake.batches = {0};
  g_fake.calls = 0;
  EXPECT_TRUE(Source().Step());  // nothing new, but a batch was delivered since opening
  EXPECT_EQ(HintCount(1), 1);
  // Records the library passed over are counted for the connection.
  EXPECT_EQ(m_engine.RecordsPassedOver(), 0u);
  g_fake.batches = {10, 0};
  // The batch of 10 is less than a full call and ends the poll, so the second skip count is not
  // read and the total is 7, not 9.
  g_fake.skips = {7, 2};
  g_fake.calls = 0;
  Source().Step();
  EXPECT_EQ(m_engine.RecordsPassedOver(), 7u);
  ASSERT_TRUE(m_engine.OpenDataRoad(2));
  EXPECT_EQ(m_engine.RecordsPassedOver(), 0u);
}

}  // namespace

}  // namespace quilex::sorvane
