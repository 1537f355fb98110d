// The rich edit control ("RichEdit20A"): its window procedure, one handler
// a message.
//
// For every caller: the state lives from WM_NCCREATE to WM_NCDESTROY
// (control.h); the handlers the control shares with the edit control (mouse,
// keys, characters, clipboard, focus) are those of edit_core.h; a new
// control's default format is Arial of 10 points.  Relies on
// richediting.cpp, richlayout.cpp, richpaint.cpp, richstream.cpp and
// richoptions.cpp for what the handlers do.
#include <platform/mbstring.h>
#include <platform/richedit.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "control.h"
#include "edit_core.h"
#include "richstate.h"

namespace quilex::controls::rich {

using quilex::controls::editcore::Notify;
using quilex::controls::editcore::ReadOnly;

// Answers the window messages of the rich edit control. RichEditProc hands each message to a route
// table, which pairs it with a handler that works on the window's RichState. Handlers that change
// the document or its formats then mark the layout stale or redraw, and tell the parent where the
// event mask asks for it. Positions in messages are byte offsets into the document, where a
// paragraph break is a single '\r'; WM_GETTEXT and WM_GETTEXTLENGTH instead count it as two bytes.
constexpr char kState[] = "#qx-rich";

}  // namespace quilex::controls::rich

