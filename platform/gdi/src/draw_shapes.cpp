// The figures of lines and shapes: the current position, lines, polylines,
// polygons, Bezier curves, rectangles, ellipses, arcs, pies and chords, made
// as figures in device space and drawn, or added to the path under
// construction.
//
// Pixel rules (see RULES.md): shapes are traced through pixel indices in
// device space; a pixel is filled when its centre lies inside the traced
// outline, so a filled shape without pen loses its right column and bottom
// row; arcs run counter-clockwise as seen on the device by default.  Relies
// on draw_strokes.cpp to draw the figures.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "direct_pixels.h"
#include "draw_internal.h"

namespace quilex::gdi {

// ---- shape figures -----------------------------------------------------------------------------------------------
namespace {

using Pts = std::vector<std::pair<double, double>>;

// Unlike an IRect, whose right and bottom edges are exclusive, this includes x1 and y1. The
// members are doubles because centres and radii taken from them may end in a half.
struct Box {
  double x0, y0, x1, y1;  // pixel indices of the outline: x0..x1 inclusive
};

// The outline box of a Rectangle/Ellipse call, with PS_INSIDEFRAME applied.
Box ShapeBox(DeviceContext* dc, int l, int t, int r, int b) {
  IRect d = dc->DevRect(l, t, r, b);
  // A device rectangle {0, 0, 10, 5} gives the outline 0..9 by 0..4.
  Box box{(double)d.x0, (double)d.y0, (double)d.x1 - 1, (double)d.y1 - 1};
  Pen* pen = dc->st.pen;
  if (pen && pen->style == PS_INSIDEFRAME && !IsCosmetic(dc, pen)) {
    // Moves the outline inwards by half the pen, rounded down, because the stroke runs along the
    // middle of the outline: a pen 5 wide moves each side by 2. One-pixel pens need no inset.
    double h = DeviceWidth(dc, pen) / 2.0;
    box = {box.x0 + std::floor(h), box.y0 + std::floor(h), box.x1 - std::floor(h), box.y1 - std::floor(h)};
  }
  return box;
}

// One step for about every two pixels along a circle of the larger radius, kept within 16..4096:
// radius 50 gives 157 steps, radius 3 would give 9 and is raised to 16.
int Steps(double rx, double ry) { return (int)std::clamp(2 * M_PI * std::max(rx, ry) / 2.0, 16.0, 4096.0); }

// Appends to `out`, so several arcs can be chained into one outline. Both ends are included, which
// makes n + 1 points: a quarter turn at radius 50 takes 40 steps and 41 points. A positive sweep
// runs clockwise on the device, since y grows downwards.
void ArcPoints(Pts& out, double cx, double cy, double rx, double ry, double a0, double sweep) {
  int n = std::max(2, (int)std::ceil(Steps(rx, ry) * std::fabs(sweep) / (2 * M_PI)));
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
}

enum class ArcKind { Arc, Pie, Chord };

// (x1, y1) and (x2, y2) only give directions from the centre and needn't lie on the ellipse.
PathFigure ArcFigure(DeviceContext* dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2, ArcKind kind) {
  Box box = ShapeBox(dc, l, t, r, b);
  double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  double rx = (box.x1 - box.x0) / 2, ry = (box.y1 - box.y0) / 2;
  double sx = dc->DevX(x1), sy = dc->DevY(y1), ex = dc->DevX(x2), ey = dc->DevY(y2);
  // Dividing by the radii turns the ellipse into a unit circle, so the angle fits the one
  // ArcPoints uses. With radii 20 and 10, a point (20, 10) away from the centre gives 45 degrees,
  // and the arc starts on the line through that point. A zero radius is replaced by 1 to avoid
  // dividing by zero.
  double a0 = std::atan2((sy - cy) / (ry ? ry : 1), (sx - cx) / (rx ? rx : 1));
  double a1 = std::atan2((ey - cy) / (ry ? ry : 1), (ex - cx) / (rx ? rx : 1));
  // Directions are as seen on the device: counter-clockwise on the screen is
  // towards smaller angles (y grows downwards), whatever the mapping mode.
  bool ccw = dc->st.arcDir == AD_COUNTERCLOCKWISE;
  double sweep;
  // The sweep gets the sign of the direction, and equal directions give a full turn, not an empty
  // arc. From angle 0 to pi/2 it is -3pi/2 counter-clockwise and pi/2 clockwise.
  if (ccw) {
    sweep = a1 - a0;
    if (sweep >= 0) sweep -= 2 * M_PI;
  } else {
    sweep = a1 - a0;
    if (sweep <= 0) sweep += 2 * M_PI;
  }
  PathFigure f;
  ArcPoints(f.pts, cx, cy, rx, ry, a0, sweep);
  // A pie goes through the centre before it closes; a chord closes straight from end to start.
  if (kind == ArcKind::Pie) f.pts.push_back({cx, cy});
  f.closed = kind != ArcKind::Arc;
  return f;
}

PathFigure EllipseFigure(DeviceContext* dc, int l, int t, int r, int b) {
  Box box = ShapeBox(dc, l, t, r, b);
  double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  double rx = (box.x1 - box.x0) / 2, ry = (box.y1 - box.y0) / 2;
  PathFigure f;
  int n = Steps(rx, ry);
  // Stops before `n`, because the closed figure returns to its first point by itself.
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    f.pts.push_back({std::round(cx + rx * std::cos(a)), std::round(cy + ry * std::sin(a))});
  }
  // drop repeated pixels
  Pts clean;
  // Rounding puts neighbouring points of a small ellipse on the same pixel, which would leave
  // edges without length.
  for (auto& p : f.pts)
    if (clean.empty() || clean.back() != p) clean.push_back(p);
  // The size check keeps the single point of an ellipse that has shrunk to one pixel.
  if (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
  f.pts = clean;
  f.closed = true;
  return f;
}

PathFigure RectFigure(DeviceContext* dc, int l, int t, int r, int b) {
  Box box = ShapeBox(dc, l, t, r, b);
  PathFigure f;
  // The corners are pixel indices, clockwise from the top left.
  f.pts = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  f.closed = true;
  return f;
}

PathFigure RoundRectFigure(DeviceContext* dc, int l, int t, int r, int b, int w, int h) {
  Box box = ShapeBox(dc, l, t, r, b);
  // `w` and `h` are the full width and height of the corner ellipse, hence the halving. The limit
  // of half the box keeps opposite corners from overlapping.
  double rx = std::min(std::fabs(w * dc->ScaleX()) / 2, (box.x1 - box.x0) / 2);
  double ry = std::min(std::fabs(h * dc->ScaleY()) / 2, (box.y1 - box.y0) / 2);
  PathFigure f;
  f.closed = true;
  // Corners of less than a pixel become square; this also catches the negative radii of an empty
  // box.
  if (rx < 1 || ry < 1) return RectFigure(dc, l, t, r, b);
  // The quarter arcs go clockwise from the top of the upper right corner, and the straight sides
  // arise between the end of one arc and the start of the next.
  ArcPoints(f.pts, box.x1 - rx, box.y0 + ry, rx, ry, -M_PI / 2, M_PI / 2);
  ArcPoints(f.pts, box.x1 - rx, box.y1 - ry, rx, ry, 0, M_PI / 2);
  ArcPoints(f.pts, box.x0 + rx, box.y1 - ry, rx, ry, M_PI / 2, M_PI / 2);
  ArcPoints(f.pts, box.x0 + rx, box.y0 + ry, rx, ry, M_PI, M_PI / 2);
  for (auto& p : f.pts) p = {std::round(p.first), std::round(p.second)};
  return f;
}

// A solid fill and a solid one-pixel outline of an upright rectangle, written
// straight into an image: the same pixels as the figure's fill and stroke.
bool DirectRectangle(DeviceContext* dc, int l, int t, int r, int b) {
  // Returns false before anything is drawn when the pen, brush, target or size doesn't suit;
  // Rectangle then makes the figure instead.
  Pen* pen = dc->st.pen;
  Brush* brush = dc->st.brush;
  bool noPen = !pen || pen->style == PS_NULL;
  bool solidPen = pen && !pen->ext && (pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME) && IsCosmetic(dc, pen);
  bool noBrush = !brush || brush->style == BS_NULL;
  // The range check protects the lookup in kHatch below.
  bool hatch = !noBrush && brush->style == BS_HATCHED && brush->hatch >= 0 && brush->hatch < 6;
  if ((!noPen && !solidPen) || (!noBrush && brush->style != BS_SOLID && !hatch)) return false;
  DirectTarget tg;
  if (!DirectOk(dc, tg)) return false;
  Box box = ShapeBox(dc, l, t, r, b);
  int x0 = (int)box.x0, y0 = (int)box.y0, x1 = (int)box.x1, y1 = (int)box.y1;
  if (x1 <= x0 || y1 <= y0) return false;  // lines and points keep the general rule
  // The outline includes x1 and y1, so the exclusive edges lie one further.
  IRect drawn{x0, y0, x1 + 1, y1 + 1};
  dc->BeginDraw(&drawn);
  IRect dirty{};
  // The fill stops before column x1 and row y1. A pen covers them with its outline; without a pen
  // they stay unpainted, as the pixel rules above ask.
  if (hatch)
    HatchDirect(tg, {x0, y0, x1, y1}, kHatch[brush->hatch], dc->st.brushOrg, Opaque(brush->color), Opaque(dc->st.bk),
                dc->st.bkMode == OPAQUE, dirty);
  else if (!noBrush) FillDirect(tg, {x0, y0, x1, y1}, Opaque(brush->dcBrush ? dc->st.dcBrush : brush->color), dirty);
  if (solidPen) {
    uint32_t p = Opaque(pen->dcPen ? dc->st.dcPen : pen->color);
    IRect box2 = dc->EffectiveClip().Box();
    // The top and bottom rows take the corners and the sides lie between them, so no pixel is
    // written twice. An outline of 0..9 by 0..4 has two rows of 10 and two sides of 3, 26 pixels
    // in all.
    for (const IRect& e : {IRect{x0, y0, x1 + 1, y0 + 1}, IRect{x0, y1, x1 + 1, y1 + 1}, IRect{x0, y0 + 1, x0 + 1, y1},
                           IRect{x1, y0 + 1, x1 + 1, y1}})
      FillDirect(tg, e.Intersect(box2), p, dirty);
    // Advances by the length of the whole outline, clipped or not: 2 * (9 + 4) = 26 for the same
    // example.
    dc->styleCounter += 2 * (((int64_t)x1 - x0) + ((int64_t)y1 - y0));
  }
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

std::pair<double, double> Dev(DeviceContext* dc, const POINT& p) {
  // Unscaled (the usual case): whole logical coordinates are whole device
  // coordinates, no rounding needed.
  if (dc->st.vpExt.cx == dc->st.winExt.cx && dc->st.vpExt.cy == dc->st.winExt.cy && dc->st.winExt.cx &&
      dc->st.winExt.cy)
    return {p.x + ((double)dc->st.vpOrg.x - dc->st.winOrg.x), p.y + ((double)dc->st.vpOrg.y - dc->st.winOrg.y)};
  return {(double)dc->IDevX(p.x), (double)dc->IDevY(p.y)};
}

// Draws the figures, or adds them to the path under construction.
BOOL Emit(DeviceContext* dc, std::vector<PathFigure> figs, bool fill) {
  // `fill` plays no part inside a path, where the later call that takes the path decides whether
  // it is filled or stroked.
  if (dc->inPath) {
    for (auto& f : figs) dc->path.push_back(std::move(f));
    // The added figures are complete, so a following LineTo must start a new one at the current
    // position.
    dc->figureOpen = false;
    return TRUE;
  }
  DrawFigures(dc, figs, fill, true);
  return TRUE;
}

// An open polyline outside a path on an unscaled DC, stepped straight from
// the points when it can be (true: drawn, or nothing to draw); false when the
// figure must be made and drawn.
bool DirectPolyline(DeviceContext* dc, const POINT* pts, int count) {
  if (dc->ScaleX() != 1 || dc->ScaleY() != 1) return false;
  Pen* pen = dc->st.pen;
  // Without a visible pen there is nothing to draw, and true spares the caller from making a
  // figure.
  if (!pen || pen->style == PS_NULL) return true;
  return DirectCosmeticPolyline(dc, pts, count, (int64_t)dc->st.vpOrg.x - dc->st.winOrg.x,
                                (int64_t)dc->st.vpOrg.y - dc->st.winOrg.y);
}

// A new figure starts at the current position, so callers must move st.cur only after this call.
// In a run of calls only the first can read it, as the figure is open from then on.
void PathLineTo(DeviceContext* dc, std::pair<double, double> to) {
  if (!dc->figureOpen || dc->path.empty()) {
    PathFigure f;
    f.pts.push_back(Dev(dc, dc->st.cur));
    dc->path.push_back(f);
    dc->figureOpen = true;
  }
  dc->path.back().pts.push_back(to);
}

// Leaves out p0, which the caller already has, and ends exactly on p3. The end points are taken by
// value, so one may come from `out` itself even though appending can move its storage.
void Bezier(Pts& out, std::pair<double, double> p0, std::pair<double, double> p1, std::pair<double, double> p2,
            std::pair<double, double> p3) {
  double len = std::hypot(p1.first - p0.first, p1.second - p0.second) +
               std::hypot(p2.first - p1.first, p2.second - p1.second) +
               std::hypot(p3.first - p2.first, p3.second - p2.second);
  // The three control legs together are at least as long as the curve; a step is made for every 3
  // pixels of them, within 4..1024, so 300 pixels give 100 steps.
  int n = std::clamp((int)(len / 3), 4, 1024);
  for (int i = 1; i <= n; ++i) {
    double t = (double)i / n, u = 1 - t;
    out.push_back(
        {u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first + t * t * t * p3.first,
         u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second + t * t * t * p3.second});
  }
}

}  // namespace
}  // namespace quilex::gdi

using namespace quilex::gdi;

// ---- lines
// -----------------------------------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.cur;
  dc->st.cur = {x, y};
  // Moving breaks the figure off without closing it; the next line begins another at the new
  // position.
  if (dc->inPath) dc->figureOpen = false;
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT out) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.cur;
  return TRUE;
}

