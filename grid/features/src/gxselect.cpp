// The selection: the parameter object's list of selected ranges, changed by
// presses, drags and releases of the left button (Ctrl adds, Shift extends
// from the anchor), Shift with the cursor keys, and the program's select
// and deselect.  Only the visible cells whose selected state flips are
// repainted.
#include <grid/gxfeatures.h>
#include <grid/gxstate.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Set by a press that starts or extends a range. Mouse moves are ignored without it, and the
// release clears it except after a Ctrl-click on a cell.
constexpr WORD kInProgress = 0x0002;
constexpr WORD kCtrlAtPress = 0x0080;

// These three read the parameter object without a check, so callers test GetParam() first.
CGXRangeList& List(CGXGridCore* g) { return g->GetParam()->m_SelRects; }
WORD Flags(CGXGridCore* g) { return g->GetParam()->m_wAllowSelection; }
WORD RowMode(CGXGridCore* g) { return g->GetParam()->m_nRowSelectMode; }
// The high bit of GetKeyState tells that the key is down; the low bit is the toggle state and is
// masked out.
BOOL KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// Appends an empty range and makes it the one being extended.
POSITION AddNewRange(CGXGridCore* g) {
  // The new range goes to the tail, where a later Shift press looks for the range to extend.
  g->m_posSelExtend = List(g).AddTail(new CGXCellRange());
  return g->m_posSelExtend;
}

// A null position makes SetSelection take the selection off the screen and empty the list.
void ClearSelection(CGXGridCore* g) { g->SetSelection(nullptr); }

// Calls fn(row, col, rect) for every visible cell in rows t..b, columns l..r
// (header and frozen rows included).
template <class Fn>
void ForVisibleCells(CGXGridCore* g, ULONGLONG t, ULONGLONG l, ULONGLONG b, ULONGLONG r, Fn fn) {
  DWORD lastRow = g->GetLastVisibleRow(), lastCol = g->GetLastVisibleCol();
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  // The last visible row and column may lie beyond the grid's end, so they are limited to the
  // counts before being turned into client positions.
  DWORD crLast = g->GetClientRow(std::min(lastRow, nRows)), ccLast = g->GetClientCol(std::min(lastCol, nCols));
  if (crLast == CGXGridCore::GX_INVALID || ccLast == CGXGridCore::GX_INVALID) return;
  for (DWORD cr = 0; cr <= crLast; ++cr) {
    // The walk goes over client positions and maps each to its grid row, so frozen rows are met
    // although the scrolled rows do not follow on from them.
    DWORD row = g->GetRow(cr);
    if (row < t || row > b || row > nRows) continue;
    for (DWORD cc = 0; cc <= ccLast; ++cc) {
      DWORD col = g->GetCol(cc);
      if (col < l || col > r || col > nCols) continue;
      fn(row, col);
    }
  }
}

// Selected cells are shown inverted, so one call switches a cell's look either way. Callers must
// call it once for a cell whose state flips and not at all for the others.
void Invert(CGXGridCore* g, DWORD row, DWORD col) {
  g->DrawInvertCell(nullptr, row, col, g->CalcRectFromRowColRange(row, col, row, col));
}

// Gives whole rows, columns or the table concrete edges, working on a copy. With first 0 the
// headers at index 0 are included, with 1 they are left out: columns 3 to 4 of 100 rows become
// rows 1 to 100.
CGXCellRange AsCells(CGXGridCore* g, const CGXCellRange& r, DWORD first) {
  CGXCellRange c = r;
  c.ExpandToCells(first, first, g->GetRowCount(), g->GetColCount());
  return c;
}

}  // namespace

