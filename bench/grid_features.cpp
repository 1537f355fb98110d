// Grid features: copy of 100,000 x 10 cells to the clipboard and paste back,
// a stable sort of 100,000 rows with its undo, sorts of long notes, 600 style
// changes with undo on (the command list stays bounded), and scroll steps
// with 100,000 of 1,000,000 rows hidden against none.
#include <benchmark/benchmark.h>
#include <grid/gxfeatures.h>
#include <platform/clipboard.h>
#include <platform/testing/language.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Starts the library before the first grid: a grid gets its features when
// it is made.
struct LibraryStarted {
  LibraryStarted() {
    static bool once = [] {
      // the clipboard lives in a session folder of its own
      char tmpl[] = "/tmp/grid_features_bench.XXXXXX";
      if (const char* dir = mkdtemp(tmpl)) setenv("QUILEX_SESSION", dir, 0);
      InitGridLibrary();
      return true;
    }();
    (void)once;
  }
};

class BenchGrid : private LibraryStarted, public CGXGridCore {
 public:
  BenchGrid(DWORD rows, DWORD cols) {
    CRect r(0, 0, 1280, 800);
    SetGridRect(TRUE, &r);
    Initialize();
    SetScrollBarMode(SB_BOTH, 4, FALSE);
    GetParam()->m_bUndoEnabled = FALSE;
    SetRowCount(rows, 0);
    SetColCount(cols, 0);
  }
  // Random numbers in column 1 (with many ties); undo on from then on.
  void FillRandom(DWORD rows, unsigned seed) {
    std::mt19937 rng(seed);
    char text[32];
    for (DWORD r = 1; r <= rows; ++r) {
      std::snprintf(text, sizeof text, "%u", unsigned(rng() % 50000));
      SetValueRange(CGXCellRange(r, 1), text, 0, 0);
    }
    GetParam()->m_bUndoEnabled = TRUE;
  }
  void Fill(DWORD rows, DWORD cols) {
    char text[32];
    for (DWORD r = 1; r <= rows; ++r)
      for (DWORD c = 1; c <= cols; ++c) {
        std::snprintf(text, sizeof text, "%u.%u", r, c);
        SetValueRange(CGXCellRange(r, c), text, 0, 0);
      }
  }
};

void CopyRows(benchmark::State& state) {
  BenchGrid g(100000, 10);
  g.Fill(100000, 10);
  g.SelectRange(CGXCellRange(1, 1, 100000, 10), TRUE, FALSE);
  for (auto _ : state) benchmark::DoNotOptimize(g.Copy());
  state.counters["cells"] = 1e6;
}
BENCHMARK(CopyRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void PasteRows(benchmark::State& state) {
  BenchGrid g(100000, 10);
  g.Fill(100000, 10);
  g.SelectRange(CGXCellRange(1, 1, 100000, 10), TRUE, FALSE);
  g.Copy();
  g.SetSelection(nullptr);
  BenchGrid target(10, 10);
  target.GetParam()->m_bUndoEnabled = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    target.SetCurrentCell(1, 1, 0);  // a paste leaves no current cell
    state.ResumeTiming();
    if (!target.Paste()) state.SkipWithError("paste failed");
  }
  if (target.GetValueRowCol(100000, 10) != "100000.10") state.SkipWithError("pasted cells differ");
}
BENCHMARK(PasteRows)->Arg(0)->Arg(1)->ArgName("undo")->Unit(benchmark::kMillisecond)->Iterations(3);

// Each iteration sorts the rows by column 1 as the type says; the undo
// after it is not timed.
void SortAndUndo(benchmark::State& state, BenchGrid& g, int type) {
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = type;
  const CString first = g.GetValueRowCol(1, 1);
  for (auto _ : state) {
    g.SortRows(CGXCellRange().SetTable(), keys, 0);
    state.PauseTiming();
    g.Undo();
    state.ResumeTiming();
  }
  if (g.GetValueRowCol(1, 1) != first) state.SkipWithError("undo did not restore the order");
}

