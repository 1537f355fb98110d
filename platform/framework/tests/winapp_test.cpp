// The application object: profile, recent files, command line, idle loop.
#include "fixture.h"

#include <platform/msgbox.h>
#include <platform/namedfile.h>
#include <platform/profile.h>
#include <platform/registry.h>
#include <platform/session.h>
#include <platform/testing/savefaults.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FrameworkAppTest : public FrameworkTest {};

void SetArgs(CWinApp& app, std::vector<const char*> args) {
  args.insert(args.begin(), "/usr/bin/notes");
  app.SetCommandLine((int)args.size(), args.data());
}

// The same calls land in the registry with a key, in "<program>.INI" without.
TEST_F(FrameworkAppTest, ProfileFunctionsUseTheRegistryOrTheIniFile) {
  for (bool registry : {true, false}) {
    SCOPED_TRACE(registry ? "registry" : "ini");
    CNoteApp app;
    SetArgs(app, {});
    ASSERT_TRUE(app.InitApplication());
    if (registry) {
      app.SetRegistryKey(IDS_REGKEY);
      EXPECT_STREQ(app.m_pszRegistryKey, "Test Maker");
      EXPECT_STREQ(app.m_pszProfileName, "Notes");
    } else {
      EXPECT_EQ(app.m_pszRegistryKey, nullptr);
      EXPECT_STREQ(app.m_pszProfileName, "notes.INI");
    }
    EXPECT_EQ(app.GetProfileInt("Settings", "Rate", 7), 7u);
    EXPECT_STREQ(app.GetProfileString("Settings", "Name", "none"), "none");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Rate", 25000));
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "rig 2"));
    BYTE blob[] = {0, 1, 0xFE, 0xFF, 7};
    EXPECT_TRUE(app.WriteProfileBinary("Settings", "Blob", blob, sizeof blob));
    EXPECT_EQ(app.GetProfileInt("Settings", "Rate", 7), 25000u);
    EXPECT_STREQ(app.GetProfileString("Settings", "Name"), "rig 2");
    LPBYTE data = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app.GetProfileBinary("Settings", "Blob", &data, &n));
    EXPECT_EQ(std::vector<BYTE>(data, data + n), std::vector<BYTE>(blob, blob + sizeof blob));
    delete[] data;
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", nullptr));
    EXPECT_STREQ(app.GetProfileString("Settings", "Name", "gone"), "gone");
    if (registry) {
      HKEY k = app.GetSectionKey("Settings");
      ASSERT_NE(k, nullptr);
      DWORD v = 0, size = sizeof v, type = 0;
      EXPECT_EQ(RegQueryValueEx(k, "Rate", nullptr, &type, (LPBYTE)&v, &size), ERROR_SUCCESS);
      EXPECT_EQ(v, 25000u);
      RegCloseKey(k);
      EXPECT_FALSE(std::ifstream(home_dir() + "/notes.INI").good());
    } else {
      std::ifstream f(quilex::IniFilePath("notes.INI"));
      std::stringstream s;
      s << f.rdbuf();
      EXPECT_NE(s.str().find("Rate=25000"), std::string::npos) << s.str();
    }
  }
}

TEST_F(FrameworkAppTest, RecentFileListLoadsSavesAndMovesTheLatestToTheTop) {
  {
    CNoteApp app;
    SetArgs(app, {});
    app.InitApplication();
    app.WriteProfileString("Recent File List", "File1", "/d/a.note");
    app.WriteProfileString("Recent File List", "File3", "/d/c.note");  // a gap closes up
    app.LoadStdProfileSettings(3);
    CRecentFileList& mru = *app.m_pRecentFileList;
    ASSERT_EQ(mru.GetSize(), 3);
    EXPECT_STREQ(mru[0], "/d/a.note");
    EXPECT_STREQ(mru[1], "/d/c.note");
    EXPECT_TRUE(mru[2].IsEmpty());
    app.AddToRecentFileList("/d/c.note");
    app.AddToRecentFileList("/d/x.note");
    app.AddToRecentFileList("/d/y.note");  // a.note drops out: the list holds 3
    EXPECT_STREQ(mru[0], "/d/y.note");
    EXPECT_STREQ(mru[1], "/d/x.note");
    EXPECT_STREQ(mru[2], "/d/c.note");
    app.ExitInstance();
  }
  CNoteApp again;
  SetArgs(again, {});
  again.InitApplication();
  again.LoadStdProfileSettings(4);
  EXPECT_STREQ((*again.m_pRecentFileList)[0], "/d/y.note");
  EXPECT_STREQ((*again.m_pRecentFileList)[2], "/d/c.note");
  EXPECT_TRUE((*again.m_pRecentFileList)[3].IsEmpty());
  EXPECT_STREQ(again.GetProfileString("Recent File List", "File4", "none"), "none");
}

