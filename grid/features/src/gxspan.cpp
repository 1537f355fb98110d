// Merged cells: neighbours that show the same merge into one area drawn as a
// single cell, along a row or down a column.  The areas are kept in the
// parameter object's two span-cell pools; each cell is judged against its
// four neighbours, and a merge or split is followed along the chain of
// equal cells.  Also what floating cells share with them (gxspan.h).
#include "gxspan.h"

#include <grid/gxstate.h>

#include <algorithm>
#include <vector>

namespace gxspan {

CGXSpanCellPool* SpanPool(CObject*& slot) {
  if (!slot) slot = new CGXSpanCellPool;
  return static_cast<CGXSpanCellPool*>(slot);
}

BOOL CellsWithin(CGXGridCore* g, const CGXCellRange& in, DWORD nTop, DWORD nLeft, CGXCellRange& out) {
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  if (!in.IsValid()) return FALSE;
  out = in;
  out.ExpandToCells(nTop, nLeft, rows, cols);
  out.top = std::max(out.top, nTop), out.left = std::max(out.left, nLeft);
  out.bottom = std::min(out.bottom, rows), out.right = std::min(out.right, cols);
  return out.top <= out.bottom && out.left <= out.right;
}

CGXDelayedRangePool* DelayedPool(CGXGridCore* g, CObject*& slot, DWORD nFirst) {
  if (!slot) {
    auto* p = new CGXDelayedRangePool;
    slot = p;
    CGXCellRange all;
    if (CellsWithin(g, CGXCellRange().SetTable(), nFirst, nFirst, all)) p->AddRange(all);
  }
  return static_cast<CGXDelayedRangePool*>(slot);
}

void AddPending(CGXGridCore* g, CGXDelayedRangePool* pool, const CGXCellRange& cells, DWORD nFirst) {
  CGXCellRange all;
  if (pool->GetCount() < 64 || !CellsWithin(g, CGXCellRange().SetTable(), nFirst, nFirst, all)) {
    pool->AddRange(cells);
    return;
  }
  pool->RemoveAll();
  pool->AddRange(all);
}

BOOL SpanOf(CGXSpanCellPool* pool, DWORD r, DWORD c, BOOL bVert, DWORD& first, DWORD& last) {
  if (!pool) return FALSE;
  CGXCellRange s(r, c, r, c);
  if (!pool->GetSpanCellsRowCol(r, c, s)) return FALSE;
  first = bVert ? s.top : s.left;
  last = bVert ? s.bottom : s.right;
  return first != last && first != kNoSpan;
}

BOOL SpanWithin(CGXGridCore* g, CGXSpanCellPool* pool, DWORD r, DWORD c, BOOL bVert, DWORD& first, DWORD& last) {
  // rows or columns removed since the span was recorded are no part of it
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  if (r > rows || c > cols || !SpanOf(pool, r, c, bVert, first, last)) return FALSE;
  last = std::min(last, bVert ? rows : cols);
  return first < last;
}

void Widen(CGXCellRange* pWiden, DWORD nRow, DWORD nCol, DWORD t, DWORD l, DWORD b, DWORD r) {
  if (!pWiden) return;
  if (!pWiden->IsValid()) pWiden->SetCell(nRow, nCol);
  pWiden->UnionRange(*pWiden, CGXCellRange(t, l, b, r));
}

CellStyle::CellStyle(CGXGridCore* g, GridStyleCache& cache, DWORD nRow, DWORD nCol, BOOL bCompose) : m_pGrid(g) {
  if (CGXStyle* cached = cache.Lookup(nCol)) {
    m_p = cached;
    return;
  }
  if (!bCompose) {
    // the core's cache may drop its styles on a later lookup: a copy
    m_pOwn = g->CreateStyle();
    *m_pOwn = g->LookupStyleRowCol(nRow, nCol);
    m_p = m_pOwn;
    return;
  }
  CGXStyle* s = g->CreateStyle();
  g->ComposeStyleRowCol(nRow, nCol, s, TRUE);
  if (!cache.Add(nCol, s)) m_pOwn = s;
  m_p = s;
}

CellStyle::~CellStyle() {
  if (m_pOwn) m_pGrid->RecycleStyle(m_pOwn);
}

CGXControl* CellStyle::Control() const {
  return m_pGrid->GetRegisteredControl(m_p->Has(CGXStyle::incControl) ? m_p->GetControl() : GX_IDS_CTRL_EDIT);
}

}  // namespace gxspan

