// The drawing classes over the flat calls.
#include <platform/cdc.h>
#include <platform/gdisurface.h>
#include <platform/mbstring.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

// Wraps flat GDI handles in C++ objects and forwards drawing calls to them. Wrappers that own or
// were attached to a handle sit in process-wide maps under one mutex; FromHandle() looks there
// first and otherwise makes a temporary wrapper in a per-thread map, which lasts until
// DeleteTempMap() or the end of the thread. Attach() and Detach() keep the permanent maps in step
// with m_hObject and m_hDC, and the Create and Load calls go through Attach(). A CDC holds two
// handles, m_hDC for output and m_hAttribDC for queries; state changes go to both when they
// differ, so that measuring agrees with drawing.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

namespace quilex::gdi {
// Built on first use. It guards both permanent maps and is not recursive, so nothing that calls
// Attach() or Detach() may run while it is held.
std::mutex& WrapperMapMutex() {
  static std::mutex m;
  return m;
}
}  // namespace quilex::gdi

namespace {

// Permanent wrappers: handle -> attached C++ object.
std::mutex& gMapMutex = quilex::gdi::WrapperMapMutex();
// Allocated on the heap and not freed, so a wrapper with static lifetime can still call Detach()
// from its destructor while the program exits.
std::unordered_map<const void*, CGdiObject*>& GdiMap() {
  static auto* m = new std::unordered_map<const void*, CGdiObject*>;
  return *m;
}
// The same scheme for device contexts, kept apart because the mapped type differs.
std::unordered_map<const void*, CDC*>& DcMap() {
  static auto* m = new std::unordered_map<const void*, CDC*>;
  return *m;
}

// Wrappers that FromHandle() made for handles the program did not attach. They borrow the handle,
// so it must be cleared before the wrapper is destroyed; otherwise the destructor would delete an
// object that belongs to someone else.
struct TempMaps {
  std::unordered_map<const void*, std::unique_ptr<CGdiObject>> gdi;
  std::unordered_map<const void*, std::unique_ptr<CDC>> dc;
  // Runs at thread exit. The bodies clear the handles first, and the maps destroy the wrappers
  // afterwards as members.
  ~TempMaps() {
    for (auto& [h, o] : gdi) o->m_hObject = nullptr;
    for (auto& [h, d] : dc) d->m_hDC = d->m_hAttribDC = nullptr;
  }
};
// One set for each thread, which is why access to it takes no lock. A temporary wrapper must
// therefore not be expected to be found from another thread.
TempMaps& Temps() {
  thread_local TempMaps t;
  return t;
}

// Chooses the C++ class from the handle's type, so that the typed FromHandle() calls get an object
// of the right class. An unrecognised type gets a plain CGdiObject.
CGdiObject* NewWrapper(DWORD type) {
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_PAL: return new CPalette;
    case OBJ_REGION: return new CRgn;
    default: return new CGdiObject;
  }
}

// Tells whether an existing wrapper may be returned for a handle of this type. It has to accept
// whatever NewWrapper() creates for the same type, or FromHandle() would replace its own wrapper
// on each call. Unrecognised types accept any wrapper.
bool WrapperFits(CGdiObject* o, DWORD type) {
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return o->IsKindOf(RUNTIME_CLASS(CPen));
    case OBJ_BRUSH: return o->IsKindOf(RUNTIME_CLASS(CBrush));
    case OBJ_FONT: return o->IsKindOf(RUNTIME_CLASS(CFont));
    case OBJ_BITMAP: return o->IsKindOf(RUNTIME_CLASS(CBitmap));
    case OBJ_PAL: return o->IsKindOf(RUNTIME_CLASS(CPalette));
    case OBJ_REGION: return o->IsKindOf(RUNTIME_CLASS(CRgn));
    default: return true;
  }
}

// Source of bitmaps for the Load calls, set through SetBitmapLoader(). While it is null those
// calls return FALSE.
HBITMAP (*gBitmapLoader)(LPCTSTR, UINT) = nullptr;

}  // namespace

