// Number formatting and number parsing.
#include <platform/cnumber.h>
#include <grid/gxformula.h>
#include <grid/gximps.h>
#include <grid/gxnumfmt.h>
#include <grid/gxstyle.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/variant.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

GX_NUMBER_SEPARATORS& GXNumberSeparators() {
  static GX_NUMBER_SEPARATORS s;
  return s;
}

GXUserNumberNotation::GXUserNumberNotation() {
  // the locale's one character, as the number reader takes it
  auto item = [](LCTYPE type) -> wchar_t {
    char text[16] = "";
    if (::GetLocaleInfo(LOCALE_USER_DEFAULT, type, text, sizeof text) <= 1) return 0;
    const std::wstring w = quilex::Utf8ToWide(text);
    return w.size() == 1 ? w[0] : 0;
  };
  if (wchar_t d = item(LOCALE_SDECIMAL)) decimal = d;
  const std::wstring grid = quilex::Utf8ToWide(GXNumberSeparators().thousands);
  for (wchar_t g : {item(LOCALE_STHOUSAND), grid.size() == 1 ? grid[0] : L'\0', L' ', L'\u00A0', L'\u202F'})
    if (g && g != decimal) groups.push_back(g);
  // "3;0", "3;2;0": the sizes, 0 ending them
  char grouping[32] = "";
  ::GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, grouping, sizeof grouping);
  size_t size = 0;
  for (const char* p = grouping;; ++p) {
    if (*p >= '0' && *p <= '9') size = std::min<size_t>(size * 10 + size_t(*p - '0'), 100);
    else if (size) sizes.push_back(std::exchange(size, 0));
    if (!*p) break;
  }
}

bool GXUserNumberNotation::IsGroup(wchar_t c) const {
  return std::find(groups.begin(), groups.end(), c) != groups.end();
}

bool GXUserNumberNotation::Grouped(const std::vector<size_t>& runs) const {
  auto by = [&runs](const std::vector<size_t>& g) {
    if (g.empty()) return false;
    for (size_t j = 0; j < runs.size(); ++j) {
      const size_t size = g[std::min(j, g.size() - 1)], run = runs[runs.size() - 1 - j];
      if (j + 1 < runs.size() ? run != size : run == 0 || run > size) return false;
    }
    return true;
  };
  return by(sizes) || by({3});
}

