// Painting: how whatever a DC draws reaches its target: the brush as Cairo's
// source (solid, hatched or a pattern, anchored at the brush origin), the
// binary raster operations (PaintOp), the bits of the ternary ones (Rop3),
// and the classic system colours the drawing helpers use.
//
// For every caller: a drawing is made inside the DC's clip, between the DC's
// BeginDraw and EndDraw; with R2_COPYPEN it is drawn as it is, with any other
// mix its opaque pixels are mixed with the target's (a vector page, which
// cannot be read back, is taken as white).  Relies on no other room of the
// drawing of lines and shapes.
#include <cstdint>
#include <functional>

#include "direct_pixels.h"
#include "draw_internal.h"

namespace quilex::gdi {

namespace {
// While this is null, SysColor answers from its built-in table; once SetSysColorSource has put a
// function here, that function answers for every index, including those outside 0..30.
COLORREF (*gSysColorSource)(int) = nullptr;
}

COLORREF SysColor(int index) {
  if (gSysColorSource) return gSysColorSource(index);
  // the classic profile
  static const COLORREF kClassic[31] = {RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
                                        RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                        RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
                                        RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
                                        RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
                                        RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
                                        RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
                                        RGB(192, 192, 192), RGB(49, 106, 197),  RGB(236, 233, 216)};
  // An index outside 0..30 gives 0, which is black, instead of reading past the table.
  return (index >= 0 && index < 31) ? kClassic[index] : 0;
}

// Mixes the 24 colour bits of the pen or brush pixel `p` with the target pixel `d`. The
// complements also set the top byte, so the mask at the end clears it and callers must add the
// alpha themselves: R2_NOTCOPYPEN of 0x0000FF is 0xFFFFFF00 before the mask and 0xFFFF00 after it.
uint32_t Rop2(int rop, uint32_t p, uint32_t d) {
  uint32_t r;
  switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(d | p); break;
    case R2_MASKNOTPEN: r = d & ~p; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = d ^ p; break;
    case R2_NOTMASKPEN: r = ~(d & p); break;
    case R2_MASKPEN: r = d & p; break;
    case R2_NOTXORPEN: r = ~(d ^ p); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = d | ~p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = d | p; break;
    case R2_WHITE: r = 0xFFFFFFFF; break;
    // R2_COPYPEN and unknown codes both end here and simply replace the target.
    default: r = p; break;
  }
  return r & 0xFFFFFF;
}

// Bits 16 to 23 of the code are a truth table indexed by 4 * p + 2 * s + d. SRCCOPY (0x00CC0020)
// has the byte 0xCC, bits 2, 3, 6 and 7, which are exactly the rows where s is 1, so the result is
// `s`.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t code = (rop >> 16) & 0xFF, r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    // Adds the colour bits whose p, s and d match row `i`; all 24 bits are worked out at once.
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

// The result is a fresh copy which the caller owns; SetBrushSource hands it straight to
// UsePattern, which releases it.
cairo_surface_t* PatternSurface(DeviceContext* dc, const Image& img, bool mono) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height);
  cairo_surface_flush(img.surface);
  uint32_t fg = Opaque(dc->st.text), bg = Opaque(dc->st.bk);
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(img.surface) +
                                                            (size_t)y * cairo_image_surface_get_stride(img.surface));
    uint32_t* dst =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = src[x] & 0xFFFFFF;
      // In a monochrome pattern zero pixels take the text colour and all others the background
      // colour, as the DC has them at this moment.
      dst[x] = mono ? (p ? bg : fg) : (0xFF000000u | p);
    }
  }
  // Cairo must be told that the pixels were written behind its back.
  cairo_surface_mark_dirty(s);
  return s;
}

void UsePattern(DeviceContext* dc, cairo_t* cr, cairo_surface_t* s) {
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // A pattern matrix leads from the drawing to the pattern, hence the minus: with a brush origin
  // of (3, 0), x = 3 reads column 0 of the pattern.
  cairo_matrix_init_translate(&m, -dc->st.brushOrg.x, -dc->st.brushOrg.y);
  cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(cr, pat);
  // `cr` holds its own reference to the pattern, and the pattern one to the surface, so dropping
  // both here leaves the source usable.
  cairo_pattern_destroy(pat);
  cairo_surface_destroy(s);
}

// Returns false, with the source of `cr` left as it was, when there is nothing to paint with.
bool SetBrushSource(DeviceContext* dc, cairo_t* cr, Brush* b) {
  if (!b || b->style == BS_NULL) return false;
  if (b->style == BS_HATCHED) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(s);
    // A background of 0 is fully transparent, so in transparent mode the gaps between the hatch
    // lines leave the target alone; PaintOp skips them by their alpha too.
    uint32_t fg = Opaque(b->color), bg = dc->st.bkMode == OPAQUE ? Opaque(dc->st.bk) : 0;
    for (int y = 0; y < 8; ++y) {
      uint32_t* row =
          reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s));
      // The highest bit of a hatch row is its leftmost pixel.
      for (int x = 0; x < 8; ++x) row[x] = (kHatch[b->hatch][y] >> (7 - x)) & 1 ? fg : bg;
    }
    cairo_surface_mark_dirty(s);
    UsePattern(dc, cr, s);
    return true;
  }
  if (b->style == BS_PATTERN && b->pattern) {
    UsePattern(dc, cr, PatternSurface(dc, *b->pattern, b->patternMono));
    return true;
  }
  SetSourceColor(cr, b->dcBrush ? dc->st.dcBrush : b->color);
  return true;
}

