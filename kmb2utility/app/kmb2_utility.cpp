// KMB2_Utility's application object, about box and message boxes.
#include "kmb2_utility.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/msgbox.h>
#include <platform/process.h>

#include "kmb2_utilitydoc.h"
#include "kmb2_utilityview.h"
#include "mainfrm.h"
#include <kmb2utility/reportlog.h>
#include "resource.h"

// Defined in the compiled resource library; the call below is what makes the linker pull that
// library in.
extern "C" bool quilex_resources_kmb2_ui_kmb2utility();

namespace quilex::kmb2 {

void RegisterResources() {
  // A function-local static is initialised once, so repeated calls register nothing twice.
  static const bool done = quilex_resources_kmb2_ui_kmb2utility();
  (void)done;
}

namespace {
// A single flag for the whole program, set through the tests dialog's ActionRunning. It does not
// count, so one call with false ends the state however often true was set.
bool g_actionRunning = false;

int FrameworkBox(LPCTSTR text, UINT type) { return AfxMessageBox(text, type); }

// The name goes both ways: it comes in as the suggestion and is replaced by the full path only
// after OK. On cancel it stays untouched and FALSE is returned. The title and the template are not
// used.
BOOL FrameworkFileDialog(CString& name, BOOL bOpen, LPCTSTR title, CDocTemplate* pTemplate) {
  CString filter = "Rich Text Document(*.rtf)|*.rtf|All Files (*.*)|*.*||";
  // The "rtf" extension is added when the user types a name without one.
  CFileDialog dlg(bOpen, "rtf", name.IsEmpty() ? nullptr : (LPCTSTR)name,
                  bOpen ? (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST) : (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), filter);
  (void)title;
  (void)pTemplate;
  // Opening demands an existing file and saving asks before overwriting, so both are settled
  // before the dialog returns IDOK.
  if (dlg.DoModal() != IDOK) return FALSE;
  name = dlg.GetPathName();
  return TRUE;
}
}  // namespace

void InstallProgramBoxes() {
  SetMessageBoxHandler([](BoxKind kind, const CString& text) {
    // Zeroed, so the caption is an empty string if the path cannot be fetched.
    char path[4096] = {0};
    GetModuleFileName(nullptr, path, sizeof path);
    ::MessageBox(GetActiveWindow(), text, path,
                 (kind == BoxKind::Error ? MB_ICONERROR : MB_ICONINFORMATION) | MB_TOPMOST);
  });
  // The framework has handlers of its own, separate from the ErrorBox and InfoBox one above, so
  // both sets must be installed.
  quilex::framework::SetMessageBoxHandler(FrameworkBox);
  quilex::framework::SetFileDialogHandler(FrameworkFileDialog);
}

bool IsActionRunning() { return g_actionRunning; }
void SetActionRunning(bool running) { g_actionRunning = running; }

}  // namespace quilex::kmb2

// ---- the application ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKMB2_UtilityApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CKMB2_UtilityApp::CKMB2_UtilityApp() = default;

// The order matters: resources, boxes and control classes have to be in place before the shell
// command creates the frame and the view, whose menus, dialogs and messages use them.
BOOL CKMB2_UtilityApp::InitInstance() {
  quilex::kmb2::RegisterResources();
  quilex::kmb2::InstallProgramBoxes();
  // The common controls.
  quilex::controls::RegisterClasses();
  CWinApp::InitInstance();

  // Must come before LoadStdProfileSettings, which reads the list of up to 4 recent files from
  // under this key.
  SetRegistryKey("Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);

  // The application takes ownership of the template and deletes it.
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CKMB2_UtilityDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CKMB2_UtilityView)));

  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // Without a file name this makes a new document, otherwise it opens the named one; either way
  // the frame and the view come into being here. Returning FALSE ends the program.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  if (!m_pMainWnd) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

void CKMB2_UtilityApp::OnAppAbout() {
  CAboutDlg aboutDlg;
  aboutDlg.DoModal();
}

void CKMB2_UtilityApp::OnAppExit() {
  if (quilex::kmb2::IsActionRunning()) return;  // not while a test runs
  // The base class closes the main window, so the document can still ask about saving.
  if (AfxMessageBox("Are you sure you want to exit?", MB_YESNO) == IDYES) CWinApp::OnAppExit();
}

// ---- the about box ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_COMMAND(ID_TOOLS_KMB2SW, OnToolsKmb2sw)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::OnToolsKmb2sw() { ErrorBox("In CAboutDlg::OnToolsKmb2sw() -- what are we doing here ??"); }