// Ends the life of this thread's temporary wrappers. Pointers obtained from FromHandle(),
// including the old object returned by the SelectObject() overloads, may dangle afterwards.
void quilex::DeleteTempGdiObjects() {
  CGdiObject::DeleteTempMap();
  CDC::DeleteTempMap();
}

void quilex::SetBitmapLoader(HBITMAP (*loader)(LPCTSTR, UINT)) { gBitmapLoader = loader; }

// ---- CGdiObject --------------------------------------------------------------------------------------
CGdiObject::~CGdiObject() { DeleteObject(); }

// Returns the permanent wrapper, then this thread's temporary one, then a new temporary one. The
// caller does not own the result and must not delete it. A null handle gives null.
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ h) {
  if (!h) return nullptr;
  DWORD type = ::GetObjectType(h);
  {
    // the permanent object, when it is of the handle's class: a plain
    // CGdiObject holding a stock brush is no CBrush for CBrush::FromHandle
    std::lock_guard<std::mutex> lock(gMapMutex);
    auto it = GdiMap().find(h);
    if (it != GdiMap().end() && WrapperFits(it->second, type)) return it->second;
  }
  auto& temps = Temps().gdi;
  auto it = temps.find(h);
  if (it != temps.end()) {
    if (WrapperFits(it->second.get(), type)) return it->second.get();
    // Clearing the handle first keeps the erase from deleting the live object that now has this
    // handle value.
    it->second->m_hObject = nullptr;  // a dead handle's wrapper: replace it
    temps.erase(it);
  }
  CGdiObject* w = NewWrapper(type);
  // Set directly and not through Attach(), which would enter the wrapper in the permanent map.
  w->m_hObject = h;
  temps[h].reset(w);
  return w;
}

void PASCAL CGdiObject::DeleteTempMap() {
  auto& temps = Temps().gdi;
  // With the handle cleared, the destructors run by clear() find nothing to delete.
  for (auto& [h, o] : temps) o->m_hObject = nullptr;
  temps.clear();
}

// Takes ownership: the destructor will delete the handle. A null handle returns FALSE and keeps
// the current object, so Attach(::CreateXxx(...)) reports a failed creation without losing what
// was held before.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  if (m_hObject) DeleteObject();
  m_hObject = h;
  // Locked after DeleteObject() above, because its Detach() takes the same mutex.
  std::lock_guard<std::mutex> lock(gMapMutex);
  // If two wrappers attach one handle, the later one replaces the earlier in the map.
  GdiMap()[h] = this;
  return TRUE;
}

// Gives the handle back to the caller, who then owns it. The wrapper becomes empty and can be
// attached again.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) {
    std::lock_guard<std::mutex> lock(gMapMutex);
    auto it = GdiMap().find(h);
    // The entry may belong to another wrapper that attached the same handle later, so it is
    // removed only if it points here.
    if (it != GdiMap().end() && it->second == this) GdiMap().erase(it);
  }
  m_hObject = nullptr;
  return h;
}

// Deletes the handle and forgets it in the permanent map and in this thread's temporary map.
// Returns FALSE when the wrapper is empty, which makes a second call or the destructor harmless.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = Detach();
  auto& temps = Temps().gdi;
  auto it = temps.find(h);
  if (it != temps.end()) {
    // Without this, the temporary wrapper's destructor would delete the handle a first time before
    // the call below.
    it->second->m_hObject = nullptr;
    // When called on a temporary wrapper this erase destroys the object itself, so from here on
    // only the local h may be used.
    temps.erase(it);
  }
  return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = ::GetStockObject(index);
  if (!h) return FALSE;
  return Attach(h);
}

int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }
UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }

