// Scroll-bar state of windows, mouse-leave tracking and the default-procedure
// extension of the drawing layer.
#include <platform/scrollbar.h>
#include <platform/winuser.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "internal.h"

namespace quilex::user {
namespace {
// Keeps each window's scroll-bar state in one map keyed by window and bar, and drives the bar's
// style bit and frame painting from it. SetScrollInfo is the central writer: it merges the fields
// asked for, clamps them, decides whether the bar is needed, and only after releasing the lock
// changes styles and sends messages. The position and range calls build on it or read the map
// through ScrollState, while SB_CTL requests go to the control as messages. The CWnd members first
// pick the target window and then call the global functions. One mouse-leave request and two
// function hooks are held here as well.
struct Bar {
  SCROLLINFO si{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  UINT disabled = 0;
  bool fitHidden = false;    // hidden by SetScrollInfo because the content fits
  bool fitDisabled = false;  // disabled by SetScrollInfo (SIF_DISABLENOSCROLL)
};
// Guards g_bars, g_leave and g_leaveNonClient. It is not recursive, and window handlers may call
// back into these functions, so it must be released before a message is sent or a style changed.
std::mutex g_m;
std::map<std::pair<HWND, int>, Bar> g_bars;
HWND g_leave = nullptr;
// Has meaning only while g_leave is set; clearing g_leave leaves this flag as it was.
bool g_leaveNonClient = false;
std::atomic<DefProcExtension> g_ext{nullptr};

// Forces the state into a valid shape: an inverted range collapses to nMin, the page is at most
// the range, and positions stop where the last page begins. With range 0..99 and page 10, top is
// 99 - 9 = 90, so a position of 95 becomes 90. A page of 0 lets the position reach nMax.
void Clamp(SCROLLINFO& si) {
  if (si.nMax < si.nMin) si.nMax = si.nMin;
  const unsigned range = (unsigned)(si.nMax - si.nMin) + 1;
  if (si.nPage > range) si.nPage = range;
  const int top = si.nMax - std::max<int>((int)si.nPage - 1, 0);
  si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, top));
  si.nTrackPos = std::clamp(si.nTrackPos, si.nMin, std::max(si.nMin, top));
}

void RedrawFrame(HWND h) {
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (IsWindowVisible(h)) SendMessage(h, WM_NCPAINT, 1, 0);
}

DWORD StyleBits(int bar) {
  // SB_CTL and unknown values give 0, so mask tests against them fail and SetBarStyle finds
  // nothing to change.
  return bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
}

// Sets or clears the bars' styles; a change recomputes the client area.
void SetBarStyle(HWND h, DWORD bits, bool show) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  const DWORD now = show ? (style | bits) : (style & ~bits);
  // Without a real change no frame is recomputed, so repeated SetScrollInfo calls do not cause a
  // resize each time.
  if (now == style) return;
  SetWindowLong(h, GWL_STYLE, (LONG)now);
  RedrawFrame(h);
}

// A bar whose range fits in its page (or whose min is its max) is not needed.
bool Fits(const SCROLLINFO& si) {
  // Computed in 64 bits because nMax - nMin + 1 can exceed an int. Range 0..99 fits a page of 100
  // but not one of 99.
  return si.nMin == si.nMax || (long long)si.nPage >= (long long)si.nMax - si.nMin + 1;
}
}  // namespace

// Copies the state out under the lock. For a bar never set it returns false but still fills the
// outputs with zeros, which GetScrollPos and GetScrollRange rely on.
bool ScrollState(HWND h, int bar, SCROLLINFO* si, UINT* disabled) {
  std::lock_guard<std::mutex> g(g_m);
  auto it = g_bars.find({h, bar});
  if (it == g_bars.end()) {
    if (si) *si = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (disabled) *disabled = 0;
    return false;
  }
  if (si) *si = it->second.si;
  if (disabled) *disabled = it->second.disabled;
  return true;
}

void SetScrollTrackPos(HWND h, int bar, int pos) {
  std::lock_guard<std::mutex> g(g_m);
  auto it = g_bars.find({h, bar});
  // Tracking never creates an entry, since an entry alone makes GetScrollInfo succeed.
  if (it == g_bars.end()) return;
  it->second.si.nTrackPos = pos;
  Clamp(it->second.si);
}