// The recent-file list written at the end (its section emptied and written
// again) onto a full disk or into a store that may not be written is the new
// list whole or the old one, in the registry and in an INI file; a list that
// is not saved is told once.
TEST_F(FrameworkAppTest, TheRecentFileListIsSavedWholeOrTold) {
  for (bool registry : {true, false}) {
    SCOPED_TRACE(registry ? "registry" : "ini");
    quilex::dialogs::MessageBoxAnswerer boxes;
    auto start = [&](CNoteApp& app) {
      SetArgs(app, {});
      app.InitApplication();
      if (registry) app.SetRegistryKey(IDS_REGKEY);
      app.LoadStdProfileSettings(8);
    };
    // the new list: eight files; the old one: three others
    auto end = [&](bool changed) {
      CNoteApp app;
      start(app);
      for (int i = 0; i < 8; ++i)
        (*app.m_pRecentFileList)[i] =
            i < (changed ? 8 : 3) ? CString(changed ? "/data/new/run" : "/data/old/run") + char('1' + i) + ".note" : "";
      app.ExitInstance();
    };
    quilex::testing::StoreSaver saver;
    saver.store = registry ? quilex::RegistryStorePath() : quilex::IniFilePath("notes.INI");
    saver.text = [&] {
      CNoteApp app;
      start(app);
      std::string out;
      for (int i = 0; i < 8; ++i) out += std::string((*app.m_pRecentFileList)[i]) + "\n";
      return out;
    };
    saver.told = [&] {
      const auto log = boxes.Log();
      return size_t(std::count_if(log.begin(), log.end(), [](const auto& box) {
        return box.call.text.rfind("The list of recent files could not be saved.\n", 0) == 0;
      }));
    };
    saver.save = [&] {
      const size_t before = saver.told();
      end(true);
      return saver.told() == before;
    };
    saver.reset = [&] { end(false); };
    end(true);
    saver.after = saver.text();
    end(false);
    saver.before = saver.text();
    ASSERT_NE(saver.before, saver.after);
    EXPECT_GE(quilex::testing::ExpectEachStoreCaseWholeOrNot(saver), 3);
  }
}

// A settings store that is damaged (its first bytes zeroed, or pages past
// its header overwritten) is left as it is and the user is told so, not of
// an unspecified error.
TEST_F(FrameworkAppTest, ADamagedStoreIsToldAsDamagedAndKept) {
  using quilex::testing::StoreDamage;
  // a run of the program that opened `file` and saves its recent files
  auto runWith = [&](const std::string& file) {
    CNoteApp app;
    SetArgs(app, {});
    app.InitApplication();
    app.SetRegistryKey(IDS_REGKEY);
    app.LoadStdProfileSettings(4);
    (*app.m_pRecentFileList)[0] = file.c_str();
    app.ExitInstance();
  };
  const std::string store = quilex::RegistryStorePath();
  for (const auto& [what, how] : {std::pair{"its header zeroed", StoreDamage::Header},
                                  std::pair{"pages past its header overwritten", StoreDamage::Pages}}) {
    quilex::CloseRegistryStore();
    std::remove(store.c_str());
    runWith("/data/run1.note");
    // settings enough for many pages: three groups of 2000 values
    const std::string value(40, 'v');
    for (int group = 0; group < 3; ++group) {
      HKEY k = nullptr;
      ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, ("Software\\Damage\\Group" + std::to_string(group)).c_str(), &k),
                ERROR_SUCCESS);
      for (int i = 0; i < 2000; ++i)
        RegSetValueEx(k, ("Value" + std::to_string(i)).c_str(), 0, REG_SZ, (const BYTE*)value.c_str(),
                      (DWORD)value.size() + 1);
      RegCloseKey(k);
    }
    const std::string bytes = quilex::testing::DamageStore(store, how);
    quilex::dialogs::MessageBoxAnswerer boxes;
    runWith("/data/run2.note");
    const auto log = boxes.Log();
    ASSERT_EQ(log.size(), 1u) << what;
    EXPECT_EQ(log[0].call.text,
              "The list of recent files could not be saved.\nThe settings file is damaged and was left as it is (" +
                  store + ").")
        << what;
    std::string after;
    quilex::CloseRegistryStore();
    ASSERT_TRUE(quilex::ReadNamedFile(store.c_str(), after));
    EXPECT_TRUE(after == bytes) << what;
  }
}

