/*
 * Starts and watches child processes, lists running ones, loads modules and handles the current
 * folder, with Win32-style results and error codes. CreateProcess turns its command line into an
 * argument list for Spawn, which puts the child behind a handle as a Process object. Waits, exit
 * codes and termination go through that object's Poll, which collects the child's status under
 * WaitMutex. A snapshot copies the process list once and then steps through the copy. Module loads
 * are counted per dlopen handle, and g_modules_mutex guards that table and the configured paths.
 */
#include <platform/debug.h>
#include <platform/mbstring.h>
#include <platform/process.h>
#include <platform/mbstring.h>

#include <ctype.h>
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "kernel.h"

extern char** environ;

namespace quilex {

DWORD detail::ErrnoToError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_FORMAT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    default: return ERROR_INVALID_FUNCTION;
  }
}

namespace {
using detail::ErrnoToError;

using detail::KObject;

std::string Lower(std::string s) {
  for (char& c : s) c = (char)quilex::AsciiLower((unsigned char)c);
  return s;
}

// Only s is lowered, so suffix must be given in lower case: "RUN.BAT" ends with ".bat".
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && Lower(s.substr(s.size() - n)) == suffix;
}

// Accepts whatever exists and is not a directory, devices included. stat follows links, so a
// dangling link is not a file.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns the first executable file of that name, or an empty string. An unset PATH falls back to
// three standard folders.
std::string FindOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The comparison is <= so that an empty last entry is still seen: "/bin:" tries /bin and then,
  // as an empty entry means, the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (IsFile(full) && access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return std::string();
}

std::string ProgramPath() {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

// ---- the process object --------------------------------------------------------------

class Process : public KObject {
 public:
  // The pidfd lets a wait sleep until the child ends. Where it cannot be had, pidfd_ is -1 and
  // BlockBriefly uses the base class. The owner is recorded because only the process that started
  // the child can wait for it, not a forked copy holding this object.
  explicit Process(pid_t pid) : pid_(pid), owner_(getpid()) { pidfd_ = (int)syscall(SYS_pidfd_open, pid, 0); }
  ~Process() override {
    if (pidfd_ >= 0) close(pidfd_);
    if (!reaped_ && owner_ == getpid()) {
      // Nobody waits for it any more: reap it when it ends, so that it does
      // not stay a zombie.
      pid_t pid = pid_;
      // 0 means that the child is still running. If it has already ended, this call has reaped it
      // and no thread is needed.
      if (waitpid(pid, nullptr, WNOHANG) == 0) {
        try {
          // Captures the pid alone, since the object is gone by the time the thread finishes.
          std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        } catch (const std::system_error&) {
          // No thread to spare: the zombie stays until the program ends.
        }
      }
    }
  }
  bool Waitable() const override { return true; }
  bool External() const override { return true; }
  // An ended process stays signalled: reaped_ never goes back to false, so several waiters can
  // succeed on it.
  bool Signaled() override {
    Poll();
    return reaped_;
  }
  void BlockBriefly(int64_t ns) override {
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      // Rounds up to whole milliseconds, so 1 ns waits 1 ms and 1500000 ns waits 2. Rounding down
      // would turn short waits into a busy loop.
      poll(&p, 1, (int)((ns + 999999) / 1000000));
    } else {
      KObject::BlockBriefly(ns);
    }
  }
  // Called with WaitMutex() held.
  void Poll() {
    // Once the child is reaped, the system may give its pid to another process, so the pid must
    // not be waited for again.
    if (reaped_) return;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      // Reports the code given to TerminateProcess. The SIGKILL alone would show as 128 + 9 = 137.
      if (terminated_) {
        exit_code_ = terminate_code_;
      } else if (WIFEXITED(status)) {
        exit_code_ = (DWORD)WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        // Follows the shell's convention: a child ended by signal 11 gives 139.
        exit_code_ = 128u + (DWORD)WTERMSIG(status);
      }
    } else if (r < 0 && errno == ECHILD) {
      reaped_ = true;  // reaped elsewhere: the status is lost
      exit_code_ = terminated_ ? terminate_code_ : 0;
    }
  }
  pid_t pid_;
  pid_t owner_;
  int pidfd_ = -1;
  bool reaped_ = false;
  bool terminated_ = false;
  DWORD terminate_code_ = 0;
  // Meaningful only once reaped_ is true. Poll changes it, reaped_ and the signal state under
  // WaitMutex.
  DWORD exit_code_ = STILL_ACTIVE;
};

