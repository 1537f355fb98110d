// Merged and floating cells: neighbours that show the same merge into one
// area drawn as a single cell (along a row, else down a column), and a text
// too wide for its cell floats over the empty cells to its right.  The
// areas are kept in the parameter object's span-cell pools; a change marks
// the cells around it in a delayed-range pool, and the areas of marked cells
// are worked out again when they are drawn or looked up.
#include <grid/gxfeatures.h>
#include <grid/gxpools.h>
#include <grid/gxstate.h>
#include <platform/gdi.h>

#include <algorithm>
#include <initializer_list>

namespace {

// How far a merged area or a floating text reaches at the most, so that a
// lookup stays cheap in a grid of any size; a change marks the cells this
// far around it.
constexpr DWORD kMaxReach = 256;
constexpr DWORD kNoSpan = CGXSpanCellPool::kNoSpan;

BOOL Mergeable(CGXGridCore* g, DWORD r, DWORD c, const CGXStyle& s, UINT dirFlag, int dir) {
  if (!s.Has(CGXStyle::incMergeCell) || !(s.GetMergeCell() & dirFlag)) return FALSE;
  return g->CanMergeCell(r, c, s, dir);
}

// The cells of the range within the grid (from row and column nFirst),
// widened by the reach of the areas that could have changed with them.
BOOL Widened(CGXGridCore* g, const CGXCellRange& in, DWORD nFirst, BOOL bRows, BOOL bCols, CGXCellRange& out) {
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  if (!in.IsValid() || rows < nFirst || cols < nFirst) return FALSE;
  out = in;
  out.ExpandToCells(nFirst, nFirst, rows, cols);
  auto grow = [](DWORD& lo, DWORD& hi, DWORD first, DWORD last) {
    lo = lo > first + kMaxReach ? lo - kMaxReach : first;
    hi = hi < last - std::min(last, kMaxReach) ? hi + kMaxReach : last;
  };
  if (bRows) grow(out.top, out.bottom, nFirst, rows);
  if (bCols) grow(out.left, out.right, nFirst, cols);
  out.top = std::max(out.top, nFirst), out.left = std::max(out.left, nFirst);
  out.bottom = std::min(out.bottom, rows), out.right = std::min(out.right, cols);
  return out.top <= out.bottom && out.left <= out.right;
}

CGXSpanCellPool* SpanPool(CObject*& slot) {
  if (!slot) slot = new CGXSpanCellPool;
  return static_cast<CGXSpanCellPool*>(slot);
}

// A new pool has every cell pending: nothing is known yet.
CGXDelayedRangePool* DelayedPool(CGXGridCore* g, CObject*& slot, DWORD nFirst) {
  if (!slot) {
    auto* p = new CGXDelayedRangePool;
    slot = p;
    CGXCellRange all;
    if (Widened(g, CGXCellRange().SetTable(), nFirst, FALSE, FALSE, all)) p->AddRange(all);
  }
  return static_cast<CGXDelayedRangePool*>(slot);
}

// The horizontal (vertical) span of a cell in a pool; 0 when it has none.
BOOL SpanOf(CGXSpanCellPool* pool, DWORD r, DWORD c, BOOL bVert, DWORD& first, DWORD& last) {
  CGXCellRange s(r, c, r, c);
  if (!pool->GetSpanCellsRowCol(r, c, s)) return FALSE;
  first = bVert ? s.top : s.left;
  last = bVert ? s.bottom : s.right;
  return first != last && first != kNoSpan;
}

// Records the run first..last of a row (column) as a span of its own; a
// single cell removes the span that started there.
void StoreRun(CGXSpanCellPool* pool, DWORD r, DWORD c, BOOL bVert, DWORD first, DWORD last) {
  auto at = [&](DWORD k) { return bVert ? std::make_pair(k, c) : std::make_pair(r, k); };
  auto clear = [&](DWORD k) {
    DWORD f = 0, l = 0;
    auto [rr, cc] = at(k);
    if (SpanOf(pool, rr, cc, bVert, f, l) && f == k) pool->SetSpanCellsRowCol(rr, cc, rr, cc, FALSE);
  };
  // the span the first cell was part of, and spans starting inside the run
  DWORD f = 0, l = 0;
  auto [r0, c0] = at(first);
  if (SpanOf(pool, r0, c0, bVert, f, l)) {
    if (f == first && l == last) return;
    clear(f);
  }
  for (DWORD k = first + 1; k <= last; ++k) clear(k);
  if (first == last) return;
  auto [r1, c1] = at(last);
  pool->SetSpanCellsRowCol(r0, c0, r1, c1, TRUE);
}

// Marks the cells pending; many scattered changes mark the whole grid
// instead, so that marking stays cheap.
void Delay(CGXGridCore* g, CObject* slot, const CGXCellRange& cells, DWORD nFirst) {
  auto* pool = static_cast<CGXDelayedRangePool*>(slot);
  CGXCellRange all;
  if (pool->GetCount() < 64 || !Widened(g, CGXCellRange().SetTable(), nFirst, FALSE, FALSE, all)) {
    pool->AddRange(cells);
    return;
  }
  pool->RemoveAll();
  pool->AddRange(all);
}

// Pools worked out under another mode say nothing: they go (and come back
// with every cell pending).
void KeepForMode(CGXGridParam* p, WORD mode, CGXGridParam*& seenParam, WORD& seenMode,
                 std::initializer_list<CObject**> pools) {
  if (p == seenParam && mode == seenMode) return;
  if (p == seenParam)
    for (CObject** pp : pools) {
      delete *pp;
      *pp = nullptr;
    }
  seenParam = p, seenMode = mode;
}

// The floating areas of a printout are worked out for the printer (its
// font metrics and column widths) in a pair of pools of their own, made when
// printing starts; the screen's pair is left as the screen shows it.
struct FloatPools {
  CObject*& span;
  CObject*& delayed;
};
FloatPools FloatPoolsOf(CGXGridCore* g, CGXGridParam* p) {
  if (g->IsPrinting() && p->m_pSpanPrintFloatPool && p->m_pDelayedPrintFloatPool)
    return {p->m_pSpanPrintFloatPool, p->m_pDelayedPrintFloatPool};
  return {p->m_pSpanFloatPool, p->m_pDelayedFloatPool};
}

// Calls fn(row, first, last) for the pending cells of the range, marking them
// worked out.
// A new mode: the pools of the old one go (they come back, every cell
// pending, when next needed) and the grid shows the new areas.
void NewMode(CGXGridCore* g, WORD& stored, WORD mode, BOOL bRedraw, std::initializer_list<CObject**> pools) {
  if (stored == mode) return;
  stored = mode;
  for (CObject** pp : pools) {
    delete *pp;
    *pp = nullptr;
  }
  if (bRedraw) g->Redraw(GX_INVALIDATE);
}

// Grows a cell range by the areas its edge cells lie in until none reaches
// out of it (an area that crosses the edge holds an edge cell; one wholly
// inside changes nothing).  Ranges too large to show are left as they are.
template <class Lookup>
void WidenByAreas(CGXCellRange& range, Lookup lookup) {
  constexpr ULONGLONG kMaxEdge = 4096;
  if (!range.IsCells() || range.top > range.bottom || range.left > range.right) return;
  for (int pass = 0; pass < 64; ++pass) {
    const CGXCellRange before = range;
    if (ULONGLONG(before.bottom - before.top) + (before.right - before.left) > kMaxEdge) return;
    auto visit = [&](ULONGLONG r, ULONGLONG c) {
      CGXCellRange area;
      if (lookup(DWORD(r), DWORD(c), area)) range.UnionRange(range, area);
    };
    for (ULONGLONG r = before.top; r <= before.bottom; ++r) {
      visit(r, before.left);
      if (before.right != before.left) visit(r, before.right);
    }
    for (ULONGLONG c = ULONGLONG(before.left) + 1; c < before.right; ++c) {
      visit(before.top, c);
      if (before.bottom != before.top) visit(before.bottom, c);
    }
    if (range.top == before.top && range.left == before.left && range.bottom == before.bottom &&
        range.right == before.right)
      return;
  }
}

template <class Fn>
BOOL ForPending(CGXDelayedRangePool* pending, const CGXCellRange& range, Fn fn) {
  if (ULONGLONG(range.bottom) - range.top > 0x100000) return FALSE;  // more than any drawing shows
  CDWordArray first, last;
  if (!pending->GetPendingColSpans(range, first, last)) return FALSE;
  for (INT_PTR i = 0; i < first.GetSize(); ++i)
    if (first[i] != kNoSpan && last[i] >= first[i]) fn(range.top + DWORD(i), first[i], last[i]);
  return TRUE;
}

}  // namespace

