// Bubbles (x, y and a size as radius or area) and vectors (anchored at their
// tail or centre, or given by point and offset) on two value axes.
#include <chart/wkgdisplay.h>

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

// The placement of both value axes shared by bubbles and vectors.
struct WKGraphDisplay::XYFrame {
  RECT p;
  // ppx and ppy are device units per axis unit, xmin and ymin the axis values at the left and
  // bottom plot edges. lo and hi bound every coordinate that goes through Clamp.
  double ppx, ppy, xmin, ymin, lo, hi;
  double Clamp(double v) const { return std::min(std::max(v, lo), hi); }
  POINT At(double x, double y) const {
    // Device y grows downwards, so y is subtracted from the bottom edge while x is added to the
    // left one. With p.left 100, xmin 0 and ppx 2, an x of 30 gives 160.5 before the conversion.
    // Clamping comes before the conversion, so a point far outside the axes still yields a small
    // coordinate.
    return POINT{T(Clamp(p.left + (x - xmin) * ppx + 0.5)), T(Clamp(p.bottom - (y - ymin) * ppy + 0.5))};
  }
};

// Divides by both axis ranges, so HasNoXYRange must have returned false first, as both callers
// here ensure.
WKGraphDisplay::XYFrame WKGraphDisplay::MakeXYFrame() {
  XYFrame f;
  f.p = m_rcPlot;
  f.ppx = (f.p.right - f.p.left) / m_xAxis.GetRange();
  f.ppy = (f.p.bottom - f.p.top) / m_yAxis.GetRange();
  f.xmin = m_xAxis.m_dMin;
  f.ymin = m_yAxis.m_dMin;
  int d = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 96;
  // Keeps coordinates within 16 bits with a margin of half the resolution. At 96 dots per inch lo
  // is 48 - 32768 = -32720 and hi is 32767 - 48 = 32719.
  f.lo = d / 2 - 32768;
  f.hi = 32767 - d / 2;
  return f;
}

// The comparisons are negated so that a NaN range also counts as no range. A missing graph gives
// true as well, which lets the drawing methods use m_pGraph untested after this check.
bool WKGraphDisplay::HasNoXYRange() {
  return !m_pGraph || !(m_yAxis.GetRange() > kEps) || !(m_xAxis.GetRange() > kEps) ||
         !std::isfinite(m_yAxis.GetRange()) || !std::isfinite(m_xAxis.GetRange());
}

// Stands in for a bubble or vector too small to show. The pen comes from m_nColorIndex, so callers
// set that before the call.
void WKGraphDisplay::DrawCross(int px, int py, int group, int index) {
  double sx = GetPrintScaleX(), sy = GetPrintScaleY();
  const RECT& p = m_rcPlot;
  // The corners run round the square, so 0 to 2 and 1 to 3 are its diagonals.
  POINT c[4] = {{px + T(-4 * sx), py + T(-4 * sy)},
                {px + T(4 * sx), py + T(-4 * sy)},
                {px + T(4 * sx), py + T(4 * sy)},
                {px + T(-4 * sx), py + T(4 * sy)}};
  bool inside = false;
  // One corner inside the plot is enough. The right and bottom edges count as outside, and a
  // rejected cross records no hit point either.
  for (const POINT& q : c) inside |= q.x >= p.left && q.x < p.right && q.y >= p.top && q.y < p.bottom;
  if (!inside) return;
  if (m_pGraph->GetRecordHitAreas()) m_pGraph->AddHitPoint(px, py, group, index);
  SelectIndexPen(m_nColorIndex, T(2 * sx), 16);
  CPen* old = m_pDC->SelectObject(&m_pen);
  m_pDC->MoveTo(c[0].x, c[0].y);
  m_pDC->LineTo(c[2].x, c[2].y);
  m_pDC->MoveTo(c[1].x, c[1].y);
  m_pDC->LineTo(c[3].x, c[3].y);
  m_pDC->SelectObject(old);
}