using namespace gxspan;

namespace {

WORD MergeMode(CGXGridCore* g) { return g->GetParam() ? g->GetParam()->m_wMergeCellsMode : 0; }

CGXSpanCellPool* MergePool(CGXGridCore* g, int nDirection) {
  CGXGridParam* p = g->GetParam();
  if (!p || (p->m_wMergeCellsMode & 3) == 0) return nullptr;
  return SpanPool(nDirection == 1 ? p->m_pVertMergePool : p->m_pHorzMergePool);
}

// The area of the direction that holds the cell, else the cell; FALSE
// without one.
BOOL AreaOf(CGXGridCore* g, int nDirection, DWORD nRow, DWORD nCol, CGXCellRange& area) {
  area.SetCell(nRow, nCol);
  DWORD first = 0, last = 0;
  if (!SpanWithin(g, MergePool(g, nDirection), nRow, nCol, nDirection == 1, first, last)) return FALSE;
  if (nDirection == 1) area.SetCells(first, nCol, last, nCol);
  else area.SetCells(nRow, first, nRow, last);
  return TRUE;
}

// Hidden rows (columns) do not break a merge with mode flag 0x10: the
// neighbour sought lies past them.
DWORD PastHidden(CGXGridCore* g, BOOL bRows, DWORD n, DWORD nLimit) {
  return MergeMode(g) & 0x10 ? g->PastHidden(bRows, n, nLimit) : n;
}

}  // namespace

void CGXGridMergeCellsImp::SetMergeCellsMode(CGXGridCore* g, WORD wMode, BOOL bRedraw) {
  CGXGridParam* p = g->GetParam();
  if (!p || p->m_wMergeCellsMode == wMode) return;
  p->m_wMergeCellsMode = wMode;
  for (CObject** pp : {&p->m_pDelayedMergePool, &p->m_pHorzMergePool, &p->m_pVertMergePool}) {
    delete *pp;
    *pp = nullptr;
  }
  if ((wMode & 3) == 1 || (wMode & 3) == 2) {
    SpanPool(p->m_pHorzMergePool);
    SpanPool(p->m_pVertMergePool);
  }
  if ((wMode & 3) == 1) {
    p->m_pDelayedMergePool = new CGXDelayedRangePool;
    g->DelayMergeCells(CGXCellRange().SetTable(), CGXGridCore::GX_INVALID, CGXGridCore::GX_INVALID);
  }
  if (bRedraw) g->Redraw(GX_INVALIDATE);
}

void CGXGridMergeCellsImp::DelayMergeCells(CGXGridCore* g, const CGXCellRange& range, DWORD nMaxRow, DWORD nMaxCol) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  const WORD mode = p ? p->m_wMergeCellsMode & 3 : 0;
  if ((mode != 1 && mode != 2) || !CellsWithin(g, range, 0, 0, cells)) return;
  if (p->m_wMergeCellsMode & 0x10) {
    DWORD rows = g->GetRowCount(), cols = g->GetColCount();
    cells.top = g->PastHidden(TRUE, cells.top, 0);
    cells.bottom = g->PastHidden(TRUE, cells.bottom, rows);
    cells.left = g->PastHidden(FALSE, cells.left, 0);
    cells.right = g->PastHidden(FALSE, cells.right, cols);
  }
  // an area down a column is cut at the cells at once: a part of it that is
  // not shown keeps no area over a cell that may differ now (the cells
  // beside the cut are worked out again when they are shown).  The whole
  // table (rows inserted, removed or moved) is worked out again as it is
  // shown, areas and all.
  std::vector<CGXCellRange> again;
  if (p->m_pVertMergePool && !range.IsTable())
    SpanPool(p->m_pVertMergePool)->CutVertSpans(cells, [&](const CGXCellRange& r) { again.push_back(r); });
  if (mode == 1) {
    CGXDelayedRangePool* pool = DelayedPool(g, p->m_pDelayedMergePool, 0);
    AddPending(g, pool, cells, 0);
    for (const CGXCellRange& r : again) AddPending(g, pool, r, 0);
    if (nMaxRow != CGXGridCore::GX_INVALID) pool->LimitRows(nMaxRow);
    if (nMaxCol != CGXGridCore::GX_INVALID) pool->LimitCols(nMaxCol);
  }
}

