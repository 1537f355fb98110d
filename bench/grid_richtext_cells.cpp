// Rich-text cells: the repaint of a 200-row column of distinct values (each
// value streamed into the hidden drawing window and laid out).
#include <benchmark/benchmark.h>
#include <grid/richtext_cell.h>
#include <platform/backend.h>
#include <stdlib.h>

#include <cstdio>

#include "cell_bench_grid.h"
#include "offscreen_session.h"

namespace {

class RichGrid : public CellBenchGrid {
 public:
  RichGrid() : CellBenchGrid(200, 1, 240) {}
  void CellStyle(DWORD r, DWORD, CGXStyle& style) override {
    char text[96];
    std::snprintf(text, sizeof text, "{\\rtf1 Row {\\b %u} of {\\i the column}, value %u}", (unsigned)r,
                  (unsigned)(r * 7919 % 10007));
    style.SetValue(text).SetControlId(GX_IDS_CTRL_RICHEDIT);
  }
};

// the hidden rich-edit windows need the window system, the grids the grid
// library
void Start() {
  StartOffscreenBenchSession([] { InitGridLibrary(); });
}

void BM_RepaintRichTextColumn(benchmark::State& state) {
  Start();
  RichGrid g;
  for (auto _ : state) g.Repaint();
}
BENCHMARK(BM_RepaintRichTextColumn)->Unit(benchmark::kMillisecond);

// The heights the 200 distinct values need, as fitting the rows to their
// contents asks for them.
void BM_MeasureRichTextColumn(benchmark::State& state) {
  Start();
  RichGrid g;
  CGXControl* cell = g.GetRegisteredControl(GX_IDS_CTRL_RICHEDIT);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  for (auto _ : state)
    for (DWORD r = 1; r <= 200; ++r)
      benchmark::DoNotOptimize(cell->CalcSize(&dc, r, 1, g.LookupStyleRowCol(r, 1), &g.GetStandardStyle(), TRUE));
}
BENCHMARK(BM_MeasureRichTextColumn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
