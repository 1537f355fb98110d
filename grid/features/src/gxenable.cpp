// Creating the features of a grid and of the application.
#include <grid/gxfeatures.h>

void GXEnableUserSelectRange(CGXGridCore* g) {
  if (g->m_pUserSelectRangeImp) return;
  auto* p = new CGXGridUserSelectRangeImp;
  g->m_pUserSelectRangeImp = p;
  g->AddImplementation(p);
}

void GXEnableCoveredCells(CGXGridCore* g) {
  if (!g->m_pCoveredCellsImp) {
    auto* p = new CGXGridCoveredCellsImp;
    g->m_pCoveredCellsImp = p;
    g->AddImplementation(p);
  }
  GXEnableAppGridFeatures();
  if (g->GetParam()) g->GetParam()->CreateCoveredCellPool();
}

void GXEnableAppGridFeatures() {
  if (!GXGetDataImps().pCoveredCellPoolImp) GXInstallCoveredCellPoolImp(new CGXCoveredCellPoolImp);
}

void GXEnableGridFeatures(CGXGridCore* g) {
  GXEnableUserSelectRange(g);
  GXEnableCoveredCells(g);
  GXEnableUndoRedo(g);
}
