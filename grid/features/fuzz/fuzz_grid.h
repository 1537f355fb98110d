// The headless grid the paste fuzz targets paste into: rows x cols cells
// that all hold "old", on a library started once.
#pragma once

#include <grid/gxfeatures.h>

class FuzzGrid : public CGXGridCore {
 public:
  FuzzGrid(DWORD rows, DWORD cols) {
    static bool once = [] {
      InitGridLibrary();
      return true;
    }();
    (void)once;
    CRect r(0, 0, 300, 200);
    SetGridRect(TRUE, &r);
    Initialize();
    SetRowCount(rows, 0);
    SetColCount(cols, 0);
    SetValueRange(CGXCellRange(1, 1, rows, cols), "old", 0, 0);
  }
};
