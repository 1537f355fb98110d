// Values typed into a sheet of formulas: the edit cell stores a number as a
// number, "=..." as a formula and anything else as a text, and every way of
// committing the typed value recalculates the sheet (as its recalculation
// mode says) and paints the cells computed from it at once.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <grid/gxctrl.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxformulasheet.h>
#include <grid/gxlistbox.h>
#include <grid/gxradio.h>
#include <grid/gxtabcombo.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FormulaEntryTest : public EnglishGridTest {
 protected:
  // A1 holds 1, B1 =A1*10 and C1 =B1+1; the grid has the focus and A1 is
  // current.
  CGXGridWnd* SheetGrid(CGXFormulaSheet*& sheet) {
    CGXGridWnd* g = MakeGrid(6, 4, 400, 200);
    sheet = new CGXFormulaSheet;
    g->GetParam()->SetData(sheet, TRUE);
    g->SetRowCount(6, 0);
    g->SetColCount(4, 0);
    sheet->SetExpressionRowCol(1, 1, "1");
    sheet->SetExpressionRowCol(1, 2, "=A1*10");
    sheet->SetExpressionRowCol(1, 3, "=B1+1");
    g->SetFocus();
    g->RefreshViews(TRUE);
    EXPECT_TRUE(g->SetCurrentCell(1, 1));
    Repaint(g);
    return g;
  }
  static void Repaint(CGXGridWnd* g) {
    g->InvalidateGrid(FALSE);
    quilex::offscreen::Pump();
  }
  // What the cell shows, as its control draws it.
  static CString Shown(CGXGridWnd* g, DWORD row, DWORD col) {
    CString s;
    g->GetControl(row, col)->GetControlText(s, row, col, nullptr, g->LookupStyleRowCol(row, col));
    return s;
  }
  // The screen's pixels of B1 and C1.
  static std::vector<COLORREF> Pixels(CGXGridWnd* g) {
    CClientDC dc(g);
    std::vector<COLORREF> v;
    for (DWORD col = 2; col <= 3; ++col) {
      const CRect rc = g->CalcCellRect(1, col);
      for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) v.push_back(dc.GetPixel(x, y));
    }
    return v;
  }
};

enum Commit { kEnter, kTab, kDown, kClick, kTransfer, kFocusLost };
enum Recalc { kAsNeeded, kForeground, kManual };

