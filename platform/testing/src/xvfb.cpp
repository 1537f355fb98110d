/*
 * Starts the servers and window managers that tests need as child processes, and reads pixels back
 * from a display. Each Start forks, sends the child's output to /dev/null and waits for a sign
 * that it is up: a display number on a pipe, a property on a window or a line in a log. Whatever a
 * failed Start leaves behind is cleared by the same code that ends a good one, in Stop or the
 * destructors. A pid set to -1 marks a child that has already been waited for.
 */
#include <platform/testing/xvfb.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quilex::testing {

namespace {

// The layout's monitors as RandR monitors of the server.
bool SetMonitors(Display* x, const ScreenLayout& layout) {
  // Without monitors in the layout the server keeps the one it makes itself.
  if (layout.monitors.empty()) return true;
  int event = 0, error = 0, major = 0, minor = 0;
  // RandR has monitors since 1.5: 1.4 is refused, 1.5 and 2.0 pass.
  if (!XRRQueryExtension(x, &event, &error) || !XRRQueryVersion(x, &major, &minor) || major < 1 ||
      (major == 1 && minor < 5))
    return false;
  const Window root = DefaultRootWindow(x);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, root);
  // The first monitor takes over the server's output. Left free, that output would keep its
  // automatic monitor, and the count at the end would be one too high.
  const RROutput output = resources && resources->noutput > 0 ? resources->outputs[0] : 0;
  for (size_t i = 0; i < layout.monitors.size(); ++i) {
    const ScreenLayout::Monitor& m = layout.monitors[i];
    XRRMonitorInfo* info = XRRAllocateMonitor(x, i == 0 && output ? 1 : 0);
    const std::string name = "QUILEX-" + std::to_string(i + 1);
    info->name = XInternAtom(x, name.c_str(), False);
    info->primary = i == layout.primary;
    info->automatic = False;
    info->x = m.x;
    info->y = m.y;
    info->width = m.width;
    info->height = m.height;
    // An inch is 25.4 mm, so 1920 dots become 1920 * 254 / 960 = 508 mm.
    info->mwidth = m.width * 254 / 960;  // 96 dots an inch
    info->mheight = m.height * 254 / 960;
    if (i == 0 && output) info->outputs[0] = output;
    XRRSetMonitor(x, root, info);
    XRRFreeMonitors(info);
  }
  if (resources) XRRFreeScreenResources(resources);
  // The requests so far have only been queued; the server must have worked through them before its
  // monitors are counted.
  XSync(x, False);
  int n = 0;
  XRRMonitorInfo* set = XRRGetMonitors(x, root, True, &n);
  if (set) XRRFreeMonitors(set);
  return n == int(layout.monitors.size());
}

// The server's monitors become the layout's: those set before go first.
bool ReplaceMonitors(Display* x, const ScreenLayout& layout) {
  // Only names that begin with QUILEX- are deleted, so the server's automatic monitors are left
  // alone. An empty layout thus ends with those only.
  const Window root = DefaultRootWindow(x);
  int n = 0;
  // False asks for the inactive monitors too, so that none set earlier is missed.
  XRRMonitorInfo* set = XRRGetMonitors(x, root, False, &n);
  for (int i = 0; set && i < n; ++i) {
    char* name = XGetAtomName(x, set[i].name);
    if (name && std::string(name).rfind("QUILEX-", 0) == 0) XRRDeleteMonitor(x, root, set[i].name);
    if (name) XFree(name);
  }
  if (set) XRRFreeMonitors(set);
  XSync(x, False);
  return SetMonitors(x, layout);
}

}  // namespace

// Works through the connection that Start keeps, so it gives false where Start opened none, as
// with QUILEX_TEST_DISPLAY. Only the monitors change; the size of the screen stays as started.
bool VirtualDisplay::SetLayout(const ScreenLayout& layout) {
  Display* x = static_cast<Display*>(connection_);
  return x && ReplaceMonitors(x, layout);
}

bool VirtualDisplay::Start(const ScreenLayout& layout) {
  // A display given from outside is used as it is: no server is started and the layout is not
  // applied.
  if (const char* d = getenv("QUILEX_TEST_DISPLAY")) {
    display_ = d;
    return true;
  }
  int fds[2];
  if (pipe(fds) != 0) return false;
  // For example "1280x1024x24"; at depth 24 each channel has the 8 bits that DarkestShown takes
  // apart.
  const std::string screen = std::to_string(layout.width) + "x" + std::to_string(layout.height) + "x24";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    // The write end stays open across exec, and the server writes its display number and a newline
    // to it.
    std::string fd = std::to_string(fds[1]);
    // Keys typed by xdotool must not repeat when a loaded machine holds one down for a moment.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-ardelay",
           "30000", (char*)nullptr);
    // _exit leaves out the exit handlers and buffered output that the child copied from the test
    // program.
    _exit(127);
  }
  // The parent must let go of its write end, or the read below would never see the end of the pipe
  // when the server dies.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // blocks until the server is up (or gone)
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  pid_ = pid;
  display_ = ":" + number;
  Display* x = XOpenDisplay(display_.c_str());
  // Kept open for the life of the object: a server that resets when its last client leaves would
  // lose the monitors.
  connection_ = x;
  return x && SetMonitors(x, layout);
}

