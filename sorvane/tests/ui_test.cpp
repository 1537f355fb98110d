// Sorvane's start and end on the offscreen backend: the main frame with its
// toolbars, status bar and control view; the first start; the profile values
// written on the way out.
#include "ui_fixture.h"

#include "ControlView.h"
#include "resource.h"

#include <platform/offscreen.h>

namespace sorvane_tests {
namespace {

TEST_F(SorvaneUi, StartsWithTheWorkbookFrameItsToolbarsAndTheControlView) {
  Launch();
  CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_TRUE(frame->GetWorkbookMode());
  const struct {
    UINT id;
    const char* title;
    int buttons;
  } bars[] = {{IDW_TB_FILE, "File", 9},
              {IDW_TB_DATASOURCE, "Data Source", 5},
              {IDW_TB_EVENTSUNITS, "Events & Units", 7},
              {IDW_TB_VIEWS, "Views", 16}};
  for (const auto& b : bars) {
    auto* bar = dynamic_cast<SECCustomToolBar*>(frame->GetControlBar(b.id));
    ASSERT_NE(bar, nullptr) << b.title;
    CString title;
    bar->GetWindowText(title);
    EXPECT_EQ(std::string(title), b.title);
    EXPECT_EQ(bar->GetBtnCount(), b.buttons) << b.title;
    EXPECT_TRUE(bar->IsWindowVisible()) << b.title;
  }
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneCount(), 4);
  // The document came with its control view, captioned by the view.
  ASSERT_NE(Doc(), nullptr);
  CView* control = frame->FindView(kViewControl);
  ASSERT_NE(control, nullptr);
  CString caption;
  control->GetParentFrame()->GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Control");
  // Hints posted by the workers reach the views through the frame.
  EXPECT_EQ(frame->SendMessage(CMainFrame::WM_VIEW_UPDATE, 16), 0);
}

TEST_F(SorvaneUi, FirstStartWithoutADisplayTakesTheWizardsDefaultsAndClosingWritesTheProfile) {
  Launch();
  ASSERT_TRUE(app->IsFirstRun());
  Idle();  // the posted wizard command ran and did not wait
  EXPECT_EQ(Doc()->m_NHistoBins, 30);
  Close();
  DWORD ran = 0;
  ASSERT_TRUE(ReadProfileInt("General", "HasRunBefore", ran));
  EXPECT_EQ(ran, 1u);
  std::string rect;
  ASSERT_TRUE(ReadProfileString("Window Size", "Rect", rect));
  EXPECT_EQ(rect, "0010 0010 0790 0590");
  std::string dir;
  ASSERT_TRUE(ReadProfileString("General", "DataDir", dir));
  EXPECT_EQ(dir, "C:\\Quilex\\Data");
  Launch();
  EXPECT_FALSE(app->IsFirstRun());
}

}  // namespace
}  // namespace sorvane_tests
