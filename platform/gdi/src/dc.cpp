// Device contexts: creation, state, selection, mapping modes, clipping,
// SaveDC/RestoreDC, device capabilities.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "gdi_internal.h"

namespace quilex::gdi {

namespace {
// Implements the flat device-context calls over cairo surfaces. Calls find their DeviceContext
// from the handle with DC() and return an error value when there is none. Attributes live in st,
// which SaveDC() copies to a stack and RestoreDC() brings back, with a reference held for each
// selected object in each copy. Clips are kept in device units; EffectiveClip() caches their
// combination and Target() builds a cairo context from it on demand, so code that changes a clip
// or the surface must call Invalidate(). BeginDraw() and EndDraw() bracket a drawing to keep DIB
// memory and outside surfaces in step.
int gScreenW = 1920, gScreenH = 1080;
std::atomic<int> gScreenDpi{96};
}  // namespace

int ScreenDpi() { return gScreenDpi.load(std::memory_order_relaxed); }
// Stock fonts depend on the resolution, so they are updated together with it.
void SetScreenDpiInternal(int dpi) {
  gScreenDpi = dpi;
  StockFontsFollow(dpi);
}

// Device pixels per unit, as a whole number from the horizontal scale. Surfaces that are not
// images count as 1. A scale of 1.5 gives 2 and 1.25 gives 1; the minimum of 1 keeps UnitWidth()
// and UnitHeight() from dividing by zero.
int PixelScaleOf(cairo_surface_t* s) {
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return 1;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(s, &sx, &sy);
  return std::max(1, (int)std::lround(sx));
}
// Converts stored pixels to drawing units: 400 pixels at scale 2 are 200 units.
int UnitWidth(cairo_surface_t* s) { return cairo_image_surface_get_width(s) / PixelScaleOf(s); }
int UnitHeight(cairo_surface_t* s) { return cairo_image_surface_get_height(s) / PixelScaleOf(s); }

// Optional callback for the current screen size. While set, it takes precedence over gScreenW and
// gScreenH.
std::atomic<SIZE (*)()> gScreenSource{nullptr};
SIZE ScreenSize() {
  // Loaded once, so the pointer tested is the one called even if another thread replaces it.
  if (auto source = gScreenSource.load()) return source();
  return SIZE{gScreenW, gScreenH};
}
int ScreenWidth() { return ScreenSize().cx; }
int ScreenHeight() { return ScreenSize().cy; }

// Has no visible effect on ScreenSize() while a source callback is installed.
void SetScreenSizeInternal(int w, int h) {
  gScreenW = w;
  gScreenH = h;
}

// Maps a logical rectangle to device units and sorts its edges, because callers may pass them
// reversed and a mapping mode can flip an axis. The result has x0 <= x1 and y0 <= y1.
IRect DeviceContext::DevRect(int l, int t, int r, int b) const {
  int x0 = IDevX(l), y0 = IDevY(t), x1 = IDevX(r), y1 = IDevY(b);
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The area that drawing may touch: the DC's bounds, cut by the owner's visible region and by the
// program's clip region where these are set. The reference is to a cache that changes after the
// next Invalidate(), so callers that modify the region take a copy.
const Rgn& DeviceContext::EffectiveClip() const {
  if (!clipValid) {
    Rgn r(Bounds());
    if (hasVis) r.Intersect(vis);
    if (st.hasClip) r.Intersect(st.clip);
    clipCache = r;
    clipRects = clipCache.Rects();
    clipValid = true;
  }
  return clipCache;
}

// The call refreshes clipRects as a side effect; its return value is not needed here.
const std::vector<IRect>& DeviceContext::EffectiveClipRects() const {
  EffectiveClip();
  return clipRects;
}

// Must follow each change to the clip, visible region, surface or size. The cairo context goes
// too, as its clip was fixed when it was created.
void DeviceContext::Invalidate() {
  clipValid = false;
  if (cr) {
    cairo_destroy(cr);
    cr = nullptr;
  }
}

// Returns the cairo context for drawing, creating it if needed, or null when the DC has no
// surface. The DC owns it, and the next Invalidate() destroys it.
cairo_t* DeviceContext::Target() {
  if (!surface) return nullptr;
  Ready();
  if (!cr) {
    cr = cairo_create(surface);
    // Scale comes before translate, so the origin is counted in unscaled units: with baseScale 2
    // and origin 10, x = 5 lands on 30.
    cairo_scale(cr, baseScale, baseScale);
    cairo_translate(cr, origin.x, origin.y);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const std::vector<IRect>& rects = EffectiveClipRects();
    if (rects.empty()) {
      // An empty rectangle as the clip path shuts out all drawing, which is what an empty clip
      // region means.
      cairo_rectangle(cr, 0, 0, 0, 0);
    } else {
      // All rectangles go into one path and are clipped once; clipping one by one would intersect
      // them.
      for (const IRect& r : rects) cairo_rectangle(cr, r.x0, r.y0, r.W(), r.H());
    }
    cairo_clip(cr);
  }
  return cr;
}

// Call before touching pixels, and EndDraw() after. The box, in device units, bounds what will be
// drawn; null stands for the whole DC. It is recorded for DCs with a sync callback.
void DeviceContext::BeginDraw(const IRect* box) {
  Ready();
  if (sync) {
    sync();
    drawBox = box ? *box : Bounds();
  }
  // The program can write to a DIB's memory directly, so the image is refreshed before drawing
  // over it.
  if (bitmap && bitmap->dib) bitmap->DibToImage();
}

// Finishes what BeginDraw() started: writes results back to the DIB and reports the changed area.
void DeviceContext::EndDraw() {
  // Done before ImageToDib(), so that the DIB receives the pixels already reduced to two colours.
  if (bitmap && bitmap->mono()) ThresholdMono(bitmap->img.get());
  if (bitmap && bitmap->dib) bitmap->ImageToDib();
  if (drawn && surface) {
    const IRect d = drawBox.Intersect(EffectiveClip().Box());
    // The callback gets surface coordinates. A box from 0 to 50 with origin 10 is reported as 10
    // to 60.
    const IRect s = IRect{d.x0 + (int)origin.x, d.y0 + (int)origin.y, d.x1 + (int)origin.x, d.y1 + (int)origin.y};
    // Drawing that was clipped away entirely is not reported.
    if (!s.Empty()) drawn(RECT{s.x0, s.y0, s.x1, s.y1});
  }
}

DeviceContext::~DeviceContext() {
  // The cairo context goes before the surface it draws on.
  Invalidate();
  // Each level left by an unmatched SaveDC() holds references of its own.
  for (DcState& s : saved) {
    Release(s.pen), Release(s.brush), Release(s.font), Release(s.palette);
  }
  Release(st.pen), Release(st.brush), Release(st.font), Release(st.palette);
  if (bitmap) {
    // Clears the back pointer before the release, so that a bitmap that lives on can be selected
    // into another DC.
    bitmap->dc = nullptr;
    Release(bitmap);
  }
  if (surface) cairo_surface_destroy(surface);
  if (printer) FreePrinter(printer);
}

// Gives a new DC its default objects. Stock objects are retained as well, so later selections and
// the destructor can release whatever is in a slot without a special case.
void InitState(DeviceContext* dc) {
  dc->st.pen = StockPen(BLACK_PEN);
  dc->st.brush = StockBrush(WHITE_BRUSH);
  dc->st.font = StockFont(SYSTEM_FONT);
  dc->st.palette = StockPalette();
  Retain(dc->st.pen), Retain(dc->st.brush), Retain(dc->st.font), Retain(dc->st.palette);
}

// Replaces the DC's bitmap and takes a reference to the new one. The old bitmap is released before
// the new one is retained, so bm must not be the bitmap already selected; SelectObject() returns
// early in that case.
void SelectBitmapInto(DeviceContext* dc, Bitmap* bm) {
  if (dc->bitmap) {
    dc->bitmap->dc = nullptr;
    Release(dc->bitmap);
  }
  dc->bitmap = bm;
  // The back pointer marks a bitmap as in use by one DC. It stays null for stock bitmaps, which
  // can thus be selected in many DCs at once, and for stock DCs.
  bm->dc = dc->stock ? nullptr : dc;
  if (bm->stock) bm->dc = nullptr;
  Retain(bm);
  UseBitmapImage(dc);
}

// Points the DC at its bitmap's image and takes over size and scale. Invalidate() is needed
// because the cached clip and the cairo context belong to the previous surface.
void UseBitmapImage(DeviceContext* dc) {
  Bitmap* bm = dc->bitmap;
  if (dc->surface) cairo_surface_destroy(dc->surface);
  dc->surface = cairo_surface_reference(bm->img->surface);
  dc->width = bm->img->width;
  dc->height = bm->img->height;
  dc->pixelScale = bm->img->scale;
  dc->Invalidate();
}

}  // namespace quilex::gdi

using namespace quilex::gdi;

// ---- creation ----------------------------------------------------------------------------------------
namespace quilex {

// Makes a DC that draws on a surface supplied by the caller. The DC takes its own reference, so
// the caller may drop theirs. Returns null for a missing or failed surface, or an image in another
// pixel format.
HDC CreateDCForSurface(cairo_surface_t* surface, POINT origin, SIZE size, HRGN visible) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  // image surfaces must hold 32-bit pixels (the raster operations work on them)
  if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    cairo_format_t f = cairo_image_surface_get_format(surface);
    if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return nullptr;
  }
  DeviceContext* dc = new DeviceContext(DcKind::Surface);
  dc->surface = cairo_surface_reference(surface);
  dc->raster = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
  dc->pixelScale = PixelScaleOf(surface);
  dc->origin = origin;
  // A negative size is treated as empty.
  dc->width = std::max<LONG>(size.cx, 0);
  dc->height = std::max<LONG>(size.cy, 0);
  InitState(dc);
  // Registration precedes H(dc), whose handle is then used to look the DC up again.
  Register(dc);
  HDC h = reinterpret_cast<HDC>(H(dc));
  SetDCVisibleRegion(h, visible);
  return h;
}