// Starts argv[0] and returns a handle to it, or null with the last error set. A null env passes on
// this process's environment. pid_out and obj are optional; obj lets the caller make further
// handles to the same Process.
HANDLE Spawn(const std::vector<std::string>& argv, const char* dir, const std::vector<std::string>* env, DWORD* pid_out,
             std::shared_ptr<Process>* obj) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Checked beforehand, because a failed folder change in the child would come back as a plain
  // errno that looks like a missing program.
  if (dir && *dir && !IsDir(dir)) {
    SetLastError(ERROR_DIRECTORY);
    return nullptr;
  }
  std::vector<char*> args;
  // The pointers refer to the caller's strings, which need to last only until posix_spawn returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The folder changes in the child before the program is started, so a relative program path
  // counts from dir and this process's own folder is untouched.
  if (dir && *dir) posix_spawn_file_actions_addchdir_np(&fa, dir);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and an empty mask.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The action of SIGKILL and SIGSTOP cannot be set, so they are left out.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags the mask and the default set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // A bare name is searched on PATH; a name with a slash is used as a path.
  bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, argv[0].c_str(), &fa, &attr, args.data(), env ? envp.data() : environ)
                  : posix_spawn(&pid, argv[0].c_str(), &fa, &attr, args.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns the error number itself, so rc is used and not errno.
  if (rc != 0) {
    DebugPrintf("CreateProcess: cannot start %s: %s\n", argv[0].c_str(), strerror(rc));
    SetLastError(ErrnoToError(rc));
    return nullptr;
  }
  auto p = std::make_shared<Process>(pid);
  if (pid_out) *pid_out = (DWORD)pid;
  if (obj) *obj = p;
  return detail::AddHandle(p);
}

// ---- snapshots -----------------------------------------------------------------------

class Snapshot : public KObject {
 public:
  std::vector<ProcessRecord> list;
  // Index of the next record to hand out, guarded by WaitMutex.
  size_t next = 0;
};

std::mutex g_provider_mutex;
std::function<std::vector<ProcessRecord>()> g_provider;

// Reads to the end of the stream instead of asking for the size first, as files in /proc report
// size 0. A file that cannot be opened gives an empty string.
std::string ReadSmallFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<ProcessRecord> ReadProc() {
  std::vector<ProcessRecord> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    long pid = strtol(e->d_name, &end, 10);
    // Keeps only entries that are a number throughout; "self" or "meminfo" are skipped.
    if (!end || *end || pid <= 0) continue;
    std::string base = std::string("/proc/") + e->d_name;
    std::string stat = ReadSmallFile(base + "/stat");
    // Searches from the end because a process name may itself contain spaces and parentheses, as
    // in "7 (a) b) S 1".
    size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos) continue;  // ended meanwhile
    ProcessRecord r;
    r.pid = (DWORD)pid;
    // After the name: state ppid ... field 20 is the thread count.
    std::istringstream fields(stat.substr(close_paren + 1));
    std::string f;
    std::vector<std::string> v;
    while (fields >> f && v.size() < 18) v.push_back(f);
    // v[0] is field 3 of the line, so the parent in field 4 is v[1] and the thread count in field
    // 20 is v[17].
    if (v.size() >= 18) {
      r.parent_pid = (DWORD)strtoul(v[1].c_str(), nullptr, 10);
      r.threads = (DWORD)strtoul(v[17].c_str(), nullptr, 10);
    }
    char link[4096];
    ssize_t n = readlink((base + "/exe").c_str(), link, sizeof link - 1);
    // The exe link often cannot be read for other users' processes and is missing for kernel
    // threads. The first argument is then the next choice, and comm, which the kernel cuts to 15
    // characters, the last.
    if (n > 0) {
      std::string exe(link, (size_t)n);
      const char* deleted = " (deleted)";
      // Linux adds this suffix when the program file was removed or replaced while running. It is
      // cut so that the name stays the same.
      if (exe.size() > strlen(deleted) && exe.compare(exe.size() - strlen(deleted), std::string::npos, deleted) == 0)
        exe.resize(exe.size() - strlen(deleted));
      r.exe_name = BaseName(exe);
    } else {
      std::string cmd = ReadSmallFile(base + "/cmdline");
      // The arguments in cmdline are separated by zero bytes, so the first one ends at the first
      // zero.
      std::string argv0 = cmd.substr(0, cmd.find('\0'));
      if (!argv0.empty()) {
        r.exe_name = BaseName(argv0);
      } else {
        std::string comm = ReadSmallFile(base + "/comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        r.exe_name = comm;
      }
    }
    out.push_back(std::move(r));
  }
  closedir(d);
  return out;
}

