// The second worker of the data road: files spikes under their units, opens a
// peri-event window for every trigger event and bins the units' spikes into
// accumulated peri-event histograms, written to the histogram ring.
#pragma once

#include <sorvane/definitions.h>
#include <sorvane/quil_mon_thread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quilex::sorvane {

class SorvaneEngine;
class SorvaneDocCore;
struct SourceRecord;

constexpr int kUnitSlots = 4096;
constexpr int kStampsPerSlot = 8092;
constexpr int kHistogramWindows = 1024;
constexpr int kActivityCounters = 1000;
constexpr uint16_t kCountClearLimit = 0xEFFF;

struct UnitStampSlot {
  int32_t unitIndex = -1;
  std::unique_ptr<int64_t[]> stamps;
  int32_t lastStored = -1;
  uint64_t stored = 0;  // stamps stored since the slot was taken
};

struct HistogramWindow {
  int32_t eventIndex = -1;
  uint32_t trigLow = 0;
  int32_t trigHigh = 0;
  int64_t start = 0;
  int64_t end = 0;
  int32_t nBins = 0;
  double binsPerTick = 0;
  // Per unit slot: stamps of the slot already binned (kNotStarted: none yet).
  std::vector<uint64_t> progress;
};

struct EventHistosHolder {
  std::unordered_map<int, std::unique_ptr<uint16_t[]>> counts;  // unit index -> bins
  int32_t nBins = 0;
};

class Histoizer : public QuilMonThread {
 public:
  explicit Histoizer(SorvaneEngine* engine);
  ~Histoizer() override;

  bool Step() override;
  // Takes up every unread source record, bins the pending windows and
  // emits the finished ones; returns whether records were taken.  Step
  // calls it and then sleeps.
  bool ProcessAvailable();

  // Everything starts afresh; reading goes on after the records the source
  // ring holds now.
  void Reset();
  // A new connection: the open windows and the filed stamps start afresh,
  // reading starts at the new ring's first record; the accumulated counts stay.
  void ResetSource();

  // A copy of the accumulated counts of a unit for a trigger event.
  bool CopyCounts(int eventIndex, int unitIndex, std::vector<uint16_t>& out);
  int32_t UnitActivity(int index) const;
  int32_t EventActivity(int index) const;
  uint64_t SourcePosition() const { return m_ullSourcePosition; }

  // Capture of the next unknown event or unit for the definition dialogs.
  std::atomic<int32_t> m_iEventCaptureState{0};
  std::atomic<int32_t> m_iUnitCaptureState{0};
  EventDef GetCapturedEvent();
  UnitDef GetCapturedUnit();

  static constexpr uint64_t kNotStarted = ~0ull;

 private:
  void ProcessRecord(SorvaneDocCore& doc, const SourceRecord& r);
  void OpenWindow(SorvaneDocCore& doc, int eventIndex, int64_t stamp);
  int FindSlot(int unitIndex);
  void BinAndEmitWindows(SorvaneDocCore& doc, int64_t limit);
  void BinWindow(HistogramWindow& w);  // with m_csCounts held
  void WriteWindowRecords(SorvaneDocCore& doc, const HistogramWindow& w);
  void AddCount(int eventIndex, int unitIndex, int bin, int nBins);

  SorvaneEngine* m_pEngine;
  uint64_t m_ullSourcePosition = 0;
  std::vector<UnitStampSlot> m_slots;
  int32_t m_iSlotsUsed = 0;
  std::vector<int32_t> m_unitToSlot;
  std::vector<HistogramWindow> m_windows;
  uint64_t m_ullWindowsOpened = 0;
  uint64_t m_ullWindowsEmitted = 0;
  std::vector<int32_t> m_heldEvents;  // events whose oldest open window is not emitted yet
  std::mutex m_csCounts;
  std::unordered_map<int, std::unique_ptr<EventHistosHolder>> m_counts;
  int64_t m_llBatchMin = 0;
  int64_t m_llBatchMax = 0;
  int64_t m_llNewestTaken = -1;  // the largest stamp taken since the last reset (-1: none)
  std::unique_ptr<std::atomic<int32_t>[]> m_unitActivity;
  std::unique_ptr<std::atomic<int32_t>[]> m_eventActivity;
  std::mutex m_csCapture;
  EventDef m_capturedEvent;
  UnitDef m_capturedUnit;
};

}  // namespace quilex::sorvane
