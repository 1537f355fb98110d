// The chart views' commands that open the Chart Explorer and the wizard.
#include "wkgviewimpl.h"

namespace wkgview {

void RunExplorer(CView* view, WKGraph* graph) {
  if (!graph) return;
  graph->InvalidateComponents();
  if (view && view->m_hWnd) view->Invalidate(TRUE);
}

void RunWizard(CView* view, WKGraph* graph) {
  if (!graph) return;
  if (view && view->m_hWnd) view->Invalidate(TRUE);
}

}  // namespace wkgview