// Whichever of the three ways is taken, the position moves at the very end, because each of them
// reads the old one as the line's start.
BOOL LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  POINT to{x, y};
  if (dc->inPath) {
    PathLineTo(dc, Dev(dc, to));
  } else if (POINT line[2] = {dc->st.cur, to}; DirectPolyline(dc, line, 2)) {
    // stepped straight from the two points
  } else {
    // One figure of two points, kept per thread for the next line (a line
    // drawn while one is drawn, from a DC's callbacks, takes its own).
    thread_local std::vector<PathFigure> kept(1);
    // Set while `kept` is in use, so that a nested call on the same thread doesn't overwrite the
    // points being drawn.
    thread_local bool busy = false;
    std::vector<PathFigure> own;
    std::vector<PathFigure>& figs = busy ? own : kept;
    if (figs.empty()) figs.resize(1);
    // Reuses the storage of the earlier points, which is the gain from keeping the figure.
    figs[0].pts.assign({Dev(dc, dc->st.cur), Dev(dc, to)});
    bool outer = !busy;
    busy = true;
    DrawFigures(dc, figs, false, true);
    // Only the call that set the flag clears it; a nested one would otherwise release `kept` too
    // early.
    if (outer) busy = false;
  }
  dc->st.cur = to;
  return TRUE;
}

