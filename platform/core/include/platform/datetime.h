// Times and dates.
//
// CTime / CTimeSpan: seconds since 1970 (UTC), shown in local time.
// COleDateTime / COleDateTimeSpan: days since 30 Dec 1899 as a double; the
// fraction is the time of day.  A date before the epoch keeps its time as a
// positive fraction (-1.25 is 29 Dec 1899, 06:00).  Valid years are 100 to
// 9999; components are split rounding to the nearest second.
//
// The user-default locale of this platform is fixed (month/day/year dates,
// 12-hour times with AM/PM) so that parsing and formatting never depend on
// the machine.
#pragma once

#include <platform/cstring.h>

#include <ctime>

class CArchive;

typedef double DATE;

namespace quilex {
// The current local time, for GetCurrentTime.  The system module installs
// its switchable clock here; unset, the real clock is read.
typedef void (*LocalTimeHook)(SYSTEMTIME* pTime, int64_t* pUnixSeconds);
void SetLocalTimeHook(LocalTimeHook hook);
void GetCoreLocalTime(SYSTEMTIME* pTime, int64_t* pUnixSeconds);
}  // namespace quilex

// ---- CTimeSpan / CTime ------------------------------------------------------------------

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(int64_t seconds) : m_timeSpan(seconds) {}  // NOLINT: as the platform does
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(((int64_t)lDays * 24 * 3600) + (int64_t)nHours * 3600 + (int64_t)nMins * 60 + nSecs) {}

  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  LONG GetHours() const { return (LONG)(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  LONG GetMinutes() const { return (LONG)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  LONG GetSeconds() const { return (LONG)(GetTotalSeconds() - GetTotalMinutes() * 60); }
  int64_t GetTimeSpan() const { return m_timeSpan; }
  // %D days, %H hours, %M minutes, %S seconds, %% percent
  CString Format(LPCTSTR pFormat) const;

  CTimeSpan operator+(CTimeSpan s) const { return m_timeSpan + s.m_timeSpan; }
  CTimeSpan operator-(CTimeSpan s) const { return m_timeSpan - s.m_timeSpan; }
  CTimeSpan& operator+=(CTimeSpan s) {
    m_timeSpan += s.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan s) {
    m_timeSpan -= s.m_timeSpan;
    return *this;
  }
  auto operator<=>(const CTimeSpan&) const = default;

 private:
  int64_t m_timeSpan = 0;
};

class CTime {
 public:
  CTime() = default;
  CTime(int64_t time) : m_time(time) {}  // NOLINT
  // Local time; nDST < 0 lets the library decide.  Out-of-range fields throw
  // CInvalidArgException.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);
  CTime(const FILETIME& ft, int nDST = -1);

  static CTime GetCurrentTime();
  static BOOL IsValidFILETIME(const FILETIME& ft);

  int64_t GetTime() const { return m_time; }
  int GetYear() const { return Local().tm_year + 1900; }
  int GetMonth() const { return Local().tm_mon + 1; }
  int GetDay() const { return Local().tm_mday; }
  int GetHour() const { return Local().tm_hour; }
  int GetMinute() const { return Local().tm_min; }
  int GetSecond() const { return Local().tm_sec; }
  int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
  struct tm* GetLocalTm(struct tm* ptm) const;
  struct tm* GetGmtTm(struct tm* ptm) const;
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;

  // strftime forms in the platform's fixed locale
  CString Format(LPCTSTR pFormat) const;
  CString FormatGmt(LPCTSTR pFormat) const;

  CTime operator+(CTimeSpan s) const { return m_time + s.GetTimeSpan(); }
  CTime operator-(CTimeSpan s) const { return m_time - s.GetTimeSpan(); }
  CTimeSpan operator-(CTime t) const { return m_time - t.m_time; }
  CTime& operator+=(CTimeSpan s) {
    m_time += s.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) {
    m_time -= s.GetTimeSpan();
    return *this;
  }
  auto operator<=>(const CTime&) const = default;

 private:
  struct tm Local() const;
  int64_t m_time = 0;
};

CArchive& operator<<(CArchive& ar, CTime t);
CArchive& operator>>(CArchive& ar, CTime& t);
CArchive& operator<<(CArchive& ar, CTimeSpan t);
CArchive& operator>>(CArchive& ar, CTimeSpan& t);

// ---- COleDateTime / COleDateTimeSpan ------------------------------------------------------------

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif
#ifndef LOCALE_NOUSEROVERRIDE
#define LOCALE_NOUSEROVERRIDE 0x80000000
#endif
#ifndef LOCALE_USER_DEFAULT
#define LOCALE_USER_DEFAULT ((LCID)0x0400)
#define LOCALE_SYSTEM_DEFAULT ((LCID)0x0800)
#define LANG_USER_DEFAULT ((LCID)0x0400)
#endif

class COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };
  COleDateTimeSpan() = default;
  COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc) {}  // NOLINT
  COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

  void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);
  void SetStatus(DateTimeSpanStatus s) { m_status = s; }
  DateTimeSpanStatus GetStatus() const { return m_status; }

  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24; }
  double GetTotalMinutes() const { return m_span * 24 * 60; }
  double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
  LONG GetDays() const;
  LONG GetHours() const;
  LONG GetMinutes() const;
  LONG GetSeconds() const;
  CString Format(LPCTSTR pFormat) const;  // %D %H %M %S as CTimeSpan
  operator double() const { return m_span; }

  COleDateTimeSpan operator+(const COleDateTimeSpan& s) const { return Combine(m_span + s.m_span, s); }
  COleDateTimeSpan operator-(const COleDateTimeSpan& s) const { return Combine(m_span - s.m_span, s); }
  COleDateTimeSpan operator-() const {
    COleDateTimeSpan r(-m_span);
    r.m_status = m_status;
    return r;
  }
  COleDateTimeSpan& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
  COleDateTimeSpan& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
  bool operator==(const COleDateTimeSpan& s) const { return m_status == s.m_status && m_span == s.m_span; }
  bool operator<(const COleDateTimeSpan& s) const { return m_span < s.m_span; }
  bool operator>(const COleDateTimeSpan& s) const { return m_span > s.m_span; }
  bool operator<=(const COleDateTimeSpan& s) const { return m_span <= s.m_span; }
  bool operator>=(const COleDateTimeSpan& s) const { return m_span >= s.m_span; }

  double m_span = 0;
  DateTimeSpanStatus m_status = valid;

 private:
  COleDateTimeSpan Combine(double v, const COleDateTimeSpan& other) const {
    COleDateTimeSpan r(v);
    r.m_status = (m_status == valid && other.m_status == valid) ? valid : invalid;
    return r;
  }
};

