// The ring reader's choice of records and its copies, over a byte image.
#include "MappingImage.h"
#include "RingReader.h"

#include <gtest/gtest.h>

using quilex::PlanRingRead;

// Checks the steps of reading the ring one by one, without a client. A header is first checked
// against the view size, then RecordsBeforeRestart finds what a restarted count left behind,
// PlanRingRead chooses record numbers and moves the cursor, and the copy functions turn those
// numbers into slots. Each step is fed fixed numbers or a small image whose bytes follow from the
// record number, so expected values can be worked out by hand.
struct PlanCase {
  const char* what;
  int32_t written, n, cursor, capacity;
  int32_t first, count, skipped, cursorAfter;
  bool bad;
};

TEST(ClientRingPlan, ChoosesNewestUnseenRecordsWithinTheRing) {
  // The plan never gives more than capacity - 1 records, as the next slot may be being refilled.
  // With 100 written and 16 slots it takes 85..99; the skipped count runs from the cursor, 85 from
  // 0 but 25 from 60. A cursor above the count, or below 0, is treated as 0.
  const PlanCase cases[] = {
      {"nothing new", 10, 8, 10, 64, 0, 0, 0, 10, false},
      {"all new fit", 10, 8, 4, 64, 4, 6, 0, 10, false},
      {"10 new, room for 4: newest 4, 6 skipped", 20, 4, 10, 64, 16, 4, 6, 20, false},
      {"n = 0 skips every new record", 20, 0, 10, 64, 20, 0, 10, 20, false},
      {"negative n acts as 0", 20, -5, 10, 64, 20, 0, 10, 20, false},
      {"negative count: nothing, cursor kept", -3, 8, 10, 64, 0, 0, 0, 10, true},
      {"count restarted below the cursor: the records since", 5, 8, 100, 64, 0, 5, 0, 5, false},
      {"count restarted past the ring: the oldest counted", 80, 8000, 100, 64, 17, 63, 17, 80, false},
      {"request beyond the ring: only slots not being refilled", 100, 1000, 0, 16, 85, 15, 85, 100, false},
      {"cursor behind the ring", 100, 50, 60, 16, 85, 15, 25, 100, false},
      {"first call from 0", 3, 8000, 0, 65536, 0, 3, 0, 3, false},
      {"cursor taken from a negative count", 3, 8000, -1, 64, 0, 3, 0, 3, false},
  };
  for (const PlanCase& c : cases) {
    // The plan takes the cursor by reference and advances it, so each case works on its own copy.
    int32_t cursor = c.cursor;
    const quilex::RingPlan p = PlanRingRead(c.written, c.n, cursor, c.capacity);
    EXPECT_EQ(p.badCount, c.bad) << c.what;
    EXPECT_EQ(p.count, c.count) << c.what;
    // The first record number has no meaning when nothing is delivered, so it is compared only for
    // a non-empty plan.
    if (c.count) {
      EXPECT_EQ(p.first, c.first) << c.what;
    }
    EXPECT_EQ(p.skipped, c.skipped) << c.what;
    EXPECT_EQ(cursor, c.cursorAfter) << c.what;
  }
}

