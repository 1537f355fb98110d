// The zoom's selecting question and the page-setup dialogs of chart printing.
#include <chart/wkgpagesetup.h>
#include <platform/framework.h>

// Runs three dialogs: a radio choice, a page size with alignment, and a print layout with margins
// and chart size in centimetres or inches. Each constructor registers the library's resources
// first, so that the templates can be found when the dialog opens. In PageSetup2 the stored
// lengths are in inches whatever the unit, while separate "shown" members hold the numbers in the
// edit fields. Opening converts stored to shown, a unit switch converts both ways, and OnOK
// converts back.
extern "C" bool quilex_resources_chart_ui_chartui();

void WKGEnsureChartUiResources() {
  // The function-local static makes the registration run once, on the first call, however many
  // dialogs are constructed.
  static const bool registered = quilex_resources_chart_ui_chartui();
  (void)registered;
}

// ---- Selecting ----------------------------------------------------------------------------------

CSelectQuery::CSelectQuery(CWnd* parent) : CDialog(IDD_WKG_SELECT_QUERY, parent) { WKGEnsureChartUiResources(); }

void CSelectQuery::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_WKG_RADIO1, m_nChoice);
}

// ---- Page Setup ---------------------------------------------------------------------------------

namespace {
const char* const kSizes[] = {"320 X 240",          "640 X 480",          "800 X 600",   "1024 X 768",
                              "A4 Portrait",        "A4 Landscape",       "A5 Portrait", "A5 Landscape",
                              "US Letter Portrait", "US Letter Landscape"};
}

BEGIN_MESSAGE_MAP(PageSetup, CDialog)
ON_BN_CLICKED(IDC_WKG_USE_MAX, OnUseMaxSize)
END_MESSAGE_MAP()

PageSetup::PageSetup(CWnd* parent) : CDialog(IDD_WKG_PAGE_SETUP, parent) { WKGEnsureChartUiResources(); }

void PageSetup::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WKG_SIZE_COMBO, m_sizeCombo);
  DDX_Check(pDX, IDC_WKG_USE_MAX, m_bUseMaxSize);
  DDX_Radio(pDX, IDC_WKG_RADIO1, m_nVertAlign);
  DDX_Radio(pDX, IDC_WKG_HRADIO1, m_nHorzAlign);
}

// The base call comes first because its data exchange attaches m_sizeCombo to the real control;
// before that the combo could be neither filled nor set.
BOOL PageSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  // Entries are added only to an empty combo, so a list that is already filled is not doubled. The
  // selection index is used directly as m_nSize.
  if (m_sizeCombo.GetCount() == 0)
    for (const char* s : kSizes) m_sizeCombo.AddString(s);
  m_sizeCombo.SetCurSel(m_nSize);
  OnUseMaxSize();
  return TRUE;
}

// The alignment buttons and the size combo are usable only while the box is checked. OnInitDialog
// also calls this, so the first display matches the stored state.
void PageSetup::OnUseMaxSize() {
  CWnd* check = GetDlgItem(IDC_WKG_USE_MAX);
  BOOL on = check && (check->SendMessage(BM_GETSTATE) & 1);
  // Relies on the ids from IDC_WKG_RADIO1 to IDC_WKG_HRADIO3 being consecutive; ids in the range
  // without a control are passed over.
  for (int id = IDC_WKG_RADIO1; id <= IDC_WKG_HRADIO3; ++id)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  if (CWnd* w = GetDlgItem(IDC_WKG_SIZE_COMBO)) w->EnableWindow(on);
}

// The size is not part of DoDataExchange, so it is fetched from the combo here, while the window
// still exists.
void PageSetup::OnOK() {
  int sel = (int)m_sizeCombo.SendMessage(CB_GETCURSEL);
  // No entry chosen (a stored size beyond the list's): the size stays.
  if (sel >= 0) m_nSize = sel;
  CDialog::OnOK();
}

// ---- Page Setup for Printing Chart --------------------------------------------------------------

BEGIN_MESSAGE_MAP(PageSetup2, CDialog)
ON_BN_CLICKED(IDC_WKG_CENTIMETERS, OnCentimeters)
ON_BN_CLICKED(IDC_WKG_INCHES, OnInches)
ON_BN_CLICKED(IDC_WKG_RADIO1, OnFixedVertMargin)
ON_BN_CLICKED(IDC_WKG_RADIO2, OnFixedVertMargin)
ON_BN_CLICKED(IDC_WKG_RADIO3, OnFixedVertMargin)
ON_BN_CLICKED(IDC_WKG_VCUSTOM, OnCustomVertMargin)
ON_BN_CLICKED(IDC_WKG_HRADIO1, OnFixedHorzMargin)
ON_BN_CLICKED(IDC_WKG_HRADIO2, OnFixedHorzMargin)
ON_BN_CLICKED(IDC_WKG_HRADIO3, OnFixedHorzMargin)
ON_BN_CLICKED(IDC_WKG_HCUSTOM, OnCustomHorzMargin)
ON_BN_CLICKED(IDC_WKG_FULLPAGE, OnFixedSize)
ON_BN_CLICKED(IDC_WKG_FULLWIDTH, OnFixedSize)
ON_BN_CLICKED(IDC_WKG_HALFWIDTH, OnFixedSize)
ON_BN_CLICKED(IDC_WKG_CUSTOMSIZE, OnCustomSize)
END_MESSAGE_MAP()

PageSetup2::PageSetup2(CWnd* parent) : CDialog(IDD_WKG_PAGE_SETUP2, parent) { WKGEnsureChartUiResources(); }