class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;                                 // 30 Dec 1899 00:00, valid
  COleDateTime(DATE dtSrc) : m_dt(dtSrc) { CheckRange(); }  // NOLINT
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
  }
  COleDateTime(const SYSTEMTIME& st);  // NOLINT
  COleDateTime(CTime t);               // NOLINT

  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus s) { m_status = s; }
  // 0 on success; 1 (and status invalid) when a field is out of range
  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;  // 1 = 1 January
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;
  operator DATE() const { return m_dt; }

  // Reads a date, a time or both in the platform locale (RULES.md).  On
  // failure the value is invalid and FALSE is returned.
  bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LOCALE_USER_DEFAULT);
  // The locale's short date and long time; the time is left out at
  // midnight, the date on day 0; VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY
  // choose one part.
  CString Format(DWORD dwFlags = 0, LCID lcid = LOCALE_USER_DEFAULT) const;
  // strftime forms; an invalid date gives "Invalid DateTime"
  CString Format(LPCTSTR lpszFormat) const;

  COleDateTime operator+(const COleDateTimeSpan& s) const;
  COleDateTime operator-(const COleDateTimeSpan& s) const;
  COleDateTime& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
  COleDateTime& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
  COleDateTimeSpan operator-(const COleDateTime& d) const;
  bool operator==(const COleDateTime& d) const { return m_status == d.m_status && m_dt == d.m_dt; }
  bool operator!=(const COleDateTime& d) const { return !(*this == d); }
  bool operator<(const COleDateTime& d) const;
  bool operator>(const COleDateTime& d) const { return d < *this; }
  bool operator<=(const COleDateTime& d) const { return !(d < *this); }
  bool operator>=(const COleDateTime& d) const { return !(*this < d); }

  DATE m_dt = 0;
  DateTimeStatus m_status = valid;

 private:
  void CheckRange();
};

CArchive& operator<<(CArchive& ar, const COleDateTime& d);
CArchive& operator>>(CArchive& ar, COleDateTime& d);
CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& s);
CArchive& operator>>(CArchive& ar, COleDateTimeSpan& s);

namespace quilex {
// Days from 30 Dec 1899 <-> the value's continuous form (negative dates
// count the time forwards).
double OleDateToLinear(DATE dt);
DATE LinearToOleDate(double linear);
// Splits a valid date into fields (seconds rounded); false when out of range.
bool OleDateToFields(DATE dt, int& y, int& mo, int& d, int& h, int& mi, int& s, int& wday, int& yday);
bool FieldsToOleDate(int y, int mo, int d, int h, int mi, int s, DATE& out);
}  // namespace quilex
