// The currency number format: sign patterns, grouping, fixed integer width
// and fill, leading zero, the locale's items and reading amounts back.
#include <grid/gxcurfmt.h>
#include <platform/cnumber.h>
#include <platform/locale.h>
#include <platform/testing/languages.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// An amount with its sign, for messages.
std::string GXNumberTextOf(double magnitude, bool negative) {
  return (negative ? "-" : "") + quilex::CFormat("%.17g", magnitude);
}

CString Fmt(const CGXBCurrencyFormat& f, double v) {
  CString s;
  f.FormatValue(v < 0 ? -v : v, s, v < 0);
  return s;
}

TEST(CurrencyFormat, WritesAmountsByItsFields) {
  CGXBCurrencyFormat f(FALSE);
  EXPECT_EQ(Fmt(f, 1234567.891), "$1,234,567.89");
  EXPECT_EQ(Fmt(f, -5), "($5.00)");
  f.m_nNegativeFormat = 1;
  EXPECT_EQ(Fmt(f, -5), "-$5.00");
  f.m_bLeadingZero = 0;
  EXPECT_EQ(Fmt(f, 0.5), "$.50");
  // rounded before the leading-zero rule: 0.999 shows one dollar
  EXPECT_EQ(Fmt(f, 0.999), "$1.00");
  f.m_nDecimals = 0;
  EXPECT_EQ(Fmt(f, 0), "$0") << "no decimals: the zero is the amount";
  f.m_nDecimals = 2;
  f.m_bLeadingZero = 1;
  f.m_strGrouping = "0;0";
  EXPECT_EQ(Fmt(f, 1234567), "$1234567.00");
  f.m_strGrouping = "3;0";
  f.m_cThousandSep = 0;
  EXPECT_EQ(Fmt(f, 1234567), "$1234567.00");
  f.m_cThousandSep = ',';
  f.m_nDecimals = 0;
  EXPECT_EQ(Fmt(f, 12.5), "$12");
  f.m_nDecimals = 400;  // beyond what a double holds: 15
  EXPECT_EQ(Fmt(f, 1).GetLength(), 1 + 1 + 1 + 15);
  f.m_nDecimals = -1;
  EXPECT_EQ(Fmt(f, 3), "$3");
  f.m_nDecimals = 2;
  f.m_cDecimalSep = 0;
  EXPECT_EQ(Fmt(f, 3), "$3 00");
  // rows outside the tables: no pattern, yet the sign is kept
  f.m_cDecimalSep = '.';
  f.m_nPositiveFormat = 9;
  f.m_nNegativeFormat = -1;
  EXPECT_EQ(Fmt(f, 3), "3.00");
  EXPECT_EQ(Fmt(f, -3), "-3.00");
}

TEST(CurrencyFormat, FixedIntegerWidthFillsAndNeverShowsAnotherAmount) {
  CGXBCurrencyFormat f(FALSE);
  f.m_nIntDigits = 3;
  EXPECT_TRUE(f.SetFillChar('*'));
  EXPECT_EQ(Fmt(f, 5), "$**5.00");
  EXPECT_EQ(Fmt(f, 123.456), "$123.46");
  // too wide, also after rounding: digit places show '#', not "123.67" or "000.00"
  EXPECT_EQ(Fmt(f, 12345.67), "$###.##");
  EXPECT_EQ(Fmt(f, 999.999), "$###.##");
  f.m_nIntDigits = 0;
  EXPECT_EQ(Fmt(f, 0.25), "$.25");
  EXPECT_FALSE(f.SetFillChar('5'));
  EXPECT_EQ(f.m_cFillChar, '*');
  EXPECT_TRUE(f.SetFillChar('0'));
  f.m_nIntDigits = 5;
  EXPECT_EQ(Fmt(f, 42), "$00042.00");
  CGXBCurrencyFormat g(FALSE);
  EXPECT_EQ(Fmt(g, 1e300), "$#.##");
  EXPECT_EQ(Fmt(g, std::numeric_limits<double>::infinity()), "$#.##");
  EXPECT_EQ(Fmt(g, std::numeric_limits<double>::quiet_NaN()), "$#.##");
}