// After a restart of the server's count, the records written before it and
// not yet taken come first, then those written since; what does not fit is
// counted, the oldest first.
TEST(ClientRingPlan, AfterARestartTakesTheRecordsWrittenBeforeAndSince) {
  // Room goes to the newest records first. With room for 8, the 5 new ones leave 3 places for the
  // old 40..46, so 44..46 are taken and 4 are skipped. The before number includes the lost ones: 7
  // before with 2 lost leaves 42..46 to choose from.
  const struct {
    const char* what;
    int32_t written, n, cursor, before, lost;
    int64_t firstBefore;
    int32_t countBefore, count, skipped;
  } cases[] = {
      {"all fit", 5, 100, 40, 7, 0, 40, 7, 5, 0},
      {"room for some written before", 5, 8, 40, 7, 0, 44, 3, 5, 4},
      {"room only for some written since", 5, 3, 40, 7, 0, 0, 0, 3, 9},
      {"nothing written since", 0, 8, 40, 7, 0, 40, 7, 0, 0},
      {"no room", 5, 0, 40, 7, 0, 0, 0, 0, 12},
      {"the count ran to its end", 2, 100, INT32_MAX - 3, 3, 0, INT32_MAX - 3, 3, 2, 0},
      {"the oldest 2 lost", 5, 100, 40, 7, 2, 42, 5, 5, 2},
      {"the oldest 2 lost, room for 7", 5, 7, 40, 7, 2, 45, 2, 5, 5},
  };
  for (const auto& c : cases) {
    int32_t cursor = c.cursor;
    const quilex::RingPlan p = PlanRingRead(c.written, c.n, cursor, 64, {c.before, c.lost});
    EXPECT_EQ(p.countBefore, c.countBefore) << c.what;
    if (c.countBefore) {
      EXPECT_EQ(p.firstBefore, c.firstBefore) << c.what;
    }
    EXPECT_EQ(p.count, c.count) << c.what;
    EXPECT_EQ(p.first, c.written - c.count) << c.what;
    EXPECT_EQ(p.skipped, c.skipped) << c.what;
    // No record may vanish uncounted: whatever was written before and since is either delivered or
    // skipped, for example 8 + 4 = 5 + 7.
    EXPECT_EQ(p.Delivered() + p.skipped, c.written + c.before) << c.what;
    // The cursor moves to the new count even when there was no room, so the same records are not
    // counted as skipped again.
    EXPECT_EQ(cursor, c.written) << c.what;
  }
}

// The records written before a restart are told from the ring's older lap by
// their stamps; those in slots the new count has reached are lost, and
// counted when a record of the old count still follows them.
TEST(ClientRingPlan, FindsTheRecordsWrittenBeforeARestart) {
  image::DataRing ring(128, 16);
  ring.Append(40);            // records 24..39 in the ring, stamps 240..390
  const int64_t taken = 350;  // stamp of record 35, the last one taken (cursor 36)
  // Only the written argument plays the restart; the image keeps its old records, with 32..39 in
  // slots 0..7. A count of 5 has used slots 0..4 and may be filling 5, so 36 and 37 are lost while
  // 38 and 39 remain. In the wrapped case 32..34 are lost, and 30 and 31 count as lost with them
  // although their slots are intact, because only an unbroken run up to the newest is kept.
  struct {
    const char* what;
    int32_t written, cursor;
    int64_t taken;
    int32_t before, lost;
  } cases[] = {
      {"4 written before the restart, 2 since", 2, 36, taken, 4, 0},
      {"the new count reached the cursor's slot", 5, 36, taken, 4, 2},  // records 36, 37 sat in slots 4, 5
      {"the new count reached every one", 7, 36, taken, 0, 0},
      {"the new count fills the ring", 15, 36, taken, 0, 0},
      {"the old count wrapped into the new one's slots", 2, 30, 290, 10, 5},  // 35..39 kept
      {"no stamp taken", 2, 36, -1, 0, 0},
  };
  for (const auto& c : cases) {
    const quilex::BeforeRestart b =
        quilex::RecordsBeforeRestart(ring.bytes.data(), ring.header(), c.cursor, c.written, c.taken);
    EXPECT_EQ(b.count, c.before) << c.what;
    EXPECT_EQ(b.lost, c.lost) << c.what;
  }
  image::DataRing fresh(128, 16);
  fresh.Append(6);  // slots 6.. never written
  // The search starts after record 3, stamp 30, and finds records 4 and 5. Slot 6 is still zero,
  // and its stamp of 0 is not later than 30, so it ends the run.
  EXPECT_EQ(quilex::RecordsBeforeRestart(fresh.bytes.data(), fresh.header(), 4, 1, 30).count, 2);
}