namespace {
bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

bool GXReadUserNumber(const CString& text, const GXUserNumberNotation& n, BOOL bKeyTest, double& value) {
  const std::wstring w = quilex::Utf8ToWide(std::string_view(text, size_t(text.GetLength())));
  size_t from = 0, to = w.size();
  while (from < to && quilex::IsAsciiSpace(w[from])) ++from;
  while (to > from && quilex::IsAsciiSpace(w[to - 1])) --to;
  const bool parens = to - from >= 2 && w[from] == L'(' && w[to - 1] == L')';
  if (parens) ++from, --to;
  std::wstring plain;
  plain.reserve(to - from);
  // the digit runs of the whole part between group separators
  std::vector<size_t> runs;
  size_t run = 0;
  bool whole = true;
  for (size_t i = from; i < to; ++i) {
    const wchar_t c = w[i];
    const bool group = n.IsGroup(c);
    const bool sign = c == L'-' || c == L'+';
    const bool exponentSign = sign && i > from && (w[i - 1] == L'e' || w[i - 1] == L'E');
    if (bKeyTest && !(IsDecimalDigit(c) || c == L'e' || c == n.decimal || group ||
                      (c == L'-' && i == from && !parens) || exponentSign))
      return false;
    if (parens && sign && !exponentSign) return false;  // "(-3)"
    if (group && whole && !plain.empty() && IsDecimalDigit(plain.back()) && i + 1 < to && IsDecimalDigit(w[i + 1])) {
      runs.push_back(std::exchange(run, 0));
      continue;
    }
    // blanks before the first digit ("( 12.5)", "- 12.5") end no whole part:
    // its groups are checked all the same
    const bool lead = runs.empty() && run == 0 && (quilex::IsAsciiSpace(c) || c == L'\u00A0' || c == L'\u202F');
    if (IsDecimalDigit(c) && whole) ++run;
    else if (!(sign && plain.empty()) && !lead) whole = false;
    plain += c;
  }
  runs.push_back(run);
  if (runs.size() > 1 && !n.Grouped(runs)) return false;
  double d = 0;
  if (FAILED(VarR8FromStr(plain.c_str(), LOCALE_USER_DEFAULT, 0, &d)) || !std::isfinite(d)) return false;
  value = parens ? -d : d;
  return true;
}

bool GXIsDateTimeCode(unsigned f) {
  return (f >= 8 && f <= 11) || f == 13 || (f >= 16 && f <= 18) || (f >= 25 && f <= 27);
}

BOOL GXIsDateTimeFormat(const CGXStyle& style) {
  return style.Has(CGXStyle::incFormat) && GXIsDateTimeCode(style.GetFormat());
}

CString GXUserNotation(const CString& cText) {
  const char* dec = GXNumberSeparators().decimal;
  const int dot = cText.Find('.');
  if (dot < 0 || std::strcmp(dec, ".") == 0) return cText;
  // only a whole number of C notation: a text that merely holds a point
  // stays as it is
  const char* t = cText;
  if (std::strspn(t, "0123456789.eE+-") != std::strlen(t)) return cText;
  char* end = nullptr;
  quilex::CStrtod(t, &end);
  if (!end || *end || end == t) return cText;
  return cText.Left(dot) + dec + cText.Mid(dot + 1);
}

namespace {

// Thousands separators inserted into the integer part of a fixed text (its
// digits are ASCII, so a byte is a character up to the decimal separator).
std::string WithThousands(const std::string& s) {
  const GX_NUMBER_SEPARATORS& sep = GXNumberSeparators();
  size_t dot = s.find(sep.decimal);
  size_t k = dot == std::string::npos ? s.size() : dot;
  std::string r;
  for (char c : s) {
    r += c;
    if (k > 3) {
      --k;
      if (k % 3 == 0) r += sep.thousands;
    }
  }
  return r;
}

// printf's "%.nf" uses '.', the locale may want another decimal separator.
std::string LocaleDecimal(std::string s) {
  const char* dec = GXNumberSeparators().decimal;
  if (std::strcmp(dec, ".") != 0) {
    size_t p = s.find('.');
    if (p != std::string::npos) s.replace(p, 1, dec);
  }
  return s;
}

// The fraction of code 24: the number rounded to the nearest of its
// denominator's parts (2.01 is " 2 1/100", never the "2 9/1000" a
// truncated binary product gives), with its whole part in every digit.
std::string Fraction(double v, unsigned places) {
  const int n = (places >= 1 && places <= 6) ? int(places) : 3;
  const std::string fixed = quilex::CFormat("%.*f", n + 2, std::fabs(v));
  const size_t point = fixed.find('.');
  const std::string whole = fixed.substr(0, point);
  long long num = std::atoll(fixed.c_str() + point + 1), den = 1;
  for (int i = 0; i < n + 2; ++i) den *= 10;
  // in lowest terms (10/1000 is 1/100, not the 5/500 a search stopping at
  // the square root of the numerator leaves)
  if (num > 0) {
    const long long g = std::gcd(num, den);
    num /= g, den /= g;
  }
  std::string s = quilex::CFormat(" %lld/%lld", num, den);
  if (whole != "0") s = whole + s;
  return (std::signbit(v) ? "-" : " ") + s;  // -0 as the number below 0 that shows as it
}

// A hundred times v with `places` decimals and '%', in C notation: v's
// decimals with the point two places on (the decimal the text writes is a
// hundred times v's own, so that it reads back as the number that shows it
// again; a binary product may round otherwise).
std::string Percentage(double v, unsigned places) {
  std::string t = quilex::CFormat("%.*f", int(places) + 2, v);
  const std::string sign = t[0] == '-' ? "-" : "";
  t.erase(0, sign.size());
  const size_t point = t.find('.');
  const std::string digits = t.substr(0, point) + t.substr(point + 1);
  std::string whole = digits.substr(0, point + 2);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  const std::string fraction = digits.substr(point + 2);
  return sign + whole + (fraction.empty() ? "" : "." + fraction) + "%";
}

// "0x" and the hexadecimal digits of the whole part of |v|, every one of
// them (a double's whole part is exact: 5e9 is 0x12A05F200).
std::string Hexadecimal(double v) {
  const double a = std::trunc(std::fabs(v));
  if (a < 18446744073709551616.0) return quilex::CFormat("0x%llX", (unsigned long long)a);
  int e = 0;
  const unsigned long long mantissa = (unsigned long long)std::ldexp(std::frexp(a, &e), 53);
  // the 53 bits of the mantissa followed by e - 53 zero bits
  std::string bits;
  for (int b = 52; b >= 0; --b) bits += char('0' + ((mantissa >> b) & 1));
  bits.append(size_t(e - 53), '0');
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex = "0x";
  for (size_t i = 0; i < bits.size(); i += 4)
    hex += "0123456789ABCDEF"[(bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
                              (bits[i + 3] - '0')];
  return hex;
}

// A negative number (below 0 by any amount, and -0 as the fixed format
// writes it "-0.00") in the negative form: the text reads back as a number
// with the sign it shows.
std::string Separated(double v, unsigned places, const char* neg, const char* pos) {
  std::string body = WithThousands(LocaleDecimal(quilex::CFormat("%.*f", int(places), std::fabs(v))));
  return quilex::CFormat(std::signbit(v) ? neg : pos, body.c_str());
}

std::string OleFormat(double v, const char* fmt) {
  COleDateTime t(v);
  if (t.GetStatus() != COleDateTime::valid) throw 0;
  return std::string(t.Format(fmt).GetString());
}

std::string OleFormatLocale(double v) {
  COleDateTime t(v);
  if (t.GetStatus() != COleDateTime::valid) throw 0;
  return std::string(t.Format(0, LANG_USER_DEFAULT).GetString());
}

// The strftime pattern of a date or time format code that has one of its
// own (the others show the user's date, time or both).
const char* DatePattern(unsigned f) {
  switch (f) {
    case 8: return "%d-%b-%y";
    case 9: return "%d-%b";
    case 10: return "%b-%y";
    case 16: return "%d.%m.%Y";
    case 17: return "%Y-%m-%d";
    case 25: return "%I:%M %p";
    case 26: return "%I:%M:%S %p";
    case 27: return "%H:%M";
    default: return nullptr;
  }
}

// The text of a date or time format code (8-11, 13, 16-18, 25-27) for a
// value; throws for a value that is no date.
std::string DateText(unsigned f, double v) {
  if (const char* pattern = DatePattern(f)) return OleFormat(v, pattern);
  if (f == 11) return OleFormatLocale(std::trunc(v));
  if (f == 13) return OleFormatLocale(std::fmod(v, 1.0));
  return OleFormatLocale(v);
}

struct DateFields {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
};

bool SplitDate(double v, DateFields& f) {
  int wday = 0, yday = 0;
  return quilex::OleDateToFields(v, f.y, f.mo, f.d, f.h, f.mi, f.s, wday, yday);
}

bool JoinDate(const DateFields& f, double& v) { return quilex::FieldsToOleDate(f.y, f.mo, f.d, f.h, f.mi, f.s, v); }

// Which of the names the date writer gives (months, the halves of a day)
// stands at `at` of the text, in either case; `at` moves past it.  -1 when
// none does.
int ReadName(const std::string& text, size_t& at, const std::vector<std::string>& names) {
  int found = -1;
  size_t length = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name.size() <= length || at + name.size() > text.size()) continue;
    if (quilex::FoldText(std::string_view(text).substr(at, name.size())) == quilex::FoldText(name))
      found = int(i), length = name.size();
  }
  at += length;
  return found;
}

// Reads a text written by one of the patterns of DatePattern into f: the
// fields the pattern holds are read, the others stay; a two-digit year
// keeps f's century, and an hour of 12 keeps f's half of the day where the
// language names none.  False unless the whole text is read.
bool ReadByPattern(const char* pattern, const std::string& text, DateFields& f) {
  size_t at = 0;
  int hour12 = -1, pm = -1;
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') {
      if (at >= text.size() || text[at] != *p) return false;
      ++at;
      continue;
    }
    const char c = *++p;
    if (c == 'b' || c == 'p') {
      std::vector<std::string> names;
      if (c == 'b')
        for (int m = 1; m <= 12; ++m) names.emplace_back(COleDateTime(2001, m, 1, 0, 0, 0).Format("%b").GetString());
      else
        for (int h : {1, 13}) names.emplace_back(COleDateTime(1899, 12, 30, h, 0, 0).Format("%p").GetString());
      if (c == 'p' && (names[0].empty() || names[0] == names[1])) continue;  // written as nothing
      const int i = ReadName(text, at, names);
      if (i < 0) return false;
      if (c == 'b') f.mo = i + 1;
      else pm = i;
      continue;
    }
    const size_t width = c == 'Y' ? 4 : 2;
    size_t digits = 0;
    int v = 0;
    for (; digits < width && at < text.size() && text[at] >= '0' && text[at] <= '9'; ++digits)
      v = v * 10 + (text[at++] - '0');
    if (!digits) return false;
    switch (c) {
      case 'd': f.d = v; break;
      case 'm': f.mo = v; break;
      case 'Y': f.y = v; break;
      case 'y': f.y = f.y - f.y % 100 + v; break;
      case 'H': f.h = v; break;
      case 'I': hour12 = v; break;
      case 'M': f.mi = v; break;
      case 'S': f.s = v; break;
      default: return false;
    }
  }
  if (at != text.size()) return false;
  if (hour12 >= 0) {
    if (hour12 < 1 || hour12 > 12) return false;
    if (pm < 0) pm = f.h >= 12 ? 1 : 0;
    f.h = hour12 % 12 + (pm ? 12 : 0);
  }
  return true;
}

