// Date and time values: the two implementations and the front ends.
#include <grid/gxdatetime.h>

#include <gtest/gtest.h>

namespace {

class DateTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installed implementation, the caches and the two hooks are shared by all tests, so each
    // test starts by resetting them. The fixed hooks make the results independent of the locale of
    // the machine.
    GXRemoveDateTimeImp();
    CGXNoOleDateTimeImp::ResetCaches();
    CGXNoOleDateTimeImp::s_pfnShortDateFormat = [] { return CString("dd.MM.yyyy"); };
    CGXNoOleDateTimeImp::s_pfnTimeSeparator = [] { return CString(":"); };
  }
  void TearDown() override { GXRemoveDateTimeImp(); }
  // Prints the raw struct tm fields, so years count from 1900 and months from 0: 24 May 1999 reads
  // "99-4-24". A refused text gives "fail".
  std::string Tm(const char* text, int order = GX_DMY) {
    struct tm t;
    if (!imp.ParseDateTime(t, text, order)) return "fail";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%d-%d %d:%d:%d", t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
  }
  CGXNoOleDateTimeImp imp;
};

}  // namespace

TEST_F(DateTime, FrontEndsWithAndWithoutImplementation) {
  // Start values that no implementation would return, so the check below can tell that four was
  // left alone.
  int four = 7;
  char sep = 'x';
  EXPECT_EQ(GetDateOrder(TRUE, &four, &sep), GX_ORDER_UNKNOWN);
  EXPECT_EQ(four, 7);
  EXPECT_EQ(GetTimeSeparator(TRUE), ':');
  EnableOleDateTime();
  EnableNoOleDateTime();  // the first one installed stays
  // Shows that the OLE implementation is the one in place: it reports no date order and a time
  // separator of 0, where the front end without an implementation gives ':'.
  EXPECT_EQ(GetDateOrder(TRUE, &four, &sep), GX_ORDER_UNKNOWN);
  EXPECT_EQ(GetTimeSeparator(TRUE), 0);
  // An installed implementation isn't replaced by a second one, so it has to be removed before the
  // other can take over.
  GXRemoveDateTimeImp();
  EnableNoOleDateTime();
  EXPECT_EQ(GetDateOrder(FALSE, &four, &sep), GX_DMY);
  EXPECT_EQ(four, 1);
  EXPECT_EQ(sep, '.');
}

TEST_F(DateTime, LocaleShortDateForms) {
  struct {
    const char* fmt;
    int order, four;
    char sep;
  } cases[] = {{"M/d/yy", GX_MDY, 0, '/'},
               {"yyyy-MM-dd", GX_YMD, 1, '-'},
               {"dd.MM.yyyy", GX_DMY, 1, '.'},
               {"", GX_MDY, 0, '/'},
               {"ddMMyyyy", GX_DMY, 1, 0}};
  for (auto& c : cases) {
    // A lambda can be turned into a plain function pointer only if it captures nothing, so the
    // format reaches the hook through a static variable.
    static const char* current;
    current = c.fmt;
    // Without the reset the order found for the previous format could be returned again.
    CGXNoOleDateTimeImp::ResetCaches();
    CGXNoOleDateTimeImp::s_pfnShortDateFormat = [] { return CString(current); };
    int four = -1;
    char sep = 'x';
    // An empty format falls back to month, day, year with '/' and a short year. A format without
    // any separator, "ddMMyyyy", still gives its order but a separator of 0.
    EXPECT_EQ(imp.GetDateOrder(TRUE, &four, &sep), c.order) << c.fmt;
    EXPECT_EQ(four, c.four) << c.fmt;
    EXPECT_EQ(sep, c.sep) << c.fmt;
  }
}

