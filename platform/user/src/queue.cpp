// Thread message queues: posting, sending between threads, retrieval order,
// timers and hooks.
#include "internal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace quilex::user {
namespace {

// The map holds weak references, so an entry does not keep a queue alive: it may have expired, or
// still lead to a queue whose thread has ended. Every lookup therefore has to test both the locked
// pointer and the queue's alive flag. m guards the map.
struct Registry {
  std::mutex m;
  std::unordered_map<DWORD, std::weak_ptr<Queue>> queues;
};
Registry* g_registry = new Registry;  // never destroyed: threads may end after exit starts
Registry& Queues() { return *g_registry; }

// After the thread's own exit work (or, on the main thread, before the static
// destructors run) message calls still need a queue to wait on: the ended
// queue is kept for them.
thread_local bool t_ended = false;
// Guards the map below, which is keyed by thread id and keeps its queues by strong reference.
// These queues are not entered in the registry, so FindQueue does not return them to other
// threads.
std::mutex g_lateLock;
std::unordered_map<DWORD, std::shared_ptr<Queue>>* g_late = new std::unordered_map<DWORD, std::shared_ptr<Queue>>;
// Runs the exit work when the thread's storage is torn down. The order matters: during
// OnThreadExit CurrentQueue still returns this queue, and only then does t_ended send later calls
// to g_late. A thread that never asked for a queue has nothing to undo.
struct ThreadState {
  std::shared_ptr<Queue> queue;
  ~ThreadState() {
    if (!queue) return;
    OnThreadExit(*queue);
    t_ended = true;
  }
};
thread_local ThreadState t_state;
thread_local int t_inSend = 0;  // depth of messages sent from another thread being handled
thread_local DWORD t_msgTime = 0;
thread_local DWORD t_msgPos = 0;

// Both coordinates share one atomic so that a reader never pairs the x of one move with the y of
// another.
std::atomic<uint64_t> g_cursor{0};  // x in the low half, y in the high half

// The address of this object is the HHOOK the program gets. Shared ownership lets a hook procedure
// unhook itself while it runs: the caller's copy keeps the object until the procedure returns.
struct Hook {
  int id;
  HOOKPROC proc;
  bool removed = false;
};
thread_local std::vector<std::shared_ptr<Hook>> t_hooks;  // newest first

// A window handle of -1 asks for messages without a window, null takes any, and another handle
// takes the window and its children. The range is inclusive at both ends, and 0 to 0 means no
// range at all.
bool Matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd == (HWND)(LONG_PTR)-1) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

}  // namespace

// The registry is replaced, not locked and cleared: a mutex another thread held at the fork would
// stay locked in the child for good. Dropping the thread's queue makes the next CurrentQueue
// create one with the child's own thread id and eventfd, since the old descriptor is shared with
// the parent.
void ResetQueuesAfterFork() {
  g_registry = new Registry;
  t_state.queue.reset();
  t_hooks.clear();
}

DWORD Tick() { return ::GetTickCount(); }
// x goes through uint32_t first, or a negative one would spread its sign bits over the y half. The
// point (-1, 2) is stored as 0x00000002FFFFFFFF, and CursorPos turns it back into (-1, 2).
void SetCursorPosition(POINT pt) { g_cursor = (uint64_t)(uint32_t)pt.x | ((uint64_t)(uint32_t)pt.y << 32); }

void WakeAllQueues() {
  std::lock_guard<std::mutex> g(Queues().m);
  for (auto& [tid, wq] : Queues().queues)
    if (auto q = wq.lock()) q->Wake();
}

Queue::Queue(DWORD id) {
  tid = id;
  efd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}
Queue::~Queue() {
  if (efd >= 0) close(efd);
}
// Wakes add up in the eventfd's counter, so several before a Drain count as one. The result can be
// ignored: a write refused because the counter is full finds the descriptor readable already.
void Queue::Wake() {
  uint64_t one = 1;
  ssize_t r = write(efd, &one, sizeof one);
  (void)r;
}
// Sets the counter back to zero, and returns at once if it is zero already. The waiting loops
// drain before they look at the queue, not after: a wake that comes during the look then leaves
// the descriptor readable and the next poll returns immediately. The other order could lose it.
void Queue::Drain() {
  uint64_t v;
  ssize_t r = read(efd, &v, sizeof v);
  (void)r;
}

