// Simple runs shaped with HarfBuzz as Pango's layout shapes them.
//
// Pango lays a one-line run out as: itemize (bidi levels, scripts, the font
// of each character from the font set, emoji presentation), shape each item
// with HarfBuzz (the item's font, script and language, BOT|EOT, monotone
// character clusters, the font's features) and round each advance to a whole
// pixel.  For a run whose characters are all left-to-right characters of one
// simple script (Latin, Greek or Cyrillic) or common ones that the first
// font of the set covers, itemizing gives one item in that font, at level 0,
// in the script of its letters, or in the common one when it has none.  The
// font, language and features of those items are taken once per font from
// layouts of one character; then the run is shaped here alone.
#include "text_shape.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace quilex::gdi {

namespace {

std::atomic<bool> gSimple{true};

// The characters a simple run may hold: printable Latin, Latin-1, Latin
// Extended A and B, Greek, Cyrillic, general punctuation and currency signs;
// no controls, soft hyphen, marks, separators, ignorables, bidi controls or
// emoji parts, nor the hyphenation point (a paragraph that ends in one shows
// a hyphen in its place).
constexpr uint32_t kTableEnd = 0x20C0;
bool Allowed(uint32_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  if (c >= 0xA0 && c < 0x250) return c != 0xAD;
  if (c >= 0x370 && c < 0x530) return !g_unichar_ismark(c);
  if (c >= 0x2010 && c < 0x2028) return c != 0x2027;
  if (c >= 0x2030 && c < 0x205F) return true;
  return c >= 0x20A0 && c < kTableEnd;
}

// Runs of simple characters go faster still where the font allows it: when
// no substitution touches their glyphs and their positioning is single and
// pair adjustments only (to the first glyph of a pair), each glyph's width
// depends only on the glyph after it, and a run's widths are read from a
// table of pairs, each shaped once.  The table has a place for every
// printable ASCII character (its code from ' ') and for the first other
// characters met; runs with a character beyond those are shaped.
constexpr int kSlots = 256;                   // places in the table of pairs
constexpr int kPairEnd = kSlots;              // "no next character"
constexpr uint16_t kNoSlot = 0xFFFF;          // a character without a place
constexpr int16_t kPairUnknown = INT16_MIN;   // not shaped yet
constexpr int16_t kPairNone = INT16_MIN + 1;  // the pair does not shape as two plain glyphs

struct ScriptSetup {
  hb_segment_properties_t seg{};
  std::vector<hb_feature_t> features;
  bool usable = true;                           // the script's runs are shaped here
  int pairs = 0;                                // 0 not checked yet, 1 the table may be used, 2 not
  hb_set_t* touched = nullptr;                  // glyphs that substitutions or context positioning see
  std::vector<int8_t> pairSafe;                 // per place: -1 not known yet, 0 no, 1 yes
  std::vector<std::vector<int16_t>> pairWidth;  // [a][b]: pixels of a before b (rows made when needed)
  ~ScriptSetup() { hb_set_destroy(touched); }
};

}  // namespace

struct SimpleFont {
  PangoFont* font = nullptr;
  hb_font_t* hb = nullptr;
  cairo_scaled_font_t* scaled = nullptr;
  int baseline = 0;  // pixels
  int lineX = 0;     // Pango units
  ScriptSetup latin, common, greek, cyrillic;
  // per character below kTableEnd: 0 not known yet, 1 simple (covered by
  // the font, allowed, Latin), 2 simple (common), 3 not simple, 4 simple
  // (Greek), 5 simple (Cyrillic)
  std::vector<uint8_t> chars = std::vector<uint8_t>(kTableEnd, 0);
  std::vector<uint32_t> glyphs = std::vector<uint32_t>(kTableEnd, 0);  // nominal glyphs (once the kind is known)
  // places in the tables of pairs: of every character, and the character of
  // every place (printable ASCII first, at their codes from ' ')
  std::vector<uint16_t> slotOf;
  std::vector<uint32_t> slotChar;
  ~SimpleFont() {
    if (font) g_object_unref(font);
  }
};

