// Undo and redo: the lists, transactions, the limit, the undo-enabled flag,
// and a property test (random edits, moves, insertions and removals of rows
// and columns, sorts, pastes, clearing, cuts and hiding, undo all: the grid
// as at the start).
#include "fixture.h"

#include <grid/gxformulasheet.h>
#include <grid/gximps.h>
#include <platform/msgbox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using UndoTest = FeatureTest;

INT_PTR UndoCount(CGXGridCore* g) { return g->GetParam()->m_UndoList.GetCount(); }
INT_PTR RedoCount(CGXGridCore* g) { return g->GetParam()->m_RedoList.GetCount(); }

// Everything the edits below can change, as text.
std::string Snapshot(CGXGridCore* g) {
  std::ostringstream os;
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  os << rows << "x" << cols << " dh" << g->GetDefaultRowHeight() << " dw" << g->GetDefaultColWidth() << "\n";
  for (DWORD r = 0; r <= rows; ++r) os << "h" << r << "=" << g->GetRowHeight(r) << " ";
  for (DWORD c = 0; c <= cols; ++c) os << "w" << c << "=" << g->GetColWidth(c) << " ";
  os << "\n";
  auto style = [&](DWORD r, DWORD c, int type) {
    CGXStyle s;
    if (!g->GetStyleRowCol(r, c, s, 0, type)) return std::string("-");
    CGXStyle e;
    std::ostringstream t;
    t << "[" << (const char*)s.GetValue() << (s.IsSubSet(e) ? "" : "+") << "]";
    return t.str();
  };
  for (DWORD r = 0; r <= rows; ++r) {
    os << "row" << r << style(r, 0, -1) << ":";
    for (DWORD c = 1; c <= cols; ++c) os << style(r, c, 0);
    os << "\n";
  }
  for (DWORD c = 1; c <= cols; ++c) os << "col" << c << style(0, c, -1);
  // the covered blocks in reading order (the list's order shows nowhere)
  std::vector<std::string> covered;
  for (POSITION pos = g->GetParam()->m_CoveredCellsList.GetHeadPosition(); pos;) {
    const CGXCellRange* r = static_cast<CGXCellRange*>(g->GetParam()->m_CoveredCellsList.GetNext(pos));
    std::ostringstream b;
    b << " cov" << r->top << "," << r->left << "-" << r->bottom << "," << r->right;
    covered.push_back(b.str());
  }
  std::sort(covered.begin(), covered.end());
  for (const std::string& b : covered) os << b;
  return os.str();
}

TEST_F(UndoTest, UndoRedoAndTheRedoList) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  g->SetValueRange(CGXCellRange(1, 1, 2, 2), "a");
  g->SetValueRange(CGXCellRange(2, 2), "b");
  EXPECT_EQ(UndoCount(g), 2);
  auto* head = static_cast<CObject*>(g->GetParam()->m_UndoList.GetHead());
  EXPECT_TRUE(head->IsKindOf(RUNTIME_CLASS(CGXCommand)));
  ASSERT_TRUE(g->Undo());
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "a");
  EXPECT_EQ(RedoCount(g), 1);
  ASSERT_TRUE(g->Redo());
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "b");
  EXPECT_EQ(RedoCount(g), 0);
  ASSERT_TRUE(g->Undo());
  ASSERT_TRUE(g->Undo());
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "");
  CGXStyle s;
  EXPECT_FALSE(g->GetStyleRowCol(1, 1, s, 0, 0)) << "a cell without a style before has none after undo";
  EXPECT_FALSE(g->Undo());
  EXPECT_EQ(RedoCount(g), 2);
  g->SetValueRange(CGXCellRange(5, 5), "new edit");
  EXPECT_EQ(RedoCount(g), 0) << "a new edit empties the redo list";
  // undo makes the changed cell the current one
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  ASSERT_TRUE(g->Undo());
  DWORD r = 0, c = 0;
  ASSERT_TRUE(g->GetCurrentCell(r, c));
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(5u, 5u));
}

