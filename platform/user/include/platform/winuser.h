// The window calls: classes, windows, geometry, message queues, timers and
// hooks.  Windows here are objects of this layer without drawing; painting
// keeps an update rectangle per window that the drawing layer turns into
// WM_PAINT.  See platform/user/RULES.md for the order of messages and the
// dispatch rules.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <platform/errors.h>
#include <platform/sync.h>
#include <platform/messages.h>

// ---- classes ----------------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* lpWndClass);
ATOM RegisterClassEx(const WNDCLASSEX* lpWndClass);
#define RegisterClassA RegisterClass
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASS lpWndClass);
BOOL GetClassInfoEx(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSEX lpWndClass);
int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount);
DWORD GetClassLong(HWND hWnd, int nIndex);
DWORD SetClassLong(HWND hWnd, int nIndex, LONG dwNewLong);
ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex);
ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// ---- windows ----------------------------------------------------------------------------
namespace quilex::user {
// Opens the session's window table, which every window needs: "" when this
// process can make windows, else the message that says why not (the session
// folder refused, no room for the table in it).  Programs ask it at start,
// so that they end telling why instead of failing at their first window.
std::string OpenSessionWindows();
}  // namespace quilex::user

HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth,
                    int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
inline HWND CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                         HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  return CreateWindowEx(0, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent, hMenu, hInstance,
                        lpParam);
}
#define CreateWindowExA CreateWindowEx
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetTopWindow(HWND hWnd);
HWND GetDesktopWindow();
HWND GetAncestor(HWND hWnd, UINT gaFlags);
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
HWND FindWindowEx(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCSTR lpString);
#define SetWindowTextA SetWindowText
#define GetWindowTextA GetWindowText

// Dialog items (button states use BM_GETCHECK/BM_SETCHECK of the button).
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
// Decimal digits with blanks around them (and a minus sign when signed); any
// other text, or a value out of range, gives 0 with *lpTranslated FALSE.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

BOOL SetProp(HWND hWnd, LPCSTR lpString, HANDLE hData);
HANDLE GetProp(HWND hWnd, LPCSTR lpString);
HANDLE RemoveProp(HWND hWnd, LPCSTR lpString);

// ---- geometry ---------------------------------------------------------------------------
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
HDWP BeginDeferWindowPos(int nNumWindows);
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL EndDeferWindowPos(HDWP hWinPosInfo);
BOOL BringWindowToTop(HWND hWnd);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
HWND WindowFromPoint(POINT Point);
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point);
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl);
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);

// ---- update region bookkeeping (painting itself is done with the drawing layer) ----------
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800
// The rectangle (client coordinates) or, with hrgnUpdate, the whole client
// area is invalidated or validated; RDW_ALLCHILDREN reaches the children;
// RDW_UPDATENOW paints at once (parents before children).
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// One window at a time may be locked; painting of a locked window waits
// until it is unlocked (the drawing layer keeps outlines off it).
BOOL LockWindowUpdate(HWND hWndLock);
HWND GetLockedWindow();
BOOL ShowOwnedPopups(HWND hWnd, BOOL fShow);
BOOL FlashWindow(HWND hWnd, BOOL bInvert);
// The menu of a top-level window (its menu bar takes SM_CYMENU of the
// non-client area).
HMENU GetMenu(HWND hWnd);
BOOL SetMenu(HWND hWnd, HMENU hMenu);
BOOL DrawMenuBar(HWND hWnd);

// ---- focus, capture, activation (state only; input arrives later) --------------------------
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);

// ---- keyboard and cursor state ----------------------------------------------------------------
// One state for the process, set by the input layer (and by tests through
// quilex::user::SetKeyDown / SetCursorPosition): bit 0x8000 down, bit 1
// toggled by each press.  GetKeyState and GetAsyncKeyState read the same state.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetKeyboardState(PBYTE lpKeyState);
BOOL SetKeyboardState(LPBYTE lpKeyState);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
int ShowCursor(BOOL bShow);
BOOL ClipCursor(const RECT* lpRect);
BOOL GetClipCursor(LPRECT lpRect);
UINT GetDoubleClickTime();
// Records the beep (no sound): quilex::user::BeepCount says how many the
// process has made, LastBeepType the type of the last.
BOOL MessageBeep(UINT uType);
namespace quilex::user {
unsigned BeepCount();
UINT LastBeepType();
}  // namespace quilex::user

