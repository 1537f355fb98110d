// Internal objects of the drawing layer.  Handles (HPEN, HDC ...) are numbers
// that name these objects in the live-object table; every handle is looked up
// before use, so a stale or foreign handle is refused, never followed.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include <platform/gdidefs.h>
#include <platform/gdisurface.h>

namespace quilex::gdi {

// ---- helpers ------------------------------------------------------------------
struct IRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0,x1) x [y0,y1)
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int W() const { return x1 - x0; }
  int H() const { return y1 - y0; }
  IRect Intersect(const IRect& o) const {
    IRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.Empty()) r = IRect{};
    return r;
  }
  // The box around both (the other where one is empty).
  IRect Bound(const IRect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return IRect{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

// COLORREF (0x00BBGGRR) <-> pixel (0x00RRGGBB)
inline uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF FromPixel(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }
// Resolves palette-relative and index colours to plain RGB (true colour only).
COLORREF PlainColor(COLORREF c);
void SetSourceColor(cairo_t* cr, COLORREF c);
// Coordinates are clamped well inside Cairo's fixed-point range.
inline double ClampCoord(double v) { return v < -4.0e6 ? -4.0e6 : (v > 4.0e6 ? 4.0e6 : v); }

// ---- rectangle region (pixman) --------------------------------------------------------
class Rgn {
 public:
  Rgn() { pixman_region32_init(&r_); }
  explicit Rgn(const IRect& b) {
    if (b.Empty()) pixman_region32_init(&r_);
    else pixman_region32_init_rect(&r_, b.x0, b.y0, (unsigned)b.W(), (unsigned)b.H());
  }
  // The union of many rectangles, made at once.
  explicit Rgn(const std::vector<IRect>& rects);
  Rgn(const Rgn& o) {
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
  }
  Rgn& operator=(const Rgn& o) {
    if (this != &o) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
    return *this;
  }
  ~Rgn() { pixman_region32_fini(&r_); }
  pixman_region32_t* get() { return &r_; }
  const pixman_region32_t* get() const { return &r_; }
  pixman_region32_t* mut() const { return const_cast<pixman_region32_t*>(&r_); }
  bool Empty() const { return !pixman_region32_not_empty(mut()); }
  IRect Box() const {
    if (Empty()) return {};
    const pixman_box32_t* b = pixman_region32_extents(mut());
    return {b->x1, b->y1, b->x2, b->y2};
  }
  int Count() const { return pixman_region32_n_rects(mut()); }
  std::vector<IRect> Rects() const;
  int Complexity() const {
    int n = Count();
    return n == 0 ? NULLREGION : (n == 1 ? SIMPLEREGION : COMPLEXREGION);
  }
  void Intersect(const Rgn& o) { pixman_region32_intersect(&r_, &r_, o.mut()); }
  void Union(const Rgn& o) { pixman_region32_union(&r_, &r_, o.mut()); }
  void Subtract(const Rgn& o) { pixman_region32_subtract(&r_, &r_, o.mut()); }
  void Xor(const Rgn& o);
  void IntersectRect(const IRect& b) { Intersect(Rgn(b)); }
  void UnionRect(const IRect& b) {
    if (!b.Empty()) pixman_region32_union_rect(&r_, &r_, b.x0, b.y0, (unsigned)b.W(), (unsigned)b.H());
  }
  void Translate(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
  bool Contains(int x, int y) const { return pixman_region32_contains_point(mut(), x, y, nullptr); }
  bool Equal(const Rgn& o) const { return pixman_region32_equal(mut(), o.mut()); }
  void Clear() { pixman_region32_clear(&r_); }

 private:
  pixman_region32_t r_;
};

// Scan-converts closed polygons (pixel centres inside, even-odd or non-zero).
Rgn PolygonToRgn(const std::vector<std::vector<std::pair<double, double>>>& polys, int fillMode);
Rgn EllipseToRgn(double l, double t, double r, double b);

// The screen's logical resolution (LOGPIXELSX/Y of screen, window and memory
// DCs): 96 unless the desktop's text size says otherwise (SetScreenDpi).
int ScreenDpi();
// The stock fonts take their size in pixels at the resolution `dpi`.
void StockFontsFollow(int dpi);
// The whole pixels per unit of an image surface's device scale (1 for any
// other surface).
int PixelScaleOf(cairo_surface_t* s);
// The extent of an image surface in its device units (its pixels divided by
// its device scale).
int UnitWidth(cairo_surface_t* s);
int UnitHeight(cairo_surface_t* s);

// ---- objects -------------------------------------------------------------------------------
struct Object {
  explicit Object(int t) : type(t) {}
  virtual ~Object() = default;
  int type;
  uintptr_t handle = 0;  // assigned by Register; never reused within the process
  bool stock = false;
  bool deletePending = false;
  int selected = 0;  // number of DC states (current and saved) that hold it
};

struct Image;  // pixel store of a bitmap, shared by pattern brushes

struct Pen : Object {
  Pen() : Object(OBJ_PEN) {}
  int style = PS_SOLID;  // PS_STYLE_MASK part
  bool geometric = false;
  int width = 1;  // logical units; 0 = one device pixel
  COLORREF color = 0;
  int endcap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  bool ext = false;
  DWORD extStyle = 0;
  std::vector<DWORD> user;
  UINT brushStyle = BS_SOLID;
  ULONG_PTR brushHatch = 0;
  std::shared_ptr<Image> pattern;
  bool patternMono = false;
  bool dcPen = false;  // DC_PEN: takes the DC's pen colour
};

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<Image> pattern;
  bool patternMono = false;
  bool dcBrush = false;  // DC_BRUSH: takes the DC's brush colour
};

struct FontData;  // Pango side, text_fonts.cpp
struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  ~Font() override;
  LOGFONT lf{};
  FontData* data = nullptr;  // created on first use
};

struct Palette : Object {
  Palette() : Object(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

struct Region : Object {
  Region() : Object(OBJ_REGION) {}
  Rgn rgn;
};

// Pixel store: an RGB24 Cairo image surface.  Monochrome bitmaps keep only
// black (0) and white (1) pixels.  A dense one (a bitmap made for a window
// DC of a dense screen) holds `scale` pixels each way per unit (its Cairo
// device scale); `width` and `height` are in units, `Row` counts pixels.
struct Image {
  explicit Image(int w, int h, int scale = 1);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  cairo_surface_t* surface = nullptr;
  int width = 0, height = 0;
  int scale = 1;
  uint32_t* Row(int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + (size_t)y * Stride());
  }
  int Stride() const { return cairo_image_surface_get_stride(surface); }
  // A copy of one pixel per unit (of a dense image, each unit's top-left
  // pixel, as GetPixel reads it).
  std::shared_ptr<Image> Clone() const;
};

struct DeviceContext;
struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  ~Bitmap() override;
  std::shared_ptr<Image> img;
  int bpp = 32;  // 1 = monochrome, else colour
  bool mono() const { return bpp == 1; }
  SIZE dimension{0, 0};
  DeviceContext* dc = nullptr;  // memory DC it is selected into
  // DIB section: the caller's view of the pixels, in the DIB's own layout.
  bool dib = false;
  std::vector<uint8_t> dibStore;
  uint8_t* dibBits = nullptr;
  BITMAPINFOHEADER dibHeader{};
  std::vector<RGBQUAD> dibColors;
  void DibToImage();
  void ImageToDib();
};

// ---- device context -------------------------------------------------------------------------
enum class DcKind { Surface, Memory, Printer, Info };

struct DcState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Palette* palette = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  COLORREF dcBrush = RGB(255, 255, 255);
  COLORREF dcPen = RGB(0, 0, 0);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFill = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int charExtra = 0;
  int graphicsMode = GM_COMPATIBLE;
  int arcDir = AD_COUNTERCLOCKWISE;
  int mapMode = MM_TEXT;
  POINT winOrg{0, 0}, vpOrg{0, 0};
  SIZE winExt{1, 1}, vpExt{1, 1};
  POINT cur{0, 0};
  POINT brushOrg{0, 0};
  bool hasClip = false;
  Rgn clip;  // device coordinates
};

