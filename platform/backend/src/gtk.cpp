// The desktop backend on GTK 3: each shown top-level window of the layer is
// an undecorated GTK window showing the layer's own image of it (client and
// non-client area alike); GTK's input becomes the layer's messages, and the
// layer's message waits run GLib's main context.  Each of the desktop's
// services lives in its own gtk_<service>.cpp; this file starts GTK and gives
// the services to the layer.
#include "gtk_internal.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace quilex::backend {
namespace {

class GtkBackend : public Backend, public DesktopServices {
 public:
  const char* Name() const override { return "gtk"; }
  void Present(HWND top) override {
    if (GetCurrentThreadId() == gtk::g_thread) gtk::RunPresent((gpointer)top);
    else g_main_context_invoke(nullptr, gtk::RunPresent, (gpointer)top);
  }
  DesktopServices* Desktop() override { return this; }

  std::vector<user::MonitorArea> Monitors() override { return gtk::Monitors(); }
  void TopLevelChanged(HWND h, user::TopLevelChange change) override { gtk::Observe(h, change); }
  void ShowCursor(HCURSOR cursor) override { gtk::OnCursor(cursor); }
  user::DesktopClipboard Clipboard() override { return gtk::Clipboard(); }
  dialogs::MessageBoxHook MessageBoxes() override { return gtk::NativeMessageBox; }
  dialogs::CommonDialogHooks CommonDialogs() override { return gtk::NativeDialogs(); }
  void DocumentDone(const std::string& pdfPath) override { gtk::OnDocumentDone(pdfPath); }
  DWORD WaitThread() const override { return gtk::g_thread; }
  void Wait(int fd, int timeoutMs) override { gtk::Wait(fd, timeoutMs); }
};

}  // namespace

void MonitorsChanged();  // backend.cpp: the screen and monitors read again

namespace {
// the layer's screen follows, then the desktop's dialogs up land again on it
void MonitorsChangedOnDesktop() {
  MonitorsChanged();
  gtk::PlaceDialogsAgain();
}
}  // namespace

std::unique_ptr<Backend> MakeGtkBackend() {
  // The layer places its windows itself, in the screen's coordinates, and
  // takes the pointer's place in them: on a Wayland desktop, which tells a
  // program neither, the program runs through the desktop's X server
  // (XWayland), whatever GDK_BACKEND asks for the desktop's other programs.
  gdk_set_allowed_backends("x11");
  const char* asked = std::getenv("GDK_BACKEND");
  const std::string keep = asked ? asked : "";
  if (asked) unsetenv("GDK_BACKEND");
  const bool opened = gtk_init_check(nullptr, nullptr);
  if (asked) setenv("GDK_BACKEND", keep.c_str(), 1);  // for the programs this one starts
  if (!opened) return nullptr;
  // GTK has set the whole process locale to the user's language; its dialogs
  // and input method keep the user's texts and characters, but the C
  // library's numbers stay in C notation (this runs before any worker thread)
  setlocale(LC_NUMERIC, "C");
  gtk::g_thread = GetCurrentThreadId();
  gtk::HoldBackRoomForDialogs();
  gtk::StartInputMethod();
  gtk::FollowDensity();
  // a monitor added, removed or resized: the window system's and the drawing
  // layer's screen follow
  if (GdkScreen* screen = gdk_screen_get_default()) {
    auto changed = +[](GdkScreen*, gpointer) { MonitorsChangedOnDesktop(); };
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(changed), nullptr);
    g_signal_connect(screen, "size-changed", G_CALLBACK(changed), nullptr);
  }
  gtk::WatchMonitorsGdkLeftOut(MonitorsChangedOnDesktop);
  return std::make_unique<GtkBackend>();
}

}  // namespace quilex::backend
