// What a key, a scroll and a paint of a grid cost beside long structures:
// a column of one value merged down 2 and 20 million rows (lazy and
// immediate evaluation), the same over every other row hidden, a row merged
// along 100,000 and 1,000,000 columns, rows of no height among 100,000 and
// 1,000,000 rows (scrolled and frozen), a print header of 100 KB and
// 1 MB (over 15 and 154 pages), and the pages of grids of 6,554 and 65,536
// columns.  Each case at two sizes: ten times the structure should cost about
// what the window shows, not ten times as much (ten times the pages about
// ten times as much, not more).
#include <benchmark/benchmark.h>
#include <grid/gxwnd.h>
#include <grid/gxprops.h>
#include <platform/offscreen.h>
#include <platform/gdisurface.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../grid/engine/fuzz/print_page.h"
#include "offscreen_session.h"

namespace {

// A grid window of 1280 x 800 in a frame on the offscreen backend.
class ShownGrid {
 public:
  ShownGrid(DWORD rows, DWORD cols) {
    StartOffscreenBenchSession([] { InitGridLibrary(); });
    m_frame.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr);
    m_grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1280, 800), &m_frame, 1);
    m_grid->SetScrollBarMode(SB_BOTH, 4, FALSE);
    m_grid->Initialize();
    m_grid->GetParam()->m_bUndoEnabled = FALSE;
    m_grid->SetRowCount(rows, 0);
    m_grid->SetColCount(cols, 0);
    quilex::offscreen::Pump();
  }
  ~ShownGrid() {
    m_grid->DestroyWindow();
    m_frame.DestroyWindow();
  }
  CGXGridWnd* operator->() { return m_grid.get(); }
  // the whole window painted
  void Paint() {
    m_grid->Invalidate(FALSE);
    m_grid->UpdateWindow();
  }
  // a key's move of the current cell, and the paint it asks for
  void Key(int direction) {
    m_grid->MoveCurrentCell(direction, 1, FALSE);
    m_grid->UpdateWindow();
  }

 private:
  CWnd m_frame;
  std::unique_ptr<CGXGridWnd> m_grid = std::make_unique<CGXGridWnd>();
};

