// Push buttons that paint themselves: SECOwnerDrawButton (classic 3-D or
// flat look, double-buffered), SECBitmapButton (a glyph beside, above or
// below the caption), SECMenuButton (drops a pop-up menu) and SECWellButton
// (drops a colour well and reports the chosen colour to its parent with
// message 0x465).
#pragma once

#include <platform/controls.h>
#include <platform/commdlg.h>
#include <platform/dialog.h>
#include <platform/menu.h>
#include <toolkit/secbmpmgr.h>
#include <toolkit/secres.h>

// A colour chosen in a well (wParam the control id, lParam the COLORREF).
#define SEC_WM_COLORCHANGED 0x465
// Posted by a dropped well to its button: open the colour dialog.
#define SEC_WM_OTHERCOLOR 0x466

namespace velmora::foundation {

class SECPopupColorWell;

class SECOwnerDrawButton : public CButton {
  DECLARE_DYNAMIC(SECOwnerDrawButton)
 public:
  SECOwnerDrawButton();

  virtual BOOL AttachButton(int nCtlID, CWnd* pParentWnd, DWORD dwBtnStyle = 0);
  virtual BOOL CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                            DWORD dwBtnStyle = 0);
  // The button's action (a click, Space or Enter).
  virtual void OnClicked() {}
  // Adds the style bits (with BS_OWNERDRAW) to the window style: no bit is
  // ever removed.
  virtual LRESULT SetButtonStyle(DWORD dwStyle, LPARAM lRedraw);
  virtual void SetFlat(BOOL bFlat) { m_bFlat = bFlat; }
  virtual BOOL IsFlat() const { return m_bFlat; }
  virtual void PrepareDC(CDC* /*pDC*/, CDC* /*pMemDC*/) {}
  // Draws the frame; returns the rectangle left for the contents.
  virtual CRect DrawFrame(CDC* pDC, LPDRAWITEMSTRUCT lpDIS);
  virtual void RestoreDC(CDC* /*pDC*/, CDC* /*pMemDC*/) {}
  virtual void DrawDisabled(CDC* pDC, int cx, int cy);
  virtual void DrawFocusRect(CDC* pDC, const CRect& rect) = 0;
  virtual void DrawFocus(CDC* pDC, LPDRAWITEMSTRUCT lpDIS);
  virtual void DrawContent(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& rect) = 0;
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDIS);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  BOOL m_bWin4;
  BOOL m_bFlat = FALSE;
  LRESULT m_lSavedDefId = 0;
  DWORD m_dwSavedDefStyle = 0;
  DWORD m_dwBtnStyle = 0;
  BOOL m_bHot = FALSE;

  static COLORREF s_clrShadow, s_clrHilite, s_clrFace, s_clrDkShadow, s_clrFrame;
  static void UpdateColors();

 protected:
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSysColorChange();
  afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class SECBitmapButton : public SECOwnerDrawButton {
  DECLARE_DYNAMIC(SECBitmapButton)
 public:
  enum Align { Al_Left = 0, Al_Right = 1, Al_Top = 2, Al_Bottom = 3, Al_Center = 4 };

 protected:
  using SECOwnerDrawButton::AttachButton;  // the base's general form stays hidden from callers
 public:
  virtual BOOL AttachButton(int nCtlID, int nAlign, LPCTSTR lpszBitmap, CWnd* pParentWnd, DWORD dwBtnStyle = 0);
  virtual BOOL AttachButton(int nCtlID, int nAlign, UINT nBitmap, CWnd* pParentWnd, DWORD dwBtnStyle = 0) {
    return AttachButton(nCtlID, nAlign, MAKEINTRESOURCE(nBitmap), pParentWnd, dwBtnStyle);
  }

 protected:
  using SECOwnerDrawButton::CreateButton;  // the base's general form stays hidden from callers
 public:
  virtual BOOL CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, int nAlign, LPCTSTR lpszBitmap, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, DWORD dwBtnStyle = 0);
  virtual BOOL CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, int nAlign, UINT nBitmap, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, DWORD dwBtnStyle = 0) {
    return CreateButton(lpszCaption, dwStyle, nAlign, MAKEINTRESOURCE(nBitmap), rect, pParentWnd, nID, dwBtnStyle);
  }
  virtual void LayoutButton();
  void SetMargins(int cx, int cy);
  CSize GetMargins() const { return CSize(m_cxMargin, m_cyMargin); }
  // Loads another glyph; the old one stays when loading fails.
  BOOL SetBitmap(LPCTSTR lpszBitmap);
  BOOL SetBitmap(UINT nBitmap) { return SetBitmap(MAKEINTRESOURCE(nBitmap)); }
  void SizeToContent();
  void DrawContent(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& rect) override;
  void DrawFocusRect(CDC* pDC, const CRect& rect) override;

  CString m_strBitmap;
  CBitmap m_bitmap;
  int m_cxMargin = 5, m_cyMargin = 5;
  CRect m_rectImage, m_rectText;
  int m_nAlign = Al_Left;

 protected:
  CSize BitmapSize() const;
  CFont* ButtonFont();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysColorChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class SECMenuButton : public SECBitmapButton {
  DECLARE_DYNAMIC(SECMenuButton)
 public:
  enum { Dir_Down = 0, Dir_Right = 1 };

 protected:
  using SECBitmapButton::AttachButton;  // the base's general form stays hidden from callers
 public:
  virtual BOOL AttachButton(int nCtlID, CWnd* pParentWnd, HMENU hMenu, int nDirection = Dir_Down, DWORD dwBtnStyle = 0);

 protected:
  using SECBitmapButton::CreateButton;  // the base's general form stays hidden from callers
 public:
  virtual BOOL CreateButton(LPCTSTR lpszCaption, DWORD dwStyle, HMENU hMenu, int nDirection, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, DWORD dwBtnStyle = 0);
  virtual void SetMenuInfo(LPCTSTR lpszCaption, HMENU hMenu, int nDirection, UINT& nBitmap);
  void SetMenu(HMENU hMenu);
  void SetDirection(int nDirection) { m_nDirection = nDirection; }
  int GetDirection() const { return m_nDirection; }
  void OnClicked() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CMenu m_menu;
  int m_nDirection = Dir_Down;
  BOOL m_bTracking = FALSE;
  BOOL m_bDraw = TRUE;
  BOOL m_bKeyUp = TRUE;

 protected:
  void PostNcDestroy() override;
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

class SECWellButton : public SECOwnerDrawButton {
  DECLARE_DYNAMIC(SECWellButton)
 public:
  SECWellButton();
  ~SECWellButton() override;

  virtual void SetColorDialogFlags(DWORD dwFlags) { m_dwDialogFlags = dwFlags; }
  virtual DWORD GetColorDialogFlags() const { return m_dwDialogFlags; }
  virtual void SetCustomColors(COLORREF* pColors) { m_pCustomColors = pColors; }
  virtual void ResetPalette();
  virtual void DropDown();
  void SetPaletteMode(BOOL bOn) { m_bPaletteMode = bOn; }
  void ShowOtherButton(BOOL bShow) { m_bShowOther = bShow; }
  void SetColor(COLORREF clr);
  COLORREF GetColor() const { return m_clr; }
  void SetPopupWell(SECPopupColorWell* pWell);
  SECPopupColorWell* GetPopupWell() const { return m_pWell; }

  void OnClicked() override;
  void PrepareDC(CDC* pDC, CDC* pMemDC) override;
  void RestoreDC(CDC* pDC, CDC* pMemDC) override;
  void DrawContent(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, const CRect& rect) override;
  void DrawFocusRect(CDC* pDC, const CRect& rect) override;

  SECPopupColorWell* m_pWell;
  CPalette m_palette;
  COLORREF m_clr = RGB(0, 0, 0);
  CPalette* m_pOldPalette = nullptr;
  CPalette* m_pOldMemPalette = nullptr;
  BOOL m_bPaletteMode = FALSE;
  BOOL m_bShowOther = TRUE;
  DWORD m_dwDialogFlags = CC_RGBINIT | CC_FULLOPEN;
  COLORREF* m_pCustomColors = nullptr;

 protected:
  afx_msg LRESULT OnColorChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOtherColor(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

}  // namespace velmora::foundation

using velmora::foundation::SECBitmapButton;
using velmora::foundation::SECMenuButton;
using velmora::foundation::SECOwnerDrawButton;
using velmora::foundation::SECWellButton;