TEST_F(DateTime, NonOleParsing) {
  struct {
    const char* text;
    int order;
    const char* tm;
  } cases[] = {
      {"13:30", GX_DMY, "70-0-1 13:30:0"},
      {"12:15 AM", GX_DMY, "70-0-1 0:15:0"},
      {"12:15 PM", GX_DMY, "70-0-1 12:15:0"},
      {"1:05 P", GX_DMY, "70-0-1 13:5:0"},
      {"13:00 AM", GX_DMY, "fail"},
      {"24:00", GX_DMY, "70-0-1 24:0:0"},
      {"12:60", GX_DMY, "fail"},
      {"10:20:30", GX_DMY, "70-0-1 10:20:30"},
      {"240599", GX_DMY, "99-4-24 0:0:0"},
      {"31/04/2001", GX_DMY, "fail"},
      {"29/02/2000", GX_DMY, "100-1-29 0:0:0"},
      {"29/02/1900", GX_DMY, "fail"},
      {"12-May-01", GX_DMY, "fail"},
      {"05/12/2001", GX_MDY, "101-4-12 0:0:0"},
      {"2001-12-05 08:30", GX_YMD, "101-11-5 8:30:0"},
      {"12/05/2001 13", GX_DMY, "fail"},
      {"1/1/05", GX_DMY, "5-0-1 0:0:0"},
      {"1/1/00", GX_DMY, "100-0-1 0:0:0"},
      {"1/1/99999", GX_DMY, "fail"},
      {"99999999999999:1", GX_DMY, "fail"},
      {":", GX_DMY, "70-0-1 0:0:0"},
      {"1:", GX_DMY, "70-0-1 1:0:0"},
      {"PM", GX_DMY, "fail"},
      {"", GX_DMY, "0-0-0 0:0:0"},
      {"12/05/2001", 5, "fail"},
      {"12/05/2001", GX_ORDER_UNKNOWN, "101-4-12 0:0:0"},
  };
  // A time alone is set on 1 January 1970, while an empty text succeeds with all fields 0. Of the
  // short years, "05" stays 5 (1905) but "00" becomes 100 (2000). 24:00 is accepted, 12:60 is not,
  // and days are checked against the month and the leap year: 29 February passes in 2000 and fails
  // in 1900. The unknown order reads 12/05 as 12 May, day first like the fixture's format.
  for (auto& c : cases) EXPECT_EQ(Tm(c.text, c.order), c.tm) << c.text;
}

TEST_F(DateTime, TimeStampsParseAndFormat) {
  GX_TIMESTAMP ts;
  ASSERT_TRUE(imp.ParseTimeStamp(ts, "13:30", GX_DMY));
  // For a time alone the stamp carries the struct tm form of 1 January 1970: year 70, month 0, day
  // 1. Formatting it gives just the time, without that date.
  EXPECT_EQ(ts.year, 70);
  EXPECT_EQ(ts.month, 0);
  EXPECT_EQ(ts.day, 1);
  CString s;
  imp.FormatTimeStamp(s, ts);
  EXPECT_STREQ(s, "13:30:00");
  ASSERT_TRUE(imp.ParseTimeStamp(ts, "24.05.1999 08:05:09", GX_DMY));
  imp.FormatTimeStamp(s, ts);
  EXPECT_STREQ(s, "24.05.1999 08:05:09");
  EXPECT_FALSE(imp.ParseTimeStamp(ts, "31.04.2001", GX_DMY));
  ASSERT_TRUE(imp.ParseTimeStamp(ts, "", GX_DMY));
  EXPECT_EQ(ts.year, 0);
  EXPECT_EQ(ts.day, 0);
  // The new format is seen only if the cached one is dropped first.
  CGXNoOleDateTimeImp::ResetCaches();
  CGXNoOleDateTimeImp::s_pfnShortDateFormat = [] { return CString("M/d/yy"); };
  GX_TIMESTAMP d;
  d.year = 2024;
  d.month = 3;
  d.day = 7;
  // Month and day come out with two digits even though the format has a single M and d, and 2024
  // is cut to 24.
  imp.FormatTimeStamp(s, d);
  EXPECT_STREQ(s, "03/07/24");
}

TEST_F(DateTime, OleVariant) {
  CGXOleDateTimeImp ole;
  GX_TIMESTAMP ts;
  ASSERT_TRUE(ole.ParseTimeStamp(ts, "2001-12-05 08:30:15", GX_ORDER_UNKNOWN));
  // Stamps from the OLE implementation hold the full year and count months from 1; ParseDateTime
  // below gives the same date as 101 and 11.
  EXPECT_EQ(ts.year, 2001);
  EXPECT_EQ(ts.month, 12);
  EXPECT_EQ(ts.day, 5);
  EXPECT_EQ(ts.hour, 8);
  EXPECT_EQ(ts.second, 15);
  struct tm t;
  ASSERT_TRUE(ole.ParseDateTime(t, "2001-12-05", GX_DMY));
  EXPECT_EQ(t.tm_year, 101);
  EXPECT_EQ(t.tm_mon, 11);
  EXPECT_FALSE(ole.ParseTimeStamp(ts, "no date", GX_DMY));
  // ts still held month 12 from the first parse, so a failed parse has to clear it.
  EXPECT_EQ(ts.month, 0);
  CString s;
  GX_TIMESTAMP timeOnly;
  // Sets a time and no date. Formatting must still give a usable text and not report an invalid
  // date.
  timeOnly.hour = 13;
  timeOnly.minute = 30;
  ole.FormatTimeStamp(s, timeOnly);
  EXPECT_FALSE(s.IsEmpty());
  EXPECT_EQ(std::string(s.GetString()).find("Invalid"), std::string::npos);
}
