/*
 * Checks how a chart's data managers store and total values, as a list of groups that each hold a
 * list of items. Most calls name the item first and the group second, and writing past the end
 * fills the gap with null items. Reads of missing items give a shared dummy, while a bad group
 * request throws a numbered error that ChartErrorOf returns. The last test covers the dynamic
 * manager, whose groups keep their values in one growing ring.
 */
#include <chart/wkgmanager.h>

#include <climits>
#include <functional>

#include <platform/msgbox.h>

#include "chart_test_util.h"

TEST(ChartDataManager, SetValueCreatesGroupsAndItemsUpToIt) {
  WKGDataManager m;
  m.SetValue(2, 3, 1.5, 0);
  EXPECT_EQ(m.GetGroupCount(), 4);
  EXPECT_EQ(m.GetGroupSize(3, 0), 3);
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < m.GetGroupSize(g, 0); ++i) EXPECT_EQ(m.GetDataItem(i, g)->IsNull(), !(i == 2 && g == 3));
  // Even with the create argument 1, a negative group is an error; with 0, a group past the end is
  // not created.
  EXPECT_EQ(ChartErrorOf([&] { m.GetGroup(-1, 1); }), 2);
  EXPECT_EQ(ChartErrorOf([&] { m.GetGroup(9, 0); }), 2);
}

TEST(ChartDataManager, MissingAndHiddenItemsAreTheDummy) {
  WKGDataManager m;
  for (int i = 0; i < 3; ++i) m.SetValue(i, 0, i + 1.0, 0);
  EXPECT_EQ(m.GetDataItem(10, 0), &m.m_dummy);
  EXPECT_EQ(m.GetDataItem(0, 5), &m.m_dummy);
  EXPECT_EQ(m.GetDataItem(INT_MAX, 0), &m.m_dummy);  // typed scopes reach the int range's end
  EXPECT_EQ(m.GetDataItem(0, INT_MAX), &m.m_dummy);
  m.GetOrCreateDataItem(10, 0);
  EXPECT_EQ(m.GetGroupSize(0, 0), 11);

  m.SetValue(0, 1, 100.0, 0);
  // The flag has to be set through a pointer fetched beforehand, since GetGroup refuses the group
  // once it is hidden.
  m.GetGroup(1, 0)->GetStyle()->m_nOptions |= 0x00400000u;  // hidden
  EXPECT_EQ(ChartErrorOf([&] { m.GetGroup(1, 0); }), 2);
  EXPECT_EQ(m.GetDataItem(0, 1), &m.m_dummy);
  CScale r;
  m.GetValueRange(&r, 0);  // walks the list itself: the hidden group counts
  EXPECT_EQ(r.m_dMax, 100.0);
  EXPECT_EQ(r.m_dMin, 0.0);  // never-set items contribute 0
}

