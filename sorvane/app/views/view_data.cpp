/*
 * Copies histograms and response records out of the engine into plain vectors, so that callers can
 * work on them after the locks are released. Both readers size and clear their output before
 * filling it.
 */
#include "view_data.h"

#include <sorvane/histoizer.h>
#include <sorvane/ring_buffer.h>
#include <sorvane/sorvane_doc.h>
#include <sorvane/sorvane_engine.h>

#include <algorithm>
#include <mutex>

namespace quilex::sorvane::views {

unsigned HistogramSet::Largest() const {
  unsigned b = 0;
  for (const auto& h : counts)
    for (uint16_t c : h) b = std::max<unsigned>(b, c);
  return b;
}

void HistogramSet::Take(SorvaneEngine& engine, int eventIndex, int units) {
  event = eventIndex;
  // Every entry starts empty, so after the early return below Has is false for each unit instead
  // of showing the previous event's data.
  counts.assign(std::max(units, 0), {});
  SorvaneDocCore* doc = engine.GetDocument();
  bins = doc ? doc->m_NHistoBins : 0;
  if (!engine.m_pHistoizer || eventIndex < 0) return;
  for (int i = 0; i < units; ++i) engine.m_pHistoizer->CopyCounts(eventIndex, i, counts[i]);
}

bool ReadNewestResponses(SorvaneEngine& engine, SorvaneDocCore& doc, ResponseTable& out) {
  RingBuffer<ResponseRecord>* ring = engine.m_pResponseRing;
  if (!ring || ring->WrittenCount() == 0) return false;
  std::lock_guard<std::recursive_mutex> responses(doc.m_csResponses);
  std::lock_guard<std::recursive_mutex> consumer(ring->m_csConsumer);
  // A unit takes three doubles, 24 bytes, in a record: a payload of 240 bytes holds 10 units, and
  // further units are cut off to keep the reads below inside the slot.
  const int capacity = ring->PayloadSize() / 24;
  out.units = std::min(doc.GetUnitCount(), capacity);
  out.responses = static_cast<int>(doc.m_varDefs.size());
  const size_t cells = static_cast<size_t>(out.responses) * std::max(out.units, 0);
  out.ordinal.assign(out.responses, -1);
  out.valid.assign(out.responses, 0);
  out.mean.assign(cells, 0.0);
  out.spread.assign(cells, 0.0);
  out.count.assign(cells, 0.0);
  for (int i = 0; i < out.responses; ++i) {
    const ResponseDef* def = doc.m_varDefs[i];
    out.ordinal[i] = def->m_iOrdinal;
    int32_t slot = engine.FindResponseRecord(def);
    // A definition without a record keeps valid at 0 and its row of zeros, so callers must check
    // valid to tell it from a true zero mean.
    if (slot < 0) continue;
    out.valid[i] = 1;
    const double* v = ring->Slot(static_cast<uint32_t>(slot))->Values();
    for (int j = 0; j < out.units; ++j) {
      const size_t at = static_cast<size_t>(i) * out.units + j;
      out.mean[at] = v[3 * j];
      out.spread[at] = v[3 * j + 1];
      out.count[at] = v[3 * j + 2];
    }
  }
  return true;
}

}  // namespace quilex::sorvane::views