// Each range check directly follows the transfer of its own field, because a failed check puts the
// focus back on the control exchanged last. The edit fields exchange the shown numbers, not the
// stored inches.
void PageSetup2::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_WKG_CENTIMETERS, m_nShownUnit);
  DDX_Radio(pDX, IDC_WKG_RADIO1, m_nVertAlign);
  DDX_Radio(pDX, IDC_WKG_HRADIO1, m_nHorzAlign);
  DDX_Text(pDX, IDC_WKG_HMARGIN, m_dShownHorzMargin);
  DDV_MinMaxDouble(pDX, m_dShownHorzMargin, 0.0, 15.0);
  DDX_Text(pDX, IDC_WKG_VMARGIN, m_dShownVertMargin);
  DDV_MinMaxDouble(pDX, m_dShownVertMargin, 0.0, 15.0);
  DDX_Text(pDX, IDC_WKG_CUSTOMWIDTH, m_dShownWidth);
  DDV_MinMaxDouble(pDX, m_dShownWidth, 0.5, 250.0);
  DDX_Text(pDX, IDC_WKG_CUSTOMHEIGHT, m_dShownHeight);
  DDV_MinMaxDouble(pDX, m_dShownHeight, 0.5, 250.0);
  DDX_Radio(pDX, IDC_WKG_FULLPAGE, m_nChartSize);
}

void PageSetup2::SetUnitTexts(const char* unit) {
  // Needs the four unit labels to have consecutive ids.
  for (int id = IDC_WKG_UNIT1; id <= IDC_WKG_UNIT4; ++id) SetDlgItemText(id, unit);
}

void PageSetup2::EnableItem(int id, BOOL on) {
  if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

BOOL PageSetup2::OnInitDialog() {
  // The shown values must be ready before the base call, which copies them into the controls. With
  // m_nUnit 0 a stored margin of 1.0 inch is shown as 2.54; with m_nUnit 1 it is shown as 1.0.
  m_nShownUnit = m_nUnit;
  const double f = m_nUnit ? 1.0 : 2.54;
  m_dShownHorzMargin = m_dHorzMargin * f;
  m_dShownVertMargin = m_dVertMargin * f;
  m_dShownWidth = m_dCustomWidth * f;
  m_dShownHeight = m_dCustomHeight * f;
  CDialog::OnInitDialog();
  SetUnitTexts(m_nUnit ? "in" : "cm");
  // Index 3 is the fourth button of a group, the custom choice; only then can the matching number
  // be edited.
  EnableItem(IDC_WKG_HMARGIN, m_nHorzAlign == 3);
  EnableItem(IDC_WKG_VMARGIN, m_nVertAlign == 3);
  if (m_nChartSize == 3) OnCustomSize();
  else OnFixedSize();
  return TRUE;
}

void PageSetup2::OnCentimeters() {
  // A click on the unit already in use must do nothing, or the numbers would be multiplied a
  // second time.
  if (m_nUnit != 1) return;
  if (!UpdateData(TRUE)) return;
  // The fields still hold inches at this point, so they go into the stored members unchanged,
  // before the shown copies are scaled.
  m_dHorzMargin = m_dShownHorzMargin;
  m_dVertMargin = m_dShownVertMargin;
  m_dCustomWidth = m_dShownWidth;
  m_dCustomHeight = m_dShownHeight;
  m_dShownHorzMargin *= 2.54;
  m_dShownVertMargin *= 2.54;
  m_dShownWidth *= 2.54;
  m_dShownHeight *= 2.54;
  SetUnitTexts("cm");
  m_nShownUnit = 0;
  UpdateData(FALSE);
  m_nUnit = 0;
}

void PageSetup2::OnInches() {
  if (m_nUnit != 0) return;
  if (!UpdateData(TRUE)) return;
  // Each chained assignment divides the shown centimetres and stores the same result as inches:
  // 5.08 shown becomes 2.0 in both members.
  m_dHorzMargin = m_dShownHorzMargin /= 2.54;
  m_dVertMargin = m_dShownVertMargin /= 2.54;
  m_dCustomWidth = m_dShownWidth /= 2.54;
  m_dCustomHeight = m_dShownHeight /= 2.54;
  SetUnitTexts("in");
  m_nShownUnit = 1;
  UpdateData(FALSE);
  m_nUnit = 1;
}

// Input that fails the exchange or a range check keeps the dialog open and leaves the stored
// lengths as they were.
void PageSetup2::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_nUnit = m_nShownUnit;
  const double f = m_nUnit ? 1.0 : 2.54;
  m_dHorzMargin = m_dShownHorzMargin / f;
  m_dVertMargin = m_dShownVertMargin / f;
  m_dCustomWidth = m_dShownWidth / f;
  m_dCustomHeight = m_dShownHeight / f;
  // Ends the dialog directly because the fields were already read above; the base OnOK would read
  // them again.
  EndDialog(IDOK);
}

void PageSetup2::OnFixedVertMargin() { EnableItem(IDC_WKG_VMARGIN, FALSE); }
void PageSetup2::OnCustomVertMargin() { EnableItem(IDC_WKG_VMARGIN, TRUE); }
void PageSetup2::OnFixedHorzMargin() { EnableItem(IDC_WKG_HMARGIN, FALSE); }
void PageSetup2::OnCustomHorzMargin() { EnableItem(IDC_WKG_HMARGIN, TRUE); }
void PageSetup2::OnFixedSize() {
  EnableItem(IDC_WKG_CUSTOMWIDTH, FALSE);
  EnableItem(IDC_WKG_CUSTOMHEIGHT, FALSE);
}
void PageSetup2::OnCustomSize() {
  EnableItem(IDC_WKG_CUSTOMWIDTH, TRUE);
  EnableItem(IDC_WKG_CUSTOMHEIGHT, TRUE);
}
