/*
 * Checks the containers that hold a chart's values: a single item, a dummy item, a ring of slots,
 * a ring laid over the caller's own records, and a list that hands out items by index. A ring
 * keeps separate read and write positions, and reading a value or a range moves the read position
 * on, so the tests rewind it between steps. Chart errors are compared as the numbers ChartErrorOf
 * returns, where -1 means that none was raised.
 */
#include <chart/wkgdata.h>

#include <platform/msgbox.h>

#include <cmath>
#include <cstdint>

#include "chart_test_util.h"

// A fresh item is null yet reads 0. The range gathers every value set, so 5 then 2 gives 2 to 5.
TEST(ChartData, ValueRangeNullAndLogTransform) {
  WKGraphData d;
  EXPECT_TRUE(d.IsNull());
  EXPECT_EQ(d.GetValue(0), 0.0);
  d.SetValue(5.0);
  d.SetValue(2.0);
  EXPECT_FALSE(d.IsNull());
  CScale r;
  d.GetRange(&r);
  EXPECT_EQ(r.m_dMin, 2.0);
  EXPECT_EQ(r.m_dMax, 5.0);
  // Reset empties the range but does not make the item null again.
  d.Reset();
  d.GetRange(&r);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_FALSE(d.IsNull());

  // GetValue(1) returns the base 10 logarithm: 100 gives 2, while zero and negative values, which
  // have none, give -99.
  struct Case {
    double v, log;
  } cases[] = {{0.0, -99.0}, {-3.0, -99.0}, {100.0, 2.0}};
  for (const Case& c : cases) {
    WKGraphData item;
    item.SetValue(c.v);
    EXPECT_DOUBLE_EQ(item.GetValue(1), c.log) << c.v;
  }
  d.SetAnnotation(1, "one");
  EXPECT_EQ(d.GetAnnotationText(2), "");
  EXPECT_EQ(d.GetAnnotationText(1), "one");
}

// Writes to the dummy raise no error and leave it null, with value 0 and no annotation text.
TEST(ChartData, DummyIgnoresWrites) {
  WKGraphDummyData dummy;
  dummy.SetValue(3.0);
  dummy.SetNull(0);
  dummy.SetAnnotation(1, "x");
  EXPECT_TRUE(dummy.IsNull());
  EXPECT_EQ(dummy.GetValue(0), 0.0);
  EXPECT_EQ(dummy.GetAnnotationText(1), "");
}

namespace {
// The caller owns the returned ring and must delete it.
WKGraphDynamicData* Ring(unsigned slots, int grow, int wrap) {
  auto* d = new WKGraphDynamicData;
  d->Allocate(slots);
  d->SetGrowSize(grow);
  d->SetWrap(wrap);
  return d;
}
}  // namespace

// Each case writes 501 values, 0 to 500, into 500 slots, so just the last write meets the full
// ring. With a grow size of 100 the capacity becomes 600; with wrapping, the value 500 replaces
// the 0 in slot 0; with neither, the value is dropped and a message box appears.
TEST(ChartDynamicData, WritingPastTheEndGrowsWrapsOrRefuses) {
  quilex::dialogs::MessageBoxAnswerer answerer;
  struct Case {
    int grow, wrap;
    unsigned capacity, count;
    double slot0;
    size_t boxes;
  } cases[] = {
      {100, 0, 600, 501, 0.0, 0},  // grows by one step
      {0, 0, 500, 500, 0.0, 1},    // refuses with the access box
      {0, 1, 500, 500, 500.0, 0},  // wraps into slot 0
  };
  for (const Case& c : cases) {
    // One answerer serves all cases and its count keeps rising, so each case compares against the
    // count at its own start.
    size_t before = answerer.Count();
    std::unique_ptr<WKGraphDynamicData> d(Ring(500, c.grow, c.wrap));
    for (int i = 0; i <= 500; ++i) d->SetValue((double)i);
    EXPECT_EQ(d->GetCapacity(), c.capacity) << c.grow << c.wrap;
    EXPECT_EQ(d->GetCount(), c.count);
    d->SetReadPosition(0);
    EXPECT_EQ(d->GetValue(0), c.slot0);
    EXPECT_EQ(answerer.Count() - before, c.boxes);
    if (c.grow) {  // slots added by growth read 0 until written
      d->SetReadPosition(550);
      EXPECT_EQ(d->GetValue(0), 0.0);
    }
  }
  EXPECT_NE(answerer.Last().call.text.find("SetGrowSize"), std::string::npos);
}

