// Pictures of a headless program's top-level windows: each window's image is
// written as PNG into a folder just after it first shows, again at most every
// interval while it changes, and once more when the process is asked to end
// (SIGTERM, SIGINT).  Images are read only on the window's own thread, inside
// its message loop, where nothing else draws on it.
#include <platform/backend.h>
#include <platform/clock.h>
#include <platform/paint.h>
#include <platform/sync.h>
#include <platform/user.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace quilex::backend {

namespace {

constexpr UINT_PTR kSnapshotTimer = 0x5A47;  // the timer each shown top-level window gets
constexpr UINT kTickMs = 250;

struct Shot {
  int number = 0;         // 1 for the first window shown, then 2, 3, ...
  bool dirty = false;     // changed since it was last written
  int64_t writtenMs = 0;  // when it was last written (the layer's clock)
};

std::mutex g_m;
std::string g_dir;
int g_intervalMs = 0;
int g_shown = 0;
std::map<HWND, Shot> g_shots;
volatile sig_atomic_t g_endSignal = 0;
struct sigaction g_oldTerm, g_oldInt;

int64_t NowMs() { return int64_t(GetTickCount64()); }

std::string ProgramName() {
  char buf[256] = {};
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, size_t(n)) : std::string("program");
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathOf(int number) {
  std::string name = ProgramName();
  if (number > 1) name += "-" + std::to_string(number);
  return g_dir + "/" + name + ".png";
}

// Written beside its place and renamed, so that a viewer never reads half a picture.
void Write(HWND top, int number) {
  const std::string path = PathOf(number), part = path + ".part";
  if (quilex::paint::WriteWindowPng(top, part)) std::rename(part.c_str(), path.c_str());
  else std::remove(part.c_str());
}

void OnEndSignal(int sig) { g_endSignal = sig; }

void CALLBACK Tick(HWND top, UINT, UINT_PTR, DWORD) {
  const int sig = g_endSignal;
  std::unique_lock<std::mutex> lock(g_m);
  if (sig) {
    // The last pictures of this thread's windows, then the end the signal asked for.
    for (auto& [h, shot] : g_shots)
      if (IsWindow(h) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) Write(h, shot.number);
    g_endSignal = 0;
    lock.unlock();
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    raise(sig);
    return;
  }
  auto it = g_shots.find(top);
  if (it == g_shots.end() || !it->second.dirty || NowMs() - it->second.writtenMs < g_intervalMs) return;
  it->second.dirty = false;
  it->second.writtenMs = NowMs();
  Write(top, it->second.number);
}

}  // namespace

void EnableSnapshots(const std::string& dir, int intervalMs) {
  std::lock_guard<std::mutex> g(g_m);
  const bool first = g_dir.empty();
  g_dir = dir;
  g_intervalMs = intervalMs;
  if (!first) return;
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, &g_oldTerm);
  sigaction(SIGINT, &sa, &g_oldInt);
}

void DisableSnapshots() {
  std::lock_guard<std::mutex> g(g_m);
  if (g_dir.empty()) return;
  for (auto& [h, shot] : g_shots)
    if (IsWindow(h) && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) KillTimer(h, kSnapshotTimer);
  g_shots.clear();
  g_shown = 0;
  g_dir.clear();
  g_endSignal = 0;
  sigaction(SIGTERM, &g_oldTerm, nullptr);
  sigaction(SIGINT, &g_oldInt, nullptr);
}

void SnapshotPresented(HWND top) {
  std::lock_guard<std::mutex> g(g_m);
  if (g_dir.empty() || !IsWindow(top)) return;
  for (auto it = g_shots.begin(); it != g_shots.end();) it = IsWindow(it->first) ? std::next(it) : g_shots.erase(it);
  auto found = g_shots.find(top);
  if (found != g_shots.end()) {
    found->second.dirty = true;  // written by its timer
    return;
  }
  // A window drawn by another thread waits for a paint on its own thread.
  if (GetWindowThreadProcessId(top, nullptr) != GetCurrentThreadId()) return;
  // Written at the timer's first turn, once the window has painted whole.
  Shot& shot = g_shots[top];
  shot.number = ++g_shown;
  shot.dirty = true;
  shot.writtenMs = NowMs() - g_intervalMs;
  SetTimer(top, kSnapshotTimer, kTickMs, Tick);
}

}  // namespace quilex::backend
