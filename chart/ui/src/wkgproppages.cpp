// The property sheet's font, display, legend, label, object style and
// interior pages.
#include <chart/wkgproperties.h>
#include <platform/commdlg.h>
#include <platform/framework.h>

namespace {
// WM_COMMAND packs the control's id in the low word of wParam and the notification code in the
// high word. Both must match, so other notifications from the same control fall through to the
// base class.
bool Clicked(WPARAM wParam, int id) { return LOWORD(wParam) == id && HIWORD(wParam) == BN_CLICKED; }

// Selects a combo's item; a code beyond its list leaves it without a selection.
void SelectCode(CComboBox& combo, int index) {
  // An index of -1 clears the selection. With 4 items, 3 is selected, while 4 and -2 both end as
  // -1. A combo that has no window yet is left alone.
  if (combo.m_hWnd) combo.SetCurSel(index >= 0 && index < combo.GetCount() ? index : -1);
}

// The combo's selection, or -1 when nothing is selected (the caller then
// keeps what it had).
int Selection(CComboBox& combo) { return combo.m_hWnd ? combo.GetCurSel() : -1; }
}  // namespace

// ---- Font Style ---------------------------------------------------------------------------------

WKGCFontStyle::WKGCFontStyle() : CPropertyPage(IDD_WKG_PROP_FONT) {}

// The exchange runs both ways: UpdateData(FALSE) fills the controls from the members and
// UpdateData(TRUE) reads them back. The numeric ids are shared between the pages with different
// meanings; 21518 is the bold box here but the log scale box on the display page.
void WKGCFontStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 21513, m_swatchText);
  DDX_Text(pDX, 21510, m_strFace);
  // A radio member holds the zero-based position within its button group, counted from the button
  // named here, so reordering the group in the dialog changes what stored values mean.
  DDX_Radio(pDX, IDC_WKG_PROP_RADIO, m_nSizeUnit);
  DDX_Text(pDX, 21511, m_nSize);
  DDX_Check(pDX, 21518, m_bBold);
  DDX_Check(pDX, 21535, m_bItalic);
  DDX_Check(pDX, 21611, m_bAutoSize);
  DDX_Check(pDX, 21536, m_bUnderline);
  DDX_Check(pDX, 21537, m_bStrikeOut);
  DDX_Radio(pDX, IDC_WKG_PROP_JUSTIFY_LEFT, m_nJustification);
}

BOOL WKGCFontStyle::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The comma operator returns TRUE whatever the colour picker returned, which marks the command
  // as handled even if the user cancelled.
  if (Clicked(wParam, 21527)) return m_swatchText.ChooseColour(this), TRUE;
  if (Clicked(wParam, IDC_WKG_PROP_CHOOSE_FONT)) return OnChooseFont(), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Copies the chosen font into the page's members and then pushes them to the controls. The dialog
// starts without an initial font, and leaving it by anything but OK changes nothing.
void WKGCFontStyle::OnChooseFont() {
  CFontDialog dlg(nullptr, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  if (dlg.DoModal() != IDOK) return;
  LOGFONT lf;
  dlg.GetCurrentFont(&lf);
  // Only a weight of exactly 700 (FW_BOLD) ticks the box; 400 or 900 clears it.
  m_bBold = lf.lfWeight == 700 ? 1 : 0;
  m_bItalic = lf.lfItalic ? 1 : 0;
  m_bUnderline = lf.lfUnderline ? 1 : 0;
  m_bStrikeOut = lf.lfStrikeOut ? 1 : 0;
  // The first size unit is forced because the next line stores the size in points.
  m_nSizeUnit = 0;
  // GetSize reports tenths of a point, and the integer division drops the fraction: 120 becomes 12
  // and 105 becomes 10.
  m_nSize = dlg.GetSize() / 10;
  m_strFace = dlg.GetFaceName();
  // The colour is kept in the swatch control itself, not in an exchanged member, so UpdateData
  // does not carry it and the repaint below has to show it.
  m_swatchText.m_crColor = dlg.GetColor();
  UpdateData(FALSE);
  Invalidate(TRUE);
}

// ---- Display ------------------------------------------------------------------------------------

WKGCDisplayStyle::WKGCDisplayStyle() : CPropertyPage(IDD_WKG_PROP_DISPLAY) {}

void WKGCDisplayStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 21516, m_axisCombo);
  DDX_Control(pDX, 21517, m_labelCombo);
  DDX_Control(pDX, 21515, m_graphCombo);
  DDX_Text(pDX, 21501, m_nFirstGroup);
  DDX_Text(pDX, 21502, m_nLastGroup);
  DDX_Text(pDX, 21503, m_nFirstIndex);
  DDX_Text(pDX, 21504, m_nLastIndex);
  DDX_Check(pDX, 21518, m_bLogScale);
  DDX_Check(pDX, 21535, m_bShowZero);
  DDX_Check(pDX, 21536, m_bXLabels);
  DDX_Check(pDX, 21537, m_bYLabels);
  DDX_Check(pDX, 21568, m_bZLabels);
  DDX_Check(pDX, 21566, m_bXGrid);
  DDX_Check(pDX, 21567, m_bYGrid);
  DDX_Check(pDX, 21569, m_bZGrid);
  DDX_Check(pDX, 21570, m_bTicks);
  DDX_Check(pDX, 21565, m_bGridOnTop);
}

