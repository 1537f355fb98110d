// The drop-down edit's button: space taken only while it has an image, on
// the right or the left, clicks by mouse (a press released outside clicks
// nothing), F4 and Alt+Down, and the pressed and disabled looks.
#include <grid/gxdropedit.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

namespace {

using quilex::offscreen::Pump;

class CountingDropEdit : public CGXBDropEdit {
 public:
  int clicks = 0;
  void OnClickedBtn() override { ++clicks; }
};

class DropEditTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    frame_.CreateEx(0, AfxRegisterWndClass(0), "drop", WS_POPUP | WS_VISIBLE, 10, 10, 220, 60, nullptr, nullptr);
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 210, 34), &frame_, 3));
    Pump();
  }
  void TearDown() override {
    if (edit_.m_hWnd) edit_.DestroyWindow();
    if (frame_.m_hWnd) frame_.DestroyWindow();
    SessionTest::TearDown();
  }
  CRect ButtonOnScreen() {
    CRect w;
    edit_.GetWindowRect(&w);
    CRect b = edit_.m_rectBtn;
    b.OffsetRect(w.left, w.top);
    return b;
  }
  CWnd frame_;
  CountingDropEdit edit_;
};

TEST_F(DropEditTest, ButtonSpaceClicksAndKeys) {
  CRect c0;
  edit_.GetClientRect(&c0);
  EXPECT_FALSE(edit_.HasButton());
  // without an image no space is taken, yet the keys still click
  edit_.SendMessage(WM_KEYDOWN, VK_F4, 1);
  edit_.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(edit_.clicks, 2);
  edit_.SetBitmap(GX_IDB_CALCBTN);
  ASSERT_TRUE(edit_.HasButton());
  CRect c1;
  edit_.GetClientRect(&c1);
  EXPECT_EQ(c1.Width(), c0.Width() - edit_.m_rectBtn.Width());
  CRect b = ButtonOnScreen(), w;
  edit_.GetWindowRect(&w);
  EXPECT_GT(b.left, w.CenterPoint().x) << "on the right";
  // pressed and released on the button: one click
  CPoint mid = b.CenterPoint();
  quilex::offscreen::ButtonDown(mid.x, mid.y);
  Pump();
  EXPECT_TRUE(edit_.m_wBtnState & 0x1) << "drawn pressed";
  quilex::offscreen::ButtonUp(mid.x, mid.y);
  Pump();
  EXPECT_EQ(edit_.clicks, 3);
  // released outside: no click; back over it: pressed again
  quilex::offscreen::ForgetLastClick();
  quilex::offscreen::ButtonDown(mid.x, mid.y);
  quilex::offscreen::MoveMouse(w.left + 5, mid.y);
  Pump();
  EXPECT_FALSE(edit_.m_wBtnState & 0x1);
  quilex::offscreen::MoveMouse(mid.x, mid.y);
  Pump();
  EXPECT_TRUE(edit_.m_wBtnState & 0x1);
  quilex::offscreen::MoveMouse(w.left + 5, mid.y);
  quilex::offscreen::ButtonUp(w.left + 5, mid.y);
  Pump();
  EXPECT_EQ(edit_.clicks, 3);
  EXPECT_EQ(edit_.m_wBtnState & 0x3, 0);
  // the button on the left
  edit_.m_wBtnState &= ~0x4;
  edit_.SetBitmap(GX_IDB_CALCBTN);
  EXPECT_LT(ButtonOnScreen().right, w.CenterPoint().x);
  edit_.SetBitmap(0);
  EXPECT_FALSE(edit_.HasButton());
  CRect c2;
  edit_.GetClientRect(&c2);
  EXPECT_EQ(c2.Width(), c0.Width());
}

TEST_F(DropEditTest, PictureOfEnabledAndDisabledButtons) {
  edit_.SetBitmap(GX_IDB_CALCBTN);
  CountingDropEdit second;
  ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 36, 210, 56), &frame_, 4));
  second.SetBitmap(GX_IDB_CALCBTN);
  second.EnableWindow(FALSE);
  Pump();
  EXPECT_TRUE(
      quilex::testing::WindowMatchesReference(frame_.m_hWnd, std::string(QUILEX_CELLS_REF_DIR) + "/drop_edit.png"));
  second.DestroyWindow();
}

}  // namespace
