// Printer contexts write PDF pages that a PDF reader reads back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <platform/gdi.h>
#include <platform/namedfile.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/savefaults.h>
#include <unistd.h>

namespace {
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}
std::string TempPdf(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()) + ".pdf"))
      .string();
}
}  // namespace

TEST(GdiPrint, PdfPagesCarryTheTextDrawn) {
  if (Shell("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  std::string path = TempPdf("quilex-gdi-print");
  quilex::PrinterSettings s;
  s.output = path;
  s.dpi = 600;
  s.marginMM = 5;
  CDC dc;
  ASSERT_TRUE(dc.Attach(quilex::CreatePdfPrinterDC(s)));
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 4961);  // 210 mm at 600 dpi
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 4961 - 2 * 118);
  CFont font;
  font.CreatePointFont(120, "Arial", &dc);
  ASSERT_GT(dc.StartDoc("Quilex test"), 0);
  for (int page = 1; page <= 2; ++page) {
    ASSERT_GT(dc.StartPage(), 0);
    CFont* old = dc.SelectObject(&font);
    CString line;
    line.Format("Page %d of the report", page);
    dc.TextOut(600, 600, line);
    dc.Rectangle(500, 500, 4000, 1000);
    dc.SelectObject(old);
    if (page == 2) {  // a band drawn in memory and copied to the page
      CDC band;
      band.CreateCompatibleDC(nullptr);
      CBitmap bm;
      bm.CreateBitmap(256, 128, 1, 32, nullptr);
      CBitmap* oldBm = band.SelectObject(&bm);
      band.FillSolidRect(0, 0, 256, 128, RGB(0, 128, 255));
      dc.StretchBlt(600, 1200, 1024, 512, &band, 0, 0, 256, 128, SRCCOPY);
      band.SelectObject(oldBm);
    }
    ASSERT_GT(dc.EndPage(), 0);
  }
  ASSERT_GT(dc.EndDoc(), 0);
  dc.DeleteDC();
  std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), 2) << info;
  std::string text = Shell("pdftotext -layout '" + path + "' - 2>/dev/null");
  EXPECT_NE(text.find("Page 1 of the report"), std::string::npos) << text;
  EXPECT_NE(text.find("Page 2 of the report"), std::string::npos) << text;
  std::string images = Shell("pdfimages -list '" + path + "' 2>/dev/null");
  EXPECT_NE(images.find("256   128"), std::string::npos) << images;
  std::filesystem::remove(path);
}

TEST(GdiPrint, AbortedDocumentsLeaveNoFileAndCallsOutOfOrderFail) {
  std::string path = TempPdf("quilex-gdi-abort");
  quilex::PrinterSettings s;
  s.output = path;
  HDC dc = quilex::CreatePdfPrinterDC(s);
  ASSERT_TRUE(dc);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  DOCINFO di{sizeof(DOCINFO), "x", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &di), 0);
  EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
  ASSERT_GT(StartPage(dc), 0);
  TextOut(dc, 100, 100, "gone", 4);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  DeleteDC(dc);
  s.dpi = 5;  // unusable settings are refused
  EXPECT_EQ(quilex::CreatePdfPrinterDC(s), nullptr);
}

// A job's file is written whole when the document ends: a full disk makes
// EndDoc fail with the cause, a read-only folder or file makes StartDoc fail,
// and the old file stays as it was; the longest name is written.
TEST(Print, AJobsFileIsWrittenWholeOrEndsInAnError) {
  using quilex::testing::SaveFault;
  const std::string dir = ::testing::TempDir() + "print_saves_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  for (const auto& c : quilex::testing::MakeSaveCases(dir, ".pdf", "old")) {
    int started = 0, ended = 0, err = 0;
    quilex::testing::RunSaveCase(c, [&] {
      HDC dc = quilex::CreatePdfPrinterDC(quilex::PrinterSettings{});
      DOCINFO di{sizeof(DOCINFO), "x", c.path.c_str(), nullptr, 0};
      started = StartDoc(dc, &di);
      if (started > 0) {
        StartPage(dc);
        TextOut(dc, 100, 100, "page", 4);
        EndPage(dc);
        ended = EndDoc(dc);
        err = errno;
      }
      DeleteDC(dc);
      return true;
    });
    EXPECT_EQ(started > 0, c.saves() || c.fault == SaveFault::FullDisk) << c.what;
    EXPECT_EQ(ended > 0, c.saves()) << c.what;
    if (c.fault == SaveFault::FullDisk) {
      EXPECT_EQ(err, EFBIG);
    }
  }
  std::filesystem::remove_all(dir);
}

// The output named for a job is taken only when it is a regular file: a FIFO
// nobody reads, a device or a folder is refused at once and stays as it was.
TEST(Print, OutputsThatAreNoRegularFilesAreRefusedAtOnce) {
  using quilex::testing::NamedFileKind;
  const std::string dir = ::testing::TempDir() + "print_outputs_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const auto cases = quilex::testing::MakeNamedFileCases(dir, quilex::kMaxNamedFileBytes, "old", ".pdf");
  quilex::testing::ExpectEachNamedFile(cases, [](const quilex::testing::NamedFileCase& c) {
    HDC dc = quilex::CreatePdfPrinterDC(quilex::PrinterSettings{});
    if (!dc) return false;
    DOCINFO di{sizeof(DOCINFO), "x", c.path.c_str(), nullptr, 0};
    const bool started = StartDoc(dc, &di) > 0;
    // A file past the bound of readers is a regular file, written afresh.
    bool ok = started == (c.regular() || c.kind == NamedFileKind::PastBound);
    if (started) {
      ok = ok && StartPage(dc) > 0 && TextOut(dc, 100, 100, "page", 4) && EndPage(dc) > 0 && EndDoc(dc) > 0;
      std::FILE* f = std::fopen(c.path.c_str(), "rb");
      char head[5] = {};
      ok = ok && f && std::fread(head, 1, 4, f) == 4 && std::string(head) == "%PDF";
      if (f) std::fclose(f);
    }
    DeleteDC(dc);
    if (c.kind == NamedFileKind::DevNull) ok = ok && std::filesystem::is_character_file(c.path);
    if (c.kind == NamedFileKind::Fifo) ok = ok && std::filesystem::is_fifo(c.path);
    return ok;
  });
  std::filesystem::remove_all(dir);
}
