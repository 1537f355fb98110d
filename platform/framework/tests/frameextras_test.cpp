// Frames and the application beyond documents: the frame of a window,
// activation kept in step with floating frames, the default and delayed
// menus, numbered titles, icons, the routing frame, help, the OLE names,
// control-bar classes, DLGINIT data, and exceptions that escape handlers.
#include <platform/backend.h>
#include <platform/combobox.h>
#include <platform/controls.h>
#include <platform/ctrlbar.h>
#include <platform/dialog.h>
#include <platform/exceptions.h>
#include <platform/framework.h>
#include <platform/msgbox.h>
#include <platform/offscreen.h>
#include <platform/ole.h>
#include <platform/paint.h>
#include <platform/propsheet.h>
#include <platform/resources.h>
#include <platform/testing/session.h>
#include <platform/views.h>

#include <gtest/gtest.h>

#include "frameextras/frameextras_ids.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace off = quilex::offscreen;

namespace {

// The activation look each window was last drawn with (WM_NCACTIVATE as it
// reaches the default procedure).
std::map<HWND, bool> g_looks;
// The routing frame that LookFrame::OnRun saw while it ran; null means the command has not run
// since SetUp.
CFrameWnd* g_routed = nullptr;

class LookFrame : public CFrameWnd {
 public:
  // Records wParam before the base class acts, keyed by window, so a later message overwrites the
  // earlier look. A WM_NCACTIVATE that a handler answers without passing it on changes nothing
  // here.
  LRESULT DefWindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NCACTIVATE) g_looks[m_hWnd] = w != 0;
    return CFrameWnd::DefWindowProc(m, w, l);
  }
  afx_msg void OnRun() { g_routed = AfxGetRoutingFrame(); }
  afx_msg void OnThrow() { throw new CNotSupportedException; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LookFrame, CFrameWnd)
ON_COMMAND(ID_MAIN_RUN, OnRun)
ON_COMMAND(ID_MAIN_THROW, OnThrow)
END_MESSAGE_MAP()

class LookMini : public CMiniFrameWnd {
 public:
  LRESULT DefWindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_NCACTIVATE) g_looks[m_hWnd] = w != 0;
    return CMiniFrameWnd::DefWindowProc(m, w, l);
  }
  // Left empty because the base frame class deletes its object here, and the tests keep LookMini
  // objects on the stack, where a delete would be invalid.
  void PostNcDestroy() override {}
};

// A child that names a help id where it is clicked, and one whose handlers throw.
class HelpPane : public CWnd {
 public:
  afx_msg LRESULT OnHelpHitTest(WPARAM, LPARAM) { return 77; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HelpPane, CWnd)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

class ThrowingPane : public CWnd {
 public:
  bool m_throwOnCreate = false;
  int m_paints = 0;
  afx_msg int OnCreate(LPCREATESTRUCT) {
    if (m_throwOnCreate) throw std::runtime_error("no window today");
    return 0;
  }
  // The count goes up before the throw, so it includes failed paints. The CPaintDC is built first
  // too: unwinding destroys it, which ends the paint although the handler never finishes.
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    ++m_paints;
    throw std::runtime_error("paint failed");
  }
  // CUserException says that the user has already been told, so the framework is expected to
  // swallow it without a message box.
  afx_msg void OnQuiet() { throw new CUserException; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ThrowingPane, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_COMMAND(ID_MAIN_RUN, OnQuiet)
END_MESSAGE_MAP()

}  // namespace

class CExtraDoc : public CDocument {
  DECLARE_DYNCREATE(CExtraDoc)
};
IMPLEMENT_DYNCREATE(CExtraDoc, CDocument)
class CExtraView : public CView {
  DECLARE_DYNCREATE(CExtraView)
};
IMPLEMENT_DYNCREATE(CExtraView, CView)
class CExtraFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CExtraFrame)
};
IMPLEMENT_DYNCREATE(CExtraFrame, CFrameWnd)

class CPickForm : public CFormView {
 public:
  CPickForm() : CFormView(IDD_PICK) {}
};

