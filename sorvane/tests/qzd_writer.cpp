/*
 * Builds a data file in memory as one byte string and writes it to disk on request. The
 * constructor lays down the file header and the channel headers, then each block call appends a
 * header and its data through Put, so blocks stand in the file in call order. Counts, stamps and
 * sizes are not checked against each other, which lets tests describe damaged files or edit the
 * bytes before Save.
 */
#include "qzd_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace quilex::sorvane::qzdtest {

namespace {
// Overwrites four bytes in the machine's own byte order; the string must already reach at + 4.
void PutInt32(std::string& s, size_t at, int32_t v) { std::memcpy(&s[at], &v, 4); }
}  // namespace

QzdWriter::QzdWriter(const FileHeader& h) {
  m_bytes.assign(qzd::kHeaderSize, '\0');
  std::memcpy(&m_bytes[0], h.magic.data(), std::min<size_t>(4, h.magic.size()));
  PutInt32(m_bytes, qzd::kOffVersion, h.version);
  PutInt32(m_bytes, qzd::kOffTicksPerSecond, h.ticksPerSecond);
  // A field of -9999 means unset. Another value is written as it is, while the name lists still
  // decide how many channel headers follow: -1 with two names gives -1 and two headers.
  int32_t spikes = h.spikeChannelsField != -9999 ? h.spikeChannelsField : static_cast<int32_t>(h.spikeNames.size());
  int32_t events = h.eventChannelsField != -9999 ? h.eventChannelsField : static_cast<int32_t>(h.eventNames.size());
  PutInt32(m_bytes, qzd::kOffSpikeChannels, spikes);
  PutInt32(m_bytes, qzd::kOffEventChannels, events);
  PutInt32(m_bytes, qzd::kOffSlowChannels, h.slowChannels);
  PutInt32(m_bytes, qzd::kOffPointsPerWave, h.pointsPerWave);
  m_bytes[qzd::kOffChannelGrouping] = static_cast<char>(h.channelGrouping);
  m_bytes[qzd::kOffDataChannelGrouping] = static_cast<char>(h.dataChannelGrouping);
  for (const std::string& name : h.spikeNames) {
    std::string block(qzd::kSpikeChannelHeaderSize, '\0');
    std::memcpy(&block[0], name.data(), std::min<size_t>(name.size(), block.size()));
    m_bytes += block;
  }
  for (const std::string& name : h.eventNames) {
    std::string block(qzd::kEventChannelHeaderSize, '\0');
    std::memcpy(&block[0], name.data(), std::min<size_t>(name.size(), block.size()));
    m_bytes += block;
  }
  for (int k = 0; k < h.slowChannels; ++k) m_bytes += std::string(qzd::kSlowChannelHeaderSize, 's');
}

void QzdWriter::Put(const qzd::BlockHeader& h, size_t dataBytes) {
  m_bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
  // Waveform data with a recognisable pattern, so that skipping errors show.
  for (size_t k = 0; k < dataBytes; ++k) m_bytes += static_cast<char>(0xA5 ^ (k & 0xFF));
}

void QzdWriter::Block(const qzd::BlockHeader& h, size_t dataBytes) { Put(h, dataBytes); }

void QzdWriter::Spike(int64_t stamp, int16_t channel, int16_t unit, int16_t waveforms, int16_t words) {
  // The stamp is split into its upper 16 and lower 32 bits: 2^32 + 5 gives 1 and 5.
  qzd::BlockHeader h{1,    static_cast<uint16_t>(stamp >> 32), static_cast<uint32_t>(stamp), channel, unit, waveforms,
                     words};
  // 2 waveforms of 40 words need 160 bytes. A negative count would become a huge size here, so
  // broken counts go through Block.
  Put(h, static_cast<size_t>(waveforms) * words * 2);
}

void QzdWriter::Event(int64_t stamp, int16_t channel) {
  qzd::BlockHeader h{4, static_cast<uint16_t>(stamp >> 32), static_cast<uint32_t>(stamp), channel, 0, 0, 0};
  Put(h, 0);
}

void QzdWriter::Strobe(int64_t stamp, int16_t value) {
  qzd::BlockHeader h{4, static_cast<uint16_t>(stamp >> 32), static_cast<uint32_t>(stamp), 257, value, 0, 0};
  Put(h, 0);
}

void QzdWriter::Continuous(int64_t stamp, int16_t channel, int16_t samples) {
  qzd::BlockHeader h{5, static_cast<uint16_t>(stamp >> 32), static_cast<uint32_t>(stamp), channel, 0, 1, samples};
  Put(h, static_cast<size_t>(samples) * 2);
}

bool QzdWriter::Save(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may be written only then.
  return std::fclose(f) == 0 && ok;
}

std::string TempPath(const std::string& name) {
  static std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path() / ("sorvane-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir + "/" + name;
}

}  // namespace quilex::sorvane::qzdtest
