// The bar controls: the status bar ("msctls_statusbar32"), the toolbar
// ("ToolbarWindow32") and tool tips ("tooltips_class32"), with their
// wrappers CStatusBarCtrl, CToolBarCtrl and CToolTipCtrl.
// See platform/controls/RULES.md.
#pragma once

#include <platform/controls.h>

// ---- shared by the common controls ----------------------------------------------------
#ifndef CCS_TOP
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// The value 3 is CCS_TOP | CCS_NOMOVEY, so a plain test of style & CCS_BOTTOM is also nonzero for
// a top bar. Mask with 3 and compare the whole value.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L
#endif
// (the same definitions as <platform/commctrl.h>, so either may come first)
#define NM_FIRST 0u
// NM_FIRST is unsigned, so the subtraction wraps: this is 0xFFFFFFFF and NM_CLICK is 0xFFFFFFFE,
// ready to compare with the UINT code in an NMHDR. With both headers included, the preprocessor
// accepts the second definition only while its tokens match, so change the two headers together.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#ifndef CCM_SETBKCOLOR
#define CCM_FIRST 0x2000
// The guard above tests this name alone, so whoever defines it first must also supply CCM_FIRST.
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#endif
#define STATUSCLASSNAME "msctls_statusbar32"
#define TOOLBARCLASSNAME "ToolbarWindow32"
#define TOOLTIPS_CLASS "tooltips_class32"

// ---- status bar --------------------------------------------------------------------
#define SBARS_SIZEGRIP 0x0100
#define SBT_OWNERDRAW 0x1000
// Has the same value as SBARS_SIZEGRIP without a clash: that one is a window style, while the SBT_
// bits travel with the pane number when text is set.
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
// Pane numbers fill the low byte and the SBT_ bits start above it, so one word carries both: pane
// 2 with SBT_POPOUT is 0x0202. The value 255 stands for the text of simple mode and is not an
// ordinary pane.
#define SB_SIMPLEID 0x00ff
// Numbers from WM_USER up have a meaning per window class. SB_SETTEXTA, TB_ENABLEBUTTON and
// TTM_ACTIVATE are all WM_USER + 1, so a message sent to the wrong kind of bar is taken for
// another one instead of being ignored.
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA
#define SB_SETBKCOLOR CCM_SETBKCOLOR

// ---- toolbar -----------------------------------------------------------------------
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
// Enabled is a positive bit: a state of 0 is a disabled button, and an enabled, checked one is
// 0x04 | 0x01 = 0x05. The eight TBSTATE_ bits fill the BYTE fsState completely.
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20
#define TBSTATE_ELLIPSES 0x40
#define TBSTATE_MARKED 0x80

// Zero cannot be tested with &; a plain button is one with none of the kind bits below.
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
// Two bits, 0x0004 | 0x0002 = 0x0006. Compare against the whole value, since & alone is also
// nonzero for a plain check button or a plain group button.
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010
#define TBSTYLE_NOPREFIX 0x0020
// From here on the values no longer fit in a byte. They are styles of the toolbar window; stored
// in a button's BYTE fsStyle, 0x0100 would be cut to 0.
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_ALTDRAG 0x0400
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_CUSTOMERASE 0x2000
#define TBSTYLE_TRANSPARENT 0x8000
// Belongs to the separate extended style word (TB_SETEXTENDEDSTYLE). Its value 1 would mean
// TBSTYLE_SEP in a button style.
#define TBSTYLE_EX_DRAWDDARROWS 0x00000001
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_CHECK TBSTYLE_CHECK
#define BTNS_GROUP TBSTYLE_GROUP
#define BTNS_CHECKGROUP TBSTYLE_CHECKGROUP
#define BTNS_DROPDOWN TBSTYLE_DROPDOWN
#define BTNS_AUTOSIZE TBSTYLE_AUTOSIZE
#define BTNS_NOPREFIX TBSTYLE_NOPREFIX

