// Block transfers: BitBlt, StretchBlt, PatBlt, MaskBlt and DIB output, with the
// ternary raster codes evaluated bit by bit on the pixels.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "direct_pixels.h"
#include "gdi_internal.h"

using namespace quilex::gdi;

namespace {

bool UsesS(DWORD rop) {
  uint32_t c = (rop >> 16) & 0xFF;
  return ((c >> 2) & 0x33) != (c & 0x33);
}
bool UsesD(DWORD rop) {
  uint32_t c = (rop >> 16) & 0xFF;
  return ((c >> 1) & 0x55) != (c & 0x55);
}
bool UsesP(DWORD rop) {
  uint32_t c = (rop >> 16) & 0xFF;
  return ((c >> 4) & 0x0F) != (c & 0x0F);
}

struct Source {
  cairo_surface_t* surface = nullptr;  // image surface
  int ox = 0, oy = 0;                  // device (0,0) in the surface
  int w = 0, h = 0;                    // device extent
  bool mono = false;
  COLORREF bk = RGB(255, 255, 255);
};

// A destination rectangle and its source, both in device coordinates.
// Negative extents mirror.
struct Mapping {
  int dx, dy, dw, dh;
  int sx, sy, sw, sh;
};

// An unscaled copy between two different 24-bit images at scale 1: the rows
// are copied inside the clip, where the source has pixels.  `ox`, `oy`: the
// source rectangle's corner on its surface.
bool DirectCopy(DeviceContext* dst, cairo_surface_t* s, int ox, int oy, const Mapping& m, const IRect& bounds) {
  cairo_surface_t* d = dst->surface;
  if (!DirectDrawing() || !dst->raster || dst->baseScale != 1.0 || dst->pixelScale != 1 || PixelScaleOf(s) != 1 ||
      cairo_surface_get_type(d) != CAIRO_SURFACE_TYPE_IMAGE || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(d) != CAIRO_FORMAT_RGB24 ||
      cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24)
    return false;
  cairo_surface_flush(s);
  cairo_surface_flush(d);
  uint32_t* sbits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  uint32_t* dbits = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(d));
  if (!sbits || !dbits) return false;
  int sstride = cairo_image_surface_get_stride(s) / 4, dstride = cairo_image_surface_get_stride(d) / 4;
  int dW = cairo_image_surface_get_width(d), dH = cairo_image_surface_get_height(d);
  // where the source has pixels, in destination device coordinates
  IRect valid{m.dx + std::max(0, -ox), m.dy + std::max(0, -oy),
              m.dx + std::min(m.sw, cairo_image_surface_get_width(s) - ox),
              m.dy + std::min(m.sh, cairo_image_surface_get_height(s) - oy)};
  IRect area = bounds.Intersect(valid);
  IRect dirty{};
  for (const IRect& c : dst->EffectiveClipRects()) {
    IRect a = area.Intersect(c);
    a = a.Intersect({-dst->origin.x, -dst->origin.y, dW - dst->origin.x, dH - dst->origin.y});
    if (a.Empty()) continue;
    pixman_blt(sbits, dbits, sstride, dstride, 32, 32, ox + a.x0 - m.dx, oy + a.y0 - m.dy, a.x0 + dst->origin.x,
               a.y0 + dst->origin.y, a.W(), a.H());
    IRect sr{a.x0 + dst->origin.x, a.y0 + dst->origin.y, a.x1 + dst->origin.x, a.y1 + dst->origin.y};
    dirty = dirty.Bound(sr);
  }
  if (!dirty.Empty()) cairo_surface_mark_dirty_rectangle(d, dirty.x0, dirty.y0, dirty.W(), dirty.H());
  return true;
}