TEST_F(FormulaEntryTest, ATypedValueIsStoredByItsKindAndItsDependantsAreShown) {
  struct Case {
    const char* name;
    const char* typed;
    Commit commit;
    Recalc recalc;
    const char* expression;  // what A1 holds for editing: a number, 'text or a formula
    const char* b1;          // what B1 and C1 show afterwards
    const char* c1;
    const char* warning = nullptr;  // the start of the warning shown, if any
  } cases[] = {
      {"a number, Enter", "7", kEnter, kAsNeeded, "7", "70", "71"},
      {"a number, Tab", "7", kTab, kAsNeeded, "7", "70", "71"},
      {"a number, Down", "7", kDown, kAsNeeded, "7", "70", "71"},
      {"a number, a click on another cell", "7", kClick, kAsNeeded, "7", "70", "71"},
      {"a number, TransferCurrentCell", "7", kTransfer, kAsNeeded, "7", "70", "71"},
      {"a number, the focus going elsewhere", "7", kFocusLost, kAsNeeded, "7", "70", "71"},
      {"a number in the user's notation", "1,234.5", kEnter, kAsNeeded, "1234.5", "12345", "12346"},
      {"a text", "abc", kEnter, kAsNeeded, "'abc", "Error!", "Error!"},
      {"a formula", "=2*3", kEnter, kAsNeeded, "=2*3", "60", "61"},
      {"a number, computed at once", "7", kEnter, kForeground, "7", "70", "71"},
      // computing B1 at once finds the text: its error is the warning
      {"a text, computed at once", "abc", kEnter, kForeground, "'abc", "Error!", "Error!", "Cell B1: ERROR:"},
      {"a number, manual recalculation", "7", kTab, kManual, "7", "10", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilex::dialogs::MessageBoxAnswerer user;
    CGXFormulaSheet* sheet = nullptr;
    CGXGridWnd* g = SheetGrid(sheet);
    if (c.recalc == kForeground) sheet->SetRecalcMethod(1);
    if (c.recalc == kManual) sheet->SetManualRecalc(TRUE);
    quilex::offscreen::Type(c.typed);
    ASSERT_TRUE(g->GetCurrentCellControl()->IsActive());
    switch (c.commit) {
      case kEnter: quilex::offscreen::Press(VK_RETURN); break;
      case kTab: quilex::offscreen::Press(VK_TAB); break;
      case kDown: quilex::offscreen::Press(VK_DOWN); break;
      case kClick: {
        CPoint p = g->CalcCellRect(3, 3).CenterPoint();
        g->ClientToScreen(&p);
        quilex::offscreen::Click(p.x, p.y);
        break;
      }
      case kTransfer: EXPECT_TRUE(g->TransferCurrentCell()); break;
      case kFocusLost: m_frame->SetFocus(); break;
    }
    EXPECT_FALSE(g->GetCurrentCellControl() && g->GetCurrentCellControl()->IsActive());
    CString expression;
    sheet->GetExpressionRowCol(1, 1, expression);
    EXPECT_EQ(expression, c.expression);
    EXPECT_EQ(Shown(g, 1, 2), c.b1);
    EXPECT_EQ(Shown(g, 1, 3), c.c1);
    if (c.warning) {
      ASSERT_EQ(user.Count(), 1u);
      EXPECT_EQ(user.Last().call.text.find(c.warning), 0u) << user.Last().call.text;
    } else {
      EXPECT_EQ(user.Count(), 0u) << user.Last().call.text;
    }
    // the screen already shows what a fresh paint shows
    const auto committed = Pixels(g);
    Repaint(g);
    EXPECT_TRUE(committed == Pixels(g));
    DropGrid();
  }
}

// A formula that does not compile is not stored: its error is the warning,
// and the cell stays current with what was typed.
TEST_F(FormulaEntryTest, AFormulaThatDoesNotCompileKeepsTheTypedText) {
  quilex::dialogs::MessageBoxAnswerer user;
  CGXFormulaSheet* sheet = nullptr;
  CGXGridWnd* g = SheetGrid(sheet);
  quilex::offscreen::Type("=1+");
  quilex::offscreen::Press(VK_RETURN);
  ASSERT_EQ(user.Count(), 1u);
  EXPECT_EQ(user.Last().call.text.find("Cell A1: "), 0u) << user.Last().call.text;
  DWORD r = 0, col = 0;
  ASSERT_TRUE(g->GetCurrentCell(r, col));
  EXPECT_EQ(col, 1u);
  CGXControl* ctrl = g->GetCurrentCellControl();
  EXPECT_TRUE(ctrl->IsActive());
  CString text;
  ctrl->GetCurrentText(text);
  EXPECT_EQ(text, "=1+");
  CString expression;
  sheet->GetExpressionRowCol(1, 1, expression);
  EXPECT_EQ(expression, "1");
  EXPECT_EQ(Shown(g, 1, 2), "10");
}

// A formula and a text are edited as the sheet holds them: left unchanged
// they stay what they are, changed they are stored by the same rules.
TEST_F(FormulaEntryTest, AFormulaOrATextIsEditedAsItsExpression) {
  CGXFormulaSheet* sheet = nullptr;
  CGXGridWnd* g = SheetGrid(sheet);
  sheet->SetExpressionRowCol(2, 1, "'12");
  struct Case {
    DWORD row, col;
    const char* edited;    // what F2 shows
    const char* appended;  // typed at its end before Enter (null: Enter alone)
    const char* stored;    // the cell's expression afterwards
    const char* b1;        // what B1 shows afterwards
  } cases[] = {
      // one after the other
      {1, 2, "=A1*10", nullptr, "=A1*10", "10"},
      {1, 2, "=A1*10", "0", "=A1*100", "100"},
      {2, 1, "'12", nullptr, "'12", "100"},
      {2, 1, "'12", "3", "'123", "100"},
      {1, 1, "1", "5", "15", "1500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    ASSERT_TRUE(g->SetCurrentCell(c.row, c.col));
    quilex::offscreen::Press(VK_F2);
    CGXControl* ctrl = g->GetCurrentCellControl();
    ASSERT_TRUE(ctrl->IsActive());
    CString text;
    ctrl->GetCurrentText(text);
    EXPECT_EQ(text, c.edited);
    if (c.appended) {
      quilex::offscreen::Press(VK_END);
      quilex::offscreen::Type(c.appended);
    }
    quilex::offscreen::Press(VK_RETURN);
    CString expression;
    sheet->GetExpressionRowCol(c.row, c.col, expression);
    EXPECT_EQ(expression, c.stored);
    EXPECT_EQ(Shown(g, 1, 2), c.b1);
  }
}

// The combos, drawn and windowed, and the currency cell store a typed or
// picked number as the edit cell does, with every digit it has, so the
// formulas that read the cell compute with it; an item picked from a list
// kept to its items keeps its text.
TEST_F(FormulaEntryTest, CombosAndCurrencyCellsStoreANumberAsANumber) {
  struct Case {
    const char* name;
    WORD control;
    const char* choices;
    const char* typed;  // null: an item picked in the opened list with Down
    const char* expression;
    const char* b1;
  } cases[] = {
      {"free text", GX_IDS_CTRL_COMBOBOX, "5\n7", "7", "7", "70"},
      {"text of the list", GX_IDS_CTRL_TEXTFIT, "5\n7", "7", "7", "70"},
      {"zero-based index", GX_IDS_CTRL_ZEROBASED, "a\nb\nc", nullptr, "2", "20"},
      {"tabbed, key column", GX_IDS_CTRL_TABBED_COMBOBOX, "Name\tCode\nFive\t5\nSeven\t7", "S", "7", "70"},
      {"windowed, editable", GX_IDS_CTRL_CBS_DROPDOWN, "5\n7", "20", "20", "200"},
      {"windowed, 17 digits", GX_IDS_CTRL_CBS_DROPDOWN, "", "12345678901234567", "12345678901234568",
       "1.2345678901235e+17"},
      // nothing chosen yet: the windowed list opens on no item (Down picks
      // the first), the windowed tabbed one on its first row
      {"windowed drop list", GX_IDS_CTRL_CBS_DROPDOWNLIST, "5\n7\n9", nullptr, "5", "50"},
      {"windowed tabbed drop list", GX_IDS_CTRL_CBS_TABBED_DROPDOWNLIST, "Five\t5\nSeven\t7", nullptr, "7", "70"},
      // a code picked from a list keeps its text: "0002" is no number, and
      // the number 2 is no item of the list
      {"windowed drop list of codes", GX_IDS_CTRL_CBS_DROPDOWNLIST, "0001\n0002", nullptr, "'0001", "Error!"},
      {"text of a list of codes", GX_IDS_CTRL_TEXTFIT, "0001\n0002", nullptr, "'0002", "Error!"},
      {"tabbed, a key column of codes", GX_IDS_CTRL_TABBED_COMBOBOX, "One\t0001\nTwo\t0002", nullptr, "'0002",
       "Error!"},
      {"currency", GX_IDS_CTRL_CURRENCY, "", "2.25", "2.25", "22.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGXFormulaSheet* sheet = nullptr;
    CGXGridWnd* g = SheetGrid(sheet);
    CGXStyle style;
    style.SetControlId(c.control).SetChoiceList(c.choices);
    style.SetUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, "1");
    style.SetUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, "0");
    g->SetStyleRange(CGXCellRange(1, 1), &style);
    if (c.typed) {
      quilex::offscreen::Type(c.typed);
    } else {
      // Alt+Down opens the list; Down picks the next item
      quilex::offscreen::Key(VK_MENU, true);
      quilex::offscreen::Press(VK_DOWN);
      quilex::offscreen::Key(VK_MENU, false);
      quilex::offscreen::Press(VK_DOWN);
      quilex::offscreen::Press(VK_RETURN);
    }
    quilex::offscreen::Press(VK_TAB);
    CString expression;
    sheet->GetExpressionRowCol(1, 1, expression);
    EXPECT_EQ(expression, c.expression);
    EXPECT_EQ(Shown(g, 1, 2), c.b1);
    DropGrid();
  }
}

// Cells that store a state, an index, a picked line or a date of their own
// store a number's text as a number too; a text that is no number's own
// text ("007") stays a text.
TEST_F(FormulaEntryTest, CheckBoxesRadioButtonsListsAndDatesStoreNumbers) {
  struct Case {
    const char* name;
    WORD control;
    const char* choices;
    const char* expression;
    const char* b1;
  } cases[] = {
      {"check box", GX_IDS_CTRL_CHECKBOX, "", "1", "10"},
      {"radio buttons", GX_IDS_CTRL_RADIOBTN, "a\nb\nc", "1", "10"},
      {"list", GX_IDS_CTRL_LISTBOX, "5\n7\n9", "7", "70"},
      {"list of texts", GX_IDS_CTRL_LISTBOX, "5\n007\n9", "'007", "Error!"},
      {"date", GX_IDS_CTRL_DATETIME, "", "45657", "456570"},  // 31 December 2024
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGXFormulaSheet* sheet = nullptr;
    CGXGridWnd* g = SheetGrid(sheet);
    g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle()
                                              .SetControlId(c.control)
                                              .SetChoiceList(c.choices)
                                              .SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3")
                                              .SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd.MM.yyyy"));
    g->SetValueRange(CGXCellRange(1, 1), "", 0, 0, GX_UPDATENOW);
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    CGXControl* ctrl = g->GetCurrentCellControl();
    ASSERT_TRUE(ctrl);
    if (c.control == GX_IDS_CTRL_CHECKBOX) {
      static_cast<CGXCheckBox*>(ctrl)->OnClickedButton(nullptr);
    } else if (c.control == GX_IDS_CTRL_RADIOBTN) {
      g->SendMessage(WM_CHAR, ' ', 1);  // the first button, then the second
      g->SendMessage(WM_CHAR, ' ', 1);
    } else if (c.control == GX_IDS_CTRL_DATETIME) {
      for (char ch : std::string("31122024")) g->SendMessage(WM_CHAR, (WPARAM)ch, 1);
      ASSERT_TRUE(g->SetCurrentCell(2, 1));
    } else {
      quilex::offscreen::Press(VK_HOME);
      quilex::offscreen::Pump();
      quilex::offscreen::Press(VK_DOWN);
      quilex::offscreen::Press(VK_DOWN);
      quilex::offscreen::Press(VK_TAB);
    }
    g->RefreshViews(TRUE);
    CString expression;
    sheet->GetExpressionRowCol(1, 1, expression);
    EXPECT_EQ(expression, c.expression);
    EXPECT_EQ(Shown(g, 1, 2), c.b1);
    DropGrid();
  }
}

// A number of the sheet is edited in the windowed combo and shown and
// edited in the currency cell with every digit it holds: stored back, it
// stays the same number.
TEST_F(FormulaEntryTest, WindowedCellsEditEveryDigitOfANumber) {
  struct Case {
    const char* name;
    WORD control;
    double value;
    const char* decimals;  // of the currency cell
    const char* shown;     // what the inactive cell shows
    const char* edited;    // the editor's value
  } cases[] = {
      {"editable combo", GX_IDS_CTRL_CBS_DROPDOWN, 0.30000000000000004, "2", "0.3", "0.30000000000000004"},
      {"currency", GX_IDS_CTRL_CURRENCY, 1234567890123.45, "2", "$1,234,567,890,123.45", "1234567890123.45"},
      {"currency, a small amount", GX_IDS_CTRL_CURRENCY, 0.00001, "5", "$0.00001", "0.00001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGXFormulaSheet* sheet = nullptr;
    CGXGridWnd* g = SheetGrid(sheet);
    CGXStyle style;
    style.SetControlId(c.control).SetUserAttribute(GX_IDS_UA_CURNUMDECIMALS, c.decimals);
    g->SetStyleRange(CGXCellRange(2, 1), &style);
    ASSERT_TRUE(sheet->SetNumberRowCol(2, 1, c.value));
    g->RefreshViews(TRUE);
    EXPECT_EQ(Shown(g, 2, 1), c.shown);
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    CGXControl* ctrl = g->GetCurrentCellControl();
    ASSERT_TRUE(ctrl);
    ctrl->SetActive(TRUE);
    CString edited;
    ASSERT_TRUE(ctrl->GetValue(edited));
    EXPECT_EQ(edited, c.edited);
    ctrl->SetModify(TRUE);  // stored back as the editor holds it
    quilex::offscreen::Press(VK_TAB);
    double d = 0;
    sheet->GetNumberRowCol(2, 1, &d);
    EXPECT_EQ(d, c.value);
    CString expression;
    sheet->GetExpressionRowCol(2, 1, expression);
    EXPECT_EQ(expression, GXNumberText(c.value).c_str()) << "a number";
    DropGrid();
  }
}

// The combos that can be typed into give a number of the sheet to edit in
// the user's notation, with every digit, which is how the sheet reads what
// is typed: stored back it is the same number in every language.
TEST_F(FormulaEntryTest, CombosEditANumberInTheUsersNotation) {
  const struct {
    double value;
    const char *point, *comma;
  } values[] = {{0.30000000000000004, "0.30000000000000004", "0,30000000000000004"},
                {1.234, "1.234", "1,234"},
                {-1234.5, "-1234.5", "-1234,5"}};
  for (const auto& l : NumberLanguages()) {
    UserLanguageScope language(l.table);
    for (WORD control : {GX_IDS_CTRL_COMBOBOX, GX_IDS_CTRL_CBS_DROPDOWN}) {
      for (const auto& v : values) {
        SCOPED_TRACE(std::string(l.name) + (control == GX_IDS_CTRL_COMBOBOX ? " drawn " : " windowed ") + v.point);
        CGXFormulaSheet* sheet = nullptr;
        CGXGridWnd* g = SheetGrid(sheet);
        g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetControlId(control).SetChoiceList("1\n2"));
        ASSERT_TRUE(sheet->SetNumberRowCol(2, 1, v.value));
        ASSERT_TRUE(g->SetCurrentCell(2, 1));
        CGXControl* ctrl = g->GetCurrentCellControl();
        ASSERT_TRUE(ctrl);
        ctrl->SetActive(TRUE);
        CString edited;
        ctrl->GetCurrentText(edited);
        EXPECT_EQ(edited, l.comma ? v.comma : v.point);
        ctrl->SetModify(TRUE);  // stored back as the editor holds it
        quilex::offscreen::Press(VK_TAB);
        CString expression;  // the same number, as the sheet gives it to edit
        sheet->GetExpressionRowCol(2, 1, expression);
        EXPECT_EQ(expression, l.comma ? v.comma : v.point);
        DropGrid();
      }
    }
  }
}

// The valid range reads a typed text as the sheet stores it: in the user's
// notation, so that "12,4" is 12.4 in German, within 12.1 to 13, and
// "13,5" is refused.
TEST_F(FormulaEntryTest, TheValidRangeReadsTheTextAsTheSheetStoresIt) {
  const struct {
    const char* name;
    quilex::LocaleTable table;
    const char* typed;
    bool passes;
    double stored;
  } cases[] = {
      {"English", quilex::EnglishUSLocale(), "12.4", true, 12.4},
      {"English", quilex::EnglishUSLocale(), "13.5", false, 0},
      {"German", quilex::GermanTestLocale(), "12,4", true, 12.4},
      {"German", quilex::GermanTestLocale(), "13,5", false, 0},
      {"French", FrenchTestLocale(), "12,75", true, 12.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.typed);
    UserLanguageScope language(c.table);
    quilex::dialogs::MessageBoxAnswerer user;
    CGXFormulaSheet* sheet = nullptr;
    CGXGridWnd* g = SheetGrid(sheet);
    CGXStyle ranged;
    ranged.SetUserAttribute(GX_IDS_UA_VALID_MIN, "12.1").SetUserAttribute(GX_IDS_UA_VALID_MAX, "13");
    ranged.SetUserAttribute(GX_IDS_UA_VALID_MSG, "12.1 to 13");
    g->SetStyleRange(CGXCellRange(1, 1), &ranged);
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    quilex::offscreen::Type(c.typed);
    quilex::offscreen::Press(VK_TAB);
    DWORD r = 0, col = 0;
    g->GetCurrentCell(r, col);
    EXPECT_EQ(col, c.passes ? 2u : 1u);
    EXPECT_EQ(user.Count(), c.passes ? 0u : 1u);
    if (c.passes) {
      double d = 0;
      sheet->GetNumberRowCol(1, 1, &d);
      EXPECT_EQ(d, c.stored);
    }
    DropGrid();
  }
}

// A value stored with style type 1 is an expression of the sheet (a
// formula computes); type 0 keeps it a text.
TEST_F(FormulaEntryTest, ValuesStoredWithTheExpressionTypeAreFormulas) {
  CGXFormulaSheet* sheet = nullptr;
  CGXGridWnd* g = SheetGrid(sheet);
  ASSERT_TRUE(g->SetValueRange(CGXCellRange(2, 1), "=A1*5", 0, 1, GX_UPDATENOW));
  ASSERT_TRUE(g->SetValueRange(CGXCellRange(2, 2), "=A1*5", 0, 0, GX_UPDATENOW));
  CString expression;
  sheet->GetExpressionRowCol(2, 1, expression);
  EXPECT_EQ(expression, "=A1*5");
  EXPECT_EQ(Shown(g, 2, 1), "5");
  sheet->GetExpressionRowCol(2, 2, expression);
  EXPECT_EQ(expression, "'=A1*5");
  EXPECT_EQ(Shown(g, 2, 2), "=A1*5");
}

// A plain data store keeps a typed number as the text typed.
TEST_F(FormulaEntryTest, APlainGridStoresTheTypedText) {
  CGXGridWnd* g = MakeGrid(6, 4, 400, 200);
  g->SetFocus();
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  quilex::offscreen::Type("=2*3");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(1, 1), "=2*3");
  quilex::offscreen::Type("7");
  quilex::offscreen::Press(VK_RETURN);
  EXPECT_EQ(g->GetValueRowCol(1, 2), "7");
  EXPECT_EQ(g->LookupStyleRowCol(1, 2).GetValueType(), 0u);
}

}  // namespace

