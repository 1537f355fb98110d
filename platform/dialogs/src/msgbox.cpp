// Message boxes: who answers, and the answer checked against the buttons.
#include <platform/cstring.h>
#include <platform/debug.h>
#include <platform/msgbox.h>
#include <platform/winthread.h>
#include <platform/winuser.h>

#include <errno.h>

#include <algorithm>

namespace quilex::dialogs {
namespace {

// Guards the three globals below. Callers copy a callable out under the lock and run it after
// release, so a hook may itself open a box or change the hook without deadlock.
std::mutex g_mutex;
MessageBoxHook g_hook;
MessageBoxHook g_presenter;
AppTitleSource g_titleSource = nullptr;

}  // namespace

// The order of the ids matters: MessageBoxDefault indexes this list by button position. Unknown
// types get a lone OK.
std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxDefault(UINT type) {
  std::vector<int> buttons = MessageBoxButtons(type);
  // The default button sits in bits 8 to 11, so MB_DEFBUTTON2 (0x100) gives index 1: with MB_YESNO
  // that is IDNO. An index past the last button, as with MB_OK | MB_DEFBUTTON2, falls back to the
  // first.
  size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

int MessageBoxCancelAnswer(UINT type) {
  const std::vector<int> buttons = MessageBoxButtons(type);
  // Tried in order of preference: MB_YESNOCANCEL gives IDCANCEL, MB_YESNO gives IDNO,
  // MB_ABORTRETRYIGNORE gives IDABORT. A plain OK box has none of them and ends at IDOK.
  for (int id : {IDCANCEL, IDNO, IDABORT})
    if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) return id;
  return IDOK;
}

const char* MessageBoxResultName(int result) {
  switch (result) {
    case IDOK: return "IDOK";
    case IDCANCEL: return "IDCANCEL";
    case IDABORT: return "IDABORT";
    case IDRETRY: return "IDRETRY";
    case IDIGNORE: return "IDIGNORE";
    case IDYES: return "IDYES";
    case IDNO: return "IDNO";
    default: return "?";
  }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // After the swap the parameter holds the former hook, which is returned so the caller can put it
  // back. Passing an empty hook uninstalls the current one.
  std::swap(g_hook, hook);
  return hook;
}

MessageBoxHook SetMessageBoxPresenter(MessageBoxHook presenter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::swap(g_presenter, presenter);
  return presenter;
}

void SetAppTitleSource(AppTitleSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_titleSource = source;
}

std::string AppTitle() {
  AppTitleSource source;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    source = g_titleSource;
  }
  // Called without the lock, so the source may use the functions here that take it.
  if (source) return source();
  return program_invocation_short_name ? program_invocation_short_name : "";
}

// ---- the answerer -----------------------------------------------------------------------
MessageBoxAnswerer::MessageBoxAnswerer(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {
  // The hook captures this, so the answerer has to stay alive while installed. Nested answerers
  // must end in reverse order, since each destructor restores whatever hook it found.
  previous_ = SetMessageBoxHook([this](const MessageBoxCall& call) { return Answer(call); });
}

MessageBoxAnswerer::~MessageBoxAnswerer() { SetMessageBoxHook(std::move(previous_)); }

void MessageBoxAnswerer::Queue(int answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_.push_back(answer);
}

// Queued answers are used first in, first out; once they run out, each box gets its default
// button.
int MessageBoxAnswerer::Answer(const MessageBoxCall& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  int result = MessageBoxDefault(call.type);
  if (!answers_.empty()) {
    result = answers_.front();
    answers_.pop_front();
  }
  // Logs the answer as given, before MessageBox checks it, so the entry can differ from what the
  // program receives.
  log_.push_back({call, result});
  return result;
}

std::vector<MessageBoxAnswerer::Entry> MessageBoxAnswerer::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

size_t MessageBoxAnswerer::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_.size();
}

