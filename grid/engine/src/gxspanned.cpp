// Spanned cells from the core's side: the delegating operations of floating
// and merged cells, the working out of the areas in the panes about to be
// painted or redrawn, and ranges widened by the blocks they touch.
#include <grid/gxcore.h>

#include <algorithm>

// ---- floating cells ----

CGXCellRange* CGXGridCore::GetFloatedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
  // Without its implementation object an operation has a neutral result: no area here, and in the
  // delegates below FALSE or a range left as it was.
  return m_pFloatCellsImp ? m_pFloatCellsImp->GetFloatedCellsRowCol(this, nRow, nCol, range) : nullptr;
}
void CGXGridCore::DelayFloatCells(const CGXCellRange& range, DWORD nMaxCol) {
  if (m_pFloatCellsImp) m_pFloatCellsImp->DelayFloatCells(this, range, nMaxCol);
}
BOOL CGXGridCore::EvalFloatCells(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->EvalFloatCells(this, range, bNoLock, pWiden, bUseLookup) : FALSE;
}
BOOL CGXGridCore::CanFloatCell(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style, BOOL bFloating) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->CanFloatCell(this, pControl, nRow, nCol, style, bFloating) : FALSE;
}
BOOL CGXGridCore::SetFloatedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->SetFloatedCells(this, nTop, nLeft, nBottom, nRight, flags) : FALSE;
}
BOOL CGXGridCore::UpdateFloatedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                     BOOL bCreateHint) {
  return m_pFloatCellsImp ? m_pFloatCellsImp->UpdateFloatedCells(this, nTop, nLeft, nBottom, nRight, flags, bCreateHint)
                          : FALSE;
}
CObject* CGXGridCore::GetFloatCellsPool() {
  if (!m_pParam || !GetFloatCellsMode()) return nullptr;
  // A printout uses its own pool when there is one and otherwise shares the screen's.
  if (m_bPrinting && m_pParam->m_pSpanPrintFloatPool) return m_pParam->m_pSpanPrintFloatPool;
  return m_pParam->m_pSpanFloatPool;
}
void CGXGridCore::ExpandRangeByFloatedCells(CGXCellRange& range) {
  if (m_pFloatCellsImp) m_pFloatCellsImp->ExpandRangeByFloatedCells(this, range);
}

// ---- merged cells ----

CGXCellRange* CGXGridCore::GetMergedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range, int nDirection) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->GetMergedCellsRowCol(this, nRow, nCol, range, nDirection) : nullptr;
}
void CGXGridCore::DelayMergeCells(const CGXCellRange& range, DWORD nMaxRow, DWORD nMaxCol) {
  if (m_pMergeCellsImp) m_pMergeCellsImp->DelayMergeCells(this, range, nMaxRow, nMaxCol);
}
BOOL CGXGridCore::EvalMergeCells(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->EvalMergeCells(this, range, bNoLock, pWiden, bUseLookup) : FALSE;
}
BOOL CGXGridCore::CanMergeCell(CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style, int nDirection) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->CanMergeCell(this, pControl, nRow, nCol, style, nDirection) : FALSE;
}
BOOL CGXGridCore::CanMergeCells(const CGXStyle& a, const CGXStyle& b) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->CanMergeCells(this, a, b) : FALSE;
}
BOOL CGXGridCore::SetMergedCells(int nDirection, DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->SetMergedCells(this, nDirection, nTop, nLeft, nBottom, nRight, flags)
                          : FALSE;
}
BOOL CGXGridCore::UpdateMergedCells(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                    BOOL bCreateHint) {
  return m_pMergeCellsImp ? m_pMergeCellsImp->UpdateMergedCells(this, nTop, nLeft, nBottom, nRight, flags, bCreateHint)
                          : FALSE;
}
void CGXGridCore::ExpandRangeByMergedCells(CGXCellRange& range) {
  if (m_pMergeCellsImp) m_pMergeCellsImp->ExpandRangeByMergedCells(this, range);
}

// ---- both, and covered cells ----

void CGXGridCore::DelaySpannedCells(const CGXCellRange* pRange) {
  // No range means the whole table, for floated and merged cells alike.
  CGXCellRange range = pRange ? *pRange : CGXCellRange().SetTable();
  DelayFloatCells(range);
  DelayMergeCells(range);
}