// Replacing the styles table or the properties and changing a base style are
// undone and redone whole; a read-only grid that honours it refuses them.
TEST_F(UndoTest, StylesTablePropertiesAndBaseStylesComeBack) {
  auto standardColour = [](CGXGridCore* g) {
    const CGXStyle* s = nullptr;
    CGXStylesMap* sm = g->GetParam()->GetStylesMap();
    return sm->LookupStyle(sm->m_wStyleStandard, s) && s->Has(CGXStyle::incTextColor) ? s->GetTextColor()
                                                                                      : COLORREF(-1);
  };
  auto hasLines = [](CGXGridCore* g) { return g->GetParam()->GetProperties()->GetHorzLines(); };
  const struct {
    const char* name;
    std::function<BOOL(CGXGridCore*)> change;
    std::function<std::string(CGXGridCore*)> shown;
  } cases[] = {
      {"styles table",
       [](CGXGridCore* g) {
         CGXStylesMap map(*g->GetParam()->GetStylesMap());
         // (an empty copy where the copy operator is absent)
         const CGXStyle* s = nullptr;
         if (map.LookupStyle(map.m_wStyleStandard, s)) {
           CGXStyle changed(*s);
           changed.SetTextColor(RGB(200, 0, 0));
           UINT res = 0;
           const CString name = map.GetStyleName(map.m_wStyleStandard, res);
           map.SetStyle(map.m_wStyleStandard, changed, name, res, TRUE);
         }
         return g->ChangeStylesMap(map);
       },
       [&](CGXGridCore* g) { return std::to_string(standardColour(g)); }},
      {"properties",
       [&](CGXGridCore* g) {
         CGXProperties props(*g->GetParam()->GetProperties());
         props.m_bDisplayHorzLines = !props.m_bDisplayHorzLines;
         return g->ChangeProperties(props);
       },
       [&](CGXGridCore* g) { return std::to_string(hasLines(g)); }},
      {"base style",
       [](CGXGridCore* g) {
         CGXStylesMap* sm = g->GetParam()->GetStylesMap();
         return g->ChangeBaseStyle(sm->m_wStyleStandard, CGXStyle().SetTextColor(RGB(0, 0, 200)));
       },
       [&](CGXGridCore* g) { return std::to_string(standardColour(g)); }},
  };
  for (const auto& c : cases) {
    LoggingGridWnd* g = MakeGrid(4, 4);
    const std::string before = c.shown(g);
    if (std::string(c.name) != "base style") {
      // tables and properties are copied through the copy operator: without
      // it nothing changes and nothing is recorded
      GXGetDataImps().pParamCopyImp = nullptr;
      EXPECT_FALSE(c.change(g)) << c.name;
      EXPECT_EQ(UndoCount(g), 0) << c.name;
      EnableGridParamCopyOperator();
    }
    ASSERT_TRUE(c.change(g)) << c.name;
    const std::string after = c.shown(g);
    EXPECT_NE(after, before) << c.name;
    EXPECT_EQ(UndoCount(g), 1) << c.name;
    ASSERT_TRUE(g->Undo()) << c.name;
    EXPECT_EQ(c.shown(g), before) << c.name;
    ASSERT_TRUE(g->Redo()) << c.name;
    EXPECT_EQ(c.shown(g), after) << c.name;
    ASSERT_TRUE(g->Undo()) << c.name;

    g->GetParam()->m_bHonorReadOnly = TRUE;
    g->SetReadOnly(TRUE);
    EXPECT_FALSE(c.change(g)) << c.name;
    EXPECT_EQ(c.shown(g), before) << c.name;
    g->SetReadOnly(FALSE);
  }
}

TEST_F(UndoTest, TheListKeepsTheLimitPlusOne) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  for (int i = 0; i < 600; ++i) {
    CString s;
    s.Format("%d", i);
    g->SetValueRange(CGXCellRange(1 + i % 10, 1), s, 0, 0);
  }
  EXPECT_EQ(UndoCount(g), 513);
}