void CGXGridUserSelectRangeImp::SetSelection(CGXGridCore* g, POSITION pos, DWORD t, DWORD l, DWORD b, DWORD r) {
  if (!g->GetParam()) return;
  CGXRangeList& list = List(g);
  if (!pos) {
    if (!list.IsEmpty()) {
      // This must come before DeleteAll, because it reads the list to find the cells to invert
      // back.
      g->DoneChangeSelection(TRUE);
      list.DeleteAll();
      g->UpdateExcelLikeFrame();
    }
    // The position belonged to a deleted range and must not be used again.
    g->m_posSelExtend = nullptr;
    return;
  }
  if (RowMode(g) & 3) {
    // The row modes widen a selection to whole rows by setting both columns to 0. In mode 2 a
    // bottom row of 0 gets the largest column number instead, so that a top of 0 does not select
    // the whole table.
    l = r = 0;
    if (RowMode(g) == 2 && b == 0) l = r = 0xFFFFFFFF;
  }
  // Pending painting is finished while the list still holds the old selection, so the inversion
  // that follows works on pixels that match it.
  g->UpdateWindow();
  if (t > b) std::swap(t, b);
  if (l > r) std::swap(l, r);
  // Runs while the range still has its old extent, since it compares the old state of the cells
  // with the coming one.
  g->PrepareChangeSelection(pos, t, l, b, r, TRUE);
  CGXCellRange* range = list.GetRange(pos);
  // A 0 stands for the whole extent in the other direction: 0, 0 is the table, top 0 whole
  // columns, left 0 whole rows. So 0, 3, 0, 5 selects columns 3 to 5.
  if (t == 0 && l == 0) range->SetTable();
  else if (t == 0) range->SetCols(l, r);
  else if (l == 0) range->SetRows(t, b);
  else range->SetCells(t, l, b, r);
  g->UpdateExcelLikeFrame();
}

// Inverts the visible cells whose state will flip when the range at pos takes the new extent. It
// does not change the list; SetSelection does that right afterwards.
void CGXGridUserSelectRangeImp::PrepareChangeSelection(CGXGridCore* g, POSITION pos, DWORD top, DWORD left,
                                                       DWORD bottom, DWORD right, BOOL) {
  CGXGridParam* p = g->GetParam();
  if (!p || p->m_bLockRedraw) return;
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = TRUE;
  CGXRangeList& list = List(g);
  DWORD nRows = g->GetRowCount(), nCols = g->GetColCount();
  CGXCellRange old;
  // A range just added is still empty and has no old extent, so just the new one is looked at.
  if (CGXCellRange* r = pos ? list.GetRange(pos) : nullptr; r && r->IsValid()) {
    old = *r;
    old.ExpandToCells(0, 0, nRows, nCols);
  }
  ULONGLONG t = std::min(top, bottom), l = std::min(left, right);
  // Top 0 reaches down to the last row and left 0 across to the last column. Columns 3 to 5 given
  // as 0, 3, 0, 5 cover rows 0 to 100 in a grid of 100 rows.
  ULONGLONG b = t == 0 ? nRows : std::max(top, bottom), rr = l == 0 ? nCols : std::max(left, right);
  ULONGLONG vt = t, vl = l, vb = b, vr = rr;
  // The area walked encloses both extents, because cells may leave the selection as well as join
  // it.
  if (old.IsValid()) {
    vt = std::min<ULONGLONG>(vt, old.top);
    vl = std::min<ULONGLONG>(vl, old.left);
    vb = std::max<ULONGLONG>(vb, old.bottom);
    vr = std::max<ULONGLONG>(vr, old.right);
  }
  ForVisibleCells(g, vt, vl, vb, vr, [&](DWORD row, DWORD col) {
    BOOL was = list.IsCellInList(row, col);
    // The cell will be selected if the new extent or another range holds it; pos itself is left
    // out of the list test. Growing rows 2 to 4 into 2 to 6 thus flips rows 5 and 6, except for
    // cells another range already selects.
    BOOL will = (row >= t && row <= b && col >= l && col <= rr) || list.IsCellInList(row, col, pos);
    if (!was != !will) Invert(g, row, col);
  });
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = FALSE;
}

