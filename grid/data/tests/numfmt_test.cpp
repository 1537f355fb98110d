// Value texts by number format, and numbers typed in the user's notation.
#include "generated_numbers.h"

#include <grid/gxformula.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstyle.h>
#include <platform/cnumber.h>
#include <platform/gdi.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/testing/languages.h>
#include <platform/testing/property.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::string Fmt(unsigned code, unsigned places, const char* value, unsigned type = 1, BOOL include = TRUE) {
  CGXNumberFormattingImp imp;
  CString s;
  imp.FormatValue(s, include, code, places, value, type);
  return std::string(s.GetString());
}
}  // namespace

TEST(NumberFormatting, FormatTable) {
  quilex::LocaleScope english(quilex::EnglishUSLocale());  // month names and time marks
  struct {
    unsigned code, places;
    const char* value;
    const char* text;
  } cases[] = {
      {4, 2, "1234.5", "$1,234.50 "},
      {4, 2, "-1234.5", "($1,234.50)"},
      {5, 2, "1234567.891", "1,234,567.89 "},
      {5, 0, "-12", "(12)"},
      {23, 1, "999", " 999.0 "},
      {23, 1, "-1000", "(1,000.0)"},
      {1, 2, "1500", "1.50e+03"},
      {2, 3, "2", "2.000"},
      {3, 4, "3.14159", "3.142"},
      {6, 0, "-255.9", "0xFF"},
      {6, 0, "5000000000.7", "0x12A05F200"},  // every digit of a whole part beyond 32 bits
      {6, 0, "-18446744073709551616", "0x10000000000000000"},
      {6, 0, "inf", "inf"},
      {7, 0, "0.7", "0"},
      {7, 0, "1.99", "1"},
      {7, 0, "2", "?"},
      {7, 0, "-0.1", "?"},
      {12, 0, "5", ""},
      {14, 1, "0.256", "25.6%"},
      {14, 1, "1e307", " Percent! "},
      {14, 1, "-1e307", " Percent! "},  // as large below 0: no "-inf%"
      {14, 5, "5e-07", "0.00005%"},
      {24, 0, "0.5", "  1/2"},
      {24, 0, "1.5", " 1 1/2"},
      {24, 2, "-0.25", "- 1/4"},
      {24, 0, "nan", "nan"},
      {24, 1, "5000000000.5", " 5000000000 1/2"},  // the whole part whole
      {24, 1, "2.01", " 2 1/100"},                 // the nearest fraction, not 2 9/1000
      {24, 1, "4.35", " 4 7/20"},
      {24, 2, "0.29", "  29/100"},
      {24, 1, "657.40417289733887", " 657 101/250"},
      {24, 1, "2.9999", " 3 0/1000"},
      {29, 0, "1", " Format? "},
      {31, 0, "1", " Format? "},
      {0, 0, "12.50", "12.50"},
      {15, 3, "abc", "abc"},
      {8, 0, "36526", "01-Jan-00"},
      {17, 0, "36526.75", "2000-01-01"},
      {16, 0, "2", "01.01.1900"},
      {27, 0, "0.75", "18:00"},
      {25, 0, "0.75", "06:00 PM"},
      {10, 0, "36526", "Jan-00"},
      {8, 0, "1e300", "1e300"},  // no date: the value text stays
  };
  for (auto& c : cases) EXPECT_EQ(Fmt(c.code, c.places, c.value), c.text) << c.code << " " << c.value;
  EXPECT_EQ(Fmt(12, 0, "text", 0), "");          // hidden whatever the type
  EXPECT_EQ(Fmt(2, 2, "1.5", 0), "1.5");         // a text value is shown unchanged
  EXPECT_EQ(Fmt(4, 2, "1.5", 1, FALSE), "1.5");  // no format
  // a language without time marks of its own keeps morning and evening apart
  quilex::LocaleScope german(quilex::GermanTestLocale());
  EXPECT_EQ(Fmt(25, 0, "0.25"), "06:00 AM");
  EXPECT_EQ(Fmt(25, 0, "0.75"), "06:00 PM");
  EXPECT_EQ(Fmt(26, 0, "36526.75"), "06:00:00 PM");
}

