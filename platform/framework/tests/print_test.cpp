// Printing a view into PDF pages, the print and print-setup dialogs'
// answers, the printer's device blocks, and print preview on the offscreen
// backend.
#include <platform/backend.h>
#include <platform/msgbox.h>
#include <platform/testing/savefaults.h>
#include <platform/offscreen.h>
#include <platform/paint.h>
#include <platform/printing.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qd = quilex::dialogs;
namespace qf = quilex::framework;

namespace {

std::vector<std::string> g_steps;

class CPagesDoc : public CDocument {
  DECLARE_DYNCREATE(CPagesDoc)
};
IMPLEMENT_DYNCREATE(CPagesDoc, CDocument)

// A view of `pages` pages (0xFFFF: it does not say); page p shows a filled
// one-inch square p inches from the left edge, one inch down, in MM_LOMETRIC.
class CPagesView : public CView {
  DECLARE_DYNCREATE(CPagesView)
 public:
  static UINT pages;
  void OnDraw(CDC* pDC) override { Square(pDC, 1); }
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    g_steps.push_back("prepare");
    return DoPreparePrinting(pInfo);
  }
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override {
    g_steps.push_back(pDC->IsPrinting() ? "begin printing" : "begin");
    pInfo->SetMaxPage(pages);
  }
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override {
    CView::OnPrepareDC(pDC, pInfo);
    if (pInfo) {
      pDC->SetMapMode(MM_LOMETRIC);
      g_steps.push_back("dc " + std::to_string(pInfo->m_nCurPage));
    }
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    g_steps.push_back("print " + std::to_string(pInfo->m_nCurPage));
    Square(pDC, (int)pInfo->m_nCurPage);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { g_steps.push_back("end"); }
  static void Square(CDC* pDC, int p) {
    CBrush black(RGB(0, 0, 0));
    CRect r(254 * p, -254, 254 * p + 254, -508);
    pDC->FillRect(&r, &black);
  }
  DECLARE_MESSAGE_MAP()
};
UINT CPagesView::pages = 3;
IMPLEMENT_DYNCREATE(CPagesView, CView)
BEGIN_MESSAGE_MAP(CPagesView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class CPrintApp : public CWinApp {
 public:
  CPrintApp() : CWinApp("Printing") {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPrintApp, CWinApp)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

// Pixels of a PPM (P6) image.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const unsigned char* p = &rgb[(size_t)(y * w + x) * 3];
    return p[0] + p[1] + p[2] < 3 * 64;
  }
};
Image ReadPpm(const std::string& path) {
  Image img;
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  f >> magic >> img.w >> img.h >> maxval;
  f.get();
  if (magic != "P6" || img.w <= 0 || img.h <= 0) return Image{};
  img.rgb.resize((size_t)img.w * img.h * 3);
  f.read(reinterpret_cast<char*>(img.rgb.data()), (std::streamsize)img.rgb.size());
  return img;
}
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}
int PdfPages(const std::string& pdf) {
  std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}
bool Exists(const std::string& p) { return ::access(p.c_str(), F_OK) == 0; }

class PrintTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    g_steps.clear();
    CPagesView::pages = 3;
    app_ = new CPrintApp;
    doc_ = new CPagesDoc;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
    ctx.m_pCurrentDoc = doc_;
    frame_ = new CFrameWnd;
    ASSERT_TRUE(
        frame_->Create(nullptr, "Pages", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 520), nullptr, nullptr, 0, &ctx));
    app_->m_pMainWnd = frame_;
    frame_->InitialUpdateFrame(doc_, TRUE);
    view_ = static_cast<CPagesView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    CRect rc;
    frame_->GetClientRect(&rc);
    view_->MoveWindow(&rc);
    pdf_ = temp_dir() + "/pages.pdf";
  }
  void TearDown() override {
    app_->m_pMainWnd = nullptr;  // no quit message for the next test
    if (frame_ && frame_->m_hWnd) doc_->OnCloseDocument();
    delete app_;
    SessionTest::TearDown();
  }
  // The user: the print dialog's answer and the file name asked for.
  qd::CommonDialogHooks User(std::function<BOOL(PRINTDLG&)> print, std::string file) {
    qd::CommonDialogHooks h;
    h.print = std::move(print);
    h.file = [file](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
      if (file.empty()) return std::nullopt;
      qd::FileDialogChoice c;
      c.paths.push_back(file);
      return c;
    };
    return h;
  }
  Image PageImage(int page) {
    std::string prefix = temp_dir() + "/img";
    Shell("pdftoppm -r 20 -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf_ + "' '" + prefix +
          "'");
    Image img = ReadPpm(prefix + "-" + std::to_string(page) + ".ppm");
    if (img.w == 0) img = ReadPpm(prefix + "-0" + std::to_string(page) + ".ppm");
    return img;
  }

  CPrintApp* app_ = nullptr;
  CPagesDoc* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  CPagesView* view_ = nullptr;
  std::string pdf_;
};

// A print to a file that cannot be written is told, never ended as a
// success: a full disk says so at the end of the job, a read-only folder or
// file when it starts; the old file stays.  The longest name is printed.
TEST_F(PrintTest, AFailedPrintToAFileIsToldAndKeepsTheFile) {
  using quilex::testing::SaveFault;
  for (const auto& c : quilex::testing::MakeSaveCases(temp_dir(), ".pdf", "old")) {
    qd::ScopedCommonDialogHooks user(User([](PRINTDLG&) { return TRUE; }, c.path));
    qd::MessageBoxAnswerer boxes({IDYES});  // the file is there: replace it
    quilex::testing::RunSaveCase(c, [&] {
      frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
      return true;
    });
    EXPECT_TRUE(frame_->IsWindowEnabled());
    if (c.saves()) {
      EXPECT_EQ(boxes.Count(), 1u) << c.what;
      EXPECT_EQ(PdfPages(c.path), 3) << c.what;
      continue;
    }
    ASSERT_EQ(boxes.Count(), 2u) << c.what;
    EXPECT_NE(
        boxes.Last().call.text.find(c.fault == SaveFault::FullDisk ? "The disk is full." : "Failed to start printing"),
        std::string::npos)
        << boxes.Last().call.text;
  }
}

TEST_F(PrintTest, EachPageOfTheViewBecomesAPdfPageInThePrintingOrder) {
  qd::ScopedCommonDialogHooks user(User([](PRINTDLG&) { return TRUE; }, pdf_));
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  std::vector<std::string> expected = {"prepare", "begin printing"};
  for (int p = 1; p <= 3; ++p) {
    expected.push_back("dc " + std::to_string(p));
    expected.push_back("dc " + std::to_string(p));
    expected.push_back("print " + std::to_string(p));
  }
  expected.push_back("end");
  EXPECT_EQ(g_steps, expected);
  ASSERT_EQ(PdfPages(pdf_), 3);
  // page p has its square p inches from the left, one inch down (20 pixels per inch)
  for (int p = 1; p <= 3; ++p) {
    Image img = PageImage(p);
    ASSERT_GT(img.w, 0) << "page " << p;
    EXPECT_NEAR(img.w, 165, 1);  // A4 at 20 dpi
    for (int q = 1; q <= 3; ++q) EXPECT_EQ(img.Dark(20 * q + 10, 30), p == q) << "page " << p << " square " << q;
  }
  EXPECT_TRUE(frame_->IsWindowEnabled());  // the main window is enabled again
}

