// Numbers in C notation whatever the process's locale: run in a language with
// a decimal comma (the "de_DE" runs), the C library's own calls write and read
// commas, these never do, and they leave the process's locale as it was.
#include <platform/cnumber.h>
#include <platform/cstring.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(CNotation, NumbersAreWrittenAndReadWithThePoint) {
  const std::string decimalBefore = localeconv()->decimal_point;
  char buf[64];
  const int written = quilex::CSnprintf(buf, sizeof buf, "%.2f|%g|%.17g|%e", 2.346, 12.5, 0.1, -1.5);
  EXPECT_STREQ(buf, "2.35|12.5|0.10000000000000001|-1.500000e+00");
  EXPECT_EQ(written, int(std::strlen(buf)));
  EXPECT_EQ(quilex::CFormat("%.*f %s", 3, 1.0005, "x"), "1.000 x");
  EXPECT_EQ(quilex::CFormat("%0600.1f", 1.5).size(), 600u);  // beyond the small buffer
  CString s;
  s.Format("%f %.1f", 1.005, 0.25);
  EXPECT_EQ(s.str(), "1.005000 0.2");
  s.Format("%g", 0.5f);
  EXPECT_EQ(s.str(), "0.5");

  struct {
    const char* text;
    double value;
    size_t used;
  } reads[] = {{"12.5", 12.5, 4}, {"-0.25e1x", -2.5, 7}, {"3,5", 3, 1}, {" .5", 0.5, 3}, {"abc", 0, 0}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.text);
    char* end = nullptr;
    EXPECT_EQ(quilex::CStrtod(r.text, &end), r.value);
    EXPECT_EQ(size_t(end - r.text), r.used);
    EXPECT_EQ(quilex::CAtof(r.text), r.value);
  }
  double d = 0;
  float f = 0;
  int n = 0;
  EXPECT_EQ(quilex::CSscanf(" 7 2.25 0.5", "%d %lf %g", &n, &d, &f), 3);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(f, 0.5f);
  // the process's own notation is left as it was
  EXPECT_EQ(std::string(localeconv()->decimal_point), decimalBefore);
}

}  // namespace
