// Caret positions and hit tests: where a caret may stand in a text
// (IsCaretPos, NextCaretPos, PrevCaretPos, BackspaceFrom), where it stands
// on a laid-out line (GetTextCaretEdges), which position a point on the line
// hits (TextPosAtX) and what stretches of the line a range covers
// (GetTextRanges).
//
// For every caller: the positions are Pango's cursor positions of the whole
// text, found in a window around the position asked about (from a fresh
// start before it to enough text after it), so that a step costs the same in
// a megabyte as in a word; a line's start and end are positions whatever the
// script says; a byte of no valid character counts as a character.  Relies
// on text_fonts.cpp for the DC's font and on text_layout.cpp for the layout
// of a text (ValidLayout).
#include <pango/pangocairo.h>
#include <platform/linebreaks.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text_internal.h"

namespace quilex::gdi {

// The start of the code point that ends at p (0 < p <= n; a byte of no
// valid character counts alone), as a layout cuts the text.
size_t UnitBefore(const char* s, size_t n, size_t p) {
  for (size_t len = 2; len <= 4 && len <= p; ++len) {
    const size_t q = p - len;
    if (IsTrailByte(s[q])) continue;
    const gunichar u = g_utf8_get_char_validated(s + q, (gssize)std::min<size_t>(4, n - q));
    if (u < 0x110000 && (size_t)(g_utf8_next_char(s + q) - s) == p) return q;
    break;
  }
  return p - 1;
}

// The boundary of a code point at or after p (the same units).
size_t UnitAtOrAfter(const char* s, size_t n, size_t p) {
  if (p >= n) return n;
  if (!IsTrailByte(s[p])) return p;
  const size_t from = p >= 3 ? p - 3 : 0;
  for (size_t q = p; q-- > from;) {
    if (IsTrailByte(s[q])) continue;
    const gunichar u = g_utf8_get_char_validated(s + q, (gssize)std::min<size_t>(4, n - q));
    if (u < 0x110000) {
      const size_t end = (size_t)(g_utf8_next_char(s + q) - s);
      if (end > p) return end;
    }
    break;
  }
  return p;  // a byte of no valid character: a unit of its own
}

thread_local unsigned long long tTextBytesSearched = 0;

bool OnCaretGrid(const char* s, size_t n, size_t p) {
  return p > 0 && p < n && UnitAtOrAfter(s, n, p - p % kCharacterMost) == p;
}

gunichar UnitChar(const char* s, size_t n, size_t q) {
  const gunichar u = g_utf8_get_char_validated(s + q, (gssize)std::min<size_t>(4, n - q));
  return u < 0x110000 ? u : (gunichar)-1;
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

namespace {

// Pango's x (from the glyphs' left edge) of the leading edge of the
// character at byte `index` of `text`, whose glyphs `g` are, with the log
// attributes of the text's characters from `attrs` on.
int LeadingX(const PangoGlyphString* g, const char* text, int length, PangoItem* item, const PangoLogAttr* attrs,
             int index) {
  int x = 0;
  pango_glyph_string_index_to_x_full(const_cast<PangoGlyphString*>(g), const_cast<char*>(text), length, &item->analysis,
                                     const_cast<PangoLogAttr*>(attrs), index, FALSE, &x);
  return x;
}

}  // namespace

namespace quilex::gdi {

// Where the leading edge of each character of a one-line layout lies (Pango
// units from the layout's left edge), as pango_layout_index_to_pos gives it,
// found in one walk over the glyphs instead of one walk per character.
// `chars` receives the byte offset of each character in the layout's text.
// What LeadingEdges can tell besides: the run of each character, each run's
// place, width and direction, whether each character is a cursor position,
// and the line's place and direction (Pango units).
// Pango units are summed in 64 bits: a line wider than two million pixels
// (a megabyte of wide glyphs) goes past an int of them, as do Pango's own
// sums (a run's width, the line's extents), which are therefore not asked.
struct RunsOfLine {
  std::vector<int> runOf;  // per character, -1 for none
  std::vector<int64_t> runLeft, runWidth;
  std::vector<int> runLevel;  // the embedding level (odd: right to left)
  std::vector<bool> cursor;   // per character
  int64_t left = 0, width = 0;
  bool rtl = false;
};

std::vector<int64_t> LeadingEdges(PangoLayout* l, std::vector<int>& chars, RunsOfLine* info) {
  const char* t = pango_layout_get_text(l);
  const int n = (int)std::strlen(t);
  chars.clear();
  std::vector<int> charAt((size_t)n + 1, -1);  // character index of each character's first byte
  for (int b = 0; b < n; b = (int)(g_utf8_next_char(t + b) - t)) {
    charAt[(size_t)b] = (int)chars.size();
    chars.push_back(b);
  }
  charAt[(size_t)n] = (int)chars.size();
  const int count = (int)chars.size();
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &attrCount);
  auto cursorAt = [&](int c) { return c == 0 || (c < attrCount && attrs[c].is_cursor_position); };
  constexpr int64_t kUnknown = INT64_MIN;
  std::vector<int64_t> x((size_t)count, kUnknown), runX;
  std::vector<int> runOf((size_t)count, -1);
  std::vector<PangoLayoutRun*> runs;
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  PangoGlyphString* part = pango_glyph_string_new();
  const int64_t lineLeft = LineLeft(l);
  int64_t left = lineLeft;
  for (GSList* r = line ? line->runs : nullptr; r; r = r->next) {
    auto* run = static_cast<PangoLayoutRun*>(r->data);
    const PangoGlyphString* g = run->glyphs;
    PangoItem* item = run->item;
    const int no = (int)runs.size();
    runs.push_back(run);
    runX.push_back(left);
    const char* rt = t + item->offset;
    const int rlen = item->length;
    const bool rtl = item->analysis.level % 2;
    for (int b = item->offset; b < item->offset + rlen && b < n; b = (int)(g_utf8_next_char(t + b) - t))
      if (charAt[(size_t)b] >= 0) runOf[(size_t)charAt[(size_t)b]] = no;
    // clusters in glyph order: the cursor positions in each
    int64_t from = 0;  // x of the cluster's left edge in the run
    for (int g0 = 0; g0 < g->num_glyphs;) {
      const int first = g->log_clusters[g0];
      int g1 = g0;
      int64_t width = 0;
      while (g1 < g->num_glyphs && g->log_clusters[g1] == first) width += g->glyphs[g1].geometry.width, ++g1;
      const int end =
          rtl ? (g0 > 0 ? g->log_clusters[g0 - 1] : rlen) : (g1 < g->num_glyphs ? g->log_clusters[g1] : rlen);
      for (int b = first; b < end && item->offset + b < n; b = (int)(g_utf8_next_char(rt + b) - rt)) {
        const int c = charAt[(size_t)(item->offset + b)];
        if (c < 0 || !cursorAt(c)) continue;
        if (b == first) {
          x[(size_t)c] = left + (rtl ? from + width : from);
          continue;
        }
        // a cursor position inside a cluster (a ligature): Pango shares the
        // cluster's width out; it is asked about the cluster and the glyph
        // of the cluster that follows it, which mark the cluster's ends
        const int a = rtl && g0 > 0 ? g0 - 1 : g0, z = !rtl && g1 < g->num_glyphs ? g1 + 1 : g1;
        pango_glyph_string_set_size(part, z - a);
        std::memcpy(part->glyphs, g->glyphs + a, sizeof(PangoGlyphInfo) * (size_t)(z - a));
        for (int k = 0; k < z - a; ++k) part->log_clusters[k] = g->log_clusters[a + k] - first;
        const int px =
            LeadingX(part, rt + first, rlen - first, item, attrs + charAt[(size_t)(item->offset + first)], b - first);
        x[(size_t)c] = left + (a < g0 ? from - g->glyphs[a].geometry.width : from) + px;
      }
      from += width;
      g0 = g1;
    }
    left += GlyphsUnits(run->glyphs);
  }
  pango_glyph_string_free(part);
  if (info) {
    info->runOf = runOf;
    info->runLeft = runX;
    info->runWidth.clear();
    info->runLevel.clear();
    for (PangoLayoutRun* run : runs) {
      info->runWidth.push_back(GlyphsUnits(run->glyphs));
      info->runLevel.push_back(run->item->analysis.level);
    }
    info->cursor.assign((size_t)count, false);
    for (int c = 0; c < count; ++c) info->cursor[(size_t)c] = cursorAt(c);
    info->left = lineLeft;
    info->width = left - lineLeft;
    info->rtl = line && line->resolved_dir == PANGO_DIRECTION_RTL;
  }
  // a character that is no cursor position (a mark) stands where the cursor
  // position before it stands; when that lies in an earlier run Pango asks
  // the character's own run about it
  int last = -1;
  for (int c = 0; c < count; ++c) {
    if (x[(size_t)c] != kUnknown) {
      last = c;
      continue;
    }
    const int no = runOf[(size_t)c];
    if (last >= 0 && runOf[(size_t)last] == no) {
      x[(size_t)c] = x[(size_t)last];
    } else if (no >= 0) {
      PangoItem* item = runs[(size_t)no]->item;
      const int back = last >= 0 ? chars[(size_t)last] : 0;
      x[(size_t)c] = runX[(size_t)no] + LeadingX(runs[(size_t)no]->glyphs, t + item->offset, item->length, item,
                                                 attrs + charAt[(size_t)item->offset], back - item->offset);
    } else {
      PangoRectangle pos;
      pango_layout_index_to_pos(l, chars[(size_t)c], &pos);
      x[(size_t)c] = pos.x;
    }
  }
  return x;
}

}  // namespace quilex::gdi

namespace {

// Where a caret stands at each character boundary k of a one-line layout
// (k from 0 to the number of characters; Pango units from its left edge) and
// the boundary's other edge, as pango_layout_get_cursor_pos gives the strong
// and the weak cursor, found in one walk: the trailing edge of the character
// before k (the line's start at 0) and the leading edge of the character at
// k (the line's end at the end); the caret takes the first when the
// character before is written the line's way and the one after is not, or
// lies deeper in the embedding.  A boundary that is no cursor position
// (before a mark) stands where the one before it stands.
// `lead` and `trail` receive each character's leading and trailing edge.
void CaretEdges(PangoLayout* l, std::vector<int>& chars, std::vector<int64_t>& caret, std::vector<int64_t>& other,
                std::vector<int64_t>& lead, std::vector<int64_t>& trail) {
  RunsOfLine info;
  lead = LeadingEdges(l, chars, &info);
  const size_t n = chars.size();
  const int lineLevel = info.rtl ? 1 : 0;
  const int64_t lineStart = info.rtl ? info.left + info.width : info.left;
  const int64_t lineEnd = info.rtl ? info.left : info.left + info.width;
  auto levelOf = [&](size_t c) {
    const int r = info.runOf[c];
    return r < 0 ? lineLevel : info.runLevel[(size_t)r];
  };
  // the trailing edge of each character: the leading edge of the next cursor
  // position of its run, else the run's end
  trail.assign(n, 0);
  int64_t next = 0;
  int nextRun = -2;
  for (size_t c = n; c-- > 0;) {
    const int r = info.runOf[c];
    if (r != nextRun) {
      nextRun = r;
      next = r < 0                               ? lead[c]
             : info.runLevel[(size_t)r] % 2 != 0 ? info.runLeft[(size_t)r]
                                                 : info.runLeft[(size_t)r] + info.runWidth[(size_t)r];
    }
    trail[c] = next;
    if (info.cursor[c]) next = lead[c];
  }
  caret.assign(n + 1, 0);
  other.assign(n + 1, 0);
  for (size_t k = 0; k <= n; ++k) {
    if (k > 0 && k < n && !info.cursor[k]) {
      caret[k] = other[k] = caret[k - 1];
      continue;
    }
    const int64_t before = k == 0 ? lineStart : trail[k - 1];
    const int64_t after = k == n ? lineEnd : lead[k];
    const int level1 = k == 0 ? lineLevel : levelOf(k - 1), level2 = k == n ? lineLevel : levelOf(k);
    const bool lineWay = level1 % 2 == lineLevel && (level2 % 2 != level1 % 2 || level1 < level2);
    caret[k] = lineWay ? before : after;
    other[k] = lineWay ? after : before;
  }
}

// Pango units of a font's layout as logical units of the DC (whole device
// pixels first).
int LogicalOf(int64_t units, const Realized* rf, double sx) {
  return ExtentOf(std::round(units / (double)PANGO_SCALE * rf->scaleX) / sx);
}

// ---- caret positions ----

// Whether a line starts or ends at byte b of text[0, count) (at either end,
// after or before "\r", "\n" or "\r\n"): a cursor position whatever the
// rules of its script say (those of Indic scripts take the one after a
// joiner, also before a line break), as each line is laid out alone.
bool LineEdge(const char* text, size_t count, size_t b) {
  if (b == 0 || b >= count) return true;
  const bool before = text[b - 1] == '\r' || text[b - 1] == '\n', after = text[b] == '\r' || text[b] == '\n';
  return (before || after) && !(text[b - 1] == '\r' && text[b] == '\n');
}

// Pango's cursor positions of text[0, count), bytes of no valid character
// (and zero bytes) counted a character each, as a layout shows them:
// stop[b] for each byte boundary b from 0 to count (never inside a
// character), and back[b] where Backspace at b takes only the last code
// point before it (the layout's backspace_deletes_character).
void CursorStops(const char* text, size_t count, std::vector<char>& stop, std::vector<char>* back = nullptr) {
  stop.assign(count + 1, 0);
  if (back) back->assign(count + 1, 0);
  stop[0] = 1;
  if (count == 0) return;
  LogAttrsOf(text, count, [&](size_t b, const PangoLogAttr& a) {
    stop[b] = a.is_cursor_position || LineEdge(text, count, b);
    if (back) (*back)[b] = a.backspace_deletes_character;
  });
}

// Whether the character at q belongs to a script of its own (not to those
// common to scripts, nor to the script of the character before it).
bool OfAScript(const char* s, size_t n, size_t q) {
  const gunichar u = UnitChar(s, n, q);
  if (u == (gunichar)-1) return false;
  const GUnicodeScript script = g_unichar_get_script(u);
  return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
         script != G_UNICODE_SCRIPT_UNKNOWN;
}

// Whether the layout's cursor positions at and after the character at q
// depend on no more of the text before it than the character just before:
// an ASCII character, or a letter of a script (no mark, joiner, emoji part
// or regional indicator), ends every sequence that runs on over it.
bool FreshStart(const char* s, size_t n, size_t q) {
  if ((unsigned char)s[q] < 0x80) return true;
  const gunichar u = UnitChar(s, n, q);
  return u != (gunichar)-1 && g_unichar_isalpha(u) && !g_unichar_ismark(u) && OfAScript(s, n, q);
}

// Regional indicators pair into flags from the first of a run on.  The run
// before a boundary is counted back kPairedRun indicators at the most: in a
// longer one (over 512 flags) the pairing follows the place instead (the
// boundaries at an even number of 4 bytes from the text's start part flags),
// so that a step costs the same in a megabyte of flags as in a word.  Where
// the two ways meet, a flag of one or three indicators stands.
constexpr size_t kPairedRun = 1024;

// Whether an indicator's 4 bytes (U+1F1E6 to U+1F1FF) stand at p.
bool IndicatorAt(const char* s, size_t n, size_t p) {
  const auto* u = reinterpret_cast<const unsigned char*>(s + p);
  return p + 4 <= n && u[0] == 0xF0 && u[1] == 0x9F && u[2] == 0x87 && u[3] >= 0xA6 && u[3] <= 0xBF;
}
// How many indicators stand right before boundary b (kPairedRun + 1 for more).
size_t IndicatorsBefore(const char* s, size_t n, size_t b) {
  size_t k = 0;
  while (k <= kPairedRun && b >= 4 * (k + 1) && IndicatorAt(s, n, b - 4 * (k + 1))) ++k;
  return k;
}
// Whether boundary b between two indicators, with k before it, parts two flags.
bool PartsFlags(size_t b, size_t k) { return k > kPairedRun ? (b / 4) % 2 == 0 : k % 2 == 0; }

// The caret positions of a stretch of a text as the whole text has them,
// from a fresh start on.
struct CaretWindow {
  size_t from = 0;  // answers hold from here on
  size_t start = 0, end = 0;
  std::vector<char> stop, back;
  // Lays out the text around [from, to) (from a fresh start at or before
  // `at` looked for as far as `look` bytes back).
  CaretWindow(const char* s, size_t n, size_t at, size_t to, size_t look, bool wantBack = false) {
    at = std::min(at, n);
    size_t q = at;
    const size_t limit = at > look ? at - look : 0;
    q = UnitAtOrAfter(s, n, q);
    if (q > at) q = at;  // (inside a character: from its own bytes)
    while (q > 0 && !(q < n && !IsTrailByte(s[q]) && FreshStart(s, n, q))) {
      if (q <= limit) break;
      q = UnitBefore(s, n, q);
    }
    // no fresh start near: from where two flags meet
    if (q > 0 && IndicatorAt(s, n, q))
      for (size_t k = IndicatorsBefore(s, n, q); k > 0 && !PartsFlags(q, k);) {
        q -= 4;
        k = k > kPairedRun ? IndicatorsBefore(s, n, q) : k - 1;
      }
    from = q;
    start = q;
    for (size_t k = 0; k < kCaretContext && start > 0; ++k) start = UnitBefore(s, n, start);
    // and back to a letter of a script: blanks, digits, emoji and joiners
    // belong to the script of the letter before them, whose rules (those of
    // Indic scripts for a joiner) decide the cursor positions after them
    for (const size_t most = start > look ? start - look : 0; start > most && !OfAScript(s, n, start);)
      start = UnitBefore(s, n, start);
    end = UnitAtOrAfter(s, n, std::min(n, std::max(to, at) + kCaretAhead));
    CursorStops(s + start, end - start, stop, wantBack ? &back : nullptr);
    // (flags in a run longer than the layout is asked to pair)
    for (size_t b = start + 4, k = 0; b < end; ++b) {
      if (!IndicatorAt(s, n, b) || !IndicatorAt(s, n, b - 4)) {
        k = 0;
        continue;
      }
      k = k ? std::min(k + 1, kPairedRun + 1) : IndicatorsBefore(s, n, b);
      if (k > kPairedRun) stop[b - start] = PartsFlags(b, k);
      b += 3;
    }
    if (end < n) stop.back() = 0;  // the window's end is no end of the text
  }
  bool Stop(size_t p) const { return stop[p - start] != 0; }
  // whether an answer at p can be trusted (enough of the text after it seen)
  bool Sure(size_t p, size_t n) const { return end == n || p + kCaretAhead <= end; }
};

// The first such place after p (n when there is none).
size_t GridAfter(const char* s, size_t n, size_t p) {
  const size_t m = p - p % kCharacterMost;
  const size_t g = UnitAtOrAfter(s, n, m);
  return g > p ? g : UnitAtOrAfter(s, n, std::min(n, m + kCharacterMost));
}

// Whether a long character is parted at p: p on the grid, and no cursor
// position of the layout in the kCharacterMost bytes before it (the window
// holds them: from <= p - kCharacterMost, or from the text's start).
bool PartedAt(const CaretWindow& w, const char* s, size_t n, size_t p) {
  if (!OnCaretGrid(s, n, p) || p < w.from + kCharacterMost) return false;
  for (size_t b = p; b-- > p - kCharacterMost;)
    if (w.Stop(b)) return false;
  return true;
}

// Characters with a cursor position on either side whatever stands around
// them: ASCII, and letters, digits, punctuation, blanks and currency and
// mathematical signs of the scripts whose letters join nothing (no marks,
// joiners, emoji parts, regional indicators, jamo or prepended letters, no
// script whose viramas or split vowels have rules of their own).
bool StandsAlone(gunichar c) {
  if (c < 0x80) return true;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF) || c == 0xE33)
    return false;  // jamo, Thai's sara am
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_CONNECT_PUNCTUATION:
    case G_UNICODE_DASH_PUNCTUATION:
    case G_UNICODE_OPEN_PUNCTUATION:
    case G_UNICODE_CLOSE_PUNCTUATION:
    case G_UNICODE_INITIAL_PUNCTUATION:
    case G_UNICODE_FINAL_PUNCTUATION:
    case G_UNICODE_OTHER_PUNCTUATION:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_MATH_SYMBOL:
    case G_UNICODE_CURRENCY_SYMBOL: break;
    default: return false;
  }
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_COMMON:
    case G_UNICODE_SCRIPT_LATIN:
    case G_UNICODE_SCRIPT_GREEK:
    case G_UNICODE_SCRIPT_CYRILLIC:
    case G_UNICODE_SCRIPT_ARMENIAN:
    case G_UNICODE_SCRIPT_HEBREW:
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_GEORGIAN:
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_HANGUL:
    case G_UNICODE_SCRIPT_BOPOMOFO: return true;
    default: return false;
  }
}

