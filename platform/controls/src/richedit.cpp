// The rich edit control ("RichEdit20A").
//
// The document (richdoc.h) keeps the text with a format per character and
// the paragraphs; the control lays each paragraph out into lines once (the
// lines are kept relative to their paragraph, so edits elsewhere keep them)
// and draws the visible lines.  Appending at the end lays out only the new
// paragraphs.
#include <platform/richedit.h>
#include <platform/linebreaks.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "richstate.h"

#include "control.h"
#include "edit_core.h"

namespace quilex::controls::rich {

using quilex::controls::Control;
using quilex::controls::HwndParam;
using quilex::controls::NoEraseHandler;
using quilex::controls::NotifyCommand;
using quilex::controls::PaintHandler;
using quilex::controls::ScrollBarTarget;
using quilex::controls::StyleOf;
using quilex::controls::editcore::Notify;
using quilex::controls::editcore::ReadOnly;

constexpr char kState[] = "#qx-rich";
constexpr int kMargin = 1;
constexpr LONG kTabTwips = 720;  // default tab stops every half inch

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

HFONT MakeFont(const CharFmt& f, int dpiY) {
  LOGFONT lf{};
  lf.lfHeight = -MulDiv((int)f.twips, dpiY, 1440);
  lf.lfWeight = (f.effects & CFE_BOLD) ? 700 : 400;
  lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
  lf.lfUnderline = (f.effects & CFE_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
  lf.lfCharSet = f.charset;
  quilex::CopyWholeChars(lf.lfFaceName, sizeof lf.lfFaceName, f.face);
  return CreateFontIndirect(&lf);
}

HFONT ScreenFont(RichState* st, uint16_t fi) {
  auto it = st->fonts.find(fi);
  if (it != st->fonts.end()) return it->second;
  HFONT f = MakeFont(st->doc.Format(fi), 96);
  st->fonts[fi] = f;
  return f;
}

void FreeFonts(RichState* st) {
  for (auto& [k, f] : st->fonts) DeleteObject(f);
  st->fonts.clear();
}

// ---- layout of one paragraph ----

struct Piece {
  size_t from, to;  // absolute
  uint16_t fmt;
};

// The pieces of [a, b): runs of one format, with each tab and line break on its own.
std::vector<Piece> Pieces(const Doc& doc, size_t a, size_t b) {
  std::vector<Piece> out;
  const std::string& t = doc.Text();
  for (size_t i = a; i < b;) {
    size_t j = i + 1;
    if (t[i] != '\t' && t[i] != '\v')
      while (j < b && doc.FmtAt(j) == doc.FmtAt(i) && t[j] != '\t' && t[j] != '\v') ++j;
    out.push_back({i, j, doc.FmtAt(i)});
    i = j;
  }
  return out;
}

void FontMetrics(const Measure& m, uint16_t fi, int* height, int* ascent) {
  HGDIOBJ old = SelectObject(m.dc, m.font(fi));
  TEXTMETRIC tm{};
  GetTextMetrics(m.dc, &tm);
  SelectObject(m.dc, old);
  *height = tm.tmHeight;
  *ascent = tm.tmAscent;
}

int TabWidth(const Measure& m) { return std::max(1, MulDiv(kTabTwips, m.dpiX, 1440)); }
// Where a tab at x (from its line's start) ends: at the next stop after x.
long TabEnd(const Measure& m, long x) { return (x / TabWidth(m) + 1) * TabWidth(m); }

// x (from the line's left) after each byte of [from, to) when the line
// starts at lineStart; xs[i - from] is the position after byte i.
std::vector<int> Xs(const Doc& doc, const Measure& m, size_t lineStart, size_t to) {
  std::vector<int> xs(to - lineStart, 0);
  int x = 0;
  const std::string& t = doc.Text();
  for (const Piece& p : Pieces(doc, lineStart, to)) {
    if (t[p.from] == '\t') {
      x = (int)TabEnd(m, x);
      xs[p.from - lineStart] = x;
      continue;
    }
    if (t[p.from] == '\v') {
      xs[p.from - lineStart] = x;
      continue;
    }
    HGDIOBJ old = SelectObject(m.dc, m.font(p.fmt));
    std::vector<int> dx(p.to - p.from, 0);
    SIZE sz{};
    GetTextExtentExPoint(m.dc, t.data() + p.from, (int)(p.to - p.from), -1, nullptr, dx.data(), &sz);
    SelectObject(m.dc, old);
    for (size_t i = 0; i < dx.size(); ++i) xs[p.from - lineStart + i] = x + dx[i];
    x += sz.cx;
  }
  return xs;
}

// Where line [a, b) shows each of its boundaries (entry i - a; x from the
// line's left), as DrawLine draws it: each run of one format where the
// runs before it end, its characters where that run's layout puts them
// (right-to-left words reordered, quilex::GetTextCaretEdges): `caret`
// where a caret at the boundary stands, `other` its other edge (where the
// direction or the run changes), `lead` and `trail` the edges of the
// character that starts there.
editcore::RunEdges EdgesOfLine(const Doc& doc, const Measure& m, size_t a, size_t b) {
  editcore::RunEdges e;
  for (auto* v : {&e.caret, &e.other, &e.lead, &e.trail}) v->assign(b - a + 1, 0);
  if (b <= a) return e;
  const std::vector<int> xs = Xs(doc, m, a, b);
  auto xAt = [&](size_t p) { return p <= a ? 0 : xs[p - 1 - a]; };
  const std::string& t = doc.Text();
  std::vector<int> c, o, l, r;
  int end = 0;  // where the run before ends
  for (const Piece& p : Pieces(doc, a, b)) {
    const int left = xAt(p.from);
    const size_t len = p.to - p.from;
    if (t[p.from] == '\t' || t[p.from] == '\v') {
      c.assign({0, xAt(p.to) - left});
      o = l = c;
      r.assign({xAt(p.to) - left, xAt(p.to) - left});
    } else {
      for (auto* v : {&c, &o, &l, &r}) v->assign(len + 1, 0);
      HGDIOBJ old = SelectObject(m.dc, m.font(p.fmt));
      quilex::GetTextCaretEdges(m.dc, t.data() + p.from, (int)len, c.data(), o.data(), l.data(), r.data());
      SelectObject(m.dc, old);
    }
    for (size_t i = 0; i <= len; ++i) {
      const size_t k = p.from + i - a;
      e.caret[k] = left + c[i];
      e.other[k] = left + o[i];
      e.lead[k] = left + l[i];
      e.trail[k] = left + r[i];
    }
    if (p.from > a) e.other[p.from - a] = end;
    end = left + c[len];
  }
  return e;
}

// The stretches (left, right; from the left of [a, b) laid out as a line,
// left to right) that bytes [sa, sb) of it cover: in each run of one format
// where that run's layout shows them.
void RangesOfLine(const Doc& doc, const Measure& m, size_t a, size_t b, size_t sa, size_t sb,
                  std::vector<std::pair<int, int>>& out) {
  out.clear();
  if (b <= a || sb <= sa) return;
  const std::vector<int> xs = Xs(doc, m, a, b);
  const std::string& t = doc.Text();
  for (const Piece& p : Pieces(doc, a, b)) {
    const size_t pa = std::max(sa, p.from), pb = std::min(sb, p.to);
    if (pa >= pb || t[p.from] == '\t' || t[p.from] == '\v') continue;
    const int left = p.from <= a ? 0 : xs[p.from - 1 - a];
    HGDIOBJ old = SelectObject(m.dc, m.font(p.fmt));
    for (const auto& [l, r] :
         quilex::GetTextRanges(m.dc, t.data() + p.from, (int)(p.to - p.from), (int)(pa - p.from), (int)(pb - p.from)))
      out.push_back({left + l, left + r});
    SelectObject(m.dc, old);
  }
}

// How the runs of lines that do not wrap are measured: as EdgesOfLine lays
// a line out (a run holds no line break; a tab is a run of its own unless
// the run is its whole line).
class RunMeasure : public editcore::LineRuns::Measure {
 public:
  RunMeasure(const Doc& doc, const rich::Measure& m) : doc_(doc), m_(m) {}
  int Width(size_t from, size_t to) override { return to > from ? Xs(doc_, m_, from, to).back() : 0; }
  void Edges(size_t from, size_t to, editcore::RunEdges& out) override { out = EdgesOfLine(doc_, m_, from, to); }
  void Ranges(size_t from, size_t to, size_t a, size_t b, std::vector<std::pair<int, int>>& out) override {
    RangesOfLine(doc_, m_, from, to, a, b, out);
  }
  bool TabEnd(long x, long& end) override {
    end = rich::TabEnd(m_, x);
    return true;
  }

 private:
  const Doc& doc_;
  const rich::Measure& m_;
};

// Brings the runs of the lines that do not wrap up to date with the text.
void SyncRuns(RichState* st) { st->runs.Update(st->doc.Text(), true, true, nullptr, false, "\r\v"); }

// A paragraph up to this long is measured a whole run of one format at a
// time, as it always was; a longer one a piece at a time (below).
constexpr size_t kWholeRuns = 1024;

// x (from the paragraph's start) after each byte of a paragraph from a
// given byte on, measured as it is asked for.  A long paragraph is measured
// a piece at a time, so that breaking a line costs what the line holds; a
// piece has the positions it has inside its whole run, but for a pixel of
// rounding now and then, except after its last character, whose width may
// depend on the character that follows: that one is measured again with
// the next piece.
class Positions {
 public:
  // From byte `from` of paragraph [.., pe), whose x is `x`.
  Positions(const Doc& doc, const Measure& m, size_t para, size_t from, int x)
      : doc_(doc),
        m_(m),
        pe_(doc.ParaEnd(para)),
        piece_(pe_ - doc.ParaStart(para) > kWholeRuns ? kPiece : pe_),
        from_(from),
        done_(from),
        x_(x),
        x0_(x) {}
  // x after byte i (i < pe).
  int After(size_t i) {
    while (i >= done_) Extend();
    return xs_[i - from_];
  }
  // x before byte pos (from `from` on).
  int Before(size_t pos) { return pos == from_ ? x0_ : After(pos - 1); }

 private:
  static constexpr size_t kPiece = 32;  // bytes of a long paragraph measured at once
  void Extend() {
    const std::string& t = doc_.Text();
    const size_t f = done_;
    if (t[f] == '\t' || t[f] == '\v') {
      if (t[f] == '\t') x_ = (int)TabEnd(m_, x_);
      xs_.push_back(x_);
      ++done_;
      return;
    }
    if (f >= runEnd_) {  // the run of one format from here, up to a tab or line break
      runEnd_ = f + 1;
      while (runEnd_ < pe_ && doc_.FmtAt(runEnd_) == doc_.FmtAt(f) && t[runEnd_] != '\t' && t[runEnd_] != '\v')
        ++runEnd_;
    }
    size_t e = runEnd_;
    if (e - f > piece_) e = doc_.Snap(f + piece_);
    dx_.assign(e - f, 0);
    SIZE sz{};
    HGDIOBJ old = SelectObject(m_.dc, m_.font(doc_.FmtAt(f)));
    GetTextExtentExPoint(m_.dc, t.data() + f, (int)(e - f), -1, nullptr, dx_.data(), &sz);
    SelectObject(m_.dc, old);
    // the whole rest of the run, or all but its last character
    const size_t upTo = e == runEnd_ ? e : doc_.Prev(e);
    for (size_t i = f; i < upTo; ++i) xs_.push_back(x_ + dx_[i - f]);
    x_ = e == runEnd_ ? x_ + sz.cx : xs_.back();
    done_ = upTo;
  }
  const Doc& doc_;
  const Measure& m_;
  size_t pe_, piece_, from_, done_, runEnd_ = 0;
  int x_, x0_;
  std::vector<int> xs_;
  std::vector<int> dx_;
};

// The height and ascent of line [start, end) of a paragraph that ends at pe
// (an empty line: of the format there).
void LineMetrics(const Doc& doc, const Measure& m, size_t pe, uint16_t emptyFmt, LineL& ln, size_t start, size_t end) {
  if (start == end) {
    const uint16_t f = pe < doc.Size() ? doc.FmtAt(pe) : (doc.Size() ? doc.FmtAt(doc.Size() - 1) : emptyFmt);
    FontMetrics(m, start < doc.Size() ? doc.FmtAt(start) : f, &ln.height, &ln.ascent);
    return;
  }
  for (size_t i = start; i < end; i = doc.FmtRunEnd(i, end)) {
    int h, as;
    FontMetrics(m, doc.FmtAt(i), &h, &as);
    ln.ascent = std::max(ln.ascent, as);
    ln.height = std::max(ln.height, h);
  }
}

// Bytes past the last one a line's breaking looked at that may still have
// changed what it saw (the width of a character depends on the next one).
constexpr size_t kReachMargin = 8;

// The line of paragraph `para` that starts at `start` (absolute), and where
// the next one starts (npos after the paragraph's last line).
LineL BreakLine(const Doc& doc, size_t para, const Measure& m, Positions& xs, size_t start, uint16_t emptyFmt,
                size_t* next) {
  const size_t ps = doc.ParaStart(para), pe = doc.ParaEnd(para);
  const std::string& t = doc.Text();
  const int x0 = xs.Before(start);
  // The longest stretch from start that fits, broken where a line may break
  // (quilex::IsLineBreakPos: after a blank, between ideographs, between Thai
  // words) when possible; blanks that overflow stay on the line.
  size_t end = start;
  bool forced = false, full = false;
  size_t seen = pe;  // the last byte looked at
  for (size_t i = start; i < pe;) {
    if (t[i] == '\v') {
      end = i;
      forced = true;
      seen = i;
      break;
    }
    const size_t n = quilex::NextCaretPos(t.data(), pe, i);
    const int x = xs.After(n - 1) - x0;
    if (x > m.width && i > start && t[i] != ' ') {
      size_t looked = 0;  // (where a line may break depends on the text a little after it)
      const size_t brk = quilex::LineBreakAtOrBefore(t.data(), pe, start, i, &looked);
      end = brk > start ? brk : i;
      full = true;
      seen = std::max(n, looked);
      break;
    }
    end = n;
    i = n;
  }
  LineL ln{start - ps, end - ps, 0, 0, x0, seen - ps + kReachMargin};
  LineMetrics(doc, m, pe, emptyFmt, ln, start, end);
  *next = forced ? end + 1 : full ? end : std::string::npos;
  return ln;
}

// The lines of paragraph `para` when lines do not wrap: its parts between
// line breaks, found without measuring anything.
std::vector<LineL> SplitPara(const Doc& doc, size_t para, const Measure& m, uint16_t emptyFmt) {
  const size_t ps = doc.ParaStart(para), pe = doc.ParaEnd(para);
  const std::string& t = doc.Text();
  std::vector<LineL> lines;
  for (size_t start = ps;;) {
    const void* brk = std::memchr(t.data() + start, '\v', pe - start);
    const size_t end = brk ? (size_t)(static_cast<const char*>(brk) - t.data()) : pe;
    LineL ln{start - ps, end - ps, 0, 0, 0, end - ps + 1};
    LineMetrics(doc, m, pe, emptyFmt, ln, start, end);
    lines.push_back(ln);
    if (end == pe) return lines;
    start = end + 1;
  }
}

std::vector<LineL> LayoutPara(const Doc& doc, size_t para, const Measure& m, uint16_t emptyFmt) {
  const size_t ps = doc.ParaStart(para);
  Positions xs(doc, m, para, ps, 0);
  std::vector<LineL> lines;
  for (size_t start = ps; start != std::string::npos;)
    lines.push_back(BreakLine(doc, para, m, xs, start, emptyFmt, &start));
  return lines;
}

// Lays out again an edited paragraph whose lines were laid out at this
// width: the lines before the first one the edit could change stay, lines
// are broken again from there, and once a line starts where one started
// before, behind the edit (and its tab stops fall alike), the old lines
// from there on stay, moved.
void RelayoutPara(const Doc& doc, size_t para, const Measure& m, uint16_t emptyFmt, ParaL& pl) {
  const size_t ps = doc.ParaStart(para);
  const std::vector<LineL> old = std::move(pl.lines);
  const long delta = (long)pl.editNewEnd - (long)pl.editOldEnd;
  size_t first = 0;
  while (first + 1 < old.size() && old[first].reach <= pl.editAt) ++first;
  std::vector<LineL> lines(old.begin(), old.begin() + (long)first);
  Positions xs(doc, m, para, ps + old[first].start, old[first].x0);
  const size_t tab = doc.Text().find('\t', ps + pl.editNewEnd);
  const bool tabsAfter = tab != std::string::npos && tab < doc.ParaEnd(para);
  for (size_t start = ps + old[first].start; start != std::string::npos;) {
    const size_t rel = start - ps;
    if (rel >= pl.editNewEnd + kReachMargin) {
      const size_t was = (size_t)((long)rel - delta);
      auto it = std::lower_bound(old.begin() + (long)first, old.end(), was,
                                 [](const LineL& l, size_t v) { return l.start < v; });
      if (it != old.end() && it->start == was) {
        const int dx = xs.Before(start) - it->x0;
        if (!tabsAfter || dx % TabWidth(m) == 0) {
          for (; it != old.end(); ++it) {
            LineL ln = *it;
            ln.start = (size_t)((long)ln.start + delta);
            ln.end = (size_t)((long)ln.end + delta);
            ln.reach = (size_t)((long)ln.reach + delta);
            ln.x0 += dx;
            lines.push_back(ln);
          }
          break;
        }
      }
    }
    lines.push_back(BreakLine(doc, para, m, xs, start, emptyFmt, &start));
  }
  pl.lines = std::move(lines);
  pl.edited = false;
}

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
    room = WrapWidth(h, st) - (e > a ? Xs(st->doc, m, a, e).back() : 0);
  }
  return al == PFA_CENTER ? room / 2 : room;
}

