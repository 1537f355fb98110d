// Small common controls: the progress bar ("msctls_progress32"), the up-down
// control ("msctls_updown32"), the trackbar ("msctls_trackbar32") and the
// hot-key control ("msctls_hotkey32"), with CProgressCtrl, CSpinButtonCtrl,
// CSliderCtrl and CHotKeyCtrl.  See platform/controls/RULES.md.
#pragma once

#include <platform/controls.h>

// ---- shared by the common controls ------------------------------------------------------
#ifndef CCM_SETBKCOLOR
#define CCM_FIRST 0x2000
// The value is 0x2000 + 1 = 0x2001, well above the WM_USER based numbers used below.
// PBM_SETBKCOLOR is an alias for it, so changing this number changes the progress bar's message
// too.
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#endif
#ifndef NM_RELEASEDCAPTURE
// Notification codes of the common controls are counted downwards from zero. The guard lets
// another header that has already defined the code win without a redefinition.
#define NM_RELEASEDCAPTURE (-16)
#endif
#ifndef CLR_DEFAULT
// The high byte is set, which a colour built with RGB() never has, so this value can stand for
// "use the default colour" without clashing with a real one.
#define CLR_DEFAULT 0xFF000000L
#endif

#define PROGRESS_CLASS "msctls_progress32"
#define UPDOWN_CLASS "msctls_updown32"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define HOTKEY_CLASS "msctls_hotkey32"

// ---- progress bar ---------------------------------------------------------------------------
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

// Message numbers counted from WM_USER are private to one window class. WM_USER + 1 is
// PBM_SETRANGE here, TBM_GETRANGEMIN for a trackbar and HKM_SETHOTKEY for a hot-key control, so a
// message sent to the wrong kind of window is taken for another one.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// The older PBM_SETRANGE packs both limits into one LPARAM as 16-bit words. This one gives each
// limit a parameter of its own, so a range such as 0 to 100000 needs it.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

struct PBRANGE {
  int iLow;
  int iHigh;
};
typedef PBRANGE* PPBRANGE;

// ---- up-down control ---------------------------------------------------------------------------
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

// The limits are symmetrical, -32767 to 32767, so -32768 is outside the range although a short can
// hold it.
#define UD_MAXVAL 0x7fff
#define UD_MINVAL (-UD_MAXVAL)

#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

// The subtraction is done in unsigned arithmetic and wraps, which gives the same bits as -721 in a
// UINT. UDN_DELTAPOS is therefore -722 as a UINT and compares with the unsigned code field of
// NMHDR without a sign mismatch.
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

// One step of the acceleration table: once an arrow has been held for nSec seconds, the position
// moves by nInc at a time.
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};
typedef UDACCEL* LPUDACCEL;

// The record that comes with UDN_DELTAPOS. NMHDR has to stay the first member, because WM_NOTIFY
// hands over a pointer to NMHDR that the receiver casts to this type.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
typedef NMUPDOWN* LPNMUPDOWN;
typedef NMUPDOWN NM_UPDOWN;

// ---- trackbar --------------------------------------------------------------------------------
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// A style defined as 0 is the absence of its counterpart, so it can't be tested with &: look for
// TBS_VERT being clear instead.
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// This is the same bit as TBS_TOP. Whether it means top or left depends on TBS_VERT.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080
#define TBS_DOWNISLEFT 0x0400

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETSEL (WM_USER + 10)
#define TBM_SETSELSTART (WM_USER + 11)
#define TBM_SETSELEND (WM_USER + 12)
#define TBM_GETPTICS (WM_USER + 14)
#define TBM_GETTICPOS (WM_USER + 15)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_GETSELSTART (WM_USER + 17)
#define TBM_GETSELEND (WM_USER + 18)
#define TBM_CLEARSEL (WM_USER + 19)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETTHUMBLENGTH (WM_USER + 27)
#define TBM_GETTHUMBLENGTH (WM_USER + 28)

