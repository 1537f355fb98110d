/*
 * Fills the ring that clients read from shared memory. The constructor writes the header, then
 * Append copies each record into its slot and publishes the new count. The injection methods bend
 * that sequence, and the next Append restores it.
 */
#include <devserver/RingWriter.h>

#include <cstring>

namespace quilex::devserver {

using server::DataMappingHeader;

RingWriter::RingWriter(uint8_t* view, size_t size, int recordSize, int capacity, int version)
    : m_view(view), m_recordSize(recordSize), m_capacity(capacity) {
  DataMappingHeader h{};
  h.version = version;
  h.recordSize = recordSize;
  h.capacity = capacity;
  h.firstSlotOffset = kFirstSlotOffset;
  h.size = int32_t(size);
  std::memcpy(m_view, &h, sizeof h);
}

// The release order makes the record's bytes visible to a reader that loads the count with acquire
// order.
void RingWriter::Publish(int32_t value) {
  __atomic_store_n(reinterpret_cast<int32_t*>(m_view + offsetof(DataMappingHeader, recordsWritten)), value,
                   __ATOMIC_RELEASE);
}

void RingWriter::FinishTorn() {
  if (m_tornSlot < 0) return;
  std::memcpy(m_view + kFirstSlotOffset + size_t(m_tornSlot) * size_t(m_recordSize) + server::kRecordHeadSize,
              m_tornTail.data(), m_tornTail.size());
  m_tornSlot = -1;
}

void RingWriter::Append(const uint8_t* records, int count) {
  FinishTorn();
  for (int i = 0; i < count; ++i) {
    // The slot follows from the count alone: with capacity 4, count 5 writes slot 1. After a reset
    // to 0, writing resumes at slot 0.
    const int64_t slot = int64_t(m_written) % m_capacity;
    uint8_t* dst = m_view + kFirstSlotOffset + size_t(slot) * size_t(m_recordSize);
    const uint8_t* src = records + size_t(i) * size_t(m_recordSize);
    if (m_tearNext && m_recordSize > server::kRecordHeadSize) {
      m_tearNext = false;
      std::memcpy(dst, src, server::kRecordHeadSize);
      // The filler replaces the slot's older contents, so the unfinished part cannot pass for a
      // complete record.
      std::memset(dst + server::kRecordHeadSize, 0xA5, size_t(m_recordSize - server::kRecordHeadSize));
      m_tornTail.assign(src + server::kRecordHeadSize, src + m_recordSize);
      m_tornSlot = slot;
    } else {
      std::memcpy(dst, src, size_t(m_recordSize));
    }
    // The count stays positive: it starts again from 0 rather than overflow.
    m_written = m_written == INT32_MAX ? 0 : m_written + 1;
    Publish(m_written);
  }
  // Even an empty Append must end a negative count on show.
  if (count == 0) Publish(m_written);
}

void RingWriter::ResetCount(int32_t value) {
  m_written = value < 0 ? 0 : value;
  Publish(m_written);
}

void RingWriter::ShowNegativeCount(int32_t value) { Publish(value < 0 ? value : -1); }

void RingWriter::SetHeaderWord(size_t offset, int32_t value) {
  if (offset + 4 <= sizeof(DataMappingHeader)) std::memcpy(m_view + offset, &value, 4);
}

}  // namespace quilex::devserver
