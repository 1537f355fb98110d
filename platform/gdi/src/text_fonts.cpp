// Fonts and the desktop's fallback: which face draws a LOGFONT and which
// font each character of a run comes from; a font realised at a device
// height with its metrics; the families a program can list.
//
// Faces: a LOGFONT face name maps to one installed face (SubstituteFace) of
// the Liberation and DejaVu files, which fontconfig is given first; the
// desktop's fonts come after them, for the characters none of those files
// has.  Rendering options are fixed: grey antialiasing, no hinting of
// outlines, metrics hinted to whole pixels, so that advances and extents are
// integers and images are the same on every run.
//
// For every caller: each thread lays its text out in a font map and contexts
// of its own (Env), all on the one configuration of the process; a font is
// realised once per size, and its Realized lives as long as the font.
// Relies on text_layout.cpp for the layouts FacesOfCharacters looks into and
// for the text work every call holds.
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <platform/mbstring.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "text_internal.h"

namespace quilex::gdi {

namespace {

// The family names of the built-in files (Config), as fontconfig gives them.
std::vector<std::string>& BuiltInFamilies() {
  static std::vector<std::string> names;
  return names;
}

// The characters of the built-in files (Config; null when the desktop's
// configuration is all there is).
const FcCharSet*& BuiltInCharacters() {
  static const FcCharSet* chars = nullptr;
  return chars;
}

bool IsBuiltInFamily(const char* name) {
  for (const std::string& f : BuiltInFamilies())
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(f.c_str()), reinterpret_cast<const FcChar8*>(name)) == 0)
      return true;
  return false;
}

// Adds the fonts of the desktop's own fontconfig configuration (its folders,
// the fonts it accepts and rejects) to `fonts`, which holds the built-in
// files, each with only the characters that none of the built-in files has:
// a character those have is drawn from the same file as it would be without
// the desktop's fonts, and one they lack comes from a desktop font that has
// it (fontconfig's order: the item's language first).  Other faces of the
// built-in families (narrow, condensed, light, obliques) are left out, so
// that the face a font asks for is always a built-in file.
void AddDesktopFonts(FcFontSet* fonts) {
  FcCharSet* covered = FcCharSetCreate();
  for (int i = 0; i < fonts->nfont; ++i) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch) FcCharSetMerge(covered, cs, nullptr);
    FcChar8* family = nullptr;
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
      if (!IsBuiltInFamily(reinterpret_cast<const char*>(family)))
        BuiltInFamilies().emplace_back(reinterpret_cast<const char*>(family));
  }
  if (FcConfig* desktop = FcInitLoadConfigAndFonts()) {
    FcFontSet* theirs = FcConfigGetFonts(desktop, FcSetSystem);
    for (int i = 0; theirs && i < theirs->nfont; ++i) {
      FcPattern* p = theirs->fonts[i];
      FcChar8* family = nullptr;
      bool builtIn = false;
      for (int k = 0; !builtIn && FcPatternGetString(p, FC_FAMILY, k, &family) == FcResultMatch; ++k)
        builtIn = IsBuiltInFamily(reinterpret_cast<const char*>(family));
      FcCharSet* cs = nullptr;
      if (builtIn || FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch) continue;
      FcCharSet* rest = FcCharSetSubtract(cs, covered);
      if (rest && FcCharSetCount(rest) > 0) {
        FcPattern* copy = FcPatternDuplicate(p);
        FcPatternDel(copy, FC_CHARSET);
        FcPatternAddCharSet(copy, FC_CHARSET, rest);
        if (!FcFontSetAdd(fonts, copy)) FcPatternDestroy(copy);
      }
      if (rest) FcCharSetDestroy(rest);
    }
    FcConfigDestroy(desktop);
  }
  BuiltInCharacters() = covered;  // kept for the life of the process
}