TEST_F(UndoTest, TransactionsMakeOneStepAndRollbackRestores) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  std::string start = Snapshot(g);
  g->BeginTrans("edit");
  g->BeginTrans("inner");
  g->SetValueRange(CGXCellRange(1, 1), "x");
  g->SetColWidth(2, 2, 80);
  g->CommitTrans();
  g->SetCoveredCellsRowCol(3, 3, 4, 4);
  g->CommitTrans();
  EXPECT_EQ(UndoCount(g), 1);
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(Snapshot(g), start);
  ASSERT_TRUE(g->Redo());
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "x");
  EXPECT_EQ(g->GetColWidth(2), 80);
  // an empty transaction leaves nothing; a rolled back one restores the grid
  INT_PTR n = UndoCount(g);
  g->BeginTrans("nothing");
  g->CommitTrans();
  EXPECT_EQ(UndoCount(g), n);
  std::string before = Snapshot(g);
  g->BeginTrans("rolled back");
  g->SetValueRange(CGXCellRange(2, 1, 4, 3), "y");
  g->SetRowHeight(3, 5, 40);
  g->Rollback();
  EXPECT_EQ(Snapshot(g), before);
  EXPECT_EQ(UndoCount(g), n);
}

TEST_F(UndoTest, UndoOffRecordsNothingAndAbsentFactoryCannotUndo) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  g->GetParam()->m_bUndoEnabled = FALSE;
  g->BeginTrans("t");
  g->SetValueRange(CGXCellRange(1, 1), "x");
  g->CommitTrans();
  EXPECT_EQ(UndoCount(g), 0);
  EXPECT_EQ(g->GetParam()->m_nTransactionDepth, 0);
  g->GetParam()->m_bUndoEnabled = TRUE;
  g->m_pCommandFactory = nullptr;
  g->SetValueRange(CGXCellRange(1, 1), "y");
  EXPECT_EQ(UndoCount(g), 0);
  EXPECT_FALSE(g->Undo());
  EXPECT_FALSE(g->OnUpdateEditUndo(nullptr));
}

// A block of cells too tall or wide to keep its undo information is
// changed only when the user agrees to go on without it; so are removed
// rows, asked once.
TEST_F(UndoTest, ATooLargeBlockAsksBeforeItChangesWithoutUndo) {
  LoggingGridWnd* g = MakeGrid(0x8001, 2);
  const CGXCellRange tall(1, 1, 0x8000, 1);
  quilex::dialogs::MessageBoxAnswerer user({IDCANCEL, IDOK});
  EXPECT_FALSE(g->SetValueRange(tall, "x", 0, GX_INVALIDATE));
  EXPECT_EQ(user.Count(), 1u);
  EXPECT_EQ(user.Last().call.type & 0xF, UINT(MB_OKCANCEL));
  EXPECT_EQ(g->GetValueRowCol(0x8000, 1), "");
  EXPECT_TRUE(g->SetValueRange(tall, "x", 0, GX_INVALIDATE));
  EXPECT_EQ(g->GetValueRowCol(0x8000, 1), "x");
  EXPECT_EQ(UndoCount(g), 0);
  // one row less keeps it, and asks nothing
  EXPECT_TRUE(g->SetValueRange(CGXCellRange(1, 2, 0x7FFF, 2), "y", 0, GX_INVALIDATE));
  EXPECT_EQ(user.Count(), 2u);
  EXPECT_EQ(UndoCount(g), 1);
  user.Queue(IDOK);
  EXPECT_TRUE(g->RemoveRows(1, 0x8000));
  EXPECT_EQ(user.Count(), 3u) << "one question";
  EXPECT_EQ(g->GetRowCount(), 1u);
}