// Whether the boundary of code points at p (0 < p < n; the code point
// before it starts at `before`) lies between two characters that stand
// alone (no "\r\n"): a caret position without asking a layout.
bool AloneAt(const char* s, size_t n, size_t before, size_t p) {
  const gunichar a = UnitChar(s, n, before), b = UnitChar(s, n, p);
  return a != (gunichar)-1 && b != (gunichar)-1 && !(a == '\r' && b == '\n') && StandsAlone(a) && StandsAlone(b);
}

}  // namespace

namespace {

// GetTextCaretEdges of a text read left to right whose long characters are
// parted (PartText), as GetTextExtentExPoint measures it: the edges of what
// is left from its layout, each stretch cut from its own layout after a few
// bytes of the character before it (a boundary inside the character takes
// the place of the one before it), and what follows a stretch moved right
// by its width.
void PartedCaretEdges(HDC hdc, const char* text, int count, const PartedText& parted, int* const out[4]) {
  const std::string& left = parted.shortened;
  std::vector<int> shown[4], piece[4];
  int* shownOut[4];
  int* pieceOut[4];
  for (int i = 0; i < 4; ++i) {
    shown[i].assign(left.size() + 1, 0);
    shownOut[i] = shown[i].data();
  }
  quilex::GetTextCaretEdges(hdc, left.data(), (int)left.size(), shownOut[0], shownOut[1], shownOut[2], shownOut[3]);
  int64_t shift = 0;
  size_t b = 0, s = 0;
  auto keep = [&](size_t to) {
    for (; b < to; ++b, ++s)
      for (int i = 0; i < 4; ++i)
        if (out[i]) out[i][b] = ExtentOf((double)(shown[i][s] + shift));
  };
  for (const PartedText::Cut& cut : parted.cuts) {
    keep(cut.from);
    for (int i = 0; i < 4; ++i) {
      piece[i].assign(cut.to - cut.context + 1, 0);
      pieceOut[i] = piece[i].data();
    }
    quilex::GetTextCaretEdges(hdc, text + cut.context, (int)(cut.to - cut.context), pieceOut[0], pieceOut[1],
                              pieceOut[2], pieceOut[3]);
    SIZE before{}, whole{};
    GetTextExtentPoint32(hdc, text + cut.context, (int)(cut.from - cut.context), &before);
    GetTextExtentPoint32(hdc, text + cut.context, (int)(cut.to - cut.context), &whole);
    for (; b < cut.to; ++b)
      for (int i = 0; i < 4; ++i)
        if (out[i])
          out[i][b] = ExtentOf(
              (double)(shown[i][s] + shift + std::max<int64_t>(0, (int64_t)piece[i][b - cut.context] - before.cx)));
    shift += whole.cx - before.cx;
  }
  keep((size_t)count + 1);
}

}  // namespace

