// Sorvane's live source against the development server (a separate process
// in step mode, in the test's own session): the tuning curve of every unit
// peaks at the stimulus code the simulated rig tuned it to.
#include "DevServerProcess.h"
#include "engine_fixture.h"

#include <devserver/Options.h>
#include <devserver/Simulation.h>

#include <platform/testing/session.h>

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
