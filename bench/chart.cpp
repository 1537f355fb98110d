// Chart engine: dynamic data growth, value ranges, scale generation, label
// blocks and importing delimited text.
#include <chart/wkgraph.h>
#include <chart/wkgscale.h>

#include <benchmark/benchmark.h>

#include <string>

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

namespace {
// A chart prepared to draw into a memory bitmap.
struct Surface {
  CDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  Surface(int w, int h) {
    dc.Attach(::CreateCompatibleDC(nullptr));
    bitmap = ::CreateBitmap(w, h, 1, 32, nullptr);
    old = ::SelectObject(dc.GetSafeHdc(), bitmap);
  }
  ~Surface() {
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc.Detach());
  }
};

template <class Scale>
void GenerateScale(benchmark::State& state, double min, double max) {
  const int length = (int)state.range(0);
  Surface surface(length + 100, 200);
  WKGraph chart;
  auto* scale = new Scale;
  chart.AddComponent(scale);
  chart.PrepareDrawContext(&surface.dc, nullptr);
  scale->SetDrawContext(&surface.dc, nullptr);
  scale->SetMinimum(min);
  scale->SetMaximum(max);
  scale->SetStartPoint(50, 100);
  scale->SetEndPoint(50 + length, 100);
  scale->SetRecordPositions(1);
  for (auto _ : state) {
    scale->GenerateLabels();
    benchmark::DoNotOptimize(scale->GetLabelCount());
  }
}
}  // namespace

static void BM_DecimalScale(benchmark::State& state) { GenerateScale<WKGDecimalScale>(state, -37.5, 1234.0); }
BENCHMARK(BM_DecimalScale)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
static void BM_LogScale(benchmark::State& state) { GenerateScale<WKGLogScale>(state, 0.03, 25000.0); }
BENCHMARK(BM_LogScale)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
static void BM_DateScale(benchmark::State& state) { GenerateScale<WKGDateScale>(state, 37622.0, 37622.0 + 800); }
BENCHMARK(BM_DateScale)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// A label block of n labels on a crowded line, drawn with overlap avoidance:
// hiding (mode 9) or pushing aside (mode 10).
static void BM_LabelBlock(benchmark::State& state) {
  const int n = (int)state.range(0);
  const unsigned mode = (unsigned)state.range(1);
  Surface surface(2000, 2000);
  WKGraph chart;
  auto* block = new WKGraphLabelBlock;
  chart.AddComponent(block);
  block->m_style.m_nObjectStyle = (block->m_style.m_nObjectStyle & ~0xF0u) | (mode << 4);
  block->SetDrawPass(1);
  for (int i = 0; i < n; ++i) {
    CString text;
    text.Format("L%d", i);
    WKGraphLabel* l = block->AddLabel(text);
    l->SetDirectionKind(3);
  }
  chart.m_rcFixed = RECT{0, 0, 2000, 2000};
  chart.m_bFixedRect = 1;
  chart.SetBuffered(0);
  for (auto _ : state) {
    block->SpreadLabels(20, 20, 1980, 60);
    chart.Draw(&surface.dc, nullptr);
    benchmark::DoNotOptimize(block->GetLabelBounds());
  }
}
BENCHMARK(BM_LabelBlock)
    ->Args({200, 9})
    ->Args({2000, 9})
    ->Args({200, 10})
    ->Args({2000, 10})
    ->Unit(benchmark::kMillisecond);

// A chart drawing one label whose text is one line of `kb` kilobytes
// (words, no line break), anchored in the middle of an 800 x 600 chart; the
// target for 64 KB is under 50 ms.
static void BM_LongLabel(benchmark::State& state) {
  Surface surface(800, 600);
  WKGraph chart;
  std::string text;
  for (int i = 0; text.size() < (size_t)state.range(0) * 1024; ++i)
    text += (i % 5 == 2) ? "fifty " : "spikes per second ";
  auto* label = new WKGraphLabel;
  chart.AddComponent(label);
  label->SetText(text.c_str());
  label->SetAnchor(400, 300);
  chart.m_rcFixed = RECT{0, 0, 800, 600};
  chart.m_bFixedRect = 1;
  chart.SetBuffered(0);
  for (auto _ : state) chart.Draw(&surface.dc, nullptr);
}
BENCHMARK(BM_LongLabel)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// Delimited text of n rows (argument) of a name and three values imported
// into a chart: the cost must stay linear in the rows.
static void BM_ImportDelimitedRows(benchmark::State& state) {
  std::string text = "Title,a,b,c\n";
  for (int r = 0; r < state.range(0); ++r) text += "row" + std::to_string(r) + ",1.5,2,3\n";
  for (auto _ : state) {
    WKGraph chart;
    chart.LoadDataFromText(text.c_str());
    benchmark::DoNotOptimize(chart.GetGroupCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportDelimitedRows)->Arg(25000)->Arg(50000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
