/*
 * Opens views that share one grid: the first view to get its initial update creates the document's
 * parameter object, later views bind that same object, and the document deletes it.
 */
#include "hints_fixture.h"

IMPLEMENT_DYNCREATE(CHintDoc, CDocument)
IMPLEMENT_DYNCREATE(CHintSharedView, CGXGridView)

CHintDoc::~CHintDoc() { delete m_pParam; }

void CHintSharedView::OnInitialUpdate() {
  auto* doc = static_cast<CHintDoc*>(GetDocument());
  if (!doc->m_pParam) doc->m_pParam = new CGXGridParam;
  SetParam(doc->m_pParam, FALSE);
  CGXGridView::OnInitialUpdate();
}

CHintSharedView* OpenHintView(CHintDoc* doc, CRuntimeClass* pViewClass) {
  auto* frame = new CFrameWnd;
  CCreateContext ctx;
  ctx.m_pNewViewClass = pViewClass;
  ctx.m_pCurrentDoc = doc;
  if (!frame->Create(nullptr, "Grid", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400), nullptr, nullptr, 0, &ctx))
    return nullptr;
  frame->InitialUpdateFrame(doc, TRUE);
  CView* last = nullptr;
  // GetNextView moves pos along the list; the last view reached is the newest.
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) last = doc->GetNextView(pos);
  return dynamic_cast<CHintSharedView*>(last);
}
