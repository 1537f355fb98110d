// Fonts and text on Pango.
//
// Faces: a LOGFONT face name maps to one installed face (SubstituteFace) of
// the Liberation and DejaVu files, which fontconfig is given first; the
// desktop's fonts come after them, for the characters none of those files
// has.  Rendering options are fixed: grey antialiasing, no hinting of
// outlines, metrics hinted to whole pixels, so that advances and extents are
// integers and images are the same on every run.
#include <fontconfig/fontconfig.h>
#include <platform/mbstring.h>
#include <platform/linebreaks.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <pthread.h>
#include <strings.h>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <strings.h>
#include <vector>

#include "direct_pixels.h"
#include "gdi_internal.h"
#include "text_glyphs.h"
#include "text_shape.h"

#include <platform/mbstring.h>

namespace quilex::gdi {

namespace {

// the bytes of text this thread has measured or laid out (TextBytesLaidOut)
thread_local unsigned long long gTextBytes = 0;

// The family names of the built-in files (Config), as fontconfig gives them.
std::vector<std::string>& BuiltInFamilies() {
  static std::vector<std::string> names;
  return names;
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
  FcCharSetDestroy(covered);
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

struct PangoEnv {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  PangoContext* rtl = nullptr;  // the same, for text read right to left (TA_RTLREADING)
  PangoEnv() {
    map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map && PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), Config());
    if (!map) map = pango_cairo_font_map_new();
    ctx = MakeContext(PANGO_DIRECTION_LTR);
    rtl = MakeContext(PANGO_DIRECTION_RTL);
  }
  PangoContext* MakeContext(PangoDirection direction) {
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
  ~PangoEnv() {
    g_object_unref(rtl);
    g_object_unref(ctx);
    g_object_unref(map);
  }
};

// The calling thread's font map and contexts.  A child made by fork() gives
// its thread new ones (AtForkChild).
struct EnvHolder {
  PangoEnv* env = nullptr;
  ~EnvHolder() { delete env; }
};
thread_local EnvHolder tEnv;
PangoEnv& Env() {
  if (!tEnv.env) tEnv.env = new PangoEnv;
  return *tEnv.env;
}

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

struct FontData {
  std::mutex mu;
  std::map<int64_t, std::unique_ptr<Realized>> sizes;
  // the size realised last (sizes live as long as the font): a page of
  // text asks for the same one again and again
  std::atomic<Realized*> last{nullptr};
};

namespace {

// A text extent or position in logical units as callers take them: within
// +-kTextExtentMost (nothing for no number).
int ExtentOf(double v) {
  if (!(v == v)) return 0;
  return (int)std::clamp(std::round(v), -(double)quilex::kTextExtentMost, (double)quilex::kTextExtentMost);
}

int ClampToInt(int64_t v) { return (int)std::clamp<int64_t>(v, INT_MIN, INT_MAX); }

// The width of glyphs (Pango units), summed in 64 bits.
int64_t GlyphsUnits(const PangoGlyphString* g) {
  int64_t w = 0;
  for (int i = 0; i < g->num_glyphs; ++i) w += g->glyphs[i].geometry.width;
  return w;
}

// The width of the line of a one-line layout (Pango units).
int64_t LineUnits(PangoLayout* l) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  int64_t w = 0;
  for (GSList* r = line ? line->runs : nullptr; r; r = r->next)
    w += GlyphsUnits(static_cast<PangoLayoutRun*>(r->data)->glyphs);
  return w;
}

// Whether Pango's own sums over a one-line layout (its extents, ranges and
// positions, in int) hold its width.
bool PangoSumsHold(PangoLayout* l) { return LineUnits(l) < INT_MAX / 2; }

// Where the line of a one-line layout starts (Pango units from its left
// edge): where Pango's extents put it, when they hold it (a layout without
// a width of its own puts its line at 0).
int64_t LineLeft(PangoLayout* l) {
  if (!PangoSumsHold(l)) return 0;
  PangoLayoutIter* iter = pango_layout_get_iter(l);
  PangoRectangle lineRect;
  pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
  pango_layout_iter_free(iter);
  return lineRect.x;
}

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

Realized* CurrentFont(DeviceContext* dc) {
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  int h = (int)std::lround(f->lf.lfHeight * std::fabs(dc->ScaleY()));
  if (f->lf.lfHeight != 0 && h == 0) h = f->lf.lfHeight < 0 ? -1 : 1;
  int w = (int)std::lround(f->lf.lfWidth * std::fabs(dc->ScaleX()));
  return Realize(f, h, w, dc->dpiY);
}

// Short runs are remembered per thread, most recently used first: the
// layouts of the last kCachedLayouts runs drawn (the same text in the same
// font with the same underlines and spacing draws from the laid-out glyphs
// again: a grid repaints the same cells) and the widths of the last
// kCachedExtents runs measured (callers measure many prefixes of a text to
// break or shorten it).  A kept layout is never changed, so what it draws
// is what a new one would.  Other runs share one reusable layout (creating
// one per run costs more than laying the text out); a nested use of it gets
// a fresh one.
// 8192: a grid column of choice cells drawn over a list of several thousand
// lines keeps its texts (a few kilobytes each at most).
constexpr size_t kCachedLayouts = 8192;
constexpr size_t kCachedExtents = 32768;
constexpr int kMaxCachedText = 256;  // bytes

struct ReusedLayout {
  PangoLayout* l = nullptr;
  bool rtl = false;  // made for text read right to left
  bool busy = false;
  uint64_t font = 0;  // Realized::id of the font set on the layout
  bool attrs = false;
  std::string key;  // the key of the short run it holds when it was measured last (else empty)
  ~ReusedLayout() {
    if (l) g_object_unref(l);
  }
  // leaves the layout to whoever has it (a parent process)
  void Forget() {
    l = nullptr;
    busy = attrs = false;
    font = 0;
    key.clear();
  }
};
ReusedLayout& Reused() {
  thread_local ReusedLayout c;
  return c;
}

struct KeptLayout {
  std::string key;
  PangoLayout* l;
  int width;   // device pixels (LayoutWidth)
  bool attrs;  // underlines, strike-out or spacing set on it
  bool runMade = false;
  std::shared_ptr<const GlyphRun> run;  // its glyphs as masks, once drawn (null: Pango draws it)
  // `l` is null for a run shaped simply until a Pango layout of it is wanted
};
// Entries by key, most recently used first, at most `capacity`.
template <class Entry>
struct Lru {
  explicit Lru(size_t capacity) : capacity(capacity) {}
  size_t capacity;
  std::list<Entry> order;
  std::unordered_map<std::string_view, typename std::list<Entry>::iterator> index;
  // The entry found last (a text is measured, then drawn at once): no
  // second look-up for it.  Cleared when an entry goes.
  typename std::list<Entry>::iterator last;
  bool lastSet = false;
  // The entry of `key` where it is, or null.
  const Entry* Peek(const std::string& key) {
    if (lastSet && last->key == key) return &*last;
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    last = it->second, lastSet = true;
    return &*last;
  }
  // The entry of `key` moved to the front, or null.
  Entry* Find(const std::string& key) {
    if (!(lastSet && last->key == key)) {
      auto it = index.find(key);
      if (it == index.end()) return nullptr;
      last = it->second, lastSet = true;
    }
    order.splice(order.begin(), order, last);
    return &order.front();
  }
  // Adds an entry (its `key` member the key) at the front; the oldest goes
  // (through `drop`) when there are more than `capacity`.
  template <class Drop>
  Entry& Add(Entry e, Drop drop) {
    order.push_front(std::move(e));
    index.emplace(order.front().key, order.begin());
    if (order.size() > capacity) {
      Entry& oldest = order.back();
      index.erase(oldest.key);
      drop(oldest);
      order.pop_back();
      lastSet = false;
    }
    return order.front();
  }
};
struct LayoutLru : Lru<KeptLayout> {
  LayoutLru() : Lru(kCachedLayouts) {}
  ~LayoutLru() {
    for (KeptLayout& k : order)
      if (k.l) g_object_unref(k.l);
  }
  // leaves the layouts to whoever has them (a parent process)
  void Forget() {
    index.clear();
    order.clear();
    lastSet = false;
  }
};
// The kept layout in use by the outermost run being measured or drawn: it
// is held without a reference of its own (cheaper than taking one for each
// of the thousands of runs of a paint); should a nested run push it out of
// the store, it goes when that run is done with it.
struct PinnedLayout {
  PangoLayout* l = nullptr;
  bool dropped = false;
};
PinnedLayout& Pinned() {
  thread_local PinnedLayout p;
  return p;
}
void DropKept(KeptLayout& gone) {
  PinnedLayout& pin = Pinned();
  if (!gone.l) return;
  if (gone.l == pin.l) pin.dropped = true;
  else g_object_unref(gone.l);
}
LayoutLru& Layouts() {
  thread_local LayoutLru c;
  return c;
}
// Widths in two generations of at most kCachedExtents / 2 runs each: a run
// found in the older one moves to the newer; when the newer is full it
// becomes the older and the oldest widths go.  (Cheaper than keeping an
// exact order: measuring is called many times per text.)
struct ExtentCache {
  std::unordered_map<std::string, int> newer, older;
  const int* Find(const std::string& key) {
    if (auto it = newer.find(key); it != newer.end()) return &it->second;
    auto it = older.find(key);
    if (it == older.end()) return nullptr;
    return Add(key, it->second);
  }
  const int* Add(const std::string& key, int width) {
    if (newer.size() >= kCachedExtents / 2) {
      older.swap(newer);
      newer.clear();
    }
    return &newer.emplace(key, width).first->second;
  }
};
ExtentCache& Extents() {
  thread_local ExtentCache c;
  return c;
}
// The widths of the last few long runs measured (keys and all): a text
// measured several times over (a chart label measures its text for its
// frame, its place and its lines) is laid out once.
struct LongExtents {
  static constexpr size_t kKept = 4;
  std::string keys[kKept];
  int widths[kKept] = {};
  size_t next = 0;
  const int* Find(const std::string& key) const {
    for (size_t i = 0; i < kKept; ++i)
      if (keys[i] == key) return &widths[i];
    return nullptr;
  }
  void Add(const std::string& key, int width) {
    keys[next] = key;
    widths[next] = width;
    next = (next + 1) % kKept;
  }
};
LongExtents& LongWidths() {
  thread_local LongExtents c;
  return c;
}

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
  ~Layout() {
    if (reused) {
      Reused().busy = false;
    } else if (pinned) {
      PinnedLayout& pin = Pinned();
      if (pin.dropped) g_object_unref(l);
      pin = PinnedLayout{};
    } else if (l) {
      g_object_unref(l);
    }
  }
};

int LayoutWidth(PangoLayout* l, Realized* rf);

// Text, font and attributes on a layout.
void SetUpLayout(PangoLayout* l, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart, int ulEnd,
                 bool setFont, bool clearAttrs, bool* attrsSet) {
  if (setFont) pango_layout_set_font_description(l, rf->desc);
  // invalid UTF-8 is drawn as replacement characters, never rejected
  len = std::max(len, 0);
  if (g_utf8_validate(text, len, nullptr)) {
    pango_layout_set_text(l, text, len);
  } else {
    gchar* fixed = g_utf8_make_valid(text, len);
    pango_layout_set_text(l, fixed, -1);
    g_free(fixed);
  }
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  bool want = f->lf.lfUnderline || f->lf.lfStrikeOut || (ulStart >= 0 && ulEnd > ulStart) || dc->st.charExtra;
  *attrsSet = want;
  if (want) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (f->lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f->lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (ulStart >= 0 && ulEnd > ulStart) {
      PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      a->start_index = (guint)ulStart;
      a->end_index = (guint)ulEnd;
      pango_attr_list_insert(attrs, a);
    }
    if (dc->st.charExtra) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(dc->st.charExtra * PANGO_SCALE));
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
  } else if (clearAttrs) {
    pango_layout_set_attributes(l, nullptr);
  }
}

// Whether the DC lays text out as a paragraph read right to left
// (TA_RTLREADING): its layouts start at the right, whatever their first
// letter (else a layout takes the direction of its first letter that has one).
bool RightToLeftReading(const DeviceContext* dc) { return (dc->st.textAlign & TA_RTLREADING) != 0; }

PangoLayout* NewLayout(bool rtl) {
  PangoLayout* l = pango_layout_new(rtl ? Env().rtl : Env().ctx);
  pango_layout_set_single_paragraph_mode(l, TRUE);
  if (rtl) pango_layout_set_auto_dir(l, FALSE);
  return l;
}