// Recovers the full 32-bit thumb position from a message that carries only 16 bits. At track
// position 70000 the message holds 4464; the low word of nTrackPos matches, so 70000 is returned.
int ScrollMessagePos(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int code = LOWORD(wParam);
  const int pos16 = (short)HIWORD(wParam);
  if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION) return pos16;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS | SIF_RANGE;
  HWND bar = (HWND)lParam;
  const BOOL ok = bar ? GetScrollInfo(bar, SB_CTL, &si) : GetScrollInfo(h, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &si);
  if (!ok) return pos16;
  if ((WORD)si.nTrackPos == HIWORD(wParam)) return si.nTrackPos;
  // The stored position does not match the message, so only the 16 bits remain: 40000 stays 40000
  // when the range starts at 0 or above, but reads as -25536 when nMin is negative.
  return si.nMin >= 0 ? (int)HIWORD(wParam) : pos16;  // read in the bar's range
}

HWND TrackedLeave(bool* nonClient) {
  std::lock_guard<std::mutex> g(g_m);
  if (nonClient) *nonClient = g_leaveNonClient;
  return g_leave;
}
void ClearTrackedLeave() {
  std::lock_guard<std::mutex> g(g_m);
  g_leave = nullptr;
}

// A bar hidden because its content fits still counts as present, since SetScrollInfo will bring it
// back.
bool HasScrollBar(HWND h, int bar) {
  if ((DWORD)GetWindowLong(h, GWL_STYLE) & StyleBits(bar)) return true;
  std::lock_guard<std::mutex> g(g_m);
  auto it = g_bars.find({h, bar});
  return it != g_bars.end() && it->second.fitHidden;
}

// Drops the state by handle, so a later window given the same handle value does not inherit it.
void ForgetScrollState(HWND h) {
  std::lock_guard<std::mutex> g(g_m);
  g_bars.erase({h, SB_HORZ});
  g_bars.erase({h, SB_VERT});
  if (g_leave == h) g_leave = nullptr;
}

namespace {
std::atomic<HWND (*)(CScrollBar*)> g_barWindow{nullptr};
}
void SetScrollBarCtrlWindow(HWND (*fn)(CScrollBar*)) { g_barWindow = fn; }
HWND ScrollBarCtrlWindow(CScrollBar* bar) {
  // Loaded once, so the pointer tested is the one called even if another thread replaces it.
  auto fn = g_barWindow.load();
  return bar && fn ? fn(bar) : nullptr;
}

void SetDefProcExtension(DefProcExtension fn) { g_ext = fn; }
bool CallDefProcExtension(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  DefProcExtension fn = g_ext;
  return fn && fn(h, m, w, l, r);
}

}  // namespace quilex::user

using namespace quilex::user;

