// Where wrapped lines may break: after blanks in every script, and inside a
// run of a script written without blanks (Chinese, Japanese, Thai, Lao,
// Khmer, Burmese) where that script allows it; DrawText's lines break there.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <random>
#include <string>
#include <vector>

#include <platform/gdisurface.h>
#include <platform/linebreaks.h>
#include <platform/testing/scripts.h>

#include "pixel_support.h"

using gditest::Canvas;
using quilex::testing::ScriptPiece;
using quilex::testing::ScriptPieceOf;
using quilex::testing::Utf8;

namespace {

// The text of a case written with "|" where a line may break, and those places.
std::string Unmarked(const std::string& marked, std::vector<size_t>* breaks) {
  std::string t;
  for (char c : marked)
    if (c == '|') breaks->push_back(t.size());
    else t += c;
  return t;
}

std::vector<size_t> Breaks(const std::string& t) {
  std::vector<size_t> out;
  for (size_t p = 0; p <= t.size(); ++p)
    if (quilex::IsLineBreakPos(t.data(), t.size(), p)) out.push_back(p);
  return out;
}

std::string Marked(const std::string& t) {
  std::string out;
  size_t p = 0;
  for (size_t b : Breaks(t)) out += t.substr(p, b - p) + "|", p = b;
  return out + t.substr(p);
}

}  // namespace

// After blanks in every script (not at a hyphen or a slash: Latin, Greek,
// Cyrillic, Hebrew and Arabic lines break where they always did), and where
// the rules of a script written without blanks allow: between ideographs and
// kana but not before a closing mark or after an opening one, between Thai
// words, between the letters of Lao, Khmer and Burmese (never after a vowel
// written before its consonant or a virama), around an emoji among them.
// Never inside a character as the user sees it, nor beside a line break.
TEST(GdiLineBreaks, ALineMayBreakAfterBlanksAndWhereAScriptWithoutThemAllows) {
  const std::string cases[] = {
      "hello |world, |well-known |a/b |3-4",
      "\xCE\xBA\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 |\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, |\xD0\xBC\xD0\xB8\xD1\x80",
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D |\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 |\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", "a  \t|b",
      "a \xCC\x81|b",  // a mark on a blank goes with it
      // 日本語のテキスト。「引用」です
      "\xE6\x97\xA5|\xE6\x9C\xAC|\xE8\xAA\x9E|\xE3\x81\xAE|\xE3\x83\x86|\xE3\x82\xAD|\xE3\x82\xB9|\xE3\x83\x88\xE3\x80"
      "\x82|\xE3\x80\x8C\xE5\xBC\x95|\xE7\x94\xA8\xE3\x80\x8D|\xE3\x81\xA7|\xE3\x81\x99",
      // Look 日本 ok, word日本
      "Look |\xE6\x97\xA5|\xE6\x9C\xAC |ok |word|\xE6\x97\xA5|\xE6\x9C\xAC",
      // 日👍🏽本: the emoji whole
      "\xE6\x97\xA5|\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD|\xE6\x9C\xAC",
      // สวัสดีครับวันนี้: Thai words
      "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5|"
      "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0"
      "\xB8\x9A|\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\x99|\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x89",
      // ສະບາຍດີ: Lao letters, not before the vowels written after them
      "\xE0\xBA\xAA\xE0\xBA\xB0|\xE0\xBA\x9A\xE0\xBA\xB2|\xE0\xBA\x8D|\xE0\xBA\x94\xE0\xBA\xB5",
      // ເລກ: not after a vowel written before its consonant
      "\xE0\xBB\x80\xE0\xBA\xA5|\xE0\xBA\x81",
      // မင်္ဂလာ: Burmese, not inside a stack nor before a consonant its killer closes
      // (ကမ္ဘာ: nor before one stacked onto the next); សួស្តី: Khmer, before a consonant with
      // another under it
      "\xE1\x80\x99\xE1\x80\x84\xE1\x80\xBA\xE1\x80\xB9\xE1\x80\x82|\xE1\x80\x9C\xE1\x80\xAC",
      "\xE1\x80\x80\xE1\x80\x99\xE1\x80\xB9\xE1\x80\x98\xE1\x80\xAC",
      "\xE1\x9E\x9F\xE1\x9E\xBD|\xE1\x9E\x9F\xE1\x9F\x92\xE1\x9E\x8F\xE1\x9E\xB8",
      "\xE6\x97\xA5\r\n\xE6\x9C\xAC|\xE8\xAA\x9E",  // none beside a line break
  };
  for (const std::string& marked : cases) {
    std::vector<size_t> expected;
    const std::string t = Unmarked(marked, &expected);
    EXPECT_EQ(Breaks(t), expected) << marked << "\n  found " << Marked(t);
  }
}