// The key of a run: font, underlined range, character spacing, then the bytes.
// Written into `key`, whose buffer the caller keeps between runs (a paint
// looks up thousands).  A run without underlines or spacing (nearly all)
// has a short head, so that the key of a short text (a number) fits in the
// string itself.
const std::string& RunKey(std::string& key, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart,
                          int ulEnd) {
  const int32_t font = (int32_t)rf->runFont;
  const char rtl = RightToLeftReading(dc) ? 2 : 0;
  if (ulStart == -1 && ulEnd == -1 && dc->st.charExtra == 0) {
    key.assign(1, rtl);
    key.append(reinterpret_cast<const char*>(&font), sizeof font);
  } else {
    const int32_t head[4] = {font, ulStart, ulEnd, (int32_t)dc->st.charExtra};
    key.assign(1, (char)(rtl + 1));
    key.append(reinterpret_cast<const char*>(head), sizeof head);
  }
  key.append(text, (size_t)len);
  return key;
}

// The shared reusable layout set up for a run (a fresh one when it is in use).
void ReuseLayout(Layout& out, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart, int ulEnd) {
  bool attrs = false;
  ReusedLayout& reused = Reused();
  const bool rtl = RightToLeftReading(dc);
  if (!reused.busy) {
    if (reused.l && reused.rtl != rtl) {
      g_object_unref(reused.l);
      reused = ReusedLayout{};
    }
    if (!reused.l) reused.l = NewLayout(rtl), reused.rtl = rtl;
    reused.busy = true;
    reused.key.clear();
    out.reused = true;
    out.l = reused.l;
    SetUpLayout(out.l, dc, rf, text, len, ulStart, ulEnd, reused.font != rf->id, reused.attrs, &attrs);
    reused.font = rf->id;
    reused.attrs = attrs;
  } else {
    out.l = NewLayout(rtl);
    SetUpLayout(out.l, dc, rf, text, len, ulStart, ulEnd, true, false, &attrs);
  }
}

// Whether runs in the DC's font may be shaped simply when nothing is
// underlined: no underline, strike-out or character spacing.
bool PlainRuns(DeviceContext* dc) {
  if (!SimpleShaping() || dc->st.charExtra || RightToLeftReading(dc)) return false;
  const Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  return !f->lf.lfUnderline && !f->lf.lfStrikeOut;
}

// The simple shape of a plain run (key `key`), or null when Pango must lay
// it out.  The last one is kept: a run measured is drawn next.
const SimpleShape* ShapeRun(Realized* rf, const std::string& key, const char* text, int len) {
  thread_local struct {
    std::string key;
    SimpleShape shape;
    bool ok = false;
  } last;
  if (last.key != key) {
    last.key = key;
    last.ok = ShapeSimple(SimpleFontFor(rf->runFont, rf->desc, Env().ctx), text, len, last.shape);
  }
  return last.ok ? &last.shape : nullptr;
}

// Device width of a run of `units` Pango units (whole pixels).
int UnitsWidth(int64_t units, Realized* rf) { return ExtentOf((double)(units / PANGO_SCALE) * rf->scaleX); }

// The glyph run of a simple shape.
std::shared_ptr<const GlyphRun> ShapeGlyphs(Realized* rf, const SimpleShape& shape) {
  return SimpleGlyphRun(SimpleFontFor(rf->runFont, rf->desc, Env().ctx), shape);
}

// Whether runs in the DC's font are drawn straight into its pixels (when
// their glyphs allow it): then they need no Pango layout.
bool DrawsDirect(DeviceContext* dc, Realized* rf) {
  const Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  DirectTarget t;
  return f->lf.lfEscapement == 0 && rf->scaleX == 1 && DirectOk(dc, t);
}

// Whether the run of `key` is drawn for the first time, as far as the runs
// drawn since the record last started again tell: a run shaped simply is
// kept only when it is drawn again (a page of new texts, as after a scroll, is
// drawn once; keeping its runs would cost more than shaping them).  The
// record holds hashes in sets of four; a run whose set is full is kept at once
// (no two runs can push each other out for ever), and the record starts
// again when it is a quarter full.
bool FirstDrawn(const std::string& key) {
  constexpr size_t kSets = 4096, kWays = 4;
  thread_local std::vector<size_t> seen(kSets * kWays, 0);
  thread_local size_t added = 0;
  const size_t h = std::hash<std::string>()(key);
  const size_t tag = h | 1;  // never 0 (an empty place)
  size_t* set = &seen[((h >> 8) & (kSets - 1)) * kWays];
  for (size_t w = 0; w < kWays; ++w)
    if (set[w] == tag) return false;
  for (size_t w = 0; w < kWays; ++w)
    if (set[w] == 0) {
      set[w] = tag;
      if (++added >= kSets * kWays / 4) std::fill(seen.begin(), seen.end(), 0), added = 0;
      return true;
    }
  return false;
}

// A one-line layout of `text` in the DC's font; `ulStart/ulEnd` underline a
// byte range.  `drawing`: with its glyph run when it has one.  `pango`: with
// a Pango layout (else a run shaped simply may come without one).
void MakeLayout(Layout& out, DeviceContext* dc, Realized* rf, const char* text, int len, int ulStart = -1,
                int ulEnd = -1, bool drawing = false, bool pango = true) {
  len = std::max(len, 0);
  gTextBytes += (unsigned)len;
  out.dc = dc, out.rf = rf, out.text = text, out.len = len, out.ulStart = ulStart, out.ulEnd = ulEnd;
  if (len > kMaxCachedText) {
    ReuseLayout(out, dc, rf, text, len, ulStart, ulEnd);
    return;
  }
  thread_local std::string scratch;
  const std::string& key = RunKey(scratch, dc, rf, text, len, ulStart, ulEnd);
  LayoutLru& lru = Layouts();
  KeptLayout* k = lru.Find(key);
  const SimpleShape* shape =
      !k && ulStart == -1 && ulEnd == -1 && PlainRuns(dc) ? ShapeRun(rf, key, text, len) : nullptr;
  bool pangoDraws = false;
  if (shape && drawing && !pango && FirstDrawn(key)) {  // drawn straight from its glyphs, not kept
    if (std::shared_ptr<const GlyphRun> run = ShapeGlyphs(rf, *shape)) {
      out.width = UnitsWidth(shape->width, rf);
      out.run = std::move(run);
      return;
    }
    pangoDraws = true;  // kept with its layout
  }
  if (shape) {
    KeptLayout e{key, nullptr, UnitsWidth(shape->width, rf), false};
    if (drawing) e.run = pangoDraws ? nullptr : ShapeGlyphs(rf, *shape), e.runMade = true;
    k = &lru.Add(std::move(e), DropKept);
  } else if (!k) {
    PangoLayout* l = nullptr;
    bool attrs = false;
    ReusedLayout& reused = Reused();
    if (!reused.busy && reused.l && reused.key == key) {  // the run just measured (a cell measured, then drawn)
      l = reused.l;
      attrs = reused.attrs;
      reused.l = nullptr;  // the next measurement makes a new one, font and all
      reused.key.clear();
      reused.font = 0;
      reused.attrs = false;
    } else {
      l = NewLayout(RightToLeftReading(dc));
      SetUpLayout(l, dc, rf, text, len, ulStart, ulEnd, true, false, &attrs);
    }
    k = &lru.Add(KeptLayout{key, l, LayoutWidth(l, rf), attrs}, DropKept);
  }
  if (drawing && !k->runMade) {
    if (k->l) {
      if (!k->attrs) k->run = MakeGlyphRun(k->l);
    } else if (const SimpleShape* again = ShapeRun(rf, key, text, len)) {
      k->run = ShapeGlyphs(rf, *again);
    }
    k->runMade = true;
  }
  // shaped simply, now wanted laid out (or drawn by Pango: its glyphs overlap)
  if ((pango || (drawing && !k->run)) && !k->l) {
    bool attrs = false;
    k->l = NewLayout(RightToLeftReading(dc));
    SetUpLayout(k->l, dc, rf, text, len, ulStart, ulEnd, true, false, &attrs);
  }
  // kept alive even if a nested run pushes it out
  PinnedLayout& pin = Pinned();
  if (!k->l) {
    out.l = nullptr;
  } else if (!pin.l) {
    pin.l = k->l;
    out.pinned = true;
    out.l = k->l;
  } else {
    out.l = static_cast<PangoLayout*>(g_object_ref(k->l));
  }
  out.width = k->width;
  if (drawing) out.run = k->run;
}

// The Pango layout of a made layout, laid out now for a run shaped simply.
PangoLayout* PangoOf(Layout& lay) {
  if (!lay.l) {
    bool attrs = false;
    lay.l = NewLayout(RightToLeftReading(lay.dc));
    SetUpLayout(lay.l, lay.dc, lay.rf, lay.text, lay.len, lay.ulStart, lay.ulEnd, true, false, &attrs);
  }
  return lay.l;
}

// The device width of a made layout.
int WidthOf(Layout& lay, Realized* rf) {
  if (lay.width < 0) lay.width = LayoutWidth(lay.l, rf);
  return lay.width;
}

int LayoutWidth(PangoLayout* l, Realized* rf) {
  double pixels;
  if (PangoSumsHold(l)) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    pixels = logical.width;
  } else {  // (whole pixels from the line's start at 0, as Pango rounds its extents)
    pixels = std::ceil(LineUnits(l) / (double)PANGO_SCALE);
  }
  return ExtentOf(pixels * rf->scaleX);
}

}  // namespace

Font::~Font() { delete data; }

namespace {
bool IsSymbolFont(DeviceContext* dc) {
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  return _stricmp(f->lf.lfFaceName, "Marlett") == 0;
}
// A symbol cell is as wide as the font is high.
int SymbolCell(Realized* rf) { return std::max<int>(1, rf->tm.tmHeight); }

// Symbols of the caption-button font in cells from device (x, y).
void DrawSymbols(DeviceContext* dc, Realized* rf, double x, double y, const char* text, int len, bool opaque) {
  int cell = SymbolCell(rf);
  HDC h = reinterpret_cast<HDC>(H(dc));
  for (int i = 0; i < len; ++i) {
    double cx = x + (double)i * cell;
    RECT r{(LONG)std::lround(dc->LogX(cx)), (LONG)std::lround(dc->LogY(y)), (LONG)std::lround(dc->LogX(cx + cell)),
           (LONG)std::lround(dc->LogY(y + cell))};
    if (opaque) {
      IRect d{(int)std::lround(cx), (int)std::lround(y), (int)std::lround(cx) + cell, (int)std::lround(y) + cell};
      PaintOp(
          dc, d,
          [&](cairo_t* cr) {
            SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.bk) : dc->st.bk);
            cairo_rectangle(cr, d.x0, d.y0, d.W(), d.H());
            cairo_fill(cr);
          },
          R2_COPYPEN);
    }
    DrawSymbolGlyph(h, r, text[i], dc->st.text);
  }
}
}  // namespace

