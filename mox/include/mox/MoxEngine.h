// The windowless heart of Mox: connection checks, the acquisition worker with
// its channel rings and trigger queues, the averaging engine with its gate,
// the trigger and channel selections, paging state and the settings.  The
// main dialog owns one MoxEngine and implements MoxView for it.
#pragma once

#include <mox/MoxLink.h>

#include <platform/cstring.h>
#include <platform/sync.h>
#include <platform/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quilex::mox {

// Control and command ids of the main dialog.
namespace ids {
inline constexpr int kPreTime = 1001, kConnect = 1002, kFast = 1003, kSlow = 1004, kOptions = 1006, kPostTime = 1009,
                     kDown = 1016, kUp = 1017, kMoreChans = 1018, kLessChans = 1019, kStrip = 1022, kGrid = 1023,
                     kTriggerChans = 1026, kContinuousChans = 1027, kReset = 1028, kFreeze = 1029,
                     kSpikeTriggered = 1031, kEventTriggered = 1032, kContLabel = 1033, kTrigLabel = 1034,
                     kGlobalAvg = 1045;
inline constexpr int kCmdExit = 32771, kCmdConnect = 32775, kCmdReset = 32776, kCmdFreeze = 32777,
                     kCmdPrevChans = 32780, kCmdNextChans = 32781, kCmdMoreChans = 32782, kCmdLessChans = 32783,
                     kCmdOptions = 32784, kCmdResetDefaults = 32795;
}  // namespace ids

// What the engine needs of the dialog.  The calls marked "worker" come from
// the worker thread: they must not wait for the UI thread (post a message,
// invalidate a window), so that stopping can always join the worker.
class MoxView {
 public:
  virtual ~MoxView() = default;
  virtual void ShowMessage(const CString& text) = 0;  // a message box
  virtual void PostClose() = 0;                       // the dialog posts itself a close request
  virtual void EnableItem(int id, bool enable) = 0;
  virtual void SetItemText(int id, const CString& text) = 0;
  virtual CString GetItemText(int id) = 0;
  virtual void CheckItem(int id, bool check) = 0;  // radio buttons and check boxes
  virtual HWND Window() { return nullptr; }
  // UI thread and worker: the grid is to be repainted from the published averages.
  virtual void RequestGridRepaint() = 0;
  // UI thread: the strip chart starts again (its last drawn point is forgotten).
  virtual void StripRestart() {}
  // Worker, with the averaging lock held: a block of the strip chart's
  // channel, and a trigger mark (colour 0..3 the unit's, 4 white for an
  // event).  MoxEngine::FirstStamp gives the run's time origin.
  virtual void StripBlock(uint32_t stamp, const int16_t* samples, int count) {}
  virtual void StripTick(uint32_t stamp, int colour) {}
  // Worker, after each data signal it took (processed or skipped).
  virtual void SignalDone() {}
  // Worker, when it ends because the server fell silent; the dialog then
  // calls MoxEngine::OnWorkerEnded on its own thread.
  virtual void WorkerEnded() = 0;
};

// The 19 settings, in the order they are read and written.
struct MoxSettings {
  int TrigType = 0;
  int GlobalAvg = 0;
  int RefreshSpeed = 2;
  int TPre = 100;
  int TPost = 250;
  int StrobeMax = 16383;
  int StrobeMin = 0;
  int AveragingMode = 0;
  int AveragingCount = 100;
  int ShowMinMax = 0;
  int ShowVGrid = 1;
  int Gating = 0;
  int ResetOnGateOpen = 1;
  int GateOnEvent = 3;
  int GateTime = 5000;
  int GateOnEvent2 = 3;
  int GateOffEvent = 4;
  int StrobedGate = 0;
  int StrobedGate2 = 0;

  struct Entry {
    const char* name;
    int MoxSettings::*member;
  };
  static const Entry kEntries[19];

  // Values the engine cannot work with become their defaults; the flags
  // become 0 or 1.
  void Normalise();
  // Under HKCU\Software\<registryKey>\<profile>\General.
  void Load(const char* registryKey = "Quilex Inc", const char* profile = "Mox");
  void Save(const char* registryKey = "Quilex Inc", const char* profile = "Mox") const;
  bool operator==(const MoxSettings&) const = default;
};

inline constexpr int kRecordBufferRecords = 16384;
inline constexpr int kRings = 256;
inline constexpr int kSpikeQueues = 512;
inline constexpr int kEventQueues = 17;
inline constexpr int kMaxBlocks = 64;
inline constexpr int kMaxWindow = 3000;
inline constexpr uint32_t kTicksPerSecond = 40000;

// The samples of one sweep: pre + post milliseconds at `rate` samples per
// second, to the nearest sample.  The trigger queues and the averages both
// use it, so that a sweep never reaches past the newest sample.
inline int WindowSamples(int preMs, int postMs, int rate) {
  return int((double(preMs) + double(postMs)) / 1000.0 * rate + 0.5);
}

