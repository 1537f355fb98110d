// The desktop's fonts in tests (fonts.h).
#include <platform/testing/fonts.h>

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <algorithm>
#include <climits>

namespace quilex::testing {
namespace {

// The desktop's own configuration and fonts, once for the process.
FcFontSet* DesktopFonts() {
  // Loaded on the first call and kept, because the set belongs to the configuration, which is
  // never destroyed. It is null when loading fails, so the loops over it test for that.
  static FcFontSet* fonts = [] {
    FcConfig* desktop = FcInitLoadConfigAndFonts();
    return desktop ? FcConfigGetFonts(desktop, FcSetSystem) : nullptr;
  }();
  return fonts;
}

bool AnyFontHas(FcChar32 c) {
  FcFontSet* fonts = DesktopFonts();
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetHasChar(cs, c))
      return true;
  }
  return false;
}

// The first character of the private use area that no font has.
const std::string& MissingCharacter() {
  static const std::string c = [] {
    gunichar pick = 0xE000;
    while (pick < 0xF8FF && AnyFontHas(pick)) ++pick;
    // g_unichar_to_utf8 writes no terminating zero, so the string is built from the length it
    // returns: U+E000 gives three bytes.
    char buf[8];
    return std::string(buf, (size_t)g_unichar_to_utf8(pick, buf));
  }();
  return c;
}

// A rectangle whose right and bottom edges lie outside it. It starts inverted, so the first point
// added sets all four edges, and x0 > x1 means that nothing was added.
struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  bool operator==(const Box& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// Bounds of the pixels that differ; both pictures must have the same size. A single differing
// pixel at (3,5) gives (3,5)-(4,6).
Box Differing(const Pixels& a, const Pixels& b) {
  Box box;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.argb[(size_t)y * a.width + x] != b.argb[(size_t)y * b.width + x]) {
        box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x + 1);
        box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y + 1);
      }
  return box;
}

std::string Describe(const Box& b) {
  if (b.x0 > b.x1) return "nothing";
  return "(" + std::to_string(b.x0) + "," + std::to_string(b.y0) + ")-(" + std::to_string(b.x1) + "," +
         std::to_string(b.y1) + ")";
}

}  // namespace

// Takes the first font that has every non-ASCII character of the text, so one font must cover them
// all. The result is empty when none does.
std::string DesktopFontFor(const std::string& utf8) {
  FcCharSet* wanted = FcCharSetCreate();
  // ASCII is left out of the demand: for the Japanese date only the three characters for year,
  // month and day count, not the digits.
  for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p))
    if ((unsigned char)*p >= 0x80) FcCharSetAddChar(wanted, g_utf8_get_char(p));
  std::string family;
  FcFontSet* fonts = DesktopFonts();
  for (int i = 0; family.empty() && fonts && i < fonts->nfont; ++i) {
    FcCharSet* cs = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch && FcCharSetIsSubset(wanted, cs) &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
      family = reinterpret_cast<const char*>(name);
  }
  FcCharSetDestroy(wanted);
  return family;
}

// ASCII stays as it is, so the date keeps its eight digits and only its three other characters
// become ones without a glyph.
std::string AsMissingCharacters(const std::string& utf8) {
  std::string out;
  for (const char* p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
    if ((unsigned char)*p < 0x80) out += *p;
    else out += MissingCharacter();
  }
  return out;
}

Pixels PixelsOf(cairo_surface_t* image) {
  Pixels p;
  // Drawing still pending must reach the image before its bytes are read directly.
  cairo_surface_flush(image);
  p.width = cairo_image_surface_get_width(image);
  p.height = cairo_image_surface_get_height(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; data && y < p.height; ++y) {
    // Rows lie stride bytes apart, which can be more than the width needs, so each is copied
    // without its padding and pixel (x, y) ends up at y * width + x. The cast reads four bytes a
    // pixel, so the image must have a 32-bit format.
    const auto* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
    p.argb.insert(p.argb.end(), row, row + p.width);
  }
  return p;
}

::testing::AssertionResult DrawnWithGlyphs(const std::function<Pixels(const std::string&)>& draw,
                                           const std::string& text) {
  // The picture of the empty text is the background; subtracting it from the other two leaves the
  // ink of the text and that of the boxes.
  const Pixels empty = draw(""), shown = draw(text), boxes = draw(AsMissingCharacters(text));
  // Differing indexes two pictures by the same coordinates, so unequal sizes must be turned away
  // before it runs.
  if (shown.width != empty.width || shown.height != empty.height || boxes.width != empty.width ||
      boxes.height != empty.height || (size_t)empty.width * empty.height != empty.argb.size())
    return ::testing::AssertionFailure() << "pictures of different sizes for \"" << text << "\"";
  const Box ink = Differing(shown, empty), boxInk = Differing(boxes, empty);
  // Without ink from the boxes there is nothing to compare the text with, so this counts as a
  // failure.
  if (boxInk.x0 > boxInk.x1)
    return ::testing::AssertionFailure() << "nothing drawn for the boxes of \"" << text << "\"";
  // Only the bounds of the ink are compared, not its pixels. Text of ASCII alone is its own
  // replacement, so a draw that repeats itself fails here.
  if (ink == boxInk)
    return ::testing::AssertionFailure() << "\"" << text << "\" is drawn as boxes: its ink " << Describe(ink)
                                         << " is that of boxes";
  return ::testing::AssertionSuccess() << "\"" << text << "\" ink " << Describe(ink) << ", boxes " << Describe(boxInk);
}

const std::vector<ScriptSample>& ScriptSamples() {
  // The date's literals are split because a hex escape takes in all hex digits after it, and the
  // "11" would join the \xB4.
  static const std::vector<ScriptSample> samples = {
      {"a Japanese date",
       "1999\xE5\xB9\xB4"
       "11\xE6\x9C\x88"
       "28\xE6\x97\xA5"},
      {"a Thai word", "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"},
  };
  return samples;
}

std::string ExpectSamplesDrawnWithGlyphs(const std::function<Pixels(const std::string&)>& draw) {
  std::string missing;
  for (const ScriptSample& s : ScriptSamples()) {
    // A script the desktop has no font for is skipped rather than failed, and its name goes into
    // the returned text.
    if (DesktopFontFor(s.text).empty()) {
      missing += std::string(missing.empty() ? "" : ", ") + s.what;
      continue;
    }
    EXPECT_TRUE(DrawnWithGlyphs(draw, s.text)) << s.what;
  }
  // An empty result means that every sample was drawn and checked.
  return missing.empty() ? "" : "the desktop has no font for " + missing + " (Debian: scripts/setup installs them)";
}

}  // namespace quilex::testing