// The result and error must be written before done is set: the release store pairs with the
// acquire load in the wait loops, so whoever sees done also sees them. A sender waits on its own
// queue's eventfd; without a sender, done is set under m so that a waiter on cv cannot miss the
// notification between its check and its wait.
void SentMessage::Complete(LRESULT r, DWORD err) {
  result = r;
  error = err;
  if (sender) {
    done.store(true, std::memory_order_release);
    sender->Wake();
  } else {
    std::lock_guard<std::mutex> g(m);
    done.store(true, std::memory_order_release);
    cv.notify_all();
  }
}

std::shared_ptr<Queue> CurrentQueue() {
  if (t_ended) {
    std::lock_guard<std::mutex> g(g_lateLock);
    auto& q = (*g_late)[::GetCurrentThreadId()];
    if (!q) q = std::make_shared<Queue>(::GetCurrentThreadId());
    return q;
  }
  if (!t_state.queue) {
    EnsureForkHandler();
    DWORD tid = ::GetCurrentThreadId();
    // PrepareQueue may already have registered a queue for this thread, perhaps with messages in
    // it, so that one is taken over. A dead one belonged to an earlier thread with the same id and
    // is replaced.
    std::lock_guard<std::mutex> g(Queues().m);
    auto it = Queues().queues.find(tid);
    std::shared_ptr<Queue> q = it != Queues().queues.end() ? it->second.lock() : nullptr;
    if (!q || !q->alive) {
      q = std::make_shared<Queue>(tid);
      Queues().queues[tid] = q;
    }
    t_state.queue = q;
  }
  return t_state.queue;
}

// The registry keeps only a weak reference, so the caller must hold the returned pointer until the
// thread has claimed the queue through CurrentQueue. Otherwise the queue goes, with whatever was
// posted to it.
std::shared_ptr<Queue> PrepareQueue(DWORD tid) {
  std::lock_guard<std::mutex> g(Queues().m);
  auto it = Queues().queues.find(tid);
  if (it != Queues().queues.end())
    if (auto q = it->second.lock(); q && q->alive) return q;  // (a dead one is an earlier thread's)
  auto q = std::make_shared<Queue>(tid);
  Queues().queues[tid] = q;
  return q;
}

std::shared_ptr<Queue> FindQueue(DWORD tid) {
  std::lock_guard<std::mutex> g(Queues().m);
  auto it = Queues().queues.find(tid);
  if (it == Queues().queues.end()) return nullptr;
  auto q = it->second.lock();
  if (q && !q->alive) return nullptr;
  return q;
}

void OnThreadExit(Queue& q) {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    // Clearing alive and taking the sent messages under one lock leaves no gap: senders test alive
    // under the same lock, so a message is either in pending and gets completed below, or is
    // refused. Without this a sender could wait forever.
    std::lock_guard<std::mutex> g(q.m);
    q.alive = false;
    pending.swap(q.sent);
    q.posted.clear();
    q.timers.clear();
  }
  for (auto& s : pending) s->Complete(0, ERROR_INVALID_WINDOW_HANDLE);
  {
    std::lock_guard<std::mutex> g(Queues().m);
    // The entry is erased only while it still leads to this queue, because a new thread with the
    // same id may have registered its own.
    auto it = Queues().queues.find(q.tid);
    if (it != Queues().queues.end() && it->second.lock().get() == &q) Queues().queues.erase(it);
  }
  // The windows of the thread go with it; no messages reach them any more.
  std::vector<HWND> mine;
  {
    // The handles are collected under the window lock, but ForgetWindow runs after this block has
    // let it go.
    std::lock_guard<std::recursive_mutex> g(Lock());
    mine = WindowsOfThread(q.tid);
  }
  for (HWND h : mine) ForgetWindow(h);
}