TEST(ClientRingHeader, RefusesHeadersThatReachOutsideTheView) {
  image::DataRing ring(128, 8);
  const size_t size = ring.bytes.size();
  EXPECT_EQ(quilex::CheckDataHeader(ring.header(), size), nullptr);
  // Each row breaks one condition. The view has 64 + 8 * 128 = 1088 bytes, so a first slot at 65
  // reaches one byte too far. The huge capacity times 256 does not fit 32 bits and would wrap to
  // -256, which would seem to fit, so the check needs wider arithmetic.
  struct {
    const char* what;
    int recordSize, capacity, first;
    size_t view;
  } bad[] = {
      {"capacity 0", 128, 0, 64, size},
      {"negative capacity", 128, -4, 64, size},
      {"record size 15", 15, 8, 64, size},
      {"record size 0", 0, 8, 64, size},
      {"first slot beyond view", 128, 8, 65, size},
      {"negative first slot", 128, 8, -64, size},
      {"huge capacity", 256, 0x7fffffff, 64, size},
      {"view shorter than header", 128, 8, 64, 40},
  };
  for (auto& b : bad) {
    quilex::server::DataMappingHeader h = ring.header();
    h.recordSize = b.recordSize;
    h.capacity = b.capacity;
    h.firstSlotOffset = b.first;
    EXPECT_NE(quilex::CheckDataHeader(h, b.view), nullptr) << b.what;
  }
}

TEST(ClientRingCopy, CopiesAcrossTheWrapInOrder) {
  for (int recordSize : {128, 200, 256}) {
    image::DataRing ring(recordSize, 8);
    ring.Append(13);  // slots 5,6,7,0,1,2,3,4 hold records 5..12
    std::vector<LongWaveFormStructure> out(8);
    // The fill byte makes untouched memory visible, both behind a short record and in the eighth
    // element, which is not requested.
    std::memset(out.data(), 0xEE, out.size() * sizeof out[0]);
    // Records 6..12 are wanted: slots 6 and 7, then 0..4, so the copy has to continue at the start
    // of the ring after two records.
    quilex::CopyRecords(ring.bytes.data(), ring.header(), 6, 7, reinterpret_cast<uint8_t*>(out.data()),
                        sizeof(LongWaveFormStructure));
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(out[i].Head.TimeStamp, uint32_t((6 + i) * 10)) << recordSize;
      const uint8_t* raw = reinterpret_cast<const uint8_t*>(&out[i]);
      EXPECT_EQ(raw[recordSize - 1], uint8_t(6 + i + recordSize - 1));
      if (recordSize < 256) {
        EXPECT_EQ(raw[recordSize], 0xEE) << "bytes past the record stay as they were";
      }
    }
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out[7])[0], 0xEE);
  }
}

TEST(ClientRingCopy, ShortElementsTakeTheRecordHeadOnly) {
  image::DataRing ring(200, 4);
  ring.Append(3);
  std::vector<WaveFormStructure> out(3);
  // The records are 200 bytes apart in the ring but 128 apart in the output. Stepping both by the
  // same size would misplace everything after the first record.
  quilex::CopyRecords(ring.bytes.data(), ring.header(), 0, 3, reinterpret_cast<uint8_t*>(out.data()), 128);
  EXPECT_EQ(out[2].Head.TimeStamp, 20u);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&out[2])[127], uint8_t(2 + 127));
}

TEST(ClientRingCopy, ArraysSignExtendTheTypeAndDropTheUpperStampByte) {
  image::DataRing ring(128, 4);
  ring.Append(2);
  ring.slot(1)[0] = 0xFF;  // type -1
  // Byte 3 is the upper stamp byte. The array form leaves it out, so the stamp is still 10.
  ring.slot(1)[3] = 0x7F;
  int16_t type[2], ch[2], unit[2];
  int32_t stamp[2];
  quilex::CopyRecordArrays(ring.bytes.data(), ring.header(), 0, 2, type, ch, unit, stamp);
  EXPECT_EQ(type[0], 1);
  EXPECT_EQ(type[1], -1);
  EXPECT_EQ(ch[1], 1);
  EXPECT_EQ(unit[1], 1);
  EXPECT_EQ(stamp[1], 10);
}
