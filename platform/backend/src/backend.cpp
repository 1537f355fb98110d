// Choosing and starting the backend.
#include <platform/backend.h>
#include <platform/gdisurface.h>
#include <platform/paint.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace quilex::backend {

std::unique_ptr<Backend> MakeGtkBackend();  // gtk.cpp: nullptr without a display

namespace {

class Offscreen : public Backend {
 public:
  const char* Name() const override { return "offscreen"; }
  void Present(HWND top) override { SnapshotPresented(top); }
};

std::mutex g_m;
std::map<std::string, Maker>& Makers() {
  static std::map<std::string, Maker> m;
  return m;
}
// The started backend lives as long as the process: the programs' global
// application objects are destroyed at exit in no fixed order with this
// file's statics, and their destructors still run messages through it.
Backend* g_current = nullptr;

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The started backend's desktop services; the seams of the layers call them.
DesktopServices* g_desktop = nullptr;

// The desktop's monitors as the window system's screen (and so the drawing
// layer's, which follows it).
void ApplyMonitors(DesktopServices& desktop) {
  const std::vector<user::MonitorArea> areas = desktop.Monitors();
  if (areas.empty()) return;
  LONG right = 0, bottom = 0;
  for (const auto& a : areas) {
    right = std::max(right, a.monitor.right);
    bottom = std::max(bottom, a.monitor.bottom);
  }
  user::SetScreenSize((int)right, (int)bottom);
  user::SetMonitors(areas);
}

// Whatever a backend or the program did to the process locale, the C
// library's numbers are in C notation from the start on (the user's notation
// comes from the locale calls only).
void KeepCNumbers() {
  const char* numeric = setlocale(LC_NUMERIC, nullptr);
  if (!numeric || std::strcmp(numeric, "C") != 0) setlocale(LC_NUMERIC, "C");
}

void Connect(DesktopServices& desktop) {
  g_desktop = &desktop;
  ApplyMonitors(desktop);
  user::SetCursorHook([](HCURSOR h) { g_desktop->ShowCursor(h); });
  user::SetDesktopClipboard(desktop.Clipboard());
  dialogs::SetMessageBoxPresenter(desktop.MessageBoxes());
  quilex::SetDocumentDoneHook([](const std::string& path) { g_desktop->DocumentDone(path); });
  dialogs::SetCommonDialogProvider(desktop.CommonDialogs());
  user::SetTopLevelObserver([](HWND h, user::TopLevelChange c) { g_desktop->TopLevelChanged(h, c); });
  user::SetWaitHook(desktop.WaitThread(), [](int fd, int timeoutMs) { g_desktop->Wait(fd, timeoutMs); });
}

// A display was named and cannot be opened (no server there, or no X
// display on a Wayland desktop without XWayland): the program ends at once
// and says so, as the desktop's own programs do, rather than running unseen.
[[noreturn]] void CannotOpenDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (display && *display)
    std::fprintf(stderr, "%s: cannot open display: %s\n", program_invocation_short_name, display);
  else
    std::fprintf(stderr,
                 "%s: cannot open display: DISPLAY is not set (on the Wayland desktop %s the program "
                 "needs its X server, XWayland)\n",
                 program_invocation_short_name, wayland ? wayland : "");
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::string ChooseName() {
  const char* want = std::getenv("QUILEX_BACKEND");
  if (want && std::string(want) == "offscreen") return "offscreen";
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return "offscreen";
  return want && *want ? want : "gtk";
}

void Register(const char* name, Maker maker) {
  std::lock_guard<std::mutex> g(g_m);
  Makers()[name] = maker;
}

Backend& Start() {
  std::lock_guard<std::mutex> g(g_m);
  if (!g_current) {
    quilex::paint::Install();
    const std::string name = ChooseName();
    auto it = Makers().find(name);
    if (it != Makers().end()) g_current = it->second().release();
    else if (name == "gtk" && !(g_current = MakeGtkBackend().release())) CannotOpenDisplay();
    if (!g_current) {
      g_current = new Offscreen;
      if (Set("QUILEX_SNAPSHOT_DIR")) {
        const char* secs = std::getenv("QUILEX_SNAPSHOT_SECONDS");
        const int s = secs && std::atoi(secs) > 0 ? std::atoi(secs) : 5;
        EnableSnapshots(std::getenv("QUILEX_SNAPSHOT_DIR"), s * 1000);
      }
    }
    KeepCNumbers();
    if (DesktopServices* desktop = g_current->Desktop()) Connect(*desktop);
    quilex::paint::SetPresentHook([](HWND top) {
      if (Backend* b = Current()) b->Present(top);
    });
  }
  return *g_current;
}

void MonitorsChanged() {
  if (g_desktop) ApplyMonitors(*g_desktop);
}

Backend* Current() {
  std::lock_guard<std::mutex> g(g_m);
  return g_current;
}

}  // namespace quilex::backend
