// Dragging selected whole rows (columns) by their headers: a line marks
// where they would go, and the drop moves them there in one undo step.
#include <grid/gxfeatures.h>

#include <algorithm>

namespace {

// Cursor numbers handed to SetCursorOverride: the first while the current place accepts the drop,
// the second while it refuses it.
constexpr WORD kDragCursor = 20194, kNoDropCursor = 20208;

// Index 0 is a header whatever the count says; with two header rows, rows 0, 1 and 2 are headers.
BOOL IsHeaderRow(CGXGridCore* g, DWORD r) { return r == 0 || r <= g->GetHeaderRows(); }
BOOL IsHeaderCol(CGXGridCore* g, DWORD c) { return c == 0 || c <= g->GetHeaderCols(); }

// The marker line at the top of the drop row (left of the drop column), or
// an empty rectangle when that place is not shown.
CRect DropLine(CGXGridCore* g, BOOL bRows, DWORD n) {
  DWORD count = bRows ? g->GetRowCount() : g->GetColCount();
  // The place behind the last row (column) is count + 1 and has no client position of its own, so
  // visibility is tested on the last one while n itself goes to CalcDropLineRect.
  DWORD at = std::min(n, count);
  DWORD client = bRows ? g->GetClientRow(at) : g->GetClientCol(at);
  if (client == 0 || client == CGXGridCore::GX_INVALID) return CRect();
  return g->CalcDropLineRect(bRows ? 2 : 1, n);
}

}  // namespace

// Only the coordinate of the dragged direction is filled in, with at least 1; the other stays 0.
// nMode must be set already: 2 means rows, otherwise columns.
void CGXGridUserDragSelectRangeImp::DropPosition(CGXGridCore* g, CPoint pt, DWORD& nRow, DWORD& nCol) {
  BOOL bRows = g->m_selDrag.nMode == 2;
  nRow = nCol = 0;
  CRect grid = g->GetGridRect();
  int client = bRows ? g->CalcClientRowFromPt(pt) : g->CalcClientColFromPt(pt);
  DWORD count = bRows ? g->GetRowCount() : g->GetColCount();
  DWORD n;
  if (client < 0) {
    // beyond the last row (column) shown: after it
    DWORD last = bRows ? g->GetLastVisibleRow() : g->GetLastVisibleCol();
    // The sum is done in 64 bits so that it cannot wrap. With 10 rows and row 10 the last one
    // shown the result is 11, which stands for "after the last row".
    n = std::min<ULONGLONG>(ULONGLONG(last) + 1, ULONGLONG(count) + 1);
  } else {
    BOOL before = bRows ? pt.y < grid.top : pt.x < grid.left;
    // Client index 0 is raised to 1, so that a point over the header never gives the header itself
    // as the drop place.
    n = bRows ? g->GetRow(std::max(client, 1)) : g->GetCol(std::max(client, 1));
    if (before) n = bRows ? g->GetRow(1) : g->GetCol(1);
  }
  (bRows ? nRow : nCol) = std::max<DWORD>(n, 1);
}

// A drag starts only on a header whose whole row or column is selected. FALSE leaves the click
// unused and no drag running.
BOOL CGXGridUserDragSelectRangeImp::OnLButtonDown(CGXGridCore* g, CPoint, UINT, int ht, DWORD nRow, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  if (!p || (ht != GX_CELLHIT && ht != GX_HEADERHIT)) return FALSE;
  const CGXRangeList& sel = p->m_SelRects;
  // A selection that holds cell 0,0 takes in both headers, so it has no single direction to move
  // in.
  if (sel.IsCellInList(0, 0) || !sel.IsCellInList(nRow, nCol)) return FALSE;
  BOOL cols = IsHeaderRow(g, nRow) && !IsHeaderCol(g, nCol) && sel.IsCellInList(0, nCol) && p->GetColDragMove();
  BOOL rows =
      !cols && IsHeaderCol(g, nCol) && !IsHeaderRow(g, nRow) && sel.IsCellInList(nRow, 0) && p->GetRowDragMove();
  if (!rows && !cols) return FALSE;
  // Set before BeginSelectionDrag, so that code called from there already sees a running drag; a
  // refusal takes it back together with nMode, which may have been set by then.
  g->m_selDrag.bDragging = TRUE;
  // The coordinate that is not dragged goes in as 0, and this is how BeginSelectionDrag tells rows
  // from columns.
  if (!g->BeginSelectionDrag(rows ? nRow : 0, cols ? nCol : 0)) {
    g->m_selDrag.bDragging = FALSE;
    g->m_selDrag.nMode = 0;
    return FALSE;
  }
  CWnd* w = g->GridWnd();
  if (w && w->m_hWnd && CWnd::GetCapture() != w) {
    // Scrolling is asked for in the drag direction only, and not when the drag starts in a frozen
    // row or column.
    if (g->HasAutoScrollPlugin())
      g->StartAutoScroll(FALSE, rows && !g->IsFrozenRow(nRow), cols && !g->IsFrozenCol(nCol));
    w->SetCapture();
  }
  return TRUE;
}

