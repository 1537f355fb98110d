// Formula engine state: the sheet table, cell storage, range names and
// recalculation in dependency order.
#include "gxinternal.h"

#include <platform/mbstring.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

// Holds the sheets behind integer handles, stores their cells and recomputes formulas. A cell sits
// in a hash table for lookup by position and in a 32-slot block of one of three pools for listing
// by kind. Setters build a new cell, carry over the old one's style and insert it; with recording
// on, replaced cells go to a list instead of being freed. Recalculation marks formulas touched by
// the queued ranges, then computes precedents first, comparing generation stamps to carry changes
// onwards. GXSetNumber, GXSetText and GXSetFormula do not call GXAddRecalcRange, so queuing the
// changed range is up to their caller.
struct EngineState {
  std::vector<GX_SHEET*> sheets;  // index = handle - 1; null = free handle
  int lastError = 0;
  int lastErrorPos = 0;
  GX_STYLE_OPS styleOps;
};

EngineState& State() {
  // Allocated once and not deleted, so the state can still be reached while other statics are
  // being destroyed at exit.
  static EngineState* s = new EngineState;
  return *s;
}

// Every block the engine allocates with the C run-time allocator (long
// texts, string literals, comments), freed at exit when still held.
class BlockTable {
 public:
  ~BlockTable() {
    for (void* p : m_blocks) std::free(p);
    m_blocks.clear();
    // The flag is a plain static that outlives the table, so Blocks() can still read it after this
    // destructor has run.
    s_dead = true;
  }
  // Membership means ownership: a pointer found here has not been freed yet.
  std::unordered_set<void*> m_blocks;
  static inline bool s_dead = false;
};

BlockTable* Blocks() {
  static BlockTable table;
  return BlockTable::s_dead ? nullptr : &table;
}

// Does nothing until GXSetStyleOps has supplied a destroy function; likewise CloneStyle yields
// null without a clone function.
void DestroyStyle(CGXStyle* s) {
  if (s && State().styleOps.destroy) State().styleOps.destroy(s);
}

CGXStyle* CloneStyle(const CGXStyle* s) {
  if (!s || !State().styleOps.clone) return nullptr;
  return State().styleOps.clone(s);
}

// Rows start at 1 and columns at 0, which is why rowCounts is indexed by row - 1 and colCounts by
// col.
bool InLimits(DWORD row, DWORD col) { return row >= 1 && row <= GX_MAX_ROW && col <= GX_MAX_COL; }

// Insertion, lookup and unlinking all derive the bucket from the position, so a cell's row and col
// must not change while it is in the table.
DWORD Bucket(DWORD row, DWORD col) { return (row + col * 8388607u) % GX_BUCKETS; }

// Makes index needed valid, with new counters at zero. From an empty vector and needed = 9 the
// size steps through 4 and 8 to 12. Larger vectors grow by an eighth and then by 1024 at a time,
// so filling a sheet row by row does not resize at each row.
void GrowCounts(std::vector<DWORD>& v, size_t needed) {
  if (v.size() > needed) return;
  size_t n = v.size();
  while (n <= needed) {
    if (n < 32) n += 4;
    else if (n < 8200) n += n / 8;
    else n += 1024;
  }
  v.resize(n, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Engine state

void* GXTrackBlock(void* block) {
  if (block)
    if (BlockTable* t = Blocks()) t->m_blocks.insert(block);
  return block;
}

// The erase decides: a block is freed only if the table still held it, so an unknown pointer, or
// one already released, is left alone.
void GXFreeBlock(void* block) {
  BlockTable* t = block ? Blocks() : nullptr;
  // after the table's end at exit every block it held is freed already
  if (t && t->m_blocks.erase(block)) std::free(block);
}

size_t GXTrackedBlockCount() {
  BlockTable* t = Blocks();
  return t ? t->m_blocks.size() : 0;
}

// Null text gives a tracked empty string. The copy is released with GXFreeBlock, because a direct
// free would leave its address in the table to be freed again at exit.
char* GXTrackText(const char* text) { return static_cast<char*>(GXTrackBlock(strdup(text ? text : ""))); }

void gx::SetLastError(int code, int pos) {
  State().lastError = code;
  State().lastErrorPos = pos;
}
int GXGetLastError() { return State().lastError; }
int GXGetLastErrorPos() { return State().lastErrorPos; }
void GXSetStyleOps(const GX_STYLE_OPS& ops) { State().styleOps = ops; }
const GX_STYLE_OPS& gx::StyleOps() { return State().styleOps; }

// Handle 1 is index 0. Null comes back for a handle out of range and for one whose sheet was
// deleted.
GX_SHEET* GXGetSheet(int handle) {
  auto& s = State().sheets;
  if (handle < 1 || size_t(handle) > s.size()) return nullptr;
  return s[size_t(handle) - 1];
}

// Spares readers a null check. The fallback is one object shared by all free handles and keeps
// whatever is written to it, so code that stores something should test GXGetSheet first, as the
// setters do.
GX_SHEET* gx::Sheet(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (sh) return sh;
  static GX_SHEET* dummy = new GX_SHEET;  // operations on a free handle find nothing
  return dummy;
}

// The index is also the bit number in pool masks. Constant formulas fall into pool 0 with numbers
// and texts.
int gx::PoolIndexOfKind(DWORD kind) {
  if (kind == GX_KIND_PLACEHOLDER) return 2;
  if (kind == GX_KIND_FORMULA) return 1;
  return 0;
}

// Yields the half-open stretch [begin, end) of constraint nodes, or 0, 0 when there is no
// constraint. It walks the constraint's tree and keeps the smallest and largest index met: a
// constraint at node 5 with children 3 and 4 gives 3 and 6.
void gx::ConstraintStretch(const GX_EXPRESSION* e, int& begin, int& end) {
  begin = end = 0;
  if (!e || e->constraint < 0) return;
  // The constraint was parsed after the root: its nodes run from the first
  // node after the root's last one up to the constraint's deepest index.
  int lo = e->constraint, hi = e->constraint;
  std::vector<int> stack{e->constraint};
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    // Links that point outside the node array end the branch here.
    if (i < 0 || i >= e->count) continue;
    lo = std::min(lo, i);
    hi = std::max(hi, i);
    const GX_EXPR_NODE& n = e->nodes[i];
    // A relative node keeps its two children in rowOffset and colOffset instead of left and right.
    if (n.Kind() == GXN_RELATIVE) {
      stack.push_back(n.rowOffset);
      stack.push_back(n.colOffset);
    } else {
      stack.push_back(n.left);
      if (!(n.Kind() == GXN_CELL || n.Kind() == GXN_RANGE || n.Kind() == GXN_NAMED_CELL || n.Kind() == GXN_NAMED_RANGE))
        stack.push_back(n.right);
    }
  }
  begin = lo;
  end = hi + 1;
}

// The lowest free handle is reused: after deleting sheet 2 of three, the next call returns 2. A
// handle kept past GXDeleteSheet may therefore come to mean another sheet.
int GXCreateSheet() {
  auto& s = State().sheets;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!s[i]) {
      s[i] = new GX_SHEET;
      return int(i) + 1;
    }
  }
  s.push_back(new GX_SHEET);
  return int(s.size());
}

