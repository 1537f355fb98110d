/*
 * Maps units to grid cells and back, and turns client sizes and counts into pixel edges and
 * scales. CellLayout works in whole cells; CellGeometry adds the pixel size and hands hit tests
 * back to its layout.
 */
#include "unit_grid_math.h"

#include <algorithm>
#include <cmath>

namespace quilex::sorvane::views {

CellLayout CellLayout::ForUnits(int n, bool rowMajor) {
  CellLayout l;
  l.rowMajor = rowMajor;
  if (n <= 0) return l;
  int columns = static_cast<int>(std::sqrt(static_cast<double>(n)));
  // sqrt of a perfect square may come out a hair below the integer.
  while ((columns + 1) * (columns + 1) <= n) ++columns;
  int rows = columns > 0 ? n / columns : 1;
  // For n = 7 the start is 2 columns by 3 rows, one cell short: row-major becomes 3 by 3,
  // column-major 2 by 4. One step is enough because the remainder is smaller than columns, and
  // rows is never below columns.
  if (columns * rows < n) {
    if (rowMajor) ++columns;
    else ++rows;
  }
  l.columns = columns;
  l.rows = rows;
  return l;
}

CellLayout CellLayout::Manual(int columns, int rows, bool rowMajor) {
  CellLayout l;
  l.columns = std::clamp(columns, 1, kMaxGridSide);
  l.rows = std::clamp(rows, 1, kMaxGridSide);
  l.rowMajor = rowMajor;
  return l;
}

void CellLayout::CellOfUnit(int k, int& column, int& row) const {
  if (rowMajor) {
    column = columns > 0 ? k % columns : 0;
    row = columns > 0 ? k / columns : 0;
  } else {
    // With 3 rows, unit 7 lands in column 2, row 1; UnitAtCell reverses it as 1 + 2 * 3.
    column = rows > 0 ? k / rows : 0;
    row = rows > 0 ? k % rows : 0;
  }
}

int CellLayout::UnitAtCell(int column, int row) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return -1;
  return rowMajor ? column + row * columns : row + column * rows;
}

CellGeometry::CellGeometry(const CellLayout& l, int width, int height) : layout(l) {
  cellWidth = l.columns > 0 ? static_cast<double>(width) / l.columns : 0;
  cellHeight = l.rows > 0 ? static_cast<double>(height) / l.rows : 0;
}

void CellGeometry::CellRect(int column, int row, int& left, int& top, int& right, int& bottom) const {
  // Neighbouring cells share the same floored edge, so no gaps or overlaps arise: three columns
  // over 100 pixels span 0-33, 33-66 and 66-100.
  left = static_cast<int>(std::floor(column * cellWidth));
  right = static_cast<int>(std::floor((column + 1) * cellWidth));
  top = static_cast<int>(std::floor(row * cellHeight));
  bottom = static_cast<int>(std::floor((row + 1) * cellHeight));
}

int CellGeometry::UnitAt(int x, int y) const {
  // Cells narrower than a pixel cannot be hit (and would divide by zero).
  if (cellWidth <= 0 || cellHeight <= 0 || x < 0 || y < 0) return -1;
  return layout.UnitAtCell(static_cast<int>(std::floor(x / cellWidth)), static_cast<int>(std::floor(y / cellHeight)));
}

int GridFrameSide(int units) {
  int side = 400;
  if (units > 0) {
    // Exceeds 400 only above 1225 units; 1600 units give 450.
    double s = 10.0 * std::sqrt(static_cast<double>(units)) + 50.0;
    if (s > side) side = static_cast<int>(s);
  }
  return side;
}

BinWindow ResolveWindow(int first, int last, int lastDefault) {
  BinWindow w;
  w.first = first == -1 ? 0 : first;
  w.last = last == -1 ? lastDefault : last;
  return w;
}

double PehSingleScale(double cellHeight, unsigned largest) {
  return largest == 0 ? 0.0 : (cellHeight - 12.0) / largest;
}

double PehCellScale(double cellHeight, bool labels, unsigned largest) {
  if (largest == 0) return 0.0;
  // Without labels the 12-pixel band goes back to the bars. The factor 1.1 leaves headroom: height
  // 112 with labels and a largest count of 50 makes the tallest bar about 91 pixels.
  double usable = cellHeight - 12.0 + (labels ? 0.0 : 12.0);
  return usable / (largest * 1.1);
}

}  // namespace quilex::sorvane::views
