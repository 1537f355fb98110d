// KMB2_Utility as a program, headless: it starts with its banner, runs tests
// from its dialog by synthetic clicks against the simulated link, shows the
// report in its rich-text view, saves the report as rich text that reads back,
// and keeps the report and the port alive while a test runs.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/process.h>
#include <platform/namedfile.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/language.h>
#include <platform/testing/namedfiles.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "basiccmdsdlg.h"
#include "kmb2_utility.h"
#include "kmb2_utilitydoc.h"
#include "kmb2_utilityview.h"
#include "mainfrm.h"
#include "nisim.h"
#include <kmb2utility/reportlog.h>
#include "resource.h"
#include "swutilitydlg.h"

namespace {

// The folder the test leaves its pictures and reports in (one per language run).
std::string OutDir() {
  const std::string dir = quilex::testing::OutputDir(KMB2_ACTUAL_DIR);
  std::filesystem::create_directories(dir);
  return dir;
}

namespace off = quilex::offscreen;

std::string Slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Kmb2UiTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    quilex::backend::Start();
    off::ForgetLastClick();
    quilex::nisim::Sim::Instance().Reset();
    quilex::ClearModulePaths();
    quilex::SetModulePath("nidaq32.dll", KMB2_NIDAQ32_PATH);
    quilex::SetModulePath("nidex32.dll", KMB2_NIDEX32_PATH);
    quilex::InstallVirtualClock(1773480413000LL /* 2026-03-14 09:26:53 UTC */);
    quilex::SetVirtualClockAutoAdvance(true);
    home_ = getenv("QUILEX_HOME");
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(home_);  // KMB2Utility.ini lives in the current folder
    boxes_ = std::make_unique<quilex::dialogs::MessageBoxAnswerer>();
    app_ = new CKMB2_UtilityApp;
    const char* argv[] = {"KMB2_Utility"};
    app_->SetCommandLine(1, argv);
    ASSERT_TRUE(app_->InitInstance());
    frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    hFrame_ = frame_->m_hWnd;
    view_ = dynamic_cast<CKMB2_UtilityView*>(frame_->GetActiveView());
    ASSERT_NE(view_, nullptr);
    off::Pump();
  }
  void TearDown() override {
    if (::IsWindow(hFrame_)) ::DestroyWindow(hFrame_);
    off::Pump();
    if (app_) {
      app_->ExitInstance();
      delete app_;
    }
    boxes_.reset();
    quilex::kmb2::SetMessageBoxHandler(nullptr);
    quilex::UninstallVirtualClock();
    quilex::ClearModulePaths();
    std::filesystem::current_path(old_cwd_);
    SessionTest::TearDown();
  }

  std::string Report() {
    CString s;
    view_->GetRichEditCtrl().GetWindowText(s);
    std::string out = (LPCTSTR)s;
    std::string lf;
    for (char c : out)
      if (c != '\r') lf.push_back(c);
    return lf;
  }
  CBasicCmdsDlg* OpenTests() {
    ::SendMessage(hFrame_, WM_COMMAND, ID_TOOLS_BASICKMB2COMMANDS, 0);
    off::Pump();
    CBasicCmdsDlg* dlg = view_->m_pBasicCmdsDlg;
    EXPECT_TRUE(dlg->m_hWnd && dlg->IsWindowVisible());
    return dlg;
  }
  static POINT Center(CWnd* dlg, int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dlg->m_hWnd, id), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void ClickItem(CWnd* dlg, int id) {
    const POINT p = Center(dlg, id);
    off::Click(p.x, p.y);
  }
  // A radio button to pick the action, then Execute.
  static void RunAction(CWnd* dlg, int radio) {
    ClickItem(dlg, radio);
    ClickItem(dlg, IDC_EXECUTE);
  }
  // The ports initialised, then the action `radio` run by a click on Execute;
  // `during` runs while it runs (the report's message pumping takes it).
  void DuringAction(CWnd* dlg, int radio, std::function<void()> during) {
    RunAction(dlg, IDC_RADIO_INITIALIZE);
    ClickItem(dlg, radio);
    const POINT exec = Center(dlg, IDC_EXECUTE);
    off::Play({{off::Event::Down, exec.x, exec.y},
               {off::Event::Up, exec.x, exec.y},
               {off::Event::Run, 0, 0, off::Button::Left, 0, std::move(during)}});
    off::Pump();
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (auto& e : boxes_->Log()) out.push_back(e.call.text);
    return out;
  }

  std::string home_;
  std::filesystem::path old_cwd_;
  std::unique_ptr<quilex::dialogs::MessageBoxAnswerer> boxes_;
  CKMB2_UtilityApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  HWND hFrame_ = nullptr;
  CKMB2_UtilityView* view_ = nullptr;
};

