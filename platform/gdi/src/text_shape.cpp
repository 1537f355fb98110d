// Simple runs shaped with HarfBuzz as Pango's layout shapes them.
//
// Pango lays a one-line run out as: itemize (bidi levels, scripts, the font
// of each character from the font set, emoji presentation), shape each item
// with HarfBuzz (the item's font, script and language, BOT|EOT, monotone
// character clusters, the font's features) and round each advance to a whole
// pixel.  For a run whose characters are all left-to-right Latin or common
// characters that the first font of the set covers, itemizing gives one item
// in that font, at level 0, in the Latin script when the run has a Latin
// letter and else in the common one.  The font, language and features of
// those two items are taken once per font from layouts of one character;
// then the run is shaped here alone.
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
// Extended A and B, general punctuation and currency signs; no controls, soft
// hyphen, marks, separators, ignorables, bidi controls or emoji parts.
constexpr uint32_t kTableEnd = 0x20C0;
bool Allowed(uint32_t c) {
  if (c >= 0x20 && c < 0x7F) return true;
  if (c >= 0xA0 && c < 0x250) return c != 0xAD;
  if (c >= 0x2010 && c < 0x2028) return true;
  if (c >= 0x2030 && c < 0x205F) return true;
  return c >= 0x20A0 && c < kTableEnd;
}

// Printable ASCII runs go faster still where the font allows it: when no
// substitution touches their glyphs and their positioning is single and pair
// adjustments only (to the first glyph of a pair), each glyph's width depends
// only on the glyph after it, and a run's widths are read from a table of
// pairs, each shaped once.
constexpr int kPairChars = 0x7F - 0x20;       // ' ' .. '~'
constexpr int kPairEnd = kPairChars;          // "no next character"
constexpr int16_t kPairUnknown = INT16_MIN;   // not shaped yet
constexpr int16_t kPairNone = INT16_MIN + 1;  // the pair does not shape as two plain glyphs

struct ScriptSetup {
  hb_segment_properties_t seg{};
  std::vector<hb_feature_t> features;
  int pairs = 0;                   // 0 not checked yet, 1 the table may be used, 2 not
  std::vector<uint8_t> pairSafe;   // per character from ' '
  std::vector<int16_t> pairWidth;  // [a * (kPairChars + 1) + b]: pixels of a before b
};

}  // namespace

struct SimpleFont {
  PangoFont* font = nullptr;
  hb_font_t* hb = nullptr;
  cairo_scaled_font_t* scaled = nullptr;
  int baseline = 0;  // pixels
  int lineX = 0;     // Pango units
  ScriptSetup common, latin;
  // per character below kTableEnd: 0 not known yet, 1 simple (covered by
  // the font, allowed, Latin), 2 simple (common), 3 not simple
  std::vector<uint8_t> chars = std::vector<uint8_t>(kTableEnd, 0);
  uint32_t ascii[kPairChars] = {};  // glyphs of the printable characters (once their kind is known)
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
  if (baseline % PANGO_SCALE != 0) return nullptr;
  f->baseline = baseline / PANGO_SCALE;
  f->hb = pango_font_get_hb_font(f->font);
  f->scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(f->font));
  if (!f->hb || !f->scaled || cairo_scaled_font_status(f->scaled) != CAIRO_STATUS_SUCCESS) return nullptr;
  return f;
}

