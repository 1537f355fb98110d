// Column letters, reference texts, escapes and error texts.
#include <grid/gxformula.h>

#include <gtest/gtest.h>

#include <cstring>

// Checks the text side of formula references through free functions: column numbers to letters and
// back, range texts to GX_RANGE_REF and back, backslash escapes in both directions, and the lookup
// of error and operator texts by number. The tests share no state, so their order does not matter.
// Tables hold the boundary cases, and each failure prints its input.
TEST(FormulaRefs, ColumnLettersBothWays) {
  struct {
    DWORD col;
    const char* letters;
  } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {4095, "FAN"}};
  // Letters count without a zero digit while columns start at 0: "FAN" is 6*676 + 1*26 + 14 =
  // 4096, less 1 gives 4095, the last column.
  for (auto& c : cases) {
    EXPECT_EQ(GXColumnLetters(c.col), c.letters) << c.col;
    EXPECT_EQ(GXColumnFromLetters(c.letters), int(c.col)) << c.letters;
  }
  EXPECT_EQ(GXColumnLetters(4096), "");
  // Case is ignored and reading stops at the first non-letter, so the digit of a cell reference
  // may follow.
  EXPECT_EQ(GXColumnFromLetters("fan1"), 4095);
  EXPECT_EQ(GXColumnFromLetters("FAO"), -1);
  EXPECT_EQ(GXColumnFromLetters("1A"), -1);
  EXPECT_EQ(GXColumnFromLetters(std::string(200, 'Z').c_str()), -1);  // long runs stop early
}

TEST(FormulaRefs, ParseRangeAcceptsAndRejects) {
  for (const char* ok : {"A1", "$A$1", "A1..B2", "A1:B2", "A1.B2", "$A1:B$2", "FAN8388607", "a1"}) {
    GX_RANGE_REF r;
    EXPECT_TRUE(GXParseRange(ok, r)) << ok;
    EXPECT_TRUE(GXRefIsValid(r)) << ok;
  }
  // Rows run from 1 to 8388607, and the whole text must be used up: a trailing "x" or a
  // half-written second corner fails.
  for (const char* bad : {"A0", "A8388608", "FAO1", "A1:B2x", "", "1A", "A", "A1:", "A1...B2", "A1:B"}) {
    GX_RANGE_REF r;
    EXPECT_FALSE(GXParseRange(bad, r)) << bad;
  }
}

TEST(FormulaRefs, ParseNormalisesWithAbsoluteFlagsFollowing) {
  GX_RANGE_REF r;
  // The corners arrive swapped on both axes. Each "$" moves with its own coordinate: the one on B
  // goes to the right column, the one on 1 to the top row.
  ASSERT_TRUE(GXParseRange("$B2:A$1", r));
  EXPECT_EQ(GXRefTop(r), 1u);
  EXPECT_EQ(GXRefBottom(r), 2u);
  EXPECT_EQ(GXRefLeft(r), 0u);
  EXPECT_EQ(GXRefRight(r), 1u);
  EXPECT_EQ(GXFormatRange(r), "A$1..$B2");
}

TEST(FormulaRefs, FormatRangeForms) {
  GX_RANGE_REF r;
  ASSERT_TRUE(GXParseRange("B$2", r));
  EXPECT_EQ(GXFormatRange(r), "B$2");
  ASSERT_TRUE(GXParseRange("$a$1", r));
  EXPECT_EQ(GXFormatRange(r), "$A$1");
  ASSERT_TRUE(GXParseRange("$FAN$8388607..$FAN$8388607", r));
  EXPECT_EQ(GXFormatRange(r), "$FAN$8388607..$FAN$8388607");
  GX_RANGE_REF bad;  // row 0
  EXPECT_EQ(GXFormatRange(bad), "");
}

TEST(FormulaRefs, ValidityUsesTheBitLimits) {
  GX_RANGE_REF r = GXMakeCellRef(5, 3);
  GXRefSetTop(r, 0x800000);  // bit 23: out of range
  EXPECT_FALSE(GXRefIsValid(r));
  r = GXMakeCellRef(5, 3);
  GXRefSetLeft(r, 4096);
  EXPECT_FALSE(GXRefIsValid(r));
  r = GXMakeCellRef(5, 3);
  // The row is below 10, so the unsigned subtraction wraps and sets bit 23, which the limit check
  // catches.
  GXRefSetTop(r, GXRefTop(r) - 10);  // wraps to 24 bits of ones
  EXPECT_FALSE(GXRefIsValid(r));
}

