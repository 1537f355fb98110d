// Rich-text cells: the repaint of a 200-row column of distinct values (each
// value streamed into the hidden drawing window and laid out), and the steps
// of a user on a cell holding one long paragraph.
#include <benchmark/benchmark.h>
#include <grid/gxwnd.h>
#include <grid/richtext_cell.h>
#include <platform/backend.h>
#include <platform/offscreen.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>

#include "cell_bench_grid.h"
#include "offscreen_session.h"

namespace {

class RichGrid : public CellBenchGrid {
 public:
  RichGrid() : CellBenchGrid(200, 1, 240) {}
  void CellStyle(DWORD r, DWORD, CGXStyle& style) override {
    char text[96];
    std::snprintf(text, sizeof text, "{\\rtf1 Row {\\b %u} of {\\i the column}, value %u}", (unsigned)r,
                  (unsigned)(r * 7919 % 10007));
    style.SetValue(text).SetControlId(GX_IDS_CTRL_RICHEDIT);
  }
};

// the hidden rich-edit windows need the window system, the grids the grid
// library
void Start() {
  StartOffscreenBenchSession([] { InitGridLibrary(); });
}

void BM_RepaintRichTextColumn(benchmark::State& state) {
  Start();
  RichGrid g;
  for (auto _ : state) g.Repaint();
}
BENCHMARK(BM_RepaintRichTextColumn)->Unit(benchmark::kMillisecond);

// The heights the 200 distinct values need, as fitting the rows to their
// contents asks for them.
void BM_MeasureRichTextColumn(benchmark::State& state) {
  Start();
  RichGrid g;
  CGXControl* cell = g.GetRegisteredControl(GX_IDS_CTRL_RICHEDIT);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  for (auto _ : state)
    for (DWORD r = 1; r <= 200; ++r)
      benchmark::DoNotOptimize(cell->CalcSize(&dc, r, 1, g.LookupStyleRowCol(r, 1), &g.GetStandardStyle(), TRUE));
}
BENCHMARK(BM_MeasureRichTextColumn)->Unit(benchmark::kMillisecond);

// A grid window whose cell (1, 1) is a rich-text cell holding one paragraph
// of `bytes` bytes, current and not being edited.
class LongParagraphGrid {
 public:
  explicit LongParagraphGrid(int bytes) {
    m_frame.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr);
    m_grid = std::make_unique<CGXGridWnd>();
    m_grid->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 420, 300), &m_frame, 1);
    m_grid->Initialize();
    m_grid->SetRowCount(5, 0);
    m_grid->SetColCount(3, 0);
    m_grid->SetColWidth(1, 1, 300, nullptr, 0);
    m_grid->SetRowHeight(1, 1, 60, nullptr, 0);
    m_grid->SetStyleRange(CGXCellRange(1, 1, 2, 1), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
    while (m_text.GetLength() < bytes) m_text += "spike rate and unit ";
    m_grid->SetValueRange(CGXCellRange(1, 1), Value(0));
    m_grid->SetFocus();
    m_grid->SetCurrentCell(1, 1);
    quilex::offscreen::Pump();
  }
  ~LongParagraphGrid() {
    m_grid->DestroyWindow();
    m_frame.DestroyWindow();
  }
  // A value of its own for each n (the paragraph with n at its end).
  CString Value(int n) const {
    CString tail;
    tail.Format("%d", n);
    return "{\\rtf1 " + m_text + tail + "}";
  }
  CGXGridWnd* operator->() { return m_grid.get(); }
  CGXControl* Cell() { return m_grid->GetControl(1, 1); }
  // the cell made current again and edited at the end of its text
  void EditAtEnd() {
    m_grid->SetCurrentCell(1, 1);
    quilex::offscreen::Press(VK_END);
    quilex::offscreen::Pump();
  }

 private:
  CWnd m_frame;
  std::unique_ptr<CGXGridWnd> m_grid;
  CString m_text;
};

void Ctrl(UINT vk) {
  quilex::offscreen::Key(VK_CONTROL, true);
  quilex::offscreen::Press(vk);
  quilex::offscreen::Key(VK_CONTROL, false);
  quilex::offscreen::Pump();
}

// state.range(0): the paragraph's length in bytes.  Each step includes the
// paint that follows it.

// A new value arrives and the grid shows it.
void BM_RichTextCellShow(benchmark::State& state) {
  Start();
  LongParagraphGrid g((int)state.range(0));
  int n = 0;
  for (auto _ : state) {
    g->SetValueRange(CGXCellRange(1, 1), g.Value(++n));
    quilex::offscreen::Pump();
  }
}

// F2 starts editing the current cell.  state.range(1): 0 the value the
// cell was edited with before, 1 a new value each time.
void BM_RichTextCellF2(benchmark::State& state) {
  Start();
  LongParagraphGrid g((int)state.range(0));
  int n = 0;
  for (auto _ : state) {
    quilex::offscreen::Press(VK_F2);
    quilex::offscreen::Pump();
    state.PauseTiming();
    quilex::offscreen::Press(VK_ESCAPE);
    if (state.range(1)) g->SetValueRange(CGXCellRange(1, 1), g.Value(++n));
    quilex::offscreen::Pump();
    state.ResumeTiming();
  }
}

// One key typed at the end of the text being edited.
void BM_RichTextCellKey(benchmark::State& state) {
  Start();
  LongParagraphGrid g((int)state.range(0));
  g.EditAtEnd();
  for (auto _ : state) {
    quilex::offscreen::Press('A');
    quilex::offscreen::Pump();
    state.PauseTiming();
    quilex::offscreen::Press(VK_BACK);
    quilex::offscreen::Pump();
    state.ResumeTiming();
  }
}

// Tab after a key: the text is stored and the next cell becomes current.
void BM_RichTextCellTab(benchmark::State& state) {
  Start();
  LongParagraphGrid g((int)state.range(0));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.EditAtEnd();
    quilex::offscreen::Press(++n % 2 ? 'A' : VK_BACK);
    quilex::offscreen::Pump();
    state.ResumeTiming();
    quilex::offscreen::Press(VK_TAB);
    quilex::offscreen::Pump();
  }
}

// Undo of a stored text (Ctrl+Z on the grid): the cell shows its text before.
void BM_RichTextCellUndo(benchmark::State& state) {
  Start();
  LongParagraphGrid g((int)state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    g.EditAtEnd();
    quilex::offscreen::Press('A');
    quilex::offscreen::Press(VK_TAB);
    quilex::offscreen::Pump();
    state.ResumeTiming();
    Ctrl('Z');
  }
}

BENCHMARK(BM_RichTextCellShow)->Arg(32 * 1024)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCellF2)
    ->Args({32 * 1024, 0})
    ->Args({32 * 1024, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCellKey)->Arg(32 * 1024)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCellTab)->Arg(32 * 1024)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCellUndo)->Arg(32 * 1024)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
