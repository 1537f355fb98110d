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

// Each code pairs a Hint method that fills the record with the case in OnGridUpdate that reads it
// back. A new operation needs both halves, since a code without a case falls to the default and
// the receiver returns 0. The numbers must stay distinct because they are the case labels of one
// switch.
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

// The record's fields by what they carry.
DWORD& Value(CGXGridHint& h) { return h.lParam2; }
// These accessors return references, so the sender fills and the receiver reads the same slot
// under one name. For a style change Mode holds mt and Value holds nType; a sender and its case
// must agree on the slots, as nothing in the record describes them.
DWORD& Mode(CGXGridHint& h) { return h.lParam3; }
// Holds the number of inserted rows or columns, a base style id, or the combined answer of
// HintTransferCurrentCell, depending on the code. In the last case receivers also write to it.
DWORD& Count(CGXGridHint& h) { return h.lParam; }

// The record is a local of the caller and its pointers are borrowed, so receivers have to be done
// with both when this call returns. HintTransferCurrentCell depends on that too, because it reads
// the answer out of the record straight afterwards.
void Send(CGXGridCore* g, CGXGridHint& hint) { g->UpdateAllViews(g->GridWnd(), 0, &hint); }

// A hint that carries only its code and flags (and a rectangle of cells).
void SendPlain(CGXGridCore* g, UINT code, UINT flags) {
  // The sender's m_nHintId goes into the record, and OnGridUpdate drops the hint in a grid with a
  // different id unless the id is -1.
  CGXGridHint h(code, g->m_nHintId);
  h.flags = flags;
  Send(g, h);
}
void SendRect(CGXGridCore* g, UINT code, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) {
  CGXGridHint h(code, g->m_nHintId);
  h.nRow1 = nTop, h.nCol1 = nLeft, h.nRow2 = nBottom, h.nCol2 = nRight;
  h.flags = flags;
  Send(g, h);
}
// Rows (bRows) or columns nFirst..nLast with a destination (row3/col3) and
// an array of sizes.
void SendRowsCols(CGXGridCore* g, UINT code, BOOL bRows, DWORD nFirst, DWORD nLast, DWORD nDest, const int* pSizes,
                  UINT flags) {
  CGXGridHint h(code, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFirst;
  (bRows ? h.nRow2 : h.nCol2) = nLast;
  (bRows ? h.nRow3 : h.nCol3) = nDest;
  // pObject is a plain untyped pointer, so the const is cast away here and put back by the
  // receiving case, which reads the array as const int*. The sizes are never written through it.
  // Moves, frozen rows and row counts pass null.
  h.pObject = const_cast<int*>(pSizes);
  h.flags = flags;
  Send(g, h);
}
void SendRows(CGXGridCore* g, UINT code, DWORD nFirst, DWORD nLast, DWORD nDest, const int* pSizes, UINT flags) {
  SendRowsCols(g, code, TRUE, nFirst, nLast, nDest, pSizes, flags);
}
void SendCols(CGXGridCore* g, UINT code, DWORD nFirst, DWORD nLast, DWORD nDest, const int* pSizes, UINT flags) {
  SendRowsCols(g, code, FALSE, nFirst, nLast, nDest, pSizes, flags);
}
void SendRange(CGXGridCore* g, UINT code, const CGXCellRange& range, UINT flags) {
  CGXGridHint h(code, g->m_nHintId);
  h.range = range;
  h.flags = flags;
  Send(g, h);
}

// The pane that shares the sender's rows (bRows) or columns; null when the
// sender's splitter has no such pane.
CWnd* PartnerPane(CGXGridCore* g, BOOL bRows) {
  // A grid outside a splitter has nobody to keep in step with, so the callers get null and send
  // nothing.
  CSplitterWnd* split = g->m_pSplitterWnd;
  if (!split) return nullptr;
  // Sharing rows takes a second pane column, sharing columns a second pane row; the test is
  // therefore on the dimension across the shared one.
  if (bRows ? split->GetColumnCount() < 2 : split->GetRowCount() < 2) return nullptr;
  // The index along the shared dimension stays and the other one flips between 0 and 1. For rows,
  // pane (1, 0) gives (1, 1); for columns, the same pane gives (0, 0).
  int row = bRows ? g->m_nSplitRow : 1 - g->m_nSplitRow;
  int col = bRows ? 1 - g->m_nSplitCol : g->m_nSplitCol;
  // Flipping an index of 2 gives -1, so a pane outside the first two has no partner and GetPane is
  // not asked for a negative position.
  if (row < 0 || col < 0) return nullptr;
  return split->GetPane(row, col);
}

// Whether the receiving grid is the target pane of a top-row (left-column) hint.
BOOL IsTargetPane(CGXGridCore* g, BOOL bRows, void* pTarget) {
  // The hint is offered to more grids than the one it is meant for, so each receiver looks up its
  // own pane from its split position and compares the address with the one the sender stored. A
  // null target matches nobody.
  CSplitterWnd* split = g->m_pSplitterWnd;
  if (!split || !pTarget) return FALSE;
  // The receiver's own index is checked against the splitter's current size before GetPane is
  // called with it.
  if (bRows ? split->GetColumnCount() < 2 || g->m_nSplitRow >= split->GetRowCount()
            : split->GetRowCount() < 2 || g->m_nSplitCol >= split->GetColumnCount())
    return FALSE;
  return split->GetPane(g->m_nSplitRow, g->m_nSplitCol) == pTarget;
}

// A zoom applies to the panes of the sender's splitter (two grids outside
// any splitter match), to every view while floating cells are on.
BOOL TakesZoom(CGXGridCore* g, const CGXGridHint& h) {
  // Both sides store the splitter pointer from the same member type, so the addresses compare
  // directly. Two grids without a splitter both hold null and therefore match.
  return g->GetParam()->m_wFloatCellsMode != 0 || h.pObject == static_cast<void*>(g->m_pSplitterWnd);
}

}  // namespace

