/*
 * Finds and loads driver modules, formats the layer's clock and runs child processes. MapModule,
 * ClearModuleMap and LoadModule share one map behind g_mapLock, keyed by the lower-case name, so
 * an entry has to be set before the load that should see it. A handle from LoadModule serves
 * GetModuleProc and ends with FreeModule.
 */
#include "kmb2glue.h"

#include <platform/clock.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

extern char** environ;

namespace quilex::kmb2 {

namespace {
std::mutex g_mapLock;
// Built on first use, so a call made while other files are still initialising finds a constructed
// map. Callers hold g_mapLock.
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
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, size_t(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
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
      // An empty path ends the search here; only a name without an entry goes on to the program's
      // directory.
      if (it->second.empty()) return nullptr;
      path = it->second;
    }
  }
  if (path.empty()) {
    std::string base = Lower(name);
    // "NIDAQ32.dll" has become "nidaq32.dll" and is cut to "nidaq32", which gives libnidaq32.so.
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

CString LocalTimeText(LPCSTR format) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  tm.tm_wday = st.wDayOfWeek;
  char buf[128];
  // strftime returns 0 when the text does not fit, which makes the result empty.
  size_t n = strftime(buf, sizeof buf, format, &tm);
  return CString(buf, int(n));
}

bool RunProcessAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<std::string> args = argv;
  const std::string& prog = args[0];
  if (prog.size() > 4 && Lower(prog.substr(prog.size() - 4)) == ".bat") {
    // The "./" ties a bare script name to the current directory, so the shell does not search PATH
    // for it.
    std::string script = prog.find('/') == std::string::npos ? "./" + prog : prog;
    if (access(script.c_str(), R_OK) != 0) return false;
    args[0] = script;
    // The insert moves the elements, so prog must not be used after it.
    args.insert(args.begin(), "/bin/sh");
  }
  std::vector<char*> cargv;
  // The pointers lead into the strings of args, which must stay unchanged until the process has
  // been started.
  for (auto& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ) != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, which is then repeated. The exit status is not looked at.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace quilex::kmb2
