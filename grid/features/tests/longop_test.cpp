// The long-operation implementation: the status line after the wait delays,
// percentages and the spinner, input swallowed, Esc and the abort question.
#include "fixture.h"
#include "hints_fixture.h"

#include <gtest/gtest.h>
#include <grid/gxformulasheet.h>
#include <grid/gxlongop.h>
#include <platform/clock.h>
#include <platform/commdlg.h>
#include <platform/msgbox.h>
#include <platform/printing.h>

#include <functional>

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
  // a status text longer than the line is cut before a character it would split
  std::string umlauts;
  for (int i = 0; i < 70; ++i) umlauts += "\xC3\xA4";
  op.SetStatusText(umlauts.c_str());
  quilex::AdvanceVirtualClock(1500);
  ASSERT_TRUE(op.DoMessages());
  EXPECT_EQ(m_status.lines.back(), umlauts.substr(0, 126));
}

// The implementation's own operations, as the front end reaches them: the
// text a level owns goes with FreeStatusText, a text it only shows stays;
// an inner level starts with its parent's text and leaves it unchanged;
// End takes the level away.
TEST_F(LongOpTest, StatusTextsOfTheLevelsThroughTheImplementation) {
  CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp;
  ASSERT_NE(imp, nullptr);
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  quilex::VirtualClockScope clock;
  CGXLongOperation outer;
  const int level = s.nLevel;
  s.nSpinnerPhase = 0;
  imp->SetStatusText(&outer, "Shown only", FALSE);
  imp->FreeStatusText();
  EXPECT_EQ(s.levelText[level], "Shown only") << "a text the level does not own stays";
  imp->SetStatusText(&outer, "Owned", TRUE);
  {
    CGXLongOperation inner;
    EXPECT_EQ(s.levelText[level + 1], "Owned") << "the parent's text";
    imp->SetStatusText(&inner, "Inner", TRUE);
    quilex::AdvanceVirtualClock(750);
    ASSERT_TRUE(imp->DoMessages(&inner));
    EXPECT_EQ(m_status.lines.back(), "Inner  -");
  }
  EXPECT_EQ(s.nLevel, level);
  EXPECT_EQ(s.levelText[level], "Owned");
  imp->FreeStatusText();
  EXPECT_EQ(s.levelText[level], "") << "an owned copy is released";
  // the level ends through the implementation's End
  {
    CGXLongOperation last;
    EXPECT_EQ(s.nLevel, level + 1);
  }
  EXPECT_EQ(s.nLevel, level);
}

