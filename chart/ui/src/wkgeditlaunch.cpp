// The chart views' commands that open the Chart Explorer and the wizard.
#include <chart/wkgexception.h>
#include <chart/wkgexplorer.h>
#include <chart/wkgwizard.h>

#include "wkgviewimpl.h"

namespace wkgview {

void RunExplorer(CView* view, WKGraph* graph) {
  if (!graph) return;
  WKGraphEditDialog dlg;
  dlg.m_pGraph = graph;
  dlg.DoModal();
  graph->InvalidateComponents();
  if (view && view->m_hWnd) view->Invalidate(TRUE);
}

void RunWizard(CView* view, WKGraph* graph) {
  if (!graph) return;
  CString title = WKGLoadString(IDS_WKG_WIZARD_TITLE);
  WKGWizSheet sheet(graph, title, nullptr, 0, 0, 0, 1);
  if (sheet.DoModal() != IDOK) return;
  sheet.ApplyToGraph(0);
  if (view && view->m_hWnd) view->Invalidate(TRUE);
}

}  // namespace wkgview
