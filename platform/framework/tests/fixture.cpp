/*
 * Backs the framework tests with a note document whose handlers log to g_trace, and with scripted
 * replies in place of real dialogs. SetUp installs the string table and both dialog handlers,
 * which then consume the static queues a test fills. Those queues outlive a test, so Install
 * empties them.
 */
#include "fixture.h"

std::vector<std::string> g_trace;
int g_liveDocs = 0;
std::vector<int> ScriptedUser::answers;
std::vector<std::string> ScriptedUser::shown;
std::vector<std::string> ScriptedUser::names;

// ON_COMMAND_EX lets OnAll return FALSE to pass the command on; a plain ON_COMMAND handler ends
// the routing.
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
ON_COMMAND_EX(ID_TEST_ALL, OnAll)
ON_COMMAND(ID_TEST_FIRST, OnFirst)
ON_UPDATE_COMMAND_UI(ID_TEST_UPDATE, OnUpdateTest)
END_MESSAGE_MAP()

void CNoteDoc::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Throws before anything reaches the archive, so the save fails on demand.
    if (m_failSave) AfxThrowArchiveException(CArchiveException::genericException, nullptr);
    ar << m_text << m_count;
  } else {
    ar >> m_text >> m_count;
  }
}

IMPLEMENT_DYNCREATE(CNoteView, CView)
BEGIN_MESSAGE_MAP(CNoteView, CView)
ON_COMMAND_EX(ID_TEST_ALL, OnAll)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CNoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CNoteFrame, CFrameWnd)
ON_COMMAND_EX(ID_TEST_ALL, OnAll)
ON_COMMAND(ID_TEST_FIRST, OnFirst)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CNoteApp, CWinApp)
ON_COMMAND_EX(ID_TEST_ALL, OnAll)
ON_COMMAND(ID_TEST_APP, OnApp)
ON_COMMAND(ID_TEST_FIRST, OnApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

namespace {
bool Strings(UINT id, CString& out) {
  // Newlines separate the template's substrings, so their order matters: ".note" is the fifth,
  // filterExt.
  static const std::map<UINT, const char*> table = {
      {IDR_NOTE, "Notes\nNote\nNote\nNote files (*.note)\n.note\nNotes.Document\nNote Document"},
      {IDS_REGKEY, "Test Maker"},
  };
  auto it = table.find(id);
  if (it == table.end()) return false;
  out = it->second;
  return true;
}
int Box(LPCTSTR text, UINT) {
  ScriptedUser::shown.push_back(text);
  // The text is recorded even when no answer is queued.
  if (ScriptedUser::answers.empty()) return IDOK;
  int a = ScriptedUser::answers.front();
  ScriptedUser::answers.erase(ScriptedUser::answers.begin());
  return a;
}
BOOL FileName(CString& name, BOOL, LPCTSTR, CDocTemplate*) {
  if (ScriptedUser::names.empty()) return FALSE;
  std::string n = ScriptedUser::names.front();
  ScriptedUser::names.erase(ScriptedUser::names.begin());
  // An empty name is used up as one cancel: {"", other} cancels first, then returns other.
  if (n.empty()) return FALSE;
  name = n.c_str();
  return TRUE;
}
}  // namespace

void ScriptedUser::Install() {
  answers.clear();
  shown.clear();
  names.clear();
  quilex::framework::SetMessageBoxHandler(&Box);
  quilex::framework::SetFileDialogHandler(&FileName);
}

void FrameworkTest::SetUp() {
  SessionTest::SetUp();
  quilex::SetLoadStringHook(&Strings);
  ScriptedUser::Install();
  g_trace.clear();
}

void FrameworkTest::TearDown() {
  // Unhooks the handlers before the base class tears down.
  quilex::framework::SetMessageBoxHandler(nullptr);
  quilex::framework::SetFileDialogHandler(nullptr);
  SessionTest::TearDown();
}
