/*
 * Exercises the registry calls against a real SQLite store file, from plain reads and writes
 * through to damage, concurrent writers and a killed process. The tests run in a session fixture
 * that supplies the home and temp directories and closes the store after each test. Most go
 * through the Reg* functions, then look at the same store from another side: by direct SQL, by raw
 * file bytes or from child processes. Tests that alter the file underneath either close the store
 * first, so that the next call opens it afresh, or leave it open to see how a live connection
 * reacts.
 */
#include <platform/debug.h>
#include <platform/registry.h>
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>

#include <signal.h>
#include <sqlite3.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

using quilex::testing::RunInChild;
using quilex::testing::SessionTest;
using quilex::testing::StartChild;
using quilex::testing::WaitChild;

class Registry : public SessionTest {
 protected:
  // The store is closed while the session is still set up; only then does the base class take the
  // session down.
  void TearDown() override {
    quilex::CloseRegistryStore();
    SessionTest::TearDown();
  }
  // Uses EXPECT because ASSERT needs a function returning void. On failure the test goes on with
  // whatever handle the call left, null if it set none. The caller closes the handle.
  HKEY Create(const char* path) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    return k;
  }
  // Runs SQL directly on the store file, as another program might.
  void StoreSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(quilex::RegistryStorePath().c_str(), &db), SQLITE_OK);
    // The registry may hold its own connection to this file, so a lock is waited on for up to 5000
    // ms instead of failing at once. A failed ASSERT above leaves only this helper, not the
    // calling test.
    sqlite3_busy_timeout(db, 5000);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
};

