/*
 * Fixed-size records live in one circular block of bytes, where new records overwrite the oldest
 * once the block is full. Reshape sets the sizes and empties the ring; the two write methods then
 * advance a slot index and a running count of records written, taking the consumer lock before the
 * index lock. A reader keeps its own position in that running count, and RecordsFromBytes turns it
 * into a slot by taking it modulo the capacity.
 */
#include <sorvane/ring_buffer.h>

namespace quilex::sorvane {

RingBufferBase::RingBufferBase(uint32_t capacity, int32_t headerSize, int32_t payloadSize, int32_t alignment)
    : m_iHeaderSize(headerSize), m_iAlignment(alignment) {
  // The result is dropped here, so a ring with refused sizes has no storage and its writes fail.
  Reshape(capacity, payloadSize);
}

RingBufferBase::~RingBufferBase() { delete[] m_pStorage; }

bool RingBufferBase::SizesAcceptable(uint32_t capacity, int32_t headerSize, int32_t payloadSize) {
  if (capacity < 2 || headerSize < 0 || payloadSize < 0) return false;
  uint64_t record = static_cast<uint64_t>(headerSize) + static_cast<uint64_t>(payloadSize);
  return record > 0 && record <= kMaxRingBytes && static_cast<uint64_t>(capacity) * record <= kMaxRingBytes;
}

bool RingBufferBase::Reshape(uint32_t capacity, int32_t payloadSize) {
  std::lock_guard<std::recursive_mutex> consumer(m_csConsumer);
  std::lock_guard<std::recursive_mutex> index(m_csIndex);
  delete[] m_pStorage;
  m_pStorage = nullptr;
  m_uiCapacity = capacity;
  m_iPayloadSize = payloadSize;
  // With a header of 8, a payload of 13 and an alignment of 8, the sum of 21 is rounded up to 24
  // below.
  m_iRecordSize = m_iHeaderSize + payloadSize;
  // Records holding doubles and pointers keep every slot aligned for them.
  m_iRecordSize = (m_iRecordSize + m_iAlignment - 1) / m_iAlignment * m_iAlignment;
  m_iOldestReadable = 0;
  m_uiWriteIndex = 0;
  m_bEmpty = true;
  m_bFull = false;
  m_ullWritten = 0;
  if (!SizesAcceptable(capacity, m_iHeaderSize, payloadSize)) {
    m_uiCapacity = 0;
    return false;
  }
  m_pStorage = new (std::nothrow) uint8_t[static_cast<size_t>(capacity) * m_iRecordSize];
  if (!m_pStorage) {
    m_uiCapacity = 0;
    return false;
  }
  return true;
}

uint8_t* RingBufferBase::NextWriteSlotBytes() {
  std::lock_guard<std::recursive_mutex> consumer(m_csConsumer);
  std::lock_guard<std::recursive_mutex> index(m_csIndex);
  if (!m_pStorage) return nullptr;
  uint8_t* slot = SlotBytes(m_uiWriteIndex);
  if (++m_uiWriteIndex >= m_uiCapacity) {
    m_uiWriteIndex = 0;
    m_bFull = true;
  }
  // With a capacity of 4, the fourth call hands out slot 3, wraps the index to 0 and makes slot 1
  // the oldest readable, because slot 0 is overwritten next.
  if (m_bFull) m_iOldestReadable = static_cast<int32_t>((m_uiWriteIndex + 1) % m_uiCapacity);
  m_bEmpty = false;
  ++m_ullWritten;
  return slot;
}

bool RingBufferBase::WriteRecordsBytes(const void* records, uint32_t count, size_t recordBytes) {
  std::lock_guard<std::recursive_mutex> consumer(m_csConsumer);
  std::lock_guard<std::recursive_mutex> index(m_csIndex);
  if (!m_pStorage || recordBytes > static_cast<size_t>(m_iRecordSize)) return false;
  if (count == 0) return true;
  const uint8_t* from = static_cast<const uint8_t*>(records);
  // Of more than a capacity, only the last capacity records stay in the ring.
  uint32_t kept = count < m_uiCapacity ? count : m_uiCapacity;
  from += static_cast<size_t>(count - kept) * recordBytes;
  // With a capacity of 4, a write index of 1 and 6 records, the first 2 are skipped and the other
  // 4 go to slots 3, 0, 1 and 2, just where single writes would have left them.
  uint32_t at = static_cast<uint32_t>((m_uiWriteIndex + static_cast<uint64_t>(count - kept)) % m_uiCapacity);
  while (kept > 0) {
    uint32_t run = m_uiCapacity - at < kept ? m_uiCapacity - at : kept;
    if (recordBytes == static_cast<size_t>(m_iRecordSize)) {
      std::memcpy(SlotBytes(at), from, static_cast<size_t>(run) * recordBytes);
    } else {
      for (uint32_t k = 0; k < run; ++k) std::memcpy(SlotBytes(at + k), from + k * recordBytes, recordBytes);
    }
    from += static_cast<size_t>(run) * recordBytes;
    kept -= run;
    at = (at + run) % m_uiCapacity;
  }
  uint64_t end = static_cast<uint64_t>(m_uiWriteIndex) + count;
  if (end >= m_uiCapacity) m_bFull = true;
  m_uiWriteIndex = static_cast<uint32_t>(end % m_uiCapacity);
  if (m_bFull) m_iOldestReadable = static_cast<int32_t>((m_uiWriteIndex + 1) % m_uiCapacity);
  m_bEmpty = false;
  // Skipped records are counted too, so a reader that falls behind gets them reported as lost.
  m_ullWritten += count;
  return true;
}

int32_t RingBufferBase::NewestIndex() {
  if (m_bEmpty) return 0;
  std::lock_guard<std::recursive_mutex> index(m_csIndex);
  return m_uiWriteIndex == 0 ? static_cast<int32_t>(m_uiCapacity) - 1 : static_cast<int32_t>(m_uiWriteIndex) - 1;
}

uint8_t* RingBufferBase::RecordsFromBytes(uint64_t& position, uint32_t& count, uint64_t* lost) {
  count = 0;
  if (lost) *lost = 0;
  std::lock_guard<std::recursive_mutex> index(m_csIndex);
  if (!m_pStorage || m_bEmpty) return nullptr;
  if (position > m_ullWritten) position = m_ullWritten;  // the ring was rebuilt under the reader
  // With a capacity of 4, 10 records written and a position of 3, 3 records are lost and the
  // position becomes 6. Slots 2 and 3 are returned, and a next call from position 8 gets slots 0
  // and 1.
  if (m_ullWritten - position > m_uiCapacity) {
    uint64_t oldest = m_ullWritten - m_uiCapacity;
    if (lost) *lost = oldest - position;
    position = oldest;
  }
  if (position == m_ullWritten) return nullptr;
  uint32_t i = static_cast<uint32_t>(position % m_uiCapacity);
  uint64_t untilWrap = m_uiCapacity - i;
  uint64_t available = m_ullWritten - position;
  count = static_cast<uint32_t>(available < untilWrap ? available : untilWrap);
  // The pointer leads into the ring itself. Both write methods need the consumer lock, so a caller
  // that holds it keeps these records from being overwritten while it reads them.
  return SlotBytes(i);
}

}  // namespace quilex::sorvane
