// Where programs, tests, benchmarks and fuzz targets put their scratch files:
// $TMPDIR when it is set, else /tmp.
#pragma once

#include <cstdlib>
#include <string>

namespace quilex {

inline std::string TempDirectory() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? std::string(t) : std::string("/tmp");
}

// A new private folder "<temp>/<stem>-XXXXXX"; empty when it cannot be made.
inline std::string MakeTempFolder(const std::string& stem) {
  std::string pattern = TempDirectory() + "/" + stem + "-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace quilex
