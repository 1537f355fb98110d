#include <gtest/gtest.h>
#include <platform/crt.h>
#include <platform/datetime.h>
#include <platform/locale.h>
#include <platform/mbstring.h>
#include <platform/testing/language.h>
#include <platform/testing/locales.h>
#include <rapidcheck.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

DWORD GetLastError();

namespace {

std::string Info(LCTYPE type, LCID lcid = LOCALE_USER_DEFAULT) {
  char buf[128] = {};
  return GetLocaleInfo(lcid, type, buf, sizeof buf) ? buf : "<fail>";
}

std::string Number(const char* value, const NUMBERFMT* fmt = nullptr) {
  char buf[64] = {};
  return GetNumberFormat(LOCALE_USER_DEFAULT, 0, value, fmt, buf, sizeof buf) ? buf : "<fail>";
}

// Everything a caller reads, in the fixed German table.
TEST(Locale, GermanTableAnswersItsItems) {
  quilex::LocaleScope scope(quilex::GermanTestLocale());
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  EXPECT_EQ(GetThreadLocale(), 0x0407u);
  struct Case {
    LCTYPE type;
    const char* want;
  } cases[] = {
      {LOCALE_SDECIMAL, ","},
      {LOCALE_STHOUSAND, "."},
      {LOCALE_SGROUPING, "3;0"},
      {LOCALE_SCURRENCY, "\xE2\x82\xAC"},
      {LOCALE_ICURRENCY, "3"},
      {LOCALE_INEGCURR, "8"},
      {LOCALE_ICURRDIGITS, "2"},
      {LOCALE_SMONDECIMALSEP, ","},
      {LOCALE_SMONTHOUSANDSEP, "."},
      {LOCALE_SMONGROUPING, "3;0"},
      {LOCALE_ILZERO, "1"},
      {LOCALE_IMEASURE, "0"},
      {LOCALE_SSHORTDATE, "dd.MM.yyyy"},
      {LOCALE_STIMEFORMAT, "HH:mm:ss"},
      {LOCALE_IDATE, "1"},
      {LOCALE_SDAYNAME1, "Montag"},
      {LOCALE_SDAYNAME7, "Sonntag"},
      {LOCALE_SABBREVDAYNAME3, "Mi"},
      {LOCALE_SMONTHNAME3, "M\xC3\xA4rz"},
      {LOCALE_SABBREVMONTHNAME12, "Dez"},
      {LOCALE_S1159, ""},
      {LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, ","},
  };
  for (const Case& c : cases) EXPECT_EQ(Info(c.type), c.want) << std::hex << c.type;
  // an explicit English request still answers English
  EXPECT_EQ(Info(LOCALE_SDECIMAL, 0x0409), ".");
  EXPECT_EQ(Info(LOCALE_SDAYNAME1, 0x0409), "Monday");
}

TEST(Locale, GetLocaleInfoSizesAndErrors) {
  quilex::LocaleScope scope(quilex::EnglishUSLocale());
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME9, nullptr, 0), 10);  // "September" + zero
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME9, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), 122u);  // ERROR_INSUFFICIENT_BUFFER
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, 0x7777, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), 1004u);                                           // ERROR_INVALID_FLAGS
  EXPECT_EQ(GetLocaleInfo(0x0412, LOCALE_SDECIMAL, small, sizeof small), 0);  // a locale we do not have
  EXPECT_EQ(GetLastError(), 87u);
}

TEST(Locale, NumberFormatInBothTablesAndGivenForms) {
  struct Case {
    const quilex::LocaleTable* table;
    const char* value;
    const char* want;
  } cases[] = {
      {&quilex::EnglishUSLocale(), "1234567.891", "1,234,567.89"},
      {&quilex::EnglishUSLocale(), "-0.005", "-0.01"},  // half away from zero
      {&quilex::EnglishUSLocale(), "-0.004", "0.00"},   // no negative zero
      {&quilex::EnglishUSLocale(), ".5", "0.50"},
      {&quilex::EnglishUSLocale(), "999.999", "1,000.00"},
      {&quilex::GermanTestLocale(), "1234567.891", "1.234.567,89"},
      {&quilex::GermanTestLocale(), "-12", "-12,00"},
  };
  for (const Case& c : cases) {
    quilex::LocaleScope scope(*c.table);
    EXPECT_EQ(Number(c.value), c.want) << c.value;
  }
  quilex::LocaleScope scope(quilex::EnglishUSLocale());
  char dec[] = ",", th[] = " ";
  NUMBERFMT indian{1, 0, 32, dec, th, 0};
  EXPECT_EQ(Number("-12345678.25", &indian), "(1 23 45 678,3)");
  NUMBERFMT plain{0, 1, 0, dec, th, 3};
  EXPECT_EQ(Number("-1234.5", &plain), "1235-");
  NUMBERFMT noLead{2, 0, 3, dec, th, 1};
  EXPECT_EQ(Number("0.25", &noLead), ",25");
  for (const char* bad : {"", "-", "1e5", "1.2.3", " 1", "abc", "1,5"}) EXPECT_EQ(Number(bad), "<fail>") << bad;
  char buf[4];
  EXPECT_EQ(GetNumberFormat(LOCALE_USER_DEFAULT, 0, "1234", nullptr, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), 122u);
  EXPECT_EQ(GetNumberFormat(LOCALE_USER_DEFAULT, 0, "1234", nullptr, nullptr, 0), 9);  // "1,234.00" + zero
}

TEST(Locale, CompareStringSortsLikeTheUsersList) {
  quilex::LocaleScope scope(quilex::EnglishUSLocale());
  struct Case {
    const char* a;
    const char* b;
    DWORD flags;
    int want;
  } cases[] = {
      {"apple", "Banana", 0, CSTR_LESS_THAN},  // letters before their case
      {"abc", "ABC", 0, CSTR_LESS_THAN},       // lower case first when only case differs
      {"abc", "ABC", NORM_IGNORECASE, CSTR_EQUAL},
      {"co-op", "coop", 0, CSTR_GREATER_THAN},             // word sort: the hyphen counts last
      {"co-op", "cook", 0, CSTR_GREATER_THAN},             // ... and not before the letters
      {"co-op", "cook", SORT_STRINGSORT, CSTR_LESS_THAN},  // string sort: '-' is a symbol before letters
      {"9", "a", 0, CSTR_LESS_THAN},                       // digits before letters
      {"#1", "1", 0, CSTR_LESS_THAN},                      // symbols before digits
      {"a.b", "ab", NORM_IGNORESYMBOLS, CSTR_EQUAL},
      {"ab", "abc", 0, CSTR_LESS_THAN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, c.flags, c.a, -1, c.b, -1), c.want) << c.a << " " << c.b;
    // and the other way round
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, c.flags, c.b, -1, c.a, -1), 4 - c.want) << c.b << " " << c.a;
  }
  EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, "abcX", 3, "abcY", 3), CSTR_EQUAL);  // counted lengths
  EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, nullptr, -1, "a", -1), 0);
  EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0x40000, "a", -1, "a", -1), 0);
}

