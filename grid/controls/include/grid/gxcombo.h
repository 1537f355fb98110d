// The drawn combo-box cell: an edit cell with a drop-down button; the
// choices are the lines of the style's choice list, shown in a list that
// drops down below the cell (above it where the monitor's work area ends).
#pragma once

#include <grid/gxchild.h>
#include <grid/gxctrl.h>
#include <grid/gxmsg.h>
#include <platform/combobox.h>
#include <platform/controls.h>

#include <memory>

constexpr WORD GX_IDS_CTRL_COMBOBOX = 52517;             // free text, suggestions
constexpr WORD GX_IDS_CTRL_TEXTFIT = 52527;              // text restricted to the list
constexpr WORD GX_IDS_CTRL_ZEROBASED = 52525;            // zero-based index shown as number
constexpr WORD GX_IDS_CTRL_ONEBASED = 52526;             // one-based index shown as number
constexpr WORD GX_IDS_CTRL_CBS_DROPDOWNLIST_EX = 52532;  // zero-based index stored, text shown
constexpr WORD GX_IDS_CTRL_ONEBASED_EX = 52531;          // one-based index stored, text shown

enum : DWORD {
  GXCOMBO_TEXTFIT = 0x01,
  GXCOMBO_NOTEXTFIT = 0x02,
  GXCOMBO_ZEROBASED = 0x04,
  GXCOMBO_ONEBASED = 0x08,
  GXCOMBO_DISPLAYCHOICE = 0x10
};

// Item n of a choice list (lines split at CR, LF or CR LF, from 0); FALSE
// with an empty text when there is none.
BOOL GetChoiceListItem(CString& item, const CString& choices, int n);
// The first item equal to the text ignoring case, else (unless bExact) the
// first whose start equals it; its index, or -1 with an empty item.
int FindStringInChoiceList(CString& item, const CString& text, const CString& choices, BOOL bExact);

// Sets the grid library's pop-up flag: while it is set, the grid leaves
// its current cell alone when a pop-up of the cell takes the activation.
void GXSetPopupFlag(BOOL bValue);

class CGXComboBox;

class CGXComboListBox : public CListBox {
 public:
  explicit CGXComboListBox(CGXComboBox* pCombo) : m_pComboBox(pCombo) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL m_bKeyDown = FALSE;
  BOOL m_bLButtonDown = FALSE;
  CGXComboBox* m_pComboBox;
  int m_nOldSel = -1;
};

// The drop-down window: a top-most tool window holding the list.
class CGXGridCombo : public CWnd {
 public:
  CGXGridCombo(CGXComboBox* pCombo) : m_pCombo(pCombo) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The list's text and background colours (a solid brush of the latter).
  void SetColors(COLORREF crText, COLORREF crBack);
  std::unique_ptr<CListBox> m_pChildWnd;
  CGXComboBox* m_pCombo;
  BOOL m_bColors = FALSE;
  CBrush m_brush;
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0;
};

class CGXComboBox : public CGXEditControl {
  DECLARE_DYNAMIC(CGXComboBox)
 public:
  CGXComboBox(CGXGridCore* pGrid, UINT nID, UINT nListBoxID, DWORD nMode);
  ~CGXComboBox() override;

  virtual void DropDown(BOOL bShow);
  BOOL IsDroppedDown() const { return m_pDropDownWnd != nullptr; }
  CGXGridCombo* GetDropDownWnd() const { return m_pDropDownWnd.get(); }
  CListBox* GetListBox() const { return m_pDropDownWnd ? m_pDropDownWnd->m_pChildWnd.get() : nullptr; }
  // the drop-down window for the grid window at the rectangle (screen)
  virtual CGXGridCombo* CreateDropDownWnd(CWnd* pGridWnd, const RECT& rect);
  // destroys the drop-down window (its list with it) and the list's font
  virtual void DestroyDropDownWnd(CWnd* pWnd);
  // the list of the drop-down, created as its child with m_dwListBoxStyle
  virtual CListBox* CreateListBox(CWnd* pDropDownWnd, UINT nID);
  virtual void InitListBox(CListBox* pList);
  virtual void SetValueFromListBox(CListBox* pList);
  // the list below the cell: the cell's width, the grid's drop-down height
  virtual void GetDropDownRect(RECT& out, const RECT& rectCell);
  // the cell value a shown text stands for in this mode; FALSE when the
  // mode needs a matching item and none matches
  BOOL TextToValue(CString& text, const CGXStyle& style);

