// Find and replace: searching the current column, case, direction, replace
// in the cell and in the column as one undo step, the dialog and its
// registered message.
#include "fixture.h"

#include <grid/gxcombo.h>
#include <grid/gxctrl.h>
#include <grid/gxnumfmt.h>
#include <grid/richtext_cell.h>
#include <gtest/gtest.h>
#include <platform/commdlg.h>
#include <platform/locale.h>

#include <platform/testing/property.h>

#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using FindTest = FeatureTest;

void Column(CGXGridCore* g, std::initializer_list<const char*> values) {
  DWORD r = 1;
  for (const char* v : values) g->SetValueRange(CGXCellRange(r++, 2), v, 0, 0);
}

DWORD CurrentRow(CGXGridCore* g) {
  DWORD r = 0, c = 0;
  g->GetCurrentCell(r, c);
  return r;
}

TEST_F(FindTest, FindNextSearchesTheColumnBothWays) {
  LoggingGridWnd* g = MakeGrid(8, 3);
  Column(g, {"alpha", "Beta", "gamma", "BETA blocker", "delta", "beta"});
  g->SetCurrentCell(1, 2);
  ASSERT_TRUE(g->OnFindNext("beta", TRUE, FALSE));
  EXPECT_EQ(CurrentRow(g), 2u);
  ASSERT_TRUE(g->OnFindNext("beta", TRUE, FALSE));
  EXPECT_EQ(CurrentRow(g), 4u);
  ASSERT_TRUE(g->OnFindNext("beta", TRUE, TRUE));
  EXPECT_EQ(CurrentRow(g), 6u) << "matching case skips the capitals";
  EXPECT_FALSE(g->OnFindNext("beta", TRUE, FALSE)) << "nothing below";
  ASSERT_TRUE(g->OnFindNext("ALPHA", FALSE, FALSE));
  EXPECT_EQ(CurrentRow(g), 1u) << "upwards";
  EXPECT_FALSE(g->OnFindNext("", TRUE, FALSE)) << "an empty text finds nothing";
  g->m_pFindReplaceImp = nullptr;
  EXPECT_FALSE(g->OnFindNext("beta", TRUE, FALSE));
}

// Ignoring case folds every alphabet as the user's locale does, in the
// "C" locale as in a German one; replacing keeps the rest of the text.
TEST_F(FindTest, CaseIsIgnoredInEveryAlphabet) {
  for (const quilex::LocaleTable* table : {&quilex::EnglishUSLocale(), &quilex::GermanTestLocale()}) {
    SCOPED_TRACE(table->Get(LOCALE_SLANGUAGE));
    quilex::LocaleScope scope(*table);
    LoggingGridWnd* g = MakeGrid(8, 3);
    Column(g, {"x", "Herr M\xC3\x9CLLER", "FRAN\xC3\x87OIS", "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91",
               "\xD0\x9C\xD0\x98\xD0\xA0"});
    g->SetCurrentCell(1, 2);
    ASSERT_TRUE(g->OnFindNext("m\xC3\xBCller", TRUE, FALSE));
    EXPECT_EQ(CurrentRow(g), 2u);
    ASSERT_TRUE(g->OnFindNext("fran\xC3\xA7ois", TRUE, FALSE));
    EXPECT_EQ(CurrentRow(g), 3u);
    ASSERT_TRUE(g->OnFindNext("\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", TRUE, FALSE));
    EXPECT_EQ(CurrentRow(g), 4u);
    ASSERT_TRUE(g->OnFindNext("\xD0\xBC\xD0\xB8\xD1\x80", TRUE, FALSE));
    EXPECT_EQ(CurrentRow(g), 5u);
    EXPECT_FALSE(g->OnFindNext("m\xC3\xBCller", TRUE, TRUE)) << "matching case finds no capitals";
    g->SetCurrentCell(1, 2);
    g->OnReplaceAll("m\xC3\xBCller", "Meier", FALSE);
    EXPECT_STREQ(g->GetValueRowCol(2, 2), "Herr Meier");
    TearDown();
    SetUp();
  }
}