// Runs in the receiving grid. The result is 0 when the hint is not for this grid; otherwise it is
// 1 or, for operations that report success, their own result, so 0 can also mean that the
// operation failed. The FALSE at the end of most calls is what keeps the receiver from sending the
// hint on again.
int CGXGridUpdateHintImp::OnGridUpdate(CGXGridCore* g, CObject* pObject) {
  if (!g->GetParam() || !pObject) return 0;
  // Documents may pass other kinds of hint objects to their views; those fail the cast and are
  // left to the caller with a result of 0.
  auto* h = dynamic_cast<CGXGridHint*>(pObject);
  if (!h) return 0;
  // A viewID of -1 addresses every grid, any other value only the grids that carry the same id.
  if (h->viewID != -1 && h->viewID != g->m_nHintId) return 0;
  switch (h->m_id) {
    case kRedraw: g->Redraw(h->flags, FALSE); return 1;
    case kRedrawRowCol: g->RedrawRowCol(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags); return 1;
    case kChangedRowCount: g->UpdateChangedRowCount(h->nRow1, h->flags, FALSE); return 1;
    case kChangedColCount: g->UpdateChangedColCount(h->nCol1, h->flags, FALSE); return 1;
    case kChangedRowHeights:
      g->UpdateChangedRowHeights(h->nRow1, h->nRow2, static_cast<const int*>(h->pObject), h->flags, FALSE);
      return 1;
    case kChangedColWidths:
      g->UpdateChangedColWidths(h->nCol1, h->nCol2, static_cast<const int*>(h->pObject), h->flags, FALSE);
      return 1;
    case kInsertCols: g->UpdateInsertCols(h->nCol1, Count(*h), h->flags, FALSE); return 1;
    case kInsertRows: g->UpdateInsertRows(h->nRow1, Count(*h), h->flags, FALSE); return 1;
    case kRemoveCols:
      g->UpdateRemoveCols(h->nCol1, h->nCol2, static_cast<const int*>(h->pObject), h->flags, FALSE);
      return 1;
    case kRemoveRows:
      g->UpdateRemoveRows(h->nRow1, h->nRow2, static_cast<const int*>(h->pObject), h->flags, FALSE);
      return 1;
    case kMoveCols: g->UpdateMoveCols(h->nCol1, h->nCol2, h->nCol3, h->flags, FALSE); return 1;
    case kMoveRows: g->UpdateMoveRows(h->nRow1, h->nRow2, h->nRow3, h->flags, FALSE); return 1;
    // The POSITION is handed over as it is, so it is meaningful only if sender and receiver work
    // on the same list.
    case kPrepareChangeSelection:
      g->PrepareChangeSelection(static_cast<POSITION>(h->pObject), h->nRow1, h->nCol1, h->nRow2, h->nCol2, FALSE);
      return 1;
    case kDoneChangeSelection: g->DoneChangeSelection(FALSE); return 1;
    case kFrozenRows: g->UpdateFrozenRows(h->nRow1, h->nRow2, h->flags, FALSE); return 1;
    case kFrozenCols: g->UpdateFrozenCols(h->nCol1, h->nCol2, h->flags, FALSE); return 1;
    // mt and nType travel as DWORD and are cast back to int, which keeps negative values: -1 is
    // sent as 0xFFFFFFFF and arrives as -1.
    case kStyleRange:
      g->UpdateStyleRange(h->range, h->pStyle, int(Mode(*h)), int(Value(*h)), h->flags, FALSE);
      return 1;
    case kCoveredCells: return g->UpdateCoveredCellsRowCol(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags, FALSE);
    // Value is the old zoom here, whereas for kStoreZoom it is the zoom to store. Both codes pass
    // the splitter test first, so a grid in another splitter keeps its own zoom.
    case kUpdateZoom:
      if (!TakesZoom(g, *h)) return 0;
      g->UpdateZoom(int(Value(*h)), h->flags, FALSE);
      return 1;
    case kStoreZoom:
      if (!TakesZoom(g, *h)) return 0;
      return g->StoreZoom(int(Value(*h)), FALSE);
    case kReadOnly: g->UpdateReadOnly(Value(*h) != 0, FALSE); return 1;
    // The name is not in the hint but is read from the parameter object. Without a tab interface
    // or a created window there is no tab to rename, and the hint counts as not taken.
    case kSheetName: {
      CGXAbstractTabWndInterface* tabs = GXGetAppData()->m_pTabWndInt.get();
      if (!tabs || !g->GridWnd() || !g->GridWnd()->m_hWnd) return 0;
      tabs->ExchangeTabName(g->GridWnd(), g->GetParam()->m_sSheetName, TRUE);
      return 1;
    }
    case kSelectRange: g->UpdateSelectRange(h->range, static_cast<const CGXRangeList*>(h->pObject), FALSE); return 1;
    case kTransferCurrentCell: {
      // The transfer runs before the results are combined, so this grid stores or drops its
      // current cell even when an earlier receiver has failed.
      BOOL ok = g->TransferCurrentCell(Value(*h) != 0, h->flags, FALSE);
      // Once 0, the count stays 0. Starting from 1, receivers answering yes, no, yes leave 1, 0,
      // 0, and the sender reports failure.
      Count(*h) = Count(*h) && ok;
      return ok;
    }
    // The target test must come before the scroll, or panes that do not share the sender's rows
    // would jump to its top row as well.
    case kSetTopRow:
      if (!IsTargetPane(g, TRUE, h->pObject)) return 0;
      return g->SetTopRow(h->nRow1, h->flags, FALSE);
    case kSetLeftCol:
      if (!IsTargetPane(g, FALSE, h->pObject)) return 0;
      return g->SetLeftCol(h->nCol1, h->flags, FALSE);
    // SetCurrentCell has no separate argument for sending, so GX_NOHINT in the flags takes the
    // place of the FALSE used elsewhere and stops the hint from bouncing between views.
    case kSetCurrentCell: return g->SetCurrentCell(h->nRow1, h->nCol1, h->flags | GX_NOHINT);
    case kFloatedCells: return g->UpdateFloatedCells(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags, FALSE);
    case kMergedCells: return g->UpdateMergedCells(h->nRow1, h->nCol1, h->nRow2, h->nCol2, h->flags, FALSE);
    // The lock state travels in the flags field, where HintLockExcelLikeFrame puts it.
    case kLockFrame: return g->LockExcelLikeFrame(h->flags != 0, FALSE);
    case kMoveDataRows: g->UpdateMoveDataRows(h->range, h->flags, FALSE); return 1;
    case kMoveDataCols: g->UpdateMoveDataCols(h->range, h->flags, FALSE); return 1;
    case kProperties: g->UpdateProperties(h->flags, FALSE); return 1;
    case kStylesMap: g->UpdateStylesMap(h->flags, FALSE); return 1;
    // The id was widened from WORD to DWORD by the sender, so taking the low 16 bits gives it back
    // unchanged.
    case kBaseStyle: g->UpdateBaseStyle(WORD(Count(*h) & 0xFFFF), h->flags, FALSE); return 1;
    // The receiver works with the sender's own CString, not with a string of its own.
    case kRefreshViews: return g->RefreshViews(FALSE, static_cast<CString*>(h->pObject), FALSE);
    default: return 0;
  }
}

