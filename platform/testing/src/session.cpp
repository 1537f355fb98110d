#include <platform/tempdir.h>
#include <platform/testing/heap.h>
#include <platform/testing/session.h>

#include <platform/registry.h>
#include <platform/session.h>

#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace quilex::testing {
namespace {

void Restore(const char* name, bool had, const std::string& old) {
  if (had) {
    setenv(name, old.c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

void SessionTest::SetUp() {
  root_ = quilex::MakeTempFolder("quilex-test");
  ASSERT_FALSE(root_.empty()) << "cannot make a temporary folder";
  session_dir_ = root_ + "/session";
  home_dir_ = root_ + "/home";
  ASSERT_TRUE(MakeDirs(session_dir_));
  ASSERT_TRUE(MakeDirs(home_dir_));
  if (const char* v = getenv("QUILEX_SESSION")) {
    had_session_ = true;
    old_session_ = v;
  }
  if (const char* v = getenv("QUILEX_HOME")) {
    had_home_ = true;
    old_home_ = v;
  }
  setenv("QUILEX_SESSION", session_dir_.c_str(), 1);
  setenv("QUILEX_HOME", home_dir_.c_str(), 1);
}

void SessionTest::TearDown() {
  if (root_.empty()) return;
  CloseRegistryStore();
  RemoveSessionObjects(session_dir_);
  Restore("QUILEX_SESSION", had_session_, old_session_);
  Restore("QUILEX_HOME", had_home_, old_home_);
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  root_.clear();
}

pid_t StartChild(const std::function<int()>& fn) {
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int rc = 99;
    try {
      rc = fn();
    } catch (...) {
      rc = 99;
    }
    fflush(stdout);
    fflush(stderr);
    _exit(rc);
  }
  return pid;
}

namespace {
// The processor time a process has used so far, in clock ticks (-1 when it
// cannot be read).
long long CpuTicks(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char buf[1024];
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = '\0';
  // after the name in parentheses: state, then fields 4..13, then utime and stime
  const char* p = strrchr(buf, ')');
  if (!p) return -1;
  unsigned long long utime = 0, stime = 0;
  if (sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return -1;
  return (long long)(utime + stime);
}

long MsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}
}  // namespace

ChildStatus WaitChild(pid_t pid, int timeout_ms) {
  ChildStatus s;
  if (pid <= 0) return s;
  // A child that still works when the time is up is only slow (a loaded
  // machine): it is waited for as long as it keeps using the processor, up to
  // a hard bound.  One that waits (on a lock, a pipe, a signal) used none
  // for a while and is stopped.
  const long idleMs = std::max<long>(timeout_ms, 2000);
  const long hardMs = std::max<long>(timeout_ms, 600000);
  timespec start, lastWork;
  clock_gettime(CLOCK_MONOTONIC, &start);
  lastWork = start;
  long long ticks = CpuTicks(pid);
  int status = 0;
  long delay_us = 200;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return s;
    const long elapsed = MsSince(start);
    if (elapsed >= timeout_ms) {
      const long long now = CpuTicks(pid);
      if (now > ticks) {
        ticks = now;
        clock_gettime(CLOCK_MONOTONIC, &lastWork);
      }
      if (elapsed >= hardMs || now < 0 || MsSince(lastWork) >= idleMs) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        s.timed_out = true;
        break;
      }
    }
    usleep(delay_us);
    if (delay_us < 5000) delay_us *= 2;
  }
  if (WIFEXITED(status)) {
    s.exited = true;
    s.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    s.signal = WTERMSIG(status);
  }
  return s;
}

ChildStatus RunInChild(const std::function<int()>& fn, int timeout_ms) { return WaitChild(StartChild(fn), timeout_ms); }

namespace {
void OnFault(int) { _exit(kFaultExit); }
}  // namespace

void ExitOnFault() {
  struct sigaction sa {};
  sa.sa_handler = OnFault;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, nullptr);
  sigaction(SIGBUS, &sa, nullptr);
}

void PrintTo(const ChildStatus& s, std::ostream* os) {
  if (s.timed_out) *os << "timed out, ";
  if (s.exited) {
    *os << "exited with " << s.exit_code;
  } else if (s.signal) {
    *os << "killed by signal " << s.signal;
  } else {
    *os << "not started";
  }
}

long long HeapInUse() {
  // a sanitizer's allocator keeps its own books; the C library's are then empty
  if (&__sanitizer_get_current_allocated_bytes) return (long long)__sanitizer_get_current_allocated_bytes();
  return (long long)mallinfo2().uordblks;
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace quilex::testing