BOOL CGXGridMergeCellsImp::EvalMergeCells(CGXGridCore* g, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                                          BOOL bUseLookup) {
  if (g->m_bLockEvalMerge) return FALSE;
  switch (MergeMode(g) & 3) {
    case 1: return EvalMergeCellsDelayed(g, range, bNoLock, pWiden, bUseLookup);
    case 2: return EvalMergeCellsImmediate(g, range, bNoLock, pWiden, bUseLookup);
    default: return FALSE;
  }
}

BOOL CGXGridMergeCellsImp::EvalMergeCellsImmediate(CGXGridCore* g, const CGXCellRange& range, BOOL bNoLock,
                                                   CGXCellRange* pWiden, BOOL bUseLookup) {
  CGXCellRange cells;
  if (!CellsWithin(g, range, 0, 0, cells)) return FALSE;
  RedrawLock lock(g->GetParam(), bNoLock);
  return EvalCells(g, cells, nullptr, g->m_MergeStyleCache, (MergeMode(g) & 0x10) != 0,
                   [&](DWORD r, DWORD c) { return EvalMergeCell(g, r, c, pWiden, bUseLookup); });
}

BOOL CGXGridMergeCellsImp::EvalMergeCellsDelayed(CGXGridCore* g, const CGXCellRange& range, BOOL bNoLock,
                                                 CGXCellRange* pWiden, BOOL bUseLookup) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  if (!CellsWithin(g, range, 0, 0, cells)) return FALSE;
  SpanPool(p->m_pHorzMergePool);
  SpanPool(p->m_pVertMergePool);
  RedrawLock lock(p, bNoLock);
  return EvalCells(g, cells, DelayedPool(g, p->m_pDelayedMergePool, 0), g->m_MergeStyleCache,
                   (MergeMode(g) & 0x10) != 0,
                   [&](DWORD r, DWORD c) { return EvalMergeCell(g, r, c, pWiden, bUseLookup); });
}

BOOL CGXGridMergeCellsImp::EvalMergeCell(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange* pWiden,
                                         BOOL bUseLookup) {
  WORD mode = MergeMode(g);
  if ((mode & 3) == 0) return FALSE;
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  CGXCellRange& last = g->m_rangeLastMerged;
  BOOL left = FALSE, right = FALSE, up = FALSE, down = FALSE;
  if (!(mode & 0x8)) {
    if (nCol != 0 && nCol <= cols) {
      last.m_bValid = FALSE;
      left = EvalHorzPair(g, nRow, PastHidden(g, FALSE, nCol - 1, 0), nCol, pWiden, bUseLookup);
      if (left && last.IsValid()) FollowChain(g, 0, nRow, FALSE, cols, pWiden, bUseLookup);
    }
    if (nCol < cols) {
      last.m_bValid = FALSE;
      right = EvalHorzPair(g, nRow, nCol, PastHidden(g, FALSE, nCol + 1, cols), pWiden, bUseLookup);
      if (right && last.IsValid()) FollowChain(g, 0, nRow, TRUE, cols, pWiden, bUseLookup);
    }
  }
  if (!(mode & 0x4)) {
    if (nRow != 0 && nRow <= rows) {
      last.m_bValid = FALSE;
      up = EvalVertPair(g, nCol, PastHidden(g, TRUE, nRow - 1, 0), nRow, pWiden);
      if (up && last.IsValid()) FollowChain(g, 1, nCol, FALSE, rows, pWiden, bUseLookup);
    }
    if (nRow < rows) {
      last.m_bValid = FALSE;
      down = EvalVertPair(g, nCol, nRow, PastHidden(g, TRUE, nRow + 1, rows), pWiden);
    }
  }
  return left || right || up || down;
}

