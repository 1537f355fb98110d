// A long run at the rig's heaviest rate, read the way the tuning-curve
// client reads.  Runs alone: a reader starved by other processes would lose
// records by design of the 8000-record calls.
#include "LiveFixture.h"

#include <cstdlib>

class DevServerSoak : public DevServerLive {};

TEST_F(DevServerSoak, AtOneHundredThousandRecordsPerSecondLosesNothing) {
  const std::vector<std::string> args = {"--rate",  "100000", "--spike-channels", "128",
                                         "--units", "4",      "--duration",       "30"};
  StartServer(args);
  // On a loaded machine the reader must not starve behind the writer: losses
  // are what the reader's 8000-record calls allow, not the scheduler.
  setpriority(PRIO_PROCESS, id_t(serverPid), 5);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  QZ_InitDataTransfer();

  // Read as the tuning-curve client does; keep each record's head and each
  // call's skip count, and compare with the same simulation afterwards, so
  // that checking never slows the reader.
  std::vector<TimeStampStructure> heads;
  heads.reserve(1500000);
  std::vector<std::pair<size_t, int>> skips;  // (index of the call's first record, skipped)
  int64_t skippedTotal = 0, worstGapUs = 0;
  std::vector<WaveFormStructure> buf(8000);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto lastCall = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < until) {
    WaitForSingleObject(event, 1000);
    int n = 0;
    do {
      const auto t = std::chrono::steady_clock::now();
      worstGapUs =
          std::max<int64_t>(worstGapUs, std::chrono::duration_cast<std::chrono::microseconds>(t - lastCall).count());
      lastCall = t;
      n = 8000;
      int extra = 0, skipped = 0;
      QZ_GetWaveFormStructuresEx(&n, buf.data(), &extra, &skipped);
      if (skipped) skips.emplace_back(heads.size(), skipped);
      skippedTotal += skipped;
      for (int i = 0; i < n; ++i) heads.push_back(buf[size_t(i)].Head);
    } while (n == 8000);
  }
  const size_t written = heads.size() + size_t(skippedTotal);  // what the server wrote meanwhile

  // Every record delivered is the next one the server wrote, except for the
  // records each call reported as skipped.
  quilex::devserver::Scenario sc;
  sc.rate = 100000;
  sc.spikeChannels = 128;
  sc.unitsPerChannel = 4;
  quilex::devserver::Simulation sim(sc);
  std::vector<uint8_t> expected;  // records base .. of the simulated stream
  size_t base = 0;
  auto at = [&](size_t k) {
    if (k - base > 200000) {
      const size_t drop = k - base - 1000;
      expected.erase(expected.begin(), expected.begin() + std::ptrdiff_t(drop * 128));
      base += drop;
    }
    while ((k - base + 1) * 128 > expected.size()) sim.Poll(expected);
    return expected.data() + (k - base) * 128;
  };
  ASSERT_FALSE(heads.empty());
  size_t next = 0;
  while (std::memcmp(at(next), &heads[0], 16) != 0) ASSERT_LT(++next, 10000000u) << "first record not found";
  int64_t mismatches = 0;
  size_t skipAt = 0;
  if (!skips.empty() && skips[0].first == 0) skipAt = 1;  // the first call's skips lie before the alignment
  for (size_t i = 0; i < heads.size(); ++i) {
    if (skipAt < skips.size() && skips[skipAt].first == i) next += size_t(skips[skipAt++].second);
    mismatches += std::memcmp(at(next++), &heads[i], 16) != 0;
  }
  EXPECT_EQ(mismatches, 0) << "records in order; none lost without being reported";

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

  // A reader descheduled while 8000 records arrive (80 ms at this rate, less
  // when a starved server catches up in bursts) loses records by the design
  // of its calls, and a starved server writes less; neither says anything
  // about the library, only about a machine too busy for this test.  Such a
  // run is reported as skipped, with the reason (never as passed); the order
  // of what was delivered is checked above all the same.
  double load[1] = {0};
  if (getloadavg(load, 1) < 1) load[0] = -1;
  const bool readerStarved = skippedTotal > 0 && worstGapUs > 40000;
  const bool serverStarved = written < 800000 && worstGapUs > 40000;
  if (readerStarved || serverStarved)
    GTEST_SKIP() << "machine too busy (load average " << load[0] << "): the reader was descheduled for up to "
                 << worstGapUs / 1000 << " ms; the server wrote " << written << " records in 10 s, " << skippedTotal
                 << " of them passed over (all reported)";
  EXPECT_GT(written, 800000u) << "about 100,000 records per second for 10 s";
  EXPECT_EQ(skippedTotal, 0) << "longest time between two reads: " << worstGapUs << " us";
}
