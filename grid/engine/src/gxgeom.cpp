// Geometry, hit testing, cursors, the top-left cell and scrolling.
#include <grid/gxcore.h>
#include <grid/gxwnd.h>

#include <algorithm>
#include <vector>

// ---- grid rectangle and printing ----

void CGXGridCore::GetGridRect(LPRECT rect) {
  // The printing rectangle wins over an explicit one, and the window's client area is used only
  // when neither applies. The geometry below starts from this result, so a change of source moves
  // every computed cell.
  CRect r;
  if (m_bPrinting) r = m_rectPrint;
  else if (m_bExplicitRect) r = m_rectExplicit;
  else GetClientRect(&r);
  // An inverted rectangle becomes all zeros, so callers can subtract edges without meeting a
  // negative width or height.
  if (r.right < r.left || r.bottom < r.top) r.SetRectEmpty();
  *rect = r;
}

void CGXGridCore::SetGridRect(BOOL bSet, LPCRECT rect) {
  // The flag and the rectangle are set independently: a null rect keeps the rectangle stored
  // earlier, which bSet can then switch back on. The last visible row and column depend on it,
  // hence the reset of the caches.
  m_bExplicitRect = bSet;
  if (rect) m_rectExplicit = *rect;
  ResetVisibleCaches();
}

void CGXGridCore::SetPrinting(BOOL bPrint, BOOL bClientToRect) {
  // An active editor has to hand over its text and be deactivated before m_bPrinting changes,
  // because from then on GetGridRect answers with the print rectangle.
  if (bPrint && m_bCurrentCell) {
    CGXControl* c = GetCurrentCellControl();
    if (c && c->IsActive()) {
      TransferCurrentCell(TRUE, GX_UPDATENOW, TRUE);
      c->SetActive(FALSE);
    }
  }
  m_bPrinting = bPrint;
  if (bClientToRect) {
    GetClientRect(&m_rectPrint);
    CalcFontMetrics(m_dxPrintFont, m_dyPrintFont);
    // Printing has its own first scrolled row and column, so paging through a printout leaves
    // m_nTopRow and m_nLeftCol of the screen untouched.
    m_nPrintLeftCol = GetFrozenCols() + 1;
    m_nPrintTopRow = GetFrozenRows() + 1;
  }
  if (m_pParam && m_pParam->GetProperties()) m_pParam->GetProperties()->SetPrinting(bPrint);
  ResetVisibleCaches();
  ClearStyleCache();
}

// ---- cell rectangles ----

CRect CGXGridCore::CalcCellRectResetCache(DWORD nClientRow, DWORD nClientCol) {
  // Position 0 starts at the grid's own corner. Seeding all four cache fields together keeps the
  // pairs consistent: m_nCacheY is the top of m_nCacheRow, and m_nCacheX the left of m_nCacheCol.
  m_nCacheRow = 0;
  m_nCacheCol = 0;
  CRect g = GetGridRect();
  m_nCacheY = g.top;
  m_nCacheX = g.left;
  return CalcCellRectCached(nClientRow, nClientCol);
}

// Continues from the position reached by the previous call instead of adding sizes from the start.
// With position 5 cached at y 100, a request for position 7 adds just the heights at 5 and 6. The
// cached offsets are not checked against changed sizes or a moved grid; CalcCellRectResetCache
// starts them afresh.
CRect CGXGridCore::CalcCellRectCached(DWORD nClientRow, DWORD nClientCol) {
  CRect g = GetGridRect();
  // The walk only goes forward, so a request before the cached position starts again at 0. Rows
  // and columns do this separately, which makes painting in ascending order cheap.
  if (nClientRow < m_nCacheRow) {
    m_nCacheRow = 0;
    m_nCacheY = g.top;
  }
  if (nClientCol < m_nCacheCol) {
    m_nCacheCol = 0;
    m_nCacheX = g.left;
  }
  // The walk gives up beyond twice the grid's far edge. A cell further out then gets a position
  // that is certainly off the screen but not exact, and a jump to a distant row does not cost a
  // step for each row between.
  LONGLONG maxY = 2LL * g.bottom, maxX = 2LL * g.right;
  // (rows and columns that take no room are passed in runs)
  while (m_nCacheRow < nClientRow && m_nCacheY <= maxY) {
    // A run of empty positions that reaches the target ends the walk with the offset unchanged,
    // since those positions add no pixels.
    if ((m_nCacheRow = PastEmptyPositions(TRUE, m_nCacheRow, nClientRow)) >= nClientRow) break;
    m_nCacheY += GetRowHeight(GetRow(m_nCacheRow));
    ++m_nCacheRow;
  }
  while (m_nCacheCol < nClientCol && m_nCacheX <= maxX) {
    if ((m_nCacheCol = PastEmptyPositions(FALSE, m_nCacheCol, nClientCol)) >= nClientCol) break;
    m_nCacheX += GetColWidth(GetCol(m_nCacheCol));
    ++m_nCacheCol;
  }
  // Offsets are summed in 64 bits and cut to half of INT_MAX, which leaves room to add the cell's
  // own width and height in int.
  LONGLONG y = std::min<LONGLONG>(m_nCacheY, INT_MAX / 2), x = std::min<LONGLONG>(m_nCacheX, INT_MAX / 2);
  int h = GetRowHeight(GetRow(nClientRow)), w = GetColWidth(GetCol(nClientCol));
  return CRect((int)x, (int)y, (int)x + w, (int)y + h);
}

DWORD CGXGridCore::GetLastVisibleRow(BOOL* pbPast) {
  // GX_INVALID marks the value as not yet computed. The row and its past flag are filled in
  // together, so a caller asking for the flag later gets the one that belongs to the cached row.
  if (m_nLastVisibleRow == GX_INVALID) {
    CRect g = GetGridRect();
    m_nLastVisibleRow = CalcBottomRowFromRect(g, &m_bLastVisibleRowPast);
  }
  if (pbPast) *pbPast = m_bLastVisibleRowPast;
  return m_nLastVisibleRow;
}

DWORD CGXGridCore::GetLastVisibleCol(BOOL* pbPast) {
  if (m_nLastVisibleCol == GX_INVALID) {
    CRect g = GetGridRect();
    m_nLastVisibleCol = CalcRightColFromRect(g, &m_bLastVisibleColPast);
  }
  if (pbPast) *pbPast = m_bLastVisibleColPast;
  return m_nLastVisibleCol;
}

BOOL CGXGridCore::CalcClientCellFromPt(CPoint pt, DWORD* pRow, DWORD* pCol, LPRECT rect) {
  // A negative point reports cell 0, 0 together with FALSE, whereas a point beyond the last row or
  // column returns FALSE and leaves the outputs as they were. Callers that need a value there use
  // CalcClientCellFromPtClamped.
  if (pt.x < 0 || pt.y < 0) {
    if (pRow) *pRow = 0;
    if (pCol) *pCol = 0;
    return FALSE;
  }
  int left = 0, top = 0;
  int c = CalcClientColFromPt(pt, &left), r = CalcClientRowFromPt(pt, &top);
  if (c < 0 || r < 0) return FALSE;
  if (pRow) *pRow = (DWORD)r;
  if (pCol) *pCol = (DWORD)c;
  // The two walks already delivered the left and top edge of the cell they stopped in, so only its
  // size has to be added.
  if (rect) *rect = CRect(left, top, left + GetColWidth(GetCol(c)), top + GetRowHeight(GetRow(r)));
  return TRUE;
}

static int PenWidth(const CGXPen& pen) {
  // A pen of width 0 still draws one pixel wide, so it must count as one here.
  int w = (int)pen.GetWidth();
  return w < 1 ? 1 : w;
}

// Shrinks a cell to the room inside its borders. Sides are numbered 0 top, 1 left, 2 bottom, 3
// right. A border set in the style takes the place of the grid line on that side rather than
// adding to it: a 3 pixel top pen moves the top by 3, not 4. With bCell FALSE neither the 3D frame
// nor the grid lines are taken off.
CRect CGXGridCore::SubtractBorders(const CRect& rect, const CGXStyle& style, BOOL bCell) {
  CRect r = rect;
  if (bCell && style.Has(CGXStyle::incDraw3dFrame) && style.GetDraw3dFrame()) r.DeflateRect(1, 1);
  // A grid line takes one pixel on one side of each direction only: bottom and right when this is
  // set, top and left otherwise. Without a parameter object the lines count as shown at the top
  // and left.
  BOOL bBottomRight = m_pParam ? m_pParam->m_bGridLinesBottomRight : FALSE;
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  BOOL bHorz = props ? props->GetHorzLines() : TRUE, bVert = props ? props->GetVertLines() : TRUE;
  auto border = [&](int side, int& edge, int sign, BOOL bLine) {
    if (style.GetIncludeBorder(side)) {
      CGXPen pen = style.GetBorder(side);
      // A PS_NULL border draws nothing and falls through to the grid line test, so the side is
      // treated as having no border of its own.
      if (pen.GetStyle() != PS_NULL) {
        edge += sign * PenWidth(pen);
        return;
      }
    }
    if (bCell && bLine) edge += sign;
  };
  border(0, r.top, +1, bHorz && !bBottomRight);
  border(2, r.bottom, -1, bHorz && bBottomRight);
  border(1, r.left, +1, bVert && !bBottomRight);
  border(3, r.right, -1, bVert && bBottomRight);
  return r;
}

