#include <platform/archive.h>
#include <platform/crt.h>
#include <platform/datetime.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include "strftime_field.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

std::atomic<quilex::LocalTimeHook> g_localTimeHook{nullptr};

// Days since 1 Jan 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (int64_t)doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = (int64_t)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  m = (int)(mp < 10 ? mp + 3 : mp - 9);
  y = (int)(yy + (m <= 2));
}

constexpr int64_t kOleEpochDays = 25569;  // 1 Jan 1970 - 30 Dec 1899
constexpr double kMinOleDay = -657434.0;  // 1 Jan 100
constexpr double kMaxOleDay = 2958465.0;  // 31 Dec 9999

// A value of the calendar's years 100 to 9999.  The days before 1899 keep
// their time as a positive fraction, so the first day's times lie between
// its value and the value of the day before.  Fields round to the nearest
// second: the last day's times end half a second before the year 10000.
bool InCalendar(double dt) {
  return dt > kMinOleDay - 1 && dt < kMaxOleDay + 1 && llround(dt * 86400.0) < llround((kMaxOleDay + 1) * 86400.0);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : dm[m - 1];
}

// strftime forms over broken-down fields, in the current locale's names and
// forms, as the C library writes them.  A field takes the C library's flags:
// "-" drops the padding, "_" pads with blanks, "0" with zeros, "^" writes
// the field in upper case; "#" drops leading zeros (and makes %c/%x long
// forms).  The E modifier writes the locale's era ("%EC" its name, "%Ey"
// the year in it, "%EY" both as the era writes them, "%Ex", "%EX", "%Ec"
// the era's forms), the O modifier the language's own digits and the month
// names standing alone ("%OB"); a modifier the conversion does not take
// makes the field no field, written as it stands ("%Ox"), as the C library
// does.
struct Fields {
  int y, mo, d, h, mi, s, wday, yday;  // wday 0 = Sunday, yday 1-based
};

// A number of a field: at least `width` digits, padded with zeros ('0') or
// blanks (' ' or '_'), else not padded.
void Num(std::string& out, int v, int width, char pad) {
  char b[32];
  if (pad == '0') snprintf(b, sizeof b, "%0*d", width, v);
  else if (pad == '_' || pad == ' ') snprintf(b, sizeof b, "%*d", width, v);
  else snprintf(b, sizeof b, "%d", v);
  out += b;
}

SYSTEMTIME SystemTimeOf(const Fields& f) {
  SYSTEMTIME st{};
  st.wYear = (WORD)f.y;
  st.wMonth = (WORD)f.mo;
  st.wDay = (WORD)f.d;
  st.wDayOfWeek = (WORD)f.wday;
  st.wHour = (WORD)f.h;
  st.wMinute = (WORD)f.mi;
  st.wSecond = (WORD)f.s;
  return st;
}

std::string Picture(LCTYPE item, const Fields& f) {
  auto t = quilex::CurrentLocale();
  return quilex::FormatDatePicture(t->Get(item).c_str(), SystemTimeOf(f));
}

const std::string& DayName(const quilex::LocaleTable& t, int wday, bool abbrev) {
  return t.Get((abbrev ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + (wday + 6) % 7);
}
const std::string& MonthName(const quilex::LocaleTable& t, int mo, bool abbrev, bool standing) {
  const std::vector<std::string>& alone = abbrev ? t.altAbbrevMonthNames : t.altMonthNames;
  if (standing && (size_t)mo <= alone.size() && !alone[(size_t)mo - 1].empty()) return alone[(size_t)mo - 1];
  return t.Get((abbrev ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + mo - 1);
}

// The era of a date: the first of the locale's eras that holds it, or null.
const quilex::LocaleEra* EraOf(const quilex::LocaleTable& t, const Fields& f) {
  for (const quilex::LocaleEra& e : t.eras)
    if (e.Holds(f.y, f.mo, f.d)) return &e;
  return nullptr;
}

// The conversion takes the modifier (E: the era's forms; O: the language's
// own digits or month names; the others ignore either).
bool TakesModifier(char modifier, char conversion) {
  if (!modifier || std::strchr("nprPRtTzZ%", conversion)) return true;
  return std::strchr(modifier == 'E' ? "cCxXyY" : "bBhCdeHIjklmMSuUwWy", conversion) != nullptr;
}

std::string FormatFields(const char* fmt, const Fields& f, int depth = 0) {
  std::string out;
  if (!fmt || depth > 4) return out;
  auto t = quilex::CurrentLocale();
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const quilex::StrftimeField field = quilex::ReadStrftimeField(p);
    if (!field.conversion) break;
    if (!TakesModifier(field.modifier, field.conversion)) {  // no field: as it stands
      out.append(p, field.length);
      p += field.length - 1;
      continue;
    }
    const bool alt = field.alt;
    const bool era = field.modifier == 'E', own = field.modifier == 'O';
    // a number padded as the field asks: its own padding, none with "#";
    // in the language's own digits where the field asks for them and the
    // language has one for the number
    auto num = [&](std::string& o, int v, int width, char ownPad) {
      if (own && v >= 0 && (size_t)v < t->altDigits.size() && !t->altDigits[(size_t)v].empty()) {
        o += t->altDigits[(size_t)v];
        return;
      }
      Num(o, v, width, alt && !field.pad ? '-' : field.pad ? field.pad : ownPad);
    };
    auto sub = [&](const std::string& eraForm, const std::string& plain) {
      return FormatFields((era && !eraForm.empty() ? eraForm : plain).c_str(), f, depth + 1);
    };
    const quilex::LocaleEra* dateEra = era ? EraOf(*t, f) : nullptr;
    const int h12 = f.h % 12 == 0 ? 12 : f.h % 12;
    std::string text;
    switch (field.conversion) {
      case 'a': text = DayName(*t, f.wday, true); break;
      case 'A': text = DayName(*t, f.wday, false); break;
      case 'b':
      case 'h': text = MonthName(*t, f.mo, true, own); break;
      case 'B': text = MonthName(*t, f.mo, false, own); break;
      case 'c':
        if (alt) {
          text = Picture(LOCALE_SLONGDATE, f) + ", " + FormatFields("%H:%M:%S", f, depth + 1);
        } else {
          text = sub(t->strftimeEraDateTime, t->strftimeDateTime);
        }
        break;
      case 'C':  // (the century is not padded)
        if (dateEra) text = dateEra->name;
        else num(text, ((f.y / 100) % 100 + 100) % 100, 1, '-');
        break;
      case 'd': num(text, f.d, 2, '0'); break;
      case 'e': num(text, f.d, 2, ' '); break;
      case 'H': num(text, f.h, 2, '0'); break;
      case 'k': num(text, f.h, 2, ' '); break;
      case 'I': num(text, h12, 2, '0'); break;
      case 'l': num(text, h12, 2, ' '); break;
      case 'j': num(text, f.yday, 3, '0'); break;
      case 'm': num(text, f.mo, 2, '0'); break;
      case 'M': num(text, f.mi, 2, '0'); break;
      case 'p': text = quilex::TimeMarker(*t, f.h); break;
      case 'P': text = quilex::LowerText(quilex::TimeMarker(*t, f.h)); break;
      case 'S': num(text, f.s, 2, '0'); break;
      case 'u': num(text, (f.wday + 6) % 7 + 1, 1, '-'); break;
      case 'w': num(text, f.wday, 1, '-'); break;
      case 'x': text = alt ? Picture(LOCALE_SLONGDATE, f) : sub(t->strftimeEraDate, t->strftimeDate); break;
      case 'X': text = sub(t->strftimeEraTime, t->strftimeTime); break;
      case 'D': text = FormatFields("%m/%d/%y", f, depth + 1); break;
      case 'F': text = FormatFields("%Y-%m-%d", f, depth + 1); break;
      case 'T': text = FormatFields("%H:%M:%S", f, depth + 1); break;
      case 'R': text = FormatFields("%H:%M", f, depth + 1); break;
      case 'r': text = FormatFields(t->strftimeTimeAmPm.c_str(), f, depth + 1); break;
      case 'n': text = "\n"; break;
      case 't': text = "\t"; break;
      case 'y':
        if (dateEra) num(text, dateEra->offset + dateEra->direction * (f.y - dateEra->start[0]), 2, '0');
        else num(text, ((f.y % 100) + 100) % 100, 2, '0');
        break;
      case 'Y':
        if (dateEra && depth < 4) text = FormatFields(dateEra->format.c_str(), f, depth + 1);
        else if (!dateEra) num(text, f.y, 4, '-');
        break;
      case 'U':
      case 'W': {
        int wd = field.conversion == 'U' ? f.wday : (f.wday + 6) % 7;
        num(text, (f.yday - 1 + 7 - wd) / 7, 2, '0');
        break;
      }
      case 'z':
      case 'Z': break;  // no time zone names here
      case '%': text = "%"; break;
      default: text.assign(p, field.length);  // no field the platform knows: as it stands
    }
    out += field.upper ? quilex::UpperText(text) : text;
    p += field.length - 1;
  }
  // a form that ends in a dropped field ("%r %Z") keeps no trailing blank
  if (depth > 0)
    while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Fields FieldsOfTm(const struct tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday + 1};
}

}  // namespace

