// The date-time control: format parsing, the field rules and the window.
#include <grid/calendar.h>
#include <grid/datetime_ctrl.h>
#include <platform/locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Edits a date and time as a row of small gadgets, one for each field or stretch of literal text
// in a format picture. m_datetime holds the value and the gadgets mirror it through LoadFields.
// WindowProc routes input to gadgets, their reports arrive in OnGadgetNotify, and HandleField
// builds a candidate, fits it to the range, offers it to OnChanging and only then stores it. The
// popup calendar takes a shorter path through OnCalendarMessage. Navigation, layout and drawing
// rely on m_gadgets keeping its first m_nFixedCount entries for the button and spin gadgets, with
// the parsed fields after them.
IMPLEMENT_DYNAMIC(CGXBDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CGXCaptiveDateTimeCtrl, CGXBDateTimeCtrl)

namespace quilex {

bool SplitDateTime(const COleDateTime& dt, DateFields& f) {
  if (dt.GetStatus() != COleDateTime::valid) return false;
  int yday = 0;
  if (!OleDateToFields(dt.m_dt, f.y, f.mo, f.d, f.h, f.mi, f.s, f.wday, yday)) return false;
  ++f.wday;  // 1 = Sunday
  return true;
}

// The inverse of SplitDateTime, except that f.wday is ignored. A combination of fields that makes
// no date gives false, which the callers use as their test for days such as 31 April.
bool JoinDateTime(const DateFields& f, COleDateTime& out) {
  DATE d = 0;
  if (!FieldsToOleDate(f.y, f.mo, f.d, f.h, f.mi, f.s, d)) return false;
  out = COleDateTime(d);
  return out.GetStatus() == COleDateTime::valid;
}

}  // namespace quilex

namespace {

constexpr double kMinDate = -657434.0;  // 1 January 100
constexpr double kMaxDate = 2958465.0;  // 31 December 9999
// Half a second as a fraction of a day. Times are held as inexact doubles, so range checks allow
// this much slack at either bound.
constexpr double kHalfSecond = 0.5 / 86400.0;

CString LocaleItem(LCTYPE type) {
  char buf[256] = {0};
  // A failed lookup gives an empty string, which in a format picture simply adds no fields.
  if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf, (int)sizeof buf)) return CString();
  return CString(buf);
}

// The value's time of day on 30 December 1899, or its date at midnight.
COleDateTime TimePart(const COleDateTime& v) {
  // Before 30 December 1899 an OLE date's fraction still counts forward from midnight, so -1.25 is
  // 06:00 on 29 December. On the linear scale that moment is -0.75, and subtracting its floor of
  // -1 gives 0.25, again 06:00.
  double lin = quilex::OleDateToLinear(v.m_dt);
  return COleDateTime(quilex::LinearToOleDate(lin - std::floor(lin)));
}
COleDateTime DatePart(const COleDateTime& v) {
  double lin = quilex::OleDateToLinear(v.m_dt);
  return COleDateTime(quilex::LinearToOleDate(std::floor(lin)));
}
double Linear(const COleDateTime& v) { return quilex::OleDateToLinear(v.m_dt); }

// Lowers a day beyond the month's end (from 31 down to 29) until the date
// exists; false when none does.
bool FixMonthEnd(quilex::DateFields& f, COleDateTime& out) {
  while (true) {
    if (quilex::JoinDateTime(f, out)) return true;
    // Every month has a 28th, so failure at that point means another field is at fault and
    // lowering the day further cannot help. 31 February 2023 passes through 30 and 29 and succeeds
    // at 28.
    if (f.d <= 28) return false;
    --f.d;
  }
}

}  // namespace

CGXBDateTimeCtrl::CGXBDateTimeCtrl() {
  m_datetime = COleDateTime::GetCurrentTime();
  m_dtMin = COleDateTime(kMinDate);
  m_dtMax = COleDateTime(kMaxDate);
  m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
  m_crTextBack = ::GetSysColor(COLOR_WINDOW);
}

CGXBDateTimeCtrl::~CGXBDateTimeCtrl() {
  DeleteCalendar();
  for (CGXBDTGadget* g : m_gadgets) delete g;
  m_gadgets.clear();
  if (GetSafeHwnd()) DestroyWindow();
}

// ---- format -------------------------------------------------------------------------------------

CString CGXBDateTimeCtrl::GetFormatPicture() const {
  switch (m_nFormatType) {
    case 0: return LocaleItem(LOCALE_STIMEFORMAT);
    case 1: return LocaleItem(LOCALE_SSHORTDATE);
    case 2: return LocaleItem(LOCALE_SLONGDATE);
    case 3: return m_strCustomFormat;
    case 4: return LocaleItem(LOCALE_SSHORTDATE) + " " + LocaleItem(LOCALE_STIMEFORMAT);
    // An unknown type gives an empty picture, and so a control without fields.
    default: return CString();
  }
}