namespace {
// What both pair evaluations do once the two cells are judged: merge them
// (their areas join) or split them apart.  a and b are columns (rows for
// the vertical direction) of one row (column).
struct Pair {
  CGXGridCore* g;
  int dir;
  DWORD line;  // the row (column) of both cells
  CGXCellRange cell(DWORD first, DWORD last) const {
    return dir == 1 ? CGXCellRange(first, line, last, line) : CGXCellRange(line, first, line, last);
  }
  BOOL record(DWORD first, DWORD last) const {
    CGXCellRange r = cell(first, last);
    return g->SetMergedCells(dir, r.top, r.left, r.bottom, r.right, GX_UPDATENOW);
  }
  BOOL remove(DWORD first) const { return record(first, first); }
  DWORD lo(const CGXCellRange& r) const { return dir == 1 ? r.top : r.left; }
  DWORD hi(const CGXCellRange& r) const { return dir == 1 ? r.bottom : r.right; }

  BOOL Join(BOOL mergeable, DWORD a, DWORD b, CGXCellRange* pWiden) const {
    CGXCellRange areaA, areaB;
    BOOL inA = AreaOf(g, dir, dir == 1 ? a : line, dir == 1 ? line : a, areaA);
    BOOL inB = AreaOf(g, dir, dir == 1 ? b : line, dir == 1 ? line : b, areaB);
    BOOL changed = FALSE;
    if (mergeable) {
      if (hi(areaA) == hi(areaB)) return FALSE;  // one area already
      if (inB) changed |= remove(lo(areaB));
      changed |= record(lo(areaA), hi(areaB));
    } else {
      if (inA && hi(areaA) >= b) {
        changed |= remove(lo(areaA));
        if (lo(areaA) < a) changed |= record(lo(areaA), a);
      }
      if (inB && lo(areaB) <= a) {
        if (hi(areaA) != hi(areaB)) changed |= remove(lo(areaB));
        if (b < hi(areaB)) changed |= record(b, hi(areaB));
      }
    }
    if (changed) {
      CGXCellRange at = cell(b, b);
      Widen(pWiden, at.top, at.left, areaA.top, areaA.left, areaB.bottom, areaB.right);
    }
    return changed;
  }
};
}  // namespace

