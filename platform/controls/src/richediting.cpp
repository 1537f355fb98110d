// Editing the rich edit control: the selection, typing, keys, the clipboard
// and undo, with the notifications and the scrolling they bring.
//
// For every caller: the ends of the selection are caret positions (those a
// program sets: boundaries of code points, editcore::SnapSelection); a
// change replaces the selection (as far as the limit lets it), keeps one
// step of undo (a run of typing is one), lays out again what it changed,
// scrolls the caret into view and sends EN_UPDATE, EN_CHANGE and
// EN_SELCHANGE as the event mask asks.  Relies on richlayout.cpp for lines
// and positions.
#include <platform/linebreaks.h>
#include <platform/mbstring.h>
#include <platform/richedit.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "control.h"
#include "edit_core.h"
#include "richstate.h"

namespace quilex::controls::rich {

using quilex::controls::editcore::Notify;
using quilex::controls::editcore::ReadOnly;

// GetKeyState sets the high bit while a key is held; the low bit is a toggle state, so it is
// masked out.
bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// ---- notifications, caret, scrolling ----

void NotifySelChange(HWND h, RichState* st) {
  const CHARRANGE cr{(LONG)st->SelStart(), (LONG)st->SelEnd()};
  // The ordered ends are compared, so swapping anchor and caret over the same stretch sends
  // nothing.
  if (cr.cpMin == st->lastSel.cpMin && cr.cpMax == st->lastSel.cpMax) return;
  // Recorded before the event mask is looked at, so a change made while ENM_SELCHANGE is off is
  // not reported later, once it is on.
  st->lastSel = cr;
  if (!(st->eventMask & ENM_SELCHANGE)) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  SELCHANGE sc{};
  sc.nmhdr.hwndFrom = h;
  sc.nmhdr.idFrom = (UINT_PTR)GetDlgCtrlID(h);
  sc.nmhdr.code = EN_SELCHANGE;
  sc.chrg = cr;
  sc.seltyp = cr.cpMin == cr.cpMax ? SEL_EMPTY : SEL_TEXT;
  SendMessage(parent, WM_NOTIFY, (WPARAM)GetDlgCtrlID(h), (LPARAM)&sc);
}

// A bar the text fits in hides; ES_DISABLENOSCROLL keeps it, disabled.
void UpdateScrollBar(HWND h, RichState* st) {
  if (!quilex::user::HasScrollBar(h, SB_VERT)) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((StyleOf(h) & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMin = 0;
  // nMax is the index of the last line, not a count: 10 lines give 0 to 9, and no lines give 0.
  si.nMax = (int)std::max<size_t>(1, TotalLines(h, st)) - 1;
  si.nPage = (UINT)VisibleLines(h, st);
  si.nPos = (int)st->topLine;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

void PlaceCaret(HWND h, RichState* st) {
  if (GetFocus() != h) return;
  const POINT p = PosToPoint(h, st, st->caret);
  SetCaretPos(p.x, p.y);
}

void ScrollTo(HWND h, RichState* st, long top) {
  const long total = (long)TotalLines(h, st);
  // Callers may pass a value below zero or past the end; the furthest scroll puts the last line at
  // the top.
  top = std::clamp<long>(top, 0, std::max<long>(0, total - 1));
  if ((size_t)top == st->topLine) return;
  st->topLine = (size_t)top;
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
}

void ScrollCaretIntoView(HWND h, RichState* st) {
  const size_t line = LineOfPos(h, st, st->caret);
  if (line < st->topLine) {
    ScrollTo(h, st, (long)line);
    return;
  }
  const int vis = VisibleLines(h, st);
  if (line >= st->topLine + (size_t)vis) {
    // The caret's line becomes the last whole line.
    RECT rc;
    GetClientRect(h, &rc);
    const RECT fr = TextRect(h);
    size_t top = line;
    int y = fr.top + LineHeightAt(st, line);
    while (top > 0 && y + LineHeightAt(st, top - 1) <= rc.bottom) y += LineHeightAt(st, --top);
    ScrollTo(h, st, (long)top);
  }
}

// Lines are laid out when something needs them: a scrolled window's first
// line, a scroll bar, the caret, a paint.
void Redraw(HWND h, RichState* st) {
  if (st->topLine > 0) {
    const size_t total = TotalLines(h, st);
    // A deletion can leave topLine behind the last line, so it is pulled back before the scroll
    // bar and the caret use it.
    if (st->topLine >= total) st->topLine = total ? total - 1 : 0;
  }
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
}

// Text put in at pos takes the format of the character before it, so typing goes on in the same
// look; at the start it takes the first character's.
uint16_t FormatBefore(RichState* st, size_t pos) {
  if (st->doc.Size() == 0) return st->defFmt;
  if (pos == 0) return st->doc.FmtAt(0);
  return st->doc.FmtAt(st->doc.Prev(pos));
}

void SetSelection(HWND h, RichState* st, size_t anchor, size_t caret, bool scroll) {
  std::tie(st->anchor, st->caret) = editcore::SnapSelection(st->doc.Text(), anchor, caret);
  // Moving the selection ends the run of typing, so the next character typed saves an undo step of
  // its own.
  st->typingRun = false;
  st->insFmt = FormatBefore(st, st->SelStart());
  // With text selected, its first character gives the format, not the one before it.
  if (st->anchor != st->caret) st->insFmt = st->doc.FmtAt(st->SelStart());
  if (scroll) ScrollCaretIntoView(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
  NotifySelChange(h, st);
}

// Must run before the document changes. The lines and runs are saved with the text, so that Undo
// can bring them back without laying everything out again.
void SaveUndo(RichState* st) {
  st->undoDoc = std::make_unique<Doc>(st->doc);
  st->undoLayout = st->layout;
  st->undoRuns = st->runs;
  st->undoAnchor = st->anchor;
  st->undoCaret = st->caret;
  st->canUndo = true;
}

void TextChanged(HWND h, RichState* st) {
  st->modified = true;
  if (st->eventMask & ENM_UPDATE) Notify(h, EN_UPDATE);
  Redraw(h, st);
  if (st->eventMask & ENM_CHANGE) Notify(h, EN_CHANGE);
  RequestResize(h, st);
}

// Replaces the selection; false when nothing could be inserted (limit).
bool ReplaceSelection(HWND h, RichState* st, const std::string& raw, bool undo, bool typing) {
  std::string s = quilex::richedit::NormaliseBreaks(raw);
  const size_t a = st->SelStart(), b = st->SelEnd();
  // The selection goes away, so its bytes count as free: with a limit of 10, 9 bytes of text and 2
  // selected, 7 stay and room is 3. The comparison comes first because the sizes are unsigned and
  // text already over the limit would wrap round.
  const size_t room = st->limit > st->doc.Size() - (b - a) ? st->limit - (st->doc.Size() - (b - a)) : 0;
  bool truncated = false;
  if (s.size() > room) {
    // Cuts at a caret position, so no character is split; the result may be shorter than room.
    s.resize(quilex::CaretPosAtOrBefore(s.data(), s.size(), room));
    truncated = true;
  }
  // Nothing goes in or out, so the undo step stays as it is. With a selection the code goes on
  // even when the limit leaves nothing to insert, and the selection is deleted.
  if (s.empty() && a == b) {
    if (truncated && (st->eventMask & ENM_CHANGE)) Notify(h, EN_MAXTEXT);
    return !truncated;
  }
  // Within a run only the first character saves: after typing "abc" the saved text is the one
  // before "a", and one Undo removes all three.
  if (undo && !(typing && st->typingRun)) SaveUndo(st);
  if (!undo) {
    st->canUndo = false;
    st->undoDoc.reset();
    st->undoLayout.clear();
  }
  // Read before Replace, while a still points at the old text.
  const uint16_t f = a != b ? st->doc.FmtAt(a) : st->insFmt;
  const Doc::Change ch = st->doc.Replace(a, b, s, f);
  // Keeps the list of laid-out paragraphs in step with the document; it has to follow each Replace
  // before anything asks for a line.
  Changed(st, ch);
  // (a mark or joiner put in joins the character after it: the caret goes behind the whole)
  st->anchor = st->caret = quilex::CaretPosAtOrAfter(st->doc.Text().data(), st->doc.Size(), a + s.size());
  // Set ahead of EnsureLayout, which uses it for the height of the line in an empty document.
  st->insFmt = f;
  st->typingRun = typing;
  EnsureLayout(h, st);
  ScrollCaretIntoView(h, st);
  TextChanged(h, st);
  NotifySelChange(h, st);
  if (truncated) Notify(h, EN_MAXTEXT);
  return true;
}

// Puts the text in as given, without the limit or the break conversion of ReplaceSelection, and
// neither redraws nor notifies; that is left to the caller.
void SetAllText(HWND h, RichState* st, const std::string& s) {
  st->doc.Clear();
  if (!s.empty()) st->doc.Replace(0, 0, s, st->defFmt);
  st->anchor = st->caret = 0;
  st->insFmt = st->doc.Size() ? st->doc.FmtAt(0) : st->defFmt;
  st->topLine = 0;
  st->canUndo = false;
  st->typingRun = false;
  ResetLayout(st);
}

std::string SelectedText(RichState* st) { return st->doc.Text().substr(st->SelStart(), st->SelEnd() - st->SelStart()); }

// The document ends a paragraph with a lone "\r", the clipboard gets pairs: "a\rb" becomes
// "a\r\nb".
std::string WithCrLf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    out.push_back(c);
    if (c == '\r') out.push_back('\n');
  }
  return out;
}

void Copy(RichState* st) {
  if (st->anchor == st->caret) return;
  quilex::controls::ClipboardSetText(WithCrLf(SelectedText(st)));
}

void Paste(HWND h, RichState* st) {
  if (ReadOnly(h)) return;
  std::string s;
  if (!quilex::controls::ClipboardGetText(&s)) return;
  ReplaceSelection(h, st, s, true, false);
}

void Undo(HWND h, RichState* st) {
  if (!st->canUndo || ReadOnly(h) || !st->undoDoc) return;
  // Moved out first, because SaveUndo below overwrites the saved state with the present one.
  std::unique_ptr<Doc> before = std::move(st->undoDoc);
  std::vector<ParaL> lines = std::move(st->undoLayout);
  editcore::LineRuns runs = std::move(st->undoRuns);
  const size_t a = st->undoAnchor, c = st->undoCaret;
  SaveUndo(st);  // undoing again redoes
  st->doc = *before;
  st->anchor = a;
  st->caret = c;
  st->typingRun = false;
  // the text before comes back with its lines
  st->layout = std::move(lines);
  st->runs = std::move(runs);
  // EnsureLayout then checks every paragraph but skips those still valid at the current width, so
  // the restored lines are broken again only if the width has changed since.
  st->firstInvalid = 0;
  st->prefixValid = 0;
  TextChanged(h, st);
  NotifySelChange(h, st);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v'; }

size_t PosInLine(HWND h, RichState* st, size_t line, int x) {
  const size_t p = PosFromPoint(h, st, x, LineTop(h, st, line));
  const auto range = LineRange(st, line);
  const auto a = range.first;
  const auto b = range.second;
  // Keeps the result on the line asked for, whichever line the hit test settled on.
  return std::clamp(p, a, b);
}

void KeyDown(HWND h, RichState* st, UINT vk) {
  const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
  const std::string& t = st->doc.Text();
  size_t to = st->caret;
  switch (vk) {
    case VK_LEFT:
      // A plain arrow key with text selected only collapses the selection to that side, without a
      // further step.
      if (!shift && !ctrl && st->anchor != st->caret) to = st->SelStart();
      else to = ctrl ? editcore::WordLeft(t, st->caret, IsSpace) : editcore::PrevPos(t, st->caret);
      break;
    case VK_RIGHT:
      if (!shift && !ctrl && st->anchor != st->caret) to = st->SelEnd();
      else to = ctrl ? editcore::WordRight(t, st->caret, IsSpace) : editcore::NextPos(t, st->caret);
      break;
    case VK_HOME:
    case VK_END: {
      if (ctrl) {
        to = vk == VK_HOME ? 0 : t.size();
      } else {
        const auto r8_ = LineRange(st, LineOfPos(h, st, st->caret));
        const auto a = r8_.first;
        const auto b = r8_.second;
        to = vk == VK_HOME ? a : b;
      }
      break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      const size_t line = LineOfPos(h, st, st->caret);
      const size_t total = TotalLines(h, st);
      const size_t step = (vk == VK_PRIOR || vk == VK_NEXT) ? (size_t)VisibleLines(h, st) : 1;
      size_t target;
      if (vk == VK_UP || vk == VK_PRIOR) target = line >= step ? line - step : 0;
      else target = std::min(total - 1, line + step);
      if (target == line) break;
      // x is taken afresh from the caret on each press, so after a short line the caret goes on
      // from where it landed there.
      to = PosInLine(h, st, target, PosToPoint(h, st, st->caret).x);
      break;
    }
    case VK_DELETE:
      if (ReadOnly(h)) return;
      if (shift) {
        if (st->anchor == st->caret) return;
        Copy(st);
        ReplaceSelection(h, st, "", true, false);
        return;
      }
      if (st->anchor == st->caret) {
        if (st->caret == t.size()) return;
        // Selects the character after the caret, so that the deletion below serves both cases.
        st->anchor = editcore::NextPos(t, st->caret);
      }
      ReplaceSelection(h, st, "", true, false);
      return;
    case VK_INSERT:
      if (ctrl) Copy(st);
      else if (shift) Paste(h, st);
      return;
    default: return;
  }
  // With Shift the anchor stays and the selection grows or shrinks; otherwise both ends go to the
  // new place.
  SetSelection(h, st, shift ? st->anchor : to, to);
}

void Char(HWND h, RichState* st, unsigned char c) {
  if (c < 0x20 || c == 0x7F) {
    // A control character breaks off an unfinished multi-byte character, whose bytes are dropped.
    st->pending.clear();
    switch (c) {
      // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V 22, X 24, Z
      // 26, A 1.
      case 3: Copy(st); return;
      case 22: Paste(h, st); return;
      case 24:
        if (ReadOnly(h) || st->anchor == st->caret) return;
        Copy(st);
        ReplaceSelection(h, st, "", true, false);
        return;
      case 26: Undo(h, st); return;
      case 1: SetSelection(h, st, 0, st->doc.Size()); return;
      case 9:
        if (ReadOnly(h)) return;
        ReplaceSelection(h, st, "\t", true, true);
        return;
      case 13:
        if (ReadOnly(h)) return;
        // Not counted as typing, so Enter is its own undo step and the next character starts a new
        // run.
        if (!ReplaceSelection(h, st, "\r", true, false)) MessageBeep(0);
        return;
      case 8:
        // Ctrl+H arrives as 8 too, so the code is ignored while Ctrl is held.
        if (ReadOnly(h) || Down(VK_CONTROL)) return;
        if (st->anchor == st->caret) {
          if (st->caret == 0) return;
          st->anchor = quilex::BackspaceFrom(st->doc.Text().data(), st->doc.Size(), st->caret);
        }
        ReplaceSelection(h, st, "", true, false);
        return;
      default: return;
    }
  }
  if (ReadOnly(h)) return;
  // bytes of a multi-byte character wait until the character is whole
  std::string ch;
  if (quilex::CollectUtf8Byte(st->pending, c, ch) <= 0) return;
  if (!ReplaceSelection(h, st, ch, true, true)) MessageBeep(0);
}

}  // namespace quilex::controls::rich
