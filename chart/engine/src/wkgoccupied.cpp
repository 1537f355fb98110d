/*
 * Makes regions from label outlines and finds which part of a new label is already covered by
 * earlier ones. Add files a region under the 64-unit grid cells its box touches, or in a list of
 * large ones; Overlap looks in the same cells and unites the boxes of the intersections found. A
 * stamp raised per query keeps an entry that lies in several cells from being intersected twice.
 * The area owns the added regions and deletes them at its end.
 */
#include "wkgoccupied.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// The polygon cut to the rectangle r (one side after the other).
std::vector<POINT> CutTo(const POINT* p, int count, const RECT& r) {
  std::vector<std::pair<double, double>> poly, next;
  for (int i = 0; i < count; ++i) poly.emplace_back(p[i].x, p[i].y);
  // each side: whether a point is on the kept side, and where an edge meets it
  const auto cut = [&](auto inside, auto meet) {
    next.clear();
    // Walks the edges with the last point joined to the first. A kept start point is copied, and
    // an edge changing sides adds its crossing point. With an empty polygon the loop body, and so
    // the modulo by its size, is not reached.
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto a = poly[i], b = poly[(i + 1) % poly.size()];
      if (inside(a)) next.push_back(a);
      if (inside(a) != inside(b)) next.push_back(meet(a, b));
    }
    poly.swap(next);
  };
  const auto atX = [](double x) {
    return [x](std::pair<double, double> a, std::pair<double, double> b) {
      // The divisor is not zero: a crossing is asked for only when the two ends lie on different
      // sides, so their coordinates differ.
      return std::make_pair(x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first));
    };
  };
  const auto atY = [](double y) {
    return [y](std::pair<double, double> a, std::pair<double, double> b) {
      return std::make_pair(a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y);
    };
  };
  cut([&](auto q) { return q.first >= r.left; }, atX(r.left));
  cut([&](auto q) { return q.first <= r.right; }, atX(r.right));
  cut([&](auto q) { return q.second >= r.top; }, atY(r.top));
  cut([&](auto q) { return q.second <= r.bottom; }, atY(r.bottom));
  std::vector<POINT> out;
  // Coordinates stay doubles through all four cuts and are rounded once here, so rounding errors
  // do not add up.
  for (const auto& q : poly) out.push_back(POINT{(LONG)std::lround(q.first), (LONG)std::lround(q.second)});
  return out;
}

// Right and bottom are exclusive: a box ending at 10 does not meet one starting at 10.
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

HRGN WKGShapeRegion(const POINT* p, int count, const RECT* seen) {
  bool closed = count == 5 && p[4].x == p[0].x && p[4].y == p[0].y;
  if (count == 4 || closed) {
    // Upright: consecutive corners share one coordinate alternately.
    bool a = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    bool b = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (a || b) {
      int l = std::min(p[0].x, p[2].x), r = std::max(p[0].x, p[2].x);
      int t = std::min(p[0].y, p[2].y), btm = std::max(p[0].y, p[2].y);
      return ::CreateRectRgn(l, t, r, btm);
    }
  }
  if (seen && !::IsRectEmpty(seen)) {
    // Sums are taken in 64 bits and held within a thousand million either way, so they fit a LONG.
    // For a seen area of 800 by 600 at the origin, kept runs from -800 to 1600 and from -600 to
    // 1200.
    const long long w = (long long)seen->right - seen->left, h = (long long)seen->bottom - seen->top;
    const RECT kept{(LONG)std::max(-1000000000LL, seen->left - w), (LONG)std::max(-1000000000LL, seen->top - h),
                    (LONG)std::min(1000000000LL, seen->right + w), (LONG)std::min(1000000000LL, seen->bottom + h)};
    RECT box{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < count; ++i) {
      box.left = std::min(box.left, p[i].x), box.right = std::max(box.right, p[i].x);
      box.top = std::min(box.top, p[i].y), box.bottom = std::max(box.bottom, p[i].y);
    }
    // (a shape of a size the area could show keeps all its pixels)
    const bool huge = (long long)box.right - box.left > 2 * w || (long long)box.bottom - box.top > 2 * h;
    if (huge && (box.left < kept.left || box.top < kept.top || box.right > kept.right || box.bottom > kept.bottom)) {
      const std::vector<POINT> cut = CutTo(p, count, kept);
      // Nothing of the shape lies near the seen area, so the caller gets an empty region rather
      // than a null handle.
      if (cut.size() < 3) return ::CreateRectRgn(0, 0, 0, 0);
      return ::CreatePolygonRgn(cut.data(), (int)cut.size(), ALTERNATE);
    }
  }
  return ::CreatePolygonRgn(p, count, ALTERNATE);
}

