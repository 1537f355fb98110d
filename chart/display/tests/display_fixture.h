// A chart with one data display filling a canvas, shared by the display tests.
#pragma once

#include <chart/wkgdisplay.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "chart_test_util.h"

// A chart with one display filling a canvas, and data set by (index, group).
struct Fixture {
  explicit Fixture(unsigned graphType, unsigned axisType = WKG_AX_AUTOMATIC, int w = 400, int h = 300) : canvas(w, h) {
    display = new WKGraphDisplay;
    display->SetGraphType(graphType);
    display->SetAxisType(axisType);
    display->m_style.m_nComponentStyle = 0x100;
    display->SetRect(RECT{0, 0, w, h});
    chart.AddComponent(display);
    chart.PrepareDrawContext(&canvas.dc, nullptr);
  }
  void Set(std::initializer_list<std::initializer_list<double>> groups) {
    int g = 0;
    for (auto& values : groups) {
      int i = 0;
      for (double v : values) {
        chart.SetValue(i, g, v);
        if (g == 0) chart.SetDataAnnotation(i, 0, CString(char('A' + i)));
        ++i;
      }
      CString name;
      name.Format("G%d", g + 1);
      chart.SetGroupAnnotation(g, name);
      ++g;
    }
  }
  void Draw() { canvas.Draw(chart); }
  // Prepares the display as a drawing would (the scope, ranges and axes).
  void Prepare() {
    display->m_bPrepared = 0;
    display->Prepare();
  }
  ChartCanvas canvas;
  WKGraph chart;
  WKGraphDisplay* display;
};

// One picture of a gallery: a graph type on an axis type with a data set.
struct GalleryCase {
  const char* name;
  unsigned type, axis;
  std::function<void(Fixture&)> data;
};

// Draws every case and compares it with tests/ref/gallery_<name>.png.
template <size_t N>
void DrawGallery(const GalleryCase (&cases)[N]) {
  for (const GalleryCase& c : cases) {
    Fixture f(c.type, c.axis);
    c.data(f);
    f.Draw();
    EXPECT_TRUE(MatchesChartReference(f.canvas.Surface(), std::string("gallery_") + c.name, 2, 30)) << c.name;
  }
}
