// Text runs drawn straight into image pixels (see text_glyphs.h).
#include "text_glyphs.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace quilex::gdi {

namespace {

// Masks wider or taller than this are left to Pango (and to Cairo's own
// glyph cache): a page of text never has them.
constexpr int kMaxMaskSide = 256;
// Masks kept per thread; past it the store starts again (runs keep the
// masks they hold).
constexpr size_t kMaxMasks = 8192;

// The coverage Cairo gives glyph `glyph` of `font` at a whole-pixel origin,
// cut to its nonzero pixels; null when it cannot be taken whole.
std::shared_ptr<const GlyphMask> Render(cairo_scaled_font_t* font, unsigned long glyph) {
  cairo_glyph_t g{glyph, 0, 0};
  cairo_text_extents_t e;
  cairo_scaled_font_glyph_extents(font, &g, 1, &e);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return nullptr;
  auto mask = std::make_shared<GlyphMask>();
  if (e.width <= 0 || e.height <= 0) return mask;  // nothing to draw (a space)
  // the ink box with a margin: coverage reaching the margin's edge could be cut
  const double x0 = std::floor(e.x_bearing) - 2, y0 = std::floor(e.y_bearing) - 2;
  const double x1 = std::ceil(e.x_bearing + e.width) + 2, y1 = std::ceil(e.y_bearing + e.height) + 2;
  if (!(x1 - x0 <= kMaxMaskSide && y1 - y0 <= kMaxMaskSide)) return nullptr;
  const int w = (int)(x1 - x0), h = (int)(y1 - y0);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_scaled_font(cr, font);
  g.x = -x0;
  g.y = -y0;
  cairo_show_glyphs(cr, &g, 1);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int bx0 = w, by0 = h, bx1 = 0, by1 = 0;
  for (int y = 0; ok && data && y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (data[(size_t)y * stride + x]) {
        bx0 = std::min(bx0, x), bx1 = std::max(bx1, x + 1);
        by0 = std::min(by0, y), by1 = std::max(by1, y + 1);
      }
  std::shared_ptr<const GlyphMask> out = mask;
  if (!ok || !data || bx0 == 0 || by0 == 0 || bx1 == w || by1 == h) {
    out = (ok && data && bx0 == w) ? mask : nullptr;  // empty, or cut at the edge
  } else {
    mask->x = bx0 + (int)x0, mask->y = by0 + (int)y0;
    mask->w = bx1 - bx0, mask->h = by1 - by0;
    mask->coverage.resize((size_t)mask->w * mask->h);
    for (int y = 0; y < mask->h; ++y)
      std::copy_n(data + (size_t)(by0 + y) * stride + bx0, mask->w, mask->coverage.begin() + (ptrdiff_t)y * mask->w);
  }
  cairo_surface_destroy(s);
  return out;
}

struct MaskKey {
  cairo_scaled_font_t* font;
  unsigned long glyph;
  bool operator==(const MaskKey& o) const { return font == o.font && glyph == o.glyph; }
};
struct MaskKeyHash {
  size_t operator()(const MaskKey& k) const {
    return std::hash<const void*>()(k.font) ^ (std::hash<unsigned long>()(k.glyph) * 0x9E3779B97F4A7C15ull);
  }
};

// Masks by font and glyph, per thread.  The store holds a reference to each
// font it names, so that no other font takes its address while it is here.
struct MaskStore {
  std::unordered_map<MaskKey, std::shared_ptr<const GlyphMask>, MaskKeyHash> masks;
  std::unordered_map<cairo_scaled_font_t*, int> fonts;
  ~MaskStore() { Clear(); }
  void Clear() {
    masks.clear();
    for (auto& [font, n] : fonts) cairo_scaled_font_destroy(font);
    fonts.clear();
  }
  // The mask of a glyph; `known` false when it could not be made.
  std::shared_ptr<const GlyphMask> Get(cairo_scaled_font_t* font, unsigned long glyph, bool& known) {
    auto it = masks.find(MaskKey{font, glyph});
    if (it == masks.end()) {
      if (masks.size() >= kMaxMasks) Clear();
      if (fonts.emplace(font, 0).second) cairo_scaled_font_reference(font);
      it = masks.emplace(MaskKey{font, glyph}, Render(font, glyph)).first;
    }
    known = it->second != nullptr;
    return it->second;
  }
};
MaskStore& Masks() {
  thread_local MaskStore store;
  return store;
}

IRect Union(const IRect& a, const IRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

IRect BoxOf(const GlyphRun::Glyph& g) {
  return {g.x + g.mask->x, g.y + g.mask->y, g.x + g.mask->x + g.mask->w, g.y + g.mask->y + g.mask->h};
}

// Whether two glyphs cover one pixel both.
bool Collide(const GlyphRun::Glyph& a, const GlyphRun::Glyph& b) {
  const IRect ba = BoxOf(a), both = ba.Intersect(BoxOf(b));
  for (int y = both.y0; y < both.y1; ++y)
    for (int x = both.x0; x < both.x1; ++x) {
      const int ax = x - (a.x + a.mask->x), ay = y - (a.y + a.mask->y);
      const int bx = x - (b.x + b.mask->x), by = y - (b.y + b.mask->y);
      if (a.mask->coverage[(size_t)ay * a.mask->w + ax] && b.mask->coverage[(size_t)by * b.mask->w + bx]) return true;
    }
  return false;
}

// Pango units to whole pixels; false when the value falls between pixels.
bool WholePixels(int64_t units, int& px) {
  if (units % PANGO_SCALE != 0 || units / PANGO_SCALE > INT_MAX / 2 || units / PANGO_SCALE < INT_MIN / 2) return false;
  px = (int)(units / PANGO_SCALE);
  return true;
}

// Each byte of x times a / 255, rounded as Cairo's image backend (the pixel
// library) rounds: t = x * a + 128, (t + (t >> 8)) >> 8, two bytes at a time.
inline uint32_t MulBytes(uint32_t x, uint32_t a) {
  uint32_t rb = (x & 0xFF00FFu) * a + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t ag = ((x >> 8) & 0xFF00FFu) * a + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}
// An opaque source s through coverage m over d: s * m + d * (255 - m) per
// byte (never above 255, so no byte carries into the next).
inline uint32_t Over(uint32_t s, uint32_t d, uint32_t m) { return MulBytes(s, m) + MulBytes(d, 255 - m); }

// Over for n pixels of a row with their coverage; four at a time where the
// processor has the vector instructions (the same sums, 16 bits per byte).
void OverSpan(uint32_t* row, const uint8_t* cov, int n, uint32_t s) {
  int i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), c80 = _mm_set1_epi16(0x80),
                c101 = _mm_set1_epi16(0x101);
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32((int)s), zero);  // two pixels, 16 bits a byte
  auto mul = [&](__m128i x, __m128i a) { return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), c80), c101); };
  for (; i + 4 <= n; i += 4) {
    uint32_t c4;
    std::memcpy(&c4, cov + i, 4);
    if (c4 == 0) continue;
    __m128i m = _mm_cvtsi32_si128((int)c4);
    m = _mm_unpacklo_epi8(m, m);
    m = _mm_unpacklo_epi16(m, m);  // each coverage byte four times
    const __m128i mlo = _mm_unpacklo_epi8(m, zero), mhi = _mm_unpackhi_epi8(m, zero);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i lo = _mm_add_epi16(mul(src, mlo), mul(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(c255, mlo)));
    const __m128i hi = _mm_add_epi16(mul(src, mhi), mul(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(c255, mhi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i)
    if (cov[i]) row[i] = Over(s, row[i], cov[i]);
}

// Composited runs kept per thread, in pixels: past it runs are composited
// glyph by glyph each time (a page of cells at a large zoom keeps a few
// million).
constexpr size_t kMaxTintedPixels = 4u << 20;
constexpr int kMaxTintedRun = 64 * 1024;  // pixels of one run
thread_local size_t t_tintedPixels = 0;

// Whether all n pixels of a row hold `back`.
bool RowHolds(const uint32_t* row, int n, uint32_t back) {
#ifdef __SSE2__
  if (n >= 4) {
    const __m128i back4 = _mm_set1_epi32((int)back);
    __m128i all = _mm_cmpeq_epi32(back4, back4);
    int i = 0;
    for (; i + 4 <= n; i += 4)
      all = _mm_and_si128(all, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), back4));
    // the last four, overlapping the ones before
    all = _mm_and_si128(all, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + n - 4)), back4));
    return _mm_movemask_epi8(all) == 0xFFFF;
  }
