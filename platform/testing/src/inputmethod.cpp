/*
 * Runs a private Japanese input method for tests on a given X display: a message bus, ibus's
 * daemon with the Anthy engine, and the panel that shows candidates, all kept in one temporary
 * folder. Start brings them up in that order, waiting for each, and only then points this
 * process's environment at them, so programs meant to use the input method have to be started
 * after it. CandidatesShown looks for the panel's window through X, and ClientFocused asks the
 * daemon over D-Bus. Stop takes everything down again and also serves failed starts and the
 * destructor.
 */
#include <platform/testing/inputmethod.h>

#include <gio/gio.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quilex::testing {

namespace {

namespace fs = std::filesystem;

// The engine is a Python program started by name ("python3"): the system's
// interpreter has ibus's bindings, one a user's PATH puts first (a virtual
// environment, pyenv) does not, and without them ibus lists no Anthy engine.
const char* const kSystemPath = "/usr/bin:/bin";

// The first folder holding the program wins. Empty entries are skipped, not read as the current
// folder, and an empty result means not found.
std::string Found(const std::string& program, const std::string& path) {
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
  return "";
}

std::string FirstOf(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (access(p, X_OK) == 0) return p;
  return "";
}

// Waits (bounded: a bound that only ends a hang) until done, while the
// process lives; false when it ended or the bound passed.
bool WaitFor(pid_t process, const std::function<bool()>& done) {
  // A steady clock keeps the bound right when the system's time is changed. It is looked at only
  // between calls of done, so a done that blocks can run past it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    if (process > 0 && waitpid(process, nullptr, WNOHANG) == process) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, for what became true during the final sleep.
  return done();
}

// The environment of the input method's processes: the test's own with the
// folders, buses and display of this input method.
std::vector<std::string> Environment(const std::map<std::string, std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Names in set are dropped here so that each appears once, with the new value. The other three
    // could lead the processes to another input method or away from the X display.
    if (set.count(name) || name == "IBUS_ADDRESS" || name == "GTK_IM_MODULE" || name == "WAYLAND_DISPLAY") continue;
    env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
            int keep = -1) {
  // Both arrays are built before fork: if the test has other threads, one may hold the allocator's
  // lock at that moment, and the child could then hang on its first allocation. They point into
  // args and env, which outlive the call.
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // a group of its own, with what it starts, so that the test ends them
    // all; and ended with the test should the test itself end first
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int in = open("/dev/null", O_RDONLY), out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Descriptors inherited from the test would otherwise stay open in a long-lived daemon. keep
    // is the one the program has been told to write to.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keep) close(fd);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve failed. _exit skips the exit handlers and buffered output copied from
    // the test.
    _exit(127);
  }
  return pid;
}

void End(pid_t& group) {
  // Zero or below means nothing to end, and must not reach kill: -0 would signal the test's own
  // group. Setting group to -1 at the end makes a second call do nothing.
  if (group <= 0) return;
  kill(-group, SIGTERM);
  waitpid(group, nullptr, 0);
  kill(-group, SIGKILL);  // what it started and did not end with it
  group = -1;
}

// Unwraps variants down to the value inside.
GVariant* Unwrapped(GVariant* v) {
  // Takes over the caller's reference to v and hands back one to the result. The inner value holds
  // its own reference, so the outer one can be dropped first. Null goes straight through.
  while (v && g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  return v;
}

}  // namespace

JapaneseInputMethod::Outcome JapaneseInputMethod::Fail(const std::string& why) {
  // The log has to be read before Stop, which deletes the folder it lies in.
  reason_ = why + LogTail();
  Stop();
  return Outcome::Failed;
}

std::string JapaneseInputMethod::LogTail() const {
  std::ifstream in(folder_ + "/ibus.log");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the end is kept: of 5000 bytes, the last 3000 after "...".
  if (text.size() > 3000) text = "..." + text.substr(text.size() - 3000);
  return text.empty() ? "" : "; ibus's messages:\n" + text;
}

