// Word wrap of multi-line edits: after any change the lines kept up to date
// are the lines a fresh wrap of the new text gives, and a change re-wraps
// only the lines near it.
#include "../src/edit_core_wrap.h"
#include "fixture.h"

#include <platform/gdisurface.h>
#include <platform/linebreaks.h>
#include <platform/testing/property.h>
#include <platform/testing/scripts.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using quilex::controls::editcore::LineWrapper;
using quilex::controls::editcore::TextLine;
using qxtest::ControlsTest;

namespace {

// A proportional stand-in for a font: narrow letters, wide tabs, one width
// for every multi-byte character.
int FakeWidth(const std::string& t, size_t from, size_t to) {
  int w = 0;
  for (size_t i = from; i < to; ++i) {
    const unsigned char c = (unsigned char)t[i];
    if ((c & 0xC0) == 0x80) continue;
    w += c == '\t' ? 28 : c == ' ' ? 4 : (c == 'i' || c == 'l') ? 3 : c >= 0x80 ? 10 : 7;
  }
  return w;
}

std::vector<TextLine> Wrap(LineWrapper& w, const std::string& t, int width) {
  return w.Wrap(t, width, nullptr, [&t](size_t a, size_t b) { return FakeWidth(t, a, b); });
}

std::string Lines(const std::vector<TextLine>& lines) {
  std::string s;
  for (const TextLine& l : lines) s += std::to_string(l.start) + "-" + std::to_string(l.end) + " ";
  return s;
}

std::string BaseText() {
  std::string t;
  for (int i = 0; i < 12; ++i) t += "alpha beta\tgamma delta epsilon zeta eta theta iota kappa lambda mu ";
  t += "\r\nSupercalifragilisticexpialidocious-and-more-without-any-blank short words follow here\r\n";
  t += "\xc2\xb5V spikes \xe2\x82\xac \xf0\x9d\x84\x9e tuning curve at 128 units\n\n";
  for (int i = 0; i < 12; ++i) t += "last paragraph with words of several lengths ";
  return t;
}

TEST(EditWrap, EveryChangeGivesTheLinesOfAFreshWrap) {
  const std::string base = BaseText();
  const size_t mid = base.find("theta iota kappa lambda mu alpha", 300);
  const size_t para = base.find("\r\nSuper");
  struct Edit {
    const char* what;
    size_t at, erase;
    std::string insert;
  };
  const Edit edits[] = {
      {"insert at the start", 0, 0, "x"},
      {"insert in the middle", mid, 0, "q"},
      {"insert at the end", base.size(), 0, " omega"},
      {"delete at the start", 0, 1, ""},
      {"delete in the middle", mid + 2, 3, ""},
      {"delete at the end", base.size() - 5, 5, ""},
      {"delete a blank, joining two words", mid - 1, 1, ""},
      {"a word longer than the line", mid, 0, "Pneumonoultramicroscopicsilicovolcanoconiosis-Pneumono"},
      {"a tab", mid, 0, "\t"},
      {"UTF-8 characters", mid, 0, "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"},
      {"a new paragraph", mid, 0, "\r\n"},
      {"joining two paragraphs", para, 2, ""},
      {"across paragraphs", para - 20, 60, " "},
      {"replacing a paragraph", para + 2, base.find("\r\n", para + 2) - para - 2, "one two"},
      {"everything deleted", 0, base.size(), ""},
      {"blanks at a break", mid, 0, "          "},
  };
  for (int width : {150, 400}) {
    for (const Edit& e : edits) {
      SCOPED_TRACE(std::string(e.what) + " at width " + std::to_string(width));
      std::string changed = base;
      changed.replace(e.at, e.erase, e.insert);
      LineWrapper incremental, fresh;
      Wrap(incremental, base, width);
      EXPECT_EQ(Lines(Wrap(incremental, changed, width)), Lines(Wrap(fresh, changed, width)));
      // and back again
      LineWrapper fresh2;
      EXPECT_EQ(Lines(Wrap(incremental, base, width)), Lines(Wrap(fresh2, base, width)));
    }
  }
}

// A line keeps every word that fits on it: the blanks after its last word
// hang past the width, as DrawText lets them (a cell's editor then shows
// the lines the inactive cell drew).
TEST(EditWrap, BlanksAfterALinesLastWordHangPastTheWidth) {
  struct Case {
    const char* text;
    int width;
    const char* lines;
  };
  const Case cases[] = {
      {"ab cd ef more", 50, "0-9 9-13 "},  // "ab cd ef" is 50 wide, with its blank 54
      {"ab cd ef  more", 50, "0-10 10-14 "},
      {"ab cd ef more", 49, "0-6 6-13 "},  // "ef" does not fit
      {"ab cd ef", 50, "0-8 "},
  };
  for (const Case& c : cases) {
    LineWrapper w;
    EXPECT_EQ(Lines(Wrap(w, c.text, c.width)), c.lines) << "\"" << c.text << "\" in " << c.width;
  }
}

TEST(EditWrap, TypingRewrapsOnlyTheLinesNearTheCaret) {
  // one paragraph of words of several lengths in no order
  const char* words[] = {"spike", "train", "of",        "unit", "seven", "fires",
                         "at",    "the",   "preferred", "code", "in",    "bin"};
  std::string t;
  unsigned r = 1;
  for (int i = 0; i < 2000; ++i) {
    r = r * 1103515245u + 12345u;
    t += std::string(words[(r >> 16) % 12]) + " ";
  }
  LineWrapper w, fresh;
  const size_t total = Wrap(w, t, 200).size();
  ASSERT_GT(total, 300u);
  // A key moves at most the words after it until a line has room for them:
  // most keys re-wrap a line or two, none re-wraps the whole text.
  size_t at = t.size() / 2, few = 0, keys = 0;
  for (char c : std::string("typing a few words, one key at a time")) {
    t.insert(at++, 1, c);
    const std::vector<TextLine> lines = Wrap(w, t, 200);
    ++keys;
    if (w.Rewrapped() <= 3) ++few;
    EXPECT_LT(w.Rewrapped(), total / 4) << c;
    LineWrapper check;
    ASSERT_EQ(Lines(lines), Lines(Wrap(check, t, 200)));
  }
  EXPECT_GT(few * 4, keys * 3);
  t += "end";
  Wrap(w, t, 200);
  EXPECT_LE(w.Rewrapped(), 1u);
  // another width or font wraps everything
  Wrap(w, t, 300);
  EXPECT_GT(w.Rewrapped(), total / 2);
  w.Wrap(t, 300, &fresh, [&t](size_t a, size_t b) { return FakeWidth(t, a, b); });
  EXPECT_GT(w.Rewrapped(), total / 2);
}

// A word without blanks breaks between characters, and a key typed into it
// moves every break after it: each line after the key is found again with
// two to four widths measured (probing around what fitted on the line
// before it), and the lines are those of a fresh wrap.  Also for a fresh
// wrap, for a word of wide characters, for words, and in narrow and wide
// edits.
TEST(EditWrap, BreaksMovedAllTheWayDownAreFoundWithAFewMeasures) {
  struct Case {
    const char* what;
    std::string piece;  // repeated
    int width;
  };
  const Case cases[] = {
      {"letters", "spikeraTeilunit", 200},
      {"letters, a narrow edit", "spikeraTeilunit", 40},
      {"letters, a wide edit", "spikeraTeilunit", 1500},
      {"accented letters", "caf\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9eil", 200},
      {"words", "unit il fires ", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string t;
    for (int i = 0; t.size() < 8000; ++i) t += c.piece + std::to_string(i % 97);
    size_t calls = 0;
    auto measure = [&](size_t a, size_t b) {
      ++calls;
      return FakeWidth(t, a, b);
    };
    LineWrapper w;
    const size_t total = w.Wrap(t, c.width, nullptr, measure).size();
    ASSERT_GT(total, 5u);
    EXPECT_LE(2 * calls, 7 * total + 16) << "a fresh wrap";
    for (const char* key : {"i", "W", "\xc3\xa9", "ii", "WWW"}) {
      SCOPED_TRACE(key);
      t.insert(t.size() / 3, key);
      calls = 0;
      const std::vector<TextLine> lines = w.Wrap(t, c.width, nullptr, measure);
      EXPECT_LE(2 * calls, 7 * w.Rewrapped() + 16);
      LineWrapper fresh;
      ASSERT_EQ(Lines(lines), Lines(Wrap(fresh, t, c.width)));
      // every line fits, and the next character would not
      for (size_t k = 0; k + 1 < lines.size(); ++k) {
        if (lines[k].end - lines[k].start <= 1 || t[lines[k].end - 1] == ' ') continue;
        EXPECT_LE(FakeWidth(t, lines[k].start, lines[k].end), c.width) << k;
        EXPECT_GT(FakeWidth(t, lines[k].start, lines[k + 1].start + 1), c.width) << k;
      }
    }
  }
}

// The edit control itself: keys typed into a wrapped edit leave the lines a
// new edit with the same text shows.
std::vector<LRESULT> LineStarts(HWND e) {
  std::vector<LRESULT> out;
  const LRESULT n = SendMessage(e, EM_GETLINECOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(SendMessage(e, EM_LINEINDEX, (WPARAM)i, 0));
  return out;
}

TEST_F(ControlsTest, TypingIntoAWrappedEditKeepsTheLinesOfAFreshOne) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "unit " + std::to_string(i) + " fires at\tthe preferred code ";
  text += "\r\nA second paragraph with a verylongwordthatcannotfitonalineofthisedit in it.";
  const DWORD style = ES_MULTILINE | WS_VSCROLL | WS_BORDER;
  HWND e = Make("Edit", text.c_str(), style, 5, 5, 180, 120, 1);
  SetFocus(e);
  struct Step {
    int at;
    const char* keys;  // typed; "\b" is Backspace
  };
  const Step steps[] = {{0, "A "}, {300, "xyz"}, {301, "\b\b\b"}, {-1, " end"}, {40, "\r"}, {41, "\b"}};
  for (const Step& s : steps) {
    const int at = s.at < 0 ? GetWindowTextLength(e) : s.at;
    SendMessage(e, EM_SETSEL, at, at);
    for (const char* k = s.keys; *k; ++k) SendMessage(e, WM_CHAR, (WPARAM)(unsigned char)*k, 0);
    std::string now(GetWindowTextLength(e) + 1, '\0');
    GetWindowText(e, now.data(), (int)now.size());
    now.resize(now.size() - 1);
    HWND fresh = Make("Edit", now.c_str(), style, 200, 5, 180, 120, 2);
    EXPECT_EQ(LineStarts(e), LineStarts(fresh)) << s.keys;
    DestroyWindow(fresh);
  }
}

// In a wrapped edit, with the font's own widths: every line broken between
// characters is the longest prefix that fits, and one broken at a blank
// holds every word that fits and not the next with its blank; in Latin text, accents,
// combining marks, right-to-left words, tabs and a word without blanks, in
// a narrow and a wide edit, fresh and after keys typed into the middle.
TEST_F(ControlsTest, WrappedLinesHoldWhatFitsInEveryScript) {
  auto repeat = [](const std::string& piece, size_t bytes) {
    std::string t;
    for (int i = 0; t.size() < bytes; ++i) t += piece + std::to_string(i % 13) + " ";
    return t;
  };
  const std::string texts[] = {
      repeat("spike rate of unit", 1500),
      repeat("caf\xC3\xA9 na\xC3\xAFve \xC3\xA9t\xC3\xA9", 1500),
      repeat("cafe\xCC\x81 a\xCC\x88\xCC\x81rger o\xCC\x88", 1500),
      repeat("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D unit", 1500),
      repeat("unit\tfires\tat", 1500),
      std::string(1200, 'm') + "\xC3\xA9" + std::string(300, 'i'),
  };
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  for (const std::string& original : texts)
    for (int width : {120, 320}) {
      SCOPED_TRACE(original.substr(0, 24) + " at width " + std::to_string(width));
      HWND e = Make("Edit", original.c_str(), ES_MULTILINE | WS_VSCROLL, 5, 5, width, 100, 1);
      SendMessage(e, EM_LIMITTEXT, 0, 0);
      RECT fr{};
      SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
      const int room = (int)(fr.right - fr.left);
      SetFocus(e);
      for (const char* keys : {"", "W", "\xC3\xA9", " ii"}) {
        SendMessage(e, EM_SETSEL, original.size() / 2, original.size() / 2);
        for (const char* k = keys; *k; ++k) SendMessage(e, WM_CHAR, (WPARAM)(unsigned char)*k, 0);
        std::string t(GetWindowTextLength(e) + 1, '\0');
        GetWindowText(e, t.data(), (int)t.size());
        t.resize(t.size() - 1);
        HDC dc = GetDC(e);
        HGDIOBJ old = SelectObject(dc, font);
        auto wide = [&](size_t a, size_t b) {
          SIZE sz{};
          GetTextExtentPoint32(dc, t.c_str() + a, (int)(b - a), &sz);
          return (int)sz.cx;
        };
        auto next = [&](size_t p) {
          ++p;
          while (p < t.size() && ((unsigned char)t[p] & 0xC0) == 0x80) ++p;
          return p;
        };
        const LRESULT n = SendMessage(e, EM_GETLINECOUNT, 0, 0);
        ASSERT_GT(n, 3);
        for (LRESULT i = 0; i + 1 < n; ++i) {
          const size_t a = (size_t)SendMessage(e, EM_LINEINDEX, (WPARAM)i, 0);
          const size_t b = (size_t)SendMessage(e, EM_LINEINDEX, (WPARAM)(i + 1), 0);
          if (next(a) >= b) continue;  // one character stays on a line
          size_t words = b;            // the line without the blanks it ends with
          while (words > a && (t[words - 1] == ' ' || t[words - 1] == '\t')) --words;
          // what the line would hold with one step more: a character, or
          // the next word with the blank after it
          size_t more = next(b);
          if (words < b) {
            while (more < t.size() && t[more] != ' ' && t[more] != '\t') more = next(more);
            if (more < t.size()) more = next(more);
          }
          EXPECT_LE(wide(a, words), room) << keys << " line " << i;
          EXPECT_GT(wide(a, more), room) << keys << " line " << i;
        }
        SelectObject(dc, old);
        ReleaseDC(e, dc);
      }
      DestroyWindow(e);
    }
}

// An unwrapped edit's horizontal range reaches exactly the end of its widest
// line, and follows typing that makes another line the widest.
TEST_F(ControlsTest, HorizontalRangeOfAnEditIsItsWidestLine) {
  const DWORD style = ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL | WS_BORDER;
  HWND e = Make("Edit", "short\r\nthe widest line of all\r\nmid length", style, 5, 5, 90, 80, 1);
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  SendMessage(e, WM_SETFONT, (WPARAM)font, TRUE);
  auto range = [&] {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    EXPECT_TRUE(GetScrollInfo(e, SB_HORZ, &si));
    return si.nMax;
  };
  auto width = [&](const char* text) {
    HDC dc = GetDC(e);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz{};
    GetTextExtentPoint32(dc, text, (int)strlen(text), &sz);
    SelectObject(dc, old);
    ReleaseDC(e, dc);
    return (int)sz.cx;
  };
  EXPECT_EQ(range(), width("the widest line of all"));
  SendMessage(e, EM_SETSEL, 5, 5);
  for (const char* k = " and now the longest one by far"; *k; ++k) SendMessage(e, WM_CHAR, (WPARAM)*k, 0);
  EXPECT_EQ(range(), width("short and now the longest one by far"));
}

}  // namespace

// Generated texts of several scripts, with and without characters of
// thousands of code points (accents or enclosing circles on a letter, jamo,
// joined women), wrapped with the font's own widths, fresh and after a
// change at a random place: the lines kept up to date are those of a fresh
// wrap; no line ends inside a character, a long one staying whole on its
// line; a line without an overflow has the width of one layout of it, to
// the pixel, and fits (or holds one character); a line with one shows what
// fits of the long character it ends with (at least its first piece),
// measuring no more than kShownMost bytes and a piece.
TEST_F(ControlsTest, WrappedLinesOfGeneratedTextsKeepLongCharactersWhole) {
  using quilex::testing::Utf8;
  HWND host = Make("Edit", "", ES_MULTILINE, 5, 5, 200, 100, 1);
  HDC dc = GetDC(host);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  auto measureOf = [dc](const std::string& s) {
    return [&s, dc](size_t a, size_t b) {
      SIZE sz{};
      GetTextExtentPoint32(dc, s.data() + a, (int)(b - a), &sz);
      return (int)sz.cx;
    };
  };
  for (unsigned seed : quilex::testing::PropertySeeds(16)) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto in = [&](size_t a, size_t b) { return std::uniform_int_distribution<size_t>(a, b)(rng); };
    const bool withLong = seed % 4 != 0;
    auto piece = [&] {
      if (withLong && in(0, 30) == 0) {
        const uint32_t units[] = {0x301, 0x20DD, 0x1100, 0x200D};
        const uint32_t u = units[in(0, 3)];
        std::string c = u == 0x1100 ? Utf8(0x1100) : "e";
        for (size_t m = in(300, 3000); m > 0; --m) c += u == 0x200D ? Utf8(0x200D) + Utf8(0x1F469) : Utf8(u);
        return c;
      }
      if (in(0, 40) == 0) return std::string("\r\n");
      return quilex::testing::ScriptPieceOf(
          (quilex::testing::ScriptPiece)in(0, (size_t)quilex::testing::ScriptPiece::kCount - 1), rng);
    };
    std::string t;
    for (const size_t length = in(300, 8000); t.size() < length;) t += piece();
    const int width = in(0, 1) ? 120 : 560;
    LineWrapper kept;
    kept.Wrap(t, width, dc, measureOf(t));
    // a change: a piece typed, or a stretch deleted, between characters
    std::string u = t;
    const size_t at = quilex::CaretPosAtOrBefore(u.data(), u.size(), in(0, u.size()));
    if (in(0, 1)) u.insert(at, piece());
    else u.erase(at, quilex::CaretPosAtOrAfter(u.data(), u.size(), std::min(u.size(), at + in(1, 3000))) - at);
    const auto measure = measureOf(u);
    const std::vector<TextLine> lines = kept.Wrap(u, width, dc, measure);
    LineWrapper fresh;
    const std::vector<TextLine> again = fresh.Wrap(u, width, dc, measure);
    ASSERT_EQ(lines.size(), again.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextLine& l = lines[i];
      SCOPED_TRACE("line " + std::to_string(i) + " of " + std::to_string(lines.size()) + ", [" +
                   std::to_string(l.start) + ", " + std::to_string(l.end) + ")");
      ASSERT_EQ(l.start, again[i].start);
      ASSERT_EQ(l.end, again[i].end);
      // (where an overflow kept from before the change starts may differ by
      // a few bytes of the character from a fresh wrap's: the places where
      // the text layer parts a long character follow the text's start; the
      // line shows the bytes it showed before)
      ASSERT_EQ(l.shown == SIZE_MAX, again[i].shown == SIZE_MAX);
      EXPECT_FALSE(quilex::IsLongCharacterPart(u.data(), u.size(), l.end));
      if (l.end == l.start) continue;
      const size_t first = quilex::NextCaretPos(u.data(), u.size(), l.start);
      if (l.shown == SIZE_MAX) {
        EXPECT_EQ(kept.Width(i, measure), measure(l.start, l.end));
        size_t words = l.end;  // (blanks after its last word hang past the width)
        while (words > l.start && (u[words - 1] == ' ' || u[words - 1] == '\t')) --words;
        if (first < words) EXPECT_LE(measure(l.start, words), width);
      } else {
        for (const TextLine& k : {l, again[i]}) {
          EXPECT_GT(k.shown, k.start);
          EXPECT_LT(k.shown, k.end);
          EXPECT_LE(k.shown - k.start, LineWrapper::kShownMost + 2048);
        }
        EXPECT_TRUE(quilex::IsLongCharacterPart(u.data(), u.size(), again[i].shown));
        if (again[i].shown > first) EXPECT_LE(measure(l.start, again[i].shown), width);
        EXPECT_EQ(kept.Width(i, measure), measure(l.start, l.shown));
      }
    }
  }
  SelectObject(dc, old);
  ReleaseDC(host, dc);
  DestroyWindow(host);
}

