// Rectangles and regions with brushes, and single pixels: FillRect,
// FrameRect, InvertRect, DrawFocusRect, FillRgn, PaintRgn, FrameRgn,
// InvertRgn, SetPixel and GetPixel.
//
// For every caller: a brush may be given as a system colour index + 1;
// regions are given in logical coordinates and filled by the device pixels
// their rectangles cover; inverting is an XOR with white, so that doing it
// twice leaves the pixels as they were.  Relies on draw_paint.cpp for the
// brush and the mix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "direct_pixels.h"
#include "gdi_internal.h"

using namespace quilex::gdi;

// ---- rectangles and regions with brushes ----------------------------------------------------------------------------
namespace {
// Brushes given as a system colour index + 1.
Brush* BrushArg(HBRUSH h, Brush& tmp) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v >= 1 && v <= 31) {
    tmp.style = BS_SOLID;
    tmp.color = SysColor((int)v - 1);
    return &tmp;
  }
  return As<Brush>(h, OBJ_BRUSH);
}

void FillDevRgn(DeviceContext* dc, const Rgn& rgn, Brush* brush, int rop2) {
  if (!brush || brush->style == BS_NULL || rgn.Empty()) return;
  if (rop2 == R2_COPYPEN) {
    std::vector<IRect> rects = rgn.Rects();
    if (DirectFill(dc, rects.data(), rects.size(), brush)) return;
  }
  auto rects = rgn.Rects();
  PaintOp(
      dc, rgn.Box(),
      [&](cairo_t* cr) {
        for (const IRect& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.W(), r.H());
        SetBrushSource(dc, cr, brush);
        cairo_fill(cr);
      },
      rop2);
}

// A region given in logical coordinates, in device coordinates.
Rgn ToDevice(DeviceContext* dc, const Rgn& rgn) {
  if (dc->ScaleX() == 1 && dc->ScaleY() == 1) {
    Rgn r = rgn;
    r.Translate(dc->st.vpOrg.x - dc->st.winOrg.x, dc->st.vpOrg.y - dc->st.winOrg.y);
    return r;
  }
  Rgn out;
  for (const IRect& r : rgn.Rects()) out.UnionRect(dc->DevRect(r.x0, r.y0, r.x1, r.y1));
  return out;
}

void InvertDevRgn(DeviceContext* dc, const Rgn& rgn) {
  Brush white;
  white.color = RGB(255, 255, 255);
  FillDevRgn(dc, rgn, &white, R2_XORPEN);
}
}  // namespace

int FillRect(HDC hdc, const RECT* r, HBRUSH hb) {
  DeviceContext* dc = DC(hdc);
  Brush tmp;
  Brush* b = BrushArg(hb, tmp);
  if (!dc || !r || !b) return FALSE;
  IRect box = dc->DevRect(r->left, r->top, r->right, r->bottom);
  if (!DirectFill(dc, &box, 1, b)) FillDevRgn(dc, Rgn(box), b, R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH hb) {
  DeviceContext* dc = DC(hdc);
  Brush tmp;
  Brush* b = BrushArg(hb, tmp);
  if (!dc || !r || !b) return FALSE;
  IRect d = dc->DevRect(r->left, r->top, r->right, r->bottom);
  if (d.Empty()) return TRUE;
  Rgn frame(d);
  frame.Subtract(Rgn(IRect{d.x0 + 1, d.y0 + 1, d.x1 - 1, d.y1 - 1}));
  FillDevRgn(dc, frame, b, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* r) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !r) return FALSE;
  InvertDevRgn(dc, Rgn(dc->DevRect(r->left, r->top, r->right, r->bottom)));
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* r) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !r) return FALSE;
  IRect d = dc->DevRect(r->left, r->top, r->right, r->bottom);
  if (d.Empty()) return TRUE;
  // every other pixel of the one-pixel border, inverted: drawing twice
  // removes it; only the dots the drawing can show are made (the pattern
  // keeps its place along the whole border)
  const IRect seen = d.Intersect(dc->EffectiveClip().Box());
  if (seen.Empty()) return TRUE;
  // (in 64 bits: a rectangle may span the whole coordinate range)
  const long long w = (long long)d.x1 - d.x0, h = (long long)d.y1 - d.y0;
  std::vector<IRect> dots;
  auto row = [&](int y, long long phase) {
    if (y < seen.y0 || y >= seen.y1) return;
    for (long long x = seen.x0 + ((((long long)seen.x0 - d.x0 + phase) & 1) ? 1 : 0); x < seen.x1; x += 2)
      dots.push_back({(int)x, y, (int)x + 1, y + 1});
  };
  auto column = [&](int x, long long phase) {
    if (x < seen.x0 || x >= seen.x1) return;
    const long long y0 = std::max<long long>(seen.y0, (long long)d.y0 + 1),
                    y1 = std::min<long long>(seen.y1, (long long)d.y1 - 1);
    for (long long y = y0 + (((y0 - d.y0 + phase) & 1) ? 1 : 0); y < y1; y += 2)
      dots.push_back({x, (int)y, x + 1, (int)y + 1});
  };
  row(d.y0, 0);
  if (h > 1) row(d.y1 - 1, h - 1);
  column(d.x0, 0);
  if (w > 1) column(d.x1 - 1, w - 1);
  InvertDevRgn(dc, Rgn(dots));
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN hr, HBRUSH hb) {
  DeviceContext* dc = DC(hdc);
  Region* rg = As<Region>(hr, OBJ_REGION);
  Brush tmp;
  Brush* b = BrushArg(hb, tmp);
  if (!dc || !rg || !b) return FALSE;
  FillDevRgn(dc, ToDevice(dc, rg->rgn), b, dc->st.rop2);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN hr) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  return FillRgn(hdc, hr, reinterpret_cast<HBRUSH>(H(dc->st.brush)));
}

