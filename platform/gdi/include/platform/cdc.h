// The class-library drawing classes: CGdiObject and its kinds, and CDC.
// Window DCs (CPaintDC, CClientDC, CWindowDC) derive from CDC in the window layer.
#pragma once

#include <platform/core.h>
#include <platform/gdidefs.h>
#include <platform/gdisurface.h>

// Wraps GDI handles and device contexts in classes whose inline methods mostly forward to the
// global function of the same name. An object wrapper holds one handle: creators make a GDI object
// and pass it to Attach, while FromHandle goes the other way, from handle to wrapper. CDC holds
// two handles, drawing on m_hDC and sending most queries through Attr() to m_hAttribDC when there
// is one. Overloads that take a RECT, POINT, SIZE or CString unpack it and call the basic form.
// Wrappers from FromHandle may be temporary, so they are for use at once, not for keeping.
class CDC;

class CGdiObject : public CObject {
  DECLARE_DYNAMIC(CGdiObject)
 public:
  CGdiObject() = default;
  ~CGdiObject() override;
  // Copying is barred because two wrappers over one handle could each be asked to delete it.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Null while nothing is attached. The derived classes cast this one field to their own handle
  // type without checking the kind of object behind it.
  HGDIOBJ m_hObject = nullptr;
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  // A wrapper for `h`: the object it is attached to, or a temporary one that
  // lives until quilex::DeleteTempGdiObjects (the framework's idle time).
  static CGdiObject* PASCAL FromHandle(HGDIOBJ h);
  static void PASCAL DeleteTempMap();
  // Creators such as CreatePen and CreateSolidBrush pass the new handle straight here, a null one
  // too when the GDI call failed, so the BOOL they return is this method's answer.
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int index);
  int GetObject(int size, LPVOID out) const;
  UINT GetObjectType() const;
  // Does no work on the object; it only reports whether a handle is attached.
  BOOL UnrealizeObject() { return m_hObject != nullptr; }
  // Compares handles, not contents: two pens created separately with the same style and colour
  // differ, and two empty wrappers are equal.
  BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
  BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color);
  CPen(int style, int width, const LOGBRUSH* lb, int styleCount = 0, const DWORD* styles = nullptr);
  // static_cast makes no check at run time, so this relies on CGdiObject::FromHandle giving a CPen
  // for a pen handle. The same holds for FromHandle in the other derived classes.
  static CPen* PASCAL FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
  operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  // The style array is for PS_USERSTYLE pens, where it lists dash and gap lengths in turn; other
  // styles go with the defaults of 0 and null.
  BOOL CreatePen(int style, int width, const LOGBRUSH* lb, int styleCount = 0, const DWORD* styles = nullptr) {
    return Attach(::ExtCreatePen((DWORD)style, (DWORD)width, lb, (DWORD)styleCount, styles));
  }
  BOOL CreatePenIndirect(LPLOGPEN lp) { return Attach(::CreatePenIndirect(lp)); }
  int GetLogPen(LOGPEN* lp) { return GetObject(sizeof(LOGPEN), lp); }
  int GetExtLogPen(EXTLOGPEN* lp) { return GetObject(sizeof(EXTLOGPEN), lp); }
};