// ---- merging ----

BOOL CGXGridMergeCellsImp::CanMergeCells(CGXGridCore*, const CGXStyle& a, const CGXStyle& b) {
  if ((a.GetMergeCell() & 4) || (b.GetMergeCell() & 4)) return a.GetValue() == b.GetValue();
  return a.IsSubSet(b) && b.IsSubSet(a);
}

CGXCellRange CGXGridMergeCellsImp::CalcMergedCells(CGXGridCore* g, DWORD nRow, DWORD nCol, BOOL bVert) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange one(nRow, nCol, nRow, nCol);
  DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  if (bVert ? (p->m_wMergeCellsMode & 0x4) != 0 : (p->m_wMergeCellsMode & 0x8) != 0) return one;
  CGXStyle self(g->LookupStyleRowCol(nRow, nCol));
  UINT flag = bVert ? 2 : 1;
  int dir = bVert ? 1 : 0;
  if (!Mergeable(g, nRow, nCol, self, flag, dir)) return one;
  auto same = [&](DWORD r, DWORD c) {
    CGXStyle other(g->LookupStyleRowCol(r, c));
    return Mergeable(g, r, c, other, flag, dir) && CanMergeCells(g, self, other);
  };
  if (bVert) {
    while (one.top > 0 && nRow - one.top < kMaxReach && same(one.top - 1, nCol)) --one.top;
    while (one.bottom < rows && one.bottom - nRow < kMaxReach && same(one.bottom + 1, nCol)) ++one.bottom;
  } else {
    while (one.left > 0 && nCol - one.left < kMaxReach && same(nRow, one.left - 1)) --one.left;
    while (one.right < cols && one.right - nCol < kMaxReach && same(nRow, one.right + 1)) ++one.right;
  }
  return one;
}

