// The desktop backend's message boxes and common dialogs (file, colour,
// font) as GTK dialogs.
#include "gtk_internal.h"

#include <platform/commdlg.h>
#include <platform/debug.h>
#include <platform/mbstring.h>
#include <platform/gdisurface.h>
#include <platform/msgbox.h>
#include <platform/paint.h>
#include <platform/resources.h>
#include <platform/session.h>
#include <platform/mbstring.h>

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "input.h"

namespace quilex::backend::gtk {

// ---- room for the desktop's dialogs --------------------------------------------------------

// GLib ends the program when it cannot start a thread (Pango starts two to
// sort the fonts of a text it has not laid out before) or get a block of
// memory: under an address-space limit a desktop dialog would take a program
// with unsaved work down with it.  So address space is held back from the
// backend's start (never touched, it costs no memory) and given back while
// desktop dialogs are up; before one is made two threads are started and ended,
// whose stacks the C library keeps for the next threads, GTK's.  When even
// they cannot start, the dialog is not made: it answers as closed, and the
// user is told on standard error.
namespace {

// Two threads' stacks (8 MB each where the stack limit is the usual one)
// and the dialog's own blocks.
constexpr size_t kHeldBack = size_t(32) << 20;
void* g_heldBack = nullptr;
int g_dialogsUp = 0;  // desktop dialogs up now (one may open over another)

void HoldBack() {
  if (g_heldBack) return;
  void* p = mmap(nullptr, kHeldBack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  g_heldBack = p == MAP_FAILED ? nullptr : p;
}

bool ThreadsCanStart() {
  pthread_t threads[2];
  int started = 0;
  while (started < 2 && pthread_create(
                            &threads[started], nullptr, +[](void*) -> void* { return nullptr; }, nullptr) == 0)
    ++started;
  for (int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
  return started == 2;
}

}  // namespace

void HoldBackRoomForDialogs() { HoldBack(); }

DialogRoom::DialogRoom(const std::string& what, const std::string& answer) {
  if (g_dialogsUp++ == 0 && g_heldBack) {
    munmap(g_heldBack, kHeldBack);
    g_heldBack = nullptr;
  }
  ok_ = ThreadsCanStart();
  if (!ok_)
    TellUser("The desktop could not show " + what + ", for no thread can start (memory is short); it " + answer + ".");
}

DialogRoom::~DialogRoom() {
  if (--g_dialogsUp == 0) HoldBack();
}

// ---- native dialogs -----------------------------------------------------------------------

namespace {

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// The desktop's dialogs land as the layer's own dialogs with a caption.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

struct DialogRun {
  int response = GTK_RESPONSE_NONE;
  bool done = false;
  DWORD thread = 0;
  void End(int r) {
    if (done) return;
    response = r;
    done = true;
    PostThreadMessage(thread, WM_NULL, 0, 0);  // wakes the loop's wait
  }
};

// The window a desktop dialog is centred over: `over`, else the point of
// the pointer.
RECT DialogOwnerRect(HWND over) {
  RECT owner{};
  if (over && GetWindowRect(over, &owner)) return owner;
  POINT at{};
  GetCursorPos(&at);
  return RECT{at.x, at.y, at.x, at.y};
}

// Where a desktop dialog of `size` lands: centred over the window `over`, on
// the work area of that window's monitor (without one, of the monitor that
// holds the pointer), whole where it fits.  One the user may size (a file
// chooser) is no larger than that work area, nor smaller than `least`, the
// least size it takes; what is larger still shows its top-left corner.
RECT DesktopDialogPlace(HWND over, SIZE size, SIZE least, bool sizable) {
  RECT owner = DialogOwnerRect(over);
  const RECT work = user::WorkAreaOf(owner);
  if (sizable) {
    size.cx = std::max(least.cx, std::min<LONG>(size.cx, work.right - work.left));
    size.cy = std::max(least.cy, std::min<LONG>(size.cy, work.bottom - work.top));
  }
  if (!over) owner = work;
  const LONG x = (LONG)(((long long)owner.left + owner.right - size.cx) / 2);
  const LONG y = (LONG)(((long long)owner.top + owner.bottom - size.cy) / 2);
  const bool fits = size.cx <= work.right - work.left && size.cy <= work.bottom - work.top;
  return user::LandIn(RECT{x, y, x + size.cx, y + size.cy}, work, fits ? kDialogStyle : WS_POPUP);
}

// A desktop dialog is placed by the layer, not by GTK: GTK keeps a dialog on
// the monitors GDK knows, and GDK does not know monitors without an output
// of their own.  It is placed by its own top-left corner (static gravity:
// every window manager puts the dialog itself where it is asked, its frame
// around it), in the size it has then (a chooser takes its own size after
// it is shown, larger with the desktop's larger text), over the window
// `over`, with the frame the window manager adds around it (`insets`; none
// before it has framed it): a chooser larger than the work area is sized to
// it.  Every place asked is noted: a dialog found anywhere else was moved by
// someone else (the user, through the window manager) and is left there.
//
// A window manager answers every request with a configure event, also one
// that changes nothing, and a dialog that no place makes whole (larger than
// a small monitor) would be asked again at each answer for as long as it is
// up.  So a dialog that stands where it would be placed, in that size, is
// asked nothing; and since answers to earlier requests come in between
// (some of them before the frame they tell of is done), each size over the
// same window and work area is asked for a few times at most: the requests
// end whatever the answers are, and a size of its own the dialog takes
// later (or a monitor change) is placed again.
struct DialogPlacing {
  static constexpr int kMostPerSize = 6;
  HWND over = nullptr;
  std::vector<POINT> asked;                        // the dialog's own top-left corners asked for
  std::map<std::vector<LONG>, int> placedPerSize;  // requests by size, window and work area
  bool framed = false;     // the desktop has shown it (its window manager's answers come from now on)
  bool movedAway = false;  // found where the layer never asked it to be, or sized by the user
  SIZE seen{-1, -1};       // its size at the last answer
  bool Ours(POINT at) const {
    return std::any_of(asked.begin(), asked.end(), [&](POINT p) { return p.x == at.x && p.y == at.y; });
  }
  // true when one more request is allowed for a dialog of `size` over
  // `owner` on `work`
  bool MayAsk(SIZE size, const RECT& owner, const RECT& work) {
    int& placed = placedPerSize[{size.cx, size.cy, owner.left, owner.top, owner.right, owner.bottom, work.left,
                                 work.top, work.right, work.bottom}];
    if (placed >= kMostPerSize) return false;
    ++placed;
    return true;
  }
};
constexpr const char* kPlacing = "quilex-dialog-placing";
DialogPlacing* PlacingOf(GtkWidget* w) { return static_cast<DialogPlacing*>(g_object_get_data(G_OBJECT(w), kPlacing)); }

// The dialog's size as it stands: the desktop's once shown, else GTK's.
SIZE DialogSize(GtkWidget* w) {
  GdkWindow* g = gtk_widget_get_window(w);
  if (g && gtk_widget_get_mapped(w)) return SIZE{gdk_window_get_width(g), gdk_window_get_height(g)};
  int cx = 0, cy = 0;
  gtk_window_get_size(GTK_WINDOW(w), &cx, &cy);
  return SIZE{cx, cy};
}

// Places the dialog of size `now` with the frame `insets`.  `standing`: where
// the framed dialog stands now (its own rectangle), null before it is framed.
void PlaceDialog(GtkWidget* w, DialogPlacing& placing, SIZE now, const RECT& insets, const RECT* standing = nullptr) {
  GtkRequisition least{};
  gtk_widget_get_preferred_size(w, &least, nullptr);
  const SIZE frame{insets.left + insets.right, insets.top + insets.bottom};
  const bool sizable = gtk_window_get_resizable(GTK_WINDOW(w));
  const RECT to = DesktopDialogPlace(placing.over, SIZE{now.cx + frame.cx, now.cy + frame.cy},
                                     SIZE{least.width + frame.cx, least.height + frame.cy}, sizable);
  const int toCx = to.right - to.left - frame.cx, toCy = to.bottom - to.top - frame.cy;
  const POINT at{to.left + insets.left, to.top + insets.top};
  if (standing) {
    if (standing->left == at.x && standing->top == at.y && standing->right - standing->left == toCx &&
        standing->bottom - standing->top == toCy)
      return;
    const RECT owner = DialogOwnerRect(placing.over);
    if (!placing.MayAsk(now, owner, user::WorkAreaOf(owner))) return;
  }
  if (toCx != now.cx || toCy != now.cy) gtk_window_resize(GTK_WINDOW(w), toCx, toCy);
  if (!placing.Ours(at)) placing.asked.push_back(at);
  gtk_window_move(GTK_WINDOW(w), at.x, at.y);
}

gboolean PlaceWithItsFrame(GtkWidget* w, GdkEvent*, gpointer);

// true while a button of the pointer is down: a dialog taking another size
// then is being sized by the user, through the window manager's frame
bool PointerButtonHeld(GdkWindow* g) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(g));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return false;
  GdkModifierType mask{};
  gdk_window_get_device_position(gdk_screen_get_root_window(gdk_window_get_screen(g)), pointer, nullptr, nullptr,
                                 &mask);
  return (mask & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK)) != 0;
}

void PlaceAsShown(GtkWidget* w, gpointer) {
  if (DialogPlacing* placing = PlacingOf(w)) PlaceDialog(w, *placing, DialogSize(w), RECT{});
}

// Once the desktop shows the dialog (with the frame a window manager adds,
// its title bar and border), whenever it changes: a dialog that stands
// where the layer asked it to be but is not whole on the work area, or no
// longer over its window (a chooser that took another size of its own),
// lands again with that frame.  One found anywhere else stays where it was
// moved.  Nothing here waits: an answer of the window manager to an earlier
// request stands at a place asked too, and the last answer decides, within
// the requests each size may take.
gboolean PlaceWithItsFrame(GtkWidget* w, GdkEvent*, gpointer) {
  DialogPlacing* placing = PlacingOf(w);
  GdkWindow* g = gtk_widget_get_window(w);
  if (!placing || !placing->framed || placing->movedAway || !g || !gtk_widget_get_mapped(w)) return FALSE;
  int x = 0, y = 0;
  gdk_window_get_origin(g, &x, &y);
  if (!placing->Ours(POINT{x, y})) {
    placing->movedAway = true;
    return FALSE;
  }
  const SIZE now = DialogSize(w);
  const bool otherSize = placing->seen.cx >= 0 && (now.cx != placing->seen.cx || now.cy != placing->seen.cy);
  placing->seen = now;
  if (otherSize && PointerButtonHeld(g)) {
    placing->movedAway = true;
    return FALSE;
  }
  GdkRectangle frame{};
  gdk_window_get_frame_extents(g, &frame);
  // (none below nought: the frame may already have its next size while
  // the window inside has not)
  auto side = [](int v) { return LONG(std::max(0, v)); };
  const RECT insets{side(x - frame.x), side(y - frame.y), side(frame.x + frame.width - x - now.cx),
                    side(frame.y + frame.height - y - now.cy)};
  const RECT shown{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
  const RECT owner = DialogOwnerRect(placing->over);
  const RECT work = user::WorkAreaOf(owner);
  RECT common{};
  const bool whole =
      shown.left >= work.left && shown.top >= work.top && shown.right <= work.right && shown.bottom <= work.bottom;
  const bool overItsWindow = !placing->over || IntersectRect(&common, &shown, &owner);
  if (whole && overItsWindow) return FALSE;
  const RECT standing{x, y, x + now.cx, y + now.cy};
  PlaceDialog(w, *placing, now, insets, &standing);
  return FALSE;
}

// The desktop shows it: from now on the window manager's answers come.
gboolean NoteShown(GtkWidget* w, GdkEvent* e, gpointer) {
  if (DialogPlacing* placing = PlacingOf(w)) placing->framed = true;
  return PlaceWithItsFrame(w, e, nullptr);
}

// Runs the layer's messages of the thread waiting now, until `*done`: input
// to the layer's windows dropped, a quit message posted again for the loops
// outside; true when one was met.
bool ServeLayerMessages(const bool* done) {
  MSG m;
  while (!*done && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      return true;
    }
    if (IsInputMessage(m.message)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return false;
}

// GTK asks some questions of a dialog on a loop of its own (the chooser's and
// the print dialog's "replace it?"), where the layer's loop does not turn.
// While a desktop dialog is up, this watch serves the layer's messages
// whenever such a loop runs under it (its timers too, as a program's
// end-signal timer), and a quit message met there answers every question of
// GTK's up as closed, so that the dialog's own loop ends it as cancelled.
struct NestedLoopWatch {
  int depth = 0;  // the main loop's dispatch depth where the dialog runs
  GtkDialog* dialog = nullptr;
  static gboolean Tick(gpointer p) {
    auto* w = static_cast<NestedLoopWatch*>(p);
    // our own loop dispatches this at depth+1; a loop of GTK's under it deeper
    if (g_main_depth() < w->depth + 2) return G_SOURCE_CONTINUE;
    const bool never = false;
    if (ServeLayerMessages(&never)) CloseQuestionsOver(w->dialog);
    return G_SOURCE_CONTINUE;
  }
  static void CloseQuestionsOver(GtkDialog* dialog) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
      GtkWindow* w = GTK_WINDOW(t->data);
      if ((gpointer)w == (gpointer)dialog || !GTK_IS_DIALOG(w) || !gtk_widget_get_visible(GTK_WIDGET(w)) ||
          !gtk_window_get_modal(w))
        continue;
      for (GtkWindow* over = gtk_window_get_transient_for(w); over; over = gtk_window_get_transient_for(over))
        if ((gpointer)over == (gpointer)dialog) {
          gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
          break;
        }
    }
    g_list_free(tops);
  }
};

// A message box never taller than the work area it opens on: a message
// whose lines would take more room scrolls inside the box, and the box with
// its buttons stays on the screen.
void BoundMessageBoxHeight(GtkWidget* d, HWND owner) {
  constexpr int kFrame = 48;      // the window manager's caption and edges
  constexpr int kLeastText = 96;  // a few lines of the message at least
  const RECT work = user::WorkAreaOf(user::CentredOver(owner, SIZE{1, 1}, kDialogStyle));
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
  GtkWidget* holder = area ? gtk_widget_get_parent(area) : nullptr;
  if (!holder || !GTK_IS_BOX(holder)) return;
  GtkRequisition whole{}, text{};
  gtk_widget_get_preferred_size(d, nullptr, &whole);
  gtk_widget_get_preferred_size(area, nullptr, &text);
  const int most = int(work.bottom - work.top) - kFrame;
  if (whole.height <= most) return;
  const int room = std::max(kLeastText, most - (whole.height - text.height));
  GList* children = gtk_container_get_children(GTK_CONTAINER(holder));
  const int place = g_list_index(children, area);
  g_list_free(children);
  gboolean expand = TRUE, fill = TRUE;
  guint padding = 0;
  GtkPackType pack = GTK_PACK_START;
  gtk_box_query_child_packing(GTK_BOX(holder), area, &expand, &fill, &padding, &pack);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroll), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroll), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll), room);
  g_object_ref(area);
  gtk_container_remove(GTK_CONTAINER(holder), area);
  gtk_container_add(GTK_CONTAINER(scroll), area);
  g_object_unref(area);
  gtk_box_pack_start(GTK_BOX(holder), scroll, expand, fill, padding);
  gtk_box_set_child_packing(GTK_BOX(holder), scroll, expand, fill, padding, pack);
  if (place >= 0) gtk_box_reorder_child(GTK_BOX(holder), scroll, place);
  gtk_widget_show(scroll);
}

}  // namespace