// Works in two passes: the first collects the size of each bubble and the largest size, the second
// draws from big to small. The scale of a bubble depends on the largest size, so drawing cannot
// start before the first pass ends.
void WKGraphDisplay::DrawBubbles() {
  if (HasNoXYRange()) {
    DrawNoData();
    return;
  }
  XYFrame f = MakeXYFrame();
  struct Rec {
    double size;
    int index, group;
  };
  std::vector<Rec> recs;
  // Groups come in threes: x, y and size. The division drops one or two groups left over at the
  // end.
  int T3 = m_nGroupCount / 3, N = m_nIndexCount;
  double maxSize = 0;
  for (int t = 0; t < T3; ++t)
    for (int i = 0; i < N; ++i) {
      int g = m_nFirstGroupUsed + 3 * t, index = m_nFirstIndexUsed + i;
      WKGraphData* s = m_pGraph->GetDataItem(index, g + 2);
      // A negative size counts by its magnitude. A missing, null or non-finite size becomes 0, and
      // the bubble is then drawn as a cross rather than left out.
      double z = s && !s->IsNull() ? std::fabs(s->GetValue(0)) : 0.0;
      if (!std::isfinite(z)) z = 0;
      recs.push_back({z, index, g});
      maxSize = std::max(maxSize, z);
    }
  // Big bubbles go first so that smaller ones are painted over them and stay visible. The stable
  // sort keeps equal sizes in group and index order.
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return a.size > b.size; });
  bool sized = Options() & WKG_OPT_SIZES_SET;
  double maxR = m_style.m_dItemSize > 0 ? m_style.m_dItemSize : 20;
  double sx = GetPrintScaleX(), sy = GetPrintScaleY(), sc = std::min(sx, sy);
  bool areaForm = GraphType() == WKG_GT_BUBBLE_AREA;
  const RECT& p = f.p;
  // True when the box around the bubble misses the plot altogether; a bubble that is partly inside
  // is still drawn.
  auto outside = [&](double px, double py, double rx, double ry) {
    return p.right < px - rx || px + rx < p.left || p.bottom < py - ry || p.top > py + ry;
  };
  for (const Rec& r : recs) {
    WKGraphData* xi = m_pGraph->GetDataItem(r.index, r.group);
    WKGraphData* yi = m_pGraph->GetDataItem(r.index, r.group + 1);
    if (!xi || !yi || xi->IsNull() || yi->IsNull()) continue;
    double x = xi->GetValue(0), y = yi->GetValue(0);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    double z = r.size, M = maxSize;
    bool square = ((xi->GetStyle()->m_nDataStyle >> 8) & 0xFF) == 0x05;
    // In the area form the radius follows the square root of the size. With sizes 25 and 100 and
    // maxR 20, the smaller bubble gets radius 10 here, but 5 in the radius form.
    if (areaForm) {
      M = square ? std::sqrt(maxSize) : std::sqrt(maxSize / 3.1415926);
      z = square ? std::sqrt(z) : std::sqrt(z / 3.1415926);
    }
    m_nColorIndex = (r.group - m_nFirstGroupUsed) * N + r.index;
    POINT at = f.At(x, y);
    int shape = square ? 0x500 : 0x1100;
    WKGraphStyle* st = xi->GetStyle();
    if (sized) {
      // M is 0 when no bubble has a size, and the test avoids dividing by it. All bubbles then
      // become crosses.
      double l = M > 0 ? z / M * maxR : 0;
      if (z >= 2.220446049250313e-15 && l >= 1) {
        // The smaller of the two print scales is used in both directions, so the bubble stays
        // round.
        double R = l * sc;
        if (!outside(at.x, at.y, R, R)) {
          int S = T(R + 0.5);
          DrawDataShape(at.x - S, at.y - S, at.x + S, at.y + S, r.group, r.index, st, shape, xi);
        }
      } else {
        DrawCross(at.x, at.y, r.group, r.index);
      }
    } else {
      // Without set sizes the radius is in axis units. The two axes may have different scales, so
      // a circle can come out as an ellipse.
      double rx = z * f.ppx, ry = z * f.ppy;
      if (sx <= rx && sy <= ry) {
        if (!outside(at.x, at.y, rx, ry)) {
          // The radii are limited before they become integers, since a size in axis units can be
          // far larger than the coordinate range.
          int Rx = T(std::min(rx + 0.5, f.hi)), Ry = T(std::min(ry + 0.5, f.hi));
          DrawDataShape(T(f.Clamp(at.x - Rx)), T(f.Clamp(at.y - Ry)), T(f.Clamp(at.x + Rx)), T(f.Clamp(at.y + Ry)),
                        r.group, r.index, st, shape, xi);
        }
      } else {
        DrawCross(at.x, at.y, r.group, r.index);
      }
    }
  }
}

