// Isometric axes and bars: an oblique floor with groups across it and
// indices running from the back towards the front.
#include <chart/wkgdisplay.h>

#include <chart/wkgraph.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

namespace {
// The parts of box a outside box b (at most four, each [l, r) x [t, b)).
int BoxMinusBox(const RECT& a, const RECT& b, RECT* out) {
  RECT m{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (m.left >= m.right || m.top >= m.bottom) {
    out[0] = a;
    return 1;
  }
  int n = 0;
  auto add = [&](LONG l, LONG t, LONG r, LONG bt) {
    if (l < r && t < bt) out[n++] = RECT{l, t, r, bt};
  };
  add(a.left, a.top, a.right, m.top);
  add(a.left, m.bottom, a.right, a.bottom);
  add(a.left, m.top, m.left, m.bottom);
  add(m.right, m.top, a.right, m.bottom);
  return n;
}
}  // namespace

void WKGraphDisplay::GetIsoDepth(RECT* back, int* dxOut, int* /*unused*/) {
  const RECT& p = m_rcPlot;
  double W = p.right - p.left, H = std::max<long>(1, p.bottom - p.top);
  double hs = ScaleX(), vs = ScaleY();
  int N = std::max(1, m_nIndexCount), G = std::max(1, m_nGroupCount);
  double w = m_style.m_dItemSize, d = m_style.m_dIsoDepth;
  int result = 0;
  if ((Options() & WKG_OPT_SIZES_SET) && 0.6 * W >= hs * w * N && W > 0) {
    double u = std::min(vs * d * G, W - hs * w * N);
    *back = RECT{p.left, p.top, T(p.left + u), p.top + T(H - hs * w * N / (W / H))};
    result = T((int)W / 2 - (hs * w * N + vs * d * G * 0.5));
  } else {
    *back = RECT{p.left, p.top, T(W * 0.4 + p.left), p.top + (p.bottom - p.top) / 2};
  }
  // Placing: move the back rectangle by the family's rule.
  unsigned a = AxisType();
  int shift = 0;
  if (RightReceding(a)) shift = result ? T(hs * w * N + result) : T(W - (back->right - back->left));
  else if (LeftReceding(a)) shift = result;
  back->left += shift;
  back->right += shift;
  if (dxOut) *dxOut = result;
}

void WKGraphDisplay::DrawIsoAxes() {
  if (!HasDrawContext()) return;
  RECT bk;
  int r0 = 0;
  GetIsoDepth(&bk, &r0, nullptr);
  const RECT& p = m_rcPlot;
  unsigned a = AxisType(), opt = Options();
  int L = p.left, R = p.right, B = p.bottom, W = R - L;
  CPen pen(PS_SOLID, 1, m_style.m_crLine);
  CBrush fill(m_style.m_crFill);
  CPen grid(PS_SOLID, 1, m_style.m_crLabelFill);
  HDC hdc = m_pDC->GetSafeHdc();
  HGDIOBJ op = ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
  HGDIOBJ ob = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
  m_pDC->SelectObject(&pen);
  if (opt & WKG_OPT_FILL_PLOT) m_pDC->SelectObject(&fill);
  else m_pDC->SelectStockObject(NULL_BRUSH);
  int t = T(GetMarkSize());
  if (RightReceding(a)) {
    if (a == 0x01 || a == 0x07) {
      m_pDC->Rectangle(bk.left, bk.top, bk.right, bk.bottom);
      POINT wall[5] = {
          {bk.left, bk.top}, {bk.left, bk.bottom}, {L + r0, B}, {L + r0, B - (bk.bottom - bk.top)}, {bk.left, bk.top}};
      m_pDC->Polygon(wall, 5);
      if (!(opt & WKG_OPT_NO_Y_TICKS))
        for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
          POINT* q = static_cast<POINT*>(m_yTicks.GetNext(pos));
          m_pDC->MoveTo(q->x + t, q->y);
          m_pDC->LineTo(q->x - t, q->y);
        }
      m_pDC->SelectObject(&grid);
      if (!(opt & WKG_OPT_NO_Y_GRID))
        for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
          int y = static_cast<POINT*>(m_yTicks.GetNext(pos))->y;
          POINT ln[3] = {{L + r0, y}, {bk.left, y + bk.bottom - B}, {bk.right, y + bk.bottom - B}};
          m_pDC->Polyline(ln, 3);
        }
      if (!(opt & WKG_OPT_NO_X_GRID))
        for (POSITION pos = m_xTicks.GetHeadPosition(); pos;) {
          int x = static_cast<POINT*>(m_xTicks.GetNext(pos))->x;
          POINT ln[3] = {{x, B}, {x + W - (bk.right - bk.left), bk.bottom}, {x + W - (bk.right - bk.left), bk.top}};
          m_pDC->Polyline(ln, 3);
        }
      m_pDC->SelectObject(&pen);
    }
    POINT floor[5] = {{bk.right, bk.bottom},
                      {bk.left, bk.bottom},
                      {L + r0, B},
                      {L + r0 + (bk.right - bk.left), B},
                      {bk.right, bk.bottom}};
    m_pDC->Polygon(floor, 5);
  } else if (LeftReceding(a)) {
    if (a == 0x06) {
      m_pDC->Rectangle(bk.left, bk.top, bk.right, bk.bottom);
      POINT wall[5] = {{bk.right, bk.top},
                       {bk.right, bk.bottom},
                       {R - r0, B},
                       {R - r0, B - (bk.bottom - bk.top)},
                       {bk.right, bk.top}};
      m_pDC->Polygon(wall, 5);
      m_pDC->SelectObject(&grid);
      if (!(opt & WKG_OPT_NO_Y_GRID))
        for (POSITION pos = m_yTicks.GetHeadPosition(); pos;) {
          int y = static_cast<POINT*>(m_yTicks.GetNext(pos))->y;
          POINT ln[3] = {{R - r0, y}, {bk.right, y + bk.bottom - B}, {bk.left, y + bk.bottom - B}};
          m_pDC->Polyline(ln, 3);
        }
      m_pDC->SelectObject(&pen);
    }
    POINT floor[5] = {{bk.right, bk.bottom},
                      {bk.left, bk.bottom},
                      {R - r0 - (bk.right - bk.left), B},
                      {R - r0, B},
                      {bk.right, bk.bottom}};
    m_pDC->Polygon(floor, 5);
  }
  ::SelectObject(hdc, op);
  ::SelectObject(hdc, ob);
}

