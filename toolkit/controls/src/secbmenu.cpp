// The bitmap menu plug-in: owner-drawn pop-up menus with toolbar glyphs.
#include <toolkit/secaux.h>
#include <toolkit/secbmenu.h>
#include <toolkit/secmbar.h>
#include <toolkit/secmdi.h>
#include <toolkit/secres.h>
#include <toolkit/tbarmgr.h>

#include <platform/controls.h>
#include <platform/mbstring.h>
#include <platform/menu.h>
#include <platform/menumarks.h>
#include <platform/resources.h>
#include <platform/sysinfo.h>

#include <algorithm>
#include <cstddef>

using velmora::foundation::SECWndPlugIn;

// Turns the string items of a window's pop-up menus into owner-drawn items that show toolbar
// glyphs, check marks and mnemonics. Opening a popup makes one info record per converted item and
// stores its address as the item's data. Measuring, drawing and keyboard handling later match that
// address to find the record again. The records belong to m_menus, are purged at idle time once no
// item refers to them, and are freed in the destructor after the menus have their text back.
// System colours sit in statics shared by every plug-in, while fonts, the dither brush and the
// check mark are made on first use.
IMPLEMENT_DYNAMIC(SECBmpMenuPlugIn, SECWndPlugIn)

UINT SECGetMenuItemInfoSize() {
  // Worked out once. GetVersion holds the major number in the low byte and the minor in the next
  // one. Version 4.0 gets the structure size that ends before hbmpItem, while 4.10 or 5.0 gets the
  // full size. Each cbSize in this file comes from here, because the menu calls reject a size they
  // do not know.
  static const UINT size = [] {
    const DWORD version = ::GetVersion();
    const int major = LOBYTE(LOWORD(version)), minor = HIBYTE(LOWORD(version));
    return major > 4 || (major == 4 && minor > 0) ? (UINT)sizeof(MENUITEMINFO) : (UINT)offsetof(MENUITEMINFO, hbmpItem);
  }();
  return size;
}

// The frames' bitmap-menu option makes this plug-in, with the glyphs of the
// frame's toolbar manager when it has one.
namespace {
// The caller receives a plug-in made with new. A frame that is neither of the two toolkit types,
// or whose manager is not a toolbar manager, leaves mgr or toolbars null, and the plug-in then
// keeps the bitmap manager made in its constructor.
SECWndPlugIn* MakeFrameMenuPlugIn(CFrameWnd* pFrame) {
  auto* plug = new SECBmpMenuPlugIn(TRUE);
  SECControlBarManager* mgr = nullptr;
  if (auto* sdi = dynamic_cast<SECFrameWnd*>(pFrame)) mgr = sdi->m_pControlBarManager;
  else if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(pFrame)) mgr = mdi->GetControlBarManager();
  if (auto* toolbars = dynamic_cast<SECToolBarManager*>(mgr)) plug->SetBmpMgr(toolbars->GetBitmapManager());
  return plug;
}
// The comma expression runs SetMaker during static initialisation; the bool exists only to give
// that call a place to run.
const bool g_makerRegistered = (SECFrameMenuPlugIn::SetMaker(&MakeFrameMenuPlugIn), true);
}  // namespace

// Sets the maker again explicitly, so a caller of this function does not depend on when the static
// above was initialised.
void SECRegisterFrameMenuPlugIn() {
  (void)g_makerRegistered;
  SECFrameMenuPlugIn::SetMaker(&MakeFrameMenuPlugIn);
  SECRegisterFrameMenuBar();
}

BEGIN_MESSAGE_MAP(SECBmpMenuPlugIn, SECWndPlugIn)
ON_MESSAGE(WM_INITMENUPOPUP, OnInitMenuPopup)
ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
ON_MESSAGE(WM_MENUCHAR, OnMenuChar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
ON_MESSAGE(WM_SYSCOLORCHANGE, OnColorChange)
ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
END_MESSAGE_MAP()

COLORREF SECBmpMenuPlugIn::s_clrFace, SECBmpMenuPlugIn::s_clrHilite, SECBmpMenuPlugIn::s_clrShadow,
    SECBmpMenuPlugIn::s_clrHighlight, SECBmpMenuPlugIn::s_clrMenu, SECBmpMenuPlugIn::s_clrGrayText,
    SECBmpMenuPlugIn::s_clrHighlightText, SECBmpMenuPlugIn::s_clrMenuText;

// The colours are statics, so one call refreshes them for all plug-ins. Drawing reads these copies
// and does not ask the system, so a colour change shows only after this has run.
void SECBmpMenuPlugIn::UpdateMenuColors() {
  s_clrFace = ::GetSysColor(COLOR_BTNFACE);
  s_clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  s_clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
  s_clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
  s_clrMenu = ::GetSysColor(COLOR_MENU);
  s_clrGrayText = ::GetSysColor(COLOR_GRAYTEXT);
  s_clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  s_clrMenuText = ::GetSysColor(COLOR_MENUTEXT);
}

// Returns the value kept in m_cMnemonic, which OnMenuChar compares with the result of MnemonicKey
// for the typed character.
UINT SECBmpMenuPlugIn::MnemonicOf(const CString& strText) {
  // "&&" is a plain ampersand: the mnemonic follows the first single "&"
  return quilex::menus::MnemonicOf(strText);
}

namespace {
// Plug-ins with their own bitmaps alive, and the shared dot they replaced.
int g_ownDotUsers = 0;
HBITMAP g_dotBefore = nullptr;
}  // namespace

// The bitmap is made on the first call and shared by all plug-ins for the life of the process.
// Callers must not delete it, since menu items may still hold the handle.
HBITMAP SECBmpMenuPlugIn::OwnRadioDot() {
  static HBITMAP dot = [] {
    // white, with a round dot in rows 4 to 8: the row patterns 6, 15, 15, 15,
    // 6 of four bits, shifted left by 6 (columns 6 to 9 from the left)
    HBITMAP made = ::CreateBitmap(16, 15, 1, 1, nullptr);
    if (made == nullptr) return ::LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_MNARROW));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, made);
    dc.FillSolidRect(0, 0, 16, 15, RGB(255, 255, 255));
    // For example 6 << 6 is 0x0180, which sets columns 7 and 8, and 15 << 6 is 0x03C0, which sets
    // columns 6 to 9. Rows 4 and 8 are therefore two pixels wide and the rows between them four.
    static const WORD dotRows[5] = {6, 15, 15, 15, 6};
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 16; ++col)
        if ((dotRows[row] << 6) & (0x8000 >> col)) dc.SetPixel(col, row + 4, RGB(0, 0, 0));
    ::SelectObject(dc.m_hDC, old);
    return made;
  }();
  return dot;
}

