// The small dialogs of the Chart Explorer.
#include <chart/wkgexplorer.h>
#include <chart/wkgpagesetup.h>
#include <platform/framework.h>

WKGComponentChoice::WKGComponentChoice(CWnd* parent) : CDialog(IDD_WKG_CHOOSE_COMPONENT, parent) {
  WKGEnsureChartUiResources();
}

BOOL WKGComponentChoice::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return FALSE;
  // The combo must be attached before it is counted or filled.
  m_combo.SubclassDlgItem(IDC_WKG_CHOICE, this);
  // The names are added only if the dialog template supplied none. Their order defines m_nChoice:
  // 0 is the background and 4 is the label.
  if (m_combo.GetCount() == 0)
    for (const char* s : {"Background", "Data display", "Legend", "Title", "Label"}) m_combo.AddString(s);
  m_combo.SetCurSel(m_nChoice);
  return TRUE;
}

// Leaves through EndDialog without the base handler, so no data exchange runs; the choice is read
// here by hand, and is -1 when nothing is selected.
void WKGComponentChoice::OnOK() {
  m_nChoice = m_combo.m_hWnd ? m_combo.GetCurSel() : -1;
  EndDialog(IDOK);
}

WKGraphAnnotationEdit::WKGraphAnnotationEdit(CWnd* parent) : CDialog(IDD_WKG_ANNOTATION_EDIT, parent) {
  WKGEnsureChartUiResources();
}

void WKGraphAnnotationEdit::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_WKG_TEXT, m_strText);
  DDX_Text(pDX, IDC_WKG_CODE, m_nCode);
  // Codes 1 to 99 are accepted on OK. The check must stay directly behind the exchange of its
  // field.
  DDV_MinMaxInt(pDX, m_nCode, 1, 99);
}

WKGraphItemEdit::WKGraphItemEdit(CWnd* parent) : CDialog(IDD_WKG_ITEM_EDIT, parent) { WKGEnsureChartUiResources(); }

void WKGraphItemEdit::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_WKG_BACKGROUND_MODE, m_bBackground);
  DDX_Check(pDX, IDC_WKG_FEEDBACK, m_bFeedback);
}

WKGraphValueEdit::WKGraphValueEdit(CWnd* parent) : CDialog(IDD_WKG_VALUE_EDIT, parent) { WKGEnsureChartUiResources(); }

// The text is converted to a number by the exchange, so m_dValue changes only when the dialog's
// data is read back.
void WKGraphValueEdit::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_WKG_TEXT, m_dValue);
}
