// The message handlers the edit and rich-edit controls share: mouse selection,
// keys and characters, clipboard and undo commands, focus and the simple EM_
// queries (painting goes through PaintHandler of control.h).  Each is a template over the control's state; the
// control supplies, next to its state type, the operations they call:
//   PosFromPoint(h, st, x, y), SetSelection(h, st, anchor, caret),
//   KeyDown(h, st, vk), Char(h, st, c), Paste(h, st), Undo(h, st),
//   ReplaceSelection(h, st, text, canUndo, typing), Redraw(h, st)
// and a state with anchor, caret, tracking, typingRun, pending, canUndo,
// limit, modified, SelStart() and SelEnd().
#pragma once

#include <platform/commctrl.h>
#include <platform/gdisurface.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "control.h"

namespace quilex::controls::editcore {

inline bool ReadOnly(HWND h) { return (StyleOf(h) & ES_READONLY) != 0; }
inline void Notify(HWND h, UINT code) { NotifyCommand(h, code); }

// Caret positions of a control's text (quilex::IsCaretPos): the next, the
// one before, and the one at or before a position.
inline size_t NextPos(const std::string& s, size_t p) { return quilex::NextCaretPos(s.data(), s.size(), p); }
inline size_t PrevPos(const std::string& s, size_t p) { return quilex::PrevCaretPos(s.data(), s.size(), p); }
inline size_t Snap(const std::string& s, size_t p) { return quilex::CaretPosAtOrBefore(s.data(), s.size(), p); }
// The ends of a selection: a caret (an empty one) at a caret position; a
// selection that holds part of a character (a program's: a Find that
// selected the letter of a letter with its marks, so that a Replace of it
// keeps the marks) from and to boundaries of code points ("\r\n" whole).
inline std::pair<size_t, size_t> SnapSelection(const std::string& s, size_t anchor, size_t caret) {
  if (anchor == caret || std::min(anchor, s.size()) == std::min(caret, s.size())) {
    const size_t p = Snap(s, caret);
    return {p, p};
  }
  auto whole = [&](size_t p) {
    p = std::min(p, s.size());
    while (p > 0 && p < s.size() && ((unsigned char)s[p] & 0xC0) == 0x80) --p;
    if (p > 0 && p < s.size() && s[p] == '\n' && s[p - 1] == '\r') --p;
    return p;
  };
  return {whole(anchor), whole(caret)};
}

// Ctrl+Left and Ctrl+Right: the start of the word before `p`, and of the
// word after it, with the control's own idea of white space, on caret
// positions (a mark on a blank goes with the blank).
template <class IsSpace>
size_t WordLeft(const std::string& s, size_t p, IsSpace isSpace) {
  while (p > 0 && isSpace(s[p - 1])) --p;
  while (p > 0 && !isSpace(s[p - 1])) --p;
  return Snap(s, p);
}
template <class IsSpace>
size_t WordRight(const std::string& s, size_t p, IsSpace isSpace) {
  while (p < s.size() && !isSpace(s[p])) ++p;
  while (p < s.size() && isSpace(s[p])) ++p;
  return quilex::CaretPosAtOrAfter(s.data(), s.size(), p);
}

template <class S>
LRESULT OnEnable(HWND h, S*, UINT, WPARAM, LPARAM) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

template <class S>
LRESULT OnStyleChanged(HWND h, S* st, UINT, WPARAM, LPARAM) {
  Redraw(h, st);
  return 0;
}

template <class S>
LRESULT OnKillFocus(HWND h, S* st, UINT, WPARAM, LPARAM) {
  st->tracking = false;
  st->typingRun = false;
  st->pending.clear();
  DestroyCaret();
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_KILLFOCUS);
  return 0;
}

// ---- mouse selection -----------------------------------------------------------------------

template <class S>
LRESULT OnLButtonDown(HWND h, S* st, UINT, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != h) SetFocus(h);
  const size_t p = PosFromPoint(h, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  SetSelection(h, st, (wParam & MK_SHIFT) ? st->anchor : p, p);
  SetCapture(h);
  st->tracking = true;
  return 0;
}

