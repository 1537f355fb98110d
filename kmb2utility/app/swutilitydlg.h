// The modeless "KMB2 Board SW" dialog: picks the S-record and flash
// configuration files, keeps them in KMB2Utility.ini and hands them to the
// download batch file.
#pragma once

#include <platform/dialog.h>

#include <memory>

#include <kmb2utility/loader.h>
#include <kmb2utility/swutilitysettings.h>

class CKMB2_UtilityView;

class CSwUtilityDlg : public CDialog, public CSwUtilitySettings {
 public:
  explicit CSwUtilityDlg(CKMB2_UtilityView* pView = nullptr);
  ~CSwUtilityDlg() override;

  // Creates the window without a parent, loads the settings and shows them.
  BOOL OpenDialog();

  CKMB2_UtilityView* m_pView;
  std::unique_ptr<CLoader> m_pLoader;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnBnClickedBrowseSFile();
  afx_msg void OnBnClickedBrowseCfgFile();
  afx_msg void OnEnChangeEditSFilename();
  afx_msg void OnBnClickedExecuteKmb2Sw();
  afx_msg void OnBnClickedExit();
  CString m_strSFileText;  // edit 1006 by data exchange
  DECLARE_MESSAGE_MAP()
};
