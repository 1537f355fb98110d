// The currency edit's number format: writing amounts with their sign
// pattern and reading them back.
#include <platform/cnumber.h>
#include <grid/gxcurfmt.h>
#include <platform/locale.h>
#include <platform/user.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Pattern {
  const char* prefix;
  const char* suffix;
};

// Rows follow the locale's positive and negative currency codes.
constexpr Pattern kPositive[4] = {{"%s", ""}, {"", "%s"}, {"%s ", ""}, {"", " %s"}};
constexpr Pattern kNegative[16] = {{"(%s", ")"}, {"-%s", ""},  {"%s-", ""},   {"%s", "-"},  {"(", "%s)"}, {"-", "%s"},
                                   {"", "-%s"},  {"", "%s-"},  {"-", " %s"},  {"-%s ", ""}, {"", " %s-"}, {"%s ", "-"},
                                   {"%s -", ""}, {"", "- %s"}, {"(%s ", ")"}, {"(", " %s)"}};

std::string Item(LCTYPE type) {
  int n = GetLocaleInfo(LOCALE_USER_DEFAULT, type, nullptr, 0);
  if (n <= 1) return std::string();
  std::string s((size_t)n, '\0');
  if (GetLocaleInfo(LOCALE_USER_DEFAULT, type, s.data(), n) <= 0) return std::string();
  s.resize(strlen(s.c_str()));
  return s;
}

CString WithSymbol(const char* pattern, const CString& symbol) {
  std::string s = pattern;
  size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, (LPCTSTR)symbol);
  return CString(s.c_str());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The format's separators are single bytes (the edit steps over them byte
// by byte): a locale's separator of several bytes is read as the byte that
// looks like it, a blank for the no-break and thin spaces a French or
// Russian desktop groups with, an apostrophe for a right single quote; any
// other, or none, gives the default.
char OneByteSeparator(const std::string& s, char def) {
  if (s.size() == 1 && (unsigned char)s[0] < 0x80) return s[0];
  static const struct {
    const char* utf8;
    char stand;
  } kLookAlikes[] = {
      {"\xC2\xA0", ' '}, {"\xE2\x80\xAF", ' '}, {"\xE2\x80\x89", ' '}, {"\xE2\x80\x87", ' '}, {"\xE2\x80\x99", '\''}};
  for (const auto& l : kLookAlikes)
    if (s == l.utf8) return l.stand;
  return def;
}

// The magnitude rounded to d decimals as the C library prints it in C
// notation, split at its decimal point.
void RoundedParts(double mag, int d, std::string& integer, std::string& fraction) {
  char buf[64];
  quilex::CSnprintf(buf, sizeof buf, "%.*f", d, mag);
  std::string num = buf;
  size_t dot = num.find('.');
  integer = num.substr(0, dot);
  fraction = dot != std::string::npos ? num.substr(dot + 1) : std::string();
}

int SignificantDigits(const std::string& integer) {
  size_t first = integer.find_first_not_of('0');
  return first == std::string::npos ? 0 : (int)(integer.size() - first);
}

// Whether the integer digits, the amount rounded to the shown decimals,
// reach the limit (a whole number: MaxAmount is a power of two or 1e15).
bool ReachesLimit(const std::string& integer, double limit) {
  return SignificantDigits(integer) > 15 || std::strtoull(integer.c_str(), nullptr, 10) >= (unsigned long long)limit;
}

// The text with each byte of every occurrence of the currency symbol made
// one that is no digit, sign, parenthesis or separator: the number is
// looked for around the symbol, never in it (the Saudi riyal's symbol
// holds the decimal point), and every byte keeps its place.
std::string WithoutSymbol(const char* text, const CString& symbol) {
  std::string t = text ? text : "";
  const std::string sym(symbol.GetString(), size_t(symbol.GetLength()));
  if (sym.empty()) return t;
  for (size_t at = t.find(sym); at != std::string::npos; at = t.find(sym, at + sym.size()))
    t.replace(at, sym.size(), sym.size(), '\x01');
  return t;
}

}  // namespace

CGXBCurrencyFormat::CGXBCurrencyFormat(BOOL bFromLocale) {
  m_crDecimalLine = GetSysColor(COLOR_BTNSHADOW);
  if (bFromLocale) InitFromLocale();
}

