/*
 * Carries view settings into dialog controls and back for the chart, grid and activity views. Each
 * concrete dialog registers its colour ids in m_colors while it is constructed, and the calling
 * view can then set the colours before DoModal. OnInitDialog turns the registered ids into colour
 * buttons, whose messages update m_colors, while clicks on the governing check boxes run
 * ApplyEnables again. The remaining values pass through DoDataExchange in both directions, so a
 * view should read the results only after OK.
 */
#include "ViewPropDlgs.h"

#include "views_resource.h"

#include <platform/gdi.h>

// Rows and columns of a manual grid layout: the drawing loops over every
// cell, so the sides are kept to what a screen can show.
static constexpr UINT kMaxGridSide = 1000;

// The second range takes in every id from the response check to the background check, so the
// resource numbers must keep that order, with no unrelated button between them. A dialog with
// other governing checks needs its own entry.
BEGIN_MESSAGE_MAP(CViewPropDlg, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, IDC_FADE_BACKGROUND, IDC_FADE_BACKGROUND, OnEnableCheck)
ON_CONTROL_RANGE(BN_CLICKED, IDC_SHOW_RESPONSE_WINDOW, IDC_SHOW_BKG_WINDOW, OnEnableCheck)
ON_MESSAGE(WM_WELL_COLOR_CHOSEN, OnWellColorChosen)
END_MESSAGE_MAP()

CViewPropDlg::CViewPropDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

COLORREF CViewPropDlg::Color(int id) const {
  auto it = m_colors.find(id);
  return it == m_colors.end() ? 0 : it->second;
}

// The button stays owned by m_wells, so the pointer lasts only until the next OnInitDialog clears
// the map. A button whose window is gone counts as absent.
SECWellButton* CViewPropDlg::Well(int id) const {
  auto it = m_wells.find(id);
  return it == m_wells.end() || !it->second->m_hWnd ? nullptr : it->second.get();
}

BOOL CViewPropDlg::OnInitDialog() {
  // The base call fills the controls from the members, so the checks are in place when
  // ApplyEnables reads them below.
  CDialog::OnInitDialog();
  // Each colour control becomes a colour button showing the dialog's value,
  // with its "&Other..." button and plain colours (no palette index).
  m_wells.clear();
  for (const auto& [id, colour] : m_colors) {
    auto well = std::make_unique<SECWellButton>();
    if (!well->AttachButton(id, this, 0)) continue;
    well->ShowOtherButton(TRUE);
    well->SetPaletteMode(FALSE);
    well->SetColor(colour);
    m_wells[id] = std::move(well);
  }
  ApplyEnables();
  return TRUE;
}

void CViewPropDlg::EnableControl(int id, bool enable) {
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
}

LRESULT CViewPropDlg::OnWellColorChosen(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  // A message for an id that isn't registered is ignored instead of adding a colour.
  if (m_colors.find(id) != m_colors.end()) m_colors[id] = static_cast<COLORREF>(lParam);
  return 0;
}

void CViewPropDlg::OnEnableCheck(UINT) { ApplyEnables(); }

// ---- selected histogram and tuning curve ------------------------------------

CPEHViewPropDlg::CPEHViewPropDlg(CWnd* pParent) : CViewPropDlg(IDD_PEHVIEW_PROPS, pParent) {
  for (int id :
       {IDC_WELL_BAR, IDC_WELL_LINE, IDC_WELL_BACKGROUND, IDC_WELL_FADE_TO, IDC_WELL_RESPONSE, IDC_WELL_BKG_RESPONSE})
    m_colors[id] = 0;
}

void CPEHViewPropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SHOW_TITLE, m_bDrawTitle);
  DDX_Check(pDX, IDC_3D_LOOK, m_b3DLook);
  // DDX_Radio exchanges the index of the chosen button within the group that starts at this id, so
  // the template's button order fixes what each number means.
  DDX_Radio(pDX, IDC_LABELS_HORIZONTAL, m_iLabelOrient);
  DDX_Check(pDX, IDC_FADE_BACKGROUND, m_bFadeBackground);
  DDX_Check(pDX, IDC_SHOW_RESPONSE_WINDOW, m_bShowResponseWindow);
  DDX_Check(pDX, IDC_SHOW_BKG_WINDOW, m_bShowBkgResponseWindow);
}

void CPEHViewPropDlg::ApplyEnables() {
  EnableControl(IDC_WELL_FADE_TO, Checked(IDC_FADE_BACKGROUND));
  EnableControl(IDC_WELL_RESPONSE, Checked(IDC_SHOW_RESPONSE_WINDOW));
  EnableControl(IDC_WELL_BKG_RESPONSE, Checked(IDC_SHOW_BKG_WINDOW));
}

