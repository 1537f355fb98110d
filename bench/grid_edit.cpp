// The edit cell while typing: one key in a cell holding 32 KB of
// word-wrapped text with automatic size (the window's style is checked after
// every key; how often it changed is reported), and in a short cell.  The
// first key fits the column to the text once (a new width: the editor lays
// the text out again); it is measured apart from the keys after it.
// Cells of every kind whose editor is an edit window (plain and in a sheet
// of formulas), holding one paragraph of 1 MB: making the cell current, F2
// (the first in a grid just opened, so that the editor lays the text out as
// the user's first F2 makes it), leaving it unchanged, storing it after a
// key, finding a word near its end, each with its repaint; and a key typed at
// the end of 100 KB, and in the mask's free text at the end of 4 KB and 1 MB
// (targets: F2 on a 1 MB edit cell under 100 ms; every step of every kind
// well under a second; a key in the mask's free text within a few times its
// cost at 4 KB).  BM_LongCell/kind/step/bytes: the kind
// is named in the label, the steps are those of LongCellStep.  A click on
// such a cell, one line and wrapped (BM_ClickLongCell).
#include <benchmark/benchmark.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <grid/gxeditvar.h>
#include <grid/gxformulasheet.h>
#include <grid/gxmask.h>
#include <grid/gxwnd.h>
#include <platform/backend.h>
#include <platform/offscreen.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "offscreen_session.h"

namespace {

void Setup() {
  StartOffscreenBenchSession([] { InitGridLibrary(); });
}

// A grid of 5 x 3 cells filling a top-level frame, its first column 300 pixels wide.
std::unique_ptr<CGXGridWnd> MakeGrid(CWnd& frame) {
  Setup();
  frame.CreateEx(0, AfxRegisterWndClass(0), "grid", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr);
  auto g = std::make_unique<CGXGridWnd>();
  g->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 420, 300), &frame, 1);
  g->Initialize();
  g->SetRowCount(5, 0);
  g->SetColCount(3, 0);
  g->SetColWidth(1, 1, 300, nullptr, 0);
  return g;
}

// state.range(0): the text's length in bytes
void BM_TypeKeyInWrappedAutoSizeCell(benchmark::State& state) {
  CWnd frame;
  auto g = MakeGrid(frame);
  g->SetRowHeight(1, 1, 200, nullptr, 0);
  CString text;
  while (text.GetLength() < state.range(0)) text += "spike rate and unit ";
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetWrapText(TRUE).SetAutoSize(TRUE).SetValue(text));
  g->SetFocus();
  g->SetCurrentCell(1, 1);
  quilex::offscreen::Press(VK_END);
  quilex::offscreen::Pump();
  auto* edit = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  if (state.range(1)) {
    // the first key has fitted the column: the loop types the keys after it
    quilex::offscreen::Press('A');
    quilex::offscreen::Press(VK_BACK);
  }
  long before = edit->m_nStyleChanges;
  for (auto _ : state) {
    quilex::offscreen::Press('A');  // key down, the character, key up (the style check)
    state.PauseTiming();
    quilex::offscreen::Press(VK_BACK);
    state.ResumeTiming();
  }
  state.counters["style_changes"] = (double)(edit->m_nStyleChanges - before);
  quilex::offscreen::Press(VK_ESCAPE);
  g->DestroyWindow();
  frame.DestroyWindow();
}
// state.range(1): 0 the first key, 1 the keys after it
BENCHMARK(BM_TypeKeyInWrappedAutoSizeCell)
    ->Args({100, 1})
    ->Args({32 * 1024, 0})
    ->Args({32 * 1024, 1})
    ->Unit(benchmark::kMillisecond);

