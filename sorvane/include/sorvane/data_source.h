// The first worker of the data road: delivers spike and event stamps into the
// source ring, live from the acquisition server or by replaying a recorded
// data file.
#pragma once

#include <sorvane/qzd_format.h>
#include <sorvane/quil_mon_thread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quilex::sorvane {

class SorvaneEngine;

// The client-library calls the live source makes.  The program binds them to
// the QZ_ functions of libQuilClient; tests bind a scripted server.
struct LiveClientCalls {
  int (*InitClientEx3)(int type, int, void* window) = nullptr;
  void (*GetGlobalPars)(int* spikeChannels, int* pointsPerWave, int* c, int* d) = nullptr;
  int (*GetTimeStampTick)() = nullptr;
  void (*GetName)(int channel, char* name) = nullptr;
  void (*GetEventName)(int event, char* name) = nullptr;
  // The newest records, at most *count; skipped: the new records it passed
  // over (older than the buffer holds, or overwritten in the server's ring).
  void (*GetWaveFormStructuresEx)(int* count, void* buffer, int* extra, int* skipped) = nullptr;
  void (*CloseClient)() = nullptr;
  // The number of record slots in the server's data ring (0 when unknown).
  int (*GetRingCapacity)() = nullptr;

  bool Complete() const {
    return InitClientEx3 && GetGlobalPars && GetTimeStampTick && GetName && GetEventName && GetWaveFormStructuresEx &&
           CloseClient;
  }
};
void SetLiveClientCalls(const LiveClientCalls& calls);
// Binds the calls to libQuilClient (library sorvane_quilclient).
void BindQuilClient();
const LiveClientCalls& GetLiveClientCalls();

constexpr int kWaveFormStructureSize = 128;
// The live read buffer holds every record the server's ring can hold (one
// slot less than its capacity), at least 131,072 structures (16 MB): one call
// takes every record still in the ring, so a burst never loses its older
// records to the buffer's size.  A ring too large for kMaxLiveRecordsPerCall
// (1 GB of structures) is read with that many.
constexpr int kLiveRecordsPerCall = 131072;
constexpr int kMaxLiveRecordsPerCall = 8 * 1024 * 1024;
// Records one live call may take for a ring of `capacity` slots.
int LiveRecordsPerCall(int capacity);
constexpr int kEventNameCount = 260;

class DataSource : public QuilMonThread {
 public:
  explicit DataSource(SorvaneEngine* engine);
  ~DataSource() override;

  bool Open(int kind);
  bool Step() override;
  void Stop(bool wait) override;

  std::string GetEventName(int index) const;
  std::string GetChannelName(int index) const;
  double GetProgress() const;
  size_t ReadBufferSize() const;
  // Records the live read buffer holds (0 before a live opening).
  int LiveBufferRecords() const { return m_iLiveRecords; }

  // The data source view sets these; a negative or not-a-number rate is taken as 0.
  void SetPlaybackRate(double rate);
  double GetPlaybackRate() const { return m_dPlaybackRate.load(); }
  void SetLoop(bool loop) { m_bLoop.store(loop); }

  // Replay opening without the dialog: the path is given.
  bool OpenFile(const std::string& path);

  // One replay step / live poll without the worker's closing sleep; returns
  // whether records were delivered.  Step calls them.
  bool ReplayStep();
  bool LivePoll();

  std::atomic<int32_t> m_iSourceKind{0};
  std::atomic<bool> m_bOpened{false};
  std::atomic<bool> m_bFirstBatchDelivered{false};
  int32_t m_iDataChannelGrouping = 0;
  std::string m_strFileName;
  std::atomic<uint64_t> m_ullFileLength{0};
  std::atomic<uint64_t> m_ullFilePosition{0};
  uint64_t m_ullDataStart = 0;
  std::atomic<double> m_dPlaybackRate{1.0};
  double m_dLastWallClock = 0.0;
  std::atomic<bool> m_bLoop{true};
  std::atomic<bool> m_bEndReported{false};
  int64_t m_llStampOffset = 0;
  std::vector<std::string> m_channelNames;
  std::vector<std::string> m_eventNames;

  // Errors met by the worker, reported once per opening.
  std::atomic<bool> m_bBadDataReported{false};

 protected:
  void OnThreadEnd() override;

 private:
  class BlockReader;

  bool OpenReplay(const std::string& path);
  bool OpenLive();
  void CloseReplay();
  void Deliver(const qzd::BlockHeader& block, int64_t stamp);
  void RewindForLoop();
  void ReportBadData(uint64_t position);

  SorvaneEngine* m_pEngine;
  int m_hFile = -1;
  std::unique_ptr<BlockReader> m_pReader;
  bool m_bPending = false;
  qzd::BlockHeader m_pending{};
  int64_t m_llLastStamp = 0;     // last spike or event stamp delivered (offset included)
  bool m_bDeliveredAny = false;  // since opening
  bool m_bDataEnded = false;     // bad or cut data ends this pass
  std::unique_ptr<uint8_t[]> m_pLiveBuffer;
  int m_iLiveRecords = 0;  // structures m_pLiveBuffer holds
  bool m_bClientOpen = false;
  mutable std::mutex m_csReplay;  // the file and reader against a late stop
  mutable std::mutex m_csNames;
};

}  // namespace quilex::sorvane