BOOL CGXGridCore::UpdateCoveredCellsRowCol(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, UINT flags,
                                           BOOL bCreateHint) {
  return m_pCoveredCellsImp
             ? m_pCoveredCellsImp->UpdateCoveredCellsRowCol(this, nTop, nLeft, nBottom, nRight, flags, bCreateHint)
             : FALSE;
}

void CGXGridCore::ExpandRangeByCoveredCells(CGXCellRange& range) {
  if (m_pCoveredCellsImp) m_pCoveredCellsImp->ExpandRangeByCoveredCells(this, range);
}

CGXCellRange* CGXGridCore::GetSpannedCellsRowCol(DWORD nRow, DWORD nCol, CGXCellRange& range) {
  // Covered cells win over merged ones and merged over floated, the order in which
  // ComputeCellFlags looks for a block too.
  if (GetCoveredCellsRowCol(nRow, nCol, range)) return &range;
  if (GetMergedCellsRowCol(nRow, nCol, range, -1)) return &range;
  return GetFloatedCellsRowCol(nRow, nCol, range);
}

void CGXGridCore::ExpandRangeBySpannedCells(CGXCellRange& range) {
  // A block of one kind can bring the range into touch with a block of another, so the passes
  // repeat until nothing grows, 16 at most. Take row 1, columns 1-2: a covered block on rows 1-2
  // of column 1 adds row 2, where a floated area on columns 2-4 widens the range to column 4. The
  // next pass finds a covered block on columns 4-5 of row 1, and the one after it changes nothing
  // and ends the loop.
  if (m_pCoveredCellsImp || m_pMergeCellsImp || m_pFloatCellsImp)
    for (int pass = 0; pass < 16; ++pass) {
      const CGXCellRange before = range;
      ExpandRangeByCoveredCells(range);
      ExpandRangeByMergedCells(range);
      ExpandRangeByFloatedCells(range);
      if (range == before) break;
    }
}

// The rectangle of a cell range grown by every covered, merged and floated
// block it touches (and the blocks those touch).  A range larger than the
// grid can show is widened only where it meets the frozen and scrolling
// panes.
CRect CGXGridCore::CalcSpannedRectFromRange(const CGXCellRange& rangeIn) {
  CGXCellRange range = rangeIn;
  DWORD rows = GetRowCount(), cols = GetColCount();
  range.ExpandToCells(0, 0, rows, cols);
  if (!range.IsValid()) return CRect(0, 0, 0, 0);
  // Only the ends are cut to the grid, so a range wholly outside turns over: with 10 rows, rows
  // 12-15 become 12-10 and give the empty rectangle.
  range.bottom = std::min(range.bottom, rows), range.right = std::min(range.right, cols);
  if (range.top > range.bottom || range.left > range.right) return CRect(0, 0, 0, 0);
  // The range is taken by value, so widening one part leaves the range that the panes are cut from
  // as it was.
  auto widened = [this](CGXCellRange r) {
    ExpandRangeBySpannedCells(r);
    return CalcRectFromRowColRange(r.top, r.left, r.bottom, r.right);
  };
  constexpr ULONGLONG kMaxEdge = 2048;
  // The sum is 64-bit so that two large extents cannot wrap. Rows 1-2000 by columns 1-50 give 1999
  // + 49 = 2048 and are still widened whole; one more row takes the way through the panes.
  if (ULONGLONG(range.bottom - range.top) + (range.right - range.left) <= kMaxEdge) return widened(range);
  DWORD fr = GetFrozenRows(), fc = GetFrozenCols(), lr = GetLastVisibleRow(), lc = GetLastVisibleCol();
  DWORD tr = GetTopRow(), lcol = GetLeftCol();
  // Rows between the frozen ones and the top row are in no pane: with 1 frozen row and top row 50,
  // rows 2-49 are left out. The max keeps a scrolling pane at least one row and column large when
  // the last visible one lies before the first.
  const CGXCellRange panes[4] = {CGXCellRange(0, 0, fr, fc), CGXCellRange(0, lcol, fr, std::max(lcol, lc)),
                                 CGXCellRange(tr, 0, std::max(tr, lr), fc),
                                 CGXCellRange(tr, lcol, std::max(tr, lr), std::max(lcol, lc))};
  CRect all(0, 0, 0, 0);
  for (const CGXCellRange& pane : panes) {
    CGXCellRange part;
    if (!part.IntersectRange(range, pane)) continue;
    CRect r = widened(part);
    if (r.IsRectEmpty()) continue;
    if (all.IsRectEmpty()) all = r;
    else all.UnionRect(&all, &r);
  }
  return all;
}