void GXDeleteSheet(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return;
  // Cells, names and recorded cells are released through the handle, so this must come before the
  // slot is emptied.
  GXClearSheet(handle);
  delete sh;
  // The slot is set to null instead of being erased, since erasing would shift the handles of
  // later sheets.
  State().sheets[size_t(handle) - 1] = nullptr;
}

void GXSetSheetOwner(int handle, void* owner) {
  if (GX_SHEET* sh = GXGetSheet(handle)) sh->owner = owner;
}
void* GXGetSheetOwner(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  return sh ? sh->owner : nullptr;
}

// Returns only the pools it switched itself, and that value is what GXEndDeferral must get. If an
// outer call with mask 7 got 7, a nested one gets 0, so ending the nested one leaves the outer
// deferral running.
int GXDeferCompaction(int handle, int mask) {
  GX_SHEET* sh = gx::Sheet(handle);
  int switched = 0;
  for (int i = 0; i < 3; ++i) {
    if ((mask & (1 << i)) && !sh->pools[i].deferred) {
      sh->pools[i].deferred = true;
      switched |= 1 << i;
    }
  }
  return switched;
}

namespace {

constexpr DWORD kBlockFull = 0xFFFFFFFFu;

// Reserved blocks count as closed even with free slots, so a deferral does not refill them.
bool IsOpen(const GX_CELL_BLOCK* b) { return b->occupancy != kBlockFull && !b->reserved; }

// Runs change on block b and keeps the pool's count of open blocks.
template <class Change>
void Update(GX_CELL_POOL& pool, GX_CELL_BLOCK* b, Change change) {
  // Both occupancy and reserved feed IsOpen, so a change to either goes through here. Taking the
  // last free slot lowers open by one; freeing a slot in a full, unreserved block raises it by
  // one.
  bool was = IsOpen(b);
  change();
  pool.open = pool.open - (was ? 1 : 0) + (IsOpen(b) ? 1 : 0);
}

// Only the links change; count, open and the block's memory are the caller's business. A missing
// neighbour means b was the head or the tail, so the pool's own pointer is moved instead.
void UnlinkBlock(GX_CELL_POOL& pool, GX_CELL_BLOCK* b) {
  (b->prev ? b->prev->next : pool.head) = b->next;
  (b->next ? b->next->prev : pool.tail) = b->prev;
  b->next = b->prev = nullptr;
}

void LinkAtHead(GX_CELL_POOL& pool, GX_CELL_BLOCK* b) {
  b->prev = nullptr;
  b->next = pool.head;
  (pool.head ? pool.head->prev : pool.tail) = b;
  pool.head = b;
}

void LinkAtTail(GX_CELL_POOL& pool, GX_CELL_BLOCK* b) {
  b->next = nullptr;
  b->prev = pool.tail;
  (pool.tail ? pool.tail->next : pool.head) = b;
  pool.tail = b;
}

// After a deferral: no block stays reserved, empty blocks go, blocks with
// room move to the front.
void Tidy(GX_CELL_POOL& pool) {
  // Restores the order that GXAttachToPool relies on outside a deferral: if some block has room,
  // the head has.
  pool.untidy = false;
  for (GX_CELL_BLOCK* b = pool.head; b;) {
    // Saved first, because b may be deleted or relinked below. Blocks moved to the head lie behind
    // the walk and are not met again.
    GX_CELL_BLOCK* next = b->next;
    Update(pool, b, [&] { b->reserved = false; });
    if (b->occupancy == 0) {
      // With reserved cleared an empty block counts as open, so its deletion takes one off.
      --pool.open;
      UnlinkBlock(pool, b);
      delete b;
    } else if (b->occupancy != kBlockFull && b != pool.head) {
      UnlinkBlock(pool, b);
      LinkAtHead(pool, b);
    }
    b = next;
  }
}

void FreeBlocks(GX_CELL_POOL& pool, bool freeCells) {
  for (GX_CELL_BLOCK* b = pool.head; b;) {
    GX_CELL_BLOCK* next = b->next;
    for (GX_CELL* c : b->cells) {
      if (!c) continue;
      // Cells that are kept must forget the deleted block; pool -1 is what marks them as
      // unattached.
      c->block = nullptr;
      c->pool = -1;
      if (freeCells) GXFreeCell(c);
    }
    delete b;
    b = next;
  }
  pool.head = pool.tail = nullptr;
  pool.count = 0;
  pool.open = 0;
}

}  // namespace

void GXEndDeferral(int handle, int mask) {
  GX_SHEET* sh = gx::Sheet(handle);
  for (int i = 0; i < 3; ++i) {
    if (!(mask & (1 << i))) continue;
    // The flag falls before tidying, and Tidy runs only if some step was put off in the meantime.
    sh->pools[i].deferred = false;
    if (sh->pools[i].untidy) Tidy(sh->pools[i]);
  }
}