// ---- messages ---------------------------------------------------------------------------
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SendMessageA SendMessage
BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                           PDWORD_PTR lpdwResult);
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
#define PostMessageA PostMessage
BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
BOOL WaitMessage();
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT lResult);
DWORD GetMessagePos();
LONG GetMessageTime();
UINT RegisterWindowMessage(LPCSTR lpString);
#define RegisterWindowMessageA RegisterWindowMessage
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)
DWORD GetQueueStatus(UINT flags);

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
#define DefWindowProcA DefWindowProc

// ---- timers -------------------------------------------------------------------------------
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- hooks (current thread only) ------------------------------------------------------------
HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
#define SetWindowsHookExA SetWindowsHookEx
BOOL UnhookWindowsHookEx(HHOOK hhk);
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);
BOOL CallMsgFilter(LPMSG lpMsg, int nCode);

// ---- system metrics (the fixed classic profile) ----------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
// How far the mouse moves with a button down before a press becomes a drag.
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_DBCSENABLED 42
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
int GetSystemMetrics(int nIndex);

// ---- system colours (the classic profile; the drawing layer uses the same) ---------------------
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
DWORD GetSysColor(int nIndex);
// Changes system colours and tells every top-level window (WM_SYSCOLORCHANGE).
BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues);
struct RGBQUAD;
namespace quilex::user {
// A DIB colour table as bitmaps in the button colours are loaded: black,
// dark grey, light grey and white become COLOR_BTNTEXT, COLOR_BTNSHADOW,
// COLOR_BTNFACE and COLOR_BTNHIGHLIGHT; other entries stay.
void MapButtonColors(RGBQUAD* table, size_t entries);
}  // namespace quilex::user

// One monitor: the screen, whose work area is all of it.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};
typedef tagMONITORINFO MONITORINFO;
typedef MONITORINFO* LPMONITORINFO;
HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags);
HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags);
BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi);

#define SPI_GETNONCLIENTMETRICS 0x0029  // answered with the drawing layer (fonts)
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_GETWORKAREA 0x0030
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETKEYBOARDCUES 0x100A
#define SPI_GETMENUUNDERLINES SPI_GETKEYBOARDCUES
#define SPI_GETFLATMENU 0x1022
// The classic profile's answers: work area = the screen, 3 wheel lines, drags
// show outlines, keyboard cues shown, no flat menus.
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
#define SystemParametersInfoA SystemParametersInfo