namespace {
// ---- forks ----------------------------------------------------------------------------------
// A child made by fork() has only the thread that forked.  Another thread's
// text work holds locks of Pango, fontconfig, GLib and this layer while it
// runs, and Pango finishes a font look-up on threads of its own after the
// call that started it has returned: a child that inherited either would
// wait for them for ever.  So a fork waits until no thread is inside text
// work (the gate), with the layer's tables taken, and the child's thread
// starts on a font map, contexts and layouts of its own; what it inherited
// is left alone.
thread_local int tTextDepth = 0;
thread_local bool tForkTookGate = false;

void InitGate(pthread_rwlock_t* gate) {
  pthread_rwlockattr_t a;
  pthread_rwlockattr_init(&a);
  // a fork that waits holds new text work back: threads that draw all the
  // time cannot keep it waiting
  pthread_rwlockattr_setkind_np(&a, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
  pthread_rwlock_init(gate, &a);
  pthread_rwlockattr_destroy(&a);
}

pthread_rwlock_t* Gate();

std::mutex* const kTables[] = {&ObjectTableMutex(), &WrapperMapMutex(), &RecordingMutex()};

void AtForkPrepare() {
  // (a thread that forks inside its own text work cannot wait for it to end)
  tForkTookGate = tTextDepth == 0;
  if (tForkTookGate) pthread_rwlock_wrlock(Gate());
  for (std::mutex* m : kTables) m->lock();
}

void AtForkParent() {
  for (std::mutex* m : kTables) m->unlock();
  if (tForkTookGate) pthread_rwlock_unlock(Gate());
}

void AtForkChild() {
  for (std::mutex* m : kTables) new (m) std::mutex;
  InitGate(Gate());
  if (tTextDepth > 0) {
    pthread_rwlock_rdlock(Gate());  // the work under way ends here
    return;
  }
  tEnv.env = nullptr;
  Reused().Forget();
  Layouts().Forget();
  Pinned() = PinnedLayout{};
}

pthread_rwlock_t* Gate() {
  static pthread_rwlock_t* gate = [] {
    auto* g = new pthread_rwlock_t;
    InitGate(g);
    pthread_atfork(AtForkPrepare, AtForkParent, AtForkChild);
    return g;
  }();
  return gate;
}
}  // namespace

void InstallForkHandlers() { Gate(); }

TextWork::TextWork() {
  if (tTextDepth++ == 0) pthread_rwlock_rdlock(Gate());
}

TextWork::~TextWork() {
  if (--tTextDepth == 0) pthread_rwlock_unlock(Gate());
}

// Device-space width of a run.
int RunWidth(DeviceContext* dc, const char* text, int len) {
  if (len <= 0) return 0;
  gTextBytes += (unsigned)len;
  Realized* rf = CurrentFont(dc);
  if (IsSymbolFont(dc)) return ExtentOf((double)SymbolCell(rf) * len);
  if (len > kMaxCachedText) {
    thread_local std::string longKey;
    const std::string& key = RunKey(longKey, dc, rf, text, len, -1, -1);
    LongExtents& kept = LongWidths();
    if (const int* w = kept.Find(key)) return *w;
    Layout lay;
    ReuseLayout(lay, dc, rf, text, len, -1, -1);
    const int width = WidthOf(lay, rf);
    kept.Add(key, width);
    return width;
  }
  // simple runs from the font's table of pairs, when it has them (no
  // look-up costs less)
  const bool plain = PlainRuns(dc);
  int64_t units = 0;
  if (plain && PairRunWidth(SimpleFontFor(rf->runFont, rf->desc, Env().ctx), text, len, units))
    return UnitsWidth(units, rf);
  // a run drawn before has its width with its layout; one measured only
  // keeps the width, not the layout (unless it is drawn next)
  thread_local std::string scratch;
  const std::string& key = RunKey(scratch, dc, rf, text, len, -1, -1);
  if (const KeptLayout* k = Layouts().Peek(key)) return k->width;
  auto& extents = Extents();
  if (const int* w = extents.Find(key)) return *w;
  if (plain)
    if (const SimpleShape* shape = ShapeRun(rf, key, text, len)) return *extents.Add(key, UnitsWidth(shape->width, rf));
  Layout lay;
  ReuseLayout(lay, dc, rf, text, len, -1, -1);
  const int width = WidthOf(lay, rf);
  if (lay.reused) Reused().key = key;
  extents.Add(key, width);
  return width;
}

const TEXTMETRIC& DeviceMetrics(DeviceContext* dc) { return CurrentFont(dc)->tm; }

namespace {
// Draws an upright run of whole-pixel glyphs straight into the target's
// pixels; false, with nothing drawn, when the target or the run does not allow it.
bool DrawGlyphsDirect(DeviceContext* dc, Realized* rf, const Layout& lay, int width, double x, double y, bool opaque,
                      const IRect* clip) {
  if (!lay.run || rf->scaleX != 1 || x != std::floor(x) || y != std::floor(y) || std::fabs(x) > 1e6 ||
      std::fabs(y) > 1e6)
    return false;
  DirectTarget t;
  if (!DirectOk(dc, t)) return false;
  dc->BeginDraw();
  const int ix = (int)x, iy = (int)y;
  const IRect limit = clip ? *clip : IRect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  IRect dirty{};
  if (opaque) {
    const IRect cell = IRect{ix, iy, ix + width, iy + (int)rf->tm.tmHeight}.Intersect(limit);
    if (!cell.Empty()) FillDirect(t, cell, Opaque(dc->st.bk), dirty);
  }
  DrawGlyphRun(*lay.run, t, ix, iy + (int)rf->tm.tmAscent - lay.run->baseline, Opaque(dc->st.text), limit, dirty);
  MarkDirty(dc, dirty);
  dc->EndDraw();
  return true;
}

// A font's underline and strike-out along a line.  Pango draws each run's
// where that run's font puts them, with its thickness (and a strike-out at
// the average place of the runs), so that under and through the characters
// of a desktop font (Chinese, Thai, an emoji's picture) they jump, thin or
// vanish; and it draws none where the bar is thinner than a pixel and
// covers no pixel's middle.  A line with characters of another font is
// therefore drawn without them (a copy of its layout: the caller's is kept
// as it is) and they are drawn here, at the place and thickness of the font
// asked for, along the whole line (the underline as far as the line's ink
// where that goes past its advance, as Pango's); a line in that font alone
// keeps Pango's, and gets one here only where Pango's covers no row.
struct LineBars {
  struct Bar {
    double x, y, w, h;  // Pango units from the layout's top left
  };
  std::vector<Bar> bars;
  PangoLayout* drawn = nullptr;  // the layout to draw
  bool ownFont = true;           // every run is in the font asked for (Pango draws the bars)
  LineBars(PangoLayout* l, DeviceContext* dc, Realized* rf) : drawn(l) {
    const Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
    if (!f->lf.lfUnderline && !f->lf.lfStrikeOut) return;
    PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
    PangoFont* own = pango_context_load_font(pango_layout_get_context(l), rf->desc);
    if (!line || !own) return;
    for (GSList* r = line->runs; r && ownFont; r = r->next) {
      PangoFont* font = static_cast<PangoLayoutRun*>(r->data)->item->analysis.font;
      PangoFontDescription* d = font ? pango_font_describe(font) : nullptr;
      const char* family = d ? pango_font_description_get_family(d) : nullptr;
      ownFont = family && g_ascii_strcasecmp(family, rf->face.c_str()) == 0;
      if (d) pango_font_description_free(d);
    }
    if (!ownFont) {  // a copy without the font's bars (a prefix's and the spacing stay)
      drawn = pango_layout_copy(l);
      PangoAttrList* attrs = pango_attr_list_new();
      if (PangoAttrList* had = pango_layout_get_attributes(l)) {
        GSList* all = pango_attr_list_get_attributes(had);
        for (GSList* a = all; a; a = a->next) {
          auto* attr = static_cast<PangoAttribute*>(a->data);
          const bool whole = attr->start_index == PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING &&
                             attr->end_index == PANGO_ATTR_INDEX_TO_TEXT_END;
          if (whole && (attr->klass->type == PANGO_ATTR_UNDERLINE || attr->klass->type == PANGO_ATTR_STRIKETHROUGH))
            pango_attribute_destroy(attr);
          else pango_attr_list_insert(attrs, attr);
        }
        g_slist_free(all);
      }
      pango_layout_set_attributes(drawn, attrs);
      pango_attr_list_unref(attrs);
    }
    PangoFontMetrics* m = pango_font_get_metrics(own, nullptr);
    const double baseline = pango_layout_get_baseline(l);
    const double left = (double)LineLeft(l), width = (double)LineUnits(l);
    if (f->lf.lfUnderline) {
      double x0 = left, x1 = left + width;
      if (PangoSumsHold(l)) {
        PangoRectangle ink, logical;
        pango_layout_line_get_extents(line, &ink, &logical);
        x0 = left + std::min(ink.x, logical.x) - logical.x;
        x1 = x0 + std::max(ink.width, logical.width);
      }
      bars.push_back({x0, baseline - pango_font_metrics_get_underline_position(m), x1 - x0,
                      (double)pango_font_metrics_get_underline_thickness(m)});
    }
    if (f->lf.lfStrikeOut)
      bars.push_back({left, baseline - pango_font_metrics_get_strikethrough_position(m), width,
                      (double)pango_font_metrics_get_strikethrough_thickness(m)});
    pango_font_metrics_unref(m);
    g_object_unref(own);
  }
  ~LineBars() {
    if (drawn && !ownFont) g_object_unref(drawn);
  }
  LineBars(const LineBars&) = delete;
  LineBars& operator=(const LineBars&) = delete;
  // Draws the bars Pango does not, the layout's top left at user (px, py).
  void Draw(cairo_t* cr, double px, double py) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool upright = m.xy == 0 && m.yx == 0 && m.yy == 1;
    for (const Bar& b : bars) {
      double top = py + b.y / PANGO_SCALE, bottom = top + b.h / PANGO_SCALE;
      if (upright) {
        // the rows whose middles the bar covers (drawing without
        // antialiasing fills those), else the row of its middle
        const double r0 = std::ceil(top + m.y0 - 0.5), r1 = std::ceil(bottom + m.y0 - 0.5);
        if (r1 > r0 && ownFont) continue;  // Pango's
        if (r1 > r0) top = r0 - m.y0, bottom = r1 - m.y0;
        else top = std::floor((top + bottom) / 2 + m.y0) - m.y0, bottom = top + 1;
      } else if (ownFont) {
        continue;
      }
      cairo_rectangle(cr, px + b.x / PANGO_SCALE, top, b.w / PANGO_SCALE, bottom - top);
      cairo_fill(cr);
    }
  }
};

// Draws a laid-out run with its cell's top-left corner at device (x, y), rotated
// by the font's escapement about (rx, ry), inside `clip` (device coordinates) when given.
void DrawLayout(DeviceContext* dc, Realized* rf, Layout& lay, int width, double rx, double ry, double x, double y,
                bool opaque, const IRect* clip = nullptr) {
  cairo_t* cr = dc->Target();
  if (!cr) return;
  Font* f = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  if (f->lf.lfEscapement == 0 && DrawGlyphsDirect(dc, rf, lay, width, x, y, opaque, clip)) return;
  double angle = f->lf.lfEscapement / 10.0 * M_PI / 180.0;
  PangoLayout* l = PangoOf(lay);
  dc->BeginDraw();
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, clip->x0, clip->y0, clip->W(), clip->H());
    cairo_clip(cr);
  }
  if (angle != 0) {
    cairo_translate(cr, rx, ry);
    cairo_rotate(cr, -angle);
    cairo_translate(cr, x - rx, y - ry);
  } else {
    cairo_translate(cr, x, y);
  }
  if (opaque) {
    SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.bk) : dc->st.bk);
    cairo_rectangle(cr, 0, 0, width, rf->tm.tmHeight);
    cairo_fill(cr);
  }
  SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.text) : dc->st.text);
  int baseline = pango_layout_get_baseline(l) / PANGO_SCALE;
  cairo_move_to(cr, 0, rf->tm.tmAscent - baseline);
  if (rf->scaleX != 1) cairo_scale(cr, rf->scaleX, 1);
  const LineBars bars(l, dc, rf);
  double px = 0, py = 0;
  cairo_get_current_point(cr, &px, &py);
  ShowLayout(cr, bars.drawn);
  bars.Draw(cr, px, py);
  cairo_restore(cr);
  dc->EndDraw();
}
// DrawRun inside `clip` (device coordinates) when given; symbols are clipped
// by the caller.
void DrawRunIn(DeviceContext* dc, double rx, double ry, double x, double y, const char* text, int len, bool opaque,
               int ulStart, int ulEnd, const IRect* clip) {
  if (len < 0 || !dc->Target()) return;
  Realized* rf = CurrentFont(dc);
  if (IsSymbolFont(dc)) {
    DrawSymbols(dc, rf, x, y, text, len, opaque);
    return;
  }
  Layout lay;
  MakeLayout(lay, dc, rf, text, len, ulStart, ulEnd, true, !DrawsDirect(dc, rf));
  DrawLayout(dc, rf, lay, WidthOf(lay, rf), rx, ry, x, y, opaque, clip);
}
}  // namespace

void DrawRun(DeviceContext* dc, double rx, double ry, double x, double y, const char* text, int len, bool opaque,
             int ulStart, int ulEnd) {
  DrawRunIn(dc, rx, ry, x, y, text, len, opaque, ulStart, ulEnd, nullptr);
}

// TextOut without per-character advances: one layout for measuring and drawing.
int DrawAlignedRun(DeviceContext* dc, double rx, double ry, UINT align, const char* text, int len, bool opaque,
                   const IRect* clip) {
  Realized* rf = CurrentFont(dc);
  bool symbols = IsSymbolFont(dc);
  Layout lay;
  if (!symbols) MakeLayout(lay, dc, rf, text, len, -1, -1, true, !DrawsDirect(dc, rf));
  int width = symbols ? ExtentOf((double)SymbolCell(rf) * len) : WidthOf(lay, rf);
  double x = rx, y = ry;
  UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
  if (h == TA_CENTER) x -= width / 2;
  else if (h == TA_RIGHT) x -= width;
  UINT v = align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
  if (v == TA_BASELINE) y -= rf->tm.tmAscent;
  else if (v == TA_BOTTOM) y -= rf->tm.tmHeight;
  if (symbols) DrawSymbols(dc, rf, x, y, text, len, opaque);
  else DrawLayout(dc, rf, lay, width, rx, ry, x, y, opaque, clip);
  return width;
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

unsigned long long quilex::TextBytesLaidOut() { return gTextBytes; }

std::vector<std::string> quilex::FacesOfCharacters(HDC hdc, const char* text, int len) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !text || len <= 0) return {};
  Realized* rf = CurrentFont(dc);
  PangoLayout* l = NewLayout(RightToLeftReading(dc));
  bool attrs = false;
  SetUpLayout(l, dc, rf, text, len, -1, -1, true, false, &attrs);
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

