// "MOX Options": averaging, strobed-word range, display and gating.
#include <mox/MoxDlg.h>

#include "../../resources/mox/resource.h"

using quilex::mox::MoxSettings;

// Carries the editable settings between a MoxSettings and the controls of a modal dialog. From
// fills the members, the framework's data exchange moves them to the controls on opening and back
// on OK, and To writes them out. Clicks on the averaging and gating buttons look at the buttons
// themselves, because the members lag behind the screen until the next exchange.
BEGIN_MESSAGE_MAP(OptionsDlg, CDialog)
ON_BN_CLICKED(IDC_AVG_MANUAL, OnModeClicked)
ON_BN_CLICKED(IDC_AVG_NSTOP, OnModeClicked)
ON_BN_CLICKED(IDC_AVG_NRESET, OnModeClicked)
ON_BN_CLICKED(IDC_GATE_NONE, OnModeClicked)
ON_BN_CLICKED(IDC_GATE_TIMED, OnModeClicked)
ON_BN_CLICKED(IDC_GATE_ONOFF, OnModeClicked)
ON_BN_CLICKED(IDC_STROBEDGATE, OnStrobedGate)
ON_BN_CLICKED(IDC_STROBEDGATE2, OnStrobedGate2)
END_MESSAGE_MAP()

OptionsDlg::OptionsDlg(CWnd* pParent) : CDialog(IDD_OPTIONSDLG, pParent) {}

void OptionsDlg::From(const MoxSettings& s) {
  StrobeMax = s.StrobeMax;
  StrobeMin = s.StrobeMin;
  AveragingMode = s.AveragingMode;
  AveragingCount = s.AveragingCount;
  ShowMinMax = s.ShowMinMax;
  ShowVGrid = s.ShowVGrid;
  Gating = s.Gating;
  GateOnEvent = s.GateOnEvent;
  GateTime = s.GateTime;
  GateOnEvent2 = s.GateOnEvent2;
  GateOffEvent = s.GateOffEvent;
  StrobedGate = s.StrobedGate;
  StrobedGate2 = s.StrobedGate2;
  RefreshSpeed = s.RefreshSpeed;
  ResetOnGateOpen = s.ResetOnGateOpen;
}

// Writes 15 of the 19 settings. TrigType, GlobalAvg, TPre and TPost keep what s already holds, so
// s must come in filled.
void OptionsDlg::To(MoxSettings& s) const {
  s.StrobeMax = StrobeMax;
  s.StrobeMin = StrobeMin;
  s.AveragingMode = AveragingMode;
  s.AveragingCount = AveragingCount;
  s.ShowMinMax = ShowMinMax;
  s.ShowVGrid = ShowVGrid;
  s.Gating = Gating;
  s.GateOnEvent = GateOnEvent;
  s.GateTime = GateTime;
  s.GateOnEvent2 = GateOnEvent2;
  s.GateOffEvent = GateOffEvent;
  s.StrobedGate = StrobedGate;
  s.StrobedGate2 = StrobedGate2;
  s.RefreshSpeed = RefreshSpeed;
  s.ResetOnGateOpen = ResetOnGateOpen;
}

void OptionsDlg::DoDataExchange(CDataExchange* pDX) {
  // DDX_Radio stores the zero-based position in the group that starts at the named button, so the
  // order of the buttons fixes the mode numbers.
  DDX_Radio(pDX, IDC_AVG_MANUAL, AveragingMode);
  DDX_Text(pDX, IDC_STROBEMIN, StrobeMin);
  // A DDV check must directly follow the DDX of its own control, because a failure returns the
  // focus to the control exchanged last.
  DDV_MinMaxInt(pDX, StrobeMin, 0, 16383);
  DDX_Text(pDX, IDC_STROBEMAX, StrobeMax);
  DDV_MinMaxInt(pDX, StrobeMax, 0, 16383);
  DDX_Text(pDX, IDC_AVGCOUNT, AveragingCount);
  DDV_MinMaxInt(pDX, AveragingCount, 1, 1000000);
  DDX_Check(pDX, IDC_SHOWMINMAX, ShowMinMax);
  DDX_Check(pDX, IDC_SHOWVGRID, ShowVGrid);
  DDX_Radio(pDX, IDC_GATE_NONE, Gating);
  DDX_Text(pDX, IDC_GATEONEVENT, GateOnEvent);
  DDX_Text(pDX, IDC_GATETIME, GateTime);
  DDX_Text(pDX, IDC_GATEONEVENT2, GateOnEvent2);
  DDX_Text(pDX, IDC_GATEOFFEVENT, GateOffEvent);
  DDX_Check(pDX, IDC_STROBEDGATE, StrobedGate);
  DDX_Check(pDX, IDC_STROBEDGATE2, StrobedGate2);
  DDX_Check(pDX, IDC_RESETONGATE, ResetOnGateOpen);
  DDX_Radio(pDX, IDC_REFRESH_SLOW, RefreshSpeed);
}

BOOL OptionsDlg::OnInitDialog() {
  // The base call loads the members into the controls, so the enabling has to come after it.
  CDialog::OnInitDialog();
  ApplyEnabling();
  return TRUE;
}

void OptionsDlg::ApplyEnabling() {
  // These numbers must match what DDX_Radio stores. With IDC_AVG_NRESET and IDC_GATE_TIMED
  // checked, mode 2 and gating 1 enable the count and the first gate group and grey the second.
  const int mode = IsDlgButtonChecked(IDC_AVG_NSTOP) ? 1 : IsDlgButtonChecked(IDC_AVG_NRESET) ? 2 : 0;
  const int gating = IsDlgButtonChecked(IDC_GATE_TIMED) ? 1 : IsDlgButtonChecked(IDC_GATE_ONOFF) ? 2 : 0;
  const quilex::mox::OptionsEnabling on = quilex::mox::OptionsEnablingFor(mode, gating);
  auto enable = [&](int id, bool e) {
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(e);
  };
  enable(IDC_AVGCOUNT, on.count);
  for (int id : {IDC_GATEONEVENT, IDC_GATETIME, IDC_STROBEDGATE}) enable(id, on.gate1);
  for (int id : {IDC_GATEONEVENT2, IDC_GATEOFFEVENT, IDC_STROBEDGATE2}) enable(id, on.gate2);
}

void OptionsDlg::OnModeClicked() { ApplyEnabling(); }
void OptionsDlg::OnStrobedGate() { StrobedGate = !StrobedGate; }
void OptionsDlg::OnStrobedGate2() { StrobedGate2 = !StrobedGate2; }
