// The month calendar and its pop-up variant.
#include <grid/calendar.h>
#include <grid/datetime_ctrl.h>
#include <platform/locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CGXBCalendar, CWnd)
IMPLEMENT_DYNAMIC(CGXBPopupCalendar, CGXBCalendar)

namespace {

constexpr UINT kBeepWarning = 0x30;  // the warning sound

// Gives an empty string when the locale has no answer, so callers can use the result without a
// check.
CString LocaleItem(LCTYPE type) {
  char buf[128] = {0};
  if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, (int)sizeof buf)) return CString();
  return CString(buf);
}

// Day names by weekday 1 = Sunday .. 7 = Saturday.
CString DayName(int wday, bool full) {
  // The name constants run consecutively, so an offset is enough: Sunday 1 gives 6, Wednesday 4
  // gives 2.
  int idx = wday == 1 ? 6 : wday - 2;  // the locale's first name is Monday
  return LocaleItem((full ? LOCALE_SDAYNAME1 : LOCALE_SABBREVDAYNAME1) + (LCTYPE)idx);
}

// Whole day number, used for comparing dates and stepping through them. An OLE date before 30
// December 1899 counts its time away from zero: -1.25 is 06:00 on day -1, where a plain floor
// would give -2. Hence the conversion first.
double Day(const COleDateTime& d) { return std::floor(quilex::OleDateToLinear(d.m_dt)); }
bool SameDay(const COleDateTime& a, const COleDateTime& b) { return Day(a) == Day(b); }
// Half a day is added so the result sits at noon, far from either day boundary, where a small
// rounding error can't change the date.
COleDateTime FromDay(double day) { return COleDateTime(quilex::LinearToOleDate(day + 0.5)); }

// Fractions of the window's height that bound the six week rows. The quarter above them belongs to
// the title and the day bar.
const double kRowEdges[7] = {0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0};
const double kColEdges[8] = {0, 0.143, 0.286, 0.429, 0.572, 0.715, 0.858, 1.0};

}  // namespace

// ---- panels -------------------------------------------------------------------------------------

CRect CGXBPanel::ContentRect() const {
  // One pixel beyond the bevel is reserved for the outer line whether or not it shows, so the
  // content doesn't shift when the line is switched.
  CRect r = m_rect;
  r.DeflateRect(m_nBevel + 1, m_nBevel + 1);
  return r;
}

// The order matters: the fill would cover everything drawn before it, and the mark has to lie over
// the bevel.
void CGXBPanel::Draw(CDC* pDC) {
  FillInterior(pDC);
  DrawLine(pDC);
  DrawBevel(pDC);
  DrawMarkFrame(pDC);
}

void CGXBPanel::FillInterior(CDC* pDC) { pDC->FillSolidRect(m_rect, m_crFace); }

void CGXBPanel::DrawLine(CDC* pDC) {
  if (!ShowsLine()) return;
  CBrush b(m_crLine);
  pDC->FrameRect(m_rect, &b);
}

