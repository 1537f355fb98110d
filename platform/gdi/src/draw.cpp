// Lines, shapes, paths and the binary raster operations.
//
// Pixel rules (see RULES.md): shapes are traced through pixel indices in
// device space; a pixel is filled when its centre lies inside the traced
// outline, so a filled shape without pen loses its right column and bottom
// row; one-pixel pens step from pixel to pixel and leave out the last pixel
// of an open line.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "direct_pixels.h"
#include "gdi_internal.h"

namespace quilex::gdi {

namespace {
// Stays null until SetSysColorSource is called. While it is null, SysColor answers from its
// built-in table.
COLORREF (*gSysColorSource)(int) = nullptr;
}

COLORREF SysColor(int index) {
  // An installed source gets the index unchecked and its answer is final, so the range test at the
  // end covers the built-in table alone. There an index outside 0..30 gives 0, which is black.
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
  return (index >= 0 && index < 31) ? kClassic[index] : 0;
}

// Mixes a pen pixel p with a destination pixel d bit by bit. A mode without a case of its own,
// R2_COPYPEN among them, takes the default and gives p.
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
    default: r = p; break;
  }
  // The complements above also set the top byte, so it is cut off here and the caller puts its own
  // alpha back. R2_NOT on d = 0x00FF00 gives 0xFFFF00FF, which becomes 0xFF00FF.
  return r & 0xFFFFFF;
}

// Builds any of the 256 three-operand mixes from its truth table. Bit i of the code says whether
// the result bit is set when p, s and d equal bits 2, 1 and 0 of i. SRCCOPY has code 0xCC, so bits
// 2, 3, 6 and 7 are set. Those are the four cases with s = 1, and the result is s.
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t code = (rop >> 16) & 0xFF, r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

namespace {

// Copies a brush image into a new surface in the colours this DC needs now. The caller owns the
// returned surface, and the calls here hand it to UsePattern, which releases it. The copy is made
// afresh each time because a mono pattern depends on the DC's current text and background colours.
cairo_surface_t* PatternSurface(DeviceContext* dc, const Image& img, bool mono) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height);
  // Cairo may still hold drawing for the image, and the flush brings it into memory before the
  // pixels are read directly.
  cairo_surface_flush(img.surface);
  uint32_t fg = Opaque(dc->st.text), bg = Opaque(dc->st.bk);
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(img.surface) +
                                                            (size_t)y * cairo_image_surface_get_stride(img.surface));
    uint32_t* dst =
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s));
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = src[x] & 0xFFFFFF;
      // In a mono pattern zero pixels take the text colour and the others the background colour. A
      // colour pattern keeps its pixels and gets full alpha.
      dst[x] = mono ? (p ? bg : fg) : (0xFF000000u | p);
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Makes the surface s the repeating source of cr and takes over the caller's reference to s, so
// the caller must not use or destroy s afterwards.
void UsePattern(DeviceContext* dc, cairo_t* cr, cairo_surface_t* s) {
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(s);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  // Nearest sampling keeps the pattern's pixels exact, where a smoothing filter could blend
  // neighbours.
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  // A pattern matrix maps from drawing space to pattern space, hence the minus signs. With a brush
  // origin of (3, 0), device column 3 reads pattern column 0.
  cairo_matrix_init_translate(&m, -dc->st.brushOrg.x, -dc->st.brushOrg.y);
  cairo_pattern_set_matrix(pat, &m);
  cairo_set_source(cr, pat);
  // The context holds the pattern and the pattern holds the surface, so these two calls drop just
  // the references owned here.
  cairo_pattern_destroy(pat);
  cairo_surface_destroy(s);
}
}  // namespace

// Sets the source of cr for brush b, or returns false and leaves the source as it was when there
// is nothing to paint. DrawFigures and FillDevRgn ignore the result, since both rule out null and
// BS_NULL brushes beforehand. A BS_PATTERN brush with no image falls through to its plain colour.
bool SetBrushSource(DeviceContext* dc, cairo_t* cr, Brush* b) {
  if (!b || b->style == BS_NULL) return false;
  if (b->style == BS_HATCHED) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(s);
    // In transparent mode the gaps get pixel 0, which is fully transparent in ARGB32. They leave
    // the target alone in a copy, and PaintOp's alpha test skips them in the other mixes.
    uint32_t fg = Opaque(b->color), bg = dc->st.bkMode == OPAQUE ? Opaque(dc->st.bk) : 0;
    for (int y = 0; y < 8; ++y) {
      uint32_t* row =
          reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s));
      // Bit 7 of a pattern row is the leftmost pixel, so column x reads bit 7 - x.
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

// Runs draw, which works in device coordinates, and combines its result with the target under
// rop2. A copy draws on the target itself. Other mixes draw into a temporary image first and are
// then combined pixel by pixel, because they need the old destination value. Each return after
// BeginDraw must go through EndDraw, while an empty area returns before either is called.
void PaintOp(DeviceContext* dc, IRect bounds, const std::function<void(cairo_t*)>& draw, int rop2) {
  cairo_t* cr = dc->Target();
  if (!cr) return;
  const Rgn& clip = dc->EffectiveClip();
  // Cutting the bounds to the clip box also limits the size of the temporary image made below,
  // however large the figure is.
  bounds = bounds.Intersect(clip.Box());
  if (bounds.Empty()) return;
  dc->BeginDraw(&bounds);
  if (rop2 == R2_COPYPEN) {
    // draw sets sources, line widths, dashes and fill rules freely, and the save and restore pair
    // keeps them from leaking into the next drawing.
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
  // A new ARGB32 surface starts fully transparent, so after drawing its alpha tells which pixels
  // the shape covers.
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.W(), bounds.H());
  cairo_t* t = cairo_create(tmp);
  // The shift lets the same draw function use device coordinates here as on the target. With
  // antialiasing off, a pixel is either covered or not, which the alpha test at 128 relies on.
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
    int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    // The order matters: bounds are in device coordinates and must be applied before the shift by
    // the origin, and the surface size after it. The last cut keeps the row and column indices
    // below inside the surface.
    Rgn area = clip;
    area.IntersectRect(bounds);
    area.Translate(dc->origin.x, dc->origin.y);
    area.IntersectRect({0, 0, sw, sh});
    for (const IRect& r : area.Rects()) {
      for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* drow = reinterpret_cast<uint32_t*>(sdata + (size_t)y * sstride);
        // Goes back from surface to temporary coordinates. With an origin of 10 and bounds
        // starting at 5, surface column 17 is column 2 of the temporary image.
        const uint32_t* trow =
            reinterpret_cast<const uint32_t*>(tdata + (size_t)(y - dc->origin.y - bounds.y0) * tstride);
        for (int x = r.x0; x < r.x1; ++x) {
          uint32_t tp = trow[x - dc->origin.x - bounds.x0];
          // A pixel the shape did not cover keeps its old value. Mixing it with p = 0 instead
          // would change it in modes such as R2_MASKPEN.
          if ((tp >> 24) < 128) continue;
          uint32_t p = tp & 0xFFFFFF;
          // On a monochrome target the pen colour is reduced before the mix, so that the operation
          // combines two values of the mono palette.
          if (mono) p = ToPixel(MonoColor(FromPixel(p)));
          drow[x] = 0xFF000000u | Rop2(rop2, p, drow[x] & 0xFFFFFF);
        }
      }
    }
    // Cairo must be told about pixels written behind its back, or it may go on using stale
    // content.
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
        uint32_t v = Rop2(rop2, row[x] & 0xFFFFFF, 0xFFFFFF);
        // With the page taken as white, a mode that reads the destination and yields white is
        // treated as leaving the page alone, so the pixel becomes transparent and does not cover
        // what lies beneath. R2_NOTXORPEN with a white pen is such a case. R2_WHITE, and
        // R2_NOTCOPYPEN with a black pen, mean real white and stay opaque.
        bool readsD = rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOTCOPYPEN;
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

