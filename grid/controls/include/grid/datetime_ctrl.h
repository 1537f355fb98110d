// The date-time control: one date-time value edited as a row of small
// fields (gadgets) built from a format picture: numbers, name lists, literal
// text, and optionally a drop-down button that opens a month calendar and a
// spin button.  Every accepted change is stored at once and reported to the
// parent.  The field rules (wrapping, month ends, range snapping, two-digit
// years) work without a window, so the grid's cells convert values with
// hidden instances.
#pragma once

#include <platform/datetime.h>
#include <platform/gdi.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

#include <functional>
#include <string>
#include <vector>

class CGXBDateTimeCtrl;
class CGXBCalendar;

// Field ids of the gadgets.
enum : int {
  GXDT_HOUR12 = 1,
  GXDT_HOUR24 = 2,
  GXDT_MINUTE = 4,
  GXDT_SECOND = 8,
  GXDT_AMPM = 16,
  GXDT_DAY = 32,
  GXDT_DAYNAME = 64,
  GXDT_MONTH = 128,
  GXDT_MONTHNAME = 256,
  GXDT_YEAR2 = 512,
  GXDT_YEAR4 = 1024,
  GXDT_BUTTON = 0x4000,
  GXDT_SPIN = 0x8000,
};

// Window styles of the control.
constexpr DWORD GXDT_DTS_CALENDAR = 0x0001;
constexpr DWORD GXDT_DTS_UPDOWN = 0x0002;
constexpr DWORD GXDT_DTS_Y2KFIX = 0x0010;

// Notification codes a gadget reports to its control.
enum : int {
  GXDT_NOTIFY_UP = 1,
  GXDT_NOTIFY_DOWN = 2,
  GXDT_NOTIFY_UPBY = 3,
  GXDT_NOTIFY_DOWNBY = 4,
  GXDT_NOTIFY_BUTTON = 5,
  GXDT_NOTIFY_VALIDATE = 6,
  GXDT_NOTIFY_SET = 7,
  GXDT_NOTIFY_HOME = 8,
  GXDT_NOTIFY_END = 9,
  GXDT_NOTIFY_TYPING = 10,
  GXDT_NOTIFY_TYPED = 11,
};

// Messages of the pop-up calendar to its owner.
constexpr UINT GXDT_CAL_CHOSEN = 0x7D7;
constexpr UINT GXDT_CAL_CLOSED = 0x7D8;

class CGXBDTGadget : public CObject {
 public:
  enum { styleFocus = 0x1, styleMouse = 0x2, styleFixed = 0x4 };
  CGXBDTGadget() = default;
  ~CGXBDTGadget() override;

  virtual void CalcSize(CDC* pDC);
  virtual void Draw(CDC* pDC);
  virtual void Select(BOOL bSelect);
  virtual void OnKeyDown(UINT nChar) { (void)nChar; }
  virtual void OnChar(UINT nChar) { (void)nChar; }
  virtual void OnLButtonDown(UINT nFlags, CPoint pt) { (void)nFlags, (void)pt; }
  virtual void OnLButtonUp(UINT nFlags, CPoint pt) { (void)nFlags, (void)pt; }
  virtual void OnMouseMove(UINT nFlags, CPoint pt) { (void)nFlags, (void)pt; }
  virtual void OnCancelMode() {}
  virtual void OnTimer() {}
  virtual void OnSysColorChange() {}
  // The text the field shows now (empty for buttons).
  virtual CString GetText() const { return CString(); }
  // Loads the field's value from the owner's value (no repaint).
  virtual void SetValue(int nValue) { m_nValue = nValue; }

  void Invalidate();
  // Starts a thread timer that calls OnTimer; KillGadgetTimer stops it.
  void StartGadgetTimer(UINT nElapse);
  void KillGadgetTimer();
  BOOL HasTimer() const { return m_nTimer != 0; }

  CRect m_rect;
  BOOL m_bSelected = FALSE;
  int m_nStyle = styleFocus;
  int m_nFieldId = -1;
  int m_nValue = 0;
  CGXBDateTimeCtrl* m_pCtrl = nullptr;

 protected:
  UINT_PTR m_nTimer = 0;
};

// Literal text between the fields.
class CGXBDTStaticGadget : public CGXBDTGadget {
 public:
  explicit CGXBDTStaticGadget(const CString& text) : m_strText(text) { m_nStyle = 0; }
  void CalcSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  CString GetText() const override { return m_strText; }
  CString m_strText;
};

// A number between a minimum and a maximum, typed digit by digit.
class CGXBDTNumericGadget : public CGXBDTGadget {
 public:
  CGXBDTNumericGadget(int nId, int nMin, int nMax, int nDigits, BOOL bPad);
  void CalcSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void Select(BOOL bSelect) override;
  void OnKeyDown(UINT nChar) override;
  void OnChar(UINT nChar) override;
  void OnCancelMode() override;
  CString GetText() const override;
  // Offers the typed digits to the control; FALSE when they were refused.
  BOOL CommitTyping();
  BOOL IsTyping() const { return m_nPending > 0; }

