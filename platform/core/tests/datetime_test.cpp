#include <gtest/gtest.h>

#include <platform/core.h>
#include <platform/locale.h>
#include <platform/testing/clibrary_dates.h>
#include <platform/testing/languages.h>
#include <platform/testing/property.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
void FixedNow(SYSTEMTIME* st, int64_t* unix) {
  if (st) *st = SYSTEMTIME{2001, 6, 5, 15, 10, 30, 0, 0};  // Fri 15 Jun 2001 10:30
  if (unix) *unix = 992601000;
}

// Dates as an English (United States) desktop reads and writes them.
class DateTime : public ::testing::Test {
 protected:
  void SetUp() override { quilex::SetLocalTimeHook(FixedNow); }
  void TearDown() override { quilex::SetLocalTimeHook(nullptr); }
  quilex::LocaleScope m_english{quilex::EnglishUSLocale()};
};
}  // namespace

TEST_F(DateTime, OleDatesSplitAndBuildAroundTheEpoch) {
  struct Case {
    double dt;
    int y, mo, d, h, mi, s, dow;
  };
  const Case cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0, 7},  // a Saturday
      {1.5, 1899, 12, 31, 12, 0, 0, 1},
      {-1.25, 1899, 12, 29, 6, 0, 0, 6},  // negative dates keep a forward time
      {36526.0, 2000, 1, 1, 0, 0, 0, 7},
      {36585.0, 2000, 2, 29, 0, 0, 0, 3},       // leap day
      {37051.999996, 2001, 6, 10, 0, 0, 0, 1},  // rounds up to the next midnight
      {2958465.0, 9999, 12, 31, 0, 0, 0, 6},
      {-657434.0, 100, 1, 1, 0, 0, 0, 6},
      {-657434.5, 100, 1, 1, 12, 0, 0, 6},           // the first day's times
      {2958465.99999, 9999, 12, 31, 23, 59, 59, 6},  // the last second
  };
  for (const Case& c : cases) {
    COleDateTime t(c.dt);
    ASSERT_EQ(t.GetStatus(), COleDateTime::valid) << c.dt;
    EXPECT_EQ(t.GetYear(), c.y) << c.dt;
    EXPECT_EQ(t.GetMonth(), c.mo) << c.dt;
    EXPECT_EQ(t.GetDay(), c.d) << c.dt;
    EXPECT_EQ(t.GetHour(), c.h) << c.dt;
    EXPECT_EQ(t.GetMinute(), c.mi) << c.dt;
    EXPECT_EQ(t.GetSecond(), c.s) << c.dt;
    EXPECT_EQ(t.GetDayOfWeek(), c.dow) << c.dt;
    if (c.h == 0 && c.dt == (double)(long long)c.dt) {
      COleDateTime back(c.y, c.mo, c.d, c.h, c.mi, c.s);
      EXPECT_EQ(back.m_dt, c.dt);
    }
  }
  EXPECT_EQ(COleDateTime(1899, 12, 29, 6, 0, 0).m_dt, -1.25);
  EXPECT_EQ(COleDateTime(3e6).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(3e6).GetYear(), -1);
  EXPECT_EQ(COleDateTime(-657435.0).GetStatus(), COleDateTime::invalid);  // 31 Dec 99
  // values that round to a second of the year 10000 hold no date either
  for (double past : {2958465.999995, 2958466.0}) {
    EXPECT_EQ(COleDateTime(past).GetStatus(), COleDateTime::invalid) << past;
    EXPECT_EQ(COleDateTime(past).Format(), "Invalid DateTime") << past;
  }
  EXPECT_EQ(COleDateTime(100, 1, 1, 0, 0, 1).Format("%Y-%m-%d %H:%M:%S"), "100-01-01 00:00:01");
  // invalid fields give an invalid value and 1
  COleDateTime bad;
  EXPECT_EQ(bad.SetDateTime(1900, 2, 29, 0, 0, 0), 1);
  EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(bad.SetDateTime(2001, 4, 31, 0, 0, 0), 1);
  EXPECT_EQ(bad.SetDateTime(99, 1, 1, 0, 0, 0), 1);
  EXPECT_EQ(bad.SetDateTime(2001, 1, 1, 24, 0, 0), 1);
  EXPECT_EQ(bad.Format("%Y"), "Invalid DateTime");
}

TEST_F(DateTime, ArithmeticCrossesTheEpochContinuously) {
  COleDateTime a(1899, 12, 30, 3, 0, 0);
  COleDateTime b = a - COleDateTimeSpan(0, 6, 0, 0);  // 29 Dec 21:00
  EXPECT_EQ(b.GetDay(), 29);
  EXPECT_EQ(b.GetHour(), 21);
  EXPECT_DOUBLE_EQ((a - b).GetTotalHours(), 6.0);
  EXPECT_TRUE(b < a);
  COleDateTime c = COleDateTime(2001, 1, 31, 0, 0, 0) + COleDateTimeSpan(30, 1, 2, 3);
  EXPECT_EQ(c.Format("%Y-%m-%d %H:%M:%S"), "2001-03-02 01:02:03");
  COleDateTimeSpan s(1, 2, 3, 4);
  EXPECT_EQ(s.GetDays(), 1);
  EXPECT_EQ(s.GetHours(), 2);
  EXPECT_EQ(s.GetMinutes(), 3);
  EXPECT_EQ(s.GetSeconds(), 4);
  EXPECT_EQ(s.Format("%D:%H:%M:%S"), "1:02:03:04");
}

