// What the views read from the data road, taken as copies so that painting
// never touches the workers' storage: each unit's accumulated histogram for
// an event (copied under the histogram builder's lock), the newest response
// record of every response definition (read under the document's response
// lock and the ring's consumer lock, never more units than the record holds),
// and the builder's activity counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quilex::sorvane {
class SorvaneEngine;
class SorvaneDocCore;
class UnitDef;
class ResponseDef;
}  // namespace quilex::sorvane

namespace quilex::sorvane::views {

// Accumulated histograms of every unit (by list position) for one event.
struct HistogramSet {
  int event = -1;
  int bins = 0;
  // One entry per unit position; empty where the builder has none.
  std::vector<std::vector<uint16_t>> counts;

  bool Has(int unit) const { return unit >= 0 && unit < static_cast<int>(counts.size()) && !counts[unit].empty(); }
  unsigned Largest() const;
  // Copies the histograms of the first `units` units for `event` (none
  // when the event is not valid).
  void Take(SorvaneEngine& engine, int event, int units);
  void Clear() {
    event = -1;
    counts.clear();
  }
};

// The newest response record of every response definition.
struct ResponseTable {
  int units = 0;                            // units each row holds
  int responses = 0;                        // response definitions, by list position
  std::vector<int> ordinal;                 // by position
  std::vector<uint8_t> valid;               // by position: a record was found
  std::vector<double> mean, spread, count;  // [position * units + unit]

  double Mean(int pos, int unit) const { return mean[static_cast<size_t>(pos) * units + unit]; }
  double Spread(int pos, int unit) const { return spread[static_cast<size_t>(pos) * units + unit]; }
  double Count(int pos, int unit) const { return count[static_cast<size_t>(pos) * units + unit]; }
};
// False (and nothing read) when there is no response ring or it is empty.
bool ReadNewestResponses(SorvaneEngine& engine, SorvaneDocCore& doc, ResponseTable& out);

}  // namespace quilex::sorvane::views
