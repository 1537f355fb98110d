// Dialog bars: their size from the template, visibility from the style, and
// re-creation by class name from a saved layout; frame bars.
#include <toolkit/sbarframe.h>
#include <toolkit/secframe.h>

#include "gui_support.h"

#include <platform/combobox.h>

#include <string>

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

// A dialog bar that can refuse its creation and counts its initialisations.
class CProbeDialogBar : public SECDialogBar {
 public:
  BOOL refuse = FALSE;
  int inits = 0;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return !refuse && SECDialogBar::PreCreateWindow(cs); }
  afx_msg LRESULT OnInitDialog(WPARAM, LPARAM) {
    ++inits;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CProbeDialogBar, SECDialogBar)
ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
END_MESSAGE_MAP()

// PreCreateWindow may refuse the bar; the dialog gets its WM_INITDIALOG once
// its controls exist; a template name stays valid after the caller's text is gone.
TEST_F(ToolkitDialogBar, CreationIsOfferedInitialisedAndKeepsItsTemplateName) {
  SECFrameWnd* f = MakeFrame();
  CProbeDialogBar refused;
  refused.refuse = TRUE;
  EXPECT_FALSE(refused.Create(f, kPanel, WS_VISIBLE | CBRS_TOP, 0, 620));
  EXPECT_EQ(refused.m_hWnd, nullptr);
  CProbeDialogBar named;
  {
    std::string name = "NAMEDPANEL";
    ASSERT_TRUE(named.Create(f, name.c_str(), WS_VISIBLE | CBRS_TOP, 0, 621));
    name.assign(name.size(), 'x');
  }
  EXPECT_STREQ(named.m_lpszTemplate, "NAMEDPANEL");
  EXPECT_EQ(named.inits, 1);
  EXPECT_NE(named.GetDlgItem(502), nullptr);
  // the template's initialisation data fills its combo box
  HWND combo = ::GetDlgItem(named.m_hWnd, 503);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  char item[16] = {0};
  ::SendMessage(combo, CB_GETLBTEXT, 1, (LPARAM)item);
  EXPECT_STREQ(item, "Two");
  char cls[32] = {0};
  ::GetClassName(named.m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "AfxControlBar42s");
  SECControlBarInfo info;
  named.GetBarInfo(&info);
  EXPECT_EQ(info.m_nResourceID, 0u);  // only an id is saved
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
