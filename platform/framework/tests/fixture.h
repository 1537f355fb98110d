// A small document program for the framework's tests: a note document, its
// view and frame, a string table and scripted answers to the framework's
// questions.
#pragma once

#include <platform/framework.h>
#include <platform/testing/session.h>

#include <map>
#include <string>
#include <vector>

#define IDR_NOTE 200
#define IDS_REGKEY 201
#define ID_TEST_ALL 300     // every target declines: routing goes on
#define ID_TEST_FIRST 301   // document and frame both handle it
#define ID_TEST_APP 302     // only the application handles it
#define ID_TEST_NONE 303    // nobody handles it
#define ID_TEST_UPDATE 304  // the document's update handler disables and checks it

extern std::vector<std::string> g_trace;
extern int g_liveDocs;

class CNoteDoc : public CDocument {
  DECLARE_DYNCREATE(CNoteDoc)
 public:
  CNoteDoc() { ++g_liveDocs; }
  ~CNoteDoc() override { --g_liveDocs; }
  void Serialize(CArchive& ar) override;
  void DeleteContents() override {
    m_text.Empty();
    m_count = 0;
  }
  CString m_text;
  int m_count = 0;
  bool m_failSave = false;

  BOOL OnAll(UINT) {
    g_trace.push_back("doc");
    return FALSE;
  }
  void OnFirst() { g_trace.push_back("doc"); }
  void OnUpdateTest(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(1);
  }
  DECLARE_MESSAGE_MAP()
};

class CNoteView : public CView {
  DECLARE_DYNCREATE(CNoteView)
 public:
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override {
    m_updates.push_back(lHint);
    (void)pSender;
    (void)pHint;
  }
  std::vector<LPARAM> m_updates;
  BOOL OnAll(UINT) {
    g_trace.push_back("view");
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};

class CNoteFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CNoteFrame)
 public:
  BOOL OnAll(UINT) {
    g_trace.push_back("frame");
    return FALSE;
  }
  void OnFirst() { g_trace.push_back("frame"); }
  DECLARE_MESSAGE_MAP()
};

class CNoteApp : public CWinApp {
 public:
  CNoteApp() : CWinApp("Notes") {}
  BOOL OnAll(UINT) {
    g_trace.push_back("app");
    return FALSE;
  }
  void OnApp() { g_trace.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};

// The scripted user: answers to the save prompt and the file dialog.
struct ScriptedUser {
  static std::vector<int> answers;        // message boxes, in order (IDOK when none left)
  static std::vector<std::string> shown;  // the texts shown
  static std::vector<std::string> names;  // file dialog: a name, or "" for cancel
  static void Install();
};

class FrameworkTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const char* name) const { return temp_dir() + "/" + name; }
};