// The combos work with list positions while the members hold codes shifted into their own bit
// fields. A graph type of 0x30000 shifted right by 16 selects item 3. The order of each combo's
// list therefore has to follow the codes.
BOOL WKGCDisplayStyle::OnSetActive() {
  SelectCode(m_graphCombo, (int)(m_nGraphType >> 16));
  SelectCode(m_axisCombo, (int)(m_nAxisType >> 24));
  SelectCode(m_labelCombo, (int)(m_nLabelKind >> 4));
  return CPropertyPage::OnSetActive();
}

// Reverses the shifts of OnSetActive: item 5 of the graph combo becomes 0x50000. A combo without a
// selection leaves its member alone, so a code that the list does not contain survives a visit to
// the page.
BOOL WKGCDisplayStyle::OnKillActive() {
  int sel;
  if ((sel = Selection(m_graphCombo)) >= 0) m_nGraphType = (unsigned)sel << 16;
  if ((sel = Selection(m_axisCombo)) >= 0) m_nAxisType = (unsigned)sel << 24;
  if ((sel = Selection(m_labelCombo)) >= 0) m_nLabelKind = (unsigned)sel << 4;
  return CPropertyPage::OnKillActive();
}

// ---- Legend -------------------------------------------------------------------------------------

WKGCLegendEdit::WKGCLegendEdit() : CPropertyPage(IDD_WKG_PROP_LEGEND) {}

// The two combos are only attached here; their selections travel through OnSetActive and
// OnKillActive. The four text fields give the group and index limits and are exchanged directly.
void WKGCLegendEdit::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 21516, m_keyCombo);
  DDX_Control(pDX, 21515, m_typeCombo);
  DDX_Text(pDX, 21510, m_nFirstGroup);
  DDX_Text(pDX, 21511, m_nLastGroup);
  DDX_Text(pDX, 21512, m_nFirstIndex);
  DDX_Text(pDX, 21519, m_nLastIndex);
}

// The legend type is stored as the plain list position, but the key style sits 12 bits up, so
// 0x2000 selects item 2.
BOOL WKGCLegendEdit::OnSetActive() {
  SelectCode(m_typeCombo, m_nLegendType);
  SelectCode(m_keyCombo, (int)(m_nKeyStyle >> 12));
  return CPropertyPage::OnSetActive();
}

// Must use the same shift as OnSetActive, or the key style would change each time the user leaves
// the page.
BOOL WKGCLegendEdit::OnKillActive() {
  int sel;
  if ((sel = Selection(m_typeCombo)) >= 0) m_nLegendType = sel;
  if ((sel = Selection(m_keyCombo)) >= 0) m_nKeyStyle = (unsigned)sel << 12;
  return CPropertyPage::OnKillActive();
}

// ---- Label --------------------------------------------------------------------------------------

WKGCLabelStyle::WKGCLabelStyle() : CPropertyPage(IDD_WKG_PROP_LABEL) {}

// There is no combo on this page, so the data exchange alone carries its state and neither
// activation handler is overridden.
void WKGCLabelStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, 21510, m_dOrientation);
  DDX_Text(pDX, 21512, m_dTextX);
  DDX_Text(pDX, 21519, m_dTextY);
  DDX_Radio(pDX, IDC_WKG_PROP_RADIO, m_nLocation);
}

// ---- Object Style -------------------------------------------------------------------------------

WKGObjStyle::WKGObjStyle() : CPropertyPage(IDD_WKG_PROP_OBJECT) {}

