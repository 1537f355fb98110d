// Floating cells: a text wider than its column runs on over the cells to its
// right that may take it, which then form a floated area starting at the
// text's cell.  The areas are kept in the parameter object's float
// span-cell pool (a pool of the print job's own while printing) and worked
// out again for the cells a change marked (mode 1) or for every cell drawn
// (mode 2).
#include "gxspan.h"

#include <algorithm>
#include <memory>

using namespace gxspan;

namespace {

// How many columns a text floats over at the most, so that working out an
// area stays cheap next to thousands of empty or hidden columns.
constexpr DWORD kMaxReach = 256;

// rotated text never floats, whatever its cell's kind
BOOL Rotated(const CGXStyle& style) {
  return style.Has(CGXStyle::incFont) && style.GetFont().GetIncludeOrientation() &&
         style.GetFont().GetOrientation() != 0;
}

WORD FloatMode(CGXGridCore* g) { return g->GetParam() ? g->GetParam()->m_wFloatCellsMode : 0; }

CGXSpanCellPool* FloatPool(CGXGridCore* g) {
  CGXGridParam* p = g->GetParam();
  if (!p || !p->m_wFloatCellsMode) return nullptr;
  if (g->IsPrinting() && p->m_pSpanPrintFloatPool) return static_cast<CGXSpanCellPool*>(p->m_pSpanPrintFloatPool);
  return SpanPool(p->m_pSpanFloatPool);
}

// The area of the text over the cell; FALSE (area = the cell) without one.
BOOL FloatedArea(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& area) {
  area.SetCell(nRow, nCol);
  DWORD first = 0, last = 0;
  if (!SpanWithin(g, FloatPool(g), nRow, nCol, FALSE, first, last)) return FALSE;
  area.SetCells(nRow, first, nRow, last);
  return TRUE;
}

// The width the cell's text needs, measured on the grid's DC (the
// printer's while printing).
int TextWidth(CGXGridCore* g, CGXControl* pControl, DWORD nRow, DWORD nCol, const CGXStyle& style) {
  if (!pControl) return 0;
  CDC mem;
  CDC* pDC = g->GetGridDC();
  if (!pDC && mem.CreateCompatibleDC(nullptr)) pDC = &mem;
  if (!pDC) return 0;
  int saved = pDC->SaveDC();
  CSize size = pControl->CalcSize(pDC, nRow, nCol, style, &g->GetStandardStyle(), FALSE);
  pDC->RestoreDC(saved);
  return size.cx;
}

// The style a cell's text is judged by: the current cell's holds the text
// being edited in it, so that a text floats (or stops a float from the
// left) as it is typed, before it is stored.
class JudgedStyle {
 public:
  JudgedStyle(CGXGridCore* g, GridStyleCache& cache, DWORD nRow, DWORD nCol, BOOL bCompose)
      : m_s(g, cache, nRow, nCol, bCompose) {
    if (!g->IsCurrentCell(nRow, nCol)) return;
    if (CGXControl* control = m_s.Control()) {
      m_edited = std::make_unique<CGXStyle>(m_s.Get());
      control->ApplyEditText(nRow, nCol, *m_edited);
    }
  }
  const CGXStyle& Get() const { return m_edited ? *m_edited : m_s.Get(); }
  CGXControl* Control() const { return m_s.Control(); }

 private:
  CellStyle m_s;
  std::unique_ptr<CGXStyle> m_edited;
};

// An evaluation releases the grid's DC afterwards unless it was held before.
class Measuring {
 public:
  explicit Measuring(CGXGridCore* g) : m_g(g), m_bHeld(g->HasGridDC()) {}
  ~Measuring() {
    if (!m_bHeld) m_g->ReleaseGridDC();
  }
  Measuring(const Measuring&) = delete;
  Measuring& operator=(const Measuring&) = delete;

 private:
  CGXGridCore* m_g;
  BOOL m_bHeld;
};

}  // namespace

void CGXGridFloatCellsImp::SetFloatCellsMode(CGXGridCore* g, WORD wMode, BOOL bRedraw) {
  CGXGridParam* p = g->GetParam();
  if (!p || p->m_wFloatCellsMode == wMode) return;
  p->m_wFloatCellsMode = wMode;
  for (CObject** pp : {&p->m_pSpanFloatPool, &p->m_pDelayedFloatPool}) {
    delete *pp;
    *pp = nullptr;
  }
  if (wMode == 1 || wMode == 2) SpanPool(p->m_pSpanFloatPool);
  if (wMode == 1) {
    p->m_pDelayedFloatPool = new CGXDelayedRangePool;
    g->DelayFloatCells(CGXCellRange().SetTable(), CGXGridCore::GX_INVALID);
  }
  if (bRedraw) g->Redraw(GX_INVALIDATE);
}

