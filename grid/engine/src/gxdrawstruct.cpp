// One paint pass over a block of display rows and columns: the DrawStruct
// is filled with the block's rows, columns, positions, composed styles and
// cell flags; interiors are painted in runs, each cell through its control
// (spanned blocks through the spanned-cells drawing), then the grid lines
// and borders joined into runs, the area beyond the cells and the
// inversion of the selected cells.
#include <grid/gxcore.h>
#include <grid/gxstate.h>

#include <algorithm>
#include <vector>

namespace {

// Style border indices (top, left, bottom, right) of the flag sides.
constexpr int kStyleSide[4] = {1, 3, 0, 2};  // left, right, top, bottom
constexpr WORD kSideBit[4] = {GX_CF_LEFT, GX_CF_RIGHT, GX_CF_TOP, GX_CF_BOTTOM};

BOOL VisibleBorder(const CGXStyle& style, int styleSide) {
  return style.GetIncludeBorder(styleSide) && style.GetBorder(styleSide).GetStyle() != PS_NULL;
}

// Whether the grid is the only one that shows its parameter object's cells.
bool OnlyView(CGXGridCore& g) {
  const auto& grids = GXGetAppData()->m_mapGrids;
  auto it = grids.find(g.GetParam());
  return it == grids.end() || it->second.size() <= 1;
}

// A changed cell inside a covered, merged or floated area repaints the whole
// area: each of its rows from the area's first column on (a row above the
// changed one would else keep its old pixels where the area is drawn over
// it). The display index each row is drawn from, nCols where none; empty
// without such areas.
std::vector<DWORD> ChangedSpanStarts(CGXGridCore& g, const DrawStruct& ds) {
  std::vector<DWORD> from;
  if (!g.m_pDrawSpannedCellsImp) return from;
  for (DWORD i = 0; i < ds.nRows; ++i)
    for (DWORD j = 0; j < ds.nCols; ++j) {
      const DWORD row = ds.anRows[i], col = ds.anCols[j];
      CGXCellRange b;
      if (!row || !col || !g.GetUpdateFlag(row, col) || !g.GetSpannedCellsRowCol(row, col, b) || b.top == b.bottom)
        continue;
      if (from.empty()) from.assign(ds.nRows, ds.nCols);
      for (DWORD i2 = 0; i2 < ds.nRows; ++i2) {
        if (ds.anRows[i2] < b.top || ds.anRows[i2] > b.bottom) continue;
        for (DWORD j2 = 0; j2 < ds.nCols; ++j2)
          if (ds.anCols[j2] >= b.left && ds.anCols[j2] <= b.right) {
            from[i2] = std::min(from[i2], j2);
            break;
          }
      }
    }
  return from;
}

}  // namespace

int CGXGridCore::DrawnRowHeight(DWORD nRow) {
  if (nRow == 0 && !m_bPrinting && m_pParam && m_pParam->GetProperties() && !m_pParam->GetProperties()->GetColHeaders())
    return 0;
  return GetRowHeight(nRow);
}

int CGXGridCore::DrawnColWidth(DWORD nCol) {
  if (nCol == 0 && !m_bPrinting && m_pParam && m_pParam->GetProperties() && !m_pParam->GetProperties()->GetRowHeaders())
    return 0;
  return GetColWidth(nCol);
}

// The display rows and columns under the rectangle's top-left corner and
// under its bottom-right corner minus one pixel, clamped to the last ones.
BOOL CGXGridCore::CalcDrawBlock(const CRect& rect, DWORD& r0, DWORD& c0, DWORD& r1, DWORD& c1) {
  CRect g = GetGridRect();
  auto walk = [&](BOOL bRows, LONGLONG start, LONG from, LONG to, DWORD& first, DWORD& last) {
    const DWORD count = bRows ? GetRowCount() : GetColCount();
    const DWORD lastShown = bRows ? GetClientRow(count) : GetClientCol(count);
    LONGLONG at = start;
    BOOL found = FALSE;
    first = last = 0;
    for (DWORD p = 0;; ++p) {
      // rows that take no room are passed in runs
      if (const DWORD q = PastEmptyPositions(bRows, p, lastShown); q != p) last = q - 1, p = q;
      DWORD n = bRows ? GetRow(p) : GetCol(p);
      if (n > count || n == GX_INVALID) break;
      int size = bRows ? DrawnRowHeight(n) : DrawnColWidth(n);
      if (!found && at + size > from) first = p, found = TRUE;
      last = p;
      at += size;
      if (at >= to && found) break;
    }
    if (!found) first = last;
  };
  walk(TRUE, g.top, rect.top, rect.bottom, r0, r1);
  walk(FALSE, g.left, rect.left, rect.right, c0, c1);
  return TRUE;
}

