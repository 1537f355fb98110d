// The menu bar: text buttons from a menu with their mnemonics, and a click
// on one that drops its pop-up under it and sends the choice to the frame.
#include <toolkit/secframe.h>
#include <toolkit/secmbar.h>

#include "controls_support.h"

#include <platform/controls.h>
#include <platform/menu.h>

namespace {

class CFeatureFrame : public SECFrameWnd {
 public:
  SECMenuBarFeature* feature = nullptr;
  std::vector<UINT> commands;
  int minimizes = 0;
  // the menus' commands have handlers (else the frame greys them)
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (nID >= 32800 && nID < 32900 && nCode == CN_UPDATE_COMMAND_UI) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return SECFrameWnd::OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && lParam == 0) commands.push_back(LOWORD(wParam));
    if (message == WM_SYSCOMMAND && wParam == SC_MINIMIZE) {
      ++minimizes;
      return 0;
    }
    LRESULT r = 0;
    if (feature != nullptr && feature->OnWndMsg(message, wParam, lParam, &r) && feature->m_bExitMessage) return r;
    return SECFrameWnd::WindowProc(message, wParam, lParam);
  }
};

HMENU g_dropped = nullptr;
POINT g_droppedAt;
UINT ChooseLast(HMENU menu, UINT, POINT pt, HWND) {
  g_dropped = menu;
  g_droppedAt = pt;
  return ::GetMenuItemID(menu, ::GetMenuItemCount(menu) - 1);
}

class MenuBar : public toolkit_tests::GuiTest {};

TEST_F(MenuBar, ButtonsDropTheirPopupsAndTheChoiceReachesTheFrame) {
  auto* frame = new CFeatureFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Menu bar", WS_OVERLAPPEDWINDOW, CRect(20, 20, 420, 180)));
  frame->EnableDocking(CBRS_ALIGN_ANY);
  Adopt(frame);
  HMENU menu = ::CreateMenu(), file = ::CreatePopupMenu(), view = ::CreatePopupMenu();
  ::AppendMenu(file, MF_STRING, 32800, "&Open...");
  ::AppendMenu(file, MF_STRING, 32801, "E&xit");
  ::AppendMenu(view, MF_STRING, 32840, "&Status Bar");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)file, "&File");
  ::AppendMenu(menu, MF_POPUP, (UINT_PTR)view, "&View");
  ::AppendMenu(menu, MF_POPUP | MF_GRAYED, (UINT_PTR)::CreatePopupMenu(), "&Tools");
  auto* bar = new SECMenuBar;
  ASSERT_TRUE(bar->CreateEx(0x300, frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 59647, "Menu bar"));
  bar->m_bAutoDelete = TRUE;
  bar->SetMenu(menu);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  SECMenuBarFeature feature;
  feature.PlugInTo(frame);
  feature.SetMenuBar(bar);
  frame->feature = &feature;
  frame->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  quilex::offscreen::Pump();

  ASSERT_EQ(bar->GetBtnCount(), 3);
  EXPECT_EQ(bar->FindMnemonic('v'), 1);
  EXPECT_EQ(bar->FindMnemonic('q'), -1);
  CRect first, second;
  bar->GetButtonRect(0, first);
  bar->GetButtonRect(1, second);
  EXPECT_EQ(second.left, first.right);
  EXPECT_GT(first.Width(), 20);
  CheckPicture(frame->m_hWnd, "menu_bar.png");

  auto old = quilex::user::SetPopupMenuHook(ChooseLast);
  CRect r = second;
  bar->ClientToScreen(&r);
  quilex::offscreen::Click(r.CenterPoint().x, r.CenterPoint().y);
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, view);
  EXPECT_EQ(g_droppedAt.x, r.left);
  EXPECT_EQ(g_droppedAt.y, r.bottom);
  EXPECT_EQ(frame->commands, std::vector<UINT>{32840});
  // a greyed item drops nothing
  g_dropped = nullptr;
  CRect t;
  bar->GetButtonRect(2, t);
  bar->ClientToScreen(&t);
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::Click(t.CenterPoint().x, t.CenterPoint().y);
  EXPECT_EQ(g_dropped, nullptr);
  // keyboard mode: the arrows move the hot button round the enabled ones,
  // Down drops its pop-up, a mnemonic drops its button's, Esc leaves
  frame->commands.clear();
  frame->SetFocus();
  bar->EnterKeyMode(0);
  EXPECT_TRUE(feature.HasKeyboardHooks());
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar->GetHotButton(), 1);
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar->GetHotButton(), 0);  // round, past the greyed Tools
  quilex::offscreen::Press(VK_LEFT);
  quilex::offscreen::Pump();
  EXPECT_EQ(bar->GetHotButton(), 1);
  g_dropped = nullptr;
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, view);
  EXPECT_FALSE(bar->IsInKeyMode());
  EXPECT_FALSE(feature.HasKeyboardHooks());
  EXPECT_EQ(frame->commands, std::vector<UINT>{32840});
  bar->EnterKeyMode(1);
  quilex::offscreen::Press('F');
  quilex::offscreen::Pump();
  EXPECT_EQ(g_dropped, file);
  bar->EnterKeyMode(0);
  quilex::offscreen::Press(VK_ESCAPE);
  EXPECT_FALSE(bar->IsInKeyMode());
  EXPECT_EQ(bar->GetHotButton(), -1);
  // the system menu drops from the bar; its choice comes back as a system command
  auto sys = quilex::user::SetPopupMenuHook([](HMENU, UINT, POINT, HWND) -> UINT { return SC_MINIMIZE; });
  bar->DropSystemMenu();
  quilex::offscreen::Pump();
  EXPECT_EQ(frame->minimizes, 1);
  quilex::user::SetPopupMenuHook(sys);
  quilex::user::SetPopupMenuHook(old);
  frame->feature = nullptr;
  feature.UnPlug();
  frame->DestroyWindow();
  ::DestroyMenu(menu);
}

}  // namespace

namespace {

TEST(ButtonClassTable, MakesTheButtonClassOfAnId) {
  const SECBtnMapEntry table[] = {
      {&SECTBMenuBtn::classSECTBMenuBtn, 32850, SEC_TBBS_NOCMDUIDISABLE, {7, 8, (ULONG_PTR) "&Go", 9}},
      {nullptr, 0, 0, {0, 0, 0, 0}},
  };
  SECCustomToolBar bar;
  bar.SetButtonMaps(table);
  const UINT ids[] = {32850, 32800};
  bar.SetButtons(ids, 2);
  auto* text = dynamic_cast<SECTBMenuBtn*>(bar.GetButton(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->m_nType, 3);
  EXPECT_EQ(std::string(text->m_strText), "&Go");
  EXPECT_EQ(text->m_cMnemonic, 'G');
  EXPECT_EQ(text->m_nValue1, 7u);
  EXPECT_TRUE(text->GetStyle() & SEC_TBBS_NOCMDUIDISABLE);
  EXPECT_EQ(text->GetButtonClass()->m_pBaseClass, &SECStdBtn::classSECStdBtn);
  EXPECT_EQ(bar.GetButton(1)->GetButtonClass(), &SECStdBtn::classSECStdBtn);
  EXPECT_EQ(bar.GetButton(1)->m_nType, 0);
}

}  // namespace
