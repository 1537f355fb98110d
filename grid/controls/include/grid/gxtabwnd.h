// Sheet tabs: a window that holds several sheet windows (grid views) and
// shows one at a time.  Below the sheets a row holds the tab beam (scroll
// buttons and one trapezoid tab per sheet), a splitter that shares the row
// between beam and horizontal scroll bar, the bar itself and a size box; a
// vertical bar runs down the right side.  The two bars are shared by all
// sheets (ids 0xEA00 and 0xEA10); each sheet's scroll state is saved and
// restored when the sheets switch.  A double click on the current tab opens
// an edit box that renames it.
#pragma once

#include <grid/gxmsg.h>
#include <grid/gxtabint.h>
#include <platform/controls.h>
#include <platform/gdi.h>
#include <platform/user.h>

// Child windows of the tab window.
enum : UINT {
  GX_IDW_TABHSCROLL = 0xEA00,
  GX_IDW_TABBEAM = 0xEA01,
  GX_IDW_TABVSCROLL = 0xEA10,
  GX_IDW_TABSIZEBOX = 0xEA20,
  GX_IDC_TABRENAME = 23001,
};

class CGXTabBeam;

// One tab of the beam.
class CGXTabInfo : public CObject {
  DECLARE_DYNAMIC(CGXTabInfo)
 public:
  CGXTabInfo();
  ~CGXTabInfo() override;

  int m_nWidth = 60;  // label width plus margin
  CString m_sLabel;
  BOOL m_bSelected = FALSE;  // marked by Ctrl or Shift clicks
  CWnd* m_pSheet = nullptr;
  BOOL m_bDeleteSheet = FALSE;  // the destructor deletes the sheet object
  int m_nUserValue = 0;
  SCROLLINFO m_vScrollInfo{};  // saved scroll state (position in nTrackPos)
  SCROLLINFO m_hScrollInfo{};
  COLORREF m_crFace = 0, m_crSelectedFace = 0;
  CBrush m_brFace, m_brSelectedFace;
  BOOL m_bHot = FALSE;
  // bit 0: an unselected tab is filled with m_brFace; bit 1: a current or
  // marked tab with m_brSelectedFace
  int m_nFlags = 0;
};

class CGXTabBeam : public CWnd {
  DECLARE_DYNCREATE(CGXTabBeam)
 public:
  CGXTabBeam();
  ~CGXTabBeam() override;

 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void CreateFonts();
  void DeleteFonts();
  // Takes the colours from the system and rebuilds the brushes.
  void SetColors();
  // The tab at nIndex; CInvalidArgException outside 0 .. m_nTabs - 1.
  CGXTabInfo& GetTab(int nIndex);
  void EnsureVisible(int nIndex);
  static void FillSolid(CDC* pDC, int x, int y, int cx, int cy, COLORREF cr);
  static void Draw3dButton(CDC* pDC, int x, int y, int cx, int cy, BOOL bPressed);
  static LPCTSTR RegisterWindowClass();
  static void UnregisterWindowClass(HINSTANCE hInst);

  virtual void DrawTab(CDC* pDC, int nTab, BOOL bHotPass);
  virtual void DrawButton(CDC* pDC, int nCode, BOOL bPressed);
  virtual int GetTabLeft(int nTab);
  virtual int TabFromPoint(int x);
  virtual int GetLastVisibleTab();
  virtual void TrackButton(UINT nEndMessage);
  virtual void SelectTabAt(int x, int y);
  virtual int ButtonFromPoint(int x, int y, int nOnly, BOOL bPerform);
  virtual void ScrollTabs(int nCode);
  virtual void InsertTab(BOOL bBeforeCurrent, LPCTSTR lpszLabel, CWnd* pSheet, BOOL bDeleteSheet, int nWidth,
                         int nUserValue);
  virtual void DeleteTab(int nTab);
  virtual void UpdateTabWidth(int nTab);
  virtual int FindTab(const CWnd* pSheet);

  // Options the program does not change (left open for callers).
  void SetButtons(BOOL bShow, int nButtons);
  CWnd* GetNotifyWnd() const;

