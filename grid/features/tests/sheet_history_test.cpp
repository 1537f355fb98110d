// A sheet keeps every cell through moves, removals, insertions, cut and
// paste, fills and sorts, and their undo and redo: plain data and formula
// sheets alike, formulas reading what they read before.
#include "fixture.h"

#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxctrl.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/richtext_cell.h>
#include <grid/gxfindstate.h>
#include <grid/gxformulasheet.h>
#include <platform/cnumber.h>
#include <platform/locale.h>
#include <platform/testing/languages.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class SheetHistoryTest : public FeatureTest {
 protected:
  // A grid of rows x cols cells on a formula sheet (or plain data).
  LoggingGridWnd* MakeSheet(DWORD rows, DWORD cols, bool formulas) {
    LoggingGridWnd* g = MakeGrid(rows, cols);
    if (formulas) {
      g->GetParam()->SetData(new CGXFormulaSheet, TRUE);
      g->SetRowCount(rows, 0);
      g->SetColCount(cols, 0);
    }
    g->GetParam()->EmptyUndoList();
    return g;
  }
  static CGXFormulaSheet* Sheet(CGXGridCore* g) { return dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData()); }
};

std::string Letter(DWORD col) { return std::string(1, char('A' + col - 1)); }

// The cells' texts, by rows: the expression of a formula sheet's cell
// (a formula, 'text, a number) and its computed value.
std::string Cells(CGXGridCore* g, DWORD rows, DWORD cols) {
  CGXFormulaSheet* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData());
  std::string s;
  for (DWORD r = 1; r <= rows; ++r) {
    for (DWORD c = 1; c <= cols; ++c) {
      CString e;
      if (sheet) sheet->GetExpressionRowCol(r, c, e);
      s += std::string(c > 1 ? "," : "") + (const char*)e + "=" + (const char*)g->GetComputedValueRowCol(r, c);
    }
    s += ";";
  }
  return s;
}

// Overlapping and distant moves of a block of rows (columns), each undone
// and redone: every row keeps its cells and every formula reads the row it
// read before.  Exhaustive over a band of six rows (columns).
TEST_F(SheetHistoryTest, MovedRowsAndColumnsKeepEveryCellThroughUndoAndRedo) {
  const DWORD n = 6;
  for (bool formulas : {false, true})
    for (bool rows : {true, false}) {
      LoggingGridWnd* g = MakeSheet(n, n, formulas);
      // line i (a row, or a column) holds "L<i>" first and a formula
      // reading the mirrored line's first cell second
      auto at = [&](DWORD line, DWORD pos) { return rows ? CGXCellRange(line, pos) : CGXCellRange(pos, line); };
      auto ref = [&](DWORD line) { return rows ? "A" + std::to_string(line) : Letter(line) + "1"; };
      for (DWORD i = 1; i <= n; ++i) {
        CGXFormulaSheet* sheet = Sheet(g);
        const std::string text = "L" + std::to_string(i);
        if (sheet) {
          sheet->SetExpressionRowCol(at(i, 1).top, at(i, 1).left, ("'" + text).c_str());
          sheet->SetExpressionRowCol(at(i, 2).top, at(i, 2).left, ("=" + ref(n + 1 - i) + "&\"!\"").c_str());
        } else {
          g->SetValueRange(at(i, 1), text.c_str());
        }
      }
      g->GetParam()->EmptyUndoList();
      g->Recalc(TRUE);
      const std::string original = Cells(g, n, n);
      for (DWORD from = 1; from <= n; ++from)
        for (DWORD to = from; to <= n && to < from + 3; ++to)
          for (DWORD dest = 1; dest + (to - from) <= n; ++dest) {
            if (dest == from) continue;
            const DWORD size = to - from + 1;
            // where line x goes
            auto moved = [&](DWORD x) -> DWORD {
              DWORD lo = std::min(from, dest), hi = std::max(to, dest + size - 1);
              if (x < lo || x > hi) return x;
              if (x >= from && x <= to) return x + dest - from;
              return x < from ? x + size : x - size;
            };
            // the expected cells, "expression=value", line by line
            std::vector<std::vector<std::string>> want(n + 1, std::vector<std::string>(n + 1, "="));
            for (DWORD i = 1; i <= n; ++i) {
              const std::string text = "L" + std::to_string(i), mirrored = "L" + std::to_string(n + 1 - i);
              want[moved(i)][1] = (formulas ? "'" + text : std::string()) + "=" + text;
              if (formulas) want[moved(i)][2] = "=" + ref(moved(n + 1 - i)) + "&\"!\"=" + mirrored + "!";
            }
            std::string expected;
            for (DWORD a = 1; a <= n; ++a) {
              for (DWORD b = 1; b <= n; ++b) {
                const std::string& w = rows ? want[a][b] : want[b][a];
                expected += std::string(b > 1 ? "," : "") + w;
              }
              expected += ";";
            }
            const std::string what = std::string(formulas ? "sheet " : "data ") + (rows ? "rows " : "cols ") +
                                     std::to_string(from) + "-" + std::to_string(to) + " to " + std::to_string(dest);
            ASSERT_TRUE(rows ? g->MoveRows(from, to, dest) : g->MoveCols(from, to, dest)) << what;
            EXPECT_EQ(Cells(g, n, n), expected) << what;
            ASSERT_TRUE(g->Undo()) << what;
            EXPECT_EQ(Cells(g, n, n), original) << what << ", undone";
            ASSERT_TRUE(g->Redo()) << what;
            EXPECT_EQ(Cells(g, n, n), expected) << what << ", redone";
            ASSERT_TRUE(g->Undo()) << what;
            ASSERT_EQ(Cells(g, n, n), original) << what << ", undone again";
          }
      TearDown();
      SetUp();
    }
}

// Cut and paste of a cell that a formula's destination reads: undo and
// redo leave every formula as it was at that point.
TEST_F(SheetHistoryTest, RedoOfACellMoveLeavesTheFormulasAsTheyWere) {
  LoggingGridWnd* g = MakeSheet(10, 4, true);
  CGXFormulaSheet* sheet = Sheet(g);
  sheet->SetExpressionRowCol(1, 1, "7");
  sheet->SetExpressionRowCol(1, 3, "=A1*2");
  sheet->SetExpressionRowCol(8, 1, "100");
  sheet->SetExpressionRowCol(8, 3, "=A8*2");
  g->GetParam()->EmptyUndoList();
  g->RefreshViews(TRUE);
  const std::string before = Cells(g, 10, 4);
  ASSERT_TRUE(g->MoveCellsDirect(CGXCellRange(1, 1), 8, 1));
  const std::string after = Cells(g, 10, 4);
  CString e;
  sheet->GetExpressionRowCol(8, 3, e);
  EXPECT_EQ(e, "=A8*2");
  EXPECT_STREQ(g->GetComputedValueRowCol(8, 3), "14");
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(g->Undo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 10, 4), before) << round;
    ASSERT_TRUE(g->Redo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 10, 4), after) << round;
  }
}

// A copy or move of cells whose destination passes the last row or column
// is refused whole, on plain data and formula sheets alike, by each road
// (the grid's own calls, and a cut or copy of the direct channel pasted):
// nothing changes, no undo step is recorded, and no cell waits beyond the
// counts to show up when the grid grows.
TEST_F(SheetHistoryTest, ACopyOrMovePastTheLastRowOrColumnIsRefusedWhole) {
  enum Road { kMove, kCopy, kCutPaste, kCopyPaste };
  const struct {
    CGXCellRange block;
    DWORD row, col;
  } blocks[] = {
      {CGXCellRange(3, 2, 6, 3), 6, 3},  // two rows past the last
      {CGXCellRange(2, 2, 3, 4), 1, 4},  // two columns past the last
      {CGXCellRange(6, 4, 8, 5), 8, 5},  // past both
  };
  for (bool formulas : {false, true})
    for (const auto& b : blocks)
      for (Road road : {kMove, kCopy, kCutPaste, kCopyPaste}) {
        SCOPED_TRACE(std::string(formulas ? "sheet" : "data") + " road " + std::to_string(road) + " to row " +
                     std::to_string(b.row) + " col " + std::to_string(b.col));
        LoggingGridWnd* g = MakeSheet(8, 5, formulas);
        FillLetters(g, 8, 5);
        if (formulas) Sheet(g)->SetExpressionRowCol(4, 2, "=A1&\"!\"");
        CGXGridParam* p = g->GetParam();
        p->EmptyUndoList();
        g->RefreshViews(TRUE);
        const std::string before = Cells(g, 8, 5);
        BOOL ok = TRUE;
        if (road == kMove) ok = g->MoveCellsDirect(b.block, b.row, b.col);
        if (road == kCopy) ok = g->CopyCellsDirect(b.block, b.row, b.col);
        if (road == kCutPaste || road == kCopyPaste) {
          p->m_bDirectCut = p->m_bDirectCopy = TRUE;
          g->SetSelection(nullptr);
          g->SelectRange(b.block);
          ASSERT_TRUE(road == kCutPaste ? g->Cut() : g->Copy());
          g->SetSelection(nullptr);
          ASSERT_TRUE(g->SetCurrentCell(b.row, b.col));
          ok = g->Paste();
        }
        g->RefreshViews(TRUE);
        EXPECT_FALSE(ok);
        EXPECT_EQ(Cells(g, 8, 5), before);
        EXPECT_EQ(p->m_UndoList.GetCount(), 0);
        EXPECT_FALSE(g->Undo());
        EXPECT_EQ(Cells(g, 8, 5), before);
        g->SetRowCount(10);
        g->SetColCount(7);
        std::string beyond;
        for (DWORD r = 1; r <= 10; ++r)
          for (DWORD c = r > 8 ? 1 : 6; c <= 7; ++c) beyond += (const char*)g->GetValueRowCol(r, c);
        EXPECT_EQ(beyond, "") << "nothing waited beyond the counts";
        TearDown();
        SetUp();
      }
}