// An operation inside one that froze the status (a clear that stores
// through nested operations which freeze and thaw it themselves) leaves
// that freeze as it is: the operations nested deeper still show nothing.
TEST_F(LongOpTest, AnInnerFreezeKeepsTheOuterOne) {
  CGXLongOperation outer;
  CGXLongOperation::SetPercentDone(40);
  CGXLongOperation::FreezeStatus(TRUE);
  {
    CGXLongOperation inner;
    CGXLongOperation::FreezeStatus(TRUE);
    CGXLongOperation::FreezeStatus(FALSE);
    {
      CGXLongOperation deeper;
      EXPECT_TRUE(CGXLongOperation::IsStatusFrozen());
      CGXLongOperation::SetPercentDone(90);
    }
  }
  EXPECT_EQ(GXGetLongOperationState().nPercentDone, 40);
  CGXLongOperation::FreezeStatus(FALSE);
  CGXLongOperation inner;
  EXPECT_FALSE(CGXLongOperation::IsStatusFrozen()) << "the freezer itself ends it";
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
  int delay = 10;  // ms per store
  void Slow(DWORD nRow, DWORD nCol) {
    quilex::AdvanceVirtualClock(delay);
    if (std::make_pair(nRow, nCol) == escAt) {
      PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
      escAt = {0, 0};  // once
    }
  }
  // a cell that refuses what is stored into it
  std::pair<DWORD, DWORD> refuseAt{0, 0};
  BOOL StoreStyleRowCol(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType) override {
    levels.push_back(CGXLongOperation::GetLevel());
    Slow(nRow, nCol);
    if (std::make_pair(nRow, nCol) == refuseAt) return FALSE;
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

// Esc while values are cleared asks with Abort, Retry and Ignore: Retry
// takes back what was cleared, Abort keeps it as one step to undo, Ignore
// goes on.  A cell that refuses to be cleared stops the clear and keeps what
// was cleared before it.
TEST_F(StoreRangeTest, AStoppedClearKeepsWhatWasClearedUnlessTheUserTakesItBack) {
  const struct Case {
    int answer;  // 0: no Esc, a refused cell
    BOOL result;
    int cleared;  // the question comes when the status line does (750 ms, the 75th cell)
  } cases[] = {
      {IDRETRY, FALSE, 0},
      {IDABORT, FALSE, 75},
      {IDIGNORE, TRUE, 100},
      {0, FALSE, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    quilex::VirtualClockScope clock;
    SlowStoreGrid* g = MakeSlowGrid();
    g->GetParam()->EmptyUndoList();
    if (c.answer) g->escAt = {6, 3};
    else g->refuseAt = {6, 3};
    quilex::dialogs::MessageBoxAnswerer user({c.answer ? c.answer : IDOK});
    CGXRangeList list;
    list.AddTail(new CGXCellRange(1, 1, 10, 10));
    EXPECT_EQ(g->ClearCellsRangeList(list, FALSE), c.result);
    EXPECT_EQ(user.Count(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(user.Last().call.type & 0xF, UINT(MB_ABORTRETRYIGNORE));
    }
    g->refuseAt = {0, 0};
    int empty = 0;
    for (DWORD r = 1; r <= 10; ++r)
      for (DWORD col = 1; col <= 10; ++col) empty += CString(g->GetValueRowCol(r, col)).IsEmpty() ? 1 : 0;
    EXPECT_EQ(empty, c.cleared);
    // what was kept is one step to undo
    EXPECT_EQ(g->Undo(), empty > 0);
    EXPECT_EQ(Rows(g), "oooooooooo");
    EXPECT_EQ(CGXLongOperation::GetLevel(), 0);
    EXPECT_FALSE(CGXLongOperation::GetCanRollback());
  }
}

// Esc during a text paste asks with Abort, Retry and Ignore: Retry takes
// the pasted cells back, Abort keeps them as one step to undo.
TEST_F(StoreRangeTest, AStoppedTextPasteIsTakenBackOnlyWhenTheUserSaysSo) {
  std::string text;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) text += c < 9 ? "new\t" : "new\r\n";
  const struct Case {
    int answer;
    BOOL result;
    const char* rows;  // the clock is looked at every 16 cells: the question comes after the 80th
  } cases[] = {{IDRETRY, FALSE, "oooooooooo"}, {IDABORT, FALSE, "nnnnnnnnoo"}, {IDIGNORE, TRUE, "nnnnnnnnnn"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    quilex::VirtualClockScope clock;
    SlowStoreGrid* g = MakeSlowGrid();
    g->GetParam()->EmptyUndoList();
    g->escAt = {6, 3};
    quilex::dialogs::MessageBoxAnswerer user({c.answer});
    EXPECT_EQ(g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(text.data()), text.size(), CGXCellRange(1, 1)),
              c.result);
    ASSERT_EQ(user.Count(), 1u);
    EXPECT_EQ(user.Last().call.type & 0xF, UINT(MB_ABORTRETRYIGNORE));
    EXPECT_EQ(Rows(g), c.rows);
    EXPECT_EQ(g->Undo(), c.answer != IDRETRY);
    EXPECT_EQ(Rows(g), "oooooooooo");
    EXPECT_FALSE(CGXLongOperation::GetCanRollback());
  }
}

// Undoing (redoing) a transaction shows the library's text 20140 (20139)
// with the transaction's name, and the status of the commands it runs stays
// hidden behind it.
TEST_F(StoreRangeTest, AnUndoneTransactionShowsItsNameInTheStatusLine) {
  quilex::VirtualClockScope clock;
  SlowStoreGrid* g = MakeSlowGrid();
  g->GetParam()->EmptyUndoList();
  g->BeginTrans("Fill");
  for (DWORD top : {1u, 6u})
    ASSERT_TRUE(g->SetStyleRange(CGXCellRange(top, 1, top + 4, 10), &CGXStyle().SetValue("new"), 0, 0, nullptr,
                                 GX_INVALIDATE, 0));
  g->CommitTrans();
  CString* texts = GXGetAppData()->m_sOperationTexts;
  const CString redoing = texts[0], undoing = texts[1];
  texts[0] = "Redoing %1";
  texts[1] = "Undoing %1";
  for (BOOL undo : {TRUE, FALSE}) {
    m_status.lines.clear();
    ASSERT_TRUE(undo ? g->Undo() : g->Redo());
    ASSERT_FALSE(m_status.lines.empty());
    const std::string expected = undo ? "Undoing Fill" : "Redoing Fill";
    for (size_t i = 0; i + 1 < m_status.lines.size(); ++i)
      EXPECT_EQ(m_status.lines[i].rfind(expected, 0), 0u) << m_status.lines[i];
  }
  texts[0] = redoing;
  texts[1] = undoing;
  EXPECT_EQ(Rows(g), "nnnnnnnnnn");
}

// Esc while a sort reads its keys stops it before anything moves.
TEST_F(StoreRangeTest, AStoppedSortMovesNothing) {
  quilex::VirtualClockScope clock;
  SlowStoreGrid* g = MakeSlowGrid();
  for (DWORD r = 1; r <= 10; ++r) {
    CString key;
    key.Format("%u", 11 - r);
    g->SetStyleRange(CGXCellRange(r, 1), &CGXStyle().SetValue(key), 0, 0, nullptr, GX_INVALIDATE, 1);
  }
  g->GetParam()->EmptyUndoList();
  const std::string before = Values(g, CGXCellRange(1, 1, 10, 1));
  g->slowReads = true;
  g->delay = 200;
  g->escAt = {3, 1};
  quilex::dialogs::MessageBoxAnswerer user({IDYES});
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  EXPECT_FALSE(g->SortRows(CGXCellRange().SetRows(1, 10), keys));
  g->slowReads = false;
  ASSERT_EQ(user.Count(), 1u);
  EXPECT_EQ(user.Last().call.type & 0xF, UINT(MB_YESNO));
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 10, 1)), before);
  EXPECT_FALSE(g->Undo());
}