void CGXGridMergeCellsImp::DelayMergeCells(CGXGridCore* g, const CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  if (!p || !p->m_pDelayedMergePool || !Widened(g, range, 0, TRUE, TRUE, cells)) return;
  Delay(g, p->m_pDelayedMergePool, cells, 0);
}

BOOL CGXGridMergeCellsImp::EvalMergeCells(CGXGridCore* g, const CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  if (!p || (p->m_wMergeCellsMode & 3) == 0 || !Widened(g, range, 0, FALSE, FALSE, cells)) return FALSE;
  KeepForMode(p, p->m_wMergeCellsMode, m_pModeParam, m_wMode,
              {&p->m_pHorzMergePool, &p->m_pVertMergePool, &p->m_pDelayedMergePool});
  CGXSpanCellPool* horz = SpanPool(p->m_pHorzMergePool);
  CGXSpanCellPool* vert = SpanPool(p->m_pVertMergePool);
  return ForPending(DelayedPool(g, p->m_pDelayedMergePool, 0), cells, [&](DWORD r, DWORD first, DWORD last) {
    for (DWORD c = first; c <= last && c >= first; ++c) {
      CGXCellRange h = CalcMergedCells(g, r, c, FALSE), v = CalcMergedCells(g, r, c, TRUE);
      StoreRun(horz, r, c, FALSE, h.left, h.right);
      StoreRun(vert, r, c, TRUE, v.top, v.bottom);
    }
  });
}

