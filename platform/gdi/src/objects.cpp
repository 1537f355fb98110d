// GDI objects: the live-object table, stock objects, pens, brushes, fonts,
// palettes, bitmaps and DIB sections.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "gdi_internal.h"

#include <platform/mbstring.h>

namespace quilex::gdi {

// Hands out numbered handles for GDI objects and keeps the live ones in one table behind this
// mutex. The create calls fill in an object first and register it last, so a handle never leads to
// a half-built one. Lookups go through Find, which tries a small per-thread cache before the
// table. Retain and Release count selections; DeleteObject frees an unselected object at once and
// otherwise marks it, leaving the last Release to free it. Stock objects are built on first use,
// live in the same table and are not deleted.
std::mutex& ObjectTableMutex() {
  static std::mutex m;
  return m;
}

namespace {
std::mutex& TableMutex() { return ObjectTableMutex(); }
std::unordered_map<uintptr_t, Object*>& Table() {
  // Allocated once and not freed, so the table outlives static destructors that may still look up
  // or remove objects.
  static auto* t = new std::unordered_map<uintptr_t, Object*>;
  return *t;
}
uintptr_t gNextHandle = 0x10000;  // below this: system colour brushes (index + 1)

// Drawing looks up the same few handles (its DC, pen and brush) call after
// call: each thread keeps its last lookups, good while no handle has died
// since (every removal from the table moves the epoch on).
std::atomic<uint64_t> gTableEpoch{1};
// Epoch 0 marks an unused slot: the global epoch starts at 1, so a fresh entry cannot match.
struct RecentHandle {
  uintptr_t handle = 0;
  Object* object = nullptr;
  uint64_t epoch = 0;
};
// Handles are numbered in steps of 4: a handle's slot is its number modulo
// the size, enough slots that the DCs, pictures, masks and pens of a drawing
// rarely share one.
constexpr uintptr_t kRecentSlots = 64;
thread_local RecentHandle tRecent[kRecentSlots];
}  // namespace

void Register(Object* o) {
  InstallForkHandlers();
  std::lock_guard<std::mutex> lock(TableMutex());
  o->handle = gNextHandle;
  // The step of 4 pairs with the shift by 2 in Find: 0x10000 uses slot 0, 0x10004 slot 1, and
  // 0x10100 comes round to slot 0 again.
  gNextHandle += 4;
  Table()[o->handle] = o;
}
void Unregister(Object* o) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Table().erase(o->handle);
  // Outdates the cached lookups of every thread at once, since none of them can be reached from
  // here. Any new way of removing an object must do the same.
  gTableEpoch.fetch_add(1, std::memory_order_release);
}
// Type 0 accepts any kind of object. Null, unknown and delete-pending handles, and those of the
// wrong type, give null.
Object* Find(const void* h, int type) {
  if (!h) return nullptr;
  uintptr_t key = reinterpret_cast<uintptr_t>(h);
  RecentHandle& recent = tRecent[(key >> 2) & (kRecentSlots - 1)];
  // Read before the table is searched: if an object is removed in between, the entry is stored
  // with the older epoch and the next lookup ignores it. Reading it afterwards could mark a dead
  // pointer as current.
  uint64_t epoch = gTableEpoch.load(std::memory_order_acquire);
  Object* o;
  if (recent.handle == key && recent.epoch == epoch) {
    o = recent.object;
  } else {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(key);
    if (it == Table().end()) return nullptr;
    o = it->second;
    recent = {key, o, epoch};
  }
  // Marking an object for deletion does not move the epoch, so this must be tested on cached hits
  // as well as on table hits.
  if (o->deletePending) return nullptr;
  if (type && o->type != type) {
    // a DC handle may name a memory DC, a pen an extended pen
    if (!(type == OBJ_DC && o->type == OBJ_MEMDC) && !(type == OBJ_PEN && o->type == OBJ_EXTPEN)) return nullptr;
  }
  return o;
}
DeviceContext* DC(HDC h) { return static_cast<DeviceContext*>(Find(h, OBJ_DC)); }

