// Internal state of the window system: window records, thread queues, the
// session handle table and the channel between processes.
#pragma once

#include <platform/winuser.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CWnd;

class CException;
class CWnd;

namespace quilex::user {

struct Queue;
struct WndClass;

// A message sent to another thread (or another process) that waits for its
// result.  The receiving thread runs it and completes it.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool wantsReply = true;     // false for SendNotifyMessage
  std::vector<char> payload;  // WM_COPYDATA block received from another process
  COPYDATASTRUCT cds{};
  // completion
  LRESULT result = 0;
  DWORD error = 0;
  std::atomic<bool> done{false};
  std::shared_ptr<Queue> sender;  // woken when done (null: cv)
  std::mutex m;
  std::condition_variable cv;
  void Complete(LRESULT r, DWORD err);
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
};

// One per thread that uses messages.
struct Queue {
  explicit Queue(DWORD tid);
  ~Queue();
  DWORD tid;
  int efd = -1;  // eventfd: readable when something arrived
  std::mutex m;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  std::atomic<int> paintCount{0};  // windows of the thread with a non-empty update region
  void Wake();
  void Drain();
};

// The calling thread's queue (created on first use).
std::shared_ptr<Queue> CurrentQueue();
std::shared_ptr<Queue> FindQueue(DWORD tid);
// Makes the queue of a thread that has not started yet, so that messages
// posted to it before it runs wait for it.  The caller keeps it alive until
// the thread has taken it.
std::shared_ptr<Queue> PrepareQueue(DWORD tid);

struct WndClass {
  std::string name;  // as registered
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cbClsExtra = 0, cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr, hIconSm = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  std::string menuName;
  ATOM atom = 0;
  int windows = 0;
};

struct Wnd {
  HWND hwnd = nullptr;
  std::shared_ptr<WndClass> cls;
  std::atomic<WNDPROC> proc{nullptr};  // read by senders on other threads
  DWORD style = 0, exStyle = 0;
  UINT_PTR id = 0;  // child id, or the menu of a top-level window
  HINSTANCE hInstance = nullptr;
  Wnd* parent = nullptr;  // null for top-level windows (the desktop)
  HWND owner = nullptr;
  std::vector<Wnd*> children;  // z-order, top first
  RECT rcWindow{};             // in the parent's client coordinates (screen for top-level)
  RECT rcClient{};             // relative to the window's top-left corner
  std::string text;
  std::map<std::string, HANDLE> props;
  LONG_PTR userData = 0;
  std::vector<LONG_PTR> extra;
  std::shared_ptr<Queue> queue;
  DWORD tid = 0;
  bool messageOnly = false;       // made with HWND_MESSAGE as parent: never shown, not enumerated
  bool destroying = false;        // WM_DESTROY has been sent
  bool dead = false;              // WM_NCDESTROY has been sent; the handle is gone
  RECT update{};                  // bounding box of the update region (client coordinates)
  std::vector<RECT> updateRects;  // the update region: disjoint rectangles
  bool needPaint = false;
  bool eraseBackground = false;
  bool frameInvalid = true;     // the non-client area waits for BeginPaint's WM_NCPAINT
  WINDOWPLACEMENT placement{};  // normal position while minimised or maximised
  bool placementValid = false;
  // the place to keep while the desktop shows the window elsewhere of its own
  // accord (KeepPlaceToSave)
  RECT placeToSave{};
  bool keepsPlace = false;
  uint8_t modalHeld = 0;  // held by a modal window (ModalHold): 1 enabled afterwards, 2 left disabled
  uint64_t made = 0;      // the order of its making in the process (1, 2, ...): see WorkHold
};

// The lock over windows, classes and the handle maps of this process.  Never
// held while a window procedure runs or while a thread waits.
std::recursive_mutex& Lock();
std::shared_ptr<Wnd> FindWnd(HWND h);  // this process's windows only (alive)
Wnd* WndOf(HWND h);                    // under Lock()

