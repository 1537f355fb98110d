// What the rooms of the drawing of lines and shapes share: draw_paint.cpp
// (painting) gives draw_strokes.cpp (strokes and fills of figures) the
// pattern brushes' sources, and draw_strokes.cpp gives draw_shapes.cpp (the
// figures of lines and shapes) the pen's measures and its one-pixel
// polylines.
#pragma once

#include "gdi_internal.h"

namespace quilex::gdi {

// A pattern brush's bitmap as an image for a Cairo source (a monochrome one
// in the DC's text and background colours).
cairo_surface_t* PatternSurface(DeviceContext* dc, const Image& img, bool mono);
// Sets the surface `s`, repeated from the brush origin, as the source of
// `cr`, and lets go of `s`.
void UsePattern(DeviceContext* dc, cairo_t* cr, cairo_surface_t* s);

// The pen's width in device pixels (at least 1; width 0 is one pixel).
int DeviceWidth(DeviceContext* dc, const Pen* pen);
// Whether the pen draws one-pixel lines (a cosmetic pen, or one no wider
// than a pixel on the device).
bool IsCosmetic(DeviceContext* dc, const Pen* pen);
// An open one-pixel polyline through whole logical points on an unscaled DC
// (device = logical + (ox, oy)) drawn straight into the pixels; false when
// the target or the mix needs the general path.
bool DirectCosmeticPolyline(DeviceContext* dc, const POINT* pts, int count, int64_t ox, int64_t oy);

}  // namespace quilex::gdi
