// The standard controls: one scroll step (Down key, with its repaint) in a
// list box of 100,000 items.
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>

namespace {

void BM_ListBoxDownKeyIn100kItems(benchmark::State& state) {
  static char dir[] = "/tmp/quilex-bench-XXXXXX";
  if (!getenv("QUILEX_SESSION") && mkdtemp(dir)) setenv("QUILEX_SESSION", dir, 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  quilex::controls::RegisterClasses();
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr, nullptr, nullptr,
                            nullptr);
  HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 0, 0, 200, 180, top,
                           nullptr, nullptr, nullptr);
  char buf[32];
  for (int i = 0; i < 100000; ++i) {
    std::snprintf(buf, sizeof buf, "Item %06d", i);
    SendMessage(lb, LB_ADDSTRING, 0, (LPARAM)buf);
  }
  SetFocus(lb);
  SendMessage(lb, LB_SETCURSEL, 50000, 0);
  quilex::offscreen::Pump();
  for (auto _ : state) {
    quilex::offscreen::Press(VK_DOWN);  // moves the selection, scrolls a row and paints
    if (SendMessage(lb, LB_GETCURSEL, 0, 0) >= 99990) {
      state.PauseTiming();
      SendMessage(lb, LB_SETCURSEL, 50000, 0);
      quilex::offscreen::Pump();
      state.ResumeTiming();
    }
  }
  DestroyWindow(top);
}
BENCHMARK(BM_ListBoxDownKeyIn100kItems)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