void WKGObjStyle::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 21516, m_frameCombo);
  DDX_Control(pDX, 21515, m_objectCombo);
  DDX_Control(pDX, 21513, m_swatchFrame);
  DDX_Text(pDX, 21510, m_nFrameWidth);
  // The range check has to follow the exchange of the same field directly, since on failure it
  // returns the focus to the control exchanged last. Widths of 1 and 10 pass; 0 and 11 are refused
  // when the page is read.
  DDV_MinMaxInt(pDX, m_nFrameWidth, 1, 10);
  DDX_Check(pDX, IDC_WKG_PROP_ALLOBJECTS, m_bAllObjects);
  DDX_Check(pDX, IDC_WKG_PROP_MAXDIM, m_bMaxDimensions);
  DDX_Text(pDX, 21511, m_dWidth);
  DDX_Text(pDX, 21512, m_dHeight);
  DDX_Text(pDX, 21519, m_dDepth);
}

// Reads the check box itself, not m_bMaxDimensions, because the member lags behind a click until
// the next data exchange. The width, height and depth fields are editable only while the box is
// ticked.
void WKGObjStyle::EnableDimensions() {
  const BOOL on = IsDlgButtonChecked(IDC_WKG_PROP_MAXDIM) ? TRUE : FALSE;
  for (int id : {21511, 21512, 21519})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

// The box that applies the style to all objects is usable only when m_bInList is set.
// EnableDimensions relies on the check box already showing its state. Both combos store plain list
// positions without a shift.
BOOL WKGObjStyle::OnSetActive() {
  if (CWnd* w = GetDlgItem(IDC_WKG_PROP_ALLOBJECTS)) w->EnableWindow(m_bInList ? TRUE : FALSE);
  EnableDimensions();
  SelectCode(m_frameCombo, m_nFrameChoice);
  SelectCode(m_objectCombo, m_nObjectChoice);
  return CPropertyPage::OnSetActive();
}

BOOL WKGObjStyle::OnKillActive() {
  int sel;
  if ((sel = Selection(m_frameCombo)) >= 0) m_nFrameChoice = sel;
  if ((sel = Selection(m_objectCombo)) >= 0) m_nObjectChoice = sel;
  return CPropertyPage::OnKillActive();
}

BOOL WKGObjStyle::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The button and the swatch open the same picker. Id 21527 is a button on this page but the
  // second swatch on the interior page.
  if (Clicked(wParam, 21527) || Clicked(wParam, 21513)) return m_swatchFrame.ChooseColour(this), TRUE;
  // This click needs both the base handling and the follow-up, so it is passed on here and then
  // reported as handled.
  if (Clicked(wParam, IDC_WKG_PROP_MAXDIM)) {
    CPropertyPage::OnCommand(wParam, lParam);  // the box toggles first
    EnableDimensions();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Interior -----------------------------------------------------------------------------------

WKGInteriorEdit::WKGInteriorEdit() : CPropertyPage(IDD_WKG_PROP_INTERIOR) {}

// The swatches are bound as controls so that OnCommand can open their pickers; the chosen style
// goes through the activation handlers instead.
void WKGInteriorEdit::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, 21515, m_styleCombo);
  DDX_Control(pDX, 21527, m_swatchSecond);
  DDX_Control(pDX, 21513, m_swatchFirst);
  DDX_Text(pDX, 21510, m_dAngle);
  DDX_Text(pDX, 21511, m_strImage);
  DDX_Text(pDX, 21512, m_strName);
  DDX_Check(pDX, 21518, m_bStretch);
}

BOOL WKGInteriorEdit::OnSetActive() {
  SelectCode(m_styleCombo, m_nStyleChoice);
  return CPropertyPage::OnSetActive();
}

BOOL WKGInteriorEdit::OnKillActive() {
  int sel = Selection(m_styleCombo);
  if (sel >= 0) m_nStyleChoice = sel;
  return CPropertyPage::OnKillActive();
}

// Each colour can be changed from its button or its swatch: 21529 and 21513 belong to the first,
// 21531 and 21527 to the second.
BOOL WKGInteriorEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (Clicked(wParam, 21529) || Clicked(wParam, 21513)) return m_swatchFirst.ChooseColour(this), TRUE;
  if (Clicked(wParam, 21531) || Clicked(wParam, 21527)) return m_swatchSecond.ChooseColour(this), TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}
