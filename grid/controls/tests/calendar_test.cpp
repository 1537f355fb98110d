// The month calendar: pages, moves of the selection and the page, the
// keyboard and the pop-up's report to its owner.
#include "english_session.h"
#include "fixture.h"

#include <grid/calendar.h>
#include <grid/datetime_ctrl.h>
#include <platform/locale.h>
#include <platform/testing/offscreen.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Dates are compared as text, so a failed check prints a readable date, and the time of day is
// left out. The year is not padded: the year 100 comes out as "100-03-01".
CString Day(const COleDateTime& d) { return d.Format("%Y-%m-%d"); }

using CalendarTest = EnglishSessionTest;

// A page is 42 boxes, six weeks of seven days, numbered 0 to 41. Box 0 is the first column's
// weekday on or before the 1st. October 2024 begins on a Tuesday, so with Sunday first box 0 is 29
// September and box 2 is the 1st.
TEST_F(CalendarTest, PagesStartOnTheFirstColumnsWeekday) {
  CGXBCalendar cal;
  ASSERT_TRUE(cal.GoToPage(COleDateTime(2024, 9, 17, 0, 0, 0), FALSE));
  EXPECT_EQ(Day(cal.GetBox(0).m_date), "2024-09-01") << "a month beginning on a Sunday";
  EXPECT_EQ(Day(cal.GetBox(41).m_date), "2024-10-12");
  EXPECT_TRUE(cal.GetBox(41).m_bOtherMonth);
  ASSERT_TRUE(cal.GoToPage(COleDateTime(2024, 10, 1, 0, 0, 0), FALSE));
  EXPECT_EQ(Day(cal.GetBox(0).m_date), "2024-09-29");
  EXPECT_TRUE(cal.GetBox(0).m_bOtherMonth);
  EXPECT_FALSE(cal.GetBox(2).m_bOtherMonth);
  EXPECT_EQ(cal.GetTitleText(), "October 2024");
  // pages outside February 100 .. November 9999 are refused
  EXPECT_FALSE(cal.GoToPage(COleDateTime(9999, 12, 5, 0, 0, 0), FALSE));
  // The 42 boxes run over into the neighbouring months, and COleDateTime covers only the years 100
  // to 9999. A page for December 9999 would need days of the year 10000.
  EXPECT_FALSE(cal.GoToPage(COleDateTime(100, 1, 5, 0, 0, 0), FALSE));
  // A refused move leaves the page that was there.
  EXPECT_EQ(cal.GetTitleText(), "October 2024");
}

// The day bar's first weekday is the weekday every page starts on.
TEST_F(CalendarTest, PagesStartOnTheDayBarsFirstWeekday) {
  CGXBCalendar cal;
  // Weekdays count from 1 for Sunday. 1 September 2024 is a Sunday, so with Monday first it falls
  // in the last column, box 6, and box 0 is six days earlier, 26 August.
  cal.GetDayBar().m_nFirstDay = 2;  // Monday
  ASSERT_TRUE(cal.GoToPage(COleDateTime(2024, 9, 17, 0, 0, 0), FALSE));
  EXPECT_EQ(Day(cal.GetBox(0).m_date), "2024-08-26");
  EXPECT_EQ(Day(cal.GetBox(6).m_date), "2024-09-01");
  cal.GetDayBar().m_nFirstDay = 1;
  // The month is the same as before, yet the call must lay the boxes out again for the changed
  // first weekday.
  ASSERT_TRUE(cal.GoToPage(COleDateTime(2024, 9, 17, 0, 0, 0), FALSE));
  EXPECT_EQ(Day(cal.GetBox(0).m_date), "2024-09-01");
}