MessageBoxAnswerer::Entry MessageBoxAnswerer::Last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // With nothing logged yet this is a default-constructed Entry, not an error.
  return log_.empty() ? Entry{} : log_.back();
}

size_t MessageBoxAnswerer::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_.size();
}

}  // namespace quilex::dialogs

using namespace quilex::dialogs;

// The hook is asked first, then the presenter, and with neither the box is written to the debug
// output and answered with its default. An answer is then checked twice: for a vanished owner,
// then against the buttons.
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType) {
  MessageBoxCall call;
  call.owner = hWnd;
  call.text = lpText ? lpText : "";
  // A null caption is the system's "Error".
  call.caption = lpCaption ? lpCaption : "Error";
  call.type = uType;

  MessageBoxHook answerer;
  bool presenter = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied under the lock, so replacing the hook while the box is up does not affect this call.
    if (g_hook) {
      answerer = g_hook;
    } else if (g_presenter) {
      answerer = g_presenter;
      presenter = true;
    }
  }
  int defaultResult = MessageBoxDefault(uType);
  if (!answerer) {
    CString line;
    line.Format("MessageBox [%s] %s -> %s (no one to answer: default button)\n", call.caption.c_str(),
                call.text.c_str(), MessageBoxResultName(defaultResult));
    OutputDebugString(line);
    return defaultResult;
  }
  // Recorded before the box goes up: a handle that was null or already dead must not count later
  // as an owner that went away.
  const bool owned = hWnd && ::IsWindow(hWnd);
  int result;
  HWND owner;
  {
    // The box belongs to the window that holds the program now (the window
    // asked for while that takes input, else the innermost modal window up)
    // and holds every other window of the program while it is up.
    quilex::user::ModalHold hold(hWnd);
    owner = hold.Owner();
    call.owner = hold.OwnerNamed(hWnd);
    result = answerer(call);
  }
  // Looks at both the window asked for and the one the box really belonged to. An MB_YESNO box
  // answered IDYES after its owner was destroyed therefore returns IDNO.
  if ((owned && !::IsWindow(hWnd)) || (owner && !::IsWindow(owner))) {
    // the owner went away while the box was up: no one said yes
    const int cancel = MessageBoxCancelAnswer(uType);
    if (result != cancel) {
      CString line;
      line.Format("MessageBox [%s] %s: its owner went away; %s taken for %s\n", call.caption.c_str(), call.text.c_str(),
                  MessageBoxResultName(cancel), MessageBoxResultName(result));
      OutputDebugString(line);
    }
    return cancel;
  }
  std::vector<int> buttons = MessageBoxButtons(uType);
  // Callers may rely on getting a button the box has: IDYES for an MB_OKCANCEL box becomes the
  // default, IDOK unless another was chosen.
  if (std::find(buttons.begin(), buttons.end(), result) == buttons.end()) {
    CString line;
    line.Format("MessageBox [%s] %s: the %s answered %d, not one of its buttons; %s taken\n", call.caption.c_str(),
                call.text.c_str(), presenter ? "presenter" : "hook", result, MessageBoxResultName(defaultResult));
    OutputDebugString(line);
    result = defaultResult;
  }
  return result;
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT /*nIDHelp*/) {
  std::string title = AppTitle();
  // the program's box is modal to it: with no window of it active (a timer's
  // message while the user is in another program) it is asked for the main
  // window (MessageBox gives it to the modal window that holds that one)
  HWND owner = ::GetActiveWindow();
  if (!owner)
    if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) owner = main->m_hWnd;
  return ::MessageBox(owner, lpszText, title.c_str(), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  // A missing string is only logged; the box still appears, with empty text, so the caller gets an
  // answer.
  if (!text.LoadString(nIDPrompt)) {
    CString line;
    line.Format("AfxMessageBox: no string resource %u\n", nIDPrompt);
    OutputDebugString(line);
  }
  // The cast selects the text overload. A help id of -1 stands for the prompt's own id, though
  // that overload ignores the value.
  return AfxMessageBox((LPCTSTR)text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}
