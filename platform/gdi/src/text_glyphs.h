// Text runs drawn straight into image pixels.  A one-line layout whose glyphs
// fall on whole pixels is turned once into a list of glyph coverage masks
// (each glyph rendered by Cairo on its own), and drawing composites those
// masks in the text colour as Cairo's image backend does for a solid source:
// the same pixels, without the renderer, gstate and compositor set-up that
// each run costs through Pango.  Runs whose glyph masks overlap (Cairo then
// composites through one combined mask), glyphs Pango draws as boxes, glyphs
// of colour fonts and very large glyphs stay with Pango.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "direct_pixels.h"

namespace quilex::gdi {

// One glyph's coverage, 8 bits per pixel, with its top-left corner at (x, y)
// from the glyph's origin on the baseline.
struct GlyphMask {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> coverage;  // w * h, row by row
};

struct GlyphRun {
  struct Glyph {
    std::shared_ptr<const GlyphMask> mask;
    int x = 0, y = 0;  // pixels from the layout's top-left corner
  };
  std::vector<Glyph> glyphs;
  int baseline = 0;  // pixels from the layout's top to its baseline
  IRect ink;         // the masks' box, from the layout's top-left corner
  // The ink box composited once in one text colour over one plain
  // background (when the run is drawn a second time): drawn again over that
  // background, the run is copied.
  struct Tinted {
    uint32_t text = 0, back = 0;
    std::vector<uint32_t> pixels;  // ink.W() * ink.H(), row by row (empty: none made)
  };
  mutable Tinted tinted;
  mutable bool drawn = false;  // drawn before (a run drawn once is composited glyph by glyph)
  GlyphRun() = default;
  GlyphRun(const GlyphRun&) = delete;
  GlyphRun& operator=(const GlyphRun&) = delete;
  ~GlyphRun();
};

// Builds a run glyph by glyph (positions in Pango units).
class GlyphRunBuilder {
 public:
  explicit GlyphRunBuilder(int baseline);  // pixels from the layout's top
  // Adds glyph `glyph` of `font` with its origin `xUnits` from the layout's
  // left edge and `yOffsetUnits` below the baseline; false when Pango must
  // draw the run.
  bool Add(cairo_scaled_font_t* font, unsigned long glyph, int64_t xUnits, int yOffsetUnits);
  // The run, or null when Pango must draw it; once.
  std::shared_ptr<const GlyphRun> Finish();

 private:
  std::shared_ptr<GlyphRun> run_;
};

// Puts every run of a one-line layout on the line's baseline.  Pango (1.50
// on) moves a run of another font by the difference of the fonts' baselines
// (their tables): a fraction of a pixel that sets the run's glyphs between
// pixels, and apart from where the same glyphs lie in a line of their own.
// A layout is laid out (and copied) with it before anything reads its lines.
void RunsOnTheBaseline(PangoLayout* layout);

// The run of a one-line layout, or null when Pango must draw it.
std::shared_ptr<const GlyphRun> MakeGlyphRun(PangoLayout* layout);

// Composites the run in `pixel` (0xFFRRGGBB) with the layout's top-left
// corner at device (x, y), inside the target's clip and `limit` (device
// coordinates); widens `dirty` by the surface pixels written.
void DrawGlyphRun(const GlyphRun& run, const DirectTarget& t, int x, int y, uint32_t pixel, const IRect& limit,
                  IRect& dirty);

// Draws `layout` at the current point of `cr` as pango_cairo_show_layout
// does, but glyphs of colour fonts on a page (PDF), or larger than a page of
// text has, from pictures of a few hundred pixels, scaled.
void ShowLayout(cairo_t* cr, PangoLayout* layout);

}  // namespace quilex::gdi