BOOL quilex::GetTextCaretEdges(HDC hdc, const char* text, int count, int* caret, int* other, int* lead, int* trail) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  Realized* rf = CurrentFont(dc);
  const double sx = std::fabs(dc->ScaleX());
  if (IsSymbolFont(dc)) {  // a cell a byte, left to right
    for (int b = 0; b <= count; ++b) {
      const int x = ExtentOf((double)SymbolCell(rf) * b / sx);
      if (caret) caret[b] = x;
      if (other) other[b] = x;
      if (lead) lead[b] = x;
      if (trail) trail[b] = b < count ? ExtentOf((double)SymbolCell(rf) * (b + 1) / sx) : x;
    }
    return TRUE;
  }
  if (count > (int)kCharacterMost && !RightToLeftReading(dc) && !HoldsRightToLeft(text, count)) {
    PartedText parted;  // (its own: the layouts of the pieces may be parted again)
    if (PartText(text, (size_t)count, parted)) {
      int* const out[4] = {caret, other, lead, trail};
      PartedCaretEdges(hdc, text, count, parted, out);
      return TRUE;
    }
  }
  ValidLayout v(dc, rf, text, count);
  std::vector<int> chars;
  std::vector<int64_t> c, o, ld, tr;
  CaretEdges(PangoOf(v.lay), chars, c, o, ld, tr);
  size_t k = 0;  // the laid-out boundary at or after the byte
  for (int b = 0; b <= count; ++b) {
    const int lb = b == count ? v.length : v.At(b);
    while (k < chars.size() && chars[k] < lb) ++k;
    const bool boundary = b == count || k >= chars.size() || chars[k] == lb;
    if (!boundary && b > 0) {  // inside a character: the boundary before
      if (caret) caret[b] = caret[b - 1];
      if (other) other[b] = other[b - 1];
      if (lead) lead[b] = lead[b - 1];
      if (trail) trail[b] = trail[b - 1];
      continue;
    }
    if (caret) caret[b] = LogicalOf(c[k], rf, sx);
    if (other) other[b] = LogicalOf(o[k], rf, sx);
    // (the character from b; at the end none: the caret's place)
    const bool last = b == count || k >= ld.size();
    if (lead) lead[b] = last ? LogicalOf(c[k], rf, sx) : LogicalOf(ld[k], rf, sx);
    if (trail) trail[b] = last ? LogicalOf(c[k], rf, sx) : LogicalOf(tr[k], rf, sx);
  }
  return TRUE;
}