// Whether the text of format f for v changes with a field: the century of
// the year (a language may write two digits), or the seconds.
bool ShowsChange(unsigned f, double v, const DateFields& was, bool century) {
  DateFields other = was;
  if (century) other.y += was.y + 400 <= 9999 ? 400 : -400;  // the same days of the week
  else other.s = was.s == 30 ? 31 : 30;
  double w = 0;
  try {
    return !JoinDate(other, w) || DateText(f, w) != DateText(f, v);
  } catch (...) {
    return true;
  }
}

}  // namespace

bool GXReadShownDateTime(const CGXStyle& style, double old, const CString& text, double& value) {
  if (!GXIsDateTimeFormat(style) || !std::isfinite(old)) return false;
  const unsigned f = style.GetFormat();
  DateFields was;
  if (!SplitDate(old, was)) return false;
  DateFields now = was;
  const std::string t(text.GetString(), size_t(text.GetLength()));
  if (const char* pattern = DatePattern(f)) {
    if (!ReadByPattern(pattern, t, now)) return false;
  } else {
    // the user's date (11), time (13) or both (18), as the date reader reads them
    COleDateTime read;
    DateFields r;
    if (t.empty() || !read.ParseDateTime(text, 0, LOCALE_USER_DEFAULT) || !SplitDate(read.m_dt, r)) return false;
    if (f != 13) {
      now.y = ShowsChange(f, old, was, true) ? r.y : was.y - was.y % 100 + r.y % 100;
      now.mo = r.mo, now.d = r.d;
    }
    if (f != 11) now.h = r.h, now.mi = r.mi, now.s = ShowsChange(f, old, was, false) ? r.s : was.s;
  }
  double whole = 0, read = 0;
  if (!JoinDate(now, read) || !JoinDate(was, whole)) return false;
  // the part of a second no format shows
  const double part = quilex::OleDateToLinear(old) - quilex::OleDateToLinear(whole);
  value = part == 0 ? read : quilex::LinearToOleDate(quilex::OleDateToLinear(read) + part);
  return std::isfinite(value);
}

