// Drawing the active cell of a windowed cell control as the grid does when
// the cell's row is scrolled partly under the frozen rows.
#pragma once

#include <grid/gxctrl.h>
#include <grid/gxcore.h>

// The cell drawn into a white picture across the bottom edge of the frozen
// rows (its rectangle `width` pixels wide from the left, 20 high); counts
// the dark pixels and those of the highlight colour inside the rectangle.
struct FrozenRowsDraw {
  int dark = 0, marked = 0;
  FrozenRowsDraw(CGXGridCore* g, CGXControl* c, DWORD row, DWORD col, int width) {
    int frozen = 0;
    for (DWORD r = 0; r <= g->GetFrozenRows(); ++r) frozen += g->GetRowHeight(r);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateBitmap(width, frozen + 10, 1, 32, nullptr);
    dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, width, frozen + 10, RGB(255, 255, 255));
    CRect cell(0, frozen - 10, width, frozen + 10);
    c->Draw(&dc, cell, row, col, g->LookupStyleRowCol(row, col), nullptr);
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        COLORREF p = dc.GetPixel(x, y);
        dark += GetRValue(p) < 100 && GetBValue(p) < 100;
        marked += p == ::GetSysColor(COLOR_HIGHLIGHT);
      }
  }
};