// Starts with its own bitmap manager, so m_pBmpMgr is never null; SetBmpMgr may replace it later.
SECBmpMenuPlugIn::SECBmpMenuPlugIn(BOOL bOwnBitmaps) : m_bOwnBitmaps(bOwnBitmaps), m_pBmpMgr(new SECBmpMgr) {
  SECControlsResources();
  UpdateMenuColors();
  m_pBmpMgr->SetKeepBoth(TRUE);
  // Only the first plug-in with its own bitmaps installs the dot and remembers the one it
  // replaced. With two such plug-ins the count goes 0, 1, 2, and the second leaves g_dotBefore
  // alone; otherwise it would save the plug-ins' own dot as the old one.
  if (m_bOwnBitmaps && g_ownDotUsers++ == 0) g_dotBefore = quilex::menus::SetRadioDotBitmap(OwnRadioDot());
}

// The order matters: the items are made plain while the records still exist, because the text
// comes from them, and only then are the records deleted. The data is set to 0 so that no item
// keeps the address of a freed record.
SECBmpMenuPlugIn::~SECBmpMenuPlugIn() {
  // the menus get their plain string items back
  ForEachOwnItem([](HMENU hMenu, int i, const MENUITEMINFO& mii, SECBmpMenuItemInfo* info) {
    MENUITEMINFO back{};
    back.cbSize = SECGetMenuItemInfoSize();
    back.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STRING;
    back.fType = mii.fType & ~MFT_OWNERDRAW;
    back.dwItemData = 0;
    CString text = info->m_strText;
    back.dwTypeData = text.GetBuffer();
    ::SetMenuItemInfo(hMenu, (UINT)i, TRUE, &back);
    text.ReleaseBuffer();
  });
  for (auto& [hMenu, menu] : m_menus) {
    for (SECBmpMenuItemInfo* info : menu->items) delete info;
    delete menu;
  }
  m_menus.clear();
  m_pBmpMgr->Release();
  // This is the system check mark loaded by MarkBitmap. The handles that MarkBitmap reads from
  // menu items are not kept, so they are not deleted here.
  if (m_hSysCheck != nullptr) ::DeleteObject(m_hSysCheck);
  // the menus get the shared dot back that they had before (items that hold
  // the plug-ins' dot keep a live bitmap: it is never deleted)
  if (m_bOwnBitmaps && --g_ownDotUsers == 0) quilex::menus::SetRadioDotBitmap(g_dotBefore);
}

// Null or the current manager changes nothing. The new manager is referenced before the old one is
// released, and the plug-in holds that reference until the next change or its destructor.
void SECBmpMenuPlugIn::SetBmpMgr(SECBmpMgr* pMgr) {
  if (pMgr == nullptr || pMgr == m_pBmpMgr) return;
  pMgr->AddRef();
  m_pBmpMgr->Release();
  m_pBmpMgr = pMgr;
  m_pBmpMgr->SetKeepBoth(TRUE);
}

// Calls fn for each item, by position, that is owner-drawn and whose data is a record of the same
// menu. Destroyed menus are skipped. The item count is read once per menu and m_menus is being
// walked, so fn may change an item's settings but must not add or remove items or menus.
void SECBmpMenuPlugIn::ForEachOwnItem(
    const std::function<void(HMENU, int, const MENUITEMINFO&, SECBmpMenuItemInfo*)>& fn) {
  for (auto& [hMenu, menu] : m_menus) {
    if (!::IsMenu(hMenu)) continue;
    const int n = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < n; ++i) {
      MENUITEMINFO mii{};
      mii.cbSize = SECGetMenuItemInfoSize();
      // The structure handed to fn has just these two fields filled and the mask still set, so fn
      // can pass it straight back to SetMenuItemInfo to restore the type and the data.
      mii.fMask = MIIM_FTYPE | MIIM_DATA;
      if (!::GetMenuItemInfo(hMenu, (UINT)i, TRUE, &mii) || !(mii.fType & MFT_OWNERDRAW)) continue;
      if (SECBmpMenuItemInfo* info = FindInfo(*menu, mii.dwItemData)) fn(hMenu, i, mii, info);
    }
  }
}

