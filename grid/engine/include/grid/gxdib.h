// Cells whose value is "#BMP(n)" or "#BMP(\"name\")" show a bitmap resource
// of the program.  The pool loads each bitmap once as a packed DIB.
#pragma once

#include <platform/core.h>
#include <platform/gdi.h>

#include <map>
#include <string>

class CGXDIBPool : public CObject {
  DECLARE_DYNAMIC(CGXDIBPool)
 public:
  CGXDIBPool() = default;
  ~CGXDIBPool() override { FreeAll(); }
  CGXDIBPool(const CGXDIBPool&) = delete;
  CGXDIBPool& operator=(const CGXDIBPool&) = delete;

  // The packed DIB of a value text; null for plain text or a missing bitmap.
  virtual HGLOBAL LookupBitmap(LPCTSTR pszValue);
  // 0 for plain text; else the resource and the key: the id's low 16 bits
  // (MAKEINTRESOURCE) and "#id", or the quoted name, which is the key too
  // (the answer points into key, so it lasts as long as key is unchanged).
  virtual LPCTSTR ParseBitmapName(LPCTSTR pszValue, CString& key);
  // The bitmap of a value text from its resource (the module's resources,
  // else its own instance); a replacing pool may load it by the value.
  virtual HGLOBAL LoadBitmap(LPCTSTR pszValue, LPCTSTR pszResource);
  virtual void FormatNamedValue(const CString& name, CString& value);
  virtual void FormatIdValue(UINT nID, CString& value);
  void FreeAll();
  size_t GetCount() const { return m_map.size(); }
  // Keys kept at most: every numeric id fits; names beyond are looked up
  // again instead of growing the table.
  static constexpr size_t kMaxEntries = 65536 + 1024;

 private:
  std::map<std::string, HGLOBAL> m_map;
};
CGXDIBPool* GXGetDIBPool();

// Colours of a DIB's table (0 above 8 bits per pixel).
UINT GXDIBNumColors(const BITMAPINFOHEADER* pHeader);
// A copy of a bitmap resource in global memory; null when missing.
HGLOBAL GXLoadDIBResource(HINSTANCE hInst, LPCTSTR pszName);
// Draws a packed DIB into the rectangle: mode 0 clip and align, 1 stretch,
// 2 proportional; flags 1 centre, 2 right, 4 middle, 8 bottom.  Headers
// with no size, negative heights or tables beyond the block draw nothing.
// pSrcRect: only that part of the bitmap (rows counted from its top).
BOOL GXDrawDIB(CDC* pDC, HGLOBAL hDIB, const CRect& rect, int nMode, UINT nFlags, const CRect* pSrcRect = nullptr);
// The size of a packed DIB (0 x 0 for a bad header).
CSize GXGetDIBSize(HGLOBAL hDIB);

// A pooled bitmap's measures: attach its block, read the size and colour
// count, detach it again (the pool owns the block; a block still attached
// is freed with the wrapper).
class CGXDIB : public CObject {
  DECLARE_DYNCREATE(CGXDIB)
 public:
  CGXDIB() = default;
  ~CGXDIB() override;
  CGXDIB(const CGXDIB&) = delete;
  CGXDIB& operator=(const CGXDIB&) = delete;
  BOOL Attach(HGLOBAL hDIB);
  HGLOBAL Detach();
  HGLOBAL GetHandle() const { return m_hDIB; }
  UINT GetNumColors() const { return m_nColors; }
  LONG GetWidth() const { return m_nWidth; }
  LONG GetHeight() const { return m_nHeight; }

 private:
  HGLOBAL m_hDIB = nullptr;
  UINT m_nColors = 0;
  LONG m_nWidth = 0, m_nHeight = 0;
};

// the names the drawing code of the cells uses
inline CGXDIBPool* GetDIBPool() { return GXGetDIBPool(); }
inline BOOL DrawDIB(CDC* pDC, HGLOBAL hDIB, const CRect& rect, int nMode, UINT nFlags,
                    const CRect* pSrcRect = nullptr) {
  return GXDrawDIB(pDC, hDIB, rect, nMode, nFlags, pSrcRect);
}
inline UINT DIBNumColors(const BITMAPINFOHEADER* pHeader) { return GXDIBNumColors(pHeader); }
inline HGLOBAL LoadDIBResource(HINSTANCE hInst, LPCTSTR pszName) { return GXLoadDIBResource(hInst, pszName); }
