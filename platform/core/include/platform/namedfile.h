// Files a user or a stored document names, opened by one rule: never waiting
// (a FIFO with no writer, a device that blocks), and taken only when the opened
// descriptor is a regular file no larger than the reader's bound.  CFile::Open,
// the picture reader, the profile files and the programs' own readers go
// through these.
#pragma once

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

}  // namespace quilex
