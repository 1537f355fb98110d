// The screen DC as the toolkit, chart and grid use it to measure text:
// GetDC(NULL), one extent, ReleaseDC, on a full-size offscreen screen with a
// window on it (left alone, or repainted between measurements as a busy
// program's windows are), beside a read of one screen pixel.
#include <platform/backend.h>
#include <platform/paint.h>
#include <platform/user.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

namespace {

HWND TheWindow() {
  static HWND w = [] {
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::user::SetScreenSize(1920, 1200);
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "BenchScreenDc";
    RegisterClass(&wc);
    return CreateWindowEx(0, "BenchScreenDc", "", WS_POPUP | WS_VISIBLE, 100, 100, 1200, 800, nullptr, nullptr, nullptr,
                          nullptr);
  }();
  return w;
}

void Repaint(HWND w, int n) {
  HDC dc = GetDC(w);
  RECT r{n % 100, 0, n % 100 + 10, 10};
  FillRect(dc, &r, (HBRUSH)GetStockObject(n % 2 ? BLACK_BRUSH : WHITE_BRUSH));
  ReleaseDC(w, dc);
}

// state.range(0): 1 when the window repaints before each measurement.
void BM_MeasureThroughTheScreenDc(benchmark::State& state) {
  HWND w = TheWindow();
  int n = 0;
  for (auto _ : state) {
    if (state.range(0)) Repaint(w, ++n);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE s{};
    GetTextExtentPoint32(screen, "Tuning curve 128", 16, &s);
    benchmark::DoNotOptimize(s);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
  }
}
BENCHMARK(BM_MeasureThroughTheScreenDc)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReadAScreenPixel(benchmark::State& state) {
  HWND w = TheWindow();
  int n = 0;
  for (auto _ : state) {
    if (state.range(0)) Repaint(w, ++n);
    HDC screen = GetDC(nullptr);
    benchmark::DoNotOptimize(GetPixel(screen, 150, 150));
    ReleaseDC(nullptr, screen);
  }
}
BENCHMARK(BM_ReadAScreenPixel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A drag outline moved one step: the old frame inverted away and the new one
// inverted in, each through its own GetDC(NULL) ... ReleaseDC as trackers do
// per mouse move.  state.range(0): 1 when the window repaints before each step.
void BM_DragOutlineStep(benchmark::State& state) {
  HWND w = TheWindow();
  auto frame = [](RECT r) {
    HDC dc = GetDC(nullptr);
    PatBlt(dc, r.left, r.top, r.right - r.left, 1, DSTINVERT);
    PatBlt(dc, r.left, r.bottom - 1, r.right - r.left, 1, DSTINVERT);
    PatBlt(dc, r.left, r.top + 1, 1, r.bottom - r.top - 2, DSTINVERT);
    PatBlt(dc, r.right - 1, r.top + 1, 1, r.bottom - r.top - 2, DSTINVERT);
    ReleaseDC(nullptr, dc);
  };
  RECT last{300, 300, 700, 600};
  frame(last);
  int n = 0;
  for (auto _ : state) {
    if (state.range(0)) Repaint(w, n);
    RECT next = last;
    ++n;
    OffsetRect(&next, n % 2 ? 3 : -3, n % 2 ? 1 : -1);
    frame(last);
    frame(next);
    last = next;
  }
  frame(last);
}
BENCHMARK(BM_DragOutlineStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