struct PathFigure {
  std::vector<std::pair<double, double>> pts;  // device coordinates
  bool closed = false;
};

struct PrinterData;

struct DeviceContext : Object {
  explicit DeviceContext(DcKind k) : Object(k == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(k) {}
  ~DeviceContext() override;
  DcKind kind;
  cairo_surface_t* surface = nullptr;  // target (referenced)
  bool raster = true;                  // image surface (pixels can be read)
  Bitmap* bitmap = nullptr;            // memory DC: selected bitmap
  POINT origin{0, 0};                  // device (0,0) in surface coordinates
  bool hasVis = false;
  Rgn vis;  // device coordinates
  int width = 0, height = 0;
  double baseScale = 1.0;  // surface units per device unit
  // Pixels of an image surface per device unit: a dense screen's window
  // image holds more pixels than the window has device units (its Cairo
  // device scale); drawing through Cairo follows it, and every reader and
  // writer of the pixels themselves multiplies by it.
  int pixelScale = 1;
  int dpiX = ScreenDpi(), dpiY = ScreenDpi();
  DcState st;
  std::vector<DcState> saved;
  std::vector<PathFigure> path;
  bool inPath = false, pathReady = false;
  bool figureOpen = false;
  int64_t styleCounter = 0;  // cosmetic pen style position, continues across segments (of any length)
  PrinterData* printer = nullptr;
  cairo_t* cr = nullptr;
  // A deferred surface DC: made ready (e.g. the screen's image composed) by
  // this call before its pixels are first drawn or read; measuring never calls it.
  std::function<void()> prepare;
  void Ready() {
    if (prepare) {
      std::function<void()> p = std::move(prepare);
      prepare = nullptr;
      p();
    }
  }
  // A synced surface DC (the screen over the windows): `sync` runs before each
  // drawing on or read of the surface's pixels, `drawn` after each drawing
  // with the surface rectangle it may have changed.
  std::function<void()> sync;
  std::function<void(const RECT&)> drawn;
  IRect drawBox;  // device coordinates: what the drawing begun last may change
  mutable Rgn clipCache;
  mutable std::vector<IRect> clipRects;
  mutable bool clipValid = false;
  bool isPrinting = false;

  bool mono() const { return bitmap && bitmap->mono(); }
  // Device <-> logical
  double ScaleX() const { return (double)st.vpExt.cx / (st.winExt.cx ? st.winExt.cx : 1); }
  double ScaleY() const { return (double)st.vpExt.cy / (st.winExt.cy ? st.winExt.cy : 1); }
  double DevX(double x) const { return (x - st.winOrg.x) * ScaleX() + st.vpOrg.x; }
  double DevY(double y) const { return (y - st.winOrg.y) * ScaleY() + st.vpOrg.y; }
  // (kept to the range of int: a coordinate near its ends moved by an origin)
  static int ToInt(double v) { return (int)std::clamp(std::floor(v + 0.5), (double)INT_MIN, (double)INT_MAX); }
  int IDevX(double x) const { return ToInt(DevX(x)); }
  int IDevY(double y) const { return ToInt(DevY(y)); }
  double LogX(double x) const { return (x - st.vpOrg.x) / ScaleX() + st.winOrg.x; }
  double LogY(double y) const { return (y - st.vpOrg.y) / ScaleY() + st.winOrg.y; }
  IRect DevRect(int l, int t, int r, int b) const;  // normalised
  // Clip in device coordinates: selected clip, visible region and device bounds.
  const Rgn& EffectiveClip() const;                      // cached until Invalidate()
  const std::vector<IRect>& EffectiveClipRects() const;  // its rectangles, cached with it
  IRect Bounds() const { return {0, 0, width, height}; }
  // A Cairo context on the target, device coordinates, clipped.
  cairo_t* Target();
  void Invalidate();  // drop cached context after state changes
  // Before pixels are drawn or read; `box` (device coordinates) bounds what
  // the drawing may change (null: anything).
  void BeginDraw(const IRect* box = nullptr);
  void EndDraw();  // DIB sync, monochrome threshold, the synced DC's `drawn`
};

// Live-object table.  Handles are numbers handed out once: a handle of a deleted
// object never names a new one.
void Register(Object* o);
void Unregister(Object* o);
Object* Find(const void* h, int type = 0);
template <class T>
T* As(const void* h, int type) {
  return static_cast<T*>(Find(h, type));
}
DeviceContext* DC(HDC h);
inline HGDIOBJ H(const Object* o) { return o ? reinterpret_cast<HGDIOBJ>(o->handle) : nullptr; }
void Retain(Object* o);
void Release(Object* o);
Bitmap* DefaultBitmap();
Pen* StockPen(int index);
Brush* StockBrush(int index);
Font* StockFont(int index);
Palette* StockPalette();

// ---- drawing ---------------------------------------------------------------------------------
// Solid rectangles, one-pixel lines and unscaled copies of the copy mix are
// written straight into image pixels; off (tests), they take the Cairo path.
bool DirectDrawing();
// Paints one primitive as the copy mix would, then applies the DC's binary
// raster operation pixel by pixel.  `bounds` is in device coordinates.
void PaintOp(DeviceContext* dc, IRect bounds, const std::function<void(cairo_t*)>& draw, int rop2);
// Sets the brush as Cairo source (solid, hatch, pattern, anchored at the brush origin).
// Returns false for a null brush.
bool SetBrushSource(DeviceContext* dc, cairo_t* cr, Brush* brush);
uint32_t Rop2(int rop, uint32_t p, uint32_t d);
uint32_t Rop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d);
void ThresholdMono(Image* img);
// A memory DC takes the image of the bitmap selected into it (its surface,
// size and density), after a selection or when the bitmap's image changed.
void UseBitmapImage(DeviceContext* dc);
COLORREF MonoColor(COLORREF c);

