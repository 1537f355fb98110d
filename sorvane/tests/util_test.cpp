// Time base and small helpers.
#include "engine_fixture.h"

#include <sorvane/logger.h>
#include <sorvane/placement.h>

#include <platform/testing/session.h>
#include <platform/winuser.h>

#include <thread>
#include <vector>

namespace quilex::sorvane {

namespace {

TEST(Helpers, NiceNumberAndRoundHalfUp) {
  const std::pair<double, double> nice[] = {{1234, 2000}, {999, 1000}, {1000, 1500}, {7, 10}, {-7, -10}, {0.5, 0.5}};
  for (auto [x, y] : nice) EXPECT_EQ(NiceNumber(x), y) << x;
  const std::pair<double, double> rounding[] = {{0.49999, 0}, {0.5, 1}, {2.5, 3}, {-2.5, -2}};
  for (auto [x, y] : rounding) EXPECT_EQ(SorvaneEngine::RoundHalfUp(x), y) << x;
  EXPECT_STREQ(TimeUnitName(0), "\xC2\xB5Secs");
  RunningStats s;
  EXPECT_TRUE(s.Add(7));
  EXPECT_EQ(s.m_dMax, 10);
  EXPECT_FALSE(s.Add(3));
}

TEST(Helpers, LoggerWritesOnlyToSubscribers) {
  struct Sink : ZylLogSubscriber {
    void Write(int32_t, const char*, int32_t line, const std::tm&, const char* message) override {
      lines.push_back(message);
      lastLine = line;
    }
    std::vector<std::string> lines;
    int lastLine = 0;
  };
  Logger log;
  log.Log("nobody listens %d", 1);
  Sink sink;
  log.Subscribe(&sink);
  log.SetSource("x.cpp", 42);
  log.Log("Opened File : %s", "a.qzd");
  log.Log("%s", "");
  log.SetEnabled(false);
  log.Log("off");
  log.Unsubscribe(&sink);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "Opened File : a.qzd");
  EXPECT_EQ(sink.lastLine, 42);
}

TEST_F(RoadTest, TimeBaseAndWindowTicks) {
  m_engine.m_dTicksPerSecond.store(40000.0);
  EXPECT_EQ(m_engine.TicksToSeconds(40000), 1.0);
  EXPECT_EQ(m_doc.PreEventTicks(), -2000);
  EXPECT_EQ(m_doc.PostEventTicks(), 10000);
  EXPECT_EQ(m_doc.WindowTicks(), 12000);
  m_engine.m_dTicksPerSecond.store(25000.0);
  EXPECT_EQ(m_doc.PostEventTicks(), 6250);
  m_clock.Advance(3.0);
  EXPECT_NEAR(m_engine.GetSecondsSinceReset(), 3.0, 1e-6);
}

// Binnings are checked in ticks of the data source: a window without a whole
// tick, or with ends or a length beyond 32 bits of ticks, is refused with the
// document's message, and the conversions never wrap.
TEST_F(RoadTest, BinningIsCheckedInTicks) {
  struct Case {
    int timeUnits;
    double pre, post;
    double ticksPerSecond;
    bool accepted;
    const char* because;
  };
  const Case cases[] = {
      {0, 0, 10, 40000, false, "at least one tick"},  // 0.4 tick
      {0, 0, 25, 40000, true, ""},                    // 1 tick
      {0, -50, 250, 40000, true, ""},
      {2, -60000, 250, 40000, false, "too long"},    // -2.4e9 ticks
      {2, -50000, 50000, 40000, false, "too long"},  // each end fits, the length not
      {2, -53000, 0, 40000, true, ""},
      {1, 0, 1, 400, false, "at least one tick"},  // 0.4 tick
      {1, 0, 1, 0, true, ""},                      // no time base yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.timeUnits << " " << c.pre << ".." << c.post << " at " << c.ticksPerSecond);
    m_engine.m_dTicksPerSecond.store(c.ticksPerSecond > 0 ? c.ticksPerSecond : -1.0);
    m_doc.SetDefaults();
    std::string why;
    EXPECT_EQ(m_doc.SetBinning(c.timeUnits, 30, c.pre, c.post, &why), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(why.find(c.because), std::string::npos) << why;
      EXPECT_EQ(m_doc.m_iPreEventTime, -50);  // nothing stored
    }
  }

  // A binning stored before the time base was known never wraps: its ticks
  // stop at the 32-bit limits, and connecting to a source it does not fit
  // is refused with the reason.
  m_doc.m_timeUnits = 2;
  m_doc.m_iPreEventTime = -60000;
  m_doc.m_iPostEventTime = 60000;
  m_engine.m_dTicksPerSecond.store(40000.0);
  EXPECT_EQ(m_doc.PreEventTicks(), INT32_MIN);
  EXPECT_EQ(m_doc.PostEventTicks(), INT32_MAX);
  EXPECT_EQ(m_doc.WindowTicks(), INT32_MAX);
  qzdtest::QzdWriter w;
  w.Spike(10, 1, 1);
  std::string path = qzdtest::TempPath("fits.qzd");
  ASSERT_TRUE(w.Save(path));
  ChooseReplayFile(path);
  EXPECT_FALSE(m_engine.OpenDataRoad(1));
  EXPECT_FALSE(m_engine.IsSourceOpen());
  EXPECT_EQ(m_engine.m_pSourceRing, nullptr);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("too long"), std::string::npos) << Messages().back();

