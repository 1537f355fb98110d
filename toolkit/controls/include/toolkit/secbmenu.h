// SECBmpMenuPlugIn: makes a frame's pop-up menus owner-drawn so that every
// command shows the toolbar glyph of its id beside its text, with the menu
// font and colours, check marks, accelerator text on the right and mnemonics
// kept (WM_MENUCHAR). Plugged into the frame, which forwards its messages.
#pragma once

#include <toolkit/secbmpmgr.h>
#include <toolkit/secplugin.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

// Lets the toolkit's frames with the bitmap-menu option make this plug-in
// (the toolbar manager does it too when it is made).
void SECRegisterFrameMenuPlugIn();

// The size of the menu-item records the plug-in hands the menu calls: the
// whole record on a system above version 4.0, else the older record without
// the item bitmap. Worked out once.
UINT SECGetMenuItemInfoSize();

class SECBmpMenuPlugIn : public velmora::foundation::SECWndPlugIn {
  DECLARE_DYNAMIC(SECBmpMenuPlugIn)
 public:
  // The data of every item the plug-in draws.
  class SECBmpMenuItemInfo : public CObject {
   public:
    int m_nID = 0;         // -1: separator
    CString m_strText;     // label, a tab and the accelerator
    UINT m_cMnemonic = 0;  // its mnemonic's key (quilex::menus::MnemonicKey)
    BOOL m_bDefault = FALSE;
  };
  struct SECBmpMenuInfo {
    HMENU hMenu = nullptr;
    std::vector<SECBmpMenuItemInfo*> items;
  };

  explicit SECBmpMenuPlugIn(BOOL bOwnBitmaps = FALSE);
  ~SECBmpMenuPlugIn() override;

  void SetBmpMgr(SECBmpMgr* pMgr);
  SECBmpMgr* GetBmpMgr() const { return m_pBmpMgr; }
  static void UpdateMenuColors();
  // The key of the whole character after the first "&" (upper case, a code
  // point: quilex::menus::MnemonicKey); 0 when none or last.
  static UINT MnemonicOf(const CString& strText);

  virtual void PurgeMenuInfo();
  virtual CFont* CreateMenuFont();
  virtual CFont* CreateBoldMenuFont();
  // The classic look's glyph pictures: the mask of a glyph's background,
  // the dithered background of a checked glyph, a disabled (embossed) glyph.
  virtual BOOL CreateGlyphMask(CDC* pGlyphDC, CDC* pMaskDC, CBitmap* pMask, CBitmap*& pOldBitmap, int cx, int cy,
                               int nSrcX);
  virtual void DrawCheckedGlyphBack(CDC* pDC, int x, int y, int cx, int cy, CDC* pGlyphDC, int nSrcX);
  virtual void DrawDisabledGlyph(CDC* pDC, int x, int y, int cx, int cy, CDC* pGlyphDC, int nSrcX);
  virtual void DrawItemGlyph(LPDRAWITEMSTRUCT lpDIS, CDC* pDC, CRect& rect, HBITMAP hGlyph, int nImage, int cx, int cy);
  // The check column of an item without a glyph: its own checked or
  // unchecked bitmap, else for a checked item the toolkit's check mark (own
  // bitmaps) or the system's; null for none.
  virtual HBITMAP MarkBitmap(HMENU hMenu, UINT nID, BOOL bChecked);
  // The plug-ins' radio dot (16 x 15, made once for the process); while a
  // plug-in with its own bitmaps lives it is the menus' shared dot.
  static HBITMAP OwnRadioDot();
  void LoadCheckMark();
  BOOL IsForeign(UINT nID) const { return m_foreign.count(nID) != 0; }

  std::map<HMENU, SECBmpMenuInfo*> m_menus;
  std::set<UINT> m_foreign;
  BOOL m_bOwnBitmaps;
  SECBmpMgr* m_pBmpMgr;
  CFont m_font, m_fontBold;
  CBrush m_brDither;
  CBitmap m_bmpCheck;             // the toolkit's check mark, loaded on first use
  HBITMAP m_hSysCheck = nullptr;  // the system's, loaded on first use

  static COLORREF s_clrFace, s_clrHilite, s_clrShadow, s_clrHighlight, s_clrMenu, s_clrGrayText, s_clrHighlightText,
      s_clrMenuText;

 protected:
  SECBmpMenuItemInfo* FindInfo(const SECBmpMenuInfo& menu, ULONG_PTR data) const;
  // Every owner-drawn item of a live known menu whose data is one of ours.
  void ForEachOwnItem(const std::function<void(HMENU, int, const MENUITEMINFO&, SECBmpMenuItemInfo*)>& fn);
  CFont* ItemFont(const SECBmpMenuItemInfo* info);
  afx_msg LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuChar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnColorChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