namespace {

int Len(LPCTSTR s, int n) { return s ? (n < 0 ? (int)std::strlen(s) : n) : 0; }

// Text reference point -> top-left of the cell, in device space (unrotated frame).
void Align(DeviceContext* dc, UINT align, double& x, double& y, int width) {
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
  if (h == TA_CENTER) x -= width / 2;
  else if (h == TA_RIGHT) x -= width;
  UINT v = align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
  if (v == TA_BASELINE) y -= tm.tmAscent;
  else if (v == TA_BOTTOM) y -= tm.tmHeight;
}

// Byte offsets of the characters (UTF-8) of a string.
std::vector<int> CharStarts(const char* s, int n) {
  std::vector<int> out;
  for (int i = 0; i < n;) {
    out.push_back(i);
    unsigned char c = (unsigned char)s[i];
    int step = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += std::min(step, n - i);
  }
  return out;
}

// `text` as a layout holds it: every byte that is not part of a valid UTF-8
// character (a zero byte too) becomes U+FFFD.  `at[b]` is where byte b of
// `text` lands in the result (b from 0 to n).
std::string ValidText(const char* text, int n, std::vector<int>& at) {
  std::string out;
  out.reserve((size_t)n + 16);
  at.assign((size_t)n + 1, 0);
  for (int b = 0; b < n;) {
    const char* end = nullptr;
    g_utf8_validate_len(text + b, (gsize)(n - b), &end);
    const int good = (int)(end - (text + b));
    for (int i = 0; i < good; ++i) at[(size_t)(b + i)] = (int)out.size() + i;
    out.append(text + b, (size_t)good);
    b += good;
    if (b < n) {
      at[(size_t)b] = (int)out.size();
      out += "\xEF\xBF\xBD";
      ++b;
    }
  }
  at[(size_t)n] = (int)out.size();
  return out;
}

// Pango's x (from the glyphs' left edge) of the leading edge of the
// character at byte `index` of `text`, whose glyphs `g` are, with the log
// attributes of the text's characters from `attrs` on.
int LeadingX(const PangoGlyphString* g, const char* text, int length, PangoItem* item, const PangoLogAttr* attrs,
             int index) {
  int x = 0;
  pango_glyph_string_index_to_x_full(const_cast<PangoGlyphString*>(g), const_cast<char*>(text), length, &item->analysis,
                                     const_cast<PangoLogAttr*>(attrs), index, FALSE, &x);
  return x;
}

// Where the leading edge of each character of a one-line layout lies (Pango
// units from the layout's left edge), as pango_layout_index_to_pos gives it,
// found in one walk over the glyphs instead of one walk per character.
// `chars` receives the byte offset of each character in the layout's text.
// What LeadingEdges can tell besides: the run of each character, each run's
// place, width and direction, whether each character is a cursor position,
// and the line's place and direction (Pango units).
// Pango units are summed in 64 bits: a line wider than two million pixels
// (a megabyte of wide glyphs) goes past an int of them, as do Pango's own
// sums (a run's width, the line's extents), which are therefore not asked.
struct RunsOfLine {
  std::vector<int> runOf;  // per character, -1 for none
  std::vector<int64_t> runLeft, runWidth;
  std::vector<int> runLevel;  // the embedding level (odd: right to left)
  std::vector<bool> cursor;   // per character
  int64_t left = 0, width = 0;
  bool rtl = false;
};

std::vector<int64_t> LeadingEdges(PangoLayout* l, std::vector<int>& chars, RunsOfLine* info = nullptr) {
  const char* t = pango_layout_get_text(l);
  const int n = (int)std::strlen(t);
  chars.clear();
  std::vector<int> charAt((size_t)n + 1, -1);  // character index of each character's first byte
  for (int b = 0; b < n; b = (int)(g_utf8_next_char(t + b) - t)) {
    charAt[(size_t)b] = (int)chars.size();
    chars.push_back(b);
  }
  charAt[(size_t)n] = (int)chars.size();
  const int count = (int)chars.size();
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &attrCount);
  auto cursorAt = [&](int c) { return c == 0 || (c < attrCount && attrs[c].is_cursor_position); };
  constexpr int64_t kUnknown = INT64_MIN;
  std::vector<int64_t> x((size_t)count, kUnknown), runX;
  std::vector<int> runOf((size_t)count, -1);
  std::vector<PangoLayoutRun*> runs;
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  PangoGlyphString* part = pango_glyph_string_new();
  const int64_t lineLeft = LineLeft(l);
  int64_t left = lineLeft;
  for (GSList* r = line ? line->runs : nullptr; r; r = r->next) {
    auto* run = static_cast<PangoLayoutRun*>(r->data);
    const PangoGlyphString* g = run->glyphs;
    PangoItem* item = run->item;
    const int no = (int)runs.size();
    runs.push_back(run);
    runX.push_back(left);
    const char* rt = t + item->offset;
    const int rlen = item->length;
    const bool rtl = item->analysis.level % 2;
    for (int b = item->offset; b < item->offset + rlen && b < n; b = (int)(g_utf8_next_char(t + b) - t))
      if (charAt[(size_t)b] >= 0) runOf[(size_t)charAt[(size_t)b]] = no;
    // clusters in glyph order: the cursor positions in each
    int64_t from = 0;  // x of the cluster's left edge in the run
    for (int g0 = 0; g0 < g->num_glyphs;) {
      const int first = g->log_clusters[g0];
      int g1 = g0;
      int64_t width = 0;
      while (g1 < g->num_glyphs && g->log_clusters[g1] == first) width += g->glyphs[g1].geometry.width, ++g1;
      const int end =
          rtl ? (g0 > 0 ? g->log_clusters[g0 - 1] : rlen) : (g1 < g->num_glyphs ? g->log_clusters[g1] : rlen);
      for (int b = first; b < end && item->offset + b < n; b = (int)(g_utf8_next_char(rt + b) - rt)) {
        const int c = charAt[(size_t)(item->offset + b)];
        if (c < 0 || !cursorAt(c)) continue;
        if (b == first) {
          x[(size_t)c] = left + (rtl ? from + width : from);
          continue;
        }
        // a cursor position inside a cluster (a ligature): Pango shares the
        // cluster's width out; it is asked about the cluster and the glyph
        // of the cluster that follows it, which mark the cluster's ends
        const int a = rtl && g0 > 0 ? g0 - 1 : g0, z = !rtl && g1 < g->num_glyphs ? g1 + 1 : g1;
        pango_glyph_string_set_size(part, z - a);
        std::memcpy(part->glyphs, g->glyphs + a, sizeof(PangoGlyphInfo) * (size_t)(z - a));
        for (int k = 0; k < z - a; ++k) part->log_clusters[k] = g->log_clusters[a + k] - first;
        const int px =
            LeadingX(part, rt + first, rlen - first, item, attrs + charAt[(size_t)(item->offset + first)], b - first);
        x[(size_t)c] = left + (a < g0 ? from - g->glyphs[a].geometry.width : from) + px;
      }
      from += width;
      g0 = g1;
    }
    left += GlyphsUnits(run->glyphs);
  }
  pango_glyph_string_free(part);
  if (info) {
    info->runOf = runOf;
    info->runLeft = runX;
    info->runWidth.clear();
    info->runLevel.clear();
    for (PangoLayoutRun* run : runs) {
      info->runWidth.push_back(GlyphsUnits(run->glyphs));
      info->runLevel.push_back(run->item->analysis.level);
    }
    info->cursor.assign((size_t)count, false);
    for (int c = 0; c < count; ++c) info->cursor[(size_t)c] = cursorAt(c);
    info->left = lineLeft;
    info->width = left - lineLeft;
    info->rtl = line && line->resolved_dir == PANGO_DIRECTION_RTL;
  }
  // a character that is no cursor position (a mark) stands where the cursor
  // position before it stands; when that lies in an earlier run Pango asks
  // the character's own run about it
  int last = -1;
  for (int c = 0; c < count; ++c) {
    if (x[(size_t)c] != kUnknown) {
      last = c;
      continue;
    }
    const int no = runOf[(size_t)c];
    if (last >= 0 && runOf[(size_t)last] == no) {
      x[(size_t)c] = x[(size_t)last];
    } else if (no >= 0) {
      PangoItem* item = runs[(size_t)no]->item;
      const int back = last >= 0 ? chars[(size_t)last] : 0;
      x[(size_t)c] = runX[(size_t)no] + LeadingX(runs[(size_t)no]->glyphs, t + item->offset, item->length, item,
                                                 attrs + charAt[(size_t)item->offset], back - item->offset);
    } else {
      PangoRectangle pos;
      pango_layout_index_to_pos(l, chars[(size_t)c], &pos);
      x[(size_t)c] = pos.x;
    }
  }
  return x;
}

// Where a caret stands at each character boundary k of a one-line layout
// (k from 0 to the number of characters; Pango units from its left edge) and
// the boundary's other edge, as pango_layout_get_cursor_pos gives the strong
// and the weak cursor, found in one walk: the trailing edge of the character
// before k (the line's start at 0) and the leading edge of the character at
// k (the line's end at the end); the caret takes the first when the
// character before is written the line's way and the one after is not, or
// lies deeper in the embedding.  A boundary that is no cursor position
// (before a mark) stands where the one before it stands.
// `lead` and `trail` receive each character's leading and trailing edge.
void CaretEdges(PangoLayout* l, std::vector<int>& chars, std::vector<int64_t>& caret, std::vector<int64_t>& other,
                std::vector<int64_t>& lead, std::vector<int64_t>& trail) {
  RunsOfLine info;
  lead = LeadingEdges(l, chars, &info);
  const size_t n = chars.size();
  const int lineLevel = info.rtl ? 1 : 0;
  const int64_t lineStart = info.rtl ? info.left + info.width : info.left;
  const int64_t lineEnd = info.rtl ? info.left : info.left + info.width;
  auto levelOf = [&](size_t c) {
    const int r = info.runOf[c];
    return r < 0 ? lineLevel : info.runLevel[(size_t)r];
  };
  // the trailing edge of each character: the leading edge of the next cursor
  // position of its run, else the run's end
  trail.assign(n, 0);
  int64_t next = 0;
  int nextRun = -2;
  for (size_t c = n; c-- > 0;) {
    const int r = info.runOf[c];
    if (r != nextRun) {
      nextRun = r;
      next = r < 0                               ? lead[c]
             : info.runLevel[(size_t)r] % 2 != 0 ? info.runLeft[(size_t)r]
                                                 : info.runLeft[(size_t)r] + info.runWidth[(size_t)r];
    }
    trail[c] = next;
    if (info.cursor[c]) next = lead[c];
  }
  caret.assign(n + 1, 0);
  other.assign(n + 1, 0);
  for (size_t k = 0; k <= n; ++k) {
    if (k > 0 && k < n && !info.cursor[k]) {
      caret[k] = other[k] = caret[k - 1];
      continue;
    }
    const int64_t before = k == 0 ? lineStart : trail[k - 1];
    const int64_t after = k == n ? lineEnd : lead[k];
    const int level1 = k == 0 ? lineLevel : levelOf(k - 1), level2 = k == n ? lineLevel : levelOf(k);
    const bool lineWay = level1 % 2 == lineLevel && (level2 % 2 != level1 % 2 || level1 < level2);
    caret[k] = lineWay ? before : after;
    other[k] = lineWay ? after : before;
  }
}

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

// Pango units of a font's layout as logical units of the DC (whole device
// pixels first).
int LogicalOf(int64_t units, const Realized* rf, double sx) {
  return ExtentOf(std::round(units / (double)PANGO_SCALE * rf->scaleX) / sx);
}

// ---- caret positions ----

// Whether a line starts or ends at byte b of text[0, count) (at either end,
// after or before "\r", "\n" or "\r\n"): a cursor position whatever the
// rules of its script say (those of Indic scripts take the one after a
// joiner, also before a line break), as each line is laid out alone.
bool LineEdge(const char* text, size_t count, size_t b) {
  if (b == 0 || b >= count) return true;
  const bool before = text[b - 1] == '\r' || text[b - 1] == '\n', after = text[b] == '\r' || text[b] == '\n';
  return (before || after) && !(text[b - 1] == '\r' && text[b] == '\n');
}

