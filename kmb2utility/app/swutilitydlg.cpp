// The "KMB2 Board SW" dialog.
#include "swutilitydlg.h"

#include <platform/commdlg.h>
#include <platform/debug.h>

#include "kmb2_utility.h"
#include "resource.h"

// Lets the user name two files, by browsing or typing, and passes them to ExecuteDownload. Browsed
// names are kept in the CSwUtilitySettings members, which are loaded when the dialog opens and
// saved when it exits. Execute instead takes whatever the two edits hold at that moment.
BEGIN_MESSAGE_MAP(CSwUtilityDlg, CDialog)
ON_BN_CLICKED(IDC_BROWSE_SFILE, OnBnClickedBrowseSFile)
ON_BN_CLICKED(IDC_BROWSE_CFGFILE, OnBnClickedBrowseCfgFile)
ON_EN_CHANGE(IDC_EDIT_SFILENAME, OnEnChangeEditSFilename)
ON_BN_CLICKED(IDC_EXECUTE_KMB2SW, OnBnClickedExecuteKmb2Sw)
END_MESSAGE_MAP()

CSwUtilityDlg::CSwUtilityDlg(CKMB2_UtilityView* pView)
    : CDialog(IDD_SWUTILITY), m_pView(pView), m_pLoader(std::make_unique<CLoader>()) {}

CSwUtilityDlg::~CSwUtilityDlg() = default;

BOOL CSwUtilityDlg::OpenDialog() {
  const BOOL created = Create(IDD_SWUTILITY, nullptr);
  // Settings are loaded even if creation failed; only the control updates below need a window.
  LoadSettings();
  if (created) {
    SetDlgItemText(IDC_EDIT_SFILENAME, m_strSFile);
    SetDlgItemText(IDC_EDIT_CFGFILENAME, m_strCfgFile);
    CheckRadioButton(IDC_RADIO_DOWNLOAD, IDC_RADIO_COMPARE, IDC_RADIO_DOWNLOAD);
  }
  return created;
}

void CSwUtilityDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_EDIT_SFILENAME, m_strSFileText);
}

void CSwUtilityDlg::OnBnClickedBrowseSFile() {
  CFileDialog dlg(TRUE, "S", "*.S", OFN_HIDEREADONLY, "S files (*.S) | *.S |All files (*.*)|*.*||");
  CString name = m_strSFile;
  // Cancel leaves the stored name in place, and the lines below show it again.
  if (dlg.DoModal() == IDOK) name = dlg.GetPathName();
  m_strSFile = name;
  SetDlgItemText(IDC_EDIT_SFILENAME, m_strSFile);
  quilex::DebugTrace("In OnBnClickedBrowseSFile, filename = %s\n", m_strSFile);
}

void CSwUtilityDlg::OnBnClickedBrowseCfgFile() {
  CFileDialog dlg(TRUE, "cfg", "*.cfg", OFN_HIDEREADONLY, "Config files (*.cfg) | *.cfg |All files (*.*)|*.*||");
  CString name = m_strCfgFile;
  if (dlg.DoModal() == IDOK) name = dlg.GetPathName();
  m_strCfgFile = name;
  SetDlgItemText(IDC_EDIT_CFGFILENAME, m_strCfgFile);
  quilex::DebugTrace("In OnBnClickedBrowseSFile, filename = %s\n", m_strCfgFile);
}

void CSwUtilityDlg::OnEnChangeEditSFilename() {
  CString text;
  GetDlgItemText(IDC_EDIT_SFILENAME, text);
  quilex::DebugTrace("In OnEnChangeEditSFilename where edit control contains, %s \n", text);
}

void CSwUtilityDlg::OnBnClickedExecuteKmb2Sw() {
  // The dialog handles this click itself, so CMainFrame::OnCmdMsg cannot hold it back during a
  // test; this check does.
  if (quilex::kmb2::IsActionRunning()) return;
  CString sText, cfgText;
  GetDlgItemText(IDC_EDIT_SFILENAME, sText);
  GetDlgItemText(IDC_EDIT_CFGFILENAME, cfgText);
  m_strSFileText = sText;
  // The last argument is TRUE for download and FALSE when the compare button is checked.
  ExecuteDownload(*m_pLoader, sText, cfgText, IsDlgButtonChecked(IDC_RADIO_DOWNLOAD) == BST_CHECKED);
}

void CSwUtilityDlg::OnBnClickedExit() {
  SaveSettings();
  CDialog::OnOK();
}

// Routes OK through the exit handler, so the settings are saved before the base class ends the
// dialog.
void CSwUtilityDlg::OnOK() { OnBnClickedExit(); }