// The counterpart of PrepareChangeSelection for a list that has already changed: it compares the
// list with the copy in pOld, where null counts as an empty selection.
void CGXGridUserSelectRangeImp::UpdateSelectRange(CGXGridCore* g, const CGXCellRange& range, const CGXRangeList* pOld,
                                                  BOOL) {
  CGXGridParam* p = g->GetParam();
  if (!p) return;
  CGXRangeList& list = List(g);
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = TRUE;
  if (!p->m_bLockRedraw) {
    CGXCellRange r = AsCells(g, range, 0);
    CGXRangeList empty;
    const CGXRangeList& before = pOld ? *pOld : empty;
    ForVisibleCells(g, r.top, r.left, r.bottom, r.right, [&](DWORD row, DWORD col) {
      if (!before.IsCellInList(row, col) != !list.IsCellInList(row, col)) Invert(g, row, col);
    });
  }
  g->UpdateExcelLikeFrame();
  // The last range becomes the one to extend, with its top left corner as the anchor, so a
  // following Shift press continues from it.
  g->m_posSelExtend = list.GetTailPosition();
  if (CGXCellRange* last = g->m_posSelExtend ? list.GetRange(g->m_posSelExtend) : nullptr) {
    g->m_nSelAnchorRow = g->m_nLastMoveRow = last->top;
    g->m_nSelAnchorCol = g->m_nLastMoveCol = last->left;
  }
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = FALSE;
}

// Inverts the selected visible cells back before the list is emptied. It walks cells and not
// ranges, so a cell in two overlapping ranges is inverted once.
void CGXGridUserSelectRangeImp::DoneChangeSelection(CGXGridCore* g, BOOL) {
  CGXGridParam* p = g->GetParam();
  if (!p || p->m_bLockRedraw) return;
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = TRUE;
  CGXRangeList& list = List(g);
  ForVisibleCells(g, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, [&](DWORD row, DWORD col) {
    if (list.IsCellInList(row, col)) Invert(g, row, col);
  });
  g->m_bLockEvalFloat = g->m_bLockEvalMerge = FALSE;
}

// Changes just the list and paints nothing. Deselecting replaces each range that meets the given
// one by the pieces left around it.
BOOL CGXGridUserSelectRangeImp::StoreSelectRange(CGXGridCore* g, const CGXCellRange& range, BOOL bSelect) {
  if (!g->GetParam() || !range.IsValid()) return FALSE;
  CGXRangeList& list = List(g);
  if (bSelect) {
    list.AddRange(range);
    return TRUE;
  }
  CGXCellRange d = AsCells(g, range, 1);
  // ranges appended while walking are visited too (they cannot intersect d)
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION cur = pos;
    // A copy is taken because the original is deleted below, after its pieces have been added.
    CGXCellRange s = *list.GetRange(cur);
    list.GetNext(pos);
    CGXCellRange e = AsCells(g, s, 1), i;
    if (!s.IsValid() || !i.IntersectRange(d, e)) continue;
    // Pieces stay whole rows or columns if both ranges are of that kind; otherwise they become
    // plain cells.
    BOOL rows = range.IsRows() && (s.IsRows() || s.IsTable());
    BOOL cols = range.IsCols() && (s.IsCols() || s.IsTable());
    CGXCellRange piece;
    // Taking cell 3,3 out of cells 1,1 to 5,5 leaves rows 1 to 2, rows 4 to 5, columns 1 to 2 and
    // columns 4 to 5 of that block. The pieces overlap at the corners, which does not matter to a
    // test of whether a cell is in the list.
    if (i.top > e.top)
      list.AddRange(rows ? piece.SetRows(e.top, i.top - 1) : piece.SetCells(e.top, e.left, i.top - 1, e.right));
    if (i.bottom < e.bottom)
      list.AddRange(rows ? piece.SetRows(i.bottom + 1, e.bottom)
                         : piece.SetCells(i.bottom + 1, e.left, e.bottom, e.right));
    if (i.left > e.left)
      list.AddRange(cols ? piece.SetCols(e.left, i.left - 1) : piece.SetCells(e.top, e.left, e.bottom, i.left - 1));
    if (i.right < e.right)
      list.AddRange(cols ? piece.SetCols(i.right + 1, e.right) : piece.SetCells(e.top, i.right + 1, e.bottom, e.right));
    // The range being extended is about to be deleted, so its position is dropped first.
    if (g->m_posSelExtend == cur) g->m_posSelExtend = nullptr;
    list.DeleteAt(cur);
  }
  return TRUE;
}

