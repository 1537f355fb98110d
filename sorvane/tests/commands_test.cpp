// The main frame's commands: the event and unit lists (delete all,
// alphabetize) with their menu states, reset, the data-source commands'
// states through a replay and its end, toolbar customization, the manual;
// and the start-up's auto-load of a configuration.
#include "ui_fixture.h"

#include "AppDialogs.h"
#include "ControlView.h"
#include "qzd_writer.h"
#include "resource.h"

#include <sorvane/definitions.h>

#include <platform/commdlg.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/savefaults.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace sorvane_tests {
namespace {

using quilex::dialogs::MessageBoxAnswerer;
namespace off = quilex::offscreen;

// What a command's update handler says of its menu item and button.
struct CommandState : CCmdUI {
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override {
    enabled = on ? 1 : 0;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
};

class SorvaneCommands : public SorvaneUi {
 protected:
  void SetUp() override {
    SorvaneUi::SetUp();
    WriteProfileInt("General", "HasRunBefore", 1);
  }
  void TearDown() override {
    if (app) app->SetHintSink({});
    SorvaneUi::TearDown();
  }
  CommandState State(UINT id) {
    CommandState state;
    state.m_nID = id;
    state.DoUpdate(Frame(), TRUE);
    return state;
  }
  int Enabled(UINT id) { return State(id).enabled; }
  void RecordHints() {
    app->SetHintSink([this](int hint) {
      std::lock_guard<std::mutex> lock(m_cs);
      m_hints.push_back(hint);
    });
  }
  void ClearHints() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_hints.clear();
  }
  int HintCount(int hint) {
    std::lock_guard<std::mutex> lock(m_cs);
    return int(std::count(m_hints.begin(), m_hints.end(), hint));
  }
  std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Doc()->GetEventCount(); ++i) names.push_back(Doc()->GetEventDef(i)->DisplayName());
    return names;
  }

  // A recorded data file of 100 events, each with a spike; empty when it
  // could not be written.
  static std::string WriteReplay(const char* name) {
    using namespace quilex::sorvane::qzdtest;
    QzdWriter writer;
    for (int k = 0; k < 100; ++k) {
      writer.Event(int64_t(k) * 400000, 1);
      writer.Spike(int64_t(k) * 400000 + 400, 1, 1);
    }
    const std::string path = TempPath(name);
    return writer.Save(path) ? path : std::string();
  }

  std::mutex m_cs;
  std::vector<int> m_hints;
};

TEST_F(SorvaneCommands, DeleteAllAndAlphabetizeChangeTheListsAndTheirMenuStates) {
  Launch();
  CSorvaneDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  doc->SetAutoAddEvents(false);
  doc->SetAutoAddUnits(false);
  // Strobes 3, 1, 2: the sort orders events by their value.
  for (int v : {3, 1, 2}) doc->AddEvent(new quilex::sorvane::EventDef(1, v, 0));
  for (int u = 1; u <= 2; ++u) doc->AddUnit(new quilex::sorvane::UnitDef(u, 1));
  ASSERT_EQ(doc->GetResponseCount(), 3);
  EXPECT_EQ(Enabled(ID_EVENTS_DELETEALL), 1);
  EXPECT_EQ(Enabled(ID_UNITS_DELETEALL), 1);
  RecordHints();

  doc->m_iBkgVar = 1;
  Command(ID_EVENTS_ALPHABETIZE);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Strobe 1", "Strobe 2", "Strobe 3"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc->GetResponseDef(i)->m_pEventDef, doc->GetEventDef(i)) << i;
    EXPECT_EQ(doc->GetResponseDef(i)->m_iOrdinal, i) << i;
  }
  EXPECT_EQ(doc->m_iBkgVar, -1);

  doc->m_iBkgVar = 2;
  ClearHints();
  Command(ID_EVENTS_DELETEALL);
  EXPECT_EQ(doc->GetEventCount(), 0);
  EXPECT_EQ(doc->GetResponseCount(), 0);
  EXPECT_EQ(doc->m_iBkgVar, -1);
  EXPECT_GE(HintCount(4), 1);
  EXPECT_EQ(Enabled(ID_EVENTS_DELETEALL), 0);
  EXPECT_EQ(doc->GetUnitCount(), 2);
  ClearHints();
  Command(ID_UNITS_DELETEALL);
  EXPECT_EQ(doc->GetUnitCount(), 0);
  EXPECT_GE(HintCount(5), 1);
  EXPECT_EQ(Enabled(ID_UNITS_DELETEALL), 0);
  // With nothing left, deleting all events still clears the background mark.
  doc->m_iBkgVar = 0;
  ClearHints();
  Command(ID_EVENTS_DELETEALL);
  EXPECT_EQ(doc->m_iBkgVar, -1);
  EXPECT_EQ(HintCount(4), 1);
  ClearHints();
  // The toolbar's Reset and the Tools menu's Reset start the counts afresh.
  Command(ID_TOOLS_RESET_TB);
  EXPECT_EQ(HintCount(15), 1);
  CView* control = Frame()->FindView(kViewControl);
  ASSERT_NE(control, nullptr);
  control->SendMessage(WM_COMMAND, ID_TOOLS_RESET);
  EXPECT_EQ(HintCount(15), 2);
}

