// A frame's menus: the items of a pop-up are updated through the command
// route when it opens, and the hot item's id goes out as the prompt.
#include <platform/backend.h>
#include <platform/framework.h>
#include <platform/menu.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace off = quilex::offscreen;

enum : UINT { ID_HANDLED = 1001, ID_CHECKED, ID_RADIO, ID_RENAMED, ID_UNHANDLED, ID_DEEP_UNHANDLED };

class MenuFrame : public CFrameWnd {
 public:
  std::vector<UINT> prompts;
  afx_msg void OnHandled() {}
  afx_msg void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
  afx_msg void OnUpdateRadio(CCmdUI* ui) { ui->SetRadio(TRUE); }
  afx_msg void OnUpdateRenamed(CCmdUI* ui) { ui->SetText("&Renamed"); }
  afx_msg LRESULT OnSetMessageString(WPARAM w, LPARAM) {
    prompts.push_back((UINT)w);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuFrame, CFrameWnd)
ON_COMMAND(ID_HANDLED, OnHandled)
ON_UPDATE_COMMAND_UI(ID_CHECKED, OnUpdateChecked)
ON_UPDATE_COMMAND_UI(ID_RADIO, OnUpdateRadio)
ON_UPDATE_COMMAND_UI(ID_RENAMED, OnUpdateRenamed)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

class FrameMenuTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
  }
};

UINT State(HMENU m, int pos) { return GetMenuState(m, (UINT)pos, MF_BYPOSITION); }

TEST_F(FrameMenuTest, PopupItemsFollowTheirUpdateRulesAndPromptsGoToTheFrame) {
  for (BOOL autoEnable : {TRUE, FALSE}) {
    auto* frame = new MenuFrame;
    frame->m_bAutoMenuEnable = autoEnable;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 450, 350)));
    HMENU deep = CreatePopupMenu();
    AppendMenu(deep, MF_STRING, ID_DEEP_UNHANDLED, "&Deep");
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, ID_HANDLED, "&Handled");
    AppendMenu(file, MF_STRING, ID_CHECKED, "&Checked");
    AppendMenu(file, MF_STRING, ID_RADIO, "R&adio");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, ID_RENAMED, "&Old name");
    AppendMenu(file, MF_STRING, ID_UNHANDLED, "&Unhandled");
    AppendMenu(file, MF_POPUP, (UINT_PTR)deep, "&More");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ::SetMenu(frame->m_hWnd, bar);
    off::Pump();

    off::Play({{off::Event::KeyDown, 0, 0, off::Button::Left, VK_MENU},
               {off::Event::KeyDown, 0, 0, off::Button::Left, 'F'},
               {off::Event::KeyUp, 0, 0, off::Button::Left, 'F'},
               {off::Event::KeyUp, 0, 0, off::Button::Left, VK_MENU},
               {off::Event::KeyDown, 0, 0, off::Button::Left, VK_DOWN},
               {off::Event::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE},
               {off::Event::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE}});
    EXPECT_EQ(State(file, 1) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(State(file, 2) & (MF_CHECKED | MFT_RADIOCHECK), (UINT)(MF_CHECKED | MFT_RADIOCHECK));
    // the radio item shows the shared radio dot (a bullet in the middle of the check-mark cell)
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfo(file, 2, TRUE, &mii));
    ASSERT_NE(mii.hbmpChecked, nullptr);
    EXPECT_EQ(mii.hbmpChecked, quilex::menus::RadioDotBitmap());
    {
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, mii.hbmpChecked);
      const int w = GetSystemMetrics(SM_CXMENUCHECK), h = GetSystemMetrics(SM_CYMENUCHECK);
      EXPECT_EQ(GetPixel(dc, w / 2, h / 2), RGB(0, 0, 0));
      EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    // an item's own check bitmaps
    HBITMAP own = CreateBitmap(13, 13, 1, 1, nullptr);
    ASSERT_TRUE(SetMenuItemBitmaps(file, ID_CHECKED, MF_BYCOMMAND, nullptr, own));
    ASSERT_TRUE(GetMenuItemInfo(file, 1, TRUE, &mii));
    EXPECT_EQ(mii.hbmpChecked, own);
    EXPECT_EQ(mii.hbmpUnchecked, nullptr);
    CMenu* wrapped = CMenu::FromHandle(file);
    CBitmap unchecked;
    unchecked.Attach(CreateBitmap(13, 13, 1, 1, nullptr));
    ASSERT_TRUE(wrapped->SetMenuItemBitmaps(1, MF_BYPOSITION, &unchecked, nullptr));
    ASSERT_TRUE(GetMenuItemInfo(file, 1, TRUE, &mii));
    EXPECT_EQ(mii.hbmpUnchecked, (HBITMAP)unchecked.GetSafeHandle());
    EXPECT_EQ(mii.hbmpChecked, nullptr);
    DeleteObject(own);
    CString text;
    GetMenuString(file, 4, text.GetBuffer(64), 64, MF_BYPOSITION);
    text.ReleaseBuffer();
    EXPECT_STREQ((LPCTSTR)text, "&Renamed");
    // an item without a command handler (whose update rule does not enable
    // it) is disabled, while the frame enables menus itself
    EXPECT_EQ(State(file, 0) & MF_GRAYED, 0u);
    for (int i : {1, 2, 4, 5}) EXPECT_EQ(State(file, i) & MF_GRAYED, autoEnable ? (UINT)MF_GRAYED : 0u) << i;
    // the sub-menu's item follows the rule of its first item (update only: no change)
    EXPECT_EQ(State(file, 6) & MF_GRAYED, 0u);
    // prompts: the bar's pop-up item (0), the first and second items, then the idle prompt
    EXPECT_EQ(frame->prompts, (std::vector<UINT>{0, ID_HANDLED, ID_CHECKED, AFX_IDS_IDLEMESSAGE}));
    frame->DestroyWindow();
  }
}

}  // namespace