// The messages that change or query a single state bit name the button by command id, while
// TB_DELETEBUTTON, TB_GETBUTTON and TB_GETITEMRECT take a zero-based index. Both are plain
// integers, so the compiler does not catch a mix-up.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_INDETERMINATE (WM_USER + 5)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_ISBUTTONINDETERMINATE (WM_USER + 13)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
// The bridge from command id to index. An index is good only until buttons are inserted, deleted
// or moved, so look it up again after such a change.
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
// In Win32 the toolbar is told sizeof(TBBUTTON) before the first button is added, which lets it
// step through the caller's array.
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETTOOLTIPS (WM_USER + 36)
#define TB_SETPARENT (WM_USER + 37)
#define TB_SETROWS (WM_USER + 39)
#define TB_GETROWS (WM_USER + 40)
#define TB_SETCMDID (WM_USER + 42)
#define TB_CHANGEBITMAP (WM_USER + 43)
#define TB_GETBITMAP (WM_USER + 44)
#define TB_REPLACEBITMAP (WM_USER + 46)
#define TB_SETINDENT (WM_USER + 47)
// Takes a command id, unlike TB_GETITEMRECT, which takes an index.
#define TB_GETRECT (WM_USER + 51)
#define TB_SETSTYLE (WM_USER + 56)
#define TB_GETSTYLE (WM_USER + 57)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_GETBUTTONINFOA (WM_USER + 65)
#define TB_SETBUTTONINFOA (WM_USER + 66)
#define TB_HITTEST (WM_USER + 69)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_SETHOTITEM (WM_USER + 72)
#define TB_MOVEBUTTON (WM_USER + 82)
#define TB_GETMAXSIZE (WM_USER + 83)
#define TB_SETEXTENDEDSTYLE (WM_USER + 84)
#define TB_GETEXTENDEDSTYLE (WM_USER + 85)
#define TB_ADDBUTTONS TB_ADDBUTTONSA
#define TB_INSERTBUTTON TB_INSERTBUTTONA
#define TB_GETBUTTONINFO TB_GETBUTTONINFOA
#define TB_SETBUTTONINFO TB_SETBUTTONINFOA

#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
// Turns the id passed with the button-info messages into an index. The literal does not fit a
// 32-bit int and is therefore unsigned, as is the DWORD mask it goes into.
#define TBIF_BYINDEX 0x80000000

// Signed, unlike NM_FIRST. Compared with a UINT code, -700 converts to 0xFFFFFD44, so equality
// tests work, but storing the code in a wider signed type first would break them.
#define TBN_FIRST (-700)
#define TBN_BEGINDRAG (TBN_FIRST - 1)
#define TBN_ENDDRAG (TBN_FIRST - 2)
#define TBN_TOOLBARCHANGE (TBN_FIRST - 8)
#define TBN_DROPDOWN (TBN_FIRST - 10)
#define TBN_HOTITEMCHANGE (TBN_FIRST - 13)
#define TBDDRET_DEFAULT 0
#define TBDDRET_NODEFAULT 1
#define HICF_OTHER 0x00000000
#define HICF_MOUSE 0x00000001
// When the pointer enters the bar there is no previous hot button, so idOld of NMTBHOTITEM has no
// meaning; with HICF_LEAVING the same holds for idNew.
#define HICF_ENTERING 0x00000010
#define HICF_LEAVING 0x00000020

// Callers pass arrays of this structure, so its layout is part of the interface. With 4-byte ints
// the fields up to bReserved take 4 + 4 + 1 + 1 + 6 = 16 bytes, which puts an 8-byte dwData on its
// natural boundary with no hidden padding.
typedef struct _TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  // Wide enough for a pointer because Win32 lets it hold either a string index or the address of a
  // string.
  INT_PTR iString;
} TBBUTTON, *PTBBUTTON, *LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

