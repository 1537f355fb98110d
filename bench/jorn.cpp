// Jorn on the offscreen backend with the development server in the same
// process: one paint of the whole picture (four boxes of 64 channel cells,
// the labels measured for their long or short form, four boards) at two
// window sizes, the layout alone, and Re-send all of a full referencing set.
#include "JornView.h"
#include "Jorn.h"
#include "MainFrm.h"

#include <devserver/Options.h>
#include <devserver/Server.h>
#include <jorn/JornSettings.h>

#include <platform/backend.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace quilex::jorn;

struct Fixture {
  Fixture() {
    const std::string root =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/jorn-bench-" + std::to_string(getpid());
    setenv("QUILEX_SESSION", (root + "/session").c_str(), 1);
    setenv("QUILEX_HOME", (root + "/home").c_str(), 1);
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    auto profile = MakeRegistryProfile();
    profile->WriteInt("WQAConfig", "NumWQA", 4);
    for (int b = 0; b < 4; ++b) {
      const std::string i = std::to_string(b);
      profile->WriteInt("WQAConfig", ("NumSpikeChans" + i).c_str(), 32);
      profile->WriteInt("WQAConfig", ("NumLFPChans" + i).c_str(), 32);
    }
    profile->WriteInt("displayoptions", "trodality", 4);
    profile->WriteInt("displayoptions", "spfpratio", 2);
    quilex::devserver::ServerOptions options;
    bool help = false;
    std::string error;
    quilex::devserver::ParseOptions(
        {"--spike-channels", "128", "--word", "18=3", "--word", "19=3", "--word", "33=3", "--word", "34=3"}, options,
        help, error);
    server = std::make_unique<quilex::devserver::Server>(options);
    if (!server->Start(error)) return;
    app = std::make_unique<CJornApp>();
    const char* argv[] = {"Jorn"};
    app->SetCommandLine(1, argv);
    if (!app->InitApplication() || !app->InitInstance()) return;
    quilex::offscreen::Pump();
    auto* frame = static_cast<CMainFrame*>(app->m_pMainWnd);
    view = frame ? frame->GetJornView() : nullptr;
    if (!view || !view->IsStarted()) return;
    // Every reference with a source and members, and every OUT and BNC in use.
    JornModel& m = view->Model();
    for (int b = 0; b < 4; ++b)
      for (int r = 0; r < 7; ++r) {
        m.SetReferenceSource(b, r * 4, r);
        m.ApplyReferenceToChannel(b, r, r * 4 + 1);
      }
    for (int o = 0; o < 16; ++o) {
      m.ConnectOut(0, 0, o, 0, o);
      m.ConnectOut(1, 1, o, 2, o + 1);
    }
    for (int i = 0; i < 4; ++i) m.ConnectBnc(0, 1, i, 1, i + 2);
    ok = true;
  }
  std::unique_ptr<quilex::devserver::Server> server;
  std::unique_ptr<CJornApp> app;
  CJornView* view = nullptr;
  bool ok = false;
};

Fixture& Shared() {
  static Fixture* f = new Fixture;
  return *f;
}

void BM_JornPaint(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ok) return state.SkipWithError("Jorn did not start");
  f.app->m_pMainWnd->SetWindowPos(nullptr, 0, 0, int(state.range(0)), int(state.range(1)), SWP_NOMOVE | SWP_NOZORDER);
  quilex::offscreen::Pump();
  for (auto _ : state) {
    f.view->Invalidate(FALSE);
    f.view->UpdateWindow();
  }
}
BENCHMARK(BM_JornPaint)->Args({880, 532})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_JornCalcLayout(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ok) return state.SkipWithError("Jorn did not start");
  for (auto _ : state) f.view->CalcLayout();
}
BENCHMARK(BM_JornCalcLayout)->Unit(benchmark::kMicrosecond);

// The commands go to the server's window in this process: this is the cost
// on Jorn's side and the client library's, without the trip to another process.
void BM_JornResendAll(benchmark::State& state) {
  Fixture& f = Shared();
  if (!f.ok) return state.SkipWithError("Jorn did not start");
  for (auto _ : state) f.view->Model().ReSendAll();
}
BENCHMARK(BM_JornResendAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