TEST(CurrencyFormat, ReadsAmountsBack) {
  CGXBCurrencyFormat f(FALSE);
  struct Case {
    const char* text;
    bool ok;
    double value;
    bool negative;
  } cases[] = {
      {"(12.50)", true, 12.5, true},
      {"(12.50", false, 0, false},
      {"12.50)", false, 0, false},
      {"abc 1,234.5 xyz", true, 1234.5, false},
      {"12a.5", true, 0.5, false},  // only the last run of digits and separators
      {"no digits", false, 0, false},
      {"   ", false, 0, false},
      {"", true, 0, false},
      {"--5", true, 5, true},
      {"5-", true, 5, true},
      {"$-1,234.50", true, 1234.5, true},
      {"1.2.3", true, 2.3, false},
      {"inf", false, 0, false},
      {"nan", false, 0, false},
      {"70368744177663.99", true, 70368744177663.99, false},
      {"70368744177664", false, 0, false},  // beyond where a double holds every cent
      {"1000000000000000", false, 0, false},
      {"5.", true, 5, false},
  };
  for (const Case& c : cases) {
    double v = -1;
    BOOL neg = -1;
    EXPECT_EQ(f.ParseValue(c.text, &v, &neg), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
      EXPECT_EQ(neg != 0, c.negative) << c.text;
    }
  }
  std::string big(400, '9');
  double v;
  BOOL neg;
  EXPECT_FALSE(f.ParseValue(big.c_str(), &v, &neg));
  f.m_nIntDigits = 3;
  EXPECT_FALSE(f.ParseValue("1234.00", &v, &neg)) << "more integer digits than the width";
  EXPECT_TRUE(f.ParseValue("$**123.00", &v, &neg));
  EXPECT_DOUBLE_EQ(v, 123);
}

// An amount that fits as typed but rounds up past the width or the largest
// magnitude would show a text the format refuses (or '#'): it is refused.
TEST(CurrencyFormat, RefusesAmountsThatRoundPastWhatItShows) {
  struct Case {
    int decimals, intDigits;
    const char* text;
    bool ok;
  } cases[] = {
      {-1, -1, "C+ 999999999999.99 999999999999999.9", false},  // would show $1,000,000,000,000,000
      {2, -1, "70368744177663.99", true},
      {2, -1, "70368744177663.999", false},  // would show 2^46 (70,368,744,177,664.00)
      {0, -1, "999999999999999.4", true},
      {0, 3, "999.5", false},
      {0, 3, "999.4", true},
      {2, 3, "999.999", false},
      {2, 3, "999.994", true},
  };
  for (const Case& c : cases) {
    CGXBCurrencyFormat f(FALSE);
    f.m_nDecimals = c.decimals;
    f.m_nIntDigits = c.intDigits;
    double v = 0;
    BOOL neg = FALSE;
    ASSERT_EQ(f.ParseValue(c.text, &v, &neg), c.ok) << c.text;
    if (!c.ok) continue;
    CString shown = Fmt(f, v), stored;
    double back = 0;
    EXPECT_EQ(shown.Find('#'), -1) << shown;
    ASSERT_TRUE(f.ParseValue(shown, &back, &neg)) << shown;
    stored.Format("%.*f", f.m_nDecimals < 0 ? 0 : f.m_nDecimals, v);
    EXPECT_EQ(back, quilex::CStrtod(stored, nullptr)) << shown;
  }
}

// Amounts of so many decimals are read and shown only below the magnitude
// where a double still holds each of them (2^46 for two decimals): beyond
// it a typed amount would keep other decimals than typed.  Those are
// refused, and a stored one shows '#' in every digit place.
TEST(CurrencyFormat, AmountsADoubleCannotHoldToTheLastDecimalAreRefused) {
  EXPECT_EQ(CGXBCurrencyFormat::MaxAmount(2), 70368744177664.0);  // 2^46
  EXPECT_EQ(CGXBCurrencyFormat::MaxAmount(0), 1e15) << "15 integer digits at most";
  EXPECT_EQ(CGXBCurrencyFormat::MaxAmount(1), 562949953421312.0);  // 2^49
  EXPECT_EQ(CGXBCurrencyFormat::MaxAmount(15), 8.0);
  struct Case {
    int decimals;
    const char* text;
    bool ok;
  } cases[] = {
      {2, "70368744177663.99", true},  {2, "70368744177664.01", false}, {2, "999999999999999.99", false},
      {2, "35184372088831.99", true},  {0, "999999999999999", true},    {3, "8796093022207.999", true},
      {3, "8796093022208.001", false},
  };
  for (const Case& c : cases) {
    CGXBCurrencyFormat f(FALSE);
    f.m_nDecimals = c.decimals;
    double v = 0;
    BOOL neg = FALSE;
    ASSERT_EQ(f.ParseValue(c.text, &v, &neg), c.ok) << c.text;
    if (!c.ok) continue;
    // every typed decimal is kept: the amount shows as typed
    CString plain;
    plain.Format("%.*f", c.decimals, v);
    EXPECT_EQ(plain, c.text);
  }
  CGXBCurrencyFormat f(FALSE);
  EXPECT_EQ(Fmt(f, 70368744177663.99), "$70,368,744,177,663.99");
  EXPECT_EQ(Fmt(f, 70368744177664.01), "$#.##");
  EXPECT_EQ(Fmt(f, 999999999999999.99), "$#.##");
}