// A sprite at scale 1 onto an image: the source's pixels where the mask
// picks the copy, the destination kept elsewhere (MaskBlt with SRCCOPY on one
// side of the mask and the destination code on the other), written straight
// into the pixels.  false when the general path must run.
bool DirectMaskedCopy(DeviceContext* dst, const Mapping& m, const Source& src, const Image* mask, int mx, int my,
                      bool copyWhereSet, const IRect& bounds) {
  if (src.mono || m.dw != m.sw || m.dh != m.sh || m.dw <= 0 || m.dh <= 0 || !mask || !mask->surface) return false;
  if (mx < 0 || my < 0 || mx + m.dw > mask->width || my + m.dh > mask->height) return false;
  cairo_surface_t* s = src.surface;
  if (s == dst->surface || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || PixelScaleOf(s) != 1) return false;
  cairo_format_t f = cairo_image_surface_get_format(s);
  if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return false;
  DirectTarget tg;
  if (!DirectOk(dst, tg, R2_COPYPEN)) return false;
  cairo_surface_flush(s);
  cairo_surface_flush(mask->surface);
  const uint8_t* sdata = cairo_image_surface_get_data(s);
  if (!sdata) return false;
  int sstride = cairo_image_surface_get_stride(s), sW = cairo_image_surface_get_width(s),
      sH = cairo_image_surface_get_height(s);
  // Destination pixels whose source and mask pixels both exist.
  int ox = src.ox + m.sx - m.dx, oy = src.oy + m.sy - m.dy;  // source pixel of device pixel (0, 0)
  int mox = mx - m.dx, moy = my - m.dy;                      // mask pixel of device pixel (0, 0)
  IRect valid{-ox, -oy, sW - ox, sH - oy};
  IRect area = bounds.Intersect(valid);
  const uint8_t* mdata = cairo_image_surface_get_data(mask->surface);
  int mstride = cairo_image_surface_get_stride(mask->surface);
  if (!mdata) return false;
  uint32_t flip = copyWhereSet ? 0u : ~0u;  // picked: a set mask pixel, or a clear one
  IRect dirty{};
  if (!area.Empty())
    ForClippedPieces(tg, area, dirty, [&](int x0, int y0, int x1, int y1) {
      int n = x1 - x0, dx0 = x0 - tg.origin.x, dy0 = y0 - tg.origin.y;
      uint32_t* row = reinterpret_cast<uint32_t*>(tg.data + (size_t)y0 * tg.stride) + x0;
      const uint32_t* srow = reinterpret_cast<const uint32_t*>(sdata + (size_t)(dy0 + oy) * sstride) + dx0 + ox;
      const uint32_t* mrow = reinterpret_cast<const uint32_t*>(mdata + (size_t)(dy0 + moy) * mstride) + dx0 + mox;
      size_t step = (size_t)tg.stride / 4, sstep = (size_t)sstride / 4, mstep = (size_t)mstride / 4;
#if defined(__SSE2__)
      const __m128i low = _mm_set1_epi32(0xFFFFFF), alpha = _mm_set1_epi32((int)0xFF000000u),
                    notFlip = _mm_set1_epi32((int)~flip), zero = _mm_setzero_si128();
#endif
      for (int y = y0; y < y1; ++y, row += step, srow += sstep, mrow += mstep) {
        // each pixel chosen without a branch (the runs of a symbol's mask are
        // too short and too varied for branches to be foreseen), four at a
        // time where the processor has the instructions
        int k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= n; k += 4) {
          __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow + k));
          __m128i pick = _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(m, low), zero), notFlip);
          __m128i src = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + k)), alpha);
          __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k),
                           _mm_or_si128(_mm_and_si128(pick, src), _mm_andnot_si128(pick, dst)));
        }
#endif
        for (; k < n; ++k) {
          uint32_t pick = ((mrow[k] & 0xFFFFFFu) ? ~0u : 0u) ^ flip;
          row[k] = (pick & (0xFF000000u | srow[k])) | (~pick & row[k]);
        }
      }
    });
  MarkDirty(dst, dirty);
  return true;
}