// Rebuilds the pools so that GXPoolCells lists the cells in the given order. Attached cells absent
// from order lose their place in the pools while staying in the table, so the caller has to pass
// all of them.
void gx::RestorePoolOrder(int handle, const std::vector<GX_CELL*>& order) {
  GX_SHEET* sh = gx::Sheet(handle);
  std::vector<GX_CELL*> cells[3];
  // Sorted by pool now, because FreeBlocks resets each cell's pool to -1.
  for (GX_CELL* c : order)
    if (c && c->pool >= 0) cells[c->pool].push_back(c);
  for (int p = 0; p < 3; ++p) {
    GX_CELL_POOL& pool = sh->pools[p];
    FreeBlocks(pool, false);
    pool.untidy = false;
    std::vector<GX_CELL*>& list = cells[p];
    // For 70 cells the blocks hold 6, 32 and 32, which leaves the one with room at the head for
    // the next attach.
    size_t first = list.size() % 32;  // the partly filled block leads
    for (size_t i = 0; i < list.size();) {
      size_t n = (i == 0 && first) ? first : 32;
      auto* b = new GX_CELL_BLOCK;
      b->pool = p;
      LinkAtTail(pool, b);
      for (size_t k = 0; k < n; ++k, ++i) {
        GX_CELL* c = list[i];
        b->cells[k] = c;
        b->occupancy |= 1u << k;
        c->block = b;
        c->pool = p;
        // The slot number lives in the cell's flags, where GXDetachFromPool reads it back.
        c->flags = (c->flags & ~GX_CELL_SLOTMASK) | (DWORD(k) << GX_CELL_SLOTSHIFT);
      }
      pool.count += DWORD(n);
      if (IsOpen(b)) ++pool.open;
    }
  }
}

// ---------------------------------------------------------------------------
// Cells and pools

void GXFreeCell(GX_CELL* cell) {
  if (!cell) return;
  DestroyStyle(cell->style);
  GXFreeExpression(cell->formula);
  if (cell->ValueType() == GX_VT_LONGTEXT) GXFreeBlock(cell->value.longText);
  delete cell;
}

// Makes an independent copy that belongs to no table. The source must not be null.
GX_CELL* GXCloneCell(const GX_CELL* cell) {
  auto* c = new GX_CELL;
  c->row = cell->row;
  c->col = cell->col;
  c->value = cell->value;
  // The plain value copy above shares the text pointer. Without a copy of its own, freeing one
  // cell would leave the other with a dangling text.
  if (cell->ValueType() == GX_VT_LONGTEXT && cell->value.longText)
    c->value.longText = GXTrackText(cell->value.longText);
  c->formula = GXCopyExpression(cell->formula);
  c->stamp = cell->stamp;
  c->flags = cell->flags & ~GX_CELL_INTABLE;
  c->style = CloneStyle(cell->style);
  return c;
}

// The pool follows from the cell's kind, so the kind must be set beforehand. The cell gets the
// lowest free slot of a block with room, or of a new block.
void GXAttachToPool(int handle, GX_CELL* cell) {
  GX_SHEET* sh = gx::Sheet(handle);
  int p = gx::PoolIndexOfKind(cell->Kind());
  GX_CELL_POOL& pool = sh->pools[p];
  GX_CELL_BLOCK* b = nullptr;
  // Outside a deferral blocks with room lead the list, so looking at the head is enough.
  if (!pool.deferred) {
    if (pool.head && pool.head->occupancy != kBlockFull) b = pool.head;
  } else if (pool.open) {
    // During a deferral full blocks may stand in front and reserved ones must be passed over, so
    // the list is searched, but only if some block is open.
    for (GX_CELL_BLOCK* x = pool.head; x && !b; x = x->next)
      if (IsOpen(x)) b = x;
  }
  if (!b) {
    b = new GX_CELL_BLOCK;
    b->pool = p;
    LinkAtHead(pool, b);
    ++pool.open;
  }
  // Occupancy 1011 in binary has two trailing ones, so slot 2 is taken.
  int slot = std::countr_one(b->occupancy);  // the lowest free slot
  Update(pool, b, [&] { b->occupancy |= 1u << slot; });
  b->cells[slot] = cell;
  cell->block = b;
  cell->pool = p;
  cell->flags = (cell->flags & ~GX_CELL_SLOTMASK) | (DWORD(slot) << GX_CELL_SLOTSHIFT);
  ++pool.count;
  // A block that has just filled goes to the back, to bring one with room to the head; during a
  // deferral this is left to Tidy.
  if (b->occupancy == kBlockFull && b != pool.tail) {
    if (pool.deferred) {
      pool.untidy = true;
    } else {
      UnlinkBlock(pool, b);
      LinkAtTail(pool, b);
    }
  }
}

// Takes the cell out of its block without freeing it or touching the hash table. A second call
// finds pool -1 and returns.
void GXDetachFromPool(int handle, GX_CELL* cell) {
  if (cell->pool < 0 || !cell->block) return;
  GX_SHEET* sh = gx::Sheet(handle);
  GX_CELL_POOL& pool = sh->pools[cell->pool];
  GX_CELL_BLOCK* b = cell->block;
  int slot = int((cell->flags & GX_CELL_SLOTMASK) >> GX_CELL_SLOTSHIFT);
  Update(pool, b, [&] {
    // Losing a formula cell closes the block to new cells until the deferral ends, so the freed
    // slot is not handed out meanwhile.
    if (pool.deferred && cell->formula) b->reserved = true;
    b->occupancy &= ~(1u << slot);
  });
  b->cells[slot] = nullptr;
  cell->block = nullptr;
  cell->pool = -1;
  --pool.count;
  if (b->occupancy == 0) {
    // During a deferral an emptied block is kept, so its memory and links remain valid until Tidy.
    if (pool.deferred) {
      pool.untidy = true;
    } else {
      // The block leaves the pool, so it must also leave the count of open blocks.
      if (IsOpen(b)) --pool.open;
      UnlinkBlock(pool, b);
      delete b;
    }
  } else if (b != pool.head) {
    if (pool.deferred) {
      pool.untidy = true;
    } else {
      // It now has room, so it joins the blocks at the front.
      UnlinkBlock(pool, b);
      LinkAtHead(pool, b);
    }
  }
}

// The result is in a pool but not in the table: the caller fills in position and content, then
// calls GXInsertCell.
GX_CELL* GXAllocCell(int handle, DWORD kind) {
  auto* c = new GX_CELL;
  c->SetKind(kind);
  GXAttachToPool(handle, c);
  return c;
}

GX_CELL* GXFindCell(int handle, DWORD row, DWORD col) {
  if (!InLimits(row, col)) return nullptr;
  GX_SHEET* sh = gx::Sheet(handle);
  for (GX_CELL* c = sh->table[Bucket(row, col)]; c; c = c->hashLink)
    if (c->row == row && c->col == col) return c;
  return nullptr;
}

static void Widen(GX_SHEET* sh, DWORD row, DWORD col) {
  // The first cell makes a one-cell range; later cells only push the edges outwards.
  if (!sh->usedValid) {
    sh->used = GXMakeRangeRef(row, col, row, col);
    sh->usedValid = true;
    return;
  }
  if (row < GXRefTop(sh->used)) GXRefSetTop(sh->used, row);
  if (row > GXRefBottom(sh->used)) GXRefSetBottom(sh->used, row);
  if (col < GXRefLeft(sh->used)) GXRefSetLeft(sh->used, col);
  if (col > GXRefRight(sh->used)) GXRefSetRight(sh->used, col);
}