// ---- clock --------------------------------------------------------------------------------

void quilex::SetLocalTimeHook(LocalTimeHook hook) { g_localTimeHook.store(hook); }

void quilex::GetCoreLocalTime(SYSTEMTIME* pTime, int64_t* pUnixSeconds) {
  if (LocalTimeHook hook = g_localTimeHook.load()) {
    hook(pTime, pUnixSeconds);
    return;
  }
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (pUnixSeconds) *pUnixSeconds = ts.tv_sec;
  if (pTime) {
    struct tm t;
    time_t s = ts.tv_sec;
    localtime_r(&s, &t);
    pTime->wYear = (WORD)(t.tm_year + 1900);
    pTime->wMonth = (WORD)(t.tm_mon + 1);
    pTime->wDayOfWeek = (WORD)t.tm_wday;
    pTime->wDay = (WORD)t.tm_mday;
    pTime->wHour = (WORD)t.tm_hour;
    pTime->wMinute = (WORD)t.tm_min;
    pTime->wSecond = (WORD)t.tm_sec;
    pTime->wMilliseconds = (WORD)(ts.tv_nsec / 1000000);
  }
}

__time64_t _time64(__time64_t* pTime) {
  int64_t now = 0;
  quilex::GetCoreLocalTime(nullptr, &now);
  if (pTime) *pTime = now;
  return now;
}

namespace {
thread_local struct tm t_tm;
}

struct tm* _localtime64(const __time64_t* pTime) {
  if (!pTime || *pTime < 0) return nullptr;
  time_t s = (time_t)*pTime;
  return localtime_r(&s, &t_tm);
}

struct tm* _gmtime64(const __time64_t* pTime) {
  if (!pTime || *pTime < 0) return nullptr;
  time_t s = (time_t)*pTime;
  return gmtime_r(&s, &t_tm);
}

// ---- CTimeSpan / CTime --------------------------------------------------------------------

CString CTimeSpan::Format(LPCTSTR pFormat) const {
  std::string out;
  char b[32];
  for (const char* p = pFormat ? pFormat : ""; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'D':
        snprintf(b, sizeof b, "%lld", (long long)GetDays());
        out += b;
        break;
      case 'H':
        snprintf(b, sizeof b, "%02ld", (long)GetHours());
        out += b;
        break;
      case 'M':
        snprintf(b, sizeof b, "%02ld", (long)GetMinutes());
        out += b;
        break;
      case 'S':
        snprintf(b, sizeof b, "%02ld", (long)GetSeconds());
        out += b;
        break;
      case '%': out += '%'; break;
      default: out += '%'; out += *p;
    }
  }
  return CString(std::string_view(out));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMin < 0 ||
      nMin > 59 || nSec < 0 || nSec > 59)
    AfxThrowInvalidArgException();
  struct tm t = {};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  m_time = (int64_t)mktime(&t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime::CTime(const FILETIME& ft, int nDST) {
  // 100 ns ticks since 1601 (UTC)
  uint64_t ticks = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  m_time = (int64_t)(ticks / 10000000ULL) - 11644473600LL;
  (void)nDST;
}

BOOL CTime::IsValidFILETIME(const FILETIME& ft) {
  uint64_t ticks = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  return ticks / 10000000ULL >= 11644473600ULL;
}

CTime CTime::GetCurrentTime() {
  int64_t now = 0;
  quilex::GetCoreLocalTime(nullptr, &now);
  return CTime(now);
}

struct tm CTime::Local() const {
  struct tm t = {};
  time_t s = (time_t)m_time;
  localtime_r(&s, &t);
  return t;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  *ptm = Local();
  return ptm;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  time_t s = (time_t)m_time;
  gmtime_r(&s, ptm);
  return ptm;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t = Local();
  st.wYear = (WORD)(t.tm_year + 1900);
  st.wMonth = (WORD)(t.tm_mon + 1);
  st.wDayOfWeek = (WORD)t.tm_wday;
  st.wDay = (WORD)t.tm_mday;
  st.wHour = (WORD)t.tm_hour;
  st.wMinute = (WORD)t.tm_min;
  st.wSecond = (WORD)t.tm_sec;
  st.wMilliseconds = 0;
  return TRUE;
}

CString CTime::Format(LPCTSTR pFormat) const {
  return CString(std::string_view(FormatFields(pFormat, FieldsOfTm(Local()))));
}

CString CTime::FormatGmt(LPCTSTR pFormat) const {
  struct tm t;
  GetGmtTm(&t);
  return CString(std::string_view(FormatFields(pFormat, FieldsOfTm(t))));
}

CArchive& operator<<(CArchive& ar, CTime t) { return ar << (LONGLONG)t.GetTime(); }
CArchive& operator>>(CArchive& ar, CTime& t) {
  LONGLONG v;
  ar >> v;
  t = CTime(v);
  return ar;
}
CArchive& operator<<(CArchive& ar, CTimeSpan t) { return ar << (LONGLONG)t.GetTimeSpan(); }
CArchive& operator>>(CArchive& ar, CTimeSpan& t) {
  LONGLONG v;
  ar >> v;
  t = CTimeSpan(v);
  return ar;
}

// ---- OLE dates -------------------------------------------------------------------------------

double quilex::OleDateToLinear(DATE dt) {
  if (dt >= 0) return dt;
  double whole = std::trunc(dt);
  return whole - (dt - whole);  // -1.25 -> -0.75
}

DATE quilex::LinearToOleDate(double linear) {
  if (linear >= 0) return linear;
  double day = std::floor(linear);
  double time = linear - day;
  return day - time;  // -0.75 -> -1.25
}

bool quilex::OleDateToFields(DATE dt, int& y, int& mo, int& d, int& h, int& mi, int& s, int& wday, int& yday) {
  if (!InCalendar(dt)) return false;
  double linear = OleDateToLinear(dt);
  long long total = llround(linear * 86400.0);
  long long day = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  long long sod = total - day * 86400;
  CivilFromDays(day - kOleEpochDays, y, mo, d);
  if (y > 9999) return false;
  h = (int)(sod / 3600);
  mi = (int)(sod / 60 % 60);
  s = (int)(sod % 60);
  wday = (int)(((day + 6) % 7 + 7) % 7);
  yday = (int)(day - (DaysFromCivil(y, 1, 1) + kOleEpochDays)) + 1;
  return true;
}

bool quilex::FieldsToOleDate(int y, int mo, int d, int h, int mi, int s, DATE& out) {
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 || mi < 0 ||
      mi > 59 || s < 0 || s > 59)
    return false;
  int64_t day = DaysFromCivil(y, (unsigned)mo, (unsigned)d) + kOleEpochDays;
  double time = (h * 3600 + mi * 60 + s) / 86400.0;
  out = day >= 0 ? (double)day + time : (double)day - time;
  return true;
}

