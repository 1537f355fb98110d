// Stacked layers (strata) and stacked bars per index or per group, with their
// percentage forms.
#include <chart/wkgdisplay.h>

#include <chart/wkgraph.h>

#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

// Stacks values by keeping a running total and drawing each piece between the total before and
// after it. DrawStrata keeps one total per index and fills a polygon per group, so groups must be
// taken in order. DrawStrataBars finishes one bar at a time, with its segments taken from the
// groups or from the indices, and serves all four bar entry points.
void WKGraphDisplay::DrawStrata() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  const RECT& p = m_rcPlot;
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  double ppu = (p.bottom - p.top) / m_dYExtent;
  int N = m_nIndexCount;
  auto level = [&](double v) { return log ? (v > 0 ? std::log10(v) : b) - b : v - b; };
  std::vector<double> totals(N, 0.0);
  // The lower edge fills 0 to N - 1 from the left, the upper edge 2N - 1 down to N, and the last
  // entry closes the outline. For N = 3, index 0 uses entries 0 and 5.
  std::vector<POINT> poly(2 * N + 1);
  bool record = m_pGraph->GetRecordHitAreas();
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    m_nColorIndex = g;
    int n = ClampedCount(g);
    if (n <= 0) continue;
    for (int j = 0; j < n; ++j) {
      int index = m_nFirstIndexUsed + j;
      WKGraphData* item = m_pGraph->GetDataItem(index, g);
      double k = item && !item->IsNull() ? item->GetValue(0) : (log ? 1.0 : 0.0);
      if (!std::isfinite(k)) k = log ? 1.0 : 0.0;
      // With a single index the divisor is held at 1 and the point lies on the left edge.
      int x = T((double)(p.right - p.left) * j / std::max(N - 1, 1) + p.left + 0.5);
      double lower = totals[j] < mn ? 0.0 : level(totals[j]);
      double upper = level(totals[j] + k);
      poly[j] = POINT{x, T(p.bottom - lower * ppu + 0.5)};
      poly[2 * N - 1 - j] = POINT{x, T(p.bottom - upper * ppu + 0.5)};
      if (record) m_pGraph->AddHitPoint(poly[2 * N - 1 - j].x, poly[2 * N - 1 - j].y, g, index);
      // Added only after both edges are placed, so this upper edge becomes the next group's lower
      // one.
      totals[j] += k;
    }
    // A group shorter than the others repeats its last computed points.
    for (int j = n; j < N; ++j) {
      poly[j] = poly[n - 1];
      // Entry 2N - n holds the upper point of index n - 1: for N = 5 and n = 3, entry 6 copies
      // entry 7.
      poly[2 * N - 1 - j] = poly[2 * N - n];
    }
    poly[2 * N] = poly[0];
    FillPolygon(poly.data(), 2 * N + 1, ItemStyle(nullptr, g), 0);
  }
}

void WKGraphDisplay::DrawStrataBars(bool vertical, bool byGroup) {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  unsigned a = AxisType(), g = GraphType();
  bool shifted = vertical ? (a == 0x0b || a == 0x0d || a == 0x14 || a == 0x15) : (a == 0x10 || a == 0x16);
  BarFrame f = MakeBarFrame(shifted, vertical);
  const RECT& p = f.p;
  bool percent = g == WKG_GT_STRATAVBAR100 || g == WKG_GT_STRATAHBAR100 || g == WKG_GT_STRATAVBARG100 ||
                 g == WKG_GT_STRATAHBARG100;
  double along = vertical ? p.bottom - p.top : p.right - p.left;
  double across = vertical ? p.right - p.left : p.bottom - p.top;
  double c = along / (percent ? 100.0 : m_dYExtent);
  int bars = byGroup ? m_nGroupCount : m_nIndexCount, segs = byGroup ? m_nIndexCount : m_nGroupCount;
  double s = across / bars;
  double w = BarWidth(s, vertical ? GetPrintScaleX() : GetPrintScaleY());
  auto itemAt = [&](int bar, int seg, int* index, int* group) {
    *group = m_nFirstGroupUsed + (byGroup ? bar : seg);
    *index = m_nFirstIndexUsed + (byGroup ? seg : bar);
    return m_pGraph->GetDataItem(*index, *group);
  };
  for (int i = 0; i < bars; ++i) {
    double sum = 0;
    if (percent) {
      for (int j = 0; j < segs; ++j) {
        int index, group;
        WKGraphData* item = itemAt(i, j, &index, &group);
        if (item && !item->IsNull() && std::isfinite(item->GetValue(0))) sum += item->GetValue(0);
      }
      // Shares of a zero or negative sum have no meaning and would divide by zero, so the bar is
      // left out.
      if (sum <= 1.110223e-14) continue;
    }
    double t = 0;
    int prev = vertical ? p.bottom : p.left;
    // Centres the bar in its slot, relative to the plot edge that Box adds: s 50, w 30 and i 1
    // give 50 + 25 - 15 = 60.
    int start = T(s * i + s / 2 - w / 2);
    for (int j = 0; j < segs; ++j) {
      int index, group;
      WKGraphData* item = itemAt(i, j, &index, &group);
      double v = item && !item->IsNull() ? item->GetValue(0) : 0.0;
      if (std::isfinite(v)) t += v;
      // The logarithm is taken of the running total, as logarithms of single segments would not
      // add up to it.
      double lv = f.log ? (t > 0 ? std::log10(t) : f.b) : t;
      double level = (lv - (percent ? 0.0 : f.b)) * c;
      // Percent bars ignore baseline and log scale. Values 1, 3 and 4 on 200 pixels give c = 2,
      // and after the second t is 4, so the level is 4 * 100 / 8 * 2 = 100.
      if (percent) level = t * 100 / sum * c;
      int edge = vertical ? T(p.bottom - level + 0.5) : T(p.left + level + 0.5);
      WKGraphStyle* st;
      if (byGroup) {
        m_nColorIndex = index;
        st = item && (item->GetStyle()->m_nDataStyle & 0xFF) != 0 ? item->GetStyle() : &m_style;
      } else {
        m_nColorIndex = group;
        st = ItemStyle(item, group);
      }
      RECT r = f.Box(vertical, start, w, vertical ? p.bottom - prev : prev - p.left, level);
      DrawDataShape(r.left, r.top, r.right, r.bottom, group, index, st, f.shape, item);
      // The next segment starts from this rounded pixel, which leaves no gap or overlap between
      // the two.
      prev = edge;
    }
  }
}

// The percentage forms need no flag of their own here, because DrawStrataBars reads them from
// GraphType.
void WKGraphDisplay::DrawStrataVBar() { DrawStrataBars(true, false); }
void WKGraphDisplay::DrawStrataHBar() { DrawStrataBars(false, false); }
void WKGraphDisplay::DrawStrataVBarG() { DrawStrataBars(true, true); }
void WKGraphDisplay::DrawStrataHBarG() { DrawStrataBars(false, true); }