// One file has one entry however it is named; the menu shows long paths
// shortened to the list's display length.
// A settings folder that cannot be written is told as what it is: a home
// whose settings folder cannot be made, a settings folder that is read-only,
// and (as root, on a read-only mount of the test's own) a read-only file
// system; never as an unspecified error.
TEST_F(FrameworkAppTest, AReadOnlySettingsFolderIsToldAsWhatItIs) {
  struct Case {
    const char* what;
    bool readOnlyMount;  // else the folder's mode, met as a user that is not root
    bool folderMade;     // the settings folder exists (read-only) rather than being missing
    const char* cause;
  };
  const Case cases[] = {
      {"a read-only home without the settings folder", false, false, "Access to the file was denied."},
      {"a read-only settings folder", false, true, "Access to the file was denied."},
      {"a home on a read-only file system", true, false, "The file is on a read-only file system."},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string home = temp_dir() + "/home" + std::to_string(n++), settings = home + "/.config/quilex";
    ASSERT_TRUE(quilex::MakeDirs(c.folderMade ? settings : home));
    setenv("QUILEX_HOME", settings.c_str(), 1);
    quilex::CloseRegistryStore();
    const std::string store = quilex::RegistryStorePath();
    auto run = [&] {
      quilex::dialogs::MessageBoxAnswerer boxes;
      CNoteApp app;
      SetArgs(app, {});
      app.InitApplication();
      app.SetRegistryKey(IDS_REGKEY);
      app.LoadStdProfileSettings(4);
      (*app.m_pRecentFileList)[0] = "/data/run1.note";
      app.ExitInstance();
      const auto log = boxes.Log();
      return log.size() == 1 ? std::string(log[0].call.text) : "boxes: " + std::to_string(log.size());
    };
    const std::string want =
        "The list of recent files could not be saved.\n" + std::string(c.cause) + " (" + store + ")";
    if (c.readOnlyMount) {
      if (geteuid() != 0) {
        std::printf("[  NOTE    ] %s: left out, a read-only mount of the test's own needs root\n", c.what);
        continue;
      }
      const quilex::testing::ChildStatus s = quilex::testing::RunInChild([&] {
        if (!quilex::testing::OwnMountNamespace() || mount("tmpfs", home.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
          return 2;
        const std::string told = run();
        if (told != want) std::fprintf(stderr, "told: %s\n", told.c_str());
        return told == want ? 0 : 1;
      });
      EXPECT_TRUE(s.ok()) << c.what << ": " << ::testing::PrintToString(s);
      continue;
    }
    const std::string locked = c.folderMade ? settings : home;
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    std::string told;
    {
      quilex::testing::AsPlainUser user;
      told = run();
    }
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(told, want) << c.what;
  }
}

TEST_F(FrameworkAppTest, RecentFilesAreKeptByFullPathAndShownShortened) {
  CNoteApp app;
  SetArgs(app, {});
  app.InitApplication();
  app.LoadStdProfileSettings(4);
  CRecentFileList& mru = *app.m_pRecentFileList;
  EXPECT_EQ(mru.m_nMaxDisplayLength, 30);
  app.AddToRecentFileList("/d/a.note");
  app.AddToRecentFileList("/d/b.note");
  app.AddToRecentFileList("/d/x/../a.note");  // the same file: to the top, no second entry
  EXPECT_STREQ(mru[0], "/d/a.note");
  EXPECT_STREQ(mru[1], "/d/b.note");
  EXPECT_TRUE(mru[2].IsEmpty());
  app.AddToRecentFileList("//d/./b.note");
  EXPECT_STREQ(mru[0], "/d/b.note");
  EXPECT_TRUE(mru[2].IsEmpty());
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  app.AddToRecentFileList("rel.note");  // a name alone is taken in the current folder
  EXPECT_EQ(std::string(mru[0]), std::string(cwd) + "/rel.note");

  struct Case {
    const char* path;
    int max;
    const char* shown;
  } cases[] = {
      {"/home/ann/run.sva", 30, "/home/ann/run.sva"},
      {"/home/ann/experiments/2026/march/run.sva", 30, "/home/.../2026/march/run.sva"},
      {"/home/ann/experiments/2026/march/run.sva", 0, "/home/ann/experiments/2026/march/run.sva"},
      {"/home/ann/experiments/2026/march/run.sva", 20, "/home/.../run.sva"},
      {"/home/ann/a_recording_with_a_very_long_name.sva", 30, "a_recording_with_a_very_long_name.sva"},
      // characters, not bytes, count
      {"/home/ännä/öööö/ëëëë/üüü.sva", 30, "/home/ännä/öööö/ëëëë/üüü.sva"},
  };
  for (const Case& c : cases) {
    CRecentFileList list(0, "Recent File List", "File%d", 1, c.max);
    list[0] = c.path;
    EXPECT_STREQ(list.GetDisplayName(0), c.shown) << c.path << " in " << c.max;
  }
  CRecentFileList list(0, "Recent File List", "File%d", 1, 30);
  list[0] = "/home/ann/experiments/2026/m&m/run.sva";
  EXPECT_STREQ(list.GetMenuText(0), "&1 /home/.../2026/m&&m/run.sva");
}

TEST_F(FrameworkAppTest, CommandLineGivesTheShellCommand) {
  std::string existing = Path("p");  // an existing file named like a flag is a file
  std::ofstream(existing) << "";
  struct Case {
    std::vector<const char*> args;
    int command;
    const char* file;
    const char* printer;
    bool splash;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, "", "", true},
      {{"data.note"}, CCommandLineInfo::FileOpen, "data.note", "", true},
      {{"/home/u/data.note"}, CCommandLineInfo::FileOpen, "/home/u/data.note", "", true},
      {{"-p", "data.note"}, CCommandLineInfo::FilePrint, "data.note", "", true},
      {{"/P", "data.note"}, CCommandLineInfo::FilePrint, "data.note", "", true},
      {{"/pt", "data.note", "Lab printer", "drv", "port"},
       CCommandLineInfo::FilePrintTo,
       "data.note",
       "Lab printer",
       true},
      {{"-nologo", "a.note"}, CCommandLineInfo::FileOpen, "a.note", "", false},
      {{"-rig7"}, CCommandLineInfo::FileNew, "", "", true},  // the program's own flag
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    CNoteApp app;
    SetArgs(app, c.args);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ((int)info.m_nShellCommand, c.command);
    EXPECT_STREQ(info.m_strFileName, c.file);
    EXPECT_STREQ(info.m_strPrinterName, c.printer);
    EXPECT_EQ(!!info.m_bShowSplash, c.splash);
  }
}

TEST_F(FrameworkAppTest, ShellCommandsOpenANewOrNamedDocument) {
  CNoteApp app;
  app.AddDocTemplate(
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView)));
  CCommandLineInfo nothing;
  nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
  EXPECT_TRUE(app.ProcessShellCommand(nothing));
  EXPECT_EQ(g_liveDocs, 0);

  CCommandLineInfo missing;
  missing.m_nShellCommand = CCommandLineInfo::FileOpen;
  missing.m_strFileName = Path("missing.note").c_str();
  EXPECT_FALSE(app.ProcessShellCommand(missing));

  CCommandLineInfo fresh;
  EXPECT_TRUE(app.ProcessShellCommand(fresh));
  EXPECT_EQ(g_liveDocs, 1);
  ASSERT_NE(app.m_pMainWnd, nullptr);
  EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible());
  app.CloseAllDocuments(TRUE);
  EXPECT_EQ(g_liveDocs, 0);
}

