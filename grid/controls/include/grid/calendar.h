// The month calendar: a title with the month and year and paging buttons,
// a bar of day names and a page of 6 x 7 day boxes.  The pop-up variant is
// what the date-time control opens below itself; it reports the chosen day
// to its owner (0x7D7) or that it closed without a choice (0x7D8) and hides.
#pragma once

#include <platform/datetime.h>
#include <platform/gdi.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

#include <vector>

// Notifications posted to the owner.
constexpr UINT GXCAL_SELCHANGE = 0x7D5;
constexpr UINT GXCAL_MARKCHANGE = 0x7D6;
constexpr UINT GXCAL_CHOSEN = 0x7D7;
constexpr UINT GXCAL_CLOSED = 0x7D8;
// Commands of the title buttons.
constexpr UINT GXCAL_ID_NEXTMONTH = 20029;
constexpr UINT GXCAL_ID_PREVYEAR = 20030;
constexpr UINT GXCAL_ID_NEXTYEAR = 20031;
constexpr UINT GXCAL_ID_PREVMONTH = 20032;

// Calendar options.
enum : int {
  GXCAL_CLOSEONCHOICE = 0x100,
  GXCAL_SELECTOTHERMONTH = 0x200,
  GXCAL_BOXSELECT = 0x4000,
  GXCAL_BOXMARK = 0x8000,
  GXCAL_FITFONTS = 0x10000,
  GXCAL_SIZETOCONTENT = 0x20000,
  GXCAL_REPORTSELECT = 0x40000,
  GXCAL_MONTHBUTTONS = 0x80000,
  GXCAL_YEARBUTTONS = 0x100000,
  GXCAL_KEYBOARD = 0x200000,
  GXCAL_FIXEDPAGE = 0x400000,
  GXCAL_RESIZE = 0x800000,
  GXCAL_DRAGSELECT = 0x1000000,
};

// A drawn part of the calendar (title, day bar, day box).  Draw paints the
// interior, the outer line, the bevel and the mark frame, each as the style
// bits say for the selected or unselected state; the content is drawn by
// the caller.
class CGXBPanel : public CObject {
 public:
  virtual void DrawMarkFrame(CDC* pDC);
  virtual void Draw(CDC* pDC);
  virtual void DrawBevel(CDC* pDC);
  virtual void DrawLine(CDC* pDC);
  virtual void FillInterior(CDC* pDC);

  CRect m_rect;
  int m_nStyle = 0x17F;
  int m_nOptions = 0;
  int m_nBevel = 3;
  BOOL m_bSelected = FALSE;
  BOOL m_bMarked = FALSE;
  CString m_strText;
  COLORREF m_crLine = 0, m_crMark = RGB(255, 0, 0), m_crText = 0, m_crGray = RGB(128, 128, 128);
  COLORREF m_crFace = RGB(192, 192, 192);  // the interior
  CRect ContentRect() const;
  // whether the outer line, the bevel and the mark frame show in the
  // panel's present state
  BOOL ShowsLine() const { return (m_nStyle & (m_bSelected ? 0x8 : 0x10)) != 0; }
  BOOL ShowsBevel() const { return (m_nStyle & (m_bSelected ? 0x2 : 0x4)) != 0; }
  BOOL ShowsMark() const { return m_bMarked && (m_nStyle & (m_bSelected ? 0x20 : 0x40)) != 0; }
};

// The title panel: the month and year between the paging buttons it shows
// (the year buttons and the month buttons, each also as the calendar's
// options allow).
class CGXBCalTitle : public CGXBPanel {
 public:
  BOOL m_bShowYearButtons = TRUE;
  BOOL m_bShowMonthButtons = TRUE;
};

// The bar of day names; its first column shows m_nFirstDay (1 = Sunday),
// and every page starts on that weekday.
class CGXBDayBar : public CGXBPanel {
 public:
  int m_nFirstDay = 1;
};

class CGXBDayBox : public CGXBPanel {
 public:
  COleDateTime m_date;
  BOOL m_bOtherMonth = FALSE;
};