TEST_F(CalendarTest, MonthAndYearMovesOfTheSelection) {
  CGXBCalendar cal;
  cal.GoToPage(COleDateTime(2024, 1, 31, 0, 0, 0), FALSE);
  cal.SelectDate(COleDateTime(2024, 1, 31, 0, 0, 0), TRUE);
  // With TRUE the selection itself moves, and a month move picks the first of the month rather
  // than the same day: 31 January goes to 1 February, and back to 1 January.
  cal.NextMonth(TRUE);
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2024-02-01");
  EXPECT_EQ(cal.GetTitleText(), "February 2024");
  cal.PrevMonth(TRUE);
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2024-01-01");
  cal.SelectDate(COleDateTime(2020, 2, 29, 0, 0, 0), TRUE);
  // A year move keeps month and day, except that 29 February becomes the 28th when the new year
  // has no leap day.
  cal.NextYear(TRUE);
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2021-02-28");
  // Seven days on from 28 February 2021 is 7 March, and the page follows the selection into the
  // new month.
  cal.NextWeek(TRUE);
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2021-03-07");
  EXPECT_EQ(cal.GetTitleText(), "March 2021");
  // years at the ends of the calendar are refused
  cal.SelectDate(COleDateTime(9999, 3, 1, 0, 0, 0), TRUE);
  cal.NextYear(TRUE);
  EXPECT_EQ(Day(cal.GetSelectedDate()), "9999-03-01");
  cal.GoToPage(COleDateTime(100, 3, 1, 0, 0, 0), FALSE);
  cal.SelectDate(COleDateTime(100, 3, 1, 0, 0, 0), TRUE);
  // A year earlier would be 99, below the range of COleDateTime, so the selection stays where it
  // is.
  cal.PrevYear(TRUE);
  EXPECT_EQ(Day(cal.GetSelectedDate()), "100-03-01");
  // a page move keeps the box: the selection follows what it shows
  cal.GoToPage(COleDateTime(2024, 5, 1, 0, 0, 0), FALSE);
  cal.SelectDate(COleDateTime(2024, 5, 15, 0, 0, 0), TRUE);
  // The May page starts on 28 April, which puts the 15th in box 17. The June page starts on 26
  // May, and its box 17 is 12 June.
  cal.NextMonth(FALSE);
  EXPECT_EQ(cal.GetTitleText(), "June 2024");
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2024-06-12");
  // marks are kept across pages
  cal.MarkDate(COleDateTime(2024, 6, 3, 0, 0, 0), TRUE);
  cal.NextMonth(FALSE);
  cal.PrevMonth(FALSE);
  bool marked = false;
  // With no marked box the result stays false; if several were marked, the last one would decide.
  for (int i = 0; i < 42; ++i)
    if (cal.GetBox(i).m_bMarked) marked = Day(cal.GetBox(i).m_date) == "2024-06-03";
  EXPECT_TRUE(marked);
}

TEST_F(CalendarTest, PopupPlacementStaysInTheWorkArea) {
  CRect work(0, 0, 800, 600);
  // There is room below: the pop-up's top is the owner's bottom, 120, and the left edges meet at
  // 100.
  EXPECT_EQ(CGXBPopupCalendar::PlacePopup(CRect(100, 100, 300, 120), CSize(200, 150), 1, work),
            CRect(100, 120, 300, 270));
  // Below, the pop-up would end at 520 + 150 = 670, past 600, so its bottom goes to the owner's
  // top: 500 - 150 = 350.
  EXPECT_EQ(CGXBPopupCalendar::PlacePopup(CRect(100, 500, 300, 520), CSize(200, 150), 1, work),
            CRect(100, 350, 300, 500))
      << "above when there is no room below";
  // From the left edge it would reach 700 + 200 = 900, past 800, so it is laid back from the
  // owner's right edge: 790 - 200 = 590.
  EXPECT_EQ(CGXBPopupCalendar::PlacePopup(CRect(700, 100, 790, 120), CSize(200, 150), 1, work),
            CRect(590, 120, 790, 270))
      << "right edges aligned";
}

// The pop-up opened from a date-time control (F4), driven by the keyboard.
class CalendarPopupTest : public GridTest {};