  int m_nMin, m_nMax, m_nDigits;
  BOOL m_bPad;
  int m_nTyped = 0;
  int m_nPending = 0;
};

// One of a list of names (months, days, AM/PM), chosen by typing its first
// letters or by stepping.
class CGXBDTListGadget : public CGXBDTGadget {
 public:
  CGXBDTListGadget(int nId, std::vector<CString> names);
  void CalcSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void Select(BOOL bSelect) override;
  void OnKeyDown(UINT nChar) override;
  void OnChar(UINT nChar) override;
  void OnTimer() override;
  CString GetText() const override;
  // First item from nFrom on (wrapping) that begins with the prefix and
  // whose index the control accepts; -1 when none.
  int FindItem(const CString& prefix, int nFrom) const;

  std::vector<CString> m_names;
  CString m_strPrefix;
  CString m_strPending;  // the first bytes of a character typed byte by byte
  static constexpr UINT kPrefixTimeout = 2000;
};

// The drop-down button that opens the calendar.
class CGXBDTButtonGadget : public CGXBDTGadget {
 public:
  CGXBDTButtonGadget();
  void CalcSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint pt) override;
  void OnLButtonUp(UINT nFlags, CPoint pt) override;
  void OnMouseMove(UINT nFlags, CPoint pt) override;
  void OnCancelMode() override;
  // The button as drawn in a rectangle (also for inactive grid cells).
  static void DrawButton(CDC* pDC, const CRect& rect, BOOL bPressed);
  // The button's raised (or pressed) frame filled with the button face.
  static void DrawFrame(CDC* pDC, const CRect& rect, BOOL bPressed);
  BOOL m_bPressed = FALSE;
  BOOL m_bTracking = FALSE;
};

// Up and down arrows that step the current field, with auto-repeat.
class CGXBDTSpinGadget : public CGXBDTGadget {
 public:
  CGXBDTSpinGadget();
  void CalcSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint pt) override;
  void OnLButtonUp(UINT nFlags, CPoint pt) override;
  void OnMouseMove(UINT nFlags, CPoint pt) override;
  void OnCancelMode() override;
  void OnTimer() override;
  virtual UINT GetInitialDelay() const;
  virtual UINT GetRepeatDelay() const;
  // The spin as drawn in a rectangle; nPressed 1 upper half, 2 lower half.
  static void DrawSpin(CDC* pDC, const CRect& rect, int nPressed);
  // Step size after nRepeat timer ticks: 1, 2 from the 21st, 5 from the 51st.
  static int StepForRepeat(int nRepeat) { return nRepeat <= 20 ? 1 : nRepeat <= 50 ? 2 : 5; }

  int m_nPressed = 0;  // half shown pressed: 1 upper, 2 lower
  int m_nTracked = 0;  // half the press began on
  int m_nRepeat = 0;
  BOOL m_bFirstDelay = FALSE;

 private:
  void Report(int nStep);
  void Release();
};

class CGXBDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CGXBDateTimeCtrl)
 public:
  // the control's gadgets, owned: the fixed ones first, then the format's
  using CGXBDTGadgetArray = std::vector<CGXBDTGadget*>;

  CGXBDateTimeCtrl();
  ~CGXBDateTimeCtrl() override;

 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);

  // The value (no range check, no notification); FALSE for an invalid value.
  BOOL SetDateTimeValue(const COleDateTime& value);
  const COleDateTime& GetDateTimeValue() const { return m_datetime; }
  // Range 1 January 100 to 31 December 9999; mode 0 none, 1 times of day,
  // 2 dates, 3 whole values.  The current value is moved into the range.
  BOOL SetDateTimeRange(const COleDateTime& dtMin, const COleDateTime& dtMax, int nMode);
  void SetFormatType(int nType);
  void SetCustomFormat(LPCTSTR lpszFormat);
  void SetNoEditMask(int nMask);
  void SetAutoAdvance(BOOL b) { m_bAutoAdvance = b; }
  // Builds the gadgets without a window (the fixed buttons by the style bits).
  void BuildGadgets(DWORD dwStyle);

  // overridables
  virtual BOOL IsAutoAdvance() { return m_bAutoAdvance; }
  virtual BOOL CheckDateRange(COleDateTime& value, int nSnapLevel);
  virtual BOOL OnChanging(const COleDateTime& newValue) {
    (void)newValue;
    return TRUE;
  }
  virtual void OnChanged();
  virtual int GetCenturyOffset(int nYear);
  virtual void LayoutGadgets();
  virtual void DrawGadgets(CDC* pDC);
  virtual void PopupCalendar();
  virtual CGXBCalendar* CreateCalendar();
  virtual int OnGadgetNotify(int nCode, int nFieldId, int nValue);

  // fields and navigation
  int GetGadgetCount() const { return (int)m_gadgets.size(); }
  CGXBDTGadget* GetGadget(int i) const { return m_gadgets[(size_t)i]; }
  int GetCurrentGadget() const { return m_nCurGadget; }
  void SetCurrentGadget(int nIndex);
  int FirstField() const;
  int LastField() const;
  BOOL NextField();
  BOOL PrevField();
  int HitTest(CPoint pt) const;
  // The shown text: every gadget's text in order.
  CString GetDisplayText() const;
  // Lays the gadgets out with the given DC in a rectangle of that height,
  // starting at x = 1 (the fixed ones right-aligned to nRight).
  void LayoutWith(CDC* pDC, int nRight, int nHeight);
  // Sets the scroll offset so that gadget nIndex shows in the strip from
  // nLeft to nRight left of the fixed gadgets (nothing is repainted).
  void KeepInView(int nIndex, int nLeft, int nRight);
  // Draws the laid-out fields (not the buttons) of a control that shows no
  // selection: neighbours whose text fills their box exactly (literal text,
  // numbers with all their digits) go out as one run of text; every other
  // field, and one that joins no neighbour, is drawn by drawField (by the
  // field itself when none is given).
  void DrawFieldsInline(CDC* pDC, const std::function<void(CGXBDTGadget*)>& drawField = {});
  // Loads every field from the value (mask: the field ids to reload).
  void LoadFields(int nMask);
  BOOL HasDateFields() const { return m_bHasDateFields; }
  int GetFormatType() const { return m_nFormatType; }
  CString GetFormatPicture() const;
  // A key or character as the window receives them (cells without a
  // window of their own pass theirs here).
  void OnKeyDownControl(UINT nChar);
  void OnCharControl(UINT nChar);
  // The pop-up calendar has gone (with or without a choice).
  virtual void OnCalendarClosed();
  // A refused entry.
  void Beep();

  int m_nStateFlags = 0;
  int m_nNoEditMask = 0;
  BOOL m_bAutoAdvance = TRUE;
  COleDateTime m_datetime;
  COleDateTime m_dtMin, m_dtMax;
  int m_nRangeMode = 0;
  int m_nFormatType = 1;
  CString m_strCustomFormat;
  HFONT m_hFont = nullptr;
  int m_nCurGadget = 0;
  int m_nScrollOffset = 0;
  int m_nFixedWidth = 0;
  int m_nFixedCount = 0;
  CGXBDTGadget* m_pCaptureGadget = nullptr;
  CGXBCalendar* m_pPopupCalendar = nullptr;
  BOOL m_bPM = FALSE;
  COLORREF m_crBack = 0;
  int m_nDisabledSysColor = COLOR_BTNFACE;
  UINT m_nButtonBitmapId = 20028;
  BOOL m_bHasDateFields = FALSE;
  CGXBDTGadgetArray m_gadgets;
  COLORREF m_crText = 0, m_crTextBack = 0xFFFFFF;
  int m_nSpinDelay = 500, m_nSpinRepeat = 100;
  DWORD m_dwCtrlStyle = 0;  // the style bits the gadgets were built for
  int m_nBeeps = 0;         // refused entries so far (for callers and tests)

 private:
  // What the gadgets were built from and measured with: an unchanged
  // format is not parsed again, unchanged gadgets in the same font are not
  // measured again.
  CString m_strParsedPicture;
  int m_nParsedMask = -1;
  const void* m_pParsedLocale = nullptr;
  HFONT m_hMeasuredFont = nullptr;
  LOGFONT m_lfMeasured = {};
  std::vector<CSize> m_measured;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Rebuild();
  void RebuildIfChanged();
  void ParseFormat(const CString& format);
  void ScrollIntoView(int nIndex);
  void OnPaintControl();
  void OnLButtonDownControl(UINT nFlags, CPoint pt);
  void OnCalendarMessage(UINT message);
  void DeleteCalendar();
  void ReleaseGadgetCapture();
  int HandleField(int nFieldId, int nCode, int nValue);
};

// A date-time control that does no layout of its own (the grid's cells lay
// it out where they draw).
class CGXCaptiveDateTimeCtrl : public CGXBDateTimeCtrl {
  DECLARE_DYNAMIC(CGXCaptiveDateTimeCtrl)
 public:
  void LayoutGadgets() override {}
};

namespace quilex {
// Splits a date-time value into its fields (y, mo, d, h, mi, s, weekday
// 1 = Sunday); false when it lies outside 1 January 100 to 31 December 9999.
struct DateFields {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, wday = 0;
};
bool SplitDateTime(const COleDateTime& dt, DateFields& f);
bool JoinDateTime(const DateFields& f, COleDateTime& out);
}  // namespace quilex