#endif
  bool ok = true;
  for (int i = 0; i < n; ++i) ok &= row[i] == back;
  return ok;
}

// The run's ink box composited in `text` over `back`, or null when it is
// too large to keep.
const uint32_t* TintedRun(const GlyphRun& run, uint32_t text, uint32_t back) {
  GlyphRun::Tinted& t = run.tinted;
  if (!t.pixels.empty() && t.text == text && t.back == back) return t.pixels.data();
  const int w = run.ink.W(), h = run.ink.H();
  const size_t n = (size_t)w * h;
  if (w <= 0 || h <= 0 || n > (size_t)kMaxTintedRun) return nullptr;
  if (t.pixels.empty() && t_tintedPixels + n > kMaxTintedPixels) return nullptr;
  if (t.pixels.empty()) t_tintedPixels += n;
  t.text = text, t.back = back;
  t.pixels.assign(n, back);
  // no pixel is covered twice: each takes the one glyph over it
  for (const GlyphRun::Glyph& g : run.glyphs) {
    const GlyphMask& m = *g.mask;
    const int x0 = g.x + m.x - run.ink.x0, y0 = g.y + m.y - run.ink.y0;
    for (int yy = 0; yy < m.h; ++yy)
      for (int xx = 0; xx < m.w; ++xx)
        if (const uint8_t c = m.coverage[(size_t)yy * m.w + xx])
          t.pixels[(size_t)(y0 + yy) * w + (x0 + xx)] = Over(text, back, c);
  }
  return t.pixels.data();
}

