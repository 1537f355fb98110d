// Date and time values.
#include <grid/gxdatetime.h>
#include <platform/mbstring.h>
#include <grid/gximps.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Locale caches of the non-OLE implementation.
int g_nDateOrder = GX_ORDER_UNKNOWN;
// These caches are shared by all instances. GetDateOrder fills the order, the year flag and the
// date separator together.
int g_bFourDigitYear = 0;
char g_cDateSep = '/';
// Zero means not read yet; GetTimeSeparator puts ':' in place of an empty setting, so it can tell
// the two apart.
char g_cTimeSep = 0;

CString DefaultShortDate() { return CString("M/d/yyyy"); }
CString DefaultTimeSep() { return CString(":"); }

// Slot 0 is a filler, so that months 1 to 12 index the table directly.
const int kDaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gives 0 for an invalid month, which makes any day from 1 up too large for it. February has 29
// days in 2000 but 28 in 1900, which is divisible by 100 and not by 400.
int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDaysPerMonth[month] + (month == 2 && leap ? 1 : 0);
}

// atoi that cannot overflow: digits beyond the range saturate.
int ToInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && quilex::IsAsciiDigit((unsigned char)s[i]); ++i) {
    // Clamping after each digit keeps v small enough for the next multiplication and for the final
    // conversion to int. Text without leading digits yields 0.
    v = v * 10 + (s[i] - '0');
    if (v > 1000000000) v = 1000000000;
  }
  return int(neg ? -v : v);
}