// Runs the messages other threads have sent to this one, including those that arrive meanwhile,
// and tells whether there were any. Each is taken off the queue before its handler runs and the
// lock is released, so the handler may send, post or pump messages itself without running the same
// one twice.
bool ProcessSent(Queue& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> s;
    {
      std::lock_guard<std::mutex> g(q.m);
      if (q.sent.empty()) break;
      s = q.sent.front();
      q.sent.pop_front();
    }
    any = true;
    // The window is looked up now, not when the message was sent, as it may have been destroyed in
    // between. The sender still gets an answer, with an error.
    auto w = FindWnd(s->hwnd);
    if (!w) {
      s->Complete(0, ERROR_INVALID_WINDOW_HANDLE);
      continue;
    }
    ++t_inSend;
    LRESULT r = CallProc(w->proc, s->hwnd, s->msg, s->wParam, s->lParam);
    --t_inSend;
    s->Complete(r, 0);
  }
  return any;
}

// Messages sent to this thread are run while it waits; otherwise two threads sending to each other
// would both block for good. An extra descriptor that is readable, hung up or in error also ends
// the wait.
void WaitWithSent(Queue& q, const std::atomic<bool>& done, int extraFd, bool* extraReady) {
  for (;;) {
    q.Drain();
    if (done.load(std::memory_order_acquire)) return;
    ProcessSent(q);
    // This second check is needed: a handler run by ProcessSent may have waited itself and drained
    // the wake that announced our reply. Going straight to poll could then block with done already
    // set.
    if (done.load(std::memory_order_acquire)) return;
    pollfd fds[2] = {{q.efd, POLLIN, 0}, {extraFd, POLLIN, 0}};
    int n = poll(fds, extraFd >= 0 ? 2 : 1, -1);
    if (n > 0 && extraFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (extraReady) *extraReady = true;
      return;
    }
  }
}

// False means only that the time ran out; true means done is set or the extra descriptor is ready.
// Time spent in handlers counts too, since the clock is compared after ProcessSent. A timeout of 0
// still gives waiting sent messages one run.
bool WaitWithSentFor(Queue& q, const std::atomic<bool>& done, int extraFd, bool* extraReady, DWORD timeoutMs,
                     DWORD start) {
  if (timeoutMs == INFINITE) {
    WaitWithSent(q, done, extraFd, extraReady);
    return true;
  }
  for (;;) {
    q.Drain();
    if (done.load(std::memory_order_acquire)) return true;
    ProcessSent(q);
    if (done.load(std::memory_order_acquire)) return true;
    // Unsigned subtraction survives the tick count wrapping round: with start 0xFFFFFFF0 and now
    // 0x10, spent is 0x20, or 32 ms.
    const DWORD spent = Tick() - start;
    if (spent >= timeoutMs) return false;
    // A virtual clock moves only when a test moves it: look again soon.
    const int wait = quilex::VirtualClockInstalled() ? 2 : (int)std::min<DWORD>(timeoutMs - spent, 1000000);
    pollfd fds[2] = {{q.efd, POLLIN, 0}, {extraFd, POLLIN, 0}};
    int n = poll(fds, extraFd >= 0 ? 2 : 1, wait);
    if (n > 0 && extraFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (extraReady) *extraReady = true;
      return true;
    }
  }
}

// ---- hooks ----------------------------------------------------------------------------------
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* any) {
  // Only the newest hook of this kind is called here. The copied pointer keeps it alive if it
  // unhooks itself, and any lets the caller tell "no hook" from a hook that returned 0.
  for (size_t i = 0; i < t_hooks.size(); ++i) {
    auto h = t_hooks[i];
    if (h->removed || h->id != idHook) continue;
    if (any) *any = true;
    return h->proc(code, wParam, lParam);  // the hook passes on through CallNextHookEx
  }
  if (any) *any = false;
  return 0;
}

}  // namespace quilex::user

using namespace quilex::user;