// A click on a later line of an inactive edit cell holding 1 MB of words,
// which activates it with the caret where the click is (the text laid out
// as far as the cell shows it), and the Escape that ends editing again
// (not timed).  state.range(0): 0 one line, 1 word-wrapped, 2 one line
// aligned right, 3 centred.  Target: under 20 ms.
void BM_ClickLongCell(benchmark::State& state) {
  CWnd frame;
  auto g = MakeGrid(frame);
  g->SetRowHeight(1, 1, 200, nullptr, 0);
  std::string text;
  for (long i = 0; (long)text.size() < 1024 * 1024; ++i) text += "spike " + std::to_string(i) + " ";
  const UINT align[] = {DT_LEFT, DT_LEFT, DT_RIGHT, DT_CENTER};
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle()
                                            .SetWrapText(state.range(0) == 1)
                                            .SetHorizontalAlignment(align[state.range(0)])
                                            .SetValue(text.c_str()));
  g->GetParam()->SetActivateCellFlags(GX_ACTIVATE_ON_CLICK);
  g->SetFocus();
  g->SetCurrentCell(1, 1);
  quilex::offscreen::Pump();
  const CRect r = g->CalcCellRectWithCovered(1, 1);
  POINT at{r.left + 60, r.top + (state.range(0) == 1 ? 40 : 8)};
  g->ClientToScreen(&at);
  for (auto _ : state) {
    quilex::offscreen::Click(at.x, at.y);
    quilex::offscreen::Pump();
    state.PauseTiming();
    CGXControl* c = g->GetCurrentCellControl();
    if (!c || !c->IsActive()) state.SkipWithError("the click did not activate the cell");
    quilex::offscreen::Press(VK_ESCAPE);
    quilex::offscreen::ForgetLastClick();
    quilex::offscreen::Pump();
    state.ResumeTiming();
  }
  g->DestroyWindow();
  frame.DestroyWindow();
}
BENCHMARK(BM_ClickLongCell)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

struct LongCellKind {
  const char* name;
  WORD control;
  UINT format;  // a number format (0: none)
  UINT align = DT_LEFT;
  bool sheet = false;  // in a sheet of formulas
};
const LongCellKind kLongCellKinds[] = {
    {"edit", GX_IDS_CTRL_EDIT, 0},
    {"edit_right_aligned", GX_IDS_CTRL_EDIT, 0, DT_RIGHT},
    {"password", GX_IDS_CTRL_PASSWORD, 0},
    {"spin", GX_IDS_CTRL_SPINEDIT, 0},
    {"scroll_edit", GX_IDS_CTRL_SCROLLEDIT, 0},
    {"number_format", GX_IDS_CTRL_EDIT, 2},
    {"mask", GX_IDS_CTRL_MASKEDIT, 0},
    {"drawn_combo", GX_IDS_CTRL_COMBOBOX, 0},
    {"drawn_combo_textfit", GX_IDS_CTRL_TEXTFIT, 0},
    {"windowed_combo", GX_IDS_CTRL_CBS_DROPDOWN, 0},
    {"formula_sheet_edit", GX_IDS_CTRL_EDIT, 0, DT_LEFT, true},
};

enum LongCellStep { kMakeCurrent, kF2, kLeave, kKeyAtEnd, kStore, kFind };

