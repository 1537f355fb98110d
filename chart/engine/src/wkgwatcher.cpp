/*
 * Checks chart values, or their mean, against an upper and a lower limit and shows limits as lines
 * across the plot. Draw runs Evaluate, which picks a test by m_nMode and then calls
 * OnLimitViolated or OnLimitsKept; the built-in tests return 0 when the watched condition is met
 * and 1 when it is not. They call ResolveScope first, since it fills the used bounds and counts
 * that their loops read. DrawContents turns limits into points in m_ownPositions and lets the base
 * class WKGGridLines draw them.
 */
#include <chart/wkgwatcher.h>

#include <chart/wkgraph.h>
#include <chart/wkgtemplate.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(WKGDataWatcher, WKGraphComponent, VERSIONABLE_SCHEMA | 1)

WKGDataWatcher::WKGDataWatcher() : m_ownPositions(10) {
  m_nTypeId = WKG_TYPE_DATAWATCHER;
  m_pPositions = &m_ownPositions;
}

WKGDataWatcher::~WKGDataWatcher() { FreePoints(); }

// The list holds bare POINT pointers and frees only its own nodes, so the points are deleted
// before RemoveAll. DrawContents calls this first, which keeps points from piling up over repeated
// draws.
void WKGDataWatcher::FreePoints() {
  for (POSITION pos = m_ownPositions.GetHeadPosition(); pos;) delete static_cast<POINT*>(m_ownPositions.GetNext(pos));
  m_ownPositions.RemoveAll();
}

void WKGDataWatcher::WriteTemplateKeyword(WKGTemplateWriter* out) { out->WriteLine("datawatcher "); }

void WKGDataWatcher::ClearHighlight(int index, int group) {
  if (!m_pGraph) return;
  WKGraphData* item = m_pGraph->GetDataItem(index, group);
  if (item) item->GetStyle()->m_nObjectStyle &= ~0x00000F00u;
}

void WKGDataWatcher::HighlightItem(int index, int group) {
  OnHighlight(index, group);
  if (!m_pGraph) return;
  WKGraphData* item = m_pGraph->GetDataItem(index, group);
  // Bits 8 to 11 hold the highlight. The old value is cleared before 3 is set, because OR alone
  // would mix the two, such as 4 | 3 = 7.
  if (item) item->GetStyle()->m_nObjectStyle = (item->GetStyle()->m_nObjectStyle & ~0x00000F00u) | 0x00000300u;
}

// With m_bUseDisplayScope set, the first component after the list head that is not a watcher lends
// its scope, provided it derives from WKGDisplayBase. Its steps are written into the watcher's own
// fields and stay there for later calls. A negative bound is open: with 3 groups, a last group of
// -1 or of 9 both give 2.
int WKGDataWatcher::ResolveScope() {
  int fi = m_nFirstIndex, li = m_nLastIndex, fg = m_nFirstGroup, lg = m_nLastGroup;
  if (m_bUseDisplayScope && m_pGraph) {
    POSITION pos = m_pGraph->m_components.GetHeadPosition();
    if (pos) m_pGraph->m_components.GetNext(pos);
    while (pos) {
      auto* c = static_cast<WKGraphComponent*>(m_pGraph->m_components.GetNext(pos));
      if (c->IsKindOf(RUNTIME_CLASS(WKGDataWatcher))) continue;
      const CRuntimeClass* display = CRuntimeClass::FromName("WKGDisplayBase");
      if (display && c->GetRuntimeClass()->IsDerivedFrom(display)) {
        fi = c->m_nFirstIndex, li = c->m_nLastIndex, fg = c->m_nFirstGroup, lg = c->m_nLastGroup;
        m_nIndexStep = c->m_nIndexStep;
        m_nValuesPerItem = c->m_nValuesPerItem;
      }
      break;
    }
  }
  int groups = m_pGraph ? m_pGraph->GetGroupCount() : 0;
  int items = m_pGraph ? m_pGraph->GetMaxGroupSize() : 0;
  m_nFirstGroupUsed = fg < 0 ? 0 : fg;
  // Bounded by the data: a typed scope never sizes the work.
  m_nLastGroupUsed = lg < 0 ? groups - 1 : std::min(lg, groups - 1);
  m_nFirstIndexUsed = fi < 0 ? 0 : fi;
  m_nLastIndexUsed = li < 0 ? items - 1 : std::min(li, items - 1);
  m_nIndexCount = ScopeCount(m_nFirstIndexUsed, m_nLastIndexUsed);
  m_nGroupCount = ScopeCount(m_nFirstGroupUsed, m_nLastGroupUsed);
  return m_nIndexCount;
}

template <class Hit>
int WKGDataWatcher::TestItems(Hit hit) {
  ResolveScope();
  if (!m_pGraph) return 1;
  int result = 1;
  // A step of 0 or less would never advance the loops, so both steps are at least 1.
  int gstep = std::max(1, m_nValuesPerItem), istep = std::max(1, m_nIndexStep);
  for (int g = 0; g < m_nGroupCount; g += gstep) {
    int group = m_nFirstGroupUsed + g;
    int n = m_pGraph->GetGroupSize(group, 0);
    for (int k = 0; k < n - m_nFirstIndexUsed; k += istep) {
      int index = m_nFirstIndexUsed + k;
      double v = m_pGraph->GetValue(index, group);
      if (hit(v)) {
        HighlightItem(index, group);
        result = 0;
      } else {
        // Takes off marks that an earlier evaluation left on items which no longer meet the test.
        ClearHighlight(index, group);
      }
    }
  }
  return result;
}

