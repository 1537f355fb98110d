// What a program's grid hears of and can change: the ranges about to change,
// the size of a text before it is pasted, what removing rows keeps for its
// undo, the grid a find dialog belongs to, and the default printer's copy.
#include "fixture.h"

#include <grid/gxcommand.h>
#include <grid/gxprintdev.h>
#include <gtest/gtest.h>
#include <platform/commdlg.h>
#include <platform/framework.h>
#include <platform/globalmem.h>
#include <platform/printing.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using HooksTest = FeatureTest;

std::string RangesOf(const std::vector<CGXCellRange>& v) {
  std::string s;
  for (const CGXCellRange& r : v)
    s += std::to_string(r.top) + "," + std::to_string(r.left) + "-" + std::to_string(r.bottom) + "," +
         std::to_string(r.right) + ";";
  return s;
}

// The data object is told once of each block a clear, a direct copy or a
// direct move is about to change (destination before source), not of every
// cell stored in it, and nothing while a change that told it runs.
TEST_F(HooksTest, TheDataObjectHearsOfEachBlockBeforeItChanges) {
  LoggingGridWnd* g = MakeGrid(8, 6);
  FillLetters(g, 8, 6);
  CGXRangeList list;
  list.AddTail(new CGXCellRange(1, 1, 2, 2));
  list.AddTail(new CGXCellRange(CGXCellRange().SetRows(5, 6)));
  for (BOOL styles : {FALSE, TRUE}) {
    g->changing.clear();
    ASSERT_TRUE(g->ClearCellsRangeList(list, styles));
    EXPECT_EQ(RangesOf(g->changing), "1,1-2,2;5,1-6,6;") << "styles " << styles;
    ASSERT_TRUE(g->Undo());
  }
  EXPECT_STREQ(g->GetValueRowCol(5, 3), "C5");
  g->changing.clear();
  ASSERT_TRUE(g->CopyCellsDirect(CGXCellRange(1, 1, 2, 2), 4, 3));
  EXPECT_EQ(RangesOf(g->changing), "4,3-5,4;");
  g->changing.clear();
  ASSERT_TRUE(g->MoveCellsDirect(CGXCellRange(1, 1, 2, 2), 7, 5));
  EXPECT_EQ(RangesOf(g->changing), "7,5-8,6;1,1-2,2;");
  // a stored cell, a stored block (once, not for each cell), a row style
  g->changing.clear();
  g->SetValueRange(CGXCellRange(3, 2), "one");
  g->SetValueRange(CGXCellRange(2, 2, 4, 3), "block");
  g->SetStyleRange(CGXCellRange().SetRows(2, 2), CGXStyle().SetTextColor(RGB(200, 0, 0)), 0);
  EXPECT_EQ(RangesOf(g->changing), "3,2-3,2;2,2-4,3;2,0-2,0;");
  // inside a change that told the data object already: no second notice
  g->changing.clear();
  g->SetBatchFlag(TRUE);
  ASSERT_TRUE(g->MoveCellsDirect(CGXCellRange(7, 5, 8, 6), 1, 1));
  ASSERT_TRUE(g->ClearCellsRangeList(list, FALSE));
  g->SetValueRange(CGXCellRange(3, 2, 3, 3), "two");
  g->SetBatchFlag(FALSE);
  EXPECT_EQ(RangesOf(g->changing), "");
}

// The lines and the most fields of a line a text paste fills, counted as
// the paste scans: a CR LF pair is one break, a break before a 0 byte or at
// the end adds no empty line, a separator at the end adds an empty field.
// The store layers of a sort's move and of covering are the grid's own:
// a program's grid can refuse them.
class StoreLayerGrid : public LoggingGridWnd {
 public:
  int moves = 0, covers = 0;
  BOOL refuse = FALSE;
  BOOL StoreMoveDataRows(const CGXCellRange& range, const CDWordArray& order) override {
    ++moves;
    return !refuse && LoggingGridWnd::StoreMoveDataRows(range, order);
  }
  BOOL StoreCoveredCellsRowCol(DWORD t, DWORD l, DWORD b, DWORD r, BOOL bSet) override {
    ++covers;
    return !refuse && LoggingGridWnd::StoreCoveredCellsRowCol(t, l, b, r, bSet);
  }
};

