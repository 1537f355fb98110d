// The Customize sheet of the toolbars and its pages: "Toolbars" (show, hide,
// rename, reset or delete toolbars, new toolbars, tool tips, cool look and
// large buttons) and "Commands" (categories of buttons shown as palettes to
// drag from), and the "New Toolbar" dialog.
#pragma once

#include <platform/combobox.h>
#include <platform/propsheet.h>
#include <toolkit/tbarmgr.h>

#include <vector>

class SECToolBarSheet : public CPropertySheet {
  DECLARE_DYNAMIC(SECToolBarSheet)
 public:
  explicit SECToolBarSheet(UINT nIDCaption = IDS_SEC_CUSTOMIZE, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit SECToolBarSheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

 protected:
  afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  DECLARE_MESSAGE_MAP()
};

// What the Toolbars page keeps: the three settings as the page shows them
// and as they were when it was bound (for Cancel).
class SECToolBarsBase {
 public:
  virtual ~SECToolBarsBase() = default;
  BOOL m_bToolTips = TRUE, m_bCoolLook = FALSE, m_bLargeButtons = FALSE;
  BOOL m_bOrigToolTips = TRUE, m_bOrigCoolLook = FALSE, m_bOrigLargeButtons = FALSE;
  SECToolBarManager* m_pManager = nullptr;
  CCheckListBox m_toolbarList;
  CWnd* m_pPageWnd = nullptr;
};

class SECToolBarsPage : public CPropertyPage, public SECToolBarsBase {
  DECLARE_DYNAMIC(SECToolBarsPage)
 public:
  SECToolBarsPage(UINT nIDTemplate = IDD_SEC_TOOLBARS_PAGE, UINT nIDCaption = 0);
  ~SECToolBarsPage() override;
  void SetManager(SECToolBarManager* pManager);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  void OnCancel() override;
  void OnReset() override;

 protected:
  void FillList();
  void UpdateNameField();
  SECCustomToolBar* SelectedToolBar();
  afx_msg void OnSelChange();
  afx_msg void OnCheckChange();
  afx_msg void OnNameKillFocus();
  afx_msg void OnToolTips();
  afx_msg void OnCoolLook();
  afx_msg void OnLargeButtons();
  afx_msg void OnResetOrDelete();
  afx_msg void OnNew();
  afx_msg LRESULT OnBarNotify(WPARAM wParam, LPARAM lParam);
  void TellOtherPages(WPARAM wParam);
  DECLARE_MESSAGE_MAP()
};

// A category of the Commands page and its palette of buttons.
class SECBtnGroup : public CObject {
 public:
  SECBtnGroup(LPCTSTR lpszTitle, int nCount, const UINT* lpIDs)
      : m_strTitle(lpszTitle), m_nCount(nCount), m_lpIDs(lpIDs) {}
  virtual BOOL Create(CWnd* pParent, SECToolBarManager* pManager, UINT nID) = 0;
  virtual void LayoutInRect(const CRect& /*rect*/) {}
  virtual void SetCustomizeMode(DWORD /*dwMode*/) {}
  CWnd* m_pWnd = nullptr;
  CString m_strTitle;
  int m_nCount;
  const UINT* m_lpIDs;
};

class SECTBBtnGroup : public SECBtnGroup {
 public:
  SECTBBtnGroup(LPCTSTR lpszTitle, int nCount, const UINT* lpIDs);
  ~SECTBBtnGroup() override;
  BOOL Create(CWnd* pParent, SECToolBarManager* pManager, UINT nID) override;
  void LayoutInRect(const CRect& rect) override;
  void SetCustomizeMode(DWORD dwMode) override;
  SECCustomizeToolBar* GetPalette() const { return static_cast<SECCustomizeToolBar*>(m_pWnd); }
};

class SECToolBarCmdPage : public CPropertyPage {
  DECLARE_DYNAMIC(SECToolBarCmdPage)
 public:
  typedef std::vector<SECBtnGroup*> CGroupArray;
  explicit SECToolBarCmdPage(UINT nIDTemplate = IDD_SEC_TOOLBAR_CMD_PAGE, UINT nIDCaption = 0);
  ~SECToolBarCmdPage() override;
  void SetManager(SECToolBarManager* pManager);
  void DefineBtnGroup(LPCTSTR lpszTitle, int nCount, const UINT* lpIDs);
  SECCustomizeToolBar* GetPalette(int nGroup) const;
  int GetCurrentGroup() const { return m_nCurGroup; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void OnReset() override;

 protected:
  void ShowGroup(int nGroup);
  afx_msg void OnSelChange();
  afx_msg LRESULT OnBarNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStyleChanging(WPARAM wParam, LPARAM lParam);
  CGroupArray m_groups;
  SECToolBarManager* m_pManager = nullptr;
  int m_nCurGroup = -1;
  DECLARE_MESSAGE_MAP()
};

class SECNewToolBar : public CDialog {
 public:
  explicit SECNewToolBar(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_strName;

 protected:
  afx_msg void OnNameChange();
  // Help: the application's Help command when its main window answers one,
  // else the manual at this dialog's place.
  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()
};
