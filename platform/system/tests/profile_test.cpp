#include <platform/debug.h>
#include <platform/profile.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

using quilex::testing::SessionTest;

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// The same behaviour in both stores: registry (with a registry key) and INI.
class Profile : public SessionTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    quilex::CloseRegistryStore();
    SessionTest::TearDown();
  }
  const char* key() const { return GetParam(); }
  const char* app() const { return *GetParam() ? "Jorn" : "Jorn.ini"; }
};

TEST_P(Profile, ValuesRoundTripAndDeletions) {
  using namespace quilex;
  EXPECT_EQ(ProfileGetInt(key(), app(), "General", "HasRunBefore", 5), 5u);
  EXPECT_EQ(ProfileGetString(key(), app(), "General", "DataDir", "def"), CString("def"));
  ASSERT_TRUE(ProfileWriteInt(key(), app(), "General", "HasRunBefore", 1));
  ASSERT_TRUE(ProfileWriteInt(key(), app(), "Window Size", "left", -40));
  ASSERT_TRUE(ProfileWriteString(key(), app(), "General", "DataDir", "/data/quilex"));
  ASSERT_TRUE(ProfileWriteString(key(), app(), "General", "Spaces", "  padded  "));
  ASSERT_TRUE(ProfileWriteString(key(), app(), "General", "Empty", ""));
  ASSERT_TRUE(ProfileWriteString(key(), app(), "Styles", "#52768", "1"));  // not a comment
  const BYTE blob[] = {0, 1, 0xAB, 0xFF, 0};
  ASSERT_TRUE(ProfileWriteBinary(key(), app(), "Bars", "State", blob, sizeof blob));

  EXPECT_EQ(ProfileGetInt(key(), app(), "general", "hasrunbefore", 0), 1u);
  EXPECT_EQ((int)ProfileGetInt(key(), app(), "Window Size", "left", 0), -40);
  EXPECT_EQ(ProfileGetString(key(), app(), "General", "DataDir"), CString("/data/quilex"));
  EXPECT_EQ(ProfileGetString(key(), app(), "General", "Spaces"), CString("  padded  "));
  EXPECT_EQ(ProfileGetString(key(), app(), "General", "Empty", "x"), CString(""));
  EXPECT_EQ(ProfileGetString(key(), app(), "Styles", "#52768"), CString("1"));
  BYTE* data = nullptr;
  UINT n = 0;
  ASSERT_TRUE(ProfileGetBinary(key(), app(), "Bars", "State", &data, &n));
  std::unique_ptr<BYTE[]> owned(data);
  EXPECT_EQ(std::string((char*)data, n), std::string((const char*)blob, sizeof blob));
  EXPECT_FALSE(ProfileGetBinary(key(), app(), "Bars", "Missing", &data, &n));
  EXPECT_EQ(data, nullptr);

  // A null value deletes the entry, a null entry the section.
  ASSERT_TRUE(ProfileWriteString(key(), app(), "General", "DataDir", nullptr));
  EXPECT_EQ(ProfileGetString(key(), app(), "General", "DataDir", "gone"), CString("gone"));
  EXPECT_EQ(ProfileGetInt(key(), app(), "General", "HasRunBefore", 0), 1u);
  ASSERT_TRUE(ProfileWriteString(key(), app(), "General", nullptr, nullptr));
  EXPECT_EQ(ProfileGetInt(key(), app(), "General", "HasRunBefore", 9), 9u);
  EXPECT_EQ((int)ProfileGetInt(key(), app(), "Window Size", "left", 0), -40);
}

INSTANTIATE_TEST_SUITE_P(Stores, Profile, ::testing::Values("Quilex Inc", ""),
                         [](const auto& info) { return *info.param ? "Registry" : "Ini"; });

class ProfileRegistry : public SessionTest {
 protected:
  void TearDown() override {
    quilex::CloseRegistryStore();
    SessionTest::TearDown();
  }
};