// A panel's parts, each as its style bits say for its state: the outer
// line, the bevel inside it (raised when unselected, sunken when
// selected), the mark frame round the content and the interior.
TEST_F(CalendarPopupTest, APanelDrawsTheFramePartsItsStyleAsksFor) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  CClientDC screen(&frame);
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  CBitmap bits;
  // The bitmap is made from the window's DC because a new memory DC holds a single monochrome
  // pixel, and a bitmap compatible with that would lose the colours.
  ASSERT_TRUE(bits.CreateCompatibleBitmap(&screen, 20, 20));
  CBitmap* old = dc.SelectObject(&bits);
  const COLORREF face = RGB(10, 20, 30), hi = ::GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF,
                 sh = ::GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF, red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  // The bevel is two pixels wide. With the outer line at pixel 0 it covers 1 and 2, and the red
  // mark frame takes pixel 2 from it. In the last row there is no outer line, so the bevel covers
  // 0 and 1 and pixel 2 is already the face.
  struct Case {
    int style;
    BOOL selected, marked;
    COLORREF at0, at1, at2;  // pixels (0,0), (1,1), (2,2); (10,10) is the interior
  } cases[] = {
      {0x10 | 0x4 | 0x40, FALSE, TRUE, black, hi, red},
      {0x10 | 0x4 | 0x40, FALSE, FALSE, black, hi, hi},
      {0x8 | 0x2 | 0x20, TRUE, FALSE, black, sh, sh},
      {0x10 | 0x4 | 0x40, TRUE, TRUE, face, face, face},  // only the unselected state's parts
      {0x4, FALSE, FALSE, hi, hi, face},
  };
  for (const Case& c : cases) {
    CGXBPanel panel;
    panel.m_rect.SetRect(0, 0, 20, 20);
    panel.m_nBevel = 2;
    panel.m_nStyle = c.style;
    panel.m_bSelected = c.selected;
    panel.m_bMarked = c.marked;
    panel.m_crFace = face;
    // Yellow is none of the expected colours, so a pixel the panel fails to paint, or one left
    // from the case before, cannot pass.
    dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 0));
    panel.Draw(&dc);
    EXPECT_EQ(dc.GetPixel(0, 0) & 0xFFFFFF, c.at0) << c.style << " " << c.selected << c.marked;
    EXPECT_EQ(dc.GetPixel(1, 1) & 0xFFFFFF, c.at1) << c.style << " " << c.selected << c.marked;
    EXPECT_EQ(dc.GetPixel(2, 2) & 0xFFFFFF, c.at2) << c.style << " " << c.selected << c.marked;
    EXPECT_EQ(dc.GetPixel(10, 10) & 0xFFFFFF, face) << c.style;
  }
  // The bitmap is destroyed before the DC, being declared after it, and must not be selected in it
  // at that moment.
  dc.SelectObject(old);
  frame.DestroyWindow();
}

// The title shows the paging buttons its options and its own flags allow:
// without year buttons the month buttons take the outer places.
TEST_F(CalendarPopupTest, TheTitleShowsTheButtonsItIsAllowed) {
  quilex::LocaleScope locale(quilex::EnglishUSLocale());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  for (BOOL years : {TRUE, FALSE}) {
    CGXBCalendar cal;
    cal.GetTitle().m_bShowYearButtons = years;
    ASSERT_TRUE(cal.Create(WS_VISIBLE, CRect(0, 0, 280, 280), &frame, 5));
    ASSERT_TRUE(cal.GoToPage(COleDateTime(2024, 6, 15, 0, 0, 0), TRUE));
    const CRect t = cal.GetTitle().m_rect;
    // A tenth of the width in from the left hits the outer button. From June 2024 it goes to June
    // 2023 when that is the year button, and to May 2024 when the month button has moved out.
    const LPARAM at = MAKELPARAM(t.left + t.Width() / 10, t.CenterPoint().y);  // the outer left place
    cal.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    cal.SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(cal.GetTitleText(), years ? "June 2023" : "May 2024");
    cal.DestroyWindow();
  }
  frame.DestroyWindow();
}

