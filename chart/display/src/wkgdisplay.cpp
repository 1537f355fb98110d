/*
 * Chooses by graph type and axis type which routines compute the ranges and draw the data, axes
 * and labels. The Dispatch methods map the type codes to drawing routines, and axis type 0x01 lets
 * the graph type decide. ComputeRanges does the same for the scans that fill m_rangeY and, for
 * types with two value axes, m_rangeX. Most scans first ask TakeFixedLimits whether the data
 * matters at all and finish with ApplyLimits. The plain and the scatter scan keep their last
 * result and reuse it while their key still matches.
 */
#include <chart/wkgdisplay.h>

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

IMPLEMENT_SERIAL(WKGraphDisplay, WKGDisplayBase, VERSIONABLE_SCHEMA | 1)

#include "wkgrenderutil.h"

using namespace wkgrender;

namespace {
// Two runs of three codes; the later run repeats the pairing rules of the first, as the checks in
// ComputeScatterRanges show.
bool IsScatter(unsigned g) { return (g >= 0x13 && g <= 0x15) || (g >= 0x20 && g <= 0x22); }
}  // namespace

WKGraphDisplay::WKGraphDisplay() { m_nTypeId = WKG_TYPE_DISPLAY; }
WKGraphDisplay::~WKGraphDisplay() = default;

// ---- dispatch ----------------------------------------------------------------------

namespace {
// The kinds stand between type codes and drawing routines, so that an automatic choice and an
// explicit axis type end in the same switch.
enum AxesKind { kAxNone, kAxClassic, kAxYX, kAxIsoClassic, kAxIso, kAxWeb, kAxPolar, kAxScatter };
enum LabelsKind { kLbClassic, kLbYX, kLbIso, kLbPie, kLbWeb, kLbPolar, kLbScatter, kLbGantt, kLbStrataV, kLbStrataH };

// Used for axis type 0x01 only. A new graph type needs an entry here unless classic axes suit it.
AxesKind AutoAxes(unsigned g) {
  switch (g) {
    case 0x02:
    case 0x0c:
    case 0x16:
    case 0x1e:
    case 0x26:
    case 0x28:
    case 0x30:
    case 0x32: return kAxYX;
    case 0x09:
    case 0x0a:
    case 0x11: return kAxIso;
    case 0x0f:
    case 0x10: return kAxIsoClassic;
    case 0x12:
    case 0x17: return kAxWeb;
    case 0x1a:
    case 0x1b: return kAxPolar;
    // Pies and the empty graph have no axes of their own; kAxNone leads to DrawAxesDefault.
    case 0x00:
    case 0x04:
    case 0x0d: return kAxNone;
    default:
      // Bubbles and vectors, 0x29 to 0x2D, have two value axes and so share the scatter axes.
      // Codes above 0x32 are unknown and get none.
      if (IsScatter(g) || (g >= 0x29 && g <= 0x2d)) return kAxScatter;
      return g <= 0x32 ? kAxClassic : kAxNone;
  }
}

// Not a copy of AutoAxes: type 0x10 pairs isometric classic axes with YX labels, and 0x1E has YX
// axes but labels of its own. Unknown codes get classic labels here rather than none.
LabelsKind AutoLabels(unsigned g) {
  switch (g) {
    case 0x02:
    case 0x0c:
    case 0x10:
    case 0x16:
    case 0x26:
    case 0x30: return kLbYX;
    case 0x09:
    case 0x0a:
    case 0x11: return kLbIso;
    case 0x04:
    case 0x0d: return kLbPie;
    case 0x12:
    case 0x17: return kLbWeb;
    case 0x1a:
    case 0x1b: return kLbPolar;
    case 0x1e: return kLbGantt;
    case 0x27:
    case 0x31: return kLbStrataV;
    case 0x28:
    case 0x32: return kLbStrataH;
    default:
      if (IsScatter(g) || (g >= 0x29 && g <= 0x2d)) return kLbScatter;
      return kLbClassic;
  }
}
}  // namespace

void WKGraphDisplay::DrawData() {
  DrawDataInPlot([this] { DispatchData(GraphType()); });
}

// The base class part runs even when the axis type draws nothing here.
void WKGraphDisplay::DrawAxes() {
  DispatchAxes(AxisType());
  WKGDisplayBase::DrawAxes();
}