// The counterpart of SubtractBorders for a whole cell: a content size grows by what that method
// would take away. With no borders and both grid lines shown, 50 by 20 becomes 51 by 21. A change
// to the rules in one must be made in the other, or sizes measured here no longer fit the drawn
// cell.
CSize CGXGridCore::AddBorders(CSize size, const CGXStyle& style) {
  if (style.Has(CGXStyle::incDraw3dFrame) && style.GetDraw3dFrame()) size += CSize(2, 2);
  BOOL bBottomRight = m_pParam ? m_pParam->m_bGridLinesBottomRight : FALSE;
  CGXProperties* props = m_pParam ? m_pParam->GetProperties() : nullptr;
  BOOL bHorz = props ? props->GetHorzLines() : TRUE, bVert = props ? props->GetVertLines() : TRUE;
  auto add = [&](int side, LONG& v, BOOL bLine) {
    if (style.GetIncludeBorder(side) && style.GetBorder(side).GetStyle() != PS_NULL)
      v += PenWidth(style.GetBorder(side));
    else if (bLine) v += 1;
  };
  add(0, size.cy, bHorz && !bBottomRight);
  add(2, size.cy, bHorz && bBottomRight);
  add(1, size.cx, bVert && !bBottomRight);
  add(3, size.cx, bVert && bBottomRight);
  return size;
}

// ---- sums and positions ----

// (rows and columns that take no room add nothing and are passed in runs)
LONGLONG CGXGridCore::CalcSumOfRowHeights(DWORD nFrom, DWORD nTo, LONGLONG nMax) {
  LONGLONG sum = 0;
  // An nMax of 0 means no bound. Otherwise the loop ends as soon as the sum exceeds nMax, so a
  // result above nMax says only "more than that": rows of 20 with nMax 50 give 20, 40, 60 and
  // return 60. The counter is 64 bits wide so that it can pass the largest DWORD in nTo.
  for (ULONGLONG r = nFrom; r <= nTo && (nMax == 0 || sum <= nMax); ++r) {
    // PastEmpty stops at nTo even if that row is empty, in which case its height adds 0 and the
    // loop ends.
    r = PastEmpty(TRUE, (DWORD)r, nTo);
    sum += GetRowHeight((DWORD)r);
  }
  return sum;
}

LONGLONG CGXGridCore::CalcSumOfColWidths(DWORD nFrom, DWORD nTo, LONGLONG nMax) {
  LONGLONG sum = 0;
  // The same bounded sum for columns; a range whose start lies after its end adds up to 0.
  for (ULONGLONG c = nFrom; c <= nTo && (nMax == 0 || sum <= nMax); ++c) {
    c = PastEmpty(FALSE, (DWORD)c, nTo);
    sum += GetColWidth((DWORD)c);
  }
  return sum;
}

LONGLONG CGXGridCore::CalcSumOfClientRowHeights(DWORD nFrom, DWORD nTo, LONGLONG nMax) {
  LONGLONG sum = 0;
  // Counts display positions instead of row numbers: the frozen rows first, then the rows from the
  // current top row on. The result therefore changes with scrolling, unlike that of
  // CalcSumOfRowHeights.
  for (ULONGLONG p = nFrom; p <= nTo && (nMax == 0 || sum <= nMax); ++p) {
    p = PastEmptyPositions(TRUE, (DWORD)p, nTo);
    sum += GetRowHeight(GetRow((DWORD)p));
  }
  return sum;
}

LONGLONG CGXGridCore::CalcSumOfClientColWidths(DWORD nFrom, DWORD nTo, LONGLONG nMax) {
  LONGLONG sum = 0;
  // The column counterpart works on display positions too, with the same meaning of nMax.
  for (ULONGLONG p = nFrom; p <= nTo && (nMax == 0 || sum <= nMax); ++p) {
    p = PastEmptyPositions(FALSE, (DWORD)p, nTo);
    sum += GetColWidth(GetCol((DWORD)p));
  }
  return sum;
}

LONGLONG CGXGridCore::CalcFrozenSize(BOOL bRows, LONGLONG nRoom) {
  // A room of 0 would read as "no bound" in the sums, so the bound is at least 1. The result can
  // exceed nRoom, and callers cap it where they need an edge inside the grid.
  const LONGLONG bound = std::max<LONGLONG>(1, nRoom);
  return bRows ? CalcSumOfRowHeights(0, GetFrozenRows(), bound) : CalcSumOfColWidths(0, GetFrozenCols(), bound);
}

// The runs of rows (columns) that take no room: the hidden ones from the
// hiding feature's ordered list, and those whose own size gives no pixels
// (a program's SetRowHeight(..., 0)), joined where they meet.
const std::vector<std::pair<DWORD, DWORD>>& CGXGridCore::EmptyRunsOf(BOOL bRows) {
  // One cached list is kept for rows and one for columns. The returned reference points into this
  // cache, and a later call that finds a change rewrites the same vector.
  EmptyRuns& e = m_emptyRuns[bRows ? 1 : 0];
  CGXGridParam* p = m_pParam;
  if (!p) {
    e = EmptyRuns();
    return e.runs;
  }
  const CGXMapDWordToLong& sizes = bRows ? p->m_RowHeights : p->m_ColWidths;
  const std::vector<DWORD>* hidden = m_pHideCellsImp ? m_pHideCellsImp->HiddenInOrder(this, bRows) : nullptr;
  const int unit = bRows ? GetFontHeight() : GetFontWidth();
  // The list is reused only while everything it was built from is unchanged: the parameter object,
  // the stamp of the size map, the hidden list with its length and generation, and the font unit.
  // A new source of empty rows must be added to this test, or stale runs would hide or show the
  // wrong rows.
  if (e.bValid && e.pParam == p && e.nSizesStamp == sizes.GetChangeStamp() && e.pHidden == hidden &&
      e.nHidden == (hidden ? hidden->size() : 0) && e.nHiddenGeneration == p->m_nHiddenGeneration && e.nUnit == unit)
    return e.runs;
  std::vector<DWORD> none;
  // Only sizes stored in the map are visited, so the cost follows the number of rows sized
  // individually and not the number of rows in the grid. The map has no order, hence the sort
  // afterwards.
  for (POSITION pos = sizes.GetStartPosition(); pos;) {
    DWORD key = 0;
    LONG units = 0;
    sizes.GetNextAssoc(pos, key, units);
    if ((bRows ? UnitsToHeight(units) : UnitsToWidth(units)) <= 0) none.push_back(key);
  }
  std::sort(none.begin(), none.end());
  e.runs.clear();
  // both lists ascending: merged, each element extending the last run or
  // starting a new one
  auto add = [&](DWORD n) {
    // Reaching up to one past the end joins neighbours as well as duplicates, which keeps the runs
    // ascending and apart from each other, as the binary search in PastEmpty needs.
    if (!e.runs.empty() && e.runs.back().second != GX_INVALID && n <= e.runs.back().second + 1)
      e.runs.back().second = std::max(e.runs.back().second, n);
    else e.runs.emplace_back(n, n);
  };
  // With own sizes of nothing at 3 and 5 and hidden rows 4, 5 and 9, the merge adds 3, 4, 5, 5, 9
  // and leaves the runs 3 to 5 and 9 to 9.
  size_t i = 0, j = 0;
  const size_t nh = hidden ? hidden->size() : 0;
  while (i < none.size() || j < nh) {
    if (j >= nh || (i < none.size() && none[i] < (*hidden)[j])) add(none[i++]);
    else add((*hidden)[j++]);
  }
  e.pParam = p;
  e.nSizesStamp = sizes.GetChangeStamp();
  e.pHidden = hidden;
  e.nHidden = nh;
  e.nHiddenGeneration = p->m_nHiddenGeneration;
  e.nUnit = unit;
  e.bValid = TRUE;
  return e.runs;
}

DWORD CGXGridCore::PastEmpty(BOOL bRows, DWORD n, DWORD nLimit) {
  // Moves n towards nLimit, in either direction, to the first row that takes room. The limit
  // itself is the answer when nothing is found before it, even if it takes no room, so callers
  // still measure the result.
  const BOOL bUp = nLimit < n;
  for (;;) {
    // rows hidden for a reason of their own (the header rows of a pane, row
    // 0 in a printout) are passed by the hiding feature
    DWORD m = PastHidden(bRows, n, nLimit);
    if (m != nLimit) {
      const auto& runs = EmptyRunsOf(bRows);
      // Pairing m with GX_INVALID makes the search land on the first run starting after m, so the
      // run before it is the only one that can contain m.
      auto at = std::upper_bound(runs.begin(), runs.end(), std::make_pair(m, GX_INVALID));
      // the run holding m, when m takes no room as the grid measures it
      if (at != runs.begin() && (--at)->second >= m && (bRows ? GetRowHeight(m) : GetColWidth(m)) == 0) {
        // The whole run is left in one step: from 3 inside the run 3 to 5 downwards to 6, or from
        // 5 upwards to 2. Comparing at->first with the limit first also keeps at->first - 1 from
        // wrapping when a run begins at 0.
        if (bUp) m = at->first <= nLimit ? nLimit : std::max(nLimit, at->first - 1);
        else m = at->second >= nLimit ? nLimit : std::min(nLimit, at->second + 1);
      }
    }
    // Leaving one kind of empty row can lead straight into the other, so both tests repeat until
    // neither moves the position.
    if (m == n) return n;
    n = m;
  }
}

