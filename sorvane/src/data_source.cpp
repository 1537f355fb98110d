/*
 * Feeds the source ring with time-stamped spike and event records, either replayed from a recorded
 * file or polled from a live server through a table of client calls. Open or OpenFile prepares the
 * source and publishes its clock rate and channel counts to the engine; the worker then repeats
 * Step, which runs ReplayStep or LivePoll by source kind. The first delivery fixes the run's start
 * time and first time stamp, and later replay records are held back until the scaled elapsed time
 * reaches their stamps. The replay reader and file descriptor are guarded by m_csReplay, the name
 * lists by m_csNames. Stop puts the time base back, so it belongs between two connections.
 */
#include <sorvane/data_source.h>

#include <sorvane/clock.h>
#include <sorvane/logger.h>
#include <sorvane/sorvane_engine.h>
#include <platform/namedfile.h>
#include <platform/cnumber.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilex::sorvane {

namespace {

LiveClientCalls g_liveCalls;
std::mutex g_csLiveCalls;

std::string Format(const char* format, const std::string& s) {
  char buf[1200];
  quilex::CSnprintf(buf, sizeof buf, format, s.c_str());
  return buf;
}

// Names of files from other machines may be in a single-byte code page:
// bytes that are not UTF-8 are taken as Latin-1.
std::string NameToUtf8(const std::string& in) {
  // A pure ASCII name passes unchanged. Otherwise each high byte becomes two: 0xE9 turns into 0xC3
  // 0xA9.
  bool ascii = std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return in;
  std::string out;
  for (unsigned char c : in) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool ReadAt(int fd, uint64_t offset, void* buffer, size_t size) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped; end of
    // file and errors both end it with false. The descriptor's own offset is not moved.
    ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// The lower bound also covers a server that reports no capacity: 0 gives -1, which is raised to
// kLiveRecordsPerCall.
int LiveRecordsPerCall(int capacity) { return std::clamp(capacity - 1, kLiveRecordsPerCall, kMaxLiveRecordsPerCall); }

void SetLiveClientCalls(const LiveClientCalls& calls) {
  std::lock_guard<std::mutex> lock(g_csLiveCalls);
  g_liveCalls = calls;
}

const LiveClientCalls& GetLiveClientCalls() {
  std::lock_guard<std::mutex> lock(g_csLiveCalls);
  return g_liveCalls;
}

// ---------------------------------------------------------------------------
// Block reader: one buffer of 1 to 16 MB over the file.

class DataSource::BlockReader {
 public:
  BlockReader(int fd, uint64_t fileLength, uint64_t dataStart, size_t bufferSize)
      : m_fd(fd),
        m_ullFileLength(fileLength),
        m_buffer(new uint8_t[bufferSize]),
        m_bufferSize(bufferSize),
        m_ullPosition(dataStart) {}

  // The next n bytes, or none when the file ends before them.
  const uint8_t* TakeBytes(size_t n) {
    // A refused request leaves the position where it was. The test also keeps the subtraction
    // below from wrapping and makes sure that the refill covers all n bytes.
    if (n > m_bufferSize || m_ullPosition + n > m_ullFileLength) return nullptr;
    // The refill starts at the wanted position, not at the old buffer's end, so an item that
    // straddles the end comes out in one piece: with 1000 bytes buffered from 0, asking for 16 at
    // 990 reads again from 990.
    if (m_ullPosition < m_ullBufferStart || m_ullPosition + n > m_ullBufferEnd) {
      uint64_t want = std::min<uint64_t>(m_bufferSize, m_ullFileLength - m_ullPosition);
      if (!ReadAt(m_fd, m_ullPosition, m_buffer.get(), static_cast<size_t>(want))) return nullptr;
      m_ullBufferStart = m_ullPosition;
      m_ullBufferEnd = m_ullPosition + want;
    }
    // The pointer leads into the buffer and holds good until a later call refills it, so callers
    // copy what they want to keep.
    const uint8_t* p = m_buffer.get() + (m_ullPosition - m_ullBufferStart);
    m_ullPosition += n;
    return p;
  }

  // Moves the position without reading; a skip beyond the buffer costs a refill at the next
  // TakeBytes, and one beyond the file makes that call return none.
  void Skip(uint64_t n) { m_ullPosition += n; }

  void Rewind(uint64_t position) {
    m_ullPosition = position;
    m_ullBufferStart = m_ullBufferEnd = 0;
  }

  uint64_t Position() const { return m_ullPosition; }
  size_t BufferSize() const { return m_bufferSize; }

 private:
  // Borrowed, not owned: CloseReplay drops the reader first and then closes the descriptor.
  int m_fd;
  uint64_t m_ullFileLength;
  std::unique_ptr<uint8_t[]> m_buffer;  // filled from the file before it is read
  size_t m_bufferSize;
  uint64_t m_ullPosition;
  // The file range held in the buffer, end exclusive; equal values mean that it is empty, which
  // forces a read at the next request.
  uint64_t m_ullBufferStart = 0;
  uint64_t m_ullBufferEnd = 0;
};

// ---------------------------------------------------------------------------

DataSource::DataSource(SorvaneEngine* engine) : m_pEngine(engine) {}

DataSource::~DataSource() {
  // The base class's Stop is named outright, so the worker is waited for without the engine's time
  // base being reset as DataSource::Stop would do. The reader and the live buffer may go only
  // after that wait, since a running step uses them.
  QuilMonThread::Stop(true);
  CloseReplay();
  if (m_pLiveBuffer || m_bClientOpen) {
    m_pLiveBuffer.reset();
    const LiveClientCalls& calls = GetLiveClientCalls();
    if (m_bClientOpen && calls.CloseClient) calls.CloseClient();
  }
}

bool DataSource::Open(int kind) {
  m_iSourceKind.store(kind);
  // The once-per-connection flags are cleared before opening, so that the end of the data and a
  // bad block can be reported again for the new source.
  m_bFirstBatchDelivered.store(false);
  m_bEndReported.store(false);
  m_bBadDataReported.store(false);
  bool opened = false;
  if (kind == 1) {
    std::string path;
    // Without a chooser, or when the user cancels, the open simply fails with no message.
    if (m_pEngine->m_fnChooseReplayFile && m_pEngine->m_fnChooseReplayFile(path)) opened = OpenReplay(path);
  } else if (kind == 2) {
    opened = OpenLive();
  }
  m_bOpened.store(opened);
  if (opened) m_pEngine->PostViewUpdate(7);
  return opened;
}

// Same as Open with kind 1, but with the path given instead of asked for.
bool DataSource::OpenFile(const std::string& path) {
  m_iSourceKind.store(1);
  m_bFirstBatchDelivered.store(false);
  m_bEndReported.store(false);
  m_bBadDataReported.store(false);
  bool opened = OpenReplay(path);
  m_bOpened.store(opened);
  if (opened) m_pEngine->PostViewUpdate(7);
  return opened;
}

bool DataSource::OpenReplay(const std::string& path) {
  // Must come before m_csReplay is taken below: CloseReplay locks the same mutex, which is not
  // recursive.
  CloseReplay();
  {
    std::lock_guard<std::mutex> lock(m_csNames);
    m_channelNames.clear();
    m_eventNames.clear();
  }
  std::lock_guard<std::mutex> lock(m_csReplay);
  m_strFileName = path;
  // Read piece by piece: a regular file of any size, never a FIFO or device.
  int fd = quilex::OpenNamedFile(path.c_str(), O_RDONLY, quilex::kAnyFileSize);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    m_pEngine->ShowMessage("Cannot open data file!");
    return false;
  }
  LOG_SOURCE();
  g_logger.Log("Opened File : %s", path.c_str());
  uint64_t length = static_cast<uint64_t>(st.st_size);
  // Until m_hFile takes the descriptor over, a refusal has to close it here. The checks run before
  // the engine's time base and channel counts are stored, so a refused file leaves those as they
  // were.
  auto refuse = [&](const std::string& text) {
    ::close(fd);
    m_pEngine->ShowMessage(text);
    return false;
  };
  const std::string notValid = Format("%s is not a valid Quilex Data File", path);
  std::vector<uint8_t> header(qzd::kHeaderSize);
  if (length < static_cast<uint64_t>(qzd::kHeaderSize) || !ReadAt(fd, 0, header.data(), header.size()))
    return refuse(notValid + " (the file is shorter than its header)");
  if (std::memcmp(header.data(), "QUIL", 4) != 0) return refuse(notValid);
  int32_t version = qzd::ReadInt32(&header[qzd::kOffVersion]);
  if (version <= 100) return refuse("File version is too old");
  int32_t ticks = qzd::ReadInt32(&header[qzd::kOffTicksPerSecond]);
  int32_t spikeChannels = qzd::ReadInt32(&header[qzd::kOffSpikeChannels]);
  int32_t eventChannels = qzd::ReadInt32(&header[qzd::kOffEventChannels]);
  int32_t slowChannels = qzd::ReadInt32(&header[qzd::kOffSlowChannels]);
  int32_t points = qzd::ReadInt32(&header[qzd::kOffPointsPerWave]);
  // The rate has to be positive because ReplayStep divides by it.
  if (ticks <= 0 || ticks > qzd::kMaxTicksPerSecond)
    return refuse(notValid + " (its clock rate is " + std::to_string(ticks) + " ticks per second)");
  auto inRange = [](int32_t n) { return n >= 0 && n <= qzd::kMaxChannels; };
  if (!inRange(spikeChannels) || !inRange(eventChannels) || !inRange(slowChannels))
    return refuse(notValid + " (its channel counts are out of range)");
  // The data follow the file header and three groups of channel headers. The counts are
  // range-checked first and widened to 64 bits, so the sum can be compared with the file length
  // before a channel header is read.
  uint64_t dataStart = qzd::kHeaderSize + static_cast<uint64_t>(spikeChannels) * qzd::kSpikeChannelHeaderSize +
                       static_cast<uint64_t>(eventChannels) * qzd::kEventChannelHeaderSize +
                       static_cast<uint64_t>(slowChannels) * qzd::kSlowChannelHeaderSize;
  if (dataStart > length) return refuse(notValid + " (the file ends inside its channel headers)");
  int grouping = 1, dataGrouping = 1;
  // Files below version 103 keep the grouping of 1 set above.
  if (version >= 103) {
    grouping = static_cast<int8_t>(header[qzd::kOffChannelGrouping]);
    dataGrouping = static_cast<int8_t>(header[qzd::kOffDataChannelGrouping]);
  }
  // Names are gathered in local lists and moved in at the end, so a failed read does not leave
  // half a list behind.
  std::vector<std::string> channelNames, eventNames;
  {
    std::vector<uint8_t> block(qzd::kSpikeChannelHeaderSize);
    uint64_t at = qzd::kHeaderSize;
    for (int k = 0; k < spikeChannels; ++k, at += qzd::kSpikeChannelHeaderSize) {
      if (!ReadAt(fd, at, block.data(), qzd::kSpikeChannelHeaderSize)) return refuse("Cannot open data file!");
      channelNames.push_back(NameToUtf8(qzd::ReadName(block.data(), qzd::kSpikeChannelHeaderSize)));
    }
    for (int k = 0; k < eventChannels; ++k, at += qzd::kEventChannelHeaderSize) {
      if (!ReadAt(fd, at, block.data(), qzd::kEventChannelHeaderSize)) return refuse("Cannot open data file!");
      eventNames.push_back(NameToUtf8(qzd::ReadName(block.data(), qzd::kEventChannelHeaderSize)));
    }
  }
  m_ullFileLength.store(length);
  m_pEngine->m_dTicksPerSecond.store(static_cast<double>(ticks));
  m_pEngine->m_iSpikeChannels.store(spikeChannels);
  m_pEngine->m_iPointsPerWave.store(points);
  m_pEngine->m_iChannelGrouping.store(grouping);
  m_iDataChannelGrouping = dataGrouping;
  {
    std::lock_guard<std::mutex> names(m_csNames);
    m_channelNames = std::move(channelNames);
    m_eventNames = std::move(eventNames);
  }
  m_ullDataStart = dataStart;
  m_ullFilePosition.store(dataStart);
  uint64_t maxBuffer = static_cast<uint64_t>(std::clamp(m_pEngine->m_iReadBufferMB, 1, 1024)) << 20;
  // With the default limit of 16 MB, a 300 KB file gets 1 MB, a 5 MB file 5 MB and a 2 GB file 16
  // MB. The limit is at least 1 MB, which keeps the clamp's bounds in order.
  size_t bufferSize = static_cast<size_t>(std::clamp<uint64_t>(length, 1u << 20, maxBuffer));
  m_hFile = fd;
  m_pReader = std::make_unique<BlockReader>(fd, length, dataStart, bufferSize);
  m_bPending = false;
  m_llStampOffset = 0;
  m_llLastStamp = 0;
  m_bDeliveredAny = false;
  m_bDataEnded = false;
  m_dLastWallClock = 0.0;
  return true;
}

size_t DataSource::ReadBufferSize() const {
  std::lock_guard<std::mutex> lock(m_csReplay);
  return m_pReader ? m_pReader->BufferSize() : 0;
}

void DataSource::CloseReplay() {
  std::lock_guard<std::mutex> lock(m_csReplay);
  // The reader goes before its descriptor is closed, and a missing reader is what tells ReplayStep
  // that no file is open.
  m_pReader.reset();
  if (m_hFile >= 0) {
    ::close(m_hFile);
    m_hFile = -1;
  }
  m_bPending = false;
  m_ullFileLength.store(0);
  m_ullFilePosition.store(0);
  m_ullDataStart = 0;
}

bool DataSource::OpenLive() {
  {
    std::lock_guard<std::mutex> lock(m_csNames);
    m_channelNames.clear();
    m_eventNames.clear();
  }
  // A copy of the table, so replacing the calls meanwhile cannot mix two sets within this opening.
  const LiveClientCalls calls = GetLiveClientCalls();
  if (!calls.Complete()) return false;
  calls.InitClientEx3(0, 0, nullptr);
  // Set right after the client is initialised, so that the destructor closes it even when a later
  // step of the opening fails.
  m_bClientOpen = true;
  const int records = LiveRecordsPerCall(calls.GetRingCapacity ? calls.GetRingCapacity() : 0);
  if (!m_pLiveBuffer || m_iLiveRecords != records) {
    // The old buffer is released before the new one is allocated, so the two are not held
    // together. The nothrow form turns a shortage of memory into a failed open instead of an
    // exception.
    m_pLiveBuffer.reset();
    m_iLiveRecords = 0;
    m_pLiveBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(records) * kWaveFormStructureSize]);
    if (m_pLiveBuffer) m_iLiveRecords = records;
  }
  if (!m_pLiveBuffer) return false;
  int a = 0, b = 0, c = 0, d = 0;
  calls.GetGlobalPars(&a, &b, &c, &d);
  int tick = calls.GetTimeStampTick();
  // The tick is a length in microseconds: 1000000 / 25 is 40000 ticks per second. Other lengths
  // than these three refuse the connection.
  double ticksPerSecond = tick == 25 ? 40000.0 : tick == 40 ? 25000.0 : tick == 50 ? 20000.0 : 0.0;
  if (ticksPerSecond == 0.0) return false;
  m_pEngine->m_dTicksPerSecond.store(ticksPerSecond);
  m_pEngine->m_iSpikeChannels.store(a);
  m_pEngine->m_iPointsPerWave.store(b);
  m_pEngine->m_iChannelGrouping.store(1);
  m_iDataChannelGrouping = 1;
  std::vector<std::string> channelNames, eventNames;
  int channels = std::clamp(a, 0, static_cast<int>(qzd::kMaxChannels));
  // The client numbers channels from 1 while the list starts at 0, so channel 1 is
  // GetChannelName(0). Events follow the same rule.
  for (int k = 1; k <= channels; ++k) {
    char name[33] = {};
    calls.GetName(k, name);
    // Forces an end after at most 31 characters, whatever the call wrote there.
    name[31] = 0;
    channelNames.push_back(NameToUtf8(name));
  }
  for (int k = 1; k <= kEventNameCount; ++k) {
    char name[33] = {};
    calls.GetEventName(k, name);
    name[31] = 0;
    eventNames.push_back(NameToUtf8(name));
  }
  std::lock_guard<std::mutex> lock(m_csNames);
  m_channelNames = std::move(channelNames);
  m_eventNames = std::move(eventNames);
  return true;
}

