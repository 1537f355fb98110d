// Messages between processes of a session.
//
// Every process that owns windows listens on a Unix socket named after its
// pid in the session folder.  A sender connects to the owner of the target
// handle (one connection per call in flight, kept in a pool afterwards) and
// writes one request; a thread of the receiving process serves that
// connection: it hands the message to the window's thread exactly like a
// message sent from another thread of the same process, waits for the
// result and writes the reply.  A WM_COPYDATA block travels by value: the
// receiver's handler sees a COPYDATASTRUCT whose lpData points into a copy
// that lives until the handler returns.
//
// While it waits for the reply the sender keeps running messages sent to its
// own thread, so two processes that send to each other do not deadlock.  When
// the receiver dies the connection closes and the sender gets 0 with
// ERROR_INVALID_WINDOW_HANDLE at once.
#include "internal.h"

#include <platform/session.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace quilex::user {
namespace {

constexpr uint32_t kReqMagic = 0x51524551;  // "QREQ"
constexpr uint32_t kMaxCopyData = 64u << 20;

enum Kind : uint32_t { kSend = 1, kPost = 2, kNotify = 3 };

struct Request {
  uint32_t magic;
  uint32_t kind;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wParam;
  int64_t lParam;
  uint64_t dwData;
  uint32_t cbData;
  uint32_t hasCopyData;
};
struct Reply {
  int64_t result;
  uint32_t error;
  uint32_t ok;
};

bool WriteAll(int fd, const void* p, size_t n) {
  const char* c = (const char*)p;
  while (n) {
    ssize_t r = send(fd, c, n, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    c += r;
    n -= r;
  }
  return true;
}
bool ReadAll(int fd, void* p, size_t n) {
  char* c = (char*)p;
  while (n) {
    ssize_t r = recv(fd, c, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    c += r;
    n -= r;
  }
  return true;
}

bool AddressOf(int pid, sockaddr_un* a, socklen_t* len) {
  memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  std::string path = SessionDir() + "/wnd-" + std::to_string(pid) + ".sock";
  if (path.size() < sizeof a->sun_path) {
    memcpy(a->sun_path, path.c_str(), path.size() + 1);
    *len = (socklen_t)(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  } else {
    // a session folder too deep for a socket path: the abstract namespace
    std::string name = "quilex-" + SessionTag() + "-wnd-" + std::to_string(pid);
    if (name.size() + 1 >= sizeof a->sun_path) return false;
    memcpy(a->sun_path + 1, name.data(), name.size());
    *len = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  }
  return true;
}

// Whether the process at the other end of the connected socket `fd` runs as
// this user.  An abstract name can be taken by any user of the machine, so
// both ends ask: the listener of whoever connects, the sender of whoever
// listens (a name taken first by another user would otherwise receive every
// message and block meant for the window, and answer in its name).
bool OfThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

struct Listener {
  std::mutex m;
  int fd = -1;
  int pid = 0;
  std::string dir;
  std::string path;
};
Listener* g_listener = new Listener;

struct Pool {
  std::mutex m;
  std::multimap<int, int> idle;  // pid -> fd
};
Pool* g_pool = new Pool;

void Serve(int fd) {
  for (;;) {
    Request rq;
    if (!ReadAll(fd, &rq, sizeof rq) || rq.magic != kReqMagic || rq.cbData > kMaxCopyData || rq.kind < kSend ||
        rq.kind > kNotify || rq.hasCopyData > 1 || (!rq.hasCopyData && rq.cbData))
      break;  // not a request of ours: the connection ends
    auto s = std::make_shared<SentMessage>();
    if (rq.hasCopyData) {
      s->payload.resize(rq.cbData);
      if (rq.cbData && !ReadAll(fd, s->payload.data(), rq.cbData)) break;
      s->cds.dwData = (ULONG_PTR)rq.dwData;
      s->cds.cbData = rq.cbData;
      s->cds.lpData = rq.cbData ? s->payload.data() : nullptr;
    }
    HWND h = HwndFromValue(rq.hwnd);
    LPARAM lp = rq.hasCopyData ? (LPARAM)&s->cds : (LPARAM)rq.lParam;
    Reply rp{0, 0, 1};
    auto w = FindWnd(h);
    if (!w) {
      rp.ok = 0;
      rp.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (rq.kind == kPost) {
      if (!PostMessage(h, rq.msg, (WPARAM)rq.wParam, lp)) {
        rp.ok = 0;
        rp.error = ERROR_INVALID_WINDOW_HANDLE;
      }
    } else {
      SetLastError(0);
      rp.result = SendToThread(*w, h, rq.msg, (WPARAM)rq.wParam, lp, s, true);
      if (s->error) {
        rp.ok = 0;
        rp.error = s->error;
      }
    }
    if (rq.kind == kSend && !WriteAll(fd, &rp, sizeof rp)) break;
  }
  close(fd);
}

void AcceptLoop(int lfd) {
  for (;;) {
    int fd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listener was closed
    }
    // only processes of the same user may send (abstract sockets have no file permissions)
    if (!OfThisUser(fd)) {
      close(fd);
      continue;
    }
    std::thread(Serve, fd).detach();
  }
}

int Connect(int pid) {
  {
    std::lock_guard<std::mutex> g(g_pool->m);
    auto it = g_pool->idle.find(pid);
    if (it != g_pool->idle.end()) {
      int fd = it->second;
      g_pool->idle.erase(it);
      return fd;
    }
  }
  sockaddr_un a;
  socklen_t len;
  if (!AddressOf(pid, &a, &len)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, (sockaddr*)&a, len) != 0 || !OfThisUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

void Release(int pid, int fd) {
  std::lock_guard<std::mutex> g(g_pool->m);
  g_pool->idle.emplace(pid, fd);
}

// Messages whose parameters point into the sender's memory cannot cross.
bool CarriesPointer(UINT msg) {
  switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case WM_GETMINMAXINFO:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_HELP:
    case WM_MDICREATE: return true;
  }
  return false;
}

void AtForkChild() {
  g_listener = new Listener;  // the parent's objects are left alone
  g_pool = new Pool;
  ResetAfterFork();
}

}  // namespace

void EnsureForkHandler() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, AtForkChild); });
}