void Retain(Object* o) {
  if (o) o->selected++;
}
// Undoes one Retain. The last one frees an object whose deletion was asked for while it was
// selected, so the caller must not touch the object afterwards.
void Release(Object* o) {
  if (!o) return;
  o->selected--;
  if (o->selected <= 0 && o->deletePending && !o->stock) {
    Unregister(o);
    delete o;
  }
}

// Reduces a COLORREF to plain RGB. With high byte 1 the low word is a palette index, wrapped at
// 20: index 25 becomes entry 5, RGB(128, 0, 128). For other values the high byte is just dropped.
COLORREF PlainColor(COLORREF c) {
  if ((c & 0xFF000000u) == 0x01000000u) {  // PALETTEINDEX: the default palette's first entries
    static const COLORREF kDefault[20] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
        RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
        RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
        RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
    return kDefault[(c & 0xFFFF) % 20];
  }
  return c & 0x00FFFFFFu;
}

void SetSourceColor(cairo_t* cr, COLORREF c) {
  c = PlainColor(c);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Picks black or white by weighted brightness, split at 128: pure green gives 255 * 59 / 100 = 150
// and turns white, pure red gives 76 and turns black.
COLORREF MonoColor(COLORREF c) {
  c = PlainColor(c);
  int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  return lum >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// ---- images ----------------------------------------------------------------------------
Image::Image(int w, int h, int k) : width(std::max(w, 0)), height(std::max(h, 0)), scale(std::max(k, 1)) {
  // An empty image still gets a surface of at least one pixel, while width and height keep the 0,
  // so the loops over its pixels do nothing. The surface is scale times larger each way, and the
  // device scale lets drawing go on in unscaled units.
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1) * scale, std::max(height, 1) * scale);
  if (scale > 1) cairo_surface_set_device_scale(surface, scale, scale);
  // new bitmaps are black, as on the platform
  cairo_surface_flush(surface);
  std::memset(cairo_image_surface_get_data(surface), 0, (size_t)Stride() * std::max(height, 1) * scale);
  cairo_surface_mark_dirty(surface);
}
Image::~Image() { cairo_surface_destroy(surface); }
// The copy has scale 1 whatever the source has. Cairo must be flushed before its pixels are read
// directly, and told through mark_dirty after they are written.
std::shared_ptr<Image> Image::Clone() const {
  auto c = std::make_shared<Image>(width, height);
  cairo_surface_flush(surface);
  if (scale == 1) {
    std::memcpy(cairo_image_surface_get_data(c->surface), cairo_image_surface_get_data(surface),
                (size_t)cairo_image_surface_get_stride(surface) * std::max(height, 1));
  } else {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
      const uint32_t* from = reinterpret_cast<const uint32_t*>(data + (size_t)y * scale * stride);
      uint32_t* to = c->Row(y);
      // Takes the top left pixel of each scale by scale block, without averaging: at scale 2,
      // pixel (3, 1) comes from column 6 of row 2. No blended colours appear that the source did
      // not hold.
      for (int x = 0; x < width; ++x) to[x] = from[(size_t)x * scale];
    }
  }
  cairo_surface_mark_dirty(c->surface);
  return c;
}

// Forces each pixel to black or white in place, with the same weights and threshold as MonoColor,
// so colours and pixels fall on the same side.
void ThresholdMono(Image* img) {
  cairo_surface_flush(img->surface);
  for (int y = 0; y < img->height; ++y) {
    uint32_t* row = img->Row(y);
    for (int x = 0; x < img->width; ++x) {
      uint32_t p = row[x];
      int lum = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
      row[x] = lum >= 128 ? 0xFFFFFFu : 0;
    }
  }
  cairo_surface_mark_dirty(img->surface);
}

// ---- stock objects ------------------------------------------------------------------------------
namespace {
template <class T>
T* MakeStock(T* o) {
  // Set before registering, so no lookup can find a stock object that still counts as deletable.
  o->stock = true;
  Register(o);
  return o;
}
}  // namespace

