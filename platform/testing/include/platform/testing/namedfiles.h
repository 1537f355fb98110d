// Test support for readers of files a user or a document names: the names
// such a reader must refuse at once (a FIFO nobody writes to, devices, a
// folder, a file past the reader's bound) beside an empty and a good file,
// and a runner that tries each in a child process with a time limit, so that
// a reader that waits for ever fails its case instead of hanging the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quilex::testing {

enum class NamedFileKind { Fifo, DevZero, DevNull, Folder, PastBound, Empty, Good };

struct NamedFileCase {
  const char* what;
  NamedFileKind kind;
  std::string path;
  // Neither a FIFO, a device, a folder nor past the bound.
  bool regular() const { return kind == NamedFileKind::Empty || kind == NamedFileKind::Good; }
};

// Makes the cases under `dir`, each file named with `suffix` (".jrn", ...):
// the FIFO, the folder, a sparse file one byte past `bound` (of any bound:
// past the largest file read whole), an empty file and a file holding `good`;
// /dev/zero and /dev/null as they are.
std::vector<NamedFileCase> MakeNamedFileCases(const std::string& dir, unsigned long long bound, const std::string& good,
                                              const std::string& suffix = "");

// The time a case may take before it counts as a hang: far above what any
// case takes, so that a loaded machine running the sanitizer build does not
// make a reader that answers at once look like one that waits.
inline constexpr int kNamedFileTimeLimitMs = 120000;

// Runs `check` for each case in a child process of its own; `check` returns
// true when the reader did what the case needs.  A false result, a crash or a
// hang fails the test, naming the case.
void ExpectEachNamedFile(const std::vector<NamedFileCase>& cases,
                         const std::function<bool(const NamedFileCase&)>& check);

}  // namespace quilex::testing
