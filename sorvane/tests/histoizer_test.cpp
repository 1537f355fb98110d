// The histogram builder fed with source records directly, step by step.
#include "engine_fixture.h"

#include <algorithm>
#include <numeric>

namespace quilex::sorvane {

namespace {

class Builder : public RoadTest {
 protected:
  void SetUp() override {
    m_doc.m_bAutoAddUnits = false;
    m_doc.AddEvent(new EventDef(1, 5, 0));  // strobe 5
    m_doc.AddUnit(new UnitDef(1, 1));
    BuildRings();
  }
  Histoizer& B() { return *m_engine.m_pHistoizer; }
  std::vector<uint16_t> Counts(int event = 0, int unit = 0) {
    std::vector<uint16_t> c;
    B().CopyCounts(event, unit, c);
    return c;
  }
  int HistogramRecords() { return static_cast<int>(m_engine.m_pHistoRing->Written()); }
};

TEST_F(Builder, SpikesFallInTheirBins) {
  Feed(4, 257, 0x8005, 100000);      // strobe 5 (top bit dropped)
  Feed(1, 1, 1, 100000 + 4000);      // 0.1 s after: bin (4000 + 2000) * 30 / 12000 = 15
  Feed(1, 1, 1, 100000 + 10000);     // exactly at the end: bin 30, not counted
  Feed(1, 1, 1, 100000 - 2000);      // exactly at the start: bin 0
  Feed(1, 1, 1, 100000 + 4000 - 1);  // just below bin 15: bin 14
  EXPECT_TRUE(B().ProcessAvailable());
  std::vector<uint16_t> c = Counts();
  ASSERT_EQ(c.size(), 30u);
  EXPECT_EQ(c[15], 1);
  EXPECT_EQ(c[14], 1);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0), 3);
  EXPECT_EQ(B().EventActivity(0), 1);
  EXPECT_EQ(B().UnitActivity(0), 4);
  EXPECT_EQ(HintCount(2), 1);
}

TEST_F(Builder, NewestSpikeOfABatchIsCountedBeforeItsWindowIsEmitted) {
  // Batch 1: the trigger and the unit's last spike before the boundary.
  Feed(4, 257, 5, 100000);
  Feed(1, 1, 1, 100000 + 400 * 3);
  B().ProcessAvailable();
  // Batch 2: everything after the window's end; a second trigger lets the
  // first window be emitted.
  Feed(4, 257, 5, 200000);
  Feed(1, 1, 1, 210000);
  B().ProcessAvailable();
  ASSERT_EQ(HistogramRecords(), 1);
  HistogramRecord* r = m_engine.m_pHistoRing->Slot(0);
  EXPECT_EQ(r->Stamp(), 100000);
  EXPECT_EQ(r->pUnit, m_doc.GetUnitDef(0));
  EXPECT_EQ(r->pEvent, m_doc.GetEventDef(0));
  EXPECT_EQ(r->Bins()[8], 1);  // (1200 + 2000) / 400
}

