// Views of one document that show one grid: the document holds the
// parameter object that every view's grid binds at its initial update.
#pragma once

#include "fixture.h"

#include <grid/gxwnd.h>
#include <platform/views.h>

class CHintDoc : public CDocument {
  DECLARE_DYNCREATE(CHintDoc)
 public:
  ~CHintDoc() override;
  CGXGridParam* m_pParam = nullptr;
};

class CHintSharedView : public CGXGridView {
  DECLARE_DYNCREATE(CHintSharedView)
 public:
  void OnInitialUpdate() override;
};

// A frame of its own for a new view of the class (derived from
// CHintSharedView) on the document; the view made, null on failure.
CHintSharedView* OpenHintView(CHintDoc* doc, CRuntimeClass* pViewClass);
