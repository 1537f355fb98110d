// Covered cells: a block shown as its top-left cell.  The parameter
// object's covered-range list is the truth (it is what archives keep); the
// pool maps every covered cell to its list entry for fast lookups and is
// rebuilt from the list whenever rows or columns move.
#include <grid/gxfeatures.h>

#include <algorithm>

namespace {
constexpr DWORD kMaxCoord = 0x7FFFFFFF;
// column slots of all covered rows of one block (8 bytes each)
constexpr ULONGLONG kMaxPoolCells = ULONGLONG(1) << 24;

CGXCoveredCellPool* Pool(CGXGridCore* g) {
  CGXGridParam* p = g->GetParam();
  if (!p) return nullptr;
  p->CreateCoveredCellPool();
  return static_cast<CGXCoveredCellPool*>(p->m_pCoveredCellPool);
}
}  // namespace

// ---- the pool ----

POSITION CGXCoveredCellPool::GetCoveredCellsRowCol(DWORD nRow, DWORD nCol) const {
  auto it = m_rows.find(nRow);
  if (it == m_rows.end() || nCol >= it->second.size()) return nullptr;
  return it->second[nCol];
}

BOOL CGXCoveredCellPool::Overlaps(DWORD t, DWORD l, DWORD b, DWORD r, POSITION pos) const {
  for (auto it = m_rows.lower_bound(t); it != m_rows.end() && it->first <= b; ++it) {
    const auto& a = it->second;
    for (ULONGLONG col = l; col <= r && col < a.size(); ++col)
      if (a[col] && a[col] != pos) return TRUE;
  }
  return FALSE;
}

BOOL CGXCoveredCellPool::CanHold(DWORD t, DWORD, DWORD b, DWORD r) {
  // each covered row keeps a slot for every column up to the block's right edge
  return t <= b && (ULONGLONG(b) - t + 1) * (ULONGLONG(r) + 1) <= kMaxPoolCells;
}

BOOL CGXCoveredCellPool::SetCoveredCellsRowCol(DWORD t, DWORD l, DWORD b, DWORD r, POSITION pos) {
  if (pos && t == b && l == r) return FALSE;  // a single cell is never covered
  if (b >= kMaxCoord || r >= kMaxCoord || t > b || l > r) return FALSE;
  // a block of an archive that the pool cannot hold stays in the range list
  // and shows its cells uncovered
  if (pos && !CanHold(t, l, b, r)) return FALSE;
  BOOL changed = FALSE;
  if (pos) {
    for (ULONGLONG row = t; row <= b; ++row) {
      auto& a = m_rows[DWORD(row)];
      if (a.size() <= r) a.resize(size_t(r) + 1, nullptr);
      for (ULONGLONG c = l; c <= r; ++c) a[c] = pos;
      // what a wider version of the same block left on the right
      for (ULONGLONG c = ULONGLONG(r) + 1; c < a.size() && a[c] == pos; ++c) a[c] = nullptr;
    }
    return TRUE;
  }
  for (auto it = m_rows.lower_bound(t); it != m_rows.end() && it->first <= b;) {
    auto& a = it->second;
    if (l < a.size() && a[l]) {
      POSITION cur = a[l];
      for (ULONGLONG c = l; c < a.size() && a[c] == cur; ++c) a[c] = nullptr;
      changed = TRUE;
    }
    if (std::all_of(a.begin(), a.end(), [](POSITION p) { return p == nullptr; })) it = m_rows.erase(it);
    else ++it;
  }
  return changed;
}

void CGXCoveredCellPool::Rebuild(const CGXRangeList& list) {
  m_rows.clear();
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    POSITION cur = pos;
    const CGXCellRange* r = list.GetRange(cur);
    list.GetNext(pos);
    if (!Overlaps(r->top, r->left, r->bottom, r->right, cur))
      SetCoveredCellsRowCol(r->top, r->left, r->bottom, r->right, cur);
  }
}

void CGXCoveredCellPoolImp::RebuildCoveredCellPool(CObject* pPool, const CGXRangeList& covered) {
  if (auto* p = dynamic_cast<CGXCoveredCellPool*>(pPool)) p->Rebuild(covered);
}

// ---- the grid's covered cells ----