// Pango's cursor positions of text[0, count), bytes of no valid character
// (and zero bytes) counted a character each, as a layout shows them:
// stop[b] for each byte boundary b from 0 to count (never inside a
// character), and back[b] where Backspace at b takes only the last code
// point before it (the layout's backspace_deletes_character).
// Pango's log attributes of text[0, count), as a layout shows the text
// (bytes of no valid character, and zero bytes, a character each): `each(b,
// attr)` for every byte boundary b from 0 to count that is no boundary inside
// a character, with the attributes of the character from b.
template <class Each>
void LogAttrsOf(const char* text, size_t count, Each each) {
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

void CursorStops(const char* text, size_t count, std::vector<char>& stop, std::vector<char>* back = nullptr) {
  stop.assign(count + 1, 0);
  if (back) back->assign(count + 1, 0);
  stop[0] = 1;
  if (count == 0) return;
  LogAttrsOf(text, count, [&](size_t b, const PangoLogAttr& a) {
    stop[b] = a.is_cursor_position || LineEdge(text, count, b);
    if (back) (*back)[b] = a.backspace_deletes_character;
  });
}

bool IsTrailByte(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

// The start of the code point that ends at p (0 < p <= n; a byte of no
// valid character counts alone), as a layout cuts the text.
size_t UnitBefore(const char* s, size_t n, size_t p) {
  for (size_t len = 2; len <= 4 && len <= p; ++len) {
    const size_t q = p - len;
    if (IsTrailByte(s[q])) continue;
    const gunichar u = g_utf8_get_char_validated(s + q, (gssize)std::min<size_t>(4, n - q));
    if (u < 0x110000 && (size_t)(g_utf8_next_char(s + q) - s) == p) return q;
    break;
  }
  return p - 1;
}

// The boundary of a code point at or after p (the same units).
size_t UnitAtOrAfter(const char* s, size_t n, size_t p) {
  if (p >= n) return n;
  if (!IsTrailByte(s[p])) return p;
  const size_t from = p >= 3 ? p - 3 : 0;
  for (size_t q = p; q-- > from;) {
    if (IsTrailByte(s[q])) continue;
    const gunichar u = g_utf8_get_char_validated(s + q, (gssize)std::min<size_t>(4, n - q));
    if (u < 0x110000) {
      const size_t end = (size_t)(g_utf8_next_char(s + q) - s);
      if (end > p) return end;
    }
    break;
  }
  return p;  // a byte of no valid character: a unit of its own
}

gunichar UnitChar(const char* s, size_t n, size_t q) {
  const gunichar u = g_utf8_get_char_validated(s + q, (gssize)std::min<size_t>(4, n - q));
  return u < 0x110000 ? u : (gunichar)-1;
}

// Whether the character at q belongs to a script of its own (not to those
// common to scripts, nor to the script of the character before it).
bool OfAScript(const char* s, size_t n, size_t q) {
  const gunichar u = UnitChar(s, n, q);
  if (u == (gunichar)-1) return false;
  const GUnicodeScript script = g_unichar_get_script(u);
  return script != G_UNICODE_SCRIPT_COMMON && script != G_UNICODE_SCRIPT_INHERITED &&
         script != G_UNICODE_SCRIPT_UNKNOWN;
}

// Whether the layout's cursor positions at and after the character at q
// depend on no more of the text before it than the character just before:
// an ASCII character, or a letter of a script (no mark, joiner, emoji part
// or regional indicator), ends every sequence that runs on over it.
bool FreshStart(const char* s, size_t n, size_t q) {
  if ((unsigned char)s[q] < 0x80) return true;
  const gunichar u = UnitChar(s, n, q);
  return u != (gunichar)-1 && g_unichar_isalpha(u) && !g_unichar_ismark(u) && OfAScript(s, n, q);
}

// Characters a layout sees before a fresh start (what its rules look back
// on: a prepended letter, a carriage return, a virama), bytes after an
// answer it needs to see (what follows a boundary: a mark, a joiner), and
// how far back a character's start is looked for at the most: a longer one
// (a letter with thousands of marks) is parted between its code points.
constexpr size_t kCaretContext = 4;
constexpr size_t kCaretAhead = 16;
constexpr size_t kCaretLookBack = 256, kCaretLookBackMost = 64 * 1024;

// Regional indicators pair into flags from the first of a run on.  The run
// before a boundary is counted back kPairedRun indicators at the most: in a
// longer one (over 512 flags) the pairing follows the place instead (the
// boundaries at an even number of 4 bytes from the text's start part flags),
// so that a step costs the same in a megabyte of flags as in a word.  Where
// the two ways meet, a flag of one or three indicators stands.
constexpr size_t kPairedRun = 1024;

// Whether an indicator's 4 bytes (U+1F1E6 to U+1F1FF) stand at p.
bool IndicatorAt(const char* s, size_t n, size_t p) {
  const auto* u = reinterpret_cast<const unsigned char*>(s + p);
  return p + 4 <= n && u[0] == 0xF0 && u[1] == 0x9F && u[2] == 0x87 && u[3] >= 0xA6 && u[3] <= 0xBF;
}
// How many indicators stand right before boundary b (kPairedRun + 1 for more).
size_t IndicatorsBefore(const char* s, size_t n, size_t b) {
  size_t k = 0;
  while (k <= kPairedRun && b >= 4 * (k + 1) && IndicatorAt(s, n, b - 4 * (k + 1))) ++k;
  return k;
}
// Whether boundary b between two indicators, with k before it, parts two flags.
bool PartsFlags(size_t b, size_t k) { return k > kPairedRun ? (b / 4) % 2 == 0 : k % 2 == 0; }

// The caret positions of a stretch of a text as the whole text has them,
// from a fresh start on.
struct CaretWindow {
  size_t from = 0;  // answers hold from here on
  size_t start = 0, end = 0;
  std::vector<char> stop, back;
  // Lays out the text around [from, to) (from a fresh start at or before
  // `at` looked for as far as `look` bytes back).
  CaretWindow(const char* s, size_t n, size_t at, size_t to, size_t look, bool wantBack = false) {
    at = std::min(at, n);
    size_t q = at;
    const size_t limit = at > look ? at - look : 0;
    q = UnitAtOrAfter(s, n, q);
    if (q > at) q = at;  // (inside a character: from its own bytes)
    while (q > 0 && !(q < n && !IsTrailByte(s[q]) && FreshStart(s, n, q))) {
      if (q <= limit) break;
      q = UnitBefore(s, n, q);
    }
    // no fresh start near: from where two flags meet
    if (q > 0 && IndicatorAt(s, n, q))
      for (size_t k = IndicatorsBefore(s, n, q); k > 0 && !PartsFlags(q, k);) {
        q -= 4;
        k = k > kPairedRun ? IndicatorsBefore(s, n, q) : k - 1;
      }
    from = q;
    start = q;
    for (size_t k = 0; k < kCaretContext && start > 0; ++k) start = UnitBefore(s, n, start);
    // and back to a letter of a script: blanks, digits, emoji and joiners
    // belong to the script of the letter before them, whose rules (those of
    // Indic scripts for a joiner) decide the cursor positions after them
    for (const size_t most = start > look ? start - look : 0; start > most && !OfAScript(s, n, start);)
      start = UnitBefore(s, n, start);
    end = UnitAtOrAfter(s, n, std::min(n, std::max(to, at) + kCaretAhead));
    CursorStops(s + start, end - start, stop, wantBack ? &back : nullptr);
    // (flags in a run longer than the layout is asked to pair)
    for (size_t b = start + 4, k = 0; b < end; ++b) {
      if (!IndicatorAt(s, n, b) || !IndicatorAt(s, n, b - 4)) {
        k = 0;
        continue;
      }
      k = k ? std::min(k + 1, kPairedRun + 1) : IndicatorsBefore(s, n, b);
      if (k > kPairedRun) stop[b - start] = PartsFlags(b, k);
      b += 3;
    }
    if (end < n) stop.back() = 0;  // the window's end is no end of the text
  }
  bool Stop(size_t p) const { return stop[p - start] != 0; }
  // whether an answer at p can be trusted (enough of the text after it seen)
  bool Sure(size_t p, size_t n) const { return end == n || p + kCaretAhead <= end; }
};

// Characters with a cursor position on either side whatever stands around
// them: ASCII, and letters, digits, punctuation, blanks and currency and
// mathematical signs of the scripts whose letters join nothing (no marks,
// joiners, emoji parts, regional indicators, jamo or prepended letters, no
// script whose viramas or split vowels have rules of their own).
bool StandsAlone(gunichar c) {
  if (c < 0x80) return true;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF) || c == 0xE33)
    return false;  // jamo, Thai's sara am
  switch (g_unichar_type(c)) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
    case G_UNICODE_CONNECT_PUNCTUATION:
    case G_UNICODE_DASH_PUNCTUATION:
    case G_UNICODE_OPEN_PUNCTUATION:
    case G_UNICODE_CLOSE_PUNCTUATION:
    case G_UNICODE_INITIAL_PUNCTUATION:
    case G_UNICODE_FINAL_PUNCTUATION:
    case G_UNICODE_OTHER_PUNCTUATION:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_MATH_SYMBOL:
    case G_UNICODE_CURRENCY_SYMBOL: break;
    default: return false;
  }
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_COMMON:
    case G_UNICODE_SCRIPT_LATIN:
    case G_UNICODE_SCRIPT_GREEK:
    case G_UNICODE_SCRIPT_CYRILLIC:
    case G_UNICODE_SCRIPT_ARMENIAN:
    case G_UNICODE_SCRIPT_HEBREW:
    case G_UNICODE_SCRIPT_ARABIC:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_GEORGIAN:
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_HANGUL:
    case G_UNICODE_SCRIPT_BOPOMOFO: return true;
    default: return false;
  }
}

// Whether the boundary of code points at p (0 < p < n; the code point
// before it starts at `before`) lies between two characters that stand
// alone (no "\r\n"): a caret position without asking a layout.
bool AloneAt(const char* s, size_t n, size_t before, size_t p) {
  const gunichar a = UnitChar(s, n, before), b = UnitChar(s, n, p);
  return a != (gunichar)-1 && b != (gunichar)-1 && !(a == '\r' && b == '\n') && StandsAlone(a) && StandsAlone(b);
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCTSTR text, UINT count, const INT* dx) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  int n = text ? (int)count : 0;
  IRect drc{};
  if (rc) drc = dc->DevRect(rc->left, rc->top, rc->right, rc->bottom);
  DirectTarget direct;
  if ((options & ETO_OPAQUE) && rc && DirectOk(dc, direct)) {  // straight into the pixels
    dc->BeginDraw();
    IRect dirty{};
    FillDirect(direct, drc, Opaque(dc->st.bk), dirty);
    MarkDirty(dc, dirty);
    dc->EndDraw();
  } else if ((options & ETO_OPAQUE) && rc) {
    PaintOp(
        dc, drc,
        [&](cairo_t* cr) {
          SetSourceColor(cr, dc->mono() ? MonoColor(dc->st.bk) : dc->st.bk);
          cairo_rectangle(cr, drc.x0, drc.y0, drc.W(), drc.H());
          cairo_fill(cr);
        },
        R2_COPYPEN);
  }
  if (n <= 0) return TRUE;
  UINT align = dc->st.textAlign;
  POINT ref{x, y};
  if (align & TA_UPDATECP) ref = dc->st.cur;
  double rx = dc->DevX(ref.x), ry = dc->DevY(ref.y);
  bool opaque = dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE);
  cairo_t* cr = dc->Target();
  if (!cr) return FALSE;
  // text is clipped as it is drawn; the symbols of the caption-button font through the context
  const IRect* clip = (options & ETO_CLIPPED) && rc ? &drc : nullptr;
  const bool clipContext = clip && IsSymbolFont(dc);
  if (clipContext) {
    cairo_save(cr);
    cairo_rectangle(cr, drc.x0, drc.y0, drc.W(), drc.H());
    cairo_clip(cr);
  }
  int width;
  if (dx) {
    std::vector<int> starts = CharStarts(text, n);
    double w = 0;
    for (size_t i = 0; i < starts.size(); ++i) w += dx[i] * std::fabs(dc->ScaleX());
    width = ExtentOf(w);
    double tx = rx, ty = ry;
    Align(dc, align, tx, ty, width);
    double pos = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
      int b = starts[i], e = i + 1 < starts.size() ? starts[i + 1] : n;
      DrawRunIn(dc, rx, ry, tx + pos, ty, text + b, e - b, opaque, -1, -1, clip);
      pos += dx[i] * std::fabs(dc->ScaleX());
    }
  } else {
    width = DrawAlignedRun(dc, rx, ry, align, text, n, opaque, clip);
  }
  if (clipContext) cairo_restore(cr);
  if (align & TA_UPDATECP) {
    UINT h = align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    const double by = (h == TA_LEFT ? 1 : h == TA_RIGHT ? -1 : 0) * std::round(width / dc->ScaleX());
    dc->st.cur.x = (LONG)std::clamp(dc->st.cur.x + by, (double)INT_MIN, (double)INT_MAX);
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCTSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR text, int count, LPSIZE out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !out || count < 0 || (count > 0 && !text)) return FALSE;
  int w = RunWidth(dc, text, count);
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  out->cx = ExtentOf(w / std::fabs(dc->ScaleX()));
  out->cy = (LONG)std::lround(tm.tmHeight / std::fabs(dc->ScaleY()));
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCTSTR text, int count, LPSIZE out) {
  return GetTextExtentPoint32(hdc, text, count, out);
}