void CGXGridUserSelectRangeImp::SelectRange(CGXGridCore* g, const CGXCellRange& range, BOOL bSelect, BOOL bUpdate) {
  if (!g->GetParam()) return;
  CGXRangeList before;
  // The copy has to be made before the change; UpdateSelectRange needs it to see which cells
  // flipped.
  g->CopySelectedRanges(before, FALSE);
  if (g->StoreSelectRange(range, bSelect)) {
    g->RedrawSelectionHeaders(&range, FALSE, FALSE);
    if (bUpdate) g->UpdateSelectRange(range, &before, TRUE);
  }
}

void CGXGridUserSelectRangeImp::OnLButtonDown(CGXGridCore* g, CPoint& pt, UINT& flags, int&, DWORD& nRow, DWORD& nCol) {
  if (!g->GetParam()) return;
  CGXRangeList& list = List(g);
  WORD sel = Flags(g);
  DWORD hr = g->GetHeaderRows(), hc = g->GetHeaderCols();
  // the top-left corner cell toggles the table
  if (nRow == 0 && nCol == 0) {
    if (!(sel & 0x04) || !g->CanChangeSelection(0, 0, flags, pt.x, pt.y)) return;
    // Another selection is cleared first, and the table is then selected. If the table is selected
    // already it stays for the moment, and the call below deselects it.
    if (g->NotifySelectionChanged(nullptr, TRUE, FALSE) && !list.IsCellInList(0, 0)) {
      ClearSelection(g);
      g->RedrawSelectionHeaders(nullptr, TRUE, FALSE);
    }
    CGXCellRange table;
    table.SetTable();
    g->SelectRange(table, !list.IsCellInList(0, 0), TRUE);
    return;
  }
  BOOL inRowHeaders = nCol <= hc && nRow > hr, inColHeaders = nRow <= hr && nCol > hc;
  BOOL inCells = nRow > hr && nCol > hc;
  BOOL ctrl = (flags & MK_CONTROL) && (sel & 0x10), shift = (flags & MK_SHIFT) && (sel & 0x20);
  WORD rm = RowMode(g);
  // Row mode bit 2 takes both keys whatever the flags 0x10 and 0x20 say; bit 1 alone ignores them.
  if (rm & 2) {
    ctrl = (flags & MK_CONTROL) != 0;
    shift = (flags & MK_SHIFT) != 0;
  } else if (rm & 1) {
    ctrl = shift = FALSE;
  }
  if ((sel & 0xFF) == 0 || !g->CanChangeSelection(nRow, nCol, flags, pt.x, pt.y)) return;
  if (!shift && !ctrl) {
    if (g->NotifySelectionChanged(nullptr, TRUE, FALSE)) {
      ClearSelection(g);
      g->RedrawSelectionHeaders(nullptr, TRUE, FALSE);
    }
  } else if (ctrl && !shift && list.IsEmpty()) {
    DWORD r = 0, c = 0;
    if (g->GetCurrentCell(r, c) && !(r == nRow && c == nCol) && !(rm & 3)) {
      CGXCellRange cur(r, c);
      if (g->NotifySelectionChanged(&cur, TRUE, FALSE)) {
        g->SelectRange(cur, TRUE, TRUE);
        g->RedrawSelectionHeaders(&cur, TRUE, FALSE);
      }
    }
  }
  // Flag 0x01 allows ranges from the row headers, 0x02 from the column headers and 0x08 from the
  // cells. A plain press has already cleared the old selection by then.
  if (!((inRowHeaders && (sel & 0x01)) || (inColHeaders && (sel & 0x02)) || (inCells && (sel & 0x08)))) return;
  if (shift) {
    // Without a selection the current cell is the anchor, or cell 1,1 if there is none. Otherwise
    // the last range is extended from the anchor it has: anchor 2,2 and a Shift press on 5,4
    // select rows 2 to 5 of columns 2 to 4.
    if (list.IsEmpty()) {
      AddNewRange(g);
      DWORD r = 1, c = 1;
      if (!g->GetCurrentCell(r, c)) r = c = 1;
      g->m_nSelAnchorRow = r;
      g->m_nSelAnchorCol = c;
    } else {
      g->m_posSelExtend = list.GetTailPosition();
    }
    CGXCellRange ext(g->m_nSelAnchorRow, g->m_nSelAnchorCol, nRow, nCol);
    if (g->NotifySelectionChanged(&ext, TRUE, FALSE)) {
      g->SetSelection(g->m_posSelExtend, g->m_nSelAnchorRow, g->m_nSelAnchorCol, nRow, nCol);
      g->RedrawSelectionHeaders(list.GetRange(g->m_posSelExtend), TRUE, FALSE);
    }
    g->m_wMouseActionFlags |= kInProgress;
    return;
  }
  POSITION pos = AddNewRange(g);
  g->m_nSelAnchorRow = nRow;
  g->m_nSelAnchorCol = nCol;
  g->m_wMouseActionFlags |= kInProgress;
  if (inCells && !(rm & 3)) return;  // the range stays empty until the mouse moves
  CGXCellRange first;
  if (rm & 1) first.SetRows(nRow, nRow);
  else if (inColHeaders) first.SetCols(nCol, nCol);
  else if (inRowHeaders) first.SetRows(nRow, nRow);
  else first.SetCells(nRow, nCol, nRow, nCol);
  if (g->NotifySelectionChanged(&first, TRUE, FALSE)) {
    // Whole columns and rows are passed with zeros for the other direction, as SetSelection
    // expects. In row mode 2 a single cell is passed, and SetSelection widens it to its row.
    if (first.IsCols()) g->SetSelection(pos, 0, first.left, 0, first.right);
    else if (first.IsRows()) g->SetSelection(pos, first.top, 0, first.bottom, 0);
    else g->SetSelection(pos, first.top, first.left, first.bottom, first.right);
    g->RedrawSelectionHeaders(list.GetRange(pos), TRUE, FALSE);
  }
}

