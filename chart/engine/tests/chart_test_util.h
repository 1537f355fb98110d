// Helpers shared by the chart engine's tests.
#pragma once

#include <chart/wkgexception.h>
#include <platform/archive.h>
#include <platform/file.h>

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<BYTE>;

template <class T>
Bytes Store(T& ob) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ob.Serialize(ar);
  }
  Bytes bytes((size_t)f.GetLength());
  f.SeekToBegin();
  if (!bytes.empty()) f.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

template <class T>
void Load(T& ob, const Bytes& bytes) {
  CMemFile f(const_cast<BYTE*>(bytes.data()), (UINT)bytes.size());
  CArchive ar(&f, CArchive::load);
  ob.Serialize(ar);
}

// The chart error code a call raises, -1 when it raises none.
template <class F>
int ChartErrorOf(F&& f) {
  try {
    f();
  } catch (WKGraphException* e) {
    int code = e->m_nCode;
    e->Delete();
    return code;
  }
  return -1;
}

#include <chart/wkgraph.h>

#include <cairo.h>

#include <platform/gdisurface.h>

// A memory device context with a colour bitmap, cleared white, that a chart
// draws into as if into a window of that size.
struct ChartCanvas {
  ChartCanvas(int w, int h);
  ~ChartCanvas();
  ChartCanvas(const ChartCanvas&) = delete;
  ChartCanvas& operator=(const ChartCanvas&) = delete;
  COLORREF At(int x, int y) const;
  cairo_surface_t* Surface() const { return quilex::GetBitmapSurface(bitmap); }
  // Draws the chart at a fixed rectangle covering the canvas, unbuffered.
  void Draw(WKGraph& chart);
  CDC dc;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  int width, height;
};

// A 600-dpi PDF printer context writing to <temp>/<name>.pdf (the caller deletes it).
inline HDC CreateTestPrinter(const char* name) {
  quilex::PrinterSettings settings;
  settings.output = std::string(::testing::TempDir()) + "/" + name + ".pdf";
  settings.dpi = 600;
  return quilex::CreatePdfPrinterDC(settings);
}

// Compares a surface with tests/ref/<name>.png by the shared reference-picture
// rule (a channel more than tolerance away counts a pixel as differing).
::testing::AssertionResult MatchesChartReference(cairo_surface_t* surface, const std::string& name, int tolerance = 0,
                                                 int maxBadPixels = 0);
