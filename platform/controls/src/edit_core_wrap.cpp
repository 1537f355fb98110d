// Word wrap of a multi-line edit's text (see edit_core_wrap.h).
//
// Each line is wrapped on its own from its start: the longest run of
// characters that fits is found by probing widths (around what fitted on the
// line before it, else doubling steps; then halving), the break moves back
// to after the last blank, and every byte the decisions looked at is
// recorded as the line's reach.  A line whose reach
// ends before a change cannot be affected by it.
#include "edit_core_wrap.h"

#include <platform/gdisurface.h>
#include <platform/linebreaks.h>

#include <algorithm>

namespace quilex::controls::editcore {

namespace {

constexpr size_t kNone = std::string::npos;
// A line's prefixes up to this many bytes are measured whole; a longer one
// (characters of no width, marks stacked on a letter) as the width of the
// prefix found to fit so far plus the piece after it, measured with a few
// bytes before it for what joins the two, so that its bytes are measured a
// few times at the most instead of once for every width tried.
constexpr size_t kWholePrefix = 1024;
constexpr size_t kJoin = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The caret position at or before p.
size_t Back(const std::string& s, size_t p) { return quilex::CaretPosAtOrBefore(s.data(), s.size(), p); }

// The paragraph that starts at `start`: where its text ends (before "\n" or
// "\r\n") and where the next one starts (kNone: it is the last).
struct Paragraph {
  size_t end, next;
};
Paragraph ParagraphAt(const std::string& s, size_t start) {
  const size_t i = s.find('\n', start);
  if (i == kNone) return {s.size(), kNone};
  return {i > start && s[i - 1] == '\r' ? i - 1 : i, i + 1};
}

struct Piece {
  size_t end;  // the line's end; the next line starts here unless `last`
  bool last;   // the line runs to the paragraph's end
  size_t reach;
  size_t fit;            // the longest prefix that fits, before the break moved back to a blank
  size_t shown = kNone;  // where the line's overflow starts (kNone: none)
};

// One line from `start` of a paragraph whose text ends at `e`.  `hint`: the
// length the prefix that fits is likely to have (that of the line before it
// in the paragraph; 0 for none): the search probes around it first, so that
// a run of lines of about one length (a word without blanks, broken anew
// after a change all the way down) takes two to four probes a line instead
// of up to a dozen.  Where widths grow with every character the line found
// is the same whatever the hint: the last character boundary whose prefix
// fits.  Where a longer prefix can be narrower (letters that join) it is a
// boundary that fits with the next one not fitting, which may depend on the
// hint: the caller keeps a line only with the hint it was found with.
Piece WrapOne(const std::string& t, size_t start, size_t e, int w, const LineWrapper::Measure& width, size_t hint) {
  // Knowing where the paragraph ends means having read its break.
  const size_t knowsEnd = e + 2;
  size_t reach = start;
  size_t shown = kNone;
  auto last = [&] { return Piece{e, true, std::max(reach, knowsEnd), e - start, shown}; };
  const size_t first = NextBoundary(t, start);  // a line keeps at least one character
  if (first >= e) return last();
  reach = std::max(reach, first + 1);
  size_t lo = first, hi = 0;
  int loWidth = -1;  // the width of [start, lo) where it was measured
  // the width of [start, c) for c beyond lo
  auto prefix = [&](size_t c) {
    if (c - start <= kWholePrefix) return width(start, c);
    if (loWidth < 0) loWidth = width(start, lo);
    const size_t from = lo - start > kJoin ? Back(t, lo - kJoin) : start;
    const int before = from < lo ? width(from, lo) : 0;
    return loWidth + width(from, c) - before;
  };
  // Whether c lies at or past a long character's part that is more than
  // kShownMost bytes into the line (found once, looking only as far as the
  // probes reach): such a character does not fit, whatever its width.
  size_t barrier = kNone, scanned = start + LineWrapper::kShownMost;
  auto beyond = [&](size_t c) {
    if (barrier == kNone && c > scanned) {
      barrier = quilex::FirstLongCharacterPart(t.data(), t.size(), scanned, c);
      scanned = c;
    }
    return barrier != kNone && c >= barrier;
  };
  // Whether [start, c) fits, for a boundary c in (lo, e] (then lo moves to c).
  auto fits = [&](size_t c) {
    reach = std::max(reach, c >= e ? knowsEnd : c + 1);
    if (beyond(c)) return false;
    const int cw = prefix(c);
    if (cw > w) return false;
    lo = c;
    loWidth = cw;
    return true;
  };
  // `lo` fits (or is the first character), `hi` does not: halving between
  // them leaves lo the last boundary that fits.
  auto halve = [&] {
    for (;;) {
      size_t mid = Back(t, lo + (hi - lo) / 2);
      if (mid <= lo) {
        mid = NextBoundary(t, lo);
        if (mid >= hi) return;
      }
      if (!fits(mid)) hi = mid;
    }
  };
  // From the first character: doubling steps until a probe no longer fits,
  // then halving; false when the rest of the paragraph fits.
  const size_t firstStep = std::max<size_t>(8, (size_t)std::max(w, 0) / 4);
  auto search = [&] {
    lo = first;
    loWidth = -1;
    for (size_t step = firstStep;; step *= 2) {
      size_t c = lo + step;
      if (c >= e) {
        c = e;
      } else {
        c = Back(t, c);
        if (c <= lo) c = NextBoundary(t, lo);
      }
      if (!fits(c)) {
        hi = c;
        break;
      }
      if (lo >= e) return false;
    }
    halve();
    return true;
  };
  // Around the hint: its boundary, then 1, 2, 4... characters on or back
  // until the answer turns, then halving.  Only where the search from the
  // first character would have measured every prefix whole too (so that
  // both find the same boundary); else that search.
  auto aroundHint = [&] {
    if (hint == 0 || hint > kWholePrefix / 2) return search();
    size_t c = Back(t, std::min(start + hint, e));
    if (c <= lo) c = NextBoundary(t, lo);
    if (fits(c)) {
      for (size_t n = 1;; n *= 2) {
        if (lo >= e) return e - start <= kWholePrefix / 2 ? false : search();
        size_t next = lo;
        for (size_t k = 0; k < n && next < e; ++k) next = NextBoundary(t, next);
        if (next - start > kWholePrefix / 2) return search();
        if (!fits(next)) {
          hi = next;
          break;
        }
      }
    } else {
      hi = c;
      for (size_t n = 1;; n *= 2) {
        size_t before = hi;
        for (size_t k = 0; k < n && before > lo; ++k) before = Back(t, before - 1);
        if (before <= lo || fits(before)) break;
        hi = before;
      }
    }
    halve();
    if (2 * (lo - start) + firstStep + 64 > kWholePrefix) return search();
    return true;
  };
  if (!aroundHint()) return last();
  // Back to the last place a line may break (quilex::IsLineBreakPos: after
  // a blank, between ideographs, between Thai words); blanks right after the
  // break stay on the line (and a mark on a blank with its blank), hanging
  // past the width where the word before them fits.  None: a word wider than
  // the line breaks between characters.
  size_t brk = lo;
  const bool inLong = lo < e && quilex::IsLongCharacterPart(t.data(), t.size(), lo);
  if (!(lo > start + 1 && (IsBlank(t[lo - 1]) || (lo < e && IsBlank(t[lo]))))) {
    size_t looked = 0;  // (where a line may break depends on the text a little after it)
    if (const size_t b = quilex::LineBreakAtOrBefore(t.data(), t.size(), start + 1, lo, &looked); b > start + 1)
      brk = b;
    reach = std::max(reach, std::min(knowsEnd, looked));
  }
  // A long character that does not fit and has no place to break before
  // it: the line ends with it, and shows it as far as lo.
  if (inLong && brk == lo) {
    brk = std::min(e, quilex::LongCharacterEnd(t.data(), t.size(), lo));
    reach = std::max(reach, brk >= e ? knowsEnd : brk + kJoin * 4);
    shown = lo;
  }
  while (brk < e && IsBlank(t[brk])) ++brk;
  if (brk < e && brk != lo) brk = std::min(e, quilex::CaretPosAtOrAfter(t.data(), t.size(), brk));
  if (brk >= e) return last();
  return Piece{brk, false, std::max(reach, brk + 1), lo - start, shown};
}

}  // namespace

size_t NextBoundary(const std::string& s, size_t p) { return quilex::NextCaretPos(s.data(), s.size(), p); }

const std::vector<TextLine>& LineWrapper::Wrap(const std::string& text, int width, const void* font,
                                               const Measure& measure) {
  rewrapped_ = 0;
  if (valid_ && width == width_ && font == font_ && text == text_) return lines_;
  if (!valid_ || width != width_ || font != font_) {
    text_ = text;
    width_ = width;
    font_ = font;
    wrapped_.clear();
    WrapFrom(0, {}, 0, 0, measure);
  } else {
    // The changed bytes: old [p, oldEnd) became new [p, newEnd).
    const size_t common = std::min(text.size(), text_.size());
    size_t p = 0;
    while (p < common && text[p] == text_[p]) ++p;
    size_t suffix = 0;
    while (suffix < common - p && text[text.size() - 1 - suffix] == text_[text_.size() - 1 - suffix]) ++suffix;
    const size_t oldEnd = text_.size() - suffix;
    const std::ptrdiff_t delta = (std::ptrdiff_t)text.size() - (std::ptrdiff_t)text_.size();
    // The first line whose wrap read a changed byte; the lines before it stay.
    size_t first = 0;
    while (first + 1 < wrapped_.size() && wrapped_[first].reach <= p) ++first;
    text_ = text;
    std::vector<Wrapped> old = std::move(wrapped_);
    wrapped_.assign(old.begin(), old.begin() + (std::ptrdiff_t)first);
    WrapFrom(first, std::move(old), oldEnd, delta, measure);
  }
  valid_ = true;
  lines_.resize(wrapped_.size());
  std::transform(wrapped_.begin(), wrapped_.end(), lines_.begin(), [](const Wrapped& w) {
    return TextLine{w.start, w.end, w.shown};
  });
  return lines_;
}

int LineWrapper::Width(size_t i, const Measure& measure) {
  Wrapped& w = wrapped_[i];
  if (w.width < 0) w.width = measure(w.start, std::min(w.end, w.shown));
  return w.width;
}

size_t LineWrapper::HintAfter(const std::vector<Wrapped>& lines, size_t n, size_t s) {
  return n > 0 && lines[n - 1].end == s ? lines[n - 1].fit : 0;
}

void LineWrapper::WrapFrom(size_t from, std::vector<Wrapped> old, size_t resyncFrom, std::ptrdiff_t delta,
                           const Measure& measure) {
  size_t s = from < old.size() ? old[from].start : 0;
  size_t m = from;  // the old lines not yet passed
  Paragraph para = ParagraphAt(text_, s);
  for (;;) {
    const Piece piece = WrapOne(text_, s, para.end, width_, measure, HintAfter(wrapped_, wrapped_.size(), s));
    ++rewrapped_;
    wrapped_.push_back({s, piece.end, piece.reach, piece.fit, -1, piece.shown});
    if (piece.last) {
      if (para.next == kNone) return;
      s = para.next;
      para = ParagraphAt(text_, s);
    } else {
      s = piece.end;
    }
    // Past the change: an old line starting here (moved by the change) and
    // those after it are wrapped as they were.
    if ((std::ptrdiff_t)s - delta < (std::ptrdiff_t)resyncFrom) continue;
    const size_t was = (size_t)((std::ptrdiff_t)s - delta);
    while (m < old.size() && old[m].start < was) ++m;
    // (a line's break depends on its bytes and on the hint it was searched
    // with: where widths do not grow with every character, as in Arabic
    // words whose letters join, two searches can stop at two places that
    // both fit, so an old line is kept only with the hint it was found with)
    if (m < old.size() && old[m].start == was &&
        HintAfter(wrapped_, wrapped_.size(), s) == HintAfter(old, m, old[m].start)) {
      for (; m < old.size(); ++m)
        wrapped_.push_back({old[m].start + delta, old[m].end + delta, old[m].reach + delta, old[m].fit, old[m].width,
                            old[m].shown == kNone ? kNone : old[m].shown + delta});
      return;
    }
  }
}

}  // namespace quilex::controls::editcore