// ---- the pass ----

void CGXGridCore::DrawGridArea(DWORD nFirstRow, DWORD nFirstCol, DWORD nLastRow, DWORD nLastCol, CDC* pDC) {
  if (!m_pParam || nLastRow < nFirstRow || nLastCol < nFirstCol) return;
  // a grid given covered, merged or floating cells draws their blocks
  if (!m_pDrawSpannedCellsImp && (m_pCoveredCellsImp || m_pMergeCellsImp || m_pFloatCellsImp)) EnableDrawSpannedCells();
  DrawStruct ds;
  ++m_nDrawNesting;
  m_DrawStack.AddHead(m_pDrawStruct);
  m_pDrawStruct = &ds;
  try {
    CGXProperties* props = m_pParam->GetProperties();
    const BOOL bBlackWhite = m_bPrinting && props && props->GetBlackWhite();
    ds.nRows = nLastRow - nFirstRow + 1;
    ds.nCols = nLastCol - nFirstCol + 1;
    ds.nTopRow = GetTopRow();
    ds.nLeftCol = GetLeftCol();
    ds.nFrozenCols = GetFrozenCols();
    ds.nFrozenRows = GetFrozenRows();
    ds.nHeaderCols = GetHeaderCols();
    ds.nHeaderRows = GetHeaderRows();
    ds.nFirstRow = nFirstRow, ds.nFirstCol = nFirstCol, ds.nLastRow = nLastRow, ds.nLastCol = nLastCol;
    ds.pDC = pDC;
    pDC->GetClipBox(&ds.rectClip);
    ds.bDrawSelection = !m_bPrinting && !pDC->IsPrinting() && m_pParam->m_SelRects.GetCount() > 0;
    ds.bColor = !bBlackWhite;
    ds.rgbBackground =
        bBlackWhite ? RGB(255, 255, 255) : ResolveSysColor(GetStandardStyle().GetInterior().GetBkColor());

    // positions: summed once for the pass
    CRect g = GetGridRect();
    LONGLONG y = g.top, x = g.left;
    for (DWORD p = 0; (p = PastEmptyPositions(TRUE, p, nFirstRow)) < nFirstRow; ++p) y += DrawnRowHeight(GetRow(p));
    for (DWORD p = 0; (p = PastEmptyPositions(FALSE, p, nFirstCol)) < nFirstCol; ++p) x += DrawnColWidth(GetCol(p));
    ds.xOrigin = ds.x = (int)std::clamp<LONGLONG>(x, INT_MIN / 2, INT_MAX / 2);
    ds.yOrigin = ds.y = (int)std::clamp<LONGLONG>(y, INT_MIN / 2, INT_MAX / 2);
    const DWORD rows = GetRowCount(), cols = GetColCount();
    ds.anRows.resize(ds.nRows + 1), ds.anHeights.resize(ds.nRows), ds.anTops.resize(ds.nRows);
    ds.anCols.resize(ds.nCols + 1), ds.anWidths.resize(ds.nCols), ds.anLefts.resize(ds.nCols);
    for (DWORD i = 0; i < ds.nRows; ++i) {
      ds.anRows[i] = GetRow(nFirstRow + i);
      ds.anHeights[i] = DrawnRowHeight(ds.anRows[i]);
      ds.anTops[i] = ds.y;
      ds.y += ds.anHeights[i];
    }
    DWORD next = GetRow(nLastRow + 1);
    ds.anRows[ds.nRows] = next <= rows ? next : 0;
    for (DWORD j = 0; j < ds.nCols; ++j) {
      ds.anCols[j] = GetCol(nFirstCol + j);
      ds.anWidths[j] = DrawnColWidth(ds.anCols[j]);
      ds.anLefts[j] = ds.x;
      ds.x += ds.anWidths[j];
    }
    next = GetCol(nLastCol + 1);
    ds.anCols[ds.nCols] = next <= cols ? next : 0;
    ds.apStyles.assign(size_t(ds.nRows) * ds.nCols, nullptr);
    ds.awFlags.assign(size_t(ds.nRows) * ds.nCols, 0);

    // the current cell's style and control are looked up again
    auto inBlock = [&](DWORD r, DWORD c, DWORD& i, DWORD& j) {
      for (i = 0; i < ds.nRows && ds.anRows[i] != r; ++i) {}
      for (j = 0; j < ds.nCols && ds.anCols[j] != c; ++j) {}
      return i < ds.nRows && j < ds.nCols;
    };
    DWORD ci = 0, cj = 0;
    const BOOL bCurrentHere = m_bCurrentCell && inBlock(m_nCurRow, m_nCurCol, ci, cj);
    if (bCurrentHere) FreeCurrentCellStyle(TRUE);

    // composed up front when the parameter object asks so
    if (m_pParam->m_wComposeFirstMode == 1)
      for (DWORD i = 0; i < ds.nRows; ++i)
        for (DWORD j = 0; j < ds.nCols; ++j)
          if (ds.anHeights[i] > 0 && ds.anWidths[j] > 0)
            ds.apStyles[ds.Index(i, j)] = &LookupStyleRowCol(ds.anRows[i], ds.anCols[j]);

    // changed values change the floating texts and merged areas around them
    if (GetFloatCellsMode() || GetMergeCellsMode())
      for (DWORD i = 0; i < ds.nRows; ++i)
        for (DWORD j = 0; j < ds.nCols; ++j)
          if (ds.anRows[i] && ds.anCols[j] && GetUpdateFlag(ds.anRows[i], ds.anCols[j])) {
            const CGXCellRange cell(ds.anRows[i], ds.anCols[j]);
            if (GetFloatCellsMode()) DelayFloatCells(cell);
            if (GetMergeCellsMode()) DelayMergeCells(cell);
          }

    PrepareSpannedDrawStruct(ds);

    if (bCurrentHere && !m_bPrinting && !pDC->IsPrinting()) ds.pCurrentControl = GetControl(m_nCurRow, m_nCurCol);
    // Only what changed: a row is drawn from its first changed cell on (a
    // changed text may reach into the cells after it, a block drawn from an
    // earlier row reaches into it); the cells before it keep what the screen
    // shows and are listed so.
    const BOOL printing = m_bPrinting || pDC->IsPrinting();
    const BOOL bChangedOnly = m_bChangedCellsOnly && !printing;
    std::vector<char> rowDrawn(ds.nRows, !bChangedOnly);
    std::vector<DWORD> spanFrom;
    if (bChangedOnly) spanFrom = ChangedSpanStarts(*this, ds);
    for (DWORD i = 0; i < ds.nRows; ++i) {
      BOOL bFrom = !bChangedOnly;
      for (DWORD j = 0; j < ds.nCols; ++j) {
        if (!bFrom)
          bFrom = (ds.Flags(i, j) & GX_CF_SPANNED) || (!spanFrom.empty() && j >= spanFrom[i]) ||
                  (ds.anRows[i] && ds.anCols[j] && GetUpdateFlag(ds.anRows[i], ds.anCols[j]));
        if (!bFrom) {
          AddNoRepaintRect(ds, i, j);
          continue;
        }
        rowDrawn[i] = TRUE;
        ComputeCellFlags(ds, i, j);
      }
    }

    if (!(m_pOldDrawingImp && m_pOldDrawingImp->DrawGridArea(this, pDC, ds))) {
      for (DWORD i = 0; i < ds.nRows; ++i) {
        if (ds.anHeights[i] <= 0 || !rowDrawn[i]) continue;
        DrawInteriors(ds, i);
        int saved = 0;
        if (bChangedOnly) {
          // the marks are cleared once the whole refresh is over
          QueueChangedCells(ds, i);
          saved = pDC->SaveDC();
          pDC->IntersectClipRect(ds.rectClip.left, ds.anTops[i], ds.rectClip.right, ds.anTops[i] + ds.anHeights[i]);
        }
        // a paint of the whole cell shows it as it is now (not one of a
        // cell in part; with other views of the grid, that have yet to paint
        // the cell, the refresh clears the marks once every view painted)
        const BOOL bClearMarks = !bChangedOnly && !printing && OnlyView(*this);
        for (DWORD j = 0; j < ds.nCols; ++j) {
          ds.rectCell.SetRect(ds.anLefts[j], ds.anTops[i], ds.anLefts[j] + ds.anWidths[j],
                              ds.anTops[i] + ds.anHeights[i]);
          DrawCell(ds, i, j);
          CRect inside;
          if (bClearMarks && ds.anRows[i] && ds.anCols[j] && inside.IntersectRect(&ds.rectCell, &ds.rectClip) &&
              inside == ds.rectCell)
            SetUpdateFlag(ds.anRows[i], ds.anCols[j], FALSE);
        }
        if (saved) pDC->RestoreDC(saved);
        if (ds.pCurrentControl && !ds.rectCurrentCell.IsRectEmpty() && !ds.bFrameDrawn) {
          ds.bFrameDrawn = TRUE;
          ds.pCurrentControl->DrawFrame(pDC, ds.rectCurrentCell);
        }
        DrawHorzGridLines(ds, i);
      }
      FillOutsideCells(ds);
      for (DWORD j = 0; j < ds.nCols; ++j) DrawVertGridLines(ds, j);
      if (ds.bDrawSelection) DrawInvertCells(ds);
    }
  } catch (CException*) {
    --m_nDrawNesting;
    m_pDrawStruct = m_DrawStack.RemoveHead();
    m_bDrawInterior = m_bDrawSpanned = FALSE;
    if (m_nDrawNesting == 0 && m_bStyleCachePending) ClearStyleCache();
    throw;
  }
  --m_nDrawNesting;
  m_pDrawStruct = m_DrawStack.RemoveHead();
  if (m_nDrawNesting == 0 && m_bStyleCachePending) ClearStyleCache();
}

