// The views inside the program: each kind opens from its template in its
// frame, follows the frame's hints without a data road, and the grid views
// open their numerical views through the main frame.
#include "../../tests/ui_fixture.h"

#include "BarViews.h"
#include "ChartViews.h"
#include "GridViewBase.h"
#include "ZylGridView.h"
#include "views_resource.h"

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
      {kViewPeriNumer, RUNTIME_CLASS(CPeriNumerView), "Peri-Event Histograms"},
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

}  // namespace
}  // namespace sorvane_tests