// A formula sheet of two rows: row 1 holds 2, =A1*10 and 3; row 2 reads
// them.  The state is each of these cells' expression and value.
CGXFormulaSheet* MakeSheet(CGXGridCore* g) {
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(4, 0);
  g->SetColCount(3, 0);
  const char* start[] = {"2", "=A1*10", "3", "=A1+B1+C1", "=B1*2"};
  for (int i = 0; i < 5; ++i) sheet->SetExpressionRowCol(1 + i / 3, 1 + i % 3, start[i]);
  sheet->Recalc(FALSE);
  return sheet;
}
std::string SheetState(CGXFormulaSheet* sheet) {
  std::string s;
  for (int i = 0; i < 5; ++i) {
    CString expr, value;
    sheet->GetExpressionRowCol(1 + i / 3, 1 + i % 3, expr);
    sheet->GetValueRowCol(1 + i / 3, 1 + i % 3, value);
    s += std::string(i ? (i == 3 ? " | " : " ") : "") + (const char*)expr + "=" + (const char*)value;
  }
  return s;
}

// Stores into a formula sheet are undone and redone with their formulas:
// the cells come back as they were and the formulas reading them show the
// results of each state.
TEST_F(UndoTest, StoresIntoAFormulaSheetComeBackWithTheirFormulas) {
  struct Case {
    const char* what;
    CGXCellRange range;
    const char* typed;
    int type;  // 1 an expression as typed, 0 a number value
    const char* after;
  };
  // row 1 is stored into, row 2 reads it
  const char* before = "2=2 =A1*10=20 3=3 | =A1+B1+C1=25 =B1*2=40";
  const Case cases[] = {
      {"a number over a formula", CGXCellRange(1, 2), "5", 1, "2=2 5=5 3=3 | =A1+B1+C1=10 =B1*2=10"},
      {"a number value over a formula", CGXCellRange(1, 2), "5", 0, "2=2 5=5 3=3 | =A1+B1+C1=10 =B1*2=10"},
      {"a formula over a number", CGXCellRange(1, 1), "=C1*2", 1, "=C1*2=6 =A1*10=60 3=3 | =A1+B1+C1=69 =B1*2=120"},
      {"a range over mixed cells", CGXCellRange(1, 1, 1, 3), "1", 1, "1=1 1=1 1=1 | =A1+B1+C1=3 =B1*2=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoggingGridWnd* g = MakeGrid(4, 3);
    CGXFormulaSheet* sheet = MakeSheet(g);
    auto state = [&] { return SheetState(sheet); };
    ASSERT_EQ(state(), before);
    CGXStyle typed;
    typed.SetValue(c.typed);
    if (c.type == 0) typed.SetValueType(CGXStyle::valueNumber);
    ASSERT_TRUE(g->SetStyleRange(c.range, &typed, 0, c.type));
    g->Recalc(FALSE);
    EXPECT_EQ(state(), c.after);
    ASSERT_TRUE(g->Undo());
    EXPECT_EQ(state(), before);
    ASSERT_TRUE(g->Redo());
    EXPECT_EQ(state(), c.after);
    ASSERT_TRUE(g->Undo());
    EXPECT_EQ(state(), before);
  }
}

// Pastes and copies over a formula are undone to the formula, and cells
// copied with clipboard flag 0x800 carry their formulas into the paste.
TEST_F(UndoTest, PastesAndCopiesOverFormulasComeBackWithTheirFormulas) {
  const char* before = "2=2 =A1*10=20 3=3 | =A1+B1+C1=25 =B1*2=40";
  // copies A1 (C1 for the direct copy) onto B1
  auto pasteStyles = [](CGXGridCore* g, const CGXCellRange& from, const CGXCellRange& to) {
    CGXRangeList list;
    list.AddRange(from);
    CMemFile mem;
    {
      CArchive ar(&mem, CArchive::store);
      if (!g->CopyCellsToArchive(ar, list)) return FALSE;
    }
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load);
    return g->PasteCellsFromArchive(ar, to);
  };
  struct Case {
    const char* what;
    std::function<BOOL(CGXGridCore*)> change;
    const char* after;
  };
  const Case cases[] = {
      {"styles pasted", [&](CGXGridCore* g) { return pasteStyles(g, CGXCellRange(1, 1), CGXCellRange(1, 2)); },
       "2=2 2=2 3=3 | =A1+B1+C1=7 =B1*2=4"},
      {"text pasted",
       [](CGXGridCore* g) { return g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>("9"), 1, CGXCellRange(1, 2)); },
       "2=2 9=9 3=3 | =A1+B1+C1=14 =B1*2=18"},
      {"copied directly", [](CGXGridCore* g) { return g->CopyCellsDirect(CGXCellRange(1, 3), 1, 2); },
       "2=2 3=3 3=3 | =A1+B1+C1=8 =B1*2=6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoggingGridWnd* g = MakeGrid(4, 3);
    CGXFormulaSheet* sheet = MakeSheet(g);
    ASSERT_EQ(SheetState(sheet), before);
    ASSERT_TRUE(c.change(g));
    g->Recalc(FALSE);
    EXPECT_EQ(SheetState(sheet), c.after);
    ASSERT_TRUE(g->Undo());
    g->Recalc(FALSE);
    EXPECT_EQ(SheetState(sheet), before);
  }
  // B1's formula copied into C2, with and without the flag
  for (UINT flags : {0x38u, 0x838u}) {
    SCOPED_TRACE(flags);
    LoggingGridWnd* g = MakeGrid(4, 3);
    CGXFormulaSheet* sheet = MakeSheet(g);
    g->m_nClipboardFlags = flags;
    ASSERT_TRUE(pasteStyles(g, CGXCellRange(1, 2), CGXCellRange(2, 3)));
    g->Recalc(FALSE);
    CString expr, value;
    sheet->GetExpressionRowCol(2, 3, expr);
    sheet->GetValueRowCol(2, 3, value);
    EXPECT_STREQ(expr, flags & 0x800 ? "=A1*10" : "20");
    EXPECT_STREQ(value, "20");
    EXPECT_EQ(SheetState(sheet), "2=2 =A1*10=20 3=3 | =A1+B1+C1=25 =B1*2=40");
  }
}