// ---- one-pixel lines ------------------------------------------------------------------------------------------
namespace {

// A sink for Segment that collects runs instead of drawing them. Gaps are kept apart from dashes
// so that the caller can paint the gaps first. Its Add has the same form as that of DirectRuns,
// which lets one stepping template serve both.
struct Runs {
  std::vector<IRect> on, off;
  void Add(bool isOn, const IRect& r) { (isOn ? on : off).push_back(r); }
};

struct Style {
  std::vector<int> dashes;  // on, off, on, off ... in pixels; empty = solid
  // The sum of the entries. CosmeticStyle empties the list when the sum is not positive, so a list
  // with entries never leads to a division by zero here.
  int total = 0;
  bool On(int64_t pos) const {
    if (dashes.empty()) return true;
    int p = (int)(((pos % total) + total) % total);
    for (size_t i = 0; i < dashes.size(); ++i) {
      if (p < dashes[i]) return i % 2 == 0;
      p -= dashes[i];
    }
    return true;
  }
  // The pattern position at style position pos (dashes not empty): entry
  // `dash` with `left` pixels of it to go.
  void At(int64_t pos, size_t& dash, int& left) const {
    // The double remainder brings negative positions into 0..total-1 as well. With dashes {3, 3},
    // position -1 becomes 5, which is entry 1 with one pixel to go. Entries of no pixels are
    // passed over by the loop below.
    int p = (int)(((pos % total) + total) % total);
    dash = 0;
    while (p >= dashes[dash]) p -= dashes[dash++];
    left = dashes[dash] - p;
  }
  // The position one pixel on, past entries of no pixels.
  void Next(size_t& dash, int& left) const {
    // Needs left to be at least 1 on entry. The inner loop ends because a list that is not empty
    // has a positive total, and so at least one entry above zero.
    if (--left == 0) {
      do dash = (dash + 1) % dashes.size();
      while (dashes[dash] == 0);
      left = dashes[dash];
    }
  }
};

// Turns the pen's style into dash lengths in device pixels. A style without a case here leaves the
// list empty, which the stepping code takes as solid.
Style CosmeticStyle(const Pen* pen) {
  Style s;
  switch (pen->style) {
    case PS_DASH: s.dashes = {18, 6}; break;
    case PS_DOT: s.dashes = {3, 3}; break;
    case PS_DASHDOT: s.dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: s.dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: s.dashes = {1, 1}; break;
    case PS_USERSTYLE:
      // The cap keeps each length well inside int before the lengths are added up.
      for (DWORD d : pen->user) s.dashes.push_back((int)std::min<DWORD>(d, 1 << 20));
      if (s.dashes.size() % 2) {  // odd lists repeat with the roles swapped
        // After doubling, an even index always means on. A list {1, 2, 3} becomes 1 on, 2 off, 3
        // on, 1 off, 2 on, 3 off. The copy is needed because a vector must not insert from its own
        // range.
        auto copy = s.dashes;
        s.dashes.insert(s.dashes.end(), copy.begin(), copy.end());
      }
      break;
    default: break;
  }
  for (int d : s.dashes) s.total += d;
  // A user style of zeros alone would have no period, so it is drawn solid.
  if (s.total <= 0) s.dashes.clear();
  return s;
}

// Steps from (x0,y0) towards (x1,y1), the end pixel left out.
// Only the steps whose pixels fall inside `box` are produced; the style position
// still advances over the whole segment.
template <class Sink>
void Segment(int x0, int y0, int x1, int y1, const Style& style, int64_t& counter, Sink& out, const IRect& box) {
  int dx = x1 - x0, dy = y1 - y0;
  int adx = std::abs(dx), ady = std::abs(dy);
  int n = std::max(adx, ady);
  // A segment of no length paints nothing and does not move the style position.
  if (n == 0) return;
  bool xMajor = adx >= ady;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int minorLen = xMajor ? ady : adx;
  IRect cur{};
  bool curOn = true, have = false;
  // Hands over the run collected so far, if there is one. It is called when a pixel does not
  // extend the run and once more at the end, or the last run would be lost.
  auto flush = [&]() {
    if (have) out.Add(curOn, cur);
    have = false;
  };
  // the range of steps that can reach the box
  int64_t lo = 0, hi = n;
  // Narrows lo..hi to the steps whose major coordinate lies in [a, b). Going down from 10 with a
  // box of [3, 8) leaves steps 3 to 7, that is pixels 7 down to 3. The work is done in 64 bits
  // because the differences of far coordinates may not fit an int.
  auto limit = [&](int start, int step, int a, int b) {  // start + step*i in [a, b)
    int64_t l, h;
    if (step > 0) l = (int64_t)a - start, h = (int64_t)b - start;
    else l = (int64_t)start - b + 1, h = (int64_t)start - a + 1;
    lo = std::max(lo, l);
    hi = std::min(hi, h);
  };
  bool inside = std::min(x0, x1) >= box.x0 && std::max(x0, x1) < box.x1 && std::min(y0, y1) >= box.y0 &&
                std::max(y0, y1) < box.y1;
  if (inside) {
    // every step reaches the box
  } else if (xMajor) {
    limit(x0, sx, box.x0, box.x1);
  } else {
    limit(y0, sy, box.y0, box.y1);
  }
  if (minorLen > 0 && !inside) {  // minor offset m = round(i * minorLen / n) within the box, widened by a step
    int mStart = xMajor ? y0 : x0, mStep = xMajor ? sy : sx;
    int a = xMajor ? box.y0 : box.x0, b = xMajor ? box.y1 : box.x1;
    int64_t ml, mh;
    if (mStep > 0) ml = (int64_t)a - mStart, mh = (int64_t)b - mStart;
    else ml = (int64_t)mStart - b + 1, mh = (int64_t)mStart - a + 1;
    // m >= ml from i = n (2 ml - 1) / (2 minorLen) on, m < mh below n (2 mh - 1) / (2 minorLen).
    lo = std::max<int64_t>(lo, (2 * ml - 1) * n / (2 * (int64_t)minorLen) - 1);
    // Integer division rounds towards zero, so these limits are rough and are widened on both
    // sides. Too wide a range costs a few steps, since each pixel is still tested against the box,
    // but too narrow a one would lose pixels.
    hi = std::min<int64_t>(hi, (2 * mh - 1) * n / (2 * (int64_t)minorLen) + 2);
  }
  // The counter moves on by the full length before the returns below, so a segment outside the box
  // still shifts the dashes of the next one. base keeps the position where this segment began.
  const int64_t base = counter;
  counter += n;
  if (lo >= hi) return;
  if (minorLen == 0 && style.dashes.empty()) {  // a solid horizontal or vertical line: one run
    // Steps a to b-1 make up the run. From x = 10 to x = 6 these are steps 0 to 3, pixels 10, 9, 8
    // and 7, and the rectangle spans 7 to 11 with the right side left out.
    int a = (int)std::max<int64_t>(lo, 0), b = (int)std::min<int64_t>(hi, n);
    if (a >= b) return;
    IRect r =
        xMajor
            ? IRect{std::min(x0 + sx * a, x0 + sx * (b - 1)), y0, std::max(x0 + sx * a, x0 + sx * (b - 1)) + 1, y0 + 1}
            : IRect{x0, std::min(y0 + sy * a, y0 + sy * (b - 1)), x0 + 1, std::max(y0 + sy * a, y0 + sy * (b - 1)) + 1};
    r = r.Intersect(box);
    if (!r.Empty()) out.Add(true, r);
    return;
  }
  // The minor offset m = round(i * minorLen / n), halves up, stepped along:
  // m = (2 i minorLen + n) div 2n with rem the remainder.
  int first = (int)std::max<int64_t>(lo, 0);
  // The added n is what rounds halves up. For n = 5 and minorLen = 2 the numerators 5, 9, 13, 17
  // and 21 over 10 give the offsets 0, 0, 1, 1 and 2. Starting at first works out its offset
  // directly, so no hidden step has to be walked.
  int64_t twoN = 2 * (int64_t)n, num0 = 2 * (int64_t)first * minorLen + n;
  int64_t m64 = num0 / twoN, rem = num0 % twoN;
  // The style position, stepped along the same way: dash entry `dash` with
  // `left` pixels of it to go.
  bool dashed = !style.dashes.empty();
  size_t dash = 0;
  int left = 0;
  if (dashed) style.At(base + first, dash, left);
  for (int i = first; i < (int)std::min<int64_t>(hi, n); ++i) {
    // The offset for step i is taken before the remainder moves on to step i + 1.
    int m = (int)m64;
    rem += 2 * (int64_t)minorLen;
    while (rem >= twoN) ++m64, rem -= twoN;
    bool on = true;
    // The dash position moves before the box test further down, so that pixels skipped there still
    // count in the pattern.
    if (dashed) {
      on = dash % 2 == 0;
      style.Next(dash, left);
    }
    int x = xMajor ? x0 + sx * i : x0 + sx * m;
    int y = xMajor ? y0 + sy * m : y0 + sy * i;
    if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) continue;
    // A pixel joins the current run when it has the same state and touches the run along the major
    // axis, at either end because the line may go backwards. A change of the minor coordinate
    // starts a new run, so each run stays one pixel thick.
    if (have && on == curOn) {
      if (xMajor && y == cur.y0 && (x == cur.x1 || x == cur.x0 - 1)) {
        cur.x0 = std::min(cur.x0, x), cur.x1 = std::max(cur.x1, x + 1);
        continue;
      }
      if (!xMajor && x == cur.x0 && (y == cur.y1 || y == cur.y0 - 1)) {
        cur.y0 = std::min(cur.y0, y), cur.y1 = std::max(cur.y1, y + 1);
        continue;
      }
    }
    flush();
    cur = {x, y, x + 1, y + 1};
    curOn = on;
    have = true;
  }
  flush();
}