namespace {

uint16_t U16(const char* d, unsigned len, unsigned at, bool& ok) {
  if (at + 2 > len) {
    ok = false;
    return 0;
  }
  return (uint16_t)(((uint8_t)d[at] << 8) | (uint8_t)d[at + 1]);
}

// The type and flags of GPOS lookup `index` (an extension's own type), and
// whether a pair adjustment of it moves the second glyph; false when the
// table cannot be read.
bool GposLookup(const char* d, unsigned len, unsigned index, unsigned& type, unsigned& flags, bool& second) {
  bool ok = true;
  const unsigned list = U16(d, len, 8, ok);
  const unsigned count = U16(d, len, list, ok);
  if (!ok || index >= count) return false;
  const unsigned lookup = list + U16(d, len, list + 2 + 2 * index, ok);
  type = U16(d, len, lookup, ok);
  flags = U16(d, len, lookup + 2, ok);
  const unsigned subtables = U16(d, len, lookup + 4, ok);
  second = false;
  for (unsigned i = 0; ok && i < subtables; ++i) {
    unsigned sub = lookup + U16(d, len, lookup + 6 + 2 * i, ok);
    unsigned t = type;
    if (type == 9) {  // extension: the type and a 32-bit offset of the real subtable
      t = U16(d, len, sub + 2, ok);
      const unsigned off = ((unsigned)U16(d, len, sub + 4, ok) << 16) | U16(d, len, sub + 6, ok);
      if (i == 0) type = t;
      else if (t != type) return false;
      sub += off;
    }
    if (t == 2 && U16(d, len, sub + 6, ok) != 0) second = true;  // ValueFormat2
  }
  return ok;
}

bool HasTable(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* b = hb_face_reference_table(face, tag);
  const bool has = hb_blob_get_length(b) > 0;
  hb_blob_destroy(b);
  return has;
}

// The analysis Pango gives a one-character layout of `sample`; false when it
// is not one plain item at level 0.
bool Probe(PangoContext* ctx, const PangoFontDescription* desc, const char* sample, PangoFont*& font,
           ScriptSetup& setup, int* baseline, int* lineX) {
  PangoLayout* l = pango_layout_new(ctx);
  pango_layout_set_single_paragraph_mode(l, TRUE);
  pango_layout_set_font_description(l, desc);
  pango_layout_set_text(l, sample, -1);
  bool ok = false;
  PangoLayoutLine* line = pango_layout_get_line_count(l) == 1 ? pango_layout_get_line_readonly(l, 0) : nullptr;
  if (line && line->runs && !line->runs->next) {
    const PangoAnalysis& a = static_cast<PangoGlyphItem*>(line->runs->data)->item->analysis;
    // a one-paragraph layout shows line separators (not in simple runs)
    bool plain = true;
    for (GSList* x = a.extra_attrs; x; x = x->next) {
      const auto* attr = static_cast<const PangoAttribute*>(x->data);
      plain &= attr->klass->type == PANGO_ATTR_SHOW &&
               reinterpret_cast<const PangoAttrInt*>(attr)->value == PANGO_SHOW_LINE_BREAKS;
    }
    if (a.font && PANGO_IS_CAIRO_FONT(a.font) && a.level == 0 && plain &&
        !(a.flags & (PANGO_ANALYSIS_FLAG_CENTERED_BASELINE | PANGO_ANALYSIS_FLAG_IS_ELLIPSIS |
                     PANGO_ANALYSIS_FLAG_NEED_HYPHEN)) &&
        a.gravity == PANGO_GRAVITY_SOUTH && (!font || font == a.font)) {
      if (!font) font = static_cast<PangoFont*>(g_object_ref(a.font));
      hb_segment_properties_t& p = setup.seg;
      p.direction = HB_DIRECTION_LTR;
      p.script = hb_script_from_iso15924_tag(g_unicode_script_to_iso15924((GUnicodeScript)a.script));
      p.language = hb_language_from_string(pango_language_to_string(a.language), -1);
      hb_feature_t features[32];
      guint n = 0;
      pango_font_get_features(a.font, features, G_N_ELEMENTS(features), &n);
      setup.features.assign(features, features + n);
      ok = true;
    }
    if (baseline) *baseline = pango_layout_get_baseline(l);
    if (lineX) {
      PangoLayoutIter* it = pango_layout_get_iter(l);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      pango_layout_iter_free(it);
      *lineX = logical.x;
    }
  }
  g_object_unref(l);
  return ok;
}

std::unique_ptr<SimpleFont> MakeSimpleFont(const PangoFontDescription* desc, PangoContext* ctx) {
  auto f = std::make_unique<SimpleFont>();
  int baseline = 0;
  if (!Probe(ctx, desc, "0", f->font, f->common, &baseline, &f->lineX) ||
      !Probe(ctx, desc, "A", f->font, f->latin, nullptr, nullptr))
    return nullptr;
  // Greek and Cyrillic runs only when Pango takes the same font for them
  f->greek.usable = Probe(ctx, desc, "\xCE\xB1", f->font, f->greek, nullptr, nullptr);
  f->cyrillic.usable = Probe(ctx, desc, "\xD0\x96", f->font, f->cyrillic, nullptr, nullptr);
  if (baseline % PANGO_SCALE != 0) return nullptr;
  f->baseline = baseline / PANGO_SCALE;
  f->hb = pango_font_get_hb_font(f->font);
  f->scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f->font));
  if (!f->hb || !f->scaled || cairo_scaled_font_status(f->scaled) != CAIRO_STATUS_SUCCESS) return nullptr;
  return f;
}