// Appends gadgets for the picture behind those already in m_gadgets, so callers must have removed
// the old fields first. "dd.MM.yyyy" gives five: day, dot, month, dot, year. The picture, mask and
// locale are remembered for RebuildIfChanged to compare.
void CGXBDateTimeCtrl::ParseFormat(const CString& format) {
  m_bHasDateFields = FALSE;
  m_strParsedPicture = format;
  m_nParsedMask = m_nNoEditMask;
  m_pParsedLocale = quilex::CurrentLocale().get();
  // Forgetting the measured font makes the next LayoutWith measure the new gadgets instead of
  // using cached sizes.
  m_hMeasuredFont = nullptr;
  CString literal;
  // Turns the literal text collected so far into one static gadget, so neighbouring literal
  // characters share a gadget.
  auto flush = [&] {
    if (literal.IsEmpty()) return;
    auto* g = new CGXBDTStaticGadget(literal);
    g->m_pCtrl = this;
    m_gadgets.push_back(g);
    literal.Empty();
  };
  // Flushing first keeps the literal text before a field ahead of it in m_gadgets, which is also
  // the order on screen.
  auto add = [&](CGXBDTGadget* g, int nReadOnlyBit) {
    flush();
    g->m_pCtrl = this;
    // A field whose bit is in the mask loses styleFocus, and that is what makes FirstField,
    // LastField, NextField and PrevField pass over it.
    if (m_nNoEditMask & nReadOnlyBit) g->m_nStyle &= ~CGXBDTGadget::styleFocus;
    m_gadgets.push_back(g);
  };
  // The locale constants number the weekdays from Monday to Sunday. Passing Sunday's constant
  // separately puts it at index 0, which matches the f.wday - 1 used by LoadFields.
  auto names = [](LCTYPE first, int n, LCTYPE sunday) {
    std::vector<CString> v;
    if (sunday) v.push_back(LocaleItem(sunday));
    for (int i = 0; i < n; ++i) v.push_back(LocaleItem(first + (LCTYPE)i));
    return v;
  };
  const char* p = format;
  int len = format.GetLength();
  for (int i = 0; i < len;) {
    char c = p[i];
    if (c == '\'' || c == '"') {
      // Pending text must go out first, because the quoted text is assigned to literal and not
      // appended. A quote that is never closed runs to the end of the picture, and an empty pair
      // adds nothing.
      flush();
      int j = i + 1;
      while (j < len && p[j] != c) ++j;
      literal = CString(p + i + 1, j - i - 1);
      flush();
      i = j < len ? j + 1 : j;
      continue;
    }
    // strchr also finds the terminating null of its string, so an embedded null character needs
    // its own test to count as literal text.
    if (!strchr("hHmstdMyg", c) || c == 0) {
      // Both bytes of a double-byte character are copied together, since the second one may have
      // the value of a picture letter and would otherwise start a field.
      if ((unsigned char)c >= 0x80 && IsDBCSLeadByte((BYTE)c) && i + 1 < len) {
        literal += CString(p + i, 2);
        i += 2;
      } else {
        literal += c;
        ++i;
      }
      continue;
    }
    // The length of a run of equal letters picks the form of the field: M and MM are numbers, MMM
    // is the short month name, and MMMM or longer is the full name.
    int n = 1;
    while (i + n < len && p[i + n] == c) ++n;
    i += n;
    switch (c) {
      case 'h': add(new CGXBDTNumericGadget(GXDT_HOUR12, 1, 12, 2, n >= 2), 0x8); break;
      case 'H': add(new CGXBDTNumericGadget(GXDT_HOUR24, 0, 23, 2, n >= 2), 0x8); break;
      case 'm': add(new CGXBDTNumericGadget(GXDT_MINUTE, 0, 59, 2, n >= 2), 0x10); break;
      case 's': add(new CGXBDTNumericGadget(GXDT_SECOND, 0, 59, 2, n >= 2), 0x20); break;
      case 't': {
        // the language's marks, or AM/PM where it has none: 8:05 and 20:05 never look alike
        const auto table = quilex::CurrentLocale();
        // The order matters: index 0 is the morning mark and index 1 the afternoon one, as
        // LoadFields and HandleField expect.
        std::vector<CString> v = {quilex::TimeMarker(*table, 0).c_str(), quilex::TimeMarker(*table, 12).c_str()};
        // A single t shows one character of the mark. _mbclen gives its length in bytes, so a
        // double-byte character is not cut in half.
        if (n == 1)
          for (CString& s : v) s = s.Left((int)_mbclen((const unsigned char*)(LPCTSTR)s));  // the first character
        add(new CGXBDTListGadget(GXDT_AMPM, v), 0x8);
        break;
      }
      case 'd':
        m_bHasDateFields = TRUE;
        if (n <= 2) add(new CGXBDTNumericGadget(GXDT_DAY, 1, 31, 2, n == 2), 0x4);
        else if (n == 3)
          add(new CGXBDTListGadget(GXDT_DAYNAME, names(LOCALE_SABBREVDAYNAME1, 6, LOCALE_SABBREVDAYNAME7)), 0x4);
        else add(new CGXBDTListGadget(GXDT_DAYNAME, names(LOCALE_SDAYNAME1, 6, LOCALE_SDAYNAME7)), 0x4);
        break;
      case 'M':
        m_bHasDateFields = TRUE;
        if (n <= 2) add(new CGXBDTNumericGadget(GXDT_MONTH, 1, 12, 2, n == 2), 0x2);
        else if (n == 3) add(new CGXBDTListGadget(GXDT_MONTHNAME, names(LOCALE_SABBREVMONTHNAME1, 12, 0)), 0x2);
        else add(new CGXBDTListGadget(GXDT_MONTHNAME, names(LOCALE_SMONTHNAME1, 12, 0)), 0x2);
        break;
      case 'y':
        m_bHasDateFields = TRUE;
        if (n <= 2) add(new CGXBDTNumericGadget(GXDT_YEAR2, 0, 99, 2, n == 2), 0x1);
        else add(new CGXBDTNumericGadget(GXDT_YEAR4, 0, 9999, 4, FALSE), 0x1);
        break;
      // There is no flush here, so literal text on both sides of the era letters ends up in one
      // gadget.
      case 'g': m_bHasDateFields = TRUE; break;  // the era is not shown
      default: break;
    }
  }
  flush();
  // New gadgets do not know the value yet, so every field is loaded from m_datetime.
  LoadFields(0xFFFF);
}

// Starts from nothing and is the one place that creates the button and spin gadgets. They must be
// added before ParseFormat runs, because their number becomes m_nFixedCount, the index where the
// fields begin.
void CGXBDateTimeCtrl::BuildGadgets(DWORD dwStyle) {
  // The capturing gadget gets a last OnCancelMode call, so this has to happen while it still
  // exists.
  ReleaseGadgetCapture();
  for (CGXBDTGadget* g : m_gadgets) delete g;
  m_gadgets.clear();
  m_dwCtrlStyle = dwStyle;
  if (dwStyle & GXDT_DTS_CALENDAR) m_gadgets.push_back(new CGXBDTButtonGadget);
  if (dwStyle & GXDT_DTS_UPDOWN) m_gadgets.push_back(new CGXBDTSpinGadget);
  for (CGXBDTGadget* g : m_gadgets) g->m_pCtrl = this;
  m_nFixedCount = (int)m_gadgets.size();
  m_nCurGadget = m_nFixedCount;
  m_nScrollOffset = 0;
  ParseFormat(GetFormatPicture());
}

// Replaces only the fields and keeps the button and spin gadgets, so it suits a new picture, mask
// or locale but not a new control style. Navigation restarts from index 0 without scrolling.
void CGXBDateTimeCtrl::Rebuild() {
  DeleteCalendar();
  ReleaseGadgetCapture();
  for (size_t i = (size_t)m_nFixedCount; i < m_gadgets.size(); ++i) delete m_gadgets[i];
  m_gadgets.resize((size_t)m_nFixedCount);
  m_nCurGadget = 0;
  m_nScrollOffset = 0;
  ParseFormat(GetFormatPicture());
  if (GetSafeHwnd()) {
    LayoutGadgets();
    Invalidate(FALSE);
  }
}

// Skips the rebuild when picture, mask and locale are those of the last parse, which keeps the
// current field and scroll position. A picture that yields no gadgets is parsed again on each
// call, as there is nothing to keep.
void CGXBDateTimeCtrl::RebuildIfChanged() {
  if ((int)m_gadgets.size() > m_nFixedCount && m_nParsedMask == m_nNoEditMask &&
      m_pParsedLocale == quilex::CurrentLocale().get() && m_strParsedPicture == GetFormatPicture())
    return;
  Rebuild();
}

