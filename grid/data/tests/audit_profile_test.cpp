// A styles table whose key list in an INI file runs past a kilobyte reads
// back whole, in any alphabet.
#include <grid/gxparam.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

namespace {

class GridProfileKeys : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    EnableGridProfile();
    GXProfileTarget().registryKey = "";
    GXProfileTarget().profileName = "gridkeys.ini";
  }
  void TearDown() override {
    GXRemoveDataImps();
    GXProfileTarget() = GX_PROFILE_TARGET{};
    SessionTest::TearDown();
  }
};

// Names in letters of two bytes come back too, wherever the end of the
// reader's first buffer falls in them (the third case moves every name one
// byte on).
TEST_F(GridProfileKeys, ManyStylesWithLongNamesAllComeBack) {
  struct Names {
    const char* what;
    int count;
    CString (*name)(int i);
  };
  const Names cases[] = {
      {"ASCII, about 3 KB", 60,
       [](int i) {
         CString name;
         name.Format("Unit response style number %03d with a long name", i);
         return name;
       }},
      {"30 \"\xC3\x84\" and two Greek letters", 20,
       [](int i) {
         CString name;
         for (int k = 0; k < 30; ++k) name += "\xC3\x84";
         return name + CString("\xCE") + (char)(0xB1 + i / 16) + CString("\xCE") + (char)(0xB1 + i % 16);
       }},
      {"the same, one byte on", 20,
       [](int i) {
         CString name = i == 0 ? "x" : "";
         for (int k = 0; k < 30; ++k) name += "\xC3\x84";
         return name + CString("\xCE") + (char)(0xB1 + i / 16) + CString("\xCE") + (char)(0xB1 + i % 16);
       }},
  };
  for (const Names& c : cases) {
    SCOPED_TRACE(c.what);
    CGXStylesMap styles;
    styles.CreateStandardStyles();
    for (int i = 0; i < c.count; ++i) {
      CString value;
      value.Format("v%d", i);
      CGXStyle s;
      s.SetValue(value);
      styles.RegisterStyle(c.name(i), s, FALSE);
    }
    styles.WriteProfile();
    CGXStylesMap back;
    ASSERT_TRUE(back.ReadProfile());
    for (int i = 0; i < c.count; ++i) {
      const CString name = c.name(i);
      CString value;
      value.Format("v%d", i);
      const CGXStyle* got = nullptr;
      ASSERT_TRUE(back.LookupStyle(back.GetBaseStyleId(name), got)) << name;
      EXPECT_EQ(got->GetValue(), value) << name;
    }
  }
}

}  // namespace
