// SECCustomToolBar: the toolkit's toolbar. A dockable control bar holding an
// ordered list of button objects that it lays out in rows itself, paints,
// turns into commands and keeps up to date through command updates.
#pragma once

#include <toolkit/sbarcore.h>
#include <toolkit/secbmpmgr.h>
#include <toolkit/tbtnstd.h>

#include <vector>

#define SEC_TBTIMER_HOT 57346

// Notifications of a toolbar in menu mode to its owner (WM_NOTIFY with the
// buttons' NMTOOLBAR record): a menu button asks for its pop-up (the point in
// the record's button-rectangle fields), asks to close it, the bar enters and
// leaves menu mode (item -1).
#define SECTBN_MENUDROPDOWN (-2120)
#define SECTBN_MENUCLOSEUP (-2121)
#define SECTBN_MENUMODE (-2122)
#define SECTBN_ENDMENUMODE (-2123)

class SECToolBarManager;
class SECCustomToolBarInfoEx;
class SECReBar;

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

 protected:
  using CWnd::CreateEx;  // the base's general form stays hidden from callers
 public:
  virtual BOOL CreateEx(DWORD dwExStyle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle = nullptr);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle = nullptr) {
    return CreateEx(0, pParentWnd, dwStyle, nID, lpszTitle);
  }
  // The control bar's full form: the toolbar's own window class and an
  // empty rectangle whatever is given, the style with CBRS_HIDE_INPLACE.
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, UINT nID, DWORD dwStyle, DWORD dwExStyle, const RECT& rect,
              CWnd* pParentWnd, CCreateContext* pContext = nullptr) override;
  using SECControlBar::Create;
  virtual BOOL RemoveButton(int nIndex, BOOL bNoUpdate = FALSE);
  virtual void InsertButton(int nIndex, UINT nID, BOOL bSeparator, BOOL bNoUpdate = FALSE);
  // The glyph index of a command (0 when it has none); *phBitmap its strip.
  virtual int GetImageIndex(UINT nID, HBITMAP* phBitmap = nullptr) const;
  virtual void RecalcButtonSizes();
  virtual BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  virtual void SizeToParent();
  virtual BOOL BalanceRows(int nRows, RowInfo* pRows);
  virtual void RemoveAllButtons();
  virtual BOOL IsCoolLook() const { return (m_dwExStyle & CBRS_EX_COOL) != 0; }
  virtual int GetImageWidth() const { return m_pBmpMgr->GetImageSize().cx; }
  virtual int GetImageHeight() const { return m_pBmpMgr->GetImageSize().cy; }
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
  // The button class tables of a toolbar without a manager (not owned).
  void SetButtonMaps(const SECBtnMapEntry* pMap, const SECBtnMapEntry* pOwnMap = nullptr) {
    m_pBtnMap = pMap;
    m_pOwnBtnMap = pOwnMap;
  }
  // The entry of a command id in the tables (the manager's, else the
  // bar's), or null.
  const SECBtnMapEntry* FindButtonClass(UINT nID) const;
  virtual BOOL IsCopyDrag() const { return ::GetKeyState(VK_CONTROL) < 0; }
  virtual BOOL AcceptsDrops() const { return TRUE; }
  // Drag customisation: drags the button from the point (client
  // coordinates) and drops it where the user lets go.
  virtual BOOL DragButton(int nIndex, int x, int y);
  // The drag of one button (the source toolbar may be none; the point is in
  // the tracking window's client coordinates); TRUE unless the drop failed.
  static BOOL DragButtonImpl(SECToolBarManager* pMgr, SECStdBtn* pBtn, int nIndex, CPoint point,
                             SECCustomToolBar* pSource, CWnd* pTrack, BOOL bCopy);
  // Drops a copy of the button (or moves the selected one of its toolbar)
  // at the rectangle (client coordinates). FALSE only when taking the button
  // from its toolbar emptied and destroyed that toolbar.
  virtual BOOL DropButton(CRect rectDrop, SECStdBtn* pBtn, BOOL bCopy, BOOL bNoUpdate = FALSE);

  // The glyph size the buttons are sized from while the bar's glyphs come
  // from no toolbar template (a template's glyph size wins).
  void SetImageSize(int cx, int cy);
  // The glyphs (shared with a manager's other toolbars): takes a reference.
  void SetBitmapManager(SECBmpMgr* pMgr);
  SECBmpMgr* GetBitmapManager() const { return m_pBmpMgr; }
  BOOL GetGlyph(UINT nID, HBITMAP& hBitmap, int& nImage) const { return m_pBmpMgr->GetGlyph(nID, hBitmap, nImage); }
  SECToolBarManager* GetToolBarMgr() const;
  // Tells the manager's customisation pages about this toolbar (codes of
  // "WM_BARNOTIFY").
  void NotifyManager(int nCode);
  // The customisation selection.
  void SelectButton(int nIndex, BOOL bRedraw = TRUE);
  void SelectButtonObject(SECStdBtn* pBtn, BOOL bRedraw = TRUE);
  void ClearSelection(BOOL bRedraw = TRUE);
  // The selected button's index, or -1.
  int GetSelectedIndex() const;
  virtual HFONT GetFont() const { return m_hFont; }
  virtual HFONT GetMenuFont() const { return nullptr; }
  virtual BOOL IsInMenuMode() const { return m_bMenuMode; }

  // Menu mode: the menu button (a text or menu button, kinds 3 and 4) and
  // its pop-up, which the owner runs.
  // The button becomes the menu button and asks for its pop-up at (x, y).
  virtual void OpenButtonMenu(SECStdBtn* pBtn, int x, int y);
  // Ends menu mode when on; presses the button (kinds 3 and 4 only) at its
  // top-left corner after cancelling the previous menu button's press.
  virtual void ActivateMenuButton(int nIndex);
  // The button becomes the hot menu button in menu mode (-1: none).
  virtual void SetMenuButton(int nIndex);
  // The menu button (kinds 3 and 4, not hidden) under a client point, or -1.
  virtual int MenuButtonFromPoint(CPoint point) const;
  virtual void EndMenuMode();
  virtual int FirstMenuButton() const;
  virtual int LastMenuButton() const;
  // The first text button (kind 3), or -1.
  virtual int FirstTextButton() const;
  // The next menu button from the menu button (from the ends without one),
  // round the bar; -1 when there is none.
  virtual int NextMenuButton(BOOL bForward) const;
  // A mouse message while a menu button is open: moving onto another menu
  // button activates it, onto anything else of the bar closes the pop-up, a
  // press on the open button closes it. TRUE when the bar took the message.
  virtual BOOL FilterMenuMouse(UINT message);
  // The open menu button goes back to its plain look.
  virtual void CancelMenuButton();
  // A notification of the bar itself (item -1) to the owner.
  void SendBarNotify(int nCode);
  // In a rebar, a stretching toolbar (CBRS_EX_UNIDIRECTIONAL) makes its
  // band's minimum height its height and, when given, its minimum width its
  // width (src/secrebar.cpp).
  virtual void UpdateReBarBand(SECReBar* pReBar, CSize size);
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
  void OnGetBarInfo(SECControlBarInfo* pInfo) override;
  void OnSetBarInfo(SECControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;
  void DelayShow(BOOL bShow) override;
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
  // the process-wide flag raised while an Alt drag runs
  static BOOL s_bAltDrag;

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
  SECBtnArray m_btns;
  BOOL m_bMenuMode = FALSE;
  const SECBtnMapEntry* m_pBtnMap = nullptr;
  const SECBtnMapEntry* m_pOwnBtnMap = nullptr;
  SECBmpMgr* m_pBmpMgr;
  SECBtnDrawContext* m_pOwnDrawContext = nullptr;
  HFONT m_hFont;

 protected:
  void SetHot(int nIndex);
  void SetMenuHot(int nIndex, BOOL bHot, BOOL bRepaint);
  BOOL CreateToolBarWindow(CWnd* pParentWnd, LPCTSTR lpszTitle, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                           CCreateContext* pContext);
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
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnSysColorChange();
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnNoDelayHide(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddButtons(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeleteButton(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNcPaint() {}
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg LRESULT OnDestroySelf(WPARAM wParam, LPARAM lParam);
  SECBtnDrawContext& DrawContext();
  DECLARE_MESSAGE_MAP()
};

// The palette of the Commands page: a toolbar always in customize mode whose
// buttons are copied, never moved, and which takes no drops.
class SECCustomizeToolBar : public SECCustomToolBar {
  DECLARE_DYNAMIC(SECCustomizeToolBar)
 public:
  SECCustomizeToolBar() { m_bCustomize = 1; }
  BOOL IsCopyDrag() const override { return TRUE; }
  BOOL AcceptsDrops() const override { return FALSE; }
  virtual void LayoutInRect(const CRect& rect);
};

// The window under a screen point when it is a customizable toolbar, or the
// toolbar inside a floating frame there; else null.
SECCustomToolBar* SECToolBarFromPoint(CPoint ptScreen);

// The command-update object of one toolbar button.
class SECCustomToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
};
