// Thread queues: retrieval order and filters, messages sent between threads
// (also both ways at once), timers on the layer's clock, and a nested modal
// loop that keeps dispatching.
#include <platform/clock.h>
#include <platform/testing/session.h>
#include <platform/user.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class QueueTest : public quilex::testing::SessionTest {};

std::vector<UINT>* g_seen = nullptr;
LRESULT CALLBACK RecordProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (g_seen && msg >= WM_USER) g_seen->push_back(msg);
  if (msg == WM_USER + 50) return (LRESULT)(wp * 2);
  return DefWindowProc(h, msg, wp, lp);
}

HWND Make(const char* cls, WNDPROC proc, HWND parent = nullptr, DWORD style = WS_POPUP) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindowEx(0, cls, "", style, 0, 0, 50, 50, parent, nullptr, nullptr, nullptr);
}

TEST_F(QueueTest, RetrievalOrderFiltersAndQuit) {
  std::vector<UINT> seen;
  g_seen = &seen;
  HWND a = Make("QA", RecordProc);
  HWND b = Make("QB", RecordProc);
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 3, 7, 0);
  PostMessage(a, WM_USER + 4, 0, 0);
  MSG m;
  // a window filter takes only that window's messages, in order; no-remove leaves them
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 2);
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  // a range filter
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 4, WM_USER + 4, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  // thread messages only
  ASSERT_TRUE(PeekMessage(&m, (HWND)(LONG_PTR)-1, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 3);
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.wParam, 7u);
  // WM_QUIT comes after the posted messages
  PostQuitMessage(5);
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_USER + 1);
  DispatchMessage(&m);
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1}));
  g_seen = nullptr;
  // a destroyed window's posted messages go with it
  PostMessage(a, WM_USER + 5, 0, 0);
  DestroyWindow(a);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

// A window on another thread that answers and sends back.
struct Peer {
  HWND here = nullptr;
  std::atomic<HWND> there{nullptr};
  std::atomic<bool> stop{false};
};
Peer* g_peer = nullptr;

LRESULT CALLBACK PeerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 10) {
    // asked from the other thread: ask that thread back before answering
    LRESULT back = SendMessage(h == g_peer->here ? g_peer->there.load() : g_peer->here, WM_USER + 11, wp, 0);
    return back + 1;
  }
  if (msg == WM_USER + 11) return (LRESULT)(wp * 10);
  if (msg == WM_USER + 12) return (LRESULT)(wp + 1);
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(QueueTest, ThreadsSendToEachOtherWithoutDeadlock) {
  Peer peer;
  g_peer = &peer;
  peer.here = Make("PeerMain", PeerProc);
  std::atomic<int> workerSum{0};
  std::thread worker([&] {
    HWND w = Make("PeerWorker", PeerProc);
    peer.there = w;
    // sends to the main thread while the main thread sends here
    for (int i = 0; i < 200; ++i) workerSum += (int)SendMessage(peer.here, WM_USER + 12, i, 0);
    MSG m;
    while (!peer.stop) {
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      else WaitMessage();
    }
    DestroyWindow(w);
  });
  while (!peer.there) std::this_thread::yield();
  long mainSum = 0;
  for (int i = 0; i < 200; ++i) mainSum += (long)SendMessage(peer.there, WM_USER + 12, i, 0);
  // a send whose handler sends back to the waiting thread
  EXPECT_EQ(SendMessage(peer.there, WM_USER + 10, 3, 0), 31);
  EXPECT_EQ(mainSum, 200 * 201 / 2);
  peer.stop = true;
  PostThreadMessage(GetWindowThreadProcessId(peer.there, nullptr), WM_NULL, 0, 0);
  // keep answering the worker until it is done
  while (workerSum.load() != 200 * 201 / 2) {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(workerSum.load(), 200 * 201 / 2);
  g_peer = nullptr;
}

TEST_F(QueueTest, SendToAThreadThatEndsFails) {
  HWND w = nullptr;
  std::atomic<bool> made{false}, go{false};
  std::thread t([&] {
    w = Make("Ends", RecordProc);
    made = true;
    while (!go) std::this_thread::yield();
  });
  while (!made) std::this_thread::yield();
  std::thread sender([&] {
    SetLastError(0);
    EXPECT_EQ(SendMessage(w, WM_USER + 50, 2, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  });
  go = true;  // the thread ends without ever reading its queue
  t.join();
  sender.join();
  EXPECT_FALSE(IsWindow(w));
}

int g_timerHits = 0;
UINT_PTR g_timerId = 0;
void CALLBACK TimerFn(HWND, UINT, UINT_PTR id, DWORD) {
  ++g_timerHits;
  g_timerId = id;
}

TEST_F(QueueTest, TimersFollowTheClock) {
  quilex::VirtualClockScope clock;
  HWND w = Make("Timed", RecordProc);
  EXPECT_EQ(SetTimer(w, 991, 10, nullptr), 1u);
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 30, &TimerFn);
  EXPECT_NE(threadTimer, 0u);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  quilex::AdvanceVirtualClock(10);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_TIMER);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.wParam, 991u);
  // a timer fires once however late it is read
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  quilex::AdvanceVirtualClock(25);
  int timers = 0;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++timers;
    DispatchMessage(&m);
  }
  EXPECT_EQ(timers, 2);
  EXPECT_EQ(g_timerHits, 1);
  EXPECT_EQ(g_timerId, threadTimer);
  EXPECT_TRUE(KillTimer(w, 991));
  EXPECT_FALSE(KillTimer(w, 991));
  EXPECT_TRUE(KillTimer(nullptr, threadTimer));
  quilex::AdvanceVirtualClock(100);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