// Moves each edge inwards over rows and columns whose count is zero. If rows 3 to 10 are in use
// and row 10 loses its last cell while row 7 is the next one occupied, bottom becomes 7. The
// counters and cellCount must already reflect the removal.
static void Narrow(GX_SHEET* sh) {
  if (!sh->usedValid) return;
  if (sh->cellCount == 0) {
    sh->usedValid = false;
    return;
  }
  DWORD top = GXRefTop(sh->used), bottom = GXRefBottom(sh->used);
  while (top <= bottom && sh->rowCounts[top - 1] == 0) ++top;
  while (bottom > top && sh->rowCounts[bottom - 1] == 0) --bottom;
  DWORD left = GXRefLeft(sh->used), right = GXRefRight(sh->used);
  while (left <= right && sh->colCounts[left] == 0) ++left;
  while (right > left && sh->colCounts[right] == 0) --right;
  GXRefSetTop(sh->used, top);
  GXRefSetBottom(sh->used, bottom);
  GXRefSetLeft(sh->used, left);
  GXRefSetRight(sh->used, right);
}

// Takes the cell out of the table only; it stays in its pool. Cells without the table flag are
// ignored, so GXRemoveCell may follow on a cell already unlinked.
void GXUnlinkCell(int handle, GX_CELL* cell) {
  if (!cell || !(cell->flags & GX_CELL_INTABLE)) return;
  GX_SHEET* sh = gx::Sheet(handle);
  GX_CELL** link = &sh->table[Bucket(cell->row, cell->col)];
  while (*link && *link != cell) link = &(*link)->hashLink;
  if (*link) *link = cell->hashLink;
  cell->hashLink = nullptr;
  cell->flags &= ~GX_CELL_INTABLE;
  --sh->cellCount;
  --sh->rowCounts[cell->row - 1];
  --sh->colCounts[cell->col];
  // The used range can shrink only when a row or column has become empty, so the scan is skipped
  // otherwise.
  if (sh->rowCounts[cell->row - 1] == 0 || sh->colCounts[cell->col] == 0) Narrow(sh);
}

// After this the pointer may be used only if recording was on; otherwise the cell is gone.
// Unlinking comes first because GXRecordCell reuses hashLink for its own list.
void GXRemoveCell(int handle, GX_CELL* cell) {
  if (!cell) return;
  GXUnlinkCell(handle, cell);
  GXDetachFromPool(handle, cell);
  GX_SHEET* sh = gx::Sheet(handle);
  if (sh->recording) GXRecordCell(handle, cell);
  else GXFreeCell(cell);
}

// Takes ownership of the cell: outside the sheet's limits it is freed, not reported. A different
// cell at the same position is removed first, which keeps one cell per position.
void GXInsertCell(int handle, GX_CELL* cell) {
  GX_SHEET* sh = gx::Sheet(handle);
  if (!InLimits(cell->row, cell->col)) {
    GXDetachFromPool(handle, cell);
    GXFreeCell(cell);
    return;
  }
  if (GX_CELL* old = GXFindCell(handle, cell->row, cell->col)) {
    if (old != cell) GXRemoveCell(handle, old);
  }
  // Cells from GXAllocCell are attached already; detached ones, such as those once recorded, get a
  // slot here.
  if (cell->pool < 0) GXAttachToPool(handle, cell);
  GX_CELL*& head = sh->table[Bucket(cell->row, cell->col)];
  cell->hashLink = head;
  head = cell;
  cell->flags |= GX_CELL_INTABLE;
  ++sh->cellCount;
  // The counters must reach this row and column before they are raised below.
  GrowCounts(sh->rowCounts, cell->row - 1);
  GrowCounts(sh->colCounts, cell->col);
  ++sh->rowCounts[cell->row - 1];
  ++sh->colCounts[cell->col];
  Widen(sh, cell->row, cell->col);
}

DWORD GXCellCount(int handle) { return gx::Sheet(handle)->cellCount; }

BOOL GXGetUsedRange(int handle, GX_RANGE_REF& out) {
  GX_SHEET* sh = gx::Sheet(handle);
  // On FALSE, out is left as it was.
  if (!sh->usedValid) return FALSE;
  out = sh->used;
  return TRUE;
}

// The list is a snapshot, so the pools may change while the caller goes through it, but its
// pointers last only as long as the cells.
std::vector<GX_CELL*> GXPoolCells(int handle, int poolMask, bool inTableOnly) {
  GX_SHEET* sh = gx::Sheet(handle);
  std::vector<GX_CELL*> v;
  for (int i = 0; i < 3; ++i) {
    if (!(poolMask & (1 << i))) continue;
    for (const GX_CELL_BLOCK* b = sh->pools[i].head; b; b = b->next)
      for (GX_CELL* c : b->cells)
        if (c && (!inTableOnly || (c->flags & GX_CELL_INTABLE))) v.push_back(c);
  }
  return v;
}

std::vector<GX_CELL*> GXIterateRange(int handle, const GX_RANGE_REF& range, int poolMask) {
  GX_SHEET* sh = gx::Sheet(handle);
  std::vector<GX_CELL*> v;
  DWORD cells = 0;
  for (int i = 0; i < 3; ++i)
    if (poolMask & (1 << i)) cells += sh->pools[i].count;
  if (cells == 0) return v;
  uint64_t area =
      uint64_t(GXRefBottom(range) - GXRefTop(range) + 1) * uint64_t(GXRefRight(range) - GXRefLeft(range) + 1);
  // An inverted range yields nothing; the area computed above from wrapped differences is then not
  // used.
  if (GXRefBottom(range) < GXRefTop(range) || GXRefRight(range) < GXRefLeft(range)) return v;
  // Takes the cheaper way. A 10 by 3 range among 5000 cells costs 30 lookups, while a range larger
  // than the cell count is filtered from the pools. The first way returns cells column by column,
  // the second in pool order, so callers cannot count on one order.
  if (area < cells) {
    for (DWORD c = GXRefLeft(range); c <= GXRefRight(range); ++c)
      for (DWORD r = GXRefTop(range); r <= GXRefBottom(range); ++r)
        if (GX_CELL* cell = GXFindCell(handle, r, c))
          if (poolMask & (1 << cell->pool)) v.push_back(cell);
    return v;
  }
  for (int i = 0; i < 3; ++i) {
    if (!(poolMask & (1 << i))) continue;
    for (const GX_CELL_BLOCK* b = sh->pools[i].head; b; b = b->next)
      for (GX_CELL* c : b->cells)
        if (c && (c->flags & GX_CELL_INTABLE) && GXRefContains(range, c->row, c->col)) v.push_back(c);
  }
  return v;
}