// The monitors changed: a desktop dialog up lands again over its window (a
// window the layer has just brought onto the monitors there are), whole on
// that window's monitor, wherever it stood, also where the user put it: the
// monitor it stood on may be gone.
void PlaceDialogsAgain() {
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next) {
    GtkWidget* w = GTK_WIDGET(t->data);
    DialogPlacing* placing = PlacingOf(w);
    GdkWindow* g = gtk_widget_get_window(w);
    if (!placing || !placing->framed || !g || !gtk_widget_get_mapped(w)) continue;
    int x = 0, y = 0;
    gdk_window_get_origin(g, &x, &y);
    if (!placing->Ours(POINT{x, y})) placing->asked.push_back(POINT{x, y});
    placing->movedAway = false;
    PlaceWithItsFrame(w, nullptr, nullptr);
  }
  g_list_free(tops);
}

// Runs a native dialog modally on the layer's own loop, so that the layer's
// windows go on painting behind it: their paints, timers and posted messages
// are dispatched while it is up, also while GTK asks a question of it on a
// loop of its own.  Input to them stays blocked (the dialog holds GTK's
// grab, and any input message already queued for them is dropped).  A quit
// message ends the dialog (and any question of GTK's over it) and is posted
// again for the loop outside.
int RunNativeDialog(GtkDialog* d, HWND owner) {
  auto* placing = new DialogPlacing;
  placing->over = ShownOwnerOf(owner);
  g_object_set_data_full(
      G_OBJECT(d), kPlacing, placing, +[](gpointer p) { delete static_cast<DialogPlacing*>(p); });
  gtk_window_set_gravity(GTK_WINDOW(d), GDK_GRAVITY_STATIC);
  const gulong onMap = g_signal_connect_after(d, "map", G_CALLBACK(PlaceAsShown), nullptr);
  const gulong onShown = g_signal_connect(d, "map-event", G_CALLBACK(NoteShown), nullptr);
  const gulong onFramed = g_signal_connect(d, "configure-event", G_CALLBACK(PlaceWithItsFrame), nullptr);
  DialogRun run;
  run.thread = GetCurrentThreadId();
  NestedLoopWatch watch{g_main_depth(), d};
  const guint watching = g_timeout_add(50, &NestedLoopWatch::Tick, &watch);
  g_object_ref(d);
  // Closing it answers like gtk_dialog_run: a response, the dialog kept.
  const gulong onDelete = g_signal_connect(d, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) {
                                             static_cast<DialogRun*>(p)->End(GTK_RESPONSE_DELETE_EVENT);
                                             return gboolean(TRUE);
                                           }),
                                           &run);
  const gulong onResponse = g_signal_connect(
      d, "response", G_CALLBACK(+[](GtkDialog*, gint r, gpointer p) { static_cast<DialogRun*>(p)->End(r); }), &run);
  const gulong onUnmap = g_signal_connect(
      d, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer p) { static_cast<DialogRun*>(p)->End(GTK_RESPONSE_NONE); }),
      &run);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  // placed once before it is shown as well, so that the window manager maps
  // it on the work area of its window's monitor (openbox then keeps it
  // within that monitor from the start; sized down only after mapping, it
  // takes its new size a long while later)
  gtk_widget_realize(GTK_WIDGET(d));
  PlaceAsShown(GTK_WIDGET(d), nullptr);
  gtk_window_present(GTK_WINDOW(d));
  while (!run.done) {
    if (ServeLayerMessages(&run.done)) {
      run.End(GTK_RESPONSE_DELETE_EVENT);
      break;
    }
    if (!run.done) WaitMessage();
  }
  g_source_remove(watching);
  g_signal_handler_disconnect(d, onMap);
  g_signal_handler_disconnect(d, onFramed);
  g_signal_handler_disconnect(d, onShown);
  g_object_set_data(G_OBJECT(d), kPlacing, nullptr);
  g_signal_handler_disconnect(d, onResponse);
  g_signal_handler_disconnect(d, onUnmap);
  g_signal_handler_disconnect(d, onDelete);
  g_object_unref(d);
  // the program's windows get the keyboard back: what was released in the
  // dialog (the Control of the Ctrl+O that opened it) is not held on
  FollowKeyboard();
  return run.response;
}