BOOL CGXGridUserSelectRangeImp::OnMouseMove(CGXGridCore* g, CPoint&, UINT&, DWORD& nRow, DWORD& nCol) {
  if (!g->GetParam() || !Flags(g) || !(g->m_wMouseActionFlags & kInProgress)) return FALSE;
  DWORD hr = g->GetHeaderRows(), hc = g->GetHeaderCols();
  DWORD t, l, b, r;
  if (RowMode(g) & 1) {
    t = b = nRow;
    // The anchor decides the kind of range for the whole drag: from a column header it stays whole
    // columns, from a row header whole rows. The moving end is kept out of the headers.
    l = r = 0;
  } else if (g->m_nSelAnchorRow <= hr) {
    t = b = 0;
    l = g->m_nSelAnchorCol;
    r = std::max(nCol, hc + 1);
  } else if (g->m_nSelAnchorCol <= hc) {
    l = r = 0;
    t = g->m_nSelAnchorRow;
    b = std::max(nRow, hr + 1);
  } else {
    nRow = std::max(nRow, hr + 1);
    nCol = std::max(nCol, hc + 1);
    t = g->m_nSelAnchorRow;
    l = g->m_nSelAnchorCol;
    b = nRow;
    r = nCol;
  }
  POSITION pos = g->m_posSelExtend;
  // The position can be gone if the range was dropped in the meantime. A refused notification
  // leaves the selection as it was before this move.
  if (pos) {
    CGXCellRange range;
    if (t == 0) range.SetCols(std::min(l, r), std::max(l, r));
    else if (l == 0) range.SetRows(std::min(t, b), std::max(t, b));
    else range.SetCells(std::min(t, b), std::min(l, r), std::max(t, b), std::max(l, r));
    if (g->NotifySelectionChanged(&range, TRUE, FALSE)) {
      g->SetSelection(pos, t, l, b, r);
      g->RedrawSelectionHeaders(List(g).GetRange(pos), TRUE, FALSE);
    }
  }
  return TRUE;
}

