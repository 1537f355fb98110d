/*
 * Exercises the MFC-style exception classes in two tests. The first checks which TRY/CATCH branch
 * receives a thrown exception and that a rethrow reaches the outer handler. The second checks
 * message text, then installs a hook whose file-level globals show what ReportError passed to it.
 */
#include <gtest/gtest.h>

#include <platform/core.h>

namespace {
// Never reset, so the expected count of 1 assumes no earlier report through the hook in this
// process.
int g_reported = 0;
CString g_reportText;
int Report(const CString& text, UINT) {
  ++g_reported;
  g_reportText = text;
  return 1;
}
}  // namespace

TEST(Exceptions, CatchBlocksDeleteAndRethrowKeeps) {
  // Differs from diskFull, so the check after END_CATCH fails if no handler ran.
  int cause = -1;
  TRY { AfxThrowFileException(CFileException::diskFull, ENOSPC, "out.qzd"); }
  CATCH(CArchiveException, e) { ADD_FAILURE() << "wrong handler"; }
  AND_CATCH(CFileException, e) {
    cause = e->m_cause;
    EXPECT_EQ(e->m_strFileName, "out.qzd");
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
  }
  END_CATCH
  EXPECT_EQ(cause, CFileException::diskFull);

  // re-thrown from an inner handler, the exception lives on to the outer one
  // (which deletes it: the sanitizer sees no leak and no double delete)
  bool outer = false;
  TRY{TRY{AfxThrowMemoryException();
}
CATCH_ALL(e) { THROW_LAST(); }
END_CATCH_ALL
}
CATCH(CMemoryException, e) { outer = true; }
END_CATCH
EXPECT_TRUE(outer);
}

TEST(Exceptions, MessagesAndReportHook) {
  CArchiveException badClass(CArchiveException::badClass, "chart.wkg", "(unknown class \"X\")");
  char buf[256];
  ASSERT_TRUE(badClass.GetErrorMessage(buf, sizeof buf));
  EXPECT_NE(std::string(buf).find("chart.wkg"), std::string::npos);
  EXPECT_NE(std::string(buf).find("unknown class"), std::string::npos);
  char tiny[8];
  // Eight bytes leave room for seven characters plus the terminator.
  badClass.GetErrorMessage(tiny, sizeof tiny);  // cut, always terminated
  EXPECT_EQ(strlen(tiny), 7u);
  // Must run before the hook is installed; afterwards the result is Report's own 1.
  EXPECT_EQ(badClass.ReportError(), 0);  // no hook yet
  quilex::SetReportErrorHook(Report);
  CFileException missing(CFileException::fileNotFound, ENOENT, "a.cfg");
  EXPECT_EQ(missing.ReportError(), 1);
  EXPECT_EQ(g_reported, 1);
  EXPECT_NE(g_reportText.Find("a.cfg"), -1);
  quilex::SetReportErrorHook(nullptr);
  EXPECT_EQ(CFileException::ErrnoToException(EACCES), CFileException::accessDenied);
  EXPECT_EQ(CFileException::ErrnoToException(ENOSPC), CFileException::diskFull);
  // EXDEV stands for an errno without its own mapping, which falls back to genericException.
  EXPECT_EQ(CFileException::ErrnoToException(EXDEV), CFileException::genericException);
}
