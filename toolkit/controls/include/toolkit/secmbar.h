// The menu bar: a customizable toolbar whose text buttons are a frame's
// top-level menu items (SECTBMenuBtn); SECMenuBarMessages, what makes the bar
// behave like a menu; and SECMenuBarFeature, the frame-side plug-in that
// carries those messages for its frame.
#pragma once

#include <toolkit/secbmenu.h>
#include <toolkit/tbarcust.h>

#include <platform/mdi.h>
#include <platform/menu.h>

#include <map>

// Notifications of the menu bar to its owner (WM_NOTIFY).
#define SECMBN_DROPDOWN SECTBN_MENUDROPDOWN
#define SECMBN_CLOSEUP SECTBN_MENUCLOSEUP
#define SECMBN_ENTERKEYMODE SECTBN_MENUMODE
#define SECMBN_EXITKEYMODE SECTBN_ENDMENUMODE

// A drop-down request: the button under which the pop-up opens (-1: the
// system menu) and the pop-up itself. With nMenuIndex 0 or more, hMenu holds
// a menu resource id and the frame is asked for that menu's sub-menu at the
// index ("WM_SECGETMENU").
struct SECMenuBarRequest {
  NMHDR hdr;
  int nButton;
  HMENU hMenu;
  int nMenuIndex;
};

// The resource id of the MDI child that hosts a bar floated in the main window.
#define SEC_IDR_FLOATINGMDICHILD 20514

// A text button of a menu bar: its text with the mnemonic after "&".
class SECTBMenuBtn : public SECStdBtn {
 public:
  SECTBMenuBtn() { m_nType = 3; }
  void SetText(LPCTSTR lpszText, HMENU hPopup);
  void Init(SECCustomToolBar* pOwner, const UINT* pData) override;
  BOOL Press(int x, int y) override;
  void RecalcSize() override;
  void DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int nImageWidth = -1) override;
  BOOL SelectGlyph(SECBtnDrawContext&) override { return FALSE; }
  virtual void OpenMenu();
  virtual void UpdateMnemonic();
  // Table data: two values for the open-menu request, the text, a third value.
  void SetMapData(const ULONG_PTR* pData) override;
  const SECButtonClass* GetButtonClass() const override { return &classSECTBMenuBtn; }
  static const SECButtonClass classSECTBMenuBtn;
  ULONG_PTR m_nValue1 = 0, m_nValue2 = 0, m_nValue3 = 0;

  CString m_strText;
  HMENU m_hPopup = nullptr;
  UINT m_cMnemonic = 0;  // its mnemonic's key (quilex::menus::MnemonicKey)
};

class SECMenuBar : public SECCustomToolBar {
  DECLARE_DYNCREATE(SECMenuBar)
 public:
  // One text button for each top-level item of the menu (not owned).
  BOOL SetMenu(HMENU hMenu);
  HMENU GetMenu() const { return m_hMenu; }
  // The button whose mnemonic is the character (a code point, any case), or -1.
  int FindMnemonic(UINT c) const;
  // Sends the owner the drop-down request of a button.
  void OpenButtonMenu(SECTBMenuBtn* pBtn);
  // A text button's pop-up is the menu bar's drop-down request.
  void OpenButtonMenu(SECStdBtn* pBtn, int x, int y) override;
  // Menu mode is the bar's keyboard mode.
  void SetMenuButton(int nIndex) override;
  void EndMenuMode() override { ExitKeyMode(); }
  void SetEmptyBorderSpace(BOOL bEmpty) { m_bEmptyBorderSpace = bEmpty; }
  // Keyboard mode (Alt, F10): a hot button moved by the keys; the owner
  // hears of entering and leaving it.
  void EnterKeyMode(int nHot);
  void ExitKeyMode();
  BOOL IsInKeyMode() const { return m_bMenuMode; }
  // The next enabled text button from nFrom in a direction (+1, -1), round.
  int NextButton(int nFrom, int nDir) const;
  // In keyboard mode: leaves it and drops the hot button's pop-up.
  void DropHotItem();
  // The hot button (keyboard mode) or the open pop-up moves to the next
  // button.
  void MoveHotItem(int nDir);
  // Drops the frame's system menu (a request for button -1 without a menu).
  void DropSystemMenu();
  // Takes the menu of a resource id (the bar's own table, else the menu
  // resource, which the bar then keeps); for the id of the MDI child hosting
  // a floated bar without a menu, the main window's menu. FALSE when none.
  BOOL SetMenuByID(UINT nID);
  UINT GetMenuID() const { return m_nMenuID; }
  // A mouse message while one of the bar's pop-ups runs (client point):
  // moving onto another text button or pressing one drops that button's
  // pop-up, pressing the open one closes it. TRUE when the bar took it.
  virtual BOOL OnMenuLoopMouse(UINT message, CPoint point);
  // Keyboard mode: the text button under the point becomes hot.
  virtual void OnKeyModeMouseMove(CPoint point);
  // The open button and the hot one go back to their plain look.
  virtual void ResetMenuState();

