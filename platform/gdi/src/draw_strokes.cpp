// Strokes and fills of figures: how the outline of figures (device
// coordinates) is stroked with the DC's pen and their inside filled with its
// brush (DrawFigures).
//
// Pixel rules (see RULES.md): one-pixel pens step from pixel to pixel and
// leave out the last pixel of an open line; their styles count pixels and
// run on from segment to segment; wider pens are stroked along the pixel
// centres.  For every caller: where the target allows, one-pixel lines and
// convex fills are written straight into its pixels, the same pixels the
// general path draws.  Relies on draw_paint.cpp for the brush and the mix.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "direct_pixels.h"
#include "draw_internal.h"

namespace quilex::gdi {

// ---- one-pixel lines ------------------------------------------------------------------------------------------
namespace {

struct Runs {
  std::vector<IRect> on, off;
  void Add(bool isOn, const IRect& r) { (isOn ? on : off).push_back(r); }
};

struct Style {
  std::vector<int> dashes;  // on, off, on, off ... in pixels; empty = solid
  int total = 0;
  bool On(int64_t pos) const {
    if (dashes.empty()) return true;
    int p = (int)(((pos % total) + total) % total);
    for (size_t i = 0; i < dashes.size(); ++i) {
      if (p < dashes[i]) return i % 2 == 0;
      p -= dashes[i];
    }
    return true;
  }
  // The pattern position at style position pos (dashes not empty): entry
  // `dash` with `left` pixels of it to go.
  void At(int64_t pos, size_t& dash, int& left) const {
    int p = (int)(((pos % total) + total) % total);
    dash = 0;
    while (p >= dashes[dash]) p -= dashes[dash++];
    left = dashes[dash] - p;
  }
  // The position one pixel on, past entries of no pixels.
  void Next(size_t& dash, int& left) const {
    if (--left == 0) {
      do dash = (dash + 1) % dashes.size();
      while (dashes[dash] == 0);
      left = dashes[dash];
    }
  }
};

Style CosmeticStyle(const Pen* pen) {
  Style s;
  switch (pen->style) {
    case PS_DASH: s.dashes = {18, 6}; break;
    case PS_DOT: s.dashes = {3, 3}; break;
    case PS_DASHDOT: s.dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: s.dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: s.dashes = {1, 1}; break;
    case PS_USERSTYLE:
      for (DWORD d : pen->user) s.dashes.push_back((int)std::min<DWORD>(d, 1 << 20));
      if (s.dashes.size() % 2) {  // odd lists repeat with the roles swapped
        auto copy = s.dashes;
        s.dashes.insert(s.dashes.end(), copy.begin(), copy.end());
      }
      break;
    default: break;
  }
  for (int d : s.dashes) s.total += d;
  if (s.total <= 0) s.dashes.clear();
  return s;
}

// Steps from (x0,y0) towards (x1,y1), the end pixel left out.
// Only the steps whose pixels fall inside `box` are produced; the style position
// still advances over the whole segment.
template <class Sink>
void Segment(int x0, int y0, int x1, int y1, const Style& style, int64_t& counter, Sink& out, const IRect& box) {
  int dx = x1 - x0, dy = y1 - y0;
  int adx = std::abs(dx), ady = std::abs(dy);
  int n = std::max(adx, ady);
  if (n == 0) return;
  bool xMajor = adx >= ady;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int minorLen = xMajor ? ady : adx;
  IRect cur{};
  bool curOn = true, have = false;
  auto flush = [&]() {
    if (have) out.Add(curOn, cur);
    have = false;
  };
  // the range of steps that can reach the box
  int64_t lo = 0, hi = n;
  auto limit = [&](int start, int step, int a, int b) {  // start + step*i in [a, b)
    int64_t l, h;
    if (step > 0) l = (int64_t)a - start, h = (int64_t)b - start;
    else l = (int64_t)start - b + 1, h = (int64_t)start - a + 1;
    lo = std::max(lo, l);
    hi = std::min(hi, h);
  };
  bool inside = std::min(x0, x1) >= box.x0 && std::max(x0, x1) < box.x1 && std::min(y0, y1) >= box.y0 &&
                std::max(y0, y1) < box.y1;
  if (inside) {
    // every step reaches the box
  } else if (xMajor) {
    limit(x0, sx, box.x0, box.x1);
  } else {
    limit(y0, sy, box.y0, box.y1);
  }
  if (minorLen > 0 && !inside) {  // minor offset m = round(i * minorLen / n) within the box, widened by a step
    int mStart = xMajor ? y0 : x0, mStep = xMajor ? sy : sx;
    int a = xMajor ? box.y0 : box.x0, b = xMajor ? box.y1 : box.x1;
    int64_t ml, mh;
    if (mStep > 0) ml = (int64_t)a - mStart, mh = (int64_t)b - mStart;
    else ml = (int64_t)mStart - b + 1, mh = (int64_t)mStart - a + 1;
    // m >= ml from i = n (2 ml - 1) / (2 minorLen) on, m < mh below n (2 mh - 1) / (2 minorLen).
    lo = std::max<int64_t>(lo, (2 * ml - 1) * n / (2 * (int64_t)minorLen) - 1);
    hi = std::min<int64_t>(hi, (2 * mh - 1) * n / (2 * (int64_t)minorLen) + 2);
  }
  const int64_t base = counter;
  counter += n;
  if (lo >= hi) return;
  if (minorLen == 0 && style.dashes.empty()) {  // a solid horizontal or vertical line: one run
    int a = (int)std::max<int64_t>(lo, 0), b = (int)std::min<int64_t>(hi, n);
    if (a >= b) return;
    IRect r =
        xMajor
            ? IRect{std::min(x0 + sx * a, x0 + sx * (b - 1)), y0, std::max(x0 + sx * a, x0 + sx * (b - 1)) + 1, y0 + 1}
            : IRect{x0, std::min(y0 + sy * a, y0 + sy * (b - 1)), x0 + 1, std::max(y0 + sy * a, y0 + sy * (b - 1)) + 1};
    r = r.Intersect(box);
    if (!r.Empty()) out.Add(true, r);
    return;
  }
  // The minor offset m = round(i * minorLen / n), halves up, stepped along:
  // m = (2 i minorLen + n) div 2n with rem the remainder.
  int first = (int)std::max<int64_t>(lo, 0);
  int64_t twoN = 2 * (int64_t)n, num0 = 2 * (int64_t)first * minorLen + n;
  int64_t m64 = num0 / twoN, rem = num0 % twoN;
  // The style position, stepped along the same way: dash entry `dash` with
  // `left` pixels of it to go.
  bool dashed = !style.dashes.empty();
  size_t dash = 0;
  int left = 0;
  if (dashed) style.At(base + first, dash, left);
  for (int i = first; i < (int)std::min<int64_t>(hi, n); ++i) {
    int m = (int)m64;
    rem += 2 * (int64_t)minorLen;
    while (rem >= twoN) ++m64, rem -= twoN;
    bool on = true;
    if (dashed) {
      on = dash % 2 == 0;
      style.Next(dash, left);
    }
    int x = xMajor ? x0 + sx * i : x0 + sx * m;
    int y = xMajor ? y0 + sy * m : y0 + sy * i;
    if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) continue;
    if (have && on == curOn) {
      if (xMajor && y == cur.y0 && (x == cur.x1 || x == cur.x0 - 1)) {
        cur.x0 = std::min(cur.x0, x), cur.x1 = std::max(cur.x1, x + 1);
        continue;
      }
      if (!xMajor && x == cur.x0 && (y == cur.y1 || y == cur.y0 - 1)) {
        cur.y0 = std::min(cur.y0, y), cur.y1 = std::max(cur.y1, y + 1);
        continue;
      }
    }
    flush();
    cur = {x, y, x + 1, y + 1};
    curOn = on;
    have = true;
  }
  flush();
}

// The widest pen on the device: wider than any surface, so that a wider one
// would draw the same there, while stroking it would take ever longer.
constexpr double kWidestPen = 65536;

}  // namespace

