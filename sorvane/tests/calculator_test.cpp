// The calculator over hand-made histogram records.
#include "engine_fixture.h"

#include <cmath>

namespace quilex::sorvane {

namespace {

class Calc : public RoadTest {
 protected:
  void SetUp() override {
    m_doc.m_TCLimitMode = 0;
    m_doc.AddEvent(new EventDef(1, 1, 0));
    m_doc.AddEvent(new EventDef(1, 2, 0));
    m_doc.AddUnit(new UnitDef(1, 1));
    m_doc.AddUnit(new UnitDef(2, 1));
    BuildRings();
  }

  // A histogram record whose response window (bins 2..7) holds sum counts
  // and whose background window (bins 20..25) holds bkg counts.
  void Record(int event, int unit, int64_t stamp, int sum, int bkg = 0) {
    const EventDef* e = m_doc.GetEventDef(event);  // list locks before ring locks
    const UnitDef* u = m_doc.GetUnitDef(unit);
    RingBuffer<HistogramRecord>& ring = *m_engine.m_pHistoRing;
    std::lock_guard<std::recursive_mutex> lock(ring.m_csConsumer);
    HistogramRecord* r = ring.NextWriteSlot();
    r->pEvent = e;
    r->pUnit = u;
    r->stampLow = static_cast<uint32_t>(stamp);
    r->stampHigh = static_cast<int32_t>(stamp >> 32);
    std::fill(r->Bins(), r->Bins() + 30, 0);
    r->Bins()[2] = static_cast<uint16_t>(sum / 2);
    r->Bins()[7] = static_cast<uint16_t>(sum - sum / 2);
    r->Bins()[1] = 50;  // outside the window
    r->Bins()[21] = static_cast<uint16_t>(bkg);
  }

  const double* Values(int response) {
    m_clock.Advance(10);
    EXPECT_GE(m_engine.m_pCalculator->Recalculate(), 1);
    int32_t slot = m_engine.FindResponseRecord(m_doc.GetResponseDef(response));
    EXPECT_GE(slot, 0);
    return m_engine.m_pResponseRing->Slot(slot)->Values();
  }
};

TEST_F(Calc, MeanSdSemOfSuccessiveRecords) {
  Record(0, 0, 1000, 5);
  Record(1, 0, 1500, 40);  // another event: only raises the latest stamp
  Record(0, 0, 2000, 8);
  Record(0, 0, 3000, 12);
  const double* v = Values(0);
  EXPECT_DOUBLE_EQ(v[0], 3.5);
  EXPECT_NEAR(v[1], 0.70710678, 1e-8);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[3 + 2], 0);  // unit 2 has no record
  m_doc.m_TCErrBars = 1;
  EXPECT_NEAR(Values(0)[1], 0.5, 1e-12);
  m_doc.m_TCYAxis = 1;  // per second over the whole -50..250 ms window
  EXPECT_NEAR(Values(0)[0], 3.5 / 0.3, 1e-9);
  int32_t slot = m_engine.FindResponseRecord(m_doc.GetResponseDef(0));
  EXPECT_EQ(m_engine.m_pResponseRing->Slot(slot)->latestLow, 3000u);
}

// One record filled on its own: the record names its definition, the
// calculator finds the units and the record's room itself.
TEST_F(Calc, ComputeFillsTheRecordItIsGiven) {
  Record(0, 0, 1000, 5);
  Record(0, 1, 1200, 2);
  Record(0, 0, 2000, 8);
  Record(0, 1, 2200, 9);
  Record(0, 0, 3000, 12);
  RingBuffer<ResponseRecord>& ring = *m_engine.m_pResponseRing;
  std::lock_guard<std::recursive_mutex> lock(ring.m_csConsumer);
  ResponseRecord* r = ring.NextWriteSlot();
  ASSERT_NE(r, nullptr);
  r->pResponse = m_doc.GetResponseDef(0);
  std::fill(r->Values(), r->Values() + 6, -1.0);  // whatever the slot held before
  m_engine.m_pCalculator->Compute(r);
  const double* v = r->Values();
  EXPECT_DOUBLE_EQ(v[0], 3.5);
  EXPECT_NEAR(v[1], 0.70710678, 1e-8);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[3], 7);  // unit 2: one trial, no spread
  EXPECT_EQ(v[4], 0);
  EXPECT_EQ(v[5], 1);
  EXPECT_EQ(r->latestLow, 3000u);
  // Another definition's event: every unit stays zero.
  r->pResponse = m_doc.GetResponseDef(1);
  m_engine.m_pCalculator->Compute(r);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r->Values()[k], 0) << k;
}