TEST_F(CalendarPopupTest, FontsGrowAndShrinkToFitTheirPanels) {
  quilex::LocaleScope locale(quilex::EnglishUSLocale());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP | WS_VISIBLE, 0, 0, 700, 700, nullptr, nullptr));
  LONG daysHeight[2] = {}, titleHeight[2] = {};
  const int sides[2] = {120, 600};
  for (int i = 0; i < 2; ++i) {
    CGXBCalendar cal;
    ASSERT_TRUE(cal.Create(WS_VISIBLE, CRect(0, 0, sides[i], sides[i]), &frame, 5));
    // A negative lfHeight is a character height and a positive one a cell height, so only the size
    // is compared.
    daysHeight[i] = std::labs(cal.GetDaysFont().lfHeight);
    titleHeight[i] = std::labs(cal.GetTitleFont().lfHeight);
    // the two digits of a day, with room round them, fit a box; the title
    // fits its strip
    CClientDC dc(&cal);
    CFont days, title;
    days.CreateFontIndirect(&cal.GetDaysFont());
    title.CreateFontIndirect(&cal.GetTitleFont());
    CFont* old = dc.SelectObject(&days);
    CSize digits = dc.GetTextExtent("88");
    dc.SelectObject(&title);
    CSize month = dc.GetTextExtent("Sep, 2000");
    dc.SelectObject(old);
    CRect box = cal.GetBox(0).m_rect;
    EXPECT_LE(digits.cx * 1.25, box.Width()) << sides[i];
    EXPECT_LE(digits.cy * 1.25, box.Height()) << sides[i];
    // The lower bound: in a box 80 pixels high the digits must be over 21 pixels high, while the
    // check above allows at most 64.
    EXPECT_GT(digits.cy * 1.25 * 1.5, box.Height() * 0.5) << sides[i] << ": not left small";
    // The title may take 17.5% of the side with a fifth to spare: at 120 pixels the strip is 21,
    // so the text is at most 17.5 high.
    EXPECT_LE(month.cy * 1.2, sides[i] * 0.175) << sides[i];
  }
  // The side grows fivefold; asking for more than threefold leaves room for rounding in the small
  // calendar.
  EXPECT_GT(daysHeight[1], 3 * daysHeight[0]) << "a bigger calendar, bigger days";
  EXPECT_GT(titleHeight[1], 3 * titleHeight[0]);
}

