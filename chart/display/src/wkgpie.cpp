// Pies: slices as polygons with a vertex every five degrees; the
// isographic pie adds a rim drawn back to front.
#include <chart/wkgdisplay.h>

#include <chart/wkgraph.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {
constexpr double kTurn = 6.2831852, kPi = 3.1415926, kStep = 0.08726646111111111;
int Tr(double v) {
  if (!(v == v)) return 0;
  return (int)std::max(-1.0e9, std::min(1.0e9, v));
}
struct Slice {
  int index, group, number;
  double start, sweep;
  WKGraphData* item;
  POINT shift;
};
const int kExplode[16] = {0, 10, 5, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

void WKGraphDisplay::DrawPie() {
  if (!m_pGraph || !HasDrawContext()) return;
  if (m_rangeY.m_dMin < 0) {
    // A pie cannot show negative values: classic bars from the next drawing on.
    FallBackToClassicBars(true);
    return;
  }
  if (m_nGroupCount <= 0 || m_nIndexCount <= 0) {
    DrawNoData();
    return;
  }
  double total = m_pGraph->GetBlockSum(m_nFirstGroupUsed, m_nFirstIndexUsed, m_nLastGroupUsed, m_nLastIndexUsed);
  if (!(total > DBL_EPSILON) || !std::isfinite(total)) {
    DrawNoData();
    return;
  }
  const RECT& p = m_rcPlot;
  // Under pie labelling the labeller has left the radius that fits the labels.
  unsigned axis = AxisType();
  double r = std::min(p.right - p.left, p.bottom - p.top) * 0.8 * 0.5;
  if ((axis == 0x01 || axis == 0x09) && m_dXExtent > 0 && std::isfinite(m_dXExtent)) r = std::min(m_dXExtent, 1.0e5);
  bool iso = GraphType() == WKG_GT_ISO_PIE;
  double phi = (iso ? m_style.m_dViewAngle : 90.0) / 180 * kPi;
  double ry = std::sin(phi) * r;
  double h = (Options() & WKG_OPT_SIZES_SET) ? std::min(m_style.m_dDepth, 10000.0) : ry * 0.5;
  double dz = std::cos(phi) * h;
  int cx = (p.right - p.left) / 2 + p.left, cy = Tr((p.bottom - p.top) / 2 - dz * 0.5 + p.top);
  auto at = [&](double a, double rx, double rr) { return POINT{Tr(std::cos(a) * rx + cx), Tr(std::sin(a) * rr + cy)}; };
  std::vector<Slice> slices;
  double c = 0;
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    int n = ClampedCount(g);
    for (int i = m_nFirstIndexUsed; i < m_nFirstIndexUsed + n; ++i) {
      WKGraphData* item = m_pGraph->GetDataItem(i, g);
      if (!item || item->IsNull()) continue;
      double v = item->GetValue(0);
      if (!std::isfinite(v)) continue;
      double s = v * (kTurn / total);
      int pct = kExplode[(item->GetStyle()->m_nObjectStyle >> 8) & 0xF];
      double m = c + s / 2;
      POINT shift{Tr(std::cos(m) * r / 100 * pct), Tr(std::sin(m) * ry / 100 * pct)};
      // Under fixed limits values below zero may stay in the total, and a
      // slice may then sweep past the whole pie (by as much as 1e300 turns):
      // one that goes round more than once is drawn as the whole pie, so its
      // vertices stay as many as a turn has.
      double sweep = s > kTurn + kStep ? kTurn : s;
      slices.push_back({i, g, (int)slices.size(), c, sweep, item, shift});
      c += s;
    }
  }
  auto moved = [](std::vector<POINT>& pts, POINT d) {
    for (POINT& q : pts) q.x += d.x, q.y += d.y;
  };
  if (iso && r - ry >= 0.0001 && !slices.empty()) {
    // Radial faces at the slice edges, the ones higher on the screen first; a
    // face right of the centre closes the slice before it.
    std::vector<std::pair<int, int>> edges;
    for (const Slice& sl : slices) edges.push_back({at(sl.start, r, ry).y, sl.number});
    std::stable_sort(edges.begin(), edges.end());
    for (auto& [y, k] : edges) {
      POINT e = at(slices[k].start, r, ry);
      int owner = e.x > cx ? (k == 0 ? (int)slices.size() - 1 : k - 1) : k;
      const Slice& sl = slices[owner];
      std::vector<POINT> face{{cx, cy}, e, {e.x, Tr(e.y + dz)}, {cx, Tr(cy + dz)}, {cx, cy}};
      moved(face, sl.shift);
      m_nColorIndex = owner;
      WKGraphStyle* st = ItemStyle(sl.item, sl.group);
      FillPolygon(face.data(), (int)face.size(), st, 0);
      FramePolyline(face.data(), (int)face.size(), st, 0);
    }
    // Rim pieces of the front half, the ones higher on the screen first.
    std::vector<std::pair<int, int>> order;
    for (const Slice& sl : slices) order.push_back({at(sl.start + sl.sweep / 2, r, ry).y, sl.number});
    std::stable_sort(order.begin(), order.end());
    for (auto& [y, k] : order) {
      const Slice& sl = slices[k];
      std::vector<POINT> top;
      double rem = sl.sweep;
      while (rem > 0) {
        double a = sl.start + rem;
        if (std::sin(a) >= 0) top.push_back(at(a, r, ry));
        rem = rem > kStep ? rem - kStep : 0;
      }
      if (top.empty()) continue;
      top.push_back(at(sl.start, r, ry));
      std::vector<POINT> rim = top;
      for (auto it = top.rbegin(); it != top.rend(); ++it) rim.push_back({it->x, Tr(it->y + dz)});
      rim.push_back(top.front());
      moved(rim, sl.shift);
      m_nColorIndex = sl.number;
      if (sl.shift.x || sl.shift.y) {
        // The cut face the gap of an exploded slice uncovers.
        double m = sl.start + sl.sweep / 2, pct = kExplode[(sl.item->GetStyle()->m_nObjectStyle >> 8) & 0xF];
        double ex = r / 100 * pct, ey = ry / 100 * pct;
        double e = Tr(std::cos(m) * ex) < 1 ? sl.start : sl.start + sl.sweep;
        POINT a = at(e, r, ry), b = at(e, r - ex, ry - ey);
        std::vector<POINT> cut{a, b, {b.x, Tr(b.y + dz)}, {a.x, Tr(a.y + dz)}, a};
        moved(cut, sl.shift);
        if (m_pGraph->GetRecordHitAreas()) m_pGraph->AddHitPolygon(cut.data(), 5, sl.group, sl.index);
        FillPolygon(cut.data(), 5, ItemStyle(sl.item, sl.group), 0);
      }
      PaintItemPolygon(rim.data(), (int)rim.size(), sl.group, sl.index, ItemStyle(sl.item, sl.group));
    }
  }
  bool lone = m_nIndexCount * (long long)m_nGroupCount == 1;
  for (const Slice& sl : slices) {
    std::vector<POINT> pts{{cx, cy}};
    double rem = sl.sweep;
    while (rem > 0) {
      pts.push_back(at(sl.start + rem, r, ry));
      rem = rem > kStep ? rem - kStep : 0;
    }
    pts.push_back(at(sl.start, r, ry));
    if (lone) {
      pts[0] = pts[1];
      pts.push_back(pts[1]);
    } else {
      pts.push_back({cx, cy});
    }
    moved(pts, sl.shift);
    m_nColorIndex = sl.number;
    PaintItemPolygon(pts.data(), (int)pts.size(), sl.group, sl.index, ItemStyle(sl.item, sl.group));
  }
  // Labels inside the pie are painted over the slices.
  if ((m_style.m_nFlags & 0x02000000u) && m_pLabelBlock) {
    m_pLabelBlock->SetDrawPass(1);
    m_pLabelBlock->Draw(m_pDC, m_pWnd);
  }
}
