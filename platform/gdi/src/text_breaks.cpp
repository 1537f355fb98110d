// Line breaks: where a wrapped line may break (IsLineBreakPos,
// NextLineBreak, LineBreakAtOrBefore; the rule is stated in
// <platform/linebreaks.h>).
//
// For every caller: a break is a caret position, never beside a line break;
// an answer looks at the text near its position only (kLineBreakReach bytes
// after it at the most), and a layout of a stretch is kept for the answers
// that follow along the text.  Relies on text_caret.cpp for caret positions
// and the code points of a text.
#include <pango/pango.h>
#include <platform/linebreaks.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "text_internal.h"

using namespace quilex::gdi;

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// The scripts whose line breaks Pango finds with a dictionary of their
// words (Thai, where its build has one), asked once: the others of complex
// context (Lao, Khmer, Burmese) break between their syllables.
bool HasWordDictionary(GUnicodeScript script) {
  struct Probe {
    GUnicodeScript script;
    const char* words;  // two words of the script, no blank between them
  };
  static const Probe kProbes[] = {
      {G_UNICODE_SCRIPT_THAI,
       "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
       "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A"},
      {G_UNICODE_SCRIPT_LAO,
       "\xE0\xBA\xAA\xE0\xBA\xB0\xE0\xBA\x9A\xE0\xBA\xB2\xE0\xBA\x8D\xE0\xBA\x94\xE0\xBA\xB5"
       "\xE0\xBA\x97\xE0\xBB\x88\xE0\xBA\xB2\xE0\xBA\x99"},
      {G_UNICODE_SCRIPT_KHMER,
       "\xE1\x9E\x9F\xE1\x9E\xBD\xE1\x9E\x9F\xE1\x9F\x92\xE1\x9E\x8F\xE1\x9E\xB8"
       "\xE1\x9E\x96\xE1\x9E\xB7\xE1\x9E\x97\xE1\x9E\x96"},
      {G_UNICODE_SCRIPT_MYANMAR,
       "\xE1\x80\x99\xE1\x80\x84\xE1\x80\xBA\xE1\x80\xB9\xE1\x80\x82\xE1\x80\x9C\xE1\x80\xAC"
       "\xE1\x80\x95\xE1\x80\xAB"},
  };
  static const std::vector<GUnicodeScript> withDictionary = [] {
    std::vector<GUnicodeScript> out;
    for (const Probe& p : kProbes) {
      const int n = (int)std::strlen(p.words);
      const glong chars = g_utf8_strlen(p.words, n);
      std::vector<PangoLogAttr> attrs((size_t)chars + 1);
      pango_get_log_attrs(p.words, n, -1, pango_language_get_default(), attrs.data(), (int)chars + 1);
      for (glong i = 1; i < chars; ++i)
        if (attrs[(size_t)i].is_line_break) {
          out.push_back(p.script);
          break;
        }
    }
    return out;
  }();
  return std::find(withDictionary.begin(), withDictionary.end(), script) != withDictionary.end();
}

// Whether a character belongs to a script written without blanks between
// its words (Chinese, Japanese, Thai, Lao, Khmer, Burmese and their
// neighbours), or is one of the punctuation and signs of full width those
// are written with: a line may break beside it where its rules allow.
bool WrittenWithoutBlanks(gunichar c) {
  if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF) || (c >= 0xFE30 && c <= 0xFE4F) ||
      (c >= 0xFF00 && c <= 0xFFEF))
    return true;
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_BOPOMOFO:
    case G_UNICODE_SCRIPT_YI:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_LAO:
    case G_UNICODE_SCRIPT_KHMER:
    case G_UNICODE_SCRIPT_MYANMAR:
    case G_UNICODE_SCRIPT_TAI_THAM:
    case G_UNICODE_SCRIPT_TAI_VIET:
    case G_UNICODE_SCRIPT_TAI_LE:
    case G_UNICODE_SCRIPT_NEW_TAI_LUE: return true;
    default: return false;
  }
}

// Whether a character is of a script of complex context (its words run
// together) whose breaks Pango has no dictionary for.
bool SyllableBroken(gunichar c) {
  return g_unichar_break_type(c) == G_UNICODE_BREAK_COMPLEX_CONTEXT && !HasWordDictionary(g_unichar_get_script(c));
}

