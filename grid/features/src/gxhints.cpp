// Update hints between the views of one parameter object: the sending grid
// packs what changed into a hint record and hands it to its document; every
// other view's grid unpacks it into the same operation (sending nothing
// back).  Splitter panes in one pane row share their top row, panes in one
// pane column their left column; a zoom reaches the panes of the sender's
// splitter only, unless floating cells (whose areas depend on the widths)
// are on.
#include <grid/gxfeatures.h>
#include <grid/gxtabint.h>
#include <platform/views.h>

namespace {

enum : UINT {
  kRedraw = 1,
  kRedrawRowCol = 2,
  kChangedRowCount = 3,
  kChangedColCount = 4,
  kChangedRowHeights = 5,
  kChangedColWidths = 6,
  kInsertCols = 7,
  kInsertRows = 8,
  kRemoveCols = 9,
  kRemoveRows = 10,
  kMoveCols = 11,
  kMoveRows = 12,
  kPrepareChangeSelection = 13,
  kDoneChangeSelection = 14,
  kFrozenRows = 15,
  kFrozenCols = 16,
  kStyleRange = 17,
  kCoveredCells = 18,
  kUpdateZoom = 19,
  kStoreZoom = 20,
  kReadOnly = 21,
  kSheetName = 22,
  kSelectRange = 23,
  kTransferCurrentCell = 24,
  kSetTopRow = 25,
  kSetLeftCol = 26,
  kSetCurrentCell = 27,
  kFloatedCells = 28,
  kMergedCells = 29,
  kLockFrame = 30,
  kMoveDataRows = 31,
  kMoveDataCols = 32,
  kProperties = 33,
  kStylesMap = 34,
  kBaseStyle = 35,
  kRefreshViews = 36
};

void Send(CGXGridCore* g, CGXGridHint& hint) { g->UpdateAllViews(g->GridWnd(), 0, &hint); }

// A hint that carries only its code and flags (and a rectangle of cells).
void SendPlain(CGXGridCore* g, UINT code, UINT flags) {
  CGXGridHint h(code, g->m_nHintId);
  h.flags = flags;
  Send(g, h);
}
void SendRect(CGXGridCore* g, UINT code, const CGXCellRange& r, UINT flags) {
  CGXGridHint h(code, g->m_nHintId);
  h.nRow1 = r.top, h.nCol1 = r.left, h.nRow2 = r.bottom, h.nCol2 = r.right;
  h.flags = flags;
  Send(g, h);
}
CGXCellRange RectOf(const CGXGridHint& h) { return CGXCellRange(h.nRow1, h.nCol1, h.nRow2, h.nCol2); }

// The pane that shares the sender's rows (bRows) or columns; null when the
// sender's splitter has no such pane.
CWnd* PartnerPane(CGXGridCore* g, BOOL bRows) {
  CSplitterWnd* split = g->m_pSplitterWnd;
  if (!split) return nullptr;
  if (bRows ? split->GetColumnCount() < 2 : split->GetRowCount() < 2) return nullptr;
  int row = bRows ? g->m_nSplitRow : 1 - g->m_nSplitRow;
  int col = bRows ? 1 - g->m_nSplitCol : g->m_nSplitCol;
  if (row < 0 || col < 0) return nullptr;
  return split->GetPane(row, col);
}

// Whether the receiving grid is the target pane of a top-row (left-column) hint.
BOOL IsTargetPane(CGXGridCore* g, BOOL bRows, void* pTarget) {
  CSplitterWnd* split = g->m_pSplitterWnd;
  if (!split || !pTarget) return FALSE;
  if (bRows ? split->GetColumnCount() < 2 || g->m_nSplitRow >= split->GetRowCount()
            : split->GetRowCount() < 2 || g->m_nSplitCol >= split->GetColumnCount())
    return FALSE;
  return split->GetPane(g->m_nSplitRow, g->m_nSplitCol) == pTarget;
}

// A zoom applies to the panes of the sender's splitter (two grids outside
// any splitter match), to every view while floating cells are on.
BOOL TakesZoom(CGXGridCore* g, const CGXGridHint& h) {
  return g->GetParam()->m_wFloatCellsMode != 0 || h.pObject == static_cast<void*>(g->m_pSplitterWnd);
}

}  // namespace