// A cell left alone by a changed-cells-only pass; neighbours join into one
// rectangle (the cells before a row's first change, whole rows one below
// the other).
void CGXGridCore::AddNoRepaintRect(const DrawStruct& ds, DWORD i, DWORD j) {
  ExcludeRect(CRect(ds.anLefts[j], ds.anTops[i], ds.anLefts[j] + ds.anWidths[j], ds.anTops[i] + ds.anHeights[i]));
}

void CGXGridCore::ExcludeRect(const CRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  CRect rc(rect);
  std::vector<CRect>& list = m_aRectNoRepaint;
  if (!list.empty() && list.back().top == rc.top && list.back().bottom == rc.bottom && list.back().right == rc.left) {
    list.back().right = rc.right;
    rc = list.back();
    list.pop_back();
  }
  if (!list.empty() && list.back().left == rc.left && list.back().right == rc.right && list.back().bottom == rc.top)
    list.back().bottom = rc.bottom;
  else list.push_back(rc);
}

// The changed cells of a row, each queued as a one-cell range for clearing
// its mark after the refresh (a covered block's mark is its first cell's).
void CGXGridCore::QueueChangedCells(const DrawStruct& ds, DWORD i) {
  const DWORD row = ds.anRows[i];
  if (!row) return;
  CGXRangeList& queue = m_pParam->m_RedrawRanges;
  for (DWORD j = 0; j < ds.nCols; ++j) {
    const DWORD col = ds.anCols[j];
    if (!col || !GetUpdateFlag(row, col)) continue;
    CGXCellRange covered;
    if (GetCoveredCellsRowCol(row, col, covered)) queue.AddRange(CGXCellRange(covered.top, covered.left));
    else queue.AddRange(CGXCellRange(row, col));
  }
}