// The widest pen on the device: wider than any surface, so that a wider one
// would draw the same there, while stroking it would take ever longer.
constexpr double kWidestPen = 65536;

// The pen width in device pixels, never below 1. Width 3 at scale 0.5 is 1.5 and rounds to 2. The
// cap is applied before rounding so that the result fits an int.
int DeviceWidth(DeviceContext* dc, const Pen* pen) {
  if (pen->width == 0) return 1;
  const double w = std::min(kWidestPen, pen->width * std::fabs(dc->ScaleX()));
  return std::max((int)std::lround(w), 1);
}

// An extended pen is judged by its geometric flag whatever its width, so a geometric pen one pixel
// wide still goes through Cairo's stroking. Any other pen is cosmetic when it comes out one pixel
// wide on the device.
bool IsCosmetic(DeviceContext* dc, const Pen* pen) {
  if (pen->ext) return !pen->geometric;
  return DeviceWidth(dc, pen) <= 1;
}

// Replaces the path of cr by the figures. Strokes pass 0.5 to run through pixel centres, and fills
// pass 0 and closeAll. Figures without points are skipped, since there would be no first point to
// move to.
void PathOf(cairo_t* cr, const std::vector<PathFigure>& figs, double off, bool closeAll) {
  cairo_new_path(cr);
  for (const PathFigure& f : figs) {
    if (f.pts.empty()) continue;
    cairo_move_to(cr, ClampCoord(f.pts[0].first + off), ClampCoord(f.pts[0].second + off));
    for (size_t i = 1; i < f.pts.size(); ++i)
      cairo_line_to(cr, ClampCoord(f.pts[i].first + off), ClampCoord(f.pts[i].second + off));
    if (f.closed || closeAll) cairo_close_path(cr);
  }
}

// The pixel runs of one-pixel lines through the n points of one figure
// (whole device pixels, at(i) for i < n), inside the clip box; the style
// position continues across segments.
template <class Sink, class At>
void CosmeticFigure(DeviceContext* dc, size_t n, bool closed, At&& at, const Style& style, Sink& runs,
                    const IRect& box) {
  if (n == 0) return;
  // For a closed figure the last segment asks for point n, which is point 0 again. The index never
  // goes beyond n, so one subtraction is enough.
  auto P = [&](size_t i) { return at(i < n ? i : i - n); };
  size_t segs = closed ? n : n - 1;
  std::pair<int, int> b = P(0);
  for (size_t i = 0; i < segs; ++i) {
    auto a = b;  // each point is taken once, as the end of one segment and the start of the next
    b = P(i + 1);
    // The test is made at compile time because Runs has no Holds or Line, and the block would not
    // compile for it.
    if constexpr (std::is_same_v<Sink, DirectRuns>) {
      // A segment wholly inside the target is stepped in place.
      if (runs.Holds(a.first, a.second, b.first, b.second)) {
        // This n is the number of pixels in the segment and hides the point count of the outer
        // scope until the block ends.
        int n = std::max(std::abs(b.first - a.first), std::abs(b.second - a.second));
        if (style.dashes.empty()) {
          runs.Line(a.first, a.second, b.first, b.second, [] { return true; });
        } else if (n > 0) {
          // Line asks once for each step, so the local dash position moves n times, in step with
          // the n added to the counter below.
          size_t dash;
          int left;
          style.At(dc->styleCounter, dash, left);
          runs.Line(a.first, a.second, b.first, b.second, [&] {
            bool on = dash % 2 == 0;
            style.Next(dash, left);
            return on;
          });
        }
        // The position also moves for solid lines, as it does in Segment. Segment updates the
        // counter itself, so this addition belongs to the in-place branch alone.
        dc->styleCounter += n;
        continue;
      }
    }
    Segment(a.first, a.second, b.first, b.second, style, dc->styleCounter, runs, box);
  }
}

// The same along the figures' points, rounded to whole pixels.
template <class Sink>
void CosmeticRuns(DeviceContext* dc, const std::vector<PathFigure>& figs, const Style& style, Sink& runs) {
  // This is the box around the whole clip region. When the region has several rectangles, runs may
  // still cross its holes, and whoever paints them has to clip again.
  IRect box = dc->EffectiveClip().Box();
  // Whole coordinates (the usual case) need no rounding call.
  auto round = [](double v) {
    // Clamping comes first, because converting a double outside the range of long is undefined.
    v = ClampCoord(v);
    long whole = (long)v;
    return (int)(whole == v ? whole : std::lround(v));
  };
  for (const PathFigure& f : figs)
    CosmeticFigure(
        dc, f.pts.size(), f.closed,
        [&](size_t i) {
          return std::pair<int, int>{round(f.pts[i].first), round(f.pts[i].second)};
        },
        style, runs, box);
}

// The device pixels figures may touch, widened by pad on every side.
IRect FigureBounds(const std::vector<PathFigure>& figs, int pad);