POINT PosToPoint(HWND h, RichState* st, size_t pos) {
  EnsureLayout(h, st);
  const size_t line = LineOfPos(h, st, pos);
  const RECT fr = TextRect(h);
  int y = fr.top;
  if (line >= st->topLine)
    for (size_t l = st->topLine; l < line; ++l) y += LineHeightAt(st, l);
  else
    for (size_t l = line; l < st->topLine; ++l) y -= LineHeightAt(st, l);
  const auto range = LineRange(st, line);
  const size_t a = range.first, b = range.second;
  return WithScreen(h, st, [&](const Measure& m) {
    int x;
    if (Unwrapped(st)) {
      SyncRuns(st);
      RunMeasure rm(st->doc, m);
      x = st->runs.X(line, std::clamp(pos, a, b), rm);
    } else {
      x = EdgesOfLine(st->doc, m, a, b).caret[std::clamp(pos, a, b) - a];
    }
    const long left = (long)fr.left + AlignOffset(h, st, m, line) + x;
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
    const editcore::RunEdges e = EdgesOfLine(st->doc, m, a, b);
    return a + (size_t)quilex::TextPosAtX(st->doc.Text().data() + a, (int)(b - a), e.caret.data(), e.other.data(),
                                          e.lead.data(), e.trail.data(), rx);
  });
}