// the bevel's rings inside the outer line (when it shows)
void CGXBPanel::DrawBevel(CDC* pDC) {
  if (!ShowsBevel()) return;
  CRect r = m_rect;
  if (ShowsLine()) r.DeflateRect(1, 1);
  // Swapping light and shadow for a selected panel makes it look pressed in.
  COLORREF tl = ::GetSysColor(m_bSelected ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  COLORREF br = ::GetSysColor(m_bSelected ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  for (int i = 0; i < m_nBevel; ++i) {
    pDC->Draw3dRect(r, tl, br);
    r.DeflateRect(1, 1);
  }
}

// the mark's rings round the content, over the inner bevel
void CGXBPanel::DrawMarkFrame(CDC* pDC) {
  if (!ShowsMark()) return;
  CRect m = ContentRect();
  // One pixel outwards puts the first ring on the innermost bevel ring. With a bevel of 3 the
  // content starts 4 pixels in, so the mark's two rings lie at 3 and 4.
  m.InflateRect(1, 1);
  CBrush b(m_crMark);
  for (int i = 0; i < std::max(1, m_nBevel - 1); ++i) {
    pDC->FrameRect(m, &b);
    m.DeflateRect(1, 1);
  }
}

// ---- calendar -----------------------------------------------------------------------------------

CGXBCalendar::CGXBCalendar() : m_boxes(42) {
  m_dtPage = COleDateTime(1970, 1, 1, 12, 0, 0);
  m_dtFocus = m_dtPage;
  m_title.m_nStyle = m_nPanelStyle | 0x80;
  LoadSysColors();
  InitFontTemplates();
}

// The window is destroyed here, while this class's members and WindowProc still exist for the
// messages that destruction sends.
CGXBCalendar::~CGXBCalendar() {
  if (GetSafeHwnd()) DestroyWindow();
}

COleDateTime CGXBCalendar::Noon(const COleDateTime& d) { return FromDay(Day(d)); }

void CGXBCalendar::LoadSysColors() {
  m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_crGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  m_crBtnFace = ::GetSysColor(COLOR_BTNFACE);
}

void CGXBCalendar::OnInvalidDate() { ::MessageBeep(kBeepWarning); }

// Accepts February 100 to November 9999. A page also shows days of the months before and after,
// and OLE dates cover the years 100 to 9999, so the outermost months would need days that can't be
// represented.
BOOL CGXBCalendar::IsValidPage(int y, int m, int) {
  return (y > 100 || (y == 100 && m > 1)) && (y < 9999 || (y == 9999 && m < 12));
}

CString CGXBCalendar::GetTitleText() const {
  int m = m_dtPage.GetMonth();
  // An invalid date reports a negative month, which would give a wrong name constant below.
  if (m < 1) return CString();
  bool full = (m_nPanelStyle & 0x10000000) != 0;
  CString s;
  // The temporary string lives until the whole Format call is done, so its pointer stays good for
  // that long.
  s.Format("%s %d", (const char*)LocaleItem((full ? LOCALE_SMONTHNAME1 : LOCALE_SABBREVMONTHNAME1) + (LCTYPE)(m - 1)),
           m_dtPage.GetYear());
  return s;
}

// Recomputes all 42 boxes from m_dtPage, the options, the marks and the selection. It draws
// nothing and needs no window, so it can run before creation; callers repaint.
void CGXBCalendar::BuildPage() {
  m_dtFocus = m_dtPage;
  int y = m_dtPage.GetYear(), mo = m_dtPage.GetMonth();
  COleDateTime first(y, mo, 1, 12, 0, 0);
  double day = Day(first);
  int wd = first.GetDayOfWeek();
  // Steps back to the start of the week. If the month starts on a Wednesday (4) and weeks on
  // Monday (2), the first box lies 2 days earlier; a Sunday (1) gives (1 - 2 + 7) % 7 = 6.
  day -= (wd - m_dayBar.m_nFirstDay + 7) % 7;
  int selected = -1;
  for (int i = 0; i < 42; ++i) {
    CGXBDayBox& b = m_boxes[(size_t)i];
    b.m_date = FromDay(day + i);
    b.m_bOtherMonth = b.m_date.GetMonth() != mo;
    b.m_nStyle = b.m_bOtherMonth ? m_nOtherMonthStyle : m_nPanelStyle;
    b.m_nOptions = m_nOptions & (GXCAL_BOXSELECT | GXCAL_BOXMARK);
    // Boxes of neighbouring months lose both options, or keep all but the mark option when such
    // days may be selected.
    if (b.m_bOtherMonth) b.m_nOptions &= (m_nOptions & GXCAL_SELECTOTHERMONTH) ? ~GXCAL_BOXMARK : 0;
    b.m_nBevel = m_nBevel;
    // The binary search depends on m_markedDates being sorted by whole day number, an order that
    // MarkDate maintains.
    b.m_bMarked = std::binary_search(m_markedDates.begin(), m_markedDates.end(), Day(b.m_date));
    // m_pSelected serves as the flag for having a selection. m_dtSelected keeps its last date
    // after a deselect, so it must not be read alone.
    b.m_bSelected = m_pSelected && SameDay(b.m_date, m_dtSelected);
    if (b.m_bSelected) {
      selected = i;
      m_dtFocus = m_dtSelected;
    }
  }
  // If the selected date isn't on this page the old index stays. MoveMonthOrYear relies on that to
  // select the same cell on the new page.
  if (selected >= 0) m_nSelectedBox = selected;
}

BOOL CGXBCalendar::GoToPage(const COleDateTime& date, BOOL bRedraw) {
  // The fixed page option takes effect once the window is created, so the starting page can still
  // be set before that.
  if ((m_bCreated && (m_nOptions & GXCAL_FIXEDPAGE)) || date.GetStatus() != COleDateTime::valid ||
      !IsValidPage(date.GetYear(), date.GetMonth(), date.GetDay())) {
    ::MessageBeep(kBeepWarning);
    return FALSE;
  }
  // The day is kept as well as the month, because MovePageBy counts from it.
  m_dtPage = Noon(date);
  BuildPage();
  if (bRedraw && GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  return TRUE;
}

void CGXBCalendar::Notify(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Changes made during setup, or without a live window to tell, go unreported. The hiding below
  // is skipped then too.
  if (!m_bCreated || !m_pNotifyWnd || !m_pNotifyWnd->GetSafeHwnd()) return;
  // Posted rather than sent, so the receiver runs after the current key or mouse handling has
  // finished. The window is then hidden, not destroyed, and can be shown again.
  m_pNotifyWnd->PostMessage(msg, wParam, lParam);
  if (msg == GXCAL_CHOSEN || msg == GXCAL_CLOSED) ShowWindow(SW_HIDE);
}

void CGXBCalendar::RepaintBox(int i) {
  if (GetSafeHwnd() && i >= 0) InvalidateRect(m_boxes[(size_t)i].m_rect, FALSE);
}

// The central place for changing the selection; keys, mouse and moves all end here. At most one
// box stays selected, as each box other than the date's own is cleared. A date that isn't on the
// page is remembered without a notification, and BuildPage shows it when its page comes up.
void CGXBCalendar::SelectDate(const COleDateTime& date, BOOL bSelect) {
  if (date.GetStatus() != COleDateTime::valid) return;
  COleDateTime d = Noon(date);
  if (bSelect) {
    m_dtSelected = d;
    m_dtFocus = d;
    // Points at the object's own member, so nothing is allocated or freed; null means no
    // selection.
    m_pSelected = &m_dtSelected;
  } else {
    m_pSelected = nullptr;
  }
  bool report = false;
  for (int i = 0; i < 42; ++i) {
    CGXBDayBox& b = m_boxes[(size_t)i];
    if (SameDay(b.m_date, d)) {
      b.m_bSelected = bSelect;
      m_nSelectedBox = bSelect ? i : -1;
      RepaintBox(i);
      if (m_bCreated) Notify(GXCAL_SELCHANGE, bSelect, i);
      // Held back until the loop ends: GXCAL_CHOSEN hides the window, and by then the other boxes
      // are cleared and GXCAL_SELCHANGE has been posted.
      report = bSelect && (m_nOptions & GXCAL_REPORTSELECT);
    } else if (b.m_bSelected) {
      b.m_bSelected = FALSE;
      RepaintBox(i);
    }
  }
  if (m_bCreated && GetSafeHwnd()) {
    UpdateWindow();
    if (::GetFocus() != GetSafeHwnd()) SetFocus();
  }
  if (report) Notify(GXCAL_CHOSEN, 0, 0);
}

// Works from the state of the visible box, so a date outside the shown page is ignored.
void CGXBCalendar::ToggleSelect(const COleDateTime& date) {
  for (int i = 0; i < 42; ++i)
    if (SameDay(m_boxes[(size_t)i].m_date, date)) {
      BOOL sel = !m_boxes[(size_t)i].m_bSelected;
      SelectDate(date, sel);
      if (sel && (m_nOptions & GXCAL_REPORTSELECT)) return;  // reported by SelectDate
      return;
    }
}

// Updates the visible box and the stored list separately, so dates on other pages can be marked
// too. Those produce no GXCAL_MARKCHANGE.
void CGXBCalendar::MarkDate(const COleDateTime& date, BOOL bMark) {
  double day = Day(date);
  for (int i = 0; i < 42; ++i)
    if (Day(m_boxes[(size_t)i].m_date) == day) {
      m_boxes[(size_t)i].m_bMarked = bMark;
      RepaintBox(i);
      Notify(GXCAL_MARKCHANGE, bMark, i);
    }
  // The lower bound is both the place to look for a duplicate and the place that keeps the list
  // sorted. Inserting invalidates the iterator, but the erase line applies just to unmarking and
  // so never uses it afterwards.
  auto it = std::lower_bound(m_markedDates.begin(), m_markedDates.end(), day);
  if (bMark && (it == m_markedDates.end() || *it != day)) m_markedDates.insert(it, day);
  if (!bMark && it != m_markedDates.end() && *it == day) m_markedDates.erase(it);
}

void CGXBCalendar::ToggleMark(const COleDateTime& date) {
  for (const CGXBDayBox& b : m_boxes)
    if (SameDay(b.m_date, date)) {
      MarkDate(date, !b.m_bMarked);
      return;
    }
}

// ---- moving -------------------------------------------------------------------------------------

BOOL CGXBCalendar::MoveSelectionBy(const COleDateTimeSpan& span) {
  if (!m_pSelected) {
    ::MessageBeep(kBeepWarning);
    return FALSE;
  }
  // Rounds to whole days, so inexact fractions in the span can't land on the neighbouring date.
  COleDateTime target = FromDay(Day(m_dtSelected) + std::round(span.GetTotalDays()));
  if (target.GetStatus() != COleDateTime::valid || !IsValidPage(target.GetYear(), target.GetMonth(), 1)) {
    OnInvalidDate();
    return FALSE;
  }
  // The page has to turn first, since SelectDate looks for the date among the boxes now shown. If
  // the page is refused, the selection stays as it was.
  if (target.GetMonth() != m_dtPage.GetMonth() || target.GetYear() != m_dtPage.GetYear())
    if (!GoToPage(target, TRUE)) return FALSE;
  SelectDate(target, TRUE);
  return TRUE;
}

// Moves the page date without touching the selection. A step of a day or a week changes the
// visible month just when it crosses a month boundary.
BOOL CGXBCalendar::MovePageBy(const COleDateTimeSpan& span) {
  COleDateTime target = FromDay(Day(m_dtPage) + std::round(span.GetTotalDays()));
  if (target.GetStatus() != COleDateTime::valid || !IsValidPage(target.GetYear(), target.GetMonth(), 1)) {
    OnInvalidDate();
    return FALSE;
  }
  return GoToPage(target, TRUE);
}

void CGXBCalendar::SelectShownInBox(int i) {
  if (i >= 0 && i < 42) SelectDate(m_boxes[(size_t)i].m_date, TRUE);
}

// The number becomes a span in days. TRUE moves the selection, which must exist, and FALSE moves
// the page.
void CGXBCalendar::NextDay(BOOL b) { b ? (void)MoveSelectionBy(1.0) : (void)MovePageBy(1.0); }
void CGXBCalendar::PrevDay(BOOL b) { b ? (void)MoveSelectionBy(-1.0) : (void)MovePageBy(-1.0); }
void CGXBCalendar::NextWeek(BOOL b) {
  if (GetSafeHwnd() && m_bCreated) SetFocus();
  b ? (void)MoveSelectionBy(7.0) : (void)MovePageBy(7.0);
}
void CGXBCalendar::PrevWeek(BOOL b) {
  if (GetSafeHwnd() && m_bCreated) SetFocus();
  b ? (void)MoveSelectionBy(-7.0) : (void)MovePageBy(-7.0);
}

// A month step goes to the first of the neighbouring month, a year step to the same day of the
// neighbouring year. Both are turned into a span of days, so that MoveSelectionBy and MovePageBy
// do the final range check and the drawing.
void CGXBCalendar::MoveMonthOrYear(BOOL bSelection, int nMonths, int nYears) {
  // Without a selection the request falls back to moving the page.
  bool onSelection = bSelection && m_pSelected;
  COleDateTime source = onSelection ? m_dtSelected : m_dtPage;
  double target;
  if (nMonths) {
    COleDateTime first(source.GetYear(), source.GetMonth(), 1, 12, 0, 0);
    double day = Day(first);
    if (nMonths > 0) {
      // Starts on the 28th, which exists in every month, and walks on to the next 1st: from
      // January that takes 4 steps.
      day += 27;
      while (FromDay(day).GetDay() != 1) ++day;
    } else {
      // Starts on the last day of the previous month and walks back to its 1st.
      day -= 1;
      while (FromDay(day).GetDay() != 1) --day;
    }
    target = day;
  } else {
    int y = source.GetYear();
    // Keeps the new year within 100 to 9999 before a date is built from it. The finer limit by
    // month follows in the two move methods.
    bool ok = nYears > 0 ? IsValidPage(y, 12, 31) && y < 9999 : IsValidPage(y - 1, 12, 31) && y > 100;
    if (!ok) {
      OnInvalidDate();
      return;
    }
    int m = source.GetMonth(), d = source.GetDay();
    // The years next to a leap year are never leap years, so 29 February would be invalid there.
    if (m == 2 && d == 29) d = 28;
    COleDateTime t(y + nYears, m, d, 12, 0, 0);
    if (t.GetStatus() != COleDateTime::valid) {
      OnInvalidDate();
      return;
    }
    target = Day(t);
  }
  COleDateTimeSpan span(target - Day(source));
  BOOL moved = onSelection ? MoveSelectionBy(span) : MovePageBy(span);
  // After a page move this selects whichever date now occupies the cell that was selected before,
  // so paging carries an existing selection along.
  if (moved && m_nSelectedBox >= 0 && m_pSelected) SelectShownInBox(m_nSelectedBox);
}

void CGXBCalendar::NextMonth(BOOL b) { MoveMonthOrYear(b, 1, 0); }
void CGXBCalendar::PrevMonth(BOOL b) { MoveMonthOrYear(b, -1, 0); }
void CGXBCalendar::NextYear(BOOL b) { MoveMonthOrYear(b, 0, 1); }
void CGXBCalendar::PrevYear(BOOL b) { MoveMonthOrYear(b, 0, -1); }

// ---- keyboard and mouse ---------------------------------------------------------------------------

BOOL CGXBCalendar::OnKey(UINT nChar) {
  // FALSE means the key wasn't used, and WindowProc then hands it to the base class.
  if (!(m_nOptions & GXCAL_KEYBOARD)) return FALSE;
  bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  switch (nChar) {
    // Return without a selection counts as closing, so the receiver isn't told of a choice that
    // was never made.
    case VK_RETURN: Notify(m_pSelected ? GXCAL_CHOSEN : GXCAL_CLOSED, 0, 0); return TRUE;
    case VK_ESCAPE:
    case VK_CANCEL: Notify(GXCAL_CLOSED, 0, 0); return TRUE;
    // The focus date is the selected date while that is on the page, otherwise the page date, so
    // Space can also bring back a selection just removed.
    case VK_SPACE: ToggleSelect(m_dtFocus); return TRUE;
    case VK_HOME: SelectDate(COleDateTime(m_dtPage.GetYear(), m_dtPage.GetMonth(), 1, 12, 0, 0), TRUE); return TRUE;
    case VK_END: {
      COleDateTime first(m_dtPage.GetYear(), m_dtPage.GetMonth(), 1, 12, 0, 0);
      // Starts on the 28th and goes on while the following day is still in the month; for a 31-day
      // month that is 3 steps.
      double day = Day(first) + 27;
      while (FromDay(day + 1).GetMonth() == m_dtPage.GetMonth()) ++day;
      SelectDate(FromDay(day), TRUE);
      return TRUE;
    }
    default: break;
  }
  // Tested before the plain keys because both groups share the arrows and page keys. With Ctrl
  // they move by a year or a month.
  if (ctrl) {
    switch (nChar) {
      case VK_PRIOR:
      case VK_UP:
      case VK_NUMPAD8: PrevYear(TRUE); return TRUE;
      case VK_NEXT:
      case VK_DOWN:
      case VK_NUMPAD2: NextYear(TRUE); return TRUE;
      case VK_LEFT:
      case VK_NUMPAD4: PrevMonth(TRUE); return TRUE;
      case VK_RIGHT:
      case VK_NUMPAD6: NextMonth(TRUE); return TRUE;
      default: return FALSE;
    }
  }
  // The day and week keys need a selection and beep without one, while the two page keys fall back
  // to the page.
  switch (nChar) {
    case VK_PRIOR: PrevMonth(TRUE); return TRUE;
    case VK_NEXT: NextMonth(TRUE); return TRUE;
    case VK_LEFT:
    case VK_NUMPAD4: PrevDay(TRUE); return TRUE;
    case VK_RIGHT:
    case VK_NUMPAD6: NextDay(TRUE); return TRUE;
    case VK_UP:
    case VK_NUMPAD8: PrevWeek(TRUE); return TRUE;
    case VK_DOWN:
    case VK_NUMPAD2: NextWeek(TRUE); return TRUE;
    default: return FALSE;
  }
}

// Gives -1 for the title, the day bar and the thin gaps that Layout leaves between boxes.
int CGXBCalendar::HitBox(CPoint pt) const {
  for (int i = 0; i < 42; ++i)
    if (m_boxes[(size_t)i].m_rect.PtInRect(pt)) return i;
  return -1;
}

void CGXBCalendar::ClickBox(int i) {
  // Copied before the page turns, because BuildPage gives box i a new date.
  COleDateTime date = m_boxes[(size_t)i].m_date;
  if (m_boxes[(size_t)i].m_bOtherMonth && !(m_nOptions & GXCAL_SELECTOTHERMONTH)) GoToPage(date, TRUE);
  // When dragging is enabled a click always selects, so passing over a box can't switch it off;
  // otherwise a click toggles.
  if (m_nOptions & GXCAL_DRAGSELECT) SelectDate(date, TRUE);
  else ToggleSelect(date);
}

void CGXBCalendar::OnButtonDown(CPoint pt) {
  for (int b = 0; b < 4; ++b)
    if (TitleButtonRect(b).PtInRect(pt)) {
      // A title button is just shown pressed here; it acts on release. Hidden buttons have an
      // empty rectangle and can't be hit.
      m_nPressedButton = b;
      InvalidateRect(m_title.m_rect, FALSE);
      return;
    }
  int i = HitBox(pt);
  if (i < 0) return;
  // Taken before ClickBox overwrites the selection, so a drag that ends outside the window can put
  // the old date back. That is done just for a date in the shown month.
  m_bRestoreSelection =
      m_pSelected && m_dtSelected.GetMonth() == m_dtPage.GetMonth() && m_dtSelected.GetYear() == m_dtPage.GetYear();
  m_dtRestore = m_dtSelected;
  ClickBox(i);
  if ((m_nOptions & GXCAL_DRAGSELECT) && m_pSelected) {
    m_bTracking = TRUE;
    // With the capture held, moves and the release still arrive when the pointer is outside the
    // window.
    SetCapture();
  }
}

void CGXBCalendar::OnMouseMoveCal(CPoint pt) {
  if (!m_bTracking) return;
  int i = HitBox(pt);
  CRect rc;
  GetClientRect(rc);
  // A box already selected is left alone, so small moves within it don't post repeated
  // notifications. Leaving the window removes the selection until the pointer returns.
  if (i >= 0 && !m_boxes[(size_t)i].m_bSelected) ClickBox(i);
  else if (!rc.PtInRect(pt) && m_pSelected) SelectDate(m_dtSelected, FALSE);
}

void CGXBCalendar::EndTracking() {
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
  // WindowProc would otherwise take it for a broken-off drag and restore the old date.
  m_bTracking = FALSE;
  if (::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
}

void CGXBCalendar::OnButtonUp(CPoint pt) {
  if (m_nPressedButton >= 0) {
    int b = m_nPressedButton;
    m_nPressedButton = -1;
    InvalidateRect(m_title.m_rect, FALSE);
    // In the index order of TitleButtonRect, from the left button to the right one.
    static const UINT ids[4] = {GXCAL_ID_PREVYEAR, GXCAL_ID_PREVMONTH, GXCAL_ID_NEXTMONTH, GXCAL_ID_NEXTYEAR};
    // The button acts if the release is still over it; sliding off cancels. The command goes to
    // this same window, where WindowProc turns it into a page move.
    if (TitleButtonRect(b).PtInRect(pt)) SendMessage(WM_COMMAND, ids[b], 0);
    return;
  }
  if (!m_bTracking) return;
  EndTracking();
  int i = HitBox(pt);
  CRect rc;
  GetClientRect(rc);
  if (i >= 0) ClickBox(i);
  else if (!rc.PtInRect(pt) && m_bRestoreSelection) SelectDate(m_dtRestore, TRUE);
  // Releasing outside the window isn't a choice, even if an old selection was just restored.
  if ((i >= 0 || rc.PtInRect(pt)) && (m_nOptions & GXCAL_CLOSEONCHOICE) && m_pSelected) Notify(GXCAL_CHOSEN, 0, 0);
}

// ---- layout and drawing -------------------------------------------------------------------------

void CGXBCalendar::Layout() {
  if (!GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(rc);
  int W = rc.Width(), H = rc.Height();
  // The title takes 17.5 % of the height and the day bar ends at 25 %, where the first week row
  // starts. For a height of 200 they end at 34 and 49, and the row starts at 50.
  int titleBottom = (int)(0.175 * (H - 1)), barBottom = (int)(0.25 * (H - 1));
  m_title.m_rect.SetRect(0, 0, W - 1, titleBottom);
  m_dayBar.m_rect.SetRect(0, titleBottom, W - 1, barBottom);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) {
      CGXBDayBox& b = m_boxes[(size_t)(r * 7 + c)];
      // The right and bottom edges are pulled in by one pixel, which leaves a gap between
      // neighbouring boxes.
      b.m_rect.SetRect((int)(kColEdges[c] * W), (int)(kRowEdges[r] * H), (int)(kColEdges[c + 1] * W) - 1,
                       (int)(kRowEdges[r + 1] * H) - 1);
    }
  // Has to follow the rectangles, whose sizes it reads, and precede the font creation, which uses
  // the templates it writes.
  if (m_nOptions & GXCAL_FITFONTS) FitFonts();
  // The old fonts are freed first, as a CFont must be empty before a new font is attached to it.
  m_fontDays.DeleteObject();
  m_fontDayBar.DeleteObject();
  m_fontTitle.DeleteObject();
  m_fontDays.CreateFontIndirect(&m_lfDays);
  m_fontDayBar.CreateFontIndirect(&m_lfDayBar);
  m_fontTitle.CreateFontIndirect(&m_lfTitle);
}

void CGXBCalendar::InitFontTemplates() {
  // the system font's size, Arial for all three parts; the title twice as big
  LOGFONT sys{};
  CFont::FromHandle((HFONT)::GetStockObject(SYSTEM_FONT))->GetLogFont(&sys);
  // A width of 0 lets the system choose, but scaling 0 would give 0 again, so the real average
  // width is measured.
  if (sys.lfWidth == 0) {
    CClientDC dc(nullptr);
    CGdiObject* old = dc.SelectStockObject(SYSTEM_FONT);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    if (old) dc.SelectObject(old);
    sys.lfWidth = tm.tmAveCharWidth;
  }
  auto make = [&](LOGFONT& lf, BYTE precision, BYTE pitch) {
    lf = sys;
    lf.lfWeight = FW_NORMAL;
    lf.lfOutPrecision = precision;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = pitch;
    std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
  };
  make(m_lfDays, OUT_TT_ONLY_PRECIS, 0);
  make(m_lfDayBar, OUT_TT_ONLY_PRECIS, 0);
  make(m_lfTitle, OUT_CHARACTER_PRECIS, VARIABLE_PITCH);
  m_lfTitle.lfHeight *= 2;
  m_lfTitle.lfWidth *= 2;
  m_lfTitle.lfWeight = FW_BOLD;
}

namespace {

// Fits a font template to its panel: its height and width are doubled
// while the content measured in it is smaller than the panel both ways,
// then reduced by the factor (at least by 1) until the content fits; the
// loop gives up where giveUp says.
template <class Measure, class GiveUp>
void FitFont(CDC& dc, LOGFONT& lf, CSize panel, double shrink, Measure measure, GiveUp giveUp) {
  // Measures with a temporary font and puts the old one back before the temporary is destroyed,
  // since a font must not be deleted while selected.
  auto size = [&]() {
    CFont f;
    f.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&f);
    CSize s = measure();
    dc.SelectObject(old);
    return s;
  };
  // Scales the size without its sign and then restores it, because a negative height tells Windows
  // to match the character height instead of the cell height.
  auto scale = [&](double k, int least) {
    auto one = [&](LONG v) {
      LONG m = std::labs(v), n = (LONG)(m * k);
      if (least && m - n < least) n = m - least;
      return v < 0 ? -n : n;
    };
    lf.lfHeight = one(lf.lfHeight);
    lf.lfWidth = one(lf.lfWidth);
  };
  // bounded: a font that stops growing or shrinking ends the loop
  for (int i = 0; i < 16; ++i) {
    CSize s = size();
    // Growth stops as soon as one direction reaches the panel, or above a height of 2000; the
    // second loop takes back what was too much.
    if (s.cx >= panel.cx || s.cy >= panel.cy || std::labs(lf.lfHeight) > 2000) break;
    scale(2, 0);
  }
  for (int i = 0; i < 4000; ++i) {
    CSize s = size();
    if (giveUp(s) || (s.cx <= panel.cx && s.cy <= panel.cy)) break;
    scale(shrink, 1);
  }
}

}  // namespace

void CGXBCalendar::FitFonts() {
  // Starting from fresh templates makes the result depend on the panel sizes and not on an earlier
  // fit.
  InitFontTemplates();
  CClientDC dc(this);
  const BOOL buttons = (m_nOptions & (GXCAL_MONTHBUTTONS | GXCAL_YEARBUTTONS)) != 0;
  // A fixed sample keeps the title's font from changing size from month to month.
  const CString titleText = (m_nPanelStyle & 0x10000000) ? "September, 2000" : "Sep, 2000";
  FitFont(
      dc, m_lfTitle, m_title.m_rect.Size(), 0.95,
      [&] {
        CSize t = dc.GetTextExtent(titleText);
        // With both pairs of buttons shown, they reach a quarter of the width in from each side.
        // The factor 2.2 holds the sample text to about 45 % of the width, inside the half left
        // between them.
        return CSize((int)(t.cx * (buttons ? 2.2 : 1.2)), (int)(t.cy * 1.2));
      },
      [&](CSize) { return std::labs(m_lfTitle.lfHeight) < 2; });
  const CString wednesday = DayName(4, (m_nPanelStyle & 0x20000000) != 0);
  FitFont(
      dc, m_lfDayBar, m_dayBar.m_rect.Size(), 0.9,
      [&] {
        CSize w = dc.GetTextExtent(wednesday);
        // One name's width times seven, as the bar is shared by seven columns.
        return CSize(7 * w.cx, w.cy);
      },
      [&](CSize s) { return s.cx < 3 || s.cy < 3; });
  const CGXBDayBox& box = m_boxes.front();
  // The same margin that ContentRect takes off, counted for both sides.
  const int inset = 2 * (m_nBevel + 1);
  // Numbers that aren't centred (style bit 0x80 off) are drawn shifted by a tenth of the box, so
  // they get half as much width again.
  const double wide = (box.m_nStyle & 0x80) ? 1.25 : 1.25 * 1.5;
  FitFont(
      dc, m_lfDays, box.m_rect.Size(), 0.9,
      [&] {
        CSize e = dc.GetTextExtent("88");
        return CSize((int)(e.cx * wide) + inset, (int)(e.cy * 1.25) + inset);
      },
      [&](CSize) { return m_lfDays.lfHeight == 0 || m_lfDays.lfWidth == 0; });
}

// Painting and hit testing both use this, so they agree on where a button is. A button that is off
// gives an empty rectangle.
CRect CGXBCalendar::TitleButtonRect(int nIndex) const {
  // 0 "<<", 1 "<", 2 ">", 3 ">>"
  const CRect& t = m_title.m_rect;
  bool years = (m_nOptions & GXCAL_YEARBUTTONS) && m_title.m_bShowYearButtons;
  bool months = (m_nOptions & GXCAL_MONTHBUTTONS) && m_title.m_bShowMonthButtons;
  int top = t.top + t.Height() / 5, bottom = t.bottom - t.Height() / 5;
  // The right-hand buttons mirror the left ones. In a title from 0 to 200, the fractions 0.05 and
  // 0.15 give 11 to 29 on the left and 171 to 189 on the right.
  auto span = [&](double a, double b, bool right) {
    int l = t.left + (int)(a * t.Width()) + 1, r = t.left + (int)(b * t.Width()) - 1;
    if (right) return CRect(t.right - (r - t.left), top, t.right - (l - t.left), bottom);
    return CRect(l, top, r, bottom);
  };
  if (nIndex == 0 || nIndex == 3) return years ? span(0.05, 0.15, nIndex == 3) : CRect();
  if (!months) return CRect();
  // The month buttons sit inside the year buttons, or take their outer place when those are off.
  return years ? span(0.15, 0.25, nIndex == 2) : span(0.05, 0.15, nIndex == 2);
}

// The reverse of Layout: from the text sizes in fixed fonts it works out the window size that
// gives each part enough room.
CSize CGXBCalendar::CalcContentSize(CDC* pDC) {
  CFont days, bar, title;
  days.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, 0, DRAFT_QUALITY, 0, "Arial");
  title.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS, 0, DRAFT_QUALITY, VARIABLE_PITCH,
                   "Arial");
  CFont* old = pDC->SelectObject(&days);
  CSize e88 = pDC->GetTextExtent("88");
  int inset = 2 * (m_nBevel + 1);
  CSize box((int)(e88.cx * 1.25 * 1.5) + inset, (int)(e88.cy * 1.25) + inset);
  CSize wed = pDC->GetTextExtent(DayName(4, (m_nPanelStyle & 0x20000000) != 0));
  pDC->SelectObject(&title);
  CSize t = pDC->GetTextExtent((m_nPanelStyle & 0x10000000) ? "September, 2000" : "Sep, 2000");
  // Puts the caller's font back before the local fonts are destroyed.
  pDC->SelectObject(old);
  bool buttons = (m_nOptions & (GXCAL_MONTHBUTTONS | GXCAL_YEARBUTTONS)) != 0;
  int titleW = (int)(t.cx * (buttons ? 2.2 : 1.2)), titleH = (int)(t.cy * 1.2) + 8;
  int w = std::max({titleW, 7 * (wed.cx + 4), 7 * box.cx});
  // title 17.5 %, day bar 7.5 %, six rows 12.5 % each of the height
  int h = std::max({(int)(titleH / 0.175), (int)((wed.cy + 4) / 0.075), (int)(box.cy / 0.125)});
  return CSize(w, h);
}

void CGXBCalendar::OnPaintCalendar() {
  // Creating the paint context also validates the window; without it Windows would keep sending
  // WM_PAINT.
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(rc);
  dc.FillSolidRect(rc, m_crBtnFace);
  dc.SetBkMode(TRANSPARENT);
  // title
  m_title.m_strText = GetTitleText();
  // The title's look is derived from the panel settings at each paint, so changes to them show
  // without extra calls.
  m_title.m_nStyle = (m_nPanelStyle | 0x80) & ~0x2;
  m_title.m_bSelected = FALSE;
  m_title.m_nBevel = m_nBevel;
  m_title.m_crFace = m_crBtnFace;
  m_title.Draw(&dc);
  CFont* old = dc.SelectObject(&m_fontTitle);
  dc.SetTextColor(m_crText);
  dc.DrawText(m_title.m_strText, m_title.ContentRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  static const char* labels[4] = {"<<", "<", ">", ">>"};
  dc.SelectObject(&m_fontDayBar);
  for (int b = 0; b < 4; ++b) {
    CRect br = TitleButtonRect(b);
    if (br.IsRectEmpty()) continue;
    CGXBPanel btn;
    btn.m_rect = br;
    btn.m_nStyle = 0x16;
    btn.m_nBevel = 1;
    // A button held down is drawn as a selected panel, which reverses its bevel.
    btn.m_bSelected = m_nPressedButton == b;
    btn.m_crFace = m_crBtnFace;
    btn.Draw(&dc);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(labels[b], br, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // day bar
  dc.SelectObject(&m_fontDayBar);
  dc.SetTextColor(m_crText);
  const CRect& bar = m_dayBar.m_rect;
  for (int c = 0; c < 7; ++c) {
    // Shifts to a base of 0 for the wrap and back to 1 to 7. With Monday (2) first, column 0 gives
    // 2 and column 6 gives 1, Sunday.
    int wday = (m_dayBar.m_nFirstDay - 1 + c) % 7 + 1;
    CRect cell(bar.left + (int)(kColEdges[c] * (bar.Width() - 1)), bar.top,
               bar.left + (int)(kColEdges[c + 1] * (bar.Width() - 1)), bar.bottom);
    dc.DrawText(DayName(wday, (m_nPanelStyle & 0x20000000) != 0), cell,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  dc.FillSolidRect(CRect(bar.left + 2, bar.bottom - 1, bar.right - 2, bar.bottom), ::GetSysColor(COLOR_BTNSHADOW));
  // days
  dc.SelectObject(&m_fontDays);
  for (CGXBDayBox& b : m_boxes) {
    b.m_crFace = m_crBtnFace;
    b.Draw(&dc);
    CString n;
    n.Format("%d", b.m_date.GetDay());
    // Days of other months are grayed if their style has bit 0x100.
    bool gray = b.m_bOtherMonth && (b.m_nStyle & 0x100);
    dc.SetTextColor(gray ? m_crGrayText : m_crText);
    UINT align = (b.m_nStyle & 0x80) ? DT_CENTER | DT_VCENTER : DT_LEFT | DT_TOP;
    CRect cr = b.ContentRect();
    if (!(b.m_nStyle & 0x80)) cr.OffsetRect(b.m_rect.Width() / 10, b.m_rect.Height() / 10);
    dc.DrawText(n, cr, align | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Deselects the member font, so that Layout can delete it later.
  dc.SelectObject(old);
}

// ---- window -------------------------------------------------------------------------------------

BOOL CGXBCalendar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID, LPVOID lpParam) {
  LoadSysColors();
  // The parent receives the notifications unless m_pNotifyWnd is changed afterwards.
  m_pNotifyWnd = m_pParentWnd = pParent;
  LPCTSTR cls = AfxRegisterWndClass(GetClassStyle(), ::LoadCursor(nullptr, IDC_ARROW),
                                    (HBRUSH)(UINT_PTR)(COLOR_BTNFACE + 1), nullptr);
  DWORD style = dwStyle | WS_CLIPCHILDREN | ((dwStyle & WS_POPUP) ? 0 : WS_CHILD);
  // A pop-up has no child id, and in that place Windows would expect a menu, so 0 is passed.
  BOOL ok = (dwStyle & WS_POPUP) ? CWnd::CreateEx(0, cls, "CGXBCalendar", style, rect, pParent, 0, lpParam)
                                 : CWnd::CreateEx(0, cls, "CGXBCalendar", style, rect, pParent, nID, lpParam);
  if (!ok) return FALSE;
  if (m_dtPage.m_dt == 0.0) m_dtPage = Noon(COleDateTime::GetCurrentTime());
  BuildPage();
  Layout();
  // Set after the page and layout are ready. Until then Notify stays silent, even though creating
  // the window already brings messages here.
  m_bCreated = TRUE;
  UpdateWindow();
  SetFocus();
  return TRUE;
}

LRESULT CGXBCalendar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These macros keep the sign, which matters during a drag, when captured positions left of or
  // above the window are negative. For messages without a position the value goes unused.
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: OnPaintCalendar(); return 0;
    // Reports the background as erased, since painting fills the whole client area; erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(); break;
    // Inside a dialog, arrows, Return and Escape would otherwise be used for dialog navigation and
    // never reach OnKey.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (OnKey((UINT)wParam)) return 0;
      break;
    case WM_LBUTTONDOWN: OnButtonDown(pt); return 0;
    case WM_MOUSEMOVE: OnMouseMoveCal(pt); return 0;
    case WM_LBUTTONUP: OnButtonUp(pt); return 0;
    case WM_LBUTTONDBLCLK: {
      int i = HitBox(pt);
      if (i < 0) return 0;
      // The first click of the pair may have toggled the date off, so it is selected again before
      // the choice is reported.
      if (!m_boxes[(size_t)i].m_bSelected) ClickBox(i);
      // Posted to this window itself, where the GXCAL_CHOSEN case passes it on through Notify.
      if (m_nOptions & GXCAL_CLOSEONCHOICE) PostMessage(GXCAL_CHOSEN, 0, 0);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      int i = HitBox(pt);
      if (i < 0) return 0;
      // Copied first, because turning the page gives the box another date.
      COleDateTime date = m_boxes[(size_t)i].m_date;
      if (m_boxes[(size_t)i].m_bOtherMonth) GoToPage(date, TRUE);
      ToggleMark(date);
      return 0;
    }
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // a drag ends when the capture goes, whoever took it
      if (m_bTracking && (message == WM_CANCELMODE || (HWND)lParam != GetSafeHwnd())) {
        // Cleared first, so the message caused by ReleaseCapture doesn't enter this branch a
        // second time.
        m_bTracking = FALSE;
        if (message == WM_CANCELMODE && ::GetCapture() == GetSafeHwnd()) ::ReleaseCapture();
        if (m_bRestoreSelection) SelectDate(m_dtRestore, TRUE);
      }
      break;
    case WM_NCHITTEST:
      if (!(m_nOptions & GXCAL_RESIZE)) {
        LRESULT hit = CWnd::WindowProc(message, wParam, lParam);
        // Answering that the borders are client area keeps the user from dragging them to resize.
        return hit == HTNOWHERE || hit == HTERROR ? hit : HTCLIENT;
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        // FALSE moves the page rather than the selection; MoveMonthOrYear then carries an existing
        // selection along.
        case GXCAL_ID_PREVMONTH: PrevMonth(FALSE); return 0;
        case GXCAL_ID_NEXTMONTH: NextMonth(FALSE); return 0;
        case GXCAL_ID_PREVYEAR: PrevYear(FALSE); return 0;
        case GXCAL_ID_NEXTYEAR: NextYear(FALSE); return 0;
        default: break;
      }
      break;
    case GXCAL_CHOSEN:
    case GXCAL_CLOSED: Notify(message, wParam, lParam); return 0;
    case WM_SYSCOLORCHANGE:
      LoadSysColors();
      Invalidate(FALSE);
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- pop-up -------------------------------------------------------------------------------------

CGXBPopupCalendar::CGXBPopupCalendar() {
  // Replaces the base settings before any page is built. Bit 0x80, present in both styles, centres
  // the day numbers, and 0x100 grays the days of other months.
  m_nOtherMonthStyle = 0x181;
  m_nPanelStyle = 0x83;
  m_nOptions = 0x39C100;
}

// Done here as well as in the base destructor, so that this class's WindowProc still handles the
// closing messages.
CGXBPopupCalendar::~CGXBPopupCalendar() {
  if (GetSafeHwnd()) DestroyWindow();
}

// With style bit 0x1 the pop-up goes below the owner with left edges aligned, otherwise to its
// right with bottoms aligned. Where it doesn't fit it flips to the other side: for an owner from
// 700 to 720, a height of 120 and a work area ending at 768, 720 to 840 becomes 580 to 700.
CRect CGXBPopupCalendar::PlacePopup(const CRect& owner, CSize size, DWORD dwStyle, const CRect& work) {
  CRect r;
  if (dwStyle & 0x1) {
    r.SetRect(owner.left, owner.bottom, owner.left + size.cx, owner.bottom + size.cy);
    if (r.bottom >= work.bottom) r.OffsetRect(0, owner.top - size.cy - r.top);
    if (r.right >= work.right) r.OffsetRect(owner.right - r.right, 0);
  } else {
    r.SetRect(owner.right, owner.bottom - size.cy, owner.right + size.cx, owner.bottom);
    if (r.right >= work.right) r.OffsetRect(owner.left - size.cx - r.left, 0);
    if (r.top < work.top) r.OffsetRect(0, owner.top - size.cy - r.top);
  }
  // never outside the work area
  if (r.left < work.left) r.OffsetRect(work.left - r.left, 0);
  if (r.top < work.top) r.OffsetRect(0, work.top - r.top);
  return r;
}

BOOL CGXBPopupCalendar::CreatePopup(DWORD dwStyle, const RECT& ownerRect, CWnd* pOwner, LPVOID) {
  m_nOptions |= GXCAL_SIZETOCONTENT;
  CSize size;
  {
    // The block releases the owner's device context before the window is created.
    CClientDC dc(pOwner);
    size = CalcContentSize(&dc);
  }
  CRect frame(0, 0, size.cx, size.cy);
  ::AdjustWindowRectEx(frame, dwStyle | WS_POPUP, FALSE, WS_EX_LEFT);
  CRect owner(ownerRect);
  // The placement uses the outer size, frame included, as that is what has to fit on the screen.
  CRect r = PlacePopup(owner, frame.Size(), dwStyle, quilex::user::WorkAreaOf(owner));
  if (!Create(dwStyle | WS_POPUP, r, pOwner, 0)) return FALSE;
  SetFocus();
  return TRUE;
}

LRESULT CGXBPopupCalendar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Losing activation, as by a click elsewhere, closes the pop-up. Mode 1 reports an existing
  // selection as chosen; otherwise it counts as closed. A pop-up still being created or already
  // hidden reports nothing.
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && m_bCreated && IsWindowVisible()) {
    Notify(m_nDeactivateMode == 1 && m_pSelected ? GXCAL_CHOSEN : GXCAL_CLOSED, 0, 0);
  }
  return CGXBCalendar::WindowProc(message, wParam, lParam);
}
