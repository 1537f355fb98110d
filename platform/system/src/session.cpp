#include <platform/session.h>

#include <platform/debug.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>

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

std::string UserName(uid_t uid) {
  char buf[1024];
  passwd pw, *found = nullptr;
  if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name && *found->pw_name)
    return found->pw_name;
  return "uid " + std::to_string((unsigned long)uid);
}

// The folder holding `path` ("" for "/" or a bare name).
std::string Above(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || path == "/") return "";
  return slash ? path.substr(0, slash) : std::string("/");
}

// Why another user could put something else in the place of a folder made in
// `dir` ("" when no one could): each folder on the way (and each link, with
// the folders it leads to) must be root's or this user's, and one that others
// may write in must be sticky, so that only the owner of a name moves it.
std::string AboveWhy(const std::string& dir) {
  for (std::string p = dir; !p.empty(); p = Above(p)) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;  // made later, for this user alone
      return "the folder it lies in, " + p + ", cannot be examined (" + ErrnoText(errno) + ")";
    }
    if (st.st_uid != 0 && st.st_uid != geteuid())
      return "the folder it lies in, " + p + ", belongs to another user (" + UserName(st.st_uid) + ")";
    if (S_ISLNK(st.st_mode)) {
      char* real = realpath(p.c_str(), nullptr);
      if (!real) return "the folder it lies in, " + p + ", cannot be examined (" + ErrnoText(errno) + ")";
      const std::string to = real;
      free(real);
      if (std::string why = AboveWhy(to); !why.empty()) return why;  // a real path holds no link
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX)) {
      return "other users may write in the folder it lies in, " + p;
    }
  }
  return "";
}

// Why the folder `path` is not this user's alone ("" when it is), making it
// (mode 0700, and its missing parents) when it does not exist.
std::string ClaimFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();  // the name itself, not what a link names
  if (std::string why = AboveWhy(Above(path)); !why.empty()) return why;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return "it cannot be examined (" + ErrnoText(errno) + ")";
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash)))
      return "the folder it lies in cannot be made (" + ErrnoText(errno) + ")";
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return "it cannot be made (" + ErrnoText(errno) + ")";
    if (lstat(path.c_str(), &st) != 0) return "it cannot be examined (" + ErrnoText(errno) + ")";
  }
  if (S_ISLNK(st.st_mode)) {
    char to[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
    return n > 0 ? "it is a link (to " + std::string(to, (size_t)n) + ")" : std::string("it is a link");
  }
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (st.st_uid != geteuid()) return "it belongs to another user (" + UserName(st.st_uid) + ")";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "other users may write in it";
  return "";
}

std::string Refusal(const std::string& path, const std::string& why) {
  return "The session folder " + path + " cannot be used: " + why + ".";
}

// The session folder without QUILEX_SESSION and XDG_RUNTIME_DIR: in /tmp,
// which every user writes in, so the name may have been taken first.  The
// first of /tmp/quilex-<uid>, /tmp/quilex-<uid>.1, ... that is this user's
// own (made when missing): every process of the user comes to the same one.
std::string DefaultSessionDir() {
  static std::mutex m;
  static std::string chosen;
  static pid_t chosenBy = 0;  // a forked child looks again
  static uid_t chosenFor = (uid_t)-1;
  const uid_t uid = geteuid();
  std::lock_guard<std::mutex> g(m);
  if (!chosen.empty() && chosenFor == uid && chosenBy == getpid()) return chosen;
  const std::string base = "/tmp/quilex-" + std::to_string((unsigned long)uid);
  std::string firstWhy;
  for (int n = 0; n < 16; ++n) {
    const std::string candidate = n ? base + "." + std::to_string(n) : base;
    const std::string why = ClaimFolder(candidate);
    if (why.empty()) {
      if (n) TellUser(Refusal(base, firstWhy) + " The session is kept in " + candidate + " instead.");
      chosen = candidate;
      chosenFor = uid;
      chosenBy = getpid();
      return chosen;
    }
    if (!n) firstWhy = why;
  }
  return base;  // refused: SessionDirRefusal says why
}

}  // namespace

std::string SessionDir() {
  std::string s = Env("QUILEX_SESSION");
  if (!s.empty()) return s;
  std::string rt = Env("XDG_RUNTIME_DIR");
  if (!rt.empty()) return rt + "/quilex";
  return DefaultSessionDir();
}

std::string SessionDirRefusal() {
  const std::string dir = SessionDir();
  const std::string why = ClaimFolder(dir);
  return why.empty() ? why : Refusal(dir, why);
}

int OpenOwnFile(const std::string& path, int flags, unsigned mode) {
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, (mode_t)mode);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

int ReserveFileRoom(int fd, uint64_t size) {
  int rc;
  while ((rc = posix_fallocate(fd, 0, (off_t)size)) == EINTR) {}
  return rc;
}

const char* SharedMemoryFolder() { return "/dev/shm"; }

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
  ClaimFolder(dir);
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
