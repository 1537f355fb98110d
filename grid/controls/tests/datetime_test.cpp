// The date-time control: format pictures, the field rules (wrapping, month
// ends, range snapping, two-digit years), typing and the spin.
#include "english_session.h"

#include <grid/datetime_ctrl.h>
#include <platform/locale.h>
#include <platform/offscreen.h>
#include <platform/system.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

namespace {

// Reaches the control's key and character handling without a window.
class TestDateTime : public CGXBDateTimeCtrl {
 public:
  void Type(const char* s) {
    for (; *s; ++s) OnCharControl((UINT)(unsigned char)*s);
  }
  int Field(int id) const {
    for (int i = 0; i < GetGadgetCount(); ++i)
      if (GetGadget(i)->m_nFieldId == id) return i;
    return -1;
  }
  CString Value() const { return m_datetime.Format("%Y-%m-%d %H:%M:%S"); }
};

using DateTimeTest = EnglishSessionTest;

COleDateTime Refused() {
  COleDateTime d;
  d.SetStatus(COleDateTime::invalid);
  return d;
}

COleDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return COleDateTime(y, mo, d, h, mi, s); }

TEST_F(DateTimeTest, FormatPicturesBuildTheirFields) {
  struct Case {
    const char* format;
    const char* shown;
  } cases[] = {
      {"dddd, MMMM d, yyyy 'at' HH:mm", "Wednesday, January 3, 2024 at 08:05"},
      {"ddd dd.MM.yy", "Wed 03.01.24"},
      {"h:mm tt", "8:05 AM"},
      {"hh:mm:ss t", "08:05:09 A"},
      {"'unterminated", "unterminated"},
      {"yyyyy MMMMM ddddddd hhhh", "2024 January Wednesday 08"},
      {"g", ""},
      {"-- / --", "-- / --"},
      {"\"x\"y", "x24"},
  };
  for (const Case& c : cases) {
    TestDateTime t;
    t.SetDateTimeValue(At(2024, 1, 3, 8, 5, 9));
    t.SetCustomFormat(c.format);
    EXPECT_EQ(t.GetDisplayText(), c.shown) << c.format;
  }
  // a long picture of literals and fields
  TestDateTime t;
  t.SetDateTimeValue(At(2024, 1, 3));
  t.SetCustomFormat(CString('d', 300));
  EXPECT_EQ(t.GetDisplayText(), "Wednesday") << "a run of 300 letters is one field";
  // the locale's pictures
  t.SetFormatType(4);
  t.SetDateTimeValue(At(2024, 1, 3, 14, 5, 9));
  EXPECT_EQ(t.GetDisplayText(), "1/3/2024 2:05:09 PM");
  t.SetFormatType(7);
  EXPECT_EQ(t.GetGadgetCount(), 0) << "an unknown type gives an empty format";
}

// A language without AM/PM marks (German) still shows a 12-hour time with
// them, so morning and evening stay apart, and the field takes them back.
TEST_F(DateTimeTest, TwelveHourFieldsKeepMorningAndEveningApartInEveryLanguage) {
  quilex::LocaleScope german(quilex::GermanTestLocale());
  struct Case {
    const char* format;
    int hour;
    const char* shown;
  } cases[] = {
      {"h:mm tt", 8, "8:05 AM"},
      {"h:mm tt", 20, "8:05 PM"},
      {"hh:mm t", 0, "12:05 A"},
      {"hh:mm t", 12, "12:05 P"},
  };
  for (const Case& c : cases) {
    TestDateTime t;
    t.SetCustomFormat(c.format);
    t.SetDateTimeValue(At(2024, 1, 3, c.hour, 5));
    EXPECT_EQ(t.GetDisplayText(), c.shown) << c.format << " at " << c.hour;
  }
  TestDateTime t;
  t.SetCustomFormat("h:mm tt");
  t.SetDateTimeValue(At(2024, 1, 3, 8, 5));
  t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_AMPM, 1);
  EXPECT_EQ(t.Value(), "2024-01-03 20:05:00");
}

