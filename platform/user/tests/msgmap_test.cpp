// Message maps and window objects: lookup through base maps, commands and
// their update handlers, notifications and reflection, subclassing, the
// deferred deletion of objects destroyed during their own messages, and
// CWinThread worker and user-interface threads.
#include <platform/exceptions.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace {

class MsgMapTest : public quilex::testing::SessionTest {};

constexpr UINT ID_A = 32793, ID_B = 32794, ID_C = 32795;
UINT g_registered = RegisterWindowMessage("WM_BARNOTIFY");

class BaseWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  afx_msg void OnSize(UINT type, int cx, int cy) { calls.push_back("base size " + std::to_string(cx)); }
  afx_msg void OnCmdA() { calls.push_back("base A"); }
  afx_msg void OnTimer(UINT_PTR id) { calls.push_back("base timer"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_WM_SIZE()
ON_WM_TIMER()
ON_COMMAND(ID_A, OnCmdA)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
 public:
  BOOL checkB = FALSE;
  afx_msg void OnTimer(UINT_PTR id) { calls.push_back("derived timer " + std::to_string(id)); }
  afx_msg void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
  afx_msg void OnUpdateB(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(checkB);
  }
  afx_msg void OnUpdateC(CCmdUI* ui) { ui->ContinueRouting(); }
  afx_msg LRESULT OnPrivate(WPARAM w, LPARAM l) { return (LRESULT)(w * 100 + l); }
  afx_msg LRESULT OnBarNotify(WPARAM w, LPARAM) { return (LRESULT)(w + 1); }
  afx_msg BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* cds) { return cds->cbData == 4; }
  afx_msg void OnDropDown(NMHDR* n, LRESULT* r) {
    calls.push_back("notify " + std::to_string((int)n->code));
    *r = 5;
  }
  afx_msg void OnControlClicked() { calls.push_back("control clicked"); }
  afx_msg void OnLButtonDown(UINT flags, POINT pt) {
    calls.push_back("click " + std::to_string(pt.x) + "," + std::to_string(pt.y));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_COMMAND_RANGE(ID_B, ID_C, OnRange)
ON_UPDATE_COMMAND_UI(ID_B, OnUpdateB)
ON_UPDATE_COMMAND_UI(ID_C, OnUpdateC)
ON_MESSAGE(WM_USER + 12, OnPrivate)
ON_REGISTERED_MESSAGE(g_registered, OnBarNotify)
ON_WM_COPYDATA()
ON_NOTIFY(-710, 40, OnDropDown)
ON_CONTROL(0 /* BN_CLICKED */, 41, OnControlClicked)
END_MESSAGE_MAP()

// A command-UI item that records what the handlers set.
class TestCmdUI : public CCmdUI {
 public:
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int c) override { checked = c; }
};

TEST_F(MsgMapTest, MessagesAndCommandsFindTheirHandlers) {
  DerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
  EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"base size 100"}));  // the base map's handler
  w.calls.clear();

  w.SendMessage(WM_TIMER, 9);  // the derived map hides the base entry
  w.SendMessage(WM_COMMAND, ID_A);
  w.SendMessage(WM_COMMAND, ID_C);
  w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 4));
  EXPECT_EQ(w.calls, (std::vector<std::string>{"derived timer 9", "base A", "range 32795", "click -3,4"}));
  EXPECT_EQ(w.SendMessage(WM_USER + 12, 2, 3), 203);
  EXPECT_EQ(w.SendMessage(g_registered, 41), 42);
  int32_t four = 4;
  COPYDATASTRUCT cds{1, 4, &four};
  EXPECT_EQ(w.SendMessage(WM_COPYDATA, 0, (LPARAM)&cds), TRUE);

  // update handlers: B is disabled and checked, C passes on, A has no update
  // handler but a command handler, 99 has neither
  w.checkB = TRUE;
  TestCmdUI ui;
  ui.m_nID = ID_B;
  EXPECT_TRUE(ui.DoUpdate(&w, TRUE));
  EXPECT_EQ(ui.enabled, 0);
  EXPECT_EQ(ui.checked, 1);
  TestCmdUI c;
  c.m_nID = ID_C;
  EXPECT_FALSE(c.DoUpdate(&w, FALSE));
  TestCmdUI a;
  a.m_nID = ID_A;
  a.DoUpdate(&w, TRUE);
  EXPECT_EQ(a.enabled, 1);
  TestCmdUI none;
  none.m_nID = 99;
  none.DoUpdate(&w, TRUE);
  EXPECT_EQ(none.enabled, 0);
  AFX_CMDHANDLERINFO info{nullptr};
  EXPECT_TRUE(w.OnCmdMsg(ID_B, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &w);
  w.DestroyWindow();
  EXPECT_EQ(w.m_hWnd, nullptr);
}