void WKGraphDisplay::DrawAxisLabels() {
  unsigned a = AxisType();
  // Type 0x09 is missing from this list on purpose of its labels: DispatchAxes draws no axes for
  // it, but DispatchLabels gives it pie labels.
  if (a == 0x00 || a == 0x03 || a == 0x08) return;
  DispatchLabels(a);
}

void WKGraphDisplay::DispatchAxes(unsigned a) {
  AxesKind k;
  switch (a) {
    case 0x00:
    case 0x03:
    case 0x08:
    case 0x09: return;
    case 0x01: k = AutoAxes(GraphType()); break;
    case 0x02:
    case 0x0c:
    case 0x12:
    case 0x13:
    case 0x18:
    case 0x19: k = kAxClassic; break;
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: k = kAxIso; break;
    case 0x0a:
    case 0x17: k = kAxYX; break;
    case 0x0b:
    case 0x0d:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16: k = kAxIsoClassic; break;
    case 0x0e: k = kAxWeb; break;
    case 0x0f:
    case 0x1a:
    case 0x1b: k = kAxScatter; break;
    case 0x11: k = kAxPolar; break;
    // An unknown axis type leaves at once, so k has a value whenever the second switch is reached.
    default: DrawAxesDefault(); return;
  }
  switch (k) {
    case kAxClassic: DrawClassicAxes(); break;
    case kAxYX: DrawYXAxes(); break;
    case kAxIsoClassic: DrawIsoClassicAxes(); break;
    case kAxIso: DrawIsoAxes(); break;
    case kAxScatter: DrawScatterAxes(); break;
    case kAxWeb: DrawWebAxes(); break;
    case kAxPolar: DrawPolarAxes(); break;
    default: DrawAxesDefault(); break;
  }
}

void WKGraphDisplay::DispatchLabels(unsigned a) {
  LabelsKind k;
  unsigned g = GraphType();
  switch (a) {
    case 0x01: k = AutoLabels(g); break;
    case 0x02:
    case 0x0b:
    case 0x0c:
    case 0x0d:
    case 0x12:
    case 0x13:
    case 0x14:
    // An explicit axis type still respects the graph type here: bars stacked by group keep their
    // own labels instead of the classic ones.
    case 0x15: k = (g == 0x27 || g == 0x31) ? kLbStrataV : kLbClassic; break;
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: k = kLbIso; break;
    case 0x09: k = kLbPie; break;
    case 0x0a:
    case 0x10:
    case 0x16:
    case 0x17: k = g == 0x28 ? kLbStrataH : kLbYX; break;
    case 0x0e: k = kLbWeb; break;
    case 0x0f:
    case 0x1a:
    case 0x1b: k = kLbScatter; break;
    case 0x11: k = kLbPolar; break;
    case 0x18:
    case 0x19: k = kLbGantt; break;
    default: DrawLabelsDefault(); return;
  }
  switch (k) {
    case kLbClassic: DrawClassicLabels(); break;
    case kLbStrataV: DrawStrataVBarGLabels(); break;
    case kLbYX: DrawYXLabels(); break;
    case kLbStrataH: DrawStrataHBarGLabels(); break;
    case kLbGantt: DrawGanttLabels(); break;
    case kLbIso: DrawIsoLabels(); break;
    case kLbPie: DrawPieLabels(); break;
    case kLbWeb: DrawWebLabels(); break;
    case kLbPolar: DrawPolarLabels(); break;
    case kLbScatter: DrawScatterLabels(); break;
    default: DrawLabelsDefault(); break;
  }
}

