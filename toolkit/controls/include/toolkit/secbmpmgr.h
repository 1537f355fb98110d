// SECBmpMgr: the glyphs of the toolbars. Maps command ids to the bitmap strip
// and image index of their glyph, in a small and a large size, from toolbar
// templates (a template lists command ids; the bitmap of the same id holds
// their glyphs side by side). Shared by reference count between a toolbar
// manager, its toolbars and the bitmap menus.
#pragma once

#include <platform/framework.h>
#include <platform/gdi.h>
#include <platform/resources.h>
#include <platform/paint.h>
#include <platform/user.h>

#include <string>
#include <unordered_map>
#include <vector>

// Loads a bitmap resource, mapping the 3-D greys of a palette bitmap to the
// button colours: black, 0x808080, 0xC0C0C0 and white become the button text,
// shadow, face and highlight colours. FALSE when the resource is missing or no
// bitmap can be made.
BOOL LoadSysColorBitmap(CBitmap& bitmap, LPCTSTR lpszResourceName);
inline BOOL LoadSysColorBitmap(CBitmap& bitmap, UINT nIDResource) {
  return LoadSysColorBitmap(bitmap, MAKEINTRESOURCE(nIDResource));
}

class SECBmpMgr : public CObject {
  DECLARE_DYNAMIC(SECBmpMgr)
 public:
  struct Glyph {
    int nStrip;
    int nImage;
  };
  // One registered strip: its small and large resources (a missing large one
  // is stretched from the small one), their bitmaps and glyph count.
  struct Strip {
    std::string strSmall;
    std::string strLarge;
    HBITMAP hSmall = nullptr;
    HBITMAP hLarge = nullptr;
    int nCount = 0;
    BOOL bSysColor = TRUE;
    BOOL bSmallExternal = FALSE;
    BOOL bLargeExternal = FALSE;
  };

  SECBmpMgr();
  ~SECBmpMgr() override;

  void AddRef() { ++m_nRef; }
  void Release() {
    if (--m_nRef == 0) delete this;
  }

  // Reads a toolbar template (separators skipped) and registers its strip.
  // The first registration sets the small size, and with a large template
  // the large size. FALSE when a template cannot be found or read.
  BOOL LoadToolBarResource(LPCTSTR lpszID, LPCTSTR lpszLargeID = nullptr, BOOL bSysColor = TRUE);
  BOOL LoadToolBarResource(UINT nID, UINT nLargeID = 0, BOOL bSysColor = TRUE) {
    return LoadToolBarResource(MAKEINTRESOURCE(nID), nLargeID ? MAKEINTRESOURCE(nLargeID) : nullptr, bSysColor);
  }
  BOOL AddStrip(LPCTSTR lpszSmall, LPCTSTR lpszLarge, const UINT* pIDs, int nCount, BOOL bSysColor);
  // The strip and index of a command's glyph: the small strip when forced or
  // in small mode, else the large one. FALSE for an id no template lists.
  BOOL GetGlyph(UINT nID, HBITMAP& hBitmap, int& nImage, BOOL bForceSmall = FALSE) const;
  void SetSmallMode(BOOL bSmall);
  BOOL IsSmallMode() const { return m_bSmall; }
  void SetKeepBoth(BOOL bKeep);
  BOOL LoadAllBitmaps(BOOL bForce);

  // The small glyph size before any template is registered.
  void SetDefaultSmallSize(int cx, int cy) {
    if (m_strips.empty()) m_cxSmall = cx, m_cySmall = cy;
  }
  CSize GetSmallSize() const { return CSize(m_cxSmall, m_cySmall); }
  CSize GetLargeSize() const { return CSize(m_cxLarge, m_cyLarge); }
  // The glyph size of the current mode.
  CSize GetImageSize() const { return m_bSmall ? GetSmallSize() : GetLargeSize(); }
  int GetStripCount() const { return (int)m_strips.size(); }
  const Strip& GetStrip(int n) const { return *m_strips[(size_t)n]; }

  virtual BOOL LoadStrip(Strip* pStrip, BOOL bForce);
  virtual BOOL LoadSmallBitmap(Strip* pStrip);
  virtual BOOL LoadLargeBitmap(Strip* pStrip);

 protected:
  std::unordered_map<UINT, Glyph> m_glyphs;
  std::vector<Strip*> m_strips;
  int m_cxSmall = 16, m_cySmall = 15;
  int m_cxLarge = 22, m_cyLarge = 24;
  BOOL m_bSmall = TRUE;
  BOOL m_bKeepBoth = FALSE;
  int m_nRef = 1;
};