  int m_nLastMenuBtn = -1;
  HFONT GetMenuFont() const override { return GetFont(); }
  ~SECMenuBar() override;

  // A menu bar is made by its frame (CreateEx); the control bar's short
  // form, which a saved layout uses for a bar nobody makes, makes none.
  using SECCustomToolBar::Create;
  BOOL Create(CWnd* pParentWnd, LPCTSTR lpszWindowName, DWORD dwStyle, DWORD dwExStyle, UINT nID,
              CCreateContext* pContext = nullptr) override;
  // Its buttons follow its menu: a saved layout gives it only its title.
  void OnSetBarInfo(SECControlBarInfo* pInfo, CFrameWnd* pFrameWnd) override;
  // "Reset" of the Toolbars page: the buttons of its menu again, whatever
  // customisation did to them.
  virtual void ResetButtons() { SetMenu(m_hMenu); }

  HMENU m_hMenu = nullptr;
  UINT m_nMenuID = 0;
  std::map<UINT, HMENU> m_mapMenus;  // menus by resource id, owned
  BOOL m_bEmptyBorderSpace = FALSE;

  // Context help on the bar: the caption buttons' parts give the help of
  // minimize (126722), restore (126738) and close (126726); any other item
  // 0x40000 + its hit code (HTSYSMENU for the child's icon, HTMENU for a
  // text button); 0 off the buttons.
  afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The minimize, restore and close buttons of a maximized MDI child as one
// button of the menu bar (parts 0, 1, 2 from the left).
#define SEC_BTNCAP_SHOWN 0x80000
#define SEC_BTNCAP_MINRESTORE 0x20000
class SECBtnCaption : public SECStdBtn {
 public:
  SECBtnCaption();
  // The part under a client point, -1 none (minimize and restore only when
  // available; nothing unless shown).
  int PartAt(int x, int y) const;
  CRect PartRect(int nPart) const;
  BOOL Press(int x, int y) override;
  void TrackPress(int x, int y) override;
  void CancelPress() override;
  // Posts the pressed part's system command to the active MDI child when
  // the point is still on it; never a command of the bar's own.
  UINT Release(int x, int y) override;
  void RecalcSize() override;
  BOOL CanDrag() const override { return FALSE; }
  BOOL SelectGlyph(SECBtnDrawContext&) override { return FALSE; }
  void DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int nImageWidth = -1) override;
  INT_PTR OnToolHitTest(int x, int y, TOOLINFO* pTI) const override;
  const SECButtonClass* GetButtonClass() const override { return &classSECBtnCaption; }
  static const SECButtonClass classSECBtnCaption;

  DWORD m_dwCapFlags = 0xB0000;
  int m_cxPart = 0, m_cyPart = 0;
  int m_nPressedPart = -1;
};