// Does the work of both Process32First, which rewinds, and Process32Next. The caller must set
// dwSize beforehand; too small a value is refused before anything is written.
BOOL FillEntry(HANDLE h, LPPROCESSENTRY32 e, bool first) {
  auto s = detail::GetAs<Snapshot>(h);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!e || e->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  // Guards the position, which threads using the same snapshot share.
  std::lock_guard<std::mutex> lk(detail::WaitMutex());
  if (first) s->next = 0;
  if (s->next >= s->list.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const ProcessRecord& r = s->list[s->next++];
  DWORD size = e->dwSize;
  memset(e, 0, sizeof *e);
  // memset has cleared the caller's size, which the next call checks again, so it is put back.
  e->dwSize = size;
  e->th32ProcessID = r.pid;
  e->th32ParentProcessID = r.parent_pid;
  e->cntThreads = r.threads;
  e->pcPriClassBase = 8;
  // Cuts a name that is too long and still terminates it.
  snprintf(e->szExeFile, sizeof e->szExeFile, "%s", r.exe_name.c_str());
  return TRUE;
}

// ---- modules ------------------------------------------------------------------------------

std::mutex g_modules_mutex;
std::map<std::string, std::string> g_module_paths;  // lower-case name -> file
// Guarded by g_modules_mutex, and also the list of module handles that GetProcAddress and
// FreeLibrary accept.
std::map<void*, int> g_loaded;                      // dlopen handles -> load count

// Modules whose work the layer does itself.
const char* const kBuiltinModules[] = {"riched32.dll", "riched20.dll", "msftedit.dll", "comctl32.dll"};
// The addresses of these bytes serve as module handles; the contents are not used. With one char
// per name, sizeof is also the number of modules.
char g_builtin_handles[sizeof kBuiltinModules / sizeof kBuiltinModules[0]];

int BuiltinIndex(HMODULE h) {
  for (size_t i = 0; i < sizeof g_builtin_handles; ++i)
    if ((void*)h == (void*)&g_builtin_handles[i]) return (int)i;
  return -1;
}

// Lists where to look for a module, in order: the path set by SetModulePath, its own environment
// variable, the QUILEX_MODULE_PATH folders, the program's folder, and last the name as given.
// Nothing is checked here; LoadLibrary tries them in turn.
std::vector<std::string> ModuleCandidates(const std::string& name) {
  std::vector<std::string> out;
  std::string lower = Lower(name);
  {
    std::lock_guard<std::mutex> lk(g_modules_mutex);
    auto it = g_module_paths.find(lower);
    if (it != g_module_paths.end()) out.push_back(it->second);
  }
  std::string var = "QUILEX_MODULE_";
  // The whole name is used, extension included: "my-mod.dll" is looked up as
  // QUILEX_MODULE_MY_MOD_DLL.
  for (char c : name) var += quilex::IsAsciiAlnum((unsigned char)c) ? (char)quilex::AsciiUpper((unsigned char)c) : '_';
  if (const char* v = getenv(var.c_str()); v && *v) out.push_back(v);
  std::string base = BaseName(lower);
  if (EndsWithNoCase(base, ".dll")) base.resize(base.size() - 4);
  // "Foo.DLL" becomes "libfoo.so", as base is already lower case.
  std::string file = "lib" + base + ".so";
  if (const char* dirs = getenv("QUILEX_MODULE_PATH"); dirs && *dirs) {
    std::string all = dirs;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      // Empty entries are skipped here, unlike in FindOnPath, where they mean the current folder.
      if (end > start) out.push_back(all.substr(start, end - start) + "/" + file);
      start = end + 1;
    }
  }
  std::string prog = ProgramPath();
  if (!prog.empty()) out.push_back(prog.substr(0, prog.rfind('/')) + "/" + file);
  out.push_back(name);
  return out;
}

}  // namespace