// The eight locale items, read again only when the locale changes (a page
// of currency cells builds one format per cell).
struct LocaleCurrency {
  std::shared_ptr<const quilex::LocaleTable> table;  // held: its address stays unique
  CString symbol, grouping;
  int positive = 0, negative = 0, decimals = 2, leadingZero = 1;
  char thousand = ',', decimal = '.';
};

static const LocaleCurrency& CurrentLocaleCurrency() {
  thread_local LocaleCurrency c;
  auto table = quilex::CurrentLocale();
  if (c.table && c.table.get() == table.get()) return c;
  c.table = table;
  std::string s = Item(LOCALE_SCURRENCY);
  c.symbol = s.empty() ? "$" : s.c_str();
  s = Item(LOCALE_ICURRENCY);
  c.positive = s.empty() ? 0 : atoi(s.c_str());
  s = Item(LOCALE_SMONGROUPING);
  c.grouping = s.empty() ? "3;0" : s.c_str();
  s = Item(LOCALE_ICURRDIGITS);
  c.decimals = s.empty() ? 2 : atoi(s.c_str());
  s = Item(LOCALE_INEGCURR);
  c.negative = s.empty() ? 0 : atoi(s.c_str());
  c.decimal = OneByteSeparator(Item(LOCALE_SMONDECIMALSEP), '.');
  c.thousand = OneByteSeparator(Item(LOCALE_SMONTHOUSANDSEP), c.decimal == ',' ? '.' : ',');
  if (c.thousand == c.decimal) c.thousand = c.decimal == ',' ? '.' : ',';
  s = Item(LOCALE_ILZERO);
  c.leadingZero = s.empty() ? 1 : atoi(s.c_str());
  return c;
}

void CGXBCurrencyFormat::InitFromLocale() {
  const LocaleCurrency& c = CurrentLocaleCurrency();
  m_strCurrencySymbol = c.symbol;
  m_nPositiveFormat = c.positive;
  m_strGrouping = c.grouping;
  m_nDecimals = c.decimals;
  m_nNegativeFormat = c.negative;
  m_cThousandSep = c.thousand;
  m_cDecimalSep = c.decimal;
  m_bLeadingZero = c.leadingZero;
  m_nIntDigits = -1;
  m_bDecimalLine = FALSE;
  m_cFillChar = ' ';
  m_nColorFlags = 0;
  m_crDecimalLine = GetSysColor(COLOR_BTNSHADOW);
}

BOOL CGXBCurrencyFormat::SetFillChar(char c) {
  if (c >= '1' && c <= '9') return FALSE;
  m_cFillChar = c;
  return TRUE;
}

double CGXBCurrencyFormat::MaxAmount(int nDecimals) {
  const int d = nDecimals < 0 ? 0 : nDecimals > kMaxDecimals ? kMaxDecimals : nDecimals;
  // the spacing of the doubles below 2^(e+1) is 2^(e-52): the largest e
  // whose spacing is at most one unit of the last decimal
  const double unit = std::pow(10.0, -d);
  int e = 52;
  while (std::ldexp(1.0, e - 52) > unit) --e;
  return std::min(kMaxMagnitude, std::ldexp(1.0, e + 1));
}

int CGXBCurrencyFormat::Decimals() const {
  return m_nDecimals < 0 ? 0 : m_nDecimals > kMaxDecimals ? kMaxDecimals : m_nDecimals;
}

int CGXBCurrencyFormat::IntDigits() const {
  return m_nIntDigits < 0 ? -1 : m_nIntDigits > kMaxIntDigits ? kMaxIntDigits : m_nIntDigits;
}

BOOL CGXBCurrencyFormat::GetPositivePattern(int nRow, CString& prefix, CString& suffix) {
  if (nRow < 0 || nRow >= 4) return FALSE;
  prefix = kPositive[nRow].prefix;
  suffix = kPositive[nRow].suffix;
  return TRUE;
}

BOOL CGXBCurrencyFormat::GetNegativePattern(int nRow, CString& prefix, CString& suffix) {
  if (nRow < 0 || nRow >= 16) return FALSE;
  prefix = kNegative[nRow].prefix;
  suffix = kNegative[nRow].suffix;
  return TRUE;
}