// OnIdle runs with 0, 1, ... while it asks for more; a message starts the count again.
TEST_F(FrameworkAppTest, RunCallsOnIdleWithACountThatRestartsAfterAMessage) {
  struct IdleApp : CWinApp {
    std::vector<LONG> counts;
    BOOL OnIdle(LONG n) override {
      counts.push_back(n);
      BOOL more = CWinApp::OnIdle(n);
      if (!more && counts.size() == 2) m_pMainWnd->PostMessage(WM_NULL);
      if (!more && counts.size() == 4) ::PostQuitMessage(5);
      return more;
    }
  } app;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}));
  app.m_pMainWnd = frame;
  EXPECT_EQ(app.Run(), 5);
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 0, 1}));
  frame->DestroyWindow();
}

// A dialog program runs its dialog's loop in InitInstance and ends with it
// (InitInstance returns FALSE): it ends with 0, whatever the last message
// its loop handled carried.
TEST_F(FrameworkAppTest, ADialogProgramClosedNormallyEndsWithZero) {
  struct DialogApp : CWinApp {
    BOOL InitInstance() override {
      auto* frame = new CFrameWnd;  // deletes itself with its window
      if (!frame->Create(nullptr, "Dialog", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100})) return FALSE;
      frame->PostMessage(WM_NULL, 96, 0);  // the dialog loop's last message
      PumpMessage();
      frame->DestroyWindow();
      return FALSE;
    }
  } app;
  std::vector<char*> argv = {(char*)"/usr/bin/dialogs"};
  EXPECT_EQ(AfxWinMain((int)argv.size(), argv.data()), 0);
}

}  // namespace