BOOL GetTextExtentExPoint(HDC hdc, LPCTSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  Realized* rf = CurrentFont(dc);
  // the layout holds valid UTF-8: bytes that are not are measured as it shows them
  ValidLayout v(dc, rf, text, count);
  Layout& lay = v.lay;
  const int total = WidthOf(lay, rf);
  const double sx = std::fabs(dc->ScaleX());
  int fitBytes = 0;
  if (dx || (fit && maxExtent >= 0)) {
    std::vector<int> chars;
    const std::vector<int64_t> edges = LeadingEdges(PangoOf(lay), chars);
    const auto starts = CharStarts(text, count);
    size_t c = 0;  // the laid-out character at or before the next start
    for (size_t i = 0; i < starts.size(); ++i) {
      const int e = i + 1 < starts.size() ? starts[i + 1] : count;
      int ext = total;
      if (e < count) {
        const int b = v.At(e);
        if (b < v.length) {
          while (c + 1 < chars.size() && chars[c + 1] <= b) ++c;
          ext = ExtentOf(edges[c] / (double)PANGO_SCALE * rf->scaleX);
        }
      }
      const int logical = ExtentOf(ext / sx);
      if (dx)
        for (int b = starts[i]; b < e; ++b) dx[b] = logical;
      if (maxExtent >= 0 && logical <= maxExtent) fitBytes = e;
    }
  }
  if (fit) *fit = fitBytes;
  if (out) {
    out->cx = ExtentOf(total / sx);
    out->cy = (LONG)std::lround(rf->tm.tmHeight / std::fabs(dc->ScaleY()));
  }
  return TRUE;
}

BOOL quilex::GetTextCaretEdges(HDC hdc, const char* text, int count, int* caret, int* other, int* lead, int* trail) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
  Realized* rf = CurrentFont(dc);
  const double sx = std::fabs(dc->ScaleX());
  if (IsSymbolFont(dc)) {  // a cell a byte, left to right
    for (int b = 0; b <= count; ++b) {
      const int x = ExtentOf((double)SymbolCell(rf) * b / sx);
      if (caret) caret[b] = x;
      if (other) other[b] = x;
      if (lead) lead[b] = x;
      if (trail) trail[b] = b < count ? ExtentOf((double)SymbolCell(rf) * (b + 1) / sx) : x;
    }
    return TRUE;
  }
  ValidLayout v(dc, rf, text, count);
  std::vector<int> chars;
  std::vector<int64_t> c, o, ld, tr;
  CaretEdges(PangoOf(v.lay), chars, c, o, ld, tr);
  size_t k = 0;  // the laid-out boundary at or after the byte
  for (int b = 0; b <= count; ++b) {
    const int lb = b == count ? v.length : v.At(b);
    while (k < chars.size() && chars[k] < lb) ++k;
    const bool boundary = b == count || k >= chars.size() || chars[k] == lb;
    if (!boundary && b > 0) {  // inside a character: the boundary before
      if (caret) caret[b] = caret[b - 1];
      if (other) other[b] = other[b - 1];
      if (lead) lead[b] = lead[b - 1];
      if (trail) trail[b] = trail[b - 1];
      continue;
    }
    if (caret) caret[b] = LogicalOf(c[k], rf, sx);
    if (other) other[b] = LogicalOf(o[k], rf, sx);
    // (the character from b; at the end none: the caret's place)
    const bool last = b == count || k >= ld.size();
    if (lead) lead[b] = last ? LogicalOf(c[k], rf, sx) : LogicalOf(ld[k], rf, sx);
    if (trail) trail[b] = last ? LogicalOf(c[k], rf, sx) : LogicalOf(tr[k], rf, sx);
  }
  return TRUE;
}

int quilex::TextPosAtX(const char* text, int count, const int* caret, const int* other, const int* lead,
                       const int* trail, long x, long* dist) {
  if (count <= 0 || !text || !caret || !other) {
    if (dist) *dist = count >= 0 && caret ? std::labs(x - caret[0]) : 0;
    return 0;
  }
  // the caret position after the one at i (a character as the user sees
  // it: a letter with its marks, an emoji sequence, a flag, "\r\n")
  std::vector<char> stop;
  CursorStops(text, (size_t)count, stop);
  auto next = [&](int i) {
    for (++i; i < count && !stop[(size_t)i];) ++i;
    return i;
  };
  // on a character's glyph: the boundary on the side of the half clicked
  if (lead && trail)
    for (int i = 0, j; i < count; i = j) {
      j = next(i);
      const long l = lead[i], t = trail[i];
      if (x >= std::min(l, t) && x < std::max(l, t)) {
        if (dist) *dist = 0;
        return std::labs(x - l) <= std::labs(x - t) ? i : j;
      }
    }
  // else the boundary with the edge nearest to x, the first of equals
  auto distance = [&](int i) { return std::min(std::labs(caret[i] - x), std::labs(other[i] - x)); };
  int best = 0;
  long bestDist = distance(0);
  for (int i = 0; i < count;) {
    i = next(i);
    const long d = distance(i);
    if (d < bestDist) best = i, bestDist = d;
  }
  if (dist) *dist = bestDist;
  return best;
}

bool quilex::IsCaretPos(const char* text, size_t count, size_t pos) {
  if (pos == 0 || pos >= count || !text) return true;
  if (IsTrailByte(text[pos]) && UnitAtOrAfter(text, count, pos) != pos) return false;
  if (AloneAt(text, count, UnitBefore(text, count, pos), pos)) return true;
  const CaretWindow w(text, count, pos, pos, kCaretLookBack);
  return w.Stop(pos);
}

size_t quilex::NextCaretPos(const char* text, size_t count, size_t pos) {
  if (!text || pos >= count) return count;
  if (text[pos] == '\r' && pos + 1 < count && text[pos + 1] == '\n') return pos + 2;
  if (UnitAtOrAfter(text, count, pos) == pos) {  // (a character starts here)
    const size_t next = (unsigned char)text[pos] < 0x80 ? pos + 1 : UnitAtOrAfter(text, count, pos + 1);
    if (next >= count || AloneAt(text, count, pos, next)) return next;
  }
  for (size_t ahead = 64;; ahead *= 2) {
    const CaretWindow w(text, count, pos, std::min(count, pos + ahead), kCaretLookBack);
    for (size_t p = pos + 1; p <= w.end; ++p)
      if (w.Stop(p) && w.Sure(p, count)) return p;
    if (w.end >= count) return count;
  }
}

size_t quilex::PrevCaretPos(const char* text, size_t count, size_t pos) {
  if (!text || pos == 0) return 0;
  pos = std::min(pos, count);
  if (pos >= 2 && text[pos - 1] == '\n' && text[pos - 2] == '\r') return pos - 2;
  if (UnitAtOrAfter(text, count, pos) == pos) {  // (a character ends here)
    const size_t last = UnitBefore(text, count, pos);
    if (last == 0 || AloneAt(text, count, UnitBefore(text, count, last), last)) return last;
  }
  // from a fresh start before pos, and further back while the character
  // before pos reaches beyond it (a letter and its marks, Hangul jamo)
  for (size_t at = pos - 1;;) {
    const CaretWindow w(text, count, at, pos, kCaretLookBack);
    for (size_t p = pos; p-- > w.from;)
      if (w.Stop(p)) return p;
    if (w.from == 0 || pos - w.from >= kCaretLookBackMost) return w.from;  // (a character longer than that is parted)
    at = w.from - 1;
  }
}

size_t quilex::CaretPosAtOrBefore(const char* text, size_t count, size_t pos) {
  pos = std::min(pos, count);
  return IsCaretPos(text, count, pos) ? pos : PrevCaretPos(text, count, pos);
}

size_t quilex::CaretPosAtOrAfter(const char* text, size_t count, size_t pos) {
  pos = std::min(pos, count);
  return IsCaretPos(text, count, pos) ? pos : NextCaretPos(text, count, pos);
}

size_t quilex::BackspaceFrom(const char* text, size_t count, size_t pos) {
  if (!text || pos == 0) return 0;
  pos = std::min(pos, count);
  const size_t before = PrevCaretPos(text, count, pos);
  const size_t last = UnitBefore(text, count, pos);
  if (last <= before || text[before] == '\r') return before;  // one code point, or a line break
  const CaretWindow w(text, count, pos, pos, kCaretLookBack, true);
  return w.back[pos - w.start] ? last : before;
}

// ---- where a wrapped line may break ----

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// The scripts whose line breaks Pango finds with a dictionary of their
// words (Thai, where its build has one), asked once: the others of complex
// context (Lao, Khmer, Burmese) break between their syllables.
bool HasWordDictionary(GUnicodeScript script) {
  struct Probe {
    GUnicodeScript script;
    const char* words;  // two words of the script, no blank between them
  };
  static const Probe kProbes[] = {
      {G_UNICODE_SCRIPT_THAI,
       "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
       "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A"},
      {G_UNICODE_SCRIPT_LAO,
       "\xE0\xBA\xAA\xE0\xBA\xB0\xE0\xBA\x9A\xE0\xBA\xB2\xE0\xBA\x8D\xE0\xBA\x94\xE0\xBA\xB5"
       "\xE0\xBA\x97\xE0\xBB\x88\xE0\xBA\xB2\xE0\xBA\x99"},
      {G_UNICODE_SCRIPT_KHMER,
       "\xE1\x9E\x9F\xE1\x9E\xBD\xE1\x9E\x9F\xE1\x9F\x92\xE1\x9E\x8F\xE1\x9E\xB8"
       "\xE1\x9E\x96\xE1\x9E\xB7\xE1\x9E\x97\xE1\x9E\x96"},
      {G_UNICODE_SCRIPT_MYANMAR,
       "\xE1\x80\x99\xE1\x80\x84\xE1\x80\xBA\xE1\x80\xB9\xE1\x80\x82\xE1\x80\x9C\xE1\x80\xAC"
       "\xE1\x80\x95\xE1\x80\xAB"},
  };
  static const std::vector<GUnicodeScript> withDictionary = [] {
    std::vector<GUnicodeScript> out;
    for (const Probe& p : kProbes) {
      const int n = (int)std::strlen(p.words);
      const glong chars = g_utf8_strlen(p.words, n);
      std::vector<PangoLogAttr> attrs((size_t)chars + 1);
      pango_get_log_attrs(p.words, n, -1, pango_language_get_default(), attrs.data(), (int)chars + 1);
      for (glong i = 1; i < chars; ++i)
        if (attrs[(size_t)i].is_line_break) {
          out.push_back(p.script);
          break;
        }
    }
    return out;
  }();
  return std::find(withDictionary.begin(), withDictionary.end(), script) != withDictionary.end();
}

// Whether a character belongs to a script written without blanks between
// its words (Chinese, Japanese, Thai, Lao, Khmer, Burmese and their
// neighbours), or is one of the punctuation and signs of full width those
// are written with: a line may break beside it where its rules allow.
bool WrittenWithoutBlanks(gunichar c) {
  if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF) || (c >= 0xFE30 && c <= 0xFE4F) ||
      (c >= 0xFF00 && c <= 0xFFEF))
    return true;
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_BOPOMOFO:
    case G_UNICODE_SCRIPT_YI:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_LAO:
    case G_UNICODE_SCRIPT_KHMER:
    case G_UNICODE_SCRIPT_MYANMAR:
    case G_UNICODE_SCRIPT_TAI_THAM:
    case G_UNICODE_SCRIPT_TAI_VIET:
    case G_UNICODE_SCRIPT_TAI_LE:
    case G_UNICODE_SCRIPT_NEW_TAI_LUE: return true;
    default: return false;
  }
}

// Whether a character is of a script of complex context (its words run
// together) whose breaks Pango has no dictionary for.
bool SyllableBroken(gunichar c) {
  return g_unichar_break_type(c) == G_UNICODE_BREAK_COMPLEX_CONTEXT && !HasWordDictionary(g_unichar_get_script(c));
}