CGXCellRange* CGXGridMergeCellsImp::GetMergedCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& range,
                                                         int nDirection) {
  CGXGridParam* p = g->GetParam();
  if (!p || (p->m_wMergeCellsMode & 3) == 0) return nullptr;
  if (nRow > g->GetRowCount() || nCol > g->GetColCount()) return nullptr;
  EvalMergeCells(g, CGXCellRange(nRow, nCol, nRow, nCol));
  DWORD first = 0, last = 0;
  if (nDirection != 1 && SpanOf(SpanPool(p->m_pHorzMergePool), nRow, nCol, FALSE, first, last)) {
    range.SetCells(nRow, first, nRow, last);
    return &range;
  }
  if (nDirection != 0 && SpanOf(SpanPool(p->m_pVertMergePool), nRow, nCol, TRUE, first, last)) {
    range.SetCells(first, nCol, last, nCol);
    return &range;
  }
  return nullptr;
}

void CGXGridMergeCellsImp::SetMergeCellsMode(CGXGridCore* g, WORD wMode, BOOL bRedraw) {
  if (CGXGridParam* p = g->GetParam())
    NewMode(g, p->m_wMergeCellsMode, wMode, bRedraw,
            {&p->m_pHorzMergePool, &p->m_pVertMergePool, &p->m_pDelayedMergePool});
}

void CGXGridMergeCellsImp::ExpandRangeByMergedCells(CGXGridCore* g, CGXCellRange& range) {
  WidenByAreas(range,
               [&](DWORD r, DWORD c, CGXCellRange& a) { return GetMergedCellsRowCol(g, r, c, a, -1) != nullptr; });
}

// ---- floating ----

void CGXGridFloatCellsImp::ExpandRangeByFloatedCells(CGXGridCore* g, CGXCellRange& range) {
  WidenByAreas(range, [&](DWORD r, DWORD c, CGXCellRange& a) { return GetFloatedCellsRowCol(g, r, c, a) != nullptr; });
}

void CGXGridFloatCellsImp::SetFloatCellsMode(CGXGridCore* g, WORD wMode, BOOL bRedraw) {
  if (CGXGridParam* p = g->GetParam())
    NewMode(g, p->m_wFloatCellsMode, wMode, bRedraw, {&p->m_pSpanFloatPool, &p->m_pDelayedFloatPool});
}

int CGXGridFloatCellsImp::TextWidth(CGXGridCore* g, DWORD nRow, DWORD nCol, const CGXStyle& style) {
  CGXControl* c = g->GetRegisteredControl(style.GetControl());
  if (!c) return 0;
  // a printout measures on the printer
  CDC* pPrinter = g->IsPrinting() ? g->GetGridDC() : nullptr;
  CDC dc;
  if (!pPrinter && !dc.CreateCompatibleDC(nullptr)) return 0;
  CDC* pDC = pPrinter ? pPrinter : &dc;
  int saved = pDC->SaveDC();
  CSize size = c->CalcSize(pDC, nRow, nCol, style, &g->GetStandardStyle(), FALSE);
  pDC->RestoreDC(saved);
  return size.cx;
}

BOOL CGXGridFloatCellsImp::CanFloatText(CGXGridCore*, const CGXStyle& style) {
  return style.Has(CGXStyle::incFloatCell) && style.GetFloatCell() && !style.GetValue().IsEmpty() &&
         !(style.Has(CGXStyle::incWrapText) && style.GetWrapText());
}

BOOL CGXGridFloatCellsImp::CanFloatInto(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  // a neighbour that shows something of its own stops the text
  CGXCellRange cov;
  if (g->GetCoveredCellsRowCol(nRow, nCol, cov)) return FALSE;
  return g->LookupStyleRowCol(nRow, nCol).GetValue().IsEmpty();
}