namespace {
// What a pair of neighbours is: left as it is (hidden cells with flag 0x10
// along a row), apart or alike.
enum class Judged { Skip, Apart, Alike };

Judged JudgeHorz(CGXGridCore* g, DWORD nRow, DWORD a, DWORD b, BOOL bUseLookup) {
  if ((MergeMode(g) & 0x10) && (g->IsRowHidden(nRow) || g->IsColHidden(b))) return Judged::Skip;
  GridStyleCache& cache = g->m_MergeStyleCache;
  CellStyle sa(g, cache, nRow, a, !bUseLookup), sb(g, cache, nRow, b, !bUseLookup);
  BOOL ma = g->CanMergeCell(sa.Control(), nRow, a, sa.Get(), 0);
  BOOL mb = g->CanMergeCell(sb.Control(), nRow, b, sb.Get(), 0);
  return ma && mb && g->CanMergeCells(sa.Get(), sb.Get()) ? Judged::Alike : Judged::Apart;
}

Judged JudgeVert(CGXGridCore* g, DWORD nCol, DWORD a, DWORD b) {
  // down a column the styles always come from the core's lookup
  GridStyleCache none;
  CellStyle sa(g, none, a, nCol, FALSE), sb(g, none, b, nCol, FALSE);
  BOOL ma = g->CanMergeCell(sa.Control(), a, nCol, sa.Get(), 1);
  BOOL mb = g->CanMergeCell(sb.Control(), b, nCol, sb.Get(), 1);
  return ma && mb && g->CanMergeCells(sa.Get(), sb.Get()) ? Judged::Alike : Judged::Apart;
}

// The cells from nFrom towards nTo (either way) along the line (a column
// for the vertical direction) that hold one style, so that every pair among
// them is alike, or every one apart: nothing of their own in the store (the
// grid's FindOwnStyle), no header, no covered block, not the current cell
// (its editor's text is its value) and no cut pending.  Their far end into
// nEnd; FALSE when that is nFrom itself.
BOOL OneStyleCells(CGXGridCore* g, int dir, DWORD line, DWORD nFrom, DWORD nTo, DWORD& nEnd) {
  CGXGridParam* p = g->GetParam();
  const BOOL bRows = dir == 1, bUp = nTo < nFrom;
  if (!p || (p->m_bDirectCut && p->m_bCutPending)) return FALSE;
  if (line <= (bRows ? g->GetHeaderCols() : g->GetHeaderRows())) return FALSE;
  const DWORD headers = bRows ? g->GetHeaderRows() : g->GetHeaderCols();
  if (nFrom <= headers) return FALSE;
  DWORD end = bUp ? std::max(nTo, headers + 1) : nTo;
  // a cell that may differ ends them before it
  auto stop = [&](DWORD at) { end = bUp ? std::max(end, at + 1) : std::min(end, at - 1); };
  auto within = [&](DWORD at) { return bUp ? at <= nFrom && at >= end : at >= nFrom && at <= end; };
  DWORD found = 0;
  if (g->FindOwnStyle(bRows, line, nFrom, end, found)) {
    if (found == nFrom) return FALSE;
    stop(found);
  }
  DWORD curRow = 0, curCol = 0;
  if (g->GetCurrentCell(curRow, curCol) && (bRows ? curCol : curRow) == line) {
    const DWORD at = bRows ? curRow : curCol;
    if (at == nFrom) return FALSE;
    if (within(at)) stop(at);
  }
  CGXRangeList& covered = p->m_CoveredCellsList;
  for (POSITION pos = covered.GetHeadPosition(); pos;) {
    const CGXCellRange* r = covered.GetRange(pos);
    covered.GetNext(pos);
    if (!r || (bRows ? line < r->left || line > r->right : line < r->top || line > r->bottom)) continue;
    const DWORD lo = bRows ? r->top : r->left, hi = bRows ? r->bottom : r->right;
    const DWORD at = bUp ? std::min(hi, nFrom) : std::max(lo, nFrom);
    if (lo > hi || !within(at) || (bUp ? at < lo : at > hi)) continue;
    if (at == nFrom) return FALSE;
    stop(at);
  }
  if (end == nFrom) return FALSE;
  nEnd = end;
  return TRUE;
}

// Whether the pairs among cells of one style (OneStyleCells) are alike: a
// cell judged against itself.  Along a column with flag 0x10 hidden cells
// merge whatever they show: a shown one is judged, when there is one.
BOOL OneStyleAlike(CGXGridCore* g, int dir, DWORD line, DWORD nFrom, DWORD nEnd, BOOL bUseLookup) {
  DWORD v = nFrom;
  if (dir == 1 && (MergeMode(g) & 0x10)) {
    v = g->PastHidden(TRUE, nFrom, nEnd);
    if (g->IsRowHidden(v)) v = nFrom;
  }
  return (dir == 1 ? JudgeVert(g, line, v, v) : JudgeHorz(g, line, v, v, bUseLookup)) == Judged::Alike;
}
}  // namespace

BOOL CGXGridMergeCellsImp::EvalHorzPair(CGXGridCore* g, DWORD nRow, DWORD a, DWORD b, CGXCellRange* pWiden,
                                        BOOL bUseLookup) {
  Judged j = JudgeHorz(g, nRow, a, b, bUseLookup);
  return j == Judged::Skip || Pair{g, 0, nRow}.Join(j == Judged::Alike, a, b, pWiden);
}

BOOL CGXGridMergeCellsImp::EvalVertPair(CGXGridCore* g, DWORD nCol, DWORD a, DWORD b, CGXCellRange* pWiden) {
  return Pair{g, 1, nCol}.Join(JudgeVert(g, nCol, a, b) == Judged::Alike, a, b, pWiden);
}