FcConfig* Config() {
  static FcConfig* cfg = [] {
    FcConfig* c = FcConfigCreate();
    bool any = false;
    const char* env = getenv("QUILEX_FONT_DIRS");
    std::string dirs = env && *env ? env
                                   : "/usr/share/fonts/truetype/liberation:/usr/share/fonts/truetype/dejavu:"
                                     "/usr/share/fonts/truetype/liberation2";
    // Exactly these files, one by one: what fonts-liberation and fonts-dejavu-core
    // install.  Other faces of the same families (narrow, condensed, light, the
    // DejaVu obliques of fonts-dejavu-extra) are left out so that every machine
    // with those two packages renders alike; missing slants are synthesised.
    static const char* const kFiles[] = {"LiberationSans-Regular.ttf",
                                         "LiberationSans-Bold.ttf",
                                         "LiberationSans-Italic.ttf",
                                         "LiberationSans-BoldItalic.ttf",
                                         "LiberationSerif-Regular.ttf",
                                         "LiberationSerif-Bold.ttf",
                                         "LiberationSerif-Italic.ttf",
                                         "LiberationSerif-BoldItalic.ttf",
                                         "LiberationMono-Regular.ttf",
                                         "LiberationMono-Bold.ttf",
                                         "LiberationMono-Italic.ttf",
                                         "LiberationMono-BoldItalic.ttf",
                                         "DejaVuSans.ttf",
                                         "DejaVuSans-Bold.ttf",
                                         "DejaVuSerif.ttf",
                                         "DejaVuSerif-Bold.ttf",
                                         "DejaVuSansMono.ttf",
                                         "DejaVuSansMono-Bold.ttf"};
    std::vector<std::string> files;
    for (const char* name : kFiles) {
      size_t pos = 0;
      while (pos <= dirs.size()) {  // the first folder that has the file wins
        size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        std::string path = dirs.substr(pos, end - pos) + "/" + name;
        std::error_code ec;
        if (end > pos && std::filesystem::is_regular_file(path, ec)) {
          files.push_back(path);
          break;
        }
        pos = end + 1;
      }
    }
    // A slanted face asked for where the family has none is the upright one
    // sheared.  A face of bitmaps (a desktop's colour emoji) is scaled from
    // its one size to the size asked for.
    static const char kSynthetic[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
  <match target="font">
    <test name="outline" compare="eq"><bool>false</bool></test>
    <test name="scalable" compare="eq"><bool>true</bool></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix>
        <divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide><double>0</double>
        <double>0</double><divide><name target="pattern">pixelsize</name><name target="font">pixelsize</name></divide>
      </matrix></times>
    </edit>
  </match>
</fontconfig>)";
    FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(kSynthetic), FcFalse);
    for (const std::string& f : files)
      if (FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(f.c_str()))) any = true;
    if (!any) {  // no known fonts: fall back on the system configuration
      FcConfigDestroy(c);
      return FcInitLoadConfigAndFonts();
    }
    FcConfigBuildFonts(c);
    AddDesktopFonts(FcConfigGetFonts(c, FcSetApplication));
    FcConfigReference(c);  // held for the life of the process, whatever the font maps do
    return c;
  }();
  return cfg;
}

}  // namespace

std::vector<std::pair<int, int>> BlanksBesideDesktopCharacters(const char* text, int len) {
  std::vector<std::pair<int, int>> out;
  int b = 0;
  while (b < len && (unsigned char)text[b] < 0x80) ++b;
  if (b == len) return out;  // (ASCII: the built-in files have it all)
  Config();
  const FcCharSet* builtIn = BuiltInCharacters();
  if (!builtIn) return out;
  // Pango's blanks: they take the font of the item they are in
  auto blank = [&](gunichar c) {
    return g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR && c != 0x1680 && FcCharSetHasChar(builtIn, c);
  };
  auto theirs = [&](gunichar c) { return !FcCharSetHasChar(builtIn, c) && !g_unichar_isspace(c); };
  bool afterTheirs = false;  // the character before is one the built-in files lack
  for (const char* p = text; p < text + len;) {
    const gunichar c = g_utf8_get_char(p);
    if (!blank(c)) {
      afterTheirs = theirs(c);
      p = g_utf8_next_char(p);
      continue;
    }
    const char* first = p;
    while (p < text + len && blank(g_utf8_get_char(p))) p = g_utf8_next_char(p);
    if (afterTheirs || (p < text + len && theirs(g_utf8_get_char(p))))
      out.emplace_back((int)(first - text), (int)(p - text));
    afterTheirs = false;
  }
  return out;
}

