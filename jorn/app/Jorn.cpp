/*
 * Starts the program: InitInstance prepares OLE and the settings store, registers the one document
 * template and lets the command line create or open a document, which brings up the frame and the
 * view. A FALSE on that path ends the program.
 */
#include "Jorn.h"

#include "AppSeams.h"
#include "JornDoc.h"
#include "JornView.h"
#include "MainFrm.h"
#include "resource.h"

#include <platform/dialog.h>
#include <platform/msgbox.h>
#include <platform/printing.h>

extern "C" bool quilex_resources_jorn_ui_jorn();

BEGIN_MESSAGE_MAP(CJornApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CJornApp::CJornApp() : CWinApp("Jorn") { quilex_resources_jorn_ui_jorn(); }

BOOL CJornApp::InitInstance() {
  using namespace quilex::jorn::seam;
  InitCommonControls();
  CWinApp::InitInstance();
  if (!AfxOleInit()) {
    AfxMessageBox(IDP_OLE_INIT_FAILED);
    return FALSE;
  }
  AfxEnableControlContainer();
  SetRegistryKey("Quilex Inc");
  // The recent-file list is read from under the key set just above, so SetRegistryKey has to come
  // first; up to four names are kept.
  LoadStdProfileSettings(4);
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CJornDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CJornView)));
  quilex::jorn::seam::EnableShellOpen(*this);
  quilex::jorn::seam::RegisterShellFileTypes(*this);
  CCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  // The template must be registered by now: an empty command line asks for a new document, made
  // from it together with the main window.
  if (!ProcessShellCommand(cmdInfo)) return FALSE;
  if (!m_pMainWnd) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  ::DragAcceptFiles(m_pMainWnd->m_hWnd, TRUE);
  return TRUE;
}

void CJornApp::OnAppAbout() {
  CDialog about(IDD_ABOUTBOX);
  about.DoModal();
}