namespace {

// A number's shortest text as an exact decimal: digits (no leading zeros,
// "0" for zero) times ten to the exponent, with its sign.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal DecimalOf(double v) {
  const std::string t = GXNumberText(v);
  Decimal d;
  d.negative = !t.empty() && t[0] == '-';
  const size_t e = t.find_first_of("eE");
  const std::string mantissa =
      t.substr(d.negative ? 1 : 0, e == std::string::npos ? std::string::npos : e - (d.negative ? 1 : 0));
  const size_t point = mantissa.find('.');
  d.digits = point == std::string::npos ? mantissa : mantissa.substr(0, point) + mantissa.substr(point + 1);
  d.exponent = (e == std::string::npos ? 0 : std::atoi(t.c_str() + e + 1)) -
               (point == std::string::npos ? 0 : int(mantissa.size() - point - 1));
  d.digits.erase(0, std::min(d.digits.find_first_not_of('0'), d.digits.size() - 1));
  return d;
}

// |a| compared with |b|, both digit strings without leading zeros.
int CompareDigits(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

// The sum of two decimals, exactly.
Decimal Add(Decimal a, Decimal b) {
  const int exponent = std::min(a.exponent, b.exponent);
  a.digits.append(size_t(a.exponent - exponent), '0');
  b.digits.append(size_t(b.exponent - exponent), '0');
  a.digits.erase(0, std::min(a.digits.find_first_not_of('0'), a.digits.size() - 1));
  b.digits.erase(0, std::min(b.digits.find_first_not_of('0'), b.digits.size() - 1));
  if (a.negative != b.negative && CompareDigits(a.digits, b.digits) < 0) std::swap(a, b);
  // |a| >= |b| where the signs differ: a's sign
  std::string out;
  int carry = 0;
  for (size_t i = 0; i < a.digits.size() || i < b.digits.size() || carry; ++i) {
    const int x = i < a.digits.size() ? a.digits[a.digits.size() - 1 - i] - '0' : 0;
    const int y = i < b.digits.size() ? b.digits[b.digits.size() - 1 - i] - '0' : 0;
    int r = a.negative == b.negative ? x + y + carry : x - y - carry;
    carry = a.negative == b.negative ? r / 10 : r < 0;
    r = a.negative == b.negative ? r % 10 : (r + 10) % 10;
    out += char('0' + r);
  }
  std::reverse(out.begin(), out.end());
  Decimal sum;
  sum.negative = a.negative;
  sum.digits = out;
  sum.digits.erase(0, std::min(sum.digits.find_first_not_of('0'), sum.digits.size() - 1));
  sum.exponent = exponent;
  return sum;
}

// changed + (held - shown) in the decimals the numbers are written with,
// as exactly as that decimal reads (12.345 shown 12.35, changed to 13.35:
// 13.345, not 13.344999999999999).
double DecimalSum(double held, double shown, double changed) {
  Decimal minus = DecimalOf(shown);
  minus.negative = !minus.negative;
  const Decimal sum = Add(DecimalOf(changed), Add(DecimalOf(held), minus));
  return quilex::CStrtod(((sum.negative ? "-" : "") + sum.digits + "e" + std::to_string(sum.exponent)).c_str(),
                         nullptr);
}

// A whole number of decimal digits (at least one), as a double.
bool ReadDigits(const std::string& t, size_t from, size_t to, double& v) {
  if (from >= to || t.find_first_not_of("0123456789", from) < to) return false;
  v = quilex::CStrtod(t.substr(from, to - from).c_str(), nullptr);
  return std::isfinite(v);
}

// The fraction's text read back: "[-| ][whole ]numerator/denominator", the
// sign's place also left out where it was typed so.  A denominator that
// divides a power of ten (as the writer's always do) gives the decimal the
// fraction writes, as exactly as a decimal text reads.
bool ReadFraction(const std::string& t, double& v) {
  size_t at = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative || (!t.empty() && t[0] == ' ')) ++at;
  const size_t slash = t.find('/', at);
  if (slash == std::string::npos) return false;
  // the fraction's own blank, with the whole part before it where there is one
  const size_t blank = t.rfind(' ', slash);
  const bool hasBlank = blank != std::string::npos && blank >= at, hasWhole = hasBlank && blank > at;
  double whole = 0, num = 0, den = 0;
  if (hasWhole && !ReadDigits(t, at, blank, whole)) return false;
  const size_t numFrom = hasBlank ? blank + 1 : at;
  if (!ReadDigits(t, numFrom, slash, num) || !ReadDigits(t, slash + 1, t.size(), den) || den == 0) return false;
  if (num < den && num < 1e15 && den < 1e15) {
    // den = 2^a 5^b: num/den is num * (10^m / den) / 10^m, m = max(a, b)
    unsigned long long rest = (unsigned long long)den, scale = 1;
    int m = 0;
    while (rest % 10 == 0) rest /= 10, ++m;
    while (rest % 2 == 0) rest /= 2, scale *= 5, ++m;
    while (rest % 5 == 0) rest /= 5, scale *= 2, ++m;
    if (rest == 1 && m <= 20) {
      unsigned __int128 digits = (unsigned __int128)(unsigned long long)num * scale;
      std::string decimals(size_t(m), '0');
      for (int i = m - 1; i >= 0; --i, digits /= 10) decimals[size_t(i)] = char('0' + int(digits % 10));
      const std::string wholeText = hasWhole ? t.substr(at, blank - at) : "0";
      v = quilex::CStrtod((wholeText + "." + decimals).c_str(), nullptr);
      if (negative) v = -v;
      return std::isfinite(v);
    }
  }
  v = whole + num / den;
  if (negative) v = -v;
  return std::isfinite(v);
}

