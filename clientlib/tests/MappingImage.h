// Byte images of the server's two mappings, for tests that play the server.
#pragma once

#include <quilclient/QuilClient.h>
#include <quilclient/ServerLayout.h>

#include <cstring>
#include <vector>

namespace image {

using quilex::server::DataMappingHeader;

struct DataRing {
  std::vector<uint8_t> bytes;
  DataMappingHeader& header() { return *reinterpret_cast<DataMappingHeader*>(bytes.data()); }

  DataRing(int recordSize, int capacity, int version = 120, int firstSlotOffset = 64) {
    bytes.assign(size_t(firstSlotOffset) + size_t(recordSize) * capacity, 0);
    header().version = version;
    header().recordSize = recordSize;
    header().capacity = capacity;
    header().firstSlotOffset = firstSlotOffset;
    header().size = int32_t(bytes.size());
  }
  uint8_t* slot(int64_t k) {
    return bytes.data() + header().firstSlotOffset + (k % header().capacity) * header().recordSize;
  }
  // Record k gets type 1, channel k % 100, unit k % 5, stamp k * 10 and its
  // bytes 16.. filled with (k + i) & 0xFF; then it is counted.
  void Append(int count = 1) {
    for (int i = 0; i < count; ++i) {
      const int64_t k = header().recordsWritten;
      uint8_t* s = slot(k);
      for (int b = 16; b < header().recordSize; ++b) s[b] = uint8_t(k + b);
      s[0] = 1;
      s[3] = uint8_t(k >> 24);
      const uint32_t stamp = uint32_t(k * 10);
      const int16_t ch = int16_t(k % 100), unit = int16_t(k % 5);
      std::memcpy(s + 4, &stamp, 4);
      std::memcpy(s + 8, &ch, 2);
      std::memcpy(s + 10, &unit, 2);
      header().recordsWritten = int32_t(k + 1);
    }
  }
};

inline uint32_t StampOf(const TimeStampStructure& t) { return t.TimeStamp; }

}  // namespace image