TEST_F(Kmb2UiTest, StartsWithOneBannerLineInTimesNewRoman) {
  EXPECT_EQ(Report(), " 09:26:53 - KMB2 Utility    Start Time is  03/14/26 09:26:53\n");
  CRichEditCtrl& ctrl = view_->GetRichEditCtrl();
  ctrl.SetSel(0, -1);
  CHARFORMAT cf{};
  const DWORD mask = ctrl.GetSelectionCharFormat(cf);
  EXPECT_TRUE(mask & CFM_FACE);
  EXPECT_STREQ(cf.szFaceName, "Times New Roman");
  EXPECT_EQ(cf.yHeight, 240);
  EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), 0u);
}

// File > Open of a name that is not a regular file within the bound (a FIFO
// nobody writes to, a device, a folder, a file past the bound) says it could
// not open it at once, and the program goes on; a report opens.  The program
// starts afresh in a child process for each name, so that the child owns the
// windows it opens into.
class Kmb2FileOpenTest : public quilex::testing::SessionTest {};

TEST_F(Kmb2FileOpenTest, ANameThatIsNoRegularFileSaysSoAtOnce) {
  using quilex::testing::NamedFileKind;
  const std::string home = getenv("QUILEX_HOME");
  const auto cases = quilex::testing::MakeNamedFileCases(home, quilex::kMaxNamedFileBytes,
                                                         "{\\rtf1\\ansi KMB2 report line\\par}\n", ".rtf");
  quilex::testing::ExpectEachNamedFile(cases, [&](const quilex::testing::NamedFileCase& c) {
    setenv("QUILEX_BACKEND", "offscreen", 1);
    std::filesystem::current_path(home);
    quilex::backend::Start();
    quilex::nisim::Sim::Instance().Reset();
    quilex::ClearModulePaths();
    quilex::SetModulePath("nidaq32.dll", KMB2_NIDAQ32_PATH);
    quilex::SetModulePath("nidex32.dll", KMB2_NIDEX32_PATH);
    quilex::dialogs::MessageBoxAnswerer boxes;
    auto* app = new CKMB2_UtilityApp;
    const char* argv[] = {"KMB2_Utility"};
    app->SetCommandLine(1, argv);
    if (!app->InitInstance()) return false;
    off::Pump();
    boxes.Queue(IDNO);  // the start-up report is not saved
    const size_t before = boxes.Log().size() + 1;
    CDocument* opened = app->OpenDocumentFile(c.path.c_str());
    const auto log = boxes.Log();
    if (c.kind == NamedFileKind::Good) return opened != nullptr && log.size() == before;
    if (c.kind == NamedFileKind::Empty) return true;  // any answer, so long as it comes
    return opened == nullptr && log.size() == before + 1 && log.back().call.text.rfind("Could not open", 0) == 0 &&
           ::IsWindow(app->m_pMainWnd->m_hWnd);
  });
}

