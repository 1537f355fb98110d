// Arithmetic of the unit grid views (one cell per unit): the layout of the
// cells, where a unit sits, the vertical scales of the histogram and
// tuning-curve cells and the edges of the response windows.  No windows here.
#pragma once

#include <cstdint>
#include <vector>

namespace quilex::sorvane::views {

// Rows and columns of a manual layout are kept at most this large: more cells
// than that cannot be told apart on any screen, and the drawing and hit tests
// loop over every cell.
constexpr int kMaxGridSide = 1000;

struct CellLayout {
  int columns = 1;
  int rows = 1;
  bool rowMajor = true;

  // The automatic layout for n units: columns := floor(sqrt(n)),
  // rows := n / columns; one more column (row-major) or row when short.
  static CellLayout ForUnits(int n, bool rowMajor);
  // A manual layout, each side kept within 1..kMaxGridSide.
  static CellLayout Manual(int columns, int rows, bool rowMajor);

  // The cell of unit number k (display ordinal).
  void CellOfUnit(int k, int& column, int& row) const;
  // The unit number of a cell, or -1 when the cell is outside the grid.
  int UnitAtCell(int column, int row) const;
};

// Pixel geometry of the cells in a client area of width x height.
struct CellGeometry {
  CellLayout layout;
  double cellWidth = 0;
  double cellHeight = 0;

  CellGeometry(const CellLayout& l, int width, int height);
  // Cell (c, r) spans x from floor(c * w) to floor((c + 1) * w), y likewise.
  void CellRect(int column, int row, int& left, int& top, int& right, int& bottom) const;
  // The unit number under a client point, or -1.
  int UnitAt(int x, int y) const;
};

// Frame side of a unit grid view for n units: 400, or 10 * sqrt(n) + 50 when larger.
int GridFrameSide(int units);

// A bin window [first, last] of the histogram: -1 as first gives bin 0, -1
// as last gives `lastDefault`.
struct BinWindow {
  int first = 0;
  int last = 0;
  bool Contains(int bin) const { return bin >= first && bin <= last; }
};
BinWindow ResolveWindow(int first, int last, int lastDefault);

// Pixels per count of the histogram cells: one scale for all cells from the
// largest count (cell height less the label band), or one per cell.
double PehSingleScale(double cellHeight, unsigned largest);
double PehCellScale(double cellHeight, bool labels, unsigned largest);

// Lowest and highest extent (mean -/+ spread) of the tuning-curve bars of
// some units, both starting at 0, leaving out one response (-1: none).
struct TcExtent {
  double hi = 0;
  double lo = 0;
  void Add(double mean, double spread) {
    if (mean + spread > hi) hi = mean + spread;
    if (mean - spread < lo) lo = mean - spread;
  }
};

}  // namespace quilex::sorvane::views
