// Update hints between the views of one parameter object: the sending grid
// packs what changed into a hint record and hands it to its document; every
// other view's grid unpacks it into the same operation (sending nothing
// back).  Splitter panes in one pane row share their top row, panes in one
// pane column their left column.
#include <grid/gxfeatures.h>
#include <grid/gxstate.h>
#include <platform/views.h>

namespace {

enum : UINT {
  kRedraw = 1,
  kRedrawRowCol = 2,
  kChangedRowHeights = 5,
  kChangedColWidths = 6,
  kInsertCols = 7,
  kInsertRows = 8,
  kRemoveCols = 9,
  kRemoveRows = 10,
  kMoveCols = 11,
  kMoveRows = 12,
  kSheetNameChanged = 22,
  kTransferCurrentCell = 24,
  kSetTopRow = 25,
  kSetLeftCol = 26,
  kSetCurrentCell = 27,
  kRefreshViews = 36
};

void Send(CGXGridCore* g, CGXGridHint& hint) { g->UpdateAllViews(g->GridWnd(), 0, &hint); }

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

}  // namespace

int CGXGridUpdateHintImp::OnGridUpdate(CGXGridCore* g, CObject* pObject) {
  if (!g->GetParam() || !pObject) return 0;
  auto* h = dynamic_cast<CGXGridHint*>(pObject);
  if (!h) return 0;
  if (h->viewID != -1 && h->viewID != g->m_nHintId) return 0;
  switch (h->m_id) {
    case kRedraw: g->Redraw(h->flags, FALSE); return 1;
    case kRedrawRowCol:
      g->RedrawRowCol(CGXCellRange(h->nRow1, h->nCol1, h->nRow2, h->nCol2), h->flags, FALSE);
      return 1;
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
    case kRefreshViews: return g->RefreshViews(FALSE, static_cast<CString*>(h->pObject), FALSE);
    case kSheetNameChanged: {
      // the shared parameter object holds the new name: onto this view's tab
      CGXAbstractTabWndInterface* tabs = GXGetAppData()->m_pTabWndInt.get();
      if (!tabs || !g->GridWnd() || !g->GridWnd()->m_hWnd) return 0;
      tabs->AccessTabName(g->GridWnd(), g->GetParam()->m_sSheetName, TRUE);
      return 1;
    }
    default: return 0;
  }
}

void CGXGridUpdateHintImp::HintRedraw(CGXGridCore* g, UINT flags) {
  CGXGridHint h(kRedraw, g->m_nHintId);
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintRedrawRowCol(CGXGridCore* g, const CGXCellRange& range, UINT flags) {
  CGXGridHint h(kRedrawRowCol, g->m_nHintId);
  h.nRow1 = range.top, h.nCol1 = range.left, h.nRow2 = range.bottom, h.nCol2 = range.right;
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

void CGXGridUpdateHintImp::HintUpdateChangedSizes(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, const int* pOld,
                                                  UINT flags) {
  CGXGridHint h(bRows ? kChangedRowHeights : kChangedColWidths, g->m_nHintId);
  (bRows ? h.nRow1 : h.nCol1) = nFrom;
  (bRows ? h.nRow2 : h.nCol2) = nTo;
  h.pObject = const_cast<int*>(pOld);
  h.flags = flags;
  Send(g, h);
}

void CGXGridUpdateHintImp::HintSheetNameChanged(CGXGridCore* g) {
  CGXGridHint h(kSheetNameChanged, g->m_nHintId);
  Send(g, h);
}
