// The toolbar glyph manager and the system-colour bitmap loader.
#include <toolkit/secbmpmgr.h>

#include <platform/gdisurface.h>
#include <platform/resources.h>

#include <cstring>

namespace {

// Loads toolbar glyph strips and tells callers which bitmap and image index draw a command id. A
// toolbar resource supplies the ids, AddStrip maps each id to its strip and position, and
// LoadStrip then brings in the small bitmap, the large one or both, as the small-mode and
// keep-both settings ask. A strip registered without a large resource gets one stretched from its
// small bitmap. LoadSysColorBitmap is the loader for strips that follow the system colours, and
// other controls can call it directly.
std::string ResourceKey(LPCTSTR lpsz) {
  if (lpsz == nullptr) return std::string();
  // An integer id arrives disguised as a pointer, so it is kept in the "#" text form that
  // FindResource and LoadBitmap accept: id 101 becomes "#101".
  if (IS_INTRESOURCE(lpsz)) return "#" + std::to_string((unsigned)(ULONG_PTR)lpsz);
  return lpsz;
}

HBITMAP LoadStripBitmap(const std::string& name, BOOL bSysColor) {
  if (bSysColor) {
    CBitmap bm;
    if (!LoadSysColorBitmap(bm, name.c_str())) return nullptr;
    // Detach hands the bitmap to the caller; otherwise bm would delete it on return.
    return (HBITMAP)bm.Detach();
  }
  return ::LoadBitmap(AfxGetResourceHandle(), name.c_str());
}

void DeleteBitmap(HBITMAP& h) {
  if (h != nullptr) ::DeleteObject(h);
  h = nullptr;
}

}  // namespace

BOOL LoadSysColorBitmap(CBitmap& bitmap, LPCTSTR lpszResourceName) {
  HINSTANCE inst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
  HRSRC res = ::FindResource(inst, lpszResourceName, RT_BITMAP);
  if (res == nullptr) return FALSE;
  const BYTE* data = static_cast<const BYTE*>(::LockResource(::LoadResource(inst, res)));
  const size_t size = ::SizeofResource(inst, res);
  // The reads below at offsets 14 (bit count) and 32 (colours used) need a full 40-byte
  // BITMAPINFOHEADER.
  if (data == nullptr || size < 40) return FALSE;
  // Resource memory is read-only, so the colours are changed in a copy.
  std::vector<BYTE> dib(data, data + size);
  DWORD headerSize;
  WORD bitCount;
  DWORD clrUsed;
  std::memcpy(&headerSize, &dib[0], 4);
  std::memcpy(&bitCount, &dib[14], 2);
  std::memcpy(&clrUsed, &dib[32], 4);
  if (bitCount <= 15 && headerSize >= 40 && headerSize < size) {
    // The colour table follows the header; map the four 3-D greys.
    size_t entries = bitCount <= 8 ? (size_t(1) << bitCount) : 0;
    // A 4-bit image has 16 entries, or 10 if the header says 10; the next line also stops the
    // table at the end of the data.
    if (clrUsed != 0 && clrUsed < entries) entries = clrUsed;
    entries = std::min(entries, (size - headerSize) / 4);
    quilex::user::MapButtonColors(reinterpret_cast<RGBQUAD*>(&dib[headerSize]), entries);
  }
  HBITMAP h = quilex::CreateBitmapFromPackedDib(dib.data(), dib.size());
  if (h == nullptr) return FALSE;
  // The old bitmap goes only once the new one exists, so a failed load leaves the caller's bitmap
  // as it was.
  bitmap.DeleteObject();
  return bitmap.Attach(h);
}

IMPLEMENT_DYNAMIC(SECBmpMgr, CObject)

SECBmpMgr::SECBmpMgr() = default;

SECBmpMgr::~SECBmpMgr() {
  for (Strip* strip : m_strips) {
    if (!strip->bSmallExternal) DeleteBitmap(strip->hSmall);
    if (!strip->bLargeExternal) DeleteBitmap(strip->hLarge);
    delete strip;
  }
}

BOOL SECBmpMgr::LoadToolBarResource(LPCTSTR lpszID, LPCTSTR lpszLargeID, BOOL bSysColor) {
  quilex::ToolbarTemplate tmpl;
  if (!quilex::LoadToolbarTemplate(lpszID, tmpl)) return FALSE;
  // The first strip fixes the glyph sizes for the whole manager; later strips do not change them.
  if (m_strips.empty()) {
    m_cxSmall = tmpl.width;
    m_cySmall = tmpl.height;
    if (lpszLargeID != nullptr) {
      quilex::ToolbarTemplate large;
      if (!quilex::LoadToolbarTemplate(lpszLargeID, large)) return FALSE;
      m_cxLarge = large.width;
      m_cyLarge = large.height;
    }
  }
  std::vector<UINT> ids;
  // Zero ids take no image, so {101, 0, 102} gives 101 image 0 and 102 image 1.
  for (WORD id : tmpl.ids)
    if (id != 0) ids.push_back(id);
  return AddStrip(lpszID, lpszLargeID, ids.data(), (int)ids.size(), bSysColor);
}