constexpr uint8_t kLatin = 1, kCommon = 2, kNotSimple = 3, kGreek = 4, kCyrillic = 5;

// The setup of runs of `script` (kLatin, kCommon, kGreek or kCyrillic).
ScriptSetup& SetupOf(SimpleFont& f, uint8_t script) {
  switch (script) {
    case kLatin: return f.latin;
    case kGreek: return f.greek;
    case kCyrillic: return f.cyrillic;
    default: return f.common;
  }
}

// The kind of character `c`: kLatin, kCommon, kGreek, kCyrillic or kNotSimple.
[[gnu::noinline]] uint8_t KindOf(SimpleFont& f, uint32_t c) {
  if (c >= kTableEnd) return 3;
  uint8_t& k = f.chars[c];
  if (k == 0) {
    const GUnicodeScript script = g_unichar_get_script(c);
    hb_codepoint_t glyph = 0;
    if (!Allowed(c) || !pango_font_has_char(f.font, c) || !hb_font_get_nominal_glyph(f.hb, c, &glyph)) k = 3;
    else if (script == G_UNICODE_SCRIPT_LATIN) k = kLatin;
    else if (script == G_UNICODE_SCRIPT_COMMON) k = kCommon;
    else if (script == G_UNICODE_SCRIPT_GREEK && f.greek.usable) k = kGreek;
    else if (script == G_UNICODE_SCRIPT_CYRILLIC && f.cyrillic.usable) k = kCyrillic;
    else k = kNotSimple;
    f.glyphs[c] = glyph;
  }
  return k;
}
inline uint8_t Kind(SimpleFont& f, uint32_t c) {
  if (c < kTableEnd)
    if (const uint8_t k = f.chars[c]) return k;
  return KindOf(f, c);
}

// The place of simple character `c` in the tables of pairs, or kNoSlot when
// they are full (once the places of printable ASCII are made: MakeSlots).
void MakeSlots(SimpleFont& f) {
  if (!f.slotOf.empty()) return;
  f.slotOf.assign(kTableEnd, kNoSlot);
  for (uint32_t a = 0x20; a < 0x7F; ++a) f.slotOf[a] = (uint16_t)(a - 0x20), f.slotChar.push_back(a);
}
uint16_t SlotFor(SimpleFont& f, uint32_t c) {
  uint16_t& slot = f.slotOf[c];
  if (slot == kNoSlot && f.slotChar.size() < (size_t)kSlots) {
    slot = (uint16_t)f.slotChar.size();
    f.slotChar.push_back(c);
  }
  return slot;
}

