// The views inside the program: each kind opens from its template in its
// frame, follows the frame's hints without a data road, and the grid views
// open their numerical views through the main frame.
#include "../../tests/ui_fixture.h"
#include "views_fixture.h"

#include "BarViews.h"
#include "ChartViews.h"
#include "GridViewBase.h"
#include "ZylGridView.h"
#include "DockRequest.h"
#include "views_resource.h"

#include <platform/testing/offscreen.h>
#include <toolkit/scxfilter.h>
#include <toolkit/secdockfrm.h>

namespace sorvane_tests {
namespace {

TEST_F(SorvaneUi, EveryViewKindOpensInItsFrameAndTakesTheHints) {
  Launch();
  ASSERT_NE(Frame(), nullptr);
  const struct {
    int kind;
    CRuntimeClass* cls;
    const char* caption;
  } kinds[] = {
      {kViewPEH, RUNTIME_CLASS(CPEHView), "Peri-Event Histogram"},
      {kViewTuningCurve, RUNTIME_CLASS(CTuningCurveView), "Tuning Curve"},
      {kViewTuningCurves3D, RUNTIME_CLASS(CTuningCurves3DView), "3D Tuning Curves"},
      {kViewPEHGrid, RUNTIME_CLASS(CPEHGridView), "Peri-Event Histograms"},
      {kViewTCGrid, RUNTIME_CLASS(CTCGridView), "Tuning Curves"},
      {kViewUnitBar, RUNTIME_CLASS(CUnitBarView), "Unit Activity"},
      {kViewEventBar, RUNTIME_CLASS(CEventBarView), "Events Activity"},
      {kViewEventCountNumer, RUNTIME_CLASS(CEventCountNumerView), "Events Activity (Numerical)"},
      {kViewUnitCountNumer, RUNTIME_CLASS(CUnitCountNumerView), "Units Activity (Numerical)"},
      {kViewPeriNumer, RUNTIME_CLASS(CPeriNumerView), "Peri-Event Histogram"},
      {kViewTCNumer, RUNTIME_CLASS(CTCNumerView), "Tuning Curves (Numerical)"},
  };
  for (const auto& k : kinds) {
    CView* view = app->OpenViewFrame(k.kind);
    ASSERT_NE(view, nullptr) << k.caption;
    EXPECT_TRUE(view->IsKindOf(k.cls)) << k.caption;
    EXPECT_NE(dynamic_cast<CZylView*>(view), nullptr) << k.caption;
  }
  Idle();
  for (int hint : {1, 2, 3, 5, 6, 7, 8, 9, 10, 14, 15, 16}) Frame()->SendMessage(CMainFrame::WM_VIEW_UPDATE, hint);
  Idle();
  for (const auto& k : kinds) {
    CView* view = Frame()->FindView(k.kind);
    ASSERT_NE(view, nullptr) << k.caption;
    CString caption;
    view->GetParentFrame()->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), k.caption);
  }
}

// "Show Numerical View" of the grid and bar views opens the matching table.
TEST_F(SorvaneUi, ShowNumericalViewOpensTheMatchingTable) {
  Launch();
  ASSERT_NE(Frame(), nullptr);
  const struct {
    int kind, table;
  } pairs[] = {{kViewPEHGrid, kViewPeriNumer},
               {kViewTCGrid, kViewTCNumer},
               {kViewEventBar, kViewEventCountNumer},
               {kViewUnitBar, kViewUnitCountNumer}};
  for (const auto& p : pairs) {
    CView* view = app->OpenViewFrame(p.kind);
    ASSERT_NE(view, nullptr) << p.kind;
    Idle();
    EXPECT_EQ(Frame()->FindView(p.table), nullptr) << p.table;
    view->SendMessage(WM_COMMAND, ID_SHOW_NUMERICAL_VIEW);
    Idle();
    CView* table = Frame()->FindView(p.table);
    ASSERT_NE(table, nullptr) << p.table;
    EXPECT_TRUE(table->IsWindowVisible()) << p.table;
  }
}