// Each histogram record holds the event's accumulated counts through its own
// trial and no further, however the trials fall into batches: computed here
// from the binning rules alone (window -50..250 ms at 40 kHz, 30 bins).
TEST_F(Builder, EachRecordHoldsTheCountsThroughItsOwnTrial) {
  struct Input {
    int64_t stamp;
    bool trigger;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<Input>> batches;
  };
  auto trials = [](std::vector<int64_t> triggers, int64_t step, int perTrial) {
    std::vector<Input> in;
    for (size_t k = 0; k < triggers.size(); ++k) {
      in.push_back({triggers[k], true});
      for (int j = 0; j < perTrial + static_cast<int>(k); ++j) in.push_back({triggers[k] + 301 + step * j, false});
    }
    std::stable_sort(in.begin(), in.end(), [](const Input& a, const Input& b) { return a.stamp < b.stamp; });
    return in;
  };
  auto split = [](const std::vector<Input>& in, std::vector<int64_t> cuts) {
    std::vector<std::vector<Input>> out(cuts.size() + 1);
    for (const Input& i : in) {
      size_t b = 0;
      while (b < cuts.size() && i.stamp >= cuts[b]) ++b;
      out[b].push_back(i);
    }
    return out;
  };
  std::vector<Input> dense;  // spikes every 700 ticks across three overlapping windows
  for (int64_t s = 97001; s < 125000; s += 700) dense.push_back({s, false});
  for (int64_t t : {100000, 104000, 108000}) dense.push_back({t, true});
  std::stable_sort(dense.begin(), dense.end(), [](const Input& a, const Input& b) { return a.stamp < b.stamp; });
  const Case cases[] = {
      {"several trials in one batch", {trials({100000, 120000, 140000, 160000}, 450, 1)}},
      {"one trial per batch", split(trials({100000, 120000, 140000}, 450, 2), {115000, 135000})},
      {"overlapping trials in one batch", {dense}},
      {"overlapping trials across batches", split(dense, {103000, 109500, 112000})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    B().Reset();
    uint64_t firstRecord = m_engine.m_pHistoRing->Written();
    std::vector<int64_t> triggers, spikes;
    for (const auto& batch : c.batches) {
      for (const Input& i : batch) {
        Feed(i.trigger ? 4 : 1, i.trigger ? 257 : 1, i.trigger ? 5 : 1, i.stamp);
        (i.trigger ? triggers : spikes).push_back(i.stamp);
      }
      B().ProcessAvailable();
    }
    // A late trigger lets every window above finish; its own window waits.
    Feed(4, 257, 5, 5000000);
    Feed(1, 1, 1, 5000100);
    B().ProcessAvailable();

    ASSERT_EQ(m_engine.m_pHistoRing->Written() - firstRecord, triggers.size());
    std::vector<int> cumulative(30, 0);
    for (size_t k = 0; k < triggers.size(); ++k) {
      for (int64_t s : spikes) {
        int64_t d = s - (triggers[k] - 2000);
        if (d >= 0 && s <= triggers[k] + 10000 && d * 30 / 12000 < 30) ++cumulative[d * 30 / 12000];
      }
      const HistogramRecord* r = m_engine.m_pHistoRing->Slot(static_cast<uint32_t>(firstRecord + k));
      ASSERT_EQ(r->Stamp(), triggers[k]);
      EXPECT_EQ(std::vector<int>(r->Bins(), r->Bins() + 30), cumulative) << "trial " << k;
    }
  }
}

// A replay that ends, or a rig that pauses, sends nothing more: the windows
// that ended before the newest stamp taken are emitted on the next quiet
// step, not held until data that may never come.  The newest window waits.
TEST_F(Builder, AQuietSourceLetsFinishedWindowsGo) {
  for (int64_t t : {100000, 120000, 140000, 160000}) {
    Feed(4, 257, 5, t);
    Feed(1, 1, 1, t + 1200);
  }
  Feed(1, 1, 1, 200000);
  B().ProcessAvailable();  // all of it in one batch: its oldest stamp holds every window
  EXPECT_EQ(HistogramRecords(), 0);
  EXPECT_FALSE(B().ProcessAvailable());  // nothing new
  ASSERT_EQ(HistogramRecords(), 3);
  for (int k = 0; k < 3; ++k) {
    const HistogramRecord* r = m_engine.m_pHistoRing->Slot(static_cast<uint32_t>(k));
    EXPECT_EQ(r->Stamp(), 100000 + 20000 * k);
    EXPECT_EQ(r->Bins()[8], k + 1) << "trial " << k;  // (1200 + 2000) / 400, accumulated
  }
  B().ProcessAvailable();  // quiet again: nothing twice
  EXPECT_EQ(HistogramRecords(), 3);
  EXPECT_EQ(Counts()[8], 4);  // the newest window is binned, not emitted
}

TEST_F(Builder, TriggerNearTheClockStart) {
  Feed(4, 257, 5, 1000);  // 1000 + pre < 0: the window still starts at t + pre
  Feed(1, 1, 1, 1000 + 400);
  B().ProcessAvailable();
  EXPECT_EQ(Counts()[6], 1);  // (400 + 2000) / 400
}

TEST_F(Builder, AutoAddStopsAtTheLimit) {
  m_doc.m_bAutoAddUnits = true;
  m_doc.m_uiMaxToAutoAdd = 3;
  m_doc.m_bAutoAddEvents = true;
  for (int ch = 1; ch <= 5; ++ch) Feed(1, ch, 2, 1000 * ch);
  Feed(1, 9, 0, 9000);  // unsorted spikes are never added
  for (int v = 1; v <= 5; ++v) Feed(4, 257, v, 10000 + v);
  B().ProcessAvailable();
  EXPECT_EQ(m_doc.GetUnitCount(), 3);
  EXPECT_EQ(m_doc.FindUnit(2, 2), 2);
  EXPECT_EQ(m_doc.FindUnit(3, 2), -1);
  EXPECT_EQ(m_doc.GetEventCount(), 3);
  EXPECT_EQ(m_doc.GetResponseCount(), 3);
  EXPECT_EQ(m_engine.m_pResponseRing->PayloadSize(), 3 * 24);  // re-shaped for the new units
}

TEST_F(Builder, CaptureOfTheNextUnknownUnitAndEvent) {
  B().m_iUnitCaptureState.store(1);
  B().m_iEventCaptureState.store(2);
  Feed(4, 3, 0, 100);  // an individual event: not what is waited for
  Feed(4, 257, 9, 200);
  Feed(1, 4, 2, 300);
  B().ProcessAvailable();
  EXPECT_EQ(B().m_iEventCaptureState.load(), 4);
  EXPECT_EQ(B().GetCapturedEvent().m_type, 1);
  EXPECT_EQ(B().GetCapturedEvent().m_value, 9);
  EXPECT_EQ(B().m_iUnitCaptureState.load(), 2);
  EXPECT_EQ(B().GetCapturedUnit().m_chan, 4);
}

TEST_F(Builder, MoreOpenWindowsThanTheTableHolds) {
  // 1500 triggers in one batch: the oldest windows are finished off before
  // their slots are reused, none is overwritten while open.
  for (int k = 0; k < 1500; ++k) {
    Feed(4, 257, 5, 100000 + k * 20000);
    Feed(1, 1, 1, 100000 + k * 20000 + 400 * 2);
  }
  B().ProcessAvailable();
  Feed(1, 1, 1, 1000000000);
  B().ProcessAvailable();
  EXPECT_EQ(HistogramRecords(), 1499);
  EXPECT_EQ(Counts()[7], 1500);
  // The windows finished off early carry the counts up to themselves.
  RingBuffer<HistogramRecord>& ring = *m_engine.m_pHistoRing;
  for (uint32_t k = 0; k < 1500 - 1024; k += 17) EXPECT_EQ(ring.Slot(k)->Bins()[7], k + 1) << k;
  for (uint32_t k = 0; k < 1499; ++k) ASSERT_EQ(ring.Slot(k)->Stamp(), 100000 + k * 20000) << k;
}

TEST_F(Builder, TablesAreBoundedNotOverrun) {
  // List indices past the activity counters: nothing is written outside the table.
  m_doc.m_bAutoAddUnits = true;
  m_doc.m_bAutoReOrderUnits = false;
  m_doc.m_uiMaxToAutoAdd = 5000;
  m_doc.m_uiResponseBufferSize = 2;  // re-shaped for every new unit: keep it small
  for (int k = 0; k < kActivityCounters + 10; ++k) Feed(1, 1 + k / 26, 1 + k % 26, 1000 + k);
  Feed(4, 257, 5, 100000);
  B().ProcessAvailable();
  m_engine.WaitForHelpers();
  EXPECT_EQ(m_doc.GetUnitCount(), kActivityCounters + 10);
  EXPECT_EQ(B().UnitActivity(999), 1);
  EXPECT_EQ(B().UnitActivity(kActivityCounters + 5), 0);  // beyond the counters
}

TEST_F(Builder, CountsClearPastTheLimit) {
  Feed(4, 257, 5, 100000);
  int64_t at = 100000 - 2000 + 400 * 4;
  for (int k = 0; k < 61439; ++k) {
    Feed(1, 1, 1, at);
    if (k % 5000 == 4999) B().ProcessAvailable();  // within the unit's stamp ring
  }
  B().ProcessAvailable();
  EXPECT_EQ(Counts()[4], 61439);
  Feed(1, 1, 1, at);
  B().ProcessAvailable();
  EXPECT_EQ(Counts()[4], 0);
}

TEST_F(Builder, HistogramsNeverMoveToAnotherEvent) {
  // Counts are kept per event index: when the event list changes order or
  // length, the builder starts afresh instead of showing them under another event.
  m_doc.AddEvent(new EventDef(1, 6, 0));
  Feed(4, 257, 6, 100000);
  Feed(1, 1, 1, 100100);
  B().ProcessAvailable();
  ASSERT_FALSE(Counts(1).empty());
  EventDef first(1, 5, 0);
  ASSERT_TRUE(m_doc.DeleteEvent(&first));
  EXPECT_TRUE(Counts(0).empty());
  EXPECT_TRUE(Counts(1).empty());
  // The records read before the reset are not read again (strobe 6 is event 0 now).
  EXPECT_FALSE(B().ProcessAvailable());
  EXPECT_TRUE(Counts(0).empty());
  m_doc.AddEvent(new EventDef(1, 1, 0));
  Feed(4, 257, 1, 200000);
  Feed(1, 1, 1, 200100);
  B().ProcessAvailable();
  m_doc.AlphabetizeEvents();
  EXPECT_TRUE(Counts(0).empty());
  EXPECT_EQ(m_doc.GetEventDef(0)->m_value, 1);
}

TEST_F(Builder, ResetStartsAfresh) {
  Feed(4, 257, 5, 100000);
  Feed(1, 1, 1, 100100);
  B().ProcessAvailable();
  B().Reset();
  std::vector<uint16_t> c;
  EXPECT_FALSE(B().CopyCounts(0, 0, c));
  EXPECT_EQ(B().SourcePosition(), m_engine.m_pSourceRing->WrittenCount());
  EXPECT_FALSE(B().ProcessAvailable());
  EXPECT_EQ(B().EventActivity(0), 0);
}

}  // namespace

}  // namespace quilex::sorvane
