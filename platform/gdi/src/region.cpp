// Regions: pixman rectangle regions; polygons and ellipses are scan-converted
// at pixel centres.
#include <algorithm>
#include <cstring>

#include "gdi_internal.h"

namespace quilex::gdi {

// Empty rectangles are dropped before pixman sees them, and r_ is initialised on either path, with
// no boxes as with many, so that later calls and the destructor can rely on it.
Rgn::Rgn(const std::vector<IRect>& rects) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const IRect& r : rects)
    if (!r.Empty()) boxes.push_back({r.x0, r.y0, r.x1, r.y1});
  if (boxes.empty()) {
    pixman_region32_init(&r_);
  } else if (!pixman_region32_init_rects(&r_, boxes.data(), (int)boxes.size())) {
    pixman_region32_fini(&r_);  // out of memory: empty
    pixman_region32_init(&r_);
  }
}

// The boxes pixman returns still belong to the region, so they are copied out. They come in
// pixman's order, by bands from the top down and from left to right within a band.
std::vector<IRect> Rgn::Rects() const {
  int n = 0;
  const pixman_box32_t* b = pixman_region32_rectangles(mut(), &n);
  std::vector<IRect> out;
  out.reserve((size_t)n);
  for (int i = 0; i < n; ++i) out.push_back({b[i].x1, b[i].y1, b[i].x2, b[i].y2});
  return out;
}

// Builds (this - o) united with (o - this). Both differences are taken on copies, and *this is
// assigned last because the second difference still needs its old value.
void Rgn::Xor(const Rgn& o) {
  Rgn a = *this, b = o;
  a.Subtract(o);
  b.Subtract(*this);
  a.Union(b);
  *this = a;
}

namespace {
// Adds the spans [x0,x1) of row y, rows from the top down.  A row whose
// spans are those of the row above lengthens that row's boxes, so that a
// shape with straight sides (a rectangle a path made, however tall) takes
// boxes by its changes, not by its rows.
struct SpanBuilder {
  std::vector<pixman_box32_t> boxes;
  size_t above = 0, row = 0;  // where the boxes of the row above and of this row start
  int y = 0;
  // Expects rows in ascending order, as both scan converters give them. An empty span is ignored
  // before it can open a row, so a row without pixels leaves no trace here.
  void Add(int at, int x0, int x1) {
    if (x1 <= x0) return;
    if (boxes.empty() || at != y) {
      EndRow();
      y = at;
    }
    boxes.push_back({x0, at, x1, at + 1});
  }
  // Closes the row that starts at `row`. For the span [2,5) on rows 0, 1 and 2, row 1 first stands
  // as a box of its own; when row 2 starts, box 0 grows to y2 = 2, row 1's box is removed and
  // `above` stays at box 0, ready to take row 2 in the same way.
  void EndRow() {
    const size_t n = boxes.size() - row;
    // The y2 == y1 test stops a shape from growing across rows that had no spans.
    bool same = row > above && row - above == n && boxes[above].y2 == boxes[row].y1;
    for (size_t i = 0; same && i < n; ++i)
      same = boxes[above + i].x1 == boxes[row + i].x1 && boxes[above + i].x2 == boxes[row + i].x2;
    if (same) {
      for (size_t i = 0; i < n; ++i) boxes[above + i].y2 = boxes[row + i].y2;
      boxes.resize(row);
    } else {
      above = row;
    }
    row = boxes.size();
  }
  // Add closes a row only when the next one begins, so the last row is closed here.
  Rgn Build() {
    if (!boxes.empty()) EndRow();
    Rgn r;
    if (!boxes.empty()) {
      // A default Rgn already holds an initialised region, which is released before it is
      // initialised again.
      pixman_region32_fini(r.get());
      pixman_region32_init_rects(r.get(), boxes.data(), (int)boxes.size());
    }
    return r;
  }
};
}  // namespace