// ---- working out the areas of what is drawn ----

BOOL CGXGridCore::OnDrawSpannedCells(const CGXCellRange& range, DWORD nFrozenRows, DWORD nFrozenCols, DWORD nTopRow,
                                     DWORD nLeftCol, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock, CGXCellRange* pWiden,
                                     BOOL bUseLookup) {
  return m_pDrawSpannedCellsImp
             ? m_pDrawSpannedCellsImp->OnDrawSpannedCells(this, range, nFrozenRows, nFrozenCols, nTopRow, nLeftCol,
                                                          nLastRow, nLastCol, bNoLock, pWiden, bUseLookup)
             : FALSE;
}

BOOL CGXGridCore::PrepareSpannedRedraw(const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden, BOOL bUseLookup) {
  // Covered cells alone need no working out here; only the merge and float modes do.
  if (!m_pDrawSpannedCellsImp || !(GetMergeCellsMode() || GetFloatCellsMode())) return FALSE;
  return OnDrawSpannedCells(range, GetFrozenRows(), GetFrozenCols(), GetTopRow(), GetLeftCol(), GetLastVisibleRow(),
                            GetLastVisibleCol(), bNoLock, pWiden, bUseLookup);
}

// Cuts the range into the four panes and works out the areas only where they meet it, so
// scrolled-out cells are not asked for. The result tells whether any pane's areas changed.
BOOL CGXDrawSpannedCellsImp::OnDrawSpannedCells(CGXGridCore* g, const CGXCellRange& rangeIn, DWORD fr, DWORD fc,
                                                DWORD nTop, DWORD nLeft, DWORD nLastRow, DWORD nLastCol, BOOL bNoLock,
                                                CGXCellRange* pWiden, BOOL bUseLookup) {
  if (!g->GetMergeCellsMode() && !g->GetFloatCellsMode()) return FALSE;
  CGXCellRange range = rangeIn;
  if (!range.IsCells()) range.ExpandToCells(0, 0, g->GetRowCount(), g->GetColCount());
  const CGXCellRange panes[4] = {CGXCellRange(0, 0, fr, fc), CGXCellRange(0, nLeft, fr, nLastCol),
                                 CGXCellRange(nTop, 0, nLastRow, fc), CGXCellRange(nTop, nLeft, nLastRow, nLastCol)};
  CGXCellRange parts[4];
  BOOL has[4];
  for (int i = 0; i < 4; ++i)
    // a pane whose last row (column) lies before its first is empty
    has[i] = panes[i].top <= nLastRow && panes[i].left <= nLastCol && parts[i].IntersectRange(range, panes[i]);
  BOOL changed = FALSE;
  // The merged cells of all panes are worked out before the first floated ones. Using |= rather
  // than || keeps a change in one pane from skipping the evaluation of the next.
  for (int i = 0; i < 4; ++i)
    if (has[i]) changed |= g->EvalMergeCells(parts[i], bNoLock, pWiden, bUseLookup);
  for (int i = 0; i < 4; ++i)
    if (has[i]) changed |= g->EvalFloatCells(parts[i], bNoLock, pWiden, bUseLookup);
  return changed;
}

// ---- drawing the blocks ----

namespace {

BOOL HasVisibleBorder(const CGXStyle& style, int styleSide) {
  // A PS_NULL border counts as none, so the grid line is drawn in its place. The sides are 0 top,
  // 1 left, 2 bottom and 3 right.
  return style.GetIncludeBorder(styleSide) && style.GetBorder(styleSide).GetStyle() != PS_NULL;
}

CGXControl* ControlOfStyle(CGXGridCore* g, const CGXStyle& s) {
  return g->GetRegisteredControl(s.Has(CGXStyle::incControl) ? s.GetControl() : GX_IDS_CTRL_EDIT);
}

}  // namespace