// These nine codes have the same values as the SB_ scroll codes (SB_LINEUP 0 to SB_ENDSCROLL 8),
// since a trackbar reports through WM_HSCROLL and WM_VSCROLL.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---- hot-key control -------------------------------------------------------------------------
#define HOTKEYF_SHIFT 0x01
#define HOTKEYF_CONTROL 0x02
// These bits differ from the MOD_ flags of RegisterHotKey, where Alt is 1 and Shift is 4. A hot
// key read from the control needs its Shift and Alt bits exchanged before it is registered.
#define HOTKEYF_ALT 0x04
#define HOTKEYF_EXT 0x08

// Each bit names one exact combination and not one key. Ctrl+Shift is HKCOMB_SC (0x0010), which is
// not the same as HKCOMB_S | HKCOMB_C (0x0006): that means Shift alone or Ctrl alone.
#define HKCOMB_NONE 0x0001
#define HKCOMB_S 0x0002
#define HKCOMB_C 0x0004
#define HKCOMB_A 0x0008
#define HKCOMB_SC 0x0010
#define HKCOMB_SA 0x0020
#define HKCOMB_CA 0x0040
#define HKCOMB_SCA 0x0080

#define HKM_SETHOTKEY (WM_USER + 1)
#define HKM_GETHOTKEY (WM_USER + 2)
#define HKM_SETRULES (WM_USER + 3)

// ---- wrappers ------------------------------------------------------------------------------------
class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  CProgressCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The short parameters hold -32768 to 32767; a wider range has to go through SetRange32.
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  int GetPos() const;
  int SetPos(int nPos);
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  int StepIt();
  COLORREF SetBarColor(COLORREF clrBar);
  COLORREF SetBkColor(COLORREF clrNew);
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)

 public:
  CSpinButtonCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL SetAccel(int nAccel, UDACCEL* pAccel);
  UINT GetAccel(int nAccel, UDACCEL* pAccel) const;
  int SetBase(int nBase);
  UINT GetBase() const;
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
  int SetPos(int nPos);
  int GetPos() const;  // HIWORD non-zero when the buddy's text is not a number
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  DWORD GetRange() const;
  void GetRange(int& lower, int& upper) const;
  void GetRange32(int& lower, int& upper) const;
  int SetPos32(int nPos);
  // The error flag has its own optional output, so all 32 bits of the result are left for the
  // position. GetPos has to share its result between the two.
  int GetPos32(LPBOOL lpbError = nullptr) const;
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  CSliderCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetLineSize() const;
  int SetLineSize(int nSize);
  int GetPageSize() const;
  int SetPageSize(int nSize);
  int GetRangeMax() const;
  int GetRangeMin() const;
  void GetRange(int& nMin, int& nMax) const;
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void GetSelection(int& nMin, int& nMax) const;
  void SetSelection(int nMin, int nMax);
  void GetChannelRect(LPRECT lprc) const;
  void GetThumbRect(LPRECT lprc) const;
  int GetPos() const;
  void SetPos(int nPos);
  UINT GetNumTics() const;
  int GetTic(int nTic) const;
  BOOL SetTic(int nTic);
  void SetTicFreq(int nFreq);
  void ClearTics(BOOL bRedraw = FALSE);
  void ClearSel(BOOL bRedraw = FALSE);
};

class CHotKeyCtrl : public CWnd {
  DECLARE_DYNAMIC(CHotKeyCtrl)

 public:
  CHotKeyCtrl() = default;

 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers);
  DWORD GetHotKey() const;
  void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const;
  // The first argument takes HKCOMB_ bits, the second HOTKEYF_ bits; the two sets have different
  // values for the same key.
  void SetRules(WORD wInvalidComb, WORD wModifiers);
  // The key's name as the control shows it ("Ctrl + Shift + A").
  static CString GetKeyName(UINT vk, BOOL fExtended);
  CString GetHotKeyName() const;
};

namespace quilex::controls {
// The text the hot-key control shows for a key and its HOTKEYF_ modifiers.
std::string HotKeyText(WORD vk, WORD modifiers);
}  // namespace quilex::controls
