#include <platform/debug.h>
#include <platform/profile.h>
#include <platform/session.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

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

// A bar layout as a program saves it: every section emptied and written
// again value by value, the summary last; read back as one text.
void WriteLayout(const char* key, const char* app, const std::string& tag, int bars) {
  using namespace quilex;
  for (int i = 0; i < bars; ++i) {
    const std::string section = "Layout-Bar" + std::to_string(i);
    ProfileWriteString(key, app, section.c_str(), nullptr, nullptr);
    ProfileWriteInt(key, app, section.c_str(), "BarID", 100 + i);
    ProfileWriteString(key, app, section.c_str(), "Title", (tag + " bar " + std::to_string(i)).c_str());
    const std::string buttons(96, char('a' + i % 26));
    ProfileWriteBinary(key, app, section.c_str(), "Buttons", (const BYTE*)buttons.data(), (UINT)buttons.size());
  }
  ProfileWriteInt(key, app, "Layout-Summary", "Bars", bars);
  ProfileWriteString(key, app, "Layout-Summary", "Tag", tag.c_str());
}

std::string ReadLayout(const char* key, const char* app) {
  using namespace quilex;
  std::string out = std::string(ProfileGetString(key, app, "Layout-Summary", "Tag", "?")) + ":";
  const int bars = (int)ProfileGetInt(key, app, "Layout-Summary", "Bars", 0);
  for (int i = 0; i < bars; ++i) {
    const std::string section = "Layout-Bar" + std::to_string(i);
    out += " " + std::to_string(ProfileGetInt(key, app, section.c_str(), "BarID", 0)) + "/" +
           std::string(ProfileGetString(key, app, section.c_str(), "Title", "-"));
    BYTE* data = nullptr;
    UINT n = 0;
    if (ProfileGetBinary(key, app, section.c_str(), "Buttons", &data, &n)) out += "/" + std::to_string(n);
    delete[] data;
  }
  return out;
}

// A group of writes onto a full disk (with more or less room left), into a
// read-only settings folder or a read-only store is kept whole or not at
// all: the layout read back is the old one or the new one, never a mixture,
// and a group that is not kept says why.
TEST_P(Profile, AGroupOfWritesIsKeptWholeOrNotAtAll) {
  using namespace quilex;
  const std::string store = *key() ? RegistryStorePath() : IniFilePath(app());
  auto save = [&](const std::string& tag, int bars) {
    ProfileTransaction group;
    WriteLayout(key(), app(), tag, bars);
    return group.Commit();
  };
  // what the new layout reads as, written under another name
  WriteLayout(key(), *key() ? "Other" : "Other.ini", "B", 24);
  const std::string b = ReadLayout(key(), *key() ? "Other" : "Other.ini");
  ASSERT_EQ(save("A", 12), ERROR_SUCCESS);
  const std::string a = ReadLayout(key(), app());
  ASSERT_NE(a.find(" 111/A bar 11/96"), std::string::npos) << a;
  int refused = 0;
  for (const auto& c : quilex::testing::MakeStoreCases()) {
    LSTATUS result = ERROR_INVALID_FUNCTION;
    const bool saved = quilex::testing::RunStoreCase(c, store, [&] { return (result = save("B", 24)) == 0; });
    const std::string now = ReadLayout(key(), app());
    if (saved) {
      EXPECT_EQ(now, b) << c.what;
      ASSERT_EQ(save("A", 12), ERROR_SUCCESS);  // and back for the next case
      continue;
    }
    ++refused;
    EXPECT_EQ(now, a) << c.what;
    const LSTATUS cause = c.fault == quilex::testing::StoreFault::FullDisk ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    EXPECT_EQ(result, cause) << c.what;
  }
  EXPECT_GE(refused, 3);  // at least the read-only cases and the disk without room
}