void CGXGridUserSelectRangeImp::OnLButtonUp(CGXGridCore* g, CPoint&, UINT&) {
  CGXGridParam* p = g->GetParam();
  if (!p || !Flags(g) || !(g->m_wMouseActionFlags & kInProgress)) return;
  // a Ctrl-click that picks a cell stays a selection for the release's hit
  // state (the grid clears the flags after it)
  DWORD ar = g->m_nSelAnchorRow, ac = g->m_nSelAnchorCol;
  // A click ends on the cell it began on, outside the row modes and not in row or column 0.
  BOOL click = !(RowMode(g) & 3) && g->m_nLastMoveRow == ar && g->m_nLastMoveCol == ac && ar > 0 && ac > 0;
  BOOL ctrlClick = click && (g->m_wMouseActionFlags & kCtrlAtPress);
  if (!ctrlClick) g->m_wMouseActionFlags &= ~kInProgress;
  if (ar == 0 && ac == 0) return;
  if (click) {
    if (ctrlClick) {
      CGXCellRange cell(ar, ac);
      if (g->m_posSelExtend && g->NotifySelectionChanged(&cell, FALSE, FALSE)) {
        // The press left this range empty, so a Ctrl-click fills in its single cell here.
        g->SetSelection(g->m_posSelExtend, ar, ac, ar, ac);
        g->RedrawSelectionHeaders(&cell, FALSE, FALSE);
      }
    } else if (!p->m_bExcelLikeCurrentCell) {
      // A plain click selects nothing, so the empty range added by the press goes away too.
      ClearSelection(g);
    }
    return;
  }
  g->RedrawSelectionHeaders(g->m_posSelExtend ? List(g).GetRange(g->m_posSelExtend) : nullptr, FALSE, FALSE);
}

BOOL CGXGridUserSelectRangeImp::OnLButtonClickedRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, UINT, CPoint) {
  if (!g->GetParam() || !KeyHeld(VK_CONTROL)) return FALSE;
  CGXRangeList& list = List(g);
  DWORD hr = g->GetHeaderRows(), hc = g->GetHeaderCols();
  // The range added by the press is left out of the test: the click deselects just what another
  // range had selected before.
  if (!list.IsCellInList(nRow, nCol, g->m_posSelExtend)) return FALSE;
  CGXCellRange whole;
  if (nCol <= hc) whole.SetRows(nRow, nRow);
  else if (nRow <= hr) whole.SetCols(nCol, nCol);
  else return FALSE;
  g->m_posSelExtend = nullptr;
  g->SelectRange(whole, FALSE, TRUE);
  return TRUE;
}