TEST_F(ProfileRegistry, LivesUnderTheApplicationKeyAndRefusesWrongTypes) {
  using namespace quilex;
  ASSERT_TRUE(ProfileWriteInt("Quilex Inc", "Mox", "General", "EveryN", 3));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex Inc\\Mox\\General", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD v = 0, cb = 4, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, "EveryN", nullptr, &type, (BYTE*)&v, &cb), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  EXPECT_EQ(v, 3u);
  // A string where a number belongs (or the reverse) reads as the default.
  RegSetValueEx(k, "Text", 0, REG_SZ, (const BYTE*)"12", 3);
  quilex::ClearDebugOutput();
  EXPECT_EQ(ProfileGetInt("Quilex Inc", "Mox", "General", "Text", 77), 77u);
  EXPECT_EQ(ProfileGetString("Quilex Inc", "Mox", "General", "EveryN", "d"), CString("d"));
  BYTE* data = nullptr;
  UINT n = 0;
  EXPECT_FALSE(ProfileGetBinary("Quilex Inc", "Mox", "General", "EveryN", &data, &n));
  EXPECT_EQ(quilex::DebugOutput().size(), 3u);
  RegCloseKey(k);

  // Sections may be paths; deleting a section removes its subkeys.
  ASSERT_TRUE(ProfileWriteString("Quilex Inc", "Mox", "Styles\\#52768", "Value", "x"));
  HKEY styles = GetSectionKey("Quilex Inc", "Mox", "Styles", false);
  ASSERT_NE(styles, nullptr);
  char name[64];
  EXPECT_EQ(RegEnumKey(styles, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "#52768");
  RegCloseKey(styles);
  ASSERT_TRUE(ProfileDeleteSection("Quilex Inc", "Mox", "Styles"));
  EXPECT_EQ(GetSectionKey("Quilex Inc", "Mox", "Styles", false), nullptr);
  // Reading never creates keys.
  EXPECT_EQ(ProfileGetInt("Quilex Inc", "Other", "S", "E", 1), 1u);
  EXPECT_EQ(GetAppRegistryKey("Quilex Inc", "Other", false), nullptr);
}

class Ini : public SessionTest {};

TEST_F(Ini, ListsValuesAndTruncation) {
  std::string path = home_dir() + "/t.ini";
  WriteFile(path,
            "; comment\r\n[One]\r\na = 1\r\nB=\"  quoted  "
            "\"\r\nnoequals\r\n[two]\r\nc=3\r\nd=M\xC3\xBCller\r\n[ONE]\r\na=dup\r\n");
  char buf[64];
  DWORD n = GetPrivateProfileString(nullptr, nullptr, nullptr, buf, sizeof buf, "t.ini");
  EXPECT_EQ(std::string(buf, n + 1), std::string("One\0two\0\0", 9));
  n = GetPrivateProfileString("one", nullptr, nullptr, buf, sizeof buf, "t.ini");
  EXPECT_EQ(std::string(buf, n + 1), std::string("a\0B\0\0", 5));
  n = GetPrivateProfileString("One", nullptr, nullptr, buf, 4, "t.ini");  // cut: ends with two zeros
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(std::string(buf, 4), std::string("a\0\0\0", 4));
  // a cut that would split a character of a name still answers the size
  // minus 2, so that a reader knows the list did not fit and asks again
  WriteFile(home_dir() + "/k.ini", "[S]\r\nab\xC3\xBC=1\r\nzz=2\r\n");
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, nullptr, buf, 5, "k.ini"), 3u);
  EXPECT_EQ(std::string(buf, 5), std::string("ab\0\0\0", 5));
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, nullptr, buf, sizeof buf, "k.ini"), 8u);
  EXPECT_EQ(std::string(buf, 9), std::string("ab\xC3\xBC\0zz\0\0", 9));
  n = GetPrivateProfileString("One", "b", "", buf, sizeof buf, "t.ini");
  EXPECT_STREQ(buf, "  quoted  ");
  n = GetPrivateProfileString("One", "b", "", buf, 5, "t.ini");
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(buf, "  qu");
  // a value cut short never ends inside a character
  EXPECT_EQ(GetPrivateProfileString("two", "d", "", buf, 3, "t.ini"), 1u);
  EXPECT_STREQ(buf, "M");
  EXPECT_EQ(GetPrivateProfileString("two", "d", "", buf, 4, "t.ini"), 3u);
  EXPECT_STREQ(buf, "M\xC3\xBC");
  GetPrivateProfileString("One", "zz", "def  ", buf, sizeof buf, "t.ini");
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(GetPrivateProfileInt("two", "c", 0, "t.ini"), 3u);
  EXPECT_EQ(GetPrivateProfileInt("two", "none", 42, "t.ini"), 42u);
  EXPECT_EQ(GetPrivateProfileString("missing", nullptr, nullptr, buf, sizeof buf, "nofile.ini"), 0u);
}

