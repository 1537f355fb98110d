// Every language of the C library, for tests that hold a property in each:
// the dates, times, numbers and money of every locale the system's locale
// sources define, built once with localedef into the test tree (a folder
// of its own) and kept there.
#pragma once

#include <platform/locale.h>

#include <string>
#include <vector>

namespace quilex::testing {

// For its scope LOCPATH names the folder of every language first (the
// languages are built where the folder lacks them; test programs that start
// at once wait for the one that builds).  names() gives them as newlocale
// and quilex::LocaleTableFromName take them: "fi_FI.UTF-8",
// "sr_RS.UTF-8@latin"; tables() the layer's table of each (in the order of
// the names).  Each language holds its source's LC_TIME, LC_NUMERIC,
// LC_MONETARY and LC_MEASUREMENT, which keeps the build to seconds for them
// all; their tables take the character rules and the collation of
// "C.UTF-8" (every alphabet's case, the order of code points).  ok() is
// false, and LOCPATH is left alone, when localedef or the sources are
// missing.
class EveryLanguage {
 public:
  EveryLanguage();
  ~EveryLanguage();
  EveryLanguage(const EveryLanguage&) = delete;
  EveryLanguage& operator=(const EveryLanguage&) = delete;
  bool ok() const { return !names_.empty(); }
  const std::vector<std::string>& names() const { return names_; }
  const std::vector<quilex::LocaleTable>& tables() const { return *tables_; }

 private:
  std::vector<std::string> names_;
  const std::vector<quilex::LocaleTable>* tables_ = nullptr;
  bool hadPath_ = false;
  std::string oldPath_;
};

}  // namespace quilex::testing
