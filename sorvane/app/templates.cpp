// The sixteen document templates, one per kind of view, all on the one
// document class.  The first (the control view's) is registered with the
// document manager; the application holds the others.  A kind whose view
// class is not part of the program yet has no template.
#include "SorvaneApp.h"

#include "BarViews.h"
#include "BinningOptionsView.h"
#include "ChartViews.h"
#include "ChildFrm.h"
#include "ControlView.h"
#include "DataSourceView.h"
#include "GridViewBase.h"
#include "SelectionViews.h"
#include "SorvaneDoc.h"
#include "ZylGridView.h"
#include "resource.h"

void CSorvaneApp::CreateTemplates() {
  struct Kind {
    CRuntimeClass* view;
    CRuntimeClass* frame;
  };
  CRuntimeClass* const display = RUNTIME_CLASS(CDisplayChildFrame);
  CRuntimeClass* const popup = RUNTIME_CLASS(CPopupChildFrame);
  const Kind kinds[kViewKindCount] = {
      {RUNTIME_CLASS(CControlView), display},          // kViewControl
      {RUNTIME_CLASS(CDataSourceView), popup},         // kViewDataSource
      {RUNTIME_CLASS(CEventSelView), popup},           // kViewEventSel
      {RUNTIME_CLASS(CUnitSelView), popup},            // kViewUnitSel
      {RUNTIME_CLASS(CBinningOptionsView), popup},     // kViewBinningOptions
      {RUNTIME_CLASS(CPEHView), display},              // kViewPEH
      {RUNTIME_CLASS(CTuningCurveView), display},      // kViewTuningCurve
      {RUNTIME_CLASS(CTuningCurves3DView), display},   // kViewTuningCurves3D
      {RUNTIME_CLASS(CPEHGridView), display},          // kViewPEHGrid
      {RUNTIME_CLASS(CTCGridView), display},           // kViewTCGrid
      {RUNTIME_CLASS(CUnitBarView), display},          // kViewUnitBar
      {RUNTIME_CLASS(CEventBarView), display},         // kViewEventBar
      {RUNTIME_CLASS(CEventCountNumerView), display},  // kViewEventCountNumer
      {RUNTIME_CLASS(CUnitCountNumerView), display},   // kViewUnitCountNumer
      {RUNTIME_CLASS(CPeriNumerView), display},        // kViewPeriNumer
      {RUNTIME_CLASS(CTCNumerView), display},          // kViewTCNumer
  };
  for (int i = 0; i < kViewKindCount; ++i) {
    if (!kinds[i].view) continue;
    m_pTemplates[i] =
        new CZylMultiDocTemplate(IDR_SORVANETYPE, RUNTIME_CLASS(CSorvaneDoc), kinds[i].frame, kinds[i].view);
  }
  AddDocTemplate(m_pTemplates[kViewControl]);
}