void CGXGridFloatCellsImp::DelayFloatCells(CGXGridCore* g, const CGXCellRange& range, DWORD nMaxCol) {
  CGXGridParam* p = g->GetParam();
  CGXCellRange cells;
  if (!p || p->m_wFloatCellsMode != 1 || !CellsWithin(g, range, g->GetHeaderRows() + 1, g->GetHeaderCols() + 1, cells))
    return;
  DWORD first = std::min(g->GetHeaderRows(), g->GetHeaderCols()) + 1;
  auto add = [&](CGXDelayedRangePool* pool) {
    AddPending(g, pool, cells, first);
    if (nMaxCol != CGXGridCore::GX_INVALID) pool->LimitCols(nMaxCol);
  };
  // a printout that runs keeps its own pending cells
  if (!g->IsPrinting()) add(DelayedPool(g, p->m_pDelayedFloatPool, first));
  if (p->m_pDelayedPrintFloatPool) add(static_cast<CGXDelayedRangePool*>(p->m_pDelayedPrintFloatPool));
}

BOOL CGXGridFloatCellsImp::EvalFloatCells(CGXGridCore* g, const CGXCellRange& range, BOOL bNoLock, CGXCellRange* pWiden,
                                          BOOL bUseLookup) {
  if (g->m_bLockEvalFloat) return FALSE;
  switch (FloatMode(g)) {
    case 1: return EvalFloatCellsDelayed(g, range, bNoLock, pWiden, bUseLookup);
    case 2: return EvalFloatCellsImmediate(g, range, bNoLock, pWiden, bUseLookup);
    default: return FALSE;
  }
}

BOOL CGXGridFloatCellsImp::EvalFloatCellsImmediate(CGXGridCore* g, const CGXCellRange& range, BOOL bNoLock,
                                                   CGXCellRange* pWiden, BOOL bUseLookup) {
  CGXCellRange cells;
  if (!CellsWithin(g, range, 0, 0, cells)) return FALSE;
  RedrawLock lock(g->GetParam(), bNoLock);
  Measuring measuring(g);
  return EvalCells(g, cells, nullptr, g->m_FloatStyleCache, FALSE,
                   [&](DWORD r, DWORD c) { return EvalFloatCell(g, r, c, pWiden, bUseLookup); });
}

BOOL CGXGridFloatCellsImp::EvalFloatCellsDelayed(CGXGridCore* g, const CGXCellRange& range, BOOL bNoLock,
                                                 CGXCellRange* pWiden, BOOL bUseLookup) {
  CGXGridParam* p = g->GetParam();
  DWORD hr = g->GetHeaderRows(), hc = g->GetHeaderCols();
  CGXCellRange cells;
  if (!CellsWithin(g, range, hr + 1, hc + 1, cells)) return FALSE;
  CObject*& slot =
      g->IsPrinting() && p->m_pDelayedPrintFloatPool ? p->m_pDelayedPrintFloatPool : p->m_pDelayedFloatPool;
  CGXDelayedRangePool* pool = DelayedPool(g, slot, std::min(hr, hc) + 1);
  RedrawLock lock(p, bNoLock);
  Measuring measuring(g);
  return EvalCells(g, cells, pool, g->m_FloatStyleCache, FALSE,
                   [&](DWORD r, DWORD c) { return EvalFloatCell(g, r, c, pWiden, bUseLookup); });
}

BOOL CGXGridFloatCellsImp::EvalFloatCell(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange* pWiden,
                                         BOOL bUseLookup) {
  DWORD hr = g->GetHeaderRows(), hc = g->GetHeaderCols();
  if (!FloatMode(g) || nCol <= hc || nRow <= hr) return FALSE;
  BOOL floats;
  {
    JudgedStyle s(g, g->m_FloatStyleCache, nRow, nCol, !bUseLookup || g->IsCurrentCell(nRow, nCol));
    floats = g->CanFloatCell(s.Control(), nRow, nCol, s.Get(), TRUE);
  }
  // the text that may reach over the cell from the left
  CGXCellRange before;
  BOOL hasLeft = nCol - 1 > hc;
  DWORD start = hasLeft ? (FloatedArea(g, nRow, nCol - 1, before) ? before.left : nCol - 1) : nCol;
  BOOL changed = FALSE;
  if (floats) {
    if (hasLeft) changed |= CalcFloatedCells(g, nRow, start, pWiden, bUseLookup);
    changed |= CalcFloatedCells(g, nRow, nCol, pWiden, bUseLookup);
  } else {
    changed |= CalcFloatedCells(g, nRow, nCol, pWiden, bUseLookup);
    if (hasLeft) changed |= CalcFloatedCells(g, nRow, start, pWiden, bUseLookup);
  }
  return changed;
}