// Over generated texts of the scripts written with blanks (letters with
// marks, Hebrew, Arabic, digits and signs, emoji, flags), a line may break
// exactly after a run of blanks, as it always could; over texts of every
// script, never inside a character as the user sees it, and beside a
// character of a script without blanks where Pango's rules for the whole
// text allow (but in a script Pango has no dictionary for).  Fixed seeds.
TEST(GdiLineBreaks, AnswersAreThoseOfTheRulesForTheWholeText) {
  const ScriptPiece spaced[] = {ScriptPiece::kAsciiWord,
                                ScriptPiece::kLatinWithMarks,
                                ScriptPiece::kHebrewWithPoints,
                                ScriptPiece::kArabicWithVowels,
                                ScriptPiece::kEmojiWithSkinTone,
                                ScriptPiece::kFlag,
                                ScriptPiece::kBlank,
                                ScriptPiece::kBlank};
  const char* const signs[] = {"-", "/", ",", ".", "!", "(", ")", "12", "\xCE\xB1\xCE\xB2", "\xD0\xB4\xD0\xB0"};
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    std::string t;
    while (t.size() < 600) {
      const int k = std::uniform_int_distribution<int>(0, 9)(rng);
      t += k < 8 ? ScriptPieceOf(spaced[k], rng) : signs[std::uniform_int_distribution<int>(0, 9)(rng)];
    }
    for (size_t p = 1; p < t.size(); ++p) {
      // the character before p starts with a blank, the one at p does not
      const size_t before = quilex::PrevCaretPos(t.data(), t.size(), p);
      const bool blank = quilex::IsCaretPos(t.data(), t.size(), p) && (t[before] == ' ' || t[before] == '\t') &&
                         t[p] != ' ' && t[p] != '\t';
      ASSERT_EQ(quilex::IsLineBreakPos(t.data(), t.size(), p), blank) << "seed " << seed << ", byte " << p;
    }
  }
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    const std::string t = quilex::testing::ScriptText(rng, 1500, false);
    const glong chars = g_utf8_strlen(t.data(), (gssize)t.size());
    std::vector<PangoLogAttr> attrs((size_t)chars + 1);
    pango_get_log_attrs(t.data(), (int)t.size(), -1, pango_language_get_default(), attrs.data(), (int)chars + 1);
    size_t c = 0;
    for (size_t p = 0; p < t.size(); p = (size_t)(g_utf8_next_char(t.data() + p) - t.data()), ++c) {
      const bool may = quilex::IsLineBreakPos(t.data(), t.size(), p);
      if (may) ASSERT_TRUE(quilex::IsCaretPos(t.data(), t.size(), p)) << "seed " << seed << ", byte " << p;
      if (p == 0 || t[p - 1] == ' ' || t[p - 1] == '\t' || t[p] == ' ' || t[p] == '\t') continue;
      const char* prev = g_utf8_prev_char(t.data() + p);
      const gunichar a = g_utf8_get_char(prev), b = g_utf8_get_char(t.data() + p);
      auto cjk = [](gunichar u) { return g_unichar_get_script(u) == G_UNICODE_SCRIPT_HAN; };
      // between ideographs and what stands beside them, Pango's rules decide
      if ((cjk(a) || cjk(b)) && !g_unichar_ismark(b))
        ASSERT_EQ(may, attrs[c].is_line_break && quilex::IsCaretPos(t.data(), t.size(), p))
            << "seed " << seed << ", byte " << p;
    }
  }
}

