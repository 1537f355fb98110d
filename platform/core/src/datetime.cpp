#include <platform/archive.h>
#include <platform/crt.h>
#include <platform/datetime.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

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

constexpr int64_t kOleEpochDays = 25569;       // 1 Jan 1970 - 30 Dec 1899
constexpr double kMinOleDate = -657434.0;      // 1 Jan 100
constexpr double kMaxOleDate = 2958465.99999;  // 31 Dec 9999 23:59:59

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : dm[m - 1];
}

// strftime forms over broken-down fields, in the current locale's names and
// forms.  "%#" drops leading zeros (and makes %c/%x long forms).
struct Fields {
  int y, mo, d, h, mi, s, wday, yday;  // wday 0 = Sunday, yday 1-based
};

void Num(std::string& out, int v, int width, bool noZeros) {
  char b[32];
  if (noZeros) snprintf(b, sizeof b, "%d", v);
  else snprintf(b, sizeof b, "%0*d", width, v);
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
    ++p;
    bool alt = false;
    if (*p == '#') {
      alt = true;
      ++p;
    }
    int h12 = f.h % 12 == 0 ? 12 : f.h % 12;
    switch (*p) {
      case 'a': out += DayName(*t, f.wday, true); break;
      case 'A': out += DayName(*t, f.wday, false); break;
      case 'b':
      case 'h': out += MonthName(*t, f.mo, true); break;
      case 'B': out += MonthName(*t, f.mo, false); break;
      case 'c':
        if (alt) {
          out += Picture(LOCALE_SLONGDATE, f) + ", " + FormatFields("%H:%M:%S", f, depth + 1);
        } else {
          out += FormatFields(t->strftimeDateTime.c_str(), f, depth + 1);
        }
        break;
      case 'd': Num(out, f.d, 2, alt); break;
      case 'e': {
        char b[8];
        snprintf(b, sizeof b, "%2d", f.d);
        out += b;
        break;
      }
      case 'H': Num(out, f.h, 2, alt); break;
      case 'k': Num(out, f.h, 1, true); break;
      case 'I': Num(out, h12, 2, alt); break;
      case 'l': Num(out, h12, 1, true); break;
      case 'j': Num(out, f.yday, 3, alt); break;
      case 'm': Num(out, f.mo, 2, alt); break;
      case 'M': Num(out, f.mi, 2, alt); break;
      case 'p': out += quilex::TimeMarker(*t, f.h); break;
      case 'S': Num(out, f.s, 2, alt); break;
      case 'w': Num(out, f.wday, 1, true); break;
      case 'x': out += alt ? Picture(LOCALE_SLONGDATE, f) : FormatFields(t->strftimeDate.c_str(), f, depth + 1); break;
      case 'X': out += FormatFields(t->strftimeTime.c_str(), f, depth + 1); break;
      case 'D': out += FormatFields("%m/%d/%y", f, depth + 1); break;
      case 'F': out += FormatFields("%Y-%m-%d", f, depth + 1); break;
      case 'T': out += FormatFields("%H:%M:%S", f, depth + 1); break;
      case 'R': out += FormatFields("%H:%M", f, depth + 1); break;
      case 'r': out += FormatFields("%I:%M:%S %p", f, depth + 1); break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'y': Num(out, ((f.y % 100) + 100) % 100, 2, alt); break;
      case 'Y': Num(out, f.y, 1, true); break;
      case 'U':
      case 'W': {
        int wd = *p == 'U' ? f.wday : (f.wday + 6) % 7;
        Num(out, (f.yday - 1 + 7 - wd) / 7, 2, alt);
        break;
      }
      case 'z':
      case 'Z': break;  // no time zone names here
      case '%': out += '%'; break;
      case 0: return out;
      default: out += '%'; out += *p;
    }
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
  if (!(dt >= kMinOleDate && dt <= kMaxOleDate + 0.00001)) return false;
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

void COleDateTime::CheckRange() { m_status = (m_dt >= kMinOleDate && m_dt <= kMaxOleDate + 0.00001) ? valid : invalid; }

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

struct Token {
  enum Kind { Number, Word, Sep } kind;
  std::string text;
  long value = 0;  // numbers
  char sep = 0;
};

bool Tokenize(const char* s, std::vector<Token>& out) {
  for (const char* p = s; *p;) {
    unsigned char c = (unsigned char)*p;
    if (quilex::IsAsciiSpace(c)) {
      ++p;
      continue;
    }
    if (quilex::IsAsciiDigit(c)) {
      Token t{Token::Number, ""};
      while (quilex::IsAsciiDigit((unsigned char)*p)) t.text += *p++;
      if (t.text.size() > 4) return false;  // no field has more than 4 digits
      t.value = atol(t.text.c_str());
      out.push_back(t);
    } else if (quilex::IsAsciiAlpha(c) || c >= 0x80) {
      Token t{Token::Word, ""};
      while (quilex::IsAsciiAlpha((unsigned char)*p) || (unsigned char)*p >= 0x80) t.text += *p++;
      t.text = quilex::FoldText(t.text);  // words compare folded, as the user's language folds them
      if (*p == '.') ++p;                 // "Dec."
      out.push_back(t);
    } else if (strchr("/-.,:", (int)c)) {
      Token t{Token::Sep, ""};
      t.sep = *p++;
      out.push_back(t);
    } else {
      return false;
    }
  }
  return true;
}

std::string Lower(const std::string& name) { return quilex::FoldText(name); }

// A prefix of three letters or more of a month name: the locale's names, or English ones.
int MonthOfWord(const std::string& w) {
  if (w.size() < 3) return 0;
  auto cur = quilex::CurrentLocale();
  for (const quilex::LocaleTable* t : {cur.get(), &quilex::EnglishUSLocale()})
    for (int i = 0; i < 12; ++i) {
      std::string name = Lower(t->Get(LOCALE_SMONTHNAME1 + i));
      std::string abbrev = Lower(t->Get(LOCALE_SABBREVMONTHNAME1 + i));
      if (name.compare(0, w.size(), w) == 0 || abbrev == w) return i + 1;
    }
  return 0;
}

bool IsDayName(const std::string& w) {
  if (w.size() < 2) return false;
  auto cur = quilex::CurrentLocale();
  for (const quilex::LocaleTable* t : {cur.get(), &quilex::EnglishUSLocale()})
    for (int i = 0; i < 7; ++i) {
      std::string name = Lower(t->Get(LOCALE_SDAYNAME1 + i));
      std::string abbrev = Lower(t->Get(LOCALE_SABBREVDAYNAME1 + i));
      if ((w.size() >= 3 && name.compare(0, w.size(), w) == 0) || abbrev == w) return true;
    }
  return false;
}

// 0 for the morning mark, 1 for the afternoon one, -1 for another word.
int TimeMarkOf(const std::string& w) {
  if (w == "am" || w == "a") return 0;
  if (w == "pm" || w == "p") return 1;
  auto t = quilex::CurrentLocale();
  std::string am = Lower(t->Get(LOCALE_S1159)), pm = Lower(t->Get(LOCALE_S2359));
  if (!am.empty() && w == am) return 0;
  if (!pm.empty() && w == pm) return 1;
  return -1;
}

int FullYear(const Token& t) {
  if (t.text.size() <= 2) return t.value < 30 ? 2000 + (int)t.value : 1900 + (int)t.value;
  return (int)t.value;
}

}  // namespace

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID) {
  auto fail = [&] {
    m_dt = 0;
    m_status = invalid;
    return false;
  };
  std::vector<Token> toks;
  if (!lpszDate || !Tokenize(lpszDate, toks) || toks.empty()) return fail();

  // the time: a number followed by ':' starts it; AM/PM may follow
  int h = 0, mi = 0, s = 0;
  bool hasTime = false;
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
      if (toks[i].kind == Token::Number && toks[i + 1].kind == Token::Word && TimeMarkOf(toks[i + 1].text) >= 0) {
        timeStart = i;
        break;
      }
  }
  if (timeStart < toks.size()) {
    size_t i = timeStart;
    int parts[3] = {0, 0, 0};
    int n = 0;
    while (i < toks.size() && toks[i].kind == Token::Number && n < 3) {
      if (toks[i].text.size() > 2) return fail();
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
      int mark = TimeMarkOf(toks[i].text);
      if (mark >= 0) {
        if (h < 1 || h > 12) return fail();
        bool pm = mark == 1;
        h = (h % 12) + (pm ? 12 : 0);
        ++i;
      }
    }
    if (h > 23 || mi > 59 || s > 59) return fail();
    hasTime = true;
    timeEnd = i;
  }

  // the date: what is before (or after) the time
  std::vector<Token> date;
  for (size_t i = 0; i < toks.size(); ++i)
    if (i < timeStart || i >= timeEnd) date.push_back(toks[i]);
  // separators between date and time ("12/5/2001, 10:00") are allowed
  while (!date.empty() && date.back().kind == Token::Sep && date.back().sep == ',') date.pop_back();

  int y = 1899, mo = 12, d = 30;
  bool hasDate = false;
  // the order of day and month follows the locale's short date
  const bool dayFirst = quilex::CurrentLocale()->Get(LOCALE_IDATE) == "1";
  if (!date.empty()) {
    std::vector<Token> nums;
    int month = 0;
    char sepSeen = 0;
    for (const Token& t : date) {
      if (t.kind == Token::Number) {
        nums.push_back(t);
      } else if (t.kind == Token::Word) {
        int m = MonthOfWord(t.text);
        if (m && !month) {
          month = m;
        } else if (!IsDayName(t.text)) {
          return fail();
        }
      } else if (t.sep != ',') {
        if (sepSeen && sepSeen != t.sep) return fail();
        sepSeen = t.sep;
      }
    }
    SYSTEMTIME now;
    quilex::GetCoreLocalTime(&now, nullptr);
    if (month) {
      mo = month;
      if (nums.size() == 1) {
        if (nums[0].text.size() > 2 || nums[0].value > 31) {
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
        return fail();
      }
    } else if (nums.size() == 3) {
      if (nums[0].text.size() > 2) {  // year first
        y = FullYear(nums[0]);
        mo = (int)nums[1].value;
        d = (int)nums[2].value;
      } else if (dayFirst) {  // day.month.year
        d = (int)nums[0].value;
        mo = (int)nums[1].value;
        y = FullYear(nums[2]);
      } else {  // month/day/year
        mo = (int)nums[0].value;
        d = (int)nums[1].value;
        y = FullYear(nums[2]);
      }
    } else if (nums.size() == 2 && sepSeen && sepSeen != '.') {  // "3.5" is a number, not a date
      if (nums[1].text.size() > 2 || nums[1].value > 31) {       // month/year
        mo = (int)nums[0].value;
        y = FullYear(nums[1]);
        d = 1;
      } else if (dayFirst) {  // day/month of this year
        d = (int)nums[0].value;
        mo = (int)nums[1].value;
        y = now.wYear;
      } else {  // month/day of this year
        mo = (int)nums[0].value;
        d = (int)nums[1].value;
        y = now.wYear;
      }
    } else {
      return fail();
    }
    hasDate = true;
  }
  if (!hasDate && !hasTime) return fail();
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
