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

// A double truncated toward zero into the int range (saturating).
long long Truncate(double v) {
  double t = std::trunc(v);
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return -2147483648LL;
  return (long long)t;
}

const int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

std::string Fraction(double v, unsigned places) {
  double a = std::fabs(v);
  int n = (places >= 1 && places <= 6) ? int(places) : 3;
  long long den = 1;
  for (int i = 0; i < n + 2; ++i) den *= 10;
  double whole = std::floor(a);
  long long num = (long long)((a - whole) * double(den));
  for (int p : kPrimes) {
    if (double(p) > std::sqrt(double(num))) break;
    while (num % p == 0 && den % p == 0) {
      num /= p;
      den /= p;
    }
  }
  std::string s = quilex::CFormat(" %lld/%lld", num, den);
  if (a >= 1) s = quilex::CFormat("%lld", whole >= 2147483647.0 ? 2147483647LL : (long long)whole) + s;  // saturates
  return (v < 0 ? "-" : " ") + s;
}

std::string Separated(double v, unsigned places, const char* neg, const char* pos) {
  std::string body = WithThousands(LocaleDecimal(quilex::CFormat("%.*f", int(places), std::fabs(v))));
  char buf[600];
  quilex::CSnprintf(buf, sizeof buf, v < 0 ? neg : pos, body.c_str());
  return buf;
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

// The digits after the decimal point a number's shortest text has, written
// without an exponent.
int Decimals(double v) {
  const std::string t = GXNumberText(v);
  const size_t e = t.find_first_of("eE"), point = t.find('.');
  const size_t end = e == std::string::npos ? t.size() : e;
  const int fraction = point == std::string::npos || point > end ? 0 : int(end - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(t.c_str() + e + 1);
  return std::clamp(fraction - exponent, 0, 400);
}

// A number as a format that shows it reads it back: the text alone, without
// what the format does not show.
bool ReadShownNumber(CGXAbstractNumberFormattingImp& imp, unsigned f, const CString& text, double& v) {
  std::string t(text.GetString(), size_t(text.GetLength()));
  switch (f) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 23:
    case 28: return imp.ParseNumber(t.c_str(), v, nullptr, nullptr) != FALSE;
    case 14:  // a percentage
      if (t.empty() || t.back() != '%') return false;
      t.pop_back();
      if (!imp.ParseNumber(t.c_str(), v, nullptr, nullptr)) return false;
      v = quilex::CAtof((GXNumberText(v) + "e-2").c_str());  // the hundredth of the number written
      return true;
    case 6: {  // "0x" and the whole number's hexadecimal digits
      if (t.size() < 3 || t.size() > 10 || t.compare(0, 2, "0x") != 0) return false;
      if (t.find_first_not_of("0123456789ABCDEF", 2) != std::string::npos) return false;
      v = double(std::strtoull(t.c_str() + 2, nullptr, 16));
      return true;
    }
    case 7:
      if (t != "0" && t != "1") return false;
      v = t == "1";
      return true;
    case 24: {  // [-| ][whole] [numerator/denominator]
      if (t.empty() || (t[0] != '-' && t[0] != ' ')) return false;
      const bool negative = t[0] == '-';
      size_t at = 1, digits = 0;
      long long whole = 0, num = 0, den = 1;
      for (; at < t.size() && t[at] >= '0' && t[at] <= '9' && digits < 12; ++at, ++digits)
        whole = whole * 10 + (t[at] - '0');
      if (at >= t.size() || t[at] != ' ') return false;
      ++at;
      const size_t slash = t.find('/', at);
      if (slash == std::string::npos || slash == at || slash + 1 >= t.size() || slash - at > 12 ||
          t.size() - slash > 13)
        return false;
      if (t.find_first_not_of("0123456789", at) != slash ||
          t.find_first_not_of("0123456789", slash + 1) != std::string::npos)
        return false;
      num = std::atoll(t.c_str() + at);
      den = std::atoll(t.c_str() + slash + 1);
      if (den == 0) return false;
      v = double(whole) + double(num) / double(den);
      if (negative) v = -v;
      return true;
    }
    default: return false;
  }
}

}  // namespace

double GXWithHiddenPart(double held, double shown, double changed) {
  const double sum = changed + (held - shown);
  if (!std::isfinite(sum)) return changed;
  const int places = std::max({Decimals(held), Decimals(shown), Decimals(changed)});
  // the sum in those decimals, without the binary rounding of its parts
  return quilex::CStrtod(quilex::CFormat("%.*f", places, sum).c_str(), nullptr);
}