namespace {

class FrameExtrasTest : public quilex::testing::SessionTest {
 protected:
  // The backend is chosen and started and the control classes registered before a test makes a
  // window. The two globals outlive a test, so a value left by an earlier one could pass for a new
  // result.
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::controls::RegisterClasses();
    app_ = new CWinApp("Extras");
    g_looks.clear();
    g_routed = nullptr;
  }
  // The main window pointer is cleared first, so the application does not point to a frame that is
  // being destroyed. Handles a test has already destroyed fail IsWindow and are skipped. Pump then
  // handles messages still queued while the application exists.
  void TearDown() override {
    app_->m_pMainWnd = nullptr;
    for (HWND h : windows_)
      if (::IsWindow(h)) ::DestroyWindow(h);
    off::Pump();
    delete app_;
    SessionTest::TearDown();
  }
  // The caller does not own the frame: it deletes itself when its window goes. The load is checked
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  LookFrame* NewFrame(UINT id = IDR_MAIN) {
    auto* f = new LookFrame;
    EXPECT_TRUE(f->LoadFrame(id, WS_OVERLAPPEDWINDOW));
    windows_.push_back(f->m_hWnd);
    return f;
  }
  HWND Keep(HWND h) {
    windows_.push_back(h);
    return h;
  }
  CWinApp* app_ = nullptr;
  std::vector<HWND> windows_;
};

TEST_F(FrameExtrasTest, EveryWindowFindsItsFrames) {
  LookFrame* outer = NewFrame();
  auto* inner = new CFrameWnd;  // a frame inside a frame (as a splitter pane holds one)
  ASSERT_TRUE(inner->Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), outer));
  CWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), inner, 1));
  CWnd loose;
  ASSERT_TRUE(loose.CreateEx(0, AfxRegisterWndClass(0), "loose", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The parent frame search starts above the window, while the top-level search includes the
  // window itself. So outer has no parent frame but is its own top-level frame, pane gives inner
  // and then outer, and a popup without a parent gives null for both.
  struct Case {
    CWnd* w;
    CFrameWnd* parent;
    CFrameWnd* top;
  } cases[] = {{&pane, inner, outer}, {inner, outer, outer}, {outer, nullptr, outer}, {&loose, nullptr, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.w->GetParentFrame(), c.parent);
    EXPECT_EQ(c.w->GetTopLevelFrame(), c.top);
  }
  CWnd none;
  EXPECT_EQ(none.GetParentFrame(), nullptr);
  EXPECT_EQ(none.GetTopLevelFrame(), nullptr);
}

// Border space around the pane: what is there, whether widths fit, and
// widths kept that the layout leaves free around the pane.
TEST_F(FrameExtrasTest, BorderSpaceIsAskedForAndKeptAroundThePane) {
  LookFrame* f = NewFrame();
  f->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  CWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), f, AFX_IDW_PANE_FIRST));
  f->RecalcLayout();
  CRect client, area, r;
  f->GetClientRect(&client);
  ASSERT_TRUE(f->NegotiateBorderSpace(CFrameWnd::borderGet, &area));
  EXPECT_EQ(area, client);
  // A request fits when opposite widths add up to no more than the client size and none is
  // negative. With a client 396 wide, 198 + 198 fits and 198 + 199 = 397 does not. The third row
  // needs an even client width: at 397, 198 + 199 would fit exactly.
  struct Case {
    CRect widths;
    BOOL fits;
  } cases[] = {{CRect(10, 20, 10, 20), TRUE},
               {CRect(client.Width() / 2, 0, client.Width() / 2, 0), TRUE},
               {CRect(client.Width() / 2, 0, client.Width() / 2 + 1, 0), FALSE},
               {CRect(0, client.Height(), 0, 1), FALSE},
               {CRect(-1, 0, 0, 0), FALSE}};
  for (const Case& c : cases) {
    r = c.widths;
    EXPECT_EQ(f->NegotiateBorderSpace(CFrameWnd::borderRequest, &r), c.fits) << c.widths.left << "," << c.widths.top;
  }
  // The rectangle holds four widths, not corners. In a client of 396 by 272 the pane would run
  // from (10, 20) to (366, 232).
  r = CRect(10, 20, 30, 40);
  ASSERT_TRUE(f->NegotiateBorderSpace(CFrameWnd::borderSet, &r));
  CRect paneRect;
  pane.GetWindowRect(&paneRect);
  f->ScreenToClient(&paneRect);
  EXPECT_EQ(paneRect, CRect(10, 20, client.right - 30, client.bottom - 40));
  r = CRect(-5, 0, 0, 0);
  EXPECT_FALSE(f->NegotiateBorderSpace(CFrameWnd::borderSet, &r));  // refused, the widths stay
  ASSERT_TRUE(f->NegotiateBorderSpace(CFrameWnd::borderSet, nullptr));
  pane.GetWindowRect(&paneRect);
  f->ScreenToClient(&paneRect);
  EXPECT_EQ(paneRect, client);
  EXPECT_FALSE(f->NegotiateBorderSpace(CFrameWnd::borderGet, nullptr));
  pane.DestroyWindow();
}

