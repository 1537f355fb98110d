// The grid's own strings and the user attributes the standard cell types
// register with a styles table, each with the style it is edited in.
#include <grid/datetime_cell.h>
#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxmask.h>
#include <grid/gxradio.h>
#include <grid/gxres.h>
#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>
#include <grid/gxtabcombo.h>
#include <platform/exceptions.h>

// Cell types add their attribute ids to a styles table, each with a small style that decides which
// control edits the attribute. RegisterUserAttributes is the entry point: it runs through the cell
// types' static AddUserAttributes and then adds two ids of its own. The style helpers build a
// fresh style on each call, and one local style may serve several ids. One choice list comes from
// the string resources, so the resources have to be available before registration.
extern "C" bool quilex_resources_grid_controls_grid();

void GXRegisterGridResources() {
  // The static's initialiser runs on the first call only, so calling this function repeatedly is
  // harmless.
  static const bool done = quilex_resources_grid_controls_grid();
  (void)done;
}

CString LoadGridResourceString(UINT nID) {
  CString s;
  // A missing string raises a resource exception, so callers never receive an empty text in its
  // place.
  if (!s.LoadString(nID)) AfxThrowResourceException();
  return s;
}

namespace {
constexpr WORD kIdEllipsis = 52792;
constexpr WORD kIdTipText = 51022;

// For attributes edited in a spin control, such as limits and start values, on a single line.
CGXStyle SpinStyle() {
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_SPINEDIT).SetWrapText(FALSE);
  return s;
}
CGXStyle CheckStyle() {
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_CHECKBOX3D).SetHorizontalAlignment(DT_CENTER).SetVerticalAlignment(DT_VCENTER);
  return s;
}
// For longer texts such as messages and tips, which wrap, with automatic sizing switched on.
CGXStyle TextStyle() {
  CGXStyle s;
  s.SetWrapText(TRUE).SetAutoSize(TRUE);
  return s;
}
// The choices are one string with a newline between rows, so "Left\nRight" offers two.
CGXStyle ListStyle(LPCTSTR pszChoices) {
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST_EX).SetChoiceList(pszChoices);
  return s;
}
}  // namespace

void CGXControl::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle text = TextStyle();
  pStylesMap->AddUserAttribute(GX_IDS_UA_VALID_MSG, &text);
  CGXStyle spin = SpinStyle();
  pStylesMap->AddUserAttribute(GX_IDS_UA_VALID_MAX, &spin);
  pStylesMap->AddUserAttribute(GX_IDS_UA_VALID_MIN, &spin);
  CGXStyle check = CheckStyle();
  pStylesMap->AddUserAttribute(GX_IDS_UA_RTLREADING, &check);
}

void CGXSpinEdit::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle spin = SpinStyle();
  pStylesMap->AddUserAttribute(GX_IDS_UA_SPINBOUND_MIN, &spin);
  pStylesMap->AddUserAttribute(GX_IDS_UA_SPINBOUND_MAX, &spin);
  pStylesMap->AddUserAttribute(GX_IDS_UA_SPINSTART, &spin);
  CGXStyle check = CheckStyle();
  pStylesMap->AddUserAttribute(GX_IDS_UA_SPINBOUND_WRAP, &check);
}

void CGXCheckBox::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle edit;
  edit.SetControlId(GX_IDS_CTRL_EDIT).SetWrapText(FALSE);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CHECKBOX_CHECKED, &edit);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CHECKBOX_UNCHECKED, &edit);
}

void CGXProgressCtrl::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle spin = SpinStyle();
  pStylesMap->AddUserAttribute(GX_IDS_UA_PROGRESS_MIN, &spin);
  pStylesMap->AddUserAttribute(GX_IDS_UA_PROGRESS_MAX, &spin);
  CGXStyle edit;
  edit.SetControlId(GX_IDS_CTRL_EDIT).SetWrapText(FALSE);
  pStylesMap->AddUserAttribute(GX_IDS_UA_PROGRESS_CAPTIONMASK, &edit);
}

void CGXRadioButtonEx::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle orientation = ListStyle("Vertical\nHorizontal");
  pStylesMap->AddUserAttribute(GX_IDS_UA_RADIOBTN_ALIGN, &orientation);
  CGXStyle side = ListStyle("Left\nRight");
  pStylesMap->AddUserAttribute(GX_IDS_UA_RADIOBTN_TEXTALIGN, &side);
}

// Fills the table in sequence. A cell type with attributes of its own needs a call here for them
// to be registered by this function.
void CGXControlFactory::RegisterUserAttributes(CGXStylesMap* pStyles) {
  CGXControl::AddUserAttributes(pStyles);
  CGXControl::AddUserAttributes(pStyles);
  CGXSpinEdit::AddUserAttributes(pStyles);
  CGXCheckBox::AddUserAttributes(pStyles);
  CGXRadioButtonEx::AddUserAttributes(pStyles);
  CGXMaskControl::AddUserAttributes(pStyles);
  CGXProgressCtrl::AddUserAttributes(pStyles);
  CGXTabbedComboBox::AddUserAttributes(pStyles);
  CGXTabbedComboBoxWnd::AddUserAttributes(pStyles);
  CGXDateTimeCtrl::AddUserAttributes(pStyles);
  CGXCurrencyEdit::AddUserAttributes(pStyles);
  CGXStyle tip = TextStyle();
  pStyles->AddUserAttribute(kIdTipText, &tip);
  CGXStyle ellipsis;
  // Loading this string can throw. The attributes above are already in the table by then, and only
  // the last one would be left out.
  ellipsis.SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST).SetChoiceList(LoadGridResourceString(20126));
  pStyles->AddUserAttribute(kIdEllipsis, &ellipsis);
}
