// Where a cell's hot-spot button sits: 13 pixels square at the top right
// of the cell, one pixel down when the cell is taller than the button.
#pragma once

#include <platform/gdi.h>

inline CRect GXHotSpotButtonRect(const CRect& rect) {
  CRect b(rect.right - 14, rect.top, rect.right - 1, rect.top + 13);
  b.IntersectRect(&b, &rect);
  if (b.Height() < rect.Height() - 1) b.OffsetRect(0, 1);
  return b;
}

// Width the button takes from the cell's text.
constexpr int kGXHotSpotWidth = 13;