// The data is compared as a number and not followed as a pointer, so item data set by other code
// can be passed in. Null means that the item does not belong to this menu's records.
SECBmpMenuPlugIn::SECBmpMenuItemInfo* SECBmpMenuPlugIn::FindInfo(const SECBmpMenuInfo& menu, ULONG_PTR data) const {
  for (SECBmpMenuItemInfo* info : menu.items)
    if ((ULONG_PTR)info == data) return info;
  return nullptr;
}

// Made on first use and again after OnSettingChange deletes it. The plug-in owns the font; callers
// only select it.
CFont* SECBmpMenuPlugIn::CreateMenuFont() {
  if (m_font.m_hObject == nullptr) {
    LOGFONT lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_font.CreateFontIndirect(&lf);
  }
  return &m_font;
}

CFont* SECBmpMenuPlugIn::CreateBoldMenuFont() {
  if (m_fontBold.m_hObject == nullptr) {
    LOGFONT lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
  }
  return &m_fontBold;
}

// Measuring and drawing both take the font from here, so a bold default item is measured at its
// bold width.
CFont* SECBmpMenuPlugIn::ItemFont(const SECBmpMenuItemInfo* info) {
  return info->m_bDefault ? CreateBoldMenuFont() : CreateMenuFont();
}

// Runs each time a popup opens and converts only the items that are not owner-drawn yet, so
// opening it again costs no new records. An item that was changed back to a plain string gets a
// fresh record here, and PurgeMenuInfo drops the old one.
LRESULT SECBmpMenuPlugIn::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
  HMENU hMenu = (HMENU)wParam;
  m_bDefaultProc = 1;
  // A nonzero high word marks the window menu, which is left to the system.
  if (hMenu == nullptr || HIWORD(lParam) != 0) return 0;
  // A reference into the map, so the assignment below stores the new entry at once.
  SECBmpMenuInfo*& menu = m_menus[hMenu];
  if (menu == nullptr) {
    menu = new SECBmpMenuInfo;
    menu->hMenu = hMenu;
  }
  const int n = ::GetMenuItemCount(hMenu);
  const BOOL bLooks = SECIsFlatLook() || SECIsBlendedLook();
  UINT prevID = 0;
  for (int i = 0; i < n; ++i) {
    char text[257] = {0};
    MENUITEMINFO mii{};
    mii.cbSize = SECGetMenuItemInfoSize();
    mii.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_STRING;
    mii.dwTypeData = text;
    // GetMenuItemInfo writes the text length back into cch, so the structure is built anew for
    // each item. The buffer has one character more than cch and starts zeroed.
    mii.cch = 256;
    if (!::GetMenuItemInfo(hMenu, (UINT)i, TRUE, &mii)) continue;
    // An item that opens a submenu counts as id 0, so OnDrawItem asks the manager for no glyph for
    // it.
    const UINT id = mii.hSubMenu != nullptr ? 0 : mii.wID;
    const UINT before = prevID;
    // Set before the skips below, so a separator sees the id of the item just above it even when
    // that item stays plain.
    prevID = id;
    const BOOL bSeparator = (mii.fType & MFT_SEPARATOR) != 0;
    if (mii.fType & MFT_BITMAP) continue;
    // separators only in the flat and blended looks, not after a system command
    if (bSeparator && (!bLooks || (before >= 0xF000 && before <= 0xFEFF))) continue;
    if (!bSeparator && id >= 0xF000 && id <= 0xFEFF) continue;  // system commands stay plain
    if (!bSeparator && IsForeign(id)) continue;
    if (mii.fType & MFT_OWNERDRAW) {
      // ours already (the popup opened before), or another component's
      if (FindInfo(*menu, mii.dwItemData) == nullptr && !bSeparator) m_foreign.insert(id);
      continue;
    }
    auto* info = new SECBmpMenuItemInfo;
    // The value -1 marks a separator for OnMeasureItem and OnDrawItem. Command ids are positive
    // and submenus have 0, so the three cases stay apart.
    info->m_nID = bSeparator ? -1 : (int)id;
    info->m_strText = bSeparator ? "" : text;
    info->m_cMnemonic = bSeparator ? 0 : MnemonicOf(info->m_strText);
    info->m_bDefault = !bSeparator && (mii.fState & MFS_DEFAULT) != 0;
    MENUITEMINFO set{};
    set.cbSize = SECGetMenuItemInfoSize();
    set.fMask = MIIM_FTYPE | MIIM_DATA;
    set.fType = mii.fType | MFT_OWNERDRAW;
    set.dwItemData = (ULONG_PTR)info;
    // The record joins the list only after the menu has accepted it, so a refused item stays as it
    // was and its record is freed at once.
    if (!::SetMenuItemInfo(hMenu, (UINT)i, TRUE, &set)) {
      delete info;
      continue;
    }
    menu->items.push_back(info);
  }
  return 0;
}

