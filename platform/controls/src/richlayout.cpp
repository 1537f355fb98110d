// The rich edit control's lines in its window: which line holds a position,
// where a position shows and which position a point hits.
//
// The document (richdoc.h) keeps the text with a format per character and
// the paragraphs; the control lays each paragraph out into lines once (the
// lines are kept relative to their paragraph, so edits elsewhere keep them)
// and draws the visible lines.  Appending at the end lays out only the new
// paragraphs.
//
// For every caller: lines are laid out when something needs them
// (EnsureLayout), at the width lines wrap at (WrapWidth), each placed by its
// paragraph's alignment; lines that do not wrap are kept as runs with their
// widths (edit_core_runs.h), so that a step on a long one measures what it
// shows.  Relies on richlines.cpp for the lines of a paragraph.
#include <platform/gdisurface.h>
#include <platform/richedit.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "richlines.h"

namespace quilex::controls::rich {

constexpr int kMargin = 1;

// ---- the control's layout ----

RECT TextRect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  rc.left += kMargin;
  rc.right -= kMargin;
  rc.top += kMargin;
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

template <class F>
auto WithScreen(HWND h, RichState* st, F&& f) {
  HDC dc = GetDC(h);
  Measure m{dc, WrapWidth(h, st), 96, [st](uint16_t fi) { return ScreenFont(st, fi); }};
  auto r = f(m);
  ReleaseDC(h, dc);
  return r;
}

void Changed(RichState* st, const Doc::Change& ch) {
  auto& L = st->layout;
  if (L.size() < ch.first + ch.removed) L.resize(ch.first + ch.removed);
  if (ch.removed == 1 && ch.inserted == 1 && L[ch.first].valid) {
    // An edit inside one paragraph (merged with one not laid out yet).
    ParaL& pl = L[ch.first];
    const size_t at = ch.at - st->doc.ParaStart(ch.first), oldEnd = at + ch.cut, newEnd = at + ch.put;
    if (!pl.edited) {
      pl.editAt = at, pl.editOldEnd = oldEnd, pl.editNewEnd = newEnd;
    } else {
      const size_t hi = std::max(pl.editNewEnd, oldEnd);  // in the text between the two edits
      pl.editOldEnd = hi - pl.editNewEnd + pl.editOldEnd;
      pl.editNewEnd = hi - oldEnd + newEnd;
      pl.editAt = std::min(pl.editAt, at);
    }
    pl.edited = true;
  } else {
    L.erase(L.begin() + (long)ch.first, L.begin() + (long)(ch.first + ch.removed));
    L.insert(L.begin() + (long)ch.first, ch.inserted, ParaL{});
  }
  st->firstInvalid = std::min(st->firstInvalid, ch.first);
  st->prefixValid = std::min(st->prefixValid, ch.first);
  // the runs follow the text; those of the text put in are measured again
  // (its bytes may be those of the text it replaced, in another format)
  if (Unwrapped(st)) {
    SyncRuns(st);
    st->runs.Forget(ch.at, ch.at + ch.put);
  } else {
    st->runs.Reset();
  }
}

void ResetLayout(RichState* st) {
  st->layout.assign(st->doc.ParaCount(), ParaL{});
  st->firstInvalid = 0;
  st->prefixValid = 0;
  st->runs.Reset();
}

void EnsureLayout(HWND h, RichState* st) {
  const size_t n = st->doc.ParaCount();
  st->layout.resize(n);
  const int width = WrapWidth(h, st);
  if (st->firstInvalid < n || (n && st->layout[0].width != width)) {
    WithScreen(h, st, [&](const Measure& m) {
      for (size_t p = (n && st->layout[0].width != width) ? 0 : st->firstInvalid; p < n; ++p) {
        ParaL& pl = st->layout[p];
        if (pl.valid && pl.width == width && !pl.edited) continue;
        if (Unwrapped(st)) {
          pl.lines = SplitPara(st->doc, p, m, st->insFmt);
          pl.edited = false;
        } else if (pl.valid && pl.width == width && st->doc.ParaEnd(p) - st->doc.ParaStart(p) > kWholeRuns) {
          RelayoutPara(st->doc, p, m, st->insFmt, pl);
        } else {
          pl.lines = LayoutPara(st->doc, p, m, st->insFmt);
          pl.edited = false;
        }
        pl.width = width;
        pl.valid = true;
        if (p < st->prefixValid) st->prefixValid = p;
      }
      return 0;
    });
    st->firstInvalid = n;
  }
  st->lineBefore.resize(n + 1);
  if (st->prefixValid == 0) st->lineBefore[0] = 0;
  for (size_t p = std::max<size_t>(st->prefixValid, 1); p <= n; ++p)
    st->lineBefore[p] = st->lineBefore[p - 1] + st->layout[p - 1].lines.size();
  if (st->prefixValid == 0 && n == 0) st->lineBefore[0] = 0;
  st->prefixValid = n + 1;
}

size_t TotalLines(HWND h, RichState* st) {
  EnsureLayout(h, st);
  return st->lineBefore[st->doc.ParaCount()];
}

// The paragraph and line (within it) of a global line index.
std::pair<size_t, size_t> LineAt(RichState* st, size_t line) {
  const auto& lb = st->lineBefore;
  auto it = std::upper_bound(lb.begin(), lb.begin() + (long)st->doc.ParaCount(), line);
  size_t p = (size_t)(it - lb.begin()) - 1;
  return {p, line - lb[p]};
}

// The global line of a position (a position at a soft break belongs to the next line).
size_t LineOfPos(HWND h, RichState* st, size_t pos) {
  EnsureLayout(h, st);
  const size_t p = st->doc.ParaOf(pos);
  const size_t rel = pos - st->doc.ParaStart(p);
  const auto& lines = st->layout[p].lines;
  size_t i = lines.size() - 1;
  while (i > 0 && lines[i].start > rel) --i;
  return st->lineBefore[p] + i;
}

// Absolute [start, end) of a global line.
std::pair<size_t, size_t> LineRange(RichState* st, size_t line) {
  const auto r1_ = LineAt(st, line);
  const auto p = r1_.first;
  const auto i = r1_.second;
  const size_t ps = st->doc.ParaStart(p);
  const LineL& ln = st->layout[p].lines[i];
  return {ps + ln.start, ps + ln.end};
}

// Where what a global line shows ends (before its overflow, if it has one).
size_t LineShownEnd(RichState* st, size_t line) {
  const auto [p, i] = LineAt(st, line);
  const LineL& ln = st->layout[p].lines[i];
  return st->doc.ParaStart(p) + std::min(ln.end, ln.shown);
}

int LineHeightAt(RichState* st, size_t line) {
  const auto r2_ = LineAt(st, line);
  const auto p = r2_.first;
  const auto i = r2_.second;
  return std::max(1, st->layout[p].lines[i].height);
}

int VisibleLines(HWND h, RichState* st) {
  const RECT fr = TextRect(h);
  RECT rc;
  GetClientRect(h, &rc);
  const size_t total = TotalLines(h, st);
  int y = fr.top, n = 0;
  for (size_t l = st->topLine; l < total; ++l) {
    y += LineHeightAt(st, l);
    if (y > rc.bottom) break;
    ++n;
  }
  return std::max(1, n);
}

// x offset of a line for its paragraph's alignment (its trailing blanks
// left out): in the width lines wrap at, or in the window when they do not
// wrap (a line wider than the window then starts at its left).
int AlignOffset(HWND h, RichState* st, const Measure& m, size_t line) {
  const auto p = LineAt(st, line).first;
  const WORD al = st->doc.ParaAlign(p);
  if (al != PFA_CENTER && al != PFA_RIGHT) return 0;
  const auto r4_ = LineRange(st, line);
  const auto a = r4_.first;
  const auto b = r4_.second;
  size_t e = b;
  while (e > a && st->doc.Text()[e - 1] == ' ') --e;
  int room;
  if (Unwrapped(st)) {
    const RECT fr = TextRect(h);
    const int box = std::max(1, (int)(fr.right - fr.left));
    SyncRuns(st);
    RunMeasure rm(st->doc, m);
    room = std::max(0, box - st->runs.Width(line, rm, box, e));
  } else {
    e = std::min(e, LineShownEnd(st, line));
    room = WrapWidth(h, st) - (e > a ? Xs(st->doc, m, a, e).back() : 0);
  }
  return al == PFA_CENTER ? room / 2 : room;
}

int LineTop(HWND h, RichState* st, size_t line) {
  int y = TextRect(h).top;
  if (line >= st->topLine)
    for (size_t l = st->topLine; l < line; ++l) y += LineHeightAt(st, l);
  else
    for (size_t l = line; l < st->topLine; ++l) y -= LineHeightAt(st, l);
  return y;
}

POINT PosToPoint(HWND h, RichState* st, size_t pos) {
  EnsureLayout(h, st);
  const size_t line = LineOfPos(h, st, pos);
  const int y = LineTop(h, st, line);
  const auto range = LineRange(st, line);
  const size_t a = range.first, b = range.second;
  return WithScreen(h, st, [&](const Measure& m) {
    int x;
    if (Unwrapped(st)) {
      SyncRuns(st);
      RunMeasure rm(st->doc, m);
      x = st->runs.X(line, std::clamp(pos, a, b), rm);
    } else {
      // (a position in the line's overflow stands where what it shows ends)
      const size_t s = LineShownEnd(st, line);
      x = EdgesOfLine(st->doc, m, a, s).caret[std::clamp(pos, a, s) - a];
    }
    const long left = (long)TextRect(h).left + AlignOffset(h, st, m, line) + x;
    return POINT{(LONG)std::clamp<long>(left, INT_MIN, INT_MAX), y};
  });
}

size_t PosFromPoint(HWND h, RichState* st, int x, int y) {
  const size_t total = TotalLines(h, st);
  const RECT fr = TextRect(h);
  size_t line = st->topLine;
  int top = fr.top;
  if (y < fr.top) {
    while (line > 0 && y < top) top -= LineHeightAt(st, --line);
  } else {
    while (line + 1 < total && y >= top + LineHeightAt(st, line)) top += LineHeightAt(st, line++);
  }
  const auto r6_ = LineRange(st, line);
  const auto a = r6_.first;
  const auto b = r6_.second;
  return WithScreen(h, st, [&](const Measure& m) {
    const int rx = x - fr.left - AlignOffset(h, st, m, line);
    if (b == a) return a;
    // on a glyph the position on the side of the half clicked, else the
    // nearest, where the line shows its characters
    if (Unwrapped(st)) {
      SyncRuns(st);
      RunMeasure rm(st->doc, m);
      return st->runs.Hit(line, rx, rm);
    }
    // (past what a line with an overflow shows: at its end)
    const size_t s = LineShownEnd(st, line);
    const editcore::RunEdges e = EdgesOfLine(st->doc, m, a, s);
    if (s < b && rx > *std::max_element(e.caret.begin(), e.caret.end())) return b;
    return a + (size_t)quilex::TextPosAtX(st->doc.Text().data() + a, (int)(s - a), e.caret.data(), e.other.data(),
                                          e.lead.data(), e.trail.data(), rx);
  });
}

}  // namespace quilex::controls::rich