HDC CreateDeferredDCForSurface(cairo_surface_t* surface, POINT origin, SIZE size, HRGN visible,
                               std::function<void()> prepare) {
  HDC h = CreateDCForSurface(surface, origin, size, visible);
  // Stored once creation has succeeded, and not run here. If creation fails the callback is
  // dropped.
  if (DeviceContext* dc = h ? DC(h) : nullptr) dc->prepare = std::move(prepare);
  return h;
}

// sync runs before pixels are used, from BeginDraw() and GetDCSurface(). drawn runs from EndDraw()
// with the changed rectangle in surface coordinates.
HDC CreateSyncedDCForSurface(cairo_surface_t* surface, POINT origin, SIZE size, HRGN visible,
                             std::function<void()> sync, std::function<void(const RECT&)> drawn) {
  HDC h = CreateDCForSurface(surface, origin, size, visible);
  if (DeviceContext* dc = h ? DC(h) : nullptr) {
    dc->sync = std::move(sync);
    dc->drawn = std::move(drawn);
  }
  return h;
}

// Sets the region imposed by the DC's owner; null removes it. It is held outside st, so neither
// SelectClipRgn() nor RestoreDC() can widen drawing beyond it. A bad region handle returns FALSE
// and changes nothing.
BOOL SetDCVisibleRegion(HDC hdc, HRGN visible) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  if (visible) {
    Region* r = As<Region>(visible, OBJ_REGION);
    if (!r) return FALSE;
    dc->vis = r->rgn;
    dc->hasVis = true;
  } else {
    dc->hasVis = false;
    dc->vis.Clear();
  }
  dc->Invalidate();
  return TRUE;
}

