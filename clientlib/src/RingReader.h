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

// Which records one call delivers.
struct RingPlan {
  bool badCount = false;  // the records-written word was negative: nothing delivered, cursor kept
  int32_t first = 0;      // first record to copy
  int32_t count = 0;      // records to copy (first .. first + count - 1)
  int32_t skipped = 0;    // new records passed over
};

// written: the live records-written word; n: room in the caller's buffers;
// cursor: records already taken (updated).  Never delivers a record twice,
// never one whose slot the server may already have refilled (it may be
// writing record `written` into the slot of record `written - capacity`), and
// after a restart of the server's count delivers nothing and resumes there.
inline RingPlan PlanRingRead(int32_t written, int32_t n, int32_t& cursor, int32_t capacity) {
  RingPlan p;
  if (written < 0) {
    p.badCount = true;
    return p;
  }
  if (n < 0) n = 0;
  if (written < cursor) {  // the server restarted its count
    cursor = written;
    return p;
  }
  int64_t first = int64_t(written) - n;
  if (first < 0) first = 0;
  int64_t skipped = first > cursor ? first - cursor : 0;
  if (cursor >= first) first = cursor;
  const int64_t oldest = int64_t(written) - (capacity > 1 ? capacity - 1 : 1);
  if (first < oldest) {
    skipped += oldest - first;
    first = oldest;
  }
  p.first = int32_t(first);
  p.count = int32_t(written - first);
  p.skipped = int32_t(skipped);
  cursor = written;
  return p;
}

// Copies records [first, first + count) into the caller's elements of
// elementSize bytes: the first min(recordSize, elementSize) bytes of each,
// the rest of each element left as it was.
inline void CopyRecords(const uint8_t* view, const DataMappingHeader& h, int32_t first, int32_t count, uint8_t* out,
                        size_t elementSize) {
  const size_t rs = size_t(h.recordSize);
  const size_t take = rs < elementSize ? rs : elementSize;
  int64_t slot = int64_t(first) % h.capacity;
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

inline void CopyRecordArrays(const uint8_t* view, const DataMappingHeader& h, int32_t first, int32_t count,
                             int16_t* type, int16_t* channel, int16_t* unit, int32_t* stamp) {
  const size_t rs = size_t(h.recordSize);
  const uint8_t* base = view + h.firstSlotOffset;
  int64_t slot = int64_t(first) % h.capacity;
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