TEST_F(HooksTest, SortingAndCoveringStoreThroughTheGrid) {
  auto* g = static_cast<StoreLayerGrid*>(GridTest::MakeGrid(3, 2, 640, 480, new StoreLayerGrid));
  for (DWORD r = 1; r <= 3; ++r) g->SetValueRange(CGXCellRange(r, 1), std::to_string(4 - r).c_str(), 0, 0);
  CGXSortInfoArray keys;
  keys.SetSize(1);
  keys[0].nRC = 1;
  keys[0].sortType = CGXSortInfo::numeric;
  g->refuse = TRUE;
  EXPECT_FALSE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 3, 1)), "3;2;1;") << "a refused move changes nothing";
  EXPECT_FALSE(g->SetCoveredCellsRowCol(1, 1, 2, 2));
  CGXCellRange block;
  EXPECT_EQ(g->GetCoveredCellsRowCol(1, 1, block), nullptr);
  g->refuse = FALSE;
  EXPECT_TRUE(g->SortRows(CGXCellRange().SetTable(), keys));
  EXPECT_EQ(Values(g, CGXCellRange(1, 1, 3, 1)), "1;2;3;");
  EXPECT_TRUE(g->SetCoveredCellsRowCol(1, 1, 2, 2));
  EXPECT_NE(g->GetCoveredCellsRowCol(2, 2, block), nullptr);
  EXPECT_EQ(g->moves, 2);
  EXPECT_EQ(g->covers, 2);
}

// Undoing a range name's change gives the grid the name, its range, the
// value kept with it, mode 2 and the command type.
class RangeNameGrid : public LoggingGridWnd {
 public:
  std::vector<std::string> calls;
  BOOL SetRangeName(LPCTSTR name, const CGXCellRange* range, CObject* value, int mode, int ct) override {
    calls.push_back(std::string("set ") + name + " " + std::to_string(range ? range->bottom : 0) + " " +
                    (value ? "value" : "none") + " " + std::to_string(mode) + " " + std::to_string(ct));
    return FALSE;
  }
  BOOL DeleteRangeName(LPCTSTR name, CObject* value, int ct) override {
    calls.push_back(std::string("delete ") + name + " " + (value ? "value" : "none") + " " + std::to_string(ct));
    return FALSE;
  }
};

TEST_F(HooksTest, RangeNameStepsReachTheGridsRangeNameOperations) {
  auto* g = static_cast<RangeNameGrid*>(GridTest::MakeGrid(5, 5, 640, 480, new RangeNameGrid));
  CGXAbstractCommandFactory* f = g->m_pCommandFactory;
  ASSERT_NE(f, nullptr);
  std::unique_ptr<CGXCommand> set(f->CreateSetRangeNameCmd("Trials", TRUE, CGXCellRange(1, 1, 4, 2)));
  std::unique_ptr<CGXCommand> remove(f->CreateSetRangeNameCmd("Trials", FALSE, CGXCellRange(1, 1, 4, 2)));
  std::unique_ptr<CGXCommand> back(f->CreateDeleteRangeNameCmd("Trials", CGXCellRange(1, 1, 3, 2), new CGXStyle));
  ASSERT_TRUE(set && remove && back);
  set->Execute(g, 2);
  remove->Execute(g, 3);
  back->Execute(g, 2);
  const std::vector<std::string> want = {"set Trials 4 none 2 2", "delete Trials none 3", "set Trials 3 value 2 2"};
  EXPECT_EQ(g->calls, want);
}

TEST_F(HooksTest, TheSizeOfATextBeforeItIsPasted) {
  LoggingGridWnd* g = MakeGrid(4, 4);
  struct Case {
    std::string text;
    DWORD lines, fields;
  } cases[] = {
      {"abc", 1, 1},
      {"", 0, 1},
      {"a\tb\r\nc\td\te", 2, 3},
      {"a\tb\r\n", 1, 2},
      {"a\r\n\r\nb", 3, 1},
      {"a\r\n\r\n", 2, 1},
      {"a\rb\nc", 3, 1},
      {"a\t", 1, 2},
      {"\t\t", 1, 3},
      {std::string("a\tb\r\n\0c\td\te", 12), 1, 2},
      {std::string("x\ty\0\tz", 6), 1, 2},
  };
  for (const Case& c : cases) {
    DWORD lines = 99, fields = 99;
    ASSERT_TRUE(g->ParseTextLine(reinterpret_cast<const BYTE*>(c.text.data()), c.text.size(), lines, fields));
    EXPECT_EQ(lines, c.lines) << "'" << c.text << "'";
    EXPECT_EQ(fields, c.fields) << "'" << c.text << "'";
  }
  // the grid's own paste separators
  g->m_sPasteSep = ";,";
  DWORD lines = 0, fields = 0;
  const char text[] = "a;b,c\td\r\ne";
  g->ParseTextLine(reinterpret_cast<const BYTE*>(text), sizeof text - 1, lines, fields);
  EXPECT_EQ(lines, 2u);
  EXPECT_EQ(fields, 3u);
}