TEST_F(FrameExtrasTest, LoadFrameTakesTheIconAndDefaultMenuOfItsIdAndMenusChangeAtIdleTime) {
  LookFrame* f = NewFrame();
  EXPECT_NE(f->GetIcon(TRUE), nullptr);
  EXPECT_NE(f->GetIcon(FALSE), nullptr);
  ASSERT_NE(f->m_hMenuDefault, nullptr);
  EXPECT_EQ(f->m_hMenuDefault, ::GetMenu(f->m_hWnd));
  LookFrame* plain = NewFrame(IDR_NOICON);
  EXPECT_EQ(plain->GetIcon(TRUE), nullptr);

  HMENU alt = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_ALT));
  ASSERT_NE(alt, nullptr);
  f->DelayUpdateFrameMenu(alt);
  EXPECT_EQ(::GetMenu(f->m_hWnd), f->m_hMenuDefault);  // not before the idle update
  f->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(::GetMenu(f->m_hWnd), alt);
  // Null means the default menu, not no menu, and it too waits for the idle update. After the swap
  // alt is no longer attached to a window, so the test has to destroy it itself.
  f->DelayUpdateFrameMenu(nullptr);
  f->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(::GetMenu(f->m_hWnd), f->m_hMenuDefault);
  ::DestroyMenu(alt);
}

TEST_F(FrameExtrasTest, ActivateFrameShowsRestoresAndActivates) {
  LookFrame* f = NewFrame();
  LookFrame* other = NewFrame(IDR_NOICON);
  other->ShowWindow(SW_SHOW);
  f->ActivateFrame();  // hidden: shown
  EXPECT_TRUE(f->IsWindowVisible());
  EXPECT_EQ(::GetActiveWindow(), f->m_hWnd);
  f->ShowWindow(SW_MINIMIZE);
  // The activation is moved away first; if f were still active, the check after ActivateFrame
  // would pass even if the call did nothing.
  other->SetActiveWindow();
  f->ActivateFrame();  // iconic: restored
  EXPECT_FALSE(f->IsIconic());
  EXPECT_EQ(::GetActiveWindow(), f->m_hWnd);
  f->ShowWindow(SW_MAXIMIZE);
  other->SetActiveWindow();
  f->ActivateFrame();  // zoomed: stays zoomed
  EXPECT_TRUE(f->IsZoomed());
  EXPECT_EQ(::GetActiveWindow(), f->m_hWnd);
}

