// Chart engine: dynamic data growth, value ranges, scale generation and
// label blocks.
#include <chart/wkgraph.h>

#include <benchmark/benchmark.h>

// 1,000,000 SetDynamicValue calls on a ring that grows by 100 slots: the
// cost must stay linear in the number of values.
static void BM_SetDynamicValueGrowth(benchmark::State& state) {
  const int n = (int)state.range(0);
  for (auto _ : state) {
    WKGDynamicDataManager m;
    for (int i = 0; i < n; ++i) m.SetDynamicValue(i, 0, i * 0.5);
    benchmark::DoNotOptimize(m.GetMaxGroupSize());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SetDynamicValueGrowth)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_GetValueRangeDynamic(benchmark::State& state) {
  const int n = (int)state.range(0);
  WKGDynamicDataManager m;
  for (int i = 0; i < n; ++i) m.SetDynamicValue(i, 0, (i % 1000) * 0.25);
  for (auto _ : state) {
    CScale r;
    m.GetValueRange(&r, 0);
    benchmark::DoNotOptimize(r.m_dMax);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetValueRangeDynamic)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_GetValueRangeItems(benchmark::State& state) {
  const int n = (int)state.range(0);
  WKGraph chart;
  for (int i = 0; i < n; ++i) chart.SetValue(i % 1000, i / 1000, i * 0.5);
  for (auto _ : state) {
    CScale r;
    chart.GetValueRange(&r, 0);
    benchmark::DoNotOptimize(r.m_dMax);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetValueRangeItems)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
