// Painting windows: window device contexts, BeginPaint/EndPaint, the default
// handling of the painting messages and the non-client area (frame, caption
// and its buttons, scroll bars) in the classic profile.  Target platform_paint
// (links the drawing layer); platform_user stays free of it.
#pragma once

#include <platform/gdi.h>
#include <platform/user.h>

#include <functional>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_LOCKWINDOWUPDATE 0x00000400L

// A DC on the client area (GetDC) or the whole window (GetWindowDC), clipped
// to what of the window can be seen: its ancestors' client areas, without its
// children (WS_CLIPCHILDREN) and the siblings above it (WS_CLIPSIBLINGS).
// While LockWindowUpdate holds a window, DCs of it and its descendants draw
// nothing, except GetDCEx with DCX_LOCKWINDOWUPDATE (drag outlines).
// NULL gives a DC on the screen: it starts with what this process's visible
// windows show (black elsewhere), and what is drawn on it goes into those
// windows where each can be seen when it is released (drag outlines over
// the windows).  Free with ReleaseDC.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
int ReleaseDC(HWND hWnd, HDC hDC);
// The window a DC of GetDC, GetWindowDC, GetDCEx or BeginPaint draws on,
// until it is released; null for a screen DC and any other DC.
HWND WindowFromDC(HDC hDC);
// Takes the update rectangle (sends WM_NCPAINT first for a window with a
// non-client area and WM_ERASEBKGND when erasing is due) and gives a client
// DC clipped to it.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
// Moves the client pixels by (dx, dy) and invalidates only the uncovered
// strip (SW_INVALIDATE); SW_SCROLLCHILDREN moves the children along.
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags);
BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
HBRUSH GetSysColorBrush(int nIndex);

// The caret: one for the process, owned by one window.  It is drawn by
// inverting its rectangle in the owner's client area while shown (hidden
// count 0) and does not blink, so images stay the same.  BeginPaint hides it
// and EndPaint shows it again; it goes with its window.
BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hWnd);
BOOL HideCaret(HWND hWnd);
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(LPPOINT lpPoint);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT uMSeconds);

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

namespace quilex::paint {
// Plugs the painting defaults into the window system and the system colours
// into the drawing layer.  Called by the backend at start (and by the first
// window DC).
void Install();
// The image of a top-level window (window size, RGB24), made or resized on
// demand; borrowed, valid until the window is resized or destroyed.  On a
// dense screen it holds WindowScale() pixels each way per unit of the
// window (its Cairo device scale), so that Cairo draws at the screen's
// density while every coordinate stays the window's.
cairo_surface_t* WindowSurface(HWND topLevel);
// The pixels per unit of the windows' images made from now on (1 to 8;
// 1 until a desktop backend sets its screen's).  An image made at another
// scale is made again, its picture kept, when next asked for.
void SetWindowScale(int scale);
int WindowScale();
// Paints every window of the calling thread that has something to paint
// (frames and clients, parents first), as the message loop would.
void PaintPending();
// Writes the image of a top-level window as PNG.
bool WriteWindowPng(HWND topLevel, const std::string& path);
// Called after drawing on a window's image ends (ReleaseDC, EndPaint) with
// the top-level window whose image changed, so that a desktop backend can
// show it.  One hook for the process; nullptr removes it.
void SetPresentHook(void (*hook)(HWND topLevel));
// The window that owns the caret and the caret's rectangle in its client
// area; null when no window has one.
HWND CaretWindow(RECT* clientRect);
// The classic scroll bar, shared by window bars and the scroll-bar control:
// drawn in `r` from a state (ESB_ flags in `disabled`); a press at `at`
// (screen) on a bar whose screen rectangle is `r` runs with `h`'s capture as
// a window bar's press does (arrows by lines, the track by pages, repeating
// while held; the thumb SB_THUMBTRACK then SB_THUMBPOSITION; SB_ENDSCROLL),
// calling `send(code, pos)`; `state` gives the bar's current state.
void DrawScrollBarIn(HDC dc, RECT r, bool vert, const SCROLLINFO& si, UINT disabled);
void TrackScrollBarPress(HWND h, RECT r, bool vert, POINT at, const std::function<void(SCROLLINFO*, UINT*)>& state,
                         const std::function<void(int code, int pos)>& send);
}  // namespace quilex::paint