// Connect and Replay while nothing flows; Play only while paused, Pause only
// while playing, Stop while a source is open; the end of a replay stops it.
TEST_F(SorvaneCommands, DataSourceCommandsFollowTheSourcesState) {
  Launch();
  const std::string path = WriteReplay("commands.qzd");
  ASSERT_FALSE(path.empty());
  quilex::dialogs::CommonDialogHooks hooks;
  quilex::dialogs::FileDialogRequest asked;
  hooks.file = [&](const quilex::dialogs::FileDialogRequest& request) {
    asked = request;
    return std::optional<quilex::dialogs::FileDialogChoice>(quilex::dialogs::FileDialogChoice{{path}});
  };
  quilex::dialogs::ScopedCommonDialogHooks scoped(hooks);
  struct Expect {
    int connect, replay, play, pause, stop;
  };
  auto check = [&](const char* when, Expect e) {
    EXPECT_EQ(Enabled(ID_DATASOURCE_CONNECT), e.connect) << when;
    EXPECT_EQ(Enabled(ID_DATASOURCE_REPLAY), e.replay) << when;
    EXPECT_EQ(Enabled(ID_DATASOURCE_PLAY), e.play) << when;
    EXPECT_EQ(Enabled(ID_DATASOURCE_PAUSE), e.pause) << when;
    EXPECT_EQ(Enabled(ID_DATASOURCE_STOP), e.stop) << when;
  };
  check("closed", {1, 1, 0, 0, 0});
  Command(ID_DATASOURCE_REPLAY);
  ASSERT_TRUE(app->IsSourceOpen());
  // The replay's file dialog: recorded data files first, then every file.
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[0].description, "Quilex files (*.qzd)");
  EXPECT_EQ(asked.filters[0].patterns, std::vector<std::string>{"*.qzd"});
  EXPECT_EQ(asked.filters[1].description, "All Files (*.*)");
  EXPECT_TRUE(asked.flags & OFN_HIDEREADONLY);
  check("playing", {0, 0, 0, 1, 1});
  Command(ID_DATASOURCE_PAUSE);
  check("paused", {0, 0, 1, 0, 1});
  Command(ID_DATASOURCE_PLAY);
  check("playing again", {0, 0, 0, 1, 1});
  Command(ID_DATASOURCE_STOP);
  EXPECT_FALSE(app->IsSourceOpen());
  check("stopped", {1, 1, 0, 0, 0});
  // The end of a replay (hint 12) stops the road through the control view.
  Command(ID_DATASOURCE_REPLAY);
  ASSERT_TRUE(app->IsSourceOpen());
  Frame()->SendMessage(CMainFrame::WM_VIEW_UPDATE, 12);
  off::Pump();
  EXPECT_FALSE(app->IsSourceOpen());
  check("replay ended", {1, 1, 0, 0, 0});
}

// Records the data road passed over stay in the status bar's idle text.
TEST_F(SorvaneCommands, TheStatusBarTellsOfRecordsPassedOver) {
  Launch();
  Idle();
  auto status = [this] {
    CString text;
    Frame()->m_wndStatusBar.GetWindowText(text);
    return std::string(text);
  };
  EXPECT_EQ(status(), "Ready");
  app->CountPassedOver(1234, "live data source");
  Frame()->SendMessage(CMainFrame::WM_VIEW_UPDATE, 1);
  EXPECT_EQ(status(), "Ready - 1234 records passed over: Sorvane fell behind the data");
}