  CFont* m_pBoldFont = nullptr;
  CFont* m_pNormalFont = nullptr;
  COLORREF m_crCurrentText = 0, m_crText = 0, m_crFace = 0, m_crSelectedFace = 0, m_crBackground = 0;
  CBrush m_brFace, m_brSelectedFace, m_brFrame;
  CPen m_penShadow;
  CObArray m_arrTabs;
  int m_nTabs = 0;
  int m_nCurrent = -1;
  int m_nFirstVisible = 0;
  int m_nMargin = 7;
  int m_nButtonArea = 0;
  int m_nHeight = 0;
  int m_nButtonWidth = 0;
  BOOL m_bShowButtons = TRUE;
  int m_nButtons = 2;
  HCURSOR m_hCursor = nullptr;
  int m_nPressedButton = -1;
  BOOL m_bButtonDown = FALSE;
  BOOL m_bTrackingButton = FALSE;
  int m_nRepaintFrom = -1;
  CWnd* m_pNotifyWnd = nullptr;
  BOOL m_bHotButton[4] = {};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  int ButtonsLeft() const { return m_bShowButtons ? m_nButtonArea + 1 : 0; }
  BOOL IsButtonDisabled(int nCode);
  void OnPaintBeam();
  void OnLButtonDownBeam(UINT nFlags, CPoint pt);
  void OnLButtonDblClkBeam(UINT nFlags, CPoint pt);
  void OnMouseMoveBeam(UINT nFlags, CPoint pt);
  void OnLButtonUpBeam();
  void RedrawButtons();
  void OnMetricsChanged();
};

// The in-place box that renames a tab.
class CGXEditLabelPopup : public CEdit {
  DECLARE_DYNAMIC(CGXEditLabelPopup)
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CGXTabWnd : public CWnd {
  DECLARE_DYNCREATE(CGXTabWnd)
 public:
  explicit CGXTabWnd(CRuntimeClass* pBeamClass = RUNTIME_CLASS(CGXTabBeam));
  ~CGXTabWnd() override;

 protected:
  using CWnd::Create;  // CWnd's general form stays hidden from callers
 public:
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
  virtual CWnd* InsertSheet(CWnd* pSheet, LPCTSTR lpszLabel);
  virtual void RecalcLayout(BOOL bBarRowOnly = FALSE);
  void ActivateSheet(CWnd* pSheet);
  CWnd* GetActiveSheet() const { return m_pActiveSheet; }
  CGXTabBeam& GetBeam() const { return *m_pBeam; }
  // The sheet's label; null for a window that has no tab.
  LPCTSTR GetTabName(const CWnd* pSheet);
  void SetTabName(int nTab, LPCTSTR lpszLabel, BOOL bNotify = FALSE);
  void SetTabName(const CWnd* pSheet, LPCTSTR lpszLabel, BOOL bNotify = FALSE);
  void GetSheetRect(LPRECT lpRect);
  BOOL CanSwitchSheet(int nTab);
  void SaveScrollState(int nTab);
  void RestoreScrollState(int nTab);
  // The frame whose size grip the size box is; null when none.
  CWnd* GetSizeGripFrame();
  CEdit* GetRenamePopup() const { return m_pEditPopup; }
  static LPCTSTR RegisterWindowClass();
  static void UnregisterWindowClass(HINSTANCE hInst);

  BOOL m_bShowHorzBar = TRUE;
  BOOL m_bShowVertBar = TRUE;
  CGXTabBeam* m_pBeam = nullptr;
  CWnd* m_pActiveSheet = nullptr;
  int m_nBeamWidth = 0;
  int m_nLastWidth = 0;
  int m_nSplitterWidth = 6;
  int m_cyHScroll = 0;
  int m_nBarHeight = 0;
  BOOL m_bTracking = FALSE;
  BOOL m_bCreated = FALSE;
  CGXEditLabelPopup* m_pEditPopup = nullptr;
  CBrush m_brBackground;
  CRuntimeClass* m_pBeamClass;
  BOOL m_bClientEdge = FALSE;
  int m_nBeamRatio = 0;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnBeginRename(int nTab);
  void OnEndRename();
  void OnCancelRename();
  void OnTabSelected(int nTab);
  void OnSizeTabWnd(UINT nType, int cx, int cy);
  void OnPaintTabWnd();
  void OnNcPaintTabWnd();
  void OnLButtonDownTabWnd(CPoint pt);
  void OnMouseMoveTabWnd(CPoint pt);
  void OnLButtonUpTabWnd();
  BOOL OnSetCursorTabWnd();
  void OnSysColorChangeTabWnd();
  void OnWinIniChangeTabWnd();
  CRect SplitterRect();
  void ReadMetrics();
  HCURSOR SplitCursor();

  CScrollBar m_wndHScroll, m_wndVScroll, m_wndSizeBox;
  HCURSOR m_hSplitCursor = nullptr;
};

// The window's parent when it is a tab window (bDirectParent: only the
// direct parent is looked at; else the nearest tab-window ancestor).
CGXTabWnd* GetParentTabWnd(const CWnd* pWnd, BOOL bDirectParent);

// The grid library's name exchange with the sheet tabs.
class CGXTabWndInterface : public CGXAbstractTabWndInterface {
 public:
  void AccessTabName(CWnd* pSheet, CString& name, BOOL bSet) override;
  CString GetTabNameAt(CWnd* pSheet, int nTab) override;
};