void DataSource::Stop(bool wait) {
  QuilMonThread::Stop(wait);
  // The replay file and reader go only once the worker has ended; a stop
  // without waiting leaves them to the worker's own end.
  if (!IsRunning()) CloseReplay();
  // A run start of -1 marks that nothing has been delivered yet; ReplayStep and LivePoll both test
  // for a negative value.
  m_pEngine->m_dRunStartTime.store(-1.0);
  m_pEngine->m_llFirstTimeStamp.store(0);
  m_pEngine->m_dElapsedRunTime.store(0.0);
  m_bOpened.store(false);
  m_bFirstBatchDelivered.store(false);
}

// Finishes what a stop without waiting left open. If m_bRun is set again by then, the file stays
// open for the new run.
void DataSource::OnThreadEnd() {
  if (!m_bRun.load()) CloseReplay();
}

// An index outside the list gives a made-up name such as "Event 5", whereas GetChannelName gives
// an empty string.
std::string DataSource::GetEventName(int index) const {
  std::lock_guard<std::mutex> lock(m_csNames);
  if (index >= 0 && index < static_cast<int>(m_eventNames.size())) return m_eventNames[index];
  return "Event " + std::to_string(index);
}

std::string DataSource::GetChannelName(int index) const {
  std::lock_guard<std::mutex> lock(m_csNames);
  if (index >= 0 && index < static_cast<int>(m_channelNames.size())) return m_channelNames[index];
  return std::string();
}

