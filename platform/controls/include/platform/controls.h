// The standard controls: buttons ("Button"), static controls ("Static") and
// edit controls ("Edit"), drawn in the classic look with the system colours.
// See platform/controls/RULES.md for what each control does.
#pragma once

#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/user.h>

#include <functional>
#include <string>

// ---- buttons ----------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
// Values up to BS_OWNERDRAW are one number in the low four bits, not flags. BS_AUTOCHECKBOX (3)
// contains the bits of both BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2), so testing a single bit
// picks out the wrong types.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
// Mask first, then compare for equality: a style of 0x50010003 & 0x0F gives 3, which is
// BS_AUTOCHECKBOX.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
// Zero, so it cannot be tested with &; a text button is one with neither BS_ICON nor BS_BITMAP
// set.
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// Equals BS_LEFT | BS_RIGHT, so compare both bits together: (style & BS_CENTER) == BS_LEFT holds
// for left alone, while style & BS_LEFT is also nonzero for centred text. BS_VCENTER joins BS_TOP
// and BS_BOTTOM in the same way.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// From here on the values are flags that combine with the check state in the low two bits. A state
// of 0x0009 is checked and focused, and state & 0x0003 leaves BST_CHECKED.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

#ifndef ODT_BUTTON
// The guard looks at ODT_BUTTON alone, so a header that defines that name earlier must supply the
// whole group; otherwise the other ODT_ names stay undefined. The ODA_ and ODS_ groups below
// depend on their first name in the same way.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#endif
#ifndef ODA_DRAWENTIRE
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#endif
#ifndef ODS_SELECTED
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#endif

// ---- static controls ----------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
// Still a type number although it looks like a single flag: SS_TYPEMASK is five bits wide here,
// against four for buttons. Masking with 0x0F would turn SS_ETCHEDHORZ (0x10) into SS_LEFT (0).
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

// The same number as BN_CLICKED, so a parent must tell the sender by its ID or window handle
// before it reads the notification code.
#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---- edit controls ----------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINEFROMCHAR 0x00C9
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
// An alias with the same number, so a switch that has a case for each name does not compile.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4

#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002
// Has both margin bits set, so compare for equality before testing EC_LEFTMARGIN or
// EC_RIGHTMARGIN; the bit tests alone would take it for a request to set both margins.
#define EC_USEFONTINFO 0xFFFF

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- list boxes -------------------------------------------------------------------
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NODATA 0x2000L
#define LBS_NOSEL 0x4000L
// Mixes list box bits with general window styles, so WS_VSCROLL and WS_BORDER must be defined
// wherever the macro is used. It includes LBS_SORT; a list that must keep insertion order has to
// spell out the other styles.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_OKAY 0
// Errors are negative and indexes start at 0, so test a returned index with < 0. Comparing with
// LB_OKAY would accept only index 0.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ITEMFROMPOINT 0x01A9

// A notification code travels in 16 bits, where -2 becomes 0xFFFE (65534). Cast the extracted word
// to short before comparing, or it never matches.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- scroll-bar controls --------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
// A size box instead of a bar: the square in the corner of a sizable window
// (the grip drawn in it); pressed, it sizes the top-level window by its
// bottom-right corner.  With an alignment style the box takes the scroll-bar
// size at that corner of the given rectangle.
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define SBS_SIZEGRIP 0x0010L

namespace quilex::controls {

// Registers "Button", "Static", "Edit", "ListBox" and "ScrollBar" for the process (again after an
// UnregisterClass).  The wrappers' Create calls it.
void RegisterClasses();

// Where cut, copy and paste of the edit control keep text: the window
// system's clipboard (CF_TEXT), unless a test plugs a seam in here.
struct ClipboardSeam {
  // Either function may be empty, and calling an empty std::function throws
  // std::bad_function_call, so check before each call.
  std::function<void(const std::string&)> set;
  // Success is reported apart from the text, which lets an empty string be told from having no
  // text to give.
  std::function<bool(std::string*)> get;
};
// The seam outlives the call, so a test whose functions capture local variables by reference must
// pass an empty ClipboardSeam before those variables go out of scope.
void SetClipboardSeam(ClipboardSeam seam);  // empty functions: the clipboard again
// Text through the seam (or the clipboard), for controls kept in other files.
void ClipboardSetText(const std::string& text);
bool ClipboardGetText(std::string* text);

}  // namespace quilex::controls

