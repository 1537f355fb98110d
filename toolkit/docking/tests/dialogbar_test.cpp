// Dialog bars: their size from the template, visibility from the style, and
// re-creation by class name from a saved layout; frame bars.
#include <toolkit/sbarframe.h>
#include <toolkit/secframe.h>

#include "gui_support.h"

namespace {

constexpr UINT kPanel = 500;

class ToolkitDialogBar : public toolkit_tests::GuiTest {
 protected:
  SECFrameWnd* MakeFrame() {
    auto* f = new SECFrameWnd;
    EXPECT_TRUE(f->Create(nullptr, "Panels", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 500)));
    f->EnableDocking(CBRS_ALIGN_ANY);
    Adopt(f);
    f->ShowWindow(SW_SHOW);
    return f;
  }
};

TEST_F(ToolkitDialogBar, TakesItsSizeFromTheTemplate) {
  SECFrameWnd* f = MakeFrame();
  SECDialogBar shown, hidden;
  ASSERT_TRUE(shown.Create(f, kPanel, WS_VISIBLE | CBRS_TOP, 0, 601));
  ASSERT_TRUE(hidden.Create(f, kPanel, CBRS_TOP, 0, 602));
  const CSize size = shown.m_sizeDialog;
  EXPECT_EQ(size, CSize(MulDiv(200, LOWORD(GetDialogBaseUnits()), 4), MulDiv(100, HIWORD(GetDialogBaseUnits()), 8)));
  EXPECT_EQ(shown.m_szFloat, size);
  EXPECT_EQ(shown.m_szHorzDock, size);
  EXPECT_EQ(shown.m_szVertDock, size);
  EXPECT_TRUE(shown.IsWindowVisible());
  EXPECT_FALSE(hidden.IsWindowVisible());
  EXPECT_NE(shown.GetDlgItem(501), nullptr);
  EXPECT_FALSE(shown.Create(f, 4242, CBRS_TOP, 0, 603));  // no such template
  SECControlBarInfo info;
  shown.GetBarInfo(&info);
  EXPECT_EQ(info.m_nResourceID, kPanel);
  EXPECT_EQ(info.m_strClassName, "SECDialogBar");
}

TEST_F(ToolkitDialogBar, SavedLayoutRecreatesDialogBarsAndNeverEmptyFrameBars) {
  SECFrameWnd* f = MakeFrame();
  auto* panel = new SECDialogBar;
  ASSERT_TRUE(panel->Create(f, kPanel, WS_VISIBLE | CBRS_LEFT, CBRS_EX_COOL, 610));
  panel->m_bAutoDelete = TRUE;
  panel->EnableDocking(CBRS_ALIGN_ANY);
  f->DockControlBarEx(panel, SEC_IDW_DOCKBAR_LEFT, 0, 0, 1.0f, 200);
  auto* host = new SECFrameBar;
  ASSERT_TRUE(host->Create(f, "Document", WS_CHILD | WS_VISIBLE | CBRS_LEFT, CBRS_EX_COOL, 611));
  host->m_bAutoDelete = TRUE;
  host->EnableDocking(CBRS_ALIGN_ANY);
  f->DockControlBarEx(host, SEC_IDW_DOCKBAR_LEFT, 0, 1, 1.0f, 200);
  f->RecalcLayout();
  f->SaveBarState("Panels");
  main_ = nullptr;
  app_->m_pMainWnd = nullptr;
  f->DestroyWindow();
  quilex::offscreen::Pump();
  SECFrameWnd* g = MakeFrame();
  g->LoadBarState("Panels");
  quilex::offscreen::Pump();
  auto* made = dynamic_cast<SECDialogBar*>(g->GetControlBar(610));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->GetDlgItem(502), nullptr);
  EXPECT_EQ(made->GetParent(), g->GetControlBar(SEC_IDW_DOCKBAR_LEFT));
  EXPECT_EQ(g->GetControlBar(611), nullptr);  // no empty document host appears
  EXPECT_EQ(g->m_listCreatedBars.GetCount(), 1);
}

}  // namespace
