// Message boxes: MessageBox and AfxMessageBox with the MB_ button sets, icons
// and default buttons.  Who answers (see platform/dialogs/RULES.md): a test
// hook, else a presenter the backend registers (a drawn or native box), else
// the default button, with the box written to the debug sink.
#pragma once

#include <platform/types.h>

#include <functional>
#include <mutex>
#include <deque>
#include <string>
#include <vector>

// ---- button sets, icons, default buttons, modality -------------------------------------
#ifndef MB_OK
#define MB_OK 0x0000
#endif
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#ifndef MB_YESNOCANCEL
#define MB_YESNOCANCEL 0x0003
#endif
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F

#define MB_ICONHAND 0x0010
#define MB_ICONQUESTION 0x0020
#ifndef MB_ICONEXCLAMATION
#define MB_ICONEXCLAMATION 0x0030
#endif
#define MB_ICONASTERISK 0x0040
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0

#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00

#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_HELP 0x4000
#define MB_SETFOREGROUND 0x00010000
#define MB_TOPMOST 0x00040000

// ---- results ----------------------------------------------------------------------------
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#endif
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
#define MessageBoxA MessageBox
// Owner: the active window.  Caption: the application's title.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The prompt is a string resource; a missing one shows an empty text.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

namespace quilex::dialogs {

// One message box as asked for.
struct MessageBoxCall {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};

// The buttons of a type, left to right (MB_OK for an unknown set).
std::vector<int> MessageBoxButtons(UINT type);
// The result of the default button (MB_DEFBUTTONn; out of range: the first).
int MessageBoxDefault(UINT type);
// The answer of a box nobody answered because it was closed or its owner
// went away: Cancel where the box has one, else No, else Abort, else OK;
// never Yes, Retry or Ignore.
int MessageBoxCancelAnswer(UINT type);
// The ID* name ("IDOK" ...), for logs.
const char* MessageBoxResultName(int result);

// Answers a box: returns one of its buttons.  An answer that is not one of
// the box's buttons (0, or IDYES for MB_OKCANCEL) is replaced by the default
// button and the mistake written to the debug sink.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
// Installs the process-wide test hook (empty: none); returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
// The desktop backend's box (drawn or native), used when no hook is set.
MessageBoxHook SetMessageBoxPresenter(MessageBoxHook presenter);

// A test's user: while it lives it answers every box (from any thread) with
// the queued answers in order, then with each box's default button, and keeps
// a log of the boxes and what they were answered.
class MessageBoxAnswerer {
 public:
  struct Entry {
    MessageBoxCall call;
    int result = 0;
  };
  explicit MessageBoxAnswerer(std::vector<int> answers = {});
  ~MessageBoxAnswerer();
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  void Queue(int answer);
  std::vector<Entry> Log() const;
  size_t Count() const;
  Entry Last() const;      // empty when nothing was shown
  size_t Pending() const;  // answers not yet used

 private:
  int Answer(const MessageBoxCall& call);
  mutable std::mutex mutex_;
  std::deque<int> answers_;
  std::vector<Entry> log_;
  MessageBoxHook previous_;
};

// The caption AfxMessageBox uses (the framework installs the application's
// title); unset: the program's file name.
using AppTitleSource = std::string (*)();
void SetAppTitleSource(AppTitleSource source);
std::string AppTitle();

}  // namespace quilex::dialogs