void StartListener() {
  EnsureForkHandler();
  Listener& l = *g_listener;
  std::lock_guard<std::mutex> g(l.m);
  std::string dir = SessionDir();
  if (l.fd >= 0 && l.pid == getpid() && l.dir == dir) return;
  if (l.fd >= 0) {
    shutdown(l.fd, SHUT_RDWR);
    close(l.fd);
    l.fd = -1;
  }
  if (!SessionDirRefusal().empty()) return;  // never a socket in another user's folder
  sockaddr_un a;
  socklen_t len;
  if (!AddressOf(getpid(), &a, &len)) return;
  if (a.sun_path[0]) unlink(a.sun_path);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, (sockaddr*)&a, len) != 0 || listen(fd, 64) != 0) {
    close(fd);
    return;
  }
  l.fd = fd;
  l.pid = getpid();
  l.dir = dir;
  l.path = a.sun_path[0] ? a.sun_path : "";
  std::thread(AcceptLoop, fd).detach();
  static bool registered = false;
  if (!registered) {
    registered = true;
    atexit([] {
      Listener& l = *g_listener;
      if (l.pid == getpid() && !l.path.empty()) unlink(l.path.c_str());
    });
  }
}

LRESULT RemoteSend(int pid, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wantsReply, bool* ok,
                   DWORD timeoutMs) {
  *ok = false;
  if (CarriesPointer(msg)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Request rq{kReqMagic,
             wantsReply ? (uint32_t)kSend : (uint32_t)kPost,
             HwndToValue(hwnd),
             msg,
             (uint64_t)wParam,
             (int64_t)lParam,
             0,
             0,
             0};
  const COPYDATASTRUCT* cds = nullptr;
  if (msg == WM_COPYDATA) {
    cds = (const COPYDATASTRUCT*)lParam;
    if (!cds || (cds->cbData && !cds->lpData) || cds->cbData > kMaxCopyData) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    rq.hasCopyData = 1;
    rq.dwData = cds->dwData;
    rq.cbData = cds->cbData;
    rq.lParam = 0;
  }
  // A pooled connection may have been closed by the other side; a fresh one
  // is tried once before the window counts as gone.
  const DWORD start = ::GetTickCount();
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = Connect(pid);
    if (fd < 0) break;
    bool sent = WriteAll(fd, &rq, sizeof rq) && (!cds || !cds->cbData || WriteAll(fd, cds->lpData, cds->cbData));
    if (!sent) {
      close(fd);
      continue;
    }
    if (!wantsReply) {
      Release(pid, fd);
      *ok = true;
      return 1;
    }
    auto me = CurrentQueue();
    std::atomic<bool> never{false};
    for (;;) {
      bool ready = false;
      if (!WaitWithSentFor(*me, never, fd, &ready, timeoutMs, start)) {
        close(fd);  // a late reply has nowhere to go
        SetLastError(ERROR_TIMEOUT);
        return 0;
      }
      if (ready) break;
    }
    Reply rp;
    if (!ReadAll(fd, &rp, sizeof rp)) {
      close(fd);
      break;  // the receiver went away while we waited
    }
    Release(pid, fd);
    if (!rp.ok) {
      SetLastError(rp.error ? rp.error : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    *ok = true;
    return (LRESULT)rp.result;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

}  // namespace quilex::user