// Hooks are kept per thread, so only the calling thread can be hooked; thread id 0 means the
// calling thread as well, not all threads. New hooks go to the front, which is the order CallHooks
// and CallNextHookEx walk.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  if (!lpfn || (dwThreadId != 0 && dwThreadId != ::GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto h = std::make_shared<Hook>();
  h->id = idHook;
  h->proc = lpfn;
  t_hooks.insert(t_hooks.begin(), h);
  return (HHOOK)h.get();
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  for (auto it = t_hooks.begin(); it != t_hooks.end(); ++it) {
    if ((HHOOK)it->get() == hhk) {
      (*it)->removed = true;
      t_hooks.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  auto it = std::find_if(t_hooks.begin(), t_hooks.end(),
                         [&](const std::shared_ptr<Hook>& h) { return (HHOOK)h.get() == hhk; });
  // A hook that has unhooked itself before passing on is no longer in the list, so the chain ends
  // here with 0.
  if (it == t_hooks.end()) return 0;
  int id = (*it)->id;
  for (++it; it != t_hooks.end(); ++it) {
    if ((*it)->id == id && !(*it)->removed) {
      auto keep = *it;
      return keep->proc(nCode, wParam, lParam);
    }
  }
  return 0;
}

BOOL CallMsgFilter(LPMSG lpMsg, int nCode) {
  bool any = false;
  LRESULT r = CallHooks(WH_MSGFILTER, nCode, 0, (LPARAM)lpMsg, &any);
  return any && r != 0;
}

// ---- posting -----------------------------------------------------------------------------------
static BOOL PostTo(Queue& q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Time and cursor position are those of the posting, and GetMessageTime and GetMessagePos later
  // report them, however long the message waited.
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Tick();
  m.pt = CursorPos();
  {
    std::lock_guard<std::mutex> g(q.m);
    // Tested under the lock with which OnThreadExit empties the queue, so nothing can be added to
    // a queue after its thread has cleared it.
    if (!q.alive) return FALSE;
    q.posted.push_back(m);
  }
  q.Wake();
  return TRUE;
}

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return PostThreadMessage(::GetCurrentThreadId(), Msg, wParam, lParam);
  auto w = FindWnd(hWnd);
  if (!w) {
    // A handle unknown here may belong to another process, which then gets the message. The last
    // argument but one is false: the post does not wait for a reply.
    int pid = OwnerOf(HwndToValue(hWnd));
    if (pid && pid != getpid()) {
      bool ok = false;
      RemoteSend(pid, hWnd, Msg, wParam, lParam, false, &ok);
      return ok;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!w->queue || !PostTo(*w->queue, hWnd, Msg, wParam, lParam)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The calling thread gets a queue made if it has none yet. Another thread must already have one,
  // or the call fails.
  std::shared_ptr<Queue> q = idThread == ::GetCurrentThreadId() ? CurrentQueue() : FindQueue(idThread);
  if (!q || !PostTo(*q, nullptr, Msg, wParam, lParam)) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  auto q = CurrentQueue();
  {
    std::lock_guard<std::mutex> g(q->m);
    // Quitting is a flag, not an entry in posted, so LookOnce returns matching posted messages
    // first. Two calls before it is retrieved give one WM_QUIT, with the later code.
    q->quit = true;
    q->quitCode = nExitCode;
  }
  q->Wake();
}

// ---- sending ------------------------------------------------------------------------------------
namespace quilex::user {
// Queues the message for the window's thread. With wait set, the sender is recorded so that
// Complete wakes this thread, and the handler's result is returned. Without it the return value is
// 1 for queued and 0 for a queue that has ended. The message is shared, so it outlives whichever
// side finishes first.
LRESULT SendToThread(Wnd& w, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, std::shared_ptr<SentMessage> s,
                     bool wait) {
  auto me = CurrentQueue();
  s->hwnd = hWnd;
  s->msg = Msg;
  s->wParam = wParam;
  s->lParam = lParam;
  s->wantsReply = wait;
  if (wait) s->sender = me;
  auto target = w.queue;
  {
    std::lock_guard<std::mutex> g(target->m);
    if (!target->alive) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    target->sent.push_back(s);
  }
  target->Wake();
  if (!wait) return 1;
  WaitWithSent(*me, s->done, -1, nullptr);
  if (s->error) SetLastError(s->error);
  return s->result;
}
}  // namespace quilex::user

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindWnd(hWnd);
  if (!w) {
    int pid = OwnerOf(HwndToValue(hWnd));
    if (pid && pid != getpid()) {
      bool ok = false;
      return RemoteSend(pid, hWnd, Msg, wParam, lParam, true, &ok);
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!w->queue) return 0;  // the desktop answers nothing
  // Within one thread the window procedure is called directly, ahead of everything in the queue;
  // InSendMessage does not count such a call.
  if (w->tid == ::GetCurrentThreadId()) return CallProc(w->proc, hWnd, Msg, wParam, lParam);
  return SendToThread(*w, hWnd, Msg, wParam, lParam, std::make_shared<SentMessage>(), true);
}

BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindWnd(hWnd);
  if (!w) {
    int pid = OwnerOf(HwndToValue(hWnd));
    if (pid && pid != getpid()) {
      bool ok = false;
      RemoteSend(pid, hWnd, Msg, wParam, lParam, false, &ok);
      return ok;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!w->queue) return FALSE;
  if (w->tid == ::GetCurrentThreadId()) {
    CallProc(w->proc, hWnd, Msg, wParam, lParam);
    return TRUE;
  }
  return SendToThread(*w, hWnd, Msg, wParam, lParam, std::make_shared<SentMessage>(), false) != 0;
}

LRESULT SendMessageTimeout(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                           PDWORD_PTR lpdwResult) {
  auto w = FindWnd(hWnd);
  if (!w) {
    int pid = OwnerOf(HwndToValue(hWnd));
    if (pid && pid != getpid()) {
      bool ok = false;
      LRESULT r = RemoteSend(pid, hWnd, Msg, wParam, lParam, true, &ok, uTimeout);
      if (!ok) return 0;  // the reason is in the last error
      if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
      return 1;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT r = 0;
  if (!w->queue) {  // the desktop answers nothing
  } else if (w->tid == ::GetCurrentThreadId()) {
    r = CallProc(w->proc, hWnd, Msg, wParam, lParam);
  } else {
    auto me = CurrentQueue();
    auto s = std::make_shared<SentMessage>();
    s->hwnd = hWnd;
    s->msg = Msg;
    s->wParam = wParam;
    s->lParam = lParam;
    s->sender = me;
    auto target = w->queue;
    // Taken before the message is queued, so the timeout covers the whole exchange.
    const DWORD start = Tick();
    {
      std::lock_guard<std::mutex> g(target->m);
      if (!target->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
      }
      target->sent.push_back(s);
    }
    target->Wake();
    if (!WaitWithSentFor(*me, s->done, -1, nullptr, uTimeout, start)) {
      // Not taken yet: withdrawn, it never runs.  Taken: its parameters may
      // point into the caller's memory, so its handler is waited for.
      bool withdrawn = false;
      {
        std::lock_guard<std::mutex> g(target->m);
        // ProcessSent takes messages off under this same lock, so finding this one here proves
        // that its handler has not begun. If it has, the call outlasts its timeout: with 100 ms
        // allowed and a handler that starts at 90 and runs for 500, it returns after about 590 ms
        // with the result.
        auto it = std::find(target->sent.begin(), target->sent.end(), s);
        if (it != target->sent.end()) {
          target->sent.erase(it);
          withdrawn = true;
        }
      }
      if (withdrawn) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
      }
      WaitWithSent(*me, s->done, -1, nullptr);
    }
    if (s->error) {
      SetLastError(s->error);
      return 0;
    }
    r = s->result;
  }
  if (lpdwResult) *lpdwResult = (DWORD_PTR)r;
  return 1;
}

BOOL InSendMessage() { return t_inSend > 0; }
BOOL ReplyMessage(LRESULT) { return FALSE; }

// ---- retrieval ------------------------------------------------------------------------------------

// One look at the queue in the retrieval order: sent messages (run, never
// returned), posted messages, WM_QUIT, WM_PAINT, WM_TIMER.  Returns true with
// a message in *out.  *next_due gets the time of the next timer.
static bool LookOnce(Queue& q, MSG* out, HWND hWnd, UINT lo, UINT hi, UINT remove, DWORD* wait_ms) {
  ProcessSent(q);
  // Read after the sent messages have run, because their handlers may have taken time in which
  // timers fell due.
  DWORD now = Tick();
  *wait_ms = INFINITE;
  {
    std::lock_guard<std::mutex> g(q.m);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!Matches(*it, hWnd, lo, hi)) continue;
      *out = *it;
      if (remove & PM_REMOVE) q.posted.erase(it);
      return true;
    }
    if (q.quit) {  // whatever the filters ask for
      *out = MSG{};
      out->message = WM_QUIT;
      out->wParam = (WPARAM)q.quitCode;
      out->time = now;
      out->pt = CursorPos();
      if (remove & PM_REMOVE) q.quit = false;
      return true;
    }
  }
  bool wantPaint = (lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi);
  // FindPaint is called without the queue's lock held, and the counter spares the search when
  // nothing needs painting.
  if (wantPaint && hWnd != (HWND)(LONG_PTR)-1 && q.paintCount.load() > 0 && FindPaint(q, hWnd, out)) {
    out->time = now;
    out->pt = CursorPos();
    return true;
  }
  bool wantTimer = (lo == 0 && hi == 0) || (WM_TIMER >= lo && WM_TIMER <= hi);
  std::lock_guard<std::mutex> g(q.m);
  for (auto& t : q.timers) {
    // The signed difference stays right when the tick count wraps: due 5 and now 0xFFFFFFFB leave
    // 10 ms.
    int32_t left = (int32_t)(t.due - now);
    if (left <= 0 && wantTimer) {
      MSG m{};
      m.hwnd = t.hwnd;
      m.message = WM_TIMER;
      m.wParam = t.id;
      m.lParam = (LPARAM)t.proc;
      m.time = now;
      m.pt = CursorPos();
      if (!Matches(m, hWnd, lo, hi)) continue;
      *out = m;
      if (remove & PM_REMOVE) {
        // Counted from now, not from the old due time, so missed periods merge: a 10 ms timer due
        // at 100 and taken at 135 gives one message and is next due at 145. The rotation then puts
        // it last: of A, B, C with B taken, the order becomes C, A, B.
        t.due = now + t.elapse;
        // the next timer in line gets its turn first
        std::rotate(q.timers.begin(), q.timers.begin() + (&t - q.timers.data()) + 1, q.timers.end());
      }
      return true;
    }
    // Only timers still to come shorten the wait. One that is due but filtered out is left out, or
    // GetMessage would spin without ever returning it.
    if (left > 0 && (DWORD)left < *wait_ms) *wait_ms = (DWORD)left;
  }
  return false;
}

// Real milliseconds to block for a timer due in `wait` clock milliseconds.
// A virtual clock moves only when a test moves it: a thread with a timer
// looks again every few milliseconds (WakeAllQueues makes it look at once).
static int PollTimeout(DWORD wait) {
  if (wait == INFINITE) return -1;
  if (quilex::VirtualClockInstalled()) return 2;
  // The cap keeps the value a positive int, as poll takes a negative one to mean forever. Waking
  // early does no harm, because the callers look again.
  return (int)std::min<DWORD>(wait, 1000000);
}

static void Retrieved(const MSG& m) {
  // Also run for messages PeekMessage leaves in the queue. The position is packed into 16-bit
  // halves, x low: (-1, 2) becomes 0x0002FFFF.
  t_msgTime = m.time;
  t_msgPos = (DWORD)MAKELONG((WORD)(SHORT)m.pt.x, (WORD)(SHORT)m.pt.y);
}

namespace quilex::user {
namespace {
std::atomic<InputSource> g_inputSource{nullptr};
std::atomic<WaitHook> g_waitHook{nullptr};
std::atomic<DWORD> g_waitHookThread{0};
}  // namespace
void SetInputSource(InputSource fn) { g_inputSource = fn; }
void SetWaitHook(DWORD tid, WaitHook fn) {
  // The thread id is stored before the hook, and WaitOn reads the hook first, so a thread that
  // sees the new hook also sees whose it is.
  g_waitHookThread = tid;
  g_waitHook = fn;
}
// True sends the message loops back to look at the queue instead of blocking or giving up.
bool FeedInput() {
  InputSource fn = g_inputSource;
  return fn && fn();
}
}  // namespace quilex::user

// Blocks until the queue's fd is readable or the timeout passes, through
// the backend's wait on its thread.
static void WaitOn(int fd, int timeoutMs) {
  WaitHook hook = g_waitHook;
  if (hook && g_waitHookThread == ::GetCurrentThreadId()) {
    hook(fd, timeoutMs);
    return;
  }
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, timeoutMs);
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  auto q = CurrentQueue();
  q->Drain();
  DWORD wait;
  MSG m;
  bool backendRan = false;
  while (!LookOnce(*q, &m, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, &wait)) {
    // idle-time hooks and the foreground wait of the caller see an empty
    // queue, unless the input source or the backend has more input for this thread
    if (!FeedInput()) {
      // The backend gets one turn, without blocking and only on its own thread. If the queue is
      // still empty after that and the input source has nothing, the answer is FALSE.
      WaitHook hook = g_waitHook;
      if (backendRan || !hook || g_waitHookThread != ::GetCurrentThreadId()) return FALSE;
      hook(q->efd, 0);
      backendRan = true;
    }
    q->Drain();
  }
  Retrieved(m);
  if (lpMsg) *lpMsg = m;
  return TRUE;
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  auto q = CurrentQueue();
  for (;;) {
    q->Drain();
    DWORD wait;
    MSG m;
    if (LookOnce(*q, &m, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, &wait)) {
      Retrieved(m);
      if (lpMsg) *lpMsg = m;
      return m.message != WM_QUIT;
    }
    if (FeedInput()) continue;
    WaitOn(q->efd, PollTimeout(wait));
  }
}

