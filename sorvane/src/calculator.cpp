/*
 * Turns running histogram counts into per-unit response values: a mean, a spread and a trial count
 * for each response definition. Step runs one pass, posts hint 3 when records were written and
 * sleeps 100 ms. Within a pass Recalculate holds the document's response lock and the response
 * ring's consumer lock, computes the background response first so that the others can subtract it,
 * and then fills a record for each remaining definition. Compute walks the histogram ring from the
 * newest record back and takes the difference between successive records of a unit as one trial.
 */
#include <sorvane/calculator.h>

#include <sorvane/clock.h>
#include <sorvane/ring_buffer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

namespace quilex::sorvane {

Calculator::Calculator(SorvaneEngine* engine) : m_pEngine(engine) {}

Calculator::~Calculator() { QuilMonThread::Stop(true); }

// Recalculate answers -1 without a document, ring or definition, which makes the step return
// false; 0, when the interval has not yet run out, still counts as success.
bool Calculator::Step() {
  int written = Recalculate();
  if (written > 0) m_pEngine->PostViewUpdate(3);
  SorvaneSleep(100);
  return written >= 0;
}

ResponseRecord* Calculator::TakeRecord(const ResponseDef* definition, double now) {
  RingBuffer<ResponseRecord>* ring = m_pEngine->m_pResponseRing;
  ResponseRecord* r = ring->NextWriteSlot();
  if (!r) return nullptr;
  r->latestLow = 0;
  r->latestHigh = 0;
  r->dCalcTime = now;
  r->pResponse = definition;
  // The limits start as an empty range, so the first finite value compared with them replaces
  // both.
  r->dMin = DBL_MAX;
  r->dMax = -DBL_MAX;
  return r;
}

int Calculator::Recalculate() {
  SorvaneDocCore* doc = m_pEngine->GetDocument();
  RingBuffer<ResponseRecord>* ring = m_pEngine->m_pResponseRing;
  if (!doc || !ring) return -1;
  double now = WallClockSeconds();
  std::lock_guard<std::recursive_mutex> responses(doc->m_csResponses);
  if (doc->m_varDefs.empty()) return -1;
  ResponseDef* first = doc->m_varDefs.front();
  // The first definition's time and interval decide for the whole list: with an interval of 0.5 s,
  // a pass 0.3 s after its last calculation returns 0.
  if (now - first->m_dLastCalcTime < first->m_dRecalcInterval) return 0;
  m_pBackgroundRecord = nullptr;
  int bkg = doc->GetBackgroundResponseIndex();
  const ResponseDef* bkgDef = doc->GetResponseDef(bkg);
  // The records stay under the ring's consumer lock while they are filled.
  std::lock_guard<std::recursive_mutex> consumer(ring->m_csConsumer);
  if (bkgDef) {
    if (ResponseRecord* r = TakeRecord(bkgDef, now)) {
      Compute(r);
      m_pBackgroundRecord = r;
    }
  }
  int written = 0;
  for (ResponseDef* def : doc->m_varDefs) {
    if (def == bkgDef) continue;
    ResponseRecord* r = TakeRecord(def, now);
    if (!r) break;
    Compute(r);
    def->m_dLastCalcTime = now;
    ++written;
  }
  // The pointer leads into a ring slot filled under the consumer lock, so it is dropped before
  // that lock is released.
  m_pBackgroundRecord = nullptr;
  return written;
}

void Calculator::Compute(ResponseRecord* record) {
  SorvaneDocCore* doc = m_pEngine->GetDocument();
  RingBuffer<ResponseRecord>* ring = m_pEngine->m_pResponseRing;
  RingBuffer<HistogramRecord>* histo = m_pEngine->m_pHistoRing;
  if (!record || !ring) return;
  // A record holds a mean, a spread and a count per unit it has room for.
  const int unitCapacity = ring->PayloadSize() / 24;
  // The unit list as it stands; the unit lock comes after the response lock
  // of a step, as everywhere in the document, and is not held for the walk.
  std::vector<const UnitDef*> units;
  if (doc) {
    std::lock_guard<std::recursive_mutex> lock(doc->m_csUnits);
    units.assign(doc->m_unitDefs.begin(), doc->m_unitDefs.end());
  }
  const ResponseDef* R = record->pResponse;
  const int nUnits = std::min<int>(static_cast<int>(units.size()), unitCapacity);
  double* values = record->Values();
  // Zeroing the whole capacity ahead of the early returns keeps numbers from an earlier use of the
  // slot out of the record; a unit without trials reads as zeros.
  std::fill(values, values + 3 * static_cast<size_t>(unitCapacity), 0.0);
  if (!doc || !histo || !R || nUnits <= 0) return;

  const int mode = doc->m_TCLimitMode;
  int64_t cutoff = 0;
  if (mode == 1) {
    // With 100 s elapsed and an epoch of 30 s, d is 70, and records stamped earlier than 70 s
    // after the first time stamp are left out.
    double d = m_pEngine->m_dElapsedRunTime.load() - R->m_dCalcEpoch;
    if (d < 0) return;
    cutoff = m_pEngine->m_llFirstTimeStamp.load() + m_pEngine->SecondsToTicks(d);
  }

  // Bins of the response and background windows, kept inside the histogram
  // (-1 as a first bin means the whole histogram).
  const int nBins = histo->PayloadSize() / 2;
  auto range = [nBins](int lo, int hi, int& a, int& b) {
    if (lo == -1) {
      a = 0;
      b = hi == -1 ? nBins - 1 : hi;
    } else {
      a = lo;
      b = hi == -1 ? nBins - 1 : hi;
    }
    a = std::max(a, 0);
    b = std::min(b, nBins - 1);
  };
  int lo, hi, bkgLo, bkgHi;
  range(R->m_iMinBin, R->m_iMaxBin, lo, hi);
  range(doc->m_iBkgResponseRangeMinBin, doc->GetBackgroundMaxBin(), bkgLo, bkgHi);
  if (doc->m_iBkgResponseRangeMinBin == -1) bkgLo = 0;
  const bool bkgWindow = doc->m_TCBackgrounding == 2;
  auto windowSum = [](const HistogramRecord* h, int a, int b) {
    double s = 0;
    const uint16_t* bins = h->Bins();
    for (int k = a; k <= b; ++k) s += bins[k];
    return s;
  };

  // The unit pointers serve purely as keys from here on and are not dereferenced, since the unit
  // lock is already released.
  std::unordered_map<const UnitDef*, int> index;
  for (int u = 0; u < nUnits; ++u) index.emplace(units[u], u);
  std::vector<bool> hasLast(nUnits, false);
  std::vector<double> lastSum(nUnits, 0), lastBkg(nUnits, 0);
  std::vector<double> count(nUnits, 0), sum(nUnits, 0), sumsq(nUnits, 0);
  int64_t latest = 0;
  const EventDef* event = R->m_pEventDef;

  {
    std::lock_guard<std::recursive_mutex> lock(histo->m_csConsumer);
    histo->WalkFromNewest([&](uint32_t, HistogramRecord* h) {
      int64_t stamp = h->Stamp();
      latest = std::max(latest, stamp);
      if (mode == 1 && stamp < cutoff) return false;
      if (!event || h->pEvent != event) return true;
      auto it = index.find(h->pUnit);
      if (it == index.end()) return true;
      int u = it->second;
      if (mode == 2 && count[u] >= R->m_dCalcEpoch) return false;
      double s = lo <= hi ? windowSum(h, lo, hi) : 0;
      double b = bkgWindow && bkgLo <= bkgHi ? windowSum(h, bkgLo, bkgHi) : 0;
      // The newest matching record of a unit is just the baseline; a trial needs an older record
      // to subtract from it.
      if (!hasLast[u]) {
        hasLast[u] = true;
        lastSum[u] = s;
        lastBkg[u] = b;
        return true;
      }
      // Sums of 12, 9 and 7, newest first, give trials of 3 and 2: count 2, sum 5, sumsq 13.
      double r = lastSum[u] - s;
      if (r < 0) return true;    // the counts were cleared in between
      if (lo > hi) return true;  // an empty response window has no trials
      if (bkgWindow) r -= lastBkg[u] - b;
      sum[u] += r;
      sumsq[u] += r * r;
      count[u] += 1;
      lastSum[u] = s;
      lastBkg[u] = b;
      return true;
    });
  }
  record->latestLow = static_cast<uint32_t>(latest);
  record->latestHigh = static_cast<int32_t>(latest >> 32);

  double c = 1.0;
  // A window of 4000 ticks at 40000 ticks per second makes c 0.1, so a mean of 2.5 counts becomes
  // 25 per second.
  if (doc->m_TCYAxis == 1) c = static_cast<double>(doc->WindowTicks()) / m_pEngine->m_dTicksPerSecond.load();
  // A window without a tick has no rate: nothing is written rather than
  // values that are not numbers (the binning checks keep such windows out).
  const bool rated = c > 0 && std::isfinite(c);
  const ResponseRecord* bkgRecord = m_pBackgroundRecord != record ? m_pBackgroundRecord : nullptr;
  for (int j = 0; j < nUnits; ++j) {
    double N = count[j];
    if (N == 0 || !rated) continue;
    double mean = sum[j] / N / c;
    double spread = 0;
    if (N >= 2) {
      // Sample variance from the running sums: count 2, sum 5 and sumsq 13 give (26 - 25) / 2 =
      // 0.5. Rounding can push it slightly below zero, hence the max before the root.
      double var = (N * sumsq[j] - sum[j] * sum[j]) / (N * (N - 1));
      spread = std::sqrt(std::max(var, 0.0)) / c;
      if (doc->m_TCErrBars == 1) spread /= std::sqrt(N);
    }
    if (doc->m_TCBackgrounding == 1 && bkgRecord) mean -= bkgRecord->Values()[3 * j];
    values[3 * j] = mean;
    values[3 * j + 1] = spread;
    values[3 * j + 2] = N;
  }
}

}  // namespace quilex::sorvane
