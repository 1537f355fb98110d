// Benchmarks of the grid's data layer: formula parsing, recalculation, style
// composition, storing values and copying formula sheets.
#include <grid/gxformula.h>
#include <grid/gxdata.h>
#include <grid/gxformulasheet.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstylesmap.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Recalculating a chain of n dependent formula cells after its head changed.
void BM_RecalcChain(benchmark::State& state) {
  const DWORD n = DWORD(state.range(0));
  int h = GXCreateSheet();
  GXSetRecalcMethod(h, 1);
  GXSetNumber(h, 1, 0, 1);
  char f[32];
  for (DWORD r = 2; r <= n + 1; ++r) {
    std::snprintf(f, sizeof f, "=A%u+1", unsigned(r - 1));
    GXSetFormula(h, r, 0, f);
  }
  GXForceRecalc(h);
  double v = 1;
  for (auto _ : state) {
    GXSetNumber(h, 1, 0, ++v);
    GXAddRecalcRange(h, GXMakeCellRef(1, 0));
    GXRecalc(h);
  }
  if (GXFindCell(h, n + 1, 0)->value.number != v + n) state.SkipWithError("wrong result");
  GXDeleteSheet(h);
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_RecalcChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Fan-in: n cells all read one cell, which changes.
void BM_RecalcFanIn(benchmark::State& state) {
  const DWORD n = DWORD(state.range(0));
  int h = GXCreateSheet();
  GXSetRecalcMethod(h, 1);
  GXSetNumber(h, 1, 0, 1);
  for (DWORD r = 1; r <= n; ++r) GXSetFormula(h, r, 1, "=$A$1*2");
  GXForceRecalc(h);
  double v = 1;
  for (auto _ : state) {
    GXSetNumber(h, 1, 0, ++v);
    GXAddRecalcRange(h, GXMakeCellRef(1, 0));
    GXRecalc(h);
  }
  GXDeleteSheet(h);
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_RecalcFanIn)->Arg(100000)->Unit(benchmark::kMillisecond);

// Compiling 100,000 formulas of typical shapes.
void BM_ParseFormulas(benchmark::State& state) {
  int h = GXCreateSheet();
  std::vector<std::string> texts;
  const char* shapes[] = {"=A%u+B%u*2", "=(A%u-1)/B%u", "=A%u..C%u", "=A%u>0?B%u:\"none\"", "=$A$1+A%u%%*B%u"};
  char buf[64];
  for (unsigned i = 0; i < 100000; ++i) {
    std::snprintf(buf, sizeof buf, shapes[i % 5], i % 8000 + 1, i % 7000 + 1);
    texts.push_back(buf);
  }
  GX_EXPRESSION e;
  for (auto _ : state) {
    for (const auto& t : texts) {
      GXCompile(h, t.c_str(), &e);
      GXClearExpression(e);
    }
  }
  GXDeleteSheet(h);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
}
BENCHMARK(BM_ParseFormulas)->Unit(benchmark::kMillisecond);

// Composing the effective style of 1,000,000 cells: the cell's value-only
// style, then the column, row, base and standard styles fill the gaps.
void BM_ComposeStyles(benchmark::State& state) {
  const int n = int(state.range(0));
  CGXStylesMap map;
  CGXStyle standard;
  standard.SetDefault();
  CGXStyle header;
  header.SetInteriorColor(RGB(200, 200, 200)).SetReadOnly(TRUE);
  WORD headerId = map.RegisterStyle("Header", header, TRUE);
  CGXStyle column;
  column.SetHorizontalAlignment(2).SetFormat(2).SetPlaces(3);
  CGXStyle row;
  row.SetBaseStyle(headerId);
  std::vector<CGXStyle> cells(1000);
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i].SetValue(std::to_string(i * 3.25).c_str());
    cells[i].SetValueType(1);
  }
  CGXStyle composed;
  size_t textLength = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      composed = cells[size_t(i) % cells.size()];
      composed.ChangeStyle(column, 1);
      composed.ChangeStyle(row, 1);
      composed.LoadBaseStyle(map);
      composed.ChangeStyle(standard, 1);
      textLength += size_t(composed.GetValue().GetLength());
    }
  }
  benchmark::DoNotOptimize(textLength);
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_ComposeStyles)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Refilling a table through value-only stores per cell (a statistics view
// refreshing its numbers): n cells, numbers recognised as typed values.
void BM_StoreValues(benchmark::State& state) {
  const DWORD n = DWORD(state.range(0));
  const DWORD cols = 100, rows = n / cols;
  EnableNumberFormatting();
  CGXData data;
  CGXStyle value;
  char buf[32];
  double v = 0;
  for (auto _ : state) {
    for (DWORD r = 1; r <= rows; ++r)
      for (DWORD c = 1; c <= cols; ++c) {
        std::snprintf(buf, sizeof buf, "%.6g", v += 0.25);
        value.SetValue(buf);
        data.StoreStyleRowCol(r, c, &value, 0, 1);
      }
  }
  GXRemoveNumberFormattingImp();
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_StoreValues)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Copying a formula sheet of n cells (half values, half formulas): the cells
// are placed with the pools deferred, in blocks of 32.
void BM_CopyFormulaSheet(benchmark::State& state) {
  const DWORD n = DWORD(state.range(0));
  CGXFormulaSheet source;
  char f[32];
  for (DWORD r = 1; r <= n / 2; ++r) {
    source.SetNumberRowCol(r, 1, r);
    std::snprintf(f, sizeof f, "=A%u*2", unsigned(r));
    source.SetFormulaRowCol(r, 2, f);
  }
  for (auto _ : state) {
    CGXFormulaSheet copy;
    copy = source;
    benchmark::DoNotOptimize(copy.GetRowCount());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_CopyFormulaSheet)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