// Removes the cell at (row, col) and hands back its stored style.
static CGXStyle* TakeOver(int handle, DWORD row, DWORD col) {
  GX_CELL* old = GXFindCell(handle, row, col);
  if (!old) return nullptr;
  GX_SHEET* sh = gx::Sheet(handle);
  CGXStyle* style = nullptr;
  // A recorded cell keeps its style, so the new cell gets a clone. Otherwise the pointer moves,
  // and clearing it stops GXFreeCell from destroying the style now in the caller's hands.
  if (sh->recording) {
    style = CloneStyle(old->style);
  } else {
    style = old->style;
    old->style = nullptr;
  }
  GXRemoveCell(handle, old);
  return style;
}

// Replaces the content but keeps the position's style, which is taken before the old cell goes.
BOOL GXSetNumber(int handle, DWORD row, DWORD col, double value) {
  if (!InLimits(row, col) || !GXGetSheet(handle)) return FALSE;
  CGXStyle* style = TakeOver(handle, row, col);
  GX_CELL* c = GXAllocCell(handle, GX_KIND_NUMBER);
  c->row = row;
  c->col = col;
  c->value.number = value;
  c->SetValueType(GX_VT_NUMBER);
  c->style = style;
  GXInsertCell(handle, c);
  return TRUE;
}

BOOL GXSetText(int handle, DWORD row, DWORD col, const char* text, BOOL unescape) {
  if (!InLimits(row, col) || !GXGetSheet(handle)) return FALSE;
  // the whole text, however long: a cell keeps what it is given
  std::string s = unescape ? GXUnescapeText(text) : std::string(text ? text : "");
  // The text ends at the first NUL, which unescaping may have produced. Since s is a copy made
  // before TakeOver, the argument may even point into the old cell.
  size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  CGXStyle* style = TakeOver(handle, row, col);
  GX_CELL* c = GXAllocCell(handle, GX_KIND_TEXT);
  c->row = row;
  c->col = col;
  gx::SetCellText(c, s);
  c->style = style;
  GXInsertCell(handle, c);
  return TRUE;
}

// A function counts as a reference even without cell arguments, so such a formula takes part in
// recalculation, while 1+2 does not.
static bool HasReferences(const GX_EXPRESSION* e) {
  for (int i = 0; i < e->count; ++i) {
    switch (e->nodes[i].Kind()) {
      case GXN_CELL:
      case GXN_RANGE:
      case GXN_NAMED_CELL:
      case GXN_NAMED_RANGE:
      case GXN_FUNCTION: return true;
      default: break;
    }
  }
  return false;
}

BOOL GXSetFormula(int handle, DWORD row, DWORD col, const char* text) {
  if (!InLimits(row, col) || !GXGetSheet(handle)) return FALSE;
  GX_SHEET* sh = gx::Sheet(handle);
  std::unique_ptr<GX_EXPRESSION, void (*)(GX_EXPRESSION*)> expr(new GX_EXPRESSION, GXFreeExpression);
  // Compiled before the old cell is touched: if the text is faulty, the cell stays and unique_ptr
  // releases the expression.
  if (!GXCompile(handle, text, expr.get())) return FALSE;
  CGXStyle* style = TakeOver(handle, row, col);
  const GX_EXPR_NODE& root = expr->nodes[expr->root];
  // A lone number becomes a plain number cell, unless a constraint, dependency list or comment
  // would be lost with the expression.
  if (root.kind == GXN_NUMBER && expr->constraint < 0 && expr->depList < 0 && !expr->comment) {
    GX_CELL* c = GXAllocCell(handle, GX_KIND_NUMBER);
    c->row = row;
    c->col = col;
    c->value.number = root.number;
    c->SetValueType(GX_VT_NUMBER);
    c->style = style;
    GXInsertCell(handle, c);
    return TRUE;
  }
  DWORD kind = HasReferences(expr.get()) ? GX_KIND_FORMULA : GX_KIND_CONSTFORMULA;
  GX_CELL* c = GXAllocCell(handle, kind);
  c->row = row;
  c->col = col;
  c->formula = expr.release();
  c->stamp = sh->generation;
  c->style = style;
  GXInsertCell(handle, c);
  // Recalculation goes through the formula pool only, so a constant formula gets its result here,
  // once.
  if (kind == GX_KIND_CONSTFORMULA) GXStoreResult(handle, c);
  return TRUE;
}

// The reference of a formula that begins with a plain number node followed by
// a plain cell node.
static bool LeadingCellRef(const GX_CELL* c, GX_RANGE_REF& ref) {
  const GX_EXPRESSION* e = c->formula;
  if (!e || e->count < 2) return false;
  if (e->nodes[0].kind != GXN_NUMBER || e->nodes[1].kind != GXN_CELL) return false;
  ref = e->nodes[1].ref;
  return true;
}

BOOL GXClearRange(int handle, const GX_RANGE_REF& range) {
  GX_SHEET* sh = gx::Sheet(handle);
  if (!sh->usedValid || !GXRangesIntersect(range, sh->used)) return TRUE;
  // Cut down to the used range: clearing rows 1 to 1000 with rows 5 to 20 in use looks at 5 to 20
  // only. It is a copy, as unlinking cells shrinks sh->used.
  GX_RANGE_REF cut = range;
  GXRefSetTop(cut, std::max(GXRefTop(range), GXRefTop(sh->used)));
  GXRefSetBottom(cut, std::min(GXRefBottom(range), GXRefBottom(sh->used)));
  GXRefSetLeft(cut, std::max(GXRefLeft(range), GXRefLeft(sh->used)));
  GXRefSetRight(cut, std::min(GXRefRight(range), GXRefRight(sh->used)));
  cut.w3 &= ~GX_REF_SINGLE;
  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  std::vector<GX_CELL*> cells = GXIterateRange(handle, cut, GX_POOL_ALL);
  // All cells leave the table before one is freed, and the leading reference is read while its
  // formula still exists.
  for (GX_CELL* c : cells) {
    GXUnlinkCell(handle, c);
    GX_RANGE_REF lead;
    if (LeadingCellRef(c, lead)) GXAddRecalcRange(handle, lead);
  }
  for (GX_CELL* c : cells) GXRemoveCell(handle, c);
  GXEndDeferral(handle, mask);
  // Queued so that formulas referring to the cleared cells are marked by the next recalculation.
  GXAddRecalcRange(handle, cut);
  return TRUE;
}