// Sets a flag only. GetDeviceCaps() decides by the DC's kind and does not look at it.
void SetDCPrinting(HDC hdc, bool printing) {
  if (DeviceContext* dc = DC(hdc)) dc->isPrinting = printing;
}

// Hands out the surface with its pixels up to date: outside content synced, DIB memory copied in
// and pending cairo drawing flushed. The DC keeps ownership, so a caller that stores the pointer
// must add a reference.
cairo_surface_t* GetDCSurface(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return nullptr;
  dc->Ready();
  if (dc->sync) dc->sync();
  if (dc->bitmap && dc->bitmap->dib) dc->bitmap->DibToImage();
  if (dc->surface) cairo_surface_flush(dc->surface);
  return dc->surface;
}

// The surface stays owned by the bitmap, as with GetDCSurface(). DIB memory is copied in first.
cairo_surface_t* GetBitmapSurface(HBITMAP hbm) {
  Bitmap* b = As<Bitmap>(hbm, OBJ_BITMAP);
  if (!b) return nullptr;
  if (b->dib) b->DibToImage();
  cairo_surface_flush(b->img->surface);
  return b->img->surface;
}

bool WriteSurfacePng(cairo_surface_t* s, const std::string& path) {
  if (!s) return false;
  cairo_surface_flush(s);
  return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void SetScreenSize(int width, int height) { SetScreenSizeInternal(width, height); }
// Values outside 48 to 960 fall back to 96 and are not clamped: 1000 gives 96, not 960.
void SetScreenDpi(int dpi) { quilex::gdi::SetScreenDpiInternal(dpi < 48 || dpi > 960 ? 96 : dpi); }
int GetScreenDpi() { return quilex::gdi::ScreenDpi(); }
void SetScreenSizeSource(SIZE (*source)()) { quilex::gdi::gScreenSource = source; }

}  // namespace quilex

