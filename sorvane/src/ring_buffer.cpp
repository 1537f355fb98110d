#include <sorvane/ring_buffer.h>

namespace quilex::sorvane {

RingBufferBase::RingBufferBase(uint32_t capacity, int32_t headerSize, int32_t payloadSize, int32_t alignment)
    : m_iHeaderSize(headerSize), m_iAlignment(alignment) {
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
  if (m_bFull) m_iOldestReadable = static_cast<int32_t>((m_uiWriteIndex + 1) % m_uiCapacity);
  m_bEmpty = false;
  ++m_ullWritten;
  return slot;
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
  return SlotBytes(i);
}

}  // namespace quilex::sorvane
