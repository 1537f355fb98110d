// What the chart fuzz targets share: a chart that loaded is drawn on a
// 400 x 300 canvas, as a window of that size would draw it, so that a
// stored rectangle, step, format, fill or size that hangs the drawing fails
// the run (scripts/fuzz fails an input that runs too long).
#pragma once

#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

namespace chartfuzz {

inline void Draw(WKGraph& chart) {
  HDC mem = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateBitmap(400, 300, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  {
    CDC dc;
    dc.Attach(mem);
    chart.m_rcFixed = RECT{0, 0, 400, 300};
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    try {
      chart.Draw(&dc, nullptr);
    } catch (WKGraphException* e) {
      e->Delete();
    }
    dc.Detach();
  }
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

}  // namespace chartfuzz