// ---- kinds ---------------------------------------------------------------------------------------------
CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen::CPen(int style, int width, const LOGBRUSH* lb, int styleCount, const DWORD* styles) {
  CreatePen(style, width, lb, styleCount, styles);
}

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
// A constructor cannot report failure; a null bitmap leaves the brush without a handle.
CBrush::CBrush(CBitmap* bitmap) { CreatePatternBrush(bitmap); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) { return bitmap && Attach(::CreatePatternBrush(*bitmap)); }
// Makes an ordinary solid brush from the colour as it is now. The wrapper owns it, and a later
// change of system colours does not alter it.
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(quilex::SysColorForDrawing(index))); }

// pointSize is in tenths of a point, so 90 asks for 9 points. It travels in lfHeight until
// CreatePointFontIndirect() converts it. Longer face names are cut to fit LF_FACESIZE.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc) {
  LOGFONT lf{};
  lf.lfHeight = pointSize;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (face) lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
  return CreatePointFontIndirect(&lf, dc);
}

// Expects lfHeight in tenths of a point and works on a copy, so the caller's LOGFONT stays
// unchanged.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* in, CDC* dc) {
  if (!in) return FALSE;
  LOGFONT lf = *in;
  int dpi = quilex::GetScreenDpi();  // without a DC, the screen's
  if (dc && dc->m_hAttribDC) dpi = ::GetDeviceCaps(dc->m_hAttribDC, LOGPIXELSY);
  // tenths of a point -> device pixels -> logical units of the DC
  POINT pt{0, (LONG)std::lround(lf.lfHeight * dpi / 720.0)};
  // The origin is converted along with the height and subtracted, so that window and viewport
  // origins do not add to the font size.
  POINT org{0, 0};
  if (dc && dc->m_hAttribDC) {
    ::DPtoLP(dc->m_hAttribDC, &pt, 1);
    ::DPtoLP(dc->m_hAttribDC, &org, 1);
  }
  // A negative lfHeight asks for character height rather than cell height. For example, 120 at 96
  // dpi is 120 * 96 / 720 = 16 pixels, which in MM_TEXT gives -16. std::abs covers mapping modes
  // whose y axis points up.
  lf.lfHeight = -std::abs(pt.y - org.y);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
  return dc && Attach(::CreateCompatibleBitmap(dc->m_hDC, w, h));
}
// The loader is called with either a name or an id. The bitmap it returns is attached, so this
// object will delete it.
BOOL CBitmap::LoadBitmap(LPCTSTR name) { return gBitmapLoader && Attach(gBitmapLoader(name, 0)); }
BOOL CBitmap::LoadBitmap(UINT id) { return gBitmapLoader && Attach(gBitmapLoader(nullptr, id)); }
// The name "OEM" tells the loader that the id is not an ordinary resource id.
BOOL CBitmap::LoadOEMBitmap(UINT id) { return gBitmapLoader && Attach(gBitmapLoader("OEM", id)); }
// The colour map arguments are ignored and the bitmap is loaded with its own colours.
BOOL CBitmap::LoadMappedBitmap(UINT id, UINT, void*, int) { return LoadBitmap(id); }

BOOL CPalette::CreateHalftonePalette(CDC* dc) { return Attach(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr)); }

BOOL CRgn::CreateFromPath(CDC* dc) { return dc && Attach(::PathToRegion(dc->m_hDC)); }

// ---- CDC ----------------------------------------------------------------------------------------------------
CDC::~CDC() {
  // Detach() runs before ::DeleteDC() as its argument, so the map no longer holds the handle when
  // it is freed.
  if (m_hDC) ::DeleteDC(Detach());
}

// Works like CGdiObject::FromHandle() but needs no class check, as all entries are CDCs. A new
// temporary wrapper uses h for both output and attributes.
CDC* PASCAL CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  {
    std::lock_guard<std::mutex> lock(gMapMutex);
    auto it = DcMap().find(h);
    if (it != DcMap().end()) return it->second;
  }
  auto& temps = Temps().dc;
  auto it = temps.find(h);
  if (it != temps.end()) return it->second.get();
  CDC* d = new CDC;
  d->m_hDC = d->m_hAttribDC = h;
  d->m_bPrinting = ::GetDeviceCaps(h, TECHNOLOGY) == DT_RASPRINTER;
  temps[h].reset(d);
  return d;
}

