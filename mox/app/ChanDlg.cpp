// "Select Channels": the continuous channels or the triggers to average.
#include <mox/MoxDlg.h>

#include <platform/msgbox.h>

#include "../../resources/mox/resource.h"

// Lists the names the engine supplies and, on OK, leaves the selected row numbers in m_selected,
// which the caller reads after DoModal returns. They are positions in the list for the m_bTriggers
// kind it was opened with.
BEGIN_MESSAGE_MAP(CChanDlg, CDialog)
ON_BN_CLICKED(IDC_SELECTALL, OnSelectAll)
ON_BN_CLICKED(IDC_DESELECTALL, OnDeselectAll)
END_MESSAGE_MAP()

CChanDlg::CChanDlg(MoxDlg* pDlg, bool triggers)
    : CDialog(IDD_CHANDLG, pDlg),
      m_pDlg(pDlg),
      m_bTriggers(triggers ? 1 : 0),
      m_nTrigType(pDlg->Engine().Settings().TrigType) {}

BOOL CChanDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::vector<CString> items = m_pDlg->Engine().ChanDlgItems(m_bTriggers != 0);
  for (const CString& item : items) {
    const LRESULT r = SendDlgItemMessage(IDC_CHANLIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((LPCTSTR)item));
    if (r == LB_ERR || r == LB_ERRSPACE) {
      AfxMessageBox("Listbox init failed!");
      break;
    }
  }
  SendDlgItemMessage(IDC_CHANLIST, LB_SETSEL, TRUE, -1);
  GotoDlgCtrl(GetDlgItem(IDOK));
  // FALSE keeps the focus on OK, where the line above put it.
  return FALSE;
}

void CChanDlg::OnSelectAll() { SendDlgItemMessage(IDC_CHANLIST, LB_SETSEL, TRUE, -1); }
void CChanDlg::OnDeselectAll() { SendDlgItemMessage(IDC_CHANLIST, LB_SETSEL, FALSE, -1); }

void CChanDlg::OnOK() {
  int sel[1024];
  const LRESULT n = SendDlgItemMessage(IDC_CHANLIST, LB_GETSELITEMS, 1024, reinterpret_cast<LPARAM>(sel));
  // A failed query gives LB_ERR, which is -1; the clamp turns it into an empty selection.
  m_selected.assign(sel, sel + std::clamp<LRESULT>(n, 0, 1024));
  CDialog::OnOK();
}
