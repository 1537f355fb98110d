// Sorvane's start and end on the offscreen backend: the main frame with its
// toolbars, status bar and control view; the first start; the profile values
// written on the way out.
#include "ui_fixture.h"

#include "ControlView.h"
#include "resource.h"

#include <platform/msgbox.h>
#include <platform/offscreen.h>

#include <fstream>
#include <sstream>

namespace sorvane_tests {
namespace {

namespace off = quilex::offscreen;

TEST_F(SorvaneUi, StartsWithTheWorkbookFrameItsToolbarsAndTheControlView) {
  Launch();
  CMainFrame* frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_TRUE(frame->GetWorkbookMode());
  const struct {
    UINT id;
    const char* title;
    int buttons;
  } bars[] = {{IDW_TB_FILE, "File", 9},
              {IDW_TB_DATASOURCE, "Data Source", 5},
              {IDW_TB_EVENTSUNITS, "Events & Units", 7},
              {IDW_TB_VIEWS, "Views", 16}};
  for (const auto& b : bars) {
    auto* bar = dynamic_cast<SECCustomToolBar*>(frame->GetControlBar(b.id));
    ASSERT_NE(bar, nullptr) << b.title;
    CString title;
    bar->GetWindowText(title);
    EXPECT_EQ(std::string(title), b.title);
    EXPECT_EQ(bar->GetBtnCount(), b.buttons) << b.title;
    EXPECT_TRUE(bar->IsWindowVisible()) << b.title;
  }
  EXPECT_EQ(frame->m_wndStatusBar.GetPaneCount(), 4);
  // The document came with its control view, captioned by the view.
  ASSERT_NE(Doc(), nullptr);
  CView* control = frame->FindView(kViewControl);
  ASSERT_NE(control, nullptr);
  CString caption;
  control->GetParentFrame()->GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Control");
  // Hints posted by the workers reach the views through the frame.
  EXPECT_EQ(frame->SendMessage(CMainFrame::WM_VIEW_UPDATE, 16), 0);
}

TEST_F(SorvaneUi, FirstStartWithoutADisplayTakesTheWizardsDefaultsAndClosingWritesTheProfile) {
  Launch();
  ASSERT_TRUE(app->IsFirstRun());
  Idle();  // the posted wizard command ran and did not wait
  EXPECT_EQ(Doc()->m_NHistoBins, 30);
  Close();
  DWORD ran = 0;
  ASSERT_TRUE(ReadProfileInt("General", "HasRunBefore", ran));
  EXPECT_EQ(ran, 1u);
  std::string rect;
  ASSERT_TRUE(ReadProfileString("Window Size", "Rect", rect));
  EXPECT_EQ(rect, "0010 0010 0790 0590");
  std::string dir;
  ASSERT_TRUE(ReadProfileString("General", "DataDir", dir));
  EXPECT_EQ(dir, "C:\\Quilex\\Data");
  Launch();
  EXPECT_FALSE(app->IsFirstRun());
}

// The main window comes back where it was closed, read by the saved value's
// fields (a coordinate of five digits or with a sign), on the monitor it was
// on when that is still there; on a smaller screen or after its monitor has
// gone it opens with its caption and the caption's buttons on the screen,
// shrunk to the work area where it is larger.  What it shows is written back.
TEST_F(SorvaneUi, MainWindowComesBackWhereItWasWithinReach) {
  using quilex::user::MonitorArea;
  const MonitorArea small{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 740}};
  const MonitorArea second{RECT{1024, 0, 2304, 1024}, RECT{1024, 0, 2304, 1024}};
  const MonitorArea wide{RECT{0, 0, 12000, 900}, RECT{0, 0, 12000, 900}};
  const MonitorArea left{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}};
  const MonitorArea right{RECT{1600, 0, 3200, 1000}, RECT{1600, 0, 3200, 1000}};
  // a wide monitor left of the primary one: negative coordinates of five digits
  const MonitorArea leftOfIt{RECT{-12800, -200, 0, 1000}, RECT{-12800, -200, 0, 1000}};
  struct Case {
    const char* saved;
    std::vector<MonitorArea> monitors;
    RECT want;
    const char* written;
  } cases[] = {
      {"1150 0100 1750 0500", {small, second}, {1150, 100, 1750, 500}, "1150 0100 1750 0500"},
      {"1150 0100 1750 0500", {small}, {424, 100, 1024, 500}, "0424 0100 1024 0500"},
      {"10200 0100 10980 0680", {wide}, {10200, 100, 10980, 680}, "10200 0100 10980 0680"},
      {"1512 0150 2392 0682", {left, right}, {1512, 150, 2392, 682}, "1512 0150 2392 0682"},
      {"0100 -300 0880 0280", {small}, {100, 0, 880, 580}, "0100 0000 0880 0580"},
      {"0000 0000 1270 1000", {small}, {0, 0, 1024, 740}, "0000 0000 1024 0740"},
      {"-12000 -150 -11220 0430", {left, leftOfIt}, {-12000, -150, -11220, 430}, "-12000 -150 -11220 0430"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    SCOPED_TRACE(c.monitors.size());
    WriteProfileInt("General", "HasRunBefore", 1);
    WriteProfileString("Window Size", "Rect", c.saved);
    quilex::user::SetMonitors(c.monitors);
    Launch();
    RECT r;
    Frame()->GetWindowRect(&r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.want.left, c.want.top, c.want.right, c.want.bottom}));
    Close();
    std::string written;
    ASSERT_TRUE(ReadProfileString("Window Size", "Rect", written));
    EXPECT_EQ(written, c.written);
  }
  quilex::user::SetMonitors({});
}

