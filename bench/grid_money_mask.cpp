// Currency and mask cells: 1,000 inactive currency cells drawn (each value
// parsed and formatted through its style's format), 64 KB pasted into a
// free-text mask cell, and typing at the end of a long free-text value.
#include <benchmark/benchmark.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/gxstate.h>

#include <cstdio>
#include <string>

namespace {

class MoneyGrid : public CGXGridCore {
 public:
  MoneyGrid() {
    static bool once = [] {
      InitGridLibrary();
      return true;
    }();
    (void)once;
    CRect r(0, 0, 400, 300);
    SetGridRect(TRUE, &r);
    Initialize();
    SetScrollBarMode(SB_BOTH, 4, FALSE);
  }
  DWORD GetRowCount() override { return 1000; }
  DWORD GetColCount() override { return 2; }
};

void BM_DrawInactiveCurrencyCells(benchmark::State& state) {
  MoneyGrid g;
  CGXCurrencyEdit cell(&g);
  CGXStyle style = g.LookupStyleRowCol(1, 1);
  style.SetControlId(GX_IDS_CTRL_CURRENCY).SetUserAttribute(GX_IDS_UA_CURNEGFORMAT, "1");
  CDC dc;
  CBitmap bmp;
  dc.CreateCompatibleDC(nullptr);
  bmp.CreateBitmap(200, 40, 1, 32, nullptr);
  dc.SelectObject(&bmp);
  char value[32];
  for (auto _ : state) {
    for (DWORD r = 1; r <= 1000; ++r) {
      std::snprintf(value, sizeof value, "%.2f", (r * 7919.37) - 2e6);
      style.SetValue(value);
      cell.Draw(&dc, CRect(0, 0, 160, 18), r, 1, style, nullptr);
    }
  }
}
BENCHMARK(BM_DrawInactiveCurrencyCells)->Unit(benchmark::kMillisecond);

// n bytes (argument) pasted at once into an empty free-text mask (from 64 KB
// on, where every size takes fresh pages from the system alike)
void BM_PasteIntoFreeText(benchmark::State& state) {
  std::string text((size_t)state.range(0), 'x');
  for (auto _ : state) {
    CGXMaskData m;
    m.SetMask("");
    m.PutText(text.c_str(), 0, TRUE);
    benchmark::DoNotOptimize(m.GetCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteIntoFreeText)->RangeMultiplier(2)->Range(65536, 524288)->Complexity();

// one character typed at the end of a free-text value of n characters
// (argument): inserting and rebuilding the shown text
void BM_TypeAtEndOfFreeText(benchmark::State& state) {
  CGXMaskData m;
  m.SetMask("");
  std::string text((size_t)state.range(0), 'x');
  m.PutText(text.c_str(), 0, FALSE);
  CString shown;
  for (auto _ : state) {
    int next;
    m.InsertAt(m.GetCount(), "y", &next);
    m.GetText(shown);
    m.DeleteRange(m.GetCount(), m.GetCount() - 1);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TypeAtEndOfFreeText)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
