// Choice lists: fields, lines, lookup and sorting.
#include <grid/gxchoice.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GridChoiceList, FieldsAreCutInsideTheirBuffers) {
  struct Case {
    const char* line;
    int column, max;
    const char* field;
  } cases[] = {{"a\tbb\tccc", 1, 10, "bb"}, {"a\tbb\tccc", 2, 2, "cc"},
               {"a\tbb", 5, 10, ""},        {"", 0, 10, ""},
               {"one", 0, 0, ""},           {"\xc3\xa9t\xc3\xa9", 0, 2, "\xc3\xa9"}};
  for (const Case& c : cases) {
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
  EXPECT_EQ(ExtractFirstLine(last, line), -1);
  EXPECT_STREQ(line, "end");
  EXPECT_TRUE(last.IsEmpty());

  EXPECT_EQ(FindChoiceListItem("ap", 0, "Apple\nApricot", FALSE, line, FALSE), 0);
  EXPECT_STREQ(line, "Apple");
  EXPECT_EQ(FindChoiceListItem("ap", 0, "Apple\nApricot", FALSE, line, TRUE), -1);
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(FindChoiceListItem("x", 1, "head\n1\ty\n2\tx", TRUE, line, TRUE), 1);

  CString list = "Fruits\npear\nApple\nfig";
  SortChoiceList(list, 0, TRUE);
  EXPECT_STREQ(list, "Fruits\r\nApple\r\nfig\r\npear\r\n");
  CString byField = "b\t2\na\t1";
  SortChoiceList(byField, 1, FALSE);
  EXPECT_STREQ(byField, "a\t1\r\nb\t2\r\n");
}

}  // namespace
