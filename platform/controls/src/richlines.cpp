// A paragraph's lines: the fonts of the character formats, where the bytes
// of a stretch of text stand (each run of one format where its own layout
// puts them, tabs at stops every half inch), and the lines a paragraph
// breaks into at a width.
//
// For every caller: a line ends at the last place a line may break
// (quilex::LineBreakAtOrBefore) before the first character that does not
// fit, and blanks that overflow stay on it; a word wider than the width is
// cut at a caret position; a line break ("\v") ends a line.  A long
// paragraph is measured a piece at a time, and an edited one is broken again
// from the first line the edit can change only.  Relies on the text layer
// (GetTextExtentExPoint, GetTextCaretEdges, GetTextRanges) for the runs.
#include <platform/linebreaks.h>
#include <platform/mbstring.h>
#include <platform/richedit.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "richlines.h"

namespace quilex::controls::rich {

constexpr LONG kTabTwips = 720;  // default tab stops every half inch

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

// Brings the runs of the lines that do not wrap up to date with the text.
void SyncRuns(RichState* st) { st->runs.Update(st->doc.Text(), true, true, nullptr, false, "\r\v"); }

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
  size_t shown = std::string::npos;  // where the overflow starts
  size_t seen = pe;                  // the last byte looked at
  for (size_t i = start; i < pe;) {
    if (t[i] == '\v') {
      end = i;
      forced = true;
      seen = i;
      break;
    }
    const size_t n = quilex::NextCaretPos(t.data(), pe, i);
    // (a place that parts a long character lies a kilobyte or more after
    // the caret position before it)
    const bool part = n - i >= 1024 && quilex::IsLongCharacterPart(t.data(), pe, n);
    const bool beyond = part && n - start > kShownMost;
    const int x = beyond ? 0 : xs.After(n - 1) - x0;
    if (part && (beyond || x > m.width)) {
      // A long character that does not fit: the line breaks before it
      // where it may, else ends with it, showing it as far as what fits
      // (at least its first piece).
      size_t looked = 0;
      const size_t brk = i > start ? quilex::LineBreakAtOrBefore(t.data(), pe, start, i, &looked) : start;
      if (brk > start) {
        end = brk;
      } else {
        end = std::min(pe, quilex::LongCharacterEnd(t.data(), pe, n));
        shown = i > start ? i : n;
        forced = end < pe && t[end] == '\v';
        xs.SkipTo(end, shown);
      }
      full = !forced && end < pe;
      seen = std::max({n, looked, std::min(pe, end + 64)});
      break;
    }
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
  if (shown != std::string::npos) ln.shown = shown - ps;
  LineMetrics(doc, m, pe, emptyFmt, ln, start, std::min(end, shown));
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
            if (ln.shown != SIZE_MAX) ln.shown = (size_t)((long)ln.shown + delta);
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

}  // namespace quilex::controls::rich
