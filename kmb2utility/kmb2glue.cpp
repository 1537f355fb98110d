#include "kmb2glue.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace quilex::kmb2 {

namespace {
std::mutex g_mapLock;
std::map<std::string, std::string>& ModuleMap() {
  static std::map<std::string, std::string> m;
  return m;
}
std::string Lower(std::string s) {
  for (auto& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}
std::string ProgramDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, size_t(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

struct Clock {
  bool virtualTime = false;
  long long startSeconds = 0;
  unsigned long long elapsedMs = 0;
  std::function<void(DWORD)> hook;
};
Clock& TheClock() {
  static Clock c;
  return c;
}
}  // namespace

void MapModule(const std::string& name, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  ModuleMap()[Lower(name)] = path;
}

void ClearModuleMap() {
  std::lock_guard<std::mutex> lock(g_mapLock);
  ModuleMap().clear();
}

HMODULE LoadModule(LPCSTR name) {
  if (!name) return nullptr;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    auto it = ModuleMap().find(Lower(name));
    if (it != ModuleMap().end()) {
      if (it->second.empty()) return nullptr;
      path = it->second;
    }
  }
  if (path.empty()) {
    std::string base = Lower(name);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
    path = ProgramDir() + "/lib" + base + ".so";
  }
  return reinterpret_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}

void* GetModuleProc(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  return dlsym(reinterpret_cast<void*>(module), name);
}

void FreeModule(HMODULE module) {
  if (module) dlclose(reinterpret_cast<void*>(module));
}

void SleepMs(DWORD ms) {
  Clock& c = TheClock();
  if (c.virtualTime) {
    c.elapsedMs += ms;
    if (c.hook) c.hook(ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

DWORD TickCount() {
  Clock& c = TheClock();
  if (c.virtualTime) return DWORD(c.elapsedMs);
  using namespace std::chrono;
  return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CString LocalTimeText(LPCSTR format) {
  Clock& c = TheClock();
  std::tm tm{};
  if (c.virtualTime) {
    time_t t = time_t(c.startSeconds + (long long)(c.elapsedMs / 1000));
    gmtime_r(&t, &tm);
  } else {
    time_t t = time(nullptr);
    localtime_r(&t, &tm);
  }
  char buf[128];
  size_t n = strftime(buf, sizeof buf, format, &tm);
  return CString(buf, int(n));
}

void UseVirtualClock(long long startSeconds, std::function<void(DWORD)> hook) {
  Clock& c = TheClock();
  c.virtualTime = true;
  c.startSeconds = startSeconds;
  c.elapsedMs = 0;
  c.hook = std::move(hook);
}

void UseRealClock() { TheClock() = Clock(); }

bool RunProcessAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<std::string> args = argv;
  const std::string& prog = args[0];
  if (prog.size() > 4 && Lower(prog.substr(prog.size() - 4)) == ".bat") {
    std::string script = prog.find('/') == std::string::npos ? "./" + prog : prog;
    if (access(script.c_str(), R_OK) != 0) return false;
    args[0] = script;
    args.insert(args.begin(), "/bin/sh");
  }
  std::vector<char*> cargv;
  for (auto& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace quilex::kmb2
