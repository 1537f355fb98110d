// Round charts: polar plots of (phase, magnitude) pairs and webs with one
// spoke per index, their rings and spokes and their labels.
#include <chart/wkgdisplay.h>

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <cmath>
#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

namespace {
// Draws round charts on a circle fitted to the plot: angles run clockwise from the top, and the
// distance from the centre shows how far a value lies above the axis minimum. DrawPolar reads
// groups in pairs, DrawWeb draws one closed outline per group. DrawRoundLabels has the value scale
// record its ticks in m_yTicks, and DrawRings turns those into circles, so the labels need to be
// drawn before the axes.
constexpr double kHalfPi = 1.5707963;

struct Round {
  int cx, cy;
  double r;
};

// The circle takes 0.8 of the smaller side, radius 120 in a plot of 400 by 300, which leaves a
// border for labels. DrawRoundLabels repeats this centre and share, so the two must change
// together.
Round RoundOf(const RECT& p) {
  Round o;
  o.cx = p.left + (p.right - p.left) / 2;
  o.cy = p.top + (p.bottom - p.top) / 2;
  o.r = 0.8 * 0.5 * std::min(p.right - p.left, p.bottom - p.top);
  return o;
}

// A quarter turn is taken off so that angle 0 points up; as y grows downwards, larger angles go
// clockwise.
POINT Spoke(const Round& o, double a) {
  return POINT{T(o.cx + o.r * std::cos(a - kHalfPi) + 0.5), T(o.cy + o.r * std::sin(a - kHalfPi) + 0.5)};
}

// The kind of point a line-and-marker renderer draws: 0 nothing, 2 the marker
// only, 4 the line only, others both.
int PointKind(WKGraphStyle* st) { return (st->m_nDataStyle >> 8) & 0xFF; }
int LinePen(WKGraphStyle* st) { return (st->m_nDataStyle & 0xF) == 2 ? 1 : 0; }
}  // namespace

void WKGraphDisplay::DrawRings(int spokes) {
  if (!HasDrawContext()) return;
  Round o = RoundOf(m_rcPlot);
  if (o.r < 1) return;
  CPen pen(PS_SOLID, std::max(1, m_style.m_nLineWidth), m_style.m_crLabelFill);
  // Declared after the pen, so it ends first, while the pen still exists.
  Selected keep(m_pDC);
  m_pDC->SelectObject(&pen);
  if (!(Options() & WKG_OPT_NO_Y_GRID))
    for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
      // Ticks lie on the vertical through the centre, so the distance from the centre is the
      // ring's radius: y 90 with the centre at 150 gives 60.
      int d = static_cast<POINT*>(m_yTicks.GetNext(pos))->y - o.cy;
      if (d < 0) d = -d;
      m_pDC->Ellipse(o.cx - d, o.cy - d, o.cx + 1 + d, o.cy + 1 + d);
    }
  if (!(Options() & WKG_OPT_NO_X_GRID))
    for (int k = 0; k < spokes; ++k) {
      double a = spokes == 16 ? k * 0.392699075 : k * 6.2831852 / spokes;
      POINT end = Spoke(o, a);
      m_pDC->MoveTo(o.cx, o.cy);
      m_pDC->LineTo(end.x, end.y);
    }
}

void WKGraphDisplay::DrawPolarAxes() { DrawRings(16); }

void WKGraphDisplay::DrawWebAxes() {
  // Fewer than three spokes enclose no area; DrawWeb throws in that case.
  if (m_nIndexCount >= 3) DrawRings(m_nIndexCount);
}