// Stroke/fill of figures (device coordinates) with the DC's pen and brush.
void DrawFigures(DeviceContext* dc, const std::vector<PathFigure>& figs, bool fill, bool stroke);

// ---- text ---------------------------------------------------------------------------------------
int RunWidth(DeviceContext* dc, const char* text, int len);  // device pixels
const TEXTMETRIC& DeviceMetrics(DeviceContext* dc);          // device pixels
void DrawRun(DeviceContext* dc, double rx, double ry, double x, double y, const char* text, int len, bool opaque,
             int ulStart, int ulEnd);

// Text work (text_layout.cpp): a fork waits until no thread is inside it.  Held by
// the calls of the text layer that reach Pango, fontconfig or the fonts'
// tables, from their start to their end (nested holds cost nothing).
class TextWork {
 public:
  TextWork();
  ~TextWork();
  TextWork(const TextWork&) = delete;
  TextWork& operator=(const TextWork&) = delete;
};

// ---- forks --------------------------------------------------------------------------------------
// The tables of the layer that every thread locks: taken before a fork (after
// the text work has ended), freed after it in the parent, started afresh in
// the child, whose only thread is the one that forked.
std::mutex& ObjectTableMutex();  // objects.cpp
std::mutex& WrapperMapMutex();   // cdc.cpp
std::mutex& RecordingMutex();    // metafile.cpp
// Installs the layer's fork handlers (once; with the first object or text work).
void InstallForkHandlers();