int CGXGridUpdateHintImp::OnGridUpdate(CGXGridCore* g, CObject* pObject) {
  if (!g->GetParam() || !pObject) return 0;
  auto* h = dynamic_cast<CGXGridHint*>(pObject);
  if (!h) return 0;
  if (h->viewID != -1 && h->viewID != g->m_nHintId) return 0;
  switch (h->m_id) {
    case kRedraw: g->Redraw(h->flags, FALSE); return 1;
    case kRedrawRowCol: g->RedrawRowCol(RectOf(*h), h->flags, FALSE); return 1;
    case kChangedRowCount: g->UpdateChangedRowCount(h->nRow1, h->flags, FALSE); return 1;
    case kChangedColCount: g->UpdateChangedColCount(h->nCol1, h->flags, FALSE); return 1;
    case kChangedRowHeights:
      g->UpdateChangedRowHeights(h->nRow1, h->nRow2, static_cast<const int*>(h->pObject), h->flags, FALSE);
      return 1;
    case kChangedColWidths:
      g->UpdateChangedColWidths(h->nCol1, h->nCol2, static_cast<const int*>(h->pObject), h->flags, FALSE);
      return 1;
    case kInsertCols: g->UpdateInsertCols(h->nCol1, h->lParam, h->flags, FALSE); return 1;
    case kInsertRows: g->UpdateInsertRows(h->nRow1, h->lParam, h->flags, FALSE); return 1;
    case kRemoveCols: g->UpdateRemoveCols(h->nCol1, h->nCol2, h->flags, FALSE); return 1;
    case kRemoveRows: g->UpdateRemoveRows(h->nRow1, h->nRow2, h->flags, FALSE); return 1;
    case kMoveCols: g->UpdateMoveCols(h->nCol1, h->nCol2, h->nCol3, h->flags, FALSE); return 1;
    case kMoveRows: g->UpdateMoveRows(h->nRow1, h->nRow2, h->nRow3, h->flags, FALSE); return 1;
    case kPrepareChangeSelection:
      g->PrepareChangeSelection(static_cast<POSITION>(h->pObject), h->nRow1, h->nCol1, h->nRow2, h->nCol2, FALSE);
      return 1;
    case kDoneChangeSelection: g->DoneChangeSelection(FALSE); return 1;
    case kFrozenRows: g->UpdateFrozenRows(h->nRow1, h->nRow2, h->flags, FALSE); return 1;
    case kFrozenCols: g->UpdateFrozenCols(h->nCol1, h->nCol2, h->flags, FALSE); return 1;
    case kStyleRange:
      g->UpdateStyleRange(h->range, h->pStyle, int(h->lParam2), int(h->lParam3), h->flags, FALSE);
      return 1;
    case kCoveredCells: return g->UpdateCoveredCellsRowCol(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags, FALSE);
    case kUpdateZoom:
      if (!TakesZoom(g, *h)) return 0;
      g->UpdateZoom(int(h->lParam2), h->flags, FALSE);
      return 1;
    case kStoreZoom:
      if (!TakesZoom(g, *h)) return 0;
      return g->StoreZoom(int(h->lParam2), FALSE);
    case kReadOnly: g->UpdateReadOnly(h->lParam2 != 0, FALSE); return 1;
    case kSheetName: {
      CGXAbstractTabWndInterface* tabs = GXGetAppData()->m_pTabWndInt.get();
      if (!tabs || !g->GridWnd() || !g->GridWnd()->m_hWnd) return 0;
      tabs->AccessTabName(g->GridWnd(), g->GetParam()->m_sSheetName, TRUE);
      return 1;
    }
    case kSelectRange: g->UpdateSelectRange(h->range, static_cast<const CGXRangeList*>(h->pObject), FALSE); return 1;
    case kTransferCurrentCell: {
      BOOL ok = g->TransferCurrentCell(h->lParam2 != 0, h->flags, FALSE);
      h->lParam = h->lParam && ok;
      return ok;
    }
    case kSetTopRow:
      if (!IsTargetPane(g, TRUE, h->pObject)) return 0;
      return g->SetTopRow(h->nRow1, h->flags, FALSE);
    case kSetLeftCol:
      if (!IsTargetPane(g, FALSE, h->pObject)) return 0;
      return g->SetLeftCol(h->nCol1, h->flags, FALSE);
    case kSetCurrentCell: return g->SetCurrentCell(h->nRow1, h->nCol1, h->flags | GX_NOHINT);
    case kFloatedCells: return g->UpdateFloatedCells(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags, FALSE);
    case kMergedCells: return g->UpdateMergedCells(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags, FALSE);
    case kLockFrame: return g->LockExcelLikeFrame(h->flags != 0, FALSE);
    case kMoveDataRows: g->UpdateMoveDataRows(h->range, h->flags, FALSE); return 1;
    case kMoveDataCols: g->UpdateMoveDataCols(h->range, h->flags, FALSE); return 1;
    case kProperties: g->UpdateProperties(h->flags, FALSE); return 1;
    case kStylesMap: g->UpdateStylesMap(h->flags, FALSE); return 1;
    case kBaseStyle: g->UpdateBaseStyle(WORD(h->lParam & 0xFFFF), h->flags, FALSE); return 1;
    case kRefreshViews: return g->RefreshViews(FALSE, static_cast<CString*>(h->pObject), FALSE);
    default: return 0;
  }
}