// Case and order of every alphabet, in the "C" locale (Unicode's rules) as
// in a German one: accented letters beside their base letters, case
// ignored where asked, each character's bytes kept by the case mapping.
TEST(Locale, EveryAlphabetFoldsAndSortsInTheCLocaleAndAGermanOne) {
  for (const quilex::LocaleTable* table : {&quilex::EnglishUSLocale(), &quilex::GermanTestLocale()}) {
    SCOPED_TRACE(table->Get(LOCALE_SLANGUAGE));
    quilex::LocaleScope scope(*table);
    EXPECT_EQ(quilex::UpperText("Herr m\xC3\xBCller, fran\xC3\xA7ois, \xCE\xB1\xCE\xB2\xCE\xB3, "
                                "\xD0\xBF\xD1\x80\xD0\xB8"),
              "HERR M\xC3\x9CLLER, FRAN\xC3\x87OIS, \xCE\x91\xCE\x92\xCE\x93, \xD0\x9F\xD0\xA0\xD0\x98");
    char lower[] = "\xC3\x84PFEL \xD0\x9C\xD0\x98\xD0\xA0";
    EXPECT_STREQ(CharLower(lower), "\xC3\xA4pfel \xD0\xBC\xD0\xB8\xD1\x80");
    // a character whose other case has another length maps too ("ı" is "I"
    // outside Turkish); in place it stays as it is
    EXPECT_EQ(quilex::UpperText("\xC4\xB1x"), "IX");
    char inPlace[] = "\xC4\xB1x";
    quilex::MapTextCase(inPlace, 3, true);
    EXPECT_STREQ(inPlace, "\xC4\xB1X");
    std::vector<std::string> words = {"Zebra",
                                      "\xC3\xA9"
                                      "clair",
                                      "Eber",
                                      "\xC3\x84pfel",
                                      "Birne",
                                      "Apfel"};
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
      return CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a.c_str(), -1, b.c_str(), -1) ==
             CSTR_LESS_THAN;
    });
    EXPECT_EQ(words, (std::vector<std::string>{"Apfel", "\xC3\x84pfel", "Birne", "Eber",
                                               "\xC3\xA9"
                                               "clair",
                                               "Zebra"}));
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "\xC3\xA4pfel", -1, "\xC3\x84PFEL", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, "\xC3\xA4pfel", -1, "\xC3\x84pfel", -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0,
                            "Stra\xC3\x9F"
                            "e",
                            -1, "Strasse", -1),
              CSTR_GREATER_THAN)
        << "ß counts as ss, then differs from it";
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, "\xCE\xB1", -1, "\xCE\xB2", -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, "z", -1, "\xD0\xB0", -1), CSTR_LESS_THAN);
  }
}

// A search finds a letter without the marks after it, and marks without
// their letter, so that a replacement keeps the rest of the character; it
// never finds part of a flag, of an emoji sequence or of a syllable of
// jamo.  With and without case alike.
TEST(Locale, SearchesPartNoCharacter) {
  const size_t no = std::string::npos;
  const struct {
    const char *text, *find;
    size_t at;
    const char *repl, *out;
  } cases[] = {
      {"Jose\u0301", "e", 3, "E", "JosE\u0301"},
      {"\u0E01\u0E48\u0E2D\u0E19", "\u0E01", 0, "\u0E02", "\u0E02\u0E48\u0E2D\u0E19"},  // a Thai tone mark
      {"\u0E01\u0E48\u0E2D\u0E19", "\u0E48", 3, "\u0E49", "\u0E01\u0E49\u0E2D\u0E19"},
      {"Zoe\u0308 Zoe\u0308", "e", 2, "a", "Zoa\u0308 Zoa\u0308"},
      {"🇩🇪🇫🇷", "🇪🇫", no, "x", "🇩🇪🇫🇷"},
      {"🇩🇪🇫🇷🇪🇫", "🇪🇫", 16, "x", "🇩🇪🇫🇷x"},
      {"🇩🇪🇫🇷", "🇫🇷", 8, "x", "🇩🇪x"},
      {"👨\u200D👩\u200D👧", "👩", no, "x", "👨\u200D👩\u200D👧"},
      {"👨\u200D👩", "👨", no, "x", "👨\u200D👩"},
      {"x👍🏽", "👍", no, "x", "x👍🏽"},
      {"\u1112\u1161\u11AB", "\u1112\u1161", no, "x", "\u1112\u1161\u11AB"},
      {"a👍a", "a", 0, "b", "b👍b"},
  };
  for (const auto& c : cases) {
    for (bool matchCase : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.find << " in " << c.text << (matchCase ? ", case" : ""));
      size_t length = 0;
      EXPECT_EQ(quilex::FindInText(c.text, c.find, 0, matchCase, &length), c.at);
      if (c.at != no) {
        EXPECT_EQ(length, strlen(c.find));
      }
      EXPECT_EQ(quilex::ReplaceAllText(c.text, c.find, c.repl, 0, matchCase), c.out);
    }
  }
}