typedef struct tagTBADDBITMAP {
  HINSTANCE hInst;  // null: nID is an HBITMAP; else nID is a bitmap resource id
  UINT_PTR nID;
} TBADDBITMAP, *LPTBADDBITMAP;

// Each HINSTANCE and id pair is read by the rule given for TBADDBITMAP.
typedef struct tagTBREPLACEBITMAP {
  HINSTANCE hInstOld;
  UINT_PTR nIDOld;
  HINSTANCE hInstNew;
  UINT_PTR nIDNew;
  int nButtons;
} TBREPLACEBITMAP, *LPTBREPLACEBITMAP;

// Fill in cbSize and dwMask before a call in either direction; the TBIF_ bits say which of the
// other fields count.
typedef struct {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPSTR pszText;
  // When reading, the capacity of the caller's buffer at pszText, with room for the terminating
  // zero.
  int cchText;
} TBBUTTONINFO, *LPTBBUTTONINFO;

typedef struct tagNMTOOLBAR {
  // Must stay the first member: WM_NOTIFY hands over an NMHDR pointer, which the receiver casts to
  // the larger structure once it has looked at the code. The same goes for the other notification
  // structures here.
  NMHDR hdr;
  int iItem;
  TBBUTTON tbButton;
  int cchText;
  LPSTR pszText;
  RECT rcButton;
} NMTOOLBAR, *LPNMTOOLBAR;

typedef struct tagNMTBHOTITEM {
  NMHDR hdr;
  int idOld;
  int idNew;
  DWORD dwFlags;
} NMTBHOTITEM, *LPNMTBHOTITEM;

// ---- tool tips ---------------------------------------------------------------------
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
// With this flag the tip watches the tool's window for mouse messages by itself; without it the
// owner has to pass them on with TTM_RELAYEVENT.
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000
// Sets the three delays below together, derived from a single time.
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_SETTOOLINFOA (WM_USER + 9)
#define TTM_HITTESTA (WM_USER + 10)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_ENUMTOOLSA (WM_USER + 14)
#define TTM_GETCURRENTTOOLA (WM_USER + 15)
#define TTM_WINDOWFROMPOINT (WM_USER + 16)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_GETTOOLINFO TTM_GETTOOLINFOA
#define TTM_SETTOOLINFO TTM_SETTOOLINFOA
#define TTM_HITTEST TTM_HITTESTA
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTA
#define TTM_ENUMTOOLS TTM_ENUMTOOLSA
#define TTM_GETCURRENTTOOL TTM_GETCURRENTTOOLA
#define TTN_FIRST (-520)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_GETDISPINFO TTN_GETDISPINFOA
// An older name for the same code, -520, so handlers for both names in one switch would be
// duplicate cases.
#define TTN_NEEDTEXT TTN_GETDISPINFO
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
// A marker and not an address: compare for it before reading the text. It makes the tip ask the
// owner through TTN_GETDISPINFO each time it needs the string.
#define LPSTR_TEXTCALLBACK ((LPSTR)-1L)

// A tool is identified by hwnd and uId together, so different windows may use the same ids.
typedef struct tagTOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;     // the window that owns the tool (gets the notifications)
  UINT_PTR uId;  // the tool's id, or its window with TTF_IDISHWND
  RECT rect;     // client coordinates of hwnd (not with TTF_IDISHWND)
  HINSTANCE hinst;
  LPSTR lpszText;  // text, LPSTR_TEXTCALLBACK, or a string id (MAKEINTRESOURCE)
  LPARAM lParam;
  void* lpReserved;
} TOOLINFO, TTTOOLINFO, *LPTOOLINFO, *PTOOLINFO;

typedef struct tagTTHITTESTINFO {
  HWND hwnd;
  POINT pt;
  TOOLINFO ti;
} TTHITTESTINFO, *LPTTHITTESTINFO;

typedef struct tagNMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText;
  // Room for 79 characters and the terminating zero. Longer text has to go through lpszText, in
  // storage that outlives the handler.
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
} NMTTDISPINFO, *LPNMTTDISPINFO, TOOLTIPTEXT, TOOLTIPTEXTA, *LPTOOLTIPTEXT;

