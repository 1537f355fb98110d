// Number formatting and number parsing.
#include <platform/cnumber.h>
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

BOOL GXIsDateTimeFormat(const CGXStyle& style) {
  if (!style.Has(CGXStyle::incFormat)) return FALSE;
  const UINT f = style.GetFormat();
  return (f >= 8 && f <= 11) || f == 13 || (f >= 16 && f <= 18) || (f >= 25 && f <= 27);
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

}  // namespace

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
      case 8: r = OleFormat(v, "%d-%b-%y"); break;
      case 9: r = OleFormat(v, "%d-%b"); break;
      case 10: r = OleFormat(v, "%b-%y"); break;
      case 11: r = OleFormatLocale(std::trunc(v)); break;
      case 13: r = OleFormatLocale(std::fmod(v, 1.0)); break;
      case 14:
        if (v >= 1.7976931348623156e306) r = " Percent! ";
        else r = LocaleDecimal(quilex::CFormat("%.*f%%", int(n), v * 100));
        break;
      case 16: r = OleFormat(v, "%d.%m.%Y"); break;
      case 17: r = OleFormat(v, "%Y-%m-%d"); break;
      case 18: r = OleFormatLocale(v); break;
      case 24: r = std::isfinite(v) ? Fraction(v, n) : text; break;
      case 25: r = OleFormat(v, "%I:%M %p"); break;
      case 26: r = OleFormat(v, "%I:%M:%S %p"); break;
      case 27: r = OleFormat(v, "%H:%M"); break;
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
