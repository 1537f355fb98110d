#include <gtest/gtest.h>
#include <pango/pango.h>
#include <platform/testing/property.h>

#include <platform/core.h>
#include <platform/shown.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
const unsigned char* U(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
}  // namespace

TEST(MultiByte, SteppingNeverSplitsACharacterNorPassesTheEnd) {
  const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  const unsigned char* p = U(text);
  size_t lens[] = {1, 2, 3, 4, 1};
  for (size_t n : lens) {
    EXPECT_EQ(_mbclen(p), n);
    EXPECT_EQ(_mbsdec(U(text), _mbsinc(p)), p);
    p = _mbsinc(p);
  }
  EXPECT_EQ(*p, 0);
  EXPECT_EQ(_mbslen(U(text)), 5u);
  EXPECT_EQ(_mbsnextc(U(text) + 3), 0x20ACu);
  EXPECT_TRUE(IsDBCSLeadByte(0xE2));
  EXPECT_FALSE(IsDBCSLeadByte('a'));
  EXPECT_FALSE(IsDBCSLeadByte(0x82));
  // a sequence cut short at the end is stepped byte by byte, never past the NUL
  const char* cut = "x\xE2\x82";
  const unsigned char* q = _mbsinc(U(cut));
  EXPECT_EQ(_mbclen(q), 1u);
  q = _mbsinc(_mbsinc(q));
  EXPECT_EQ(*q, 0);
  EXPECT_EQ(_mbsnextc(U(cut) + 1), 0xFFFDu);
  EXPECT_EQ(_mbsdec(U(cut), U(cut)), nullptr);
}

TEST(MultiByte, SearchCompareAndCase) {
  const unsigned char* s = U("caf\xC3\xA9 CAF\xC3\x89");
  EXPECT_EQ(_mbsstr(s, U("\xC3\xA9")), s + 3);
  EXPECT_EQ(_mbschr(s, 0xE9), s + 3);
  EXPECT_EQ(_mbsrchr(s, 'C'), s + 6);
  EXPECT_EQ(_mbschr(s, 0xA9), nullptr);  // never matches inside a character
  EXPECT_EQ(_mbsicmp(U("caf\xC3\xA9"), U("CAF\xC3\x89")), 0);
  EXPECT_LT(_mbscmp(U("a"), U("\xC3\xA9")), 0);
  EXPECT_EQ(_mbctoupper(0xE9), 0xC9u);
  EXPECT_TRUE(_ismbcalpha(0xE9));
  EXPECT_FALSE(_ismbcalpha(0xF7));
  EXPECT_EQ(_stricmp("Net", "NET"), 0);
  EXPECT_EQ(_strnicmp("Network", "NETWORTH", 5), 0);
  EXPECT_NE(_strnicmp("Network", "NETWORTH", 7), 0);
}

