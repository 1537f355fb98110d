// The mask data: the mask language, placing input and formatted text,
// inserting and deleting with literals in between, caret positions, and
// free text.
#include <grid/gxmaskdata.h>
#include <platform/locale.h>
#include <platform/testing/locales.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

namespace {

CString Text(const CGXMaskData& m) {
  CString s;
  m.GetText(s);
  return s;
}
CString Input(const CGXMaskData& m) {
  CString s;
  m.GetInputText(s);
  return s;
}

TEST(MaskData, PhoneNumberTakesDigitsBetweenItsLiterals) {
  CGXMaskData m;
  m.SetMask("(###) ###-####");
  EXPECT_EQ(Text(m), "(___) ___-____");
  EXPECT_EQ(Input(m), "");
  EXPECT_EQ(m.PutInput("5551234567", -1, FALSE), 14);
  EXPECT_EQ(m.m_nPlaced, 10);
  EXPECT_EQ(Text(m), "(555) 123-4567");
  EXPECT_EQ(Input(m), "5551234567");
  EXPECT_TRUE(m.IsValid());
  // the formatted text matches; from the first input position its "(" is refused
  CGXMaskData n;
  n.SetMask("(###) ###-####");
  EXPECT_EQ(n.PutText("(555) 123-4567", -1, FALSE), 14);
  EXPECT_EQ(Input(n), "5551234567");
  EXPECT_EQ(n.PutInput("(555) 123-4567", -1, FALSE), 1);
  EXPECT_EQ(n.m_nPlaced, 0);
  EXPECT_EQ(n.PutText("(55x", -1, FALSE), -1);
  // more characters than positions: what does not fit is reported
  EXPECT_EQ(n.PutInput("555123456789", -1, FALSE), 14);
  EXPECT_EQ(n.m_nPlaced, 10);
}

TEST(MaskData, MaskLanguage) {
  CGXMaskData m;
  m.SetMask("\\####");
  EXPECT_EQ(m.GetCount(), 4);
  EXPECT_TRUE(m.IsLiteral(0));
  EXPECT_EQ(Text(m), "#___");
  m.SetMask("LLL");
  EXPECT_EQ(m.PutInput("ABC", -1, FALSE), 3);
  EXPECT_EQ(Input(m), "abc");
  EXPECT_EQ(m.PutInput("1", -1, FALSE), 0);
  m.SetMask("U?A&#");
  CString c = "x";
  EXPECT_TRUE(m.IsValidChar(0, c));
  EXPECT_EQ(c, "X");
  c = "\xC3\xA9";  // e acute: a letter, upper-cased in both bytes
  EXPECT_TRUE(m.IsValidChar(0, c));
  EXPECT_EQ(c, "\xC3\x89");
  c = "1";
  EXPECT_FALSE(m.IsValidChar(1, c));
  EXPECT_TRUE(m.IsValidChar(2, c));
  c = "%";
  EXPECT_FALSE(m.IsValidChar(2, c));
  EXPECT_TRUE(m.IsValidChar(3, c));
  c = " ";
  EXPECT_TRUE(m.IsValidChar(4, c));
  EXPECT_EQ(c, "_");
  EXPECT_FALSE(m.IsValidChar(5, c));
  EXPECT_FALSE(m.IsValidChar(-1, c));
  m.SetMask("##\\");  // a lone backslash at the end ends the mask
  EXPECT_EQ(m.GetCount(), 2);
  m.SetMask("--");  // literals only: nothing can be typed
  EXPECT_EQ(m.NextInputPos(-1), -1);
  EXPECT_EQ(m.PutInput("1", -1, FALSE), 2);
  EXPECT_EQ(m.m_nPlaced, 0);
  // a multi-byte mask character is a literal of one position
  m.SetMask("#\xE2\x82\xAC#");
  EXPECT_EQ(m.GetCount(), 3);
  EXPECT_TRUE(m.IsLiteral(1));
  EXPECT_EQ(m.IndexToTextPos(2), 4);
  EXPECT_EQ(m.TextPosToIndex(4), 2);
  EXPECT_EQ(m.TextPosToIndex(2), 2);
  EXPECT_EQ(m.IndexToTextPos(-1), -1);
}

TEST(MaskData, InsertAndDeleteMoveInputAcrossLiterals) {
  CGXMaskData m;
  m.SetMask("##-##");
  m.PutInput("123", -1, FALSE);
  EXPECT_EQ(Text(m), "12-3_");
  int next = 0;
  ASSERT_TRUE(m.InsertAt(0, "9", &next));
  EXPECT_EQ(Text(m), "91-23");
  EXPECT_EQ(next, 1);
  EXPECT_FALSE(m.InsertAt(0, "8", &next)) << "the last position is taken: no room";
  EXPECT_EQ(Text(m), "91-23");
  m.DeleteRange(3, 1);  // "1" and the dash: the rest closes up
  EXPECT_EQ(Text(m), "92-3_");
  m.DeleteRange(5, 0);
  EXPECT_EQ(Text(m), "__-__");
  m.DeleteRange(9, 0);  // out of range: nothing
  m.PutInput("1234", -1, FALSE);
  EXPECT_EQ(m.PrevInputPos(3), 1) << "Backspace after a literal reaches the digit before it";
  m.DeleteRange(3, m.PrevInputPos(3));
  EXPECT_EQ(Text(m), "13-4_");
  EXPECT_EQ(m.PrevInputPos(0), -1);
  EXPECT_EQ(m.NextInputPos(1), 3);
  EXPECT_EQ(m.NextInputPos(4), -1);
  EXPECT_EQ(m.GetEndPos(5), 4);
  m.ClearInput();
  EXPECT_EQ(m.GetEndPos(4), 0);
  m.PutInput("1", -1, FALSE);
  EXPECT_EQ(m.GetEndPos(4), 1);
}

TEST(MaskData, PromptAndFreeText) {
  CGXMaskData m;
  m.SetMask("###");
  EXPECT_FALSE(m.SetPrompt("ab"));
  EXPECT_FALSE(m.SetPrompt("\u0301")) << "a mark would join the character before it";
  EXPECT_TRUE(m.SetPrompt("*"));
  EXPECT_EQ(Text(m), "***");
  EXPECT_TRUE(m.SetPrompt(""));
  EXPECT_EQ(m.GetPrompt(), "_");
  m.SetMask("");
  EXPECT_TRUE(m.IsEmptyMask());
  EXPECT_EQ(m.PutText("any text at all", -1, FALSE), 15);
  EXPECT_EQ(Text(m), "any text at all");
  m.SetMaxLength(5);
  int next;
  EXPECT_FALSE(m.InsertAt(0, "x", &next));
  m.PutText("ab", -1, FALSE);
  EXPECT_TRUE(m.InsertAt(1, "x", &next));
  EXPECT_EQ(Text(m), "axb");
  EXPECT_EQ(next, 2);
  EXPECT_EQ(m.PutText("12345", 3, TRUE), -1) << "beyond the maximum length";
  m.SetMaxLength(0);
  EXPECT_EQ(m.NextInputPos(0), 0);
  m.SetMaxLength(2147483647);
  m.DeleteRange(2, 0);
  EXPECT_EQ(Text(m), "b");
}

// A character is a code point with the combining marks that follow it: a
// letter position takes a letter with its marks, a digit position a digit
// alone, marks typed after a character join it, and free text is cut to its
// length in whole characters.
TEST(MaskData, CharactersWithTheirMarks) {
  CGXMaskData m;
  m.SetMask("?A#&");
  const struct {
    int pos;
    const char* ch;
    bool taken;
  } chars[] = {
      {0, "e\u0301", true},      {0, "ก่", true},       {0, "\u0301", false},   // a mark alone is no letter
      {0, "ab", false},          {1, "बि", true},      {1, "1\u0301", false},  // a digit with a mark
      {2, "1\u0301", false},     {2, "1", true},       {3, "1\u0301", true},
      {3, "\u24B6\u20DD", true}, {3, "\u20DD", false},  // marks alone join what is before them when read back
  };
  for (const auto& c : chars) {
    CString ch = c.ch;
    EXPECT_EQ(m.IsValidChar(c.pos, ch) != FALSE, c.taken) << c.pos << " " << c.ch;
  }
  EXPECT_EQ(m.PutInput("ก่อน", -1, FALSE), 2);
  EXPECT_EQ(m.m_nPlaced, 2) << "ก่ and อ; น is no digit";
  EXPECT_EQ(Text(m), "ก่อ__");
  EXPECT_EQ(m.IndexToTextPos(1), 6);
  EXPECT_EQ(m.TextPosToIndex(3), 1) << "a byte inside a character";
  EXPECT_TRUE(m.AttachMarks(1, "\u0E49\u0E31"));
  EXPECT_FALSE(m.AttachMarks(1, "x"));
  EXPECT_FALSE(m.AttachMarks(1, CString("\u0E49\0", 4))) << "a zero byte joins nothing";
  EXPECT_FALSE(m.AttachMarks(2, "\u0301")) << "the position holds the prompt";
  ASSERT_EQ(m.PutText("1", 2, FALSE), 1);
  EXPECT_FALSE(m.AttachMarks(2, "\u0301")) << "no mark on a digit";
  EXPECT_EQ(Input(m), "ก่อ\u0E49\u0E311");

  m.SetMask("");
  m.SetMaxLength(3);
  m.PutText("ก่อนนี้", -1, FALSE);
  EXPECT_EQ(Text(m), "ก่อน");
  EXPECT_EQ(m.GetCount(), 3);
  EXPECT_TRUE(m.AttachMarks(2, "\u0E49"));
  EXPECT_EQ(m.GetCount(), 3) << "the marks take no room";
  int next = 0;
  EXPECT_FALSE(m.InsertAt(3, "x", &next));
  m.DeleteRange(1, 0);
  EXPECT_EQ(Text(m), "อน\u0E49");
  ASSERT_TRUE(m.InsertAt(0, "e\u0301", &next));
  EXPECT_EQ(next, 1);
}

// Free text counts what the user sees as one character: its maximum keeps
// an emoji sequence, a skin tone, a flag and a syllable of jamo whole, and
// a skin tone typed after its emoji at the maximum joins it.
TEST(MaskData, FreeTextsMaximumCountsWholeCharacters) {
  const struct {
    int max;
    const char *text, *kept;
  } cases[] = {
      {2, "👨\u200D👩\u200D👧\u200D👦👨\u200D👩\u200D👧\u200D👦👨\u200D👩\u200D👧\u200D👦",
       "👨\u200D👩\u200D👧\u200D👦👨\u200D👩\u200D👧\u200D👦"},
      {1, "👧🏽👧🏽", "👧🏽"},
      {1, "🇩🇪🇫🇷", "🇩🇪"},
      {2, "\u1112\u1161\u11AB\u1100\u1161x", "\u1112\u1161\u11AB\u1100\u1161"},
      {3, "Jose\u0301!", "Jos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CGXMaskData m;
    m.SetMask("");
    m.SetMaxLength(c.max);
    m.PutText(c.text, -1, FALSE);
    EXPECT_EQ(Text(m), c.kept);
    EXPECT_EQ(m.GetCount(), c.max);
    EXPECT_EQ(CGXMaskData::CharsIn(c.kept), c.max);
  }
  CGXMaskData m;
  m.SetMask("");
  m.SetMaxLength(1);
  int next = 0;
  ASSERT_TRUE(m.InsertAt(0, "👧", &next));
  EXPECT_TRUE(m.InsertAt(1, "🏽", &next));
  EXPECT_EQ(Text(m), "👧🏽");
  EXPECT_EQ(next, 1);
  EXPECT_FALSE(m.InsertAt(1, "x", &next));
}

// However the free text is edited (characters of any kind put in anywhere,
// ranges taken out, marks joined to a character), it has the characters of
// the same text read afresh.  Fixed seeds.
TEST(MaskData, FreeTextKeepsItsCharactersThroughEveryEdit) {
  const char* pieces[] = {"a", "e", "\u0301", "\u0E01", "\u0E48", "\u200D", "👨", "👩",  "\U0001F3FD", "🇩",
                          "🇪", "🇫", "\u1112", "\u1161", "\u11AB", "\u0600", "1", "\r", "\n",         " "};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return n > 0 ? (int)(rng() % (unsigned)n) : 0; };
    CGXMaskData m;
    m.SetMask("");
    for (int step = 0; step < 16; ++step) {
      const int n = m.GetCount();
      switch (pick(4)) {
        case 0: {
          std::string t;
          for (int k = pick(4) + 1; k > 0; --k) t += pieces[pick((int)std::size(pieces))];
          m.PutText(t.c_str(), pick(n + 1), TRUE);
          break;
        }
        case 1: {
          const int a = pick(n + 1), b = pick(n + 1);
          m.DeleteRange(std::max(a, b), std::min(a, b));
          break;
        }
        case 2: {
          const int a = pick(n + 1), b = pick(n + 1);
          m.ReplaceFreeRange(std::min(a, b), std::max(a, b), pieces[pick((int)std::size(pieces))]);
          break;
        }
        default: m.AttachMarks(pick(n), pick(2) ? "\u0301" : "\u0E48\u0E31"); break;
      }
      CGXMaskData fresh;
      fresh.SetMask("");
      fresh.PutText(Text(m), -1, FALSE);
      ASSERT_EQ(m.GetCount(), fresh.GetCount()) << "seed " << seed << ", step " << step;
      ASSERT_EQ(m.GetCount(), CGXMaskData::CharsIn(Text(m))) << "seed " << seed << ", step " << step;
      for (int i = 0; i <= m.GetCount(); ++i)
        ASSERT_EQ(m.IndexToTextPos(i), fresh.IndexToTextPos(i)) << "seed " << seed << ", step " << step;
    }
  }
}