Pen* StockPen(int index) {
  static Pen* pens[3] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 3; ++i) {
      Pen* p = new Pen;
      p->width = 0;
      p->color = i == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
      p->style = i == 2 ? PS_NULL : PS_SOLID;
      pens[i] = MakeStock(p);
    }
  });
  // Kept apart from the three fixed pens: it carries the dcPen mark and no colour or style of its
  // own set here.
  static Pen* dcPen = [] {
    Pen* p = new Pen;
    p->width = 0;
    p->dcPen = true;
    return MakeStock(p);
  }();
  if (index == DC_PEN) return dcPen;
  if (index < WHITE_PEN || index > NULL_PEN) return nullptr;
  // The stock pens are numbered from WHITE_PEN, so the index is shifted to start at 0; the range
  // check above keeps it within the array.
  return pens[index - WHITE_PEN];
}

Brush* StockBrush(int index) {
  static Brush* brushes[6] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    const COLORREF colors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                RGB(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
      Brush* b = new Brush;
      // The sixth brush is the null brush; testing for it first also keeps the index within the
      // five colours.
      if (i == NULL_BRUSH) b->style = BS_NULL;
      else b->color = colors[i];
      brushes[i] = MakeStock(b);
    }
  });
  static Brush* dcBrush = [] {
    Brush* b = new Brush;
    b->dcBrush = true;
    return MakeStock(b);
  }();
  if (index == DC_BRUSH) return dcBrush;
  if (index < 0 || index > NULL_BRUSH) return nullptr;
  return brushes[index];
}

namespace {
// The stock fonts, in points: as many pixels high as the screen's logical
// resolution makes them (8 points are 11 pixels at 96 dpi, 16 at 144).
struct StockDef {
  int index;
  int points;
  int weight;
  const char* face;
  BYTE pitch;
};
constexpr StockDef kStockFonts[] = {
    {OEM_FIXED_FONT, 10, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN},
    {ANSI_FIXED_FONT, 10, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN},
    {ANSI_VAR_FONT, 8, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS},
    {SYSTEM_FONT, 10, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS},
    {DEVICE_DEFAULT_FONT, 10, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS},
    {SYSTEM_FIXED_FONT, 10, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN},
    {DEFAULT_GUI_FONT, 8, FW_NORMAL, "MS Shell Dlg", VARIABLE_PITCH | FF_SWISS},
};
constexpr int kStockFontCount = (int)(sizeof kStockFonts / sizeof kStockFonts[0]);
// Negative, because LOGFONT reads a negative height as character height without internal leading:
// 10 points at 96 dpi are 13.33, giving -13.
LONG StockHeight(int points, int dpi) { return -(LONG)std::lround(points * dpi / 72.0); }
Font** StockFonts() {
  static Font* fonts[kStockFontCount] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < kStockFontCount; ++i) {
      Font* f = new Font;
      // The screen resolution is read only on first use; a later change reaches these fonts
      // through StockFontsFollow.
      f->lf.lfHeight = StockHeight(kStockFonts[i].points, ScreenDpi());
      f->lf.lfWeight = kStockFonts[i].weight;
      f->lf.lfPitchAndFamily = kStockFonts[i].pitch;
      lstrcpyn(f->lf.lfFaceName, kStockFonts[i].face, LF_FACESIZE);
      fonts[i] = MakeStock(f);
    }
  });
  return fonts;
}
}  // namespace

Font* StockFont(int index) {
  Font** fonts = StockFonts();
  for (int i = 0; i < kStockFontCount; ++i)
    if (kStockFonts[i].index == index) return fonts[i];
  return nullptr;
}

// Changes the heights inside the existing fonts, so handles already given out stay valid and
// describe the new size.
void StockFontsFollow(int dpi) {
  Font** fonts = StockFonts();
  for (int i = 0; i < kStockFontCount; ++i) fonts[i]->lf.lfHeight = StockHeight(kStockFonts[i].points, dpi);
}

Palette* StockPalette() {
  static Palette* pal = [] {
    Palette* p = new Palette;
    for (int i = 0; i < 20; ++i) {
      // Reads the colours back through PlainColor, so the palette and PALETTEINDEX colours share
      // one table and cannot drift apart.
      COLORREF c = PlainColor(PALETTEINDEX(i));
      p->entries.push_back({GetRValue(c), GetGValue(c), GetBValue(c), 0});
    }
    return MakeStock(p);
  }();
  return pal;
}

