// Creating the features of a grid and of the application.
#include "gxenable.h"

#include <grid/gxfeatures.h>
#include <grid/gxpools.h>

void GXEnableClearCells(CGXGridCore* g) { GXEnableImp<CGXGridClearCellsImp>(g, g->m_pClearCellsImp); }
void GXEnableTextDataExchange(CGXGridCore* g) { GXEnableImp<CGXGridTextDataExchangeImp>(g, g->m_pTextDataExchangeImp); }
void GXEnableStyleDataExchange(CGXGridCore* g) {
  GXEnableImp<CGXGridStyleDataExchangeImp>(g, g->m_pStyleDataExchangeImp);
}
void GXEnableCutPaste(CGXGridCore* g) { GXEnableImp<CGXGridCutPasteImp>(g, g->m_pCutPasteImp); }
void GXEnableHideCells(CGXGridCore* g) { GXEnableImp<CGXGridHideCellsImp>(g, g->m_pHideCellsImp); }
void GXEnableUserResize(CGXGridCore* g) { GXEnableImp<CGXGridUserResizeCellsImp>(g, g->m_pUserResizeImp); }
void GXEnableSorting(CGXGridCore* g) { GXEnableImp<CGXGridSortImp>(g, g->m_pSortImp); }
void GXEnablePrinting(CGXGridCore* g) { GXEnableImp<CGXGridPrintImp>(g, g->m_pPrintImp); }
void GXEnableFindReplace(CGXGridCore* g) { GXEnableImp<CGXGridFindReplaceImp>(g, g->m_pFindReplaceImp); }
void GXEnableMergeCells(CGXGridCore* g) { GXEnableImp<CGXGridMergeCellsImp>(g, g->m_pMergeCellsImp); }
void GXEnableFloatCells(CGXGridCore* g) { GXEnableImp<CGXGridFloatCellsImp>(g, g->m_pFloatCellsImp); }
void GXEnableResizeToFit(CGXGridCore* g) { GXEnableImp<CGXGridResizeToFitImp>(g, g->m_pResizeToFitImp); }
void GXEnableExcelLikeFrame(CGXGridCore* g) { GXEnableImp<CGXGridExcelLikeFrameImp>(g, g->m_pExcelLikeFrameImp); }
void GXEnableExcelLikeFill(CGXGridCore* g) {
  if (!g->m_pExcelLikeFillImp) g->SetExcelLikeFillImp(new CGXGridExcelLikeFillImp, TRUE);
  GXEnableExcelLikeFrame(g);
}
void GXEnableUserSelectRange(CGXGridCore* g) { GXEnableImp<CGXGridUserSelectRangeImp>(g, g->m_pUserSelectRangeImp); }

void GXEnableMoveRowsCols(CGXGridCore* g) { GXEnableImp<CGXGridMoveRowsColsImp>(g, g->m_pMoveRowsColsImp); }
void GXEnableUserDragSelectRange(CGXGridCore* g) {
  GXEnableImp<CGXGridUserDragSelectRangeImp>(g, g->m_pUserDragSelectRangeImp);
  GXEnableUserSelectRange(g);
  GXEnableMoveRowsCols(g);
}
void GXEnableOptimizedUpdate(CGXGridCore* g) { GXEnableImp<CGXGridOptimizedUpdateImp>(g, g->m_pOptimizedUpdateImp); }
void GXEnableUpdateHints(CGXGridCore* g) { GXEnableImp<CGXGridUpdateHintImp>(g, g->m_pUpdateHintImp); }
void GXEnableOldDrawing(CGXGridCore* g) { GXEnableImp<CGXGridOldDrawingImp>(g, g->m_pOldDrawingImp); }
void GXEnableFreezeMenuHelper(CGXGridCore* g) { GXEnableImp<CGXGridFreezeMenuHelperImp>(g, g->m_pFreezeMenuHelperImp); }
void GXEnableDirectCopyMoveCells(CGXGridCore* g) {
  GXEnableImp<CGXGridDirectCopyMoveCellsImp>(g, g->m_pDirectCopyMoveImp);
  EnableDataCopyMoveCells();
}

void GXEnableCoveredCells(CGXGridCore* g) {
  GXEnableImp<CGXGridCoveredCellsImp>(g, g->m_pCoveredCellsImp);
  GXEnableAppGridFeatures();
  if (g->GetParam()) g->GetParam()->CreateCoveredCellPool();
}

void GXEnableAppGridFeatures() {
  if (!GXGetDataImps().pCoveredCellPoolImp) GXInstallCoveredCellPoolImp(new CGXCoveredCellPoolImp);
  EnableSpanCellPool();
  EnableDelayedRangePool();
  CGXLibraryState* s = GXGetAppData();
  if (!s->m_pLongOperationImp) {
    auto* p = new CGXLongOperationImp;
    s->m_pLongOperationImp = p;
    s->AddImplementation(p);
  }
}

void GXEnableGridFeatures(CGXGridCore* g) {
  GXEnableUserSelectRange(g);
  GXEnableCoveredCells(g);
  GXEnableUndoRedo(g);
  GXEnableClearCells(g);
  GXEnableTextDataExchange(g);
  GXEnableStyleDataExchange(g);
  GXEnableCutPaste(g);
  GXEnableHideCells(g);
  GXEnableUserResize(g);
  GXEnableSorting(g);
  GXEnablePrinting(g);
  GXEnableFindReplace(g);
  GXEnableMergeCells(g);
  GXEnableFloatCells(g);
  GXEnableExcelLikeFill(g);
  GXEnableResizeToFit(g);
  GXEnableUserDragSelectRange(g);
  GXEnableFreezeMenuHelper(g);
  GXEnableMarkEditHeader(g);
  GXEnableOldDrawing(g);
  GXEnableUpdateHints(g);
  GXEnableDirectCopyMoveCells(g);
  GXEnableOptimizedUpdate(g);
}