// `draw` gets either the target's context or that of a temporary image, so it must use device
// coordinates and set its own source. It isn't called at all when the bounds miss the clip or the
// mix is R2_NOP.
void PaintOp(DeviceContext* dc, IRect bounds, const std::function<void(cairo_t*)>& draw, int rop2) {
  cairo_t* cr = dc->Target();
  if (!cr) return;
  const Rgn& clip = dc->EffectiveClip();
  bounds = bounds.Intersect(clip.Box());
  if (bounds.Empty()) return;
  // From here on each way out must pass EndDraw.
  dc->BeginDraw(&bounds);
  if (rop2 == R2_COPYPEN) {
    cairo_save(cr);
    draw(cr);
    cairo_restore(cr);
    dc->EndDraw();
    return;
  }
  if (rop2 == R2_NOP) {
    dc->EndDraw();
    return;
  }
  // on a dense image the primitive is drawn as dense, and mixed pixel by pixel
  const int k = dc->raster ? dc->pixelScale : 1;
  // The image starts transparent, so its alpha later tells which pixels the drawing touched.
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.W() * k, bounds.H() * k);
  cairo_surface_set_device_scale(tmp, k, k);
  cairo_t* t = cairo_create(tmp);
  // Puts the bounds' corner at the image's corner: with bounds {10, 20, 14, 22} and k = 2 the
  // image is 8 by 4 pixels and the point (10, 20) lands on its pixel (0, 0).
  cairo_translate(t, -bounds.x0, -bounds.y0);
  cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
  draw(t);
  cairo_destroy(t);
  cairo_surface_flush(tmp);
  uint8_t* tdata = cairo_image_surface_get_data(tmp);
  int tstride = cairo_image_surface_get_stride(tmp);
  bool mono = dc->mono();
  if (dc->raster) {
    cairo_surface_t* s = dc->surface;
    cairo_surface_flush(s);
    uint8_t* sdata = cairo_image_surface_get_data(s);
    int sstride = cairo_image_surface_get_stride(s);
    int sw = UnitWidth(s), sh = UnitHeight(s);
    // The pixels are written without Cairo here, so the clip must be applied by hand; the last
    // cut, to the surface's size, keeps the loops inside its memory.
    Rgn area = clip;
    area.IntersectRect(bounds);
    area.Translate(dc->origin.x, dc->origin.y);
    area.IntersectRect({0, 0, sw, sh});
    // With origin 5, bounds.x0 10 and k = 2, `tx` is 30, so surface column 33 reads column 3 of
    // the temporary image.
    const int tx = (dc->origin.x + bounds.x0) * k, ty = (dc->origin.y + bounds.y0) * k;  // tmp's corner
    for (const IRect& r : area.Rects()) {
      for (int y = r.y0 * k; y < r.y1 * k; ++y) {
        uint32_t* drow = reinterpret_cast<uint32_t*>(sdata + (size_t)y * sstride);
        const uint32_t* trow = reinterpret_cast<const uint32_t*>(tdata + (size_t)(y - ty) * tstride);
        for (int x = r.x0 * k; x < r.x1 * k; ++x) {
          uint32_t tp = trow[x - tx];
          if ((tp >> 24) < 128) continue;
          uint32_t p = tp & 0xFFFFFF;
          // On a monochrome target the colour is reduced before the mix, so that only the target's
          // two colours are combined.
          if (mono) p = ToPixel(MonoColor(FromPixel(p)));
          drow[x] = 0xFF000000u | Rop2(rop2, p, drow[x] & 0xFFFFFF);
        }
      }
    }
    cairo_surface_mark_dirty(s);
  } else {
    // Vector pages cannot be read back: the page is taken as white.
    for (int y = 0; y < bounds.H(); ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(tdata + (size_t)y * tstride);
      for (int x = 0; x < bounds.W(); ++x) {
        if ((row[x] >> 24) < 128) {
          row[x] = 0;
          continue;
        }
        // `k` is 1 on this branch, so image pixels and device units are the same.
        uint32_t v = Rop2(rop2, row[x] & 0xFFFFFF, 0xFFFFFF);
        bool readsD = rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOTCOPYPEN;
        // White from a mix that depends on the target means "page unchanged" and is left
        // transparent, so that it doesn't cover what is already there: XOR with black gives white
        // and is dropped, XOR with white gives black and is drawn. The three mixes that ignore the
        // target do paint their white.
        row[x] = readsD && v == 0xFFFFFF ? 0 : (0xFF000000u | v);
      }
    }
    cairo_surface_mark_dirty(tmp);
    cairo_save(cr);
    cairo_set_source_surface(cr, tmp, bounds.x0, bounds.y0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(tmp);
  dc->EndDraw();
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

// Passing null brings the built-in table back.
void quilex::SetSysColorSource(COLORREF (*source)(int)) { quilex::gdi::gSysColorSource = source; }
COLORREF quilex::SysColorForDrawing(int index) { return quilex::gdi::SysColor(index); }