// ---- the sending half: one operation per Update-layer operation ----

void CGXGridUpdateHintImp::HintRedraw(CGXGridCore* g, UINT flags) { SendPlain(g, kRedraw, flags); }

void CGXGridUpdateHintImp::HintRedrawRowCol(CGXGridCore* g, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                            UINT flags) {
  SendRect(g, kRedrawRowCol, nTop, nLeft, nBottom, nRight, flags);
}

// Only the first row matters to the receiving case; the last row, destination and sizes are filled
// with zeros and null and not read.
void CGXGridUpdateHintImp::HintUpdateChangedRowCount(CGXGridCore* g, DWORD nRow, UINT flags) {
  SendRows(g, kChangedRowCount, nRow, 0, 0, nullptr, flags);
}
void CGXGridUpdateHintImp::HintUpdateChangedColCount(CGXGridCore* g, DWORD nCol, UINT flags) {
  SendCols(g, kChangedColCount, nCol, 0, 0, nullptr, flags);
}

void CGXGridUpdateHintImp::HintUpdateChangedRowHeights(CGXGridCore* g, DWORD nFrom, DWORD nTo, const int* pOld,
                                                       UINT flags) {
  SendRows(g, kChangedRowHeights, nFrom, nTo, 0, pOld, flags);
}
void CGXGridUpdateHintImp::HintUpdateChangedColWidths(CGXGridCore* g, DWORD nFrom, DWORD nTo, const int* pOld,
                                                      UINT flags) {
  SendCols(g, kChangedColWidths, nFrom, nTo, 0, pOld, flags);
}