// The window that runs a modal loop while an outer loop waits.
class ModalWnd : public CWnd {
 public:
  int timers = 0;
  int sent = 0;
  void Check() {
    if (timers > 0 && sent > 0) EndModalLoop(7);
  }
  afx_msg void OnTimer(UINT_PTR) {
    ++timers;
    Check();
  }
  std::atomic<int> kicks{0};  // read by the test's other thread
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM count) {
    if (count == 0) ++kicks;
    return FALSE;  // nothing more to do when idle
  }
  afx_msg LRESULT OnPoke(WPARAM w, LPARAM) {
    sent += (int)w;
    Check();
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ModalWnd, CWnd)
ON_WM_TIMER()
ON_MESSAGE(WM_USER + 20, OnPoke)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST_F(QueueTest, NestedModalLoopKeepsDispatchingTimersAndSentMessages) {
  quilex::VirtualClockScope clock;
  ModalWnd dlg;
  ASSERT_TRUE(dlg.CreateEx(0, nullptr, "modal", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  dlg.SetTimer(1, 100, nullptr);
  std::atomic<bool> inLoop{false};
  std::thread worker([&] {
    // once the nested loop has gone idle with nothing to do
    while (!inLoop || dlg.kicks == 0) std::this_thread::yield();
    EXPECT_EQ(::SendMessage(dlg.m_hWnd, WM_USER + 20, 1, 0), 1);  // runs inside the nested loop
    quilex::AdvanceVirtualClock(150);
    quilex::user::WakeAllQueues();
  });
  // the outer loop's message starts the modal loop from inside a handler
  int result = -1;
  struct Starter : CWnd {
    ModalWnd* dlg;
    std::atomic<bool>* flag;
    int* result;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
      if (msg == WM_USER + 21) {
        *flag = true;
        *result = dlg->RunModalLoop(MLF_NOIDLEMSG);
        ::PostQuitMessage(0);
        return 0;
      }
      return CWnd::WindowProc(msg, w, l);
    }
  } starter;
  starter.dlg = &dlg;
  starter.flag = &inLoop;
  starter.result = &result;
  ASSERT_TRUE(starter.CreateEx(0, nullptr, "starter", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  starter.PostMessage(WM_USER + 21);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
  worker.join();
  EXPECT_EQ(result, 7);
  EXPECT_GE(dlg.timers, 1);
  EXPECT_EQ(dlg.sent, 1);
  EXPECT_GE(dlg.kicks, 1);  // the loop went idle before anything arrived
  dlg.DestroyWindow();
  starter.DestroyWindow();
}

TEST_F(QueueTest, RegisteredMessagesAreStableAndDistinct) {
  UINT a = RegisterWindowMessage("WM_BARNOTIFY");
  UINT b = RegisterWindowMessage("wm_barnotify");
  UINT c = RegisterWindowMessage("WM_NODELAYHIDE");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

}  // namespace

namespace {

HHOOK g_cbt = nullptr, g_filterA = nullptr, g_filterB = nullptr;
std::vector<int>* g_hookLog = nullptr;
LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp) {
  g_hookLog->push_back(code);
  if (code == HCBT_CREATEWND) {
    auto* cbt = (CBT_CREATEWND*)lp;
    if (cbt->lpcs->lpszName && std::string(cbt->lpcs->lpszName) == "refused") return 1;
  }
  return CallNextHookEx(g_cbt, code, wp, lp);
}
LRESULT CALLBACK FilterA(int code, WPARAM wp, LPARAM lp) {
  g_hookLog->push_back(100 + code);
  return CallNextHookEx(g_filterA, code, wp, lp);
}
LRESULT CALLBACK FilterB(int code, WPARAM wp, LPARAM lp) {
  g_hookLog->push_back(200 + code);
  if (((MSG*)lp)->message == WM_USER + 99) return 1;  // eaten
  return CallNextHookEx(g_filterB, code, wp, lp);
}

TEST_F(QueueTest, ThreadHooksRunNewestFirstAndMayRefuse) {
  std::vector<int> log;
  g_hookLog = &log;
  g_cbt = SetWindowsHookEx(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_cbt, nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Hooked";
  RegisterClass(&wc);
  EXPECT_EQ(CreateWindowEx(0, "Hooked", "refused", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  HWND w = CreateWindowEx(0, "Hooked", "fine", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  DestroyWindow(w);
  EXPECT_EQ(log, (std::vector<int>{HCBT_CREATEWND, HCBT_CREATEWND, HCBT_DESTROYWND}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_cbt));
  EXPECT_FALSE(UnhookWindowsHookEx(g_cbt));

  log.clear();
  g_filterA = SetWindowsHookEx(WH_MSGFILTER, FilterA, nullptr, 0);
  g_filterB = SetWindowsHookEx(WH_MSGFILTER, FilterB, nullptr, 0);
  MSG m{};
  m.message = WM_USER + 98;
  EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
  m.message = WM_USER + 99;
  EXPECT_TRUE(CallMsgFilter(&m, MSGF_MENU));
  EXPECT_EQ(log, (std::vector<int>{200 + MSGF_DIALOGBOX, 100 + MSGF_DIALOGBOX, 200 + MSGF_MENU}));
  UnhookWindowsHookEx(g_filterA);
  UnhookWindowsHookEx(g_filterB);
  g_hookLog = nullptr;
}

}  // namespace

namespace {

TEST_F(QueueTest, KeyStateAndCursorFollowTheInput) {
  using quilex::user::SetKeyDown;
  SetKeyDown(VK_LCONTROL, true);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_TRUE(GetAsyncKeyState(VK_LCONTROL) & 0x8000);
  SetKeyDown(VK_RCONTROL, true);
  SetKeyDown(VK_LCONTROL, false);
  EXPECT_TRUE(GetKeyState(VK_CONTROL) & 0x8000);  // the other control key is still down
  SetKeyDown(VK_RCONTROL, false);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  SetKeyDown(VK_CAPITAL, true);
  SetKeyDown(VK_CAPITAL, false);
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);  // toggled, not down

  SetCursorPos(300, 200);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 200);
  PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
  SetCursorPos(1, 2);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // the message keeps where the cursor was when it was posted
  EXPECT_EQ(GET_X_LPARAM(GetMessagePos()), 300);
  EXPECT_EQ(GET_Y_LPARAM(GetMessagePos()), 200);
  RECT clip{0, 0, 100, 100};
  ClipCursor(&clip);
  SetCursorPos(500, -5);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 99);
  EXPECT_EQ(p.y, 0);
  ClipCursor(nullptr);
}

// A key of the desktop brings the characters its layout gives it (AltGr's,
// another alphabet's); the layer's own US table translates only the keys
// that come without.
TEST_F(QueueTest, KeysOfTheDesktopTypeTheCharactersOfItsLayout) {
  BYTE released[256] = {};  // nothing held, Caps Lock off
  SetKeyboardState(released);
  HWND w = Make("QueueTyping", DefWindowProc);
  struct Case {
    UINT message;
    WPARAM vk;
    const char* typed;  // nullptr: a key without (the US table's)
    std::vector<UINT> held;
    UINT charMessage;
    std::string chars;
  } cases[] = {
      {WM_KEYDOWN, 'Q', "@", {}, WM_CHAR, "@"},                             // AltGr+Q, German
      {WM_KEYDOWN, 0xDB, "\xC3\xBC", {}, WM_CHAR, "\xC3\xBC"},              // ü
      {WM_SYSKEYDOWN, 'A', "\xD1\x84", {VK_MENU}, WM_SYSCHAR, "\xD1\x84"},  // Alt+ф: a mnemonic
      {WM_KEYDOWN, 'Q', "", {}, 0, ""},                                     // a key that types nothing
      {WM_KEYDOWN, 'Q', nullptr, {VK_SHIFT}, WM_CHAR, "Q"},
      {WM_KEYDOWN, '2', nullptr, {VK_SHIFT}, WM_CHAR, "@"},
      {WM_KEYDOWN, 'C', nullptr, {VK_CONTROL}, WM_CHAR, "\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "US");
    for (UINT k : c.held) quilex::user::SetKeyDown((int)k, true);
    const LPARAM lp = 1 | (c.typed ? quilex::user::KeyTypingBits(c.typed) : 0);
    const MSG key{w, c.message, c.vk, lp, 0, {}};
    EXPECT_EQ(TranslateMessage(&key), c.chars.empty() ? FALSE : TRUE);
    std::string got;
    MSG m;
    while (PeekMessage(&m, w, 0, 0, PM_REMOVE)) {
      EXPECT_EQ(m.message, c.charMessage);
      got += (char)m.wParam;
    }
    EXPECT_EQ(got, c.chars);
    for (UINT k : c.held) quilex::user::SetKeyDown((int)k, false);
  }
  // every key keeps its own characters while many more come before it is
  // translated (a queue of keys behind a long paint)
  std::vector<MSG> keys;
  for (int i = 0; i < 200; ++i)
    keys.push_back(MSG{w, WM_KEYDOWN, 'A', quilex::user::KeyTypingBits(std::string(1, char('a' + i % 26))), 0, {}});
  std::string got, want;
  for (int i = 0; i < 200; ++i) {
    want += char('a' + i % 26);
    TranslateMessage(&keys[(size_t)i]);
    MSG m;
    while (PeekMessage(&m, w, 0, 0, PM_REMOVE)) got += (char)m.wParam;
  }
  EXPECT_EQ(got, want);
  DestroyWindow(w);
}

// The desktop's Shift, Control and Alt, when a window gets the keyboard
// back, replace what the layer last heard of them (a key released while a
// desktop dialog or another program had the keyboard is not held on).
TEST_F(QueueTest, ModifiersFollowTheDesktopsWithoutMessages) {
  using quilex::user::SetKeyDown;
  struct Case {
    std::vector<int> down;  // what the layer heard
    bool shift, control, alt;
  } cases[] = {
      {{VK_LCONTROL}, false, false, false},
      {{VK_RMENU, VK_LSHIFT}, false, false, false},
      {{}, true, true, true},
      {{VK_RCONTROL}, false, true, false},
  };
  HWND w = Make("QueueModifiers", DefWindowProc);
  for (const Case& c : cases) {
    for (int k : c.down) SetKeyDown(k, true);
    quilex::user::SetModifiersHeld(c.shift, c.control, c.alt);
    EXPECT_EQ((GetKeyState(VK_SHIFT) & 0x8000) != 0, c.shift);
    EXPECT_EQ((GetKeyState(VK_CONTROL) & 0x8000) != 0, c.control);
    EXPECT_EQ((GetKeyState(VK_MENU) & 0x8000) != 0, c.alt);
    if (!c.control) {
      EXPECT_FALSE(GetKeyState(VK_LCONTROL) & 0x8000);
      EXPECT_FALSE(GetKeyState(VK_RCONTROL) & 0x8000);
    }
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "no message: " << m.message;
    quilex::user::SetModifiersHeld(false, false, false);
    for (int vk : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU})
      EXPECT_FALSE(GetKeyState(vk) & 0x8000) << vk;
  }
  DestroyWindow(w);
}

}  // namespace

namespace {

TEST_F(QueueTest, QuitEndsAModalLoopAndReachesTheOuterLoop) {
  CWnd dlg;
  ASSERT_TRUE(dlg.CreateEx(0, nullptr, "modal", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  PostQuitMessage(3);
  EXPECT_EQ(dlg.RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE), -1);
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
  dlg.DestroyWindow();
}

}  // namespace

namespace {

// What reached the windows of the work test, and whether work was running.
struct Arrival {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  bool duringWork;
  bool duringNestedWork;
};
std::vector<Arrival>* g_arrivals = nullptr;
bool g_inWork = false;
bool g_inNestedWork = false;
HWND g_madeDuringWork = nullptr;
const UINT kStartWork = WM_USER + 60;  // lParam: what to post; the handler then pumps as a long operation does
const UINT kNestedWork = WM_USER + 61;
using Posts = std::vector<std::function<void()>>;

void PumpAll() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

LRESULT CALLBACK WorkProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kStartWork:
      g_madeDuringWork = Make("QWork", WorkProc);
      for (const auto& post : *reinterpret_cast<const Posts*>(lp)) post();
      g_inWork = true;
      PumpAll();
      g_inWork = false;
      return 0;
    case kNestedWork:
      // a window's own handler pumps: its own close waits for that handler
      PostMessage(h, WM_CLOSE, 0, 0);
      g_inNestedWork = true;
      PumpAll();
      g_inNestedWork = false;
      return 0;
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_USER + 1:
      // recorded only: a close destroys nothing here
      if (g_arrivals) g_arrivals->push_back(Arrival{h, msg, wp, g_inWork, g_inNestedWork});
      return 0;
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

// While a message is being handled, the loops its handler runs dispatch no
// close and no command of the windows that were there before it began: they
// come afterwards, in their order.  Notifications, other messages and the
// windows made during the work get theirs at once.
TEST_F(QueueTest, ClosesAndCommandsWaitUntilTheWorkUsingTheirWindowsHasEnded) {
  std::vector<Arrival> arrivals;
  g_arrivals = &arrivals;
  HWND work = Make("QWork", WorkProc);
  HWND other = Make("QWork", WorkProc);
  HWND child = Make("QWork", WorkProc, other, WS_CHILD);
  HWND made = nullptr;  // by the work, before it pumps
  struct Case {
    HWND* target;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool waits;
  };
  const Case cases[] = {
      {&work, WM_USER + 1, 0, 0, false},                 // an ordinary message
      {&work, WM_CLOSE, 0, 0, true},                     // the program's close of the working window
      {&other, WM_SYSCOMMAND, SC_CLOSE, 0, true},        // the desktop's close of another window
      {&other, WM_SYSCOMMAND, SC_MINIMIZE, 0, false},    // not a close
      {&child, WM_COMMAND, 57602, 0, true},              // a command (File Close) to a window in it
      {&other, WM_COMMAND, MAKEWPARAM(7, 0), 1, false},  // a control's notification
      {&made, WM_CLOSE, 0, 0, false},                    // a window made during the work
      {&made, WM_COMMAND, 1, 0, false},
  };
  Posts posts;
  for (const Case& c : cases)
    posts.push_back([&c, &made] {
      made = g_madeDuringWork;
      PostMessage(*c.target, c.msg, c.wParam, c.lParam);
    });
  SendMessage(work, kStartWork, 0, (LPARAM)&posts);
  PumpAll();  // the main loop's turn
  // each case arrived once: during the work unless it waits; those that
  // waited afterwards, in the order they were posted
  std::vector<std::pair<HWND, UINT>> seenLate, wantLate;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << std::hex << c.msg << " wParam " << c.wParam);
    int n = 0;
    for (const Arrival& a : arrivals)
      if (a.hwnd == *c.target && a.msg == c.msg && a.wParam == c.wParam) {
        ++n;
        EXPECT_EQ(a.duringWork, !c.waits);
      }
    EXPECT_EQ(n, 1);
    if (c.waits) wantLate.emplace_back(*c.target, c.msg);
  }
  for (const Arrival& a : arrivals)
    if (!a.duringWork) seenLate.emplace_back(a.hwnd, a.msg);
  EXPECT_EQ(seenLate, wantLate);

  // nested: the close a window's own handler meets waits for that handler
  // only, and arrives while the outer work still pumps (the window is newer)
  arrivals.clear();
  HWND madeBefore = made;
  Posts nested{[] { PostMessage(g_madeDuringWork, kNestedWork, 0, 0); }};
  SendMessage(work, kStartWork, 0, (LPARAM)&nested);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].hwnd, g_madeDuringWork);
  EXPECT_EQ(arrivals[0].msg, (UINT)WM_CLOSE);
  EXPECT_TRUE(arrivals[0].duringWork);
  EXPECT_FALSE(arrivals[0].duringNestedWork);
  g_arrivals = nullptr;
  for (HWND h : {madeBefore, g_madeDuringWork, child, other, work})
    if (IsWindow(h)) DestroyWindow(h);
}

}  // namespace