TEST_F(DateTime, ParseTable) {
  struct Case {
    const char* text;
    DWORD flags;
    const char* expected;  // "%Y-%m-%d %H:%M:%S", or nullptr for a failure
  };
  const Case cases[] = {
      {"12/05/2001", 0, "2001-12-05 00:00:00"},
      {"12/5/01", 0, "2001-12-05 00:00:00"},
      {"1/2/75", 0, "1975-01-02 00:00:00"},
      {"2001-12-05", 0, "2001-12-05 00:00:00"},
      {"5-Dec-2001", 0, "2001-12-05 00:00:00"},
      {"Dec 5, 2001", 0, "2001-12-05 00:00:00"},
      {"December 5 2001 1:30 PM", 0, "2001-12-05 13:30:00"},
      {"5-Dec", 0, "2001-12-05 00:00:00"},  // this year (the test clock says 2001)
      {"Dec-01", 0, "2001-12-01 00:00:00"},
      {"12/2001", 0, "2001-12-01 00:00:00"},
      {"13:45", 0, "1899-12-30 13:45:00"},
      {"1:05:09 am", 0, "1899-12-30 01:05:09"},
      {"12:00 AM", 0, "1899-12-30 00:00:00"},
      {"12/05/2001 13:45:10", 0, "2001-12-05 13:45:10"},
      {"12/05/2001 13:45:10", VAR_DATEVALUEONLY, "2001-12-05 00:00:00"},
      {"12/05/2001 13:45:10", VAR_TIMEVALUEONLY, "1899-12-30 13:45:10"},
      {"  Tuesday, 12/4/2001  ", 0, "2001-12-04 00:00:00"},
      {"", 0, nullptr},
      {"abc", 0, nullptr},
      {"12", 0, nullptr},
      {"12/05/2001 13", 0, nullptr},
      {"120501", 0, nullptr},
      {"2/29/1900", 0, nullptr},
      {"13/1/2001", 0, "2001-01-13 00:00:00"},  // the order that gives a date
      {"13/13/2001", 0, nullptr},
      {"05.04.2024", 0, "2024-04-05 00:00:00"},  // points: day first in every language
      {"25/04", 0, nullptr},                     // no year: the locale's order alone ("3/15", page 3 of 15, is no date)
      {"25/04/2001", 0, "2001-04-25 00:00:00"},
      {"Mar-24", 0, "2024-03-01 00:00:00"},  // a month and a year, as "%b-%y" writes them
      {"Mar 24", 0, "2001-03-24 00:00:00"},
      {"24-Mar", 0, "2001-03-24 00:00:00"},
      {"10 a", 0, "1899-12-30 10:00:00"},  // English writes "AM" and "PM": their initials are marks
      {"3 p", 0, "1899-12-30 15:00:00"},
      {"25:00", 0, nullptr},
      {"13:00 PM", 0, nullptr},
      {"99999999999/1/1", 0, nullptr},
      {"1/2-2001", 0, nullptr},
      {"#n/a", 0, nullptr},
      {"3.5", 0, nullptr},
  };
  for (const Case& c : cases) {
    COleDateTime t;
    bool ok = t.ParseDateTime(c.text, c.flags);
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(t.GetStatus(), COleDateTime::invalid) << c.text;
    } else {
      EXPECT_TRUE(ok) << c.text;
      EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), c.expected) << c.text;
    }
  }
}

TEST_F(DateTime, FormatTable) {
  COleDateTime both(2001, 12, 5, 13, 4, 9), dateOnly(2001, 12, 5, 0, 0, 0), timeOnly(1899, 12, 30, 9, 5, 0);
  struct Case {
    const COleDateTime* t;
    const char* fmt;  // nullptr: Format(flags)
    DWORD flags;
    const char* expected;
  };
  const Case cases[] = {
      {&both, nullptr, 0, "12/5/2001 1:04:09 PM"},
      {&dateOnly, nullptr, 0, "12/5/2001"},
      {&timeOnly, nullptr, 0, "9:05:00 AM"},
      {&both, nullptr, VAR_DATEVALUEONLY, "12/5/2001"},
      {&both, nullptr, VAR_TIMEVALUEONLY, "1:04:09 PM"},
      {&both, "%d-%b-%y", 0, "05-Dec-01"},
      {&both, "%d.%m.%Y", 0, "05.12.2001"},
      {&both, "%I:%M %p", 0, "01:04 PM"},
      {&both, "%H:%M", 0, "13:04"},
      {&both, "%x %X", 0, "12/05/01 13:04:09"},
      {&both, "%#x", 0, "Wednesday, December 5, 2001"},
      {&both, "%#d/%#m %j %a %%", 0, "5/12 339 Wed %"},
  };
  for (const Case& c : cases) {
    CString got = c.fmt ? c.t->Format(c.fmt) : c.t->Format(c.flags);
    EXPECT_EQ(got, c.expected) << (c.fmt ? c.fmt : "flags");
  }
  // a date parsed from its own format reads back the same
  COleDateTime again;
  ASSERT_TRUE(again.ParseDateTime(both.Format()));
  EXPECT_EQ(again, both);
}

