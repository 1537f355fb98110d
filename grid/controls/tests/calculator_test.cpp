// The calculator: entry limits, the four operations with percent, the
// error state and the display text, with the locale's separator.
#include <grid/gxcalc.h>
#include <platform/locale.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Presses the operations named by the keys of a text ("5+3=").
CString Press(CGXBCalculator& c, const char* keys) {
  for (const char* p = keys; *p; ++p) {
    switch (*p) {
      case '+': c.DoOperation(GXCALC_ADD); break;
      case '-': c.DoOperation(GXCALC_SUBTRACT); break;
      case '*': c.DoOperation(GXCALC_MULTIPLY); break;
      case '/': c.DoOperation(GXCALC_DIVIDE); break;
      case '%': c.DoOperation(GXCALC_PERCENT); break;
      case '=': c.DoOperation(GXCALC_EQUALS); break;
      case 'C': c.DoOperation(GXCALC_CLEAR); break;
      case 'E': c.DoOperation(GXCALC_CLEARENTRY); break;
      case '<': c.DoOperation(GXCALC_BACKSPACE); break;
      case '.': c.DoOperation(GXCALC_DECIMAL); break;
      default: c.DoOperation(GXCALC_DIGIT0 + (*p - '0')); break;
    }
  }
  return c.GetDisplayText();
}

TEST(Calculator, Arithmetic) {
  quilex::LocaleScope en(quilex::EnglishUSLocale());
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"5+3=", "8."},    {"5+=", "10."},    {"5+==", "10."},
      {"50*10%", "5."},  {"50+10%", "0."},  {"1/3=", "0.333333333333333"},
      {"0", "0."},       {"007", "7."},     {"12.5*2=", "25."},
      {"9-12=", "-3."},  {"12<", "1."},     {"123E4", "4."},
      {"5+3=C", "0."},   {"1.5.5", "1.55"}, {".5", "0.5"},
      {"2*3+4=", "10."},
  };
  for (const Case& c : cases) {
    CGXBCalculator calc;
    EXPECT_EQ(Press(calc, c.keys), c.shown) << c.keys;
  }
}

TEST(Calculator, ErrorsAndLimits) {
  quilex::LocaleScope en(quilex::EnglishUSLocale());
  CGXBCalculator c;
  Press(c, "7/0=");
  EXPECT_TRUE(c.IsError());
  EXPECT_EQ(c.GetDisplayText(), "Error") << "the display's text in the error state";
  unsigned beeps = quilex::user::BeepCount();
  Press(c, "5+");
  EXPECT_EQ(quilex::user::BeepCount(), beeps + 2) << "entries and operations beep in the error state";
  Press(c, "E");
  EXPECT_FALSE(c.IsError());
  // thirteen integer digits at most are typed
  CGXBCalculator d;
  EXPECT_EQ(Press(d, "99999999999999999"), "9999999999999.");
  // a result too long for the display is an error, not "inf" or a cut number
  Press(d, "*99999999=");
  EXPECT_TRUE(d.IsError());
  CGXBCalculator e;
  e.SetValue(std::numeric_limits<double>::infinity());
  EXPECT_TRUE(e.IsError());
  e.SetValue(12.25);
  EXPECT_EQ(e.GetDisplayText(), "12.25");
  EXPECT_EQ(Press(e, "+1="), "13.25");
  // fewer places in the display: fewer decimals
  CGXBCalculator f;
  f.m_nCapacity = 8;
  f.m_nDecimals = 8;
  EXPECT_EQ(Press(f, "2/3="), "0.6666667");
  EXPECT_FALSE(f.DoOperation(21));
  EXPECT_FALSE(f.DoOperation(0));
}

TEST(Calculator, CommaLocale) {
  quilex::LocaleScope de(quilex::GermanTestLocale());
  CGXBCalculator c;
  EXPECT_EQ(Press(c, "1.5*2="), "3,");
  EXPECT_EQ(Press(c, "C1.5"), "1,5");
}

}  // namespace
