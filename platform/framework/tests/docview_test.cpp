// Documents, templates, frames and command routing.
#include "fixture.h"

#include <platform/menu.h>
#include <platform/testing/failedopen.h>
#include <platform/testing/savefaults.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FrameworkDocViewTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    app_ = new CNoteApp;
    tmpl_ =
        new CMultiDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView));
    app_->AddDocTemplate(tmpl_);
  }
  void TearDown() override {
    app_->CloseAllDocuments(TRUE);
    delete app_;
    EXPECT_EQ(g_liveDocs, 0);
    FrameworkTest::TearDown();
  }
  CNoteDoc* NewDoc() { return static_cast<CNoteDoc*>(tmpl_->OpenDocumentFile(nullptr)); }
  static CNoteView* ViewOf(CDocument* d) {
    POSITION pos = d->GetFirstViewPosition();
    return static_cast<CNoteView*>(d->GetNextView(pos));
  }
  static std::string Slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  CNoteApp* app_ = nullptr;
  CMultiDocTemplate* tmpl_ = nullptr;
};

TEST_F(FrameworkDocViewTest, TemplateStringsNameDocumentsAndMatchFiles) {
  CString s;
  EXPECT_TRUE(tmpl_->GetDocString(s, CDocTemplate::filterExt));
  EXPECT_STREQ(s, ".note");
  EXPECT_TRUE(tmpl_->GetDocString(s, CDocTemplate::regFileTypeName));
  EXPECT_STREQ(s, "Note Document");
  CNoteDoc* a = NewDoc();
  CNoteDoc* b = NewDoc();
  ASSERT_TRUE(a && b);
  EXPECT_STREQ(a->GetTitle(), "Note1");
  EXPECT_STREQ(b->GetTitle(), "Note2");
  // the frame made by the template shows the document through a view
  CNoteView* v = ViewOf(a);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetDocument(), a);
  CFrameWnd* f = v->GetParentFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetActiveView(), v);
  EXPECT_EQ(f->GetActiveDocument(), a);
  EXPECT_EQ(v->m_updates, std::vector<LPARAM>{0});  // the initial update
  CDocument* match = nullptr;
  EXPECT_EQ(tmpl_->MatchDocType("/x/y.NOTE", match), CDocTemplate::yesAttemptNative);
  EXPECT_EQ(tmpl_->MatchDocType("/x/y.txt", match), CDocTemplate::yesAttemptForeign);
  EXPECT_EQ(match, nullptr);
}

TEST_F(FrameworkDocViewTest, SavedDocumentReopensThroughItsTemplate) {
  std::string path = Path("first.note");
  CNoteDoc* d = NewDoc();
  d->m_text = "spikes";
  d->m_count = 42;
  d->SetModifiedFlag();
  ASSERT_TRUE(d->DoSave(path.c_str()));
  EXPECT_FALSE(d->IsModified());
  EXPECT_STREQ(d->GetTitle(), "first.note");
  EXPECT_STREQ(d->GetPathName(), path.c_str());
  d->OnCloseDocument();
  EXPECT_EQ(g_liveDocs, 0);

  auto* r = static_cast<CNoteDoc*>(app_->OpenDocumentFile(path.c_str()));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->m_text, "spikes");
  EXPECT_EQ(r->m_count, 42);
  EXPECT_FALSE(r->IsModified());
  EXPECT_STREQ(r->GetTitle(), "first.note");
  CString title;
  ViewOf(r)->GetParentFrame()->GetWindowText(title);
  EXPECT_STREQ(title, "first.note - Notes");
  // opening it again finds the open document
  EXPECT_EQ(app_->OpenDocumentFile(path.c_str()), r);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
}