// The count needs the Count slot, which SendRows does not fill, so the record is built by hand
// here and in the column version.
void CGXGridUpdateHintImp::HintUpdateInsertRows(CGXGridCore* g, DWORD nRow, DWORD nCount, UINT flags) {
  CGXGridHint h(kInsertRows, g->m_nHintId);
  h.nRow1 = nRow;
  Count(h) = nCount;
  h.flags = flags;
  Send(g, h);
}
void CGXGridUpdateHintImp::HintUpdateInsertCols(CGXGridCore* g, DWORD nCol, DWORD nCount, UINT flags) {
  CGXGridHint h(kInsertCols, g->m_nHintId);
  h.nCol1 = nCol;
  Count(h) = nCount;
  h.flags = flags;
  Send(g, h);
}

// pOld is borrowed for the length of the call and reaches the receivers as the record's pObject.
void CGXGridUpdateHintImp::HintUpdateRemoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) {
  SendRows(g, kRemoveRows, nFrom, nTo, 0, pOld, flags);
}
void CGXGridUpdateHintImp::HintUpdateRemoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo, const int* pOld, UINT flags) {
  SendCols(g, kRemoveCols, nFrom, nTo, 0, pOld, flags);
}

void CGXGridUpdateHintImp::HintUpdateMoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) {
  SendRows(g, kMoveRows, nFrom, nTo, nDest, nullptr, flags);
}
void CGXGridUpdateHintImp::HintUpdateMoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags) {
  SendCols(g, kMoveCols, nFrom, nTo, nDest, nullptr, flags);
}