// The manual opens through the desktop; a missing manual, a missing viewer
// and any other failure each say so.
TEST_F(SorvaneCommands, HelpOpensTheManualOrSaysWhyNot) {
  Launch();
  namespace fs = std::filesystem;
  const std::string dir = session_dir() + "/program/";
  app->m_strProgramDir = dir.c_str();
  const std::string path = dir + "/Manual/SorvaneGuide.pdf";
  MessageBoxAnswerer boxes;
  Command(ID_SV_HELP);  // no such folder
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().call.text, "Cannot find the Sorvane manual at: " + path);
  fs::create_directories(dir + "Manual");
  Command(ID_SV_HELP_FINDER);  // no such file
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last().call.text, "Cannot find the Sorvane manual at: " + path);
  std::ofstream(dir + "Manual/SorvaneGuide.pdf") << "%PDF-1.4\n";
  const char* before = std::getenv("QUILEX_OPENER");
  const std::string kept = before ? before : "";
  ::setenv("QUILEX_OPENER", "/bin/true", 1);
  Command(ID_SV_HELP_CONTEXT);
  EXPECT_EQ(boxes.Count(), 2u) << boxes.Last().call.text;
  ::setenv("QUILEX_OPENER", (session_dir() + "/no-such-viewer").c_str(), 1);
  Command(ID_SV_DEFAULT_HELP);
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes.Last().call.text.rfind("Apparently Adobe Acrobat Reader is not installed on this system.", 0), 0u)
      << boxes.Last().call.text;
  if (before) ::setenv("QUILEX_OPENER", kept.c_str(), 1);
  else ::unsetenv("QUILEX_OPENER");
}

TEST_F(SorvaneCommands, CustomizeShowsTheToolbarsAndCommandsPagesWithoutApply) {
  Launch();
  SetSorvaneDialogsCanRun(true);
  std::string title;
  int pages = -1;
  bool apply = true;
  Steps({[&] { Command(ID_TOOLS_CUSTOMIZE); },
         [&] {
           HWND sheet = Active();
           char text[128] = {};
           ::GetWindowText(sheet, text, sizeof text);
           title = text;
           pages = int(::SendMessage(::GetDlgItem(sheet, AFX_IDC_TAB_CONTROL), TCM_GETITEMCOUNT, 0, 0));
           apply = ::GetDlgItem(sheet, ID_APPLY_NOW) != nullptr;
           ::SendMessage(sheet, WM_COMMAND, IDCANCEL, 0);
         }});
  SetSorvaneDialogsCanRun(false);
  EXPECT_EQ(title, "Customize");
  EXPECT_EQ(pages, 2);
  EXPECT_FALSE(apply);
}

// Start-up opens the auto-load configuration unless the command line names
// one; an auto-load file that is gone leaves a new configuration.
TEST_F(SorvaneCommands, StartUpLoadsTheAutoLoadFileUnlessTheCommandLineNamesOne) {
  Launch();
  const std::string autoFile = session_dir() + "/auto.sva", named = session_dir() + "/named.sva";
  Doc()->m_NHistoBins = 42;
  ASSERT_TRUE(Doc()->OnSaveDocument(autoFile.c_str()));
  Doc()->m_NHistoBins = 24;
  ASSERT_TRUE(Doc()->OnSaveDocument(named.c_str()));
  Close();
  WriteProfileInt("General", "AutoLoadFile", 1);
  WriteProfileString("General", "AutoLoadFileName", autoFile);
  Launch();
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(std::string(Doc()->GetPathName()), autoFile);
  EXPECT_EQ(Doc()->m_NHistoBins, 42);
  Close();
  Launch({named});
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(std::string(Doc()->GetPathName()), named);
  EXPECT_EQ(Doc()->m_NHistoBins, 24);
  Close();
  // Auto-load off: a new configuration.
  WriteProfileInt("General", "AutoLoadFile", 0);
  Launch();
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Doc()->GetPathName().IsEmpty());
  Close();
  WriteProfileInt("General", "AutoLoadFile", 1);
  WriteProfileString("General", "AutoLoadFileName", session_dir() + "/gone.sva");
  MessageBoxAnswerer boxes;
  Launch();
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Doc()->GetPathName().IsEmpty());
}

