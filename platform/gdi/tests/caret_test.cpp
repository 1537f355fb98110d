// Caret positions: the characters a user sees as one, as the layout that
// draws them has its cursor positions, answered from the text near the
// position asked about.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <platform/gdisurface.h>
#include <platform/testing/scripts.h>

#include "pixel_support.h"

using gditest::Canvas;
using quilex::testing::Utf8;

namespace {

std::vector<size_t> Stops(const std::string& t) {
  std::vector<size_t> out;
  for (size_t p = 0; p <= t.size(); ++p)
    if (quilex::IsCaretPos(t.data(), t.size(), p)) out.push_back(p);
  return out;
}

// Pango's cursor positions of a whole valid text, byte by byte, each line
// laid out on its own (its ends are cursor positions).
std::vector<char> WholeStops(const std::string& t) {
  const glong chars = g_utf8_strlen(t.data(), (gssize)t.size());
  std::vector<PangoLogAttr> attrs((size_t)chars + 1);
  pango_get_log_attrs(t.data(), (int)t.size(), -1, pango_language_get_default(), attrs.data(), (int)chars + 1);
  std::vector<char> stop(t.size() + 1, 0);
  size_t c = 0;
  for (size_t b = 0;; b = (size_t)(g_utf8_next_char(t.data() + b) - t.data()), ++c) {
    stop[b] = attrs[c].is_cursor_position;
    if (b >= t.size()) break;
  }
  for (size_t b = 1; b < t.size(); ++b)
    if ((t[b] == '\r' || t[b] == '\n' || t[b - 1] == '\r' || t[b - 1] == '\n') && !(t[b - 1] == '\r' && t[b] == '\n'))
      stop[b] = 1;
  stop[0] = stop[t.size()] = 1;
  return stop;
}

// Checks every answer for every byte of t against the cursor positions of
// the whole text.
void ExpectAnswersOfTheWholeText(const std::string& t, const std::string& what) {
  const std::vector<char> whole = WholeStops(t);
  for (size_t p = 0; p <= t.size(); ++p) {
    ASSERT_EQ(quilex::IsCaretPos(t.data(), t.size(), p), whole[p] != 0) << what << ", byte " << p;
    size_t next = p + 1;
    while (next < t.size() && !whole[next]) ++next;
    ASSERT_EQ(quilex::NextCaretPos(t.data(), t.size(), p), std::min(next, t.size())) << what << ", byte " << p;
    size_t prev = p == 0 ? 0 : p - 1;
    while (prev > 0 && !whole[prev]) --prev;
    ASSERT_EQ(quilex::PrevCaretPos(t.data(), t.size(), p), prev) << what << ", byte " << p;
  }
}

const std::string kAcute = Utf8(0x301), kJose = "Jose" + kAcute;

}  // namespace

