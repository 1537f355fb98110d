// The long-operation front end.
#include <grid/gxlongop.h>
#include <grid/gxstate.h>
#include <platform/coarse_clock.h>

#include <algorithm>

GX_LONGOP_STATE& GXGetLongOperationState() {
  static GX_LONGOP_STATE state;
  return state;
}

// Every grid operation that may take long brackets itself with one of these,
// also when it stores a single cell: a refill of a table builds hundreds of
// thousands of them a second.  So the ticks come from the coarse clock (its
// few milliseconds of resolution are far below the wait delays) and the
// start reads the clock once.
CGXLongOperation::CGXLongOperation() {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  // levels beyond 64 are not counted: their texts would have no slot
  m_bCounted = s.nLevel < GX_LONGOP_STATE::kMaxLevels;
  CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp;
  if (imp && m_bCounted) {
    imp->Start(this);  // sets the ticks
    return;
  }
  m_dwStart = m_dwLastUpdate = GXLongOperationTicks();
  if (!imp && m_bCounted) GXEnterLongOperationLevel();
}

DWORD GXLongOperationTicks() { return quilex::CoarseTickCount(); }

void GXLoadLongOperationTexts() {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  s.sDefaultStatus.LoadString(20075);
  s.sIdleStatus.LoadString(20076);
  s.sAbortHint.LoadString(20077);
  s.sAbortQuestion.LoadString(20081);
}

int GXEnterLongOperationLevel() {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  ++s.nLevel;
  if (s.nLevel == 1) {
    s.nPercentDone = -1;
    s.nFrozenLevel = -1;
    s.bEscPressed = s.bWaitCursorShown = FALSE;
    s.bShowAbortHint = TRUE;
    s.bRetryOffered = FALSE;
    s.levelText[1].assign((LPCTSTR)s.sDefaultStatus, (size_t)s.sDefaultStatus.GetLength());
  } else {
    s.levelText[s.nLevel] = s.levelText[s.nLevel - 1];
  }
  s.levelCopied[s.nLevel] = FALSE;
  s.bAbort = s.bRetry = FALSE;
  return s.nLevel;
}

CGXLongOperation::~CGXLongOperation() {
  if (!m_bCounted) return;
  if (CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp) {
    imp->End(this);
    return;
  }
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  if (s.nLevel > 0) {
    s.levelText[s.nLevel].clear();
    --s.nLevel;
  }
}

void CGXLongOperation::SetStatusText(LPCTSTR pszText, BOOL bCopy) {
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  if (!m_bCounted || s.nLevel <= 0) return;
  if (CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp) {
    imp->SetStatusText(this, pszText, bCopy);
    return;
  }
  if (IsStatusFrozen()) return;
  s.levelText[s.nLevel] = pszText ? pszText : "";
}

void CGXLongOperation::FreeStatusText() {
  if (!m_bCounted) return;
  if (CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp) imp->FreeStatusText();
}

BOOL CGXLongOperation::DoMessages() {
  CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp;
  return imp ? imp->DoMessages(this) : FALSE;
}

BOOL CGXLongOperation::DoMessagesCheckAbort(BOOL& bAbort) {
  bAbort = FALSE;
  CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp;
  return imp ? imp->DoMessagesCheckAbort(this, bAbort) : FALSE;
}

void CGXLongOperation::PumpMessages() {
  if (CGXAbstractLongOperationImp* imp = GXGetAppData()->m_pLongOperationImp) imp->PumpMessages(this);
}

BOOL CGXLongOperation::IsWaitTimeElapsed() const {
  const GX_LONGOP_STATE& s = GXGetLongOperationState();
  DWORD delay = s.bWaitCursorShown ? s.nLaterWaitDelay : s.nFirstWaitDelay;
  return GXLongOperationTicks() - m_dwLastUpdate > delay;
}

BOOL CGXLongOperation::IsStatusFrozen() {
  const GX_LONGOP_STATE& s = GXGetLongOperationState();
  return s.nFrozenLevel != -1 && s.nLevel - 1 > s.nFrozenLevel;
}

void CGXLongOperation::SetPercentDone(int nPercent) {
  if (IsStatusFrozen()) return;
  GXGetLongOperationState().nPercentDone = std::min(nPercent, 100);
}

void CGXLongOperation::FreezeStatus(BOOL bFreeze) {
  // an operation inside one that froze the status neither moves nor ends
  // that freeze
  if (IsStatusFrozen()) return;
  GX_LONGOP_STATE& s = GXGetLongOperationState();
  s.nFrozenLevel = bFreeze ? s.nLevel - 1 : -1;
}