// Flags pair their regional indicators from the first of a run on, however
// long the run: no search finds the two halves of neighbouring flags, and no
// cut parts a flag, also past a few hundred bytes of flags; every hit of a
// flag is found and replaced.
TEST(Locale, ALongRunOfFlagsPairsFromItsFirst) {
  const std::string de = "\U0001F1E9\U0001F1EA", se = "\U0001F1F8\U0001F1EA", es = "\U0001F1EA\U0001F1F8";
  for (const char* head : {"", "x"}) {
    for (int flags : {2, 64, 65, 300}) {
      std::string t = head;
      for (int i = 0; i < flags; ++i) t += i % 2 ? se : de;  // DE SE DE SE ...: "ES" stands across each pair
      SCOPED_TRACE(::testing::Message() << "'" << head << "' and " << flags << " flags");
      for (bool matchCase : {true, false}) {
        EXPECT_EQ(quilex::FindInText(t, es, 0, matchCase), std::string::npos);
        EXPECT_EQ(quilex::ReplaceAllText(t, es, "x", 0, matchCase), t);
        const auto hits = quilex::FindAllInText(t, se, 0, matchCase);
        EXPECT_EQ(hits.size(), (size_t)flags / 2);
        int count = 0;
        quilex::ReplaceAllText(t, de, "x", 0, matchCase, &count);
        EXPECT_EQ(count, (flags + 1) / 2);
      }
      for (size_t at = strlen(head); at <= t.size(); at += 4) {
        const bool between = (at - strlen(head)) % 8 == 0;
        ASSERT_EQ(quilex::IsMatchEdge(t.data(), t.size(), at), between) << "at byte " << at;
        ASSERT_EQ(quilex::WholeCharsIn(t.data(), t.size(), at), between ? at : at - 4) << "cut at byte " << at;
      }
    }
  }
}

// The user's texts fold by the language: in English and German every
// alphabet's pairs and the dotted and dotless i meet their capitals; in
// Turkish i/İ and ı/I are the pairs, and I is no capital of i.  A match may
// cover another number of bytes than the text searched for.
TEST(Locale, UserTextsFoldByTheLanguageTurkishPairsIncluded) {
  const quilex::LocaleTable* C = &quilex::EnglishUSLocale();
  const quilex::LocaleTable* de = &quilex::GermanTestLocale();
  const quilex::LocaleTable* tr = &quilex::TurkishTestLocale();
  const size_t no = std::string::npos;
  const struct {
    const quilex::LocaleTable* table;
    const char *text, *find;
    size_t from, at, length;
  } finds[] = {
      {C, "ISTANBUL", "istanbul", 0, 0, 8},
      {de, "Herr M\xC3\x9CLLER", "m\xC3\xBCller", 0, 5, 7},
      {de, "\xC3\x84RZTE", "\xC3\xA4rz", 0, 0, 4},
      {C, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xD0\x9C\xD0\x9E\xD0\xA1", 0, 0, 6},  // Москва, МОС
      {C, "\xC4\xB0STANBUL", "istanbul", 0, 0, 9},  // İ outside Turkish is a capital i as well
      {de, "ILIK SU", "\xC4\xB1l\xC4\xB1k", 0, 0, 4},
      {tr, "\xC4\xB0STANBUL", "istanbul", 0, 0, 9},
      {tr, "istanbul", "\xC4\xB0STANBUL", 0, 0, 8},
      {tr, "ILIK SU", "\xC4\xB1l\xC4\xB1k", 0, 0, 4},
      {tr, "\xC4\xB1l\xC4\xB1k su", "ILIK", 0, 0, 6},
      {tr, "ISTANBUL", "istanbul", 0, no, 0},  // I is the capital of ı, not of i
      {tr, "\xC4\xB1l\xC4\xB1k", "ilik", 0, no, 0},
      {tr, "K\xC4\xB1\xC5\x9F \xC4\xB0zmir", "izmir", 0, 6, 6},
      {tr, "\xC4\xB0x\xC4\xB0x", "x", 1, 2, 1},  // from inside a character: the next one
      {C, "axbx", "X", 2, 3, 1},
      {C, "abc", "", 0, no, 0},
  };
  for (const auto& f : finds) {
    quilex::LocaleScope scope(*f.table);
    size_t length = 0;
    EXPECT_EQ(quilex::FindTextNoCase(f.text, f.find, f.from, &length), f.at)
        << f.table->Get(LOCALE_SLANGUAGE) << ": " << f.find << " in " << f.text;
    if (f.at != no) {
      EXPECT_EQ(length, f.length) << f.find << " in " << f.text;
    }
  }
  // (table, text, upper, lower)
  const struct {
    const quilex::LocaleTable* table;
    const char *text, *upper, *lower;
  } cases[] = {
      {C, "istanbul \xC4\xB1l\xC4\xB1k", "ISTANBUL ILIK", "istanbul \xC4\xB1l\xC4\xB1k"},
      {de,
       "Stra\xC3\x9F"
       "e \xC3\xA4",
       "STRA\xC3\x9F"
       "E \xC3\x84",
       "stra\xC3\x9F"
       "e \xC3\xA4"},
      {tr, "istanbul \xC4\xB1l\xC4\xB1k", "\xC4\xB0STANBUL ILIK", "istanbul \xC4\xB1l\xC4\xB1k"},
      {tr, "D\xC4\xB0YARBAKIR", "D\xC4\xB0YARBAKIR", "diyarbak\xC4\xB1r"},
  };
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    EXPECT_EQ(quilex::UpperText(c.text), c.upper) << c.table->Get(LOCALE_SLANGUAGE);
    EXPECT_EQ(quilex::LowerText(c.text), c.lower) << c.table->Get(LOCALE_SLANGUAGE);
    EXPECT_TRUE(quilex::EqualTextNoCase(c.upper, c.lower)) << c.upper;
  }
  // Replace All takes each hit with its own length, from a position on
  const struct {
    const quilex::LocaleTable* table;
    const char *text, *find, *repl;
    size_t from;
    bool matchCase;
    const char* out;
    int count;
  } replaces[] = {
      {tr, "\xC4\xB0STANBUL istanbul ISTANBUL", "i", "x", 0, false, "xSTANBUL xstanbul ISTANBUL", 2},
      {C, "\xC4\xB0STANBUL istanbul ISTANBUL", "i", "x", 0, false, "xSTANBUL xstanbul xSTANBUL", 3},
      {C, "axaXa", "X", "-", 2, false, "axa-a", 1},
      {C, "axaXa", "X", "--", 0, true, "axa--a", 1},
      {C, "abc", "", "-", 0, false, "abc", 0},
  };
  for (const auto& c : replaces) {
    quilex::LocaleScope scope(*c.table);
    int count = -1;
    EXPECT_EQ(quilex::ReplaceAllText(c.text, c.find, c.repl, c.from, c.matchCase, &count), c.out) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
  {
    quilex::LocaleScope scope(*tr);
    EXPECT_FALSE(quilex::EqualTextNoCase("DIYARBAKIR", "diyarbakir"));
    EXPECT_EQ(quilex::MatchTextNoCase("\xC4\xB0zmir", "iz"), 3u);
    EXPECT_EQ(quilex::MatchTextNoCase("Izmir", "iz"), no);
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "I", -1, "\xC4\xB1", -1), CSTR_EQUAL);
    EXPECT_NE(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "I", -1, "i", -1), CSTR_EQUAL);
    EXPECT_EQ(lstrcmpi("\xC4\xB0STANBUL", "istanbul"), 0);
    char in[] = "i";
    quilex::MapTextCase(in, 1, true);  // "İ" does not fit in place
    EXPECT_STREQ(in, "i");
  }
  {
    quilex::LocaleScope scope(*C);
    EXPECT_EQ(quilex::MatchTextNoCase("Izmir", "iz"), 2u);
    EXPECT_EQ(quilex::MatchTextNoCase("Iz", "izmir"), no);
    EXPECT_EQ(
        _mbsicmp((const unsigned char*)"\xD0\x9C\xD0\x9E\xD0\xA1", (const unsigned char*)"\xD0\xBC\xD0\xBE\xD1\x81"),
        0);
  }
}