// A number as a format that shows it reads it back: the text alone, without
// what the format does not show.  Whatever the format writes for a number
// reads as that number, as far as the format shows it; any other text is
// no number of the format.
bool ReadShownNumber(unsigned f, const CString& text, double& v) {
  std::string t(text.GetString(), size_t(text.GetLength()));
  switch (f) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 23:
    case 28: return GXReadNumberText(t.c_str(), false, v, nullptr, nullptr, nullptr);
    case 14: {  // a percentage: the number written, a hundredth of it
      if (t.empty() || t.back() != '%') return false;
      t.pop_back();
      std::string plain;
      if (!GXReadNumberText(t.c_str(), false, v, &plain, nullptr, nullptr)) return false;
      // its exponent lowered by two: "6e-05" is 6e-07, read as exactly as
      // the text itself is
      const size_t e = plain.find_first_of("eE");
      long exponent = e == std::string::npos ? 0 : std::strtol(plain.c_str() + e + 1, nullptr, 10);
      exponent = std::clamp(exponent, -100000L, 100000L) - 2;
      v = quilex::CStrtod((plain.substr(0, e) + "e" + std::to_string(exponent)).c_str(), nullptr);
      return std::isfinite(v);
    }
    case 6: {  // "0x" and the whole number's hexadecimal digits
      if (t.size() < 3 || t.compare(0, 2, "0x") != 0) return false;
      if (t.find_first_not_of("0123456789ABCDEF", 2) != std::string::npos) return false;
      v = 0;
      for (size_t i = 2; i < t.size(); ++i) v = v * 16 + (t[i] <= '9' ? t[i] - '0' : t[i] - 'A' + 10);
      return std::isfinite(v);
    }
    case 7:
      if (t != "0" && t != "1") return false;
      v = t == "1";
      return true;
    case 24: return ReadFraction(t, v);
    default: return false;
  }
}

