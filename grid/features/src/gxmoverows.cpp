// Moving blocks of whole rows and columns, and the freeze commands that move
// the selected columns (rows) to the front and freeze them.
//
// Rows and columns share one code path: bRows picks the row or the column
// side of every call.  A block nFrom..nTo moved to nDest ends up at
// nDest..nDest + n - 1; what lay between the block and its insertion point
// closes up behind it.
#include <grid/gxfeatures.h>
#include <grid/gxlongop.h>
#include <platform/views.h>

#include <algorithm>
#include <vector>

namespace {

CString Text(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

DWORD Count(CGXGridCore* g, BOOL bRows) { return bRows ? g->GetRowCount() : g->GetColCount(); }

// Whether a covered block's first row (column) t changes its place.
bool CoveredBlockMoves(DWORD t, DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (nFrom <= t && t <= nTo) return nDest < nFrom || nDest > nTo;
  return (t < nFrom && t >= nDest) || (t > nTo && t < nDest);
}

// Which part of a move row (column) x lies in: 0 the block, 1 the rows the
// block passes over (they shift by its size), 2 the rows that keep their place.
int Part(DWORD x, DWORD nFrom, DWORD nTo, DWORD nDest) {
  if (x >= nFrom && x <= nTo) return 0;
  ULONGLONG e = nDest > nFrom ? ULONGLONG(nDest) + (nTo - nFrom + 1) : nDest;
  if ((x > nTo && x < e) || (x >= e && x < nFrom)) return 1;
  return 2;
}

}  // namespace

BOOL CGXGridMoveRowsColsImp::Move(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags, int ct) {
  CGXGridParam* p = g->GetParam();
  DWORD count = Count(g, bRows);
  // the block and its new place lie within the rows (columns) there are
  if (!p || nFrom == 0 || nDest == 0 || nFrom > nTo || nTo > count || nDest > count - (nTo - nFrom)) return FALSE;
  if (!g->TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE)) return FALSE;
  CGXExcelLikeFrameLock frameLock(g);
  BOOL record = g->IsRecording(ct);
  if (ct == 0) g->BeginTrans(Text(bRows ? 20162 : 20163));
  // A covered block whose rows (columns) the move would tear apart is
  // uncovered first (an undoable step of the move): moved by its first row
  // alone it would cover other cells than its own and overlap its neighbours.
  std::vector<CGXCellRange> torn;
  for (POSITION pos = p->m_CoveredCellsList.GetHeadPosition(); pos;) {
    const CGXCellRange* r = p->m_CoveredCellsList.GetRange(pos);
    p->m_CoveredCellsList.GetNext(pos);
    DWORD a = bRows ? r->top : r->left, b = bRows ? r->bottom : r->right;
    if (Part(a, nFrom, nTo, nDest) != Part(b, nFrom, nTo, nDest)) torn.push_back(*r);
  }
  for (const CGXCellRange& r : torn) {
    g->SetCoveredCellsRowCol(r.top, r.left, r.top, r.left, GX_INVALIDATE, ct);
    flags = (flags & ~UINT(GX_UPDATENOW | GX_SMART)) | GX_INVALIDATE;
  }
  if (ct == 0) {
    for (POSITION pos = p->m_CoveredCellsList.GetHeadPosition(); pos;) {
      CGXCellRange* r = p->m_CoveredCellsList.GetRange(pos);
      p->m_CoveredCellsList.GetNext(pos);
      if (!CoveredBlockMoves(bRows ? r->top : r->left, nFrom, nTo, nDest)) continue;
      if (record) {
        g->AddCommand(g->m_pCommandFactory->CreateSetCoveredCellsCmd(r->top, r->left, r->bottom, r->right), 0);
        g->AddCommand(g->m_pCommandFactory->CreateSetCoveredCellsCmd(r->top, r->left, r->top, r->left), 0);
      }
      flags = (flags & ~UINT(GX_UPDATENOW | GX_SMART)) | GX_INVALIDATE;
    }
  }
  BOOL mode = g->SetEngineUndoMode(p->m_bUndoEnabled && ct != 1);
  BOOL ok = bRows ? g->StoreMoveRows(nFrom, nTo, nDest, FALSE) : g->StoreMoveCols(nFrom, nTo, nDest, FALSE);
  g->SetEngineUndoMode(mode);
  if (!ok) {
    g->DiscardEngineUndoInfo();
    if (ct == 0) g->Rollback();
    return FALSE;
  }
  // the formula engine moves its cells back itself when the move is undone:
  // what it kept of this move is not wanted
  g->DiscardEngineUndoInfo();
  if (bRows) g->UpdateMoveRows(nFrom, nTo, nDest, flags, TRUE);
  else g->UpdateMoveCols(nFrom, nTo, nDest, flags, TRUE);
  if (record) {
    DWORD last = nDest + (nTo - nFrom);
    CGXAbstractCommandFactory* f = g->m_pCommandFactory;
    g->AddCommand(bRows ? f->CreateMoveRowsCmd(nDest, last, nFrom) : f->CreateMoveColsCmd(nDest, last, nFrom), ct);
    if (ct == 2 || ct == 3) {
      if (bRows) g->SetCurrentCellAfterCommand(nDest, g->GetLeftCol(), FALSE);
      else g->SetCurrentCellAfterCommand(g->GetTopRow(), nDest, FALSE);
    }
  }
  if (ct == 0) g->CommitTrans();
  return TRUE;
}

