// Files a user or a stored document names, opened by one rule: never waiting
// (a FIFO with no writer, a device that blocks), and taken only when the opened
// descriptor is a regular file no larger than the reader's bound.  CFile::Open,
// the picture reader, the profile files and the programs' own readers go
// through these.  Files saved whole (documents, settings, pictures, printed
// PDF) are written by one rule too: NamedFileWriter, below.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quilex {

// The largest file read whole by name unless the reader gives its own bound.
constexpr unsigned long long kMaxNamedFileBytes = 256ull << 20;
// For readers that take a regular file piece by piece, of any size.
constexpr unsigned long long kAnyFileSize = ~0ull;

// open(2) of a named file without waiting: O_NONBLOCK for the open only, then
// cleared.  The descriptor is kept only when it is a regular file and, when it
// is opened for reading without truncation, at most maxBytes long.  Otherwise
// -1 with errno: the open's own error (ENXIO for a FIFO opened for writing
// with no reader), EISDIR for a directory, ENODEV for a FIFO, socket or
// device, EFBIG for a file larger than maxBytes.
int OpenNamedFile(const char* path, int flags, unsigned long long maxBytes = kMaxNamedFileBytes, mode_t mode = 0666);

// fopen(3) by the same rule ("r", "rb", "w", "wb", "a", "ab", with "+").
// nullptr with errno as OpenNamedFile.
FILE* OpenNamedStream(const char* path, const char* mode, unsigned long long maxBytes = kMaxNamedFileBytes);

// Reads a named file whole: false at once, with nothing read, when it cannot
// be opened by the rule above or a read fails (errno tells).
bool ReadNamedFile(const char* path, std::string& out, unsigned long long maxBytes = kMaxNamedFileBytes);
bool ReadNamedFile(const char* path, std::vector<unsigned char>& out, unsigned long long maxBytes = kMaxNamedFileBytes);

// Writes a named file whole or not at all.  The data go to a new file of a
// short name of its own in the target's folder (it fits the file system's
// name limit whatever the target's length); every write and the close are
// checked and the data made durable before that file is renamed over the
// target, which keeps its permissions (and its owner where the caller may
// set it).  A symbolic link is written through: the file it names is
// replaced.  On any failure the old file stays as it was, no new file is
// left behind, and Error() (also errno) gives the cause:
//   EACCES  the target's mode gives no one write permission (refused for
//           every user, root included), or the caller may not write the
//           target or its folder; EROFS a read-only file system;
//   ENOSPC, EDQUOT, EFBIG  the disk or the caller's quota or file size
//           limit is full;
//   ENAMETOOLONG  the name is longer than the file system takes;
//   ENOENT, ENOTDIR  the folder is missing; EISDIR, ENODEV  the target is a
//           folder, a FIFO, a socket or a device.
class NamedFileWriter {
 public:
  NamedFileWriter() = default;
  NamedFileWriter(const NamedFileWriter&) = delete;
  NamedFileWriter& operator=(const NamedFileWriter&) = delete;
  ~NamedFileWriter();  // an uncommitted file is abandoned

  // Checks the target and creates the new file; false with the cause.
  bool Begin(const char* path);
  // Appends to the new file; false with the cause (and every later call fails).
  bool Write(const void* data, size_t size);
  // Makes the data durable, closes and renames over the target; false with
  // the cause, the new file removed.
  bool Commit();
  // Removes the new file; the target stays as it was.
  void Abandon();

  bool IsOpen() const { return fd_ >= 0; }
  int Error() const { return err_; }

 private:
  bool Fail(int err);
  int dirFd_ = -1, fd_ = -1, err_ = 0;
  std::string name_, temp_;
  bool existed_ = false;
  struct stat old_ {};
};

// The whole file in one call; false with errno as NamedFileWriter.
bool WriteNamedFile(const char* path, const void* data, size_t size);
inline bool WriteNamedFile(const char* path, const std::string& data) {
  return WriteNamedFile(path, data.data(), data.size());
}
// Appends to a file whole: the old contents (none when it is missing) and the
// new text are written as a new file, so a failure leaves the old one as it was.
bool AppendNamedFile(const char* path, const std::string& data);

// The folder of `path`, or where it is missing (it could not be made: a
// read-only or full home) the nearest of its parents that exists, which
// tells why.
std::string NearestExistingFolder(const std::string& path);
// Whether `path` (or where it would be made) lies on a file system mounted
// read-only.
bool OnReadOnlyFileSystem(const std::string& path);

}  // namespace quilex
