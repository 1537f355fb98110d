// Sorvane's refill of a numeric table on every statistics hint: one
// value-only SetStyleRange per cell (undo off, the cell repainted at once
// unless updates are locked), then a repaint of the visible page.  The
// peri-event table (1000 units x 1001 bins) fills under the update lock;
// the tuning table (1000 x 101) and the two activity tables (1000 x 3) fill
// without it while the grid is shown.  The tables are filled once before
// the timing starts: from the second hint on every cell already holds a
// value.  "busy_4x10Hz" is the share of the UI thread that four views of
// one shape refilled ten times a second would take (1.0 = all of it);
// "ns_per_cell" is one refill's time per cell.
//
// BM_SorvaneRefill stores each count as the views do: decimal text made
// with std::to_chars into one style object that serves every cell;
// BM_RefillPreformatted takes the texts from a table made beforehand,
// which leaves the grid's own share; BM_RefillRowByRow stores each row
// with one SetStyleRange and a list of per-cell styles, which the grid
// also takes.  BM_SorvaneHint refills the four views that one statistics
// hint refills (the peri-event, tuning and both activity tables) and
// reports "busy_10Hz", the share of the UI thread that takes at ten hints
// a second; below 0.5 keeps the program responsive.
#include <benchmark/benchmark.h>
#include <grid/gxwnd.h>
#include <platform/offscreen.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "offscreen_session.h"