void COleDateTime::CheckRange() { m_status = InCalendar(m_dt) ? valid : invalid; }

COleDateTime::COleDateTime(const SYSTEMTIME& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(CTime t) {
  struct tm lt;
  t.GetLocalTm(&lt);
  SetDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime() {
  SYSTEMTIME st;
  quilex::GetCoreLocalTime(&st, nullptr);
  return COleDateTime(st);
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  DATE d;
  if (!quilex::FieldsToOleDate(nYear, nMonth, nDay, nHour, nMin, nSec, d)) {
    m_dt = 0;
    m_status = invalid;
    return 1;
  }
  m_dt = d;
  m_status = valid;
  return 0;
}

namespace {
struct Split {
  bool ok;
  Fields f;
};
Split SplitDate(const COleDateTime& dt) {
  Split r{};
  if (dt.m_status != COleDateTime::valid) return r;
  r.ok = quilex::OleDateToFields(dt.m_dt, r.f.y, r.f.mo, r.f.d, r.f.h, r.f.mi, r.f.s, r.f.wday, r.f.yday);
  return r;
}
}  // namespace

int COleDateTime::GetYear() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.y : -1;
}
int COleDateTime::GetMonth() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.mo : -1;
}
int COleDateTime::GetDay() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.d : -1;
}
int COleDateTime::GetHour() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.h : -1;
}
int COleDateTime::GetMinute() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.mi : -1;
}
int COleDateTime::GetSecond() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.s : -1;
}
int COleDateTime::GetDayOfWeek() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.wday + 1 : -1;
}
int COleDateTime::GetDayOfYear() const {
  Split s = SplitDate(*this);
  return s.ok ? s.f.yday : -1;
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
  Split s = SplitDate(*this);
  if (!s.ok) return FALSE;
  st.wYear = (WORD)s.f.y;
  st.wMonth = (WORD)s.f.mo;
  st.wDay = (WORD)s.f.d;
  st.wDayOfWeek = (WORD)s.f.wday;
  st.wHour = (WORD)s.f.h;
  st.wMinute = (WORD)s.f.mi;
  st.wSecond = (WORD)s.f.s;
  st.wMilliseconds = 0;
  return TRUE;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const {
  if (m_status == null) return CString();
  Split s = SplitDate(*this);
  if (!s.ok) return CString("Invalid DateTime");
  bool hasTime = s.f.h || s.f.mi || s.f.s;
  bool hasDate = !(s.f.y == 1899 && s.f.mo == 12 && s.f.d == 30);
  bool showDate = !(dwFlags & VAR_TIMEVALUEONLY) && (hasDate || !hasTime || (dwFlags & VAR_DATEVALUEONLY));
  bool showTime = !(dwFlags & VAR_DATEVALUEONLY) && (hasTime || !showDate);
  std::string out;
  SYSTEMTIME st = SystemTimeOf(s.f);
  char buf[256];
  if (showDate && GetDateFormat(lcid, DATE_SHORTDATE, &st, nullptr, buf, sizeof buf)) out = buf;
  if (showTime && GetTimeFormat(lcid, 0, &st, nullptr, buf, sizeof buf)) {
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return CString(std::string_view(out));
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const {
  if (m_status == null) return CString();
  Split s = SplitDate(*this);
  if (!s.ok) return CString("Invalid DateTime");
  return CString(std::string_view(FormatFields(lpszFormat, s.f)));
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& s) const {
  COleDateTime r;
  if (m_status != valid || s.m_status != COleDateTimeSpan::valid) {
    r.m_status = invalid;
    return r;
  }
  r.m_dt = quilex::LinearToOleDate(quilex::OleDateToLinear(m_dt) + s.m_span);
  r.CheckRange();
  return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& s) const { return *this + (-s); }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& d) const {
  COleDateTimeSpan r(quilex::OleDateToLinear(m_dt) - quilex::OleDateToLinear(d.m_dt));
  if (m_status != valid || d.m_status != valid) r.m_status = COleDateTimeSpan::invalid;
  return r;
}

bool COleDateTime::operator<(const COleDateTime& d) const {
  return quilex::OleDateToLinear(m_dt) < quilex::OleDateToLinear(d.m_dt);
}

// ---- parsing ---------------------------------------------------------------------------------------

namespace {

size_t BlankAt(const std::string& s, size_t i) { return quilex::BlankAt(s, i); }

size_t SkipBlanks(const std::string& s, size_t i) {
  while (i < s.size())
    if (size_t n = BlankAt(s, i)) i += n;
    else break;
  return i;
}

std::string Trimmed(const std::string& s) {
  size_t a = SkipBlanks(s, 0), b = s.size();
  while (b > a) {
    size_t k = b - 1;
    while (k > a && ((unsigned char)s[k] & 0xC0) == 0x80) --k;  // the start of the last character
    if (!BlankAt(s, k)) break;
    b = k;
  }
  return s.substr(a, b - a);
}

bool IsWordByte(unsigned char c) { return quilex::IsAsciiAlpha(c) || c >= 0x80; }

// The zeros of the scripts' runs of ten decimal digits.
const char32_t kDigitZeros[] = {0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
                                0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090,
                                0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40,
                                0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};

// The code point of the character at s[i] and its length n in bytes.
char32_t CodePointAt(const std::string& s, size_t i, size_t& n) {
  const unsigned char* p = (const unsigned char*)s.c_str() + i;
  n = std::max<size_t>(1, std::min(_mbclen(p), s.size() - i));
  return _mbsnextc(p);
}

// The zero of the script's digits a code point is one of, or 0.
char32_t DigitZero(char32_t cp) {
  const char32_t* zero = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), cp);
  return zero != std::begin(kDigitZeros) && cp - zero[-1] < 10 ? zero[-1] : 0;
}

// The text with the digits of every script ("۲۰۲۴", "၁၅", fullwidth "１５")
// as ASCII digits: a language's own digits read as the numbers they write;
// but the digits of the scripts in `kept`, which a language's names hold
// (Khmer's month "១").
std::string AsciiDigits(const std::string& s, const std::vector<char32_t>& kept) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if ((unsigned char)s[i] < 0x80) {
      out += s[i++];
      continue;
    }
    size_t n;
    const char32_t cp = CodePointAt(s, i, n);
    const char32_t zero = cp ? DigitZero(cp) : 0;
    if (zero && std::find(kept.begin(), kept.end(), zero) == kept.end()) {
      out += (char)('0' + (cp - zero));
      i += n;
      continue;
    }
    out.append(s, i, n);
    i += n;
  }
  return out;
}

// What a text and a name compare as: folded, in ASCII digits.
std::string Comparable(const std::string& s, const std::vector<char32_t>& kept) {
  return AsciiDigits(quilex::FoldText(s), kept);
}

// One element of a date or time form: a field (its letter and how often
// it is repeated) or a piece of literal text, folded, without blanks (blanks
// are allowed between any two elements anyway).  The fields of the
// pictures: d M y h H m s t g; the fields of the C library's forms besides
// them: 'Y' the century followed by the year ("%C%y", "%OC%Oy"), 'E' an
// era's name, 'e' the year in the era, 'f' a year of the era written as a
// word ("元年": the year `count`), 'z' and 'Z' a time zone (its offset, its
// name) that may stand there and is passed over, 'T' a mark that may be
// left out (the C library writes none in a language without marks).
struct PictureItem {
  char field = 0;  // 0 for text
  int count = 0;
  std::string text;
};
using Form = std::vector<PictureItem>;

// Literal text at the end of a form: its pieces between blanks.
void AppendLiteral(Form& out, const std::string& literal, const std::vector<char32_t>& kept) {
  const std::string t = Trimmed(literal);
  std::string piece;
  for (size_t i = 0; i <= t.size();) {
    const size_t b = i < t.size() ? BlankAt(t, i) : 1;
    if (b) {
      if (!piece.empty()) out.push_back({0, 0, Comparable(piece, kept)});
      piece.clear();
      i += b;
    } else {
      piece += t[i++];
    }
  }
}