// Each view command of the View menu and the Views toolbar opens its own
// kind of view, and a second press shows the one already open.
TEST_F(SorvaneUi, EachViewCommandOpensItsOwnKind) {
  Launch();
  ASSERT_NE(Frame(), nullptr);
  for (int kind : {kViewPEH, kViewTuningCurve, kViewTuningCurves3D, kViewPEHGrid, kViewTCGrid, kViewUnitBar,
                   kViewEventBar, kViewEventCountNumer, kViewUnitCountNumer, kViewPeriNumer, kViewTCNumer}) {
    const UINT id = ViewCommandOfKind(kind);
    ASSERT_NE(id, 0u) << kind;
    Frame()->SendMessage(WM_COMMAND, id);
    Idle();
    CView* view = Frame()->FindView(kind);
    ASSERT_NE(view, nullptr) << kind;
    EXPECT_TRUE(view->IsWindowVisible()) << kind;
    Frame()->SendMessage(WM_COMMAND, id);
    Idle();
    EXPECT_EQ(Frame()->FindView(kind), view) << kind;
  }
}

// One view of each kind docked in the main frame over the replayed script:
// the panels, the activity strips and tables, the grids, the charts and the
// 3-D view side by side, compared as one picture of the main window.
TEST_F(SorvaneUi, AllSixteenViewsInOneLayoutPicture) {
  using namespace quilex::sorvane;
  VirtualClock clock;
  ScopedClock scoped(&clock);
  WriteProfileInt("General", "HasRunBefore", 1);
  Launch();
  constexpr int kUnits = 8;
  const std::string script = session_dir() + "/layout.qzd";
  ASSERT_TRUE(views::testing::WriteViewsScript(script, kUnits, 24));
  CSorvaneDoc* doc = Doc();
  doc->SetAutoAddEvents(false);
  doc->m_bAutoAddUnits = false;
  doc->m_TCLimitMode = 0;
  for (int v = 1; v <= 3; ++v) doc->AddEvent(new EventDef(1, v, 0));
  for (int u = 0; u < kUnits; ++u) doc->AddUnit(new UnitDef(u + 1, 1));
  app->m_bInlineHelpers = true;
  app->m_fnChooseReplayFile = [&](std::string& chosen) {
    chosen = script;
    return true;
  };
  ASSERT_TRUE(app->OpenDataRoad(1));
  DataSource& source = *app->m_pDataSource;
  source.SetLoop(false);
  source.SetPlaybackRate(1.0);
  for (int rounds = 0; source.GetProgress() < 1.0 && rounds < 5000; ++rounds) {
    source.Step();
    app->m_pHistoizer->Step();
    clock.Advance(0.01);
  }
  while (app->m_pHistoizer->ProcessAvailable()) {}
  clock.Advance(5.0);
  ASSERT_GT(app->m_pCalculator->Recalculate(), 0);

  // Only the control view that came with the document stays of the
  // default layout; each other kind gets a frame of its own here.
  std::vector<CFrameWnd*> frames;
  POSITION pos = doc->GetFirstViewPosition();
  doc->GetNextView(pos);
  while (pos) frames.push_back(doc->GetNextView(pos)->GetParentFrame());
  for (CFrameWnd* f : frames) f->DestroyWindow();
  Frame()->MoveWindow(0, 0, 1400, 1000);
  // Columns left to right; the last one takes the width the others leave.
  const struct {
    int kind, column, position, width;
  } kPlaces[] = {
      {kViewControl, 0, 0, 300},  {kViewDataSource, 0, 1, 300},      {kViewBinningOptions, 0, 2, 300},
      {kViewEventSel, 0, 3, 300}, {kViewUnitSel, 0, 4, 300},         {kViewEventBar, 1, 0, 300},
      {kViewUnitBar, 1, 1, 300},  {kViewEventCountNumer, 1, 2, 300}, {kViewUnitCountNumer, 1, 3, 300},
      {kViewPEHGrid, 2, 0, 330},  {kViewTCGrid, 2, 1, 330},          {kViewTuningCurves3D, 2, 2, 330},
      {kViewPEH, 3, 0, 400},      {kViewTuningCurve, 3, 1, 400},     {kViewPeriNumer, 3, 2, 400},
      {kViewTCNumer, 3, 3, 400},
  };
  for (const auto& place : kPlaces) {
    CView* view = Frame()->FindView(place.kind);
    if (!view) view = app->OpenViewFrame(place.kind);
    ASSERT_NE(view, nullptr) << place.kind;
    DockRequest request;
    request.state = nsSysCommandEx::SCXS_DOCKEDLEFT;
    request.row = place.column;
    request.column = place.position;
    request.length = place.width;
    request.relativeSize = 25;
    SendDockRequest(view->GetParentFrame(), request);
  }
  Idle();
  // The hints of a configuration loaded and a replay run, in their order.
  for (int hint : {14, 4, 5, 6, 7, 16, 1, 2, 3, 8, 9, 10}) Frame()->SendMessage(CMainFrame::WM_VIEW_UPDATE, hint);
  Idle();
  int docked = 0;
  for (const auto& place : kPlaces) {
    CView* view = Frame()->FindView(place.kind);
    ASSERT_NE(view, nullptr) << place.kind;
    docked += view->IsWindowVisible() ? 1 : 0;
  }
  EXPECT_EQ(docked, 16);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(
      Frame()->m_hWnd, std::string(SORVANE_VIEWS_REFS) + "/main_frame_sixteen_views.png"));
}

