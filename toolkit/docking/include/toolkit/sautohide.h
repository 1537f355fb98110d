// SECAutoHideBar: the thin strip along each side of a toolkit frame that
// holds a button per auto-hidden bar of that side (hidden while empty), and
// SECAutoHideBarBtn, the button that slides its bar out while the pointer
// rests on it or on the bar.
#pragma once

#include <toolkit/sdockcnt.h>
#include <toolkit/secplugin.h>

#include <vector>

class SECAutoHideBar;

class SECAutoHideBarBtn : public CWnd {
 public:
  SECAutoHideBarBtn();
  ~SECAutoHideBarBtn() override;
  // The bar the button stands for, when its window still exists.
  SECControlBar* GetBar() const;
  // Whether the strip of a vertical side holds it.
  BOOL IsVerticalSide() const { return m_nSide == SEC_IDW_DOCKBAR_LEFT || m_nSide == SEC_IDW_DOCKBAR_RIGHT; }

  BOOL m_bTracking;
  BOOL m_bHot;
  BOOL m_bSelected;
  CRect m_rect;  // in strip coordinates
  CString m_strLabel;
  UINT m_nSide;  // the dock bar id of the side
  HWND m_hWndBar;
  CSize m_sizeIcon;
  SECAutoHideBar* m_pStrip;
  SECIcon m_icon;

  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

class SECAutoHideBar : public SECControlBar {
  DECLARE_DYNCREATE(SECAutoHideBar)
 public:
  SECAutoHideBar();
  ~SECAutoHideBar() override;

  virtual BOOL CreateStrip(CFrameWnd* pFrame, DWORD dwAlignStyle);
  void EnableDocking(DWORD dwDockStyle) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  virtual void AddButton(CControlBar* pBar);
  virtual void RemoveButton(CControlBar* pBar);
  virtual void LayoutButtons();
  virtual void SelectButton(SECAutoHideBarBtn* pButton);
  int GetButtonCount() const { return int(m_arrButtons.size()); }
  SECAutoHideBarBtn* FindButton(HWND hWndBar) const;
  void ShowOrHide();
  // The dock bar id of the strip's side.
  UINT GetSide() const;

  std::vector<SECAutoHideBarBtn*> m_arrButtons;
  CFont m_fontHorz;
  CFont m_fontVert;
  int m_nTextHeight;
  int m_nItemHeight;
  int m_nTextOffset;
  int m_nThickness;
  COLORREF m_crBack;

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {}
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point) {}
  DECLARE_MESSAGE_MAP()

 private:
  void CreateFonts();
};

// The frame's four strips in the order the sliding rule searches them.
class SECMDIFrameWnd;
SECAutoHideBar* SECGetAutoHideStrip(CFrameWnd* pFrame, UINT nSide);