const char* ButtonLabel(int id) {
  switch (id) {
    case IDOK: return "_OK";
    case IDCANCEL: return "_Cancel";
    case IDYES: return "_Yes";
    case IDNO: return "_No";
    case IDABORT: return "_Abort";
    case IDRETRY: return "_Retry";
    case IDIGNORE: return "_Ignore";
    default: return "_OK";
  }
}

std::string Displayable(const std::string& text) {
  if (g_utf8_validate(text.data(), (gssize)text.size(), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), (gssize)text.size());
  std::string out = valid;
  g_free(valid);
  return out;
}

int NativeMessageBox(const quilex::dialogs::MessageBoxCall& call) {
  if (GetCurrentThreadId() != g_thread) return quilex::dialogs::MessageBoxDefault(call.type);
  const int cancel = quilex::dialogs::MessageBoxCancelAnswer(call.type);
  const DialogRoom room("the message \"" + call.text + "\"",
                        std::string("was answered ") + (ButtonLabel(cancel) + 1));  // the label without its "_"
  if (!room.ok()) return cancel;
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (call.type & MB_ICONMASK) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONASTERISK: kind = GTK_MESSAGE_INFO; break;
    default: break;
  }
  GtkWidget* d = gtk_message_dialog_new(ParentOf(call.owner), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s",
                                        Displayable(call.text).c_str());
  gtk_window_set_title(GTK_WINDOW(d), Displayable(call.caption).c_str());
  // a run of characters with no space in it (a quoted value, a path) breaks
  // where it reaches the box's width, instead of widening the box past the
  // screen
  GList* labels = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d))));
  for (GList* l = labels; l; l = l->next)
    if (GTK_IS_LABEL(l->data)) gtk_label_set_line_wrap_mode(GTK_LABEL(l->data), PANGO_WRAP_WORD_CHAR);
  g_list_free(labels);
  for (int id : quilex::dialogs::MessageBoxButtons(call.type))
    gtk_dialog_add_button(GTK_DIALOG(d), ButtonLabel(id), id);
  gtk_dialog_set_default_response(GTK_DIALOG(d), quilex::dialogs::MessageBoxDefault(call.type));
  BoundMessageBoxHeight(d, call.owner);
  // The box is the active window while it is up (MessageBox holds the
  // program's windows around it).
  HWND owner = call.owner && IsWindow(call.owner) ? GetAncestor(call.owner, GA_ROOT) : nullptr;
  int r = RunNativeDialog(GTK_DIALOG(d), call.owner);
  gtk_widget_destroy(d);
  // closing the box, or its owner going away, answers Cancel (or No), never Yes
  if (r == GTK_RESPONSE_DELETE_EVENT || r < 0 || (owner && !IsWindow(owner)))
    r = quilex::dialogs::MessageBoxCancelAnswer(call.type);
  return r;
}

