// The client library against the development server, as separate processes,
// each test in its own session.
#include "LiveFixture.h"

// Blanks in both the directory and the file name would break a start that split the path into
// words.
TEST_F(DevServerLive, InitClientStartsTheServerEvenFromAPathWithBlanks) {
  const std::string dir = temp_dir() + "/Quilex Server";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string path = dir + "/quil devserver";
  ASSERT_EQ(symlink(QUIL_DEVSERVER_PATH, path.c_str()), 0);
  WriteValue(kHandleValue, "0");
  WriteValue(kPathValue, path);
  // The library starts the server itself, so the test hands over its options through the
  // environment. TearDown removes the variable again, and the log path is the one Log() reads.
  setenv("QUILEX_DEVSERVER_OPTIONS", ("--exit-with-parent --command-log " + logPath).c_str(), 1);

  // The library gives the server it started three seconds (on the layer's
  // clock) to publish its window.  On the virtual clock those seconds pass
  // once the server has published, however slowly it starts (the real-time
  // bound only ends a hang).
  quilex::VirtualClockScope clock;
  // QZ_InitClient blocks this thread while it sleeps on the virtual clock, so a second thread has
  // to move the clock. It first waits for that sleeper, because time advanced before the library
  // sleeps would not count towards its wait.
  std::thread starter([] {
    if (!quilex::WaitForVirtualClockSleepers(1, 60000)) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // This wait runs on the real clock, since the server is a separate process that takes real
    // time to start.
    while (!PublishedWindow() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The clock advances even when no window appeared within the bound, so that the opening can
    // end as a failure instead of hanging.
    quilex::AdvanceVirtualClock(3000);
  });
  const int opened = QZ_InitClient(4, 0);
  // The join comes before the assertion because a failed ASSERT returns at once, and destroying a
  // thread that is still joinable ends the whole test program.
  starter.join();
  ASSERT_EQ(opened, 1);
  HWND server = PublishedWindow();
  ASSERT_TRUE(server && IsWindow(server));
  DWORD pid = 0;
  GetWindowThreadProcessId(server, &pid);
  // The fixture did not start this process, so it takes it over by process id. From here on
  // StopServer and TearDown act on it.
  serverProcess.Adopt(pid_t(pid));
  EXPECT_EQ(QZ_GetTimeStampTick(), 25);
  EXPECT_EQ(QZ_IsKlassorRunning(), 1);
  const auto log = Log();
  ASSERT_GE(log.size(), 1u);
  // The 4 passed to QZ_InitClient is the second word of the registration, and the window given as
  // 0 is the third.
  EXPECT_EQ(log[0].bytes, cmdtable::Block({1, 4, 0, 0}));
  QZ_CloseClient();
  EXPECT_EQ(StopServer(), 0);
  EXPECT_EQ(ReadValue(kHandleValue), "0") << "the server withdraws its window when it stops";
}

TEST_F(DevServerLive, AServerThatNeverPublishesIsAFailedOpening) {
  WriteValue(kHandleValue, "0");
  // This program starts successfully and exits at once, so the start itself works and only the
  // window is missing.
  WriteValue(kPathValue, "/bin/true");
  quilex::VirtualClockScope clock;  // the library's wait for a window that never comes takes no time
  quilex::SetVirtualClockAutoAdvance(true);
  EXPECT_EQ(QZ_InitClient(0, 0), 0) << "no window and no mappings: the opening failed";
  // -1 is the answer of an open client without a view.
  EXPECT_EQ(QZ_IsNidaqServer(), -1) << "the client stays open without its mappings";
  // `n` goes in as the room in `ts` and comes back as the number of records delivered, here from
  // 10 to 0.
  int n = 10;
  TimeStampStructure ts[10];
  QZ_GetTimeStampStructures(&n, ts);
  EXPECT_EQ(n, 0);
}

TEST_F(DevServerLive, RefusedPathsStartNothing) {
  // The cases with handle "0" test the path alone: empty, a refused word in the directory or at
  // the end of the file name, and a text that is too long. The others give a handle that leads to
  // no live window, with an empty path so that there is nothing to fall back on.
  struct {
    const char* handle;
    std::string path;
  } cases[] = {
      {"0", ""},
      {"0", std::string("/opt/Tessaro/bin/") + "server"},
      {"0", QUIL_DEVSERVER_PATH + std::string("-Tessaro")},
      {"12345678", ""},  // a dead window, then no path
      {"-1", ""},
      {"99999999999", ""},
      {"abc", ""},
      {"0", std::string(2000, 'x')},  // longer than the library's buffer: treated as missing
  };
  for (auto& c : cases) {
    WriteValue(kHandleValue, c.handle);
    WriteValue(kPathValue, c.path);
    // The path is cut to 40 characters to keep the message readable for the 2000-character case.
    EXPECT_EQ(QZ_InitClient(0, 0), 0) << c.handle << " " << c.path.substr(0, 40);
    // Unlike the failed opening in the test before, these cases leave no client at all, so each
    // query gives its no-client answer: 0 for the tick and -1 for the mode.
    EXPECT_EQ(QZ_GetTimeStampTick(), 0) << "no client stays open";
    EXPECT_EQ(QZ_IsLongWaveMode(), -1);
  }
  // A "Path" that is not a string is treated as missing.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quilex\\Server\\General", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD number = 7;
  // The last case left the handle at "0", so only the type of this value decides here. A server
  // that did start would publish its window over that "0", which the last check would see.
  RegSetValueEx(key, kPathValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
  RegCloseKey(key);
  EXPECT_EQ(QZ_InitClient(0, 0), 0);
  EXPECT_EQ(ReadValue(kHandleValue), "0") << "nothing was started";
}

TEST_F(DevServerLive, ReopeningClosesTheOldRegistrationFirstAndEveryCommandArrivesByteForByte) {
  StartServer({"--rate", "1000"});
  const int32_t window = 0x1234;
  // Both openings use the same window, so the log can only tell them apart by the second word, 2
  // and then 3. The 99 given to the second opening appears nowhere in its block.
  ASSERT_EQ(QZ_InitClientEx2(2, HwndFromValue(window)), 1);
  ASSERT_EQ(QZ_InitClientEx3(3, 99, HwndFromValue(window)), 1);
  auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].bytes, cmdtable::Block({1, 2, window, 0}));
  // The closing block lies between the two registrations. In the other order the second
  // registration would be wiped out by the close of the first, as both carry the same window.
  EXPECT_EQ(log[1].bytes, cmdtable::Block({43, 0, window}));
  EXPECT_EQ(log[2].bytes, cmdtable::Block({1, 3, window, 0}));

  const auto table = cmdtable::AllCommands(window);
  // The log is read right after these calls without a wait, so the test counts on the server
  // having logged each block by the time its call returns.
  for (const auto& c : table) c.call();
  log = Log();
  // Each table entry must produce exactly one block. The first three blocks belong to the two
  // openings, so entry i is found at 3 + i.
  ASSERT_EQ(log.size(), 3 + table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(log[3 + i].dwData, 1u) << table[i].name;
    EXPECT_EQ(log[3 + i].bytes, table[i].expected) << table[i].name;
  }
  QZ_CloseClient();
  log = Log();
  EXPECT_EQ(log.back().bytes, cmdtable::Block({43, 0, window}));

  // What the hardware holds after those commands, from the server's log.
  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  // This model has no parameter block; only its state is looked at. Replaying the log also shows
  // that the log alone is enough to rebuild what the commands set.
  quilex::devserver::Hardware hw;
  std::string error;
  ASSERT_TRUE(quilex::devserver::ReplayCommandLog(text.str(), hw, error)) << error;
  EXPECT_EQ(hw.state().clients.count(window), 0u) << "registered, then closed";
  EXPECT_EQ(hw.state().activeChannel, 33);
  EXPECT_EQ(hw.state().routing.at({1, 17}), 33);
  // The table sends a single serial text. It makes channel 3 of box 1 the source of REF1, which is
  // source[1] of boxes[0].
  EXPECT_EQ(hw.state().serialTexts, std::vector<std::string>{"#0140/2,3,1"});
  EXPECT_EQ(hw.state().boxes[0].source[1], 3);
}

