// Sorvane with the run script's configuration, connected to the development
// server in its own process: once every stimulus code has been shown a few
// times, each unit the program added by itself has its largest mean response,
// as the tuning-curve views and table read it, at the code the rig tuned it
// to.  The server runs in step mode and the program's data road on virtual
// time, with the test stepping its three workers as their threads would: what
// arrives depends on the polls the test asked for, never on the machine.
// Short trials, few units and a high rate give a clear peak within seconds of
// the rig; the seed's codes each come twice in the first twenty trials.
#include "ui_live_fixture.h"

#include "qzd_writer.h"
#include "run_rig.h"
#include "view_data.h"

#include <devserver/Options.h>
#include <devserver/Simulation.h>

#include <sorvane/calculator.h>
#include <sorvane/clock.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>

#include <platform/offscreen.h>

#include <fstream>

namespace sorvane_tests {
namespace {

namespace off = quilex::offscreen;
using quilex::sorvane::views::ReadNewestResponses;
using quilex::sorvane::views::ResponseTable;

// Per strobed code, the response position whose event is that code.
std::vector<int> PositionsByCode(CSorvaneDoc* doc, const ResponseTable& table, int codes) {
  std::vector<int> at(codes, -1);
  std::lock_guard<std::recursive_mutex> lock(doc->m_csResponses);
  for (int i = 0; i < table.responses && i < static_cast<int>(doc->m_varDefs.size()); ++i) {
    const quilex::sorvane::EventDef* e = doc->m_varDefs[i]->m_pEventDef;
    if (e && e->m_type == 1 && e->m_value >= 0 && e->m_value < codes && table.valid[i]) at[e->m_value] = i;
  }
  return at;
}

TEST_F(SorvaneUiLive, EachAddedUnitPeaksAtItsPreferredCode) {
  std::vector<std::string> rig = ScriptsRunServerArgs(QUILEX_SOURCE_DIR);
  ASSERT_FALSE(rig.empty());
  for (const char* a : {"--spike-channels", "4", "--units", "1", "--rate", "10000", "--trial-ms", "270",
                        "--stimulus-ms", "250", "--seed", "2"})
    rig.push_back(a);
  quilex::devserver::ServerOptions options;
  bool help = false;
  std::string error;
  ASSERT_TRUE(quilex::devserver::ParseOptions(rig, options, help, error)) << error;
  const quilex::devserver::Simulation model(options.scenario);
  const int codes = options.scenario.directions;

  const std::string config = RunScriptOutput("--sorvane-config");
  ASSERT_NE(config.find("<CSorvaneDoc>"), std::string::npos);
  const std::string sva = quilex::sorvane::qzdtest::TempPath("tuning.sva");
  std::ofstream(sva) << config;

  ASSERT_NO_FATAL_FAILURE(StartServer(rig, true));

  quilex::sorvane::VirtualClock clock;
  quilex::sorvane::ScopedClock scoped(&clock);
  Launch({sva});
  ASSERT_NE(Doc(), nullptr);
  ASSERT_TRUE(Doc()->m_bAutoAddUnits);
  // As the tuning-curve options set it: every trial since the start rather
  // than only the last half minute, recalculated twice a second.
  Doc()->SetStatOptions(0, 0.5, Doc()->m_dStatCalcEpoch);
  // The connection "Connect" opens; the test steps the workers in place of
  // their threads, and a units change is applied at once.
  app->m_bInlineHelpers = true;
  ASSERT_TRUE(app->OpenDataRoad(2));
  ASSERT_TRUE(app->IsSourceOpen());

  // Every unit added and every code shown at least twice in the newest
  // records, within 30 s of the rig.
  constexpr int kTrialsPerCode = 2;
  constexpr int kPollsPerStep = 10;  // 100 ms of the rig, one step of the source
  constexpr int kMostPolls = 3000;
  ResponseTable table;
  std::vector<int> at;
  auto ready = [&] {
    if (Doc()->GetUnitCount() < 4 || !ReadNewestResponses(*app, *Doc(), table) || table.units < 4) return false;
    at = PositionsByCode(Doc(), table, codes);
    for (int code = 0; code < codes; ++code) {
      if (at[code] < 0) return false;
      for (int u = 0; u < table.units; ++u)
        if (table.Count(at[code], u) < kTrialsPerCode) return false;
    }
    return true;
  };
  int polls = 0;
  bool enough = false;
  while (!(enough = ready()) && polls < kMostPolls) {
    ASSERT_NO_FATAL_FAILURE(ServerPolls(kPollsPerStep));
    polls += kPollsPerStep;
    app->m_pDataSource->Step();
    app->m_pHistoizer->Step();
    app->m_pCalculator->Step();
    off::Pump();
  }
  ASSERT_TRUE(enough) << "not every code was shown " << kTrialsPerCode << " times in " << polls << " polls";
  EXPECT_TRUE(app->m_pDataSource->m_bFirstBatchDelivered.load());
  ASSERT_EQ(table.units, 4);

  for (int u = 0; u < table.units; ++u) {
    const quilex::sorvane::UnitDef* unit = Doc()->GetUnitDef(u);
    ASSERT_NE(unit, nullptr);
    int best = 0;
    for (int code = 1; code < codes; ++code)
      if (table.Mean(at[code], u) > table.Mean(at[best], u)) best = code;
    EXPECT_EQ(best, model.PreferredCode(unit->m_chan, unit->m_unit)) << "unit " << unit->m_chan << "/" << unit->m_unit;
  }
}

}  // namespace
}  // namespace sorvane_tests
