// Long texts measured piece by piece, so that drawing one costs what a
// cell shows of it: what the grid's text drawing (lines, and texts at an
// angle) shares.
#pragma once

#include <platform/gdi.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace gxtext {

// A text longer than this (bytes) is measured and drawn only as far as its
// rectangle shows it: a shorter one is measured whole, as it is drawn.
inline constexpr int kLongText = 2048;

// The start of the character at or after byte i (whole UTF-8 characters).
inline int CharBoundary(LPCTSTR s, int n, int i) {
  while (i < n && ((unsigned char)s[i] & 0xC0) == 0x80) ++i;
  return i;
}

// ---- long and hostile texts measured piece by piece ----

// Bytes of a text measured at a time, and bytes before a piece measured with
// it (together still a short run, which the drawing layer measures fastest).
inline constexpr int kPiece = 224;
inline constexpr int kContext = 16;

// The start of the character after the one at i, and of the one before i.
inline int NextChar(LPCTSTR s, int n, int i) { return CharBoundary(s, n, i + 1); }
inline int PrevChar(LPCTSTR s, int i) {
  do --i;
  while (i > 0 && ((unsigned char)s[i] & 0xC0) == 0x80);
  return i;
}

// A character of a text (its first byte) and the x of its left and right
// edges from the text's start.
struct CharAt {
  int at, left, right;
};

// A walk takes a run of bytes that adds no width to the text (marks stacked
// on one letter, characters of no width) as far as kNoWidthRun bytes: past
// that no box shows more of it, and the walk takes the text to end there.
// Each pixel the text grows by gives back kBytesPerPixel bytes of that
// stock, up to kNoWidthRun, so that ordinary text (at most a few bytes a
// pixel, even in scripts that stack marks) never comes near the end of it.
inline constexpr int kNoWidthRun = 16 * 1024;
inline constexpr int kBytesPerPixel = 64;

// Walks a text from its start piece by piece, each piece measured together
// with a few bytes before it and their width taken off again, so that what
// joins a piece to the text before it (kerning, the base of a combining mark)
// counts where it stands: the pieces add up to the text's width without the
// whole text laid out at once, and a character made of thousands of marks, or
// thousands of characters of no width, cost no more than their bytes, and
// no more than kNoWidthRun of them are walked (End: where the walk takes the
// text to end).
class PieceWalk {
 public:
  PieceWalk(CDC* pDC, LPCTSTR s, int n) : m_dc(pDC), m_s(s), m_n(n), m_end(n) {}
  // Walks on from where it stands to the first character at or after byte
  // `from` whose right edge lies beyond x; at the text's end (End(), both
  // edges at its width) when there is none.
  CharAt Find(int x, int from) {
    while (m_a < m_end) {
      if (m_stock < 0) {
        m_end = m_a;  // a run of no width longer than any box shows
        break;
      }
      const int b = CharBoundary(m_s, m_n, std::min(m_n, m_a + kPiece));
      const int c = CharBoundary(m_s, m_n, std::max(0, m_a - kContext));
      const int before = c < m_a ? Extent(c, m_a) : 0;
      const int w = Extent(c, b) - before;
      if (b > from && m_left + w > x) {
        // the characters of the piece, halved: right edges grow along it
        std::vector<int> ends;
        const int first = std::max(m_a, from);
        for (int i = first; i < b;) ends.push_back(i = NextChar(m_s, b, i));
        size_t lo = 0, hi = ends.size() - 1;  // the last one lies beyond x
        while (lo < hi) {
          const size_t mid = (lo + hi) / 2;
          if (m_left + Extent(c, ends[mid]) - before > x) hi = mid;
          else lo = mid + 1;
        }
        const int at = lo ? ends[lo - 1] : first;
        return {at, at == m_a ? m_left : m_left + Extent(c, at) - before, m_left + Extent(c, ends[lo]) - before};
      }
      m_passed.push_back({m_a, m_left, m_stock});
      m_left += w;
      m_stock = (int)std::min<long long>(kNoWidthRun,
                                         (long long)m_stock - (b - m_a) + (long long)kBytesPerPixel * std::max(0, w));
      m_a = b;
    }
    return {m_end, m_left, m_left};
  }
  // the width of the whole text (the walk stands at its end)
  int Width() { return Find(INT_MAX, m_end).left; }
  // Where the text ends as far as the walk has gone: its length, or where a
  // run of no width too long to show starts.
  int End() const { return m_end; }
  // Goes back to the last piece passed whose left edge is at most x, so
  // that Find(x, ...) looks from there without measuring anything again.
  void BackTo(int x) {
    while (!m_passed.empty() && (m_a == m_end || m_left > x)) {
      m_a = m_passed.back().at;
      m_left = m_passed.back().left;
      m_stock = m_passed.back().stock;
      m_passed.pop_back();
      if (m_left <= x) break;
    }
  }

 private:
  int Extent(int a, int b) const { return m_dc->GetTextExtent(m_s + a, b - a).cx; }
  struct Passed {
    int at, left, stock;
  };
  CDC* m_dc;
  LPCTSTR m_s;
  int m_n, m_end;
  int m_a = 0, m_left = 0;       // the piece the walk stands at and its left edge
  int m_stock = kNoWidthRun;     // bytes the walk may still go without the text growing wider
  std::vector<Passed> m_passed;  // the pieces passed
};

}  // namespace gxtext