// A floating frame made through the general window operations is made as a
// floating frame: it keeps its own style bits and caption.
TEST_F(FrameExtrasTest, AFloatingFrameMadeThroughTheWindowsOperationsKeepsItsStyle) {
  LookFrame* f = NewFrame();
  LookMini byCreateEx, byCreate;
  // The CWnd reference selects the general overloads, which take a child id as well. Creation must
  // still end in the mini frame's own code, or the MFS_ bits and the caption would be lost.
  CWnd& w1 = byCreateEx;
  ASSERT_TRUE(w1.CreateEx(0, nullptr, "ex", WS_POPUP | WS_CAPTION | MFS_SYNCACTIVE, CRect(300, 300, 400, 400), f, 0));
  Keep(byCreateEx.m_hWnd);
  CWnd& w2 = byCreate;
  ASSERT_TRUE(w2.Create(nullptr, "plain", WS_POPUP | WS_CAPTION | MFS_SYNCACTIVE, CRect(420, 300, 500, 400), f, 0));
  Keep(byCreate.m_hWnd);
  for (LookMini* m : {&byCreateEx, &byCreate}) {
    EXPECT_EQ(m->m_dwMiniStyle, DWORD(MFS_SYNCACTIVE));
    EXPECT_TRUE(m->SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE));
  }
  EXPECT_STREQ(byCreateEx.m_strCaption, "ex");
}

TEST_F(FrameExtrasTest, FloatingFramesLookActiveTogetherWithTheirFrame) {
  LookFrame* f = NewFrame();
  f->ShowWindow(SW_SHOW);
  LookMini sync, plain;
  ASSERT_TRUE(sync.CreateEx(0, nullptr, "sync", WS_POPUP | WS_CAPTION | WS_VISIBLE | MFS_SYNCACTIVE,
                            CRect(300, 300, 400, 400), f));
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "plain", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(420, 300, 500, 400), f));
  Keep(sync.m_hWnd);
  Keep(plain.m_hWnd);
  LookFrame* other = NewFrame(IDR_NOICON);
  other->ShowWindow(SW_SHOW);
  EXPECT_TRUE(sync.SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE));
  EXPECT_FALSE(plain.SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE));

  // The steps build on one another, so their order matters. Activating other turns both looks off,
  // which lets the next step show that activating sync brings the frame's look back as well. In
  // the last step plain belongs to f too, yet both looks go off.
  struct Step {
    CWnd* activate;
    bool frame, floating;
  } steps[] = {
      {f, true, true},                                // the frame: its floating frame with it
      {&sync, true, true},                            // the floating frame: the frame stays active
      {other, false, false},                          // elsewhere: both inactive
      {&sync, true, true},                            // back through the floating frame
      {f, true, true},       {&plain, false, false},  // a frame that is not kept in step takes the activation from all
  };
  for (const Step& s : steps) {
    s.activate->SetActiveWindow();
    // Lets posted messages run before the looks are read. A window with no entry in g_looks reads
    // as false, so the rows that expect true are the ones that prove a message came.
    off::Pump();
    EXPECT_EQ(g_looks[f->m_hWnd], s.frame) << "activating " << (s.activate == f ? "frame" : "other");
    EXPECT_EQ(g_looks[sync.m_hWnd], s.floating);
  }
  // disabling the frame (a modal dialog) disables its floating frames with it
  f->EnableWindow(FALSE);
  EXPECT_FALSE(sync.IsWindowEnabled());
  f->EnableWindow(TRUE);
  EXPECT_TRUE(sync.IsWindowEnabled());
  sync.DestroyWindow();
  plain.DestroyWindow();
}