int CGXGridCore::ExcludeNoRepaintRects(CDC* pDC) {
  int saved = 0;
  if (!m_aRectNoRepaint.empty() && (saved = pDC->SaveDC()) != 0)
    for (const CRect& rc : m_aRectNoRepaint) pDC->ExcludeClipRect(&rc);
  FreeNoRepaintRects();
  return saved;
}

void CGXGridCore::PrepareSpannedDrawStruct(DrawStruct& ds) {
  if (!m_pDrawSpannedCellsImp || !(GetMergeCellsMode() || GetFloatCellsMode()) || ds.nRows == 0 || ds.nCols == 0)
    return;
  DWORD r0 = ds.anRows[0], r1 = ds.anRows[0], c0 = ds.anCols[0], c1 = ds.anCols[0];
  for (DWORD i = 0; i < ds.nRows; ++i) r0 = std::min(r0, ds.anRows[i]), r1 = std::max(r1, ds.anRows[i]);
  for (DWORD j = 0; j < ds.nCols; ++j) c0 = std::min(c0, ds.anCols[j]), c1 = std::max(c1, ds.anCols[j]);
  // an area that changed beyond the part painted is drawn by the next paint;
  // that paint asks for none again, so that areas that change at every pass
  // (whatever the cells hold) cannot keep the window painting
  const BOOL bRepaint = m_bSpannedRepaintDue;
  m_bSpannedRepaintDue = FALSE;
  CGXCellRange changed;
  if (!OnDrawSpannedCells(CGXCellRange(r0, c0, r1, c1), ds.nFrozenRows, ds.nFrozenCols, ds.nTopRow, ds.nLeftCol, r1, c1,
                          FALSE, &changed, TRUE) ||
      !changed.IsValid() || m_bPrinting || ds.pDC->IsPrinting() || bRepaint)
    return;
  CRect rc = CalcRectFromRowColRange(changed.top, changed.left, changed.bottom, changed.right);
  // (the part the window shows: the rest is never painted)
  const CRect shown = GetGridRect();
  rc.IntersectRect(&rc, &shown);
  CRect inside;
  inside.IntersectRect(&rc, &ds.rectClip);
  if (!rc.IsRectEmpty() && inside != rc) {
    rc.InflateRect(1, 1);
    InvalidateRect(&rc, FALSE);
    m_bSpannedRepaintDue = TRUE;
  }
}

