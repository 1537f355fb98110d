/*
 * Opens, reads and replaces files named by a path, and refuses whatever is not a regular file.
 * Reading goes through OpenNamedFile, which checks the descriptor it has already opened, so the
 * checks and the reads concern the same file. Writing goes through NamedFileWriter: Begin creates
 * a temporary file in the target's folder, Write fills it, and Commit renames it over the target,
 * so the old content stays in place until the new is complete. Between those calls the writer
 * holds the folder, the temporary file and its name, and Abandon releases what is left. Failed
 * opens, reads and writes leave their reason in errno.
 */
#include <platform/namedfile.h>

#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quilex {

int OpenNamedFile(const char* path, int flags, unsigned long long maxBytes, mode_t mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no peer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one; both kinds are refused below.
  const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  // The limit matters only where old content can be read: a write-only or truncating open skips
  // it. A file of exactly maxBytes passes.
  const bool reads = (flags & O_ACCMODE) != O_WRONLY && !(flags & O_TRUNC);
  if (::fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = ENODEV;
  else if (reads && (st.st_size < 0 || (unsigned long long)st.st_size > maxBytes)) err = EFBIG;
  else if (!(flags & O_NONBLOCK)) {
    // Non-blocking mode served only the open, so it is taken off again unless the caller asked for
    // it.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) err = errno;
  }
  if (err) {
    ::close(fd);
    // close may change errno, so the saved reason is put back after it.
    errno = err;
    return -1;
  }
  return fd;
}

FILE* OpenNamedStream(const char* path, const char* mode, unsigned long long maxBytes) {
  if (!mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  // The plus may stand anywhere in the mode: "rb+" and "r+b" open alike.
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  const int fd = OpenNamedFile(path, flags, maxBytes);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  if (!f) {
    // Without a stream nothing else owns the descriptor, so it is closed here.
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

namespace {

// Sizes the buffer from fstat and reads up to that size, so bytes appended meanwhile are left out.
// When it returns false, out is empty.
template <class Bytes>
bool ReadWhole(const char* path, Bytes& out, unsigned long long maxBytes) {
  out.clear();
  const int fd = OpenNamedFile(path, O_RDONLY, maxBytes);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  out.resize((size_t)st.st_size);
  size_t got = 0;
  int err = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, &out[0] + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;  // an error, or the file was cut short meanwhile: what was there
    got += (size_t)n;
  }
  ::close(fd);
  out.resize(got);
  if (err) {
    out.clear();
    errno = err;
    return false;
  }
  return true;
}

}  // namespace

bool ReadNamedFile(const char* path, std::string& out, unsigned long long maxBytes) {
  return ReadWhole(path, out, maxBytes);
}

bool ReadNamedFile(const char* path, std::vector<unsigned char>& out, unsigned long long maxBytes) {
  return ReadWhole(path, out, maxBytes);
}

// ---- writing a named file whole ------------------------------------------------------

namespace {

// A name of its own for the new file: short, so that it fits wherever the
// target's name does, and hidden.
std::string NewFileName() {
  // Eight bytes become 16 hex digits, so a name has 24 characters. If random bytes are not ready,
  // the process id, a counter and an address are mixed instead.
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != (ssize_t)sizeof bytes) {
    static unsigned counter = 0;
    const unsigned long long mix = ((unsigned long long)::getpid() << 32) ^ (unsigned long long)++counter ^
                                   (unsigned long long)(uintptr_t)&counter;
    std::memcpy(bytes, &mix, sizeof bytes);
  }
  static const char hex[] = "0123456789abcdef";
  std::string name = ".~qx";
  for (unsigned char b : bytes) {
    name += hex[b >> 4];
    name += hex[b & 15];
  }
  return name + ".new";
}

}  // namespace

NamedFileWriter::~NamedFileWriter() { Abandon(); }

// Keeps the reason in err_, so that a Write or Commit after a failure reports the first error
// again rather than EBADF.
bool NamedFileWriter::Fail(int err) {
  Abandon();
  err_ = err ? err : EIO;
  errno = err_;
  return false;
}

// Can be called in any state. The unlink needs the folder's descriptor and so comes before closing
// it; errno is kept for callers that are reporting a failure.
void NamedFileWriter::Abandon() {
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty() && dirFd_ >= 0) ::unlinkat(dirFd_, temp_.c_str(), 0);
  temp_.clear();
  if (dirFd_ >= 0) ::close(dirFd_);
  dirFd_ = -1;
  errno = saved;
}

bool NamedFileWriter::Begin(const char* path) {
  Abandon();
  err_ = 0;
  existed_ = false;
  if (!path || !*path) return Fail(ENOENT);
  std::string target = path;
  struct stat link {};
  if (::lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    // the file the link names is the user's file; the link stays
    char* real = ::realpath(path, nullptr);
    // A link whose target is missing fails here; no file is created at the place it names.
    if (!real) return Fail(errno);
    target = real;
    std::free(real);
  }
  // "/a/b.txt" gives "/a" and "b.txt", "/b" gives "/" and "b", and a bare "b" gives "." and "b".
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  name_ = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name_.empty() || name_ == "." || name_ == "..") return Fail(EISDIR);
  dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) return Fail(errno);
  const long nameMax = ::fpathconf(dirFd_, _PC_NAME_MAX);
  if (name_.size() > (size_t)(nameMax > 0 ? nameMax : NAME_MAX)) return Fail(ENAMETOOLONG);
  if (::fstatat(dirFd_, name_.c_str(), &old_, 0) == 0) {
    existed_ = true;
    if (S_ISDIR(old_.st_mode)) return Fail(EISDIR);
    if (!S_ISREG(old_.st_mode)) return Fail(ENODEV);
    // A file its owner made read-only is kept, whoever saves: the mode bits
    // decide, not only what the system lets the caller do.
    if (!(old_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return Fail(EACCES);
    if (::faccessat(dirFd_, name_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno);
  } else if (errno != ENOENT) {
    return Fail(errno);
  }
  // O_EXCL refuses a name already taken, and only that error leads to another try.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string temp = NewFileName();
    // a new file gets the mode a created file gets (the umask applies); a
    // replacing one takes the old file's mode before it is renamed
    fd_ = ::openat(dirFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, existed_ ? 0600 : 0666);
    if (fd_ >= 0) {
      temp_ = temp;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool NamedFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return Fail(err_ ? err_ : EBADF);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped.
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(ENOSPC);
    p += n;
    size -= (size_t)n;
  }
  return true;
}

bool NamedFileWriter::Commit() {
  if (fd_ < 0) return Fail(err_ ? err_ : EBADF);
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd_) != 0) return Fail(errno);
  if (existed_) {
    if (old_.st_uid != ::geteuid() || old_.st_gid != ::getegid())
      (void)!::fchown(fd_, old_.st_uid, old_.st_gid);  // only where the caller may
    // Comes after fchown, which can clear the set-user-ID and set-group-ID bits.
    if (::fchmod(fd_, old_.st_mode & 07777) != 0) return Fail(errno);
  }
  const int fd = fd_;
  // Cleared before close, so that Fail does not close the same number a second time.
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  if (::renameat(dirFd_, temp_.c_str(), dirFd_, name_.c_str()) != 0) return Fail(errno);
  temp_.clear();
  (void)::fsync(dirFd_);  // the rename itself made durable where the file system can
  Abandon();
  return true;
}

// If a step fails, the writer's destructor removes the temporary file and leaves errno as it was.
bool WriteNamedFile(const char* path, const void* data, size_t size) {
  NamedFileWriter w;
  return w.Begin(path) && w.Write(data, size) && w.Commit();
}

std::string NearestExistingFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
  struct stat st {};
  // For "/a/b/c.txt" where only "/a" exists, this tries "/a/b" and then "/a".
  while (::stat(dir.c_str(), &st) != 0 && dir.size() > 1) {
    const size_t up = dir.rfind('/');
    dir = up == std::string::npos ? std::string(".") : dir.substr(0, up ? up : 1);
  }
  return dir;
}

// The path itself need not exist. A failed statvfs counts as not read-only.
bool OnReadOnlyFileSystem(const std::string& path) {
  struct statvfs fs {};
  return ::statvfs(NearestExistingFolder(path).c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool AppendNamedFile(const char* path, const std::string& data) {
  std::string text;
  // A missing file counts as empty; any other read error stops before the target is touched.
  if (!ReadNamedFile(path, text) && errno != ENOENT) return false;
  text += data;
  return WriteNamedFile(path, text);
}

}  // namespace quilex