// Removing rows keeps their cells (flag 2) and their own row styles (flag
// 1) for its undo only as the parameter object's undo-saving flags say.
TEST_F(HooksTest, TheUndoSavingFlagsDecideWhatRemovedRowsBringBack) {
  for (WORD flags : {3, 2, 1, 0}) {
    LoggingGridWnd* g = MakeGrid(6, 3);
    FillLetters(g, 6, 3);
    g->SetStyleRange(CGXCellRange().SetRows(3, 3), CGXStyle().SetTextColor(RGB(200, 0, 0)), 0);
    g->GetParam()->m_nUndoFlags = flags;
    ASSERT_TRUE(g->RemoveRows(3, 4));
    ASSERT_TRUE(g->Undo()) << flags;
    EXPECT_EQ(g->GetRowCount(), 6u);
    EXPECT_STREQ(g->GetValueRowCol(5, 2), "B5") << "the rows below move back";
    EXPECT_STREQ(g->GetValueRowCol(3, 2), flags & 2 ? "B3" : "") << flags;
    EXPECT_STREQ(g->GetValueRowCol(4, 1), flags & 2 ? "A4" : "") << flags;
    CGXStyle s;
    EXPECT_EQ(g->GetStyleRowCol(3, 0, s, 0, -1) && s.Has(CGXStyle::incTextColor), (flags & 1) != 0) << flags;
    TearDown();
    SetUp();
  }
}

// A dialog's notice that reaches another grid goes to the grid that opened
// the dialog, which is made the active grid first.
TEST_F(HooksTest, AFindNoticeForAnotherGridActivatesTheDialogsGrid) {
  LoggingGridWnd* a = MakeGrid(6, 3);
  a->SetValueRange(CGXCellRange(4, 2), "needle", 0, 0);
  a->SetCurrentCell(1, 2);
  // a second grid beside the first
  auto b = std::make_unique<LoggingGridWnd>();
  ASSERT_TRUE(b->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), a->GetParent(), 2));
  b->Initialize();
  a->OnShowFindReplaceDialog(TRUE);
  CFindReplaceDialog* dlg = GXGetFindReplaceState().Dialog();
  ASSERT_NE(dlg, nullptr);
  static char what[] = "needle";
  dlg->m_fr.lpstrFindWhat = what;
  dlg->m_fr.Flags = FR_FINDNEXT | FR_DOWN;
  const int before = a->activations;
  b->OnFindReplace(dlg);
  EXPECT_EQ(a->activations, before + 1);
  DWORD r = 0, c = 0;
  a->GetCurrentCell(r, c);
  EXPECT_EQ(r, 4u) << "the dialog's grid searched";
  dlg->SendMessage(WM_CLOSE);
  b->DestroyWindow();
}

// The grid's copy of the default printer prints TrueType fonts as bitmaps;
// the application's own printer settings keep theirs.
TEST_F(HooksTest, TheDefaultPrinterPrintsTrueTypeAsBitmaps) {
  CWinApp* app = new CWinApp("DefaultPrinter");
  CGXPrintDevice device;
  device.NeedDeviceHandles();
  HGLOBAL h = device.GetModeHandle();
  ASSERT_NE(h, nullptr) << "the session has a default printer";
  auto* dm = static_cast<DEVMODE*>(::GlobalLock(h));
  EXPECT_EQ(dm->dmTTOption, DMTT_BITMAP);
  EXPECT_TRUE(dm->dmFields & DM_TTOPTION);
  ::GlobalUnlock(h);
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  ASSERT_TRUE(app->GetPrinterDeviceDefaults(&pd));
  auto* own = static_cast<DEVMODE*>(::GlobalLock(pd.hDevMode));
  EXPECT_NE(own->dmTTOption, DMTT_BITMAP);
  ::GlobalUnlock(pd.hDevMode);
  delete app;
}

}  // namespace