void CGXBCurrencyFormat::InsertGrouping(CString& str, int nGroup) const {
  if (nGroup <= 0 || !m_cThousandSep) return;
  std::string in = (LPCTSTR)str, out;
  const int n = (int)in.size();
  out.reserve(in.size() + in.size() / (size_t)nGroup);
  for (int i = 0; i < n; ++i) {
    out += in[(size_t)i];
    int after = n - 1 - i;
    if (after > 0 && after % nGroup == 0) out += m_cThousandSep;
  }
  str = out.c_str();
}

// Rounded to the shown decimals first, so that the integer width, the
// leading zero and the grouping see the digits that are shown.  A value
// that does not fit the fixed width (or is not a number at all) shows
// '#' in every digit place rather than some other amount.
void CGXBCurrencyFormat::FormatValue(double dMagnitude, CString& strOut, BOOL bNegative) const {
  const int d = Decimals(), n = IntDigits();
  const double mag = std::fabs(dMagnitude), limit = MaxAmount(d);
  const bool overflow = !std::isfinite(mag) || mag >= limit;
  std::string integer, fraction;
  if (!overflow) RoundedParts(mag, d, integer, fraction);
  bool fits = !overflow && !ReachesLimit(integer, limit);
  if (fits && n != -1) {
    if (SignificantDigits(integer) > n) fits = false;
    else if ((int)integer.size() > n && d > 0) integer.clear();  // "0" in no integer place
  }
  if (!fits) {
    integer.assign(n > 0 ? (size_t)n : 1, '#');
    fraction.assign((size_t)d, '#');
  } else if (integer == "0" && !m_bLeadingZero && d > 0) {
    integer.clear();  // without decimals the zero is the whole amount and stays
  }
  CString number = integer.c_str();
  if (fits && m_cThousandSep) {
    int group = 0, second = 0;
    if (sscanf((LPCTSTR)m_strGrouping, "%i;%i", &group, &second) >= 1 && group > 0) InsertGrouping(number, group);
  }
  if (n != -1) {
    int fill = n - (int)integer.size();
    if (fill > 0) number = CString(m_cFillChar, fill) + number;
  }
  if (d > 0) {
    number += m_cDecimalSep ? m_cDecimalSep : ' ';
    number += fraction.c_str();
  }
  CString prefix, suffix;
  BOOL known = bNegative ? GetNegativePattern(m_nNegativeFormat, prefix, suffix)
                         : GetPositivePattern(m_nPositiveFormat, prefix, suffix);
  if (!known) {
    prefix.Empty();
    suffix.Empty();
    if (bNegative) prefix = "-";
  }
  strOut = WithSymbol(prefix, m_strCurrencySymbol) + number + WithSymbol(suffix, m_strCurrencySymbol);
}

int CGXBCurrencyFormat::FindDecimalSeparator(LPCTSTR pszText, char c) const {
  if (!pszText) return -1;
  if (!c) c = m_cDecimalSep;
  if (!c) return -1;
  const size_t at = WithoutSymbol(pszText, m_strCurrencySymbol).rfind(c);
  return at == std::string::npos ? -1 : (int)at;
}

BOOL CGXBCurrencyFormat::GetNumberBounds(LPCTSTR pszText, int* pnStart, int* pnEnd) const {
  int start = -1, end = -1;
  const std::string masked = WithoutSymbol(pszText, m_strCurrencySymbol);
  pszText = pszText ? masked.c_str() : nullptr;
  if (pszText) {
    for (int i = (int)strlen(pszText) - 1; i >= 0; --i)
      if (IsDigit(pszText[i])) {
        end = i;
        break;
      }
  }
  if (end < 0) {
    if (pnStart) *pnStart = -1;
    if (pnEnd) *pnEnd = -1;
    return FALSE;
  }
  bool sepSeen = false;
  start = end;
  for (int i = end; i >= 0; --i) {
    char c = pszText[i];
    if (IsDigit(c)) {
      start = i;
    } else if (c == m_cDecimalSep && m_cDecimalSep && !sepSeen) {
      sepSeen = true;
      start = i;
    } else if (c == m_cThousandSep && m_cThousandSep) {
      sepSeen = true;
      start = i;
    } else {
      break;
    }
  }
  if (pnStart) *pnStart = start;
  if (pnEnd) *pnEnd = end;
  return TRUE;
}