TEST(MultiByte, NumbersAndLstrHelpers) {
  char b[80];
  EXPECT_STREQ(_itoa(-42, b, 10), "-42");
  EXPECT_STREQ(_itoa(-1, b, 16), "ffffffff");
  EXPECT_STREQ(_ltoa(LONG_MIN, b, 10), std::to_string(LONG_MIN).c_str());
  EXPECT_STREQ(_ultoa(255, b, 2), "11111111");
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {{10, 3, 4, 8},
                        {-10, 3, 4, -8},
                        {7, 1, 2, 4},
                        {-7, 1, 2, -4},
                        {1, 1, 0, -1},
                        {INT_MAX, 2, 1, -1},
                        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                        {12, 96, 72, 16}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  lstrcpyn(b, "abcdef", 4);
  EXPECT_STREQ(b, "abc");
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(lstrcmpi("ABC", "abc"), 0);
  EXPECT_EQ(wsprintf(b, "%s-%03d", CString("id"), 7), 6);
  EXPECT_STREQ(b, "id-007");
  wchar_t w[8];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC2\xB5s", -1, nullptr, 0), 3);  // µ s NUL
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC2\xB5s", -1, w, 8), 3);
  EXPECT_EQ(w[0], 0xB5);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xC2\xB5s", -1, w, 2), 0);  // too small
  char back[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, w, -1, back, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(back, "\xC2\xB5s");
}

// Every cut to a length (a maximum length, a buffer of fixed size) keeps
// whole characters: "ab€€" cut to 3 bytes is "ab", never "ab\xE2".
TEST(MultiByte, CutsToALengthKeepWholeCharacters) {
  struct Case {
    const char* text;
    size_t max;
    const char* kept;
  };
  const Case cases[] = {
      {"ab\xE2\x82\xAC\xE2\x82\xAC", 3, "ab"},
      {"ab\xE2\x82\xAC\xE2\x82\xAC", 5, "ab\xE2\x82\xAC"},
      {"ab\xE2\x82\xAC\xE2\x82\xAC", 6, "ab\xE2\x82\xAC"},
      {"\xC3\xBCx", 1, ""},
      {"\xC3\xBCx", 2, "\xC3\xBC"},
      {"x\xF0\x9D\x84\x9E", 4, "x"},
      {"x\xF0\x9D\x84\x9E", 5, "x\xF0\x9D\x84\x9E"},
      {"abc", 0, ""},
      // a line break's two bytes stay together
      {"ab\r\ncd", 3, "ab"},
      {"ab\r\ncd", 4, "ab\r\n"},
      {"ab\rcd", 3, "ab\r"},
      {"\r\n", 1, ""},
      // broken sequences count byte by byte: nothing before the cut is lost
      {"a\x80\x80\x80\x80", 3, "a\x80\x80"},
      {"a\xE2\x82z", 2, "a\xE2"},
      {"\xC3\xA9\x80\x80", 3, "\xC3\xA9\x80"},
      // nor a character as the user sees it: the cut goes before the one
      // that would lose its marks, joined emoji, skin tone, second regional
      // indicator or jamo
      {"Jose\u0301", 5, "Jos"},  // a decomposed accent
      {"Jose\u0301", 6, "Jose\u0301"},
      {"ก่อน", 5, ""},  // a Thai tone mark
      {"ก่อน", 8, "ก่"},
      {"a👨‍👩‍👧b", 12, "a"},  // a family joined by zero-width joiners
      {"a👨‍👩‍👧b", 19, "a👨‍👩‍👧"},
      {"🇩🇪🇫🇷", 12, "🇩🇪"},  // two flags
      {"🇩🇪🇫🇷", 7, ""},
      {"x👍🏽", 5, "x"},           // a skin tone
      {"\u1112\u1161\u11AB!", 5, ""},  // a syllable of jamo
      {"\u1112\u1161\u11AB!", 9, "\u1112\u1161\u11AB"},
      {"\uD55C\u11A8\u1100", 5, ""},  // a syllable and a trailing consonant
      {"a\n\u0301", 2, "a\n"},        // a mark after a line break stands alone
      {"\u0600\u0661x", 3, ""},       // a number sign with its digit
      {"\u0D4E\u0D15x", 3, ""},       // Malayalam's dot reph with its consonant
      {"\u2764\uFE0F!", 5, ""},       // a variation selector
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" to " << c.max);
    const std::string text = c.text;
    EXPECT_EQ(quilex::WholeCharsLeft(text, c.max), c.kept);
    EXPECT_EQ(std::string(quilex::WholeCharsLeft(CString(c.text), (int)c.max)), c.kept);
    char buf[32];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(quilex::CopyWholeChars(buf, c.max + 1, text), strlen(c.kept));
    EXPECT_STREQ(buf, c.kept);
    memset(buf, '#', sizeof buf);
    lstrcpyn(buf, c.text, (int)c.max + 1);
    EXPECT_STREQ(buf, c.kept);
  }
  char one = '#';
  EXPECT_EQ(quilex::CopyWholeChars(&one, 1, "abc"), 0u);
  EXPECT_EQ(one, 0);
  EXPECT_EQ(quilex::CopyWholeChars(&one, 0, "abc"), 0u);
  EXPECT_EQ(std::string(quilex::WholeCharsLeft(CString("abc"), -1)), "");
  // a letter with more marks than a cut looks back over is cut between them
  std::string marks = "a";
  for (int i = 0; i < 600; ++i) marks += "\u0301";
  EXPECT_EQ(quilex::WholeCharsIn(marks.data(), marks.size(), 1001), 1001u);
  EXPECT_EQ(quilex::WholeCharsIn(marks.data(), marks.size(), 300), 0u);
  // a character that starts just as far back as a cut looks is kept whole
  const std::string before = std::string(1000, 'b') + "\u0436" + marks.substr(1, 2 * 300);
  EXPECT_EQ(quilex::WholeCharsIn(before.data(), before.size(), 1512), 1000u);
}

// Every cut ends where Pango places a cursor, and at the last such place
// within the maximum, for texts of letters, marks, joiners, emoji, flags,
// syllables of jamo and line breaks in any order.  (A jamo alone beside a
// blank Pango joins otherwise than the rules of grapheme clusters; typed
// Korean comes as whole syllables.)
TEST(MultiByte, CutsEndWherePangoPlacesACursor) {
  const std::vector<std::string> pieces = {"a",
                                           "e",
                                           "\u0301",
                                           "\u0308",
                                           "ก",
                                           "\u0E48",
                                           "\u0E33",
                                           "क",
                                           "\u093F",
                                           "\u200D",
                                           "👨",
                                           "👩",
                                           "👍",
                                           "\U0001F3FD",
                                           "🇩",
                                           "🇪",
                                           "🇫",
                                           "\u1112\u1161",
                                           "\u1112\u1161\u11AB",
                                           "\uAC00",
                                           "\uD55C",
                                           "\r",
                                           "\n",
                                           "\uFE0F",
                                           "\u0600",
                                           "1",
                                           "\u20DD",
                                           " "};
  quilex::testing::CheckProperty(300, [&] {
    const auto picks = *rc::gen::container<std::vector<size_t>>(rc::gen::inRange<size_t>(0, pieces.size()));
    std::string text;
    for (size_t k : picks) text += pieces[k];
    const size_t max = *rc::gen::inRange<size_t>(0, text.size() + 1);
    const size_t cut = quilex::WholeCharsIn(text.data(), text.size(), max);
    RC_ASSERT(cut <= max);
    const int chars = g_utf8_strlen(text.data(), (gssize)text.size());
    std::vector<PangoLogAttr> attrs((size_t)chars + 1);
    pango_get_log_attrs(text.data(), (int)text.size(), -1, pango_language_from_string("en"), attrs.data(), chars + 1);
    size_t last = 0;  // the last cursor place within max
    for (int i = 0; i <= chars; ++i) {
      const size_t at = (size_t)(g_utf8_offset_to_pointer(text.data(), i) - text.data());
      // a line break always starts a character of its own, though Pango
      // joins it to a joiner before it
      const bool lineBreak =
          cut < text.size() && (text[cut] == '\r' || (text[cut] == '\n' && (cut == 0 || text[cut - 1] != '\r')));
      if (at == cut) RC_ASSERT(attrs[(size_t)i].is_cursor_position || lineBreak);
      if (at <= max && attrs[(size_t)i].is_cursor_position) last = at;
    }
    // a joiner joins only emoji for Pango: the cut stays before the text around it
    if (text.find("\u200D") == std::string::npos) RC_ASSERT(cut == last);
  });
}

// A paste drops the line break that ends a copied line, of every kind (CR,
// LF, CR LF, U+2028, U+2029, NEL); a field of several lines keeps the other
// lines, one of one line takes the text up to its first break.  Nothing else
// of the text is touched ("12.5\r\n\r\n", a line and an empty one, keeps the
// break between them).
TEST(MultiByte, APasteDropsTheBreakThatEndsACopiedLine) {
  struct Case {
    const char* text;
    const char* several;  // what a field of several lines takes
    const char* one;      // what a field of one line takes
  };
  const Case cases[] = {
      {"12.5\r\n", "12.5", "12.5"},
      {"12.5\n", "12.5", "12.5"},
      {"12.5\r", "12.5", "12.5"},
      {"12.5", "12.5", "12.5"},
      {"a\r\nb\r\n", "a\r\nb", "a"},
      {"a\nb", "a\nb", "a"},
      {"a\r\n\r\n", "a\r\n", "a"},  // only the last break goes
      {"\r\n", "", ""},
      {"", "", ""},
      {" \xE2\x82\xAC \r\n", " \xE2\x82\xAC ", " \xE2\x82\xAC "},  // blanks stay
      // the line and paragraph separators and NEXT LINE end lines too
      {"12.5\xE2\x80\xA8", "12.5", "12.5"},
      {"12.5\xE2\x80\xA9", "12.5", "12.5"},
      {"12.5\xC2\x85", "12.5", "12.5"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA8",
       "a\xE2\x80\xA8"
       "b",
       "a"},
      {"a\xE2\x80\xA9"
       "b",
       "a\xE2\x80\xA9"
       "b",
       "a"},
      {"a\xC2\x85"
       "b\r\n",
       "a\xC2\x85"
       "b",
       "a"},
      {"a\r\n\xE2\x80\xA8", "a\r\n", "a"},
      {"\xE2\x80\xA8", "", ""},
      {"\xC2\xA0\xE2\x80\xA6", "\xC2\xA0\xE2\x80\xA6", "\xC2\xA0\xE2\x80\xA6"},  // (no break: a space, an ellipsis)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(quilex::PastedText(c.text, false), c.several);
    EXPECT_EQ(quilex::PastedText(c.text, true), c.one);
  }
}

// What a message quotes of a value or a file name: a quote of many short
// lines takes no more lines than one of its characters would (each line
// break counts as a line's characters), and a long file name keeps its
// start and its own name.
TEST(ShownText, QuotesAreCutToWhatABoxShows) {
  std::string lines = "99999999999";
  for (int i = 0; i < 150; ++i) lines += "\nab";
  const struct {
    const char* what;
    std::string text;
    size_t breaks;  // the line breaks kept
    bool cut;
  } starts[] = {
      {"one line of 300", std::string(300, 'x'), 0, false},
      {"one line of 301", std::string(301, 'x'), 0, true},
      {"150 short lines", lines, 4, true},
      {"five lines", "a\nb\nc\nd\ne", 4, false},
      {"line breaks of two bytes", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng", 4, true},
  };
  for (const auto& c : starts) {
    SCOPED_TRACE(c.what);
    const std::string shown = quilex::ShownStart(c.text);
    EXPECT_EQ(size_t(std::count(shown.begin(), shown.end(), '\n')), c.breaks);
    EXPECT_EQ(shown.ends_with("..."), c.cut) << shown;
    EXPECT_EQ(shown.substr(0, shown.size() - (c.cut ? 3 : 0)), c.text.substr(0, shown.size() - (c.cut ? 3 : 0)));
  }
  std::string deep;
  while (deep.size() < 4000) deep += "/ördner";
  const std::string path = deep + "/report-2026.txt";
  const std::string shown = quilex::ShownPath(path);
  EXPECT_LE(shown.size(), 2 * 120 + 3);
  EXPECT_TRUE(shown.starts_with("/ördner/")) << shown;
  EXPECT_TRUE(shown.ends_with("/report-2026.txt")) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos);
  EXPECT_EQ(quilex::ShownPath("/home/ada/short.sva"), "/home/ada/short.sva");
  EXPECT_EQ(quilex::ShownPath(std::string(120, 'z')), std::string(120, 'z'));
}
