// The date-time cell: a cell value shown and edited as a date, a time or
// both, through the fields of a date-time control.  Inactive cells are drawn
// by the grid; the active cell is its editor, a child window of the grid
// over the cell, whose keys and clicks go to the cell's fields as the
// grid's do, and whose drop-down button opens the month calendar.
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
  // A press on a gadget at pt (client coordinates) as the control takes it.
  void PressGadget(UINT nFlags, CPoint pt) { OnLButtonDownControl(nFlags, pt); }

 protected:
  // paints through the cell; keys go through the grid to the cell, clicks
  // to the cell at their place in the grid
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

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
  BOOL StoreEdit() override;
  CString EditedState() override;
  BOOL OnValidate() override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  // the text the cell shows for what it holds, put back (a paste of the
  // copied cell), stores nothing, whatever form the value was given in
  BOOL SetControlText(DWORD nRow, DWORD nCol, const CString& str, UINT nFlags = 0x02,
                      const CGXStyle* pOldStyle = nullptr) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonDown(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  // A click at a point of the cell (grid coordinates): the field under it
  // becomes current and the cell is activated, then the press and release
  // are played into the editor so that a spin or calendar button under the
  // point reacts. Without bForce an empty cell is left alone.
  BOOL ClickAt(UINT nFlags, CPoint pt, BOOL bForce);
  BOOL ClickAt(UINT nFlags, int x, int y, BOOL bForce) { return ClickAt(nFlags, CPoint(x, y), bForce); }
  // A press in the shown editor (grid coordinates).
  BOOL PressAt(UINT nFlags, CPoint pt);
  // The editor window while the cell is active; hidden (the focus back to
  // the grid) when it is not.
  CWnd* GetWndPtr() override;
  void Hide() override;
  void Refresh() override;
  // Paints the editor window: the cell's interior and its fields.
  void PaintEditor(CDC* pDC);
  // A style that brings a new value or control resets the current cell;
  // one that brings another format re-formats its editor.
  BOOL StoreStyle(DWORD nRow, DWORD nCol, const CGXStyle* pStyle, int mt, int nType,
                  const CGXStyle* pOldStyle) override;

  // The sort key: the date number ("%f"), or the value as stored when it
  // is no date.
  BOOL GetSortKey(DWORD nRow, DWORD nCol, const CGXSortInfo* pSortInfo, const CGXStyle& style, CString& key) override;

  // Clipboard: the cell is copied and cut through the grid (an edited,
  // unstored value as the text it shows); a pasted text becomes the cell's
  // value when it reads as a date-time.
  BOOL Copy() override;
  BOOL Cut() override;
  BOOL CanPaste() override;
  BOOL Paste() override;
  BOOL ReplaceSel(LPCTSTR pszText) override;
  // The text of the current field of the active cell (TRUE); otherwise the
  // cell's text (FALSE).
  BOOL GetSelectedText(CString& str) override;

  // Find and replace by fields: a number field matches a search text with
  // its number, a name field one its name begins with (in other cells of
  // ReplaceAll: the whole number or name).  A replacement sets the field,
  // so the date stays a date; one the field refuses leaves it.
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override;
  BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) override;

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
  // The parts of an entered text, split at blanks, line breaks, the
  // characters of m_strSeparators and any other ASCII character that is
  // neither a letter nor a digit.
  virtual void SplitValueText(const CString& text, const CGXStyle& style, std::vector<CString>& parts);

  // The gadgets of an inactive cell, each drawn in its place when it meets
  // the clip rectangle: the spin and drop-down buttons (never pressed), the
  // numbers, the names and the literal text between them.
  virtual void DrawSpin(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip);
  virtual void DrawNumber(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip);
  virtual void DrawName(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip);
  virtual void DrawLiteral(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip);
  virtual void DrawDropButton(CDC* pDC, CGXBDTGadget* pGadget, const CRect& clip);
  // Registers the cell's user attributes with the styles they are edited in.
  static void AddUserAttributes(CGXStylesMap* pStylesMap);
  // Opens the month calendar below the current cell.
  void OpenCalendar();
  CGXDateTimeCellEditor& Editor() { return *m_pEditor; }
  void OnEditorChanging() {
    m_bModified = TRUE;
    m_nFindRow = m_nFindCol = 0x7FFFFFFF;
  }
  void OnEditorChanged();
  // Tells the grid that the cell is being edited when its value changed.
  void NotifyModified();

  BOOL m_bValueTextMode = TRUE;
  BOOL m_bNumbersOnly = FALSE;
  int m_nPrecision = 13;
  BOOL m_bShowSpinAlways = FALSE, m_bShowButtonAlways = FALSE;
  BOOL m_bDateFormat = TRUE;
  BOOL m_bTabBetweenFields = FALSE;
  UINT m_nID;
  CString m_strSeparators = ",";
  // The editor's window (its buttons' style with dwStyle added), made hidden
  // over r when it has none; the value and the current field stay.
  BOOL CreateControlWindows(DWORD dwStyle, const CRect& r);
  // a date put into the cell is stored as one picked or typed (Store)
  BOOL StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) override;

 private:
  // Loads a value into a hidden control with the cell's format; FALSE when
  // the value is empty or unreadable.
  BOOL LoadInto(CGXCaptiveDateTimeCtrl& wnd, const CString& value, const CGXStyle& style) const;
  void DrawFields(CDC* pDC, CGXBDateTimeCtrl& wnd, const CRect& r, const CGXStyle& style, BOOL bCurrent,
                  BOOL bHasValue);
  void Activate(int nField);
  // After a value of this control's own was stored into (nRow, nCol): a
  // store into the current cell resets the control, so the cell is bound
  // again and, when it was being edited, goes on being edited at nField.
  // FALSE when the cell is neither bound nor current any more.
  BOOL RebindAfterStore(DWORD nRow, DWORD nCol, BOOL bActive, int nField);
  // the editor's field under a point of the cell, laid out over it (-1
  // none, -2 outside the cell)
  int FieldAt(CPoint pt, CRect& r);
  // Places the editor window over r, shows it and gives it the focus the
  // grid has; FALSE without a window.
  BOOL ShowEditor(const CRect& r);
  void ClearCell();
  // Applies the parts of a text, in order, to the fields of the hidden
  // converter in the style's format; FALSE when no part was taken.
  BOOL ReadParts(const CString& str, const CGXStyle& style);
  // Reads a text as the style's format shows a value ("1552年03月03日",
  // "kl. 13.27", "divendres, 30 de maig 6730"): field by field in the
  // format's order into the hidden converter, which starts from the cell's
  // value, so that what the format does not show stays.  TRUE when the
  // whole text is the format's and the converter shows it as given.
  BOOL ReadShownText(const CString& str, const CGXStyle& style);
  // The hidden converter in the style's format, holding the cell's value
  // (today at midnight for an empty cell).
  void StartConversion(const CGXStyle& style);
  // The editor takes the style's format when it changed; the same field
  // stays current.
  void SyncFormat(const CGXStyle& style);
  static CString FormatKey(const CGXStyle& style);
  // The text the cell shows now (the editor's while it is active).
  CString ShownText();

  // The hidden control that draws cells of the style's format (one per
  // format, so a page of mixed formats is not parsed and measured again).
  CGXCaptiveDateTimeCtrl& DrawControlFor(const CGXStyle& style);

  std::unique_ptr<CGXDateTimeCellEditor> m_pEditor;
  mutable CGXCaptiveDateTimeCtrl m_wndConvert;
  std::map<CString, std::unique_ptr<CGXCaptiveDateTimeCtrl>> m_drawByFormat;
  DWORD m_dwButtons;
  CString m_strFormatKey;  // the format the editor was given
  // the last find match: cell, text and the field a repeated find starts at
  DWORD m_nFindRow = 0x7FFFFFFF, m_nFindCol = 0x7FFFFFFF;
  CString m_strFindText;
  int m_nFindNextGadget = 0;
};
