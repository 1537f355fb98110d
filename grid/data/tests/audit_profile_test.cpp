// A styles table whose key list in an INI file runs past a kilobyte reads
// back whole.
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

TEST_F(GridProfileKeys, ManyStylesWithLongNamesAllComeBack) {
  CGXStylesMap styles;
  styles.CreateStandardStyles();
  const int count = 60;  // about 3 KB of key names
  for (int i = 0; i < count; ++i) {
    CString name, value;
    name.Format("Unit response style number %03d with a long name", i);
    value.Format("v%d", i);
    CGXStyle s;
    s.SetValue(value);
    styles.RegisterStyle(name, s, FALSE);
  }
  styles.WriteProfile();
  CGXStylesMap back;
  ASSERT_TRUE(back.ReadProfile());
  for (int i = 0; i < count; ++i) {
    CString name, value;
    name.Format("Unit response style number %03d with a long name", i);
    value.Format("v%d", i);
    const CGXStyle* got = nullptr;
    ASSERT_TRUE(back.LookupStyle(back.GetBaseStyleId(name), got)) << name;
    EXPECT_EQ(got->GetValue(), value) << name;
  }
}

}  // namespace