void PASCAL CDC::DeleteTempMap() {
  auto& temps = Temps().dc;
  for (auto& [h, d] : temps) d->m_hDC = d->m_hAttribDC = nullptr;
  temps.clear();
}

BOOL CDC::Attach(HDC h) {
  if (!h) return FALSE;
  // Both handles start out equal. Code below compares them to avoid applying a call twice to one
  // DC.
  m_hDC = m_hAttribDC = h;
  m_bPrinting = ::GetDeviceCaps(h, TECHNOLOGY) == DT_RASPRINTER;
  std::lock_guard<std::mutex> lock(gMapMutex);
  DcMap()[h] = this;
  return TRUE;
}

// Clears both handles but returns only the output one.
HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h) {
    std::lock_guard<std::mutex> lock(gMapMutex);
    auto it = DcMap().find(h);
    // Removes the entry only if it is this object's own, as in CGdiObject::Detach().
    if (it != DcMap().end() && it->second == this) DcMap().erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
  return Attach(::CreateDC(driver, device, output, init));
}
BOOL CDC::CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
  return Attach(::CreateIC(driver, device, output, init));
}
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

// Returns the wrapper of the object that was selected before, not of the stock object.
CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ h = ::GetStockObject(index);
  if (!h) return nullptr;
  return CGdiObject::FromHandle(SelectObject(h));
}

// Selects into the output DC first and the attribute DC second, so the attribute DC's previous
// object is the one returned when both exist. If the handles are equal the first call is skipped;
// otherwise the second would return h itself as the old object.
HGDIOBJ CDC::SelectObject(HGDIOBJ h) {
  HGDIOBJ old = nullptr;
  if (m_hDC && m_hDC != m_hAttribDC) old = ::SelectObject(m_hDC, h);
  if (m_hAttribDC) old = ::SelectObject(m_hAttribDC, h);
  return old;
}

// A null pointer changes nothing. The returned wrapper may be a temporary one, so it should be
// used to restore the DC soon and not be stored.
CPen* CDC::SelectObject(CPen* pen) {
  if (!pen) return nullptr;
  return CPen::FromHandle((HPEN)SelectObject((HGDIOBJ)pen->GetSafeHandle()));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush) return nullptr;
  return CBrush::FromHandle((HBRUSH)SelectObject((HGDIOBJ)brush->GetSafeHandle()));
}
CFont* CDC::SelectObject(CFont* font) {
  if (!font) return nullptr;
  return CFont::FromHandle((HFONT)SelectObject((HGDIOBJ)font->GetSafeHandle()));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!bitmap) return nullptr;
  return CBitmap::FromHandle((HBITMAP)SelectObject((HGDIOBJ)bitmap->GetSafeHandle()));
}
// Returns the complexity code of the resulting clip, since a region is copied into the clip and
// there is no old object to hand back.
int CDC::SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
CGdiObject* CDC::SelectObject(CGdiObject* obj) {
  if (!obj) return nullptr;
  return CGdiObject::FromHandle(SelectObject(obj->GetSafeHandle()));
}

// Goes to the output DC only.
CPalette* CDC::SelectPalette(CPalette* pal, BOOL force) {
  return CPalette::FromHandle(::SelectPalette(m_hDC, pal ? (HPALETTE)*pal : nullptr, force));
}

// Built once and shared by all callers, who must not delete it. The brush is a checkerboard of
// single pixels.
CBrush* PASCAL CDC::GetHalftoneBrush() {
  static CBrush* brush = [] {
    // CreateBitmap rows are padded to 16 bits, most significant bit first
    BYTE rows[16];
    // Even rows are 0x55 (01010101) and odd rows 0xAA (10101010). Each row takes two bytes, the
    // second being padding.
    for (int i = 0; i < 8; ++i) rows[2 * i] = (i & 1) ? 0xAA : 0x55, rows[2 * i + 1] = 0;
    HBITMAP bm = ::CreateBitmap(8, 8, 1, 1, rows);
    CBrush* b = new CBrush;
    b->Attach(::CreatePatternBrush(bm));
    ::DeleteObject(bm);
    return b;
  }();
  return brush;
}