HDC CreateCompatibleDC(HDC hdc) {
  DeviceContext* src = hdc ? DC(hdc) : nullptr;
  // A null handle is allowed and gives a DC with default resolution, but a handle that is not a DC
  // is an error.
  if (hdc && !src) return nullptr;
  DeviceContext* dc = new DeviceContext(DcKind::Memory);
  if (src && src->kind == DcKind::Printer) {
    // A memory DC made for a printer shares its resolution, so metric mapping modes and point
    // sizes come out the same on both.
    dc->dpiX = src->dpiX;
    dc->dpiY = src->dpiY;
  }
  InitState(dc);
  // Ensures the DC has a bitmap from the start; it is replaced when the program selects its own.
  SelectBitmapInto(dc, DefaultBitmap());
  Register(dc);
  return reinterpret_cast<HDC>(H(dc));
}

BOOL DeleteDC(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  // Must come while the handle is still registered, since AbortDoc() looks the DC up by it.
  if (dc->kind == DcKind::Printer) AbortDoc(hdc);
  // Unregistering first means that the handle no longer leads to the object being deleted.
  Unregister(dc);
  delete dc;
  return TRUE;
}

// ---- selection ----------------------------------------------------------------------------------------
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DeviceContext* dc = DC(hdc);
  Object* o = Find(h);
  if (!dc || !o) return nullptr;
  // Retains the new object before releasing the old, so that selecting the current object again
  // cannot drop its last reference. The old handle is read before Release(), which may destroy the
  // object.
  auto swap = [&](auto*& slot, auto* obj) -> HGDIOBJ {
    auto* old = slot;
    Retain(obj);
    slot = obj;
    HGDIOBJ oldH = H(old);
    Release(old);
    return oldH;
  };
  switch (o->type) {
    case OBJ_PEN:
    // A new pen begins its dash pattern from the start.
    case OBJ_EXTPEN: dc->styleCounter = 0; return swap(dc->st.pen, static_cast<Pen*>(o));
    case OBJ_BRUSH: return swap(dc->st.brush, static_cast<Brush*>(o));
    case OBJ_FONT: return swap(dc->st.font, static_cast<Font*>(o));
    case OBJ_BITMAP: {
      Bitmap* bm = static_cast<Bitmap*>(o);
      // Other kinds draw on a surface or page that a bitmap cannot replace.
      if (dc->kind != DcKind::Memory) return nullptr;
      if (bm == dc->bitmap) return h;
      if (bm->dc && bm->dc != dc) return nullptr;  // already selected elsewhere
      Bitmap* old = dc->bitmap;
      Retain(old);  // keep alive while handing back its handle
      SelectBitmapInto(dc, bm);
      HGDIOBJ oldH = H(old);
      Release(old);
      return oldH;
    }
    // The result is not a handle but the clip's complexity code in a pointer's shape. The region
    // is copied into the clip, so the caller keeps it.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>((intptr_t)SelectClipRgn(hdc, reinterpret_cast<HRGN>(h)));
    default: return nullptr;
  }
}

// Returns the handle without adding a reference; the object stays selected.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return H(dc->st.pen);
    case OBJ_BRUSH: return H(dc->st.brush);
    case OBJ_FONT: return H(dc->st.font);
    case OBJ_PAL: return H(dc->st.palette);
    case OBJ_BITMAP: return dc->bitmap ? H(dc->bitmap) : nullptr;
    default: return nullptr;
  }
}

// Fails on a null or foreign handle and leaves the palette as it was. The last argument has no
// effect here.
HPALETTE SelectPalette(HDC hdc, HPALETTE hp, BOOL) {
  DeviceContext* dc = DC(hdc);
  Palette* p = As<Palette>(hp, OBJ_PAL);
  if (!dc || !p) return nullptr;
  Palette* old = dc->st.palette;
  Retain(p);
  dc->st.palette = p;
  HPALETTE oldH = reinterpret_cast<HPALETTE>(H(old));
  Release(old);
  return oldH;
}

// Nothing is remapped, so a valid DC reports 0 changed entries.
UINT RealizePalette(HDC hdc) { return DC(hdc) ? 0 : GDI_ERROR; }

COLORREF GetNearestColor(HDC hdc, COLORREF c) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return CLR_INVALID;
  // A monochrome DC can show just two colours, so the answer depends on what is selected.
  return dc->mono() ? MonoColor(c) : PlainColor(c);
}

