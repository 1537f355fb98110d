// Test support: a fresh session and home folder for every test, and child
// processes for tests that need more than one process.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace quilex::testing {

// A GoogleTest fixture that gives each test its own QUILEX_SESSION and
// QUILEX_HOME (fresh temporary folders), so that tests run in parallel never
// share a registry store, a mapping or an event.  TearDown closes the
// registry store, removes the folders and the shared objects of the session,
// and restores the previous environment.  Derive from it:  class MyTest : public quilex::testing::SessionTest {};
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::string& session_dir() const { return session_dir_; }
  const std::string& home_dir() const { return home_dir_; }
  // The temporary folder that holds both; tests may put their own files here.
  const std::string& temp_dir() const { return root_; }

 private:
  std::string root_, session_dir_, home_dir_;
  std::string old_session_, old_home_;
  bool had_session_ = false, had_home_ = false;
};

// How a child process ended.
struct ChildStatus {
  bool exited = false;     // it returned or called exit
  int exit_code = -1;      // when exited
  int signal = 0;          // the signal that ended it, else 0
  bool timed_out = false;  // WaitChild gave up (the child was killed)
  bool ok() const { return exited && exit_code == 0; }
};

// Runs `fn` in a forked child process; the child exits with fn's return value
// (an escaping exception gives 99).  The child shares nothing with the parent
// after the fork except the environment (session and home) and open files.
pid_t StartChild(const std::function<int()>& fn);

// Waits for a child started by StartChild.  Once `timeout_ms` of real time
// have passed it kills the child and reports timed_out when the child has used
// no processor time for the last max(timeout_ms, 2 s) (it waits for something
// that does not come), or after ten minutes (or `timeout_ms`, if longer) in
// any case: a child that is only slow on a loaded machine is waited for.
ChildStatus WaitChild(pid_t pid, int timeout_ms = 60000);

// StartChild followed by WaitChild.
ChildStatus RunInChild(const std::function<int()>& fn, int timeout_ms = 60000);

// In a child process: turns a memory fault (SIGSEGV, SIGBUS) into exit code
// kFaultExit, so that a test can tell "the write faulted" from any other end
// (sanitizers would otherwise report the fault and exit with 1).
inline constexpr int kFaultExit = 86;
void ExitOnFault();

// Prints a ChildStatus in GoogleTest messages.
void PrintTo(const ChildStatus& s, std::ostream* os);

// The standard output of a shell command (pdfinfo, pdftotext, ...), "" when
// it cannot be started.
std::string CommandOutput(const std::string& command);

}  // namespace quilex::testing