PangoEnv::PangoEnv() {
  map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map && PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), Config());
  if (!map) map = pango_cairo_font_map_new();
  ctx = MakeContext(PANGO_DIRECTION_LTR);
  rtl = MakeContext(PANGO_DIRECTION_RTL);
}

PangoContext* PangoEnv::MakeContext(PangoDirection direction) {
  PangoContext* c = pango_font_map_create_context(map);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(c, o);
  cairo_font_options_destroy(o);
  pango_cairo_context_set_resolution(c, 96);
  pango_context_set_round_glyph_positions(c, TRUE);
  pango_context_set_base_dir(c, direction);
  return c;
}

PangoEnv::~PangoEnv() {
  g_object_unref(rtl);
  g_object_unref(ctx);
  g_object_unref(map);
}

thread_local EnvHolder tEnv;
PangoEnv& Env() {
  if (!tEnv.env) tEnv.env = new PangoEnv;
  return *tEnv.env;
}

namespace {

std::string Lower(const char* s) {
  std::string r = s ? s : "";
  for (char& c : r) c = (char)quilex::AsciiLower((unsigned char)c);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// Face-level numbers from the font tables (font units).
struct FaceMetrics {
  int upem = 2048;
  int winAscent = 0, winDescent = 0;
  int hheaAscent = 0, hheaDescent = 0, lineGap = 0;
  int avgWidth = 0, maxAdvance = 0;
};

int16_t BE16(const char* p) { return (int16_t)(((uint8_t)p[0] << 8) | (uint8_t)p[1]); }

FaceMetrics ReadFaceMetrics(PangoFont* font) {
  FaceMetrics m;
  hb_font_t* hb = pango_font_get_hb_font(font);
  if (!hb) return m;
  hb_face_t* face = hb_font_get_face(hb);
  m.upem = (int)hb_face_get_upem(face);
  hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
  unsigned len = 0;
  const char* d = hb_blob_get_data(os2, &len);
  if (d && len >= 78) {
    m.avgWidth = BE16(d + 2);
    m.winAscent = (uint16_t)BE16(d + 74);
    m.winDescent = (uint16_t)BE16(d + 76);
  }
  hb_blob_destroy(os2);
  hb_blob_t* hhea = hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a'));
  d = hb_blob_get_data(hhea, &len);
  if (d && len >= 12) {
    m.hheaAscent = BE16(d + 4);
    m.hheaDescent = BE16(d + 6);
    m.lineGap = BE16(d + 8);
    m.maxAdvance = (uint16_t)BE16(d + 10);
  }
  hb_blob_destroy(hhea);
  if (m.winAscent + m.winDescent <= 0) {
    m.winAscent = m.hheaAscent;
    m.winDescent = -m.hheaDescent;
  }
  if (m.upem <= 0) m.upem = 2048;
  return m;
}

}  // namespace

struct FontData {
  std::mutex mu;
  std::map<int64_t, std::unique_ptr<Realized>> sizes;
  // the size realised last (sizes live as long as the font): a page of
  // text asks for the same one again and again
  std::atomic<Realized*> last{nullptr};
};

namespace {

int FamilyOf(const std::string& face) {
  if (face.find("Mono") != std::string::npos) return FF_MODERN;
  if (face.find("Serif") != std::string::npos) return FF_ROMAN;
  return FF_SWISS;
}

Realized* Realize(Font* f, int devHeight, int devWidth, int dpi) {
  if (!f->data) f->data = new FontData;
  // any height a font may ask for (one of millions of pixels too)
  const int64_t key = (int64_t)devHeight * 65536 + (devWidth & 0xFFFF);
  if (Realized* last = f->data->last.load(std::memory_order_acquire); last && last->sizeKey == key) return last;
  std::lock_guard<std::mutex> lock(f->data->mu);
  auto it = f->data->sizes.find(key);
  if (it != f->data->sizes.end()) {
    f->data->last.store(it->second.get(), std::memory_order_release);
    return it->second.get();
  }
  auto r = std::make_unique<Realized>();
  r->sizeKey = key;
  static std::atomic<uint64_t> nextId{1};
  r->id = nextId++;
  const LOGFONT& lf = f->lf;
  {
    // what the font is, not which object: fonts made again alike share kept
    // runs.  One number per distinct font and size for the process (a few
    // dozen bytes each, as many as the program uses).
    LOGFONT k = lf;
    const size_t face = strnlen(k.lfFaceName, LF_FACESIZE);
    std::memset(k.lfFaceName + face, 0, LF_FACESIZE - face);
    const int32_t sizes[3] = {devHeight, devWidth, dpi};
    std::string what(reinterpret_cast<const char*>(&k.lfHeight), offsetof(LOGFONT, lfFaceName) + LF_FACESIZE);
    what.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    static std::mutex mu;
    static std::unordered_map<std::string, uint32_t> numbers;
    std::lock_guard<std::mutex> g(mu);
    r->runFont = numbers.emplace(std::move(what), (uint32_t)numbers.size()).first->second;
  }
  r->face = quilex::SubstituteFace(lf.lfFaceName, lf.lfPitchAndFamily);
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
  r->desc = pango_font_description_new();
  pango_font_description_set_family(r->desc, r->face.c_str());
  pango_font_description_set_weight(r->desc, (PangoWeight)weight);
  pango_font_description_set_style(r->desc, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // face tables, read from the face at any size
  pango_font_description_set_absolute_size(r->desc, 100 * PANGO_SCALE);
  FaceMetrics fm;
  if (PangoFont* pf = pango_font_map_load_font(Env().map, Env().ctx, r->desc)) {
    fm = ReadFaceMetrics(pf);
    g_object_unref(pf);
  }
  int cellUnits = std::max(1, fm.winAscent + fm.winDescent);
  int h = devHeight;
  if (h == 0) h = 16;  // the default cell height
  // (any int, INT_MIN too: the size is taken in doubles and bounded; a cell
  // height beyond the bound is the cell of the bounded size, so that the
  // metrics tell what is drawn)
  const double size = std::fabs((double)h);
  double em = h < 0 ? size : size * fm.upem / cellUnits;
  if (size > 16384) {
    em = 16384;
    if (h > 0) h = (int)std::lround(em * cellUnits / fm.upem);
  }
  r->em = em;
  pango_font_description_set_absolute_size(r->desc, std::max(1.0, em) * PANGO_SCALE);
  TEXTMETRIC& tm = r->tm;
  tm.tmAscent = (LONG)std::lround(fm.winAscent * em / fm.upem);
  tm.tmDescent = h > 0 ? h - tm.tmAscent : (LONG)std::lround(fm.winDescent * em / fm.upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - (LONG)std::lround(em));
  int hheaLine = fm.hheaAscent - fm.hheaDescent + fm.lineGap;
  tm.tmExternalLeading = std::max<LONG>(0, (LONG)std::lround((hheaLine - cellUnits) * em / fm.upem));
  double avg = fm.avgWidth * em / fm.upem;
  // (a width of any int too, bounded as the height is)
  if (devWidth != 0 && avg > 0) r->scaleX = std::min(std::fabs((double)devWidth), 16384.0) / avg;
  tm.tmAveCharWidth = (LONG)std::lround(avg * r->scaleX);
  tm.tmMaxCharWidth = (LONG)std::lround(fm.maxAdvance * em / fm.upem * r->scaleX);
  tm.tmWeight = weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpi;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = (CHAR)0x7E;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  int family = FamilyOf(r->face);
  tm.tmPitchAndFamily = (BYTE)(family | TMPF_VECTOR | TMPF_TRUETYPE | (family == FF_MODERN ? 0 : TMPF_FIXED_PITCH));
  tm.tmCharSet = lf.lfCharSet;
  Realized* out = r.get();
  f->data->sizes[key] = std::move(r);
  f->data->last.store(out, std::memory_order_release);
  return out;
}

}  // namespace

Realized* CurrentFont(DeviceContext* dc) {
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  int h = (int)std::lround(f->lf.lfHeight * std::fabs(dc->ScaleY()));
  if (f->lf.lfHeight != 0 && h == 0) h = f->lf.lfHeight < 0 ? -1 : 1;
  int w = (int)std::lround(f->lf.lfWidth * std::fabs(dc->ScaleX()));
  return Realize(f, h, w, dc->dpiY);
}

Font::~Font() { delete data; }

bool IsSymbolFont(DeviceContext* dc) {
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  return _stricmp(f->lf.lfFaceName, "Marlett") == 0;
}
// A symbol cell is as wide as the font is high.
int SymbolCell(Realized* rf) { return std::max<int>(1, rf->tm.tmHeight); }

const TEXTMETRIC& DeviceMetrics(DeviceContext* dc) { return CurrentFont(dc)->tm; }

}  // namespace quilex::gdi

using namespace quilex::gdi;

std::vector<std::string> quilex::FacesOfCharacters(HDC hdc, const char* text, int len) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !text || len <= 0) return {};
  Realized* rf = CurrentFont(dc);
  PangoLayout* l = NewLayout(RightToLeftReading(dc));
  bool attrs = false;
  SetUpLayout(l, dc, rf, text, len, -1, -1, true, &attrs);
  const char* laid = pango_layout_get_text(l);
  std::vector<int> charAt(std::strlen(laid) + 1, -1);  // the character of each byte's start
  int chars = 0;
  for (const char* p = laid; *p; p = g_utf8_next_char(p)) charAt[(size_t)(p - laid)] = chars++;
  std::vector<std::string> faces((size_t)chars);
  std::vector<bool> box((size_t)chars, false);
  PangoLayoutIter* it = pango_layout_get_iter(l);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
    const char* family = d ? pango_font_description_get_family(d) : nullptr;
    for (int b = run->item->offset; b < run->item->offset + run->item->length; ++b)
      if (charAt[(size_t)b] >= 0) faces[(size_t)charAt[(size_t)b]] = family ? family : "";
    for (int g = 0; g < run->glyphs->num_glyphs; ++g)
      if (run->glyphs->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG) {
        const int c = charAt[(size_t)(run->item->offset + run->glyphs->log_clusters[g])];
        if (c >= 0) box[(size_t)c] = true;
      }
    if (d) pango_font_description_free(d);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  g_object_unref(l);
  for (int c = 0; c < chars; ++c)
    if (box[(size_t)c]) faces[(size_t)c].clear();
  return faces;
}