// A search matches whole characters of the text only: a byte cut out of a
// character (or a character's first bytes) finds nothing inside one, by
// bytes or ignoring case, and Replace All replaces nothing there; where the
// text holds such a byte on its own it is found.
TEST(Locale, ASearchMatchesWholeCharactersOnly) {
  const size_t no = std::string::npos;
  const struct {
    const char *text, *find;
    size_t from;
    bool matchCase;
    size_t at;
  } finds[] = {
      {"\xC3\xA4", "\xA4", 0, true, no},  // out of "ä"
      {"\xC3\xA4", "\xA4", 0, false, no},
      {"\xC3\xA4", "\xC3", 0, true, no},  // its first byte
      {"x\xC3\xA4\xC3\xA4", "\xA4\xC3", 0, true, no},
      {"\xE2\x82\xAC", "\x82\xAC", 0, true, no},  // out of "€"
      {"\xE2\x82\xAC", "\x82", 0, false, no},
      {"\xF0\x9D\x84\x9E", "\x9D\x84", 0, true, no},
      {"a\xA4"
       "b",
       "\xA4", 0, true, 1},  // a byte on its own
      {"\xC3\xA4\xA4", "\xA4", 0, true, 2},
      {"\xC3\xA4x\xC3\xA4", "\xC3\xA4", 1, true, 3},  // from inside a character: the next whole one
      {"\xC3\xA4x\xC3\xA4", "\xC3\xA4", 1, false, 3},
      {"abcb", "b", 2, true, 3},
  };
  for (const auto& f : finds) {
    size_t length = 0;
    EXPECT_EQ(quilex::FindInText(f.text, f.find, f.from, f.matchCase, &length), f.at)
        << f.find << " in " << f.text << (f.matchCase ? " matching case" : "");
    if (f.at != no) EXPECT_EQ(length, std::strlen(f.find));
  }
  for (bool matchCase : {true, false}) {
    int count = -1;
    EXPECT_EQ(quilex::ReplaceAllText("\xC3\xA4\xC3\xA4", "\xA4", "x", 0, matchCase, &count), "\xC3\xA4\xC3\xA4");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(quilex::ReplaceAllText("a\xA4\xC3\xA4", "\xA4", "x", 0, matchCase, &count), "ax\xC3\xA4");
    EXPECT_EQ(count, 1);
  }
}

// String sort keeps each symbol at the first level in the language's own
// collation too (where the machine has it: the German runs), so "1-2"
// sorts before "10", not between "10" and "9".
TEST(Locale, StringSortKeepsSymbolsInEveryCollation) {
  for (const quilex::LocaleTable* table : {&quilex::EnglishUSLocale(), &quilex::GermanTestLocale()}) {
    quilex::LocaleScope scope(*table);
    std::vector<std::string> texts = {"9", "1-2", "b-a", "10", "ab", "B-b", "a-b"};
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
      return quilex::CollateText(a, b, SORT_STRINGSORT) < 0;
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1-2", "10", "9", "a-b", "ab", "b-a", "B-b"}))
        << table->Get(LOCALE_SLANGUAGE);
  }
}