// The style's form: format and places come from the style and, without a
// text, so do the value and its type.  An implementation overriding that form
// is reached through the format-field form too.
TEST(NumberFormatting, FormatByStyle) {
  CGXStyle money, plain, moneyText;
  money.SetFormat(4).SetPlaces(2).SetValue("1234.5").SetValueType(1);
  plain.SetValue("1234.5").SetValueType(1);
  moneyText = money;
  moneyText.SetValueType(0);
  struct {
    const CGXStyle* style;
    const char* value;
    unsigned type;
    const char* text;
  } cases[] = {
      {&money, nullptr, 0, "$1,234.50 "},  // the style's value and type, not the type passed
      {&money, "-2", 1, "($2.00)"},       {&money, "-2", 0, "-2"}, {&moneyText, nullptr, 1, "1234.5"},
      {&plain, nullptr, 1, "1234.5"},     {&plain, "7", 1, "7"},
  };
  CGXNumberFormattingImp imp;
  for (auto& c : cases) {
    CString s = "old";
    EXPECT_STREQ(imp.FormatValue(s, *c.style, c.value, c.type), c.text) << (c.value ? c.value : "(style's)");
  }

  struct Bracketed : CGXNumberFormattingImp {
    CString& FormatValue(CString& s, const CGXStyle& style, LPCTSTR value, unsigned type) override {
      CString inner;
      CGXNumberFormattingImp::FormatValue(inner, style, value, type);
      s = "[" + inner + "]";
      return s;
    }
  } bracketed;
  CGXAbstractNumberFormattingImp* base = &bracketed;
  CString s;
  EXPECT_STREQ(base->FormatValue(s, TRUE, 2, 1, "3", 1), "[3.0]");
  EXPECT_STREQ(base->FormatValue(s, FALSE, 2, 1, "3", 1), "[3]");
}

// The locale's separators, whole characters of one to three bytes: shown
// with every separated, fixed, scientific and percent format, and the text
// shown reads back as the number.
TEST(NumberFormatting, LocaleSeparators) {
  GX_NUMBER_SEPARATORS saved = GXNumberSeparators();
  const struct {
    GX_NUMBER_SEPARATORS sep;
    unsigned code, places;
    const char *value, *text;
  } cases[] = {
      {{",", "."}, 4, 2, "1234.5", "$1.234,50 "},
      {{",", "."}, 5, 1, "-1234567.75", "(1.234.567,8)"},
      {{",", "\u202f"}, 5, 2, "1234567.5", "1\u202f234\u202f567,50 "},  // French, Russian
      {{",", "\u202f"}, 4, 0, "-1000", "($1\u202f000)"},
      {{",", "\u202f"}, 23, 1, "999", " 999,0 "},
      {{",", "\u202f"}, 2, 3, "-0.5", "-0,500"},
      {{",", "\u202f"}, 1, 2, "1500", "1,50e+03"},
      {{",", "\u202f"}, 14, 1, "0.256", "25,6%"},
      {{"\u066b", "\u066c"}, 5, 2, "1234.5", "1\u066c234\u066b50 "},  // Arabic
      {{".", " "}, 5, 2, "1234567.5", "1 234 567.50 "},               // a plain blank groups
  };
  for (const auto& c : cases) {
    GXNumberSeparators() = c.sep;
    EXPECT_EQ(Fmt(c.code, c.places, c.value), c.text) << c.value;
    CGXNumberFormattingImp imp;
    double d = 0, shown = 0;
    if (c.code == 14) continue;  // a percent is no number to type
    ASSERT_TRUE(imp.ParseNumber(c.text, d, nullptr, nullptr)) << c.text;
    ASSERT_TRUE(imp.ParseNumber(Fmt(2, c.places, c.value).c_str(), shown, nullptr, nullptr)) << c.text;
    EXPECT_EQ(d, shown) << c.text;
  }
  GXNumberSeparators() = {",", "."};
  CGXNumberFormattingImp imp;
  double d = 0;
  unsigned f = 0, p = 0;
  EXPECT_TRUE(imp.ParseNumber("1.234,5", d, &f, &p));
  EXPECT_EQ(d, 1234.5);
  EXPECT_EQ(f, 5u);
  EXPECT_EQ(p, 1u);
  GXNumberSeparators() = {",", "\u202f"};
  EXPECT_TRUE(imp.ParseNumber("12\u202f345\u202f678,9", d, &f, &p));
  EXPECT_EQ(d, 12345678.9);
  EXPECT_FALSE(imp.ParseNumber("1\u202f23", d, &f, &p)) << "a group of two digits";
  EXPECT_FALSE(
      imp.ParseNumber("1\xE2"
                      "234",
                      d, &f, &p))
      << "a separator cut to its first byte";
  GXNumberSeparators() = saved;
}