  void SetActive(BOOL bActive) override;
  void Reset() override;
  BOOL StoreEdit() override;
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ValidateString(const CString& str) override;
  // Text put in from outside (paste, fill, replace) is mapped as typed
  // text is: refused when the mode needs a matching item and none matches.
  BOOL ConvertControlTextToValue(CString& str, DWORD nRow, DWORD nCol, const CGXStyle* pOldStyle) override;
  CRect GetCellRect(DWORD nRow, DWORD nCol, LPRECT rectItem = nullptr, const CGXStyle* pStyle = nullptr) override;
  CSize AddBorderSize(CSize size, const CGXStyle& style) override;
  // The edit cell's size, and at least one line of the font high or (with
  // the list filled from the choice list) as wide as the widest item.
  CSize CalcSize(CDC* pDC, DWORD nRow, DWORD nCol, const CGXStyle& style, const CGXStyle* pStandardStyle,
                 BOOL bVert) override;
  void Draw(CDC* pDC, CRect rect, DWORD nRow, DWORD nCol, const CGXStyle& style,
            const CGXStyle* pStandardStyle) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  void Init(DWORD nRow, DWORD nCol) override;
  // the button at the cell's right edge, as high as the cell or, with
  // m_bSmallButton, as the font with m_nButtonMargin above and below
  void OnInitChildren(DWORD nRow, DWORD nCol, const CRect& rect) override;
  void OnClickedButton(CGXChild*) override { OnClickedButton(); }
  // A click while the list is open closes it (the cell stays active) and
  // is eaten; scrolling the grid closes it as well.
  BOOL MouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message, LRESULT* pResult) override;
  void OnGridScroll(const MSG* pMsg) override;
  virtual void OnClickedButton();

  // the drop-down's messages
  virtual void OnListAccept();
  virtual void OnListClose(BOOL bStayActive);
  virtual void OnListSelChange();
  virtual void OnListKillFocus();

  BOOL m_bFillFromChoiceList = TRUE;
  DWORD m_nComboMode;
  // the list's window style; 0 becomes WS_VSCROLL | LBS_NOTIFY when the
  // first list is made
  DWORD m_dwListBoxStyle = 0;
  // the button follows the font's height instead of the cell's
  BOOL m_bSmallButton = TRUE;
  CGXComboBoxButton* m_pButton;  // owned through the child list
  UINT m_nListBoxID;
  // the current cell's font height, measured for the small button (0 after Init)
  int m_nTextHeight = 0;
  int m_nButtonMargin = 1;
  static constexpr int kButtonWidth = 15;

 protected:
  // The text being edited (empty while inactive) and a new one put there
  // by the list, everything selected.  Cells without an edit window keep
  // it in m_strText.
  CString EditText();
  void SetEditText(const CString& text);
  // the edit window (an active cell) or else the grid takes the focus
  void FocusEditor();
  void DestroyDropDown();
  // m_dwListBoxStyle, defaulted
  DWORD ListBoxStyle();
  // TRUE when the focus (returned) went to a window outside the cell's
  // list and the grid
  BOOL FocusLeftCell(CWnd*& pFocus);
  std::unique_ptr<CGXGridCombo> m_pDropDownWnd;
  std::unique_ptr<CGXGridCombo> m_pClosedWnd;  // destroyed, deleted at the next chance
  CFont m_font;
};

constexpr WORD GX_IDS_CTRL_CHECKLIST_COMBOBOX = 52542;

// The check list of the check-list combo: a click or Space changes a check
// and leaves the list open; Enter, Esc, Tab and the focus leaving close it.
class CGXCheckListComboLBox : public CCheckListBox {
 public:
  explicit CGXCheckListComboLBox(CGXComboBox* pCombo) : m_pComboBox(pCombo) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL m_bKeyDown = FALSE;
  CGXComboBox* m_pComboBox;
};

// A combo whose cell always shows the first line of the choice list and
// whose value is the set of checked items among the following lines, as a
// decimal number (bit i for item i; items 0 to 31, read and written as an
// unsigned 32-bit number; further items cannot be checked).
class CGXCheckListComboBox : public CGXComboBox {
  DECLARE_DYNAMIC(CGXCheckListComboBox)
 public:
  explicit CGXCheckListComboBox(CGXGridCore* pGrid) : CGXComboBox(pGrid, 0, 0, GXCOMBO_NOTEXTFIT) {}
  static constexpr int kMaxItems = 32;
  void SetActive(BOOL) override {}
  BOOL GetControlText(CString& str, DWORD nRow, DWORD nCol, LPCTSTR pszValue, const CGXStyle& style) override;
  BOOL ProcessKeys(CWnd* pSender, UINT nMessage, UINT nChar, UINT nRepCnt = 1, UINT flags = 0) override;
  void OnClickedButton() override;
  CListBox* CreateListBox(CWnd* pDropDownWnd, UINT nID) override;
  void InitListBox(CListBox* pList) override;
  void SetValueFromListBox(CListBox* pList) override;
  void OnListAccept() override;
  void OnListClose(BOOL) override { OnListAccept(); }
  void OnListSelChange() override {}
  void OnListKillFocus() override;
  int m_nItemCount = 0;

 protected:
  // nothing is typed: the cell shows the list's first line
  BOOL UsesEditWindow() const override { return FALSE; }
};
