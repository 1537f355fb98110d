/*
 * Lets the user give a span of channels to a reference through a small dialog. RangeState holds
 * what the dialog shows: the button handlers change a flag in it and call Refresh, which
 * recomputes the rest and rewrites the controls. OpenRange has to accept the model before the
 * window appears, and ApplyRange has to accept the input before it closes.
 */
#include "RangeDlg.h"

#include "JornView.h"
#include "resource.h"

#include <platform/combobox.h>
#include <platform/msgbox.h>

using namespace quilex::jorn;

namespace {
// The range dialog's opening refusal comes with the error icon.
class ErrorBoxHost : public JornHost {
 public:
  void ShowMessage(const std::string& text) override { AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR); }
  bool AskYesNo(const std::string& text) override {
    return AfxMessageBox(text.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  void Pause(int) override {}
  void SetModified(bool) override {}
};
}  // namespace

BEGIN_MESSAGE_MAP(CRangeDlg, CDialog)
ON_BN_CLICKED(IDC_RANGE_SPIKE, OnSpike)
ON_BN_CLICKED(IDC_RANGE_FP, OnFp)
ON_BN_CLICKED(IDC_RANGE_TRODAL, OnTrodal)
END_MESSAGE_MAP()

CRangeDlg::CRangeDlg(CJornView* pView) : CDialog(IDD_RANGE, pView), m_pView(pView) {}

INT_PTR CRangeDlg::DoModal() {
  ErrorBoxHost host;
  // A refusal returns IDCANCEL without a window, so the caller sees the same result as for a
  // cancelled dialog.
  if (!OpenRange(m_pView->Model(), host, m_state)) return IDCANCEL;
  return CDialog::DoModal();
}

BOOL CRangeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Refresh();
  return TRUE;
}

void CRangeDlg::Refresh() {
  const JornModel& m = m_pView->Model();
  CheckRadioButton(IDC_RANGE_SPIKE, IDC_RANGE_FP, m_state.spike ? IDC_RANGE_SPIKE : IDC_RANGE_FP);
  // The state is recomputed before the fields below are filled from it, so numbers typed earlier
  // are overwritten.
  RefreshRange(m, m_state);
  const bool trodalAllowed = m.settings.trodality >= 2;
  CheckDlgButton(IDC_RANGE_TRODAL, trodalAllowed && m_state.trodal ? 1 : 0);
  SetDlgItemInt(IDC_RANGE_FIRST, UINT(m_state.first));
  SetDlgItemInt(IDC_RANGE_LAST, UINT(m_state.last));
  SendDlgItemMessage(IDC_RANGE_REFERENCE, CB_RESETCONTENT, 0, 0);
  for (const std::string& e : m_state.entries)
    SendDlgItemMessage(IDC_RANGE_REFERENCE, CB_ADDSTRING, 0, LPARAM(e.c_str()));
  if (!m_state.entries.empty()) SendDlgItemMessage(IDC_RANGE_REFERENCE, CB_SETCURSEL, 1, 0);
  const BOOL on = m_state.enabled;
  for (int id : {IDC_RANGE_FIRST, IDC_RANGE_LAST, IDC_RANGE_REFERENCE})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  if (CWnd* w = GetDlgItem(IDC_RANGE_TRODAL)) w->EnableWindow(on && trodalAllowed);
}

void CRangeDlg::OnSpike() {
  m_state.spike = true;
  Refresh();
}

void CRangeDlg::OnFp() {
  m_state.spike = false;
  Refresh();
}

void CRangeDlg::OnTrodal() {
  // The flag is flipped in the state, and Refresh then sets the check mark to match.
  m_state.trodal = !m_state.trodal;
  Refresh();
}

void CRangeDlg::OnOK() {
  CString first, last;
  GetDlgItemText(IDC_RANGE_FIRST, first);
  GetDlgItemText(IDC_RANGE_LAST, last);
  int index = int(SendDlgItemMessage(IDC_RANGE_REFERENCE, CB_GETCURSEL, 0, 0));
  // With no entry selected the first one, index 0, is used.
  if (index < 0) index = 0;
  // The numbers go over as typed; when ApplyRange returns false the dialog stays open for another
  // try.
  if (ApplyRange(m_pView->Model(), m_state, std::string(static_cast<LPCTSTR>(first)),
                 std::string(static_cast<LPCTSTR>(last)), index))
    EndDialog(IDOK);
}
