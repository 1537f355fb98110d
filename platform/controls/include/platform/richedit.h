// The rich edit control ("RichEdit20A"): multi-line text with character
// formatting (face, size in twips, bold, italic, underline, strike-out,
// colour) and paragraph alignment, streamed in and out as plain text or RTF,
// drawn on screen or formatted page by page into any device context.
//
// Text is UTF-8.  A paragraph ends with one character, '\r' (text set or
// inserted with "\r\n" or "\n" ends its paragraphs the same way); WM_GETTEXT
// answers the breaks as "\r\n", EM_GETTEXTRANGE and positions count one
// character per break.  '\v' is a line break inside a paragraph.  Positions
// are byte offsets on character boundaries.  See platform/controls/RULES.md.
#pragma once

#include <platform/controls.h>

#include <string>

#define RICHEDIT_CLASSA "RichEdit20A"
#define RICHEDIT_CLASS RICHEDIT_CLASSA

// A vertical bar the text fits in stays, disabled (without it the bar hides).
#define ES_DISABLENOSCROLL 0x00002000L

// ---- messages ---------------------------------------------------------------------------
#define EM_CANPASTE (WM_USER + 50)
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_FINDTEXT (WM_USER + 56)
#define EM_FORMATRANGE (WM_USER + 57)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETPARAFORMAT (WM_USER + 61)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETPARAFORMAT (WM_USER + 71)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_FINDTEXTEX (WM_USER + 79)
#define EM_REQUESTRESIZE (WM_USER + 65)
#define EM_SETTARGETDEVICE (WM_USER + 72)
#define EM_SETOPTIONS (WM_USER + 77)
#define EM_GETOPTIONS (WM_USER + 78)
#ifndef EM_SCROLL
#define EM_SCROLL 0x00B5
#endif

// EM_SETOPTIONS: how the options combine with the current ones, and the
// options.  Those that are also edit styles (ECO_AUTOVSCROLL, ECO_AUTOHSCROLL,
// ECO_NOHIDESEL, ECO_READONLY, ECO_WANTRETURN) set the window's style.
#define ECOOP_SET 0x0001
#define ECOOP_OR 0x0002
#define ECOOP_AND 0x0003
#define ECOOP_XOR 0x0004
#define ECO_AUTOWORDSELECTION 0x00000001
#define ECO_AUTOVSCROLL 0x00000040
#define ECO_AUTOHSCROLL 0x00000080
#define ECO_NOHIDESEL 0x00000100
#define ECO_READONLY 0x00000800
#define ECO_WANTRETURN 0x00001000
#define ECO_SAVESEL 0x00008000
#define ECO_SELECTIONBAR 0x01000000
#define ECO_VERTICAL 0x00400000

// EM_SETCHARFORMAT targets
#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004

// stream formats
#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SFF_SELECTION 0x8000

// character format masks and effects
#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_CHARSET 0x08000000
#define CFM_OFFSET 0x10000000
#define CFM_FACE 0x20000000
#define CFM_COLOR 0x40000000
#define CFM_SIZE 0x80000000
#define CFM_EFFECTS (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR)
#define CFM_ALL (CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_OFFSET | CFM_CHARSET)
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
#define CFE_STRIKEOUT 0x0008
#define CFE_PROTECTED 0x0010
#define CFE_AUTOCOLOR 0x40000000

// paragraph format
#define PFM_ALIGNMENT 0x00000008
#define PFM_SPACEBEFORE 0x00000040
#define PFM_SPACEAFTER 0x00000080
#define PFM_LINESPACING 0x00000100
#define PFA_LEFT 1
#define PFA_RIGHT 2
#define PFA_CENTER 3
#define PFA_JUSTIFY 4

// event mask and notifications
#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_REQUESTRESIZE 0x00040000
#define ENM_SELCHANGE 0x00080000
#define EN_REQUESTRESIZE 0x0701
#define ENM_PROTECTED 0x00200000
#define EN_SELCHANGE 0x0702

#define SEL_EMPTY 0x0000
#define SEL_TEXT 0x0001

// find options (shared with the find dialog)
#ifndef FR_DOWN
#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004
#endif

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

struct CHARFORMATA {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[32];
};
typedef CHARFORMATA CHARFORMAT;

#ifndef MAX_TAB_STOPS
#define MAX_TAB_STOPS 32
#endif
struct PARAFORMAT {
  UINT cbSize;
  DWORD dwMask;
  WORD wNumbering;
  WORD wEffects;
  LONG dxStartIndent;
  LONG dxRightIndent;
  LONG dxOffset;
  WORD wAlignment;
  SHORT cTabCount;
  LONG rgxTabs[MAX_TAB_STOPS];
};
// The longer paragraph record (cbSize sizeof(PARAFORMAT2)): the control
// keeps the alignment only, and reports the further fields as 0.
struct PARAFORMAT2 : PARAFORMAT {
  LONG dySpaceBefore;
  LONG dySpaceAfter;
  LONG dyLineSpacing;
  SHORT sStyle;
  BYTE bLineSpacingRule;
  BYTE bOutlineLevel;
  WORD wShadingWeight;
  WORD wShadingStyle;
  WORD wNumberingStart;
  WORD wNumberingStyle;
  WORD wNumberingTab;
  WORD wBorderSpace;
  WORD wBorderWidth;
  WORD wBorders;
};