namespace {

// A whole run: the command line opens a file, closing the main window asks
// to save the modified document, the program ends and the recent files stay.
TEST_F(FrameworkAppTest, ProgramOpensItsFileAndEndsWhenTheMainWindowCloses) {
  std::string path = Path("start.note");
  {
    CNoteDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_text = "from disk";
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  }
  struct App : CNoteApp {
    BOOL InitInstance() override {
      SetRegistryKey("Test Maker");
      LoadStdProfileSettings(4);
      AddDocTemplate(new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                            RUNTIME_CLASS(CNoteView)));
      CCommandLineInfo info;
      ParseCommandLine(info);
      if (!ProcessShellCommand(info)) return FALSE;
      opened = static_cast<CFrameWnd*>(m_pMainWnd)->GetActiveDocument();
      static_cast<CNoteDoc*>(opened)->m_text += " and edited";
      opened->SetModifiedFlag();
      m_pMainWnd->PostMessage(WM_CLOSE);
      return TRUE;
    }
    CDocument* opened = nullptr;
  } app;
  ScriptedUser::answers = {IDYES};
  std::vector<char*> argv = {(char*)"/usr/bin/notes", (char*)path.c_str()};
  EXPECT_EQ(AfxWinMain((int)argv.size(), argv.data()), 0);
  ASSERT_NE(app.opened, nullptr);
  EXPECT_EQ(g_liveDocs, 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  ASSERT_EQ(ScriptedUser::shown.size(), 1u);
  EXPECT_STREQ(app.GetProfileString("Recent File List", "File1"), path.c_str());
  CNoteDoc back;
  back.m_bAutoDelete = FALSE;
  ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
  EXPECT_STREQ(back.m_text, "from disk and edited");
}

}  // namespace