// The system-menu icon of a maximized MDI child at the front of the menu bar.
class SECCapMenuBtn : public SECTBMenuBtn {
 public:
  SECCapMenuBtn() { m_nType = 4; }
  void RecalcSize() override;
  BOOL CanDrag() const override { return FALSE; }
  void DrawFace(SECBtnDrawContext& ctx, BOOL bNoState, int x, int y, int cx, int cy, int nImageWidth = -1) override;
  // The active child's system menu (Close its default when it has none)
  // under this button.
  void OpenMenu() override;
  const SECButtonClass* GetButtonClass() const override { return &classSECCapMenuBtn; }
  static const SECButtonClass classSECCapMenuBtn;
  HICON m_hIcon = nullptr;
};

// The menu bar of an MDI frame: while the active child is maximized its icon
// leads the bar and its caption buttons end it.
class SECMDIMenuBar : public SECMenuBar {
  DECLARE_DYNCREATE(SECMDIMenuBar)
 public:
  // The active MDI child when it is maximized, else none.
  CMDIChildWnd* GetMaximizedChild() const;
  // Adds or removes the icon and caption buttons to match the active child.
  virtual void UpdateMaxChildButtons();
  void ResetButtons() override {
    SECMenuBar::ResetButtons();
    UpdateMaxChildButtons();
  }
  BOOL HasMaxChildButtons() const;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  // Laid out as any toolbar; docked across, the caption buttons go to the
  // right end of their row.
  CSize CalcLayout(int nLength, DWORD dwMode) override;
};

// Lets the toolkit's frames make their menu bar and its feature when the
// menu-bar option is on (the toolbar manager does it too).
void SECRegisterFrameMenuBar();
// Docks a frame's menu bar in a row of its own at the top of the top dock
// bar (nothing when it is docked already or the frame does not dock).
void SECDockMenuBar(CFrameWnd* pFrame, CControlBar* pBar);

// What makes a menu bar behave like a menu, for the frame it serves: the
// pop-ups dropped under its buttons and the moves between them, keyboard
// mode with Alt and F10, mnemonics, the system menu, and the thread's hooks
// that make this work while a menu loop runs. The frame's feature
// (SECMenuBarFeature) carries it; any object that names a frame can.
class SECMenuBarMessages {
 public:
  virtual ~SECMenuBarMessages();
  // Asks the frame to move to the neighbouring pop-up ("WM_SEC_MENUPROD");
  // direction 0 left, 1 right.
  virtual void MoveSelection(int nDir);
  // Leaves keyboard mode and closes an open pop-up.
  virtual void CancelMenuMode();
  // The bar takes the menu of a resource id and the frame lays out again.
  virtual void SetMenu(UINT nID);
  virtual void DropHotItem();
  // Keyboard mode: the text button under the screen point becomes hot.
  virtual void OnKeyModeMouseMove(CPoint point);
  virtual void SetAltInMenu() { m_bAltInMenu = TRUE; }
  // While the system menu runs: a click on the frame's icon ends it, a
  // double click also runs the menu's default item. TRUE when taken.
  virtual BOOL OnSysMenuClick(const MSG* pMsg);
  // The frame whose menus these are.
  virtual CWnd* GetFrameWnd() const = 0;
  // Tracks the menu under the bar's button that the request names;
  // commands go to the frame.
  virtual void TrackButtonMenu(SECMenuBar* pBar, HMENU hMenu, const SECMenuBarRequest& request);
  // Tracks the frame's system menu (the menu given) at the frame's icon; the
  // choice is posted to the frame as WM_SYSCOMMAND.
  virtual void TrackSystemMenu(SECMenuBar* pBar, HMENU hMenu, const SECMenuBarRequest& request);
  // The message-filter hook of the thread while a pop-up runs.
  virtual void SetTrackingHook(BOOL bOn);
  // The keyboard and mouse hooks of the thread while the bar is in keyboard mode.
  virtual void SetKeyboardHooks(BOOL bOn);
  // The frame's message pre-translation: Alt and F10 enter and leave the
  // bar's keyboard mode, Alt with a mnemonic drops its button's pop-up,
  // Alt+Space and Alt+"-" the system menu. TRUE when the message is taken.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // WM_MENUSELECT: the user moved inside the pop-up; a pending move is dropped.
  virtual void OnMenuSelect();
  // "WM_SEC_MENUPROD": the move asked for by MoveSelection. TRUE when handled.
  virtual BOOL OnMenuProd();
  // The bar's notifications (drop-down, close-up, keyboard mode in and out)
  // as the frame's WM_NOTIFY. TRUE when handled.
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // WM_INITMENUPOPUP: a pop-up opened by a move or a mnemonic gets its first item hot.
  virtual void OnInitMenuPopup();
  // WM_SYSCOMMAND: a click on the system-menu icon drops the menu from the bar. TRUE when handled.
  virtual BOOL OnSysCommand(UINT nID);
  // WM_NCACTIVATE: deactivation leaves the menu mode.
  virtual void OnNcActivate(BOOL bActive);