// Draws the part `area` (surface pixels) of the run, whose ink box's corner
// lies at surface (ix, iy), by copying its composited pixels when every
// pixel of the part holds one colour; false, with nothing drawn, otherwise.
bool CopyTinted(const GlyphRun& run, const DirectTarget& t, int ix, int iy, uint32_t pixel, const IRect& area) {
  const uint32_t back = reinterpret_cast<const uint32_t*>(t.data + (size_t)area.y0 * t.stride)[area.x0];
  for (int py = area.y0; py < area.y1; ++py)
    if (!RowHolds(reinterpret_cast<const uint32_t*>(t.data + (size_t)py * t.stride) + area.x0, area.W(), back))
      return false;
  const uint32_t* tinted = TintedRun(run, pixel, back);
  if (!tinted) return false;
  const int w = run.ink.W();
  for (int py = area.y0; py < area.y1; ++py)
    std::memcpy(reinterpret_cast<uint32_t*>(t.data + (size_t)py * t.stride) + area.x0,
                tinted + (size_t)(py - iy) * w + (area.x0 - ix), (size_t)area.W() * 4);
  return true;
}

}  // namespace

GlyphRun::~GlyphRun() { t_tintedPixels -= tinted.pixels.size(); }

GlyphRunBuilder::GlyphRunBuilder(int baseline) : run_(std::make_shared<GlyphRun>()) { run_->baseline = baseline; }

bool GlyphRunBuilder::Add(cairo_scaled_font_t* font, unsigned long glyph, int64_t xUnits, int yOffsetUnits) {
  if (glyph == PANGO_GLYPH_EMPTY) return true;
  if (glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;  // drawn as a box of hex digits
  GlyphRun::Glyph g;
  int dy = 0;
  if (!WholePixels(xUnits, g.x) || !WholePixels(yOffsetUnits, dy)) return false;
  g.y = run_->baseline + dy;
  bool known = false;
  g.mask = Masks().Get(font, glyph, known);
  if (!known) return false;
  if (g.mask->w != 0) run_->glyphs.push_back(std::move(g));
  return true;
}

std::shared_ptr<const GlyphRun> GlyphRunBuilder::Finish() {
  GlyphRun& run = *run_;
  // Cairo adds overlapping glyphs into one mask before compositing: only
  // runs where no pixel is covered twice composite alike glyph by glyph.
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    const IRect bi = BoxOf(run.glyphs[i]);
    for (size_t j = i + 1; j < run.glyphs.size(); ++j)
      if (!bi.Intersect(BoxOf(run.glyphs[j])).Empty() && Collide(run.glyphs[i], run.glyphs[j])) return nullptr;
    run.ink = Union(run.ink, bi);
  }
  return std::move(run_);
}

