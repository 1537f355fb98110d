// The backend that shows the top-level windows and feeds the window system
// with input, chosen once at start.
#pragma once

#include <platform/clipboard.h>
#include <platform/commdlg.h>
#include <platform/msgbox.h>
#include <platform/types.h>
#include <platform/winuser.h>

#include <memory>
#include <string>
#include <vector>

namespace quilex::backend {

// The services of a desktop that the layer uses, all in one place.  Start()
// connects the started backend's services to the window system, the dialogs
// and printing (their seams: SetMonitors, SetCursorHook, SetDesktopClipboard,
// SetMessageBoxPresenter, SetCommonDialogProvider, SetDocumentDoneHook,
// SetTopLevelObserver, SetWaitHook); nothing else installs them.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Screen and monitors: every monitor with its work area, the primary one
  // first (empty: the layer keeps its own screen).
  virtual std::vector<user::MonitorArea> Monitors() = 0;
  // Top-level windows: one of this process's was shown, hidden, moved,
  // retitled or destroyed (on the thread that changed it).
  virtual void TopLevelChanged(HWND hWnd, user::TopLevelChange change) = 0;
  // Cursors: the cursor the window system shows changed (any thread).
  virtual void ShowCursor(HCURSOR cursor) = 0;
  // The clipboard shared with the desktop's other programs.
  virtual user::DesktopClipboard Clipboard() = 0;
  // Message boxes and common dialogs where no test hook answers.
  virtual dialogs::MessageBoxHook MessageBoxes() = 0;
  virtual dialogs::CommonDialogHooks CommonDialogs() = 0;
  // Printing: a document printed into `pdfPath` ended.
  virtual void DocumentDone(const std::string& pdfPath) = 0;
  // The wait: on thread WaitThread(), the window system's waits run the
  // desktop's events through Wait (fd: the queue's; timeoutMs -1: none).
  virtual DWORD WaitThread() const = 0;
  virtual void Wait(int fd, int timeoutMs) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // The image of a top-level window changed (after EndPaint or ReleaseDC):
  // a desktop backend shows it; the offscreen backend has nothing to do.
  virtual void Present(HWND topLevel) { (void)topLevel; }
  // The desktop's services; the offscreen backend has none.
  virtual DesktopServices* Desktop() { return nullptr; }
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

// Pictures of the top-level windows for headless runs (the offscreen backend
// turns them on at Start when QUILEX_SNAPSHOT_DIR names a folder, every
// QUILEX_SNAPSHOT_SECONDS, default 5).  Each top-level window's image is
// written to <dir>/<program>.png (the first window shown), <program>-2.png,
// ... when it first shows, again at most every `intervalMs` while it
// changes, and once more when SIGTERM or SIGINT asks the process to end
// (which then ends as the signal asks).  Images are read on the window's own
// thread, in its message loop (a timer of the window).
void EnableSnapshots(const std::string& dir, int intervalMs);
void DisableSnapshots();
// A top-level window's image changed (the offscreen backend's Present).
void SnapshotPresented(HWND topLevel);

}  // namespace quilex::backend