CGXCellRange* CGXGridCoveredCellsImp::GetCoveredCellsRowCol(CGXGridCore* g, DWORD nRow, DWORD nCol,
                                                            CGXCellRange& range) {
  if (nRow >= kMaxCoord || nCol >= kMaxCoord) return nullptr;
  CGXCoveredCellPool* pool = Pool(g);
  POSITION pos = pool ? pool->GetCoveredCellsRowCol(nRow, nCol) : nullptr;
  if (!pos) return nullptr;
  range = *g->GetParam()->m_CoveredCellsList.GetRange(pos);
  // rows a block gave up keep their entries until the next rebuild
  if (!range.IsCellInRange(nRow, nCol)) return nullptr;
  // rows and columns beyond the grid (removed since, or a damaged file's)
  // are no part of the block, as they are none of a merged area
  const DWORD rows = g->GetRowCount(), cols = g->GetColCount();
  if (range.bottom > rows && nRow <= rows) range.bottom = std::max(rows, range.top);
  if (range.right > cols && nCol <= cols) range.right = std::max(cols, range.left);
  return &range;
}

BOOL CGXGridCoveredCellsImp::StoreCoveredCellsRowCol(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, BOOL bSet) {
  CGXGridParam* p = g->GetParam();
  CGXCoveredCellPool* pool = Pool(g);
  if (!p || !pool || t >= kMaxCoord || l >= kMaxCoord || b >= kMaxCoord || r >= kMaxCoord) return FALSE;
  if (p->m_bHonorReadOnly &&
      (g->IsReadOnly() || (g->GetStandardStyle().Has(CGXStyle::incReadOnly) && g->GetStandardStyle().GetReadOnly())))
    return FALSE;
  CGXRangeList& list = p->m_CoveredCellsList;
  POSITION pos = pool->GetCoveredCellsRowCol(t, l);
  CGXCellRange* cur = pos ? list.GetRange(pos) : nullptr;
  if (cur && !cur->IsCellInRange(t, l)) cur = nullptr, pos = nullptr;
  if (!bSet) {
    if (!cur || cur->top != t || cur->left != l) return FALSE;
    pool->SetCoveredCellsRowCol(cur->top, cur->left, cur->bottom, cur->right, nullptr);
    list.DeleteAt(pos);
    return TRUE;
  }
  if (t > b || l > r || !CGXCoveredCellPool::CanHold(t, l, b, r)) return FALSE;
  CGXCellRange fresh(t, l, b, r);
  if (cur) {
    if (*cur == fresh || cur->top != t || cur->left != l) return FALSE;
    // overlapping another block is refused like the other refusals
    if (pool->Overlaps(t, l, b, r, pos)) return FALSE;
    pool->SetCoveredCellsRowCol(cur->top, cur->left, cur->bottom, cur->right, nullptr);
    *cur = fresh;
    pool->SetCoveredCellsRowCol(t, l, b, r, pos);
    return TRUE;
  }
  if (t == b && l == r) return FALSE;
  if (pool->Overlaps(t, l, b, r, nullptr)) return FALSE;
  POSITION added = list.AddRange(fresh);
  pool->SetCoveredCellsRowCol(t, l, b, r, added);
  return TRUE;
}

BOOL CGXGridCoveredCellsImp::SetCoveredCellsRowCol(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, UINT flags,
                                                   int ctCmd) {
  if (!g->GetParam()) return FALSE;
  CGXCellRange old;
  DWORD oldBottom = t, oldRight = l;
  BOOL wasCovered = GetCoveredCellsRowCol(g, t, l, old) != nullptr && old.top == t && old.left == l;
  if (wasCovered) {
    oldBottom = old.bottom;
    oldRight = old.right;
  }
  BOOL ok = g->StoreCoveredCellsRowCol(t, l, b, r, !(b == t && r == l));
  if (!ok) return FALSE;
  // the merged and floating areas around the block change with it: worked
  // out again at once, the area redrawn grown by them
  CGXCellRange area(t, l, std::max(b, oldBottom), std::max(r, oldRight));
  g->DelayFloatCells(area);
  g->DelayMergeCells(area);
  g->EvalMergeCells(CGXCellRange(area), FALSE, &area, TRUE);
  g->EvalFloatCells(CGXCellRange(area), FALSE, &area, TRUE);
  UpdateCoveredCellsRowCol(g, area.top, area.left, area.bottom, area.right, flags, TRUE);
  if (g->IsRecording(ctCmd)) {
    g->AddCommand(g->m_pCommandFactory->CreateSetCoveredCellsCmd(t, l, oldBottom, oldRight), ctCmd);
    if (ctCmd == 2 || ctCmd == 3) g->SetCurrentCellAfterCommand(t, l, TRUE);
  }
  return TRUE;
}

