// Sessions and the per-user home folder.
//
// A session is a folder that holds the names of the shared objects (file
// mappings, named events) and anything else the processes of one run share.
// The registry store and other per-user settings live in the home folder.
// Both are read from the environment on every call, so a test that changes
// QUILEX_SESSION or QUILEX_HOME sees the change at once.
#pragma once

#include <cstdint>
#include <string>

namespace quilex {

// $QUILEX_SESSION, else $XDG_RUNTIME_DIR/quilex, else /tmp/quilex-<uid>.
// /tmp is every user's: when /tmp/quilex-<uid> is not this user's own (see
// SessionDirRefusal), the first of /tmp/quilex-<uid>.1 .. .15 that is (made
// when missing) is the session, and the user is told once (TellUser).
std::string SessionDir();

// Whether the session folder may be used: "" when it is a folder of this user
// alone (made with mode 0700, and its missing parents, when it was missing),
// else the message that says which folder was refused and why: a link, not a
// folder, another user's, or one other users may write in.  Everything that
// keeps files in the session asks this first, so nothing is ever written
// into a folder, or through a link, that another user placed.
std::string SessionDirRefusal();

// Opens a file of a folder of this user's own without following a link
// (O_NOFOLLOW and O_CLOEXEC added to `flags`); anything but a regular file
// of this user is refused (-1, errno ELOOP for a link, else EPERM).
int OpenOwnFile(const std::string& path, int flags, unsigned mode = 0600);

// Reserves the room of the first `size` bytes of the open file `fd`, so that
// writing them through a mapping cannot fault: 0, or the cause (ENOSPC,
// EDQUOT, EFBIG, ...) when the file system has not that room.
int ReserveFileRoom(int fd, uint64_t size);

// The folder of the system's shared memory, where the named mappings and
// events live ("/dev/shm").
const char* SharedMemoryFolder();

// $QUILEX_HOME, else $XDG_CONFIG_HOME/quilex, else ~/.config/quilex.
std::string HomeDir();

// Creates a folder and its missing parents (mode 0700 for the new ones).
// Returns false when it cannot.
bool MakeDirs(const std::string& path);

// A short tag that names the session in the system-wide namespaces (POSIX
// shared memory): the same for every process that uses the same folder.
std::string SessionTag();

// Removes every shared object (mappings, named events) that processes of the
// session in `session_dir` left behind.  Tests call it when they end.
void RemoveSessionObjects(const std::string& session_dir);

}  // namespace quilex