TEST_F(Kmb2UiTest, PrintingIsNotOffered) {
  HMENU menu = ::GetMenu(hFrame_);
  ASSERT_NE(menu, nullptr);
  for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP})
    EXPECT_TRUE(::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
  // The commands' update handlers disable them wherever they show.
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override { enabled = on; }
  };
  for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP}) {
    Probe probe;
    probe.m_nID = id;
    probe.DoUpdate(frame_, TRUE);
    EXPECT_FALSE(probe.enabled) << id;
  }
#ifdef KMB2_WITH_FRAME_BARS
  frame_->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_FALSE(::SendMessage(frame_->m_wndToolBar.m_hWnd, TB_ISBUTTONENABLED, ID_FILE_PRINT, 0));
  EXPECT_TRUE(::SendMessage(frame_->m_wndToolBar.m_hWnd, TB_ISBUTTONENABLED, ID_FILE_NEW, 0));
#endif
}

TEST_F(Kmb2UiTest, TestsRunFromTheDialogAndTheReportSavesAsRichText) {
  CBasicCmdsDlg* dlg = OpenTests();
  ASSERT_NE(dlg, nullptr);
  RunAction(dlg, IDC_RADIO_INITIALIZE);
  RunAction(dlg, IDC_RADIO_VERSION);
  RunAction(dlg, IDC_RADIO_DATABUS);
  ClickItem(dlg, IDC_VERBOSE);
  RunAction(dlg, IDC_RADIO_ECHO);

  // The report, line for line, against the golden session.
  const std::string report = Report();
  const std::string golden = Slurp(std::string(KMB2_GOLDEN_DIR) + "/ui_session.txt");
  if (report != golden) {
    std::ofstream(OutDir() + "/ui_session.actual.txt", std::ios::binary) << report;
  }
  EXPECT_EQ(report, golden);
  // The result fields show what happened.
  EXPECT_EQ(dlg->m_fieldInitialize.GetBkColor(), RGB(0, 255, 0));
  EXPECT_EQ(dlg->m_fieldDataBus.GetBkColor(), RGB(0, 255, 0));
  CString version;
  dlg->GetDlgItemText(IDC_VERSION, version);
  EXPECT_STREQ(version, "1.2.10");

  // The report as it shows in the view.
  const std::string png = OutDir() + "/ui_report.png";
  ASSERT_TRUE(off::WritePng(hFrame_, png));
  // The view follows the report: its last line is in view and drawn.
  CRichEditCtrl& ctrl = view_->GetRichEditCtrl();
  const long last = ctrl.LineIndex(ctrl.GetLineCount() - 2);  // the separator line
  const LRESULT at = ::SendMessage(ctrl.m_hWnd, EM_POSFROMCHAR, (WPARAM)last, 0);
  RECT client;
  ::GetClientRect(ctrl.m_hWnd, &client);
  const int y = (short)HIWORD(at);
  ASSERT_GT(y, 0);
  ASSERT_LT(y, client.bottom);
  HDC dc = ::GetDC(ctrl.m_hWnd);
  int dark = 0;
  for (int dy = 0; dy < 16; ++dy)
    for (int x = 0; x < 300; ++x)
      if (GetRValue(::GetPixel(dc, x, y + dy)) < 100) ++dark;
  ::ReleaseDC(ctrl.m_hWnd, dc);
  EXPECT_GT(dark, 150) << "the last report line is not drawn at y " << y;

  // Saved as rich text, it reads back as the same report.
  const std::string path = home_ + "/report.rtf";
  CDocument* doc = view_->GetDocument();
  ASSERT_TRUE(doc->IsModified());
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  EXPECT_EQ(Slurp(path).rfind("{\\rtf1", 0), 0u);
  doc->DeleteContents();
  EXPECT_EQ(Report(), "");
  ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
  EXPECT_EQ(Report(), golden);
}

