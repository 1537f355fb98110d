// Fixed-capacity rings of equal-sized records between the workers of the data
// road, and the three record types that travel through them.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace quilex::sorvane {

class EventDef;
class UnitDef;
class ResponseDef;

struct SourceRecord {
  int16_t channel;    // spike channel, or event channel (257 = strobed word)
  int8_t type;        // 1..3 spike, 4 event
  uint8_t stampHigh;  // bits 32..39 of the 40-bit stamp (readers sign-extend)
  uint32_t stampLow;  // bits 0..31
  int16_t unit;       // unit number, or the strobed value

  int64_t Stamp() const { return static_cast<int64_t>(static_cast<int8_t>(stampHigh)) * 4294967296LL + stampLow; }
};
static_assert(sizeof(SourceRecord) == 12);

struct HistogramRecord {
  const EventDef* pEvent;  // none when the event index was outside the list
  const UnitDef* pUnit;
  uint32_t stampLow;  // trigger stamp
  int32_t stampHigh;
  double dWallTime;  // when written

  int64_t Stamp() const { return static_cast<int64_t>(stampHigh) * 4294967296LL + stampLow; }
  uint16_t* Bins() { return reinterpret_cast<uint16_t*>(this + 1); }
  const uint16_t* Bins() const { return reinterpret_cast<const uint16_t*>(this + 1); }
};

struct ResponseRecord {
  uint32_t latestLow;  // latest histogram stamp seen
  int32_t latestHigh;
  double dCalcTime;
  const ResponseDef* pResponse;
  double dMin;
  double dMax;

  // Per unit: mean, spread, trials.
  double* Values() { return reinterpret_cast<double*>(this + 1); }
  const double* Values() const { return reinterpret_cast<const double*>(this + 1); }
};

// Largest ring the data road builds, in bytes.
constexpr uint64_t kMaxRingBytes = 1ull << 30;

class RingBufferBase {
 public:
  RingBufferBase(uint32_t capacity, int32_t headerSize, int32_t payloadSize, int32_t alignment = 8);
  ~RingBufferBase();
  RingBufferBase(const RingBufferBase&) = delete;
  RingBufferBase& operator=(const RingBufferBase&) = delete;

  // A ring whose storage could not be made (bad sizes, no memory) is not valid.
  bool IsValid() const { return m_pStorage != nullptr; }
  static bool SizesAcceptable(uint32_t capacity, int32_t headerSize, int32_t payloadSize);

  bool Reshape(uint32_t capacity, int32_t payloadSize);

  // Takes the next slot; the caller holds the consumer lock while it fills it.
  uint8_t* NextWriteSlotBytes();
  // Writes count whole records of recordBytes each (at most a slot's size; the
  // rest of each slot is left as it was) in order, as count NextWriteSlot calls
  // would, under one taking of the locks: a reader sees all of them or none.
  // Returns false when the ring has no storage.
  bool WriteRecordsBytes(const void* records, uint32_t count, size_t recordBytes);
  int32_t NewestIndex();
  // The contiguous run of unread records from a reader's running position.
  // A reader that fell more than a capacity behind is moved to the oldest
  // record still held (the lost records are counted in lost).
  uint8_t* RecordsFromBytes(uint64_t& position, uint32_t& count, uint64_t* lost = nullptr);

  // Visits every completely written record from the newest to the oldest;
  // the visitor returns false to end the walk.  Call with the consumer lock held.
  template <class F>
  void WalkFromNewestBytes(F&& visit) {
    uint64_t n;
    uint32_t w;
    {
      std::lock_guard<std::recursive_mutex> lock(m_csIndex);
      n = m_ullWritten < m_uiCapacity ? m_ullWritten : m_uiCapacity;
      w = m_uiWriteIndex;
    }
    for (uint64_t k = 0; k < n; ++k) {
      uint32_t i = static_cast<uint32_t>((w + m_uiCapacity - 1 - (k % m_uiCapacity)) % m_uiCapacity);
      if (!visit(i, SlotBytes(i))) return;
    }
  }

  uint8_t* SlotBytes(uint32_t index) { return m_pStorage + static_cast<size_t>(index) * m_iRecordSize; }

  uint32_t Capacity() const { return m_uiCapacity; }
  int32_t PayloadSize() const { return m_iPayloadSize; }
  int32_t RecordSize() const { return m_iRecordSize; }
  uint32_t WriteIndex() const { return m_uiWriteIndex; }
  int32_t OldestReadableIndex() const { return m_iOldestReadable; }
  bool IsFull() const { return m_bFull; }
  bool IsEmpty() const { return m_bEmpty; }
  uint64_t Written() const { return m_ullWritten; }
  uint64_t WrittenCount() {
    std::lock_guard<std::recursive_mutex> lock(m_csIndex);
    return m_ullWritten;
  }

  std::recursive_mutex m_csIndex;     // indices and flags
  std::recursive_mutex m_csConsumer;  // taking/filling a slot, walking

 private:
  uint32_t m_uiCapacity = 0;
  int32_t m_iHeaderSize = 0;
  int32_t m_iAlignment = 8;
  int32_t m_iPayloadSize = 0;
  int32_t m_iRecordSize = 0;
  uint8_t* m_pStorage = nullptr;
  int32_t m_iOldestReadable = 0;
  uint32_t m_uiWriteIndex = 0;
  bool m_bEmpty = true;
  bool m_bFull = false;
  uint64_t m_ullWritten = 0;  // records written since built or re-shaped
};

template <class T>
class RingBuffer : public RingBufferBase {
 public:
  RingBuffer(uint32_t capacity, int32_t payloadSize)
      : RingBufferBase(capacity, static_cast<int32_t>(sizeof(T)), payloadSize, static_cast<int32_t>(alignof(T))) {}

  T* NextWriteSlot() { return reinterpret_cast<T*>(NextWriteSlotBytes()); }
  bool WriteRecords(const T* records, uint32_t count) { return WriteRecordsBytes(records, count, sizeof(T)); }
  T* Slot(uint32_t index) { return reinterpret_cast<T*>(SlotBytes(index)); }
  T* RecordsFrom(uint64_t& position, uint32_t& count, uint64_t* lost = nullptr) {
    return reinterpret_cast<T*>(RecordsFromBytes(position, count, lost));
  }
  T* Next(T* record) { return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(record) + RecordSize()); }
  template <class F>
  void WalkFromNewest(F&& visit) {
    WalkFromNewestBytes([&](uint32_t i, uint8_t* p) { return visit(i, reinterpret_cast<T*>(p)); });
  }
};

}  // namespace quilex::sorvane
