#include <platform/session.h>

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace quilex {
namespace {

std::string Env(const char* name) {
  const char* v = getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string UserHome() {
  std::string h = Env("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir) return pw->pw_dir;
  }
  return "/tmp";
}

std::string TagOf(const std::string& dir) {
  // The real path, so that two spellings of one folder share the objects.
  std::string path = dir;
  if (char* rp = realpath(dir.c_str(), nullptr)) {
    path = rp;
    free(rp);
  }
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : path) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[32];
  snprintf(buf, sizeof buf, "%016llx", (unsigned long long)h);
  return buf;
}

}  // namespace

std::string SessionDir() {
  std::string s = Env("QUILEX_SESSION");
  if (!s.empty()) return s;
  std::string rt = Env("XDG_RUNTIME_DIR");
  if (!rt.empty()) return rt + "/quilex";
  return "/tmp/quilex-" + std::to_string((unsigned long)getuid());
}

std::string HomeDir() {
  std::string s = Env("QUILEX_HOME");
  if (!s.empty()) return s;
  std::string cfg = Env("XDG_CONFIG_HOME");
  if (!cfg.empty()) return cfg + "/quilex";
  return UserHome() + "/.config/quilex";
}

bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (!MakeDirs(path.substr(0, slash))) return false;
  }
  if (mkdir(path.c_str(), 0700) == 0) return true;
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string SessionTag() {
  std::string dir = SessionDir();
  MakeDirs(dir);
  return TagOf(dir);
}

void RemoveSessionObjects(const std::string& session_dir) {
  std::string prefix = "quilex." + TagOf(session_dir) + ".";
  DIR* d = opendir("/dev/shm");
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0) {
      std::string name = "/";
      name += e->d_name;
      shm_unlink(name.c_str());
    }
  }
  closedir(d);
}

}  // namespace quilex
