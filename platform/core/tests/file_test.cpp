#include <platform/tempdir.h>
#include <gtest/gtest.h>

#include <platform/core.h>
#include <platform/namedfile.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "throws.h"

namespace {
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = quilex::MakeTempFolder("quilex-core");
    ASSERT_FALSE(m_dir.empty());
  }
  void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }
  CString Path(const char* name) const { return CString((m_dir + "/" + name).c_str()); }
  std::string Slurp(const char* name) const {
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string m_dir;
};
}  // namespace

TEST_F(Files, OpenFailuresReportCauseErrnoAndName) {
  CFile f;
  CFileException e;
  EXPECT_FALSE(f.Open(Path("missing.bin"), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(e.m_lOsError, ENOENT);
  EXPECT_EQ(e.m_strFileName, Path("missing.bin"));
  EXPECT_NE(e.GetMessage().Find("missing.bin"), -1);
  EXPECT_FALSE(f.Open(Path("no/such/dir/x"), CFile::modeCreate | CFile::modeWrite, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  EXPECT_FALSE(f.Open(CString(m_dir.c_str()), CFile::modeRead, &e));  // a folder is no file
  EXPECT_EQ(e.m_cause, CFileException::accessDenied);
  EXPECT_EQ(CauseOf<CFileException>([&] { CFile g(Path("missing.bin"), CFile::modeRead); }),
            CFileException::fileNotFound);
  // a second exclusive opener is refused while the first holds the file
  CFile a(Path("locked"), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
  CFile b;
  EXPECT_FALSE(b.Open(Path("locked"), CFile::modeReadWrite | CFile::shareExclusive, &e));
  EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
}

TEST_F(Files, ReadWriteSeekLengthAndArchiveOnDisk) {
  {
    CFile f(Path("data.bin"), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    ar << CString("S-record.S") << CString("board.cfg");
    ar.Close();
    f.Close();
  }
  CFile f(Path("data.bin"), CFile::modeReadWrite);
  EXPECT_EQ(f.GetLength(), 21u);
  EXPECT_EQ(f.GetFileName(), "data.bin");
  EXPECT_EQ(f.GetFileTitle(), "data");
  {
    CArchive ar(&f, CArchive::load);
    CString a, b;
    ar >> a >> b;
    EXPECT_EQ(a, "S-record.S");
    EXPECT_EQ(b, "board.cfg");
  }
  EXPECT_EQ(f.GetPosition(), 21u);  // the archive gave back what it read ahead
  {
    // counts on disk are bound by what the file still holds
    f.SeekToBegin();
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(CauseOf<CArchiveException>([&] {
                CDWordArray a;
                a.Serialize(ar);
              }),
              CArchiveException::endOfFile);
  }
  f.SeekToBegin();
  char buf[4];
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(buf[0], 10);
  EXPECT_EQ(f.SeekToEnd(), 21u);
  EXPECT_EQ(f.Read(buf, 4), 0u);
  EXPECT_EQ(CauseOf<CFileException>([&] { f.Seek(-100, CFile::current); }), CFileException::badSeek);
  f.SetLength(3);
  EXPECT_EQ(f.GetLength(), 3u);
  CFileStatus st;
  EXPECT_TRUE(CFile::GetStatus(Path("data.bin"), st));
  EXPECT_EQ(st.m_size, 3u);
  f.Close();
  CFile::Rename(Path("data.bin"), Path("moved.bin"));
  CFile::Remove(Path("moved.bin"));
  EXPECT_EQ(CauseOf<CFileException>([&] { CFile::Remove(Path("moved.bin")); }), CFileException::fileNotFound);
}

TEST_F(Files, StdioTextModeWritesCrLfAndReadsEitherLineEnd) {
  {
    CStdioFile f(Path("t.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString("one\ntwo\n");
  }
  EXPECT_EQ(Slurp("t.txt"), "one\r\ntwo\r\n");
  {
    CStdioFile f(Path("t.txt"), CFile::modeWrite | CFile::modeNoTruncate | CFile::typeText);
    f.SeekToEnd();  // append
    f.WriteString("three");
  }
  std::ofstream(m_dir + "/lf.txt") << "a\nb\r\nc";
  for (const char* name : {"t.txt", "lf.txt"}) {
    CStdioFile f(Path(name), CFile::modeRead | CFile::typeText);
    CString line, all;
    while (f.ReadString(line)) all += line + "|";
    EXPECT_EQ(all, std::string(name) == "t.txt" ? "one|two|three|" : "a|b|c|") << name;
  }
  CStdioFile f(Path("t.txt"), CFile::modeRead | CFile::typeText);
  char small[3];
  EXPECT_STREQ(f.ReadString(small, sizeof small), "on");
  EXPECT_STREQ(f.ReadString(small, sizeof small), "e\n");
}

TEST(MemFile, GrowsDetachesAndStopsAtTheEnd) {
  CMemFile f(16);
  std::string big(10000, 'q');
  f.Write(big.data(), (UINT)big.size());
  f.Write("end", 3);
  EXPECT_EQ(f.GetLength(), 10003u);
  f.Seek(-3, CFile::end);
  char buf[8] = {0};
  EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "end");
  f.Seek(20000, CFile::begin);  // writing past the end fills the gap with zeros
  f.Write("x", 1);
  EXPECT_EQ(f.GetLength(), 20001u);
  f.Seek(15000, CFile::begin);
  EXPECT_EQ(f.Read(buf, 1), 1u);
  EXPECT_EQ(buf[0], 0);
  BYTE* p = f.Detach();
  EXPECT_EQ(p[20000], 'x');
  free(p);
  EXPECT_EQ(f.GetLength(), 0u);
  // a fixed block cannot grow
  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile g(fixed, sizeof fixed);
  EXPECT_EQ(g.GetLength(), 4u);
  g.SeekToEnd();
  EXPECT_TRUE(ThrowsOf<CMemoryException>([&] { g.Write("z", 1); }));
}

// Every way of opening a named file refuses at once what is not a regular file
// of bounded size, for reading and for writing alike, and keeps a blocking
// descriptor for what it takes.
TEST_F(Files, NamedFilesAreNeverWaitedOnAndOnlyRegularFilesAreTaken) {
  using quilex::testing::NamedFileKind;
  const auto cases = quilex::testing::MakeNamedFileCases(m_dir, quilex::kMaxNamedFileBytes, "text");
  quilex::testing::ExpectEachNamedFile(cases, [](const quilex::testing::NamedFileCase& c) {
    const char* p = c.path.c_str();
    const int wantErr = c.kind == NamedFileKind::Folder ? EISDIR : c.kind == NamedFileKind::PastBound ? EFBIG : ENODEV;
    bool ok = true;
    for (UINT mode :
         {UINT(CFile::modeRead), UINT(CFile::modeReadWrite), UINT(CFile::modeRead | CFile::shareDenyWrite)}) {
      CFile f;
      CFileException e;
      const bool opened = f.Open(p, mode, &e) != FALSE;
      ok = ok && opened == c.regular() && (opened || e.m_lOsError == wantErr);
      if (opened) ok = ok && !(::fcntl((int)(intptr_t)f.m_hFile, F_GETFL) & O_NONBLOCK);
    }
    std::string text;
    ok = ok && quilex::ReadNamedFile(p, text) == c.regular() && text == (c.kind == NamedFileKind::Good ? "text" : "");
    FILE* s = quilex::OpenNamedStream(p, "rb");
    ok = ok && (s != nullptr) == c.regular();
    if (s) std::fclose(s);
    // Writing takes only a regular file: a FIFO without a reader fails to
    // open, a device or a folder is refused.
    if (c.kind != NamedFileKind::PastBound && c.kind != NamedFileKind::Good) {
      CFile w;
      ok = ok && (w.Open(p, CFile::modeCreate | CFile::modeWrite) != FALSE) == c.regular();
      CFile rw;
      ok = ok && (rw.Open(p, CFile::modeReadWrite | CFile::modeNoTruncate | CFile::modeCreate) != FALSE) == c.regular();
      FILE* a = quilex::OpenNamedStream(p, "ab");
      ok = ok && (a != nullptr) == c.regular();
      if (a) std::fclose(a);
    }
    return ok;
  });
}

namespace {
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

// A named file is written whole or not at all: on a full disk, in a read-only
// folder and over a file whose mode gives no write permission (root too) the
// old file stays as it was with nothing beside it, and the cause is told; the
// longest name a folder takes is saved and keeps the old file's mode.
TEST_F(Files, NamedFilesAreWrittenWholeOrNotAtAll) {
  using quilex::testing::SaveFault;
  const std::string text(4096, 'x');
  for (const auto& c : quilex::testing::MakeSaveCases(m_dir, ".txt", "old")) {
    int err = 0;
    const bool saved = quilex::testing::RunSaveCase(c, [&] {
      const bool ok = quilex::WriteNamedFile(c.path.c_str(), text);
      err = ok ? 0 : errno;
      return ok;
    });
    EXPECT_EQ(saved, c.saves()) << c.what;
    const int want = c.fault == SaveFault::FullDisk ? EFBIG : c.saves() ? 0 : EACCES;
    EXPECT_EQ(err, want) << c.what;
    if (c.saves()) {
      EXPECT_EQ(FileText(c.path), text);
    }
  }
  EXPECT_EQ(CFileException::OsErrorToException(EFBIG), CFileException::diskFull);
  // and on a real full disk, where the tests run as root
  bool passed = false;
  const std::string disk = m_dir + "/disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
  if (quilex::testing::RunOnFullTmpfs(
          disk, [](const std::string& d) { std::ofstream(d + "/old.txt") << "old"; },
          [&](const std::string& d) {
            const bool refused = !quilex::WriteNamedFile((d + "/old.txt").c_str(), std::string(65536, 'x'));
            const int err = errno;
            return refused && err == ENOSPC && FileText(d + "/old.txt") == "old" &&
                   std::system(("test $(ls -A " + d + " | wc -l) -eq 2").c_str()) == 0;  // the old file and the filler
          },
          &passed)) {
    EXPECT_TRUE(passed) << "on a full tmpfs";
  }
  EXPECT_EQ(CFileException::OsErrorToException(ENAMETOOLONG), CFileException::badPath);

  // A name past the limit, a folder and a FIFO are refused with their causes.
  const std::string tooLong = m_dir + "/" + std::string(256, 'n');
  ASSERT_EQ(::mkfifo((m_dir + "/fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    int err;
  } refused[] = {{tooLong, ENAMETOOLONG}, {m_dir + "/full", EISDIR}, {m_dir + "/fifo", ENODEV}};
  for (const auto& r : refused) {
    errno = 0;
    EXPECT_FALSE(quilex::WriteNamedFile(r.path.c_str(), text)) << r.path;
    EXPECT_EQ(errno, r.err) << r.path;
  }

  // A new file takes the mode a created file gets; a link is written through
  // and stays a link.
  const std::string fresh = m_dir + "/fresh.txt", link = m_dir + "/link.txt";
  const mode_t mask = ::umask(022);
  EXPECT_TRUE(quilex::WriteNamedFile(fresh.c_str(), "fresh"));
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(::symlink("fresh.txt", link.c_str()), 0);
  EXPECT_TRUE(quilex::AppendNamedFile(link.c_str(), " and more"));
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FileText(fresh), "fresh and more");

  // A writer abandoned half way leaves the old file and nothing beside it.
  {
    quilex::NamedFileWriter w;
    ASSERT_TRUE(w.Begin(fresh.c_str()));
    EXPECT_TRUE(w.Write("half", 4));
  }
  EXPECT_EQ(FileText(fresh), "fresh and more");
  EXPECT_EQ(std::system(("test $(ls -A " + m_dir + " | wc -l) -eq 8").c_str()), 0);
}