int quilex::TextPosAtX(const char* text, int count, const int* caret, const int* other, const int* lead,
                       const int* trail, long x, long* dist) {
  if (count <= 0 || !text || !caret || !other) {
    if (dist) *dist = count >= 0 && caret ? std::labs(x - caret[0]) : 0;
    return 0;
  }
  // the caret position after the one at i (a character as the user sees
  // it: a letter with its marks, an emoji sequence, a flag, "\r\n")
  std::vector<char> stop;
  CursorStops(text, (size_t)count, stop);
  auto next = [&](int i) {
    for (++i; i < count && !stop[(size_t)i];) ++i;
    return i;
  };
  // on a character's glyph: the boundary on the side of the half clicked
  if (lead && trail)
    for (int i = 0, j; i < count; i = j) {
      j = next(i);
      const long l = lead[i], t = trail[i];
      if (x >= std::min(l, t) && x < std::max(l, t)) {
        if (dist) *dist = 0;
        return std::labs(x - l) <= std::labs(x - t) ? i : j;
      }
    }
  // else the boundary with the edge nearest to x, the first of equals
  auto distance = [&](int i) { return std::min(std::labs(caret[i] - x), std::labs(other[i] - x)); };
  int best = 0;
  long bestDist = distance(0);
  for (int i = 0; i < count;) {
    i = next(i);
    const long d = distance(i);
    if (d < bestDist) best = i, bestDist = d;
  }
  if (dist) *dist = bestDist;
  return best;
}

