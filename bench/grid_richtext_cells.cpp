// Rich-text cells: the repaint of a 200-row column of distinct values (each
// value streamed into the hidden drawing window and laid out).
#include <benchmark/benchmark.h>
#include <grid/richtext_cell.h>
#include <platform/backend.h>
#include <stdlib.h>

#include <cstdio>

#include "cell_bench_grid.h"

namespace {

class RichGrid : public CellBenchGrid {
 public:
  RichGrid() : CellBenchGrid(200, 1, 240) {}
  void CellStyle(DWORD r, DWORD, CGXStyle& style) override {
    char text[96];
    std::snprintf(text, sizeof text, "{\\rtf1 Row {\\b %u} of {\\i the column}, value %u}", (unsigned)r,
                  (unsigned)(r * 7919 % 10007));
    style.SetValue(text).SetControl(GX_IDS_CTRL_RICHEDIT);
  }
};

void BM_RepaintRichTextColumn(benchmark::State& state) {
  // the hidden rich-edit windows need the window system
  static char dir[] = "/tmp/quilex-bench-XXXXXX";
  if (!getenv("QUILEX_SESSION") && mkdtemp(dir)) setenv("QUILEX_SESSION", dir, 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  RichGrid g;
  for (auto _ : state) g.Repaint();
}
BENCHMARK(BM_RepaintRichTextColumn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
