// The standard controls: one scroll step (Down key, with its repaint) in a
// list box of 100,000 items, filling a sorted one, and one key (with its
// repaint) typed into a word-wrapped multi-line edit of 100 bytes and 32 KB.
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "offscreen_session.h"

namespace {

// state.range(0): the list's selection style (0 single, LBS_EXTENDEDSEL: a
// plain Down there reselects one item among 100,000).
void Setup() {
  StartOffscreenBenchSession([] { quilex::controls::RegisterClasses(); });
}

void BM_ListBoxDownKeyIn100kItems(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr, nullptr, nullptr, nullptr);
  HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | (DWORD)state.range(0), 0,
                           0, 200, 180, top, nullptr, nullptr, nullptr);
  char buf[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(buf, sizeof buf, "Item %06d", i);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf);
  }
  SetFocus(lb);
  auto restart = [&] {
    SendMessage(lb, LB_SETCURSEL, 50000, 0);
    SendMessage(lb, LB_SETCARETINDEX, 50000, 0);
    quilex::offscreen::Pump();
  };
  restart();
  for (auto _ : state) {
    quilex::offscreen::Press(VK_DOWN);  // moves the selection, scrolls a row and paints
    if (SendMessage(lb, LB_GETCARETINDEX, 0, 0) >= 99990) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  DestroyWindow(top);
}
BENCHMARK(BM_ListBoxDownKeyIn100kItems)->Arg(0)->Arg(LBS_EXTENDEDSEL)->Unit(benchmark::kMicrosecond);

// Filling a sorted list with 100,000 items that arrive in no order.
void BM_SortedListBoxFill100kItems(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 240, 200, nullptr, nullptr, nullptr, nullptr);
  char buf[32];
  for (auto _ : state) {
    HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT, 0, 0, 200, 180, top,
                             nullptr, nullptr, nullptr);
    unsigned x = 12345;
    for (int i = 0; i < 100000; ++i) {
      x = x * 1103515245u + 12345u;
      std::snprintf(buf, sizeof buf, "Item %08u", x);
      SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf);
    }
    DestroyWindow(lb);
  }
  DestroyWindow(top);
}
BENCHMARK(BM_SortedListBoxFill100kItems)->Unit(benchmark::kMillisecond)->Iterations(1);

// state.range(0): the text's length in bytes; state.range(1): 1 types in the middle.
void BM_TypeKeyInWrappedEdit(benchmark::State& state) {
  Setup();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr, nullptr, nullptr);
  std::string text;
  while ((long)text.size() < state.range(0)) text += "spike rate and unit ";
  HWND e = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0, 400, 280,
                          top, nullptr, nullptr, nullptr);
  SendMessage(e, EM_LIMITTEXT, 0x7FFFFFFE, 0);
  SetFocus(e);
  const long at = state.range(1) ? (long)text.size() / 2 : (long)text.size();
  SendMessage(e, EM_SETSEL, at, at);
  quilex::offscreen::Pump();
  for (auto _ : state) {
    quilex::offscreen::Press('A');  // the character and the repaint
    quilex::offscreen::Pump();
    state.PauseTiming();
    quilex::offscreen::Press(VK_BACK);
    quilex::offscreen::Pump();
    state.ResumeTiming();
  }
  DestroyWindow(top);
}
BENCHMARK(BM_TypeKeyInWrappedEdit)
    ->Args({100, 0})
    ->Args({32 * 1024, 0})
    ->Args({32 * 1024, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