// A column of one value, merged: the value and the merge flag in the
// column's style (what a file keeps in a few bytes at any row count).
void MergedColumn(benchmark::State& state) {
  const DWORD rows = DWORD(state.range(0));
  const WORD mode = WORD(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(rows, 4);
    g->EnableHideCells();
    if (mode & 0x10)
      for (DWORD r = 2; r <= rows; r += 2) g->StoreHideRow(r, TRUE);
    g->ResetVisibleCaches();
    g->EnableMergeCells();
    g->SetMergeCellsMode(mode, FALSE);
    g->SetStyleRange(CGXCellRange().SetCols(1, 2), CGXStyle().SetValue("same").SetMergeCell(1 | 2 | 4), 0);
    g->SetCurrentCell(1, 3, 0);
    state.ResumeTiming();
    g.Paint();
    g.Key(GX_BOTTOMRIGHT);
    g.Key(GX_UP);
    g->SetTopRow(rows / 2, 0);
    g.Paint();
    g.Key(GX_TOPLEFT);
  }
}
BENCHMARK(MergedColumn)
    ->Args({200000, 1})
    ->Args({200000, 2})
    ->Args({2000000, 1})
    ->Args({20000000, 1})
    ->Args({2000000, 2})
    ->Args({20000000, 2})
    ->Args({1000000, 0x11})
    ->Args({10000000, 0x11})
    ->ArgNames({"rows", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A row of one value merged along its columns.
void MergedRow(benchmark::State& state) {
  const DWORD cols = DWORD(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(4, cols);
    g->EnableMergeCells();
    g->SetMergeCellsMode(1, FALSE);
    g->SetStyleRange(CGXCellRange().SetRows(1, 2), CGXStyle().SetValue("same").SetMergeCell(1 | 2 | 4), 0);
    g->SetCurrentCell(3, 1, 0);
    state.ResumeTiming();
    g.Paint();
    g.Key(GX_DOWN);
    g.Key(GX_BOTTOMRIGHT);
    g->SetLeftCol(cols / 2, 0);
    g.Paint();
  }
}
BENCHMARK(MergedRow)->Arg(100000)->Arg(1000000)->ArgName("cols")->Unit(benchmark::kMillisecond)->Iterations(1);

// The set-up of a print (its page layout) of a row merged along 1,000,000
// columns.
void MergedRowPrintSetUp(benchmark::State& state) {
  const DWORD cols = DWORD(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(4, cols);
    g->EnableMergeCells();
    g->SetMergeCellsMode(1, FALSE);
    g->SetStyleRange(CGXCellRange().SetRows(1, 2), CGXStyle().SetValue("same").SetMergeCell(1 | 2 | 4), 0);
    quilex::PrinterSettings ps;
    ps.output = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/bench_grid_shown_merged.pdf";
    ps.dpi = 100;
    CDC dc;
    dc.Attach(quilex::CreatePdfPrinterDC(ps));
    dc.m_bPrinting = TRUE;
    CPrintInfo info;
    state.ResumeTiming();
    g->OnBeginPrinting(&dc, &info);
    state.counters["pages"] = g->GetPrintPageCount();
    state.PauseTiming();
    g->OnEndPrinting(&dc, &info);
    state.ResumeTiming();
  }
}
BENCHMARK(MergedRowPrintSetUp)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("cols")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Rows 2 to N-1 of no height (a program's SetRowHeight(..., 0)), scrolled
// or all of them frozen: a paint, keys and hit tests.
void RowsOfNoHeight(benchmark::State& state) {
  const DWORD rows = DWORD(state.range(0));
  const bool frozen = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(rows, 5);
    g->EnableHideCells();
    if (frozen) g->SetFrozenRows(rows, 0, 0);
    g->SetRowHeight(2, rows - 1, 0, nullptr, 0);
    g->SetCurrentCell(1, 1, 0);
    state.ResumeTiming();
    g.Paint();
    g.Key(GX_DOWN);
    g.Key(GX_BOTTOMRIGHT);
    g.Key(GX_UP);
    DWORD r = 0, c = 0;
    benchmark::DoNotOptimize(g->HitTest(CPoint(100, 40), &r, &c));
  }
}
BENCHMARK(RowsOfNoHeight)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->ArgNames({"rows", "frozen"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The program's call that gives rows 2 to N-1 no height: it costs the rows
// it sets, once.
void SetRowsToNoHeight(benchmark::State& state) {
  const DWORD rows = DWORD(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(rows, 5);
    state.ResumeTiming();
    g->SetRowHeight(2, rows - 1, 0, nullptr, 0);
  }
}
BENCHMARK(SetRowsToNoHeight)->Arg(100000)->Arg(1000000)->ArgName("rows")->Unit(benchmark::kMillisecond)->Iterations(1);

// A grid of 2,000 rows printed at 100 dots per inch with a header of 100 KB
// and of 1 MB of "Kopfzeile $P von $N": every page.
void PrintHeader(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0));
  const DWORD rows = state.range(1) ? DWORD(state.range(1)) : 2000;
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(rows, 4);
    std::string text;
    while (text.size() < bytes) text += "Kopfzeile $P von $N ";
    g->GetParam()->GetProperties()->GetDataHeader().StoreStyleRowCol(1, 1, &CGXStyle().SetValue(text.c_str()), 0, 0);
    quilex::PrinterSettings ps;
    ps.output = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/bench_grid_shown_header.pdf";
    ps.dpi = 100;
    ps.paperWidthMM = 210;
    ps.paperHeightMM = 297;
    CDC dc;
    dc.Attach(quilex::CreatePdfPrinterDC(ps));
    dc.m_bPrinting = TRUE;
    CPrintInfo info;
    state.ResumeTiming();
    g->OnBeginPrinting(&dc, &info);
    const UINT pages = g->GetPrintPageCount();
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = "grid";
    dc.StartDoc(&di);
    for (UINT p = 1; p <= pages; ++p) {
      dc.StartPage();
      g->OnPrepareDC(&dc, &info);
      info.m_nCurPage = p;
      g->OnGridPrint(&dc, &info);
      dc.EndPage();
    }
    dc.EndDoc();
    g->OnEndPrinting(&dc, &info);
    state.counters["pages"] = pages;
  }
}
BENCHMARK(PrintHeader)
    ->Args({100000, 2000})
    ->Args({1000000, 2000})
    ->Args({1000000, 200})
    ->ArgNames({"bytes", "rows"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The page layout (for a print or a preview) of a grid of 6,554 and
// 65,536 columns with the properties' own header and footer (page number
// and count, date), and its first page printed.
void WideGridPrint(benchmark::State& state) {
  const DWORD cols = DWORD(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ShownGrid g(40, cols);
    state.ResumeTiming();
    gxfuzz::PrintFirstPage(*g.operator->(), 72);
    state.counters["pages"] = double((g->m_aPrintRowBreaks.size() - 1) * (g->m_aPrintColBreaks.size() - 1));
  }
}
BENCHMARK(WideGridPrint)->Arg(6554)->Arg(65536)->ArgName("cols")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