// Each pixel row is sampled along the line through its centres: the edges crossing that line are
// sorted by x, and the fill mode decides which gaps between neighbouring crossings are inside.
Rgn PolygonToRgn(const std::vector<std::vector<std::pair<double, double>>>& polys, int fillMode) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  double ymin = 1e18, ymax = -1e18;
  for (const auto& poly : polys) {
    size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      // The modulo joins the last point to the first, so open point lists are closed.
      auto a = poly[i], b = poly[(i + 1) % n];
      double ax = ClampCoord(a.first), ay = ClampCoord(a.second), bx = ClampCoord(b.first), by = ClampCoord(b.second);
      // A level edge bounds no span, and its zero height would be a divisor in the crossing
      // formula below.
      if (ay == by) continue;
      // Edges are stored top end first; dir keeps the direction they were drawn in, for the
      // winding count.
      if (ay < by) edges.push_back({ax, ay, bx, by, 1});
      else edges.push_back({bx, by, ax, ay, -1});
      ymin = std::min({ymin, ay, by});
      ymax = std::max({ymax, ay, by});
    }
  }
  SpanBuilder sb;
  if (edges.empty()) return Rgn();
  // rows beyond +-65536 pixels are of no use to any device and are not scanned
  int y0 = (int)std::max(-65536.0, std::floor(ymin)), y1 = (int)std::min(65536.0, std::ceil(ymax));
  std::vector<std::pair<double, int>> xs;
  for (int y = y0; y < y1; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (const Edge& e : edges) {
      // The top end counts and the bottom end does not, so a vertex lying exactly on a centre
      // line, where one edge ends and the next goes on, gives one crossing and not two.
      if (yc < e.y0 || yc >= e.y1) continue;
      double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      xs.push_back({x, e.dir});
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // For a square inside a larger one drawn the same way, the winding sums are 1, 2, 1, so
      // WINDING fills it all; the alternate rule takes gaps 0 and 2 and leaves a hole.
      bool inside = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      // pixels whose centres lie in [xs[i], xs[i+1])
      int a = (int)std::ceil(xs[i].first - 0.5);
      // Crossings at 1.5 and 4.0 give a = 1 and b = 4, pixels 1 to 3 with centres 1.5 to 3.5.
      // Spans that share a crossing therefore neither overlap nor leave a gap.
      int b = (int)std::ceil(xs[i + 1].first - 0.5);
      sb.Add(y, a, b);
    }
  }
  Rgn r = sb.Build();
  return r;
}

