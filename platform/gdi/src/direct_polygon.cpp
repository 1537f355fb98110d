// Convex polygons filled straight into image pixels.
//
// Cairo fills without antialiasing by sampling each row a little above the
// pixel centres (at y + 127/256) in 24.8 fixed point: an edge's crossing is
// the floored fixed-point x at that height, and a span of crossings xl..xr
// covers the pixels (xl + 127) >> 8 .. ((xr + 127) >> 8) - 1.  For a convex
// figure with whole coordinates every row has one span, so the same pixels
// come out of two edge walks down the figure's sides.
#include <cmath>

#include "direct_pixels.h"

namespace quilex::gdi {
namespace {

struct IPoint {
  int64_t x, y;
};

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// The whole coordinates of the figure without repeated points; false when
// a coordinate is not whole or out of the range the walk handles.
bool WholePoints(const PathFigure& f, std::vector<IPoint>& out) {
  constexpr double kLimit = 1 << 20;
  out.clear();
  for (const auto& p : f.pts) {
    if (!(std::fabs(p.first) <= kLimit && std::fabs(p.second) <= kLimit)) return false;
    int64_t x = (int64_t)p.first, y = (int64_t)p.second;
    if ((double)x != p.first || (double)y != p.second) return false;
    if (!out.empty() && out.back().x == x && out.back().y == y) continue;
    out.push_back({x, y});
  }
  while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y) out.pop_back();
  return out.size() >= 3;
}

// Whether the closed figure turns one way only and goes down and up once
// (a convex polygon), and whether it encloses no area (all on one line).
bool Convex(const std::vector<IPoint>& p, bool& flat) {
  size_t n = p.size();
  int sign = 0, ySwitches = 0, lastDy = 0;
  for (size_t i = 0; i < n; ++i) {
    const IPoint &a = p[i], &b = p[(i + 1) % n], &c = p[(i + 2) % n];
    int64_t cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (cross) {
      int s = cross > 0 ? 1 : -1;
      if (sign && s != sign) return false;
      sign = s;
    }
  }
  // Count the changes of vertical direction around the whole figure.
  for (size_t k = 0; k < 2 * n; ++k) {
    const IPoint &a = p[k % n], &b = p[(k + 1) % n];
    int dy = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
    if (!dy) continue;
    if (lastDy && dy != lastDy && k >= n) ++ySwitches;
    lastDy = dy;
  }
  flat = sign == 0;
  return flat || ySwitches <= 2;
}

// One side of the figure, walked down from the top vertex: the vertex order
// step is +1 or -1.
struct Side {
  const std::vector<IPoint>* p;
  int step, cur;  // the edge runs from vertex cur to cur + step
  int Next(int i) const {
    int n = (int)p->size();
    return ((i + step) % n + n) % n;
  }
  const IPoint& A() const { return (*p)[cur]; }
  const IPoint& B() const { return (*p)[Next(cur)]; }
  // Moves on to the edge that spans row y (A().y <= y < B().y); false past the bottom.
  bool Reach(int64_t y, int bottom) {
    while (B().y <= y) {
      if (Next(cur) == bottom) return false;
      cur = Next(cur);
    }
    return true;
  }
  // The fixed-point x of the edge at the sample height of row y.
  int64_t X(int64_t y) const {
    const IPoint &a = A(), &b = B();
    int64_t sy = 256 * y + 127 - 256 * a.y;
    return FloorDiv(sy * (256 * (b.x - a.x)), 256 * (b.y - a.y)) + 256 * a.x;
  }
};

}  // namespace

bool DirectConvexFill(DeviceContext* dc, const std::vector<PathFigure>& figs) {
  if (figs.size() != 1) return false;
  Brush* brush = dc->st.brush;
  if (!brush) return false;
  bool hatch = brush->style == BS_HATCHED && brush->hatch >= 0 && brush->hatch < 6;
  if (brush->style != BS_SOLID && !hatch) return false;
  thread_local std::vector<IPoint> pts;
  bool flat = false;
  if (!WholePoints(figs[0], pts) || !Convex(pts, flat)) return false;
  DirectTarget tg;
  if (!DirectOk(dc, tg)) return false;
  if (flat) return true;  // no pixel centre inside
  int n = (int)pts.size(), top = 0, bottom = 0;
  int64_t left = pts[0].x, right = pts[0].x;
  for (int i = 1; i < n; ++i) {
    if (pts[i].y < pts[top].y) top = i;
    if (pts[i].y > pts[bottom].y) bottom = i;
    left = std::min(left, pts[i].x), right = std::max(right, pts[i].x);
  }
  // A top or bottom edge lying flat starts a side at its far vertex.
  Side s1{&pts, 1, top}, s2{&pts, -1, top};
  int64_t y0 = pts[top].y, y1 = pts[bottom].y;
  IRect box = dc->EffectiveClip().Box();
  y0 = std::max<int64_t>(y0, box.y0);
  y1 = std::min<int64_t>(y1, box.y1);
  uint32_t color = Opaque(brush->dcBrush ? dc->st.dcBrush : brush->color);
  uint32_t bg = Opaque(dc->st.bk);
  bool opaque = dc->st.bkMode == OPAQUE;
  IRect drawn{(int)left, (int)pts[top].y, (int)right, (int)pts[bottom].y};
  dc->BeginDraw(&drawn);
  IRect dirty{};
  for (int64_t y = y0; y < y1; ++y) {
    if (!s1.Reach(y, bottom) || !s2.Reach(y, bottom)) break;
    int64_t a = s1.X(y), b = s2.X(y);
    if (a > b) std::swap(a, b);
    int x0 = (int)((a + 127) >> 8), x1 = (int)((b + 127) >> 8);
    if (x0 >= x1) continue;
    ForClippedPieces(tg, IRect{x0, (int)y, x1, (int)y + 1}, dirty, [&](int px0, int py, int px1, int) {
      if (hatch) {
        HatchRow(tg, py, px0, px1, kHatch[brush->hatch], dc->st.brushOrg, color, bg, opaque);
      } else {
        uint32_t* row = reinterpret_cast<uint32_t*>(tg.data + (size_t)py * tg.stride);
        std::fill(row + px0, row + px1, color);
      }
    });
  }
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

}  // namespace quilex::gdi
