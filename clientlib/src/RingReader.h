// The data ring of "Quilex.MMF" as plain logic over the mapped bytes: header
// checks, the choice of records a call delivers, and the copy into each of the
// caller's element forms.  No platform calls here.
#pragma once

#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <cstring>

namespace quilex {

using server::DataMappingHeader;

// Live words of the header: the server writes them while we read.
inline int32_t LoadLiveWord(const uint8_t* view, size_t offset) {
  return __atomic_load_n(reinterpret_cast<const int32_t*>(view + offset), __ATOMIC_ACQUIRE);
}
inline int32_t LiveRecordsWritten(const uint8_t* view) {
  return LoadLiveWord(view, offsetof(DataMappingHeader, recordsWritten));
}
inline int32_t LiveExtraCount(const uint8_t* view) {
  return LoadLiveWord(view, offsetof(DataMappingHeader, extraCount));
}

// Why a header cannot be read, or nullptr when it can: every slot must lie
// inside the view.
inline const char* CheckDataHeader(const DataMappingHeader& h, size_t viewSize) {
  if (viewSize < sizeof(DataMappingHeader)) return "mapping smaller than its header";
  if (h.capacity <= 0) return "ring capacity is not positive";
  if (h.recordSize < server::kRecordHeadSize) return "record size below 16 bytes";
  if (h.firstSlotOffset < 0) return "first slot offset is negative";
  const int64_t end = int64_t(h.firstSlotOffset) + int64_t(h.capacity) * int64_t(h.recordSize);
  if (end > int64_t(viewSize)) return "ring reaches beyond the mapping";
  return nullptr;
}

// Which records one call delivers: after a restart of the server's count,
// the records written before the restart and not yet taken come first
// (firstBefore ..), then those written since (first ..).
struct RingPlan {
  bool badCount = false;    // the records-written word was negative: nothing delivered, cursor kept
  int64_t firstBefore = 0;  // first record written before a restart to copy
  int32_t countBefore = 0;  // records written before a restart to copy
  int32_t first = 0;        // first record to copy
  int32_t count = 0;        // records to copy (first .. first + count - 1)
  int32_t skipped = 0;      // new records passed over
  int32_t Delivered() const { return countBefore + count; }
};

// The 40-bit time stamp of a record slot.
inline int64_t SlotStamp(const uint8_t* slot) {
  uint32_t low;
  std::memcpy(&low, slot + 4, 4);
  return int64_t(slot[3]) << 32 | low;
}

inline const uint8_t* RecordSlot(const uint8_t* view, const DataMappingHeader& h, int64_t record) {
  return view + h.firstSlotOffset + (record % h.capacity) * int64_t(h.recordSize);
}

// The records the server wrote before it restarted its count at `written`
// (below the cursor) and that were not yet taken: `count` of them from the
// cursor on, of which the oldest `lost` lay in slots the new count has
// reached since and are gone.
struct BeforeRestart {
  int32_t count = 0;
  int32_t lost = 0;
};

// They follow the cursor's slot with stamps no earlier than lastStamp (the
// stamp of the last record taken); the slots beyond them hold the ring's
// previous lap (earlier stamps) or nothing (type 0).  Slots 0 .. written hold
// records of the new count (the server may be writing slot `written`): what
// lay there is gone, and is known to have been written before the restart
// when a record of the old count still follows it.  Only the newest run of
// records that still stand is kept; everything older is lost.
inline BeforeRestart RecordsBeforeRestart(const uint8_t* view, const DataMappingHeader& h, int32_t cursor,
                                          int32_t written, int64_t lastStamp) {
  BeforeRestart b;
  if (lastStamp < 0 || written >= h.capacity - 1) return b;
  bool reached = false;  // passed over slots of the new count since the last record found
  for (int32_t i = 0; i < h.capacity - 1; ++i) {
    const int64_t k = int64_t(cursor) + i;
    if (k % h.capacity <= written) {
      reached = true;
      continue;
    }
    const uint8_t* slot = RecordSlot(view, h, k);
    if (slot[0] == 0 || SlotStamp(slot) < lastStamp) break;
    if (reached) b.lost = i;
    reached = false;
    b.count = i + 1;
  }
  return b;
}

// written: the live records-written word; n: room in the caller's buffers;
// cursor: records already taken (updated); before: after a restart of the
// count (written below the cursor), the records written before it and not
// yet taken (RecordsBeforeRestart); those lost are counted as skipped.  Never delivers a record twice, never one
// whose slot the server may already have refilled (it may be writing record
// `written` into the slot of record `written - capacity`), and delivers the
// newest records it has room for, counting every other new one as skipped.
inline RingPlan PlanRingRead(int32_t written, int32_t n, int32_t& cursor, int32_t capacity, BeforeRestart before = {}) {
  RingPlan p;
  if (written < 0) {
    p.badCount = true;
    return p;
  }
  if (n < 0) n = 0;
  const int64_t reach = capacity > 1 ? capacity - 1 : 1;              // slots safe to read behind `written`
  int64_t first = cursor > 0 ? cursor : 0, skipped = 0, pending = 0;  // a count seen negative at opening acts as 0
  if (written < cursor) {  // the server restarted its count: new records run from 0
    first = 0;
    if (before.count > 0) {
      const int64_t lost = before.lost < 0 ? 0 : before.lost > before.count ? before.count : before.lost;
      skipped = lost;
      pending = before.count - lost;
    }
  }
  if (first < written - reach) {  // overwritten, and with them all written before a restart
    skipped += written - reach - first + pending;
    pending = 0;
    first = written - reach;
  }
  int64_t room = n;
  if (written - first > room) {
    skipped += written - first - room + pending;
    pending = 0;
    first = written - room;
  }
  room -= written - first;
  if (pending > room) {
    skipped += pending - room;
    pending = room;
  }
  if (pending > 0) p.firstBefore = int64_t(cursor) + before.count - pending;
  p.countBefore = int32_t(pending);
  p.first = int32_t(first);
  p.count = int32_t(written - first);
  p.skipped = int32_t(skipped > INT32_MAX ? INT32_MAX : skipped);
  cursor = written;
  return p;
}

// Copies records [first, first + count) into the caller's elements of
// elementSize bytes: the first min(recordSize, elementSize) bytes of each,
// the rest of each element left as it was.
inline void CopyRecords(const uint8_t* view, const DataMappingHeader& h, int64_t first, int32_t count, uint8_t* out,
                        size_t elementSize) {
  const size_t rs = size_t(h.recordSize);
  const size_t take = rs < elementSize ? rs : elementSize;
  int64_t slot = first % h.capacity;
  const uint8_t* base = view + h.firstSlotOffset;
  while (count > 0) {
    int64_t run = h.capacity - slot;
    if (run > count) run = count;
    const uint8_t* src = base + slot * int64_t(rs);
    if (take == rs && take == elementSize) {
      std::memcpy(out, src, size_t(run) * rs);
      out += size_t(run) * elementSize;
    } else {
      for (int64_t i = 0; i < run; ++i) {
        std::memcpy(out, src, take);
        src += rs;
        out += elementSize;
      }
    }
    count -= int32_t(run);
    slot = 0;
  }
}

inline void CopyRecordArrays(const uint8_t* view, const DataMappingHeader& h, int64_t first, int32_t count,
                             int16_t* type, int16_t* channel, int16_t* unit, int32_t* stamp) {
  const size_t rs = size_t(h.recordSize);
  const uint8_t* base = view + h.firstSlotOffset;
  int64_t slot = first % h.capacity;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* r = base + slot * int64_t(rs);
    type[i] = int16_t(int8_t(r[0]));
    std::memcpy(&channel[i], r + 8, 2);
    std::memcpy(&unit[i], r + 10, 2);
    std::memcpy(&stamp[i], r + 4, 4);
    if (++slot == h.capacity) slot = 0;
  }
}

}  // namespace quilex