// Neither reads nor moves the current position, unlike PolylineTo.
BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  // The path check must come first, as the direct way would draw instead of recording.
  if (!dc->inPath && DirectPolyline(dc, pts, count)) return TRUE;
  bool unscaled = dc->ScaleX() == 1 && dc->ScaleY() == 1;
  std::vector<PathFigure> figs(1);
  std::vector<std::pair<double, double>>& out = figs[0].pts;
  out.reserve((size_t)count);
  if (unscaled) {
    // Unscaled: whole logical coordinates are whole device coordinates.
    double dx = (double)dc->st.vpOrg.x - dc->st.winOrg.x, dy = (double)dc->st.vpOrg.y - dc->st.winOrg.y;
    for (int i = 0; i < count; ++i) out.emplace_back(pts[i].x + dx, pts[i].y + dy);
  } else {
    for (int i = 0; i < count; ++i) out.push_back(Dev(dc, pts[i]));
  }
  return Emit(dc, std::move(figs), false);
}

// Zero points succeed without drawing or moving.
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts) return FALSE;
  if (dc->inPath) {
    for (DWORD i = 0; i < count; ++i) PathLineTo(dc, Dev(dc, pts[i]));
  } else if (count) {
    PathFigure f;
    // The current position is the first point, so a single given point already makes a line.
    f.pts.push_back(Dev(dc, dc->st.cur));
    for (DWORD i = 0; i < count; ++i) f.pts.push_back(Dev(dc, pts[i]));
    DrawFigures(dc, {f}, false, true);
  }
  if (count) dc->st.cur = pts[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD n) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts || !counts) return FALSE;
  std::vector<PathFigure> figs;
  size_t k = 0;
  for (DWORD i = 0; i < n; ++i) {
    // Figures are emitted only after the loop, so one bad count fails the call with nothing drawn.
    if (counts[i] < 2) return FALSE;
    PathFigure f;
    // `k` runs on through all polylines: with counts {3, 2} the second takes points 3 and 4.
    for (DWORD j = 0; j < counts[i]; ++j) f.pts.push_back(Dev(dc, pts[k++]));
    figs.push_back(std::move(f));
  }
  return Emit(dc, figs, false);
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  INT c[1] = {count};
  return PolyPolygon(hdc, pts, c, 1);
}

