#include <platform/testing/clibrary_dates.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

namespace quilex::testing {

CLibraryDates::CLibraryDates(const std::string& name) {
  // the language's dates over the character rules of C.UTF-8 (the languages
  // built for the tests hold their dates, numbers and money alone)
  locale_t base = newlocale(LC_ALL_MASK, "C.UTF-8", (locale_t)0);
  if (!base) return;
  locale_ = newlocale(LC_TIME_MASK, name.c_str(), base);
  if (!locale_) freelocale(base);
}

CLibraryDates::~CLibraryDates() {
  if (locale_) freelocale(locale_);
}

std::string CLibraryDates::Write(const char* form, const COleDateTime& date) const {
  if (!locale_ || date.GetStatus() != COleDateTime::valid) return std::string();
  struct tm t = {};
  t.tm_year = date.GetYear() - 1900;
  t.tm_mon = date.GetMonth() - 1;
  t.tm_mday = date.GetDay();
  t.tm_hour = date.GetHour();
  t.tm_min = date.GetMinute();
  t.tm_sec = date.GetSecond();
  t.tm_wday = date.GetDayOfWeek() - 1;
  t.tm_yday = date.GetDayOfYear() - 1;
  // a zone no date text holds, taken out again: its name a character of
  // its own, its offset from UTC a minute short of a day
  t.tm_zone = "\x7F";
  t.tm_gmtoff = -(23 * 3600 + 59 * 60);
  char buf[1024];
  std::string out(buf, strftime_l(buf, sizeof buf, form, &t, locale_));
  out.erase(std::remove(out.begin(), out.end(), '\x7F'), out.end());
  for (size_t at = out.find("-2359"); at != std::string::npos; at = out.find("-2359")) out.erase(at, 5);
  return out;
}

bool CLibraryDates::Read(const std::string& text, const char* form, Fields& out) const {
  if (!locale_) return false;
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_year = t.tm_mon = t.tm_mday = t.tm_hour = t.tm_min = t.tm_sec = INT_MIN;
  const char* end = strptime_l(text.c_str(), form, &t, locale_);
  if (!end || *end) return false;
  auto field = [](int v, int plus) { return v == INT_MIN ? -1 : v + plus; };
  out.y = field(t.tm_year, 1900);
  out.mo = field(t.tm_mon, 1);
  out.d = field(t.tm_mday, 0);
  out.h = field(t.tm_hour, 0);
  out.mi = field(t.tm_min, 0);
  out.s = field(t.tm_sec, 0);
  return true;
}

}  // namespace quilex::testing