// Answers only for items with a record. m_bDefaultProc starts at 1 and becomes 0 only when the
// size has been filled in; OnDrawItem and OnMenuChar follow the same pattern.
LRESULT SECBmpMenuPlugIn::OnMeasureItem(WPARAM, LPARAM lParam) {
  auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
  m_bDefaultProc = 1;
  if (mis == nullptr || mis->CtlType != ODT_MENU || IsForeign(mis->itemID)) return 0;
  SECBmpMenuItemInfo* info = nullptr;
  // The measure structure names no menu, so all known menus are searched for the record.
  for (auto& [hMenu, menu] : m_menus)
    if ((info = FindInfo(*menu, mis->itemData)) != nullptr) break;
  if (info == nullptr) return 0;
  CWindowDC dc(nullptr);
  CFont* old = dc.SelectObject(ItemFont(info));
  CString label = info->m_strText, accel;
  const int tab = label.Find('\t');
  if (tab >= 0) {
    accel = label.Mid(tab + 1);
    label = label.Left(tab);
  }
  CRect r(0, 0, 0, 0);
  // Label and shortcut are measured as one line with four spaces between them, which keeps a gap
  // when OnDrawItem puts the shortcut at the right edge.
  dc.DrawText(label + (accel.IsEmpty() ? CString() : CString("    ") + accel), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(old);
  const CSize glyph = m_pBmpMgr->GetSmallSize();
  // In the classic look the 30 covers 4 for the glyph column, 1 for the gap, 1 before the text and
  // 23 kept free at the right, 29 in all. Text 60 wide with 16 pixel glyphs gives 106.
  mis->itemWidth = (UINT)(r.Width() + glyph.cx + 30);
  // The tallest of glyph, system menu line and text wins: a 15 pixel glyph, a menu height of 20
  // and text of 13 give 20. A separator in the looks then takes a quarter of that, 5.
  mis->itemHeight = (UINT)std::max({glyph.cy + 4, ::GetSystemMetrics(SM_CYMENU), r.Height()});
  if (info->m_nID == -1 && (SECIsFlatLook() || SECIsBlendedLook())) mis->itemHeight /= 4;
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  SetResult(1);
  return 1;
}

// The toolkit's check mark as a monochrome mark (the mark black on white),
// so that it takes the item's colours and is embossed when greyed like the
// system's marks.
void SECBmpMenuPlugIn::LoadCheckMark() {
  CBitmap colour;
  BITMAP bm{};
  // On failure m_bmpCheck stays empty, and MarkBitmap falls back to the system's check mark.
  if (!LoadSysColorBitmap(colour, IDB_SEC_MENUCHECK) || colour.GetBitmap(&bm) == 0) return;
  CDC src, dst;
  if (!src.CreateCompatibleDC(nullptr) || !dst.CreateCompatibleDC(nullptr) ||
      !m_bmpCheck.CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr))
    return;
  CBitmap* oldSrc = src.SelectObject(&colour);
  CBitmap* oldDst = dst.SelectObject(&m_bmpCheck);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // A pixel in the button face colour counts as ground and turns white; any other colour becomes
  // part of the mark. The result holds no system colour, so it stays valid after a colour change.
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      dst.SetPixel(x, y, src.GetPixel(x, y) == face ? RGB(255, 255, 255) : RGB(0, 0, 0));
  src.SelectObject(oldSrc);
  dst.SelectObject(oldDst);
}

// Tries the item's own bitmap for the state first, then the toolkit's mark, then the system's. An
// unchecked item without its own bitmap gives null and an empty glyph column. The caller must not
// delete the returned handle.
HBITMAP SECBmpMenuPlugIn::MarkBitmap(HMENU hMenu, UINT nID, BOOL bChecked) {
  MENUITEMINFO mii{};
  mii.cbSize = SECGetMenuItemInfoSize();
  mii.fMask = MIIM_CHECKMARKS;
  if (hMenu != nullptr && ::IsMenu(hMenu) && ::GetMenuItemInfo(hMenu, nID, FALSE, &mii)) {
    HBITMAP own = bChecked ? mii.hbmpChecked : mii.hbmpUnchecked;
    if (own != nullptr) return own;
  }
  if (!bChecked) return nullptr;
  if (m_bOwnBitmaps) {
    if (m_bmpCheck.m_hObject == nullptr) LoadCheckMark();
    if (m_bmpCheck.m_hObject != nullptr) return (HBITMAP)m_bmpCheck.m_hObject;
  }
  if (m_hSysCheck == nullptr) m_hSysCheck = ::LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECK));
  return m_hSysCheck;
}

namespace {
// The flat look draws with the theme-derived colours, the blended look with
// the system-derived ones.
BOOL InLook() { return SECIsFlatLook() || SECIsBlendedLook(); }
COLORREF LookColor(UINT nIndex) { return SECIsFlatLook() ? GetThemeDerivedColor(nIndex) : GetSysDerivedColor(nIndex); }
// The glyph column of the looks: a gradient from colour 0 to colour 1.
void LookColumn(CDC* pDC, const CRect& col) {
  DrawGradientRect(pDC, col.left, col.top, col.Width(), col.Height(), LookColor(1), LookColor(0), TRUE);
}
// A checked item's cell: colour 3 (a 0.55 blend with colour 7 when
// selected) framed in colour 7.
void LookCheckedCell(CDC* pDC, const CRect& cell, BOOL bSelected) {
  pDC->FillSolidRect(&cell, bSelected ? BlendColors(LookColor(3), LookColor(7), 55) : LookColor(3));
  CBrush frame(LookColor(7));
  pDC->FrameRect(&cell, &frame);
}
}  // namespace