bool GXReadShownNumber(const CGXStyle& style, double old, const CString& text, double& value) {
  CGXAbstractNumberFormattingImp* imp = GXGetNumberFormattingImp();
  if (!imp || !style.Has(CGXStyle::incFormat) || !std::isfinite(old)) return false;
  const unsigned f = style.GetFormat();
  double n = 0, shown = 0;
  if (!ReadShownNumber(*imp, f, text, n) || !std::isfinite(n)) return false;
  // a hexadecimal number shows the whole number's digits without its sign
  const bool signHidden = f == 6 && old < 0;
  if (signHidden) n = -n;
  value = n;
  auto show = [&](double v) {
    CString t;
    imp->FormatValue(t, style, GXNumberText(v).c_str(), CGXStyle::valueNumber);
    return t;
  };
  if (!ReadShownNumber(*imp, f, show(old), shown) || !std::isfinite(shown)) return true;
  if (signHidden) shown = -shown;
  const double kept = GXWithHiddenPart(old, shown, n);
  if (std::isfinite(kept) && show(kept) == show(n)) value = kept;
  return true;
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
      case 6: r = std::isfinite(v) ? quilex::CFormat("0x%X", unsigned(std::llabs(Truncate(v)))) : text; break;
      case 7:
        if (v >= 0 && v < 2) r.assign(1, Truncate(v) == 0 ? '0' : '1');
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
        if (v >= 1.7976931348623156e306) r = " Percent! ";
        else r = LocaleDecimal(quilex::CFormat("%.*f%%", int(n), v * 100));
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

BOOL CGXNumberFormattingImp::ParseNumber(LPCTSTR pszValue, double& d, unsigned* pnFormat, unsigned* pnPlaces) {
  if (!pszValue) return FALSE;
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
  int thousandPos[19];
  int nThousands = 0;
  int decimalPos = -1, closePos = -1, expPos = -1;
  int digits = 0, decimals = 0;
  const size_t decLen = std::strlen(sep.decimal), thouLen = std::strlen(sep.thousands);
  const bool thousands = thouLen > 0 && std::strcmp(sep.thousands, sep.decimal) != 0;
  int i = 0;
  for (size_t b = 0; p[b]; ++i) {
    if (buf.size() >= 257) return FALSE;
    // trailing blanks end the number, also where the separator is a blank
    if (p[b] == ' ' && p[b + std::strspn(p + b, " ")] == 0) break;
    if (thousands && std::strncmp(p + b, sep.thousands, thouLen) == 0) {
      if (nThousands >= 19) return FALSE;
      thousandPos[nThousands++] = i;
      b += thouLen;
      continue;
    }
    if (decLen > 0 && std::strncmp(p + b, sep.decimal, decLen) == 0) {
      if (decimalPos >= 0 || expPos >= 0) return FALSE;
      decimalPos = i;
      buf += '.';
      b += decLen;
      continue;
    }
    const char c = p[b++];
    if (c == '+' || c == '-') {
      if (paren) return FALSE;
      buf += c;
    } else if (c == 'e' || c == 'E') {
      if (expPos >= 0 || paren) return FALSE;
      expPos = i;
      buf += c;
    } else if (c >= '0' && c <= '9') {
      buf += c;
      if (expPos < 0) {
        ++digits;
        if (decimalPos >= 0) ++decimals;
      }
    } else if (c == ')' && paren) {
      if (p[b] != 0) return FALSE;
      closePos = i;
      buf += c;
    } else {
      return FALSE;
    }
  }
  int end = i;
  if (nThousands > 0) {
    int ref = decimalPos >= 0 ? decimalPos : closePos >= 0 ? closePos : expPos >= 0 ? expPos : end;
    for (int k = 0; k < nThousands; ++k) {
      int dist = ref - thousandPos[k];
      if (dist <= 0 || dist % 4 != 0) return FALSE;
    }
  }
  if (paren) {
    if (buf.empty() || buf.back() != ')') return FALSE;
    buf.pop_back();
  }
  if (buf.empty()) return FALSE;
  if (buf.size() == 1 && !(buf[0] >= '0' && buf[0] <= '9')) return FALSE;
  char* stop = nullptr;
  double v = quilex::CStrtod(buf.c_str(), &stop);
  if (!stop || *stop != 0 || stop == buf.c_str()) return FALSE;
  if (paren) v = -v;
  d = v;
  if (decimals > 15) decimals = 15;
  if (digits > 16) digits = 16;
  if (pnFormat && pnPlaces) {
    if (expPos >= 0) {
      *pnFormat = 1;
      *pnPlaces = unsigned(digits > 0 ? digits - 1 : 0);
    } else {
      *pnFormat = currency ? 4 : (nThousands > 0 || paren) ? 5 : 2;
      *pnPlaces = unsigned(decimals);
    }
  }
  return TRUE;
}

CGXAbstractNumberFormattingImp* GXGetNumberFormattingImp() { return GXGetDataImps().pNumberFormattingImp; }
void EnableNumberFormatting() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pNumberFormattingImp)
    GXAdoptAppImp<CGXAbstractNumberFormattingImp>(imps.pNumberFormattingImp, new CGXNumberFormattingImp);
}
void GXRemoveNumberFormattingImp() { GXDropAppImp(GXGetDataImps().pNumberFormattingImp); }