// One-pixel lines of the copy mix on an image: the runs are written straight
// into the pixels.  false when the target or mix needs the general path.
// bounds() gives the device pixels the lines may touch, walk(style, sink) the
// lines' runs.
template <class Bounds, class Walk>
bool DirectCosmeticLines(DeviceContext* dc, Bounds&& bounds, Walk&& walk) {
  // The pen must exist and must not be PS_NULL. The callers check both, and CosmeticStyle would
  // take PS_NULL for a solid line.
  Pen* pen = dc->st.pen;
  if (!IsCosmetic(dc, pen)) return false;
  DirectTarget tg;
  if (!DirectOk(dc, tg)) return false;
  Style style = CosmeticStyle(pen);
  uint32_t color = Opaque(pen->dcPen ? dc->st.dcPen : pen->color);
  IRect dirty{};
  // The bounds are worked out after the checks above, so a drawing that is turned down does not
  // pay for them.
  IRect drawn = bounds();
  // With an opaque background a dashed pen also paints its gaps in the background colour.
  // DirectRuns ignores gaps, so such lines must be collected first.
  bool gaps = dc->st.bkMode == OPAQUE && !style.dashes.empty();
  if (!gaps && tg.clip->size() == 1) {
    // A line inside one clip rectangle whose gaps, if any, are left alone:
    // each run is written as the stepping finds it.
    dc->BeginDraw(&drawn);
    DirectRuns direct(tg, color);
    walk(style, direct);
    direct.AddDirty(dirty);
  } else {
    // The lists are kept per thread to reuse their memory from line to line, and so must be
    // emptied before each use.
    thread_local Runs runs;
    runs.on.clear();
    runs.off.clear();
    walk(style, runs);
    dc->BeginDraw(&drawn);
    // The gaps go first. Where a figure crosses itself, a dash then wins over a gap whichever
    // segment came later.
    if (gaps) FillRunsDirect(tg, runs.off, Opaque(dc->st.bk), dirty);
    FillRunsDirect(tg, runs.on, color, dirty);
  }
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

bool DirectCosmeticStroke(DeviceContext* dc, const std::vector<PathFigure>& figs) {
  return DirectCosmeticLines(
      dc, [&] { return FigureBounds(figs, 0); },
      [&](const Style& style, auto& sink) { CosmeticRuns(dc, figs, style, sink); });
}

// An open one-pixel polyline through whole logical points on an unscaled DC
// (device = logical + (ox, oy)), stepped from the points as they are: the
// pixels of DirectCosmeticStroke on the same points, without making a figure.
// Steps the n segments of a polyline whose every point (surface pixels
// ox + x, oy + y) lies inside the target, the one clip rectangle and the
// image: the pixels DirectRuns::Line gives segment by segment, the style
// position running on from one segment to the next, without a check or a
// box to widen per segment.
void StepPolylineInPlace(DeviceContext* dc, const DirectTarget& tg, const POINT* pts, int count, int ox, int oy,
                         const Style& style, uint32_t pixel) {
  // The stride counted in pixels, since the pointers below step by 32-bit pixels and not by bytes.
  const ptrdiff_t row = (ptrdiff_t)(tg.stride / 4);
  uint32_t* base = reinterpret_cast<uint32_t*>(tg.data);
  bool dashed = !style.dashes.empty();
  // the pattern position: entry `dash` with `left` pixels of it to go
  size_t dash = 0;
  int left = 0;
  // The position is read once and carried across the segments in dash and left. The DC's counter
  // is brought up to date at the end.
  if (dashed) style.At(dc->styleCounter, dash, left);
  int64_t steps = 0;
  int ax = pts[0].x + ox, ay = pts[0].y + oy;
  for (int k = 1; k < count; ++k) {
    int bx = pts[k].x + ox, by = pts[k].y + oy;
    if (bx == ax) {
      if (by == ay) continue;
      // Up or down one column: the segments after it that go on the same
      // way in the same column give the pixels of one longer segment, each
      // end pixel being the next one's first.
      bool down = by > ay;
      // Points (5,0), (5,4) and (5,9) become one stretch of 9 steps, rows 0 to 8. Turning back
      // ends the stretch, because the turning pixel then starts a segment in the other direction.
      // Repeated points are taken in without effect.
      while (k + 1 < count && pts[k + 1].x + ox == ax) {
        int ny = pts[k + 1].y + oy;
        if (down ? ny < by : ny > by) break;
        by = ny, ++k;
      }
      int n = down ? by - ay : ay - by;
      ptrdiff_t major = down ? row : -row;
      uint32_t* p = base + (ptrdiff_t)ay * row + ax;
      if (!dashed) {
        for (int i = 0; i < n; ++i, p += major) *p = pixel;
      } else {
        // whole stretches of one dash entry at a time
        for (int i = 0; i < n;) {
          // The stretch ends with the dash entry or with the segment, whichever comes first. With
          // dashes {18, 6} and 20 steps, 18 pixels are painted and 2 skipped, and the 4 left of
          // the gap carry over to the next segment.
          int m = std::min(left, n - i);
          if (dash % 2 == 0)
            for (int j = 0; j < m; ++j, p += major) *p = pixel;
          else p += m * major;
          i += m;
          left -= m;
          if (left == 0) {
            // Next first takes one pixel off, so left is set to 1 to make it move straight on to
            // the next entry that has pixels.
            left = 1;
            style.Next(dash, left);
          }
        }
      }
      steps += n;
      ay = by;
      continue;
    }
    int dx = bx - ax, dy = by - ay, adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    bool xMajor = adx >= ady;
    int n = xMajor ? adx : ady;
    if (n > 0) {
      ptrdiff_t major = xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -row : row);
      ptrdiff_t minorStep = xMajor ? (dy < 0 ? -row : row) : (dx < 0 ? -1 : 1);
      // rem starts at n, half of twoN, which rounds halves up. For dx = 4 and dy = 1 it runs 4, 6,
      // 8, so the row changes before step 2, where the exact offset is 0.5. Plain int is enough
      // because the points lie inside the image.
      int add = 2 * (xMajor ? ady : adx), twoN = 2 * n, rem = n;
      uint32_t* p = base + (ptrdiff_t)ay * row + ax;
      if (!dashed) {
        for (int i = 0; i < n; ++i, p += major) {
          *p = pixel;
          rem += add;
          if (rem >= twoN) rem -= twoN, p += minorStep;
        }
      } else {
        for (int i = 0; i < n; ++i, p += major) {
          if (dash % 2 == 0) *p = pixel;
          style.Next(dash, left);
          rem += add;
          if (rem >= twoN) rem -= twoN, p += minorStep;
        }
      }
      steps += n;
    }
    ax = bx, ay = by;
  }
  dc->styleCounter += (int)steps;
}

