// Sessions and the per-user home folder.
//
// A session is a folder that holds the names of the shared objects (file
// mappings, named events) and anything else the processes of one run share.
// The registry store and other per-user settings live in the home folder.
// Both are read from the environment on every call, so a test that changes
// QUILEX_SESSION or QUILEX_HOME sees the change at once.
#pragma once

#include <string>

namespace quilex {

// $QUILEX_SESSION, else $XDG_RUNTIME_DIR/quilex, else /tmp/quilex-<uid>.
std::string SessionDir();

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
