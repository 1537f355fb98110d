// The backend that shows the top-level windows and feeds the window system
// with input, chosen once at start.
#pragma once

#include <platform/types.h>

#include <memory>
#include <string>

namespace quilex::backend {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // The image of a top-level window changed (after EndPaint or ReleaseDC):
  // a desktop backend shows it; the offscreen backend has nothing to do.
  virtual void Present(HWND topLevel) { (void)topLevel; }
};

// Which backend a process with this environment uses: "offscreen" when
// QUILEX_BACKEND is "offscreen" or there is no display (neither DISPLAY nor
// WAYLAND_DISPLAY), else QUILEX_BACKEND's value or, unset, "gtk".
std::string ChooseName();

// A backend other than the offscreen one registers its maker before Start.
using Maker = std::unique_ptr<Backend> (*)();
void Register(const char* name, Maker maker);

// Starts the chosen backend (once per process; the offscreen backend when the
// chosen one is not registered) and plugs painting into the window system.
Backend& Start();
// The started backend, or nullptr before Start.
Backend* Current();

}  // namespace quilex::backend