namespace quilex::gdi {

namespace {
// Whether code point c (after `prev`) may belong to the character before
// it whatever that is: a mark, a joiner, what follows a joiner or a virama,
// Hangul jamo and syllables, emoji modifiers and tags, signs that join the
// character after them.  (A character longer than kCharacterMost holds
// nothing else after its first code point; more is allowed.)
bool MayExtend(gunichar c, gunichar prev) {
  if (prev == 0x200D || (prev != (gunichar)-1 && g_unichar_combining_class(prev) == 9)) return true;
  if (c == (gunichar)-1) return false;
  if (c < 0x300) return false;
  return g_unichar_ismark(c) || c == 0x200C || c == 0x200D || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F) || (c >= 0x600 && c <= 0x605) || c == 0x6DD || c == 0x70F || c == 0x8E2 ||
         c == 0xD4E;
}
}  // namespace

bool PartsALongCharacter(const char* text, size_t count, size_t pos) {
  if (!OnCaretGrid(text, count, pos) || pos < kCharacterMost) return false;
  const CaretWindow w(text, count, pos - kCharacterMost, pos, kCaretLookBack);
  return !w.Stop(pos) && PartedAt(w, text, count, pos);
}

std::vector<size_t> LongCharacterParts(const char* text, size_t count) {
  std::vector<size_t> parts;
  if (count <= kCharacterMost) return parts;
  // stretches of code points that may extend the one before them, long
  // enough to hold a place where a character is parted: those places are
  // looked at only there
  size_t from = 0;  // where the stretch started (its first code point's predecessor)
  gunichar prev = (gunichar)-1;
  auto look = [&](size_t a, size_t b) {
    if (b - a <= kCharacterMost) return;
    for (size_t g = (a / kCharacterMost + 1) * kCharacterMost; g < b; g += kCharacterMost) {
      const size_t p = UnitAtOrAfter(text, count, g);
      if (p < b && PartsALongCharacter(text, count, p)) parts.push_back(p);
    }
  };
  for (size_t q = 0; q < count;) {
    const unsigned char b = (unsigned char)text[q];
    const gunichar c = b < 0x80 ? b : UnitChar(text, count, q);
    const size_t next = b < 0x80 ? q + 1 : (c == (gunichar)-1 ? q + 1 : (size_t)(g_utf8_next_char(text + q) - text));
    if (!MayExtend(c, prev)) {
      look(from, q);
      from = q;
    }
    prev = c;
    q = std::min(next, count);
  }
  look(from, count);
  return parts;
}