// Codes without a case, such as 0x05, end in DrawDataDefault. A type added here also needs a look
// at AutoAxes, AutoLabels and ComputeRanges, which sort the same codes separately.
void WKGraphDisplay::DispatchData(unsigned g) {
  switch (g) {
    case 0x00: DrawNoData(); break;
    case 0x01:
    case 0x1f: DrawLineGraph(); break;
    case 0x02:
    case 0x10: DrawHBar(); break;
    case 0x03:
    case 0x0f: DrawVBar(); break;
    case 0x04:
    case 0x0d: DrawPieForward(); break;
    case 0x06: DrawArea(); break;
    case 0x07:
    case 0x18: DrawStock(); break;
    case 0x09: DrawIsoBar(); break;
    case 0x0a:
    case 0x11: DrawIsoArea(); break;
    case 0x0b: DrawStackedVBar(); break;
    case 0x0c: DrawStackedHBar(); break;
    case 0x0e: DrawStrata(); break;
    case 0x12:
    case 0x17: DrawWeb(); break;
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x20:
    case 0x21:
    case 0x22: DrawXYScatter(); break;
    case 0x19: DrawFreestyle(); break;
    case 0x1a:
    case 0x1b: DrawPolar(); break;
    case 0x1c:
    case 0x1d:
    case 0x2e: DrawCandle(); break;
    case 0x1e: DrawGantt(); break;
    case 0x23:
    case 0x24: DrawStep(); break;
    case 0x25:
    case 0x2f: DrawStrataVBar(); break;
    case 0x26:
    case 0x30: DrawStrataHBar(); break;
    case 0x27:
    case 0x31: DrawStrataVBarG(); break;
    case 0x28:
    case 0x32: DrawStrataHBarG(); break;
    case 0x29:
    case 0x2a: DrawBubbles(); break;
    case 0x2b:
    case 0x2c:
    case 0x2d: DrawVectors(); break;
    default: DrawDataDefault(); break;
  }
}

// ---- ranges ------------------------------------------------------------------------

bool WKGDisplayBase::TakeFixedLimits(CScale* r, double lo, double hi) {
  // Fixed limits replace the data range only when the range mode is off and the limits are valid.
  // On true the range is complete and the scan can be skipped; on false r is left untouched, so
  // callers reset it beforehand.
  unsigned opt = Options();
  if (!(opt & WKG_OPT_FIXED_LIMITS) || (opt & WKG_OPT_RANGE_MODE) || !Valid(lo, hi)) return false;
  r->Reset();
  r->IncludeValue(lo);
  r->IncludeValue(hi);
  return true;
}

// Works only in range mode, after the scan. For data from 5 to 120 and limits 0 to 100, the fixed
// option as well widens the range to 0 to 120, while range mode alone cuts it to 5 to 100.
void WKGDisplayBase::ApplyLimits(CScale* r, double lo, double hi) {
  unsigned opt = Options();
  if (!(opt & WKG_OPT_RANGE_MODE) || !Valid(lo, hi)) return;
  if (opt & WKG_OPT_FIXED_LIMITS) {
    r->IncludeValue(lo);
    r->IncludeValue(hi);
    return;
  }
  // With no data there is nothing to cut, and the range stays empty instead of taking on the
  // limits.
  if (r->IsEmpty()) return;
  double mn = std::max(r->m_dMin, lo), mx = std::min(r->m_dMax, hi);
  r->Reset();
  r->IncludeValue(mn);
  r->IncludeValue(mx);
}

void WKGraphDisplay::ComputeRanges() {
  unsigned g = GraphType();
  // Set before any scan because ScanValueRange reads it to decide whether the range of each item
  // counts too.
  m_bHiLo = (g == 0x07 || g == 0x18);
  bool isoAxis = AxisType() == 0x0b || AxisType() == 0x0d || AxisType() == 0x10 || AxisType() == 0x14 ||
                 AxisType() == 0x15 || AxisType() == 0x16;
  switch (g) {
    // The empty graph leaves the ranges as they were.
    case 0x00: return;
    case 0x02:
    case 0x03:
    case 0x0b:
    case 0x0c:
      // Plain and stacked bars use the isometric computation only when an isometric axis type was
      // set explicitly.
      if (isoAxis) ComputeIsoBarRanges();
      else ScanValueRange();
      return;
    case 0x0f:
    case 0x10: ComputeIsoBarRanges(); return;
    case 0x0e: ComputeStrataRanges(); return;
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x20:
    case 0x21:
    case 0x22: ComputeScatterRanges(); return;
    case 0x1a:
    case 0x1b: ComputePolarRanges(); return;
    case 0x25:
    case 0x26:
    case 0x2f:
    case 0x30: ComputeStrataIndexRanges(); return;
    case 0x27:
    case 0x28:
    case 0x31:
    case 0x32: ComputeStrataGroupRanges(); return;
    case 0x29:
    case 0x2a: ComputeBubbleRanges(); return;
    case 0x2b:
    case 0x2c:
    case 0x2d: ComputeVectorRanges(); return;
    default:
      if (g > 0x32) {
        ComputeDefaultRanges();
        return;
      }
      ScanValueRange();
  }
}

