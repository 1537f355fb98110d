// Moving and copying engine cells: blocks of cells, inserted and removed rows
// and columns and moved bands, with the references of formulas and the range
// names following.
#include "gxinternal.h"

#include <algorithm>
#include <functional>

namespace {

int64_t Row1(const GX_RANGE_REF& r) { return GXRefTop(r); }
int64_t Col1(const GX_RANGE_REF& r) { return GXRefLeft(r); }
int64_t Row2(const GX_RANGE_REF& r) { return GXRefIsSingle(r) ? GXRefTop(r) : GXRefBottom(r); }
int64_t Col2(const GX_RANGE_REF& r) { return GXRefIsSingle(r) ? GXRefLeft(r) : GXRefRight(r); }

bool Inside(const GX_RANGE_REF& block, int64_t row, int64_t col) {
  return row >= GXRefTop(block) && row <= GXRefBottom(block) && col >= GXRefLeft(block) && col <= GXRefRight(block);
}

// Sets both corners; coordinates wrap to their bit widths, so a coordinate
// pushed off the sheet makes the reference invalid.
void SetCorners(GX_RANGE_REF& r, int64_t r1, int64_t c1, int64_t r2, int64_t c2) {
  GXRefSetTop(r, DWORD(uint64_t(r1)));
  GXRefSetLeft(r, DWORD(uint64_t(c1)));
  if (GXRefIsSingle(r)) {
    GXRefSetBottom(r, DWORD(uint64_t(r1)));
    GXRefSetRight(r, DWORD(uint64_t(c1)));
  } else {
    GXRefSetBottom(r, DWORD(uint64_t(r2)));
    GXRefSetRight(r, DWORD(uint64_t(c2)));
  }
}

// Applies fn to every cell and range reference of a formula.  fn returns true
// when it changed the reference; a changed reference is normalised, and one
// that became invalid turns into the invalid-reference operator.  Returns
// whether anything changed.
bool AdjustReferences(GX_EXPRESSION* e, const std::function<bool(GX_RANGE_REF&)>& fn) {
  if (!e) return false;
  bool any = false, invalidated = false;
  for (int i = 0; i < e->count; ++i) {
    GX_EXPR_NODE& n = e->nodes[i];
    if (n.Kind() != GXN_CELL && n.Kind() != GXN_RANGE) continue;
    GX_RANGE_REF r = n.ref;
    if (!fn(r)) continue;
    any = true;
    if (GXNormalizeRange(r)) {
      n.ref = r;
    } else {
      n.kind = GXN_OPERATOR | (n.kind & GXN_PAREN);
      n.op = 26;
      n.left = -1;
      invalidated = true;
    }
  }
  if (invalidated && e->depList >= 0) {
    // The dependency list keeps only references; drop invalidated items.
    int16_t* link = &e->depList;
    int guard = 0;
    while (*link >= 0 && *link < e->count && guard++ <= e->count) {
      GX_EXPR_NODE& n = e->nodes[*link];
      if (n.Kind() == GXN_OPERATOR) {
        *link = n.right;
        n.right = -1;
      } else {
        link = &n.right;
      }
    }
  }
  return any;
}

// Moves the reference's corners by (dr, dc), each corner and part unless absolute.
bool ShiftRelative(GX_RANGE_REF& r, int64_t dr, int64_t dc) {
  int64_t r1 = Row1(r), c1 = Col1(r), r2 = Row2(r), c2 = Col2(r);
  if (!(r.w3 & GX_REF_ROW1ABS)) r1 += dr;
  if (!(r.w3 & GX_REF_COL1ABS)) c1 += dc;
  if (!(r.w3 & GX_REF_ROW2ABS)) r2 += dr;
  if (!(r.w3 & GX_REF_COL2ABS)) c2 += dc;
  SetCorners(r, r1, c1, r2, c2);
  return dr != 0 || dc != 0;
}

bool LeadingCellRef(const GX_CELL* c, GX_RANGE_REF& ref) {
  const GX_EXPRESSION* e = c->formula;
  if (!e || e->count < 2) return false;
  if (e->nodes[0].kind != GXN_NUMBER || e->nodes[1].kind != GXN_CELL) return false;
  ref = e->nodes[1].ref;
  return true;
}

void Dispose(int handle, GX_CELL* c) {
  GXDetachFromPool(handle, c);
  if (GXGetRecording(handle)) GXRecordCell(handle, c);
  else GXFreeCell(c);
}

GX_RANGE_REF Block(int64_t top, int64_t left, int64_t bottom, int64_t right) {
  GX_RANGE_REF r;
  GXRefSetTop(r, DWORD(top));
  GXRefSetLeft(r, DWORD(left));
  GXRefSetBottom(r, DWORD(bottom));
  GXRefSetRight(r, DWORD(right));
  return r;
}

}  // namespace

