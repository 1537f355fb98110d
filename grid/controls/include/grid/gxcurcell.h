// The currency cell: a currency edit that is also a cell control.  The
// number format of a cell comes from the locale, changed by the cell
// style's user attributes; the value stored is a plain decimal number
// ("-1234.50"); while the cell is edited its drop-down button opens the
// calculator.  A second, hidden currency edit converts the texts of the
// other cells.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxcurrency.h>

constexpr WORD GX_IDS_CTRL_CURRENCY = 52545;
// user attributes of the currency cell
constexpr WORD GX_IDS_UA_CURRENCYSEP = 51045;     // thousands and decimal separator ('0': none)
constexpr WORD GX_IDS_UA_CURRENCYDEF = 51046;     // leading zero, decimal line, fill, button
constexpr WORD GX_IDS_UA_CURPOSFORMAT = 51047;    // positive pattern 0-3
constexpr WORD GX_IDS_UA_CURNEGFORMAT = 51048;    // negative pattern 0-15
constexpr WORD GX_IDS_UA_CURNUMDIGITS = 51049;    // integer digits, -1 unlimited
constexpr WORD GX_IDS_UA_CURNUMDECIMALS = 51050;  // decimals
constexpr WORD GX_IDS_UA_CURRENCYSYMBOL = 51054;  // '0' first: no symbol

class CGXCaptiveCurEdit : public CGXBCurrencyEdit {};

class CGXCurrencyEdit : public CGXBCurrencyEdit, public CGXStatic {
  DECLARE_DYNAMIC(CGXCurrencyEdit)
 public:
  CGXCurrencyEdit(CGXGridCore* pGrid, UINT nID = GX_IDS_CTRL_CURRENCY);
  ~CGXCurrencyEdit() override;

  // The format of a style: the locale's, changed by the attributes; an
  // attribute that would make amounts read back as another amount or sign
  // is left out (the locale's item stays).
  virtual void ApplyStyleFormat(CGXBCurrencyEdit* pTarget, const CGXStyle& style);
  virtual BOOL CreateControl(DWORD dwStyle = WS_CHILD);
  // the cell's windows, as the control factory makes them
  BOOL CreateControlWindows(DWORD dwStyle = WS_CHILD) { return CreateControl(dwStyle); }
  // Registers the cell's user attributes with the styles they are edited in.
  static void AddUserAttributes(CGXStylesMap* pStylesMap);
  static void FormatOfStyle(const CGXStyle& style, Format& format);

  using CGXBCurrencyEdit::GetValue;
  using CGXBCurrencyEdit::SetValue;
  // The edited amount as a plain number with the format's decimals.
  BOOL GetValue(CString& str) override;
  void SetValue(LPCTSTR pszValue) override;

  // cell operations
  void Init(DWORD nRow, DWORD nCol) override;
  void SetActive(BOOL bActive) override;
  BOOL IsActive() const override { return m_bActive; }
  BOOL IsReadOnly() override { return CGXControl::IsReadOnly(); }
  BOOL StoreEdit() override;
  CString EditedState() override;
  void Hide() override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL GetCurrentText(CString& str) override;
  void SetCurrentText(const CString& str) override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  BOOL OnLButtonUp(UINT nFlags, CPoint pt, UINT nHitState) override;
  BOOL OnLButtonDblClk(UINT nFlags, CPoint pt, UINT nHitState) override;
  CWnd* GetWndPtr() override { return this; }
  BOOL CanFloatCell(DWORD, DWORD, const CGXStyle&, BOOL) override { return FALSE; }
  // The sort key: the amount with the format's decimals.
  BOOL GetSortKey(DWORD nRow, DWORD nCol, const CGXSortInfo* pSortInfo, const CGXStyle& style, CString& key) override;
  // Find and replace: the active cell searches its window text from the
  // selection, other cells their formatted amount.  A replacement that
  // leaves no amount replaces nothing; the new amount is stored plain.
  BOOL FindText(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol, BOOL bCurrentPos, BOOL bSelect) override;
  BOOL ReplaceAll(const CGXFindReplaceState& state, DWORD nRow, DWORD nCol) override;
  // The active cell's selection replaced by a text as typing would put it
  // in (the amount parsed and formatted again); an inactive cell takes the
  // text as its new amount.
  BOOL ReplaceSel(LPCTSTR pszText) override;
  // the cell's clipboard commands (the window's own keys use the edit's)
  using CGXStatic::Copy;
  using CGXStatic::Cut;
  using CGXStatic::Paste;
  // the selected part of the edited amount's text (FALSE without one); a
  // cell not being edited its whole text
  BOOL GetSelectedText(CString& str) override;

  CGXCaptiveCurEdit& Captive() { return m_wndCaptive; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // an amount put into the cell is a number in every data store
  BOOL StoreTextValue(DWORD nRow, DWORD nCol, const CString& value, UINT nFlags) override;
  BOOL ToGrid(UINT message, WPARAM wParam, LPARAM lParam);
  void FlipSign(const CString& text);
  BOOL Activate();
  // the caret at the character under a click (grid coordinates)
  void CaretAtClick(CPoint pt);
  CString PlainNumber(double magnitude, BOOL negative, const Format& f) const;

  UINT m_nID;
  CFont m_font;
  HFONT m_hDrawnFont = nullptr;
  int m_nLineHeight = 0;
  int m_nMaxCharWidth = 0;
  BOOL m_bInitializing = FALSE;
  CGXCaptiveCurEdit m_wndCaptive;
};