// Returns the clamped position, not the one asked for. It is taken before any style change, so a
// nested call from a handler may already have moved the stored one.
int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL bRedraw) {
  if (nBar == SB_CTL && lpsi) return (int)SendMessage(hWnd, SBM_SETSCROLLINFO, bRedraw, (LPARAM)lpsi);
  if (!lpsi || !IsWindow(hWnd) || nBar < SB_HORZ || nBar > SB_VERT) return 0;
  int pos;
  const bool sized = (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) != 0;
  const bool keep = (lpsi->fMask & SIF_DISABLENOSCROLL) != 0;
  bool fits = false, enableChanged = false, own = false, changed = false;
  const bool shown = ((DWORD)GetWindowLong(hWnd, GWL_STYLE) & StyleBits(nBar)) != 0;
  {
    std::lock_guard<std::mutex> g(g_m);
    // Creates the entry even for a window without the bar; from then on GetScrollInfo answers for
    // it.
    Bar& b = g_bars[{hWnd, nBar}];
    SCROLLINFO& si = b.si;
    const SCROLLINFO before = si;
    if (lpsi->fMask & SIF_RANGE) si.nMin = lpsi->nMin, si.nMax = lpsi->nMax;
    if (lpsi->fMask & SIF_PAGE) si.nPage = lpsi->nPage;
    if (lpsi->fMask & SIF_POS) si.nPos = lpsi->nPos;
    // Runs after all fields are merged, so a position is judged against the range and page given
    // in the same call.
    Clamp(si);
    pos = si.nPos;
    changed = si.nMin != before.nMin || si.nMax != before.nMax || si.nPage != before.nPage || si.nPos != before.nPos;
    // Only a bar the window has, or had until its content fitted, comes and
    // goes: a window without the bar keeps its state alone.
    own = shown || b.fitHidden;
    if (sized && own) {
      // A bar that is not needed hides, or with SIF_DISABLENOSCROLL stays
      // disabled; a needed bar shows (and a bar disabled that way enables).
      fits = Fits(si);
      // A bar already disabled on both sides is left unmarked, so one the program disabled through
      // EnableScrollBar is not enabled merely because the content grows.
      if (fits && keep && b.disabled != ESB_DISABLE_BOTH) {
        b.disabled = ESB_DISABLE_BOTH, b.fitDisabled = true, enableChanged = true;
      } else if (!fits && (keep || b.fitDisabled)) {
        enableChanged = b.disabled != ESB_ENABLE_BOTH;
        b.disabled = ESB_ENABLE_BOTH, b.fitDisabled = false;
      }
      // fitHidden is what lets the bar return. With range 0..99, page 100 hides a shown bar and
      // sets it; a later page of 50 finds own true through it, clears it and shows the bar.
      if (fits && !keep && shown) b.fitHidden = true;
      if ((!fits || keep) && !shown) b.fitHidden = false;
    }
  }
  if (sized && own) {
    // A bar coming or going resizes the client area, and the window may set
    // its bars again from WM_SIZE; a third nested change of one window's bars
    // is left out, so that a window whose need for a bar swings with the bar
    // cannot recurse without end.
    thread_local std::vector<HWND> t_changing;
    // Counts this window only, so nested changes to other windows do not use up its allowance.
    if (std::count(t_changing.begin(), t_changing.end(), hWnd) < 2) {
      t_changing.push_back(hWnd);
      SetBarStyle(hWnd, StyleBits(nBar), !fits || keep);
      t_changing.pop_back();
    }
  }
  // A bar that was enabled or disabled is painted even when the caller passed no redraw.
  if ((bRedraw || enableChanged) && IsWindowVisible(hWnd)) SendMessage(hWnd, WM_NCPAINT, 1, 0);
  else if (changed) {
    // not drawn now: the next paint draws the bar
    LockedWnd w(hWnd);
    if (w) w->frameInvalid = true;
  }
  return pos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi) {
  if (nBar == SB_CTL && lpsi) return (BOOL)SendMessage(hWnd, SBM_GETSCROLLINFO, 0, (LPARAM)lpsi);
  if (!lpsi || !IsWindow(hWnd) || nBar < SB_HORZ || nBar > SB_VERT) return FALSE;
  SCROLLINFO si;
  const bool known = ScrollState(hWnd, nBar, &si, nullptr);
  const DWORD style = (DWORD)GetWindowLong(hWnd, GWL_STYLE);
  // A window with the style but no stored state succeeds and reports zeros; one with neither
  // fails.
  if (!known && !(style & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return FALSE;
  if (lpsi->fMask & SIF_RANGE) lpsi->nMin = si.nMin, lpsi->nMax = si.nMax;
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = si.nPage;
  if (lpsi->fMask & SIF_POS) lpsi->nPos = si.nPos;
  if (lpsi->fMask & SIF_TRACKPOS) lpsi->nTrackPos = si.nTrackPos;
  return TRUE;
}

// Returns the previous position, unlike SetScrollInfo, so it must be read before the new one is
// set.
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO old{sizeof(old), SIF_POS, 0, 0, 0, 0, 0};
  if (nBar == SB_CTL) GetScrollInfo(hWnd, nBar, &old);
  else ScrollState(hWnd, nBar, &old, nullptr);
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, nPos, 0};
  SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return old.nPos;
}
int GetScrollPos(HWND hWnd, int nBar) {
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  if (nBar == SB_CTL) GetScrollInfo(hWnd, nBar, &si);
  else ScrollState(hWnd, nBar, &si, nullptr);
  return si.nPos;
}
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  SCROLLINFO si{sizeof(si), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  // The comma discards the position SetScrollInfo returns, since 0 is a valid position and not a
  // failure.
  return IsWindow(hWnd) && (SetScrollInfo(hWnd, nBar, &si, bRedraw), TRUE);
}
BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO si;
  if (!IsWindow(hWnd)) return FALSE;
  si = SCROLLINFO{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  if (nBar == SB_CTL) GetScrollInfo(hWnd, nBar, &si);
  else ScrollState(hWnd, nBar, &si, nullptr);
  if (lpMinPos) *lpMinPos = si.nMin;
  if (lpMaxPos) *lpMaxPos = si.nMax;
  return TRUE;
}
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  if (!IsWindow(hWnd)) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_m);
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (!(StyleBits(wBar) & StyleBits(bar))) continue;
      auto it = g_bars.find({hWnd, bar});
      // An explicit show or hide overrides the automatic one: after a hide here, SetScrollInfo no
      // longer brings the bar back by itself.
      if (it != g_bars.end()) it->second.fitHidden = false;
    }
  }
  SetBarStyle(hWnd, StyleBits(wBar), bShow);
  return TRUE;
}
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  if (!IsWindow(hWnd)) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_m);
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (!(StyleBits((int)wSBflags) & StyleBits(bar))) continue;
      Bar& b = g_bars[{hWnd, bar}];
      // Clearing fitDisabled makes this the program's own choice, which growing content undoes
      // only when SIF_DISABLENOSCROLL is passed.
      b.disabled = wArrows, b.fitDisabled = false;
    }
  }
  if (IsWindowVisible(hWnd)) SendMessage(hWnd, WM_NCPAINT, 1, 0);
  return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT t) {
  if (!t) return FALSE;
  std::lock_guard<std::mutex> g(g_m);
  if (t->dwFlags & TME_QUERY) {
    t->dwFlags = g_leave ? (TME_LEAVE | (g_leaveNonClient ? TME_NONCLIENT : 0)) : 0;
    t->hwndTrack = g_leave;
    return TRUE;
  }
  if (!(t->dwFlags & TME_LEAVE)) return TRUE;
  if (t->dwFlags & TME_CANCEL) {
    // Only the window being tracked can cancel, so a late cancel from another window leaves the
    // current request in place.
    if (g_leave == t->hwndTrack) g_leave = nullptr;
    return TRUE;
  }
  if (!IsWindow(t->hwndTrack)) return FALSE;
  g_leave = t->hwndTrack;
  g_leaveNonClient = (t->dwFlags & TME_NONCLIENT) != 0;
  return TRUE;
}