// Like the other wrappers below, it declares no fields of its own: check state, style and images
// are not stored by this class. Constructing the object makes no window; Create is a separate
// second step.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  CButton() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  // The access labels around the using-declaration matter: this overload must stay in the public
  // section, while derived classes can still reach the base form.
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetState() const;
  void SetState(BOOL bHighlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
  void Click();
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  CStatic() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  // Controls created with the default ID all share 0xffff, so give a static its own ID if it must
  // be looked up or its notifications told apart.
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  CEdit() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void GetSel(int& nStartChar, int& nEndChar) const;
  // Packs the start in the low word and the end in the high word: characters 3 to 7 give
  // 0x00070003. Positions above 65535 do not fit, so use the two-int overload for long text.
  DWORD GetSel() const;
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // Chosen only when the first argument suits DWORD better or stands alone. SetSel(5) means start
  // 5, end 0, not a caret at 5, and SetSel(0x00070003, TRUE) with a plain int literal picks the
  // overload above, with TRUE as the end position.
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  void LimitText(int nChars = 0);
  void SetLimitText(UINT nMax);
  UINT GetLimitText() const;
  BOOL CanUndo() const;
  BOOL Undo();
  void EmptyUndoBuffer();
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  void SetPasswordChar(TCHAR ch);
  TCHAR GetPasswordChar() const;
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  int GetLineCount() const;
  int LineIndex(int nLine = -1) const;
  int LineFromChar(int nIndex = -1) const;
  int LineLength(int nLine = -1) const;
  // Go by the returned count rather than a terminating null, which the Win32 message behind this
  // call does not write.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  int GetFirstVisibleLine() const;
  void LineScroll(int nLines, int nChars = 0);
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  CListBox() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int AddString(LPCTSTR lpszItem);
  int InsertString(int nIndex, LPCTSTR lpszItem);
  // Later items move down by one, so delete several from the highest index to the lowest. The
  // parameter is unsigned: passing on an LB_ERR from a failed search turns it into 4294967295.
  int DeleteString(UINT nIndex);
  void ResetContent();
  // No buffer size is passed, so the caller must provide GetTextLen(nIndex) + 1 characters. Check
  // for LB_ERR first, since -1 + 1 would ask for an empty buffer.
  int GetText(int nIndex, LPTSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  int FindString(int nStartAfter, LPCTSTR lpszItem) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCTSTR lpszItem);
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  // Three-way result: positive when selected, 0 when not, LB_ERR for a bad index. A plain truth
  // test would count the error as selected.
  int GetSel(int nIndex) const;
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetSelCount() const;
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  // LB_ERR also marks failure here, so a stored value of -1 cannot be told from an error.
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  // Only the pointer value is kept with the item; the object behind it must outlive the item and
  // be freed by its owner.
  int SetItemDataPtr(int nIndex, void* pData);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
  int GetCaretIndex() const;
  int GetAnchorIndex() const;
  void SetAnchorIndex(int nIndex);
  // Horizontal scrolling and tab stops (constants in <platform/combobox.h>).
  void SetHorizontalExtent(int cxExtent);
  int GetHorizontalExtent() const;
  void SetColumnWidth(int cxWidth);
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
  void SetTabStops();
  // One argument selects this overload, an equal distance for all stops; an array needs its count
  // passed first.
  BOOL SetTabStops(const int& cxEachStop);
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  CScrollBar() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetScrollPos() const;
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void ShowScrollBar(BOOL bShow = TRUE);
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH);
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  // The furthest position the thumb can reach, which is below the range maximum once a page size
  // is set: range 0 to 99 with a page of 10 gives 99 - (10 - 1) = 90.
  int GetScrollLimit();
};