struct ChanRing {
  int m_nIndex = 0;
  int m_nRate = 1000;
  uint8_t m_bEnabled = 0;
  std::vector<int16_t> m_pSamples;
  int m_nCapacity = 0;
  int m_nCount = 0;
  int m_nStart = 0;
  int m_nWrite = 0;
  // The time just after the newest sample (stamp of the last block plus its
  // duration); valid once a block has been appended.
  uint32_t m_dwEnd = 0;
  bool m_bHasEnd = false;
};

struct TrigQueue {
  int m_nKind = -1;  // 0 spike, 1 event
  int m_nIndex = 0;
  int m_nTicksPerSample = 40;
  int m_nWindowSamples = 0;
  int m_nAverages[kMaxBlocks] = {};
  int m_nAverageCount = 0;
  int m_nRead = 0, m_nWrite = 0, m_nPending = 0, m_nCapacity = 0;
  std::vector<uint32_t> m_pStamps;  // end time of each pending sweep
};

struct AvgBlock {
  int m_nChan = 0;
  int m_nTrigKind = 0;
  int m_nTrig = 0;
  int m_nPreMs = 0, m_nPostMs = 0;
  int m_nWindow = 0;
  std::vector<double> m_dMean, m_dMin, m_dMax;  // kMaxWindow each
  int m_nCount = 0;
};

// A copy of one average as the grid paints it.
struct AvgSnapshot {
  int chan = 0, trigKind = 0, trig = 0, window = 0, count = 0;
  std::vector<double> mean, min, max;
};

class MoxEngine {
 public:
  MoxEngine(ServerLink& link, MoxView& view);
  ~MoxEngine();  // stops and joins a running worker
  MoxEngine(const MoxEngine&) = delete;
  MoxEngine& operator=(const MoxEngine&) = delete;

  // ---- dialog life ----
  // Defaults, then the registry; the edits, radio buttons and check box show them.
  void InitSettings(const char* registryKey = "Quilex Inc", const char* profile = "Mox");
  // The server event and the record buffer.  False (message shown, close
  // posted) when the server is not running.
  bool OpenServerEvent();
  // Stops a running averaging, closes the client after the worker has been
  // joined, saves the settings.
  void OnDestroy(const char* registryKey = "Quilex Inc", const char* profile = "Mox");

  // ---- connection and averaging ----
  void OnConnect();
  bool Connect();
  void StartAveraging();
  void StopAveraging();
  // The worker ended on silence: join it, back to the connected state, tell the user.
  void OnWorkerEnded();
  bool WorkerAlive() const { return m_hWorker != nullptr; }
  int State() const { return m_nState; }

  // ---- commands ----
  // Zeroes every average in use and repaints the grid; queued triggers stay.
  void ResetAverages();
  void OnFreeze();
  void OnPageUp();
  void OnPageDown();
  void OnMoreRows();
  void OnFewerRows();
  void OnGlobalAvg();
  void OnSpikeTriggered();
  void OnEventTriggered();
  // Every setting takes its default (no gating, so the gate is open).
  void DefaultSettings();
  void OnResetDefaults();
  // Update rules of the menu commands and keys.
  bool CommandEnabled(int command) const;
  // Grid clicks in client pixels of a grid of the given size.
  void OnGridClick(int x, int y, int width, int height);
  void OnGridDblClick();

  // ---- selections ----
  bool BuildTriggerList();
  // The items of the channel dialog; false (message shown) when it opens empty.
  std::vector<CString> ChanDlgItems(bool triggers);
  // OK in the channel dialog with the selected item positions.
  void OnChanDlgOk(bool triggers, const std::vector<int>& selected);
  void UpdateSelectionLabels();

  // ---- options ----
  const MoxSettings& Settings() const { return m_set; }
  // OK in the options dialog (not while running).
  void ApplyOptions(const MoxSettings& options);
  void ComputeEveryN();

  // ---- the averages, for the grid ----
  int Blocks() const { return m_nBlocks; }
  bool CopyAverage(int block, AvgSnapshot& out) const;
  bool Frozen() const { return m_bFrozen.load(); }
  int StripChan() const { return m_nStripChan.load(); }
  // The smallest time stamp of the run's first batch; read it on the worker
  // thread (inside StripBlock and StripTick).
  uint32_t FirstStamp() const { return m_dwFirst; }
  int StripTrig() const { return m_nStripTrig.load(); }