// Each user-perceived character is whole between two caret positions: a
// letter with its marks, a pointed Hebrew letter, an Arabic letter with its
// vowel, a Thai consonant with its tone mark, an emoji with its skin tone or
// joined to others, a flag, a Hangul syllable of jamo, "\r\n"; a byte of no
// valid character stands alone.  Backspace takes a mark alone where the
// layout says it may (Thai, Hebrew), else the whole character.
TEST(GdiCaret, CaretPositionsAreTheBoundariesOfWhatTheUserSeesAsOneCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> stops;
    std::vector<std::pair<size_t, size_t>> backspace;  // from a caret position, back to
  } cases[] = {
      {"a letter with a combining accent", kJose, {0, 1, 2, 3, 6}, {{6, 3}}},
      {"Hebrew with points",
       Utf8(0x5E9) + Utf8(0x5B8) + Utf8(0x5C1) + Utf8(0x5DC) + Utf8(0x5D5) + Utf8(0x5B9) + Utf8(0x5DD),
       {0, 6, 8, 12, 14},
       {{6, 4}, {12, 10}}},
      {"Arabic with vowels",
       Utf8(0x645) + Utf8(0x64E) + Utf8(0x631) + Utf8(0x652) + Utf8(0x62D) + Utf8(0x64E),
       {0, 4, 8, 12},
       {}},
      {"Thai with a tone mark", Utf8(0xE01) + Utf8(0xE48) + Utf8(0xE2D) + Utf8(0xE19), {0, 6, 9, 12}, {{6, 3}}},
      {"an emoji with a skin tone", "a" + Utf8(0x1F44D) + Utf8(0x1F3FD) + "b", {0, 1, 9, 10}, {{9, 1}}},
      {"joined emoji", Utf8(0x1F468) + Utf8(0x200D) + Utf8(0x1F469) + Utf8(0x200D) + Utf8(0x1F467), {0, 18}, {{18, 0}}},
      {"flags", Utf8(0x1F1E9) + Utf8(0x1F1EA) + Utf8(0x1F1EB) + Utf8(0x1F1F7), {0, 8, 16}, {{8, 0}, {16, 8}}},
      {"an odd flag half at the end", Utf8(0x1F1E9) + Utf8(0x1F1EA) + Utf8(0x1F1EB), {0, 8, 12}, {}},
      {"Hangul of jamo", Utf8(0x1112) + Utf8(0x1161) + Utf8(0x11AB) + "x", {0, 9, 10}, {}},
      {"a line break", "a\r\nb", {0, 1, 3, 4}, {{3, 1}}},
      {"a letter with a joiner at a line's end",
       Utf8(0xD23) + Utf8(0xD4D) + Utf8(0x200D) + "\r\na",
       {0, 9, 11, 12},
       {}},
      {"a joiner after an emoji, then a letter of an Indic script",
       "b" + kAcute + Utf8(0x1F468) + Utf8(0x200D) + Utf8(0x915),
       {0, 3, 10, 13},
       {}},
      {"bytes of no character",
       "\xFF"
       "a\xC3\xA9\xC3",
       {0, 1, 2, 4, 5},
       {{5, 4}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& t = c.text;
    EXPECT_EQ(Stops(t), c.stops);
    for (size_t p = 0; p <= t.size(); ++p) {
      const auto after = std::upper_bound(c.stops.begin(), c.stops.end(), p);
      const auto before = std::lower_bound(c.stops.begin(), c.stops.end(), p);
      EXPECT_EQ(quilex::NextCaretPos(t.data(), t.size(), p), after == c.stops.end() ? t.size() : *after) << p;
      EXPECT_EQ(quilex::PrevCaretPos(t.data(), t.size(), p), before == c.stops.begin() ? 0 : *(before - 1)) << p;
      EXPECT_EQ(quilex::CaretPosAtOrBefore(t.data(), t.size(), p), *(after - 1)) << p;
    }
    for (const auto& [from, to] : c.backspace) EXPECT_EQ(quilex::BackspaceFrom(t.data(), t.size(), from), to) << from;
  }
}

// Each answer, found from the text near the position, is the one the
// cursor positions of the whole text give, in texts of every script with
// characters longer than the stretch looked at first (a letter with
// hundreds of marks, runs of flags and of joined emoji).  Fixed seeds.
TEST(GdiCaret, AnswersNearAPositionAreThoseOfTheWholeText) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    std::string t;
    while (t.size() < 3000) {
      t += quilex::testing::ScriptText(rng, 200);
      switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
        case 0:  // a letter with hundreds of marks
          t += "e";
          for (int k = std::uniform_int_distribution<int>(100, 400)(rng); k > 0; --k) t += kAcute;
          break;
        case 1:  // a run of flag halves, odd or even
          for (int k = std::uniform_int_distribution<int>(60, 130)(rng); k > 0; --k) t += Utf8(0x1F1E6 + k % 26);
          break;
        case 2:  // a long chain of joined emoji
          t += Utf8(0x1F468);
          for (int k = std::uniform_int_distribution<int>(30, 80)(rng); k > 0; --k) t += Utf8(0x200D) + Utf8(0x1F469);
          break;
        default: break;
      }
    }
    ExpectAnswersOfTheWholeText(t, "seed " + std::to_string(seed));
  }
}

