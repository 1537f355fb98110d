// Runs shaped without a Pango layout.  A one-line run of simple text (Latin
// and common characters, all in the font Pango would pick for them) is
// shaped with HarfBuzz through the very font, script, language, buffer
// settings and features Pango's layout uses, and its advances rounded as
// Pango rounds them: the same glyphs, positions and width as a layout, for
// a fraction of the cost (no itemizing, line breaking, attribute or layout
// objects).  Everything else (other scripts, right-to-left text, fallback
// fonts, marks, controls and ignorables, attributes) is left to Pango.
#pragma once

#include <hb.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "text_glyphs.h"

namespace quilex::gdi {

// A font as the simple shaper uses it, per thread.
struct SimpleFont;

// The shaped glyphs of a run: glyph ids and their widths in Pango units
// (whole pixels), left to right with no offsets.
struct SimpleShape {
  std::vector<uint32_t> glyphs;
  std::vector<int> widths;
  int64_t width = 0;  // Pango units
};

// The simple font of a realised font (`id` the same for equal fonts at one
// size, description `desc`) in this thread's Pango context; null when its
// runs are left to Pango.
SimpleFont* SimpleFontFor(uint32_t id, const PangoFontDescription* desc, PangoContext* ctx);

// Shapes `text` (`len` bytes); false, with `out` unspecified, when the run
// is not simple in this font.
bool ShapeSimple(SimpleFont* font, const char* text, int len, SimpleShape& out);

// The width (Pango units) of a simple run from the font's table of pairs,
// without shaping it; false when the run is not simple or the table cannot
// give it.
bool PairRunWidth(SimpleFont* font, const char* text, int len, int64_t& units);

// The glyph run of a shaped run (null when Pango must draw it).
std::shared_ptr<const GlyphRun> SimpleGlyphRun(SimpleFont* font, const SimpleShape& shape);

// Whether the simple shaper is used (tests compare both ways).
bool SimpleShaping();

}  // namespace quilex::gdi