// Characters of no width (zero-width spaces, joiners, accents stacked on one
// letter) before a word: wrapping goes over them a few times at the most,
// not once for every width it tries, and the lines are those that measuring
// each prefix gives.
TEST(EditWrap, CharactersOfNoWidthAreMeasuredAFewTimes) {
  auto width = [](const std::string& t, size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to; ++i) {
      const unsigned char c = (unsigned char)t[i];
      if ((c & 0xC0) == 0x80) continue;
      if (c == 0xE2 || c == 0xCC) continue;  // U+200B, U+200D, U+0301: no width
      w += c == ' ' ? 4 : 7;
    }
    return w;
  };
  for (const char* mark : {"\xE2\x80\x8B", "\xE2\x80\x8D", "\xCC\x81"})
    for (size_t size : {4096u, 65536u}) {
      std::string t = "e";
      while (t.size() < size) t += mark;
      const size_t head = t.size();
      t += " " + std::string(80, 'x');
      SCOPED_TRACE(std::to_string(size) + " bytes of " + mark);
      size_t measured = 0;
      LineWrapper w;
      const std::vector<TextLine> lines = w.Wrap(t, 200, nullptr, [&](size_t a, size_t b) {
        measured += b - a;
        return width(t, a, b);
      });
      EXPECT_LE(measured, 8 * t.size());
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[0].start, 0u);
      EXPECT_EQ(lines[0].end, head + 1);
      size_t at = head + 1;
      for (size_t k = 1; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].start, at) << k;
        EXPECT_LE(width(t, lines[k].start, lines[k].end), 200) << k;
        if (k + 1 < lines.size()) {
          EXPECT_GT(width(t, lines[k].start, lines[k].end + 1), 200) << k;
        }
        at = lines[k].end;
      }
      EXPECT_EQ(at, t.size());
    }
}