// Without a saved place (a first start, a fresh profile) the main window
// opens at the program's own place on the primary monitor's work area,
// wherever that monitor lies: not on a monitor at the screen's origin.
TEST_F(SorvaneUi, MainWindowWithoutASavedPlaceOpensOnThePrimaryMonitor) {
  using quilex::user::MonitorArea;
  const struct {
    const char* what;
    std::vector<MonitorArea> monitors;  // the primary one first
    RECT want;
  } cases[] = {
      {"the primary monitor right of another",
       {{RECT{1280, 0, 3200, 1080}, RECT{1280, 0, 3200, 1040}}, {RECT{0, 0, 1280, 1024}, RECT{0, 0, 1280, 1024}}},
       {1290, 10, 2070, 590}},
      {"the primary monitor below another",
       {{RECT{0, 768, 1920, 1848}, RECT{0, 768, 1920, 1848}}, {RECT{0, 0, 1366, 768}, RECT{0, 0, 1366, 768}}},
       {10, 778, 790, 1358}},
      {"a task bar on the left of the primary monitor",
       {{RECT{0, 0, 1280, 1024}, RECT{48, 0, 1280, 1024}}},
       {58, 10, 838, 590}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteProfileInt("General", "HasRunBefore", 1);
    WriteProfileString("Window Size", "Rect", "");
    quilex::user::SetMonitors(c.monitors);
    Launch();
    RECT r;
    Frame()->GetWindowRect(&r);
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.want.left, c.want.top, c.want.right, c.want.bottom}));
    Close();
  }
  quilex::user::SetMonitors({});
}

// Without a display nobody answers the save question or Save As: Exit keeps
// an untitled configuration's changes by staying open (saying why) and
// saves a configuration that has a file to that file before it closes.
TEST_F(SorvaneUi, ExitWithoutADisplayKeepsUnsavedChanges) {
  WriteProfileInt("General", "HasRunBefore", 1);
  Launch();
  const bool autoAdd = Doc()->m_bAutoAddEvents;
  Command(ID_EVENTS_AUTOADD);
  Doc()->SetModifiedFlag(TRUE);
  quilex::dialogs::MessageBoxAnswerer user;
  Frame()->SendMessage(WM_CLOSE);
  off::Pump();
  ASSERT_NE(Frame(), nullptr) << "closed with the changes unsaved";
  EXPECT_TRUE(Doc()->IsModified());
  ASSERT_EQ(user.Count(), 1u);
  EXPECT_NE(user.Last().call.text.find("stays open"), std::string::npos) << user.Last().call.text;

  const std::string file = session_dir() + "/kept.sva";
  Doc()->SetPathName(file.c_str(), FALSE);
  Frame()->SendMessage(WM_CLOSE);
  off::Pump();
  EXPECT_EQ(app->m_pMainWnd, nullptr) << "the main frame did not close";
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string want = std::string("<m_bAutoAddEvents>") + (autoAdd ? "false" : "true") + "</m_bAutoAddEvents>";
  EXPECT_NE(text.str().find(want), std::string::npos) << text.str();
}

// A configuration opened from its file brings its docked views back with the
// captions the views give them, not the file's name, also when the name
// changes.
TEST_F(SorvaneUi, OpeningAConfigurationKeepsTheDockedViewsCaptions) {
  WriteProfileInt("General", "HasRunBefore", 1);
  Launch();
  const std::string file = session_dir() + "/layout.sva";
  ASSERT_TRUE(Doc()->OnSaveDocument(file.c_str()));
  ASSERT_NE(app->OpenDocumentFile(file.c_str()), nullptr);
  Idle();
  Doc()->SetTitle("renamed.sva");  // the frames hear of the new name
  const struct {
    int kind;
    const char* caption;
  } views[] = {{kViewControl, "Control"}, {kViewEventBar, "Events Activity"}};
  for (const auto& v : views) {
    CView* view = Frame()->FindView(v.kind);
    ASSERT_NE(view, nullptr) << v.caption;
    CString caption;
    view->GetParentFrame()->GetWindowText(caption);
    EXPECT_EQ(std::string(caption), v.caption);
  }
}

