/*
 * Keeps each child window's caption as its view set it, by clearing the title style bit before
 * creation and by not building a title in OnUpdateFrameTitle. A caption that really changes
 * repaints the frame and its workbook tab.
 */
#include "ChildFrm.h"

IMPLEMENT_DYNCREATE(CChildFrame, SECWorksheetWnd)
IMPLEMENT_DYNCREATE(CDisplayChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CPopupChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CDockedChildFrame, SECDockableFrame)

BEGIN_MESSAGE_MAP(CChildFrame, SECWorksheetWnd)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPopupChildFrame, CChildFrame)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// The caption is the view's own: the document title is never added.
BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~0x8000L;
  return SECWorksheetWnd::PreCreateWindow(cs);
}

void CChildFrame::OnUpdateFrameTitle(BOOL) {
  CMDIFrameWnd* frame = GetMDIFrame();
  // Only the active child passes the update on, so a background window cannot retitle the main
  // frame.
  if (frame && frame->MDIGetActive() == this) frame->OnUpdateFrameTitle(TRUE);
}

LRESULT CChildFrame::OnSetText(WPARAM, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  CString now;
  GetWindowText(now);
  // Views set their caption on every draw; without this early return each draw would invalidate
  // the frame again.
  if (text && now == text) return TRUE;
  const LRESULT result = Default();
  RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  if (SECWorkbookWnd* wb = GetWorkbook()) wb->InvalidateTab(this, FALSE);
  return result;
}

BOOL CDisplayChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = 0x50CF0000L;
  return CChildFrame::PreCreateWindow(cs);
}

void CPopupChildFrame::OnClose() { CChildFrame::OnClose(); }

BOOL CDockedChildFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  return SECDockableFrame::LoadFrame(nIDResource, dwDefaultStyle & ~DWORD(FWS_ADDTOTITLE), pParentWnd, pContext);
}