// The display position p moved past the rows (columns) that take no room
// towards pLast, within the frozen part or the scrolled part it lies in: the
// frozen rows show at their own positions, the scrolled ones from the top
// row on, one position each.
DWORD CGXGridCore::PastEmptyPositions(BOOL bRows, DWORD p, DWORD pLast) {
  if (p == pLast) return p;
  const BOOL bUp = pLast < p;
  const DWORD frozen = bRows ? GetFrozenRows() : GetFrozenCols();
  // Frozen positions equal their row numbers, so they need no conversion. The move ends at the
  // last frozen position at the latest, and the caller's loop carries on into the scrolled part
  // from there.
  if (p <= frozen) return PastEmpty(bRows, p, bUp ? pLast : std::min(frozen, pLast));
  // Upwards the move ends at the first scrolled position, because the row before it on screen is a
  // frozen one and not the row with the next lower number.
  const DWORD limit = bUp ? std::max(pLast, frozen + 1) : pLast;
  const DWORD n = bRows ? GetRow(p) : GetCol(p), last = bRows ? GetRow(limit) : GetCol(limit);
  if (bUp ? n <= last : n >= last) return p;
  // a position past the last row holds none to pass (a row there marked
  // hidden would send a walk that ends past the last row back to it)
  if (n > (bRows ? GetRowCount() : GetColCount())) return p;
  const DWORD m = PastEmpty(bRows, n, last);
  // Inside the scrolled part positions and rows advance together, so the same difference applies
  // to both. With one frozen row and top row 10, position 3 shows row 11; if rows 11 to 13 are
  // hidden, row 14 follows and the result is 3 + 3 = 6.
  return bUp ? p - (n - m) : p + (m - n);
}

int CGXGridCore::CalcClientRowTop(DWORD nClientRow) {
  CRect g = GetGridRect();
  // Position 0 has nothing before it, and nClientRow - 1 would wrap around to the largest DWORD.
  if (nClientRow == 0) return g.top;
  // The added 1 keeps the bound from being 0 for a grid without height, which would ask for an
  // unlimited sum.
  LONGLONG y = g.top + CalcSumOfClientRowHeights(0, nClientRow - 1, 2LL * g.Height() + 1);
  return (int)std::min<LONGLONG>(y, INT_MAX / 2);
}

int CGXGridCore::CalcClientColLeft(DWORD nClientCol) {
  CRect g = GetGridRect();
  // As for rows, position 0 is answered before the subtraction that would wrap.
  if (nClientCol == 0) return g.left;
  LONGLONG x = g.left + CalcSumOfClientColWidths(0, nClientCol - 1, 2LL * g.Width() + 1);
  return (int)std::min<LONGLONG>(x, INT_MAX / 2);
}

// Returns a display position, not a column number: 0 for a point left of the grid and -1 for one
// beyond the last column. With the grid at 0, widths 30, 50 and 60 and x 100, the edges are 0, 30
// and 80, so position 2 is found and pLeft receives 80. A point exactly on a shared edge belongs
// to the column starting there.
int CGXGridCore::CalcClientColFromPt(CPoint pt, int* pLeft) {
  CRect g = GetGridRect();
  LONGLONG x = g.left;
  DWORD cols = GetColCount();
  // The last column's position is the limit for passing empty columns, so a hidden run at the end
  // cannot carry the walk beyond the grid.
  const DWORD lastShown = GetClientCol(cols);
  int last = -1;
  for (DWORD p = 0;; ++p) {
    DWORD c = GetCol(p);
    if (x > pt.x || c > cols) break;
    if (const DWORD q = PastEmptyPositions(FALSE, p, lastShown); q != p) {
      last = (int)(q - 1);  // columns that take no room
      c = GetCol(p = q);
    }
    if (pLeft) *pLeft = (int)x;
    x += GetColWidth(c);
    last = (int)p;
    if (x > g.right + 1 && x > pt.x) break;
  }
  // Nothing was visited, so the point lies before the grid's left edge. In this case pLeft is not
  // written; callers that use it set it beforehand.
  if (last < 0) return 0;
  // the walk ended short of the point: beyond the last column (the last
  // column's right edge, x == pt.x, is still the last column)
  if (x < pt.x) return -1;
  return last;
}

// Follows the rules of CalcClientColFromPt for rows, including 0 above the grid, -1 below the last
// row and the unwritten pTop in the first of these cases.
int CGXGridCore::CalcClientRowFromPt(CPoint pt, int* pTop) {
  CRect g = GetGridRect();
  LONGLONG y = g.top;
  DWORD rows = GetRowCount();
  const DWORD lastShown = GetClientRow(rows);
  int last = -1;
  for (DWORD p = 0;; ++p) {
    DWORD r = GetRow(p);
    if (y > pt.y || r > rows) break;
    if (const DWORD q = PastEmptyPositions(TRUE, p, lastShown); q != p) {
      last = (int)(q - 1);  // rows that take no room
      r = GetRow(p = q);
    }
    if (pTop) *pTop = (int)y;
    y += GetRowHeight(r);
    last = (int)p;
    if (y > g.bottom + 1 && y > pt.y) break;
  }
  if (last < 0) return 0;
  if (y < pt.y) return -1;
  return last;
}

CRect CGXGridCore::CalcRectFromRowColRange(DWORD nTop, DWORD nLeft, DWORD nBottom, DWORD nRight, BOOL bAllowOutside) {
  // The corners may come in any order; from here on the range runs from its top left to its bottom
  // right.
  if (nTop > nBottom) std::swap(nTop, nBottom);
  if (nLeft > nRight) std::swap(nLeft, nRight);
  DWORD fr = GetFrozenRows(), fc = GetFrozenCols();
  // A range lying wholly between the frozen columns and the first scrolled column is out of sight
  // and gives an empty rectangle, even when bAllowOutside is set. The next test does the same for
  // rows.
  if (!(nLeft <= fc || nRight >= GetLeftCol())) return CRect(0, 0, 0, 0);
  if (!(nTop <= fr || nBottom >= GetTopRow())) return CRect(0, 0, 0, 0);
  DWORD cl = GetClientCol(nLeft), ct = GetClientRow(nTop);
  // A range beginning in the scrolled-out part is drawn from the first scrolled position. With one
  // frozen row and top row 10, rows 5 to 12 start at position 2, where row 10 stands, and so cover
  // rows 10 to 12.
  if (nLeft > fc && nLeft < GetLeftCol()) cl = fc + 1;
  if (nTop > fr && nTop < GetTopRow()) ct = fr + 1;
  // an end in the scrolled-out part stands at the frozen edge
  DWORD cr = GetClientCol(nRight), cb = GetClientRow(nBottom);
  if (cr == 0 && nRight > fc) cr = fc;
  if (cb == 0 && nBottom > fr) cb = fr;
  // A range starting after the last visible row or column is dropped without adding any sizes.
  // Printing and bAllowOutside skip this because they want positions beyond the view.
  if (!m_bPrinting && !bAllowOutside) {
    if (ct > GetClientRow(GetLastVisibleRow()) && GetLastVisibleRow() != GX_INVALID) return CRect(0, 0, 0, 0);
    if (cl > GetClientCol(GetLastVisibleCol()) && GetLastVisibleCol() != GX_INVALID) return CRect(0, 0, 0, 0);
  }
  CRect g = GetGridRect();
  // A bound of 0 makes the sums exact, at the cost of walking the whole range. Without
  // bAllowOutside they stop at twice the far edge, so the far sides of a large range are merely
  // somewhere outside the view.
  LONGLONG maxY = bAllowOutside ? 0 : 2LL * g.bottom, maxX = bAllowOutside ? 0 : 2LL * g.right;
  LONGLONG top = g.top + (ct ? CalcSumOfClientRowHeights(0, ct - 1, maxY) : 0);
  LONGLONG left = g.left + (cl ? CalcSumOfClientColWidths(0, cl - 1, maxX) : 0);
  LONGLONG bottom = top + (cb >= ct ? CalcSumOfClientRowHeights(ct, cb, maxY) : 0);
  LONGLONG right = left + (cr >= cl ? CalcSumOfClientColWidths(cl, cr, maxX) : 0);
  // Halving both ends of the int range means that even right minus left of the extreme values
  // still fits into an int.
  auto clampi = [](LONGLONG v) { return (int)std::clamp<LONGLONG>(v, INT_MIN / 2, INT_MAX / 2); };
  return CRect(clampi(left), clampi(top), clampi(right), clampi(bottom));
}

