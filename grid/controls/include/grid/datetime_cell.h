// The date-time cell: a cell value shown and edited as a date, a time or
// both, through the fields of a date-time control.  The cell is drawn by
// the grid; keys and clicks of the current cell go to its editor's fields,
// and the drop-down button opens the month calendar.
//
// Stored values are the locale-independent date number ("45306.5" is
// 15 January 2024, 12:00), so a value reads back the same under every
// locale; texts in the user's locale and plain numbers are read as well.
#pragma once

#include <grid/datetime_ctrl.h>
#include <grid/gxctrl.h>

#include <map>
#include <memory>

constexpr WORD GX_IDS_CTRL_DATETIME = 52543;       // drop-down calendar button and spin
constexpr WORD GX_IDS_CTRL_DATETIMENOCAL = 52544;  // spin only
constexpr WORD GX_IDS_UA_DATENOEDIT = 51034;       // fields that cannot take the focus
constexpr WORD GX_IDS_UA_DATEMIN = 51035;          // minimum
constexpr WORD GX_IDS_UA_DATEMAX = 51036;          // maximum
constexpr WORD GX_IDS_UA_DATEVALIDMODE = 51037;    // range mode 0 to 3
constexpr WORD GX_IDS_UA_DATEFORMATTYPE = 51038;   // format type 0 to 4
constexpr WORD GX_IDS_UA_CUSTOMFORMAT = 51039;     // custom format picture
constexpr WORD GX_IDS_UA_DATEAUTOADVANCE = 51044;  // typed fields move on (1 when absent)
constexpr WORD GX_IDS_UA_DATENUMBERSONLY = 52571;  // value texts are only numbers
constexpr WORD GX_IDS_UA_DATEPRECISION = 52572;    // significant digits, 13 to 15

class CGXDateTimeCtrl;

// The editor of the current cell; reports changes to its cell.
class CGXDateTimeCellEditor : public CGXBDateTimeCtrl {
 public:
  explicit CGXDateTimeCellEditor(CGXDateTimeCtrl* pCell) : m_pCell(pCell) {}
  BOOL OnChanging(const COleDateTime& newValue) override;
  void OnChanged() override;
  void OnCalendarClosed() override;
  void LayoutGadgets() override {}

 private:
  CGXDateTimeCtrl* m_pCell;
};

class CGXDateTimeCtrl : public CGXStatic {
  DECLARE_DYNAMIC(CGXDateTimeCtrl)
 public:
  CGXDateTimeCtrl(CGXGridCore* pGrid, UINT nID);
  ~CGXDateTimeCtrl() override;

  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  BOOL IsReadOnly() override { return CGXControl::IsReadOnly(); }
  BOOL Store() override;
  BOOL OnValidate() override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonDown(UINT nFlags, CPoint pt) override;
  BOOL OnLButtonUp(UINT nFlags, CPoint pt) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt) override;

  // The value text a date gives: the date number (value-text mode, the
  // default) or the locale's date-time text.
  virtual CString GetValueText(const COleDateTime& value) const;
  void SetValueTextMode(BOOL b) { m_bValueTextMode = b; }
  BOOL GetValueTextMode() const { return m_bValueTextMode; }
  // Reads a value text as the cell's style says; FALSE for a text that is
  // neither a date-time text nor a non-zero number.
  BOOL ReadValueText(const CString& text, const CGXStyle& style, COleDateTime& value) const;
  // Sets the format of the style's user attributes; TRUE when it shows a date.
  static BOOL ApplyFormat(CGXBDateTimeCtrl& wnd, const CGXStyle& style);
  // Opens the month calendar below the current cell.
  void OpenCalendar();
  CGXDateTimeCellEditor& Editor() { return *m_pEditor; }
  void OnEditorChanging() { m_bModified = TRUE; }
  void OnEditorChanged();

  BOOL m_bValueTextMode = TRUE;
  BOOL m_bNumbersOnly = FALSE;
  int m_nPrecision = 13;
  BOOL m_bShowSpinAlways = FALSE, m_bShowButtonAlways = FALSE;
  BOOL m_bDateFormat = TRUE;
  BOOL m_bTabBetweenFields = FALSE;
  UINT m_nID;
  CString m_strSeparators = ",";

 private:
  // Loads a value into a hidden control with the cell's format; FALSE when
  // the value is empty or unreadable.
  BOOL LoadInto(CGXCaptiveDateTimeCtrl& wnd, const CString& value, const CGXStyle& style) const;
  void DrawFields(CDC* pDC, CGXBDateTimeCtrl& wnd, const CRect& r, const CGXStyle& style, BOOL bCurrent,
                  BOOL bHasValue);
  void Activate(int nField);
  void ClearCell();

  // The hidden control that draws cells of the style's format (one per
  // format, so a page of mixed formats is not parsed and measured again).
  CGXCaptiveDateTimeCtrl& DrawControlFor(const CGXStyle& style);

  std::unique_ptr<CGXDateTimeCellEditor> m_pEditor;
  mutable CGXCaptiveDateTimeCtrl m_wndConvert;
  std::map<CString, std::unique_ptr<CGXCaptiveDateTimeCtrl>> m_drawByFormat;
  DWORD m_dwButtons;
};