// The chain of pairs beyond the area merged last, one pair at a time as
// EvalHorzPair (EvalVertPair) does, while they change something: leftwards
// (upwards) from the area's first cell, or rightwards from its last one
// (bForward).  A pair that only joins its neighbour's area to the growing
// one is judged and its join kept, and the joins are recorded at once when
// the chain ends or a pair does anything else: the pools end as the pairs
// one by one leave them, and a chain of alike cells costs its length (each
// join recorded alone rewrites the whole area, which made a long column of
// one value cost its length squared).
void CGXGridMergeCellsImp::FollowChain(CGXGridCore* g, int dir, DWORD line, BOOL bForward, DWORD count,
                                       CGXCellRange* pWiden, BOOL bUseLookup) {
  CGXCellRange& last = g->m_rangeLastMerged;
  const Pair pair{g, dir, line};
  auto areaAt = [&](DWORD n, CGXCellRange& area) {
    return AreaOf(g, dir, dir == 1 ? n : line, dir == 1 ? line : n, area);
  };
  // the area as the pairs made it, [first, end], and the side of it the
  // pool still holds from an earlier recording (its first cell, or its last
  // one forwards)
  struct {
    BOOL on = FALSE;
    DWORD first = 0, end = 0, pooled = 0;
  } run;
  auto take = [&] {
    run.on = last.IsValid();
    if (!run.on) return;
    run.first = pair.lo(last), run.end = pair.hi(last);
    run.pooled = bForward ? run.end : run.first;
  };
  auto record = [&] {
    if (!run.on || run.pooled == (bForward ? run.end : run.first)) return;
    const CGXCellRange at = pair.cell(run.pooled, run.pooled), all = pair.cell(run.first, run.end);
    if (pair.record(run.first, run.end)) Widen(pWiden, at.top, at.left, all.top, all.left, all.bottom, all.right);
    run.pooled = bForward ? run.end : run.first;
  };
  take();
  if (!run.on) return;
  auto CanHold = [&](DWORD first, DWORD end) {
    const CGXCellRange r = pair.cell(first, end);
    return CGXSpanCellPool::CanHold(r.top, r.left, r.bottom, r.right);
  };
  // hidden columns with flag 0x10 are left as they are along a row: pair by pair
  const BOOL jumps = dir == 1 || !(MergeMode(g) & 0x10);
  for (DWORD n = bForward ? run.end : run.first; bForward ? n < count : n > 0; bForward ? ++n : --n) {
    const DWORD a = bForward ? n : n - 1, b = bForward ? n + 1 : n;
    if (run.on && n == (bForward ? run.end : run.first)) {
      // the neighbour's area joins the growing one, or the chain ends
      // (nothing changes when they are apart)
      const Judged j = dir == 1 ? JudgeVert(g, line, a, b) : JudgeHorz(g, line, a, b, bUseLookup);
      if (j == Judged::Skip) continue;
      if (j == Judged::Apart) break;
      CGXCellRange next;
      areaAt(bForward ? b : a, next);
      const DWORD first = bForward ? run.first : pair.lo(next), end = bForward ? pair.hi(next) : run.end;
      if (CanHold(first, end)) {
        run.first = first, run.end = end;
        // cells of one style beyond join at once, with the area the last
        // of them lies in (a long column of one value costs what a pair does)
        DWORD reach = 0;
        if (jumps && OneStyleCells(g, dir, line, bForward ? run.end : run.first, bForward ? count : 0, reach) &&
            OneStyleAlike(g, dir, line, bForward ? run.end : run.first, reach, bUseLookup)) {
          areaAt(reach, next);
          const DWORD f = bForward ? run.first : std::min(reach, pair.lo(next));
          const DWORD e = bForward ? std::max(reach, pair.hi(next)) : run.end;
          if (CanHold(f, e)) {
            run.first = f, run.end = e;
            n = bForward ? run.end - 1 : run.first + 1;  // (the loop's step lands on the new end)
          }
        }
        continue;
      }
      // an area the pool refuses: the pair itself, as it fares
    }
    record();
    last.m_bValid = FALSE;
    if (!(dir == 1 ? EvalVertPair(g, line, a, b, pWiden) : EvalHorzPair(g, line, a, b, pWiden, bUseLookup))) break;
    take();
  }
  record();
}

