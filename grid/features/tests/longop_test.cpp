// The long-operation implementation: the status line after the wait delays,
// percentages and the spinner, input swallowed, Esc and the abort question.
#include "fixture.h"

#include <gtest/gtest.h>
#include <grid/gxlongop.h>
#include <platform/clock.h>
#include <platform/msgbox.h>

namespace {

// A window that keeps the status lines sent to it.
class StatusWnd : public CWnd {
 public:
  std::vector<std::string> lines;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == 0x362) {
      lines.emplace_back(reinterpret_cast<const char*>(lParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class LongOpTest : public FeatureTest {
 protected:
  void SetUp() override {
    FeatureTest::SetUp();
    m_status.CreateEx(0, AfxRegisterWndClass(0), "status", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    GX_LONGOP_STATE& s = GXGetLongOperationState();
    s.hStatusWnd = m_status.m_hWnd;
    s.sAbortHint = "Esc cancels";
    s.sAbortQuestion = "Abort?";
  }
  void TearDown() override {
    GXGetLongOperationState().hStatusWnd = nullptr;
    m_status.DestroyWindow();
    FeatureTest::TearDown();
  }
  StatusWnd m_status;
};

TEST_F(LongOpTest, StatusLineAfterTheDelaysWithPercentOrSpinner) {
  ASSERT_NE(GXGetAppData()->m_pLongOperationImp, nullptr);
  quilex::VirtualClockScope clock;
  CGXLongOperation op;
  op.SetStatusText("Sorting");
  EXPECT_FALSE(op.DoMessages()) << "not before the first delay";
  quilex::AdvanceVirtualClock(750);
  ASSERT_TRUE(op.DoMessages());
  ASSERT_EQ(m_status.lines.size(), 1u);
  EXPECT_EQ(m_status.lines.back(), "Sorting  -");
  quilex::AdvanceVirtualClock(1000);
  EXPECT_FALSE(op.DoMessages()) << "then every 1500 ms";
  quilex::AdvanceVirtualClock(500);
  ASSERT_TRUE(op.DoMessages());
  EXPECT_EQ(m_status.lines.back(), "Sorting  \\");
  CGXLongOperation::SetPercentDone(42);
  quilex::AdvanceVirtualClock(1500);
  BOOL abort = TRUE;
  ASSERT_TRUE(op.DoMessagesCheckAbort(abort));
  EXPECT_FALSE(abort);
  EXPECT_EQ(m_status.lines.back(), "Sorting  42%.    Esc cancels");
}

TEST_F(LongOpTest, InputIsSwallowedAndEscAsksWhetherToAbort) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  quilex::VirtualClockScope clock;
  quilex::dialogs::MessageBoxAnswerer user({IDNO, IDYES});
  CGXLongOperation op;
  g->PostMessage(WM_CHAR, 'x', 0);
  g->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  quilex::AdvanceVirtualClock(800);
  BOOL abort = TRUE;
  ASSERT_TRUE(op.DoMessagesCheckAbort(abort));
  EXPECT_FALSE(abort) << "No: go on";
  EXPECT_EQ(user.Count(), 1u);
  MSG msg;
  EXPECT_FALSE(::PeekMessage(&msg, g->m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) << "keys were swallowed";
  g->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  quilex::AdvanceVirtualClock(1600);
  ASSERT_TRUE(op.DoMessagesCheckAbort(abort));
  EXPECT_TRUE(abort);
  quilex::AdvanceVirtualClock(1600);
  op.DoMessagesCheckAbort(abort);
  EXPECT_FALSE(abort) << "an abort is reported once";
  EXPECT_EQ(user.Count(), 2u);
}

}  // namespace