Form FormItems(const std::string& picture, const std::vector<char32_t>& kept) {
  Form out;
  std::string literal;
  auto flush = [&] {
    AppendLiteral(out, literal, kept);
    literal.clear();
  };
  for (size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {  // quoted text; '' is one quote
      ++i;
      if (i < picture.size() && picture[i] == '\'') {
        literal += '\'';
        ++i;
        continue;
      }
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            literal += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += picture[i++];
      }
      continue;
    }
    if (std::strchr("dMyhHmstg", c) && c) {
      size_t n = 0;
      while (i + n < picture.size() && picture[i + n] == c) ++n;
      flush();
      out.push_back({c, (int)n, ""});
      i += n;
      continue;
    }
    literal += c;
    ++i;
  }
  flush();
  return out;
}

// The picture without its seconds: once with the text before them (":ss"),
// once with the text after them ("ss秒").
std::vector<Form> WithoutSeconds(const Form& p) {
  std::vector<Form> out;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i].field != 's') continue;
    if (i > 0 && p[i - 1].field == 0) {
      Form q(p.begin(), p.begin() + (long)i - 1);
      q.insert(q.end(), p.begin() + (long)i + 1, p.end());
      out.push_back(q);
    }
    if (i + 1 < p.size() && p[i + 1].field == 0) {
      Form q(p.begin(), p.begin() + (long)i);
      q.insert(q.end(), p.begin() + (long)i + 2, p.end());
      out.push_back(q);
    }
    break;
  }
  return out;
}

bool operator==(const PictureItem& a, const PictureItem& b) {
  return a.field == b.field && a.count == b.count && a.text == b.text;
}

// The forms a strftime form of the locale's data is read by: its fields as
// the items above; "%x", "%X", "%c", "%r" and the era's forms as the locale
// writes them; the year in the era ("%EY") each way the eras write it, and
// as the plain year.  None where the form holds a field no date or time is
// read from (a week number, a day of the year) or nests too deep.
std::vector<Form> FormsOfStrftime(const std::string& form, const quilex::LocaleTable& t,
                                  const std::vector<char32_t>& kept, int depth = 0) {
  if (depth > 4) return {};
  std::vector<Form> out(1);
  std::string literal;
  auto flush = [&] {
    for (Form& f : out) AppendLiteral(f, literal, kept);
    literal.clear();
  };
  auto add = [&](const PictureItem& item) {
    flush();
    for (Form& f : out) f.push_back(item);
  };
  // every form so far followed by each of the inner ones
  auto nest = [&](const std::vector<Form>& inner) {
    flush();
    std::vector<Form> joined;
    for (const Form& f : out)
      for (const Form& g : inner) {
        joined.push_back(f);
        joined.back().insert(joined.back().end(), g.begin(), g.end());
      }
    out = std::move(joined);
  };
  const bool eras = !t.eras.empty();
  for (size_t i = 0; i < form.size() && !out.empty() && out.size() <= 32; ++i) {
    if (form[i] != '%') {
      literal += form[i];
      continue;
    }
    const quilex::StrftimeField field = quilex::ReadStrftimeField(form.c_str() + i);
    if (!field.conversion) break;
    if (!TakesModifier(field.modifier, field.conversion)) {  // written as it stands
      literal.append(form, i, field.length);
      i += field.length - 1;
      continue;
    }
    i += field.length - 1;
    const bool era = field.modifier == 'E' && eras;
    auto sub = [&](const std::string& eraForm, const std::string& plain) {
      return FormsOfStrftime(field.modifier == 'E' && !eraForm.empty() ? eraForm : plain, t, kept, depth + 1);
    };
    // a number written without its padding (or in the language's own
    // digits) may have one digit where it has two
    const int digits = field.pad == '-' || field.pad == '_' || field.modifier == 'O' ? 1 : 2;
    switch (field.conversion) {
      case 'a':
      case 'A': add({'d', 4, ""}); break;
      case 'b':
      case 'B':
      case 'h': add({'M', 4, ""}); break;
      case 'C': {
        if (era) {
          add({'E', 0, ""});
          break;
        }
        // the century followed by the year is the year ("%C%y", "%OC%Oy")
        if (i + 1 < form.size() && form[i + 1] == '%') {
          const quilex::StrftimeField year = quilex::ReadStrftimeField(form.c_str() + i + 1);
          if (year.conversion == 'y' && (year.modifier != 'E' || !eras)) {
            add({'Y', 4, ""});
            i += year.length;
            break;
          }
        }
        return {};
      }
      case 'd':
      case 'e': add({'d', digits, ""}); break;
      case 'm': add({'M', digits, ""}); break;
      case 'y': add(era ? PictureItem{'e', 0, ""} : PictureItem{'y', 2, ""}); break;
      case 'Y':
        if (era) {
          std::vector<Form> ways;
          for (const quilex::LocaleEra& e : t.eras) {
            std::vector<Form> w = FormsOfStrftime(e.format, t, kept, depth + 1);
            for (Form& f : w) {
              // a year written as a word ("元年") is the era's first
              if (e.format.find("%Ey") == std::string::npos) f.push_back({'f', e.offset, ""});
              if (std::find(ways.begin(), ways.end(), f) == ways.end()) ways.push_back(std::move(f));
            }
          }
          ways.push_back(Form{{'y', 4, ""}});
          nest(ways);
        } else {
          add({'y', 4, ""});
        }
        break;
      case 'H':
      case 'k': add({'H', digits, ""}); break;
      case 'I':
      case 'l': add({'h', digits, ""}); break;
      case 'M': add({'m', digits, ""}); break;
      case 'S': add({'s', digits, ""}); break;
      case 'p':
      case 'P': add({'t', 2, ""}); break;
      case 'c': nest(sub(t.strftimeEraDateTime, t.strftimeDateTime)); break;
      case 'x': nest(sub(t.strftimeEraDate, t.strftimeDate)); break;
      case 'X': nest(sub(t.strftimeEraTime, t.strftimeTime)); break;
      case 'D': nest(FormsOfStrftime("%m/%d/%y", t, kept, depth + 1)); break;
      case 'F': nest(FormsOfStrftime("%Y-%m-%d", t, kept, depth + 1)); break;
      case 'T': nest(FormsOfStrftime("%H:%M:%S", t, kept, depth + 1)); break;
      case 'R': nest(FormsOfStrftime("%H:%M", t, kept, depth + 1)); break;
      case 'r': nest(FormsOfStrftime(t.strftimeTimeAmPm, t, kept, depth + 1)); break;
      case 'n':
      case 't': literal += ' '; break;
      case 'z':
      case 'Z': add({field.conversion, 0, ""}); break;
      case '%': literal += '%'; break;
      default: return {};
    }
  }
  if (out.size() > 32) return {};
  flush();
  return out;
}

// A form a text is read by: one form, or a date's form followed by a
// time's (kept apart, as every date's form goes with every time's).
struct FormView {
  const Form* first;
  const Form* second = nullptr;
  size_t size() const { return first->size() + (second ? second->size() : 0); }
  const PictureItem& operator[](size_t i) const {
    return i < first->size() ? (*first)[i] : (*second)[i - first->size()];
  }
};

// A name the reader knows, folded, with its value (a month 1..12, a weekday,
// 0/1 for the morning and afternoon marks, a number the language writes in
// its own digits, an era).
struct Name {
  std::string text;
  int value;
};

void SortLongestFirst(std::vector<Name>& v) {
  std::stable_sort(v.begin(), v.end(), [](const Name& a, const Name& b) { return a.text.size() > b.text.size(); });
}