TEST_F(DateTimeTest, FieldRulesWrapStepAndKeepMonthEnds) {
  struct Case {
    const char* what;
    COleDateTime start;
    int field, code, value;
    COleDateTime expect;  // invalid status: refused
  } cases[] = {
      {"hour up past 23 by 2", At(2024, 5, 5, 23, 10), GXDT_HOUR24, GXDT_NOTIFY_UPBY, 2, At(2024, 5, 5, 0, 10)},
      {"hour steps at most 2", At(2024, 5, 5, 10), GXDT_HOUR24, GXDT_NOTIFY_UPBY, 5, At(2024, 5, 5, 12)},
      {"minute down below 0", At(2024, 5, 5, 10, 1), GXDT_MINUTE, GXDT_NOTIFY_DOWNBY, 2, At(2024, 5, 5, 10, 59)},
      {"second up past 59", At(2024, 5, 5, 10, 1, 59), GXDT_SECOND, GXDT_NOTIFY_UP, 1, At(2024, 5, 5, 10, 1, 0)},
      {"month up from 31 January", At(2024, 1, 31), GXDT_MONTH, GXDT_NOTIFY_UP, 1, At(2024, 2, 29)},
      {"month up in a common year", At(2023, 1, 31), GXDT_MONTHNAME, GXDT_NOTIFY_UPBY, 5, At(2023, 2, 28)},
      {"month down from January wraps", At(2023, 1, 15), GXDT_MONTH, GXDT_NOTIFY_DOWN, 1, At(2023, 12, 15)},
      {"day up from 30 April", At(2024, 4, 30), GXDT_DAY, GXDT_NOTIFY_UP, 1, At(2024, 4, 1)},
      {"day down from 1 April", At(2024, 4, 1), GXDT_DAY, GXDT_NOTIFY_DOWN, 1, At(2024, 4, 30)},
      {"day 31 set in February", At(2024, 2, 10), GXDT_DAY, GXDT_NOTIFY_SET, 31, At(2024, 2, 29)},
      {"day 0 refused", At(2024, 2, 10), GXDT_DAY, GXDT_NOTIFY_SET, 0, Refused()},
      {"End of the day field", At(2024, 6, 10), GXDT_DAY, GXDT_NOTIFY_END, 0, At(2024, 6, 30)},
      {"weekday name set forwards", At(2024, 1, 3), GXDT_DAYNAME, GXDT_NOTIFY_SET, 5, At(2024, 1, 5)},
      {"weekday Home goes back to Sunday", At(2024, 1, 3), GXDT_DAYNAME, GXDT_NOTIFY_HOME, 0, At(2023, 12, 31)},
      {"year up stops at 9999", At(9998, 3, 1), GXDT_YEAR4, GXDT_NOTIFY_UPBY, 5, At(9999, 3, 1)},
      {"year from 29 February", At(2024, 2, 29), GXDT_YEAR4, GXDT_NOTIFY_UP, 1, At(2025, 2, 28)},
      {"year 99 refused", At(2024, 2, 29), GXDT_YEAR4, GXDT_NOTIFY_SET, 99, Refused()},
      {"two-digit year 12", At(1980, 6, 1), GXDT_YEAR2, GXDT_NOTIFY_SET, 12, At(2012, 6, 1)},
      {"two-digit year 45", At(2024, 6, 1), GXDT_YEAR2, GXDT_NOTIFY_SET, 45, At(1945, 6, 1)},
      {"12 AM keeps 00:30", At(2024, 6, 1, 0, 30), GXDT_HOUR12, GXDT_NOTIFY_SET, 12, At(2024, 6, 1, 0, 30)},
      {"12 PM is noon", At(2024, 6, 1, 13, 30), GXDT_HOUR12, GXDT_NOTIFY_SET, 12, At(2024, 6, 1, 12, 30)},
      {"5 in the afternoon", At(2024, 6, 1, 13, 30), GXDT_HOUR12, GXDT_NOTIFY_SET, 5, At(2024, 6, 1, 17, 30)},
      {"13 on a 12-hour field", At(2024, 6, 1, 13, 30), GXDT_HOUR12, GXDT_NOTIFY_SET, 13, Refused()},
      {"PM chosen", At(2024, 6, 1, 9), GXDT_AMPM, GXDT_NOTIFY_SET, 1, At(2024, 6, 1, 21)},
      {"AM/PM step toggles", At(2024, 6, 1, 21), GXDT_AMPM, GXDT_NOTIFY_DOWN, 1, At(2024, 6, 1, 9)},
  };
  for (const Case& c : cases) {
    TestDateTime t;
    t.SetCustomFormat("dddd d MMMM M yy yyyy h H mm ss tt");
    ASSERT_TRUE(t.SetDateTimeValue(c.start));
    t.m_nStateFlags = 0;
    int r = t.OnGadgetNotify(c.code, c.field, c.value);
    if (c.expect.GetStatus() != COleDateTime::valid) {
      EXPECT_EQ(r, 0) << c.what;
      EXPECT_EQ(t.GetDateTimeValue(), c.start) << c.what;
      EXPECT_EQ(t.m_nStateFlags & 1, 0) << c.what;
    } else {
      EXPECT_EQ(r, 1) << c.what;
      EXPECT_EQ(t.Value(), c.expect.Format("%Y-%m-%d %H:%M:%S")) << c.what;
      EXPECT_EQ(t.m_nStateFlags & 1, 1) << c.what;
    }
  }
  // the fields follow the value
  TestDateTime t;
  t.SetCustomFormat("h:mm tt");
  t.SetDateTimeValue(At(2024, 6, 1, 0, 30));
  EXPECT_EQ(t.GetDisplayText(), "12:30 AM");
  t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_AMPM, 1);
  EXPECT_EQ(t.GetDisplayText(), "12:30 PM");
  // a value that cannot be split makes every field refuse
  t.m_datetime = COleDateTime(-700000.0);
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_UP, GXDT_MINUTE, 1), 0);
}