// The connection is closed while the server still runs, because Xlib ends the whole program when
// it finds a connection broken.
VirtualDisplay::~VirtualDisplay() {
  if (connection_) XCloseDisplay(static_cast<Display*>(connection_));
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

// Takes the brightest channel of each pixel and returns the lowest of these, or -1 when the
// display or the picture cannot be had. Right and bottom are not included, and the rectangle must
// lie on the screen, as XGetImage raises an X error otherwise.
int DarkestShown(const std::string& display, int left, int top, int right, int bottom) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return -1;
  XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, (unsigned)(right - left), (unsigned)(bottom - top),
                            AllPlanes, ZPixmap);
  int darkest = image ? 255 : -1;
  for (int py = 0; image && py < bottom - top; ++py)
    for (int px = 0; px < right - left; ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      // Pure red 0xFF0000 counts as 255, as light as white, while the grey 0x404040 counts as 64;
      // only a pixel low in all three channels is dark.
      darkest = std::min(darkest, (int)std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
    }
  if (image) XDestroyImage(image);
  XCloseDisplay(x);
  return darkest;
}

// Returns true only once the manager has taken charge of a window. A program that is not installed
// or a display that cannot be opened gives false before anything is started.
bool WindowManager::Start(const std::string& display, Kind kind) {
  namespace fs = std::filesystem;
  const std::string program = Program(kind);
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) return false;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  if (kind == Twm) {
    // the fonts every X server has, and windows that give no place of their
    // own placed at once, without asking the user
    rc_ = (fs::temp_directory_path() / ("quilex-twmrc-" + std::to_string(getpid()))).string();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the fork.
    std::ofstream(rc_) << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                          "IconManagerFont \"fixed\"\nRandomPlacement\n";
  }
  pid_ = fork();
  if (pid_ == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", display.c_str(), 1);
    if (kind == Twm) execlp("twm", "twm", "-f", rc_.c_str(), (char*)nullptr);
    else execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
    _exit(127);
  }
  // The window manager is up once it manages a window mapped now: it gives
  // it the WM_STATE property (a bound that only ends a hang).
  const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  // It does not matter which comes first: a window manager also takes over the windows it finds
  // mapped when it starts.
  XMapWindow(x, probe);
  const Atom wmState = XInternAtom(x, "WM_STATE", False);
  bool managing = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pid_ > 0 && !managing && std::chrono::steady_clock::now() < end) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The call succeeds for a missing property too and then gives the type None, so the type has
    // to be looked at as well.
    managing = XGetWindowProperty(x, probe, wmState, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                                  &data) == Success &&
               type != 0;
    if (data) XFree(data);
    if (!managing) {
      // This wait has reaped the child. With -1 the loop ends and Stop sends no signal to a number
      // that may belong to another process by then.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // it ended
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  XDestroyWindow(x, probe);
  XCloseDisplay(x);
  if (!managing) Stop();
  return managing;
}

// Can be called again without effect, as after a failed Start and then from the destructor: the
// pid and the file name are both cleared.
void WindowManager::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  if (!rc_.empty()) std::filesystem::remove(rc_);
  rc_.clear();
}

WindowManager::~WindowManager() { Stop(); }

// Needs both programs installed. On failure the folder and the child may remain, and the
// destructor clears them.
bool WaylandDesktop::Start(int width, int height) {
  namespace fs = std::filesystem;
  for (const char* tool : {"weston", "Xwayland"})
    if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) return false;
  // mkdtemp makes the folder for this user only, as a runtime folder has to be.
  char dir[] = "/tmp/quilex-wayland-XXXXXX";
  if (!mkdtemp(dir)) return false;
  runtime_ = dir;
  socket_ = "quilex-wayland-" + std::to_string(getpid());
  log_ = runtime_ + "/weston.log";
  // the X server puts its socket there, and does not make the folder itself
  std::error_code ec;
  // Open to all with the sticky bit, like /tmp: each user can add a socket but not remove
  // another's.
  if (!fs::exists("/tmp/.X11-unix")) {
    fs::create_directory("/tmp/.X11-unix", ec);
    fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit, ec);
  }
  pid_ = fork();
  if (pid_ == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // The child must not see the desktop that the test program itself runs under.
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    const std::string w = "--width=" + std::to_string(width), h = "--height=" + std::to_string(height);
    const std::string sock = "--socket=" + socket_, log = "--log=" + log_;
    execlp("weston", "weston", "--backend=headless-backend.so", "--xwayland", "--idle-time=0", w.c_str(), h.c_str(),
           sock.c_str(), log.c_str(), (char*)nullptr);
    _exit(127);
  }
  // up once the log names the X display (a bound that only ends a hang)
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const std::string mark = "xserver listening on display ";
  while (display_.empty() && std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    // The log is read from its start in every round; until it exists no line comes and the loop
    // waits. A line that ends in "listening on display :1" gives ":1".
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line))
      if (const size_t at = line.find(mark); at != std::string::npos) display_ = line.substr(at + mark.size());
    if (display_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  while (!display_.empty() && (display_.back() == '\r' || display_.back() == ' ')) display_.pop_back();
  // X clients need the display and Wayland clients the socket, so both must be there.
  return !display_.empty() && fs::exists(runtime_ + "/" + socket_);
}

// The child is waited for before its folder goes, as its log and socket are in there.
WaylandDesktop::~WaylandDesktop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!runtime_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(runtime_, ec);
  }
}

}  // namespace quilex::testing