// What the reader knows of the current locale: its names and marks (and the
// English ones), folded, and its date and time pictures.  Kept per thread for
// the table it was made for.
struct Reading {
  std::shared_ptr<const quilex::LocaleTable> table;
  std::vector<Name> months;          // full and abbreviated names, longest first
  std::vector<Name> splitMonths;     // those of them with digits, blanks or separators, longest first
  std::vector<Name> fullMonths;      // full names alone (a prefix of three letters or more names one)
  std::vector<Name> days;            // full and abbreviated weekday names, longest first
  std::vector<Name> marks;           // the locale's AM/PM marks and the English ones, longest first
  std::vector<Name> initials;        // the first characters of the locale's marks, for a picture's "t"
  std::vector<Name> ownMarks;        // the locale's own marks (they may hold blanks and points)
  std::vector<Name> altDigits;       // numbers in the language's own digits that are no script's digits ("二十四")
  std::vector<Name> eraNames;        // the eras' names (the value: the first era of that name)
  std::vector<char32_t> keptDigits;  // scripts whose digits the names hold: not read as digits
  // the forms a text may have: the C library's date and time, the dates,
  // the times, and the times that may follow a date ...
  std::vector<Form> dateTimes, dates, times, timesAfterDates;
  // ... in the order they are tried: the date and time, a date followed by
  // a time, a date, a time
  std::vector<FormView> forms;
  std::string dateOrder;  // LOCALE_IDATE
};

const Reading& CurrentReading() {
  thread_local Reading r;
  auto cur = quilex::CurrentLocale();
  if (r.table.get() == cur.get()) return r;
  r = Reading{};
  r.table = cur;
  // the scripts whose digits the language's names hold stay letters
  auto keep = [&](const std::string& name) {
    for (size_t i = 0, n = 1; i < name.size(); i += n)
      if (const char32_t zero = DigitZero(CodePointAt(name, i, n)))
        if (std::find(r.keptDigits.begin(), r.keptDigits.end(), zero) == r.keptDigits.end())
          r.keptDigits.push_back(zero);
  };
  for (LCTYPE item = LOCALE_SDAYNAME1; item <= LOCALE_SABBREVMONTHNAME12; ++item) keep(cur->Get(item));
  for (const std::vector<std::string>* names : {&cur->altMonthNames, &cur->altAbbrevMonthNames})
    for (const std::string& name : *names) keep(name);
  for (const quilex::LocaleEra& e : cur->eras) keep(e.name);
  keep(cur->Get(LOCALE_S1159));
  keep(cur->Get(LOCALE_S2359));
  auto month = [&](const std::string& name, int mo, bool full) {
    const std::string text = Comparable(Trimmed(name), r.keptDigits);
    auto known = [&](const std::vector<Name>& names) {
      return std::any_of(names.begin(), names.end(), [&](const Name& n) { return n.text == text && n.value == mo; });
    };
    if (text.empty()) return;
    if (!known(r.months)) r.months.push_back({text, mo});
    if (full && !known(r.fullMonths)) r.fullMonths.push_back({text, mo});
  };
  for (const quilex::LocaleTable* t : {cur.get(), &quilex::EnglishUSLocale()}) {
    for (int i = 0; i < 12; ++i) {
      month(t->Get(LOCALE_SMONTHNAME1 + i), i + 1, true);
      month(t->Get(LOCALE_SABBREVMONTHNAME1 + i), i + 1, false);
    }
    for (int i = 0; i < 7; ++i)
      for (LCTYPE item : {LOCALE_SDAYNAME1, LOCALE_SABBREVDAYNAME1}) {
        const std::string name = Comparable(Trimmed(t->Get(item + i)), r.keptDigits);
        if (!name.empty()) r.days.push_back({name, i});
      }
  }
  // the names of the months standing alone ("červen" beside "června")
  for (size_t i = 0; i < 12; ++i) {
    if (i < cur->altMonthNames.size()) month(cur->altMonthNames[i], (int)i + 1, true);
    if (i < cur->altAbbrevMonthNames.size()) month(cur->altAbbrevMonthNames[i], (int)i + 1, false);
  }
  for (size_t v = 0; v < cur->altDigits.size(); ++v) {
    const std::string digit = Comparable(Trimmed(cur->altDigits[v]), r.keptDigits);
    if (digit.find_first_not_of("0123456789") != std::string::npos) r.altDigits.push_back({digit, (int)v});
  }
  for (size_t e = 0; e < cur->eras.size(); ++e) {
    const std::string name = Comparable(Trimmed(cur->eras[e].name), r.keptDigits);
    bool seen = name.empty();
    for (const Name& n : r.eraNames) seen = seen || n.text == name;
    if (!seen) r.eraNames.push_back({name, (int)e});
  }
  SortLongestFirst(r.altDigits);
  SortLongestFirst(r.eraNames);
  // a language without marks of its own: the C library writes none where
  // its time has one
  const bool marksUnwritten =
      quilex::TimeMarker(*cur, 0) != cur->Get(LOCALE_S1159) || quilex::TimeMarker(*cur, 12) != cur->Get(LOCALE_S2359);
  auto ownTime = [&](std::vector<Form> forms) {
    if (marksUnwritten)
      for (Form& f : forms)
        for (PictureItem& item : f)
          if (item.field == 't') item.field = 'T';
    return forms;
  };
  for (int pm = 0; pm < 2; ++pm) {
    const std::string mark = Comparable(Trimmed(quilex::TimeMarker(*cur, pm ? 12 : 0)), r.keptDigits);
    if (mark.empty()) continue;
    r.ownMarks.push_back({mark, pm});
    r.marks.push_back({mark, pm});
    // a picture's "t" writes the mark's first character; elsewhere a letter
    // alone is no mark ("10 m" of Albanian "MD" is ten metres)
    const size_t first = _mbclen((const unsigned char*)mark.c_str());
    if (first < mark.size()) r.initials.push_back({mark.substr(0, first), pm});
  }
  // the English marks; their initials alone only where the language writes
  // its marks so ("AM"/"PM", "a. m."/"p. m."): elsewhere "10 a" is ten ares
  // and "3 p" three pages
  const std::string am = Comparable(Trimmed(cur->Get(LOCALE_S1159)), r.keptDigits);
  const std::string pm = Comparable(Trimmed(cur->Get(LOCALE_S2359)), r.keptDigits);
  const bool initials = am.rfind('a', 0) == 0 && pm.rfind('p', 0) == 0;
  for (const char* english : {"am", "a", "pm", "p"})
    if (english[1] || initials) r.marks.push_back({english, english[0] == 'p'});
  SortLongestFirst(r.months);
  for (const Name& m : r.months) {
    // (a closing point stays with the word: "Dec.")
    bool split = false, letters = false;
    for (size_t i = 0; i < m.text.size(); ++i) {
      const unsigned char c = (unsigned char)m.text[i];
      split = split || (!IsWordByte(c) && !(c == '.' && i + 1 == m.text.size()));
      letters = letters || IsWordByte(c);
    }
    if (split && letters) r.splitMonths.push_back(m);
  }
  SortLongestFirst(r.days);
  SortLongestFirst(r.marks);
  SortLongestFirst(r.ownMarks);
  // the C library's own forms first (its date and time, also in the era's
  // form), then the dates and times each alone and the first followed by
  // the second: the C library's (the date, the time, also in the era's
  // form, and the 12-hour time), then the pictures (the short and the long
  // date, and "%d-%b-%y"; the time, also without its seconds)
  auto add = [&](std::vector<Form>& to, const Form& f) {
    if (!f.empty() && std::find(to.begin(), to.end(), f) == to.end()) to.push_back(f);
  };
  std::vector<Form>&dates = r.dates, &times = r.times;
  for (const std::string* form : {&cur->strftimeDateTime, &cur->strftimeEraDateTime})
    for (const Form& f : ownTime(FormsOfStrftime(*form, *cur, r.keptDigits))) add(r.dateTimes, f);
  for (const std::string* form : {&cur->strftimeDate, &cur->strftimeEraDate})
    for (const Form& f : FormsOfStrftime(*form, *cur, r.keptDigits)) add(dates, f);
  for (const std::string* form : {&cur->strftimeTime, &cur->strftimeEraTime})
    for (const Form& f : ownTime(FormsOfStrftime(*form, *cur, r.keptDigits))) add(times, f);
  for (const Form& f : FormsOfStrftime(cur->strftimeTimeAmPm, *cur, r.keptDigits)) add(times, f);
  for (const std::string& p : {cur->Get(LOCALE_SSHORTDATE), cur->Get(LOCALE_SLONGDATE), std::string("dd-MMM-yy")})
    if (!p.empty()) add(dates, FormItems(p, r.keptDigits));
  const Form time = FormItems(cur->Get(LOCALE_STIMEFORMAT), r.keptDigits);
  if (!time.empty()) {
    add(times, time);
    for (Form& q : WithoutSeconds(time)) add(times, q);
  }
  // after a date also the time of every language ("%x %H:%M")
  r.timesAfterDates = times;
  for (const char* p : {"HH:mm:ss", "HH:mm"}) add(r.timesAfterDates, FormItems(p, r.keptDigits));
  for (const Form& f : r.dateTimes) r.forms.push_back({&f});
  for (const Form& date : dates)
    for (const Form& t : r.timesAfterDates) r.forms.push_back({&date, &t});
  for (const std::vector<Form>* alone : {&dates, &times})
    for (const Form& f : *alone)
      if (std::find(r.dateTimes.begin(), r.dateTimes.end(), f) == r.dateTimes.end()) r.forms.push_back({&f});
  r.dateOrder = cur->Get(LOCALE_IDATE);
  return r;
}