namespace {

void Setup() {
  StartOffscreenBenchSession([] { InitGridLibrary(); });
}

struct Table {
  CWnd frame;
  std::unique_ptr<CGXGridWnd> grid = std::make_unique<CGXGridWnd>();
  Table(DWORD rows, DWORD cols) {
    frame.CreateEx(0, AfxRegisterWndClass(0), "table", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
    grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &frame, 1);
    grid->Initialize();
    grid->GetParam()->m_bUndoEnabled = FALSE;
    grid->SetRowCount(rows, 0);
    grid->SetColCount(cols, 0);
    quilex::offscreen::Pump();
  }
  ~Table() {
    grid->DestroyWindow();
    frame.DestroyWindow();
  }
};

unsigned CellNumber(DWORD r, DWORD c, unsigned pass) { return (r * 7 + c + pass) % 1000; }

// One cell's count stored as the numeric views store it.
void StoreCount(CGXGridWnd* g, CGXStyle& style, DWORD r, DWORD c, unsigned pass) {
  char text[16];
  *std::to_chars(text, text + sizeof text - 1, CellNumber(r, c, pass)).ptr = 0;
  style.SetValue(text);
  g->SetStyleRange(CGXCellRange(r, c), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
}

// One hint's refill of a table: every cell stored (under the update lock
// when asked), then the table redrawn and the repaint done.
template <class StoreCell>
void RefillTable(CGXGridWnd* g, DWORD rows, DWORD cols, bool locked, unsigned pass, StoreCell& storeCell) {
  const BOOL old = locked ? g->LockUpdate(TRUE) : FALSE;
  for (DWORD r = 1; r <= rows; ++r)
    for (DWORD c = 1; c <= cols; ++c) storeCell(g, r, c, pass);
  if (locked) g->LockUpdate(old);
  g->Redraw(GX_INVALIDATE);
  quilex::offscreen::Pump();  // the repaint
}

bool LastCellStored(CGXGridWnd* g, DWORD rows, DWORD cols, unsigned pass) {
  char text[24];
  std::snprintf(text, sizeof text, "%u", CellNumber(rows, cols, pass));
  return g->GetValueRowCol(rows, cols) == text;
}

// state.range(0) rows x state.range(1) columns; state.range(2): 1 to fill
// under the update lock.  storeCell(grid, row, column, pass) stores one cell.
template <class StoreCell>
void Refill(benchmark::State& state, StoreCell storeCell) {
  Setup();
  const DWORD rows = (DWORD)state.range(0), cols = (DWORD)state.range(1);
  const bool locked = state.range(2) != 0;
  Table t(rows, cols);
  CGXGridWnd* g = t.grid.get();
  unsigned pass = 0;
  RefillTable(g, rows, cols, locked, ++pass, storeCell);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RefillTable(g, rows, cols, locked, ++pass, storeCell);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (!LastCellStored(g, rows, cols, pass)) state.SkipWithError("the last cell was not stored");
  const double n = double(state.iterations());
  state.counters["cells"] = double(rows) * cols;
  state.counters["ns_per_cell"] = seconds * 1e9 / (n * rows * cols);
  // 40 refills a second: 40 x the time of one
  state.counters["busy_4x10Hz"] = 40 * seconds / n;
}

void BM_SorvaneRefill(benchmark::State& state) {
  CGXStyle style;
  Refill(state, [&](CGXGridWnd* g, DWORD r, DWORD c, unsigned pass) { StoreCount(g, style, r, c, pass); });
}

// The four numeric views one statistics hint refills, each with its own
// style object as each view has.
void BM_SorvaneHint(benchmark::State& state) {
  Setup();
  struct View {
    DWORD rows, cols;
    bool locked;
    Table table;
    CGXStyle style;
    View(DWORD r, DWORD c, bool l) : rows(r), cols(c), locked(l), table(r, c) {}
  };
  std::vector<std::unique_ptr<View>> views;
  views.push_back(std::make_unique<View>(1000, 1001, true));
  views.push_back(std::make_unique<View>(1000, 101, false));
  views.push_back(std::make_unique<View>(1000, 3, false));
  views.push_back(std::make_unique<View>(1000, 3, false));
  unsigned pass = 0;
  auto hint = [&] {
    ++pass;
    for (auto& v : views) {
      auto store = [&](CGXGridWnd* g, DWORD r, DWORD c, unsigned p) { StoreCount(g, v->style, r, c, p); };
      RefillTable(v->table.grid.get(), v->rows, v->cols, v->locked, pass, store);
    }
  };
  hint();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    hint();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  for (auto& v : views)
    if (!LastCellStored(v->table.grid.get(), v->rows, v->cols, pass)) state.SkipWithError("a cell was not stored");
  // ten hints a second: 10 x the time of one
  state.counters["busy_10Hz"] = 10 * seconds / double(state.iterations());
}
BENCHMARK(BM_SorvaneHint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefillPreformatted(benchmark::State& state) {
  std::vector<CString> texts(1000);
  for (unsigned i = 0; i < texts.size(); ++i) texts[i].Format("%u", i);
  CGXStyle style;
  Refill(state, [&](CGXGridWnd* g, DWORD r, DWORD c, unsigned pass) {
    style.SetValue(texts[CellNumber(r, c, pass)]);
    g->SetStyleRange(CGXCellRange(r, c), &style, 0, 0, nullptr, GX_UPDATENOW, 0);
  });
}

void BM_RefillRowByRow(benchmark::State& state) {
  const DWORD cols = (DWORD)state.range(1);
  std::vector<CGXStyle> styles(cols);
  CObArray list;
  for (CGXStyle& s : styles) list.Add(&s);
  Refill(state, [&](CGXGridWnd* g, DWORD r, DWORD c, unsigned pass) {
    char text[16];
    *std::to_chars(text, text + sizeof text - 1, CellNumber(r, c, pass)).ptr = 0;
    styles[c - 1].SetValue(text);
    if (c == cols) g->SetStyleRange(CGXCellRange(r, 1, r, cols), nullptr, 0, 0, &list, GX_UPDATENOW, 0);
  });
}

#define FILL_SIZES(b)                        \
  BENCHMARK(b)                               \
      ->ArgNames({"rows", "cols", "locked"}) \
      ->Args({1000, 1001, 1})                \
      ->Args({1000, 101, 0})                 \
      ->Args({1000, 3, 0})                   \
      ->Unit(benchmark::kMillisecond)        \
      ->UseRealTime()
FILL_SIZES(BM_SorvaneRefill);
FILL_SIZES(BM_RefillPreformatted);
FILL_SIZES(BM_RefillRowByRow);

}  // namespace

BENCHMARK_MAIN();