// Draws the column at the left of rect and moves rect.left past it, so the caller goes on with the
// text area alone. A negative nImage means no glyph: the column is only filled.
void SECBmpMenuPlugIn::DrawItemGlyph(LPDRAWITEMSTRUCT lpDIS, CDC* pDC, CRect& rect, HBITMAP hGlyph, int nImage, int cx,
                                     int cy) {
  const BOOL bSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
  const BOOL bDisabled = (lpDIS->itemState & ODS_DISABLED) != 0;
  const BOOL bChecked = (lpDIS->itemState & ODS_CHECKED) != 0;
  // the column is as wide as the manager's glyphs; a mark of another size is centred in it
  const CSize cell = m_pBmpMgr->GetSmallSize();
  CRect col(rect.left, rect.top, rect.left + cell.cx + 4, rect.bottom);
  rect.left = col.right;
  const BOOL bLook = InLook();
  if (nImage < 0) {
    if (bLook) LookColumn(pDC, col);
    else pDC->FillSolidRect(&col, bSelected ? s_clrHighlight : s_clrMenu);
    return;
  }
  if (bLook) LookColumn(pDC, col);
  else pDC->FillSolidRect(&col, s_clrMenu);
  // A mark taller than the manager's glyphs enlarges the cell. For an item 20 high at top 100,
  // with 16 by 15 glyphs and a 13 by 13 mark, the cell runs from 100 to 119 and the mark is drawn
  // 3 pixels in, at y 103.
  const int cyCell = std::max<int>(cell.cy, cy);
  col.top += (col.Height() - (cyCell + 4)) / 2;
  col.bottom = col.top + cyCell + 4;
  if (bLook) {
    if (bChecked) LookCheckedCell(pDC, col, bSelected);
  } else if (bChecked) {
    pDC->DrawEdge(&col, BDR_SUNKENOUTER, BF_RECT);
  } else if (bSelected && !bDisabled) {
    pDC->DrawEdge(&col, BDR_RAISEDINNER, BF_RECT);
  }
  const int x = col.left + 2 + (cell.cx - cx) / 2, y = col.top + 2 + (cyCell - cy) / 2;
  BITMAP bm{};
  if (hGlyph != nullptr && ::GetObject(hGlyph, sizeof bm, &bm) != 0 && bm.bmBitsPixel == 1) {
    // a monochrome mark (white ground): its black pixels in the mark colour,
    // embossed for a disabled item
    CDC mark;
    if (!mark.CreateCompatibleDC(pDC)) return;
    HGDIOBJ oldMark = ::SelectObject(mark.m_hDC, hGlyph);
    // Copying a monochrome bitmap to a colour DC turns its black bits into the text colour and its
    // white bits into the background colour. Pure black and white are needed for the raster
    // operation to choose cleanly between brush and destination.
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0)), oldBk = pDC->SetBkColor(RGB(255, 255, 255));
    CBrush hilite(s_clrHilite), shadow(s_clrShadow), text(s_clrMenuText);
    CBrush* oldBrush = pDC->SelectObject(bDisabled ? &hilite : &text);
    if (bDisabled) {
      // The highlight copy goes one pixel down and right and is drawn first, so the shadow copy
      // drawn afterwards lies on top and the mark looks engraved.
      pDC->BitBlt(x + 1, y + 1, cx, cy, &mark, 0, 0, 0x00B8074A);
      pDC->SelectObject(&shadow);
    }
    pDC->BitBlt(x, y, cx, cy, &mark, 0, 0, 0x00B8074A);
    pDC->SelectObject(oldBrush);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
    ::SelectObject(mark.m_hDC, oldMark);
    return;
  }
  if (hGlyph == nullptr) return;
  CDC glyph;
  if (!glyph.CreateCompatibleDC(pDC)) return;
  HGDIOBJ oldGlyph = ::SelectObject(glyph.m_hDC, hGlyph);
  // The images lie side by side in one strip: image 3 at a width of 16 starts at 48.
  const int sx = nImage * cx;
  if (bLook) {
    // the looks: a grey silhouette when disabled; in the blended look a
    // lightened glyph, lifted over its shadow while selected
    if (bDisabled) {
      DrawBitmapMonochrome(pDC, x, y, cx, cy, &glyph, sx, 0, s_clrFace, s_clrShadow);
    } else if (SECIsBlendedLook() && bSelected) {
      DrawBitmapShape(pDC, x + 1, y + 1, cx, cy, &glyph, sx, 0, s_clrFace, s_clrShadow);
      DrawTransparentBitmap(pDC, x - 1, y - 1, cx, cy, &glyph, sx, 0, cx, cy, s_clrFace);
    } else if (SECIsBlendedLook()) {
      DrawBitmapLightened(pDC, x, y, cx, cy, &glyph, sx, 0, s_clrFace, FALSE);
    } else {
      DrawTransparentBitmap(pDC, x, y, cx, cy, &glyph, sx, 0, cx, cy, s_clrFace);
    }
  } else if (bDisabled) {
    DrawDisabledGlyph(pDC, x, y, cx, cy, &glyph, sx);
  } else if (bChecked && !bSelected) {
    // the glyph over the colours its mask is made with, then its dithered background
    glyph.SetBkColor(s_clrHilite);
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0)), oldBk = pDC->SetBkColor(RGB(255, 255, 255));
    DrawTransparentBitmap(pDC, x, y, cx, cy, &glyph, sx, 0, cx, cy, s_clrFace);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBk);
    DrawCheckedGlyphBack(pDC, x, y, cx, cy, &glyph, sx);
  } else {
    DrawTransparentBitmap(pDC, x, y, cx, cy, &glyph, sx, 0, cx, cy, s_clrFace);
  }
  ::SelectObject(glyph.m_hDC, oldGlyph);
}