// Two points are enough for a polygon here, and the figures go on together in a single Emit.
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int n) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts || !counts || n <= 0) return FALSE;
  std::vector<PathFigure> figs;
  size_t k = 0;
  for (int i = 0; i < n; ++i) {
    if (counts[i] < 2) return FALSE;
    PathFigure f;
    for (int j = 0; j < counts[i]; ++j) f.pts.push_back(Dev(dc, pts[k++]));
    f.closed = true;
    figs.push_back(std::move(f));
  }
  return Emit(dc, figs, true);
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
  DeviceContext* dc = DC(hdc);
  // One start point and three for each curve: 4, 7, 10 and so on.
  if (!dc || !pts || count < 4 || (count - 1) % 3) return FALSE;
  PathFigure f;
  f.pts.push_back(Dev(dc, pts[0]));
  // Each curve starts where the previous one ended, at the last point appended.
  for (DWORD i = 1; i + 2 < count; i += 3)
    Bezier(f.pts, f.pts.back(), Dev(dc, pts[i]), Dev(dc, pts[i + 1]), Dev(dc, pts[i + 2]));
  return Emit(dc, {f}, false);
}

// The current position serves as the start, so the count is a plain multiple of three, and 0 is
// accepted.
BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts || count % 3) return FALSE;
  Pts out;
  auto start = Dev(dc, dc->st.cur);
  auto last = start;
  for (DWORD i = 0; i + 2 < count; i += 3) {
    Bezier(out, last, Dev(dc, pts[i]), Dev(dc, pts[i + 1]), Dev(dc, pts[i + 2]));
    last = out.back();
  }
  if (dc->inPath) {
    // `out` lacks the start point, which PathLineTo adds itself if no figure is open.
    for (auto& p : out) PathLineTo(dc, p);
  } else if (!out.empty()) {
    PathFigure f;
    f.pts.push_back(start);
    f.pts.insert(f.pts.end(), out.begin(), out.end());
    DrawFigures(dc, {f}, false, true);
  }
  if (count) dc->st.cur = pts[count - 1];
  return TRUE;
}