void CGXBDateTimeCtrl::SetFormatType(int nType) {
  // The custom picture is dropped for every type, 3 included, so a custom format has to be set
  // through SetCustomFormat.
  m_strCustomFormat.Empty();
  m_nFormatType = nType;
  RebuildIfChanged();
}

void CGXBDateTimeCtrl::SetCustomFormat(LPCTSTR lpszFormat) {
  m_strCustomFormat = lpszFormat ? lpszFormat : "";
  m_nFormatType = 3;
  RebuildIfChanged();
}

void CGXBDateTimeCtrl::SetNoEditMask(int nMask) {
  m_nNoEditMask = nMask;
  // Before any gadgets or window exist the mask is only stored, and BuildGadgets applies it later.
  if (GetSafeHwnd() || !m_gadgets.empty()) Rebuild();
}

// Copies m_datetime into the gadgets whose field id shares a bit with nMask; 0xFFFF is used for
// all of them. m_bPM is refreshed whatever the mask, because HandleField needs it to read a typed
// 12-hour value.
void CGXBDateTimeCtrl::LoadFields(int nMask) {
  quilex::DateFields f;
  if (!quilex::SplitDateTime(m_datetime, f)) return;
  m_bPM = f.h >= 12;
  for (CGXBDTGadget* g : m_gadgets) {
    // A negative id has its high bits set and could match almost any mask, so it needs a separate
    // test.
    if (!(g->m_nFieldId & nMask) || g->m_nFieldId < 0) continue;
    int v = g->m_nValue;
    switch (g->m_nFieldId) {
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      case GXDT_HOUR12: v = f.h % 12 == 0 ? 12 : f.h % 12; break;
      case GXDT_HOUR24: v = f.h; break;
      case GXDT_MINUTE: v = f.mi; break;
      case GXDT_SECOND: v = f.s; break;
      case GXDT_AMPM: v = m_bPM ? 1 : 0; break;
      case GXDT_DAY: v = f.d; break;
      case GXDT_DAYNAME: v = f.wday - 1; break;
      case GXDT_MONTH: v = f.mo; break;
      case GXDT_MONTHNAME: v = f.mo - 1; break;
      case GXDT_YEAR2: v = f.y % 100; break;
      case GXDT_YEAR4: v = f.y; break;
      default: continue;
    }
    // Only gadgets whose value differs are set and invalidated, so a change of seconds does not
    // repaint the whole row.
    if (v != g->m_nValue) {
      g->SetValue(v);
      g->Invalidate();
    }
  }
}

CString CGXBDateTimeCtrl::GetDisplayText() const {
  CString s;
  for (size_t i = (size_t)m_nFixedCount; i < m_gadgets.size(); ++i) s += m_gadgets[i]->GetText();
  return s;
}

// ---- value and range ------------------------------------------------------------------------------

BOOL CGXBDateTimeCtrl::SetDateTimeValue(const COleDateTime& value) {
  // A valid value is stored as given: the range is not consulted and OnChanged is not called.
  if (value.GetStatus() != COleDateTime::valid) return FALSE;
  m_datetime = value;
  LoadFields(0xFFFF);
  return TRUE;
}

// Mode 1 limits the time of day, mode 2 the date, and 0 stores the bounds without enforcing them;
// other modes compare date and time together. When the current value cannot be fitted the result
// is FALSE, but the new range stays in force.
BOOL CGXBDateTimeCtrl::SetDateTimeRange(const COleDateTime& dtMin, const COleDateTime& dtMax, int nMode) {
  if (dtMin.GetStatus() != COleDateTime::valid || dtMax.GetStatus() != COleDateTime::valid) return FALSE;
  if (Linear(dtMin) > Linear(dtMax) || dtMin.m_dt < kMinDate || dtMax.m_dt > kMaxDate) return FALSE;
  if (nMode == 1) {
    m_dtMin = TimePart(dtMin), m_dtMax = TimePart(dtMax);
    // Bounds in order as full dates can be out of order as times: 22:00 on one day to 06:00 on the
    // next becomes 06:00 to 22:00.
    if (Linear(m_dtMin) > Linear(m_dtMax)) std::swap(m_dtMin, m_dtMax);
  } else if (nMode == 2) {
    m_dtMin = DatePart(dtMin), m_dtMax = DatePart(dtMax);
  } else {
    m_dtMin = dtMin, m_dtMax = dtMax;
  }
  // The mode has to be set before CheckDateRange is called, since that method reads it.
  m_nRangeMode = nMode;
  COleDateTime v = m_datetime;
  if (!CheckDateRange(v, -1)) return FALSE;
  if (v != m_datetime) {
    m_datetime = v;
    LoadFields(0xFFFF);
  }
  return TRUE;
}

// Accepts a value in range or moves it to the nearer bound. nSnapLevel says how many fields,
// counted up from the seconds, may change for that: 0 allows none, 2 allows seconds and minutes,
// and a negative level allows all six. On FALSE from the snapping tests the caller's value is
// untouched.
BOOL CGXBDateTimeCtrl::CheckDateRange(COleDateTime& value, int nSnapLevel) {
  if (value.GetStatus() != COleDateTime::valid) return FALSE;
  if (m_nRangeMode == 0) return TRUE;
  // Reduces a value to the part the mode limits, in the same form in which SetDateTimeRange stored
  // the bounds.
  auto compared = [this](const COleDateTime& v) {
    return m_nRangeMode == 1 ? TimePart(v) : m_nRangeMode == 2 ? DatePart(v) : v;
  };
  auto inRange = [this](const COleDateTime& c) {
    double x = Linear(c);
    return x >= Linear(m_dtMin) - kHalfSecond && x <= Linear(m_dtMax) + kHalfSecond;
  };
  COleDateTime c = compared(value);
  if (inRange(c)) return TRUE;
  if (nSnapLevel == 0) return FALSE;
  const COleDateTime& bound = Linear(c) < Linear(m_dtMin) ? m_dtMin : m_dtMax;
  quilex::DateFields fv, fb;
  if (!quilex::SplitDateTime(c, fv) || !quilex::SplitDateTime(bound, fb)) return FALSE;
  // The fields run from least to most significant, so the level can serve directly as an index
  // into both arrays.
  int* pv[6] = {&fv.s, &fv.mi, &fv.h, &fv.d, &fv.mo, &fv.y};
  int* pb[6] = {&fb.s, &fb.mi, &fb.h, &fb.d, &fb.mo, &fb.y};
  int level = nSnapLevel < 0 ? 6 : std::min(nSnapLevel, 6);
  // The fields above the level must already equal the bound's. With a minimum of 10:30 and level
  // 2, 10:15 on the same day becomes 10:30, while 9:15 is refused because its hour differs.
  for (int k = level; k < 6; ++k)
    if (*pv[k] != *pb[k]) return FALSE;
  for (int k = 0; k < level; ++k) *pv[k] = *pb[k];
  COleDateTime snapped;
  if (!quilex::JoinDateTime(fv, snapped) || !inRange(snapped)) return FALSE;
  // the part that was not compared keeps the caller's value
  double lin;
  // In mode 1 the value keeps its own day and takes only the time: day 45000 at 04:48 with a
  // minimum of 09:00 becomes 45000.375. Mode 2 does the reverse and keeps the time.
  if (m_nRangeMode == 1) lin = std::floor(Linear(value)) + (Linear(snapped) - std::floor(Linear(snapped)));
  else if (m_nRangeMode == 2) lin = Linear(snapped) + (Linear(value) - std::floor(Linear(value)));
  else lin = Linear(snapped);
  value = COleDateTime(quilex::LinearToOleDate(lin));
  return value.GetStatus() == COleDateTime::valid;
}

