// The toolkit's frame docking operations (on SECFrameWnd and, through the
// same routines, on the MDI frame): toolkit dock bars, docking at a row and
// column with a size, docking back, floating clamped to the monitor, and
// showing and hiding bars.
#pragma once

#include <toolkit/sdockstate.h>
#include <toolkit/secplugin.h>

namespace sec_docking {
// The dock bar of a side by alignment bits (top, bottom, left, right tested in that order).
SECDockBar* DockBarForAlignment(CFrameWnd* pFrame, DWORD dwAlign);
CDockBar* DockBarByID(CFrameWnd* pFrame, UINT nID);
void EnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, DWORD dwOption);
// The frame's menu bar, when it is not docked yet, leads the top dock bar in
// a row of its own (nothing without a top dock bar).
void DockMenuBar(CFrameWnd* pFrame, CControlBar* pBar);
void DockControlBar(CFrameWnd* pFrame, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
void ReDockControlBar(CFrameWnd* pFrame, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
void DockControlBarEx(CFrameWnd* pFrame, CControlBar* pBar, const SECDockPos& pos, UINT nDockBarID,
                      const SECDockSize& size, DWORD dwMode, bool bShortForm);
// x, y in screen coordinates; bClamp keeps 10 pixels on the monitor and
// moves a bar already alone in its floating frame.
void FloatControlBar(CFrameWnd* pFrame, CControlBar* pBar, int x, int y, DWORD dwStyle, bool bClampAndShortcut);
void ShowControlBar(CFrameWnd* pFrame, CControlBar* pBar, BOOL bShow, BOOL bDelay);
// A document frame hosted by the bar takes the floating window's frame
// styles (or gets its own back); the MDI frame's rule, nothing for others.
void DocumentFrameStyles(CFrameWnd* pFrame, CControlBar* pBar, BOOL bFloating);
// A floating document frame covers its floating window.
void FitDocumentFrame(CFrameWnd* pFrame, CControlBar* pBar);
// The custom caption of the frames: the caption bar less the system's
// buttons (window coordinates), whether it may be painted (Windows 4 on,
// no visual styles), and the painting itself (FALSE when no memory bitmap
// could be made). Alignment 0 left, 1 centred, else right.
CRect CustomCaptionRect(const CWnd* pFrame);
BOOL CanPaintCustomCaption();
BOOL PaintCustomCaption(CWnd* pFrame, CFont& appFont, CFont& docFont, int nAlign, BOOL bActive);
void CreateCaptionFont(CFont& font, BOOL bItalic);
void CaptionFrameChanged(CWnd* pFrame);
}  // namespace sec_docking

// A frame's menu bar as the frame sees it (toolkit/controls makes it): the
// bar window, its feature (the frame's menu plug-in) and the upkeep the
// frame asks of them.  The link owns the feature; the bar deletes itself
// with its window.
class SECMenuBarLink {
 public:
  virtual ~SECMenuBarLink() = default;
  virtual velmora::foundation::SECWndPlugIn* GetFeature() = 0;
  virtual CControlBar* GetBar() = 0;
  // The bar shows a menu (not owned) as the menu of the resource id.
  virtual void ShowMenu(HMENU hMenu, UINT nID) = 0;
  // The bar shows the menu of a resource id from its own table or the
  // program's resources; FALSE when there is none.
  virtual BOOL ShowMenuByID(UINT nID) = 0;
  virtual HMENU GetMenu() const = 0;
  virtual UINT GetMenuID() const = 0;
  // The maximized MDI child's icon and caption buttons follow the child.
  virtual void UpdateButtons() = 0;
  virtual void SetEmptyBorderSpace(BOOL bEmpty) = 0;
};

// The menu options of the toolkit's frames. The bitmap-menu option: with it
// on before the frame is created, the frame makes its menu plug-in after
// WM_CREATE (the maker that toolkit/controls registers: the bitmap-menu
// plug-in, with the glyphs of the frame's toolbar manager when it has one),
// offers it every message and pre-translated message first, and deletes it
// when its window is destroyed.  The menu-bar option (before creation) makes
// the frame's menu bar and its feature instead, through the menu-bar maker;
// the feature is then the frame's plug-in.  Nothing happens without a
// registered maker.
class SECFrameMenuPlugIn {
 public:
  using Maker = velmora::foundation::SECWndPlugIn* (*)(CFrameWnd* pFrame);
  using MenuBarMaker = SECMenuBarLink* (*)(CFrameWnd* pFrame);
  static void SetMaker(Maker fn);
  static void SetMenuBarMaker(MenuBarMaker fn);
  ~SECFrameMenuPlugIn();
  // Before the frame handles a message: TRUE when the plug-in answered it.
  BOOL Before(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // After the frame handled it (WM_CREATE makes the plug-in).
  void After(CFrameWnd* pFrame, UINT message, LRESULT result);
  // With the menu-bar option, makes the menu bar and its feature now (once),
  // for a frame that needs its bar before its WM_CREATE has ended (a saved
  // layout that places it). The bar's link, or null.
  SECMenuBarLink* MakeMenuBar(CFrameWnd* pFrame);
  BOOL PreTranslate(MSG* pMsg);
  void Release();

  // The menu of the frame's resource id that the menu bar shows (owned),
  // loaded when the bar is made.
  HMENU MenuBarMenu(UINT nIDResource);

  BOOL m_bBmpMenus = FALSE;
  BOOL m_bMenuBar = FALSE;
  velmora::foundation::SECWndPlugIn* m_pPlugIn = nullptr;
  SECMenuBarLink* m_pMenuBar = nullptr;
  HMENU m_hMenuBarMenu = nullptr;
};

class SECFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(SECFrameWnd)
 public:
  SECFrameWnd();
  ~SECFrameWnd() override;

  virtual SECDockBar* CreateDockBar();
  void EnableDocking(DWORD dwDockStyle, DWORD dwDockBarOption = 0);
  virtual void DockControlBarEx(CControlBar* pBar, UINT nDockBarID = 0, int nCol = 0, int nRow = 0,
                                float fPctWidth = 1.0f, int nHeight = 150);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  virtual void FloatControlBar(CControlBar* pBar, int x, int y, DWORD dwStyle = CBRS_ALIGN_TOP);
  void FloatControlBar(CControlBar* pBar, CPoint pt, DWORD dwStyle = CBRS_ALIGN_TOP) {
    FloatControlBar(pBar, pt.x, pt.y, dwStyle);
  }
  void FloatControlBarAt(CControlBar* pBar, int x, int y, DWORD dwStyle = CBRS_ALIGN_TOP);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void LoadBarState(LPCTSTR lpszProfileName);

  // The custom caption (off unless switched on; refused under visual
  // styles): a gradient with the title's application part in italics.
  BOOL EnableCustomCaption(BOOL bEnable, int nAlignment = 0);
  virtual void CreateCaptionAppFont(CFont& font);
  virtual void CreateCaptionDocFont(CFont& font);
  virtual void PaintCaption();
  CRect CustomCaptionRect() const;
  // An extra command target of the class (owned; replaces an earlier one):
  // commands reach it before the frame's own routing, and the frames inside
  // this one that have none of their own use it too. Null when the class
  // makes no command target.
  virtual CCmdTarget* CreateCommandTarget(CRuntimeClass* pClass);
  CCmdTarget* GetCommandTarget() const { return m_pCommandTarget; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The bitmap-menu option (before creation) and the menu plug-in.
  void EnableBmpMenus(BOOL bEnable) { m_menuPlugIn.m_bBmpMenus = bEnable; }
  velmora::foundation::SECWndPlugIn* GetMenuPlugIn() const { return m_menuPlugIn.m_pPlugIn; }
  SECFrameMenuPlugIn m_menuPlugIn;
  // The menu-bar option (before creation): the frame carries a menu bar
  // showing the menu of its resource id in place of a window menu.
  void EnableMenuBar(BOOL bEnable) { m_menuPlugIn.m_bMenuBar = bEnable; }
  BOOL HasMenuBar() const { return m_menuPlugIn.m_pMenuBar != nullptr; }
  virtual CControlBar* GetMenuBar() const;
  // With the menu-bar option the window is made without a menu.
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

  // The control-bar manager of the bar layout (not owned).
  virtual SECControlBarManager* GetControlBarManager() const { return m_pControlBarManager; }
  virtual void SetControlBarManager(SECControlBarManager* pManager) { m_pControlBarManager = pManager; }
  // The toolbars are being customized.
  virtual BOOL IsInCustomizeMode() const;
  // The saved layout applies itself to the frame, or fills itself from it.
  virtual void SetDockState(SECDockState& state) { state.SetDockState(this); }
  virtual void GetDockState(SECDockState& state) { state.GetDockState(this); }
  // The menu-bar menu for the frame's resource id, else none.
  virtual HMENU GetMenuForId(UINT nID);
  // The main window's menu while the frame is active (docked document frames).
  virtual void UpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) {}
  // Body of WM_ENTERIDLE: while the toolbars are customized, a dialog's idle
  // time lays out a frame that asks for it.
  virtual void EnterIdle(UINT nWhy, CWnd* pWho);
  // The frame's own bars go first: other bars, then the dock bars (a floating
  // one with its floating frame).
  void DestroyFrameBars();
  // A frame with an empty client area is redrawn whole, else its dock bars
  // repaint what moved.
  void RecalcLayout(BOOL bNotify = TRUE) override;
  void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;

  SECControlBarManager* m_pControlBarManager = nullptr;
  BOOL m_bClosing = FALSE;  // WM_CLOSE arrived
  CRect m_rectLastClientArea{0, 0, 0, 0};
  CPtrList m_listCreatedBars;  // bars the saved layout made (they delete themselves)
  int m_nCaptionAlign = 0;
  BOOL m_bCaptionActive = FALSE;
  BOOL m_bCustomCaption = FALSE;
  CCmdTarget* m_pCommandTarget = nullptr;

 protected:
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnSysColorChange();
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg LRESULT OnSecGetMenu(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnContextHelp(UINT nID);
  afx_msg void OnWorkspaceCommand(UINT) {}
  afx_msg void OnUpdateWorkspaceCommand(CCmdUI*) {}
  DECLARE_MESSAGE_MAP()
};

namespace sec_docking {
// The frame's bars at its WM_DESTROY: every bar that is not a dock bar, then
// the dock bars (with bFloating, a floating one by its floating frame;
// otherwise floating dock bars are left to their frames).
void DestroyFrameBars(CFrameWnd* pFrame, bool bFloating);
// A system colour change reaches the toolbars among the frame's bars, which
// rebuild their button images.
void TellToolBarsSysColorChange(CFrameWnd* pFrame);
// The context-help mode of the frames (command 57669): asked once, it starts
// from the queue; the status line says so meanwhile.
void RunContextHelp(CFrameWnd* pFrame);
// WM_ENTERIDLE while the toolbars are customized: a dialog's idle time lays
// out a frame that asks for it.
void LayOutAtDialogIdle(CFrameWnd* pFrame, BOOL bCustomizing, UINT nWhy);
// After a frame's layout: a frame whose last client area was empty is
// redrawn whole, else its dock bars repaint what moved; the client area is
// remembered.
void RedrawAfterLayout(CFrameWnd* pFrame, CRect& rectLastClientArea);
}  // namespace sec_docking

// The workspace commands the frames take and ignore.
#define SEC_ON_WORKSPACE_COMMANDS()                                  \
  ON_COMMAND_RANGE(43007, 43009, OnWorkspaceCommand)                 \
  ON_COMMAND_RANGE(43012, 43014, OnWorkspaceCommand)                 \
  ON_COMMAND_RANGE(43031, 43039, OnWorkspaceCommand)                 \
  ON_UPDATE_COMMAND_UI_RANGE(43007, 43009, OnUpdateWorkspaceCommand) \
  ON_UPDATE_COMMAND_UI_RANGE(43012, 43014, OnUpdateWorkspaceCommand) \
  ON_UPDATE_COMMAND_UI(43031, OnUpdateWorkspaceCommand)

namespace sec_docking {
// Makes the frame's command target: an object of the class when it is a
// command target (the old one deleted), else none.
CCmdTarget* MakeCommandTarget(CCmdTarget*& pTarget, CRuntimeClass* pClass);
// The command target that serves a frame: its own, else its top-level
// frame's (an SECFrameWnd or SECMDIFrameWnd).
CCmdTarget* CommandTargetOf(CFrameWnd* pFrame, CCmdTarget* pOwn);
}  // namespace sec_docking