TEST(FormulaRefs, UnescapeTable) {
  struct {
    const char* in;
    std::string out;
  } cases[] = {{"\\x41", "A"}, {"\\101", "A"},     {"\\x20", " "},    {"\\q", "q"},
               {"a\\", "a"},   {"\\t\\n", "\t\n"}, {"\\xZ", "xZ"},    {"\\\"", "\""},
               {"\\\\", "\\"}, {"ab\\0cd", "ab"},  {"\\777", "\xff"}, {"\\x4g", "\x04g"}};
  char buffer[GX_MAX_TEXT + 1];
  for (auto& c : cases) {
    EXPECT_EQ(GXUnescapeText(c.in), c.out) << c.in;
    // The filler makes a missing end mark show up as stray "#" characters in the comparison.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GXUnescapeText(buffer, c.in), buffer);
    EXPECT_EQ(std::string(buffer), c.out) << c.in;
  }
  // a text is resolved whole; into a buffer, up to the bound, which holds for
  // what escapes produce too, and the buffer keeps its end mark
  EXPECT_EQ(GXUnescapeText(std::string(600, 'a').c_str()), std::string(600, 'a'));
  std::string many;
  // 2400 characters of input yield 600 of output, so the bound must count what is written.
  for (int i = 0; i < 600; ++i) many += "\\x41";
  std::memset(buffer, '#', sizeof buffer);
  GXUnescapeText(buffer, many.c_str());
  EXPECT_EQ(std::string(buffer), std::string(GX_MAX_TEXT, 'A'));
  EXPECT_STREQ(GXUnescapeText(buffer, nullptr), "");
}

TEST(FormulaRefs, EscapeTable) {
  EXPECT_EQ(GXEscapeText("a\"b", TRUE), "a\\\"b");
  EXPECT_EQ(GXEscapeText("a\"b", FALSE), "a\"b");
  EXPECT_EQ(GXEscapeText("\t\\", TRUE), "\\t\\\\");
  EXPECT_EQ(GXEscapeText("\x01", TRUE), "\\1");
  // The short form "\1" followed by "7" would read back as octal 17, a single character.
  EXPECT_EQ(GXEscapeText("\x01"
                         "7",
                         TRUE),
            "\\0017");  // next char an octal digit: three digits
  EXPECT_EQ(GXEscapeText("\x1b", TRUE), "\\33");
  EXPECT_EQ(GXEscapeText("\x7f", TRUE), "\\177");
  EXPECT_EQ(GXEscapeText("\xe9", TRUE), "\xe9");
  for (const char* t : {"C:\\temp\\x", "quote\"d",
                        "\x01\x02"
                        "9\x7f\xa0\xa1"})
    EXPECT_EQ(GXUnescapeText(GXEscapeText(t, TRUE).c_str()), t);
}

TEST(FormulaRefs, ErrorTexts) {
  EXPECT_STREQ(GXErrorText(0), "unknown error");
  EXPECT_STREQ(GXErrorText(70), "divide by zero");
  EXPECT_STREQ(GXErrorText(141), "operands of \"..\" must be cell references");
  EXPECT_STREQ(GXErrorText(236), "expected to find \"\\\" here");
  EXPECT_STREQ(GXErrorText(281), "undefined symbolic name");
  EXPECT_STREQ(GXErrorText(381), "precompiled regular expression is invalid");
  // A number inside the table may have an empty text; 382, just past the last entry, gets the
  // fallback.
  EXPECT_STREQ(GXErrorText(1), "");
  EXPECT_STREQ(GXErrorText(382), "unknown error");
  EXPECT_STREQ(GXErrorText(-5), "unknown error");
  EXPECT_STREQ(GXOperatorName(6), "**");
  EXPECT_STREQ(GXOperatorName(26), "??");
}