CRect CGXGridCore::CalcCellRectWithCovered(DWORD nRow, DWORD nCol) {
  CGXCellRange range;
  // The covered area is asked for with bAllowOutside TRUE, so its size stays exact when it reaches
  // beyond the last visible row or column.
  if (GetCoveredCellsRowCol(nRow, nCol, range))
    return CalcRectFromRowColRange(range.top, range.left, range.bottom, range.right, TRUE);
  return CalcCellRect(nRow, nCol);
}

// The range is widened first so that no covered area is cut at its edge. The result is limited to
// what can be seen, unlike that of CalcCellRectWithCovered.
CRect CGXGridCore::CalcCoveredRectFromRange(const CGXCellRange& rangeIn) {
  CGXCellRange range = rangeIn;
  ExpandRangeByCoveredCells(range);
  return CalcRectFromRowColRange(range.top, range.left, range.bottom, range.right);
}

CRect CGXGridCore::CalcCellRectWithSpans(DWORD nRow, DWORD nCol) {
  CGXCellRange span;
  // A spanned cell is measured over its whole span, also where that leaves the view; any other
  // cell takes its plain rectangle.
  if (GetSpannedCellsRowCol(nRow, nCol, span)) return CalcRectFromRowColRange(span, TRUE);
  return CalcCellRect(nRow, nCol);
}

DWORD CGXGridCore::CalcBottomRightFromRect(const CRect& rect, DWORD& nRow, DWORD& nCol) {
  // Both results come back through the references as row and column numbers; the return value
  // repeats just the column.
  nRow = CalcBottomRowFromRect(rect);
  nCol = CalcRightColFromRect(rect);
  return nCol;
}

// TRUE still means that a real cell was hit. On FALSE the outputs are usable all the same: 0, 0
// for a negative point, otherwise the last row or column in the direction the point overshot.
BOOL CGXGridCore::CalcClientCellFromPtClamped(CPoint pt, DWORD* pRow, DWORD* pCol) {
  if (CalcClientCellFromPt(pt, pRow, pCol)) return TRUE;
  if (pt.x < 0 || pt.y < 0) return FALSE;
  const int r = CalcClientRowFromPt(pt), c = CalcClientColFromPt(pt);
  if (pRow) *pRow = r < 0 ? GetClientRow(GetRowCount()) : (DWORD)r;
  if (pCol) *pCol = c < 0 ? GetClientCol(GetColCount()) : (DWORD)c;
  return FALSE;
}

DWORD CGXGridCore::CalcBottomRowFromRect(const CRect& rect, BOOL* pbPast) {
  // The bottom edge of a rectangle is exclusive, so the last pixel inside is bottom - 1. For an
  // empty rectangle the top is used, which keeps the point from lying above it.
  int r = CalcClientRowFromPt(CPoint(rect.left, std::max<LONG>(rect.bottom - 1, rect.top)));
  // Past tells a grid that ends above the rectangle's bottom from one whose last row really
  // reaches it; both can return GetRowCount().
  if (pbPast) *pbPast = r < 0;
  return r < 0 ? GetRowCount() : GetRow((DWORD)r);
}

DWORD CGXGridCore::CalcRightColFromRect(const CRect& rect, BOOL* pbPast) {
  // The last pixel inside is right - 1, held at the left edge for an empty rectangle.
  int c = CalcClientColFromPt(CPoint(std::max<LONG>(rect.right - 1, rect.left), rect.top));
  if (pbPast) *pbPast = c < 0;
  return c < 0 ? GetColCount() : GetCol((DWORD)c);
}

CRect CGXGridCore::GetRectRightOfCol(DWORD nCol) {
  CRect g = GetGridRect();
  CRect c = CalcCellRect(0, nCol);
  // A column without a visible header cell leaves the whole grid rectangle, so callers do not get
  // an empty one for hidden or scrolled-out columns.
  if (!c.IsRectEmpty()) g.left = c.right;
  return g;
}

CRect CGXGridCore::GetRectBelowRow(DWORD nRow) {
  CRect g = GetGridRect();
  CRect c = CalcCellRect(nRow, 0);
  // Here too an empty cell rectangle means that the full grid rectangle is returned.
  if (!c.IsRectEmpty()) g.top = c.bottom;
  return g;
}

// ---- hit testing ----

int CGXGridCore::HitTestSelectionEdge(DWORD, DWORD, CPoint pt, const CRect&) {
  // the selection frame's fill handle (the frame feature)
  return m_pExcelLikeFrameImp ? m_pExcelLikeFrameImp->HitTestFrame(this, pt) : 0;
}

// Tests in a fixed order: column lines, row lines, the selection frame, then header or cell. The
// first match wins, so near a corner a column line is preferred to a row line. Row and column are
// written even for most misses, as numbers and not as display positions, but stay untouched when
// the point is outside the grid.
int CGXGridCore::HitTest(CPoint pt, DWORD* pRow, DWORD* pCol, LPRECT pRect) {
  CRect g = GetGridRect();
  CPoint p(std::max<LONG>(pt.x, 0), std::max<LONG>(pt.y, 0));
  if (!g.PtInRect(p) || !g.PtInRect(pt)) return GX_NOHIT;
  int left = g.left, top = g.top;
  int cc = CalcClientColFromPt(p, &left), cr = CalcClientRowFromPt(p, &top);
  int t = m_nHitTolerance;
  DWORD hr = GetHeaderRows(), hc = GetHeaderCols();
  CRect R;
  BOOL bCell = cc >= 0 && cr >= 0;
  DWORD row = cr >= 0 ? GetRow((DWORD)cr) : 0, col = cc >= 0 ? GetCol((DWORD)cc) : 0;
  if (bCell) R = CRect(left, top, left + GetColWidth(col), top + GetRowHeight(row));
  WORD colFlags = m_pParam ? m_pParam->m_wAllowTrackColWidth : 0;
  WORD rowFlags = m_pParam ? m_pParam->m_wAllowTrackRowHeight : 0;
  int code = GX_NOHIT;
  DWORD hitRow = row, hitCol = col;
  // Bits 1 and 2 permit column tracking at all, bit 4 extends it from the header rows to the cells
  // below, and bit 8 excludes the lines belonging to header columns.
  if (bCell && (colFlags & 3) && (row <= hr || (colFlags & 4))) {
    // Half the tolerance applies on each side of a line: with 8, a point up to 4 pixels from the
    // right edge resizes this column. Its left edge belongs to the column before it and is tried
    // next.
    if (std::abs(pt.x - R.right) <= t / 2) {
      if (!(col <= hc && (colFlags & 8))) code = GX_VERTLINE;
    } else if (std::abs(pt.x - R.left) <= t / 2 && cc > 0) {
      if (!(col <= hc + 1 && (colFlags & 8))) {
        DWORD prev = GetCol((DWORD)cc - 1);
        // Just right of a line with a hidden column before it there are two targets. With a
        // tolerance of 8, an offset of 3 or 4 pixels picks the hidden column, while 0 to 2 pixels
        // picks the line of the last column that has a width.
        if (pt.x - R.left > t / 4 && GetColWidth(prev) == 0) {
          code = GX_HIDDENCOL;
          hitCol = prev;
        } else {
          code = GX_VERTLINE;
          DWORD p2 = (DWORD)cc - 1;
          // Columns without width share the same line on screen, so the search goes back to the
          // nearest one that takes room, or to position 0.
          for (; p2 > 0; --p2)
            if ((p2 = PastEmptyPositions(FALSE, p2, 0)) == 0 || GetColWidth(GetCol(p2)) != 0) break;
          hitCol = GetCol(p2);
        }
      }
    }
  }
  if (code == GX_NOHIT && bCell && (rowFlags & 3) && (col <= hc || (rowFlags & 4))) {
    if (std::abs(pt.y - R.bottom) <= t / 2) {
      if (!(row <= hr && (rowFlags & 8))) code = GX_HORZLINE;
    } else if (std::abs(pt.y - R.top) <= t / 2 && cr > 0) {
      if (!(row <= hr + 1 && (rowFlags & 8))) {
        DWORD prev = GetRow((DWORD)cr - 1);
        // The same split applies below a row line: beyond a quarter of the tolerance the hidden
        // row is meant, closer in the visible row above it.
        if (pt.y - R.top > t / 4 && GetRowHeight(prev) == 0) {
          code = GX_HIDDENROW;
          hitRow = prev;
        } else {
          code = GX_HORZLINE;
          DWORD p2 = (DWORD)cr - 1;
          for (; p2 > 0; --p2)
            if ((p2 = PastEmptyPositions(TRUE, p2, 0)) == 0 || GetRowHeight(GetRow(p2)) != 0) break;
          hitRow = GetRow(p2);
        }
      }
    }
  }
  if (bCell && code == GX_NOHIT) {
    // The frame may overlap headers and cells, so it is asked first; 0 leaves the decision to the
    // plain cell test.
    code = HitTestSelectionEdge(row, col, pt, R);
    if (code == 0) code = (row <= hr || col <= hc) ? GX_HEADERHIT : GX_CELLHIT;
  }
  // Below the last row the result is one past the row count, which lets callers tell it from row
  // 0. The column output follows the same scheme.
  if (pRow) *pRow = cr < 0 ? (pt.y - g.top > t / 2 + 1 ? GetRowCount() + 1 : 0) : hitRow;
  if (pCol) *pCol = cc < 0 ? (pt.x - g.left > t / 2 + 1 ? GetColCount() + 1 : 0) : hitCol;
  if (pRect) *pRect = R;
  return code;
}