BOOL FrameRgn(HDC hdc, HRGN hr, HBRUSH hb, int w, int h) {
  DeviceContext* dc = DC(hdc);
  Region* rg = As<Region>(hr, OBJ_REGION);
  Brush tmp;
  Brush* b = BrushArg(hb, tmp);
  if (!dc || !rg || !b || w < 0 || h < 0) return FALSE;
  Rgn outer = ToDevice(dc, rg->rgn);
  int dw = std::max(1, (int)std::lround(w * std::fabs(dc->ScaleX())));
  int dh = std::max(1, (int)std::lround(h * std::fabs(dc->ScaleY())));
  if (w == 0) dw = 0;
  if (h == 0) dh = 0;
  Rgn inner = outer;
  for (auto [dx, dy] : {std::pair{dw, 0}, std::pair{-dw, 0}, std::pair{0, dh}, std::pair{0, -dh}}) {
    Rgn shifted = outer;
    shifted.Translate(dx, dy);
    inner.Intersect(shifted);
  }
  outer.Subtract(inner);
  FillDevRgn(dc, outer, b, dc->st.rop2);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN hr) {
  DeviceContext* dc = DC(hdc);
  Region* rg = As<Region>(hr, OBJ_REGION);
  if (!dc || !rg) return FALSE;
  InvertDevRgn(dc, ToDevice(dc, rg->rgn));
  return TRUE;
}

// ---- pixels
// ---------------------------------------------------------------------------------------------------------------
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return CLR_INVALID;
  int dx = dc->IDevX(x), dy = dc->IDevY(y);
  if (!dc->EffectiveClip().Contains(dx, dy)) return CLR_INVALID;
  COLORREF set = dc->mono() ? MonoColor(c) : PlainColor(c);
  PaintOp(
      dc, {dx, dy, dx + 1, dy + 1},
      [&](cairo_t* cr) {
        SetSourceColor(cr, set);
        cairo_rectangle(cr, dx, dy, 1, 1);
        cairo_fill(cr);
      },
      R2_COPYPEN);
  return set;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF c) { return SetPixel(hdc, x, y, c) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !dc->raster || !dc->surface) return CLR_INVALID;
  int dx = dc->IDevX(x), dy = dc->IDevY(y);
  if (!dc->EffectiveClip().Contains(dx, dy)) return CLR_INVALID;
  // a dense image: the pixel at the device point's top-left corner
  const int k = dc->pixelScale;
  int sx = (dx + dc->origin.x) * k, sy = (dy + dc->origin.y) * k;
  cairo_surface_t* s = dc->surface;
  if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(s) || sy >= cairo_image_surface_get_height(s))
    return CLR_INVALID;
  dc->BeginDraw();
  cairo_surface_flush(s);
  uint32_t p =
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)sy * cairo_image_surface_get_stride(s))[sx];
  return FromPixel(p & 0xFFFFFF);
}