std::string quilex::SubstituteFace(const char* faceName, BYTE pitchAndFamily) {
  static const std::map<std::string, std::string> kFaces = {
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"},
      {"microsoft sans serif", "Liberation Sans"},
      {"ms shell dlg", "Liberation Sans"},
      {"ms shell dlg 2", "Liberation Sans"},
      {"liberation sans", "Liberation Sans"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},
      {"liberation serif", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},
      {"liberation mono", "Liberation Mono"},
      {"tahoma", "DejaVu Sans"},
      {"verdana", "DejaVu Sans"},
      {"segoe ui", "DejaVu Sans"},
      {"system", "DejaVu Sans"},
      {"marlett", "DejaVu Sans"},  // metrics only: its characters are drawn as symbols
      {"dejavu sans", "DejaVu Sans"},
      {"dejavu serif", "DejaVu Serif"},
      {"dejavu sans mono", "DejaVu Sans Mono"},
      {"fixedsys", "DejaVu Sans Mono"},
      {"terminal", "DejaVu Sans Mono"},
      {"lucida console", "DejaVu Sans Mono"},
      {"consolas", "DejaVu Sans Mono"},
  };
  auto it = kFaces.find(Lower(faceName));
  if (it != kFaces.end()) return it->second;
  int family = pitchAndFamily & 0xF0;
  if (family == FF_ROMAN) return "DejaVu Serif";
  if (family == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH) return "DejaVu Sans Mono";
  return "DejaVu Sans";
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !out) return FALSE;
  *out = DeviceMetrics(dc);
  double sx = std::fabs(dc->ScaleX()), sy = std::fabs(dc->ScaleY());
  if (sx != 1 || sy != 1) {
    auto Y = [&](LONG v) { return (LONG)std::lround(v / sy); };
    auto X = [&](LONG v) { return (LONG)std::lround(v / sx); };
    out->tmHeight = Y(out->tmHeight), out->tmAscent = Y(out->tmAscent), out->tmDescent = Y(out->tmDescent);
    out->tmInternalLeading = Y(out->tmInternalLeading), out->tmExternalLeading = Y(out->tmExternalLeading);
    out->tmAveCharWidth = X(out->tmAveCharWidth), out->tmMaxCharWidth = X(out->tmMaxCharWidth);
  }
  return TRUE;
}

