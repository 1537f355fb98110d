// Toolkit controls: the toolbar row layout with 30, 100 and 300 buttons
// (separators every fifth place) wrapped by width for a vertical dock, by
// height, and across the widths of a floating resize.
#include <toolkit/tbarcust.h>

#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace

BENCHMARK_MAIN();