// ---- public helpers --------------------------------------------------------------------------

std::vector<std::string> SplitCommandLine(const std::string& s) {
  // Splits at blanks and tabs outside quotes. Quotes only switch the mode and join with their
  // surroundings, so a"b c"d is the single word ab cd. An unclosed quote runs to the end of the
  // line.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::string word;
    bool quoted = false;
    while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
      if (s[i] == '\\') {
        size_t n = 0;
        while (i < s.size() && s[i] == '\\') ++n, ++i;
        // Backslashes are special only before a quote, where each pair gives one. Three and a
        // quote give one backslash and a literal quote. Two and a quote give one backslash, and
        // the quote is left for the next round, where it switches the mode.
        if (i < s.size() && s[i] == '"') {
          word.append(n / 2, '\\');
          if (n % 2) {
            word += '"';
            ++i;
          }
        } else {
          // Not followed by a quote, they are kept as they are, so C:\dir survives.
          word.append(n, '\\');
        }
      } else if (s[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        word += s[i++];
      }
    }
    // Added even when empty, so "" passes an empty argument.
    out.push_back(std::move(word));
  }
  return out;
}

HANDLE SpawnProcess(const std::vector<std::string>& argv, const char* working_dir, DWORD* process_id) {
  return Spawn(argv, working_dir, nullptr, process_id, nullptr);
}

// The provider is copied and then called outside the lock, so it may itself call
// SetProcessListProvider without a deadlock.
std::vector<ProcessRecord> ListProcesses() {
  std::function<std::vector<ProcessRecord>()> p;
  {
    std::lock_guard<std::mutex> lk(g_provider_mutex);
    p = g_provider;
  }
  return p ? p() : ReadProc();
}

// An empty function brings back the list read from /proc.
void SetProcessListProvider(std::function<std::vector<ProcessRecord>()> provider) {
  std::lock_guard<std::mutex> lk(g_provider_mutex);
  g_provider = std::move(provider);
}

// Stored in lower case to match the lookup in ModuleCandidates. A second call for the same name
// replaces the path.
void SetModulePath(const std::string& module_name, const std::string& path) {
  std::lock_guard<std::mutex> lk(g_modules_mutex);
  g_module_paths[Lower(module_name)] = path;
}

void ClearModulePaths() {
  std::lock_guard<std::mutex> lk(g_modules_mutex);
  g_module_paths.clear();
}

}  // namespace quilex

using namespace quilex;

BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFO,
                   LPPROCESS_INFORMATION lpProcessInformation) {
  std::vector<std::string> words = SplitCommandLine(lpCommandLine ? lpCommandLine : "");
  std::string program;
  if (lpApplicationName && *lpApplicationName) {
    program = lpApplicationName;
    // Gives words an element to stand for the program, since the insertion below starts at
    // words.begin() + 1.
    if (words.empty()) words.push_back(program);
  } else if (!words.empty()) {
    program = words[0];
  }
  // Trailing blanks are not part of a file name.
  while (!program.empty() && program.back() == ' ') program.pop_back();
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Used only to test whether the file exists. The child changes to the folder before it starts,
  // so argv keeps the path relative to that folder.
  std::string in_dir = program;
  if (program.find('/') != std::string::npos && program[0] != '/' && lpCurrentDirectory && *lpCurrentDirectory)
    in_dir = std::string(lpCurrentDirectory) + "/" + program;
  std::vector<std::string> argv;
  if (EndsWithNoCase(program, ".bat") || EndsWithNoCase(program, ".cmd")) {
    // A script: found as a file (in the given or current folder), run by sh.
    std::string script = program;
    if (program[0] != '/' && lpCurrentDirectory && *lpCurrentDirectory)
      script = std::string(lpCurrentDirectory) + "/" + program;
    if (!IsFile(script)) {
      DebugPrintf("CreateProcess: no script %s\n", script.c_str());
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
    // The shell reads the script, so the file does not need execute permission.
    argv = {"/bin/sh", program};
  } else {
    std::string exe = program;
    if (EndsWithNoCase(program, ".exe")) {
      std::string bare = program.substr(0, program.size() - 4);
      bool has_dir = program.find('/') != std::string::npos;
      // The .exe ending is dropped only when no file has the full name: "tool.exe" runs as "tool"
      // unless tool.exe itself is found.
      bool exists = has_dir ? IsFile(in_dir) : !FindOnPath(program).empty();
      if (!exists) exe = bare;
    }
    argv = {exe};
  }
  // words[0] is the program's own name and is replaced by what argv already holds.
  argv.insert(argv.end(), words.begin() + 1, words.end());
  std::vector<std::string> env;
  if (lpEnvironment) {
    // The block is a run of zero-terminated strings closed by an empty one: "A=1\0B=2\0\0" gives
    // two entries.
    for (const char* p = (const char*)lpEnvironment; *p; p += strlen(p) + 1) env.emplace_back(p);
  }
  DWORD pid = 0;
  std::shared_ptr<Process> obj;
  HANDLE h = Spawn(argv, lpCurrentDirectory, lpEnvironment ? &env : nullptr, &pid, &obj);
  if (!h) return FALSE;
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = h;
    // There is no separate thread object: this second handle refers to the same Process, and the
    // caller closes both.
    lpProcessInformation->hThread = detail::AddHandle(obj);
    lpProcessInformation->dwProcessId = pid;
    lpProcessInformation->dwThreadId = pid;
  } else {
    // The child runs on without a handle, and the destructor of Process sees to reaping it.
    CloseHandle(h);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto p = detail::GetAs<Process>(hProcess);
  if (!p || !lpExitCode) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(detail::WaitMutex());
  // Fetches the current state first, so the code can be read without a wait before it.
  p->Poll();
  *lpExitCode = p->reaped_ ? p->exit_code_ : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  auto p = detail::GetAs<Process>(hProcess);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lk(detail::WaitMutex());
  // Until it is reaped, the child keeps its pid even after ending. Polling first, with the lock
  // held up to the kill, keeps the signal from reaching another process that was given the pid
  // later.
  p->Poll();
  if (p->reaped_) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Recorded for Poll, which reports this code once the child is reaped. The function returns
  // without waiting for the end, so the process may still count as active for a moment.
  p->terminated_ = true;
  p->terminate_code_ = uExitCode;
  kill(p->pid_, SIGKILL);
  return TRUE;
}

DWORD GetProcessId(HANDLE hProcess) {
  auto p = detail::GetAs<Process>(hProcess);
  return p ? (DWORD)p->pid_ : 0;
}

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
  if (!(dwFlags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Failure is INVALID_HANDLE_VALUE here, not null as in the other calls that return handles.
    return INVALID_HANDLE_VALUE;
  }
  auto s = std::make_shared<Snapshot>();
  s->list = ListProcesses();
  return detail::AddHandle(s);
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return FillEntry(hSnapshot, lppe, true); }
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return FillEntry(hSnapshot, lppe, false); }

HMODULE LoadLibrary(LPCSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Built-in modules are matched by file name alone, before the search, so a path in front makes
  // no difference.
  std::string lower = Lower(BaseName(lpLibFileName));
  for (size_t i = 0; i < sizeof g_builtin_handles; ++i) {
    if (lower == kBuiltinModules[i]) return (HMODULE)(void*)&g_builtin_handles[i];
  }
  std::string errors;
  for (const std::string& candidate : ModuleCandidates(lpLibFileName)) {
    // Paths that do not exist are passed over silently. The message below thus lists only files
    // that exist but failed to load.
    if (candidate.find('/') != std::string::npos && !IsFile(candidate)) continue;
    void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h) {
      std::lock_guard<std::mutex> lk(g_modules_mutex);
      // dlopen returns the same handle when a library is loaded again, so two loads give one entry
      // with count 2.
      ++g_loaded[h];
      return (HMODULE)h;
    }
    const char* e = dlerror();
    if (candidate.find('/') != std::string::npos) errors += std::string("; ") + (e ? e : candidate.c_str());
  }
  DebugPrintf("LoadLibrary: module %s not found%s\n", lpLibFileName, errors.c_str());
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (BuiltinIndex(hModule) >= 0 || !lpProcName) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lk(g_modules_mutex);
    // dlsym would take an unknown pointer at face value, so only handles handed out by LoadLibrary
    // and still loaded go through.
    if (!g_loaded.count((void*)hModule)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  void* p = dlsym((void*)hModule, lpProcName);
  if (!p) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(p);
}