namespace quilex::user {

// The queue of the calling thread exists from its first message call on.
// A thread that ends fails every message still waiting for it (result 0,
// ERROR_INVALID_WINDOW_HANDLE in the sender).

// Timers and message times run on the layer's clock (GetTickCount).  After a
// virtual clock moves, WakeAllQueues makes waiting threads look at their
// timers again.
DWORD Tick();
void WakeAllQueues();

// The update rectangle of a window for painting: returns whether there was
// one, and empties it (the drawing layer's BeginPaint).
bool TakeUpdate(HWND hWnd, RECT* rc, bool* erase);
// The update region is a list of disjoint rectangles (client coordinates);
// rc gets their bounding box.
bool TakeUpdateRegion(HWND hWnd, RECT* rc, std::vector<RECT>* rects, bool* erase);
// Whether the window's non-client area was invalidated (shown, sized, moved,
// its frame changed, painted over with its parent, RedrawWindow with
// RDW_FRAME) since the last call; clears it.  BeginPaint sends WM_NCPAINT only
// then: the frame and scroll bars are not drawn again on every paint.
bool TakeFrameInvalid(HWND hWnd);
// The current update region without taking it; false when there is none.
bool UpdateRegion(HWND hWnd, std::vector<RECT>* rects);
// The drawing layer reads a region handle as rectangles (for RedrawWindow).
using RegionReader = bool (*)(HRGN, std::vector<RECT>*);
void SetRegionReader(RegionReader fn);
// The drawing layer's screen resolution (the desktop's text size), which the
// caption and menu rows and the non-client fonts follow; 96 while none is
// installed.
using TextDpiSource = int (*)();
void SetTextDpiSource(TextDpiSource fn);
// The backend's source of input held back for a thread (a test's script):
// GetMessage, PeekMessage and WaitMessage call it whenever the calling
// thread's queue has nothing for them; it delivers the next event for the
// calling thread and returns true, or returns false when it has none.
using InputSource = bool (*)();
void SetInputSource(InputSource fn);
// The size of the screen (the desktop window); 1280 x 1024 by default.
void SetScreenSize(int cx, int cy);
// Where synthetic input puts the cursor (message positions use it).
void SetCursorPosition(POINT pt);
// The window at pt within the top-level window `top` (the one the desktop
// says the pointer is over, where windows of the program lie on each other
// in the screen's coordinates), else WindowFromPoint's.
HWND WindowFromPointIn(HWND top, POINT pt);
// The place a top-level window keeps to be saved (GetWindowPlacement's
// normal place) while the desktop shows it elsewhere of its own accord (a
// Wayland desktop's X window manager places every window itself); nullptr
// once the window is moved, by the user or the program.
void KeepPlaceToSave(HWND hWnd, const RECT* place);
// Presses or releases a key (left/right shift, control and alt keys also set
// VK_SHIFT, VK_CONTROL, VK_MENU; mouse buttons are VK_LBUTTON ...).
void SetKeyDown(int vk, bool down);
// The keyboard's Shift, Control and Alt as the desktop has them now (a key
// released while another program or a desktop dialog had the keyboard): the
// state follows without messages, a key held on only as long as the desktop
// holds it.
void SetModifiersHeld(bool shift, bool control, bool alt);
// A key of the desktop types what the desktop's keyboard layout and input
// method give it, not what the layer's own US table would: the desktop
// backend posts the key with its characters, and TranslateMessage makes
// those of it (WM_CHAR, or WM_SYSCHAR for WM_SYSKEYDOWN), byte by byte.  The
// returned bits go into the key message's lParam, where a scan code stands.
LPARAM KeyTypingBits(const std::string& characters);
// The characters a key message was posted with; false for a key without
// (a test's, translated by the US table).
bool KeyTyping(LPARAM lParam, std::string* characters);
// A desktop whose layout has several groups (Russian beside US) gives the key
// of a character in one group a Latin letter in another: mnemonics and keys
// of commands match that letter as well, as the desktop's own menus do (Alt
// with the key of "F" opens "&File" in a Cyrillic layout).  The backend says
// which letter (a capital A-Z) stands on the key of a character, 0 for none.
using OtherGroupLetter = UINT (*)(UINT ch);
void SetOtherGroupLetter(OtherGroupLetter fn);
UINT OtherGroupLetterOf(UINT ch);
// A button press (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN) on `child`
// at `screen`: each ancestor hears of it by WM_PARENTNOTIFY (wParam the press
// message, lParam the point in that ancestor's client coordinates), from the
// parent up, until a window that has WS_EX_NOPARENTNOTIFY or is not a child.
void NotifyParentsOfPress(HWND child, UINT message, POINT screen);
// Whether a window takes the user's mouse and keyboard input: it and every
// window it lies in (its parents up to its top-level window) are enabled.
// The input layer drops what is meant for a window that takes none, so a
// window behind a modal window (its top-level window held) gets neither
// clicks nor keys.  A window of another process of the session counts as
// taking input (it decides in its own process); a window that is gone does not.
bool TakesInput(HWND hWnd);
// Whether a window takes the mouse: it takes input, or the innermost modal
// window of the calling thread lets the mouse through to it (ModalMousePass).
bool TakesMouse(HWND hWnd);

// Work under way on the calling thread: every message being handled (so
// every message loop a handler runs: modal windows, menus, drags, help mode,
// a long operation's or a print job's pumping), and whatever declares itself
// with a WorkHold (a long operation, a print job, a drag or a mode started
// outside any handler).  While work is under way, DispatchMessage runs no
// close and no command for a window that lies in a top-level window made
// before the innermost work began (the work may be using it): WM_CLOSE,
// WM_SYSCOMMAND SC_CLOSE (the desktop's close) and WM_COMMAND with lParam 0
// (a menu's, an accelerator's or a program's command; a control's
// notification goes through) wait, in their order (one that repeats a waiting
// one adds nothing: a close pressed twice asks once), and are posted again as
// soon as no work under way covers their window, so that the close then runs.
// A command that waited runs only if its window still offers it (its update
// handlers, asked as a menu asks them, leave it enabled).  Windows made
// during the work (its modal windows and their controls) get theirs at once.
class WorkHold {
 public:
  WorkHold();
  ~WorkHold() { Release(); }
  WorkHold(const WorkHold&) = delete;
  WorkHold& operator=(const WorkHold&) = delete;
  // The work has ended (the destructor then does nothing more).
  void Release();