TEST(ChartDataManager, SumsAndAverages) {
  WKGDataManager m;
  m.SetValue(0, 0, 1.0, 0);
  m.GetOrCreateDataItem(1, 0);  // null
  m.SetValue(2, 0, 3.0, 0);
  m.SetValue(0, 1, 10.0, 0);
  m.GetOrCreateDataItem(0, 2);  // a group of nulls
  // The calls run while the array is built, so all see the same data: 1, null, 3 in group 0, 10 in
  // group 1 and a null in group 2. A last group of 0 means no upper limit, hence 1 + 10 = 11. The
  // block sum takes items 1 to 5 of groups 0 and 1 and finds just the 3.
  struct Case {
    const char* what;
    double got, want;
  } cases[] = {
      {"group average skips nulls", m.GetGroupAverage(0), 2.0},
      {"average of only nulls", m.GetGroupAverage(2), 0.0},
      {"average past the groups", m.GetGroupAverage(7), 0.0},
      {"range average", m.GetRangeAverage(1, 99, 0), 3.0},
      {"range average of nulls", m.GetRangeAverage(1, 1, 0), 0.0},
      {"cross-group sum over all", m.GetCrossGroupSum(0, 0, 0), 11.0},
      {"cross-group sum from 1", m.GetCrossGroupSum(0, 1, 9), 10.0},
      {"block sum", m.GetBlockSum(0, 1, 1, 5), 3.0},
      {"grand total", m.GetGrandTotal(), 14.0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(ChartErrorOf([&] { m.GetCrossGroupSum(3, 0, 0); }), 3);
}

// A range average asked for again is the one of the data as they are now,
// whichever way they changed since (the last one is kept while they stay).
TEST(ChartDataManager, RangeAveragesFollowEveryDataChange) {
  WKGDataManager m;
  for (int i = 0; i < 4; ++i) m.SetValue(i, 0, i + 1.0, 0);  // 1 2 3 4
  WKGraphDataList* g = m.GetGroup(0, 0);
  // The changes build on each other, so the order of the cases matters. Items 1..3 go from 2 3 4
  // to 2 9 4, then 2 9 1. Nulling item 1 leaves (9 + 1) / 2 = 5, and clearing the flag brings its
  // 2 back, so nulling keeps the value.
  struct Case {
    const char* what;
    std::function<void()> change;
    double want;  // the average of indexes 1..3 afterwards
  } cases[] = {
      {"unchanged", [] {}, 3.0},
      {"a value set", [&] { m.SetValue(2, 0, 9.0, 0); }, 5.0},
      {"a value written", [&] { m.GetDataItem(3, 0)->m_dValue = 1.0; }, 4.0},
      {"an item nulled", [&] { m.GetDataItem(1, 0)->SetNull(1); }, 5.0},
      {"a null flag written", [&] { m.GetDataItem(1, 0)->m_bNull = 0; }, 4.0},
      {"an item replaced",
       [&] {
         auto* item = new WKGraphData;
         item->SetValue(20.0);
         g->SetItem(item, 2);
       },
       23.0 / 3},
      {"an item removed",
       [&] {
         // The item is read before RemoveAt, which ends the position's validity and leaves the
         // object to be deleted here. The list is then 1 2 1, so the range 1..3 stops at index 2:
         // (2 + 1) / 2 = 1.5.
         POSITION at = g->FindIndex(2);
         CObject* item = g->GetAt(at);
         g->RemoveAt(at);
         delete item;
       },
       1.5},
      {"an item put in front",
       [&] {
         auto* item = new WKGraphData;
         item->SetValue(7.0);
         g->AddHead(item);
       },
       4.0 / 3},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_DOUBLE_EQ(m.GetRangeAverage(1, 3, 0), c.want) << c.what;
    EXPECT_DOUBLE_EQ(m.GetRangeAverage(1, 3, 0), c.want) << c.what << ", asked again";
  }
}

TEST(ChartDataManager, StyleRangeCopiesToItemsAndOptionallyGroups) {
  WKGDataManager m;
  m.SetValue(2, 0, 1.0, 0);
  m.SetValue(0, 1, 1.0, 0);
  WKGraphStyle s;
  s.m_crFill = 0x123456;
  // Bounds of -1 leave the range open, and the final 0 keeps the groups' own styles unchanged.
  m.SetStyleRange(-1, -1, -1, -1, &s, 0);
  EXPECT_EQ(m.GetDataItem(2, 0)->GetStyle()->m_crFill, 0x123456u);
  EXPECT_EQ(m.GetDataItem(0, 1)->GetStyle()->m_crFill, 0x123456u);
  EXPECT_NE(m.GetGroup(0, 0)->GetStyle()->m_crFill, 0x123456u);
  // Here the group bounds come before the item bounds, unlike in SetValue.
  m.SetStyleRange(1, 1, 0, 0, &s, 1);
  EXPECT_EQ(m.GetGroup(1, 0)->GetStyle()->m_crFill, 0x123456u);
}

TEST(ChartDataManager, AnnotationsAndArchiveRoundTrip) {
  WKGDataManager m;
  m.SetDataSetAnnotation("Title", 1);
  m.SetValue(1, 1, 2.5, 0);
  m.SetDataAnnotation(1, 1, "item");
  m.SetGroupAnnotation(1, "grp", 0);
  CString s;
  m.GetDataAnnotation(s, 1, 1, 1);
  EXPECT_EQ(s, "item");
  // Asking for a missing item must empty the string, which still holds "item" from the call
  // before.
  m.GetDataAnnotation(s, 5, 1, 1);
  EXPECT_EQ(s, "");
  m.GetGroupAnnotation(s, 1, 1);
  EXPECT_EQ(s, "grp");

  Bytes bytes = Store(m);
  WKGDataManager back;
  back.SetValue(0, 7, 1.0, 0);  // replaced by the load
  Load(back, bytes);
  EXPECT_EQ(back.GetGroupCount(), 2);
  EXPECT_EQ(back.GetValue(1, 1), 2.5);
  back.GetDataSetAnnotation(s, 1);
  EXPECT_EQ(s, "Title");
  EXPECT_EQ(Store(back), bytes);
}

TEST(ChartDynamicDataManager, GroupsAreRingsThatGrow) {
  WKGDynamicDataManager m;
  WKGraphDataList* g = m.GetGroup(0, 1);
  auto* ring = static_cast<WKGraphDynamicData*>(g->GetHead());
  EXPECT_TRUE(g->IsDynamic());
  EXPECT_EQ(ring->GetCapacity(), 500u);
  EXPECT_EQ(ring->GetGrowSize(), 100);
  EXPECT_EQ(ring->m_bWrap, 0);
  // The ring starts at 500 and grows by 100 when full, at the 501st and 601st values, which gives
  // 700. The largest value is 649 * 0.5 = 324.5.
  for (int i = 0; i < 650; ++i) m.SetDynamicValue(i, 0, i * 0.5);
  EXPECT_EQ(ring->GetCapacity(), 700u);
  EXPECT_EQ(m.GetMaxGroupSize(), 650);
  CScale r;
  m.GetValueRange(&r, 0);
  EXPECT_EQ(r.m_dMax, 324.5);
  EXPECT_EQ(r.m_dMin, 0.0);
  m.SetIntValue(0, 1, 7);
  EXPECT_EQ(m.GetGroupTotal(1), 7.0);
  // Group 1 already holds an int, so a byte value is refused.
  EXPECT_EQ(ChartErrorOf([&] { m.SetByteValue(0, 1, 3); }), 15);

  WKGDataManager plain;
  plain.SetValue(0, 0, 1.0, 0);
  // RemoveHead takes the list out of the plain manager, so that two managers never hold the same
  // group.
  m.m_groups.AddTail((CObject*)plain.m_groups.RemoveHead());  // a plain group among rings
  EXPECT_EQ(ChartErrorOf([&] { m.GetValueRange(&r, 0); }), 1);
}
