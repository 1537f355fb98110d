// The bitmap pool and DIB drawing.
#include <grid/gxdib.h>
#include <platform/globalmem.h>
#include <platform/resources.h>
#include <platform/mbstring.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Turns cell values such as #BMP("Logo") or #BMP(120) into packed DIBs held in global memory, and
// draws them. A lookup parses the value into a key and a resource name, searches the pool's map,
// and on a miss copies the resource into a block that the pool keeps. Measuring, drawing and
// attaching all validate a block through the same header check before using its fields. The
// wrapper class owns one block at a time, separately from the pool.
IMPLEMENT_DYNAMIC(CGXDIBPool, CObject)

CGXDIBPool* GXGetDIBPool() {
  // Built on the first call and destroyed at program exit; callers get a plain pointer and must
  // not delete it.
  static std::unique_ptr<CGXDIBPool> pool(new CGXDIBPool);
  return pool.get();
}

// The prefix matches in any letter case. A quoted name becomes the key itself, while 120 gives the
// key "#120" and an integer resource; null means the value names no bitmap.
LPCTSTR CGXDIBPool::ParseBitmapName(LPCTSTR pszValue, CString& key) {
  if (!pszValue || _strnicmp(pszValue, "#BMP(", 5) != 0) return nullptr;
  const char* rest = pszValue + 5;
  const char* q1 = std::strchr(rest, '"');
  if (q1) {
    const char* q2 = std::strchr(q1 + 1, '"');
    if (!q2 || q2 == q1 + 1) return nullptr;
    // the key is the name: it holds the resource name the answer points to
    key = CString(q1 + 1, (int)(q2 - q1 - 1));
    return key;
  }
  long n = std::strtol(rest, nullptr, 10);
  UINT id = (UINT)n & 0xFFFF;
  if (n == 0 || id == 0) return nullptr;
  key.Format("#%u", (unsigned)(UINT)n);
  return MAKEINTRESOURCE(id);
}

HGLOBAL CGXDIBPool::LoadBitmap(LPCTSTR, LPCTSTR pszResource) {
  HGLOBAL h = GXLoadDIBResource(AfxGetResourceHandle(), pszResource);
  if (!h) h = GXLoadDIBResource(AfxGetInstanceHandle(), pszResource);
  return h;
}

// The returned handle stays in the map, so callers must not free it, and it is valid only until
// FreeAll runs.
HGLOBAL CGXDIBPool::LookupBitmap(LPCTSTR pszValue) {
  CString key;
  LPCTSTR res = ParseBitmapName(pszValue, key);
  if (!res) return nullptr;
  auto it = m_map.find((LPCTSTR)key);
  // A stored null is returned too, so a resource that failed to load once is not searched for
  // again until the map is cleared.
  if (it != m_map.end()) return it->second;
  HGLOBAL h = LoadBitmap(pszValue, res);
  // a full table keeps what it has: the lookup is answered without storing
  if (m_map.size() < kMaxEntries) m_map[(LPCTSTR)key] = h;
  else if (h) {
    ::GlobalFree(h);
    h = nullptr;
  }
  return h;
}

void CGXDIBPool::FormatNamedValue(const CString& name, CString& value) { value = "#BMP(\"" + name + "\")"; }
void CGXDIBPool::FormatIdValue(UINT nID, CString& value) { value.Format("%s%u)", "#BMP(", nID); }

void CGXDIBPool::FreeAll() {
  for (auto& [k, h] : m_map)
    if (h) ::GlobalFree(h);
  m_map.clear();
}

UINT GXDIBNumColors(const BITMAPINFOHEADER* p) {
  if (!p || p->biBitCount > 8) return 0;
  // A zero biClrUsed means the full table for the depth: 4 bits give 16 colours.
  UINT n = p->biClrUsed ? p->biClrUsed : (1u << p->biBitCount);
  return n > 256 ? 256 : n;
}

HGLOBAL GXLoadDIBResource(HINSTANCE hInst, LPCTSTR pszName) {
  HRSRC hr = ::FindResource(hInst, pszName, RT_BITMAP);
  if (!hr) return nullptr;
  HGLOBAL res = ::LoadResource(hInst, hr);
  DWORD size = ::SizeofResource(hInst, hr);
  const void* src = res ? ::LockResource(res) : nullptr;
  if (!src || size == 0) return nullptr;
  // Resource memory belongs to the module, so the bytes are copied into a block that can be
  // released with GlobalFree.
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return nullptr;
  std::memcpy(::GlobalLock(h), src, size);
  ::GlobalUnlock(h);
  return h;
}

namespace {
// The header of a packed DIB when it is sound: positive width, non-zero
// height, the table and the bits inside the block.
const BITMAPINFOHEADER* CheckedHeader(const void* p, SIZE_T size, size_t& bitsOffset) {
  if (!p || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  auto* h = static_cast<const BITMAPINFOHEADER*>(p);
  if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size) return nullptr;
  if (h->biWidth <= 0 || h->biHeight == 0 || h->biWidth > 32768 || std::abs(h->biHeight) > 32768) return nullptr;
  if (h->biBitCount > 8 && h->biBitCount != 16 && h->biBitCount != 24 && h->biBitCount != 32) return nullptr;
  // Colour entries take 4 bytes each: a 40-byte header at 8 bits with biClrUsed 0 puts the bits at
  // 40 + 256 * 4 = 1064.
  bitsOffset = h->biSize + GXDIBNumColors(h) * 4;
  if (h->biCompression == 3) bitsOffset += 12;
  // Rows are padded to 4 bytes, so 5 pixels at 24 bits are 120 bits, stored in 16 bytes. The
  // 64-bit type keeps the product with the height from overflowing.
  unsigned long long stride = ((unsigned long long)h->biWidth * h->biBitCount + 31) / 32 * 4;
  if (bitsOffset + stride * (unsigned long long)std::abs(h->biHeight) > size) return nullptr;
  return h;
}
}  // namespace

