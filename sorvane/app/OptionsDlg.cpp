/*
 * Runs the options dialog and its advanced sub-dialog, and carries the settings between them, the
 * document and the application. The document's command fills the dialog's members, runs it and
 * writes them back only after OK. Inside, DoDataExchange moves values between members and controls
 * and checks ranges, while the click handlers adjust visibility and enabling. Advanced values pass
 * through the main dialog's members, so they reach the document only when both dialogs are
 * confirmed.
 */
#include "OptionsDlg.h"

#include "AppDialogs.h"
#include "EventDlg.h"
#include "SorvaneApp.h"
#include "SorvaneDoc.h"
#include "resource.h"

#include <platform/commdlg.h>
#include <platform/smallctrls.h>

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
ON_BN_CLICKED(IDC_OPT_ALLDATA, OnLimitMode)
ON_BN_CLICKED(IDC_OPT_BYTIME, OnLimitMode)
ON_BN_CLICKED(IDC_OPT_BYEVENTS, OnLimitMode)
ON_BN_CLICKED(IDC_OPT_SUBTRACT, OnSubtract)
ON_BN_CLICKED(IDC_OPT_AUTOLOAD, OnAutoLoad)
ON_NOTIFY(UDN_DELTAPOS, IDC_OPT_INTERVALSPIN, OnDelta)
ON_NOTIFY(UDN_DELTAPOS, IDC_OPT_EPOCHSPIN, OnDelta)
ON_BN_CLICKED(IDC_OPT_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_OPT_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg() : CDialog(IDD_OPTIONS) {}

void COptionsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_OPT_INTERVAL, m_iInterval);
  DDV_MinMaxInt(pDX, m_iInterval, 1, kMaxIntervalSeconds);
  DDX_Radio(pDX, IDC_OPT_ALLDATA, m_iLimitMode);
  // The limit mode has to be exchanged before this test. Saving with mode 0 skips the epoch,
  // because its field is hidden and a bad number there would block OK with nothing visible to
  // correct. Loading fills the field in every mode.
  if (m_iLimitMode != 0 || !pDX->m_bSaveAndValidate) {
    DDX_Text(pDX, IDC_OPT_EPOCH, m_iEpoch);
    DDV_MinMaxInt(pDX, m_iEpoch, 1, kMaxEpoch);
  }
  DDX_Radio(pDX, IDC_OPT_COUNTS, m_iYAxis);
  DDX_Radio(pDX, IDC_OPT_SD, m_iErrBars);
  DDX_Check(pDX, IDC_OPT_SUBTRACT, m_bSubtract);
  DDX_Radio(pDX, IDC_OPT_BKGEVENT, m_iBkgKind);
  DDX_Check(pDX, IDC_OPT_AUTOLOAD, m_bAutoLoad);
  DDX_Text(pDX, IDC_OPT_AUTOFILE, m_strAutoLoadFile);
}

BOOL COptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call has loaded the check boxes by now; run before it, these two handlers would read
  // unloaded boxes and overwrite the members.
  OnSubtract();
  OnAutoLoad();
  ApplyLimitMode();
  return TRUE;
}

// Works from m_iLimitMode and not from the radios, so callers must bring the member up to date
// first.
void COptionsDlg::ApplyLimitMode() {
  const bool limited = m_iLimitMode != 0;
  for (UINT id : {IDC_OPT_EPOCHLABEL, IDC_OPT_EPOCH, IDC_OPT_EPOCHSPIN, IDC_OPT_EPOCHUNIT})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(limited ? SW_SHOW : SW_HIDE);
  if (limited) SetDlgItemText(IDC_OPT_EPOCHUNIT, m_iLimitMode == 1 ? "Seconds of Data" : "Event Occurences");
}

void COptionsDlg::OnLimitMode() {
  // Only the radios are read here: a number still being typed is checked at OK.
  CDataExchange dx(this, TRUE);
  DDX_Radio(&dx, IDC_OPT_ALLDATA, m_iLimitMode);
  ApplyLimitMode();
}