TEST(NumberFormatting, ParseTable) {
  struct {
    const char* text;
    bool ok;
    double value;
    unsigned format, places;
  } cases[] = {
      {"(1,234.50)", true, -1234.5, 5, 2},
      {"$12", true, 12, 4, 0},
      {"1.5e3", true, 1500, 1, 1},
      {"  42  ", true, 42, 2, 0},
      {"-3.25", true, -3.25, 2, 2},
      {"1,234,567", true, 1234567, 5, 0},
      {"($1)", true, -1, 4, 0},
      {"1,23", false, 0, 0, 0},
      {"1e", false, 0, 0, 0},
      {"e5", false, 0, 0, 0},
      {"-", false, 0, 0, 0},
      {".", false, 0, 0, 0},
      {"()", false, 0, 0, 0},
      {"$(1)", false, 0, 0, 0},
      {"(-1)", false, 0, 0, 0},
      {"1 2", false, 0, 0, 0},
      {"1.2.3", false, 0, 0, 0},
      {"(1", false, 0, 0, 0},
      {"1)", false, 0, 0, 0},
      {"1e5e5", false, 0, 0, 0},
      {"abc", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"5", true, 5, 2, 0},
      {"0.1234567890123456789", true, 0.1234567890123456789, 2, 15},
  };
  CGXNumberFormattingImp imp;
  for (auto& c : cases) {
    double d = -99;
    unsigned f = 99, p = 99;
    EXPECT_EQ(bool(imp.ParseNumber(c.text, d, &f, &p)), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d, c.value) << c.text;
      EXPECT_EQ(f, c.format) << c.text;
      EXPECT_EQ(p, c.places) << c.text;
    } else {
      EXPECT_EQ(d, -99) << c.text;
      EXPECT_EQ(f, 99u) << c.text;
    }
  }
  std::string longText(258, '1');
  double d;
  EXPECT_FALSE(imp.ParseNumber(longText.c_str(), d, nullptr, nullptr));
  std::string many = "1";
  for (int i = 0; i < 20; ++i) many += ",000";
  EXPECT_FALSE(imp.ParseNumber(many.c_str(), d, nullptr, nullptr));  // 20 separators
  std::string nineteen = "1";
  for (int i = 0; i < 19; ++i) nineteen += ",000";
  EXPECT_TRUE(imp.ParseNumber(nineteen.c_str(), d, nullptr, nullptr));
}