// Missing means that a needed program or file is not installed and nothing was started, so a test
// can tell it from Failed, where something broke on the way and was cleaned up. In both cases
// reason_ says why.
JapaneseInputMethod::Outcome JapaneseInputMethod::Start(const std::string& display) {
  display_ = display;
  const char* userPath = std::getenv("PATH");
  // The system's folders come first, so that python3 is found there before any in the user's PATH.
  const std::string path = std::string(kSystemPath) + (userPath ? std::string(":") + userPath : "");
  const std::string daemon = Found("ibus-daemon", path), bus = Found("dbus-daemon", path);
  const std::string panel = FirstOf({"/usr/libexec/ibus-ui-gtk3", "/usr/lib/ibus/ibus-ui-gtk3"});
  const bool anthy = fs::exists("/usr/share/ibus/component/anthy.xml");
  const std::string python = Found("python3", kSystemPath);
  if (daemon.empty() || bus.empty() || panel.empty() || !anthy || python.empty()) {
    reason_ = "the desktop's Japanese input method is not installed (";
    reason_ += daemon.empty() ? "ibus-daemon " : "";
    reason_ += panel.empty() ? "ibus's panel ibus-ui-gtk3 " : "";
    reason_ += anthy ? "" : "ibus-anthy ";
    reason_ += bus.empty() ? "dbus-daemon " : "";
    reason_ += python.empty() ? "python3 " : "";
    reason_ += "missing)";
    return Outcome::Missing;
  }
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char dir[] = "/tmp/quilex-ibus-XXXXXX";
  if (!mkdtemp(dir)) return Fail("no folder for the input method");
  folder_ = dir;
  std::error_code ec;
  for (const char* sub : {"home", "cache", "config/glib-2.0/settings", "runtime"})
    fs::create_directories(folder_ + "/" + sub, ec);
  // A runtime folder is expected to be open to its owner alone.
  chmod((folder_ + "/runtime").c_str(), 0700);
  // Settings as a Japanese user has them: Anthy typing hiragana (its own
  // default is Latin letters), Anthy the one engine, the keyboard's layout
  // left as the desktop has it.  Kept in a settings file of this input
  // method's own rather than the desktop's settings service.
  std::ofstream(folder_ + "/config/glib-2.0/settings/keyfile")
      << "[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n\n"
         "[desktop/ibus/general]\nversion='1.5.27'\npreload-engines=['anthy']\nuse-system-keyboard-layout=true\n";
  // With the keyfile backend, GSettings reads glib-2.0/settings/keyfile below XDG_CONFIG_HOME,
  // which is the file just written. GDK_BACKEND makes the panel's windows X windows, the kind
  // CandidatesShown can find.
  std::map<std::string, std::string> set{
      {"HOME", folder_ + "/home"},
      {"XDG_CONFIG_HOME", folder_ + "/config"},
      {"XDG_CACHE_HOME", folder_ + "/cache"},
      {"XDG_RUNTIME_DIR", folder_ + "/runtime"},
      {"GSETTINGS_BACKEND", "keyfile"},
      {"DISPLAY", display},
      {"GDK_BACKEND", "x11"},
      {"NO_AT_BRIDGE", "1"},
      {"PATH", path},
  };
  // The message bus of this session (ibus's daemon ends when its bus ends).
  int fds[2];
  if (pipe(fds) != 0) return Fail("no pipe");
  // The bus prints its address into the pipe once it is ready, so reading it also waits for the
  // start. The write end is passed as keep to survive the closing of descriptors in Spawn.
  bus_ = Spawn({bus, "--session", "--nofork", "--address=unix:path=" + folder_ + "/bus",
                "--print-address=" + std::to_string(fds[1])},
               Environment(set), folder_ + "/ibus.log", fds[1]);
  // With this copy closed the bus holds the only write end, so its early death shows as end of
  // file instead of a wait for the timeout.
  close(fds[1]);
  std::string busAddress;
  // Read byte by byte up to the newline, waiting up to 60 seconds for each byte.
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') busAddress += c;
  close(fds[0]);
  if (busAddress.empty()) return Fail("the message bus (dbus-daemon) did not start");
  set["DBUS_SESSION_BUS_ADDRESS"] = busAddress;
  // ibus's daemon, a child of the test's process: it ends when its parent
  // does, so no shell may stand between them.
  address_ = "unix:path=" + folder_ + "/ibus";
  daemon_ = Spawn({daemon, "--verbose", "--address=" + address_, "--panel=" + panel, "--emoji-extension=disable",
                   "--config=disable", "--cache=none", "--restart"},
                  Environment(set), folder_ + "/ibus.log");
  GDBusConnection* connection = nullptr;
  // Takes connection by reference, as it is opened only further down. A call waits at most 10
  // seconds; null means it failed, otherwise the caller owns the reply.
  auto call = [&](const char* destination, const char* object, const char* interface, const char* method,
                  GVariant* args, GError** error) {
    return Unwrapped(g_dbus_connection_call_sync(connection, destination, object, interface, method, args, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, error));
  };
  // The socket's file can be there before the daemon answers, so a failed connection just means
  // another try.
  if (!WaitFor(daemon_, [&] {
        if (!fs::exists(folder_ + "/ibus")) return false;
        connection =
            g_dbus_connection_new_for_address_sync(address_.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
        return connection != nullptr;
      }))
    return Fail("ibus's daemon did not answer at " + address_);
  // If this were on, GLib would end the test's process when the daemon closes the connection.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  // Anthy the engine (the panel sets the first engine too, when it comes)
  std::string engine, error;
  // Sets the engine and reads it back in every round, because the daemon may not be ready for it
  // yet and the panel may set one too. Only the name read back counts as success; error is kept
  // for the failure message.
  const bool engineSet = WaitFor(daemon_, [&] {
    GError* e = nullptr;
    if (GVariant* r = call("org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus", "SetGlobalEngine",
                           g_variant_new("(s)", "anthy"), &e))
      g_variant_unref(r);
    if (e) {
      error = e->message;
      g_error_free(e);
    }
    GVariant* desc = call("org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.freedesktop.IBus", "GlobalEngine"), nullptr);
    if (desc && g_variant_is_of_type(desc, G_VARIANT_TYPE_TUPLE) && g_variant_n_children(desc) == 1)
      desc = Unwrapped(g_variant_get_child_value(desc, 0));  // (the reply's tuple)
    if (desc && g_variant_is_of_type(desc, G_VARIANT_TYPE_TUPLE) && g_variant_n_children(desc) > 2) {
      // The third member of the engine's description is its name, such as "anthy". The type is
      // checked because g_variant_get_string needs a string.
      GVariant* name = g_variant_get_child_value(desc, 2);
      if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING)) engine = g_variant_get_string(name, nullptr);
      g_variant_unref(name);
    }
    if (desc) g_variant_unref(desc);
    return engine == "anthy";
  });
  if (!engineSet) {
    g_object_unref(connection);
    return Fail("ibus did not take the Anthy engine (" + (error.empty() ? "engine \"" + engine + "\"" : error) + ")");
  }
  // its panel, which shows the candidates
  const bool panelUp = WaitFor(daemon_, [&] {
    GVariant* owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           g_variant_new("(s)", "org.freedesktop.IBus.Panel"), nullptr);
    // "(b)" writes a gboolean, which is wider than a bool. It stays FALSE when the call failed.
    gboolean has = FALSE;
    if (owned) {
      g_variant_get(owned, "(b)", &has);
      g_variant_unref(owned);
    }
    return has == TRUE;
  });
  g_object_unref(connection);
  if (!panelUp) return Fail("ibus's panel (" + panel + ") did not come up");
  // Set last, so a start that fails leaves the test's environment as it was.
  setenv("IBUS_ADDRESS", address_.c_str(), 1);
  setenv("GTK_IM_MODULE", "ibus", 1);
  return Outcome::Running;
}