// Works out which printable ASCII characters the pair table of `s` may hold.
void CheckPairs(SimpleFont& f, ScriptSetup& s) {
  s.pairs = 2;
  hb_face_t* face = hb_font_get_face(f.hb);
  // other shaping models (the AAT tables), or legacy kerning (not known to be pairwise)
  if (HasTable(face, HB_TAG('m', 'o', 'r', 'x')) || HasTable(face, HB_TAG('m', 'o', 'r', 't')) ||
      HasTable(face, HB_TAG('k', 'e', 'r', 'x')) || HasTable(face, HB_TAG('t', 'r', 'a', 'k')) ||
      (!hb_ot_layout_has_positioning(face) && HasTable(face, HB_TAG('k', 'e', 'r', 'n'))))
    return;
  unsigned ncoords = 0;
  const int* coords = hb_font_get_var_coords_normalized(f.hb, &ncoords);
  hb_shape_plan_t* plan = hb_shape_plan_create_cached2(face, &s.seg, s.features.data(), (unsigned)s.features.size(),
                                                       coords, ncoords, nullptr);
  hb_set_t* touched = hb_set_create();
  hb_set_t *before = hb_set_create(), *input = hb_set_create(), *after = hb_set_create();
  hb_set_t* lookups = hb_set_create();
  bool ok = plan != nullptr;
  // substitutions: any glyph they look at
  hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GSUB, lookups);
  for (hb_codepoint_t i = HB_SET_VALUE_INVALID; ok && hb_set_next(lookups, &i);) {
    hb_set_clear(before), hb_set_clear(input), hb_set_clear(after);
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, i, before, input, after, nullptr);
    hb_set_union(touched, before), hb_set_union(touched, input), hb_set_union(touched, after);
  }
  // positioning: single adjustments and pair adjustments of the first glyph
  // are pairwise; mark attachments act on marks only; anything else (or a
  // lookup that skips base glyphs) touches every glyph it looks at
  hb_blob_t* gpos = hb_face_reference_table(face, HB_OT_TAG_GPOS);
  unsigned len = 0;
  const char* d = hb_blob_get_data(gpos, &len);
  hb_set_clear(lookups);
  hb_ot_shape_plan_collect_lookups(plan, HB_OT_TAG_GPOS, lookups);
  for (hb_codepoint_t i = HB_SET_VALUE_INVALID; ok && hb_set_next(lookups, &i);) {
    unsigned type = 0, flags = 0;
    bool second = false;
    ok = GposLookup(d, len, i, type, flags, second);
    const bool pairwise = (type == 1 || (type == 2 && !second)) && !(flags & 0x2);
    if (!ok || pairwise || type == 4 || type == 5 || type == 6) continue;
    hb_set_clear(before), hb_set_clear(input), hb_set_clear(after);
    hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GPOS, i, before, input, after, nullptr);
    hb_set_union(touched, before), hb_set_union(touched, input), hb_set_union(touched, after);
  }
  hb_blob_destroy(gpos);
  if (ok) {
    s.pairSafe.assign(kSlots, -1);
    s.pairWidth.assign(kSlots, {});
    s.touched = touched;
    touched = nullptr;
    s.pairs = 1;
  }
  hb_set_destroy(lookups);
  hb_set_destroy(before), hb_set_destroy(input), hb_set_destroy(after);
  hb_set_destroy(touched);
  hb_shape_plan_destroy(plan);
}

// Whether the character of place `slot` may be read from the pair table of `s`.
[[gnu::noinline]] bool CheckPairSafe(SimpleFont& f, ScriptSetup& s, int slot) {
  int8_t& safe = s.pairSafe[slot];
  const uint32_t c = f.slotChar[slot];
  safe = 0;
  if (Kind(f, c) != kNotSimple && !hb_set_has(s.touched, f.glyphs[c])) {
    const hb_ot_layout_glyph_class_t cls = hb_ot_layout_get_glyph_class(hb_font_get_face(f.hb), f.glyphs[c]);
    safe = cls == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED || cls == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH;
  }
  return safe == 1;
}
inline bool PairSafe(SimpleFont& f, ScriptSetup& s, int slot) {
  const int8_t safe = s.pairSafe[slot];
  return safe >= 0 ? safe == 1 : CheckPairSafe(f, s, slot);
}

