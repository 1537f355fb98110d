/*
 * Runs the setup wizard as a loop over states, where each state shows one modal page and the
 * page's result picks the next state. A page ends with OK for both directions, and its back flag
 * tells them apart; any other result ends the wizard. Buttons on the pages act at once, through
 * main frame commands or on the document, so leaving the wizard does not take their effects back.
 */
#include "SetupWizard.h"

#include "AppDialogs.h"
#include "MainFrm.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/msgbox.h>

namespace {
// SendMessage returns only when the command has been handled, so a modal dialog it opens is closed
// before the page goes on. Without a main frame nothing happens.
void Command(UINT id) {
  if (CMainFrame::s_pMainFrame) CMainFrame::s_pMainFrame->SendMessage(WM_COMMAND, id);
}
}  // namespace

BEGIN_MESSAGE_MAP(CWizPage, CDialog)
ON_BN_CLICKED(IDC_BACK, OnBack)
END_MESSAGE_MAP()

void CWizPage::OnBack() {
  // Ends with IDOK because the wizard reads any other result as Cancel. EndDialog is called
  // directly, so the data exchange of the normal OK handling does not run.
  m_bBack = true;
  EndDialog(IDOK);
}

CAutoWizDlg::CAutoWizDlg() : CWizPage(IDD_AUTOWIZ) {}

BEGIN_MESSAGE_MAP(CWiz1Dlg, CWizPage)
ON_BN_CLICKED(IDC_WIZ_DOCS, OnDocs)
END_MESSAGE_MAP()
CWiz1Dlg::CWiz1Dlg() : CWizPage(IDD_WIZ1) {}
void CWiz1Dlg::OnDocs() { Command(ID_SV_HELP_FINDER); }

BEGIN_MESSAGE_MAP(CWiz2Dlg, CWizPage)
ON_BN_CLICKED(IDC_WIZ_BINNING, OnBinning)
END_MESSAGE_MAP()
CWiz2Dlg::CWiz2Dlg() : CWizPage(IDD_WIZ2) {}
void CWiz2Dlg::OnBinning() { Command(ID_VIEW_BINNINGOPTIONS); }

BEGIN_MESSAGE_MAP(CWiz3Dlg, CWizPage)
ON_BN_CLICKED(IDC_WIZ_DATASOURCE, OnDataSource)
END_MESSAGE_MAP()
CWiz3Dlg::CWiz3Dlg() : CWizPage(IDD_WIZ3) {}
void CWiz3Dlg::OnDataSource() { Command(ID_VIEW_DATASOURCE); }

BEGIN_MESSAGE_MAP(CWiz4Dlg, CWizPage)
ON_BN_CLICKED(IDC_WIZ_AUTOEVENTS, OnAutoEvents)
ON_BN_CLICKED(IDC_WIZ_SHOW, OnAddEvents)
END_MESSAGE_MAP()
CWiz4Dlg::CWiz4Dlg() : CWizPage(IDD_WIZ4) {}

void CWiz4Dlg::DoDataExchange(CDataExchange* pDX) {
  CWizPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_WIZ_AUTOEVENTS, m_bAutoEvents);
}

BOOL CWiz4Dlg::OnInitDialog() {
  // Set before the base call, whose data exchange copies it to the check box.
  if (CSorvaneDoc* doc = SorvaneApp()->GetDocument()) m_bAutoEvents = doc->m_bAutoAddEvents ? 1 : 0;
  return CWizPage::OnInitDialog();
}

// Takes effect at once: Back or Cancel do not undo it.
void CWiz4Dlg::OnAutoEvents() {
  UpdateData(TRUE);
  if (CSorvaneDoc* doc = SorvaneApp()->GetDocument()) doc->SetAutoAddEvents(m_bAutoEvents != 0);
}

void CWiz4Dlg::OnAddEvents() { Command(ID_EVENTS_ADD); }

BEGIN_MESSAGE_MAP(CWiz5Dlg, CWizPage)
ON_BN_CLICKED(IDC_WIZ_SHOW, OnOptions)
END_MESSAGE_MAP()
CWiz5Dlg::CWiz5Dlg() : CWizPage(IDD_WIZ5) {}
void CWiz5Dlg::OnOptions() { Command(ID_TOOLS_OPTIONS); }

