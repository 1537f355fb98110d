// Builds a chart of any graph type and axis type from the input bytes and
// draws it offscreen: no input may crash or hang the drawing.
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkgraph.h>

#include "fuzz_canvas.h"

#include <cstdint>
#include <cstring>
#include <limits>

// Reads the input as a byte stream: the first bytes choose graph type, axis type, options and
// table size, later ones fill the items and may set the Y limits. The chart is then drawn twice. A
// stream that runs out yields zeros, so short inputs still give a complete setup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  size_t pos = 0;
  auto byte = [&]() -> uint8_t { return pos < size ? data[pos++] : 0; };
  unsigned graphType = byte() % 0x34, axisType = byte() % 0x1d;
  unsigned options = (unsigned)byte() << 24 | (unsigned)byte() << 8 | byte();
  int groups = byte() % 7, indices = byte() % 40;

  {
    FuzzCanvas canvas(160, 120);
    CDC& dc = canvas.dc;
    WKGraph chart;
    auto* d = new WKGraphDisplay;
    d->SetGraphType(graphType);
    d->SetAxisType(axisType);
    d->m_style.m_nOptions = options & ~WKG_OPT_PLOT_FIXED;
    d->m_style.m_nFlags = (unsigned)byte() << 24;
    d->SetRect(RECT{0, 0, 160, 120});
    chart.AddComponent(d);
    static const double specials[] = {
        0.0,    -1.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        1e-300, 5.0};
    for (int g = 0; g < groups; ++g)
      for (int i = 0; i < indices && pos < size; ++i) {
        uint8_t b = byte();
        // With the high bit set the low three bits pick a special, so 0x84 stores NaN; otherwise
        // 0x05 becomes 10 / 4 = 2.5 and 0x7f becomes -2 / 4 = -0.5.
        double v = (b & 0x80) ? specials[b & 7] : (double)(int8_t)(b << 1) / 4.0;
        chart.SetValue(i, g, v);
        if ((b & 0x70) == 0x70) chart.GetDataItem(i, g)->SetNull(1);
      }
    if (byte() & 1) {
      d->SetYLowerLimit((int8_t)byte());
      d->SetYUpperLimit((int8_t)byte());
    }
    chart.m_rcFixed = RECT{0, 0, 160, 120};
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    // The second pass draws with whatever state the first one left in the display.
    for (int pass = 0; pass < 2; ++pass) {
      try {
        chart.Draw(&dc, nullptr);
      } catch (WKGraphException* e) {
        e->Delete();
      }
    }
  }
  return 0;
}
