// The rich-edit view and document in a frame: the report-style append, the
// document's rich-text file and reading it back, plain text files, printing
// pages through the control.
#include <platform/backend.h>
#include <platform/cdc.h>
#include <platform/offscreen.h>
#include <platform/commdlg.h>
#include <platform/printing.h>
#include <platform/richview.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

class CTestRichDoc : public CRichEditDoc {
  DECLARE_DYNCREATE(CTestRichDoc)
 public:
  CRichEditCntrItem* CreateClientItem(REOBJECT* preo) const override {
    return new CRichEditCntrItem(preo, const_cast<CTestRichDoc*>(this));
  }
};
IMPLEMENT_DYNCREATE(CTestRichDoc, CRichEditDoc)

class CPrintRichView : public CRichEditView {
  DECLARE_DYNCREATE(CPrintRichView)
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CPrintRichView, CRichEditView)
BEGIN_MESSAGE_MAP(CPrintRichView, CRichEditView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("RichView") {}
};

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

class RichViewTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    app_ = std::make_unique<CTestApp>();
    doc_ = new CTestRichDoc;
    doc_->m_bAutoDelete = FALSE;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CPrintRichView);
    ctx.m_pCurrentDoc = doc_;
    frame_ = new CFrameWnd;
    ASSERT_TRUE(
        frame_->Create(nullptr, "Report", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}, nullptr, nullptr, 0, &ctx));
    hFrame_ = frame_->m_hWnd;
    view_ = doc_->GetView();
    ASSERT_NE(view_, nullptr);
    view_->MoveWindow(0, 0, 380, 260);
    path_ = std::string(getenv("QUILEX_HOME")) + "/report.rtf";
  }
  void TearDown() override {
    if (::IsWindow(hFrame_)) ::DestroyWindow(hFrame_);
    delete doc_;
    app_.reset();
    SessionTest::TearDown();
  }
  void Append(const char* s) {
    CRichEditCtrl& c = view_->GetRichEditCtrl();
    c.SetSel(-1, -1);
    c.ReplaceSel(s, FALSE);
  }
  std::string Text() {
    CString s;
    view_->GetRichEditCtrl().GetWindowText(s);
    return (LPCTSTR)s;
  }
  static std::string Slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::unique_ptr<CTestApp> app_;
  CTestRichDoc* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  HWND hFrame_ = nullptr;
  CRichEditView* view_ = nullptr;
  std::string path_;
};

TEST_F(RichViewTest, ReportSavesAsRichTextAndReadsBack) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
  cf.yHeight = 240;
  std::strcpy(cf.szFaceName, "Times New Roman");
  view_->SetDefaultCharFormat(cf);
  Append(" 10:00:00 - first {line}\n");
  Append(" 10:00:01 - second line\n");
  EXPECT_TRUE(doc_->IsModified());  // the control's changes mark the document
  ASSERT_TRUE(doc_->OnSaveDocument(path_.c_str()));
  const std::string file = Slurp(path_);
  EXPECT_EQ(file.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(file.find("Times New Roman"), std::string::npos);
  EXPECT_NE(file.find("\\fs24"), std::string::npos);

  doc_->DeleteContents();
  EXPECT_EQ(Text(), "");
  ASSERT_TRUE(doc_->OnOpenDocument(path_.c_str()));
  EXPECT_EQ(Text(), " 10:00:00 - first {line}\r\n 10:00:01 - second line\r\n");
  CHARFORMAT got{};
  view_->GetRichEditCtrl().SetSel(0, 5);
  view_->GetRichEditCtrl().GetSelectionCharFormat(got);
  EXPECT_STREQ(got.szFaceName, "Times New Roman");
  EXPECT_EQ(got.yHeight, 240);
  // Saved again, the file is the same bytes.
  ASSERT_TRUE(doc_->OnSaveDocument(path_.c_str()));
  EXPECT_EQ(Slurp(path_), file);
}

TEST_F(RichViewTest, PlainTextFilesOpenAsText) {
  {
    std::ofstream f(path_, std::ios::binary);
    f << "not rich text\nsecond";
  }
  ASSERT_TRUE(doc_->OnOpenDocument(path_.c_str()));
  EXPECT_EQ(Text(), "not rich text\r\nsecond");
  EXPECT_FALSE(doc_->m_bRTF);
}

TEST_F(RichViewTest, LongReportsAreNotCutAndPrintPageByPage) {
  std::string line(30, 'x');
  line += "\n";
  for (int i = 0; i < 600; ++i) Append(line.c_str());  // far beyond the control's default limit
  EXPECT_EQ(view_->GetRichEditCtrl().GetLineCount(), 601);
  CDC dc;
  CClientDC screen(nullptr);
  ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
  long pos = 0;
  int pages = 0;
  const long len = 600 * 31;
  while (pos < len && pages < 100) {
    const long next = view_->PrintPage(&dc, pos, -1);
    ASSERT_GT(next, pos);
    pos = next;
    ++pages;
  }
  EXPECT_EQ(pos, len);
  EXPECT_GT(pages, 5);
}

TEST_F(RichViewTest, PrintsThroughTheFrameworksPrintLoop) {
  for (int i = 1; i <= 150; ++i) Append(("Report line " + std::to_string(i) + "\n").c_str());
  const std::string pdf = std::string(getenv("QUILEX_HOME")) + "/report.pdf";
  namespace qd = quilex::dialogs;
  qd::CommonDialogHooks hooks;
  hooks.print = [](PRINTDLG&) { return TRUE; };
  hooks.file = [pdf](const qd::FileDialogRequest&) -> std::optional<qd::FileDialogChoice> {
    qd::FileDialogChoice c;
    c.paths.push_back(pdf);
    return c;
  };
  qd::ScopedCommonDialogHooks user(hooks);
  app_->m_pMainWnd = frame_;
  view_->SendMessage(WM_COMMAND, ID_FILE_PRINT);
  app_->m_pMainWnd = nullptr;
  const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  const int pages = std::atoi(info.c_str() + at + 6);
  EXPECT_GE(pages, 2);
  // Every line on paper once, in order, and nothing after the last page.
  const std::string text = Shell("pdftotext '" + pdf + "' - 2>/dev/null");
  size_t from = 0;
  for (int i = 1; i <= 150; ++i) {
    const std::string line = "Report line " + std::to_string(i) + "\n";
    const size_t where = text.find(line, from);
    ASSERT_NE(where, std::string::npos) << line;
    EXPECT_EQ(text.find(line, where + 1), std::string::npos) << line;
    from = where;
  }
}

}  // namespace