// Whether text[0, n) holds a letter of a script written right to left.
bool HoldsRightToLeft(const char* s, int n) {
  for (int q = 0; q < n;) {
    const unsigned char b = (unsigned char)s[q];
    if (b < 0xD6) {  // (below U+0590)
      ++q;
      continue;
    }
    const gunichar c = UnitChar(s, (size_t)n, (size_t)q);
    if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
      return true;
    q = (int)UnitAtOrAfter(s, (size_t)n, (size_t)q + 1);
  }
  return false;
}

bool PartText(const char* text, size_t count, PartedText& out) {
  out.shortened.clear();
  out.cuts.clear();
  const std::vector<size_t> parts = LongCharacterParts(text, count);
  size_t kept = 0;  // the text from here on is not cut yet
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const size_t p = parts[i], q = parts[i + 1];
    if (quilex::NextCaretPos(text, count, p) != q) continue;  // (not inside one character)
    out.shortened.append(text + kept, p - kept);
    out.cuts.push_back({UnitAtOrAfter(text, count, p - kPartContext), p, q});
    kept = q;
  }
  if (out.cuts.empty()) return false;
  out.shortened.append(text + kept, count - kept);
  return true;
}

}  // namespace quilex::gdi

unsigned long long quilex::TextBytesSearched() { return tTextBytesSearched; }