class CGXBCalendar : public CWnd {
  DECLARE_DYNAMIC(CGXBCalendar)
 public:
  CGXBCalendar();
  ~CGXBCalendar() override;

 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID, LPVOID lpParam = nullptr);
  virtual void NextDay(BOOL bSelection);
  virtual void PrevDay(BOOL bSelection);
  virtual void NextWeek(BOOL bSelection);
  virtual void PrevWeek(BOOL bSelection);
  virtual void NextMonth(BOOL bSelection);
  virtual void PrevMonth(BOOL bSelection);
  virtual void NextYear(BOOL bSelection);
  virtual void PrevYear(BOOL bSelection);
  virtual BOOL MoveSelectionBy(const COleDateTimeSpan& span);
  virtual BOOL MovePageBy(const COleDateTimeSpan& span);
  virtual void MarkDate(const COleDateTime& date, BOOL bMark);
  virtual void SelectDate(const COleDateTime& date, BOOL bSelect);
  virtual void ToggleSelect(const COleDateTime& date);
  virtual void ToggleMark(const COleDateTime& date);
  virtual BOOL IsValidPage(int nYear, int nMonth, int nDay);
  virtual void LoadSysColors();
  virtual void OnInvalidDate();
  virtual UINT GetClassStyle() { return CS_DBLCLKS; }

  BOOL GoToPage(const COleDateTime& date, BOOL bRedraw);
  // The page date shown without a window (before Create).
  void SetPageDate(const COleDateTime& date) { m_dtPage = Noon(date); }
  const COleDateTime& GetPageDate() const { return m_dtPage; }
  BOOL HasSelection() const { return m_pSelected != nullptr; }
  COleDateTime GetSelectedDate() const { return m_dtSelected; }
  const CGXBDayBox& GetBox(int i) const { return m_boxes[(size_t)i]; }
  CGXBCalTitle& GetTitle() { return m_title; }
  CGXBDayBar& GetDayBar() { return m_dayBar; }
  int GetOptions() const { return m_nOptions; }
  void SetOptions(int n) { m_nOptions = n; }
  CString GetTitleText() const;
  // the fonts of the title, the day bar and the days as made
  const LOGFONT& GetTitleFont() const { return m_lfTitle; }
  const LOGFONT& GetDayBarFont() const { return m_lfDayBar; }
  const LOGFONT& GetDaysFont() const { return m_lfDays; }
  // The box under a point of the client area; -1 when none.
  int HitBox(CPoint pt) const;
  // The size the calendar needs for its content with the DC's fonts.
  CSize CalcContentSize(CDC* pDC);
  void BuildPage();
  void Layout();
  static COleDateTime Noon(const COleDateTime& d);

  int m_nBevel = 2;
  CWnd* m_pNotifyWnd = nullptr;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bCreated = FALSE;
  int m_nOtherMonthStyle = 0x101;
  int m_nPanelStyle = 0x1000017F;
  int m_nOptions = 0x39C000;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Notify(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnPaintCalendar();
  BOOL OnKey(UINT nChar);
  void OnButtonDown(CPoint pt);
  void OnButtonUp(CPoint pt);
  void OnMouseMoveCal(CPoint pt);
  void ClickBox(int i);
  void EndTracking();
  void MoveMonthOrYear(BOOL bSelection, int nMonths, int nYears);
  void SelectShownInBox(int i);
  void RepaintBox(int i);
  CRect TitleButtonRect(int nIndex) const;
  void InitFontTemplates();
  // fits the three templates to their panels
  void FitFonts();

  COleDateTime m_dtPage;
  COleDateTime m_dtSelected;
  COleDateTime* m_pSelected = nullptr;
  COleDateTime m_dtFocus;
  std::vector<CGXBDayBox> m_boxes;
  int m_nSelectedBox = -1;
  BOOL m_bTracking = FALSE;
  BOOL m_bRestoreSelection = FALSE;
  COleDateTime m_dtRestore;
  std::vector<DATE> m_markedDates;
  CGXBCalTitle m_title;
  CGXBDayBar m_dayBar;
  // the font templates of the title, the day bar and the days, and the
  // fonts made from them
  LOGFONT m_lfTitle{}, m_lfDayBar{}, m_lfDays{};
  CFont m_fontTitle, m_fontDayBar, m_fontDays;
  COLORREF m_crText = 0, m_crGrayText = 0, m_crBtnFace = 0;
  int m_nPressedButton = -1;
};

class CGXBPopupCalendar : public CGXBCalendar {
  DECLARE_DYNAMIC(CGXBPopupCalendar)
 public:
  CGXBPopupCalendar();
  ~CGXBPopupCalendar() override;
  UINT GetClassStyle() override { return CS_SAVEBITS | CS_DBLCLKS; }
  // Places the calendar against the owner's rectangle inside the work area
  // of the nearest monitor (below it with style bit 0x1, else to its right).
  virtual BOOL CreatePopup(DWORD dwStyle, const RECT& ownerRect, CWnd* pOwner, LPVOID reserved = nullptr);
  // 1: losing the activation reports the selected day; else it closes.
  int SetDeactivateMode(int nMode) {
    int old = m_nDeactivateMode;
    m_nDeactivateMode = nMode;
    return old == 0 ? 2 : 1;
  }
  int m_nDeactivateMode = 1;
  // Where the pop-up goes for a content size (screen coordinates).
  static CRect PlacePopup(const CRect& ownerRect, CSize size, DWORD dwStyle, const CRect& workArea);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