// state.range(0): the kind (kLongCellKinds); state.range(1): the step timed;
// state.range(2): the value's length in bytes (words, no line break).
void BM_LongCell(benchmark::State& state) {
  const LongCellKind& kind = kLongCellKinds[state.range(0)];
  const auto step = (LongCellStep)state.range(1);
  state.SetLabel(kind.name);
  std::string text;
  for (long i = 0; (long)text.size() < state.range(2); ++i) text += "spike " + std::to_string(i) + " ";
  text.resize((size_t)state.range(2));
  const std::string last = text.substr(text.rfind(' ', text.size() - 12) + 1, 6);
  // the grid with the long cell at (1, 1), the current cell below it
  std::unique_ptr<CWnd> frame;
  std::unique_ptr<CGXGridWnd> g;
  auto open = [&] {
    frame = std::make_unique<CWnd>();
    g = MakeGrid(*frame);
    if (kind.sheet) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(5, 0);
      g->SetColCount(3, 0);
    }
    CGXStyle style;
    style.SetControlId(kind.control).SetValue(text.c_str());
    if (kind.format) style.SetFormat(kind.format).SetPlaces(2);
    if (kind.align != DT_LEFT) style.SetHorizontalAlignment(kind.align);
    g->SetStyleRange(CGXCellRange(1, 1), &style);
    g->SetFocus();
    g->SetCurrentCell(2, 1);
    quilex::offscreen::Pump();
  };
  auto close = [&] {
    quilex::offscreen::Press(VK_ESCAPE);
    g->DestroyWindow();
    frame->DestroyWindow();
    g.reset();
    frame.reset();
  };
  open();
  auto untimed = [&](auto&& f) {
    state.PauseTiming();
    f();
    quilex::offscreen::Pump();
    state.ResumeTiming();
  };
  auto edit = [&] {
    g->SetCurrentCell(1, 1);
    quilex::offscreen::Pump();
    quilex::offscreen::Press(VK_F2);
  };
  if (step == kF2 || step == kFind) g->SetCurrentCell(1, 1);
  if (step == kKeyAtEnd) {
    edit();
    quilex::offscreen::Press(VK_END);
  }
  quilex::offscreen::Pump();
  for (auto _ : state) {
    switch (step) {
      case kMakeCurrent:
        g->SetCurrentCell(1, 1);
        quilex::offscreen::Pump();
        untimed([&] { g->SetCurrentCell(2, 1); });
        break;
      case kF2:  // in a grid just opened, the cell made current
        quilex::offscreen::Press(VK_F2);
        quilex::offscreen::Pump();
        untimed([&] {
          CGXControl* c = g->GetCurrentCellControl();
          if (!c || !c->IsActive()) state.SkipWithError("F2 did not start editing");
          close();
          open();
          g->SetCurrentCell(1, 1);
        });
        break;
      case kLeave:
        untimed(edit);
        g->SetCurrentCell(2, 1);
        quilex::offscreen::Pump();
        break;
      case kKeyAtEnd:
        quilex::offscreen::Press('A');
        quilex::offscreen::Pump();
        untimed([&] { quilex::offscreen::Press(VK_BACK); });
        break;
      case kFind:  // a word near the value's end
        if (!g->OnFindNext(last.c_str())) {
          state.SkipWithError("not found");
          close();
          return;
        }
        quilex::offscreen::Pump();
        untimed([&] {
          quilex::offscreen::Press(VK_ESCAPE);
          g->SetCurrentCell(1, 1);
        });
        break;
      case kStore:
        untimed([&] {
          edit();
          quilex::offscreen::Press(VK_END);
          quilex::offscreen::Press('A');
        });
        g->SetCurrentCell(2, 1);
        quilex::offscreen::Pump();
        break;
    }
  }
  close();
}
void LongCellArgs(benchmark::internal::Benchmark* b) {
  for (long kind = 0; kind < (long)(sizeof kLongCellKinds / sizeof kLongCellKinds[0]); ++kind) {
    for (long step : {kMakeCurrent, kF2, kLeave, kStore, kFind})
      if (step != kFind || kLongCellKinds[kind].control != GX_IDS_CTRL_PASSWORD)  // a password is not searched
        b->Args({kind, step, 1024 * 1024});
    b->Args({kind, kKeyAtEnd, 100 * 1024});
  }
  // the mask's free text: a key at the end of 4 KB and of 1 MB cost alike
  for (long kind = 0; kind < (long)(sizeof kLongCellKinds / sizeof kLongCellKinds[0]); ++kind)
    if (kLongCellKinds[kind].control == GX_IDS_CTRL_MASKEDIT)
      for (long bytes : {4 * 1024, 1024 * 1024}) b->Args({kind, kKeyAtEnd, bytes});
}
BENCHMARK(BM_LongCell)->Apply(LongCellArgs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