// A comparison passes over what two texts begin with and stops at the first
// difference that decides, and keeps the order of the whole texts at every
// level: in the Unicode order (no collation installed) and in the
// languages' own collations, with every flag, for texts alike up to any
// place (also inside a character of several bytes or of a letter the
// collation makes of two, and in broken sequences).
TEST(Locale, ComparisonsStopAtTheFirstDifferenceInTheWholeTextsOrder) {
  // letters (of one, two and three bytes), digits and symbols, a blank and
  // a narrow no-break space, combining marks, characters collations ignore
  // (soft hyphen, zero-width joiner), a Thai vowel written before its
  // consonant, and bytes of broken, overlong and surrogate sequences
  std::vector<std::string> characters = {
      " ",        "\xE2\x80\xAF", "\xC3",         "\xA4",         "\x80",         "\xE2\x80",     "\xCC\x81",
      "\xCC\x88", "\xC2\xAD",     "\xE2\x80\x8D", "\xE0\xB9\x80", "\xE0\xB8\x81", "\xE0\x80\x80", "\xED\xA0\x80"};
  std::istringstream words(
      "a b c h z A B i I \xC4\xB1 \xC4\xB0 \xC3\xA4 \xC3\x84 \xC3\xA9 \xC3\xA6 \xC3\x9F 0 9 - ' . "
      "\xD0\xAF \xD1\x8F \xE4\xB8\xAD");
  for (std::string c; words >> c;) characters.push_back(c);
  const DWORD flagSets[] = {0,
                            SORT_STRINGSORT,
                            NORM_IGNORECASE | SORT_STRINGSORT,
                            NORM_IGNORECASE,
                            NORM_IGNORESYMBOLS | SORT_STRINGSORT,
                            NORM_IGNORENONSPACE | SORT_STRINGSORT,
                            NORM_IGNORESYMBOLS | NORM_IGNORECASE};
  // Czech collates "ch" as one letter after "h": what both texts begin
  // with may not be passed over inside a run of letters
  for (const char* name : {"C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8", "fr_FR.UTF-8", "cs_CZ.UTF-8"}) {
    quilex::testing::LanguageScope language(name);
    ASSERT_TRUE(language.ok()) << name;
    const bool ok = rc::check(std::string("order in ") + name, [&] {
      // all the characters, or few: then a letter of two ("ch"), a blank,
      // letters of two bytes that begin alike ("ä", "Ä", "é"), or a letter
      // with and without a combining accent meet often where the texts
      // start to differ
      const std::vector<std::string> pool =
          *rc::gen::element(characters, std::vector<std::string>{"c", "h", "i", " "},
                            std::vector<std::string>{"a", "\xC3\xA4", "\xC3\x84", "\xC3\xA9", "\xC3"},
                            std::vector<std::string>{"e", "\xCC\x81", "\xC3\xA9", "\xC2\xAD", "E"});
      auto text = [&](int most) {
        std::string t;
        for (const std::string& c :
             *rc::gen::container<std::vector<std::string>>(*rc::gen::inRange(0, most), rc::gen::elementOf(pool)))
          t += c;
        return t;
      };
      const std::string alike = text(40), a = alike + text(6), b = alike + text(6);
      for (DWORD flags : flagSets) {
        RC_ASSERT(quilex::CollateText(a, b, flags) ==
                  quilex::CollateWholeTexts(a.data(), a.size(), b.data(), b.size(), flags));
        RC_ASSERT(quilex::CollateText(b, a, flags) == -quilex::CollateText(a, b, flags));
      }
    });
    EXPECT_TRUE(ok) << name;
  }
}

// The table follows LC_CTYPE and LC_COLLATE where they are set alone.
TEST(Locale, CaseRulesAndCollationFollowTheirOwnVariables) {
  struct Saved {
    std::string name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved;
  for (const char* v : {"LC_ALL", "LC_CTYPE", "LC_COLLATE", "LC_TIME", "LANG"}) {
    const char* now = getenv(v);
    saved.push_back({v, now != nullptr, now ? now : ""});
    unsetenv(v);
  }
  setenv("LANG", "C", 1);
  setenv("LC_CTYPE", "tr_TR.UTF-8", 1);
  setenv("LC_COLLATE", "de_DE.UTF-8", 1);
  const quilex::LocaleTable table = quilex::LocaleTableFromEnvironment();
  setenv("LC_ALL", "C", 1);
  const quilex::LocaleTable all = quilex::LocaleTableFromEnvironment();
  for (const Saved& s : saved)
    if (s.set) setenv(s.name.c_str(), s.value.c_str(), 1);
    else unsetenv(s.name.c_str());
  EXPECT_EQ(table.lcid, 0x0409u);
  EXPECT_EQ(table.collation, "de_DE.UTF-8");
  EXPECT_EQ(table.characters, "tr_TR.UTF-8");
  EXPECT_EQ(all.collation, "C");
  EXPECT_EQ(all.characters, "");
  quilex::LocaleScope scope(table);
  EXPECT_EQ(quilex::UpperText("i"), "\xC4\xB0");
}

// A desktop whose formats for numbers and money are set apart from its
// language (LC_NUMERIC, LC_MONETARY): numbers are shown and read in theirs.
TEST(Locale, NumbersAndMoneyFollowTheirOwnVariables) {
  ASSERT_TRUE(quilex::testing::EnsureLocale("de_DE.UTF-8"));
  ASSERT_TRUE(quilex::testing::EnsureLocale("fr_FR.UTF-8"));
  const char* const variables[] = {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LC_TIME", "LC_CTYPE", "LC_COLLATE", "LANG"};
  std::vector<std::pair<std::string, const char*>> saved;
  for (const char* v : variables) {
    const char* now = getenv(v);
    saved.emplace_back(now ? now : "", now ? v : nullptr);
    unsetenv(v);
  }
  // the dates are LANG's: English's own where the machine has en_US, else the built-in English table
  struct Case {
    const char *lang, *numeric, *monetary;
    const char *decimal, *thousand, *currency;
  } const cases[] = {
      {"en_US.UTF-8", "de_DE.UTF-8", nullptr, ",", ".", "$"},
      {"de_DE.UTF-8", "C", nullptr, ".", ",", "\xE2\x82\xAC"},
      {"C", "fr_FR.UTF-8", "de_DE.UTF-8", ",", "\xE2\x80\xAF", "\xE2\x82\xAC"},
      {"de_DE.UTF-8", nullptr, nullptr, ",", ".", "\xE2\x82\xAC"},
  };
  std::vector<quilex::LocaleTable> tables;
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    if (c.numeric) setenv("LC_NUMERIC", c.numeric, 1);
    else unsetenv("LC_NUMERIC");
    if (c.monetary) setenv("LC_MONETARY", c.monetary, 1);
    else unsetenv("LC_MONETARY");
    tables.push_back(quilex::LocaleTableFromEnvironment());
  }
  for (size_t k = 0; k < std::size(variables); ++k)
    if (saved[k].second) setenv(variables[k], saved[k].first.c_str(), 1);
    else unsetenv(variables[k]);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const quilex::LocaleTable& t = tables[k];
    SCOPED_TRACE(std::string(c.lang) + " " + (c.numeric ? c.numeric : "-") + " " + (c.monetary ? c.monetary : "-"));
    EXPECT_EQ(t.Get(LOCALE_SDECIMAL), c.decimal);
    EXPECT_EQ(t.Get(LOCALE_STHOUSAND), c.thousand);
    EXPECT_EQ(t.Get(LOCALE_SCURRENCY), c.currency);
    quilex::LocaleTable dates;
    if (!quilex::LocaleTableFromName(c.lang, dates)) dates = quilex::EnglishUSLocale();
    EXPECT_EQ(t.Get(LOCALE_SSHORTDATE), dates.Get(LOCALE_SSHORTDATE));
    EXPECT_EQ(t.Get(LOCALE_SMONTHNAME3), dates.Get(LOCALE_SMONTHNAME3));
    quilex::LocaleScope scope(t);
    char shown[64] = "";
    ASSERT_GT(::GetNumberFormat(LOCALE_USER_DEFAULT, 0, "1234.5", nullptr, shown, sizeof shown), 0);
    EXPECT_EQ(std::string(shown), std::string("1") + c.thousand + "234" + c.decimal + "50");
  }
}

