// Fonts: packed attributes, the comma list, LOGFONTs, merging and shared data.
#include <grid/gxfont.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(Font, DefaultAndSetters) {
  CGXFont f;
  EXPECT_EQ(f.m_lo, 0x3FE000F0u);
  EXPECT_EQ(f.m_hi, 1023u);
  // Seven fields, none of them set, leave just the six commas.
  EXPECT_STREQ(f.GetDescription(), ",,,,,,");
  // Sizes are kept in whole quarter points: 8.3 * 4 = 33.2 is stored as 33. The description prints
  // whole points, so the resulting 8.25 shows as 8.
  f.SetSize(8.3);
  EXPECT_EQ(f.QuarterPoints(), 33u);
  EXPECT_STREQ(f.GetDescription(), ",8,,,,,");
  // 300 * 4 = 1200 is more than the field takes, so the size stops at 1023.
  f.SetSize(300);
  EXPECT_EQ(f.QuarterPoints(), 1023u);
  // The sign is dropped: 2.5 * 4 = 10.
  f.SetSize(-2.5);
  EXPECT_EQ(f.QuarterPoints(), 10u);
  // Orientation is in tenths of a degree, and a negative one is wrapped: 3600 - 10 = 3590. A full
  // 3600 is kept as it is and not reduced to 0.
  f.SetOrientation(-10);
  EXPECT_EQ(f.GetOrientation(), 3590);
  f.SetOrientation(3600);
  EXPECT_EQ(f.GetOrientation(), 3600);
  f.SetBold(TRUE);
  EXPECT_EQ(f.GetWeight(), 700);
  f.SetItalic(5);
  EXPECT_TRUE(f.GetIncludeItalic());
  EXPECT_TRUE(f.GetItalic());
}

TEST(Font, FaceIdsAreStable) {
  EXPECT_EQ(GetFontFaceId("Arial"), 0u);
  UINT a = GetFontFaceId("Test Face A");
  UINT b = GetFontFaceId("Test Face B");
  EXPECT_NE(a, b);
  EXPECT_EQ(GetFontFaceId("Test Face A"), a);
  EXPECT_STREQ(GetFontFaceName(a)->name, "Test Face A");
  // An empty name gets the id 1023, which has no face record, so code that looks up a record must
  // expect null.
  EXPECT_EQ(GetFontFaceId(""), 1023u);
  EXPECT_EQ(GetFontFaceName(1023), nullptr);
}

// The face table's own entry points: a name registered with a charset keeps
// it; an id without a face has charset 0.  The stored size and orientation
// convert to points and tenths of a degree.
TEST(Font, FaceTableGivesIdsAndCharsets) {
  CGXFontFaceTable& table = CGXFontFaceTable::GetFontFaceTable();
  EXPECT_EQ(table.GetFaceId("Arial"), 0u);
  const UINT id = table.GetFaceId("Test Face Greek", 18, 161);
  ASSERT_NE(id, 1023u);
  // The name alone finds the entry registered with a charset, and the free function gives the same
  // id as the table.
  EXPECT_EQ(table.GetFaceId("Test Face Greek"), id);
  EXPECT_EQ(GetFontFaceId("Test Face Greek"), id);
  EXPECT_EQ(table.GetFaceCharset(id), 161);
  EXPECT_EQ(table.GetFaceId(""), 1023u);
  EXPECT_EQ(table.GetFaceCharset(1023), 0);
  EXPECT_EQ(table.GetPixelsPerInchY(), 96);
  EXPECT_EQ(CGXFont::QuarterPointsToPoints(33), 8.25);
  EXPECT_EQ(CGXFont::DegreesToTenths(359), 3590);
  CGXFont f;
  f.SetSize(8.3).SetOrientation(-10);
  // The size read back is the rounded one, 8.25, not the 8.3 that was set.
  EXPECT_EQ(f.GetSize(), CGXFont::QuarterPointsToPoints(f.QuarterPoints()));
  EXPECT_EQ(f.GetOrientation(), 3590);
}

TEST(Font, LogFontRoundTrip) {
  // The heights below hold only at 96 pixels per inch, so the test stops here at any other value.
  // 11 pixels are 11 * 72 / 96 = 8.25 points, stored as 33 quarter points, and the way back gives
  // 11 again.
  ASSERT_EQ(GXFontPixelsPerInchY(), 96);
  LOGFONT lf{};
  lf.lfHeight = -11;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  std::strcpy(lf.lfFaceName, "Courier New");
  CGXFont f;
  f.SetLogFont(lf);
  EXPECT_EQ(f.QuarterPoints(), 33u);
  // Left uninitialised on purpose of the check: GetLogFontInto has to write the orientation too,
  // although the font never had one set by name here.
  LOGFONT back;
  f.GetLogFontInto(back);
  EXPECT_EQ(back.lfHeight, -11);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfItalic, 1);
  EXPECT_STREQ(back.lfFaceName, "Courier New");
  EXPECT_EQ(back.lfOrientation, 0);
}

TEST(Font, DefaultGuiFont) {
  CGXFont f;
  f.SetDefaultGuiFont();
  EXPECT_STREQ(f.GetDescription(), "Arial,8,400,0,0,0,0");
}