TEST_F(Ini, WritesChangeOnlyTheirLineAndRefuseLineBreaks) {
  std::string path = home_dir() + "/w.ini";
  WriteFile(path, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileString("a", "X", "10", "w.ini"));
  ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", "w.ini"));
  ASSERT_TRUE(WritePrivateProfileString("C", "k", "v", "w.ini"));
  EXPECT_EQ(ReadFile(path), "; keep me\n[A]\nx=10\nz=3\n\n[B]\ny=2\n\n[C]\nk=v\n");
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "1\n[B]\ny=evil", "w.ini"));
  EXPECT_FALSE(WritePrivateProfileString("A", "k=v", "1", "w.ini"));
  EXPECT_FALSE(WritePrivateProfileString("A]\n[B", "k", "1", "w.ini"));
  ASSERT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, "w.ini"));
  ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, "w.ini"));
  EXPECT_EQ(ReadFile(path), "; keep me\n[A]\nz=3\n\n[C]\nk=v\n");
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "w.ini"));
}

TEST_F(Ini, TwoProcessesWritingOneFileLoseNothing) {
  auto writer = [](char tag) {
    return [tag]() -> int {
      for (int i = 0; i < 50; ++i) {
        char key[16], value[16];
        snprintf(key, sizeof key, "%c%03d", tag, i);
        snprintf(value, sizeof value, "%d", i * 7);
        if (!WritePrivateProfileString("Shared", key, value, "shared.ini")) return 1;
      }
      return 0;
    };
  };
  pid_t a = quilex::testing::StartChild(writer('a'));
  pid_t b = quilex::testing::StartChild(writer('b'));
  EXPECT_TRUE(quilex::testing::WaitChild(a).ok());
  EXPECT_TRUE(quilex::testing::WaitChild(b).ok());
  for (char tag : {'a', 'b'}) {
    for (int i = 0; i < 50; ++i) {
      char key[16];
      snprintf(key, sizeof key, "%c%03d", tag, i);
      ASSERT_EQ(GetPrivateProfileInt("Shared", key, -1, "shared.ini"), (UINT)(i * 7)) << key;
    }
  }
}

// A settings file that is no regular file within the profile bound (16 MB):
// a FIFO nobody writes to, a device, a folder, a file past the bound.  Reads
// give the default at once and writes are refused, never waited on.
TEST_F(Ini, NamesThatAreNoRegularFilesGiveTheDefaultAndRefuseWrites) {
  using quilex::testing::NamedFileKind;
  const auto cases = quilex::testing::MakeNamedFileCases(temp_dir(), 16ull << 20, "[S]\nk=v\n", ".ini");
  quilex::testing::ExpectEachNamedFile(cases, [](const quilex::testing::NamedFileCase& c) {
    char buf[16];
    GetPrivateProfileString("S", "k", "def", buf, sizeof buf, c.path.c_str());
    const bool read = std::string(buf) == (c.kind == NamedFileKind::Good ? "v" : "def");
    const bool wrote = WritePrivateProfileString("S", "n", "1", c.path.c_str()) != FALSE;
    return read && wrote == c.regular() && GetPrivateProfileInt("S", "n", 0, c.path.c_str()) == (c.regular() ? 1u : 0u);
  });
}

// A settings file is written whole: a full disk, a read-only folder or a
// read-only file refuse the write and keep the file; a file of the longest
// name takes it and keeps its mode.
TEST_F(Ini, WritesKeepTheFileOrReplaceItWhole) {
  for (const auto& c : quilex::testing::MakeSaveCases(temp_dir(), ".ini", "[S]\nk=old\n")) {
    const bool saved = quilex::testing::RunSaveCase(
        c, [&] { return WritePrivateProfileString("S", "k", "a value longer than before", c.path.c_str()) != FALSE; });
    EXPECT_EQ(saved, c.saves()) << c.what;
    char buf[64];
    GetPrivateProfileString("S", "k", "", buf, sizeof buf, c.path.c_str());
    EXPECT_STREQ(buf, c.saves() ? "a value longer than before" : "old") << c.what;
  }
}

TEST_F(Ini, BadBinaryTextIsRefused) {
  WriteFile(home_dir() + "/b.ini", "[S]\nodd=ABC\nbad=ZZ\n");
  BYTE* data = nullptr;
  UINT n = 0;
  EXPECT_FALSE(quilex::ProfileGetBinary(nullptr, "b.ini", "S", "odd", &data, &n));
  EXPECT_FALSE(quilex::ProfileGetBinary(nullptr, "b.ini", "S", "bad", &data, &n));
  EXPECT_EQ(data, nullptr);
}

}  // namespace