// The window table's rule in one place: a window's record is read or changed
// only through a LockedWnd, which holds Lock() while it lives and finds the
// record of the handle (null when the window is gone).  It is never kept
// across a message sent or a wait: a handler may destroy the window, so code
// that sends makes a new LockedWnd afterwards, which finds the window again.
class LockedWnd {
 public:
  explicit LockedWnd(HWND h) : guard_(Lock()), wnd_(WndOf(h)) {}
  LockedWnd(const LockedWnd&) = delete;
  LockedWnd& operator=(const LockedWnd&) = delete;
  Wnd* get() const { return wnd_; }
  Wnd* operator->() const { return wnd_; }
  operator Wnd*() const { return wnd_; }

 private:
  std::lock_guard<std::recursive_mutex> guard_;
  Wnd* wnd_;
};

// Handle table of the session.
uint32_t AllocHandle();
void FreeHandle(uint32_t value);
// Counts the session tables this process has mapped after its first (the
// session may change between the tests of one process); maps the current
// session's table first.
uint32_t HandleTableEpoch();
// The process that owns `value`, 0 when the handle is not live in the session.
int OwnerOf(uint32_t value);
bool ProcessAlive(int pid);
void ResetAfterFork();
// A forked child starts without the parent's windows, queues and sockets.
void EnsureForkHandler();

// Between processes.
void StartListener();
// With a reply wanted, gives up after `timeoutMs` on the layer's clock
// (ERROR_TIMEOUT; the receiver still handles the message, its reply is dropped).
LRESULT RemoteSend(int pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wantsReply, bool* ok,
                   DWORD timeoutMs = INFINITE);

// Work under way (WorkHold): the number the next window made gets; whether
// DispatchMessage keeps `msg` back for the work (it is posted again once no
// work covers its window) or drops it (a command that waited and that its
// window no longer offers).
uint64_t NextWindowMade();
bool WaitsForWork(const MSG& msg);

// Delivery.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs messages sent to the calling thread.  Returns true when it ran any.
bool ProcessSent(Queue& q);
// Waits until `done` or the queue is woken; runs sent messages meanwhile.
void WaitWithSent(Queue& q, const std::atomic<bool>& done, int extraFd, bool* extraReady);
// The same with a time-out on the layer's clock (INFINITE: none), counted
// from `start`: the tick taken before the message went out, so that a
// receiver that moves the clock as soon as it sees the message cannot move it
// before the wait begins.  False when the time passed first.
bool WaitWithSentFor(Queue& q, const std::atomic<bool>& done, int extraFd, bool* extraReady, DWORD timeoutMs,
                     DWORD start);

void OnThreadExit(Queue& q);
LRESULT SendToThread(Wnd& w, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, std::shared_ptr<SentMessage> s,
                     bool wait);
void KillWindowTimers(Queue& q, HWND h);
POINT CursorPos();
bool FindPaint(Queue& q, HWND filter, MSG* out);
std::vector<HWND> WindowsOfThread(DWORD tid);
void ForgetWindow(HWND h);
// Called by CreateWindowEx when the handle exists, before the first message:
// attaches the window object being created on this thread.
void AttachCreating(HWND h);
// A window object is being deleted: dispatches to it on this thread must not
// touch it when they return.
void ObjectGone(CWnd* w);
// Asks the backend's input source for the next event of the calling thread
// (queue.cpp); true when it delivered one.
bool FeedInput();
// The drawing layer's default handling of painting messages (scroll.cpp).
bool CallDefProcExtension(HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r);
void ForgetScrollState(HWND h);
// A window goes without messages: its object (if any) lets go of the handle.
void ForgetObject(HWND h);
// The exit code of the last WM_QUIT that a message pump of this thread took.
int LastQuitCode();

// Destroys the system menu of a window that is gone (menu.cpp).
void ForgetSystemMenu(HWND hWnd);
// An exception escaped a handler of `msg` (src/wndextras.cpp): handed to the
// thread's ProcessWndProcException (pWnd null when the object is gone), then
// deleted; returns the message's result.
LRESULT HandlerFailed(CException* e, CWnd* pWnd, const MSG& msg);
// A CException carrying a text (for standard exceptions).
CException* ExceptionFromText(const char* text);

}  // namespace quilex::user