BEGIN_MESSAGE_MAP(CWiz6Dlg, CWizPage)
ON_BN_CLICKED(IDC_WIZ_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_WIZ_SAVE, OnSave)
END_MESSAGE_MAP()
CWiz6Dlg::CWiz6Dlg() : CWizPage(IDD_WIZ6) {}

void CWiz6Dlg::DoDataExchange(CDataExchange* pDX) {
  CWizPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_WIZ_FILE, m_strFile);
}

void CWiz6Dlg::OnBrowse() {
  // Fetches a typed name first, so the file dialog proposes it and cancelling keeps it.
  UpdateData(TRUE);
  CFileDialog dlg(FALSE, "sva", m_strFile, OFN_HIDEREADONLY, "Sorvane files (*.sva)|*.sva|All Files (*.*)|*.*||", this);
  // The dialog structure stores only a pointer, so this string has to live until DoModal returns.
  const CString dir = SorvaneApp()->GetDataDir();
  dlg.m_ofn.lpstrInitialDir = dir;
  if (dlg.DoModal() != IDOK) return;
  m_strFile = dlg.GetPathName();
  UpdateData(FALSE);
}

// The name in the edit is the one saved, typed or chosen with "...".
void CWiz6Dlg::OnSave() {
  UpdateData(TRUE);
  CSorvaneDoc* doc = SorvaneApp()->GetDocument();
  if (!doc || m_strFile.IsEmpty()) return;
  // The document takes over the new path only when the save succeeded, so a failed save leaves its
  // old name.
  if (doc->OnSaveDocument(m_strFile)) doc->SetPathName(m_strFile, TRUE);
}

void RunSetupWizard() {
  if (!SorvaneDialogsCanRun()) {
    OutputDebugString("Sorvane: setup wizard not shown (no display); its defaults apply\n");
    return;
  }
  CSorvaneApp* app = SorvaneApp();
  WizState state = app->IsFirstRun() ? WizState::Prompt : WizState::Page1;
  // Maps a page's result to a state. Each page is a fresh object, so its back flag starts out
  // false every time it is shown.
  auto run = [](CWizPage& page, WizState back, WizState next) {
    if (page.DoModal() != IDOK) return WizState::End;
    return page.m_bBack ? back : next;
  };
  while (state != WizState::End) {
    switch (state) {
      case WizState::Prompt: {
        CAutoWizDlg page;
        state = page.DoModal() == IDOK ? WizState::Page1 : WizState::End;
        break;
      }
      case WizState::Page1: {
        CWiz1Dlg page;
        // The first page has nothing before it, so Back shows the same page again.
        state = run(page, WizState::Page1, WizState::Page2);
        break;
      }
      case WizState::Page2: {
        CWiz2Dlg page;
        state = run(page, WizState::Page1, WizState::Page3);
        break;
      }
      case WizState::Page3: {
        CWiz3Dlg page;
        state = run(page, WizState::Page2, WizState::Page4);
        // Tested after the page has closed, because its button may have connected a source
        // meanwhile. Going back yields Page2 and skips the warning; Retry shows Page3 again.
        if (state == WizState::Page4 && !app->IsSourceOpen()) {
          const int answer = AfxMessageBox(
              "WARNING - Sorvane is not connected to a data source!\nThe Wizard can proceed, but without data "
              "flowing you will have to manually define your Events.\nPress Retry to go back to the previous "
              "Wizard step, or Cancel to continue on with the Wizard.",
              MB_RETRYCANCEL);
          state = answer == IDRETRY ? WizState::Page3 : WizState::Page4;
        }
        break;
      }
      case WizState::Page4: {
        // The event page works on the document, so the wizard ends here if there is none.
        if (!app->GetDocument()) {
          state = WizState::End;
          break;
        }
        CWiz4Dlg page;
        state = run(page, WizState::Page3, WizState::Page5);
        break;
      }
      case WizState::Page5: {
        CWiz5Dlg page;
        state = run(page, WizState::Page4, WizState::Page6);
        break;
      }
      case WizState::Page6: {
        CWiz6Dlg page;
        // The result is not needed: Finish and Cancel both end the wizard, and only the back flag
        // leads to Page5.
        page.DoModal();
        state = page.m_bBack ? WizState::Page5 : WizState::End;
        break;
      }
      default: state = WizState::End; break;
    }
  }
}