void WKGraphDisplay::DrawPolar() {
  // Written as negated comparisons so that a NaN range or extent also ends here.
  if (!m_pGraph || m_nGroupCount <= 0 || m_nIndexCount <= 0 || !(m_yAxis.GetRange() > kEps) ||
      !std::isfinite(m_yAxis.GetRange()) || !(m_dYExtent > 0) || !std::isfinite(m_dYExtent)) {
    DrawNoData();
    return;
  }
  if (m_nGroupCount % 2) ThrowGraphException(21);
  Round o = RoundOf(m_rcPlot);
  if (o.r < 1) return;
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_yAxis.m_dMin;
  // The value at the centre, in decades on a log axis, where a minimum without a logarithm counts
  // as 0.001.
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  double perUnit = o.r / m_dYExtent;
  int dpi = m_pDC ? m_pDC->GetDeviceCaps(LOGPIXELSX) : 96;
  // Keeps coordinates within signed 16 bits less half an inch: at 96 dpi, from -32720 to 32719.
  double lo = dpi / 2 - 32768, hi = 32767 - dpi / 2;
  auto clamp = [&](double v) { return T(std::min(std::max(v, lo), hi)); };
  bool area = GraphType() == WKG_GT_AREAPOLAR;
  bool record = m_pGraph->GetRecordHitAreas();
  struct Pt {
    POINT p;
    // True for a magnitude below the minimum: the line passes through the centre, but the point
    // gets no marker or hit point.
    bool centre;
    WKGraphData* item;
  };
  std::vector<Pt> pts;
  // Groups come in pairs, phase then magnitude, with one colour index per pair; a pair lacking
  // either group still uses up its index.
  for (int k = 0; 2 * k + 1 < m_nGroupCount; ++k) {
    int pg = m_nFirstGroupUsed + 2 * k, mg = pg + 1;
    m_nColorIndex = k;
    if (!m_pGraph->GetGroup(pg, 0) || !m_pGraph->GetGroup(mg, 0)) continue;
    int n = ClampedCount(pg);
    pts.clear();
    for (int j = 0; j < n; ++j) {
      int index = m_nFirstIndexUsed + j;
      WKGraphData* ph = m_pGraph->GetDataItem(index, pg);
      if (!ph || ph->IsNull()) continue;
      WKGraphData* mi = m_pGraph->GetDataItem(index, mg);
      double p = ph->GetValue(0), m = mi ? mi->GetValue(0) : 0.0;
      if (log) m = m > 0 ? std::log10(m) : b;
      if (!std::isfinite(p) || !std::isfinite(m)) continue;
      Pt pt{{o.cx, o.cy}, true, ph};
      if (m >= b) {
        // Phase is in degrees: 90 becomes angle 0, to the right. With radius 120 and an extent of
        // 10, a magnitude 7.5 above the minimum lies 90 pixels out.
        double a = p / 180 * 3.1415926 - kHalfPi, rho = perUnit * (m - b);
        pt.p = POINT{clamp(std::cos(a) * rho + o.cx + 0.5), clamp(std::sin(a) * rho + o.cy + 0.5)};
        pt.centre = false;
        if (record) m_pGraph->AddHitPoint(pt.p.x, pt.p.y, pg, index);
      }
      pts.push_back(pt);
    }
    if (pts.empty()) continue;
    // The point list is closed with its first point: the line returns to it.
    pts.push_back(pts.front());
    WKGraphStyle* groupStyle = ItemStyle(nullptr, pg);
    // Unlike in DrawWeb, the markers and lines below are still drawn over the filled area.
    if (area) {
      std::vector<POINT> poly;
      for (const Pt& q : pts) poly.push_back(q.p);
      FillPolygon(poly.data(), (int)poly.size(), groupStyle, 0);
      FramePolyline(poly.data(), (int)poly.size(), groupStyle, 0);
    }
    for (size_t q = 0; q < pts.size(); ++q) {
      WKGraphStyle* st = ItemStyle(pts[q].item, pg);
      int kind = PointKind(st);
      if (kind == 0) continue;
      if (kind != 0x04 && !pts[q].centre) DrawWiget(pts[q].p.x, pts[q].p.y, st, pts[q].item);
      if (kind != 0x02 && q > 0)
        DrawLine(pts[q - 1].p.x, pts[q - 1].p.y, pts[q].p.x, pts[q].p.y, st, k, LinePen(st), pts[q].item);
    }
  }
}