namespace quilex::controls {

using namespace rich;

// ---- the window procedure: one handler a message ----

LRESULT OnNcCreate(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  CharFmt def;
  def.face = "Arial";
  def.twips = 200;
  // These values equal the defaults of CharFmt, which the Doc constructor has already interned, so
  // this finds the existing entry. Default and insertion format start out the same and part later.
  st->defFmt = st->insFmt = st->doc.Intern(def);
  const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  // The window title given at creation becomes the first text; a null or empty one leaves the
  // document empty.
  if (cs && cs->lpszName && *cs->lpszName) SetAllText(h, st, cs->lpszName);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  FreeFonts(st);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnGetDlgCode(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // In a multiline control DLGC_WANTALLKEYS makes a dialog leave keys such as Enter to the
  // control; in a single line one, Enter still reaches the dialog's default button.
  return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((StyleOf(h) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
}

LRESULT OnSetFont(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The font becomes the default character format.
  st->setFont = (HFONT)wParam;
  LOGFONT lf{};
  // A null font, or a handle GetObject cannot describe, leaves the default format alone; only the
  // stored handle changes and the layout is reset.
  if (wParam && GetObject((HGDIOBJ)wParam, sizeof lf, &lf)) {
    CharFmt f = st->doc.Format(st->defFmt);
    if (lf.lfFaceName[0]) f.face = lf.lfFaceName;
    // Converts pixels at 96 to the inch into twips, 15 for each pixel. The sign of lfHeight only
    // tells cell height from character height, so -13 gives 195 twips. A height of 0 keeps the old
    // size.
    if (lf.lfHeight) f.twips = MulDiv(std::abs((int)lf.lfHeight), 1440, 96);
    // Of the old effects only the automatic colour survives; the rest come from the font, and a
    // weight of 600 or more counts as bold.
    f.effects = (f.effects & CFE_AUTOCOLOR) | (lf.lfWeight >= 600 ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
    st->defFmt = st->doc.Intern(f);
    // Text already in the document keeps its own formats, and so does the insertion format; only
    // an empty document takes up the new default for typing.
    if (st->doc.Size() == 0) st->insFmt = st->defFmt;
  }
  ResetLayout(st);
  if (LOWORD(lParam)) Redraw(h, st);
  return 0;
}

LRESULT OnGetFont(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) { return (LRESULT)st->setFont; }

LRESULT OnSetText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  SetAllText(h, st, lParam ? reinterpret_cast<const char*>(lParam) : "");
  st->modified = false;
  TextChanged(h, st);
  // Cleared again after TextChanged, so text set by the program counts as unmodified whatever that
  // call does to the flag.
  st->modified = false;
  NotifySelChange(h, st);
  return TRUE;
}

LRESULT OnGetText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  char* out = reinterpret_cast<char*>(lParam);
  const size_t n = (size_t)wParam;
  // wParam is the size of the buffer; with no buffer or no room in it, nothing is written, not
  // even the terminator.
  if (!out || n == 0) return 0;
  return (LRESULT)quilex::CopyWholeChars(out, n, WithCrLf(st->doc.Text()));
}

LRESULT OnGetTextLength(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Each break is one byte here but "\r\n" in WM_GETTEXT, so one is added per break. "ab\rcd" has
  // 5 bytes and 2 paragraphs, which gives 6, the length of "ab\r\ncd".
  return (LRESULT)(st->doc.Size() + (st->doc.ParaCount() - 1));
}

LRESULT OnSize(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A new width can wrap lines elsewhere, so the whole layout is marked stale from its start.
  st->firstInvalid = 0;
  Redraw(h, st);
  return 0;
}

LRESULT OnSetFocus(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The layout has to be current before the caret's line and that line's height are looked up.
  EnsureLayout(h, st);
  const size_t line = LineOfPos(h, st, st->caret);
  // The caret is made anew on each focus, as tall as the line it stands on. A new caret is hidden
  // until ShowCaret, so it is put in place first and does not flash elsewhere.
  CreateCaret(h, nullptr, 1, LineHeightAt(st, line));
  PlaceCaret(h, st);
  ShowCaret(h);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_SETFOCUS);
  return 0;
}

LRESULT OnLButtonDblClk(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const size_t p = PosFromPoint(h, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const std::string& t = st->doc.Text();
  // Widens from the clicked position to the nearest spaces on both sides. In "ab cd" position 4
  // selects [3, 5); position 2, the space, selects the word before it, [0, 2). Between two spaces
  // the selection is empty.
  size_t a = p, b = p;
  while (a > 0 && !IsSpace(t[a - 1])) --a;
  while (b < t.size() && !IsSpace(t[b])) ++b;
  SetSelection(h, st, a, b);
  return 0;
}

LRESULT OnCut(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!ReadOnly(h) && st->anchor != st->caret) {
    // The copy has to come first, because the replacement removes the selected text.
    Copy(st);
    ReplaceSelection(h, st, "", true, false);
  }
  return 0;
}

LRESULT OnCopy(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Copy(st);
  return 0;
}

LRESULT OnEmCanPaste(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string s;
  // A read-only control answers without touching the clipboard. Otherwise the text is really
  // fetched and then dropped, since only the success of the call matters.
  return !ReadOnly(h) && quilex::controls::ClipboardGetText(&s);
}

LRESULT OnEmEmptyUndoBuffer(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The parts of the undo state go together: with the flag left on, an undo would be offered with
  // no saved document to go back to.
  st->canUndo = false;
  st->typingRun = false;
  st->undoDoc.reset();
  st->undoLayout.clear();
  return 0;
}

LRESULT OnEmExGetSel(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (lParam) *reinterpret_cast<CHARRANGE*>(lParam) = {(LONG)st->SelStart(), (LONG)st->SelEnd()};
  return 0;
}

// EM_SETSEL, EM_EXSETSEL
LRESULT OnEmSetSel(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  LONG s, e;
  if (msg == EM_SETSEL) {
    // The cast through int brings back a -1 that the caller passed as a 32-bit value in a wider
    // parameter; without it the value would look like a huge position.
    s = (LONG)(int)wParam, e = (LONG)(int)lParam;
  } else {
    if (!lParam) return 0;
    const CHARRANGE* cr = reinterpret_cast<const CHARRANGE*>(lParam);
    s = cr->cpMin, e = cr->cpMax;
  }
  const size_t n = st->doc.Size();
  if (s < 0) {  // no selection: the caret goes to the end
    SetSelection(h, st, n, n);
  } else {
    // A negative end means the end of the text, so (0, -1) selects everything. Larger values are
    // clamped: with n = 10, (4, 99) gives 4 and 10. A start beyond the end is passed on as it is,
    // not swapped.
    const size_t a = std::min<size_t>((size_t)s, n), b = e < 0 ? n : std::min<size_t>((size_t)e, n);
    SetSelection(h, st, a, b);
  }
  return (LRESULT)st->SelEnd();
}

LRESULT OnEmHideSelection(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->hideSel = wParam != 0;
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnEmScrollCaret(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Scrolling changes where the caret's line stands in the window, so the caret is placed
  // afterwards.
  ScrollCaretIntoView(h, st);
  PlaceCaret(h, st);
  return 0;
}

LRESULT OnEmReplaceSel(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null text counts as empty and so deletes the selection. wParam says whether the edit can be
  // undone.
  ReplaceSelection(h, st, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, false);
  return 0;
}

LRESULT OnEmGetSelText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::string s = SelectedText(st);
  // The message carries no buffer size: the caller must provide room for the whole selection and a
  // terminating zero. A null buffer just asks for the length.
  if (lParam) {
    std::memcpy(reinterpret_cast<char*>(lParam), s.data(), s.size());
    reinterpret_cast<char*>(lParam)[s.size()] = 0;
  }
  return (LRESULT)s.size();
}

LRESULT OnEmGetTextRange(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* tr = reinterpret_cast<TEXTRANGE*>(lParam);
  if (!tr || !tr->lpstrText) return 0;
  const size_t n = st->doc.Size();
  // Both ends are snapped back to a character start, so the copy never begins or ends inside a
  // UTF-8 sequence. The range {0, -1} yields the whole text.
  const size_t a = st->doc.Snap((size_t)std::clamp<LONG>(tr->chrg.cpMin, 0, (LONG)n));
  const size_t b = tr->chrg.cpMax < 0 ? n : st->doc.Snap(std::min<size_t>((size_t)tr->chrg.cpMax, n));
  // A reversed range comes out as an empty string, and the buffer then gets just its terminator.
  const std::string s = b > a ? st->doc.Text().substr(a, b - a) : std::string();
  // The buffer must hold the range and a final zero; no size comes with the message. Breaks are
  // copied as the single '\r' of the document, unlike in WM_GETTEXT.
  std::memcpy(tr->lpstrText, s.data(), s.size());
  tr->lpstrText[s.size()] = 0;
  return (LRESULT)s.size();
}

LRESULT OnEmFindText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ft = reinterpret_cast<FINDTEXT*>(lParam);
  return ft ? Find(st, (DWORD)wParam, ft->chrg, ft->lpstrText, nullptr) : -1;
}

LRESULT OnEmFindTextEx(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* ft = reinterpret_cast<FINDTEXTEX*>(lParam);
  if (!ft) return -1;
  // Set before the search, so the caller does not read an old range from the record when nothing
  // is found.
  ft->chrgText = {-1, -1};
  return Find(st, (DWORD)wParam, ft->chrg, ft->lpstrText, &ft->chrgText);
}

LRESULT OnEmSetCharFormat(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
  if (!cf) return 0;
  if (wParam & SCF_ALL) {
    st->doc.ApplyFormat(0, st->doc.Size(), *cf);
    // The insertion format changes along with the text, so that what is typed next matches it.
    st->insFmt = st->doc.Intern(quilex::richedit::Merge(st->doc.Format(st->insFmt), *cf));
  } else if (wParam & SCF_SELECTION) {
    size_t a = st->SelStart(), b = st->SelEnd();
    // With SCF_WORD a bare caret is widened to the word around it, by the same rule as a double
    // click. An existing selection is used as it stands.
    if ((wParam & SCF_WORD) && a == b) {
      const std::string& t = st->doc.Text();
      while (a > 0 && !IsSpace(t[a - 1])) --a;
      while (b < t.size() && !IsSpace(t[b])) ++b;
    }
    // With nothing to format, only the insertion format changes. The text is untouched, so this
    // returns before the layout reset, the modified flag and EN_CHANGE.
    if (a == b) {
      st->insFmt = st->doc.Intern(quilex::richedit::Merge(st->doc.Format(st->insFmt), *cf));
      return 1;
    }
    st->doc.ApplyFormat(a, b, *cf);
  } else {
    // With neither SCF_ALL nor SCF_SELECTION the default format is meant. Existing text keeps its
    // formats, and the insertion format follows only while the document is empty.
    st->defFmt = st->doc.Intern(quilex::richedit::Merge(st->doc.Format(st->defFmt), *cf));
    if (st->doc.Size() == 0) st->insFmt = st->defFmt;
    Redraw(h, st);
    return 1;
  }
  // A new face or size changes widths and line heights, so the old layout cannot be used for the
  // redraw.
  ResetLayout(st);
  st->modified = true;
  Redraw(h, st);
  if (st->eventMask & ENM_CHANGE) Notify(h, EN_CHANGE);
  return 1;
}

LRESULT OnEmGetCharFormat(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
  if (!cf) return 0;
  if (wParam & SCF_SELECTION) {
    // Without a selection the insertion format answers, which can differ from the text beside the
    // caret after EM_SETCHARFORMAT. For a selection, dwMask names just the attributes that are the
    // same all through it.
    if (st->anchor == st->caret) quilex::richedit::ToCharFormat(st->doc.Format(st->insFmt), cf);
    else st->doc.RangeFormat(st->SelStart(), st->SelEnd(), cf);
  } else {
    quilex::richedit::ToCharFormat(st->doc.Format(st->defFmt), cf);
  }
  return (LRESULT)cf->dwMask;
}

LRESULT OnEmSetParaFormat(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
  if (!pf) return 0;
  if (pf->dwMask & PFM_ALIGNMENT) {
    // An alignment outside PFA_LEFT to PFA_JUSTIFY is taken as left.
    const WORD al = pf->wAlignment >= PFA_LEFT && pf->wAlignment <= PFA_JUSTIFY ? pf->wAlignment : PFA_LEFT;
    // The paragraph that holds the selection's end is included even if the selection stops at its
    // very start: in "ab\rcd" the range [0, 3) covers paragraphs 0 and 1.
    const size_t p0 = st->doc.ParaOf(st->SelStart()), p1 = st->doc.ParaOf(st->SelEnd());
    for (size_t p = p0; p <= p1; ++p) st->doc.SetParaAlign(p, al);
    st->modified = true;
    Redraw(h, st);
    if (st->eventMask & ENM_CHANGE) Notify(h, EN_CHANGE);
  }
  return 1;
}

LRESULT OnEmGetParaFormat(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
  if (!pf) return 0;
  const size_t p0 = st->doc.ParaOf(st->SelStart()), p1 = st->doc.ParaOf(st->SelEnd());
  if (pf->cbSize >= sizeof(PARAFORMAT2)) {  // the longer record: its further fields are not kept
    auto* pf2 = static_cast<PARAFORMAT2*>(pf);
    // The common part is saved before the longer record is cleared, since clearing would also wipe
    // the caller's cbSize.
    const PARAFORMAT base = *pf;
    *pf2 = PARAFORMAT2{};
    static_cast<PARAFORMAT&>(*pf2) = base;
  }
  pf->dwMask = PFM_ALIGNMENT;
  // The first paragraph's alignment is reported even when others differ; a mask of 0 then tells
  // the caller that it does not hold for the whole selection.
  pf->wAlignment = st->doc.ParaAlign(p0);
  for (size_t p = p0; p <= p1; ++p)
    if (st->doc.ParaAlign(p) != pf->wAlignment) pf->dwMask = 0;
  return (LRESULT)pf->dwMask;
}

LRESULT OnEmSetBkgndColor(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Returns the colour that was in effect, which is the system's window colour while sysBk is on,
  // whatever st->bk holds.
  const COLORREF old = st->sysBk ? GetSysColor(COLOR_WINDOW) : st->bk;
  st->sysBk = wParam != 0;
  st->bk = (COLORREF)lParam;
  InvalidateRect(h, nullptr, TRUE);
  return (LRESULT)old;
}

LRESULT OnEmStreamIn(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StreamIn(h, st, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
}

LRESULT OnEmStreamOut(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return StreamOut(st, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
}

LRESULT OnEmFormatRange(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return FormatRange(st, (BOOL)wParam, reinterpret_cast<FORMATRANGE*>(lParam));
}

LRESULT OnEmSetEventMask(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD old = st->eventMask;
  st->eventMask = (DWORD)lParam;
  return (LRESULT)old;
}

LRESULT OnEmGetEventMask(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->eventMask;
}

// EM_LIMITTEXT, EM_EXLIMITTEXT
LRESULT OnEmLimitText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The two messages carry the limit in different parameters.
  const size_t n = msg == EM_LIMITTEXT ? (size_t)wParam : (size_t)lParam;
  // Zero asks for a default, which depends on the message: 0x7FFFFFFE for EM_LIMITTEXT and 65536
  // for EM_EXLIMITTEXT. Other values are capped at 0x7FFFFFFE.
  st->limit = n == 0 ? (msg == EM_LIMITTEXT ? 0x7FFFFFFE : 65536) : std::min<size_t>(n, 0x7FFFFFFE);
  return 0;
}

LRESULT OnEmGetLineCount(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)TotalLines(h, st);
}

LRESULT OnEmGetFirstVisibleLine(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureLayout(h, st);
  return (LRESULT)st->topLine;
}

LRESULT OnEmLineIndex(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const size_t total = TotalLines(h, st);
  // A negative line number means the line with the caret; a line past the last one gives -1.
  const size_t line = (int)wParam < 0 ? LineOfPos(h, st, st->caret) : (size_t)wParam;
  return line < total ? (LRESULT)LineRange(st, line).first : -1;
}

// EM_LINEFROMCHAR, EM_EXLINEFROMCHAR
LRESULT OnEmLineFromChar(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LONG p = msg == EM_LINEFROMCHAR ? (LONG)(int)wParam : (LONG)lParam;
  // A negative position stands for the caret, and one past the end is clamped to the end, so the
  // answer is always a line of the document.
  return (LRESULT)LineOfPos(h, st, p < 0 ? st->caret : std::min<size_t>((size_t)p, st->doc.Size()));
}

LRESULT OnEmLineLength(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // wParam is a character position and not a line number; the result is the length of the line
  // that contains it.
  const size_t line = LineOfPos(h, st, (int)wParam < 0 ? st->caret : std::min<size_t>((size_t)wParam, st->doc.Size()));
  const auto r10_ = LineRange(st, line);
  const auto a = r10_.first;
  const auto b = r10_.second;
  return (LRESULT)(b - a);
}

LRESULT OnEmLineScroll(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureLayout(h, st);
  // lParam is a signed number of lines, so -2 moves up two. The sum can fall below zero near the
  // top and goes to ScrollTo like that.
  ScrollTo(h, st, (long)st->topLine + (long)(int)lParam);
  return TRUE;
}

LRESULT OnEmPosFromChar(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p = PosToPoint(h, st, std::min<size_t>((size_t)wParam, st->doc.Size()));
  // The point comes back in the return value as two 16-bit halves, x in the low one and y in the
  // high one.
  return MAKELONG(p.x, p.y);
}

LRESULT OnEmCharFromPos(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam points to a POINT here, while the plain edit control takes the coordinates packed into
  // lParam itself.
  const POINT* pt = reinterpret_cast<const POINT*>(lParam);
  return pt ? (LRESULT)PosFromPoint(h, st, (int)pt->x, (int)pt->y) : 0;
}

LRESULT OnVScroll(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const long page = VisibleLines(h, st), top = (long)st->topLine;
  // The scroll bar counts in lines: an arrow moves by 1 and a page by the number of visible lines.
  // The top line is capped so that it fits an int.
  const auto to = ScrollBarTarget(h, SB_VERT, wParam, (int)std::min<long>(top, INT_MAX), 1, page, INT_MAX);
  // An empty result means that there is nowhere to scroll for this request.
  if (!to) return 0;
  ScrollTo(h, st, *to);
  return 0;
}

LRESULT OnMouseWheel(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureLayout(h, st);
  // One wheel notch is 120 and moves three lines; turning it forward is positive and scrolls up.
  // The cast to short restores the sign. A half notch of 60 gives -180 / 120, cut to one line, and
  // a delta of 30 moves nothing.
  ScrollTo(h, st, (long)st->topLine - 3L * (short)HIWORD(wParam) / 120);
  return 0;
}

// Joins the routes shared with the edit control and those of this one. A handler is reached only
// through an entry here or in the shared set. EM_SETSEL and EM_EXSETSEL, the two limit messages
// and the two line-from-character messages share a handler each, which tells them apart by msg.
constexpr auto kRichEditProcRoutes = Control<RichState, kState>::Table(
    editcore::SharedRoutes<RichState, kState>(), {
                                                     {WM_NCCREATE, OnNcCreate},
                                                     {WM_NCDESTROY, OnNcDestroy},
                                                     {WM_GETDLGCODE, OnGetDlgCode},
                                                     {WM_SETFONT, OnSetFont},
                                                     {WM_GETFONT, OnGetFont},
                                                     {WM_SETTEXT, OnSetText},
                                                     {WM_GETTEXT, OnGetText},
                                                     {WM_GETTEXTLENGTH, OnGetTextLength},
                                                     {WM_SIZE, OnSize},
                                                     {WM_SETFOCUS, OnSetFocus},
                                                     {WM_LBUTTONDBLCLK, OnLButtonDblClk},
                                                     {WM_CUT, OnCut},
                                                     {WM_COPY, OnCopy},
                                                     {EM_CANPASTE, OnEmCanPaste},
                                                     {EM_EMPTYUNDOBUFFER, OnEmEmptyUndoBuffer},
                                                     {EM_EXGETSEL, OnEmExGetSel},
                                                     {EM_SETSEL, OnEmSetSel},
                                                     {EM_EXSETSEL, OnEmSetSel},
                                                     {EM_HIDESELECTION, OnEmHideSelection},
                                                     {EM_SCROLLCARET, OnEmScrollCaret},
                                                     {EM_REPLACESEL, OnEmReplaceSel},
                                                     {EM_GETSELTEXT, OnEmGetSelText},
                                                     {EM_GETTEXTRANGE, OnEmGetTextRange},
                                                     {EM_FINDTEXT, OnEmFindText},
                                                     {EM_FINDTEXTEX, OnEmFindTextEx},
                                                     {EM_SETCHARFORMAT, OnEmSetCharFormat},
                                                     {EM_GETCHARFORMAT, OnEmGetCharFormat},
                                                     {EM_SETPARAFORMAT, OnEmSetParaFormat},
                                                     {EM_GETPARAFORMAT, OnEmGetParaFormat},
                                                     {EM_SETBKGNDCOLOR, OnEmSetBkgndColor},
                                                     {EM_STREAMIN, OnEmStreamIn},
                                                     {EM_STREAMOUT, OnEmStreamOut},
                                                     {EM_FORMATRANGE, OnEmFormatRange},
                                                     {EM_SETEVENTMASK, OnEmSetEventMask},
                                                     {EM_GETEVENTMASK, OnEmGetEventMask},
                                                     {EM_LIMITTEXT, OnEmLimitText},
                                                     {EM_EXLIMITTEXT, OnEmLimitText},
                                                     {EM_GETLINECOUNT, OnEmGetLineCount},
                                                     {EM_GETFIRSTVISIBLELINE, OnEmGetFirstVisibleLine},
                                                     {EM_LINEINDEX, OnEmLineIndex},
                                                     {EM_LINEFROMCHAR, OnEmLineFromChar},
                                                     {EM_EXLINEFROMCHAR, OnEmLineFromChar},
                                                     {EM_LINELENGTH, OnEmLineLength},
                                                     {EM_LINESCROLL, OnEmLineScroll},
                                                     {EM_SCROLL, OnEmScroll},
                                                     {EM_SETOPTIONS, OnEmSetOptions},
                                                     {EM_GETOPTIONS, OnEmGetOptions},
                                                     {EM_SETTARGETDEVICE, OnEmSetTargetDevice},
                                                     {EM_REQUESTRESIZE, OnEmRequestResize},
                                                     {EM_POSFROMCHAR, OnEmPosFromChar},
                                                     {EM_CHARFROMPOS, OnEmCharFromPos},
                                                     {WM_VSCROLL, OnVScroll},
                                                     {WM_MOUSEWHEEL, OnMouseWheel},
                                                 });

LRESULT CALLBACK RichEditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<RichState, kState>::Run(kRichEditProcRoutes, h, msg, wParam, lParam);
}

}  // namespace quilex::controls