BOOL GXCopyCells(int handle, const GX_RANGE_REF& source, DWORD row, DWORD col, BOOL noRecalc) {
  int64_t bottom = std::min<int64_t>(int64_t(row) + GXRefBottom(source) - GXRefTop(source), GX_MAX_ROW);
  int64_t right = std::min<int64_t>(int64_t(col) + GXRefRight(source) - GXRefLeft(source), GX_MAX_COL);
  GX_RANGE_REF dest = Block(row, col, bottom, right);
  // an empty source still clears the destination: nothing to do only when
  // neither holds a cell
  GX_RANGE_REF used;
  if (!GXGetUsedRange(handle, used) || (!GXRangesIntersect(source, used) && !GXRangesIntersect(dest, used)))
    return TRUE;
  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  int64_t dr = int64_t(row) - GXRefTop(source), dc = int64_t(col) - GXRefLeft(source);
  std::vector<GX_CELL*> clones;
  for (GX_CELL* c : GXIterateRange(handle, source, GX_POOL_ALL)) {
    GX_CELL* k = GXCloneCell(c);
    k->row = DWORD(int64_t(c->row) + dr);
    k->col = DWORD(int64_t(c->col) + dc);
    AdjustReferences(k->formula, [&](GX_RANGE_REF& r) { return ShiftRelative(r, dr, dc); });
    clones.push_back(k);
  }
  for (GX_CELL* c : GXIterateRange(handle, dest, GX_POOL_ALL)) {
    GXUnlinkCell(handle, c);
    Dispose(handle, c);
  }
  for (GX_CELL* k : clones) GXInsertCell(handle, k);
  GXEndDeferral(handle, mask);
  if (!noRecalc) {
    GXAddRecalcRange(handle, source);
    GXAddRecalcRange(handle, dest);
    GXRecalc(handle);
  }
  return TRUE;
}

BOOL GXMoveCells(int handle, const GX_RANGE_REF& source, DWORD row, DWORD col) {
  GX_SHEET* sh = gx::Sheet(handle);
  int64_t dr = int64_t(row) - GXRefTop(source), dc = int64_t(col) - GXRefLeft(source);
  int64_t bottom = std::min<int64_t>(int64_t(GXRefBottom(source)) + dr, GX_MAX_ROW);
  int64_t right = std::min<int64_t>(int64_t(GXRefRight(source)) + dc, GX_MAX_COL);
  GX_RANGE_REF dest = Block(row, col, bottom, right);
  bool destValid = row >= 1 && row <= GX_MAX_ROW && col <= GX_MAX_COL;
  auto inDest = [&](int64_t r, int64_t c) { return destValid && Inside(dest, r, c); };

  // 1. range names
  for (GX_RANGE_NAME* n : sh->names) {
    GX_RANGE_REF& r = n->ref;
    int64_t r1 = Row1(r), c1 = Col1(r), r2 = Row2(r), c2 = Col2(r);
    auto clampRow = [](int64_t v) { return std::clamp<int64_t>(v, 1, GX_MAX_ROW); };
    auto clampCol = [](int64_t v) { return std::clamp<int64_t>(v, 0, GX_MAX_COL); };
    if (Inside(source, r1, c1)) {
      r1 = clampRow(r1 + dr);
      c1 = clampCol(c1 + dc);
    }
    if (!GXRefIsSingle(r) && Inside(source, r2, c2)) {
      r2 = clampRow(r2 + dr);
      c2 = clampCol(c2 + dc);
    }
    SetCorners(r, r1, c1, r2, c2);
    GXNormalizeRange(r);
  }

  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  std::vector<GX_CELL*> toMove, toDelete;
  // 2. value pool
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_VALUE)) {
    if (Inside(source, c->row, c->col)) toMove.push_back(c);
    else if (inDest(c->row, c->col)) toDelete.push_back(c);
  }
  // 3. formula pool
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_FORMULA)) {
    bool inSource = Inside(source, c->row, c->col);
    bool overwritten = !inSource && inDest(c->row, c->col);
    if (overwritten) {
      GX_RANGE_REF lead;
      if (LeadingCellRef(c, lead)) GXAddRecalcRange(handle, lead);
      toDelete.push_back(c);
      continue;
    }
    bool movedOver = false;
    GX_CELL* before = sh->recording ? GXCloneCell(c) : nullptr;
    bool adjusted = AdjustReferences(c->formula, [&](GX_RANGE_REF& r) {
      int64_t r1 = Row1(r), c1 = Col1(r), r2 = Row2(r), c2 = Col2(r);
      bool first = Inside(source, r1, c1), second = Inside(source, r2, c2);
      if (!first && !second) {
        if (inDest(r1, c1) || inDest(r2, c2)) movedOver = true;
        return false;
      }
      if (first) {
        r1 += dr;
        c1 += dc;
      }
      if (second) {
        r2 += dr;
        c2 += dc;
      }
      SetCorners(r, r1, c1, r2, c2);
      return true;
    });
    if (adjusted) c->flags |= GX_CELL_MUSTRECALC;
    if (before) {
      if (movedOver) GXRecordCell(handle, before);
      else GXFreeCell(before);
    }
    if (inSource) toMove.push_back(c);
  }
  for (GX_CELL* c : toMove) GXUnlinkCell(handle, c);
  for (GX_CELL* c : toDelete) GXUnlinkCell(handle, c);
  // 4. deleted cells
  for (GX_CELL* c : toDelete) Dispose(handle, c);
  // 5. moved cells
  for (GX_CELL* c : toMove) {
    int64_t nr = int64_t(c->row) + dr, nc = int64_t(c->col) + dc;
    if (nr < 1 || nr > GX_MAX_ROW || nc < 0 || nc > GX_MAX_COL) {
      GXDetachFromPool(handle, c);
      GXFreeCell(c);
      continue;
    }
    c->row = DWORD(nr);
    c->col = DWORD(nc);
    GXInsertCell(handle, c);
  }
  GXEndDeferral(handle, mask);
  return TRUE;
}