// Claims the cells of the block that (display indices i, j) opens: every
// cell of it in the painted area gets the block's style and is drawn once,
// through the first; grid lines only on the block's outer edges.
BOOL CGXDrawSpannedCellsImp::ComputeCellFlags(CGXGridCore* g, DrawStruct& ds, DWORD i, DWORD j) {
  const DWORD row = ds.anRows[i], col = ds.anCols[j];
  const size_t k = ds.Index(i, j);
  const BOOL bBottomRight = g->GetParam()->m_bGridLinesBottomRight;
  CGXCellRange b;
  BOOL bCovered = g->GetCoveredCellsRowCol(row, col, b) != nullptr;
  // a merged or floated area gives way to the current cell's active control
  auto activeAt = [&](DWORD r, DWORD c) {
    return g->IsCurrentCell(r, c) && ds.pCurrentControl && ds.pCurrentControl->IsActive();
  };
  if (!bCovered) {
    const BOOL a = activeAt(row, col);
    // Each lookup refills b, and the first one accepted leaves its block there: merged across
    // columns (0), merged down rows (1), then floated. An active current cell is accepted only at
    // the start of the block. In an area over columns 2-5, an active cell in column 3 is refused
    // and stays an ordinary cell, while one in column 2 still opens the block.
    if (!((g->GetMergedCellsRowCol(row, col, b, 0) && (col == b.left || !a)) ||
          (g->GetMergedCellsRowCol(row, col, b, 1) && (row == b.top || !a)) ||
          (g->GetFloatedCellsRowCol(row, col, b) && (col == b.left || !a))))
      return FALSE;
  }
  // The style is that of the block's top left cell, not of this one, because the painted area may
  // begin in the middle of the block.
  if (!ds.apStyles[k]) ds.apStyles[k] = &g->LookupStyleRowCol(b.top, b.left);
  const CGXStyle* s = ds.apStyles[k];
  // the last displayed row and column of the block (an end scrolled out of
  // view stands at the frozen edge)
  DWORD bottom = b.bottom, right = b.right;
  // With 2 frozen rows and top row 10, a block on rows 2-6 ends at row 2 here. b keeps the true
  // end, so the edge tests below see that 2 is not 6 and draw no line at the cut.
  if (bottom > ds.nFrozenRows && bottom < ds.nTopRow) bottom = ds.nFrozenRows;
  if (right > ds.nFrozenCols && right < ds.nLeftCol) right = ds.nFrozenCols;
  auto lastIndex = [](DWORD client, DWORD first, DWORD count) {
    // An end without a client row counts as the last painted index, and a later one is cut to it.
    // With first row 3 and 10 rows painted, client row 7 gives index 4 and client row 20 gives 9.
    if (client == CGXGridCore::GX_INVALID || client < first) return count - 1;
    return (DWORD)std::min<ULONGLONG>(ULONGLONG(count) - 1, ULONGLONG(client) - first);
  };
  const DWORD li = std::max(i, lastIndex(g->GetClientRow(bottom), ds.nFirstRow, ds.nRows));
  const DWORD lj = std::max(j, lastIndex(g->GetClientCol(right), ds.nFirstCol, ds.nCols));
  // Set before the loop because the loop passes over an active current cell, which may be this
  // one. Without the flag DrawCell would not draw the block.
  ds.awFlags[k] = GX_CF_SPANNED;
  for (DWORD i2 = i; i2 <= li; ++i2)
    for (DWORD j2 = j; j2 <= lj; ++j2) {
      if (!bCovered && activeAt(ds.anRows[i2], ds.anCols[j2])) continue;
      const size_t k2 = ds.Index(i2, j2);
      ds.apStyles[k2] = s;
      // The cells other than the opening one are marked so that DrawCell does not paint the block
      // again for each of them.
      ds.awFlags[k2] = WORD(GX_CF_SPANNED | (bCovered ? GX_CF_COVERED : 0) | (k2 != k ? GX_CF_NOTANCHOR : 0));
    }
  // the outer grid lines, on the side the placement flag gives
  if (bBottomRight) {
    // A line belongs only where the last painted column is the block's real right edge, not where
    // the painted area cuts the block. A visible border takes the place of the grid line.
    if (ds.anCols[lj] == b.right)
      for (DWORD i2 = i; i2 <= li; ++i2) ds.Flags(i2, lj) |= HasVisibleBorder(*s, 3) ? GX_CF_RIGHT : GX_CF_VLINE;
    if (ds.anRows[li] == b.bottom)
      for (DWORD j2 = j; j2 <= lj; ++j2) ds.Flags(li, j2) |= HasVisibleBorder(*s, 2) ? GX_CF_BOTTOM : GX_CF_HLINE;
  } else {
    if (ds.anCols[j] == b.left)
      for (DWORD i2 = i; i2 <= li; ++i2) ds.Flags(i2, j) |= HasVisibleBorder(*s, 1) ? GX_CF_LEFT : GX_CF_VLINE;
    if (ds.anRows[i] == b.top)
      for (DWORD j2 = j; j2 <= lj; ++j2) ds.Flags(i, j2) |= HasVisibleBorder(*s, 0) ? GX_CF_TOP : GX_CF_HLINE;
  }
  // the frozen lines along the block's right and bottom edges
  if (ds.anCols[lj] > ds.nHeaderCols && ds.anCols[lj] == ds.nFrozenCols && ds.anCols[lj] == b.right &&
      !HasVisibleBorder(*s, 3))
    for (DWORD i2 = i; i2 <= li; ++i2)
      if (ds.Style(i2, lj)) ds.Flags(i2, lj) |= GX_CF_FROZENCOL;
  // The frozen line is added only for a block that ends on the last frozen row; one that crosses
  // it would be cut through. When the frozen rows are just the headers, say both counts are 1, the
  // first test fails and there is no line.
  if (ds.anRows[li] > ds.nHeaderRows && ds.anRows[li] == ds.nFrozenRows && ds.anRows[li] == b.bottom &&
      !HasVisibleBorder(*s, 2))
    for (DWORD j2 = j; j2 <= lj; ++j2)
      if (ds.Style(li, j2)) ds.Flags(li, j2) |= GX_CF_FROZENROW;
  if (ds.bColor) ds.awFlags[k] |= GX_CF_INTERIOR;
  return TRUE;
}