// ---- misc ---------------------------------------------------------------------------------------
void InitState(DeviceContext* dc);
void FreePrinter(PrinterData* p);
int ScreenWidth();
int ScreenHeight();
int DecodeDib(Image* img, int startScan, int lines, const void* bits, const BITMAPINFO* bi, UINT usage);
std::shared_ptr<Image> ImageFromDib(const void* bits, const BITMAPINFO* bi, UINT usage);

// ---- the caption-button symbol font ("Marlett") -----------------------------------------------
// The frame-control symbol of a character; false for a character without one.
bool MarlettSymbol(char ch, UINT& type, UINT& state);
// Draws the symbol of `ch` in `cell` (logical coordinates of dc).
void DrawSymbolGlyph(HDC dc, const RECT& cell, char ch, COLORREF c);

// ---- system colours for the frame drawing helpers ---------------------------------------------
COLORREF SysColor(int index);

}  // namespace quilex::gdi

namespace quilex {
// Turns the direct pixel paths off and on (tests compare both).
void SetDirectDrawing(bool on);
// Turns the shaping of simple runs without Pango layouts off and on (tests
// compare both).
void SetSimpleShaping(bool on);
// The family of the font that draws each character of a run in the DC's
// font, "" for a character drawn as a box (no font has it); tests see by it
// where the characters of a text come from.
std::vector<std::string> FacesOfCharacters(HDC dc, const char* text, int len);
}  // namespace quilex