void CGXGridCore::ComputeCellFlags(DrawStruct& ds, DWORD i, DWORD j) {
  const size_t k = ds.Index(i, j);
  const DWORD row = ds.anRows[i], col = ds.anCols[j];
  BOOL bSpanned = (ds.awFlags[k] & GX_CF_SPANNED) != 0;
  if (!bSpanned && m_pDrawSpannedCellsImp) bSpanned = m_pDrawSpannedCellsImp->ComputeCellFlags(this, ds, i, j);
  if (!bSpanned && ds.anHeights[i] > 0 && ds.anWidths[j] > 0) {
    if (!ds.apStyles[k]) ds.apStyles[k] = &LookupStyleRowCol(row, col);
    const CGXStyle& style = *ds.apStyles[k];
    WORD f = ds.awFlags[k];
    if (!(style.GetInterior() == GetStandardStyle().GetInterior())) f |= GX_CF_INTERIOR;
    if (style.Has(CGXStyle::incBorders))
      for (int side = 0; side < 4; ++side)
        if (VisibleBorder(style, kStyleSide[side])) f |= kSideBit[side];
    const BOOL bBottomRight = m_pParam->m_bGridLinesBottomRight;
    if (!(f & (bBottomRight ? GX_CF_RIGHT : GX_CF_LEFT))) f |= GX_CF_VLINE;
    if (col == ds.nFrozenCols && col > ds.nHeaderCols) f |= GX_CF_FROZENCOL;
    if (!(f & (bBottomRight ? GX_CF_BOTTOM : GX_CF_TOP))) f |= GX_CF_HLINE;
    if (row == ds.nFrozenRows && row > ds.nHeaderRows) f |= GX_CF_FROZENROW;
    ds.awFlags[k] = f;
  }
  if (ds.bDrawSelection && row > 0 && col > 0 && IsSelected(row, col)) ds.awFlags[k] |= GX_CF_SELECTED;
}

// Equal neighbouring interiors of a row are filled as one rectangle; a cell
// left alone keeps its flag and its control paints its interior.
void CGXGridCore::DrawInteriors(DrawStruct& ds, DWORD i) {
  for (DWORD j = 0; j < ds.nCols; ++j)
    if (!(ds.Flags(i, j) & GX_CF_SPANNED)) ds.Flags(i, j) |= GX_CF_INTERIOR;
  for (DWORD j = 0; j < ds.nCols;) {
    WORD& first = ds.Flags(i, j);
    const CGXStyle* s = ds.Style(i, j);
    if (!(first & GX_CF_INTERIOR) || (first & GX_CF_SPANNED) || !s || ds.anWidths[j] <= 0) {
      ++j;
      continue;
    }
    const CGXBrush& brush = s->GetInterior();
    DWORD e = j + 1;
    for (; e < ds.nCols; ++e) {
      WORD& f = ds.Flags(i, e);
      const CGXStyle* t = ds.Style(i, e);
      if (ds.anWidths[e] <= 0 && !(f & GX_CF_SPANNED)) continue;  // a hidden column joins the run
      if (!t || !(f & GX_CF_INTERIOR) || (f & GX_CF_SPANNED) || !(t->GetInterior() == brush)) break;
      f &= ~GX_CF_INTERIOR;
    }
    DWORD last = e - 1;
    while (last > j && ds.anWidths[last] <= 0) --last;
    if (last > j) {
      first &= ~GX_CF_INTERIOR;
      CRect run(ds.anLefts[j], ds.anTops[i], ds.anLefts[last] + ds.anWidths[last], ds.anTops[i] + ds.anHeights[i]);
      DrawBrushRect(ds.pDC, run, brush);
    }
    j = e;
  }
}