// Finds the smallest and largest finite value in scope. Null items and non-finite values are
// passed over, so a scope without usable data leaves the range empty.
void WKGraphDisplay::ScanValueRange() {
  m_rangeY.Reset();
  if (TakeFixedLimits(&m_rangeY, m_dYLower, m_dYUpper)) return;
  if (!m_pGraph) return;
  // The scan reads every item in scope: while neither the data nor the scope
  // changed, the last scan's range still holds.
  ScannedRange key;
  // Scans that also read item ranges are not kept. ScanKey uses m_pGraph without a test, so the
  // null check above has to come first.
  bool keep = !m_bHiLo && !m_bUseItemRange && ScanKey(&key);
  if (keep && m_scanned.Same(key)) {
    m_rangeY = m_scanned.range;
    // The kept range is the one from before the limits, so changed limits take effect without a
    // new scan.
    ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
    return;
  }
  // Revision 0 never matches, so the old result is dropped now and stays dropped if the scan is
  // cut short by an exception.
  m_scanned.revision = 0;
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    VisitGroupItems(g, m_nFirstIndexUsed, ClampedCount(g), [&](int, WKGraphData* item) {
      if (!item || item->IsNull()) return;
      double v = item->GetValue(0);
      if (std::isfinite(v)) m_rangeY.IncludeValue(v);
      if (m_bHiLo || m_bUseItemRange) {
        CScale r;
        // High-low types and item ranges can reach beyond the first value, so both ends of the
        // range are included as well.
        item->GetRange(&r);
        if (!r.IsEmpty() && std::isfinite(r.m_dMin) && std::isfinite(r.m_dMax)) {
          m_rangeY.IncludeValue(r.m_dMin);
          m_rangeY.IncludeValue(r.m_dMax);
        }
      }
    });
  }
  if (keep) {
    key.range = m_rangeY;
    m_scanned = std::move(key);
  }
  ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
}

// Compares the data revision, the scope and every list with its item count. The kind and the
// limits are filled in only by the scatter scan, whose result depends on them.
bool WKGraphDisplay::ScannedRange::Same(const ScannedRange& o) const {
  return revision != 0 && revision == o.revision && graph == o.graph && firstGroup == o.firstGroup &&
         groups == o.groups && firstIndex == o.firstIndex && lastIndex == o.lastIndex && lists == o.lists &&
         kind == o.kind && std::equal(limits, limits + 4, o.limits);
}

// Returns false when the result of a scan must not be kept. The key is then only partly filled and
// may not be stored.
bool WKGraphDisplay::ScanKey(ScannedRange* key) {
  // Taken before the scan: a change made while scanning moves it on.
  key->revision = WKGDataRevision();
  key->graph = m_pGraph;
  key->firstGroup = m_nFirstGroupUsed;
  key->groups = m_nGroupCount;
  key->firstIndex = m_nFirstIndexUsed;
  key->lastIndex = m_nLastIndexUsed;
  int count = m_pGraph->GetGroupCount();
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    WKGraphDataList* list = nullptr;
    // A group outside the graph is entered as a null list with count 0, so the key changes once
    // that group exists.
    if (g >= 0 && g < count) {
      try {
        list = m_pGraph->GetGroup(g, 0);
      } catch (WKGraphException* e) {
        e->Delete();
        return false;
      }
    }
    // A single dynamic list, or one with other than plain items, rules out keeping the result for
    // the whole scope.
    if (list && (list->IsDynamic() || !list->HoldsPlainItems())) return false;
    key->lists.push_back({list, list ? list->GetItemCount() : 0});
  }
  return true;
}

// The layers are stacked, so the range covers the running sums at each index. Values 3, 4 and -2
// give the sums 3, 7 and 5, and thus a range of 3 to 7.
void WKGraphDisplay::ComputeStrataRanges() {
  m_rangeY.Reset();
  if (TakeFixedLimits(&m_rangeY, m_dYLower, m_dYUpper) || !m_pGraph) return;
  for (int i = m_nFirstIndexUsed; i <= m_nLastIndexUsed; ++i) {
    double sum = 0;
    for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
      WKGraphData* item = m_pGraph->GetDataItem(i, g);
      double v = item ? item->GetValue(0) : 0.0;
      if (!std::isfinite(v)) v = 0;
      if (g == m_nFirstGroupUsed) m_rangeY.IncludeValue(v);
      sum += v;
      m_rangeY.IncludeValue(sum);
    }
  }
  ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
}