TEST_F(PrintTest, PageRangesUnknownLengthsAndCancelledDialogs) {
  struct Case {
    const char* name;
    UINT pages;
    bool dialogOk;
    WORD from, to;  // 0: all pages
    bool fileChosen;
    int pdfPages;  // -1: no file
    bool told;     // the user is told that nothing was printed
  };
  const Case cases[] = {
      {"pages 2 to 3", 3, true, 2, 3, true, 2, false},
      {"unknown length prints its first page", 0xFFFF, true, 0, 0, true, 1, false},
      {"unknown length, pages 1 to 3: its first page", 0xFFFF, true, 1, 3, true, 1, false},
      // a range past the pages of a view that does not say how many it has
      // prints no blank sheet: nothing is written, and the user is told
      {"unknown length, pages 2 to 3", 0xFFFF, true, 2, 3, true, -1, true},
      {"unknown length, pages 5 to 9", 0xFFFF, true, 5, 9, true, -1, true},
      // the view counts its pages as the job begins, after the dialog: a
      // range past its last page prints none of them, not its last page
      {"pages 4 to 9 of three", 3, true, 4, 9, true, -1, true},
      {"pages 9 to 9 of three", 3, true, 9, 9, true, -1, true},
      {"pages 3 to 9 of three: its last", 3, true, 3, 9, true, 1, false},
      {"no pages: no job, no file", 0, true, 0, 0, true, -1, false},
      {"cancelled print dialog", 3, false, 0, 0, true, -1, false},
      {"cancelled file name", 3, true, 0, 0, false, -1, false},
  };
  for (const Case& c : cases) {
    ::remove(pdf_.c_str());
    g_steps.clear();
    qd::MessageBoxAnswerer boxes({IDOK});
    CPagesView::pages = c.pages;
    Case cc = c;
    qd::ScopedCommonDialogHooks user(User(
        [cc](PRINTDLG& pd) {
          if (!cc.dialogOk) return FALSE;
          if (cc.from) {
            pd.Flags |= PD_PAGENUMS;
            pd.nFromPage = cc.from;
            pd.nToPage = cc.to;
          }
          return TRUE;
        },
        c.fileChosen ? pdf_ : std::string()));
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    if (c.pdfPages < 0) {
      EXPECT_FALSE(Exists(pdf_)) << c.name;
    } else {
      EXPECT_EQ(PdfPages(pdf_), c.pdfPages) << c.name;
    }
    EXPECT_EQ(boxes.Count(), c.told ? 1u : 0u) << c.name;
    if (c.told && boxes.Count() == 1) {
      const std::string range = c.from == c.to ? "no page " + std::to_string(c.from) + "."
                                               : std::to_string(c.from) + " to " + std::to_string(c.to);
      EXPECT_NE(boxes.Last().call.text.find(range), std::string::npos) << boxes.Last().call.text;
    }
    bool begun = std::find(g_steps.begin(), g_steps.end(), "begin printing") != g_steps.end();
    EXPECT_EQ(begun, c.dialogOk && c.fileChosen) << c.name;
    if (begun) {
      EXPECT_EQ(g_steps.back(), "end") << c.name;
    }
  }
}

TEST_F(PrintTest, PrintSetupChoosesThePrinterLaterJobsUse) {
  // the user picks US Letter, landscape, in the setup dialog
  qd::ScopedCommonDialogHooks user(User(
      [](PRINTDLG& pd) {
        EXPECT_TRUE(pd.Flags & PD_PRINTSETUP);
        EXPECT_NE(pd.hDevNames, nullptr);  // it opens on the current (default) printer
        qf::PrinterChoice c;
        c.settings.paperWidthMM = 279.4;
        c.settings.paperHeightMM = 215.9;
        pd.hDevMode = qf::MakeDevMode(c);
        return TRUE;
      },
      pdf_));
  app_->OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr, nullptr);
  ASSERT_NE(app_->m_hDevMode, nullptr);
  auto* dm = static_cast<DEVMODE*>(::GlobalLock(app_->m_hDevMode));
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
  ::GlobalUnlock(app_->m_hDevMode);

  qd::ScopedCommonDialogHooks print(User([](PRINTDLG&) { return TRUE; }, pdf_));
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  EXPECT_NE(Shell("pdfinfo '" + pdf_ + "'").find("792 x 612"), std::string::npos);
}

