// What the rooms of the text layer share, and nothing else of theirs:
// text_fonts.cpp (fonts and the desktop's fallback), text_layout.cpp
// (laid-out runs and their caches), text_runs.cpp (drawing and measuring
// runs), text_caret.cpp (caret positions and hit tests), text_breaks.cpp
// (line breaks) and text_drawtext.cpp (DrawText's paragraphs).
#pragma once

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gdi_internal.h"
#include "text_glyphs.h"

namespace quilex::gdi {

// ---- fonts (text_fonts.cpp) ----

// The font map and the contexts a thread lays its text out in.
struct PangoEnv {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  PangoContext* rtl = nullptr;  // the same, for text read right to left (TA_RTLREADING)
  PangoEnv();
  PangoContext* MakeContext(PangoDirection direction);
  ~PangoEnv();
};

// The calling thread's font map and contexts.  A child made by fork() gives
// its thread new ones (AtForkChild).
struct EnvHolder {
  PangoEnv* env = nullptr;
  ~EnvHolder() { delete env; }
};
extern thread_local EnvHolder tEnv;
PangoEnv& Env();

// One LOGFONT realised at one device height.
struct Realized {
  PangoFontDescription* desc = nullptr;
  uint64_t id = 0;       // unique for the process: layouts remember fonts by it, never by address
  uint32_t runFont = 0;  // the font's part of the key of kept runs: equal for equal fonts at one size
  double em = 0;         // pixels
  double scaleX = 1;     // lfWidth stretch
  TEXTMETRIC tm{};
  std::string face;
  int64_t sizeKey = 0;  // its key among the font's sizes
  ~Realized() {
    if (desc) pango_font_description_free(desc);
  }
};

// The DC's font realised at its mapping's scale.
Realized* CurrentFont(DeviceContext* dc);
// Whether the DC's font is the caption-button font, whose characters are
// drawn as symbols (a cell each).
bool IsSymbolFont(DeviceContext* dc);
int SymbolCell(Realized* rf);
// The blanks of `text` (valid UTF-8) that stand beside a character the
// built-in files lack and that the built-in files have, as byte ranges
// [first, second) of whole runs of blanks: Pango would draw them in the
// desktop font beside them.
std::vector<std::pair<int, int>> BlanksBesideDesktopCharacters(const char* text, int len);

// ---- laid-out runs (text_layout.cpp) ----

// A text extent or position in logical units as callers take them: within
// +-kTextExtentMost (nothing for no number).
inline int ExtentOf(double v) {
  if (!(v == v)) return 0;
  return (int)std::clamp(std::round(v), -(double)quilex::kTextExtentMost, (double)quilex::kTextExtentMost);
}

inline int ClampToInt(int64_t v) { return (int)std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

int64_t GlyphsUnits(const PangoGlyphString* g);
int64_t LineUnits(PangoLayout* l);
bool PangoSumsHold(PangoLayout* l);
int64_t LineLeft(PangoLayout* l);
int LineBaseline(PangoLayout* l);

// A run laid out (MakeLayout) for measuring and drawing.
struct Layout {
  PangoLayout* l = nullptr;  // null for a run shaped simply (PangoOf lays it out when wanted)
  int width = -1;            // known width, -1 when still to measure
  bool reused = false;
  bool pinned = false;                  // the pinned kept layout (no reference of its own)
  std::shared_ptr<const GlyphRun> run;  // set for kept layouts made for drawing
  // the run, for laying it out later
  DeviceContext* dc = nullptr;
  Realized* rf = nullptr;
  const char* text = nullptr;
  int len = 0, ulStart = -1, ulEnd = -1;
  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  ~Layout();
};

// Text, font and attributes on a layout (`setFont`: its font description
// too); `attrsSet` tells whether attributes change how it is drawn
// (underlines, strike-out, spacing).
void SetUpLayout(PangoLayout* l, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart, int ulEnd,
                 bool setFont, bool* attrsSet);
// Whether the DC lays text out as a paragraph read right to left
// (TA_RTLREADING): its layouts start at the right, whatever their first
// letter (else a layout takes the direction of its first letter that has one).
inline bool RightToLeftReading(const DeviceContext* dc) { return (dc->st.textAlign & TA_RTLREADING) != 0; }
PangoLayout* NewLayout(bool rtl);
void MakeLayout(Layout& out, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart = -1,
                int ulEnd = -1, bool drawing = false, bool pango = true);
PangoLayout* PangoOf(Layout& lay);
int WidthOf(Layout& lay, Realized* rf);
std::string ValidText(const char* text, int n, std::vector<int>& at);

// A layout of text[0, count) in the DC's font.  It holds valid UTF-8: bytes
// that are not are laid out as it shows them (ValidText); At(b) is where byte
// b of `text` lands in what it holds.
struct ValidLayout {
  ValidLayout(DeviceContext* dc, Realized* rf, const char* text, int count)
      : same(g_utf8_validate(text, count, nullptr)), length(count) {
    if (!same) {
      valid = ValidText(text, count, at);
      length = (int)valid.size();
    }
    MakeLayout(lay, dc, rf, same ? text : valid.data(), length);
  }
  int At(int b) const { return same ? b : at[(size_t)b]; }
  bool same;
  int length;  // of what the layout holds
  std::vector<int> at;
  std::string valid;
  Layout lay;
};

// ---- drawing runs (text_runs.cpp) ----

bool DrawsDirect(DeviceContext* dc, Realized* rf);
void DrawLayout(DeviceContext* dc, Realized* rf, Layout& lay, int width, double rx, double ry, double x, double y,
                bool opaque, const IRect* clip = nullptr);
std::vector<int> CharStarts(const char* s, int n);

// ---- caret positions (text_caret.cpp) ----

struct RunsOfLine;
std::vector<int64_t> LeadingEdges(PangoLayout* l, std::vector<int>& chars, RunsOfLine* info = nullptr);

// Pango's log attributes of text[0, count), as a layout shows the text
// (bytes of no valid character, and zero bytes, a character each): `each(b,
// attr)` for every byte boundary b from 0 to count that is no boundary inside
// a character, with the attributes of the character from b.
// The bytes this thread has asked Pango's log attributes of (TextBytesSearched).
extern thread_local unsigned long long tTextBytesSearched;
template <class Each>
void LogAttrsOf(const char* text, size_t count, Each each) {
  tTextBytesSearched += count;
  std::vector<int> at;
  std::string valid;
  const bool same = g_utf8_validate(text, (gssize)count, nullptr);
  if (!same) valid = ValidText(text, (int)count, at);
  const char* t = same ? text : valid.data();
  const size_t n = same ? count : valid.size();
  const glong chars = g_utf8_strlen(t, (gssize)n);
  std::vector<PangoLogAttr> attrs((size_t)chars + 1);
  pango_get_log_attrs(t, (int)n, -1, pango_language_get_default(), attrs.data(), (int)chars + 1);
  // the character of each character start of what Pango was given
  std::vector<int> charAt(n + 1, -1);
  int c = 0;
  for (size_t b = 0; b < n; b = (size_t)(g_utf8_next_char(t + b) - t)) charAt[b] = c++;
  charAt[n] = c;
  for (size_t b = 0; b <= count; ++b) {
    const int k = charAt[same ? b : (size_t)at[b]];
    if (k >= 0) each(b, attrs[(size_t)k]);  // (else inside a character)
  }
}

inline bool IsTrailByte(char c) { return ((unsigned char)c & 0xC0) == 0x80; }
size_t UnitBefore(const char* s, size_t n, size_t p);
size_t UnitAtOrAfter(const char* s, size_t n, size_t p);
gunichar UnitChar(const char* s, size_t n, size_t q);

// Characters a layout sees before a fresh start (what its rules look back
// on: a prepended letter, a carriage return, a virama), bytes after an
// answer it needs to see (what follows a boundary: a mark, a joiner), how
// far back a fresh start is looked for first, and the longest character
// kept whole: a longer one (a letter with hundreds of marks) is parted
// between its code points at the first boundary at or after each multiple
// of kCharacterMost bytes from the text's start that lies more than
// kCharacterMost bytes after the character's start, so that a step looks
// at the last few kilobytes at the most, as it does in a run of flags.
constexpr size_t kCaretContext = 4;
constexpr size_t kCaretAhead = 16;
constexpr size_t kCaretLookBack = 256, kCharacterMost = 1024;
// Whether p is where a long character may be parted: the first boundary of
// code points at or after a multiple of kCharacterMost bytes.
bool OnCaretGrid(const char* s, size_t n, size_t p);
// Whether a long character is parted at p (p on that grid, no cursor
// position of the layout there nor in the kCharacterMost bytes before it).
bool PartsALongCharacter(const char* text, size_t count, size_t pos);
// The places where the long characters of text[0, count) are parted, in
// order (none in a text without a character longer than kCharacterMost);
// each answer looks at a few kilobytes around such a character's places.
std::vector<size_t> LongCharacterParts(const char* text, size_t count);
// A text as it is measured where it holds long characters: without the
// stretches of such a character between two of its places (`cuts`, each
// [from, to), measured alone after the kPartContext bytes from `context`:
// their widths add up as the character's glyphs do), so that the layout of
// what is left (`shortened`) keeps every character's neighbours, and no
// layout holds more than a few kilobytes of a long character.  False (and
// nothing cut) for a text without one.
struct PartedText {
  struct Cut {
    size_t context, from, to;
  };
  std::string shortened;
  std::vector<Cut> cuts;
};
constexpr size_t kPartContext = 32;
bool PartText(const char* text, size_t count, PartedText& out);
// Whether text[0, n) holds a letter of a script written right to left
// (its long characters are then measured whole).
bool HoldsRightToLeft(const char* s, int n);

}  // namespace quilex::gdi