BOOL GXInsertRows(int handle, DWORD row, DWORD count) {
  if (row < 1 || row > GX_MAX_ROW || count == 0) return TRUE;
  int64_t dest = std::min<int64_t>(int64_t(row) + count, int64_t(GX_MAX_ROW) + 1);
  return GXMoveCells(handle, Block(row, 0, GX_MAX_ROW, GX_MAX_COL), DWORD(dest), 0);
}

BOOL GXInsertCols(int handle, DWORD col, DWORD count) {
  if (col > GX_MAX_COL || count == 0) return TRUE;
  int64_t dest = std::min<int64_t>(int64_t(col) + count, int64_t(GX_MAX_COL) + 1);
  return GXMoveCells(handle, Block(1, col, GX_MAX_ROW, GX_MAX_COL), 1, DWORD(dest));
}

namespace {

// Clears the rows (columns) at..at + count - 1 and moves those after them up
// (left).  The cleared cells are not kept; the move keeps the formulas that
// read the removed rows (columns) as they were, so an undo gets them back.
BOOL RemoveBand(int handle, BOOL rows, DWORD at, DWORD count) {
  const int64_t limit = rows ? GX_MAX_ROW : GX_MAX_COL;
  if (at < (rows ? 1u : 0u) || at > limit || count == 0) return TRUE;
  int64_t last = std::min<int64_t>(int64_t(at) + count - 1, limit);
  BOOL recording = GXSetRecording(handle, FALSE);
  GXClearRange(handle, rows ? Block(at, 0, last, GX_MAX_COL) : Block(1, at, GX_MAX_ROW, last));
  GXSetRecording(handle, TRUE);
  if (last < limit) {
    if (rows) GXMoveCells(handle, Block(last + 1, 0, GX_MAX_ROW, GX_MAX_COL), at, 0);
    else GXMoveCells(handle, Block(1, last + 1, GX_MAX_ROW, GX_MAX_COL), 1, at);
  }
  GXSetRecording(handle, recording);
  return TRUE;
}

}  // namespace

BOOL GXRemoveRows(int handle, DWORD row, DWORD count) { return RemoveBand(handle, TRUE, row, count); }

BOOL GXRemoveCols(int handle, DWORD col, DWORD count) { return RemoveBand(handle, FALSE, col, count); }