// Whether the whole column (row) is selected.
static BOOL WholeLineSelected(const CGXRangeList& sel, BOOL bCol, DWORD n) {
  // Only ranges made of whole columns (or whole rows) count. A block of cells that happens to
  // reach over every row does not make its columns selected.
  for (POSITION pos = sel.GetHeadPosition(); pos;) {
    const auto* r = static_cast<const CGXCellRange*>(sel.GetNext(pos));
    if (bCol ? r->IsCols() && n >= r->left && n <= r->right : r->IsRows() && n >= r->top && n <= r->bottom) return TRUE;
  }
  return FALSE;
}

BOOL CGXGridCore::UpdateCursor(CPoint pt) {
  DWORD row = 0, col = 0;
  int ht = HitTest(pt, &row, &col);
  WORD id = 0;
  LPCTSTR sys = IDC_ARROW;
  // Without a parameter object this stays 0, and the header case below relies on that: its flag
  // tests fail before m_pParam is used.
  WORD selFlags = m_pParam ? m_pParam->m_wAllowSelection : 0;
  // a view that takes the first click for activating itself shows its
  // cursors only while it is the active view and the focus is in its frame
  CWnd* gw = m_pGridWnd;
  if (m_pParam && m_pParam->GetActivateOnClick() && gw && gw->m_hWnd && gw->IsKindOf(RUNTIME_CLASS(CView))) {
    CWnd* focus = CWnd::GetFocus();
    if (!focus || focus->GetParentFrame() != gw->GetParentFrame() || GetAppActiveView() != gw) ht = GX_NOHIT;
  }
  switch (ht) {
    case GX_VERTLINE:
      // Each case names a cursor resource and, where one is suitable, a system cursor to use if
      // the resource cannot be loaded. When resizing is not allowed, id stays 0 and the arrow is
      // shown.
      if (m_pParam && m_pParam->HasColResizeMode(3) && CanUserResize()) id = 20190, sys = IDC_SIZEWE;
      break;
    case GX_HORZLINE:
      if (m_pParam && m_pParam->HasRowResizeMode(3) && CanUserResize()) id = 20191, sys = IDC_SIZENS;
      break;
    case GX_HIDDENCOL: id = 20192; break;
    case GX_HIDDENROW: id = 20193; break;
    case GX_SELEDGEHIT: id = 20194; break;
    case GX_FILLHANDLEHIT: id = 20209; break;
    case GX_HEADERHIT:
      // selected columns (rows) that can be dragged to another place keep
      // the default cursor on their headers
      if (row == 0 && col > 0 && (selFlags & 2) &&
          !(m_pParam->GetColDragMove() && WholeLineSelected(m_pParam->m_SelRects, TRUE, col)))
        id = 20195;
      else if (col == 0 && row > 0 && (selFlags & 1) &&
               !(m_pParam->GetRowDragMove() && WholeLineSelected(m_pParam->m_SelRects, FALSE, row)))
        id = 20196;
      break;
    default: break;
  }
  // An override replaces whatever the hit test chose, also over places where id is still 0.
  if (m_nCursorOverride) id = m_nCursorOverride, sys = IDC_ARROW;
  m_nCursorId = id;
  SetGridCursor(id, sys);
  return TRUE;
}

HCURSOR CGXGridCore::SetGridCursor(WORD nID, LPCTSTR pszSystem) {
  // An id of 0 shows the arrow directly and leaves the cached cursor alone, so returning to the
  // previous id needs no loading.
  if (nID == 0) return ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  // The last cursor is kept by its id because this runs on mouse movement. A system fallback is
  // stored under the same id, so pszSystem matters only when the cursor is loaded.
  if (nID != m_nGridCursorId || !m_hGridCursor) {
    // resource and system cursors are shared handles: nothing to destroy
    HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
    m_hGridCursor = h ? h : ::LoadCursor(nullptr, pszSystem ? pszSystem : IDC_ARROW);
    m_nGridCursorId = nID;
  }
  return ::SetCursor(m_hGridCursor);
}

// ---- top row and left column ----

BOOL CGXGridCore::SetTopRow(DWORD nRow, UINT flags, BOOL bCreateHint) {
  BOOL b = ShowTopRow(nRow, flags);
  // The hint goes out only after the change succeeded, and it carries m_nTopRow, the row actually
  // reached, rather than the requested one.
  if (b && SendsHints(bCreateHint)) m_pUpdateHintImp->HintSetTopRow(this, m_nTopRow, flags);
  return b;
}

BOOL CGXGridCore::ShowTopRow(DWORD nRow, UINT flags) {
  DWORD rows = GetRowCount();
  nRow = std::min(nRow, rows);
  if (nRow == 0) nRow = 1;
  ResetVisibleCaches();
  // A printout takes the row as it is, without asking CanChangeTopRow and without scrolling or
  // notification.
  if (m_bPrinting) {
    m_nPrintTopRow = nRow;
    return TRUE;
  }
  // The first scrolled row can never be a frozen one, otherwise that row would appear twice.
  nRow = std::max(nRow, GetFrozenRows() + 1);
  flags &= 7;
  // Immediate updates go through ScrollBy, which moves the existing pixels and asks for permission
  // itself. Before initialization, or while redraw is locked, the row is simply set further down.
  // A request for the present row counts as success.
  if ((flags & (GX_UPDATENOW | GX_SMART)) && m_bInitDone && !(m_pParam && m_pParam->m_bLockRedraw)) {
    DWORD top = m_nTopRow;
    BOOL b = TRUE;
    if (nRow < top) b = ScrollBy(GX_SCROLLUP, top - nRow);
    else if (nRow > top) b = ScrollBy(GX_SCROLLDOWN, nRow - top);
    if (flags & GX_UPDATENOW) UpdateWindow();
    return b;
  }
  // A refusal has to come before m_nTopRow changes, so that nothing needs to be undone.
  if (!CanChangeTopRow(nRow)) return FALSE;
  m_nTopRow = nRow;
  if (flags & GX_INVALIDATE) {
    UpdateScrollbars(TRUE, FALSE);
    InvalidateGrid();
  } else {
    // Without GX_INVALIDATE just the thumb follows; repainting is then left to the caller.
    SetScrollPos(SB_VERT, m_nTopRow);
  }
  OnTopRowChanged();
  return TRUE;
}

BOOL CGXGridCore::SetLeftCol(DWORD nCol, UINT flags, BOOL bCreateHint) {
  BOOL b = ShowLeftCol(nCol, flags);
  // As with the top row, the hint tells the column reached after all limits were applied.
  if (b && SendsHints(bCreateHint)) m_pUpdateHintImp->HintSetLeftCol(this, m_nLeftCol, flags);
  return b;
}

// Keeps the same order as ShowTopRow: limit, printing, scrolling, permission, change,
// notification. The two have to be altered together.
BOOL CGXGridCore::ShowLeftCol(DWORD nCol, UINT flags) {
  DWORD cols = GetColCount();
  nCol = std::min(nCol, cols);
  if (nCol == 0) nCol = 1;
  ResetVisibleCaches();
  if (m_bPrinting) {
    m_nPrintLeftCol = nCol;
    return TRUE;
  }
  nCol = std::max(nCol, GetFrozenCols() + 1);
  flags &= 7;
  if ((flags & (GX_UPDATENOW | GX_SMART)) && m_bInitDone && !(m_pParam && m_pParam->m_bLockRedraw)) {
    DWORD left = m_nLeftCol;
    BOOL b = TRUE;
    if (nCol < left) b = ScrollBy(GX_SCROLLLEFT, left - nCol);
    else if (nCol > left) b = ScrollBy(GX_SCROLLRIGHT, nCol - left);
    if (flags & GX_UPDATENOW) UpdateWindow();
    return b;
  }
  if (!CanChangeLeftCol(nCol)) return FALSE;
  m_nLeftCol = nCol;
  if (flags & GX_INVALIDATE) {
    UpdateScrollbars(TRUE, FALSE);
    InvalidateGrid();
  } else {
    SetScrollPos(SB_HORZ, m_nLeftCol);
  }
  OnLeftColChanged();
  return TRUE;
}

// ---- scrolling ----