// DrawText with DT_WORDBREAK keeps a text of a script written without
// blanks inside its rectangle, breaking it where the script allows, while a
// Latin word wider than the rectangle stays whole (at its hyphen too).
TEST(GdiLineBreaks, DrawTextWrapsScriptsWithoutBlanksInsideItsRectangle) {
  Canvas c(200, 100);
  LOGFONT lf{};
  lf.lfHeight = -13;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT f = CreateFontIndirect(&lf);
  SelectObject(c.dc, f);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  for (const quilex::testing::Sentence& sentence : quilex::testing::SentencesWithoutBlanks()) {
    const std::string& t = sentence.text;
    SIZE whole{};
    GetTextExtentPoint32(c.dc, t.data(), (int)t.size(), &whole);
    const int box = whole.cx / 2;
    RECT r{0, 0, box, 0};
    const int h = DrawText(c.dc, t.data(), (int)t.size(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_LE(r.right, box) << sentence.script << " (" << whole.cx << " wide)";
    EXPECT_GE(h, 2 * tm.tmHeight) << sentence.script;
  }
  // a Latin word stays whole, also where it has a hyphen
  SIZE word{};
  GetTextExtentPoint32(c.dc, "spike-sorting", 13, &word);
  RECT r{0, 0, word.cx - 10, 0};
  EXPECT_EQ(DrawText(c.dc, "spike-sorting", -1, &r, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
  EXPECT_EQ(r.right, word.cx);
  // blanks that end a text take no room: a label written with a blank after
  // its colon keeps the colon on its one line when the rest fits
  for (const char* label : {"Selected Event : ", "Units:\t", "Pre-event time  "}) {
    const std::string shown = std::string(label).substr(0, std::string(label).find_last_not_of(" \t") + 1);
    SIZE fit{};
    GetTextExtentPoint32(c.dc, shown.data(), (int)shown.size(), &fit);
    RECT lr{0, 0, fit.cx, 0};
    EXPECT_EQ(DrawText(c.dc, label, -1, &lr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX), tm.tmHeight) << label;
  }
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

// The last place a line may break before a given one is the last of those
// IsLineBreakPos names, over generated texts of every script and from every
// start; and going back over a megabyte without one (small kana and closing
// marks, where no line may break) lays it out a stretch at a time, not
// again before every character, and ends at once.  Fixed seeds.
TEST(GdiLineBreaks, TheLastBreakBeforeAPlaceIsFoundInOnePass) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    const std::string t = quilex::testing::ScriptText(rng, 3000);
    const std::vector<size_t> all = Breaks(t);
    for (int k = 0; k < 40; ++k) {
      const size_t from = std::uniform_int_distribution<size_t>(0, t.size())(rng);
      const size_t pos = std::uniform_int_distribution<size_t>(from, t.size())(rng);
      size_t want = from;
      for (size_t b : all)
        if (b > from && b <= pos) want = b;
      ASSERT_EQ(quilex::LineBreakAtOrBefore(t.data(), t.size(), from, pos), want)
          << "seed " << seed << ", from " << from << " to " << pos;
    }
  }
  for (const char* unit : {"\xE3\x83\x83", "\xE3\x80\x82"}) {  // ッ, 。
    std::string t = "\xE6\x97\xA5\xE6\x9C\xAC";                // 日本, a break between them
    while (t.size() < (1u << 20)) t += unit;
    EXPECT_EQ(quilex::LineBreakAtOrBefore(t.data(), t.size(), 0, t.size()), 3u) << unit;
  }
}

// A letter with thousands of marks has no break in it, and the breaks in
// and before it are found looking through it about once: the bytes
// searched grow with its length, not with its square (1 KB, 16 KB, where
// the cost was seen to grow 67-fold, and 64 KB).
TEST(GdiLineBreaks, ARunOfMarksIsLookedThroughOnce) {
  for (size_t size : {1024u, 16u * 1024, 64u * 1024}) {
    SCOPED_TRACE(size);
    std::string t = "word a";
    while (t.size() < size) t += "\xCC\x81";
    const size_t run = t.size();
    t += " next";
    const unsigned long long before = quilex::TextBytesSearched();
    size_t breaks = 0;
    for (size_t p = 6; p < run; p += 2) breaks += quilex::IsLineBreakPos(t.data(), t.size(), p);
    EXPECT_EQ(breaks, 0u);
    EXPECT_EQ(quilex::LineBreakAtOrBefore(t.data(), t.size(), 0, run - 2), 5u);
    EXPECT_EQ(quilex::LineBreakAtOrBefore(t.data(), t.size(), 0, t.size() - 1), run + 1);
    EXPECT_EQ(quilex::NextLineBreak(t.data(), t.size(), 5), run + 1);
    EXPECT_LE(quilex::TextBytesSearched() - before, 16 * t.size() + 16 * 1024);
  }
}
