// Creating the features of a grid and of the application.
#include "gxenable.h"

#include <grid/gxfeatures.h>
#include <grid/gxpools.h>

// The functions below name the implementation class and the grid's own pointer for it. Where a
// feature relies on others, its function enables those too, so callers need not know the
// dependencies.
void GXEnableClearCells(CGXGridCore* g) { GXEnableImp<CGXGridClearCellsImp>(g, g->m_pClearCellsImp); }
void GXEnableTextDataExchange(CGXGridCore* g) { GXEnableImp<CGXGridTextDataExchangeImp>(g, g->m_pTextDataExchangeImp); }
void GXEnableStyleDataExchange(CGXGridCore* g) {
  GXEnableImp<CGXGridStyleDataExchangeImp>(g, g->m_pStyleDataExchangeImp);
}
void GXEnableCutPaste(CGXGridCore* g) { GXEnableImp<CGXGridCutPasteImp>(g, g->m_pCutPasteImp); }
void GXEnableHideCells(CGXGridCore* g) { GXEnableImp<CGXGridHideCellsImp>(g, g->m_pHideCellsImp); }
void GXEnableUserResize(CGXGridCore* g) { GXEnableImp<CGXGridUserResizeCellsImp>(g, g->m_pUserResizeImp); }
void GXEnableSorting(CGXGridCore* g) {
  GXEnableImp<CGXGridSortImp>(g, g->m_pSortImp);
  EnableSortMoveData();  // the data object moves its styles through it
}
void GXEnablePrinting(CGXGridCore* g) {
  GXEnableImp<CGXGridPrintImp>(g, g->m_pPrintImp);
  GXEnablePropertiesPrinting();
}
void GXEnableFindReplace(CGXGridCore* g) { GXEnableImp<CGXGridFindReplaceImp>(g, g->m_pFindReplaceImp); }
// The implementation belongs to this grid, while the pool and style-compare calls take no grid and
// so are not bound to one.
void GXEnableMergeCells(CGXGridCore* g) {
  GXEnableImp<CGXGridMergeCellsImp>(g, g->m_pMergeCellsImp);
  g->EnableDrawSpannedCells();
  EnableSpanCellPool();
  EnableDelayedRangePool();
  EnableStyleCompareSubset();  // cells merge when their styles match
}
// Needs the same two pools and spanned drawing as merged cells, and in addition the size
// calculation that resize-to-fit uses.
void GXEnableFloatCells(CGXGridCore* g) {
  GXEnableImp<CGXGridFloatCellsImp>(g, g->m_pFloatCellsImp);
  EnableSpanCellPool();
  EnableDelayedRangePool();
  g->EnableDrawSpannedCells();
  g->EnableCalcSize();
}
void GXEnableResizeToFit(CGXGridCore* g) {
  GXEnableImp<CGXGridResizeToFitImp>(g, g->m_pResizeToFitImp);
  g->EnableCalcSize();
}
// The frame brings range selection with it, so enabling the frame or the fill also lets the user
// select ranges.
void GXEnableExcelLikeFrame(CGXGridCore* g) {
  GXEnableImp<CGXGridExcelLikeFrameImp>(g, g->m_pExcelLikeFrameImp);
  GXEnableUserSelectRange(g);
}
void GXEnableExcelLikeFill(CGXGridCore* g) {
  // This one goes through a setter instead of GXEnableImp, so the test here keeps an
  // implementation that is already set. The frame is enabled in either case.
  if (!g->m_pExcelLikeFillImp) g->SetExcelLikeFillImp(new CGXGridExcelLikeFillImp, TRUE);
  GXEnableExcelLikeFrame(g);
}
void GXEnableUserSelectRange(CGXGridCore* g) { GXEnableImp<CGXGridUserSelectRangeImp>(g, g->m_pUserSelectRangeImp); }

void GXEnableMoveRowsCols(CGXGridCore* g) { GXEnableImp<CGXGridMoveRowsColsImp>(g, g->m_pMoveRowsColsImp); }
// The drag starts from selected rows or columns and its drop ends in MoveRows or MoveCols, hence
// both other features.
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
  // The grid's implementation only passes the work on to the data object's CopyCells and
  // MoveCells, so the data side is enabled as well.
  EnableDataCopyMoveCells();
}