DWORD CGXGridCore::LastPageStart(BOOL bRows, LONGLONG nArea) {
  DWORD count = bRows ? GetRowCount() : GetColCount();
  DWORD first = (bRows ? GetFrozenRows() : GetFrozenCols()) + 1;
  // When every row is frozen there is nothing to scroll, and the first scrollable number is
  // returned although no such row exists.
  if (count < first) return first;
  // Adds sizes backwards from the end until the area is filled. With 50 rows of 30 pixels and an
  // area of 100, rows 50 to 47 give 120, too much by one row, so the last page starts at 48. An
  // area of 90 is filled exactly by 48 to 50 and needs no correction.
  DWORD m = count;
  LONGLONG sum = 0;
  while (true) {
    m = PastEmpty(bRows, m, first);
    sum += bRows ? GetRowHeight(m) : GetColWidth(m);
    if (sum >= nArea || m <= first) break;
    --m;
  }
  // The row that overflowed is left out, so the last row is fully visible on the last page. The
  // last row itself is never left out, even if it is taller than the area.
  if (sum > nArea && m < count) ++m;
  return std::max(m, first);
}

DWORD CGXGridCore::CalcLastPageTopRow() {
  CRect g = GetGridRect();
  // Only the room below the frozen rows scrolls. It is raised to at least 1 so that the walk back
  // still takes in one row with a height.
  LONGLONG area = g.Height() - CalcFrozenSize(TRUE, g.Height());
  return LastPageStart(TRUE, std::max<LONGLONG>(area, 1));
}

DWORD CGXGridCore::CalcLastPageLeftCol() {
  CRect g = GetGridRect();
  // The frozen columns are taken off in the same way, leaving the width that really scrolls.
  LONGLONG area = g.Width() - CalcFrozenSize(FALSE, g.Width());
  return LastPageStart(FALSE, std::max<LONGLONG>(area, 1));
}

namespace {

// A merged area that begins before the first scrolled row or column is drawn
// from the edge of the scrolled part, so it looks different once the grid
// has scrolled: the areas reaching over that edge (`edge` is the later of the
// first scrolled row or column before and after the scroll) are queued to be
// drawn again, in their new place.  The areas are looked up in the shown
// columns (rows scroll) or rows (columns scroll), one lookup per area.
void QueueMergedAcrossStart(CGXGridCore* g, BOOL bRows, DWORD edge, std::vector<CRect>& rects) {
  CRect grid = g->GetGridRect();
  DWORD frozen = bRows ? g->GetFrozenCols() : g->GetFrozenRows();
  DWORD first = bRows ? g->GetLeftCol() : g->GetTopRow();
  DWORD last = bRows ? g->GetLastVisibleCol() : g->GetLastVisibleRow();
  for (DWORD i = 0; i <= last;) {
    // After the frozen part the lookup jumps to the first scrolled column or row, as those between
    // are out of sight.
    if (i > frozen && i < first) i = first;
    if (i > last) break;
    CGXCellRange range;
    DWORD next = i + 1;
    if (g->GetMergedCellsRowCol(bRows ? edge : i, bRows ? i : edge, range, bRows ? 1 : 0)) {
      // Areas starting at or after the edge move with the pixels unchanged and need no repainting.
      if ((bRows ? range.top : range.left) < edge) {
        CRect rc = g->CalcRectFromRowColRange(range);
        rc.InflateRect(1, 1);
        if (rc.IntersectRect(&rc, &grid)) rects.push_back(rc);
      }
      next = std::max(next, (bRows ? range.right : range.bottom) + 1);
    }
    if (next <= i) break;  // the last column or row of all
    i = next;
  }
}

}  // namespace

// Moves the pixels already on screen and repaints only what comes into view. It returns FALSE when
// nothing moved, whether at an end or because the change was refused. nCount is a request: the
// ends of the grid can shorten it and rows without room can lengthen it.
BOOL CGXGridCore::ScrollBy(int direction, DWORD nCount) {
  if (!m_pParam || nCount == 0) return FALSE;
  BOOL bRows = direction == GX_SCROLLUP || direction == GX_SCROLLDOWN;
  BOOL bForward = direction == GX_SCROLLDOWN || direction == GX_SCROLLRIGHT;
  DWORD cur = bRows ? m_nTopRow : m_nLeftCol;
  DWORD frozen = bRows ? GetFrozenRows() : GetFrozenCols();
  ResetVisibleCaches();
  CRect g = GetGridRect();
  CRect area = g;
  // Frozen rows stay where they are, so the moving area begins below them; the cap keeps it from
  // turning inside out when they fill the whole grid.
  if (bRows) area.top = g.top + (int)std::min<LONGLONG>(CalcFrozenSize(TRUE, g.Height()), g.Height());
  else area.left = g.left + (int)std::min<LONGLONG>(CalcFrozenSize(FALSE, g.Width()), g.Width());
  LONGLONG areaSize = bRows ? area.Height() : area.Width();
  auto size = [&](DWORD i) { return bRows ? GetRowHeight(i) : GetColWidth(i); };
  DWORD target;
  LONGLONG dist = 0;
  // Each return below this point must lower the counter again, otherwise the grid would count as
  // scrolling for good.
  ++m_nScrollInProgress;
  if (bForward) {
    if (bRows) OnBeforeRowColAccess(GetRowCount(), 0);
    else OnBeforeRowColAccess(0, GetColCount());
    // Forward scrolling ends where the last page starts. With that at 48 and the top row at 45, a
    // request for 5 is cut to 3; at or beyond 48 it is refused.
    DWORD m = LastPageStart(bRows, std::max<LONGLONG>(areaSize, 1));
    DWORD limit = m > cur ? m - cur : 0;
    ULONGLONG n = nCount;
    // rows that take no room scroll away with the step, in runs
    if (n < limit) {
      // r is the last row to leave the view. With top row 10, a step of 2 and rows 11 to 13
      // hidden, r is 11 and moves to 14, so n becomes 5 and the new top row is 15: two visible
      // rows left.
      const DWORD r = (DWORD)(cur + n - 1);
      n += PastEmpty(bRows, r, (DWORD)(cur + limit - 1)) - r;
    }
    n = std::min<ULONGLONG>(n, limit);
    if (n == 0) {
      --m_nScrollInProgress;
      return FALSE;
    }
    // The distance matters only up to the size of the area, since beyond it no pixel can be
    // reused. This also bounds the work for very long jumps.
    for (ULONGLONG i = 0; i < n && dist < areaSize; ++i) {
      i = PastEmpty(bRows, (DWORD)(cur + i), (DWORD)(cur + n - 1)) - cur;
      dist += size((DWORD)(cur + i));
    }
    target = (DWORD)(cur + n);
  } else {
    DWORD first = frozen + 1;
    // The comparison with nCount comes first because the subtraction is unsigned. The target is
    // never earlier than the first row after the frozen ones.
    DWORD tg = cur > nCount && cur - nCount > first ? cur - nCount : first;
    DWORD c = cur;
    while (c > first && dist < areaSize) {
      // rows above that take no room pass at once
      if (const DWORD m = PastEmpty(bRows, c - 1, first); m != c - 1) {
        c = std::max(first, size(m) == 0 ? m : m + 1);
        if (c <= first) break;
      }
      if (c <= tg && size(c - 1) != 0) break;
      --c;
      dist += size(c);
    }
    target = c <= tg ? c : tg;
    // When the distance filled the area, the walk may have ended anywhere, and the requested
    // target decides.
    if (dist >= areaSize && target < tg) target = tg;
    if (target == 0) target = 1;
    if (target == cur) {
      --m_nScrollInProgress;
      return FALSE;
    }
  }
  ExtensionA10(0, 0, 1, 0);  // a program's tips and marks leave before the pixels move
  // Permission is asked once the real target is known and before any position, editor or pixel has
  // changed.
  if (!(bRows ? CanChangeTopRow(target) : CanChangeLeftCol(target))) {
    --m_nScrollInProgress;
    return FALSE;
  }
  if (bRows) {
    // The earlier position stays available to the notifications and the painting started below,
    // and is set back to 0 at the end.
    m_nPrevTopRow = cur;
    m_nTopRow = target;
  } else {
    m_nPrevLeftCol = cur;
    m_nLeftCol = target;
  }
  // The first reset served the measurements at the old position; values computed since then no
  // longer hold for the new one.
  ResetVisibleCaches();
  std::vector<CRect> merged;
  // Collected after the position has changed so that the rectangles are those of the new place.
  // The later of the two rows catches areas cut by the edge before the scroll as well as after it.
  if (GetMergeCellsMode() & 3) QueueMergedAcrossStart(this, bRows, std::max(cur, target), merged);
  // the current cell's editor leaves with the scrolled area
  if (m_bCurrentCell) {
    CGXControl* c = GetCurrentCellControl();
    // An editor in a frozen row stays put when rows scroll, and likewise one in a frozen column
    // when columns scroll, so neither is hidden.
    if (c && c->IsActive() && !c->IsAlwaysVisible() && !(bRows ? IsFrozenRow(m_nCurRow) : IsFrozenCol(m_nCurCol)))
      c->Hide();
  }
  if (!area.IsRectEmpty() && dist < areaSize) {
    int d = (int)dist;
    // Scrolling forward moves the contents up or left, hence the negative distance.
    int dx = bRows ? 0 : (bForward ? -d : d), dy = bRows ? (bForward ? -d : d) : 0;
    ScrollGridWindow(dx, dy, &area, &area);
    // Only the uncovered strip is repainted, with one pixel to spare. With the area ending at 300
    // and a distance of 40 downwards, it runs from 259 to 300.
    CRect strip = area;
    if (bRows) {
      if (bForward) strip.top = area.bottom - d - 1;
      else strip.bottom = area.top + d + 1;
    } else {
      if (bForward) strip.left = area.right - d - 1;
      else strip.right = area.left + d + 1;
    }
    InvalidateRect(&strip);
  } else {
    InvalidateRect(&area);
    // The whole scrolling area is already queued for painting, so the single rectangles would just
    // paint it a second time.
    merged.clear();
  }
  SetScrollPos(bRows ? SB_VERT : SB_HORZ, bRows ? m_nTopRow : m_nLeftCol);
  if (bRows) OnTopRowChanged();
  else OnLeftColChanged();
  // The strip is painted first; the merged areas are queued after it and painted in a pass of
  // their own.
  if (!m_bLockUpdate) UpdateWindow();
  for (const CRect& rc : merged) InvalidateRect(&rc);
  if (!merged.empty() && !m_bLockUpdate) UpdateWindow();
  m_nPrevTopRow = m_nPrevLeftCol = 0;
  --m_nScrollInProgress;
  return TRUE;
}