// A direct copy or move of a block that takes in the header row or column,
// or lands on it, is done whole on plain data (which holds header cells
// too), undone and redone exactly; a formula sheet holds no header cells
// and refuses it whole: nothing changes and nothing is recorded.
TEST_F(SheetHistoryTest, ACopyOrMoveTouchingTheHeadersIsDoneWholeOrRefused) {
  const struct {
    CGXCellRange block;
    DWORD row, col;
  } blocks[] = {
      {CGXCellRange(0, 1, 1, 1), 4, 2},  // from the header row
      {CGXCellRange(2, 0, 2, 1), 4, 2},  // from the header column
      {CGXCellRange(2, 1, 3, 1), 0, 2},  // to the header row
      {CGXCellRange(2, 2, 3, 2), 4, 0},  // to the header column
  };
  for (bool formulas : {false, true})
    for (bool move : {true, false})
      for (const auto& b : blocks) {
        SCOPED_TRACE(std::string(formulas ? "sheet " : "data ") + (move ? "move " : "copy ") +
                     std::to_string(b.block.top) + "," + std::to_string(b.block.left) + " to " + std::to_string(b.row) +
                     "," + std::to_string(b.col));
        LoggingGridWnd* g = MakeSheet(6, 3, formulas);
        FillLetters(g, 6, 3);
        g->GetParam()->EmptyUndoList();
        g->RefreshViews(TRUE);
        const std::string start = Cells(g, 6, 3);
        const BOOL done = move ? g->MoveCellsDirect(b.block, b.row, b.col) : g->CopyCellsDirect(b.block, b.row, b.col);
        g->RefreshViews(TRUE);
        const std::string after = Cells(g, 6, 3);
        EXPECT_EQ(bool(done), !formulas);
        if (!done) {
          EXPECT_EQ(after, start);
          EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), 0);
        } else {
          ASSERT_TRUE(g->Undo());
          g->RefreshViews(TRUE);
          EXPECT_EQ(Cells(g, 6, 3), start) << "undone";
          ASSERT_TRUE(g->Redo());
          g->RefreshViews(TRUE);
          EXPECT_EQ(Cells(g, 6, 3), after) << "redone";
        }
        TearDown();
        SetUp();
      }
}

// Undoing a removal of rows or columns gives back the formulas that read
// them as they were.
TEST_F(SheetHistoryTest, UndoOfARemovalRestoresTheFormulasReadingIt) {
  for (bool rows : {true, false}) {
    LoggingGridWnd* g = MakeSheet(6, 6, true);
    CGXFormulaSheet* sheet = Sheet(g);
    auto set = [&](DWORD line, DWORD pos, const char* text) {
      rows ? sheet->SetExpressionRowCol(line, pos, text) : sheet->SetExpressionRowCol(pos, line, text);
    };
    set(1, 1, "7");
    set(2, 1, "'t1");
    set(3, 1, rows ? "=A1*2" : "=A1*2");
    g->GetParam()->EmptyUndoList();
    g->RefreshViews(TRUE);
    const std::string before = Cells(g, 6, 6);
    ASSERT_TRUE(rows ? g->RemoveRows(1, 1) : g->RemoveCols(1, 1));
    const std::string after = Cells(g, 6, 6);
    ASSERT_TRUE(g->Undo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 6, 6), before) << rows;
    EXPECT_STREQ(rows ? g->GetComputedValueRowCol(3, 1) : g->GetComputedValueRowCol(1, 3), "14") << rows;
    ASSERT_TRUE(g->Redo());
    g->RefreshViews(TRUE);
    EXPECT_EQ(Cells(g, 6, 6), after) << rows;
    TearDown();
    SetUp();
  }
}

// A progress cell may hold a value outside its limits (a value the cell
// had before it became one, or limits changed after): a new value is kept
// inside the limits, but Undo gives the old value back exactly, whatever
// replaced it (a value set, the cell cleared, a fill), and Redo the new
// one.  Limits of 0 to 100, and none (0 to 0); plain data and formula sheets.
TEST_F(SheetHistoryTest, UndoGivesAProgressCellItsValueBack) {
  enum Road { kSet, kClear, kFill };
  for (bool formulas : {false, true})
    for (bool limits : {true, false})
      for (const char* held : {"150", "41", "-5"})
        for (Road road : {kSet, kClear, kFill}) {
          SCOPED_TRACE(std::string(formulas ? "sheet" : "data") + (limits ? ", 0 to 100" : ", no limits") + ", holds " +
                       held + ", road " + std::to_string(road));
          LoggingGridWnd* g = MakeSheet(4, 2, formulas);
          for (auto [row, value] : {std::pair<DWORD, const char*>{1, "7"}, {2, held}})
            formulas ? Sheet(g)->SetExpressionRowCol(row, 1, value) : g->SetValueRange(CGXCellRange(row, 1), value);
          CGXStyle progress;
          progress.SetControlId(GX_IDS_CTRL_PROGRESS);
          if (limits)
            progress.SetUserAttribute(GX_IDS_UA_PROGRESS_MIN, "0").SetUserAttribute(GX_IDS_UA_PROGRESS_MAX, "100");
          g->SetStyleRange(CGXCellRange(2, 1), &progress);
          g->GetParam()->m_bDragFill = 1;
          g->GetParam()->EmptyUndoList();
          const std::string before = Cells(g, 4, 2);
          ASSERT_STREQ(g->GetComputedValueRowCol(2, 1), held);
          if (road == kSet) ASSERT_TRUE(g->SetValueRange(CGXCellRange(2, 1), "7"));
          if (road == kClear) ASSERT_TRUE(g->ClearCellsRange(CGXCellRange(2, 1)));
          if (road == kFill) g->ExcelLikeFillCells(CGXCellRange(1, 1, 2, 1), CGXCellRange(1, 1));
          g->RefreshViews(TRUE);
          const std::string after = Cells(g, 4, 2);
          ASSERT_NE(after, before);
          for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(g->Undo());
            g->RefreshViews(TRUE);
            EXPECT_EQ(Cells(g, 4, 2), before) << "undone " << round;
            ASSERT_TRUE(g->Redo());
            g->RefreshViews(TRUE);
            EXPECT_EQ(Cells(g, 4, 2), after) << "redone " << round;
          }
          TearDown();
          SetUp();
        }
}

// A change taken back (a transaction rolled back) gives a progress cell its
// value as Undo does, also one outside its limits: 956 in a cell of 0 to
// 100 stays 956 whatever the rolled-back step wrote; plain data and formula
// sheets.
TEST_F(SheetHistoryTest, RollbackGivesAProgressCellItsValueBackAsUndoDoes) {
  for (bool formulas : {false, true})
    for (const char* written : {"50", "abc", "", "-2.238e-270"})
      for (bool rollback : {true, false}) {
        SCOPED_TRACE(std::string(formulas ? "sheet" : "data") + ", " + written + (rollback ? ", rollback" : ", undo"));
        LoggingGridWnd* g = MakeSheet(3, 3, formulas);
        formulas ? Sheet(g)->SetExpressionRowCol(2, 2, "956") : g->SetValueRange(CGXCellRange(2, 2), "956");
        g->SetStyleRange(CGXCellRange(2, 2), &CGXStyle()
                                                  .SetControlId(GX_IDS_CTRL_PROGRESS)
                                                  .SetUserAttribute(GX_IDS_UA_PROGRESS_MIN, "0")
                                                  .SetUserAttribute(GX_IDS_UA_PROGRESS_MAX, "100"));
        g->GetParam()->EmptyUndoList();
        const std::string before = Cells(g, 3, 3);
        ASSERT_STREQ(g->GetComputedValueRowCol(2, 2), "956");
        if (rollback) g->BeginTrans("write");
        g->SetValueRange(CGXCellRange(2, 2), written);
        if (rollback) g->Rollback();
        else ASSERT_TRUE(g->Undo());
        g->RefreshViews(TRUE);
        EXPECT_EQ(Cells(g, 3, 3), before);
        TearDown();
        SetUp();
      }
}