struct Buffer {
  hb_buffer_t* b = hb_buffer_create();
  ~Buffer() { hb_buffer_destroy(b); }
};

// The buffer Shape fills.
hb_buffer_t* Shaped() {
  thread_local Buffer buffer;
  return buffer.b;
}

// Shapes `text` as Pango shapes a one-item paragraph of it.
void Shape(SimpleFont& f, const ScriptSetup& s, const char* text, int len) {
  hb_buffer_t* b = Shaped();
  hb_buffer_clear_contents(b);
  hb_buffer_set_segment_properties(b, &s.seg);
  hb_buffer_set_cluster_level(b, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(b, (hb_buffer_flags_t)(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(b, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(b, text, len, 0, len);
  hb_shape(f.hb, b, s.features.data(), (unsigned)s.features.size());
}
// Appends the UTF-8 of `c` (below U+10000).
int PutUtf8(char* out, uint32_t c) {
  if (c < 0x80) return out[0] = (char)c, 1;
  if (c < 0x800) return out[0] = (char)(0xC0 | (c >> 6)), out[1] = (char)(0x80 | (c & 0x3F)), 2;
  out[0] = (char)(0xE0 | (c >> 12)), out[1] = (char)(0x80 | ((c >> 6) & 0x3F)), out[2] = (char)(0x80 | (c & 0x3F));
  return 3;
}

// The width of the character of place a before that of place b (kPairEnd:
// at the end), or kPairNone.
[[gnu::noinline]] int ShapePair(SimpleFont& f, ScriptSetup& s, int a, int b) {
  std::vector<int16_t>& row = s.pairWidth[a];
  if (row.empty()) row.assign(kSlots + 1, kPairUnknown);
  int16_t& w = row[b];
  w = kPairNone;
  char text[6];
  const uint32_t chars[2] = {f.slotChar[a], b == kPairEnd ? 0 : f.slotChar[b]};
  const int first = PutUtf8(text, chars[0]);
  const unsigned n = b == kPairEnd ? 1 : 2;
  const int len = n == 1 ? first : first + PutUtf8(text + first, chars[1]);
  Shape(f, s, text, len);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(Shaped(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(Shaped(), nullptr);
  if (count != n) return w;
  for (unsigned i = 0; i < n; ++i)
    if (info[i].cluster != (i ? (unsigned)first : 0u) || info[i].codepoint != f.glyphs[chars[i]] || pos[i].x_offset ||
        pos[i].y_offset || pos[i].x_advance < 0)
      return w;
  const int px = PANGO_UNITS_ROUND(pos[0].x_advance) / PANGO_SCALE;
  if (px < 32000) w = (int16_t)px;
  return w;
}
inline int PairWidth(SimpleFont& f, ScriptSetup& s, int a, int b) {
  const std::vector<int16_t>& row = s.pairWidth[a];
  if (!row.empty() && row[b] != kPairUnknown) return row[b];
  return ShapePair(f, s, a, b);
}

// Calls each(glyph, width) for the characters of a run, given by their
// places, from the pair table; false (maybe after some calls) when the table
// cannot give them.
template <class Each>
bool PairRun(SimpleFont& f, uint8_t script, const uint16_t* slots, size_t len, Each&& each) {
  ScriptSetup& s = SetupOf(f, script);
  if (s.pairs == 0) CheckPairs(f, s);
  if (s.pairs != 1) return false;
  for (size_t i = 0; i < len; ++i) {
    const int a = slots[i], b = i + 1 < len ? slots[i + 1] : kPairEnd;
    if (a == kNoSlot || !PairSafe(f, s, a) || b == kNoSlot) return false;
    const int w = PairWidth(f, s, a, b);
    if (w == kPairNone) return false;
    each(f.glyphs[f.slotChar[a]], w * PANGO_SCALE);
  }
  return true;
}

// Decodes `text` (valid UTF-8 of simple characters only) into the places of
// its characters in the pair tables (kNoSlot where they are full) and tells
// the script of its letters; false when a character is not simple or letters
// of two scripts meet.
bool SimpleSlots(SimpleFont& f, const char* text, int len, std::vector<uint16_t>& slots, uint8_t& script) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + len;
  MakeSlots(f);
  slots.resize((size_t)len);
  size_t n = 0;
  script = kCommon;
  // a run takes the script of its letters; letters of two scripts make two items
  const auto take = [&](uint8_t k) {
    if (k == kNotSimple) return false;
    if (k == kCommon || k == script) return true;
    if (script != kCommon) return false;
    script = k;
    return true;
  };
  while (p < end) {
    uint32_t c = *p;
    if (c >= 0x20 && c < 0x7F) {  // printable ASCII: its place is known
      ++p;
      if (!take(Kind(f, c))) return false;
      slots[n++] = (uint16_t)(c - 0x20);
      continue;
    }
    if (c < 0x80) {
      ++p;
    } else if ((c >> 5) == 6 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      c = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      if (c < 0x80) return false;
      p += 2;
    } else if ((c >> 4) == 14 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      c = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (c < 0x800) return false;
      p += 3;
    } else {
      return false;
    }
    if (!take(Kind(f, c))) return false;
    slots[n++] = SlotFor(f, c);
  }
  slots.resize(n);
  return true;
}

std::vector<uint16_t>& SlotScratch() {
  thread_local std::vector<uint16_t> slots;
  return slots;
}

}  // namespace

bool SimpleShaping() { return gSimple.load(std::memory_order_relaxed); }

SimpleFont* SimpleFontFor(uint32_t id, const PangoFontDescription* desc, PangoContext* ctx) {
  thread_local std::unordered_map<uint32_t, std::unique_ptr<SimpleFont>> fonts;
  thread_local uint64_t lastId = UINT64_MAX;
  thread_local SimpleFont* last = nullptr;
  if (id == lastId) return last;
  auto it = fonts.find(id);
  if (it == fonts.end()) it = fonts.emplace(id, MakeSimpleFont(desc, ctx)).first;
  lastId = id;
  last = it->second.get();
  return last;
}

bool ShapeSimple(SimpleFont* f, const char* text, int len, SimpleShape& out) {
  if (!f || len <= 0) return false;
  uint8_t script = kCommon;
  std::vector<uint16_t>& slots = SlotScratch();
  if (!SimpleSlots(*f, text, len, slots, script)) return false;
  out.glyphs.clear();
  out.widths.clear();
  out.width = 0;
  if (PairRun(*f, script, slots.data(), slots.size(), [&](uint32_t g, int w) {
        out.glyphs.push_back(g);
        out.widths.push_back(w);
        out.width += w;
      }))
    return true;
  ScriptSetup& s = SetupOf(*f, script);
  Shape(*f, s, text, len);
  hb_buffer_t* b = Shaped();
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, nullptr);
  out.glyphs.resize(n);
  out.widths.resize(n);
  out.width = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (pos[i].x_offset != 0 || pos[i].y_offset != 0 || info[i].codepoint == 0 ||
        info[i].codepoint == PANGO_GLYPH_EMPTY || pos[i].x_advance < 0)
      return false;
    out.glyphs[i] = info[i].codepoint;
    out.widths[i] = PANGO_UNITS_ROUND(pos[i].x_advance);
    out.width += out.widths[i];
  }
  return n > 0;
}

bool PairRunWidth(SimpleFont* f, const char* text, int len, int64_t& units) {
  if (!f || len <= 0) return false;
  uint8_t script = kCommon;
  std::vector<uint16_t>& slots = SlotScratch();
  if (!SimpleSlots(*f, text, len, slots, script)) return false;
  units = 0;
  return PairRun(*f, script, slots.data(), slots.size(), [&](uint32_t, int w) { units += w; });
}

std::shared_ptr<const GlyphRun> SimpleGlyphRun(SimpleFont* f, const SimpleShape& shape) {
  GlyphRunBuilder run(f->baseline);
  int64_t x = f->lineX;
  for (size_t i = 0; i < shape.glyphs.size(); ++i) {
    if (!run.Add(f->scaled, shape.glyphs[i], x, 0)) return nullptr;
    x += shape.widths[i];
  }
  return run.Finish();
}

}  // namespace quilex::gdi

void quilex::SetSimpleShaping(bool on) { quilex::gdi::gSimple.store(on); }