TEST_F(FrameworkDocViewTest, RecentFilesOpenByCommandAndAFileThatIsGoneLeavesTheList) {
  app_->LoadStdProfileSettings(4);
  std::string path = Path("recent.note");
  CNoteDoc* d = NewDoc();
  ASSERT_TRUE(d->DoSave(path.c_str()));  // a saved file joins the list
  d->OnCloseDocument();
  app_->AddToRecentFileList(Path("gone.note").c_str());
  CRecentFileList& mru = *app_->m_pRecentFileList;
  EXPECT_STREQ(mru[1], path.c_str());
  EXPECT_TRUE(app_->OnCmdMsg(ID_FILE_MRU_FILE1 + 1, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_liveDocs, 1);
  EXPECT_STREQ(mru[0], path.c_str());  // opened: at the top again
  EXPECT_TRUE(app_->OnCmdMsg(ID_FILE_MRU_FILE1 + 1, CN_COMMAND, nullptr, nullptr));
  EXPECT_STREQ(mru[0], path.c_str());
  EXPECT_TRUE(mru[1].IsEmpty());                                                      // gone.note could not be opened
  EXPECT_FALSE(app_->OnCmdMsg(ID_FILE_MRU_FILE1 + 3, CN_COMMAND, nullptr, nullptr));  // an empty slot
  // a file that is open already comes to the top when opened again
  std::string other = Path("other.note");
  CNoteDoc* o = NewDoc();
  ASSERT_TRUE(o->DoSave(other.c_str()));
  EXPECT_STREQ(mru[0], other.c_str());
  EXPECT_TRUE(app_->OnCmdMsg(ID_FILE_MRU_FILE1 + 1, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_liveDocs, 2);
  EXPECT_STREQ(mru[0], path.c_str());
  EXPECT_NE(app_->OpenDocumentFile(other.c_str()), nullptr);
  EXPECT_EQ(g_liveDocs, 2);
  EXPECT_STREQ(mru[0], other.c_str());
}

TEST_F(FrameworkDocViewTest, FileMenuListsRecentFilesNumberedAndOpensTheOneChosen) {
  app_->LoadStdProfileSettings(4);
  app_->m_pRecentFileList->m_nMaxDisplayLength = 0;  // whole paths: the folder is the test's
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
  AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  AppendMenu(file, MF_STRING, ID_APP_EXIT, "E&xit");
  auto items = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(file); ++i) {
      char text[256] = "";
      GetMenuString(file, (UINT)i, text, sizeof text, MF_BYPOSITION);
      const bool grey = GetMenuState(file, (UINT)i, MF_BYPOSITION) & MF_GRAYED;
      out.push_back(std::string(grey ? "(grey) " : "") + text);
    }
    return out;
  };
  CNoteDoc* d = NewDoc();
  CFrameWnd* frame = ViewOf(d)->GetParentFrame();
  // the list is empty: the placeholder stays, greyed
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"(grey) Recent File", "", "E&xit"}));

  const std::string a = Path("a&b.note"), b = Path("b.note");
  std::string aText = a;
  aText.replace(aText.find("a&b"), 3, "a&&b");  // the path's own ampersand is no mnemonic
  ASSERT_TRUE(d->DoSave(a.c_str()));
  CNoteDoc* e = NewDoc();
  ASSERT_TRUE(e->DoSave(b.c_str()));
  d->OnCloseDocument();
  e->OnCloseDocument();
  frame = ViewOf(NewDoc())->GetParentFrame();
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + b, "&2 " + aText, "", "E&xit"}));
  EXPECT_EQ(GetMenuItemID(file, 1), (UINT)ID_FILE_MRU_FILE1 + 1);

  // choosing the second opens it and brings it to the top
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + aText, "&2 " + b, "", "E&xit"}));

  // a file that is gone is dropped when chosen, from the menu and the profile
  ASSERT_EQ(::unlink(b.c_str()), 0);
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
  frame->SendMessage(WM_INITMENUPOPUP, (WPARAM)file, 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"&1 " + aText, "", "E&xit"}));
  app_->SaveStdProfileSettings();
  EXPECT_STREQ(app_->GetProfileString("Recent File List", "File1", ""), a.c_str());
  EXPECT_STREQ(app_->GetProfileString("Recent File List", "File2", "none"), "none");
  DestroyMenu(file);
}

