// The combo box ("ComboBox", with its list window "ComboLBox") and the list-box
// relatives: CComboBox, CCheckListBox and CDragListBox (MakeDragList and the
// drag-list messages).  See platform/controls/RULES.md.
#pragma once

#include <platform/controls.h>

// ---- combo boxes --------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L
#define CBS_UPPERCASE 0x2000L
#define CBS_LOWERCASE 0x4000L

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_SETEXTENDEDUI 0x0155
#define CB_GETEXTENDEDUI 0x0156
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_SETLOCALE 0x0159
#define CB_GETLOCALE 0x015A
#define CB_GETTOPINDEX 0x015B
#define CB_SETTOPINDEX 0x015C
#define CB_GETHORIZONTALEXTENT 0x015D
#define CB_SETHORIZONTALEXTENT 0x015E
#define CB_GETDROPPEDWIDTH 0x015F
#define CB_SETDROPPEDWIDTH 0x0160

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

#ifndef ODS_COMBOBOXEDIT
#define ODS_COMBOBOXEDIT 0x1000
#endif

// The edit child of a combo box with an edit, and the list window.
#define QUILEX_COMBO_EDIT_ID 1001
#define QUILEX_COMBO_LIST_ID 1000

// ---- list-box extras -------------------------------------------------------------------
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETCOLUMNWIDTH 0x0195
#define LB_SETTABSTOPS 0x0192

// Per-item state words of the layer's list box (check marks of the check
// list box); they move with their items.
#define LB_QX_SETITEMSTATE 0x01F0
#define LB_QX_GETITEMSTATE 0x01F1
// Turns a single-selection list box into a drag list (MakeDragList).
#define LB_QX_MAKEDRAGLIST 0x01F2

// ---- check list box ----------------------------------------------------------------------
#define CLBN_CHKCHANGE 40

// ---- drag list box ---------------------------------------------------------------------
#define DL_BEGINDRAG (WM_USER + 133)
#define DL_DRAGGING (WM_USER + 134)
#define DL_DROPPED (WM_USER + 135)
#define DL_CANCELDRAG (WM_USER + 136)
#define DL_CURSORSET 0
#define DL_STOPCURSOR 1
#define DL_COPYCURSOR 2
#define DL_MOVECURSOR 3
#define DRAGLISTMSGSTRING "commctrl_DragListMsg"

struct tagDRAGLISTINFO {
  UINT uNotification;
  HWND hWnd;
  POINT ptCursor;
};
typedef tagDRAGLISTINFO DRAGLISTINFO;
typedef DRAGLISTINFO* LPDRAGLISTINFO;

// Makes a single-selection list box a drag list: a press that then moves
// vertically out of its item starts a drag, and the parent hears the
// registered drag-list message with DL_BEGINDRAG, DL_DRAGGING, DL_DROPPED or
// DL_CANCELDRAG.
BOOL MakeDragList(HWND hLB);
// The item under a screen point (-1 outside); with bAutoScroll a point above
// or below the list scrolls it one row.
int LBItemFromPt(HWND hLB, POINT pt, BOOL bAutoScroll);
// Draws (or erases, for nItem -1) the insertion arrow left of the list at
// item nItem, in the parent's client area.
void DrawInsert(HWND handParent, HWND hLB, int nItem);

namespace quilex::controls {
// The registered message number of DRAGLISTMSGSTRING.
UINT DragListMessage();
}  // namespace quilex::controls

// ---- wrappers ------------------------------------------------------------------------------
class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  DWORD GetEditSel() const;
  BOOL LimitText(int nMaxChars);
  BOOL SetEditSel(int nStartChar, int nEndChar);
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetLBText(int nIndex, LPTSTR lpszText) const;
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SetExtendedUI(BOOL bExtended = TRUE);
  BOOL GetExtendedUI() const;
  void GetDroppedControlRect(LPRECT lprect) const;
  BOOL GetDroppedState() const;
  int GetDroppedWidth() const;
  int SetDroppedWidth(UINT nWidth);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  void ShowDropDown(BOOL bShowIt = TRUE);
  int AddString(LPCTSTR lpszString);
  int DeleteString(UINT nIndex);
  int InsertString(int nIndex, LPCTSTR lpszString);
  void ResetContent();
  int FindString(int nStartAfter, LPCTSTR lpszString) const;
  int SelectString(int nStartAfter, LPCTSTR lpszString);
  void Clear();
  void Copy();
  void Cut();
  void Paste();

  // Owner-drawn combo boxes created with this wrapper draw, measure, compare
  // and delete their items through these (reflected from the parent).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A list box whose items carry check boxes.  The list box is owner-drawn
// (fixed or variable) with strings; the wrapper draws the boxes and the
// texts itself.  A click on an item's box, or Space, changes its check and
// sends CLBN_CHKCHANGE to the parent.
class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)

 public:
  CCheckListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // BS_CHECKBOX, BS_AUTOCHECKBOX (default), BS_3STATE or BS_AUTO3STATE.
  void SetCheckStyle(UINT nStyle);
  UINT GetCheckStyle() const { return m_nStyle; }
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex) const;
  void Enable(int nIndex, BOOL bEnabled = TRUE);
  BOOL IsEnabled(int nIndex) const;
  // The least row height that shows a check box.
  int CalcMinimumItemHeight() const;

  // Draws the text part of an item (rcItem starts after the check box).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnLButtonDown(UINT nFlags, POINT point);
  afx_msg void OnLButtonDblClk(UINT nFlags, POINT point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

 protected:
  void PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  // The check box's rectangle within an item rectangle.
  RECT CheckRect(const RECT& item) const;
  // Toggles as the check style says; TRUE when the check changed.
  BOOL ToggleCheck(int nIndex);
  UINT m_nStyle = BS_AUTOCHECKBOX;

  DECLARE_MESSAGE_MAP()
};

// A list box whose items the user drags to a new place.  The parent is not
// involved: the wrapper reflects the drag-list notifications to itself.
class CDragListBox : public CListBox {
  DECLARE_DYNAMIC(CDragListBox)

 public:
  CDragListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int ItemFromPt(CPoint pt, BOOL bAutoScroll = TRUE) const;
  // Draws the insertion line before item nItem (-1: none).
  virtual void DrawInsert(int nItem);

  // Notifications, points in screen coordinates.
  virtual BOOL BeginDrag(CPoint pt);
  virtual void CancelDrag(CPoint pt);
  virtual UINT Dragging(CPoint pt);
  // Default: moves the dragged item to the item under the point.
  virtual void Dropped(int nSrcIndex, CPoint pt);

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void PreSubclassWindow() override;

 protected:
  void DrawSingle(int nIndex);
  int m_nLast = -1;  // where the insertion line is drawn
};