// Where a longer prefix can be narrower (letters that join: a letter ending
// the text takes a wide final form, followed by another a narrow one), two
// searches for a line's break can stop at two places that both fit; the
// lines kept after a change are still those a fresh wrap gives.  A stand-in
// font with such letters, and Arabic words in the edit itself, through a
// seeded walk of keys.
TEST(EditWrap, LettersThatJoinNarrowerGiveTheLinesOfAFreshWrap) {
  auto width = [](const std::string& t, size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to; ++i) w += t[i] == 'L' ? (i + 1 == to ? 12 : 2) : t[i] == 'A' ? 3 : 7;
    return w;
  };
  unsigned r = 7;
  auto rnd = [&](unsigned n) {
    r = r * 1103515245u + 12345u;
    return (r >> 16) % n;
  };
  for (int trial = 0; trial < 40; ++trial) {
    std::string t;
    while (t.size() < 400) t += "LAb"[rnd(3)];
    const int room = 40 + (int)rnd(120);
    LineWrapper w;
    w.Wrap(t, room, nullptr, [&](size_t a, size_t b) { return width(t, a, b); });
    for (int k = 0; k < 8; ++k) {
      t.insert(rnd((unsigned)t.size()), 1, "LAb"[rnd(3)]);
      SCOPED_TRACE("trial " + std::to_string(trial) + " key " + std::to_string(k));
      const std::vector<TextLine> lines = w.Wrap(t, room, nullptr, [&](size_t a, size_t b) { return width(t, a, b); });
      LineWrapper fresh;
      ASSERT_EQ(Lines(lines), Lines(fresh.Wrap(t, room, nullptr, [&](size_t a, size_t b) { return width(t, a, b); })));
    }
  }
}