void Blit(DeviceContext* dst, const Mapping& m, const Source* src, DWORD rop, const Image* mask, int mx, int my,
          DWORD backRop) {
  cairo_t* cr = dst->Target();
  if (!cr) return;
  IRect dr{std::min(m.dx, m.dx + m.dw), std::min(m.dy, m.dy + m.dh), std::max(m.dx, m.dx + m.dw),
           std::max(m.dy, m.dy + m.dh)};
  const Rgn& clip = dst->EffectiveClip();
  IRect bounds = dr.Intersect(clip.Box());
  if (bounds.Empty()) return;
  bool needS = UsesS(rop) || (mask && UsesS(backRop));
  bool needP = UsesP(rop) || (mask && UsesP(backRop));
  if (needS && !src) return;
  dst->BeginDraw(&bounds);

  // Fast path: plain copy between images of the same kind.
  if (!mask && rop == SRCCOPY && src && src->mono == dst->mono() && m.dw > 0 && m.dh > 0 && m.sw > 0 && m.sh > 0) {
    cairo_surface_t* s = src->surface;
    int ox = m.sx + src->ox, oy = m.sy + src->oy;  // source rectangle on its surface
    bool same = s == dst->surface;
    if (!same && m.dw == m.sw && m.dh == m.sh && DirectCopy(dst, s, ox, oy, m, bounds)) {
      dst->EndDraw();
      return;
    }
    // the source's pixels are drawn at the destination's density once, with
    // a smoothing filter where the destination holds more of them
    const int ks = PixelScaleOf(s);
    const bool denser = dst->pixelScale > ks && m.dw == m.sw && m.dh == m.sh;
    // only where the source has pixels: outside it the destination stays
    int vx0 = std::max(0, -ox), vy0 = std::max(0, -oy);
    int vx1 = std::min(m.sw, UnitWidth(s) - ox), vy1 = std::min(m.sh, UnitHeight(s) - oy);
    if (same) vx0 = vy0 = 0, vx1 = m.sw, vy1 = m.sh;  // the copy's
    if (same || denser) {  // overlapping copy inside one surface: take the source rectangle first
      // (also the rectangle alone that a smoothing filter may read to its edges)
      cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m.sw * ks, m.sh * ks);
      cairo_surface_set_device_scale(copy, ks, ks);
      cairo_t* c = cairo_create(copy);
      cairo_set_source_surface(c, s, -ox, -oy);
      cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
      cairo_paint(c);
      cairo_destroy(c);
      s = copy;
      ox = oy = 0;
    }
    const bool owned = same || denser;
    cairo_save(cr);
    cairo_rectangle(cr, bounds.x0, bounds.y0, bounds.W(), bounds.H());
    cairo_clip(cr);
    cairo_translate(cr, m.dx, m.dy);
    cairo_scale(cr, (double)m.dw / m.sw, (double)m.dh / m.sh);
    cairo_set_source_surface(cr, s, -ox, -oy);
    bool shrink = m.dw < m.sw || m.dh < m.sh;
    cairo_pattern_set_filter(cairo_get_source(cr), (dst->st.stretchMode == HALFTONE && shrink) || denser
                                                       ? CAIRO_FILTER_GOOD
                                                       : CAIRO_FILTER_NEAREST);
    if (denser) cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    if (vx1 > vx0 && vy1 > vy0) cairo_rectangle(cr, vx0, vy0, vx1 - vx0, vy1 - vy0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    cairo_restore(cr);
    if (owned) cairo_surface_destroy(s);
    dst->EndDraw();
    return;
  }

  // Fast path: a sprite copied through its mask.
  if (mask && src) {
    uint32_t fore = (rop >> 16) & 0xFF, back = (backRop >> 16) & 0xFF;
    if (((fore == 0xCC && back == 0xAA) || (fore == 0xAA && back == 0xCC)) &&
        DirectMaskedCopy(dst, m, *src, mask, mx, my, fore == 0xCC, bounds)) {
      dst->EndDraw();
      return;
    }
  }

  // Pattern pixels for the whole rectangle.
  cairo_surface_t* pat = nullptr;
  if (needP) {
    pat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.W(), bounds.H());
    cairo_t* t = cairo_create(pat);
    cairo_translate(t, -bounds.x0, -bounds.y0);
    Brush* b = dst->st.brush;
    if (b && b->style == BS_HATCHED) {  // hatch backgrounds are always filled in blits
      int mode = dst->st.bkMode;
      dst->st.bkMode = OPAQUE;
      SetBrushSource(dst, t, b);
      dst->st.bkMode = mode;
    } else if (!SetBrushSource(dst, t, b)) {
      cairo_set_source_rgb(t, 0, 0, 0);
    }
    cairo_paint(t);
    cairo_destroy(t);
    cairo_surface_flush(pat);
  }

  // A dense image (a window's on a dense screen) is read and written pixel by
  // pixel: `k` pixels of the destination per device unit, `ks` of the source.
  const int k = dst->raster ? dst->pixelScale : 1;
  const uint8_t* sdata = nullptr;
  int sstride = 0, sW = 0, sH = 0, ks = 1;
  if (src) {
    cairo_surface_flush(src->surface);
    sdata = cairo_image_surface_get_data(src->surface);
    sstride = cairo_image_surface_get_stride(src->surface);
    ks = PixelScaleOf(src->surface);
    sW = UnitWidth(src->surface);
    sH = UnitHeight(src->surface);
  }
  uint32_t srcBk = ToPixel(PlainColor(src ? src->bk : 0));
  uint32_t dstText = ToPixel(PlainColor(dst->st.text)), dstBk = ToPixel(PlainColor(dst->st.bk));
  bool dstMono = dst->mono();

  // (subX, subY: the destination pixel within its device unit, which picks
  // the same pixel within the source's unit when both are as dense)
  auto sourcePixel = [&](int x, int y, int subX, int subY, bool& ok) -> uint32_t {
    // dst device pixel -> src device pixel (centre sampling)
    int adw = std::abs(m.dw), adh = std::abs(m.dh);
    double fx = (x - std::min(m.dx, m.dx + m.dw) + 0.5) / adw, fy = (y - std::min(m.dy, m.dy + m.dh) + 0.5) / adh;
    if ((m.dw < 0) != (m.sw < 0)) fx = 1 - fx;
    if ((m.dh < 0) != (m.sh < 0)) fy = 1 - fy;
    int sx = std::min(m.sx, m.sx + m.sw) + (int)std::floor(fx * std::abs(m.sw));
    int sy = std::min(m.sy, m.sy + m.sh) + (int)std::floor(fy * std::abs(m.sh));
    sx += src->ox, sy += src->oy;
    if (sx < 0 || sy < 0 || sx >= sW || sy >= sH) {
      ok = false;
      return 0;
    }
    if (ks > 1) {
      sx = sx * ks + (ks == k ? subX : 0);
      sy = sy * ks + (ks == k ? subY : 0);
    }
    uint32_t s = reinterpret_cast<const uint32_t*>(sdata + (size_t)sy * sstride)[sx] & 0xFFFFFF;
    if (src->mono && !dstMono) return s ? dstBk : dstText;
    if (!src->mono && dstMono) return s == srcBk ? 0xFFFFFF : 0;
    return s;
  };

  auto compute = [&](int x, int y, int subX, int subY, uint32_t d, bool& ok) -> uint32_t {
    uint32_t s = needS ? sourcePixel(x, y, subX, subY, ok) : 0;
    if (!ok) return d;
    uint32_t p = 0;
    if (pat) {
      p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pat) +
                                            (size_t)(y - bounds.y0) *
                                                cairo_image_surface_get_stride(pat))[x - bounds.x0] &
          0xFFFFFF;
      if (dstMono) p = ToPixel(MonoColor(FromPixel(p)));
    }
    DWORD r = rop;
    if (mask) {
      int mxp = mx + (x - std::min(m.dx, m.dx + m.dw)), myp = my + (y - std::min(m.dy, m.dy + m.dh));
      bool bit = false;
      if (mxp >= 0 && myp >= 0 && mxp < mask->width && myp < mask->height) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(mask->surface) + (size_t)myp * cairo_image_surface_get_stride(mask->surface));
        bit = (row[mxp] & 0xFFFFFF) != 0;
      }
      if (!bit) r = backRop;
    }
    return Rop3(r, p, s, d);
  };

  if (mask) cairo_surface_flush(mask->surface);
  if (dst->raster) {
    cairo_surface_t* ds = dst->surface;
    cairo_surface_flush(ds);
    uint8_t* ddata = cairo_image_surface_get_data(ds);
    int dstride = cairo_image_surface_get_stride(ds);
    Rgn area = clip;
    area.IntersectRect(bounds);
    area.Translate(dst->origin.x, dst->origin.y);
    area.IntersectRect({0, 0, UnitWidth(ds), UnitHeight(ds)});
    // when source and destination share a surface, read the source first
    std::vector<uint32_t> snapshot;
    if (src && src->surface == ds) {
      snapshot.assign(reinterpret_cast<const uint32_t*>(ddata),
                      reinterpret_cast<const uint32_t*>(ddata + (size_t)dstride * cairo_image_surface_get_height(ds)));
      sdata = reinterpret_cast<const uint8_t*>(snapshot.data());
    }
    for (const IRect& r : area.Rects()) {
      for (int y = r.y0 * k; y < r.y1 * k; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(ddata + (size_t)y * dstride);
        for (int x = r.x0 * k; x < r.x1 * k; ++x) {
          bool ok = true;
          uint32_t v = compute(x / k - dst->origin.x, y / k - dst->origin.y, x % k, y % k, row[x] & 0xFFFFFF, ok);
          if (ok) row[x] = 0xFF000000u | v;
        }
      }
    }
    cairo_surface_mark_dirty(ds);
  } else {
    // Pages cannot be read back: the destination is taken as white.
    bool readsD = UsesD(rop) || (mask && UsesD(backRop));
    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.W(), bounds.H());
    cairo_surface_flush(tmp);
    for (int y = bounds.y0; y < bounds.y1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tmp) +
                                                  (size_t)(y - bounds.y0) * cairo_image_surface_get_stride(tmp));
      for (int x = bounds.x0; x < bounds.x1; ++x) {
        bool ok = true;
        uint32_t v = compute(x, y, 0, 0, 0xFFFFFF, ok);
        // where the result depends on the page and equals white, the page is left alone
        if (readsD && v == 0xFFFFFF) ok = false;
        row[x - bounds.x0] = ok ? (0xFF000000u | v) : 0;
      }
    }
    cairo_surface_mark_dirty(tmp);
    cairo_save(cr);
    cairo_set_source_surface(cr, tmp, bounds.x0, bounds.y0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, bounds.x0, bounds.y0, bounds.W(), bounds.H());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(tmp);
  }
  if (pat) cairo_surface_destroy(pat);
  dst->EndDraw();
}

