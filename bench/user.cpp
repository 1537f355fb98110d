// The window system's message roads: WM_COPYDATA round trips to a window of
// another process (the client library's command road), SendMessage round
// trips between threads, and posted messages between threads.
#include <platform/user.h>

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Asks the server to leave its message loop. It has to be a message because PostQuitMessage acts
// on the thread that calls it.
constexpr UINT kQuit = WM_USER + 1;

// The reply to WM_COPYDATA is the size plus the last byte, so it depends on the block having
// arrived to its end: 260 bytes of 7 give 267. An empty block gives 0, as there is no last byte to
// read.
LRESULT CALLBACK ServerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* cds = (COPYDATASTRUCT*)lp;
    const BYTE* p = (const BYTE*)cds->lpData;
    return cds->cbData ? (LRESULT)(cds->cbData + p[cds->cbData - 1]) : 0;
  }
  if (msg == kQuit) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// The window belongs to the calling thread, so that thread must also run the message loop that
// serves it.
HWND MakeWindow(const char* cls, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  return CreateWindowEx(0, cls, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// A server process with one window; started once, before any thread exists.
struct Server {
  pid_t pid = 0;
  HWND hwnd = nullptr;
  Server() {
    // Set before the fork, so that both processes inherit the same session.
    if (!getenv("QUILEX_SESSION")) {
      static char dir[] = "/tmp/quilex-bench-XXXXXX";
      if (mkdtemp(dir)) setenv("QUILEX_SESSION", dir, 1);
    }
    int fds[2];
    // Without a pipe nothing is forked: pid stays 0, the destructor has nothing to stop, and hwnd
    // stays null.
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // Made after the fork, so the window belongs to the child. Its handle crosses the pipe as a
      // 32-bit value.
      HWND h = MakeWindow("BenchServer", ServerProc);
      uint32_t v = HwndToValue(h);
      if (write(fds[1], &v, sizeof v) != sizeof v) _exit(1);
      MSG m;
      while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
      // _exit skips the exit handlers and static destructors that the child inherited from its
      // parent.
      _exit(0);
    }
    // With the parent's write end closed, the read below sees the end of the pipe if the child
    // dies early, instead of waiting forever. Otherwise it blocks until the window exists.
    close(fds[1]);
    uint32_t v = 0;
    if (read(fds[0], &v, sizeof v) == sizeof v) hwnd = HwndFromValue(v);
    close(fds[0]);
  }
  ~Server() {
    if (pid > 0) {
      // The child is told to quit first, then waitpid collects it; in the other order the wait
      // would not end.
      SendMessage(hwnd, kQuit, 0, 0);
      waitpid(pid, nullptr, 0);
    }
  }
};
Server& TheServer() {
  static Server s;
  return s;
}

void BM_CopyDataAcrossProcesses(benchmark::State& state) {
  Server& s = TheServer();
  if (!IsWindow(s.hwnd)) {
    state.SkipWithError("no server process");
    return;
  }
  std::vector<BYTE> block((size_t)state.range(0), 7);
  COPYDATASTRUCT cds{1, (DWORD)block.size(), block.data()};
  for (auto _ : state) {
    LRESULT r = SendMessage(s.hwnd, WM_COPYDATA, 0, (LPARAM)&cds);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * (int64_t)block.size());
}
// Real time is used because part of each round trip is spent in the other process, which this
// thread's CPU time leaves out.
BENCHMARK(BM_CopyDataAcrossProcesses)->Arg(260)->Arg(1028)->UseRealTime();

// The client library asks IsWindow before every command.
void BM_IsWindowOfAnotherProcess(benchmark::State& state) {
  Server& s = TheServer();
  for (auto _ : state) benchmark::DoNotOptimize(IsWindow(s.hwnd));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsWindowOfAnotherProcess);

LRESULT CALLBACK EchoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) return (LRESULT)(wp + 1);
  return DefWindowProc(h, msg, wp, lp);
}

void BM_SendAcrossThreads(benchmark::State& state) {
  std::atomic<HWND> w{nullptr};
  std::thread t([&] {
    // The handle is published only once the window exists; the benchmark thread spins on it before
    // sending.
    w = MakeWindow("BenchEcho", EchoProc);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    DestroyWindow(w);
  });
  while (!w) std::this_thread::yield();
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(w, WM_USER, i++, 0));
  // GetMessage returns 0 for WM_QUIT, so the loop ends and the thread destroys its own window.
  PostMessage(w, WM_QUIT, 0, 0);
  t.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendAcrossThreads)->UseRealTime();

void BM_PostAcrossThreads(benchmark::State& state) {
  std::atomic<int64_t> received{0};
  std::atomic<DWORD> tid{0};
  std::thread t([&] {
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here on
    // The id is stored after PeekMessage, since a message posted to a thread without a queue would
    // be lost.
    tid = GetCurrentThreadId();
    while (GetMessage(&m, nullptr, 0, 0))
      if (m.message == WM_USER) received.fetch_add(1, std::memory_order_relaxed);
  });
  while (!tid) std::this_thread::yield();
  // The backlog is checked every 1024 messages: the check at 5120 waits until 1024 have been
  // received, so it never exceeds 5120.
  int64_t sent = 0;
  for (auto _ : state) {
    PostThreadMessage(tid, WM_USER, 0, 0);
    // keep the backlog bounded: the rate counts messages taken, not just queued
    if ((++sent & 1023) == 0)
      while (received.load(std::memory_order_relaxed) < sent - 4096) std::this_thread::yield();
  }
  while (received.load() < sent) std::this_thread::yield();
  PostThreadMessage(tid, WM_QUIT, 0, 0);
  t.join();
  state.SetItemsProcessed(sent);
}
BENCHMARK(BM_PostAcrossThreads)->UseRealTime();

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the server can be forked first. On every return
// the static server is destroyed at exit, which ends the child.
int main(int argc, char** argv) {
  TheServer();  // fork before the benchmark library or any test thread starts
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
