// A frame loaded from its resource id: the menu bar, the title and the keys
// of that id; key messages meet the accelerator tables before dispatch, an
// MDI child's table before its frame's.
#include <platform/backend.h>
#include <platform/controls.h>
#include <platform/framework.h>
#include <platform/mdi.h>
#include <platform/menu.h>
#include <platform/offscreen.h>
#include <platform/resources.h>
#include <platform/testing/session.h>

#include <gtest/gtest.h>

#include "frameload/frameload_ids.h"

#include <string>
#include <vector>

namespace off = quilex::offscreen;

namespace {

std::vector<std::string> g_heard;

class KeyFrame : public CFrameWnd {
 public:
  afx_msg void OnNew() { g_heard.push_back("frame new"); }
  afx_msg void OnShared() { g_heard.push_back("frame shared"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyFrame, CFrameWnd)
ON_COMMAND(ID_FRAME_NEW, OnNew)
ON_COMMAND(ID_FRAME_SHARED, OnShared)
END_MESSAGE_MAP()

class KeyMdi : public CMDIFrameWnd {
 public:
  afx_msg void OnNew() { g_heard.push_back("frame new"); }
  afx_msg void OnShared() { g_heard.push_back("frame shared"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyMdi, CMDIFrameWnd)
ON_COMMAND(ID_FRAME_NEW, OnNew)
ON_COMMAND(ID_FRAME_SHARED, OnShared)
END_MESSAGE_MAP()

}  // namespace

class CKeyDoc : public CDocument {
  DECLARE_DYNCREATE(CKeyDoc)
};
IMPLEMENT_DYNCREATE(CKeyDoc, CDocument)

class CKeyView : public CView {
  DECLARE_DYNCREATE(CKeyView)
};
IMPLEMENT_DYNCREATE(CKeyView, CView)

class CKeyChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CKeyChild)
 public:
  afx_msg void OnOnly() { g_heard.push_back("child only"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CKeyChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CKeyChild, CMDIChildWnd)
ON_COMMAND(ID_CHILD_ONLY, OnOnly)
END_MESSAGE_MAP()

namespace {

class FrameLoadTest : public quilex::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    setenv("QUILEX_BACKEND", "offscreen", 1);
    quilex::backend::Start();
    quilex::controls::RegisterClasses();
    app_ = new CWinApp("Keys");
    g_heard.clear();
  }
  void TearDown() override {
    off::Key(VK_CONTROL, false);
    app_->m_pMainWnd = nullptr;
    for (HWND h : frames_)
      if (CWnd* w = CWnd::FromHandlePermanent(h)) w->DestroyWindow();
    off::Pump();
    delete app_;
    SessionTest::TearDown();
  }
  // A key message as the thread's message loop meets it.
  static BOOL Translate(HWND to, UINT message, UINT vk) {
    MSG m{};
    m.hwnd = to;
    m.message = message;
    m.wParam = vk;
    m.lParam = message == WM_KEYUP ? (LPARAM)0xC0000001 : 1;
    return AfxInternalPreTranslateMessage(&m);
  }
  CWinApp* app_ = nullptr;
  std::vector<HWND> frames_;
};

std::string MenuText(HMENU m, int pos) {
  char s[64] = "";
  ::GetMenuString(m, (UINT)pos, s, sizeof s, MF_BYPOSITION);
  return s;
}

TEST_F(FrameLoadTest, LoadFrameTakesTheMenuTitleAndKeysOfItsId) {
  ACCEL own{FVIRTKEY | FCONTROL, 'N', ID_FRAME_SHARED};
  struct Case {
    UINT id;
    bool presetTable;  // the program set a table before loading
    const char* title;
    int barItems;
    std::vector<std::string> heard;  // Ctrl+N
  } cases[] = {
      {IDR_FRAME, false, "Loaded Frame", 3, {"frame new"}},
      {IDR_BARE, false, "Bare Frame", 0, {}},
      {IDR_FRAME, true, "Loaded Frame", 3, {"frame shared"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + (c.presetTable ? " preset" : ""));
    g_heard.clear();
    auto* f = new KeyFrame;
    HACCEL preset = c.presetTable ? ::CreateAcceleratorTable(&own, 1) : nullptr;
    f->m_hAccelTable = preset;
    ASSERT_TRUE(f->LoadFrame(c.id, WS_OVERLAPPEDWINDOW));
    frames_.push_back(f->m_hWnd);
    app_->m_pMainWnd = f;
    CString title;
    f->GetWindowText(title);
    EXPECT_STREQ(title, c.title);
    HMENU bar = ::GetMenu(f->m_hWnd);
    EXPECT_EQ(bar ? ::GetMenuItemCount(bar) : 0, c.barItems);
    if (bar) {
      EXPECT_EQ(MenuText(bar, 0), "&File");
    }
    EXPECT_EQ(f->m_hAccelTable != nullptr, c.barItems > 0 || c.presetTable);

    // a key to a child of the frame is translated on its way up; a release,
    // or the key without Ctrl, is not
    HWND pane =
        ::CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, f->m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(Translate(pane, WM_KEYDOWN, 'N'));
    off::Key(VK_CONTROL, true);
    EXPECT_EQ(Translate(pane, WM_KEYDOWN, 'N'), !c.heard.empty());
    EXPECT_FALSE(Translate(pane, WM_KEYUP, 'N'));
    EXPECT_FALSE(Translate(pane, WM_KEYDOWN, 'Q'));
    off::Key(VK_CONTROL, false);
    EXPECT_EQ(g_heard, c.heard);

    app_->m_pMainWnd = nullptr;
    f->DestroyWindow();
    off::Pump();
    // a table the program set stays the program's
    if (preset) {
      EXPECT_TRUE(::DestroyAcceleratorTable(preset));
    }
  }
}

TEST_F(FrameLoadTest, MdiChildKeysComeBeforeTheFramesAndGoThroughTheFrame) {
  auto* main = new KeyMdi;
  ASSERT_TRUE(main->LoadFrame(IDR_FRAME));
  frames_.push_back(main->m_hWnd);
  app_->m_pMainWnd = main;
  main->ShowWindow(SW_SHOW);
  // the bar was there when the client was made: the window list found its pop-up
  ASSERT_NE(main->m_hMenuDefault, nullptr);
  EXPECT_EQ(main->m_hMenuDefault, ::GetMenu(main->m_hWnd));

  auto* tmpl =
      new CMultiDocTemplate(IDR_CHILD, RUNTIME_CLASS(CKeyDoc), RUNTIME_CLASS(CKeyChild), RUNTIME_CLASS(CKeyView));
  app_->AddDocTemplate(tmpl);
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  off::Pump();
  CMDIChildWnd* child = main->MDIGetActive();
  ASSERT_NE(child, nullptr);
  CView* view = child->GetActiveView();
  ASSERT_NE(view, nullptr);
  // the children share the template's menu and table
  EXPECT_EQ(::GetMenu(main->m_hWnd), tmpl->m_hMenuShared);
  ASSERT_NE(tmpl->m_hAccelTable, nullptr);
  EXPECT_EQ(child->m_hAccelTable, tmpl->m_hAccelTable);

  off::Key(VK_CONTROL, true);
  struct Case {
    HWND from;
    UINT vk;
    const char* heard;
  } cases[] = {
      {view->m_hWnd, 'D', "child only"},  // the child's Ctrl+D hides the frame's
      {view->m_hWnd, 'N', "frame new"},   // a key the child lacks: the frame's
      {main->m_hWnd, 'D', "child only"},  // from outside the child: its table still first
      {main->m_hWndMDIClient, 'N', "frame new"},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    EXPECT_TRUE(Translate(c.from, WM_KEYDOWN, c.vk));
    EXPECT_EQ(g_heard, std::vector<std::string>{c.heard}) << c.vk;
  }
  // without children the frame's own table answers
  for (CMDIChildWnd* c = main->MDIGetActive(); c; c = main->MDIGetActive()) c->MDIDestroy();
  off::Pump();
  g_heard.clear();
  EXPECT_TRUE(Translate(main->m_hWnd, WM_KEYDOWN, 'D'));
  EXPECT_EQ(g_heard, std::vector<std::string>{"frame shared"});
}

TEST_F(FrameLoadTest, AltMinusOpensTheActiveChildsSystemMenu) {
  auto* main = new KeyMdi;
  ASSERT_TRUE(main->LoadFrame(IDR_FRAME));
  frames_.push_back(main->m_hWnd);
  app_->m_pMainWnd = main;
  main->ShowWindow(SW_SHOW);
  auto* tmpl =
      new CMultiDocTemplate(IDR_CHILD, RUNTIME_CLASS(CKeyDoc), RUNTIME_CLASS(CKeyChild), RUNTIME_CLASS(CKeyView));
  app_->AddDocTemplate(tmpl);
  ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
  off::Pump();
  CMDIChildWnd* child = main->MDIGetActive();
  ASSERT_NE(child, nullptr);
  const HWND childWnd = child->m_hWnd;
  auto key = [](off::Event::Kind k, UINT vk) { return off::Event{k, 0, 0, off::Button::Left, vk, {}}; };
  BOOL shown = FALSE;
  // Alt+- opens the child's system menu; its "&Close" closes the child
  off::Play({key(off::Event::KeyDown, VK_MENU), key(off::Event::KeyDown, 0xBD), key(off::Event::KeyUp, 0xBD),
             key(off::Event::KeyUp, VK_MENU),
             off::Event{off::Event::Run, 0, 0, off::Button::Left, 0,
                        [&] {
                          RECT r{};
                          shown = ::GetMenuItemRect(childWnd, ::GetSystemMenu(childWnd, FALSE), 0, &r);
                        }},
             key(off::Event::KeyDown, 'C'), key(off::Event::KeyUp, 'C')});
  off::Pump();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(::IsWindow(childWnd));
  EXPECT_EQ(main->MDIGetActive(), nullptr);
}

}  // namespace