TEST_F(UndoTest, UndoWhileEditingOnlyDropsTheEdit) {
  LoggingGridWnd* g = MakeGrid(10, 5);
  g->SetValueRange(CGXCellRange(1, 1), "kept");
  g->SetCurrentCell(1, 1);
  CGXControl* c = g->GetCurrentCellControl();
  ASSERT_NE(c, nullptr);
  c->SetCurrentText("typed");
  ASSERT_TRUE(c->IsActive());
  EXPECT_TRUE(g->OnUpdateEditUndo(nullptr));
  ASSERT_TRUE(g->Undo());
  EXPECT_FALSE(c->IsActive());
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "kept");
  EXPECT_EQ(UndoCount(g), 1) << "the list is untouched";
}

TEST_F(UndoTest, RandomEditsUndoneRestoreTheStart) {
  LoggingGridWnd* g = MakeGrid(12, 8);
  g->SetValueRange(CGXCellRange(1, 1, 12, 8), "seed", 0, 0);
  auto forget = [g] {
    g->GetParam()->EmptyRedoList();
    while (!g->GetParam()->m_UndoList.IsEmpty()) delete static_cast<CObject*>(g->GetParam()->m_UndoList.RemoveHead());
  };
  forget();  // the seed is the start
  std::mt19937 rng(20261212);
  for (int round = 0; round < 30; ++round) {
    std::string start = Snapshot(g);
    int steps = 1 + rng() % 25;
    for (int i = 0; i < steps; ++i) {
      DWORD r = 1 + rng() % 8, c = 1 + rng() % 5, r2 = r + rng() % 3, c2 = c + rng() % 3;
      CString v;
      v.Format("v%u", (unsigned)(rng() % 100));
      DWORD rows = g->GetRowCount(), cols = g->GetColCount();
      switch (rng() % 23) {
        case 0: g->SetValueRange(CGXCellRange(r, c, r2, c2), v); break;
        case 1: g->SetStyleRange(CGXCellRange(r, c), CGXStyle().SetInteriorColor(RGB(rng() % 255, 0, 0))); break;
        case 2: g->SetStyleRange(CGXCellRange().SetRows(r, r2), CGXStyle().SetValue(v)); break;
        case 3: g->SetStyleRange(CGXCellRange().SetCols(c, c2), CGXStyle().SetTextColor(RGB(0, 0, 200))); break;
        case 4: g->SetRowHeight(r, r2, 10 + rng() % 40); break;
        case 5: g->SetColWidth(c, c2, 20 + rng() % 90); break;
        case 6: g->SetCoveredCellsRowCol(r, c, r2, c2); break;
        case 7: g->SetStyleRange(CGXCellRange(r, c, r2, c2), nullptr, 0, 0, nullptr, GX_UPDATENOW, 0); break;
        case 8:
          g->BeginTrans("t");
          g->SetValueRange(CGXCellRange(r, c), v);
          g->SetDefaultRowHeight(15 + rng() % 10);
          g->CommitTrans();
          break;
        case 9: g->MoveRows(r, std::min(r2, rows), 1 + rng() % (rows - (std::min(r2, rows) - r))); break;
        case 10: g->MoveCols(c, std::min(c2, cols), 1 + rng() % (cols - (std::min(c2, cols) - c))); break;
        case 11:
          if (rows < 16) g->InsertRows(r, 1 + rng() % 2);
          break;
        case 12:
          if (rows > 8) g->RemoveRows(r, std::min<DWORD>(r + rng() % 2, rows));
          break;
        case 13:
          if (cols < 12) g->InsertCols(c, 1 + rng() % 2);
          else if (cols > 5) g->RemoveCols(c, c);
          break;
        case 14: g->HideRows(r, r, rng() % 2); break;
        case 15: g->CopyCellsDirect(CGXCellRange(r, c, r2, c2), 1 + rng() % 10, 1 + rng() % 6); break;
        case 16: g->MoveCellsDirect(CGXCellRange(r, c, r2, c2), 1 + rng() % 10, 1 + rng() % 6); break;
        case 17: {
          CGXSortInfoArray keys;
          keys.SetSize(1);
          keys[0].nRC = c;
          keys[0].sortType = rng() % 2 ? CGXSortInfo::autodetect : CGXSortInfo::alphanumeric;
          keys[0].bDescending = rng() % 2;
          g->SortRows(CGXCellRange().SetRows(r, std::min(r2 + 3, rows)), keys);
          break;
        }
        case 18: {
          const char text[] = "p\tq\r\nr\ts\r\n";
          g->PasteTextFromBuffer(reinterpret_cast<const BYTE*>(text), sizeof text - 1, CGXCellRange(r, c));
          break;
        }
        case 19: g->ClearCellsRange(CGXCellRange(r, c, r2, c2), rng() % 2); break;
        case 20: g->CutRange(CGXCellRange(r, c, r2, c2), rng() % 2); break;
        case 21: g->HideCols(c, c2, rng() % 2); break;
        case 22: {
          CGXSortInfoArray keys;
          keys.SetSize(1);
          keys[0].nRC = r;
          g->SortCols(CGXCellRange().SetCols(c, std::min(c2 + 2, cols)), keys);
          break;
        }
      }
    }
    std::string after = Snapshot(g);
    while (g->Undo()) {}
    ASSERT_EQ(Snapshot(g), start) << "round " << round;
    while (g->Redo()) {}
    ASSERT_EQ(Snapshot(g), after) << "round " << round << " redo";
    forget();
  }
}