// Lets the system's own date parser choose the century of a two-digit year. A known date is
// formatted, its year is replaced by the typed digits, and the text is parsed back: if 1/1/30 is
// read as 1930, the offset is 1900. The result is -1 when the year cannot be found or the text
// cannot be parsed.
int CGXBDateTimeCtrl::GetCenturyOffset(int nYear) {
  COleDateTime ref(1999, 1, 1, 0, 0, 0);
  CString text = ref.Format(VAR_DATEVALUEONLY);
  CString typed;
  typed.Format("%d", nYear);
  int at = text.Find("1999");
  int n = 4;
  if (at < 0) {
    // The locale's date may show two-digit years. On 1 January neither day nor month can contain
    // 99, so a match is the year.
    at = text.Find("99");
    n = 2;
  }
  if (at < 0) return -1;
  text = text.Left(at) + typed + text.Mid(at + n);
  COleDateTime parsed;
  if (!parsed.ParseDateTime(text, VAR_DATEVALUEONLY)) return -1;
  return parsed.GetYear() - nYear;
}

// ---- field rules --------------------------------------------------------------------------------

int CGXBDateTimeCtrl::HandleField(int nId, int nCode, int nValue) {
  // Every edit of a single field ends up here. The switch changes one field of a copy, builds cand
  // from it and sets snap, the level for CheckDateRange; the shared tail checks, stores and
  // announces the result. A result of 0 means the edit was refused and m_datetime is unchanged.
  quilex::DateFields f;
  if (!quilex::SplitDateTime(m_datetime, f)) return 0;
  const quilex::DateFields old = f;
  // This test relies on the four step codes being consecutive, from GXDT_NOTIFY_UP to
  // GXDT_NOTIFY_DOWNBY.
  const bool step = nCode >= GXDT_NOTIFY_UP && nCode <= GXDT_NOTIFY_DOWNBY;
  const bool up = nCode == GXDT_NOTIFY_UP || nCode == GXDT_NOTIFY_UPBY;
  const bool set = nCode == GXDT_NOTIFY_VALIDATE || nCode == GXDT_NOTIFY_SET || nCode == GXDT_NOTIFY_TYPED;
  const bool edge = nCode == GXDT_NOTIFY_HOME || nCode == GXDT_NOTIFY_END;
  if (!step && !set && !edge) return 0;
  int by = nCode >= GXDT_NOTIFY_UPBY ? std::max(1, nValue) : 1;
  // Time and day fields move by at most 2 in one step, however large the request. Years use by in
  // full, and months always move by 1.
  int capped = std::min(by, 2);
  COleDateTime cand;
  int snap = 0;
  // Stepping past one end lands exactly on the other, without carrying the remainder or touching
  // the next field: minute 58 plus 2 gives 0, and 1 minus 2 gives 59.
  auto wrap = [&](int& v, int maxv) {
    if (up) v = v + capped > maxv ? 0 : v + capped;
    else v = v - capped < 0 ? maxv : v - capped;
  };
  switch (nId) {
    case GXDT_HOUR12:
    case GXDT_HOUR24:
      // Normally only the fields below the edited one may snap. Home and End also allow the field
      // itself: End sets hour 23, and with a maximum of 17:30 that day the value settles at 17:30.
      snap = edge ? 3 : 2;
      if (step) wrap(f.h, 23);
      else if (edge) f.h = nCode == GXDT_NOTIFY_HOME ? 0 : 23;
      else if (nId == GXDT_HOUR24) {
        if (nValue < 0 || nValue > 23) return 0;
        f.h = nValue;
      } else {
        if (nValue < 1 || nValue > 12) return 0;
        // The typed hour falls in the half of the day now shown: 12 becomes 0 in the morning and
        // 12 in the afternoon, and 3 in the afternoon becomes 15.
        f.h = nValue % 12 + (m_bPM ? 12 : 0);
      }
      if (!quilex::JoinDateTime(f, cand)) return 0;
      break;
    case GXDT_MINUTE:
    case GXDT_SECOND: {
      int& v = nId == GXDT_MINUTE ? f.mi : f.s;
      snap = (nId == GXDT_MINUTE ? 1 : 0) + (edge ? 1 : 0);
      if (step) wrap(v, 59);
      else if (edge) v = nCode == GXDT_NOTIFY_HOME ? 0 : 59;
      else {
        if (nValue < 0 || nValue > 59) return 0;
        v = nValue;
      }
      if (!quilex::JoinDateTime(f, cand)) return 0;
      break;
    }
    case GXDT_AMPM:
      snap = 2;
      // A step in either direction flips the half of the day and keeps the date, so 20:05 becomes
      // 8:05.
      if (step) f.h = f.h >= 12 ? f.h - 12 : f.h + 12;
      else {
        int pm = edge ? (nCode == GXDT_NOTIFY_END ? 1 : 0) : nValue;
        if (pm != 0 && pm != 1) return 0;
        if (pm && f.h < 12) f.h += 12;
        if (!pm && f.h >= 12) f.h -= 12;
      }
      if (!quilex::JoinDateTime(f, cand)) return 0;
      break;
    case GXDT_DAY:
    case GXDT_DAYNAME:
      snap = edge ? 4 : 3;
      // Day steps stay within the month. Up from 30 April gives a 31st that does not exist, so the
      // day returns to 1; down from the 1st tries 31 and FixMonthEnd lowers it to 30.
      if (step) {
        if (up) {
          f.d += capped;
          if (!quilex::JoinDateTime(f, cand)) f.d = 1;
        } else {
          f.d -= capped;
          if (f.d <= 0) f.d = 31;
        }
        if (!FixMonthEnd(f, cand)) return 0;
      } else if (nId == GXDT_DAY) {
        if (edge) f.d = nCode == GXDT_NOTIFY_HOME ? 1 : 31;
        else {
          if (nValue < 1 || nValue > 31) return 0;
          f.d = nValue;
        }
        if (!FixMonthEnd(f, cand)) return 0;
      } else {
        // weekday names move the date by whole days
        int target = edge ? (nCode == GXDT_NOTIFY_HOME ? 1 : 7) : nValue + 1;
        if (target < 1 || target > 7) return 0;
        // A chosen weekday is reached by going forward 0 to 6 days: from Wednesday (4) to Monday
        // (2) is (2 - 4 + 7) % 7 = 5 days. Home and End stay in the week from Sunday to Saturday,
        // so Home on Wednesday goes back 3 days.
        int delta = edge ? target - f.wday : (target - f.wday + 7) % 7;
        cand = COleDateTime(quilex::LinearToOleDate(Linear(m_datetime) + delta));
        if (cand.GetStatus() != COleDateTime::valid) return 0;
      }
      break;
    case GXDT_MONTH:
    case GXDT_MONTHNAME:
      snap = edge ? 5 : 4;
      // The month wraps without changing the year. A day the new month lacks is lowered below, so
      // 31 January steps to the last day of February.
      if (step) f.mo = up ? (f.mo == 12 ? 1 : f.mo + 1) : (f.mo == 1 ? 12 : f.mo - 1);
      else if (edge) f.mo = nCode == GXDT_NOTIFY_HOME ? 1 : 12;
      else {
        int m = nId == GXDT_MONTH ? nValue : nValue + 1;
        if (m < 1 || m > 12) return 0;
        f.mo = m;
      }
      if (!FixMonthEnd(f, cand)) return 0;
      break;
    case GXDT_YEAR2:
    case GXDT_YEAR4:
      snap = 5;
      // Years stop at the limits instead of wrapping. 29 February 2024 stepped up by one year
      // becomes 28 February 2025.
      if (step) f.y = std::clamp(up ? f.y + by : f.y - by, 100, 9999);
      else if (edge) f.y = nCode == GXDT_NOTIFY_HOME ? m_dtMin.GetYear() : m_dtMax.GetYear();
      else if (nId == GXDT_YEAR4) f.y = nValue;
      else {
        if (nValue < 0 || nValue > 99) return 0;
        // With GXDT_DTS_Y2KFIX the current century is kept: typing 5 while the year is 1987 gives
        // 1905. Otherwise GetCenturyOffset decides.
        int offset = (m_dwCtrlStyle & GXDT_DTS_Y2KFIX) ? f.y / 100 * 100 : GetCenturyOffset(nValue);
        if (offset < 0) return 0;
        f.y = nValue + offset;
      }
      if (f.y < 100 || f.y > 9999) return 0;
      if (!FixMonthEnd(f, cand)) return 0;
      break;
    default: return 0;
  }
  // The range comes first, so OnChanging sees the value after any snapping. GXDT_NOTIFY_VALIDATE
  // stops between the two and changes nothing.
  if (!CheckDateRange(cand, snap)) return 0;
  if (nCode == GXDT_NOTIFY_VALIDATE) return 1;
  if (!OnChanging(cand)) return 0;
  m_datetime = cand;
  quilex::DateFields nf;
  quilex::SplitDateTime(m_datetime, nf);
  // Old and new fields are compared because one edit can change several: a new month may lower the
  // day and usually alters the weekday.
  int mask = 0;
  if (nf.h != old.h) mask |= GXDT_HOUR12 | GXDT_HOUR24 | GXDT_AMPM;
  if (nf.mi != old.mi) mask |= GXDT_MINUTE;
  if (nf.s != old.s) mask |= GXDT_SECOND;
  if (nf.wday != old.wday) mask |= GXDT_DAYNAME;
  if (nf.d != old.d) mask |= GXDT_DAY;
  if (nf.mo != old.mo) mask |= GXDT_MONTH | GXDT_MONTHNAME;
  if (nf.y != old.y) mask |= GXDT_YEAR2 | GXDT_YEAR4;
  // The edited field is always included, so its gadget returns to the stored value even if
  // snapping left that value as it was.
  LoadFields(mask | nId);
  m_nStateFlags |= 0x1;
  OnChanged();
  // The window is tested again because the control also works without one, and because OnChanged
  // may just have run the parent's handler.
  if (GetSafeHwnd()) UpdateWindow();
  return 1;
}