BOOL SECBmpMgr::AddStrip(LPCTSTR lpszSmall, LPCTSTR lpszLarge, const UINT* pIDs, int nCount, BOOL bSysColor) {
  auto* strip = new Strip;
  strip->strSmall = ResourceKey(lpszSmall);
  strip->strLarge = ResourceKey(lpszLarge);
  strip->nCount = nCount;
  strip->bSysColor = bSysColor;
  // Glyphs store this index, so strips must not be reordered or removed while m_glyphs refers to
  // them.
  const int nStrip = (int)m_strips.size();
  m_strips.push_back(strip);
  // the first registration of a command id keeps its glyph
  for (int i = 0; i < nCount; ++i) m_glyphs.emplace(pIDs[i], Glyph{nStrip, i});
  // On failure the strip and its ids stay registered, and a later LoadAllBitmaps tries again.
  return LoadStrip(strip, TRUE);
}

BOOL SECBmpMgr::GetGlyph(UINT nID, HBITMAP& hBitmap, int& nImage, BOOL bForceSmall) const {
  auto it = m_glyphs.find(nID);
  if (it == m_glyphs.end()) return FALSE;
  const Strip* strip = m_strips[(size_t)it->second.nStrip];
  // The manager keeps ownership, and a mode change can delete the handle, so ask again after one.
  // It is null if that size is not loaded.
  hBitmap = (bForceSmall || m_bSmall) ? strip->hSmall : strip->hLarge;
  nImage = it->second.nImage;
  return TRUE;
}

void SECBmpMgr::SetSmallMode(BOOL bSmall) {
  if (!bSmall == !m_bSmall) return;
  m_bSmall = bSmall;
  LoadAllBitmaps(TRUE);
}

void SECBmpMgr::SetKeepBoth(BOOL bKeep) {
  if (!bKeep == !m_bKeepBoth) return;
  m_bKeepBoth = bKeep;
  // Without force, bitmaps already loaded stay; only a missing size is loaded or an unneeded one
  // freed.
  LoadAllBitmaps(FALSE);
}

BOOL SECBmpMgr::LoadAllBitmaps(BOOL bForce) {
  for (Strip* strip : m_strips) LoadStrip(strip, bForce);
  return TRUE;
}

BOOL SECBmpMgr::LoadStrip(Strip* pStrip, BOOL bForce) {
  if (!pStrip->bSmallExternal && (m_bSmall || m_bKeepBoth)) {
    if (m_bSmall && !m_bKeepBoth && !pStrip->bLargeExternal) DeleteBitmap(pStrip->hLarge);
    if (bForce) DeleteBitmap(pStrip->hSmall);
    if (pStrip->hSmall == nullptr && !LoadSmallBitmap(pStrip)) return FALSE;
  }
  if (pStrip->bLargeExternal || m_bSmall) return TRUE;
  if (!m_bKeepBoth && !pStrip->bSmallExternal) DeleteBitmap(pStrip->hSmall);
  if (bForce) DeleteBitmap(pStrip->hLarge);
  if (pStrip->hLarge == nullptr) return LoadLargeBitmap(pStrip);
  return TRUE;
}

BOOL SECBmpMgr::LoadSmallBitmap(Strip* pStrip) {
  if (pStrip->bSmallExternal) return TRUE;
  pStrip->hSmall = LoadStripBitmap(pStrip->strSmall, pStrip->bSysColor);
  return pStrip->hSmall != nullptr;
}

BOOL SECBmpMgr::LoadLargeBitmap(Strip* pStrip) {
  if (pStrip->bLargeExternal) return TRUE;
  if (!pStrip->strLarge.empty()) {
    pStrip->hLarge = LoadStripBitmap(pStrip->strLarge, pStrip->bSysColor);
    return pStrip->hLarge != nullptr;
  }
  // Stretch the small strip glyph by glyph.
  HBITMAP hSmall = pStrip->hSmall;
  // In large mode without keep-both, LoadStrip has already freed the small strip, so a temporary
  // copy is loaded for stretching and deleted at the end.
  const BOOL bTemporary = hSmall == nullptr;
  if (bTemporary) hSmall = LoadStripBitmap(pStrip->strSmall, pStrip->bSysColor);
  if (hSmall == nullptr) return FALSE;
  CDC* screen = CDC::FromHandle(::GetDC(nullptr));
  CDC src, dst;
  BOOL bOk = src.CreateCompatibleDC(screen) && dst.CreateCompatibleDC(screen);
  CBitmap large;
  // At least one cell is allocated, so a strip with no glyphs still gets a valid bitmap.
  const int nCount = std::max(pStrip->nCount, 1);
  if (bOk) bOk = large.CreateCompatibleBitmap(screen, m_cxLarge * nCount, m_cyLarge);
  if (bOk) {
    HGDIOBJ oldSrc = ::SelectObject(src.m_hDC, hSmall);
    CBitmap* oldDst = dst.SelectObject(&large);
    for (int i = 0; i < pStrip->nCount; ++i)
      dst.StretchBlt(i * m_cxLarge, 0, m_cxLarge, m_cyLarge, &src, i * m_cxSmall, 0, m_cxSmall, m_cySmall, SRCCOPY);
    ::SelectObject(src.m_hDC, oldSrc);
    // The bitmap must be out of the device context before its handle is detached and stored.
    dst.SelectObject(oldDst);
    pStrip->hLarge = (HBITMAP)large.Detach();
  }
  ::ReleaseDC(nullptr, screen->m_hDC);
  if (bTemporary) ::DeleteObject(hSmall);
  return bOk;
}