// The mask of a glyph's background: white where the glyph shows the button
// face or the button highlight, black elsewhere.  The mask bitmap is
// selected into the mask DC (its old bitmap given back in pOldBitmap).
BOOL SECBmpMenuPlugIn::CreateGlyphMask(CDC* pGlyphDC, CDC* pMaskDC, CBitmap* pMask, CBitmap*& pOldBitmap, int cx,
                                       int cy, int nSrcX) {
  // Cleared first, so a FALSE return leaves no bitmap to put back; both callers then return
  // without drawing. On success the caller must select pOldBitmap again. The glyph DC keeps the
  // highlight as its background colour.
  pOldBitmap = nullptr;
  if (!pMaskDC->CreateCompatibleDC(pGlyphDC) || !pMask->CreateBitmap(cx, cy, 1, 1, nullptr)) return FALSE;
  pOldBitmap = pMaskDC->SelectObject(pMask);
  pMaskDC->PatBlt(0, 0, cx, cy, WHITENESS);
  pGlyphDC->SetBkColor(s_clrFace);
  // A copy from colour to monochrome makes white those pixels that equal the source DC's
  // background colour. The first copy marks the button face, and the second, combined by OR, adds
  // the highlight without losing the first.
  pMaskDC->BitBlt(0, 0, cx, cy, pGlyphDC, nSrcX, 0, SRCCOPY);
  pGlyphDC->SetBkColor(s_clrHilite);
  pMaskDC->BitBlt(0, 0, cx, cy, pGlyphDC, nSrcX, 0, SRCPAINT);
  return TRUE;
}

// A disabled glyph: its shape embossed in highlight and shadow.
void SECBmpMenuPlugIn::DrawDisabledGlyph(CDC* pDC, int x, int y, int cx, int cy, CDC* pGlyphDC, int nSrcX) {
  CDC mask;
  CBitmap bits;
  CBitmap* oldMask = nullptr;
  if (!CreateGlyphMask(pGlyphDC, &mask, &bits, oldMask, cx, cy, nSrcX)) return;
  const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0)), oldBk = pDC->SetBkColor(RGB(255, 255, 255));
  CBrush hilite(s_clrHilite), shadow(s_clrShadow);
  CBrush* oldBrush = pDC->SelectObject(&hilite);
  // The black mask pixels, the glyph's shape, take the brush; the white ones leave the menu as it
  // is.
  pDC->BitBlt(x + 1, y + 1, cx, cy, &mask, 0, 0, 0x00B8074A);
  pDC->SelectObject(&shadow);
  pDC->BitBlt(x, y, cx, cy, &mask, 0, 0, 0x00B8074A);
  pDC->SelectObject(oldBrush);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBk);
  // The mask bitmap is destroyed before its DC, as locals go in reverse order, and a bitmap still
  // selected into a DC cannot be deleted.
  mask.SelectObject(oldMask);
}

// A checked glyph's background takes the dither of button face and highlight.
void SECBmpMenuPlugIn::DrawCheckedGlyphBack(CDC* pDC, int x, int y, int cx, int cy, CDC* pGlyphDC, int nSrcX) {
  CDC mask;
  CBitmap bits;
  CBitmap* oldMask = nullptr;
  if (!CreateGlyphMask(pGlyphDC, &mask, &bits, oldMask, cx, cy, nSrcX)) return;
  // Built on first use and kept until OnColorChange deletes it, because the face and highlight
  // colours are fixed into its pixels.
  if (m_brDither.m_hObject == nullptr) {
    DWORD px[64];
    for (int i = 0; i < 64; ++i) {
      // A checkerboard: pixels 0 and 9 have an even sum of column and row and take the highlight,
      // while 1 and 8 take the face colour.
      const COLORREF c = (((i % 8) + (i / 8)) & 1) ? s_clrFace : s_clrHilite;
      // A COLORREF has red in its lowest byte, but the 32-bit pixels need blue there, so the two
      // are swapped: 0x00C8D0D4 becomes 0x00D4D0C8.
      px[i] = DWORD(GetBValue(c)) | DWORD(GetGValue(c)) << 8 | DWORD(GetRValue(c)) << 16;
    }
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 32, px);
    m_brDither.CreatePatternBrush(&pattern);
  }
  const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0)), oldBk = pDC->SetBkColor(RGB(255, 255, 255));
  CBrush* oldBrush = pDC->SelectObject(&m_brDither);
  // The opposite choice to the embossing: white mask pixels, the background, take the dither, and
  // black ones keep the glyph already drawn.
  pDC->BitBlt(x, y, cx, cy, &mask, 0, 0, 0x00E20746);
  pDC->SelectObject(oldBrush);
  pDC->SetTextColor(oldText);
  pDC->SetBkColor(oldBk);
  mask.SelectObject(oldMask);
}

