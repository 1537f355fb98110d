// Clearing cells: the values of the selected cells (through each cell's
// control, so that its own rules apply) or their whole stored styles, one
// undo step.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>

#include <algorithm>

namespace {
CString Text(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}
}  // namespace

BOOL CGXGridClearCellsImp::CanClear(CGXGridCore* g) {
  CGXGridParam* p = g->GetParam();
  if (!p || g->IsReadOnly()) return FALSE;
  return !p->m_SelRects.IsEmpty() || g->IsCurrentCell();
}

BOOL CGXGridClearCellsImp::Clear(CGXGridCore* g, BOOL bStyleOnly) {
  CGXLongOperation theOp;
  CGXRangeList list;
  g->CopySelectedRanges(list, TRUE);
  return g->ClearCellsRangeList(list, bStyleOnly);
}

BOOL CGXGridClearCellsImp::ClearCellsRangeList(CGXGridCore* g, const CGXRangeList& input, BOOL bStyleOnly) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CString name = Text(20180);
  g->BeginTrans(name);
  CGXLongOperation theOp;
  theOp.SetStatusText(name, TRUE);
  // the user who stops the clear may have it taken back (asked after Esc)
  const BOOL couldRollback = CGXLongOperation::GetCanRollback();
  CGXLongOperation::SetCanRollback(TRUE);
  CGXLongOperation::FreezeStatus(TRUE);
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  // Only the cells of the list's ranges are cleared (the blocks between
  // ranges that share neither rows nor columns keep their cells).
  std::vector<CGXCellRange> ranges;
  for (POSITION pos = input.GetHeadPosition(); pos;) {
    CGXCellRange r = *input.GetRange(pos);
    input.GetNext(pos);
    if (!r.IsValid()) continue;
    r.ExpandToCells(g->GetHeaderRows() + 1, g->GetHeaderCols() + 1, nRows, nCols);
    r.bottom = std::min(r.bottom, nRows);
    r.right = std::min(r.right, nCols);
    if (r.top <= r.bottom && r.left <= r.right) ranges.push_back(r);
  }
  BOOL ok = TRUE, abort = FALSE;
  // The data object hears of each block once before it changes, not again
  // of each cell stored in it.
  struct BatchScope {
    CGXGridCore* g;
    const BOOL saved = g->GetBatchFlag();
    ~BatchScope() { g->SetBatchFlag(saved); }
  };
  for (const CGXCellRange& r : ranges) {
    if (!ok || abort) break;
    BatchScope batch{g};
    if (!g->GetBatchFlag()) g->NotifyRangeChanging(r);
    g->SetBatchFlag(TRUE);
    if (bStyleOnly) {
      // nothing stored in the block is nothing to remove, not a failure
      ok = g->SetStyleRange(r, nullptr, 4, 0, nullptr, GX_UPDATENOW, 0) || !g->IsReadOnly();
    } else {
      for (ULONGLONG row = r.top; row <= r.bottom && ok && !abort; ++row)
        for (ULONGLONG col = r.left; col <= r.right && ok && !abort; ++col) {
          // a cell that holds no value (and no formula) has nothing to
          // clear, whatever it shows (a check-list's title): no step to undo
          if (g->GetValueRowCol((DWORD)row, (DWORD)col).IsEmpty()) continue;
          const CGXStyle& style = g->LookupStyleRowCol((DWORD)row, (DWORD)col);
          CGXStyle composed(style);
          CString text;
          CGXControl* c = g->GetRegisteredControl(composed.GetControl());
          if (c && c->GetControlText(text, (DWORD)row, (DWORD)col, nullptr, composed) && !text.IsEmpty())
            ok = g->SetControlTextRowCol((DWORD)row, (DWORD)col, CString(), GX_INVALIDATE, &composed);
          if (ok) theOp.DoMessagesCheckAbort(abort);
        }
    }
    if (ok && !abort && bStyleOnly) theOp.DoMessagesCheckAbort(abort);
  }
  CGXLongOperation::FreezeStatus(FALSE);
  const BOOL rollback = (!ok || abort) && CGXLongOperation::RollbackChosen();
  CGXLongOperation::SetCanRollback(couldRollback);
  // a refused cell or the user's stop keeps what was cleared (one step to
  // undo), unless the user chose to have it taken back
  if (rollback) {
    g->Rollback();
    return FALSE;
  }
  g->CommitTrans();
  // the cells that depend on the cleared ones show their new results
  g->RefreshViews(TRUE, nullptr, TRUE);
  return ok && !abort;
}

BOOL CGXGridClearCellsImp::ClearRangeContents(CGXGridCore* g, const CGXCellRange& range, BOOL bStyleOnly) {
  if (!g->GetParam() || !range.IsValid()) return FALSE;
  if (!bStyleOnly) return g->ClearCellsRange(range, FALSE);
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  BOOL table = range.IsTable();
  BOOL cols = table || range.IsCols() || (range.IsCells() && range.top <= 1 && range.bottom >= nRows);
  BOOL rows = table || range.IsRows() || (range.IsCells() && range.left <= 1 && range.right >= nCols);
  table = table || (range.IsCells() && rows && cols);
  CString name = Text(20180);
  g->BeginTrans(name);
  BOOL ok = g->ClearCellsRange(range, TRUE);
  if (ok) {
    // only the rows (columns) of the range lose their own styles
    CGXCellRange r = range;
    r.ExpandToCells(1, 1, nRows, nCols);
    auto drop = [&](const CGXCellRange& what) { g->SetStyleRange(what, nullptr, 4, -1, nullptr, GX_UPDATENOW, 0); };
    if (rows && r.top <= std::min(r.bottom, nRows)) drop(CGXCellRange().SetRows(r.top, std::min(r.bottom, nRows)));
    if (cols && r.left <= std::min(r.right, nCols)) drop(CGXCellRange().SetCols(r.left, std::min(r.right, nCols)));
    if (table) drop(CGXCellRange().SetTable());
  }
  if (ok) g->CommitTrans();
  else g->Rollback();
  return ok;
}