// Empties the sheet but leaves its handle, owner, settings and generation in place.
void GXClearSheet(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return;
  for (auto& pool : sh->pools) {
    FreeBlocks(pool, true);
    pool = GX_CELL_POOL();
  }
  // The chains point at cells freed just above, so the heads are dropped without being followed.
  std::fill(sh->table.begin(), sh->table.end(), nullptr);
  // Recorded cells are in no pool and are chained through hashLink, so they need a walk of their
  // own.
  for (GX_CELL* c = sh->recorded; c;) {
    GX_CELL* next = c->hashLink;
    GXFreeCell(c);
    c = next;
  }
  sh->recorded = nullptr;
  for (GX_RANGE_NAME* n : sh->names) delete n;
  sh->names.clear();
  delete sh->heldBack;
  sh->heldBack = nullptr;
  sh->recalc.clear();
  sh->rowCounts.clear();
  sh->rowCounts.shrink_to_fit();
  sh->colCounts.clear();
  sh->colCounts.shrink_to_fit();
  sh->cellCount = 0;
  sh->usedValid = false;
}

// ---------------------------------------------------------------------------
// Settings

static BOOL SetFlag(int handle, int v, int GX_SHEET::*field) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh || (v != 0 && v != 1)) return FALSE;
  sh->*field = v;
  return TRUE;
}
BOOL GXSetManualRecalc(int h, int v) { return SetFlag(h, v, &GX_SHEET::manual); }
int GXGetManualRecalc(int h) { return gx::Sheet(h)->manual; }
// With 1, GXRecalcPass computes the formulas itself. With 0 it only marks them, and
// GXEnsureComputed does the work when a cell is asked for.
BOOL GXSetRecalcMethod(int h, int v) { return SetFlag(h, v, &GX_SHEET::method); }
int GXGetRecalcMethod(int h) { return gx::Sheet(h)->method; }
BOOL GXSetConstraintCheck(int h, int v) { return SetFlag(h, v, &GX_SHEET::constraint); }
int GXGetConstraintCheck(int h) { return gx::Sheet(h)->constraint; }
BOOL GXSetBlankCellsAsZero(int h, int v) { return SetFlag(h, v, &GX_SHEET::blankZero); }
int GXGetBlankCellsAsZero(int h) { return gx::Sheet(h)->blankZero; }
// The number of extra passes GXRecalc may make after finding a cycle, 0 to 100.
BOOL GXSetIterationLimit(int h, int v) {
  GX_SHEET* sh = GXGetSheet(h);
  if (!sh || v < 0 || v > 100) return FALSE;
  sh->iteration = v;
  return TRUE;
}
int GXGetIterationLimit(int h) { return gx::Sheet(h)->iteration; }

// ---------------------------------------------------------------------------
// Range names

// Names are ASCII: they fold ASCII alone, whatever the user's language.
static bool NameEqual(const std::string& a, const char* b) { return _stricmp(a.c_str(), b) == 0; }

// Names longer than GX_MAX_NAME are cut before they are checked and compared. Rate.2 is accepted
// and 2Rate refused, as a digit may not come first.
BOOL GXSetRangeName(int handle, const char* name, const GX_RANGE_REF& range) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh || !name) return FALSE;
  std::string n(name);
  if (n.size() > size_t(GX_MAX_NAME)) n.resize(GX_MAX_NAME);
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (n.empty() || !(letter(n[0]) || n[0] == '_' || n[0] == '$')) return FALSE;
  for (char c : n)
    if (!(letter(c) || (c >= '0' && c <= '9') || c == '$' || c == '.' || c == '_')) return FALSE;
  GX_RANGE_REF r = range;
  if (!GXNormalizeRange(r)) return FALSE;
  if (GX_RANGE_NAME* old = GXFindRangeName(handle, n.c_str())) {
    // The record is changed in place, so formula nodes that point to it see the new range.
    old->ref = r;
    return TRUE;
  }
  auto* rec = new GX_RANGE_NAME;
  rec->name = n;
  rec->ref = r;
  sh->names.push_back(rec);
  return TRUE;
}

GX_RANGE_NAME* GXFindRangeName(int handle, const char* name) {
  if (!name) return nullptr;
  for (GX_RANGE_NAME* n : gx::Sheet(handle)->names)
    if (NameEqual(n->name, name)) return n;
  return nullptr;
}

const std::vector<GX_RANGE_NAME*>& GXRangeNames(int handle) { return gx::Sheet(handle)->names; }

// The sheet takes over the record. At the front it is found before another record of the same
// name.
void GXPutBackRangeName(int handle, GX_RANGE_NAME* name) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh || !name) return;
  sh->names.insert(sh->names.begin(), name);
}

// Passes ownership to the caller, who can return the record with GXPutBackRangeName.
GX_RANGE_NAME* GXTakeHeldBackName(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return nullptr;
  GX_RANGE_NAME* n = sh->heldBack;
  sh->heldBack = nullptr;
  return n;
}

