// Runs of symbols copied through a mask, each after a one-pixel line to it
// (the points of a scatter plot): the DC's state, clip, pen and surface are
// looked at once for the whole run, the mask's painted pixels are gathered
// once into rows of runs, and each place writes only those pixels.
#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "direct_pixels.h"
#include "gdi_internal.h"

using namespace quilex::gdi;

namespace {

// The calls the run stands for, one place after another.
void PlaceByPlace(HDC hdc, const POINT* at, const POINT* from, int count, const RECT& box, HDC src, int sx, int sy,
                  HBITMAP mask) {
  for (int i = 0; i < count; ++i) {
    if (from) {
      ::MoveToEx(hdc, from[i].x, from[i].y, nullptr);
      ::LineTo(hdc, at[i].x, at[i].y);
    }
    ::MaskBlt(hdc, at[i].x + box.left, at[i].y + box.top, box.right - box.left, box.bottom - box.top, src, sx, sy, mask,
              0, 0, MAKEROP4(SRCCOPY, 0x00AA0029u));
  }
}

// A stretch of pixels the mask picks on one row of the stamp, with the
// source's pixels for it (opaque, as the copy writes them).
struct Span {
  int y, x0, x1;
  size_t first;  // in Stamp::pixels
};

// A span at its offset from the stamp's corner on the target.
struct Placed {
  size_t offset;
  const uint32_t* pixels;
  int count;
};

// Writes n pixels, four at a time where the processor has the instructions
// (a symbol's spans are too short for a library copy to pay).
inline void CopySpan(uint32_t* to, const uint32_t* from, int n) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= n; k += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
#endif
  for (; k < n; ++k) to[k] = from[k];
}

struct Stamp {
  std::vector<Span> spans;
  std::vector<uint32_t> pixels;
};

// The stamp's spans from the mask image and the source surface; false when a
// pixel of either lies outside its image.
bool GatherStamp(cairo_surface_t* s, int sx, int sy, const Image& mask, int w, int h, Stamp& out) {
  if (w > mask.width || h > mask.height || sx < 0 || sy < 0 || sx + w > cairo_image_surface_get_width(s) ||
      sy + h > cairo_image_surface_get_height(s))
    return false;
  cairo_surface_flush(s);
  cairo_surface_flush(mask.surface);
  const uint8_t* sdata = cairo_image_surface_get_data(s);
  const uint8_t* mdata = cairo_image_surface_get_data(mask.surface);
  if (!sdata || !mdata) return false;
  int sstride = cairo_image_surface_get_stride(s), mstride = cairo_image_surface_get_stride(mask.surface);
  for (int y = 0; y < h; ++y) {
    const uint32_t* mrow = reinterpret_cast<const uint32_t*>(mdata + (size_t)y * mstride);
    const uint32_t* srow = reinterpret_cast<const uint32_t*>(sdata + (size_t)(sy + y) * sstride) + sx;
    for (int x = 0; x < w;) {
      if (!(mrow[x] & 0xFFFFFFu)) {
        ++x;
        continue;
      }
      Span sp{y, x, x, out.pixels.size()};
      while (x < w && (mrow[x] & 0xFFFFFFu)) out.pixels.push_back(0xFF000000u | srow[x++]);
      sp.x1 = x;
      out.spans.push_back(sp);
    }
  }
  return true;
}

}  // namespace