// ---- save and restore ----------------------------------------------------------------------------------
int SaveDC(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  DcState& s = dc->saved.back();
  // push_back() copied plain pointers, so the saved copy needs references of its own.
  Retain(s.pen), Retain(s.brush), Retain(s.font), Retain(s.palette);
  // Levels count from 1, and the returned number can be passed to RestoreDC().
  return (int)dc->saved.size();
}

// Returns to a saved level and discards it along with the levels above. A level that does not
// exist returns FALSE without changing anything.
BOOL RestoreDC(HDC hdc, int level) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  int n = (int)dc->saved.size();
  // Negative levels count back from the newest. With three saved, -1 gives 3 and -2 gives 2; 0
  // gives 0 and is refused below.
  int target = level < 0 ? n + level + 1 : level;  // the level whose state comes back
  if (target < 1 || target > n) return FALSE;
  while ((int)dc->saved.size() > target) {
    DcState& s = dc->saved.back();
    // Skipped levels are thrown away, so their references have to be given up here.
    Release(s.pen), Release(s.brush), Release(s.font), Release(s.palette);
    dc->saved.pop_back();
  }
  DcState restored = dc->saved.back();
  dc->saved.pop_back();
  // The current objects lose their references before st is overwritten, as nothing would point to
  // them afterwards.
  Release(dc->st.pen), Release(dc->st.brush), Release(dc->st.font), Release(dc->st.palette);
  dc->st = restored;  // the references move from the saved entry to the current state
  // The restored state can carry a different clip region.
  dc->Invalidate();
  return TRUE;
}

// ---- attributes ------------------------------------------------------------------------------------------
#define ATTR(Set, Get, T, field, fail) \
  T Set(HDC hdc, T v) {                \
    DeviceContext* dc = DC(hdc);       \
    if (!dc) return fail;              \
    T old = dc->st.field;              \
    dc->st.field = v;                  \
    return old;                        \
  }                                    \
  T Get(HDC hdc) {                     \
    DeviceContext* dc = DC(hdc);       \
    return dc ? dc->st.field : fail;   \
  }
// These setters store any value and return the previous one. The mode setters further down check a
// range first and return 0 for a value outside it, keeping the old mode.
ATTR(SetTextColor, GetTextColor, COLORREF, text, CLR_INVALID)
ATTR(SetBkColor, GetBkColor, COLORREF, bk, CLR_INVALID)
ATTR(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
ATTR(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, (int)0x80000000)
#undef ATTR

#define MODE(Set, Get, field, lo, hi)          \
  int Set(HDC hdc, int v) {                    \
    DeviceContext* dc = DC(hdc);               \
    if (!dc || v < (lo) || v > (hi)) return 0; \
    int old = dc->st.field;                    \
    dc->st.field = v;                          \
    return old;                                \
  }                                            \
  int Get(HDC hdc) {                           \
    DeviceContext* dc = DC(hdc);               \
    return dc ? dc->st.field : 0;              \
  }
MODE(SetBkMode, GetBkMode, bkMode, TRANSPARENT, OPAQUE)
MODE(SetROP2, GetROP2, rop2, R2_BLACK, R2_WHITE)
MODE(SetPolyFillMode, GetPolyFillMode, polyFill, ALTERNATE, WINDING)
MODE(SetStretchBltMode, GetStretchBltMode, stretchMode, BLACKONWHITE, HALFTONE)
MODE(SetGraphicsMode, GetGraphicsMode, graphicsMode, GM_COMPATIBLE, GM_ADVANCED)
MODE(SetArcDirection, GetArcDirection, arcDir, AD_COUNTERCLOCKWISE, AD_CLOCKWISE)
#undef MODE

COLORREF SetDCBrushColor(HDC hdc, COLORREF c) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return CLR_INVALID;
  // After the swap the parameter holds the previous colour, which is returned.
  std::swap(dc->st.dcBrush, c);
  return c;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return CLR_INVALID;
  std::swap(dc->st.dcPen, c);
  return c;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = {x, y};
  return TRUE;
}
BOOL GetBrushOrgEx(HDC hdc, LPPOINT out) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.brushOrg;
  return TRUE;
}