// ---- notifications, caret, scrolling ----

void NotifySelChange(HWND h, RichState* st) {
  const CHARRANGE cr{(LONG)st->SelStart(), (LONG)st->SelEnd()};
  if (cr.cpMin == st->lastSel.cpMin && cr.cpMax == st->lastSel.cpMax) return;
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
    if (st->topLine >= total) st->topLine = total ? total - 1 : 0;
  }
  UpdateScrollBar(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
}

uint16_t FormatBefore(RichState* st, size_t pos) {
  if (st->doc.Size() == 0) return st->defFmt;
  if (pos == 0) return st->doc.FmtAt(0);
  return st->doc.FmtAt(st->doc.Prev(pos));
}

void SetSelection(HWND h, RichState* st, size_t anchor, size_t caret, bool scroll = true) {
  std::tie(st->anchor, st->caret) = editcore::SnapSelection(st->doc.Text(), anchor, caret);
  st->typingRun = false;
  st->insFmt = FormatBefore(st, st->SelStart());
  if (st->anchor != st->caret) st->insFmt = st->doc.FmtAt(st->SelStart());
  if (scroll) ScrollCaretIntoView(h, st);
  InvalidateRect(h, nullptr, TRUE);
  PlaceCaret(h, st);
  NotifySelChange(h, st);
}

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
  const size_t room = st->limit > st->doc.Size() - (b - a) ? st->limit - (st->doc.Size() - (b - a)) : 0;
  bool truncated = false;
  if (s.size() > room) {
    s.resize(quilex::CaretPosAtOrBefore(s.data(), s.size(), room));
    truncated = true;
  }
  if (s.empty() && a == b) {
    if (truncated && (st->eventMask & ENM_CHANGE)) Notify(h, EN_MAXTEXT);
    return !truncated;
  }
  if (undo && !(typing && st->typingRun)) SaveUndo(st);
  if (!undo) {
    st->canUndo = false;
    st->undoDoc.reset();
    st->undoLayout.clear();
  }
  const uint16_t f = a != b ? st->doc.FmtAt(a) : st->insFmt;
  const Doc::Change ch = st->doc.Replace(a, b, s, f);
  Changed(st, ch);
  // (a mark or joiner put in joins the character after it: the caret goes behind the whole)
  st->anchor = st->caret = quilex::CaretPosAtOrAfter(st->doc.Text().data(), st->doc.Size(), a + s.size());
  st->insFmt = f;
  st->typingRun = typing;
  EnsureLayout(h, st);
  ScrollCaretIntoView(h, st);
  TextChanged(h, st);
  NotifySelChange(h, st);
  if (truncated) Notify(h, EN_MAXTEXT);
  return true;
}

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
  st->firstInvalid = 0;
  st->prefixValid = 0;
  TextChanged(h, st);
  NotifySelChange(h, st);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v'; }