  void SetMenuBar(SECMenuBar* pBar) { m_pMenuBar = pBar; }
  SECMenuBar* GetMenuBar() const { return m_pMenuBar; }
  BOOL IsTrackingSysMenu() const { return m_bTrackingSysMenu; }
  BOOL HasTrackingHook() const { return s_hMsgFilter != nullptr; }
  BOOL HasKeyboardHooks() const { return s_hKeyboard != nullptr; }

  SECMenuBar* m_pMenuBar = nullptr;
  BOOL m_bSelectFirst = FALSE;
  BOOL m_bMenuSelect = FALSE;
  int m_nMoveDir = 1;
  BOOL m_bAltInMenu = FALSE;
  quilex::menus::TypedChar m_typed;  // a character typed in keyboard mode, its bytes one a message
  BOOL m_bTracking = FALSE;
  BOOL m_bTrackingSysMenu = FALSE;
  // a drop-down asked for while a pop-up runs: taken when that one closes
  SECMenuBarRequest m_pending{};
  BOOL m_bPending = FALSE;

  static SECMenuBarMessages* s_pActive;
  static HHOOK s_hKeyboard, s_hMouse, s_hMsgFilter;
  static CPoint s_ptLast;  // the last mouse point the hooks saw (screen)

 protected:
  HWND FrameHwnd() const {
    CWnd* frame = GetFrameWnd();
    return frame != nullptr ? frame->m_hWnd : nullptr;
  }
  // The menu a request names: its pop-up, the frame's answer to
  // "WM_SECGETMENU", or the frame's system menu (bSystem set); none for
  // a request that names nothing.
  HMENU RequestedMenu(const SECMenuBarRequest& request, BOOL& bSystem);
  void TrackRequests(SECMenuBarRequest request);
  // A key of Alt+key or of the keyboard mode as a character ('-' for the minus key).
  static char KeyChar(WPARAM vk);
  BOOL DropMnemonic(UINT c, BOOL bTakeAlways);
  BOOL ViewControlHasMnemonic(UINT c) const;
  BOOL FrameAcceleratorHasF10() const;
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MsgFilterHook(int code, WPARAM wParam, LPARAM lParam);
};

// The frame-side half of a menu bar: the bitmap-menu plug-in of the frame
// that also carries the menu bar's messages.
class SECMenuBarFeature : public SECBmpMenuPlugIn, public SECMenuBarMessages {
  DECLARE_DYNAMIC(SECMenuBarFeature)
 public:
  SECMenuBarFeature() : SECBmpMenuPlugIn(TRUE) {}
  CWnd* GetFrameWnd() const override { return m_hWnd != nullptr ? CWnd::FromHandle(m_hWnd) : nullptr; }
  BOOL PreTranslateMessage(MSG* pMsg) override { return SECMenuBarMessages::PreTranslateMessage(pMsg); }
  void SetMenu(UINT nID) override { SECMenuBarMessages::SetMenu(nID); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  afx_msg LRESULT OnMenuProdMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuSelectMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysCommandMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInitMenuPopupMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcActivateMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
