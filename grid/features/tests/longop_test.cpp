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

// A grid whose stores take 10 ms each on the fake clock; Esc is pressed
// once, while the cell escAt is stored.  It notes the long-operation level each
// store runs at.
class SlowStoreGrid : public LoggingGridWnd {
 public:
  std::pair<DWORD, DWORD> escAt{0, 0};
  std::vector<int> levels;
  // reading a stored style takes 10 ms as well (Esc at escAt)
  bool slowReads = false;
  BOOL GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mt, int nType) override {
    if (slowReads) Slow(nRow, nCol);
    return LoggingGridWnd::GetStyleRowCol(nRow, nCol, style, mt, nType);
  }
  void Slow(DWORD nRow, DWORD nCol) {
    quilex::AdvanceVirtualClock(10);
    if (std::make_pair(nRow, nCol) == escAt) {
      PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
      escAt = {0, 0};  // once
    }
  }
  BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType) override {
    levels.push_back(CGXLongOperation::GetLevel());
    Slow(nRow, nCol);
    return LoggingGridWnd::StoreStyleRowCol(nRow, nCol, pStyle, mt, nType);
  }
};

class StoreRangeTest : public LongOpTest {
 protected:
  // A 10 x 10 grid whose cells hold "old" (not recorded for undo); the
  // long operations speak with the library's own texts.
  SlowStoreGrid* MakeSlowGrid() {
    GXLoadLongOperationTexts();
    auto* g = static_cast<SlowStoreGrid*>(GridTest::MakeGrid(10, 10, 640, 480, new SlowStoreGrid));
    g->SetStyleRange(CGXCellRange(1, 1, 10, 10), &CGXStyle().SetValue("old"), 0, 0, nullptr, GX_INVALIDATE, 1);
    g->levels.clear();
    m_status.lines.clear();
    return g;
  }
  // Per row: "n" when every cell holds "new", "o" when every cell holds
  // "old", "?" otherwise.
  static std::string Rows(CGXGridCore* g) {
    std::string rows;
    for (DWORD r = 1; r <= 10; ++r) {
      const std::string v = Values(g, CGXCellRange(r, 1, r, 10));
      rows += v == "new,new,new,new,new,new,new,new,new,new;"   ? 'n'
              : v == "old,old,old,old,old,old,old,old,old,old;" ? 'o'
                                                                : '?';
    }
    return rows;
  }
};

TEST_F(StoreRangeTest, ARangeShowsItsProgressAndOneCellRunsWithoutALongOperation) {
  quilex::VirtualClockScope clock;
  SlowStoreGrid* g = MakeSlowGrid();
  ASSERT_TRUE(
      g->SetStyleRange(CGXCellRange(1, 1, 10, 10), &CGXStyle().SetValue("new"), 0, 0, nullptr, GX_INVALIDATE, 0));
  ASSERT_EQ(g->levels, std::vector<int>(100, 1));
  // the clock is looked at every 16 cells: the 80th (800 ms) is the first
  // one past the delay of 750 ms, and the next update is due 1500 ms later
  const GX_LONGOP_STATE& s = GXGetLongOperationState();
  const std::vector<std::string> lines = {
      std::string(CString(LPCTSTR(20142))) + "  79%.    " + std::string(s.sAbortHint), std::string(s.sIdleStatus)};
  EXPECT_EQ(m_status.lines, lines);
  g->levels.clear();
  ASSERT_TRUE(g->SetStyleRange(CGXCellRange(4, 5), &CGXStyle().SetValue("one"), 0, 0, nullptr, GX_INVALIDATE, 0));
  EXPECT_EQ(g->levels, std::vector<int>{0});
  EXPECT_EQ(CGXLongOperation::GetLevel(), 0);
}

// Esc while the cells are stored asks whether to stop (with Abort, Retry
// and Ignore when the change can be undone): Retry undoes what was stored,
// Abort and Yes keep it, Ignore goes on.
TEST_F(StoreRangeTest, EscStopsTheStoresAndTheAnswerSaysWhatStays) {
  struct Case {
    BOOL undo;
    int answer;
    UINT buttons;
    BOOL result;
    int newRows;  // rows 1 to newRows hold "new", the others "old"
  } cases[] = {
      {TRUE, IDRETRY, MB_ABORTRETRYIGNORE, FALSE, 0},
      {TRUE, IDABORT, MB_ABORTRETRYIGNORE, FALSE, 8},
      {TRUE, IDIGNORE, MB_ABORTRETRYIGNORE, TRUE, 10},
      {FALSE, IDYES, MB_YESNO, FALSE, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    quilex::VirtualClockScope clock;
    SlowStoreGrid* g = MakeSlowGrid();
    g->GetParam()->m_bUndoEnabled = c.undo;
    g->escAt = {6, 3};
    quilex::dialogs::MessageBoxAnswerer user({c.answer});
    EXPECT_EQ(
        g->SetStyleRange(CGXCellRange(1, 1, 10, 10), &CGXStyle().SetValue("new"), 0, 0, nullptr, GX_INVALIDATE, 0),
        c.result);
    ASSERT_EQ(user.Count(), 1u);
    EXPECT_EQ(user.Last().call.type & 0xF, c.buttons);
    const bool explained = user.Last().call.text.find("Retry") != std::string::npos;
    EXPECT_EQ(explained, c.buttons == MB_ABORTRETRYIGNORE);
    // the question came after the 80th cell: rows 1 to 8 are done whole
    EXPECT_EQ(Rows(g), std::string(c.newRows, 'n') + std::string(10 - c.newRows, 'o'));
    if (c.undo) {
      // what was kept is one step to undo, back to "old" everywhere
      EXPECT_EQ(g->Undo(), c.newRows > 0);
      EXPECT_EQ(Rows(g), "oooooooooo");
    }
    EXPECT_EQ(CGXLongOperation::GetLevel(), 0);
  }
}

// Esc while the replaced styles are saved for undo stops the change before
// any cell changes.
TEST_F(StoreRangeTest, EscWhileTheOldStylesAreSavedChangesNothing) {
  quilex::VirtualClockScope clock;
  SlowStoreGrid* g = MakeSlowGrid();
  g->slowReads = true;
  g->escAt = {6, 3};
  quilex::dialogs::MessageBoxAnswerer user({IDABORT});
  EXPECT_FALSE(
      g->SetStyleRange(CGXCellRange(1, 1, 10, 10), &CGXStyle().SetValue("new"), 0, 0, nullptr, GX_INVALIDATE, 0));
  EXPECT_EQ(user.Count(), 1u);
  EXPECT_TRUE(g->levels.empty()) << "no cell was stored";
  ASSERT_FALSE(m_status.lines.empty());
  EXPECT_EQ(m_status.lines[0].rfind(std::string(CString(LPCTSTR(20141))) + "  79%.", 0), 0u) << m_status.lines[0];
  g->slowReads = false;
  EXPECT_EQ(Rows(g), "oooooooooo");
  EXPECT_FALSE(g->Undo());
}

}  // namespace
