// Test utility: writes recorded data files (*.qzd) block by block, good and bad.
#pragma once

#include <sorvane/qzd_format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quilex::sorvane::qzdtest {

struct FileHeader {
  std::string magic = "QUIL";
  int32_t version = 105;
  int32_t ticksPerSecond = 40000;
  std::vector<std::string> spikeNames = {"sig001", "sig002"};
  std::vector<std::string> eventNames = {"Event001", "Event002"};
  int32_t slowChannels = 0;
  int32_t pointsPerWave = 32;
  int8_t channelGrouping = 2;
  int8_t dataChannelGrouping = 3;
  // When set, these counts are written instead of the name lists' sizes.
  int32_t spikeChannelsField = -9999;
  int32_t eventChannelsField = -9999;
};

class QzdWriter {
 public:
  explicit QzdWriter(const FileHeader& header = FileHeader());

  void Spike(int64_t stamp, int16_t channel, int16_t unit, int16_t waveforms = 1, int16_t words = 32);
  void Event(int64_t stamp, int16_t channel);
  void Strobe(int64_t stamp, int16_t value);
  void Continuous(int64_t stamp, int16_t channel, int16_t samples);
  // Any block header with the given number of data bytes behind it.
  void Block(const qzd::BlockHeader& header, size_t dataBytes);

  std::string& Bytes() { return m_bytes; }
  bool Save(const std::string& path) const;

 private:
  void Put(const qzd::BlockHeader& h, size_t dataBytes);
  std::string m_bytes;
};

// A file name in the test's temporary folder.
std::string TempPath(const std::string& name);

}  // namespace quilex::sorvane::qzdtest