BOOL GXDeleteRangeName(int handle, const char* name) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh || !name) return FALSE;
  auto it =
      std::find_if(sh->names.begin(), sh->names.end(), [&](GX_RANGE_NAME* n) { return NameEqual(n->name, name); });
  if (it == sh->names.end()) return FALSE;
  GX_RANGE_NAME* rec = *it;
  sh->names.erase(it);
  // Formulas that used the name get the name's range as a plain reference.
  for (GX_CELL* c : GXPoolCells(handle, GX_POOL_FORMULA)) {
    GX_EXPRESSION* e = c->formula;
    if (!e) continue;
    bool uses = false;
    // A first look decides whether the formula uses the name at all, so unaffected cells are
    // neither recorded nor rewritten.
    for (int i = 0; i < e->count; ++i) {
      int k = e->nodes[i].Kind();
      if ((k == GXN_NAMED_CELL || k == GXN_NAMED_RANGE) && e->nodes[i].name == rec) uses = true;
    }
    if (!uses) continue;
    // The copy must be made before the nodes change, to preserve the formula as it was.
    if (sh->recording) GXRecordCell(handle, GXCloneCell(c));
    for (int i = 0; i < e->count; ++i) {
      GX_EXPR_NODE& n = e->nodes[i];
      int k = n.Kind();
      if ((k == GXN_NAMED_CELL || k == GXN_NAMED_RANGE) && n.name == rec) {
        // Only the low byte, the node's kind, is replaced; the higher bits are kept.
        n.kind = (n.kind & ~0xFFu) | DWORD(k == GXN_NAMED_CELL ? GXN_CELL : GXN_RANGE);
        n.ref = rec->ref;
        if (k == GXN_NAMED_CELL) {
          n.ref.w3 |= GX_REF_SINGLE;
          GXNormalizeRange(n.ref);
        } else {
          n.ref.w3 &= ~GX_REF_SINGLE;
        }
        n.name = nullptr;
      }
    }
  }
  // Any other reference to the record (placeholders, value pool, recorded
  // cells) must not dangle: keep the record alive while recording, else free.
  if (sh->recording) {
    // One record is held back at a time, so a caller who needs it must take it before deleting
    // another name.
    delete sh->heldBack;
    sh->heldBack = rec;
  } else {
    delete rec;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Recalculation

void GXAddRecalcRange(int handle, const GX_RANGE_REF& range) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return;
  // Only exact duplicates are dropped; overlapping ranges stay side by side.
  for (const auto& r : sh->recalc)
    if (GXRangesEqual(r, range)) return;
  sh->recalc.push_back(range);
}

std::vector<GX_RANGE_REF> GXRecalcRanges(int handle) { return gx::Sheet(handle)->recalc; }

static bool InAnyRange(const GX_SHEET* sh, const GX_RANGE_REF& ref, bool single) {
  for (const auto& r : sh->recalc) {
    if (single) {
      // For a single cell, only the top left corner of the reference counts.
      if (GXRefContains(r, GXRefTop(ref), GXRefLeft(ref))) return true;
    } else if (GXRangesIntersect(r, ref)) {
      return true;
    }
  }
  return false;
}

// Tests the cell itself and the references in its formula, not what those depend on in turn. If A1
// is queued, B1 = A1 is marked and C1 = B1 is not; C1 follows in GXComputeCell because B1's stamp
// is then newer. An empty queue means that all formulas are due.
BOOL GXNeedsRecalc(int handle, const GX_CELL* cell) {
  GX_SHEET* sh = gx::Sheet(handle);
  if (sh->recalc.empty()) return TRUE;
  for (const auto& r : sh->recalc)
    if (GXRefContains(r, cell->row, cell->col)) return TRUE;
  const GX_EXPRESSION* e = cell->formula;
  if (!e) return FALSE;
  for (int i = 0; i < e->count; ++i) {
    const GX_EXPR_NODE& n = e->nodes[i];
    switch (n.Kind()) {
      case GXN_CELL:
        if (InAnyRange(sh, n.ref, true)) return TRUE;
        break;
      case GXN_RANGE:
        if (InAnyRange(sh, n.ref, false)) return TRUE;
        break;
      case GXN_NAMED_CELL:
      case GXN_NAMED_RANGE:
        if (n.name && InAnyRange(sh, n.name->ref, false)) return TRUE;
        break;
      default: break;
    }
  }
  return FALSE;
}