// Each vector takes four groups: x, y, then either angle and length or the x and y offsets. A
// vector with one unusable value is left out as a whole.
void WKGraphDisplay::ComputeVectorRanges() {
  if (m_nGroupCount < 4) ThrowGraphException(21);
  if (Options() & WKG_OPT_LOG) ThrowGraphException(22);
  m_rangeY.Reset();
  m_rangeX.Reset();
  unsigned opt = Options();
  bool yFixed = TakeFixedLimits(&m_rangeY, m_dYLower, m_dYUpper);
  bool xFixed = TakeFixedLimits(&m_rangeX, m_dXLower, m_dXUpper);
  if (yFixed && xFixed) return;
  if (!m_pGraph) return;
  unsigned g = GraphType();
  // Lengths widen the ranges only when they are in axis units. Otherwise just the anchor point
  // counts, except for the offset type, whose end point is included in any case.
  bool lengthCounts = (m_style.m_nFlags & 0x02000000u) && !(opt & WKG_OPT_SIZES_SET);
  for (int t = 0; t + 3 < m_nGroupCount; t += 4)
    for (int i = m_nFirstIndexUsed; i <= m_nLastIndexUsed; ++i) {
      WKGraphData* it[4];
      bool skip = false;
      double v[4];
      for (int k = 0; k < 4; ++k) {
        it[k] = m_pGraph->GetDataItem(i, m_nFirstGroupUsed + t + k);
        skip |= !it[k] || it[k]->IsNull();
        // Once one value fails, the remaining items are not read, as they may be null pointers.
        v[k] = skip ? 0 : it[k]->GetValue(0);
        skip |= !std::isfinite(v[k]);
      }
      if (skip) continue;
      double x0 = v[0], x1 = v[0], y0 = v[1], y1 = v[1];
      if (g == WKG_GT_VECTOR_OFFSET) {
        x1 = v[0] + v[2];
        y1 = v[1] + v[3];
      } else if (lengthCounts) {
        // Angles run clockwise from straight up. An angle of 0 points up and 90 points right: with
        // length 10, the latter gives dx 10 and dy 0.
        double th = (90 - v[2]) / 180 * 3.1415926, dx = std::cos(th) * v[3], dy = std::sin(th) * v[3];
        if (g == WKG_GT_VECTOR_CENTRE) {
          x0 = v[0] - dx / 2, x1 = v[0] + dx / 2, y0 = v[1] - dy / 2, y1 = v[1] + dy / 2;
        } else {
          x1 = v[0] + dx, y1 = v[1] + dy;
        }
      }
      // The sum of two finite values can still overflow to infinity, so the end points are tested
      // again.
      if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x0) || !std::isfinite(y0)) continue;
      auto overlaps = [](double a, double b, const CScale& r) {
        return std::max(a, b) >= r.m_dMin && std::min(a, b) <= r.m_dMax;
      };
      // When one axis is fixed, only vectors that overlap its limits may widen the other one.
      if (!xFixed) {
        if (yFixed && !overlaps(y0, y1, m_rangeY)) continue;
        m_rangeX.IncludeValue(x0);
        m_rangeX.IncludeValue(x1);
      }
      if (!yFixed) {
        if (xFixed && !overlaps(x0, x1, m_rangeX)) continue;
        m_rangeY.IncludeValue(y0);
        m_rangeY.IncludeValue(y1);
      }
    }
  if (!yFixed) ApplyLimits(&m_rangeY, m_dYLower, m_dYUpper);
  if (!xFixed) ApplyLimits(&m_rangeX, m_dXLower, m_dXUpper);
}