// 1: Latin, 2: common, 3: not simple.
uint8_t Kind(SimpleFont& f, uint32_t c) {
  if (c >= kTableEnd) return 3;
  uint8_t& k = f.chars[c];
  if (k == 0) {
    const GUnicodeScript script = g_unichar_get_script(c);
    hb_codepoint_t glyph = 0;
    if (!Allowed(c) || !pango_font_has_char(f.font, c) || !hb_font_get_nominal_glyph(f.hb, c, &glyph)) k = 3;
    else if (script == G_UNICODE_SCRIPT_LATIN) k = 1;
    else if (script == G_UNICODE_SCRIPT_COMMON) k = 2;
    else k = 3;
    if (c >= 0x20 && c < 0x7F) f.ascii[c - 0x20] = glyph;
  }
  return k;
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
    s.pairSafe.assign(kPairChars, 0);
    for (int c = 0; c < kPairChars; ++c) {
      hb_codepoint_t g = 0;
      if (Kind(f, 0x20 + c) == 3 || !hb_font_get_nominal_glyph(f.hb, 0x20 + c, &g) || hb_set_has(touched, g)) continue;
      const hb_ot_layout_glyph_class_t cls = hb_ot_layout_get_glyph_class(face, g);
      s.pairSafe[c] = cls == HB_OT_LAYOUT_GLYPH_CLASS_UNCLASSIFIED || cls == HB_OT_LAYOUT_GLYPH_CLASS_BASE_GLYPH;
    }
    s.pairWidth.assign((size_t)kPairChars * (kPairChars + 1), kPairUnknown);
    s.pairs = 1;
  }
  hb_set_destroy(lookups);
  hb_set_destroy(before), hb_set_destroy(input), hb_set_destroy(after);
  hb_set_destroy(touched);
  hb_shape_plan_destroy(plan);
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
// The width of printable character a (from ' ') before b (kPairEnd: at the
// end), or kPairNone.
int PairWidth(SimpleFont& f, ScriptSetup& s, int a, int b) {
  int16_t& w = s.pairWidth[(size_t)a * (kPairChars + 1) + b];
  if (w != kPairUnknown) return w;
  w = kPairNone;
  const char text[2] = {(char)(0x20 + a), (char)(0x20 + b)};
  const unsigned n = b == kPairEnd ? 1 : 2;
  Shape(f, s, text, (int)n);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(Shaped(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(Shaped(), nullptr);
  if (count != n) return w;
  for (unsigned i = 0; i < n; ++i)
    if (info[i].cluster != i || info[i].codepoint != f.ascii[text[i] - 0x20] || pos[i].x_offset || pos[i].y_offset ||
        pos[i].x_advance < 0)
      return w;
  const int px = PANGO_UNITS_ROUND(pos[0].x_advance) / PANGO_SCALE;
  if (px < 32000) w = (int16_t)px;
  return w;
}

// Calls each(glyph, width) for the characters of a printable ASCII run from
// the pair table; false (maybe after some calls) when the table cannot give them.
template <class Each>
bool PairRun(SimpleFont& f, bool latin, const char* text, int len, Each&& each) {
  ScriptSetup& s = latin ? f.latin : f.common;
  if (s.pairs == 0) CheckPairs(f, s);
  if (s.pairs != 1) return false;
  for (int i = 0; i < len; ++i)
    if (!s.pairSafe[(unsigned char)text[i] - 0x20]) return false;
  for (int i = 0; i < len; ++i) {
    const int a = (unsigned char)text[i] - 0x20, b = i + 1 < len ? (unsigned char)text[i + 1] - 0x20 : kPairEnd;
    const int w = PairWidth(f, s, a, b);
    if (w == kPairNone) return false;
    each(f.ascii[a], w * PANGO_SCALE);
  }
  return true;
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
  bool latin = false, ascii = true;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + len;
  // decode (valid UTF-8 of allowed characters only) and classify
  while (p < end) {
    uint32_t c = *p;
    if (c < 0x80) {
      ++p;
    } else {
      ascii = false;
      if ((c >> 5) == 6 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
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
    }
    const uint8_t k = Kind(*f, c);
    if (k == 3) return false;
    latin |= k == 1;
  }
  out.glyphs.clear();
  out.widths.clear();
  out.width = 0;
  if (ascii && PairRun(*f, latin, text, len, [&](uint32_t g, int w) {
        out.glyphs.push_back(g);
        out.widths.push_back(w);
        out.width += w;
      }))
    return true;
  ScriptSetup& s = latin ? f->latin : f->common;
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

bool PairRunWidth(SimpleFont* f, const char* text, int len, int& units) {
  if (!f || len <= 0) return false;
  bool latin = false;
  for (int i = 0; i < len; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x20 || c >= 0x7F) return false;
    latin |= (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  }
  units = 0;
  return PairRun(*f, latin, text, len, [&](uint32_t, int w) { units += w; });
}

std::shared_ptr<const GlyphRun> SimpleGlyphRun(SimpleFont* f, const SimpleShape& shape) {
  GlyphRunBuilder run(f->baseline);
  int x = f->lineX;
  for (size_t i = 0; i < shape.glyphs.size(); ++i) {
    if (!run.Add(f->scaled, shape.glyphs[i], x, 0)) return nullptr;
    x += shape.widths[i];
  }
  return run.Finish();
}

}  // namespace quilex::gdi

void quilex::SetSimpleShaping(bool on) { quilex::gdi::gSimple.store(on); }