Bitmap* DefaultBitmap() {
  static Bitmap* bm = [] {
    Bitmap* b = new Bitmap;
    b->img = std::make_shared<Image>(1, 1);
    b->bpp = 1;
    return MakeStock(b);
  }();
  return bm;
}

Bitmap::~Bitmap() = default;

}  // namespace quilex::gdi

using namespace quilex::gdi;

// ---- object calls ---------------------------------------------------------------------------------
HGDIOBJ GetStockObject(int index) {
  if (Pen* p = StockPen(index)) return H(p);
  if (Brush* b = StockBrush(index)) return H(b);
  if (Font* f = StockFont(index)) return H(f);
  if (index == DEFAULT_PALETTE) return H(StockPalette());
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ h) {
  Object* o = Find(h);
  // DCs are refused here; they have their own delete call.
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  // Reports success without freeing anything, so code that deletes whatever it was given can pass
  // stock objects.
  if (o->stock) return TRUE;
  // An object still selected into a DC lives on until it is deselected;
  // its handle is dead from now on.
  if (o->selected > 0) {
    o->deletePending = true;
    return TRUE;
  }
  // A bitmap still tied to a DC is kept and the call fails, unlike the selected case above, which
  // succeeds and waits.
  if (o->type == OBJ_BITMAP && static_cast<Bitmap*>(o)->dc) return FALSE;
  Unregister(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
  Object* o = Find(h);
  return o ? (DWORD)o->type : 0;
}

// An unknown style falls back to solid, and a negative width becomes 0.
HPEN CreatePen(int style, int width, COLORREF color) {
  Pen* p = new Pen;
  p->style = style & PS_STYLE_MASK;
  if (p->style > PS_INSIDEFRAME) p->style = PS_SOLID;
  p->width = std::max(width, 0);
  p->color = color;
  Register(p);
  return reinterpret_cast<HPEN>(H(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD count, const DWORD* styles) {
  int s = style & PS_STYLE_MASK;
  bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // A user style needs 1 to 16 dash lengths; with other styles, a count or an array makes the call
  // fail. All checks come before the allocation, so a refusal leaves nothing to free.
  if (s == PS_USERSTYLE) {
    if (count == 0 || count > 16 || !styles) return nullptr;
  } else if (count != 0 || styles) {
    return nullptr;
  }
  if (!geometric && width != 1) return nullptr;
  if (!geometric && s == PS_INSIDEFRAME) return nullptr;
  if (geometric && s == PS_ALTERNATE) return nullptr;
  Pen* p = new Pen;
  p->type = OBJ_EXTPEN;
  p->ext = true;
  p->extStyle = style;
  p->style = s;
  p->geometric = geometric;
  // A cosmetic pen must be asked for with width 1 but is stored with 0, which GetObject then
  // reports.
  p->width = geometric ? (int)width : 0;
  p->endcap = (int)(style & PS_ENDCAP_MASK);
  p->join = (int)(style & PS_JOIN_MASK);
  if (styles) p->user.assign(styles, styles + count);
  if (lb) {
    p->brushStyle = lb->lbStyle;
    p->color = lb->lbColor;
    p->brushHatch = lb->lbHatch;
    if (lb->lbStyle == BS_PATTERN) {
      if (Bitmap* bm = As<Bitmap>(reinterpret_cast<void*>(lb->lbHatch), OBJ_BITMAP)) {
        if (bm->dib) bm->DibToImage();
        // The pen keeps its own copy of the pixels, so the bitmap may be changed or deleted
        // afterwards. For a DIB section, the image is first refreshed from the DIB.
        p->pattern = bm->img->Clone();
        p->patternMono = bm->mono();
      }
    } else if (lb->lbStyle == BS_NULL) {
      // Only the working style changes; extStyle keeps the style as requested, and GetObject
      // returns that one.
      p->style = PS_NULL;
    }
  }
  Register(p);
  return reinterpret_cast<HPEN>(H(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Brush* b = new Brush;
  b->color = color;
  Register(b);
  return reinterpret_cast<HBRUSH>(H(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  Brush* b = new Brush;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  Register(b);
  return reinterpret_cast<HBRUSH>(H(b));
}

// Clones the pixels, so the brush does not depend on the bitmap's lifetime.
// CreateDIBPatternBrushPt uses this and deletes its bitmap straight away.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
  Bitmap* bm = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!bm) return nullptr;
  if (bm->dib) bm->DibToImage();
  Brush* b = new Brush;
  b->style = BS_PATTERN;
  b->pattern = bm->img->Clone();
  b->patternMono = bm->mono();
  Register(b);
  return reinterpret_cast<HBRUSH>(H(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
      Brush* b = new Brush;
      b->style = BS_NULL;
      Register(b);
      return reinterpret_cast<HBRUSH>(H(b));
    }
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_DIBPATTERNPT:
      // For this style lbHatch holds a pointer to a packed DIB, and the low word of lbColor tells
      // how its colour table is to be read.
      return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lb->lbHatch), LOWORD(lb->lbColor));
    default: return nullptr;
  }
}

HBRUSH CreateDIBPatternBrushPt(const void* packed, UINT usage) {
  if (!packed) return nullptr;
  const BITMAPINFO* bi = static_cast<const BITMAPINFO*>(packed);
  const BITMAPINFOHEADER& h = bi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  // In a packed DIB the pixels follow the header and colour table, so the table's length must be
  // known: 8 bits per pixel with biClrUsed 0 means 256 entries, and with a 40-byte header the
  // pixels start at 40 + 1024 = 1064. Bit fields have three masks there instead.
  int colors = h.biClrUsed ? (int)h.biClrUsed : (h.biBitCount <= 8 ? (1 << h.biBitCount) : 0);
  if (h.biCompression == BI_BITFIELDS) colors = 3;
  const uint8_t* bits = static_cast<const uint8_t*>(packed) + h.biSize + colors * sizeof(RGBQUAD);
  HBITMAP hbm = CreateDIBitmap(nullptr, &h, CBM_INIT, bits, bi, usage);
  if (!hbm) return nullptr;
  HBRUSH b = CreatePatternBrush(hbm);
  // A DIB brings its own colours, so even a one-bit one must not be treated as a mono pattern.
  if (Brush* br = As<Brush>(b, OBJ_BRUSH)) br->patternMono = false;
  DeleteObject(hbm);
  return b;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  Font* f = new Font;
  f->lf = *lf;
  // The caller's face name may fill the whole array, so the end is forced before anything reads it
  // as a string.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  Register(f);
  return reinterpret_cast<HFONT>(H(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCTSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = (BYTE)italic;
  lf.lfUnderline = (BYTE)underline;
  lf.lfStrikeOut = (BYTE)strikeOut;
  lf.lfCharSet = (BYTE)charSet;
  lf.lfOutPrecision = (BYTE)outPrecision;
  lf.lfClipPrecision = (BYTE)clipPrecision;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
  if (face) lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirect(&lf);
}

// ---- palettes (true colour: kept as tables, realising does nothing) ---------------------------------
HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0) return nullptr;
  Palette* p = new Palette;
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  Register(p);
  return reinterpret_cast<HPALETTE>(H(p));
}

// A 6 by 6 by 6 colour cube of 216 entries in steps of 51, blue changing fastest: entry r * 36 + g
// * 6 + b, so entry 51 is (51, 102, 153).
HPALETTE CreateHalftonePalette(HDC) {
  Palette* p = new Palette;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p->entries.push_back({(BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0});
  Register(p);
  return reinterpret_cast<HPALETTE>(H(p));
}

UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, LPPALETTEENTRY out) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  if (!p) return 0;
  // Without a buffer the answer is the size of the whole palette, whatever start and count say.
  if (!out) return (UINT)p->entries.size();
  UINT n = 0;
  // Stops at the end of the palette: from start 18 in one of 20 entries, a count of 5 copies 2.
  for (UINT i = start; i < p->entries.size() && n < count; ++i) out[n++] = p->entries[i];
  return n;
}

UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  // The stock palette is shared, so it stays read-only here and in ResizePalette.
  if (!p || !in || p->stock) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i) p->entries[i] = in[n++];
  return n;
}