// A failed File > Open (a name that cannot be read, a folder; any readable
// file is a report) keeps the report shown with its unsaved lines, its file
// name and the caption; the next Save writes the report's own file.
TEST_F(Kmb2UiTest, AFailedOpenKeepsTheReportAndItsFile) {
  CDocument* doc = view_->GetDocument();
  const std::string own = home_ + "/own.rtf";
  ASSERT_TRUE(doc->DoSave(own.c_str()));
  view_->GetRichEditCtrl().ReplaceSel("a line not saved yet\n");
  doc->SetModifiedFlag(TRUE);
  const std::string dir = home_ + "/cases";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  quilex::testing::OpenProgram program;
  program.ownFile = own;
  program.state = [&] {
    CString caption;
    frame_->GetWindowText(caption);
    return quilex::testing::ProgramState{
        {"report", Report()},
        {"file", (LPCTSTR)doc->GetPathName()},
        {"modified", doc->IsModified() ? "yes" : "no"},
        {"caption", (LPCTSTR)caption},
        {"document", view_->GetDocument() == doc ? "the same" : "another"},
    };
  };
  program.open = [&](const std::string& path) {
    boxes_->Queue(IDNO);  // the report is not saved first
    return app_->OpenDocumentFile(path.c_str()) != nullptr;
  };
  program.save = [&] { return doc->DoFileSave() != FALSE; };
  quilex::testing::ExpectFailedOpensKeepTheProgram(quilex::testing::MakeFailedOpenCases(dir, ".rtf", ""), program);
  EXPECT_NE(Slurp(own).find("a line not saved yet"), std::string::npos);
}

TEST_F(Kmb2UiTest, WhileATestRunsTheProgramCannotBeClosedUnderIt) {
  CBasicCmdsDlg* dlg = OpenTests();
  ASSERT_NE(dlg, nullptr);
  // During the data-bus test: File > Exit, the frame's close box, File > New
  // and the dialog's Cancel arrive through the report's message pumping.
  // They wait until the test has ended and then run in their order, each
  // asking as it does: Exit (No), the close and New ask to save the report
  // (Cancel), the dialog asks whether to quit (No).
  for (int answer : {IDNO, IDCANCEL, IDCANCEL, IDNO}) boxes_->Queue(answer);
  bool sentDuringTest = false;
  DuringAction(dlg, IDC_RADIO_DATABUS, [&] {
    sentDuringTest = quilex::kmb2::IsActionRunning();
    ::PostMessage(hFrame_, WM_COMMAND, ID_APP_EXIT, 0);
    ::PostMessage(hFrame_, WM_CLOSE, 0, 0);
    ::PostMessage(hFrame_, WM_COMMAND, ID_FILE_NEW, 0);
    ::PostMessage(dlg->m_hWnd, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(sentDuringTest);
  EXPECT_TRUE(::IsWindow(hFrame_));
  EXPECT_TRUE(::IsWindowEnabled(hFrame_));  // enabled again afterwards
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Are you sure you want to exit?", "Save changes to Untitled?",
                                      "Save changes to Untitled?", "Are you sure you want to quit Command Testing?"}));
  EXPECT_NE(Report().find("Data Bus Test completed successfully"), std::string::npos);
  EXPECT_NE(Report().find("KMB2 Utility    Start Time is"), std::string::npos);  // not a new report
  // Afterwards File > Exit asks again; No keeps the program.
  boxes_->Queue(IDNO);
  ::SendMessage(hFrame_, WM_COMMAND, ID_APP_EXIT, 0);
  off::Pump();
  EXPECT_TRUE(::IsWindow(hFrame_));
  EXPECT_EQ(boxes_->Last().call.text, "Are you sure you want to exit?");
}