TEST_F(ControlsTest, TypingIntoAWrappedArabicWordKeepsTheLinesOfAFreshOne) {
  const char* letters[] = {"\xD8\xA8", "\xD9\x84", "\xD8\xA7", "\xD9\x8A", "\xD9\x86", "\xD8\xB3", "\xD9\x87"};
  unsigned r = 7;
  auto rnd = [&](unsigned n) {
    r = r * 1103515245u + 12345u;
    return (r >> 16) % n;
  };
  const DWORD style = ES_MULTILINE | WS_VSCROLL | WS_BORDER;
  for (int trial = 0; trial < 16; ++trial) {
    std::string t;
    while (t.size() < 600) t += letters[rnd(7)];
    const int width = 60 + (int)rnd(150);
    HWND e = Make("Edit", t.c_str(), style, 5, 5, width, 120, 1);
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    SetFocus(e);
    for (int k = 0; k < 6; ++k) {
      const size_t at = rnd((unsigned)t.size() / 2) * 2;  // letters of two bytes
      SendMessage(e, EM_SETSEL, at, at);
      const char* l = letters[rnd(7)];
      SendMessage(e, WM_CHAR, (unsigned char)l[0], 0);
      SendMessage(e, WM_CHAR, (unsigned char)l[1], 0);
      std::string now(GetWindowTextLength(e) + 1, '\0');
      GetWindowText(e, now.data(), (int)now.size());
      now.resize(now.size() - 1);
      HWND fresh = Make("Edit", now.c_str(), style, 5, 5, width, 120, 2);
      ASSERT_EQ(LineStarts(e), LineStarts(fresh)) << "trial " << trial << " key " << k;
      DestroyWindow(fresh);
    }
    DestroyWindow(e);
  }
}