// Position 25 needs 26 slots. Steps of 4 from 10 give 14, 18, 22 and 26, so one call has to grow
// the ring four times.
TEST(ChartDynamicData, WritePositionFarPastTheEndGrowsUntilItFits) {
  std::unique_ptr<WKGraphDynamicData> d(Ring(10, 4, 0));
  EXPECT_EQ(d->SetWritePosition(25), 1);
  EXPECT_EQ(d->GetCapacity(), 26u);
  d->SetValue(7.0);
  d->SetReadPosition(25);
  EXPECT_EQ(d->GetValue(0), 7.0);
}

// Where a case writes twice, the first write settles the storage kind and the second goes to the
// same slot after a rewind. A refused write must leave the first value in place: 300 does not fit
// a signed byte, so error 5 is raised and the slot still reads 1. SetValue converts into the
// existing kind, whereas SetIntValue and SetByteValue raise 15 when the ring holds another kind.
TEST(ChartDynamicData, StorageKindsAndTheirErrors) {
  struct Case {
    const char* what;
    std::function<void(WKGraphDynamicData&)> act;
    int error;
    double readBack;
  } cases[] = {
      {"byte 100", [](WKGraphDynamicData& d) { d.SetByteValue(1), d.ResetWritePosition(), d.SetValue(100.0); }, -1,
       100.0},
      {"byte 300", [](WKGraphDynamicData& d) { d.SetByteValue(1), d.ResetWritePosition(), d.SetValue(300.0); }, 5, 1.0},
      {"byte 200 (would read back -56)",
       [](WKGraphDynamicData& d) { d.SetByteValue(1), d.ResetWritePosition(), d.SetValue(200.0); }, 5, 1.0},
      {"byte -128", [](WKGraphDynamicData& d) { d.SetByteValue(-128); }, -1, -128.0},
      {"int into doubles", [](WKGraphDynamicData& d) { d.SetValue(1.5), d.ResetWritePosition(), d.SetIntValue(3); }, 15,
       1.5},
      {"double into ints truncates",
       [](WKGraphDynamicData& d) { d.SetIntValue(1), d.ResetWritePosition(), d.SetValue(2.7); }, -1, 2.0},
      {"int out of range", [](WKGraphDynamicData& d) { d.SetIntValue(1), d.ResetWritePosition(), d.SetValue(3e9); }, 5,
       1.0},
      {"byte into ints", [](WKGraphDynamicData& d) { d.SetIntValue(4), d.ResetWritePosition(), d.SetByteValue(3); }, 15,
       4.0},
  };
  for (const Case& c : cases) {
    WKGraphDynamicData d;
    d.Allocate(4);
    EXPECT_EQ(ChartErrorOf([&] { c.act(d); }), c.error) << c.what;
    d.SetReadPosition(0);
    EXPECT_EQ(d.GetValue(0), c.readBack) << c.what;
  }
  // Without Allocate there is no slot to write to, so both setters raise 6.
  WKGraphDynamicData none;
  EXPECT_EQ(ChartErrorOf([&] { none.SetValue(1.0); }), 6);
  EXPECT_EQ(ChartErrorOf([&] { none.SetIntValue(1); }), 6);
}

TEST(ChartDynamicData, ReadPositionsHiLoRangesAndLogValues) {
  WKGraphDynamicData d;
  d.SetHiLo(1);
  d.Allocate(3);
  d.SetValue(4.0);
  d.SetValue(0.0);
  EXPECT_EQ(ChartErrorOf([&] { d.SetReadPosition(4); }), 3);
  // Reading then continues from slot 0: the first read takes 4, the second takes the logarithm of
  // slot 1, and the position arrives at 2, the number of values written.
  EXPECT_EQ(d.SetReadPosition(3), 1);  // the capacity itself reads slot 0
  EXPECT_EQ(d.GetValue(0), 4.0);
  EXPECT_EQ(d.GetValue(1), -99.0);  // log of 0 is guarded like plain items
  EXPECT_TRUE(d.IsNull());          // read position reached the count
  d.ResetReadPosition();
  CScale r;
  d.GetRange(&r);
  EXPECT_EQ(r.m_dMax, 4.0);
  // GetRange moved the position from 0 to 1, just as reading a value does.
  EXPECT_EQ(d.GetReadPosition(), 1u);
  // an integer ring stores 2 for 2.7, but the slot's range takes 2.7 itself
  WKGraphDynamicData n;
  n.SetHiLo(1);
  n.Allocate(2);
  n.SetIntValue(1);
  n.SetValue(2.7);
  n.ResetReadPosition();
  CScale first, second;
  n.GetRange(&first);
  n.GetRange(&second);
  EXPECT_EQ(second.m_dMax, 2.7);
  n.ResetReadPosition();
  // This read is made only to step past slot 0, so that the next one returns slot 1.
  n.GetValue(0);
  EXPECT_EQ(n.GetValue(0), 2.0);
}