void CGXGridCore::DrawCell(DrawStruct& ds, DWORD i, DWORD j) {
  if (m_pDrawSpannedCellsImp && m_pDrawSpannedCellsImp->DrawCell(this, ds, i, j)) return;
  const size_t k = ds.Index(i, j);
  const CGXStyle* s = ds.apStyles[k];
  if (!s || ds.rectCell.IsRectEmpty()) return;
  const DWORD row = ds.anRows[i], col = ds.anCols[j];
  CGXControl* ctl = GetRegisteredControl(s->Has(CGXStyle::incControl) ? s->GetControl() : GX_IDS_CTRL_EDIT);
  m_bDrawInterior = (ds.awFlags[k] & GX_CF_INTERIOR) != 0;
  DrawCellWithControl(ds.pDC, ctl, ds.rectCell, row, col, *s);
  m_bDrawInterior = FALSE;
  if (IsCurrentCell(row, col) && ctl && !ctl->IsActive() && !m_bPrinting && !ds.pDC->IsPrinting()) {
    ds.pCurrentControl = ctl;
    ds.rectCurrentCell = SubtractBorders(ds.rectCell, *s, TRUE);
  }
}

void CGXGridCore::DrawInvertCells(DrawStruct& ds) {
  for (DWORD i = 0; i < ds.nRows; ++i)
    for (DWORD j = 0; j < ds.nCols; ++j) {
      const size_t k = ds.Index(i, j);
      if (!(ds.awFlags[k] & GX_CF_SELECTED)) continue;
      if (ds.anHeights[i] <= 0 || ds.anWidths[j] <= 0) continue;
      CRect rc(ds.anLefts[j], ds.anTops[i], ds.anLefts[j] + ds.anWidths[j], ds.anTops[i] + ds.anHeights[i]);
      const CGXStyle& s = ds.apStyles[k] ? *ds.apStyles[k] : LookupStyleRowCol(ds.anRows[i], ds.anCols[j]);
      DrawInvertCell(ds.pDC, ds.anRows[i], ds.anCols[j], SubtractBorders(rc, s, TRUE));
    }
}

void CGXGridCore::EraseBackgroundOutsideCells(DrawStruct& ds) {
  if (m_pOldDrawingImp) m_pOldDrawingImp->EraseBackground(this, ds);
}

// The area right of the last column and below the last row, when the block
// reaches them, with the closing lines of lines on the top and left edges.
void CGXGridCore::FillOutsideCells(DrawStruct& ds) {
  if (ds.nRows == 0 || ds.nCols == 0) return;
  CGXProperties* props = m_pParam->GetProperties();
  const BOOL printing = m_bPrinting || ds.pDC->IsPrinting();
  const COLORREF bk = printing ? RGB(255, 255, 255) : GridColor(4);
  CRect g = GetGridRect();
  const BOOL bPlacement0 = !m_pParam->m_bGridLinesBottomRight;
  const int right = ds.anLefts[ds.nCols - 1] + ds.anWidths[ds.nCols - 1];
  const int bottom = ds.anTops[ds.nRows - 1] + ds.anHeights[ds.nRows - 1];
  if (ds.anCols[ds.nCols - 1] >= GetColCount() && right < g.right) {
    ds.pDC->FillSolidRect(right, g.top, g.right - right, g.Height() + 5, bk);
    if (bPlacement0 && (!props || props->GetVertLines())) DrawDropLine(ds.pDC, 1, ds.anCols[ds.nCols - 1] + 1, 0);
  }
  if (ds.anRows[ds.nRows - 1] >= GetRowCount() && bottom < g.bottom) {
    ds.pDC->FillSolidRect(g.left, bottom, g.Width(), g.bottom - bottom, bk);
    if (bPlacement0 && (!props || props->GetHorzLines())) DrawDropLine(ds.pDC, 2, ds.anRows[ds.nRows - 1] + 1, 0);
  }
}

// ---- grid lines and borders ----

void CGXGridCore::DrawVertGridLines(DrawStruct& ds, DWORD j) { DrawLineRuns(ds, TRUE, j); }
void CGXGridCore::DrawHorzGridLines(DrawStruct& ds, DWORD i) { DrawLineRuns(ds, FALSE, i); }