// In such a script a line breaks between letters: before a letter (not a
// vowel written after its consonant, not a Burmese consonant that ends the
// syllable before it), never after a vowel written before its consonant or
// after a virama.
bool SyllableStartsAt(const char* s, size_t n, size_t before, size_t p) {
  const gunichar a = UnitChar(s, n, before), b = UnitChar(s, n, p);
  if (a == (gunichar)-1 || b == (gunichar)-1 || g_unichar_type(b) != G_UNICODE_OTHER_LETTER) return false;
  if ((a >= 0x0E40 && a <= 0x0E44) || (a >= 0x0EC0 && a <= 0x0EC4) || g_unichar_combining_class(a) == 9) return false;
  switch (b) {
    case 0x0E2F:
    case 0x0E30:
    case 0x0E32:
    case 0x0E33:
    case 0x0E45:  // Thai vowels after their consonant
    case 0x0EAF:
    case 0x0EB0:
    case 0x0EB2:
    case 0x0EB3:
    case 0x0EBD: return false;  // Lao ones
    default: break;
  }
  // a Burmese consonant that its killer (asat) closes onto the syllable
  // before it, or that its virama stacks onto the next one
  const size_t next = (size_t)(g_utf8_next_char(s + p) - s);
  return next >= n || !(UnitChar(s, n, next) == 0x103A || UnitChar(s, n, next) == 0x1039);
}

// Characters of context a break needs around it (UAX #14 looks a few
// characters back and ahead; over digits and their signs further), and the
// bytes of a run of a script broken by a dictionary seen on either side.
constexpr size_t kBreakContext = 32;
constexpr size_t kDictionaryContext = 256;
// Bytes laid out after the position asked about, so that the next few
// answers along a text come from the same layout.
constexpr size_t kBreakAhead = 2048;
static_assert(4 * kBreakContext + kDictionaryContext + kCaretAhead + 8 <= quilex::kLineBreakReach);

// Pango's line breaks of a stretch of a text, kept for the stretch last
// laid out on this thread.
struct BreakWindow {
  const char* text = nullptr;
  size_t count = 0, start = 0, end = 0;
  std::string bytes;      // text[start, end) when laid out
  std::vector<char> brk;  // per byte boundary from start: a line may break there
  // Whether it holds the stretch [a, b) of text[0, n) as it stands (the
  // context of an answer: the bytes outside it do not change the answer)
  bool Holds(const char* s, size_t n, size_t a, size_t b) const {
    return text == s && count == n && start <= a && b <= end &&
           std::memcmp(bytes.data() + (a - start), s + a, b - a) == 0;
  }
};

// Where the context of a break at p starts and ends.
void BreakContext(const char* s, size_t n, size_t p, size_t& a, size_t& b) {
  a = p;
  for (size_t k = 0; k < kBreakContext && a > 0 && !IsBlankByte(s[a - 1]) && s[a - 1] != '\n' && s[a - 1] != '\r'; ++k)
    a = UnitBefore(s, n, a);
  b = p;
  for (size_t k = 0; k < kBreakContext && b < n && !IsBlankByte(s[b]) && s[b] != '\n' && s[b] != '\r'; ++k)
    b = UnitAtOrAfter(s, n, b + 1);
  // a run of a script broken by its words: as much of it as a dictionary needs
  auto dictionary = [&](size_t q) {
    const gunichar c = UnitChar(s, n, q);
    return c != (gunichar)-1 && g_unichar_break_type(c) == G_UNICODE_BREAK_COMPLEX_CONTEXT;
  };
  for (const size_t most = p > kDictionaryContext ? p - kDictionaryContext : 0;
       a > most && dictionary(UnitBefore(s, n, a));)
    a = UnitBefore(s, n, a);
  for (const size_t most = std::min(n, p + kDictionaryContext); b < most && dictionary(b);)
    b = UnitAtOrAfter(s, n, b + 1);
}

// Whether Pango's rules let a line break at p (a boundary of code points)
// whose context is [a, b) (BreakContext).
bool PangoBreakAt(const char* s, size_t n, size_t p, size_t a, size_t b) {
  thread_local BreakWindow w;
  if (!w.Holds(s, n, a, b)) {
    w.text = s, w.count = n, w.start = a;
    w.end = UnitAtOrAfter(s, n, std::min(n, std::max(b, p + kBreakAhead)));
    w.bytes.assign(s + a, w.end - a);
    w.brk.assign(w.bytes.size() + 1, 0);
    LogAttrsOf(w.bytes.data(), w.bytes.size(),
               [&](size_t i, const PangoLogAttr& attr) { w.brk[i] = attr.is_line_break; });
  }
  return w.brk[p - w.start] != 0;
}

}  // namespace

namespace {
// IsLineBreakPos; `reach` grows to the byte after the last one the answer
// looked at.
bool LineBreakAt(const char* text, size_t count, size_t pos, size_t& reach) {
  if (!text || pos == 0 || pos >= count) return false;
  reach = std::max(reach, pos + 1);
  const char prev = text[pos - 1], next = text[pos];
  if (prev == '\r' || prev == '\n' || next == '\r' || next == '\n' || IsBlankByte(next)) return false;
  if (IsTrailByte(next) && UnitAtOrAfter(text, count, pos) != pos) return false;
  // after blanks, before what follows them
  if (IsBlankByte(prev)) return quilex::IsCaretPos(text, count, pos);
  const size_t before = UnitBefore(text, count, pos);
  const gunichar a = UnitChar(text, count, before), b = UnitChar(text, count, pos);
  if (a != (gunichar)-1 && g_unichar_ismark(a)) {  // (a mark on a blank goes with its blank)
    const size_t start = quilex::PrevCaretPos(text, count, pos);
    if (IsBlankByte(text[start]) && quilex::IsCaretPos(text, count, pos)) return true;
  }
  // beside a character of a script written without blanks, where its rules allow
  if (!(a != (gunichar)-1 && WrittenWithoutBlanks(a)) && !(b != (gunichar)-1 && WrittenWithoutBlanks(b))) return false;
  reach = std::max(reach, std::min(count, pos + kCaretAhead));
  if (!quilex::IsCaretPos(text, count, pos)) return false;
  if (a != (gunichar)-1 && b != (gunichar)-1 && SyllableBroken(a) && SyllableBroken(b) &&
      g_unichar_get_script(a) == g_unichar_get_script(b))
    return SyllableStartsAt(text, count, before, pos);
  size_t from = 0, to = 0;
  BreakContext(text, count, pos, from, to);
  reach = std::max(reach, to);
  return PangoBreakAt(text, count, pos, from, to);
}
}  // namespace

bool quilex::IsLineBreakPos(const char* text, size_t count, size_t pos) {
  size_t reach = 0;
  return LineBreakAt(text, count, pos, reach);
}

size_t quilex::NextLineBreak(const char* text, size_t count, size_t pos) {
  if (!text || pos >= count) return count;
  for (size_t p = UnitAtOrAfter(text, count, pos + 1); p < count; p = UnitAtOrAfter(text, count, p + 1))
    if (IsLineBreakPos(text, count, p)) return p;
  return count;
}

size_t quilex::LineBreakAtOrBefore(const char* text, size_t count, size_t from, size_t pos, size_t* reach) {
  size_t looked = pos;
  size_t found = from;
  // stretches back from pos, each looked through from its start (as one
  // layout answers along a text), so that a long stretch without a break is
  // laid out once and not again before every character; the first ones
  // short, as a break is most often near
  size_t stretch = 16;
  for (size_t hi = std::min(pos, count); text && hi > from && found == from;
       stretch = std::min(2 * stretch, kBreakAhead / 2)) {
    const size_t lo = hi - from > stretch ? UnitAtOrAfter(text, count, hi - stretch) : from;
    for (size_t p = UnitAtOrAfter(text, count, lo + 1); p <= hi; p = UnitAtOrAfter(text, count, p + 1)) {
      if (LineBreakAt(text, count, p, looked)) found = p;
      if (p >= count) break;
    }
    hi = lo;
  }
  if (reach) *reach = looked;
  return found;
}

std::vector<std::pair<int, int>> quilex::GetTextRanges(HDC hdc, const char* text, int count, int from, int to) {
  TextWork work;
  std::vector<std::pair<int, int>> out;
  DeviceContext* dc = DC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return out;
  from = std::clamp(from, 0, count);
  to = std::clamp(to, from, count);
  if (from == to) return out;
  Realized* rf = CurrentFont(dc);
  const double sx = std::fabs(dc->ScaleX());
  if (IsSymbolFont(dc)) {
    out.push_back({ExtentOf((double)SymbolCell(rf) * from / sx), ExtentOf((double)SymbolCell(rf) * to / sx)});
    return out;
  }
  ValidLayout v(dc, rf, text, count);
  PangoLayout* l = PangoOf(v.lay);
  PangoLayoutLine* line = pango_layout_get_line_readonly(l, 0);
  if (!line) return out;
  std::vector<std::pair<int, int>> all;
  if (PangoSumsHold(l)) {
    int* ranges = nullptr;
    int n = 0;
    pango_layout_line_get_x_ranges(line, v.At(from), v.At(to), &ranges, &n);
    for (int i = 0; i < n; ++i) all.push_back({LogicalOf(ranges[2 * i], rf, sx), LogicalOf(ranges[2 * i + 1], rf, sx)});
    g_free(ranges);
  } else {  // a line wider than Pango's sums: between the edges of its characters
    std::vector<int> chars;
    std::vector<int64_t> caret, other, lead, trail;
    CaretEdges(l, chars, caret, other, lead, trail);
    const int a = v.At(from), b = v.At(to);
    for (size_t k = 0; k < chars.size(); ++k)
      if (chars[k] >= a && chars[k] < b)
        all.push_back({LogicalOf(std::min(lead[k], trail[k]), rf, sx), LogicalOf(std::max(lead[k], trail[k]), rf, sx)});
  }
  std::sort(all.begin(), all.end());
  for (const auto& [a, b] : all) {
    if (b <= a) continue;
    if (!out.empty() && a <= out.back().second) out.back().second = std::max(out.back().second, b);
    else out.push_back({a, b});
  }
  return out;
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

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT out) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !out || last < first || last - first > 0x10000) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    char buf[8];
    int n = g_unichar_to_utf8(c, buf);
    out[c - first] = (int)std::lround(RunWidth(dc, buf, n) / std::fabs(dc->ScaleX()));
  }
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT out) { return GetCharWidth32(hdc, first, last, out); }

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

// ---- tabs -----------------------------------------------------------------------------------------------------------
namespace {
// Next tab stop after logical position `pos` (relative to the tab origin;
// in 64 bits: any stops and widths a caller gives).
int64_t NextTab(DeviceContext* dc, int64_t pos, int nTabs, const INT* stops) {
  int64_t every = 8 * std::max<int64_t>(1, ExtentOf(DeviceMetrics(dc).tmAveCharWidth / std::fabs(dc->ScaleX())));
  if (nTabs == 1 && stops && stops[0] > 0) every = stops[0];
  if (nTabs > 1 && stops) {
    for (int i = 0; i < nTabs; ++i)
      if (std::llabs(stops[i]) > pos) return std::llabs(stops[i]);
    // past the last stop: continue at the last interval
    const int64_t last = std::llabs(stops[nTabs - 1]);
    const int64_t step = std::max<int64_t>(1, last - std::llabs(stops[nTabs - 2]));
    return last + ((pos - last) / step + 1) * step;
  }
  return (pos / every + 1) * every;
}

LONG Tabbed(DeviceContext* dc, HDC hdc, int x, int y, LPCTSTR text, int n, int nTabs, const INT* stops, int origin,
            bool draw) {
  int64_t pos = (int64_t)x - origin;  // logical, relative to the tab origin
  int start = 0;
  SIZE sz{0, 0};
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  for (int i = 0; i <= n; ++i) {
    if (i == n || text[i] == '\t') {
      int len = i - start;
      if (len > 0) {
        GetTextExtentPoint32(hdc, text + start, len, &sz);
        if (draw) ExtTextOut(hdc, ClampToInt(origin + pos), y, 0, nullptr, text + start, (UINT)len, nullptr);
        pos += sz.cx;
      }
      if (i < n) {
        const int64_t next = NextTab(dc, pos, nTabs, stops);
        if (draw && dc->st.bkMode == OPAQUE) {
          RECT r{ClampToInt(origin + pos), y, ClampToInt(origin + next),
                 y + (LONG)std::lround(tm.tmHeight / std::fabs(dc->ScaleY()))};
          ExtTextOut(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        }
        pos = next;
      }
      start = i + 1;
    }
  }
  LONG h = (LONG)std::lround(tm.tmHeight / std::fabs(dc->ScaleY()));
  return MAKELONG((WORD)(pos - ((int64_t)x - origin)), h);
}
}  // namespace

LONG TabbedTextOut(HDC hdc, int x, int y, LPCTSTR text, int count, int nTabs, const INT* stops, int origin) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !text || count < 0) return 0;
  UINT align = dc->st.textAlign;
  dc->st.textAlign = align & ~(UINT)TA_UPDATECP;
  LONG r = Tabbed(dc, hdc, x, y, text, count, nTabs, stops, origin, true);
  dc->st.textAlign = align;
  return r;
}