LRESULT SECBmpMenuPlugIn::OnDrawItem(WPARAM, LPARAM lParam) {
  auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
  m_bDefaultProc = 1;
  if (dis == nullptr || dis->CtlType != ODT_MENU || IsForeign(dis->itemID)) return 0;
  // For menus hwndItem carries the menu handle, so that menu's records are tried first and the
  // others only if this fails.
  auto it = m_menus.find((HMENU)dis->hwndItem);
  SECBmpMenuItemInfo* info = it != m_menus.end() ? FindInfo(*it->second, dis->itemData) : nullptr;
  if (info == nullptr)
    for (auto& [hMenu, menu] : m_menus)
      if ((info = FindInfo(*menu, dis->itemData)) != nullptr) break;
  if (info == nullptr) return 0;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect rect(dis->rcItem);
  const BOOL bSelected = (dis->itemState & ODS_SELECTED) != 0;
  const BOOL bDisabled = (dis->itemState & ODS_DISABLED) != 0;
  CString label = info->m_strText, accel;
  const int tab = label.Find('\t');
  if (tab >= 0) {
    accel = label.Mid(tab + 1);
    label = label.Left(tab);
  }
  HBITMAP hGlyph = nullptr;
  int nImage = -1;
  // Only real commands ask the manager for a glyph. Without one, a check mark or the item's own
  // bitmap takes the column, with its own size and as image 0.
  if (info->m_nID > 0 && !m_pBmpMgr->GetGlyph((UINT)info->m_nID, hGlyph, nImage, TRUE)) nImage = -1;
  CSize glyph = m_pBmpMgr->GetSmallSize();
  if (nImage < 0) {
    BITMAP bm{};
    hGlyph = MarkBitmap((HMENU)dis->hwndItem, dis->itemID, (dis->itemState & ODS_CHECKED) != 0);
    if (hGlyph != nullptr && ::GetObject(hGlyph, sizeof bm, &bm) != 0) {
      nImage = 0;
      glyph = CSize(bm.bmWidth, bm.bmHeight);
    }
  }
  const BOOL bLook = InLook();
  if (info->m_nID == -1) {
    // a separator of the looks: the column, then a line across the text area
    DrawItemGlyph(dis, dc, rect, nullptr, -1, glyph.cx, glyph.cy);
    dc->FillSolidRect(&rect, s_clrMenu);
    dc->FillSolidRect(rect.left + 4, (rect.top + rect.bottom) / 2, std::max(0, (int)rect.Width() - 4), 1, s_clrShadow);
    m_bDefaultProc = 0;
    m_bExitMessage = 1;
    SetResult(TRUE);
    return TRUE;
  }
  CFont* oldFont = dc->SelectObject(ItemFont(info));
  DrawItemGlyph(dis, dc, rect, hGlyph, nImage, glyph.cx, glyph.cy);
  if (!bLook) {
    // A one pixel gap between column and text. Beside a glyph it keeps the menu colour, so the
    // selection bar starts after it; with an empty column it is highlighted too, and the bar runs
    // unbroken.
    dc->FillSolidRect(rect.left, rect.top, 1, rect.Height(), bSelected && nImage < 0 ? s_clrHighlight : s_clrMenu);
    rect.left += 1;
  }
  dc->FillSolidRect(&rect, bSelected ? s_clrHighlight : s_clrMenu);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect text = rect;
  text.left += bLook ? 5 : 1;
  text.right -= 23;
  auto draw = [&](COLORREF c, int dx) {
    dc->SetTextColor(c);
    CRect r = text + CPoint(dx, dx);
    dc->DrawText(label, &r, DT_SINGLELINE | DT_VCENTER);
    if (!accel.IsEmpty()) dc->DrawText(accel, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  };
  // Greyed text is embossed by a highlight copy one pixel down and right under a shadow copy. On
  // the selection bar a single grey copy is drawn instead.
  if (bDisabled && !bSelected) {
    draw(s_clrHilite, 1);
    draw(s_clrShadow, 0);
  } else {
    draw(bDisabled ? s_clrGrayText : bSelected ? s_clrHighlightText : s_clrMenuText, 0);
  }
  // Drawn last and around the whole item, using rcItem because rect no longer includes the glyph
  // column.
  if (bLook && bSelected && !bDisabled) {
    CBrush frame(GetSysDerivedColor(20));
    CRect whole(dis->rcItem);
    dc->FrameRect(&whole, &frame);
  }
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  SetResult(TRUE);
  return TRUE;
}

// The system cannot read mnemonics from owner-drawn items, so the typed character is looked up in
// the records. A single match is executed; several only move the selection.
LRESULT SECBmpMenuPlugIn::OnMenuChar(WPARAM wParam, LPARAM lParam) {
  HMENU hMenu = (HMENU)lParam;
  m_bDefaultProc = 1;
  auto it = m_menus.find(hMenu);
  if (it == m_menus.end()) return 0;
  const UINT c = quilex::menus::MnemonicKey(LOWORD(wParam));  // the character, any alphabet
  std::vector<int> matches;
  int hilite = -1;
  const int n = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < n; ++i) {
    MENUITEMINFO mii{};
    mii.cbSize = SECGetMenuItemInfoSize();
    mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
    if (!::GetMenuItemInfo(hMenu, (UINT)i, TRUE, &mii)) continue;
    if (mii.fState & MFS_HILITE) hilite = i;
    if (!(mii.fType & MFT_OWNERDRAW) || IsForeign(mii.wID)) continue;
    const SECBmpMenuItemInfo* info = FindInfo(*it->second, mii.dwItemData);
    if (info != nullptr && info->m_cMnemonic == c) matches.push_back(i);
  }
  if (matches.empty()) return MAKELRESULT(0, MNC_IGNORE);
  LRESULT result;
  if (matches.size() == 1) {
    result = MAKELRESULT(matches[0], MNC_EXECUTE);
  } else {
    // Takes the first match below the highlighted item and wraps round to the top. With matches 1,
    // 4 and 7, a highlight on 4 selects 7, and one on 7 selects 1. Without a highlight the value
    // is -1, so the first match is selected.
    auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > hilite; });
    result = MAKELRESULT(next != matches.end() ? *next : matches.front(), MNC_SELECT);
  }
  m_bDefaultProc = 0;
  m_bExitMessage = 1;
  SetResult(result);
  return result;
}