BOOL CGXGridCoveredCellsImp::UpdateCoveredCellsRowCol(CGXGridCore* g, DWORD t, DWORD l, DWORD b, DWORD r, UINT flags,
                                                      BOOL bHint) {
  CGXGridParam* p = g->GetParam();
  if (!p) return FALSE;
  if (g->SendsHints(bHint)) g->m_pUpdateHintImp->HintUpdateCoveredCellsRowCol(g, t, l, b, r, flags);
  if (p->m_bLockRedraw) return FALSE;
  CGXCellRange area(t, l, b, r), cov;
  if (GetCoveredCellsRowCol(g, t, l, cov)) {
    area.UnionRange(area, cov);
    DWORD cr = 0, cc = 0;
    if (g->GetCurrentCell(cr, cc) && cov.IsCellInRange(cr, cc) && !(cr == t && cc == l))
      g->SetCurrentCell(t, l, flags | GX_SCROLLINVIEW);
  }
  if (flags) g->RedrawRowCol(area, flags);
  return FALSE;
}

// Every block that shares a cell with the range widens it, until none
// reaches out of it (the list is short next to the cells of a range).
void CGXGridCoveredCellsImp::ExpandRangeByCoveredCells(CGXGridCore* g, CGXCellRange& range) {
  CGXGridParam* p = g->GetParam();
  if (!p || p->m_CoveredCellsList.IsEmpty() || !range.IsValid()) return;
  range.ExpandToCells(0, 0, g->GetRowCount(), g->GetColCount());
  const CGXRangeList& list = p->m_CoveredCellsList;
  for (BOOL grown = TRUE; grown;) {
    grown = FALSE;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
      const CGXCellRange* cov = list.GetRange(pos);
      list.GetNext(pos);
      CGXCellRange common;
      if (!common.IntersectRange(range, *cov)) continue;
      if (cov->top < range.top || cov->left < range.left || cov->bottom > range.bottom || cov->right > range.right) {
        range.UnionRange(range, *cov);
        grown = TRUE;
      }
    }
  }
}

namespace {
// Blocks that start inside the removed rows (columns) are uncovered; blocks
// that start before and end inside are cut short.
BOOL TrimForRemoval(CGXGridCoveredCellsImp* imp, CGXGridCore* g, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd,
                    BOOL bRows) {
  CGXGridParam* p = g->GetParam();
  if (ctCmd != 0 || !p) return FALSE;
  BOOL lock = p->m_bLockRedraw;
  p->m_bLockRedraw = TRUE;
  // one step with the removal: "remove rows" (20145) or "remove columns" (20146)
  CString name;
  name.LoadString(bRows ? 20145 : 20146);
  g->BeginTrans(name);
  std::vector<CGXCellRange> ranges;
  for (POSITION pos = p->m_CoveredCellsList.GetHeadPosition(); pos;)
    ranges.push_back(*static_cast<CGXCellRange*>(p->m_CoveredCellsList.GetNext(pos)));
  BOOL changed = FALSE;
  UINT flags = pFlags ? *pFlags : 0;
  for (const CGXCellRange& r : ranges) {
    DWORD first = bRows ? r.top : r.left, last = bRows ? r.bottom : r.right;
    if (first < nFrom && last >= nFrom && last <= nTo) {
      changed |= imp->SetCoveredCellsRowCol(g, r.top, r.left, r.top, r.left, flags, 0);
      changed |= imp->SetCoveredCellsRowCol(g, r.top, r.left, bRows ? nFrom - 1 : r.bottom, bRows ? r.right : nFrom - 1,
                                            flags, 0);
    } else if (first >= nFrom && first <= nTo) {
      changed |= imp->SetCoveredCellsRowCol(g, r.top, r.left, r.top, r.left, flags, 0);
    }
  }
  p->m_bLockRedraw = lock;
  if (changed && pFlags) *pFlags = GX_INVALIDATE;
  g->CommitTrans();
  return changed;
}
}  // namespace

BOOL CGXGridCoveredCellsImp::OnRemoveRows(CGXGridCore* g, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd) {
  return TrimForRemoval(this, g, nFrom, nTo, pFlags, ctCmd, TRUE);
}

BOOL CGXGridCoveredCellsImp::OnRemoveCols(CGXGridCore* g, DWORD nFrom, DWORD nTo, UINT* pFlags, int ctCmd) {
  return TrimForRemoval(this, g, nFrom, nTo, pFlags, ctCmd, FALSE);
}