namespace {

// The text a number shows in a format.
std::string Shown(const CGXStyle& style, double v) {
  CGXNumberFormattingImp imp;
  CString s;
  imp.FormatValue(s, style, GXNumberText(v).c_str(), CGXStyle::valueNumber);
  return std::string(s.GetString());
}

// The separators the grid takes from each language of the C library (the
// first character of the locale's, "." and "," where it has none, never
// one character for both), each pair once.
std::vector<GX_NUMBER_SEPARATORS> LanguageSeparators() {
  std::vector<GX_NUMBER_SEPARATORS> pairs = {GX_NUMBER_SEPARATORS()};
  quilex::testing::EveryLanguage every;
  auto first = [](LCTYPE item, char* out, const char* def) {
    char text[16] = "";
    std::strcpy(out, def);
    if (::GetLocaleInfo(LOCALE_USER_DEFAULT, item, text, sizeof text) <= 1) return;
    const size_t len = _mbclen(reinterpret_cast<const unsigned char*>(text));
    if (len == 0 || len >= 5) return;
    std::memcpy(out, text, len);
    out[len] = 0;
  };
  for (const quilex::LocaleTable& table : every.tables()) {
    quilex::LocaleScope scope(table);
    GX_NUMBER_SEPARATORS sep;
    first(LOCALE_SDECIMAL, sep.decimal, ".");
    first(LOCALE_STHOUSAND, sep.thousands, ",");
    if (std::strcmp(sep.decimal, sep.thousands) == 0)
      std::strcpy(sep.thousands, std::strcmp(sep.decimal, ",") ? "," : ".");
    if (std::none_of(pairs.begin(), pairs.end(), [&](const GX_NUMBER_SEPARATORS& p) {
          return std::strcmp(p.decimal, sep.decimal) == 0 && std::strcmp(p.thousands, sep.thousands) == 0;
        }))
      pairs.push_back(sep);
  }
  return pairs;
}

// The number formatting installed for the test's time, as the grid installs it.
struct NumberFormattingInstalled {
  NumberFormattingInstalled() { EnableNumberFormatting(); }
  ~NumberFormattingInstalled() { GXRemoveNumberFormattingImp(); }
};

// One unit in the last place of the largest of the numbers.
double Ulp(std::initializer_list<double> numbers) {
  double most = 0;
  for (double n : numbers) most = std::max(most, std::fabs(n));
  return std::nextafter(most, HUGE_VAL) - most;
}

// The text with its digit at `at` made `digit`, as Replace All of that
// digit does where it is the only one.
std::string WithDigit(std::string text, size_t at, char digit) {
  text[at] = digit;
  return text;
}

// What a format code holds for a number (see below); `at` and `digit`: the
// digit of its text changed (none where the text has no digit `at` that
// occurs once, or `digit` occurs in it).  Empty when it holds, else what
// does not.
std::string FormatHolds(const CGXStyle& style, double v, size_t at, char digit) {
  const std::string text = Shown(style, v);
  const std::string what = "code " + std::to_string(style.GetFormat()) + "." + std::to_string(style.GetPlaces()) +
                           ", " + GXNumberText(v) + " shown \"" + text + "\": ";
  const bool placeholder = text == " Percent! " || text == " Format? " || text == "?";
  double read = 0, alone = 0;
  if (GXReadShownNumber(style, v, text.c_str(), read) == placeholder) return what + "read as a number or not";
  if (GXIsPlaceholderText(style, v, text.c_str()) != placeholder) return what + "taken for a placeholder or not";
  if (placeholder) return std::string();
  if (read != v) return what + "read back as " + GXNumberText(read);
  if (!GXReadShownNumber(style, 0.0, text.c_str(), alone) || Shown(style, alone) != text)
    return what + "read alone as " + GXNumberText(alone) + ", shown \"" + Shown(style, alone) + "\"";
  const unsigned p = style.GetPlaces() >= 1 && style.GetPlaces() <= 6 ? style.GetPlaces() : 3;
  if (style.GetFormat() == 24 && std::fabs(alone - v) > 0.5 * std::pow(10.0, -double(p + 2)) * (1 + 1e-9) + Ulp({v}))
    return what + "not the nearest fraction";
  if (style.GetFormat() == 6 && alone != std::trunc(std::fabs(v))) return what + "not every hexadecimal digit";
  // a digit replaced by another, and back
  if (at >= text.size() || text[at] < '0' || text[at] > '9' || std::count(text.begin(), text.end(), text[at]) != 1 ||
      text.find(digit) != std::string::npos)
    return std::string();
  const std::string changed = WithDigit(text, at, digit);
  double other = 0, otherAlone = 0, back = 0;
  if (!GXReadShownNumber(style, 0.0, changed.c_str(), otherAlone) || Shown(style, otherAlone) != changed)
    return std::string();
  if (!GXReadShownNumber(style, v, changed.c_str(), other) || Shown(style, other) != changed)
    return what + "changed to \"" + changed + "\": " + GXNumberText(other) + " shown \"" + Shown(style, other) + "\"";
  if (!GXReadShownNumber(style, other, text.c_str(), back) || Shown(style, back) != text)
    return what + "changed back: shown \"" + Shown(style, back) + "\"";
  // where the digits not shown were kept (they would not show in the
  // number changed either)
  if ((other != otherAlone || v == alone) && std::fabs(back - v) > Ulp({v, other, alone, otherAlone}))
    return what + "changed to \"" + changed + "\" (" + GXNumberText(other) + ") and back: " + GXNumberText(back);
  return std::string();
}

// What a value text holds for a number, a formula sheet's ("%.14g") or a
// data store's (every digit), with its digit `at` changed to `digit`.
std::string ValueTextHolds(double v, bool sheet, size_t at, char digit) {
  const std::string text = sheet ? GXShownNumberText(v) : GXNumberText(v);
  const std::string what = GXNumberText(v) + " shown \"" + text + "\": ";
  double read = 0, other = 0, back = 0;
  if (!GXReadShownValueText(v, text.c_str(), text.c_str(), read) || read != v)
    return what + "read back as " + GXNumberText(read);
  if (at >= text.size() || text[at] < '0' || text[at] > '9' || std::count(text.begin(), text.end(), text[at]) != 1 ||
      text.find(digit) != std::string::npos)
    return std::string();
  const std::string changed = WithDigit(text, at, digit);
  if (!GXReadShownValueText(v, text.c_str(), changed.c_str(), other)) return std::string();
  if (!GXReadShownValueText(other, changed.c_str(), text.c_str(), back)) return what + "not read back";
  const double alone = quilex::CAtof(changed.c_str()), shown = quilex::CAtof(text.c_str());
  if ((other != alone || v == shown) && std::fabs(back - v) > Ulp({v, other, alone}))
    return what + "changed to \"" + changed + "\" (" + GXNumberText(other) + ") and back: " + GXNumberText(back);
  return std::string();
}

}  // namespace