DWORD GetTabbedTextExtent(HDC hdc, LPCTSTR text, int count, int nTabs, const INT* stops) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !text || count < 0) return 0;
  return (DWORD)Tabbed(dc, hdc, 0, 0, text, count, nTabs, stops, 0, false);
}

// ---- DrawText
// ---------------------------------------------------------------------------------------------------------
namespace {

struct Line {
  std::string text;
  int ul = -1;  // byte index of the underlined (prefixed) character
};

int Width(HDC hdc, const std::string& s) {
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(hdc, s.data(), (int)s.size(), &sz);
  return sz.cx;
}

std::string ExpandTabs(HDC hdc, DeviceContext* dc, const std::string& s, int tabLen) {
  if (s.find('\t') == std::string::npos) return s;
  std::string out;
  int avg = std::max<LONG>(1, (LONG)std::lround(DeviceMetrics(dc).tmAveCharWidth / std::fabs(dc->ScaleX())));
  int every = avg * tabLen;
  int spaceW = std::max(1, Width(hdc, " "));
  for (char c : s) {
    if (c == '\t') {
      int pos = Width(hdc, out);
      int next = (pos / every + 1) * every;
      do out += ' ';
      while (Width(hdc, out) < next && (int)out.size() < 4096 && spaceW > 0);
    } else {
      out += c;
    }
  }
  return out;
}

// "&x" underlines x, "&&" is "&".
Line StripPrefix(const std::string& s, bool keep) {
  Line l;
  if (keep) {
    l.text = s;
    return l;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && l.ul < 0) l.ul = (int)l.text.size();
    } else if (s[i] == '&') {
      continue;
    }
    l.text += s[i];
  }
  return l;
}

// The end of the underlined (prefixed) character of a line, -1 without one.
int LineUnderlineEnd(const Line& l) {
  if (l.ul < 0) return l.ul;
  for (int b : CharStarts(l.text.data(), (int)l.text.size()))
    if (b > l.ul) return b;
  return (int)l.text.size();
}

std::string Ellipsize(HDC hdc, const std::string& s, int maxW) {
  if (Width(hdc, s) <= maxW) return s;
  auto starts = CharStarts(s.data(), (int)s.size());
  for (size_t k = starts.size(); k-- > 0;) {
    std::string t = s.substr(0, (size_t)starts[k]) + "...";
    if (Width(hdc, t) <= maxW || k == 0) return t;
  }
  return "...";
}

// Draws one line of DrawText at logical top `y`, placed in `r` by the
// horizontal alignment of `fmt`.
void DrawTextLine(HDC hdc, DeviceContext* dc, Realized* rf, bool symbols, const char* text, int len, int ul, int ulEnd,
                  const RECT& r, UINT fmt, int y, const IRect* clip) {
  // the line's layout gives its width too (the same as measuring it)
  Layout lay;
  int w;
  if (symbols) {
    w = Width(hdc, std::string(text, (size_t)len));
  } else {
    MakeLayout(lay, dc, rf, text, len, ul, ulEnd, true, !DrawsDirect(dc, rf));
    w = (int)std::lround(WidthOf(lay, rf) / std::fabs(dc->ScaleX()));
  }
  int x = r.left;
  if (fmt & DT_CENTER) x = r.left + ((r.right - r.left) - w) / 2;
  else if (fmt & DT_RIGHT) x = r.right - w;
  double dx = dc->DevX(x), dy = dc->DevY(y);
  bool opaque = dc->st.bkMode == OPAQUE;
  if (symbols) DrawRun(dc, dx, dy, dx, dy, text, len, opaque, ul, ulEnd);
  else DrawLayout(dc, rf, lay, WidthOf(lay, rf), dx, dy, dx, dy, opaque, clip);
}

// Whether DrawText shows the text as one line as it stands: no line
// breaks, tabs, prefixes, ellipses or margins to work out (a grid cell's
// text, drawn thousands of times a paint).
bool DrawnAsItStands(DeviceContext* dc, const char* text, int n, UINT fmt, const DRAWTEXTPARAMS* params) {
  if (params ||
      (fmt & (DT_CALCRECT | DT_EXPANDTABS | DT_TABSTOP | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)))
    return false;
  if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) return false;
  if (std::memchr(text, '\r', (size_t)n) || std::memchr(text, '\n', (size_t)n)) return false;
  if (!(fmt & DT_NOPREFIX) && std::memchr(text, '&', (size_t)n)) return false;
  return !IsSymbolFont(dc);
}

}  // namespace

int DrawTextEx(HDC hdc, LPTSTR text, int count, LPRECT rc, UINT fmt, DRAWTEXTPARAMS* params) {
  TextWork work;
  DeviceContext* dc = DC(hdc);
  if (!dc || !rc || !text) return 0;
  // DT_RTLREADING: the lines read right to left, as TA_RTLREADING makes them
  if ((fmt & DT_RTLREADING) && !RightToLeftReading(dc)) {
    dc->st.textAlign |= TA_RTLREADING;
    const int r = DrawTextEx(hdc, text, count, rc, fmt, params);
    dc->st.textAlign &= ~(UINT)TA_RTLREADING;
    return r;
  }
  int n = Len(text, count);
  if (n == 0) {  // nothing to draw or measure
    if (fmt & DT_CALCRECT) rc->right = rc->left, rc->bottom = rc->top;
    return 0;
  }
  if (DrawnAsItStands(dc, text, n, fmt, params)) {
    const TEXTMETRIC& tm = DeviceMetrics(dc);
    const int lineH = (int)std::lround((tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0)) /
                                       std::fabs(dc->ScaleY()));
    const RECT r = *rc;
    int y = r.top;
    if (fmt & DT_SINGLELINE) {
      if (fmt & DT_VCENTER) y = r.top + ((r.bottom - r.top) - lineH) / 2;
      else if (fmt & DT_BOTTOM) y = r.bottom - lineH;
    }
    if (!dc->Target()) return 0;
    const IRect box = dc->DevRect(r.left, r.top, r.right, r.bottom);
    DrawTextLine(hdc, dc, CurrentFont(dc), false, text, n, -1, -1, r, fmt, y, (fmt & DT_NOCLIP) ? nullptr : &box);
    return (fmt & (DT_VCENTER | DT_BOTTOM)) ? (y - r.top) + lineH : lineH;
  }
  std::string s(text, (size_t)n);
  int tabLen = (fmt & DT_TABSTOP) ? (int)((fmt >> 8) & 0xFF) : 8;
  if (params && params->iTabLength > 0) tabLen = params->iTabLength;
  if (tabLen <= 0) tabLen = 8;
  if (fmt & DT_TABSTOP) fmt &= ~0xFF00u;  // the high byte held the tab length
  RECT r = *rc;
  if (params) r.left += params->iLeftMargin, r.right -= params->iRightMargin;
  int maxW = r.right - r.left;
  const TEXTMETRIC& tm = DeviceMetrics(dc);
  double sy = std::fabs(dc->ScaleY());
  int lineH = (int)std::lround((tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0)) / sy);

  // split into lines
  std::vector<std::string> paras;
  if (fmt & DT_SINGLELINE) {
    std::string one;
    for (char c : s) one += (c == '\r' || c == '\n') ? ' ' : c;
    paras.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' || s[i] == '\n') {
        paras.push_back(cur);
        cur.clear();
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      } else {
        cur += s[i];
      }
    }
    paras.push_back(cur);
  }
  std::vector<Line> lines;
  for (std::string& p : paras) {
    if (fmt & DT_EXPANDTABS) p = ExpandTabs(hdc, dc, p, tabLen);
    Line pl = StripPrefix(p, (fmt & DT_NOPREFIX) != 0);
    if (fmt & DT_HIDEPREFIX) pl.ul = -1;  // prefixes are processed but not underlined
    if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE) && Width(hdc, pl.text) > maxW) {
      // greedy breaking where a line may break (after spaces, between
      // ideographs, between Thai words: quilex::IsLineBreakPos), the blanks
      // at a break dropped; a word wider than the line stays whole
      std::string& t = pl.text;
      auto blank = [](char c) { return c == ' ' || c == '\t'; };
      auto trimmed = [&](size_t from, size_t to) {
        while (to > from && blank(t[to - 1])) --to;
        return to;
      };
      size_t pos = 0;
      while (pos < t.size()) {
        // the places a line from pos may break, found as far as they are looked at
        std::vector<size_t> breaks{quilex::NextLineBreak(t.data(), t.size(), pos)};
        auto breakAt = [&](size_t k) {
          while (breaks.size() <= k && breaks.back() < t.size())
            breaks.push_back(quilex::NextLineBreak(t.data(), t.size(), breaks.back()));
          return std::min(k, breaks.size() - 1);
        };
        // (blanks before a break take no room, nor do those that end the
        // paragraph: "Selected Event : " keeps its colon on the line)
        auto fits = [&](size_t next) { return Width(hdc, t.substr(pos, trimmed(pos, next) - pos)) <= maxW; };
        // the last break up to which every one fits: the first word is
        // always taken; then steps of 1, 2, 4... breaks until one does not
        // fit, and halving (a line of ideographs has a break at every one)
        size_t good = 0, bad = 0;
        for (size_t step = 1;; step *= 2) {
          const size_t k = breakAt(good + step);
          if (k == good) break;  // (the paragraph's end fits)
          if (!fits(breaks[k])) {
            bad = k;
            break;
          }
          good = k;
        }
        while (bad > good + 1) {
          const size_t mid = good + (bad - good) / 2;
          if (fits(breaks[mid])) good = mid;
          else bad = mid;
        }
        const size_t end = breaks[good];
        Line l;
        l.text = t.substr(pos, trimmed(pos, end) - pos);
        if (pl.ul >= (int)pos && pl.ul < (int)(pos + l.text.size())) l.ul = pl.ul - (int)pos;
        lines.push_back(l);
        pos = end;
        while (pos < t.size() && blank(t[pos])) ++pos;
      }
      if (t.empty()) lines.push_back(Line{});
    } else {
      lines.push_back(pl);
    }
  }
  if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line& l : lines) {
      std::string e = Ellipsize(hdc, l.text, maxW);
      if (e != l.text) {
        l.text = e;
        if (l.ul >= (int)e.size() - 3) l.ul = -1;
      }
    }

  int total = lineH * (int)lines.size();
  if (fmt & DT_CALCRECT) {
    int w = 0;
    for (const Line& l : lines) w = std::max(w, Width(hdc, l.text));
    rc->right = ClampToInt((int64_t)rc->left + w + (params ? (int64_t)params->iLeftMargin + params->iRightMargin : 0));
    rc->bottom = rc->top + total;
    if (params) params->uiLengthDrawn = (UINT)n;
    return total;
  }
  int y = r.top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER) y = r.top + ((r.bottom - r.top) - lineH) / 2;
    else if (fmt & DT_BOTTOM) y = r.bottom - lineH;
  }
  cairo_t* cr = dc->Target();
  if (!cr) return 0;
  // text is clipped as it is drawn; the symbols of the caption-button font through the context
  const bool symbols = IsSymbolFont(dc);
  const IRect box = dc->DevRect(r.left, r.top, r.right, r.bottom);
  const IRect* clip = (fmt & DT_NOCLIP) ? nullptr : &box;
  if (clip && symbols) {
    cairo_save(cr);
    cairo_rectangle(cr, box.x0, box.y0, box.W(), box.H());
    cairo_clip(cr);
  }
  UINT align = dc->st.textAlign;
  dc->st.textAlign = TA_LEFT | TA_TOP | (align & TA_RTLREADING);
  Realized* rf = CurrentFont(dc);
  for (const Line& l : lines) {
    if (!l.text.empty())
      DrawTextLine(hdc, dc, rf, symbols, l.text.data(), (int)l.text.size(), l.ul, LineUnderlineEnd(l), r, fmt, y, clip);
    y += lineH;
  }
  dc->st.textAlign = align;
  if (clip && symbols) cairo_restore(cr);
  if (params) params->uiLengthDrawn = (UINT)n;
  int first = r.top;
  if (fmt & DT_SINGLELINE) first = (fmt & (DT_VCENTER | DT_BOTTOM)) ? y - lineH : r.top;
  return (fmt & (DT_VCENTER | DT_BOTTOM)) ? (first - r.top) + total : total;
}

int DrawText(HDC hdc, LPCTSTR text, int count, LPRECT rc, UINT fmt) {
  return DrawTextEx(hdc, const_cast<LPTSTR>(text), count, rc, fmt, nullptr);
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
