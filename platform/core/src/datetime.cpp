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
// forms.  A field takes the C library's flags: "-" drops the padding, "_"
// pads with blanks, "0" with zeros, "^" writes the field in upper case;
// "#" drops leading zeros (and makes %c/%x long forms).  The E and O
// modifiers (a locale's era and its alternative digits) write the plain
// field: the platform carries neither, as its date pictures do not, so
// that what "%x" writes reads back as the date it is.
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
const std::string& MonthName(const quilex::LocaleTable& t, int mo, bool abbrev) {
  return t.Get((abbrev ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + mo - 1);
}

std::string FormatFields(const char* fmt, const Fields& f, int depth = 0) {
  std::string out;
  if (!fmt || depth > 2) return out;
  auto t = quilex::CurrentLocale();
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const quilex::StrftimeField field = quilex::ReadStrftimeField(p);
    if (!field.conversion) break;
    const bool alt = field.alt;
    // a number padded as the field asks: its own padding, none with "#"
    auto num = [&](std::string& o, int v, int width, char ownPad) {
      Num(o, v, width, alt && !field.pad ? '-' : field.pad ? field.pad : ownPad);
    };
    const int h12 = f.h % 12 == 0 ? 12 : f.h % 12;
    std::string text;
    switch (field.conversion) {
      case 'a': text = DayName(*t, f.wday, true); break;
      case 'A': text = DayName(*t, f.wday, false); break;
      case 'b':
      case 'h': text = MonthName(*t, f.mo, true); break;
      case 'B': text = MonthName(*t, f.mo, false); break;
      case 'c':
        if (alt) {
          text = Picture(LOCALE_SLONGDATE, f) + ", " + FormatFields("%H:%M:%S", f, depth + 1);
        } else {
          text = FormatFields(t->strftimeDateTime.c_str(), f, depth + 1);
        }
        break;
      case 'C': num(text, ((f.y / 100) % 100 + 100) % 100, 2, '0'); break;
      case 'd': num(text, f.d, 2, '0'); break;
      case 'e': num(text, f.d, 2, ' '); break;
      case 'H': num(text, f.h, 2, '0'); break;
      case 'k': num(text, f.h, 2, '-'); break;
      case 'I': num(text, h12, 2, '0'); break;
      case 'l': num(text, h12, 2, '-'); break;
      case 'j': num(text, f.yday, 3, '0'); break;
      case 'm': num(text, f.mo, 2, '0'); break;
      case 'M': num(text, f.mi, 2, '0'); break;
      case 'p': text = quilex::TimeMarker(*t, f.h); break;
      case 'P': text = quilex::LowerText(quilex::TimeMarker(*t, f.h)); break;
      case 'S': num(text, f.s, 2, '0'); break;
      case 'w': num(text, f.wday, 1, '-'); break;
      case 'x': text = alt ? Picture(LOCALE_SLONGDATE, f) : FormatFields(t->strftimeDate.c_str(), f, depth + 1); break;
      case 'X': text = FormatFields(t->strftimeTime.c_str(), f, depth + 1); break;
      case 'D': text = FormatFields("%m/%d/%y", f, depth + 1); break;
      case 'F': text = FormatFields("%Y-%m-%d", f, depth + 1); break;
      case 'T': text = FormatFields("%H:%M:%S", f, depth + 1); break;
      case 'R': text = FormatFields("%H:%M", f, depth + 1); break;
      case 'r': text = FormatFields("%I:%M:%S %p", f, depth + 1); break;
      case 'n': text = "\n"; break;
      case 't': text = "\t"; break;
      case 'y': num(text, ((f.y % 100) + 100) % 100, 2, '0'); break;
      case 'Y': num(text, f.y, 4, '-'); break;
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

// A blank at s[i] (ASCII white space, the no-break and narrow no-break
// spaces and the typographic spaces a locale's names and forms hold) and its
// length in bytes; 0 for another character.
size_t BlankAt(const std::string& s, size_t i) {
  const unsigned char c = (unsigned char)s[i];
  if (quilex::IsAsciiSpace(c)) return 1;
  if (c == 0xC2 && i + 1 < s.size() && (unsigned char)s[i + 1] == 0xA0) return 2;
  if (c == 0xE2 && i + 2 < s.size() && (unsigned char)s[i + 1] == 0x80) {
    const unsigned char d = (unsigned char)s[i + 2];
    if ((d >= 0x80 && d <= 0x8A) || d == 0xAF) return 3;
  }
  return 0;
}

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

// One element of a date or time picture: a field (its letter and how often
// it is repeated) or a piece of literal text, folded, without blanks (blanks
// are allowed between any two elements anyway).
struct PictureItem {
  char field = 0;  // d M y h H m s t g, or 0 for text
  int count = 0;
  std::string text;
};
using Form = std::vector<PictureItem>;

Form FormItems(const std::string& picture) {
  Form out;
  std::string literal;
  auto flush = [&] {
    const std::string t = Trimmed(literal);
    literal.clear();
    if (t.empty()) return;
    // blanks inside the text split it
    std::string piece;
    for (size_t i = 0; i <= t.size();) {
      const size_t b = i < t.size() ? BlankAt(t, i) : 1;
      if (b) {
        if (!piece.empty()) out.push_back({0, 0, quilex::FoldText(piece)});
        piece.clear();
        i += b;
      } else {
        piece += t[i++];
      }
    }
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

// A name the reader knows, folded, with its value (a month 1..12, a weekday,
// or 0/1 for the morning and afternoon marks).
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
  std::vector<Name> months;       // full and abbreviated names, longest first
  std::vector<Name> splitMonths;  // those of them with digits, blanks or separators, longest first
  std::vector<Name> fullMonths;   // full names alone (a prefix of three letters or more names one)
  std::vector<Name> days;         // full and abbreviated weekday names, longest first
  std::vector<Name> marks;        // the locale's AM/PM marks and the English ones, longest first
  std::vector<Name> initials;     // the first characters of the locale's marks, for a picture's "t"
  std::vector<Name> ownMarks;     // the locale's own marks (they may hold blanks and points)
  // the forms a text may have, in the order they are tried: a date followed
  // by a time, a date, a time
  std::vector<Form> forms;
  std::string dateOrder;  // LOCALE_IDATE
};

const Reading& CurrentReading() {
  thread_local Reading r;
  auto cur = quilex::CurrentLocale();
  if (r.table.get() == cur.get()) return r;
  r = Reading{};
  r.table = cur;
  for (const quilex::LocaleTable* t : {cur.get(), &quilex::EnglishUSLocale()}) {
    for (int i = 0; i < 12; ++i) {
      const std::string full = quilex::FoldText(Trimmed(t->Get(LOCALE_SMONTHNAME1 + i)));
      const std::string ab = quilex::FoldText(Trimmed(t->Get(LOCALE_SABBREVMONTHNAME1 + i)));
      if (!full.empty()) r.months.push_back({full, i + 1}), r.fullMonths.push_back({full, i + 1});
      if (!ab.empty()) r.months.push_back({ab, i + 1});
    }
    for (int i = 0; i < 7; ++i)
      for (LCTYPE item : {LOCALE_SDAYNAME1, LOCALE_SABBREVDAYNAME1}) {
        const std::string name = quilex::FoldText(Trimmed(t->Get(item + i)));
        if (!name.empty()) r.days.push_back({name, i});
      }
  }
  for (int pm = 0; pm < 2; ++pm) {
    const std::string mark = quilex::FoldText(Trimmed(quilex::TimeMarker(*cur, pm ? 12 : 0)));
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
  const std::string am = quilex::FoldText(Trimmed(cur->Get(LOCALE_S1159)));
  const std::string pm = quilex::FoldText(Trimmed(cur->Get(LOCALE_S2359)));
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
  // the dates: the short and the long date, and "%d-%b-%y"
  std::vector<Form> dates, times;
  for (const std::string& p : {cur->Get(LOCALE_SSHORTDATE), cur->Get(LOCALE_SLONGDATE), std::string("dd-MMM-yy")})
    if (!p.empty()) dates.push_back(FormItems(p));
  // the time, also without its seconds
  const Form time = FormItems(cur->Get(LOCALE_STIMEFORMAT));
  if (!time.empty()) {
    times.push_back(time);
    for (Form& q : WithoutSeconds(time)) times.push_back(std::move(q));
  }
  // after a date also the time of every language ("%x %H:%M")
  std::vector<Form> timesAfterDates = times;
  for (const char* p : {"HH:mm:ss", "HH:mm"}) timesAfterDates.push_back(FormItems(p));
  for (const Form& date : dates)
    for (const Form& t : timesAfterDates) {
      r.forms.push_back(date);
      r.forms.back().insert(r.forms.back().end(), t.begin(), t.end());
    }
  r.forms.insert(r.forms.end(), dates.begin(), dates.end());
  r.forms.insert(r.forms.end(), times.begin(), times.end());
  r.dateOrder = cur->Get(LOCALE_IDATE);
  return r;
}

// What a text gave for each field (-1: not there).
struct ReadFields {
  int y = -1, yDigits = 0, mo = -1, d = -1, h = -1, mi = -1, s = -1, mark = -1;
  bool twelveHour = false, date = false, time = false;
};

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

// Matches the folded text t from i against the picture from item k.
bool Match(const Form& p, size_t k, const std::string& t, size_t i, const Reading& r, ReadFields f, ReadFields& out) {
  i = SkipBlanks(t, i);
  if (k == p.size()) {
    if (i != t.size()) return false;
    out = f;
    return true;
  }
  if (i == t.size()) {
    // a text that ends before the picture's closing text ("2024.03.15" of "yyyy.MM.dd.")
    for (size_t j = k; j < p.size(); ++j)
      if (p[j].field) return false;
    out = f;
    return true;
  }
  const PictureItem& it = p[k];
  auto names = [&](const std::vector<Name>& list, auto take) {
    for (const Name& n : list)
      if (StartsWith(t, i, n.text)) {
        ReadFields g = f;
        take(g, n.value);
        if (Match(p, k + 1, t, i + n.text.size(), r, g, out)) return true;
      }
    return false;
  };
  int value = 0, count = 0;
  switch (it.field) {
    case 0: return StartsWith(t, i, it.text) && Match(p, k + 1, t, i + it.text.size(), r, f, out);
    case 'g': return Match(p, k + 1, t, i, r, f, out);  // no eras
    case 't': {
      auto take = [](ReadFields& g, int v) { g.mark = v; };
      return names(r.marks, take) || (it.count == 1 && names(r.initials, take));
    }
    case 'd':
      if (it.count >= 3) return names(r.days, [](ReadFields&, int) {});
      if (!Digits(t, i, 2, value, count)) return false;
      f.d = value;
      f.date = true;
      return Match(p, k + 1, t, i, r, f, out);
    case 'M':
      if (it.count >= 3) return names(r.months, [](ReadFields& g, int v) { g.mo = v, g.date = true; });
      if (!Digits(t, i, 2, value, count)) return false;
      f.mo = value;
      f.date = true;
      return Match(p, k + 1, t, i, r, f, out);
    case 'y':
      // a form of four-digit years takes three or four ("09.05.07" is no
      // Finnish date but a time); two-digit years are read by other forms
      if (!Digits(t, i, 4, value, count) || (it.count >= 3 && count < 3)) return false;
      f.y = value;
      f.yDigits = count;
      f.date = true;
      return Match(p, k + 1, t, i, r, f, out);
    default:  // h H m s; minutes and seconds have their two digits ("1.5" is no Finnish time)
      if (!Digits(t, i, 2, value, count) || (it.field != 'h' && it.field != 'H' && it.count >= 2 && count < 2))
        return false;
      if (it.field == 'm') f.mi = value;
      else if (it.field == 's') f.s = value;
      else f.h = value, f.twelveHour = it.field == 'h';
      f.time = true;
      return Match(p, k + 1, t, i, r, f, out);
  }
}

// The date and time fields of a text written in one of the locale's own
// forms: its date, its time, or its date followed by its time.
bool ReadOwnForms(const std::string& t, const Reading& r, int& y, int& mo, int& d, int& h, int& mi, int& s,
                  bool& hasDate, bool& hasTime) {
  auto accept = [&](const ReadFields& f) {
    if (f.date && (f.y < 0 || f.mo < 0 || f.d < 0)) return false;  // a form without a year, a month or a day
    if (f.time && (f.h < 0 || f.mi < 0)) return false;
    // a mark makes an hour of 1..12 a 12-hour time, also in a form of 24
    // hours that shows the mark ("18:15:00 PM" and "06:15:00 PM" alike)
    int hour = f.h;
    if (f.time && f.mark >= 0) {
      if (f.twelveHour && (hour < 1 || hour > 12)) return false;
      if (hour >= 1 && hour <= 12) hour = hour % 12 + (f.mark ? 12 : 0);
    }
    const int second = f.s < 0 ? 0 : f.s;
    // a text that reads as no date or time ("18.00.00" is no date) may be another form's
    DATE check;
    if (f.date && !quilex::FieldsToOleDate(YearOf(f.y, f.yDigits), f.mo, f.d, 0, 0, 0, check)) return false;
    if (f.time && !quilex::FieldsToOleDate(2000, 1, 1, hour, f.mi, second, check)) return false;
    if (f.date) y = YearOf(f.y, f.yDigits), mo = f.mo, d = f.d;
    if (f.time) h = hour, mi = f.mi, s = second;
    hasDate = f.date;
    hasTime = f.time;
    return true;
  };
  ReadFields f;
  for (const Form& form : r.forms)
    if (Match(form, 0, t, 0, r, ReadFields{}, f) && accept(f)) return true;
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
// else a prefix of three letters or more of a month name: the locale's
// names, or English ones.  A name is taken before a prefix ("jui" is
// July in French, not June's "juin").
int MonthOfWord(const std::string& w, const Reading& r) {
  for (const Name& n : r.months)
    if (n.text == w || (n.text.size() == w.size() + 1 && n.text.back() == '.' && n.text.compare(0, w.size(), w) == 0))
      return n.value;
  if (w.size() < 3) return 0;
  for (const Name& n : r.fullMonths)
    if (n.text.compare(0, w.size(), w) == 0) return n.value;
  return 0;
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
  // names and marks compare folded, as the user's language folds them
  const std::string text = Trimmed(quilex::FoldText(lpszDate));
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