// A control that handles its own notifications before its parent sees them.
class SelfNotifying : public CWnd {
 public:
  int reflected = 0;
  BOOL takeIt = TRUE;
  afx_msg BOOL OnClicked() {
    ++reflected;
    return takeIt;
  }
  afx_msg void OnNotifyReflect(NMHDR*, LRESULT* r) {
    ++reflected;
    *r = 9;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfNotifying, CWnd)
ON_CONTROL_REFLECT_EX(0, OnClicked)
ON_NOTIFY_REFLECT(-710, OnNotifyReflect)
END_MESSAGE_MAP()

TEST_F(MsgMapTest, NotificationsReflectToTheControlFirst) {
  DerivedWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
  parent.calls.clear();
  SelfNotifying ctl;
  ASSERT_TRUE(ctl.Create(nullptr, "c", WS_CHILD, RECT{0, 0, 10, 10}, &parent, 41));
  // the control takes the click: the parent's handler is not run
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(41, 0), (LPARAM)ctl.m_hWnd);
  EXPECT_EQ(ctl.reflected, 1);
  EXPECT_TRUE(parent.calls.empty());
  // the control declines: the parent's map runs
  ctl.takeIt = FALSE;
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(41, 0), (LPARAM)ctl.m_hWnd);
  EXPECT_EQ(parent.calls, (std::vector<std::string>{"control clicked"}));
  // a notification from a plain window (no object) reaches the parent's ON_NOTIFY
  HWND plain = CreateWindowEx(0, AFX_WND, "", WS_CHILD, 0, 0, 1, 1, parent.m_hWnd, (HMENU)40, nullptr, nullptr);
  NMHDR n{plain, 40, (UINT)-710};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 40, (LPARAM)&n), 5);
  // ... and from the control to its own reflected handler
  NMHDR n2{ctl.m_hWnd, 41, (UINT)-710};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 41, (LPARAM)&n2), 9);
  parent.DestroyWindow();
  EXPECT_EQ(ctl.m_hWnd, nullptr);
}