int GetTextFace(HDC hdc, int count, LPTSTR out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc) return 0;
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  std::string face = f->lf.lfFaceName[0] ? f->lf.lfFaceName : quilex::SubstituteFace("", f->lf.lfPitchAndFamily);
  if (!out) return (int)face.size() + 1;
  if (count <= 0) return 0;
  return (int)quilex::CopyWholeChars(out, (size_t)count, face);
}

namespace {
int EnumFamilies(const char* face, BYTE charset, FONTENUMPROC proc, LPARAM lParam) {
  if (!proc) return 0;
  if (charset != DEFAULT_CHARSET && charset != ANSI_CHARSET) return 1;
  std::vector<std::pair<std::string, bool>> names;
  {
    TextWork work;  // (not while the callback runs)
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(quilex::gdi::Env().map, &families, &n);
    // the families a face name can pick, not the desktop's (those only fill in
    // characters), unless the built-in files are missing and the desktop's are all there is
    const bool all = quilex::gdi::BuiltInFamilies().empty();
    for (int i = 0; i < n; ++i)
      if (all || quilex::gdi::IsBuiltInFamily(pango_font_family_get_name(families[i])))
        names.emplace_back(pango_font_family_get_name(families[i]), pango_font_family_is_monospace(families[i]) != 0);
    g_free(families);
  }
  std::sort(names.begin(), names.end());
  int result = 1;
  for (const auto& [name, mono] : names) {
    if (face && *face && _stricmp(face, name.c_str()) != 0) continue;
    ENUMLOGFONTEX elf{};
    NEWTEXTMETRICEX ntm{};
    LOGFONT& lf = elf.elfLogFont;
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", name.c_str());
    snprintf(elf.elfFullName, sizeof elf.elfFullName, "%s", name.c_str());
    snprintf(elf.elfStyle, sizeof elf.elfStyle, "Regular");
    snprintf(elf.elfScript, sizeof elf.elfScript, "Western");
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = (mono ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
    TEXTMETRIC& tm = ntm.ntmTm;
    tm.tmHeight = 16;
    tm.tmAscent = 13;
    tm.tmDescent = 3;
    tm.tmWeight = FW_NORMAL;
    tm.tmCharSet = ANSI_CHARSET;
    // as for outline fonts: the fixed-pitch bit set means variable pitch
    tm.tmPitchAndFamily =
        (BYTE)(TMPF_TRUETYPE | TMPF_VECTOR | (mono ? 0 : TMPF_FIXED_PITCH) | (lf.lfPitchAndFamily & 0xF0));
    result = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    if (!result) break;
  }
  return result;
}
}  // namespace

int EnumFontFamiliesEx(HDC, LPLOGFONT lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD) {
  return EnumFamilies(lpLogfont ? lpLogfont->lfFaceName : nullptr, lpLogfont ? lpLogfont->lfCharSet : DEFAULT_CHARSET,
                      lpProc, lParam);
}

int EnumFontFamilies(HDC, LPCSTR lpszFamily, FONTENUMPROC lpProc, LPARAM lParam) {
  return EnumFamilies(lpszFamily, DEFAULT_CHARSET, lpProc, lParam);
}

// Fontconfig keeps its font sets through encoded offsets that the leak checker
// cannot follow, so everything it allocates looks lost.  Sanitizer builds only.
#if defined(__SANITIZE_ADDRESS__)
#define QUILEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILEX_ASAN 1
#endif
#endif
#ifdef QUILEX_ASAN
extern "C" __attribute__((weak, visibility("default"), used)) const char* __lsan_default_suppressions() {
  // GTK, GLib and X keep their one-time allocations for the life of the process,
  // and so does the C library its list of the user's message catalogues
  // (GTK's translations, argz_add_sep)
  return "leak:libfontconfig.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libX11.so\nleak:libatk-bridge-2.0.so\n"
         "leak:libdbus-1.so\nleak:argz_add_sep\n";
}
#endif