int CGXBDateTimeCtrl::OnGadgetNotify(int nCode, int nFieldId, int nValue) {
  if (nCode == GXDT_NOTIFY_TYPING) {
    if (nValue) m_nStateFlags |= 0x4;
    else m_nStateFlags &= ~0x4;
    return 1;
  }
  if (nCode == GXDT_NOTIFY_TYPED) {
    if (IsAutoAdvance()) {
      NextField();
      return 1;
    }
    return HandleField(nFieldId, GXDT_NOTIFY_SET, nValue);
  }
  if (nFieldId == GXDT_BUTTON) {
    if (nCode == GXDT_NOTIFY_BUTTON) PopupCalendar();
    return 1;
  }
  // The spin gadget has no value of its own; its steps go to whichever field is current. If that
  // is literal text, HandleField finds no matching id and returns 0.
  if (nFieldId == GXDT_SPIN) {
    if (m_nCurGadget < 0 || m_nCurGadget >= GetGadgetCount()) return 0;
    return HandleField(m_gadgets[(size_t)m_nCurGadget]->m_nFieldId, nCode, nValue);
  }
  return HandleField(nFieldId, nCode, nValue);
}

void CGXBDateTimeCtrl::OnChanged() {
  // The message is sent, not posted, so the parent's handler finishes before the edit continues.
  // The WS_EX_NOPARENTNOTIFY style silences it.
  if (!GetSafeHwnd() || (GetExStyle() & WS_EX_NOPARENTNOTIFY)) return;
  CWnd* parent = GetParent();
  if (parent) parent->SendMessage(WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(), 0x100), (LPARAM)(UINT_PTR)GetSafeHwnd());
}

void CGXBDateTimeCtrl::Beep() {
  ++m_nBeeps;
  ::MessageBeep((UINT)-1);
}

// ---- navigation ---------------------------------------------------------------------------------

int CGXBDateTimeCtrl::FirstField() const {
  for (int i = m_nFixedCount; i < GetGadgetCount(); ++i)
    if (m_gadgets[(size_t)i]->m_nStyle & CGXBDTGadget::styleFocus) return i;
  return -1;
}

int CGXBDateTimeCtrl::LastField() const {
  for (int i = GetGadgetCount() - 1; i >= m_nFixedCount; --i)
    if (m_gadgets[(size_t)i]->m_nStyle & CGXBDTGadget::styleFocus) return i;
  return -1;
}