// Undoes one LoadLibrary. The entry goes when its count reaches 0, while dlclose is called each
// time to match the dlopen of that load. Built-in handles are not counted and succeed every time.
BOOL FreeLibrary(HMODULE hLibModule) {
  if (BuiltinIndex(hLibModule) >= 0) return TRUE;
  {
    std::lock_guard<std::mutex> lk(g_modules_mutex);
    auto it = g_loaded.find((void*)hLibModule);
    if (it == g_loaded.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second == 0) g_loaded.erase(it);
  }
  dlclose((void*)hLibModule);
  return TRUE;
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path;
  if (!hModule) {
    // A null handle stands for the program itself; the built-in modules, which have no file, give
    // the same path.
    path = ProgramPath();
  } else if (BuiltinIndex(hModule) >= 0) {
    path = ProgramPath();
  } else {
    link_map* lm = nullptr;
    bool known;
    {
      std::lock_guard<std::mutex> lk(g_modules_mutex);
      known = g_loaded.count((void*)hModule) != 0;
    }
    if (!known || dlinfo((void*)hModule, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_name) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = lm->l_name;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The terminating zero needs room too: a path of 10 characters needs nSize 11. Otherwise a
  // shortened path is stored and nSize returned, which tells the caller that it was cut.
  if (path.size() >= nSize) {
    quilex::CopyWholeChars(lpFilename, nSize, path);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  memcpy(lpFilename, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return (DWORD)path.size();
}

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT) {
  if (lpOperation && *lpOperation && Lower(lpOperation) != "open") return (HINSTANCE)(INT_PTR)SE_ERR_NOASSOC;
  if (!lpFile || !*lpFile) return (HINSTANCE)(INT_PTR)SE_ERR_FNF;
  std::string target = lpFile;
  // Addresses such as "mailto:" ones go straight to the opener without the file checks.
  bool address = target.find("://") != std::string::npos || Lower(target).rfind("mailto:", 0) == 0;
  if (!address) {
    if (target[0] != '/' && lpDirectory && *lpDirectory) target = std::string(lpDirectory) + "/" + target;
    if (!IsFile(target) && !IsDir(target)) {
      size_t slash = target.rfind('/');
      // Picks the folder part to tell a missing file from a missing folder: "a/b" gives "a", "/x"
      // gives "/", and a bare name gives ".".
      std::string dir = slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1);
      return (HINSTANCE)(INT_PTR)(IsDir(dir) ? SE_ERR_FNF : SE_ERR_PNF);
    }
  }
  std::vector<std::string> argv;
  if (!address && lpParameters && *lpParameters && IsFile(target) && access(target.c_str(), X_OK) == 0) {
    // A program with parameters runs itself.
    argv.push_back(target);
    for (std::string& w : SplitCommandLine(lpParameters)) argv.push_back(std::move(w));
  } else {
    // Other targets, folders and addresses included, go to the program named by QUILEX_OPENER, or
    // to xdg-open.
    const char* opener = getenv("QUILEX_OPENER");
    argv = {opener && *opener ? opener : "xdg-open", target};
  }
  HANDLE h = SpawnProcess(argv, lpDirectory && *lpDirectory ? lpDirectory : nullptr);
  if (!h) return (HINSTANCE)(INT_PTR)SE_ERR_NOASSOC;
  CloseHandle(h);
  // Callers of ShellExecute take a value above 32 as success; the number is not a usable handle.
  return (HINSTANCE)(INT_PTR)42;
}

BOOL SetCurrentDirectory(LPCSTR lpPathName) {
  if (!lpPathName || !*lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (chdir(lpPathName) != 0) {
    // ErrnoToError would turn ENOENT into ERROR_FILE_NOT_FOUND, but here it is a folder that is
    // missing.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) {
    SetLastError(ErrnoToError(errno));
    return 0;
  }
  size_t n = strlen(buf);
  // Too small a buffer returns the size needed with the terminating zero, while success returns
  // the length without it: for "/tmp" these are 5 and 4.
  if (!lpBuffer || nBufferLength < n + 1) return (DWORD)n + 1;
  memcpy(lpBuffer, buf, n + 1);
  return (DWORD)n;
}