// The default layout's columns of docked frames at the left reach from the
// toolbars down to the status bar, in each window size, and the last column
// takes the width the others leave.
TEST_F(SorvaneUi, LeftDockedColumnsFillTheClientArea) {
  WriteProfileInt("General", "HasRunBefore", 1);
  Launch();
  CMainFrame* frame = Frame();
  auto* dock = dynamic_cast<SECDockBar*>(frame->GetControlBar(SEC_IDW_DOCKBAR_LEFT));
  ASSERT_NE(dock, nullptr);
  auto inClient = [&](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  };
  auto check = [&](const std::string& when, bool lastFills) {
    const CRect status = inClient(&frame->m_wndStatusBar);
    const CRect area = inClient(dock);
    EXPECT_EQ(area.bottom, status.top) << when;
    std::vector<std::vector<CRect>> columns(1);
    std::vector<int> firstIndex(1, -1);
    for (size_t i = 0; i < dock->m_arrBars.size(); ++i) {
      const CDockBar::Entry& entry = dock->m_arrBars[i];
      if (entry.IsBreak() && !columns.back().empty()) {
        columns.emplace_back();
        firstIndex.push_back(-1);
      }
      if (entry.pBar && entry.pBar->IsWindowVisible()) {
        if (columns.back().empty()) firstIndex.back() = int(i);
        columns.back().push_back(inClient(entry.pBar));
      }
    }
    if (columns.back().empty()) columns.pop_back();
    ASSERT_EQ(columns.size(), 3u) << when;
    // The relayout re-flows the last column's row: the one its first bar heads.
    EXPECT_EQ(CMainFrame::ReadDockRows(dock).lastRowFirstIndex, firstIndex[2]) << when;
    for (const auto& column : columns) {
      EXPECT_LE(column.front().top, area.top) << when;
      EXPECT_EQ(column.back().bottom, area.bottom) << when;
      for (size_t i = 1; i < column.size(); ++i) {
        EXPECT_GE(column[i].top, column[i - 1].bottom) << when;
        EXPECT_EQ(column[i].Width(), column[0].Width()) << when;
      }
    }
    // Where the first two columns leave room, the last one fills it; where
    // they leave none (the width less both and their splitters, less 10
    // pixels, is not positive) the relayout leaves the last column as it is.
    CRect client;
    frame->GetClientRect(&client);
    const bool room = CMainFrame::LastRowThickness(CMainFrame::ReadDockRows(dock).thickness, client.Width()) > 0;
    EXPECT_EQ(room, lastFills) << when;
    if (lastFills) {
      EXPECT_EQ(columns.back().front().right, area.right) << when;
    }
  };
  for (CSize size : {CSize(780, 580), CSize(1280, 1000), CSize(1000, 700), CSize(640, 480)}) {
    frame->MoveWindow(0, 0, size.cx, size.cy);
    Idle();
    check(std::to_string(size.cx) + " wide", size.cx >= 1000);
  }
  // Closing frames of the first column gives their height to the others.
  frame->MoveWindow(0, 0, 1000, 700);
  Idle();
  for (int kind : {kViewUnitBar, kViewEventSel}) {
    CView* view = frame->FindView(kind);
    ASSERT_NE(view, nullptr) << kind;
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    Idle();
    check("closed " + std::to_string(kind), true);
  }
}

// The views float where a screen of 1280 x 1024 centres them; on a screen of
// 800 x 600 each floating view shows its caption and the caption's buttons.
TEST_F(SorvaneUi, FloatingViewsOnASmallScreenShowTheirCaption) {
  using quilex::user::MonitorArea;
  quilex::user::SetScreenSize(800, 600);
  quilex::user::SetMonitors({MonitorArea{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 570}}});
  WriteProfileInt("General", "HasRunBefore", 1);
  WriteProfileString("Window Size", "Rect", "0000 0000 0800 0570");
  Launch();
  for (UINT view : {ID_VIEW_BINNINGOPTIONS, ID_VIEW_DATASOURCE, ID_VIEW_EVENTS, ID_VIEW_UNITS, ID_VIEW_PEH, ID_VIEW_TC,
                    ID_VIEW_PEHGRID, ID_VIEW_TCNUMER})
    Command(view);
  Idle();
  int floating = 0;
  for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(h) || ::GetWindow(h, GW_OWNER) != Frame()->m_hWnd) continue;
    ++floating;
    RECT r;
    ::GetWindowRect(h, &r);
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                 std::to_string(r.bottom));
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.top + ::GetSystemMetrics(SM_CYSMCAPTION), 570);
  }
  EXPECT_GE(floating, 8);
  Close();
  quilex::user::SetMonitors({});
}
}  // namespace
}  // namespace sorvane_tests