// In such a script a line breaks between letters: before a letter (not a
// vowel written after its consonant, not a Burmese consonant that ends the
// syllable before it), never after a vowel written before its consonant or
// after a virama.
bool SyllableStartsAt(const char* s, size_t n, size_t before, size_t p) {
  const gunichar a = UnitChar(s, n, before), b = UnitChar(s, n, p);
  if (a == (gunichar)-1 || b == (gunichar)-1 || g_unichar_type(b) != G_UNICODE_OTHER_LETTER) return false;
  if ((a >= 0x0E40 && a <= 0x0E44) || (a >= 0x0EC0 && a <= 0x0EC4) || g_unichar_combining_class(a) == 9) return false;
  switch (b) {
    case 0x0E2F:
    case 0x0E30:
    case 0x0E32:
    case 0x0E33:
    case 0x0E45:  // Thai vowels after their consonant
    case 0x0EAF:
    case 0x0EB0:
    case 0x0EB2:
    case 0x0EB3:
    case 0x0EBD: return false;  // Lao ones
    default: break;
  }
  // a Burmese consonant that its killer (asat) closes onto the syllable
  // before it, or that its virama stacks onto the next one
  const size_t next = (size_t)(g_utf8_next_char(s + p) - s);
  return next >= n || !(UnitChar(s, n, next) == 0x103A || UnitChar(s, n, next) == 0x1039);
}

// Characters of context a break needs around it (UAX #14 looks a few
// characters back and ahead; over digits and their signs further), and the
// bytes of a run of a script broken by a dictionary seen on either side.
constexpr size_t kBreakContext = 32;
constexpr size_t kDictionaryContext = 256;
// Bytes laid out after the position asked about, so that the next few
// answers along a text come from the same layout.
constexpr size_t kBreakAhead = 2048;
static_assert(4 * kBreakContext + kDictionaryContext + kCaretAhead + 8 <= quilex::kLineBreakReach);

// Pango's line breaks of a stretch of a text, kept for the stretch last
// laid out on this thread.
struct BreakWindow {
  const char* text = nullptr;
  size_t count = 0, start = 0, end = 0;
  std::string bytes;      // text[start, end) when laid out
  std::vector<char> brk;  // per byte boundary from start: a line may break there
  // Whether it holds the stretch [a, b) of text[0, n) as it stands (the
  // context of an answer: the bytes outside it do not change the answer)
  bool Holds(const char* s, size_t n, size_t a, size_t b) const {
    return text == s && count == n && start <= a && b <= end &&
           std::memcmp(bytes.data() + (a - start), s + a, b - a) == 0;
  }
};

// Where the context of a break at p starts and ends.
void BreakContext(const char* s, size_t n, size_t p, size_t& a, size_t& b) {
  a = p;
  for (size_t k = 0; k < kBreakContext && a > 0 && !IsBlankByte(s[a - 1]) && s[a - 1] != '\n' && s[a - 1] != '\r'; ++k)
    a = UnitBefore(s, n, a);
  b = p;
  for (size_t k = 0; k < kBreakContext && b < n && !IsBlankByte(s[b]) && s[b] != '\n' && s[b] != '\r'; ++k)
    b = UnitAtOrAfter(s, n, b + 1);
  // a run of a script broken by its words: as much of it as a dictionary needs
  auto dictionary = [&](size_t q) {
    const gunichar c = UnitChar(s, n, q);
    return c != (gunichar)-1 && g_unichar_break_type(c) == G_UNICODE_BREAK_COMPLEX_CONTEXT;
  };
  for (const size_t most = p > kDictionaryContext ? p - kDictionaryContext : 0;
       a > most && dictionary(UnitBefore(s, n, a));)
    a = UnitBefore(s, n, a);
  for (const size_t most = std::min(n, p + kDictionaryContext); b < most && dictionary(b);)
    b = UnitAtOrAfter(s, n, b + 1);
}

// Whether Pango's rules let a line break at p (a boundary of code points)
// whose context is [a, b) (BreakContext).
bool PangoBreakAt(const char* s, size_t n, size_t p, size_t a, size_t b) {
  thread_local BreakWindow w;
  if (!w.Holds(s, n, a, b)) {
    w.text = s, w.count = n, w.start = a;
    w.end = UnitAtOrAfter(s, n, std::min(n, std::max(b, p + kBreakAhead)));
    w.bytes.assign(s + a, w.end - a);
    w.brk.assign(w.bytes.size() + 1, 0);
    LogAttrsOf(w.bytes.data(), w.bytes.size(),
               [&](size_t i, const PangoLogAttr& attr) { w.brk[i] = attr.is_line_break; });
  }
  return w.brk[p - w.start] != 0;
}

}  // namespace

