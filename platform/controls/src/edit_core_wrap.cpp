// Word wrap of a multi-line edit's text (see edit_core_wrap.h).
//
// Each line is wrapped on its own from its start: the longest run of
// characters that fits is found by probing widths (doubling steps, then
// halving), the break moves back to after the last blank, and every byte the
// decisions looked at is recorded as the line's reach.  A line whose reach
// ends before a change cannot be affected by it.
#include "edit_core_wrap.h"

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

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The character boundary at or before p.
size_t Back(const std::string& s, size_t p) {
  while (p > 0 && p < s.size() && IsContinuation((unsigned char)s[p])) --p;
  return p;
}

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
};

// One line from `start` of a paragraph whose text ends at `e`.
Piece WrapOne(const std::string& t, size_t start, size_t e, int w, const LineWrapper::Measure& width) {
  // Knowing where the paragraph ends means having read its break.
  const size_t knowsEnd = e + 2;
  size_t reach = start;
  auto last = [&] { return Piece{e, true, std::max(reach, knowsEnd)}; };
  size_t lo = NextBoundary(t, start);  // a line keeps at least one character
  if (lo >= e) return last();
  reach = std::max(reach, lo + 1);
  int loWidth = -1;  // the width of [start, lo) where it was measured
  // the width of [start, c) for c beyond lo
  auto prefix = [&](size_t c) {
    if (c - start <= kWholePrefix) return width(start, c);
    if (loWidth < 0) loWidth = width(start, lo);
    const size_t from = lo - start > kJoin ? Back(t, lo - kJoin) : start;
    const int before = from < lo ? width(from, lo) : 0;
    return loWidth + width(from, c) - before;
  };
  // Doubling steps until a probe no longer fits (or the rest of the paragraph does).
  size_t step = std::max<size_t>(8, (size_t)std::max(w, 0) / 4), hi = 0;
  for (;;) {
    size_t c = lo + step;
    if (c >= e) {
      c = e;
      reach = std::max(reach, knowsEnd);
    } else {
      c = Back(t, c);
      if (c <= lo) c = NextBoundary(t, lo);
      reach = std::max(reach, c + 1);
    }
    const int cw = prefix(c);
    if (cw > w) {
      hi = c;
      break;
    }
    lo = c;
    loWidth = cw;
    if (c >= e) return last();
    step *= 2;
  }
  // `lo` fits (or is the first character), `hi` does not: halve between them.
  for (;;) {
    size_t mid = Back(t, lo + (hi - lo) / 2);
    if (mid <= lo) {
      mid = NextBoundary(t, lo);
      if (mid >= hi) break;
    }
    const int mw = prefix(mid);
    if (mw > w) {
      hi = mid;
    } else {
      lo = mid;
      loWidth = mw;
    }
  }
  // Back to after the last blank; blanks right after the break stay on the line.
  size_t brk = lo;
  for (size_t p = lo; p > start + 1; --p)
    if (IsBlank(t[p - 1])) {
      brk = p;
      break;
    }
  while (brk < e && IsBlank(t[brk])) ++brk;
  if (brk >= e) return last();
  return Piece{brk, false, std::max(reach, brk + 1)};
}

}  // namespace

size_t NextBoundary(const std::string& s, size_t p) {
  if (p >= s.size()) return s.size();
  if (s[p] == '\r' && p + 1 < s.size() && s[p + 1] == '\n') return p + 2;
  ++p;
  while (p < s.size() && IsContinuation((unsigned char)s[p])) ++p;
  return p;
}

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
    return TextLine{w.start, w.end};
  });
  return lines_;
}

void LineWrapper::WrapFrom(size_t from, std::vector<Wrapped> old, size_t resyncFrom, std::ptrdiff_t delta,
                           const Measure& measure) {
  size_t s = from < old.size() ? old[from].start : 0;
  size_t m = from;  // the old lines not yet passed
  Paragraph para = ParagraphAt(text_, s);
  for (;;) {
    const Piece piece = WrapOne(text_, s, para.end, width_, measure);
    ++rewrapped_;
    wrapped_.push_back({s, piece.end, piece.reach});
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
    if (m < old.size() && old[m].start == was) {
      for (; m < old.size(); ++m) wrapped_.push_back({old[m].start + delta, old[m].end + delta, old[m].reach + delta});
      return;
    }
  }
}

}  // namespace quilex::controls::editcore