namespace {

// One cell on the computation stack.
struct Frame {
  GX_CELL* cell;
  size_t begin, end;  // its precedents in the shared precedent stack
  size_t next;
  // Starts from the recalculation mark and is also set when a precedent carries a newer stamp.
  bool needs;
  bool descended;  // the precedent at `next` was pushed and has returned
};

// Precedents of a cell: cells of cell and named-cell nodes and formula-pool
// cells inside range nodes, skipping the constraint stretch; only cells that
// exist and have a formula.
void CollectPrecedents(int handle, const GX_CELL* cell, std::vector<GX_CELL*>& out) {
  const GX_EXPRESSION* e = cell->formula;
  if (!e) return;
  int cb, ce;
  gx::ConstraintStretch(e, cb, ce);
  for (int i = 0; i < e->count; ++i) {
    // The cell's value does not wait for cells that only its constraint mentions.
    if (i >= cb && i < ce) continue;
    const GX_EXPR_NODE& n = e->nodes[i];
    switch (n.Kind()) {
      case GXN_CELL:
      case GXN_NAMED_CELL: {
        GX_RANGE_REF r = n.Kind() == GXN_CELL ? n.ref : (n.name ? n.name->ref : GX_RANGE_REF());
        GX_CELL* p = GXFindCell(handle, GXRefTop(r), GXRefLeft(r));
        if (p && p->formula) out.push_back(p);
        break;
      }
      case GXN_RANGE:
      case GXN_NAMED_RANGE: {
        GX_RANGE_REF r = n.Kind() == GXN_RANGE ? n.ref : (n.name ? n.name->ref : GX_RANGE_REF());
        if (!GXRefIsValid(r)) break;
        // The same cell may be collected twice; GXComputeCell then finds it already computed and
        // does not push it again.
        for (GX_CELL* p : GXIterateRange(handle, r, GX_POOL_FORMULA))
          if (p->formula) out.push_back(p);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

// Precedents first, without recursion: an explicit stack of frames keeps the
// order and flags of a recursive walk however long a dependency chain is.
void GXComputeCell(int handle, GX_CELL* start) {
  // The computed flag is set on entry and cleared by GXRecalcPass, so a formula is visited at most
  // once per pass.
  if (!start || (start->flags & GX_CELL_COMPUTED)) return;
  GX_SHEET* sh = gx::Sheet(handle);
  std::vector<Frame> frames;
  std::vector<GX_CELL*> precs;
  auto push = [&](GX_CELL* c) {
    // COMPUTING stays set while the cell is on the stack, so meeting it again means that the chain
    // has closed on itself.
    c->flags |= GX_CELL_COMPUTED | GX_CELL_COMPUTING;
    Frame f{c, precs.size(), 0, 0, (c->flags & GX_CELL_MUSTRECALC) != 0, false};
    CollectPrecedents(handle, c, precs);
    f.end = precs.size();
    f.next = f.begin;
    frames.push_back(f);
  };
  auto pop = [&]() {
    Frame& f = frames.back();
    f.cell->flags &= ~GX_CELL_COMPUTING;
    // Precedents of the finished frame lie on top of the shared stack, so cutting back to begin
    // exposes its parent's list unchanged.
    precs.resize(f.begin);
    frames.pop_back();
  };
  push(start);
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.next < f.end) {
      GX_CELL* p = precs[f.next];
      if (!f.descended) {
        if (p->flags & GX_CELL_COMPUTING) {
          // The mark goes to the cell that closes the loop. With A1 = B1 and B1 = A1, starting at
          // A1, B1 is marked, and cycleFound is set once control is back in A1.
          f.cell->flags |= GX_CELL_CYCLE;
        } else if (!(p->flags & GX_CELL_COMPUTED)) {
          // Set before the push, so that on return the same precedent goes on to the checks below
          // instead of being examined afresh.
          f.descended = true;
          push(p);  // invalidates f
          continue;
        }
      }
      f.descended = false;
      if (p->flags & GX_CELL_CYCLE) sh->cycleFound = true;
      if (!(f.cell->flags & GX_CELL_INTABLE)) {
        pop();  // a cell outside the table is not computed
        continue;
      }
      // The signed difference keeps the order when the counter wraps: 0xFFFFFFFF against 1 gives
      // -2, so the precedent counts as newer.
      if (int32_t(f.cell->stamp - p->stamp) < 0) f.needs = true;
      ++f.next;
      continue;
    }
    if (f.needs) {
      GX_CELL* c = f.cell;
      GXStoreResult(handle, c);
      c->flags &= ~GX_CELL_MUSTRECALC;
      // The current generation makes this cell newer than dependents computed in earlier passes,
      // which is how a change travels along a chain.
      c->stamp = sh->generation;
    }
    pop();
  }
}

// Computes a single formula on demand, together with the precedents it needs; other kinds of cell
// are ignored.
void GXEnsureComputed(int handle, GX_CELL* cell) {
  if (!cell || cell->Kind() != GX_KIND_FORMULA || (cell->flags & GX_CELL_COMPUTED)) return;
  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  GXComputeCell(handle, cell);
  GXEndDeferral(handle, mask);
}

// Marks the formulas that are due, computes them under method 1, then checks constraints. The
// result is the number of violations, which is 0 when checking is off or no message is armed.
int GXRecalcPass(int handle) {
  GX_SHEET* sh = gx::Sheet(handle);
  std::vector<GX_CELL*> formulas = GXPoolCells(handle, GX_POOL_FORMULA);
  bool marked = false;
  for (GX_CELL* c : formulas) {
    c->flags &= ~(GX_CELL_COMPUTED | GX_CELL_COMPUTING | GX_CELL_CYCLE);
    if (GXNeedsRecalc(handle, c)) {
      c->flags |= GX_CELL_MUSTRECALC;
      marked = true;
    }
  }
  int mask = GXDeferCompaction(handle, GX_POOL_ALL);
  if (marked) {
    // Raised before computing, so that new results get a stamp above all older ones.
    ++sh->generation;
    if (sh->method == 1)
      for (GX_CELL* c : formulas)
        if (!(c->flags & GX_CELL_COMPUTED)) GXComputeCell(handle, c);
  }
  GXEndDeferral(handle, mask);
  int violations = 0;
  if (sh->constraint && sh->armed) {
    for (GX_CELL* c : GXPoolCells(handle, GX_POOL_VALUE | GX_POOL_FORMULA)) {
      // Cells already showing an error are not counted as violations.
      if (!c->formula || c->ValueType() == GX_VT_ERROR) continue;
      if (!GXCheckConstraint(handle, c)) ++violations;
    }
    if (violations == 1) {
      GXSetMessage(handle, "There is 1 constraint violation!");
    } else if (violations > 1) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "There are %d constraint violations!", violations);
      GXSetMessage(handle, buf);
    }
  }
  return violations;
}

BOOL GXRecalc(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return FALSE;
  // In manual mode the queued ranges are dropped, not saved for later.
  if (sh->manual) {
    sh->recalc.clear();
    return FALSE;
  }
  sh->cycleFound = false;
  GXRecalcPass(handle);
  if (sh->cycleFound) {
    // The queue is still in place, so each further pass marks the same formulas again and refines
    // their values. With constraint checking on, a pass that returns 0 ends the repetition.
    for (int i = 0; i < sh->iteration; ++i) {
      int v = GXRecalcPass(handle);
      if (sh->constraint && v == 0) break;
    }
  }
  sh->recalc.clear();
  return TRUE;
}

BOOL GXForceRecalc(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return FALSE;
  int manual = sh->manual;
  // Lifts manual mode for this one call; the saved value is put back whatever the outcome.
  sh->manual = 0;
  BOOL r = GXRecalc(handle);
  sh->manual = manual;
  return r;
}

BOOL GXCycleFound(int handle) { return gx::Sheet(handle)->cycleFound; }
DWORD GXGeneration(int handle) { return gx::Sheet(handle)->generation; }

// ---------------------------------------------------------------------------
// Message capture and recording

void GXArmMessage(int handle) {
  if (GX_SHEET* sh = GXGetSheet(handle)) sh->armed = true;
}
BOOL GXMessageArmed(int handle) { return gx::Sheet(handle)->armed; }
// Storing a message disarms the sheet, so GXRecalcPass reports no more violations until
// GXArmMessage is called again.
void GXSetMessage(int handle, const std::string& text) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return;
  sh->message = text;
  sh->armed = false;
}
std::string GXGetMessage(int handle) { return gx::Sheet(handle)->message; }

// Returns the previous state so that a caller can restore it. Cells recorded so far stay in the
// list.
BOOL GXSetRecording(int handle, BOOL on) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return FALSE;
  BOOL old = sh->recording;
  sh->recording = on != 0;
  return old;
}
BOOL GXGetRecording(int handle) { return gx::Sheet(handle)->recording; }

// Takes ownership of the cell and puts it first, so the newest leads. The list runs through
// hashLink, so the cell must not be in the table.
void GXRecordCell(int handle, GX_CELL* cell) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) {
    GXFreeCell(cell);
    return;
  }
  cell->hashLink = sh->recorded;
  sh->recorded = cell;
}

// The caller now owns the whole list and must read a cell's hashLink before passing it to
// GXInsertCell, which overwrites it.
GX_CELL* GXTakeRecorded(int handle) {
  GX_SHEET* sh = GXGetSheet(handle);
  if (!sh) return nullptr;
  GX_CELL* list = sh->recorded;
  sh->recorded = nullptr;
  return list;
}
