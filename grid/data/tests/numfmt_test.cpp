// Value texts by number format, and numbers typed in the user's notation.
#include <grid/gxnumfmt.h>
#include <grid/gxstyle.h>
#include <platform/gdi.h>
#include <platform/locale.h>

#include <gtest/gtest.h>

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
      {6, 0, "1e300", "0x7FFFFFFF"},
      {6, 0, "inf", "inf"},
      {7, 0, "0.7", "0"},
      {7, 0, "1.99", "1"},
      {7, 0, "2", "?"},
      {7, 0, "-0.1", "?"},
      {12, 0, "5", ""},
      {14, 1, "0.256", "25.6%"},
      {14, 1, "1e307", " Percent! "},
      {24, 0, "0.5", "  1/2"},
      {24, 0, "1.5", " 1 1/2"},
      {24, 2, "-0.25", "- 1/4"},
      {24, 0, "nan", "nan"},
      {24, 1, "5e55", " 2147483647 0/1000"},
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
