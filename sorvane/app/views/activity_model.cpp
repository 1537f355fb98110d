#include "activity_model.h"

#include <algorithm>

namespace quilex::sorvane::views {

ActivityModel::ActivityModel(bool unitView) : m_bUnitView(unitView) { ResetTables(0); }

void ActivityModel::Grow(int n) {
  if (n <= static_cast<int>(m_counts.size())) return;
  m_heights.resize(n, 0.0);
  m_counts.resize(n, 0);
  m_previous.resize(n, m_bUnitView ? kNone : 0);
  m_rates.resize(n, 0.0);
}

void ActivityModel::ResetTables(double now) {
  std::fill(m_heights.begin(), m_heights.end(), 0.0);
  std::fill(m_previous.begin(), m_previous.end(), m_bUnitView ? kNone : 0u);
  m_dLastUpdate = now;
}

uint32_t ActivityModel::Count(int ordinal) const {
  return ordinal >= 0 && ordinal < static_cast<int>(m_counts.size()) ? m_counts[ordinal] : 0;
}

bool ActivityModel::Update(const std::vector<Item>& items, int n, bool rateMode, double now) {
  for (const Item& it : items) Grow(it.ordinal + 1);
  Grow(n);
  double m = 0;
  if (rateMode) {
    double dt = now - m_dLastUpdate;
    for (const Item& it : items) {
      if (it.ordinal < 0) continue;
      const int k = it.ordinal;
      if (!m_bUnitView) m_previous[k] = m_counts[k];
      if (m_previous[k] != kNone || !m_bUnitView) {
        // A counter that went back (the builder started afresh) gives
        // no activity, not a difference that wrapped round.
        double diff = static_cast<double>(it.count) - static_cast<double>(m_previous[k]);
        double rate = dt > 0 ? diff / dt : 0.0;
        m_rates[k] = rate < 0 ? 0.0 : rate;
      }
      m_counts[k] = it.count;
      m_previous[k] = m_counts[k];
      m = std::max(m, m_rates[k]);
    }
  } else {
    for (const Item& it : items) {
      if (it.ordinal < 0) continue;
      m_counts[it.ordinal] = it.count;
      m = std::max(m, static_cast<double>(it.count));
    }
  }
  m_range.Add(m * 1.1);
  // The rates of the next update are over the interval from now, also
  // when there is nothing to show yet.
  if (rateMode) m_dLastUpdate = now;
  double top = m_range.m_dMax;
  if (top == 0) return false;
  for (int j = 0; j < n && j < static_cast<int>(m_heights.size()); ++j)
    m_heights[j] = (rateMode ? m_rates[j] : static_cast<double>(m_counts[j])) / top;
  m_bDataValid = true;
  return true;
}

}  // namespace quilex::sorvane::views
