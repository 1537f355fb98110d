// The long-operation implementation: nesting levels and their status texts,
// the status line (a percentage or a spinner) once the wait delays have
// passed, the wait cursor, input swallowed while a grid operation runs, and
// Esc asking whether to abort.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <platform/mbstring.h>

#include <cstdio>
#include <optional>

namespace {
constexpr UINT kSetMessageString = 0x362;  // WM_SETMESSAGESTRING

// The outermost operation is work under way: the closes and commands its
// pumping meets (the desktop's close, a document close) wait until it has
// ended, and then run, so that no window goes away under the operation.
std::optional<quilex::user::WorkHold>& OperationHold() {
  static std::optional<quilex::user::WorkHold> hold;
  return hold;
}

HWND StatusWindow(GX_LONGOP_STATE& s) {
  if (s.hStatusWnd && ::IsWindow(s.hStatusWnd)) return s.hStatusWnd;
  s.hStatusWnd = nullptr;
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  if (main && main->m_hWnd && dynamic_cast<CFrameWnd*>(main)) s.hStatusWnd = main->m_hWnd;
  return s.hStatusWnd;
}

BOOL Due(const CGXLongOperation* op, const GX_LONGOP_STATE& s, DWORD now) {
  return s.bWaitCursorShown ? now - op->m_dwLastUpdate >= s.nLaterWaitDelay : now - op->m_dwStart >= s.nFirstWaitDelay;
}

void SendStatus(const CGXLongOperation* op, GX_LONGOP_STATE& s, BOOL bAbortHint) {
  HWND w = StatusWindow(s);
  if (!op->m_bShowStatus || CGXLongOperation::IsStatusFrozen() || !w) return;
  std::string line = s.nLevel > 0 ? s.levelText[s.nLevel] : std::string();
  char buf[32];
  if (s.nPercentDone != -1) {
    std::snprintf(buf, sizeof buf, " %3d%%. ", s.nPercentDone);
    line += buf;
  }
  if (bAbortHint && s.bShowAbortHint) line += "   " + std::string((LPCTSTR)s.sAbortHint);
  if (s.nPercentDone == -1) {
    static const char* spin[4] = {"  -", "  \\", "  |", "  /"};
    line += spin[s.nSpinnerPhase];
    s.nSpinnerPhase = (s.nSpinnerPhase + 1) % 4;
  }
  // the status line holds at most 127 bytes, in whole characters
  line = quilex::WholeCharsLeft(line, 127);
  ::SendMessage(w, kSetMessageString, 0, (LPARAM)line.c_str());
}
// The abort question without the lines that explain Abort, Retry and
// Ignore (a Yes/No box has none of them).
CString QuestionAlone(const CString& question) {
  const int end = question.Find('\n');
  return end < 0 ? question : question.Left(end);
}
}  // namespace

void CGXLongOperationImp::Start(CGXLongOperation* op) {
  // the status window is found when the first status line goes out: most
  // operations end before their first update
  if (GXEnterLongOperationLevel() == 1) OperationHold().emplace();
  op->m_dwStart = op->m_dwLastUpdate = GXLongOperationTicks();
  op->m_bRestoreStatus = op->m_bShowStatus = TRUE;
}

void CGXLongOperationImp::End(CGXLongOperation* op) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  if (s.nLevel <= 0) return;
  FreeStatusText();
  s.levelText[s.nLevel].clear();
  if (--s.nLevel == 0 && s.bWaitCursorShown) {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
    HWND w = StatusWindow(s);
    if (op->m_bRestoreStatus && w) ::SendMessage(w, kSetMessageString, 0, (LPARAM)(LPCTSTR)s.sIdleStatus);
  }
  if (s.nLevel == 0) OperationHold().reset();
}

void CGXLongOperationImp::FreeStatusText() {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  if (s.nLevel <= 0 || s.nLevel > GX_LONGOP_STATE::kMaxLevels || !s.levelCopied[s.nLevel]) return;
  s.levelText[s.nLevel].clear();
  s.levelCopied[s.nLevel] = FALSE;
}

// A text the level does not own is still kept as a copy here: the caller's
// buffer may be gone before the status line is next written.
void CGXLongOperationImp::SetStatusText(CGXLongOperation*, LPCTSTR pszText, BOOL bCopy) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  if (CGXLongOperation::IsStatusFrozen() || s.nLevel <= 0 || s.nLevel > GX_LONGOP_STATE::kMaxLevels) return;
  FreeStatusText();
  s.levelText[s.nLevel] = pszText ? pszText : "";
  s.levelCopied[s.nLevel] = bCopy ? TRUE : FALSE;
}

BOOL CGXLongOperationImp::DoMessages(CGXLongOperation* op) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  DWORD now = GXLongOperationTicks();
  if (!Due(op, s, now)) return FALSE;
  SendStatus(op, s, FALSE);
  PumpMessages(op);
  op->m_dwLastUpdate = now;
  return TRUE;
}

BOOL CGXLongOperationImp::DoMessagesCheckAbort(CGXLongOperation* op, BOOL& bAbort) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  bAbort = FALSE;
  DWORD now = GXLongOperationTicks();
  if (!Due(op, s, now)) return FALSE;
  SendStatus(op, s, TRUE);
  PumpMessages(op);
  if (s.bShowAbortHint && s.bEscPressed && !s.bAbort) {
    if (s.bAskBeforeAbort) {
      if (s.bRetryOffered) {
        int answer = AfxMessageBox(s.sAbortQuestion, MB_ABORTRETRYIGNORE);
        if (answer == IDABORT) s.bAbort = TRUE;
        else if (answer == IDRETRY) s.bAbort = s.bRetry = TRUE;
      } else if (AfxMessageBox(QuestionAlone(s.sAbortQuestion), MB_YESNO) == IDYES) {
        s.bAbort = TRUE;
      }
      s.bEscPressed = FALSE;
      bAbort = s.bAbort;
    } else {
      s.bAbort = TRUE;
      s.bRetry = s.bRetryOffered;
      bAbort = TRUE;
    }
  }
  op->m_dwLastUpdate = now;
  return TRUE;
}

void CGXLongOperationImp::PumpMessages(CGXLongOperation*) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  CWinApp* app = AfxGetApp();
  if (!s.bWaitCursorShown) {
    if (app) app->BeginWaitCursor();
    s.bWaitCursorShown = TRUE;
  }
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    UINT m = msg.message;
    if (m == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_CANCEL)) s.bEscPressed = TRUE;
    // The user's keys and mouse are swallowed.  A command (File Close, a
    // second command a program posted) is not lost: like the desktop's
    // close it waits for the operation (OperationHold) and runs afterwards.
    if ((m >= 0x100 && m <= 0x109) || (m >= 0x200 && m <= 0x20D) || (m >= 0xA0 && m <= 0xA9)) {
      if (app) app->RestoreWaitCursor();
      ::PeekMessage(&msg, nullptr, m, m, PM_REMOVE);
      continue;
    }
    ::PeekMessage(&msg, nullptr, m, m, PM_REMOVE);
    if (m == WM_QUIT) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (app)
    for (LONG n = 0; n < 16 && app->OnIdle(n); ++n) {}
}
