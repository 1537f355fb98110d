// Isometric ribbons and areas: each group a ribbon across the floor whose roof
// follows its values from the back towards the front.
#include <chart/wkgdisplay.h>

#include <chart/wkgraph.h>

#include <cmath>
#include <vector>

#include "wkgrenderutil.h"

using namespace wkgrender;

// Draws each group as a strip across an isometric floor. MakeIsoFrame supplies the scale and the
// group order, ItemLevel turns items into heights, and the points found are joined pairwise into
// roof quads. Types other than the ribbon also get an end cap and a front face down to the floor.
// Depth comes from painting order alone: later groups cover earlier ones, and the cap and front go
// over the roofs.
void WKGraphDisplay::DrawIsoArea() {
  if (HasNothingToPlot()) {
    DrawNoData();
    return;
  }
  if (m_rangeY.m_dMin < 0 || m_nIndexCount < 2) {
    // Negative data or a single index cannot make a ribbon: classic bars from
    // the next drawing on.
    FallBackToClassicBars(true);
    return;
  }
  IsoFrame fr = MakeIsoFrame(true);
  const RECT& bk = fr.bk;
  bool rightFam = fr.rightFam, log = fr.log;
  double Q = fr.Q, S = fr.S, P = fr.P, base = fr.base, ppu = fr.ppu;
  const auto& order = fr.order;
  bool ribbon = GraphType() == WKG_GT_RIBBON;
  bool record = m_pGraph->GetRecordHitAreas();
  int pw = T(P);
  int dir = rightFam ? -1 : 1;  // the far edge lies P towards the back wall
  const bool shade = Options() & WKG_OPT_PATTERN_FACES;
  for (size_t i = 0; i < order.size(); ++i) {
    int g = order[i].second;
    m_nColorIndex = g;
    WKGraphStyle* st = ItemStyle(nullptr, g);
    struct Pt {
      POINT p;
      int floor, index;
      double h;
    };
    std::vector<Pt> pts;
    int count = ClampedCount(g);
    for (int j = 0; j < count; ++j) {
      int index = m_nFirstIndexUsed + j;
      WKGraphData* item;
      double level;
      // An item without a level adds no point, so the next roof bridges the gap from the last
      // usable index.
      if (!ItemLevel(index, g, log, base, &item, &level)) continue;
      double h = level - base;
      int c = T(j * Q), y0 = bk.bottom + T(j * S);
      // The near edge of strip i lies at (i + 1) * P, its far edge at i * P. With left 100, P 20,
      // Q 10, i 1 and j 2 in the right family, x is 100 + 40 - 20 = 120 and the far edge 100.
      int x = rightFam ? T((i + 1) * P + bk.left - c) : T(c + bk.right - (i + 1) * P);
      pts.push_back({{x, T(y0 - h * ppu)}, y0, index, h});
    }
    for (size_t k = 1; k < pts.size(); ++k) {
      POINT a = pts[k - 1].p, b = pts[k].p;
      POINT roof[5] = {a, b, {b.x + dir * pw, b.y}, {a.x + dir * pw, a.y}, a};
      POINT ma{(a.x + b.x) / 2, (a.y + b.y) / 2}, mf{ma.x + dir * pw, ma.y};
      // The quad is split at its midpoint so that a hit yields the nearer index.
      if (record) {
        POINT nearB[5] = {ma, b, {b.x + dir * pw, b.y}, mf, ma};
        POINT nearA[5] = {a, ma, mf, {a.x + dir * pw, a.y}, a};
        m_pGraph->AddHitPolygon(nearB, 5, g, pts[k].index);
        m_pGraph->AddHitPolygon(nearA, 5, g, pts[k - 1].index);
      }
      FillPolygon(roof, 5, st, 0);
      if (shade) {
        // Steep roofs are darkened, flat ones lightened.
        double rise = std::fabs(pts[k].h - pts[k - 1].h) * ppu;
        // Run over rise: Q 12 with a rise of 48 gives 0.25, the steepest case. A level roof avoids
        // the division and counts as flattest; from 0.6 up to 1.5 no pattern is laid.
        double q = rise > 0 ? Q / rise : HUGE_VAL;
        if (q < 0.3) OverlayFacePattern(roof, 5, 21561, R2_MASKPEN);
        else if (q < 0.6) OverlayFacePattern(roof, 5, 21559, R2_MASKPEN);
        else if (q >= 2) OverlayFacePattern(roof, 5, 21558, R2_MERGEPEN);
        else if (q >= 1.5) OverlayFacePattern(roof, 5, 21557, R2_MERGEPEN);
      }
      FramePolyline(roof, 5, st, 0);
    }
    if (ribbon || pts.empty()) continue;
    const Pt& last = pts.back();
    POINT cap[5] = {
        last.p, {last.p.x + dir * pw, last.p.y}, {last.p.x + dir * pw, last.floor}, {last.p.x, last.floor}, last.p};
    if (record) m_pGraph->AddHitPolygon(cap, 5, g, last.index);
    FillPolygon(cap, 5, st, 0);
    if (shade) OverlayFacePattern(cap, 5, 21561, R2_MASKPEN);
    FramePolyline(cap, 5, st, 0);
    std::vector<POINT> front;
    for (const Pt& q : pts) front.push_back(q.p);
    front.push_back({last.p.x, last.floor});
    front.push_back({pts.front().p.x, pts.front().floor});
    front.push_back(pts.front().p);
    // The front spans all the group's points, so it is registered with index -1 instead of one
    // item's.
    if (record) m_pGraph->AddHitPolygon(front.data(), (int)front.size(), g, -1);
    FillPolygon(front.data(), (int)front.size(), st, 0);
    FramePolyline(front.data(), (int)front.size(), st, 0);
  }
}