BOOL CGXGridMoveRowsColsImp::StoreMove(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest,
                                       BOOL bProcessed) {
  CGXGridParam* p = g->GetParam();
  if (!p || nFrom == nDest || nFrom > nTo || (p->m_bHonorReadOnly && g->IsReadOnly())) return FALSE;
  if (CGXData* d = p->GetData()) bProcessed |= bRows ? d->MoveRows(nFrom, nTo, nDest) : d->MoveCols(nFrom, nTo, nDest);
  if (!bProcessed) return FALSE;
  g->SetModifiedFlag(TRUE);
  if (CGXAbstractGridHideCellsImp* h = g->m_pHideCellsImp) {
    if (bRows) h->MoveRows(g, nFrom, nTo, nDest);
    else h->MoveCols(g, nFrom, nTo, nDest);
  }
  DWORD c = Count(g, bRows);
  if (bRows) {
    p->m_RowHeights.MoveKeys(nFrom, nTo, nDest);
    p->m_SelRects.MoveRows(nFrom, nTo, nDest, c);
    p->m_CoveredCellsList.MoveRows(nFrom, nTo, nDest, c);
  } else {
    p->m_ColWidths.MoveKeys(nFrom, nTo, nDest);
    p->m_SelRects.MoveCols(nFrom, nTo, nDest, c);
    p->m_CoveredCellsList.MoveCols(nFrom, nTo, nDest, c);
  }
  p->RebuildCoveredCellPool();
  return TRUE;
}

void CGXGridMoveRowsColsImp::UpdateMove(CGXGridCore* g, BOOL bRows, DWORD nFrom, DWORD nTo, DWORD nDest, UINT flags,
                                        BOOL) {
  CGXGridParam* p = g->GetParam();
  if (!p) return;
  g->RenumberAfterMove(nFrom, nTo, nDest, bRows);
  if (!p->m_SelRects.IsEmpty()) g->UpdateExcelLikeFrame();
  if (p->m_bLockRedraw) return;
  DWORD n = nTo - nFrom + 1;
  DWORD e = nDest > nFrom ? nDest + n : nDest;
  auto frozen = [&](DWORD x) { return bRows ? g->IsFrozenRow(x) : g->IsFrozenCol(x); };
  if ((flags & GX_INVALIDATE) || frozen(nFrom) || frozen(nTo) || frozen(e) || p->m_wFloatCellsMode ||
      p->m_wMergeCellsMode) {
    g->Redraw(flags, FALSE);
    return;
  }
  flags &= GX_INVALIDATE | GX_UPDATENOW | GX_SMART;
  CRect G = g->GetGridRect();
  DWORD T = bRows ? g->GetTopRow() : g->GetLeftCol();
  DWORD B = bRows ? g->CalcBottomRowFromRect(G) : g->CalcRightColFromRect(G);
  DWORD m = std::min(nFrom, e);
  // the area from the display row (column) of x on
  auto areaFrom = [&](DWORD x) {
    if (bRows) return g->GetRectBelowRow(g->GetRow(g->GetClientRow(x) - 1));
    return g->GetRectRightOfCol(g->GetCol(g->GetClientCol(x) - 1));
  };
  if (nTo < T) {
    // the block came from above (left of) the first shown row (column)
    if (e >= T) {
      if (bRows) g->StoreTopRow(T - n);
      else g->StoreLeftCol(T - n);
      DWORD last = bRows ? g->CalcBottomRowFromRect(G) : g->CalcRightColFromRect(G);
      if (nDest <= last) {
        CRect R = areaFrom(nDest);
        LONGLONG size = bRows ? g->CalcSumOfRowHeights(nDest, nDest + n - 1, R.Height())
                              : g->CalcSumOfColWidths(nDest, nDest + n - 1, R.Width());
        if ((bRows ? R.top + size > R.bottom : R.left + size > R.right) || !g->CanScrollGridWindow()) {
          g->InvalidateRect(R, TRUE);
        } else if (flags) {
          // what was shown from there on moves down (right) by the block
          if (bRows) g->ScrollGridWindow(0, int(size), R, G);
          else g->ScrollGridWindow(int(size), 0, R, G);
          CRect band = R;
          if (bRows) band.bottom = band.top + int(size);
          else band.right = band.left + int(size);
          g->InvalidateRect(band, TRUE);
        }
      }
    }
  } else if (nFrom < T) {
    // the block straddles the first shown row (column)
    if (flags) {
      CRect R = G;
      if (bRows) R.top += g->GetRowHeight(0);
      else R.left += g->GetColWidth(0);
      g->InvalidateRect(R, TRUE);
    }
  } else if (flags && m <= B) {
    if (m > T) g->InvalidateRect(areaFrom(m), TRUE);
    else g->InvalidateRect(G, TRUE);
  }
  if (flags & GX_UPDATENOW) g->UpdateWindow();
  if (flags) g->UpdateScrollbars(!(flags & GX_UPDATENOW), FALSE);
  if (bRows ? p->m_bNumberedRowHeaders : p->m_bNumberedColHeaders) {
    if (bRows) g->RedrawRowCol(CGXCellRange(m, 0, g->GetRowCount(), 0), flags, FALSE);
    else g->RedrawRowCol(CGXCellRange(0, m, 0, g->GetColCount()), flags, FALSE);
  }
}