BOOL MaskedStampRun(HDC hdc, const POINT* at, const POINT* from, int count, const RECT* box, HDC hsrc, int sx, int sy,
                    HBITMAP hmask) {
  DeviceContext* dc = DC(hdc);
  DeviceContext* src = hsrc ? DC(hsrc) : nullptr;
  Bitmap* mask = hmask ? As<Bitmap>(hmask, OBJ_BITMAP) : nullptr;
  if (!dc || !src || !mask || !mask->mono() || !box || !at || count < 0) return FALSE;
  if (count == 0) return TRUE;
  const RECT b = *box;
  const int w = b.right - b.left, h = b.bottom - b.top;
  auto general = [&](int first) {
    PlaceByPlace(hdc, at + first, from ? from + first : nullptr, count - first, b, hsrc, sx, sy, hmask);
    return TRUE;
  };
  // What the stepping in place needs: an unscaled image target clipped to
  // one rectangle, a solid one-pixel pen in the copy mix, and an unscaled
  // source other than the target.
  if (w <= 0 || h <= 0 || dc->inPath || dc->ScaleX() != 1 || dc->ScaleY() != 1 || src->ScaleX() != 1 ||
      src->ScaleY() != 1 || !src->raster || !src->surface || src->pixelScale != 1 || src->mono() ||
      src->surface == dc->surface || cairo_surface_get_type(src->surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return general(0);
  cairo_format_t sf = cairo_image_surface_get_format(src->surface);
  if (sf != CAIRO_FORMAT_RGB24 && sf != CAIRO_FORMAT_ARGB32) return general(0);
  const Pen* pen = dc->st.pen;
  bool lines = from && pen && pen->style != PS_NULL;
  if (lines && (pen->ext || pen->style != PS_SOLID || pen->width > 1 || dc->st.rop2 != R2_COPYPEN)) return general(0);
  DirectTarget tg;
  if (!DirectOk(dc, tg, R2_COPYPEN) || tg.clip->size() != 1) return general(0);

  src->BeginDraw();
  if (mask->dib) mask->DibToImage();
  Stamp stamp;
  if (!mask->img || !mask->img->surface || mask->img->scale != 1 ||
      !GatherStamp(src->surface, src->IDevX(sx) + src->origin.x, src->IDevY(sy) + src->origin.y, *mask->img, w, h,
                   stamp))
    return general(0);

  const int64_t ox = (int64_t)dc->st.vpOrg.x - dc->st.winOrg.x, oy = (int64_t)dc->st.vpOrg.y - dc->st.winOrg.y;
  static constexpr int64_t kFar = 4000000;
  auto dev = [](int64_t v) { return (int)std::clamp<int64_t>(v, -kFar, kFar); };
  // What the run may change, in device coordinates.
  IRect drawn{};
  auto widen = [&](int x0, int y0, int x1, int y1) { drawn = drawn.Bound(IRect{x0, y0, x1, y1}); };
  for (int i = 0; i < count; ++i) {
    int x = dev(at[i].x + ox), y = dev(at[i].y + oy);
    widen(x + b.left, y + b.top, x + b.right, y + b.bottom);
    if (from) {
      int fx = dev(from[i].x + ox), fy = dev(from[i].y + oy);
      widen(std::min(x, fx), std::min(y, fy), std::max(x, fx) + 1, std::max(y, fy) + 1);
    }
  }
  dc->BeginDraw(&drawn);
  uint32_t color = lines ? Opaque(pen->dcPen ? dc->st.dcPen : pen->color) : 0;
  DirectRuns runs(tg, color);
  // The clip rectangle cut to the image, in surface pixels.
  const IRect c = (*tg.clip)[0];
  const IRect clip{std::max(c.x0 + (int)tg.origin.x, 0), std::max(c.y0 + (int)tg.origin.y, 0),
                   std::min(c.x1 + (int)tg.origin.x, tg.w), std::min(c.y1 + (int)tg.origin.y, tg.h)};
  IRect dirty{};
  const size_t step = (size_t)tg.stride / 4;
  std::vector<Placed> placed;
  placed.reserve(stamp.spans.size());
  for (const Span& sp : stamp.spans)
    placed.push_back(Placed{(size_t)sp.y * step + (size_t)sp.x0, stamp.pixels.data() + sp.first, sp.x1 - sp.x0});
  uint32_t* const pixels = reinterpret_cast<uint32_t*>(tg.data);
  for (int i = 0; i < count; ++i) {
    const int x = dev(at[i].x + ox), y = dev(at[i].y + oy);
    if (from) {
      const int fx = dev(from[i].x + ox), fy = dev(from[i].y + oy);
      if (lines && !runs.Holds(fx, fy, x, y)) {
        // A line reaching out of the clip or the image takes the general
        // stepping; the run goes on in place if the target still allows it.
        runs.AddDirty(dirty);
        MarkDirty(dc, dirty);
        dc->EndDraw();
        ::MoveToEx(hdc, from[i].x, from[i].y, nullptr);
        ::LineTo(hdc, at[i].x, at[i].y);
        DirectTarget again;
        if (!DirectOk(dc, again, R2_COPYPEN) || again.data != tg.data || again.clip->size() != 1 ||
            (*again.clip)[0].x0 != c.x0 || (*again.clip)[0].y0 != c.y0 || (*again.clip)[0].x1 != c.x1 ||
            (*again.clip)[0].y1 != c.y1) {
          ::MaskBlt(hdc, at[i].x + b.left, at[i].y + b.top, w, h, hsrc, sx, sy, hmask, 0, 0,
                    MAKEROP4(SRCCOPY, 0x00AA0029u));
          return general(i + 1);
        }
        dc->BeginDraw(&drawn);
      } else if (lines) {
        runs.Line(fx, fy, x, y, [] { return true; });
        dc->styleCounter += std::max(std::abs((int64_t)x - fx), std::abs((int64_t)y - fy));
      }
      dc->st.cur = at[i];
    }
    // The stamp's box on the surface, cut to the clip.
    const int sx0 = x + b.left + (int)tg.origin.x, sy0 = y + b.top + (int)tg.origin.y;
    const int x0 = std::max(sx0, clip.x0), x1 = std::min(sx0 + w, clip.x1);
    const int y0 = std::max(sy0, clip.y0), y1 = std::min(sy0 + h, clip.y1);
    if (x0 >= x1 || y0 >= y1) continue;
    if (x0 == sx0 && x1 == sx0 + w && y0 == sy0 && y1 == sy0 + h) {
      // wholly inside: each painted pixel at its offset from the corner
      uint32_t* corner = pixels + (size_t)sy0 * step + sx0;
      for (const Placed& q : placed) CopySpan(corner + q.offset, q.pixels, q.count);
    } else {
      for (const Span& sp : stamp.spans) {
        int py = sy0 + sp.y, px0 = std::max(sx0 + sp.x0, x0), px1 = std::min(sx0 + sp.x1, x1);
        if (py < y0 || py >= y1 || px0 >= px1) continue;
        CopySpan(pixels + (size_t)py * step + px0, stamp.pixels.data() + sp.first + (px0 - sx0 - sp.x0), px1 - px0);
      }
    }
    dirty = dirty.Bound(IRect{x0, y0, x1, y1});
  }
  runs.AddDirty(dirty);
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return TRUE;
}