double DataSource::GetProgress() const {
  uint64_t length = m_ullFileLength.load();
  // The length is 0 after CloseReplay, which would otherwise mean a division by zero.
  return length == 0 ? 0.0 : static_cast<double>(m_ullFilePosition.load()) / static_cast<double>(length);
}

// Zero, negative and non-finite rates are stored as 0, at which elapsed time stands still and the
// replay waits.
void DataSource::SetPlaybackRate(double rate) { m_dPlaybackRate.store(std::isfinite(rate) && rate > 0 ? rate : 0.0); }

bool DataSource::Step() {
  bool delivered = false;
  switch (m_iSourceKind.load()) {
    case 1: delivered = ReplayStep(); break;
    case 2: delivered = LivePoll(); break;
    default: SorvaneSleep(100); break;
  }
  if (delivered) {
    if (!m_bFirstBatchDelivered.load()) {
      RingBuffer<SourceRecord>* ring = m_pEngine->m_pSourceRing;
      if (ring) {
        std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
        // The newest record of the first batch gives the stamp from which the run is counted; the
        // consumer lock keeps the ring still while it is looked up.
        if (!ring->IsEmpty()) m_pEngine->m_llFirstTimeStamp.store(ring->Slot(ring->NewestIndex())->Stamp());
      }
      m_pEngine->m_dRunStartTime.store(WallClockSeconds());
      m_pEngine->m_dElapsedRunTime.store(0.0);
      // Set last, so a thread that sees the flag also finds the run start and first time stamp in
      // place.
      m_bFirstBatchDelivered.store(true);
    }
    m_pEngine->PostViewUpdate(1);
  }
  SorvaneSleep(100);
  return m_bFirstBatchDelivered.load() || delivered;
}