CTuningCurvePropDlg::CTuningCurvePropDlg(CWnd* pParent) : CViewPropDlg(IDD_TCVIEW_PROPS, pParent) {
  for (int id : {IDC_WELL_BAR, IDC_WELL_LINE, IDC_WELL_BACKGROUND, IDC_WELL_FADE_TO}) m_colors[id] = 0;
}

void CTuningCurvePropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SHOW_TITLE, m_bDrawTitle);
  DDX_Check(pDX, IDC_3D_LOOK, m_b3DLook);
  DDX_Radio(pDX, IDC_LABELS_HORIZONTAL, m_iLabelOrient);
  DDX_Check(pDX, IDC_SHOW_ERROR_BARS, m_bShowErrorBars);
  DDX_Check(pDX, IDC_FADE_BACKGROUND, m_bFadeBackground);
}

void CTuningCurvePropDlg::ApplyEnables() { EnableControl(IDC_WELL_FADE_TO, Checked(IDC_FADE_BACKGROUND)); }

// ---- unit grids ----------------------------------------------------------------

CGridPropDlgBase::CGridPropDlgBase(UINT nIDTemplate, CWnd* pParent) : CViewPropDlg(nIDTemplate, pParent) {
  m_colors[IDC_WELL_BAR] = 0;
  m_colors[IDC_WELL_BACKGROUND] = 0;
}

void CGridPropDlgBase::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SINGLE_SCALE, m_bSingleScale);
  DDX_Check(pDX, IDC_LABEL_UNITS, m_bLabelUnits);
  // Has to be exchanged before the test below, which on OK must see the new state. The chart
  // dialogs use the same id for their fade check, so the base message map already sends its clicks
  // to ApplyEnables.
  DDX_Check(pDX, IDC_FADE_BACKGROUND, m_bAutoLayout);
  DDX_Check(pDX, IDC_ROW_MAJOR, m_bRowMajor);
  // The sizes count only for a layout of one's own.
  if (!pDX->m_bSaveAndValidate || !m_bAutoLayout) {
    DDX_Text(pDX, IDC_GRID_ROWS, m_uiRows);
    // The limit check follows its own field at once, since a failure puts the focus back on the
    // control exchanged last. On OK, 0 or 1001 rows are refused and the dialog stays open.
    DDV_MinMaxUInt(pDX, m_uiRows, 1, kMaxGridSide);
    DDX_Text(pDX, IDC_GRID_COLUMNS, m_uiColumns);
    DDV_MinMaxUInt(pDX, m_uiColumns, 1, kMaxGridSide);
  }
}

void CGridPropDlgBase::ApplyEnables() {
  const bool manual = !Checked(IDC_FADE_BACKGROUND);
  EnableControl(IDC_GRID_ROWS, manual);
  EnableControl(IDC_GRID_COLUMNS, manual);
}

CPEHGridPropDlg::CPEHGridPropDlg(CWnd* pParent) : CGridPropDlgBase(IDD_PEHGRID_PROPS, pParent) {
  m_colors[IDC_WELL_RESPONSE] = 0;
  m_colors[IDC_WELL_BKG_RESPONSE] = 0;
}

void CPEHGridPropDlg::DoDataExchange(CDataExchange* pDX) {
  CGridPropDlgBase::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SHOW_RESPONSE_WINDOW, m_bShowResponseWindow);
  DDX_Check(pDX, IDC_SHOW_BKG_WINDOW, m_bShowBkgResponseWindow);
}

void CPEHGridPropDlg::ApplyEnables() {
  CGridPropDlgBase::ApplyEnables();
  EnableControl(IDC_WELL_RESPONSE, Checked(IDC_SHOW_RESPONSE_WINDOW));
  EnableControl(IDC_WELL_BKG_RESPONSE, Checked(IDC_SHOW_BKG_WINDOW));
}

CTCGridViewPropDlg::CTCGridViewPropDlg(CWnd* pParent) : CGridPropDlgBase(IDD_TCGRID_PROPS, pParent) {
  m_colors[IDC_WELL_LINE] = 0;
}

void CTCGridViewPropDlg::DoDataExchange(CDataExchange* pDX) {
  CGridPropDlgBase::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_SHOW_ERROR_BARS, m_bShowErrorBars);
}

// ---- activity ---------------------------------------------------------------------

CBarsPropertyDlg::CBarsPropertyDlg(CWnd* pParent) : CViewPropDlg(IDD_BARS_PROPS, pParent) {
  m_colors[IDC_WELL_ACTIVITY_BAR] = 0;
}

void CBarsPropertyDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // 0 stands for the first button, IDC_SHOW_COUNTS, and 1 for the next in its group.
  DDX_Radio(pDX, IDC_SHOW_COUNTS, m_iShowRate);
}