int DeviceWidth(DeviceContext* dc, const Pen* pen) {
  if (pen->width == 0) return 1;
  const double w = std::min(kWidestPen, pen->width * std::fabs(dc->ScaleX()));
  return std::max((int)std::lround(w), 1);
}

bool IsCosmetic(DeviceContext* dc, const Pen* pen) {
  if (pen->ext) return !pen->geometric;
  return DeviceWidth(dc, pen) <= 1;
}

namespace {

void PathOf(cairo_t* cr, const std::vector<PathFigure>& figs, double off, bool closeAll) {
  cairo_new_path(cr);
  for (const PathFigure& f : figs) {
    if (f.pts.empty()) continue;
    cairo_move_to(cr, ClampCoord(f.pts[0].first + off), ClampCoord(f.pts[0].second + off));
    for (size_t i = 1; i < f.pts.size(); ++i)
      cairo_line_to(cr, ClampCoord(f.pts[i].first + off), ClampCoord(f.pts[i].second + off));
    if (f.closed || closeAll) cairo_close_path(cr);
  }
}

// The pixel runs of one-pixel lines through the n points of one figure
// (whole device pixels, at(i) for i < n), inside the clip box; the style
// position continues across segments.
template <class Sink, class At>
void CosmeticFigure(DeviceContext* dc, size_t n, bool closed, At&& at, const Style& style, Sink& runs,
                    const IRect& box) {
  if (n == 0) return;
  auto P = [&](size_t i) { return at(i < n ? i : i - n); };
  size_t segs = closed ? n : n - 1;
  std::pair<int, int> b = P(0);
  for (size_t i = 0; i < segs; ++i) {
    auto a = b;  // each point is taken once, as the end of one segment and the start of the next
    b = P(i + 1);
    if constexpr (std::is_same_v<Sink, DirectRuns>) {
      // A segment wholly inside the target is stepped in place.
      if (runs.Holds(a.first, a.second, b.first, b.second)) {
        int n = std::max(std::abs(b.first - a.first), std::abs(b.second - a.second));
        if (style.dashes.empty()) {
          runs.Line(a.first, a.second, b.first, b.second, [] { return true; });
        } else if (n > 0) {
          size_t dash;
          int left;
          style.At(dc->styleCounter, dash, left);
          runs.Line(a.first, a.second, b.first, b.second, [&] {
            bool on = dash % 2 == 0;
            style.Next(dash, left);
            return on;
          });
        }
        dc->styleCounter += n;
        continue;
      }
    }
    Segment(a.first, a.second, b.first, b.second, style, dc->styleCounter, runs, box);
  }
}

// The same along the figures' points, rounded to whole pixels.
template <class Sink>
void CosmeticRuns(DeviceContext* dc, const std::vector<PathFigure>& figs, const Style& style, Sink& runs) {
  IRect box = dc->EffectiveClip().Box();
  // Whole coordinates (the usual case) need no rounding call.
  auto round = [](double v) {
    v = ClampCoord(v);
    long whole = (long)v;
    return (int)(whole == v ? whole : std::lround(v));
  };
  for (const PathFigure& f : figs)
    CosmeticFigure(
        dc, f.pts.size(), f.closed,
        [&](size_t i) {
          return std::pair<int, int>{round(f.pts[i].first), round(f.pts[i].second)};
        },
        style, runs, box);
}

// The device pixels figures may touch, widened by pad on every side.
IRect FigureBounds(const std::vector<PathFigure>& figs, int pad);

// One-pixel lines of the copy mix on an image: the runs are written straight
// into the pixels.  false when the target or mix needs the general path.
// bounds() gives the device pixels the lines may touch, walk(style, sink) the
// lines' runs.
template <class Bounds, class Walk>
bool DirectCosmeticLines(DeviceContext* dc, Bounds&& bounds, Walk&& walk) {
  Pen* pen = dc->st.pen;
  if (!IsCosmetic(dc, pen)) return false;
  DirectTarget tg;
  if (!DirectOk(dc, tg)) return false;
  Style style = CosmeticStyle(pen);
  uint32_t color = Opaque(pen->dcPen ? dc->st.dcPen : pen->color);
  IRect dirty{};
  IRect drawn = bounds();
  bool gaps = dc->st.bkMode == OPAQUE && !style.dashes.empty();
  if (!gaps && tg.clip->size() == 1) {
    // A line inside one clip rectangle whose gaps, if any, are left alone:
    // each run is written as the stepping finds it.
    dc->BeginDraw(&drawn);
    DirectRuns direct(tg, color);
    walk(style, direct);
    direct.AddDirty(dirty);
  } else {
    thread_local Runs runs;
    runs.on.clear();
    runs.off.clear();
    walk(style, runs);
    dc->BeginDraw(&drawn);
    if (gaps) FillRunsDirect(tg, runs.off, Opaque(dc->st.bk), dirty);
    FillRunsDirect(tg, runs.on, color, dirty);
  }
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

bool DirectCosmeticStroke(DeviceContext* dc, const std::vector<PathFigure>& figs) {
  return DirectCosmeticLines(
      dc, [&] { return FigureBounds(figs, 0); },
      [&](const Style& style, auto& sink) { CosmeticRuns(dc, figs, style, sink); });
}

// An open one-pixel polyline through whole logical points on an unscaled DC
// (device = logical + (ox, oy)), stepped from the points as they are: the
// pixels of DirectCosmeticStroke on the same points, without making a figure.
// Steps the n segments of a polyline whose every point (surface pixels
// ox + x, oy + y) lies inside the target, the one clip rectangle and the
// image: the pixels DirectRuns::Line gives segment by segment, the style
// position running on from one segment to the next, without a check or a
// box to widen per segment.
void StepPolylineInPlace(DeviceContext* dc, const DirectTarget& tg, const POINT* pts, int count, int ox, int oy,
                         const Style& style, uint32_t pixel) {
  const ptrdiff_t row = (ptrdiff_t)(tg.stride / 4);
  uint32_t* base = reinterpret_cast<uint32_t*>(tg.data);
  bool dashed = !style.dashes.empty();
  // the pattern position: entry `dash` with `left` pixels of it to go
  size_t dash = 0;
  int left = 0;
  if (dashed) style.At(dc->styleCounter, dash, left);
  int64_t steps = 0;
  int ax = pts[0].x + ox, ay = pts[0].y + oy;
  for (int k = 1; k < count; ++k) {
    int bx = pts[k].x + ox, by = pts[k].y + oy;
    if (bx == ax) {
      if (by == ay) continue;
      // Up or down one column: the segments after it that go on the same
      // way in the same column give the pixels of one longer segment, each
      // end pixel being the next one's first.
      bool down = by > ay;
      while (k + 1 < count && pts[k + 1].x + ox == ax) {
        int ny = pts[k + 1].y + oy;
        if (down ? ny < by : ny > by) break;
        by = ny, ++k;
      }
      int n = down ? by - ay : ay - by;
      ptrdiff_t major = down ? row : -row;
      uint32_t* p = base + (ptrdiff_t)ay * row + ax;
      if (!dashed) {
        for (int i = 0; i < n; ++i, p += major) *p = pixel;
      } else {
        // whole stretches of one dash entry at a time
        for (int i = 0; i < n;) {
          int m = std::min(left, n - i);
          if (dash % 2 == 0)
            for (int j = 0; j < m; ++j, p += major) *p = pixel;
          else p += m * major;
          i += m;
          left -= m;
          if (left == 0) {
            left = 1;
            style.Next(dash, left);
          }
        }
      }
      steps += n;
      ay = by;
      continue;
    }
    int dx = bx - ax, dy = by - ay, adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    bool xMajor = adx >= ady;
    int n = xMajor ? adx : ady;
    if (n > 0) {
      ptrdiff_t major = xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -row : row);
      ptrdiff_t minorStep = xMajor ? (dy < 0 ? -row : row) : (dx < 0 ? -1 : 1);
      int add = 2 * (xMajor ? ady : adx), twoN = 2 * n, rem = n;
      uint32_t* p = base + (ptrdiff_t)ay * row + ax;
      if (!dashed) {
        for (int i = 0; i < n; ++i, p += major) {
          *p = pixel;
          rem += add;
          if (rem >= twoN) rem -= twoN, p += minorStep;
        }
      } else {
        for (int i = 0; i < n; ++i, p += major) {
          if (dash % 2 == 0) *p = pixel;
          style.Next(dash, left);
          rem += add;
          if (rem >= twoN) rem -= twoN, p += minorStep;
        }
      }
      steps += n;
    }
    ax = bx, ay = by;
  }
  dc->styleCounter += (int)steps;
}
}  // namespace