// ---- wrappers ----------------------------------------------------------------------
class CStatusBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CStatusBarCtrl)
 public:
 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL SetText(LPCTSTR lpszText, int nPane, int nType);
  CString GetText(int nPane, int* pType = nullptr) const;
  int GetTextLength(int nPane, int* pType = nullptr) const;
  // Despite the parameter's name, SB_SETPARTS expects right edges: 100, 250, -1 gives a pane 100
  // wide, one 150 wide and a last one that reaches the border.
  BOOL SetParts(int nParts, int* pWidths);
  int GetParts(int nParts, int* pParts) const;
  // Needs room for three ints, in the order the reference overload names them.
  BOOL GetBorders(int* pBorders) const;
  BOOL GetBorders(int& nHorz, int& nVert, int& nSpacing) const;
  void SetMinHeight(int nMin);
  BOOL SetSimple(BOOL bSimple = TRUE);
  BOOL IsSimple() const;
  BOOL GetRect(int nPane, LPRECT lpRect) const;
};

class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL EnableButton(int nID, BOOL bEnable = TRUE);
  BOOL CheckButton(int nID, BOOL bCheck = TRUE);
  BOOL PressButton(int nID, BOOL bPress = TRUE);
  BOOL HideButton(int nID, BOOL bHide = TRUE);
  BOOL Indeterminate(int nID, BOOL bIndeterminate = TRUE);
  BOOL IsButtonEnabled(int nID) const;
  BOOL IsButtonChecked(int nID) const;
  BOOL IsButtonPressed(int nID) const;
  BOOL IsButtonHidden(int nID) const;
  // Replaces the whole state, so include TBSTATE_ENABLED or the button ends up disabled.
  BOOL SetState(int nID, UINT nState);
  int GetState(int nID) const;
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddBitmap(int nNumButtons, HBITMAP hBitmap);
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons);
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton);
  BOOL DeleteButton(int nIndex);
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const;
  int GetButtonCount() const;
  // The result is unsigned, so a missing id, which Win32 reports as -1, arrives as 0xFFFFFFFF. A
  // test for less than 0 cannot succeed; compare with (UINT)-1.
  UINT CommandToIndex(UINT nID) const;
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
  BOOL GetRect(int nID, LPRECT lpRect) const;
  void SetButtonStructSize(int nSize);
  BOOL SetButtonSize(CSize size);
  BOOL SetBitmapSize(CSize size);
  CSize GetButtonSize() const;
  void AutoSize();
  CWnd* GetToolTips() const;
  void SetToolTips(CWnd* pTip);
  void SetOwner(CWnd* pWnd);
  BOOL SetCmdID(int nIndex, UINT nID);
  int GetHotItem() const;
  int SetHotItem(int nHot);
  // In Win32 a negative result means a separator or no button at all, so check the sign before
  // using it as an index.
  int HitTest(LPPOINT ppt) const;
  int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const;
  BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi);
  DWORD GetStyle() const;
  void SetStyle(DWORD dwStyle);
  DWORD SetExtendedStyle(DWORD dwExStyle);
  DWORD GetExtendedStyle() const;
  int GetRows() const;
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  void Activate(BOOL bActivate);
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void RelayEvent(LPMSG lpMsg);
  void SetDelayTime(UINT nDelay);
  // Here dwDuration selects which delay, by a TTDT_ value, and iTime is the time in milliseconds.
  // The one-argument overload takes a time, so dropping an argument changes the meaning without an
  // error.
  void SetDelayTime(DWORD dwDuration, int iTime);
  int GetDelayTime(DWORD dwDuration) const;
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  BOOL GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolInfo(LPTOOLINFO lpToolInfo);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
  int GetToolCount() const;
  int SetMaxTipWidth(int iWidth);
  void Pop();
  void Update();
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};
