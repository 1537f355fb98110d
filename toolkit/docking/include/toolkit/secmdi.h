// SECMDIFrameWnd and SECMDIChildWnd: the docking-aware MDI frame (toolkit
// dock bars, the dock sequence for document frames, docking at a place and
// size) and its child frames; SECWorkbookWnd and SECWorksheetWnd: the
// tabbed form, one sheet tab per child frame below the MDI client.
#pragma once

#include <toolkit/secframe.h>
#include <toolkit/secmsgfilter.h>
#include <toolkit/secptree.h>

#include <platform/mdi.h>

#include <map>
#include <vector>

class SECAutoHideBar;
class SECDockableFrame;

class SECMDIFrameWnd : public CMDIFrameWnd {
  DECLARE_DYNCREATE(SECMDIFrameWnd)
 public:
  SECMDIFrameWnd();
  ~SECMDIFrameWnd() override;

  virtual SECDockBar* CreateDockBar();
  virtual void DockControlBarEx(CControlBar* pBar, const SECDockPos& pos, UINT nDockBarID, const SECDockSize& size);
  virtual void DockControlBarEx(CControlBar* pBar, UINT nDockBarID = 0, int nCol = 0, int nRow = 0,
                                float fPctWidth = 1.0f, int nHeight = 150);
  virtual void FloatControlBar(CControlBar* pBar, int x, int y, DWORD dwStyle = CBRS_ALIGN_TOP);
  void FloatControlBarAt(CControlBar* pBar, int x, int y, DWORD dwStyle = CBRS_ALIGN_TOP);
  // Floats the bar inside the main window, in an MDI child of its own (x or y
  // negative: the next of a cascade from (30, 30)); screen coordinates.
  virtual void FloatControlBarInMDIChild(CControlBar* pBar, int x = -1, int y = -1, DWORD dwStyle = CBRS_ALIGN_TOP);
  virtual CFrameWnd* CreateFloatingMDIChild(DWORD dwStyle, CControlBar* pBar);
  virtual void GetNextDockPosition(UINT& nDockBarID, SECDockPos& pos, SECDockSize& size);
  void EnableDocking(DWORD dwDockStyle, DWORD dwDockBarOption = 0);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void LoadBarState(LPCTSTR lpszProfileName);
  void SetControlBarManager(SECControlBarManager* pManager) { m_pControlBarManager = pManager; }
  SECControlBarManager* GetControlBarManager() const { return m_pControlBarManager; }
  void RecalcLayout(BOOL bNotify = TRUE) override;