// Frees all records of destroyed menus, and in live menus those that no owner-drawn item refers to
// any longer, such as after an item was removed or replaced. A record still stored in an item must
// stay, because drawing would look for it.
void SECBmpMenuPlugIn::PurgeMenuInfo() {
  for (auto it = m_menus.begin(); it != m_menus.end();) {
    SECBmpMenuInfo* menu = it->second;
    if (!::IsMenu(it->first)) {
      for (SECBmpMenuItemInfo* info : menu->items) delete info;
      delete menu;
      // Erasing returns the next entry, so the loop must not advance the iterator as well.
      it = m_menus.erase(it);
      continue;
    }
    std::set<ULONG_PTR> used;
    const int n = ::GetMenuItemCount(it->first);
    for (int i = 0; i < n; ++i) {
      MENUITEMINFO mii{};
      mii.cbSize = SECGetMenuItemInfoSize();
      mii.fMask = MIIM_FTYPE | MIIM_DATA;
      if (::GetMenuItemInfo(it->first, (UINT)i, TRUE, &mii) && (mii.fType & MFT_OWNERDRAW)) used.insert(mii.dwItemData);
    }
    auto& items = menu->items;
    for (size_t k = 0; k < items.size();) {
      if (used.count((ULONG_PTR)items[k]) == 0) {
        delete items[k];
        // The next record moves into slot k, so k stays where it is.
        items.erase(items.begin() + long(k));
      } else {
        ++k;
      }
    }
    ++it;
  }
}

// Idle time is used for the purge, so records of removed items do not pile up between popups.
LRESULT SECBmpMenuPlugIn::OnIdleUpdate(WPARAM, LPARAM) {
  m_bDefaultProc = 1;
  PurgeMenuInfo();
  return 0;
}

LRESULT SECBmpMenuPlugIn::OnColorChange(WPARAM, LPARAM) {
  m_bDefaultProc = 1;
  UpdateMenuColors();
  // DrawCheckedGlyphBack builds the brush again from the new colours when it next needs it.
  m_brDither.DeleteObject();
  m_pBmpMgr->LoadAllBitmaps(TRUE);
  return 0;
}

LRESULT SECBmpMenuPlugIn::OnSettingChange(WPARAM, LPARAM) {
  m_bDefaultProc = 1;
  // Emptying the font objects makes CreateMenuFont and CreateBoldMenuFont read the system font
  // again on their next call.
  m_font.DeleteObject();
  m_fontBold.DeleteObject();
  m_pBmpMgr->LoadAllBitmaps(TRUE);
  PurgeMenuInfo();
  // the items are set plain and owner-drawn again, so they are measured anew
  ForEachOwnItem([](HMENU hMenu, int i, const MENUITEMINFO& mii, SECBmpMenuItemInfo*) {
    MENUITEMINFO plain{};
    plain.cbSize = SECGetMenuItemInfoSize();
    plain.fMask = MIIM_FTYPE | MIIM_STRING;
    plain.fType = mii.fType & ~MFT_OWNERDRAW;
    char empty[1] = {0};
    // The menu's own string becomes empty here, but the label is kept in the record, which is what
    // drawing and the destructor use.
    plain.dwTypeData = empty;
    ::SetMenuItemInfo(hMenu, (UINT)i, TRUE, &plain);
    ::SetMenuItemInfo(hMenu, (UINT)i, TRUE, &mii);
  });
  return 0;
}