// ---- shapes
// -----------------------------------------------------------------------------------------------------------
BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  // The direct way draws fill and outline itself; only when it declines is a figure made.
  if (DirectRectangle(dc, l, t, r, b)) return TRUE;
  return Emit(dc, {RectFigure(dc, l, t, r, b)}, true);
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  return Emit(dc, {RoundRectFigure(dc, l, t, r, b, w, h)}, true);
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  return Emit(dc, {EllipseFigure(dc, l, t, r, b)}, true);
}

// Leaves the current position alone, where ArcTo moves it to the arc's end.
BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  return Emit(dc, {ArcFigure(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Arc)}, false);
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  PathFigure arc = ArcFigure(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Arc);
  if (arc.pts.empty()) return FALSE;
  PathFigure f;
  f.pts.push_back(Dev(dc, dc->st.cur));
  // The step from the current position to the arc's first point becomes the joining line.
  f.pts.insert(f.pts.end(), arc.pts.begin(), arc.pts.end());
  auto end = arc.pts.back();
  if (dc->inPath) {
    // Starts at 1 because point 0 is the current position, which PathLineTo supplies when needed.
    for (size_t i = 1; i < f.pts.size(); ++i) PathLineTo(dc, f.pts[i]);
  } else {
    DrawFigures(dc, {f}, false, true);
  }
  // The end was worked out in device space, so it is turned back into logical units and rounded.
  dc->st.cur = {(LONG)std::lround(dc->LogX(end.first)), (LONG)std::lround(dc->LogY(end.second))};
  return TRUE;
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  return Emit(dc, {ArcFigure(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Pie)}, true);
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  return Emit(dc, {ArcFigure(dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Chord)}, true);
}

// Angles are negated for ArcPoints, whose positive direction is clockwise on the device: start 0
// and sweep 90 run from the rightmost point up to the top. A line from the current position leads
// to the arc.
BOOL AngleArc(HDC hdc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  double cx = dc->DevX(x), cy = dc->DevY(y);
  // Each axis has its own scale, so the circle may come out as an ellipse.
  double rx = radius * std::fabs(dc->ScaleX()), ry = radius * std::fabs(dc->ScaleY());
  PathFigure f;
  f.pts.push_back(Dev(dc, dc->st.cur));
  // angles are counter-clockwise in degrees
  ArcPoints(f.pts, cx, cy, rx, ry, -start * M_PI / 180, -sweep * M_PI / 180);
  auto end = f.pts.back();
  if (dc->inPath) {
    for (size_t i = 1; i < f.pts.size(); ++i) PathLineTo(dc, f.pts[i]);
  } else {
    DrawFigures(dc, {f}, false, true);
  }
  dc->st.cur = {(LONG)std::lround(dc->LogX(end.first)), (LONG)std::lround(dc->LogY(end.second))};
  return TRUE;
}