size_t PosInLine(HWND h, RichState* st, size_t line, int x) {
  const RECT fr = TextRect(h);
  // The y of the wanted line in client coordinates.
  int y = fr.top;
  if (line >= st->topLine)
    for (size_t l = st->topLine; l < line; ++l) y += LineHeightAt(st, l);
  else
    for (size_t l = line; l < st->topLine; ++l) y -= LineHeightAt(st, l);
  const size_t p = PosFromPoint(h, st, x, y);
  const auto r7_ = LineRange(st, line);
  const auto a = r7_.first;
  const auto b = r7_.second;
  return std::clamp(p, a, b);
}

void KeyDown(HWND h, RichState* st, UINT vk) {
  const bool shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
  const std::string& t = st->doc.Text();
  size_t to = st->caret;
  switch (vk) {
    case VK_LEFT:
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
  SetSelection(h, st, shift ? st->anchor : to, to);
}

void Char(HWND h, RichState* st, unsigned char c) {
  if (c < 0x20 || c == 0x7F) {
    st->pending.clear();
    switch (c) {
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
        if (!ReplaceSelection(h, st, "\r", true, false)) MessageBeep(0);
        return;
      case 8:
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

// ---- drawing ----

COLORREF TextColorOf(const CharFmt& f) { return (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color; }

// Draws [a, b) of a line (its tabs counting from a) with its top at y and
// its left at x; answers where it ends.
int DrawStretch(const Doc& doc, const Measure& m, size_t a, size_t b, int x, int y, int ascent, size_t selA,
                size_t selB, int lineHeight) {
  if (b <= a) return 0;
  const std::string& t = doc.Text();
  const std::vector<int> xs = Xs(doc, m, a, b);
  auto xAt = [&](size_t p) { return p <= a ? 0 : xs[p - 1 - a]; };
  SetBkMode(m.dc, TRANSPARENT);
  for (const Piece& p : Pieces(doc, a, b)) {
    if (t[p.from] == '\t' || t[p.from] == '\v') continue;
    const CharFmt& f = doc.Format(p.fmt);
    HGDIOBJ old = SelectObject(m.dc, m.font(p.fmt));
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc, &tm);
    const int py = y + ascent - tm.tmAscent - MulDiv((int)f.offset, m.dpiX, 1440);
    const int px = x + xAt(p.from);
    const size_t sa = std::max(selA, p.from), sb = std::min(selB, p.to);
    SetTextColor(m.dc, TextColorOf(f));
    TextOut(m.dc, px, py, t.data() + p.from, (int)(p.to - p.from));
    // the selected characters where the run's layout shows them (in pieces
    // where the direction changes inside it)
    if (sa < sb)
      for (const auto& [left, right] : quilex::GetTextRanges(m.dc, t.data() + p.from, (int)(p.to - p.from),
                                                             (int)(sa - p.from), (int)(sb - p.from))) {
        RECT sel{px + left, y, px + right, y + lineHeight};
        FillRect(m.dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SaveDC(m.dc);
        IntersectClipRect(m.dc, sel.left, sel.top, sel.right, sel.bottom);
        SetTextColor(m.dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(m.dc, px, py, t.data() + p.from, (int)(p.to - p.from));
        RestoreDC(m.dc, -1);
      }
    SelectObject(m.dc, old);
  }
  return xAt(b);
}

// Whether the break after line [a, b) is selected: it shows as a small
// block after the line, at x.
bool BreakSelected(const Doc& doc, size_t b, size_t selA, size_t selB) {
  return selA <= b && selB > b && b < doc.Size();
}
void DrawSelectedBreak(const Measure& m, int x, int y, int lineHeight) {
  RECT sel{x, y, x + 4, y + lineHeight};
  FillRect(m.dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
}

// Draws the line [a, b) with its top at y and its left at x.
void DrawLine(const Doc& doc, const Measure& m, size_t a, size_t b, int x, int y, int ascent, size_t selA, size_t selB,
              int lineHeight) {
  const int end = DrawStretch(doc, m, a, b, x, y, ascent, selA, selB, lineHeight);
  if (BreakSelected(doc, b, selA, selB)) DrawSelectedBreak(m, x + end, y, lineHeight);
}

void Paint(HWND h, RichState* st, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  EnsureLayout(h, st);
  HBRUSH bg = st->sysBk ? nullptr : CreateSolidBrush(st->bk);
  FillRect(dc, &rc, bg ? bg : GetSysColorBrush(IsWindowEnabled(h) ? COLOR_WINDOW : COLOR_3DFACE));
  if (bg) DeleteObject(bg);
  const RECT fr = TextRect(h);
  IntersectClipRect(dc, fr.left, fr.top, fr.right, rc.bottom);
  Measure m{dc, std::max(1, (int)(fr.right - fr.left)), 96, [st](uint16_t fi) { return ScreenFont(st, fi); }};
  const bool showSel = st->anchor != st->caret && !st->hideSel && (GetFocus() == h || (StyleOf(h) & ES_NOHIDESEL));
  const size_t selA = showSel ? st->SelStart() : 0, selB = showSel ? st->SelEnd() : 0;
  const size_t total = TotalLines(h, st);
  std::vector<editcore::LineRuns::Run> shown;
  if (Unwrapped(st)) SyncRuns(st);
  int y = fr.top;
  for (size_t l = st->topLine; l < total && y < rc.bottom; ++l) {
    const auto r9_ = LineAt(st, l);
    const auto p = r9_.first;
    const auto i = r9_.second;
    const LineL& ln = st->layout[p].lines[i];
    const size_t ps = st->doc.ParaStart(p), a = ps + ln.start, b = ps + ln.end;
    const int x = fr.left + AlignOffset(h, st, m, l);
    if (Unwrapped(st)) {
      // the runs the window shows (with room for glyphs that reach out of
      // their runs), each where the whole line puts it
      RunMeasure rm(st->doc, m);
      const int from = fr.left - x - 2 * ln.height, to = fr.right - x + 2 * ln.height;
      st->runs.Visible(l, from, to, rm, shown);
      for (const editcore::LineRuns::Run& r : shown)
        if (!r.tab) DrawStretch(st->doc, m, r.from, r.to, x + r.x, y, ln.ascent, selA, selB, ln.height);
      if (BreakSelected(st->doc, b, selA, selB))
        if (const int end = st->runs.Width(l, rm, to); end <= to) DrawSelectedBreak(m, x + end, y, ln.height);
    } else {
      DrawLine(st->doc, m, a, b, x, y, ln.ascent, selA, selB, ln.height);
    }
    y += std::max(1, ln.height);
  }
}

// EM_FORMATRANGE: lays [cpMin, cpMax) out into rc of the DC and draws it
// when asked; answers the first character that did not fit.
LRESULT FormatRange(RichState* st, BOOL render, FORMATRANGE* fr) {
  if (!fr) return 0;
  HDC dc = fr->hdc ? fr->hdc : fr->hdcTarget;
  if (!dc) return 0;
  const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  const RECT r{MulDiv(fr->rc.left, dpiX, 1440), MulDiv(fr->rc.top, dpiY, 1440), MulDiv(fr->rc.right, dpiX, 1440),
               MulDiv(fr->rc.bottom, dpiY, 1440)};
  const Doc& doc = st->doc;
  const size_t end = fr->chrg.cpMax < 0 ? doc.Size() : std::min<size_t>((size_t)fr->chrg.cpMax, doc.Size());
  size_t pos = doc.Snap((size_t)std::max<LONG>(0, fr->chrg.cpMin));
  std::map<uint16_t, HFONT> fonts;
  Measure m{dc, std::max(1, (int)(r.right - r.left)), dpiX, [&](uint16_t fi) {
              auto it = fonts.find(fi);
              if (it != fonts.end()) return it->second;
              return fonts[fi] = MakeFont(doc.Format(fi), dpiY);
            }};
  int y = r.top;
  bool any = false;
  if (render) SaveDC(dc);
  while (pos < end) {
    const size_t p = doc.ParaOf(pos);
    const size_t ps = doc.ParaStart(p);
    // the paragraph's lines as far as the page takes them
    Positions xs(doc, m, p, ps, 0);
    bool full = false;
    const size_t before = pos;
    for (size_t start = ps; start != std::string::npos;) {
      const LineL ln = BreakLine(doc, p, m, xs, start, st->defFmt, &start);
      const size_t a = ps + ln.start, b = ps + ln.end;
      if (b < pos || (b == pos && a < pos)) continue;  // lines before the start
      // A line that does not fit goes to the next page (unless the page is empty).
      if (any && y + ln.height > r.bottom) {
        full = true;
        break;
      }
      if (render) {
        const WORD al = doc.ParaAlign(p);
        int x = r.left;
        if (al == PFA_CENTER || al == PFA_RIGHT) {
          size_t e = std::min(b, end);
          while (e > a && doc.Text()[e - 1] == ' ') --e;
          const int w = e > a ? Xs(doc, m, a, e).back() : 0;
          x += al == PFA_CENTER ? (m.width - w) / 2 : m.width - w;
        }
        DrawLine(doc, m, std::max(a, pos), std::min(b, end), x, y, ln.ascent, 0, 0, ln.height);
      }
      y += ln.height;
      any = true;
      // Past the line (and its break, when the paragraph or line ends here).
      pos = b + ((b < doc.Size() && (doc.Text()[b] == '\r' || doc.Text()[b] == '\v')) ? 1 : 0);
      if (pos >= end) break;
    }
    if (full) break;
    if (pos == before) pos = doc.ParaEnd(p) + 1;  // at the very end of a paragraph: on to the next
  }
  if (render) RestoreDC(dc, -1);
  for (auto& [k, f] : fonts) DeleteObject(f);
  fr->rc.bottom = MulDiv(y, 1440, dpiY);
  return (LRESULT)std::min(pos, end);
}

}  // namespace quilex::controls::rich

namespace quilex::controls {

using namespace rich;

// ---- the window procedure: one handler a message ----

LRESULT OnNcCreate(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  CharFmt def;
  def.face = "Arial";
  def.twips = 200;
  st->defFmt = st->insFmt = st->doc.Intern(def);
  const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  if (cs && cs->lpszName && *cs->lpszName) SetAllText(h, st, cs->lpszName);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnNcDestroy(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  FreeFonts(st);
  return DefWindowProc(h, msg, wParam, lParam);
}

LRESULT OnGetDlgCode(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((StyleOf(h) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
}

LRESULT OnSetFont(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The font becomes the default character format.
  st->setFont = (HFONT)wParam;
  LOGFONT lf{};
  if (wParam && GetObject((HGDIOBJ)wParam, sizeof lf, &lf)) {
    CharFmt f = st->doc.Format(st->defFmt);
    if (lf.lfFaceName[0]) f.face = lf.lfFaceName;
    if (lf.lfHeight) f.twips = MulDiv(std::abs((int)lf.lfHeight), 1440, 96);
    f.effects = (f.effects & CFE_AUTOCOLOR) | (lf.lfWeight >= 600 ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
    st->defFmt = st->doc.Intern(f);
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
  st->modified = false;
  NotifySelChange(h, st);
  return TRUE;
}

LRESULT OnGetText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  char* out = reinterpret_cast<char*>(lParam);
  const size_t n = (size_t)wParam;
  if (!out || n == 0) return 0;
  return (LRESULT)quilex::CopyWholeChars(out, n, WithCrLf(st->doc.Text()));
}

LRESULT OnGetTextLength(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  return (LRESULT)(st->doc.Size() + (st->doc.ParaCount() - 1));
}

LRESULT OnSize(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  st->firstInvalid = 0;
  Redraw(h, st);
  return 0;
}

LRESULT OnSetFocus(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureLayout(h, st);
  const size_t line = LineOfPos(h, st, st->caret);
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
  size_t a = p, b = p;
  while (a > 0 && !IsSpace(t[a - 1])) --a;
  while (b < t.size() && !IsSpace(t[b])) ++b;
  SetSelection(h, st, a, b);
  return 0;
}

LRESULT OnCut(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!ReadOnly(h) && st->anchor != st->caret) {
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
  return !ReadOnly(h) && quilex::controls::ClipboardGetText(&s);
}

LRESULT OnEmEmptyUndoBuffer(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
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
  ScrollCaretIntoView(h, st);
  PlaceCaret(h, st);
  return 0;
}

LRESULT OnEmReplaceSel(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  ReplaceSelection(h, st, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, false);
  return 0;
}

LRESULT OnEmGetSelText(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const std::string s = SelectedText(st);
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
  const size_t a = st->doc.Snap((size_t)std::clamp<LONG>(tr->chrg.cpMin, 0, (LONG)n));
  const size_t b = tr->chrg.cpMax < 0 ? n : st->doc.Snap(std::min<size_t>((size_t)tr->chrg.cpMax, n));
  const std::string s = b > a ? st->doc.Text().substr(a, b - a) : std::string();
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
  ft->chrgText = {-1, -1};
  return Find(st, (DWORD)wParam, ft->chrg, ft->lpstrText, &ft->chrgText);
}

LRESULT OnEmSetCharFormat(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
  if (!cf) return 0;
  if (wParam & SCF_ALL) {
    st->doc.ApplyFormat(0, st->doc.Size(), *cf);
    st->insFmt = st->doc.Intern(quilex::richedit::Merge(st->doc.Format(st->insFmt), *cf));
  } else if (wParam & SCF_SELECTION) {
    size_t a = st->SelStart(), b = st->SelEnd();
    if ((wParam & SCF_WORD) && a == b) {
      const std::string& t = st->doc.Text();
      while (a > 0 && !IsSpace(t[a - 1])) --a;
      while (b < t.size() && !IsSpace(t[b])) ++b;
    }
    if (a == b) {
      st->insFmt = st->doc.Intern(quilex::richedit::Merge(st->doc.Format(st->insFmt), *cf));
      return 1;
    }
    st->doc.ApplyFormat(a, b, *cf);
  } else {
    st->defFmt = st->doc.Intern(quilex::richedit::Merge(st->doc.Format(st->defFmt), *cf));
    if (st->doc.Size() == 0) st->insFmt = st->defFmt;
    Redraw(h, st);
    return 1;
  }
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
    const WORD al = pf->wAlignment >= PFA_LEFT && pf->wAlignment <= PFA_JUSTIFY ? pf->wAlignment : PFA_LEFT;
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
    const PARAFORMAT base = *pf;
    *pf2 = PARAFORMAT2{};
    static_cast<PARAFORMAT&>(*pf2) = base;
  }
  pf->dwMask = PFM_ALIGNMENT;
  pf->wAlignment = st->doc.ParaAlign(p0);
  for (size_t p = p0; p <= p1; ++p)
    if (st->doc.ParaAlign(p) != pf->wAlignment) pf->dwMask = 0;
  return (LRESULT)pf->dwMask;
}

LRESULT OnEmSetBkgndColor(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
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
  const size_t n = msg == EM_LIMITTEXT ? (size_t)wParam : (size_t)lParam;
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
  const size_t line = (int)wParam < 0 ? LineOfPos(h, st, st->caret) : (size_t)wParam;
  return line < total ? (LRESULT)LineRange(st, line).first : -1;
}

// EM_LINEFROMCHAR, EM_EXLINEFROMCHAR
LRESULT OnEmLineFromChar(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LONG p = msg == EM_LINEFROMCHAR ? (LONG)(int)wParam : (LONG)lParam;
  return (LRESULT)LineOfPos(h, st, p < 0 ? st->caret : std::min<size_t>((size_t)p, st->doc.Size()));
}

LRESULT OnEmLineLength(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const size_t line = LineOfPos(h, st, (int)wParam < 0 ? st->caret : std::min<size_t>((size_t)wParam, st->doc.Size()));
  const auto r10_ = LineRange(st, line);
  const auto a = r10_.first;
  const auto b = r10_.second;
  return (LRESULT)(b - a);
}

LRESULT OnEmLineScroll(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureLayout(h, st);
  ScrollTo(h, st, (long)st->topLine + (long)(int)lParam);
  return TRUE;
}

LRESULT OnEmPosFromChar(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p = PosToPoint(h, st, std::min<size_t>((size_t)wParam, st->doc.Size()));
  return MAKELONG(p.x, p.y);
}

LRESULT OnEmCharFromPos(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT* pt = reinterpret_cast<const POINT*>(lParam);
  return pt ? (LRESULT)PosFromPoint(h, st, (int)pt->x, (int)pt->y) : 0;
}

LRESULT OnVScroll(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  const long page = VisibleLines(h, st), top = (long)st->topLine;
  const auto to = ScrollBarTarget(h, SB_VERT, wParam, (int)std::min<long>(top, INT_MAX), 1, page, INT_MAX);
  if (!to) return 0;
  ScrollTo(h, st, *to);
  return 0;
}

LRESULT OnMouseWheel(HWND h, RichState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureLayout(h, st);
  ScrollTo(h, st, (long)st->topLine - 3L * (short)HIWORD(wParam) / 120);
  return 0;
}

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