// What a text gave for each field (-1: not there).
struct ReadFields {
  int y = -1, yDigits = 0, mo = -1, d = -1, h = -1, mi = -1, s = -1, mark = -1;
  int era = -1, eraYear = -1;  // the era (an index of the locale's eras) and the year in it
  bool twelveHour = false, date = false, time = false;
};

int ThisYear() {
  SYSTEMTIME now;
  quilex::GetCoreLocalTime(&now, nullptr);
  return now.wYear;
}

// The year of the calendar that a year of an era is: in the first era of
// that name (any era where none is named) that holds the date.
bool YearOfEra(const quilex::LocaleTable& t, int era, int eraYear, int mo, int d, int& y) {
  for (const quilex::LocaleEra& e : t.eras) {
    if (era >= 0 && (size_t)era < t.eras.size() && e.name != t.eras[(size_t)era].name) continue;
    const int year = e.YearOf(eraYear);
    if (e.Holds(year, mo, d)) {
      y = year;
      return true;
    }
  }
  return false;
}

int YearOf(int value, int digits) {
  if (digits <= 2) return value < 30 ? 2000 + value : 1900 + value;
  return value;
}

// The digits at t[i] (at least one, at most `most`).
bool Digits(const std::string& t, size_t& i, int most, int& value, int& count) {
  value = count = 0;
  while (i < t.size() && count < most && quilex::IsAsciiDigit((unsigned char)t[i])) {
    value = value * 10 + (t[i++] - '0');
    ++count;
  }
  return count > 0;
}

bool StartsWith(const std::string& t, size_t i, const std::string& prefix) {
  return t.compare(i, prefix.size(), prefix) == 0;
}

// Matches the folded text t from i against the form from item k; a match
// of the whole text counts where `accept` takes what it read (else another
// way of reading it is tried).
using Accept = std::function<bool(const ReadFields&)>;
bool Match(const FormView& p, size_t k, const std::string& t, size_t i, const Reading& r, ReadFields f,
           const Accept& accept) {
  i = SkipBlanks(t, i);
  if (k == p.size()) return i == t.size() && accept(f);
  if (i == t.size()) {
    // a text that ends before the picture's closing text ("2024.03.15" of
    // "yyyy.MM.dd.") or a zone
    for (size_t j = k; j < p.size(); ++j)
      if (p[j].field == 'f') f.eraYear = p[j].count;
      else if (p[j].field && p[j].field != 'z' && p[j].field != 'Z' && p[j].field != 'T') return false;
    return accept(f);
  }
  const PictureItem& it = p[k];
  auto names = [&](const std::vector<Name>& list, auto take) {
    for (const Name& n : list)
      if (StartsWith(t, i, n.text)) {
        ReadFields g = f;
        take(g, n.value);
        if (Match(p, k + 1, t, i + n.text.size(), r, g, accept)) return true;
      }
    return false;
  };
  // a number: digits (every script's are ASCII by now), at least one and at
  // most `most`, else a number the language writes in its own digits
  // ("二十四", a number below 100: two digits; each way, longest first);
  // `take` refuses what the field cannot be (value, digits)
  auto number = [&](int most, auto take) {
    int value = 0, count = 0;
    size_t j = i;
    if (Digits(t, j, most, value, count)) {
      ReadFields g = f;
      return take(g, value, count) && Match(p, k + 1, t, j, r, g, accept);
    }
    for (const Name& n : r.altDigits)
      if (StartsWith(t, i, n.text)) {
        ReadFields g = f;
        if (take(g, n.value, 2) && Match(p, k + 1, t, i + n.text.size(), r, g, accept)) return true;
      }
    return false;
  };
  switch (it.field) {
    case 0: return StartsWith(t, i, it.text) && Match(p, k + 1, t, i + it.text.size(), r, f, accept);
    case 'g': return Match(p, k + 1, t, i, r, f, accept);  // a picture's era is not shown
    case 't':
    case 'T': {
      auto take = [](ReadFields& g, int v) { g.mark = v; };
      return names(r.marks, take) || (it.count == 1 && names(r.initials, take)) ||
             (it.field == 'T' && Match(p, k + 1, t, i, r, f, accept));
    }
    case 'd':
      if (it.count >= 3) return names(r.days, [](ReadFields&, int) {});
      return number(2, [](ReadFields& g, int v, int) { return g.d = v, g.date = true; });
    case 'M':
      if (it.count >= 3) return names(r.months, [](ReadFields& g, int v) { g.mo = v, g.date = true; });
      return number(2, [](ReadFields& g, int v, int) { return g.mo = v, g.date = true; });
    case 'y':
      // a form of four-digit years takes three or four ("09.05.07" is no
      // Finnish date but a time); two-digit years are read by other forms
      return number(4, [&](ReadFields& g, int v, int count) {
        if (it.count >= 3 && count < 3) return false;
        g.y = v, g.yDigits = count;
        return g.date = true;
      });
    case 'Y': {
      // the century and the year: one number of three or four digits, or
      // two numbers, each in digits or in the language's own ("廿廿四",
      // "一32" where the language's own go to 31)
      int value = 0, count = 0;
      size_t j = i;
      if (Digits(t, j, 4, value, count) && count >= 3) {
        ReadFields g = f;
        g.y = value, g.yDigits = 4, g.date = true;
        return Match(p, k + 1, t, j, r, g, accept);
      }
      auto two = [&](size_t at, const auto& then) {
        int v = 0, c = 0;
        size_t e = at;
        if (Digits(t, e, 2, v, c)) return then(v, e);
        for (const Name& n : r.altDigits)
          if (StartsWith(t, at, n.text) && then(n.value, at + n.text.size())) return true;
        return false;
      };
      return two(i, [&](int century, size_t from) {
        return century > 0 && two(from, [&](int year, size_t end) {
                 ReadFields g = f;
                 g.y = century * 100 + year, g.yDigits = 4, g.date = true;
                 return Match(p, k + 1, t, end, r, g, accept);
               });
      });
    }
    case 'E': return names(r.eraNames, [](ReadFields& g, int v) { g.era = v, g.date = true; });
    case 'e': return number(5, [](ReadFields& g, int v, int) { return g.eraYear = v, g.date = true; });
    case 'f':
      f.eraYear = it.count;
      f.date = true;
      return Match(p, k + 1, t, i, r, f, accept);
    case 'z':
    case 'Z': {
      // a zone the C library wrote ("+0100", "UTC": a name of three letters
      // or more, no "AM"); the date is taken as written
      size_t j = i;
      if (t[j] == '+' || t[j] == '-') {
        ++j;
        while (j < t.size() && (quilex::IsAsciiDigit((unsigned char)t[j]) || t[j] == ':')) ++j;
        if (j < i + 3) j = i;
      } else if (it.field == 'Z') {
        while (j < t.size() && quilex::IsAsciiAlpha((unsigned char)t[j])) ++j;
        if (j < i + 3) j = i;
      }
      return (j > i && Match(p, k + 1, t, j, r, f, accept)) || Match(p, k + 1, t, i, r, f, accept);
    }
    default:  // h H m s; minutes and seconds have their two digits ("1.5" is no Finnish time)
      return number(2, [&](ReadFields& g, int v, int count) {
        if (it.field != 'h' && it.field != 'H' && it.count >= 2 && count < 2) return false;
        if (it.field == 'm') g.mi = v;
        else if (it.field == 's') g.s = v;
        else g.h = v, g.twelveHour = it.field == 'h';
        return g.time = true;
      });
  }
}