// The fields of the C library's locale data: flags, and the E and O
// modifiers (a locale without eras and digits of its own writes the plain
// field; one that does not take the modifier is no field), in a form and
// inside a locale's "%x", "%X" and "%c".
TEST_F(DateTime, FieldsWithTheCLibrarysFlagsAndModifiers) {
  quilex::LocaleTable czech = quilex::EnglishUSLocale();
  czech.strftimeDate = "%-d.%-m.%Y";
  czech.strftimeTime = "%_H:%M:%S";
  czech.strftimeDateTime = "%a %-d. %B %Y, %X";
  quilex::LocaleScope scope(czech);
  const COleDateTime t(2001, 3, 5, 9, 4, 7);  // Monday
  const struct {
    const char* form;
    const char* want;
  } cases[] = {
      {"%-d.%-m.%Y %-H:%-M:%-S", "5.3.2001 9:4:7"},
      {"%_d|%_m|%_H|%_y", " 5| 3| 9| 1"},
      {"%0e|%0k|%0l|%0Y", "05|09|09|2001"},
      {"%e|%k|%l|%-e|%-k|%_l", " 5| 9| 9|5|9| 9"},
      {"%^a %^B %^p %P", "MON MARCH AM am"},
      {"%Oy/%Om/%Od %OH:%OM:%OS %OI %Op", "01/03/05 09:04:07 09 AM"},
      {"%d/%m/%Ey %EY %EC %OC%Oy", "05/03/01 2001 20 2001"},
      {"%-j %#d %#j %C", "64 5 64 20"},
      {"%x|%X|%c|%r", "5.3.2001| 9:04:07|Mon 5. March 2001,  9:04:07|09:04:07 AM"},
      {"%Ox|%OX|%Oc|%OY|%Ed|%Oa", "%Ox|%OX|%Oc|%OY|%Ed|%Oa"},
      {"%^x", "5.3.2001"},
      {"%Q|%-Q|%Eq|%", "%Q|%-Q|%Eq|"},  // no field: the form as it stands
  };
  for (const auto& c : cases) EXPECT_EQ(t.Format(c.form), c.want) << c.form;
}

TEST_F(DateTime, CTimeUsesLocalTimeAndTheClockHook) {
  setenv("TZ", "UTC", 1);
  tzset();
  CTime t(2001, 12, 5, 13, 4, 9);
  EXPECT_EQ(t.GetTime(), 1007557449);
  EXPECT_EQ(t.GetDayOfWeek(), 4);
  EXPECT_EQ(t.Format("%c"), "12/05/01 13:04:09");
  CTimeSpan span = CTime(2001, 12, 6, 15, 5, 10) - t;
  EXPECT_EQ(span.GetDays(), 1);
  EXPECT_EQ(span.GetHours(), 2);
  EXPECT_EQ(span.Format("%D %H:%M:%S"), "1 02:01:01");
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 992601000);
  EXPECT_EQ(COleDateTime::GetCurrentTime().Format("%Y-%m-%d %H:%M"), "2001-06-15 10:30");
}

namespace {

// Two-digit years read as the rule says: 00..29 are 2000..2029, 30..99 are
// 1930..1999.
int WindowYear(int year) { return year % 100 < 30 ? 2000 + year % 100 : 1900 + year % 100; }

}  // namespace

// In every language the C library has, the dates and times the language's
// own forms show read back as what they show: its date, its time, both
// (Format), its long date, the "%d-%b-%y" form and the 12- and 24-hour
// forms.  A form that shows two digits of the year reads them by the
// two-digit rule, one without seconds reads no seconds.
TEST(EveryLanguageDates, ALanguagesOwnDatesAndTimesReadBackAsTheyShow) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  ASSERT_GT(every.names().size(), 300u);
  quilex::testing::CheckProperty(8, [&] {
    const int y = *rc::gen::inRange(100, 10000);
    const int mo = *rc::gen::inRange(1, 13);
    const int d = *rc::gen::inRange(1, 29);
    const int h = *rc::gen::inRange(0, 24);
    const int mi = *rc::gen::inRange(0, 60);
    const int s = *rc::gen::inRange(0, 60);
    for (size_t k = 0; k < every.names().size(); ++k) {
      const std::string& name = every.names()[k];
      const quilex::LocaleTable& table = every.tables()[k];
      quilex::LocaleScope scope(table);
      const bool fullYear = table.Get(LOCALE_SSHORTDATE).find("yyyy") != std::string::npos;
      const bool seconds = table.Get(LOCALE_STIMEFORMAT).find('s') != std::string::npos;
      const int shownYear = fullYear ? y : WindowYear(y);
      const COleDateTime both(y, mo, d, h, mi, s), date(y, mo, d, 0, 0, 0), time(1899, 12, 30, h, mi, s);
      struct Form {
        CString text;
        COleDateTime want;
      } forms[] = {
          {date.Format(VAR_DATEVALUEONLY), COleDateTime(shownYear, mo, d, 0, 0, 0)},
          {time.Format(VAR_TIMEVALUEONLY), COleDateTime(1899, 12, 30, h, mi, seconds ? s : 0)},
          {both.Format(), COleDateTime(shownYear, mo, d, h, mi, seconds ? s : 0)},
          {date.Format("%#x"), date},
          {date.Format("%d-%b-%y"), COleDateTime(WindowYear(y), mo, d, 0, 0, 0)},
          {time.Format("%I:%M:%S %p"), time},
          {time.Format("%I:%M %p"), COleDateTime(1899, 12, 30, h, mi, 0)},
          {time.Format("%H:%M"), COleDateTime(1899, 12, 30, h, mi, 0)},
      };
      for (const Form& f : forms) {
        COleDateTime back;
        const std::string text = "\"" + f.text.str() + "\"";
        if (!back.ParseDateTime(f.text)) RC_FAIL(name + ": " + text + " does not read");
        if (back != f.want)
          RC_FAIL(name + ": " + text + " reads as " + back.Format("%Y-%m-%d %H:%M:%S").str() + ", not " +
                  f.want.Format("%Y-%m-%d %H:%M:%S").str());
      }
    }
  });
}