namespace {
// Whether the font's glyphs are pictures in colours of their own (emoji),
// which no coverage mask in the text colour can give.
bool ColourFont(PangoFont* font) {
  if (!PANGO_IS_FC_FONT(font)) return true;
  FcPattern* p = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
  FcBool colour = FcFalse;
  return !p || (FcPatternGetBool(p, FC_COLOR, 0, &colour) == FcResultMatch && colour);
}
}  // namespace

namespace {
// Colour glyphs are pictures that the renderer makes as large as the glyph
// is drawn: on a page (PDF) in the page's units, about 90 dots an inch, and
// on the screen as large as the font.  They are drawn from a picture of this
// side (pixels of an em) instead, scaled, on pages always and elsewhere past
// this size: pages print them as sharp as their fonts hold them (emoji fonts
// hold bitmaps of about 128 pixels), and a font height of thousands of
// pixels costs what is shown, not a picture of gigabytes.
constexpr double kColourPicture = 256;

// The side of an em of `font`: in `cr`'s user space, or in its device pixels.
double Em(cairo_t* cr, cairo_scaled_font_t* font, bool device) {
  cairo_matrix_t m, ctm;
  cairo_scaled_font_get_font_matrix(font, &m);
  cairo_get_matrix(cr, &ctm);
  if (device) cairo_matrix_multiply(&m, &m, &ctm);
  return std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

// Whether `cr` draws on a page rather than on pixels.
bool OnPage(cairo_t* cr) {
  const cairo_surface_type_t t = cairo_surface_get_type(cairo_get_target(cr));
  return t == CAIRO_SURFACE_TYPE_PDF || t == CAIRO_SURFACE_TYPE_PS || t == CAIRO_SURFACE_TYPE_SVG;
}

// A glyph's picture with the glyph's origin at (-x0, -y0) of it.
struct GlyphPicture {
  cairo_font_face_t* face = nullptr;  // held
  unsigned long glyph = 0;
  double matrix[4] = {};
  double rgba[4] = {};  // the text's colour
  cairo_surface_t* picture = nullptr;
  double x0 = 0, y0 = 0;
};

// The pictures made on this thread, the last few hundred: a page that shows
// one emoji many times holds one picture of it.
struct GlyphPictures {
  std::vector<GlyphPicture> kept;
  ~GlyphPictures() { Clear(); }
  void Clear() {
    for (GlyphPicture& p : kept) {
      cairo_surface_destroy(p.picture);
      cairo_font_face_destroy(p.face);
    }
    kept.clear();
  }
};

// The picture of glyph `glyph` of `face` drawn with font matrix `m` (device
// pixels) in `colour` (for parts in the text's colour); null when it has no
// ink or would be larger than a few ems.
const GlyphPicture* PictureOf(cairo_scaled_font_t* font, const cairo_matrix_t& m, unsigned long glyph,
                              cairo_pattern_t* colour) {
  thread_local GlyphPictures pictures;
  cairo_font_face_t* face = cairo_scaled_font_get_font_face(font);
  const double matrix[4] = {m.xx, m.yx, m.xy, m.yy};
  double rgba[4] = {0, 0, 0, 1};
  cairo_pattern_get_rgba(colour, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  for (const GlyphPicture& p : pictures.kept)
    if (p.face == face && p.glyph == glyph && std::equal(p.matrix, p.matrix + 4, matrix) &&
        std::equal(p.rgba, p.rgba + 4, rgba))
      return p.picture ? &p : nullptr;
  if (pictures.kept.size() >= 512) pictures.Clear();
  GlyphPicture made{cairo_font_face_reference(face),
                    glyph,
                    {m.xx, m.yx, m.xy, m.yy},
                    {rgba[0], rgba[1], rgba[2], rgba[3]},
                    nullptr,
                    0,
                    0};
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_get_font_options(font, options);
  cairo_scaled_font_t* small = cairo_scaled_font_create(face, &m, &identity, options);
  cairo_font_options_destroy(options);
  cairo_glyph_t g{glyph, 0, 0};
  cairo_text_extents_t e;
  cairo_scaled_font_glyph_extents(small, &g, 1, &e);
  const double x0 = std::floor(e.x_bearing) - 1, y0 = std::floor(e.y_bearing) - 1;
  const double w = std::ceil(e.x_bearing + e.width) + 1 - x0, h = std::ceil(e.y_bearing + e.height) + 1 - y0;
  if (cairo_scaled_font_status(small) == CAIRO_STATUS_SUCCESS && e.width > 0 && e.height > 0 &&
      w <= 4 * kColourPicture && h <= 4 * kColourPicture) {
    made.picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)w, (int)h);
    made.x0 = x0;
    made.y0 = y0;
    cairo_t* pc = cairo_create(made.picture);
    cairo_set_source(pc, colour);
    cairo_set_scaled_font(pc, small);
    g.x = -x0;
    g.y = -y0;
    cairo_show_glyphs(pc, &g, 1);
    cairo_destroy(pc);
  }
  cairo_scaled_font_destroy(small);
  pictures.kept.push_back(made);
  return made.picture ? &pictures.kept.back() : nullptr;
}

// Draws glyph `glyph` of `font` with its origin at (x, y) of `cr`'s user
// space from its picture at `scale` of its size.
void ShowScaledPicture(cairo_t* cr, cairo_scaled_font_t* font, unsigned long glyph, double x, double y, double scale) {
  cairo_matrix_t m;
  cairo_scaled_font_get_font_matrix(font, &m);
  cairo_matrix_scale(&m, scale, scale);
  const GlyphPicture* p = PictureOf(font, m, glyph, cairo_get_source(cr));
  if (!p) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, p->picture, p->x0, p->y0);
  cairo_rectangle(cr, p->x0, p->y0, cairo_image_surface_get_width(p->picture),
                  cairo_image_surface_get_height(p->picture));
  cairo_fill(cr);
  cairo_restore(cr);
}

