// The rig's heaviest stream (100,000 records/s, 128 channels of 4 units) read
// the way the tuning-curve client reads, with the server in step mode: the
// test decides when each poll happens, so what a reader gets and loses
// depends on how far behind it is, never on the machine.  Whether a reader
// keeps up with the stream in real time is measured by bench/devserver_soak.
#include "LiveFixture.h"

namespace {

constexpr int kRecordSize = 128;
constexpr int kCapacity = 65536;  // the server's default ring

class DevServerStream : public DevServerLive {
 protected:
  void SetUp() override {
    DevServerLive::SetUp();
    sc.rate = 100000;
    sc.spikeChannels = 128;
    sc.unitsPerChannel = 4;
    sim = std::make_unique<quilex::devserver::Simulation>(sc);
    std::vector<std::string> args = {"--step", "--rate", "100000", "--spike-channels", "128", "--units", "4"};
    args.insert(args.end(), faults.begin(), faults.end());
    ASSERT_NO_FATAL_FAILURE(StartServer(args, true));
    event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
    ASSERT_TRUE(event);
    ASSERT_EQ(QZ_InitClient(0, 0), 1);
    QZ_InitDataTransfer();
  }
  void TearDown() override {
    if (event) CloseHandle(event);
    DevServerLive::TearDown();
  }

  // `polls` polls of the server, mirrored by the same simulation here.
  void Advance(int polls) {
    for (int i = 0; i < polls; ++i) {
      sim->Poll(expected);
      ASSERT_NO_FATAL_FAILURE(Step(event));
    }
  }
  size_t Written() const { return expected.size() / kRecordSize; }

  // One call for up to `room` records.  The call delivers the newest records
  // it has room for (never one whose slot the server may be refilling) and
  // reports the records it passed over; what it delivers is exactly what the
  // server wrote there, in order.
  void ReadOnce(int room, const std::string& what) {
    SCOPED_TRACE(what);
    const size_t behind = Written() - taken;
    const size_t fits = std::min<size_t>(size_t(room), kCapacity - 1);
    const size_t lost = behind > fits ? behind - fits : 0;
    buf.resize(size_t(room));
    int n = room, extra = 0, skipped = -1;
    QZ_GetWaveFormStructuresEx(&n, buf.data(), &extra, &skipped);
    ASSERT_EQ(size_t(skipped), lost) << "every record passed over is reported";
    ASSERT_EQ(size_t(n), behind - lost);
    taken += lost;
    for (int i = 0; i < n; ++i, ++taken)
      ASSERT_EQ(std::memcmp(&buf[size_t(i)], expected.data() + taken * kRecordSize, kRecordSize), 0)
          << "record " << taken << " (" << i << " of the call)";
  }

  std::vector<std::string> faults;  // --inject options, set before SetUp
  quilex::devserver::Scenario sc;
  std::unique_ptr<quilex::devserver::Simulation> sim;
  std::vector<uint8_t> expected;  // every record the server wrote
  size_t taken = 0;               // records delivered or reported as passed over
  std::vector<WaveFormStructure> buf;
  HANDLE event = nullptr;
};

TEST_F(DevServerStream, AReaderThatKeepsUpGetsEveryRecordInOrder) {
  // Read after every poll as the client does: calls of 8000 until one comes back short.
  for (int poll = 0; poll < 40; ++poll) {
    ASSERT_NO_FATAL_FAILURE(Advance(1));
    ASSERT_NO_FATAL_FAILURE(ReadOnce(8000, "poll " + std::to_string(poll)));
    ASSERT_EQ(taken, Written());
  }
  EXPECT_GT(Written(), 30000u) << "about 1000 records per 10 ms poll";
}

// A reader that falls behind loses the oldest records, never silently: the
// call's count of passed-over records covers every one, whether the call was
// too small or the ring had already been overwritten.
TEST_F(DevServerStream, AReaderBehindLosesOnlyReportedRecords) {
  const struct {
    int pollsUnread;
    int room;
    const char* what;
  } cases[] = {
      {3, 8000, "a few polls behind: nothing lost"},
      {12, 8000, "more behind than the call holds: the oldest passed over"},
      {12, 20000, "a larger call takes them all"},
      {70, 100000, "more behind than the ring holds: what was overwritten is passed over"},
      {1, 8000, "back in step"},
      {9, 500, "a small call"},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Advance(c.pollsUnread));
    ASSERT_NO_FATAL_FAILURE(ReadOnce(c.room, c.what));
  }
  EXPECT_EQ(taken, Written());
}

// The server restarts its record count twice (at polls 25 and 55) while the
// reader is behind: the records written before each restart and not yet
// taken are delivered, then those written since, in the server's order; when
// the call has too little room the oldest are passed over and reported.
class DevServerStreamRestart : public DevServerStream {
 protected:
  void SetUp() override {
    faults = {"--inject", "reset@25", "--inject", "reset@55"};
    DevServerStream::SetUp();
  }
};

TEST_F(DevServerStreamRestart, RecordsAroundARestartedCountAreDeliveredOrReported) {
  const struct {
    int polls;
    int room;
    const char* what;
  } steps[] = {
      {10, 20000, "before"}, {10, 20000, "before"}, {10, 20000, "a restart between two reads"},
      {10, 20000, "after"},  {10, 20000, "after"},  {10, 6000, "a restart with room for fewer than the new records"},
      {10, 20000, "after"},
  };
  for (const auto& s : steps) {
    ASSERT_NO_FATAL_FAILURE(Advance(s.polls));
    ASSERT_NO_FATAL_FAILURE(ReadOnce(s.room, s.what));
  }
  EXPECT_EQ(taken, Written());
}

// The server dies mid-stream: what it counted is still delivered, then
// nothing; commands fail quietly and the parameter view outlives it.
TEST_F(DevServerStream, AServerThatDiesMidStreamLeavesTheReaderWorking) {
  ASSERT_NO_FATAL_FAILURE(Advance(5));
  ASSERT_NO_FATAL_FAILURE(ReadOnce(8000, "before"));
  ASSERT_NO_FATAL_FAILURE(Advance(4));
  serverProcess.Kill();
  ASSERT_NO_FATAL_FAILURE(ReadOnce(8000, "what was counted before it died"));
  int n = 8000;
  QZ_GetWaveFormStructures(&n, buf.data());
  EXPECT_EQ(n, 0);
  QZ_SetGain(1, 1);
  EXPECT_EQ(QZ_SendCommand(0), 1);
  EXPECT_EQ(QZ_GetTimeStampTick(), 25) << "the parameter view outlives the server";
  QZ_CloseClient();
}

}  // namespace