class CBitmap;

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // explicit, because COLORREF is a plain integer and would otherwise turn into a brush wherever
  // one is expected.
  explicit CBrush(COLORREF color);
  CBrush(int hatch, COLORREF color);
  explicit CBrush(CBitmap* bitmap);
  static CBrush* PASCAL FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
  // CBitmap is still an incomplete type at this point, so a body that reads its handle has to come
  // after that class.
  BOOL CreatePatternBrush(CBitmap* bitmap);
  // In a packed DIB the header, colour table and pixels follow one another in one block; `usage`
  // says whether the table holds RGB values or palette indexes.
  BOOL CreateDIBPatternBrush(const void* packedDib, UINT usage) {
    return Attach(::CreateDIBPatternBrushPt(packedDib, usage));
  }
  BOOL CreateSysColorBrush(int index);
  int GetLogBrush(LOGBRUSH* lb) { return GetObject(sizeof(LOGBRUSH), lb); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  static CFont* PASCAL FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
  // A positive height is the cell height, a negative one the character height without internal
  // leading, so 16 and -16 give different sizes.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCTSTR face) {
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                               outPrecision, clipPrecision, quality, pitchAndFamily, face));
  }
  // Size in tenths of a point, converted with the DC's (or the screen's) LOGPIXELSY.
  BOOL CreatePointFont(int pointSize, LPCTSTR face, CDC* dc = nullptr);
  // Tenths of a point become pixels as size * LOGPIXELSY / 720: 90 at 96 pixels per inch is 90 *
  // 96 / 720 = 12.
  BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
  int GetLogFont(LOGFONT* lf) { return GetObject(sizeof(LOGFONT), lf); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  static CBitmap* PASCAL FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
  // Rows in `bits` are padded to 16 bits: a monochrome row of 24 pixels needs 3 bytes but takes 4.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bpp, bits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP bm) { return Attach(::CreateBitmapIndirect(bm)); }
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // Same as a compatible bitmap; nothing marks the result as discardable.
  BOOL CreateDiscardableBitmap(CDC* dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
  // Resource bitmaps come through the loader the resource layer installs.
  BOOL LoadBitmap(LPCTSTR name);
  BOOL LoadBitmap(UINT id);
  BOOL LoadOEMBitmap(UINT id);
  BOOL LoadMappedBitmap(UINT id, UINT flags = 0, void* colorMap = nullptr, int mapSize = 0);
  int GetBitmap(BITMAP* bm) { return GetObject(sizeof(BITMAP), bm); }
  DWORD GetBitmapBits(DWORD count, LPVOID bits) const {
    return (DWORD)::GetBitmapBits(reinterpret_cast<HBITMAP>(m_hObject), (LONG)count, bits);
  }
  DWORD SetBitmapBits(DWORD count, const void* bits) {
    return (DWORD)::SetBitmapBits(reinterpret_cast<HBITMAP>(m_hObject), count, bits);
  }
  // Sets a nominal size in 0.1 mm that GDI merely stores with the bitmap; the size in pixels comes
  // from GetBitmap. The previous value is returned, and 0 by 0 if the call writes nothing.
  SIZE SetBitmapDimension(int x, int y) {
    SIZE old{0, 0};
    ::SetBitmapDimensionEx(reinterpret_cast<HBITMAP>(m_hObject), x, y, &old);
    return old;
  }
  SIZE GetBitmapDimension() const {
    SIZE s{0, 0};
    ::GetBitmapDimensionEx(reinterpret_cast<HBITMAP>(m_hObject), &s);
    return s;
  }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  static CPalette* PASCAL FromHandle(HPALETTE h) { return static_cast<CPalette*>(CGdiObject::FromHandle(h)); }
  operator HPALETTE() const { return reinterpret_cast<HPALETTE>(m_hObject); }
  BOOL CreatePalette(LPLOGPALETTE lp) { return Attach(::CreatePalette(lp)); }
  BOOL CreateHalftonePalette(CDC* dc);
  // For a palette, GetObject writes just a 16-bit entry count. Starting `n` at 0 makes a call that
  // writes nothing answer 0.
  int GetEntryCount() {
    WORD n = 0;
    GetObject(sizeof n, &n);
    return n;
  }
  UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY out) const {
    return ::GetPaletteEntries(reinterpret_cast<HPALETTE>(m_hObject), start, count, out);
  }
  UINT SetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY in) {
    return ::SetPaletteEntries(reinterpret_cast<HPALETTE>(m_hObject), start, count, in);
  }
  void AnimatePalette(UINT start, UINT count, LPPALETTEENTRY in) {
    ::AnimatePalette(reinterpret_cast<HPALETTE>(m_hObject), start, count, in);
  }
  UINT GetNearestPaletteIndex(COLORREF c) const {
    return ::GetNearestPaletteIndex(reinterpret_cast<HPALETTE>(m_hObject), c);
  }
  BOOL ResizePalette(UINT count) { return ::ResizePalette(reinterpret_cast<HPALETTE>(m_hObject), count); }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  static CRgn* PASCAL FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
  operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
  // The right and bottom edges are outside the region: (0, 0, 10, 10) covers pixels 0 to 9 each
  // way.
  BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
  BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Attach(::CreateEllipticRgnIndirect(r)); }
  // `mode` is ALTERNATE or WINDING and decides whether areas that the outline encloses more than
  // once are inside.
  BOOL CreatePolygonRgn(const POINT* pts, int count, int mode) { return Attach(::CreatePolygonRgn(pts, count, mode)); }
  // `pts` holds the polygons end to end, `counts` the points in each, and `n` is the number of
  // polygons: a triangle and a square take 7 points, counts {3, 4} and n = 2.
  BOOL CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int n, int mode) {
    return Attach(::CreatePolyPolygonRgn(pts, counts, n, mode));
  }
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
  }
  // `count` is the size of `data` in bytes, as GetRegionData reports it, not a number of
  // rectangles. A null `xform` means no transformation.
  BOOL CreateFromData(const void* xform, int count, const RGNDATA* data) {
    return Attach(::ExtCreateRegion(xform, (DWORD)count, data));
  }
  BOOL CreateFromPath(CDC* dc);
  // Reshapes the region already attached, keeping its handle, whereas CreateRectRgn makes a new
  // one.
  void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(*this, l, t, r, b); }
  void SetRectRgn(LPCRECT r) { ::SetRectRgn(*this, r->left, r->top, r->right, r->bottom); }
  // The result goes into this wrapper's region, which must already exist, for example as an empty
  // rectangle. It may also be one of the sources. The answer is the kind of region that came out,
  // or ERROR.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(*this, a ? (HRGN)*a : nullptr, b ? (HRGN)*b : nullptr, mode);
  }
  // Copies the shape and not the handle, so the two regions can change separately afterwards. This
  // region must exist beforehand, as for CombineRgn.
  int CopyRgn(const CRgn* src) { return ::CombineRgn(*this, src ? (HRGN)*src : nullptr, nullptr, RGN_COPY); }
  BOOL EqualRgn(const CRgn* o) const { return ::EqualRgn(*this, o ? (HRGN)*o : nullptr); }
  int OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
  int OffsetRgn(POINT p) { return ::OffsetRgn(*this, p.x, p.y); }
  int GetRgnBox(LPRECT r) const { return ::GetRgnBox(*this, r); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
  BOOL PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y); }
  // True as soon as some part of the rectangle overlaps the region; it need not lie wholly inside.
  BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(*this, r); }
  // A first call with null `data` gives the number of bytes needed; a second call with a buffer of
  // that size fills it.
  int GetRegionData(LPRGNDATA data, int count) const { return (int)::GetRegionData(*this, (DWORD)count, data); }
};