// The Undo and Redo items keep their own text (mnemonic, accelerator) with
// the description put in for %1, as often as they are updated.
TEST_F(UndoTest, MenuItemsKeepTheirOwnText) {
  constexpr UINT kUndo = 0xE12B;  // the Edit menu's Undo, Redo after it
  LoggingGridWnd* g = MakeGrid(5, 3);
  g->GetParam()->EmptyUndoList();
  g->BeginTrans("Fill Down");
  g->SetValueRange(CGXCellRange(1, 1), "x");
  g->CommitTrans();
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, kUndo, "&Undo %1\tCtrl+Z");
  menu.AppendMenu(MF_STRING, kUndo + 1, "&Redo %1\tCtrl+Y");
  auto update = [&](UINT index) {
    CCmdUI ui;
    ui.m_nID = kUndo + index;
    ui.m_nIndex = index;
    ui.m_nIndexMax = 2;
    ui.m_pMenu = &menu;
    BOOL on = index == 0 ? g->OnUpdateEditUndo(&ui) : g->OnUpdateEditRedo(&ui);
    CString text;
    menu.GetMenuString(index, text, MF_BYPOSITION);
    return std::string(on ? "on " : "off ") + (const char*)text;
  };
  EXPECT_EQ(update(0), "on &Undo Fill Down\tCtrl+Z");
  EXPECT_EQ(update(0), "on &Undo Fill Down\tCtrl+Z") << "the item's first text stays the template";
  ASSERT_TRUE(g->Undo());
  EXPECT_EQ(update(1), "on &Redo Fill Down\tCtrl+Y");
  EXPECT_EQ(update(0), "off &Undo \tCtrl+Z");
}