TEST_F(CalendarPopupTest, KeyboardPagingAndEnterSetTheControlsDate) {
  quilex::LocaleScope locale(quilex::EnglishUSLocale());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP | WS_VISIBLE, 20, 20, 320, 80, nullptr, nullptr));
  CGXBDateTimeCtrl dt;
  dt.SetCustomFormat("dd.MM.yyyy HH:mm");
  ASSERT_TRUE(dt.Create(0, WS_VISIBLE | GXDT_DTS_CALENDAR | GXDT_DTS_UPDOWN, CRect(10, 10, 230, 34), &frame, 7));
  dt.SetDateTimeValue(COleDateTime(2024, 12, 31, 9, 45, 0));
  dt.SetFocus();
  dt.SendMessage(WM_KEYDOWN, VK_F4, 0);
  ASSERT_NE(dt.m_pPopupCalendar, nullptr);
  // Good only while the pop-up is open. Once Enter has closed it, the checks go through the
  // control again.
  CGXBCalendar* cal = dt.m_pPopupCalendar;
  EXPECT_EQ(cal->GetTitleText(), "Dec 2024");
  EXPECT_EQ(Day(cal->GetSelectedDate()), "2024-12-31");
  CRect below;
  dt.GetWindowRect(below);
  CRect cr;
  cal->GetWindowRect(cr);
  EXPECT_EQ(cr.top, below.bottom) << "opened below the control";
  EXPECT_EQ(cr.left, below.left);
  EXPECT_TRUE(quilex::testing::WindowMatchesReference(cal->GetSafeHwnd(),
                                                      std::string(QUILEX_CELLS_REF_DIR) + "/calendar_popup.png"));
  // Ctrl is held over the Right key and let go before the plain arrows that follow, which would
  // otherwise count as Ctrl combinations.
  quilex::offscreen::Key(VK_CONTROL, true);
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Key(VK_CONTROL, false);
  quilex::offscreen::Pump();
  EXPECT_EQ(Day(cal->GetSelectedDate()), "2025-01-01");
  EXPECT_EQ(cal->GetTitleText(), "Jan 2025");
  quilex::offscreen::Press(VK_DOWN);
  quilex::offscreen::Pump();
  EXPECT_EQ(Day(cal->GetSelectedDate()), "2025-01-08");
  // Left goes from the 8th to the 7th, and Enter hands that day to the control, which replaces its
  // date but keeps 09:45.
  quilex::offscreen::Press(VK_LEFT);
  quilex::offscreen::Press(VK_RETURN);
  quilex::offscreen::Pump();
  EXPECT_EQ(dt.m_pPopupCalendar, nullptr) << "closed after the choice";
  EXPECT_EQ(dt.GetDateTimeValue().Format("%Y-%m-%d %H:%M"), "2025-01-07 09:45") << "time of day kept";
  EXPECT_EQ(dt.GetDisplayText(), "07.01.2025 09:45");
  // Esc closes without a choice
  dt.SendMessage(WM_KEYDOWN, VK_F4, 0);
  ASSERT_NE(dt.m_pPopupCalendar, nullptr);
  // Moves the selection off the 7th first, so that the check after Esc can tell a dropped choice
  // from an accepted one.
  quilex::offscreen::Press(VK_RIGHT);
  quilex::offscreen::Press(VK_ESCAPE);
  quilex::offscreen::Pump();
  EXPECT_EQ(dt.m_pPopupCalendar, nullptr);
  EXPECT_EQ(dt.GetDateTimeValue().Format("%Y-%m-%d"), "2025-01-07");
  dt.DestroyWindow();
  frame.DestroyWindow();
}

TEST_F(CalendarPopupTest, ADragEndsWhenAnotherWindowTakesTheCapture) {
  quilex::LocaleScope locale(quilex::EnglishUSLocale());
  CWnd frame;
  ASSERT_TRUE(
      frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_POPUP | WS_VISIBLE, 20, 20, 320, 240, nullptr, nullptr));
  CGXBCalendar cal;
  cal.SetOptions(cal.GetOptions() | GXCAL_DRAGSELECT);
  cal.SetPageDate(COleDateTime(2024, 5, 1, 0, 0, 0));
  cal.SelectDate(COleDateTime(2024, 5, 10, 0, 0, 0), TRUE);
  ASSERT_TRUE(cal.Create(WS_VISIBLE, CRect(0, 0, 300, 220), &frame, 9));
  // The boxes are read after Create, when they have their places in the window. The May page
  // starts on 28 April, so box 20 is the 18th and box 30 the 28th.
  CPoint a = cal.GetBox(20).m_rect.CenterPoint(), b = cal.GetBox(30).m_rect.CenterPoint();
  cal.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  EXPECT_EQ(::GetCapture(), cal.m_hWnd);
  cal.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  EXPECT_EQ(Day(cal.GetSelectedDate()), Day(cal.GetBox(30).m_date));
  // Windows sends WM_CAPTURECHANGED to the window that loses the capture; no button-up message
  // comes to end the drag.
  frame.SetCapture();  // the drag is over: the selection before it comes back
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2024-05-10");
  // The move still carries MK_LBUTTON, so the calendar must go by its own drag state and not by
  // the button flag.
  cal.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  EXPECT_EQ(Day(cal.GetSelectedDate()), "2024-05-10") << "no longer tracking";
  ::ReleaseCapture();
  cal.DestroyWindow();
  frame.DestroyWindow();
}

}  // namespace