TEST(CurrencyFormat, EverySignPatternReadsBackAsWritten) {
  for (const char* symbol : {"$", "", "EUR", "\xE2\x82\xAC"}) {
    for (int pos = 0; pos < 4; ++pos) {
      for (int neg = 0; neg < 16; ++neg) {
        CGXBCurrencyFormat f(FALSE);
        f.m_strCurrencySymbol = symbol;
        f.m_nPositiveFormat = pos;
        f.m_nNegativeFormat = neg;
        for (double v : {1234.5, -1234.5, 0.07, -0.07}) {
          CString s = Fmt(f, v);
          double back = 0;
          BOOL negative = FALSE;
          ASSERT_TRUE(f.ParseValue(s, &back, &negative)) << s;
          EXPECT_DOUBLE_EQ(negative ? -back : back, v) << s << " pos " << pos << " neg " << neg;
        }
      }
    }
  }
}

TEST(CurrencyFormat, TakesTheLocalesItems) {
  CGXBCurrencyFormat us(TRUE);
  {
    quilex::LocaleScope de(quilex::GermanTestLocale());
    CGXBCurrencyFormat f(TRUE);
    EXPECT_EQ(Fmt(f, 1234.5), "1.234,50 \xE2\x82\xAC");
    EXPECT_EQ(Fmt(f, -1234.5), "-1.234,50 \xE2\x82\xAC");
    double v;
    BOOL neg;
    ASSERT_TRUE(f.ParseValue("-1.234,50 \xE2\x82\xAC", &v, &neg));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_TRUE(neg);
    EXPECT_TRUE(f.IsNotEqual(us));
    CGXBCurrencyFormat copy(FALSE);
    copy.Copy(f);
    EXPECT_TRUE(copy.IsEqual(f));
  }
  {
    // a French or Russian desktop groups with a narrow no-break space of
    // three bytes: the format's one-byte separator is a blank, never a
    // byte cut out of it
    quilex::LocaleTable french = quilex::GermanTestLocale();
    french.items[LOCALE_SMONTHOUSANDSEP] = "\u202f";
    quilex::LocaleScope fr(french);
    CGXBCurrencyFormat f(TRUE);
    EXPECT_EQ(Fmt(f, 1234567.5), "1 234 567,50 \xE2\x82\xAC");
    double v;
    BOOL neg;
    ASSERT_TRUE(f.ParseValue("-1 234 567,50 \xE2\x82\xAC", &v, &neg));
    EXPECT_DOUBLE_EQ(v, 1234567.5);
    EXPECT_TRUE(neg);
  }
  quilex::LocaleScope en(quilex::EnglishUSLocale());
  CGXBCurrencyFormat f(TRUE);
  EXPECT_EQ(Fmt(f, -1234.5), "($1,234.50)");
  EXPECT_EQ(f.FindDecimalSeparator("1.2.3"), 3);
  EXPECT_EQ(f.FindDecimalSeparator("123"), -1);
  int s, e;
  EXPECT_TRUE(f.GetNumberBounds("($1,234.50)", &s, &e));
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 9);
}

// The money of every language of the C library (its symbol before or after
// the amount, holding a point as the Saudi riyal's does, its separators
// and decimals, none for yen or krónur), as a property over generated
// amounts: the text written reads back as the amount rounded to the
// decimals with its sign, and the decimal separator and the number are
// found in the amount, never in the symbol.
TEST(CurrencyFormat, EveryLanguagesMoneyReadsBackWhatItWrites) {
  quilex::testing::EveryLanguage every;
  ASSERT_TRUE(every.ok());
  quilex::testing::CheckProperty(3000, [&] {
    const size_t k = *rc::gen::inRange<size_t>(0, every.names().size());
    quilex::LocaleScope scope(every.tables()[k]);
    const CGXBCurrencyFormat f(TRUE);
    const int decimals = std::max(0, std::min(f.m_nDecimals, int(CGXBCurrencyFormat::kMaxDecimals)));
    const double limit = CGXBCurrencyFormat::MaxAmount(decimals);
    const double magnitude =
        std::min(limit / 2, *rc::gen::inRange(0, 1000000000) / std::pow(10.0, *rc::gen::inRange(-5, 8)));
    const bool negative = *rc::gen::arbitrary<bool>();
    CString text;
    f.FormatValue(magnitude, text, negative);
    const std::string what = every.names()[k] + ": " + GXNumberTextOf(magnitude, negative) + " shown \"" +
                             std::string(text.GetString()) + "\"";
    double back = -1;
    BOOL backNegative = FALSE;
    if (!f.ParseValue(text, &back, &backNegative)) RC_FAIL(what + " not read");
    const double rounded = quilex::CAtof(quilex::CFormat("%.*f", decimals, magnitude).c_str());
    if (back != rounded || bool(backNegative) != negative)
      RC_FAIL(what + " read as " + GXNumberTextOf(back, backNegative));
    int start = -1, end = -1;
    RC_ASSERT(f.GetNumberBounds(text, &start, &end));
    const int point = f.FindDecimalSeparator(text);
    if (decimals > 0 && f.m_cDecimalSep) {
      if (point < start || point > end || text[point] != f.m_cDecimalSep)
        RC_FAIL(what + ": the decimal separator taken at " + std::to_string(point));
    }
  });
}

}  // namespace
