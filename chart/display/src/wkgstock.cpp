// Price-style charts (high-low stock bars and bands, candles, high-low bars
// with open and close ticks) and Gantt bars from a start to an end value.
#include <chart/wkgdisplay.h>

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

namespace {
// Draws prices and time spans by turning item values into pixel positions and handing the shapes
// to the display's drawing calls. Stock and candle drawings share a PriceFrame, built once per
// drawing for the number of series standing side by side, while the Gantt drawing works out its
// own horizontal scale. Stock charts read a value and its range from one item; candles read four
// consecutive groups as high, low, open and close, and Gantt rows read two as start and end. A
// group count that does not fit that layout throws before anything is drawn.
const COLORREF kBright[8] = {0xFF0000, 0x80FF00, 0xC0C0FF, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x8000FF, 0x00FF80};
// Both tables are read at the same index, the colour index & 7, so a ninth series reuses the first
// pair.
const COLORREF kDark[8] = {0x800000, 0x008000, 0x0000FF, 0x008080, 0xFF8000, 0x800080, 0x000080, 0x0080FF};

// Replaces bits 4 to 7 and leaves the rest: 0x153 with kind 2 becomes 0x123. A kind above 15 would
// spill into the higher bits.
void SetFillKind(WKGraphStyle* st, unsigned kind) { st->m_nDataStyle = (st->m_nDataStyle & ~0xF0u) | (kind << 4); }
unsigned FillKind(const WKGraphStyle* st) { return (st->m_nDataStyle >> 4) & 0xF; }
}  // namespace

// The vertical placement shared by the price charts.
struct WKGraphDisplay::PriceFrame {
  RECT p;
  bool log;
  // base is in axis units, already a log10 on a log scale, and ppy is pixels per such unit, so Y
  // must take the logarithm before it subtracts.
  double base, ppy;
  double xStep, offset, w;
  // Returns false and leaves *y untouched for a value that has no place on the axis: zero or less
  // on a log scale, or not finite. Callers must not use *y then.
  bool Y(double v, int* y) const {
    if (log) {
      if (!(v > 0)) return false;
      v = std::log10(v);
    }
    if (!std::isfinite(v)) return false;
    *y = T(p.bottom - (v - base) * ppy + 0.5);
    return true;
  }
  // Left edge of slot s within index i. Slots of one index touch; the free space lies between
  // indices.
  int Left(int i, int s) const { return T(p.left + i * xStep + offset + s * w); }
};

// series is the number of slots per index. With a width of 440, 4 indices and 2 series, cell is
// 55, w 50, xStep 110 and offset 55 - 50 = 5, so slot 1 of index 1 starts 165 pixels from the
// left. The cast to double keeps the division by the slot count fractional.
WKGraphDisplay::PriceFrame WKGraphDisplay::MakePriceFrame(int series) {
  PriceFrame f;
  f.p = m_rcPlot;
  f.log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  f.base = f.log ? (mn > 0 ? std::log10(mn) : -3.0) : mn;
  f.ppy = (f.p.bottom - f.p.top) / m_dYExtent;
  int N = m_nIndexCount;
  double width = f.p.right - f.p.left;
  double cell = width / ((double)series * N);
  f.w = (Options() & WKG_OPT_SIZES_SET) ? std::min(cell, GetPrintScaleX() * m_style.m_dItemSize) : cell / 1.1;
  f.xStep = width / N;
  f.offset = f.xStep * 0.5 - series * f.w * 0.5;
  return f;
}

