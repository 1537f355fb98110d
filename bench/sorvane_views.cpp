// Repaints of Sorvane's plain-drawn views at a heavy rig's size: the
// histogram grid with 128 units of 64 bins each, and the unit activity
// strip with 128 bars.  Each repaint draws the whole client area off-screen
// and copies it, as a paint does.
#include "BarViews.h"
#include "GridViewBase.h"

#include <platform/backend.h>
#include <platform/framework.h>
#include <platform/gdi.h>
#include <platform/offscreen.h>
#include <platform/paint.h>

#include <sorvane/histoizer.h>
#include <sorvane/ring_buffer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace quilex::sorvane;

// Called once, in the Rig constructor, before the application object is made.
extern "C" bool quilex_resources_sorvane_ui_sorvane();

namespace {

constexpr int kUnits = 128;
constexpr int kBins = 64;

// One object is both the framework document that views attach to and the core that the engine
// works on.
class BenchDoc : public CDocument, public SorvaneDocCore {};

// A data road whose builder holds 128 units' histograms of 64 bins for one
// strobe, from 50 triggers with random spikes; one frame per view.
struct Rig {
  Rig() {
    // The backend is chosen through the environment, so this comes before Start.
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex_resources_sorvane_ui_sorvane();
    app = std::make_unique<CWinApp>("SorvaneViewsBench");
    doc = new BenchDoc;
    // Closing the last frame would otherwise delete the document; here the destructor does it.
    doc->m_bAutoDelete = FALSE;
    doc->AttachEngine(&engine);
    doc->m_bAutoAddUnits = false;
    // Set before the engine gets the document, and equal to the bin count that sizes the histogram
    // ring below.
    doc->m_NHistoBins = kBins;
    doc->AddEvent(new EventDef(1, 1, 0));
    // Four units per channel fill channels 1 to 32: u = 5 is channel 2, unit 2.
    for (int u = 0; u < kUnits; ++u) doc->AddUnit(new UnitDef(u / 4 + 1, u % 4 + 1));
    engine.m_bInlineHelpers = true;
    engine.SetDocument(doc);
    engine.SetHintSink([](int) {});
    engine.m_dTicksPerSecond.store(40000.0);
    // The whole input is fed before the builder first runs: 50 * 2001 + 2 = 100052 records, well
    // within this capacity, so none is overwritten.
    engine.m_pSourceRing = new RingBuffer<SourceRecord>(1000000, 0);
    engine.m_pHistoRing = new RingBuffer<HistogramRecord>(100000, kBins * 2);
    engine.m_pResponseRing = new RingBuffer<ResponseRecord>(1000, 24 * kUnits);
    std::mt19937 rng(3);
    const int64_t window = doc->WindowTicks(), pre = doc->PreEventTicks();
    for (int k = 0; k < 50; ++k) {
      // Triggers stand one second apart, from 1 s to 50 s.
      const int64_t t = 40000 * (k + 1);
      Feed(4, 257, 1, t);
      // Spikes fall at random within the event's window, which starts at t + pre, and are fed
      // unsorted. The 2000 spikes come to about 16 per unit and trigger.
      for (int s = 0; s < 2000; ++s)
        Feed(1, static_cast<int>(1 + rng() % 32), static_cast<int>(1 + rng() % 4),
             t + pre + static_cast<int64_t>(rng() % static_cast<uint64_t>(window)));
    }
    // A last strobe at 60 s and a spike at 62 s carry the stream's time on beyond the trigger at
    // 50 s.
    Feed(4, 257, 1, 40000 * 60);
    Feed(1, 1, 1, 40000 * 62);
    // Repeats until the builder reports nothing more to do, so its counts are complete before a
    // view opens.
    while (engine.m_pHistoizer->ProcessAvailable()) {}
    engine.SetSelectedEvent(0);
  }
  ~Rig() {
    engine.DocumentGoing(doc);
    // The frames go before the document, because their views refer to it. The check passes over
    // frames whose window is already gone.
    for (CFrameWnd* f : frames)
      if (::IsWindow(f->m_hWnd)) f->DestroyWindow();
    // The main window was one of the frames just destroyed, so the pointer is cleared.
    app->m_pMainWnd = nullptr;
    engine.SetDocument(nullptr);
    delete doc;
  }
  void Feed(int type, int channel, int unit, int64_t stamp) {
    RingBuffer<SourceRecord>* ring = engine.m_pSourceRing;
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    SourceRecord* r = ring->NextWriteSlot();
    r->channel = static_cast<int16_t>(channel);
    r->type = static_cast<int8_t>(type);
    r->stampHigh = static_cast<uint8_t>(stamp >> 32);
    r->stampLow = static_cast<uint32_t>(stamp);
    r->unit = static_cast<int16_t>(unit);
  }
  // The frame creates its view from the class and document in the context. The frame is recorded
  // for the destructor to close, and the first one opened becomes the main window.
  CView* Open(CRuntimeClass* viewClass, int width, int height) {
    CCreateContext ctx;
    ctx.m_pNewViewClass = viewClass;
    ctx.m_pCurrentDoc = doc;
    auto* frame = new CFrameWnd;
    frame->Create(nullptr, "View", WS_OVERLAPPEDWINDOW, CRect(0, 0, width, height), nullptr, nullptr, 0, &ctx);
    frames.push_back(frame);
    if (!app->m_pMainWnd) app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc, TRUE);
    frame->MoveWindow(0, 0, width, height);
    // Handles the pending messages from creating and sizing the frame, so they do not fall into a
    // benchmark's timed loop.
    quilex::offscreen::Pump();
    return frame->GetActiveView();
  }

