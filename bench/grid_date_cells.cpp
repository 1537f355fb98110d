// Date-time cells: a visible page of 1,000 inactive cells, each read from
// its value text and laid out through the hidden drawing control.
#include <benchmark/benchmark.h>
#include <grid/datetime_cell.h>

#include <cstdio>

#include "cell_bench_grid.h"

namespace {

// 50 x 20 = 1,000 visible cells in two formats; `plain`: static cells
// showing the same kind of text, for comparison
class DatesGrid : public CellBenchGrid {
 public:
  explicit DatesGrid(bool plain) : CellBenchGrid(50, 20, 90), m_plain(plain) {}
  void CellStyle(DWORD r, DWORD c, CGXStyle& style) override {
    char text[32];
    if (m_plain) {
      std::snprintf(text, sizeof text, "%02d.%02d.2024 %02d:%02d", (int)(r % 28 + 1), (int)(c % 12 + 1), (int)(r % 24),
                    (int)(c % 60));
      style.SetValue(text).SetControlId(GX_IDS_CTRL_STATIC);
      return;
    }
    std::snprintf(text, sizeof text, "%.6f", 45000 + r * 7.25 + c * 0.31);
    style.SetValue(text).SetControlId(GX_IDS_CTRL_DATETIME);
    style.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, c % 2 ? "1" : "3");
    style.SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd.MM.yyyy HH:mm");
  }
  bool m_plain;
};

// argument 0: date-time cells, 1: static cells
void BM_PaintDateTimeCells(benchmark::State& state) {
  DatesGrid g(state.range(0) == 1);
  for (auto _ : state) g.Repaint();
}
BENCHMARK(BM_PaintDateTimeCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
