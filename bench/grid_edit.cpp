// The edit cell while typing: one key in a cell holding 32 KB of
// word-wrapped text with automatic size (the window's style is checked after
// every key; how often it changed is reported), and in a short cell.  The
// first key fits the column to the text once (a new width: the editor lays
// the text out again); it is measured apart from the keys after it.
#include <benchmark/benchmark.h>
#include <grid/gxcore.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/offscreen.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "offscreen_session.h"

namespace {

void Setup() {
  StartOffscreenBenchSession([] { InitGridLibrary(); });
}

// state.range(0): the text's length in bytes
void BM_TypeKeyInWrappedAutoSizeCell(benchmark::State& state) {
  Setup();
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr);
  auto g = std::make_unique<CGXGridWnd>();
  g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 420, 300), &frame, 1);
  g->Initialize();
  g->SetRowCount(5, 0);
  g->SetColCount(3, 0);
  g->SetColWidth(1, 1, 300, nullptr, 0);
  g->SetRowHeight(1, 1, 200, nullptr, 0);
  CString text;
  while (text.GetLength() < state.range(0)) text += "spike rate and unit ";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetWrapText(TRUE).SetAutoSize(TRUE).SetValue(text));
  g->SetFocus();
  g->SetCurrentCell(1, 1);
  quilex::offscreen::Press(VK_END);
  quilex::offscreen::Pump();
  auto* edit = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  if (state.range(1)) {
    // the first key has fitted the column: the loop types the keys after it
    quilex::offscreen::Press('A');
    quilex::offscreen::Press(VK_BACK);
  }
  long before = edit->m_nStyleChanges;
  for (auto _ : state) {
    quilex::offscreen::Press('A');  // key down, the character, key up (the style check)
    state.PauseTiming();
    quilex::offscreen::Press(VK_BACK);
    state.ResumeTiming();
  }
  state.counters["style_changes"] = (double)(edit->m_nStyleChanges - before);
  quilex::offscreen::Press(VK_ESCAPE);
  g->DestroyWindow();
  frame.DestroyWindow();
}
// state.range(1): 0 the first key, 1 the keys after it
BENCHMARK(BM_TypeKeyInWrappedAutoSizeCell)
    ->Args({100, 1})
    ->Args({32 * 1024, 0})
    ->Args({32 * 1024, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