TEST_F(Calc, ClearedCountsDropThePair) {
  Record(0, 0, 1000, 5);
  Record(0, 0, 2000, 9);
  Record(0, 0, 3000, 2);  // cleared in between: 2 - 9 < 0
  Record(0, 0, 4000, 6);
  // Newest first: 6 - 2 = 4; then 2 - 9 and 2 - 5 are negative and skipped.
  const double* v = Values(0);
  EXPECT_EQ(v[2], 1);
  EXPECT_EQ(v[0], 4);
}

TEST_F(Calc, LimitByTrialsStopsForAllUnits) {
  for (int k = 0; k < 10; ++k) {
    Record(0, 0, 1000 * k, 3 * k);
    Record(0, 1, 1000 * k + 1, 10 * k);
  }
  m_doc.SetStatOptions(2, 2.0, 4);
  const double* v = Values(0);
  EXPECT_EQ(v[2], 4);
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[5], 4);
  EXPECT_EQ(v[3], 10);
}

TEST_F(Calc, LimitByTimeZeroUntilOneEpochHasPassed) {
  for (int k = 0; k < 10; ++k) Record(0, 0, 40000 * k, 2 * k);
  m_engine.m_llFirstTimeStamp.store(0);
  m_doc.SetStatOptions(1, 2.0, 5.0);
  m_engine.m_dElapsedRunTime.store(4.0);
  EXPECT_EQ(Values(0)[2], 0);
  m_engine.m_dElapsedRunTime.store(9.0);  // cutoff at 4 s: records 4..9, five trials
  const double* v = Values(0);
  EXPECT_EQ(v[2], 5);
  EXPECT_EQ(v[0], 2);
}

TEST_F(Calc, BackgroundWindowAndBinRanges) {
  Record(0, 0, 1000, 5, 1);
  Record(0, 0, 2000, 9, 2);
  Record(0, 0, 3000, 15, 5);
  m_doc.m_TCBackgrounding = 2;
  m_doc.SetBkgResponseRange(20, 25);
  const double* v = Values(0);
  EXPECT_EQ(v[0], ((4 - 1) + (6 - 3)) / 2.0);
  m_doc.m_TCBackgrounding = 0;
  // A range of -1 (whole histogram) or past the last bin stays inside the histogram.
  for (auto [lo, hi] : {std::pair{-1, -1}, {-1, 500}, {0, 29}}) {
    m_doc.SetDefaultResponseRange(lo, hi);
    EXPECT_EQ(Values(0)[0], 5 + 2) << lo << " " << hi;  // window and background bins together
  }
  m_doc.SetDefaultResponseRange(25, 3);  // empty: no trials
  EXPECT_EQ(Values(0)[2], 0);
}

TEST_F(Calc, FirstDefinitionAsBackgroundRecalculatesEveryStep) {
  Record(0, 0, 1000, 1);
  Record(0, 0, 2000, 3);
  Record(1, 0, 1500, 10);
  Record(1, 0, 2500, 20);
  m_doc.m_TCBackgrounding = 1;
  m_doc.m_iBkgVar = 0;
  const double* v = Values(1);
  EXPECT_EQ(v[0], 10 - 2);
  EXPECT_EQ(m_doc.GetResponseDef(0)->m_dLastCalcTime, 0.0);
  EXPECT_EQ(m_engine.m_pCalculator->Recalculate(), 1);  // no interval wait
}

TEST_F(Calc, ResponseRecordsNeverOutgrowTheirRing) {
  // Units added while the ring still has its old shape: only the units
  // the record has room for are written.
  Record(0, 0, 1000, 1);
  Record(0, 0, 2000, 4);
  m_engine.m_bInlineHelpers = false;
  m_doc.m_unitDefs.push_back(new UnitDef(3, 3));  // no re-shape yet
  const double* v = Values(0);
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(m_engine.m_pResponseRing->PayloadSize(), 2 * 24);
}

}  // namespace

}  // namespace quilex::sorvane