// In Turkish i/İ and ı/I are the case pairs (another number of bytes):
// the hits, their selection and replace all follow them; in English the
// dotted and dotless letters fold to i as well.
TEST_F(FindTest, TurkishPairsAreFoundSelectedAndReplacedWhole) {
  const quilex::LocaleTable* C = &quilex::EnglishUSLocale();
  const quilex::LocaleTable* tr = &quilex::TurkishTestLocale();
  const struct {
    const quilex::LocaleTable* table;
    const char* find;
    std::vector<DWORD> rows;
  } cases[] = {
      {tr, "istanbul", {3, 4}}, {tr, "\xC4\xB0STANBUL", {3, 4}}, {tr, "\xC4\xB1l\xC4\xB1k", {5, 6}},
      {tr, "ILIK", {5, 6}},     {C, "istanbul", {2, 3, 4}},      {C, "\xC4\xB1l\xC4\xB1k", {5, 6, 7}},
  };
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    LoggingGridWnd* g = MakeGrid(8, 3);
    Column(g, {"x", "ISTANBUL", "\xC4\xB0STANBUL", "istanbul", "ILIK SU", "\xC4\xB1l\xC4\xB1k su", "ilik"});
    g->SetCurrentCell(1, 2);
    std::vector<DWORD> rows;
    while (rows.size() < 8 && g->OnFindNext(c.find, TRUE, FALSE)) rows.push_back(CurrentRow(g));
    EXPECT_EQ(rows, c.rows) << c.table->Get(LOCALE_SLANGUAGE) << ": " << c.find;
    TearDown();
    SetUp();
  }
  quilex::LocaleScope scope(*tr);
  LoggingGridWnd* g = MakeGrid(8, 3);
  Column(g, {"x", "ISTANBUL", "\xC4\xB0STANBUL", "istanbul", "ILIK SU", "\xC4\xB1l\xC4\xB1k su", "ilik"});
  g->SetCurrentCell(1, 2);
  ASSERT_TRUE(g->OnFindNext("istanbul", TRUE, FALSE));
  auto* edit = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  int s0 = 0, s1 = 0;
  edit->GetEditWnd()->GetSel(s0, s1);
  EXPECT_EQ(std::make_pair(s0, s1), std::make_pair(0, 9)) << "the whole of \"\xC4\xB0STANBUL\"";
  g->SetCurrentCell(1, 2);
  g->OnReplaceAll("i", "x", FALSE);
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "ISTANBUL");
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "xSTANBUL");
  EXPECT_STREQ(g->GetValueRowCol(4, 2), "xstanbul");
  EXPECT_STREQ(g->GetValueRowCol(6, 2), "\xC4\xB1l\xC4\xB1k su");
  EXPECT_STREQ(g->GetValueRowCol(7, 2), "xlxk");
}

TEST_F(FindTest, TheCellsSearchTheirOwnTexts) {
  // English words ("LIME", "spikes"): their i and I are a pair in English, not in Turkish
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  LoggingGridWnd* g = MakeGrid(8, 3);
  Column(g, {"x", "burst spike spike", "y"});
  g->SetStyleRange(
      CGXCellRange(3, 2),
      &CGXStyle().SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST_EX).SetChoiceList("Spikes\nBursts").SetValue("0"));
  g->SetCurrentCell(1, 2);
  // the edit cell finds each occurrence inside its text in turn
  ASSERT_TRUE(g->OnFindNext("spike", TRUE, FALSE));
  EXPECT_EQ(CurrentRow(g), 2u);
  auto* edit = static_cast<CGXEditControl*>(g->GetCurrentCellControl());
  ASSERT_TRUE(edit->IsActive());
  int s0 = 0, s1 = 0;
  edit->GetEditWnd()->GetSel(s0, s1);
  EXPECT_EQ(s0, 6);
  ASSERT_TRUE(g->OnFindNext("spike", TRUE, FALSE));
  EXPECT_EQ(CurrentRow(g), 2u) << "the second occurrence in the same cell";
  edit->GetEditWnd()->GetSel(s0, s1);
  EXPECT_EQ(s0, 12);
  // a combo cell is searched in the text it shows, not its stored index
  ASSERT_TRUE(g->OnFindNext("SPIKES", TRUE, FALSE));
  EXPECT_EQ(CurrentRow(g), 3u);
  EXPECT_FALSE(g->OnFindNext("0", TRUE, FALSE));
}

TEST_F(FindTest, ReplaceInTheCellAndReplaceAllAsOneStep) {
  LoggingGridWnd* g = MakeGrid(8, 3);
  Column(g, {"a-a", "b", "xa", "A"});
  g->SetCurrentCell(1, 2);
  g->OnReplaceSel("a", TRUE, TRUE, "o");
  CString text;
  g->GetCurrentCellControl()->GetCurrentText(text);
  EXPECT_EQ(text, "o-a") << "the cell's editor took the replacement";
  EXPECT_EQ(CurrentRow(g), 1u) << "the next occurrence is in the same cell";
  g->OnReplaceSel("a", TRUE, TRUE, "o");
  EXPECT_STREQ(g->GetValueRowCol(1, 2), "o-o");
  EXPECT_EQ(CurrentRow(g), 3u);
  g->SetCurrentCell(1, 2);
  GXGetFindReplaceState().m_bTransaction = TRUE;
  INT_PTR before = g->GetParam()->m_UndoList.GetCount();
  // the replacement holds the search text: every occurrence once, no loop
  g->OnReplaceAll("o", "oo", FALSE);
  EXPECT_STREQ(g->GetValueRowCol(1, 2), "oo-oo");
  g->OnReplaceAll("A", "<$>", FALSE);
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "x<$>");
  EXPECT_STREQ(g->GetValueRowCol(4, 2), "<$>");
  EXPECT_EQ(g->GetParam()->m_UndoList.GetCount(), before + 2);
  ASSERT_TRUE(g->Undo());
  EXPECT_STREQ(g->GetValueRowCol(3, 2), "xa");
  EXPECT_STREQ(g->GetValueRowCol(4, 2), "A");
  g->OnReplaceAll("", "never", FALSE);
  EXPECT_STREQ(g->GetValueRowCol(2, 2), "b");
}