void CGXBDateTimeCtrl::SetCurrentGadget(int nIndex) {
  if (nIndex < 0 || nIndex >= GetGadgetCount()) return;
  // The old gadget is deselected while m_nCurGadget still points to it. Choosing the current
  // gadget again selects it anew without deselecting it first.
  if (m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount() && m_nCurGadget != nIndex)
    m_gadgets[(size_t)m_nCurGadget]->Select(FALSE);
  m_nCurGadget = nIndex;
  m_gadgets[(size_t)nIndex]->Select(TRUE);
  ScrollIntoView(nIndex);
}

BOOL CGXBDateTimeCtrl::NextField() {
  // Starting no lower than m_nFixedCount makes the search work from index 0, where Rebuild leaves
  // it. It does not wrap: at the last field the result is FALSE and the current gadget stays.
  for (int i = std::max(m_nCurGadget + 1, m_nFixedCount); i < GetGadgetCount(); ++i)
    if (m_gadgets[(size_t)i]->m_nStyle & CGXBDTGadget::styleFocus) {
      SetCurrentGadget(i);
      return TRUE;
    }
  return FALSE;
}

BOOL CGXBDateTimeCtrl::PrevField() {
  // The current index can equal the gadget count when there are no fields, so it is capped before
  // being used.
  for (int i = std::min(m_nCurGadget - 1, GetGadgetCount() - 1); i >= m_nFixedCount; --i)
    if (m_gadgets[(size_t)i]->m_nStyle & CGXBDTGadget::styleFocus) {
      SetCurrentGadget(i);
      return TRUE;
    }
  return FALSE;
}

void CGXBDateTimeCtrl::ScrollIntoView(int nIndex) {
  if (!GetSafeHwnd() || nIndex < m_nFixedCount) return;
  CRect rc;
  GetClientRect(rc);
  KeepInView(nIndex, rc.left, rc.right);
  Invalidate(FALSE);
}

// Field rectangles are in unscrolled coordinates, and the fixed gadgets cover m_nFixedWidth at the
// right. In a width of 100 with 20 fixed, a field from 90 to 120 ends 41 past the limit of 79, so
// the offset becomes 41.
void CGXBDateTimeCtrl::KeepInView(int nIndex, int nLeft, int nRight) {
  if (nIndex < m_nFixedCount || nIndex >= GetGadgetCount()) return;
  int left = nLeft + 1 + m_nScrollOffset;
  int right = nRight - 1 - m_nFixedWidth + m_nScrollOffset;
  const CRect& r = m_gadgets[(size_t)nIndex]->m_rect;
  if (r.left < left) m_nScrollOffset = r.left - 1;
  else if (r.right > right) {
    m_nScrollOffset += r.right - right;
    // For a field wider than the visible space, showing its left edge takes priority.
    if (r.left < nLeft + 1 + m_nScrollOffset) m_nScrollOffset = r.left - 1;
  }
  m_nScrollOffset = std::max(0, m_nScrollOffset);
}

int CGXBDateTimeCtrl::HitTest(CPoint pt) const {
  auto hits = [](const CGXBDTGadget* g) {
    return (g->m_nStyle & (CGXBDTGadget::styleFocus | CGXBDTGadget::styleMouse)) != 0;
  };
  // Fixed gadgets do not scroll, so the point is compared with their rectangles as it is.
  for (int i = 0; i < m_nFixedCount; ++i)
    if (hits(m_gadgets[(size_t)i]) && m_gadgets[(size_t)i]->m_rect.PtInRect(pt)) return i;
  int last = -1;
  for (int i = m_nFixedCount; i < GetGadgetCount(); ++i) {
    const CGXBDTGadget* g = m_gadgets[(size_t)i];
    if (!hits(g)) continue;
    // Fields are matched by horizontal position only. A click on literal text goes to the next
    // field on its right, and one beyond the end goes to the last field.
    if (g->m_rect.right >= pt.x + m_nScrollOffset) return i;
    last = i;
  }
  if (last >= 0) return last;
  return m_nFixedCount < GetGadgetCount() ? m_nFixedCount : -1;
}

// ---- layout and drawing -------------------------------------------------------------------------------

void CGXBDateTimeCtrl::LayoutWith(CDC* pDC, int nRight, int nHeight) {
  CFont* old = m_hFont ? pDC->SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
  int x = 1, right = nRight;
  m_nFixedWidth = 0;
  // measured again when the font is another (a handle may be reused)
  HFONT font = (HFONT)::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT);
  // Zeroed because the whole structure is compared byte by byte with the one from the last
  // measurement.
  LOGFONT lf = {};
  if (font) ::GetObject(font, sizeof lf, &lf);
  bool measure = !font || font != m_hMeasuredFont || m_measured.size() != m_gadgets.size() ||
                 std::memcmp(&lf, &m_lfMeasured, sizeof lf) != 0;
  if (measure) m_measured.assign(m_gadgets.size(), CSize());
  for (size_t i = 0; i < m_gadgets.size(); ++i) {
    CGXBDTGadget* g = m_gadgets[i];
    if (measure) {
      g->CalcSize(pDC);
      // A negative bottom from CalcSize asks for the full height. It is cached as -1 so that the
      // branch below restores the same mark when no measuring is needed.
      m_measured[i] = CSize(g->m_rect.Width(), g->m_rect.bottom < 0 ? -1 : g->m_rect.Height());
    } else {
      g->m_rect.SetRect(0, 0, m_measured[i].cx, m_measured[i].cy);
    }
    int w = g->m_rect.Width();
    int h = g->m_rect.bottom < 0 ? nHeight : g->m_rect.Height();
    int top = g->m_rect.bottom < 0 ? 0 : std::max(1, (nHeight - h) / 2);
    if (g->m_nStyle & CGXBDTGadget::styleFixed) {
      // Fixed gadgets are stacked inward from the right edge in vector order, so the button comes
      // to lie outermost with the spin gadget to its left. The fields run from x = 1 to the right.
      g->m_rect.SetRect(right - w, top, right, top + h);
      right -= w;
      m_nFixedWidth += w;
    } else {
      g->m_rect.SetRect(x, top, x + w, top + h);
      x += w;
    }
  }
  m_hMeasuredFont = font;
  m_lfMeasured = lf;
  if (old) pDC->SelectObject(old);
}