TEST_F(FrameworkDocViewTest, UnreadableFileOpensNothingAndSaysWhy) {
  std::string path = Path("bad.note");
  std::ofstream(path) << "\x05";  // a string length with no text behind it
  EXPECT_EQ(app_->OpenDocumentFile(path.c_str()), nullptr);
  EXPECT_EQ(app_->OpenDocumentFile(Path("missing.note").c_str()), nullptr);
  EXPECT_EQ(g_liveDocs, 0);
  ASSERT_EQ(ScriptedUser::shown.size(), 2u);
  EXPECT_NE(ScriptedUser::shown[0].find("bad.note"), std::string::npos);
  // a name of thousands of characters is quoted by its start and its own
  // name, so that the box that says so fits on the screen
  std::string deep = Path("");
  while (deep.size() < 4000) deep += "/a-folder-of-the-recordings";
  EXPECT_EQ(app_->OpenDocumentFile((deep + "/report.note").c_str()), nullptr);
  ASSERT_EQ(ScriptedUser::shown.size(), 3u);
  const std::string& said = ScriptedUser::shown[2];
  EXPECT_EQ(said.rfind("Could not open \"" + deep.substr(0, 40), 0), 0u) << said.substr(0, 300);
  EXPECT_NE(said.find("-recordings/report.note\"."), std::string::npos) << said.substr(0, 300);
  EXPECT_LT(said.size(), 500u);
}

TEST_F(FrameworkDocViewTest, FailedSaveLeavesTheOldFileAsItWas) {
  std::string path = Path("keep.note");
  CNoteDoc* d = NewDoc();
  d->m_text = "old";
  ASSERT_TRUE(d->DoSave(path.c_str()));
  std::string before = Slurp(path);
  d->m_text = "new";
  d->SetModifiedFlag();
  d->m_failSave = true;
  EXPECT_FALSE(d->DoFileSave());
  EXPECT_TRUE(d->IsModified());
  EXPECT_EQ(Slurp(path), before);
  EXPECT_FALSE(std::ifstream(path + ".saving").good());
  // a save that works keeps the file's permissions
  ::chmod(path.c_str(), 0640);
  d->m_failSave = false;
  EXPECT_TRUE(d->DoFileSave());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(Slurp(path), before);
}

TEST_F(FrameworkDocViewTest, ReadOnlyFileAsksForANewName) {
  std::string path = Path("ro.note"), other = Path("other.note");
  CNoteDoc* d = NewDoc();
  ASSERT_TRUE(d->DoSave(path.c_str()));
  ::chmod(path.c_str(), 0444);
  d->SetModifiedFlag();
  ScriptedUser::names = {"", other};
  EXPECT_FALSE(d->DoFileSave());  // dialog cancelled
  EXPECT_TRUE(d->IsModified());
  EXPECT_TRUE(d->DoFileSave());
  EXPECT_STREQ(d->GetPathName(), other.c_str());
}