// The number of a value text in C notation, the whole text and nothing
// else ("1234.5", "-2.5e-05"), as data stores and formulas write them.
bool ReadCNumber(const CString& text, double& v) {
  const char* t = text;
  if (!*t || std::strspn(t, "0123456789.eE+-") != std::strlen(t)) return false;
  char* end = nullptr;
  v = quilex::CStrtod(t, &end);
  return end && !*end && end != t && std::isfinite(v);
}

}  // namespace

namespace {

// One unit in the last place of a number, in the wider type.
long double Ulp(double v) { return std::fabs((long double)std::nextafter(v, HUGE_VAL) - (long double)v); }

// The two ways of keeping the hidden part, the one to take first: in the
// decimals the numbers are written with (DecimalSum: 12.345 shown 12.35,
// changed to 13.35, is 13.345, not 13.344999999999999) where that is the
// exact sum changed + (held - shown) but for the binary rounding of the
// three decimals (a number held of at most 15 digits, as users write
// them), or lies within a unit in its last place (one of more digits,
// which holds binary ones); else the exact sum, rounded once
// (0.30000000000000004 shown 0.3, changed to 0.4, is the number just above
// 0.4, which the step back turns into it again: its decimals would round
// the binary digits away).  False where the sum is no number.
bool HiddenPartSums(double held, double shown, double changed, double& first, double& second) {
  const double binary = changed + (held - shown);
  if (!std::isfinite(binary) || !std::isfinite(held) || !std::isfinite(shown)) return false;
  const double decimal = DecimalSum(held, shown, changed);
  first = second = binary;
  if (!std::isfinite(decimal) || decimal == binary) return true;
  // the exact sum, in the wider type (its 64 bits hold these three)
  const long double exact = (long double)changed + ((long double)held - (long double)shown);
  const long double within =
      DecimalOf(held).digits.size() <= 15 ? Ulp(held) + Ulp(shown) + Ulp(changed) + Ulp(binary) : Ulp(binary);
  const bool decimalFirst = std::fabs((long double)decimal - exact) < within;
  first = decimalFirst ? decimal : binary;
  second = decimalFirst ? binary : decimal;
  return true;
}

// The number read from a shown text changed (n), with the part of the
// number held that the text did not show kept (HiddenPartSums, the first
// sum the format shows as it shows n), where the text shows no more of n
// than the format does (`show` writes n as a text that `read` reads as n);
// else n.
template <class Show, class Read>
double KeepHidden(double old, double shownOld, double n, Show show, Read read) {
  const CString shownNew = show(n);
  double again = 0, first = 0, second = 0;
  if (!read(shownNew, again) || again != n) return n;  // more digits than shown were given: as they are
  if (!HiddenPartSums(old, shownOld, n, first, second)) return n;
  for (double kept : {first, second})
    if (show(kept) == shownNew) return kept;
  return n;
}

}  // namespace

double GXWithHiddenPart(double held, double shown, double changed) {
  double first = 0, second = 0;
  return HiddenPartSums(held, shown, changed, first, second) ? first : changed;
}

bool GXReadShownNumber(const CGXStyle& style, double old, const CString& text, double& value) {
  CGXAbstractNumberFormattingImp* imp = GXGetNumberFormattingImp();
  if (!imp || !style.Has(CGXStyle::incFormat) || !std::isfinite(old)) return false;
  const unsigned f = style.GetFormat();
  double n = 0, shown = 0;
  if (!ReadShownNumber(f, text, n) || !std::isfinite(n)) return false;
  // a hexadecimal number shows the whole number's digits without its sign
  const bool signHidden = f == 6 && old < 0;
  if (signHidden) n = -n;
  value = n;
  auto show = [&](double v) {
    CString t;
    imp->FormatValue(t, style, GXNumberText(v).c_str(), CGXStyle::valueNumber);
    return t;
  };
  auto read = [&](const CString& t, double& v) {
    if (!ReadShownNumber(f, t, v) || !std::isfinite(v)) return false;
    if (signHidden) v = -v;
    return true;
  };
  if (!read(show(old), shown)) return true;
  value = KeepHidden(old, shown, n, show, read);
  return true;
}

bool GXReadFormatText(const CGXStyle& style, const CString& text, double& value) {
  double v = 0;
  if (!style.Has(CGXStyle::incFormat) || !ReadShownNumber(style.GetFormat(), text, v)) return false;
  value = v;
  return true;
}

