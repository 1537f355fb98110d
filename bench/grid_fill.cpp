// Sorvane's refill of a numeric table on every statistics hint: one
// value-only SetStyleRange per cell (undo off, the cell repainted at once
// unless updates are locked), then a repaint of the visible page.  The
// peri-event table (1000 units x 1001 bins) fills under the update lock;
// the activity tables (1000 x 101 and 1000 x 3) fill without it while the
// grid is shown.  "busy_4x10Hz" is the share of the UI thread that four
// such views refilled ten times a second would take (1.0 = all of it).
#include <benchmark/benchmark.h>
#include <grid/gxwnd.h>
#include <platform/offscreen.h>

#include <cstdio>
#include <memory>

#include "offscreen_session.h"

namespace {

void Setup() {
  StartOffscreenBenchSession([] { InitGridLibrary(); });
}

// state.range(0) rows x state.range(1) columns; state.range(2): 1 to fill
// under the update lock
void BM_SorvaneRefill(benchmark::State& state) {
  Setup();
  const DWORD rows = (DWORD)state.range(0), cols = (DWORD)state.range(1);
  const bool locked = state.range(2) != 0;
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "table", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
  auto g = std::make_unique<CGXGridWnd>();
  g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &frame, 1);
  g->Initialize();
  g->GetParam()->m_bUndoEnabled = FALSE;
  g->SetRowCount(rows, 0);
  g->SetColCount(cols, 0);
  quilex::offscreen::Pump();
  unsigned pass = 0;
  char text[24];
  for (auto _ : state) {
    ++pass;
    const BOOL old = locked ? g->LockUpdate(TRUE) : FALSE;
    for (DWORD r = 1; r <= rows; ++r)
      for (DWORD c = 1; c <= cols; ++c) {
        std::snprintf(text, sizeof text, "%u", (r * 7 + c + pass) % 1000);
        CGXStyle style;
        style.SetValue(text);
        g->SetStyleRange(CGXCellRange(r, c), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
      }
    if (locked) g->LockUpdate(old);
    g->Redraw(GX_INVALIDATE);
    quilex::offscreen::Pump();  // the repaint
  }
  std::snprintf(text, sizeof text, "%u", (rows * 7 + cols + pass) % 1000);
  if (g->GetValueRowCol(rows, cols) != text) state.SkipWithError("the last cell was not stored");
  state.counters["cells"] = double(rows) * cols;
  // 40 refills a second: 40 x the time of one
  state.counters["busy_4x10Hz"] =
      benchmark::Counter(double(state.iterations()) / 40, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  g->DestroyWindow();
  frame.DestroyWindow();
}
BENCHMARK(BM_SorvaneRefill)
    ->ArgNames({"rows", "cols", "locked"})
    ->Args({1000, 1001, 1})
    ->Args({1000, 101, 0})
    ->Args({1000, 3, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
