// A long run at the rig's heaviest rate, read the way the tuning-curve
// client reads.  Runs alone: a reader starved by other processes would lose
// records by design of the 8000-record calls.
#include "LiveFixture.h"

class DevServerSoak : public DevServerLive {};

TEST_F(DevServerSoak, AtOneHundredThousandRecordsPerSecondLosesNothing) {
  const std::vector<std::string> args = {"--rate", "100000", "--spike-channels", "128", "--units", "4",
                                         "--duration", "30"};
  StartServer(args);
  // On a loaded machine the reader must not starve behind the writer: losses
  // are what the reader's 8000-record calls allow, not the scheduler.
  setpriority(PRIO_PROCESS, id_t(serverPid), 5);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  QZ_InitDataTransfer();

  // Read as the tuning-curve client does; keep each record's head and
  // compare with the same simulation afterwards, so that checking never
  // slows the reader.
  std::vector<TimeStampStructure> heads;
  heads.reserve(1500000);
  int64_t skippedTotal = 0;
  std::vector<WaveFormStructure> buf(8000);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int64_t worstGapUs = 0;
  auto lastCall = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < until) {
    WaitForSingleObject(event, 1000);
    int n = 0;
    do {
      const auto t = std::chrono::steady_clock::now();
      worstGapUs = std::max<int64_t>(worstGapUs, std::chrono::duration_cast<std::chrono::microseconds>(t - lastCall).count());
      lastCall = t;
      n = 8000;
      int extra = 0, skipped = 0;
      QZ_GetWaveFormStructuresEx(&n, buf.data(), &extra, &skipped);
      skippedTotal += skipped;
      for (int i = 0; i < n; ++i) heads.push_back(buf[size_t(i)].Head);
    } while (n == 8000);
  }
  EXPECT_EQ(skippedTotal, 0) << "longest time between two reads: " << worstGapUs << " us";
    EXPECT_GT(heads.size(), 800000u) << "about 100,000 records per second for 10 s";

  quilex::devserver::Scenario sc;
  sc.rate = 100000;
  sc.spikeChannels = 128;
  sc.unitsPerChannel = 4;
  quilex::devserver::Simulation sim(sc);
  std::vector<uint8_t> expected;
  size_t next = 0;
  auto at = [&](size_t k) {
    while ((k + 1) * 128 > expected.size()) sim.Poll(expected);
    return expected.data() + k * 128;
  };
  ASSERT_FALSE(heads.empty());
  while (std::memcmp(at(next), &heads[0], 16) != 0) ASSERT_LT(++next, 10000000u) << "first record not found";
  int64_t mismatches = 0;
  for (size_t i = 0; i < heads.size(); ++i) mismatches += std::memcmp(at(next + i), &heads[i], 16) != 0;
  EXPECT_EQ(mismatches, 0) << "every record in order, none lost";

  // The server dies mid-stream: no more data, commands fail quietly, no crash.
  kill(serverPid, SIGKILL);
  waitpid(serverPid, nullptr, 0);
  serverPid = -1;
  int n = 8000;
  QZ_GetWaveFormStructures(&n, buf.data());  // whatever was still counted
  n = 8000;
  QZ_GetWaveFormStructures(&n, buf.data());
  EXPECT_EQ(n, 0);
  QZ_SetGain(1, 1);
  EXPECT_EQ(QZ_SendCommand(0), 1);
  EXPECT_EQ(QZ_GetTimeStampTick(), 25) << "the parameter view outlives the server";
  QZ_CloseClient();
  CloseHandle(event);
}