BOOL CGXGridCore::DoScroll(int direction, DWORD nCount) {
  BOOL b = ScrollBy(direction, nCount);
  // The hint repeats the requested count and not the distance covered, so a receiver applies its
  // own limits.
  if (b && SendsHints(TRUE)) m_pUpdateHintImp->HintDoScroll(this, direction, nCount);
  return b;
}

BOOL CGXGridCore::ScrollCellInView(DWORD nRow, DWORD nCol, UINT flags, BOOL bFloated) {
  // The skip flag holds for one call only and clears itself here.
  if (m_bSkipScrollInView) {
    m_bSkipScrollInView = FALSE;
    return FALSE;
  }
  CRect g = GetGridRect();
  DWORD fr = GetFrozenRows(), fc = GetFrozenCols();
  BOOL bChanged = FALSE;
  // a block reaching out of the frozen rows (columns) is shown from its
  // first scrolled row (column)
  auto fromScrolled = [&](const CGXCellRange& block) {
    if (block.bottom > fr && nRow <= fr) nRow = fr + 1;
    if (block.right > fc && nCol <= fc) nCol = fc + 1;
  };
  CGXCellRange covered;
  if (GetCoveredCellsRowCol(nRow, nCol, covered)) fromScrolled(covered);
  if (bFloated && GetFloatedCellsRowCol(nRow, nCol, covered)) fromScrolled(covered);
  // rows
  if (nRow > fr && nRow < m_nTopRow) {
    TellControlOfScroll(WM_VSCROLL, SB_THUMBPOSITION, 0);
    bChanged |= SetTopRow(nRow, flags, TRUE);
  } else if (nRow > fr && nRow > m_nTopRow) {
    DWORD b = GetLastVisibleRow();
    CRect rc = CalcCellRect(nRow, 0);
    // A last row that is only partly visible counts as below the view, so it is brought in
    // completely.
    BOOL bBelow = nRow > b || (nRow == b && (rc.IsRectEmpty() || rc.bottom > g.bottom));
    if (bBelow) {
      TellControlOfScroll(WM_VSCROLL, SB_THUMBPOSITION, 0);
      LONGLONG h = g.Height() - CalcFrozenSize(TRUE, g.Height());
      LONGLONG sum = 0;
      DWORD n = nRow;
      // Walks back from the wanted row to place it at the bottom of the view. With 100 pixels and
      // rows of 30, row 20 needs 20 to 17 to fill the room, and the correction after the loop
      // makes 18 the top row, which shows 20 in full.
      while (true) {
        n = PastEmpty(TRUE, n, fr + 1);
        sum += GetRowHeight(n);
        if (sum >= h || n <= fr + 1) break;
        --n;
      }
      // Dropping the overflowing row must not go past nRow itself, so a row taller than the view
      // ends up at the top.
      if (sum > h && n < nRow) ++n;
      bChanged |= SetTopRow(std::min(n, GetRowCount()), flags, TRUE);
    }
  }
  // columns
  if (nCol > fc && nCol < m_nLeftCol) {
    TellControlOfScroll(WM_HSCROLL, SB_THUMBPOSITION, 0);
    bChanged |= SetLeftCol(nCol, flags, TRUE);
  } else if (nCol > fc && nCol > m_nLeftCol) {
    DWORD r = GetLastVisibleCol();
    CRect rc = CalcCellRect(0, nCol);
    // A partly visible column is scrolled in too, by the same walk back as for the rows.
    BOOL bRight = nCol > r || (nCol == r && (rc.IsRectEmpty() || rc.right > g.right));
    if (bRight) {
      TellControlOfScroll(WM_HSCROLL, SB_THUMBPOSITION, 0);
      LONGLONG w = g.Width() - CalcFrozenSize(FALSE, g.Width());
      LONGLONG sum = 0;
      DWORD n = nCol;
      while (true) {
        n = PastEmpty(FALSE, n, fc + 1);
        sum += GetColWidth(n);
        if (sum >= w || n <= fc + 1) break;
        --n;
      }
      if (sum > w && n < nCol) ++n;
      bChanged |= SetLeftCol(std::min(n, GetColCount()), flags, TRUE);
    }
  }
  if (bChanged && (flags & (GX_UPDATENOW | GX_SMART))) UpdateWindow();
  return bChanged;
}

void CGXGridCore::UpdateScrollbars(BOOL bNoRepaint, BOOL bOnlyIfCountChanged) {
  // Showing or hiding a bar resizes the window, which can lead back here; m_bUpdatingScrollbars
  // stops that from nesting.
  if (!m_bInitDone || m_bUpdatingScrollbars || m_bScrollbarsLocked || !m_pParam || m_pParam->m_bLockRedraw) return;
  if (m_bPrinting) {
    ShowScrollBar(SB_BOTH, FALSE);
    return;
  }
  if (m_wVScrollMode == 0 && m_wHScrollMode == 0) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty() && !m_bExplicitRect) return;
  DWORD rows = m_wVScrollMode ? GetRowCount() : 0, cols = m_wHScrollMode ? GetColCount() : 0;
  // The shortcut compares the counts alone. A changed height, width or frozen part needs a call
  // with bOnlyIfCountChanged FALSE.
  if (bOnlyIfCountChanged && rows == m_nLastSBRowCount && cols == m_nLastSBColCount) return;
  DWORD firstRow = GetFrozenRows() + 1, firstCol = GetFrozenCols() + 1;
  DWORD M = 0, N = 0;
  auto lastPage = [&] {
    ResetVisibleCaches();
    M = CalcLastPageLeftCol();
    N = CalcLastPageTopRow();
    // a proportional bar pulls a top row beyond the last page back to it
    // (the last page's own top row, hidden rows before it or not)
    if ((m_wVScrollMode & 8) && m_nTopRow > firstRow && N < m_nTopRow) SetTopRow(N, GX_INVALIDATE, TRUE);
    // hidden rows before the last page do not take a scroll position: the
    // count comes from the hiding feature, never from a walk over every row
    if (m_pHideCellsImp && N > 1) {
      // With the last page at 48 and 10 hidden rows up to there, the range ends at 38. It never
      // falls below the first scrollable row, also when nearly everything is hidden.
      DWORD hidden = m_pHideCellsImp->GetHiddenRowCount(this, 1, N);
      N = N > hidden && N - hidden >= firstRow ? N - hidden : firstRow;
    }
    if ((m_wHScrollMode & 8) && m_nLeftCol > firstCol && M < m_nLeftCol) SetLeftCol(M, GX_INVALIDATE, TRUE);
  };
  lastPage();
  m_bUpdatingScrollbars = TRUE;
  // The low three bits choose the display: 0 hides the bar, 1 shows it permanently, 2 shows it
  // only while there is something to scroll to, and other values set range and position without
  // touching its visibility.
  auto apply = [&](int bar, WORD mode, DWORD first, DWORD last, DWORD pos) {
    switch (mode & 7) {
      case 0: ShowScrollBar(bar, FALSE); break;
      case 1:
        SetScrollRange(bar, first, last, FALSE);
        SetScrollPos(bar, pos, FALSE);
        ShowScrollBar(bar, TRUE);
        break;
      case 2:
        SetScrollRange(bar, first, last, FALSE);
        SetScrollPos(bar, pos, FALSE);
        // The position is tested along with the range, so a grid scrolled away from its start
        // keeps the bar even if everything would now fit.
        ShowScrollBar(bar, !(pos <= first && last <= first));
        break;
      default:
        SetScrollRange(bar, first, last, FALSE);
        SetScrollPos(bar, pos, TRUE);
        break;
    }
  };
  // a bar that comes or goes changes the room of the other direction: a
  // second pass settles both, and the sizes it makes ask for nothing more
  for (int pass = 0; pass < 2; ++pass) {
    if (m_wVScrollMode) apply(SB_VERT, m_wVScrollMode, firstRow, N, m_nTopRow);
    if (m_wHScrollMode) apply(SB_HORZ, m_wHScrollMode, firstCol, M, m_nLeftCol);
    CRect now;
    GetClientRect(&now);
    // An unchanged client size means that no bar came or went, so the last page computed before
    // still holds.
    if (now.Size() == client.Size()) break;
    client = now;
    lastPage();
  }
  m_nLastSBRowCount = rows;
  m_nLastSBColCount = cols;
  m_bUpdatingScrollbars = FALSE;
  if (!bNoRepaint) UpdateWindow();
}

