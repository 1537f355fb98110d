// Toolkit docking: the layout of a main frame with four docked toolbars, a
// status bar and nine document bars docked left (per resize step, a live
// resize of 100 steps, and an unchanged layout), a dock bar holding 200
// bars, the cost of one mouse move while a bar is dragged, and an MDI frame
// with nine docked document frames.
#include <platform/tempdir.h>
#include <toolkit/secdockfrm.h>
#include <toolkit/secframe.h>
#include <toolkit/secmdi.h>

#include <platform/backend.h>
#include <platform/offscreen.h>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <vector>

namespace {

// The environment must be complete before backend::Start, so the session folder and the backend
// name are set first. Google Benchmark may call a benchmark function several times to settle its
// iteration count; the static flag lets only the first call do the work.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  // A session folder given from outside is kept. If no temporary folder can be made, the string is
  // empty and the variable stays unset.
  if (!getenv("QUILEX_SESSION")) {
    static const std::string dir = quilex::MakeTempFolder("quilex-bench");
    if (!dir.empty()) setenv("QUILEX_SESSION", dir.c_str(), 1);
  }
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
}

struct MainFrame {
  SECFrameWnd* f = nullptr;
  CToolBar toolbars[4];
  CStatusBar status;
  std::vector<std::unique_ptr<SECControlBar>> bars;
  explicit MainFrame(int documents = 9, UINT dock = SEC_IDW_DOCKBAR_LEFT, int perRow = 1) {
    Setup();
    f = new SECFrameWnd;
    f->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
    f->EnableDocking(CBRS_ALIGN_ANY);
    const int counts[4] = {12, 10, 8, 7};  // 37 items with separators
    UINT id = 1000;
    for (int b = 0; b < 4; ++b) {
      CToolBar& tb = toolbars[b];
      tb.CreateEx(f, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, CRect(0, 0, 0, 0),
                  AFX_IDW_TOOLBAR + 10 + b);
      std::vector<UINT> ids;
      // Every fourth place is a separator and uses up no id: 12 places give 9 commands and 3
      // separators. The four bars together take 29 ids, 1000 to 1028.
      for (int i = 0; i < counts[b]; ++i) ids.push_back(i % 4 == 3 ? ID_SEPARATOR : id++);
      tb.SetButtons(ids.data(), int(ids.size()));
      tb.EnableDocking(CBRS_ALIGN_ANY);
      f->DockControlBar(&tb, SEC_IDW_DOCKBAR_TOP);
    }
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    status.Create(f);
    status.SetIndicators(indicators, 4);
    for (int i = 0; i < documents; ++i) {
      auto bar = std::make_unique<SECControlBar>();
      bar->Create(f, "Document", WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_SIZE_DYNAMIC, CBRS_EX_COOL | CBRS_EX_GRIPPER,
                  UINT(300 + i));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      // Bars fill a row of perRow places before the next row starts, each with an equal share of
      // it: with perRow 10, bar 23 gets place 3 in row 2 and a share of 0.1. The default of 1
      // gives each bar a row of its own.
      f->DockControlBarEx(bar.get(), dock, i % perRow, i / perRow, 1.0f / float(perRow), 120);
      bars.push_back(std::move(bar));
    }
    f->ShowWindow(SW_SHOW);
    f->RecalcLayout();
    quilex::offscreen::Pump();
  }
  // The document bars go while their frame still exists, then the frame window. The toolbars and
  // the status bar are members, so they are destroyed only after this body has run.
  ~MainFrame() {
    bars.clear();
    f->DestroyWindow();
    quilex::offscreen::Pump();
  }
};

void BM_ResizeStep(benchmark::State& state) {
  MainFrame m;
  int k = 0;
  for (auto _ : state) {
    // The size alternates between 1000x700 and 1012x712, so each pass after the first brings a
    // real change; a fixed size would measure what BM_UnchangedLayout does.
    const int d = (k++ & 1) * 12;
    m.f->SetWindowPos(nullptr, 0, 0, 1000 + d, 700 + d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m.f->RecalcLayout();
  }
}
BENCHMARK(BM_ResizeStep)->Unit(benchmark::kMicrosecond);

void BM_LiveResize100Steps(benchmark::State& state) {
  MainFrame m;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      // The steps run from 900x650 to 1197x848. One iteration is the whole sweep, so the reported
      // time is for 100 layouts, not for one.
      m.f->SetWindowPos(nullptr, 0, 0, 900 + 3 * i, 650 + 2 * i, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      m.f->RecalcLayout();
    }
  }
}
BENCHMARK(BM_LiveResize100Steps)->Unit(benchmark::kMillisecond);