  // ---- state the dialog and tests read ----
  int m_nCards = 0, m_nContChans = 0, m_nRate = 1000, m_nPollMs = 10;
  int m_nRates[4] = {}, m_nChanEnabled[kRings] = {}, m_nChanGain[kRings] = {}, m_nCardSlow[4] = {};
  int m_nEnabled[kRings] = {}, m_nEnabledCount = 0;
  int m_nAvail[kSpikeQueues] = {}, m_nAvailCount = 0;
  int m_nSelTrig[kSpikeQueues] = {}, m_nSelTrigCount = 0;
  int m_nSelCont[kRings] = {}, m_nSelContCount = 0;
  int m_nRefreshMs = 20, m_nEveryN = 1;
  bool m_bGlobalAvg = false, m_bZoom = false;
  int m_nZoomBlock = 0, m_nFirstBlock = 0, m_nRowsShown = -1, m_nCols = -1;
  bool m_bGateOpen = true;
  // Test access to the worker's data (only while no worker runs).
  const ChanRing& Ring(int c) const { return m_rings[size_t(c)]; }
  const TrigQueue& SpikeQueue(int s) const { return m_spikeQueues[size_t(s)]; }
  const TrigQueue& EventQueue(int e) const { return m_eventQueues[size_t(e)]; }
  // The worker threads alive now and the most ever alive at once.
  static int WorkersAlive();
  static int MostWorkersAlive();

  // ---- the worker's steps (public for tests and benchmarks; the lock is the caller's) ----
  void SplitRecords(int count);
  void CompleteTriggers();
  void TrimQueues();
  void TrimRings();
  void AppendSamples(ChanRing& ring, int n, const int16_t* samples);
  void AddSweep(AvgBlock& block, const ChanRing& ring, int start);
  void BuildAverages();
  void SetupRingsAndQueues();
  void PublishAverages();
  LongWaveFormStructure* Records() { return m_pRecords.data(); }
  CRITICAL_SECTION& AverageLock() { return m_csAverage; }

 private:
  void SwitchTrigType(int type);
  DWORD WorkerProc(int run);
  void UpdateGate(const LongWaveFormStructure& r, bool isEventTrigger);
  void ResetAveragesLocked();
  void PushTrigger(TrigQueue& q, uint32_t end, int windowSamples);
  void RebuildEnabled();
  bool RebuildAvailable(bool connecting);
  void ResetGridLayout();
  void ApplyUpDown();
  void SetRingFlags();
  void EnableRunningControls(bool running);
  void FatalError(const char* text);
  int ActiveQueueCount() const { return m_set.TrigType == 0 ? kSpikeQueues : kEventQueues; }
  TrigQueue& ActiveQueue(int i) { return m_set.TrigType == 0 ? m_spikeQueues[size_t(i)] : m_eventQueues[size_t(i)]; }

  ServerLink& m_link;
  MoxView& m_view;
  MoxSettings m_set;
  int m_nState = 0;
  bool m_bInitDone = false;
  bool m_bClientOpen = false;
  HANDLE m_hServerEvent = nullptr;
  HANDLE m_evStop = nullptr;
  HANDLE m_hWorker = nullptr;
  uint32_t m_nSignalCount = 0;
  int m_nRun = 0;                   // the number of the current run
  std::atomic<int> m_nEndedRun{0};  // the run whose worker ended on silence
  std::vector<LongWaveFormStructure> m_pRecords;
  CRITICAL_SECTION m_csAverage;

  std::vector<ChanRing> m_rings;
  std::vector<TrigQueue> m_spikeQueues, m_eventQueues;
  std::vector<AvgBlock> m_blocks;
  int m_nBlocks = 0;
  std::vector<uint8_t> m_dirty;
  bool m_bSweepsAdded = false;
  uint32_t m_dwNewest = 0, m_dwFirst = 0;
  uint32_t m_dwGateOpened = 0;
  int m_nPreMs = 100, m_nPostMs = 250;  // the times of the running averaging

  std::atomic<bool> m_bFrozen{false};
  std::atomic<int> m_nStripChan{0}, m_nStripTrig{0};

  mutable std::mutex m_snapLock;  // the published averages
  std::vector<AvgSnapshot> m_snapshots;
  int m_nSnapBlocks = 0;
};

// The options dialog's enabling rules: "Count" while the averaging mode is 1
// or 2, the mode-1 gate controls while gating is 1, the mode-2 ones while it is 2.
struct OptionsEnabling {
  bool count, gate1, gate2;
};
inline OptionsEnabling OptionsEnablingFor(int averagingMode, int gating) {
  return {averagingMode == 1 || averagingMode == 2, gating == 1, gating == 2};
}

// Pre and post edit texts as the dialog reads them: a signed decimal number,
// anything else 0, saturated to the 32-bit range.
int ParseTimeText(const CString& text);
// The pre and post times after the start rules (each at least 25 ms, their
// sum at most 3000 ms, else 700 and 2100); true when the sum was too large.
bool LimitTimes(int& pre, int& post);

}  // namespace quilex::mox