void CGXGridUpdateHintImp::HintRedraw(CGXGridCore* g, UINT flags) { SendPlain(g, kRedraw, flags); }

void CGXGridUpdateHintImp::HintRedrawRowCol(CGXGridCore* g, const CGXCellRange& range, UINT flags) {
  SendRect(g, kRedrawRowCol, range, flags);
}

void CGXGridUpdateHintImp::HintUpdateChangedCount(CGXGridCore* g, BOOL bRows, DWORD nFirst, UINT flags) {
  CGXGridHint h(bRows ? kChangedRowCount : kChangedColCount, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFirst;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateChangedSizes(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, const int* pOld,
                                                  UINT flags) {
  CGXGridHint h(bRows ? kChangedRowHeights : kChangedColWidths, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFrom;
  (bRows ? h.nRow2 : h.nCol2) = nTo;
  h.pObject = const_cast<int*>(pOld);
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateInsert(CGXGridCore* g, BOOL bRows, DWORD nAt, DWORD nCount, UINT flags) {
  CGXGridHint h(bRows ? kInsertRows : kInsertCols, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nAt;
  h.lParam = nCount;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateRemove(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, UINT flags) {
  CGXGridHint h(bRows ? kRemoveRows : kRemoveCols, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFrom;
  (bRows ? h.nRow2 : h.nCol2) = nTo;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateMove(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) {
  CGXGridHint h(bRows ? kMoveRows : kMoveCols, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFrom;
  (bRows ? h.nRow2 : h.nCol2) = nTo;
  (bRows ? h.nRow3 : h.nCol3) = nDest;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintPrepareChangeSelection(CGXGridCore* g, POSITION pos, DWORD nTop, DWORD nLeft,
                                                      DWORD nBottom, DWORD nRight) {
  CGXGridHint h(kPrepareChangeSelection, g->m_nHintId);
  h.pObject = pos;
  h.nRow1 = nTop, h.nCol1 = nLeft, h.nRow2 = nBottom, h.nCol2 = nRight;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintDoneChangeSelection(CGXGridCore* g) { SendPlain(g, kDoneChangeSelection, 0); }

void CGXGridUpdateHintImp::HintUpdateSelectRange(CGXGridCore* g, const CGXCellRange& range, const CGXRangeList* pOld) {
  CGXGridHint h(kSelectRange, g->m_nHintId);
  h.range = range;
  h.pObject = const_cast<CGXRangeList*>(pOld);
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateFrozen(CGXGridCore* g, BOOL bRows, DWORD nOldFrozen, DWORD nOldHeader,
                                            UINT flags) {
  CGXGridHint h(bRows ? kFrozenRows : kFrozenCols, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nOldFrozen;
  (bRows ? h.nRow2 : h.nCol2) = nOldHeader;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateStyleRange(CGXGridCore* g, const CGXCellRange& range, const CGXStyle* pStyle,
                                                int mt, int nType, UINT flags) {
  CGXGridHint h(kStyleRange, g->m_nHintId);
  h.range = range;
  h.pStyle = pStyle;
  h.lParam2 = DWORD(mt);
  h.lParam3 = DWORD(nType);
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateCoveredCells(CGXGridCore* g, const CGXCellRange& r, UINT flags) {
  SendRect(g, kCoveredCells, r, flags);
}
void CGXGridUpdateHintImp::HintUpdateFloatedCells(CGXGridCore* g, const CGXCellRange& r, UINT flags) {
  SendRect(g, kFloatedCells, r, flags);
}
void CGXGridUpdateHintImp::HintUpdateMergedCells(CGXGridCore* g, const CGXCellRange& r, UINT flags) {
  SendRect(g, kMergedCells, r, flags);
}

void CGXGridUpdateHintImp::HintStoreZoom(CGXGridCore* g, int nZoom) {
  CGXGridHint h(kStoreZoom, g->m_nHintId);
  h.lParam2 = DWORD(nZoom);
  h.pObject = g->m_pSplitterWnd;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateZoom(CGXGridCore* g, int nOldZoom, UINT flags) {
  CGXGridHint h(kUpdateZoom, g->m_nHintId);
  h.lParam2 = DWORD(nOldZoom);
  h.pObject = g->m_pSplitterWnd;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateReadOnly(CGXGridCore* g, BOOL bOld) {
  CGXGridHint h(kReadOnly, g->m_nHintId);
  h.lParam2 = bOld;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintSheetNameChanged(CGXGridCore* g) { SendPlain(g, kSheetName, 0); }

void CGXGridUpdateHintImp::HintLockExcelLikeFrame(CGXGridCore* g, BOOL bLock) { SendPlain(g, kLockFrame, bLock); }

void CGXGridUpdateHintImp::HintUpdateMoveData(CGXGridCore* g, BOOL bRows, const CGXCellRange& range, UINT flags) {
  CGXGridHint h(bRows ? kMoveDataRows : kMoveDataCols, g->m_nHintId);
  h.range = range;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateProperties(CGXGridCore* g, UINT flags) { SendPlain(g, kProperties, flags); }
void CGXGridUpdateHintImp::HintUpdateStylesMap(CGXGridCore* g, UINT flags) { SendPlain(g, kStylesMap, flags); }

void CGXGridUpdateHintImp::HintUpdateBaseStyle(CGXGridCore* g, WORD nId, UINT flags) {
  CGXGridHint h(kBaseStyle, g->m_nHintId);
  h.lParam = nId;
  h.flags = flags;
  Send(g, h);
}

BOOL CGXGridUpdateHintImp::HintTransferCurrentCell(CGXGridCore* g, BOOL bStore, UINT flags) {
  CGXGridHint h(kTransferCurrentCell, g->m_nHintId);
  h.lParam = 1;  // every receiver ANDs its result in
  h.lParam2 = bStore;
  h.flags = flags;
  Send(g, h);
  return h.lParam != 0;
}

// A top row (left column) goes to the pane beside (below) the sender.
static void SendFirstShown(CGXGridCore* g, BOOL bRows, DWORD nFirst, UINT flags) {
  CWnd* pane = PartnerPane(g, bRows);
  if (!pane) return;
  CGXGridHint h(bRows ? kSetTopRow : kSetLeftCol, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFirst;
  h.flags = flags;
  h.pObject = pane;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintSetTopRow(CGXGridCore* g, DWORD nRow, UINT flags) {
  SendFirstShown(g, TRUE, nRow, flags);
}
void CGXGridUpdateHintImp::HintSetLeftCol(CGXGridCore* g, DWORD nCol, UINT flags) {
  SendFirstShown(g, FALSE, nCol, flags);
}

void CGXGridUpdateHintImp::HintScroll(CGXGridCore* g, int direction, DWORD) {
  if (direction == GX_SCROLLUP || direction == GX_SCROLLDOWN) HintSetTopRow(g, g->GetTopRow(), GX_UPDATENOW);
  else if (direction == GX_SCROLLLEFT || direction == GX_SCROLLRIGHT) HintSetLeftCol(g, g->GetLeftCol(), GX_UPDATENOW);
}

void CGXGridUpdateHintImp::HintSetCurrentCell(CGXGridCore* g, DWORD nRow, DWORD nCol, UINT flags) {
  CGXGridHint h(kSetCurrentCell, g->m_nHintId);
  h.nRow1 = nRow, h.nCol1 = nCol;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintRefreshViews(CGXGridCore* g, CString* pErrorStr) {
  CGXGridHint h(kRefreshViews, g->m_nHintId);
  h.pObject = pErrorStr;
  Send(g, h);
}
