// Writes records into the data mapping "Quilex.MMF" the way clients rely on:
// a record is counted only after it is complete, and the count never goes
// negative.  It can also break those rules on purpose, to test the clients.
#pragma once

#include <quilclient/ServerLayout.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quilex::devserver {

inline constexpr int kFirstSlotOffset = 64;

// Bytes of a data mapping for this ring.
inline size_t DataMappingSize(int recordSize, int capacity) {
  return size_t(kFirstSlotOffset) + size_t(recordSize) * size_t(capacity);
}

class RingWriter {
 public:
  // `view` is the writable data mapping of DataMappingSize bytes.
  RingWriter(uint8_t* view, size_t size, int recordSize, int capacity, int version);

  // Writes `count` records of recordSize bytes each, counting each one after
  // it is complete.
  void Append(const uint8_t* records, int count);

  int32_t written() const { return m_written; }
  server::DataMappingHeader& header() { return *reinterpret_cast<server::DataMappingHeader*>(m_view); }

  // ---- injections of bad server behaviour ----
  // The next record is counted when only its first 16 bytes are written; the
  // rest follows with the next Append (or FinishTorn).
  void TearNextRecord() { m_tearNext = true; }
  void FinishTorn();
  // The count starts again from `value` (a server restart).
  void ResetCount(int32_t value = 0);
  // The count word shows a negative value until the next Append.
  void ShowNegativeCount(int32_t value = -1);
  // Header words the clients take at connection.
  void SetHeaderWord(size_t offset, int32_t value);

 private:
  void Publish(int32_t value);

  uint8_t* m_view;
  int m_recordSize;
  int m_capacity;
  int32_t m_written = 0;
  bool m_tearNext = false;
  std::vector<uint8_t> m_tornTail;
  int64_t m_tornSlot = -1;
};

}  // namespace quilex::devserver