void CGXBDateTimeCtrl::LayoutGadgets() {
  if (!GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(rc);
  CClientDC dc(this);
  LayoutWith(&dc, rc.right, rc.Height());
}

void CGXBDateTimeCtrl::DrawGadgets(CDC* pDC) {
  CFont* old = m_hFont ? pDC->SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
  CRect clip;
  pDC->GetClipBox(clip);
  for (int i = 0; i < m_nFixedCount; ++i) {
    CGXBDTGadget* g = m_gadgets[(size_t)i];
    g->Draw(pDC);
    // Taking the fixed gadgets out of the clip region keeps scrolled fields from being painted
    // over them.
    pDC->ExcludeClipRect(g->m_rect);
  }
  // Moving the origin lets the fields draw at their unscrolled rectangles; it is put back before
  // returning.
  POINT org = pDC->OffsetViewportOrg(-m_nScrollOffset, 0);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetBkColor(m_crTextBack);
  pDC->SetTextColor(m_crText);
  for (int i = m_nFixedCount; i < GetGadgetCount(); ++i) m_gadgets[(size_t)i]->Draw(pDC);
  pDC->SetViewportOrg(org);
  if (old) pDC->SelectObject(old);
}

void CGXBDateTimeCtrl::DrawFieldsInline(CDC* pDC, const std::function<void(CGXBDTGadget*)>& drawField) {
  // Draws neighbouring gadgets as one string where their text has no slack. "05.03.2024" goes out
  // in a single TextOut, while in "5.3.2024" the one-digit day and month are drawn alone, as their
  // text is shorter than m_nDigits. drawField is called only for gadgets drawn singly.
  UINT oldAlign = pDC->SetTextAlign(TA_TOP | TA_LEFT);
  auto drawOne = [&](CGXBDTGadget* g) {
    // A gadget's own drawing runs under the caller's text alignment. The alignment and colour the
    // runs need are set again afterwards.
    pDC->SetTextAlign(oldAlign);
    if (drawField) drawField(g);
    else g->Draw(pDC);
    pDC->SetTextAlign(TA_TOP | TA_LEFT);
    pDC->SetTextColor(m_crText);
  };
  CString run;
  CPoint at;
  CGXBDTGadget* first = nullptr;  // the run's first field
  int count = 0;                  // and how many it holds
  auto flush = [&] {
    if (count == 1) drawOne(first);
    else if (!run.IsEmpty()) pDC->TextOut(at.x, at.y, run);
    run.Empty();
    count = 0;
  };
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(m_crText);
  for (int i = m_nFixedCount; i < GetGadgetCount(); ++i) {
    CGXBDTGadget* g = m_gadgets[(size_t)i];
    CString text = g->GetText();
    auto* num = dynamic_cast<CGXBDTNumericGadget*>(g);
    // A selected gadget never joins a run, so it always gets its own drawing.
    bool tight = !g->m_bSelected && (g->m_nFieldId < 0 || (num && text.GetLength() == num->m_nDigits));
    if (!tight) {
      flush();
      drawOne(g);
      continue;
    }
    if (run.IsEmpty()) at = g->m_rect.TopLeft(), first = g;
    run += text;
    ++count;
  }
  flush();
  pDC->SetTextAlign(oldAlign);
}

void CGXBDateTimeCtrl::OnPaintControl() {
  CPaintDC dc(this);
  // The background colour is chosen at each paint, which is why WM_ENABLE only has to invalidate.
  // As WM_ERASEBKGND does nothing, the fill below is what clears the window.
  m_crBack = IsWindowEnabled() ? ::GetSysColor(COLOR_WINDOW) : ::GetSysColor(m_nDisabledSysColor);
  CRect rc;
  GetClientRect(rc);
  dc.FillSolidRect(rc, m_crBack);
  DrawGadgets(&dc);
}

// ---- window ---------------------------------------------------------------------------------------------

BOOL CGXBDateTimeCtrl::Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                              LPVOID lpParam) {
  LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
  if (!CWnd::CreateEx(dwExStyle, cls, "", dwStyle | WS_CHILD, rect, pParentWnd, nID, lpParam)) return FALSE;
  HFONT font = pParentWnd ? (HFONT)pParentWnd->SendMessage(WM_GETFONT) : nullptr;
  m_hFont = font ? font : (HFONT)::GetStockObject(SYSTEM_FONT);
  // The gadgets are built after the window, so messages sent during creation meet an empty list,
  // and WindowProc must cope with that.
  BuildGadgets(dwStyle & (GXDT_DTS_CALENDAR | GXDT_DTS_UPDOWN | GXDT_DTS_Y2KFIX));
  LayoutGadgets();
  return TRUE;
}

void CGXBDateTimeCtrl::ReleaseGadgetCapture() {
  if (m_pCaptureGadget) m_pCaptureGadget->OnCancelMode();
  m_pCaptureGadget = nullptr;
}

void CGXBDateTimeCtrl::OnKeyDownControl(UINT nChar) {
  switch (nChar) {
    case VK_LEFT: PrevField(); return;
    case VK_RIGHT: NextField(); return;
    case VK_TAB:
      if (::GetKeyState(VK_SHIFT) < 0) PrevField();
      else NextField();
      return;
    case VK_F4:
      if (m_dwCtrlStyle & GXDT_DTS_CALENDAR) PopupCalendar();
      return;
    default:
      if (m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount()) m_gadgets[(size_t)m_nCurGadget]->OnKeyDown(nChar);
  }
}

void CGXBDateTimeCtrl::OnCharControl(UINT nChar) {
  if (nChar == '\t') return;
  // Typing the separator that follows a field moves on to the next one: a dot after the day in
  // "05.03.2024" goes to the month. A literal made only of blanks accepts a space; any other must
  // be exactly one character long.
  int next = m_nCurGadget + 1;
  if (next >= m_nFixedCount && next < GetGadgetCount() && m_gadgets[(size_t)next]->m_nFieldId < 0) {
    CString lit = m_gadgets[(size_t)next]->GetText();
    CString trimmed = lit;
    trimmed.Trim();
    if ((trimmed.IsEmpty() && nChar == ' ') || (lit.GetLength() == 1 && (UINT)(BYTE)lit[0] == nChar)) {
      if (m_nCurGadget < GetGadgetCount()) {
        auto* num = dynamic_cast<CGXBDTNumericGadget*>(m_gadgets[(size_t)m_nCurGadget]);
        // A number still being typed is committed first. If it is refused, the character is
        // swallowed and the field stays current.
        if (num && num->IsTyping() && !num->CommitTyping()) return;
      }
      NextField();
      return;
    }
  }
  if (m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount()) m_gadgets[(size_t)m_nCurGadget]->OnChar(nChar);
}

void CGXBDateTimeCtrl::OnLButtonDownControl(UINT nFlags, CPoint pt) {
  int i = HitTest(pt);
  if (i < 0) return;
  CGXBDTGadget* g = m_gadgets[(size_t)i];
  if (g->m_nStyle & CGXBDTGadget::styleFocus) {
    // Focus is taken first, because WM_SETFOCUS selects the gadget that is current at that moment;
    // SetCurrentGadget then moves to the clicked one.
    if (::GetFocus() != GetSafeHwnd()) SetFocus();
    SetCurrentGadget(i);
  }
  if (g->m_nStyle & CGXBDTGadget::styleMouse) {
    CPoint p = pt;
    // Scrolling fields have rectangles in unscrolled coordinates, so the point is converted before
    // it is passed on.
    if (!(g->m_nStyle & CGXBDTGadget::styleFixed)) p.x += m_nScrollOffset;
    g->OnLButtonDown(nFlags, p);
  }
}