TEST_F(FrameExtrasTest, FramesOfOneDocumentAreNumberedInTheirTitles) {
  auto* tmpl =
      new CMultiDocTemplate(IDR_MAIN, RUNTIME_CLASS(CExtraDoc), RUNTIME_CLASS(CExtraFrame), RUNTIME_CLASS(CExtraView));
  app_->AddDocTemplate(tmpl);
  // A null path makes a new, untitled document with its first frame and view. Its name is
  // generated, so the expected titles are built from GetTitle rather than written out.
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  POSITION pos = doc->GetFirstViewPosition();
  CFrameWnd* first = doc->GetNextView(pos)->GetParentFrame();
  ASSERT_NE(first, nullptr);
  Keep(first->m_hWnd);
  const CString name = doc->GetTitle();
  auto title = [](CWnd* w) {
    CString t;
    w->GetWindowText(t);
    return std::string(t);
  };
  EXPECT_EQ(title(first), std::string(name) + " - Main");
  EXPECT_EQ(first->m_nWindow, 0);

  // CreateNewFrame makes the frame, and InitialUpdateFrame completes it, so the titles are
  // compared after both calls. The first frame is retitled too: "Doc - Main" becomes "Doc:1 -
  // Main", and the new one is "Doc:2 - Main".
  CFrameWnd* second = tmpl->CreateNewFrame(doc, first);
  ASSERT_NE(second, nullptr);
  Keep(second->m_hWnd);
  tmpl->InitialUpdateFrame(second, doc);
  EXPECT_EQ(title(first), std::string(name) + ":1 - Main");
  EXPECT_EQ(title(second), std::string(name) + ":2 - Main");
  second->DestroyWindow();
  off::Pump();
  EXPECT_EQ(title(first), std::string(name) + " - Main");
  first->DestroyWindow();
  off::Pump();
}

TEST_F(FrameExtrasTest, CommandsRunWithTheirFrameAsTheRoutingFrame) {
  LookFrame* f = NewFrame();
  EXPECT_EQ(AfxGetRoutingFrame(), nullptr);
  f->SendMessage(WM_COMMAND, ID_MAIN_RUN);
  EXPECT_EQ(g_routed, f);
  EXPECT_EQ(AfxGetRoutingFrame(), nullptr);  // only while the command runs
  {
    // Holds the routing frame for this scope only; the destructor puts back the earlier value,
    // here null.
    CPushRoutingFrame push(f);
    EXPECT_EQ(CFrameWnd::GetRoutingFrame(), f);
  }
  EXPECT_EQ(AfxGetRoutingFrame(), nullptr);
}