bool quilex::IsCaretPos(const char* text, size_t count, size_t pos) {
  if (pos == 0 || pos >= count || !text) return true;
  if (IsTrailByte(text[pos]) && UnitAtOrAfter(text, count, pos) != pos) return false;
  if (AloneAt(text, count, UnitBefore(text, count, pos), pos)) return true;
  if (!OnCaretGrid(text, count, pos)) {
    const CaretWindow w(text, count, pos, pos, kCaretLookBack);
    return w.Stop(pos);
  }
  // (where a long character may be parted: the stretch before it as well)
  const CaretWindow w(text, count, pos - std::min(pos, kCharacterMost), pos, kCaretLookBack);
  return w.Stop(pos) || PartedAt(w, text, count, pos);
}

size_t quilex::NextCaretPos(const char* text, size_t count, size_t pos) {
  if (!text || pos >= count) return count;
  if (text[pos] == '\r' && pos + 1 < count && text[pos + 1] == '\n') return pos + 2;
  if (UnitAtOrAfter(text, count, pos) == pos) {  // (a character starts here)
    const size_t next = (unsigned char)text[pos] < 0x80 ? pos + 1 : UnitAtOrAfter(text, count, pos + 1);
    if (next >= count || AloneAt(text, count, pos, next)) return next;
  }
  // the layout's next cursor position near, when no long character may be
  // parted before it
  const size_t grid = GridAfter(text, count, pos);
  {
    const CaretWindow w(text, count, pos, std::min(count, pos + 64), kCaretLookBack);
    for (size_t p = pos + 1; p <= w.end && p <= grid; ++p)
      if (w.Stop(p) && w.Sure(p, count)) return p;
  }
  // else the stretch from kCharacterMost bytes before pos to twice that
  // after it holds the answer: a cursor position, or the second place on
  // the grid after pos, which parts the character
  const CaretWindow w(text, count, pos - std::min(pos, kCharacterMost), std::min(count, pos + 2 * kCharacterMost + 8),
                      kCaretLookBack);
  for (size_t p = pos + 1; p <= w.end; ++p)
    if ((w.Stop(p) && w.Sure(p, count)) || PartedAt(w, text, count, p)) return p;
  return count;  // (not reached: the text's end is a cursor position)
}

size_t quilex::PrevCaretPos(const char* text, size_t count, size_t pos) {
  if (!text || pos == 0) return 0;
  pos = std::min(pos, count);
  if (pos >= 2 && text[pos - 1] == '\n' && text[pos - 2] == '\r') return pos - 2;
  if (UnitAtOrAfter(text, count, pos) == pos) {  // (a character ends here)
    const size_t last = UnitBefore(text, count, pos);
    if (last == 0 || AloneAt(text, count, UnitBefore(text, count, last), last)) return last;
  }
  // the layout's last cursor position near, when the character after it is
  // too short to be parted before pos
  {
    const CaretWindow w(text, count, pos - 1, pos, kCaretLookBack);
    for (size_t p = pos; p-- > w.from;)
      if (w.Stop(p)) {
        if (pos - p <= kCharacterMost + 1) return p;
        break;
      }
  }
  // else the stretch of twice kCharacterMost bytes before pos holds the
  // answer: a cursor position, or the last place on the grid before pos
  const CaretWindow w(text, count, pos - std::min(pos, 2 * kCharacterMost + 8), pos, kCaretLookBack);
  for (size_t p = pos; p-- > w.from;)
    if (w.Stop(p) || PartedAt(w, text, count, p)) return p;
  return w.from;
}

size_t quilex::CaretPosAtOrBefore(const char* text, size_t count, size_t pos) {
  pos = std::min(pos, count);
  return IsCaretPos(text, count, pos) ? pos : PrevCaretPos(text, count, pos);
}

size_t quilex::CaretPosAtOrAfter(const char* text, size_t count, size_t pos) {
  pos = std::min(pos, count);
  return IsCaretPos(text, count, pos) ? pos : NextCaretPos(text, count, pos);
}

size_t quilex::BackspaceFrom(const char* text, size_t count, size_t pos) {
  if (!text || pos == 0) return 0;
  pos = std::min(pos, count);
  const size_t before = PrevCaretPos(text, count, pos);
  const size_t last = UnitBefore(text, count, pos);
  if (last <= before || text[before] == '\r') return before;  // one code point, or a line break
  const CaretWindow w(text, count, pos, pos, kCaretLookBack, true);
  return w.back[pos - w.start] ? last : before;
}

