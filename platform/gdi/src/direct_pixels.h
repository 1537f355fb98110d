// Pixels written straight into an image target: the copy mix of one solid
// colour or a hatch brush at scale 1 needs no Cairo path.  Each helper gives
// the pixels the Cairo path gives for the same shape (the tests compare both
// with the direct paths turned off).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi_internal.h"

namespace quilex::gdi {

// The eight rows of the six hatch styles, pixel k of a row at bit 7 - k.
extern const uint8_t kHatch[6][8];

inline uint32_t Opaque(COLORREF c) { return 0xFF000000u | ToPixel(PlainColor(c)); }

struct DirectTarget {
  uint8_t* data = nullptr;
  int stride = 0, w = 0, h = 0;
  const std::vector<IRect>* clip = nullptr;  // device coordinates
  POINT origin{0, 0};
};

// Whether the DC's target and state allow direct writes; fills `t` if so.
bool DirectOk(DeviceContext* dc, DirectTarget& t);
// The same for a drawing in the mix `rop2` whatever the DC's own (FillRect
// copies whatever the DC's mix).
bool DirectOk(DeviceContext* dc, DirectTarget& t, int rop2);

// Calls fill(x0, y0, x1, y1) for each piece of r (device coordinates) inside
// the clip and the image, in surface pixels, and widens `dirty` by it.
template <class Fill>
void ForClippedPieces(const DirectTarget& t, IRect r, IRect& dirty, Fill&& fill) {
  for (const IRect& c : *t.clip) {
    IRect a = r.Intersect(c);
    if (a.Empty()) continue;
    int x0 = std::max(a.x0 + (int)t.origin.x, 0), x1 = std::min(a.x1 + (int)t.origin.x, t.w);
    int y0 = std::max(a.y0 + (int)t.origin.y, 0), y1 = std::min(a.y1 + (int)t.origin.y, t.h);
    if (x0 >= x1 || y0 >= y1) continue;
    fill(x0, y0, x1, y1);
    dirty = dirty.Bound(IRect{x0, y0, x1, y1});
  }
}

// Fills r (device coordinates) inside the clip with one pixel value.
void FillDirect(const DirectTarget& t, IRect r, uint32_t pixel, IRect& dirty);

// Writes pixels x0..x1-1 of `row` pixel by pixel with the pattern row `bits`,
// pixel x0 taking pattern column phase0 (bit 7 - phase0).
inline void HatchSpan(uint32_t* row, int x0, int x1, unsigned bits, unsigned phase0, uint32_t fg, uint32_t bg,
                      bool opaque) {
  for (int x = x0, c = (int)phase0; x < x1; ++x, c = (c + 1) & 7) {
    if ((bits << c) & 0x80u) row[x] = fg;
    else if (opaque) row[x] = bg;
  }
}

// Writes surface pixels x0..x1-1 of row y with a hatch brush's pattern laid
// from the brush origin: set bits in fg, the others in bg when `opaque`.
inline void HatchRow(const DirectTarget& t, int y, int x0, int x1, const uint8_t* rows, POINT org, uint32_t fg,
                     uint32_t bg, bool opaque) {
  uint32_t* row = reinterpret_cast<uint32_t*>(t.data + (size_t)y * t.stride);
  unsigned bits = rows[(unsigned)(y - t.origin.y - org.y) & 7u];
  // Pattern column c (bit 7 - c) falls on the pixels x with
  // (x - origin.x - org.x) & 7 == c.
  unsigned phase0 = (unsigned)(x0 - t.origin.x - org.x) & 7u;
  if (x1 - x0 < 16) {
    HatchSpan(row, x0, x1, bits, phase0, fg, bg, opaque);
  } else if (opaque) {
    uint32_t pat[8];
    for (unsigned k = 0; k < 8; ++k) pat[k] = (bits << ((phase0 + k) & 7u)) & 0x80u ? fg : bg;
    for (int x = x0, k = 0; x < x1; ++x, k = (k + 1) & 7) row[x] = pat[k];
  } else {
    for (unsigned c = 0; bits && c < 8; ++c) {
      if (!((bits << c) & 0x80u)) continue;
      for (int x = x0 + (int)((c - phase0) & 7u); x < x1; x += 8) row[x] = fg;
    }
  }
}

// Fills r (device coordinates) inside the clip with a hatch brush's pattern,
// laid from the brush origin: the pattern's set bits in fg, the others in bg
// when `opaque`, else left alone.
void HatchDirect(const DirectTarget& t, IRect r, const uint8_t* rows, POINT org, uint32_t fg, uint32_t bg, bool opaque,
                 IRect& dirty);

// Fills each run (device coordinates) inside the clip with one pixel value:
// FillDirect for each, cheaper for the many short runs of one-pixel lines.
void FillRunsDirect(const DirectTarget& t, const std::vector<IRect>& runs, uint32_t pixel, IRect& dirty);

// Writes runs (device coordinates) of one pixel value one by one as they
// come, on a target clipped to one rectangle (the target's only one); the
// off runs (a styled line's gaps) are left alone.
class DirectRuns {
 public:
  DirectRuns(const DirectTarget& t, uint32_t pixel);
  void Add(bool on, const IRect& r) {
    if (!on) return;
    int x0 = std::max(r.x0 + ox_, clip_.x0), x1 = std::min(r.x1 + ox_, clip_.x1);
    int y0 = std::max(r.y0 + oy_, clip_.y0), y1 = std::min(r.y1 + oy_, clip_.y1);
    if (x0 >= x1 || y0 >= y1) return;
    uint32_t* row = reinterpret_cast<uint32_t*>(data_ + (size_t)y0 * stride_) + x0;
    if (y1 - y0 == 1) {
      std::fill(row, row + (x1 - x0), pixel_);
    } else {
      size_t step = stride_ / 4;
      for (int y = y0; y < y1; ++y, row += step)
        for (int x = 0; x < x1 - x0; ++x) row[x] = pixel_;
    }
    bx0_ = std::min(bx0_, x0), by0_ = std::min(by0_, y0), bx1_ = std::max(bx1_, x1), by1_ = std::max(by1_, y1);
  }
  // Whether every pixel from (x0, y0) to (x1, y1) (device coordinates) lies
  // inside the clip and the image.
  bool Holds(int x0, int y0, int x1, int y1) const {
    return std::min(x0, x1) + ox_ >= clip_.x0 && std::max(x0, x1) + ox_ < clip_.x1 &&
           std::min(y0, y1) + oy_ >= clip_.y0 && std::max(y0, y1) + oy_ < clip_.y1;
  }
  // A one-pixel line from (x0, y0) towards (x1, y1), the end pixel left
  // out, that Holds: one pixel a step along the major axis, the minor offset
  // of step i being round(i * minor / n) with halves up (the pixels the
  // general stepping finds); on() is asked at each step, in order, whether
  // its pixel is painted.
  template <class On>
  void Line(int x0, int y0, int x1, int y1, On&& on) {
    int dx = x1 - x0, dy = y1 - y0, adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int n = std::max(adx, ady);
    if (n == 0) return;
    bool xMajor = adx >= ady;
    ptrdiff_t row = (ptrdiff_t)(stride_ / 4);
    ptrdiff_t major = xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -row : row);
    ptrdiff_t minorStep = xMajor ? (dy < 0 ? -row : row) : (dx < 0 ? -1 : 1);
    int64_t twoN = 2 * (int64_t)n, add = 2 * (int64_t)(xMajor ? ady : adx), rem = n;
    uint32_t* p = reinterpret_cast<uint32_t*>(data_ + (size_t)(y0 + oy_) * stride_) + (x0 + ox_);
    for (int i = 0; i < n; ++i, p += major) {
      if (on()) *p = pixel_;
      rem += add;
      if (rem >= twoN) rem -= twoN, p += minorStep;
    }
    int lx = std::min(x0, x1) + ox_, hx = std::max(x0, x1) + ox_, ly = std::min(y0, y1) + oy_,
        hy = std::max(y0, y1) + oy_;
    bx0_ = std::min(bx0_, lx), by0_ = std::min(by0_, ly), bx1_ = std::max(bx1_, hx + 1), by1_ = std::max(by1_, hy + 1);
  }
  // Widens `dirty` by the surface box written.
  void AddDirty(IRect& dirty) const;

 private:
  uint8_t* data_;
  size_t stride_;
  int ox_, oy_;
  IRect clip_;  // surface pixels
  uint32_t pixel_;
  int bx0_, by0_, bx1_, by1_;
};

// Tells Cairo which surface pixels were written.
void MarkDirty(DeviceContext* dc, const IRect& dirty);

// Fills rectangles (device coordinates, apart) in the copy mix with a solid
// or hatch brush as the Cairo path would; false, with nothing drawn, for
// other brushes and targets.
bool DirectFill(DeviceContext* dc, const IRect* rects, size_t count, const Brush* brush);

// Fills a closed convex polygon with whole device coordinates in the DC's
// brush (solid or hatched) as the Cairo path would; false, with nothing
// drawn, for any other figure, brush or target.
bool DirectConvexFill(DeviceContext* dc, const std::vector<PathFigure>& figs);

}  // namespace quilex::gdi