// ---- mapping modes ---------------------------------------------------------------------------------------------
namespace {
// Evens out the two axes in MM_ISOTROPIC by shrinking the viewport extent of the larger scale,
// keeping its sign. With window 100 x 100 and viewport 200 x 100 the scales are 2 and 1, so the
// viewport becomes 100 x 100.
void FixIsotropic(DeviceContext* dc) {
  if (dc->st.mapMode != MM_ISOTROPIC) return;
  DcState& s = dc->st;
  // A zero extent would lead to a division by zero, so the extents are left as they are.
  if (!s.winExt.cx || !s.winExt.cy || !s.vpExt.cx || !s.vpExt.cy) return;
  double sx = std::fabs((double)s.vpExt.cx / s.winExt.cx), sy = std::fabs((double)s.vpExt.cy / s.winExt.cy);
  if (sx > sy) s.vpExt.cx = (LONG)std::lround(s.vpExt.cx * sy / sx);
  else if (sy > sx) s.vpExt.cy = (LONG)std::lround(s.vpExt.cy * sx / sy);
}
// The two modes in which the program may choose extents. In the others the extent setters report
// the old value and return TRUE without a change.
bool Scalable(DeviceContext* dc) { return dc->st.mapMode == MM_ISOTROPIC || dc->st.mapMode == MM_ANISOTROPIC; }
}  // namespace

