// A virtual X server (Xvfb) for one test process, for tests of the desktop
// backend.
#pragma once

#include <sys/types.h>

#include <string>

namespace quilex::testing {

class VirtualDisplay {
 public:
  // Xvfb picks a free display itself and tells its number through a pipe,
  // so that tests running side by side never share one.  QUILEX_TEST_DISPLAY
  // names a server started by hand instead (for debugging).  False when no
  // server could start.
  bool Start();
  ~VirtualDisplay();
  // ":N"
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace quilex::testing