CSize GXGetDIBSize(HGLOBAL hDIB) {
  if (!hDIB) return CSize(0, 0);
  size_t off = 0;
  const BITMAPINFOHEADER* h = CheckedHeader(::GlobalLock(hDIB), ::GlobalSize(hDIB), off);
  CSize s = h ? CSize(h->biWidth, std::abs(h->biHeight)) : CSize(0, 0);
  ::GlobalUnlock(hDIB);
  return s;
}

BOOL GXDrawDIB(CDC* pDC, HGLOBAL hDIB, const CRect& rect, int nMode, UINT nFlags, const CRect* pSrcRect) {
  if (!hDIB || rect.IsRectEmpty()) return FALSE;
  const void* p = ::GlobalLock(hDIB);
  size_t off = 0;
  const BITMAPINFOHEADER* h = CheckedHeader(p, ::GlobalSize(hDIB), off);
  if (!h) {
    ::GlobalUnlock(hDIB);
    return FALSE;
  }
  int w = h->biWidth, hgt = std::abs(h->biHeight), W = rect.Width(), H = rect.Height();
  // the part of the bitmap drawn: all of it, or the source rectangle (rows
  // counted from the top) within it
  int bx = 0, by = 0;
  if (pSrcRect) {
    CRect src;
    if (!src.IntersectRect(*pSrcRect, CRect(0, 0, w, hgt))) {
      ::GlobalUnlock(hDIB);
      return FALSE;
    }
    // In a bitmap 100 rows high, source rows 10 to 30 from the top give by = 70.
    bx = src.left, by = hgt - src.bottom;  // the bits run from the bottom row up
    w = src.Width(), hgt = src.Height();
  }
  CRect dst = rect;
  int sx = bx, sy = by, sw = w, sh = hgt;
  if (nMode == 1) {
    // stretched over the whole rectangle
  } else if (nMode == 2) {
    // The smaller ratio, in thousandths, keeps the proportions and fits both sides: 200x100 in a
    // 100x100 rectangle gives s = 500 and draws 100x50.
    long long s = std::min((long long)W * 1000 / w, (long long)H * 1000 / hgt);
    int dw = (int)(w * s / 1000), dh = (int)(hgt * s / 1000);
    dst = CRect(rect.left, rect.top, rect.left + dw, rect.top + dh);
    if (nFlags & 1) dst.OffsetRect((W - dw) / 2, 0);
    else if (nFlags & 2) dst.OffsetRect(W - dw, 0);
    if (nFlags & 4) dst.OffsetRect(0, (H - dh) / 2);
    else if (nFlags & 8) dst.OffsetRect(0, H - dh);
  } else {
    // Without scaling, a smaller bitmap shrinks the target to its own size at the chosen
    // alignment, and a larger one is cropped to the rectangle.
    if (w < W) {
      int extra = W - w;
      if (nFlags & 1) dst.left += extra / 2, dst.right = dst.left + w;
      else if (nFlags & 2) dst.left = dst.right - w;
      else dst.right = dst.left + w;
    } else {
      sw = W;
    }
    if (hgt < H) {
      int extra = H - hgt;
      if (nFlags & 4) dst.top += extra / 2, dst.bottom = dst.top + hgt;
      else if (nFlags & 8) dst.top = dst.bottom - hgt;
      else dst.bottom = dst.top + hgt;
    } else {
      sh = H;
      // With 100 rows for 60, sy moves up by 40 to keep the top rows; flag 8 keeps the bottom
      // ones.
      sy = by + ((nFlags & 8) ? 0 : hgt - H);
    }
  }
  int r = ::StretchDIBits(pDC->m_hDC, dst.left, dst.top, dst.Width(), dst.Height(), sx, sy, sw, sh,
                          static_cast<const BYTE*>(p) + off, reinterpret_cast<const BITMAPINFO*>(h), DIB_RGB_COLORS,
                          SRCCOPY);
  ::GlobalUnlock(hDIB);
  return r != 0;
}

// ---- the wrapper ----

IMPLEMENT_DYNCREATE(CGXDIB, CObject)

CGXDIB::~CGXDIB() {
  if (m_hDIB) ::GlobalFree(m_hDIB);
}

// Takes ownership of the block even when its header is rejected; the call then still returns TRUE,
// with size and colours left at 0.
BOOL CGXDIB::Attach(HGLOBAL hDIB) {
  if (m_hDIB) ::GlobalFree(m_hDIB);
  m_hDIB = nullptr;
  m_nColors = 0;
  m_nWidth = m_nHeight = 0;
  if (!hDIB) return FALSE;
  m_hDIB = hDIB;
  const void* p = ::GlobalLock(hDIB);
  size_t off = 0;
  if (const BITMAPINFOHEADER* h = CheckedHeader(p, ::GlobalSize(hDIB), off)) {
    m_nColors = GXDIBNumColors(h);
    m_nWidth = h->biWidth;
    // The sign is kept here, whereas GXGetDIBSize reports the absolute height.
    m_nHeight = h->biHeight;
  }
  ::GlobalUnlock(hDIB);
  return TRUE;
}

HGLOBAL CGXDIB::Detach() {
  HGLOBAL h = m_hDIB;
  // Clearing the member stops the destructor from freeing a block that now belongs to the caller.
  m_hDIB = nullptr;
  return h;
}
