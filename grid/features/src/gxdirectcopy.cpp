// Copying and moving a block of cells inside the grid: the data store copies
// or moves its stored styles, and one undo step gives the block back.
#include <grid/gxcopymove.h>
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>

namespace {

CString Text(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

CGXCellRange DestinationOf(const CGXCellRange& r, DWORD nRow, DWORD nCol) {
  return CGXCellRange(nRow, nCol, nRow + (r.bottom - r.top), nCol + (r.right - r.left));
}

// A block of cells with its corners in order, which with its destination
// lies within the grid's rows and columns: a copy or move that would reach
// past the last row or column is refused whole, as its undo could not bring
// such cells back.
bool Usable(CGXGridCore* g, const CGXCellRange* r, DWORD nRow, DWORD nCol) {
  if (!r || !r->IsValid() || !r->IsCells() || !g->GetParam()) return false;
  return GXBlockFits(*r, nRow, nCol, g->GetRowCount(), g->GetColCount());
}

// Floating and merged areas of cells whose contents changed are worked out
// anew.
void Reevaluate(CGXGridCore* g, const CGXCellRange& range) {
  g->DelayFloatCells(range, CGXGridCore::GX_INVALID);
  g->DelayMergeCells(range, CGXGridCore::GX_INVALID, CGXGridCore::GX_INVALID);
}

// The data object hears that cells are about to change, unless a change
// that told it already is running.
void NotifyChanging(CGXGridCore* g, const CGXCellRange& range) {
  if (!g->GetBatchFlag()) g->NotifyRangeChanging(range);
}

}  // namespace

BOOL CGXGridDirectCopyMoveCellsImp::StoreCopyCellsDirect(CGXGridCore* g, const CGXCellRange* r, DWORD nRow,
                                                         DWORD nCol) {
  CGXData* d = g->GetParam() ? g->GetParam()->GetData() : nullptr;
  return d ? d->CopyCells(*r, nRow, nCol) : TRUE;
}

BOOL CGXGridDirectCopyMoveCellsImp::StoreMoveCellsDirect(CGXGridCore* g, const CGXCellRange* r, DWORD nRow, DWORD nCol,
                                                         CObject** ppUndoInfo, BOOL bCreateUndo, int ct) {
  CGXData* d = g->GetParam() ? g->GetParam()->GetData() : nullptr;
  return d ? d->MoveCells(*r, nRow, nCol, *ppUndoInfo, bCreateUndo, ct) : TRUE;
}

BOOL CGXGridDirectCopyMoveCellsImp::CopyCellsDirect(CGXGridCore* g, const CGXCellRange* r, DWORD nRow, DWORD nCol,
                                                    UINT flags) {
  if (g->IsReadOnly() || !Usable(g, r, nRow, nCol)) return FALSE;
  CGXGridParam* p = g->GetParam();
  CGXCellRange dest = DestinationOf(*r, nRow, nCol);
  CString text = Text(20178);
  g->BeginTrans(text);
  CGXLongOperation theOp;
  theOp.SetStatusText(text, FALSE);
  CObArray* saved = nullptr;
  BOOL ok = FALSE;
  try {
    if (p->m_bUndoEnabled && g->m_pCommandFactory) {
      // a destination too large to keep asks whether to go on without undo
      saved = g->CollectRangeStyles(dest, g->m_nDefaultStyleType);
      if (!saved && AfxMessageBox(Text(20082), MB_OKCANCEL) != IDOK) {
        g->Rollback();
        return FALSE;
      }
    }
    g->FreeObjectCache();
    NotifyChanging(g, dest);
    BOOL mode = g->SetEngineUndoMode(p->m_bUndoEnabled);
    ok = g->StoreCopyCellsDirect(*r, nRow, nCol);
    g->SetEngineUndoMode(mode);
  } catch (...) {
    DeleteObArray(saved);
    g->DiscardEngineUndoInfo();
    g->Rollback();
    return FALSE;
  }
  if (ok) {
    g->CommitTrans();
    Reevaluate(g, dest);
    g->SetModifiedFlag(TRUE);
    if (CObject* engine = g->TakeEngineUndoInfo()) {
      if (saved) saved->Add(engine);
      else delete engine;
    }
    if (saved) g->AddCommand(g->m_pCommandFactory->CreateSetStyleRangeCmd(dest, g->m_nDefaultStyleType, saved), 0);
  } else {
    DeleteObArray(saved);
    g->DiscardEngineUndoInfo();
    g->Rollback();
  }
  g->Recalc(FALSE);
  g->Redraw(flags, TRUE);
  return ok;
}

BOOL CGXGridDirectCopyMoveCellsImp::MoveCellsDirect(CGXGridCore* g, const CGXCellRange* r, DWORD nRow, DWORD nCol,
                                                    CObject* pUndoInfo, UINT flags, int ct) {
  if (g->IsReadOnly() || !Usable(g, r, nRow, nCol) || !g->GetParam()->GetData()) {
    delete pUndoInfo;
    return FALSE;
  }
  CGXLongOperation theOp;
  theOp.SetStatusText(Text(20179), TRUE);
  NotifyChanging(g, DestinationOf(*r, nRow, nCol));
  NotifyChanging(g, *r);
  BOOL record = g->IsRecording(ct);
  BOOL ok = g->StoreMoveCellsDirect(*r, nRow, nCol, pUndoInfo, record, ct);
  if (ok) {
    Reevaluate(g, DestinationOf(*r, nRow, nCol));
    Reevaluate(g, *r);
    g->SetModifiedFlag(TRUE);
    if (record) {
      g->AddCommand(g->m_pCommandFactory->CreateMoveCellsCmd(*r, nRow, nCol, pUndoInfo), ct);
      pUndoInfo = nullptr;
    }
  }
  delete pUndoInfo;
  g->Recalc(FALSE);
  g->Redraw(flags, TRUE);
  return ok;
}