bool DirectCosmeticPolyline(DeviceContext* dc, const POINT* pts, int count, int64_t ox, int64_t oy) {
  static constexpr int64_t kFar = 4000000;  // ClampCoord's range
  auto clamp = [](int64_t v) { return (int)std::clamp<int64_t>(v, -kFar, kFar); };
  auto at = [&](size_t i) { return std::pair<int, int>{clamp(pts[i].x + ox), clamp(pts[i].y + oy)}; };
  // the points' box, two points (x, y, x, y) at a time
  using Quad = int __attribute__((vector_size(16)));
  static_assert(sizeof(POINT) == 2 * sizeof(int));
  Quad lo = {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, hi = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  int i = 0;
  for (; i + 1 < count; i += 2) {
    Quad q;
    std::memcpy(&q, pts + i, sizeof q);
    lo = q < lo ? q : lo;
    hi = q > hi ? q : hi;
  }
  if (i < count) {
    Quad q = {pts[i].x, pts[i].y, pts[i].x, pts[i].y};
    lo = q < lo ? q : lo;
    hi = q > hi ? q : hi;
  }
  int x0 = std::min(lo[0], lo[2]), y0 = std::min(lo[1], lo[3]), x1 = std::max(hi[0], hi[2]),
      y1 = std::max(hi[1], hi[3]);
  IRect box{clamp(x0 + ox), clamp(y0 + oy), clamp(x1 + ox) + 1, clamp(y1 + oy) + 1};
  // A solid or transparently styled polyline wholly inside one clip
  // rectangle and the image is stepped in place.
  if (count >= 2 && IsCosmetic(dc, dc->st.pen)) {
    DirectTarget tg;
    Pen* pen = dc->st.pen;
    if (DirectOk(dc, tg) && tg.clip->size() == 1) {
      Style style = CosmeticStyle(pen);
      IRect c = (*tg.clip)[0];
      IRect s{box.x0 + (int)tg.origin.x, box.y0 + (int)tg.origin.y, box.x1 + (int)tg.origin.x,
              box.y1 + (int)tg.origin.y};
      bool gaps = dc->st.bkMode == OPAQUE && !style.dashes.empty();
      if (!gaps && box.x0 >= c.x0 && box.y0 >= c.y0 && box.x1 <= c.x1 && box.y1 <= c.y1 && s.x0 >= 0 && s.y0 >= 0 &&
          s.x1 <= tg.w && s.y1 <= tg.h) {
        dc->BeginDraw(&box);
        StepPolylineInPlace(dc, tg, pts, count, (int)(ox + tg.origin.x), (int)(oy + tg.origin.y), style,
                            Opaque(pen->dcPen ? dc->st.dcPen : pen->color));
        MarkDirty(dc, s);
        dc->EndDraw();
        return true;
      }
    }
  }
  return DirectCosmeticLines(
      dc, [&] { return box; },
      [&](const Style& style, auto& sink) {
        CosmeticFigure(dc, (size_t)count, false, at, style, sink, dc->EffectiveClip().Box());
      });
}

namespace {

// Dashed figures stroked with the dash list `d` (pen width w) where they can
// show: a figure reaching far outside the drawing is cut to the drawing's
// box, widened by far more than a cap or a join reaches, and each piece
// starts its dashes where the whole figure has them there (a dash list is
// stepped through dash by dash, so a figure millions of pixels long would
// cost that many steps).  Figures inside the box are stroked whole.
void StrokeDashes(DeviceContext* dc, cairo_t* cr, const std::vector<PathFigure>& figs, const std::vector<double>& d,
                  int w) {
  double period = 0;
  for (double e : d) period += e;
  const IRect c = dc->EffectiveClip().Box();
  const double m = 6.0 * w + 1024;
  const double bx0 = c.x0 - m, by0 = c.y0 - m, bx1 = c.x1 + m, by1 = c.y1 + m;
  using Pt = std::pair<double, double>;
  auto inside = [&](const Pt& p) { return p.first >= bx0 && p.first <= bx1 && p.second >= by0 && p.second <= by1; };
  struct Piece {
    std::vector<Pt> pts;
    double offset;
  };
  std::vector<Piece> pieces;
  std::vector<PathFigure> whole;
  for (const PathFigure& f : figs) {
    if (f.pts.size() < 2 || std::all_of(f.pts.begin(), f.pts.end(), inside)) {
      whole.push_back(f);
      continue;
    }
    const size_t n = f.pts.size(), segs = f.closed ? n : n - 1;
    double along = 0;
    bool open = false;
    for (size_t i = 0; i < segs; ++i) {
      const Pt a = f.pts[i], b = f.pts[(i + 1) % n];
      const double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
      // the part of the segment inside the box: t in [t0, t1]
      double t0 = 0, t1 = 1;
      auto cut = [&](double p, double q) {  // p t <= q
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
      };
      const bool shows =
          cut(-dx, a.first - bx0) && cut(dx, bx1 - a.first) && cut(-dy, a.second - by0) && cut(dy, by1 - a.second);
      if (!shows) {
        open = false;
      } else {
        if (!open || t0 > 0) {
          pieces.push_back({{{a.first + t0 * dx, a.second + t0 * dy}}, std::fmod(along + t0 * len, period)});
          open = true;
        }
        pieces.back().pts.push_back({a.first + t1 * dx, a.second + t1 * dy});
        if (t1 < 1) open = false;
      }
      along += len;
    }
  }
  if (!whole.empty()) {
    cairo_set_dash(cr, d.data(), (int)d.size(), 0);
    PathOf(cr, whole, 0.5, false);
    cairo_stroke(cr);
  }
  for (const Piece& p : pieces) {
    cairo_set_dash(cr, d.data(), (int)d.size(), p.offset);
    cairo_new_path(cr);
    cairo_move_to(cr, ClampCoord(p.pts[0].first + 0.5), ClampCoord(p.pts[0].second + 0.5));
    for (size_t i = 1; i < p.pts.size(); ++i)
      cairo_line_to(cr, ClampCoord(p.pts[i].first + 0.5), ClampCoord(p.pts[i].second + 0.5));
    cairo_stroke(cr);
  }
}

void Stroke(DeviceContext* dc, cairo_t* cr, const std::vector<PathFigure>& figs) {
  Pen* pen = dc->st.pen;
  COLORREF color = pen->dcPen ? dc->st.dcPen : pen->color;
  if (IsCosmetic(dc, pen) && dc->raster) {
    Style style = CosmeticStyle(pen);
    Runs runs;
    CosmeticRuns(dc, figs, style, runs);
    // The runs of segments that meet or double back overlap: every covered
    // pixel is painted once, whatever rule filled the figure before.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (dc->st.bkMode == OPAQUE && !style.dashes.empty() && !runs.off.empty()) {
      SetSourceColor(cr, dc->st.bk);
      for (const IRect& r : runs.off) cairo_rectangle(cr, r.x0, r.y0, r.W(), r.H());
      cairo_fill(cr);
    }
    SetSourceColor(cr, color);
    for (const IRect& r : runs.on) cairo_rectangle(cr, r.x0, r.y0, r.W(), r.H());
    cairo_fill(cr);
    return;
  }
  int w = IsCosmetic(dc, pen) ? 1 : DeviceWidth(dc, pen);
  cairo_set_line_width(cr, w);
  std::vector<double> d;
  if (pen->ext && pen->geometric) {
    cairo_set_line_cap(cr, pen->endcap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                           : pen->endcap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT
                                                           : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, pen->join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                            : pen->join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                         : CAIRO_LINE_JOIN_ROUND);
    double unit = w;
    switch (pen->style) {
      case PS_DASH: d = {3, 1}; break;
      case PS_DOT: d = {1, 1}; break;
      case PS_DASHDOT: d = {3, 1, 1, 1}; break;
      case PS_DASHDOTDOT: d = {3, 1, 1, 1, 1, 1}; break;
      case PS_USERSTYLE:
        unit = std::fabs(dc->ScaleX());
        for (DWORD e : pen->user) d.push_back((double)e);
        break;
      default: break;
    }
    for (double& e : d) e *= unit;
    bool any = false;
    for (double e : d) any = any || e > 0;
    if (!any) d.clear();
  } else {
    cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, w > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  }
  if (pen->ext && pen->brushStyle == BS_PATTERN && pen->pattern) {
    UsePattern(dc, cr, PatternSurface(dc, *pen->pattern, pen->patternMono));
  } else if (pen->ext && pen->brushStyle == BS_HATCHED) {
    Brush tmp;
    tmp.style = BS_HATCHED;
    tmp.hatch = (int)std::min<ULONG_PTR>(pen->brushHatch, HS_DIAGCROSS);
    tmp.color = color;
    SetBrushSource(dc, cr, &tmp);
  } else {
    SetSourceColor(cr, color);
  }
  if (d.empty()) {
    PathOf(cr, figs, 0.5, false);
    cairo_stroke(cr);
  } else {
    StrokeDashes(dc, cr, figs, d, w);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

IRect FigureBounds(const std::vector<PathFigure>& figs, int pad) {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const PathFigure& f : figs)
    for (auto& p : f.pts) {
      x0 = std::min(x0, p.first), y0 = std::min(y0, p.second);
      x1 = std::max(x1, p.first), y1 = std::max(y1, p.second);
    }
  if (x0 > x1) return {};
  return {(int)std::floor(ClampCoord(x0)) - pad, (int)std::floor(ClampCoord(y0)) - pad,
          (int)std::ceil(ClampCoord(x1)) + pad + 1, (int)std::ceil(ClampCoord(y1)) + pad + 1};
}

}  // namespace

void DrawFigures(DeviceContext* dc, const std::vector<PathFigure>& figs, bool fill, bool stroke) {
  Pen* pen = dc->st.pen;
  Brush* brush = dc->st.brush;
  bool doFill = fill && brush && brush->style != BS_NULL;
  bool doStroke = stroke && pen && pen->style != PS_NULL;
  if (!doFill && !doStroke) return;
  if (!doFill && DirectCosmeticStroke(dc, figs)) return;
  // A convex figure's fill without outline straight into the image.
  if (doFill && !doStroke && DirectConvexFill(dc, figs)) return;
  int pad = doStroke ? DeviceWidth(dc, pen) + 2 : 1;
  PaintOp(
      dc, FigureBounds(figs, pad),
      [&](cairo_t* cr) {
        if (doFill) {
          PathOf(cr, figs, 0.0, true);
          cairo_set_fill_rule(cr, dc->st.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
          SetBrushSource(dc, cr, brush);
          cairo_fill(cr);
        }
        if (doStroke) Stroke(dc, cr, figs);
      },
      dc->st.rop2);
}

}  // namespace quilex::gdi