// A document is saved whole or not at all: a full disk, a read-only folder
// and a read-only file keep the file and the modified flag and say why; the
// longest name is saved.
TEST_F(FrameworkDocViewTest, SavesKeepTheFileOrReplaceItWhole) {
  using quilex::testing::SaveFault;
  CNoteDoc* d = NewDoc();
  d->m_text = std::string(64, 'n').c_str();
  ASSERT_EQ(::mkdir(Path("cases").c_str(), 0700), 0);
  for (const auto& c : quilex::testing::MakeSaveCases(Path("cases"), ".note", "old")) {
    ScriptedUser::shown.clear();
    d->SetModifiedFlag();
    EXPECT_EQ(quilex::testing::RunSaveCase(c, [&] { return d->DoSave(c.path.c_str()) != FALSE; }), c.saves()) << c.what;
    EXPECT_EQ(d->IsModified() != FALSE, !c.saves()) << c.what;
    if (c.saves()) {
      EXPECT_TRUE(ScriptedUser::shown.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(ScriptedUser::shown.size(), 1u) << c.what;
    EXPECT_NE(ScriptedUser::shown[0].find(c.fault == SaveFault::FullDisk ? "The disk is full." : "was denied"),
              std::string::npos)
        << ScriptedUser::shown[0];
  }
}

// Closing the frame of a modified document asks to save it; only "no" or a
// save that worked lets it go.
TEST_F(FrameworkDocViewTest, ClosingAModifiedDocumentAsksToSave) {
  struct Case {
    const char* what;
    int answer;
    const char* fileName;  // file dialog ("" cancels), for the untitled document
    bool failSave;
    bool closes;
  } cases[] = {
      {"cancel", IDCANCEL, nullptr, false, false},
      {"yes, dialog cancelled", IDYES, "", false, false},
      {"yes, save fails", IDYES, "saved.note", true, false},
      {"yes, no such folder", IDYES, "no/such/folder/x.note", false, false},
      {"no", IDNO, nullptr, false, true},
      {"yes, saved", IDYES, "saved.note", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser::Install();
    CNoteDoc* d = NewDoc();
    d->m_text = "unsaved";
    d->m_failSave = c.failSave;
    d->SetModifiedFlag();
    ScriptedUser::answers = {c.answer};
    if (c.fileName) ScriptedUser::names = {*c.fileName ? Path(c.fileName) : std::string()};
    int live = g_liveDocs;
    CFrameWnd* f = ViewOf(d)->GetParentFrame();
    f->SendMessage(WM_CLOSE);
    ASSERT_GE(ScriptedUser::shown.size(), 1u);
    EXPECT_NE(ScriptedUser::shown[0].find("Note"), std::string::npos);
    if (c.closes) {
      EXPECT_EQ(g_liveDocs, live - 1);
    } else {
      EXPECT_EQ(g_liveDocs, live);
      EXPECT_TRUE(d->IsModified());
      EXPECT_TRUE(::IsWindow(f->m_hWnd));
      d->SetModifiedFlag(FALSE);
      d->OnCloseDocument();
    }
  }
  EXPECT_TRUE(std::ifstream(Path("saved.note")).good());
}

TEST_F(FrameworkDocViewTest, UpdateAllViewsSkipsTheSenderAndCarriesTheHint) {
  CNoteDoc* d = NewDoc();
  CNoteView* first = ViewOf(d);
  auto* second = new CNoteView;
  d->AddView(second);
  d->UpdateAllViews(first, 7);
  d->UpdateAllViews(nullptr, 9);
  EXPECT_EQ(first->m_updates, (std::vector<LPARAM>{0, 9}));
  EXPECT_EQ(second->m_updates, (std::vector<LPARAM>{7, 9}));
  d->RemoveView(second);
  EXPECT_EQ(second->GetDocument(), nullptr);
  delete second;
}

TEST_F(FrameworkDocViewTest, CommandsGoToViewDocumentFrameApplicationFirstHandlerWins) {
  CNoteDoc* d = NewDoc();
  CFrameWnd* f = ViewOf(d)->GetParentFrame();
  // through the window's WM_COMMAND, as a menu item sends it
  f->SendMessage(WM_COMMAND, ID_TEST_ALL, 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"view", "doc", "frame", "app"}));
  g_trace.clear();
  f->SendMessage(WM_COMMAND, ID_TEST_FIRST, 0);
  EXPECT_EQ(g_trace, std::vector<std::string>{"doc"});
  g_trace.clear();
  EXPECT_TRUE(f->OnCmdMsg(ID_TEST_APP, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_trace, std::vector<std::string>{"app"});
  EXPECT_FALSE(f->OnCmdMsg(ID_TEST_NONE, CN_COMMAND, nullptr, nullptr));
}

TEST_F(FrameworkDocViewTest, CommandUiUpdatesEnableAndCheckThroughTheRoute) {
  struct RecordingCmdUI : CCmdUI {
    int enabled = -1, checked = -1;
    void Enable(BOOL b) override {
      CCmdUI::Enable(b);
      enabled = b ? 1 : 0;
    }
    void SetCheck(int n) override { checked = n; }
  };
  CNoteDoc* d = NewDoc();
  CFrameWnd* f = ViewOf(d)->GetParentFrame();
  struct Case {
    UINT id;
    int enabled, checked;
  } cases[] = {
      {ID_TEST_UPDATE, 0, 1},  // the document's update handler
      {ID_TEST_APP, 1, -1},    // a command handler in the application enables it
      {ID_TEST_NONE, 0, -1},   // no handler: disabled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingCmdUI ui;
    ui.m_nID = c.id;
    ui.DoUpdate(f, TRUE);
    EXPECT_EQ(ui.enabled, c.enabled);
    EXPECT_EQ(ui.checked, c.checked);
  }
  EXPECT_TRUE(g_trace.empty());  // asking for a handler runs none
}

TEST_F(FrameworkDocViewTest, SingleDocumentTemplateReusesItsDocumentAfterAsking) {
  auto* sdi =
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView));
  app_->AddDocTemplate(sdi);
  auto* d = static_cast<CNoteDoc*>(sdi->OpenDocumentFile(nullptr));
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->GetTitle(), "Note");
  EXPECT_NE(app_->m_pMainWnd, nullptr);
  d->m_text = "x";
  d->SetModifiedFlag();
  ScriptedUser::answers = {IDCANCEL};
  EXPECT_EQ(sdi->OpenDocumentFile(nullptr), nullptr);
  EXPECT_STREQ(d->m_text, "x");
  ScriptedUser::answers = {IDNO};
  EXPECT_EQ(sdi->OpenDocumentFile(nullptr), d);
  EXPECT_TRUE(d->m_text.IsEmpty());
  EXPECT_EQ(g_liveDocs, 1);
}

