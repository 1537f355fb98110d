#include "wkgoccupied.h"

#include <algorithm>

namespace {
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

HRGN WKGShapeRegion(const POINT* p, int count) {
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
  return ::CreatePolygonRgn(p, count, ALTERNATE);
}

WKGOccupiedArea::WKGOccupiedArea(HRGN reserved) {
  if (!reserved) return;
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(copy, reserved, nullptr, RGN_COPY);
  Add(copy);
}

WKGOccupiedArea::~WKGOccupiedArea() {
  for (Entry& e : m_entries) ::DeleteObject(e.rgn);
}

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
  int x0 = CellOf(shapeBox.left), x1 = CellOf(shapeBox.right - 1);
  int y0 = CellOf(shapeBox.top), y1 = CellOf(shapeBox.bottom - 1);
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
  if (::GetRgnBox(shape, &e.box) == NULLREGION) {
    ::DeleteObject(shape);
    return;
  }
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