namespace {

SourceRecord MakeRecord(const qzd::BlockHeader& block, int64_t stamp) {
  SourceRecord r;
  r.channel = block.channel;
  r.type = static_cast<int8_t>(block.type & 0xFF);
  // The stamp is kept as 40 bits: 0x100000005 is stored as high 1 and low 5.
  r.stampHigh = static_cast<uint8_t>((static_cast<uint64_t>(stamp) >> 32) & 0xFF);
  r.stampLow = static_cast<uint32_t>(stamp);
  r.unit = block.unit;
  return r;
}

}  // namespace

void DataSource::Deliver(const qzd::BlockHeader& block, int64_t stamp) {
  if (RingBuffer<SourceRecord>* ring = m_pEngine->m_pSourceRing) {
    SourceRecord r = MakeRecord(block, stamp);
    ring->WriteRecords(&r, 1);
  }
  m_llLastStamp = stamp;
  m_bDeliveredAny = true;
}

void DataSource::ReportBadData(uint64_t position) {
  // The exchange lets one message through per opening, however often bad data are met.
  if (m_bBadDataReported.exchange(true)) return;
  char text[96];
  quilex::CSnprintf(text, sizeof text, "Invalid data at file position %.0f", static_cast<double>(position));
  m_pEngine->ShowMessage(text);
}