CGXCellRange* CGXGridMergeCellsImp::GetMergedCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& range,
                                                         int nDirection) {
  WORD mode = MergeMode(g);
  if ((mode & 3) == 0) return nullptr;
  // a direction the mode leaves out has no areas; a cell merged both ways
  // answers with its area along the row
  if (nDirection != 1 && !(mode & 0x8) && AreaOf(g, 0, nRow, nCol, range)) return &range;
  if (nDirection != 0 && !(mode & 0x4) && AreaOf(g, 1, nRow, nCol, range)) return &range;
  return nullptr;
}

BOOL CGXGridMergeCellsImp::CanMergeCell(CGXGridCore* g, CGXControl* pControl, DWORD nRow, DWORD nCol,
                                        const CGXStyle& style, int nDirection) {
  WORD mode = MergeMode(g);
  if ((mode & 0x10) && (g->IsRowHidden(nRow) || g->IsColHidden(nCol))) return TRUE;
  if ((mode & 3) == 0 || !style.Has(CGXStyle::incMergeCell)) return FALSE;
  UINT flags = style.GetMergeCell();
  BOOL wanted = nDirection == 0 ? (flags & 1) && !(mode & 0x8) : nDirection == 1 && (flags & 2) && !(mode & 0x4);
  CGXCellRange covered;
  if (!wanted || g->GetCoveredCellsRowCol(nRow, nCol, covered)) return FALSE;
  return pControl ? pControl->CanMergeCell(nRow, nCol, style, nDirection) : !style.GetValue().IsEmpty();
}

BOOL CGXGridMergeCellsImp::CanMergeCells(CGXGridCore*, const CGXStyle& a, const CGXStyle& b) {
  if (!a.Has(CGXStyle::incMergeCell) || !b.Has(CGXStyle::incMergeCell)) return FALSE;
  if ((a.GetMergeCell() & 4) && (b.GetMergeCell() & 4)) return a.GetValue() == b.GetValue();
  return a.IsSubSet(b) && b.IsSubSet(a);
}

BOOL CGXGridMergeCellsImp::StoreMergedCells(CGXGridCore* g, int nDirection, DWORD t, DWORD l, DWORD b, DWORD r,
                                            BOOL bSet) {
  CGXSpanCellPool* pool = MergePool(g, nDirection);
  return pool ? pool->SetSpanCellsRowCol(t, l, b, r, bSet) : FALSE;
}

BOOL CGXGridMergeCellsImp::SetMergedCells(CGXGridCore* g, int nDirection, DWORD t, DWORD l, DWORD b, DWORD r,
                                          UINT flags) {
  CGXCellRange old;
  AreaOf(g, nDirection, t, l, old);
  if (!StoreMergedCells(g, nDirection, t, l, b, r, !(t == b && l == r))) return FALSE;
  g->m_rangeLastMerged.SetCells(t, l, b, r);
  CGXCellRange changed(t, l, std::max(b, old.bottom), std::max(r, old.right));
  g->DelayFloatCells(changed, CGXGridCore::GX_INVALID);
  if (!g->IsLockUpdate()) g->UpdateMergedCells(changed.top, changed.left, changed.bottom, changed.right, flags, TRUE);
  return TRUE;
}

BOOL CGXGridMergeCellsImp::UpdateMergedCells(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, UINT flags,
                                             BOOL bCreateHint) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (!p->m_bLockRedraw && flags) {
    CGXCellRange area(t, l, b, r), merged;
    if (GetMergedCellsRowCol(g, t, l, merged, -1)) area.UnionRange(area, merged);
    g->RedrawRowCol(area, flags);
  }
  if (!g->SendsHints(bCreateHint)) return FALSE;
  g->m_pUpdateHintImp->HintUpdateMergedCells(g, t, l, b, r, flags);
  return TRUE;
}

void CGXGridMergeCellsImp::ExpandRangeByMergedCells(CGXGridCore* g, CGXCellRange& range) {
  if ((MergeMode(g) & 3) == 0) return;
  WidenByAreas(range, [&](DWORD r, DWORD c, CGXCellRange& grown) {
    CGXCellRange area;
    if (AreaOf(g, 0, r, c, area)) grown.UnionRange(grown, area);
    if (AreaOf(g, 1, r, c, area)) grown.UnionRange(grown, area);
  });
}