void WKGraphDisplay::DrawVectors() {
  if (HasNoXYRange()) {
    DrawNoData();
    return;
  }
  XYFrame f = MakeXYFrame();
  int S = m_nGroupCount / 4, N = m_nIndexCount;
  double maxAbs = 0;
  for (int t = 0; t < S; ++t)
    for (int i = 0; i < N; ++i) {
      WKGraphData* b = m_pGraph->GetDataItem(m_nFirstIndexUsed + i, m_nFirstGroupUsed + 4 * t + 3);
      // The longest length, by magnitude, becomes the reference for set sizes.
      if (b && !b->IsNull() && std::isfinite(b->GetValue(0))) maxAbs = std::max(maxAbs, std::fabs(b->GetValue(0)));
    }
  unsigned g = GraphType();
  bool sized = Options() & WKG_OPT_SIZES_SET;
  double sx = GetPrintScaleX(), sy = GetPrintScaleY(), sc = std::min(sx, sy);
  bool record = m_pGraph->GetRecordHitAreas();
  for (int t = 0; t < S; ++t)
    for (int i = 0; i < N; ++i) {
      int group = m_nFirstGroupUsed + 4 * t, index = m_nFirstIndexUsed + i;
      WKGraphData* it[4];
      double v[4];
      bool skip = false;
      for (int k = 0; k < 4; ++k) {
        it[k] = m_pGraph->GetDataItem(index, group + k);
        skip |= !it[k] || it[k]->IsNull();
        v[k] = skip ? 0 : it[k]->GetValue(0);
        skip |= !std::isfinite(v[k]);
      }
      if (skip) continue;
      m_nColorIndex = t * N + i;
      POINT P = f.At(v[0], v[1]);
      POINT tail = P, head;
      if (g == WKG_GT_VECTOR_OFFSET) {
        head = POINT{T(f.Clamp(P.x + v[2] * f.ppx + 0.5)), T(f.Clamp(P.y - v[3] * f.ppy + 0.5))};
      } else {
        // A vector without length has no direction to show, so it becomes a cross at its anchor.
        if (std::fabs(v[3]) <= 2.220446049250313e-14) {
          DrawCross(P.x, P.y, group, index);
          continue;
        }
        double th = (90 - v[2]) / 180 * 3.1415926, Lx, Ly;
        if (sized) {
          // The longest vector gets length m_dItemSize and the others shrink in proportion. With
          // item size 30 and maxAbs 6, a length of 2 gives 10. A negative length turns the arrow
          // round.
          double L = maxAbs > 0 ? m_style.m_dItemSize / maxAbs * v[3] : 0;
          Lx = sx * L, Ly = sy * L;
        } else {
          Lx = v[3] * f.ppx, Ly = v[3] * f.ppy;
        }
        double cx = std::cos(th), sn = std::sin(th);
        if (g == WKG_GT_VECTOR_CENTRE) {
          tail = POINT{T(f.Clamp(P.x - cx * Lx * 0.5 + 0.5)), T(f.Clamp(P.y + sn * Ly * 0.5 + 0.5))};
          head = POINT{T(f.Clamp(P.x + cx * Lx * 0.5 + 0.5)), T(f.Clamp(P.y - sn * Ly * 0.5 + 0.5))};
        } else {
          head = POINT{T(f.Clamp(P.x + cx * Lx + 0.5)), T(f.Clamp(P.y - sn * Ly + 0.5))};
        }
      }
      // Tail and head closer than 3 scaled units leave no room for an arrow. This also catches
      // offset vectors with a zero offset, which skip the earlier length test.
      if (ChartPointDistance(tail.x, tail.y, head.x, head.y) >= 3 * sc) {
        if (record) m_pGraph->AddHitPoint(tail.x, tail.y, group, index);
        DrawMarker(tail.x, tail.y, it[0]->GetStyle(), it[0]);
        // The head is recorded under group + 2 and the tail under the first group, so a hit tells
        // the two ends apart.
        if (record) m_pGraph->AddHitPoint(head.x, head.y, group + 2, index);
        // The arrow shape is set on a copy, so the item's own style, already used for the tail
        // marker, stays as it was.
        WKGraphStyle arrow;
        arrow.CopyFrom(*it[0]->GetStyle());
        arrow.m_nDataStyle = (arrow.m_nDataStyle & ~0xFF00u) | 0x1200u;
        DrawDataLine(tail.x, tail.y, head.x, head.y, &arrow, 8, it[0]);
      } else {
        DrawCross(P.x, P.y, group, index);
      }
    }
}