struct Picture {
  cairo_scaled_font_t* font;
  unsigned long glyph;
  double x, y;  // the glyph's origin, from the layout's top-left corner (pixels)
  double scale;
};

// The colour glyphs of `layout` that `cr` draws from pictures; with
// `blank`, each is made an empty glyph in the layout.
std::vector<Picture> PictureGlyphs(cairo_t* cr, PangoLayout* layout, bool blank) {
  std::vector<Picture> out;
  const bool page = OnPage(cr);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    // (a run to be changed only where it is blanked: Pango keeps the
    // measures of a line no one changes)
    PangoLayoutRun* run = blank ? pango_layout_iter_get_run(it) : pango_layout_iter_get_run_readonly(it);
    if (!run || !run->item->analysis.font || !PANGO_IS_CAIRO_FONT(run->item->analysis.font) ||
        !ColourFont(run->item->analysis.font))
      continue;
    cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) continue;
    const double em = Em(cr, font, false);
    if (!(em > 0) || !(page || Em(cr, font, true) > kColourPicture)) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(it, nullptr, &logical);
    const int baseline = pango_layout_iter_get_baseline(it);
    int64_t x = logical.x;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      PangoGlyphInfo& gi = run->glyphs->glyphs[i];
      if (!(gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) && gi.glyph != PANGO_GLYPH_EMPTY) {
        out.push_back(Picture{font, gi.glyph, (double)(x + gi.geometry.x_offset) / PANGO_SCALE,
                              (double)(baseline + gi.geometry.y_offset) / PANGO_SCALE, kColourPicture / em});
        if (blank) gi.glyph = PANGO_GLYPH_EMPTY;
      }
      x += gi.geometry.width;
    }
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return out;
}
}  // namespace

void ShowLayout(cairo_t* cr, PangoLayout* layout) {
  if (PictureGlyphs(cr, layout, false).empty()) {
    pango_cairo_show_layout(cr, layout);
    return;
  }
  // a copy without them (the layout may be kept and drawn again), then each
  // from its picture
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  PangoLayout* copy = pango_layout_copy(layout);
  RunsOnTheBaseline(copy);
  const std::vector<Picture> pictures = PictureGlyphs(cr, copy, true);
  pango_cairo_show_layout(cr, copy);
  for (const Picture& p : pictures) ShowScaledPicture(cr, p.font, p.glyph, x + p.x, y + p.y, p.scale);
  g_object_unref(copy);
}

void RunsOnTheBaseline(PangoLayout* layout) {
#if PANGO_VERSION_CHECK(1, 50, 0)
  bool moved = false;
  if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0))
    for (GSList* r = line->runs; r && !moved; r = r->next) moved = static_cast<PangoGlyphItem*>(r->data)->y_offset != 0;
  // (the line taken to be changed: Pango measures it again from its runs)
  if (PangoLayoutLine* line = moved ? pango_layout_get_line(layout, 0) : nullptr)
    for (GSList* r = line->runs; r; r = r->next) static_cast<PangoGlyphItem*>(r->data)->y_offset = 0;