TEST_F(FrameExtrasTest, TheApplicationLoadsItsIconsAndTheStandardCursors) {
  EXPECT_NE(app_->LoadIcon(IDR_MAIN), nullptr);
  EXPECT_EQ(app_->LoadIcon(IDR_MAIN), app_->LoadIcon(MAKEINTRESOURCE(IDR_MAIN)));  // shared
  EXPECT_EQ(app_->LoadIcon(9999), nullptr);
  EXPECT_EQ(app_->LoadCursor(9999), nullptr);
  EXPECT_NE(app_->LoadStandardIcon(IDI_APPLICATION), nullptr);
  HCURSOR arrow = app_->LoadStandardCursor(IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(arrow, ::LoadCursor(nullptr, IDC_ARROW));
  EXPECT_NE(app_->LoadStandardCursor(IDC_HELP), arrow);
}

TEST_F(FrameExtrasTest, HelpOpensTheManualAtTheContextOfTheWindowOrCommand) {
  const std::string dir = temp_dir();
  const std::string log = dir + "/opened.log";
  {
    std::ofstream s(dir + "/opener");
    // The script plays the program that opens the manual and writes its arguments one per line.
    // The move makes the log appear in one step, so the wait below, which checks only that the
    // file exists, cannot lead to reading half a record.
    s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << log << ".tmp && mv " << log << ".tmp " << log << "\n";
  }
  ::chmod((dir + "/opener").c_str(), 0755);
  setenv("QUILEX_OPENER", (dir + "/opener").c_str(), 1);
  const std::string manual = dir + "/manual.html";
  std::ofstream(manual) << "<html></html>";
  // The application is given only a pointer into manual, so the string must outlive its use; the
  // test sets the pointer back to null at the end.
  app_->m_pszHelpFilePath = manual.c_str();

  app_->WinHelp(0, HELP_FINDER);
  EXPECT_EQ(std::string(app_->m_strLastHelp), manual);
  // the opener runs on its own: wait (in real time) for its record
  for (int i = 0; i < 6000 && access(log.c_str(), F_OK) != 0; ++i) usleep(10000);  // the bound ends a hang
  // The wait gives up after 6000 x 10 ms, one minute. The log then does not open, opened stays
  // empty and the comparison fails instead of hanging.
  std::ifstream in(log);
  std::string opened;
  std::getline(in, opened);
  EXPECT_EQ(opened, manual);

  app_->WinHelp(HID_BASE_RESOURCE + IDR_MAIN, HELP_CONTEXT);
  EXPECT_EQ(std::string(app_->m_strLastHelp), "file://" + manual + "#" + std::to_string(HID_BASE_RESOURCE + IDR_MAIN));
  app_->m_strLastHelp.Empty();
  app_->WinHelp(0, HELP_QUIT);
  EXPECT_TRUE(app_->m_strLastHelp.IsEmpty());

  // Shift+F1: the next click names the help; Escape ends the mode without help
  LookFrame* f = NewFrame();
  f->MoveWindow(0, 0, 300, 200);
  f->ShowWindow(SW_SHOW);
  app_->m_pMainWnd = f;
  HelpPane pane;
  ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 60), f, 5));
  CRect pr;
  pane.GetWindowRect(&pr);
  struct Case {
    std::vector<off::Event> input;
    std::string help;
  } cases[] = {
      {{{off::Event::Down, pr.left + 10, pr.top + 10}, {off::Event::Up, pr.left + 10, pr.top + 10}},
       "file://" + manual + "#77"},
      {{{off::Event::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE},
        {off::Event::KeyUp, 0, 0, off::Button::Left, VK_ESCAPE}},
       ""},
  };
  for (const Case& c : cases) {
    app_->m_strLastHelp.Empty();
    // OnContextHelp is called from inside the script, so the click or Escape appended after it is
    // played while the mode is on. The click lands on HelpPane, whose answer 77 becomes "#77".
    std::vector<off::Event> script{{off::Event::Run, 0, 0, off::Button::Left, 0, [f] { f->OnContextHelp(); }}};
    script.insert(script.end(), c.input.begin(), c.input.end());
    off::Play(script);
    EXPECT_EQ(std::string(app_->m_strLastHelp), c.help);
    EXPECT_FALSE(f->m_bHelpMode);
    EXPECT_NE(::GetCapture(), f->m_hWnd);
  }
  // a window's own WinHelp goes to the application
  pane.WinHelp(42);
  EXPECT_EQ(std::string(app_->m_strLastHelp), "file://" + manual + "#42");
  pane.DestroyWindow();
  app_->m_pszHelpFilePath = nullptr;
  unsetenv("QUILEX_OPENER");
}

// The desktop's close that comes during Shift+F1 help mode waits until the
// mode has ended (the frame the mode runs on stays), then closes the frame.
TEST_F(FrameExtrasTest, TheDesktopsCloseDuringHelpModeWaitsUntilTheModeHasEnded) {
  LookFrame* f = NewFrame();
  f->MoveWindow(0, 0, 300, 200);
  f->ShowWindow(SW_SHOW);
  // The handle is kept apart because f is no longer valid after the close. The flag below records
  // the state inside the script, before that happens.
  const HWND fw = f->m_hWnd;
  bool modeEndedOnItsFrame = false;
  off::Play({{off::Event::Run, 0, 0, off::Button::Left, 0,
              [&] {
                ::PostMessage(fw, WM_SYSCOMMAND, SC_CLOSE, 0);  // as the desktop's close button posts it
                // The close is already queued when the mode starts, so it is pending while the
                // mode runs. Acting on it then would destroy f, so the next line tests IsWindow
                // before it reads f->m_bHelpMode.
                f->OnContextHelp();
                modeEndedOnItsFrame = ::IsWindow(fw) && !f->m_bHelpMode;
              }},
             {off::Event::KeyDown, 0, 0, off::Button::Left, VK_ESCAPE},
             {off::Event::KeyUp, 0, 0, off::Button::Left, VK_ESCAPE}});
  EXPECT_TRUE(modeEndedOnItsFrame);
  EXPECT_FALSE(::IsWindow(fw)) << "the close runs afterwards";
}

