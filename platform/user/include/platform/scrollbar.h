// Scroll bars of windows with WS_HSCROLL / WS_VSCROLL (state kept by the
// window system; the non-client painter draws them), and mouse tracking.
#pragma once

#include <platform/messages.h>

class CScrollBar;

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002

// Messages of the scroll-bar control (the control answers them; SetScrollInfo
// and GetScrollInfo with SB_CTL send them).
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
typedef tagSCROLLINFO SCROLLINFO;
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// The page is clipped to the range (max - min + 1) and the position to
// min .. max - max(page - 1, 0).  Returns the new position.  For a window's
// own bar (SB_HORZ, SB_VERT) a new range or page also decides whether the bar
// is needed: one whose range fits in its page (or whose min is its max) hides,
// or with SIF_DISABLENOSCROLL stays disabled; a needed bar shows (and enables
// when SIF_DISABLENOSCROLL disabled it).  Showing or hiding changes the client
// area as ShowScrollBar does.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw);
BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi);
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int GetScrollPos(HWND hWnd, int nBar);
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);
// Showing or hiding a bar changes WS_HSCROLL / WS_VSCROLL and recomputes the
// client area (SWP_FRAMECHANGED).
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow);
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows);

// TrackMouseEvent: WM_MOUSELEAVE once the cursor leaves the window's client
// area (TME_NONCLIENT: the whole window), delivered by the input layer.
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
struct tagTRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
typedef tagTRACKMOUSEEVENT TRACKMOUSEEVENT;
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
#define _TrackMouseEvent TrackMouseEvent

namespace quilex::user {
// The scroll state of a window's bar and whether it is disabled (ESB flags).
bool ScrollState(HWND hWnd, int nBar, SCROLLINFO* si, UINT* disabled);
// The track position of a window's bar (SIF_TRACKPOS): where a drag of its
// thumb is, set before each SB_THUMBTRACK and SB_THUMBPOSITION it sends.
void SetScrollTrackPos(HWND hWnd, int nBar, int pos);
// The position a WM_HSCROLL / WM_VSCROLL sent to `hWnd` tells of, in full:
// for SB_THUMBTRACK and SB_THUMBPOSITION the track position of the bar that
// sent it (the control in lParam, else the window's own bar) when the
// message's 16-bit position is its low half; else the message's position
// (unsigned where the bar's range has no negative positions, else signed, as
// for the other codes).
int ScrollMessagePos(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether the window keeps the bar: it has the bar's style, or SetScrollInfo
// hid the bar only because its content fits (ShowScrollBar ends that).
// Controls created with a bar ask this before they set its range.
bool HasScrollBar(HWND hWnd, int nBar);
// The window whose WM_MOUSELEAVE is awaited and whether it tracks the whole
// window; Clear after delivering it.
HWND TrackedLeave(bool* nonClient);
void ClearTrackedLeave();
// The scroll-bar control class tells how to find the window of a CScrollBar
// (CWnd's scroll members route to GetScrollBarCtrl's control through it).
void SetScrollBarCtrlWindow(HWND (*fn)(CScrollBar*));
HWND ScrollBarCtrlWindow(CScrollBar* bar);
// The drawing layer adds default handling of painting messages here
// (WM_PAINT, WM_ERASEBKGND, WM_NCPAINT, WM_NCACTIVATE ...): the function
// returns true when it handled the message.
using DefProcExtension = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
void SetDefProcExtension(DefProcExtension fn);
}  // namespace quilex::user