// Inside a group the thread reads what it wrote; a group that ends without
// its commit, or holds one that did, keeps nothing; an inner group joins the
// outer one.
TEST_P(Profile, AGroupSeesItsWritesAndKeepsNothingUnlessCommitted) {
  using namespace quilex;
  ASSERT_TRUE(ProfileWriteInt(key(), app(), "S", "kept", 1));
  {
    ProfileTransaction outer;
    ASSERT_TRUE(ProfileWriteInt(key(), app(), "S", "kept", 2));
    {
      ProfileTransaction inner;
      ASSERT_TRUE(ProfileWriteString(key(), app(), "S", "inner", "x"));
      EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(ProfileGetInt(key(), app(), "S", "kept", 0), 2u);
    EXPECT_EQ(ProfileGetString(key(), app(), "S", "inner"), CString("x"));
  }  // not committed
  EXPECT_EQ(ProfileGetInt(key(), app(), "S", "kept", 0), 1u);
  EXPECT_EQ(ProfileGetString(key(), app(), "S", "inner", "none"), CString("none"));
  {
    ProfileTransaction outer;
    ASSERT_TRUE(ProfileWriteInt(key(), app(), "S", "kept", 3));
    { ProfileTransaction dropped; }
    EXPECT_EQ(outer.Commit(), ERROR_CANCELLED);
  }
  EXPECT_EQ(ProfileGetInt(key(), app(), "S", "kept", 0), 1u);
  {
    ProfileTransaction group;
    ASSERT_TRUE(ProfileWriteInt(key(), app(), "S", "kept", 4));
    ASSERT_TRUE(ProfileWriteString(key(), app(), "T", nullptr, nullptr));
    EXPECT_EQ(group.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(ProfileGetInt(key(), app(), "S", "kept", 0), 4u);
}

// A group read in one read transaction while another program saves it again
// reads back as one save left it: the other program saves between the first
// value read and the rest, and the rest are still of the save the first came
// from; the next read transaction reads the new save whole.  Inside one the
// thread reads its own writes back.
TEST_P(Profile, AGroupReadInOneReadTransactionIsOneSave) {
  using namespace quilex;
  auto save = [&](const std::string& tag, int bars) {
    ProfileTransaction group;
    WriteLayout(key(), app(), tag, bars);
    return group.Commit();
  };
  ASSERT_EQ(save("A", 8), ERROR_SUCCESS);
  const std::string a = ReadLayout(key(), app());
  // The other program, started before the read and told when to save.
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t other = quilex::testing::StartChild([&] {
    char c = 0;
    if (::read(go[0], &c, 1) != 1) return 2;
    const int rc = save("B", 12) == ERROR_SUCCESS ? 0 : 1;
    return ::write(done[1], "x", 1) == 1 ? rc : 3;
  });
  std::string first, rest;
  {
    ProfileReadTransaction read;
    first = ProfileGetString(key(), app(), "Layout-Summary", "Tag", "?");
    char c = 0;
    EXPECT_EQ(::write(go[1], "x", 1), 1);
    EXPECT_EQ(::read(done[0], &c, 1), 1);
    rest = ReadLayout(key(), app());
    EXPECT_TRUE(ProfileWriteInt(key(), app(), "Layout-Own", "Value", 5));
    EXPECT_EQ(ProfileGetInt(key(), app(), "Layout-Own", "Value", 0), 5u);
  }
  EXPECT_TRUE(quilex::testing::WaitChild(other).ok());
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
  EXPECT_EQ(first, "A");
  EXPECT_EQ(rest, a);
  const std::string b = ReadLayout(key(), app());
  EXPECT_EQ(b.rfind("B:", 0), 0u) << b;
  EXPECT_NE(b.find(" 111/B bar 11/96"), std::string::npos) << b;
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

// A store whose journal files are gone (copied alone, or closed cleanly) is
// read where it cannot be written: in a read-only folder, as a read-only
// file, on a full disk.  Changes are refused with the cause, and the debug
// output does not take it for a foreign file.
TEST_F(ProfileRegistry, AStoreWithoutItsJournalIsReadWhereItCannotBeWritten) {
  using namespace quilex;
  ASSERT_TRUE(ProfileWriteString("Quilex Inc", "Sorvane", "General", "DataDir", "/data/run 7"));
  ASSERT_TRUE(ProfileWriteInt("Quilex Inc", "Sorvane", "General", "HasRunBefore", 1));
  const std::string store = RegistryStorePath();
  for (const auto& c : quilex::testing::MakeStoreCases({0})) {
    CloseRegistryStore();
    struct stat st {};
    ASSERT_NE(::stat((store + "-wal").c_str(), &st), 0) << "the journal is still there";
    ClearDebugOutput();
    LSTATUS refused = ERROR_SUCCESS;
    CString dir;
    quilex::testing::RunStoreCase(c, store, [&] {
      dir = ProfileGetString("Quilex Inc", "Sorvane", "General", "DataDir", "none");
      if (!ProfileWriteInt("Quilex Inc", "Sorvane", "General", "HasRunBefore", 2)) refused = (LSTATUS)GetLastError();
      return false;
    });
    EXPECT_EQ(dir, CString("/data/run 7")) << c.what;
    EXPECT_EQ(refused, c.fault == quilex::testing::StoreFault::FullDisk ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED)
        << c.what;
    for (const std::string& line : DebugOutput())
      EXPECT_EQ(line.find("not a registry store"), std::string::npos) << c.what << ": " << line;
    EXPECT_EQ(ProfileGetInt("Quilex Inc", "Sorvane", "General", "HasRunBefore", 0), 1u) << c.what;
  }
  // The same on a disk that is really full, where the tests run as root: the
  // store copied alone onto it.
  CloseRegistryStore();
  const std::string full = temp_dir() + "/full";
  ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
  bool passed = false;
  const bool ran = quilex::testing::RunOnFullTmpfs(
      full,
      [&](const std::string& dir) {
        std::ifstream in(store, std::ios::binary);
        std::ofstream(dir + "/registry.db", std::ios::binary) << in.rdbuf();
      },
      [&](const std::string& dir) {
        ::setenv("QUILEX_HOME", dir.c_str(), 1);
        const CString read = ProfileGetString("Quilex Inc", "Sorvane", "General", "DataDir", "none");
        const bool written = ProfileWriteInt("Quilex Inc", "Sorvane", "General", "HasRunBefore", 2);
        const DWORD cause = GetLastError();
        CloseRegistryStore();
        return read == "/data/run 7" && !written && cause == ERROR_DISK_FULL;
      },
      &passed);
  if (ran) {
    EXPECT_TRUE(passed) << "on a full tmpfs";
  }
}

// A store copied with its journal (the last changes are in the journal only)
// but without the journal's index is read with those changes where the index
// cannot be made beside it: a read-only folder, a disk that is really full;
// a change answers why it cannot be written.
TEST_F(ProfileRegistry, AStoreCopiedWithItsJournalIsReadWithItsLastChanges) {
  using namespace quilex;
  ASSERT_TRUE(ProfileWriteString("Quilex Inc", "Sorvane", "General", "DataDir", "/data/run 6"));
  CloseRegistryStore();  // the store's file holds run 6
  ASSERT_TRUE(ProfileWriteString("Quilex Inc", "Sorvane", "General", "DataDir", "/data/run 7"));
  const std::string store = RegistryStorePath();
  struct stat st {};
  ASSERT_EQ(::stat((store + "-wal").c_str(), &st), 0) << "run 7 is in the journal";
  // the pair as it is now: the store's own connection, once closed, folds the
  // journal into the store
  std::string pair[2];
  for (int i = 0; i < 2; ++i) pair[i] = ReadFile(store + (i ? "-wal" : ""));
  ASSERT_NE(pair[1], "");
  auto copyTo = [&](const std::string& dir) {
    for (int i = 0; i < 2; ++i) WriteFile(dir + "/registry.db" + (i ? "-wal" : ""), pair[i]);
  };
  LSTATUS refused = ERROR_SUCCESS;
  auto readIn = [&](const std::string& dir) {
    const std::string home = getenv("QUILEX_HOME");
    ::setenv("QUILEX_HOME", dir.c_str(), 1);
    const CString read = ProfileGetString("Quilex Inc", "Sorvane", "General", "DataDir", "none");
    refused = ProfileWriteInt("Quilex Inc", "Sorvane", "General", "HasRunBefore", 2) ? ERROR_SUCCESS
                                                                                     : (LSTATUS)GetLastError();
    CloseRegistryStore();
    ::setenv("QUILEX_HOME", home.c_str(), 1);
    return read;
  };
  const std::string readOnly = temp_dir() + "/read-only";
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0755), 0);
  copyTo(readOnly);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
  CString read;
  {
    quilex::testing::AsPlainUser user;
    read = readIn(readOnly);
  }
  ::chmod(readOnly.c_str(), 0755);
  EXPECT_EQ(read, CString("/data/run 7")) << "a read-only folder";
  EXPECT_EQ(refused, ERROR_ACCESS_DENIED) << "a read-only folder";
  EXPECT_NE(::stat((readOnly + "/registry.db-shm").c_str(), &st), 0);
  // On a disk that is really full (where the tests run as root), with the
  // session's folder elsewhere and on the same full disk.
  for (const bool sessionThere : {false, true}) {
    const std::string full = temp_dir() + (sessionThere ? "/full-with-session" : "/full");
    ASSERT_EQ(::mkdir(full.c_str(), 0755), 0);
    bool passed = false;
    const bool ran = quilex::testing::RunOnFullTmpfs(
        full,
        [&](const std::string& dir) {
          copyTo(dir);
          if (sessionThere) {
            ::mkdir((dir + "/session").c_str(), 0700);
            ::setenv("QUILEX_SESSION", (dir + "/session").c_str(), 1);
          }
        },
        [&](const std::string& dir) { return readIn(dir) == "/data/run 7" && refused == ERROR_DISK_FULL; }, &passed);
    if (ran) {
      EXPECT_TRUE(passed) << "on a full tmpfs" << (sessionThere ? " that holds the session's folder too" : "");
    }
  }
  // it was read through no copy in the session's folder
  std::unique_ptr<DIR, int (*)(DIR*)> session(::opendir(SessionDir().c_str()), ::closedir);
  for (dirent* e; session && (e = ::readdir(session.get()));)
    EXPECT_NE(std::string(e->d_name).rfind("store-", 0), 0u) << e->d_name;
}

// A group takes the store only with its first write: before it, the thread
// may wait for another thread that writes (that write is its own, kept when
// the group is dropped); after it, the group's writes are its own.
TEST_F(ProfileRegistry, AGroupTakesTheStoreFromItsFirstWrite) {
  using namespace quilex;
  {
    ProfileTransaction group;
    std::thread([] { ProfileWriteInt("Quilex Inc", "Mox", "General", "Worker", 7); }).join();
    ASSERT_TRUE(ProfileWriteInt("Quilex Inc", "Mox", "General", "Mine", 1));
  }  // dropped
  EXPECT_EQ(ProfileGetInt("Quilex Inc", "Mox", "General", "Worker", 0), 7u);
  EXPECT_EQ(ProfileGetInt("Quilex Inc", "Mox", "General", "Mine", 0), 0u);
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
