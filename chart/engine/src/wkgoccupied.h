// The area the labels of a block already cover while they are placed: a set
// of label regions indexed by a grid of their boxes, so that the overlap test
// of a new label looks only at the labels near it.  The answer is the same as
// that of one region holding them all (the box of a region's intersection
// with a union is the union of the boxes of its intersections).
#pragma once

#include <platform/cdc.h>

#include <unordered_map>
#include <vector>

// The region of a label's shape: a rectangle region when the shape is an
// upright rectangle (the same pixels as its polygon region, made far faster),
// else the polygon region (alternate fill).  Given the area that can be
// seen, a polygon more than twice as wide or high as the area is first cut
// to the area widened by its size on every side: its pixels near the area
// stay, and its region costs the rows of the area, however far a huge label
// reaches.
HRGN WKGShapeRegion(const POINT* points, int count, const RECT* seen = nullptr);

class WKGOccupiedArea {
 public:
  // Starts from a copy of the reserved region (none: empty).
  explicit WKGOccupiedArea(HRGN reserved);
  ~WKGOccupiedArea();
  WKGOccupiedArea(const WKGOccupiedArea&) = delete;
  WKGOccupiedArea& operator=(const WKGOccupiedArea&) = delete;
  // The box around the part of shape that is covered; false when none is.
  bool Overlap(HRGN shape, RECT* box);
  // Adds shape to the covered area; the area takes the region over.
  void Add(HRGN shape);

 private:
  struct Entry {
    HRGN rgn;
    RECT box;
    unsigned seen;
  };
  static constexpr int kCell = 64;
  static constexpr long long kMaxCells = 256;
  static int CellOf(int v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
  static long long Key(int cx, int cy) { return ((long long)cx << 32) ^ (unsigned)cy; }
  void Test(Entry& e, HRGN shape, const RECT& shapeBox, HRGN scratch, RECT* box, bool* any);
  std::vector<Entry> m_entries;
  std::vector<size_t> m_large;  // entries over too many cells: always tested
  std::unordered_map<long long, std::vector<size_t>> m_cells;
  unsigned m_stamp = 0;
};