#endif
}

std::shared_ptr<const GlyphRun> MakeGlyphRun(PangoLayout* layout) {
  if (pango_layout_get_line_count(layout) != 1) return nullptr;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(it, nullptr, &logical);
  const int baseUnits = pango_layout_iter_get_baseline(it);
  pango_layout_iter_free(it);
  if (!line) return nullptr;
  // The run is drawn from its baseline, which lies between pixels where a
  // desktop font's ascent is taller than the built-in face's: its glyphs are
  // kept at their whole offsets from a whole baseline.
  GlyphRunBuilder run((int)std::lround(baseUnits / (double)PANGO_SCALE));
  int64_t runX = logical.x;  // Pango units from the layout's left edge
  for (GSList* r = line->runs; r; r = r->next) {
    auto* item = static_cast<PangoGlyphItem*>(r->data);
    PangoFont* font = item->item->analysis.font;
    if (!font || !PANGO_IS_CAIRO_FONT(font) || ColourFont(font)) return nullptr;
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return nullptr;
    int64_t pos = 0;
    for (int i = 0; i < item->glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& info = item->glyphs->glyphs[i];
      if (!run.Add(scaled, info.glyph, runX + pos + info.geometry.x_offset, info.geometry.y_offset)) return nullptr;
      pos += info.geometry.width;
    }
    runX += pos;
  }
  return run.Finish();
}

void DrawGlyphRun(const GlyphRun& run, const DirectTarget& t, int x, int y, uint32_t pixel, const IRect& limit,
                  IRect& dirty) {
  const IRect ink{run.ink.x0 + x, run.ink.y0 + y, run.ink.x1 + x, run.ink.y1 + y};
  const IRect within = ink.Intersect(limit);
  if (within.Empty()) return;
  const int ox = t.origin.x, oy = t.origin.y;
  const bool again = run.drawn;
  run.drawn = true;
#ifdef __SSE2__
  {  // ask for the rows' pixels at once rather than waiting for each in turn
    const int x0 = std::max(within.x0 + ox, 0), x1 = std::min(within.x1 + ox, t.w);
    const int y0 = std::max(within.y0 + oy, 0), y1 = std::min(within.y1 + oy, t.h);
    for (int py = y0; x0 < x1 && py < y1; ++py) {
      const char* row = reinterpret_cast<const char*>(t.data + (size_t)py * t.stride);
      for (int px = x0; px < x1; px += 16) _mm_prefetch(row + (size_t)px * 4, _MM_HINT_T0);
      _mm_prefetch(row + (size_t)(x1 - 1) * 4, _MM_HINT_T0);
    }
  }
#endif
  for (const IRect& c : *t.clip) {
    IRect area = within.Intersect(c);
    // device to surface pixels, inside the image
    area = IRect{std::max(area.x0 + ox, 0), std::max(area.y0 + oy, 0), std::min(area.x1 + ox, t.w),
                 std::min(area.y1 + oy, t.h)};
    if (area.Empty()) continue;
    // a run drawn again on a plain background (a cell's text, mostly) is copied
    if (again && CopyTinted(run, t, x + run.ink.x0 + ox, y + run.ink.y0 + oy, pixel, area)) {
      dirty = Union(dirty, area);
      continue;
    }
    for (const GlyphRun::Glyph& g : run.glyphs) {
      const GlyphMask& m = *g.mask;
      const int gx = x + g.x + m.x + ox, gy = y + g.y + m.y + oy;  // the mask's corner on the surface
      const IRect box = IRect{gx, gy, gx + m.w, gy + m.h}.Intersect(area);
      if (box.Empty()) continue;
      for (int py = box.y0; py < box.y1; ++py) {
        uint32_t* row = reinterpret_cast<uint32_t*>(t.data + (size_t)py * t.stride);
        const uint8_t* cov = m.coverage.data() + (size_t)(py - gy) * m.w;
        OverSpan(row + box.x0, cov + (box.x0 - gx), box.W(), pixel);
      }
      dirty = Union(dirty, box);
    }
  }
}

}  // namespace quilex::gdi
