// Styles, the styles table and the properties in the registry and in INI files.
#include <grid/gxparam.h>
#include <platform/profile.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs each test twice, with the parameter choosing the store: true puts the profile in the
// registry, false in an INI file. Styles, tables and properties are written and read through the
// grid classes, while Get and Put go straight to the same store, so a test can check the stored
// text apart from the round trip or plant a text that the grid classes did not write.
class GridProfile : public quilex::testing::SessionTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    EnableGridProfile();
    bool registry = GetParam();
    // An empty registryKey selects the INI store: Get and Put turn it into a null key, and
    // profileName is then the name of the INI file.
    GXProfileTarget().registryKey = registry ? "Quilex Tests" : "";
    GXProfileTarget().profileName = registry ? "GridProfile" : "gridprofile.ini";
  }
  void TearDown() override {
    GXRemoveDataImps();
    // The target outlives the fixture, so it goes back to its defaults here; otherwise a later
    // test would inherit this one's store.
    GXProfileTarget() = GX_PROFILE_TARGET{};
    SessionTest::TearDown();
  }
  CString Get(LPCTSTR section, LPCTSTR key) {
    // The default is an empty text, so an empty result means that the key is missing or holds
    // nothing.
    return quilex::ProfileGetString(
        GXProfileTarget().registryKey.IsEmpty() ? nullptr : (LPCTSTR)GXProfileTarget().registryKey,
        GXProfileTarget().profileName, section, key, "");
  }
  void Put(LPCTSTR section, LPCTSTR key, LPCTSTR value) {
    quilex::ProfileWriteString(
        GXProfileTarget().registryKey.IsEmpty() ? nullptr : (LPCTSTR)GXProfileTarget().registryKey,
        GXProfileTarget().profileName, section, key, value);
  }
};

// A value with line breaks or backslashes reads back whole from either
// store, each over the one written before (an INI file holds a text with
// line breaks on one line of its own, and nothing else of the section
// changes); a text without line breaks is stored as it is, so that values
// written before read as they were.
TEST_P(GridProfile, TextsWithLineBreaksReadBackWhole) {
  // Fills the section beforehand, so that even the first text of the loop is written over an
  // existing value and alignment.
  CGXStyle older;
  older.SetValue("older value").SetHorizontalAlignment(DT_CENTER);
  older.WriteProfile("Cell", nullptr);
  // The first text mixes both kinds of line break with what looks like a key, a section header and
  // a literal backslash-n, and ends in a backslash. The second has backslashes before n and r but
  // no line break; the third has bare line feeds. They must come back exactly, so CRLF and LF are
  // kept apart.
  for (const CString text : {"first line\r\nsecond=2\n[third]\\n\\", "\\\\server\\new\\r", "two\nlines"}) {
    SCOPED_TRACE((LPCTSTR)text);
    CGXStyle style;
    style.SetValue(text).SetHorizontalAlignment(DT_RIGHT);
    style.WriteProfile("Cell", nullptr);
    CGXStyle back;
    ASSERT_TRUE(back.ReadProfile("Cell", nullptr));
    EXPECT_EQ(back.GetValue(), text);
    EXPECT_EQ(back.GetHorizontalAlignment(), (UINT)DT_RIGHT);
    EXPECT_TRUE(Get("second", "").IsEmpty());  // no section or key made of the text
    // Only the second text gets here: its ending is a backslash and a letter, not a carriage
    // return, so it must be in the store unescaped.
    if (text.FindOneOf("\r\n") < 0) {
      EXPECT_EQ(Get("Cell", "Value"), text);
    }
  }
  // The path contains a backslash before n and before r, which would turn into line breaks if
  // reading unescaped every value it finds.
  Put("Old", "Value", "C:\\new\\readme");  // as an older program wrote it
  CGXStyle back;
  ASSERT_TRUE(back.ReadProfile("Old", nullptr));
  EXPECT_EQ(back.GetValue(), "C:\\new\\readme");
}

TEST_P(GridProfile, StyleKeysFollowTheIncludedAttributes) {
  CGXStyle full;
  full.SetHorizontalAlignment(DT_RIGHT).SetReadOnly(TRUE).SetControlId(52512).SetTextColor(RGB(10, 20, 30));
  full.SetChoiceList("first\nsec\\ond");
  full.SetInterior(CGXBrush(BS_SOLID, RGB(1, 2, 3), 0));
  full.SetFont(CGXFont().SetBold(TRUE).SetSize(12));
  CGXPen pen;
  pen.SetStyle(PS_DOT).SetWidth(2).SetColor(RGB(9, 9, 9));
  full.SetBorder(2, pen);
  full.WriteProfile("Cell", nullptr);
  EXPECT_EQ(Get("Cell", "HorizontalAlignment"), "2");
  // The line break is stored as a backslash and an n, and the real backslash is doubled, so
  // reading can tell the two apart. The list was set with a bare line feed but reads back with
  // CRLF below.
  EXPECT_EQ(Get("Cell", "ChoicesList"), "first\\nsec\\\\ond");

  CGXStyle back;
  ASSERT_TRUE(back.ReadProfile("Cell", nullptr));
  EXPECT_EQ(back.GetHorizontalAlignment(), (UINT)DT_RIGHT);
  EXPECT_TRUE(back.GetReadOnly());
  EXPECT_EQ(back.GetControl(), 52512);
  EXPECT_EQ(back.GetTextColor(), RGB(10, 20, 30));
  EXPECT_EQ(back.GetChoiceList(), "first\r\nsec\\ond");
  EXPECT_TRUE(back.GetFont().GetBold());
  EXPECT_EQ(back.GetFont().GetSize(), 12.0);
  // Only border 2 was set, so reading must not include another border with a default pen.
  EXPECT_FALSE(back.GetIncludeBorder(0));
  EXPECT_TRUE(back.GetBorder(2) == pen);
  EXPECT_TRUE(back.GetInterior().GetDescription() == full.GetInterior().GetDescription());

  // a style with only a value deletes every other key
  CGXStyle value;
  value.SetValue("only");
  value.WriteProfile("Cell", nullptr);
  EXPECT_EQ(Get("Cell", "Value"), "only");
  for (LPCTSTR key : {"HorizontalAlignment", "ReadOnly", "ControlId", "TextColor", "ChoicesList", "Font", "Borders",
                      "Bottom", "Interior"})
    EXPECT_TRUE(Get("Cell", key).IsEmpty()) << key;

  // a colour of two numbers is left out
  Put("Odd", "TextColor", " 1 2");
  // A good value beside the broken colour shows that only the colour is dropped and the rest of
  // the section still loads.
  Put("Odd", "Value", "v");
  CGXStyle odd;
  odd.ReadProfile("Odd", nullptr);
  EXPECT_FALSE(odd.Has(CGXStyle::incTextColor));
  EXPECT_EQ(odd.GetValue(), "v");
}