void WKGraphDisplay::DrawWeb() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  Round o = RoundOf(m_rcPlot);
  if (o.r < 1) return;
  int N = m_nIndexCount;
  if (N < 3) ThrowGraphException(21);
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  double perUnit = o.r / m_dYExtent;
  const RECT& p = m_rcPlot;
  bool area = GraphType() == WKG_GT_AREAWEB;
  bool record = m_pGraph->GetRecordHitAreas();
  std::vector<POINT> poly(N + 1);
  std::vector<WKGraphData*> items(N + 1);
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + m_nGroupCount; ++g) {
    m_nColorIndex = g;
    int n = ClampedCount(g);
    // Spokes past the group's own items stay at the centre.
    std::fill(poly.begin(), poly.end(), POINT{o.cx, o.cy});
    std::fill(items.begin(), items.end(), nullptr);
    // The extra step at j == n closes a full group: the index wraps to the first item and the
    // angle reaches a full turn.
    for (int j = 0; j <= n; ++j) {
      int index = m_nFirstIndexUsed + (j < N ? j : 0);
      WKGraphData* item = m_pGraph->GetDataItem(index, g);
      double v = item ? item->GetValue(0) : 0.0;
      double level = log ? (v > 0 ? std::log10(v) : b) - b : v - mn;
      // A value that is not finite goes to the centre, so that the outline keeps a point for each
      // spoke.
      if (!std::isfinite(level)) level = 0;
      double a = j * 6.2831852 / N, rho = level * perUnit;
      POINT pt{T(p.left + (p.right - p.left) / 2 + 0.5 + rho * std::cos(a - kHalfPi)),
               T(p.top + (p.bottom - p.top) / 2 + 0.5 + rho * std::sin(a - kHalfPi))};
      int at = j < N ? j : N;
      poly[at] = pt;
      items[at] = item;
      if (j < n && record) m_pGraph->AddHitPoint(pt.x, pt.y, g, index);
    }
    // Copied so that the outline ends on the very pixel it began at, also for a group with fewer
    // items than spokes, where the loop never reaches this entry.
    poly[N] = poly[0];
    if (!items[N]) items[N] = items[0];
    WKGraphStyle* groupStyle = ItemStyle(nullptr, g);
    if (area) {
      FillPolygon(poly.data(), N + 1, groupStyle, 0);
      FramePolyline(poly.data(), N + 1, groupStyle, 0);
      continue;
    }
    for (int k = 0; k <= std::min(n, N); ++k) {
      WKGraphStyle* st = ItemStyle(items[k], g);
      int kind = PointKind(st);
      if (kind == 0) continue;
      // The closing entry draws only its line, as the first spoke already has its marker.
      if (kind != 0x04 && k < N) DrawWiget(poly[k].x, poly[k].y, st, items[k]);
      if (kind != 0x02 && k > 0)
        DrawLine(poly[k - 1].x, poly[k - 1].y, poly[k].x, poly[k].y, st, m_nColorIndex, LinePen(st), items[k]);
    }
  }
}

// ---- labels --------------------------------------------------------------------