// Finds the selected range under the header, asks whether it may be dragged and keeps a copy for
// the moves and the drop. With both coordinates 0 no mode is chosen and the drag is refused.
BOOL CGXGridUserDragSelectRangeImp::BeginSelectionDrag(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  CGXGridParam* p = g->GetParam();
  auto& s = g->m_selDrag;
  s.nDropRow = std::max<DWORD>(nRow, 1);
  s.nDropCol = std::max<DWORD>(nCol, 1);
  POSITION pos = p ? p->m_SelRects.FindRange(nRow, nCol) : nullptr;
  if (!pos) return FALSE;
  const CGXCellRange& r = *p->m_SelRects.GetRange(pos);
  BOOL ok = FALSE;
  if (nRow) {
    s.nMode = 2;
    ok = g->CanDragSelection(r.top, r.bottom);
  } else if (nCol) {
    s.nMode = 1;
    ok = g->CanDragSelection(r.left, r.right);
  }
  if (!ok) return FALSE;
  s.pos = pos;
  // Later steps work with this copy, not with the list entry. It is cut to the grid below: in a
  // grid of 10 rows a selection from row 3 to far beyond the end becomes 3 to 10.
  s.range = r;
  // a rows range may end beyond the rows there are
  if (s.nMode == 2) s.range.bottom = std::min(s.range.bottom, g->GetRowCount());
  else s.range.right = std::min(s.range.right, g->GetColCount());
  g->SetCursorOverride(kDragCursor);
  // Floating and merged cells are not worked out during the drag; DropSelectionDrag and
  // CancelSelectionDrag both release these locks, so a started drag must end in one of them.
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = TRUE;
  return TRUE;
}

BOOL CGXGridUserDragSelectRangeImp::OnMouseMove(CGXGridCore* g, CPoint pt, UINT) {
  auto& s = g->m_selDrag;
  if (!s.bDragging) return FALSE;
  DWORD row, col;
  DropPosition(g, pt, row, col);
  g->MoveSelectionDrag(s.nDropRow, s.nDropCol, row, col);
  return TRUE;
}

