// Control bars: laying out a main frame with four docked toolbars (37
// buttons and separators in one row) and a status bar when it is resized,
// and the idle update of those buttons through the command route.
#include <platform/backend.h>
#include <platform/ctrlbar.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <vector>

namespace {

// The static flag makes this run once per process, so frames built by both benchmarks share one
// session directory. mkdtemp writes the chosen name over the X's in place, which is why dir is a
// writable array. A QUILEX_SESSION that is already set is kept.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  static char dir[] = "/tmp/quilex-bench-XXXXXX";
  if (!getenv("QUILEX_SESSION") && mkdtemp(dir)) setenv("QUILEX_SESSION", dir, 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
}

class CBenchFrame : public CFrameWnd {
 public:
  CToolBar m_bars[4];
  CStatusBar m_status;
  void OnCommandRange(UINT) {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBenchFrame, CFrameWnd)
ON_COMMAND_RANGE(1000, 1100, OnCommandRange)
END_MESSAGE_MAP()

struct Frame {
  CBenchFrame* f = nullptr;
  Frame() {
    Setup();
    f = new CBenchFrame;
    f->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
    f->EnableDocking(CBRS_ALIGN_ANY);
    const int counts[4] = {12, 10, 8, 7};  // 37 items with separators
    UINT id = 1000;
    for (int b = 0; b < 4; ++b) {
      CToolBar& tb = f->m_bars[b];
      tb.CreateEx(f, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS, CRect(0, 0, 0, 0),
                  AFX_IDW_TOOLBAR + 10 + b);
      std::vector<UINT> ids;
      // Every fourth item is a separator and takes no id: 12 items give 9 buttons, and the four
      // bars together give 29 with ids 1000 to 1028. They must stay within the 1000 to 1100 of the
      // message map, or the frame has no handler for them.
      for (int i = 0; i < counts[b]; ++i) ids.push_back(i % 4 == 3 ? ID_SEPARATOR : id++);
      tb.SetButtons(ids.data(), (int)ids.size());
      tb.SetBitmap(::CreateBitmap(16 * counts[b], 15, 1, 32, nullptr));
      tb.EnableDocking(CBRS_ALIGN_ANY);
      f->DockControlBar(&tb, AFX_IDW_DOCKBAR_TOP);
    }
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    f->m_status.Create(f);
    f->m_status.SetIndicators(indicators, 4);
    f->ShowWindow(SW_SHOW);
    f->RecalcLayout();
  }
  ~Frame() {
    // As an MFC frame window, f deletes itself when its window is destroyed, so a delete here
    // would be a second one.
    if (f && f->m_hWnd) f->DestroyWindow();
    quilex::offscreen::Pump();
  }
};

void BM_RecalcLayoutAfterResize(benchmark::State& state) {
  Frame fr;
  int i = 0;
  for (auto _ : state) {
    // The first pass asks for 960 because the frame starts 1000 wide. Repeating a width would
    // change no size and so cause no layout.
    const int cx = (i++ & 1) ? 1000 : 960;
    fr.f->SetWindowPos(nullptr, 0, 0, cx, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);  // WM_SIZE lays out
  }
}
BENCHMARK(BM_RecalcLayoutAfterResize);

void BM_IdleUpdateOfFourToolbars(benchmark::State& state) {
  Frame fr;
  for (auto _ : state) fr.f->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}
BENCHMARK(BM_IdleUpdateOfFourToolbars);

}  // namespace

BENCHMARK_MAIN();
