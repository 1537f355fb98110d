// SECToolBarManager: the bar manager of a frame with customizable toolbars.
// Owns the glyphs and drawing context all the frame's toolbars share, keeps
// the application's default toolbars, creates toolbars (default ones, ones a
// saved layout names, new ones the user makes), applies tool tips, cool look
// and large buttons to all of them, keeps those settings in the profile and
// drives customize mode while the Customize sheet is open.
#pragma once

#include <toolkit/secbmpmgr.h>
#include <toolkit/secres.h>
#include <toolkit/secptree.h>
#include <toolkit/tbarcust.h>
#include <toolkit/tbarinfo.h>

#include <platform/winuser.h>

#include <memory>
#include <vector>

// Bar type ids in the saved layout.
#define SEC_BARTYPE_TOOLBAR 14946
#define SEC_BARTYPE_MENUBAR 14947

// Ids of toolbars the user makes, and of the menu bar.
#define SEC_IDW_USER_TOOLBAR_FIRST 59424
#define SEC_IDW_USER_TOOLBAR_LAST 59646
#define SEC_IDW_MENUBAR 59647

// Codes of "WM_BARNOTIFY" (lParam; wParam is the toolbar id).
#define SEC_BARNOTIFY_SHOWN 0
#define SEC_BARNOTIFY_HIDDEN 1
#define SEC_BARNOTIFY_CREATED 2
#define SEC_BARNOTIFY_DESTROYED 3
#define SEC_BARNOTIFY_SELECTION 4

// The registered messages of the toolbars' customisation.
UINT SECBarNotifyMessage();             // "WM_BARNOTIFY"
UINT SECToolBarStyleChangingMessage();  // "WM_TOOLBARSTYLECHANGING"
UINT SECNoDelayHideMessage();           // "WM_NODELAYHIDE"

// The screen rectangle of the button that sent the command being run.
struct SECCommandSource {
  int m_nRef = 1;
  CRect m_rect;
  BOOL m_bValid = FALSE;
  void AddRef() { ++m_nRef; }
  void Release() {
    if (--m_nRef == 0) delete this;
  }
};

class SECToolBarManager : public SECControlBarManager {
  DECLARE_DYNAMIC(SECToolBarManager)
 public:
  struct DefaultToolBar {
    UINT nID;
    CString strTitle;
    std::vector<UINT> ids;  // 0: separator
    DWORD dwAlignment;      // CBRS_ALIGN_* for EnableDocking
    UINT nDockBarID;        // AFX_IDW_DOCKBAR_*
    UINT nDockAfterID;      // 0: none
    BOOL bDocked;
    BOOL bVisible;
  };

  explicit SECToolBarManager(CFrameWnd* pFrameWnd = nullptr, CWnd* pOwnerWnd = nullptr);
  ~SECToolBarManager() override;

  BOOL LoadToolBarResource(UINT nID, UINT nLargeID = 0) { return m_pBmpMgr->LoadToolBarResource(nID, nLargeID, TRUE); }
  BOOL LoadToolBarResource(LPCTSTR lpszID, LPCTSTR lpszLargeID = nullptr) {
    return m_pBmpMgr->LoadToolBarResource(lpszID, lpszLargeID, TRUE);
  }
  // A default toolbar. A bar to dock after must be defined before it (else
  // the bar is docked without one).
  void DefineDefaultToolBar(UINT nID, LPCTSTR lpszTitle, UINT nCount, const UINT* lpIDs,
                            DWORD dwAlignment = CBRS_ALIGN_ANY, UINT nDockBarID = AFX_IDW_DOCKBAR_TOP,
                            UINT nDockAfterID = 0, BOOL bDocked = TRUE, BOOL bVisible = TRUE);
  void EnableToolTips(BOOL bEnable);
  void EnableCoolLook(BOOL bEnable, DWORD dwBits = 0x300);
  void SetLargeButtons(BOOL bLarge);
  BOOL IsToolTips() const { return m_bToolTips; }
  BOOL IsCoolLook() const { return m_bCoolLook; }
  BOOL IsLargeButtons() const { return m_bLargeButtons; }
  BOOL IsFlyBy() const { return m_bFlyBy; }