  // Docked document frames take part in activation: while one is active it
  // gets commands before the MDI child and its menu shows.
  virtual void ActivateDockableFrame(SECDockableFrame* pFrame, BOOL bForce = FALSE);
  virtual void DeactivateDockableFrame(BOOL bActivateMDIClient = FALSE);
  virtual SECDockableFrame* GetDockableFrameInBar(CControlBar* pBar) const;
  virtual void EnableMaxChildCaptionButtons(BOOL bOn);
  // A document frame in a floating bar draws its own caption in a borderless
  // floating window; docked again it gets back the styles it had.
  virtual void ApplyFloatingStyles(CFrameWnd* pFrame, BOOL bFloating);
  virtual void FitFrameToFloatingWindow(CFrameWnd* pFrame);
  // The custom caption (off unless switched on; refused under visual
  // styles): a gradient with the title's application part in italics.
  // Alignment 0 left, 1 centred, else right.
  BOOL EnableCustomCaption(BOOL bEnable, int nAlignment = 0);
  virtual void CreateCaptionAppFont(CFont& font);
  virtual void CreateCaptionDocFont(CFont& font);
  virtual void PaintCaption();
  CRect CustomCaptionRect() const;
  // The bitmap-menu option (before creation) and the menu plug-in (see
  // SECFrameMenuPlugIn).
  void EnableBmpMenus(BOOL bEnable) { m_menuPlugIn.m_bBmpMenus = bEnable; }
  velmora::foundation::SECWndPlugIn* GetMenuPlugIn() const { return m_menuPlugIn.m_pPlugIn; }
  SECFrameMenuPlugIn m_menuPlugIn;
  // The menu-bar option (before creation): the frame carries a menu bar
  // (the MDI menu bar of toolkit/controls) and its feature in place of a
  // window menu; the bar shows the menu of the active document frame's
  // resource id, else the frame's own.
  void EnableMenuBar(BOOL bEnable) { m_menuPlugIn.m_bMenuBar = bEnable; }
  BOOL HasMenuBar() const { return m_menuPlugIn.m_pMenuBar != nullptr; }
  virtual CControlBar* GetMenuBar() const;
  // The menu bar's menu with a menu bar, else the default menu.
  virtual HMENU GetDefaultMenu();
  // The bar shows the menu of a resource id (-1: the frame's own); nothing
  // without a menu bar.
  virtual void SetMenuBarMenu(UINT nID);
  virtual void UpdateMenuBarButtons();
  // The MDI window list goes into the menu the bar shows.
  virtual void UpdateMenuBarWindowMenu();
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // An all-zero border request tells the menu bar that the in-place item
  // wants no border space.
  BOOL NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder) override;
  // An extra command target (see SECFrameWnd::CreateCommandTarget).
  virtual CCmdTarget* CreateCommandTarget(CRuntimeClass* pClass);
  CCmdTarget* GetCommandTarget() const { return m_pCommandTarget; }
  // The menu of a resource id: the shared menu of the first template with
  // that id, else the frame's table of menus by id; null when none.
  virtual HMENU GetMenuForId(UINT nID);
  // Body of WM_ENTERIDLE: while the toolbars are customized, a dialog's idle
  // time lays out a frame that asks for it.
  virtual void EnterIdle(UINT nWhy, CWnd* pWho);
  // Leaving print preview redraws the whole frame.
  void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;
  // After WM_ACTIVATE: the active view is activated and the foreground
  // window kept where it was (not while the frame restores it itself).
  virtual void NotifyFrameActivation(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  // The frame's own bars go before the frame (floating ones with their frames).
  void DestroyFrameBars();
  // The saved layout applies itself to the frame, or fills itself from it.
  virtual void SetDockState(SECDockState& state) { state.SetDockState(this); }
  virtual void GetDockState(SECDockState& state) { state.GetDockState(this); }
  // The toolbar manager is customizing the toolbars.
  BOOL IsInCustomizeMode() const { return m_pControlBarManager && m_pControlBarManager->IsInCustomizeMode(); }
  CFrameWnd* GetActiveFrame() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnUpdateFrameMenu(HMENU hMenuAlt) override;
  // Remembers FWS_ADDTOTITLE, which the window's style does not keep.
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The frame's own message handling behind its menu plug-in.
  LRESULT FrameWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  afx_msg LRESULT OnExtendContextMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSecGetMenu(WPARAM wParam, LPARAM lParam);
  // Context help (Shift+F1): asked once, the mode starts from the queue (a
  // stale exit request is dropped); the status line says so meanwhile and
  // gets its text back afterwards.
  afx_msg void OnContextHelp();
  // F1 help: the command the menu is on when nothing else is named; the
  // active docked frame or MDI child answers first, then the frame.
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWorkspaceCommand(UINT nID) {}
  afx_msg void OnUpdateWorkspaceCommand(CCmdUI* pCmdUI) {}
  afx_msg void OnSysColorChange();
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnDestroy();
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

 public:
  SECAutoHideBar* m_pAutoHideStrips[4] = {};  // left, top, bottom, right
  std::vector<UINT> m_dockSequence;           // 0 starts a new row
  int m_nDockSequenceIndex;
  CPoint m_ptNextFloat;
  CRect m_rectLastClientArea;
  SECControlBarManager* m_pControlBarManager;
  CPtrList m_listCreatedBars;
  SECDockableFrame* m_pActiveDockableFrame;
  BOOL m_bInActivation = FALSE;  // the frame is restoring the foreground window
  BOOL m_bAddToTitle = FALSE;    // made with FWS_ADDTOTITLE
  CRuntimeClass* m_pFloatingMDIChildClass = nullptr;
  int m_nCaptionAlign = 0;
  BOOL m_bCaptionActive = FALSE;
  BOOL m_bCustomCaption = FALSE;
  CCmdTarget* m_pCommandTarget = nullptr;
  std::map<UINT, HMENU> m_mapMenus;  // menus by resource id, owned
  SECMsgFilter* m_pMsgFilter;
  SECMsgFilter::DescriptorTable m_descriptors;
};

class SECMDIChildWnd : public CMDIChildWnd {
  DECLARE_DYNCREATE(SECMDIChildWnd)
 public:
  SECMDIChildWnd();
  ~SECMDIChildWnd() override;
  SECMDIFrameWnd* GetSECMDIFrame() const { return dynamic_cast<SECMDIFrameWnd*>(GetMDIFrame()); }

