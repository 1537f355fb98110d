// Choice lists: fields, lines, lookup and sorting.
#include <grid/gxchoice.h>
#include <gtest/gtest.h>
#include <platform/locale.h>

#include <string>

namespace {

TEST(GridChoiceList, FieldsAreCutInsideTheirBuffers) {
  // The limit max counts bytes, not characters: 2 cuts "ccc" to "cc" but is just enough for the
  // two-byte é. A column past the last field gives an empty text.
  struct Case {
    const char* line;
    int column, max;
    const char* field;
  } cases[] = {{"a\tbb\tccc", 1, 10, "bb"}, {"a\tbb\tccc", 2, 2, "cc"},
               {"a\tbb", 5, 10, ""},        {"", 0, 10, ""},
               {"one", 0, 0, ""},           {"\xc3\xa9t\xc3\xa9", 0, 2, "\xc3\xa9"}};
  for (const Case& c : cases) {
    // One byte more than max leaves room for the closing null. The X filling makes a missing null
    // show up as extra letters, even for max 0, where the null is all that fits.
    std::string buf(c.max + 1, 'X');
    GetTabbedColumnText(c.line, c.column, buf.data(), c.max);
    EXPECT_STREQ(buf.c_str(), c.field) << c.line << "/" << c.column;
  }
  // a field far longer than the old fixed buffers
  std::string big(5000, 'k');
  EXPECT_EQ(GetTabbedColumnText(("x\t" + big).c_str(), 1).GetLength(), 5000);
}

TEST(GridChoiceList, LinesLookupAndSort) {
  CString text = "one\r\ntwo\nthree", line;
  EXPECT_EQ(ExtractFirstLine(text, line), 3);
  EXPECT_STREQ(line, "one");
  EXPECT_STREQ(text, "two\nthree");
  CString last = "end";
  // Without a line break the result is -1, but the line is still handed over and the text emptied,
  // so a caller's loop has to use the line before it stops.
  EXPECT_EQ(ExtractFirstLine(last, line), -1);
  EXPECT_STREQ(line, "end");
  EXPECT_TRUE(last.IsEmpty());

  // With the last argument FALSE a field matches by its start in either case, and the first hit
  // wins; with TRUE the whole field has to match.
  EXPECT_EQ(FindChoiceListItem("ap", 0, "Apple\nApricot", FALSE, line, FALSE), 0);
  EXPECT_STREQ(line, "Apple");
  EXPECT_EQ(FindChoiceListItem("ap", 0, "Apple\nApricot", FALSE, line, TRUE), -1);
  EXPECT_TRUE(line.IsEmpty());
  // The TRUE after the list sets the heading line apart: "head" is not counted, so "2\tx" has
  // index 1, not 2.
  EXPECT_EQ(FindChoiceListItem("x", 1, "head\n1\ty\n2\tx", TRUE, line, TRUE), 1);

  CString list = "Fruits\npear\nApple\nfig";
  // TRUE keeps "Fruits" on top as a heading. The list is rebuilt with \r\n after each line, the
  // last one included.
  SortChoiceList(list, 0, TRUE);
  EXPECT_STREQ(list, "Fruits\r\nApple\r\nfig\r\npear\r\n");
  CString byField = "b\t2\na\t1";
  SortChoiceList(byField, 1, FALSE);
  EXPECT_STREQ(byField, "a\t1\r\nb\t2\r\n");
}

// Looking up a field's start in either case and sorting follow the user's
// language: every alphabet, and the Turkish pairs of i.
TEST(GridChoiceList, LookupAndSortFoldByTheUsersLanguage) {
  const quilex::LocaleTable* C = &quilex::EnglishUSLocale();
  const quilex::LocaleTable* de = &quilex::GermanTestLocale();
  const quilex::LocaleTable* tr = &quilex::TurkishTestLocale();
  const struct {
    const quilex::LocaleTable* table;
    const char *text, *list;
    int index;
  } finds[] = {
      {de, "\xC3\xA4p", "Birne\n\xC3\x84pfel", 1},
      {de, "M\xC3\x9CLLER", "Meier\nM\xC3\xBCller", 1},
      {C,
       "\xC3\xA9"
       "cole",
       "\xC3\x89"
       "cole",
       0},
      {C, "\xD0\xBC\xD0\xBE",
       "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xB8\xD0\xB6\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 1},
      {C, "IN", "inci", 0},
      {tr, "ist", "Isparta\n\xC4\xB0stanbul", 1},
      {tr, "\xC4\xB1sp", "Isparta", 0},
      {tr, "IN", "inci", -1},  // I is the capital of ı
  };
  for (const auto& f : finds) {
    quilex::LocaleScope scope(*f.table);
    // The scope has to live through the lookup, which folds by the locale in force: "IN" finds
    // "inci" in English but not in Turkish.
    CString line;
    EXPECT_EQ(FindChoiceListItem(f.text, 0, f.list, FALSE, line, FALSE), f.index)
        << f.table->Get(LOCALE_SLANGUAGE) << ": " << f.text;
  }
  const struct {
    const quilex::LocaleTable* table;
    const char *list, *sorted;
  } sorts[] = {
      {C,
       "\xC3\x89"
       "b\n\xC3\xA9"
       "a",
       "\xC3\xA9"
       "a\r\n\xC3\x89"
       "b\r\n"},
      {de, "Zebra\n\xC3\x84pfel\nBirne", "\xC3\x84pfel\r\nBirne\r\nZebra\r\n"},
      {tr, "\xC4\xB0zmir\nistanbul\nIrmak\n\xC4\xB1l\xC4\xB1k",
       "\xC4\xB1l\xC4\xB1k\r\nIrmak\r\nistanbul\r\n\xC4\xB0zmir\r\n"},
  };
  for (const auto& c : sorts) {
    quilex::LocaleScope scope(*c.table);
    CString list = c.list;
    SortChoiceList(list, 0, FALSE);
    EXPECT_STREQ(list, c.sorted) << c.table->Get(LOCALE_SLANGUAGE);
  }
}

}  // namespace