 private:
  bool released_ = false;
};
// Whether work is under way on the calling thread (a message being handled,
// a WorkHold): idle time then frees no temporary objects, which the work
// may still hold.
bool WorkUnderWay();

class ModalMousePass;
// For the window system: a top-level window just made (before WM_NCCREATE)
// is held with the window it belongs to, or is the modal window being made.
void HoldIfBehindModal(HWND hWnd);
// The one rule of the program's modal windows (dialogs, property sheets,
// message boxes, the desktop's own dialogs).
//
// The owner of a modal window asked for on behalf of `requested` (a window of
// the program, or null): the top-level window of `requested` while that takes
// input; else, while a modal window of the calling thread is up, the
// innermost one (the window that holds the program now); else the top-level
// window of `requested` (or null).
HWND ModalOwner(HWND requested);
// A modal window of the calling thread that is up for the life of this
// object.  Its owner is ModalOwner(requested).  Every other top-level window
// of the calling thread that is enabled when it begins (the main window, its
// floating frames, the modal window that was innermost until now, any other
// window of the program) is held, and so is every window made while it is
// up that belongs to a held window (with a caption, owned by one: a modeless
// dialog or floating frame of the main window): disabled, the owner and the active window
// drawn inactive (WM_NCACTIVATE FALSE).  While it is held nothing enables it:
// EnableWindow of a held window only sets the state it goes back to.  At the
// end (Release, or the destructor) each held window that is still there
// gets that state back (enabled unless the program disabled it meanwhile),
// and the owner, while it is the active window, is drawn active with the
// focus it had (unless something else took the focus meanwhile).  Holds
// nest: the newest one is the innermost.
class ModalHold {
 public:
  // A modal window is work under way too (WorkHold): closes and commands of
  // the windows that were there when it began wait until it has gone.
  explicit ModalHold(HWND requested);
  ~ModalHold();
  ModalHold(const ModalHold&) = delete;
  ModalHold& operator=(const ModalHold&) = delete;
  HWND Owner() const { return owner_; }
  // The window to name as the owner to whoever shows or answers the modal
  // window: `requested` itself while its top-level window is the owner (a
  // view of the frame stays named), else the owner.
  HWND OwnerNamed(HWND requested) const;
  // Whether the owner took input when the hold began (it was held here): the
  // owner becomes the active window again when the modal window has gone.
  bool OwnerHeld() const { return ownerHeld_; }
  // The modal window is made next: the first top-level window the calling
  // thread makes from now on is it (SetWindow), and is not held.
  void MakesWindow() { makes_ = true; }
  // The modal window, once made: the owner of what is opened from now on.
  void SetWindow(HWND modal) {
    window_ = modal;
    makes_ = false;
  }
  HWND Window() const { return window_; }
  // Lets go of the held windows before the modal window goes (so the owner
  // can take the activation back); the destructor then does nothing more.
  void Release();

 private:
  friend class ModalMousePass;
  friend bool TakesMouse(HWND);
  friend HWND ModalOwner(HWND);
  friend void HoldIfBehindModal(HWND);
  WorkHold work_;
  HWND owner_ = nullptr;
  HWND window_ = nullptr;
  bool ownerHeld_ = false;
  bool released_ = false;
  bool makes_ = false;
  HWND focus_ = nullptr;
  std::vector<HWND> held_;               // in the order they were held
  std::vector<ModalMousePass*> passes_;  // made while this is the innermost hold
};
// A modal window that lets the mouse through to some of the windows it holds
// (the toolkit's Customize sheet lets the user drag buttons between the
// toolbars behind it): while this object lives, and only while the modal
// window that was the innermost one when it was made still is, the mouse
// reaches a held window for which `admits` answers true (keys never do).
// Made while no modal window is up it does nothing.
class ModalMousePass {
 public:
  explicit ModalMousePass(std::function<bool(HWND)> admits);
  ~ModalMousePass();
  ModalMousePass(const ModalMousePass&) = delete;
  ModalMousePass& operator=(const ModalMousePass&) = delete;
  bool Admits(HWND hWnd) const { return admits_ && admits_(hWnd); }

 private:
  friend class ModalHold;
  std::function<bool(HWND)> admits_;
  ModalHold* hold_ = nullptr;  // null once that hold has ended
};
// Runs the calling thread's hooks of one kind (WH_KEYBOARD, WH_MOUSE ...) for
// the input layer: the newest hook is called and passes on with
// CallNextHookEx.  *any tells whether a hook ran; the result is the hook's.
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* any);