// Just stores the entries; nothing already drawn changes colour. It succeeds when at least one
// entry was set.
BOOL AnimatePalette(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in) {
  return SetPaletteEntries(h, start, count, in) > 0;
}

BOOL ResizePalette(HPALETTE h, UINT count) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  if (!p || p->stock || count == 0) return FALSE;
  // Growing adds black entries, shrinking drops those at the end.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c) {
  Palette* p = As<Palette>(h, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  c = PlainColor(c);
  UINT best = 0;
  long bestD = -1;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    long dr = p->entries[i].peRed - GetRValue(c), dg = p->entries[i].peGreen - GetGValue(c),
         db = p->entries[i].peBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    // A negative bestD means no entry was compared yet. The strict comparison keeps the lowest
    // index when two are equally near.
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  }
  return best;
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, LPPALETTEENTRY) { return 0; }

// ---- GetObject ------------------------------------------------------------------------------------------
int GetObject(HGDIOBJ h, int size, LPVOID out) {
  Object* o = Find(h);
  if (!o) return 0;
  // Without a buffer it returns the size needed; otherwise it writes as much as fits and returns
  // that count, so a short buffer gets a truncated structure rather than an error.
  auto copy = [&](const void* src, int n) {
    if (!out) return n;
    if (size < n) n = size;
    if (n <= 0) return 0;
    std::memcpy(out, src, (size_t)n);
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: {
      Pen* p = static_cast<Pen*>(o);
      LOGPEN lp{(UINT)p->style, {p->width, 0}, p->color};
      return copy(&lp, sizeof lp);
    }
    case OBJ_EXTPEN: {
      Pen* p = static_cast<Pen*>(o);
      // EXTLOGPEN has room for one style entry even when the pen has none, so at least one is
      // counted.
      int n = (int)(offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * std::max<size_t>(p->user.size(), 1));
      if (!out) return n;
      std::vector<uint8_t> buf((size_t)n);
      EXTLOGPEN* e = reinterpret_cast<EXTLOGPEN*>(buf.data());
      e->elpPenStyle = p->extStyle;
      e->elpWidth = (DWORD)p->width;
      e->elpBrushStyle = p->brushStyle;
      e->elpColor = p->color;
      e->elpHatch = p->brushHatch;
      e->elpNumEntries = (DWORD)p->user.size();
      for (size_t i = 0; i < p->user.size(); ++i) e->elpStyleEntry[i] = p->user[i];
      return copy(buf.data(), n);
    }
    case OBJ_BRUSH: {
      Brush* b = static_cast<Brush*>(o);
      LOGBRUSH lb{b->style, b->color, (ULONG_PTR)b->hatch};
      return copy(&lb, sizeof lb);
    }
    case OBJ_FONT: return copy(&static_cast<Font*>(o)->lf, sizeof(LOGFONT));
    case OBJ_PAL: {
      WORD n = (WORD) static_cast<Palette*>(o)->entries.size();
      return copy(&n, sizeof n);
    }
    case OBJ_BITMAP: {
      Bitmap* b = static_cast<Bitmap*>(o);
      BITMAP bm{};
      bm.bmWidth = b->img->width;
      bm.bmHeight = b->img->height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = (WORD)b->bpp;
      // Rows of a plain bitmap are reported padded to 16 bits, those of a DIB below to 32: 3
      // pixels at 24 bits are 72 bits, hence 10 bytes here and 12 there.
      bm.bmWidthBytes = b->mono() ? ((bm.bmWidth + 15) / 16) * 2 : ((bm.bmWidth * b->bpp + 15) / 16) * 2;
      if (b->dib) {
        bm.bmBits = b->dibBits;
        bm.bmWidthBytes = ((bm.bmWidth * b->dibHeader.biBitCount + 31) / 32) * 4;
        // The larger DIBSECTION is filled in only when the buffer can hold all of it. A smaller
        // buffer, or a query without one, is answered with the plain BITMAP.
        if (out && size >= (int)sizeof(DIBSECTION)) {
          DIBSECTION ds{};
          ds.dsBm = bm;
          ds.dsBmih = b->dibHeader;
          return copy(&ds, sizeof ds);
        }
      }
      return copy(&bm, sizeof bm);
    }
    default: return 0;
  }
}