// ---- freezing ----

BOOL CGXGridFreezeMenuHelperImp::CanFreeze(CGXGridCore* g, BOOL bRows) {
  CGXGridParam* p = g->GetParam();
  if (!p || (bRows ? g->GetFrozenRows() : g->GetFrozenCols()) != 0) return FALSE;
  CDWordArray first, last;
  BOOL ok = bRows ? p->m_SelRects.GetRowArray(g->GetRowCount(), first, last, TRUE)
                  : p->m_SelRects.GetColArray(g->GetColCount(), first, last, TRUE);
  return ok && first.GetSize() == 1;
}

BOOL CGXGridFreezeMenuHelperImp::CanUnfreeze(CGXGridCore* g, BOOL bRows) {
  return g->GetParam() && (bRows ? g->GetFrozenRows() : g->GetFrozenCols()) != 0;
}

void CGXGridFreezeMenuHelperImp::Freeze(CGXGridCore* g, BOOL bRows) {
  if (!(bRows ? g->CanFreezeRows() : g->CanFreezeCols())) return;
  CGXGridParam* p = g->GetParam();
  CDWordArray firsts, lasts;
  if (bRows) p->m_SelRects.GetRowArray(g->GetRowCount(), firsts, lasts, TRUE);
  else p->m_SelRects.GetColArray(g->GetColCount(), firsts, lasts, TRUE);
  if (firsts.GetSize() == 0) return;
  DWORD first = firsts[0], last = lasts[0];
  CWaitCursor wait;
  g->BeginTrans(Text(bRows ? 20169 : 20168));
  BOOL lock = p->m_bLockRedraw;
  p->m_bLockRedraw = TRUE;
  g->SetSelection(nullptr);
  DWORD h = (bRows ? g->GetHeaderRows() : g->GetHeaderCols()) + 1;
  first = std::max(first, h);
  if (first <= last) {
    if (first > h) {
      if (bRows) g->MoveRows(first, last, h, GX_UPDATENOW, 0);
      else g->MoveCols(first, last, h, GX_UPDATENOW, 0);
    }
    CGXGridParam::FreezeRecord& rec = bRows ? p->m_FreezeRows : p->m_FreezeCols;
    rec.nMovedTo = h;
    rec.nCount = last - first + 1;
    rec.nCameFrom = first;
    if (bRows) g->SetFrozenRows(rec.nCount, 0, GX_UPDATENOW, 0);
    else g->SetFrozenCols(rec.nCount, 0, GX_UPDATENOW, 0);
  }
  p->m_bLockRedraw = lock;
  g->Redraw(GX_UPDATENOW, TRUE);
  g->CommitTrans();
}

void CGXGridFreezeMenuHelperImp::Unfreeze(CGXGridCore* g, BOOL bRows) {
  CGXGridParam* p = g->GetParam();
  if (!CanUnfreeze(g, bRows)) return;
  const CGXGridParam::FreezeRecord rec = bRows ? p->m_FreezeRows : p->m_FreezeCols;
  BOOL moveBack = rec.nCount && rec.nMovedTo != rec.nCameFrom;
  if (bRows) {
    // the two operations redraw and record their own undo steps
    g->SetFrozenRows(0, 0, GX_UPDATENOW, 0);
    if (moveBack) g->MoveRows(rec.nMovedTo, rec.nMovedTo + rec.nCount - 1, rec.nCameFrom, GX_UPDATENOW, 0);
    return;
  }
  BOOL lock = p->m_bLockRedraw;
  p->m_bLockRedraw = TRUE;
  g->BeginTrans(Text(20168));
  if (moveBack) g->MoveCols(rec.nMovedTo, rec.nMovedTo + rec.nCount - 1, rec.nCameFrom, GX_UPDATENOW, 0);
  g->SetFrozenCols(0, 0, GX_UPDATENOW, 0);
  p->m_bLockRedraw = lock;
  g->Redraw(GX_UPDATENOW, TRUE);
  g->CommitTrans();
}