TEST_F(DateTimeTest, TwoDigitYearsTakeTheCenturyOfTheValueWithTheStyle) {
  TestDateTime t;
  t.SetCustomFormat("dd.MM.yy");
  t.BuildGadgets(GXDT_DTS_Y2KFIX);
  t.SetDateTimeValue(At(1980, 6, 1));
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_YEAR2, 12), 1);
  EXPECT_EQ(t.GetDateTimeValue().GetYear(), 1912);
  // a locale whose date text has no "1999" and no "99" cannot place the year
  quilex::LocaleTable odd = quilex::EnglishUSLocale();
  odd.items[LOCALE_SSHORTDATE] = "MM/dd";
  quilex::LocaleScope scope(odd);
  TestDateTime u;
  u.SetCustomFormat("dd.MM.yy");
  u.SetDateTimeValue(At(1980, 6, 1));
  EXPECT_EQ(u.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_YEAR2, 12), 0);
  EXPECT_EQ(u.GetDateTimeValue().GetYear(), 1980);
}

TEST_F(DateTimeTest, RangesRefuseOrSnapToTheBound) {
  TestDateTime t;
  t.SetCustomFormat("dd.MM.yyyy HH:mm:ss");
  t.SetDateTimeValue(At(2024, 6, 15, 12));
  EXPECT_FALSE(t.SetDateTimeRange(At(2024, 2, 1), At(2024, 1, 1), 3)) << "minimum after maximum";
  EXPECT_FALSE(t.SetDateTimeRange(COleDateTime(-700000.0), At(2024, 1, 1), 3));
  ASSERT_TRUE(t.SetDateTimeRange(At(2024, 1, 10, 8), At(2024, 12, 20, 18), 3));
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_MONTH, 12), 1);
  EXPECT_EQ(t.Value(), "2024-12-15 12:00:00");
  // a typed day beyond the bound is refused (only the hour and below snap)
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_DAY, 25), 0);
  // End on the day snaps day and time to the bound in the same month
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_END, GXDT_DAY, 0), 1);
  EXPECT_EQ(t.Value(), "2024-12-20 18:00:00");
  // another year cannot snap
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_UP, GXDT_YEAR4, 1), 0);
  // a value outside a new range takes its bound
  ASSERT_TRUE(t.SetDateTimeRange(At(2025, 3, 1, 9), At(2025, 4, 1), 3));
  EXPECT_EQ(t.Value(), "2025-03-01 09:00:00");
  // dates only: the time parts of the bounds do not count
  ASSERT_TRUE(t.SetDateTimeRange(At(2024, 1, 10, 15), At(2024, 1, 20, 9), 2));
  t.SetDateTimeValue(At(2024, 1, 10, 8));
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_DAY, 20), 1);
  EXPECT_EQ(t.Value(), "2024-01-20 08:00:00");
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_SET, GXDT_DAY, 21), 0);
  // times only: the date is kept when a time snaps
  ASSERT_TRUE(t.SetDateTimeRange(At(2000, 1, 1, 8), At(2000, 1, 1, 17, 30), 1));
  t.SetDateTimeValue(At(2024, 3, 3, 17, 10));
  EXPECT_EQ(t.OnGadgetNotify(GXDT_NOTIFY_END, GXDT_MINUTE, 0), 1);
  EXPECT_EQ(t.Value(), "2024-03-03 17:30:00");
  // an odd mode compares whole values and never crashes
  ASSERT_TRUE(t.SetDateTimeRange(At(2024, 1, 1), At(2024, 12, 31), 99));
  EXPECT_EQ(t.Value(), "2024-03-03 17:30:00");
}