BOOL WaitMessage() {
  auto q = CurrentQueue();
  for (;;) {
    q->Drain();
    // Sent messages do not end the wait by themselves, but their handlers may have posted
    // something or set a timer, so everything is looked at afresh.
    if (ProcessSent(*q)) continue;
    DWORD wait = INFINITE;
    {
      std::lock_guard<std::mutex> g(q->m);
      if (!q->posted.empty() || q->quit) return TRUE;
      DWORD now = Tick();
      for (auto& t : q->timers) {
        int32_t left = (int32_t)(t.due - now);
        if (left <= 0) return TRUE;
        wait = std::min<DWORD>(wait, (DWORD)left);
      }
    }
    MSG m;
    if (q->paintCount.load() > 0 && FindPaint(*q, nullptr, &m)) return TRUE;
    if (FeedInput()) continue;
    WaitOn(q->efd, PollTimeout(wait));
  }
}

DWORD GetQueueStatus(UINT flags) {
  auto q = CurrentQueue();
  DWORD st = 0;
  std::lock_guard<std::mutex> g(q->m);
  if (!q->posted.empty() || q->quit) st |= QS_POSTMESSAGE;
  if (!q->sent.empty()) st |= QS_SENDMESSAGE;
  DWORD now = Tick();
  for (auto& t : q->timers)
    if ((int32_t)(t.due - now) <= 0) st |= QS_TIMER;
  // Both halves of the result carry the same bits: a posted message alone gives 0x00080008. A
  // pending quit counts as a posted message.
  st &= flags;
  return st | (st << 16);
}

