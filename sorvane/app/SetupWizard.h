// The setup wizard: the first-start prompt and six pages, each a modal
// dialog whose buttons run the main frame's and the document's commands.
#pragma once

#include <platform/dialog.h>

// One page: "Next >>"/"Finish" end it with OK, "<< Back" sets the back flag
// and ends it with OK, "Cancel" (or Escape) ends it with Cancel.
class CWizPage : public CDialog {
 public:
  explicit CWizPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}
  bool m_bBack = false;

 protected:
  afx_msg void OnBack();
  DECLARE_MESSAGE_MAP()
};

class CAutoWizDlg : public CWizPage {
 public:
  CAutoWizDlg();
};

class CWiz1Dlg : public CWizPage {
 public:
  CWiz1Dlg();
  afx_msg void OnDocs();
  DECLARE_MESSAGE_MAP()
};

class CWiz2Dlg : public CWizPage {
 public:
  CWiz2Dlg();
  afx_msg void OnBinning();
  DECLARE_MESSAGE_MAP()
};

class CWiz3Dlg : public CWizPage {
 public:
  CWiz3Dlg();
  afx_msg void OnDataSource();
  DECLARE_MESSAGE_MAP()
};

class CWiz4Dlg : public CWizPage {
 public:
  CWiz4Dlg();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int m_bAutoEvents = 0;
  afx_msg void OnAutoEvents();
  afx_msg void OnAddEvents();
  DECLARE_MESSAGE_MAP()
};

class CWiz5Dlg : public CWizPage {
 public:
  CWiz5Dlg();
  afx_msg void OnOptions();
  DECLARE_MESSAGE_MAP()
};

class CWiz6Dlg : public CWizPage {
 public:
  CWiz6Dlg();
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_strFile = "Sorvane.sva";
  afx_msg void OnBrowse();
  afx_msg void OnSave();
  DECLARE_MESSAGE_MAP()
};

// The wizard's states, as the command runs them.
enum class WizState { Start, Prompt, Page1, Page2, Page3, Page4, Page5, Page6, End };

void RunSetupWizard();
