// The definition lists of the document: adding, finding, deleting, sorting.
#include <sorvane/sorvane_doc.h>

#include <gtest/gtest.h>

namespace quilex::sorvane {

namespace {

// The first event has type 0 and the second type 1 with the same value 5, so lookup has to compare
// the type as well as the number.
TEST(Definitions, NewEventsGetTheDefaultResponseWindow) {
  SorvaneDocCore doc;
  doc.AddEvent(new EventDef(0, 5, 0));
  ASSERT_EQ(doc.m_varDefs.size(), 1u);
  EXPECT_EQ(doc.m_varDefs[0]->m_iMinBin, 2);
  EXPECT_EQ(doc.m_varDefs[0]->m_iMaxBin, 7);
  EXPECT_EQ(doc.m_varDefs[0]->m_strEventDefName, "Event 5");
  EXPECT_EQ(doc.m_varDefs[0]->m_dRecalcInterval, 2.0);

  // A default minimum of -1 asks for the whole histogram: with 30 bins the next response gets bins
  // 0 to 29, not a literal -1.
  doc.m_iDefaultResponseRangeMinBin = -1;
  doc.AddEvent(new EventDef(1, 5, 0));  // a strobe 5 is another event
  EXPECT_EQ(doc.FindEvent(1, 5, 0), 1);
  EXPECT_EQ(doc.m_varDefs[1]->m_iMinBin, 0);
  EXPECT_EQ(doc.m_varDefs[1]->m_iMaxBin, 29);
  EXPECT_EQ(doc.m_varDefs[1]->m_iOrdinal, 1);
  EXPECT_EQ(doc.FindEventByDisplayName("Strobe 5"), doc.m_eventDefs[1]);
}

TEST(Definitions, AlphabetizeKeepsResponsesWithTheirEvents) {
  SorvaneDocCore doc;
  for (int v : {12, 3, 7}) doc.AddEvent(new EventDef(0, v, 0));
  // The order is by number, not by text: as plain strings "Event 12" would come before "Event 3".
  doc.AlphabetizeEvents();
  const int sorted[] = {3, 7, 12};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(doc.m_eventDefs[k]->m_value, sorted[k]);
    EXPECT_EQ(doc.m_varDefs[k]->m_pEventDef, doc.m_eventDefs[k]);
    EXPECT_EQ(doc.m_varDefs[k]->m_iOrdinal, k);
  }
}

TEST(Definitions, UnitsDeleteAndReorder) {
  SorvaneDocCore doc;
  for (auto [c, u] : {std::pair{4, 1}, {1, 2}, {1, 1}}) doc.AddUnit(new UnitDef(c, u));
  // Only the ordinals change; the list keeps its insertion order, so (4,1) stays at index 0 while
  // its ordinal becomes 2.
  doc.ReorderUnits();
  EXPECT_EQ(doc.m_unitDefs[0]->m_iOrdinal, 2);  // (4,1) last
  EXPECT_EQ(doc.m_unitDefs[2]->m_iOrdinal, 0);  // (1,1) first
  // A separate object on the stack serves as the key, so deletion has to match by channel and
  // unit, not by address.
  UnitDef victim(1, 1);
  EXPECT_TRUE(doc.DeleteUnit(&victim));
  ASSERT_EQ(doc.GetUnitCount(), 2);
  // Removing ordinal 0 closes the gap: 2 becomes 1 and 1 becomes 0.
  EXPECT_EQ(doc.m_unitDefs[0]->m_iOrdinal, 1);
  EXPECT_EQ(doc.m_unitDefs[1]->m_iOrdinal, 0);
  EXPECT_FALSE(doc.DeleteUnit(&victim));
  EXPECT_EQ(doc.UnitByOrdinal(1), doc.m_unitDefs[0]);
  EXPECT_EQ(doc.UnitByOrdinal(2), nullptr);
}

TEST(Definitions, BinningIsCheckedBeforeItIsStored) {
  SorvaneDocCore doc;
  std::string why;
  // The refused calls have, in turn, a window of no length, no bins, and a first argument of 4.
  // Only the second passes a bin count other than 30, so it is the one that could disturb the
  // count checked below.
  EXPECT_FALSE(doc.SetBinning(1, 30, 250, 250, &why));
  EXPECT_FALSE(doc.SetBinning(1, 0, -50, 250, &why));
  EXPECT_FALSE(doc.SetBinning(4, 30, -50, 250, &why));
  EXPECT_EQ(doc.m_NHistoBins, 30);
  // Times are cut toward zero, so -1.7 becomes -1; rounding down would give -2.
  EXPECT_TRUE(doc.SetBinning(2, 10, -1.7, 2.9, &why));
  EXPECT_EQ(doc.m_iPreEventTime, -1);
  EXPECT_EQ(doc.m_iPostEventTime, 2);
}

TEST(Definitions, AddLoopsFollowTheDialogs) {
  SorvaneDocCore doc;
  // Three strobes with "Add Another...", the dialog proposing the next value each time.
  std::vector<int> proposed;
  int shown = 0;
  doc.m_fnEventDialog = [&](EventDialogData& d) {
    proposed.push_back(d.number);
    d.kind = 1;
    if (shown == 0) d.number = 10;
    // This is read before shown is incremented, so the second dialog, value 11 at index 1, becomes
    // the background.
    d.background = shown == 1;
    d.addAnother = ++shown < 3;
    return kDialogOk;
  };
  doc.AddEventsWithDialog();
  EXPECT_EQ(proposed, (std::vector<int>{1, 11, 12}));
  ASSERT_EQ(doc.GetEventCount(), 3);
  EXPECT_EQ(doc.m_eventDefs[2]->m_value, 12);
  EXPECT_EQ(doc.m_iBkgVar, 1);
  EXPECT_EQ(doc.GetResponseCount(), 3);
  // A unit-firing event is keyed by channel and unit; a duplicate ends the loop.
  doc.m_fnEventDialog = [&](EventDialogData& d) {
    d.kind = 2;
    d.channel = 4;
    d.unit = 2;
    // Another is requested on every pass, so the loop ends only when the document refuses the
    // repeated key.
    d.addAnother = true;
    return kDialogOk;
  };
  doc.AddEventsWithDialog();  // added once, then "already defined"
  EXPECT_EQ(doc.FindEvent(2, 4, 2), 3);
  EXPECT_EQ(doc.GetEventCount(), 4);
  doc.m_fnEventDialog = [](EventDialogData&) { return kDialogCancel; };
  doc.AddEventsWithDialog();
  EXPECT_EQ(doc.GetEventCount(), 4);

  // The unit number is left as proposed: 1 asks for another, 2 stops. A second run starts at 1
  // again and meets the existing (3,1).
  doc.m_fnUnitDialog = [&](UnitDialogData& d) {
    d.channel = 3;
    d.label = "u" + std::to_string(d.unit);
    d.addAnother = d.unit < 2;
    return kDialogOk;
  };
  doc.AddUnitsWithDialog();
  ASSERT_EQ(doc.GetUnitCount(), 2);
  EXPECT_EQ(doc.m_unitDefs[1]->m_strName, "u2");
  doc.AddUnitsWithDialog();  // (3,1) again: "already defined"
  EXPECT_EQ(doc.GetUnitCount(), 2);
}

}  // namespace

}  // namespace quilex::sorvane
