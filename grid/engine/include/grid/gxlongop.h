// The front end of lengthy operations: a stack object per operation, nested
// up to 64 levels, with the status text, percentage and abort questions kept
// in one process-wide state.  The status line and the message pump belong
// to the long-operation implementation; without one only the nesting and
// the timing are kept.
#pragma once

#include <grid/gximpl.h>

#include <string>

struct GX_LONGOP_STATE {
  DWORD nFirstWaitDelay = 750;
  DWORD nLaterWaitDelay = 1500;
  BOOL bAskBeforeAbort = TRUE;
  CString sDefaultStatus, sIdleStatus, sAbortHint, sAbortQuestion;
  int nPercentDone = -1;
  int nLevel = 0;
  int nFrozenLevel = -1;
  BOOL bWaitCursorShown = FALSE;
  BOOL bEscPressed = FALSE;
  BOOL bAbort = FALSE, bRetry = FALSE;
  BOOL bShowAbortHint = TRUE, bRetryOffered = TRUE;
  static constexpr int kMaxLevels = 64;
  std::string levelText[kMaxLevels + 1];
  BOOL levelCopied[kMaxLevels + 1] = {};  // the level owns its text (a copy)
  int nSpinnerPhase = 0;
  HWND hStatusWnd = nullptr;  // where the status line goes (the main frame when null)
};
GX_LONGOP_STATE& GXGetLongOperationState();
// One level more: the outermost starts afresh (no percentage, no decisions),
// an inner one takes its parent's text; the new level.
int GXEnterLongOperationLevel();
// The millisecond tick that long operations measure their delays with.
DWORD GXLongOperationTicks();
// The default, idle and abort-hint texts and the abort question from the
// library's strings (at its initialisation).
void GXLoadLongOperationTexts();

class CGXLongOperation {
 public:
  CGXLongOperation();
  ~CGXLongOperation();
  CGXLongOperation(const CGXLongOperation&) = delete;
  CGXLongOperation& operator=(const CGXLongOperation&) = delete;

  void SetStatusText(LPCTSTR pszText, BOOL bCopy = TRUE);
  void FreeStatusText();
  BOOL DoMessages();
  BOOL DoMessagesCheckAbort(BOOL& bAbort);
  void PumpMessages();
  BOOL IsWaitTimeElapsed() const;
  static BOOL IsStatusFrozen();
  static void SetPercentDone(int nPercent);
  static void FreezeStatus(BOOL bFreeze);
  static int GetLevel() { return GXGetLongOperationState().nLevel; }
  // Whether an operation stopped by the user may undo what it did: the
  // question asked after Esc then offers it (Retry), and RollbackChosen
  // tells whether the user took it.
  static void SetCanRollback(BOOL b) { GXGetLongOperationState().bRetryOffered = b; }
  static BOOL GetCanRollback() { return GXGetLongOperationState().bRetryOffered; }
  static BOOL RollbackChosen() { return GXGetLongOperationState().bRetry; }

  DWORD m_dwStart;
  DWORD m_dwLastUpdate;
  BOOL m_bRestoreStatus = TRUE;
  BOOL m_bShowStatus = TRUE;

 private:
  BOOL m_bCounted;  // this object holds a level (beyond 64 it does not)
};