std::optional<quilex::dialogs::FileDialogChoice> NativeFileDialog(const quilex::dialogs::FileDialogRequest& rq) {
  if (GetCurrentThreadId() != g_thread) return std::nullopt;
  GtkFileChooserAction action = rq.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = Displayable(rq.title.empty() ? (rq.save ? "Save As" : "Open") : rq.title);
  const DialogRoom room("the file dialog \"" + title + "\"", "was cancelled");
  if (!room.ok()) return std::nullopt;
  GtkWidget* d = gtk_file_chooser_dialog_new(title.c_str(), ParentOf(rq.owner), action, "_Cancel", GTK_RESPONSE_CANCEL,
                                             rq.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
  std::string keptName, shownName;  // a name not in UTF-8 and how the entry shows it
  gtk_file_chooser_set_select_multiple(fc, !rq.save && (rq.flags & OFN_ALLOWMULTISELECT));
  gtk_file_chooser_set_do_overwrite_confirmation(fc, rq.save && (rq.flags & OFN_OVERWRITEPROMPT));
  if (!rq.initialDir.empty()) gtk_file_chooser_set_current_folder(fc, rq.initialDir.c_str());
  if (!rq.initialName.empty()) {
    if (rq.save) {
      // a document's path opens the chooser in the document's folder (a
      // relative one below the initial folder) with its name to edit
      const size_t slash = rq.initialName.find_last_of('/');
      if (slash != std::string::npos) {
        std::string folder = rq.initialName.substr(0, slash + 1);
        if (folder[0] != '/' && !rq.initialDir.empty()) folder = rq.initialDir + "/" + folder;
        gtk_file_chooser_set_current_folder(fc, folder.c_str());
      }
      // The entry takes UTF-8 alone: a name of another encoding is shown as
      // the desktop shows such names, and taken back as itself when the user
      // keeps it.
      const std::string name = rq.initialName.substr(slash + 1);
      if (Displayable(name) != name) {
        gchar* shown = g_filename_display_name(name.c_str());
        keptName = name;
        shownName = shown;
        g_free(shown);
      }
      gtk_file_chooser_set_current_name(fc, shownName.empty() ? name.c_str() : shownName.c_str());
    } else {
      gtk_file_chooser_set_filename(fc, rq.initialName.c_str());
    }
  }
  std::vector<GtkFileFilter*> filters;
  for (const auto& f : rq.filters) {
    GtkFileFilter* ff = gtk_file_filter_new();
    gtk_file_filter_set_name(ff, f.description.c_str());
    for (const std::string& pat : f.patterns) {
      // the layer's patterns ignore case
      std::string p;
      for (char c : pat) {
        if (quilex::IsAsciiAlpha((unsigned char)c)) {
          p += '[';
          p += (char)quilex::AsciiLower((unsigned char)c);
          p += (char)quilex::AsciiUpper((unsigned char)c);
          p += ']';
        } else {
          p += c;
        }
      }
      gtk_file_filter_add_pattern(ff, p == "*.*" ? "*" : p.c_str());
    }
    gtk_file_chooser_add_filter(fc, ff);
    filters.push_back(ff);
  }
  if (rq.filterIndex >= 1 && rq.filterIndex <= (int)filters.size())
    gtk_file_chooser_set_filter(fc, filters[(size_t)rq.filterIndex - 1]);
  std::optional<quilex::dialogs::FileDialogChoice> out;
  if (RunNativeDialog(GTK_DIALOG(d), rq.owner) == GTK_RESPONSE_ACCEPT) {
    quilex::dialogs::FileDialogChoice c;
    GSList* names = gtk_file_chooser_get_filenames(fc);
    for (GSList* n = names; n; n = n->next) {
      std::string path = static_cast<char*>(n->data);
      const size_t cut = path.find_last_of('/') + 1;
      if (!shownName.empty() && path.compare(cut, std::string::npos, shownName) == 0)
        path = path.substr(0, cut) + keptName;
      c.paths.push_back(path);
      g_free(n->data);
    }
    g_slist_free(names);
    GtkFileFilter* chosen = gtk_file_chooser_get_filter(fc);
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i] == chosen) c.filterIndex = (int)i + 1;
    // the chooser asked before replacing the file it names (its own
    // question); a name that takes the default extension here it did not see
    c.replaceAsked = rq.save && (rq.flags & OFN_OVERWRITEPROMPT);
    // a save without an extension takes the default one
    if (rq.save && !rq.defaultExt.empty())
      for (std::string& p : c.paths)
        if (p.find('.', p.find_last_of('/') + 1) == std::string::npos) {
          p += "." + rq.defaultExt;
          c.replaceAsked = false;
        }
    if (!c.paths.empty()) out = c;
  }
  gtk_widget_destroy(d);
  return out;
}