// The two old values use the slots for first and last row, and the receiver passes them on in the
// same order; they are not an interval.
void CGXGridUpdateHintImp::HintUpdateFrozenRows(CGXGridCore* g, DWORD nOldFrozen, DWORD nOldHeader, UINT flags) {
  SendRows(g, kFrozenRows, nOldFrozen, nOldHeader, 0, nullptr, flags);
}
void CGXGridUpdateHintImp::HintUpdateFrozenCols(CGXGridCore* g, DWORD nOldFrozen, DWORD nOldHeader, UINT flags) {
  SendCols(g, kFrozenCols, nOldFrozen, nOldHeader, 0, nullptr, flags);
}

void CGXGridUpdateHintImp::HintPrepareChangeSelection(CGXGridCore* g, POSITION pos, DWORD nTop, DWORD nLeft,
                                                      DWORD nBottom, DWORD nRight) {
  CGXGridHint h(kPrepareChangeSelection, g->m_nHintId);
  h.pObject = pos;
  h.nRow1 = nTop, h.nCol1 = nLeft, h.nRow2 = nBottom, h.nCol2 = nRight;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintDoneChangeSelection(CGXGridCore* g) { SendPlain(g, kDoneChangeSelection, 0); }

// The old selection is only lent to the receivers, which get it back as a const pointer. No flags
// are set, as the receiving case reads none.
void CGXGridUpdateHintImp::HintUpdateSelectRange(CGXGridCore* g, const CGXCellRange& range, const CGXRangeList* pOld) {
  CGXGridHint h(kSelectRange, g->m_nHintId);
  h.range = range;
  h.pObject = const_cast<CGXRangeList*>(pOld);
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateStyleRange(CGXGridCore* g, const CGXCellRange& range, const CGXStyle* pStyle,
                                                int mt, int nType, UINT flags) {
  CGXGridHint h(kStyleRange, g->m_nHintId);
  h.range = range;
  h.pStyle = pStyle;
  Mode(h) = DWORD(mt);
  Value(h) = DWORD(nType);
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateCoveredCellsRowCol(CGXGridCore* g, DWORD nTop, DWORD nLeft, DWORD nBottom,
                                                        DWORD nRight, UINT flags) {
  SendRect(g, kCoveredCells, nTop, nLeft, nBottom, nRight, flags);
}
void CGXGridUpdateHintImp::HintUpdateFloatedCells(CGXGridCore* g, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                                  UINT flags) {
  SendRect(g, kFloatedCells, nTop, nLeft, nBottom, nRight, flags);
}
void CGXGridUpdateHintImp::HintUpdateMergedCells(CGXGridCore* g, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight,
                                                 UINT flags) {
  SendRect(g, kMergedCells, nTop, nLeft, nBottom, nRight, flags);
}

// The splitter goes along so that TakesZoom can tell the sender's panes from other views; leaving
// it null would address the grids outside any splitter instead.
void CGXGridUpdateHintImp::HintStoreZoom(CGXGridCore* g, int nZoom) {
  CGXGridHint h(kStoreZoom, g->m_nHintId);
  Value(h) = DWORD(nZoom);
  h.pObject = g->m_pSplitterWnd;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateZoom(CGXGridCore* g, int nOldZoom, UINT flags) {
  CGXGridHint h(kUpdateZoom, g->m_nHintId);
  Value(h) = DWORD(nOldZoom);
  h.pObject = g->m_pSplitterWnd;
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintUpdateReadOnly(CGXGridCore* g, BOOL bOld) {
  CGXGridHint h(kReadOnly, g->m_nHintId);
  Value(h) = bOld;
  Send(g, h);
}

// The tab's index stays with the sender: the receivers take the new name
// from the parameter object they share.
void CGXGridUpdateHintImp::HintSheetNameChanged(CGXGridCore* g, int) { SendPlain(g, kSheetName, 0); }

// There is no field of its own for the lock state, so it is sent as the flags: nonzero locks, 0
// unlocks.
void CGXGridUpdateHintImp::HintLockExcelLikeFrame(CGXGridCore* g, BOOL bLock) { SendPlain(g, kLockFrame, bLock); }

void CGXGridUpdateHintImp::HintUpdateMoveDataRows(CGXGridCore* g, const CGXCellRange& range, UINT flags) {
  SendRange(g, kMoveDataRows, range, flags);
}
void CGXGridUpdateHintImp::HintUpdateMoveDataCols(CGXGridCore* g, const CGXCellRange& range, UINT flags) {
  SendRange(g, kMoveDataCols, range, flags);
}

void CGXGridUpdateHintImp::HintUpdateProperties(CGXGridCore* g, UINT flags) { SendPlain(g, kProperties, flags); }
void CGXGridUpdateHintImp::HintUpdateStylesMap(CGXGridCore* g, UINT flags) { SendPlain(g, kStylesMap, flags); }

void CGXGridUpdateHintImp::HintUpdateBaseStyle(CGXGridCore* g, WORD nId, UINT flags) {
  CGXGridHint h(kBaseStyle, g->m_nHintId);
  Count(h) = nId;
  h.flags = flags;
  Send(g, h);
}

// Returns TRUE only if no receiver failed. With no other view to ask, the initial 1 is left
// untouched and the answer is TRUE, so a single view is not held up.
BOOL CGXGridUpdateHintImp::HintTransferCurrentCell(CGXGridCore* g, BOOL bStore, UINT flags) {
  CGXGridHint h(kTransferCurrentCell, g->m_nHintId);
  Count(h) = 1;  // every receiver ANDs its result in
  Value(h) = bStore;
  h.flags = flags;
  Send(g, h);
  return Count(h) != 0;
}

// A top row (left column) goes to the pane beside (below) the sender.
static void SendFirstShown(CGXGridCore* g, BOOL bRows, DWORD nFirst, UINT flags) {
  // Without a partner nothing is sent at all, which spares the other views a hint they would each
  // reject.
  CWnd* pane = PartnerPane(g, bRows);
  if (!pane) return;
  CGXGridHint h(bRows ? kSetTopRow : kSetLeftCol, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFirst;
  h.flags = flags;
  // The partner's address is what IsTargetPane compares, so of all the grids that get the hint
  // only that pane scrolls.
  h.pObject = pane;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintSetTopRow(CGXGridCore* g, DWORD nRow, UINT flags) {
  SendFirstShown(g, TRUE, nRow, flags);
}
void CGXGridUpdateHintImp::HintSetLeftCol(CGXGridCore* g, DWORD nCol, UINT flags) {
  SendFirstShown(g, FALSE, nCol, flags);
}

// Where the sender's scrolling left it, shown at once; the count stays here.
void CGXGridUpdateHintImp::HintDoScroll(CGXGridCore* g, int direction, DWORD) {
  // The position is read from the grid at this moment, so the sender must have scrolled already;
  // called earlier, it would send the old top row. Vertical directions move the pane beside,
  // horizontal ones the pane below or above, and any other direction sends nothing.
  if (direction == GX_SCROLLUP || direction == GX_SCROLLDOWN) SendFirstShown(g, TRUE, g->GetTopRow(), GX_UPDATENOW);
  else if (direction == GX_SCROLLLEFT || direction == GX_SCROLLRIGHT)
    SendFirstShown(g, FALSE, g->GetLeftCol(), GX_UPDATENOW);
}

// The cell uses the top left corner of the rectangle; the zeros for the other corner are not read
// by the receiver.
void CGXGridUpdateHintImp::HintSetCurrentCell(CGXGridCore* g, DWORD nRow, DWORD nCol, UINT flags) {
  SendRect(g, kSetCurrentCell, nRow, nCol, 0, 0, flags);
}

// Receivers get the caller's string by pointer, so it has to outlive the call.
void CGXGridUpdateHintImp::HintRefreshViews(CGXGridCore* g, CString* pErrorStr) {
  CGXGridHint h(kRefreshViews, g->m_nHintId);
  h.pObject = pErrorStr;
  Send(g, h);
}
