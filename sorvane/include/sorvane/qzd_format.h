// Layout of the recorded data file (*.qzd) as the replay reads it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace quilex::sorvane::qzd {

constexpr int kHeaderSize = 7504;
constexpr int kSpikeChannelHeaderSize = 1020;
constexpr int kEventChannelHeaderSize = 296;
constexpr int kSlowChannelHeaderSize = 296;
constexpr int kBlockHeaderSize = 16;

constexpr int kOffMagic = 0;
constexpr int kOffVersion = 4;
constexpr int kOffTicksPerSecond = 136;
constexpr int kOffSpikeChannels = 140;
constexpr int kOffEventChannels = 144;
constexpr int kOffSlowChannels = 148;
constexpr int kOffPointsPerWave = 152;
constexpr int kOffChannelGrouping = 200;
constexpr int kOffDataChannelGrouping = 201;

// Limits beyond which a header is refused.
constexpr int32_t kMaxChannels = 4096;
constexpr int32_t kMaxTicksPerSecond = 100000000;

#pragma pack(push, 1)
struct BlockHeader {
  int16_t type;         // 1..3 spike, 4 event, others carry data only
  uint16_t upperStamp;  // stamp bits 32 and up
  uint32_t stamp;       // stamp bits 0..31
  int16_t channel;      // 257 = strobed event word
  int16_t unit;
  int16_t waveforms;
  int16_t wordsPerWaveform;

  int64_t Stamp() const { return static_cast<int64_t>(upperStamp) * 4294967296LL + stamp; }
};
#pragma pack(pop)
static_assert(sizeof(BlockHeader) == 16);

inline int32_t ReadInt32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The zero-terminated name at the start of a channel header, at most size bytes.
inline std::string ReadName(const uint8_t* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace quilex::sorvane::qzd
