// The frames' menu-bar option: the menu bar (an MDI menu bar for MDI frames)
// and its feature that a frame made with the option carries.
#include <toolkit/secmbar.h>
#include <toolkit/secmdi.h>
#include <toolkit/secres.h>
#include <toolkit/tbarmgr.h>

void SECDockMenuBar(CFrameWnd* pFrame, CControlBar* pBar) { sec_docking::DockMenuBar(pFrame, pBar); }

namespace {

class CFrameMenuBarLink : public SECMenuBarLink {
 public:
  velmora::foundation::SECWndPlugIn* GetFeature() override { return &m_feature; }
  CControlBar* GetBar() override { return Bar(); }
  void ShowMenu(HMENU hMenu, UINT nID) override {
    SECMenuBar* bar = Bar();
    if (bar == nullptr) return;
    bar->m_nMenuID = nID;
    if (bar->GetMenu() != hMenu) bar->SetMenu(hMenu);
  }
  BOOL ShowMenuByID(UINT nID) override {
    SECMenuBar* bar = Bar();
    return bar != nullptr && bar->SetMenuByID(nID);
  }
  HMENU GetMenu() const override { return m_hBar && ::IsWindow(m_hBar) ? m_pBar->GetMenu() : nullptr; }
  UINT GetMenuID() const override { return m_hBar && ::IsWindow(m_hBar) ? m_pBar->GetMenuID() : 0; }
  void UpdateButtons() override {
    if (auto* mdi = dynamic_cast<SECMDIMenuBar*>(Bar())) mdi->UpdateMaxChildButtons();
  }
  void SetEmptyBorderSpace(BOOL bEmpty) override {
    if (SECMenuBar* bar = Bar()) bar->SetEmptyBorderSpace(bEmpty);
  }

  // The bar goes with its window (it deletes itself); the link only forgets it.
  SECMenuBar* Bar() const { return m_hBar != nullptr && ::IsWindow(m_hBar) ? m_pBar : nullptr; }
  SECMenuBarFeature m_feature;
  SECMenuBar* m_pBar = nullptr;
  HWND m_hBar = nullptr;
};

SECMenuBarLink* MakeFrameMenuBar(CFrameWnd* pFrame) {
  const BOOL bMDI = pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd));
  SECMenuBar* bar = bMDI ? new SECMDIMenuBar : new SECMenuBar;
  SECControlBarManager* mgr = nullptr;
  if (auto* sdi = dynamic_cast<SECFrameWnd*>(pFrame)) mgr = sdi->m_pControlBarManager;
  else if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame)) mgr = mdi->GetControlBarManager();
  auto* toolbars = dynamic_cast<SECToolBarManager*>(mgr);
  const DWORD exStyle = toolbars == nullptr || toolbars->IsCoolLook() ? CBRS_EX_COOL | CBRS_EX_GRIPPER : 0;
  CString title;
  if (!title.LoadString(IDS_SEC_MENUBAR)) title = "Menu bar";
  SECControlsResources();
  if (!bar->CreateEx(exStyle | (bMDI ? CBRS_EX_UNIDIRECTIONAL : 0), pFrame,
                     WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, SEC_IDW_MENUBAR, title)) {
    delete bar;
    return nullptr;
  }
  bar->m_bAutoDelete = TRUE;
  bar->EnableDocking(CBRS_ALIGN_ANY);
  // docked on top when the frame docks already (else the toolbar manager,
  // or the frame's own layout, places it)
  SECDockMenuBar(pFrame, bar);
  auto* link = new CFrameMenuBarLink;
  link->m_pBar = bar;
  link->m_hBar = bar->m_hWnd;
  link->m_feature.SetMenuBar(bar);
  if (toolbars != nullptr) link->m_feature.SetBmpMgr(toolbars->GetBitmapManager());
  return link;
}

const bool g_registered = (SECFrameMenuPlugIn::SetMenuBarMaker(&MakeFrameMenuBar), true);

}  // namespace

void SECRegisterFrameMenuBar() {
  (void)g_registered;
  SECFrameMenuPlugIn::SetMenuBarMaker(&MakeFrameMenuBar);
}