bool DirectCosmeticPolyline(DeviceContext* dc, const POINT* pts, int count, int64_t ox, int64_t oy) {
  static constexpr int64_t kFar = 4000000;  // ClampCoord's range
  // The sums are formed in 64 bits and cut to the range before narrowing, so an extreme point
  // cannot wrap round to the other side of the drawing.
  auto clamp = [](int64_t v) { return (int)std::clamp<int64_t>(v, -kFar, kFar); };
  auto at = [&](size_t i) { return std::pair<int, int>{clamp(pts[i].x + ox), clamp(pts[i].y + oy)}; };
  // the points' box, two points (x, y, x, y) at a time
  using Quad = int __attribute__((vector_size(16)));
  // The loop below loads two points as four ints, which holds only if POINT is two ints with no
  // padding.
  static_assert(sizeof(POINT) == 2 * sizeof(int));
  Quad lo = {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, hi = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  int i = 0;
  for (; i + 1 < count; i += 2) {
    Quad q;
    // memcpy is used because the point array need not have the 16-byte alignment of the vector
    // type.
    std::memcpy(&q, pts + i, sizeof q);
    lo = q < lo ? q : lo;
    hi = q > hi ? q : hi;
  }
  if (i < count) {
    // An odd last point fills both halves of the vector, so that it takes part in either half
    // without bringing in a foreign value.
    Quad q = {pts[i].x, pts[i].y, pts[i].x, pts[i].y};
    lo = q < lo ? q : lo;
    hi = q > hi ? q : hi;
  }
  int x0 = std::min(lo[0], lo[2]), y0 = std::min(lo[1], lo[3]), x1 = std::max(hi[0], hi[2]),
      y1 = std::max(hi[1], hi[3]);
  // The right and bottom sides are exclusive, hence the added 1. It is added after clamping.
  IRect box{clamp(x0 + ox), clamp(y0 + oy), clamp(x1 + ox) + 1, clamp(y1 + oy) + 1};
  // A solid or transparently styled polyline wholly inside one clip
  // rectangle and the image is stepped in place.
  if (count >= 2 && IsCosmetic(dc, dc->st.pen)) {
    DirectTarget tg;
    Pen* pen = dc->st.pen;
    if (DirectOk(dc, tg) && tg.clip->size() == 1) {
      Style style = CosmeticStyle(pen);
      IRect c = (*tg.clip)[0];
      // s is the same box in surface pixels. Both tests are needed: the clip is compared in device
      // coordinates and the image size in surface ones. StepPolylineInPlace checks nothing itself,
      // so a point outside would write outside the image.
      IRect s{box.x0 + (int)tg.origin.x, box.y0 + (int)tg.origin.y, box.x1 + (int)tg.origin.x,
              box.y1 + (int)tg.origin.y};
      bool gaps = dc->st.bkMode == OPAQUE && !style.dashes.empty();
      if (!gaps && box.x0 >= c.x0 && box.y0 >= c.y0 && box.x1 <= c.x1 && box.y1 <= c.y1 && s.x0 >= 0 && s.y0 >= 0 &&
          s.x1 <= tg.w && s.y1 <= tg.h) {
        dc->BeginDraw(&box);
        StepPolylineInPlace(dc, tg, pts, count, (int)(ox + tg.origin.x), (int)(oy + tg.origin.y), style,
                            Opaque(pen->dcPen ? dc->st.dcPen : pen->color));
        // BeginDraw takes device coordinates, while MarkDirty takes surface pixels.
        MarkDirty(dc, s);
        dc->EndDraw();
        return true;
      }
    }
  }
  // The lines that cannot be stepped in place, such as clipped ones or those with painted gaps, go
  // through the common path, which tests the pen and target again and returns false if they do not
  // fit.
  return DirectCosmeticLines(
      dc, [&] { return box; },
      [&](const Style& style, auto& sink) {
        CosmeticFigure(dc, (size_t)count, false, at, style, sink, dc->EffectiveClip().Box());
      });
}

// Dashed figures stroked with the dash list `d` (pen width w) where they can
// show: a figure reaching far outside the drawing is cut to the drawing's
// box, widened by far more than a cap or a join reaches, and each piece
// starts its dashes where the whole figure has them there (a dash list is
// stepped through dash by dash, so a figure millions of pixels long would
// cost that many steps).  Figures inside the box are stroked whole.
void StrokeDashes(DeviceContext* dc, cairo_t* cr, const std::vector<PathFigure>& figs, const std::vector<double>& d,
                  int w) {
  double period = 0;
  for (double e : d) period += e;
  const IRect c = dc->EffectiveClip().Box();
  // The margin grows with the pen. A pen 10 pixels wide gives 1084, so the cut ends with their
  // caps lie far outside what is shown.
  const double m = 6.0 * w + 1024;
  const double bx0 = c.x0 - m, by0 = c.y0 - m, bx1 = c.x1 + m, by1 = c.y1 + m;
  using Pt = std::pair<double, double>;
  auto inside = [&](const Pt& p) { return p.first >= bx0 && p.first <= bx1 && p.second >= by0 && p.second <= by1; };
  struct Piece {
    std::vector<Pt> pts;
    double offset;
  };
  std::vector<Piece> pieces;
  std::vector<PathFigure> whole;
  for (const PathFigure& f : figs) {
    // One point outside is enough to send a figure to the cutting below. Figures kept whole also
    // keep their closed flag, and with it the join at the starting point.
    if (f.pts.size() < 2 || std::all_of(f.pts.begin(), f.pts.end(), inside)) {
      whole.push_back(f);
      continue;
    }
    const size_t n = f.pts.size(), segs = f.closed ? n : n - 1;
    // The length walked from the figure's start, hidden parts included. It gives each piece its
    // place in the dash pattern.
    double along = 0;
    bool open = false;
    for (size_t i = 0; i < segs; ++i) {
      const Pt a = f.pts[i], b = f.pts[(i + 1) % n];
      const double dx = b.first - a.first, dy = b.second - a.second, len = std::hypot(dx, dy);
      // the part of the segment inside the box: t in [t0, t1]
      double t0 = 0, t1 = 1;
      // Narrows t0..t1 by one side of the box and returns false once nothing is left. A negative p
      // means the segment is entering across that side and a positive one that it is leaving. With
      // a.x = -100, dx = 400 and the left side at 0, t is 0.25, so the first quarter is cut off.
      auto cut = [&](double p, double q) {  // p t <= q
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        return t0 <= t1;
      };
      const bool shows =
          cut(-dx, a.first - bx0) && cut(dx, bx1 - a.first) && cut(-dy, a.second - by0) && cut(dy, by1 - a.second);
      if (!shows) {
        open = false;
      } else {
        // A new piece starts when the last one has ended or when this segment comes in from
        // outside. Otherwise the segment goes on with the open piece, which keeps the join at the
        // shared point.
        if (!open || t0 > 0) {
          pieces.push_back({{{a.first + t0 * dx, a.second + t0 * dy}}, std::fmod(along + t0 * len, period)});
          open = true;
        }
        pieces.back().pts.push_back({a.first + t1 * dx, a.second + t1 * dy});
        // The segment leaves the box before its end, so whatever shows next must begin a piece of
        // its own.
        if (t1 < 1) open = false;
      }
      along += len;
    }
  }
  if (!whole.empty()) {
    cairo_set_dash(cr, d.data(), (int)d.size(), 0);
    PathOf(cr, whole, 0.5, false);
    cairo_stroke(cr);
  }
  for (const Piece& p : pieces) {
    // Each piece needs its own stroke call, because the dash offset belongs to the context and not
    // to the path.
    cairo_set_dash(cr, d.data(), (int)d.size(), p.offset);
    cairo_new_path(cr);
    cairo_move_to(cr, ClampCoord(p.pts[0].first + 0.5), ClampCoord(p.pts[0].second + 0.5));
    for (size_t i = 1; i < p.pts.size(); ++i)
      cairo_line_to(cr, ClampCoord(p.pts[i].first + 0.5), ClampCoord(p.pts[i].second + 0.5));
    cairo_stroke(cr);
  }
}

void Stroke(DeviceContext* dc, cairo_t* cr, const std::vector<PathFigure>& figs) {
  Pen* pen = dc->st.pen;
  COLORREF color = pen->dcPen ? dc->st.dcPen : pen->color;
  // One-pixel lines on an image are filled as the rectangles of their runs, so that the pixels are
  // those of the stepping and not those of Cairo's stroker. Other targets get a real stroke of
  // width 1.
  if (IsCosmetic(dc, pen) && dc->raster) {
    Style style = CosmeticStyle(pen);
    Runs runs;
    CosmeticRuns(dc, figs, style, runs);
    // The runs of segments that meet or double back overlap: every covered
    // pixel is painted once, whatever rule filled the figure before.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (dc->st.bkMode == OPAQUE && !style.dashes.empty() && !runs.off.empty()) {
      // Gaps are filled before dashes, the same order as in DirectCosmeticLines, so that both ways
      // give the same pixels where lines cross.
      SetSourceColor(cr, dc->st.bk);
      for (const IRect& r : runs.off) cairo_rectangle(cr, r.x0, r.y0, r.W(), r.H());
      cairo_fill(cr);
    }
    SetSourceColor(cr, color);
    for (const IRect& r : runs.on) cairo_rectangle(cr, r.x0, r.y0, r.W(), r.H());
    cairo_fill(cr);
    return;
  }
  int w = IsCosmetic(dc, pen) ? 1 : DeviceWidth(dc, pen);
  cairo_set_line_width(cr, w);
  // The list stays empty for pens that are not geometric, so those reaching this point are stroked
  // solid whatever their style.
  std::vector<double> d;
  if (pen->ext && pen->geometric) {
    cairo_set_line_cap(cr, pen->endcap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                           : pen->endcap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT
                                                           : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, pen->join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                            : pen->join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                         : CAIRO_LINE_JOIN_ROUND);
    // The named styles count in pen widths: PS_DASH with a pen 4 pixels wide is 12 on and 4 off. A
    // user style gives lengths in logical units and is scaled by the mapping instead.
    double unit = w;
    switch (pen->style) {
      case PS_DASH: d = {3, 1}; break;
      case PS_DOT: d = {1, 1}; break;
      case PS_DASHDOT: d = {3, 1, 1, 1}; break;
      case PS_DASHDOTDOT: d = {3, 1, 1, 1, 1, 1}; break;
      case PS_USERSTYLE:
        unit = std::fabs(dc->ScaleX());
        for (DWORD e : pen->user) d.push_back((double)e);
        break;
      default: break;
    }
    for (double& e : d) e *= unit;
    // Cairo puts the context in an error state when given dashes that are all zero, so such a list
    // is dropped and the line drawn solid.
    bool any = false;
    for (double e : d) any = any || e > 0;
    if (!any) d.clear();
  } else {
    cairo_set_line_cap(cr, w > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, w > 1 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
  }
  if (pen->ext && pen->brushStyle == BS_PATTERN && pen->pattern) {
    UsePattern(dc, cr, PatternSurface(dc, *pen->pattern, pen->patternMono));
  } else if (pen->ext && pen->brushStyle == BS_HATCHED) {
    Brush tmp;
    tmp.style = BS_HATCHED;
    // The limit keeps the index inside the six rows of kHatch.
    tmp.hatch = (int)std::min<ULONG_PTR>(pen->brushHatch, HS_DIAGCROSS);
    tmp.color = color;
    SetBrushSource(dc, cr, &tmp);
  } else {
    SetSourceColor(cr, color);
  }
  if (d.empty()) {
    PathOf(cr, figs, 0.5, false);
    cairo_stroke(cr);
  } else {
    StrokeDashes(dc, cr, figs, d, w);
    // Leaves the context without dashes for whatever is drawn next.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

IRect FigureBounds(const std::vector<PathFigure>& figs, int pad) {
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const PathFigure& f : figs)
    for (auto& p : f.pts) {
      x0 = std::min(x0, p.first), y0 = std::min(y0, p.second);
      x1 = std::max(x1, p.first), y1 = std::max(y1, p.second);
    }
  // The limits are still crossed when there were no points. The empty box then makes PaintOp
  // return without drawing.
  if (x0 > x1) return {};
  // Clamping comes before the conversion to int, and the added 1 makes the far sides exclusive.
  // Points from 2.5 to 7.2 with a pad of 1 give 1 to 10.
  return {(int)std::floor(ClampCoord(x0)) - pad, (int)std::floor(ClampCoord(y0)) - pad,
          (int)std::ceil(ClampCoord(x1)) + pad + 1, (int)std::ceil(ClampCoord(y1)) + pad + 1};
}

}  // namespace

// The common end of the shape and path calls. It first drops parts that would paint nothing, then
// tries the two direct writers, and goes through PaintOp when they decline. The direct writers
// each handle one part, so a figure with both fill and outline takes the PaintOp route.
void DrawFigures(DeviceContext* dc, const std::vector<PathFigure>& figs, bool fill, bool stroke) {
  Pen* pen = dc->st.pen;
  Brush* brush = dc->st.brush;
  bool doFill = fill && brush && brush->style != BS_NULL;
  bool doStroke = stroke && pen && pen->style != PS_NULL;
  if (!doFill && !doStroke) return;
  if (!doFill && DirectCosmeticStroke(dc, figs)) return;
  // A convex figure's fill without outline straight into the image.
  if (doFill && !doStroke && DirectConvexFill(dc, figs)) return;
  int pad = doStroke ? DeviceWidth(dc, pen) + 2 : 1;
  PaintOp(
      dc, FigureBounds(figs, pad),
      [&](cairo_t* cr) {
        // The fill comes first so that the outline lies on top of it. Both are drawn in one
        // PaintOp call, so in a mix other than copy each pixel is combined once with its final
        // colour, not first with the brush and then with the pen.
        if (doFill) {
          PathOf(cr, figs, 0.0, true);
          cairo_set_fill_rule(cr, dc->st.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
          SetBrushSource(dc, cr, brush);
          cairo_fill(cr);
        }
        if (doStroke) Stroke(dc, cr, figs);
      },
      dc->st.rop2);
}

// ---- shape figures -----------------------------------------------------------------------------------------------
namespace {

using Pts = std::vector<std::pair<double, double>>;

// Kept in double so that centres and radii may fall on halves.
struct Box {
  double x0, y0, x1, y1;  // pixel indices of the outline: x0..x1 inclusive
};

// The outline box of a Rectangle/Ellipse call, with PS_INSIDEFRAME applied.
Box ShapeBox(DeviceContext* dc, int l, int t, int r, int b) {
  IRect d = dc->DevRect(l, t, r, b);
  Box box{(double)d.x0, (double)d.y0, (double)d.x1 - 1, (double)d.y1 - 1};
  Pen* pen = dc->st.pen;
  // A wide inside-frame pen has its outline moved in by half its width, rounded down: 2 pixels on
  // each side for width 5. A one-pixel pen already lies inside and is not moved.
  if (pen && pen->style == PS_INSIDEFRAME && !IsCosmetic(dc, pen)) {
    double h = DeviceWidth(dc, pen) / 2.0;
    box = {box.x0 + std::floor(h), box.y0 + std::floor(h), box.x1 - std::floor(h), box.y1 - std::floor(h)};
  }
  return box;
}

// The number of straight pieces in a full turn, about one for every two pixels of circumference at
// the larger radius. Radius 100 gives 314, and the limits are 16 and 4096.
int Steps(double rx, double ry) { return (int)std::clamp(2 * M_PI * std::max(rx, ry) / 2.0, 16.0, 4096.0); }

// Appends points and does not clear out, so several arcs can be chained into one outline. Both
// ends are included, giving n + 1 points. As y grows downwards, a positive sweep runs clockwise on
// the screen.
void ArcPoints(Pts& out, double cx, double cy, double rx, double ry, double a0, double sweep) {
  int n = std::max(2, (int)std::ceil(Steps(rx, ry) * std::fabs(sweep) / (2 * M_PI)));
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
}

enum class ArcKind { Arc, Pie, Chord };

PathFigure ArcFigure(DeviceContext* dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2, ArcKind kind) {
  Box box = ShapeBox(dc, l, t, r, b);
  double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  double rx = (box.x1 - box.x0) / 2, ry = (box.y1 - box.y0) / 2;
  double sx = dc->DevX(x1), sy = dc->DevY(y1), ex = dc->DevX(x2), ey = dc->DevY(y2);
  // Dividing by the radii turns the ellipse into a circle, so the angle fits the parameter used by
  // ArcPoints. A radius of 0 is replaced by 1 to avoid dividing by zero.
  double a0 = std::atan2((sy - cy) / (ry ? ry : 1), (sx - cx) / (rx ? rx : 1));
  double a1 = std::atan2((ey - cy) / (ry ? ry : 1), (ex - cx) / (rx ? rx : 1));
  // Directions are as seen on the device: counter-clockwise on the screen is
  // towards smaller angles (y grows downwards), whatever the mapping mode.
  bool ccw = dc->st.arcDir == AD_COUNTERCLOCKWISE;
  double sweep;
  if (ccw) {
    // The sweep is forced to the sign of the drawing direction. From 0 to a quarter turn it
    // becomes minus three quarters when drawn counter-clockwise. Equal angles give a full turn,
    // not an empty arc.
    sweep = a1 - a0;
    if (sweep >= 0) sweep -= 2 * M_PI;
  } else {
    sweep = a1 - a0;
    if (sweep <= 0) sweep += 2 * M_PI;
  }
  PathFigure f;
  ArcPoints(f.pts, cx, cy, rx, ry, a0, sweep);
  // The centre joins the outline as its last point, and closing the figure then draws the second
  // radius. A chord has no such point and is closed straight from end to start.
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
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    // Points are rounded to whole pixels, which also lets DirectConvexFill take the figure, as it
    // turns down fractional coordinates.
    f.pts.push_back({std::round(cx + rx * std::cos(a)), std::round(cy + ry * std::sin(a))});
  }
  // drop repeated pixels
  Pts clean;
  for (auto& p : f.pts)
    if (clean.empty() || clean.back() != p) clean.push_back(p);
  // The outline runs round to its start, so the last pixel may equal the first. A figure of a
  // single pixel is kept.
  if (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
  f.pts = clean;
  f.closed = true;
  return f;
}

PathFigure RectFigure(DeviceContext* dc, int l, int t, int r, int b) {
  Box box = ShapeBox(dc, l, t, r, b);
  PathFigure f;
  f.pts = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
  f.closed = true;
  return f;
}

PathFigure RoundRectFigure(DeviceContext* dc, int l, int t, int r, int b, int w, int h) {
  Box box = ShapeBox(dc, l, t, r, b);
  // The corner radii are half the given ellipse size and at most half the box, so that opposite
  // corners cannot overlap.
  double rx = std::min(std::fabs(w * dc->ScaleX()) / 2, (box.x1 - box.x0) / 2);
  double ry = std::min(std::fabs(h * dc->ScaleY()) / 2, (box.y1 - box.y0) / 2);
  PathFigure f;
  f.closed = true;
  if (rx < 1 || ry < 1) return RectFigure(dc, l, t, r, b);
  // Four quarter turns, clockwise from the top right corner. The straight edges need no points of
  // their own, since each arc's last point is joined to the first point of the next.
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
  Pen* pen = dc->st.pen;
  Brush* brush = dc->st.brush;
  bool noPen = !pen || pen->style == PS_NULL;
  // Extended pens are left to the general path. PS_INSIDEFRAME counts as solid here because a
  // one-pixel outline is not moved inwards.
  bool solidPen = pen && !pen->ext && (pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME) && IsCosmetic(dc, pen);
  bool noBrush = !brush || brush->style == BS_NULL;
  bool hatch = !noBrush && brush->style == BS_HATCHED && brush->hatch >= 0 && brush->hatch < 6;
  if ((!noPen && !solidPen) || (!noBrush && brush->style != BS_SOLID && !hatch)) return false;
  DirectTarget tg;
  if (!DirectOk(dc, tg)) return false;
  Box box = ShapeBox(dc, l, t, r, b);
  int x0 = (int)box.x0, y0 = (int)box.y0, x1 = (int)box.x1, y1 = (int)box.y1;
  if (x1 <= x0 || y1 <= y0) return false;  // lines and points keep the general rule
  IRect drawn{x0, y0, x1 + 1, y1 + 1};
  dc->BeginDraw(&drawn);
  IRect dirty{};
  // The fill stops before column x1 and row y1. With a pen the outline covers them, and without
  // one they stay unpainted, as in the general fill.
  if (hatch)
    HatchDirect(tg, {x0, y0, x1, y1}, kHatch[brush->hatch], dc->st.brushOrg, Opaque(brush->color), Opaque(dc->st.bk),
                dc->st.bkMode == OPAQUE, dirty);
  else if (!noBrush) FillDirect(tg, {x0, y0, x1, y1}, Opaque(brush->dcBrush ? dc->st.dcBrush : brush->color), dirty);
  if (solidPen) {
    uint32_t p = Opaque(pen->dcPen ? dc->st.dcPen : pen->color);
    IRect box2 = dc->EffectiveClip().Box();
    // The edges do not overlap: the top and bottom rows own the corners, and the two columns run
    // between them.
    for (const IRect& e : {IRect{x0, y0, x1 + 1, y0 + 1}, IRect{x0, y1, x1 + 1, y1 + 1}, IRect{x0, y0 + 1, x0 + 1, y1},
                           IRect{x1, y0 + 1, x1 + 1, y1}})
      FillDirect(tg, e.Intersect(box2), p, dirty);
    // Moves the style position by the length of the outline, as stepping the four sides would. An
    // outline from 0 to 9 across and 0 to 4 down adds 26.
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
  // With scaling, the position is rounded to a whole pixel, so points are whole device coordinates
  // on either route.
  return {(double)dc->IDevX(p.x), (double)dc->IDevY(p.y)};
}

// Draws the figures, or adds them to the path under construction.
BOOL Emit(DeviceContext* dc, std::vector<PathFigure> figs, bool fill) {
  // While a path is being recorded nothing is drawn and the fill flag has no effect, since the
  // call that later uses the path decides. Clearing figureOpen makes the next line start a figure
  // of its own.
  if (dc->inPath) {
    for (auto& f : figs) dc->path.push_back(std::move(f));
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
  // No pen means nothing to draw, which counts as done, so the caller does not build a figure for
  // it.
  if (!pen || pen->style == PS_NULL) return true;
  return DirectCosmeticPolyline(dc, pts, count, (int64_t)dc->st.vpOrg.x - dc->st.winOrg.x,
                                (int64_t)dc->st.vpOrg.y - dc->st.winOrg.y);
}

void PathLineTo(DeviceContext* dc, std::pair<double, double> to) {
  // A figure is opened when its first line arrives and begins at the current position, so moves
  // alone add nothing to the path. The caller must therefore update st.cur after this call and not
  // before.
  if (!dc->figureOpen || dc->path.empty()) {
    PathFigure f;
    f.pts.push_back(Dev(dc, dc->st.cur));
    dc->path.push_back(f);
    dc->figureOpen = true;
  }
  dc->path.back().pts.push_back(to);
}

void Bezier(Pts& out, std::pair<double, double> p0, std::pair<double, double> p1, std::pair<double, double> p2,
            std::pair<double, double> p3) {
  // The length of the control polygon sets the number of pieces, about one for every three pixels:
  // 300 pixels give 100 pieces. The limits are 4 and 1024.
  double len = std::hypot(p1.first - p0.first, p1.second - p0.second) +
               std::hypot(p2.first - p1.first, p2.second - p1.second) +
               std::hypot(p3.first - p2.first, p3.second - p2.second);
  int n = std::clamp((int)(len / 3), 4, 1024);
  // The start point is left out because the caller already has it. At i = n, u is 0 and the point
  // is exactly p3, so the next curve can start from the last point added.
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

// Passing null brings back the built-in table.
void quilex::SetSysColorSource(COLORREF (*source)(int)) { quilex::gdi::gSysColorSource = source; }
COLORREF quilex::SysColorForDrawing(int index) { return quilex::gdi::SysColor(index); }

// ---- lines
// -----------------------------------------------------------------------------------------------------------
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  // The old position is handed out before it is overwritten.
  if (old) *old = dc->st.cur;
  dc->st.cur = {x, y};
  // A move ends the figure under construction, so the next line begins a new one at the new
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
    thread_local bool busy = false;
    std::vector<PathFigure> own;
    // An inner call that finds the kept figure in use works on its own vector, since changing the
    // kept one would alter the figure the outer call is still drawing.
    std::vector<PathFigure>& figs = busy ? own : kept;
    if (figs.empty()) figs.resize(1);
    figs[0].pts.assign({Dev(dc, dc->st.cur), Dev(dc, to)});
    // Just the call that set the flag clears it. An inner call clearing it would make the kept
    // figure look free too early.
    bool outer = !busy;
    busy = true;
    DrawFigures(dc, figs, false, true);
    if (outer) busy = false;
  }
  // The position moves last, because each branch above still reads the old one as the start of the
  // line.
  dc->st.cur = to;
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts || count < 2) return FALSE;
  // A path must record the points, so the direct route is tried just outside one. Unlike
  // PolylineTo, this call does not touch the current position.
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

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts) return FALSE;
  if (dc->inPath) {
    for (DWORD i = 0; i < count; ++i) PathLineTo(dc, Dev(dc, pts[i]));
  } else if (count) {
    PathFigure f;
    f.pts.push_back(Dev(dc, dc->st.cur));
    for (DWORD i = 0; i < count; ++i) f.pts.push_back(Dev(dc, pts[i]));
    DrawFigures(dc, {f}, false, true);
  }
  // With a count of 0 the call succeeds and the position stays where it was.
  if (count) dc->st.cur = pts[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD n) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !pts || !counts) return FALSE;
  std::vector<PathFigure> figs;
  size_t k = 0;
  for (DWORD i = 0; i < n; ++i) {
    // A count below 2 fails the whole call. Nothing has been drawn by then, because the figures
    // are emitted together at the end.
    if (counts[i] < 2) return FALSE;
    PathFigure f;
    for (DWORD j = 0; j < counts[i]; ++j) f.pts.push_back(Dev(dc, pts[k++]));
    figs.push_back(std::move(f));
  }
  return Emit(dc, figs, false);
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  INT c[1] = {count};
  return PolyPolygon(hdc, pts, c, 1);
}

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
  // The polygons go out as one set, so the fill rule works across them. In alternate mode, a
  // polygon lying inside another makes a hole.
  return Emit(dc, figs, true);
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count) {
  DeviceContext* dc = DC(hdc);
  // One start point and three more for each curve: 4, 7, 10 and so on.
  if (!dc || !pts || count < 4 || (count - 1) % 3) return FALSE;
  PathFigure f;
  f.pts.push_back(Dev(dc, pts[0]));
  // Each curve starts at the last point of the one before. Bezier takes its points by value, so
  // the reference from back() does no harm when the vector grows.
  for (DWORD i = 1; i + 2 < count; i += 3)
    Bezier(f.pts, f.pts.back(), Dev(dc, pts[i]), Dev(dc, pts[i + 1]), Dev(dc, pts[i + 2]));
  return Emit(dc, {f}, false);
}

BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count) {
  DeviceContext* dc = DC(hdc);
  // The current position serves as the first point, so the count is a plain multiple of three
  // here, not one more as in PolyBezier.
  if (!dc || !pts || count % 3) return FALSE;
  Pts out;
  auto start = Dev(dc, dc->st.cur);
  auto last = start;
  for (DWORD i = 0; i + 2 < count; i += 3) {
    Bezier(out, last, Dev(dc, pts[i]), Dev(dc, pts[i + 1]), Dev(dc, pts[i + 2]));
    last = out.back();
  }
  if (dc->inPath) {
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
  f.pts.insert(f.pts.end(), arc.pts.begin(), arc.pts.end());
  auto end = arc.pts.back();
  if (dc->inPath) {
    // Point 0 is the current position, which PathLineTo adds itself when it opens a figure, so the
    // loop starts at 1.
    for (size_t i = 1; i < f.pts.size(); ++i) PathLineTo(dc, f.pts[i]);
  } else {
    DrawFigures(dc, {f}, false, true);
  }
  // The position becomes the end of the arc, turned back into logical units and rounded.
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

BOOL AngleArc(HDC hdc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  double cx = dc->DevX(x), cy = dc->DevY(y);
  // The scale may be negative when an axis is flipped, but a radius must not be.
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

// ---- rectangles and regions with brushes ----------------------------------------------------------------------------
namespace {
// Brushes given as a system colour index + 1.
Brush* BrushArg(HBRUSH h, Brush& tmp) {
  // Handle values 1 to 31 are not real handles: 6 stands for system colour 5. The pointer returned
  // may be to the caller's tmp, which must therefore live as long as the brush is used.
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
  // The direct route can copy and nothing else. When it declines it has drawn nothing, so the
  // general route starts on an untouched target.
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
  // Without scaling the whole region is shifted at once. With scaling each rectangle is converted
  // by itself and the results joined, since rounding may make neighbours meet or overlap.
  if (dc->ScaleX() == 1 && dc->ScaleY() == 1) {
    Rgn r = rgn;
    r.Translate(dc->st.vpOrg.x - dc->st.winOrg.x, dc->st.vpOrg.y - dc->st.winOrg.y);
    return r;
  }
  Rgn out;
  for (const IRect& r : rgn.Rects()) out.UnionRect(dc->DevRect(r.x0, r.y0, r.x1, r.y1));
  return out;
}

// XOR with white flips each colour bit, so doing it a second time restores the picture.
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
  // The rectangle is tried directly first, which avoids building a region in the common case.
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
  // Taking the inside away leaves a border one device pixel wide, whatever the scaling.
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
  // A dot is set where the distance from the left side plus phase is even. The bottom row passes h
  // - 1 as its phase, so the dots fit one chessboard over the whole border. For a rectangle 5 wide
  // and 4 high, the top has dots at 0, 2 and 4 and the bottom at 1 and 3.
  auto row = [&](int y, long long phase) {
    if (y < seen.y0 || y >= seen.y1) return;
    for (long long x = seen.x0 + ((((long long)seen.x0 - d.x0 + phase) & 1) ? 1 : 0); x < seen.x1; x += 2)
      dots.push_back({(int)x, y, (int)x + 1, y + 1});
  };
  auto column = [&](int x, long long phase) {
    if (x < seen.x0 || x >= seen.x1) return;
    // The columns leave out the top and bottom rows, whose dots have already been made.
    const long long y0 = std::max<long long>(seen.y0, (long long)d.y0 + 1),
                    y1 = std::min<long long>(seen.y1, (long long)d.y1 - 1);
    for (long long y = y0 + (((y0 - d.y0 + phase) & 1) ? 1 : 0); y < y1; y += 2)
      dots.push_back({x, (int)y, x + 1, (int)y + 1});
  };
  row(d.y0, 0);
  // In a rectangle one pixel high the top and bottom rows are the same, and its dots must not be
  // listed twice. The width test below does the same for the columns.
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
  // A border asked for is at least one pixel thick even when scaling shrinks it below that. A
  // width or height of exactly 0 stays 0 and gives no border on those sides.
  int dw = std::max(1, (int)std::lround(w * std::fabs(dc->ScaleX())));
  int dh = std::max(1, (int)std::lround(h * std::fabs(dc->ScaleY())));
  if (w == 0) dw = 0;
  if (h == 0) dh = 0;
  Rgn inner = outer;
  // A point is inside if the points dw to its left and right and dh above and below it also belong
  // to the region. For a region from 0 to 10 and dw = 2, the shifts leave 2 to 8, so the border is
  // 0 to 2 and 8 to 10. Each pass shifts a fresh copy of the outer region, so the shifts do not
  // add up.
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
  // The colour is reduced to what the target can show, and that value is returned, so it may
  // differ from the one asked for.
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
  // The clip test used device coordinates. The surface needs the origin added and a test of its
  // own, because the clip may reach beyond the image.
  int sx = dx + dc->origin.x, sy = dy + dc->origin.y;
  cairo_surface_t* s = dc->surface;
  if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(s) || sy >= cairo_image_surface_get_height(s))
    return CLR_INVALID;
  dc->BeginDraw();
  cairo_surface_flush(s);
  uint32_t p =
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + (size_t)sy * cairo_image_surface_get_stride(s))[sx];
  return FromPixel(p & 0xFFFFFF);
}

// ---- paths
// -----------------------------------------------------------------------------------------------------------------
BOOL BeginPath(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  // Starting a path throws away an earlier one, whether it was finished or not.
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
  // The path stays stored until a call takes it, and pathReady is what those calls test.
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
  // Just the last figure is closed. Later lines start a new figure at the current position, which
  // this call does not change.
  dc->path.back().closed = true;
  dc->figureOpen = false;
  return TRUE;
}

namespace {
// Hands the finished path over and leaves the DC without one, so each path can be used once. A
// moved-from vector has no guaranteed content, hence the clear.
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
  // Closing every figure makes the outline follow the same edges as the fill, which closes open
  // figures anyway.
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
  // Open figures are passed without their closed flag, so just their points and the DC's fill mode
  // shape the region.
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
  // The clip is set from a temporary region object, which is deleted whether or not the call
  // succeeds.
  int res = ExtSelectClipRgn(hdc, h, mode);
  DeleteObject(h);
  return res != ERROR;
}

int GetPath(HDC hdc, LPPOINT pts, LPBYTE types, int count) {
  DeviceContext* dc = DC(hdc);
  // Reads the path without taking it, so it can still be stroked or filled afterwards.
  if (!dc || !dc->pathReady) return -1;
  int n = 0;
  for (const auto& f : dc->path) n += (int)f.pts.size();
  // A count of 0 asks for the number of points and needs no buffers. Any other count must cover
  // all points, because nothing is written in part.
  if (count == 0) return n;
  if (count < n || !pts || !types) return -1;
  int k = 0;
  for (const auto& f : dc->path) {
    for (size_t i = 0; i < f.pts.size(); ++i, ++k) {
      pts[k] = {(LONG)std::lround(dc->LogX(f.pts[i].first)), (LONG)std::lround(dc->LogY(f.pts[i].second))};
      types[k] = i == 0 ? 6 /* move */ : 2 /* line */;
      // The close flag is added to the last point's type, so a closed figure of lines ends with 3.
      if (f.closed && i + 1 == f.pts.size()) types[k] |= 1;
    }
  }
  return n;
}