// A number of a formula sheet is given to edit with every digit (17
// significant) in the user's notation, which is how the sheet reads what is
// typed: edited and stored back, and copied as the cell's expression, it is
// the same number in every language (1.234 stays 1.234 where "." groups
// thousands); a digit changed by Replace All in the text the cell shows
// gives the number the user sees, with the digits the sheet does not show
// kept.
TEST_F(SheetHistoryTest, NumbersKeepEveryDigitInTheEditCellAndTheCopy) {
  const struct {
    double value;
    const char *point, *comma;   // the text to edit where the decimal sign is a point, a comma
    const char *find, *replace;  // in the text the cell shows
    double replaced;
  } values[] = {
      {0.12345678901234566, "0.12345678901234566", "0,12345678901234566", "0.1", "0.9", 0.92345678901234566},
      {1.234, "1.234", "1,234", "4", "5", 1.235},
      {1234.5, "1234.5", "1234,5", "5", "7", 1234.7},
      {-2.5e-05, "-2.5e-05", "-2,5e-05", "2.5", "3.5", -3.5e-05},
      // the 9 the sheet does not show would show at a tenth of the size: not kept
      {9007199254740991.0, "9007199254740991", "9007199254740991", "e+15", "e+14", 9.007199254741e+14},
  };
  for (const auto& l : NumberLanguages()) {
    UserLanguageScope language(l.table);
    const DWORD n = DWORD(std::size(values));
    LoggingGridWnd* g = MakeSheet(n, 2, true);
    CGXFormulaSheet* sheet = Sheet(g);
    g->SetFocus();
    for (DWORD r = 1; r <= n; ++r) {
      const auto& v = values[r - 1];
      SCOPED_TRACE(std::string(l.name) + " " + v.point);
      ASSERT_TRUE(sheet->SetNumberRowCol(r, 1, v.value));
      ASSERT_TRUE(g->SetCurrentCell(r, 1));
      quilex::offscreen::Press(VK_F2);
      CString text;
      g->GetCurrentCellControl()->GetCurrentText(text);
      EXPECT_EQ(text, l.comma ? v.comma : v.point);
      // an edit that leaves the text as it was
      quilex::offscreen::Press(VK_END);
      quilex::offscreen::Type("0");
      quilex::offscreen::Press(VK_BACK);
      quilex::offscreen::Press(VK_RETURN);
      CGXStyle copied;
      ASSERT_TRUE(g->GetStyleRowCol(r, 1, copied, 0, g->m_nDefaultStyleType));
      ASSERT_TRUE(g->SetStyleRange(CGXCellRange(r, 2), &copied, 0, g->m_nDefaultStyleType));
      CString edited, copy;
      sheet->GetExpressionRowCol(r, 1, edited);
      sheet->GetExpressionRowCol(r, 2, copy);
      // the text to edit is the user's too: what the sheet reads back
      EXPECT_EQ(edited, l.comma ? v.comma : v.point) << "edited";
      EXPECT_EQ(copy, l.comma ? v.comma : v.point) << "copied";
    }
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(l.name) + " " + v.point);
      g = MakeSheet(1, 1, true);  // the one cell Replace All sees
      sheet = Sheet(g);
      ASSERT_TRUE(sheet->SetNumberRowCol(1, 1, v.value));
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      g->OnReplaceAll(v.find, v.replace, FALSE);
      CString replaced;
      sheet->GetExpressionRowCol(1, 1, replaced);
      EXPECT_EQ(replaced, GXUserNotation(GXNumberText(v.replaced).c_str())) << "replaced";
    }
    TearDown();
    SetUp();
  }
}

// A number as a sheet shows it.
std::string Shown(double value) {
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, "%.14g", value);
  return buf;
}

// Numbers of 17 significant digits on a formula sheet keep every digit
// through the copy and paste and the cut and paste of the clipboard (its
// styles and its text), and through both kinds of fill; the cells still
// show them as the sheet shows numbers.
TEST_F(SheetHistoryTest, CopiesCutsAndFillsKeepEveryDigit) {
  const double values[] = {9007199254740991.0, 0.30000000000000004};
  struct Case {
    const char* what;
    UINT clipboard;  // the clipboard's formats (0: a fill)
    bool cut;
    WORD fill;
  };
  const Case cases[] = {
      {"copy", 0x38, false, 0},    {"cut", 0x38, true, 0},       {"text copy", 0x08, false, 0},
      {"text cut", 0x08, true, 0}, {"fill values", 0, false, 1}, {"fill styles", 0, false, 2},
  };
  for (const Case& k : cases) {
    LoggingGridWnd* g = MakeSheet(4, 3, true);
    CGXFormulaSheet* sheet = Sheet(g);
    CGXGridParam* p = g->GetParam();
    p->m_bDirectCopy = p->m_bDirectCut = FALSE;  // the clipboard's own data
    ASSERT_TRUE(sheet->SetNumberRowCol(1, 1, values[0]));
    ASSERT_TRUE(sheet->SetNumberRowCol(1, 2, values[1]));
    ASSERT_TRUE(sheet->SetFormulaRowCol(1, 3, "=A1*2"));
    const CGXCellRange source(1, 1, 1, 3);
    if (k.clipboard) {
      g->m_nClipboardFlags = k.clipboard;
      g->SelectRange(source);
      ASSERT_TRUE(k.cut ? g->Cut() : g->Copy()) << k.what;
      g->SetSelection(nullptr);
      ASSERT_TRUE(g->SetCurrentCell(3, 1));
      ASSERT_TRUE(g->Paste()) << k.what;
    } else {
      p->m_bDragFill = k.fill;
      g->ExcelLikeFillCells(CGXCellRange(1, 1, 3, 3), source);
    }
    g->RefreshViews(TRUE);
    double a = 0, b = 0, c = 0;
    sheet->GetNumberRowCol(3, 1, &a);
    sheet->GetNumberRowCol(3, 2, &b);
    sheet->GetNumberRowCol(3, 3, &c);
    EXPECT_EQ(a, values[0]) << k.what;
    EXPECT_EQ(b, values[1]) << k.what;
    EXPECT_EQ(c, values[0] * 2) << k.what << ": a formula's result";
    EXPECT_STREQ(g->GetComputedValueRowCol(3, 1), "9.007199254741e+15") << k.what;
    EXPECT_STREQ(g->GetComputedValueRowCol(3, 2), "0.3") << k.what;
    TearDown();
    SetUp();
  }
}

// In a language that writes a decimal comma, numbers copied through the
// clipboard's text and pasted back are numbers again, not texts.
TEST_F(SheetHistoryTest, TextCopiesKeepNumbersInALanguageWithADecimalComma) {
  quilex::LocaleScope german(quilex::GermanTestLocale());
  const double values[] = {2.5, -1234.75, 0.30000000000000004};
  for (bool cut : {false, true}) {
    TearDown();
    SetUp();  // the grid reads the user's separators when it starts
    LoggingGridWnd* g = MakeSheet(4, 3, true);
    CGXFormulaSheet* sheet = Sheet(g);
    g->GetParam()->m_bDirectCopy = g->GetParam()->m_bDirectCut = FALSE;
    for (DWORD c = 1; c <= 3; ++c) ASSERT_TRUE(sheet->SetNumberRowCol(1, c, values[c - 1]));
    g->m_nClipboardFlags = 0x08;  // the text only
    g->SelectRange(CGXCellRange(1, 1, 1, 3));
    ASSERT_TRUE(cut ? g->Cut() : g->Copy());
    g->SetSelection(nullptr);
    ASSERT_TRUE(g->SetCurrentCell(3, 1));
    ASSERT_TRUE(g->Paste());
    for (DWORD c = 1; c <= 3; ++c) {
      SCOPED_TRACE(std::to_string(c) + (cut ? " cut" : " copy"));
      double v = 0;
      sheet->GetNumberRowCol(3, c, &v);  // 0 for a text
      EXPECT_EQ(v, values[c - 1]);
    }
  }
}

