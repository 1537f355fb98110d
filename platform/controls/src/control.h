// What the controls share: a window's style, notifications to the parent,
// and the frame of a control's window procedure (Control<State>): its state
// kept on the window from WM_NCCREATE to WM_NCDESTROY, and a table of named
// handlers in place of one long switch.
#pragma once

#include <platform/commctrl.h>
#include <platform/scrollbar.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace quilex::controls {

inline DWORD StyleOf(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }
// A window handle as the lParam of a notification.
inline LPARAM HwndParam(HWND h) { return (LPARAM)(uintptr_t)HwndToValue(h); }

// WM_COMMAND with notification `code` from control h to `to` (its parent
// when null).
inline void NotifyCommand(HWND h, UINT code, HWND to = nullptr) {
  if (!to) to = GetParent(h);
  if (to) SendMessage(to, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), HwndParam(h));
}

// Sends WM_NOTIFY with `hdr` (filled in here) to the parent; its answer.
inline LRESULT SendNotify(HWND h, NMHDR* hdr, UINT code) {
  hdr->hwndFrom = h;
  hdr->idFrom = (UINT_PTR)GetDlgCtrlID(h);
  hdr->code = code;
  HWND parent = GetParent(h);
  return parent ? SendMessage(parent, WM_NOTIFY, (WPARAM)hdr->idFrom, (LPARAM)hdr) : 0;
}
inline LRESULT SendSimpleNotify(HWND h, UINT code) {
  NMHDR hdr{};
  return SendNotify(h, &hdr, code);
}

// A control whose state is a State kept in the window property `Prop`.
// Its window procedure is Run over a table of routes: a message goes to its
// handler, or to DefWindowProc when it has none.  WM_NCCREATE makes the
// state before its handler runs; WM_NCDESTROY frees it after its handler;
// without a state (before WM_NCCREATE) every message goes to DefWindowProc.
template <class State, const char* Prop>
class Control {
 public:
  using Handler = LRESULT (*)(HWND h, State* st, UINT msg, WPARAM wParam, LPARAM lParam);
  struct Route {
    UINT msg;
    Handler handler;
  };

  static State* Of(HWND h) { return static_cast<State*>(GetProp(h, Prop)); }

  // The routes sorted by message, for Run (at compile time).
  template <size_t N>
  static constexpr std::array<Route, N> Table(const Route (&routes)[N]) {
    std::array<Route, N> t{};
    for (size_t i = 0; i < N; ++i) t[i] = routes[i];
    std::sort(t.begin(), t.end(), [](const Route& a, const Route& b) { return a.msg < b.msg; });
    return t;
  }
  // The same over routes a family of controls shares followed by the
  // control's own.
  template <size_t M, size_t N>
  static constexpr std::array<Route, M + N> Table(const std::array<Route, M>& shared, const Route (&routes)[N]) {
    std::array<Route, M + N> t{};
    for (size_t i = 0; i < M; ++i) t[i] = shared[i];
    for (size_t i = 0; i < N; ++i) t[M + i] = routes[i];
    std::sort(t.begin(), t.end(), [](const Route& a, const Route& b) { return a.msg < b.msg; });
    return t;
  }

  template <size_t N>
  static LRESULT Run(const std::array<Route, N>& table, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      auto* made = new State;
      SetProp(h, Prop, (HANDLE)made);
      if (Handler f = Find(table, msg)) return f(h, made, msg, wParam, lParam);
      return DefWindowProc(h, msg, wParam, lParam);
    }
    State* st = Of(h);
    if (!st) return DefWindowProc(h, msg, wParam, lParam);
    Handler f = Find(table, msg);
    if (msg == WM_NCDESTROY) {
      if (f) f(h, st, msg, wParam, lParam);
      RemoveProp(h, Prop);
      delete st;
      return DefWindowProc(h, msg, wParam, lParam);
    }
    return f ? f(h, st, msg, wParam, lParam) : DefWindowProc(h, msg, wParam, lParam);
  }

 private:
  template <size_t N>
  static Handler Find(const std::array<Route, N>& table, UINT msg) {
    auto it = std::lower_bound(table.begin(), table.end(), msg, [](const Route& r, UINT m) { return r.msg < m; });
    return it != table.end() && it->msg == msg ? it->handler : nullptr;
  }
};

// The handlers most controls share: painting through the control's own
// Paint(h, st, dc) (found next to its state), no background erase (the paint
// covers the client area), and WM_GETFONT answered from st->font.
template <class State>
LRESULT PaintHandler(HWND h, State* st, UINT, WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  if (dc) Paint(h, st, dc);
  EndPaint(h, &ps);
  return 0;
}
template <class State>
LRESULT NoEraseHandler(HWND, State*, UINT, WPARAM, LPARAM) {
  return 1;
}
template <class State>
LRESULT GetFontHandler(HWND, State* st, UINT, WPARAM, LPARAM) {
  return (LRESULT)st->font;
}

// Where a WM_VSCROLL/WM_HSCROLL code moves a scroll position `pos`: a line or
// a page either way, to 0 or `last`, or to `thumb`; nullopt for the codes that
// move nothing.
inline std::optional<long> ScrollCodeTarget(int code, long pos, long line, long page, long last, long thumb) {
  switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return last;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    default: return std::nullopt;
  }
}

// The same for a WM_HSCROLL / WM_VSCROLL (wParam) to `h` about its own bar
// `bar`, the thumb at the bar's 32-bit track position (the message's 16-bit
// position is too short for long contents; quilex::user::ScrollMessagePos).
inline std::optional<int> ScrollBarTarget(HWND h, int bar, WPARAM wParam, int pos, int line, int page, int last) {
  const int thumb = quilex::user::ScrollMessagePos(h, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, wParam, 0);
  if (auto to = ScrollCodeTarget(LOWORD(wParam), pos, line, page, last, thumb)) return (int)*to;
  return std::nullopt;
}

}  // namespace quilex::controls
