/*
 * Gives the program Windows-style handles, waits, events, threads and critical sections on top of
 * C++ and POSIX threads. A handle is a key into one table of shared objects, and the wait calls
 * turn handles into object references before they hand them to WaitObjects. Local events and
 * threads keep their state under one process-wide mutex. Whoever changes that state does so under
 * the mutex and then notifies one shared condition variable, after which each waiter tests its own
 * objects again. Objects that report themselves as external are polled instead. Critical sections
 * stand apart and use a pthread mutex directly.
 */
#include <platform/debug.h>
#include <platform/sync.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <vector>

#include "kernel.h"
#include "named.h"

namespace quilex::detail {

// ---- the wait lock and the handle table --------------------------------------------------

std::mutex& WaitMutex() {
  // Never deleted, so a detached thread that still runs while the process destroys its statics can
  // go on using it.
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& WaitCond() {
  static std::condition_variable* c = new std::condition_variable;
  return *c;
}

// Wakes all, because waiters for unrelated objects share the condition: waking just one could pick
// a thread that has no use for the change.
void WakeWaiters() { WaitCond().notify_all(); }

// Sleeps at most 1 ms whatever is asked: a 2000000 ns slice from WaitObjects becomes 1000000 ns.
// The caller loops, so a short sleep costs only another test.
void KObject::BlockBriefly(int64_t ns) {
  timespec ts{0, (long)(ns < 1000000 ? ns : 1000000)};
  nanosleep(&ts, nullptr);
}

namespace {

struct HandleTable {
  std::mutex m;
  std::map<uintptr_t, std::shared_ptr<KObject>> objects;
  // Grows by 4 and closed values are not handed out again, so a stale handle finds nothing rather
  // than a newer object. Values stay multiples of 4 and thus cannot equal kCurrentThread.
  uintptr_t next = 0x10000;
};

HandleTable& Handles() {
  static HandleTable* t = new HandleTable;
  return *t;
}

// This value is not in the table, so a function that accepts it must compare against it before any
// lookup.
constexpr uintptr_t kCurrentThread = (uintptr_t)-2;

}  // namespace

HANDLE AddHandle(std::shared_ptr<KObject> obj) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> lk(t.m);
  uintptr_t v = t.next;
  t.next += 4;
  t.objects[v] = std::move(obj);
  return (HANDLE)v;
}

// The caller gets its own reference, so the object outlives a CloseHandle on another thread in the
// middle of a wait. An unknown handle gives null.
std::shared_ptr<KObject> GetObject(HANDLE h) {
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> lk(t.m);
  auto it = t.objects.find((uintptr_t)h);
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h) {
  // Must stay declared before the lock guard: locals are destroyed in reverse order, so the lock
  // is released first.
  std::shared_ptr<KObject> doomed;  // destroyed outside the table's lock
  HandleTable& t = Handles();
  std::lock_guard<std::mutex> lk(t.m);
  auto it = t.objects.find((uintptr_t)h);
  if (it == t.objects.end()) return false;
  doomed = std::move(it->second);
  t.objects.erase(it);
  return true;
}

// ---- waiting ----------------------------------------------------------------------------

DWORD WaitObjects(std::shared_ptr<KObject>* objs, DWORD n, bool all, DWORD ms) {
  // All objects are checked before any is taken. One external object is enough to make the whole
  // wait poll.
  bool external = false;
  for (DWORD i = 0; i < n; ++i) {
    if (!objs[i] || !objs[i]->Waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    external = external || objs[i]->External();
  }
  std::unique_lock<std::mutex> lk(WaitMutex());
  ClockState clock = CurrentClock();
  int64_t now = MonotonicNs();
  // INT64_MAX stands for no deadline. With ms 250 the deadline is now + 250000000 ns; with ms 0 it
  // is now itself, which gives one try and then a timeout.
  int64_t deadline = ms == INFINITE ? INT64_MAX : now + (int64_t)ms * 1000000;
  bool sleeper = false;
  // Takes the sleeper count back on every way out. It is declared after the lock, so it runs while
  // WaitMutex is still held.
  struct SleeperGuard {
    bool* on;
    ~SleeperGuard() {
      if (*on) AddSleeper(-1);
    }
  } guard{&sleeper};
  for (;;) {
    if (all) {
      bool every = true;
      for (DWORD i = 0; i < n && every; ++i) every = objs[i]->Signaled();
      if (every) {
        // An external object may change between the test and the taking, so TryAcquire can still
        // fail. If the third of three fails, taken is 2 and objects 1 and 0 are given back; a wait
        // for all must not keep a part.
        DWORD taken = 0;
        while (taken < n && objs[taken]->TryAcquire()) ++taken;
        if (taken == n) return WAIT_OBJECT_0;
        while (taken > 0) objs[--taken]->Undo();
      }
    } else {
      // The lowest signaled index wins, and the objects after it are left untouched.
      for (DWORD i = 0; i < n; ++i) {
        if (objs[i]->Signaled() && objs[i]->TryAcquire()) return WAIT_OBJECT_0 + i;
      }
    }
    // The clock may have been switched meanwhile: keep the time that was left.
    ClockState c = CurrentClock();
    int64_t t = MonotonicNs();
    if (c.generation != clock.generation) {
      // For example, with a deadline of 10 s, a last reading of 4 s and a new clock at 100 s, 6 s
      // were left and the deadline becomes 106 s.
      if (deadline != INT64_MAX) deadline = t + (deadline - now > 0 ? deadline - now : 0);
      if (sleeper && !c.is_virtual) {
        AddSleeper(-1);
        sleeper = false;
      }
      clock = c;
    }
    now = t;
    // Tested after the objects, so one that is signaled right at the deadline still counts as
    // success.
    if (now >= deadline) return WAIT_TIMEOUT;
    // Only a wait with a deadline is counted, and only once however often the loop turns.
    if (clock.is_virtual && deadline != INT64_MAX && !sleeper) {
      AddSleeper(+1);
      sleeper = true;
    }
    if (external) {
      // Shared state changes without a notification here: poll in short
      // slices (on a futex for a single shared event).
      int64_t slice = 2000000;
      // Under a virtual clock the time left says nothing about real time, so the slice stays at 2
      // ms. Under the real one, 0.5 ms left gives a slice of 0.5 ms.
      if (!clock.is_virtual && deadline - now < slice) slice = deadline - now;
      if (n == 1) {
        // The lock is dropped so that other threads can change state meanwhile; the loop then
        // tests everything afresh.
        lk.unlock();
        objs[0]->BlockBriefly(slice);
        lk.lock();
      } else {
        // A local object among them can still end the slice early through WakeWaiters.
        WaitCond().wait_for(lk, std::chrono::nanoseconds(slice));
      }
    } else if (clock.is_virtual || deadline == INT64_MAX) {
      // No real timeout fits a virtual deadline, so whatever moves the virtual clock has to notify
      // this condition.
      WaitCond().wait(lk);
    } else {
      WaitCond().wait_for(lk, std::chrono::nanoseconds(deadline - now));
    }
  }
}

// ---- local events ------------------------------------------------------------------------

namespace {

// Signaled, TryAcquire and Undo take no lock themselves: WaitObjects calls them with WaitMutex
// held. Taking an auto-reset event clears it, so one Set lets one waiter through, and setting it
// twice before a wait still counts once. A manual one stays on until it is reset.
class Event : public KObject {
 public:
  Event(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
  bool Waitable() const override { return true; }
  bool Signaled() override { return signaled_; }
  bool TryAcquire() override {
    if (!signaled_) return false;
    if (!manual_) signaled_ = false;
    return true;
  }
  void Undo() override {
    if (!manual_) signaled_ = true;
  }
  void Set(bool on) {
    {
      // Changing the flag under the lock keeps a waiter from missing it between its test and its
      // sleep. Switching off needs no wake, since it lets nobody go on.
      std::lock_guard<std::mutex> lk(WaitMutex());
      signaled_ = on;
    }
    if (on) WakeWaiters();
  }

 private:
  bool manual_;
  bool signaled_;
};

// ---- threads -------------------------------------------------------------------------------

struct ThreadExit {
  DWORD code;
};

// Shared by the running thread and the handle table, so closing the handle does not stop the
// thread, and the exit code outlasts the thread while a handle is open. done_ is never cleared, so
// a finished thread stays signaled.
class Thread : public KObject {
 public:
  bool Waitable() const override { return true; }
  bool Signaled() override { return done_; }

  // Guarded by WaitMutex().
  bool done_ = false;
  bool started_ = false;  // has left the suspended state
  bool has_tid_ = false;
  DWORD exit_code_ = STILL_ACTIVE;
  pid_t tid_ = 0;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

// True only in threads made by StartThread, the ones with a catch for ThreadExit.
thread_local bool t_layer_thread = false;

void ApplyPriority(pid_t tid, int priority) {
  // Only a hint: raising needs privileges, and the failure is ignored.
  (void)setpriority(PRIO_PROCESS, (id_t)tid, NiceForPriority(priority));
}

}  // namespace
}  // namespace quilex::detail

using namespace quilex;
using namespace quilex::detail;

namespace quilex {

// A higher priority means a lower nice value. Values between the named ones fall to 5 when
// negative and -5 when positive.
int NiceForPriority(int priority) {
  if (priority <= THREAD_PRIORITY_IDLE) return 19;
  if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -15;
  switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return priority < 0 ? 5 : priority > 0 ? -5 : 0;
  }
}

// The new thread publishes its id, waits until it is started, runs the body and records the
// result. It is detached, and its captured reference keeps the Thread object alive. Returns null
// when no thread can be made.
HANDLE StartThread(std::function<DWORD()> body, int priority, bool suspended, DWORD* thread_id) {
  auto t = std::make_shared<Thread>();
  t->priority_ = priority;
  t->started_ = !suspended;
  try {
    std::thread([t, body = std::move(body)]() mutable {
      t_layer_thread = true;
      pid_t tid = (pid_t)syscall(SYS_gettid);
      {
        std::unique_lock<std::mutex> lk(WaitMutex());
        t->tid_ = tid;
        t->has_tid_ = true;
        WakeWaiters();
        // A suspended thread stops here until ResumeThread sets started_; otherwise the condition
        // already holds.
        WaitCond().wait(lk, [&] { return t->started_; });
      }
      if (t->priority_ != THREAD_PRIORITY_NORMAL) ApplyPriority(tid, t->priority_);
      DWORD code = 0;
      try {
        code = body();
      } catch (const ThreadExit& e) {
        code = e.code;
      }
      {
        // Code and flag change under one lock, so whoever sees done_ also sees the final code.
        std::lock_guard<std::mutex> lk(WaitMutex());
        t->exit_code_ = code;
        t->done_ = true;
      }
      WakeWaiters();
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    // The id is known before the caller goes on.
    std::unique_lock<std::mutex> lk(WaitMutex());
    // This returns for a suspended thread too, because the id is published before the wait for
    // started_.
    WaitCond().wait(lk, [&] { return t->has_tid_; });
    if (thread_id) *thread_id = (DWORD)t->tid_;
  }
  return AddHandle(t);
}

}  // namespace quilex

BOOL CloseHandle(HANDLE hObject) {
  if ((uintptr_t)hObject == kCurrentThread) return TRUE;
  if (!RemoveHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<KObject> obj = GetObject(hHandle);
  if (!obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return WaitObjects(&obj, 1, false, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KObject>> objs(nCount);
  for (DWORD i = 0; i < nCount; ++i) {
    objs[i] = GetObject(lpHandles[i]);
    if (!objs[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // In a wait for all, an auto-reset event listed twice could never be taken twice, so the wait
    // would never succeed. Objects are compared, not handle values.
    for (DWORD j = 0; j < i && bWaitAll; ++j) {
      if (objs[j] == objs[i]) {  // the same object twice in a wait for all
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }
  return WaitObjects(objs.data(), nCount, bWaitAll != FALSE, dwMilliseconds);
}

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  if (lpName && *lpName) {
    DWORD err = 0;
    std::shared_ptr<KObject> ev = OpenNamedEvent(lpName, true, bManualReset != FALSE, bInitialState != FALSE, &err);
    if (!ev) {
      SetLastError(err);
      return nullptr;
    }
    HANDLE h = AddHandle(std::move(ev));
    SetLastError(err);  // ERROR_ALREADY_EXISTS or 0
    return h;
  }
  // Clears an older ERROR_ALREADY_EXISTS, which a caller could take for the result of this call.
  SetLastError(ERROR_SUCCESS);
  return AddHandle(std::make_shared<Event>(bManualReset != FALSE, bInitialState != FALSE));
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD err = 0;
  std::shared_ptr<KObject> ev = OpenNamedEvent(lpName, false, false, false, &err);
  if (!ev) {
    SetLastError(err);
    return nullptr;
  }
  return AddHandle(std::move(ev));
}

// Tries a local event first, then a named one. A handle to something else, such as a thread, ends
// in ERROR_INVALID_HANDLE.
static BOOL SetEventState(HANDLE hEvent, bool on) {
  std::shared_ptr<KObject> obj = GetObject(hEvent);
  if (auto ev = std::dynamic_pointer_cast<Event>(obj)) {
    ev->Set(on);
    return TRUE;
  }
  if (obj && SetNamedEvent(obj.get(), on)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }
BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

// ---- critical sections ---------------------------------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, so the owning thread may enter again without blocking itself; it must leave as
  // often as it entered.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&cs->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(&cs->mutex); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) { return pthread_mutex_trylock(&cs->mutex) == 0; }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(&cs->mutex); }
// No thread may hold the section at this point, as destroying a locked pthread mutex is undefined.
void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(&cs->mutex); }

// ---- threads ---------------------------------------------------------------------------------

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId) {
  if (!lpStartAddress) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Captures by value, since the thread may run long after this call has returned.
  return StartThread([=] { return lpStartAddress(lpParameter); }, THREAD_PRIORITY_NORMAL,
                     (dwCreationFlags & CREATE_SUSPENDED) != 0, lpThreadId);
}

DWORD ResumeThread(HANDLE hThread) {
  auto t = GetAs<Thread>(hThread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return (DWORD)-1;
  }
  DWORD was;
  {
    std::lock_guard<std::mutex> lk(WaitMutex());
    // Suspension is a flag and not a counter, so the earlier count is either 1 or 0, and one
    // resume is enough.
    was = t->started_ ? 0 : 1;
    t->started_ = true;
  }
  WakeWaiters();
  return was;
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority) {
  if ((uintptr_t)hThread == kCurrentThread) {
    ApplyPriority((pid_t)syscall(SYS_gettid), nPriority);
    return TRUE;
  }
  auto t = GetAs<Thread>(hThread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(WaitMutex());
  t->priority_ = nPriority;
  // A suspended thread applies the stored priority itself when it starts. A finished one is
  // skipped because the system may have given its id to another thread.
  if (t->started_ && !t->done_) ApplyPriority(t->tid_, nPriority);
  return TRUE;
}

int GetThreadPriority(HANDLE hThread) {
  if ((uintptr_t)hThread == kCurrentThread) {
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid));
    // Maps the nice value back: 10 gives THREAD_PRIORITY_LOWEST, while 3 matches none and counts
    // as normal.
    for (int p : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                  THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL}) {
      if (NiceForPriority(p) == nice) return p;
    }
    return THREAD_PRIORITY_NORMAL;
  }
  auto t = GetAs<Thread>(hThread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard<std::mutex> lk(WaitMutex());
  return t->priority_;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  auto t = GetAs<Thread>(hThread);
  if (!t || !lpExitCode) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(WaitMutex());
  *lpExitCode = t->done_ ? t->exit_code_ : STILL_ACTIVE;
  return TRUE;
}

// The same kernel id that StartThread reports, so the two can be compared.
DWORD GetCurrentThreadId() { return (DWORD)syscall(SYS_gettid); }

HANDLE GetCurrentThread() { return (HANDLE)kCurrentThread; }

DWORD GetCurrentProcessId() { return (DWORD)getpid(); }

void ExitThread(DWORD dwExitCode) {
  // A foreign thread has no catch for ThreadExit, and throwing there would end the process. In a
  // thread of this layer the throw unwinds to StartThread, which records the code and wakes the
  // waiters; a catch-all in the body that does not rethrow would stop that.
  if (!t_layer_thread) {
    pthread_exit(nullptr);
  }
  throw ThreadExit{dwExitCode};
}