void COptionsDlg::OnSubtract() {
  const bool on = IsDlgButtonChecked(IDC_OPT_SUBTRACT) == BST_CHECKED;
  m_bSubtract = on ? 1 : 0;
  // Disabling the radios leaves their selection in place, so ticking the box again brings back the
  // earlier choice.
  for (UINT id : {IDC_OPT_BKGEVENT, IDC_OPT_BKGWINDOW})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void COptionsDlg::OnAutoLoad() {
  const bool on = IsDlgButtonChecked(IDC_OPT_AUTOLOAD) == BST_CHECKED;
  m_bAutoLoad = on ? 1 : 0;
  for (UINT id : {IDC_OPT_AUTOFILE, IDC_OPT_BROWSE})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

void COptionsDlg::OnDelta(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // Typed text is read first so that the step starts from what is on screen; if a field fails
  // validation, nothing is stepped.
  if (!UpdateData(TRUE)) return;
  int& value = pNMHDR->idFrom == IDC_OPT_INTERVALSPIN ? m_iInterval : m_iEpoch;
  const int max = pNMHDR->idFrom == IDC_OPT_INTERVALSPIN ? kMaxIntervalSeconds : kMaxEpoch;
  // A negative delta raises the value and any other lowers it, stopping at max and at 1.
  if (reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta < 0) {
    if (value < max) ++value;
  } else if (value > 1) {
    --value;
  }
  UpdateData(FALSE);
}

void COptionsDlg::OnBrowse() {
  CFileDialog dlg(TRUE, "sva", "Sorvane.sva", OFN_HIDEREADONLY, "Sorvane files (*.sva)|*.sva|All Files (*.*)|*.*||",
                  this);
  const CString dir = SorvaneApp()->GetDataDir();
  // The structure keeps only a pointer, so dir has to live until DoModal returns.
  dlg.m_ofn.lpstrInitialDir = dir;
  if (dlg.DoModal() != IDOK) return;
  CDataExchange dx(this, TRUE);
  DDX_Check(&dx, IDC_OPT_AUTOLOAD, m_bAutoLoad);
  m_strAutoLoadFile = dlg.GetPathName();
  SetDlgItemText(IDC_OPT_AUTOFILE, m_strAutoLoadFile);
}

void COptionsDlg::OnAdvanced() {
  CAdvOptionsDlg adv(this);
  adv.m_uSourceBuffer = m_uSourceBuffer;
  adv.m_uHistoBuffer = m_uHistoBuffer;
  adv.m_uResponseBuffer = m_uResponseBuffer;
  adv.m_uMaxToAutoAdd = m_uMaxToAutoAdd;
  adv.m_uSecsToWait = m_uSecsToWait;
  if (RunDialog(adv) != IDOK) return;
  m_uSourceBuffer = adv.m_uSourceBuffer;
  m_uHistoBuffer = adv.m_uHistoBuffer;
  m_uResponseBuffer = adv.m_uResponseBuffer;
  m_uMaxToAutoAdd = adv.m_uMaxToAutoAdd;
  m_uSecsToWait = adv.m_uSecsToWait;
}

CAdvOptionsDlg::CAdvOptionsDlg(CWnd* parent) : CDialog(IDD_ADVOPTIONS, parent) {}

// Buffer capacities the rings can be built with; limits the views and the
// capture wait can serve.
void CAdvOptionsDlg::DoDataExchange(CDataExchange* pDX) {
  using namespace quilex::sorvane;
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ADV_SOURCE, m_uSourceBuffer);
  DDV_MinMaxUInt(pDX, m_uSourceBuffer, kMinBufferSize, kMaxSourceBufferSize);
  DDX_Text(pDX, IDC_ADV_HISTO, m_uHistoBuffer);
  DDV_MinMaxUInt(pDX, m_uHistoBuffer, kMinBufferSize, kMaxHistoBufferSize);
  DDX_Text(pDX, IDC_ADV_RESPONSE, m_uResponseBuffer);
  DDV_MinMaxUInt(pDX, m_uResponseBuffer, kMinBufferSize, kMaxResponseBufferSize);
  DDX_Text(pDX, IDC_ADV_MAXAUTO, m_uMaxToAutoAdd);
  DDV_MinMaxUInt(pDX, m_uMaxToAutoAdd, 0, kMaxAutoAddLimit);
  DDX_Text(pDX, IDC_ADV_SECSWAIT, m_uSecsToWait);
  DDV_MinMaxUInt(pDX, m_uSecsToWait, 1, kMaxSecsToWait);
}

// ---------------------------------------------------------------------------
// The document's Options command

void CSorvaneDoc::OnOptions() {
  CSorvaneApp* app = SorvaneApp();
  COptionsDlg dlg;
  dlg.m_iInterval = int(m_dStatRecalculationInterval);
  dlg.m_iEpoch = int(m_dStatCalcEpoch);
  dlg.m_iLimitMode = m_TCLimitMode;
  dlg.m_iYAxis = m_TCYAxis;
  dlg.m_iErrBars = m_TCErrBars;
  dlg.m_bSubtract = m_TCBackgrounding != 0 ? 1 : 0;
  // Zero means no subtraction; otherwise the stored value is the radio index plus one. A stored 2
  // selects radio 1 and is saved as 1 + 1 = 2, while an unticked box saves 0 whatever the radio.
  dlg.m_iBkgKind = m_TCBackgrounding != 0 ? m_TCBackgrounding - 1 : 0;
  dlg.m_bAutoLoad = app->m_bAutoLoad ? 1 : 0;
  dlg.m_strAutoLoadFile = app->GetAutoLoadFileName();
  dlg.m_uSourceBuffer = m_uiSourceBufferSize;
  dlg.m_uHistoBuffer = m_uiHistoBufferSize;
  dlg.m_uResponseBuffer = m_uiResponseBufferSize;
  dlg.m_uMaxToAutoAdd = m_uiMaxToAutoAdd;
  dlg.m_uSecsToWait = m_uiSecsToWait;
  if (RunDialog(dlg) != IDOK) return;

  // The casts match those that filled the dialog: a stored 2.5 shows as 2, compares equal if left
  // alone and keeps its fraction. A change to one of the three passes them all on as whole
  // numbers.
  if (dlg.m_iInterval != int(m_dStatRecalculationInterval) || dlg.m_iEpoch != int(m_dStatCalcEpoch) ||
      dlg.m_iLimitMode != m_TCLimitMode)
    SetStatOptions(dlg.m_iLimitMode, dlg.m_iInterval, dlg.m_iEpoch);
  if (dlg.m_uSourceBuffer != m_uiSourceBufferSize || dlg.m_uHistoBuffer != m_uiHistoBufferSize ||
      dlg.m_uResponseBuffer != m_uiResponseBufferSize)
    SetBufferSizes(dlg.m_uSourceBuffer, dlg.m_uHistoBuffer, dlg.m_uResponseBuffer);
  // The dialog has no control for m_iBkgVar or, below, m_bAutoReOrderUnits, so their current
  // values are passed through.
  SetCalculationOptions(dlg.m_iYAxis, dlg.m_iErrBars, dlg.m_bSubtract ? dlg.m_iBkgKind + 1 : 0, m_iBkgVar);
  app->m_bAutoLoad = dlg.m_bAutoLoad != 0;
  app->m_strAutoLoadFileName = dlg.m_strAutoLoadFile;
  SetAutoAddLimits(dlg.m_uMaxToAutoAdd, m_bAutoReOrderUnits);
  m_uiSecsToWait = dlg.m_uSecsToWait;
  // Posted last, once the new settings have been handed over.
  PostHint(16);
}