// Draws a block through its first cell, once in each frozen or scrolling
// pane it reaches, in the rectangle the whole block has from that pane.
BOOL CGXDrawSpannedCellsImp::DrawCell(CGXGridCore* g, DrawStruct& ds, DWORD i, DWORD j) {
  const size_t k = ds.Index(i, j);
  const CGXStyle* cellStyle = ds.apStyles[k];
  if (!cellStyle) return FALSE;
  const WORD flags = ds.awFlags[k];
  const DWORD row = ds.anRows[i], col = ds.anCols[j];
  CDC* pDC = ds.pDC;
  const BOOL printing = g->IsPrinting() || pDC->IsPrinting();
  if (flags & GX_CF_NOTANCHOR) {
    // the current cell inside a merged or floated area keeps its frame
    if (!(flags & GX_CF_COVERED) && !ds.rectCell.IsRectEmpty() && g->IsCurrentCell(row, col) && !printing) {
      // Nothing is painted here; the control and its rectangle are left in ds. The control must be
      // set up for this very cell, as one control may serve many cells.
      CGXControl* c = ControlOfStyle(g, *cellStyle);
      if (c && !c->IsActive() && c->IsInitAt(row, col)) {
        ds.pCurrentControl = c;
        ds.rectCurrentCell = g->SubtractBorders(ds.rectCell, *cellStyle, TRUE);
      }
    }
    return TRUE;
  }
  // FALSE tells the caller that the cell was not drawn as part of a block.
  if (!(flags & GX_CF_SPANNED)) return FALSE;
  CGXCellRange b;
  if (!g->GetCellRangeRowCol(row, col, b)) b = CGXCellRange(row, col);
  const DWORD fr = g->GetRow(g->GetFrozenRows()), fc = g->GetCol(g->GetFrozenCols());
  const DWORD top = g->GetTopRow(), left = g->GetLeftCol();
  // the block cut into its frozen and scrolling panes (an end before its
  // start: the block does not reach the pane)
  struct Pane {
    DWORD top, left, bottom, right;
  };
  // With no frozen columns, 2 frozen rows, top row 10 and left column 1, a block on rows 2-12 of
  // column 3 is drawn twice: row 2 in the third pane and rows 10-12 in the fourth. The first two
  // end at column 0, before the block starts, and are skipped.
  const Pane panes[4] = {{b.top, b.left, std::min(b.bottom, fr), std::min(b.right, fc)},
                         {std::max(b.top, top), b.left, b.bottom, std::min(b.right, fc)},
                         {b.top, std::max(b.left, left), std::min(b.bottom, fr), b.right},
                         {std::max(b.top, top), std::max(b.left, left), b.bottom, b.right}};
  const CGXStyle& s = g->LookupStyleRowCol(b.top, b.left);
  const BOOL bCovered = (flags & GX_CF_COVERED) != 0;
  CGXControl* frame = nullptr;
  // A covered block also counts as current through its top left cell, since the painted area may
  // open it at a later cell.
  if (!printing && (g->IsCurrentCell(row, col) || (bCovered && g->IsCurrentCell(b.top, b.left))))
    frame = ControlOfStyle(g, s);
  BOOL frameDone = FALSE;
  for (const Pane& p : panes) {
    // The last two tests leave out panes that end before the opening cell: a block opened at row
    // 10 does not draw its frozen part again.
    if (p.right < p.left || p.bottom < p.top || p.bottom < row || p.right < col) continue;
    const BOOL limitRows = g->m_bLimitRowHeight, limitCols = g->m_bLimitColWidth;
    // The limits are off while this pane is measured and drawn, and are put back after it and in
    // the handler.
    g->m_bLimitRowHeight = g->m_bLimitColWidth = FALSE;
    int saved = 0;
    try {
      const CRect r = g->CalcRectFromRowColRange(p.top, p.left, p.bottom, p.right, TRUE);
      CRect d = r;
      BOOL clip = g->IsChangedCellsOnly();
      // r is the part in this pane and d the whole block as placed from it, so that contents are
      // laid out over the full block and then clipped. With rows of 20 pixels, a block on rows
      // 2-12 and a pane from row 10 at r.top 100, the 8 rows before it move d.top to 100 - 160 =
      // -60.
      if (b.top < p.top) d.top -= (int)g->CalcSumOfRowHeights(b.top, p.top - 1), clip = TRUE;
      if (b.bottom > p.bottom) d.bottom += (int)g->CalcSumOfRowHeights(p.bottom + 1, b.bottom), clip = TRUE;
      if (b.left < p.left) d.left -= (int)g->CalcSumOfColWidths(b.left, p.left - 1), clip = TRUE;
      if (b.right > p.right) d.right += (int)g->CalcSumOfColWidths(p.right + 1, b.right), clip = TRUE;
      const BOOL oldDrawing = g->m_bOldDrawingUsed;
      if (clip || oldDrawing) {
        saved = pDC->SaveDC();
        // SaveDC gives 0 on failure; the block is then drawn unclipped and nothing is restored.
        if (saved) {
          // The clip region already in the DC is dropped so that part alone limits the drawing;
          // RestoreDC brings it back.
          if (oldDrawing || g->IsChangedCellsOnly()) pDC->SelectClipRgn(nullptr);
          CRect part;
          part.IntersectRect(&r, &ds.rectClip);
          pDC->IntersectClipRect(&part);
        }
      }
      g->m_bDrawSpanned = TRUE;
      g->DrawCellWithControl(pDC, ControlOfStyle(g, s), d, b.top, b.left, s);
      g->m_bDrawSpanned = FALSE;
      // The borders follow the contents so that they lie on top, along the edges of the whole
      // block.
      if (s.Has(CGXStyle::incBorders)) g->DrawCellBorders(pDC, d, s);
      if (frame && !frame->IsActive() && !frameDone) {
        // A covered block is framed as a whole, a merged or floated area only around the current
        // cell itself.
        CRect f = g->SubtractBorders(bCovered ? d : ds.rectCell, s, TRUE);
        if (!f.IsRectEmpty()) frame->DrawFrame(pDC, f);
        // a covered block shows its frame in every pane it reaches
        if (!bCovered) frameDone = TRUE;
      }
    } catch (CException*) {
      g->m_bDrawSpanned = FALSE;
      // The DC, the flag and the limits must be put back before the exception goes on, or later
      // drawing would start from this pane's state.
      if (saved) pDC->RestoreDC(saved);
      g->m_bLimitRowHeight = limitRows, g->m_bLimitColWidth = limitCols;
      throw;
    }
    if (saved) pDC->RestoreDC(saved);
    g->m_bLimitRowHeight = limitRows, g->m_bLimitColWidth = limitCols;
  }
  return TRUE;
}