DWORD CGXGridFloatCellsImp::FloatEnd(CGXGridCore* g, DWORD nRow, DWORD nStart) {
  const CGXStyle& s = g->LookupStyleRowCol(nRow, nStart);
  if (!CanFloatText(g, s)) return nStart;
  // a covered or merged cell keeps its text in its own block
  CGXCellRange block;
  if (g->GetCoveredCellsRowCol(nRow, nStart, block) || g->GetMergedCellsRowCol(nRow, nStart, block)) return nStart;
  CGXStyle style(s);
  int need = TextWidth(g, nRow, nStart, style), have = g->GetColWidth(nStart);
  DWORD end = nStart, cols = g->GetColCount();
  while (have < need && end < cols && end - nStart < kMaxReach && CanFloatInto(g, nRow, end + 1)) {
    ++end;
    have += g->GetColWidth(end);
  }
  return end;
}

BOOL CGXGridFloatCellsImp::CalcFloatedCells(CGXGridCore* g, DWORD nRow, DWORD nCol) {
  CGXSpanCellPool* pool = SpanPool(FloatPoolsOf(g, g->GetParam()).span);
  DWORD first = 0, last = 0;
  // the text over the cell starts at the area's first cell
  DWORD start = SpanOf(pool, nRow, nCol, FALSE, first, last) ? first : nCol;
  DWORD end = FloatEnd(g, nRow, start);
  if (end == start && !(SpanOf(pool, nRow, start, FALSE, first, last) && first == start)) return FALSE;
  StoreRun(pool, nRow, start, FALSE, start, end);
  return TRUE;
}

void CGXGridFloatCellsImp::DelayFloatCells(CGXGridCore* g, const CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  if (!p || !Widened(g, range, 1, FALSE, TRUE, cells)) return;
  // a printout that runs keeps its own pending cells
  if (p->m_pDelayedFloatPool && !g->IsPrinting()) Delay(g, p->m_pDelayedFloatPool, cells, 1);
  if (p->m_pDelayedPrintFloatPool) Delay(g, p->m_pDelayedPrintFloatPool, cells, 1);
}

BOOL CGXGridFloatCellsImp::EvalFloatCells(CGXGridCore* g, const CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  if (!p || (p->m_wFloatCellsMode & 3) == 0 || g->m_bLockEvalFloat || !Widened(g, range, 1, FALSE, FALSE, cells))
    return FALSE;
  KeepForMode(p, p->m_wFloatCellsMode, m_pModeParam, m_wMode,
              {&p->m_pSpanFloatPool, &p->m_pDelayedFloatPool, &p->m_pSpanPrintFloatPool, &p->m_pDelayedPrintFloatPool});
  FloatPools pools = FloatPoolsOf(g, p);
  CGXSpanCellPool* pool = SpanPool(pools.span);
  return ForPending(DelayedPool(g, pools.delayed, 1), cells, [&](DWORD r, DWORD first, DWORD last) {
    for (DWORD c = first; c <= last && c >= first; ++c) {
      // the text that may reach into the cell from the left, then its own
      DWORD f = 0, l = 0;
      if (c > 1) CalcFloatedCells(g, r, SpanOf(pool, r, c - 1, FALSE, f, l) ? f : c - 1);
      CalcFloatedCells(g, r, c);
    }
  });
}

CGXCellRange* CGXGridFloatCellsImp::GetFloatedCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  if (!p || (p->m_wFloatCellsMode & 3) == 0 || nRow == 0) return nullptr;
  DWORD cols = g->GetColCount();
  if (nCol == 0 || nCol > cols || nRow > g->GetRowCount()) return nullptr;
  // the text over this cell starts at most this far to its left
  EvalFloatCells(g, CGXCellRange(nRow, nCol > kMaxReach ? nCol - kMaxReach : 1, nRow, nCol));
  DWORD first = 0, last = 0;
  if (!SpanOf(SpanPool(FloatPoolsOf(g, p).span), nRow, nCol, FALSE, first, last)) return nullptr;
  range.SetCells(nRow, first, nRow, last);
  return &range;
}