// Combining marks of every script, spacing and enclosing ones too; the
// letters they sit on, joiners and symbols are none.
TEST(Locale, CombiningMarks) {
  // an accent, a Thai tone mark, an Arabic vowel mark, a Devanagari vowel
  // sign (spacing), a virama, an enclosing circle, a variation selector
  for (uint32_t cp : {0x301u, 0xE48u, 0x64Eu, 0x93Fu, 0x94Du, 0x20DDu, 0xFE0Fu})
    EXPECT_TRUE(quilex::IsCombiningMark(cp)) << std::hex << cp;
  // letters, Thai sara am (a letter), the zero-width joiner, a skin tone
  for (uint32_t cp : {(uint32_t)'a', 0xE01u, 0xE33u, 0x915u, 0x200Du, 0x1F3FBu, 0x110000u})
    EXPECT_FALSE(quilex::IsCombiningMark(cp)) << std::hex << cp;
}

// One character's letter class and its other case, whole, in the user's
// language.
TEST(Locale, LettersAndTheirCaseInTheUsersLanguage) {
  quilex::LocaleScope english(quilex::EnglishUSLocale());  // English case rules: "i" is the small "I"
  for (unsigned cp : {(unsigned)'a', (unsigned)'Z', 0xE9u, 0x438u, 0x3B1u, 0x4E2Du, 0x130u})
    EXPECT_TRUE(quilex::IsLetter(cp)) << std::hex << cp;
  for (unsigned cp : {(unsigned)'1', (unsigned)'&', (unsigned)' ', 0x20ACu, 0xD7u})
    EXPECT_FALSE(quilex::IsLetter(cp)) << std::hex << cp;
  EXPECT_EQ(quilex::CaseMappedText("\xD0\xB4\xD0\xB0\xD1\x88\xD0\xB0 i", true), "\xD0\x94\xD0\x90\xD0\xA8\xD0\x90 I");
  EXPECT_EQ(quilex::CaseMappedText("\xCE\x91\xCE\x92 \xC3\x89", false), "\xCE\xB1\xCE\xB2 \xC3\xA9");
  EXPECT_EQ(quilex::CaseMappedText("a\xE2\x82x", true), "A\xE2\x82X") << "a broken sequence stays as it is";
  // Turkish (a locale built for the test): grid_controls_tests,
  // MaskData.LetterCaseFollowsTheUsersLanguage
}

TEST(Locale, CharLowerAndUpperMapAsciiAndLatinLetters) {
  char s[] = "ÄBC-Straße Ü";
  EXPECT_EQ(CharLower(s), s);
  EXPECT_STREQ(s, "äbc-straße ü");
  EXPECT_STREQ(CharUpper(s), "ÄBC-STRAßE Ü");
  char part[] = "ABCD";
  EXPECT_EQ(CharLowerBuff(part, 2), 2u);
  EXPECT_STREQ(part, "abCD");
  // a character in place of a pointer
  EXPECT_EQ((uintptr_t)CharLower((LPSTR)(uintptr_t)'Q'), (uintptr_t)'q');
  EXPECT_EQ((uintptr_t)CharUpper((LPSTR)(uintptr_t)0xE9), 0xC9u);
}