// Applies a setter to both DCs and returns the attribute DC's old value, or the output DC's if
// there is no attribute DC. The inequality test matters: a second call on the same DC would return
// the new value as the old one.
#define BOTH_SET(T, Name)                                      \
  T CDC::Name(T v) {                                           \
    T old{};                                                   \
    if (m_hDC && m_hDC != m_hAttribDC) old = ::Name(m_hDC, v); \
    if (m_hAttribDC) old = ::Name(m_hAttribDC, v);             \
    return old;                                                \
  }
BOTH_SET(COLORREF, SetBkColor)
BOTH_SET(int, SetBkMode)
BOTH_SET(int, SetPolyFillMode)
BOTH_SET(int, SetROP2)
BOTH_SET(int, SetStretchBltMode)
BOTH_SET(COLORREF, SetTextColor)
BOTH_SET(UINT, SetTextAlign)
BOTH_SET(int, SetTextCharacterExtra)
BOTH_SET(int, SetGraphicsMode)
BOTH_SET(int, SetArcDirection)
BOTH_SET(int, SetMapMode)
#undef BOTH_SET

POINT CDC::GetBrushOrg() const {
  POINT p{0, 0};
  ::GetBrushOrgEx(m_hDC, &p);
  return p;
}
// Brush origins are read and set on the output DC alone.
POINT CDC::SetBrushOrg(int x, int y) {
  POINT p{0, 0};
  ::SetBrushOrgEx(m_hDC, x, y, &p);
  return p;
}

// The two-handle pattern for points. Here calling twice on one DC would also move the Offset
// variants by double the distance.
#define PT_CALL(Name, Flat)                                       \
  POINT CDC::Name(int x, int y) {                                 \
    POINT old{0, 0};                                              \
    if (m_hDC && m_hDC != m_hAttribDC) ::Flat(m_hDC, x, y, &old); \
    if (m_hAttribDC) ::Flat(m_hAttribDC, x, y, &old);             \
    return old;                                                   \
  }
PT_CALL(SetViewportOrg, SetViewportOrgEx)
PT_CALL(OffsetViewportOrg, OffsetViewportOrgEx)
PT_CALL(SetWindowOrg, SetWindowOrgEx)
PT_CALL(OffsetWindowOrg, OffsetWindowOrgEx)
#undef PT_CALL

#define EXT_CALL(Name, Flat)                                      \
  SIZE CDC::Name(int x, int y) {                                  \
    SIZE old{0, 0};                                               \
    if (m_hDC && m_hDC != m_hAttribDC) ::Flat(m_hDC, x, y, &old); \
    if (m_hAttribDC) ::Flat(m_hAttribDC, x, y, &old);             \
    return old;                                                   \
  }
EXT_CALL(SetViewportExt, SetViewportExtEx)
EXT_CALL(SetWindowExt, SetWindowExtEx)
#undef EXT_CALL

SIZE CDC::ScaleViewportExt(int xn, int xd, int yn, int yd) {
  SIZE old{0, 0};
  // old is overwritten by each DC that Both() visits, so the last one decides the result.
  Both([&](HDC h) { ::ScaleViewportExtEx(h, xn, xd, yn, yd, &old); });
  return old;
}
SIZE CDC::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  SIZE old{0, 0};
  Both([&](HDC h) { ::ScaleWindowExtEx(h, xn, xd, yn, yd, &old); });
  return old;
}

POINT CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(Attr(), &p);
  return p;
}
SIZE CDC::GetViewportExt() const {
  SIZE s{0, 0};
  ::GetViewportExtEx(Attr(), &s);
  return s;
}
POINT CDC::GetWindowOrg() const {
  POINT p{0, 0};
  ::GetWindowOrgEx(Attr(), &p);
  return p;
}
SIZE CDC::GetWindowExt() const {
  SIZE s{0, 0};
  ::GetWindowExtEx(Attr(), &s);
  return s;
}

