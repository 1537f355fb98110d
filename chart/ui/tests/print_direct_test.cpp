// Printing a scrolling chart view straight to the printer: the pages of its
// own print loop read back from the PDF, nothing printed on Cancel, and a
// job that the program's end cuts short.
#include "chart_ui_fixture.h"

#include <chart/wkgbackground.h>
#include <chart/wkgscrollview.h>
#include <platform/commdlg.h>
#include <platform/offscreen.h>

#include <cstdio>
#include <fstream>

namespace off = quilex::offscreen;
namespace qd = quilex::dialogs;
using Ev = off::Event;

namespace {
int PdfPages(const std::string& pdf) {
  std::string out;
  if (FILE* p = ::popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  size_t at = out.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}
bool Exists(const std::string& path) { return std::ifstream(path).good(); }
}  // namespace

class PrintDirectTest : public ChartViewTest {
 protected:
  void SetUp() override {
    ChartViewTest::SetUp();
    auto* bg = new WKGraphBackground;
    bg->m_style.m_nComponentStyle = 0x100;
    bg->SetMeasurement(3);
    bg->SetRect(0, 0, 100, 100);
    chart_->AddComponent(bg);
    scroll_ = MakeScrollView();
    ASSERT_TRUE(scroll_);
    pdf_ = temp_dir() + "/direct.pdf";
    hooks_.print = [](PRINTDLG&) { return TRUE; };
    std::string file = pdf_;
    hooks_.file = [file](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
      qd::FileDialogChoice c;
      c.paths.push_back(file);
      return c;
    };
  }
  // The print setup command answered with Enter or Esc.
  void PrintSetupAndPrint(UINT key) {
    qd::ScopedCommonDialogHooks user(hooks_);
    std::vector<Ev> s{Ev{Ev::Run, 0, 0, off::Button::Left, 0, [&] { scroll_->PrintSetupAndPrint(); }},
                      Ev{Ev::KeyDown, 0, 0, off::Button::Left, key}, Ev{Ev::KeyUp, 0, 0, off::Button::Left, key}};
    off::Play(std::move(s));
  }
  WKEScrollView* scroll_ = nullptr;
  std::string pdf_;
  qd::CommonDialogHooks hooks_;
};

TEST_F(PrintDirectTest, ConfirmedSetupPrintsTheTiledPagesAndCancelPrintsNothing) {
  scroll_->m_dCustomWidth = 10.0;
  scroll_->m_dCustomHeight = 14.0;
  ::remove(pdf_.c_str());
  PrintSetupAndPrint(VK_ESCAPE);
  EXPECT_FALSE(Exists(pdf_));
  EXPECT_EQ(scroll_->m_bPageLayout, 0);
  PrintSetupAndPrint(VK_RETURN);
  EXPECT_EQ(scroll_->m_bPageLayout, 1);
  ASSERT_TRUE(Exists(pdf_));
  EXPECT_EQ(PdfPages(pdf_), scroll_->m_nPagesAcross * scroll_->m_nPagesDown);
  EXPECT_GE(PdfPages(pdf_), 1);
  EXPECT_EQ(chart_->m_bFixedRect, 0);  // the chart is as it was
  EXPECT_TRUE(frame_->IsWindowEnabled());
}

TEST_F(PrintDirectTest, TheProgramsEndCutsTheJobShortAndStillEndsTheProgram) {
  ::remove(pdf_.c_str());
  qd::ScopedCommonDialogHooks user(hooks_);
  ::PostQuitMessage(0);
  scroll_->PrintDirect();
  MSG msg;
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // still there for the program
  EXPECT_LE(PdfPages(pdf_), 0);                                            // the job was abandoned
  EXPECT_TRUE(frame_->IsWindowEnabled());
  EXPECT_EQ(chart_->m_bFixedRect, 0);
}

// The desktop's close of the view's frame that comes while the view prints
// waits until the job has ended: every page is printed, then the frame
// closes with its document.
TEST_F(PrintDirectTest, TheDesktopsCloseDuringTheJobClosesTheFrameOnceTheJobHasEnded) {
  ::remove(pdf_.c_str());
  qd::ScopedCommonDialogHooks user(hooks_);
  app_->m_pMainWnd = nullptr;  // a frame of the program, not its main window
  const HWND frame = frame_->m_hWnd;
  ::PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // as the desktop's close button posts it
  scroll_->PrintDirect();
  ASSERT_TRUE(::IsWindow(frame)) << "the view outlives its job";
  EXPECT_EQ(PdfPages(pdf_), scroll_->m_nPagesAcross * scroll_->m_nPagesDown);
  off::Pump();
  EXPECT_FALSE(::IsWindow(frame)) << "then the close runs";
  frame_ = nullptr;
}

// A page range that holds no page of the chart (past its last page, counted
// as the job begins, after the print dialog) prints none: no file, no last
// page in its place, and the user is told what was asked for.  A range that
// reaches past the end prints the pages it holds.
TEST_F(PrintDirectTest, APageRangePastTheLastPagePrintsNothingAndSaysSo) {
  for (bool tiled : {false, true}) {
    SCOPED_TRACE(tiled ? "tiled over pages" : "one page");
    scroll_->m_bPageLayout = 0;
    if (tiled) {
      scroll_->m_dCustomWidth = 10.0;
      scroll_->m_dCustomHeight = 14.0;
      PrintSetupAndPrint(VK_RETURN);  // the page layout, and all its pages
      ASSERT_EQ(scroll_->m_bPageLayout, 1);
    }
    const int pages = scroll_->m_nPagesAcross * scroll_->m_nPagesDown;
    ASSERT_GE(pages, 1);
    const WORD n = (WORD)pages;
    struct Case {
      WORD from, to;
      int pdfPages;  // -1: no file
      std::string told;
    } cases[] = {
        {WORD(n + 1), WORD(n + 1), -1, "no page " + std::to_string(n + 1) + "."},
        {WORD(n + 1), WORD(n + 4), -1, "no page from " + std::to_string(n + 1) + " to " + std::to_string(n + 4)},
        {WORD(n + 7), 0xFFFF, -1, "no page " + std::to_string(n + 7) + "."},
        {n, WORD(n + 3), 1, ""},
        {1, WORD(n + 3), pages, ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
      ::remove(pdf_.c_str());
      qd::MessageBoxAnswerer boxes({IDOK});
      qd::CommonDialogHooks hooks = hooks_;
      const WORD from = c.from, to = c.to;
      hooks.print = [from, to](PRINTDLG& pd) {
        pd.Flags |= PD_PAGENUMS;
        pd.nFromPage = from;
        pd.nToPage = to;
        return TRUE;
      };
      qd::ScopedCommonDialogHooks user(hooks);
      scroll_->PrintDirect();
      if (c.pdfPages < 0) EXPECT_FALSE(Exists(pdf_)) << PdfPages(pdf_) << " pages printed";
      else EXPECT_EQ(PdfPages(pdf_), c.pdfPages);
      ASSERT_EQ(boxes.Count(), c.told.empty() ? 0u : 1u);
      if (!c.told.empty()) {
        EXPECT_NE(boxes.Last().call.text.find(c.told), std::string::npos) << boxes.Last().call.text;
        EXPECT_NE(boxes.Last().call.text.find("Nothing was printed."), std::string::npos);
      }
      EXPECT_EQ(chart_->m_bFixedRect, 0);  // the chart is as it was
      EXPECT_TRUE(frame_->IsWindowEnabled());
    }
  }
}