// The same for texts of code points of every kind next to each other, as
// damaged or unusual texts have them: joiners after emoji and before
// letters of Indic scripts, marks on blanks and digits, runs of joiners,
// jamo, regional indicators, tags and prepended letters, controls and line
// breaks.  (Blanks, digits, emoji and joiners take the script of the letter
// before them, however far back, and an Indic script's rules then decide
// the cursor position after a joiner.)  Fixed seeds.
TEST(GdiCaret, AnswersNearAPositionHoldForCodePointsOfEveryKind) {
  const std::pair<uint32_t, uint32_t> kinds[] = {
      {'a', 'z'},         {'0', '9'},         {' ', ' '},         {'\r', '\r'},       {'\n', '\n'},
      {0xE0, 0xFF},       {0x300, 0x36F},     {0x20D0, 0x20F0},   {0xFE00, 0xFE0F},   {0xE0100, 0xE01EF},
      {0x200C, 0x200D},   {0x200D, 0x200D},   {0x1F300, 0x1F64F}, {0x1F3FB, 0x1F3FF}, {0x1F1E6, 0x1F1FF},
      {0xE0020, 0xE007F}, {0x1100, 0x115F},   {0x1160, 0x11A7},   {0x11A8, 0x11FF},   {0xAC00, 0xD7A3},
      {0x915, 0x94D},     {0x995, 0x9CD},     {0xB95, 0xBCD},     {0xD15, 0xD4E},     {0xD9A, 0xDDF},
      {0xE01, 0xE4E},     {0xE81, 0xECD},     {0x1000, 0x103E},   {0x1780, 0x17D3},   {0x5D0, 0x5EA},
      {0x5B0, 0x5C7},     {0x600, 0x605},     {0x621, 0x65F},     {0x4E00, 0x4E50},   {0x3040, 0x309F},
      {0xFF61, 0xFF9F},   {0x110BD, 0x110BD}, {0x1, 0x1F},        {0x7F, 0x9F},       {0x2028, 0x2029},
      {0x203C, 0x203C},   {0x2600, 0x27BF},
  };
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    std::string t;
    while (t.size() < 400) {
      const auto& [from, to] = kinds[std::uniform_int_distribution<size_t>(0, std::size(kinds) - 1)(rng)];
      // now and then a run of one kind
      for (int k = std::uniform_int_distribution<int>(0, 9)(rng) ? 1 : std::uniform_int_distribution<int>(2, 40)(rng);
           k > 0; --k)
        t += Utf8(std::uniform_int_distribution<uint32_t>(from, to)(rng));
    }
    ExpectAnswersOfTheWholeText(t, "seed " + std::to_string(seed));
  }
}