bool MakeSource(DeviceContext* src, Source& out) {
  if (!src || !src->raster || !src->surface) return false;
  src->BeginDraw();
  out.surface = src->surface;
  out.ox = src->origin.x;
  out.oy = src->origin.y;
  out.w = src->width;
  out.h = src->height;
  out.mono = src->mono();
  out.bk = src->st.bk;
  return true;
}

Mapping Map(DeviceContext* dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy, int sw, int sh) {
  Mapping m;
  m.dx = dst->IDevX(x), m.dy = dst->IDevY(y);
  m.dw = dst->IDevX(x + w) - m.dx, m.dh = dst->IDevY(y + h) - m.dy;
  if (src) {
    m.sx = src->IDevX(sx), m.sy = src->IDevY(sy);
    m.sw = src->IDevX(sx + sw) - m.sx, m.sh = src->IDevY(sy + sh) - m.sy;
  } else {
    m.sx = m.sy = 0, m.sw = m.dw, m.sh = m.dh;
  }
  return m;
}

BOOL DibOut(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, std::shared_ptr<Image> img,
            bool bottomUp, DWORD rop) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !img) return FALSE;
  Source s;
  s.surface = img->surface;
  s.w = img->width, s.h = img->height;
  // bottom-up DIBs count source rows from the bottom
  if (bottomUp) sy = img->height - sy - sh;
  Mapping m;
  m.dx = dc->IDevX(x), m.dy = dc->IDevY(y);
  m.dw = dc->IDevX(x + w) - m.dx, m.dh = dc->IDevY(y + h) - m.dy;
  m.sx = sx, m.sy = sy, m.sw = sw, m.sh = sh;
  if (!m.dw || !m.dh || !m.sw || !m.sh) return FALSE;
  Blit(dc, m, &s, rop, nullptr, 0, 0, 0);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, DWORD rop) {
  DeviceContext* dst = DC(hdst);
  if (!dst) return FALSE;
  DeviceContext* src = hsrc ? DC(hsrc) : nullptr;
  if (UsesS(rop) && !src) return FALSE;
  Source s;
  if (src && !MakeSource(src, s)) return UsesS(rop) ? FALSE : TRUE;
  // BitBlt copies device pixel for device pixel: the source extent follows the
  // destination's device extent, mirrored as the source maps it.
  Mapping m = Map(dst, x, y, w, h, nullptr, 0, 0, 0, 0);
  if (src) {
    m.sx = src->IDevX(sx), m.sy = src->IDevY(sy);
    m.sw = std::abs(m.dw) * (src->ScaleX() < 0 ? -1 : 1);
    m.sh = std::abs(m.dh) * (src->ScaleY() < 0 ? -1 : 1);
    if (m.dw < 0) m.dx += m.dw, m.dw = -m.dw;
    if (m.dh < 0) m.dy += m.dh, m.dh = -m.dh;
    if (m.sw < 0) m.sx += m.sw, m.sw = -m.sw;
    if (m.sh < 0) m.sy += m.sh, m.sh = -m.sh;
  }
  if (!m.dw || !m.dh) return TRUE;
  Blit(dst, m, src ? &s : nullptr, rop, nullptr, 0, 0, 0);
  return TRUE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
  DeviceContext* dst = DC(hdst);
  if (!dst) return FALSE;
  DeviceContext* src = hsrc ? DC(hsrc) : nullptr;
  if (UsesS(rop) && !src) return FALSE;
  Source s;
  if (src && !MakeSource(src, s)) return UsesS(rop) ? FALSE : TRUE;
  Mapping m = Map(dst, x, y, w, h, src, sx, sy, sw, sh);
  if (!m.dw || !m.dh || (src && (!m.sw || !m.sh))) return TRUE;
  if (m.dw < 0 && m.sw < 0) m.dx += m.dw, m.dw = -m.dw, m.sx += m.sw, m.sw = -m.sw;
  if (m.dh < 0 && m.sh < 0) m.dy += m.dh, m.dh = -m.dh, m.sy += m.sh, m.sh = -m.sh;
  Blit(dst, m, src ? &s : nullptr, rop, nullptr, 0, 0, 0);
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  DeviceContext* dc = DC(hdc);
  if (!dc || UsesS(rop)) return FALSE;
  Mapping m = Map(dc, x, y, w, h, nullptr, 0, 0, 0, 0);
  if (m.dw < 0) m.dx += m.dw, m.dw = -m.dw;
  if (m.dh < 0) m.dy += m.dh, m.dh = -m.dh;
  if (!m.dw || !m.dh) return TRUE;
  Blit(dc, m, nullptr, rop, nullptr, 0, 0, 0);
  return TRUE;
}