BOOL CGXBCurrencyFormat::ParseValue(LPCTSTR pszText, double* pValue, BOOL* pbNegative) const {
  BOOL neg = FALSE;
  if (pbNegative) *pbNegative = FALSE;
  if (!pszText || !*pszText) {
    if (pValue) *pValue = 0;
    return TRUE;
  }
  CString text = pszText;
  text.Trim();
  const CString number = text;
  text = WithoutSymbol(text, m_strCurrencySymbol).c_str();
  int open = text.Find('('), close = text.ReverseFind(')');
  if ((open >= 0) != (close >= 0)) return FALSE;
  if (open >= 0) neg = TRUE;
  int start, end;
  if (!GetNumberBounds(text, &start, &end)) return FALSE;
  if (text.Left(start).Find('-') >= 0 || text.Mid(end + 1).Find('-') >= 0) neg = TRUE;
  const CString amount = number.Mid(start, end - start + 1);
  int dec = m_cDecimalSep ? amount.ReverseFind(m_cDecimalSep) : -1;
  std::string integer = (LPCTSTR)(dec >= 0 ? amount.Left(dec) : amount);
  std::string fraction = dec >= 0 ? (LPCTSTR)amount.Mid(dec + 1) : "";
  std::string digits;
  for (char c : integer)
    if (!(m_cThousandSep && c == m_cThousandSep)) digits += c;
  for (char c : digits + fraction)
    if (!IsDigit(c)) return FALSE;
  const int significant = SignificantDigits(digits);
  const int n = IntDigits();
  if (n != -1 && significant > n) return FALSE;
  if (significant > 16) return FALSE;  // far beyond kMaxMagnitude; strtod need not see it
  std::string plain = digits + '.' + fraction;
  double v = quilex::CStrtod(plain.c_str(), nullptr);
  // Beyond MaxAmount a double would keep other decimals than typed.
  const double limit = MaxAmount(Decimals());
  if (!std::isfinite(v) || v >= limit) return FALSE;
  // An amount is shown rounded to the decimals: one that rounds up past
  // the fixed width or the limit could not be shown, nor read back.
  std::string shownInt, shownFrac;
  RoundedParts(v, Decimals(), shownInt, shownFrac);
  int shown = SignificantDigits(shownInt);
  if (ReachesLimit(shownInt, limit) || (n != -1 && shown > n)) return FALSE;
  if (pValue) *pValue = v;
  if (pbNegative) *pbNegative = neg;
  return TRUE;
}

void CGXBCurrencyFormat::Copy(const CGXBCurrencyFormat& f) {
  if (&f == this) return;
  m_bLeadingZero = f.m_bLeadingZero;
  m_bDecimalLine = f.m_bDecimalLine;
  m_strCurrencySymbol = f.m_strCurrencySymbol;
  m_strGrouping = f.m_strGrouping;
  m_cThousandSep = f.m_cThousandSep;
  m_cDecimalSep = f.m_cDecimalSep;
  m_cFillChar = f.m_cFillChar;
  m_crBack = f.m_crBack;
  m_crNegative = f.m_crNegative;
  m_crPositive = f.m_crPositive;
  m_crDecimalLine = f.m_crDecimalLine;
  m_nColorFlags = f.m_nColorFlags;
  m_nPositiveFormat = f.m_nPositiveFormat;
  m_nNegativeFormat = f.m_nNegativeFormat;
  m_nIntDigits = f.m_nIntDigits;
  m_nDecimals = f.m_nDecimals;
}

BOOL CGXBCurrencyFormat::IsEqual(const CGXBCurrencyFormat& f) const {
  return m_bLeadingZero == f.m_bLeadingZero && m_bDecimalLine == f.m_bDecimalLine &&
         m_strCurrencySymbol == f.m_strCurrencySymbol && m_strGrouping == f.m_strGrouping &&
         m_cThousandSep == f.m_cThousandSep && m_cDecimalSep == f.m_cDecimalSep && m_cFillChar == f.m_cFillChar &&
         m_crBack == f.m_crBack && m_crNegative == f.m_crNegative && m_crPositive == f.m_crPositive &&
         m_crDecimalLine == f.m_crDecimalLine && m_nColorFlags == f.m_nColorFlags &&
         m_nPositiveFormat == f.m_nPositiveFormat && m_nNegativeFormat == f.m_nNegativeFormat &&
         m_nIntDigits == f.m_nIntDigits && m_nDecimals == f.m_nDecimals;
}
