// Chart views: a whole A4 page printed at 600 dpi in bands, a print-preview
// page switch (one page of a tiled chart drawn through a preview context),
// and the data-tip hit test on a chart of 30,000 items.
#include <platform/tempdir.h>
#include <chart/wkgbackground.h>
#include <chart/wkgdisplay.h>
#include <chart/wkgraph.h>
#include <platform/gdisurface.h>
#include <platform/printing.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A bar chart the way the application shows histograms: a background and a
// display of `bins` bars in two groups.
void BuildChart(WKGraph& chart, int bins) {
  auto* bg = new WKGraphBackground;
  bg->m_style.m_nComponentStyle = 0x100;
  bg->m_style.m_crFill = RGB(230, 230, 240);
  bg->SetMeasurement(3);
  bg->SetRect(0, 0, 100, 100);
  chart.AddComponent(bg);
  auto* d = new WKGraphDisplay;
  d->SetGraphType(WKG_GT_VBAR);
  d->SetAxisType(WKG_AX_AUTOMATIC);
  d->m_style.m_nComponentStyle = 0x100;
  d->SetMeasurement(3);
  d->SetRect(2, 2, 98, 98);
  chart.AddComponent(d);
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < bins; ++i) chart.SetValue(i, g, (i * 37 + g * 11) % 100);
}

std::string TempPdf() { return quilex::TempDirectory() + "/bench_chart_ui_" + std::to_string(::getpid()) + ".pdf"; }

void BM_PrintA4PageInBands600Dpi(benchmark::State& state) {
  WKGraph chart;
  BuildChart(chart, (int)state.range(0));
  quilex::PrinterSettings ps;
  ps.output = TempPdf();
  ps.dpi = 600;
  for (auto _ : state) {
    HDC hdc = quilex::CreatePdfPrinterDC(ps);
    CDC printer;
    printer.Attach(hdc);
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "bench";
    printer.StartDoc(&di);
    printer.StartPage();
    chart.PrintInBands(&printer, nullptr);
    printer.EndPage();
    printer.EndDoc();
    ::DeleteDC(printer.Detach());
  }
  std::remove(ps.output.c_str());
}
BENCHMARK(BM_PrintA4PageInBands600Dpi)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One page switch of a preview: the printer's page p of a chart tiled over
// four pages drawn through a preview context onto a screen-sized bitmap.
void BM_PreviewPageSwitch(benchmark::State& state) {
  WKGraph chart;
  BuildChart(chart, 200);
  quilex::PrinterSettings ps;
  ps.output = TempPdf();
  HDC printer = quilex::CreatePdfPrinterDC(ps);
  const int W = ::GetDeviceCaps(printer, HORZRES), H = ::GetDeviceCaps(printer, VERTRES);
  chart.m_rcFixed = RECT{600, 600, 2 * W - 600, 2 * H - 600};
  chart.m_bFixedRect = 1;
  HDC screen = ::CreateCompatibleDC(nullptr);
  HBITMAP bm = ::CreateBitmap(620, 877, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(screen, bm);
  CPreviewDC dc;
  dc.SetAttribDC(printer);
  dc.SetOutputDC(screen);
  dc.SetScaleRatio(620, W);
  int page = 0;
  for (auto _ : state) {
    // The page is cleared in the bitmap's own pixels: the preview's mapping
    // of printer units is on the output DC.
    ::SaveDC(screen);
    ::SetMapMode(screen, MM_TEXT);
    ::SetViewportOrgEx(screen, 0, 0, nullptr);
    ::SetWindowOrgEx(screen, 0, 0, nullptr);
    ::PatBlt(screen, 0, 0, 620, 877, WHITENESS);
    ::RestoreDC(screen, -1);
    dc.SaveDC();
    dc.SetWindowOrg((page % 2) * W, (page / 2) * H);
    chart.SetBuffered(0);
    chart.Draw(&dc, nullptr);
    dc.RestoreDC(-1);
    page = (page + 1) % 4;
  }
  dc.ReleaseOutputDC();
  dc.ReleaseAttribDC();
  ::SelectObject(screen, old);
  ::DeleteObject(bm);
  ::DeleteDC(screen);
  ::DeleteDC(printer);
}
BENCHMARK(BM_PreviewPageSwitch)->Unit(benchmark::kMillisecond);

// The tip timer's question: the hit area under the pointer, on a chart
// whose display drew 30,000 bars (a point over no item scans them all).
void BM_TipHitTest30000Items(benchmark::State& state) {
  WKGraph chart;
  BuildChart(chart, 15000);
  HDC mem = ::CreateCompatibleDC(nullptr);
  HBITMAP bm = ::CreateBitmap(1920, 1080, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(mem, bm);
  CDC dc;
  dc.Attach(mem);
  chart.m_rcFixed = RECT{0, 0, 1920, 1080};
  chart.m_bFixedRect = 1;
  chart.SetBuffered(0);
  chart.Draw(&dc, nullptr);
  state.counters["hit_areas"] = (double)chart.GetHitAreaList()->GetCount();
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(chart.HitTest(2 + x % 7, 3));  // the plot's corner: no item
    ++x;
  }
  dc.Detach();
  ::SelectObject(mem, old);
  ::DeleteObject(bm);
  ::DeleteDC(mem);
}
BENCHMARK(BM_TipHitTest30000Items)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
