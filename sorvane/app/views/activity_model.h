// What the activity bar views show: one count or rate per item (indexed by
// the item's display ordinal), bar heights as fractions of a scale top that
// only grows until it is reset.  No windows here.
#pragma once

#include <sorvane/logger.h>

#include <cstdint>
#include <vector>

namespace quilex::sorvane::views {

class ActivityModel {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // unitView: previous counts start as "none", so that a unit's first rate
  // comes at the second update; the event view starts them at 0.
  explicit ActivityModel(bool unitView);

  // Reset of the tables (construction and hint 15): heights 0, the clock
  // mark now, previous counts 0 or none.  Counts and rates stay.
  void ResetTables(double now);
  void ResetRange() { m_range.Reset(); }

  struct Item {
    int ordinal;     // where the item's values are kept
    uint32_t count;  // the builder's counter for it
  };
  // A statistics update; returns true when the bars changed (and the
  // view should repaint), false when the scale top is still 0.
  bool Update(const std::vector<Item>& items, int n, bool rateMode, double now);

  double Top() const { return m_range.m_dMax; }
  double Height(int ordinal) const { return At(m_heights, ordinal); }
  uint32_t Count(int ordinal) const;
  double Rate(int ordinal) const { return At(m_rates, ordinal); }
  bool DataValid() const { return m_bDataValid; }

 private:
  static double At(const std::vector<double>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0.0;
  }
  void Grow(int n);

  bool m_bUnitView;
  bool m_bDataValid = false;
  RunningStats m_range;
  std::vector<double> m_heights;
  std::vector<uint32_t> m_counts;
  std::vector<uint32_t> m_previous;
  std::vector<double> m_rates;
  double m_dLastUpdate = 0;
};

}  // namespace quilex::sorvane::views