// In a wrapped edit, text of a script written without blanks (Thai words,
// Japanese with its closing marks, Lao) breaks where its script lets a line
// break (quilex::IsLineBreakPos): never inside a Thai word, never before
// "。" or "」", and every line but the last holds what fits; keys typed
// into it keep the lines a fresh edit gives.
TEST_F(ControlsTest, WrappedLinesOfScriptsWithoutBlanksBreakWhereTheScriptAllows) {
  std::vector<std::string> pieces;
  for (const quilex::testing::Sentence& sentence : quilex::testing::SentencesWithoutBlanks())
    pieces.push_back(sentence.text);
  pieces.push_back(pieces[2] + " 12 " + pieces[0]);  // Thai, a number and Japanese
  for (const std::string& piece : pieces)
    for (int width : {90, 150}) {
      std::string t;
      for (int i = 0; i < 6; ++i) t += piece;
      SCOPED_TRACE(piece.substr(0, 12) + " at width " + std::to_string(width));
      HWND e = Make("Edit", t.c_str(), ES_MULTILINE | WS_VSCROLL, 5, 5, width, 100, 1);
      RECT fr{};
      SendMessage(e, EM_GETRECT, 0, (LPARAM)&fr);
      const int room = (int)(fr.right - fr.left);
      HDC dc = GetDC(e);
      HFONT font = (HFONT)SendMessage(e, WM_GETFONT, 0, 0);
      HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
      auto wide = [&](size_t a, size_t b) {
        SIZE sz{};
        GetTextExtentPoint32(dc, t.c_str() + a, (int)(b - a), &sz);
        return (int)sz.cx;
      };
      const LRESULT n = SendMessage(e, EM_GETLINECOUNT, 0, 0);
      ASSERT_GT(n, 2);
      for (LRESULT i = 0; i + 1 < n; ++i) {
        const size_t a = (size_t)SendMessage(e, EM_LINEINDEX, (WPARAM)i, 0);
        const size_t b = (size_t)SendMessage(e, EM_LINEINDEX, (WPARAM)(i + 1), 0);
        if (quilex::NextCaretPos(t.data(), t.size(), a) >= b) continue;  // one character stays on a line
        // (a run between two such places wider than the line, as Khmer and
        // Burmese drawn as boxes, breaks between characters)
        const bool between = quilex::LineBreakAtOrBefore(t.data(), t.size(), a, b) > a;
        if (between)
          EXPECT_TRUE(quilex::IsLineBreakPos(t.data(), t.size(), b)) << "line " << i + 1 << " starts at byte " << b;
        size_t end = b;  // (without the blanks it ends with)
        while (end > a && t[end - 1] == ' ') --end;
        EXPECT_LE(wide(a, end), room) << "line " << i;
        const size_t more =
            between ? quilex::NextLineBreak(t.data(), t.size(), b) : quilex::NextCaretPos(t.data(), t.size(), b);
        EXPECT_GT(wide(a, more), room) << "line " << i;
      }
      // keys typed into the middle (a Thai letter and its tone mark, a
      // Japanese character) keep the lines a fresh edit gives the text
      SetFocus(e);
      SendMessage(e, EM_SETSEL, t.size() / 2, t.size() / 2);
      for (const char* k = "\xE0\xB8\x81\xE0\xB9\x88\xE6\x97\xA5"; *k; ++k)
        SendMessage(e, WM_CHAR, (WPARAM)(unsigned char)*k, 0);
      std::string now(GetWindowTextLength(e) + 1, '\0');
      GetWindowText(e, now.data(), (int)now.size());
      now.resize(now.size() - 1);
      HWND fresh = Make("Edit", now.c_str(), ES_MULTILINE | WS_VSCROLL, 5, 5, width, 100, 2);
      EXPECT_EQ(LineStarts(e), LineStarts(fresh));
      DestroyWindow(fresh);
      SelectObject(dc, old);
      ReleaseDC(e, dc);
      DestroyWindow(e);
    }
}