// A formula of more than 511 characters keeps its whole text wherever it
// is stored back: typed, entered again from the edit cell, copied as a
// style, and undone and redone over a typed value, a clear and a removal
// of rows.
TEST_F(SheetHistoryTest, LongFormulasKeepTheirWholeText) {
  for (size_t length : {518u, 600u}) {
    // =1000000000000+1000000000000+... of exactly that length: every
    // term counts
    std::string formula = "=1000000000000";
    double sum = 1e12;
    while (formula.size() + 14 <= length) {
      formula += "+1000000000000";
      sum += 1e12;
    }
    if (formula.size() < length) {
      const size_t digits = length - formula.size() - 1;
      formula += "+1" + std::string(digits - 1, '0');
      sum += std::pow(10.0, double(digits - 1));
    }
    ASSERT_EQ(formula.size(), length);
    const std::string shown = Shown(sum);
    LoggingGridWnd* g = MakeSheet(6, 3, true);
    CGXFormulaSheet* sheet = Sheet(g);
    g->SetFocus();
    auto expression = [&](DWORD r, DWORD c) {
      CString e;
      sheet->GetExpressionRowCol(r, c, e);
      return std::string((const char*)e);
    };
    auto holds = [&](DWORD r, const char* what) {
      EXPECT_EQ(expression(r, 1), formula) << length << " " << what;
      EXPECT_EQ((const char*)g->GetComputedValueRowCol(r, 1), shown) << length << " " << what;
    };
    // typed
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    quilex::offscreen::Type(formula);
    quilex::offscreen::Press(VK_RETURN);
    holds(2, "typed");
    // entered again from the edit cell as it shows the formula
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    CGXControl* edit = g->GetCurrentCellControl();
    ASSERT_TRUE(edit);
    edit->SetActive(TRUE);
    edit->SetModify(TRUE);
    quilex::offscreen::Press(VK_RETURN);
    holds(2, "entered again");
    // typed over, undone and redone
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    quilex::offscreen::Type("5");
    quilex::offscreen::Press(VK_RETURN);
    EXPECT_EQ(expression(2, 1), "5");
    ASSERT_TRUE(g->Undo());
    holds(2, "typed over and undone");
    ASSERT_TRUE(g->Redo());
    EXPECT_EQ(expression(2, 1), "5");
    ASSERT_TRUE(g->Undo());
    holds(2, "redone and undone");
    // cleared and undone
    g->ResetCurrentCell();
    ASSERT_TRUE(g->ClearCellsRange(CGXCellRange(2, 1), TRUE));
    EXPECT_EQ(expression(2, 1), "");
    ASSERT_TRUE(g->Undo());
    holds(2, "cleared and undone");
    // copied as a style, as typed
    CGXStyle copied;
    ASSERT_TRUE(g->GetStyleRowCol(2, 1, copied, 0, g->m_nDefaultStyleType));
    ASSERT_TRUE(g->SetStyleRange(CGXCellRange(4, 1), &copied, 0, g->m_nDefaultStyleType));
    holds(4, "copied as a style");
    // its row removed and given back; a row above it removed
    ASSERT_TRUE(g->RemoveRows(2, 2));
    ASSERT_TRUE(g->Undo());
    holds(2, "its row removed and undone");
    ASSERT_TRUE(g->RemoveRows(1, 1));
    holds(1, "moved up by a removal");
    ASSERT_TRUE(g->Undo());
    holds(2, "moved up and undone");
    ASSERT_TRUE(g->Redo());
    holds(1, "moved up again");
    TearDown();
    SetUp();
  }
}

// Texts of any length on a formula sheet keep every character wherever they
// are stored back: typed (a long one pasted into the edit cell), entered
// again, undone and redone over a typed value, cleared and undone, copied
// and pasted (the clipboard's styles and its text) and copied as a style.
// A text joined by "&" beyond the engine's longest text is still an error.
TEST_F(SheetHistoryTest, LongTextsKeepEveryCharacter) {
  for (size_t length : {600u, 32768u}) {
    std::string text;
    for (int i = 0; text.size() < length; ++i) text += "word" + std::to_string(i % 10) + " ";
    text.resize(length);
    text.back() = 'z';
    LoggingGridWnd* g = MakeSheet(8, 3, true);
    CGXFormulaSheet* sheet = Sheet(g);
    g->SetFocus();
    auto holds = [&](DWORD r, const char* what) {
      const std::string value = (const char*)g->GetComputedValueRowCol(r, 1);
      EXPECT_EQ(value.size(), length) << what;
      EXPECT_TRUE(value == text) << length << " " << what;
      CString e;
      sheet->GetExpressionRowCol(r, 1, e);
      EXPECT_TRUE(std::string((const char*)e) == "'" + text) << length << " " << what;
    };
    // typed, or pasted into the edit cell and entered
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    if (length < 1000) {
      quilex::offscreen::Type(text);
    } else {
      CGXControl* edit = g->GetCurrentCellControl();
      ASSERT_TRUE(edit);
      edit->SetActive(TRUE);
      edit->SetValue(text.c_str());
      edit->SetModify(TRUE);
    }
    quilex::offscreen::Press(VK_RETURN);
    holds(2, "typed");
    // entered again from the edit cell as it shows the text
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    CGXControl* edit = g->GetCurrentCellControl();
    ASSERT_TRUE(edit);
    edit->SetActive(TRUE);
    edit->SetModify(TRUE);
    quilex::offscreen::Press(VK_RETURN);
    holds(2, "entered again");
    // typed over, undone and redone
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    quilex::offscreen::Type("5");
    quilex::offscreen::Press(VK_RETURN);
    ASSERT_TRUE(g->Undo());
    holds(2, "typed over and undone");
    ASSERT_TRUE(g->Redo());
    EXPECT_STREQ(g->GetComputedValueRowCol(2, 1), "5");
    ASSERT_TRUE(g->Undo());
    holds(2, "redone and undone");
    // cleared and undone
    g->ResetCurrentCell();
    ASSERT_TRUE(g->ClearCellsRange(CGXCellRange(2, 1), TRUE));
    ASSERT_TRUE(g->Undo());
    holds(2, "cleared and undone");
    // copied and pasted, through the clipboard's styles and its text
    CGXGridParam* p = g->GetParam();
    p->m_bDirectCopy = p->m_bDirectCut = FALSE;
    const struct {
      UINT flags;
      DWORD row;
    } pastes[] = {{0x38, 4}, {0x08, 5}};
    for (const auto& paste : pastes) {
      g->m_nClipboardFlags = paste.flags;
      g->SelectRange(CGXCellRange(2, 1));
      ASSERT_TRUE(g->Copy());
      g->SetSelection(nullptr);
      ASSERT_TRUE(g->SetCurrentCell(paste.row, 1));
      ASSERT_TRUE(g->Paste());
      holds(paste.row, paste.flags == 0x08 ? "pasted as text" : "pasted");
    }
    // copied as a style
    CGXStyle copied;
    ASSERT_TRUE(g->GetStyleRowCol(2, 1, copied, 0, g->m_nDefaultStyleType));
    ASSERT_TRUE(g->SetStyleRange(CGXCellRange(6, 1), &copied, 0, g->m_nDefaultStyleType));
    holds(6, "copied as a style");
    // joined beyond the longest text a formula may make: an error
    ASSERT_TRUE(sheet->SetFormulaRowCol(7, 1, "=A2&\"x\""));
    EXPECT_STREQ(g->GetComputedValueRowCol(7, 1), "Error!") << length;
    ASSERT_TRUE(sheet->SetFormulaRowCol(7, 2, "=A2"));
    EXPECT_TRUE(std::string((const char*)g->GetComputedValueRowCol(7, 2)) == text) << length;
    TearDown();
    SetUp();
  }
}

// ---- a random walk against a model of the sheet ----

// A cell of the model: empty, a number, a text, or a formula =<ref>*2
// (a reference of row 0 or column 0 is the invalid reference "??"); its
// kind of cell (a registered control id, 0 the grid's default) and its
// number format (code 0-31 and places, -1 none) go with it.
struct Cell {
  enum Kind { empty, number, text, formula } kind = empty;
  double value = 0;
  std::string str;  // a text; a number of plain data as it was stored
  long row = 0, col = 0;
  WORD control = 0;
  int format = -1;
  UINT places = 0;
  // A cell that shows its value as the sheet shows any (no kind of cell
  // nor format of its own): what it shows is predicted.
  bool Plain() const { return control == 0 && format < 0; }
  std::string Look() const {
    return control == 0 && format < 0 ? ""
                                      : "(control " + std::to_string(control) + " format " + std::to_string(format) +
                                            "/" + std::to_string(places) + ")";
  }
};

// Numbers of 15 to 17 significant digits, which a sheet shows with 14.
constexpr double kLongNumbers[] = {9007199254740991.0, 0.30000000000000004, 12345678901234568.0,
                                   1.0000000000000002, 123456789.12345678,  -4503599627370497.0};

Cell Number(double value) {
  Cell c;
  c.kind = Cell::number;
  c.value = value;
  c.str = GXNumberText(value);
  return c;
}

Cell Text(const std::string& s) {
  Cell c;
  c.kind = Cell::text;
  c.str = s;
  return c;
}

struct Model {
  DWORD rows = 0, cols = 0;
  bool formulas = true;
  std::vector<std::vector<Cell>> cells;      // [row][col], 1-based
  std::vector<bool> hiddenRows, hiddenCols;  // [line], 1-based

