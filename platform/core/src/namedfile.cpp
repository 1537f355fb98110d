#include <platform/namedfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilex {

int OpenNamedFile(const char* path, int flags, unsigned long long maxBytes, mode_t mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  const bool reads = (flags & O_ACCMODE) != O_WRONLY && !(flags & O_TRUNC);
  if (::fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = ENODEV;
  else if (reads && (st.st_size < 0 || (unsigned long long)st.st_size > maxBytes)) err = EFBIG;
  else if (!(flags & O_NONBLOCK)) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) err = errno;
  }
  if (err) {
    ::close(fd);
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
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

namespace {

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

}  // namespace quilex
