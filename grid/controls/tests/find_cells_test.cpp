// The grid's find and replace reach the currency, mask, date-time and
// rich-text cells: a search from the first row makes the cell that holds
// the text current, and replacing everything changes that cell's value as
// its type says; a single replace in the current cell goes into its editor
// as that kind of cell takes text, and is stored when the cell is left.
#include "english_grid.h"

#include <grid/datetime_cell.h>
#include <grid/gxcombo.h>
#include <grid/gxcombownd.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/richtext_cell.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class FindCellsTest : public EnglishGridTest {
 protected:
  // A grid whose first column, wide enough for the texts, holds cells of
  // one kind in its first rows; the grid has the focus.
  CGXGridWnd* KindGrid(DWORD rows, DWORD kindRows, WORD control, const CString& value,
                       const std::function<void(CGXStyle&)>& attrs) {
    CGXGridWnd* g = MakeGrid(rows, 2, 420, 200);
    g->SetFocus();
    g->SetColWidth(1, 1, 220);
    CGXStyle style;
    style.SetControlId(control).SetValue(value);
    attrs(style);
    g->SetStyleRange(CGXCellRange(1, 1, kindRows, 1), style);
    return g;
  }
};

void NoAttrs(CGXStyle&) {}
void PhoneMask(CGXStyle& s) { s.SetUserAttribute(GX_IDS_UA_INPUTMASK, "(###) ###-####"); }
void LongDate(CGXStyle& s) {
  s.SetUserAttribute(GX_IDS_UA_DATEFORMATTYPE, "3").SetUserAttribute(GX_IDS_UA_CUSTOMFORMAT, "dd MMMM yyyy");
}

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
      {"currency", GX_IDS_CTRL_CURRENCY, NoAttrs, "7", "1234.5", "1,234", "1,234", "234", "9", "19.50", "$19.50"},
      {"mask", GX_IDS_CTRL_MASKEDIT, PhoneMask, "1110000000", "5551234567", ") 123", ") 123", "123", "987",
       "5559874567", "(555) 987-4567"},
      {"date-time", GX_IDS_CTRL_DATETIME, LongDate, DateNumber(2024, 3, 4), DateNumber(2023, 5, 5), "may", "May", "May",
       "Dec", DateNumber(2023, 12, 5), "05 December 2023"},
      {"rich text", GX_IDS_CTRL_RICHEDIT, NoAttrs, "{\\rtf1 pear}", "{\\rtf1 {\\b red} apple}", "apple", nullptr,
       "apple", "plum", CString(), "red plum"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CGXGridWnd* g = KindGrid(6, 6, k.control, k.other, k.attrs);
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

TEST_F(FindCellsTest, ASingleReplaceGoesIntoTheCurrentCellsEditor) {
  struct Case {
    const char* name;
    WORD control;
    std::function<void(CGXStyle&)> attrs;
    CString value;
    const char *find, *with;
    const char* shown;  // the cell's text after one replace, once it is left
    CString stored;     // its value then (empty: not asked)
  } cases[] = {
      {"edit", GX_IDS_CTRL_EDIT, NoAttrs, "plum and plum", "PLUM", "fig", "fig and plum", "fig and plum"},
      {"combo", GX_IDS_CTRL_CBS_DROPDOWN, NoAttrs, "plum and plum", "plum", "fig", "fig and plum", "fig and plum"},
      {"currency", GX_IDS_CTRL_CURRENCY, NoAttrs, "1234.5", "234", "9", "$19.50", "19.50"},
      {"mask", GX_IDS_CTRL_MASKEDIT, PhoneMask, "5551234567", "123", "987", "(555) 987-4567", "5559874567"},
      {"date-time", GX_IDS_CTRL_DATETIME, LongDate, DateNumber(2023, 5, 5), "may", "Dec", "05 December 2023",
       DateNumber(2023, 12, 5)},
      {"rich text", GX_IDS_CTRL_RICHEDIT, NoAttrs, "{\\rtf1 {\\b red} apple}", "apple", "plum", "red plum", CString()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CGXGridWnd* g = KindGrid(4, 1, k.control, k.value, k.attrs);
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    g->OnReplaceSel(k.find, TRUE, FALSE, k.with);
    CGXControl* cell = g->GetControl(1, 1);
    EXPECT_TRUE(cell->IsActive()) << "the replacement is in the editor";
    EXPECT_EQ(g->GetValueRowCol(1, 1), k.value) << "nothing stored yet";
    ASSERT_TRUE(g->SetCurrentCell(2, 1));
    EXPECT_EQ(Shown(g, 1, 1), k.shown);
    if (!k.stored.IsEmpty()) {
      EXPECT_EQ(g->GetValueRowCol(1, 1), k.stored);
    }
    if (k.control == GX_IDS_CTRL_RICHEDIT) {
      EXPECT_NE(g->GetValueRowCol(1, 1).Find("\\b"), -1) << "the bold word stays bold";
    }
    DropGrid();
  }

  // in the text typed into a drawn combo box the occurrences after the
  // caret are replaced one by one, not the whole text
  CGXGridWnd* g = KindGrid(4, 1, GX_IDS_CTRL_COMBOBOX, "", NoAttrs);
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  for (const char* p = "plum and plum"; *p; ++p) g->SendMessage(WM_CHAR, (BYTE)*p, 1);
  CGXControl* combo = g->GetControl(1, 1);
  ASSERT_TRUE(combo->IsActive());
  combo->GetWndPtr()->SendMessage(EM_SETSEL, 0, 0);
  g->OnReplaceSel("plum", TRUE, FALSE, "fig");
  g->OnReplaceSel("plum", TRUE, FALSE, "fig");
  EXPECT_EQ(g->GetValueRowCol(1, 1), "");
  ASSERT_TRUE(g->SetCurrentCell(2, 1));
  EXPECT_EQ(g->GetValueRowCol(1, 1), "fig and fig");
}

// The grid hands each cell's control its find/replace record: the search
// text, the case flag and the replacement come from the record, whether
// the current position counts and whether a hit is selected from the call.
TEST_F(FindCellsTest, ACellsControlSearchesAndReplacesWithTheFindRecord) {
  struct Case {
    const char* name;
    WORD control;
    std::function<void(CGXStyle&)> attrs;
    CString value;
    const char* absent;  // not found (with match case for the edit cell)
    const char *find, *with;
    CString stored;  // the value after replacing everything
  } cases[] = {
      {"edit", GX_IDS_CTRL_EDIT, NoAttrs, "plum and Plum", "PLUM", "plum", "fig", "fig and fig"},
      {"currency", GX_IDS_CTRL_CURRENCY, NoAttrs, "1234.5", "999", "234", "9", "19.50"},
      {"mask", GX_IDS_CTRL_MASKEDIT, PhoneMask, "5551234567", "999", "123", "987", "5559874567"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CGXGridWnd* g = KindGrid(4, 4, k.control, k.value, k.attrs);
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    CGXControl* cell = g->GetControl(3, 1);
    CGXFindReplaceState state;
    state.m_strFind = k.absent;
    state.m_strReplace = k.with;
    state.m_bCase = TRUE;
    state.PrepareSearchText();
    EXPECT_FALSE(cell->FindText(state, 3, 1, FALSE, TRUE));
    EXPECT_FALSE(cell->ReplaceAll(state, 3, 1));
    state.m_strFind = k.find;
    state.m_bCase = FALSE;
    state.PrepareSearchText();
    // asked without selecting, the current cell stays
    EXPECT_TRUE(cell->FindText(state, 3, 1, FALSE, FALSE));
    DWORD r = 0, c = 0;
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, 1u);
    EXPECT_TRUE(cell->FindText(state, 3, 1, FALSE, TRUE));
    ASSERT_TRUE(g->GetCurrentCell(r, c));
    EXPECT_EQ(r, 3u) << "the found cell becomes current";
    ASSERT_TRUE(g->SetCurrentCell(1, 1));
    cell = g->GetControl(2, 1);
    EXPECT_TRUE(cell->ReplaceAll(state, 2, 1));
    EXPECT_EQ(g->GetValueRowCol(2, 1), k.stored);
    EXPECT_EQ(g->GetValueRowCol(4, 1), k.value) << "only the cell asked";
    EXPECT_FALSE(cell->ReplaceAll(state, 2, 1)) << "nothing left to replace";
    DropGrid();
  }
}

// Replace All and a single Replace in every kind of cell that edits text
// change what was found and keep the rest of the characters it lies in: a
// letter found without its marks keeps them, marks found alone keep their
// letter, and part of a flag or of an emoji sequence is no hit.
TEST_F(FindCellsTest, AReplaceKeepsTheRestOfTheCharactersItLiesIn) {
  const struct {
    const char* name;
    WORD control;
    const char* mask;
  } kinds[] = {
      {"mask", GX_IDS_CTRL_MASKEDIT, "&&&&&&&&&&&&"},
      {"mask of free text", GX_IDS_CTRL_MASKEDIT, ""},
      {"edit", GX_IDS_CTRL_EDIT, nullptr},
      {"rich text", GX_IDS_CTRL_RICHEDIT, nullptr},
  };
  const struct {
    const char *value, *find, *with;
    const char *all, *one;  // after Replace All, after one Replace
  } cases[] = {
      {"\u0E01\u0E48\u0E2D\u0E19", "\u0E01", "\u0E02", "\u0E02\u0E48\u0E2D\u0E19", "\u0E02\u0E48\u0E2D\u0E19"},
      {"Jose\u0301", "e", "E", "JosE\u0301", "JosE\u0301"},
      {"Zoe\u0308 Zoe\u0308", "e", "a", "Zoa\u0308 Zoa\u0308", "Zoa\u0308 Zoe\u0308"},
      {"\u0E01\u0E48\u0E2D\u0E19", "\u0E48", "\u0E49", "\u0E01\u0E49\u0E2D\u0E19", "\u0E01\u0E49\u0E2D\u0E19"},
      {"🇩🇪🇫🇷", "🇪🇫", "x", "🇩🇪🇫🇷", "🇩🇪🇫🇷"},
      {"👨\u200D👩\u200D👧!", "👩", "x", "👨\u200D👩\u200D👧!", "👨\u200D👩\u200D👧!"},
      // characters that would join once what lies between them is gone
      {"x\uD558y\u11AB", "y", "z", "x\uD558z\u11AB", "x\uD558z\u11AB"},
      {"x🇩y🇪", "y", "z", "x🇩z🇪", "x🇩z🇪"},
  };
  for (const auto& kind : kinds) {
    for (const auto& k : cases) {
      SCOPED_TRACE(::testing::Message() << kind.name << ": " << k.find << " in " << k.value);
      const bool rich = kind.control == GX_IDS_CTRL_RICHEDIT;
      CGXGridWnd* g = KindGrid(4, 2, kind.control, k.value, [&](CGXStyle& s) {
        if (kind.mask) s.SetUserAttribute(GX_IDS_UA_INPUTMASK, kind.mask);
      });
      auto text = [&](DWORD row) { return rich ? Shown(g, row, 1) : g->GetValueRowCol(row, 1); };
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      g->OnReplaceSel(k.find, TRUE, FALSE, k.with);
      ASSERT_TRUE(g->SetCurrentCell(3, 1));
      EXPECT_EQ(text(1), CString(k.one)) << "one Replace";
      ASSERT_TRUE(g->SetCurrentCell(2, 1));
      g->OnReplaceAll(k.find, k.with, FALSE);
      EXPECT_EQ(text(2), CString(k.all)) << "Replace All";
      DropGrid();
    }
  }
}

// Find Next goes from hit to hit in every kind of cell that edits text,
// also when a hit starts inside a character (marks found without their
// letter select the whole character), and then on to the next cell.
TEST_F(FindCellsTest, FindNextGoesOnPastAHitInsideACharacter) {
  const struct {
    const char* name;
    WORD control;
    const char* mask;
  } kinds[] = {
      {"mask", GX_IDS_CTRL_MASKEDIT, "&&&&&&&&&&&&"},
      {"mask of free text", GX_IDS_CTRL_MASKEDIT, ""},
      {"edit", GX_IDS_CTRL_EDIT, nullptr},
  };
  const struct {
    const char *value, *find;
    int hits;
  } cases[] = {
      {"Zoe\u0308 Zoe\u0308", "\u0308", 2},
      {"\u0E01\u0E48\u0E2D\u0E19 \u0E01\u0E48", "\u0E48", 2},
      {"Zoe\u0308 Zoe\u0308", "e", 2},
  };
  for (const auto& kind : kinds) {
    for (const auto& k : cases) {
      SCOPED_TRACE(::testing::Message() << kind.name << ": " << k.find << " in " << k.value);
      CGXGridWnd* g = KindGrid(4, 2, kind.control, k.value, [&](CGXStyle& s) {
        if (kind.mask) s.SetUserAttribute(GX_IDS_UA_INPUTMASK, kind.mask);
      });
      ASSERT_TRUE(g->SetCurrentCell(1, 1));
      // each hit of the first cell once, then the second cell
      for (int i = 0; i <= k.hits; ++i) {
        ASSERT_TRUE(g->OnFindNext(k.find, TRUE, FALSE)) << "Find Next " << i;
        DWORD r = 0, c = 0;
        ASSERT_TRUE(g->GetCurrentCell(r, c));
        EXPECT_EQ(r, i < k.hits ? 1u : 2u) << "Find Next " << i;
      }
      DropGrid();
    }
  }
}

// A cell kind of the application's own that searches its cells its own way
// is asked by the grid's find with the record.
class PrefixEdit : public CGXEditControl {
 public:
  using CGXEditControl::CGXEditControl;
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override {
    asked.push_back(state.m_strFind);
    return CGXEditControl::FindText(state, nRow, nCol, bCurrentPos, bSelect);
  }
  std::vector<CString> asked;
};

TEST_F(FindCellsTest, TheGridsFindAsksADerivedCellWithTheRecord) {
  constexpr WORD kPrefix = 30011;
  CGXGridWnd* g = KindGrid(4, 4, GX_IDS_CTRL_EDIT, "pear", NoAttrs);
  auto* own = new PrefixEdit(g, kPrefix);
  g->RegisterControl(kPrefix, own);
  g->SetStyleRange(CGXCellRange(1, 1, 4, 1), CGXStyle().SetControlId(kPrefix));
  g->SetStyleRange(CGXCellRange(3, 1), CGXStyle().SetValue("ripe plum"));
  ASSERT_TRUE(g->SetCurrentCell(1, 1));
  ASSERT_TRUE(g->OnFindNext("PLUM"));
  DWORD r = 0, c = 0;
  ASSERT_TRUE(g->GetCurrentCell(r, c));
  EXPECT_EQ(r, 3u);
  ASSERT_FALSE(own->asked.empty());
  EXPECT_EQ(own->asked.back(), "PLUM");
}

}  // namespace