// A toolbar-like window that deletes itself in its mouse handler.
std::atomic<int> g_deleted{0};
class SelfDeleting : public CWnd {
 public:
  int afterDestroy = 0;
  ~SelfDeleting() override { ++g_deleted; }
  afx_msg void OnLButtonDown(UINT, POINT) {
    DestroyWindow();
    // still here: the object goes when this dispatch returns
    EXPECT_EQ(g_deleted.load(), 0);
    EXPECT_EQ(m_hWnd, nullptr);
    afterDestroy = 1;
    SendMessage(WM_USER);  // a dead window: nothing happens
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SelfDeleting, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(MsgMapTest, WindowDestroyedInItsOwnHandlerIsDeletedAfterward) {
  auto* w = new SelfDeleting;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = w->m_hWnd;
  ::PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_EQ(g_deleted.load(), 1);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

int g_superCalls = 0;
LRESULT CALLBACK Original(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 1) {
    ++g_superCalls;
    return 77;
  }
  return DefWindowProc(h, msg, wp, lp);
}
class Subclass : public CWnd {
 public:
  int seen = 0;
  afx_msg LRESULT OnTwo(WPARAM, LPARAM) {
    ++seen;
    return 2;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Subclass, CWnd)
ON_MESSAGE(WM_USER + 2, OnTwo)
END_MESSAGE_MAP()

TEST_F(MsgMapTest, SubclassedWindowsKeepTheirOriginalProcedure) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Original;
  wc.lpszClassName = "Orig";
  RegisterClass(&wc);
  HWND dlg = CreateWindowEx(0, "Orig", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND item = CreateWindowEx(0, "Orig", "", WS_CHILD, 0, 0, 10, 10, dlg, (HMENU)1022, nullptr, nullptr);
  CWnd parent;
  parent.Attach(dlg);
  Subclass sub;
  CWnd* before = CWnd::FromHandle(item);  // a temporary object until subclassed
  ASSERT_TRUE(sub.SubclassDlgItem(1022, &parent));
  EXPECT_EQ(before->m_hWnd, nullptr);
  EXPECT_EQ(sub.m_hWnd, item);
  EXPECT_EQ(::SendMessage(item, WM_USER + 2, 0, 0), 2);   // the object's map
  EXPECT_EQ(::SendMessage(item, WM_USER + 1, 0, 0), 77);  // the original procedure, through Default
  EXPECT_EQ(g_superCalls, 1);
  EXPECT_EQ(CWnd::FromHandle(item), &sub);
  CWnd* temp = CWnd::FromHandle(dlg);
  EXPECT_EQ(temp, &parent);
  EXPECT_EQ(sub.UnsubclassWindow(), item);
  EXPECT_EQ(::SendMessage(item, WM_USER + 2, 0, 0), 0);
  EXPECT_NE(CWnd::FromHandle(item), &sub);  // a temporary object now, wrapping the handle
  EXPECT_EQ(CWnd::FromHandle(item)->m_hWnd, item);
  CWnd::DeleteTempMap();
  parent.Detach();
  DestroyWindow(dlg);
}

UINT Worker(LPVOID p) {
  *(int*)p = 42;
  return 7;
}

class UiThread : public CWinThread {
 public:
  static std::atomic<int> sum;
  static std::atomic<HWND> window;
  BOOL InitInstance() override {
    m_pMainWnd = new CWnd;
    m_pMainWnd->CreateEx(0, nullptr, "ui", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    window = m_pMainWnd->m_hWnd;
    return TRUE;
  }
  int ExitInstance() override {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    return 3;
  }
  afx_msg void OnAdd(WPARAM w, LPARAM) { sum += (int)w; }
  afx_msg void OnStop(WPARAM, LPARAM) { ::PostQuitMessage(0); }
  DECLARE_MESSAGE_MAP()
  DECLARE_DYNCREATE(UiThread)
};
std::atomic<int> UiThread::sum{0};
std::atomic<HWND> UiThread::window{nullptr};
IMPLEMENT_DYNCREATE(UiThread, CWinThread)
BEGIN_MESSAGE_MAP(UiThread, CWinThread)
ON_THREAD_MESSAGE(WM_USER + 30, OnAdd)
ON_THREAD_MESSAGE(WM_USER + 31, OnStop)
END_MESSAGE_MAP()

TEST_F(MsgMapTest, WorkerAndUserInterfaceThreads) {
  int out = 0;
  CWinThread* t = AfxBeginThread(Worker, &out, THREAD_PRIORITY_TIME_CRITICAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  EXPECT_EQ(out, 0);
  t->ResumeThread();
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, 60000), WAIT_OBJECT_0);  // the time-out ends a hang
  EXPECT_EQ(out, 42);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 7u);
  delete t;

  auto* ui = (UiThread*)AfxBeginThread(RUNTIME_CLASS(UiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(ui, nullptr);
  ui->m_bAutoDelete = FALSE;
  // posted before the thread runs: waits in its queue
  EXPECT_TRUE(ui->PostThreadMessage(WM_USER + 30, 5, 0));
  ui->ResumeThread();
  while (!UiThread::window) std::this_thread::yield();
  // a message sent across threads is answered by the thread's loop
  EXPECT_EQ(::SendMessage(UiThread::window, WM_GETTEXTLENGTH, 0, 0), 2);
  EXPECT_TRUE(ui->PostThreadMessage(WM_USER + 30, 6, 0));
  EXPECT_TRUE(ui->PostThreadMessage(WM_USER + 31, 0, 0));
  EXPECT_EQ(WaitForSingleObject(ui->m_hThread, 60000), WAIT_OBJECT_0);  // the time-out ends a hang
  EXPECT_EQ(UiThread::sum.load(), 11);
  GetExitCodeThread(ui->m_hThread, &code);
  EXPECT_EQ(code, 3u);
  delete ui;
}

}  // namespace

namespace {

// A window object deleted outright inside its own handler.
std::atomic<int> g_outright{0};
class DeletesOutright : public CWnd {
 public:
  ~DeletesOutright() override { ++g_outright; }
  afx_msg void OnLButtonUp(UINT, POINT) {
    DestroyWindow();
    delete this;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DeletesOutright, CWnd)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

TEST_F(MsgMapTest, ObjectDeletedOutrightInItsHandlerIsNotTouchedAfter) {
  auto* w = new DeletesOutright;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = w->m_hWnd;
  ::SendMessage(h, WM_LBUTTONUP, 0, 0);  // the dispatcher must not touch the freed object
  EXPECT_EQ(g_outright.load(), 1);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace

namespace {

// The idle time of a user-interface thread updates the command UI of its main
// window's descendants.
std::atomic<int> g_idleUpdates{0};
class IdleChild : public CWnd {
 public:
  afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    ++g_idleUpdates;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(IdleChild, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

class IdleThread : public CWinThread {
 public:
  IdleChild child;
  BOOL InitInstance() override {
    m_pMainWnd = new CWnd;
    m_pMainWnd->CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
    child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, m_pMainWnd, 1);
    return TRUE;
  }
  int ExitInstance() override {
    child.DestroyWindow();
    delete m_pMainWnd;
    return 0;
  }
};

TEST_F(MsgMapTest, IdleTimeUpdatesTheMainWindowsDescendants) {
  auto* t = new IdleThread;
  t->m_bAutoDelete = FALSE;
  ASSERT_TRUE(t->CreateThread());
  while (g_idleUpdates.load() == 0) std::this_thread::yield();
  t->PostThreadMessage(WM_QUIT, 0, 0);
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, 60000), WAIT_OBJECT_0);  // the time-out ends a hang
  EXPECT_GE(g_idleUpdates.load(), 1);
  delete t;
}

}  // namespace

namespace {

// Handlers of the newer map entries, and handlers that pass a message on to
// CWnd's own (the base calls of derived windows).
class BaseCallWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu) {
    calls.push_back("menuchar " + std::to_string(ch) + (menu ? " menu" : " none"));
    return MAKELRESULT(2, MNC_EXECUTE);
  }
  afx_msg void OnNcMouseLeave() { calls.push_back("ncleave"); }
  afx_msg BOOL OnQueryNewPalette() { return CWnd::OnQueryNewPalette(); }
  afx_msg void OnPaletteChanged(CWnd* focus) {
    calls.push_back(focus ? "palette" : "palette none");
    CWnd::OnPaletteChanged(focus);
  }
  afx_msg void OnChildActivate() { CWnd::OnChildActivate(); }
  afx_msg void OnMButtonDblClk(UINT f, CPoint p) { CWnd::OnMButtonDblClk(f, p); }
  afx_msg void OnDeadChar(UINT c, UINT r, UINT f) { CWnd::OnDeadChar(c, r, f); }
  afx_msg LRESULT OnNcHitTest(CPoint p) { return CWnd::OnNcHitTest(p); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseCallWnd, CWnd)
ON_WM_MENUCHAR()
ON_WM_NCMOUSELEAVE()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_CHILDACTIVATE()
ON_WM_MBUTTONDBLCLK()
ON_WM_DEADCHAR()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

TEST_F(MsgMapTest, NewerEntriesUnpackTheirMessagesAndBaseCallsDoWhatTheDefaultDoes) {
  BaseCallWnd w;
  CWnd plain;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
  EXPECT_EQ(AfxGetAfxWndProc(), &AfxWndProc);
  EXPECT_EQ((WNDPROC)::GetWindowLongPtr(w.m_hWnd, GWLP_WNDPROC), AfxGetAfxWndProc());

  HMENU menu = ::CreatePopupMenu();
  EXPECT_EQ(w.SendMessage(WM_MENUCHAR, MAKEWPARAM('x', MF_POPUP), (LPARAM)menu), MAKELRESULT(2, MNC_EXECUTE));
  w.SendMessage(WM_NCMOUSELEAVE);
  w.SendMessage(WM_PALETTECHANGED, (WPARAM)plain.m_hWnd);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"menuchar 120 menu", "ncleave", "palette"}));
  ::DestroyMenu(menu);

  // a handler that calls CWnd's answers what the window would have answered without it
  struct Case {
    UINT msg;
    WPARAM w;
    LPARAM l;
  } cases[] = {{WM_QUERYNEWPALETTE, 0, 0},
               {WM_CHILDACTIVATE, 0, 0},
               {WM_MBUTTONDBLCLK, 0, MAKELPARAM(5, 5)},
               {WM_DEADCHAR, '^', 1},
               {WM_NCHITTEST, 0, MAKELPARAM(10, 10)},
               {WM_NCHITTEST, 0, MAKELPARAM(500, 500)}};
  for (const Case& c : cases)
    EXPECT_EQ(w.SendMessage(c.msg, c.w, c.l), plain.SendMessage(c.msg, c.w, c.l)) << std::hex << c.msg;
  w.DestroyWindow();
  plain.DestroyWindow();
}

// Exceptions that escape a handler end at the dispatch: told through the
// report hook, a failed paint validated, a failed creation a failed window.
class FailingWnd : public CWnd {
 public:
  bool failCreate = false;
  int paints = 0;
  std::string paintError = "broken paint";
  afx_msg int OnCreate(LPCREATESTRUCT) {
    if (failCreate) throw new CNotSupportedException;
    return 0;
  }
  afx_msg void OnPaint() {
    ++paints;
    throw std::runtime_error(paintError);
  }
  afx_msg void OnTimer(UINT_PTR) { throw std::bad_alloc(); }
  afx_msg void OnCmd() { throw new CUserException; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FailingWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_COMMAND(ID_A, OnCmd)
END_MESSAGE_MAP()

std::vector<std::string> g_reports;
int Report(const CString& text, UINT) {
  g_reports.push_back(std::string(text));
  return 1;
}

TEST_F(MsgMapTest, ExceptionsEscapingHandlersAreReportedAtTheDispatch) {
  g_reports.clear();
  quilex::SetReportErrorHook(&Report);
  FailingWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, nullptr, nullptr));
  ::InvalidateRect(w.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(w.m_hWnd);
  EXPECT_EQ(w.paints, 1);
  RECT r;
  EXPECT_FALSE(::GetUpdateRect(w.m_hWnd, &r, FALSE));  // validated: not painted again and again
  ::UpdateWindow(w.m_hWnd);
  EXPECT_EQ(w.paints, 1);
  w.SendMessage(WM_TIMER, 1);
  w.SendMessage(WM_COMMAND, ID_A);  // the handler told the user itself
  EXPECT_EQ(g_reports.size(), 2u);
  if (g_reports.size() == 2) {
    EXPECT_EQ(g_reports[0], "broken paint");
    EXPECT_EQ(g_reports[1], std::string(CMemoryException().GetMessage()));
  }
  FailingWnd failing;
  failing.failCreate = true;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, "f", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(failing.m_hWnd, nullptr);
  EXPECT_EQ(g_reports.size(), 3u);
  // a message longer than the report's buffer is cut in whole characters
  std::string umlauts;
  for (int i = 0; i < 600; ++i) umlauts += "\xC3\xA4";
  w.paintError = umlauts;
  ::InvalidateRect(w.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(w.m_hWnd);
  ASSERT_EQ(g_reports.size(), 4u);
  EXPECT_EQ(g_reports.back(), umlauts.substr(0, 1022));
  w.DestroyWindow();
  quilex::SetReportErrorHook(nullptr);
}

}  // namespace