TEST(Font, CommaListParsing) {
  struct {
    const char* text;
    const char* description;
  } cases[] = {
      {"Arial,10,700,1,0,1,900", "Arial,10,700,1,0,1,900"},
      {",,,,,,", ",,,,,,"},
      {"Arial,10,", "Arial,10,0,,,,"},  // an empty field at the end counts as 0
      {"Arial,,,1", "Arial,,,1,,,"},
      {"", ",,,,,,"},
      {"Arial", "Arial,,,,,,"},
      {",12,x,,,,", ",12,0,,,,"},
      {",99999999999,,,,,", ",255,,,,,"},
      {",,,,,,-10", ",,,,,,3590"},
  };
  for (auto& c : cases) {
    CGXFont f;
    // Bold is set first to show that a description replaces everything: even the empty text clears
    // the weight.
    f.SetBold(TRUE);
    f.SetDescription(c.text);
    // Fields missing at the end stay unset, and a field that is no number counts as 0. The
    // oversized size is capped at 1023 quarter points, 255.75 points, which prints as 255.
    EXPECT_STREQ(f.GetDescription(), c.description) << c.text;
  }
  CGXFont keep;
  keep.SetBold(TRUE);
  // Unlike an empty text, a null pointer changes nothing.
  keep.SetDescription(nullptr);
  EXPECT_TRUE(keep.GetBold());
}

TEST(Font, ChangeFontModes) {
  CGXFont bold;
  bold.SetBold(TRUE);
  CGXFont italic;
  italic.SetItalic(TRUE);
  italic.SetSize(12);
  CGXFont a = bold;
  // Mode 1 adds only what a doesn't have yet: size and italic come in and the weight 700 stays.
  // The light font below shows that a weight already set wins in this mode, while mode 0
  // overwrites it.
  a.ChangeFont(italic, 1);
  EXPECT_STREQ(a.GetDescription(), ",12,700,1,,,");
  CGXFont light;
  light.SetWeight(300);
  CGXFont b = bold;
  b.ChangeFont(light, 1);
  EXPECT_EQ(b.GetWeight(), 700);
  b.ChangeFont(light, 0);
  EXPECT_EQ(b.GetWeight(), 300);
  CGXFont c = a;
  // Mode 3 takes out the attributes that the other font sets. Size and italic go, and the weight
  // is all that is left.
  c.ChangeFont(italic, 3);
  EXPECT_STREQ(c.GetDescription(), ",,700,,,,");
  // a sets everything that italic sets, with equal values. The reverse fails because italic has no
  // weight.
  EXPECT_TRUE(a.IsSubSet(italic));
  EXPECT_FALSE(italic.IsSubSet(a));
  // Mode 2 replaces the font as a whole, so the weight 700 that mode 3 had left is gone too.
  c.ChangeFont(italic, 2);
  EXPECT_EQ(c, italic);
}

TEST(Font, SharedDataIsCountedAndFreed) {
  // Data may already exist from elsewhere, so the test compares against this count and not against
  // 0.
  size_t before = GXFontDataCount();
  {
    CGXFont a, b;
    a.SetSize(17.75);
    b.SetSize(17.75);
    // Asking for the data is what takes a reference. Both fonts have the same attributes and so
    // share one entry with two references; the copy made below adds a third.
    CGXFontData* da = a.GetFontData();
    CGXFontData* db = b.GetFontData();
    EXPECT_EQ(da, db);
    EXPECT_EQ(da->m_nRefs.load(), 2);
    CGXFont c(a);
    EXPECT_EQ(da->m_nRefs.load(), 3);
    EXPECT_EQ(GXFontDataCount(), before + 1);
    b.SetBold(TRUE);  // a new key: its reference on the old data is dropped
    EXPECT_EQ(da->m_nRefs.load(), 2);
    // 17.75 points * 96 / 72 = 23.67 pixels, rounded to 24 and negative as LOGFONT character
    // heights are.
    EXPECT_EQ(a.GetLogFont().lfHeight, -24);
  }
  EXPECT_EQ(GXFontDataCount(), before);
}

TEST(FontFaces, EnumeratedFamiliesHavePlainAndScriptRecords) {
  std::string first;
  LOGFONT lf{};
  // With this charset and an empty face name the enumeration offers all families. The callback
  // returns 0 to stop at the first one, which the test then uses, as it can't know which fonts are
  // installed.
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesEx(
      nullptr, &lf,
      [](const LOGFONT* plf, const TEXTMETRIC*, DWORD, LPARAM p) -> int {
        *reinterpret_cast<std::string*>(p) = plf->lfFaceName;
        return 0;
      },
      reinterpret_cast<LPARAM>(&first), 0);
  ASSERT_FALSE(first.empty());
  const GX_FACE_RECORD* plain = GetFontFaceName(GetFontFaceId(first.c_str()));
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->packed & (1u << 13));  // enumerated
  EXPECT_TRUE(plain->packed & (1u << 14));  // the plain face name
  const GX_FACE_RECORD* script = GetFontFaceName(GetFontFaceId((first + " (Western)").c_str()));
  ASSERT_NE(script, nullptr);
  // The script name is the family name plus " (Western)"; the base length marks where the family
  // name ends.
  EXPECT_EQ(script->baseNameLength, first.size());
  EXPECT_FALSE(script->packed & (1u << 14));
  // a name the display does not offer is registered, not enumerated
  const GX_FACE_RECORD* other = GetFontFaceName(GetFontFaceId("No Such Face"));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->packed & (1u << 13));
  // Arial keeps id 0 even after the enumerated families and an unknown name were entered.
  EXPECT_EQ(GetFontFaceId("Arial"), 0u);
}