  Cell& At(DWORD r, DWORD c) { return cells[r][c]; }
  const Cell* Find(long r, long c) const {
    if (r < 1 || c < 1 || size_t(r) >= cells.size() || size_t(c) >= cells[r].size()) return nullptr;
    return &cells[r][c];
  }
  void Resize(DWORD r, DWORD c) {
    cells.resize(std::max<size_t>(cells.size(), r + 1));
    for (auto& line : cells) line.resize(std::max<size_t>(line.size(), c + 1));
    hiddenRows.resize(std::max<size_t>(hiddenRows.size(), r + 1));
    hiddenCols.resize(std::max<size_t>(hiddenCols.size(), c + 1));
    rows = r;
    cols = c;
  }
  // Applies place(row, col) to every cell's place (false: the cell is gone)
  // and refFn(row, col) to every reference.
  template <class PlaceFn, class RefFn>
  void Remap(PlaceFn place, RefFn refFn) {
    std::vector<std::vector<Cell>> next(cells.size(), std::vector<Cell>(cells[0].size()));
    for (size_t r = 1; r < cells.size(); ++r)
      for (size_t c = 1; c < cells[r].size(); ++c) {
        Cell cell = cells[r][c];
        if (cell.kind == Cell::formula && cell.row > 0) refFn(cell.row, cell.col);
        long nr = long(r), nc = long(c);
        if (!place(nr, nc)) continue;
        if (nr >= 1 && nc >= 1 && size_t(nr) < next.size() && size_t(nc) < next[0].size()) next[nr][nc] = cell;
      }
    cells.swap(next);
  }
  // Applies place(line) to the hidden rows or columns (false: the line is gone).
  template <class PlaceFn>
  void RemapLines(bool rowLines, PlaceFn place) {
    std::vector<bool>& lines = rowLines ? hiddenRows : hiddenCols;
    std::vector<bool> next(lines.size());
    for (long x = 1; x < long(lines.size()); ++x) {
      long n = x;
      if (lines[x] && place(n) && n >= 1 && n < long(next.size())) next[n] = true;
    }
    lines.swap(next);
  }

  std::string Expression(const Cell& c) const {
    switch (c.kind) {
      case Cell::empty: return "";
      case Cell::number: return formulas ? GXNumberText(c.value) : c.str;
      case Cell::text: return formulas ? "'" + c.str : c.str;
      case Cell::formula: return "=" + (c.row > 0 ? Letter(DWORD(c.col)) + std::to_string(c.row) : "??") + "*2";
    }
    return "";
  }
  // The cells' expressions, by rows.
  std::string Dump() const {
    std::string s;
    for (DWORD r = 1; r <= rows; ++r) {
      for (DWORD c = 1; c <= cols; ++c) s += (c > 1 ? "," : "") + Expression(cells[r][c]) + cells[r][c].Look();
      s += ";";
    }
    return s;
  }
  // A formula's result: 0 a number (d), 1 an error, 2 open (a cycle).
  int Eval(const Cell& cell, double& d, int depth = 0) const {
    if (depth > 200) return 2;
    if (cell.row <= 0) return 1;
    const Cell* t = Find(cell.row, cell.col);
    if (!t || t->kind == Cell::empty || t->kind == Cell::text) return 1;
    if (t->kind == Cell::number) {
      d = t->value * 2;
      return 0;
    }
    int r = Eval(*t, d, depth + 1);
    if (r == 0) d *= 2;
    return r;
  }
  // What a cell shows; "*" when a cycle leaves it open.
  std::string Value(long r, long c) const {
    const Cell* cell = Find(r, c);
    if (!cell) return "";
    if (!cell->Plain() && cell->kind != Cell::empty) return "*";  // as its kind and format show it
    switch (cell->kind) {
      case Cell::empty: return "";
      case Cell::number: return formulas ? Shown(cell->value) : cell->str;
      case Cell::text: return cell->str;
      case Cell::formula: {
        double d = 0;
        int e = Eval(*cell, d);
        return e == 2 ? "*" : e == 1 ? "Error!" : Shown(d);
      }
    }
    return "";
  }
  // A cell as a copy of its value gives it (a formula's result with every
  // digit, an error as its text); false when a cycle leaves it open.
  bool AsValue(long r, long c, Cell& out) const {
    const Cell* cell = Find(r, c);
    out = cell ? *cell : Cell();
    if (!out.Plain()) return false;
    if (out.kind != Cell::formula) return true;
    double d = 0;
    int e = Eval(out, d);
    if (e == 2) return false;
    out = e == 1 ? Text("Error!") : Number(d);
    return true;
  }
};

// Reads the grid's cells into a model (after an operation the model does
// not predict).
// A cell's kind of cell and number format, and its value as stored (a
// sheet's number in C notation, whatever its format shows).
struct Stored {
  WORD control = 0;
  int format = -1;
  UINT places = 0;
  std::string value;
  bool number = false;
  double d = 0;  // a sheet's number, every digit
};
Stored StoredAt(CGXGridCore* g, DWORD r, DWORD c) {
  CGXStyle s;
  Stored out;
  if (!g->GetStyleRowCol(r, c, s, 0, 0)) return out;
  if (s.Has(CGXStyle::incControl)) out.control = s.GetControl();
  if (s.Has(CGXStyle::incFormat)) out.format = int(s.GetFormat()), out.places = s.GetPlaces();
  out.value = (const char*)s.GetValue();
  out.number = s.GetValueType() == CGXStyle::valueNumber;
  if (auto* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData()); sheet && out.number) {
    sheet->GetNumberRowCol(r, c, &out.d);
    out.value = GXNumberText(out.d);
  }
  return out;
}

void Resync(CGXGridCore* g, Model& m) {
  m.Resize(g->GetRowCount(), g->GetColCount());
  for (auto& line : m.cells) std::fill(line.begin(), line.end(), Cell());
  for (DWORD r = 1; r <= m.rows; ++r)
    for (DWORD c = 1; c <= m.cols; ++c) {
      // the cell's value text: a sheet's expression, its numbers in C notation
      std::string s = (const char*)g->GetValueRowCol(r, c);
      const Stored stored = StoredAt(g, r, c);
      // (a sheet's formatted number as stored, not as its format writes it)
      if (stored.number && !s.empty() && s[0] != '=') s = stored.value;
      Cell cell;
      if (s.empty()) {
      } else if (s[0] == '=') {
        cell.kind = Cell::formula;
        if (s.compare(0, 3, "=??") != 0) {
          cell.col = s[1] - 'A' + 1;
          cell.row = std::atol(s.c_str() + 2);
        }
      } else if (s[0] == '\'' || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) {
        cell = Text(s[0] == '\'' ? s.substr(1) : s);
      } else {
        cell = Number(quilex::CStrtod(s.c_str(), nullptr));
        cell.str = s;
      }
      cell.control = stored.control;
      cell.format = stored.format;
      cell.places = stored.places;
      m.At(r, c) = cell;
    }
}

// Compares the grid with the model: counts, hidden lines, texts and values.
::testing::AssertionResult Matches(CGXGridCore* g, const Model& m) {
  CGXFormulaSheet* sheet = dynamic_cast<CGXFormulaSheet*>(g->GetParam()->GetData());
  if (g->GetRowCount() != m.rows || g->GetColCount() != m.cols)
    return ::testing::AssertionFailure() << "size " << g->GetRowCount() << "x" << g->GetColCount() << ", model "
                                         << m.rows << "x" << m.cols;
  for (DWORD r = 1; r <= m.rows; ++r)
    if (bool(g->IsRowHidden(r)) != m.hiddenRows[r])
      return ::testing::AssertionFailure() << "row " << r << (m.hiddenRows[r] ? " shown" : " hidden");
  for (DWORD c = 1; c <= m.cols; ++c)
    if (bool(g->IsColHidden(c)) != m.hiddenCols[c])
      return ::testing::AssertionFailure() << "column " << Letter(c) << (m.hiddenCols[c] ? " shown" : " hidden");
  for (DWORD r = 1; r <= m.rows; ++r)
    for (DWORD c = 1; c <= m.cols; ++c) {
      const Cell& cell = m.cells[r][c];
      const Stored stored = StoredAt(g, r, c);
      Cell look;
      look.control = stored.control, look.format = stored.format, look.places = stored.places;
      if (look.Look() != cell.Look())
        return ::testing::AssertionFailure() << Letter(c) << r << " is \"" << look.Look() << "\", model \""
                                             << cell.Look() << "\" (" << m.Expression(cell) << ")";
      if (!cell.Plain() && cell.kind == Cell::number && sheet) {
        // a formatted number of a sheet: its value as stored
        if (!stored.number || stored.d != cell.value)
          return ::testing::AssertionFailure() << Letter(c) << r << " holds " << stored.value << ", model "
                                               << GXNumberText(cell.value) << cell.Look();
        continue;
      }
      CString e = g->GetValueRowCol(r, c);
      if (sheet) sheet->GetExpressionRowCol(r, c, e);
      // a sheet gives its numbers to edit in the user's notation
      const std::string want = sheet ? GXUserNotation(m.Expression(cell).c_str()).str() : m.Expression(cell);
      if ((const char*)e != want)
        return ::testing::AssertionFailure()
               << Letter(c) << r << " holds \"" << (const char*)e << "\", model \"" << want << "\"";
      const std::string value = m.Value(r, c);
      const std::string shown = (const char*)g->GetComputedValueRowCol(r, c);
      if (value != "*" && shown != value)
        return ::testing::AssertionFailure()
               << Letter(c) << r << " shows \"" << shown << "\", model \"" << value << "\" (" << want << ")";
    }
  return ::testing::AssertionSuccess();
}