// Shift keeps the count and drops a value at one end to make room at the other. With 0 the new
// value goes last, turning 1, 2, 3 into 2, 3, 9; with 1 it goes first, giving 7, 2, 3. An empty
// ring stays empty.
TEST(ChartDynamicData, ShiftMovesSlotsAndIgnoresAnEmptyRing) {
  WKGraphDynamicData empty;
  empty.Allocate(3);
  empty.Shift(1.0, 1);
  EXPECT_EQ(empty.GetCount(), 0u);

  WKGraphDynamicData d;
  d.Allocate(3);
  for (double v : {1.0, 2.0, 3.0}) d.SetValue(v);
  d.Shift(9.0, 0);
  d.ResetReadPosition();
  EXPECT_EQ(d.GetValue(0), 2.0);
  EXPECT_EQ(d.GetValue(0), 3.0);
  EXPECT_EQ(d.GetValue(0), 9.0);
  d.Shift(7.0, 1);
  d.ResetReadPosition();
  EXPECT_EQ(d.GetValue(0), 7.0);
  EXPECT_EQ(d.GetValue(0), 2.0);
}

// Only written slots are stored: the ring had room for 8, but the loaded one has capacity 3.
// Storing it again gives the same bytes, so spare capacity leaves no trace in the stored form.
TEST(ChartDynamicData, ArchiveRoundTripAndRefusedCounts) {
  WKGraphDynamicData d;
  d.SetHiLo(1);
  d.Allocate(8);
  d.SetGrowSize(3);
  for (double v : {1.5, -2.0, 8.25}) d.SetValue(v);
  Bytes bytes = Store(d);
  WKGraphDynamicData back;
  Load(back, bytes);
  EXPECT_EQ(back.GetCount(), 3u);
  EXPECT_EQ(back.GetCapacity(), 3u);
  EXPECT_EQ(back.GetGrowSize(), 3);
  back.ResetReadPosition();
  EXPECT_EQ(back.GetValue(0), 1.5);
  EXPECT_EQ(Store(back), bytes);

  // A huge count or an unknown storage kind is refused before anything is allocated.
  struct Patch {
    size_t offsetFromTail;
    uint32_t value;
  };
  // Layout after the item part: wrap, hilo, allocated, count, type, grow, then 3 x (8 + 20).
  size_t tail = 6 * 4 + 3 * 28;
  // The tail is 24 + 84 = 108 bytes. Skipping 12 of them passes three fields and lands on the
  // count; skipping 16 lands on the storage type.
  for (Patch p : {Patch{tail - 12, 0x7FFFFFFFu}, Patch{tail - 16, 7u}}) {
    Bytes bad = bytes;
    std::memcpy(&bad[bad.size() - p.offsetFromTail], &p.value, 4);
    WKGraphDynamicData victim;
    // The archive exception is thrown as a pointer that must be deleted, so the inner handler
    // frees it and throws an int for EXPECT_THROW to see.
    EXPECT_THROW(
        try { Load(victim, bad); } catch (CArchiveException* e) {
          e->Delete();
          throw 1;
        },
        int);
  }
}