WKGraphDisplay::IsoFrame WKGraphDisplay::MakeIsoFrame(bool area) {
  IsoFrame f;
  GetIsoDepth(&f.bk, &f.r0, nullptr);
  const RECT& p = m_rcPlot;
  f.rightFam = !LeftReceding(AxisType());
  double W = p.right - p.left;
  int N = m_nIndexCount, G = m_nGroupCount;
  int steps = area ? N - 1 : N;
  double hs = ScaleX();
  f.Q = f.r0 ? hs * m_style.m_dItemSize : 0.6 * W / steps;
  f.S = (double)(p.bottom - f.bk.bottom) / steps;
  f.P = f.r0 ? hs * m_style.m_dIsoDepth : 0.4 * W / G;
  f.log = Options() & WKG_OPT_LOG;
  double mn = m_rangeY.m_dMin;
  f.base = f.log ? (mn > 0 ? std::log10(mn) : 0) : mn;
  f.ppu = (f.bk.bottom - f.bk.top) / m_dYExtent;
  for (int g = m_nFirstGroupUsed; g < m_nFirstGroupUsed + G; ++g)
    f.order.push_back({m_pGraph->GetRangeAverage(m_nFirstIndexUsed, m_nLastIndexUsed, g), g});
  if (!(Options() & WKG_OPT_KEEP_ORDER))
    std::stable_sort(f.order.begin(), f.order.end(), [](auto& x, auto& y) { return x.first > y.first; });
  return f;
}

