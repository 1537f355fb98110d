// The four programs and the development server started as a shared machine
// has their session: a full runtime folder, no runtime folder and a full
// /tmp, a full /dev/shm, a session folder another user made first, one that
// is a link, a read-only home, and on the desktop a close question asked when
// no thread can start or the address space is nearly used up.  Each program
// runs, or ends saying why; none dies of a fault, none writes through a link,
// and a program with unsaved work keeps it.  The machine's own /tmp and
// /dev/shm are never touched: each condition is made in a mount namespace of
// the started program's own.
#include <platform/testing/savefaults.h>
#include <platform/testing/session.h>
#include <platform/testing/xvfb.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Program {
  const char* name;
  const char* path;
  bool server = false;
};
const Program kPrograms[] = {
    {"Sorvane", SORVANE_PROGRAM},
    {"Jorn", JORN_PROGRAM},
    {"Mox", MOX_PROGRAM},
    {"KMB2_Utility", KMB2_UTILITY_PROGRAM},
    {"quil-devserver", DEVSERVER_PROGRAM, true},
};

// The exit code of a child whose condition could not be made here.
constexpr int kCannot = 77;

std::string Contents(const std::string& path) {
  std::ostringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

// A tmpfs of 64 KiB over `where`, filled up.
bool FullTmpfs(const std::string& where, const char* mode) {
  if (mount("tmpfs", where.c_str(), "tmpfs", 0, (std::string("size=64k,mode=") + mode).c_str()) != 0) return false;
  const int fd = open((where + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  static const char block[4096] = {};
  while (fd >= 0 && write(fd, block, sizeof block) > 0) {}
  if (fd >= 0) close(fd);
  return true;
}

// The variables of the session, the home, the display and the pictures:
// each run sets its own.
const char* const kOwnVariables[] = {
    "QUILEX_SESSION", "XDG_RUNTIME_DIR", "QUILEX_HOME",    "XDG_CONFIG_HOME", "HOME",
    "DISPLAY",        "WAYLAND_DISPLAY", "QUILEX_BACKEND", "QUILEX_DEBUG",    "QUILEX_SNAPSHOT_DIR"};

struct Condition {
  std::vector<std::string> env;                       // added to the test's environment less kOwnVariables
  std::function<bool()> setup = [] { return true; };  // in the child, before the program starts
  uid_t uid = 0;                                      // run as this user (root only), 0: as the test
};

struct ProgramRun {
  const Program* program = nullptr;
  pid_t pid = -1;
  std::string out;  // what it wrote on standard output and error
  std::string shots;
};

ProgramRun Start(const Program& p, const Condition& c, const std::string& dir) {
  ProgramRun r;
  r.program = &p;
  r.out = dir + "/" + p.name + ".out";
  r.shots = dir + "/" + p.name + "-shots";
  fs::create_directories(r.shots);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(std::begin(kOwnVariables), std::end(kOwnVariables), [&](const char* v) { return name == v; }))
      env.push_back(entry);
  }
  env.push_back("QUILEX_SNAPSHOT_DIR=" + r.shots);
  bool display = false;
  for (const std::string& e : c.env) display = display || e.rfind("DISPLAY=", 0) == 0;
  if (!display) env.push_back("QUILEX_BACKEND=offscreen");
  env.insert(env.end(), c.env.begin(), c.env.end());
  std::vector<std::string> args = {p.path};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int fd = open(r.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (c.uid) {
    (void)!fchown(fd, c.uid, c.uid);
    (void)!chown(r.shots.c_str(), c.uid, c.uid);
  }
  r.pid = fork();
  if (r.pid == 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    setpgid(0, 0);
    if (!c.setup()) _exit(kCannot);
    if (c.uid &&
        (setgroups(0, nullptr) != 0 || setresgid(c.uid, c.uid, c.uid) != 0 || setresuid(c.uid, c.uid, c.uid) != 0))
      _exit(kCannot);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(fd);
  return r;
}

bool Ended(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

// Whether the program shows its main window (its first picture), or the
// server its command window; false once it has ended.
bool Shown(const ProgramRun& r) {
  if (r.program->server) return Contents(r.out).find("quil-devserver: window ") != std::string::npos;
  return fs::exists(r.shots + "/" + fs::path(r.program->path).filename().string() + ".png");
}

struct Outcome {
  bool shown = false;
  bool ended = false;  // within the bound of a hang
  int status = 0;
  std::string out;
  bool cannot() const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == kCannot; }
  bool exited(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
  // ended as a program ends: by itself, or on the end signal it was sent
  bool clean() const {
    return ended && out.find("Sanitizer") == std::string::npos && out.find("runtime error") == std::string::npos &&
           (WIFEXITED(status) || WTERMSIG(status) == SIGTERM);
  }
};

// Waits until the program ends by itself, or shows its window: then it is
// sent SIGTERM and waited for (60 s only bound a hang; then it is killed).
Outcome Await(const ProgramRun& r) {
  Outcome o;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(o.ended = Ended(r.pid, &o.status)) && !(o.shown = Shown(r)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!o.ended) {
    kill(r.pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(o.ended = Ended(r.pid, &o.status)) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!o.ended) {
      kill(-r.pid, SIGKILL);
      waitpid(r.pid, nullptr, 0);
    }
  }
  o.out = Contents(r.out);
  return o;
}

std::string Describe(const Outcome& o) {
  std::string s = o.shown ? "shown, " : "not shown, ";
  if (!o.ended) s += "did not end";
  else if (WIFEXITED(o.status)) s += "exited " + std::to_string(WEXITSTATUS(o.status));
  else s += "signal " + std::to_string(WTERMSIG(o.status));
  return s + "; output:\n" + o.out;
}

class SessionScarcity : public quilex::testing::SessionTest {
 protected:
  // Every program started under `c` at once; each one's outcome.
  std::vector<std::pair<const Program*, Outcome>> RunAll(const Condition& c) {
    const std::string dir = RunsDir();
    std::vector<ProgramRun> runs;
    for (const Program& p : kPrograms) runs.push_back(Start(p, c, dir));
    std::vector<std::pair<const Program*, Outcome>> out;
    for (const ProgramRun& r : runs) out.emplace_back(r.program, Await(r));
    return out;
  }
  // The runs' outputs and pictures: beside the test's own folder, which a
  // condition may hide under a /tmp of its own.
  std::string RunsDir() {
    if (runs_.empty()) {
      runs_ = (fs::current_path() / ("session-scarcity-" + std::to_string(getpid()))).string();
      fs::create_directories(runs_);
      chmod(runs_.c_str(), 0755);
    }
    return runs_;
  }
  void TearDown() override {
    if (!runs_.empty()) fs::remove_all(runs_);
    SessionTest::TearDown();
  }
  std::string runs_;
};

#define SKIP_WHEN_IT_CANNOT_BE_MADE(outcomes)                                    \
  for (const auto& [program, o] : outcomes)                                      \
    if (o.cannot())                                                              \
  GTEST_SKIP() << "the condition cannot be made here (a mount namespace of the " \
                  "program's own needs root or user namespaces)"

// A full runtime folder: every program and the server end at once, saying
// that the session folder has no room for the window table.
TEST_F(SessionScarcity, AFullRuntimeFolder) {
  const std::string run = temp_dir() + "/run";
  ASSERT_TRUE(fs::create_directory(run));
  chmod(run.c_str(), 0700);
  Condition c;
  c.env = {"XDG_RUNTIME_DIR=" + run, "QUILEX_HOME=" + home_dir()};
  c.setup = [&] { return quilex::testing::OwnMountNamespace() && FullTmpfs(run, "0700"); };
  const auto outcomes = RunAll(c);
  SKIP_WHEN_IT_CANNOT_BE_MADE(outcomes);
  const std::string told = "cannot be made: there is no room for it in " + run + "/quilex.";
  for (const auto& [program, o] : outcomes) {
    EXPECT_TRUE(o.exited(1) && o.clean() && !o.shown) << program->name << ": " << Describe(o);
    EXPECT_NE(o.out.find(told), std::string::npos) << program->name << ": " << Describe(o);
  }
}

// No runtime folder, and /tmp full: the same, for the session in /tmp.
TEST_F(SessionScarcity, NoRuntimeFolderAndAFullTmp) {
  Condition c;
  c.env = {"QUILEX_HOME=/tmp/home"};
  c.setup = [] { return quilex::testing::OwnMountNamespace() && FullTmpfs("/tmp", "1777"); };
  const auto outcomes = RunAll(c);
  SKIP_WHEN_IT_CANNOT_BE_MADE(outcomes);
  const std::string session = "/tmp/quilex-" + std::to_string((unsigned long)geteuid());
  const std::string told = "cannot be made: there is no room for it in " + session + ".";
  for (const auto& [program, o] : outcomes) {
    EXPECT_TRUE(o.exited(1) && o.clean() && !o.shown) << program->name << ": " << Describe(o);
    EXPECT_NE(o.out.find(told), std::string::npos) << program->name << ": " << Describe(o);
  }
}

// A full /dev/shm: the programs make no shared object to start and run; the
// server cannot make its mappings and says so.
TEST_F(SessionScarcity, AFullSharedMemoryFolder) {
  Condition c;
  c.env = {"QUILEX_SESSION=" + session_dir(), "QUILEX_HOME=" + home_dir()};
  c.setup = [] { return quilex::testing::OwnMountNamespace() && FullTmpfs("/dev/shm", "1777"); };
  const auto outcomes = RunAll(c);
  SKIP_WHEN_IT_CANNOT_BE_MADE(outcomes);
  for (const auto& [program, o] : outcomes) {
    if (program->server) {
      EXPECT_TRUE(o.exited(1) && o.clean()) << Describe(o);
      EXPECT_NE(o.out.find("cannot create the mapping \"Quilex.MMF\""), std::string::npos) << Describe(o);
      EXPECT_NE(o.out.find("there is no room for it in /dev/shm"), std::string::npos) << Describe(o);
    } else {
      // Mox, finding no server, says so and ends by itself
      EXPECT_TRUE(o.clean() && (o.shown || o.exited(0))) << program->name << ": " << Describe(o);
    }
  }
}

// Without a runtime folder, /tmp/quilex-<uid> made first by another user with
// the window table a link to a file of the user's: each program runs in a
// folder of the user's own beside it and says so; the file stays as it was.
// (Each program has a /tmp of its own under the same name, so each has its
// own /dev/shm too: sessions of one name in different folders never meet.)
TEST_F(SessionScarcity, ASessionFolderAnotherUserMadeFirst) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder that is another user's";
  const std::string note = RunsDir() + "/note.txt", kNote = "a note of the user's own\n";
  std::ofstream(note) << kNote;
  const std::string taken = "/tmp/quilex-" + std::to_string((unsigned long)geteuid());
  Condition c;
  c.env = {"QUILEX_HOME=/tmp/home"};
  c.setup = [&] {
    return quilex::testing::OwnMountNamespace() && mount("tmpfs", "/tmp", "tmpfs", 0, "size=32m,mode=1777") == 0 &&
           mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=64m,mode=1777") == 0 && mkdir(taken.c_str(), 0755) == 0 &&
           symlink(note.c_str(), (taken + "/windows.tbl").c_str()) == 0 &&
           lchown((taken + "/windows.tbl").c_str(), 65534, 65534) == 0 && chown(taken.c_str(), 65534, 65534) == 0;
  };
  const auto outcomes = RunAll(c);
  SKIP_WHEN_IT_CANNOT_BE_MADE(outcomes);
  const passwd* pw = getpwuid(65534);
  const std::string told = "The session folder " + taken + " cannot be used: it belongs to another user (" +
                           (pw ? std::string(pw->pw_name) : "uid 65534") + "). The session is kept in " + taken +
                           ".1 instead.";
  for (const auto& [program, o] : outcomes) {
    // Mox, finding no server, may say so and end before its window is pictured
    EXPECT_TRUE(o.clean() && (o.shown || (std::string(program->name) == "Mox" && o.exited(0))))
        << program->name << ": " << Describe(o);
    EXPECT_NE(o.out.find(told), std::string::npos) << program->name << ": " << Describe(o);
  }
  EXPECT_EQ(Contents(note), kNote);
}

// The runtime folder's session folder is a link: every program and the
// server end at once, naming the folder and why it was refused.
TEST_F(SessionScarcity, ARuntimeSessionFolderThatIsALink) {
  const std::string run = temp_dir() + "/run", elsewhere = temp_dir() + "/elsewhere";
  ASSERT_TRUE(fs::create_directory(run) && fs::create_directory(elsewhere));
  chmod(run.c_str(), 0700);
  chmod(elsewhere.c_str(), 0700);
  ASSERT_EQ(symlink(elsewhere.c_str(), (run + "/quilex").c_str()), 0);
  Condition c;
  c.env = {"XDG_RUNTIME_DIR=" + run, "QUILEX_HOME=" + home_dir()};
  const std::string told = "The session folder " + run + "/quilex cannot be used: it is a link (to " + elsewhere + ").";
  for (const auto& [program, o] : RunAll(c)) {
    EXPECT_TRUE(o.exited(1) && o.clean() && !o.shown) << program->name << ": " << Describe(o);
    EXPECT_NE(o.out.find(told), std::string::npos) << program->name << ": " << Describe(o);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "something was made through the link";
}

// A read-only home (a read-only mount as root, else a folder of mode 0555):
// the programs run and end; what cannot be saved is told as what it is, never
// as an unspecified error (Sorvane saves its window layout at the end signal).
TEST_F(SessionScarcity, AReadOnlyHome) {
  const std::string home = temp_dir() + "/readonly-home";
  ASSERT_TRUE(fs::create_directory(home));
  const bool root = geteuid() == 0;
  if (!root) chmod(home.c_str(), 0555);
  Condition c;
  c.env = {"QUILEX_SESSION=" + session_dir(), "HOME=" + home, "QUILEX_DEBUG=1"};
  if (root)
    c.setup = [&] {
      return quilex::testing::OwnMountNamespace() && mount("tmpfs", home.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    };
  const auto outcomes = RunAll(c);
  if (!root) chmod(home.c_str(), 0755);
  SKIP_WHEN_IT_CANNOT_BE_MADE(outcomes);
  const std::string cause = root ? "The file is on a read-only file system." : "Access to the file was denied.";
  for (const auto& [program, o] : outcomes) {
    EXPECT_EQ(o.out.find("unspecified error"), std::string::npos) << program->name << ": " << Describe(o);
    if (program->server) {
      EXPECT_TRUE(o.exited(1) && o.clean()) << Describe(o);
      EXPECT_NE(o.out.find("cannot write the server's registry values: the settings folder may not be written"),
                std::string::npos)
          << Describe(o);
      continue;
    }
    EXPECT_TRUE(o.clean() && (o.shown || o.exited(0))) << program->name << ": " << Describe(o);
    if (std::string(program->name) == "Sorvane")
      EXPECT_NE(o.out.find("The window layout could not be saved.\n" + cause), std::string::npos) << Describe(o);
  }
}

// On the desktop (GTK under a virtual X server, with a window manager):
// KMB2_Utility with its report unsaved, closed by the user when the program
// can start no more threads (a process limit as a user of the test's own, as
// root), or when its address space is all but used up.  GLib ends a program
// whose thread cannot start; the close question is either shown or, when
// even the room held back for it is not enough, not made: answered Cancel,
// the report stays, and the user is told why.
class SessionScarcityDesktop : public SessionScarcity {
 protected:
  void SetUp() override {
    SessionScarcity::SetUp();
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "Xvfb or xdotool missing";
    if (!display_.Start()) GTEST_SKIP() << "no virtual X server could start";
    if (!wm_.Start(display_.Name(), quilex::testing::WindowManager::Openbox)) GTEST_SKIP() << "openbox missing";
  }
  int X(const std::string& cmd) { return std::system(("DISPLAY=" + display_.Name() + " " + cmd).c_str()); }
  // Waits until `ready` holds or the program has ended (60 s only bound a hang).
  bool WaitUntil(pid_t pid, const std::function<bool()>& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready() && std::chrono::steady_clock::now() < until && kill(pid, 0) == 0 && !Ended(pid, &status_))
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ready();
  }
  // KMB2_Utility started as `uid` (0: as the test) with its main window up.
  ProgramRun StartUtility(uid_t uid) {
    const std::string home = temp_dir() + "/utility-home", session = temp_dir() + "/utility-session";
    fs::create_directories(home);
    fs::create_directories(session);
    chmod(session.c_str(), 0700);
    if (uid) {
      chmod(temp_dir().c_str(), 0755);
      (void)!chown(home.c_str(), uid, uid);
      (void)!chown(session.c_str(), uid, uid);
    }
    Condition c;
    c.env = {"DISPLAY=" + display_.Name(), "HOME=" + home, "QUILEX_HOME=" + home + "/settings",
             "QUILEX_SESSION=" + session};
    c.uid = uid;
    return Start(kPrograms[3], c, RunsDir());
  }
  bool MainWindowUp() { return X("xdotool search --onlyvisible --name 'KMB2_Utility' >/dev/null 2>&1") == 0; }
  // Alt+F4 on the main window, once it has the keyboard; again every second
  // or so while `done` does not hold (a key the window did not take yet).
  bool CloseByTheDesktop(pid_t pid, const std::function<bool()>& done) {
    int looks = 0;
    return WaitUntil(pid, [&] {
      if (done()) return true;
      if (looks++ % 20 == 0) {
        X("xdotool search --onlyvisible --name ' - KMB2_Utility' windowactivate --sync >/dev/null 2>&1");
        X("xdotool key --clearmodifiers alt+F4");
      }
      return false;
    });
  }
  // Lowers the soft limit of `resource` of the program to `value`: done as
  // the program's own user, which needs no privilege the test may lack.
  bool Limit(const ProgramRun& r, uid_t uid, int resource, rlim_t value) {
    const pid_t helper = fork();
    if (helper == 0) {
      if (uid && (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0))
        _exit(1);
      rlimit old{};
      if (prlimit(r.pid, (__rlimit_resource)resource, nullptr, &old) != 0) _exit(2);
      const rlimit now{value, old.rlim_max};
      _exit(prlimit(r.pid, (__rlimit_resource)resource, &now, nullptr) == 0 ? 0 : 3);
    }
    int status = 0;
    return waitpid(helper, &status, 0) == helper && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  int Threads(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
  }
  long VmKilobytes(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
    return 0;
  }
  void End(const ProgramRun& r) {
    kill(-r.pid, SIGKILL);
    waitpid(r.pid, nullptr, 0);
  }
  quilex::testing::VirtualDisplay display_;
  quilex::testing::WindowManager wm_;
  int status_ = 0;
};

TEST_F(SessionScarcityDesktop, TheCloseQuestionWhenNoThreadCanStart) {
  if (geteuid() != 0) GTEST_SKIP() << "a process limit of the program's own needs a user of its own (root)";
  // a user nobody else is: its processes are the program's alone
  const uid_t uid = 40000 + (uid_t)(getpid() % 20000);
  const ProgramRun r = StartUtility(uid);
  ASSERT_TRUE(WaitUntil(r.pid, [&] { return MainWindowUp(); })) << Contents(r.out);
  ASSERT_TRUE(Limit(r, uid, RLIMIT_NPROC, (rlim_t)Threads(r.pid)));
  const std::string told = "The desktop could not show the message \"Save changes to";
  const bool said = CloseByTheDesktop(r.pid, [&] { return Contents(r.out).find(told) != std::string::npos; });
  const bool alive = kill(r.pid, 0) == 0 && !Ended(r.pid, &status_);
  End(r);
  EXPECT_TRUE(said && alive) << (alive ? "running" : "ended") << "; output:\n" << Contents(r.out);
}

TEST_F(SessionScarcityDesktop, TheCloseQuestionUnderAnAddressSpaceLimit) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer reserves the address space such a limit counts";
  const ProgramRun r = StartUtility(0);
  ASSERT_TRUE(WaitUntil(r.pid, [&] { return MainWindowUp(); })) << Contents(r.out);
  // what the program has now and 8 MB more: less than two threads' stacks
  ASSERT_TRUE(Limit(r, 0, RLIMIT_AS, (rlim_t)(VmKilobytes(r.pid) + 8 * 1024) * 1024));
  // the question is the box titled with the program's name alone
  const bool asked = CloseByTheDesktop(
      r.pid, [&] { return X("xdotool search --onlyvisible --name '^KMB2_Utility$' >/dev/null 2>&1") == 0; });
  X("xdotool key Escape");
  const bool alive =
      WaitUntil(
          r.pid,
          [&] { return !asked || X("xdotool search --onlyvisible --name '^KMB2_Utility$' >/dev/null 2>&1") != 0; }) &&
      kill(r.pid, 0) == 0 && !Ended(r.pid, &status_);
  End(r);
  EXPECT_TRUE(asked && alive) << (asked ? "asked" : "not asked") << ", " << (alive ? "running" : "ended")
                              << "; output:\n"
                              << Contents(r.out);
}

}  // namespace
