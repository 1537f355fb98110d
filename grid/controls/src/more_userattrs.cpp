// The user attributes of the currency, mask and date-time cells, each with
// the style it is edited in.
#include <grid/datetime_cell.h>
#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcurcell.h>
#include <grid/gxmask.h>
#include <grid/gxres.h>
#include <grid/gxstylesmap.h>
#include <grid/gxtabcombo.h>

namespace {

// Builds the editing style of an attribute picked from a several-column list, with the choices
// read from string resource nChoices. Column 1 is set as the key column and column 0 as the text
// column, so the resource must keep its columns in that order.
CGXStyle TabbedChoice(UINT nChoices) {
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_TABBED_COMBOBOX).SetChoiceList(LoadGridResourceString(nChoices));
  s.SetUserAttribute(GX_IDS_UA_TABLIST_KEYCOL, "1")
      .SetUserAttribute(GX_IDS_UA_TABLIST_TEXTCOL, "0")
      .SetUserAttribute(GX_IDS_UA_TABLIST_SHOWALLCOLS, "0");
  return s;
}

// Returned by value, so two calls give two independent styles even when they differ in nothing but
// the resource number.
CGXStyle DropDownList(UINT nChoices) {
  CGXStyle s;
  s.SetControlId(GX_IDS_CTRL_CBS_DROPDOWNLIST_EX).SetChoiceList(LoadGridResourceString(nChoices));
  return s;
}

}  // namespace

void CGXCurrencyEdit::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle options;
  // The mask has seven positions, which fixes how long a currency definition can be.
  options.SetControlId(GX_IDS_CTRL_MASKEDIT).SetUserAttribute(GX_IDS_UA_INPUTMASK, "##AAAA#");
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYDEF, &options);
  // The numbers run against the order of the names: 20065 holds the positive formats and 20064 the
  // negative ones.
  CGXStyle positive = DropDownList(20065), negative = DropDownList(20064);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURPOSFORMAT, &positive);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURNEGFORMAT, &negative);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURNUMDIGITS);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURNUMDECIMALS);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYSYMBOL);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CURRENCYSEP);
}

void CGXMaskControl::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle mask;
  // Wrapping and automatic size let a long mask show in full instead of being cut at the column's
  // edge.
  mask.SetWrapText(TRUE).SetAutoSize(TRUE);
  pStylesMap->AddUserAttribute(GX_IDS_UA_INPUTMASK, &mask);
  CGXStyle prompt;
  prompt.SetMaxLength(1);
  pStylesMap->AddUserAttribute(GX_IDS_UA_INPUTPROMPT, &prompt);
}

void CGXDateTimeCtrl::AddUserAttributes(CGXStylesMap* pStylesMap) {
  CGXStyle fields;
  // A check-list combo lets several choices be ticked at once, so this one attribute can hold more
  // than one of them.
  fields.SetControlId(GX_IDS_CTRL_CHECKLIST_COMBOBOX).SetChoiceList(LoadGridResourceString(20060));
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATENOEDIT, &fields);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATEMIN);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATEMAX);
  CGXStyle range = TabbedChoice(20061), format = TabbedChoice(20062);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATEVALIDMODE, &range);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATEFORMATTYPE, &format);
  pStylesMap->AddUserAttribute(GX_IDS_UA_CUSTOMFORMAT);
  CGXStyle check;
  check.SetControlId(GX_IDS_CTRL_CHECKBOX3D).SetHorizontalAlignment(DT_CENTER).SetVerticalAlignment(DT_VCENTER);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATEAUTOADVANCE, &check);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATENUMBERSONLY);
  pStylesMap->AddUserAttribute(GX_IDS_UA_DATEPRECISION);
}