BOOL CGXGridUserDragSelectRangeImp::MoveSelectionDrag(CGXGridCore* g, DWORD, DWORD, DWORD nRow, DWORD nCol) {
  auto& s = g->m_selDrag;
  BOOL bRows = s.nMode == 2;
  nRow = std::max<DWORD>(nRow, 1);
  nCol = std::max<DWORD>(nCol, 1);
  // Within the same drop place nothing is done, which keeps the line from flickering on small
  // mouse moves.
  if (bRows ? nRow == s.nDropRow : nCol == s.nDropCol) return TRUE;
  // Hidden before the new place is checked, so no line is left at the old place when the new one
  // is refused or out of view.
  if (s.pLineWnd && s.pLineWnd->m_hWnd) s.pLineWnd->ShowWindow(SW_HIDE);
  s.nDropRow = nRow;
  s.nDropCol = nCol;
  BOOL can =
      bRows ? g->CanDropRows(s.range.top, s.range.bottom, nRow) : g->CanDropCols(s.range.left, s.range.right, nCol);
  if (!can) {
    g->SetCursorOverride(kNoDropCursor);
    return TRUE;
  }
  g->SetCursorOverride(kDragCursor);
  g->UpdateWindow();
  CRect line = DropLine(g, bRows, bRows ? nRow : nCol);
  CWnd* w = g->GridWnd();
  if (line.IsRectEmpty() || !w || !w->m_hWnd) return TRUE;
  // The line window is made at the first place that can show it, then only moved; drop and cancel
  // destroy it.
  if (!s.pLineWnd) {
    // a solid line in the properties' drop-marker colour
    s.pLineWnd = std::make_unique<CGXDragLineWnd>(g);
    s.pLineWnd->m_pen.SetStyle(PS_SOLID);
    if (CGXProperties* props = g->GetParam() ? g->GetParam()->GetProperties() : nullptr)
      s.pLineWnd->m_pen.SetColor(props->GetColor(3));
    if (!s.pLineWnd->CreateLine(w, bRows, line)) {
      // Dropping the failed window lets the next change of place try again; the drag goes on
      // without a line.
      s.pLineWnd.reset();
      return TRUE;
    }
  }
  s.pLineWnd->MoveLine(line);
  s.pLineWnd->ShowWindow(SW_SHOW);
  s.pLineWnd->UpdateWindow();
  return TRUE;
}

BOOL CGXGridUserDragSelectRangeImp::OnLButtonUp(CGXGridCore* g, CPoint pt, UINT) {
  auto& s = g->m_selDrag;
  if (!s.bDragging) return FALSE;
  DWORD row, col;
  DropPosition(g, pt, row, col);
  // Must come before nMode is cleared, since the drop reads it. The drag ends whether or not
  // anything moved.
  g->DropSelectionDrag(s.range.top, s.range.left, row, col);
  s.bDragging = FALSE;
  s.nMode = 0;
  return TRUE;
}

BOOL CGXGridUserDragSelectRangeImp::DropSelectionDrag(CGXGridCore* g, DWORD, DWORD, DWORD nRow, DWORD nCol) {
  auto& s = g->m_selDrag;
  // Released first, so that the early returns below do not leave evaluation locked and MoveRows or
  // MoveCols runs with it on.
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = FALSE;
  g->SetCursorOverride(0);
  BOOL bRows = s.nMode == 2;
  if ((bRows ? nRow : nCol) == 0) return FALSE;
  s.pLineWnd.reset();
  const CGXCellRange r = s.range;
  // CanDropRows (CanDropCols) was also asked during the mouse moves; CanMoveRowsTo (CanMoveColsTo)
  // is asked only here, so a place shown as allowed can still be refused.
  BOOL can = bRows ? g->CanDropRows(r.top, r.bottom, nRow) && g->CanMoveRowsTo(r.top, r.bottom, nRow)
                   : g->CanDropCols(r.left, r.right, nCol) && g->CanMoveColsTo(r.left, r.right, nCol);
  if (!can) return FALSE;
  DWORD first = bRows ? r.top : r.left, last = bRows ? r.bottom : r.right, at = bRows ? nRow : nCol;
  // onto itself or right behind itself: nothing moves
  if ((at >= first && at <= last) || (at >= 2 && at - 1 >= first && at - 1 <= last)) return FALSE;
  // The drop place counts the block at its old position, the move target does not. Rows 3 to 5
  // dropped at 9 get 9 - 3 = 6 and end up as rows 6 to 8, right before the old row 9; dropped at 2
  // they go to 2 unchanged.
  DWORD dest = at > last ? at - (last - first + 1) : at;
  return bRows ? g->MoveRows(first, last, dest, GX_UPDATENOW, 0) : g->MoveCols(first, last, dest, GX_UPDATENOW, 0);
}

// Gives up the drag without moving anything; the drop place keeps its last value, as
// BeginSelectionDrag sets it afresh.
BOOL CGXGridUserDragSelectRangeImp::CancelSelectionDrag(CGXGridCore* g) {
  auto& s = g->m_selDrag;
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = FALSE;
  s.pLineWnd.reset();
  g->SetCursorOverride(0);
  s.bDragging = FALSE;
  s.nMode = 0;
  return TRUE;
}