int SetMapMode(HDC hdc, int mode) {
  DeviceContext* dc = DC(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  // Selecting the same scalable mode again keeps the extents the program has set.
  if (mode == old && Scalable(dc)) return old;
  dc->st.mapMode = mode;
  // Logical units per inch for the fixed-scale modes; 0 means the mode does not set extents this
  // way.
  int per = 0;
  switch (mode) {
    case MM_TEXT: dc->st.winExt = {1, 1}, dc->st.vpExt = {1, 1}; break;
    case MM_LOMETRIC: per = 254; break;
    case MM_HIMETRIC: per = 2540; break;
    case MM_LOENGLISH: per = 100; break;
    case MM_HIENGLISH: per = 1000; break;
    case MM_TWIPS: per = 1440; break;
    case MM_ISOTROPIC:
      if (!Scalable(dc) && old != MM_TEXT) break;
      // The extents of the previous mode carry over and may scale the axes differently.
      FixIsotropic(dc);
      break;
    default: break;
  }
  if (per) {
    // One inch of logical units maps to one inch of device pixels. In MM_LOMETRIC at 96 dpi, 254
    // units become 96 pixels. The negative y extent makes y grow upwards.
    dc->st.winExt = {per, per};
    dc->st.vpExt = {dc->dpiX, -dc->dpiY};
  }
  return old;
}
int GetMapMode(HDC hdc) {
  DeviceContext* dc = DC(hdc);
  return dc ? dc->st.mapMode : 0;
}

#define PT_GETSET(Set, Get, Offset, field)            \
  BOOL Set(HDC hdc, int x, int y, LPPOINT old) {      \
    DeviceContext* dc = DC(hdc);                      \
    if (!dc) return FALSE;                            \
    if (old) *old = dc->st.field;                     \
    dc->st.field = {x, y};                            \
    return TRUE;                                      \
  }                                                   \
  BOOL Get(HDC hdc, LPPOINT out) {                    \
    DeviceContext* dc = DC(hdc);                      \
    if (!dc || !out) return FALSE;                    \
    *out = dc->st.field;                              \
    return TRUE;                                      \
  }                                                   \
  BOOL Offset(HDC hdc, int dx, int dy, LPPOINT old) { \
    DeviceContext* dc = DC(hdc);                      \
    if (!dc) return FALSE;                            \
    if (old) *old = dc->st.field;                     \
    dc->st.field.x += dx;                             \
    dc->st.field.y += dy;                             \
    return TRUE;                                      \
  }
// Origins can change without Invalidate(), because the clip regions and the cairo transform are in
// device units and do not depend on the mapping.
PT_GETSET(SetWindowOrgEx, GetWindowOrgEx, OffsetWindowOrgEx, winOrg)
PT_GETSET(SetViewportOrgEx, GetViewportOrgEx, OffsetViewportOrgEx, vpOrg)
#undef PT_GETSET

#define EXT_GETSET(Set, Get, Scale, field)                          \
  BOOL Set(HDC hdc, int x, int y, LPSIZE old) {                     \
    DeviceContext* dc = DC(hdc);                                    \
    if (!dc) return FALSE;                                          \
    if (old) *old = dc->st.field;                                   \
    if (!Scalable(dc)) return TRUE;                                 \
    if (x == 0 || y == 0) return FALSE;                             \
    dc->st.field = {x, y};                                          \
    FixIsotropic(dc);                                               \
    return TRUE;                                                    \
  }                                                                 \
  BOOL Get(HDC hdc, LPSIZE out) {                                   \
    DeviceContext* dc = DC(hdc);                                    \
    if (!dc || !out) return FALSE;                                  \
    *out = dc->st.field;                                            \
    return TRUE;                                                    \
  }                                                                 \
  BOOL Scale(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old) { \
    DeviceContext* dc = DC(hdc);                                    \
    if (!dc || !xd || !yd) return FALSE;                            \
    if (old) *old = dc->st.field;                                   \
    if (!Scalable(dc)) return TRUE;                                 \
    LONG nx = (LONG)((int64_t)dc->st.field.cx * xn / xd);           \
    LONG ny = (LONG)((int64_t)dc->st.field.cy * yn / yd);           \
    if (!nx || !ny) return FALSE;                                   \
    dc->st.field = {nx, ny};                                        \
    FixIsotropic(dc);                                               \
    return TRUE;                                                    \
  }
EXT_GETSET(SetWindowExtEx, GetWindowExtEx, ScaleWindowExtEx, winExt)
EXT_GETSET(SetViewportExtEx, GetViewportExtEx, ScaleViewportExtEx, vpExt)
#undef EXT_GETSET

BOOL LPtoDP(HDC hdc, LPPOINT pts, int count) {
  DeviceContext* dc = DC(hdc);
  // A null array is accepted when count is 0.
  if (!dc || (!pts && count)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = {dc->IDevX(pts[i].x), dc->IDevY(pts[i].y)};
  return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int count) {
  DeviceContext* dc = DC(hdc);
  if (!dc || (!pts && count)) return FALSE;
  // Adding 0.5 and taking the floor rounds halves upwards for negative values too: -2.5 becomes
  // -2, where lround() would give -3.
  for (int i = 0; i < count; ++i)
    pts[i] = {(LONG)std::floor(dc->LogX(pts[i].x) + 0.5), (LONG)std::floor(dc->LogY(pts[i].y) + 0.5)};
  return TRUE;
}

// ---- clipping
// --------------------------------------------------------------------------------------------------------
int ExtSelectClipRgn(HDC hdc, HRGN hr, int mode) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return ERROR;
  Region* r = hr ? As<Region>(hr, OBJ_REGION) : nullptr;
  if (hr && !r) return ERROR;
  if (!r) {
    // Without a region there is nothing to combine; only RGN_COPY has a meaning, which is to
    // remove the clip.
    if (mode != RGN_COPY) return ERROR;
    dc->st.hasClip = false;
    dc->st.clip.Clear();
  } else {
    // With no clip set, the whole DC serves as the starting area. Work is done on a copy, so an
    // unknown mode returns below without changing the DC.
    Rgn cur = dc->st.hasClip ? dc->st.clip : Rgn(dc->Bounds());
    switch (mode) {
      case RGN_COPY: cur = r->rgn; break;
      case RGN_AND: cur.Intersect(r->rgn); break;
      case RGN_OR: cur.Union(r->rgn); break;
      case RGN_XOR: cur.Xor(r->rgn); break;
      case RGN_DIFF: cur.Subtract(r->rgn); break;
      default: return ERROR;
    }
    dc->st.clip = cur;
    dc->st.hasClip = true;
  }
  dc->Invalidate();
  // Describes the area that can really be drawn on, including bounds and visible region, and not
  // just the clip passed in.
  return dc->EffectiveClip().Complexity();
}

int SelectClipRgn(HDC hdc, HRGN hr) { return ExtSelectClipRgn(hdc, hr, RGN_COPY); }

// Copies the program's own clip, in device units and without the visible region. Returns 1 if
// there is one, 0 if not, leaving hr untouched, and -1 for a bad handle.
int GetClipRgn(HDC hdc, HRGN hr) {
  DeviceContext* dc = DC(hdc);
  Region* r = As<Region>(hr, OBJ_REGION);
  if (!dc || !r) return -1;
  if (!dc->st.hasClip) return 0;
  r->rgn = dc->st.clip;
  return 1;
}

// Gives the box of the effective clip in logical units, the reverse of what DevRect() does.
int GetClipBox(HDC hdc, LPRECT out) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !out) return ERROR;
  Rgn clip = dc->EffectiveClip();
  IRect b = clip.Box();
  // The edges are sorted again below, since a flipped axis swaps them in the conversion.
  double x0 = dc->LogX(b.x0), y0 = dc->LogY(b.y0), x1 = dc->LogX(b.x1), y1 = dc->LogY(b.y1);
  *out = {(LONG)std::floor(std::min(x0, x1) + 0.5), (LONG)std::floor(std::min(y0, y1) + 0.5),
          (LONG)std::floor(std::max(x0, x1) + 0.5), (LONG)std::floor(std::max(y0, y1) + 0.5)};
  return clip.Complexity();
}