// Where line x of a band goes when the block from..to moves to dest.
long MovedLine(long x, long from, long to, long dest) {
  const long size = to - from + 1, lo = std::min(from, dest), hi = std::max(to, dest + size - 1);
  if (x < lo || x > hi) return x;
  if (x >= from && x <= to) return x + dest - from;
  return x < from ? x + size : x - size;
}

// Whether a sort compares the texts as numbers: each non-empty one made of
// digits, separators, 'e', blanks and a leading minus only.  The model reads
// them in C notation, which is the user's only where the decimal sign is a
// point: elsewhere only keys without separators are predicted.
bool SortsAsNumbers(const std::vector<std::string>& keys) {
  char decimal[8] = "";
  GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
  const char* allowed = std::strcmp(decimal, ".") == 0 ? "0123456789,.-e " : "0123456789-e ";
  for (const std::string& k : keys) {
    if (k.empty()) continue;
    if (k.find_first_not_of(allowed) != std::string::npos) return false;
    const size_t start = k.find_first_not_of(' ');
    if (k.find('-', start + 1) != std::string::npos) return false;
  }
  return true;
}

// Seeded walks of moves (also of bands without cells), removals,
// insertions, hidden lines, covered cells, cut and paste and copies (direct,
// through the clipboard's styles, and the sheet's own; direct ones whose
// block would pass the last row or column are refused whole), fills, sorts,
// Replace All, edits that come back unchanged, undo and redo, over numbers
// of up to 17 digits, texts and formulas in cells of every kind the grid
// registers and every number format code, on a plain and a formula sheet,
// in the run's language and in others by turns; every step is compared with
// the model, every undo and redo with the sheet as it was.  The seeds are
// fixed (PropertySeeds: QUILEX_PROPERTY_EXPLORE runs more);
// QUILEX_GRID_WALK_SEEDS sets the number of fixed seeds of each kind of
// sheet.
TEST_F(SheetHistoryTest, ARandomWalkKeepsEveryCellThroughEveryStep) {
  const char* more = std::getenv("QUILEX_GRID_WALK_SEEDS");
  const int kSteps = 80;
  const std::vector<unsigned> seeds =
      quilex::testing::PropertySeeds(more ? std::max(1, std::atoi(more)) : 12, {3539129248u, 1291174738u});
  // the kinds of cell: the default and every one the factory registers
  std::vector<WORD> kinds = RegisteredControls();
  // the languages taken by turns: the run's, and two more
  quilex::testing::EveryLanguage every;
  std::vector<const quilex::LocaleTable*> languages{nullptr};
  for (size_t i = 0; every.ok() && i < every.names().size(); ++i)
    if (every.names()[i].rfind("cs_CZ.", 0) == 0 || every.names()[i].rfind("ja_JP.", 0) == 0)
      languages.push_back(&every.tables()[i]);
  // the data fills the first rows and columns; the rest are empty bands
  const DWORD kRows = 10, kCols = 6, kDataRows = 7, kDataCols = 4;
  CGXFindReplaceState& find = GXGetFindReplaceState();
  const BOOL findTransaction = find.m_bTransaction;
  find.m_bTransaction = TRUE;  // Replace All is one step to undo
  int steps = 0, predictedSorts = 0, refused = 0, edits = 0, noEdits = 0;
  quilex::testing::CaseWatch watch("SheetHistoryTest.ARandomWalkKeepsEveryCellThroughEveryStep");
  for (bool formulas : {false, true})
    for (const unsigned seed : seeds) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      watch.Start(std::string(formulas ? "formula sheet" : "plain data") + ", seed " + std::to_string(seed));
      std::unique_ptr<UserLanguageScope> language;
      // (the seed picks its language: a seed kept as a case walks as it did)
      if (const quilex::LocaleTable* l = languages[seed % languages.size()])
        language = std::make_unique<UserLanguageScope>(*l);
      std::mt19937 rng{seed};
      auto pick = [&](long lo, long hi) { return long(std::uniform_int_distribution<long>(lo, hi)(rng)); };
      Model m;
      m.formulas = formulas;
      m.Resize(kRows, kCols);
      LoggingGridWnd* g = MakeSheet(kRows, kCols, formulas);
      // long numbers float over their empty neighbours, worked out whenever
      // they are painted
      g->SetFloatCellsMode(2, FALSE);
      CGXGridParam* p = g->GetParam();
      p->m_bDragFill = 1;
      p->m_nMaxUndo = 1000;
      const BOOL directCopy = p->m_bDirectCopy, directCut = p->m_bDirectCut;
      CGXFormulaSheet* sheet = Sheet(g);
      int texts = 0;
      for (DWORD r = 1; r <= kDataRows; ++r)
        for (DWORD c = 1; c <= kDataCols; ++c) {
          Cell cell;
          long k = pick(0, 19);
          if (k < 5) {
            cell = Number(double(pick(1, 99)));
          } else if (k < 7) {
            cell = Number(kLongNumbers[pick(0, long(std::size(kLongNumbers)) - 1)]);
          } else if (k < 11) {
            cell = Text("t" + std::to_string(++texts));
          } else if (k < 17 && formulas) {
            cell.kind = Cell::formula;
            cell.row = pick(1, kRows);
            cell.col = pick(1, kCols);
          }
          // numbers and texts of any kind of cell, numbers of any format
          if (cell.kind == Cell::number || cell.kind == Cell::text) {
            if (pick(0, 2) == 0) cell.control = kinds[size_t(pick(0, long(kinds.size()) - 1))];
            if (cell.kind == Cell::number && pick(0, 2) == 0)
              cell.format = int(pick(0, 31)), cell.places = UINT(pick(0, 15));
          }
          m.At(r, c) = cell;
          const std::string e = m.Expression(cell);
          if (e.empty()) continue;
          // a sheet's number goes in as a number: what is typed is read in
          // the user's notation
          if (sheet && cell.kind == Cell::number) sheet->SetNumberRowCol(r, c, cell.value);
          else if (sheet) sheet->SetExpressionRowCol(r, c, e.c_str());
          else g->SetValueRange(CGXCellRange(r, c), e.c_str());
          if (cell.Plain()) continue;
          CGXStyle look;
          if (cell.control) look.SetControlId(cell.control);
          if (cell.format >= 0) look.SetFormat(UINT(cell.format)).SetPlaces(cell.places);
          g->SetStyleRange(CGXCellRange(r, c), look);
        }
      p->EmptyUndoList();
      g->RefreshViews(TRUE);
      ASSERT_TRUE(Matches(g, m)) << "seed " << seed << " at the start";
      std::vector<Model> undo, redo;
      // every step is painted in a few passes: a paint that asked for
      // another paint of what it painted would never end (past the limit
      // the grid stops painting, and the step fails)
      constexpr long kPaintsPerStep = 3000;
      g->paintLimit = kPaintsPerStep;
      std::string previous = "the start";
      auto painted = [&] {
        quilex::offscreen::Pump();
        EXPECT_LE(g->paints, kPaintsPerStep) << "seed " << seed << ": paints of the step " << previous;
        const bool ended = g->paints <= kPaintsPerStep;
        g->paints = 0;
        return ended;
      };
      for (int step = 0; step < kSteps; ++step, ++steps) {
        ASSERT_TRUE(painted());
        std::string what;
        // (the step's name for the paints counted at the next one)
        struct Named {
          const std::string& what;
          std::string& previous;
          ~Named() { previous = what; }
        } named{what, previous};
        const Model before = m;
        Model undone = before;  // what undoing the step gives back
        bool predicted = true, changed = true;
        const long op = pick(0, 21);
        // a block of h x w cells and a place for it
        const long h = pick(1, 2), w = pick(1, 2);
        const long top = pick(1, m.rows - h + 1), left = pick(1, m.cols - w + 1);
        long row = pick(1, m.rows - h + 1), col = pick(1, m.cols - w + 1);
        const CGXCellRange src(DWORD(top), DWORD(left), DWORD(top + h - 1), DWORD(left + w - 1));
        const std::string block = Letter(DWORD(left)) + std::to_string(top) + ":" + Letter(DWORD(left + w - 1)) +
                                  std::to_string(top + h - 1) + " to " + Letter(DWORD(col)) + std::to_string(row);
        auto inSrc = [&](long r, long c) { return r >= top && r < top + h && c >= left && c < left + w; };
        auto inDst = [&](long r, long c) { return r >= row && r < row + h && c >= col && c < col + w; };
        // the cells moved by a cut and paste of the block
        auto moveBlock = [&] {
          const long dr = row - top, dc = col - left;
          m.Remap(
              [&](long& r, long& c) {
                if (inSrc(r, c)) {
                  r += dr;
                  c += dc;
                  return true;
                }
                return !inDst(r, c);
              },
              [&](long& r, long& c) {
                if (inSrc(r, c)) {
                  r += dr;
                  c += dc;
                }
              });
        };
        // the cells copied by a copy of the block, formulas reading as far
        // away as before
        auto copyBlock = [&] {
          const long dr = row - top, dc = col - left;
          std::vector<Cell> cells;
          for (long r = top; r < top + h; ++r)
            for (long c = left; c < left + w; ++c) cells.push_back(before.cells[r][c]);
          size_t i = 0;
          for (long r = row; r < row + h; ++r)
            for (long c = col; c < col + w; ++c) {
              Cell cell = cells[i++];
              if (cell.kind == Cell::formula && cell.row > 0) {
                cell.row += dr;
                cell.col += dc;
                if (cell.row < 1 || cell.col < 1) cell.row = cell.col = 0;
              }
              m.At(DWORD(r), DWORD(c)) = cell;
            }
        };
        if ((op <= 1 && !undo.empty()) || (op == 2 && !redo.empty())) {
          const bool back = op <= 1;
          what = back ? "undo" : "redo";
          ASSERT_TRUE(back ? g->Undo() : g->Redo()) << "seed " << seed << " step " << step << " " << what;
          std::vector<Model>& from = back ? undo : redo;
          (back ? redo : undo).push_back(m);
          m = from.back();
          from.pop_back();
          changed = false;
        } else if (op <= 4) {  // move rows or columns, often of empty bands
          const bool rows = op == 3;
          const long n = rows ? m.rows : m.cols;
          const long from = pick(1, n), to = std::min(n, from + pick(0, 2)), size = to - from + 1;
          const long dest = pick(1, n - size + 1);
          what = std::string(rows ? "MoveRows(" : "MoveCols(") + std::to_string(from) + "," + std::to_string(to) + "," +
                 std::to_string(dest) + ")";
          if (dest == from) continue;
          ASSERT_TRUE(rows ? g->MoveRows(DWORD(from), DWORD(to), DWORD(dest))
                           : g->MoveCols(DWORD(from), DWORD(to), DWORD(dest)))
              << what;
          auto moved = [&](long& x) { x = MovedLine(x, from, to, dest); };
          m.Remap([&](long& r, long& c) { return moved(rows ? r : c), true; },
                  [&](long& r, long& c) { moved(rows ? r : c); });
          m.RemapLines(rows, [&](long& x) { return moved(x), true; });
        } else if (op <= 6) {  // remove rows or columns
          const bool rows = op == 5;
          const long n = rows ? m.rows : m.cols;
          if (n <= (rows ? 4 : 3)) continue;
          const long from = pick(1, n), to = std::min(n, from + pick(0, 1)), size = to - from + 1;
          what =
              std::string(rows ? "RemoveRows(" : "RemoveCols(") + std::to_string(from) + "," + std::to_string(to) + ")";
          ASSERT_TRUE(rows ? g->RemoveRows(DWORD(from), DWORD(to)) : g->RemoveCols(DWORD(from), DWORD(to))) << what;
          auto gone = [&](long& x) {
            if (x >= from && x <= to) return false;
            if (x > to) x -= size;
            return true;
          };
          m.Remap([&](long& r, long& c) { return gone(rows ? r : c); },
                  [&](long& r, long& c) {
                    long& x = rows ? r : c;
                    if (x > to) x -= size;
                  });
          m.RemapLines(rows, gone);
          if (rows) m.rows -= DWORD(size);
          else m.cols -= DWORD(size);
        } else if (op <= 8) {  // insert rows or columns
          const bool rows = op == 7;
          const long n = rows ? m.rows : m.cols;
          if (n >= (rows ? 14 : 9)) continue;
          const long at = pick(1, n), count = pick(1, 2);
          what = std::string(rows ? "InsertRows(" : "InsertCols(") + std::to_string(at) + "," + std::to_string(count) +
                 ")";
          ASSERT_TRUE(rows ? g->InsertRows(DWORD(at), DWORD(count)) : g->InsertCols(DWORD(at), DWORD(count))) << what;
          m.Resize(rows ? m.rows + DWORD(count) : m.rows, rows ? m.cols : m.cols + DWORD(count));
          auto shift = [&](long& x) {
            if (x >= at) x += count;
            return true;
          };
          m.Remap([&](long& r, long& c) { return shift(rows ? r : c); },
                  [&](long& r, long& c) { shift(rows ? r : c); });
          m.RemapLines(rows, shift);
        } else if (op <= 10) {  // the sheet's own cut and paste, or copy, of a block
          const bool cut = op == 9;
          if (row == top && col == left) continue;
          what = std::string(cut ? "MoveCellsDirect(" : "CopyCellsDirect(") + block + ")";
          ASSERT_TRUE(cut ? g->MoveCellsDirect(src, DWORD(row), DWORD(col))
                          : g->CopyCellsDirect(src, DWORD(row), DWORD(col)))
              << what;
          cut ? moveBlock() : copyBlock();
        } else if (op <= 12) {  // copy or cut, then paste, through the clipboard
          const bool cut = op == 11, direct = pick(0, 1) == 1;
          if (row == top && col == left) continue;
          what = std::string(direct ? "direct " : "styles ") + (cut ? "cut " : "copy ") + block;
          // the direct channel pastes the remembered cells; without it the
          // clipboard's composed styles are pasted: values, no formulas
          p->m_bDirectCopy = p->m_bDirectCut = direct;
          g->SetSelection(nullptr);
          g->SelectRange(src);
          const INT_PTR steps = p->m_UndoList.GetCount();
          ASSERT_TRUE(cut ? g->Cut() : g->Copy()) << what;
          if (p->m_UndoList.GetCount() > steps) {
            // a cut that clears its cells at once is a step of its own
            undo.push_back(before);
            redo.clear();
            for (long r = top; r < top + h; ++r)
              for (long c = left; c < left + w; ++c) undone.At(DWORD(r), DWORD(c)) = Cell();
          }
          g->SetSelection(nullptr);
          ASSERT_TRUE(g->SetCurrentCell(DWORD(row), DWORD(col))) << what;
          // a covered cell is current as the cell that covers it
          DWORD cr = 0, cc = 0;
          ASSERT_TRUE(g->GetCurrentCell(cr, cc));
          row = long(cr);
          col = long(cc);
          ASSERT_TRUE(g->Paste()) << what;
          g->ResetCurrentCell();
          p->m_bDirectCopy = directCopy;
          p->m_bDirectCut = directCut;
          if (direct) {
            cut ? moveBlock() : copyBlock();
          } else {
            std::vector<Cell> cells;
            for (long r = top; r < top + h && predicted; ++r)
              for (long c = left; c < left + w && predicted; ++c) {
                Cell cell;
                predicted = before.AsValue(r, c, cell);
                cells.push_back(cell);
                if (cut) m.At(DWORD(r), DWORD(c)) = Cell();
              }
            for (long r = row, i = 0; r < row + h && predicted; ++r)
              for (long c = col; c < col + w; ++c) {
                // the pasted cells take the composed style's kind and
                // format (the grid's defaults spelt out): read back
                Cell& cell = m.At(DWORD(r), DWORD(c));
                cell = cells[size_t(i++)];
                const Stored stored = StoredAt(g, DWORD(r), DWORD(c));
                cell.control = stored.control, cell.format = stored.format, cell.places = stored.places;
              }
          }
        } else if (op == 13) {  // fill a row down
          const long r = pick(1, m.rows - 1), last = pick(r + 1, std::min<long>(m.rows, r + 2));
          what = "fill row " + std::to_string(r) + " down to " + std::to_string(last);
          g->ExcelLikeFillCells(CGXCellRange(DWORD(r), 1, DWORD(last), m.cols),
                                CGXCellRange(DWORD(r), 1, DWORD(r), m.cols));
          // a fill copies the cells' values: a formula gives its result (a
          // cell of another kind or format takes the value as it takes text)
          for (long t = r + 1; t <= last && predicted; ++t)
            for (DWORD c = 1; c <= m.cols && predicted; ++c)
              predicted = before.cells[size_t(t)][c].Plain() && before.AsValue(r, long(c), m.At(DWORD(t), c));
        } else if (op == 14) {  // sort rows by a column
          const long from = pick(1, m.rows - 1), to = pick(from + 1, std::min<long>(m.rows, from + 4));
          const long key = pick(1, m.cols);
          what = "sort rows " + std::to_string(from) + "-" + std::to_string(to) + " by " + Letter(DWORD(key));
          CGXSortInfoArray keys;
          keys.SetSize(1);
          keys[0].nRC = DWORD(key);
          ASSERT_TRUE(g->SortRows(CGXCellRange().SetRows(DWORD(from), DWORD(to)), keys)) << what;
          // numbers (and empty cells, as 0) in a stable order; formulas
          // follow the rows they read; texts are read back
          std::vector<std::string> texts;
          for (long r = from; r <= to; ++r) texts.push_back(before.Value(r, key));
          predicted = SortsAsNumbers(texts) && std::find(texts.begin(), texts.end(), "*") == texts.end();
          if (predicted) {
            ++predictedSorts;
            std::vector<long> order;  // old rows in their new order
            for (long r = from; r <= to; ++r) order.push_back(r);
            std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
              return quilex::CStrtod(texts[size_t(a - from)].c_str(), nullptr) <
                     quilex::CStrtod(texts[size_t(b - from)].c_str(), nullptr);
            });
            std::vector<long> newRow(size_t(to - from + 1));
            for (size_t i = 0; i < order.size(); ++i) newRow[size_t(order[i] - from)] = from + long(i);
            auto sorted = [&](long& r) {
              if (r >= from && r <= to) r = newRow[size_t(r - from)];
            };
            m.Remap([&](long& r, long&) { return sorted(r), true; }, [&](long& r, long&) { sorted(r); });
          }
        } else if (op == 15) {  // Replace All in a column from a row down
          static const char* const kFind[][2] = {{"t1", "t9"}, {"7", "3"}, {"9", "8"}};
          const auto& fr = kFind[pick(0, 2)];
          DWORD r0 = DWORD(pick(1, m.rows)), c0 = DWORD(pick(1, m.cols));
          if (!g->SetCurrentCell(r0, c0) || !g->GetCurrentCell(r0, c0)) continue;
          what =
              std::string("Replace All \"") + fr[0] + "\" by \"" + fr[1] + "\" from " + Letter(c0) + std::to_string(r0);
          g->OnReplaceAll(fr[0], fr[1], FALSE);
          g->ResetCurrentCell();
          for (long r = long(r0); r <= long(m.rows) && predicted; ++r) {
            std::string v = before.Value(r, long(c0));
            predicted = v != "*";
            if (v.find(fr[0]) == std::string::npos) continue;
            for (size_t at = 0; (at = v.find(fr[0], at)) != std::string::npos; at += std::strlen(fr[1]))
              v.replace(at, std::strlen(fr[0]), fr[1]);
            // stored as typed: a formula sheet makes a number of a number
            char* end = nullptr;
            const double d = quilex::CStrtod(v.c_str(), &end);
            m.At(DWORD(r), c0) = formulas && end && !*end ? Number(d) : Text(v);
          }
        } else if (op <= 17) {  // hide or show rows or columns
          const bool rows = op == 16, hide = pick(0, 2) > 0;
          const long n = rows ? m.rows : m.cols;
          const long from = pick(1, n), to = std::min(n, from + pick(0, 1));
          what = std::string(hide ? "hide " : "show ") + (rows ? "rows " : "cols ") + std::to_string(from) + "-" +
                 std::to_string(to);
          ASSERT_TRUE(rows ? g->HideRows(DWORD(from), DWORD(to), hide) : g->HideCols(DWORD(from), DWORD(to), hide))
              << what;
          for (long x = from; x <= to; ++x) (rows ? m.hiddenRows : m.hiddenCols)[size_t(x)] = hide;
        } else if (op <= 19) {  // cover a block of cells, or uncover it
          const bool cover = op == 18;
          what = std::string(cover ? "cover " : "uncover ") + block;
          g->SetCoveredCellsRowCol(src.top, src.left, cover ? src.bottom : src.top, cover ? src.right : src.left);
        } else if (op == 20) {  // a direct move or copy to any place: past the last row or column it is refused
          const bool cut = pick(0, 1) == 1, keys = pick(0, 1) == 1;
          row = pick(1, m.rows);
          col = pick(1, m.cols);
          if (row == top && col == left) continue;
          const bool fits = row + h - 1 <= long(m.rows) && col + w - 1 <= long(m.cols);
          what = std::string(keys ? "direct " : "") + (cut ? "cut " : "copy ") + Letter(DWORD(left)) +
                 std::to_string(top) + ":" + Letter(DWORD(left + w - 1)) + std::to_string(top + h - 1) + " to " +
                 Letter(DWORD(col)) + std::to_string(row) + (fits ? "" : " (past the end)");
          BOOL done = FALSE;
          if (keys) {
            // the direct channel's cut or copy, pasted at the place
            p->m_bDirectCopy = p->m_bDirectCut = TRUE;
            g->SetSelection(nullptr);
            g->SelectRange(src);
            ASSERT_TRUE(cut ? g->Cut() : g->Copy()) << what;
            g->SetSelection(nullptr);
            DWORD cr = 0, cc = 0;
            if (!g->SetCurrentCell(DWORD(row), DWORD(col)) || !g->GetCurrentCell(cr, cc) || cr != DWORD(row) ||
                cc != DWORD(col)) {
              // (a covered place: the paste would go elsewhere)
              g->ResetCurrentCell();
              p->m_bCutPending = FALSE;
              p->m_ClipboardRanges.DeleteAll();
              p->m_bDirectCopy = directCopy;
              p->m_bDirectCut = directCut;
              continue;
            }
            done = g->Paste();
            g->ResetCurrentCell();
            p->m_bDirectCopy = directCopy;
            p->m_bDirectCut = directCut;
          } else {
            done =
                cut ? g->MoveCellsDirect(src, DWORD(row), DWORD(col)) : g->CopyCellsDirect(src, DWORD(row), DWORD(col));
          }
          ASSERT_EQ(bool(done), fits) << what;
          if (fits) cut ? moveBlock() : copyBlock();
          else changed = false, ++refused;
        } else {  // an edit that comes back unchanged: a key typed and taken back
          // (in a cell that holds something, mostly)
          std::vector<std::pair<DWORD, DWORD>> filled;
          for (DWORD r = 1; r <= m.rows; ++r)
            for (DWORD c = 1; c <= m.cols; ++c)
              if (m.At(r, c).kind != Cell::empty) filled.emplace_back(r, c);
          DWORD r = DWORD(pick(1, m.rows)), c = DWORD(pick(1, m.cols));
          if (!filled.empty() && pick(0, 3) > 0) std::tie(r, c) = filled[size_t(pick(0, long(filled.size()) - 1))];
          g->SetFocus();
          if (!g->SetCurrentCell(r, c) || !g->GetCurrentCell(r, c)) continue;
          const Cell& cell = m.At(r, c);
          what = "F2, End, a key taken back and Enter in " + Letter(c) + std::to_string(r) + " " + m.Expression(cell) +
                 cell.Look();
          quilex::offscreen::Press(VK_F2);
          CGXControl* ctl = g->GetCurrentCellControl();
          CString opened, typed;
          if (ctl && ctl->IsActive()) ctl->GetCurrentText(opened);
          if (ctl && ctl->IsActive()) {
            quilex::offscreen::Press(VK_END);
            quilex::offscreen::Type("0");
            ctl->GetCurrentText(typed);
            if (typed != opened) quilex::offscreen::Press(VK_BACK);
            ctl->GetCurrentText(typed);
          }
          if (!ctl || !ctl->IsActive() || typed != opened) {
            // (a cell that edits no text, or a key it cannot take back)
            quilex::offscreen::Press(VK_ESCAPE);
            g->ResetCurrentCell();
            ASSERT_TRUE(Matches(g, m)) << what << " left alone";
            ++noEdits;
            continue;
          }
          const INT_PTR recorded = p->m_UndoList.GetCount();
          quilex::offscreen::Press(VK_RETURN);
          g->ResetCurrentCell();
          ASSERT_EQ(p->m_UndoList.GetCount(), recorded) << what << ": nothing stored, nothing to undo";
          changed = false;
          ++edits;
        }
        g->RefreshViews(TRUE);
        if (changed) {
          if (!predicted) Resync(g, m);
          if (p->m_UndoList.GetCount() > INT_PTR(undo.size())) {
            undo.push_back(undone);
            redo.clear();
          }
        }
        ASSERT_TRUE(Matches(g, m)) << (formulas ? "sheet" : "data") << " seed " << seed << " step " << step << " "
                                   << what << "\nbefore: " << before.Dump() << "\nnow: " << Cells(g, m.rows, m.cols);
      }
      ASSERT_TRUE(painted());
      TearDown();
      SetUp();
    }
  find.m_bTransaction = findTransaction;
  // both kinds of sheet, every seed, every step (the report's figure)
  std::printf(
      "random walk: 2 x %zu seeds x %d steps in %zu languages, %d operations (%d sorts predicted, %d moves past the "
      "end refused, %d edits taken back, %d cells that edit no text)\n",
      seeds.size(), kSteps, languages.size(), steps, predictedSorts, refused, edits, noEdits);
}

}  // namespace