  // the bar manager's operations
  CFrameWnd* GetFrameWnd() override { return m_pFrameWnd; }
  BOOL LoadTreeState(SECPersistentTreeNode* pNode) override;
  void LoadState(LPCTSTR lpszProfileName) override;
  BOOL SaveTreeState(SECPTNFactory& factory, SECPersistentTreeNode* pNode) override;
  void SaveState(LPCTSTR lpszProfileName) override;
  int GetBarTypeID(CControlBar* pBar) override;
  SECControlBarInfoEx* CreateBarInfoEx(SECControlBarInfo* pInfo) override;
  CControlBar* CreateBar(SECControlBarInfo* pInfo) override;
  virtual SECCustomToolBar* FindToolBarAt(const CRect& rectScreen);
  virtual SECCustomToolBar* FindToolBar(UINT nID);
  virtual void CreateDefaultToolBars();
  virtual BOOL ApplyButtonSize();
  virtual void AttachToolBars();

  SECCustomToolBar* CreateNewToolBar(LPCTSTR lpszTitle = nullptr);
  void ModifyButtonsEverywhere(UINT nID, int nKind, DWORD dwSet, DWORD dwClear);
  SECCommandSource* GetCommandSource() {
    m_pCmdSource->AddRef();
    return m_pCmdSource;
  }
  void SetCustomizeMode(DWORD dwMode);
  DWORD GetCustomizeMode() const { return m_dwCustomizeMode; }
  void EnterCustomizeMode();
  void LeaveCustomizeMode();
  BOOL IsCustomizing() const { return m_bCustomizing; }
  // The frames' customisation guards (close boxes ignored) follow the mode.
  BOOL IsInCustomizeMode() const override { return IsCustomizing(); }
  void SetCustomizeDialog(CWnd* pWnd) { m_pCustomizeDlg = pWnd; }
  CWnd* GetCustomizeDialog() const { return m_pCustomizeDlg; }
  void GetCustomizeDialogRect(CRect& rect) const;
  void RegisterPage(CWnd* pPage);
  void UnregisterPage(CWnd* pPage);
  void NotifyPages(WPARAM wParam, LPARAM lParam);
  BOOL FindDefaultButtons(UINT nID, const UINT*& lpIDs, int& nCount) const;
  // The toolbar holding the customisation selection, or null.
  SECCustomToolBar* GetSelectedToolBar() const { return m_pSelectedBar; }
  void SetSelectedToolBar(SECCustomToolBar* pBar) { m_pSelectedBar = pBar; }

  SECBmpMgr* GetBitmapManager() const { return m_pBmpMgr; }
  SECBtnDrawContext& GetDrawContext() { return *m_pDrawContext; }
  CWnd* GetOwnerWnd() const { return m_pOwnerWnd; }
  // The frame's customizable toolbars in the frame's bar order.
  std::vector<SECCustomToolBar*> GetToolBars() const;
  const std::vector<DefaultToolBar*>& GetDefaultToolBars() const { return m_defaults; }
  DWORD ToolBarStyle() const;
  DWORD ToolBarExStyle() const { return m_bCoolLook ? 0x300 : 0; }
  // Gives a toolbar the manager link, the owner and the shared glyphs.
  void Adopt(SECCustomToolBar* pBar);

  CRuntimeClass* m_pToolBarClass;
  // The button class tables of all its toolbars (not owned).
  const SECBtnMapEntry* m_pUserBtnMap = nullptr;
  const SECBtnMapEntry* m_pMenuBtnMap = nullptr;

 protected:
  SECCustomToolBar* NewToolBarObject();
  // A default toolbar from its definition, not yet docked.
  SECCustomToolBar* CreateDefinedToolBar(const DefaultToolBar& d);

  // While customizing: the mouse reaches the toolbars behind the modal sheet.
  std::unique_ptr<quilex::user::ModalMousePass> m_pToolBarMouse;
  std::vector<DefaultToolBar*> m_defaults;
  std::vector<CWnd*> m_pages;
  CWnd* m_pCustomizeDlg = nullptr;
  BOOL m_bCustomizing = FALSE;
  DWORD m_dwCustomizeMode = 0;
  BOOL m_bToolTips = TRUE;
  BOOL m_bFlyBy = TRUE;
  BOOL m_bCoolLook = FALSE;
  BOOL m_bLargeButtons = FALSE;
  SECCustomToolBar* m_pSelectedBar = nullptr;
  SECCommandSource* m_pCmdSource;
  SECBmpMgr* m_pBmpMgr;
  SECBtnDrawContext* m_pDrawContext;
  CWnd* m_pOwnerWnd;
};
