// The combo box with 10,000 sorted items: filling it, opening and closing its
// list (with the paint) at an item in the middle, and a typed prefix that the
// open list follows.
#include <platform/tempdir.h>
#include <platform/backend.h>
#include <platform/combobox.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!getenv("QUILEX_SESSION")) {
    static const std::string dir = quilex::MakeTempFolder("quilex-bench");
    if (!dir.empty()) setenv("QUILEX_SESSION", dir.c_str(), 1);
  }
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  quilex::controls::RegisterClasses();
}

struct Combo {
  HWND top = nullptr, cb = nullptr;
  explicit Combo(DWORD kind, int n) {
    top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 240, 200, nullptr, nullptr, nullptr, nullptr);
    cb = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_SORT | kind, 10, 10, 200, 180, top,
                        nullptr, nullptr, nullptr);
    char buf[32];
    // Items arrive in no order (a multiplicative walk over 0..n-1).
    for (int i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, "Channel %05d", (int)((long long)i * 7919 % n));
      SendMessage(cb, CB_ADDSTRING, 0, (LPARAM)buf);
    }
  }
  ~Combo() { DestroyWindow(top); }
};

void BM_SortedComboFill10kItems(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    Combo c(CBS_DROPDOWNLIST, 10000);
    benchmark::DoNotOptimize(SendMessage(c.cb, CB_GETCOUNT, 0, 0));
  }
}
BENCHMARK(BM_SortedComboFill10kItems)->Unit(benchmark::kMillisecond);

void BM_ComboDropAndCloseInTheMiddle(benchmark::State& state) {
  Setup();
  Combo c(CBS_DROPDOWNLIST, (int)state.range(0));  // 10,000 items, and 10 to compare
  SendMessage(c.cb, CB_SETCURSEL, (WPARAM)(state.range(0) / 2), 0);
  SetFocus(c.cb);
  quilex::offscreen::Pump();
  for (auto _ : state) {
    quilex::offscreen::Press(VK_F4);  // opens and paints the list
    quilex::offscreen::Press(VK_ESCAPE);
  }
}
BENCHMARK(BM_ComboDropAndCloseInTheMiddle)->Arg(10000)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_TypedPrefixFollowedByOpenListOf10k(benchmark::State& state) {
  Setup();
  Combo c(CBS_DROPDOWN, 10000);
  SetFocus(c.cb);
  SendMessage(c.cb, CB_SHOWDROPDOWN, TRUE, 0);
  quilex::offscreen::Pump();
  for (auto _ : state) {
    SetWindowText(c.cb, "");
    quilex::offscreen::Type("channel 0999");  // each character moves the open list
  }
  SendMessage(c.cb, CB_SHOWDROPDOWN, FALSE, 0);
}
BENCHMARK(BM_TypedPrefixFollowedByOpenListOf10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