// Every cell type that can be typed into, opened on a formula sheet's date
// whose format shows less than it holds and stored back as it opened (a key
// typed and taken back), leaves the date and its format as they were.
TEST_F(FormulaEntryTest, EveryTypedCellKeepsADateItOpenedOn) {
  const double value = COleDateTime(2020, 3, 15, 18, 0, 0).m_dt;
  for (const auto& l : NumberLanguages()) {
    UserLanguageScope language(l.table);
    for (WORD control :
         {GX_IDS_CTRL_EDIT, GX_IDS_CTRL_COMBOBOX, GX_IDS_CTRL_CBS_DROPDOWN, GX_IDS_CTRL_SPINEDIT, GX_IDS_CTRL_HOTSPOT,
          GX_IDS_CTRL_SCROLLEDIT, GX_IDS_CTRL_TEXTFIT, GX_IDS_CTRL_CBS_TABBED_DROPDOWN})
      for (UINT format : {8u, 9u, 10u, 11u, 13u, 16u, 17u, 18u, 25u, 26u, 27u}) {
        SCOPED_TRACE(std::string(l.name) + " control " + std::to_string(control) + " code " + std::to_string(format));
        CGXFormulaSheet* sheet = nullptr;
        CGXGridWnd* g = SheetGrid(sheet);
        g->SetStyleRange(CGXCellRange(2, 1), &CGXStyle().SetControlId(control).SetChoiceList("1\n2"));
        ASSERT_TRUE(sheet->SetNumberRowCol(2, 1, value));
        ASSERT_TRUE(sheet->SetFormatRowCol(2, 1, format, 0));
        ASSERT_TRUE(g->SetCurrentCell(2, 1));
        quilex::offscreen::Press(VK_F2);
        quilex::offscreen::Press(VK_END);
        quilex::offscreen::Type("0");
        quilex::offscreen::Press(VK_BACK);
        quilex::offscreen::Press(VK_TAB);
        double back = 0;
        sheet->GetNumberRowCol(2, 1, &back);
        EXPECT_EQ(back, value);
        EXPECT_EQ(sheet->GetFormatRowCol(2, 1), format);
        DropGrid();
      }
  }
}