// A grid whose last key is read once the wait time has passed, with Esc
// pressed then: the sort meets it only while it compares.
class LateEscGrid : public LoggingGridWnd {
 public:
  BOOL GetSortKeysRows(DWORD nRow, CGXSortInfoArray& keys, CString* pTexts) override {
    if (nRow == GetRowCount()) {
      quilex::AdvanceVirtualClock(800);
      PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    }
    return LoggingGridWnd::GetSortKeysRows(nRow, keys, pTexts);
  }
};

// Esc while a sort compares its rows (long texts take their time) stops it
// before anything moves.
TEST_F(LongOpTest, EscWhileASortComparesMovesNothing) {
  quilex::VirtualClockScope clock;
  GXLoadLongOperationTexts();
  auto* g = static_cast<LateEscGrid*>(GridTest::MakeGrid(300, 1, 640, 480, new LateEscGrid));
  for (DWORD r = 1; r <= 300; ++r) {
    CString note;
    note.Format("note %03u", (r * 7919) % 300);
    g->SetValueRange(CGXCellRange(r, 1), note, 0, 0);
  }
  g->GetParam()->EmptyUndoList();
  const std::string before = Values(g, CGXCellRange(1, 1, 300, 1));
  quilex::dialogs::MessageBoxAnswerer user({IDYES});
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::alphanumeric;
  EXPECT_FALSE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(user.Count(), 1u) << "Esc asks whether to stop";
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 300, 1)), before);
  EXPECT_FALSE(g->Undo());
}