BOOL MaskBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, HBITMAP hmask, int mx, int my, DWORD rop) {
  DWORD fore = rop & 0x00FFFFFFu, back = ((rop >> 24) & 0xFF) << 16;
  if (!hmask) return BitBlt(hdst, x, y, w, h, hsrc, sx, sy, fore);
  DeviceContext* dst = DC(hdst);
  Bitmap* mask = As<Bitmap>(hmask, OBJ_BITMAP);
  if (!dst || !mask || !mask->mono()) return FALSE;
  DeviceContext* src = hsrc ? DC(hsrc) : nullptr;
  if ((UsesS(fore) || UsesS(back)) && !src) return FALSE;
  Source s;
  if (src && !MakeSource(src, s)) return FALSE;
  Mapping m = Map(dst, x, y, w, h, nullptr, 0, 0, 0, 0);
  if (src) m.sx = src->IDevX(sx), m.sy = src->IDevY(sy), m.sw = m.dw, m.sh = m.dh;
  if (m.dw <= 0 || m.dh <= 0) return TRUE;
  if (mask->dib) mask->DibToImage();
  Blit(dst, m, src ? &s : nullptr, fore, mask->img.get(), mx, my, back);
  return TRUE;
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bi, UINT usage, DWORD rop) {
  if (!bits || !bi) return 0;
  auto img = ImageFromDib(bits, bi, usage);
  if (!img) return 0;
  if (!DibOut(hdc, x, y, w, h, sx, sy, sw, sh, img, bi->bmiHeader.biHeight > 0, rop)) return 0;
  return img->height;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines, const void* bits,
                      const BITMAPINFO* bi, UINT usage) {
  if (!bits || !bi || bi->bmiHeader.biWidth <= 0 || bi->bmiHeader.biHeight == 0 || bi->bmiHeader.biHeight == INT32_MIN)
    return 0;
  auto img = std::make_shared<Image>(bi->bmiHeader.biWidth, std::abs(bi->bmiHeader.biHeight));
  int n = DecodeDib(img.get(), (int)start, (int)lines, bits, bi, usage);
  if (!n) return 0;
  if (!DibOut(hdc, x, y, (int)w, (int)h, sx, sy, (int)w, (int)h, img, bi->bmiHeader.biHeight > 0, SRCCOPY)) return 0;
  return n;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  Region* upd = update ? As<Region>(update, OBJ_REGION) : nullptr;
  if (update && !upd) return FALSE;
  IRect all = dc->Bounds();
  IRect s = scroll ? dc->DevRect(scroll->left, scroll->top, scroll->right, scroll->bottom) : all;
  IRect c = clip ? dc->DevRect(clip->left, clip->top, clip->right, clip->bottom) : s;
  int ddx = (int)std::lround(dx * dc->ScaleX()), ddy = (int)std::lround(dy * dc->ScaleY());
  IRect area = s.Intersect(c);                                                          // what may change
  IRect moved = IRect{s.x0 + ddx, s.y0 + ddy, s.x1 + ddx, s.y1 + ddy}.Intersect(area);  // what gets new bits
  if (!moved.Empty() && dc->raster && dc->surface) {
    Source src;
    src.surface = dc->surface;
    src.ox = dc->origin.x, src.oy = dc->origin.y;
    src.w = dc->width, src.h = dc->height;
    src.mono = dc->mono();
    Mapping m{moved.x0, moved.y0, moved.W(), moved.H(), moved.x0 - ddx, moved.y0 - ddy, moved.W(), moved.H()};
    Blit(dc, m, &src, SRCCOPY, nullptr, 0, 0, 0);
  }
  Rgn uncovered(area);
  uncovered.Subtract(Rgn(moved));
  if (upd) upd->rgn = uncovered;
  if (updateRect) {
    IRect b = uncovered.Box();
    RECT r{b.x0, b.y0, b.x1, b.y1};
    DPtoLP(hdc, reinterpret_cast<LPPOINT>(&r), 2);
    *updateRect = r;
  }
  return TRUE;
}