namespace {
// Whether a code point joins the character before it whatever that is (a
// mark that takes no room of its own, or one that encloses), unless that
// one is a control or a line break.
bool ExtendsAlways(gunichar c) {
  const GUnicodeType t = g_unichar_type(c);
  return t == G_UNICODE_NON_SPACING_MARK || t == G_UNICODE_ENCLOSING_MARK;
}

// IsLineBreakPos; `reach` grows to the byte after the last one the answer
// looked at.
bool LineBreakAt(const char* text, size_t count, size_t pos, size_t& reach) {
  if (!text || pos == 0 || pos >= count) return false;
  reach = std::max(reach, pos + 1);
  const char prev = text[pos - 1], next = text[pos];
  if (prev == '\r' || prev == '\n' || next == '\r' || next == '\n' || IsBlankByte(next)) return false;
  if (IsTrailByte(next) && UnitAtOrAfter(text, count, pos) != pos) return false;
  // after blanks, before what follows them
  if (IsBlankByte(prev)) return quilex::IsCaretPos(text, count, pos);
  const size_t before = UnitBefore(text, count, pos);
  const gunichar a = UnitChar(text, count, before), b = UnitChar(text, count, pos);
  // between two marks no character ends (unless a long one is parted
  // there): a run of thousands of marks costs its length, not its square
  if (a != (gunichar)-1 && b != (gunichar)-1 && g_unichar_ismark(a) && ExtendsAlways(b) &&
      !OnCaretGrid(text, count, pos))
    return false;
  if (a != (gunichar)-1 && g_unichar_ismark(a)) {  // (a mark on a blank goes with its blank)
    const size_t start = quilex::PrevCaretPos(text, count, pos);
    if (IsBlankByte(text[start]) && quilex::IsCaretPos(text, count, pos)) return true;
  }
  // beside a character of a script written without blanks, where its rules allow
  if (!(a != (gunichar)-1 && WrittenWithoutBlanks(a)) && !(b != (gunichar)-1 && WrittenWithoutBlanks(b))) return false;
  reach = std::max(reach, std::min(count, pos + kCaretAhead));
  if (!quilex::IsCaretPos(text, count, pos)) return false;
  if (a != (gunichar)-1 && b != (gunichar)-1 && SyllableBroken(a) && SyllableBroken(b) &&
      g_unichar_get_script(a) == g_unichar_get_script(b))
    return SyllableStartsAt(text, count, before, pos);
  size_t from = 0, to = 0;
  BreakContext(text, count, pos, from, to);
  reach = std::max(reach, to);
  return PangoBreakAt(text, count, pos, from, to);
}
}  // namespace

bool quilex::IsLineBreakPos(const char* text, size_t count, size_t pos) {
  size_t reach = 0;
  return LineBreakAt(text, count, pos, reach);
}

size_t quilex::NextLineBreak(const char* text, size_t count, size_t pos) {
  if (!text || pos >= count) return count;
  for (size_t p = UnitAtOrAfter(text, count, pos + 1); p < count; p = UnitAtOrAfter(text, count, p + 1))
    if (IsLineBreakPos(text, count, p)) return p;
  return count;
}

size_t quilex::LineBreakAtOrBefore(const char* text, size_t count, size_t from, size_t pos, size_t* reach) {
  size_t looked = pos;
  size_t found = from;
  // stretches back from pos, each looked through from its start (as one
  // layout answers along a text), so that a long stretch without a break is
  // laid out once and not again before every character; the first ones
  // short, as a break is most often near
  size_t stretch = 16;
  for (size_t hi = std::min(pos, count); text && hi > from && found == from;
       stretch = std::min(2 * stretch, kBreakAhead / 2)) {
    const size_t lo = hi - from > stretch ? UnitAtOrAfter(text, count, hi - stretch) : from;
    for (size_t p = UnitAtOrAfter(text, count, lo + 1); p <= hi; p = UnitAtOrAfter(text, count, p + 1)) {
      if (LineBreakAt(text, count, p, looked)) found = p;
      if (p >= count) break;
    }
    hi = lo;
  }
  if (reach) *reach = looked;
  return found;
}