// Each item's value divides its range in two: the part up to the maximum takes the first fill
// colour, the part down to the minimum the second. The bar form draws two shapes per item; the
// area form joins a whole group into two bands that share the value line.
void WKGraphDisplay::DrawStock() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  int G = m_nGroupCount, N = m_nIndexCount;
  PriceFrame f = MakePriceFrame(G);
  bool area = GraphType() == WKG_GT_AREASTOCK;
  if (area && N < 2) return;  // a band needs two indices
  WKGraphStyle shape;
  bool record = m_pGraph->GetRecordHitAreas();
  // The band's first index lies on the left edge and its last on the right, hence N - 1 steps; the
  // return above keeps this from dividing by zero.
  double xStep2 = area ? (double)(f.p.right - f.p.left) / (N - 1) : 0;
  std::vector<POINT> upper, lower, back, backLow;
  for (int k = 0; k < G; ++k) {
    int g = m_nFirstGroupUsed + k;
    WKGraphStyle* gs = ItemStyle(nullptr, g);
    CPen* old = m_pDC->SelectObject(GetPen(PS_SOLID, 1, gs->m_crLine));
    int n = ClampedCount(g);
    if (!area) {
      for (int j = 0; j < n; ++j) {
        int index = m_nFirstIndexUsed + j;
        WKGraphData* item = m_pGraph->GetDataItem(index, g);
        if (!item || item->IsNull()) continue;
        CScale r;
        item->GetRange(&r);
        int yV, yH, yL;
        if (!f.Y(item->GetValue(0), &yV)) continue;
        // If either end fails, both collapse onto the value, because Y may have set yH before it
        // failed on the minimum.
        if (r.IsEmpty() || !f.Y(r.m_dMax, &yH) || !f.Y(r.m_dMin, &yL)) yH = yL = yV;
        int xL = f.Left(j, k), xR = T(xL + f.w), xM = T(xL + f.w * 0.5);
        shape.SetOwnerKind(2);
        bool solid = FillKind(gs) == 2;
        SetFillKind(&shape, solid ? 2 : 1);
        shape.m_crFill = gs->m_crFill;
        m_nColorIndex = 2 * k;
        // Pixel y grows downwards, so min and max put the top first even when the value lies
        // outside its range.
        DrawDataShape(xL, std::min(yH, yV), xR, std::max(yH, yV), g, index, &shape, 0, nullptr);
        shape.m_crFill = gs->m_crFill2;
        m_nColorIndex = 2 * k + 1;
        DrawDataShape(xL, std::min(yL, yV), xR, std::max(yL, yV), g, index, &shape, 0, nullptr);
        m_nColorIndex = g;
        SetFillKind(&shape, 1);
        if (record) m_pGraph->AddHitPoint(xM, std::min(yL, yV), g, index);
        DrawWiget(xM, std::min(yL, yV), &shape, item);
      }
    } else {
      upper.clear();
      lower.clear();
      back.clear();
      backLow.clear();
      for (int j = 0; j < n; ++j) {
        WKGraphData* item = m_pGraph->GetDataItem(m_nFirstIndexUsed + j, g);
        int y;
        if (!item || item->IsNull() || !f.Y(item->GetValue(0), &y)) continue;
        int x = T(j * xStep2 + f.p.left);
        upper.push_back({x, y});
        lower.push_back({x, y});
        if (record) m_pGraph->AddHitPoint(x, y, g, m_nFirstIndexUsed + j);
      }
      // The way back, right to left, closes the outline along the highs or the lows. Values 10 and
      // 20 with highs 12 and 25 give the upper outline 10, 20, 25, 12 and back to 10.
      for (int j = N - 1; j >= 0; --j) {
        WKGraphData* item = j < n ? m_pGraph->GetDataItem(m_nFirstIndexUsed + j, g) : nullptr;
        if (!item || item->IsNull()) continue;
        int yV;
        if (!f.Y(item->GetValue(0), &yV)) continue;
        CScale r;
        item->GetRange(&r);
        int yH = yV, yL = yV;
        if (!r.IsEmpty() && !(f.Y(r.m_dMax, &yH) && f.Y(r.m_dMin, &yL))) yH = yL = yV;
        int x = T(j * xStep2 + f.p.left);
        upper.push_back({x, yH});
        lower.push_back({x, yL});
      }
      if (upper.empty()) {
        // The continue skips the restore at the end of the loop, so the old pen goes back here;
        // front() below needs a point.
        m_pDC->SelectObject(old);
        continue;
      }
      upper.push_back(upper.front());
      lower.push_back(lower.front());
      unsigned kind = FillKind(gs);
      auto band = [&](std::vector<POINT>& pts, COLORREF colour, const CString& image, int colourIndex) {
        if (kind == 2) {
          SetFillKind(&shape, 2);
          shape.m_crFill = colour;
        } else if (kind == 6) {
          SetFillKind(&shape, 6);
          shape.m_strImage = image;
        } else {
          SetFillKind(&shape, 1);
        }
        m_nColorIndex = colourIndex;
        FillPolygon(pts.data(), (int)pts.size(), &shape, 0);
        FramePolyline(pts.data(), (int)pts.size(), &shape, 0);
      };
      shape.SetOwnerKind(2);
      band(upper, gs->m_crFill, gs->m_strImage, 2 * k);
      band(lower, gs->m_crFill2, gs->m_strPattern, 2 * k + 1);
    }
    m_pDC->SelectObject(old);
  }
}

