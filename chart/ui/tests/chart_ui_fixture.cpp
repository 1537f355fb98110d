/*
 * Builds a live frame, document and chart view on the offscreen backend for each test, and closes
 * them afterwards. SetUp fills the pointers that most helpers rely on. Data goes into chart_
 * through AddDisplay, Paint has the active view draw, and ItemCentre and FrameWithTip read back
 * what was drawn.
 */
#include "chart_ui_fixture.h"

#include <platform/backend.h>
#include <platform/offscreen.h>
#include <platform/paint.h>

#include <cairo.h>

// Lets the frame create the view from the runtime class that SetUp puts in the create context.
IMPLEMENT_DYNCREATE(TestChartView, WKGraphView)

namespace {
class TestChartDoc : public CDocument {
  DECLARE_DYNCREATE(TestChartDoc)
};
IMPLEMENT_DYNCREATE(TestChartDoc, CDocument)
}  // namespace

void ChartViewTest::SetUp() {
  SessionTest::SetUp();
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  app_ = new CWinApp("ChartViews");
  doc_ = MakeDocument();
  CCreateContext ctx;
  ctx.m_pNewViewClass = ViewClass();
  ctx.m_pCurrentDoc = doc_;
  frame_ = new CFrameWnd;
  // A failed ASSERT leaves SetUp at once, but gtest still runs TearDown, hence the checks on app_
  // and frame_ there.
  ASSERT_TRUE(
      frame_->Create(nullptr, "Chart", WS_OVERLAPPEDWINDOW, CRect(20, 20, 460, 360), nullptr, nullptr, 0, &ctx));
  app_->m_pMainWnd = frame_;
  frame_->InitialUpdateFrame(doc_, TRUE);
  ASSERT_NE(frame_->GetActiveView(), nullptr);
  view_ = dynamic_cast<TestChartView*>(frame_->GetActiveView());
  // view_ is null when ViewClass names an unrelated class; the helpers then fill ownChart_.
  chart_ = view_ ? &view_->m_chart : &ownChart_;
}

CDocument* ChartViewTest::MakeDocument() { return new TestChartDoc; }

void ChartViewTest::TearDown() {
  // In MFC, destroying the main window posts a quit message, so the frame is detached first.
  if (app_) app_->m_pMainWnd = nullptr;
  if (frame_ && frame_->m_hWnd) doc_->OnCloseDocument();
  delete app_;
  SessionTest::TearDown();
}

WKGraphDisplay* ChartViewTest::AddDisplay(unsigned graphType,
                                          std::initializer_list<std::initializer_list<double>> groups,
                                          unsigned axisType) {
  auto* d = new WKGraphDisplay;
  d->SetGraphType(graphType);
  d->SetAxisType(axisType);
  d->m_style.m_nComponentStyle = 0x100;
  d->SetMeasurement(3);
  d->SetRect(0, 0, 100, 100);
  chart_->AddComponent(d);
  int g = 0;
  // The outer list gives the group, the inner one the item: {{1, 2}, {3}} sets items 0 and 1 of
  // group 0, then item 0 of group 1.
  for (auto& values : groups) {
    int i = 0;
    for (double v : values) chart_->SetValue(i++, g, v);
    ++g;
  }
  return d;
}

void ChartViewTest::CaptionItems(WKGraph* g, unsigned tagMode) {
  // Replaces bits 28-29 only: tag mode 2 gives 0x20000000, 3 gives 0x30000000.
  g->m_style.m_nObjectStyle = (g->m_style.m_nObjectStyle & ~0x30000000u) | (tagMode & 3) << 28;
  for (int i = 0; i < 3; ++i) {
    WKGraphStyle* st = g->GetDataItem(i, 0)->GetStyle();
    st->m_nObjectStyle = (st->m_nObjectStyle & ~0xF0u) | 0x20u;
  }
}

bool ChartViewTest::InChart(WKGraph* g, const void* c) {
  // Find compares addresses only, so `c` may point to a component already deleted.
  return c && g->GetComponentList()->Find(static_cast<CObject*>(const_cast<void*>(c))) != nullptr;
}

void ChartViewTest::Paint() {
  frame_->GetActiveView()->Invalidate(FALSE);
  quilex::offscreen::Pump();
}

POINT ChartViewTest::Screen(POINT client) const {
  frame_->GetActiveView()->ClientToScreen(&client);
  return client;
}

// The first matching entry from the head of the list wins. Without a match, the test is marked
// failed but goes on with (-1, -1).
POINT ChartViewTest::ItemCentre(int index, int group) {
  CObList* list = chart_->GetHitAreaList();
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    auto* f = static_cast<WKGraphFeedback*>(list->GetNext(pos));
    if (f->GetIndex() != index || f->GetGroup() != group) continue;
    if (f->GetHitType() == 1) {
      RECT r;
      f->GetRect(&r);
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    if (f->GetHitType() == 2) {
      POINT p;
      f->GetPoint(&p);
      return p;
    }
    if (CRgn* rgn = f->GetRegion()) {
      CRect box;
      rgn->GetRgnBox(&box);
      // The centre of the bounding box, which for a curved region can lie outside the region
      // itself.
      return box.CenterPoint();
    }
  }
  ADD_FAILURE() << "no hit area for item " << index << "," << group;
  return POINT{-1, -1};
}

cairo_surface_t* ChartViewTest::FrameWithTip() {
  quilex::offscreen::Pump();
  cairo_surface_t* frame = quilex::paint::WindowSurface(frame_->m_hWnd);
  if (!frame) return nullptr;
  const int w = cairo_image_surface_get_width(frame), h = cairo_image_surface_get_height(frame);
  // Draws into a copy, so the tip never marks the frame's own surface.
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_paint(cr);
  if (view_->m_tip.IsShowing()) {
    if (cairo_surface_t* tip = quilex::paint::WindowSurface(view_->m_tip.m_hWnd)) {
      CRect fr, tr;
      frame_->GetWindowRect(&fr);
      view_->m_tip.GetWindowRect(&tr);
      // Screen positions become an offset in the frame: a tip at (120, 80) over a frame at (20,
      // 20) lands at (100, 60).
      cairo_set_source_surface(cr, tip, tr.left - fr.left, tr.top - fr.top);
      cairo_paint(cr);
    }
  }
  cairo_destroy(cr);
  return out;
}

WKEScrollView* ChartViewTest::MakeScrollView() {
  CRect rc;
  frame_->GetClientRect(&rc);
  view_->ShowWindow(SW_HIDE);
  auto* v = new WKEScrollView;
  v->m_bAutoDelete = 1;
  v->m_pGraph = chart_;
  if (!v->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rc, frame_, AFX_IDW_PANE_FIRST + 1)) {
    delete v;
    return nullptr;
  }
  return v;
}