// Inserting and removing rows and columns are undo steps named by what
// they did.
TEST_F(UndoTest, RowAndColumnStepsAreNamedByWhatTheyDid) {
  LoggingGridWnd* g = MakeGrid(6, 4);
  auto head = [&] {
    return std::string(static_cast<CGXCommand*>(g->GetParam()->m_UndoList.GetHead())->GetDescription());
  };
  ASSERT_TRUE(g->InsertRows(2, 1));
  EXPECT_EQ(head(), "Insert Rows");
  ASSERT_TRUE(g->InsertCols(2, 1));
  EXPECT_EQ(head(), "Insert Columns");
  ASSERT_TRUE(g->RemoveRows(2, 2));
  EXPECT_EQ(head(), "Remove Rows");
  ASSERT_TRUE(g->RemoveCols(2, 2));
  EXPECT_EQ(head(), "Remove Columns");
}

// The range-name commands answer their descriptions and carry out the
// grid's range-name operations (which a grid without range names refuses).
TEST_F(UndoTest, RangeNameCommands) {
  LoggingGridWnd* g = MakeGrid(5, 3);
  CGXAbstractCommandFactory* f = g->m_pCommandFactory;
  std::unique_ptr<CGXCommand> set(f->CreateSetRangeNameCmd("Units", TRUE, CGXCellRange(1, 1, 2, 2)));
  std::unique_ptr<CGXCommand> del(f->CreateDeleteRangeNameCmd("Units", CGXCellRange(1, 1, 2, 2), new CGXStyle));
  ASSERT_TRUE(set && del);
  EXPECT_FALSE(set->GetDescription().IsEmpty());
  EXPECT_FALSE(del->GetDescription().IsEmpty());
  const CGXCellRange units(1, 1, 2, 2);
  EXPECT_EQ(!!set->Execute(g, 2), !!g->SetRangeName("Units", &units, nullptr, 2, 2));
  EXPECT_EQ(!!del->Execute(g, 2), !!g->SetRangeName("Units", &units, nullptr, 2, 2));
}