std::string LTrim(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// Field readers: -1 for an empty or malformed field.
int ReadField(std::string& rest, size_t maxDigits) {
  // Takes one number off the front of rest, skipping blanks and then at most one separator of any
  // kind. From "/05/2024" with two digits allowed it returns 5 and leaves "/2024". A number that
  // is too long gives -1 and is not consumed.
  if (rest.empty()) return -1;
  rest = LTrim(rest);
  if (!rest.empty() && !quilex::IsAsciiDigit((unsigned char)rest[0])) rest.erase(0, 1);
  size_t n = 0;
  while (n < rest.size() && quilex::IsAsciiDigit((unsigned char)rest[n])) ++n;
  if (n < 1 || n > maxDigits) return -1;
  int v = ToInt(rest.substr(0, n));
  rest.erase(0, n);
  return v;
}

// flag tells whether the text was valid. The date fields can hold -1 for parts that could not be
// read, so callers must look at flag or convert them.
struct Parsed {
  bool hasDate = false;
  bool hasTime = false;
  bool flag = true;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

Parsed Parse(CGXNoOleDateTimeImp& imp, const std::string& s, int order) {
  Parsed r;
  char tsep = imp.GetTimeSeparator(FALSE);
  size_t b = s.find(' ');
  size_t t = tsep ? s.find(tsep) : std::string::npos;
  std::string date, time;
  // Without a blank, or with the time separator before the first blank, the text is a single part.
  // So "10:30 PM" is all time, while "1/2/2024 10:30" is split at its blank.
  if (b == std::string::npos || (t != std::string::npos && b > t)) {
    if (t != std::string::npos) time = s;
    else date = s;
  } else {
    date = s.substr(0, b);
    time = s.substr(b + 1);
  }
  date = LTrim(date);
  time = LTrim(time);
  if (!time.empty()) {
    r.hasTime = true;
    // month stays 0 here, which FormatTimeStamp takes as a time without a date. If there is a date
    // as well, these values are overwritten below.
    r.year = 70;  // a time alone falls on 1 January 1970
    r.day = 1;
    size_t p = time.find(tsep);
    if (p == std::string::npos) {
      r.flag = false;  // a time without its separator
    } else {
      std::string upper = time;
      for (char& c : upper) c = char(quilex::AsciiUpper((unsigned char)c));
      auto endsWith = [&](const char* x) {
        size_t n = std::strlen(x);
        return upper.size() >= n && upper.compare(upper.size() - n, n, x) == 0;
      };
      int hour = ToInt(time.substr(0, p));
      if (endsWith("PM") || endsWith("P")) {
        // 1 PM becomes 13, and 12 PM becomes 24 and is turned back into 12. An hour such as 13
        // with PM gives 25 and fails the range test below.
        hour += 12;
        if (hour == 24) hour = 12;
      } else if (endsWith("AM") || endsWith("A")) {
        r.flag = hour <= 12;
        // 12 AM is midnight.
        if (hour == 12) hour = 0;
      }
      if (hour < 0 || hour > 24) r.flag = false;
      r.hour = hour;
      if (r.flag) {
        // Minutes and seconds are taken by position: two characters, one skipped, then two more.
        // "30:45 PM" gives 30 and 45; in "30 PM" the seconds are read from "PM" and come out as 0.
        std::string rest = time.substr(p + 1);
        r.minute = ToInt(rest.substr(0, 2));
        if (r.minute < 0 || r.minute >= 60) r.flag = false;
        rest = rest.size() > 3 ? rest.substr(3) : std::string();
        r.second = ToInt(rest.substr(0, 2));
        if (r.second < 0 || r.second >= 60) r.flag = false;
      }
    }
  }
  if (!date.empty()) {
    r.hasDate = true;
    if (date.find_first_not_of("0123456789/-. ") != std::string::npos) r.flag = false;
    // Six digits without separators are cut into pairs, so "010224" becomes "01/02/24"; the date
    // order then decides what each pair means.
    if (date.size() == 6 && date.find_first_not_of("0123456789") == std::string::npos)
      date = date.substr(0, 2) + "/" + date.substr(2, 2) + "/" + date.substr(4, 2);
    if (order == GX_ORDER_UNKNOWN) order = imp.GetDateOrder(FALSE, nullptr, nullptr);
    int day = -1, month = -1, year = -1;
    std::string rest = date;
    auto readDay = [&] {
      int v = ReadField(rest, 2);
      day = (v >= 1 && v <= 31) ? v : -1;
    };
    auto readMonth = [&] {
      int v = ReadField(rest, 2);
      month = (v >= 1 && v <= 12) ? v : -1;
    };
    auto readYear = [&] {
      // ReadField returns only the value, so the digits are counted on a copy first. This keeps
      // "24", which becomes 1924, apart from "0024", which stays 24.
      std::string probe = LTrim(rest);
      if (!probe.empty() && !quilex::IsAsciiDigit((unsigned char)probe[0])) probe.erase(0, 1);
      size_t digits = 0;
      while (digits < probe.size() && quilex::IsAsciiDigit((unsigned char)probe[digits])) ++digits;
      int v = ReadField(rest, 4);
      if (digits <= 2 && v >= 1 && v <= 99) v += 1900;
      year = v;
    };
    bool ok = true;
    switch (order) {
      case GX_DMY:
        readDay();
        readMonth();
        readYear();
        break;
      case GX_MDY:
        readMonth();
        readDay();
        readYear();
        break;
      case GX_YMD:
        readYear();
        readMonth();
        readDay();
        break;
      default: ok = false; break;
    }
    // The readers run in sequence on the same rest, so one field that is not consumed usually
    // spoils those after it; a single -1 makes the date invalid.
    if (day < 0 || month < 0 || year < 0) ok = false;
    r.year = year;
    r.month = month;
    r.day = day;
    // Catches days that pass the 1 to 31 test but not their month, such as 31 April. The fields
    // are kept even then.
    if (!ok || day > DaysInMonth(year, month)) r.flag = false;
  }
  return r;
}

}  // namespace

// Source of the short date pattern and, below, of the time separator. After either pointer is
// changed, the cached values stay in use until ResetCaches or an update call.
CString (*CGXNoOleDateTimeImp::s_pfnShortDateFormat)() = DefaultShortDate;
CString (*CGXNoOleDateTimeImp::s_pfnTimeSeparator)() = DefaultTimeSep;

void CGXNoOleDateTimeImp::ResetCaches() {
  g_nDateOrder = GX_ORDER_UNKNOWN;
  g_bFourDigitYear = 0;
  g_cDateSep = '/';
  g_cTimeSep = 0;
}

// Exactly midnight is treated as a date without a time and shown as the date alone. Other times
// show date and time together, or only the time if the month is not positive.
void CGXAbstractDateTimeImp::FormatTime(CString& strRet, const CTime& t) {
  if (t.GetHour() != 0 || t.GetMinute() != 0 || t.GetSecond() != 0)
    strRet = t.GetMonth() > 0 ? t.Format("%c") : t.Format("%X");
  else strRet = t.Format("%x");
}

void CGXNoOleDateTimeImp::UpdateSettings() {
  GetDateOrder(TRUE, nullptr, nullptr);
  GetTimeSeparator(TRUE);
}

// Derives the order from the first letter of the short date pattern: D or Y select their orders
// and anything else means month first. "dd.MM.yyyy" gives day first, a four-digit year and '.' as
// separator. Both output pointers may be null.
int CGXNoOleDateTimeImp::GetDateOrder(BOOL bUpdate, int* pbFourDigitYear, char* pcDateSep) {
  if (g_nDateOrder == GX_ORDER_UNKNOWN || bUpdate) {
    std::string text = s_pfnShortDateFormat().GetString();
    if (text.size() > 127) text.resize(127);
    g_nDateOrder = GX_MDY;
    if (!text.empty()) {
      for (char& c : text) c = char(quilex::AsciiUpper((unsigned char)c));
      if (text[0] == 'D') g_nDateOrder = GX_DMY;
      if (text[0] == 'Y') g_nDateOrder = GX_YMD;
      g_bFourDigitYear = text.find("YYYY") != std::string::npos;
      g_cDateSep = 0;
      // The first character that is not a letter is taken as the separator.
      for (char c : text) {
        if (!quilex::IsAsciiAlpha((unsigned char)c)) {
          g_cDateSep = c;
          break;
        }
      }
    }
  }
  if (pbFourDigitYear) *pbFourDigitYear = g_bFourDigitYear;
  if (pcDateSep) *pcDateSep = g_cDateSep;
  return g_nDateOrder;
}

char CGXNoOleDateTimeImp::GetTimeSeparator(BOOL bUpdate) {
  if (g_cTimeSep == 0 || bUpdate) {
    CString t = s_pfnTimeSeparator();
    g_cTimeSep = t.IsEmpty() ? ':' : t.GetString()[0];
  }
  return g_cTimeSep;
}

// Null is parsed like an empty text, which succeeds with all fields zero. The fields are filled
// even when the answer is FALSE.
BOOL CGXNoOleDateTimeImp::ParseTimeStamp(GX_TIMESTAMP& ts, LPCTSTR pszText, int nDateOrder) {
  ts = GX_TIMESTAMP();
  Parsed p = Parse(*this, pszText ? pszText : "", nDateOrder);
  ts.year = SHORT(p.year);
  // An unreadable part is -1, which would turn into a large number in an unsigned WORD.
  ts.month = WORD(p.month < 0 ? 0 : p.month);
  ts.day = WORD(p.day < 0 ? 0 : p.day);
  ts.hour = WORD(p.hour);
  ts.minute = WORD(p.minute);
  ts.second = WORD(p.second);
  return p.flag;
}

BOOL CGXNoOleDateTimeImp::ParseDateTime(struct tm& t, LPCTSTR pszText, int nDateOrder) {
  std::memset(&t, 0, sizeof t);
  Parsed p = Parse(*this, pszText ? pszText : "", nDateOrder);
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  // Without a date the result depends on the time alone, and an empty text succeeds with t zeroed.
  if (!p.hasDate) {
    if (p.hasTime) {  // a time alone falls on 1 January 1970
      t.tm_mon = 0;
      t.tm_year = 70;
      t.tm_mday = 1;
    }
    return p.flag;
  }
  // The time fields are already set at this point; the date fields stay zero for an invalid date.
  if (!p.flag) return FALSE;
  t.tm_mday = p.day;
  t.tm_mon = p.month - 1;
  // tm_year counts from 1900, so 2024 gives 124. Small years are placed around the present: 24
  // gives 124, and 70 stays 70 for 1970.
  t.tm_year = p.year >= 1900 ? p.year - 1900 : (p.year <= 37 ? p.year + 100 : p.year);
  return TRUE;
}

// Month 0 means no date, and a time of 00:00:00 is left out. With month first, '/' and four-digit
// years, 5 March 2024 at 9:07 gives "03/05/2024 09:07:00", and the same day at midnight gives only
// the date.
void CGXNoOleDateTimeImp::FormatTimeStamp(CString& strRet, const GX_TIMESTAMP& ts) {
  bool hasTime = ts.hour || ts.minute || ts.second;
  bool hasDate = ts.month != 0;
  int four = 0;
  char c = '/';
  int order = GetDateOrder(FALSE, &four, &c);
  char t = GetTimeSeparator(FALSE);
  char date[128] = "";
  if (hasDate) {
    int y = ts.year;
    switch (order) {
      case GX_DMY:
        std::snprintf(date, sizeof date, four ? "%02d%c%02d%c%04d" : "%02d%c%02d%c%02d", ts.day, c, ts.month, c,
                      four ? y : y % 100);
        break;
      case GX_MDY:
        std::snprintf(date, sizeof date, four ? "%02d%c%02d%c%04d" : "%02d%c%02d%c%02d", ts.month, c, ts.day, c,
                      four ? y : y % 100);
        break;
      case GX_YMD:
        std::snprintf(date, sizeof date, four ? "%04d%c%02d%c%02d" : "%02d%c%02d%c%02d", four ? y : y % 100, c,
                      ts.month, c, ts.day);
        break;
      default: break;
    }
  }
  char time[64] = "";
  std::snprintf(time, sizeof time, "%02d%c%02d%c%02d", ts.hour, t, ts.minute, t, ts.second);
  std::string r = hasDate ? date : "";
  if (hasTime) r = hasDate ? r + " " + time : std::string(time);
  strRet = r.c_str();
}

// The date order argument is ignored, since COleDateTime reads the text by the user's locale. On
// failure ts stays cleared.
BOOL CGXOleDateTimeImp::ParseTimeStamp(GX_TIMESTAMP& ts, LPCTSTR pszText, int) {
  ts = GX_TIMESTAMP();
  COleDateTime d;
  if (!d.ParseDateTime(pszText ? pszText : "", 0, LOCALE_USER_DEFAULT)) return FALSE;
  ts.year = SHORT(d.GetYear());
  ts.month = WORD(d.GetMonth());
  ts.day = WORD(d.GetDay());
  ts.hour = WORD(d.GetHour());
  ts.minute = WORD(d.GetMinute());
  ts.second = WORD(d.GetSecond());
  return TRUE;
}

BOOL CGXOleDateTimeImp::ParseDateTime(struct tm& t, LPCTSTR pszText, int) {
  std::memset(&t, 0, sizeof t);
  COleDateTime d;
  if (!d.ParseDateTime(pszText ? pszText : "", 0, LOCALE_USER_DEFAULT)) return FALSE;
  // struct tm counts years from 1900 and months from 0, while COleDateTime gives the full year and
  // months from 1.
  t.tm_year = d.GetYear() - 1900;
  t.tm_mon = d.GetMonth() - 1;
  t.tm_mday = d.GetDay();
  t.tm_hour = d.GetHour();
  t.tm_min = d.GetMinute();
  t.tm_sec = d.GetSecond();
  return TRUE;
}

void CGXOleDateTimeImp::FormatTimeStamp(CString& strRet, const GX_TIMESTAMP& ts) {
  bool hasTime = ts.hour || ts.minute || ts.second;
  DWORD flags = LOCALE_NOUSEROVERRIDE;
  COleDateTime d;
  // As in the other variant, month 0 with a time set means a time without a date.
  if (hasTime && ts.month == 0) {
    flags |= VAR_TIMEVALUEONLY;
    d.SetTime(ts.hour, ts.minute, ts.second);  // a time without a date
  } else {
    d.SetDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second);
  }
  // Not reached with the time-only flag set, because that one requires hasTime; the two flags
  // therefore never combine.
  if (!hasTime) flags |= VAR_DATEVALUEONLY;
  strRet = d.Format(flags, LANG_USER_DEFAULT);
}