// The docking toggle keeps one rectangle per form: a frame made an MDI
// child again comes back where it was, and docked again at its docked
// place.  Whatever caption style is asked for, the caption commands stay
// on and the state button off, in both forms.
TEST_F(SorvaneUi, ToggleDockingReturnsEachFormToItsRectangle) {
  WriteProfileInt("General", "HasRunBefore", 1);
  Launch();
  CZylMultiDocTemplate* tmpl = app->GetTemplate(kViewTCNumer);
  CView* view = app->OpenViewFrame(kViewTCNumer);
  ASSERT_NE(view, nullptr);
  auto inParent = [](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    w->GetParent()->ScreenToClient(&r);
    return r;
  };
  auto filterOn = [](CFrameWnd* f, UINT id) {
    SECMsgFilter* root = nullptr;
    if (auto* child = dynamic_cast<SECMDIChildWnd*>(f)) root = child->m_pMsgFilter;
    else if (auto* dockable = dynamic_cast<SECDockableFrame*>(f)) root = dockable->m_pMsgFilter;
    SECMsgFilter* filter = root ? root->FindFilter(id, nullptr, -1) : nullptr;
    return filter && filter->IsEnabled();
  };
  CFrameWnd* frame = view->GetParentFrame();
  if (tmpl->IsDockableFrame(frame)) frame = tmpl->ToggleDocking(frame);
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(tmpl->IsDockableFrame(frame));
  frame->MoveWindow(30, 20, 300, 200);
  Idle();
  const CRect child = inParent(frame);

  // One toggle: the frame in the other form, the view the same, the
  // caption commands on and the state button off whatever style is asked.
  auto toggle = [&](CFrameWnd* from, bool toDocked) -> CFrameWnd* {
    CFrameWnd* to = tmpl->ToggleDocking(from);
    Idle();
    if (!to) return nullptr;
    EXPECT_EQ(tmpl->IsDockableFrame(to) != FALSE, toDocked);
    EXPECT_EQ(view->GetParentFrame(), to);
    tmpl->SetCaptionButtonStyle(to, 0);
    EXPECT_TRUE(filterOn(to, SEC_FILTER_SYSCOMMANDEX));
    EXPECT_FALSE(filterOn(to, SEC_FILTER_STATEBUTTON));
    return to;
  };
  CFrameWnd* docked = toggle(frame, true);
  ASSERT_NE(docked, nullptr);
  const CRect dockedRect = inParent(docked);
  CFrameWnd* again = toggle(docked, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(inParent(again), child);

  CFrameWnd* redocked = toggle(again, true);
  ASSERT_NE(redocked, nullptr);
  EXPECT_EQ(inParent(redocked), dockedRect);
}

}  // namespace
}  // namespace sorvane_tests