void WKGraphDisplay::DrawRoundLabels(bool web) {
  // The same choice of limits as in DrawPolar and DrawWeb; with the other one, the value labels
  // would disagree with the plotted points.
  CScale range = web ? m_rangeY : m_yAxis;
  if (!(range.GetRange() > kEps) || !std::isfinite(range.GetRange()) || !HasDrawContext()) return;
  if (((m_style.m_nObjectStyle >> 4) & 0xF) == 0) return;
  const RECT& p = m_rcPlot;
  int cx = (p.right - p.left) / 2 + p.left, cy = (p.bottom - p.top) / 2 + p.top;
  int s = std::min(p.right - p.left, p.bottom - p.top);
  double R = s * 0.85 * 0.5;
  if (R < 1) return;
  unsigned opt = Options();
  int G = T(s * 0.8 * 0.5 + 0.5);
  // The disc is painted here with the labels, so it would cover rings or data drawn earlier.
  if (opt & WKG_OPT_FILL_PLOT) {
    CBrush fill(m_style.m_crFill);
    Selected keep(m_pDC);
    m_pDC->SelectStockObject(NULL_PEN);
    m_pDC->SelectObject(&fill);
    m_pDC->Ellipse(cx - G, cy - G, cx + G + 1, cy + G + 1);
  }
  if (!m_pLabelBlock) SetLabelBlock(new WKGraphLabelBlock);
  if (!m_pYScale) SetYScale((opt & WKG_OPT_LOG) ? new WKGLogScale : new WKGDecimalScale);
  WKGraphLabelBlock* block = m_pLabelBlock;
  WKGDecimalScale* val = m_pYScale;
  for (WKGraphLabel* l : {static_cast<WKGraphLabel*>(block), static_cast<WKGraphLabel*>(val)}) PrepareLabelObject(l);
  // the user's format, else the scale's automatic one, which gives the
  // digits its step needs
  const CString fmt = m_strYFormat;
  auto pushOr = [&](WKGraphLabel* l, unsigned bit) {
    WKGraphStyle* st = l->GetEffectiveStyle();
    st->m_nObjectStyle = (st->m_nObjectStyle & ~0xF0u) | ((opt & bit) ? 0xA0u : 0x90u);
  };
  pushOr(block, WKG_OPT_PUSH_H);
  block->SetRecordPositions(0);
  block->SetDrawPass(1);
  if (!(opt & WKG_OPT_NO_CATEGORY_LABELS)) {
    int n = web ? m_nIndexCount : 16;
    for (int k = 0; k < n; ++k) {
      double a = web ? k * (6.2831852 / n) - kHalfPi : k * 0.392699075 - kHalfPi;
      POINT at = web ? POINT{T(std::cos(a) * R + cx), T(std::sin(a) * R + cy)}
                     : POINT{T(std::cos(a) * R + cx + 0.5), T(std::sin(a) * R + cy + 0.5)};
      // Texts are made again only when the display is dirty or the label is missing; positions are
      // set each time, as the plot may have changed.
      if (m_bDirty || block->GetLabelCount() <= k) {
        CString text;
        if (web) {
          // Spoke names come from group 0, whichever groups are plotted.
          WKGraphData* item = m_pGraph ? m_pGraph->GetDataItem(m_nFirstIndexUsed + k, 0) : nullptr;
          if (item) text = item->GetAnnotationText(GetAnnotationCode());
        } else {
          text.Format("%3.1f", k * 22.5);
        }
        block->SetLabelText(text, k, GetChartAnnotationCode());
      }
      WKGraphLabel* l = block->GetLabel(k);
      if (!l) continue;
      double d = DegreesInOneTurn(a * 180 / 3.1415926);
      l->m_nAnchorKind = (unsigned)(d / 45);
      l->SetPosition(at.x, at.y);
      l->SetTextDirection(d);
    }
    while (block->GetLabelCount() > n) block->RemoveLastLabel();
    block->Draw(m_pDC, m_pWnd);
  }
  if (!(opt & WKG_OPT_NO_VALUE_LABELS)) {
    pushOr(val, WKG_OPT_PUSH_V);
    val->SetPositionList(&m_yTicks);
    val->SetRecordPositions(1);
    val->SetStartPoint(cx, cy);
    // The scale runs from the centre straight up to the rim, so the y of each recorded tick gives
    // DrawRings a radius.
    val->SetEndPoint(cx, cy - G);
    val->SetMaximum(range.m_dMax);
    val->SetMinimum(range.m_dMin);
    val->SetAscending();
    if (!web) val->SetStep(m_dYTickStep);
    val->SetFormat(fmt);
    val->SetDrawContext(m_pDC, m_pWnd);
    val->m_dMarginX = GetMarkSize() * 5 * 0.25;
    val->SetDrawPass(1);
    val->GenerateLabels();
    val->Draw(m_pDC, m_pWnd);
  }
}

void WKGraphDisplay::DrawPolarLabels() { DrawRoundLabels(false); }
void WKGraphDisplay::DrawWebLabels() { DrawRoundLabels(true); }