CGXAbstractDateTimeImp* GXGetDateTimeImp() { return GXGetDataImps().pDateTimeImp; }

// Both variants share one slot: the first enabled stays.
void EnableNoOleDateTime() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pDateTimeImp) GXAdoptAppImp<CGXAbstractDateTimeImp>(imps.pDateTimeImp, new CGXNoOleDateTimeImp);
}

void EnableOleDateTime() {
  GX_DATA_IMPS& imps = GXGetDataImps();
  if (!imps.pDateTimeImp) GXAdoptAppImp<CGXAbstractDateTimeImp>(imps.pDateTimeImp, new CGXOleDateTimeImp);
}

void GXRemoveDateTimeImp() { GXDropAppImp(GXGetDataImps().pDateTimeImp); }

// Without a registered implementation the order is unknown and the output arguments are left
// untouched, so callers should initialize them.
int GetDateOrder(BOOL bUpdate, int* pbFourDigitYear, char* pcDateSep) {
  if (CGXAbstractDateTimeImp* imp = GXGetDateTimeImp()) return imp->GetDateOrder(bUpdate, pbFourDigitYear, pcDateSep);
  return GX_ORDER_UNKNOWN;
}

char GetTimeSeparator(BOOL bUpdate) {
  if (CGXAbstractDateTimeImp* imp = GXGetDateTimeImp()) return imp->GetTimeSeparator(bUpdate);
  // The same default the non-OLE variant uses for an empty setting.
  return ':';
}
