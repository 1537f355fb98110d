// Work under way on a thread, and the closes and commands that wait for it
// (see WorkHold in <platform/winuser.h>).
#include <platform/cwnd.h>

#include "window_internal.h"

#include <algorithm>
#include <atomic>
#include <vector>

using namespace quilex::user;

namespace {
std::atomic<uint64_t> g_made{0};  // windows made by the process so far

struct Work {
  const WorkHold* hold;
  uint64_t start;  // windows made with a smaller number are covered
};
// The thread's work, oldest first, and the messages that wait for it.  Window
// procedures still run while the thread's objects are torn down at its end:
// once the state is gone nothing is held any more.
struct WorkState {
  std::vector<Work> work;
  std::vector<MSG> waiting;  // in the order they came
  // commands posted again once their wait was over, not yet run
  std::vector<MSG> released;
  ~WorkState();
};
thread_local bool t_workGone = false;
thread_local WorkState t_work;
WorkState::~WorkState() { t_workGone = true; }
WorkState* State() { return t_workGone ? nullptr : &t_work; }

// What would pull a window away from the work, or start other work on it.
bool IsCloseOrCommand(const MSG& m) {
  switch (m.message) {
    case WM_CLOSE: return true;
    case WM_SYSCOMMAND: return (m.wParam & 0xFFF0) == SC_CLOSE;
    case WM_COMMAND: return m.lParam == 0;  // not a control's notification
    default: return false;
  }
}

// Whether the top-level window of `h` was there when the innermost work began.
bool Covered(const WorkState& s, HWND h) {
  if (s.work.empty()) return false;
  uint64_t innermost = 0;
  for (const Work& w : s.work) innermost = std::max(innermost, w.start);
  LockedWnd w(h);
  Wnd* top = w;
  if (!top) return false;
  while (top->parent && top->parent != Desktop()) top = top->parent;
  return top->made < innermost;
}

bool Same(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// The same close or command again: the close button pressed twice while the
// program was busy (a system command's lParam is where the mouse was).
bool Repeats(const MSG& a, const MSG& b) {
  if (a.hwnd != b.hwnd || a.message != b.message) return false;
  if (a.message == WM_SYSCOMMAND) return (a.wParam & 0xFFF0) == (b.wParam & 0xFFF0);
  return a.wParam == b.wParam && a.lParam == b.lParam;
}

// Takes `msg` from the commands posted again after their wait: whether it is
// one of them.
bool TakeReleased(WorkState& s, const MSG& msg) {
  const auto it = std::find_if(s.released.begin(), s.released.end(), [&](const MSG& m) { return Same(m, msg); });
  if (it == s.released.end()) return false;
  s.released.erase(it);
  return true;
}

// Whether the command's window still offers it: the work it waited for may
// have changed what it fits (Connect after a connection was made meanwhile).
// Its update handlers are asked as a menu asks them; a command no handler
// speaks of stays enabled.
bool StillEnabled(const MSG& msg) {
  CWnd* w = CWnd::FromHandlePermanent(msg.hwnd);
  if (!w) return true;
  struct State : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override {
      enabled = on;
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
  } state;
  state.m_nID = LOWORD(msg.wParam);
  state.DoUpdate(w, FALSE);
  return state.enabled != FALSE;
}
}  // namespace

uint64_t quilex::user::NextWindowMade() { return ++g_made; }

quilex::user::WorkHold::WorkHold() {
  if (WorkState* s = State()) s->work.push_back(Work{this, g_made.load() + 1});
  else released_ = true;
}

void quilex::user::WorkHold::Release() {
  if (released_) return;
  released_ = true;
  WorkState* s = State();
  if (!s) return;
  s->work.erase(std::remove_if(s->work.begin(), s->work.end(), [this](const Work& w) { return w.hold == this; }),
                s->work.end());
  if (s->waiting.empty()) return;
  // what no work covers any more goes to the queue again, in its order
  std::vector<MSG> waiting;
  waiting.swap(s->waiting);
  for (const MSG& m : waiting) {
    if (Covered(*s, m.hwnd)) {
      s->waiting.push_back(m);
    } else if (IsWindow(m.hwnd) && PostMessage(m.hwnd, m.message, m.wParam, m.lParam) && m.message == WM_COMMAND) {
      s->released.erase(
          std::remove_if(s->released.begin(), s->released.end(), [](const MSG& r) { return !IsWindow(r.hwnd); }),
          s->released.end());
      s->released.push_back(m);
    }
  }
}

bool quilex::user::WorkUnderWay() {
  const WorkState* s = State();
  return s && !s->work.empty();
}

bool quilex::user::WaitsForWork(const MSG& msg) {
  WorkState* s = State();
  if (!s || !IsCloseOrCommand(msg)) return false;
  const bool released = msg.message == WM_COMMAND && TakeReleased(*s, msg);
  if (!s->work.empty() && Covered(*s, msg.hwnd)) {
    // one that is waiting already runs once: a close pressed three times
    // while the program was busy asks once
    if (std::none_of(s->waiting.begin(), s->waiting.end(), [&](const MSG& m) { return Repeats(m, msg); }))
      s->waiting.push_back(msg);
    return true;
  }
  // a command that waited runs only if it still fits
  return released && !StillEnabled(msg);
}