// What users type in their language's own forms: fewer digits, no seconds,
// the marks and units; a Finnish "1.5" is no time.
TEST(EveryLanguageDates, WhatUsersTypeInTheirLanguagesOwnForms) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  const struct {
    const char* language;
    const char* text;
    const char* want;  // "%Y-%m-%d %H:%M:%S", or nullptr: no date or time
  } cases[] = {
      {"fi_FI.UTF-8", "18.00", "1899-12-30 18:00:00"},
      {"fi_FI.UTF-8", "15.3.2020 18.05", "2020-03-15 18:05:00"},
      {"fi_FI.UTF-8", "15.3.20", "2020-03-15 00:00:00"},
      {"fi_FI.UTF-8", "1.5", nullptr},
      {"nb_NO.UTF-8", "kl. 18.00", "1899-12-30 18:00:00"},
      {"nb_NO.UTF-8", "15. mars 2020 kl. 18.00", "2020-03-15 18:00:00"},
      {"ja_JP.UTF-8", "2020年3月15日", "2020-03-15 00:00:00"},
      {"ja_JP.UTF-8", "18時30分", "1899-12-30 18:30:00"},
      {"zh_CN.UTF-8", "18时30分", "1899-12-30 18:30:00"},
      {"ko_KR.UTF-8", "2020년 3월 15일", "2020-03-15 00:00:00"},
      {"fa_IR.UTF-8", "20/03/15", "2020-03-15 00:00:00"},
      {"ca_ES.UTF-8", "6:00 p. m.", "1899-12-30 18:00:00"},
      {"ca_ES.UTF-8", "6:00 a. m.", "1899-12-30 06:00:00"},
      {"ca_ES.UTF-8", "6 p", "1899-12-30 18:00:00"},
      // a date with the year last on a desktop whose dates start with the
      // year reads day first, and in the order that gives a date
      {"de_AT.UTF-8", "05.04.2024", "2024-04-05 00:00:00"},
      {"de_AT.UTF-8", "25.04.2024", "2024-04-25 00:00:00"},
      {"de_AT.UTF-8", "05.04.24", "2024-04-05 00:00:00"},
      {"de_AT.UTF-8", "2024-04-05", "2024-04-05 00:00:00"},
      {"de_AT.UTF-8", "24-04-05", "2024-04-05 00:00:00"},
      {"de_AT.UTF-8", "3/15/2024", "2024-03-15 00:00:00"},
      {"de_AT.UTF-8", "5 a", nullptr},
      {"de_DE.UTF-8", "3 p", nullptr},
      {"sv_SE.UTF-8", "05/04/2024", "2024-04-05 00:00:00"},
      {"hu_HU.UTF-8", "2024. 04. 05.", "2024-04-05 00:00:00"},
      {"lt_LT.UTF-8", "05.04.2024", "2024-04-05 00:00:00"},
      {"ja_JP.UTF-8", "05.04.2024", "2024-04-05 00:00:00"},
      {"ja_JP.UTF-8", "10 a", nullptr},
      {"ko_KR.UTF-8", "25.04.24", "2024-04-25 00:00:00"},
      {"en_US.UTF-8", "05.04.2024", "2024-04-05 00:00:00"},
      {"en_US.UTF-8", "25/04/2024", "2024-04-25 00:00:00"},
      {"en_US.UTF-8", "5 p", "1899-12-30 17:00:00"},
      {"cs_CZ.UTF-8", "5.4.2024", "2024-04-05 00:00:00"},
      {"ce_RU.UTF-8", "2024.25.04", "2024-04-25 00:00:00"},
      // the year of the desktop's era: the Buddhist year 2567 is 2024
      {"th_TH.UTF-8", "15/03/2567", "2024-03-15 00:00:00"},
      {"th_TH.UTF-8", "1/1/2543", "2000-01-01 00:00:00"},
      {"th_TH.UTF-8", "15 มีนาคม 2567", "2024-03-15 00:00:00"},
      {"th_TH.UTF-8", "15/03/24", "2024-03-15 00:00:00"},  // as the short date shows it
      {"lo_LA.UTF-8", "15/03/2567", "2024-03-15 00:00:00"},
      {"ja_JP.UTF-8", "平成31年04月30日", "2019-04-30 00:00:00"},
      {"ja_JP.UTF-8", "令和元年05月01日", "2019-05-01 00:00:00"},
      {"ja_JP.UTF-8", "昭和64年01月07日 09時04分07秒", "1989-01-07 09:04:07"},
      {"ja_JP.UTF-8", "平成32年01月01日", nullptr},  // no such year of the era
      // the language's own digits
      {"fa_IR.UTF-8", "۲۴/۰۳/۱۵", "2024-03-15 00:00:00"},
      {"fa_IR.UTF-8", "۰۹:۰۴:۰۷", "1899-12-30 09:04:07"},
      {"my_MM.UTF-8", "၂၀၂၄ မတ် ၁၅ သောကြာ", "2024-03-15 00:00:00"},
      {"or_IN.UTF-8", "୧୫-୩-୨୪", "2024-03-15 00:00:00"},
      {"lzh_TW.UTF-8", "廿廿四年三月十五日", "2024-03-15 00:00:00"},
      {"lzh_TW.UTF-8", "九時四分七秒", "1899-12-30 09:04:07"},
      {"ja_JP.UTF-8", "２０２４年３月１５日", "2024-03-15 00:00:00"},  // fullwidth, as an input method types them
      // a month's name standing alone reads as that month, never another
      {"cs_CZ.UTF-8", "červen 2024", "2024-06-01 00:00:00"},
      {"cs_CZ.UTF-8", "1. červen 2024", "2024-06-01 00:00:00"},
      {"cs_CZ.UTF-8", "června 2024", "2024-06-01 00:00:00"},
      {"cs_CZ.UTF-8", "červenec 2024", "2024-07-01 00:00:00"},
      {"cs_CZ.UTF-8", "červ 2024", nullptr},  // June's or July's
      {"pl_PL.UTF-8", "marzec 2024", "2024-03-01 00:00:00"},
      {"uk_UA.UTF-8", "березень 2024", "2024-03-01 00:00:00"},
      {"ru_RU.UTF-8", "Май 2024", "2024-05-01 00:00:00"},
      {"el_GR.UTF-8", "Μάρτιος 2024", "2024-03-01 00:00:00"},
  };
  for (const auto& c : cases) {
    size_t k = 0;
    while (k < every.names().size() && every.names()[k] != c.language) ++k;
    ASSERT_LT(k, every.names().size()) << c.language;
    quilex::LocaleScope scope(every.tables()[k]);
    COleDateTime t;
    const bool read = t.ParseDateTime(c.text);
    EXPECT_EQ(read, c.want != nullptr) << c.language << ": " << c.text;
    if (read && c.want) {
      EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), c.want) << c.language << ": " << c.text;
    }
  }
}