// While a test runs, the dialog's inputs (the actions, the device, the board
// and module counts, the module range, the echo values) take no input, so the
// running loop's bounds and device stay as they were; Abort stays live.
TEST_F(Kmb2UiTest, WhileATestRunsTheDialogsInputsAreDisabled) {
  CBasicCmdsDlg* dlg = OpenTests();
  ASSERT_NE(dlg, nullptr);
  const int inputs[] = {IDC_RADIO_POWERUP,    IDC_RADIO_INITIALIZE, IDC_RADIO_UNCONFIGURE, IDC_RADIO_RESET,
                        IDC_RADIO_DETECT,     IDC_RADIO_VERSION,    IDC_RADIO_SCAN,        IDC_RADIO_DATABUS,
                        IDC_RADIO_ADDRESSBUS, IDC_RADIO_MEMMODULE,  IDC_RADIO_ECHO,        IDC_NI_DEVICE_ID,
                        IDC_DSP_BOARDS,       IDC_DSP_MODULES,      IDC_START_MODULE,      IDC_END_MODULE,
                        IDC_ECHO_ADDRESS,     IDC_ECHO_DATA};
  bool running = false, abortLive = false;
  std::vector<int> live;
  DuringAction(dlg, IDC_RADIO_ADDRESSBUS, [&] {
    running = quilex::kmb2::IsActionRunning();
    abortLive = ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, IDC_ABORT));
    for (int id : inputs)
      if (::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, id))) live.push_back(id);
  });
  ASSERT_TRUE(running);
  EXPECT_TRUE(abortLive);
  EXPECT_TRUE(live.empty()) << "first live input: " << live.front();
  EXPECT_NE(Report().find("Address Bus Test completed successfully"), std::string::npos);
  for (int id : inputs) EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, id))) << id;
}

TEST_F(Kmb2UiTest, DownloadDialogKeepsItsNamesAndChecksThem) {
  ::SendMessage(hFrame_, WM_COMMAND, ID_TOOLS_KMB2SW, 0);
  off::Pump();
  CSwUtilityDlg* dlg = view_->m_pSwUtilityDlg;
  ASSERT_TRUE(dlg->m_hWnd && dlg->IsWindowVisible());
  // First run: the settings file is made with the default names, once.
  ASSERT_EQ(boxes_->Count(), 1u);
  EXPECT_EQ(boxes_->Last().call.text, "Couldn't open the KMB2Utility.ini file. Will create KMB2Utility.ini file.");
  EXPECT_EQ(Slurp(home_ + "/KMB2Utility.ini"), std::string("\x09KMB1.01.s\x0BKMB1.01.cfg"));
  CString s, cfg;
  dlg->GetDlgItemText(IDC_EDIT_SFILENAME, s);
  dlg->GetDlgItemText(IDC_EDIT_CFGFILENAME, cfg);
  EXPECT_STREQ(s, "KMB1.01.s");
  EXPECT_STREQ(cfg, "KMB1.01.cfg");
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_RADIO_DOWNLOAD), (UINT)BST_CHECKED);

  // A blank in a typed name refuses the download.
  ClickItem(dlg, IDC_EDIT_SFILENAME);
  off::Key(VK_CONTROL, true);
  off::Press('A');
  off::Key(VK_CONTROL, false);
  off::Type("my image.S");
  ClickItem(dlg, IDC_EXECUTE_KMB2SW);
  EXPECT_EQ(boxes_->Last().call.text, "Error: Spaces not allowed in DOS path or filename for my image.S\n");
  // Names without blanks whose files are missing stop before anything starts.
  dlg->SetDlgItemText(IDC_EDIT_SFILENAME, "image.S");
  ClickItem(dlg, IDC_EXECUTE_KMB2SW);
  EXPECT_EQ(boxes_->Last().call.text, "FAILURE: File does not exist: image.S");
  // Exit hides the dialog and keeps the names loaded or browsed, not typed.
  ClickItem(dlg, IDOK);
  EXPECT_FALSE(dlg->IsWindowVisible());
  EXPECT_EQ(Slurp(home_ + "/KMB2Utility.ini"), std::string("\x09KMB1.01.s\x0BKMB1.01.cfg"));
}

}  // namespace