TEST(Locale, DateAndTimePictures) {
  SYSTEMTIME st{2001, 12, 0, 5, 14, 7, 9, 0};  // Wednesday 5 Dec 2001 14:07:09
  char buf[64];
  struct Case {
    const quilex::LocaleTable* table;
    DWORD flags;
    const char* picture;
    const char* want;
  } dates[] = {
      {&quilex::EnglishUSLocale(), DATE_SHORTDATE, nullptr, "12/5/2001"},
      {&quilex::EnglishUSLocale(), DATE_LONGDATE, nullptr, "Wednesday, December 5, 2001"},
      {&quilex::GermanTestLocale(), DATE_SHORTDATE, nullptr, "05.12.2001"},
      {&quilex::GermanTestLocale(), DATE_LONGDATE, nullptr, "Mittwoch, 5. Dezember 2001"},
      {&quilex::GermanTestLocale(), 0, "ddd d MMM yy 'am' ''", "Mi 5 Dez 01 am '"},
  };
  for (const Case& c : dates) {
    quilex::LocaleScope scope(*c.table);
    ASSERT_GT(GetDateFormat(LOCALE_USER_DEFAULT, c.flags, &st, c.picture, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.want);
  }
  // a language whose day-half markers are not ASCII ("오전", "오후")
  quilex::LocaleTable korean = quilex::EnglishUSLocale();
  korean.items[LOCALE_S1159] = "\xEC\x98\xA4\xEC\xA0\x84";
  korean.items[LOCALE_S2359] = "\xEC\x98\xA4\xED\x9B\x84";
  Case times[] = {
      {&quilex::EnglishUSLocale(), 0, nullptr, "2:07:09 PM"},
      {&quilex::EnglishUSLocale(), 0, "h t", "2 P"},
      {&korean, 0, "h t", "2 \xEC\x98\xA4"},
      {&korean, 0, "h tt", "2 \xEC\x98\xA4\xED\x9B\x84"},
      {&quilex::EnglishUSLocale(), TIME_NOSECONDS, nullptr, "2:07 PM"},
      {&quilex::EnglishUSLocale(), TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT, nullptr, "14:07:09"},
      {&quilex::GermanTestLocale(), 0, nullptr, "14:07:09"},
      {&quilex::GermanTestLocale(), TIME_NOMINUTESORSECONDS, nullptr, "14"},
  };
  for (const Case& c : times) {
    quilex::LocaleScope scope(*c.table);
    ASSERT_GT(GetTimeFormat(LOCALE_USER_DEFAULT, c.flags, &st, c.picture, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, c.want);
  }
  SYSTEMTIME bad{2001, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_EQ(GetDateFormat(LOCALE_USER_DEFAULT, 0, &bad, nullptr, buf, sizeof buf), 0);
}

// The dates of the core follow the locale: parse and format in German.
TEST(Locale, OleDatesFollowTheLocale) {
  quilex::LocaleScope scope(quilex::GermanTestLocale());
  COleDateTime dt(2001, 12, 5, 14, 7, 9);
  EXPECT_STREQ(dt.Format(), "05.12.2001 14:07:09");
  EXPECT_STREQ(dt.Format("%A %#d. %B %Y, %x"), "Mittwoch 5. Dezember 2001, 05.12.2001");
  COleDateTime p;
  ASSERT_TRUE(p.ParseDateTime("05.12.2001 14:07:09"));
  EXPECT_EQ(p, dt);
  ASSERT_TRUE(p.ParseDateTime("5. M\xC3\xA4rz 2002"));
  EXPECT_EQ(p.GetMonth(), 3);
  EXPECT_EQ(p.GetDay(), 5);
  ASSERT_TRUE(p.ParseDateTime("13/1/2002"));  // day first
  EXPECT_EQ(p.GetMonth(), 1);
  ASSERT_TRUE(p.ParseDateTime("1/13/2002"));  // no month 13: the order that gives a date
  EXPECT_EQ(p.GetMonth(), 1);
  EXPECT_EQ(p.GetDay(), 13);
  EXPECT_FALSE(p.ParseDateTime("13/13/2002"));
}

// Month names typed in either case, as the language folds them.
TEST(Locale, MonthNamesReadInEitherCase) {
  const struct {
    const quilex::LocaleTable* table;
    const char* text;
    int month;
  } cases[] = {
      {&quilex::GermanTestLocale(), "5. M\xC3\x84RZ 2002", 3},
      {&quilex::TurkishTestLocale(), "5 \xC5\x9EUBAT 2002", 2},
      {&quilex::TurkishTestLocale(), "5 \xC5\x9Fubat 2002", 2},
      {&quilex::TurkishTestLocale(), "5 ARALIK 2002", 12},
      {&quilex::TurkishTestLocale(), "5 EYL\xC3\x9CL 2002", 9},
      {&quilex::EnglishUSLocale(), "DEC 5, 2001", 12},
  };
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    COleDateTime p;
    ASSERT_TRUE(p.ParseDateTime(c.text)) << c.text;
    EXPECT_EQ(p.GetMonth(), c.month) << c.text;
    EXPECT_EQ(p.GetDay(), 5) << c.text;
  }
}

// A 12-hour time keeps morning and evening apart in every language: the
// locale's marks ("ÖÖ"/"ÖS" in Turkish), the C locale's "AM"/"PM" where the
// language has none (German); either reads back.
TEST(Locale, TwelveHourTimesKeepMorningAndEveningApart) {
  quilex::LocaleTable turkish = quilex::GermanTestLocale();
  turkish.items[LOCALE_S1159] = "\xC3\x96\xC3\x96";
  turkish.items[LOCALE_S2359] = "\xC3\x96S";
  const struct {
    const quilex::LocaleTable* table;
    const char *morning, *evening;
  } cases[] = {{&quilex::EnglishUSLocale(), "AM", "PM"},
               {&quilex::GermanTestLocale(), "AM", "PM"},
               {&turkish, "\xC3\x96\xC3\x96", "\xC3\x96S"}};
  for (const auto& c : cases) {
    quilex::LocaleScope scope(*c.table);
    for (int hour : {6, 18}) {
      const std::string mark = hour < 12 ? c.morning : c.evening;
      COleDateTime t(2001, 12, 5, hour, 7, 9);
      EXPECT_EQ(std::string(t.Format("%I:%M %p")), "06:07 " + mark);
      EXPECT_EQ(std::string(t.Format("%r")), "06:07:09 " + mark);
      SYSTEMTIME st{2001, 12, 3, 5, WORD(hour), 7, 9, 0};
      char buf[64];
      ASSERT_GT(GetTimeFormat(LOCALE_USER_DEFAULT, 0, &st, "hh:mm tt", buf, sizeof buf), 0);
      EXPECT_EQ(std::string(buf), "06:07 " + mark);
      COleDateTime back;
      ASSERT_TRUE(back.ParseDateTime(t.Format("%I:%M:%S %p"), VAR_TIMEVALUEONLY)) << (LPCTSTR)t.Format("%r");
      EXPECT_EQ(back.GetHour(), hour);
    }
    EXPECT_EQ(Info(LOCALE_S1159), c.table->Get(LOCALE_S1159)) << "the locale's own item stays as it is";
  }
}

// Scopes nest: the end of one gives back the locale of the scope around it.
TEST(Locale, ScopesNest) {
  quilex::LocaleScope english(quilex::EnglishUSLocale());
  {
    quilex::LocaleScope german(quilex::GermanTestLocale());
    EXPECT_EQ(Info(LOCALE_SDECIMAL), ",");
  }
  EXPECT_EQ(Info(LOCALE_SDECIMAL), ".");
}

// Whatever the process's locale is, its own texts read back.
TEST(Locale, DefaultLocaleRoundTripsItsOwnTexts) {
  SetThreadLocale(LOCALE_USER_DEFAULT);
  EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
  std::string dec = Info(LOCALE_SDECIMAL);
  ASSERT_NE(dec, "<fail>");
  EXPECT_EQ(Number("1.5"), "1" + dec + "50");
  for (LCTYPE t : {LOCALE_SSHORTDATE, LOCALE_STIMEFORMAT, LOCALE_SDAYNAME1, LOCALE_SMONTHNAME12, LOCALE_SCURRENCY})
    EXPECT_FALSE(Info(t).empty()) << t;
  COleDateTime dt(1999, 11, 28, 9, 30, 0);
  COleDateTime back;
  ASSERT_TRUE(back.ParseDateTime(dt.Format())) << (LPCTSTR)dt.Format();
  EXPECT_EQ(back, dt);
  // the layer's own numbers keep the decimal point (cnumber.h)
  CString formatted;
  formatted.Format("%.1f", 1.5);
  EXPECT_EQ(formatted.str(), "1.5");
  quilex::LocaleTable c;
  ASSERT_TRUE(quilex::LocaleTableFromName("C.UTF-8", c));
  EXPECT_EQ(c.Get(LOCALE_SSHORTDATE), "M/d/yyyy");
  EXPECT_FALSE(quilex::LocaleTableFromName("xx_NOWHERE.UTF-8", c));
}

TEST(Locale, Time64ReadsTheClockAndBreaksItDown) {
  __time64_t t = 0;
  __time64_t r = _time64(&t);
  EXPECT_EQ(r, t);
  EXPECT_GT(r, 1600000000);
  __time64_t fixed = 1000000000;  // 2001-09-09 01:46:40 UTC
  struct tm* g = _gmtime64(&fixed);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->tm_year, 101);
  EXPECT_EQ(g->tm_hour, 1);
  ASSERT_NE(_localtime64(&fixed), nullptr);
  __time64_t negative = -1;
  EXPECT_EQ(_localtime64(&negative), nullptr);
  EXPECT_EQ(_localtime64(nullptr), nullptr);
}

}  // namespace