  SorvaneEngine engine;
  BenchDoc* doc = nullptr;
  std::unique_ptr<CWinApp> app;
  std::vector<CFrameWnd*> frames;
};

Rig& TheRig() {
  // The benchmarks share one rig, so the histograms are built once; frames opened by each stay
  // until the program ends.
  static Rig rig;
  return rig;
}

void Repaint(benchmark::State& state, CView* view) {
  CRect r;
  view->GetClientRect(&r);
  CClientDC screen(view);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, r.Width(), r.Height());
  // A new memory context has only a 1 by 1 bitmap, so one of the client area's size is selected
  // before drawing.
  dc.SelectObject(&bitmap);
  // Calling OnDraw directly leaves message handling out of the time.
  for (auto _ : state) view->OnDraw(&dc);
  state.counters["pixels"] = static_cast<double>(r.Width()) * r.Height();
}

void BM_HistogramGridRepaint128x64(benchmark::State& state) {
  Rig& rig = TheRig();
  auto* view = static_cast<CPEHGridView*>(rig.Open(RUNTIME_CLASS(CPEHGridView), 1000, 800));
  rig.doc->UpdateAllViews(nullptr, 2);
  // Without counts for all 128 units the grid would paint less than is claimed; after the error,
  // the loop in Repaint runs no iterations.
  if (view->Histograms().counts.size() != kUnits || !view->Histograms().Has(0)) state.SkipWithError("no histograms");
  Repaint(state, view);
}
BENCHMARK(BM_HistogramGridRepaint128x64)->Unit(benchmark::kMillisecond);

// Taking the copies of the builder's counts (hint 2) beside the paint.
void BM_HistogramGridTakeCounts128x64(benchmark::State& state) {
  Rig& rig = TheRig();
  auto* view = static_cast<CPEHGridView*>(rig.Open(RUNTIME_CLASS(CPEHGridView), 600, 600));
  for (auto _ : state) view->TakeHistograms();
}
BENCHMARK(BM_HistogramGridTakeCounts128x64)->Unit(benchmark::kMicrosecond);

void BM_UnitActivityRepaint128(benchmark::State& state) {
  Rig& rig = TheRig();
  auto* view = static_cast<CUnitBarView*>(rig.Open(RUNTIME_CLASS(CUnitBarView), 1000, 150));
  // The selection is made before the update, so the timed paints already include it.
  rig.engine.SetSelectedUnit(5);
  rig.doc->UpdateAllViews(nullptr, 3);
  Repaint(state, view);
}
BENCHMARK(BM_UnitActivityRepaint128)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