// EN_REQUESTRESIZE (with ENM_REQUESTRESIZE): the size the control's text
// needs, its client rectangle with the bottom moved to fit every line.  Sent
// on EM_REQUESTRESIZE and after every change of the text.
struct REQRESIZE {
  NMHDR nmhdr;
  RECT rc;
};

// The callback of EM_STREAMIN / EM_STREAMOUT: fill or take up to cb bytes at
// pbBuff and say how many in *pcb; a non-zero result stops the stream (and
// becomes dwError).  Reading ends when a call gives 0 bytes.
typedef DWORD (*EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

struct TEXTRANGEA {
  CHARRANGE chrg;
  LPSTR lpstrText;  // room for the range and a terminating zero
};
typedef TEXTRANGEA TEXTRANGE;

struct FINDTEXTA {
  CHARRANGE chrg;
  LPCSTR lpstrText;
};
typedef FINDTEXTA FINDTEXT;
struct FINDTEXTEXA {
  CHARRANGE chrg;
  LPCSTR lpstrText;
  CHARRANGE chrgText;
};
typedef FINDTEXTEXA FINDTEXTEX;

// EM_FORMATRANGE: rc (the area to fill) and rcPage in twips of hdc; chrg the
// characters to place.  The answer is the first character that did not fit.
struct FORMATRANGE {
  HDC hdc;
  HDC hdcTarget;
  RECT rc;
  RECT rcPage;
  CHARRANGE chrg;
};

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};

namespace quilex::controls {
// The window procedure of "RichEdit20A" (registered by RegisterClasses).
LRESULT CALLBACK RichEditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace quilex::controls

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  CRichEditCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // selection and text
  void GetSel(CHARRANGE& cr) const;
  void GetSel(long& nStartChar, long& nEndChar) const;
  void SetSel(CHARRANGE& cr);
  void SetSel(long nStartChar, long nEndChar);
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  CString GetSelText() const;
  long GetTextLength() const;
  int GetTextRange(int nFirst, int nLast, CString& refString) const;
  long FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const;
  void HideSelection(BOOL bHide, BOOL bPerm);

  // formats
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  BOOL SetWordCharFormat(CHARFORMAT& cf);
  DWORD GetParaFormat(PARAFORMAT& pf) const;
  BOOL SetParaFormat(PARAFORMAT& pf);
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);

  // streams and printing
  long StreamIn(int nFormat, EDITSTREAM& es);
  long StreamOut(int nFormat, EDITSTREAM& es);
  long FormatRange(FORMATRANGE* pfr, BOOL bDisplay = TRUE);

  // behaviour
  DWORD GetEventMask() const;
  DWORD SetEventMask(DWORD dwEventMask);
  void LimitText(long nChars = 0);
  long GetLimitText() const;
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  BOOL CanUndo() const;
  BOOL Undo();
  void EmptyUndoBuffer();
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  BOOL CanPaste(UINT nFormat = 0) const;

  // lines and scrolling
  int GetLineCount() const;
  int GetFirstVisibleLine() const;
  int LineIndex(int nLine = -1) const;
  long LineFromChar(long nIndex) const;
  int LineLength(int nLine = -1) const;
  void LineScroll(int nLines, int nChars = 0);

  // options, the wrapping width and the size asked of the parent
  UINT SetOptions(WORD wOp, DWORD dwFlags) { return (UINT)SendMessage(EM_SETOPTIONS, wOp, (LPARAM)dwFlags); }
  UINT GetOptions() const { return (UINT)::SendMessage(m_hWnd, EM_GETOPTIONS, 0, 0); }
  // Lines wrap at lLineWidth twips (0: at the window's width, 1: not at all).
  BOOL SetTargetDevice(HDC hDC, long lLineWidth) {
    return (BOOL)SendMessage(EM_SETTARGETDEVICE, (WPARAM)hDC, (LPARAM)lLineWidth);
  }
  void RequestResize() { SendMessage(EM_REQUESTRESIZE); }
  DWORD GetParaFormat(PARAFORMAT2& pf) const {
    pf.cbSize = sizeof pf;
    return (DWORD)::SendMessage(m_hWnd, EM_GETPARAFORMAT, 0, (LPARAM)&pf);
  }
  BOOL SetParaFormat(PARAFORMAT2& pf) { return SetParaFormat(static_cast<PARAFORMAT&>(pf)); }
};