// Two handles let drawing go to one device while layout is measured on another, for example a
// screen preview that uses a printer's metrics. With one DC in both fields the split does not
// show.
class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)
 public:
  CDC() = default;
  ~CDC() override;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;        // output
  HDC m_hAttribDC = nullptr;  // queries (metrics, mapping) - normally the same DC
  BOOL m_bPrinting = FALSE;

  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  static CDC* PASCAL FromHandle(HDC h);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HDC h);
  HDC Detach();
  // Swaps the handle only: colours, fonts and mapping already set on the output DC are not carried
  // over, and the former handle is neither returned nor deleted.
  virtual void SetAttribDC(HDC h) { m_hAttribDC = h; }
  virtual void SetOutputDC(HDC h) { m_hDC = h; }
  // Forgets the handle without deleting the DC. Attr() then falls back to m_hDC, so queries still
  // get an answer.
  virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  virtual void ReleaseOutputDC() { m_hDC = nullptr; }
  BOOL IsPrinting() const { return m_bPrinting; }

  BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
  BOOL CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* initData);
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  int SaveDC() { return ::SaveDC(m_hDC); }
  // `saved` is the value SaveDC returned, or a negative number counting back, so -1 undoes the
  // latest save. Both calls act on m_hDC alone.
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  // Asks the attribute DC first, by the same rule as Attr(), so resolution and page size match the
  // metrics used for layout.
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }

  // objects
  CGdiObject* SelectStockObject(int index);
  // The former object comes back in its own type. Select it again before deleting the new one,
  // since GDI does not delete a pen or brush that is still selected.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  virtual CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Returns a region kind and not an old object: selecting a region copies it as the clip area, so
  // the caller's region stays free to change or delete.
  int SelectObject(CRgn* rgn);
  CGdiObject* SelectObject(CGdiObject* obj);
  HGDIOBJ SelectObject(HGDIOBJ h);
  CPalette* SelectPalette(CPalette* pal, BOOL forceBackground);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }
  // The wrapper may be a temporary one that dies at the next DeleteTempGdiObjects. The same goes
  // for the other GetCurrent methods.
  CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
  CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
  CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
  CPalette* GetCurrentPalette() const { return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hDC, OBJ_PAL)); }
  COLORREF GetNearestColor(COLORREF c) const { return ::GetNearestColor(m_hAttribDC ? m_hAttribDC : m_hDC, c); }
  // The 0xAA/0x55 pattern brush used for drag outlines.
  static CBrush* PASCAL GetHalftoneBrush();

  // attributes (set on both DCs, read from the attribute DC)
  COLORREF GetBkColor() const { return ::GetBkColor(Attr()); }
  int GetBkMode() const { return ::GetBkMode(Attr()); }
  int GetPolyFillMode() const { return ::GetPolyFillMode(Attr()); }
  int GetROP2() const { return ::GetROP2(Attr()); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(Attr()); }
  COLORREF GetTextColor() const { return ::GetTextColor(Attr()); }
  UINT GetTextAlign() const { return ::GetTextAlign(Attr()); }
  int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(Attr()); }
  int GetGraphicsMode() const { return ::GetGraphicsMode(Attr()); }
  int GetArcDirection() const { return ::GetArcDirection(Attr()); }
  virtual COLORREF SetBkColor(COLORREF c);
  int SetBkMode(int mode);
  int SetPolyFillMode(int mode);
  int SetROP2(int mode);
  int SetStretchBltMode(int mode);
  virtual COLORREF SetTextColor(COLORREF c);
  UINT SetTextAlign(UINT align);
  int SetTextCharacterExtra(int extra);
  int SetGraphicsMode(int mode);
  int SetArcDirection(int dir);
  POINT GetBrushOrg() const;
  POINT SetBrushOrg(int x, int y);
  POINT SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }

  // mapping
  int GetMapMode() const { return ::GetMapMode(Attr()); }
  virtual int SetMapMode(int mode);
  POINT GetViewportOrg() const;
  virtual POINT SetViewportOrg(int x, int y);
  // Calls the virtual two-int form, so an override of that one serves this overload too. Such an
  // override hides this name in the derived class unless a using-declaration brings it back.
  POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  virtual POINT OffsetViewportOrg(int dx, int dy);
  SIZE GetViewportExt() const;
  virtual SIZE SetViewportExt(int x, int y);
  SIZE SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  // Multiplies each extent by its numerator and then divides by its denominator: 200 with 3 and 4
  // becomes 150. The denominators must not be zero.
  virtual SIZE ScaleViewportExt(int xn, int xd, int yn, int yd);
  POINT GetWindowOrg() const;
  // Names the logical point that falls on the viewport origin. In MM_TEXT with that origin at 0, a
  // window origin of y = 100 puts logical y 100 at device y 0.
  POINT SetWindowOrg(int x, int y);
  POINT SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  POINT OffsetWindowOrg(int dx, int dy);
  SIZE GetWindowExt() const;
  virtual SIZE SetWindowExt(int x, int y);
  SIZE SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  virtual SIZE ScaleWindowExt(int xn, int xd, int yn, int yd);
  void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(Attr(), pts, count); }
  // Treats the RECT as two POINTs, which works because left, top and right, bottom lie in memory
  // as two x, y pairs. Where the mapping turns an axis round, top can end up greater than bottom.
  void DPtoLP(LPRECT r) const { ::DPtoLP(Attr(), reinterpret_cast<LPPOINT>(r), 2); }
  void DPtoLP(LPSIZE s) const;
  void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(Attr(), pts, count); }
  void LPtoDP(LPRECT r) const { ::LPtoDP(Attr(), reinterpret_cast<LPPOINT>(r), 2); }
  void LPtoDP(LPSIZE s) const;

  // clipping
  virtual int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL PtVisible(POINT p) const { return ::PtVisible(m_hDC, p.x, p.y); }
  // True if some part of the rectangle is within the clip region, so it suits skipping items that
  // need no drawing.
  virtual BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }
  int SelectClipRgn(CRgn* rgn);
  int SelectClipRgn(CRgn* rgn, int mode);
  int ExcludeClipRect(int l, int t, int r, int b);
  int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
  int IntersectClipRect(int l, int t, int r, int b);
  int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  int OffsetClipRgn(int dx, int dy);
  int OffsetClipRgn(SIZE s) { return OffsetClipRgn(s.cx, s.cy); }
  // The path must have been closed off with EndPath; `mode` combines it with the current clip area
  // as in CombineRgn.
  BOOL SelectClipPath(int mode) { return ::SelectClipPath(m_hDC, mode); }

  // lines and shapes
  POINT GetCurrentPosition() const;
  POINT MoveTo(int x, int y);
  POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  // The rectangle bounds the full ellipse. The two points only give directions from its centre,
  // where the arc starts and ends, so they need not lie on the curve.
  BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  BOOL Arc(LPCRECT r, POINT s, POINT e) { return Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  // Unlike Arc, first draws a line from the current position to the start of the arc, and leaves
  // the current position at its end.
  BOOL ArcTo(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::ArcTo(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  BOOL ArcTo(LPCRECT r, POINT s, POINT e) { return ArcTo(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  // Angles are in degrees, counterclockwise from the x axis. `radius` is cast to an unsigned type,
  // so it must not be negative.
  BOOL AngleArc(int x, int y, int radius, float start, float sweep) {
    return ::AngleArc(m_hDC, x, y, (DWORD)radius, start, sweep);
  }
  BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
  // Starts at the current position and moves it to the last point; Polyline does neither.
  BOOL PolylineTo(const POINT* pts, int count) { return ::PolylineTo(m_hDC, pts, (DWORD)count); }
  BOOL PolyPolyline(const POINT* pts, const DWORD* counts, int n) {
    return ::PolyPolyline(m_hDC, pts, counts, (DWORD)n);
  }
  // Takes one start point and then three per curve, so 4 points for one curve and 7 for two.
  // PolyBezierTo starts at the current position and takes 3 and 6.
  BOOL PolyBezier(const POINT* pts, int count) { return ::PolyBezier(m_hDC, pts, (DWORD)count); }
  BOOL PolyBezierTo(const POINT* pts, int count) { return ::PolyBezierTo(m_hDC, pts, (DWORD)count); }
  // Closes the arc with a straight line between its ends, whereas Pie closes it through the
  // centre.
  BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Chord(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  BOOL Chord(LPCRECT r, POINT s, POINT e) { return Chord(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
  }
  BOOL Pie(LPCRECT r, POINT s, POINT e) { return Pie(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
  BOOL PolyPolygon(const POINT* pts, const INT* counts, int n) { return ::PolyPolygon(m_hDC, pts, counts, n); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  // `w` and `h` are the full width and height of the corner ellipse, not radii: 10 and 10 round
  // with a radius of 5.
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? (HBRUSH)*brush : nullptr); }
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? (HBRUSH)*brush : nullptr); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  // Both pointers are dereferenced, so neither may be null, unlike the brush of FillRect, which is
  // passed on as a null handle.
  BOOL FillRgn(CRgn* rgn, CBrush* brush) { return ::FillRgn(m_hDC, *rgn, *brush); }
  BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) { return ::FrameRgn(m_hDC, *rgn, *brush, w, h); }
  BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, *rgn); }
  BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, *rgn); }
  // Drawn with XOR, so a second call with the same rectangle removes it.
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
  void FillSolidRect(LPCRECT r, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // Drag outline: XOR frame of `size` thickness with the halftone (or a given)
  // brush; the previous outline, if any, is removed first.
  void DrawDragRect(LPCRECT r, SIZE size, LPCRECT lastRect, SIZE lastSize, CBrush* brush = nullptr,
                    CBrush* lastBrush = nullptr);

  // pixels and blits
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT p) const { return ::GetPixel(m_hDC, p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
  // Returns success or failure instead of the colour set, which spares reading the pixel back.
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
  BOOL SetPixelV(POINT p, COLORREF c) { return ::SetPixelV(m_hDC, p.x, p.y, c); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // `src` may be null for raster operations that use no source, such as PATCOPY. Otherwise the
  // pixels come from its output DC, not its attribute DC.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  // Widths or heights of opposite sign in source and destination mirror the picture along that
  // axis.
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  // The mask is monochrome: where it is 1 the foreground operation applies, where it is 0 the
  // background one. MAKEROP4 packs the two into `rop`.
  BOOL MaskBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, CBitmap& mask, int mx, int my, DWORD rop) {
    return ::MaskBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, mask, mx, my, rop);
  }

  // `update` and `updateRect` receive the area uncovered by the scroll, which the caller still has
  // to repaint; either may be null.
  BOOL ScrollDC(int dx, int dy, LPCRECT scroll, LPCRECT clip, CRgn* update, LPRECT updateRect) {
    return ::ScrollDC(m_hDC, dx, dy, scroll, clip, update ? (HRGN)*update : nullptr, updateRect);
  }
  // device pixels <-> HIMETRIC (0.01 mm) by the attribute DC's resolution
  void DPtoHIMETRIC(LPSIZE s) const;
  void HIMETRICtoDP(LPSIZE s) const;
  void LPtoHIMETRIC(LPSIZE s) const {
    // The order matters, as the second step expects device pixels. At 96 pixels per inch, 96
    // pixels come out as 2540 units; the size is changed in place.
    LPtoDP(s);
    DPtoHIMETRIC(s);
  }
  void HIMETRICtoLP(LPSIZE s) const {
    // Undoes LPtoHIMETRIC, so the steps run in the opposite order: first to pixels, then through
    // the mapping.
    HIMETRICtoDP(s);
    DPtoLP(s);
  }

  // text
  virtual BOOL TextOut(int x, int y, LPCTSTR text, int count) { return ::TextOut(m_hDC, x, y, text, count); }
  BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, (LPCTSTR)s, s.GetLength()); }
  // `dx` gives the advance to the next character cell, one entry per character; null uses the
  // font's own widths.
  virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCTSTR text, UINT count, LPINT dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
  }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, const CString& s, LPINT dx) {
    return ExtTextOut(x, y, options, r, (LPCTSTR)s, (UINT)s.GetLength(), dx);
  }
  // Tab stops are measured from `origin` and not from `x`, so a line drawn in several pieces keeps
  // its columns if each piece passes the same origin.
  virtual SIZE TabbedTextOut(int x, int y, LPCTSTR text, int count, int nTabs, LPINT stops, int origin);
  SIZE TabbedTextOut(int x, int y, const CString& s, int nTabs, LPINT stops, int origin) {
    return TabbedTextOut(x, y, (LPCTSTR)s, s.GetLength(), nTabs, stops, origin);
  }
  // With DT_CALCRECT nothing is drawn and `r` is resized to fit the text instead. A count of -1
  // means the text ends at its null.
  virtual int DrawText(LPCTSTR text, int count, LPRECT r, UINT format) {
    return ::DrawText(m_hDC, text, count, r, format);
  }
  int DrawText(const CString& s, LPRECT r, UINT format) { return DrawText((LPCTSTR)s, s.GetLength(), r, format); }
  // The text is not const because DT_MODIFYSTRING lets the call write the shortened string,
  // ellipsis included, back into the buffer.
  int DrawTextEx(LPTSTR text, int count, LPRECT r, UINT format, LPDRAWTEXTPARAMS params) {
    return ::DrawTextEx(m_hDC, text, count, r, format, params);
  }
  SIZE GetTextExtent(LPCTSTR text, int count) const;
  SIZE GetTextExtent(const CString& s) const { return GetTextExtent((LPCTSTR)s, s.GetLength()); }
  SIZE GetOutputTextExtent(LPCTSTR text, int count) const;
  SIZE GetOutputTextExtent(const CString& s) const { return GetOutputTextExtent((LPCTSTR)s, s.GetLength()); }
  SIZE GetTabbedTextExtent(LPCTSTR text, int count, int nTabs, LPINT stops) const;
  SIZE GetTabbedTextExtent(const CString& s, int nTabs, LPINT stops) const {
    return GetTabbedTextExtent((LPCTSTR)s, s.GetLength(), nTabs, stops);
  }
  BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(Attr(), tm); }
  // Measures on the DC that is drawn on, while GetTextMetrics asks Attr(). The two differ only
  // when a separate attribute DC is set.
  BOOL GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
  // `out` needs last - first + 1 entries: 'A' to 'Z' takes 26.
  BOOL GetCharWidth(UINT first, UINT last, LPINT out) const { return ::GetCharWidth(Attr(), first, last, out); }
  BOOL GetOutputCharWidth(UINT first, UINT last, LPINT out) const { return ::GetCharWidth(m_hDC, first, last, out); }
  int GetTextFace(int count, LPTSTR out) const { return ::GetTextFace(m_hDC, count, out); }
  int GetTextFace(CString& face) const;

  // paths
  BOOL BeginPath() { return ::BeginPath(m_hDC); }
  // Ends the recording that BeginPath started. Until then drawing calls add to the path; the
  // stroke, fill and clip calls need a finished path and use it up.
  BOOL EndPath() { return ::EndPath(m_hDC); }
  BOOL AbortPath() { return ::AbortPath(m_hDC); }
  // Joins the last point to the figure's start with a proper line join, which a LineTo back to the
  // start would not give.
  BOOL CloseFigure() { return ::CloseFigure(m_hDC); }
  BOOL StrokePath() { return ::StrokePath(m_hDC); }
  BOOL FillPath() { return ::FillPath(m_hDC); }
  BOOL StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }
  BOOL FlattenPath() { return ::FlattenPath(m_hDC); }
  // A count of 0 returns the number of points without writing; otherwise both arrays need `count`
  // entries.
  int GetPath(LPPOINT pts, LPBYTE types, int count) const { return ::GetPath(m_hDC, pts, types, count); }

  // printing
  int StartDoc(LPDOCINFO di) { return ::StartDoc(m_hDC, di); }
  int StartDoc(LPCTSTR docName);
  // Pages go between StartDoc and EndDoc, each with its own StartPage and EndPage.
  int StartPage() { return ::StartPage(m_hDC); }
  int EndPage() { return ::EndPage(m_hDC); }
  int EndDoc() { return ::EndDoc(m_hDC); }
  // Drops the job and takes the place of EndDoc.
  int AbortDoc() { return ::AbortDoc(m_hDC); }
  int SetAbortProc(ABORTPROC proc) { return ::SetAbortProc(m_hDC, proc); }

 protected:
  // The one place that picks the DC for attribute queries: the attribute DC if set, otherwise the
  // output DC.
  HDC Attr() const { return m_hAttribDC ? m_hAttribDC : m_hDC; }
  // Applies `f` to each distinct DC, output first, so a result that `f` stores ends up as the
  // attribute DC's when there are two.
  template <class F>
  void Both(F f) {
    if (m_hDC) f(m_hDC);
    // The second test keeps one shared DC from being changed twice: moving an origin by 10 would
    // otherwise move it by 20.
    if (m_hAttribDC && m_hAttribDC != m_hDC) f(m_hAttribDC);
  }
};

namespace quilex {
// Frees the temporary wrappers made by CGdiObject::FromHandle and CDC::FromHandle
// on this thread (the framework calls it at idle time).
void DeleteTempGdiObjects();
// Resource bitmaps for CBitmap::LoadBitmap (installed by the resource layer):
// `name` is a resource name, or MAKEINTRESOURCE-style id when `id` != 0.
void SetBitmapLoader(HBITMAP (*loader)(LPCTSTR name, UINT id));
}  // namespace quilex