// Returns NaN when there is no chart or no value, which the average tests report as 1 instead of
// comparing a made-up mean of 0.
double WKGDataWatcher::Mean() {
  ResolveScope();
  if (!m_pGraph) return std::nan("");
  double sum = 0;
  int count = 0;
  int gstep = std::max(1, m_nValuesPerItem), istep = std::max(1, m_nIndexStep);
  for (int g = 0; g < m_nGroupCount; g += gstep) {
    int group = m_nFirstGroupUsed + g;
    int n = m_pGraph->GetGroupSize(group, 0);
    for (int k = 0; k < n - m_nFirstIndexUsed; k += istep) {
      sum += m_pGraph->GetValue(m_nFirstIndexUsed + k, group);
      ++count;
    }
  }
  return count ? sum / count : std::nan("");
}

int WKGDataWatcher::TestAboveUpper() {
  return TestItems([&](double v) { return v >= m_dUpper; });
}
int WKGDataWatcher::TestBelowLower() {
  return TestItems([&](double v) { return v <= m_dLower; });
}
int WKGDataWatcher::TestInsideBand() {
  return TestItems([&](double v) { return m_dLower < v && v < m_dUpper; });
}
int WKGDataWatcher::TestOutsideBand() {
  return TestItems([&](double v) { return v <= m_dLower || v >= m_dUpper; });
}
int WKGDataWatcher::TestAverageAboveUpper() {
  double m = Mean();
  return std::isnan(m) || !(m >= m_dUpper) ? 1 : 0;
}
int WKGDataWatcher::TestAverageBelowLower() {
  double m = Mean();
  return std::isnan(m) || !(m <= m_dLower) ? 1 : 0;
}
// A mean equal to a limit counts as inside here, while TestInsideBand leaves the limits out.
int WKGDataWatcher::TestAverageInsideBand() {
  double m = Mean();
  return std::isnan(m) || !(m_dLower <= m && m <= m_dUpper) ? 1 : 0;
}
int WKGDataWatcher::TestAverageOutsideBand() {
  double m = Mean();
  return std::isnan(m) || !(m <= m_dLower || m >= m_dUpper) ? 1 : 0;
}

int WKGDataWatcher::Evaluate() {
  int r;
  switch (m_nMode) {
    case 0: r = TestAboveUpper(); break;
    case 1: r = TestBelowLower(); break;
    case 2: r = TestAverageAboveUpper(); break;
    case 3: r = TestAverageBelowLower(); break;
    case 4: r = TestInsideBand(); break;
    case 5: r = TestOutsideBand(); break;
    case 6: r = TestAverageInsideBand(); break;
    case 7: r = TestAverageOutsideBand(); break;
    default: r = TestUser(); break;
  }
  if (r) OnLimitsKept();
  else OnLimitViolated();
  return r;
}

void WKGDataWatcher::Draw(CDC* dc, CWnd* wnd) {
  m_pDC = dc;
  m_pWnd = wnd;
  m_bHasDC = 1;
  // The destructor resets both flags on every way out, including an exception from Evaluate or
  // DrawContents.
  struct Done {
    WKGDataWatcher* w;
    ~Done() {
      w->m_bHasDC = 0;
      w->m_bDirty = 0;
    }
  } done{this};
  if (m_bDrawEnabled) Evaluate();
  if (m_bShowLines) DrawContents();
}

void WKGDataWatcher::DrawContents() {
  FreePoints();
  m_pPositions = &m_ownPositions;
  if (m_nMode < 0 || m_nMode > 7) {
    DrawUserWatch();
    WKGGridLines::DrawContents();
    return;
  }
  double min = m_rangeY.m_dMin, range = m_rangeY.m_dMax - m_rangeY.m_dMin;
  // A watcher no display has given a value range draws no limit lines.
  if (range > 0 && std::isfinite(range)) {
    auto place = [&](double limit) {
      const RECT& r = m_rcPlot;
      if (m_bVertical) {
        // For a plot from 50 to 250, values from 0 to 100 and a limit of 50 this gives 50 +
        // trunc(2 * 50 + 0.5) = 150. The result stays a double until it has been compared with the
        // plot edges, since converting a value beyond LONG is undefined.
        double x = r.left + std::trunc((r.right - r.left) / range * (limit - min) + 0.5);
        if (x >= r.left && x <= r.right) m_ownPositions.AddTail(new POINT{(LONG)x, r.bottom});
      } else {
        // Measured up from the bottom edge, because larger values lie higher while y grows
        // downward.
        double y = r.bottom - std::trunc((r.bottom - r.top) / range * (limit - min) + 0.5);
        if (y >= r.top && y <= r.bottom) m_ownPositions.AddTail(new POINT{r.left, (LONG)y});
      }
    };
    if (m_nMode >= 4) place(m_dLower);
    place(m_dUpper);
  }
  WKGGridLines::DrawContents();
}

void WKGDataWatcher::Serialize(CArchive& ar) {
  WKGGridLines::Serialize(ar);
  if (ar.IsStoring()) ar << m_bUseDisplayScope << m_dUpper << m_dLower << m_nMode;
  else ar >> m_bUseDisplayScope >> m_dUpper >> m_dLower >> m_nMode;
}