// The window procedure that every window object (CWnd) runs through.
LRESULT CALLBACK AfxWndProcBase(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// A desktop backend hears of every change of a top-level window of this
// process that it must show: called after the change, on the thread that
// made it.  One observer for the process; nullptr removes it.  Minimized
// and Restored tell that the window was minimised or left the minimised
// state (the desktop iconifies and deiconifies it).
enum class TopLevelChange { Shown, Hidden, Moved, Destroyed, Text, Minimized, Restored };
using TopLevelObserver = void (*)(HWND hWnd, TopLevelChange change);
void SetTopLevelObserver(TopLevelObserver fn);
// The desktop (its task bar, a window switcher) brings a top-level window
// forward: a minimised window is restored (WM_SYSCOMMAND SC_RESTORE), then
// activated.
void ActivateFromDesktop(HWND hWnd);
// The monitors of the desktop (the first is the primary one): their areas
// and work areas in screen coordinates.  Without a list, one monitor the
// size of the screen (SetScreenSize).
struct MonitorArea {
  RECT monitor;
  RECT work;
};
// When the monitors change, every top-level window of the process hears
// WM_DISPLAYCHANGE; by default a window with a caption that the change took
// out of reach (TakenOutOfReach) lands on a monitor there is then (Landing),
// and a maximised one fills its monitor again.
void SetMonitors(const std::vector<MonitorArea>& monitors);
// The work area of the monitor that holds most of r (a rectangle without
// area: the one that holds its top-left point), else of the nearest one:
// where a window or a menu placed at r lands.
RECT WorkAreaOf(const RECT& r);
// The one rule for where a window lands on a work area (of the monitor that
// holds what it belongs to: WorkAreaOf): moved onto it whole where it fits.
// Where it is larger, a window the user may size (WS_THICKFRAME) shrinks to
// it; one that stays larger keeps its caption with the caption's buttons on
// it (its top and right edges there) when it has a caption, else its top-
// left corner.
RECT LandIn(const RECT& r, const RECT& work, DWORD style);
// Where a top-level window of `style` at r lands on the monitors there are:
// where it is when the work areas hold it whole, or hold its caption with the
// caption's buttons (also across monitors; of a window wider than the work
// area of its buttons, as much as that work area is wide) and the user
// cannot size it or it is no larger than that work area; LandIn that work
// area when the user can size it and it is larger; otherwise LandIn the work
// area of the monitor that holds most of it (the nearest one when none does).
// Saved placements, restores, monitor changes and floating frames land by it.
RECT Landing(const RECT& r, DWORD style);
// Where a program's own place for a window that has no saved one lands: the
// place is given as on a desktop of one monitor (from the screen's top-left
// corner) and is taken from the top-left corner of the primary monitor's
// work area, LandIn that work area.  Main windows open there at a program's
// first start, as they do at the default place (CW_USEDEFAULT).
RECT OnThePrimaryMonitor(const RECT& r, DWORD style);
// Where a top-level window of `size` and `style` centred over the window
// `over` (without one, over the work area of the monitor that holds the
// pointer) lands: LandIn the work area of the monitor that holds most of it.
// CWnd::CenterWindow places every dialog by it, and the desktop backend the
// desktop's own dialogs.
RECT CentredOver(HWND over, SIZE size, DWORD style);
// Where a drop-down of `size` opening from `item` (a combo box's list) lies,
// on the work area of the monitor that holds most of the item: under the
// item, left edges lined up, moved along it only as far as the work area's
// edges need; above it where there is no room below and there is above;
// where there is room on neither side, on the side with more room and no
// taller than that room.
RECT DropDownFrom(const RECT& item, SIZE size);
// A top-level window lands by that rule as a window the user cannot size: it
// is moved, its size kept.
void MoveOntoAMonitor(HWND hWnd);
// A top-level window a program has placed where a larger screen would show
// it (a floating frame opened at a fixed place) lands by that rule: moved,
// and shrunk where the user may size it; a window within reach stays.
void BringWithinReach(HWND hWnd);
// Whether the last change of the monitors took a top-level window out of the
// user's reach: the work areas do not hold its caption with the caption's
// buttons now and a monitor it lay on went or changed (wherever it was
// before, past the desktop's edge too), or it lay where the landing rule
// puts it and no longer does (one the user may size, larger now than the
// work area of its caption).  A window put past a monitor's edge is not
// taken out of reach while its monitors stay.
bool TakenOutOfReach(HWND hWnd);
// The same for a window that lands as one of `style` (a window without a
// caption of its own that shows the caption of a window it holds).
bool TakenOutOfReach(HWND hWnd, DWORD style);
// The cursor the window system shows changed (SetCursor), for a desktop backend.
using CursorHook = void (*)(HCURSOR cursor);
void SetCursorHook(CursorHook fn);
// A desktop backend's wait: on thread `tid`, GetMessage and WaitMessage call
// it instead of blocking on the queue (fd becomes readable when a message
// arrives; timeoutMs -1 = no timer due), and PeekMessage calls it with 0
// when the queue is empty, so that the backend's own events run.
using WaitHook = void (*)(int fd, int timeoutMs);
void SetWaitHook(DWORD tid, WaitHook fn);

}  // namespace quilex::user