// Converts a size by mapping (0,0) and (cx,cy) and taking the difference, which cancels the
// origins. The absolute value is needed when an axis is flipped.
void CDC::DPtoLP(LPSIZE s) const {
  POINT p[2] = {{0, 0}, {s->cx, s->cy}};
  ::DPtoLP(Attr(), p, 2);
  s->cx = std::abs(p[1].x - p[0].x);
  s->cy = std::abs(p[1].y - p[0].y);
}
void CDC::LPtoDP(LPSIZE s) const {
  POINT p[2] = {{0, 0}, {s->cx, s->cy}};
  ::LPtoDP(Attr(), p, 2);
  s->cx = std::abs(p[1].x - p[0].x);
  s->cy = std::abs(p[1].y - p[0].y);
}

// A HIMETRIC unit is 0.01 mm, so an inch has 2540: 96 pixels at 96 dpi become 2540.
void CDC::DPtoHIMETRIC(LPSIZE s) const {
  int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
  // Leaves the size unchanged rather than dividing by zero when no resolution is reported.
  if (dx <= 0 || dy <= 0) return;
  s->cx = (LONG)std::lround(s->cx * 2540.0 / dx);
  s->cy = (LONG)std::lround(s->cy * 2540.0 / dy);
}
void CDC::HIMETRICtoDP(LPSIZE s) const {
  int dx = GetDeviceCaps(LOGPIXELSX), dy = GetDeviceCaps(LOGPIXELSY);
  s->cx = (LONG)std::lround(s->cx * dx / 2540.0);
  s->cy = (LONG)std::lround(s->cy * dy / 2540.0);
}

int CDC::SelectClipRgn(CRgn* rgn) {
  // Stays the result if no DC is visited.
  int r = ERROR;
  Both([&](HDC h) { r = ::SelectClipRgn(h, rgn ? (HRGN)*rgn : nullptr); });
  return r;
}
int CDC::SelectClipRgn(CRgn* rgn, int mode) {
  int r = ERROR;
  // A null region is passed on as a null handle; ::ExtSelectClipRgn() accepts that with RGN_COPY
  // only.
  Both([&](HDC h) { r = ::ExtSelectClipRgn(h, rgn ? (HRGN)*rgn : nullptr, mode); });
  return r;
}
int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  int res = ERROR;
  Both([&](HDC h) { res = ::ExcludeClipRect(h, l, t, r, b); });
  return res;
}
int CDC::IntersectClipRect(int l, int t, int r, int b) {
  int res = ERROR;
  Both([&](HDC h) { res = ::IntersectClipRect(h, l, t, r, b); });
  return res;
}
int CDC::OffsetClipRgn(int dx, int dy) {
  int res = ERROR;
  Both([&](HDC h) { res = ::OffsetClipRgn(h, dx, dy); });
  return res;
}

POINT CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(Attr(), &p);
  return p;
}
POINT CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  if (m_hDC && m_hDC != m_hAttribDC) ::MoveToEx(m_hDC, x, y, &old);
  if (m_hAttribDC) ::MoveToEx(m_hAttribDC, x, y, &old);
  return old;
}
// The line is drawn on the output DC, whose own position moves with it. A separate attribute DC is
// moved by hand so that GetCurrentPosition() gives the end point.
BOOL CDC::LineTo(int x, int y) {
  if (m_hAttribDC && m_hAttribDC != m_hDC) ::MoveToEx(m_hAttribDC, x, y, nullptr);
  return ::LineTo(m_hDC, x, y);
}

// Fills through an opaque text call without text, which needs no brush. The output DC's background
// colour stays at c afterwards.
void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  ::SetBkColor(m_hDC, c);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, c);
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}
// The top and left edges stop one short, leaving the top-right and bottom-left corners to br.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  // A width of -1 describes the column just inside the right edge: with x = 10 and cx = 20 it
  // spans 29 to 30.
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}

