// SECCustomToolBar: the toolkit's toolbar. A dockable control bar holding an
// ordered list of button objects that it lays out in rows itself, paints,
// turns into commands and keeps up to date through command updates.
#pragma once

#include <toolkit/sbarcore.h>
#include <toolkit/tbtnstd.h>

#include <vector>

#define SEC_TBTIMER_HOT 57346

class SECCustomToolBar : public SECControlBar {
  DECLARE_DYNAMIC(SECCustomToolBar)
 public:
  typedef std::vector<SECStdBtn*> SECBtnArray;

  // One row of a wrap pass: the last button of the row, whether the row ends
  // at a separator that is its last entry, its width and height.
  struct RowInfo {
    int nLast = 0;
    BOOL bSeparator = FALSE;
    int nWidth = 0;
    int nHeight = 0;
  };

  SECCustomToolBar();
  ~SECCustomToolBar() override;

  virtual BOOL CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle = nullptr);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle = nullptr) {
    return CreateEx(0, pParentWnd, dwStyle, nID, lpszTitle);
  }
  virtual BOOL RemoveButton(int nIndex, BOOL bNoUpdate = FALSE);
  virtual void InsertButton(int nIndex, UINT nID, BOOL bSeparator, BOOL bNoUpdate = FALSE);
  virtual int GetImageIndex(UINT nID) const;
  virtual void RecalcButtonSizes();
  virtual BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  virtual void SizeToParent();
  virtual BOOL BalanceRows(int nRows, RowInfo* pRows);
  virtual void RemoveAllButtons();
  virtual BOOL IsCoolLook() const { return (m_dwExStyle & CBRS_EX_COOL) != 0; }
  virtual int GetImageWidth() const { return m_cxImage; }
  virtual int GetImageHeight() const { return m_cyImage; }
  virtual int GetButtonWidth() const { return GetImageWidth() + 7; }
  virtual int GetButtonHeight() const { return GetImageHeight() + 7; }
  virtual int GetSeparatorWidth() const { return (GetImageWidth() + 8) / 3; }
  virtual int GetSeparatorHeight() const { return GetButtonHeight(); }
  virtual int WrapRows(int nWidth, RowInfo* pRows);
  virtual CSize CalcWrapLayout(int nLength, BOOL bByHeight);
  virtual CSize CalcLayout(int nLength, DWORD dwMode);
  virtual void InvalidateButton(int nIndex);
  virtual int HitTest(int x, int y, CRect* pRect = nullptr) const;
  virtual void UpdateButtonCmdUI(int nIndex);
  virtual SECStdBtn* CreateButton(UINT nID, SECCustomToolBar* pOwner = nullptr);
  virtual SECStdBtn* CreateSeparator(SECCustomToolBar* pOwner = nullptr);

  // The glyph size the button sizes derive from (16 x 15 until set).
  void SetImageSize(int cx, int cy);
  void SetCustomizeMode(DWORD dwMode);
  BOOL InCustomizeMode() const { return m_bCustomize != 0; }
  void SetVertical(BOOL bVertical);
  int GetBtnCount() const { return (int)m_btns.size(); }
  SECStdBtn* GetButton(int nIndex) const { return m_btns[nIndex]; }
  void GetButtonRect(int nIndex, CRect& rect) const { rect = m_btns[nIndex]->GetRect(); }
  DWORD GetButtonState(int nIndex) const { return m_btns[nIndex]->m_nStyle; }
  void SetButtonState(int nIndex, DWORD dwState);
  int FindButton(const SECStdBtn* pBtn) const;
  UINT GetButtonId(int nIndex) const { return m_btns[nIndex]->m_nID; }
  // Changes the state of every button with that id (kind 1: set and clear bits).
  void ModifyButtonsById(UINT nID, int nKind, DWORD dwSet, DWORD dwClear, BOOL bEverywhere);
  int GetHotButton() const { return m_nHot; }
  // Measures rows of a wrap pass: the widest row and the summed heights with
  // the gap below every row that ends at a separator.
  CSize MeasureRows(int nRows, const RowInfo* pRows) const;

  // the platform's and the control bar's operations
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;
  void DrawBorders(CDC* pDC, CRect& rect) override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  void AdjustRectForGripper(CRect& rect, BOOL bHorz) override;

  // the process-wide flag raised while a toolbar command is being sent
  static BOOL s_bSendingCommand;

  int m_nSepSize = 8;
  int m_nActive = -1;
  int m_nHot = -1;
  int m_nMenuBtn = -1;
  DWORD m_bCustomize = 0;
  BOOL m_bVertical = FALSE;
  BOOL m_bFloatStale = TRUE, m_bHorzStale = TRUE, m_bVertStale = TRUE;
  CSize m_sizeHorz, m_sizeVert, m_sizeFloatCache;
  DWORD m_dwOptions = 0;
  int m_nMaxBtnWidth = 0;
  int m_nMaxBtnHeight = 0;
  int m_cxImage = 16, m_cyImage = 15;
  SECBtnArray m_btns;

 protected:
  void SetHot(int nIndex);
  void UpdateHotButton(CPoint point);
  void CentreRow(int nFirst, int nLast, int nRowHeight);

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnCancelMode();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnSizeParentMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The command-update object of one toolbar button.
class SECCustomToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
};