namespace {

// A text is valid UTF-8: it comes back whole through wide text (a broken
// sequence becomes U+FFFD there).
bool IsUtf8(const std::string& s) { return quilex::WideToUtf8(quilex::Utf8ToWide(s)) == s; }

}  // namespace

// A desktop language of another character set than UTF-8 (as older
// installations name it: "de_DE" of ISO-8859-1) gives its names, marks and
// symbols in UTF-8, as the layer reads every text.
TEST(Locale, TextsOfALanguageInAnotherCharacterSetAreUtf8) {
  const struct {
    const char* name;
    LCTYPE item;
    const char* want;
  } cases[] = {
      {"de_DE.ISO-8859-1", LOCALE_SMONTHNAME3, "M\xC3\xA4rz"},
      {"fr_FR.ISO-8859-15@euro", LOCALE_SMONTHNAME12,
       "d\xC3\xA9"
       "cembre"},
      {"fr_FR.ISO-8859-15@euro", LOCALE_SCURRENCY, "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(quilex::testing::EnsureLocale(c.name)) << c.name;
    quilex::LocaleTable t;
    ASSERT_TRUE(quilex::LocaleTableFromName(c.name, t)) << c.name;
    EXPECT_EQ(t.Get(c.item), c.want) << c.name;
    for (const auto& [item, text] : t.items) EXPECT_TRUE(IsUtf8(text)) << c.name << " item " << item << ": " << text;
    quilex::LocaleScope scope(t);
    EXPECT_TRUE(IsUtf8(std::string(COleDateTime(2024, 3, 15, 0, 0, 0).Format("%d-%b-%y")))) << c.name;
  }
}

// The group sizes as the C library gives them: the last repeated, or none
// where its sources write -1 for "no grouping" (Greek numbers, Bosnian),
// never a size of one.
TEST(Locale, GroupSizesOfTheLanguagesSources) {
  const struct {
    const char* name;
    LCTYPE item;
    const char* want;
  } cases[] = {
      {"de_DE.UTF-8", LOCALE_SGROUPING, "3;3;0"},
      {"el_GR.UTF-8", LOCALE_SGROUPING, "0"},
      {"el_GR.UTF-8", LOCALE_SMONGROUPING, "3;0"},
      {"bs_BA.UTF-8", LOCALE_SGROUPING, "0"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(quilex::testing::EnsureLocale(c.name)) << c.name;
    quilex::LocaleTable t;
    ASSERT_TRUE(quilex::LocaleTableFromName(c.name, t)) << c.name;
    EXPECT_EQ(t.Get(c.item), c.want) << c.name << " item " << c.item;
  }
}

// The short date's picture of a language's C library form: a number
// without zeros ("%-d", "%e") is one letter, the E and O modifiers change
// no field, the century and its year are the year.  "%x" writes the C
// library's own form: the year of the era, the language's own digits, a
// day padded with a blank.
TEST(Locale, DatePicturesOfTheLanguagesSources) {
  const struct {
    const char* name;
    const char* shortDate;
    const char* date;  // 5 April 2024
    const char* x;
  } cases[] = {
      {"cs_CZ.UTF-8", "d.M.yyyy", "5.4.2024", "5.4.2024"},
      {"ne_NP.UTF-8", "yy/M/d", "24/4/5", "24/4/5"},
      {"fa_IR.UTF-8", "yy/MM/dd", "24/04/05", "۲۴/۰۴/۰۵"},
      {"th_TH.UTF-8", "dd/MM/yy", "05/04/24", "05/04/2567"},
      {"bg_BG.UTF-8", "d.MM.yyyy", "5.04.2024", " 5.04.2024"},
      {"de_AT.UTF-8", "yyyy-MM-dd", "2024-04-05", "2024-04-05"},
      {"my_MM.UTF-8", "yyyy MMM dd dddd", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(quilex::testing::EnsureLocale(c.name)) << c.name;
    quilex::LocaleTable t;
    ASSERT_TRUE(quilex::LocaleTableFromName(c.name, t)) << c.name;
    EXPECT_EQ(t.Get(LOCALE_SSHORTDATE), c.shortDate) << c.name;
    quilex::LocaleScope scope(t);
    const COleDateTime date(2024, 4, 5, 0, 0, 0);
    if (c.date) {
      EXPECT_EQ(date.Format(), c.date) << c.name;
      EXPECT_EQ(date.Format("%x"), c.x) << c.name;
    }
  }
}

// The languages whose own case rules pair i with İ and ı with I (Crimean
// Tatar, Kurdish in Turkey, Tatar in Latin letters) map and fold them so,
// as Turkish does.
TEST(Locale, TurkicPairsWhereTheLanguagesOwnRulesHaveThem) {
  for (const char* name : {"crh_UA.UTF-8", "ku_TR.UTF-8", "tt_RU.UTF-8@iqtelif"}) {
    ASSERT_TRUE(quilex::testing::EnsureLocale(name)) << name;
    quilex::LocaleTable t;
    ASSERT_TRUE(quilex::LocaleTableFromName(name, t)) << name;
    quilex::LocaleScope scope(t);
    EXPECT_EQ(quilex::UpperText("i"), "\xC4\xB0") << name;
    EXPECT_EQ(quilex::LowerText("I"), "\xC4\xB1") << name;
    EXPECT_TRUE(quilex::EqualTextNoCase("\xC4\xB1l\xC4\xB1k", "ILIK")) << name;
    EXPECT_FALSE(quilex::EqualTextNoCase("ilik", "ILIK")) << name;
  }
}