bool GXShowsOwnText(unsigned nFormat) { return nFormat == 0 || nFormat == 15 || (nFormat >= 19 && nFormat <= 22); }

bool GXReadShownValueText(double old, const CString& shown, const CString& text, double& value) {
  double n = 0, shownOld = 0;
  if (!std::isfinite(old) || !ReadCNumber(text, n)) return false;
  value = n;
  if (!ReadCNumber(shown, shownOld) || shownOld == old) return true;
  value = KeepHidden(
      old, shownOld, n, [](double v) { return CString(GXShownNumberText(v).c_str()); }, ReadCNumber);
  return true;
}

bool GXIsPlaceholderText(const CGXStyle& style, double old, const CString& shown) {
  if (!style.Has(CGXStyle::incFormat) || !std::isfinite(old)) return false;
  const unsigned f = style.GetFormat();
  double v = 0;
  return !GXShowsOwnText(f) && f != 12 && !GXIsDateTimeCode(f) && !ReadShownNumber(f, shown, v);
}

CString& CGXAbstractNumberFormattingImp::FormatValue(CString& strRet, BOOL bIncludeFormat, unsigned nFormat,
                                                     unsigned nPlaces, LPCTSTR pszValue, unsigned nValueType) {
  CGXStyle style;
  if (bIncludeFormat) style.SetFormat(nFormat).SetPlaces(nPlaces);
  return FormatValue(strRet, style, pszValue ? pszValue : "", nValueType);
}

CString& CGXNumberFormattingImp::FormatValue(CString& strRet, const CGXStyle& style, LPCTSTR pszValue,
                                             unsigned nValueType) {
  if (!pszValue) {
    pszValue = style.GetValue();
    nValueType = style.GetValueType();
  }
  std::string text = pszValue;
  if (!style.Has(CGXStyle::incFormat)) {
    strRet = text.c_str();
    return strRet;
  }
  unsigned f = style.GetFormat(), n = style.GetPlaces();
  if (f == 12) {
    strRet.Empty();
    return strRet;
  }
  double v = 0;
  if (nValueType != 1) f = 15;
  else v = quilex::CAtof(text.c_str());  // value texts are written with '.'
  std::string r;
  try {
    switch (f) {
      case 0:
      case 15:
      case 19:
      case 20:
      case 21:
      case 22: r = text; break;
      case 1: r = LocaleDecimal(quilex::CFormat("%.*e", int(n), v)); break;
      case 2: r = LocaleDecimal(quilex::CFormat("%.*f", int(n), v)); break;
      case 3: r = LocaleDecimal(quilex::CFormat("%.*g", int(n), v)); break;
      case 4: r = std::isfinite(v) ? Separated(v, n, "($%s)", "$%s ") : text; break;
      case 5:
      case 28:  // the locale's own number format is not available: as code 5
        r = std::isfinite(v) ? Separated(v, n, "(%s)", "%s ") : text;
        break;
      case 23: r = std::isfinite(v) ? Separated(v, n, "(%s)", " %s ") : text; break;
      case 6: r = std::isfinite(v) ? Hexadecimal(v) : text; break;
      case 7:
        if (v >= 0 && v < 2) r.assign(1, v < 1 ? '0' : '1');
        else r = "?";
        break;
      case 8:
      case 9:
      case 10:
      case 11:
      case 13:
      case 16:
      case 17:
      case 18:
      case 25:
      case 26:
      case 27: r = DateText(f, v); break;
      case 14:
        // no number (a damaged file's "nan") stays as it is; a hundred times
        // a number this large (or as large below 0) is none
        if (std::isnan(v)) r = text;
        else if (std::fabs(v) >= 1.7976931348623156e306) r = " Percent! ";
        else r = LocaleDecimal(Percentage(v, n));
        break;
      case 24: r = std::isfinite(v) ? Fraction(v, n) : text; break;
      default: r = " Format? "; break;
    }
  } catch (...) {
    r = text;  // a value the conversions cannot show stays as it is
  }
  strRet = CString(r.c_str(), int(r.size()));
  return strRet;
}

namespace {
// GXReadNumberText; pBeyond: whether a text that is no number writes one
// beyond the largest
bool ReadNumberText(const char* pszValue, bool bTyped, double& d, std::string* pPlain, unsigned* pnFormat,
                    unsigned* pnPlaces, bool* pBeyond);
}  // namespace

BOOL CGXNumberFormattingImp::ParseNumber(LPCTSTR pszValue, double& d, unsigned* pnFormat, unsigned* pnPlaces) {
  return pszValue && GXReadNumberText(pszValue, true, d, nullptr, pnFormat, pnPlaces);
}