BOOL GXMoveRowsCols(int handle, BOOL rows, DWORD from, DWORD to, DWORD dest) {
  GX_SHEET* sh = gx::Sheet(handle);
  DWORD limit = rows ? GX_MAX_ROW : GX_MAX_COL;
  DWORD low = rows ? 1 : 0;
  if (to < from || from < low || to > limit || dest < low || dest > limit) return TRUE;
  int64_t size = int64_t(to) - from + 1;
  if (int64_t(dest) + size - 1 > limit) return TRUE;
  int64_t bandLo = std::min<int64_t>(from, dest);
  int64_t bandHi = std::max<int64_t>(to, int64_t(dest) + size - 1);
  auto inBand = [&](int64_t x) { return x >= bandLo && x <= bandHi; };
  // Outside the block, a coordinate of the band shifts by the block's size
  // towards the block's old place: the band holds the block and the rows
  // (columns) between its old and its new place, also when the two overlap.
  auto newPos = [&](int64_t x) -> int64_t {
    if (x >= from && x <= to) return x + int64_t(dest) - from;
    return x < int64_t(from) ? x + size : x - size;
  };
  // Moves the first coordinate to its new place and the second by the same
  // amount, when a corner lies in the band.
  auto adjust = [&](GX_RANGE_REF& r) {
    int64_t a1 = rows ? Row1(r) : Col1(r), a2 = rows ? Row2(r) : Col2(r);
    if (!inBand(a1) && !inBand(a2)) return false;
    int64_t delta = inBand(a1) ? newPos(a1) - a1 : 0;
    if (delta == 0) return false;
    if (rows) SetCorners(r, a1 + delta, Col1(r), a2 + delta, Col2(r));
    else SetCorners(r, Row1(r), a1 + delta, Row2(r), a2 + delta);
    return true;
  };
  // 3. range names whose first corner lies in the band
  for (GX_RANGE_NAME* n : sh->names) {
    int64_t a1 = rows ? Row1(n->ref) : Col1(n->ref);
    if (!inBand(a1)) continue;
    adjust(n->ref);
    GXNormalizeRange(n->ref);
  }
  // 4. a band that holds no cell moves no cell; the references to it move
  // all the same, or formulas elsewhere would read other rows than before
  GX_RANGE_REF used;
  GX_RANGE_REF band = rows ? Block(bandLo, 0, bandHi, GX_MAX_COL) : Block(1, bandLo, GX_MAX_ROW, bandHi);
  const bool anyCell = GXGetUsedRange(handle, used) && GXRangesIntersect(band, used);
  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  // 5. cells in the band are taken out
  std::vector<GX_CELL*> taken;
  if (anyCell)
    for (GX_CELL* c : GXPoolCells(handle, GX_POOL_VALUE | GX_POOL_FORMULA))
      if (inBand(rows ? c->row : c->col)) taken.push_back(c);
  for (GX_CELL* c : taken) GXUnlinkCell(handle, c);
  // 6. references of every formula cell
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_FORMULA, false))
    if (AdjustReferences(c->formula, adjust)) c->flags |= GX_CELL_MUSTRECALC;
  // 7. cells back at their new places
  for (GX_CELL* c : taken) {
    if (rows) c->row = DWORD(newPos(c->row));
    else c->col = DWORD(newPos(c->col));
    GXInsertCell(handle, c);
  }
  GXEndDeferral(handle, mask);
  return TRUE;
}

BOOL GXStoreMoveData(int handle, BOOL rows, DWORD first, const std::vector<DWORD>& newOffset, BOOL limited, DWORD lo,
                     DWORD hi) {
  const int64_t count = int64_t(newOffset.size());
  auto inBlock = [&](int64_t x) { return x >= first && x < int64_t(first) + count; };
  auto otherOk = [&](int64_t y) { return !limited || (y >= lo && y <= hi); };
  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  std::vector<GX_CELL*> taken;
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_VALUE | GX_POOL_FORMULA)) {
    int64_t x = rows ? c->row : c->col, y = rows ? c->col : c->row;
    if (inBlock(x) && otherOk(y)) taken.push_back(c);
  }
  for (GX_CELL* c : taken) GXUnlinkCell(handle, c);
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_FORMULA, false)) {
    bool changed = AdjustReferences(c->formula, [&](GX_RANGE_REF& r) {
      int64_t a1 = rows ? Row1(r) : Col1(r), a2 = rows ? Row2(r) : Col2(r);
      int64_t b1 = rows ? Col1(r) : Row1(r), b2 = rows ? Col2(r) : Row2(r);
      if (a1 != a2 || !inBlock(a1) || !otherOk(b1) || !otherOk(b2)) return false;
      int64_t n = int64_t(first) + newOffset[size_t(a1 - first)];
      if (n == a1) return false;
      if (rows) SetCorners(r, n, Col1(r), n, Col2(r));
      else SetCorners(r, Row1(r), n, Row2(r), n);
      return true;
    });
    if (changed) c->flags |= GX_CELL_MUSTRECALC;
  }
  for (GX_CELL* c : taken) {
    DWORD& x = rows ? c->row : c->col;
    x = first + newOffset[x - first];
    GXInsertCell(handle, c);
  }
  GXEndDeferral(handle, mask);
  return TRUE;
}