TEST_P(GridProfile, StylesTableRoundTripsWithResourceKeys) {
  CGXStylesMap styles;
  styles.CreateStandardStyles();
  CGXStyle mine;
  mine.SetValue("x").SetBaseStyle(styles.m_wStyleColHeader);
  styles.RegisterStyle("Mine", mine, FALSE);
  styles.WriteProfile();
  // The INI form keeps a style in a section joined to the table's name by a dot, the registry form
  // in a subkey, hence two section names for the same style.
  if (GXProfileTarget().registryKey.IsEmpty()) {
    EXPECT_EQ(Get("Styles", "#52768"), "1");
    EXPECT_EQ(Get("Styles", "Mine"), "1");
    EXPECT_EQ(Get("Styles.Mine", "Value"), "x");
    // The base style is stored as a text, which reading turns back into the id of the column
    // header style in the new table.
    EXPECT_EQ(Get("Styles.Mine", "BaseStyle"), "UA52770");
  } else {
    EXPECT_EQ(Get("Styles\\Mine", "Value"), "x");
  }

  // This table creates no standard styles itself, so the ids in m_wStyleStandard and
  // m_wStyleColHeader have to come out of the read.
  CGXStylesMap back;
  ASSERT_TRUE(back.ReadProfile());
  EXPECT_EQ(back.GetBaseStyleIdFromResource(GX_IDS_STYLE_STANDARD), back.m_wStyleStandard);
  const CGXStyle* standard = nullptr;
  ASSERT_TRUE(back.LookupStyle(back.m_wStyleStandard, standard));
  EXPECT_TRUE(standard->Has(CGXStyle::incFont));
  const CGXStyle* got = nullptr;
  ASSERT_TRUE(back.LookupStyle(back.GetBaseStyleId("Mine"), got));
  EXPECT_EQ(got->GetValue(), "x");
  EXPECT_EQ(got->GetBaseStyle(), back.m_wStyleColHeader);

  // writing a smaller table leaves none of the old styles behind
  CGXStylesMap small;
  small.RegisterStyle("Lone", mine, FALSE);
  small.WriteProfile();
  CGXStylesMap again;
  ASSERT_TRUE(again.ReadProfile());
  // Lone is the first style of its table and gets id 0, so id 1 would exist only if a style of the
  // larger table had survived the second write.
  EXPECT_EQ(again.GetBaseStyleId("Lone"), 0);
  const CGXStyle* none = nullptr;
  EXPECT_FALSE(again.LookupStyle(1, none));
}

TEST_P(GridProfile, PropertiesReadOnlyWhatIsThere) {
  CGXProperties p;
  EXPECT_FALSE(p.ReadProfile());  // no section yet
  p.m_bDisplayHorzLines = FALSE;
  p.SetMargins(10, 20, 30, 40);
  p.AddDefaultUserProperties();
  // The property is copied, changed and set again; changing the copy alone would not reach p.
  CGXStyle up = p.GetUserProperty(GX_IDS_UP_DEFAULT);
  up.SetValue("chosen");
  p.SetUserProperty(GX_IDS_UP_DEFAULT, up);
  p.WriteProfile();
  EXPECT_EQ(Get("Grid", "Margins"), "10,20,30,40");

  CGXProperties q;
  q.AddDefaultUserProperties();
  ASSERT_TRUE(q.ReadProfile());
  EXPECT_FALSE(q.m_bDisplayHorzLines);
  EXPECT_EQ(q.GetUserProperty(GX_IDS_UP_DEFAULT).GetValue(), "chosen");
  int t, l, b, r;
  q.GetMargins(t, l, b, r);
  EXPECT_EQ(std::vector<int>({t, l, b, r}), std::vector<int>({10, 20, 30, 40}));

  // With two numbers only the first two margins change: 5 and 6 become 1 and 2, while 7 and 8
  // stay. A text colour with too few numbers is dropped whole instead.
  Put("Grid", "Margins", " 1, 2");
  CGXProperties m;
  m.SetMargins(5, 6, 7, 8);
  ASSERT_TRUE(m.ReadProfile());
  m.GetMargins(t, l, b, r);
  EXPECT_EQ(std::vector<int>({t, l, b, r}), std::vector<int>({1, 2, 7, 8}));
}

// The generator's words become part of the test names, so a failure shows which store it came
// from.
INSTANTIATE_TEST_SUITE_P(Stores, GridProfile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Registry" : "Ini"; });

}  // namespace
