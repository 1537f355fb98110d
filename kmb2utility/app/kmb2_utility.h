// KMB2_Utility's application object and about box.
#pragma once

#include <platform/dialog.h>
#include <platform/framework.h>

class CKMB2_UtilityApp : public CWinApp {
 public:
  CKMB2_UtilityApp();
  BOOL InitInstance() override;

  afx_msg void OnAppAbout();
  afx_msg void OnAppExit();
  afx_msg void OnFileNew() { CWinApp::OnFileNew(); }
  afx_msg void OnFileOpen() { CWinApp::OnFileOpen(); }
  DECLARE_MESSAGE_MAP()
};

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  afx_msg void OnToolsKmb2sw();
  DECLARE_MESSAGE_MAP()
};

namespace quilex::kmb2 {
// Links the program's resources in (the script is compiled into a library).
void RegisterResources();
// ErrorBox / InfoBox as the program shows them: a box owned by the active
// window, the program file's full path as its caption, topmost; and the
// framework's questions (save prompt, file names) through the platform's boxes.
void InstallProgramBoxes();
// While a test runs the user may not close or replace the report, the
// tests dialog or the port under it: the main frame swallows commands and
// the close box, and the download dialog is disabled.
bool IsActionRunning();
void SetActionRunning(bool running);
}  // namespace quilex::kmb2
