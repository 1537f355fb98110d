// Toolkit controls: the toolbar row layout with 30, 100 and 300 buttons
// (separators every fifth place) wrapped by width for a vertical dock, by
// height, and across the widths of a floating resize; the paint of a
// 30-button toolbar in the classic and the cool look, and the repaint when
// the hot button moves; the saved toolbar set: saving a frame's 204 user
// toolbars (one group of the settings store) and loading 4096 damaged
// toolbar records.
#include <toolkit/sdockstate.h>
#include <toolkit/secframe.h>
#include <toolkit/tbarcust.h>
#include <toolkit/tbarmgr.h>

#include <platform/backend.h>
#include <platform/framework.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

extern "C" bool quilex_resources_bench_toolkit_controls_toolbars();

namespace {

void Fill(SECCustomToolBar& bar, int n) {
  std::vector<UINT> ids((size_t)n);
  for (int i = 0; i < n; ++i) ids[(size_t)i] = (i % 5 == 4) ? 0 : UINT(32800 + i);
  bar.SetButtons(ids.data(), n);
}

void BM_WrapVerticalDock(benchmark::State& state) {
  SECCustomToolBar bar;
  Fill(bar, (int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(bar.CalcWrapLayout(0, FALSE));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapVerticalDock)->Arg(30)->Arg(100)->Arg(300)->Complexity();

void BM_WrapByHeight(benchmark::State& state) {
  SECCustomToolBar bar;
  Fill(bar, (int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(bar.CalcWrapLayout(200, TRUE));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapByHeight)->Arg(30)->Arg(100)->Arg(300)->Complexity();

// One step of a floating resize: the width shrinks by 7 pixels a step.
void BM_FloatingResizeStep(benchmark::State& state) {
  SECCustomToolBar bar;
  Fill(bar, (int)state.range(0));
  int width = 2000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bar.CalcWrapLayout(width, FALSE));
    width = width > 40 ? width - 7 : 2000;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FloatingResizeStep)->Arg(30)->Arg(100)->Arg(300)->Complexity();

// ---- painting ------------------------------------------------------------------------------

void SetupWindows() {
  static bool done = false;
  if (done) return;
  done = true;
  static char dir[] = "/tmp/quilex-bench-XXXXXX";
  if (!getenv("QUILEX_SESSION") && mkdtemp(dir)) setenv("QUILEX_SESSION", dir, 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  quilex_resources_bench_toolkit_controls_toolbars();
}

// A frame with one docked toolbar of 30 glyph buttons (a separator every
// sixth place), some checked and disabled.
struct PaintedBar {
  SECFrameWnd* frame = nullptr;
  SECCustomToolBar* bar = nullptr;
  explicit PaintedBar(bool cool) {
    SetupWindows();
    frame = new SECFrameWnd;
    frame->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 200));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar = new SECCustomToolBar;
    bar->GetBitmapManager()->LoadToolBarResource(128);
    bar->GetBitmapManager()->LoadToolBarResource(150);
    bar->CreateEx(cool ? 0x300 : 0, frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 0xE801, "Bench");
    std::vector<UINT> ids;
    for (int i = 0; i < 30; ++i) ids.push_back(i % 6 == 5 ? 0 : (i < 15 ? 32800 + i % 12 : 32840 + i % 16));
    bar->SetButtons(ids.data(), (int)ids.size());
    bar->SetButtonState(2, bar->GetButtonState(2) | SEC_TBBS_CHECKED);
    bar->SetButtonState(3, bar->GetButtonState(3) | SEC_TBBS_DISABLED);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    quilex::offscreen::Pump();
  }
  ~PaintedBar() {
    frame->DestroyWindow();
    delete bar;
    quilex::offscreen::Pump();
  }
};

void BM_PaintToolbar(benchmark::State& state) {
  PaintedBar b(state.range(0) != 0);
  for (auto _ : state) {
    b.bar->Invalidate();
    b.bar->UpdateWindow();
  }
  state.SetLabel(state.range(0) ? "cool" : "classic");
}
BENCHMARK(BM_PaintToolbar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The repaint when the hot button moves to the next one (the old one loses
// its raised frame, the new one gains it).
void BM_HotTrackingRepaint(benchmark::State& state) {
  PaintedBar b(true);
  int hot = 0;
  for (auto _ : state) {
    const int next = hot == 0 ? 1 : 0;
    b.bar->SetButtonState(hot, b.bar->GetButtonState(hot) & ~SEC_TBBS_HOT);
    b.bar->SetButtonState(next, b.bar->GetButtonState(next) | SEC_TBBS_HOT);
    b.bar->UpdateWindow();
    hot = next;
  }
}
BENCHMARK(BM_HotTrackingRepaint)->Unit(benchmark::kMicrosecond);

// ---- the saved toolbar set ---------------------------------------------------------------

// A frame with a manager and `count` user toolbars of eight buttons, docked
// at the top, under an application whose profile is the settings store of a
// home folder of its own.
struct ToolbarSet {
  CWinApp* app = nullptr;
  SECFrameWnd* frame = nullptr;
  SECToolBarManager* mgr = nullptr;
  explicit ToolbarSet(int count) {
    SetupWindows();
    static char home[] = "/tmp/quilex-bench-home-XXXXXX";
    if (home[sizeof home - 2] == 'X' && mkdtemp(home)) setenv("QUILEX_HOME", home, 1);
    if (!AfxGetApp()) {
      app = new CWinApp("Bench");
      app->SetRegistryKey("Quilex Bench");
    }
    frame = new SECFrameWnd;
    frame->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 600));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    mgr = new SECToolBarManager(frame);
    mgr->LoadToolBarResource(128);
    frame->m_pControlBarManager = mgr;
    const UINT ids[] = {32800, 32801, 0, 32802, 32803, 32804, 0, 32805};
    for (int i = 0; i < count; ++i) {
      SECCustomToolBar* bar = mgr->CreateNewToolBar("Werkzeuge");
      if (!bar) break;
      bar->SetButtons(ids, 8);
      frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    }
    frame->RecalcLayout();
    quilex::offscreen::Pump();
  }
  ~ToolbarSet() {
    frame->DestroyWindow();
    delete mgr;
    quilex::offscreen::Pump();
    delete app;
  }
};

void BM_SaveToolbarSet(benchmark::State& state) {
  ToolbarSet set((int)state.range(0));
  for (auto _ : state) {
    quilex::framework::SettingsGroup group("The toolbars");
    SECSaveBarState(set.frame, "BenchBars", set.mgr);
    set.mgr->SaveState("BenchBars");
    benchmark::DoNotOptimize(group.Commit());
  }
  state.SetLabel(std::to_string(state.range(0)) + " toolbars");
}
BENCHMARK(BM_SaveToolbarSet)->Arg(204)->Unit(benchmark::kMillisecond);

// A layout of 4096 toolbar records whose ids no frame can hold and whose
// contents are cut short: each is read and dropped.
void BM_LoadDamagedToolbarRecords(benchmark::State& state) {
  ToolbarSet set(0);
  const int records = (int)state.range(0);
  {
    quilex::framework::SettingsGroup group("Damaged");
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt("Damaged-Summary", "Bars", records);
    const BYTE cut[] = {0x20, 0x80, 0, 0, 9, 1};
    for (int i = 0; i < records; ++i) {
      CString section;
      section.Format("Damaged-Bar%d", i);
      app->WriteProfileInt(section, "BarID", 0x10000 + i);
      app->WriteProfileInt(section, "TypeID", SEC_BARTYPE_TOOLBAR);
      app->WriteProfileString(section, "ClassName", "SECCustomToolBar");
      app->WriteProfileBinary(section, "Buttons", (LPBYTE)cut, sizeof cut);
    }
    group.Commit();
  }
  for (auto _ : state) {
    SECDockState dock(set.mgr);
    dock.LoadState("Damaged");
    benchmark::DoNotOptimize(dock.m_arrBarInfo.size());
  }
  state.SetLabel(std::to_string(records) + " records");
}
BENCHMARK(BM_LoadDamagedToolbarRecords)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
