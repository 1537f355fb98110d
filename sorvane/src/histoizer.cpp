#include <sorvane/histoizer.h>

#include <sorvane/clock.h>
#include <sorvane/ring_buffer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <cstring>

namespace quilex::sorvane {

Histoizer::Histoizer(SorvaneEngine* engine)
    : m_pEngine(engine),
      m_slots(kUnitSlots),
      m_windows(kHistogramWindows),
      m_unitActivity(new std::atomic<int32_t>[kActivityCounters]),
      m_eventActivity(new std::atomic<int32_t>[kActivityCounters]) {
  for (int k = 0; k < kActivityCounters; ++k) {
    m_unitActivity[k].store(0);
    m_eventActivity[k].store(0);
  }
}

Histoizer::~Histoizer() {
  QuilMonThread::Stop(true);
  Reset();
}

void Histoizer::Reset() {
  {
    std::lock_guard<std::mutex> lock(m_csCounts);
    m_counts.clear();
  }
  ResetSource();
  for (int k = 0; k < kActivityCounters; ++k) {
    m_unitActivity[k].store(0, std::memory_order_relaxed);
    m_eventActivity[k].store(0, std::memory_order_relaxed);
  }
}

void Histoizer::ResetSource() {
  m_ullWindowsOpened = 0;
  m_ullWindowsEmitted = 0;
  m_llNewestTaken = -1;
  for (UnitStampSlot& s : m_slots) {
    s.unitIndex = -1;
    s.lastStored = -1;
    s.stored = 0;
  }
  m_iSlotsUsed = 0;
  m_unitToSlot.clear();
  // Reading goes on after the records already in the source ring: read
  // again, they would open their windows and count their spikes twice.
  // (A ring that was just built or re-shaped holds none.)
  RingBuffer<SourceRecord>* ring = m_pEngine->m_pSourceRing;
  m_ullSourcePosition = ring ? ring->WrittenCount() : 0;
}

int32_t Histoizer::UnitActivity(int index) const {
  return index >= 0 && index < kActivityCounters ? m_unitActivity[index].load(std::memory_order_relaxed) : 0;
}

int32_t Histoizer::EventActivity(int index) const {
  return index >= 0 && index < kActivityCounters ? m_eventActivity[index].load(std::memory_order_relaxed) : 0;
}

EventDef Histoizer::GetCapturedEvent() {
  std::lock_guard<std::mutex> lock(m_csCapture);
  return m_capturedEvent;
}

UnitDef Histoizer::GetCapturedUnit() {
  std::lock_guard<std::mutex> lock(m_csCapture);
  return m_capturedUnit;
}

bool Histoizer::CopyCounts(int eventIndex, int unitIndex, std::vector<uint16_t>& out) {
  std::lock_guard<std::mutex> lock(m_csCounts);
  auto holder = m_counts.find(eventIndex);
  if (holder == m_counts.end()) return false;
  auto counts = holder->second->counts.find(unitIndex);
  if (counts == holder->second->counts.end()) return false;
  out.assign(counts->second.get(), counts->second.get() + holder->second->nBins);
  return true;
}

bool Histoizer::Step() {
  bool ok = ProcessAvailable() || (m_pEngine->m_pSourceRing && m_pEngine->GetDocument());
  SorvaneSleep(100);
  return ok;
}

bool Histoizer::ProcessAvailable() {
  RingBuffer<SourceRecord>* ring = m_pEngine->m_pSourceRing;
  SorvaneDocCore* doc = m_pEngine->GetDocument();
  if (!ring || !doc) return false;
  m_llBatchMin = 0x0000FFFFFFFFFFFFLL;
  m_llBatchMax = 0;
  uint64_t taken = 0;
  for (;;) {
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    uint32_t count = 0;
    uint64_t lost = 0;
    SourceRecord* r = ring->RecordsFrom(m_ullSourcePosition, count, &lost);
    m_pEngine->CountPassedOver(lost, "histogram builder");
    if (count == 0) break;
    for (uint32_t k = 0; k < count; ++k, r = ring->Next(r)) ProcessRecord(*doc, *r);
    m_ullSourcePosition += count;
    taken += count;
  }
  if (taken == 0) {
    // The source has gone quiet (a replay at its end, a paused rig): every
    // record up to the newest stamp has been taken, so windows that ended
    // before it are complete and are emitted now instead of waiting for
    // data that may never come.  The newest window still waits for a
    // later one, as it does while data flow.
    uint64_t before = m_ullWindowsEmitted;
    if (m_llNewestTaken >= 0 && m_ullWindowsEmitted + 1 < m_ullWindowsOpened)
      BinAndEmitWindows(*doc, m_llNewestTaken + 1);
    if (m_ullWindowsEmitted != before) m_pEngine->PostViewUpdate(2);
    return false;
  }
  m_llNewestTaken = std::max(m_llNewestTaken, m_llBatchMax);
  BinAndEmitWindows(*doc, m_llBatchMin);
  m_pEngine->PostViewUpdate(2);
  return true;
}

void Histoizer::ProcessRecord(SorvaneDocCore& doc, const SourceRecord& r) {
  int64_t stamp = r.Stamp();
  m_llBatchMin = std::min(m_llBatchMin, stamp);
  m_llBatchMax = std::max(m_llBatchMax, stamp);
  int u = -1;
  int e = -1;
  auto countEvent = [this](int index) {
    if (index >= 0 && index < kActivityCounters) m_eventActivity[index].fetch_add(1, std::memory_order_relaxed);
  };
  if (r.type >= 1 && r.type <= 3) {
    u = doc.FindUnit(r.channel, r.unit);
    if (u == -1 && r.unit != 0) {
      bool add, reorder;
      {
        // The auto-add settings are written under the unit lock.
        std::lock_guard<std::recursive_mutex> lock(doc.m_csUnits);
        add = doc.m_bAutoAddUnits && doc.m_unitDefs.size() < doc.m_uiMaxToAutoAdd;
        reorder = doc.m_bAutoReOrderUnits;
      }
      if (add) {
        u = doc.AddUnit(new UnitDef(r.channel, r.unit));
        if (reorder) doc.ReorderUnits();
      } else if (m_iUnitCaptureState.load() == 1) {
        std::lock_guard<std::mutex> lock(m_csCapture);
        m_capturedUnit = UnitDef(r.channel, r.unit);
        m_iUnitCaptureState.store(2);
      }
    }
    e = doc.FindEvent(2, r.channel, r.unit);
    if (m_iEventCaptureState.load() == 3 && e == -1 && r.unit != 0) {
      std::lock_guard<std::mutex> lock(m_csCapture);
      m_capturedEvent = EventDef(2, r.channel, r.unit);
      m_iEventCaptureState.store(4);
    }
    if (u == -1) {
      if (e == -1) return;
      countEvent(e);
    } else {
      if (u < kActivityCounters) m_unitActivity[u].fetch_add(1, std::memory_order_relaxed);
      if (e >= 0) countEvent(e);
    }
  } else if (r.type == 4) {
    int type = r.channel == 257 ? 1 : 0;
    int value = r.channel == 257 ? (r.unit & 0x7FFF) : (r.channel & 0x7FFF);
    e = doc.FindEvent(type, value, 0);
    if (e == -1) {
      int state = m_iEventCaptureState.load();
      bool autoAdd, room;
      {
        std::lock_guard<std::recursive_mutex> lock(doc.m_csEvents);
        autoAdd = doc.m_bAutoAddEvents;
        room = doc.m_eventDefs.size() < doc.m_uiMaxToAutoAdd;
      }
      if (!autoAdd) {
        if ((state == 1 && type == 0) || (state == 2 && type == 1)) {
          std::lock_guard<std::mutex> lock(m_csCapture);
          m_capturedEvent = EventDef(type, value, 0);
          m_iEventCaptureState.store(4);
        }
      } else if (room) {
        e = doc.AddEvent(new EventDef(type, value, 0));
      }
    }
    if (e == -1) return;
    countEvent(e);
  } else {
    return;
  }
  if (e >= 0) OpenWindow(doc, e, stamp);
  if (u >= 0) {
    int s = FindSlot(u);
    if (s >= 0) {
      UnitStampSlot& slot = m_slots[s];
      slot.lastStored = slot.lastStored >= kStampsPerSlot - 1 ? 0 : slot.lastStored + 1;
      slot.stamps[slot.lastStored] = stamp;
      ++slot.stored;
    }
  }
}

int Histoizer::FindSlot(int unitIndex) {
  if (unitIndex < static_cast<int>(m_unitToSlot.size()) && m_unitToSlot[unitIndex] >= 0) return m_unitToSlot[unitIndex];
  if (m_iSlotsUsed >= kUnitSlots) return -1;  // every slot is taken: the unit's spikes are not filed
  int s = m_iSlotsUsed++;
  UnitStampSlot& slot = m_slots[s];
  if (!slot.stamps) slot.stamps.reset(new int64_t[kStampsPerSlot]);  // only stamps stored since are read
  slot.unitIndex = unitIndex;
  slot.lastStored = -1;
  slot.stored = 0;
  if (unitIndex >= static_cast<int>(m_unitToSlot.size())) m_unitToSlot.resize(unitIndex + 1, -1);
  m_unitToSlot[unitIndex] = s;
  return s;
}

void Histoizer::OpenWindow(SorvaneDocCore& doc, int eventIndex, int64_t stamp) {
  if (m_ullWindowsOpened - m_ullWindowsEmitted >= static_cast<uint64_t>(kHistogramWindows)) {
    // Every window is still open: the oldest is finished off before its
    // slot is reused.  It is the oldest of its event too, so no later
    // trial of the event has been binned yet.
    HistogramWindow& oldest = m_windows[m_ullWindowsEmitted % kHistogramWindows];
    {
      std::lock_guard<std::mutex> lock(m_csCounts);
      BinWindow(oldest);
    }
    WriteWindowRecords(doc, oldest);
    ++m_ullWindowsEmitted;
  }
  HistogramWindow& w = m_windows[m_ullWindowsOpened % kHistogramWindows];
  w.eventIndex = eventIndex;
  w.trigLow = static_cast<uint32_t>(stamp);
  w.trigHigh = static_cast<int32_t>(stamp >> 32);
  w.start = stamp + doc.PreEventTicks();
  w.end = stamp + doc.PostEventTicks();
  w.nBins = doc.m_NHistoBins;
  w.binsPerTick = w.end > w.start ? static_cast<double>(w.nBins) / static_cast<double>(w.end - w.start) : 0.0;
  w.progress.assign(m_iSlotsUsed, kNotStarted);
  ++m_ullWindowsOpened;
}

void Histoizer::BinAndEmitWindows(SorvaneDocCore& doc, int64_t limit) {
  // The record of a window holds the event's counts through its own trial:
  // the windows of one event are binned in their order, and each finished
  // window is binned (its unit's newest stamps included) and emitted before
  // any later window of its event is binned.  A later window of an event
  // whose earlier window still waits is left unbinned until then.
  m_heldEvents.clear();
  bool emitting = true;
  for (uint64_t seq = m_ullWindowsEmitted; seq < m_ullWindowsOpened; ++seq) {
    HistogramWindow& w = m_windows[seq % kHistogramWindows];
    if (std::find(m_heldEvents.begin(), m_heldEvents.end(), w.eventIndex) != m_heldEvents.end()) continue;
    {
      std::lock_guard<std::mutex> lock(m_csCounts);
      BinWindow(w);
    }
    // The most recent window waits until a later one opens.
    if (emitting && seq + 1 < m_ullWindowsOpened && w.end < limit) {
      WriteWindowRecords(doc, w);
      ++m_ullWindowsEmitted;
    } else {
      emitting = false;
      m_heldEvents.push_back(w.eventIndex);
    }
  }
}

void Histoizer::BinWindow(HistogramWindow& w) {
  if (w.end <= w.start || w.nBins < 1) return;
  if (static_cast<int>(w.progress.size()) < m_iSlotsUsed) w.progress.resize(m_iSlotsUsed, kNotStarted);
  for (int s = 0; s < m_iSlotsUsed; ++s) {
    UnitStampSlot& slot = m_slots[s];
    if (slot.unitIndex < 0) continue;
    const int64_t* stamps = slot.stamps.get();
    uint64_t stored = slot.stored;
    uint64_t oldest = stored > static_cast<uint64_t>(kStampsPerSlot) ? stored - kStampsPerSlot : 0;
    uint64_t p = w.progress[s];
    if (p == kNotStarted) {
      // A new window starts at the first stamp still held that is not
      // before its start (stamps of a unit arrive in time order).
      p = stored;
      while (p > oldest && stamps[(p - 1) % kStampsPerSlot] >= w.start) --p;
    }
    if (p < oldest) p = oldest;
    for (uint64_t k = p; k < stored; ++k) {
      int64_t st = stamps[k % kStampsPerSlot];
      int64_t d = st - w.start;
      if (d >= 0 && st <= w.end) {
        int64_t bin = static_cast<int64_t>(static_cast<double>(d) * w.binsPerTick);
        if (bin >= 0 && bin < w.nBins) AddCount(w.eventIndex, slot.unitIndex, static_cast<int>(bin), w.nBins);
      }
    }
    w.progress[s] = stored;
  }
}

void Histoizer::AddCount(int eventIndex, int unitIndex, int bin, int nBins) {
  auto& holder = m_counts[eventIndex];
  if (!holder) {
    holder = std::make_unique<EventHistosHolder>();
    holder->nBins = nBins;
  }
  if (bin >= holder->nBins) return;
  auto& counts = holder->counts[unitIndex];
  if (!counts) {
    counts.reset(new uint16_t[holder->nBins]);
    std::fill(counts.get(), counts.get() + holder->nBins, 0);
  }
  if (++counts[bin] > kCountClearLimit) std::fill(counts.get(), counts.get() + holder->nBins, 0);
}

void Histoizer::WriteWindowRecords(SorvaneDocCore& doc, const HistogramWindow& w) {
  RingBuffer<HistogramRecord>* ring = m_pEngine->m_pHistoRing;
  if (!ring) return;
  const EventDef* event = doc.GetEventDef(w.eventIndex);
  double now = WallClockSeconds();
  const int ringBins = ring->PayloadSize() / 2;
  std::lock_guard<std::recursive_mutex> units(doc.m_csUnits);
  std::lock_guard<std::mutex> counts(m_csCounts);
  auto holder = m_counts.find(w.eventIndex);
  for (size_t u = 0; u < doc.m_unitDefs.size(); ++u) {
    const UnitDef* unit = doc.m_unitDefs[u];
    if (!unit) continue;
    std::lock_guard<std::recursive_mutex> lock(ring->m_csConsumer);
    HistogramRecord* r = ring->NextWriteSlot();
    if (!r) return;
    r->pEvent = event;
    r->pUnit = unit;
    r->stampLow = w.trigLow;
    r->stampHigh = w.trigHigh;
    r->dWallTime = now;
    uint16_t* bins = r->Bins();
    std::fill(bins, bins + ringBins, 0);
    if (holder != m_counts.end()) {
      auto c = holder->second->counts.find(static_cast<int>(u));
      if (c != holder->second->counts.end())
        std::memcpy(bins, c->second.get(), sizeof(uint16_t) * std::min(ringBins, holder->second->nBins));
    }
  }
}

}  // namespace quilex::sorvane
