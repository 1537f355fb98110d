// x positions along an edit's unwrapped lines (see edit_core_runs.h).
#include "edit_core_runs.h"

#include <fribidi.h>
#include <glib.h>
#include <platform/gdisurface.h>

#include <algorithm>
#include <cstring>

namespace quilex::controls::editcore {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether a position of the text lies between two characters.
bool IsBoundary(const std::string& t, size_t q) {
  if (q == 0 || q >= t.size()) return true;
  return !IsContinuation((unsigned char)t[q]) && !(t[q] == '\n' && t[q - 1] == '\r');
}

// The boundary of code points at or before q, and the one after q (a walk
// looking for a joint; runs end only at caret positions, FreeJoint).
size_t Back(const std::string& t, size_t q) {
  while (q > 0 && !IsBoundary(t, q)) --q;
  return q;
}
size_t Forth(const std::string& t, size_t q) {
  if (q >= t.size()) return t.size();
  if (t[q] == '\r' && q + 1 < t.size() && t[q + 1] == '\n') return q + 2;
  for (++q; q < t.size() && IsContinuation((unsigned char)t[q]);) ++q;
  return q;
}
// The caret position at or before q.
size_t CaretBack(const std::string& t, size_t q) { return quilex::CaretPosAtOrBefore(t.data(), t.size(), q); }

// The character at q, or -1 when the bytes there are no valid character.
gunichar CharAt(const std::string& t, size_t q) {
  const gunichar c = g_utf8_get_char_validated(t.data() + q, (gssize)std::min<size_t>(4, t.size() - q));
  return c >= 0x110000 ? (gunichar)-1 : c;
}
bool Binds(gunichar c) {
  return c == 0x200C || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// Whether runs may meet at boundary q: a caret position (no character as
// the user sees it parted) where the characters on either side are shaped
// alike apart (no mark, joiner or modifier after it, no joiner before).
bool FreeJoint(const std::string& t, size_t q) {
  if (!IsBoundary(t, q)) return false;
  const gunichar next = CharAt(t, q);
  if (next == (gunichar)-1 || g_unichar_ismark(next) || Binds(next)) return false;
  size_t p = q - 1;
  while (p > 0 && IsContinuation((unsigned char)t[p])) --p;
  const gunichar before = CharAt(t, p);
  return before != 0x200D && quilex::IsCaretPos(t.data(), t.size(), q);
}

// Which way a character is written: -1 right to left (a letter of such a
// script, an Arabic-Indic digit, a directional control), 1 left to right, 0
// neither (blanks, punctuation, other digits, marks).
int Direction(gunichar c) {
  const FriBidiCharType type = fribidi_get_bidi_type(c);
  if (FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type)) return -1;
  if (FRIBIDI_IS_STRONG(type)) return FRIBIDI_IS_RTL(type) ? -1 : 1;
  if (FRIBIDI_IS_NUMBER(type) && FRIBIDI_IS_ARABIC(type)) return -1;
  return 0;
}

// The first byte where a and b differ, looking at whole blocks first.
size_t CommonPrefix(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  constexpr size_t kBlock = 4096;
  size_t p = 0;
  while (p + kBlock <= n && std::memcmp(a.data() + p, b.data() + p, kBlock) == 0) p += kBlock;
  while (p < n && a[p] == b[p]) ++p;
  return p;
}
// How many bytes at the ends of a and b agree, at most `limit`.
size_t CommonSuffix(const std::string& a, const std::string& b, size_t limit) {
  constexpr size_t kBlock = 4096;
  size_t s = 0;
  while (s + kBlock <= limit &&
         std::memcmp(a.data() + a.size() - s - kBlock, b.data() + b.size() - s - kBlock, kBlock) == 0)
    s += kBlock;
  while (s < limit && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  return s;
}

int Clamp(long x) { return (int)std::clamp<long>(x, INT_MIN, INT_MAX); }

}  // namespace

size_t NearestBoundary(const std::string& text, size_t from, size_t to, const RunEdges& edges, int target, int* dist) {
  const bool glyphs = edges.lead.size() == to - from + 1 && edges.trail.size() == to - from + 1;
  long d = 0;
  const int at =
      quilex::TextPosAtX(text.data() + from, (int)(to - from), edges.caret.data(), edges.other.data(),
                         glyphs ? edges.lead.data() : nullptr, glyphs ? edges.trail.data() : nullptr, target, &d);
  if (dist) *dist = Clamp(d);
  return from + (size_t)at;
}

// ---- the lines and their runs ----

void LineRuns::SplitLines() {
  lines_.clear();
  if (!multi_) {
    lines_.push_back({0, text_.size()});
    return;
  }
  // the next of each character that ends a line, found again once passed
  auto find = [&](char c, size_t from) {
    const void* at = std::memchr(text_.data() + from, c, text_.size() - from);
    return at ? (size_t)(static_cast<const char*>(at) - text_.data()) : std::string::npos;
  };
  std::vector<size_t> next;
  for (char c : breaks_) next.push_back(find(c, 0));
  size_t start = 0;
  for (;;) {
    size_t i = std::string::npos;
    for (size_t k = 0; k < next.size(); ++k) {
      if (next[k] < start) next[k] = find(breaks_[k], start);
      i = std::min(i, next[k]);
    }
    if (i == std::string::npos) break;
    lines_.push_back({start, text_[i] == '\n' && i > start && text_[i - 1] == '\r' ? i - 1 : i});
    start = i + 1;
  }
  lines_.push_back({start, text_.size()});
}

void LineRuns::IndexLines() {
  first_.assign(lines_.size() + 1, pieces_.size());
  size_t k = 0;
  for (size_t l = 0; l < lines_.size(); ++l) {
    while (k < pieces_.size() && pieces_[k].start < lines_[l].start) ++k;
    first_[l] = k;
  }
}

size_t LineRuns::LineAt(size_t pos) const {
  auto it =
      std::upper_bound(lines_.begin(), lines_.end(), pos, [](size_t p, const TextLine& l) { return p < l.start; });
  return it == lines_.begin() ? 0 : (size_t)(it - lines_.begin()) - 1;
}

size_t LineRuns::LineOfPiece(size_t k) const {
  // the last line whose first run is at or before k (lines without runs share their index)
  auto it = std::upper_bound(first_.begin(), first_.end() - 1, k);
  return (size_t)(it - first_.begin()) - 1;
}

int LineRuns::DirectionBefore(size_t line, size_t q) const {
  const TextLine& ln = lines_[line];
  for (size_t p = q; p > ln.start && q - p < kPiece;) {
    size_t b = p - 1;
    while (b > ln.start && IsContinuation((unsigned char)text_[b])) --b;
    const gunichar c = CharAt(text_, b);
    if (const int d = c == (gunichar)-1 ? 0 : Direction(c)) return d;
    p = b;
  }
  return 0;
}

int LineRuns::DirectionAfter(size_t line, size_t q) const {
  const TextLine& ln = lines_[line];
  for (size_t p = q; p < ln.end && p - q < kPiece; p = Forth(text_, p)) {
    const gunichar c = CharAt(text_, p);
    if (const int d = c == (gunichar)-1 ? 0 : Direction(c)) return d;
  }
  return 0;
}

bool LineRuns::RightToLeftAt(size_t line, size_t q) const {
  return DirectionBefore(line, q) < 0 || DirectionAfter(line, q) < 0;
}

size_t LineRuns::Joint(size_t line, size_t from, size_t limit) const {
  // after the last blank in the last three quarters of the stretch
  for (size_t q = limit; q > from + kPiece / 4; --q)
    if (text_[q - 1] == ' ' && FreeJoint(text_, q) && !RightToLeftAt(line, q)) return q;
  // else between two characters shaped alike apart
  bool reversed = false;
  for (size_t q = Back(text_, limit); q > from; q = Back(text_, q - 1)) {
    if (!FreeJoint(text_, q)) continue;
    if (!RightToLeftAt(line, q)) return q;
    reversed = true;
  }
  // right-to-left text all along: the run goes on to the first joint
  // outside it (a tab is one), else to the line's end; a stretch longer
  // than kReversed is parted where two characters meet
  if (reversed) {
    const size_t end = std::min(lines_[line].end, from + kReversed);
    size_t last = 0;
    for (size_t q = limit; q < end; q = Forth(text_, q)) {
      if (tabs_ && text_[q] == '\t') return q;
      if (!FreeJoint(text_, q)) continue;
      if (!RightToLeftAt(line, q)) return q;
      last = q;
    }
    if (end == lines_[line].end) return end;
    return last > from ? last : CaretBack(text_, end);
  }
  // else between any two (a character longer than the stretch stays whole)
  const size_t q = CaretBack(text_, limit);
  return q > from ? q : NextBoundary(text_, from);
}

void LineRuns::Cut(size_t line, size_t from, size_t to, std::vector<Piece>& out) const {
  const TextLine& ln = lines_[line];
  if (ln.end - ln.start <= kWhole || whole_) {
    if (from < to) out.push_back({from, to, -1, false});
    return;
  }
  for (size_t s = from; s < to;) {
    if (tabs_ && text_[s] == '\t') {
      out.push_back({s, s + 1, -1, true});
      ++s;
      continue;
    }
    // a run that goes on with right-to-left text the run before it holds
    // (parted only for its length) shows left of it
    const bool reversed =
        s > ln.start && !(tabs_ && text_[s - 1] == '\t') && DirectionBefore(line, s) < 0 && DirectionAfter(line, s) < 0;
    const size_t limit = std::min(to, s + kPiece);
    size_t e = limit;
    if (tabs_) {
      const void* tab = std::memchr(text_.data() + s, '\t', limit - s);
      if (tab) e = (size_t)(static_cast<const char*>(tab) - text_.data());
    }
    if (e == limit && limit < to) e = std::min(to, Joint(line, s, limit));
    out.push_back({s, e, -1, false, reversed});
    s = e;
  }
}

void LineRuns::Rebuild() {
  SplitLines();
  pieces_.clear();
  for (size_t l = 0; l < lines_.size(); ++l) Cut(l, lines_[l].start, lines_[l].end, pieces_);
  x_.assign(pieces_.size(), kUnknown);
  IndexLines();
}

bool LineRuns::Update(const std::string& text, bool multi, bool tabs, const void* font, bool wholeLines,
                      const char* breaks) {
  const bool same =
      valid_ && multi == multi_ && tabs == tabs_ && font == font_ && wholeLines == whole_ && breaks_ == breaks;
  if (same && text.size() == text_.size() && std::memcmp(text.data(), text_.data(), text.size()) == 0) return false;
  if (!same) {
    valid_ = true;
    multi_ = multi;
    tabs_ = tabs;
    whole_ = wholeLines;
    breaks_ = breaks;
    font_ = font;
    tab_ = -1;
    text_ = text;
    Rebuild();
    return true;
  }
  // The changed bytes: old [p, oldEnd) became new [p, oldEnd + delta).
  // (between characters of both texts: a "\r" that ended a line in one may
  // be part of a line in the other)
  size_t p = CommonPrefix(text, text_);
  while (p > 0 && !(IsBoundary(text, p) && IsBoundary(text_, p))) --p;
  size_t suffix = CommonSuffix(text, text_, std::min(text.size(), text_.size()) - p);
  while (suffix > 0 && !(IsBoundary(text, text.size() - suffix) && IsBoundary(text_, text_.size() - suffix))) --suffix;
  const size_t oldEnd = text_.size() - suffix;
  const long delta = (long)text.size() - (long)text_.size();
  // The old runs the change touches (a run that ends or starts at it too,
  // so that typing at a run's end grows that run): old [rs, reOld).
  const size_t i0 =
      (size_t)(std::lower_bound(pieces_.begin(), pieces_.end(), p, [](const Piece& a, size_t v) { return a.end < v; }) -
               pieces_.begin());
  size_t rs = p, reOld = oldEnd;
  if (i0 < pieces_.size() && pieces_[i0].start < rs) rs = pieces_[i0].start;
  auto after =
      std::upper_bound(pieces_.begin(), pieces_.end(), oldEnd, [](size_t v, const Piece& a) { return v < a.start; });
  if (after != pieces_.begin() && (size_t)(after - pieces_.begin()) > i0) reOld = std::max(reOld, (after - 1)->end);
  text_ = text;
  SplitLines();
  size_t re = (size_t)((long)reOld + delta);
  // A joint the change put next to right-to-left text goes: the runs on
  // its other side are cut again with it.
  const size_t changeEnd = (size_t)((long)oldEnd + delta);
  for (size_t line = LineAt(rs); rs > lines_[line].start && p - rs < kReversed && RightToLeftAt(line, rs);) {
    auto it =
        std::lower_bound(pieces_.begin(), pieces_.end(), rs, [](const Piece& a, size_t v) { return a.start < v; });
    if (it == pieces_.begin() || (it - 1)->start < lines_[line].start) break;
    rs = (it - 1)->start;
  }
  for (size_t line = LineAt(re); re < lines_[line].end && re - changeEnd < kReversed && RightToLeftAt(line, re);) {
    auto it =
        std::lower_bound(pieces_.begin(), pieces_.end(), reOld, [](const Piece& a, size_t v) { return a.start < v; });
    if (it == pieces_.end() || it->start != reOld) break;
    reOld = it->end;
    re = (size_t)((long)reOld + delta);
  }
  // A short line is one run: a change in it cuts it whole.
  const size_t lineA = LineAt(rs), lineB = LineAt(re);
  if (lines_[lineA].end - lines_[lineA].start <= kWhole || whole_) rs = lines_[lineA].start;
  if (lines_[lineB].end - lines_[lineB].start <= kWhole || whole_) re = std::max(re, lines_[lineB].end);
  reOld = (size_t)((long)re - delta);
  // Old runs inside old [rs, reOld) go; those after it move by delta.
  size_t k0 = (size_t)(std::lower_bound(pieces_.begin(), pieces_.end(), rs,
                                        [](const Piece& a, size_t v) { return a.end <= v; }) -
                       pieces_.begin());
  size_t k1 = (size_t)(std::lower_bound(pieces_.begin(), pieces_.end(), reOld,
                                        [](const Piece& a, size_t v) { return a.start < v; }) -
                       pieces_.begin());
  k1 = std::max(k1, k0);
  std::vector<Piece> fresh;
  for (size_t l = LineAt(rs); l < lines_.size() && lines_[l].start <= re; ++l) {
    const size_t a = std::max(rs, lines_[l].start), b = std::min(re, lines_[l].end);
    if (a < b) Cut(l, a, b, fresh);
  }
  std::vector<Piece> pieces;
  pieces.reserve(k0 + fresh.size() + (pieces_.size() - k1));
  pieces.insert(pieces.end(), pieces_.begin(), pieces_.begin() + (long)k0);
  pieces.insert(pieces.end(), fresh.begin(), fresh.end());
  // x counts from the line's start: the runs before the change keep theirs,
  // and of the runs after it those of later lines
  std::vector<long> xs(pieces.size(), kUnknown);
  std::copy(x_.begin(), x_.begin() + (long)k0, xs.begin());
  const size_t lineEnd = lines_[LineAt(re)].end;
  for (size_t k = k1; k < pieces_.size(); ++k) {
    Piece moved = pieces_[k];
    moved.start = (size_t)((long)moved.start + delta);
    moved.end = (size_t)((long)moved.end + delta);
    pieces.push_back(moved);
    xs.push_back(moved.start > lineEnd ? x_[k] : kUnknown);
  }
  pieces_ = std::move(pieces);
  x_ = std::move(xs);
  IndexLines();
  return true;
}

void LineRuns::Forget(size_t from, size_t to) {
  if (!valid_) return;
  size_t k = (size_t)(std::lower_bound(pieces_.begin(), pieces_.end(), from,
                                       [](const Piece& a, size_t v) { return a.end < v; }) -
                      pieces_.begin());
  for (; k < pieces_.size() && pieces_[k].start <= to; ++k) {
    pieces_[k].width = -1;
    // (the runs after it on its line start elsewhere now)
    const size_t next = first_[LineOfPiece(k) + 1];
    for (size_t j = k + 1; j < next && x_[j] != kUnknown; ++j) x_[j] = kUnknown;
  }
}

// ---- x along a line ----

long LineRuns::TabAdvance(size_t k, long x, Measure& m) {
  if (long end = 0; m.TabEnd(x, end)) return std::max(0L, end - x);
  if (tab_ < 0) tab_ = std::max(0, m.Width(pieces_[k].start, pieces_[k].end));
  if (tab_ <= 0) return 0;
  // the first stop at least an eighth of a stop (one blank) beyond x
  const long stop = tab_;
  long n = (8 * x + stop + 8 * stop - 1) / (8 * stop);
  if (n < 1) n = 1;
  return n * stop - x;
}

long LineRuns::Advance(size_t k, long x, Measure& m) {
  Piece& p = pieces_[k];
  if (p.tab) return TabAdvance(k, x, m);
  if (p.width < 0) {
    p.width = std::max(0, m.Width(p.start, p.end));
    ++measured_;
  }
  return p.width;
}

long LineRuns::LeftX(size_t k, Measure& m) {
  const size_t end = first_[LineOfPiece(k) + 1];
  if (!pieces_[k].reversed && !(k + 1 < end && pieces_[k + 1].reversed)) return StartX(k, m);
  // in a stretch of right-to-left runs, those after it come first
  size_t g0 = k, g1 = k + 1;
  while (pieces_[g0].reversed) --g0;  // (never the line's first run)
  while (g1 < end && pieces_[g1].reversed) ++g1;
  long x = StartX(g0, m);
  for (size_t j = k + 1; j < g1; ++j) x += Advance(j, 0, m);
  return x;
}

void LineRuns::Shown(size_t line, std::vector<size_t>& order) const {
  order.clear();
  const size_t a = first_[line], b = first_[line + 1];
  for (size_t k = a; k < b;) {
    size_t g1 = k + 1;
    while (g1 < b && pieces_[g1].reversed) ++g1;
    for (size_t j = g1; j-- > k;) order.push_back(j);
    k = g1;
  }
}

long LineRuns::StartX(size_t k, Measure& m) {
  if (x_[k] != kUnknown) return x_[k];
  const size_t first = first_[LineOfPiece(k)];
  size_t j = k;
  while (j > first && x_[j] == kUnknown) --j;
  if (x_[j] == kUnknown) x_[j] = 0;
  for (; j < k; ++j) x_[j + 1] = x_[j] + Advance(j, x_[j], m);
  return x_[k];
}

int LineRuns::X(size_t line, size_t pos, Measure& m) {
  const size_t a = first_[line], b = first_[line + 1];
  if (a == b) return 0;
  // the last run of the line that starts at or before pos
  auto it = std::upper_bound(pieces_.begin() + (long)a, pieces_.begin() + (long)b, pos,
                             [](size_t v, const Piece& p) { return v < p.start; });
  const size_t k = it == pieces_.begin() + (long)a ? a : (size_t)(it - pieces_.begin()) - 1;
  const Piece& p = pieces_[k];
  const long x = LeftX(k, m);
  if (p.tab) return Clamp(pos <= p.start ? x : x + Advance(k, x, m));
  m.Edges(p.start, p.end, edges_);
  return Clamp(x + edges_.caret[std::clamp(pos, p.start, p.end) - p.start]);
}

int LineRuns::Width(size_t line, Measure& m, int cap, size_t end) {
  const size_t a = first_[line];
  // the runs that start before `end`
  const size_t b = (size_t)(std::lower_bound(pieces_.begin() + (long)a, pieces_.begin() + (long)first_[line + 1], end,
                                             [](const Piece& p, size_t v) { return p.start < v; }) -
                            pieces_.begin());
  if (a == b) return 0;
  for (size_t k = a; k < b; ++k) {
    const long x = StartX(k, m);
    if (x > cap) return Clamp(x);
  }
  const Piece& last = pieces_[b - 1];
  const long x = StartX(b - 1, m);
  if (end < last.end && !last.tab) return Clamp(x + std::max(0, m.Width(last.start, end)));
  return Clamp(x + Advance(b - 1, x, m));
}

size_t LineRuns::Hit(size_t line, int target, Measure& m) {
  const size_t a = first_[line], b = first_[line + 1];
  if (a == b) return lines_[line].start;
  // the first run shown whose end reaches the target (else the last): its
  // edges span it, left end to right end, whatever order its layout shows
  // its characters in
  Shown(line, order_);
  size_t k = order_.back();
  for (size_t j : order_) {
    const long x = LeftX(j, m);
    if (x + Advance(j, x, m) >= target) {
      k = j;
      break;
    }
  }
  // its boundaries, the first of equals; those of the run before it only
  // where one of them may be as near (the run before ends left of the
  // target: only when the nearest is this run's start)
  size_t best = 0;
  long bestDist = -1;
  for (size_t j = k;; --j) {
    const Piece& p = pieces_[j];
    const long x = LeftX(j, m);
    if (p.tab) {
      const int w = Clamp(Advance(j, x, m));
      edges_.caret.assign({0, w});
      edges_.other = edges_.caret;
      edges_.lead.clear();  // (the nearest edge)
      edges_.trail.clear();
    } else {
      edges_.lead.clear();
      edges_.trail.clear();
      m.Edges(p.start, p.end, edges_);
    }
    int d = 0;
    const size_t at = NearestBoundary(text_, p.start, p.end, edges_, Clamp((long)target - x), &d);
    if (bestDist < 0 || d <= bestDist) {
      best = at;
      bestDist = d;
    }
    if (j == a || j < k || best != p.start) break;
  }
  return best;
}

void LineRuns::Visible(size_t line, int x0, int x1, Measure& m, std::vector<Run>& out) {
  out.clear();
  Shown(line, order_);
  for (size_t k : order_) {
    const long x = LeftX(k, m);
    if (x >= x1) break;
    const long w = Advance(k, x, m);
    if (x + w > x0 || (w == 0 && x >= x0))
      out.push_back({pieces_[k].start, pieces_[k].end, Clamp(x), pieces_[k].tab, Clamp(w)});
  }
}

}  // namespace quilex::controls::editcore
