// A document on a data road that replays a scripted *.qzd, and view windows
// on it, on the offscreen backend.  The script: three strobed stimuli (1, 2,
// 3, one a second, in turn) and N units; after every stimulus v, unit u fires
// v + 1 + u % 2 spikes in its peak bin 2 + u % 6 (inside the default
// response window 2..7) and one spike in bin 15.
#pragma once

#include "ViewPropDlgs.h"
#include "views_resource.h"
#include "qzd_writer.h"

#include <platform/backend.h>
#include <platform/framework.h>
#include <platform/gdi.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/offscreen.h>

#include <grid/gxstate.h>

#include <toolkit/colorwell.h>

#include <sorvane/calculator.h>
#include <sorvane/clock.h>
#include <sorvane/data_source.h>
#include <sorvane/histoizer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" bool quilex_resources_sorvane_ui_sorvane();

namespace quilex::sorvane::views::testing {

class ViewsDoc : public CDocument, public SorvaneDocCore {};

inline int PeakBin(int unit) { return 2 + unit % 6; }
inline int PeakSpikes(int unit, int stimulus) { return stimulus + 1 + unit % 2; }

// Writes the script for the given number of units and triggers.
inline bool WriteViewsScript(const std::string& path, int units, int triggers) {
  constexpr int64_t kTicks = 40000, kBinTicks = 400;
  struct Block {
    int64_t stamp;
    bool strobe;
    int channel, value;
  };
  std::vector<Block> blocks;
  blocks.push_back({100, false, 1, 1});
  for (int k = 0; k < triggers; ++k) {
    const int64_t t = kTicks * (1 + k);
    const int v = k % 3 + 1;
    blocks.push_back({t, true, 257, v});
    const int64_t start = t - 2000;
    for (int u = 0; u < units; ++u) {
      for (int j = 0; j < PeakSpikes(u, v); ++j)
        blocks.push_back({start + PeakBin(u) * kBinTicks + 50 + 10 * j, false, u + 1, 1});
      blocks.push_back({start + 15 * kBinTicks + 50, false, u + 1, 1});
    }
  }
  blocks.push_back({kTicks * (1 + triggers), true, 257, 1});
  blocks.push_back({kTicks * (3 + triggers), false, 1, 1});
  std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.stamp < b.stamp; });
  qzdtest::FileHeader header;
  header.ticksPerSecond = static_cast<int32_t>(kTicks);
  header.spikeNames.clear();
  for (int u = 0; u < units; ++u) header.spikeNames.push_back("sig" + std::to_string(u + 1));
  qzdtest::QzdWriter w(header);
  for (const Block& b : blocks) {
    if (b.strobe) w.Strobe(b.stamp, static_cast<int16_t>(b.value));
    else w.Spike(b.stamp, static_cast<int16_t>(b.channel), static_cast<int16_t>(b.value), 1, 16);
  }
  return w.Save(path);
}

class ViewsTest : public quilex::testing::DialogTest {
 protected:
  static constexpr int64_t kTicks = 40000;
  static constexpr int64_t kBinTicks = 400;  // 30 bins over -50..250 ms
  static constexpr int kTriggers = 24;

  ViewsTest() : m_scopedClock(&m_clock) {}

  void SetUp() override {
    DialogTest::SetUp();
    quilex_resources_sorvane_ui_sorvane();
    m_app = std::make_unique<CWinApp>("SorvaneViewsTest");
    // The grid library as the program starts it, so that the tables have
    // the features (selection, clipboard) they have there.
    GXResetLibraryState();
    InitGridLibrary(2048, 0, 0);
    SetGridGlobalFlags(1, 2, 1);
    m_doc = new ViewsDoc;
    m_doc->m_bAutoDelete = FALSE;
    m_doc->AttachEngine(&m_engine);
    m_doc->m_bAutoAddUnits = false;
    m_engine.m_bInlineHelpers = true;
    m_engine.SetDocument(m_doc);
    m_engine.SetHintSink([this](int hint) {
      std::lock_guard<std::mutex> lock(m_cs);
      m_hints.push_back(hint);
    });
  }

  void TearDown() override {
    m_engine.DocumentGoing(m_doc);
    for (CFrameWnd* f : m_frames)
      if (::IsWindow(f->m_hWnd)) f->DestroyWindow();
    m_frames.clear();
    m_app->m_pMainWnd = nullptr;
    m_engine.SetDocument(nullptr);
    delete m_doc;
    GXResetLibraryState();
    m_app.reset();
    DialogTest::TearDown();
  }

  // The document's events (strobes 1..3) and units (channel u + 1, unit 1).
  void Define(int units) {
    m_doc->m_TCLimitMode = 0;  // every trial since the start
    for (int v = 1; v <= 3; ++v) m_doc->AddEvent(new EventDef(1, v, 0));
    for (int u = 0; u < units; ++u) m_doc->AddUnit(new UnitDef(u + 1, 1));
    m_units = units;
  }

  std::string WriteScript(int units) {
    std::string path = temp_dir() + "/views.qzd";
    EXPECT_TRUE(WriteViewsScript(path, units, kTriggers));
    return path;
  }

