// The grid's own strings: every control and user attribute the library
// registers has a name, the attributes come with the styles they are
// edited in, and a missing string is refused.
#include "fixture.h"

#include <grid/datetime_cell.h>
#include <grid/gxcheck.h>
#include <grid/gxcombo.h>
#include <grid/gxcore.h>
#include <grid/gxcurcell.h>
#include <grid/gxeditvar.h>
#include <grid/gxmask.h>
#include <grid/gxradio.h>
#include <grid/gxres.h>
#include <grid/gxstate.h>
#include <grid/gxstylesmap.h>

#include <gtest/gtest.h>

namespace {

// Tells whether f ends by throwing a CResourceException. A normal return gives false, while an
// exception of another type is not caught here and fails the calling test instead of counting as a
// refusal.
template <class F>
bool ThrowsResourceException(F f) {
  try {
    f();
  } catch (CResourceException* e) {
    // The exception is thrown by pointer, so whoever catches it must release it, and does so with
    // Delete rather than operator delete.
    e->Delete();
    return true;
  }
  return false;
}

// Adds nothing to GridTest; TEST_F takes the suite name from the class, so these tests are
// reported under their own name.
class GridStringsTest : public GridTest {};

TEST_F(GridStringsTest, TheFactoryRegistersNamedAttributesWithTheirEditingStyles) {
  // A table local to the test, not a grid's, filled only by the registration call below.
  CGXStylesMap styles;
  GXGetAppData()->m_pControlFactory->RegisterUserAttributes(&styles);
  struct Case {
    WORD id;
    WORD control;  // 0: the default edit cell
    const char* choices;
  } cases[] = {
      {GX_IDS_UA_VALID_MSG, 0, nullptr},
      {GX_IDS_UA_VALID_MIN, GX_IDS_CTRL_SPINEDIT, nullptr},
      {GX_IDS_UA_VALID_MAX, GX_IDS_CTRL_SPINEDIT, nullptr},
      {GX_IDS_UA_RTLREADING, GX_IDS_CTRL_CHECKBOX3D, nullptr},
      {GX_IDS_UA_SPINBOUND_MIN, GX_IDS_CTRL_SPINEDIT, nullptr},
      {GX_IDS_UA_SPINSTART, GX_IDS_CTRL_SPINEDIT, nullptr},
      {GX_IDS_UA_SPINBOUND_WRAP, GX_IDS_CTRL_CHECKBOX3D, nullptr},
      {GX_IDS_UA_CHECKBOX_CHECKED, GX_IDS_CTRL_EDIT, nullptr},
      {GX_IDS_UA_PROGRESS_CAPTIONMASK, GX_IDS_CTRL_EDIT, nullptr},
      {GX_IDS_UA_RADIOBTN_ALIGN, GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, "Vertical\nHorizontal"},
      {GX_IDS_UA_RADIOBTN_TEXTALIGN, GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, "Left\nRight"},
      {51022, 0, nullptr},
      {51030, GX_IDS_CTRL_CHECKBOX3D, nullptr},
      {51055, GX_IDS_CTRL_EDIT, nullptr},
      {52792, GX_IDS_CTRL_CBS_DROPDOWNLIST, "0 none\n1 dots (...)\n2 number signs (###)"},
  };
  for (const Case& c : cases) {
    CString name;
    const CGXStyle* pStyle = nullptr;
    // Fatal on failure, because the checks below read what this lookup fills in.
    ASSERT_TRUE(styles.LookupUserAttribute(c.id, name, pStyle)) << c.id;
    EXPECT_FALSE(name.IsEmpty()) << c.id;
    // Asked of each row, even those with control 0, since the style is dereferenced further down.
    ASSERT_NE(pStyle, nullptr);
    if (c.control) {
      EXPECT_EQ(pStyle->GetControl(), c.control) << c.id;
    }
    // The choices are one string with a newline between entries, so "Left\nRight" is a list of two
    // and their order counts too.
    if (c.choices) {
      EXPECT_STREQ(pStyle->GetChoiceList(), c.choices) << c.id;
    }
  }
  CString name;
  const CGXStyle* pStyle = nullptr;
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_VALID_MSG, name, pStyle));
  EXPECT_TRUE(pStyle->GetWrapText());
  EXPECT_TRUE(pStyle->GetAutoSize());
  // a second registration leaves the table as it is
  GXGetAppData()->m_pControlFactory->RegisterUserAttributes(&styles);
  // Looked up afresh so that the check reads the table as the second registration left it; entries
  // appended twice would make the text longer than the two expected.
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_RADIOBTN_ALIGN, name, pStyle));
  EXPECT_STREQ(pStyle->GetChoiceList(), "Vertical\nHorizontal");
}