// The pool implementation is installed before the parameter object is asked to create its pool. A
// grid without a parameter object skips that step; the covered-cell functions ask for the pool
// again on each use, so it can come later.
void GXEnableCoveredCells(CGXGridCore* g) {
  GXEnableImp<CGXGridCoveredCellsImp>(g, g->m_pCoveredCellsImp);
  EnableCoveredCellPool();
  if (g->GetParam()) g->GetParam()->CreateCoveredCellPool();
  g->EnableDrawSpannedCells();
}

// Installed once for the application: a further call finds the pointer set and allocates nothing,
// so each grid may call this.
void EnableCoveredCellPool() {
  if (!GXGetDataImps().pCoveredCellPoolImp) GXInstallCoveredCellPoolImp(new CGXCoveredCellPoolImp);
}

void EnableLongOperation() {
  // A reference to the application's pointer, not a copy, so GXAdoptAppImp is handed the very slot
  // that was tested.
  CGXAbstractLongOperationImp*& slot = GXGetDataImps().pLongOperationImp;
  if (!slot) GXAdoptAppImp<CGXAbstractLongOperationImp>(slot, new CGXLongOperationImp);
}

// Takes no grid: it sets up what grids share, and the functions it calls can be called again by
// the features of a single grid.
void GXEnableAppGridFeatures() {
  EnableCoveredCellPool();
  EnableSpanCellPool();
  EnableDelayedRangePool();
  EnableLongOperation();
}

namespace {
// A document archive holds span-cell and delayed-range pools: enabling its
// archive form enables their implementations too.
[[maybe_unused]] const bool kDocSerializePools = (GXSetDocSerializePoolsEnabler([] {
                                                    // The comma expression registers the function while
                                                    // static objects are initialized and then yields
                                                    // true; the constant exists only for that. These two
                                                    // calls run when the registered function is called,
                                                    // not at registration.
                                                    EnableSpanCellPool();
                                                    EnableDelayedRangePool();
                                                  }),
                                                  true);
}  // namespace

// The grid's own names for the features above.
void CGXGridCore::EnableFindReplace() { GXEnableFindReplace(this); }
// These members only pass the grid on to the free functions, so whatever a feature brings along
// comes with the member too. A new dependency belongs in the free function, where both ways of
// enabling get it.
void CGXGridCore::EnableHideCells() { GXEnableHideCells(this); }
void CGXGridCore::EnableResizeToFit() { GXEnableResizeToFit(this); }
void CGXGridCore::EnableUpdateHints() { GXEnableUpdateHints(this); }
void CGXGridCore::EnableUndoRedo() { GXEnableUndoRedo(this); }
void CGXGridCore::EnableSorting() { GXEnableSorting(this); }
void CGXGridCore::EnableOldDrawing() { GXEnableOldDrawing(this); }
void CGXGridCore::EnableCoveredCells() { GXEnableCoveredCells(this); }
void CGXGridCore::EnableMergeCells() { GXEnableMergeCells(this); }
void CGXGridCore::EnableFloatCells() { GXEnableFloatCells(this); }
void CGXGridCore::EnablePrinting() { GXEnablePrinting(this); }
void CGXGridCore::EnableUserSelectRange() { GXEnableUserSelectRange(this); }
void CGXGridCore::EnableExcelLikeFrame() { GXEnableExcelLikeFrame(this); }
// Also turns on range selection and the moving of rows and columns.
void CGXGridCore::EnableUserDragSelectRange() { GXEnableUserDragSelectRange(this); }
void CGXGridCore::EnableUserResizeCells() { GXEnableUserResize(this); }
void CGXGridCore::EnableOptimizedUpdate() { GXEnableOptimizedUpdate(this); }
void CGXGridCore::EnableMarkEditHeader() { GXEnableMarkEditHeader(this); }
void CGXGridCore::EnableFreezeMenuHelper() { GXEnableFreezeMenuHelper(this); }
void CGXGridCore::EnableDirectCopyMoveCells() { GXEnableDirectCopyMoveCells(this); }
void CGXGridCore::EnableTextDataExchange() { GXEnableTextDataExchange(this); }
void CGXGridCore::EnableStyleDataExchange() { GXEnableStyleDataExchange(this); }
void CGXGridCore::EnableCutPaste() { GXEnableCutPaste(this); }
void CGXGridCore::EnableClearCells() { GXEnableClearCells(this); }
// Also turns on the frame and, through it, range selection.
void CGXGridCore::EnableExcelLikeFill() { GXEnableExcelLikeFill(this); }
