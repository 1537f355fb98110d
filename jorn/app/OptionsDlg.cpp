/*
 * Moves the program's options into dialog controls and, on OK, back into the model. The
 * constructor turns the current settings into list positions and flags through FillOptions,
 * DoDataExchange carries them between members and controls, and OnOK packs them into an
 * OptionsValues for ApplyOptions. The members hold positions in the lists, not the numbers shown
 * there. What came of it is left in m_result for the caller.
 */
#include "OptionsDlg.h"

#include "JornView.h"
#include "MainFrm.h"
#include "resource.h"

#include <platform/combobox.h>

using namespace quilex::jorn;

namespace {
const int kSpikeLists[kMaxBoxes] = {IDC_SPIKES1, IDC_SPIKES2, IDC_SPIKES3, IDC_SPIKES4};
const int kFpLists[kMaxBoxes] = {IDC_FP1, IDC_FP2, IDC_FP3, IDC_FP4};
// The closing 0 in each row is no control; EnableBoxes skips it.
const int kBoxControls[kMaxBoxes][6] = {{IDC_WQA1_GROUP, IDC_SPIKES1_LABEL, IDC_FP1_LABEL, IDC_SPIKES1, IDC_FP1, 0},
                                        {IDC_WQA2_GROUP, IDC_SPIKES2_LABEL, IDC_FP2_LABEL, IDC_SPIKES2, IDC_FP2, 0},
                                        {IDC_WQA3_GROUP, IDC_SPIKES3_LABEL, IDC_FP3_LABEL, IDC_SPIKES3, IDC_FP3, 0},
                                        {IDC_WQA4_GROUP, IDC_SPIKES4_LABEL, IDC_FP4_LABEL, IDC_SPIKES4, IDC_FP4, 0}};
}  // namespace

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
ON_CONTROL(CBN_CLOSEUP, IDC_NUMWQA, OnCloseupNumWqa)
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CJornView* pView) : CDialog(IDD_OPTIONS, pView), m_pView(pView) {
  DisplayOptions& d = pView->Settings().display;
  const OptionsValues v = FillOptions(pView->Model(), d);
  m_nRatio = v.ratioIndex;
  m_nNumWQA = v.boxCountIndex;
  for (int b = 0; b < kMaxBoxes; ++b) {
    m_nSpikes[b] = v.spikeIndex[size_t(b)];
    m_nFP[b] = v.fpIndex[size_t(b)];
  }
  m_bShowRawSpike = v.showrawspike;
  m_bShowTrodalSpike = v.showtrodalspike;
  m_bShowRawFP = v.showrawfp;
  m_bShowTrodalFP = v.showtrodalfp;
  m_nMonitor = v.monitorIndex;
}

void COptionsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_RATIO1, m_nRatio);
  DDX_CBIndex(pDX, IDC_NUMWQA, m_nNumWQA);
  for (int b = 0; b < kMaxBoxes; ++b) {
    DDX_CBIndex(pDX, kSpikeLists[b], m_nSpikes[b]);
    DDX_CBIndex(pDX, kFpLists[b], m_nFP[b]);
  }
  DDX_Check(pDX, IDC_SHOWRAWSPIKE, m_bShowRawSpike);
  DDX_Check(pDX, IDC_SHOWTRODALSPIKE, m_bShowTrodalSpike);
  DDX_Check(pDX, IDC_SHOWRAWFP, m_bShowRawFP);
  DDX_Check(pDX, IDC_SHOWTRODALFP, m_bShowTrodalFP);
  DDX_Radio(pDX, IDC_MONITOR_OFF, m_nMonitor);
}

BOOL COptionsDlg::OnInitDialog() {
  // The lists are filled before the base class call, because that call runs DoDataExchange, which
  // selects entries by position and needs them to be there.
  for (const char* s : {"1", "2", "3", "4"}) SendDlgItemMessage(IDC_NUMWQA, CB_ADDSTRING, 0, LPARAM(s));
  for (int b = 0; b < kMaxBoxes; ++b)
    for (const char* s : {"0", "16", "32", "48", "64"}) {
      SendDlgItemMessage(kSpikeLists[b], CB_ADDSTRING, 0, LPARAM(s));
      SendDlgItemMessage(kFpLists[b], CB_ADDSTRING, 0, LPARAM(s));
    }
  CDialog::OnInitDialog();
  EnableBoxes();
  return TRUE;
}

void COptionsDlg::EnableBoxes() {
  // The position is one less than the number of boxes: with "2" chosen count is 1, and boxes 0 and
  // 1 are enabled by b <= count.
  int count = int(SendDlgItemMessage(IDC_NUMWQA, CB_GETCURSEL, 0, 0));
  // With nothing selected the list answers with a negative value, and the member's value stands
  // in.
  if (count < 0) count = m_nNumWQA;
  for (int b = 0; b < kMaxBoxes; ++b)
    for (int id : kBoxControls[b])
      if (CWnd* w = id ? GetDlgItem(id) : nullptr) w->EnableWindow(b <= count);
  // The trodal numbering choices can be used only when a trode has more than one channel.
  const BOOL trodal = m_pView->Model().settings.trodality > 1;
  if (CWnd* w = GetDlgItem(IDC_SHOWTRODALSPIKE)) w->EnableWindow(trodal);
  if (CWnd* w = GetDlgItem(IDC_SHOWTRODALFP)) w->EnableWindow(trodal);
}

void COptionsDlg::OnCloseupNumWqa() { EnableBoxes(); }

void COptionsDlg::OnOK() {
  // When the exchange fails the dialog stays open and nothing is applied.
  if (!UpdateData(TRUE)) return;
  OptionsValues v;
  v.ratioIndex = m_nRatio;
  v.boxCountIndex = m_nNumWQA;
  for (int b = 0; b < kMaxBoxes; ++b) {
    v.spikeIndex[size_t(b)] = m_nSpikes[b];
    v.fpIndex[size_t(b)] = m_nFP[b];
  }
  v.showrawspike = m_bShowRawSpike != 0;
  v.showtrodalspike = m_bShowTrodalSpike != 0;
  v.showrawfp = m_bShowRawFP != 0;
  v.showtrodalfp = m_bShowTrodalFP != 0;
  v.monitorIndex = m_nMonitor;
  CMainFrame* frame = m_pView->GetMainFrame();
  const bool modified = frame && frame->m_bModified;
  CJornView* view = m_pView;
  // The save question is handed over as a function for ApplyOptions to call. The dialog closes
  // whatever the result is.
  m_result =
      ApplyOptions(v, view->Model(), view->Settings().display, modified, [view] { return view->Files().QuerySave(); });
  EndDialog(IDOK);
}