// A failed File > Open (a file of another kind, a name that cannot be read,
// a folder) leaves the program as it was: the document with its unsaved
// edits, its file name, title and modified flag, its frame and caption, and
// the next Save writes the document's own file.  In a single-document
// program the document is reused for Open; in a multi-document one the new
// document and frame go again.
TEST_F(FrameworkDocViewTest, AFailedOpenLeavesTheProgramAsItWas) {
  auto* sdi =
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView));
  app_->AddDocTemplate(sdi);
  for (CDocTemplate* t : {static_cast<CDocTemplate*>(sdi), static_cast<CDocTemplate*>(tmpl_)}) {
    const bool single = t == sdi;
    SCOPED_TRACE(single ? "single document" : "multiple documents");
    const std::string own = Path(single ? "own-sdi.note" : "own-mdi.note");
    auto* d = static_cast<CNoteDoc*>(t->OpenDocumentFile(nullptr));
    ASSERT_NE(d, nullptr);
    d->m_text = "spikes";
    d->m_count = 7;
    ASSERT_TRUE(d->DoSave(own.c_str()));
    d->m_text = "spikes, edited";  // and not saved
    d->SetModifiedFlag();
    CFrameWnd* frame = ViewOf(d)->GetParentFrame();
    const std::string dir = Path(single ? "sdi-cases" : "mdi-cases");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    quilex::testing::OpenProgram program;
    program.ownFile = own;
    program.state = [&] {
      CString caption;
      frame->GetWindowText(caption);
      return quilex::testing::ProgramState{
          {"file", (LPCTSTR)d->GetPathName()},
          {"title", (LPCTSTR)d->GetTitle()},
          {"contents", std::string(d->m_text) + "/" + std::to_string(d->m_count)},
          {"modified", d->IsModified() ? "yes" : "no"},
          {"caption", (LPCTSTR)caption},
          {"documents",
           std::to_string(g_liveDocs) + " live, " + std::to_string(app_->GetOpenDocumentCount()) + " open"},
          {"views", std::to_string(ViewOf(d) ? 1 : 0)},
      };
    };
    program.open = [&](const std::string& path) {
      ScriptedUser::answers = {IDNO};  // the edits are not saved first
      return t->OpenDocumentFile(path.c_str()) != nullptr;
    };
    program.save = [&] {
      d->OnFileSave();
      return !d->IsModified();
    };
    quilex::testing::ExpectFailedOpensKeepTheProgram(
        quilex::testing::MakeFailedOpenCases(dir, ".note", "These are notes, not a document.\n"), program);
    // what Save wrote is the document as it was
    d->OnCloseDocument();
    auto* again = static_cast<CNoteDoc*>(tmpl_->OpenDocumentFile(own.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->m_text, "spikes, edited");
    again->OnCloseDocument();
  }
}

}  // namespace
