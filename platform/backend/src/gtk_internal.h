// What the desktop backend's services on GTK 3 share: the GTK thread, the
// shown windows, and each service's entry points (gtk_<service>.cpp).
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <platform/backend.h>

#include <map>
#include <string>
#include <vector>

namespace quilex::backend::gtk {

// The thread that started the backend: GTK runs only there.
extern DWORD g_thread;

// Windows (gtk_windows.cpp).  A shown top-level window of the layer.
struct Shown {
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  RECT rect{};  // what the window was last given
  // what the layer last asked the desktop to do with the window (minimise
  // it or bring it back) until the desktop has done it
  enum class Asked { Nothing, Iconify, Deiconify } asked = Asked::Nothing;
  bool placed = false;  // the desktop has placed it as it first showed it
};
extern std::map<HWND, Shown> g_shown;  // GTK thread only
// Shows a change of a top-level window (from any thread).
void Observe(HWND h, user::TopLevelChange change);
// Redraws a top-level window's GTK window from the layer's image.
gboolean RunPresent(gpointer topLevel);
// The shown top-level window a dialog of `owner` stays with (the active one
// when owner is null), and its GTK window; null when none is shown.
HWND ShownOwnerOf(HWND owner);
GtkWindow* ParentOf(HWND owner);

// Monitors (gtk_monitors.cpp): every monitor of the desktop with its work
// area, the primary one first.
std::vector<user::MonitorArea> Monitors();
// Calls `changed` whenever the RandR monitors GDK leaves out or the window
// manager's work area may have changed (X only).
void WatchMonitorsGdkLeftOut(void (*changed)());

// Keys (gtk_keys.cpp): key events of the shown windows, and the input method.
gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer);
void StartInputMethod();
// The screen's density as GDK has it (its window scale, its text
// resolution with the desktop's Xft.dpi and GDK_DPI_SCALE): the windows'
// images and the drawing layer's logical resolution follow, now and
// whenever it changes.
void FollowDensity();
// The layer's Shift, Control and Alt as an event's state has them, or as
// the keyboard has them now (when a window of the program gets the keyboard
// back: after another program or a desktop dialog had it).
void FollowModifiers(guint state);
void FollowKeyboard();
// The input method's composition not yet committed, drawn over the image of
// the top-level window that has the caret, at the caret.
void DrawComposition(cairo_t* cr, HWND topLevel);
extern GtkIMContext* g_im;  // the desktop's input method (null before the start)

// The wait (gtk_wait.cpp): one turn of GLib's main context that also wakes
// for the layer's queue.
void Wait(int fd, int timeoutMs);

// The clipboard (gtk_clipboard.cpp).
user::DesktopClipboard Clipboard();

// Cursors (gtk_cursors.cpp): shows the cursor on every shown window.
void OnCursor(HCURSOR h);

// Room for a desktop dialog (gtk_dialogs.cpp): address space held back from
// the start is given back while the dialog is up, and the threads GTK starts
// for it can start; else ok() is false, the dialog is not to be made, and the
// user has been told that `what` (the message "...", the print dialog) was
// not shown and how it `answer`ed ("was cancelled").
void HoldBackRoomForDialogs();
class DialogRoom {
 public:
  DialogRoom(const std::string& what, const std::string& answer);
  ~DialogRoom();
  DialogRoom(const DialogRoom&) = delete;
  DialogRoom& operator=(const DialogRoom&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Message boxes and common dialogs (gtk_dialogs.cpp; printing's dialog in
// gtk_print.cpp).
int NativeMessageBox(const dialogs::MessageBoxCall& call);
dialogs::CommonDialogHooks NativeDialogs();
// Runs a native dialog of `owner` modally on the layer's loop (the layer's
// windows keep painting behind it), placed over the window it stays with on
// that window's monitor as the layer's own dialogs are; the dialog's
// response.
int RunNativeDialog(GtkDialog* d, HWND owner);
// The monitors changed: the desktop dialogs up land again.
void PlaceDialogsAgain();

// Printing (gtk_print.cpp).
BOOL NativePrintDialog(PRINTDLG& pd);
void OnDocumentDone(const std::string& path);

// Text for the desktop's widgets, which take UTF-8 alone: the text itself
// when it is valid, else with each byte that is not as a replacement mark
// (a file name of another encoding shows, and the name itself is kept).
std::string Displayable(const std::string& text);

}  // namespace quilex::backend::gtk
