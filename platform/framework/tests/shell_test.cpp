// The application's shell file types, and the message box and dropped files
// of a window object.
#include "fixture.h"

#include <platform/msgbox.h>
#include <platform/process.h>
#include <platform/registry.h>
#include <platform/views.h>

namespace {

#define IDR_PLAIN 210  // a template whose strings name no file type

bool Strings(UINT id, CString& out) {
  if (id == IDR_NOTE) out = "Notes\nNote\nNote\nNote files (*.note)\n.note;.nt\nNotes.Document\nNote Document";
  else if (id == IDR_PLAIN) out = "Plain\nPlain\nPlain\n\n\n\n";
  else return false;
  return true;
}

// The default value of HKEY_CLASSES_ROOT\<key>, or "(none)".
std::string ClassValue(const char* key) {
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return "(none)";
  char buf[4200] = {};
  DWORD size = sizeof buf - 1, type = 0;
  LSTATUS st = RegQueryValueEx(h, nullptr, nullptr, &type, (LPBYTE)buf, &size);
  RegCloseKey(h);
  return st == ERROR_SUCCESS && type == REG_SZ ? std::string(buf) : "(none)";
}

class ShellTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    quilex::SetLoadStringHook(&Strings);
    app_ = new CNoteApp;
    app_->AddDocTemplate(
        new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView)));
    app_->AddDocTemplate(new CSingleDocTemplate(IDR_PLAIN, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                                RUNTIME_CLASS(CNoteView)));
  }
  void TearDown() override {
    app_->CloseAllDocuments(TRUE);
    delete app_;
    FrameworkTest::TearDown();
  }
  CNoteApp* app_ = nullptr;
};

TEST_F(ShellTest, ShellFileTypesNameTheProgramForEachExtension) {
  char exe[4096] = {};
  GetModuleFileName(nullptr, exe, sizeof exe - 1);
  const std::string program = std::string("\"") + exe + "\"";
  for (BOOL compat : {FALSE, TRUE}) {
    SCOPED_TRACE(compat ? "with print commands" : "open only");
    RegDeleteTree(HKEY_CLASSES_ROOT, "Notes.Document");
    app_->EnableShellOpen();
    app_->RegisterShellFileTypes(compat);
    EXPECT_EQ(ClassValue(".note"), "Notes.Document");
    EXPECT_EQ(ClassValue(".nt"), "Notes.Document");
    EXPECT_EQ(ClassValue("Notes.Document"), "Note Document");
    EXPECT_EQ(ClassValue("Notes.Document\\shell\\open\\command"), program + " \"%1\"");
    EXPECT_EQ(ClassValue("Notes.Document\\shell\\print\\command"), compat ? program + " /p \"%1\"" : "(none)");
    EXPECT_EQ(ClassValue("Notes.Document\\shell\\printto\\command"),
              compat ? program + " /pt \"%1\" \"%2\" \"%3\" \"%4\"" : "(none)");
  }
  // The template without a type registers nothing.
  EXPECT_EQ(ClassValue("Plain"), "(none)");
}

TEST_F(ShellTest, WindowMessageBoxIsOwnedByTheWindowAndNamedAfterTheApplication) {
  CFrameWnd* frame = new CNoteFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  quilex::dialogs::MessageBoxAnswerer boxes({IDNO, IDOK, IDOK});
  EXPECT_EQ(frame->MessageBox("Keep it?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(frame->MessageBox("Done."), IDOK);
  EXPECT_EQ(AfxMessageBox("Also done."), IDOK);
  const auto log = boxes.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].call.owner, frame->m_hWnd);
  EXPECT_EQ(log[0].call.caption, "Question");
  EXPECT_EQ(log[0].call.type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(log[1].call.owner, frame->m_hWnd);
  EXPECT_EQ(log[1].call.caption, "Notes");  // the application's name
  EXPECT_EQ(log[1].call.type, (UINT)MB_OK);
  EXPECT_EQ(log[2].call.caption, "Notes");
  frame->DestroyWindow();
}

TEST_F(ShellTest, WindowTakesDroppedFilesOnlyWhileItAcceptsThem) {
  CFrameWnd* frame = new CNoteFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Target", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  EXPECT_FALSE(quilex::framework::AcceptsFiles(frame->m_hWnd));
  frame->DragAcceptFiles();
  EXPECT_TRUE(quilex::framework::AcceptsFiles(frame->m_hWnd));
  frame->DragAcceptFiles(FALSE);
  EXPECT_FALSE(quilex::framework::AcceptsFiles(frame->m_hWnd));
  EXPECT_FALSE(quilex::framework::DropFiles(frame->m_hWnd, {temp_dir() + "/a.note"}, POINT{5, 5}));
  frame->DestroyWindow();
}

}  // namespace
