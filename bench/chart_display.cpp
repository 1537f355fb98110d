// Chart displays: a many-series line graph with and without thinning, and
// three-dimensional bars for tuning curves of many units (drawing and a hit
// test on their faces).
#include <chart/wkgdisplay.h>
#include <chart/wkgraph.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
struct Surface {
  Surface(int w, int h) : w(w), h(h) {
    HDC mem = ::CreateCompatibleDC(nullptr);
    dc.Attach(mem);
    bm = ::CreateBitmap(w, h, 1, 32, nullptr);
    old = ::SelectObject(mem, bm);
  }
  ~Surface() {
    HDC mem = dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(bm);
  }
  void Draw(WKGraph& chart) {
    chart.m_rcFixed = RECT{0, 0, w, h};
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    chart.Draw(&dc, nullptr);
  }
  int w, h;
  CDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};

WKGraphDisplay* AddDisplay(WKGraph& chart, unsigned graph, unsigned axis, int w, int h) {
  auto* d = new WKGraphDisplay;
  d->SetGraphType(graph);
  d->SetAxisType(axis);
  d->SetRect(RECT{0, 0, w, h});
  chart.AddComponent(d);
  return d;
}
}  // namespace

// 32 series of 10,000 points on 1920 x 1080; argument 1 thins the series to
// about one point per pixel column.
static void BM_LineGraph32x10000(benchmark::State& state) {
  Surface s(1920, 1080);
  WKGraph chart;
  auto* d = AddDisplay(chart, WKG_GT_LINEONLY, WKG_AX_CLASSIC, 1920, 1080);
  if (state.range(0)) d->m_style.m_nFlags |= 0x10000000u;
  for (int g = 0; g < 32; ++g)
    for (int i = 0; i < 10000; ++i) chart.SetValue(i, g, std::sin(i * 0.01 + g) * 10 + g);
  chart.SetRecordHitAreas(0);
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_LineGraph32x10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 512 units x 64 responses as iso bars (about 33,000 bars, 100,000 faces).
static void BM_IsoBars512x64(benchmark::State& state) {
  Surface s(1600, 1000);
  WKGraph chart;
  AddDisplay(chart, WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, 1600, 1000);
  for (int g = 0; g < 64; ++g)
    for (int i = 0; i < 512; ++i) chart.SetValue(i, g, 1 + ((i * 7 + g * 13) % 50));
  chart.SetRecordHitAreas((int)state.range(0));
  for (auto _ : state) s.Draw(chart);
}
BENCHMARK(BM_IsoBars512x64)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_IsoBarFaceHitTest(benchmark::State& state) {
  Surface s(1600, 1000);
  WKGraph chart;
  auto* d = AddDisplay(chart, WKG_GT_ISO_BAR, WKG_AX_STAGE_SW, 1600, 1000);
  for (int g = 0; g < 64; ++g)
    for (int i = 0; i < 512; ++i) chart.SetValue(i, g, 1 + ((i * 7 + g * 13) % 50));
  chart.SetRecordHitAreas(0);
  s.Draw(chart);
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d->HitTestFaces(200 + (k * 37) % 1200, 300 + (k * 11) % 600));
    ++k;
  }
}
BENCHMARK(BM_IsoBarFaceHitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