// A click on a character of several code points lands beside it whole: on
// its right half after it (after the accent of "é" written with a combining
// accent, after a skin tone, after a flag's second half), on its left half
// before it.
TEST(GdiCaret, AClickOnACharacterOfSeveralCodePointsLandsBesideIt) {
  Canvas c(10, 10);
  LOGFONT lf{};
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Tahoma");
  HFONT f = CreateFontIndirect(&lf);
  SelectObject(c.dc, f);
  struct Case {
    std::string text;
    size_t from, to;  // the character clicked
  } cases[] = {
      {kJose, 3, 6},
      {"x" + Utf8(0x1F44D) + Utf8(0x1F3FD) + "y", 1, 9},
      {"x" + Utf8(0x1F1E9) + Utf8(0x1F1EA) + "y", 1, 9},
      {Utf8(0x5E9) + Utf8(0x5B8) + Utf8(0x5C1) + Utf8(0x5DC), 0, 6},
      {Utf8(0xE01) + Utf8(0xE48) + Utf8(0xE2D), 0, 6},
  };
  for (const Case& k : cases) {
    const std::string& t = k.text;
    SCOPED_TRACE(t);
    const size_t n = t.size();
    std::vector<int> caret(n + 1), other(n + 1), lead(n + 1), trail(n + 1);
    ASSERT_TRUE(
        quilex::GetTextCaretEdges(c.dc, t.data(), (int)n, caret.data(), other.data(), lead.data(), trail.data()));
    // (the character's glyphs: between its leading and trailing edges)
    const int left = std::min(lead[k.from], trail[k.from]), right = std::max(lead[k.from], trail[k.from]);
    ASSERT_GT(right, left);
    EXPECT_EQ(trail[k.from], lead[k.to]);
    for (int x = left; x < right; ++x) {
      // (the half nearer its leading edge: its start)
      const int want = (int)(std::abs(x - lead[k.from]) <= std::abs(x - trail[k.from]) ? k.from : k.to);
      EXPECT_EQ(quilex::TextPosAtX(t.data(), (int)n, caret.data(), other.data(), lead.data(), trail.data(), x), want)
          << "x " << x << " of " << left << " to " << right;
    }
  }
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// Flags pair their regional indicators from the first of a run on, as the
// layout pairs them, in runs of up to 512 flags; in a longer run the
// pairing follows the place (a step there looks at the last 4 KB, not at
// the megabyte before it), and every answer still parts the run into
// whole flags, one indicator or three at the most where the two ways meet.
TEST(GdiCaret, StepsInALongRunOfFlagsLookAtWhatIsNearThem) {
  auto flags = [](size_t indicators) {
    std::string t;
    for (size_t k = 0; k < indicators; ++k) t += Utf8(0x1F1E6 + (uint32_t)(k * 7 % 26));
    return t;
  };
  // up to the bound: the layout's pairs, from either end of the run
  for (const std::string& t : {"x" + flags(1024) + "y", "ab" + flags(1023)})
    ExpectAnswersOfTheWholeText(t, "a run of 1024 indicators or fewer");
  // a megabyte of flags: the answers in its middle and at its end stay when
  // the run starts an indicator later
  const std::string whole = flags(1 << 18);
  std::string later = whole;
  later.replace(0, 4, "abcd");
  for (size_t at : {whole.size() / 2, whole.size() / 2 + 4, whole.size() - 4, whole.size() - 8}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(quilex::IsCaretPos(whole.data(), whole.size(), at), quilex::IsCaretPos(later.data(), later.size(), at));
    EXPECT_EQ(quilex::NextCaretPos(whole.data(), whole.size(), at),
              quilex::NextCaretPos(later.data(), later.size(), at));
    EXPECT_EQ(quilex::PrevCaretPos(whole.data(), whole.size(), at),
              quilex::PrevCaretPos(later.data(), later.size(), at));
  }
  // a run of 1300 indicators after 0 to 3 bytes: steps both ways stop at
  // the caret positions, each one to three indicators on
  for (size_t lead = 0; lead < 4; ++lead) {
    SCOPED_TRACE(lead);
    const std::string t = std::string(lead, 'a') + flags(1300);
    std::vector<size_t> forth, back;
    for (size_t p = 0; p < t.size(); p = quilex::NextCaretPos(t.data(), t.size(), p)) forth.push_back(p);
    forth.push_back(t.size());
    for (size_t p = t.size(); p > 0; p = quilex::PrevCaretPos(t.data(), t.size(), p)) back.push_back(p);
    back.push_back(0);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(forth, back);
    EXPECT_EQ(forth, Stops(t));
    for (size_t i = lead + 1; i < forth.size(); ++i) {
      const size_t step = forth[i] - forth[i - 1];
      ASSERT_TRUE(step == 4 || step == 8 || step == 12) << "at byte " << forth[i - 1] << ": " << step;
    }
  }
}

namespace {

// The bytes looked through for caret positions while `call` runs.
template <class F>
unsigned long long Searched(F&& call) {
  const unsigned long long before = quilex::TextBytesSearched();
  call();
  return quilex::TextBytesSearched() - before;
}

}  // namespace

// A character of thousands of code points (a letter with marks, Hangul
// jamo, emoji joined to each other, enclosing marks) is parted about every
// kilobyte: a step in it, either way, looks at a few kilobytes whatever its
// length, the steps forth and back stop at the same places, each piece is
// whole code points of at most 2 KB, and every cursor position of the
// layout stays one.  At 2,000 and 20,000 code points: a walk through the
// character costs a few times its bytes at either length (ten times the
// character, about ten times the walk).
TEST(GdiCaret, AStepInACharacterOfThousandsOfCodePointsLooksAtAFewKilobytes) {
  constexpr unsigned long long kStepMost = 16 * 1024;
  const struct Kind {
    const char* name;
    std::string unit;
  } kinds[] = {{"combining accents", kAcute},
               {"Hangul leading jamo", Utf8(0x1100)},
               {"joined women", Utf8(0x200D) + Utf8(0x1F469)},
               {"enclosing circles", Utf8(0x20DD)}};
  for (const Kind& k : kinds) {
    for (int size = 0; size < 2; ++size) {
      const size_t n = size ? 20000 : 2000;
      SCOPED_TRACE(std::string(k.name) + " x " + std::to_string(n));
      std::string t = "x a";
      for (size_t i = 0; i < n; ++i) t += k.unit;
      t += "b y";
      const size_t first = 3, end = t.size() - 3;
      for (size_t p : {first + k.unit.size(), first + (n / 2) * k.unit.size() + 1, end - k.unit.size(), end}) {
        SCOPED_TRACE(p);
        EXPECT_LE(Searched([&] { quilex::PrevCaretPos(t.data(), t.size(), p); }), kStepMost);
        EXPECT_LE(Searched([&] { quilex::NextCaretPos(t.data(), t.size(), p); }), kStepMost);
        EXPECT_LE(Searched([&] { quilex::IsCaretPos(t.data(), t.size(), p); }), kStepMost);
        EXPECT_LE(Searched([&] { quilex::BackspaceFrom(t.data(), t.size(), p); }), 2 * kStepMost);
      }
      std::vector<size_t> forth, back;
      const unsigned long long walked = Searched([&] {
        for (size_t p = 0; p < t.size(); p = quilex::NextCaretPos(t.data(), t.size(), p)) forth.push_back(p);
        for (size_t p = t.size(); p > 0; p = quilex::PrevCaretPos(t.data(), t.size(), p)) back.push_back(p);
      });
      EXPECT_LE(walked, 12 * t.size() + 64 * 1024);
      forth.push_back(t.size());
      back.push_back(0);
      std::reverse(back.begin(), back.end());
      ASSERT_EQ(forth, back);
      if (n == 2000) ASSERT_EQ(forth, Stops(t));
      const std::vector<char> whole = WholeStops(t);
      for (size_t p = 0; p <= t.size(); ++p)
        if (whole[p]) ASSERT_TRUE(std::binary_search(forth.begin(), forth.end(), p)) << "the layout's stop " << p;
      for (size_t i = 1; i < forth.size(); ++i) {
        ASSERT_LE(forth[i] - forth[i - 1], 2048u + 4) << "a piece from " << forth[i - 1];
        ASSERT_TRUE(forth[i] == t.size() || (t[forth[i]] & 0xC0) != 0x80) << "a code point parted at " << forth[i];
      }
      if (k.unit == kAcute) {  // the letter from 2, parted on the grid of 1 KB past its first kilobyte
        std::vector<size_t> want = {0, 1, 2};
        for (size_t g = 2049; g < end; g += 1024) want.push_back(g);
        want.insert(want.end(), {end, end + 1, end + 2, t.size()});
        EXPECT_EQ(forth, want);
      }
    }
  }
}