// A number with a unit ("10 m", "5 s", "3h", "10 a", "3 p") is no time in
// any language: an hour takes the language's whole AM/PM mark (or the
// English "am", "pm"), never the first letter of a mark ("m" of Albanian
// "MD"); "a" and "p" alone only where the language's own marks start with
// them ("AM"/"PM", "a. m."/"p. m.").
TEST(EveryLanguageDates, ANumberWithAUnitIsNoTime) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  const char* const units[] = {"m", "s", "h", "g", "n", "v", "f", "e", "b", "c", "k", "t", "u", "nm", "µ", "a", "p"};
  for (size_t k = 0; k < every.names().size(); ++k) {
    const quilex::LocaleTable& table = every.tables()[k];
    quilex::LocaleScope scope(table);
    const std::string am = quilex::FoldText(table.Get(LOCALE_S1159)), pm = quilex::FoldText(table.Get(LOCALE_S2359));
    const bool writesAP = am.rfind('a', 0) == 0 && pm.rfind('p', 0) == 0;
    for (const char* unit : units) {
      // a language whose own mark is the unit ("m" and "f" in Scottish Gaelic) reads it as its mark
      bool mark = (unit == std::string("a") || unit == std::string("p")) && writesAP;
      for (int hour : {0, 12})
        mark = mark || quilex::FoldText(quilex::TimeMarker(table, hour)) == quilex::FoldText(unit);
      if (mark) continue;
      for (const std::string& text : {std::string("10 ") + unit, std::string("3") + unit}) {
        COleDateTime t;
        EXPECT_FALSE(t.ParseDateTime(text.c_str()))
            << every.names()[k] << ": \"" << text << "\" reads as " << t.Format("%H:%M:%S").str();
      }
    }
  }
}

namespace {

// The forms dates are shown in: the chart's automatic labels and the grid's
// date and time format codes (with the locale's own forms of Format()).
const char* const kChartDateForms[] = {"%S", "%M:%S", "%H:%M:%S", "%x", "%x %H:%M", "%x %H:%M:%S"};
const char* const kGridDateForms[] = {"%d-%b-%y", "%d-%b",    "%b-%y",       "%d.%m.%Y",
                                      "%Y-%m-%d", "%I:%M %p", "%I:%M:%S %p", "%H:%M"};

// A date of the years 100 to 9999 with a time of day, of a day every month
// has.
COleDateTime GeneratedDate() {
  const int y = *rc::gen::inRange(100, 10000), mo = *rc::gen::inRange(1, 13), d = *rc::gen::inRange(1, 29);
  return COleDateTime(y, mo, d, *rc::gen::inRange(0, 24), *rc::gen::inRange(0, 60), *rc::gen::inRange(0, 60));
}

}  // namespace