TEST_F(PrintTest, DirectPrintingUsesTheCommandLinesPrinterWithoutADialog) {
  // "/pt file printer driver port": the port names the output; no dialog is asked
  int dialogs = 0;
  qd::ScopedCommonDialogHooks user(User(
      [&](PRINTDLG&) {
        ++dialogs;
        return TRUE;
      },
      ""));
  CCommandLineInfo info;
  info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
  info.m_strPrinterName = "Lab printer";
  info.m_strDriverName = "drv";
  info.m_strPortName = pdf_.c_str();
  app_->m_pCmdInfo = &info;
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  app_->m_pCmdInfo = nullptr;
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(PdfPages(pdf_), 3);

  // without a named printer the current one prints; its output is asked for
  std::string other = temp_dir() + "/other.pdf";
  qd::ScopedCommonDialogHooks user2(User([&](PRINTDLG&) { return ++dialogs, TRUE; }, other));
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(PdfPages(other), 3);
}

TEST_F(PrintTest, PreviewsPrintButtonClosesThePreviewAndPrints) {
  qd::ScopedCommonDialogHooks user(User([](PRINTDLG&) { return TRUE; }, pdf_));
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  auto* preview = dynamic_cast<CPreviewView*>(frame_->GetDlgItem(AFX_IDW_PANE_FIRST));
  ASSERT_NE(preview, nullptr);
  // the toolbar's button, pressed with the mouse
  CWnd* button = preview->GetDlgItem(AFX_ID_PREVIEW_PRINT);
  ASSERT_NE(button, nullptr);
  CRect r;
  button->GetWindowRect(&r);
  quilex::offscreen::Click(r.CenterPoint().x, r.CenterPoint().y);
  quilex::offscreen::Pump();
  EXPECT_EQ(frame_->GetDlgItem(AFX_IDW_PANE_FIRST), view_);
  EXPECT_EQ(PdfPages(pdf_), 3);
}

TEST(PrinterBlocks, MalformedBlocksGiveTheDefaults) {
  HGLOBAL good = qf::MakeDevNames("drv", "dev", "/tmp/out.pdf");
  std::vector<BYTE> names((BYTE*)::GlobalLock(good), (BYTE*)::GlobalLock(good) + ::GlobalSize(good));
  ::GlobalUnlock(good);
  ::GlobalUnlock(good);
  ::GlobalFree(good);
  qf::PrinterChoice ok;
  ASSERT_TRUE(qf::ReadDeviceBlocks(names.data(), names.size(), nullptr, 0, ok));
  EXPECT_EQ(ok.device, "dev");
  EXPECT_EQ(ok.settings.output, "/tmp/out.pdf");

  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    bool mode;
  };
  std::vector<BYTE> outside = names;
  outside[4] = 0xFF;  // the output offset points past the block
  std::vector<BYTE> unterminated = names;
  unterminated.back() = 'x';
  DEVMODE dm{};
  dm.dmSize = sizeof dm + 100;  // claims more than there is
  dm.dmFields = DM_PAPERSIZE;
  dm.dmPaperSize = DMPAPER_LETTER;
  std::vector<BYTE> longMode((BYTE*)&dm, (BYTE*)&dm + sizeof dm);
  const Case cases[] = {
      {"short names", std::vector<BYTE>(names.begin(), names.begin() + 5), false},
      {"offset outside", outside, false},
      {"unterminated name", unterminated, false},
      {"mode longer than its block", longMode, true},
      {"short mode", std::vector<BYTE>(8, 0), true},
  };
  for (const Case& c : cases) {
    qf::PrinterChoice choice;
    BOOL r = c.mode ? qf::ReadDeviceBlocks(nullptr, 0, c.bytes.data(), c.bytes.size(), choice)
                    : qf::ReadDeviceBlocks(c.bytes.data(), c.bytes.size(), nullptr, 0, choice);
    EXPECT_FALSE(r) << c.name;
    EXPECT_EQ(choice.device, "PDF") << c.name;
    EXPECT_EQ(choice.settings.paperWidthMM, 210) << c.name;
    EXPECT_TRUE(choice.settings.output.empty()) << c.name;
  }
}