BOOL CGXGridFloatCellsImp::CalcFloatedCells(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange* pWiden,
                                            BOOL bUseLookup) {
  CGXCellRange area;
  FloatedArea(g, nRow, nCol, area);
  DWORD c = area.left, oldRight = area.right, cols = g->GetColCount();
  GridStyleCache& cache = g->m_FloatStyleCache;
  auto compose = [&](DWORD col) { return !bUseLookup || g->IsCurrentCell(nRow, col); };
  DWORD n = 0;
  {
    JudgedStyle s(g, cache, nRow, c, compose(c));
    CGXControl* control = s.Control();
    if (g->CanFloatCell(control, nRow, c, s.Get(), TRUE)) {
      LONGLONG need = TextWidth(g, control, nRow, c, s.Get());
      while (c + n < cols && n < kMaxReach) {
        if (g->GetColWidth(c + n) >= need) break;
        JudgedStyle next(g, cache, nRow, c + n + 1, compose(c + n + 1));
        if (!g->CanFloatCell(next.Control(), nRow, c + n + 1, next.Get(), FALSE)) break;
        need -= g->GetColWidth(c + n);
        ++n;
      }
    }
  }
  DWORD newRight = c + n;
  if (newRight == oldRight) return FALSE;
  BOOL result = g->SetFloatedCells(nRow, c, nRow, newRight, GX_INVALIDATE);
  if (result) Widen(pWiden, nRow, c, nRow, c, nRow, std::max(oldRight, newRight));
  return result;
}

CGXCellRange* CGXGridFloatCellsImp::GetFloatedCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol, CGXCellRange& range) {
  return FloatedArea(g, nRow, nCol, range) ? &range : nullptr;
}

BOOL CGXGridFloatCellsImp::CanFloatText(CGXGridCore*, CGXControl*, DWORD, DWORD, const CGXStyle& style,
                                        BOOL bFloating) {
  if (!bFloating) return style.GetValue().IsEmpty();
  return !Rotated(style) && !style.GetValue().IsEmpty();
}

BOOL CGXGridFloatCellsImp::CanFloatCell(CGXGridCore* g, CGXControl* pControl, DWORD nRow, DWORD nCol,
                                        const CGXStyle& style, BOOL bFloating) {
  if (!FloatMode(g)) return FALSE;
  CGXCellRange block;
  if (g->GetCoveredCellsRowCol(nRow, nCol, block) || g->GetMergedCellsRowCol(nRow, nCol, block, -1)) return FALSE;
  if (!bFloating) {
    // text never flows across the end of the frozen columns, nor over a
    // neighbour that shows something of its own
    if (nCol == g->GetFrozenCols() + 1) return FALSE;
    return pControl ? pControl->CanFloatCell(nRow, nCol, style, FALSE) : style.GetValue().IsEmpty();
  }
  return style.Has(CGXStyle::incFloatCell) && style.GetFloatCell() && !Rotated(style) && pControl &&
         pControl->CanFloatCell(nRow, nCol, style, TRUE);
}

BOOL CGXGridFloatCellsImp::StoreFloatedCells(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, BOOL bSet) {
  CGXSpanCellPool* pool = FloatPool(g);
  return pool ? pool->SetSpanCellsRowCol(t, l, b, r, bSet) : FALSE;
}

BOOL CGXGridFloatCellsImp::SetFloatedCells(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, UINT flags) {
  CGXCellRange old;
  FloatedArea(g, t, l, old);
  if (!StoreFloatedCells(g, t, l, b, r, !(t == b && l == r))) return FALSE;
  if (!g->IsLockUpdate()) UpdateFloatedCells(g, t, l, old.bottom, old.right, flags, TRUE);
  return TRUE;
}

BOOL CGXGridFloatCellsImp::UpdateFloatedCells(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, UINT flags,
                                              BOOL bCreateHint) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  CGXCellRange area(t, l, std::max(t, b), std::max(l, r)), floated;
  if (!p->m_bLockRedraw && flags) {
    if (FloatedArea(g, t, l, floated)) area.UnionRange(area, floated);
    g->RedrawRowCol(area, flags);
  }
  if (!g->SendsHints(bCreateHint)) return FALSE;
  g->m_pUpdateHintImp->HintUpdateFloatedCells(g, t, l, b, r, flags);
  return TRUE;
}

void CGXGridFloatCellsImp::ExpandRangeByFloatedCells(CGXGridCore* g, CGXCellRange& range) {
  if (!FloatMode(g)) return;
  WidenByAreas(range, [&](DWORD r, DWORD c, CGXCellRange& grown) {
    CGXCellRange area;
    if (FloatedArea(g, r, c, area)) grown.UnionRange(grown, area);
  });
}
