// Work under way on a thread, and the closes and commands that wait for it
// (see WorkHold in <platform/winuser.h>).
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
    if (Covered(*s, m.hwnd)) s->waiting.push_back(m);
    else if (IsWindow(m.hwnd)) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  }
}

bool quilex::user::WorkUnderWay() {
  const WorkState* s = State();
  return s && !s->work.empty();
}

bool quilex::user::WaitsForWork(const MSG& msg) {
  WorkState* s = State();
  if (!s || s->work.empty() || !IsCloseOrCommand(msg) || !Covered(*s, msg.hwnd)) return false;
  s->waiting.push_back(msg);
  return true;
}
