// The single-line edit control ("Edit").
//
// Text is UTF-8; every position (selection, caret, limits) is a byte offset
// that always falls on a character boundary.
#include <platform/controls.h>
#include <platform/gdisurface.h>
#include <platform/locale.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "control.h"
#include "edit_core.h"
#include "edit_core_runs.h"
#include "edit_core_wrap.h"

namespace {

using quilex::controls::Control;
using quilex::controls::GetFontHandler;
using quilex::controls::HwndParam;
using quilex::controls::NoEraseHandler;
using quilex::controls::NotifyCommand;
using quilex::controls::PaintHandler;
using quilex::controls::ScrollBarTarget;
using quilex::controls::StyleOf;
namespace editcore = quilex::controls::editcore;
using quilex::controls::editcore::Notify;
using quilex::controls::editcore::ReadOnly;

constexpr char kState[] = "#qx-ctl";
constexpr int kMargin = 1;  // pixels between the client edge and the text

std::atomic<size_t> g_laidOut{0};  // bytes measured or drawn (EditBytesLaidOut)

// ---- the clipboard: the window system's, unless a seam replaces it ----
quilex::controls::ClipboardSeam g_seam;

void ClipboardSet(const std::string& s) {
  if (g_seam.set) {
    g_seam.set(s);
    return;
  }
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  if (h) {
    memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    if (!SetClipboardData(CF_TEXT, h)) GlobalFree(h);
  }
  CloseClipboard();
}
bool ClipboardGet(std::string* s) {
  if (g_seam.get) return g_seam.get(s);
  if (!OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (HGLOBAL h = (HGLOBAL)GetClipboardData(CF_TEXT)) {
    *s = std::string(static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    ok = true;
  }
  CloseClipboard();
  return ok;
}

// ---- UTF-8 ----
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;  // not a lead byte
}
// Caret positions: between the characters the user sees ("\r\n" is one).
using editcore::NextPos;
using editcore::PrevPos;
using editcore::Snap;
// The longest prefix of `s` of at most `n` bytes that ends on a caret
// position (whole characters, a line break's two bytes together).
std::string CutToBytes(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  return s.substr(0, quilex::CaretPosAtOrBefore(s.data(), s.size(), n));
}
// Lines of the text: [start, end) without the break.
using Line = quilex::controls::editcore::TextLine;
using quilex::controls::editcore::LineRuns;
using quilex::controls::editcore::RunEdges;
// The last line that starts at or before pos.
size_t LineOf(const std::vector<Line>& lines, size_t pos) {
  auto it = std::upper_bound(lines.begin() + 1, lines.end(), pos, [](size_t p, const Line& l) { return p < l.start; });
  return (size_t)(it - lines.begin()) - 1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct EditState {
  HFONT font = nullptr;
  std::string text;
  size_t anchor = 0, caret = 0;  // selection: from anchor to caret
  size_t limit = 30000;
  int scroll = 0;                       // pixels of text hidden on the left
  size_t top = 0;                       // first visible line (multi-line)
  int leftMargin = 0, rightMargin = 0;  // EM_SETMARGINS
  bool hasRect = false;                 // EM_SETRECT: the formatting rectangle is fixed
  RECT rect{};
  // The wrapped lines of the last layout, brought up to date on each change.
  mutable quilex::controls::editcore::LineWrapper wrapped;
  // The unwrapped lines (single-line edits, ES_AUTOHSCROLL) with their
  // runs' widths, brought up to date on each change.
  mutable LineRuns runs;
  // The glyph edges of the two runs measured last (asked for again and
  // again while the caret stays in one, a selection or a click reaching
  // into the other), with the bytes they are of and their widths; the
  // newer first.
  struct Edges {
    size_t from = 1, to = 0;
    std::string text;
    RunEdges edges;
    int width = 0;
  };
  mutable Edges edges[2];
  // The edges of text[a, b) when they are kept.
  const Edges* EdgesOf(size_t a, size_t b) const {
    for (const Edges& e : edges)
      if (a == e.from && b == e.to && e.text.compare(0, std::string::npos, text, a, b - a) == 0) return &e;
    return nullptr;
  }
  void ForgetEdges() const {
    for (Edges& e : edges) e = {};
  }
  char passwordChar = 0;
  mutable bool rtlReading = false;  // WS_EX_RTLREADING as the kept layouts were made
  bool modified = false;
  bool tracking = false;
  // Undo: one level; the state before the last change (typing runs merge).
  bool canUndo = false;
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  bool typingRun = false;
  std::string pending;  // bytes of a UTF-8 character still arriving as WM_CHAR
  size_t SelStart() const { return std::min(anchor, caret); }
  size_t SelEnd() const { return std::max(anchor, caret); }
};

HFONT FontOf(const EditState* st) { return st->font ? st->font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

// What is shown: the text, or one password character per character.
std::string Shown(const EditState* st, size_t from, size_t to) {
  const std::string part = st->text.substr(from, to - from);
  if (!st->passwordChar) return part;
  size_t n = 0;
  for (size_t p = 0; p < part.size(); p = NextPos(part, p)) ++n;
  return std::string(n, st->passwordChar);
}

bool Multi(HWND h) { return (GetWindowLong(h, GWL_STYLE) & ES_MULTILINE) != 0; }

// Where text is laid out (client coordinates): the client area less the
// margins, or the rectangle EM_SETRECT gave.
RECT FormatRect(HWND h, const EditState* st) {
  if (st->hasRect) return st->rect;
  RECT rc;
  GetClientRect(h, &rc);
  rc.left += kMargin + st->leftMargin;
  rc.right -= kMargin + st->rightMargin;
  rc.top += kMargin;
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

// Widths and glyph positions of the shown text on a DC of the edit's own,
// made when first wanted (with the edit's font selected).
class TextMeasure : public LineRuns::Measure {
 public:
  TextMeasure(HWND h, const EditState* st) : h_(h), st_(st) {}
  ~TextMeasure() override {
    if (!dc_) return;
    SelectObject(dc_, old_);
    ReleaseDC(h_, dc_);
  }
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  int Width(size_t from, size_t to) override {
    if (const EditState::Edges* e = st_->EdgesOf(from, to)) return e->width;
    g_laidOut += to - from;
    const std::string shown = Shown(st_, from, to);
    SIZE sz{};
    GetTextExtentPoint32(Dc(), shown.c_str(), (int)shown.size(), &sz);
    return sz.cx;
  }
  // Where the layout of the shown text[from, to) puts the caret and the
  // other edge of each boundary (one password character a character).
  void Edges(size_t from, size_t to, RunEdges& out) override {
    if (const EditState::Edges* e = st_->EdgesOf(from, to)) {
      out = e->edges;
      return;
    }
    g_laidOut += to - from;
    const std::string shown = Shown(st_, from, to);
    caret_.assign(shown.size() + 1, 0);
    other_.assign(shown.size() + 1, 0);
    lead_.assign(shown.size() + 1, 0);
    trail_.assign(shown.size() + 1, 0);
    quilex::GetTextCaretEdges(Dc(), shown.data(), (int)shown.size(), caret_.data(), other_.data(), lead_.data(),
                              trail_.data());
    SIZE sz{};
    GetTextExtentPoint32(Dc(), shown.c_str(), (int)shown.size(), &sz);
    if (!st_->passwordChar) {
      out.caret = caret_;
      out.other = other_;
      out.lead = lead_;
      out.trail = trail_;
    } else {  // each character's bytes take the place of its password character
      for (auto* v : {&out.caret, &out.other, &out.lead, &out.trail}) v->assign(to - from + 1, 0);
      size_t k = 0;
      for (size_t p = from; p <= to; ++k) {
        const size_t next = p < to ? std::min(NextPos(st_->text, p), to) : to + 1;
        for (size_t q = p; q < next && q <= to; ++q) {
          const size_t at = std::min(k, shown.size());
          out.caret[q - from] = caret_[at];
          out.other[q - from] = other_[at];
          out.lead[q - from] = lead_[at];
          out.trail[q - from] = trail_[at];
        }
        p = next;
      }
    }
    st_->edges[1] = std::move(st_->edges[0]);
    EditState::Edges& last = st_->edges[0];
    last.from = from;
    last.to = to;
    last.text.assign(st_->text, from, to - from);
    last.edges = out;
    last.width = sz.cx;
  }
  void Ranges(size_t from, size_t to, size_t a, size_t b, std::vector<std::pair<int, int>>& out) override {
    g_laidOut += to - from;
    const std::string shown = Shown(st_, from, to);
    if (st_->passwordChar) {  // one byte a character
      a = Shown(st_, from, a).size() + from;
      b = Shown(st_, from, b).size() + from;
    }
    out = quilex::GetTextRanges(Dc(), shown.data(), (int)shown.size(), (int)(a - from), (int)(b - from));
  }

 private:
  HDC Dc() {
    if (!dc_) {
      dc_ = GetDC(h_);
      old_ = SelectObject(dc_, FontOf(st_));
      SetTextAlign(dc_, TA_LEFT | TA_TOP | (st_->rtlReading ? TA_RTLREADING : 0));
    }
    return dc_;
  }
  HWND h_;
  const EditState* st_;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::vector<int> caret_, other_, lead_, trail_;
};

bool Unwrapped(HWND h) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  return !(style & ES_MULTILINE) || (style & ES_AUTOHSCROLL);
}

// The lines as shown: a multi-line edit without ES_AUTOHSCROLL wraps words
// at the formatting rectangle's width (a word longer than the width breaks
// between characters); soft breaks have no characters of their own.  A
// single-line edit shows its whole text as one line (line breaks too).
const std::vector<Line>& Layout(HWND h, const EditState* st) {
  // WS_EX_RTLREADING: each line a paragraph read right to left, laid out whole
  const bool rtl = (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  if (rtl != st->rtlReading) {
    st->rtlReading = rtl;
    st->wrapped.Reset();
    st->ForgetEdges();
  }
  if (Unwrapped(h)) {
    st->runs.Update(st->text, Multi(h), !st->passwordChar, FontOf(st), rtl);
    return st->runs.Lines();
  }
  const RECT fr = FormatRect(h, st);
  const int w = std::max(1, (int)(fr.right - fr.left));
  TextMeasure m(h, st);
  return st->wrapped.Wrap(st->text, w, st->font, [&](size_t from, size_t to) { return m.Width(from, to); });
}

// The width of line `line` (once past `cap`, any width beyond it).
int LineWidth(HWND h, const EditState* st, TextMeasure& m, const std::vector<Line>& lines, size_t line,
              int cap = INT_MAX) {
  if (Unwrapped(h)) return st->runs.Width(line, m, cap);
  return st->wrapped.Width(line, [&m](size_t from, size_t to) { return m.Width(from, to); });
}

// ES_CENTER / ES_RIGHT: how far a line narrower than the formatting
// rectangle moves in.
int Indent(HWND h, const EditState* st, TextMeasure& m, const std::vector<Line>& lines, size_t line) {
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  if (!(style & (ES_CENTER | ES_RIGHT))) return 0;
  const RECT fr = FormatRect(h, st);
  const int box = (int)(fr.right - fr.left);
  const int room = box - LineWidth(h, st, m, lines, line, box) - 1;
  if (room <= 0) return 0;
  return (style & ES_RIGHT) ? room : room / 2;
}

// Width in pixels of the shown text of line `line` from its start up to
// byte `pos` of it (the leading edge of the character there), as the line
// is laid out.
int XOnLine(TextMeasure& m, HWND h, const EditState* st, const std::vector<Line>& lines, size_t line, size_t pos) {
  const Line ln = lines[line];
  int x = 0;
  if (Unwrapped(h)) {
    x = st->runs.X(line, pos, m);
  } else if (ln.end > ln.start) {
    // (a position in the line's overflow stands where what it shows ends)
    const size_t shown = ln.ShownEnd();
    RunEdges e;
    m.Edges(ln.start, shown, e);
    x = e.caret[std::clamp(pos, ln.start, shown) - ln.start];
  }
  return x + Indent(h, st, m, lines, line);
}

// The same on the line that shows byte `pos` (at a soft break, the next).
int XIn(TextMeasure& m, HWND h, const EditState* st, const std::vector<Line>& lines, size_t pos) {
  return XOnLine(m, h, st, lines, LineOf(lines, pos), pos);
}

// Where line `line` ends, as XIn; once past `cap`, anywhere beyond it.
int XEnd(TextMeasure& m, HWND h, const EditState* st, const std::vector<Line>& lines, size_t line, int cap = INT_MAX) {
  return Indent(h, st, m, lines, line) + LineWidth(h, st, m, lines, line, cap);
}

// The same on a DC of its own along the current layout.
int XOf(HWND h, const EditState* st, size_t pos) {
  TextMeasure m(h, st);
  return XIn(m, h, st, Layout(h, st), pos);
}

int LineHeight(HWND h, const EditState* st) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}

// The character boundary of line `line` nearest to text x (scroll included).
size_t PosInLine(HWND h, const EditState* st, size_t line, int target) {
  const auto& lines = Layout(h, st);
  line = std::min(line, lines.size() - 1);
  TextMeasure m(h, st);
  target -= Indent(h, st, m, lines, line);
  if (Unwrapped(h)) return st->runs.Hit(line, target, m);
  const Line ln = lines[line];
  if (ln.end == ln.start) return ln.start;
  // a click past what a line with an overflow shows lands at its end
  const size_t shown = ln.ShownEnd();
  RunEdges e;
  m.Edges(ln.start, shown, e);
  if (shown < ln.end && target > *std::max_element(e.caret.begin(), e.caret.end())) return ln.end;
  return quilex::controls::editcore::NearestBoundary(st->text, ln.start, shown, e, target);
}

// The character boundary nearest to a client point.
size_t PosFromPoint(HWND h, const EditState* st, int x, int y);

// The character boundary nearest to client x on the first line.
size_t PosFromX(HWND h, const EditState* st, int x) {
  return PosInLine(h, st, 0, x - FormatRect(h, st).left + st->scroll);
}

int VisibleWidth(HWND h, const EditState* st) {
  const RECT rc = FormatRect(h, st);
  return std::max(1, (int)(rc.right - rc.left));
}

size_t PosFromPoint(HWND h, const EditState* st, int x, int y) {
  if (!Multi(h)) return PosFromX(h, st, x);
  const int lh = std::max(1, LineHeight(h, st));
  const RECT fr = FormatRect(h, st);
  const int row = y < fr.top ? -1 : (y - fr.top) / lh;
  const size_t line = row < 0 ? (st->top > 0 ? st->top - 1 : 0) : st->top + (size_t)row;
  return PosInLine(h, st, line, x - fr.left + st->scroll);
}

int VisibleLines(HWND h, const EditState* st) {
  const RECT rc = FormatRect(h, st);
  return std::max(1, (int)(rc.bottom - rc.top) / std::max(1, LineHeight(h, st)));
}

// Puts the caret where the text shows it and the scroll bars (WS_VSCROLL,
// WS_HSCROLL) where the text is scrolled.
void PlaceCaret(HWND h, EditState* st) {
  const auto& lines = Layout(h, st);
  const size_t line = LineOf(lines, st->caret);
  const RECT fr = FormatRect(h, st);
  TextMeasure m(h, st);
  if (GetFocus() == h)
    SetCaretPos(fr.left + XIn(m, h, st, lines, st->caret) - st->scroll,
                fr.top + ((int)line - (int)st->top) * LineHeight(h, st));
  // The bars stay while the text fits, disabled.
  const DWORD style = (DWORD)GetWindowLong(h, GWL_STYLE);
  if (style & WS_VSCROLL) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMax = (int)lines.size() - 1;
    si.nPage = (UINT)VisibleLines(h, st);
    si.nPos = (int)st->top;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
  }
  if (style & WS_HSCROLL) {
    // Every line's end measured on one DC along one layout.
    int widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) widest = std::max(widest, XEnd(m, h, st, lines, i));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMax = widest;
    si.nPage = (UINT)(fr.right - fr.left);
    si.nPos = st->scroll;
    SetScrollInfo(h, SB_HORZ, &si, TRUE);
  }
}

void ScrollTo(HWND h, EditState* st, long top, int scroll);

// Scrolls so the caret stays in view; places the caret.
void UpdateCaret(HWND h, EditState* st) {
  const auto& lines = Layout(h, st);
  TextMeasure m(h, st);
  const int x = XIn(m, h, st, lines, st->caret);
  const size_t line = LineOf(lines, st->caret);
  if (Multi(h)) {
    const size_t visible = (size_t)VisibleLines(h, st);
    if (line < st->top) st->top = line;
    if (line >= st->top + visible) st->top = line - visible + 1;
    st->top = std::min(st->top, lines.size() - 1);
  } else {
    st->top = 0;
  }
  const int w = VisibleWidth(h, st);
  const int old = st->scroll;
  const size_t oldTop = st->top;
  if (x < st->scroll) st->scroll = std::max(0, x - w / 4);
  if (x > st->scroll + w - 1) st->scroll = x - w + 1 + w / 4;
  // no scrolling past the line's end (a line wider than the scrolled view
  // needs measuring no further)
  if (st->scroll > 0) {
    const int total = XEnd(m, h, st, lines, line, st->scroll + w);
    st->scroll = std::max(0, std::min(st->scroll, std::max(0, total - w + 2)));
  }
  if (x < st->scroll) st->scroll = x;
  if (old != st->scroll) Notify(h, EN_HSCROLL);
  if (oldTop != st->top) Notify(h, EN_VSCROLL);
  PlaceCaret(h, st);
}

// Scrolls to a first line and a horizontal offset without moving the caret
// (the scroll bars, the wheel, EM_LINESCROLL).
void ScrollTo(HWND h, EditState* st, long top, int scroll) {
  const auto& lines = Layout(h, st);
  const long last = std::max(0L, (long)lines.size() - VisibleLines(h, st));
  top = std::clamp(top, 0L, last);
  scroll = std::max(0, scroll);
  if ((size_t)top == st->top && scroll == st->scroll) return;
  if ((size_t)top != st->top) Notify(h, EN_VSCROLL);
  if (scroll != st->scroll) Notify(h, EN_HSCROLL);
  st->top = (size_t)top;
  st->scroll = scroll;
  PlaceCaret(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

void Redraw(HWND h, EditState* st) {
  UpdateCaret(h, st);
  InvalidateRect(h, nullptr, TRUE);
}

void SetSelection(HWND h, EditState* st, size_t anchor, size_t caret) {
  std::tie(st->anchor, st->caret) = editcore::SnapSelection(st->text, anchor, caret);
  st->typingRun = false;
  Redraw(h, st);
}

void SaveUndo(EditState* st) {
  st->canUndo = true;
  st->undoText = st->text;
  st->undoAnchor = st->anchor;
  st->undoCaret = st->caret;
}

// Replaces the selection with `ins` (cut to the limit), as the user would.
// Returns false when nothing could change.
bool ReplaceSelection(HWND h, EditState* st, std::string ins, bool canUndo, bool typing) {
  const size_t a = st->SelStart(), b = st->SelEnd();
  const size_t room = st->limit - std::min(st->limit, st->text.size() - (b - a));
  bool truncated = false;
  if (ins.size() > room) {
    ins = CutToBytes(ins, room);
    truncated = true;
  }
  if (ins.empty() && a == b) {
    if (truncated) Notify(h, EN_MAXTEXT);
    return false;
  }
  if (canUndo && !(typing && st->typingRun && a == b)) SaveUndo(st);
  if (!canUndo) st->canUndo = false;
  st->text.replace(a, b - a, ins);
  // (after what was put in: a mark or a joiner joins it to the character
  // after it, and the caret goes behind the whole)
  st->anchor = st->caret = quilex::CaretPosAtOrAfter(st->text.data(), st->text.size(), a + ins.size());
  st->typingRun = typing;
  st->modified = true;
  Notify(h, EN_UPDATE);
  Redraw(h, st);
  Notify(h, EN_CHANGE);
  if (truncated) Notify(h, EN_MAXTEXT);
  return true;
}

void Copy(HWND h, EditState* st) {
  if (st->passwordChar || st->anchor == st->caret) return;
  ClipboardSet(st->text.substr(st->SelStart(), st->SelEnd() - st->SelStart()));
  (void)h;
}

bool AllDigits(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Paste(HWND h, EditState* st) {
  if (ReadOnly(h)) return;
  std::string s;
  if (!ClipboardGet(&s)) return;
  // one line takes the text up to its first line break (so a copied line
  // comes without the break that ends it); set and replaced texts keep theirs
  if (!Multi(h)) s = std::string(quilex::PastedText(s, true));
  if ((StyleOf(h) & ES_NUMBER) && !AllDigits(s)) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(h, st, s, true, false);
}

void Undo(HWND h, EditState* st) {
  if (!st->canUndo || ReadOnly(h)) return;
  std::string text = st->undoText;
  const size_t a = st->undoAnchor, c = st->undoCaret;
  SaveUndo(st);  // undoing again redoes
  st->text = text;
  st->anchor = a;
  st->caret = c;
  st->typingRun = false;
  st->modified = true;
  Notify(h, EN_UPDATE);
  Redraw(h, st);
  Notify(h, EN_CHANGE);
}

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void KeyDown(HWND h, EditState* st, UINT vk) {
  const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
  size_t to = st->caret;
  switch (vk) {
    case VK_LEFT:
      if (!shift && !ctrl && st->anchor != st->caret) to = st->SelStart();
      else to = ctrl ? editcore::WordLeft(st->text, st->caret, IsSpace) : PrevPos(st->text, st->caret);
      break;
    case VK_RIGHT:
      if (!shift && !ctrl && st->anchor != st->caret) to = st->SelEnd();
      else to = ctrl ? editcore::WordRight(st->text, st->caret, IsSpace) : NextPos(st->text, st->caret);
      break;
    case VK_HOME:
    case VK_END: {
      const auto& lines = Layout(h, st);
      const Line ln = lines[LineOf(lines, st->caret)];
      if (ctrl || !Multi(h)) to = vk == VK_HOME ? 0 : st->text.size();
      else to = vk == VK_HOME ? ln.start : ln.end;
      break;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!Multi(h)) return;
      const auto& lines = Layout(h, st);
      const size_t line = LineOf(lines, st->caret);
      const size_t step = (vk == VK_PRIOR || vk == VK_NEXT) ? (size_t)VisibleLines(h, st) : 1;
      size_t target;
      if (vk == VK_UP || vk == VK_PRIOR) target = line >= step ? line - step : 0;
      else target = std::min(lines.size() - 1, line + step);
      if (target == line) {
        to = (vk == VK_UP || vk == VK_PRIOR) ? lines[line].start : lines[line].end;
        if (vk == VK_UP || vk == VK_DOWN) to = st->caret;  // first or last line: stay
      } else {
        to = PosInLine(h, st, target, XOf(h, st, st->caret));
      }
      break;
    }
    case VK_DELETE:
      if (ReadOnly(h)) return;
      if (shift) {  // Shift+Delete cuts
        if (st->anchor == st->caret || st->passwordChar) return;
        Copy(h, st);
        ReplaceSelection(h, st, "", true, false);
        return;
      }
      if (st->anchor == st->caret) {
        if (st->caret == st->text.size()) return;
        st->anchor = NextPos(st->text, st->caret);
      }
      ReplaceSelection(h, st, "", true, false);
      return;
    case VK_INSERT:
      if (ctrl) Copy(h, st);
      else if (shift) Paste(h, st);
      return;
    default: return;
  }
  SetSelection(h, st, shift ? st->anchor : to, to);
}

void Char(HWND h, EditState* st, unsigned char c) {
  const bool ctrl = Down(VK_CONTROL);
  // Control characters: the editing commands.
  if (c < 0x20 || c == 0x7F) {
    st->pending.clear();
    switch (c) {
      case 3:  // Ctrl+C
        Copy(h, st);
        return;
      case 22:  // Ctrl+V
        Paste(h, st);
        return;
      case 24:  // Ctrl+X
        if (ReadOnly(h) || st->passwordChar || st->anchor == st->caret) return;
        Copy(h, st);
        ReplaceSelection(h, st, "", true, false);
        return;
      case 26:  // Ctrl+Z
        Undo(h, st);
        return;
      case 9:  // Tab: a tab character in a multi-line edit
        if (!Multi(h) || ReadOnly(h)) return;
        ReplaceSelection(h, st, "\t", true, true);
        return;
      case 13:  // Enter: a line break in a multi-line edit
        if (!Multi(h) || ReadOnly(h)) return;
        if (!ReplaceSelection(h, st, "\r\n", true, false)) MessageBeep(0);
        return;
      case 1:  // Ctrl+A
        SetSelection(h, st, 0, st->text.size());
        return;
      case 8:  // Backspace
        if (ReadOnly(h) || ctrl) return;
        if (st->anchor == st->caret) {
          if (st->caret == 0) return;
          st->anchor = quilex::BackspaceFrom(st->text.data(), st->text.size(), st->caret);
        }
        ReplaceSelection(h, st, "", true, false);
        return;
      default: return;
    }
  }
  if (ReadOnly(h)) return;
  // Bytes of a multi-byte character wait until the character is whole.
  std::string ch;
  if (c < 0x80) {
    st->pending.clear();
    ch.assign(1, (char)c);
  } else if (!IsContinuation(c)) {
    st->pending.assign(1, (char)c);
    if (SequenceLength(c) == 0) st->pending.clear();
    return;
  } else {
    if (st->pending.empty()) return;  // a stray continuation byte
    st->pending.push_back((char)c);
    if ((int)st->pending.size() < SequenceLength((unsigned char)st->pending[0])) return;
    ch.swap(st->pending);
  }
  const DWORD style = StyleOf(h);
  if ((style & ES_NUMBER) && !(ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9')) {
    MessageBeep(0);
    return;
  }
  // every alphabet's letters, as the user's locale maps them
  if (style & (ES_UPPERCASE | ES_LOWERCASE))
    ch = (style & ES_UPPERCASE) ? quilex::UpperText(ch) : quilex::LowerText(ch);
  if (!ReplaceSelection(h, st, ch, true, true)) MessageBeep(0);
}

void Paint(HWND h, EditState* st, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  HWND parent = GetParent(h);
  // Read-only and disabled edits take the static colours.
  const bool enabled = IsWindowEnabled(h);
  const UINT colorMsg = (ReadOnly(h) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HBRUSH bg = parent ? (HBRUSH)SendMessage(parent, colorMsg, (WPARAM)dc, HwndParam(h)) : nullptr;
  if (!bg) bg = (HBRUSH)DefWindowProc(h, colorMsg, (WPARAM)dc, HwndParam(h));
  FillRect(dc, &rc, bg);
  const COLORREF textColor = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ old = SelectObject(dc, FontOf(st));
  SetBkMode(dc, TRANSPARENT);
  const RECT fr = FormatRect(h, st);
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  const int x0 = fr.left - st->scroll;
  const int lh = LineHeight(h, st);
  const bool showSel = st->anchor != st->caret && (GetFocus() == h || (StyleOf(h) & ES_NOHIDESEL));
  const auto& lines = Layout(h, st);
  SetTextAlign(dc, TA_LEFT | TA_TOP | (st->rtlReading ? TA_RTLREADING : 0));
  TextMeasure m(h, st);
  std::vector<LineRuns::Run> runs;
  std::vector<std::pair<int, int>> marked, pieces;  // selected stretches of a line, of a run
  for (size_t i = st->top; i < lines.size(); ++i) {
    const int y = fr.top + (int)(i - st->top) * lh;
    if (y >= rc.bottom) break;
    const Line ln = lines[i];
    const int indent = Indent(h, st, m, lines, i);
    // What of the line shows (with some room for glyphs that reach out of
    // their runs): a long unwrapped line is drawn a run at a time, at the
    // place the whole line gives each run.
    if (Unwrapped(h)) {
      const int from = st->scroll - indent - 2 * lh;
      st->runs.Visible(i, from, from + (int)(fr.right - fr.left) + 4 * lh, m, runs);
    } else {
      runs.assign(1, LineRuns::Run{ln.start, ln.ShownEnd(), 0, false, LineWidth(h, st, m, lines, i)});
    }
    // (the runs that hold bytes of [from, to) and reach into [left, right))
    auto draw = [&](size_t from, size_t to, int left, int right) {
      for (const LineRuns::Run& r : runs) {
        if (r.tab || r.from >= r.to || r.to <= from || r.from >= to) continue;
        if (r.x >= right || r.x + r.width <= left) continue;
        const std::string shown = Shown(st, r.from, r.to);
        g_laidOut += r.to - r.from;
        TextOut(dc, x0 + indent + r.x, y, shown.c_str(), (int)shown.size());
      }
    };
    SetTextColor(dc, textColor);
    draw(ln.start, ln.end, INT_MIN, INT_MAX);
    // The selected part of this line, in the highlight colours: where the
    // runs' layouts show its characters (a selection reaching into
    // right-to-left text may show in pieces), and a little past the line's
    // end when it goes on over the break.
    const size_t a = std::max(st->SelStart(), ln.start), b = std::min(st->SelEnd(), ln.end);
    const bool overBreak = st->SelEnd() > ln.end && st->SelStart() <= ln.end && i + 1 < lines.size();
    if (!showSel || (a >= b && !overBreak)) continue;
    marked.clear();
    for (const LineRuns::Run& r : runs) {
      if (r.from >= r.to || r.to <= a || r.from >= b) continue;
      if (r.tab || (a <= r.from && r.to <= b)) {
        marked.push_back({r.x, r.x + r.width});
        continue;
      }
      m.Ranges(r.from, r.to, std::max(a, r.from), std::min(b, r.to), pieces);
      for (const auto& [left, right] : pieces) marked.push_back({r.x + left, r.x + right});
    }
    if (overBreak) {
      const int end = XOnLine(m, h, st, lines, i, ln.end) - indent;
      marked.push_back({end, end + 4});
    }
    for (const auto& [left, right] : marked) {
      RECT sel{x0 + indent + left, y, x0 + indent + right, y + lh};
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      SaveDC(dc);
      IntersectClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      draw(a, b, left, right);
      RestoreDC(dc, -1);
    }
  }
  SelectObject(dc, old);
}

}  // namespace

namespace quilex::controls {

size_t editcore::EditBytesLaidOut() { return g_laidOut; }

namespace {
// The height of a line of the field's font.
int FontHeightOf(HWND h) {
  HDC dc = GetDC(h);
  const HFONT font = (HFONT)SendMessage(h, WM_GETFONT, 0, 0);
  HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}
}  // namespace

void editcore::ContextMenu(HWND h, LPARAM where, bool canUndo, bool selection) {
  const bool readOnly = ReadOnly(h), secret = SendMessage(h, EM_GETPASSWORDCHAR, 0, 0) != 0;
  std::string clip;
  const bool canPaste = !readOnly && ClipboardGet(&clip) && !clip.empty();
  HMENU menu = CreatePopupMenu();
  auto item = [menu](UINT message, const char* text, bool enabled) {
    AppendMenu(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), message, text);
  };
  item(WM_UNDO, "&Undo", canUndo && !readOnly);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  item(WM_CUT, "Cu&t", selection && !readOnly && !secret);
  item(WM_COPY, "&Copy", selection && !secret);
  item(WM_PASTE, "&Paste", canPaste);
  item(WM_CLEAR, "&Delete", selection && !readOnly);
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  item(EM_SETSEL, "Select &All", GetWindowTextLength(h) > 0);
  POINT pt{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  if (pt.x == -1 && pt.y == -1) {
    // from the keyboard: below the caret, or in the middle of the field
    RECT rc;
    GetClientRect(h, &rc);
    if (!GetCaretPos(&pt)) pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    pt.x = std::clamp(pt.x, rc.left, rc.right);
    pt.y = std::clamp(pt.y + FontHeightOf(h), rc.top, rc.bottom);
    ClientToScreen(h, &pt);
  }
  const UINT chosen =
      (UINT)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, 0, h, nullptr);
  DestroyMenu(menu);
  if (!chosen || !IsWindow(h)) return;
  if (chosen == EM_SETSEL) SendMessage(h, EM_SETSEL, 0, (LPARAM)-1);
  else SendMessage(h, chosen, 0, 0);
}

void SetClipboardSeam(ClipboardSeam seam) { g_seam = std::move(seam); }
void ClipboardSetText(const std::string& text) { ClipboardSet(text); }
bool ClipboardGetText(std::string* text) { return ClipboardGet(text); }

// ---- the window procedure: one handler a message ----

LRESULT OnNcCreate(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  if (cs && cs->lpszName) st->text = cs->lpszName;
  if (cs && (cs->style & ES_PASSWORD) && !(cs->style & ES_MULTILINE)) st->passwordChar = '*';
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnGetDlgCode(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (Multi(h) ? DLGC_WANTALLKEYS : 0);
}

LRESULT OnSetFont(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->font = (HFONT)wParam;
  st->runs.Reset();  // measured again, even with the same handle
  st->wrapped.Reset();
  st->ForgetEdges();
  UpdateCaret(h, st);
  if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnSetText(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
  st->text = s;
  st->anchor = st->caret = 0;
  st->scroll = 0;
  st->top = 0;
  st->canUndo = false;
  st->typingRun = false;
  st->modified = false;
  Notify(h, EN_UPDATE);
  Redraw(h, st);
  Notify(h, EN_CHANGE);
  return TRUE;
}

LRESULT OnGetText(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  char* out = reinterpret_cast<char*>(lParam);
  const size_t n = (size_t)wParam;
  if (!out || n == 0) return 0;
  const std::string s = CutToBytes(st->text, n - 1);
  std::copy(s.begin(), s.end(), out);
  out[s.size()] = 0;
  return (LRESULT)s.size();
}

LRESULT OnGetTextLength(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->text.size();
}

LRESULT OnSize(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpdateCaret(h, st);
  return 0;
}

LRESULT OnSetFocus(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  CreateCaret(h, nullptr, 1, LineHeight(h, st));
  UpdateCaret(h, st);
  ShowCaret(h);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_SETFOCUS);
  return 0;
}

LRESULT OnLButtonDblClk(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const size_t p = PosFromPoint(h, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  size_t a = p, b = p;
  while (a > 0 && !IsSpace(st->text[a - 1])) --a;
  while (b < st->text.size() && !IsSpace(st->text[b])) ++b;
  SetSelection(h, st, a, b);
  return 0;
}

LRESULT OnCut(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!ReadOnly(h) && !st->passwordChar && st->anchor != st->caret) {
    Copy(h, st);
    ReplaceSelection(h, st, "", true, false);
  }
  return 0;
}

LRESULT OnCopy(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  Copy(h, st);
  return 0;
}

LRESULT OnEmEmptyUndoBuffer(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->canUndo = false;
  st->typingRun = false;
  return 0;
}

LRESULT OnEmSetSel(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int s = (int)wParam, e = (int)lParam;
  if (s == -1) {  // no selection; the caret stays
    SetSelection(h, st, st->caret, st->caret);
    return 0;
  }
  const size_t end = e < 0 ? st->text.size() : (size_t)e;
  SetSelection(h, st, (size_t)s, end);
  return 0;
}

LRESULT OnEmScrollCaret(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  UpdateCaret(h, st);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnEmReplaceSel(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
  ReplaceSelection(h, st, s, wParam != 0, false);
  return 0;
}

LRESULT OnEmLimitText(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->limit = wParam == 0 ? 0x7FFFFFFE : (size_t)wParam;
  return 0;
}

LRESULT OnEmSetPasswordChar(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->passwordChar = (char)wParam;
  st->runs.Reset();
  st->wrapped.Reset();
  st->ForgetEdges();
  Redraw(h, st);
  return 0;
}

LRESULT OnEmGetPasswordChar(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (unsigned char)st->passwordChar;
}

LRESULT OnEmGetLineCount(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)Layout(h, st).size();
}

LRESULT OnEmGetFirstVisibleLine(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)st->top;
}

LRESULT OnEmLineIndex(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto& lines = Layout(h, st);
  const size_t line = (int)wParam < 0 ? LineOf(lines, st->caret) : (size_t)wParam;
  return line < lines.size() ? (LRESULT)lines[line].start : -1;
}

LRESULT OnEmLineFromChar(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto& lines = Layout(h, st);
  return (LRESULT)LineOf(lines, (int)wParam < 0 ? st->caret : std::min((size_t)wParam, st->text.size()));
}

LRESULT OnEmLineLength(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto& lines = Layout(h, st);
  if ((int)wParam < 0) {  // the unselected characters of the lines the selection touches
    const Line a = lines[LineOf(lines, st->SelStart())], b = lines[LineOf(lines, st->SelEnd())];
    return (LRESULT)((st->SelStart() - a.start) + (b.end - std::min(b.end, st->SelEnd())));
  }
  const Line ln = lines[LineOf(lines, std::min((size_t)wParam, st->text.size()))];
  return (LRESULT)(ln.end - ln.start);
}

LRESULT OnEmGetLine(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam: a buffer whose first WORD holds its size; no terminating zero.
  const auto& lines = Layout(h, st);
  char* out = reinterpret_cast<char*>(lParam);
  if (!out || wParam >= lines.size()) return 0;
  WORD size = 0;
  std::memcpy(&size, out, sizeof size);
  const Line ln = lines[wParam];
  const std::string s = CutToBytes(st->text.substr(ln.start, ln.end - ln.start), size);
  std::memcpy(out, s.data(), s.size());
  return (LRESULT)s.size();
}

LRESULT OnEmLineScroll(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Multi(h)) return FALSE;
  ScrollTo(h, st, (long)st->top + (long)(int)lParam, st->scroll + (int)wParam * std::max(1, LineHeight(h, st) / 2));
  return TRUE;
}

LRESULT OnVScroll(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Multi(h)) return 0;
  const long page = VisibleLines(h, st), top = (long)st->top;
  const auto to = ScrollBarTarget(h, SB_VERT, wParam, (int)std::min<long>(top, INT_MAX), 1, page, INT_MAX);
  if (!to) return 0;
  ScrollTo(h, st, *to, st->scroll);
  return 0;
}

LRESULT OnHScroll(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const int w = VisibleWidth(h, st), step = std::max(1, LineHeight(h, st) / 2);
  if (LOWORD(wParam) == SB_RIGHT) return 0;
  const auto to = ScrollBarTarget(h, SB_HORZ, wParam, st->scroll, step, w, 0);
  if (!to) return 0;
  ScrollTo(h, st, (long)st->top, *to);
  return 0;
}

LRESULT OnMouseWheel(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Multi(h)) return DefWindowProc(h, msg, wParam, lParam);
  ScrollTo(h, st, (long)st->top - 3L * (short)HIWORD(wParam) / 120, st->scroll);
  return 0;
}

LRESULT OnEmPosFromChar(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const size_t p = Snap(st->text, (size_t)wParam);
  const auto& lines = Layout(h, st);
  const int row = (int)LineOf(lines, p) - (int)st->top;
  const RECT fr = FormatRect(h, st);
  return MAKELONG(fr.left + XOf(h, st, p) - st->scroll, fr.top + row * LineHeight(h, st));
}

LRESULT OnEmSetMargins(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam == EC_USEFONTINFO || (short)LOWORD(lParam) == (short)EC_USEFONTINFO) {
    // A few pixels, as the font's average width suggests.
    const int m = std::max(1, LineHeight(h, st) / 4);
    if (wParam & EC_LEFTMARGIN) st->leftMargin = m;
    if (wParam & EC_RIGHTMARGIN) st->rightMargin = m;
  } else {
    if (wParam & EC_LEFTMARGIN) st->leftMargin = (short)LOWORD(lParam);
    if (wParam & EC_RIGHTMARGIN) st->rightMargin = (short)HIWORD(lParam);
  }
  Redraw(h, st);
  return 0;
}

LRESULT OnEmGetMargins(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MAKELONG(st->leftMargin, st->rightMargin);
}

// EM_SETRECT, EM_SETRECTNP
LRESULT OnEmSetRect(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (lParam) {
    st->rect = *reinterpret_cast<const RECT*>(lParam);
    st->hasRect = true;
  } else {
    st->hasRect = false;
  }
  UpdateCaret(h, st);
  if (msg == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT OnEmGetRect(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(h, st);
  return 0;
}

LRESULT OnEmCharFromPos(HWND h, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)PosFromPoint(h, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

constexpr auto kEditProcRoutes = Control<EditState, kState>::Table(
    editcore::SharedRoutes<EditState, kState>(), {
                                                     {WM_NCCREATE, OnNcCreate},
                                                     {WM_NCDESTROY, OnNcDestroy},
                                                     {WM_GETDLGCODE, OnGetDlgCode},
                                                     {WM_SETFONT, OnSetFont},
                                                     {WM_GETFONT, GetFontHandler<EditState>},
                                                     {WM_SETTEXT, OnSetText},
                                                     {WM_GETTEXT, OnGetText},
                                                     {WM_GETTEXTLENGTH, OnGetTextLength},
                                                     {WM_SIZE, OnSize},
                                                     {WM_SETFOCUS, OnSetFocus},
                                                     {WM_LBUTTONDBLCLK, OnLButtonDblClk},
                                                     {WM_CUT, OnCut},
                                                     {WM_COPY, OnCopy},
                                                     {EM_EMPTYUNDOBUFFER, OnEmEmptyUndoBuffer},
                                                     {EM_SETSEL, OnEmSetSel},
                                                     {EM_SCROLLCARET, OnEmScrollCaret},
                                                     {EM_REPLACESEL, OnEmReplaceSel},
                                                     {EM_LIMITTEXT, OnEmLimitText},
                                                     {EM_SETPASSWORDCHAR, OnEmSetPasswordChar},
                                                     {EM_GETPASSWORDCHAR, OnEmGetPasswordChar},
                                                     {EM_GETLINECOUNT, OnEmGetLineCount},
                                                     {EM_GETFIRSTVISIBLELINE, OnEmGetFirstVisibleLine},
                                                     {EM_LINEINDEX, OnEmLineIndex},
                                                     {EM_LINEFROMCHAR, OnEmLineFromChar},
                                                     {EM_LINELENGTH, OnEmLineLength},
                                                     {EM_GETLINE, OnEmGetLine},
                                                     {EM_LINESCROLL, OnEmLineScroll},
                                                     {WM_VSCROLL, OnVScroll},
                                                     {WM_HSCROLL, OnHScroll},
                                                     {WM_MOUSEWHEEL, OnMouseWheel},
                                                     {EM_POSFROMCHAR, OnEmPosFromChar},
                                                     {EM_SETMARGINS, OnEmSetMargins},
                                                     {EM_GETMARGINS, OnEmGetMargins},
                                                     {EM_SETRECT, OnEmSetRect},
                                                     {EM_SETRECTNP, OnEmSetRect},
                                                     {EM_GETRECT, OnEmGetRect},
                                                     {EM_CHARFROMPOS, OnEmCharFromPos},
                                                 });

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Control<EditState, kState>::Run(kEditProcRoutes, h, msg, wParam, lParam);
}

}  // namespace quilex::controls

// ---- CEdit ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  quilex::controls::RegisterClasses();
  return CWnd::Create("Edit", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD a = 0, b = 0;
  ::SendMessage(m_hWnd, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
  nStartChar = (int)a;
  nEndChar = (int)b;
}
DWORD CEdit::GetSel() const { return (DWORD)::SendMessage(m_hWnd, EM_GETSEL, 0, 0); }
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll) {
  ::SendMessage(m_hWnd, EM_SETSEL, (WPARAM)nStartChar, (LPARAM)nEndChar);
  if (!bNoScroll) ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
}
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  SetSel((int)(short)LOWORD(dwSelection), (int)(short)HIWORD(dwSelection), bNoScroll);
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo) {
  ::SendMessage(m_hWnd, EM_REPLACESEL, (WPARAM)bCanUndo, (LPARAM)lpszNewText);
}
void CEdit::LimitText(int nChars) { ::SendMessage(m_hWnd, EM_LIMITTEXT, (WPARAM)nChars, 0); }
void CEdit::SetLimitText(UINT nMax) { ::SendMessage(m_hWnd, EM_SETLIMITTEXT, (WPARAM)nMax, 0); }
UINT CEdit::GetLimitText() const { return (UINT)::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0); }
BOOL CEdit::CanUndo() const { return (BOOL)::SendMessage(m_hWnd, EM_CANUNDO, 0, 0); }
BOOL CEdit::Undo() { return (BOOL)::SendMessage(m_hWnd, EM_UNDO, 0, 0); }
void CEdit::EmptyUndoBuffer() { ::SendMessage(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0); }
void CEdit::Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
void CEdit::Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
void CEdit::Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }
void CEdit::Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return (BOOL)::SendMessage(m_hWnd, EM_SETREADONLY, (WPARAM)bReadOnly, 0); }
void CEdit::SetPasswordChar(TCHAR ch) { ::SendMessage(m_hWnd, EM_SETPASSWORDCHAR, (WPARAM)(unsigned char)ch, 0); }
TCHAR CEdit::GetPasswordChar() const { return (TCHAR)::SendMessage(m_hWnd, EM_GETPASSWORDCHAR, 0, 0); }
BOOL CEdit::GetModify() const { return (BOOL)::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0); }
void CEdit::SetModify(BOOL bModified) { ::SendMessage(m_hWnd, EM_SETMODIFY, (WPARAM)bModified, 0); }
int CEdit::GetLineCount() const { return (int)::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0); }
int CEdit::LineIndex(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINEINDEX, (WPARAM)nLine, 0); }
int CEdit::LineFromChar(int nIndex) const { return (int)::SendMessage(m_hWnd, EM_LINEFROMCHAR, (WPARAM)nIndex, 0); }
int CEdit::LineLength(int nLine) const { return (int)::SendMessage(m_hWnd, EM_LINELENGTH, (WPARAM)nLine, 0); }
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const {
  if (!lpszBuffer || nMaxLength < 2) return 0;
  const WORD size = (WORD)std::min(nMaxLength, 0xFFFF);
  std::memcpy(lpszBuffer, &size, sizeof size);
  return (int)::SendMessage(m_hWnd, EM_GETLINE, (WPARAM)nIndex, (LPARAM)lpszBuffer);
}
int CEdit::GetFirstVisibleLine() const { return (int)::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0); }
void CEdit::LineScroll(int nLines, int nChars) { ::SendMessage(m_hWnd, EM_LINESCROLL, (WPARAM)nChars, (LPARAM)nLines); }