  // Replays the whole script through the source and the histogram builder
  // (stepped here, no threads), then one recalculation.
  void Replay(int units) {
    Define(units);
    StartReplay();
    m_clock.Advance(5.0);
    ASSERT_GT(m_engine.m_pCalculator->Recalculate(), 0);
  }
  // The script for the defined units through the source and the builder.
  void StartReplay() {
    const std::string path = WriteScript(m_units);
    m_engine.m_fnChooseReplayFile = [path](std::string& chosen) {
      chosen = path;
      return true;
    };
    ASSERT_TRUE(m_engine.OpenDataRoad(1));
    DataSource& source = *m_engine.m_pDataSource;
    source.SetLoop(false);
    source.SetPlaybackRate(1.0);
    for (int rounds = 0; HintCount(12) == 0 && rounds < 5000; ++rounds) {
      source.Step();
      m_engine.m_pHistoizer->Step();
    }
    ASSERT_EQ(HintCount(12), 1);
    while (m_engine.m_pHistoizer->ProcessAvailable()) {}
  }

  int HintCount(int hint) {
    std::lock_guard<std::mutex> lock(m_cs);
    return static_cast<int>(std::count(m_hints.begin(), m_hints.end(), hint));
  }
  void ClearHints() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_hints.clear();
  }

  // A frame of the given size holding a view of the class, initially updated.
  template <class View>
  View* Open(CRuntimeClass* viewClass, int width, int height) {
    CCreateContext ctx;
    ctx.m_pNewViewClass = viewClass;
    ctx.m_pCurrentDoc = m_doc;
    auto* frame = new CFrameWnd;
    EXPECT_TRUE(frame->Create(nullptr, "View", WS_OVERLAPPEDWINDOW, CRect(20, 20, 20 + width, 20 + height), nullptr,
                              nullptr, 0, &ctx));
    m_frames.push_back(frame);
    frame->ModifyStyle(CFrameWnd::FWS_ADDTOTITLE, 0);  // the view sets the caption
    if (!m_app->m_pMainWnd) m_app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(m_doc, TRUE);
    auto* view = static_cast<View*>(frame->GetActiveView());
    // The view sized its frame; the picture tests want their own size.
    frame->MoveWindow(20, 20, width, height);
    quilex::offscreen::Pump();
    return view;
  }

  void Hint(int hint) {
    m_doc->UpdateAllViews(nullptr, hint);
    quilex::offscreen::Pump();
  }

 public:
  // What the view draws, as pixels of its client area.
  struct Picture {
    CDC dc;
    CBitmap bitmap;
    int w = 0, h = 0;
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
  };

 protected:
  std::unique_ptr<Picture> Draw(CView* view) {
    auto p = std::make_unique<Picture>();
    CRect r;
    view->GetClientRect(&r);
    p->w = r.Width();
    p->h = r.Height();
    CClientDC screen(view);
    p->dc.CreateCompatibleDC(&screen);
    p->bitmap.CreateCompatibleBitmap(&screen, p->w, p->h);
    p->dc.SelectObject(&p->bitmap);
    view->OnPrepareDC(&p->dc);
    view->OnDraw(&p->dc);
    return p;
  }

  // In the open property dialog: drops the colour button of control `id`
  // and clicks the palette's cell (column, row); returns that cell's colour
  // (0xFFFFFFFF when the button or its palette is missing).  Its clicks are
  // fed after the script's remaining input: a script that picks colours
  // ends its dialog itself (EndsDialog), with no keys after.
  static COLORREF PickWellCell(int id, int column, int row) {
    auto* dlg = dynamic_cast<CViewPropDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    SECWellButton* button = dlg ? dlg->Well(id) : nullptr;
    if (!button) return 0xFFFFFFFF;
    CRect r;
    button->GetWindowRect(&r);
    quilex::offscreen::Click(r.CenterPoint().x, r.CenterPoint().y);
    SECPopupColorWell* well = button->GetPopupWell();
    if (!well || !well->IsOpen()) return 0xFFFFFFFF;
    CRect cell = well->GetCellRect(column, row);
    well->ClientToScreen(&cell);
    const COLORREF colour = well->GetCellColor(column, row);
    ClickWell(cell.CenterPoint());
    return colour;
  }
  // Ends the active dialog with a command when the check that holds it
  // ends, a failed assertion included.
  struct EndsDialog {
    HWND dialog;
    int command;
    ~EndsDialog() { ::PostMessage(dialog, WM_COMMAND, command, 0); }
  };
  // A click inside a dropped palette: the pointer moves there first, as a
  // hand would (the palette follows the pointer).
  static void ClickWell(POINT p) {
    using quilex::offscreen::Event;
    quilex::offscreen::Play({{Event::Move, p.x, p.y}, {Event::Down, p.x, p.y}, {Event::Up, p.x, p.y}});
  }
  // The view's "Properties..." with the script as the user's input.
  static void RunProperties(CView* view, Script s) {
    RunModal(
        [&] {
          view->SendMessage(WM_COMMAND, ID_VIEW_PROPERTIES);
          return 1;
        },
        std::move(s));
  }
  // Clicks a check box or radio button of the open dialog.
  static void ClickControl(int id) { ::SendMessage(::GetDlgItem(::GetActiveWindow(), id), BM_CLICK, 0, 0); }

  std::string Ref(const std::string& name) { return std::string(SORVANE_VIEWS_REFS) + "/" + name + ".png"; }

  VirtualClock m_clock;
  ScopedClock m_scopedClock;
  SorvaneEngine m_engine;
  ViewsDoc* m_doc = nullptr;
  std::unique_ptr<CWinApp> m_app;
  std::vector<CFrameWnd*> m_frames;
  std::mutex m_cs;
  std::vector<int> m_hints;
  int m_units = 0;
};

}  // namespace quilex::sorvane::views::testing