// Takes logical coordinates and narrows the program's clip, which is created from the bounds if
// none was set.
int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return ERROR;
  Rgn cur = dc->st.hasClip ? dc->st.clip : Rgn(dc->Bounds());
  cur.IntersectRect(dc->DevRect(l, t, r, b));
  dc->st.clip = cur;
  dc->st.hasClip = true;
  dc->Invalidate();
  return dc->EffectiveClip().Complexity();
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return ERROR;
  // Starting from the full bounds matters here: subtracting from an empty region would leave
  // nothing to draw on.
  Rgn cur = dc->st.hasClip ? dc->st.clip : Rgn(dc->Bounds());
  cur.Subtract(Rgn(dc->DevRect(l, t, r, b)));
  dc->st.clip = cur;
  dc->st.hasClip = true;
  dc->Invalidate();
  return dc->EffectiveClip().Complexity();
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return ERROR;
  // Without a clip of its own the DC has nothing to move; bounds and visible region stay in place.
  if (dc->st.hasClip) {
    // The offset is a distance, so only the scale applies and not the origins.
    dc->st.clip.Translate((int)std::lround(dx * dc->ScaleX()), (int)std::lround(dy * dc->ScaleY()));
    dc->Invalidate();
  }
  return dc->EffectiveClip().Complexity();
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DeviceContext* dc = DC(hdc);
  // False for an invalid DC as well as for a point outside the clip.
  return dc && dc->EffectiveClip().Contains(dc->IDevX(x), dc->IDevY(y));
}

BOOL RectVisible(HDC hdc, const RECT* r) {
  DeviceContext* dc = DC(hdc);
  if (!dc || !r) return FALSE;
  // A copy, because IntersectRect() works in place and would otherwise damage the cached clip.
  Rgn clip = dc->EffectiveClip();
  clip.IntersectRect(dc->DevRect(r->left, r->top, r->right, r->bottom));
  // Any overlap is enough; the rectangle need not be fully visible.
  return !clip.Empty();
}

// ---- capabilities
// ------------------------------------------------------------------------------------------------------------
namespace quilex::gdi {
// Physical page size and the offset of the printable area, as returned by the PHYSICAL... queries
// below.
struct PrinterInfo {
  int physW, physH, offX, offY;
};
PrinterInfo PrinterGeometry(DeviceContext* dc);
}  // namespace quilex::gdi

int GetDeviceCaps(HDC hdc, int index) {
  DeviceContext* dc = DC(hdc);
  if (!dc) return 0;
  bool printer = dc->kind == DcKind::Printer;
  const SIZE screen = printer ? SIZE{0, 0} : ScreenSize();
  // Anything but a printer answers for the whole screen, even a memory DC or a DC on a small
  // surface. The size of a bitmap cannot be learned from HORZRES.
  int w = printer ? dc->width : screen.cx, h = printer ? dc->height : screen.cy;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres from pixels and resolution: 1920 pixels at 96 dpi are 508 mm.
    case HORZSIZE: return (int)std::lround(w * 25.4 / dc->dpiX);
    case VERTSIZE: return (int)std::lround(h * 25.4 / dc->dpiY);
    case HORZRES: return w;
    case VERTRES: return h;
    case DESKTOPHORZRES: return w;
    case DESKTOPVERTRES: return h;
    case BITSPIXEL: return printer ? 24 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    // -1 says that there are too many to count, as on a true-colour device.
    case NUMCOLORS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    // No palette capability is included, in line with RealizePalette() doing nothing.
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    // Screens have no physical page, so these four queries return 0 for them.
    case PHYSICALWIDTH: return printer ? PrinterGeometry(dc).physW : 0;
    case PHYSICALHEIGHT: return printer ? PrinterGeometry(dc).physH : 0;
    case PHYSICALOFFSETX: return printer ? PrinterGeometry(dc).offX : 0;
    case PHYSICALOFFSETY: return printer ? PrinterGeometry(dc).offY : 0;
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case BLTALIGNMENT: return 0;
    // An unknown index gives 0, the same as an invalid DC, so callers cannot tell the two apart.
    default: return 0;
  }
}

// Checks the handle and nothing more; no drawing is interrupted.
BOOL CancelDC(HDC hdc) { return DC(hdc) != nullptr; }