// A plain grid keeps a text as it was typed: Replace All on a number it
// shows in C notation changes the text the user saw, whatever the
// desktop's decimal separator ("2.5" becomes "2.6", not "2,6").
TEST_F(FindTest, ReplaceAllOnAPlainGridsNumberChangesTheTextShown) {
  const GX_NUMBER_SEPARATORS saved = GXNumberSeparators();
  GXNumberSeparators() = {",", "."};
  LoggingGridWnd* g = MakeGrid(4, 2);
  g->SetStyleRange(CGXCellRange(1, 1), &CGXStyle().SetValue("2.5").SetValueType(CGXStyle::valueNumber));
  g->SetCurrentCell(1, 1);
  g->OnReplaceAll("5", "6", FALSE);
  EXPECT_STREQ(g->GetValueRowCol(1, 1), "2.6");
  GXNumberSeparators() = saved;
}

// Find Next answers each hit once, as a search of the cells' texts by
// whole characters finds them (every occurrence, in the column's order),
// and then nothing: for search texts cut out of the cells' texts anywhere,
// inside a character too (such a text matches whole characters only, or
// nothing), with and without matching case.  Fixed seeds.
TEST_F(FindTest, FindNextAnswersEachHitOnce) {
  const char* const pieces[] = {"a", "A",           "\xC3\xA4", "\xC3\x84", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E",
                                "x", "\xE4\xB8\xAD"};
  const DWORD rows = 12;
  // where find stands in text as whole characters, overlapping hits too
  auto hits = [](const std::string& text, const std::string& find) {
    auto starts = [&](size_t i) { return i >= text.size() || ((unsigned char)text[i] & 0xC0) != 0x80; };
    int n = 0;
    for (size_t at = text.find(find); !find.empty() && at != std::string::npos; at = text.find(find, at + 1))
      n += starts(at) && starts(at + find.size());
    return n;
  };
  quilex::testing::CaseWatch watch("FindTest.FindNextAnswersEachHitOnce");
  for (unsigned seed : quilex::testing::PropertySeeds(40)) {
    watch.Start("seed " + std::to_string(seed));
    std::mt19937 rng{seed};
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    LoggingGridWnd* g = MakeGrid(rows, 2);
    std::vector<std::string> texts(rows + 1);
    for (DWORD r = 2; r <= rows; ++r) {
      for (size_t k = pick(5); k > 0; --k) texts[r] += pieces[pick(std::size(pieces))];
      g->SetValueRange(CGXCellRange(r, 2), texts[r].c_str(), 0, 0);
    }
    // bytes cut out of a cell's text, or pieces
    const std::string& from = texts[2 + pick(rows - 1)];
    std::string find;
    if (!from.empty() && pick(3) > 0) {
      const size_t at = pick(from.size());
      find = from.substr(at, 1 + pick(from.size() - at));
    } else {
      find = pieces[pick(std::size(pieces))];
    }
    const bool matchCase = pick(2) == 0;
    // ignoring case, both texts as their letters fold
    auto folded = [&](const std::string& t) { return matchCase ? t : quilex::FoldText(t); };
    std::string expected, answered;
    size_t total = 0;
    for (DWORD r = 2; r <= rows; ++r) {
      const int n = hits(folded(texts[r]), folded(find));
      total += size_t(n);
      for (int i = 0; i < n; ++i) expected += std::to_string(r) + " ";
    }
    g->SetCurrentCell(1, 2);
    // (bounded: a search that answers the same hit again ends the case)
    for (size_t call = 0; call <= total + rows && g->OnFindNext(find.c_str(), TRUE, matchCase); ++call)
      answered += std::to_string(CurrentRow(g)) + " ";
    std::string shown;
    for (unsigned char ch : find) shown += ch < 0x80 ? std::string(1, char(ch)) : "\\x" + std::to_string(ch);
    EXPECT_EQ(answered, expected) << "seed " << seed << ": \"" << shown << "\"" << (matchCase ? " matching case" : "");
    TearDown();
    SetUp();
  }
}