// The letter positions take the letters of every alphabet, and L and U give
// them the case the user's language gives them.
struct LetterCase {
  const char* mask;
  const char* typed;
  const char* input;  // what the positions hold
};

void ExpectLetters(const LetterCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const LetterCase& c = cases[i];
    SCOPED_TRACE(::testing::Message() << c.mask << " " << c.typed);
    CGXMaskData m;
    m.SetMask(c.mask);
    m.PutInput(c.typed, -1, FALSE);
    EXPECT_EQ(std::string(Input(m)), c.input);
  }
}

TEST(MaskData, LetterPositionsTakeTheLettersOfEveryAlphabet) {
  const LetterCase cases[] = {
      {"????", "Иван", "Иван"},  // Cyrillic
      {"AAAA", "αβ12", "αβ12"},  // Greek and digits
      {"LLLL", "ΑΒΓΔ", "αβγδ"},  // lower case
      {"UUUU", "даша", "ДАША"},  // upper case
      {"UUUU", "élañ", "ÉLAÑ"},  // Latin-1
      {"??", "中文", "中文"},    // Chinese
      {"????", "ab1c", "ab"},    // a digit is no letter: placing stops there
      {"A?", "€a", ""},          // nor is a currency sign
  };
  ExpectLetters(cases, std::size(cases));
}

TEST(MaskData, LetterCaseFollowsTheUsersLanguage) {
  ASSERT_TRUE(quilex::testing::EnsureLocale("tr_TR.UTF-8"));
  quilex::LocaleTable turkish;
  ASSERT_TRUE(quilex::LocaleTableFromName("tr_TR.UTF-8", turkish));
  quilex::LocaleScope scope(turkish);
  // in Turkish i and İ, ı and I are the case pairs
  const LetterCase cases[] = {
      {"UUUU", "iıIİ", "İIIİ"},
      {"LLLL", "Iİiı", "ıiiı"},
  };
  ExpectLetters(cases, std::size(cases));
}

}  // namespace