void WKGraphDisplay::DrawIsoBar() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  if (m_rangeY.m_dMin < 0) {
    // Negative data cannot stand on the floor: show classic bars from the
    // next drawing on.
    FallBackToClassicBars(true);
    return;
  }
  IsoFrame fr = MakeIsoFrame(false);
  const RECT& bk = fr.bk;
  bool rightFam = fr.rightFam, log = fr.log;
  double Q = fr.Q, S = fr.S, P = fr.P, base = fr.base, ppu = fr.ppu;
  const auto& order = fr.order;
  bool record = m_pGraph->GetRecordHitAreas();
  bool shade = Options() & WKG_OPT_PATTERN_FACES;
  // Where the next bar's front face repaints the front face of the bar behind
  // it, that part need not be filled first (same pixels, less writing).
  CDC* dc = m_pGraph->m_pDC ? m_pGraph->m_pDC : m_pDC;
  bool mayHide = dc && !dc->IsPrinting() && dc->GetMapMode() == MM_TEXT;
  struct Bar {
    WKGraphData* item = nullptr;
    double level = 0;
    bool ok = false;
  };
  std::vector<Bar> bars;
  struct Faces {
    POINT f[5], sd[5], tf[5];
  };
  auto faces = [&](size_t i, int j, double level) {
    double h = level - base;
    int cc = T((j + 1) * Q);
    int y0 = bk.bottom + T((j + 1) * S);
    int tp = T(y0 - h * ppu);
    int q = T(Q), s = T(S), pw = T(P);
    // The front face and the side and top faces towards the back wall; the
    // left-receding family is the mirror image around the front right corner.
    int x0 = rightFam ? T(i * P + bk.left - cc) : T(cc + bk.right - i * P) - pw;
    int xs = rightFam ? x0 + pw : x0, dq = rightFam ? q : -q;
    int xo = rightFam ? x0 : x0 + pw;
    return Faces{{{x0, y0}, {x0 + pw, y0}, {x0 + pw, tp}, {x0, tp}, {x0, y0}},
                 {{xs, y0}, {xs, tp}, {xs + dq, tp - s}, {xs + dq, y0 - s}, {xs, y0}},
                 {{xs, tp}, {xs + dq, tp - s}, {xo + dq, tp - s}, {xo, tp}, {xs, tp}}};
  };
  // The pixels a front face's fill covers: [l, r) x [t, b).
  auto fillBox = [](const POINT* f) {
    return RECT{std::min(f[0].x, f[2].x), std::min(f[0].y, f[2].y), std::max(f[0].x, f[2].x), std::max(f[0].y, f[2].y)};
  };
  std::optional<WKGFaceRun> run;
  for (size_t i = 0; i < order.size(); ++i) {
    int g = order[i].second;
    m_nColorIndex = g;
    int count = ClampedCount(g);
    bars.assign(std::max(count, 0), Bar{});
    for (int j = 0; j < count; ++j)
      bars[j].ok = ItemLevel(m_nFirstIndexUsed + j, g, log, base, &bars[j].item, &bars[j].level);
    for (int j = 0; j < count; ++j) {
      if (!bars[j].ok) continue;
      int index = m_nFirstIndexUsed + j;
      Faces fs = faces(i, j, bars[j].level);
      WKGraphStyle* st = ItemStyle(bars[j].item, g);
      // What the next bar repaints of this front face: its own front face
      // and, unless shaded faces mix with what lies beneath, its back face,
      // which its front, side and top faces cover whole.
      RECT cover[2];
      int covers = 0;
      if (mayHide && j + 1 < count && bars[j + 1].ok) {
        Faces next = faces(i, j + 1, bars[j + 1].level);
        RECT nb = fillBox(next.f);
        if (nb.left < nb.right && nb.top < nb.bottom && FillRepaints(ItemStyle(bars[j + 1].item, g), st)) {
          cover[covers++] = nb;
          int dq = rightFam ? T(Q) : -T(Q), s = T(S);
          if (!shade) cover[covers++] = RECT{nb.left + dq, nb.top - s, nb.right + dq, nb.bottom - s};
        }
      }
      struct Face {
        POINT* pts;
        UINT pattern;
        int rop;
      } list[3] = {{fs.sd, 0, 0}, {fs.tf, 21558, R2_MERGEPEN}, {fs.f, 21559, R2_MASKPEN}};
      // One run of faces for each style met in a row (the objects are
      // selected once).
      if (!run || run->Style() != st) {
        run.reset();
        run.emplace(this, st);
      }
      for (auto& fc : list) {
        AddFace(fc.pts, g, index);
        if (record) m_pGraph->AddHitPolygon(fc.pts, 5, g, index);
        bool overlay = shade && fc.pattern;
        if (fc.pts == fs.f && covers) {
          RECT pieces[4], rest[16];
          int n = BoxMinusBox(fillBox(fs.f), cover[0], pieces), left = 0;
          for (int k = 0; k < n; ++k)
            left += covers > 1 ? BoxMinusBox(pieces[k], cover[1], rest + left) : (rest[left] = pieces[k], 1);
          run->FillBoxes(rest, left);
        } else if (!overlay) {
          run->FillAndFrame(fc.pts, 5);
          continue;
        } else {
          run->Fill(fc.pts, 5);
        }
        if (overlay) OverlayFacePattern(fc.pts, 5, fc.pattern, fc.rop);
        run->Frame(fc.pts, 5);
      }
    }
    run.reset();
  }
}