// ---- CWnd's scroll members ----------------------------------------------------------------------------
#include <platform/cwnd.h>

namespace {
// The window and bar a CWnd scroll call acts on.
HWND BarTarget(const CWnd* w, int* nBar) {
  // When a control stands in for the bar, nBar becomes SB_CTL along with the returned handle; the
  // two must be used together so that the global functions forward to the control.
  if (*nBar == SB_HORZ || *nBar == SB_VERT)
    if (HWND ctl = ScrollBarCtrlWindow(w->GetScrollBarCtrl(*nBar))) {
      *nBar = SB_CTL;
      return ctl;
    }
  return w->m_hWnd;
}
}  // namespace

BOOL CWnd::SetScrollInfo(int nBar, tagSCROLLINFO* si, BOOL bRedraw) {
  HWND h = BarTarget(this, &nBar);
  if (!si) return FALSE;
  ::SetScrollInfo(h, nBar, si, bRedraw);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int nBar, tagSCROLLINFO* si, UINT nMask) {
  HWND h = BarTarget(this, &nBar);
  if (!si) return FALSE;
  // The caller's size and mask are overwritten; nMask alone selects the fields filled.
  si->cbSize = sizeof(SCROLLINFO);
  si->fMask = nMask;
  return ::GetScrollInfo(h, nBar, si);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  HWND h = BarTarget(this, &nBar);
  return ::SetScrollPos(h, nBar, nPos, bRedraw);
}
int CWnd::GetScrollPos(int nBar) const {
  HWND h = BarTarget(this, &nBar);
  return ::GetScrollPos(h, nBar);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  HWND h = BarTarget(this, &nBar);
  ::SetScrollRange(h, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  HWND h = BarTarget(this, &nBar);
  ::GetScrollRange(h, nBar, lpMinPos, lpMaxPos);
}
int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO si{};
  if (!GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE)) return 0;
  // The same upper limit Clamp applies: range 0..99 with page 10 gives 90.
  return si.nMax - std::max<int>((int)si.nPage - 1, 0);
}
// Acts on the window's own bars without BarTarget, so a control standing in for a bar is not
// affected.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
  return ::EnableScrollBar(m_hWnd, (UINT)nSBFlags, nArrowFlags);
}