// The character a key gives on the US layout with the current shift, caps
// lock and control state; 0 for keys without one.
static int CharOfKey(UINT vk) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Control turns letters into the codes 1 to 26, so Ctrl+C gives 3. Without it shift and caps
    // lock cancel each other: both on give a small letter.
    if (ctrl) return (int)(vk - 'A' + 1);
    return (shift != caps) ? (int)vk : (int)(vk - 'A' + 'a');
  }
  if (ctrl) return 0;
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : (int)vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return (int)('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
    default: return 0;
  }
}

BOOL TranslateMessage(const MSG* m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  const UINT charMessage = m->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  // a key of the desktop: the characters its layout gives it
  std::string typed;
  // When the desktop knows the key its answer is final, even an empty one, and the table is not
  // consulted. The characters are read as unsigned so that a byte such as 0xE4 is posted as 0xE4
  // and not sign-extended.
  if (KeyTyping(m->lParam, &typed)) {
    for (unsigned char c : typed) PostMessage(m->hwnd, charMessage, (WPARAM)c, m->lParam);
    return !typed.empty();
  }
  const int ch = CharOfKey((UINT)m->wParam);
  if (!ch) return FALSE;
  PostMessage(m->hwnd, charMessage, (WPARAM)ch, m->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // Comes before the window checks because a timer with a callback may have no window.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    ((TIMERPROC)lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, Tick());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  auto w = FindWnd(lpMsg->hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!w->queue || w->tid != ::GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // a close or command that would pull the work's windows away, or a
  // command that waited for the work and no longer fits
  if (WaitsForWork(*lpMsg)) return 0;
  return CallProc(w->proc, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

DWORD GetMessagePos() { return t_msgPos; }
LONG GetMessageTime() { return (LONG)t_msgTime; }

// ---- timers ----------------------------------------------------------------------------------------
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::shared_ptr<Queue> q;
  if (hWnd) {
    auto w = FindWnd(hWnd);
    if (!w || !w->queue || w->tid != ::GetCurrentThreadId()) {
      SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  // A timer of 0 ms would be due again at every look.
  if (uElapse < 1) uElapse = 1;
  std::lock_guard<std::mutex> g(q->m);
  if (!hWnd) {
    // thread timers get ids of their own unless an existing one is reset
    bool found = false;
    // A thread timer is reset only if its id exists already; otherwise the requested id is dropped
    // for a new one, the first being 0x7001. The caller must keep the returned id for KillTimer.
    for (auto& t : q->timers)
      if (!t.hwnd && t.id == nIDEvent) found = true;
    if (!found) {
      static std::atomic<UINT_PTR> next{0x7000};
      nIDEvent = ++next;
    }
  }
  for (auto& t : q->timers) {
    if (t.hwnd == hWnd && t.id == nIDEvent) {
      t.elapse = uElapse;
      t.proc = lpTimerFunc;
      t.due = Tick() + uElapse;
      return hWnd ? 1 : nIDEvent;
    }
  }
  q->timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, Tick() + uElapse});
  q->Wake();
  // For a window the result only says that it worked, since its id may itself be 0.
  return hWnd ? 1 : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  std::shared_ptr<Queue> q;
  if (hWnd) {
    auto w = FindWnd(hWnd);
    if (!w || !w->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  std::lock_guard<std::mutex> g(q->m);
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (it == q->timers.end()) return FALSE;
  q->timers.erase(it);
  // a WM_TIMER already posted for it is not removed (there is none: timers are never posted)
  return TRUE;
}

namespace quilex::user {
// Posted messages for the window go as well. Sent ones stay: ProcessSent answers them with an
// error once the window is not found, so their senders are released.
void KillWindowTimers(Queue& q, HWND h) {
  std::lock_guard<std::mutex> g(q.m);
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == h; }),
                 q.timers.end());
  q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == h; }),
                 q.posted.end());
}
POINT CursorPos() {
  uint64_t v = g_cursor.load();
  return POINT{(LONG)(int32_t)(uint32_t)v, (LONG)(int32_t)(uint32_t)(v >> 32)};
}
}  // namespace quilex::user