template <class S>
LRESULT OnMouseMove(HWND h, S* st, UINT, WPARAM, LPARAM lParam) {
  if (st->tracking && GetCapture() == h)
    SetSelection(h, st, st->anchor, PosFromPoint(h, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  return 0;
}

template <class S>
LRESULT OnLButtonUp(HWND h, S* st, UINT, WPARAM, LPARAM) {
  if (st->tracking) {
    st->tracking = false;
    if (GetCapture() == h) ReleaseCapture();
  }
  return 0;
}

template <class S>
LRESULT OnCaptureChanged(HWND, S* st, UINT, WPARAM, LPARAM) {
  st->tracking = false;
  return 0;
}

// ---- keys, clipboard and undo --------------------------------------------------------------

template <class S>
LRESULT OnKeyDown(HWND h, S* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // the context-menu key and Shift+F10 ask for the field's menu, as in any window
  if (wParam == VK_APPS || (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
    return DefWindowProc(h, msg, wParam, lParam);
  KeyDown(h, st, (UINT)wParam);
  return 0;
}

template <class S>
LRESULT OnChar(HWND h, S* st, UINT, WPARAM wParam, LPARAM) {
  Char(h, st, (unsigned char)wParam);
  return 0;
}

template <class S>
LRESULT OnPaste(HWND h, S* st, UINT, WPARAM, LPARAM) {
  Paste(h, st);
  return 0;
}

template <class S>
LRESULT OnClear(HWND h, S* st, UINT, WPARAM, LPARAM) {
  if (!ReadOnly(h) && st->anchor != st->caret) ReplaceSelection(h, st, "", true, false);
  return 0;
}

// WM_UNDO, EM_UNDO
template <class S>
LRESULT OnUndo(HWND h, S* st, UINT, WPARAM, LPARAM) {
  const bool could = st->canUndo && !ReadOnly(h);
  Undo(h, st);
  return could;
}

// The field's context menu, as the desktop's text fields have it: Undo,
// Cut, Copy, Paste, Delete and Select All, each enabled as the field
// allows (read-only, a password, the selection, the clipboard, the undo
// record), at the point of WM_CONTEXTMENU's lParam on the screen (from the
// keyboard, -1 and -1: at the caret).  The field takes the focus first.  The
// command chosen goes to the field as the message it stands for (WM_UNDO,
// WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_SETSEL), so a window that
// subclasses the field hears it as it hears the keys.
void ContextMenu(HWND h, LPARAM where, bool canUndo, bool selection);

template <class S>
LRESULT OnContextMenu(HWND h, S* st, UINT, WPARAM, LPARAM lParam) {
  if (GetFocus() != h) SetFocus(h);  // (a combo box's edit selects its text then)
  if (IsWindow(h)) ContextMenu(h, lParam, st->canUndo, st->SelStart() != st->SelEnd());
  return 0;
}

// ---- EM_ queries and flags -----------------------------------------------------------------

template <class S>
LRESULT OnEmCanUndo(HWND, S* st, UINT, WPARAM, LPARAM) {
  return st->canUndo;
}

template <class S>
LRESULT OnEmGetSel(HWND, S* st, UINT, WPARAM wParam, LPARAM lParam) {
  const DWORD a = (DWORD)st->SelStart(), b = (DWORD)st->SelEnd();
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
  return (LRESULT)MAKELONG(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
}

template <class S>
LRESULT OnEmGetLimitText(HWND, S* st, UINT, WPARAM, LPARAM) {
  return (LRESULT)st->limit;
}

template <class S>
LRESULT OnEmGetModify(HWND, S* st, UINT, WPARAM, LPARAM) {
  return st->modified;
}

template <class S>
LRESULT OnEmSetModify(HWND, S* st, UINT, WPARAM wParam, LPARAM) {
  st->modified = wParam != 0;
  return 0;
}

template <class S>
LRESULT OnEmSetReadOnly(HWND h, S*, UINT, WPARAM wParam, LPARAM) {
  const LONG s = GetWindowLong(h, GWL_STYLE);
  SetWindowLong(h, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~ES_READONLY));
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// The routes of the handlers above, for Control<S, Prop>::Table(shared, own).
template <class S, const char* Prop>
constexpr auto SharedRoutes() {
  using Route = typename Control<S, Prop>::Route;
  return std::array<Route, 22>{{
      {WM_ERASEBKGND, NoEraseHandler<S>},
      {WM_PAINT, PaintHandler<S>},
      {WM_ENABLE, OnEnable<S>},
      {WM_KILLFOCUS, OnKillFocus<S>},
      {WM_LBUTTONDOWN, OnLButtonDown<S>},
      {WM_MOUSEMOVE, OnMouseMove<S>},
      {WM_LBUTTONUP, OnLButtonUp<S>},
      {WM_CAPTURECHANGED, OnCaptureChanged<S>},
      {WM_KEYDOWN, OnKeyDown<S>},
      {WM_CHAR, OnChar<S>},
      {WM_PASTE, OnPaste<S>},
      {WM_CLEAR, OnClear<S>},
      {WM_UNDO, OnUndo<S>},
      {WM_CONTEXTMENU, OnContextMenu<S>},
      {EM_UNDO, OnUndo<S>},
      {EM_CANUNDO, OnEmCanUndo<S>},
      {EM_GETSEL, OnEmGetSel<S>},
      {EM_GETLIMITTEXT, OnEmGetLimitText<S>},
      {EM_GETMODIFY, OnEmGetModify<S>},
      {EM_SETMODIFY, OnEmSetModify<S>},
      {EM_SETREADONLY, OnEmSetReadOnly<S>},
      {WM_STYLECHANGED, OnStyleChanged<S>},
  }};
}

}  // namespace quilex::controls::editcore
