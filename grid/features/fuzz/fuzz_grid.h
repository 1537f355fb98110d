// The headless grid the paste fuzz targets paste into: rows x cols cells
// that all hold "old", on a library started once.
#pragma once

#include <grid/gxfeatures.h>

// Starts the library before the first grid: a grid gets its features when
// it is made.
struct FuzzLibrary {
  FuzzLibrary() {
    static bool once = [] {
      InitGridLibrary();
      return true;
    }();
    (void)once;
  }
};

class FuzzGrid : private FuzzLibrary, public CGXGridCore {
 public:
  FuzzGrid(DWORD rows, DWORD cols) {
    CRect r(0, 0, 300, 200);
    SetGridRect(TRUE, &r);
    Initialize();
    SetRowCount(rows, 0);
    SetColCount(cols, 0);
    SetValueRange(CGXCellRange(1, 1, rows, cols), "old", 0, 0);
  }
};