TEST_F(DateTimeTest, TypedDigitsAdvanceThroughTheFields) {
  TestDateTime t;
  t.SetCustomFormat("dd.MM.yyyy HH:mm");
  t.SetDateTimeValue(At(2024, 1, 15, 10, 20));
  t.SetCurrentGadget(t.FirstField());
  t.Type("31122024");
  EXPECT_EQ(t.Value(), "2024-12-31 10:20:00");
  EXPECT_EQ(t.GetCurrentGadget(), t.Field(GXDT_HOUR24));
  // a leading zero waits for a significant digit; 0 then 7 sets 7
  t.SetCurrentGadget(t.Field(GXDT_MINUTE));
  t.Type("07");
  EXPECT_EQ(t.Value(), "2024-12-31 10:07:00");
  t.Type("00");
  auto* minute = static_cast<CGXBDTNumericGadget*>(t.GetGadget(t.Field(GXDT_MINUTE)));
  EXPECT_TRUE(minute->IsTyping());
  EXPECT_EQ(minute->GetText(), "00") << "the pending digits show padded";
  t.Type("5");
  EXPECT_EQ(t.Value(), "2024-12-31 10:05:00");
  // a refused number beeps and leaves the value
  t.SetCurrentGadget(t.FirstField());
  int beeps = t.m_nBeeps;
  t.Type("45");
  EXPECT_EQ(t.m_nBeeps, beeps + 1);
  EXPECT_EQ(t.Value(), "2024-12-31 10:05:00");
  EXPECT_EQ(t.GetCurrentGadget(), t.FirstField());
  // the literal after the field moves on and commits what was typed
  t.Type("5.");
  EXPECT_EQ(t.Value(), "2024-12-05 10:05:00");
  EXPECT_EQ(t.GetCurrentGadget(), t.Field(GXDT_MONTH));
  // a month change lowers the day to the month's end
  t.SetDateTimeValue(At(2024, 1, 31));
  t.Type("02");
  EXPECT_EQ(t.Value(), "2024-02-29 00:00:00");
  // a letter in a numeric field drops the digits
  t.SetCurrentGadget(t.FirstField());
  t.Type("1x");
  EXPECT_EQ(t.Value(), "2024-02-29 00:00:00");
  EXPECT_FALSE(static_cast<CGXBDTNumericGadget*>(t.GetGadget(t.FirstField()))->IsTyping());
  // without auto-advance the field stays
  t.SetAutoAdvance(FALSE);
  t.Type("12");
  EXPECT_EQ(t.Value(), "2024-02-12 00:00:00");
  EXPECT_EQ(t.GetCurrentGadget(), t.FirstField());
  // keys: Up steps, End goes to the maximum, Right moves on
  t.OnKeyDownControl(VK_UP);
  EXPECT_EQ(t.Value(), "2024-02-13 00:00:00");
  t.OnKeyDownControl(VK_END);
  EXPECT_EQ(t.Value(), "2024-02-29 00:00:00");
  t.OnKeyDownControl(VK_RIGHT);
  EXPECT_EQ(t.GetCurrentGadget(), t.Field(GXDT_MONTH));
}