LRESULT CGXBDateTimeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  bool any = !m_gadgets.empty();
  switch (message) {
    case WM_PAINT: OnPaintControl(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (!any) break;
      OnKeyDownControl((UINT)wParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN && (m_dwCtrlStyle & GXDT_DTS_CALENDAR)) {
        PopupCalendar();
        return 0;
      }
      break;
    case WM_CHAR:
      if (!any) break;
      OnCharControl((UINT)wParam);
      return 0;
    case WM_SETFOCUS:
      // A Tab key held down means the focus arrived by tabbing, so editing starts at the first
      // field, or at the last with Shift. Otherwise the previous current gadget is selected again.
      if (::GetKeyState(VK_TAB) < 0) {
        int i = ::GetKeyState(VK_SHIFT) < 0 ? LastField() : FirstField();
        if (i >= 0) SetCurrentGadget(i);
      } else if (m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount()) {
        m_gadgets[(size_t)m_nCurGadget]->Select(TRUE);
      }
      break;
    case WM_KILLFOCUS:
      if (m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount()) m_gadgets[(size_t)m_nCurGadget]->Select(FALSE);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLButtonDownControl((UINT)wParam, pt); return 0;
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      if (m_pCaptureGadget) {
        CPoint p = pt;
        if (!(m_pCaptureGadget->m_nStyle & CGXBDTGadget::styleFixed)) p.x += m_nScrollOffset;
        if (message == WM_LBUTTONUP) m_pCaptureGadget->OnLButtonUp((UINT)wParam, p);
        else m_pCaptureGadget->OnMouseMove((UINT)wParam, p);
        return 0;
      }
      break;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      // For WM_CAPTURECHANGED lParam is the window gaining the capture; when that is this control,
      // nothing has been lost.
      if (m_pCaptureGadget && (message == WM_CANCELMODE || (HWND)lParam != GetSafeHwnd())) {
        CGXBDTGadget* g = m_pCaptureGadget;
        // Cleared before the call, so a capture message arriving while the gadget cancels does not
        // reach it a second time.
        m_pCaptureGadget = nullptr;
        g->OnCancelMode();
      } else if (message == WM_CANCELMODE && m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount()) {
        m_gadgets[(size_t)m_nCurGadget]->OnCancelMode();
      }
      break;
    case WM_SIZE:
      LayoutGadgets();
      Invalidate(FALSE);
      break;
    case WM_SETFONT:
      m_hFont = (HFONT)wParam;
      LayoutGadgets();
      if (LOWORD(lParam)) Invalidate(FALSE);
      return 0;
    case WM_GETFONT: return (LRESULT)m_hFont;
    case WM_ENABLE: Invalidate(FALSE); break;
    case WM_SYSCOLORCHANGE:
      m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
      m_crTextBack = ::GetSysColor(COLOR_WINDOW);
      for (CGXBDTGadget* g : m_gadgets) g->OnSysColorChange();
      break;
    // Rebuilds without comparing, because month and day names can change while the picture stays
    // the same.
    case WM_WININICHANGE: Rebuild(); break;
    case WM_DESTROY:
      ReleaseGadgetCapture();
      DeleteCalendar();
      m_nCurGadget = 0;
      m_nScrollOffset = 0;
      break;
    case GXDT_CAL_CHOSEN:
    case GXDT_CAL_CLOSED: OnCalendarMessage(message); return 0;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- calendar -------------------------------------------------------------------------------------

CGXBCalendar* CGXBDateTimeCtrl::CreateCalendar() { return new CGXBPopupCalendar; }

void CGXBDateTimeCtrl::DeleteCalendar() {
  if (!m_pPopupCalendar) return;
  CGXBCalendar* cal = m_pPopupCalendar;
  // The pointer is cleared before the delete, so a calendar message arriving during destruction is
  // ignored by OnCalendarMessage and cannot cause a second delete.
  m_pPopupCalendar = nullptr;
  delete cal;
}

void CGXBDateTimeCtrl::PopupCalendar() {
  if (!GetSafeHwnd() || m_pPopupCalendar) return;
  // The current gadget drops any input in progress before the calendar opens.
  if (m_nCurGadget >= 0 && m_nCurGadget < GetGadgetCount()) m_gadgets[(size_t)m_nCurGadget]->OnCancelMode();
  CGXBCalendar* cal = CreateCalendar();
  auto* popup = dynamic_cast<CGXBPopupCalendar*>(cal);
  if (popup) popup->SetDeactivateMode(0);
  cal->SetOptions(cal->GetOptions() | 0x1000200);
  cal->m_nOtherMonthStyle |= 0x102;
  cal->SetPageDate(m_datetime);
  cal->SelectDate(m_datetime, TRUE);
  CRect rc;
  GetWindowRect(rc);
  BOOL ok = popup ? popup->CreatePopup(0x90040001, rc, this) : cal->Create(WS_VISIBLE, rc, this, 0);
  if (!ok) {
    delete cal;
    return;
  }
  // Set only once creation has succeeded. Calendar messages that arrive earlier find a null
  // pointer and are ignored, and a failed calendar is deleted above.
  m_pPopupCalendar = cal;
}

void CGXBDateTimeCtrl::OnCalendarMessage(UINT message) {
  if (!m_pPopupCalendar) return;
  if (message == GXDT_CAL_CHOSEN && m_pPopupCalendar->HasSelection()) {
    quilex::DateFields f, t;
    if (quilex::SplitDateTime(m_pPopupCalendar->GetSelectedDate(), f) && quilex::SplitDateTime(m_datetime, t)) {
      // The calendar supplies only the date; the time of day stays. Choosing 5 March while the
      // value is at 14:30 gives 5 March 14:30.
      f.h = t.h, f.mi = t.mi, f.s = t.s;
      COleDateTime v;
      // Level 0 forbids snapping, so a date outside the range is dropped and the old value stays.
      if (quilex::JoinDateTime(f, v) && CheckDateRange(v, 0) && OnChanging(v)) {
        m_datetime = v;
        m_nStateFlags |= 0x1;
        LoadFields(0xFFFF);
        OnChanged();
      }
    }
  }
  // The calendar is deleted whether or not a date was accepted, and only after its selection has
  // been read.
  DeleteCalendar();
  OnCalendarClosed();
}

void CGXBDateTimeCtrl::OnCalendarClosed() {
  if (GetSafeHwnd()) SetFocus();
}