void DataSource::RewindForLoop() {
  m_ullFilePosition.store(m_ullDataStart);
  m_pReader->Rewind(m_ullDataStart);
  // Assigned, not added, because the last stamp already contains the earlier offset. With a last
  // stamp of 80000, a block at 500 comes out as 80500 in the second pass, and stamps keep rising
  // from pass to pass.
  m_llStampOffset = m_llLastStamp;
  m_bPending = false;
  m_bDataEnded = false;
}

bool DataSource::ReplayStep() {
  std::unique_lock<std::mutex> lock(m_csReplay);
  if (!m_pReader) return false;
  const uint64_t length = m_ullFileLength.load();
  bool delivered = false;
  // Due records gather in a run of up to kRunLength and go into the ring with
  // one write (the builder takes them between runs); the clock is read only
  // when a block is not yet due by the last reading.
  constexpr uint32_t kRunLength = 1024;
  RingBuffer<SourceRecord>* ring = m_pEngine->m_pSourceRing;
  SourceRecord run[kRunLength];
  uint32_t gathered = 0;
  auto writeRun = [&] {
    if (ring && gathered > 0) ring->WriteRecords(run, gathered);
    gathered = 0;
  };
  bool clockRead = false;
  int64_t dueTicks = 0;
  // The file position is kept here and published whenever the step ends.
  uint64_t position = m_ullFilePosition.load();
  for (;;) {
    // A block that was not yet due stays in m_pending between steps. Its header has been consumed,
    // and both the reader and the published position stand just behind it.
    if (!m_bPending) {
      if (m_bDataEnded || position >= length) break;
      const uint8_t* p = m_pReader->TakeBytes(qzd::kBlockHeaderSize);
      if (!p) {  // a header cut by the end of the file
        m_bDataEnded = true;
        break;
      }
      std::memcpy(&m_pending, p, sizeof m_pending);
      position += qzd::kBlockHeaderSize;
      const qzd::BlockHeader& b = m_pending;
      bool spike = b.type >= 1 && b.type <= 3;
      // Negative sizes must be caught before the multiplication below, where the cast to unsigned
      // would turn them into huge lengths.
      if (b.waveforms < 0 || b.wordsPerWaveform < 0 || b.channel < 0 || (spike && b.unit < 0)) {
        ReportBadData(position);
        m_bDataEnded = true;  // the replay ends at its last good block
        break;
      }
      uint64_t dataBytes = static_cast<uint64_t>(b.waveforms) * static_cast<uint64_t>(b.wordsPerWaveform) * 2;
      if (position + dataBytes > length) {  // waveform data cut by the end of the file
        m_bDataEnded = true;
        break;
      }
      m_bPending = true;
    }
    const qzd::BlockHeader& b = m_pending;
    uint64_t dataBytes = static_cast<uint64_t>(b.waveforms) * static_cast<uint64_t>(b.wordsPerWaveform) * 2;
    if (b.type >= 1 && b.type <= 4) {
      int64_t stamp = b.Stamp() + m_llStampOffset;
      // The first record goes out alone without regard to its stamp, and the step returns at once
      // so that Step can set the run's start before other records are timed against it.
      if (m_pEngine->m_dRunStartTime.load() < 0 && !m_bDeliveredAny) {
        Deliver(b, stamp);
        m_pReader->Skip(dataBytes);
        m_ullFilePosition.store(position + dataBytes);
        m_bPending = false;
        m_dLastWallClock = WallClockSeconds();
        return true;
      }
      if (!clockRead || stamp > dueTicks) {
        double now = WallClockSeconds();
        double rate = m_dPlaybackRate.load();
        if (!(rate >= 0)) rate = 0;
        // Elapsed time grows piece by piece, so a new playback rate affects just the time since
        // the last reading and does not shift what has already been played.
        double elapsed = m_pEngine->m_dElapsedRunTime.load() + (now - m_dLastWallClock) * rate;
        m_pEngine->m_dElapsedRunTime.store(elapsed);
        m_dLastWallClock = now;
        dueTicks = m_pEngine->SecondsToTicks(elapsed);
        clockRead = true;
        if (stamp > dueTicks) {
          // The run is a local array, so gathered records have to reach the ring before the step
          // is left.
          writeRun();
          m_ullFilePosition.store(position);
          if (delivered) return true;
          // At 40000 ticks per second with 2.0 s elapsed, a stamp of 100000 is 0.5 s away; at rate
          // 2 that makes a sleep of 250 ms. The limit of one second lets a stop or a changed rate
          // be noticed soon.
          double wait = stamp / m_pEngine->m_dTicksPerSecond.load() - elapsed;
          if (rate > 0) wait /= rate;
          uint32_t ms = static_cast<uint32_t>(std::clamp(wait, 0.0, 1.0) * 1000.0);
          // The lock is released for the sleep so that CloseReplay and ReadBufferSize need not
          // wait for it; the next step tests m_pReader again.
          lock.unlock();
          SorvaneSleep(ms);
          return false;
        }
      }
      run[gathered] = MakeRecord(b, stamp);
      m_llLastStamp = stamp;
      m_bDeliveredAny = true;
      delivered = true;
      if (++gathered == kRunLength) writeRun();
    }
    // Waveform samples do not go into the ring. Blocks of other types than 1 to 4 are passed over
    // here in full, and the reader and the position advance by the same amount to stay in step.
    m_pReader->Skip(dataBytes);
    position += dataBytes;
    m_bPending = false;
  }
  writeRun();
  m_ullFilePosition.store(position);
  // End of the data.
  if (m_bLoop.load()) {
    RewindForLoop();
  } else if (!m_bEndReported.exchange(true)) {
    m_pEngine->PostViewUpdate(12);
  }
  return delivered;
}