BOOL CGXGridUserSelectRangeImp::MoveCurrentCellEx(CGXGridCore* g, int direction, DWORD nCell) {
  if (!g->GetParam()) return g->MoveCurrentCell(direction, nCell, TRUE);
  CGXRangeList& list = List(g);
  BOOL shift = KeyHeld(VK_SHIFT) && (Flags(g) & 0x40);
  WORD rm = RowMode(g);
  DWORD r0 = 0, c0 = 0, r = 0, c = 0;
  if (rm & 3) {
    if (!g->GetCurrentCell(r0, c0)) return FALSE;
    BOOL two = (rm & 2) != 0;
    // Starts a fresh range at the current cell. In row mode 2 this happens on each move without
    // Shift, in mode 1 just when there is no range to extend.
    if (!g->m_posSelExtend || (two && !shift)) {
      if (!g->NotifySelectionChanged(nullptr, TRUE, FALSE)) return FALSE;
      ClearSelection(g);
      g->RedrawSelectionHeaders(nullptr, TRUE, FALSE);
      AddNewRange(g);
      g->m_nSelAnchorRow = r0;
      g->m_nSelAnchorCol = c0;
    }
    if (!g->NotifySelectionChanged(list.GetRange(g->m_posSelExtend), FALSE, TRUE)) return FALSE;
    g->MoveCurrentCell(direction, nCell, TRUE);
    g->GetCurrentCell(r, c);
    // The move may have changed the selection and dropped the position, so it is tested again.
    if (!g->m_posSelExtend) AddNewRange(g);
    // With the anchor in row 3, Shift and a move to row 5 select rows 3 to 5 in mode 2; without
    // Shift, or in mode 1, just row 5 is selected.
    DWORD t = two && shift ? g->m_nSelAnchorRow : r;
    g->SetSelection(g->m_posSelExtend, t, 0, r, 0);
    g->m_nLastMoveRow = r;
    g->m_nLastMoveCol = c;
    g->RedrawSelectionHeaders(list.GetRange(g->m_posSelExtend), FALSE, TRUE);
    if (!two || !shift) {
      g->m_nSelAnchorRow = r;
      g->m_nSelAnchorCol = c;
    }
    return TRUE;
  }
  if (!shift) {
    BOOL b = g->MoveCurrentCell(direction, nCell, TRUE);
    // Forgetting the range makes the next Shift move begin a new one from the cell reached here.
    g->m_posSelExtend = nullptr;
    return b;
  }
  if (!g->GetCurrentCell(r0, c0)) return FALSE;
  if (!g->m_posSelExtend) {
    if (!g->CanChangeSelection(r0, c0, 0, 0, 0) || !g->NotifySelectionChanged(nullptr, TRUE, FALSE)) return FALSE;
    ClearSelection(g);
    g->RedrawSelectionHeaders(nullptr, TRUE, FALSE);
    AddNewRange(g);
    g->m_nSelAnchorRow = r0;
    g->m_nSelAnchorCol = c0;
  }
  if (!g->NotifySelectionChanged(list.GetRange(g->m_posSelExtend), FALSE, TRUE)) return FALSE;
  if (!g->MoveCurrentCell(direction, nCell, FALSE)) return FALSE;
  g->GetCurrentCell(r, c);
  if (!g->m_posSelExtend) AddNewRange(g);
  // The range is laid anew between the fixed anchor and the current cell, so moving back toward
  // the anchor shrinks it.
  g->SetSelection(g->m_posSelExtend, g->m_nSelAnchorRow, g->m_nSelAnchorCol, r, c);
  g->m_nLastMoveRow = r;
  g->m_nLastMoveCol = c;
  g->RedrawSelectionHeaders(list.GetRange(g->m_posSelExtend), FALSE, TRUE);
  return TRUE;
}

int DrawTextInLines(CDC* pDC, LPCTSTR pszText, int nCount, const CRect& rect, UINT nFormat, LPCRECT pClip) {
  // Without a clip rectangle the text is clipped to the rectangle it is laid out in.
  const CRect clip = pClip ? CRect(*pClip) : rect;
  return GXGetDrawingAndFormatting()->DrawTextLines(pDC, pszText, nCount, rect, nFormat, &clip);
}