// In every language the C library has, the forms of its locale data ("%x",
// "%X", "%c") and every form the chart and the grid show dates in fill
// every field, and the chart's forms tell two dates a label step apart
// from each other.
TEST(EveryLanguageDates, EveryFormFillsItsFieldsAndStepsReadApart) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  const struct {
    const char* form;
    double step;  // days
  } steps[] = {
      {"%S", 1 / 86400.0},
      {"%M:%S", 1 / 86400.0},
      {"%H:%M:%S", 1 / 86400.0},
      {"%x %H:%M:%S", 1 / 86400.0},
      {"%x %H:%M", 60 / 86400.0},
      {"%X", 60 / 86400.0},
      {"%c", 60 / 86400.0},
      {"%x", 1},
      {"%x", 7},
      {"%x", 30},
      {"%x", 365},
      {"%x", 3650},
  };
  quilex::testing::CheckProperty(8, [&] {
    const COleDateTime date = GeneratedDate();
    for (size_t k = 0; k < every.names().size(); ++k) {
      const std::string& name = every.names()[k];
      quilex::LocaleScope scope(every.tables()[k]);
      std::vector<const char*> forms = {"%x", "%X", "%c", "%#x", "%#c"};
      forms.insert(forms.end(), std::begin(kChartDateForms), std::end(kChartDateForms));
      forms.insert(forms.end(), std::begin(kGridDateForms), std::end(kGridDateForms));
      for (const char* form : forms) {
        const std::string text = date.Format(form).str();
        if (text.find('%') != std::string::npos) RC_FAIL(name + ": " + form + " writes \"" + text + "\"");
      }
      for (const auto& s : steps) {
        const COleDateTime next = date + COleDateTimeSpan(s.step);
        if (next.GetStatus() != COleDateTime::valid) continue;
        if (date.Format(s.form) == next.Format(s.form))
          RC_FAIL(name + ": " + s.form + " writes " + date.Format("%Y-%m-%d %H:%M:%S").str() + " and " +
                  next.Format("%Y-%m-%d %H:%M:%S").str() + " alike, \"" + date.Format(s.form).str() + "\"");
      }
    }
  });
}