TEST_F(DateTimeTest, NameFieldsSearchByTheirInitials) {
  quilex::VirtualClockScope clock;
  TestDateTime t;
  t.SetCustomFormat("MMM yyyy");
  t.SetDateTimeValue(At(2024, 3, 31));
  t.SetCurrentGadget(t.FirstField());
  std::vector<CString> seen;
  for (int i = 0; i < 4; ++i) {
    t.Type("j");
    seen.push_back(t.GetDisplayText());
  }
  EXPECT_EQ(seen, (std::vector<CString>{"Jun 2024", "Jul 2024", "Jan 2024", "Jun 2024"}));
  EXPECT_EQ(t.Value(), "2024-06-30 00:00:00");
  t.Type("u");  // "ju" from the current item
  EXPECT_EQ(t.GetDisplayText(), "Jun 2024");
  EXPECT_EQ(t.Value(), "2024-06-30 00:00:00");
  // after two seconds a new prefix begins
  quilex::AdvanceVirtualClock(2100);
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  t.Type("m");
  EXPECT_EQ(t.GetDisplayText(), "Mar 2024");
  int beeps = t.m_nBeeps;
  t.Type("q");
  EXPECT_EQ(t.m_nBeeps, beeps + 1);
  EXPECT_EQ(t.GetDisplayText(), "Mar 2024");
}

// A name field's initials fold as the user's language folds them: a small
// "ş" selects "Şubat", a small Cyrillic "с" selects "Сентябрь".
TEST_F(DateTimeTest, NameFieldsTakeInitialsOfEveryAlphabet) {
  quilex::LocaleTable russian = quilex::EnglishUSLocale();
  const char* const months[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  for (int i = 0; i < 12; ++i) russian.items[LOCALE_SMONTHNAME1 + i] = months[i];
  const struct {
    const quilex::LocaleTable* table;
    const char *typed, *shown;
  } cases[] = {
      {&quilex::TurkishTestLocale(), "\xC5\x9F", "Şubat 2024"},
      {&quilex::TurkishTestLocale(), "a\xC4\x9F", "Ağustos 2024"},
      {&russian, "\xD1\x81", "Сентябрь 2024"},
      {&russian, "\xD0\xB4", "Декабрь 2024"},
      {&quilex::GermanTestLocale(), "m\xC3\x84", "März 2024"},
  };
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    TestDateTime t;
    t.SetCustomFormat("MMMM yyyy");
    t.SetDateTimeValue(At(2024, 1, 15));
    t.SetCurrentGadget(t.FirstField());
    t.Type(c.typed);
    EXPECT_EQ(t.GetDisplayText(), c.shown) << c.typed;
  }
}

TEST_F(DateTimeTest, SpinRepeatsFasterWhileHeld) {
  EXPECT_EQ(CGXBDTSpinGadget::StepForRepeat(1), 1);
  EXPECT_EQ(CGXBDTSpinGadget::StepForRepeat(20), 1);
  EXPECT_EQ(CGXBDTSpinGadget::StepForRepeat(21), 2);
  EXPECT_EQ(CGXBDTSpinGadget::StepForRepeat(51), 5);
  quilex::VirtualClockScope clock;
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
  TestDateTime t;
  t.SetCustomFormat("HH:mm");
  ASSERT_TRUE(t.Create(0, WS_VISIBLE | GXDT_DTS_UPDOWN, CRect(10, 10, 210, 34), &frame, 5));
  t.SetDateTimeValue(At(2024, 1, 1, 0, 0));
  t.SetCurrentGadget(t.Field(GXDT_MINUTE));
  CRect spin = t.GetGadget(0)->m_rect;
  t.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(spin.CenterPoint().x, spin.top + 2));
  EXPECT_EQ(t.Value(), "2024-01-01 00:01:00");
  // held for 3 s: the first repeat after 500 ms, then every 100 ms
  MSG msg;
  for (int ms = 0; ms < 3000; ms += 50) {
    quilex::AdvanceVirtualClock(50);
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  }
  // 26 repeats: 20 by one minute, 6 by two
  EXPECT_EQ(t.Value(), "2024-01-01 00:33:00");
  // losing the capture ends the repeat
  frame.SetCapture();
  quilex::AdvanceVirtualClock(1000);
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  EXPECT_EQ(t.Value(), "2024-01-01 00:33:00");
  ::ReleaseCapture();
  t.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