void WKGraphDisplay::DrawCandle() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  int G = m_nGroupCount, N = m_nIndexCount;
  // Open, high, low and close need a group each, so the count must be a multiple of four.
  if (G < 4 || G % 4) ThrowGraphException(21);
  int S = G / 4;
  PriceFrame f = MakePriceFrame(S);
  unsigned type = GraphType();
  bool record = m_pGraph->GetRecordHitAreas();
  for (int i = 0; i < N; ++i)
    for (int q = 0; q < S; ++q) {
      int h = m_nFirstGroupUsed + 4 * q, index = m_nFirstIndexUsed + i;
      WKGraphData* hi = m_pGraph->GetDataItem(index, h);
      if (!hi || hi->IsNull()) continue;
      WKGraphData* lo = m_pGraph->GetDataItem(index, h + 1);
      WKGraphData* op = m_pGraph->GetDataItem(index, h + 2);
      WKGraphData* cl = m_pGraph->GetDataItem(index, h + 3);
      WKGraphStyle* st = ItemStyle(hi, h);
      // A missing low, open or close counts as 0: it is placed at zero on a linear axis, while on
      // a log axis Y refuses it and the candle is skipped.
      auto value = [](WKGraphData* d) { return d ? d->GetValue(0) : 0.0; };
      double vO = value(op), vC = value(cl);
      int yH, yL, yO, yC;
      if (!f.Y(value(hi), &yH) || !f.Y(value(lo), &yL) || !f.Y(vO, &yO) || !f.Y(vC, &yC)) continue;
      int xL = f.Left(i, q), xR = T(xL + f.w), xM = T(xL + f.w * 0.5);
      int c = m_nFirstGroupUsed + q;
      m_nColorIndex = c;
      if (record) {
        m_pGraph->AddHitPoint(xM, yH, h, index);
        m_pGraph->AddHitPoint(xM, yO, h + 2, index);
        m_pGraph->AddHitPoint(xM, yL, h + 1, index);
        m_pGraph->AddHitPoint(xM, yC, h + 3, index);
      }
      // The four points above are registered under their own groups; the line and the body must
      // not add hit areas of their own. The guard ends with each pass, also on continue.
      HitRecordingOff<WKGraph> off(m_pGraph);
      WKGraphComponent::DrawLine(xM, yH, xM, yL, st, c, 0, nullptr);
      if (type == WKG_GT_HILO_OPENCLOSE) {
        WKGraphComponent::DrawLine(xL, yO, xM, yO, st, c, 0, nullptr);
        WKGraphComponent::DrawLine(xM, yC, xR, yC, st, c, 0, nullptr);
        continue;
      }
      WKGraphStyle body;
      WKGraphStyle* bs = st;
      // Only fill kind 1 gets a generated body; other kinds keep the item's style.
      if (FillKind(st) == 1) {
        bs = &body;
        bool rising = vC > vO;
        // Shaded bodies blend two colours, swapped between rising and falling. Plain candles are
        // bright when rising, as from 10 to 12, and dark otherwise; equal open and close gives
        // dark in both types.
        if (type == WKG_GT_SHADED_CANDLE && vC != vO) {
          SetFillKind(&body, 3);
          body.m_crFill = rising ? kBright[c & 7] : kDark[c & 7];
          body.m_crFill2 = rising ? kDark[c & 7] : kBright[c & 7];
        } else {
          SetFillKind(&body, 2);
          body.m_crFill = rising && type != WKG_GT_SHADED_CANDLE ? kBright[c & 7] : kDark[c & 7];
        }
      }
      DrawDataShape(xL, yO, xR, yC, c, index, bs, 0, nullptr);
    }
}