TEST_F(PrintTest, PreviewShowsPageOneThenPagesOnAndGivesTheViewBack) {
  frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  auto* preview = dynamic_cast<CPreviewView*>(frame_->GetDlgItem(AFX_IDW_PANE_FIRST));
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(view_->IsWindowVisible());
  EXPECT_EQ(frame_->GetActiveView(), preview);
  EXPECT_EQ(preview->GetCurrentPage(), 1u);
  EXPECT_TRUE(preview->m_pPreviewDC->IsPrinting());

  // the square of page p lies p inches + half an inch across, 1.5 inches down, on the scaled page
  auto squareShown = [&](UINT slot, int p) {
    quilex::offscreen::Pump();
    CRect page = preview->GetPageRect(slot);
    double perInch = page.Width() / (210.0 / 25.4);
    int x = page.left + (int)((p + 0.5) * perInch), y = page.top + (int)(1.5 * perInch);
    HDC dc = ::GetDC(preview->m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(preview->m_hWnd, dc);
    return GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
  };
  EXPECT_TRUE(squareShown(0, 1));
  EXPECT_FALSE(squareShown(0, 2));

  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);
  EXPECT_EQ(preview->GetCurrentPage(), 2u);
  EXPECT_TRUE(squareShown(0, 2));
  EXPECT_FALSE(squareShown(0, 1));

  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);  // two pages: 2 and 3
  EXPECT_EQ(preview->GetPages(), 2u);
  EXPECT_TRUE(squareShown(1, 3));
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT);  // 3 is the last page
  EXPECT_EQ(preview->GetCurrentPage(), 2u);

  int fitWidth = preview->GetPageRect(0).Width();
  preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
  EXPECT_EQ(preview->GetZoomState(), (UINT)CPreviewView::ZOOM_MIDDLE);
  EXPECT_GT(preview->GetPageRect(0).Width(), 3 * fitWidth / 2);
  EXPECT_TRUE(preview->GetPageRect(1).IsRectEmpty());  // zoomed: one page
  EXPECT_TRUE(squareShown(0, 2));

  // Esc closes it: the view is back, visible, active, and printing has ended
  ::SetFocus(preview->m_hWnd);
  quilex::offscreen::Press(VK_ESCAPE);
  quilex::offscreen::Pump();
  EXPECT_EQ(frame_->GetDlgItem(AFX_IDW_PANE_FIRST), view_);
  EXPECT_TRUE(view_->IsWindowVisible());
  EXPECT_EQ(frame_->GetActiveView(), view_);
  EXPECT_EQ(g_steps.back(), "end");
}

// A view that posts something to the program while its first page prints
// (a close, a document close), and tells when it is gone.
class CClosingView : public CPagesView {
  DECLARE_DYNCREATE(CClosingView)
 public:
  static std::function<void(CView*)> onFirstPage;
  ~CClosingView() override { g_steps.push_back("view gone"); }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    CPagesView::OnPrint(pDC, pInfo);
    if (pInfo->m_nCurPage == 1 && onFirstPage) onFirstPage(this);
  }
};
std::function<void(CView*)> CClosingView::onFirstPage;
IMPLEMENT_DYNCREATE(CClosingView, CPagesView)

