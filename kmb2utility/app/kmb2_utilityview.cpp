// The report view.
#include "kmb2_utilityview.h"

#include <platform/debug.h>

#include <cstring>

#include "basiccmdsdlg.h"
#include "kmb2_utilitydoc.h"
#include <kmb2utility/loader.h>
#include <kmb2utility/reportlog.h>
#include "resource.h"
#include "swutilitydlg.h"

// Lets the document template create the view from its runtime class, which needs a constructor
// without arguments.
IMPLEMENT_DYNCREATE(CKMB2_UtilityView, CRichEditView)

BEGIN_MESSAGE_MAP(CKMB2_UtilityView, CRichEditView)
ON_COMMAND(ID_TOOLS_KMB2SW, OnToolsKmb2sw)
ON_COMMAND(ID_TOOLS_BASICKMB2COMMANDS, OnToolsBasickmb2commands)
ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateFilePrint)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_SETUP, OnUpdateFilePrint)
END_MESSAGE_MAP()

CKMB2_UtilityView::CKMB2_UtilityView()
    : m_pSwUtilityDlg(new CSwUtilityDlg(this)),
      m_pBasicCmdsDlg(new CBasicCmdsDlg(this)),
      m_pReportLogWnd(new CReportLog) {
  // The report log appends at the end of this view's control.
  m_pReportLogWnd->SetWriter([this](const CString& text) {
    // Text that arrives while the view has no window is dropped, not kept for later.
    if (!m_hWnd) return;
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    // Drops the user's selection and moves to the end, so ReplaceSel inserts instead of
    // overwriting. FALSE keeps the insertion out of the undo list.
    ctrl.SetSel(-1, -1);
    ctrl.ReplaceSel(text, FALSE);
  });
  m_pBasicCmdsDlg->SetReportLog(m_pReportLogWnd);
}

CKMB2_UtilityView::~CKMB2_UtilityView() {
  // Both dialogs go before the report log, because the tests dialog holds a plain pointer to it.
  delete m_pSwUtilityDlg;
  delete m_pBasicCmdsDlg;
  delete m_pReportLogWnd;
}

CKMB2_UtilityDoc* CKMB2_UtilityView::GetDocument() const {
  // Gives null when no document is attached or it is of another class.
  return dynamic_cast<CKMB2_UtilityDoc*>(CView::GetDocument());
}

void CKMB2_UtilityView::OnInitialUpdate() {
  const CString banner = CReportLog::StartBannerText();
  CRichEditView::OnInitialUpdate();
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  // The mask names the attributes to set; with dwEffects at 0, bold, italic, underline, strikeout
  // and protection are all switched off.
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
  cf.dwEffects = 0;
  // Measured in twips, twentieths of a point: 240 / 20 = 12 points.
  cf.yHeight = 240;
  std::strcpy(cf.szFaceName, "Times New Roman");
  SetDefaultCharFormat(cf);
  // Appended after the default format is set, so the banner already appears in it.
  m_pReportLogWnd->Append(banner, TRUE);
}

void CKMB2_UtilityView::OnToolsKmb2sw() {
  OutputDebugString("In OnToolsKmb2sw\n");
  if (!m_pSwUtilityDlg->m_hWnd) m_pSwUtilityDlg->OpenDialog();
  // Tested again because OpenDialog may have failed to create the window.
  if (m_pSwUtilityDlg->m_hWnd) m_pSwUtilityDlg->ShowWindow(SW_SHOWNORMAL);
}

void CKMB2_UtilityView::OnToolsBasickmb2commands() {
  OutputDebugString("In OnToolsBasickmb2commands()\n");
  // The window is created on first use only; if that fails, the next command tries again.
  if (!m_pBasicCmdsDlg->m_hWnd) {
    if (!m_pBasicCmdsDlg->Create(IDD_BASICCMDS, nullptr)) return;
    // Needs the controls, so it follows Create. A window that already exists skips it and is not
    // reset here.
    m_pBasicCmdsDlg->ResetFields();
  }
  m_pBasicCmdsDlg->ShowTests(SW_SHOWNORMAL);
  AdjustDialogPosition(m_pBasicCmdsDlg);
}

void CKMB2_UtilityView::OnHelpContents() { StartHelpViewer(); }

// Printing is not offered.
void CKMB2_UtilityView::OnUpdateFilePrint(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