void SortRows(benchmark::State& state) {
  BenchGrid g(100000, 2);
  g.FillRandom(100000, 1);
  SortAndUndo(state, g, CGXSortInfo::numeric);
}
BENCHMARK(SortRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void UndoOfSort(benchmark::State& state) {
  BenchGrid g(100000, 2);
  g.FillRandom(100000, 2);
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  for (auto _ : state) {
    state.PauseTiming();
    g.SortRows(CGXCellRange().SetTable(), keys, 0);
    state.ResumeTiming();
    g.Undo();
  }
}
BENCHMARK(UndoOfSort)->Unit(benchmark::kMillisecond)->Iterations(5);

// Words of a note: a few letters each, some of them German.
std::string Words(std::mt19937& rng, size_t bytes) {
  static const char* const kLetters[] = {"a", "e", "n", "r", "s", "t", "l", "o", "\xC3\xA4", "\xC3\xB6", "\xC3\x9F"};
  std::string text;
  while (text.size() < bytes) {
    if (!text.empty()) text += ' ';
    for (unsigned n = 2 + rng() % 8; n > 0; --n) text += kLetters[rng() % std::size(kLetters)];
  }
  return text;
}

// Sorting rows of long notes by their text as a desktop without its
// language's collation (C.UTF-8) and a German one: rows of 10 KB notes that
// differ from their first word, or of 100 KB notes alike up to their last
// word (arguments: German, rows, bytes, alike).
void SortLongNotes(benchmark::State& state) {
  quilex::testing::LanguageScope language(state.range(0) ? "de_DE.UTF-8" : "C.UTF-8");
  if (!language.ok()) {
    state.SkipWithError("the language cannot be built");
    return;
  }
  const DWORD rows = DWORD(state.range(1));
  const size_t bytes = size_t(state.range(2));
  BenchGrid g(rows, 1);
  std::mt19937 rng(5);
  const std::string alike = state.range(3) ? Words(rng, bytes) + ' ' : std::string();
  for (DWORD r = 1; r <= rows; ++r) {
    const std::string note = state.range(3) ? alike + Words(rng, 1) : Words(rng, 1) + ' ' + Words(rng, bytes);
    g.SetValueRange(CGXCellRange(r, 1), note.c_str(), 0, 0);
  }
  g.GetParam()->m_bUndoEnabled = TRUE;
  SortAndUndo(state, g, CGXSortInfo::alphanumeric);
}
BENCHMARK(SortLongNotes)
    ->Args({0, 1000, 10000, 0})
    ->Args({1, 1000, 10000, 0})
    ->Args({0, 200, 100000, 1})
    ->Args({1, 200, 100000, 1})
    ->ArgNames({"german", "rows", "bytes", "alike"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void StyleChangesWithUndo(benchmark::State& state) {
  BenchGrid g(100, 10);
  g.GetParam()->m_bUndoEnabled = TRUE;
  for (auto _ : state) {
    for (int i = 0; i < 600; ++i) {
      CGXStyle s;
      s.SetInteriorColor(RGB(i % 255, 0, 0));
      g.SetStyleRange(CGXCellRange(1 + i % 100, 1 + i % 10), &s, 0, 0, nullptr, 0, 0);
    }
  }
  state.counters["undo_commands"] = double(g.GetParam()->m_UndoList.GetCount());
}
BENCHMARK(StyleChangesWithUndo)->Unit(benchmark::kMillisecond);

// Scroll steps down a 1,000,000-row grid with 0 or 100,000 rows hidden.
void ScrollWithHiddenRows(benchmark::State& state) {
  BenchGrid g(1000000, 5);
  if (state.range(0)) {
    std::mt19937 rng(3);
    for (int i = 0; i < 100000; ++i) g.StoreHideRow(1 + rng() % 1000000, TRUE);
    g.ResetVisibleCaches();
  }
  g.SetTopRow(500000, 0);
  int dir = GX_SCROLLDOWN;
  for (auto _ : state) {
    g.DoScroll(dir, 1);
    g.UpdateScrollbars(TRUE, FALSE);
    dir = dir == GX_SCROLLDOWN ? GX_SCROLLUP : GX_SCROLLDOWN;
  }
}
BENCHMARK(ScrollWithHiddenRows)->Arg(0)->Arg(1)->ArgName("hidden")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