// Covers both ways of stacking: with byGroup each group is a bar and the indices are its segments,
// otherwise each index is a bar built from the groups.
void WKGraphDisplay::ComputeStrataBarRanges(bool byGroup) {
  m_rangeY.Reset();
  if (!m_pGraph) return;
  int bars = byGroup ? m_nGroupCount : m_nIndexCount;
  int segs = byGroup ? m_nIndexCount : m_nGroupCount;
  for (int b = 0; b < bars; ++b) {
    double sum = 0;
    for (int s = 0; s < segs; ++s) {
      int g = m_nFirstGroupUsed + (byGroup ? b : s), i = m_nFirstIndexUsed + (byGroup ? s : b);
      WKGraphData* item = m_pGraph->GetDataItem(i, g);
      double v = item && !item->IsNull() ? item->GetValue(0) : 0.0;
      if (!std::isfinite(v)) v = 0;
      // A stack cannot show negative segments. The first one found turns the whole graph into
      // classic bars, whose range is scanned afresh.
      if (v < 0) {
        FallBackToClassicBars(false);
        ScanValueRange();
        return;
      }
      sum += v;
      m_rangeY.IncludeValue(sum);
    }
  }
  unsigned g = GraphType();
  // The percent types always span 0 to 100, whatever the sums are. The limits and the option are
  // stored in the object, so they stay in force after this call.
  if (g == 0x2f || g == 0x30 || g == 0x31 || g == 0x32) {
    m_style.m_nOptions |= WKG_OPT_FIXED_LIMITS;
    m_dYLower = 0;
    m_dYUpper = 100;
    m_rangeY.Reset();
    m_rangeY.IncludeValue(0.0);
    m_rangeY.IncludeValue(100.0);
    return;
  }
  ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
  // At most one of these two calls acts, since one needs the range mode and the other needs it
  // off. Fixed limits come after the scan here because negative values must be found even when the
  // limits are fixed.
  TakeFixedLimits(&m_rangeY, m_dYLower, m_dYUpper);
}

void WKGraphDisplay::ComputePolarRanges() {
  m_rangeY.Reset();
  if (TakeFixedLimits(&m_rangeY, m_dYLower, m_dYUpper) || !m_pGraph || m_nGroupCount < 2) return;
  // Groups come in pairs, and only the second of each pair counts towards the range.
  for (int k = 1; k < m_nGroupCount; k += 2)
    for (int i = m_nFirstIndexUsed; i <= m_nLastIndexUsed; ++i) {
      WKGraphData* item = m_pGraph->GetDataItem(i, m_nFirstGroupUsed + k);
      double v = item ? item->GetValue(0) : 0.0;
      if (std::isfinite(v)) m_rangeY.IncludeValue(v);
    }
  ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
}

// Both ranges are reset first, since TakeFixedLimits leaves a range alone when it returns false.
// The flags tell the caller which sides it may still widen.
void WKGraphDisplay::StartScatterRanges(bool& xFixed, bool& yFixed) {
  m_rangeY.Reset();
  m_rangeX.Reset();
  yFixed = TakeFixedLimits(&m_rangeY, m_dYLower, m_dYUpper);
  xFixed = TakeFixedLimits(&m_rangeX, m_dXLower, m_dXUpper);
}