std::vector<std::pair<int, int>> quilex::GetTextRanges(HDC hdc, const char* text, int count, int from, int to) {
  TextWork work;
  std::vector<std::pair<int, int>> out;
  DeviceContext* dc = DC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return out;
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  if (from == to) return out;
  Realized* rf = CurrentFont(dc);
  const double sx = std::fabs(dc->ScaleX());
  if (IsSymbolFont(dc)) {
    out.push_back({ExtentOf((double)SymbolCell(rf) * from / sx), ExtentOf((double)SymbolCell(rf) * to / sx)});
    return out;
  }
  ValidLayout v(dc, rf, text, count);
  PangoLayout* l = PangoOf(v.lay);
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  if (!line) return out;
  std::vector<std::pair<int, int>> all;
  if (PangoSumsHold(l)) {
    int* ranges = nullptr;
    int n = 0;
    pango_layout_line_get_x_ranges(line, v.At(from), v.At(to), &ranges, &n);
    for (int i = 0; i < n; ++i) all.push_back({LogicalOf(ranges[2 * i], rf, sx), LogicalOf(ranges[2 * i + 1], rf, sx)});
    g_free(ranges);
  } else {  // a line wider than Pango's sums: between the edges of its characters
    std::vector<int> chars;
    std::vector<int64_t> caret, other, lead, trail;
    CaretEdges(l, chars, caret, other, lead, trail);
    const int a = v.At(from), b = v.At(to);
    for (size_t k = 0; k < chars.size(); ++k)
      if (chars[k] >= a && chars[k] < b)
        all.push_back({LogicalOf(std::min(lead[k], trail[k]), rf, sx), LogicalOf(std::max(lead[k], trail[k]), rf, sx)});
  }
  std::sort(all.begin(), all.end());
  for (const auto& [a, b] : all) {
    if (b <= a) continue;
    if (!out.empty() && a <= out.back().second) out.back().second = std::max(out.back().second, b);
    else out.push_back({a, b});
  }
  return out;
}

bool quilex::IsLongCharacterPart(const char* text, size_t count, size_t pos) {
  return text && pos < count && quilex::gdi::PartsALongCharacter(text, count, pos);
}

size_t quilex::FirstLongCharacterPart(const char* text, size_t count, size_t from, size_t to) {
  to = std::min(to, count);
  if (!text || from >= to) return SIZE_MAX;
  // (a place that parts a character has kCharacterMost bytes of code points
  // before it that may each belong to the one before them)
  size_t q = from > kCharacterMost ? UnitAtOrAfter(text, count, from - kCharacterMost) : 0;
  size_t stretch = q;  // where the code points that may extend began
  gunichar prev = (gunichar)-1;
  while (q <= to) {
    if (q > from && q - stretch >= kCharacterMost && OnCaretGrid(text, count, q) &&
        quilex::gdi::PartsALongCharacter(text, count, q))
      return q;
    if (q >= count) break;
    const unsigned char b = (unsigned char)text[q];
    const gunichar c = b < 0x80 ? b : UnitChar(text, count, q);
    const size_t next = b < 0x80 ? q + 1 : (c == (gunichar)-1 ? q + 1 : (size_t)(g_utf8_next_char(text + q) - text));
    if (!quilex::gdi::MayExtend(c, prev)) stretch = q;
    prev = c;
    q = std::min(next, count);
  }
  return SIZE_MAX;
}

namespace {
// Whether code point c surely belongs to the character before it (the code
// point `prev`) as every layout groups them: a mark or a joiner after
// anything but a control, an emoji after a joiner, Hangul jamo that go on
// a syllable.
bool SurelyGoesOn(gunichar c, gunichar prev) {
  if (c == (gunichar)-1 || prev == (gunichar)-1) return false;
  const GUnicodeType pt = g_unichar_type(prev);
  if (pt == G_UNICODE_CONTROL || pt == G_UNICODE_LINE_SEPARATOR || pt == G_UNICODE_PARAGRAPH_SEPARATOR) return false;
  if (pt == G_UNICODE_FORMAT && prev != 0x200D && prev != 0x200C) return false;
  const GUnicodeType t = g_unichar_type(c);
  if (t == G_UNICODE_NON_SPACING_MARK || t == G_UNICODE_ENCLOSING_MARK || c == 0x200D || c == 0x200C) return true;
  if (c >= 0x1F3FB && c <= 0x1F3FF) return true;  // skin tones
  if (prev == 0x200D && ((c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF))) return true;
  const bool leading = (prev >= 0x1100 && prev <= 0x115F) || (prev >= 0xA960 && prev <= 0xA97C);
  return leading && ((c >= 0x1100 && c <= 0x11A7) || (c >= 0xA960 && c <= 0xA97C) || (c >= 0xAC00 && c <= 0xD7A3));
}
}  // namespace

size_t quilex::LongCharacterEnd(const char* text, size_t count, size_t pos) {
  if (!text || pos >= count) return count;
  gunichar prev = pos > 0 ? UnitChar(text, count, UnitBefore(text, count, pos)) : (gunichar)-1;
  constexpr int kAskedMost = 16;  // layouts asked before taking the next caret position as the end
  int asked = 0;
  for (size_t q = pos; q < count;) {
    const unsigned char b = (unsigned char)text[q];
    const gunichar c = b < 0x80 ? b : UnitChar(text, count, q);
    if (q > pos && !SurelyGoesOn(c, prev)) {
      if (quilex::IsCaretPos(text, count, q) && !quilex::gdi::PartsALongCharacter(text, count, q)) return q;
      if (++asked > kAskedMost) return quilex::NextCaretPos(text, count, q);
    }
    prev = c;
    q = b < 0x80 || c == (gunichar)-1 ? q + 1 : std::min(count, (size_t)(g_utf8_next_char(text + q) - text));
  }
  return count;
}
