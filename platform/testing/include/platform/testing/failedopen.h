// Test support for File > Open: an Open that fails leaves the program as it
// was (its document, the document's file name, the caption, the views), and
// the next Save writes the file the caption names, never the name that failed
// to open.  Every program's Open runs through the same cases.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quilex::testing {

enum class FailedOpenKind { OtherKind, Missing, Unreadable, Folder };

struct FailedOpenCase {
  const char* what;
  FailedOpenKind kind;
  std::string path;
};

// The cases under `dir`, named with `suffix` (".jrn", ...): a readable file
// of another kind holding `otherKind` (text the program's reader refuses;
// none for a program that reads any file), a name that does not exist, a
// file its owner may not read (opened as a plain user) and a folder.
std::vector<FailedOpenCase> MakeFailedOpenCases(const std::string& dir, const std::string& suffix,
                                                const std::string& otherKind);

// What the user sees of the program, by name ("file", "caption", "contents",
// "views" ...), as the program's test reads it.
using ProgramState = std::map<std::string, std::string>;

struct OpenProgram {
  std::function<ProgramState()> state;
  // File > Open of `path` (answering any question the way that goes on);
  // true when it opened.
  std::function<bool(const std::string& path)> open;
  // File > Save.
  std::function<bool()> save;
  // The file the program has open, which the caption names.
  std::string ownFile;
};

// For each case: Open fails, and the state afterwards is the state before.
// Then Save writes the program's own file (the runner puts a marker there
// first) and leaves the name that failed as it was: the same bytes, or no
// file.
void ExpectFailedOpensKeepTheProgram(const std::vector<FailedOpenCase>& cases, const OpenProgram& program);

}  // namespace quilex::testing