// The lines of one column (bVert) or row of the block: first its left (top)
// side, then its right (bottom) side.  A cell with a border on the side
// gives the border's pen, else the grid line where one is due; neighbours
// with equal pens are drawn as one line.
void CGXGridCore::DrawLineRuns(DrawStruct& ds, BOOL bVert, DWORD n) {
  const int size = bVert ? ds.anWidths[n] : ds.anHeights[n];
  if (size <= 0) return;
  CGXProperties* props = m_pParam->GetProperties();
  const BOOL bShown = props ? (bVert ? props->GetVertLines() : props->GetHorzLines()) : TRUE;
  const BOOL bBottomRight = m_pParam->m_bGridLinesBottomRight;
  const WORD lineBit = bVert ? GX_CF_VLINE : GX_CF_HLINE;
  const WORD frozenBit = bVert ? GX_CF_FROZENCOL : GX_CF_FROZENROW;
  const DWORD count = bVert ? ds.nRows : ds.nCols;
  const CGXPen gridPen = CGXPen().SetStyle(m_pParam->m_wGridLineStyle).SetWidth(1).SetColor(0);
  const CGXPen frozenPen = CGXPen().SetStyle(m_pParam->m_wGridLineStyle).SetWidth(1).SetColor(1);
  const int lo = bVert ? ds.anLefts[n] : ds.anTops[n];
  for (int pass = 0; pass < 2; ++pass) {
    const int side = bVert ? pass : 2 + pass;  // 0 left, 1 right, 2 top, 3 bottom
    const BOOL bLineSide = (pass == 1) == (bBottomRight != FALSE);
    // what a cell gives on this side: 0 nothing, 1 border, 2 grid line, 3 frozen line
    auto kind = [&](DWORD m, CGXPen& pen) -> int {
      const DWORD i = bVert ? m : n, j = bVert ? n : m;
      if ((bVert ? ds.anHeights[i] : ds.anWidths[j]) <= 0) return 0;
      WORD& f = ds.Flags(i, j);
      if (f & kSideBit[side]) {
        const CGXStyle* s = ds.Style(i, j);
        if (!s) return 0;
        pen = s->GetBorder(kStyleSide[side]);
        return 1;
      }
      const BOOL frozen = pass == 1 && (f & frozenBit);
      if (frozen) {
        pen = frozenPen;
        f &= ~lineBit;
        return 3;
      }
      if (!bShown || !bLineSide || !(f & lineBit)) return 0;
      f &= ~lineBit;
      pen = gridPen;
      return 2;
    };
    CGXPen pen;
    for (DWORD m = 0; m < count;) {
      const int k0 = kind(m, pen);
      if (k0 == 0) {
        ++m;
        continue;
      }
      const DWORD i0 = bVert ? m : n, j0 = bVert ? n : m;
      const CGXStyle* s0 = ds.Style(i0, j0);
      CGXBrush pattern;
      const BOOL bPattern = k0 == 1 && s0 && pen.GetPatternBrush(pattern, s0->GetInterior(), !bVert, !ds.bColor);
      DWORD e = m + 1;
      for (; e < count; ++e) {
        const DWORD i = bVert ? e : n, j = bVert ? n : e;
        const WORD f = ds.Flags(i, j);
        // peek without taking the cell's line
        CGXPen next;
        int kn = 0;
        if ((bVert ? ds.anHeights[i] : ds.anWidths[j]) <= 0) break;
        if (f & kSideBit[side]) {
          if (!ds.Style(i, j)) break;
          next = ds.Style(i, j)->GetBorder(kStyleSide[side]);
          kn = 1;
        } else if (pass == 1 && (f & frozenBit)) {
          next = frozenPen, kn = 3;
        } else if (bShown && bLineSide && (f & lineBit)) {
          next = gridPen, kn = 2;
        }
        if (kn != k0) break;
        if (bPattern) {
          CGXBrush other;
          if (!next.GetPatternBrush(other, ds.Style(i, j)->GetInterior(), !bVert, !ds.bColor) || !(other == pattern))
            break;
        } else if (!(next == pen)) {
          break;
        }
        kind(e, next);  // taken into the run
      }
      const DWORD last = e - 1;
      CRect run = bVert ? CRect(lo, ds.anTops[m], lo + size, ds.anTops[last] + ds.anHeights[last])
                        : CRect(ds.anLefts[m], lo, ds.anLefts[last] + ds.anWidths[last], lo + size);
      if (k0 == 1) {
        DrawBorderLine(pen, run, side, ds.pDC, s0 ? &s0->GetInterior() : nullptr);
      } else {
        const BOOL bFar = pass == 1;
        if (bVert) {
          const int x = bFar ? run.right - 1 : run.left;
          if (k0 == 3) ds.pDC->FillSolidRect(x, run.top, 1, run.Height(), GridColor(1));
          else DrawInvertLine(ds.pDC, x, run.top, 1, run.Height(), 1, ds.anCols[n], 0);
        } else {
          const int y = bFar ? run.bottom - 1 : run.top;
          if (k0 == 3) ds.pDC->FillSolidRect(run.left, y, run.Width(), 1, GridColor(1));
          else DrawInvertLine(ds.pDC, run.left, y, run.Width(), 1, 2, ds.anRows[n], 0);
        }
      }
      m = e;
    }
  }
}

void CGXGridCore::DrawCellBorders(CDC* pDC, const CRect& rect, const CGXStyle& style) {
  // top, bottom, left, right
  static constexpr int kOrder[4][2] = {{0, 2}, {2, 3}, {1, 0}, {3, 1}};  // style side, drawing side
  for (const auto& o : kOrder)
    if (VisibleBorder(style, o[0])) DrawBorderLine(style.GetBorder(o[0]), rect, o[1], pDC, &style.GetInterior());
}