void WKGraphDisplay::DrawGantt() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  // Rows are pairs of groups (start, end); a lone group cannot make a row.
  int rows = m_nGroupCount / 2;
  if (rows < 1 || m_nGroupCount % 2) ThrowGraphException(21);
  const RECT& p = m_rcPlot;
  double h = (double)(p.bottom - p.top) / rows;
  double t = h / 1.1;
  if (Options() & WKG_OPT_SIZES_SET) t = std::min(t, GetPrintScaleY() * m_style.m_dItemSize);
  double ppu = (p.right - p.left) / m_dYExtent;
  bool log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  double b = log ? (mn > 0 ? std::log10(mn) : -3) : mn;
  // Offset from the axis start. On a log scale a value of zero or less gives 0 and so lands on the
  // left edge.
  auto level = [&](double v) { return log ? (v > 0 ? std::log10(v) : b) - b : v - b; };
  bool record = m_pGraph->GetRecordHitAreas();
  for (int k = 0; k < rows; ++k) {
    int sg = m_nFirstGroupUsed + 2 * k, eg = sg + 1;
    int n = ClampedCount(sg);
    for (int j = 0; j < n; ++j) {
      int index = m_nFirstIndexUsed + j;
      WKGraphData* s = m_pGraph->GetDataItem(index, sg);
      if (!s || s->IsNull()) continue;
      WKGraphData* e = m_pGraph->GetDataItem(index, eg);
      WKGraphStyle* st = ItemStyle(s, sg);
      m_nColorIndex = k + m_nFirstGroupUsed / 2;
      double a = level(s->GetValue(0)), c = level(e ? e->GetValue(0) : 0.0);
      // T would turn a NaN into pixel 0 and draw a bar from there, so such rows are dropped first.
      if (!std::isfinite(a) || !std::isfinite(c)) continue;
      int x0 = T(p.left + ppu * a + 0.5), x1 = T(p.left + ppu * c + 0.5);
      // Only the pixels are swapped; a and c keep start and end apart for the hit areas below.
      if (x1 < x0) std::swap(x0, x1);
      x0 = std::min(std::max(x0, (int)p.left), (int)p.right);
      x1 = std::min(std::max(x1, (int)p.left), (int)p.right);
      // Rows count up from the bottom. With bottom 300, h 100 and t 80, row 0 runs from 300 - 50 -
      // 40 = 210 to 290.
      int top = T(p.bottom - (h * k + h / 2) - t / 2), bottom = T(t + top);
      if (record) {
        int m = x0 + (x1 - x0) / 2;
        int leftGroup = c >= a ? sg : eg, rightGroup = c >= a ? eg : sg;
        m_pGraph->AddHitRect(x0, top, m, bottom, leftGroup, index);
        m_pGraph->AddHitRect(m, top, x1, bottom, rightGroup, index);
      }
      HitRecordingOff<WKGraph> off(m_pGraph);
      DrawDataShape(x0, bottom, x1, top, sg, index, st, 0, s);
    }
  }
}
