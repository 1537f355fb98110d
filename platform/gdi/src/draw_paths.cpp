// Paths: the figures made between BeginPath and EndPath, kept (flat, in
// device coordinates) instead of drawn, then stroked, filled, made a region
// or the clip, or read back.
//
// For every caller: stroking, filling or making a region or a clip of a
// path ends it (GetPath reads it and keeps it); a path is only taken once
// EndPath has closed its bracket.  Relies on draw_strokes.cpp to draw the
// figures.
#include <cmath>
#include <utility>
#include <vector>

#include "gdi_internal.h"

using namespace quilex::gdi;

// ---- paths
// -----------------------------------------------------------------------------------------------------------------
BOOL BeginPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  dc->path.clear();
  dc->inPath = true;
  dc->pathReady = false;
  dc->figureOpen = false;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !dc->inPath) return FALSE;
  dc->inPath = false;
  dc->pathReady = true;
  dc->figureOpen = false;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  dc->path.clear();
  dc->inPath = dc->pathReady = dc->figureOpen = false;
  return TRUE;
}

BOOL CloseFigure(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !dc->inPath || dc->path.empty()) return FALSE;
  dc->path.back().closed = true;
  dc->figureOpen = false;
  return TRUE;
}

namespace {
bool TakePath(DeviceContext* dc, std::vector<PathFigure>& out) {
  if (!dc->pathReady) return false;
  out = std::move(dc->path);
  dc->path.clear();
  dc->pathReady = false;
  return true;
}
}  // namespace

BOOL StrokePath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  std::vector<PathFigure> figs;
  if (!dc || !TakePath(dc, figs)) return FALSE;
  DrawFigures(dc, figs, false, true);
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  std::vector<PathFigure> figs;
  if (!dc || !TakePath(dc, figs)) return FALSE;
  DrawFigures(dc, figs, true, false);
  return TRUE;
}

BOOL StrokeAndFillPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  std::vector<PathFigure> figs;
  if (!dc || !TakePath(dc, figs)) return FALSE;
  for (auto& f : figs) f.closed = true;
  DrawFigures(dc, figs, true, true);
  return TRUE;
}

BOOL FlattenPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  return dc && dc->pathReady;  // paths are kept flat
}

namespace {
Rgn PathRgn(DeviceContext* dc, const std::vector<PathFigure>& figs) {
  std::vector<std::vector<std::pair<double, double>>> polys;
  for (const auto& f : figs) polys.push_back(f.pts);
  return PolygonToRgn(polys, dc->st.polyFill);
}
}  // namespace

HRGN PathToRegion(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  std::vector<PathFigure> figs;
  if (!dc || !TakePath(dc, figs)) return nullptr;
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  As<Region>(h, OBJ_REGION)->rgn = PathRgn(dc, figs);
  return h;
}

int SelectClipPath(HDC hdc, int mode) {
  DeviceContext* dc = DC(hdc);
  std::vector<PathFigure> figs;
  if (!dc || !TakePath(dc, figs)) return FALSE;
  HRGN h = CreateRectRgn(0, 0, 0, 0);
  As<Region>(h, OBJ_REGION)->rgn = PathRgn(dc, figs);
  int res = ExtSelectClipRgn(hdc, h, mode);
  DeleteObject(h);
  return res != ERROR;
}

int GetPath(HDC hdc, LPPOINT pts, LPBYTE types, int count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !dc->pathReady) return -1;
  int n = 0;
  for (const auto& f : dc->path) n += (int)f.pts.size();
  if (count == 0) return n;
  if (count < n || !pts || !types) return -1;
  int k = 0;
  for (const auto& f : dc->path) {
    for (size_t i = 0; i < f.pts.size(); ++i, ++k) {
      pts[k] = {(LONG)std::lround(dc->LogX(f.pts[i].first)), (LONG)std::lround(dc->LogY(f.pts[i].second))};
      types[k] = i == 0 ? 6 /* move */ : 2 /* line */;
      if (f.closed && i + 1 == f.pts.size()) types[k] |= 1;
    }
  }
  return n;
}
