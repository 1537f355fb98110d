// The long-operation front end: nesting, frozen status and the wait delays.
#include <grid/gxlongop.h>
#include <gtest/gtest.h>
#include <platform/clock.h>

#include <memory>
#include <vector>

namespace {

TEST(GridLongOperation, NestingIsCappedAndInnerLevelsInheritTheText) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  {
    std::vector<std::unique_ptr<CGXLongOperation>> ops;
    ops.emplace_back(new CGXLongOperation);
    ops.back()->SetStatusText("Sorting");
    ops.emplace_back(new CGXLongOperation);
    // Levels count from 1: the second operation holds slot 2 and, with no text of its own, shows
    // the one set at level 1.
    EXPECT_EQ(s.levelText[2], "Sorting");
    for (int i = 0; i < 100; ++i) ops.emplace_back(new CGXLongOperation);
    EXPECT_EQ(CGXLongOperation::GetLevel(), GX_LONGOP_STATE::kMaxLevels);
    ops.back()->SetStatusText("beyond the cap");  // ignored, no slot
    while (!ops.empty()) ops.pop_back();
  }
  // All 102 operations have ended, those past the cap included, and the shared level is back at
  // exactly 0.
  EXPECT_EQ(CGXLongOperation::GetLevel(), 0);
}

TEST(GridLongOperation, FrozenStatusKeepsTheOuterPercentage) {
  CGXLongOperation outer;
  CGXLongOperation::SetPercentDone(40);
  CGXLongOperation::FreezeStatus(TRUE);
  {
    CGXLongOperation inner;
    CGXLongOperation inner2;
    // The outer freeze still holds, so 90 is dropped and 40 outlasts both inner levels.
    CGXLongOperation::SetPercentDone(90);
  }
  EXPECT_EQ(GXGetLongOperationState().nPercentDone, 40);
  CGXLongOperation::FreezeStatus(FALSE);
  // Once unfrozen, a new percentage is taken but clamped, 250 to 100.
  CGXLongOperation::SetPercentDone(250);
  EXPECT_EQ(GXGetLongOperationState().nPercentDone, 100);
}

TEST(GridLongOperation, WaitDelaysFollowTheClock) {
  // Must come before the operation, so that its whole life runs on virtual time.
  quilex::VirtualClockScope clock;
  CGXLongOperation op;
  EXPECT_FALSE(op.IsWaitTimeElapsed());
  quilex::AdvanceVirtualClock(751);
  EXPECT_TRUE(op.IsWaitTimeElapsed());
  // Starts as TRUE so that the later FALSE proves the call wrote it.
  BOOL abort = TRUE;
  EXPECT_FALSE(op.DoMessagesCheckAbort(abort));  // no implementation: nothing shown, no abort
  EXPECT_FALSE(abort);
}

}  // namespace