// ---- marker lines ----

COLORREF CGXGridCore::GridColor(int nIndex) {
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  if (m_bPrinting && props && props->GetBlackWhite()) return nIndex == 4 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  COLORREF c = props ? props->GetColor(nIndex) : RGB(128, 128, 128);
  return ResolveSysColor(c) & 0xFFFFFF;
}

void CGXGridCore::DrawInvertLine(CDC* pDC, int x, int y, int width, int height, int type, DWORD, UINT flags) {
  CRect rect(x, y, x + width, y + height);
  if (flags & 8) {
    pDC->InvertRect(&rect);
  } else if (flags & 2) {
    pDC->FillSolidRect(&rect, GridColor(0));
    CPen pen(PS_DASH, 1, GridColor(3));
    CPen* pOld = pDC->SelectObject(&pen);
    int oldMode = pDC->SetBkMode(OPAQUE);
    pDC->MoveTo(x, y);
    if (type == 1) pDC->LineTo(x, y + height);
    else pDC->LineTo(x + width, y);
    pDC->SetBkMode(oldMode);
    pDC->SelectObject(pOld);
  } else if (flags & 1) {
    pDC->FillSolidRect(&rect, GridColor(2));
  } else if (flags & 4) {
    pDC->InvertRect(&rect);
  } else if (pDC->IsPrinting()) {
    CBrush brush(GridColor(0));
    pDC->FillRect(&rect, &brush);
  } else {
    pDC->FillSolidRect(&rect, GridColor(0));
  }
}

// The one-pixel line at the top edge of row n (type 2) or the left edge of
// column n (type 1), across all rows (columns) as far as the grid reaches.
CRect CGXGridCore::CalcDropLineRect(int type, DWORD n) {
  CRect g = GetGridRect();
  const BOOL bPlacement0 = !(m_pParam && m_pParam->m_bGridLinesBottomRight);
  const BOOL bRows = type == 2;
  const DWORD count = bRows ? GetRowCount() : GetColCount();
  LONGLONG at = bRows ? g.top : g.left, edge = -1, extent = 0;
  const LONGLONG limit = bRows ? g.right : g.bottom;
  // (rows and columns that take no room are passed in runs)
  const DWORD lastShown = bRows ? GetClientRow(count) : GetClientCol(count);
  for (DWORD p = 0;; ++p) {
    if (const DWORD q = PastEmptyPositions(bRows, p, lastShown); q != p) {
      const DWORD from = bRows ? GetRow(p) : GetCol(p), to = bRows ? GetRow(q) : GetCol(q);
      if (n >= from && n < to) edge = at;
      p = q;
    }
    const DWORD m = bRows ? GetRow(p) : GetCol(p);
    if (m > count || m == GX_INVALID) break;
    if (m == n) edge = at;
    at += bRows ? DrawnRowHeight(m) : DrawnColWidth(m);
    if (at > (bRows ? g.bottom : g.right) && edge >= 0) break;
  }
  if (edge < 0) edge = at;  // the edge after the last
  const DWORD other = bRows ? GetColCount() : GetRowCount();
  const DWORD otherShown = bRows ? GetClientCol(other) : GetClientRow(other);
  LONGLONG o = bRows ? g.left : g.top;
  for (DWORD p = 0;; ++p) {
    p = PastEmptyPositions(!bRows, p, otherShown);
    const DWORD m = bRows ? GetCol(p) : GetRow(p);
    if (m > other || m == GX_INVALID || o + extent > limit) break;
    extent += bRows ? DrawnColWidth(m) : DrawnRowHeight(m);
  }
  extent = std::min<LONGLONG>(extent, bRows ? g.Width() : g.Height()) + (bPlacement0 ? 1 : 0);
  const int e = (int)std::clamp<LONGLONG>(edge, INT_MIN / 2, INT_MAX / 2);
  const int from = bPlacement0 ? e : e - 1;
  return bRows ? CRect(g.left, from, g.left + (int)extent, from + 1)
               : CRect(from, g.top, from + 1, g.top + (int)extent);
}

void CGXGridCore::DrawDropLine(CDC* pDC, int type, DWORD nRowCol, UINT flags) {
  CRect r = CalcDropLineRect(type, nRowCol);
  if (!r.IsRectEmpty()) DrawInvertLine(pDC, r.left, r.top, r.Width(), r.Height(), type, nRowCol, flags);
}