bool DataSource::LivePoll() {
  const LiveClientCalls calls = GetLiveClientCalls();
  RingBuffer<SourceRecord>* ring = m_pEngine->m_pSourceRing;
  if (!calls.GetWaveFormStructuresEx || !m_pLiveBuffer || !ring) return false;
  // Spikes and events go into the ring in runs, each run under one taking of
  // its locks (the builder takes them between runs).
  constexpr uint32_t kRunLength = 1024;
  SourceRecord run[kRunLength];
  uint32_t gathered = 0;
  bool stored = false;
  uint64_t passedOver = 0;
  const int room = m_iLiveRecords;
  int n;
  do {
    // The count goes in as the room available and comes back as the number of structures. A full
    // buffer suggests that more are waiting, so the loop asks again until a call returns fewer.
    n = room;
    int extra = 0, skipped = 0;
    calls.GetWaveFormStructuresEx(&n, m_pLiveBuffer.get(), &extra, &skipped);
    if (skipped > 0) passedOver += static_cast<uint64_t>(skipped);
    // Bounds the walk to the buffer even if the call reports more than it was given room for.
    const int count = std::min(n, room);
    for (int k = 0; k < count; ++k) {
      const uint8_t* w = m_pLiveBuffer.get() + static_cast<size_t>(k) * kWaveFormStructureSize;
      if (w[0] != 1 && w[0] != 4) continue;
      SourceRecord& r = run[gathered];
      // Fields are copied bytewise because the buffer is plain bytes with no promise of alignment.
      std::memcpy(&r.channel, w + 8, 2);
      r.type = static_cast<int8_t>(w[0]);
      r.stampHigh = w[3];
      std::memcpy(&r.stampLow, w + 4, 4);
      std::memcpy(&r.unit, w + 10, 2);
      if (++gathered == kRunLength) {
        // The write stands on the left of the || so that it runs even when an earlier run was
        // already stored.
        stored = ring->WriteRecords(run, gathered) || stored;
        gathered = 0;
      }
    }
  } while (n == room);
  if (gathered > 0) stored = ring->WriteRecords(run, gathered) || stored;
  // Records the server's ring no longer held when they were asked for.
  m_pEngine->CountPassedOver(passedOver, "live data source");
  double start = m_pEngine->m_dRunStartTime.load();
  // Before the first batch the start is negative and elapsed time stays as it is; Step sets both
  // afterwards.
  if (start >= 0) m_pEngine->m_dElapsedRunTime.store(WallClockSeconds() - start);
  return stored;
}

}  // namespace quilex::sorvane