BOOL NativeColorDialog(CHOOSECOLOR& cc) {
  if (GetCurrentThreadId() != g_thread) return FALSE;
  const DialogRoom room("the colour dialog", "was cancelled");
  if (!room.ok()) return FALSE;
  GtkWidget* d = gtk_color_chooser_dialog_new("Color", ParentOf(cc.hwndOwner));
  GdkRGBA c{GetRValue(cc.rgbResult) / 255.0, GetGValue(cc.rgbResult) / 255.0, GetBValue(cc.rgbResult) / 255.0, 1.0};
  if (cc.Flags & CC_RGBINIT) gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &c);
  BOOL ok = RunNativeDialog(GTK_DIALOG(d), cc.hwndOwner) == GTK_RESPONSE_OK;
  if (ok) {
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &c);
    cc.rgbResult =
        RGB((BYTE)std::lround(c.red * 255), (BYTE)std::lround(c.green * 255), (BYTE)std::lround(c.blue * 255));
  }
  gtk_widget_destroy(d);
  return ok;
}

BOOL NativeFontDialog(CHOOSEFONT& cf) {
  if (GetCurrentThreadId() != g_thread || !cf.lpLogFont) return FALSE;
  const DialogRoom room("the font dialog", "was cancelled");
  if (!room.ok()) return FALSE;
  GtkWidget* d = gtk_font_chooser_dialog_new("Font", ParentOf(cf.hwndOwner));
  LOGFONT& lf = *cf.lpLogFont;
  if (lf.lfFaceName[0]) {
    int tenths = quilex::dialogs::PointSizeOfHeight(lf.lfHeight);
    std::string desc = std::string(lf.lfFaceName) + (lf.lfWeight >= 700 ? " Bold" : "") +
                       (lf.lfItalic ? " Italic" : "") + " " + std::to_string(std::max(1, tenths / 10));
    gtk_font_chooser_set_font(GTK_FONT_CHOOSER(d), desc.c_str());
  }
  BOOL ok = RunNativeDialog(GTK_DIALOG(d), cf.hwndOwner) == GTK_RESPONSE_OK;
  if (ok) {
    PangoFontDescription* fd = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(d));
    if (fd) {
      const char* family = pango_font_description_get_family(fd);
      quilex::CopyWholeChars(lf.lfFaceName, sizeof lf.lfFaceName, family ? family : "");
      double points = pango_font_description_get_size(fd) / (double)PANGO_SCALE;
      lf.lfHeight = -(LONG)std::lround(points * 96.0 / 72.0);
      lf.lfWeight = pango_font_description_get_weight(fd) >= PANGO_WEIGHT_BOLD ? FW_BOLD : FW_NORMAL;
      lf.lfItalic = pango_font_description_get_style(fd) != PANGO_STYLE_NORMAL;
      cf.iPointSize = (INT)std::lround(points * 10);
      pango_font_description_free(fd);
    }
  }
  gtk_widget_destroy(d);
  return ok;
}

dialogs::CommonDialogHooks NativeDialogs() {
  dialogs::CommonDialogHooks native;
  native.file = NativeFileDialog;
  native.color = NativeColorDialog;
  native.font = NativeFontDialog;
  native.print = NativePrintDialog;
  return native;
}

}  // namespace quilex::backend::gtk