namespace {
// The window procedure gets no pointer to the test, so it hands over its results in globals. It
// runs on the thread that dispatches messages, which is the test's own, and therefore needs no
// lock.
std::vector<int32_t> g_notified;
std::vector<std::pair<uintptr_t, DWORD>> g_received;  // every block: dwData, size
// g_received takes down every WM_COPYDATA block, well formed or not, while g_notified only changes
// for a block with the right dwData and exactly 32 bytes, that is eight words.
LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    g_received.emplace_back(cds->dwData, cds->cbData);
    if (cds->dwData == kActiveChannelCopyData && cds->cbData == 32) {
      // The words are copied at once because the data of a WM_COPYDATA message is only valid while
      // the message is being handled.
      g_notified.assign(static_cast<const int32_t*>(cds->lpData), static_cast<const int32_t*>(cds->lpData) + 8);
    }
    return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(DevServerLive, TheActiveChannelIsAnnouncedToRegisteredWindows) {
  StartServer({});
  WNDCLASS wc{};
  wc.lpfnWndProc = NotifyProc;
  wc.lpszClassName = "LiveTestClient";
  RegisterClass(&wc);
  HWND me = CreateWindowEx(0, "LiveTestClient", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(me);
  ASSERT_EQ(QZ_InitClientEx3(0, 0, me), 1);
  EXPECT_EQ(QZ_GetActiveChannel(), 1);
  QZ_SetActiveChannel(33);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // ends a hang
  MSG msg;
  // The announcement is a message sent from another process, and it only reaches NotifyProc while
  // this thread looks for messages. A plain wait would never see it.
  while (g_notified.empty() && std::chrono::steady_clock::now() < until) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(g_notified.size(), 8u);
  EXPECT_EQ(g_notified[0], 33);
  EXPECT_EQ(QZ_GetActiveChannel(), 33);
  DestroyWindow(me);
}

TEST_F(DevServerLive, MalformedNotificationsCanBeInjected) {
  StartServer({"--step", "--inject", "bad-notifications@1"}, true);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  WNDCLASS wc{};
  wc.lpfnWndProc = NotifyProc;
  wc.lpszClassName = "LiveTestBadNotes";
  RegisterClass(&wc);
  HWND me = CreateWindowEx(0, "LiveTestBadNotes", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(me);
  ASSERT_EQ(QZ_InitClientEx3(0, 0, me), 1);
  // Blocks that came in during the opening are dropped, so that the list below holds only what the
  // two polls send.
  g_received.clear();
  // The server sends while it polls; this thread answers between steps.
  MSG msg;
  // Polls count from 0, so the fault at poll 1 comes with the second step and two steps are
  // enough.
  for (int poll = 0; poll < 2; ++poll) {
    // The fixture's Step() is not used here because it would block this thread on the event. The
    // server sends messages to this window during the poll, and they need this thread to answer
    // them.
    ASSERT_TRUE(serverProcess.Step());
    while (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) {
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Three well-formed blocks come first, then three with the right dwData and the sizes 0, 4 and
  // 1000, and last one with the right size and a foreign dwData.
  const std::vector<std::pair<uintptr_t, DWORD>> expected = {{4, 32}, {4, 32},   {4, 32}, {4, 0},
                                                             {4, 4},  {4, 1000}, {7, 32}};
  EXPECT_EQ(g_received, expected);
  DestroyWindow(me);
  CloseHandle(event);
}

TEST_F(DevServerLive, QueriesReadWhatTheServerPublishes) {
  StartServer({"--record-size", "256", "--spike-channels", "32", "--units", "3", "--tick", "40", "--word", "9=0",
               "--version", "115"});
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  EXPECT_EQ(QZ_IsLongWaveMode(), 1);
  EXPECT_EQ(QZ_GetTimeStampTick(), 40);
  // The default server answers 1, as the first test shows; here global word 9 is overwritten with
  // 0.
  EXPECT_EQ(QZ_IsKlassorRunning(), 0);
  int a = 0, b = 0, c = 0;
  QZ_GetChannelInfo(&a, &b, &c);
  EXPECT_EQ(a, 32);
  EXPECT_EQ(b, 32);
  int units[128];
  QZ_GetNumUnits(units);
  // The array counts channels from 0, so index 31 is channel 32, the last one asked for.
  // QZ_GetName below counts from 1 and takes 32 for the same channel.
  EXPECT_EQ(units[31], 3);
  EXPECT_EQ(units[32], 0);
  char name[32];
  QZ_GetName(32, name);
  EXPECT_STREQ(name, "SPK032");
  QZ_GetEventName(1, name);
  EXPECT_STREQ(name, "Trigger");
  int rates[4], values[256], gains[256];
  QZ_GetSlowInfo256(rates, values, gains);
  EXPECT_EQ(rates[0], 1000);
  EXPECT_EQ(rates[1], 25000);
  // Sixteen slow channels are on by default, so index 15 is the last one enabled.
  EXPECT_EQ(values[15], 1);
  EXPECT_EQ(values[16], 0);
  EXPECT_EQ(gains[0], 1000);
  EXPECT_EQ(gains[64], 1) << "version 115 serves 64 slow channels";
  // A name field holds 31 characters and a closing zero. The text is cut after "tha", its 31st
  // character, and still fits the 32 bytes of `name`.
  QZ_SetName(5, "renamed by a client, longer than 31");
  QZ_GetName(5, name);
  EXPECT_STREQ(name, "renamed by a client, longer tha");
}

TEST_F(DevServerLive, StepModeDeliversEveryPollAndSurvivesCountFaults) {
  StartServer({"--step", "--rate", "2000", "--inject", "negative@2", "--inject", "reset@4"}, true);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  // This scenario must match the server's options, with all else at its defaults. The same seed
  // then gives the same records, and the delivery can be checked byte for byte without any channel
  // to the server's internals.
  quilex::devserver::Scenario sc;
  sc.rate = 2000;
  quilex::devserver::Simulation sim(sc);
  std::vector<uint8_t> expected;
  std::vector<WaveFormStructure> got(8000);
  auto read = [&] {
    int n = 8000, extra = 0, skipped = 0;
    QZ_GetWaveFormStructuresEx(&n, got.data(), &extra, &skipped);
    EXPECT_EQ(skipped, 0);
    return n;
  };
  // Compares `n` delivered records with the expected ones from record `from` on, as whole 128-byte
  // records.
  auto same = [&](int n, size_t from) {
    for (int i = 0; i < n; ++i)
      if (std::memcmp(&got[size_t(i)], expected.data() + (from + size_t(i)) * 128, 128) != 0) return false;
    return true;
  };
  size_t taken = 0;  // records of `expected` delivered, or passed by the restarted count
  for (int poll = 0; poll < 6; ++poll) {
    // Poll appends to `expected`, so `total` counts the records since the start and not those of
    // one poll.
    sim.Poll(expected);
    const size_t total = expected.size() / 128;
    ASSERT_NO_FATAL_FAILURE(Step(event));
    const int n = read();
    // `taken` is left alone in this poll, so poll 3 must deliver what was held back as well. With
    // 20 records a poll, `taken` is 40 after poll 1, and poll 3 has to bring 80 - 40 = 40 records.
    if (poll == 2) {
      EXPECT_EQ(n, 0) << "a negative count delivers nothing";
    } else {  // poll 4 restarts the count: its records are delivered, nothing old again
      ASSERT_EQ(size_t(n), total - taken) << "poll " << poll;
      EXPECT_TRUE(same(n, taken)) << "poll " << poll;
      taken = total;
    }
  }
  CloseHandle(event);
}

TEST_F(DevServerLive, LongWaveModeCarriesContinuousBlocksToTheLongReader) {
  StartServer({"--step", "--record-size", "256", "--rate", "3000", "--slow-channels", "4"}, true);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  ASSERT_EQ(QZ_IsLongWaveMode(), 1);
  quilex::devserver::Scenario sc;
  sc.recordSize = 256;
  sc.rate = 3000;
  sc.slowChannels = 4;
  quilex::devserver::Simulation sim(sc);
  std::vector<uint8_t> expected;
  std::vector<LongWaveFormStructure> got;
  // One read has far more room than a poll at this rate can fill, so a missing record cannot be
  // blamed on a full buffer.
  std::vector<LongWaveFormStructure> buf(16384);
  for (int poll = 0; poll < 40; ++poll) {
    sim.Poll(expected);
    ASSERT_NO_FATAL_FAILURE(Step(event));
    int n = 16384, extra = 0, skipped = 0, w14 = 0, w15 = 0;
    QZ_GetLongWaveFormStructuresEx2(&n, buf.data(), &extra, &skipped, &w14, &w15);
    EXPECT_EQ(skipped, 0);
    got.insert(got.end(), buf.begin(), buf.begin() + n);
  }
  // The count is checked first because the comparison below reads expected.size() bytes from
  // `got`.
  ASSERT_EQ(got.size() * 256, expected.size());
  EXPECT_EQ(std::memcmp(got.data(), expected.data(), expected.size()), 0);
  int blocks = 0;
  for (const auto& r : got)
    if (r.Head.Type == kRecordTypeContinuous) {
      ++blocks;
      EXPECT_EQ(r.Head.NumSamples, 120);
      EXPECT_LT(r.Head.Channel, 4);
    }
  // At 1 kHz, 400 ms give 400 samples a channel. Three blocks of 120 use 360 of them, and the last
  // 40 wait for a block that is not yet complete.
  EXPECT_EQ(blocks, 4 * 3) << "three 120-sample blocks per channel in 400 ms at 1 kHz";
  CloseHandle(event);
}

// The trial timing from the command line, with gate events: a client that
// reads after each poll sees every event in the poll of its stamp and a
// gate-off only after everything stamped before it.
TEST_F(DevServerLive, GateEventsArriveInStampOrderWithTheTrialTimingAsked) {
  StartServer({"--step", "--rate", "2000", "--gate-events", "--trial-ms", "100", "--trigger-delay-ms", "30",
               "--stimulus-ms", "45"},
              true);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  std::vector<WaveFormStructure> buf(8000);
  std::vector<std::pair<int, uint64_t>> events;  // channel, stamp
  uint64_t last = 0;
  for (int poll = 0; poll < 40; ++poll) {  // 400 ms of 10 ms polls, ticks of 25 us
    ASSERT_NO_FATAL_FAILURE(Step(event));
    int n = 8000, extra = 0, skipped = 0;
    QZ_GetWaveFormStructuresEx(&n, buf.data(), &extra, &skipped);
    EXPECT_EQ(skipped, 0);
    for (int i = 0; i < n; ++i) {
      const TimeStampStructure& h = buf[size_t(i)].Head;
      // The stamp has 40 bits: the upper byte is in TimeStampHigh and the lower 32 bits are in
      // TimeStamp. The cast comes before the shift because a 32-bit value cannot be shifted by 32.
      const uint64_t stamp = uint64_t(h.TimeStampHigh) << 32 | h.TimeStamp;
      ASSERT_GE(stamp, last) << "poll " << poll;
      // A poll covers 10 ms, or 400 ticks of 25 us, so poll 0 may only bring stamps up to 399.
      ASSERT_LT(stamp, uint64_t(poll + 1) * 400) << "poll " << poll << ": a record ahead of its time";
      last = stamp;
      if (h.Type == kRecordTypeEvent) events.push_back({h.Channel, stamp});
    }
  }
  std::vector<std::pair<int, uint64_t>> expected;
  // A trial of 100 ms is 4000 ticks, which makes four trials in the 16000 ticks of the run. The
  // trigger and the gate-on come 30 ms or 1200 ticks in, and the gate-off another 45 ms or 1800
  // ticks later, at 3000.
  for (uint64_t t0 = 0; t0 < 16000; t0 += 4000) {
    expected.push_back({kStrobeChannel, t0});
    expected.push_back({quilex::devserver::kTriggerEventChannel, t0 + 1200});
    expected.push_back({quilex::devserver::kGateOnEventChannel, t0 + 1200});
    expected.push_back({quilex::devserver::kGateOffEventChannel, t0 + 1200 + 1800});
  }
  EXPECT_EQ(events, expected);
  CloseHandle(event);
}

TEST_F(DevServerLive, AVanishedWindowAndASilentServerAreSurvived) {
  StartServer({"--step", "--inject", "vanish@1", "--inject", "silence@3"}, true);
  HANDLE event = OpenEvent(SYNCHRONIZE, FALSE, kServerEventName);
  ASSERT_TRUE(event);
  // The handle is kept from before the window vanishes, so that the same window can be tested
  // after the polls.
  const HWND server = PublishedWindow();
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  std::vector<TimeStampStructure> ts(8000);
  int n = 0;
  // These are polls 0 to 2. The window goes at poll 1, yet the records come through the shared
  // mapping and do not need it.
  for (int poll = 0; poll < 3; ++poll) {
    ASSERT_NO_FATAL_FAILURE(Step(event));
    n = 8000;
    QZ_GetTimeStampStructures(&n, ts.data());
    EXPECT_GT(n, 0) << "poll " << poll << ": data flows with or without the window";
  }
  EXPECT_FALSE(IsWindow(server));
  EXPECT_EQ(QZ_SendCommand(0), 1) << "a failed send still answers 1";
  QZ_SetGain(1, 100);
  // This is poll 3, the silent one. The fixture's Step() would insist on the event and fail after
  // a minute, so the step and the short wait are done separately.
  ASSERT_TRUE(serverProcess.Step());
  EXPECT_EQ(WaitForSingleObject(event, 500), WAIT_TIMEOUT) << "a silent server sets no event";
  n = 8000;
  QZ_GetTimeStampStructures(&n, ts.data());
  EXPECT_EQ(n, 0);
  QZ_CloseClient();
  CloseHandle(event);
}

TEST_F(DevServerLive, ARestartedServerMustFitTheMappingAClientStillHolds) {
  StartServer({"--capacity", "1024"});
  ASSERT_EQ(QZ_InitClient(0, 0), 1);
  serverProcess.Kill();  // no clean exit: the client keeps the old mapping alive

  // The second server runs to its end inside system(). The duration only matters if the server is
  // not refused: it would then stop by itself after 5 seconds and the exit code would show it.
  const std::string bigger = std::string(QUIL_DEVSERVER_PATH) + " --capacity 65536 --duration 5";
  const int rc = system(bigger.c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 1) << "refused with a message, not a crash";

  // The client is still open and holds the old mapping, so this start succeeds only because the
  // capacity is again 1024.
  StartServer({"--capacity", "1024", "--duration", "20"});
  ASSERT_EQ(QZ_InitClient(0, 0), 1) << "the same size is taken over";
  EXPECT_EQ(QZ_GetTimeStampTick(), 25);
}

TEST_F(DevServerLive, BadRingHeaderIsRefusedAndNothingIsRead) {
  StartServer({"--inject", "bad-capacity"});
  // The two loops tell two states apart: with no client a query answers `noClient`, and after the
  // failed opening it answers `noView`. The first loop must therefore run before QZ_InitClient.
  for (const cmdtable::IntQuery& q : cmdtable::kIntQueries) EXPECT_EQ(q.fn(), q.noClient) << q.name;
  EXPECT_EQ(QZ_InitClient(0, 0), 0);
  // The client stays open with neither view.
  for (const cmdtable::IntQuery& q : cmdtable::kIntQueries) EXPECT_EQ(q.fn(), q.noView) << q.name;
  int n = 100;
  std::vector<TimeStampStructure> ts(100);
  QZ_GetTimeStampStructures(&n, ts.data());
  EXPECT_EQ(n, 0);
}