TEST_F(FrameExtrasTest, OleNamesAnswerThatThereIsNoItemAndNoControl) {
  COleDocument doc;
  // The document lives on the stack, so it must not delete itself when it is closed.
  doc.m_bAutoDelete = FALSE;
  EXPECT_EQ(doc.GetInPlaceActiveItem(nullptr), nullptr);
  POSITION pos = doc.GetStartPosition();
  EXPECT_EQ(pos, nullptr);
  COleClientItem item(&doc);
  EXPECT_EQ(item.GetItemState(), COleClientItem::emptyState);
  EXPECT_FALSE(item.IsInPlaceActive());
  EXPECT_FALSE(item.DoVerb(OLEIVERB_SHOW, nullptr));
  EXPECT_NE(AfxGetOccManager(), nullptr);
  LookFrame* f = NewFrame();
  CWnd control;
  EXPECT_FALSE(control.CreateControl("Some.Control.1", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), f, 7));
  EXPECT_EQ(control.m_hWnd, nullptr);
  EXPECT_EQ(f->GetDlgItem(7), nullptr);
}

TEST_F(FrameExtrasTest, BothControlBarClassesAreRegistered) {
  ASSERT_TRUE(AfxRegisterControlBarClasses());
  ASSERT_TRUE(AfxRegisterControlBarClasses());  // again: nothing changes
  for (LPCTSTR name : {AFX_WNDCONTROLBAR, AFX_WNDCONTROLBAR42}) {
    WNDCLASS wc{};
    ASSERT_TRUE(::GetClassInfo(nullptr, name, &wc)) << name;
    EXPECT_EQ(wc.lpfnWndProc, AfxGetAfxWndProc());
    // A class background may be a system colour index plus one in place of a brush handle; the
    // added one keeps colour 0 apart from a null brush.
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)(COLOR_BTNFACE + 1));
  }
  LookFrame* f = NewFrame();
  CWnd bar;
  EXPECT_TRUE(bar.Create(AFX_WNDCONTROLBAR42, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), f, 9));
}

// ---- DLGINIT ----------------------------------------------------------------------------------
class PickDialog : public CDialog {
 public:
  PickDialog() : CDialog(IDD_PICK) {}
  // The starting choice. The data exchange looks this text up in the combo box when the dialog is
  // created, so index 1 gets selected only if the list has been filled by then.
  CString m_choice = "Two";
  void DoDataExchange(CDataExchange* pDX) override { DDX_CBString(pDX, IDC_PICK_COMBO, m_choice); }
};

// Reads the strings back in index order through the combo or list box messages. Neither message is
// told the buffer size, so an item may have at most 63 characters plus the terminator.
std::vector<std::string> Items(HWND box, bool combo) {
  std::vector<std::string> out;
  const int n = (int)::SendMessage(box, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char s[64] = "";
    ::SendMessage(box, combo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)s);
    out.push_back(s);
  }
  return out;
}