// Stride and field offset together locate a value, so record 2 yields the address of its count
// field, 30. The ring cannot grow, as the memory is the caller's, and a grow size reads back as 0.
// Positions run round the four records: one past 3 is 0, and one before 0 is 3.
TEST(ChartStructureData, ReadsTheCallersRecordsInPlace) {
  struct Record {
    int pad;
    uint16_t count;
  } records[4] = {{0, 10}, {0, 20}, {0, 30}, {0, 40}};
  WKGStructureData d;
  d.SetBase(records);
  d.SetStride(sizeof(Record));
  d.SetFieldOffset(offsetof(Record, count));
  d.SetCount(4);
  d.SetGrowSize(100);
  EXPECT_EQ(d.GetGrowSize(), 0);
  EXPECT_EQ(d.GetCapacity(), 4u);
  EXPECT_EQ(*(uint16_t*)d.GetRecordAddress(2), 30);
  EXPECT_EQ(d.GetRecordAddress(4), nullptr);
  d.SetValue(5.0);  // writes nothing
  EXPECT_EQ(records[0].count, 10);
  d.SetReadPosition(3);
  d.AdvanceReadPosition();
  EXPECT_EQ(d.GetReadPosition(), 0u);
  d.StepBackWritePosition();
  EXPECT_EQ(d.GetWritePosition(), 3u);
}

// The second argument of GetItem asks for missing items to be created, so index 4 on an empty list
// makes five. Without it a missing index raises 3. Index -1 means the last item and -2 the first;
// -3 is refused.
TEST(ChartDataList, ItemAccessCreatesAndCursorWalks) {
  WKGraphDataList g;
  EXPECT_EQ(ChartErrorOf([&] { g.GetItem(0, 0); }), 3);
  g.GetItem(4, 1);
  EXPECT_EQ(g.GetCount(), 5);
  EXPECT_EQ(ChartErrorOf([&] { g.GetItem(7, 0); }), 3);
  EXPECT_EQ(ChartErrorOf([&] { g.GetItem(-3, 0); }), 3);
  for (int i = 0; i < 5; ++i) g.GetItem(i, 0)->SetValue(i * 10.0);
  // random access in every direction from the cursor finds the right item
  for (int i : {4, 0, 3, 1, 2, 4, 2, 0}) EXPECT_EQ(g.GetItem(i, 0)->GetValue(0), i * 10.0) << i;
  EXPECT_EQ(g.GetItem(-1, 0)->GetValue(0), 40.0);
  EXPECT_EQ(g.GetItem(-2, 0)->GetValue(0), 0.0);
}

// The list scrolls like the ring: 0 drops the first value and appends, 1 drops the last and puts
// the new one in front. The cursor is parked on the last item before each scroll, since lookups
// afterwards must still count from the right place.
TEST(ChartDataList, ScrollValueRecyclesItems) {
  WKGraphDataList g;
  for (int i = 0; i < 3; ++i) g.GetItem(i, 1)->SetValue(i + 1.0);
  g.GetItem(2, 0);  // cursor on the last item
  g.ScrollValue(9.0, 0);
  double want[] = {2.0, 3.0, 9.0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.GetItem(i, 0)->GetValue(0), want[i]);
  g.GetItem(2, 0);
  g.ScrollValue(5.0, 1);
  double want2[] = {5.0, 2.0, 3.0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.GetItem(i, 0)->GetValue(0), want2[i]);
}

// The list takes ownership of the items it is given, so a must not be used once b has replaced it.
TEST(ChartDataList, SetItemPlacesReplacesAndFillsGaps) {
  WKGraphDataList g;
  auto* a = new WKGraphData;
  a->SetValue(1);
  g.SetItem(a, 3);  // items 0..2 are created first
  EXPECT_EQ(g.GetCount(), 4);
  EXPECT_EQ(g.GetItem(3, 0), a);
  auto* b = new WKGraphData;
  g.SetItem(b, 3);  // replaces and deletes a
  EXPECT_EQ(g.GetItem(3, 0), b);
  auto* h = new WKGraphData;
  g.SetItem(h, -2);
  EXPECT_EQ(g.GetItem(0, 0), h);
}

// A dynamic group keeps its values in one ring, and without that ring even GetCount raises 6.
// Asking for index 3 positions the ring there, so a single write makes the count 4.
TEST(ChartDataList, DynamicGroupPositionsItsRing) {
  WKGraphDataList g;
  g.SetDynamic(1);
  EXPECT_EQ(ChartErrorOf([&] { g.GetCount(); }), 6);
  auto* ring = new WKGraphDynamicData;
  ring->Allocate(10);
  g.AddTail((CObject*)ring);
  g.GetItem(3, 1)->SetValue(4.0);
  EXPECT_EQ(g.GetCount(), 4);
  WKGraphData* item = g.GetItem(3, 0);
  EXPECT_EQ(item->GetValue(0), 4.0);
  g.ScrollValue(1.0, 0);
  EXPECT_EQ(g.GetItem(3, 0)->GetValue(0), 1.0);
}