// A save that cannot be made says so ("Failed to save document." and the
// cause) and keeps the file; the longest name is saved.
TEST_F(SorvaneCommands, AFailedSaveIsToldAndKeepsTheFile) {
  using quilex::testing::SaveFault;
  Launch();
  for (const auto& c : quilex::testing::MakeSaveCases(session_dir(), ".sva", "<CSorvaneDoc/>\n")) {
    MessageBoxAnswerer boxes;
    Doc()->m_NHistoBins = 33;
    Doc()->SetModifiedFlag(TRUE);
    EXPECT_EQ(quilex::testing::RunSaveCase(c, [&] { return Doc()->OnSaveDocument(c.path.c_str()) != FALSE; }),
              c.saves())
        << c.what;
    EXPECT_EQ(Doc()->IsModified() != FALSE, !c.saves()) << c.what;
    if (c.saves()) {
      EXPECT_EQ(boxes.Count(), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(boxes.Count(), 1u) << c.what;
    const std::string text = boxes.Last().call.text;
    EXPECT_EQ(text.rfind("Failed to save document.\n", 0), 0u) << text;
    EXPECT_EQ(text.find("Failed to save document", 1), std::string::npos) << text;  // said once
    EXPECT_NE(text.find(c.fault == SaveFault::FullDisk ? "the disk is full" : "access denied"), std::string::npos)
        << text;
  }
}

// A refused save question opens nothing and keeps the changed configuration.
TEST_F(SorvaneCommands, OpeningAnotherFileRefusedAtTheSaveQuestionOpensNothing) {
  Launch();
  const std::string other = session_dir() + "/other.sva";
  ASSERT_TRUE(Doc()->OnSaveDocument(other.c_str()));
  CSorvaneDoc* doc = Doc();
  doc->SetPathName((session_dir() + "/current.sva").c_str(), FALSE);
  doc->m_NHistoBins = 77;
  doc->SetModifiedFlag(TRUE);
  SetSorvaneDialogsCanRun(true);
  {
    MessageBoxAnswerer boxes({IDCANCEL});
    EXPECT_EQ(app->OpenDocumentFile(other.c_str()), nullptr);
    EXPECT_EQ(boxes.Count(), 1u);
  }
  SetSorvaneDialogsCanRun(false);
  EXPECT_EQ(Doc(), doc);
  EXPECT_EQ(doc->m_NHistoBins, 77);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(std::string(doc->GetPathName()), session_dir() + "/current.sva");
}

// A failed File > Open (a file of another kind, a name that cannot be read,
// a folder) leaves the open configuration as it was: the same document with
// its settings, file name and views, its data road (a replay, paused) open,
// and the next Save writes its own file.  The message says "Failed to open
// document." once, then the cause.
TEST_F(SorvaneCommands, AFailedOpenKeepsTheConfigurationAndItsViews) {
  Launch();
  const std::string replay = WriteReplay("failedopen.qzd");
  ASSERT_FALSE(replay.empty());
  // Records read before the pause still reach the histograms afterwards; a
  // unit they would add on a slow machine is no change of the open's.
  ASSERT_NE(Doc(), nullptr);
  Doc()->SetAutoAddUnits(false);
  {
    quilex::dialogs::CommonDialogHooks hooks;
    hooks.file = [&](const quilex::dialogs::FileDialogRequest&) {
      return std::optional<quilex::dialogs::FileDialogChoice>(quilex::dialogs::FileDialogChoice{{replay}});
    };
    quilex::dialogs::ScopedCommonDialogHooks scoped(hooks);
    Command(ID_DATASOURCE_REPLAY);
    Command(ID_DATASOURCE_PAUSE);
  }
  ASSERT_TRUE(app->IsSourceOpen());
  const std::string own = session_dir() + "/lab.sva";
  CSorvaneDoc* doc = Doc();
  ASSERT_NE(doc, nullptr);
  doc->m_NHistoBins = 41;
  ASSERT_TRUE(doc->DoSave(own.c_str()));
  doc->m_NHistoBins = 42;  // and not saved
  doc->SetModifiedFlag(TRUE);
  const std::string dir = session_dir() + "/cases";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  MessageBoxAnswerer boxes;
  quilex::testing::OpenProgram program;
  program.ownFile = own;
  program.state = [&] {
    CSorvaneDoc* now = Doc();
    int views = 0;
    for (POSITION pos = now ? now->GetFirstViewPosition() : nullptr; pos; now->GetNextView(pos)) ++views;
    CString caption;
    Frame()->GetWindowText(caption);
    return quilex::testing::ProgramState{
        {"document", now == doc ? "the same" : "another"},
        {"file", now ? (LPCTSTR)now->GetPathName() : ""},
        {"settings", now ? now->SaveConfigurationText() : ""},
        {"modified", now && now->IsModified() ? "yes" : "no"},
        {"views", std::to_string(views)},
        {"caption", (LPCTSTR)caption},
        {"data road", !app->IsSourceOpen()    ? "closed"
                      : app->IsSourcePaused() ? "open, paused"
                                              : "open, flowing"},
    };
  };
  program.open = [&](const std::string& path) {
    boxes.Queue(IDNO);  // the changes are not saved first
    return app->OpenDocumentFile(path.c_str()) != nullptr;
  };
  program.save = [&] { return Doc()->DoFileSave() != FALSE; };
  quilex::testing::ExpectFailedOpensKeepTheProgram(
      quilex::testing::MakeFailedOpenCases(dir, ".sva", "These are notes, not a configuration.\n"), program);
  int told = 0;
  for (const auto& box : boxes.Log()) {
    if (box.call.text.rfind("Save changes", 0) == 0) continue;
    ++told;
    EXPECT_EQ(box.call.text.rfind("Failed to open document.\n", 0), 0u) << box.call.text;
    EXPECT_EQ(box.call.text.find("Failed to open document", 1), std::string::npos) << box.call.text;
  }
  EXPECT_EQ(told, 4);
  Command(ID_DATASOURCE_STOP);
  SetSorvaneDialogsCanRun(false);
}

// What Sorvane saves at its end goes in groups, each whole or not at all
// onto a full disk (with more or less room) or into a store that may not be
// written: the window layout (the window's place, the bars with the
// toolbars' contents, the toolbar settings) and Sorvane's settings.  A group
// that is not kept is told once.
TEST_F(SorvaneCommands, TheSettingsAtTheEndAreSavedWholeOrTold) {
  const std::string key = "Software\\Quilex Inc\\Sorvane";
  MessageBoxAnswerer boxes;
  // the new settings: another data folder, auto-load on, the Views toolbar
  // hidden; the old ones: the first folder, auto-load off, every toolbar shown
  auto run = [&](bool changed) {
    Launch();
    app->m_strDataDir = changed ? "/data/new run" : "/data/old";
    app->m_bAutoLoad = changed;
    app->m_strAutoLoadFileName = changed ? "/data/new run/lab.sva" : "/data/old/lab.sva";
    CControlBar* views = Frame()->GetControlBar(IDW_TB_VIEWS);
    ASSERT_NE(views, nullptr);
    Frame()->ShowControlBar(views, changed ? FALSE : TRUE, FALSE);
    Close();
  };
  struct Group {
    const char* told;
    std::vector<std::string> sections;  // the prefixes of its sections
    std::string before, after;
  };
  Group groups[] = {
      {"The window layout could not be saved.\n", {"SorvaneBarState-", "Window Size"}, "", ""},
      {"Sorvane's settings could not be saved.\n", {"General"}, "", ""},
  };
  auto text = [&](const Group& g) {
    std::string out;
    for (const std::string& prefix : g.sections) out += quilex::testing::StoreText(key, prefix) + "\n";
    return out;
  };
  auto told = [&](const Group& g) {
    const auto log = boxes.Log();
    return size_t(
        std::count_if(log.begin(), log.end(), [&](const auto& box) { return box.call.text.rfind(g.told, 0) == 0; }));
  };
  run(true);
  for (Group& g : groups) g.after = text(g);
  run(false);
  for (Group& g : groups) {
    g.before = text(g);
    ASSERT_NE(g.before, g.after) << g.told;
  }
  std::map<const Group*, int> refused;
  for (const auto& c : quilex::testing::MakeStoreCases()) {
    std::vector<size_t> toldBefore;
    for (const Group& g : groups) toldBefore.push_back(told(g));
    quilex::testing::RunStoreCase(c, quilex::RegistryStorePath(), [&] {
      run(true);
      return true;
    });
    for (size_t i = 0; i < std::size(groups); ++i) {
      const Group& g = groups[i];
      const std::string now = text(g);
      if (now == g.after) {
        EXPECT_EQ(told(g), toldBefore[i]) << c.what << ": saved, yet told: " << g.told;
        continue;
      }
      ++refused[&g];
      EXPECT_EQ(now, g.before) << c.what << ": " << g.told;
      EXPECT_EQ(told(g), toldBefore[i] + 1) << c.what << ": " << g.told;
    }
    run(false);  // the old settings again for the next case
    for (const Group& g : groups) ASSERT_EQ(text(g), g.before) << c.what << ": " << g.told;
  }
  // at least the read-only folder and store and the disk without room
  for (const Group& g : groups) EXPECT_GE(refused[&g], 3) << g.told;
}

}  // namespace
}  // namespace sorvane_tests