namespace {

// A window whose command fits one state (as Connect fits no connection).
constexpr UINT ID_FITTING = 32900;
class FittingWnd : public CWnd {
 public:
  bool fits = true;
  int runs = 0;
  afx_msg void OnFitting() { ++runs; }
  afx_msg void OnUpdateFitting(CCmdUI* ui) { ui->Enable(fits); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FittingWnd, CWnd)
ON_COMMAND(ID_FITTING, OnFitting)
ON_UPDATE_COMMAND_UI(ID_FITTING, OnUpdateFitting)
END_MESSAGE_MAP()

// A command that waited for work is asked again, as a menu asks it, before
// it runs: the work may have left a state it no longer fits (a connection
// made meanwhile); then it is dropped, and the next one runs as ever.
TEST_F(QueueTest, ACommandThatWaitedRunsOnlyIfItStillFits) {
  for (bool fitsAfterWork : {true, false}) {
    SCOPED_TRACE(fitsAfterWork ? "still fits" : "the work changed the state");
    FittingWnd target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    {
      quilex::user::WorkHold work;
      target.PostMessage(WM_COMMAND, ID_FITTING);
      PumpAll();
      EXPECT_EQ(target.runs, 0) << "it waits for the work";
      target.fits = fitsAfterWork;
    }
    PumpAll();
    EXPECT_EQ(target.runs, fitsAfterWork ? 1 : 0);
    target.runs = 0;
    target.fits = true;
    target.PostMessage(WM_COMMAND, ID_FITTING);
    PumpAll();
    EXPECT_EQ(target.runs, 1);
    target.DestroyWindow();
  }
}

// The close button pressed three times while the program was busy, and a
// command posted twice, wait as one each and run once afterwards, in the
// order they first came; the desktop's close of another window and another
// command are kept apart.
std::vector<std::pair<UINT, WPARAM>>* g_ran = nullptr;
LRESULT CALLBACK CountingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == WM_SYSCOMMAND || msg == WM_COMMAND || msg == WM_CLOSE) && g_ran) {
    g_ran->emplace_back(msg, msg == WM_SYSCOMMAND ? (wp & 0xFFF0) : wp);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(QueueTest, ACloseOrCommandRepeatedWhileItWaitsRunsOnce) {
  std::vector<std::pair<UINT, WPARAM>> ran;
  g_ran = &ran;
  HWND frame = Make("QCount", CountingProc);
  HWND other = Make("QCount", CountingProc);
  {
    quilex::user::WorkHold work;
    PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessage(frame, WM_COMMAND, 57602, 0);
    PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(12, 34));  // pressed again, the mouse elsewhere
    PostMessage(other, WM_SYSCOMMAND, SC_CLOSE, 0);
    PostMessage(frame, WM_COMMAND, 57602, 0);
    PostMessage(frame, WM_COMMAND, 57603, 0);
    PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpAll();
    EXPECT_TRUE(ran.empty());
  }
  PumpAll();
  const std::vector<std::pair<UINT, WPARAM>> once = {{(UINT)WM_SYSCOMMAND, (WPARAM)SC_CLOSE},
                                                     {(UINT)WM_COMMAND, 57602},
                                                     {(UINT)WM_SYSCOMMAND, (WPARAM)SC_CLOSE},
                                                     {(UINT)WM_COMMAND, 57603}};
  EXPECT_EQ(ran, once);
  g_ran = nullptr;
  DestroyWindow(frame);
  DestroyWindow(other);
}

}  // namespace