// Opens its own connection to the display for each call. Area is written only when a window is
// found, and may be null.
bool JapaneseInputMethod::CandidatesShown(Area* area) const {
  Display* x = XOpenDisplay(display_.c_str());
  if (!x) return false;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  bool shown = false;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !shown; ++i) {
      XWindowAttributes a{};
      // A popup is mapped and override-redirect. Window managers leave such windows as direct
      // children of the root, so the list holds them and a.x and a.y are screen positions.
      if (!XGetWindowAttributes(x, children[i], &a) || a.map_state != IsViewable || !a.override_redirect ||
          a.width < 8 || a.height < 8)
        continue;
      XClassHint hint{};
      if (!XGetClassHint(x, children[i], &hint)) continue;
      shown = hint.res_name && std::strcmp(hint.res_name, "ibus-ui-gtk3") == 0;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      if (shown && area) *area = Area{a.x, a.y, a.width, a.height};
    }
    if (children) XFree(children);
  }
  XCloseDisplay(x);
  return shown;
}

// Asks for the current input context over a connection of its own, as Start has dropped the one it
// used. An error or a timeout reads as no focus.
bool JapaneseInputMethod::ClientFocused() const {
  if (daemon_ <= 0) return false;
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(address_.c_str(),
                                             GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                             nullptr, nullptr, nullptr);
  if (!connection) return false;
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  GVariant* focused = g_dbus_connection_call_sync(connection, "org.freedesktop.IBus", "/org/freedesktop/IBus",
                                                  "org.freedesktop.IBus", "CurrentInputContext", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  const bool has = focused != nullptr;
  if (focused) g_variant_unref(focused);
  g_object_unref(connection);
  return has;
}

void JapaneseInputMethod::Stop() {
  // The variables go only if they still name this input method; another one started since may have
  // set its own.
  if (!address_.empty() && std::getenv("IBUS_ADDRESS") && address_ == std::getenv("IBUS_ADDRESS")) {
    unsetenv("IBUS_ADDRESS");
    unsetenv("GTK_IM_MODULE");
  }
  // The processes end before the folder goes, as their sockets, settings and log lie in it. A
  // second Stop finds nothing left to do.
  End(daemon_);
  End(bus_);
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  folder_.clear();
}

JapaneseInputMethod::~JapaneseInputMethod() { Stop(); }

}  // namespace quilex::testing
