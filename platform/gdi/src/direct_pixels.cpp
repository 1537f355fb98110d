// Pixels written straight into an image target.
#include "direct_pixels.h"

#include <atomic>
#include <climits>
#include <utility>

namespace quilex::gdi {

const uint8_t kHatch[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                       // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // \ (forward diagonal)
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // /
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// ---- solid pixels straight into an image ---------------------------------------------------------------
// The copy mix of one solid colour on an image target at scale 1 needs no
// Cairo path: the pixels of each rectangle are written inside the clip.
namespace {
std::atomic<bool> gDirect{true};
}  // namespace

bool DirectDrawing() { return gDirect.load(std::memory_order_relaxed); }

bool DirectOk(DeviceContext* dc, DirectTarget& t) { return DirectOk(dc, t, dc->st.rop2); }

bool DirectOk(DeviceContext* dc, DirectTarget& t, int rop2) {
  if (!DirectDrawing() || !dc->surface || !dc->raster || dc->inPath || dc->baseScale != 1.0 || dc->pixelScale != 1 ||
      rop2 != R2_COPYPEN || dc->mono())
    return false;
  if (cairo_surface_get_type(dc->surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t f = cairo_image_surface_get_format(dc->surface);
  if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return false;
  dc->Ready();
  cairo_surface_flush(dc->surface);
  t.data = cairo_image_surface_get_data(dc->surface);
  t.stride = cairo_image_surface_get_stride(dc->surface);
  t.w = cairo_image_surface_get_width(dc->surface);
  t.h = cairo_image_surface_get_height(dc->surface);
  t.clip = &dc->EffectiveClipRects();
  t.origin = dc->origin;
  return t.data != nullptr;
}

namespace {
// Rows of W pixels from `row` on, `step` pixels apart.
template <int W>
void FillColumns(uint32_t* row, size_t step, int rows, uint32_t pixel) {
  for (int y = 0; y < rows; ++y, row += step)
    for (int x = 0; x < W; ++x) row[x] = pixel;
}

// Rows of W pixels from `row` on, `step` pixels apart, each the W values of `pix`.
template <int W>
void CopyColumns(uint32_t* row, size_t step, int rows, const uint32_t* pix) {
  uint32_t p[W];
  std::copy(pix, pix + W, p);
  for (int y = 0; y < rows; ++y, row += step)
    for (int x = 0; x < W; ++x) row[x] = p[x];
}

template <int... W>
void CopyColumnsOf(int w, uint32_t* row, size_t step, int rows, const uint32_t* pix, std::integer_sequence<int, W...>) {
  using Copy = void (*)(uint32_t*, size_t, int, const uint32_t*);
  static constexpr Copy kCopy[] = {&CopyColumns<W + 1>...};
  kCopy[w - 1](row, step, rows, pix);
}

// A hatch pattern over a column narrower than 16 pixels, x0..x1-1 of rows
// y0..y1-1 (surface pixels): the pattern repeats every eight rows, so each
// of the eight rows of the pattern is laid out once and written down the
// column eight rows apart.
void HatchColumn(const DirectTarget& t, int x0, int y0, int x1, int y1, const uint8_t* rows, POINT org, uint32_t fg,
                 uint32_t bg, bool opaque) {
  int w = x1 - x0, n = y1 - y0;
  unsigned phase0 = (unsigned)(x0 - t.origin.x - org.x) & 7u;
  unsigned py = (unsigned)(y0 - t.origin.y - org.y);
  size_t step = (size_t)t.stride / 4;
  uint32_t* top = reinterpret_cast<uint32_t*>(t.data + (size_t)y0 * t.stride) + x0;
  for (int r = 0; r < 8 && r < n; ++r) {
    unsigned bits = rows[(py + r) & 7u];
    int count = (n - r + 7) / 8;
    uint32_t* row = top + r * step;
    if (opaque) {
      uint32_t pix[16];
      for (int k = 0; k < w; ++k) pix[k] = (bits << ((phase0 + k) & 7u)) & 0x80u ? fg : bg;
      CopyColumnsOf(w, row, 8 * step, count, pix, std::make_integer_sequence<int, 15>{});
    } else {
      for (int k = 0; bits && k < w; ++k) {
        if (!((bits << ((phase0 + k) & 7u)) & 0x80u)) continue;
        uint32_t* p = row + k;
        for (int j = 0; j < count; ++j, p += 8 * step) *p = fg;
      }
    }
  }
}
}  // namespace

// Fills r (device coordinates) inside the clip; returns the surface box touched.
void FillDirect(const DirectTarget& t, IRect r, uint32_t pixel, IRect& dirty) {
  ForClippedPieces(t, r, dirty, [&](int x0, int y0, int x1, int y1) {
    // The short runs of sloped lines and narrow columns (vertical lines, thin
    // bars) cost pixman more per row than writing the pixels here.
    uint32_t* row = reinterpret_cast<uint32_t*>(t.data + (size_t)y0 * t.stride) + x0;
    size_t step = (size_t)t.stride / 4;
    int w = x1 - x0, rows = y1 - y0;
    switch (w) {
      case 1: FillColumns<1>(row, step, rows, pixel); return;
      case 2: FillColumns<2>(row, step, rows, pixel); return;
      case 3: FillColumns<3>(row, step, rows, pixel); return;
      case 4: FillColumns<4>(row, step, rows, pixel); return;
      case 5: FillColumns<5>(row, step, rows, pixel); return;
      case 6: FillColumns<6>(row, step, rows, pixel); return;
      case 7: FillColumns<7>(row, step, rows, pixel); return;
      case 8: FillColumns<8>(row, step, rows, pixel); return;
      default: break;
    }
    if (w * rows <= 16) {
      for (int y = y0; y < y1; ++y, row += step)
        for (int x = 0; x < w; ++x) row[x] = pixel;
    } else {
      pixman_fill(reinterpret_cast<uint32_t*>(t.data), t.stride / 4, 32, x0, y0, w, rows, pixel);
    }
  });
}

// Fills r (device coordinates) inside the clip with a hatch brush's pattern,
// laid from the brush origin: the pattern's set bits in fg, the others in bg
// when `opaque`, else left alone.
void HatchDirect(const DirectTarget& t, IRect r, const uint8_t* rows, POINT org, uint32_t fg, uint32_t bg, bool opaque,
                 IRect& dirty) {
  ForClippedPieces(t, r, dirty, [&](int x0, int y0, int x1, int y1) {
    if (x1 - x0 >= 16) {
      for (int y = y0; y < y1; ++y) HatchRow(t, y, x0, x1, rows, org, fg, bg, opaque);
      return;
    }
    HatchColumn(t, x0, y0, x1, y1, rows, org, fg, bg, opaque);
  });
}

bool DirectFill(DeviceContext* dc, const IRect* rects, size_t count, const Brush* brush) {
  bool hatch = brush->style == BS_HATCHED && brush->hatch >= 0 && brush->hatch < 6;
  if (brush->style != BS_SOLID && !hatch) return false;
  DirectTarget tg;
  if (!DirectOk(dc, tg, R2_COPYPEN)) return false;
  IRect box{};
  for (size_t i = 0; i < count; ++i)
    if (!rects[i].Empty()) box = box.Bound(rects[i]);
  box = box.Intersect(dc->EffectiveClip().Box());
  if (box.Empty()) return true;
  dc->BeginDraw(&box);
  IRect dirty{};
  if (hatch) {
    uint32_t fg = Opaque(brush->color), bg = Opaque(dc->st.bk);
    bool opaque = dc->st.bkMode == OPAQUE;
    for (size_t i = 0; i < count; ++i)
      HatchDirect(tg, rects[i], kHatch[brush->hatch], dc->st.brushOrg, fg, bg, opaque, dirty);
  } else {
    uint32_t pixel = Opaque(brush->dcBrush ? dc->st.dcBrush : brush->color);
    for (size_t i = 0; i < count; ++i) FillDirect(tg, rects[i], pixel, dirty);
  }
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

void FillRunsDirect(const DirectTarget& t, const std::vector<IRect>& runs, uint32_t pixel, IRect& dirty) {
  if (t.clip->size() != 1) {
    for (const IRect& r : runs) FillDirect(t, r, pixel, dirty);
    return;
  }
  DirectRuns direct(t, pixel);
  for (const IRect& r : runs) direct.Add(true, r);
  direct.AddDirty(dirty);
}

DirectRuns::DirectRuns(const DirectTarget& t, uint32_t pixel)
    : data_(t.data),
      stride_((size_t)t.stride),
      ox_((int)t.origin.x),
      oy_((int)t.origin.y),
      pixel_(pixel),
      bx0_(INT_MAX),
      by0_(INT_MAX),
      bx1_(INT_MIN),
      by1_(INT_MIN) {
  // The one clip rectangle, cut to the image, in surface pixels.
  IRect c = (*t.clip)[0];
  clip_ = IRect{std::max(c.x0 + ox_, 0), std::max(c.y0 + oy_, 0), std::min(c.x1 + ox_, t.w), std::min(c.y1 + oy_, t.h)};
}

void DirectRuns::AddDirty(IRect& dirty) const {
  if (bx0_ >= bx1_) return;
  dirty = dirty.Bound(IRect{bx0_, by0_, bx1_, by1_});
}

void MarkDirty(DeviceContext* dc, const IRect& dirty) {
  if (!dirty.Empty()) cairo_surface_mark_dirty_rectangle(dc->surface, dirty.x0, dirty.y0, dirty.W(), dirty.H());
}

}  // namespace quilex::gdi

// For tests: both ways of drawing give the same pixels.
void quilex::SetDirectDrawing(bool on) { quilex::gdi::gDirect.store(on); }
