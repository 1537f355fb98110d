// Property sheets: CPropertySheet, a window with a tab strip, the active
// CPropertyPage (a child dialog from its own template) and the OK, Cancel,
// Apply and Help buttons; or, as a wizard, the pages one after the other with
// Back, Next, Finish and Cancel.  See platform/framework/RULES.md.
#pragma once

#include <platform/commctrl.h>
#include <platform/dialog.h>
#include <platform/msgbox.h>

#include <vector>

// ids of the sheet's own controls
#define AFX_IDC_TAB_CONTROL 0x3020
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025  // also what DoModal answers when a wizard finishes
#ifndef IDHELP
#define IDHELP 9
#endif

// PROPSHEETHEADER::dwFlags
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400

// PROPSHEETPAGE::dwFlags
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020

// messages of the sheet window
#define PSM_SETCURSEL (WM_USER + 101)      // wParam the index
#define PSM_REMOVEPAGE (WM_USER + 102)     // wParam the index
#define PSM_CHANGED (WM_USER + 104)        // wParam the page's window (HwndToValue)
#define PSM_UNCHANGED (WM_USER + 109)      // wParam the page's window
#define PSM_GETTABCONTROL (WM_USER + 116)  // answers HwndToValue of the tab strip
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETWIZBUTTONS (WM_USER + 112)  // lParam the PSWIZB_ flags

// the buttons of a wizard (SetWizardButtons)
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004          // Finish shown (in Next's place) and enabled
#define PSWIZB_DISABLEDFINISH 0x00000008  // Finish shown, disabled

struct PROPSHEETHEADER {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  LPCTSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
};

struct PROPSHEETPAGE {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCTSTR pszTemplate;
  LPCTSTR pszTitle;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  ~CPropertyPage() override;
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

  // Marks the page changed (the sheet's Apply button is enabled while some
  // page is) or unchanged.
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  CPropertySheet* GetSheet() const { return m_pSheet; }

  // The sheet calls these; the defaults: OnSetActive exchanges the members
  // into the controls (after the first time; OnInitDialog did it then) and
  // returns TRUE; OnKillActive exchanges the controls into the members and
  // returns FALSE when a field failed validation; OnApply calls OnOK and
  // returns TRUE; OnReset calls OnCancel; OnOK, OnCancel do nothing;
  // OnQueryCancel returns TRUE.
  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  // A wizard's Back and Next: 0 goes to the page before / after, -1 stays,
  // any other value is the template id of the page to go to.  OnWizardFinish:
  // FALSE keeps the wizard open.  The defaults answer 0, 0 and TRUE.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  virtual BOOL OnWizardFinish();
  void OnOK() override;
  void OnCancel() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  PROPSHEETPAGE m_psp;
  CString m_strCaption;  // the tab text (the template's caption unless a caption id was given)

  // Internal: makes the page's window in the sheet.
  BOOL CreatePage(CPropertySheet* pSheet);

 protected:
  BOOL m_bFirstSetActive;
  BOOL m_bModified;
  CPropertySheet* m_pSheet;
  friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // Modal: IDOK or IDCANCEL (-1 without pages or when a page cannot be made).
  virtual INT_PTR DoModal();
  // Modeless; the sheet is destroyed by OK, Cancel or closing it.
 protected:
  using CWnd::Create;  // the base's general form stays hidden from callers
 public:
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
  void EndDialog(int nEndID);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const;
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage);
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  CTabCtrl* GetTabControl() const;
  void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }

  // Wizard mode (before the sheet is made): no tabs; Back, Next (or Finish)
  // and Cancel; DoModal answers ID_WIZFINISH or IDCANCEL.
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  // PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH, PSWIZB_DISABLEDFINISH.
  void SetWizardButtons(DWORD dwFlags);

  // Called once the sheet, its buttons and the start page exist.
  virtual BOOL OnInitDialog();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  PROPSHEETHEADER m_psh;
  CString m_strCaption;

  // Internal: a page changed its modified state.
  void PageModified();

 protected:
  BOOL CreateSheet(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle);
  BOOL Activate(int nPage, bool askCurrent);
  RECT PageRect() const;
  // The buttons' handling: FALSE when a page kept the sheet open.
  BOOL ApplyAll();
  void OnOKButton();
  void OnCancelButton();
  void OnApplyButton();
  void OnWizardButton(UINT id);
  BOOL CreateWizard(int pageW, int pageH, HFONT font, SIZE units);
  BOOL StartPages();
  int WizardDefault() const;  // the id Enter clicks
  void ShowWizardButtons();
  bool HandleKey(MSG* pMsg);

  std::vector<CPropertyPage*> m_pages;
  CWnd* m_pParentWnd;
  int m_nCurPage;
  BOOL m_bModeless;
  BOOL m_bStacked;
  HFONT m_hFont;
  mutable CTabCtrl m_tab;
  DWORD m_dwWizButtons;
  RECT m_rcWizPage;  // where a wizard's pages go
};
