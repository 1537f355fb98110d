// The grid's find and replace reach the currency, mask, date-time and
// rich-text cells: a search from the first row makes the cell that holds
// the text current, and replacing everything changes that cell's value as
// its type says.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/richtext_cell.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class FindCellsTest : public EnglishGridTest {};

CString DateNumber(int y, int mo, int d) {
  CString s;
  s.Format("%.13g", (double)COleDateTime(y, mo, d, 0, 0, 0).m_dt);
  return s;
}

CString Shown(CGXGridCore* g, DWORD r, DWORD c) {
  CString s;
  g->GetControl(r, c)->GetControlText(s, r, c, nullptr, g->LookupStyleRowCol(r, c));
  return s;
}

// The text the active cell has selected.
CString Selected(CGXControl* c) {
  CString s;
  if (auto* m = dynamic_cast<CGXMaskControl*>(c)) m->GetSelectedText(s);
  else if (auto* d = dynamic_cast<CGXDateTimeCtrl*>(c)) d->GetSelectedText(s);
  else if (auto* m2 = dynamic_cast<CGXCurrencyEdit*>(c)) {
    int a = 0, b = 0;
    m2->GetSelection(a, b);
    s = m2->GetText().Mid(a, b - a);
  }
  return s;
}

TEST_F(FindCellsTest, TheGridsFindAndReplaceReachEachCellType) {
  struct Case {
    const char* name;
    WORD control;
    std::function<void(CGXStyle&)> attrs;
    CString other, value;  // the other rows' value and row 4's
    const char* find;
    const char* selected;  // what the found cell selects (null: not asked)
    const char *replace, *with;
    CString stored;  // row 4's value after replacing everything (empty: not asked)
    const char* shown;
  } cases[] = {
      {"currency", GX_IDS_CTRL_CURRENCY, [](CGXStyle&) {}, "7", "1234.5", "1,234", "1,234", "234", "9", "19.50",
       "$19.50"},
      {"mask", GX_IDS_CTRL_MASKEDIT, [](CGXStyle& s) { s.SetUserAttribute(GX_IDS_UA_INPUTMASK, "(###) ###-####"); },
       "1110000000", "5551234567", ") 123", ") 123", "123", "987", "5559874567", "(555) 987-4567"},
      {"date-time", GX_IDS_CTRL_DATETIME,
       [](CGXStyle& s) {
         s.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3").SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd MMMM yyyy");
       },
       DateNumber(2024, 3, 4), DateNumber(2023, 5, 5), "may", "May", "May", "Dec", DateNumber(2023, 12, 5),
       "05 December 2023"},
      {"rich text", GX_IDS_CTRL_RICHEDIT, [](CGXStyle&) {}, "{\\rtf1 pear}", "{\\rtf1 {\\b red} apple}", "apple",
       nullptr, "apple", "plum", CString(), "red plum"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CGXGridWnd* g = MakeGrid(6, 2, 420, 200);
    g->SetFocus();
    g->SetColWidth(1, 1, 220);
    CGXStyle style;
    style.SetControl(k.control).SetValue(k.other);
    k.attrs(style);
    g->SetStyleRange(CGXCellRange(1, 1, 6, 1), style);
    g->SetStyleRange(CGXCellRange(4, 1), CGXStyle().SetValue(k.value));
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    // the grid's find, from the current cell down
    ASSERT_TRUE(g->OnFindNext(k.find));
    DWORD r = 0, c = 0;
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, 4u);
    CGXControl* cell = g->GetControl(4, 1);
    if (k.selected) {
      EXPECT_TRUE(cell->IsActive());
      EXPECT_EQ(Selected(cell), k.selected);
    }
    // nothing further down: the current cell stays
    EXPECT_FALSE(g->OnFindNext("no such text"));
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, 4u);
    // replacing everything from the first row on
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    g->OnReplaceAll(k.replace, k.with, FALSE);
    if (!k.stored.IsEmpty()) {
      EXPECT_EQ(g->GetValueRowCol(4, 1), k.stored);
    }
    EXPECT_EQ(Shown(g, 4, 1), k.shown);
    EXPECT_EQ(g->GetValueRowCol(2, 1), k.other) << "the other rows keep their values";
    DropGrid();
  }
}

}  // namespace