// The date and time fields of a text written in one of the locale's own
// forms: its date, its time, or its date followed by its time.
bool ReadOwnForms(const std::string& t, const Reading& r, int& y, int& mo, int& d, int& h, int& mi, int& s,
                  bool& hasDate, bool& hasTime) {
  auto accept = [&](const ReadFields& f) {
    // a form without a month or a day; one without a year (the C library's
    // date and time of some languages) is of this year
    if (f.date && (f.mo < 0 || f.d < 0)) return false;
    if (f.time && (f.h < 0 || f.mi < 0)) return false;
    // a mark makes an hour of 1..12 a 12-hour time, also in a form of 24
    // hours that shows the mark ("18:15:00 PM" and "06:15:00 PM" alike)
    int hour = f.h;
    if (f.time && f.mark >= 0) {
      if (f.twelveHour && (hour < 1 || hour > 12)) return false;
      if (hour >= 1 && hour <= 12) hour = hour % 12 + (f.mark ? 12 : 0);
    }
    const int second = f.s < 0 ? 0 : f.s;
    // the year of an era is the year of the era that holds the date
    int year = f.y < 0 ? ThisYear() : YearOf(f.y, f.yDigits);
    if (f.date && f.eraYear >= 0 && !YearOfEra(*r.table, f.era, f.eraYear, f.mo, f.d, year)) return false;
    // a text that reads as no date or time ("18.00.00" is no date) may be another form's
    DATE check;
    if (f.date && !quilex::FieldsToOleDate(year, f.mo, f.d, 0, 0, 0, check)) return false;
    if (f.time && !quilex::FieldsToOleDate(2000, 1, 1, hour, f.mi, second, check)) return false;
    if (f.date) y = year, mo = f.mo, d = f.d;
    if (f.time) h = hour, mi = f.mi, s = second;
    hasDate = f.date;
    hasTime = f.time;
    return true;
  };
  for (const FormView& form : r.forms)
    if (Match(form, 0, t, 0, r, ReadFields{}, accept)) return true;
  return false;
}

// ---- the generic reader: numbers, separators, names and marks --------------------------------------

struct Token {
  enum Kind { Number, Word, Sep } kind;
  std::string text;
  long value = 0;  // numbers
  char sep = 0;
};

// The tokens of a folded text.  The locale's own AM/PM marks are taken whole
// ("p. m.", "ድሕር ሰዓት") as the words "am" and "pm".
bool Tokenize(const std::string& s, const Reading& r, std::vector<Token>& out) {
  for (size_t p = 0; p < s.size();) {
    const unsigned char c = (unsigned char)s[p];
    if (size_t n = BlankAt(s, p)) {
      p += n;
      continue;
    }
    const bool wordStart = p == 0 || !IsWordByte((unsigned char)s[p - 1]);
    bool mark = false;
    for (const Name& m : r.ownMarks) {
      const size_t end = p + m.text.size();
      if (wordStart && StartsWith(s, p, m.text) && (end == s.size() || !IsWordByte((unsigned char)s[end]))) {
        out.push_back({Token::Word, m.value ? "pm" : "am"});
        p = end;
        mark = true;
        break;
      }
    }
    if (mark) continue;
    // a month name that holds digits, blanks or separators (" 3月", "Thg 1",
    // "S-Ɔ") is one word as well
    bool month = false;
    if (wordStart && (p == 0 || !quilex::IsAsciiDigit((unsigned char)s[p - 1]))) {
      for (const Name& m : r.splitMonths) {
        const size_t end = p + m.text.size();
        if (StartsWith(s, p, m.text) &&
            (end == s.size() || (!IsWordByte((unsigned char)s[end]) && !quilex::IsAsciiDigit((unsigned char)s[end])))) {
          out.push_back({Token::Word, m.text});
          p = end;
          month = true;
          break;
        }
      }
      if (month) continue;
    }
    if (quilex::IsAsciiDigit(c)) {
      Token t{Token::Number, ""};
      while (p < s.size() && quilex::IsAsciiDigit((unsigned char)s[p])) t.text += s[p++];
      if (t.text.size() > 4) return false;  // no field has more than 4 digits
      t.value = atol(t.text.c_str());
      out.push_back(t);
    } else if (IsWordByte(c)) {
      Token t{Token::Word, ""};
      while (p < s.size() && IsWordByte((unsigned char)s[p]) && !BlankAt(s, p)) t.text += s[p++];
      if (p < s.size() && s[p] == '.') ++p;  // "Dec."
      out.push_back(t);
    } else if (strchr("/-.,:", (int)c)) {
      Token t{Token::Sep, ""};
      t.sep = s[p++];
      out.push_back(t);
    } else {
      return false;
    }
  }
  return true;
}

// A month name or an abbreviation (its closing point left out: "gen."),
// else a prefix of three letters or more of the full names of one month
// alone: the locale's names (also those standing alone: "červen"), or
// English ones.  A name is taken before a prefix ("jui" is July in French,
// not June's "juin"); a prefix of two months' names ("červ": "června",
// "července") is none.
int MonthOfWord(const std::string& w, const Reading& r) {
  for (const Name& n : r.months)
    if (n.text == w || (n.text.size() == w.size() + 1 && n.text.back() == '.' && n.text.compare(0, w.size(), w) == 0))
      return n.value;
  if (w.size() < 3) return 0;
  int month = 0;
  for (const Name& n : r.fullMonths)
    if (n.text.compare(0, w.size(), w) == 0) {
      if (month && month != n.value) return 0;
      month = n.value;
    }
  return month;
}

bool IsDayName(const std::string& w, const Reading& r) {
  if (w.size() < 2) return false;
  for (const Name& n : r.days)
    if (n.text == w || (w.size() >= 3 && n.text.compare(0, w.size(), w) == 0)) return true;
  return false;
}

// 0 for the morning mark, 1 for the afternoon one, -1 for another word.
int TimeMarkOf(const std::string& w, const Reading& r) {
  for (const Name& m : r.marks)
    if (m.text == w) return m.value;
  return -1;
}

int FullYear(const Token& t) { return YearOf((int)t.value, (int)t.text.size()); }

// The date of a year and two numbers that are its month and day: in the
// order asked (day first, or month first), else, where eitherOrder, in the
// other order where only that gives a date.  False where none does.
bool DayAndMonth(int year, long a, long b, bool dayFirst, bool eitherOrder, int& y, int& mo, int& d) {
  DATE check;
  for (bool dayAhead : {dayFirst, !dayFirst}) {
    if (dayAhead != dayFirst && !eitherOrder) break;
    const long month = dayAhead ? b : a, day = dayAhead ? a : b;
    if (quilex::FieldsToOleDate(year, (int)month, (int)day, 0, 0, 0, check)) {
      y = year;
      mo = (int)month;
      d = (int)day;
      return true;
    }
  }
  return false;
}