// The date a text with a year of two digits reads as: the year of the
// same two last digits from 1930 to 2029.
COleDateTime InTwoDigitWindow(const COleDateTime& t) {
  return COleDateTime(WindowYear(t.GetYear()), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

// A form shows the century of a date: the same date 400 years away (where
// the days of the week repeat) shows another text.
template <class Show>
bool ShowsCentury(const Show& show, const COleDateTime& t) {
  const COleDateTime away(t.GetYear() + (t.GetYear() < 9000 ? 400 : -400), t.GetMonth(), t.GetDay(), t.GetHour(),
                          t.GetMinute(), t.GetSecond());
  return show(away) != show(t);
}

// A form shows the year of a date: the same day of another year that falls
// on the same day of the week shows another text.
template <class Show>
bool ShowsYear(const Show& show, const COleDateTime& t) {
  for (int step = 1; step < 60; ++step)
    for (int y : {t.GetYear() + step, t.GetYear() - step}) {
      const COleDateTime other(y, t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
      if (y % 100 != t.GetYear() % 100 && other.GetStatus() == COleDateTime::valid &&
          other.GetDayOfWeek() == t.GetDayOfWeek())
        return show(other) != show(t);
    }
  return true;
}

// A date read back from the text a form shows of t is t at the precision
// the text shows: the same text, where it shows the century; the text of
// the date in the two-digit window, where it shows two digits of the year;
// the same text in t's year, where it shows no year (that reads as this
// year's day).
template <class Show>
bool ReadsAsShown(const Show& show, const COleDateTime& t, const COleDateTime& back) {
  if (!ShowsYear(show, t)) {
    const COleDateTime then(t.GetYear(), back.GetMonth(), back.GetDay(), back.GetHour(), back.GetMinute(),
                            back.GetSecond());
    return show(back.GetYear() == 1899 && back.GetMonth() == 12 && back.GetDay() == 30 ? back : then) == show(t);
  }
  return show(back) == (ShowsCentury(show, t) ? show(t) : show(InTwoDigitWindow(t)));
}

// In every language, a date or time shown in the language's own forms
// (Format(), "%x", "%X", "%c"), the grid's date and time formats and the
// chart's labels, typed back, reads as what it shows: the date read shows
// the same text again.
TEST(EveryLanguageDates, ShownDatesTypedBackReadAsShown) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  quilex::testing::CheckProperty(8, [&] {
    const COleDateTime date = GeneratedDate();
    const COleDateTime day(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
    const COleDateTime time(1899, 12, 30, date.GetHour(), date.GetMinute(), date.GetSecond());
    for (size_t k = 0; k < every.names().size(); ++k) {
      const std::string& name = every.names()[k];
      quilex::LocaleScope scope(every.tables()[k]);
      // (a form and the value it shows; nullptr: Format() of the value)
      std::vector<std::pair<const char*, const COleDateTime*>> shown = {
          {nullptr, &date}, {nullptr, &day}, {nullptr, &time},    {"%x", &date},          {"%X", &date},
          {"%c", &date},    {"%#x", &date},  {"%x %H:%M", &date}, {"%x %H:%M:%S", &date}, {"%H:%M:%S", &date}};
      for (const char* form : kGridDateForms) shown.emplace_back(form, &date);
      for (const auto& [form, value] : shown) {
        // what the form shows of a value (Format() leaves out a time it
        // shows as midnight: its date and its time are compared)
        auto show = [&, form = form](const COleDateTime& t) {
          return form ? t.Format(form) : t.Format(VAR_DATEVALUEONLY) + " " + t.Format(VAR_TIMEVALUEONLY);
        };
        const CString text = form ? value->Format(form) : value->Format();
        COleDateTime back;
        const std::string what = name + ": \"" + text.str() + "\" (" + (form ? form : "Format()") + ")";
        if (!back.ParseDateTime(text)) RC_FAIL(what + " does not read");
        if (!ReadsAsShown(show, *value, back))
          RC_FAIL(what + " reads as " + back.Format("%Y-%m-%d %H:%M:%S").str() + ", shown \"" + show(back).str() +
                  "\"");
      }
    }
  });
}

namespace {

// A form and the forms the C library writes inside it ("%x", "%c", the
// era's): whether any of them writes a 12-hour time's mark.
bool WritesAMark(const std::string& form, const quilex::LocaleTable& t, int depth = 0) {
  if (depth > 4) return false;
  for (size_t i = 0; i + 1 < form.size(); ++i) {
    if (form[i] != '%') continue;
    size_t j = i + 1;
    while (j < form.size() && std::strchr("-_0^#EO", form[j])) ++j;
    if (j >= form.size()) break;
    const bool era = form.find('E', i + 1) < j;
    const char c = form[j];
    if (c == 'p' || c == 'P') return true;
    const std::string* inner = nullptr;
    if (c == 'x') inner = era && !t.strftimeEraDate.empty() ? &t.strftimeEraDate : &t.strftimeDate;
    if (c == 'X') inner = era && !t.strftimeEraTime.empty() ? &t.strftimeEraTime : &t.strftimeTime;
    if (c == 'c') inner = era && !t.strftimeEraDateTime.empty() ? &t.strftimeEraDateTime : &t.strftimeDateTime;
    if (c == 'r') inner = &t.strftimeTimeAmPm;
    if (inner && WritesAMark(*inner, t, depth + 1)) return true;
    i = j;
  }
  return false;
}

// The C library's dates of every language, in the order of its names.
std::vector<std::unique_ptr<quilex::testing::CLibraryDates>> CLibrariesOf(const quilex::testing::EveryLanguage& every) {
  std::vector<std::unique_ptr<quilex::testing::CLibraryDates>> out;
  for (const std::string& name : every.names()) out.push_back(std::make_unique<quilex::testing::CLibraryDates>(name));
  return out;
}

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// In every language the C library has, the date writer writes every field
// as the C library's strftime does: the locale's forms ("%x", "%X", "%c",
// "%r"), the era's forms and fields ("%Ex", "%EC", "%Ey", "%EY"), the
// language's own digits and the month names standing alone (the O
// modifier), the blank padding of "%e", "%k", "%l", and a modifier a
// conversion does not take as it stands ("%Ox").  What the platform does
// otherwise on purpose is left out: a 12-hour mark where the language has
// none (it writes "AM" and "PM"), the time zone (it writes none; the C
// library's blank before it is left off too).
TEST(EveryLanguageDates, TheWriterWritesAsTheCLibraryDoes) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  const char* const forms[] = {"%x",  "%X",  "%c",  "%r",  "%Ex",    "%EX",          "%Ec",
                               "%EC", "%Ey", "%EY", "%Od", "%Oe",    "%OH",          "%OI",
                               "%Om", "%OM", "%OS", "%Oy", "%OC%Oy", "%OB",          "%Ob",
                               "%Oh", "%Oj", "%e",  "%k",  "%l",     "%-k|%_l|%-Ey", "%a %A %b %B",
                               "%Ox", "%OX", "%Oc", "%OY", "%Ed",    "%OD",          "%D %F %T %R %u %w"};
  const auto libraries = CLibrariesOf(every);
  quilex::testing::CheckProperty(8, [&] {
    const COleDateTime date = GeneratedDate();
    for (size_t k = 0; k < every.names().size(); ++k) {
      const quilex::LocaleTable& table = every.tables()[k];
      RC_ASSERT(libraries[k]->ok());
      quilex::LocaleScope scope(table);
      const bool ownMarks = quilex::TimeMarker(table, 0) == table.Get(LOCALE_S1159) &&
                            quilex::TimeMarker(table, 12) == table.Get(LOCALE_S2359);
      for (const char* form : forms) {
        if (!ownMarks && WritesAMark(form, table)) continue;
        const std::string ours = WithoutTrailingBlanks(date.Format(form).str());
        const std::string theirs = WithoutTrailingBlanks(libraries[k]->Write(form, date));
        if (ours != theirs)
          RC_FAIL(every.names()[k] + ": " + form + " of " + date.Format("%Y-%m-%d %H:%M:%S").str() + " writes \"" +
                  ours + "\", the C library \"" + theirs + "\"");
      }
    }
  });
}

// In every language the C library has, what the date writer writes in the
// locale's forms, the era's, the language's own digits and the month
// names standing alone reads back as the date written, at the precision
// the text shows (a year of two digits in the two-digit window); and what
// the C library itself writes in them reads as the date its strptime reads
// (where that reads it: a text it cannot read back is read as the date it
// shows, or not at all, never as another date).
TEST(EveryLanguageDates, WhatTheWriterAndTheCLibraryWriteReadsBack) {
  quilex::testing::EveryLanguage every;
  if (!every.ok()) GTEST_SKIP() << "localedef or the C library's locale sources are missing";
  const char* const forms[] = {"%x", "%X", "%c", "%Ex", "%Ox", "%OB %Y", "%Ob %Y", "%Ec", "%EX"};
  const auto libraries = CLibrariesOf(every);
  quilex::testing::CheckProperty(8, [&] {
    const COleDateTime date = GeneratedDate();
    for (size_t k = 0; k < every.names().size(); ++k) {
      const std::string& name = every.names()[k];
      quilex::LocaleScope scope(every.tables()[k]);
      const quilex::testing::CLibraryDates& library = *libraries[k];
      for (const char* form : forms) {
        auto ours = [&](const COleDateTime& t) { return t.Format(form); };
        auto theirs = [&](const COleDateTime& t) { return CString(library.Write(form, t).c_str()); };
        const std::string what = name + ", " + form + " of " + date.Format("%Y-%m-%d %H:%M:%S").str();
        // the writer's text
        const CString text = ours(date);
        COleDateTime back;
        const bool read = back.ParseDateTime(text);
        if (std::string(form) == "%Ox") {  // no form: the text is no date
          if (read) RC_FAIL(what + ": \"" + text.str() + "\" reads as a date");
          continue;
        }
        if (!read) RC_FAIL(what + ": \"" + text.str() + "\" does not read");
        if (!ReadsAsShown(ours, date, back))
          RC_FAIL(what + ": \"" + text.str() + "\" reads as " + back.Format("%Y-%m-%d %H:%M:%S").str());
        // the C library's text
        const CString their = theirs(date);
        quilex::testing::CLibraryDates::Fields fields;
        const bool libraryReads = library.Read(their.str(), form, fields);
        COleDateTime mine;
        const bool readsMine = mine.ParseDateTime(their);
        if (libraryReads && !readsMine) RC_FAIL(what + ": the C library's \"" + their.str() + "\" does not read");
        if (readsMine && !ReadsAsShown(theirs, date, mine))
          RC_FAIL(what + ": the C library's \"" + their.str() + "\" reads as " +
                  mine.Format("%Y-%m-%d %H:%M:%S").str());
        if (!libraryReads) continue;
        // the fields strptime reads (where they show the text it read: St
        // Sotho's June is "Jan", which it reads as January), the year of
        // two digits by its last two
        const bool century = ShowsCentury(theirs, date);
        if (!ShowsYear(theirs, date)) fields.y = -1;
        auto or_ = [](int field, int otherwise) { return field < 0 ? otherwise : field; };
        const COleDateTime libraryDate(or_(fields.y, date.GetYear()), or_(fields.mo, date.GetMonth()),
                                       or_(fields.d, date.GetDay()), or_(fields.h, date.GetHour()),
                                       or_(fields.mi, date.GetMinute()), or_(fields.s, date.GetSecond()));
        if (libraryDate.GetStatus() != COleDateTime::valid || theirs(libraryDate) != their) continue;
        const int y = century ? mine.GetYear() : mine.GetYear() % 100, ly = century ? fields.y : fields.y % 100;
        // a 12-hour time without its mark (the language has none) tells no
        // morning from afternoon
        const COleDateTime halfDay = date + COleDateTimeSpan(0, date.GetHour() < 12 ? 12 : -12, 0, 0);
        if (theirs(halfDay) == their)
          fields.h = fields.h < 0 ? -1 : (fields.h % 12 == mine.GetHour() % 12 ? mine.GetHour() : fields.h);
        const struct {
          int lib, mine;
        } agree[] = {{fields.y < 0 ? -1 : ly, y}, {fields.mo, mine.GetMonth()},  {fields.d, mine.GetDay()},
                     {fields.h, mine.GetHour()},  {fields.mi, mine.GetMinute()}, {fields.s, mine.GetSecond()}};
        for (const auto& a : agree)
          if (a.lib >= 0 && a.lib != a.mine)
            RC_FAIL(what + ": the C library reads \"" + their.str() + "\" as " + std::to_string(fields.y) + "-" +
                    std::to_string(fields.mo) + "-" + std::to_string(fields.d) + " " + std::to_string(fields.h) + ":" +
                    std::to_string(fields.mi) + ":" + std::to_string(fields.s) + ", the platform as " +
                    mine.Format("%Y-%m-%d %H:%M:%S").str());
      }
    }
  });
}