  // The caption-button style word (see SECMultiDocTemplate).
  virtual void SetCaptionButtonStyle(int nFlags);
  virtual void RefreshFrameMenu(CWnd* pActivated) { OnUpdateFrameMenu(TRUE, pActivated, m_hMenuAlt); }
  void OnUpdateFrameMenu(BOOL bActive, CWnd* pActivateWnd, HMENU hMenuAlt) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Activation by a click into the child (the docked frames let go).
  void ActivateChild();

  HMENU m_hMenuAlt;
  SECMsgFilter* m_pMsgFilter;
  SECMsgFilter::DescriptorTable m_descriptors;

  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg void OnChildActivate();
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class SECWorksheetWnd;

// The subclassed MDI client: the frame's layout leaves its margins around it.
class SECWorkbookClientWnd : public CWnd {
 public:
  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder) override;
  afx_msg LRESULT OnMDISetMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 public:
  int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
};

#define WM_SEC_ACTIVETABCHANGED (WM_USER + 1101)
#define WM_SEC_CLIENTMENUCHANGED (WM_USER + 1102)

class SECWorkbookWnd : public SECMDIFrameWnd {
  DECLARE_DYNCREATE(SECWorkbookWnd)
 public:
  SECWorkbookWnd();
  ~SECWorkbookWnd() override;

  void SetWorkbookMode(BOOL bOn);
  BOOL GetWorkbookMode() const { return m_bWorkbookMode; }
  void ApplyTabStyle(BOOL bAlternative);

  virtual void GetClientAreaRect(CRect& rect);
  virtual BOOL CanActivateSheet(SECWorksheetWnd* pSheet) { return TRUE; }
  virtual void AddSheet(SECWorksheetWnd* pSheet);
  virtual void RemoveSheet(SECWorksheetWnd* pSheet);
  virtual BOOL TabLabelFits(SECWorksheetWnd* pSheet);
  virtual void GetTabPolygon(SECWorksheetWnd* pSheet, POINT*& pPoints, int& nCount);
  virtual CString GetTabLabel(SECWorksheetWnd* pSheet);
  virtual BOOL GetTabTextRect(const POINT* pPoints, int nIconWidth, CRect& rect);
  virtual void DrawTab(CDC* pDC, SECWorksheetWnd* pSheet);
  virtual void DrawClientBorder(CDC* pDC);
  virtual void DrawTabLabel(CDC* pDC, SECWorksheetWnd* pSheet);
  virtual HICON GetTabIcon(SECWorksheetWnd* pSheet);
  virtual BOOL SetTabIcon(SECWorksheetWnd* pSheet, HICON hIcon, BOOL bRedraw = TRUE);

  BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

  int ComputeTabWidth();
  // The label as drawn in a text rectangle of the given width ("..." when cut).
  CString FitLabel(CDC* pDC, const CString& label, int nWidth) const;
  CRect ClientWindowRect() const;  // the MDI client in frame client coordinates
  int HiddenBefore(SECWorksheetWnd* pSheet) const;
  void InvalidateTab(SECWorksheetWnd* pSheet, BOOL bToTheRight);
  void InvalidateTabStrip();
  SECWorksheetWnd* TabAt(CPoint point, BOOL bSkipActive);

  std::vector<SECWorksheetWnd*> m_arrSheets;
  BOOL m_bWorkbookMode;
  BOOL m_bShowTabIcons;
  CFont m_fontTab;
  SECWorkbookClientWnd* m_pClient;
  CPen m_penHilite, m_penBlack, m_penShadow, m_penFace;
  int m_nTabWidth;
  int m_nTabHeight;
  int m_nBevel;
  int m_nActiveExtraWidth;
  int m_nActiveExtraHeight;
  int m_nMaxTabWidth;
  CRect m_rectLastLayout;
  mutable CString m_strTipText;  // the full label of the tab whose tip shows
  CToolTipCtrl* m_pToolTip;      // the tab tips' control (owned), made with the first worksheet
  BOOL m_bAlternativeTabStyle;
  int m_nLastActiveTab;

  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnActiveTabChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The workbook layout flag the dock bars read (workbook mode, standard style).
extern BOOL g_bSECWorkbookLayout;

class SECWorksheetWnd : public SECMDIChildWnd {
  DECLARE_DYNCREATE(SECWorksheetWnd)
 public:
  SECWorksheetWnd();
  ~SECWorksheetWnd() override;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
              CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  SECWorkbookWnd* GetWorkbook() const { return dynamic_cast<SECWorkbookWnd*>(GetMDIFrame()); }

  HICON m_hTabIcon;
  int m_nTabIndex;
  int m_bPressed;

  afx_msg void OnDestroy();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