// Each row's half width follows from the ellipse equation at the row's centre. In the box 0,0 to
// 4,4, row 0 has dy = -0.75 and half = 1.32, which gives pixels 1 and 2; row 1 has half = 1.94 and
// gives all four.
Rgn EllipseToRgn(double l, double t, double r, double b) {
  SpanBuilder sb;
  double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  if (rx <= 0 || ry <= 0) return Rgn();
  for (int y = (int)std::max(-65536.0, std::floor(t)); y < (int)std::min(65536.0, std::ceil(b)); ++y) {
    double dy = (y + 0.5 - cy) / ry;
    // Keeps the square root's argument positive for rows whose centre misses the ellipse.
    if (dy * dy >= 1) continue;
    double half = rx * std::sqrt(1 - dy * dy);
    int a = (int)std::ceil(cx - half - 0.5), e = (int)std::ceil(cx + half - 0.5);
    sb.Add(y, a, e);
  }
  return sb.Build();
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

namespace {
HRGN NewRegion(Rgn r) {
  Region* o = new Region;
  o->rgn = std::move(r);
  Register(o);
  return reinterpret_cast<HRGN>(H(o));
}
Region* R(HRGN h) { return As<Region>(h, OBJ_REGION); }
// Puts corners given in any order right: (10, 8, 0, 0) becomes {0, 0, 10, 8}.
IRect Norm(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }
}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(Rgn(Norm(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  IRect n = Norm(l, t, r, b);
  return NewRegion(EllipseToRgn(n.x0, n.y0, n.x1, n.y1));
}
HRGN CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

// Unites an upright bar, a level bar and four corner ellipses, w and h being the full size of an
// ellipse. For 100 by 50 with w = 20 and h = 10, the bars span x 10 to 90 and y 5 to 45.
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  IRect n = Norm(l, t, r, b);
  w = std::min(std::abs(w), n.W());
  h = std::min(std::abs(h), n.H());
  // Below 2 the halved size is 0 and one bar would cover the whole rectangle anyway.
  if (w < 2 || h < 2) return CreateRectRgn(n.x0, n.y0, n.x1, n.y1);
  Rgn rgn;
  rgn.UnionRect({n.x0 + w / 2, n.y0, n.x1 - w / 2, n.y1});
  rgn.UnionRect({n.x0, n.y0 + h / 2, n.x1, n.y1 - h / 2});
  rgn.Union(EllipseToRgn(n.x0, n.y0, n.x0 + w, n.y0 + h));
  rgn.Union(EllipseToRgn(n.x1 - w, n.y0, n.x1, n.y0 + h));
  rgn.Union(EllipseToRgn(n.x0, n.y1 - h, n.x0 + w, n.y1));
  rgn.Union(EllipseToRgn(n.x1 - w, n.y1 - h, n.x1, n.y1));
  return NewRegion(rgn);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
  INT counts[1] = {count};
  return CreatePolyPolygonRgn(pts, counts, 1, mode);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int mode) {
  if (!pts || !counts || polygons <= 0 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
  std::vector<std::vector<std::pair<double, double>>> polys;
  // k runs on through all polygons, whose points lie one after another in pts; pts must hold as
  // many points as the counts add up to.
  int k = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return nullptr;
    std::vector<std::pair<double, double>> poly;
    for (int j = 0; j < counts[i]; ++j, ++k) poly.push_back({(double)pts[k].x, (double)pts[k].y});
    polys.push_back(std::move(poly));
  }
  return NewRegion(PolygonToRgn(polys, mode));
}

HRGN ExtCreateRegion(const void*, DWORD size, const RGNDATA* data) {
  if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) return nullptr;
  // Dividing the size, instead of multiplying nCount, cannot overflow; the check above has ensured
  // that the subtraction does not wrap.
  if ((size - sizeof(RGNDATAHEADER)) / sizeof(RECT) < data->rdh.nCount) return nullptr;
  Rgn rgn;
  const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i) rgn.UnionRect(Norm(r[i].left, r[i].top, r[i].right, r[i].bottom));
  return NewRegion(rgn);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Region *d = R(dst), *ra = R(a), *rb = R(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  // Working on a copy lets dst be the same region as a or b, and leaves dst unchanged when the
  // mode is unknown.
  Rgn res = ra->rgn;
  switch (mode) {
    case RGN_AND: res.Intersect(rb->rgn); break;
    case RGN_OR: res.Union(rb->rgn); break;
    case RGN_XOR: res.Xor(rb->rgn); break;
    case RGN_DIFF: res.Subtract(rb->rgn); break;
    case RGN_COPY: break;
    default: return ERROR;
  }
  d->rgn = res;
  return d->rgn.Complexity();
}

int OffsetRgn(HRGN h, int dx, int dy) {
  Region* r = R(h);
  if (!r) return ERROR;
  r->rgn.Translate(dx, dy);
  return r->rgn.Complexity();
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  Region* g = R(h);
  if (!g) return FALSE;
  g->rgn = Rgn(Norm(l, t, r, b));
  return TRUE;
}

int GetRgnBox(HRGN h, LPRECT out) {
  Region* r = R(h);
  if (!r || !out) return ERROR;
  IRect b = r->rgn.Box();
  *out = {b.x0, b.y0, b.x1, b.y1};
  return r->rgn.Complexity();
}

BOOL PtInRegion(HRGN h, int x, int y) {
  Region* r = R(h);
  return r && r->rgn.Contains(x, y);
}

// Tests for shared area: a rectangle that is empty or only touches the region's edge gives FALSE.
BOOL RectInRegion(HRGN h, const RECT* rc) {
  Region* r = R(h);
  if (!r || !rc) return FALSE;
  Rgn t(Norm(rc->left, rc->top, rc->right, rc->bottom));
  t.Intersect(r->rgn);
  return !t.Empty();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region *ra = R(a), *rb = R(b);
  return ra && rb && ra->rgn.Equal(rb->rgn);
}

// Meant to be called twice: with a null `out` it returns the bytes needed, then it fills the
// buffer. A buffer that is too small gives 0 and is not written to. ExtCreateRegion accepts the
// result.
DWORD GetRegionData(HRGN h, DWORD size, LPRGNDATA out) {
  Region* r = R(h);
  if (!r) return 0;
  auto rects = r->rgn.Rects();
  DWORD need = (DWORD)(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!out) return need;
  if (size < need) return 0;
  out->rdh.dwSize = sizeof(RGNDATAHEADER);
  out->rdh.iType = RDH_RECTANGLES;
  out->rdh.nCount = (DWORD)rects.size();
  out->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
  IRect b = r->rgn.Box();
  out->rdh.rcBound = {b.x0, b.y0, b.x1, b.y1};
  RECT* dst = reinterpret_cast<RECT*>(out->Buffer);
  for (size_t i = 0; i < rects.size(); ++i) dst[i] = {rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1};
  return need;
}