// Every number format code, as a property over generated numbers (tiny,
// huge, negative, fractions) in the separators of every language: the text
// the format writes for a number reads back as that number, whole; read
// alone it is a number the format shows as the same text (a fraction the
// nearest one, a percentage a hundredth of what it writes, every
// hexadecimal digit); a placeholder (" Percent! ", "?", " Format? ") reads
// as no number.  A digit of the text changed (as Replace All changes it)
// reads with the digits the format does not show kept, and changed back it
// gives the number back (to the last place a double has at that size).
TEST(NumberFormatting, EveryFormatReadsBackWhatItShows) {
  const NumberFormattingInstalled installed;
  const std::vector<GX_NUMBER_SEPARATORS> languages = LanguageSeparators();
  const GX_NUMBER_SEPARATORS saved = GXNumberSeparators();
  const std::vector<unsigned> codes = {1, 2, 3, 4, 5, 6, 7, 14, 23, 24, 28, 29, 31};
  quilex::testing::CheckProperty(3000, [&] {
    GXNumberSeparators() = languages[*rc::gen::inRange<size_t>(0, languages.size())];
    CGXStyle style;
    style.SetFormat(*rc::gen::elementOf(codes)).SetPlaces(unsigned(*rc::gen::inRange(0, 16)));
    const double v = GeneratedNumber();
    RC_PRE(std::isfinite(v));
    RC_TAG(style.GetFormat());
    const size_t at = *rc::gen::inRange<size_t>(0, Shown(style, v).size() + 1);
    const std::string fails = FormatHolds(style, v, at, *rc::gen::inRange('0', char('9' + 1)));
    if (!fails.empty()) RC_FAIL(fails);
  });
  GXNumberSeparators() = saved;
}

// A stored number that is no finite number (a damaged file's "nan", a
// value beyond the largest written as "inf") shows in every number format
// code as its value text, the C library's writing of it or a placeholder,
// never as the digits of another number ("n.annan%").
TEST(NumberFormatting, NoFiniteNumberShowsAsAnother) {
  const NumberFormattingInstalled installed;
  for (const char* value : {"nan", "-nan", "inf", "-inf", "1e999", "-1e999"})
    for (unsigned code = 0; code <= 31; ++code)
      for (unsigned places : {0u, 2u, 15u}) {
        const std::string shown = Fmt(code, places, value);
        const double v = quilex::CAtof(value);
        const std::string written = quilex::CFormat("%g", v);
        const bool ok = shown == value || shown == written || shown == " Percent! " || shown == "?" ||
                        shown == " Format? " || shown.empty();
        EXPECT_TRUE(ok) << "code " << code << "." << places << ", " << value << " shown \"" << shown << "\"";
      }
}

// A number a formula sheet shows as its value text with fewer digits than
// it holds ("%.14g"), and one a data store shows whole: the text read back
// is the number, and a digit replaced and replaced back gives the number
// back, the digits not shown kept.
TEST(NumberFormatting, ValueTextsReadBackWithTheDigitsTheyDoNotShow) {
  quilex::testing::CheckProperty(2000, [&] {
    const double v = GeneratedNumber();
    RC_PRE(std::isfinite(v));
    const bool sheet = *rc::gen::arbitrary<bool>();
    const size_t at = *rc::gen::inRange<size_t>(0, 24);
    const std::string fails = ValueTextHolds(v, sheet, at, *rc::gen::inRange('0', char('9' + 1)));
    if (!fails.empty()) RC_FAIL(fails);
  });
}

// Generated cases that once failed the two properties above.
TEST(NumberFormatting, GeneratedCasesThatOnceFailed) {
  const NumberFormattingInstalled installed;
  const struct {
    unsigned code, places;
    double value;
    size_t at;
    char digit;
  } formats[] = {
      {2, 0, -100000, 0, 'x'},           {24, 1, 0, 0, 'x'},
      {5, 0, -1e-323, 0, 'x'},           {24, 1, -1e-323, 0, 'x'},
      {14, 12, -100000.0 / 894, 0, 'x'}, {28, 4, -30395.0 / 302, 1, '3'},
      {23, 2, 37261.0 / 780, 1, '6'},    {2, 1, -0.55, 1, '1'},
  };
  for (const auto& c : formats) {
    CGXStyle style;
    style.SetFormat(c.code).SetPlaces(c.places);
    EXPECT_EQ(FormatHolds(style, c.value, c.at, c.digit), "");
  }
  const struct {
    double value;
    bool sheet;
    size_t at;
    char digit;
  } texts[] = {
      {-100000.0 / 216, true, 1, '0'}, {-96523.0 / 21, true, 1, '0'}, {-31210.0 / 202, true, 1, '3'},
      {-17685.0 / 374, true, 11, '1'}, {18813.0 / 362, true, 9, '4'},
  };
  for (const auto& c : texts) EXPECT_EQ(ValueTextHolds(c.value, c.sheet, c.at, c.digit), "");
}