bool ReadGeneric(const std::string& text, const Reading& r, int& y, int& mo, int& d, int& h, int& mi, int& s,
                 bool& hasDate, bool& hasTime) {
  std::vector<Token> toks;
  if (!Tokenize(text, r, toks) || toks.empty()) return false;

  // the time: a number followed by ':' starts it; AM/PM may follow
  size_t timeStart = toks.size(), timeEnd = toks.size();
  for (size_t i = 0; i + 1 < toks.size(); ++i) {
    if (toks[i].kind == Token::Number && toks[i + 1].kind == Token::Sep && toks[i + 1].sep == ':') {
      timeStart = i;
      break;
    }
  }
  // "5 PM": an hour with a marker and no minutes
  if (timeStart == toks.size()) {
    for (size_t i = 0; i + 1 < toks.size(); ++i)
      if (toks[i].kind == Token::Number && toks[i + 1].kind == Token::Word && TimeMarkOf(toks[i + 1].text, r) >= 0) {
        timeStart = i;
        break;
      }
  }
  if (timeStart < toks.size()) {
    size_t i = timeStart;
    int parts[3] = {0, 0, 0};
    int n = 0;
    while (i < toks.size() && toks[i].kind == Token::Number && n < 3) {
      if (toks[i].text.size() > 2) return false;
      parts[n++] = (int)toks[i].value;
      ++i;
      if (i < toks.size() && toks[i].kind == Token::Sep && toks[i].sep == ':' && n < 3 && i + 1 < toks.size() &&
          toks[i + 1].kind == Token::Number)
        ++i;
      else break;
    }
    h = parts[0];
    mi = parts[1];
    s = parts[2];
    if (i < toks.size() && toks[i].kind == Token::Word) {
      int mark = TimeMarkOf(toks[i].text, r);
      if (mark >= 0) {
        if (h < 1 || h > 12) return false;
        h = (h % 12) + (mark ? 12 : 0);
        ++i;
      }
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    hasTime = true;
    timeEnd = i;
  }

  // the date: what is before (or after) the time
  std::vector<Token> date;
  for (size_t i = 0; i < toks.size(); ++i)
    if (i < timeStart || i >= timeEnd) date.push_back(toks[i]);
  // separators between date and time ("12/5/2001, 10:00") are allowed
  while (!date.empty() && date.back().kind == Token::Sep && date.back().sep == ',') date.pop_back();

  // the order of day, month and year follows the locale's short date
  const bool dayFirst = r.dateOrder == "1", yearFirst = r.dateOrder == "2";
  if (!date.empty()) {
    std::vector<Token> nums;
    int month = 0;
    char sepSeen = 0;
    bool monthThenSep = false;  // "Mar-24": a month and a year
    for (size_t i = 0; i < date.size(); ++i) {
      const Token& t = date[i];
      if (t.kind == Token::Number) {
        nums.push_back(t);
      } else if (t.kind == Token::Word) {
        int m = MonthOfWord(t.text, r);
        if (m && !month) {
          month = m;
          monthThenSep =
              nums.empty() && i + 1 < date.size() && date[i + 1].kind == Token::Sep && date[i + 1].sep != ',';
        } else if (!IsDayName(t.text, r)) {
          return false;
        }
      } else if (t.sep != ',') {
        if (sepSeen && sepSeen != t.sep) return false;
        sepSeen = t.sep;
      }
    }
    SYSTEMTIME now;
    quilex::GetCoreLocalTime(&now, nullptr);
    if (month) {
      mo = month;
      if (nums.size() == 1) {
        if (nums[0].text.size() > 2 || nums[0].value > 31 || monthThenSep) {
          y = FullYear(nums[0]);
          d = 1;
        } else {
          d = (int)nums[0].value;
          y = now.wYear;
        }
      } else if (nums.size() == 2) {
        // "5-Dec-2001", "Dec 5, 2001"; a 4-digit first number is the year
        const Token& a = nums[0];
        const Token& b = nums[1];
        if (a.text.size() > 2) {
          y = FullYear(a);
          d = (int)b.value;
        } else {
          d = (int)a.value;
          y = FullYear(b);
        }
      } else {
        return false;
      }
    } else if (nums.size() == 3) {
      // The year is the number of three or four digits, first or last.  Of
      // numbers of two digits the last is the year, but the first where the
      // locale's short date starts with it, unless they are written with
      // points: no language writes a two-digit year first with points.
      // Before the year day and month come in the locale's order, and on a
      // desktop whose dates start with the year (or with points: no
      // language writes month.day.year) day first; where that order gives
      // no date the other one is tried.
      const bool yearAtStart = nums[0].text.size() > 2 || (nums[2].text.size() <= 2 && yearFirst && sepSeen != '.');
      if (yearAtStart) {
        if (!DayAndMonth(FullYear(nums[0]), nums[1].value, nums[2].value, false, true, y, mo, d)) return false;
      } else {
        const bool dayAhead = dayFirst || yearFirst || sepSeen == '.';
        if (!DayAndMonth(FullYear(nums[2]), nums[0].value, nums[1].value, dayAhead, true, y, mo, d)) return false;
      }
    } else if (nums.size() == 2 && sepSeen && sepSeen != '.') {  // "3.5" is a number, not a date
      if (nums[1].text.size() > 2 || nums[1].value > 31) {       // month/year
        mo = (int)nums[0].value;
        y = FullYear(nums[1]);
        d = 1;
      } else if (!DayAndMonth(now.wYear, nums[0].value, nums[1].value, dayFirst, false, y, mo, d)) {
        // of this year, in the locale's order alone: with no year to tell a
        // date, "3/15" (page 3 of 15) on a day-first desktop is no date
        return false;
      }
    } else {
      return false;
    }
    hasDate = true;
  }
  return hasDate || hasTime;
}

}  // namespace

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID) {
  auto fail = [&] {
    m_dt = 0;
    m_status = invalid;
    return false;
  };
  if (!lpszDate) return fail();
  const Reading& r = CurrentReading();
  // names and marks compare folded, as the user's language folds them, and
  // the digits of every script as the numbers they are
  const std::string text = Trimmed(Comparable(lpszDate, r.keptDigits));
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  bool hasDate = false, hasTime = false;
  // the locale's own forms first (what its dates and times show reads back
  // as it shows), then the forms of every language
  if (text.empty() || (!ReadOwnForms(text, r, y, mo, d, h, mi, s, hasDate, hasTime) &&
                       !ReadGeneric(text, r, y, mo, d, h, mi, s, hasDate, hasTime)))
    return fail();
  if (!hasDate) y = 1899, mo = 12, d = 30;
  if (!hasTime) h = mi = s = 0;
  if (dwFlags & VAR_DATEVALUEONLY) h = mi = s = 0;
  if (dwFlags & VAR_TIMEVALUEONLY) {
    y = 1899;
    mo = 12;
    d = 30;
  }
  DATE out;
  if (!quilex::FieldsToOleDate(y, mo, d, h, mi, s, out)) return fail();
  m_dt = out;
  m_status = valid;
  return true;
}

// ---- spans ------------------------------------------------------------------------------------------

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) {
  m_span = lDays + ((double)nHours * 3600 + (double)nMins * 60 + nSecs) / 86400.0;
  m_status = valid;
}

namespace {
long long SpanSeconds(double span) { return llround(span * 86400.0); }
}  // namespace

LONG COleDateTimeSpan::GetDays() const { return (LONG)(SpanSeconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const { return (LONG)(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return (LONG)(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return (LONG)(SpanSeconds(m_span) % 60); }

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const {
  if (m_status != valid) return CString();
  return CTimeSpan(SpanSeconds(m_span)).Format(pFormat);
}

CArchive& operator<<(CArchive& ar, const COleDateTime& d) { return ar << (LONG)d.m_status << d.m_dt; }
CArchive& operator>>(CArchive& ar, COleDateTime& d) {
  LONG st;
  ar >> st >> d.m_dt;
  if (st < COleDateTime::valid || st > COleDateTime::null)
    throw new CArchiveException(CArchiveException::genericException, ar.m_strFileName, "(a date with a bad status)");
  d.m_status = (COleDateTime::DateTimeStatus)st;
  return ar;
}
CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& s) { return ar << (LONG)s.m_status << s.m_span; }
CArchive& operator>>(CArchive& ar, COleDateTimeSpan& s) {
  LONG st;
  ar >> st >> s.m_span;
  if (st < COleDateTimeSpan::valid || st > COleDateTimeSpan::null)
    throw new CArchiveException(CArchiveException::genericException, ar.m_strFileName,
                                "(a time span with a bad status)");
  s.m_status = (COleDateTimeSpan::DateTimeSpanStatus)st;
  return ar;
}