void CGXGridCore::SetScrollBarMode(int nBar, WORD wMode, BOOL bApply) {
  if (nBar == SB_VERT || nBar == SB_BOTH) m_wVScrollMode = wMode;
  if (nBar == SB_HORZ || nBar == SB_BOTH) m_wHScrollMode = wMode;
  // Without bApply the mode is only stored and takes effect at the next update.
  if (!bApply) return;
  if (wMode == 0) ShowScrollBar(nBar, FALSE);
  else if (wMode & 1) ShowScrollBar(nBar, TRUE);
  else if (wMode & 2) UpdateScrollbars(TRUE, FALSE);
}

WORD CGXGridCore::GetScrollBarMode(int nBar) const {
  // SB_BOTH has no single answer and gives 0, which the range and position methods treat as no
  // scroll bar.
  return nBar == SB_VERT ? m_wVScrollMode : nBar == SB_HORZ ? m_wHScrollMode : 0;
}

void CGXGridCore::SetScrollRange(int nBar, LONGLONG nMin, LONGLONG nMax, BOOL bRedraw) {
  WORD mode = GetScrollBarMode(nBar);
  if (mode == 0) return;
  // positions in 64 bits; the window sees them divided by the factor
  LONGLONG maxv = std::max<LONGLONG>(nMax, 0);
  // Keeps the maximum passed to the window within 16-bit range: 100000 gives 100000 / 32767 + 1 =
  // 4, so the bar ends at 25000. The factor is stored per bar, since SetScrollPos and GetScrollPos
  // must use the same one; the range therefore has to be set before the position.
  DWORD factor = (DWORD)(maxv / 32767 + 1);
  if (nBar == SB_VERT) m_nVScrollFactor = factor;
  else m_nHScrollFactor = factor;
  LONGLONG page = 0;
  if (mode & 8) {
    LONGLONG count = nBar == SB_VERT ? GetRowCount() : GetColCount();
    // A proportional bar spans all rows, and the page size holds the thumb back. With 100 rows and
    // the last page at 81 the page is 20, and Windows lets the thumb go no further than 100 - 20 +
    // 1 = 81.
    page = std::max<LONGLONG>((count + 1 - maxv) / factor, 0);
    maxv = count;
  }
  // only the maximum is divided: the minimum is the first scrollable row
  LONGLONG mn = nMin, mx = maxv / factor;
  // A maximum below the minimum means there is nothing to scroll, and the range shrinks to a
  // single point.
  if (mx < mn) {
    mn = mx;
    page = 1;
  }
  if (m_pGridWnd && m_pGridWnd->m_hWnd) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = (int)mn;
    si.nMax = (int)mx;
    si.nPage = (UINT)page;
    if (!m_pGridWnd->SetScrollInfo(nBar, &si, bRedraw)) m_pGridWnd->SetScrollRange(nBar, (int)mn, (int)mx, bRedraw);
  }
}

int CGXGridCore::SetScrollPos(int nBar, LONGLONG nPos, BOOL bRedraw) {
  DWORD factor = GetScrollFactor(nBar);
  if (!(m_pGridWnd && m_pGridWnd->m_hWnd) || GetScrollBarMode(nBar) == 0) return 0;
  // The division drops the remainder: with a factor of 4, row 4003 is stored as 1000 and reads
  // back as 4000. The exact row is held in m_nTopRow, not in the bar.
  int old = m_pGridWnd->SetScrollPos(nBar, (int)(std::max<LONGLONG>(nPos, 0) / factor), bRedraw);
  return (int)std::min<LONGLONG>((LONGLONG)old * factor, INT_MAX);
}

LONGLONG CGXGridCore::GetScrollPos(int nBar) {
  if (!(m_pGridWnd && m_pGridWnd->m_hWnd)) return 0;
  // The value is a multiple of the factor and so only an approximate row or column for large
  // grids.
  return (LONGLONG)m_pGridWnd->GetScrollPos(nBar) * GetScrollFactor(nBar);
}

void CGXGridCore::GetScrollRange(int nBar, LONGLONG* pMin, LONGLONG* pMax) {
  int mn = 0, mx = 0;
  if (m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->GetScrollRange(nBar, &mn, &mx);
  // The minimum is multiplied like the maximum although SetScrollRange passes it undivided, so
  // with a factor above 1 it differs from the value set there.
  if (pMin) *pMin = (LONGLONG)mn * GetScrollFactor(nBar);
  if (pMax) *pMax = (LONGLONG)mx * GetScrollFactor(nBar);
}

BOOL CGXGridCore::LockScrollbars(BOOL bLock) {
  // The lock is a flag and not a counter. For nested use, callers keep the returned state and pass
  // it back instead of unlocking outright, as unlocking updates the bars at once.
  BOOL old = m_bScrollbarsLocked;
  m_bScrollbarsLocked = bLock;
  if (!bLock) UpdateScrollbars(TRUE, FALSE);
  return old;
}

BOOL CGXGridCore::StartAutoScroll(BOOL bCapture, BOOL bVert, BOOL bHorz) {
  m_bAutoScrollVert = bVert;
  m_bAutoScrollHorz = bHorz;
  m_bAutoScroll = TRUE;
  // The request number grows with every call, including those that fail below.
  ++m_nAutoScrollRequest;
  if (!(m_pGridWnd && m_pGridWnd->m_hWnd)) {
    m_bAutoScroll = FALSE;
    return FALSE;
  }
  if (bCapture) m_pGridWnd->SetCapture();
  if (!m_pGridWnd->SetTimer(GX_TIMER_AUTOSCROLL, 10, nullptr)) {
    m_bAutoScroll = FALSE;
    return FALSE;
  }
  // The posted message brings the first step without waiting for the timer's first interval.
  m_pGridWnd->PostMessage(WM_TIMER, GX_TIMER_AUTOSCROLL, 0);
  return TRUE;
}

CRect CGXGridCore::GetAutoScrollArea() {
  CRect a = GetGridRect();
  // The frozen part is left out, and the cap at the far edge keeps the area from inverting when
  // frozen rows fill the grid.
  a.top = (LONG)std::min<LONGLONG>(a.bottom, a.top + CalcFrozenSize(TRUE, a.Height()));
  a.left = (LONG)std::min<LONGLONG>(a.right, a.left + CalcFrozenSize(FALSE, a.Width()));
  return a;
}

void CGXGridCore::StopAutoScroll() {
  // Only a running auto scroll has a timer to kill, so repeated calls do no harm.
  if (m_bAutoScroll && m_pGridWnd && m_pGridWnd->m_hWnd) m_pGridWnd->KillTimer(GX_TIMER_AUTOSCROLL);
  m_bAutoScroll = FALSE;
}

// ---- plug-ins ----

void CGXGridCore::AddPlugin(CGXPluginComponent* pPlugin) {
  // The order of adding is the order in which DispatchToPlugins offers messages, so an earlier
  // plug-in can keep later ones from seeing them.
  m_plugins.emplace_back(pPlugin);
  pPlugin->SetWindow(m_pGridWnd);
}

void CGXGridCore::AttachWheelPlugin() {
  // The pointer also serves as the mark that the plug-in is attached; a second one would handle
  // each wheel message twice.
  if (m_pWheelPlugin) return;
  m_pWheelPlugin = new CGXGridIntelliMousePlugin(this);
  AddPlugin(m_pWheelPlugin);
}

void CGXGridCore::EnableAutoScroll() {
  // Attached at most once, however often auto scrolling is enabled.
  if (m_pAutoScrollPlugin) return;
  m_pAutoScrollPlugin = new CGXAutoScrollPlugin(this);
  AddPlugin(m_pAutoScrollPlugin);
}

BOOL CGXGridCore::DispatchToPlugins(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  BOOL consumed = FALSE;
  for (auto& p : m_plugins) {
    // A handled message still goes on to the next plug-in; only SkipsOthers ends the round. All of
    // them share pResult, so a later one can replace an earlier result, while the return value
    // tells whether any of them handled the message.
    p->HandleMessage(message, wParam, lParam, pResult);
    consumed |= p->WasHandled();
    if (p->SkipsOthers()) break;
  }
  return consumed;
}