TEST_F(FindTest, TheDialogOpensAndItsMessageReachesTheGrid) {
  LoggingGridWnd* g = MakeGrid(8, 3);
  Column(g, {"one", "two", "three"});
  g->SetCurrentCell(1, 2);
  g->OnShowFindReplaceDialog(TRUE);
  CGXFindReplaceState& s = GXGetFindReplaceState();
  CFindReplaceDialog* dlg = s.Dialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_STREQ(dlg->GetFindString(), "one") << "the current cell's text";
  // the dialog asks for the next "t" downwards
  static char what[] = "t";
  dlg->m_fr.lpstrFindWhat = what;
  dlg->m_fr.Flags = FR_FINDNEXT | FR_DOWN;
  g->SendMessage(::RegisterWindowMessage(FINDMSGSTRING), 0, reinterpret_cast<LPARAM>(&dlg->m_fr));
  EXPECT_EQ(CurrentRow(g), 2u);
  // asking for the other kind closes this one
  g->OnShowFindReplaceDialog(FALSE);
  ASSERT_NE(s.Dialog(), nullptr);
  EXPECT_FALSE(s.m_bFindOnly);
  s.Dialog()->SendMessage(WM_CLOSE);
  EXPECT_EQ(s.Dialog(), nullptr);
}

// In every kind of cell, a search text cut out of a character (a byte of
// "\xC3\xA4", the tail of "\xE2\x82\xAC", a letter with the first byte of its
// mark) matches nothing, with and without matching case: Find Next answers
// no cell (so a program's "find all" ends), and Replace All changes none.
TEST_F(FindTest, ASearchCutOutOfACharacterMatchesNoKindOfCell) {
  const std::string text = "M\xC3\xA4r e\xCC\x81 \xC3\xA4\xE2\x82\xAC";
  for (WORD kind : RegisteredControls()) {
    LoggingGridWnd* g = MakeGrid(3, 2);
    for (DWORD r = 1; r <= 3; ++r) {
      g->SetStyleRange(CGXCellRange(r, 2), CGXStyle().SetControlId(kind));
      g->SetValueRange(CGXCellRange(r, 2), text.c_str(), 0, 0);
    }
    const std::string before = Values(g, CGXCellRange(1, 2, 3, 2));
    for (const char* find : {"\xA4", "\xC3", "\x82\xAC", "\xA4r", "e\xCC"})
      for (bool matchCase : {true, false}) {
        std::string shown;
        for (unsigned char ch : std::string(find)) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", ch);
          shown += ch < 0x80 ? std::string(1, char(ch)) : hex;
        }
        SCOPED_TRACE("kind " + std::to_string(kind) + ", \"" + shown + "\"" + (matchCase ? " matching case" : ""));
        g->SetCurrentCell(1, 2);
        EXPECT_FALSE(g->OnFindNext(find, TRUE, matchCase));
        g->ResetCurrentCell();
        g->SetCurrentCell(1, 2);
        g->OnReplaceAll(find, "x", matchCase);
        g->ResetCurrentCell();
        ASSERT_EQ(Values(g, CGXCellRange(1, 2, 3, 2)), before);
      }
    TearDown();
    SetUp();
  }
}

// Replace All in a rich text cell replaces every occurrence once, also with
// a replacement that holds a line break (which the cell keeps as one
// character) or the search text itself.
TEST_F(FindTest, ReplaceAllInARichTextCellReplacesEveryOccurrenceOnce) {
  const struct {
    const char *text, *find, *replace, *replaced;
  } cases[] = {
      {"aa", "a", "a\r\nb", "a\r\nba\r\nb"},
      {"b-b", "b", "\r\nb", "\r\nb-\r\nb"},
      {"aba", "a", "aa", "aabaa"},
      {"aba", "a", "", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.find);
    LoggingGridWnd* g = MakeGrid(1, 2);
    g->SetStyleRange(CGXCellRange(1, 2), CGXStyle().SetControlId(GX_IDS_CTRL_RICHEDIT));
    g->SetValueRange(CGXCellRange(1, 2), c.text, 0, 0);
    g->SetCurrentCell(1, 2);
    g->OnReplaceAll(c.find, c.replace, TRUE);
    g->ResetCurrentCell();
    CString shown;
    const CGXStyle& style = g->LookupStyleRowCol(1, 2);
    ASSERT_TRUE(g->GetRegisteredControl(GX_IDS_CTRL_RICHEDIT)->GetControlText(shown, 1, 2, nullptr, style));
    EXPECT_STREQ(shown, c.replaced);
    TearDown();
    SetUp();
  }
}

}  // namespace