TEST_F(GridStringsTest, EveryControlOfTheFactoryIsNamedAndMissingStringsAreRefused) {
  CGXGridWnd* g = MakeGrid(3, 3);
  CGXStylesMap* styles = g->GetParam()->GetStylesMap();
  GXGetAppData()->m_pControlFactory->RegisterControlIds(styles);
  // The casts are needed because a braced list in a range-for must have elements of one type, and
  // a bare 52539 would be an int among WORDs.
  for (WORD id : {GX_IDS_CTRL_EDIT, GX_IDS_CTRL_STATIC, GX_IDS_CTRL_HEADER, GX_IDS_CTRL_CHECKBOX3D,
                  GX_IDS_CTRL_CBS_DROPDOWNLIST, GX_IDS_CTRL_SPINEDIT, GX_IDS_CTRL_RADIOBTNEX, (WORD)52539, (WORD)52540,
                  (WORD)52541, (WORD)52545, (WORD)20128}) {
    CString name;
    EXPECT_TRUE(styles->LookupControlName(id, name)) << id;
    EXPECT_FALSE(name.IsEmpty()) << id;
  }
  // 20063 is left out of the run on purpose: the next check needs it to be a number without a
  // string, although its neighbours 20062 and 20064 have one.
  for (UINT id : {20060u, 20061u, 20062u, 20064u, 20065u}) EXPECT_FALSE(LoadGridResourceString(id).IsEmpty()) << id;
  EXPECT_TRUE(ThrowsResourceException([] { LoadGridResourceString(20063); }));
  // An empty table, so no earlier registration can supply a name for 51999.
  CGXStylesMap fresh;
  EXPECT_TRUE(ThrowsResourceException([&] { fresh.AddUserAttribute(51999); }));
}

TEST_F(GridStringsTest, TheMoneyMaskAndDateCellsRegisterTheirAttributes) {
  CGXStylesMap styles;
  GXGetAppData()->m_pControlFactory->RegisterUserAttributes(&styles);
  struct Case {
    WORD id;
    WORD control;  // 0: the default edit cell
    // Held as a string number and loaded when compared, so the expected text is the library's own
    // and not a copy kept here.
    UINT choices;  // the grid string of the choices, 0 none
  } cases[] = {
      {GX_IDS_UA_CURRENCYDEF, GX_IDS_CTRL_MASKEDIT, 0},
      {GX_IDS_UA_CURPOSFORMAT, GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, 20065},
      {GX_IDS_UA_CURNEGFORMAT, GX_IDS_CTRL_CBS_DROPDOWNLIST_EX, 20064},
      {GX_IDS_UA_CURNUMDIGITS, 0, 0},
      {GX_IDS_UA_CURNUMDECIMALS, 0, 0},
      {GX_IDS_UA_CURRENCYSYMBOL, 0, 0},
      {GX_IDS_UA_CURRENCYSEP, 0, 0},
      {GX_IDS_UA_INPUTMASK, 0, 0},
      {GX_IDS_UA_INPUTPROMPT, 0, 0},
      {GX_IDS_UA_DATENOEDIT, GX_IDS_CTRL_CHECKLIST_COMBOBOX, 20060},
      {GX_IDS_UA_DATEMIN, 0, 0},
      {GX_IDS_UA_DATEMAX, 0, 0},
      {GX_IDS_UA_DATEVALIDMODE, 52541, 20061},
      {GX_IDS_UA_DATEFORMATTYPE, 52541, 20062},
      {GX_IDS_UA_CUSTOMFORMAT, 0, 0},
      {GX_IDS_UA_DATEAUTOADVANCE, GX_IDS_CTRL_CHECKBOX3D, 0},
      {GX_IDS_UA_DATENUMBERSONLY, 0, 0},
      {GX_IDS_UA_DATEPRECISION, 0, 0},
  };
  for (const Case& c : cases) {
    CString name;
    const CGXStyle* pStyle = nullptr;
    ASSERT_TRUE(styles.LookupUserAttribute(c.id, name, pStyle)) << c.id;
    EXPECT_FALSE(name.IsEmpty()) << c.id;
    // Rows with control 0 may come back without a style; for them only the name is demanded.
    if (c.control) {
      ASSERT_NE(pStyle, nullptr) << c.id;
      EXPECT_EQ(pStyle->GetControl(), c.control) << c.id;
    }
    // The null check on pStyle sits in the block above, so a row that gives choices must name a
    // control as well, as the five such rows do.
    if (c.choices) {
      EXPECT_EQ(pStyle->GetChoiceList(), LoadGridResourceString(c.choices)) << c.id;
    }
  }
  // the editors' own settings: the options' mask, the prompt's one
  // character, the tabbed lists' columns
  CString name;
  const CGXStyle* pStyle = nullptr;
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_CURRENCYDEF, name, pStyle));
  // The input mask appears in two roles: it is an attribute registered in its own right, and here
  // a setting inside the style that edits another attribute.
  EXPECT_EQ(pStyle->GetUserAttribute(GX_IDS_UA_INPUTMASK).GetValue(), "##AAAA#");
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_INPUTPROMPT, name, pStyle));
  EXPECT_EQ(pStyle->GetMaxLength(), 1);
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_INPUTMASK, name, pStyle));
  EXPECT_TRUE(pStyle->GetWrapText() && pStyle->GetAutoSize());
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_DATEFORMATTYPE, name, pStyle));
  // Attribute values are compared as text, hence "1" and "0" in quotes.
  EXPECT_EQ(pStyle->GetUserAttribute(51028).GetValue(), "1");
  EXPECT_EQ(pStyle->GetUserAttribute(51029).GetValue(), "0");
  // The table above has already checked this attribute's control; what is added here is that its
  // style is centred.
  ASSERT_TRUE(styles.LookupUserAttribute(GX_IDS_UA_DATEAUTOADVANCE, name, pStyle));
  EXPECT_EQ(pStyle->GetHorizontalAlignment(), (UINT)DT_CENTER);
}

}  // namespace