// The numbers users met: a small percentage edited is the hundredth of what
// is written, a fraction keeps what it does not show, a formula sheet's
// number keeps its 16th and 17th digits there and back, a text beyond the
// largest number is none.
TEST(NumberFormatting, ShownTextsChangedKeepWhatIsNotShown) {
  const NumberFormattingInstalled installed;
  CGXStyle percent, fraction, fixed;
  percent.SetFormat(14).SetPlaces(5);
  fraction.SetFormat(24).SetPlaces(1);
  fixed.SetFormat(2).SetPlaces(2);
  const struct {
    const CGXStyle& style;
    double held;
    const char* changed;
    double stored;
  } cases[] = {
      {percent, 5e-07, "0.00006%", 6e-07},
      {percent, 5e-07, "0.00005%", 5e-07},
      {percent, 0.0025, "0.35000%", 0.0035},
      {fraction, 657.40417289733887, " 658 101/250", 658.40417289733887},
      {fraction, 657.40417289733887, " 657 101/250", 657.40417289733887},
      {fraction, 2.01, " 3 1/100", 3.01},
      {fixed, 1234.56789, "1234.5712", 1234.5712},  // more digits than shown: as written
      {fixed, 1234.56789, "1235.57", 1235.56789},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_TRUE(GXReadShownNumber(c.style, c.held, c.changed, v)) << c.changed;
    EXPECT_EQ(v, c.stored) << c.changed;
  }
  const struct {
    double held;
    const char *find, *replace;
  } sheet[] = {
      {663348.4505364251, "0", "9"},
      {0.30000000000000004, "3", "4"},
      {5388310.785785127, "8", "6"},
  };
  for (const auto& c : sheet) {
    const std::string shown = GXShownNumberText(c.held);
    std::string changed = shown;
    changed.replace(changed.find(c.find), 1, c.replace);
    double there = 0, back = 0;
    ASSERT_TRUE(GXReadShownValueText(c.held, shown.c_str(), changed.c_str(), there)) << shown;
    ASSERT_TRUE(GXReadShownValueText(there, changed.c_str(), shown.c_str(), back)) << shown;
    EXPECT_EQ(back, c.held) << shown << " by " << changed;
  }
  CGXNumberFormattingImp imp;
  double d = 0;
  for (const char* beyond : {"1e309", "-1e400", "3.2e+450", "(1e999)"})
    EXPECT_FALSE(imp.ParseNumber(beyond, d, nullptr, nullptr)) << beyond;
  EXPECT_TRUE(imp.ParseNumber("1e308", d, nullptr, nullptr));
}

TEST(RotatedText, OriginPerQuadrantAndAlignment) {
  const RECT r{10, 20, 110, 70};  // w 100, h 50
  struct Case {
    LONG orientation;
    UINT flags;
    POINT expected;
  } cases[] = {
      {0, 0, {10, 25}},              // base: half the height down
      {0, DT_RIGHT, {60, 25}},       // w - cx - cy
      {0, DT_CENTER, {35, 25}},      // (w - cx) / 2 - cy / 2
      {0, DT_BOTTOM, {10, 65}},      // h - cy
      {900, 0, {10, 65}},            // up: the text's length above the origin
      {-900, 0, {20, 20}},           // -90 is drawn as 270 degrees
      {-900, DT_VCENTER, {20, 25}},  // the third quadrant's own centring
      {3600 + 450, 0, {10, 53}},     // angles wrap into [0, 360)
  };
  for (const Case& c : cases) {
    POINT p = GXRotatedTextOrigin(40, 10, r, c.flags, c.orientation);
    EXPECT_EQ(p.x, c.expected.x) << c.orientation << " " << c.flags;
    EXPECT_EQ(p.y, c.expected.y) << c.orientation << " " << c.flags;
  }
}
