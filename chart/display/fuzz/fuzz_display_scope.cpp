// Feeds the values a user can type for a display (index and group scope,
// graph and axis type, options, axis limits) to a small chart and draws it
// offscreen: no value may crash, hang or make the drawing grow without bound.
#include <chart/wkgdisplay.h>
#include <chart/wkgexception.h>
#include <chart/wkglegend.h>
#include <chart/wkgraph.h>

#include "fuzz_canvas.h"
#include <chart/wkgwatcher.h>

#include <cstdint>
#include <cstring>

// Takes four full 32-bit scope bounds, then types, options, limits and table size from the input,
// and gives the same scope to a data watcher, a display and a legend over one small table. After
// the drawing, the watcher's tests run on the same data. Bytes past the end of the input read as
// zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24) return 0;
  size_t pos = 0;
  auto byte = [&]() -> uint8_t { return pos < size ? data[pos++] : 0; };
  auto word = [&]() -> int32_t {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | byte();
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  };
  // Nothing orders or clamps the bounds, so a last index may lie below the first, or the two may
  // span more than an int can hold.
  const int firstIndex = word(), lastIndex = word(), firstGroup = word(), lastGroup = word();
  unsigned graphType = byte() % 0x34, axisType = byte() % 0x1d;
  unsigned options = (unsigned)byte() << 24 | (unsigned)byte() << 8 | byte();
  const int lower = (int16_t)(byte() << 8 | byte()), upper = (int16_t)(byte() << 8 | byte());
  const int groups = 1 + byte() % 4, indices = 1 + byte() % 12;

  {
    FuzzCanvas canvas(160, 120);
    CDC& dc = canvas.dc;
    WKGraph chart;
    auto* watcher = new WKGDataWatcher;
    watcher->SetScope(firstIndex, lastIndex, firstGroup, lastGroup);
    // The watcher goes in directly before the display, the place from which a display draws
    // watchers in its own plot rectangle.
    chart.AddComponent(watcher);
    auto* d = new WKGraphDisplay;
    d->SetGraphType(graphType);
    d->SetAxisType(axisType);
    d->m_style.m_nOptions = options;
    d->SetRect(RECT{0, 0, 160, 100});
    d->SetScope(firstIndex, lastIndex, firstGroup, lastGroup);
    d->SetYLowerLimit(lower);
    d->SetYUpperLimit(upper);
    chart.AddComponent(d);
    auto* legend = new WKGraphLegend;
    legend->SetRect(RECT{0, 100, 160, 120});
    legend->SetScope(firstIndex, lastIndex, firstGroup, lastGroup);
    chart.AddComponent(legend);
    for (int g = 0; g < groups; ++g)
      for (int i = 0; i < indices; ++i) chart.SetValue(i, g, (double)(int8_t)byte() / 4.0);
    chart.m_rcFixed = RECT{0, 0, 160, 120};
    chart.m_bFixedRect = 1;
    chart.SetBuffered(0);
    try {
      chart.Draw(&dc, nullptr);
      // Reached only when the drawing did not throw.
      watcher->TestAboveUpper();
      watcher->TestAverageAboveUpper();
    } catch (WKGraphException* e) {
      e->Delete();
    }
  }
  return 0;
}