// A close that comes while a view prints (the program's own, as a signal's
// end posts it; File Close; the desktop's close of the view's own window)
// waits until the job has ended: every page is printed, the view outlives
// its job, and the window closes afterwards.  Meanwhile no window of the
// program takes input.
TEST_F(PrintTest, AClosePostedDuringTheJobRunsOnceTheJobHasEnded) {
  struct Case {
    const char* what;
    bool viewInMainWindow;
    UINT msg;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"the program's close of the main window", true, WM_CLOSE, 0},
      {"File Close", false, WM_COMMAND, ID_FILE_CLOSE},
      {"the desktop's close of the view's frame", false, WM_SYSCOMMAND, SC_CLOSE},
  };
  CWnd other;  // another window of the program
  ASSERT_TRUE(
      other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::remove(pdf_.c_str());
    qd::ScopedCommonDialogHooks user(User([](PRINTDLG&) { return TRUE; }, pdf_));
    auto* doc = new CPagesDoc;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CClosingView);
    ctx.m_pCurrentDoc = doc;
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(
        frame->Create(nullptr, "Closing", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &ctx));
    frame->InitialUpdateFrame(doc, TRUE);
    const HWND frameWnd = frame->m_hWnd;
    if (c.viewInMainWindow) app_->m_pMainWnd = frame;
    bool otherTookInput = true;
    CClosingView::onFirstPage = [&](CView*) {
      otherTookInput = quilex::user::TakesInput(other.m_hWnd) || quilex::user::TakesInput(frameWnd);
      ::PostMessage(frameWnd, c.msg, c.wParam, 0);
    };
    g_steps.clear();
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    CClosingView::onFirstPage = nullptr;
    EXPECT_FALSE(otherTookInput);
    EXPECT_EQ(PdfPages(pdf_), 3);
    ASSERT_FALSE(g_steps.empty());
    EXPECT_EQ(g_steps.back(), "end") << "the view is there until its job has ended";
    EXPECT_TRUE(::IsWindow(frameWnd));
    EXPECT_TRUE(quilex::user::TakesInput(other.m_hWnd));
    quilex::offscreen::Pump();
    EXPECT_FALSE(::IsWindow(frameWnd)) << "then the close runs";
    EXPECT_EQ(g_steps.back(), "view gone");
    app_->m_pMainWnd = frame_;
    MSG quit;
    while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
  }
  other.DestroyWindow();
}

// The close of a frame that shows a print preview asks to save its modified
// document as it does without the preview: Cancel keeps the document, its
// frame and view; No closes them.
int g_prompts = 0;
int g_answer = IDCANCEL;
int PromptAnswer(LPCTSTR, UINT) { return ++g_prompts, g_answer; }

TEST_F(PrintTest, AFrameInPreviewAsksToSaveItsModifiedDocumentWhenClosed) {
  qf::SetMessageBoxHandler(&PromptAnswer);
  for (int answer : {IDCANCEL, IDNO}) {
    SCOPED_TRACE(answer == IDCANCEL ? "Cancel" : "No");
    auto* doc = new CPagesDoc;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
    ctx.m_pCurrentDoc = doc;
    auto* frame = new CFrameWnd;  // not the main window: as an MDI child or a second window
    ASSERT_TRUE(
        frame->Create(nullptr, "Second", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &ctx));
    frame->InitialUpdateFrame(doc, TRUE);
    const HWND frameWnd = frame->m_hWnd;
    doc->SetModifiedFlag(TRUE);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(dynamic_cast<CPreviewView*>(frame->GetActiveView()), nullptr);
    g_prompts = 0;
    g_answer = answer;
    ::PostMessage(frameWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    quilex::offscreen::Pump();
    EXPECT_EQ(g_prompts, 1);
    if (answer == IDCANCEL) {
      ASSERT_TRUE(::IsWindow(frameWnd));
      EXPECT_TRUE(doc->IsModified());
      CView* view = frame->GetActiveView();
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->GetDocument(), doc);
      doc->SetModifiedFlag(FALSE);
      doc->OnCloseDocument();
    } else {
      EXPECT_FALSE(::IsWindow(frameWnd));
    }
  }
  qf::SetMessageBoxHandler(nullptr);
}

}  // namespace