WKGOccupiedArea::WKGOccupiedArea(HRGN reserved) {
  if (!reserved) return;
  // The caller keeps its own region; Add takes over the copy.
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(copy, reserved, nullptr, RGN_COPY);
  Add(copy);
}

WKGOccupiedArea::~WKGOccupiedArea() {
  for (Entry& e : m_entries) ::DeleteObject(e.rgn);
}

// Unites the covered part with *box, which holds a result only once *any is set. The cheap box
// test comes before the region work.
void WKGOccupiedArea::Test(Entry& e, HRGN shape, const RECT& shapeBox, HRGN scratch, RECT* box, bool* any) {
  if (e.seen == m_stamp || !Meets(e.box, shapeBox)) return;
  e.seen = m_stamp;
  if (::CombineRgn(scratch, shape, e.rgn, RGN_AND) == NULLREGION) return;
  RECT part;
  ::GetRgnBox(scratch, &part);
  if (!*any) {
    *box = part;
    *any = true;
  } else {
    ::UnionRect(box, box, &part);
  }
}

bool WKGOccupiedArea::Overlap(HRGN shape, RECT* box) {
  RECT shapeBox;
  if (::GetRgnBox(shape, &shapeBox) == NULLREGION) return false;
  ++m_stamp;
  HRGN scratch = ::CreateRectRgn(0, 0, 0, 0);
  bool any = false;
  for (size_t i : m_large) Test(m_entries[i], shape, shapeBox, scratch, box, &any);
  // The box's right edge is exclusive, so a shape from 0 to 64 touches cell 0 only.
  int x0 = CellOf(shapeBox.left), x1 = CellOf(shapeBox.right - 1);
  int y0 = CellOf(shapeBox.top), y1 = CellOf(shapeBox.bottom - 1);
  // Beyond 256 cells, looking through all entries replaces the cell lookups. Large entries tested
  // above are skipped by their stamp.
  if ((long long)(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
    for (Entry& e : m_entries) Test(e, shape, shapeBox, scratch, box, &any);
  } else {
    for (int cy = y0; cy <= y1; ++cy)
      for (int cx = x0; cx <= x1; ++cx) {
        auto it = m_cells.find(Key(cx, cy));
        if (it == m_cells.end()) continue;
        for (size_t i : it->second) Test(m_entries[i], shape, shapeBox, scratch, box, &any);
      }
  }
  ::DeleteObject(scratch);
  return any;
}

void WKGOccupiedArea::Add(HRGN shape) {
  Entry e{shape, {0, 0, 0, 0}, m_stamp};
  // An empty region covers nothing and is deleted at once, so the caller must not use the handle
  // after Add.
  if (::GetRgnBox(shape, &e.box) == NULLREGION) {
    ::DeleteObject(shape);
    return;
  }
  // Entries are only appended, so the indexes kept in m_large and m_cells stay valid.
  size_t at = m_entries.size();
  m_entries.push_back(e);
  int x0 = CellOf(e.box.left), x1 = CellOf(e.box.right - 1);
  int y0 = CellOf(e.box.top), y1 = CellOf(e.box.bottom - 1);
  if ((long long)(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) {
    m_large.push_back(at);
    return;
  }
  for (int cy = y0; cy <= y1; ++cy)
    for (int cx = x0; cx <= x1; ++cx) m_cells[Key(cx, cy)].push_back(at);
}