bool GXReadNumberText(const char* pszValue, bool bTyped, double& d, std::string* pPlain, unsigned* pnFormat,
                      unsigned* pnPlaces) {
  return ReadNumberText(pszValue, bTyped, d, pPlain, pnFormat, pnPlaces, nullptr);
}

bool GXIsNumberBeyondRange(const char* pszValue) {
  double d = 0;
  bool beyond = false;
  return pszValue && !ReadNumberText(pszValue, true, d, nullptr, nullptr, nullptr, &beyond) && beyond;
}

namespace {
bool ReadNumberText(const char* pszValue, bool bTyped, double& d, std::string* pPlain, unsigned* pnFormat,
                    unsigned* pnPlaces, bool* pBeyond) {
  const GX_NUMBER_SEPARATORS& sep = GXNumberSeparators();
  const char* p = pszValue;
  while (*p == ' ') ++p;
  bool paren = false, currency = false;
  if (*p == '(') {
    paren = true;
    ++p;
  }
  if (*p == '$') {
    currency = true;
    ++p;
  }
  std::string buf;
  // positions count characters: a separator of several bytes is one
  std::vector<int> thousandPos;
  int decimalPos = -1, closePos = -1, expPos = -1;
  int digits = 0, decimals = 0;
  const size_t decLen = std::strlen(sep.decimal), thouLen = std::strlen(sep.thousands);
  const bool thousands = thouLen > 0 && std::strcmp(sep.thousands, sep.decimal) != 0;
  int i = 0;
  for (size_t b = 0; p[b]; ++i) {
    if (bTyped && buf.size() >= 257) return false;
    // trailing blanks end the number, also where the separator is a blank
    if (p[b] == ' ' && p[b + std::strspn(p + b, " ")] == 0) break;
    if (thousands && std::strncmp(p + b, sep.thousands, thouLen) == 0) {
      if (bTyped && thousandPos.size() >= 19) return false;
      thousandPos.push_back(i);
      b += thouLen;
      continue;
    }
    if (decLen > 0 && std::strncmp(p + b, sep.decimal, decLen) == 0) {
      if (decimalPos >= 0 || expPos >= 0) return false;
      decimalPos = i;
      buf += '.';
      b += decLen;
      continue;
    }
    const char c = p[b++];
    if (c == '+' || c == '-') {
      if (paren) return false;
      buf += c;
    } else if (c == 'e' || c == 'E') {
      if (expPos >= 0 || paren) return false;
      expPos = i;
      buf += c;
    } else if (c >= '0' && c <= '9') {
      buf += c;
      if (expPos < 0) {
        ++digits;
        if (decimalPos >= 0) ++decimals;
      }
    } else if (c == ')' && paren) {
      if (p[b] != 0) return false;
      closePos = i;
      buf += c;
    } else {
      return false;
    }
  }
  const int end = i;
  if (!thousandPos.empty()) {
    const int ref = decimalPos >= 0 ? decimalPos : closePos >= 0 ? closePos : expPos >= 0 ? expPos : end;
    for (int at : thousandPos) {
      const int dist = ref - at;
      if (dist <= 0 || dist % 4 != 0) return false;
    }
  }
  if (paren) {
    if (buf.empty() || buf.back() != ')') return false;
    buf.pop_back();
  }
  if (buf.empty()) return false;
  if (buf.size() == 1 && !(buf[0] >= '0' && buf[0] <= '9')) return false;
  char* stop = nullptr;
  double v = quilex::CStrtod(buf.c_str(), &stop);
  // beyond the largest number there is no number: never infinity
  if (!stop || *stop != 0 || stop == buf.c_str()) return false;
  if (!std::isfinite(v)) {
    if (pBeyond) *pBeyond = std::isinf(v);
    return false;
  }
  if (paren) v = -v;
  d = v;
  if (pPlain) *pPlain = paren ? "-" + buf : buf;
  if (decimals > 15) decimals = 15;
  if (digits > 16) digits = 16;
  if (pnFormat && pnPlaces) {
    if (expPos >= 0) {
      *pnFormat = 1;
      *pnPlaces = unsigned(digits > 0 ? digits - 1 : 0);
    } else {
      *pnFormat = currency ? 4 : (!thousandPos.empty() || paren) ? 5 : 2;
      *pnPlaces = unsigned(decimals);
    }
  }
  return true;
}
}  // namespace

CGXAbstractNumberFormattingImp* GXGetNumberFormattingImp() { return GXGetDataImps().pNumberFormattingImp; }
void EnableNumberFormatting() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pNumberFormattingImp)
    GXAdoptAppImp<CGXAbstractNumberFormattingImp>(imps.pNumberFormattingImp, new CGXNumberFormattingImp);
}
void GXRemoveNumberFormattingImp() { GXDropAppImp(GXGetDataImps().pNumberFormattingImp); }