// Moves an inverted frame from lastRect to r. PATINVERT is an XOR, so painting a frame again with
// the same brush removes it; the caller must pass the previous rectangle, size and brush
// unchanged. A null r only erases, a null lastRect only draws.
void CDC::DrawDragRect(LPCRECT r, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush* brush, CBrush* lastBrush) {
  if (!brush) brush = GetHalftoneBrush();
  if (!lastBrush) lastBrush = brush;
  auto frame = [&](LPCRECT rc, SIZE sz) {
    HRGN outer = ::CreateRectRgnIndirect(rc);
    RECT in{rc->left + sz.cx, rc->top + sz.cy, rc->right - sz.cx, rc->bottom - sz.cy};
    HRGN inner = ::CreateRectRgn(0, 0, 0, 0);
    // If the border is thicker than the rectangle allows, inner stays empty and the whole
    // rectangle is the frame. A 3 by 3 rectangle with border 2 would give an inner span from 2 to
    // 1.
    if (in.right > in.left && in.bottom > in.top) ::SetRectRgn(inner, in.left, in.top, in.right, in.bottom);
    ::CombineRgn(outer, outer, inner, RGN_DIFF);
    ::DeleteObject(inner);
    return outer;
  };
  HRGN now = r ? frame(r, size) : ::CreateRectRgn(0, 0, 0, 0);
  HRGN last = lastRect ? frame(lastRect, lastSize) : nullptr;
  // paint() replaces the clip region, so the DC state is saved here and restored after drawing.
  SaveDC();
  auto paint = [&](HRGN rgn, CBrush* b) {
    RECT box;
    ::GetRgnBox(rgn, &box);
    ::SelectClipRgn(m_hDC, rgn);
    HGDIOBJ old = ::SelectObject(m_hDC, (HGDIOBJ)*b);
    ::PatBlt(m_hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    ::SelectObject(m_hDC, old);
  };
  // Handles are compared, as two wrappers can hold the same brush.
  if (last && brush->m_hObject == lastBrush->m_hObject) {
    // the frames' difference only, so that overlapping edges do not flicker
    HRGN x = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(x, now, last, RGN_XOR);
    paint(x, brush);
    ::DeleteObject(x);
  } else {
    // With different brushes the XOR shortcut would not cancel, so the old frame is erased in full
    // with its own brush first.
    if (last) paint(last, lastBrush);
    paint(now, brush);
  }
  RestoreDC(-1);
  ::DeleteObject(now);
  if (last) ::DeleteObject(last);
}

SIZE CDC::TabbedTextOut(int x, int y, LPCTSTR text, int count, int nTabs, LPINT stops, int origin) {
  LONG r = ::TabbedTextOut(m_hDC, x, y, text, count, nTabs, stops, origin);
  // The flat call packs width into the low and height into the high 16 bits.
  return SIZE{LOWORD(r), HIWORD(r)};
}

SIZE CDC::GetTextExtent(LPCTSTR text, int count) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32(Attr(), text, count, &s);
  return s;
}
// Measures with the output DC's font and mapping, whereas GetTextExtent() uses the attribute DC.
SIZE CDC::GetOutputTextExtent(LPCTSTR text, int count) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint32(m_hDC, text, count, &s);
  return s;
}
SIZE CDC::GetTabbedTextExtent(LPCTSTR text, int count, int nTabs, LPINT stops) const {
  DWORD r = ::GetTabbedTextExtent(Attr(), text, count, nTabs, stops);
  return SIZE{LOWORD(r), HIWORD(r)};
}

int CDC::GetTextFace(CString& face) const {
  // Zeroed, so face becomes empty if the call writes nothing.
  char buf[LF_FACESIZE + 1] = {};
  int n = ::GetTextFace(m_hDC, (int)sizeof buf, buf);
  face = buf;
  return n;
}

int CDC::StartDoc(LPCTSTR name) {
  DOCINFO di{};
  di.cbSize = sizeof di;
  di.lpszDocName = name;
  return ::StartDoc(m_hDC, &di);
}