void WKGraphDisplay::ComputeScatterRanges() {
  bool xFixed = false, yFixed = false;
  StartScatterRanges(xFixed, yFixed);
  if (yFixed && xFixed) return;
  unsigned g = GraphType();
  // The pairs must come out even: over all items for 0x13 and 0x20, over the indices for 0x14 and
  // 0x21, over the groups for 0x15 and 0x22. Three indices in three groups make 9 items and throw
  // 23. The wide type keeps the product from overflowing.
  if ((g == 0x13 || g == 0x20) && ((long long)m_nIndexCount * m_nGroupCount) % 2) ThrowGraphException(23);
  if ((g == 0x14 || g == 0x21) && m_nIndexCount % 2) ThrowGraphException(23);
  if ((g == 0x15 || g == 0x22) && m_nGroupCount % 2) ThrowGraphException(23);
  if (!m_pGraph) return;
  // The walk reads every pair in scope: while neither the data, the scope nor
  // the fixed sides changed, the last walk's ranges still hold.
  ScannedRange key;
  bool keep = ScanKey(&key);
  // The two extra bits record which sides are fixed, because a fixed side filters the pairs and so
  // changes the result for the other side.
  key.kind = g | (xFixed ? 0x1000u : 0u) | (yFixed ? 0x2000u : 0u);
  key.limits[0] = m_dXLower, key.limits[1] = m_dXUpper, key.limits[2] = m_dYLower, key.limits[3] = m_dYUpper;
  if (keep && m_scatterScanned.Same(key)) {
    m_rangeX = m_scatterScanned.rangeX;
    m_rangeY = m_scatterScanned.range;
  } else {
    // Dropped before the walk, so an exception thrown inside it leaves no outdated result behind.
    m_scatterScanned.revision = 0;
    VisitScatterPairs(g, [&](WKGraphData* xi, WKGraphData* yi, int, int, int) {
      bool xn = !xi || xi->IsNull(), yn = !yi || yi->IsNull();
      // A pair that is null on both sides is a gap and is skipped; half a pair is an error.
      if (xn != yn) ThrowGraphException(7);
      if (xn) return;
      double x = xi->GetValue(0), y = yi->GetValue(0);
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      // A fixed side decides which pairs count for the other. With y fixed to 0 to 10, the pair
      // (50, 20) does not widen the x range.
      if (!xFixed && (!yFixed || (y >= m_rangeY.m_dMin && y <= m_rangeY.m_dMax))) m_rangeX.IncludeValue(x);
      if (!yFixed && (!xFixed || (x >= m_rangeX.m_dMin && x <= m_rangeX.m_dMax))) m_rangeY.IncludeValue(y);
    });
    if (keep) {
      // Stored before ApplyLimits runs, which is applied anew to a reused result as well.
      key.range = m_rangeY;
      key.rangeX = m_rangeX;
      m_scatterScanned = std::move(key);
    }
  }
  if (!yFixed) ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
  if (!xFixed) ApplyLimits(&m_rangeX, m_dXLower, m_dXUpper);
}

// Walks the groups in threes, as DrawBubbles does. Unlike there, a bubble without a usable size is
// left out, so it does not affect the ranges.
void WKGraphDisplay::ComputeBubbleRanges() {
  if (m_nGroupCount < 3) ThrowGraphException(21);
  if (Options() & WKG_OPT_LOG) ThrowGraphException(22);
  // Fixed limits and the cross filters as for the scatter types.
  bool xFixed = false, yFixed = false;
  StartScatterRanges(xFixed, yFixed);
  if ((yFixed && xFixed) || !m_pGraph) return;
  unsigned g = GraphType();
  for (int o = 0; o + 2 < m_nGroupCount; o += 3)
    for (int i = m_nFirstIndexUsed; i <= m_nLastIndexUsed; ++i) {
      int gg = m_nFirstGroupUsed + o;
      WKGraphData *xi = m_pGraph->GetDataItem(i, gg), *yi = m_pGraph->GetDataItem(i, gg + 1),
                  *si = m_pGraph->GetDataItem(i, gg + 2);
      if (!xi || !yi || !si || xi->IsNull() || yi->IsNull() || si->IsNull()) continue;
      double x = xi->GetValue(0), y = yi->GetValue(0), size = std::fabs(si->GetValue(0));
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size)) continue;
      double r = 0;
      // The radius counts only when sizes are in axis units; otherwise just the centre does. Type
      // 0x29 takes the size as the radius, the other takes it as an area: a round bubble of size
      // 314.15926 has radius 10.
      if ((m_style.m_nFlags & 0x02000000u) && !(Options() & WKG_OPT_SIZES_SET))
        r = g == 0x29
                ? size
                : (((xi->GetStyle()->m_nDataStyle >> 8) & 0xFF) == 5 ? std::sqrt(size) : std::sqrt(size / 3.1415926));
      // With one side fixed, a bubble counts for the other side as soon as its edge reaches into
      // the limits, even if its centre lies outside.
      if (!xFixed && (!yFixed || (y - r <= m_rangeY.m_dMax && y + r >= m_rangeY.m_dMin))) {
        m_rangeX.IncludeValue(x - r);
        m_rangeX.IncludeValue(x + r);
      }
      if (!yFixed && (!xFixed || (x - r <= m_rangeX.m_dMax && x + r >= m_rangeX.m_dMin))) {
        m_rangeY.IncludeValue(y - r);
        m_rangeY.IncludeValue(y + r);
      }
    }
  // A fixed side already holds its final limits, so only the scanned sides are adjusted.
  if (!yFixed) ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
  if (!xFixed) ApplyLimits(&m_rangeX, m_dXLower, m_dXUpper);
}