// Writes one value per case, then reads each back three ways: size only, with room to spare, and
// one byte short. Afterwards it covers replacing, refused writes and deleting.
TEST_F(Registry, ValuesKeepTypeAndBytes) {
  HKEY k = Create("Software\\Quilex\\Server\\General");
  struct Case {
    const char* name;
    DWORD type;
    std::string stored;  // what is written
    std::string read;    // what a reader gets back
  };
  // Strings with zero bytes inside carry an explicit length, since a plain literal would stop at
  // the first zero. Text stored without its terminator gains one when read: "abc" goes in as 3
  // bytes and comes back as 4, and an empty REG_SZ comes back as 1. REG_BINARY gains nothing, so
  // NoBytes stays at 0.
  const Case cases[] = {
      {"Path", REG_SZ, std::string("/srv/data\0", 10), std::string("/srv/data\0", 10)},
      {"NoZero", REG_SZ, "abc", std::string("abc\0", 4)},
      {"Empty", REG_SZ, "", std::string("\0", 1)},
      {"Handle", REG_DWORD, std::string("\x78\x56\x34\x12", 4), std::string("\x78\x56\x34\x12", 4)},
      {"Blob", REG_BINARY, std::string("\0\1\2\xff", 4), std::string("\0\1\2\xff", 4)},
      {"NoBytes", REG_BINARY, "", ""},
      {"List", REG_MULTI_SZ, std::string("a\0bc\0\0", 6), std::string("a\0bc\0\0", 6)},
      {"Big", REG_QWORD, std::string("\1\2\3\4\5\6\7\x08", 8), std::string("\1\2\3\4\5\6\7\x08", 8)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RegSetValueEx(k, c.name, 0, c.type, (const BYTE*)c.stored.data(), (DWORD)c.stored.size()), ERROR_SUCCESS)
        << c.name;
  }
  for (const Case& c : cases) {
    // 99 is the type of no case, so the check below passes only if the call really wrote the type.
    DWORD type = 99, size = 0;
    ASSERT_EQ(RegQueryValueEx(k, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(size, c.read.size()) << c.name;
    // The buffer is 3 bytes too large and filled with '#', so the call has to lower the count to
    // the true size. For Path the count goes in as 13 and must come out as 10.
    std::string buf(size + 3, '#');
    DWORD got = (DWORD)buf.size();
    ASSERT_EQ(RegQueryValueEx(k, c.name, nullptr, &type, (BYTE*)buf.data(), &got), ERROR_SUCCESS);
    EXPECT_EQ(buf.substr(0, got), c.read) << c.name;
    // Empty values are skipped because size - 1 would wrap around to the largest DWORD. For the
    // rest, a buffer one byte short must fail and report the full size needed, so that a caller
    // can retry.
    if (size > 0) {
      DWORD small = size - 1;
      EXPECT_EQ(RegQueryValueEx(k, c.name, nullptr, &type, (BYTE*)buf.data(), &small), ERROR_MORE_DATA);
      EXPECT_EQ(small, size) << c.name;
    }
  }
  // Names compare without case; setting again replaces type and data.
  DWORD v = 7;
  // This must hit the value stored above as "Handle" and not add a second one; the read with a
  // third spelling then sees 7.
  EXPECT_EQ(RegSetValueEx(k, "handle", 0, REG_DWORD, (BYTE*)&v, 4), ERROR_SUCCESS);
  DWORD got = 0, size = 4;
  EXPECT_EQ(RegQueryValueEx(k, "HANDLE", nullptr, nullptr, (BYTE*)&got, &size), ERROR_SUCCESS);
  EXPECT_EQ(got, 7u);
  EXPECT_EQ(RegQueryValueEx(k, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // Typed values that do not fit their type are refused when written.
  EXPECT_EQ(RegSetValueEx(k, "Bad", 0, REG_DWORD, (BYTE*)"ab", 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueEx(k, "Bad", 0, 42, (BYTE*)"ab", 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteValue(k, "Handle"), ERROR_SUCCESS);
  // The second delete shows that the first really removed the value, including the rewrite made
  // under the other spelling.
  EXPECT_EQ(RegDeleteValue(k, "Handle"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
}

// Follows one key through its life: created, reopened under another spelling, filled, enumerated,
// and deleted with handles to it still open.
TEST_F(Registry, KeysNestEnumerateAndDelete) {
  DWORD disp = 0;
  HKEY app = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quilex Inc\\Jorn", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &app, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\QUILEX INC\\jorn", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &again, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
  // The path is reported as spelled when the key was created, not as spelled in the call that
  // opened this handle.
  EXPECT_EQ(quilex::RegistryKeyPath(again), "HKEY_CURRENT_USER\\Software\\Quilex Inc\\Jorn");
  RegCloseKey(again);

  // Creating "mid\deep" also creates the missing parent "mid", which is why the list below holds
  // "mid" while "deep", a level further down, is absent.
  for (const char* name : {"zeta", "Alpha", "mid\\deep", "Beta"}) {
    HKEY s = nullptr;
    ASSERT_EQ(RegCreateKey(app, name, &s), ERROR_SUCCESS);
    RegCloseKey(s);
  }
  std::vector<std::string> keys;
  char name[8];
  for (DWORD i = 0;; ++i) {
    // The count is both input and output: it goes in as the buffer size and comes back as the
    // length without the terminator. It must be set again on each pass, or a short name would
    // shrink the room for the next.
    DWORD cch = sizeof name;
    LSTATUS rc = RegEnumKeyEx(app, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(cch, strlen(name));
    keys.push_back(name);
  }
  // Subkeys come back sorted by name and not in creation order: "zeta" was made first and is
  // listed last.
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "Beta", "mid", "zeta"}));
  // "Alpha" needs 6 characters with its terminator, so room for 3 must be refused.
  DWORD tiny = 3;
  EXPECT_EQ(RegEnumKeyEx(app, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  // Values enumerate in the order they were first set.
  for (const char* v : {"b", "a", "c", "a"}) RegSetValueEx(app, v, 0, REG_SZ, (const BYTE*)v, 2);
  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    // With no data buffer the call reports just the size in cb, here 2 for one letter and its
    // zero.
    DWORD cch = sizeof name, type = 0, cb = 0;
    LSTATUS rc = RegEnumValue(app, i, name, &cch, nullptr, &type, nullptr, &cb);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(cb, 2u);
    values.push_back(name);
  }
  // "a" was set twice but appears once, in its first place; setting it again does not move it to
  // the end.
  EXPECT_EQ(values, (std::vector<std::string>{"b", "a", "c"}));

  // Opened now and kept across the deletion below, to see what a handle does once its key is gone.
  HKEY mid = nullptr;
  ASSERT_EQ(RegOpenKeyEx(app, "MID", 0, KEY_READ, &mid), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(app, "nothing", 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
  // The path is a\\b once the C escapes are resolved. Its empty middle part makes it invalid,
  // which is told apart from a key that does not exist.
  EXPECT_EQ(RegOpenKeyEx(app, "a\\\\b", 0, KEY_READ, &again), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKey(app, "mid"), ERROR_ACCESS_DENIED);  // it has a subkey
  EXPECT_EQ(RegDeleteKey(app, "mid\\deep"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(app, "mid"), ERROR_SUCCESS);
  // A handle of a deleted key fails cleanly.
  DWORD cb = 0;
  EXPECT_EQ(RegQueryValueEx(mid, "x", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(mid), ERROR_SUCCESS);
  // Closing the handle of a deleted key works once; after that the handle itself is no longer
  // valid.
  EXPECT_EQ(RegCloseKey(mid), ERROR_INVALID_HANDLE);

  // A tree goes at once; a key with a similar name stays.
  HKEY other = Create("Software\\Quilex Inc\\Jorn2");
  RegCloseKey(other);
  // "Jorn2" starts with the same text as "Jorn", so a delete matching on the bare path prefix
  // would take it too. The handle app still refers to the deleted key and is used below to show
  // that writes fail as well.
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Quilex Inc\\Jorn"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex Inc\\Jorn\\Alpha", 0, KEY_READ, &again),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quilex Inc\\Jorn2", 0, KEY_READ, &again), ERROR_SUCCESS);
  RegCloseKey(again);
  EXPECT_EQ(RegSetValueEx(app, "x", 0, REG_SZ, (const BYTE*)"", 1), ERROR_KEY_DELETED);
  RegCloseKey(app);
}

// Puts rows into the store that RegSetValueEx would have refused, and expects reads to report them
// as invalid data.
TEST_F(Registry, BadStoredValuesAreRefusedNotMisread) {
  HKEY k = Create("Software\\Quilex\\Server\\General");
  DWORD h = 42;
  RegSetValueEx(k, "Handle", 0, REG_DWORD, (BYTE*)&h, 4);
  RegSetValueEx(k, "Odd", 0, REG_BINARY, (BYTE*)"x", 1);
  // Handle keeps its REG_DWORD type but now has 3 bytes in place of 4; Odd keeps its byte but gets
  // a type the registry does not know. The key stays open, so the reads below must notice a change
  // made by another connection.
  StoreSql(
      "UPDATE vals SET data = x'010203' WHERE name = 'Handle';"
      "UPDATE vals SET type = 77 WHERE name = 'Odd';");
  // Emptied here so that the two entries checked below can only come from the two reads.
  quilex::ClearDebugOutput();
  DWORD got = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, "Handle", nullptr, &type, (BYTE*)&got, &size), ERROR_INVALID_DATA);
  // The refused bytes must not reach the caller's buffer, not even in part.
  EXPECT_EQ(got, 0u);
  size = 4;
  EXPECT_EQ(RegQueryValueEx(k, "Odd", nullptr, &type, (BYTE*)&got, &size), ERROR_INVALID_DATA);
  auto log = quilex::DebugOutput();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("must have 4 bytes, it has 3"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("unknown value type 77"), std::string::npos) << log[1];
  RegCloseKey(k);
}

TEST_F(Registry, AForeignOrCorruptStoreIsLeftUntouched) {
  // The file is replaced below, so the store must be closed for the next call to open the new
  // content.
  quilex::CloseRegistryStore();
  const std::string garbage = "this is not a database, and it is someone's file\n";
  {
    std::ofstream f(quilex::RegistryStorePath(), std::ios::binary);
    f << garbage;
  }
  HKEY k = nullptr;
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\X", &k), ERROR_REGISTRY_CORRUPT);
  std::ifstream f(quilex::RegistryStorePath(), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  // The failed open must not have set up a fresh database over the file; every byte has to be the
  // same.
  EXPECT_EQ(ss.str(), garbage);
}

TEST_F(Registry, ADamagedStoreGivesErrorsNotGarbage) {
  HKEY k = Create("Software\\Quilex\\Damaged");
  // 200 values of 2001 bytes each come to about 400 KB, so the data spreads over many pages and
  // the size check below has ample margin.
  std::string big(2000, 'v');
  for (int i = 0; i < 200; ++i) {
    std::string name = "value" + std::to_string(i);
    RegSetValueEx(k, name.c_str(), 0, REG_SZ, (const BYTE*)big.c_str(), (DWORD)big.size() + 1);
  }
  RegCloseKey(k);
  quilex::CloseRegistryStore();  // checkpoints the log into the file
  std::string path = quilex::RegistryStorePath();
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0, std::ios::end);
    std::streamoff size = f.tellp();
    ASSERT_GT(size, 100000);
    // Starts at 4096 to leave the first page with the database header intact, then hits every
    // third page: 4096, 16384, 28672 and so on. Each page gets three 63-byte strings, the last
    // ending at offset 3063, so none spills into the next page.
    for (std::streamoff at = 4096; at < size; at += 4096 * 3) {  // scribble over some pages
      for (int off : {0, 1500, 3000}) {
        f.seekp(at + off);
        f << "garbage garbage garbage garbage garbage garbage garbage garbage";
      }
    }
  }
  // Every read either succeeds with the stored text or fails; nothing crashes.
  if (RegOpenKey(HKEY_CURRENT_USER, "Software\\Quilex\\Damaged", &k) == ERROR_SUCCESS) {
    for (int i = 0; i < 200; ++i) {
      std::string name = "value" + std::to_string(i);
      std::string buf(4000, 0);
      DWORD cb = (DWORD)buf.size(), type = 0;
      // How many reads succeed depends on which pages were hit, so no count is checked. A read
      // that does succeed must return the full text with its terminator.
      if (RegQueryValueEx(k, name.c_str(), nullptr, &type, (BYTE*)buf.data(), &cb) == ERROR_SUCCESS) {
        EXPECT_EQ(buf.substr(0, cb), big + '\0') << name;
      }
    }
    RegCloseKey(k);
  }
}

// A store damaged past its header (every other page overwritten, as another
// program or a failing disk leaves it) is told as damaged: no value reads as
// missing, changes are refused with that cause, and the file is left as it is.
TEST_F(Registry, AStoreDamagedInItsPagesIsToldAsDamaged) {
  const std::string value(40, 'v');
  // Three keys of 2000 values each make the 6000 reads counted below.
  for (int group = 0; group < 3; ++group) {
    HKEY k = Create(("Software\\Quilex\\Group" + std::to_string(group)).c_str());
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(RegSetValueEx(k, ("Value" + std::to_string(i)).c_str(), 0, REG_SZ, (const BYTE*)value.c_str(),
                              (DWORD)value.size() + 1),
                ERROR_SUCCESS);
    RegCloseKey(k);
  }
  const std::string path = quilex::RegistryStorePath();
  // The returned bytes are the damaged file, compared with the file again at the end.
  const std::string bytes = quilex::testing::DamageStore(path, quilex::testing::StoreDamage::Pages);
  quilex::ClearDebugOutput();
  std::map<LSTATUS, int> reads;
  for (int group = 0; group < 3; ++group)
    for (int i = 0; i < 2000; ++i) {
      DWORD type = 0;
      std::vector<uint8_t> data;
      const LSTATUS rc =
          quilex::ReadRegistryValue(HKEY_CURRENT_USER, ("Software\\Quilex\\Group" + std::to_string(group)).c_str(),
                                    ("Value" + std::to_string(i)).c_str(), &type, &data);
      // Counts results by code. A read that succeeds with the wrong bytes goes under -1, so it
      // cannot pass as a success. The map must end with one entry, all 6000 as corrupt; a single
      // value told as missing would add another.
      ++reads[rc == ERROR_SUCCESS && data != std::vector<uint8_t>(value.begin(), value.end() + 1) ? -1 : rc];
    }
  EXPECT_EQ(reads, (std::map<LSTATUS, int>{{ERROR_REGISTRY_CORRUPT, 6000}}));
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Quilex\\Group1", &k), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Quilex\\New", &k), ERROR_REGISTRY_CORRUPT);
  const auto log = quilex::DebugOutput();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("is damaged"), std::string::npos) << log[0];
  // Closed before comparing, so that anything written on closing would show up too.
  quilex::CloseRegistryStore();
  std::ifstream f(path, std::ios::binary);
  std::stringstream after;
  after << f.rdbuf();
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(after.str() == bytes);
}

// QUILEX_HOME is changed while the process runs and the store is not closed in between. The next
// call must use the store of the new home, where the key is absent, and find the key again once
// the variable is set back.
TEST_F(Registry, StoreFollowsHome) {
  HKEY k = Create("Software\\A");
  RegCloseKey(k);
  std::string other = temp_dir() + "/other-home";
  setenv("QUILEX_HOME", other.c_str(), 1);
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\A", &k), ERROR_FILE_NOT_FOUND);
  setenv("QUILEX_HOME", home_dir().c_str(), 1);
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\A", &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  // Both start on a store that does not exist yet.
  constexpr int kEach = 2000;
  // The returned function holds its own copy of tag, since the parameter is gone by the time the
  // child runs it. Its exit code tells what failed: 1 for creating the key, 2 for setting a value.
  auto writer = [](char tag) {
    return [tag]() -> int {
      HKEY k = nullptr;
      if (RegCreateKey(HKEY_CURRENT_USER, "Software\\Quilex\\Shared", &k) != ERROR_SUCCESS) return 1;
      for (DWORD i = 0; i < kEach; ++i) {
        char name[16];
        snprintf(name, sizeof name, "%c%04u", tag, (unsigned)i);
        // The value depends on both index and writer, so a mix-up between the two shows: a0005
        // holds 15 and b0005 holds 16.
        DWORD v = i * 3 + (tag == 'b');
        if (RegSetValueEx(k, name, 0, REG_DWORD, (BYTE*)&v, 4) != ERROR_SUCCESS) return 2;
      }
      return 0;
    };
  };
  // The parent has not touched the store yet in this test, so the two children also compete to
  // create it.
  pid_t a = StartChild(writer('a'));
  pid_t b = StartChild(writer('b'));
  EXPECT_TRUE(WaitChild(a).ok());
  EXPECT_TRUE(WaitChild(b).ok());
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Quilex\\Shared", &k), ERROR_SUCCESS);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 2u * kEach);
  for (char tag : {'a', 'b'}) {
    for (DWORD i = 0; i < kEach; ++i) {
      char name[16];
      snprintf(name, sizeof name, "%c%04u", tag, (unsigned)i);
      DWORD v = 0, cb = 4;
      ASSERT_EQ(RegQueryValueEx(k, name, nullptr, nullptr, (BYTE*)&v, &cb), ERROR_SUCCESS) << name;
      ASSERT_EQ(v, i * 3 + (tag == 'b')) << name;
    }
  }
  RegCloseKey(k);
}

TEST_F(Registry, AWriterKilledMidWriteLeavesTheStoreReadable) {
  Create("Software\\Quilex\\Victim");
  // The child uses this pipe to say that it has written enough to be killed.
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t w = StartChild([&]() -> int {
    HKEY k = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, "Software\\Quilex\\Victim", &k) != ERROR_SUCCESS) return 1;
    std::string blob(3000, 'x');
    for (unsigned i = 0;; ++i) {
      char name[16];
      snprintf(name, sizeof name, "v%04u", i % 1000);  // then overwrites, until killed
      // One byte changes on each pass, so later overwrites store different data.
      blob[i % blob.size()] = (char)i;
      if (RegSetValueEx(k, name, 0, REG_BINARY, (const BYTE*)blob.data(), (DWORD)blob.size()) != ERROR_SUCCESS)
        return 2;
      // Creating a subkey between the value writes lets the kill land in either kind of change.
      HKEY sub = nullptr;
      RegCreateKey(k, name, &sub);
      RegCloseKey(sub);
      // At this point v0000 to v0300 are written, 301 values, which is why more than 300 are
      // expected below. The loop goes on, so the kill comes while writes are under way.
      if (i == 300) (void)!write(pipefd[1], "x", 1);
    }
  });
  char c;
  ASSERT_EQ(read(pipefd[0], &c, 1), 1);
  close(pipefd[0]);
  close(pipefd[1]);
  kill(w, SIGKILL);
  auto st = WaitChild(w);
  EXPECT_EQ(st.signal, SIGKILL);

  // SQLite itself checks the file first, through a connection of its own, before the registry code
  // opens it again. For a sound database integrity_check gives a single row, "ok".
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(quilex::RegistryStorePath().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ((const char*)sqlite3_column_text(s, 0), "ok");
  sqlite3_finalize(s);
  sqlite3_close(db);

  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Quilex\\Victim", &k), ERROR_SUCCESS);
  DWORD n = 0;
  std::string buf(3000, 0);
  char name[16];
  for (;; ++n) {
    DWORD cch = sizeof name, cb = (DWORD)buf.size(), type = 0;
    LSTATUS rc = RegEnumValue(k, n, name, &cch, nullptr, &type, (BYTE*)buf.data(), &cb);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    ASSERT_EQ(cb, 3000u);  // every value that is there is whole
  }
  EXPECT_GT(n, 300u);
  // The store must also still accept changes, so no lock of the dead process may remain.
  DWORD v = 1;
  EXPECT_EQ(RegSetValueEx(k, "after", 0, REG_DWORD, (BYTE*)&v, 4), ERROR_SUCCESS);
  RegCloseKey(k);
}

// Every key and value a connection reads of a store, in order, as text.
std::string ContentsOf(sqlite3* db) {
  std::string out;
  for (const char* sql : {"SELECT path, name, written FROM keys ORDER BY path",
                          "SELECT id, path, name, type, hex(data) FROM vals ORDER BY id"}) {
    sqlite3_stmt* s = nullptr;
    // Errors become part of the returned text, so a store that cannot be read never compares equal
    // to one that can.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
      return "cannot read: " + std::string(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(s); ++i)
        out += std::string((const char*)sqlite3_column_text(s, i)) + "|";
      out += "\n";
    }
    // A read that breaks off midway keeps its rows but ends with the error, which sets it apart
    // from a shorter store.
    if (rc != SQLITE_DONE) out += "failed: " + std::string(sqlite3_errmsg(db));
    sqlite3_finalize(s);
  }
  return out;
}

// A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A store folded with its journal in memory reads as SQLite reads the store
// beside that journal: over a seeded history of changes (values over many
// pages, deleted trees that free them, checkpoints after which the journal
// starts again over its old frames), with the journal whole and cut where a
// crash or a copy may cut it.
TEST_F(Registry, AJournalFoldedInMemoryReadsAsSQLiteReadsIt) {
  // The fixed seed gives the same history on every run, so a failing round can be repeated.
  std::mt19937 random(20261215);
  HKEY k = Create("Software\\Quilex\\Fold");
  const std::string store = quilex::RegistryStorePath();
  for (int round = 0; round < 16; ++round) {
    for (int c = 0, n = 1 + int(random() % 4); c < n; ++c) {
      const std::string sub = "k" + std::to_string(random() % 6);
      // About one change in four deletes a subkey. The result is ignored because the subkey picked
      // may not exist at that moment.
      if (random() % 4 == 0) {
        RegDeleteTree(k, sub.c_str());
        continue;
      }
      HKEY s = nullptr;
      ASSERT_EQ(RegCreateKey(k, sub.c_str(), &s), ERROR_SUCCESS);
      // Sizes run from 0 to 5999 bytes, so some values fit in one 4096-byte page and others need
      // more.
      std::string bytes(random() % 6000, '\0');
      for (char& b : bytes) b = char(random());
      const std::string name = "v" + std::to_string(random() % 5);
      ASSERT_EQ(RegSetValueEx(s, name.c_str(), 0, REG_BINARY, (const BYTE*)bytes.data(), DWORD(bytes.size())),
                ERROR_SUCCESS);
      RegCloseKey(s);
    }
    if (random() % 5 == 0) StoreSql("PRAGMA wal_checkpoint(PASSIVE)");
    // Nothing is written between the two reads, so file and journal belong to the same state.
    const std::string file = FileText(store), journal = FileText(store + "-wal");
    ASSERT_GE(journal.size(), 32u);
    // A journal is a 32-byte header followed by frames, each a 24-byte header and a page. With 3
    // frames it has 12392 bytes, and a cut at a frame's end falls at 32, 4152, 8272 or 12392. The
    // other kind of cut can fall anywhere, even inside the header.
    const size_t frame = 24 + 4096;
    // whole, and cut anywhere or at a frame's end
    const size_t cuts[] = {journal.size(), random() % 2
                                               ? random() % journal.size()
                                               : 32 + frame * (random() % ((journal.size() - 32) / frame + 1))};
    for (size_t cut : cuts) {
      SCOPED_TRACE("round " + std::to_string(round) + ", the journal cut at " + std::to_string(cut) + " of " +
                   std::to_string(journal.size()));
      const std::string dir = temp_dir() + "/as-sqlite-reads-it";
      ::mkdir(dir.c_str(), 0755);
      // Files left from the previous cut must go, or SQLite could combine an old journal or index
      // with the new database.
      for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((dir + "/registry.db" + suffix).c_str());
      std::ofstream(dir + "/registry.db", std::ios::binary) << file;
      std::ofstream(dir + "/registry.db-wal", std::ios::binary).write(journal.data(), std::streamsize(cut));
      sqlite3* expected = nullptr;
      ASSERT_EQ(sqlite3_open((dir + "/registry.db").c_str(), &expected), SQLITE_OK);
      // Without this, closing the last connection would copy the journal into the database file.
      sqlite3_db_config(expected, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      const std::string want = ContentsOf(expected);
      sqlite3_close(expected);
      std::string image;
      const bool folded = quilex::FoldRegistryJournal(file, std::string_view(journal).substr(0, cut), &image);
      // A journal cut inside its 32-byte header must be refused; from 32 bytes on, even with no
      // whole frame, folding must succeed.
      EXPECT_EQ(folded, cut >= 32);
      if (!folded) continue;
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
      // SQLite reads straight from the string's memory and does not take it over, so image must
      // stay alive and unchanged until db is closed.
      ASSERT_EQ(sqlite3_deserialize(db, "main", (unsigned char*)image.data(), sqlite3_int64(image.size()),
                                    sqlite3_int64(image.size()), SQLITE_DESERIALIZE_READONLY),
                SQLITE_OK);
      const std::string got = ContentsOf(db);
      sqlite3_close(db);
      EXPECT_TRUE(got == want) << got.substr(0, 300) << "\n-- SQLite reads --\n" << want.substr(0, 300);
    }
  }
  RegCloseKey(k);
}

}  // namespace
