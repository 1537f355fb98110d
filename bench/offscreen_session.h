// Benchmarks of windows: a session folder of their own (unless one is
// given) and the offscreen backend, started once; then the benchmark's own
// start (registering classes, the grid library), also once.
#pragma once

#include <platform/backend.h>

#include <stdlib.h>

#include <string>

inline void StartOffscreenBenchSession(void (*start)() = nullptr) {
  static bool done = false;
  if (done) return;
  done = true;
  const char* tmp = getenv("TMPDIR");
  static std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quilex-bench-XXXXXX";
  if (!getenv("QUILEX_SESSION") && mkdtemp(dir.data())) setenv("QUILEX_SESSION", dir.c_str(), 1);
  setenv("QUILEX_BACKEND", "offscreen", 1);
  quilex::backend::Start();
  if (start) start();
}