  // A configuration file with such a binning is refused while a source with
  // a time base is connected.
  m_doc.SetDefaults();
  ASSERT_TRUE(m_engine.OpenDataRoad(1));
  SorvaneDocCore other;
  other.m_timeUnits = 0;
  other.m_iPreEventTime = 0;
  other.m_iPostEventTime = 10;
  std::string error;
  EXPECT_FALSE(m_doc.LoadConfigurationText(other.SaveConfigurationText(), error));
  EXPECT_NE(error.find("at least one tick"), std::string::npos) << error;
  EXPECT_EQ(m_doc.m_timeUnits, 1);
}

TEST_F(RoadTest, SettersPostTheirHintsAndMessages) {
  m_doc.SetAutoAddEvents(false);  // unchanged: nothing
  EXPECT_EQ(HintCount(11), 0);
  m_doc.SetAutoAddEvents(true);
  EXPECT_EQ(HintCount(11), 1);
  std::string why;
  EXPECT_TRUE(m_doc.SetBufferSizes(10, 20, 30, &why));
  EXPECT_TRUE(Messages().empty());  // disconnected: no message
  EXPECT_FALSE(m_doc.SetBufferSizes(0, 20, 30, &why));
  EXPECT_EQ(m_doc.m_uiSourceBufferSize, 10u);
  m_doc.AddEvent(new EventDef(0, 1, 0));
  m_doc.AddEvent(new EventDef(0, 2, 0));
  m_engine.SetSelectedEvent(1);
  EventDef second(0, 2, 0);
  EXPECT_TRUE(m_doc.DeleteEvent(&second));
  EXPECT_EQ(m_engine.GetSelectedEvent(), 0);
  EXPECT_EQ(m_doc.GetResponseCount(), 2);  // the response stays until it is deleted itself
  EXPECT_EQ(m_doc.m_varDefs[1]->m_pEventDef, nullptr);
  m_engine.SetSelectedUnit(5);
  EXPECT_EQ(m_engine.GetSelectedUnitOrdinal(), -1);
}

}  // namespace

namespace {

class HintWindow : public quilex::testing::SessionTest {};

TEST_F(HintWindow, WorkerHintsReachThePlainWindow) {
  SorvaneEngine engine;
  HWND hwnd = engine.CreateHintWindow();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(engine.GetHintWindow(), hwnd);
  std::thread worker([&] {
    engine.PostViewUpdate(1);
    engine.PostViewUpdate(2);
  });
  worker.join();
  EXPECT_TRUE(engine.ReceivedHints().empty());  // posted, not yet dispatched
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(engine.ReceivedHints(), (std::vector<int>{1, 2}));
  engine.SendViewUpdate(13);  // sent: handled before it returns
  EXPECT_EQ(engine.ReceivedHints().back(), 13);
  engine.DestroyHintWindow();
  EXPECT_EQ(engine.GetHintWindow(), nullptr);
}

}  // namespace

namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The saved main-window rectangle is read by its fields: every coordinate
// the program writes comes back, files of the fixed four-digit form read the
// same, and anything else gives the default rectangle.
TEST(SavedWindowRect, EveryWrittenCoordinateComesBack) {
  const struct {
    const char* text;
    RECT want;
  } cases[] = {
      {"0100 0050 0900 0700", {100, 50, 900, 700}},
      {"0100 -300 0880 0280", {100, -300, 880, 280}},
      {"10200 0100 10980 0680", {10200, 100, 10980, 680}},
      {"-1500 -020 -0700 0500", {-1500, -20, -700, 500}},
      {"-12000 0000 -11220 0580", {-12000, 0, -11220, 580}},
      {"", {10, 10, 790, 590}},
      {"abc", {10, 10, 790, 590}},
      {"0100 0050 0900", {10, 10, 790, 590}},
      {"0100 0050 0900 0700 7", {10, 10, 790, 590}},
      {"0900 0050 0100 0700", {10, 10, 790, 590}},
      {"0000 0000 0000 0000", {10, 10, 790, 590}},
      {"0 0 99999999999 5", {10, 10, 790, 590}},
  };
  for (const auto& c : cases) {
    const RECT r = SavedWindowRect(c.text);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.text;
  }
}

TEST_F(HintWindow, CenterOnScreenUsesTheFixedScreen) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "SorvanePlacementTest";
  RegisterClass(&wc);
  HWND top =
      CreateWindowEx(0, "SorvanePlacementTest", "", WS_POPUP, 5, 5, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  CenterOnScreen(top);
  RECT r{};
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 440);
  EXPECT_EQ(r.top, 362);
  EXPECT_EQ(r.right - r.left, 400);
  // A child is placed in its parent's client coordinates, at the same screen place.
  HWND parent =
      CreateWindowEx(0, "SorvanePlacementTest", "", WS_POPUP, 100, 50, 1000, 900, nullptr, nullptr, nullptr, nullptr);
  HWND child =
      CreateWindowEx(0, "SorvanePlacementTest", "", WS_CHILD, 0, 0, 200, 100, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  CenterOnScreen(child);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 540);
  EXPECT_EQ(r.top, 462);
  ShowWindow(parent, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(child));
  DestroyWindow(parent);
  DestroyWindow(top);
}

}  // namespace

}  // namespace quilex::sorvane
