#include <chart/wkgcomponent.h>
#include <chart/wkgraph.h>
#include <platform/cnumber.h>

#include "chart_test_util.h"

#include <string>

// the test tree counts the bytes allocated through the address sanitizer
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define CHART_TEST_COUNTS_ALLOCATIONS 1
#endif
#endif

namespace {
CString GroupName(WKGraph& c, int g) {
  CString s;
  c.GetGroupAnnotation(&s, g, 1);
  return s;
}
CString ItemName(WKGraph& c, int i, int g) {
  CString s;
  c.GetDataAnnotation(&s, g, i, 1);
  return s;
}
}  // namespace

TEST(ChartTextImport, HeaderRowsNameItemsAndGroups) {
  WKGraph c;
  c.LoadDataFromText("Title,Jan,Feb\nSales,1,2\nCosts,3,4");
  CString title;
  c.GetDataSetAnnotation(&title, 1);
  EXPECT_EQ(title, "Title");
  EXPECT_EQ(ItemName(c, 0, 0), "Jan");
  EXPECT_EQ(ItemName(c, 1, 0), "Feb");
  EXPECT_EQ(GroupName(c, 0), "Sales");
  EXPECT_EQ(GroupName(c, 1), "Costs");
  double want[2][2] = {{1, 2}, {3, 4}};
  for (int g = 0; g < 2; ++g)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(c.GetValue(i, g), want[g][i]);
}

TEST(ChartTextImport, PlainDataGetsAutomaticNames) {
  WKGraph c;
  c.LoadDataFromText("1,2\r\n3,4");
  EXPECT_EQ(c.GetGroupCount(), 2);
  EXPECT_EQ(GroupName(c, 0), "0");
  EXPECT_EQ(GroupName(c, 1), "1");
  EXPECT_EQ(ItemName(c, 0, 0), "a");
  EXPECT_EQ(ItemName(c, 1, 0), "b");
  EXPECT_EQ(c.GetValue(1, 1), 4.0);

  WKGraph wide;
  CString row = "0";
  for (int i = 1; i < 28; ++i) row += ",1";
  wide.LoadDataFromText(row);
  struct Case {
    int index;
    const char* name;
  } cases[] = {{0, "a"}, {25, "z"}, {26, "ab"}, {27, "bb"}};
  for (const Case& k : cases) EXPECT_EQ(ItemName(wide, k.index, 0), k.name) << k.index;
}

TEST(ChartTextImport, RowEndsEmptyCellsAndBadNumbers) {
  struct Case {
    const char* text;
    int groups;
    int size0;
    std::vector<int> nullIndices0;  // in group 0
  } cases[] = {
      {"1|2", 2, 1, {}},
      {"1\r2", 2, 1, {}},
      {"1,,2", 1, 3, {1}},
      {"1,2,\n3", 2, 2, {}},  // a comma just before a line end adds no field
      {"1,inf,nan,1e999,x", 1, 5, {1, 2, 3, 4}},
      {"", 0, 0, {}},
      {",,,,", 0, 0, {}},
  };
  for (const Case& k : cases) {
    WKGraph c;
    c.LoadDataFromText(k.text);
    EXPECT_EQ(c.GetGroupCount(), k.groups) << k.text;
    if (k.groups == 0) continue;
    EXPECT_EQ(c.GetGroupSize(0, 0), k.size0) << k.text;
    for (int i = 0; i < k.size0; ++i) {
      bool wantNull = std::find(k.nullIndices0.begin(), k.nullIndices0.end(), i) != k.nullIndices0.end();
      EXPECT_EQ((bool)c.GetDataItem(i, 0)->IsNull(), wantNull) << k.text << " index " << i;
    }
  }
  WKGraph empty;
  empty.LoadDataFromText("");
  EXPECT_EQ(empty.m_bDataReset, 0);
}

// A number is read as the double the chart holds it in, every digit the
// text writes: no single-precision rounding (123456789 is no 123456792).
TEST(ChartTextImport, NumbersKeepEveryDigit) {
  for (const double v : {123456789.0, 16777217.0, -987654.321, 3.14159265358979, 0.1, 1e300, -2.5e-300}) {
    WKGraph chart;
    const std::string cell = quilex::CFormat("%.17g", v);
    chart.LoadDataFromText((cell + ",1").c_str());
    EXPECT_EQ(chart.GetValue(0, 0), v) << cell;
  }
}

TEST(ChartTextImport, DatesBecomeNumbersAndReimportKeepsComponents) {
  WKGraph c;
  c.LoadDataFromText("Jan-2003,5");
  EXPECT_FALSE(c.GetDataItem(0, 0)->IsNull());
  EXPECT_EQ(c.GetValue(0, 0), 37622.0);  // 1 Jan 2003 as an OLE date
  // dates and times that start with a number are dates and times, not the
  // number they start with; a number followed by a unit is that number
  const struct {
    const char* cell;
    double value;
  } cells[] = {{"2024-04-05", 45387.0},
               {"05.04.2024", 45387.0},
               {"2024-04-05 12:00", 45387.5},
               {"18:00", 0.75},
               {"5 mV", 5.0},
               {"1.5", 1.5},
               {" 2 ", 2.0}};
  for (const auto& k : cells) {
    WKGraph chart;
    chart.LoadDataFromText((std::string(k.cell) + ",1").c_str());
    EXPECT_EQ(chart.GetValue(0, 0), k.value) << k.cell;
  }

  WKGraph d;
  d.AddComponent(new WKGraphComponent);
  d.LoadDataFromText("1,2");
  d.LoadDataFromText("5");
  EXPECT_EQ(d.GetGroupCount(), 1);
  EXPECT_EQ(d.GetGroupSize(0, 0), 1);
  EXPECT_EQ(d.GetValue(0, 0), 5.0);
  EXPECT_EQ(d.GetComponentList()->GetCount(), 1);
}

// A large import takes memory in proportion to its rows, a few hundred bytes
// a value: a row's group keeps no room for far more items than it holds
// (100,000 rows once took more than half a gigabyte and slowed the import).
TEST(ChartTextImport, ManyRowsTakeMemoryInProportionToTheirValues) {
#ifndef CHART_TEST_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "counts the bytes allocated through the address sanitizer";
#else
  std::string text = "Title,a,b,c\n";
  const int rows = 20000;
  for (int r = 0; r < rows; ++r) text += "row" + std::to_string(r) + ",1.5,2,3\n";
  WKGraph chart;
  const size_t before = __sanitizer_get_current_allocated_bytes();
  chart.LoadDataFromText(text.c_str());
  const size_t used = __sanitizer_get_current_allocated_bytes() - before;
  ASSERT_EQ(chart.GetGroupCount(), rows);
  EXPECT_EQ(chart.GetValue(2, rows - 1), 3.0);
  EXPECT_LE(used / rows, 3u * 1024) << "bytes a row of three values: " << used / rows;
#endif
}
