#include "ChildFrm.h"

IMPLEMENT_DYNCREATE(CChildFrame, SECWorksheetWnd)
IMPLEMENT_DYNCREATE(CDisplayChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CPopupChildFrame, CChildFrame)

BEGIN_MESSAGE_MAP(CChildFrame, SECWorksheetWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPopupChildFrame, CChildFrame)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

// The caption is the view's own: the document title is never added.
BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~0x8000L;
  return SECWorksheetWnd::PreCreateWindow(cs);
}

BOOL CDisplayChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = 0x50CF0000L;
  return CChildFrame::PreCreateWindow(cs);
}

void CPopupChildFrame::OnClose() { CChildFrame::OnClose(); }
