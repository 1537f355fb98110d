// SECAutoHideBar: the thin strip along each side of a toolkit frame that
// holds a button per auto-hidden bar of that side; hidden while empty.
#pragma once

#include <toolkit/sdockcnt.h>

#include <vector>

class SECAutoHideBar;

// One strip button: the auto-hidden bar it stands for.
class SECAutoHideBarBtn {
 public:
  CString m_strLabel;
  UINT m_nSide = 0;
  HWND m_hWndBar = nullptr;
  BOOL m_bSelected = FALSE;
  CRect m_rect;
  SECAutoHideBar* m_pStrip = nullptr;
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
  void ShowOrHide();

  std::vector<SECAutoHideBarBtn*> m_arrButtons;
  int m_nThickness;
  COLORREF m_crBack;

  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {}
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point) {}
  DECLARE_MESSAGE_MAP()
};