TEST_F(FrameExtrasTest, DlgInitDataFillsTheListsOfEveryWindowMadeFromTheTemplate) {
  LookFrame* f = NewFrame();
  f->MoveWindow(0, 0, 500, 400);
  PickDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_PICK, f));
  auto* form = new CPickForm;
  ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), f, 0xE901));
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(f, IDD_PICK, CBRS_TOP, 0xE810));
  CPropertyPage page(IDD_PICK);
  CPropertySheet sheet("Sheet");
  // The page is added before the sheet is created, so that creating the sheet also makes the
  // window of its first page, which the table below needs.
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(f, WS_POPUP | WS_CAPTION));
  ASSERT_NE(page.m_hWnd, nullptr);
  CWnd plain;
  ASSERT_TRUE(plain.CreateDlg(MAKEINTRESOURCE(IDD_PICK), f));
  struct Case {
    const char* host;
    HWND h;
  } cases[] = {{"dialog", dialog.m_hWnd},
               {"form view", form->m_hWnd},
               {"dialog bar", bar.m_hWnd},
               {"property page", page.m_hWnd},
               {"CreateDlg", plain.m_hWnd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // The items are expected in this order, not sorted; sorting would give "One", "Three", "Two".
    EXPECT_EQ(Items(::GetDlgItem(c.h, IDC_PICK_COMBO), true), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(Items(::GetDlgItem(c.h, IDC_PICK_LIST), false), (std::vector<std::string>{"Alpha"}));
    EXPECT_TRUE(Items(::GetDlgItem(c.h, IDC_PICK_BARE), true).empty());
  }
  // the items were there before the dialog's data exchange chose one
  EXPECT_EQ(dialog.SendDlgItemMessage(IDC_PICK_COMBO, CB_GETCURSEL), 1);

  // records from memory: an unknown message is passed over, a record cut short ends the run
  const BYTE good[] = {0xE9, 0x03, 0x03, 0x04, 4, 0, 0, 0, 'S', 'i', 'x', 0,  // combo "Six"
                       0xE9, 0x03, 0x99, 0x77, 2, 0, 0, 0, 'x', 0,            // unknown message
                       0,    0};
  EXPECT_TRUE(plain.ExecuteDlgInit((LPVOID)good));
  // The new item is the last one: data run on a window whose list is already filled is added at
  // the end.
  EXPECT_EQ(Items(::GetDlgItem(plain.m_hWnd, IDC_PICK_COMBO), true).back(), "Six");
  EXPECT_TRUE(plain.ExecuteDlgInit(MAKEINTRESOURCE(9999)));  // a template without data
  plain.DestroyWindow();
  sheet.DestroyWindow();
  bar.DestroyWindow();
  dialog.DestroyWindow();
}

// ---- exceptions in handlers -------------------------------------------------------------------
TEST_F(FrameExtrasTest, ExceptionsFromHandlersAreReportedAndTheProgramGoesOn) {
  // Answers the message boxes in place of a person and counts them, so it has to exist before the
  // first handler throws. The count goes 1, 2, 3, stays at 3, then reaches 4.
  quilex::dialogs::MessageBoxAnswerer user;
  LookFrame* f = NewFrame();
  f->MoveWindow(0, 0, 300, 200);
  f->ShowWindow(SW_SHOW);

  // a command handler's exception: a message box, and the frame still works
  f->SendMessage(WM_COMMAND, ID_MAIN_THROW);
  ASSERT_EQ(user.Count(), 1u);
  CString expected = CNotSupportedException().GetMessage();
  EXPECT_EQ(user.Last().call.text, std::string(expected));
  f->SendMessage(WM_COMMAND, ID_MAIN_RUN);
  EXPECT_EQ(g_routed, f);

  // a failed paint: told once, the window validated (no paint storm)
  ThrowingPane pane;
  ASSERT_TRUE(pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), f, 3));
  off::Pump();
  EXPECT_EQ(pane.m_paints, 1);
  EXPECT_EQ(user.Count(), 2u);
  EXPECT_EQ(user.Last().call.text, "paint failed");
  // An update region left behind would bring WM_PAINT again, and with it another box, on the next
  // pump.
  EXPECT_FALSE(pane.GetUpdateRect(nullptr));
  pane.Invalidate();
  off::Pump();
  // A later Invalidate is painted and reported anew, so one failed paint does not stop the window
  // from being painted again.
  EXPECT_EQ(pane.m_paints, 2);
  EXPECT_EQ(user.Count(), 3u);

  // a handler that told the user itself (CUserException): no second box
  pane.SendMessage(WM_COMMAND, ID_MAIN_RUN);
  EXPECT_EQ(user.Count(), 3u);

  // WM_CREATE that throws: the window is not made
  ThrowingPane failing;
  failing.m_throwOnCreate = true;
  EXPECT_FALSE(failing.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), f, 4));
  EXPECT_EQ(failing.m_hWnd, nullptr);
  // The failed creation is reported to the user as well, while the caller just gets FALSE.
  EXPECT_EQ(user.Count(), 4u);
  pane.DestroyWindow();
}

}  // namespace