void BM_UnchangedLayout(benchmark::State& state) {
  MainFrame m;
  for (auto _ : state) m.f->RecalcLayout();
}
BENCHMARK(BM_UnchangedLayout)->Unit(benchmark::kMicrosecond);

void BM_LayoutOfManyBarsInOneDockBar(benchmark::State& state) {
  MainFrame m(int(state.range(0)), SEC_IDW_DOCKBAR_BOTTOM, 10);
  int k = 0;
  for (auto _ : state) {
    // Only the width changes, by 10 pixels. With the argument 200 the bars stand in 20 rows of 10.
    const int d = (k++ & 1) * 10;
    m.f->SetWindowPos(nullptr, 0, 0, 1000 + d, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m.f->RecalcLayout();
  }
}
BENCHMARK(BM_LayoutOfManyBarsInOneDockBar)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

// One pointer move of a drag over the frame: outlines moved, the dock style
// under them found and the outline drawn.
void BM_DragMove(benchmark::State& state) {
  MainFrame m;
  // The cast is unchecked: it relies on EnableDocking having given the bar a context of this type.
  auto* ctx = static_cast<SECDockContext*>(m.bars[0]->m_pDockContext);
  CRect r;
  m.bars[0]->GetWindowRect(&r);
  // The state of a drag is filled in by hand, with no mouse input: all four outlines start as the
  // bar's own rectangle, and the start point is its top left corner. MoveTo works from these
  // fields, so they are set before InitLoop and the first move.
  ctx->m_pDockSite = m.f;
  ctx->m_dwDockStyle = CBRS_ALIGN_ANY;
  ctx->m_dwStyle = m.bars[0]->m_dwStyle & CBRS_ALIGN_ANY;
  ctx->m_rectDragHorz = ctx->m_rectDragVert = ctx->m_rectFrameDragHorz = ctx->m_rectFrameDragVert = r;
  ctx->m_ptLast = ctx->m_ptDragStart = r.TopLeft();
  ctx->InitLoop();
  int k = 0;
  for (auto _ : state) {
    // The pointer goes up to 399 pixels right and 199 down, then jumps back to the start, so the
    // path stays bounded however many passes run.
    const int step = k++ % 400;
    ctx->MoveTo(CPoint(r.left + step, r.top + step / 2));
  }
  // The drag ends before m goes out of scope and destroys the bar that is being dragged.
  ctx->Cancel();
  ::ReleaseCapture();
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);

// Sorvane's shape: an MDI frame whose nine document frames are docked left
// (each a docked frame with its view in a frame bar); one resize step.
class CBenchDoc : public CDocument {
  DECLARE_DYNCREATE(CBenchDoc)
};
IMPLEMENT_DYNCREATE(CBenchDoc, CDocument)
class CBenchView : public CView {
  DECLARE_DYNCREATE(CBenchView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBenchView, CView)

void BM_DocumentFramesResizeStep(benchmark::State& state) {
  Setup();
  // The application and its template are static because this function can be called again: each
  // call makes a new frame but reuses both. The template's initializer uses app, so app has to
  // come first.
  static CWinApp* app = new CWinApp("BenchDocking");
  static SECMultiDocTemplate* tpl = [] {
    auto* t = new SECMultiDocTemplate(600, RUNTIME_CLASS(CBenchDoc), RUNTIME_CLASS(SECMDIChildWnd),
                                      RUNTIME_CLASS(CBenchView));
    app->AddDocTemplate(t);
    return t;
  }();
  auto* f = new SECMDIFrameWnd;
  f->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
  f->EnableDocking(CBRS_ALIGN_ANY);
  f->m_dockSequence = {SEC_IDW_DOCKBAR_LEFT};
  app->m_pMainWnd = f;
  f->ShowWindow(SW_SHOW);
  for (int i = 0; i < 9; ++i) tpl->OpenDocumentFileEx(nullptr, TRUE, TRUE, 300 + i);
  f->RecalcLayout();
  quilex::offscreen::Pump();
  int k = 0;
  for (auto _ : state) {
    const int d = (k++ & 1) * 12;
    f->SetWindowPos(nullptr, 0, 0, 1000 + d, 700 + d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    f->RecalcLayout();
  }
  // The documents are closed while their main frame is still there, and the static application,
  // which outlives the frame, drops its pointer before the window is destroyed.
  tpl->CloseAllDocuments(TRUE);
  app->m_pMainWnd = nullptr;
  f->DestroyWindow();
  quilex::offscreen::Pump();
}
BENCHMARK(BM_DocumentFramesResizeStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
