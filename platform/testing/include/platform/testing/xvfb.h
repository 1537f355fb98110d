// A virtual X server (Xvfb) for one test process, and a window manager on it,
// for tests of the desktop backend.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quilex::testing {

// The screen a test asks for: its size and its monitors.  Without monitors
// the screen is one monitor.  Each monitor is a RandR monitor of the server,
// as `xrandr --setmonitor` makes them; the first is the primary one and takes
// the screen's output, so that GDK sees it too (GDK 3 sees only monitors that
// have an output; the desktop backend reads the others from RandR).
struct ScreenLayout {
  struct Monitor {
    int x, y, width, height;
  };
  int width = 1024, height = 768;
  std::vector<Monitor> monitors;
  // which monitor is the primary one; the first takes the screen's output
  // whichever it is (a primary monitor without an output of its own: a
  // display split into monitors)
  size_t primary = 0;
};

class VirtualDisplay {
 public:
  // Xvfb picks a free display itself and tells its number through a pipe,
  // so that tests running side by side never share one.  QUILEX_TEST_DISPLAY
  // names a server started by hand instead (for debugging; the layout is then
  // the server's own).  False when no server could start or take the layout.
  bool Start(const ScreenLayout& layout = ScreenLayout{});
  ~VirtualDisplay();
  // ":N"
  const std::string& Name() const { return display_; }
  // The server's monitors become the layout's while it runs (a monitor
  // unplugged or plugged in); the screen keeps its size.
  bool SetLayout(const ScreenLayout& layout);

 private:
  pid_t pid_ = -1;
  std::string display_;
  void* connection_ = nullptr;  // held while the server runs: it keeps its monitors while a client is connected
};

// The darkest shade the X server shows in a rectangle of the screen (its
// right and bottom edges outside it), the brightest channel of each pixel:
// 255 when none is darker than white, -1 when the display cannot be read.
int DarkestShown(const std::string& display, int left, int top, int right, int bottom);

// A window manager on a display for as long as the object lives.  twm frames
// every window with its title bar, also one that asks to be undecorated;
// openbox leaves such a window undecorated and keeps new windows on the
// screen.  Start returns once the window manager manages the display's
// windows; false when it is not installed or does not come up.
class WindowManager {
 public:
  enum Kind { Twm, Openbox };
  bool Start(const std::string& display, Kind kind);
  ~WindowManager();
  static const char* Program(Kind kind) { return kind == Twm ? "twm" : "openbox"; }

 private:
  void Stop();
  pid_t pid_ = -1;
  std::string rc_;
};

// A Wayland desktop for one test process: weston without a screen (its
// headless backend) with its X server for X programs (XWayland), for as long
// as the object lives.  Start returns once the compositor has its socket and
// has named its X display; false when weston or XWayland is not installed or
// does not come up.
class WaylandDesktop {
 public:
  bool Start(int width = 1024, int height = 768);
  ~WaylandDesktop();
  // WAYLAND_DISPLAY's value, and the runtime folder it lies in
  const std::string& WaylandName() const { return socket_; }
  const std::string& RuntimeDir() const { return runtime_; }
  // DISPLAY's value for the desktop's X server (":N")
  const std::string& XName() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string runtime_, socket_, display_, log_;
};

}  // namespace quilex::testing