// Esc during Replace All asks with Abort, Retry and Ignore: Retry takes
// the replacements back, Abort keeps them as one step to undo.
TEST_F(StoreRangeTest, AStoppedReplaceAllIsTakenBackOnlyWhenTheUserSaysSo) {
  const struct Case {
    int answer;
    int replaced;  // rows of column 3 that hold "new"
  } cases[] = {{IDRETRY, 0}, {IDABORT, 7}, {IDIGNORE, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    quilex::VirtualClockScope clock;
    SlowStoreGrid* g = MakeSlowGrid();
    g->GetParam()->EmptyUndoList();
    ASSERT_TRUE(g->SetCurrentCell(1, 3));
    g->delay = 400;
    g->escAt = {6, 3};
    GXGetFindReplaceState().m_bTransaction = TRUE;
    quilex::dialogs::MessageBoxAnswerer user({c.answer});
    g->OnReplaceAll("old", "new", FALSE);
    ASSERT_EQ(user.Count(), 1u);
    EXPECT_EQ(user.Last().call.type & 0xF, UINT(MB_ABORTRETRYIGNORE));
    int replaced = 0;
    for (DWORD r = 1; r <= 10; ++r) replaced += CString(g->GetValueRowCol(r, 3)) == "new" ? 1 : 0;
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(g->Undo(), replaced > 0);
    EXPECT_EQ(Rows(g), "oooooooooo");
    EXPECT_FALSE(CGXLongOperation::GetCanRollback());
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

// On a formula sheet a stopped change leaves the engine's cells as they
// were: the formulas, texts and numbers of the done part and what every
// formula computed, also a formula of the block that reads a cell stored
// after it and the formulas outside the block that read it.
TEST_F(StoreRangeTest, AStoppedChangeOnAFormulaSheetLeavesEveryCellAsItWas) {
  struct Case {
    int answer;
    BOOL undoAfter;  // the change kept is undone
  } cases[] = {{IDRETRY, FALSE}, {IDABORT, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    quilex::VirtualClockScope clock;
    GXLoadLongOperationTexts();
    auto* g = static_cast<SlowStoreGrid*>(GridTest::MakeGrid(12, 11, 640, 480, new SlowStoreGrid));
    auto* sheet = new CGXFormulaSheet;
    g->GetParam()->SetData(sheet, TRUE);
    g->SetRowCount(12, 0);
    g->SetColCount(11, 0);
    // the block A1:J10 holds numbers, a few texts and formulas and one empty
    // cell; K1:K10 and row 12 read it
    for (DWORD r = 1; r <= 10; ++r)
      for (DWORD col = 1; col <= 10; ++col) {
        if (r == 2 && col == 7) continue;
        const std::string e = r == 1 && col == 1   ? "=B2*2"
                              : r == 3 && col == 4 ? "'007"
                              : r == 5 && col == 5 ? "=A1+J10"
                                                   : std::to_string(r * 100 + col);
        sheet->SetExpressionRowCol(r, col, e.c_str());
      }
    for (DWORD r = 1; r <= 10; ++r)
      sheet->SetExpressionRowCol(
          r, 11, ("=A" + std::to_string(r) + "+E" + std::to_string(r) + "+J" + std::to_string(r)).c_str());
    sheet->SetExpressionRowCol(12, 1, "=A1+E5");
    sheet->SetExpressionRowCol(12, 2, "=K1+K5+K9+K10");
    g->Recalc(TRUE);
    auto state = [&] {
      std::string s;
      for (DWORD r = 1; r <= 12; ++r) {
        for (DWORD col = 1; col <= 11; ++col) {
          CString e, v;
          sheet->GetExpressionRowCol(r, col, e);
          sheet->GetValueRowCol(r, col, v);
          s += std::string(e) + "=" + std::string(v) + " ";
        }
        s += "\n";
      }
      return s;
    };
    const std::string before = state();
    ASSERT_NE(before.find("=B2*2=404 "), std::string::npos) << before;
    g->escAt = {6, 3};
    m_status.lines.clear();
    quilex::dialogs::MessageBoxAnswerer user({c.answer});
    EXPECT_FALSE(
        g->SetStyleRange(CGXCellRange(1, 1, 10, 10), &CGXStyle().SetValue("new"), 0, 0, nullptr, GX_INVALIDATE, 0));
    ASSERT_EQ(user.Count(), 1u);
    CString stored;
    sheet->GetValueRowCol(8, 10, stored);
    if (c.undoAfter) {
      EXPECT_STREQ(stored, "new") << "rows 1 to 8 were kept";
      ASSERT_TRUE(g->Undo());
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(CGXLongOperation::GetLevel(), 0);
  }
}

// A grid view whose cells take their time on the fake clock while `slow` is
// set (every style read and row height 100 ms), so that an operation on it
// pumps messages; it tells whether a marker posted to it arrived meanwhile.
class CSlowGridView : public CHintSharedView {
  DECLARE_DYNCREATE(CSlowGridView)
 public:
  static constexpr UINT kMarker = WM_USER + 77;
  static bool slow;
  static int markersWhileSlow;
  static std::function<void()> onSlowStep;
  BOOL GetStyleRowCol(DWORD nRow, DWORD nCol, CGXStyle& style, int mt, int nType) override {
    Step();
    return CHintSharedView::GetStyleRowCol(nRow, nCol, style, mt, nType);
  }
  int GetRowHeight(DWORD nRow) override {
    Step();
    return CHintSharedView::GetRowHeight(nRow);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMarker) {
      if (slow) ++markersWhileSlow;
      return 0;
    }
    return CHintSharedView::WindowProc(message, wParam, lParam);
  }
  static void Step() {
    if (!slow) return;
    quilex::AdvanceVirtualClock(100);
    if (onSlowStep) onSlowStep();
  }
};
bool CSlowGridView::slow = false;
int CSlowGridView::markersWhileSlow = 0;
std::function<void()> CSlowGridView::onSlowStep;
IMPLEMENT_DYNCREATE(CSlowGridView, CHintSharedView)

// The desktop's close, the program's close or File Close posted while a long
// operation of a grid view runs (find, Replace All, sort, the print
// preview's page layout, a print job) waits until the operation has ended:
// it ends whole with its view, and the frame closes afterwards.
TEST_F(LongOpTest, AClosePostedWhileAnOperationRunsClosesTheFrameAfterIt) {
  quilex::VirtualClockScope clock;
  GXLoadLongOperationTexts();
  auto* app = new CWinApp("GridCloseDuringWork");
  quilex::dialogs::MessageBoxAnswerer boxes;  // "not found" and the like
  const std::string pdf = OutPath("close_during_print.pdf");
  quilex::dialogs::CommonDialogHooks hooks;
  hooks.print = [](PRINTDLG&) { return TRUE; };
  hooks.file = [pdf](const quilex::dialogs::FileDialogRequest&) {
    quilex::dialogs::FileDialogChoice c;
    c.paths.push_back(pdf);
    return std::optional<quilex::dialogs::FileDialogChoice>(c);
  };
  quilex::dialogs::ScopedCommonDialogHooks user(hooks);
  constexpr DWORD kRows = 300;
  const struct Operation {
    const char* what;
    std::function<void(CGXGridView*)> run;
    std::function<bool(CGXGridView*)> done;  // it ended whole
  } operations[] = {
      {"find next", [](CGXGridView* g) { g->OnFindNext("absent", TRUE, FALSE); },
       [](CGXGridView* g) { return Values(g, CGXCellRange(kRows, 1, kRows, 1)) == "same 000;"; }},
      {"replace all", [](CGXGridView* g) { g->OnReplaceAll("same", "other", FALSE); },
       [](CGXGridView* g) { return Values(g, CGXCellRange(kRows, 1, kRows, 1)).substr(0, 5) == "other"; }},
      {"sort",
       [](CGXGridView* g) {
         CGXSortInfoArray keys;
         keys.SetSize(1);
         keys[0].nRC = 1;
         keys[0].sortType = CGXSortInfo::alphanumeric;
         g->SortRows(CGXCellRange().SetTable(), keys);
       },
       [](CGXGridView* g) { return Values(g, CGXCellRange(1, 1, 1, 1)) == "same 000;"; }},
      {"print preview", [](CGXGridView* g) { g->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW); },
       [](CGXGridView* g) { return dynamic_cast<CPreviewView*>(g->GetParentFrame()->GetActiveView()) != nullptr; }},
      {"print job", [](CGXGridView* g) { g->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT); },
       [&pdf](CGXGridView*) { return ::access(pdf.c_str(), F_OK) == 0; }},
  };
  const struct Close {
    const char* what;
    UINT msg;
    WPARAM wParam;
  } closes[] = {
      {"the desktop's close", WM_SYSCOMMAND, SC_CLOSE},
      {"the program's close", WM_CLOSE, 0},
      {"File Close", WM_COMMAND, ID_FILE_CLOSE},
  };
  for (const Operation& op : operations)
    for (const Close& close : closes)
      for (int at : {1, 25}) {  // posted at the operation's first or 25th step
        // a preview shows no document: File Close has nothing to close there
        if (close.msg == WM_COMMAND && std::string(op.what) == "print preview") continue;
        SCOPED_TRACE(testing::Message() << op.what << ", " << close.what << " at step " << at);
        ::remove(pdf.c_str());
        auto* doc = new CHintDoc;
        auto* view = static_cast<CSlowGridView*>(OpenHintView(doc, RUNTIME_CLASS(CSlowGridView)));
        ASSERT_NE(view, nullptr);
        view->SetRowCount(kRows, 0);
        view->SetColCount(1, 0);
        for (DWORD r = 1; r <= kRows; ++r) {
          CString note;
          note.Format("same %03u", (kRows - r));
          view->SetValueRange(CGXCellRange(r, 1), note, 0, 0);
        }
        view->SetCurrentCell(1, 1);
        doc->SetModifiedFlag(FALSE);
        const HWND frame = view->GetParentFrame()->m_hWnd;
        int steps = 0;
        CSlowGridView::markersWhileSlow = 0;
        CSlowGridView::onSlowStep = [&] {
          if (++steps != at) return;
          ::PostMessage(frame, close.msg, close.wParam, 0);
          ::PostMessage(view->m_hWnd, CSlowGridView::kMarker, 0, 0);
        };
        CSlowGridView::slow = true;
        op.run(view);
        CSlowGridView::slow = false;
        CSlowGridView::onSlowStep = nullptr;
        ASSERT_TRUE(::IsWindow(frame)) << "the frame is there until the operation has ended";
        EXPECT_EQ(CSlowGridView::markersWhileSlow, 1) << "the operation ran the program's messages";
        EXPECT_TRUE(op.done(view));
        quilex::offscreen::Pump();
        EXPECT_FALSE(::IsWindow(frame)) << "then the close runs";
        if (::IsWindow(frame)) doc->OnCloseDocument();
      }
  delete app;
}

}  // namespace