// The factory's commands for data moved by a sort, made as the move records
// them (the order that puts the data back and the move's command type):
// carried out as an undo, they put the rows or columns back and their own
// inverse lands on the redo list.
TEST_F(UndoTest, MovedDataCommandsPutTheRowsAndColumnsBack) {
  LoggingGridWnd* g = MakeGrid(3, 3);
  for (DWORD r = 1; r <= 3; ++r)
    for (DWORD c = 1; c <= 3; ++c) g->SetValueRange(CGXCellRange(r, c), CString(char('a' + 3 * (r - 1) + c - 1)));
  g->GetParam()->EmptyUndoList();
  const std::string start = Snapshot(g);
  CGXAbstractCommandFactory* f = g->m_pCommandFactory;
  CDWordArray order, inverse;
  for (DWORD i : {2, 0, 1}) order.Add(i);
  inverse.SetSize(3);
  for (INT_PTR i = 0; i < 3; ++i) inverse[INT_PTR(order[i])] = DWORD(i);
  const struct {
    BOOL bRows;
    int nType;
  } cases[] = {{TRUE, 0}, {TRUE, 3}, {FALSE, 0}, {FALSE, 3}};
  for (const auto& c : cases) {
    const CGXCellRange range = c.bRows ? CGXCellRange().SetRows(1, 3) : CGXCellRange().SetCols(1, 3);
    ASSERT_TRUE(c.bRows ? g->MoveDataRows(range, order, GX_INVALIDATE, 1)
                        : g->MoveDataCols(range, order, GX_INVALIDATE, 1));
    ASSERT_NE(Snapshot(g), start);
    std::unique_ptr<CGXCommand> cmd(c.bRows ? f->CreateMoveDataRowsCmd(range, inverse, c.nType)
                                            : f->CreateMoveDataColsCmd(range, inverse, c.nType));
    ASSERT_TRUE(cmd);
    EXPECT_FALSE(cmd->GetDescription().IsEmpty());
    g->GetParam()->EmptyRedoList();
    EXPECT_TRUE(cmd->Execute(g, 2));
    EXPECT_EQ(Snapshot(g), start) << c.bRows << c.nType;
    EXPECT_EQ(RedoCount(g), 1) << "the move again, for a redo";
    EXPECT_EQ(UndoCount(g), 0);
  }
}

// The formula engine's undo information goes through the grid's factory:
// the recording mode switched (the previous mode answered), the collected
// information taken, given back and thrown away; a grid on plain data, or
// one without a factory, answers 0.
TEST_F(UndoTest, EngineUndoInformationThroughTheFactory) {
  LoggingGridWnd* g = MakeGrid(5, 3);
  CGXAbstractCommandFactory* f = g->m_pCommandFactory;
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->SetEngineUndoMode(g, TRUE)) << "plain data keeps no engine information";
  EXPECT_EQ(f->TakeEngineUndoInfo(g), nullptr);
  auto* sheet = new CGXFormulaSheet;
  g->GetParam()->SetData(sheet, TRUE);
  g->SetRowCount(5, 0);
  g->SetColCount(3, 0);
  EXPECT_FALSE(f->SetEngineUndoMode(g, TRUE));
  EXPECT_TRUE(f->SetEngineUndoMode(g, FALSE)) << "the previous mode";
  EXPECT_FALSE(g->SetEngineUndoMode(TRUE)) << "the core asks its factory";
  EXPECT_TRUE(g->SetEngineUndoMode(FALSE));
  // a change recorded with the engine's cells it replaced, taken and given
  // back through the factory
  sheet->SetExpressionRowCol(1, 1, "=2*3");
  f->SetEngineUndoMode(g, TRUE);
  CGXStyle seven;
  seven.SetValue("7");
  ASSERT_TRUE(sheet->StoreStyleRowCol(1, 1, &seven, 0, 0));
  f->SetEngineUndoMode(g, FALSE);
  CObject* info = f->TakeEngineUndoInfo(g);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(f->TakeEngineUndoInfo(g), nullptr) << "taken away";
  EXPECT_TRUE(f->ApplyEngineUndoInfo(g, info, FALSE, FALSE));
  delete info;
  CString expr;
  sheet->GetExpressionRowCol(1, 1, expr);
  EXPECT_STREQ(expr, "=2*3") << "the engine's cell put back";
  EXPECT_FALSE(f->ApplyEngineUndoInfo(g, nullptr, TRUE, FALSE));
  f->SetEngineUndoMode(g, TRUE);
  ASSERT_TRUE(sheet->StoreStyleRowCol(1, 1, &seven, 0, 0));
  f->SetEngineUndoMode(g, FALSE);
  f->DiscardEngineUndoInfo(g);
  EXPECT_EQ(f->TakeEngineUndoInfo(g), nullptr) << "thrown away";
  g->m_pCommandFactory = nullptr;
  EXPECT_FALSE(g->SetEngineUndoMode(TRUE)) << "no factory: nothing";
  g->m_pCommandFactory = f;
}

}  // namespace
